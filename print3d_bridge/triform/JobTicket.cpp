/*
 * Builds the ticket as one XML string: a root element that declares the namespaces, two optional
 * features, then the closing tag.
 */
#include "triform/JobTicket.h"

namespace triform {

std::string JobTicket(bool printerMakesSupports)
{
    std::string ticket =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<psf:PrintTicket"
        " xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\""
        " xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords\""
        " xmlns:psk3d=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/psk3d\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
        " xmlns:ns0000=\"http://schemas.microsoft.com/3dmanufacturing/2013/01\""
        " version=\"1\">";
    // The features use the psf and psk3d prefixes, which resolve only because the root declares
    // them. With true this block is skipped, and the ticket is a root without features that states
    // no choice on supports or raft.
    if (!printerMakesSupports) {
        ticket +=
            "\n"
            "  <psf:Feature name=\"psk3d:Job3DSupports\">\n"
            "    <psf:Option name=\"psk3d:SupportsExcluded\"/>\n"
            "  </psf:Feature>\n"
            "  <psf:Feature name=\"psk3d:Job3DRaft\">\n"
            "    <psf:Option name=\"psk3d:RaftExcluded\"/>\n"
            "  </psf:Feature>\n";
    }
    ticket += "</psf:PrintTicket>\n";
    return ticket;
}

}  // namespace triform

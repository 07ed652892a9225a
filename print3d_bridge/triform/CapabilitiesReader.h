#pragma once
// What the bridge reads of a printer's print capabilities document: whether
// it is a 3D printer, its output area and its materials.

#include <string>

namespace triform {

class PrintService;

struct Capabilities
{
    // Some "name" attribute holds "Job3D".
    bool printer3D = false;
    // The output area in whole millimetres (the document gives
    // micrometres); 0 where it gives none.
    int width = 0;
    int depth = 0;
    int height = 0;
    bool abs = false;
    bool pla = false;
};

// Reads the document node by node. A reader error part way (broken XML, a
// document type declaration, an undeclared prefix) ends the reading; what was
// read until then counts. The output-area and material fields are only
// meaningful when printer3D is set.
Capabilities ReadCapabilities(const std::string& document);

// The printer's capabilities from its ticket provider; false, with `result`
// cleared, when the provider or its document cannot be had, or the printer
// is not a 3D printer (then the other fields are cleared too).
bool ReadPrinterCapabilities(PrintService& service, const std::string& printer, Capabilities& result);

}  // namespace triform

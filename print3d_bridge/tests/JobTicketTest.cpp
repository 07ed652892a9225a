// The print ticket of a job: empty when the printer makes its own supports,
// otherwise excluding supports and raft; the job and the model carry it.

#include "JobMeshes.h"
#include "ScopedFakeService.h"

#include "triform/JobTicket.h"

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

namespace {

using triform_test::ScopedFakeService;

struct TicketCase
{
    bool printerMakesSupports;
    // In document order, since the check goes by position. Empty means the ticket's root has no
    // children.
    std::vector<std::pair<std::string, std::string>> features;  // feature, option
};

// The ASSERT checks leave only this function when they fail; the calling test goes on with its
// next statement.
void ExpectTicket(const std::string& text, const TicketCase& c)
{
    pugi::xml_document ticket;
    // pugixml drops the XML declaration by default. parse_declaration keeps it as the first node,
    // where it is checked next.
    ASSERT_TRUE(ticket.load_string(text.c_str(), pugi::parse_default | pugi::parse_declaration)) << text;
    const pugi::xml_node declaration = ticket.first_child();
    ASSERT_EQ(declaration.type(), pugi::node_declaration);
    EXPECT_STREQ(declaration.attribute("version").value(), "1.0");
    EXPECT_STREQ(declaration.attribute("encoding").value(), "UTF-8");
    const pugi::xml_node root = ticket.document_element();
    EXPECT_STREQ(root.name(), "psf:PrintTicket");
    EXPECT_STREQ(root.attribute("version").value(), "1");
    const std::pair<const char*, const char*> prefixes[] = {
        {"xmlns:psf", "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework"},
        {"xmlns:psk", "http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords"},
        {"xmlns:psk3d", "http://schemas.microsoft.com/3dmanufacturing/2013/01/psk3d"},
        {"xmlns:xsi", "http://www.w3.org/2001/XMLSchema-instance"},
        {"xmlns:xsd", "http://www.w3.org/2001/XMLSchema"},
        {"xmlns:ns0000", "http://schemas.microsoft.com/3dmanufacturing/2013/01"},
    };
    // pugixml does not resolve namespaces and sees these declarations as plain attributes, so the
    // prefixes themselves must match and not just the URIs.
    for (const auto& [prefix, uri] : prefixes) {
        EXPECT_STREQ(root.attribute(prefix).value(), uri) << prefix;
    }
    size_t i = 0;
    for (pugi::xml_node child = root.first_child(); child; child = child.next_sibling(), ++i) {
        // Must stop here on a surplus child, because the lines below index the expected features
        // with i.
        ASSERT_LT(i, c.features.size());
        EXPECT_STREQ(child.name(), "psf:Feature");
        EXPECT_EQ(child.attribute("name").value(), c.features[i].first);
        const pugi::xml_node option = child.child("psf:Option");
        EXPECT_EQ(option.attribute("name").value(), c.features[i].second);
        // The option must be empty: its name alone carries the setting.
        EXPECT_FALSE(option.first_child());
    }
    // Catches missing features, which the loop cannot see: a ticket with one of the two expected
    // would end with i at 1.
    EXPECT_EQ(i, c.features.size());
}

const TicketCase kTickets[] = {
    {true, {}},
    {false, {{"psk3d:Job3DSupports", "psk3d:SupportsExcluded"}, {"psk3d:Job3DRaft", "psk3d:RaftExcluded"}}},
};

TEST(JobTicket, ExcludesSupportsOnlyWhenThePrinterMakesNone)
{
    for (const TicketCase& c : kTickets) {
        SCOPED_TRACE(c.printerMakesSupports);
        ExpectTicket(triform::JobTicket(c.printerMakesSupports), c);
    }
}

// The merged ticket is the job's ticket and the model's ticket part.
TEST(JobTicket, TheJobAndTheModelCarryIt)
{
    for (const TicketCase& c : kTickets) {
        SCOPED_TRACE(c.printerMakesSupports);
        // A new service per case, so that the one job expected below is this case's own.
        ScopedFakeService service;
        service->AddPrinter("Replicator", "separate_materials.xml");
        ASSERT_TRUE(triform_test::PrintArrays("Replicator", triform_test::CadBox(0, 0, 0, 20, 20, 20), 0, 0,
                                              c.printerMakesSupports));
        ASSERT_EQ(service->Jobs().size(), 1u);
        const triform_test::SpooledJob& job = service->Jobs()[0];
        // The ticket as CreateJobPackage received it. The fake provider hands back what it is
        // given, so the expectations of the unmerged ticket still hold.
        ExpectTicket(job.jobTicket, c);
        const auto entries = triform_test::ReadPackage(job.packagePath);
        // Checked fatally because at() throws when the entry is absent. The name has no leading
        // slash, as zip entries are stored without it.
        ASSERT_EQ(entries.count("3D/Metadata/Model_PT.xml"), 1u);
        ExpectTicket(entries.at("3D/Metadata/Model_PT.xml"), c);
    }
}

}  // namespace

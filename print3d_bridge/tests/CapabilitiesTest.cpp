// A printer's capabilities: the 3D mark, the output area in millimetres and
// the ABS and PLA materials, from the documents printer drivers give,
// including broken ones.

#include "ScopedFakeService.h"

#include "triform/CapabilitiesReader.h"
#include "triform/Exports.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using triform_test::FailStep;
using triform_test::ReadFixture;
using triform_test::ScopedFakeService;

// The expected values in the tables below are brace-initialised in this field order: mark, width,
// depth, height, ABS, PLA.
struct Reading
{
    bool printer3D;
    int width, depth, height;
    bool abs, pla;
};

// Compares field by field with non-fatal checks, so one failing case reports every field that
// differs and the caller's loop goes on.
void ExpectReading(const Reading& got, const Reading& expected)
{
    EXPECT_EQ(got.printer3D, expected.printer3D);
    EXPECT_EQ(got.width, expected.width);
    EXPECT_EQ(got.depth, expected.depth);
    EXPECT_EQ(got.height, expected.height);
    EXPECT_EQ(got.abs, expected.abs);
    EXPECT_EQ(got.pla, expected.pla);
}

// IsPrinter3D on a printer, its outputs set to stale values first.
Reading AskPrinter(const char* name)
{
    // The stale sizes of -1 and the true materials differ from the cleared result of zeros and
    // false. An output that IsPrinter3D leaves untouched therefore shows up as a mismatch.
    Reading r{false, -1, -1, -1, true, true};
    r.printer3D = IsPrinter3D(name, r.width, r.depth, r.height, r.abs, r.pla);
    return r;
}

struct FixtureCase
{
    // Serves both as the printer's name and as the name of its document in the fixtures folder.
    const char* fixture;
    Reading expected;
};

// The sizes are whole millimetres. A row without the mark expects everything cleared, while
// broken_midway.xml keeps the width and depth read before the break and leaves the height at 0.
const FixtureCase kFixtures[] = {
    // 200999 micrometres are 200 whole millimetres.
    {"separate_materials.xml", {true, 200, 150, 100, true, true}},
    {"pla_only.xml", {true, 200, 200, 180, false, true}},
    {"both_in_one_option.xml", {true, 285, 153, 155, false, true}},
    {"colon_material_names.xml", {true, 120, 120, 120, true, false}},
    {"nested_options.xml", {true, 250, 210, 200, true, true}},
    // Output-area and material values were read, but nothing says 3D.
    {"no_job3d_mark.xml", {false, 0, 0, 0, false, false}},
    // What was read before the break counts.
    {"broken_midway.xml", {true, 200, 150, 0, false, false}},
    {"broken_before_mark.xml", {false, 0, 0, 0, false, false}},
    // Document types are refused; their entities never supply the mark.
    {"doctype_entity.xml", {false, 0, 0, 0, false, false}},
    {"external_entity.xml", {false, 0, 0, 0, false, false}},
};

TEST(Capabilities, ReadsEachPrintersDocument)
{
    ScopedFakeService service;
    // All printers are added before any is asked, so each answer has to come from the document
    // stored under that name.
    for (const FixtureCase& c : kFixtures) {
        service->AddPrinter(c.fixture, c.fixture);
    }
    for (const FixtureCase& c : kFixtures) {
        SCOPED_TRACE(c.fixture);
        ExpectReading(AskPrinter(c.fixture), c.expected);
    }
    // The providers opened along the way must be destroyed by now, also those whose document was
    // broken or refused.
    EXPECT_EQ(service->OpenObjects(), 0);
}

// Output-area values read without the mark still give no 3D printer, and
// IsPrinter3D hands none of them on.
TEST(Capabilities, ValuesWithoutTheMarkAreNotHandedOn)
{
    // Asks the reader directly first: it reports 210 by 297 even without the mark. The zeros
    // expected further down are therefore the work of IsPrinter3D, not of an empty reading.
    const triform::Capabilities read = triform::ReadCapabilities(ReadFixture("no_job3d_mark.xml"));
    EXPECT_FALSE(read.printer3D);
    EXPECT_EQ(read.width, 210);
    EXPECT_EQ(read.depth, 297);
    ScopedFakeService service;
    service->AddPrinter("Office Laser", "no_job3d_mark.xml");
    ExpectReading(AskPrinter("Office Laser"), {false, 0, 0, 0, false, false});
}

// The value goes into the XML unescaped, so a character reference in it is resolved by the reader.
// The property's name is the document's 3D mark, which is there whatever the value is.
std::string WithWidth(const std::string& value)
{
    return "<?xml version=\"1.0\"?>\n"
           "<psf:PrintCapabilities "
           "xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework\">\n"
           "  <psf:Property name=\"psk3d:Job3DOutputAreaWidth\">\n"
           "    <psf:Value>" +
           value +
           "</psf:Value>\n"
           "  </psf:Property>\n"
           "</psf:PrintCapabilities>\n";
}

struct WidthCase
{
    const char* value;
    int width;
};

TEST(Capabilities, OutputAreaValuesInMicrometres)
{
    // Thousandths are cut off, not rounded: 200999 gives 200 and 999 gives 0. Leading blanks and
    // text after the digits are ignored, a negative value or no number gives 0, and a value too
    // large for an int is held at 2147483647, hence 2147483. The reference &#50; is the digit 2,
    // which makes 200000.
    const WidthCase cases[] = {
        {"200000", 200}, {"200999", 200}, {"999", 0},         {"  42000 um", 42},
        {"+1000", 1},    {"-5000", 0},    {"abc", 0},         {"99999999999", 2147483},
        {"&#50;00000", 200},
    };
    for (const WidthCase& c : cases) {
        SCOPED_TRACE(c.value);
        const triform::Capabilities read = triform::ReadCapabilities(WithWidth(c.value));
        // A value that gives no usable width does not take the mark away.
        EXPECT_TRUE(read.printer3D);
        EXPECT_EQ(read.width, c.width);
    }
}

// Providers may hand the document over in UTF-16.
TEST(Capabilities, ReadsUtf16Documents)
{
    std::string utf8 = ReadFixture("separate_materials.xml");
    const std::string declaration = "encoding=\"UTF-8\"";
    // The declaration has to name the encoding of the bytes built below. If the fixture lacked
    // this exact text, find would return npos and replace would throw.
    utf8.replace(utf8.find(declaration), declaration.size(), "encoding=\"UTF-16\"");
    // FF FE is the byte order mark of little-endian UTF-16, so the low byte of each unit comes
    // first. Adding a zero byte to each char is right for ASCII text; a character of several UTF-8
    // bytes would turn into several wrong units.
    std::string utf16 = "\xFF\xFE";
    for (char c : utf8) {
        utf16 += c;
        utf16 += '\0';
    }
    const triform::Capabilities read = triform::ReadCapabilities(utf16);
    ExpectReading({read.printer3D, read.width, read.depth, read.height, read.abs, read.pla},
                  {true, 200, 150, 100, true, true});
}

TEST(Capabilities, DocumentsThatAreNoXml)
{
    // The second case is given its length of 8 because it holds zero bytes, at which a plain C
    // string would end.
    const std::string cases[] = {"", std::string("PK\x03\x04\0\0\xFF\xFE", 8), "Job3DOutputAreaWidth 200000",
                                 "<psf:PrintCapabilities name=\"Job3D\">"};
    for (const std::string& document : cases) {
        SCOPED_TRACE(document);
        const triform::Capabilities read = triform::ReadCapabilities(document);
        EXPECT_EQ(read.width + read.depth + read.height, 0);
        EXPECT_FALSE(read.abs || read.pla);
    }
    // An undeclared prefix is a reader error before the mark.
    EXPECT_FALSE(triform::ReadCapabilities("<psf:PrintCapabilities name=\"Job3D\"/>").printer3D);
}

struct ProviderCase
{
    const char* what;
    // The step that is made to fail; None where the printer's name alone is the reason.
    FailStep fail;
    const char* printer;
};

TEST(Capabilities, ProviderFailuresClearTheOutputs)
{
    const ProviderCase cases[] = {
        {"no provider", FailStep::OpenProvider, "Replicator"},
        {"no capabilities", FailStep::GetCapabilities, "Replicator"},
        {"unknown printer", FailStep::None, "Nobody's Printer"},
    };
    for (const ProviderCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new service for each case keeps the failing step and the count of open objects from
        // carrying over to the next.
        ScopedFakeService service;
        service->AddPrinter("Replicator", "separate_materials.xml");
        service->FailAt(c.fail);
        ExpectReading(AskPrinter(c.printer), {false, 0, 0, 0, false, false});
        EXPECT_EQ(service->OpenObjects(), 0);
    }
    // A null name must clear the outputs as well, so they start from values that are not the
    // cleared ones.
    Reading r{false, 5, 5, 5, true, true};
    EXPECT_FALSE(IsPrinter3D(nullptr, r.width, r.depth, r.height, r.abs, r.pla));
    ExpectReading(r, {false, 0, 0, 0, false, false});
}

}  // namespace

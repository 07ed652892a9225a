// Capability documents that are not well-formed XML, or cut short: the
// reading stops where the fault is and what came before it counts, the way
// the print system's own reader treats them.

#include "triform/CapabilitiesReader.h"
#include "ProcessLocaleCase.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace {

const char kPsf[] = "http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework";

// The 3D mark and a width of 200 mm, then `between`, then the PLA material.
std::string Document(const std::string& between)
{
    return std::string(
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<psf:PrintCapabilities xmlns:psf=\"") +
           kPsf +
           "\" version=\"1\">\n"
           "  <psf:Property name=\"psk3d:Job3DOutputAreaWidth\">\n"
           "    <psf:Value>200000</psf:Value>\n"
           "  </psf:Property>\n"
           "  " +
           between +
           "\n"
           "  <psf:Feature name=\"psk3d:Job3DMaterials\">\n"
           "    <psf:Option name=\"psk3d:PLA\"/>\n"
           "  </psf:Feature>\n"
           "</psf:PrintCapabilities>\n";
}

struct BetweenCase
{
    const char* between;
    // Whether the material after it is still read.
    bool readOn;
};

TEST(MalformedCapabilities, ReadingStopsAtTheFirstFault)
{
    const BetweenCase cases[] = {
        // Well-formed: references, comments, CDATA, instructions and text.
        {"<psf:Option name=\"A&amp;B &#x41;&#66; &lt;&gt;&quot;&apos;\"/>", true},
        {"<!-- a note -->", true},
        {"<![CDATA[ <psf:Option name=\"x\"/> & ]]>", true},
        {"<?driver build 42?>", true},
        {"some text", true},
        // Not well-formed.
        {"<psf:Option name=\"AT&T\"/>", false},
        {"<psf:Option name=\"&mark;\"/>", false},
        {"<psf:Option name=\"a<b\"/>", false},
        {"<psf:Option name=\"a\" name=\"b\"/>", false},
        {"<psf:Option name=\"&#1;\"/>", false},
        {"<psf:Option name=\"&#xZZ;\"/>", false},
        {"<psf:9Option/>", false},
        {"<psf:Option:Extra/>", false},
        {"<other:Option/>", false},
        {"<!-- a -- b -->", false},
        {"text ]]> more", false},
        {"text &nbsp; more", false},
        {"text \xFF more", false},
        {"text \x01 more", false},
        {"<?xml version=\"1.0\"?>", false},
    };
    for (const BetweenCase& c : cases) {
        SCOPED_TRACE(c.between);
        const triform::Capabilities read = triform::ReadCapabilities(Document(c.between));
        EXPECT_TRUE(read.printer3D);
        EXPECT_EQ(read.width, 200);
        EXPECT_EQ(read.pla, c.readOn);
    }
}

struct WholeCase
{
    const char* what;
    std::string document;
    bool printer3D, pla;
};

TEST(MalformedCapabilities, FaultsAroundTheRootElement)
{
    const std::string good = Document("");
    const std::string secondRoot = std::string("<psf:PrintCapabilities xmlns:psf=\"") + kPsf +
                                   "\"><psf:Feature name=\"psk3d:Job3DMaterials\"><psf:Option "
                                   "name=\"psk3d:ABS\"/></psf:Feature></psf:PrintCapabilities>";
    const WholeCase cases[] = {
        {"as written", good, true, true},
        {"blank lines after", good + "\n\n", true, true},
        {"a comment after", good + "<!-- end -->", true, true},
        {"text before the declaration", "x" + good, false, false},
        {"a blank before the declaration", " " + good, false, false},
        {"version 2", "<?xml version=\"2.0\"?>" + good.substr(good.find('\n')), false, false},
        {"an unknown encoding", "<?xml version=\"1.0\" encoding=\"EBCDIC-XY\"?>" + good.substr(good.find('\n')), false,
         false},
        {"a second root", good + secondRoot, true, true},
        {"text after the root", good + "trailing", true, true},
    };
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const triform::Capabilities read = triform::ReadCapabilities(c.document);
        EXPECT_EQ(read.printer3D, c.printer3D);
        EXPECT_EQ(read.pla, c.pla);
        // The second root's ABS is never read.
        EXPECT_FALSE(read.abs);
    }
}

std::string Utf16(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    for (char c : utf8) {
        out += c;
        out += '\0';
    }
    return out;
}

// A document cut short (a driver's stream ending early): the elements it
// ended before the cut are read, an element whose start tag the cut splits
// is not, nor a number the cut may have split.
struct Cut
{
    const char* what;
    size_t length;
    bool printer3D;
    int width;
};

std::vector<Cut> Cuts(const std::string& document)
{
    const size_t afterValue = document.find("</psf:Value>") + std::string("</psf:Value>").size();
    return {
        {"right after the value's end tag", afterValue, true, 200},
        {"in the blanks after it", afterValue + 2, true, 200},
        {"inside the end tag after it", afterValue + 6, true, 200},
        {"inside the number", document.find("200000") + 3, true, 0},
        {"inside the mark's attribute", document.find("Job3DOutputAreaWidth") + 5, false, 0},
        {"before the first element", document.find("<psf:"), false, 0},
    };
}

TEST(MalformedCapabilities, CutShort)
{
    std::string document = Document("");
    for (const Cut& cut : Cuts(document)) {
        SCOPED_TRACE(cut.what);
        const triform::Capabilities read = triform::ReadCapabilities(document.substr(0, cut.length));
        EXPECT_EQ(read.printer3D, cut.printer3D);
        EXPECT_EQ(read.width, cut.width);
        EXPECT_FALSE(read.pla);
    }
    // The same cuts in UTF-16, also with the half of a code unit left over.
    const std::string declaration = "encoding=\"UTF-8\"";
    document.replace(document.find(declaration), declaration.size(), "encoding=\"UTF-16\"");
    for (const Cut& cut : Cuts(document)) {
        for (size_t half : {0, 1}) {
            SCOPED_TRACE(std::string(cut.what) + (half ? ", half a unit more" : ""));
            const std::string utf16 = Utf16(document).substr(0, 2 + 2 * cut.length + half);
            const triform::Capabilities read = triform::ReadCapabilities(utf16);
            EXPECT_EQ(read.printer3D, cut.printer3D);
            EXPECT_EQ(read.width, cut.width);
        }
    }
}

// Written without blanks between the tags: the cut leaves the second of two
// end tags unfinished, and the first still ends its element.
TEST(MalformedCapabilities, CutInsideAnEndTagRightAfterAnother)
{
    const std::string document = std::string("<psf:PrintCapabilities xmlns:psf=\"") + kPsf +
                                 "\"><psf:Property name=\"psk3d:Job3DOutputAreaWidth\"><psf:Value>200000</psf:Value>"
                                 "</psf:Property></psf:PrintCapabilities>";
    const size_t second = document.find("</psf:Property>");
    for (size_t length : {second + 2, second + 8, second + 14}) {
        SCOPED_TRACE(document.substr(0, length));
        const triform::Capabilities read = triform::ReadCapabilities(document.substr(0, length));
        EXPECT_TRUE(read.printer3D);
        EXPECT_EQ(read.width, 200);
    }
}

// The declaration's encoding name is compared without regard to ASCII case
// under every locale the program may run under (Turkish upper-cases an i to
// a dotted capital, which the C library leaves as it is).
class EncodingNamesUnderLocale : public testsupport::ProcessLocaleCase
{
};

TEST_P(EncodingNamesUnderLocale, AnyCaseOfAKnownNameIsRead)
{
    const std::string good = Document("");
    const std::string body = good.substr(good.find('\n'));
    for (const char* name :
         {"iso-8859-1", "ISO-8859-1", "latin1", "Latin1", "us-ascii", "US-ASCII", "utf-8", "Utf-8"}) {
        SCOPED_TRACE(name);
        const triform::Capabilities read =
            triform::ReadCapabilities(std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?>" + body);
        EXPECT_TRUE(read.printer3D);
        EXPECT_EQ(read.width, 200);
        EXPECT_TRUE(read.pla);
    }
    // A name that is none of them stays refused; a dotless i is no i.
    for (const char* name : {"EBCDIC-XY", "lat\xC4\xB1n1"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(triform::ReadCapabilities(std::string("<?xml version=\"1.0\" encoding=\"") + name + "\"?>" + body)
                         .printer3D);
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, EncodingNamesUnderLocale, ::testing::Values("tr_TR.UTF-8", "de_DE.UTF-8", "C.UTF-8"));

}  // namespace

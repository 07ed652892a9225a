// The library's own STL reader and writer: format detection, the ASCII
// grammar and its error recovery, short and lying binary files, round trips
// and writing failures.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "MeshIoTestUtil.h"
#include "fab/io/stl.h"

namespace {

using geomtest::Vec3;
using quillfab::solid_list;
using quillfab::triangle_t;

// Adds nothing to its base, and exists so that the tests share the name Stl. Each test writes its
// input through put or names a file with path, both of which give a file below root.
class Stl : public iotest::ScratchDir
{
};

// The corners come in as text, not numbers, so that a case can choose the exact spelling of a
// number, such as one of 1023 characters. The normal is fixed at 0 0 1 whatever the corners are.
std::string facet(const std::string& a, const std::string& b, const std::string& c)
{
    return "facet normal 0 0 1\n outer loop\n  vertex " + a + "\n  vertex " + b + "\n  vertex " + c +
           "\n endloop\nendfacet\n";
}

// Ends in a line break, so a case can append the next keyword directly. It calls facet while the
// program starts up, so facet has to be defined above it.
const std::string kFacet = facet("0 0 0", "1 0 0", "0 1 0");

// Appends the lowest byte first, the order a binary STL uses, whatever the byte order of the
// machine. For 0x01020304 it appends 04 03 02 01.
void put_u32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i) s += static_cast<char>(v >> (8 * i));
}

// Copies the bits of the float into an integer and lets put_u32 order the bytes, so 1.0f, which is
// 0x3F800000, goes out as 00 00 80 3F.
void put_f32(std::string& s, float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    put_u32(s, bits);
}

/// A binary STL with the given header text, stored count and records; each
/// record's corners are (k, 0, 0), (k, 2, 0), (k, 0, 10) for record k, with a
/// zero normal, so small counts hold no byte with the high bit set.
std::string binary_stl(const std::string& header, uint32_t count, int records)
{
    std::string s = header;
    // The header has to be exactly 80 bytes, or the count and all records after it shift. Shorter
    // text is filled with blanks and longer text would be cut.
    s.resize(80, ' ');
    // The stored count is independent of the number of records that follow, which is how the tests
    // make files that claim more than they hold.
    put_u32(s, count);
    for (int k = 0; k < records; ++k) {
        // Twelve floats, the normal and then three corners, make 48 bytes. The two zero bytes
        // appended after them complete the 50 bytes of a record.
        const float v[12] = {0, 0, 0, float(k), 0, 0, float(k), 2, 0, float(k), 0, 10};
        for (float f : v) put_f32(s, f);
        s += std::string(2, '\0');
    }
    return s;
}

// Keeps the number of solids as well as their sizes: {0} means one solid without triangles, while
// {} means that no solid was returned.
std::vector<size_t> solid_sizes(const solid_list& solids)
{
    std::vector<size_t> sizes;
    for (const auto& s : solids) sizes.push_back(s->triangles.size());
    return sizes;
}

// One ASCII text with what the parser must return for it and what it must print. A case can expect
// both solids and an error, since solids finished before the fault are kept.
struct AsciiCase
{
    const char* label;
    std::string text;
    std::vector<size_t> solids;  ///< triangles per solid returned
    const char* error;           ///< expected in the "failed to parse" line; nullptr for none
};

TEST_F(Stl, AsciiGrammarAndRecovery)
{
    // "0." and the final 1 add three characters to the 1020 zeros, which gives the longest token
    // that is accepted. The last case uses 1021 zeros, and its 1024 characters are refused.
    const std::string long_number = "0." + std::string(1020, '0') + "1";  // 1023 characters
    // A fault drops the whole solid it occurs in. In the two-vertex case solid b has one good
    // facet before the bad one, yet the expected sizes are {1}, which is solid a alone.
    const AsciiCase cases[] = {
        {"named solid, named end", "solid part\n" + kFacet + "endsolid part\n", {1}, nullptr},
        {"solid ending at end of file", "solid part\n" + kFacet, {1}, nullptr},
        {"two solids in order", "solid a\n" + kFacet + "endsolid a\nsolid b\n" + kFacet + kFacet + "endsolid b\n",
         {1, 2}, nullptr},
        {"empty solid", "solid\nendsolid\n", {0}, nullptr},
        {"blanks and CR LF", "  solid x\r\n\t" + kFacet + "\fendsolid\r\n", {1}, nullptr},
        {"other text ends reading", "solid a\n" + kFacet + "endsolid\nhello solid\n", {1}, nullptr},
        {"1023-character number", "solid\n" + facet(long_number + " 0 0", "1 0 0", "0 1 0"), {1}, nullptr},
        {"two-vertex loop keeps earlier solids",
         "solid a\n" + kFacet + "endsolid\nsolid b\n" + kFacet + "facet normal 0 0 1 outer loop vertex 0 0 0 "
         "vertex 1 0 0 endloop endfacet\nendsolid\n",
         {1}, "expected a triangle, got 2 vertices"},
        {"four vertices", "solid\nfacet normal 0 0 1 outer loop vertex 0 0 0 vertex 1 0 0 vertex 0 1 0 vertex 1 1 0",
         {}, "expected a triangle, got 4 vertices"},
        {"capital Vertex", "solid\nfacet normal 0 0 1 outer loop Vertex 0 0 0", {}, "got Vertex"},
        {"cut-off loop", "solid\nfacet normal 0 0 1 outer loop vertex 0 0 0", {}, "expected endloop or vertex, got <eof>"},
        {"not a number", "solid\nfacet normal 0 0 1x", {}, "expected float, got 1x"},
        {"number missing", "solid\nfacet normal 0 0", {}, "expected float, got EOF"},
        {"stray word", "solid\nfacets", {}, "expected facet or endsolid, got facets"},
        {"missing normal", "solid\nfacet outer", {}, "parser expected normal, got outer"},
        {"odd characters described", "solid\nfacet norm$l", {}, "parser expected normal, got norm?l"},
        {"1024-character token", "solid\n" + facet("0." + std::string(1021, '0') + "1 0 0", "1 0 0", "0 1 0"), {},
         "token longer than 1023 characters"},
    };
    for (const AsciiCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = put("a.stl", c.text);
        // Bad ASCII grammar is reported on stderr and not thrown, so the capture has to surround
        // the call. It ends before the checks so that their own output is not swallowed.
        testing::internal::CaptureStderr();
        const solid_list solids = quillfab::stl_parser(file, false);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.solids, solid_sizes(solids));
        if (c.error) {
            EXPECT_NE(std::string::npos, err.find("failed to parse " + file + ": ")) << err;
            EXPECT_NE(std::string::npos, err.find(c.error)) << err;
        } else {
            // A text that parses must print nothing at all, so a stray warning fails the case too.
            EXPECT_EQ("", err);
        }
    }
}

// Each coordinate differs from the others, so a swapped corner or axis shows. The numbers cover a
// sign, an exponent (5e1 is 50) and a fraction, and as doubles they are exact, which allows
// comparing with equality.
TEST_F(Stl, AsciiCornersAreReadInOrder)
{
    const solid_list solids =
        quillfab::stl_parser(put("a.stl", "solid\n" + facet("1 2 3", "-4.5 5e1 6", "7 8 9.25") + "endsolid\n"), false);
    ASSERT_EQ(1u, solids.size());
    ASSERT_EQ(1u, solids[0]->triangles.size());
    const triangle_t<3>& t = solids[0]->triangles[0];
    EXPECT_EQ(Vec3(1, 2, 3), t.p0);
    EXPECT_EQ(Vec3(-4.5, 50, 6), t.p1);
    EXPECT_EQ(Vec3(7, 8, 9.25), t.p2);
}

TEST_F(Stl, FilesThatCannotBeClassifiedThrow)
{
    struct Case
    {
        const char* label;
        std::string file;
        const char* message;
    };
    const Case cases[] = {
        {"empty file", put("empty.stl", ""), "error determining type of file \""},
        {"missing file", path("missing.stl"), "cannot open \""},
        {"folder", root, "error determining type of file \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // EXPECT_THROW could not look at the message, so the exception is caught by hand, and a
        // call that returns is reported as a failure.
        try {
            quillfab::stl_parser(c.file, false);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // Position 0 means that the message begins with this text: the fixed words, the quoted
            // file name, a colon and a blank. The reason that follows is not compared.
            EXPECT_EQ(0, std::string(e.what()).find(c.message + c.file + "\": ")) << e.what();
        }
    }
}

// Files that hold no STL are refused, saying why, and nothing of them is
// read: a binary header counting far more facets than the file could hold
// (more than five times (size / 50)), text that is not an STL solid (plain
// or UTF-8 notes given an STL name, long or short) and an empty file.
TEST_F(Stl, FilesThatHoldNoStlAreRefusedSayingWhy)
{
    const std::string notes =
        "Notes for the print: wall 2 mm, infill 20 %, supports on; ask about the colour before Friday.\n";
    // The literals are split after some \x escapes because an escape takes in every hex digit that
    // follows. Joined, \x9F and the e of the next word would be read as one oversized escape, and
    // so would \x96 and the ff.
    const std::string utf8_notes = "Notizen: Gr\xC3\xB6\xC3\x9F" "e 10 mm \xE2\x80\x93 \xC3\x96" "ffnung oben, "
                                   "W\xC3\xA4nde 2 mm, F\xC3\xBCllung 20 %, St\xC3\xBCtzen an, Farbe gr\xC3\xBCn.\n";
    // Works out the count that a binary reader would find in plain text: bytes 80 to 83, lowest
    // first, hence the loop from 3 down to 0. The cast keeps bytes above 127 from turning
    // negative. The text needs at least 84 bytes. The ASCII note has 94, so it holds (94 - 84) /
    // 50 = 0 facets.
    auto text_count = [](const std::string& bytes) {
        uint32_t count = 0;
        for (int i = 3; i >= 0; --i) count = count << 8 | static_cast<unsigned char>(bytes[80 + i]);
        return std::to_string(count) + " facets; its " + std::to_string(bytes.size()) + " bytes hold " +
               std::to_string((bytes.size() - 84) / 50) + ")";
    };
    // Stops after "(its " because the cases continue it in two ways: with the count a header would
    // give, or with the remark that the file is too short to have one.
    const std::string text_message =
        "holds text that is not an STL solid (it does not start with \"solid\"), nor a binary STL (its ";
    struct Case
    {
        const char* label;
        std::string bytes;
        std::string message;  ///< the error holds this after the quoted file name
    };
    // Ten records make 584 bytes, and 584 / 50 is 11 in whole numbers, so the limit is 5 x 11 = 55
    // facets. A count of 56 is refused here, while the next test reads a count of 55. In the case
    // of blanks, four bytes of 0x20 give 0x20202020, which is 538976288.
    const Case cases[] = {
        {"a count of 4294967295 for one facet", binary_stl("\x80 big", 0xFFFFFFFFu, 1),
         "is damaged: its header counts 4294967295 facets, but the file holds 1"},
        {"sixty million facets for ten", binary_stl("\x80", 60000000, 10),
         "is damaged: its header counts 60000000 facets, but the file holds 10"},
        {"one past five times what the size holds", binary_stl("\x80", 56, 10),
         "is damaged: its header counts 56 facets, but the file holds 10"},
        {"notes named .stl", notes, text_message + "header would count " + text_count(notes)},
        {"UTF-8 notes named .stl", utf8_notes, text_message + "header would count " + text_count(utf8_notes)},
        {"a short note", "hello\n", text_message + "6 bytes are fewer than the 84 of a binary STL's header and facet count)"},
        {"blanks only", std::string(100, ' ') + "\n", text_message + "header would count 538976288 facets; its 101 bytes hold 0)"},
        {"an empty file", "", "the file is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = put("refused.stl", c.bytes);
        testing::internal::CaptureStderr();
        try {
            const solid_list solids = quillfab::stl_parser(file, false);
            ADD_FAILURE() << "read " << solids.size() << " solids";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find(file + "\"")) << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find(c.message)) << e.what();
        }
        // Ends the capture on both ways out of the try block and drops the text. Googletest allows
        // one stderr capture at a time, so the next round could not start its own otherwise.
        testing::internal::GetCapturedStderr();
    }
}

TEST_F(Stl, BinaryFilesGiveTheirCompleteRecords)
{
    struct Case
    {
        const char* label;
        std::string bytes;
        size_t triangles;
    };
    // Three records make 234 bytes. Cutting 25 leaves 209, and (209 - 84) / 50 gives two complete
    // records, so the half record at the end must be dropped without an error.
    std::string cut = binary_stl("x", 3, 3);
    cut.resize(cut.size() - 25);
    const Case cases[] = {
        // Size 84 + 50 x count: binary although it reads as ASCII text.
        {"solid header without high bytes", binary_stl("solid cube", 4, 4), 4},
        {"no triangles", binary_stl("solid", 0, 0), 0},
        {"shorter than its count", cut, 2},
        {"count at five times what the size holds", binary_stl("\x80", 55, 10), 10},
        {"header only", binary_stl("\xff", 7, 0).substr(0, 80), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const solid_list solids = quillfab::stl_parser(put("b.stl", c.bytes), false);
        // A binary file gives one solid even when it holds no triangle, so callers can take the
        // first element.
        ASSERT_EQ(1u, solids.size());
        EXPECT_EQ(c.triangles, solids[0]->triangles.size());
    }
    // Looks at the second record, because its corners come out right only if the reader skips the
    // normal and steps by exactly 50 bytes.
    const solid_list solids = quillfab::stl_parser(put("b.stl", binary_stl("solid", 2, 2)), false);
    EXPECT_EQ(Vec3(1, 0, 0), solids[0]->triangles[1].p0);
    EXPECT_EQ(Vec3(1, 2, 0), solids[0]->triangles[1].p1);
    EXPECT_EQ(Vec3(1, 0, 10), solids[0]->triangles[1].p2);
}

TEST_F(Stl, RoundTrips)
{
    geomtest::Scatter scatter(7);
    std::vector<triangle_t<3>> tris = scatter.triangles(200);
    // Values at the edges of double: the ASCII form must print enough digits to bring back 1.0 / 3
    // and the smallest subnormal, 5e-324, exactly. The third corner repeats the first, so this
    // also requires that a degenerate triangle is kept.
    tris.push_back({Vec3(0.1, 1e-300, -3e300), Vec3(1.0 / 3, 2.0 / 3, 5e-324), Vec3(0.1, 1e-300, -3e300)});
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        const std::string file = path(binary ? "b.stl" : "a.stl");
        quillfab::write_stl(file, tris, binary);
        const solid_list solids = quillfab::stl_parser(file, false);
        ASSERT_EQ(1u, solids.size());
        const auto& back = solids[0]->triangles;
        // Has to stop the test when the sizes differ, since the loop below indexes both lists with
        // the same i.
        ASSERT_EQ(tris.size(), back.size());
        for (size_t i = 0; i < tris.size(); ++i) {
            const Vec3 in[3] = {tris[i].p0, tris[i].p1, tris[i].p2};
            const Vec3 out[3] = {back[i].p0, back[i].p1, back[i].p2};
            for (int k = 0; k < 3; ++k)
                for (int j = 0; j < 3; ++j) {
                    // Binary STL stores single precision, so the expected value takes the same
                    // rounding: 0.1 comes back as about 0.10000000149. ASCII has to return the
                    // very same double.
                    const double expected = binary ? double(float(in[k][j])) : in[k][j];
                    ASSERT_EQ(expected, out[k][j]) << "triangle " << i << " corner " << k;
                }
        }
    }
}

TEST_F(Stl, BinaryHeaderNamesNoPathAndDegenerateNormalIsX)
{
    // The name begins with solid and has a run of p longer than the whole header, so copying any
    // good part of the name or path into the header would trip one of the checks below.
    const std::string file = path("solid-" + std::string(100, 'p') + ".stl");
    const Vec3 p(1, 1, 1);
    quillfab::write_stl(file, {{p, p, p}}, true);
    const std::string bytes = slurp(file);
    ASSERT_EQ(84u + 50u, bytes.size());
    const std::string header = bytes.substr(0, 80);
    // A binary header that began with solid would look like the start of an ASCII file.
    EXPECT_NE(0u, header.find("solid"));
    EXPECT_EQ(std::string::npos, header.find(root));
    EXPECT_EQ(std::string::npos, header.find("ppp"));
    float normal[3];
    // The normal is the first 12 bytes of the first record, right after the 84 bytes of header and
    // count. Three equal corners define no direction, and the writer must then give the unit x
    // vector.
    std::memcpy(normal, bytes.data() + 84, 12);
    EXPECT_EQ(1.f, normal[0]);
    EXPECT_EQ(0.f, normal[1]);
    EXPECT_EQ(0.f, normal[2]);

    quillfab::write_stl(file, {{p, p, p}}, false);
    EXPECT_NE(std::string::npos, slurp(file).find("facet normal 1 0 0\n"));
}

TEST_F(Stl, FailedWritesThrowAndKeepTheOldFile)
{
    const std::vector<triangle_t<3>> tris = geomtest::cube_soup(20);
    for (bool binary : {false, true}) {
        SCOPED_TRACE(binary ? "binary" : "ascii");
        // On Linux /dev/full can be opened, but writing to it fails for lack of space, so this
        // covers errors that appear after a successful open.
        EXPECT_THROW(quillfab::write_stl("/dev/full", tris, binary), std::runtime_error);
        try {
            quillfab::write_stl(path("no/such/folder.stl"), tris, binary);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // The whole message is compared, including the path, so rewording it in the writer
            // breaks this test.
            EXPECT_EQ("unable to open '" + path("no/such/folder.stl") + "' for writing", std::string(e.what()));
        }
    }
    // Writing replaces the file only when complete: no scratch file is left.
    const std::string file = put("keep.stl", "old");
    quillfab::write_stl(file, tris, true);
    // The exact size shows that the new content replaced the old text and was not added to it.
    EXPECT_EQ(84u + 50u * tris.size(), slurp(file).size());
    EXPECT_EQ(std::string::npos, slurp(file).find("old"));
}

TEST_F(Stl, Utf8NamesOpen)
{
    const std::string file = path("\xC5\xBC\xC3\xB3\xC5\x82w \xE2\x9C\x93.stl");
    quillfab::write_stl(file, geomtest::cube_soup(), true);
    // The cube has 12 triangles, two for each face. Using at(0) turns an empty result into an
    // exception instead of undefined access.
    EXPECT_EQ(12u, quillfab::stl_parser(file, false).at(0)->triangles.size());
    // A name that is not UTF-8 is not opened.
    const std::string bad = put("bad\xC0\xAF.stl", binary_stl("x", 0, 0));
    EXPECT_THROW(quillfab::stl_parser(bad, false), std::runtime_error);
}

TEST_F(Stl, CentreAndScale)
{
    const std::string file = path("c.stl");
    quillfab::write_stl(file, geomtest::cube_soup(1, Vec3(2, 4, 6), 2), false);
    solid_list solids = quillfab::stl_parser(file, true);
    ASSERT_EQ(1u, solids.size());
    // The bounds start inverted, low above high, so the first corner replaces both.
    Vec3 lo(1e9), hi(-1e9);
    for (const auto& t : solids[0]->triangles)
        for (const Vec3& p : {t.p0, t.p1, t.p2})
            for (int j = 0; j < 3; ++j) lo[j] = std::min(lo[j], p[j]), hi[j] = std::max(hi[j], p[j]);
    EXPECT_EQ(Vec3(-1, -1, -1), lo);
    EXPECT_EQ(Vec3(1, 1, 1), hi);
    solids[0]->scale(2.5);
    // A second read gives the unscaled triangle, because scale changed the first list in place. It
    // is held by value since the list returned here is destroyed at the end of the statement.
    const triangle_t<3> before = quillfab::stl_parser(file, true)[0]->triangles[3];
    EXPECT_EQ(before.p2 * 2.5, solids[0]->triangles[3].p2);
}

}  // namespace

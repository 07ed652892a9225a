// Text files as other programs write them: trailing spaces and tabs, CR LF
// line ends, comments and blank lines where the format has them, indentation
// and keywords in capitals where readers elsewhere take them. Every layout of
// a file reads as the same mesh as its plain form: the same surfaces, vertex
// positions, triangles and face groups, and no warning the plain form lacks.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "MeshIOTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshDebug.h"

namespace {

using xgm::MeshFileReader;

// What a read gave, written out so that two reads compare as text.
struct ReadSummary
{
    bool bOK = false;
    std::string sError;
    // One "mesh" line with the counts for each surface, then its vertices and triangles with their
    // ids. Differences in numbering therefore count as differences too.
    std::string sMeshes;
    // The number of warnings is kept and not their texts, which may name a line that differs
    // between layouts.
    size_t nWarnings = 0;
};

ReadSummary Read(const std::string& sName, const std::string& sText)
{
    const std::string sPath = meshiotest::ScratchPath(sName);
    // The layouts differ in their exact line ends, so the text has to reach the disk without any
    // translation of them.
    meshiotest::WriteBytes(sPath, sText);
    MeshFileReader reader(meshiotest::Wide(sPath));
    // Has to come before Read, as the groups go into the summary as the "g" value of each
    // triangle.
    reader.SetReadGroupsAsFaceGroups(true);
    ReadSummary out;
    // A failed read is not reported here. The result and error text go into the summary, and the
    // caller decides what they mean.
    out.bOK = reader.Read();
    out.sError = reader.GetError();
    out.nWarnings = reader.GetWarnings().size();
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    reader.GetSurfaces(vSurfaces);
    std::ostringstream s;
    for (const auto& pSurface : vSurfaces) {
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false)) << sName;
        s << "mesh " << mesh.GetVertexCount() << " " << mesh.GetTriangleCount() << "\n";
        // Runs over the id range and skips free ids, so a gap in the numbering stays visible in
        // the text.
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (mesh.IsVertex(v)) {
                Wm4::Vector3f p;
                mesh.GetVertex(v, p);
                // The stream's default of six significant digits is enough, as the test files use
                // the coordinates 0 and 1.
                s << "v" << v << " " << p[0] << " " << p[1] << " " << p[2] << "\n";
            }
        }
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            if (mesh.IsTriangle(t)) {
                unsigned tri[3];
                mesh.GetTriangle(t, tri);
                s << "t" << t << " " << tri[0] << " " << tri[1] << " " << tri[2] << " g" << mesh.GetTriangleGroup(t)
                  << "\n";
            }
        }
    }
    out.sMeshes = s.str();
    return out;
}

// ---- Layouts: each turns the plain text into another writer's form --------------------------

std::vector<std::string> Lines(const std::string& sText)
{
    std::vector<std::string> v;
    std::string sLine;
    std::istringstream in(sText);
    // getline drops the "\n" and gives no extra empty line for the one that ends the text, so
    // "a\nb\n" is two lines. A "\r" would stay at the end of its line.
    while (std::getline(in, sLine)) {
        v.push_back(sLine);
    }
    return v;
}

std::string Join(const std::vector<std::string>& v, const char* pEnd = "\n")
{
    std::string s;
    for (const std::string& sLine : v) {
        // Every line gets an end, the last one included. Lines followed by Join therefore gives
        // back a text that ends in a newline unchanged.
        s += sLine + pEnd;
    }
    return s;
}

// Applies f to every line of the text.
std::string EachLine(const std::string& sText, const std::function<std::string(const std::string&)>& f)
{
    std::vector<std::string> v = Lines(sText);
    for (std::string& sLine : v) {
        sLine = f(sLine);
    }
    return Join(v);
}

std::string TrailingBlanks(const std::string& s)
{
    return EachLine(s, [](const std::string& l) { return l + " \t "; });
}

std::string TrailingTab(const std::string& s)
{
    return EachLine(s, [](const std::string& l) { return l + "\t"; });
}

std::string CRLF(const std::string& s)
{
    // Apply this last when layouts are combined. CRLF(TrailingBlanks(s)) puts the blanks before
    // the "\r", while the other order would put them between "\r" and "\n".
    return Join(Lines(s), "\r\n");
}

std::string Indented(const std::string& s)
{
    return EachLine(s, [](const std::string& l) { return "\t  " + l; });
}

// Runs of spaces and tabs between the words.
std::string WideGaps(const std::string& s)
{
    return EachLine(s, [](const std::string& l) {
        std::string r;
        for (char c : l) {
            // Each space grows to a space, a tab and two more spaces, so "v 0 1" still has three
            // words but no single separators.
            r += c == ' ' ? std::string(" \t  ") : std::string(1, c);
        }
        return r;
    });
}

std::string Capitals(const std::string& s)
{
    std::string r(s);
    for (char& c : r) {
        // Digits, signs and line ends stay as they are, so numbers are not touched.
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    return r;
}

// Capital first letters of every word ("Solid", "Facet Normal").
std::string TitleCase(const std::string& s)
{
    std::string r(s);
    for (size_t i = 0; i < r.size(); ++i) {
        // Works on the whole text, so a line start is found by the "\n" before it. "endloop"
        // becomes "Endloop", with no capital in the middle.
        const bool bStart = i == 0 || r[i - 1] == ' ' || r[i - 1] == '\n' || r[i - 1] == '\t';
        if (bStart && r[i] >= 'a' && r[i] <= 'z') {
            r[i] = static_cast<char>(r[i] - 'a' + 'A');
        }
    }
    return r;
}

// Inserts sInsert before every line for which bBefore holds.
std::string InsertBefore(const std::string& sText, const std::string& sInsert,
                         const std::function<bool(size_t, const std::string&)>& bBefore)
{
    std::vector<std::string> vOut;
    const std::vector<std::string> v = Lines(sText);
    for (size_t i = 0; i < v.size(); ++i) {
        // The index counts lines of the original text from 0, so lines already inserted do not
        // shift it. Nothing is put after the last line.
        if (bBefore(i, v[i])) {
            vOut.push_back(sInsert);
        }
        vOut.push_back(v[i]);
    }
    return Join(vOut);
}

struct Layout
{
    // Serves both as the name of the scratch file and as the trace label in failure messages.
    const char* pName;
    std::string sText;
};

void ExpectSameMesh(const char* pExtension, const std::string& sPlain, const std::vector<Layout>& vLayouts)
{
    const ReadSummary plain = Read(std::string("plain") + pExtension, sPlain);
    // The plain form is the measure for all the rest. If it failed to read, or gave no mesh,
    // layouts that failed in the same way would compare as equal, so the helper stops here.
    ASSERT_TRUE(plain.bOK) << plain.sError;
    ASSERT_FALSE(plain.sMeshes.empty());
    for (const Layout& layout : vLayouts) {
        SCOPED_TRACE(std::string(layout.pName) + pExtension);
        const ReadSummary r = Read(std::string(layout.pName) + pExtension, layout.sText);
        EXPECT_TRUE(r.bOK) << r.sError;
        EXPECT_EQ(r.sMeshes, plain.sMeshes);
        // Equal counts and not zero: the plain form may have warnings of its own.
        EXPECT_EQ(r.nWarnings, plain.nWarnings);
    }
}

// ---- The formats --------------------------------------------------------------------------

// A unit cube as quads, with two face groups in OBJ.
const char* const kPlainOBJ =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n"
    "vt 0 0\nvt 1 0\nvt 1 1\n"
    "vn 0 0 1\n"
    "g bottom\n"
    "f 1/1 4/2 3/3 2/1\n"
    "g sides\n"
    "f 5//1 6//1 7//1 8//1\nf 1 2 6 5\nf 3 4 8 7\nf 2 3 7 6\nf 1 5 8 4\n";

TEST(ReaderTextLayoutTest, OBJ)
{
    // The faces use three corner forms, 1/1, 5//1 and a bare index, so blanks, comments and
    // continuations are tried against each of them.
    const std::string s(kPlainOBJ);
    ExpectSameMesh(".obj", s,
                   {
                       {"trailing", TrailingBlanks(s)},
                       {"trailing_tab", TrailingTab(s)},
                       {"crlf", CRLF(s)},
                       {"crlf_trailing", CRLF(TrailingBlanks(s))},
                       {"indented", Indented(s)},
                       {"gaps", WideGaps(s)},
                       {"comments", InsertBefore(s, "# written by another program", [](size_t, const std::string&) {
                            return true;
                        })},
                       {"blank_lines", InsertBefore(s, "", [](size_t i, const std::string&) { return i % 2 == 0; })},
                       {"blank_crlf", CRLF(InsertBefore(s, " \t", [](size_t, const std::string&) { return true; }))},
                       // A comment after the values of a line.
                       {"line_comments", EachLine(s, [](const std::string& l) { return l + " # note"; })},
                       {"line_comments_tight", EachLine(s, [](const std::string& l) {
                            // Group lines are left alone, since a "#" joined to a name could
                            // belong to that name. On the other lines the comment follows a number
                            // directly, as in "f 1 5 8 4#note".
                            return l.compare(0, 2, "g ") == 0 ? l : l + "#note";
                        })},
                       // Long lines carried on with a backslash.
                       {"continued", EachLine(s, [](const std::string& l) {
                            const size_t n = l.find(' ');
                            // "f 1 2 6 5" becomes "f \" and, on the next line, "1 2 6 5". The
                            // second line means nothing by itself, so the reader has to join the
                            // two before it splits words.
                            return l.compare(0, 2, "f ") == 0 ? l.substr(0, n) + " \\\n" + l.substr(n + 1) : l;
                        })},
                       {"continued_crlf", CRLF(EachLine(s, [](const std::string& l) {
                            // Comparing with "v " leaves the vt and vn lines out. CRLF works on
                            // the result and splits at the new break as well, so the backslash
                            // stands before "\r\n" and not before a bare "\n".
                            return l.compare(0, 2, "v ") == 0 ? "v \\\n" + l.substr(2) : l;
                        }))},
                   });
}

const char* const kPlainOFF =
    "OFF\n8 6 0\n0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n";

TEST(ReaderTextLayoutTest, OFF)
{
    // In the comment layouts the keyword is no longer the first line of the file. The
    // keyword_comment layout replaces the first four characters, "OFF" and its newline, with a
    // keyword that has a comment joined to it.
    const std::string s(kPlainOFF);
    ExpectSameMesh(".off", s,
                   {
                       {"trailing", TrailingBlanks(s)},
                       {"trailing_tab", TrailingTab(s)},
                       {"crlf", CRLF(s)},
                       {"crlf_trailing", CRLF(TrailingBlanks(s))},
                       {"indented", Indented(s)},
                       {"gaps", WideGaps(s)},
                       {"comments", InsertBefore(s, "# written by another program", [](size_t, const std::string&) {
                            return true;
                        })},
                       {"comments_crlf", CRLF(InsertBefore(s, "#", [](size_t, const std::string&) { return true; }))},
                       {"blank_lines", InsertBefore(s, "", [](size_t i, const std::string&) { return i % 2 == 0; })},
                       {"line_comments", EachLine(s, [](const std::string& l) { return l + " # note"; })},
                       {"keyword_comment", "OFF# cube\n" + s.substr(4)},
                   });
}

std::string PLYHeader(const std::string& sFormat)
{
    // Shared by the text and binary tests, which differ in the format word alone. The counts 8 and
    // 6 and the types (float, uchar, int) have to agree with kPLYBody and with what BinaryPLYBody
    // writes.
    return "ply\nformat " + sFormat +
           " 1.0\nelement vertex 8\nproperty float x\nproperty float y\nproperty float z\n"
           "element face 6\nproperty list uchar int vertex_indices\nend_header\n";
}

// Kept apart from the header so that a layout can change one and leave the other plain. Each face
// line starts with its corner count.
const char* const kPLYBody =
    "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n"
    "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n";

// The body of the cube in binary little-endian form.
std::string BinaryPLYBody()
{
    std::string s;
    const float fCorners[8][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                  {0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}};
    for (const auto& p : fCorners) {
        for (float f : p) {
            meshiotest::AppendFloat(s, f);
        }
    }
    const unsigned nFaces[6][4] = {{0, 3, 2, 1}, {4, 5, 6, 7}, {0, 1, 5, 4},
                                   {2, 3, 7, 6}, {1, 2, 6, 5}, {0, 4, 7, 3}};
    for (const auto& f : nFaces) {
        // The corner count is a single byte, matching "uchar" in the header, and the indices take
        // four bytes each. The body has 8 * 12 + 6 * 17 = 198 bytes.
        s.push_back(4);
        for (unsigned v : f) {
            meshiotest::AppendUInt32(s, v);
        }
    }
    return s;
}

TEST(ReaderTextLayoutTest, PLYAscii)
{
    const std::string sHeader = PLYHeader("ascii");
    const std::string s = sHeader + kPLYBody;
    const auto commented = [](const std::string& sText) {
        return InsertBefore(sText, "comment made by another program", [](size_t i, const std::string& l) {
            // Picks the format, element and property lines by their first letter. "ply" has to
            // stay the first line, so index 0 is excluded, and end_header is too. Body lines start
            // with a digit, so no comment lands among the records.
            return i > 0 && l.compare(0, 10, "end_header") != 0 && (l.compare(0, 1, "e") == 0 ||
                                                                   l.compare(0, 1, "p") == 0 ||
                                                                   l.compare(0, 1, "f") == 0);
        });
    };
    ExpectSameMesh(".ply", s,
                   {
                       {"trailing", TrailingBlanks(s)},
                       {"trailing_tab", TrailingTab(s)},
                       {"crlf", CRLF(s)},
                       {"crlf_trailing", CRLF(TrailingBlanks(s))},
                       {"gaps", WideGaps(s)},
                       {"comments", commented(s)},
                       {"comments_crlf", CRLF(commented(TrailingBlanks(s)))},
                       {"obj_info", InsertBefore(s, "obj_info made by another program", [](size_t i, const std::string&) {
                            return i == 2;
                        })},
                       // Blank lines between the records of the body.
                       {"blank_body_lines", sHeader + InsertBefore(kPLYBody, " \t", [](size_t i, const std::string&) {
                            return i % 3 == 0;
                        })},
                       {"indented_body", sHeader + Indented(kPLYBody)},
                   });
}

TEST(ReaderTextLayoutTest, PLYBinaryAfterATextHeader)
{
    const std::string sHeader = PLYHeader("binary_little_endian");
    // The layouts change the header and append these bytes untouched, since a line-based change
    // could alter binary data. The body starts right after the "\n" of end_header: a reader that
    // miscounts the blanks or the "\r" there would shift every float.
    const std::string sBody = BinaryPLYBody();
    ExpectSameMesh(".ply", sHeader + sBody,
                   {
                       {"bin_trailing", TrailingBlanks(sHeader) + sBody},
                       {"bin_crlf", CRLF(sHeader) + sBody},
                       {"bin_crlf_trailing", CRLF(TrailingTab(sHeader)) + sBody},
                       {"bin_gaps", WideGaps(sHeader) + sBody},
                   });
}

// Four facets of seven lines between the solid and endsolid lines, 30 lines in all. Each facet
// writes out its own three corners, as STL has no shared vertex list.
const char* const kPlainSTL =
    "solid tetra\n"
    "facet normal 0 0 -1\nouter loop\nvertex 0 0 0\nvertex 0 1 0\nvertex 1 0 0\nendloop\nendfacet\n"
    "facet normal 0 -1 0\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nvertex 0 0 1\nendloop\nendfacet\n"
    "facet normal -1 0 0\nouter loop\nvertex 0 0 0\nvertex 0 0 1\nvertex 0 1 0\nendloop\nendfacet\n"
    "facet normal 1 1 1\nouter loop\nvertex 1 0 0\nvertex 0 1 0\nvertex 0 0 1\nendloop\nendfacet\n"
    "endsolid tetra\n";

TEST(ReaderTextLayoutTest, STLAscii)
{
    // The leading-blank layouts keep "solid" from being the first bytes of the file, so the reader
    // cannot tell text from binary by them alone. The capital layouts change the solid's name too,
    // which does no harm because the summary leaves names out.
    const std::string s(kPlainSTL);
    ExpectSameMesh(".stl", s,
                   {
                       {"trailing", TrailingBlanks(s)},
                       {"trailing_tab", TrailingTab(s)},
                       {"crlf", CRLF(s)},
                       {"crlf_trailing", CRLF(TrailingBlanks(s))},
                       {"indented", Indented(s)},
                       {"gaps", WideGaps(s)},
                       {"blank_lines", InsertBefore(s, "", [](size_t i, const std::string&) { return i % 2 == 1; })},
                       {"blank_crlf", CRLF(InsertBefore(s, "\t ", [](size_t, const std::string&) { return true; }))},
                       {"leading_blank_line", "\n" + s},
                       {"leading_blank_crlf", "\r\n\t" + CRLF(s)},
                       {"capitals", Capitals(s)},
                       {"capitals_crlf", CRLF(Capitals(s))},
                       {"title_case", TitleCase(s)},
                       {"title_case_crlf_trailing", CRLF(TrailingBlanks(TitleCase(s)))},
                       {"exponents", EachLine(s, [](const std::string& l) {
                            std::string r;
                            for (char c : l) {
                                // Rewrites each 1 on the vertex lines, so "vertex 0 1 0" becomes
                                // "vertex 0 1.000000E+00 0". The value is the same and the
                                // positions must match. Facet normal lines keep their plain
                                // numbers.
                                r += c == '1' && l.find("vertex") != std::string::npos ? std::string("1.000000E+00")
                                                                                        : std::string(1, c);
                            }
                            return r;
                        })},
                   });
}

}  // namespace

// Reading AMF files: what the writer writes reads back the same, lenient
// repairs with their messages, fatal defects as IOError, and files from
// outside that must not reach beyond themselves (external entities, entity
// expansion, zip bombs, indices past the vertices, impossible textures).

#include "AmfTestMeshes.h"

#include "quill/amf_format/ReadAmf.h"
#include "quill/amf_format/WriteAmf.h"
#include "quill/Error.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using quill::AMF;
using quill::Ref;
using V3 = quill::Vector<double, 3>;

struct Read
{
    Ref<AMF> doc;
    std::string out;
};

// Google Test allows one stdout capture at a time, so the capture has to end on both paths: an
// exception that left it open would abort the next one.
Read read_text(const std::string& text)
{
    std::istringstream in(text);
    testing::internal::CaptureStdout();
    try {
        Ref<AMF> doc = quill::read_amf(in);
        return {doc, testing::internal::GetCapturedStdout()};
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
}

// Gives "(read)" when the text is accepted, so a document that should have been refused fails the
// caller's comparison. Exceptions other than IOError pass through and fail the test.
std::string failure_of(const std::string& text)
{
    try {
        read_text(text);
    } catch (const quill::IOError& error) {
        return error.what();
    }
    return "(read)";
}

std::string written(const AMF& doc)
{
    std::ostringstream out;
    quill::write_amf(out, doc);
    return out.str();
}

// Sorting makes a moved line invisible to the comparison, while a lost, doubled or altered line
// still shows.
std::vector<std::string> sorted_lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string amf(const std::string& body) { return "<?xml version=\"1.0\"?><amf unit=\"mm\">" + body + "</amf>"; }

// Corner 0 is the origin and corners 1, 2 and 3 lie one unit along x, y and z. Triangles refer to
// them by these numbers, counted from 0.
const std::string tetrahedron_vertices =
    "<vertices><vertex><coordinates><x>0</x><y>0</y><z>0</z></coordinates></vertex>"
    "<vertex><coordinates><x>1</x><y>0</y><z>0</z></coordinates></vertex>"
    "<vertex><coordinates><x>0</x><y>1</y><z>0</z></coordinates></vertex>"
    "<vertex><coordinates><x>0</x><y>0</y><z>1</z></coordinates></vertex></vertices>";

// Corner order sets which way the face looks. Repeated, negative or too large indices are written
// as given, which the table of fatal cases relies on.
std::string triangle(int a, int b, int c)
{
    return "<triangle><v1>" + std::to_string(a) + "</v1><v2>" + std::to_string(b) + "</v2><v3>" + std::to_string(c) +
           "</v3></triangle>";
}

// The surface is closed and evenly oriented: each edge is run once in each direction. Edge 0-1
// goes 1 to 0 in the first triangle and 0 to 1 in the second. Reordering the corners of one
// triangle can break this and turn the volume into a fatal case.
const std::string tetrahedron_volume =
    "<volume>" + triangle(0, 2, 1) + triangle(0, 1, 3) + triangle(1, 2, 3) + triangle(0, 3, 2) + "</volume>";

// A document with every element the writer writes.
Ref<AMF> everything()
{
    const auto doc = quill::make_ref<AMF>();
    doc->unit = "millimeter";
    // Both values need care in XML: a bare "&" or "<" is not allowed in text, and "]]>" would end
    // a CDATA section early.
    doc->metadata = {{"name", "Cube & co"}, {"cdata", "a]]>b<c"}};
    auto red = quill::make_ref<quill::AMFMaterial>(2);
    red->color = quill::AMFColor(quill::OVec<unsigned char, 4>(255, 0, 0, 255));
    red->metadata = {{"name", "Red"}};
    doc->materials->emplace(2, red);
    auto mix = quill::make_ref<quill::AMFMaterial>(3);
    // The weight is a formula and the next one a plain number on id 0, void, so both kinds go
    // through the writer and the reader.
    mix->composites.push_back({2, quill::AMFExpression(std::string("x*0.5+tex(1,u,v)"))});
    mix->composites.push_back({0, quill::AMFExpression(0.25)});
    doc->materials->emplace(3, mix);
    auto texture = quill::make_ref<quill::AMFTexture>(1, 2, 2, 1, "grayscale", true);
    // The explicit length is needed because the first byte is zero, where a plain C string would
    // end. Four bytes match the 2 by 2 by 1 shape.
    texture->data = std::string("\x00\x40\x80\xff", 4);
    doc->textures->emplace(1, texture);
    auto object = quill::make_ref<quill::AMFObject>(1);
    object->color = quill::AMFColor(quill::OVec<unsigned char, 4>(0, 128, 0, 255));
    object->metadata = {{"name", "tetra"}};
    object->mesh = quill::make_ref<quill::AMFMesh>();
    auto& v = object->mesh->vertices;
    // The last corner has coordinates with no exact decimal form, so the round trip holds only if
    // the writer prints enough digits for a double, up to 17.
    for (const V3& p : {V3(0, 0, 0), V3(1, 0, 0), V3(0, 1, 0), V3(0.1, 0.2, 1.0 / 3)}) {
        v.positions.append(p);
    }
    // Normals, colours and metadata are keyed by vertex index and set for single vertices, so the
    // round trip also shows that the others gain none.
    v.normals[1] = V3(1, 0, 0);
    v.fixed_colors[0] = quill::Vector<double, 4>(0.25, 0.5, 1, 1);
    v.colors[2] = quill::AMFColor();
    v.colors[2].r = quill::AMFExpression(std::string("0.5*x"));
    v.colors[2].a = quill::AMFExpression(1.0);
    v.metadata[3] = {{"tag", "apex"}};
    v.edges.push_back({0, 1, V3(1, 0, 0), V3(1, 0, 0)});
    auto volume = quill::make_ref<quill::AMFVolume>(3);
    // The same closed surface as tetrahedron_volume, since the reader refuses open or unevenly
    // oriented volumes.
    for (const auto& t : {quill::Vector<int, 3>(0, 2, 1), quill::Vector<int, 3>(0, 1, 3),
                          quill::Vector<int, 3>(1, 2, 3), quill::Vector<int, 3>(0, 3, 2)}) {
        volume->triangles.append(t);
    }
    volume->fixed_colors[1] = quill::Vector<double, 4>(1, 1, 0, 1);
    quill::AMFTexmap map;
    map.rtexid = 1;
    map.utex = V3(0, 1, 0);
    map.vtex = V3(0, 0, 1);
    volume->texmaps[2] = map;
    volume->metadata = {{"name", "inside"}};
    object->mesh->volumes.push_back(volume);
    doc->objects.push_back(object);
    doc->constellations.emplace_back(5);
    const double h = std::sqrt(0.5);
    // The rotation is a quarter turn about z: a quaternion holds the half angle, and cos 45 and
    // sin 45 degrees are both sqrt(0.5).
    doc->constellations.back().instances.emplace_back(1, quill::Frame<V3>(V3(10, 0, -2), quill::Rotation(h, 0, 0, h)));
    return doc;
}

TEST(ReadAmf, WhatIsWrittenReadsBackTheSame)
{
    const auto doc = everything();
    const std::string first = written(*doc);
    const Read back = read_text(first);
    EXPECT_EQ(back.out, "");  // conforming: no message
    const std::string second = written(*back.doc);
    // The tables' order is a hash map's, so the same lines in any order.
    EXPECT_EQ(sorted_lines(second), sorted_lines(first));
    // A second trip shows that the output is stable and does not drift a little with each reading
    // and writing.
    EXPECT_EQ(sorted_lines(written(*read_text(second).doc)), sorted_lines(first));
    EXPECT_EQ(back.doc->unit, "millimeter");
    EXPECT_EQ(back.doc->metadata.at(1).data, "a]]>b<c");
    // The expression colour of vertex 2 stays an expression ("0.5*x" is not
    // the number 0.5).
    EXPECT_EQ(back.doc->objects[0]->mesh->vertices.colors.count(2), 1u);
    EXPECT_EQ(quill::str(back.doc->objects[0]->mesh->vertices.colors.at(2).r), "0.5*x");
    // Compared exactly, after two trips through text.
    EXPECT_EQ(read_text(second).doc->objects[0]->mesh->vertices.positions[3][2], 1.0 / 3);
}

TEST(ReadAmf, NamesReadTheSameInAnyCaseAndElementsWithoutIdsCountDown)
{
    // Element names come in three spellings here. The ids count down through one sequence shared
    // by objects and constellations, so the constellation after two objects gets -3 and cannot
    // clash with either of them.
    const Read r = read_text("<AMF Version=\"1.1\" unit=\"inch\"><Object><Mesh>" + tetrahedron_vertices +
                             tetrahedron_volume + "</Mesh></Object><OBJECT/><constellation/></AMF>");
    ASSERT_EQ(r.doc->objects.size(), 2u);
    EXPECT_EQ(r.doc->objects[0]->id, -1);
    EXPECT_EQ(r.doc->objects[1]->id, -2);
    EXPECT_EQ(r.doc->constellations.at(0).id, -3);
    EXPECT_EQ(r.doc->unit, "inch");
    // "Version" with a capital is not taken for the version, whereas "unit" is written as expected
    // and read.
    EXPECT_EQ(r.doc->version, "");  // attribute names are matched as written
    EXPECT_EQ(r.doc->objects[0]->mesh->volumes.at(0)->triangles.size(), 4);
}

TEST(ReadAmf, BadMaterialsAreReportedAndSkippedAndTheFileStillConforms)
{
    const Read r = read_text(amf("<material id=\"0\"><color><r>1</r></color></material><material/>"
                                 "<material id=\"4\"/><material id=\"4\"><metadata type=\"name\">B</metadata></material>"));
    // These are the whole output: the closing line about a non-conforming file must not follow,
    // although each message says ERROR. Messages come in file order.
    EXPECT_EQ(r.out, "ERROR: material id 0 is reserved for \"void\", skipping\n"
                     "ERROR: material missing id, skipping\n"
                     "ERROR: material id 4 is taken, skipping\n");
    EXPECT_EQ(r.doc->materials->size(), 1u);
    // The first material with id 4 is the one kept; the second, with its metadata, is dropped
    // whole.
    EXPECT_TRUE(r.doc->materials->at(4)->metadata.empty());
}

struct FatalCase
{
    const char* what;
    std::string text;
    std::string message;
};

class FatalTable : public testing::TestWithParam<FatalCase>
{
};

TEST_P(FatalTable, EndsTheReadWithItsMessage)
{
    const FatalCase& c = GetParam();
    const std::string failure = failure_of(c.text);
    // Only the start is compared, so a row can leave out a tail that it does not pin down, such as
    // the edge numbers after "Edge " or the XML parser's own wording. The label and the full text
    // are shown on failure.
    EXPECT_EQ(failure.substr(0, c.message.size()), c.message) << c.what << ": " << failure;
}

std::string mesh(const std::string& volume) { return amf("<object id=\"1\"><mesh>" + tetrahedron_vertices + volume + "</mesh></object>"); }

// The rows with corners 9 and -3 are closed, evenly oriented tetrahedra, so the index range is
// their one defect. In the flipped case the first triangle runs 0 to 1 just as the second does.
// The huge texture has 2^48 texels, which would wrap to 0 in 32-bit arithmetic. The cut falls
// inside the closing tag after "</a". The last message has no parsing prefix, as that document is
// well-formed XML.
INSTANTIATE_TEST_SUITE_P(
    Files, FatalTable,
    testing::Values(
        FatalCase{"texture without depth", amf("<texture id=\"1\" width=\"2\" height=\"2\"/>"),
                  "Error parsing XML: FATAL ERROR: texture missing depth"},
        FatalCase{"tiled yes", amf("<texture id=\"1\" width=\"1\" height=\"1\" depth=\"1\" tiled=\"yes\">AA==</texture>"),
                  "Error parsing XML: FATAL ERROR: Expected int for tiled, got 'yes'"},
        FatalCase{"id abc", amf("<object id=\"abc\"/>"), "Error parsing XML: FATAL ERROR: Expected int for id, got 'abc'"},
        FatalCase{"repeated corner", mesh("<volume>" + triangle(0, 1, 0) + "</volume>"),
                  "Error parsing XML: FATAL ERROR: Triangle 0-1-0 doesn't have three different vertices"},
        FatalCase{"incomplete triangle", mesh("<volume><triangle><v1>0</v1><v2>1</v2></triangle></volume>"),
                  "Error parsing XML: FATAL ERROR: Incompletely specified triangle"},
        FatalCase{"open volume", mesh("<volume>" + triangle(0, 1, 2) + "</volume>"),
                  "Error parsing XML: FATAL ERROR: Edge "},
        FatalCase{"a flipped face", mesh("<volume>" + triangle(0, 1, 2) + triangle(0, 1, 3) + triangle(1, 2, 3) +
                                         triangle(0, 3, 2) + "</volume>"),
                  "Error parsing XML: FATAL ERROR: Halfedge "},
        FatalCase{"corner past the vertices", mesh("<volume>" + triangle(0, 2, 1) + triangle(0, 1, 9) +
                                                   triangle(1, 2, 9) + triangle(0, 9, 2) + "</volume>"),
                  "Error parsing XML: FATAL ERROR: Triangle 0-1-9 references a vertex beyond the mesh's 4"},
        FatalCase{"negative corner", mesh("<volume>" + triangle(0, 2, 1) + triangle(0, 1, -3) + triangle(1, 2, -3) +
                                          triangle(0, -3, 2) + "</volume>"),
                  "Error parsing XML: FATAL ERROR: Triangle 0-1--3 references a vertex beyond"},
        FatalCase{"bad real", amf("<object><mesh><vertices><vertex><coordinates><x>one</x></coordinates></vertex>"
                                  "</vertices></mesh></object>"),
                  "Error parsing XML: FATAL ERROR: Could not parse real value 'one'"},
        FatalCase{"empty expression", amf("<object><color><r></r></color></object>"),
                  "Error parsing XML: FATAL ERROR: empty expression"},
        FatalCase{"blank expression", amf("<object><color><r>  </r></color></object>"),
                  "Error parsing XML: FATAL ERROR: error in expression '  '  at column 1"},
        FatalCase{"zero-width texture", amf("<texture id=\"1\" width=\"0\" height=\"1\" depth=\"1\"/>"),
                  "Error parsing XML: FATAL ERROR: texture 1 has an impossible shape [0,1,1]"},
        FatalCase{"huge texture", amf("<texture id=\"1\" width=\"65536\" height=\"65536\" depth=\"65536\"/>"),
                  "Error parsing XML: FATAL ERROR: texture 1 has an impossible shape"},
        FatalCase{"cut short", amf("<object id=\"1\"><mesh>").substr(0, 60), "Error parsing XML: "},
        FatalCase{"no amf element", "<?xml version=\"1.0\"?><stl/>", "the file holds no <amf> element"}));

TEST(ReadAmf, LenientRepairsPrintTheirMessagesAndMarkTheFile)
{
    // Vertex 0 carries an x too large for a double, a colour without alpha and a normal of length
    // 2. Vertex 1 has a formula colour without green and a normal lacking nz. One edge joins a
    // vertex to itself and one points past the last vertex. The two triangles lie back to back, so
    // the volume is closed but its vertices have two triangles each.
    const Read r = read_text(amf(
        "<object id=\"1\"><mesh><vertices>"
        "<vertex><coordinates><x>1e999</x><y>0</y><z>0</z></coordinates><color><r>1</r><g>0.5</g><b>0</b></color>"
        "<normal><nx>0</nx><ny>0</ny><nz>2</nz></normal></vertex>"
        "<vertex><coordinates><x>1</x><y>0</y><z>0</z></coordinates><color><r>x</r></color>"
        "<normal><nx>0</nx><ny>0</ny></normal></vertex>"
        "<vertex><coordinates><x>0</x><y>1</y><z>0</z></coordinates></vertex>"
        "<edge><v1>1</v1><v2>1</v2></edge><edge><v1>1</v1><v2>7</v2><dx1>1</dx1><dy1>0</dy1><dz1>0</dz1>"
        "<dx2>1</dx2><dy2>0</dy2><dz2>0</dz2></edge></vertices>"
        "<volume>" + triangle(0, 1, 2) + triangle(0, 2, 1) + "</volume></mesh></object>"));
    const auto& v = r.doc->objects[0]->mesh->vertices;
    EXPECT_EQ(v.positions[0], V3(0, 0, 0));
    // Constant channels end up as a fixed colour, the absent alpha filled with 1. Vertex 1, whose
    // red is "x", is kept as expressions instead.
    EXPECT_EQ(v.fixed_colors.at(0), (quill::Vector<double, 4>(1, 0.5, 0, 1)));
    // The normal is reported but kept at its length of 2. The incomplete one is left out, not
    // filled with zeros.
    EXPECT_EQ(v.normals.at(0), V3(0, 0, 2));
    EXPECT_EQ(v.normals.count(1), 0u);
    ASSERT_EQ(v.colors.count(1), 1u);
    EXPECT_EQ(quill::str(v.colors.at(1).a), "1");
    // The edge from 1 to 1 is dropped, while the one to 7 is reported and kept. Code that walks
    // the edges must therefore check their vertex numbers first.
    ASSERT_EQ(v.edges.size(), 1u);
    EXPECT_EQ(v.edges[0].v2, 7);
    // Searched for one by one, so the order of the messages is left open; the closing line alone
    // is checked for its place.
    for (const char* line :
         {"ERROR: Coordinate x component not set, assuming 0\n", "ERROR: Alpha channel not set, assuming 1\n",
          "WARNING: The AMF standard disallows the use of non-normalized normals\n",
          "ERROR: Green channel not set, assuming 0\n", "ERROR: normal components not completely defined, skipping\n",
          "ERROR: Edge cannot have two identical vertices\n", "ERROR: Edge 1 -- 7 references invalid vertex.\n",
          "ERROR: Vertex 0 is referenced by only 2 triangles\n"}) {
        EXPECT_NE(r.out.find(line), std::string::npos) << line << "in\n" << r.out;
    }
    const std::string last = "Warning: this is not a standard-conforming AMF file.\n";
    ASSERT_GE(r.out.size(), last.size());
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last);
}

TEST(ReadAmf, TexturesInstancesAndTexturesOfOneIdTwice)
{
    const Read r = read_text(amf("<texture id=\"3\" width=\"2\" height=\"2\" depth=\"1\" type=\"grayscale\">AAEC</texture>"
                                 "<texture id=\"3\" width=\"9\" height=\"9\" depth=\"9\" tiled=\"1\">AQID"
                                 "BA==</texture>"
                                 "<constellation id=\"2\"><instance objectid=\"1\"><rx>90</rx><deltaz>4</deltaz>"
                                 "</instance></constellation>"));
    const auto& t = *r.doc->textures->at(3);
    // Width and tiling stay those of the first element: the second one's 9 by 9 by 9 shape and
    // tiled="1" have no effect.
    EXPECT_EQ(t.width, 2);
    EXPECT_FALSE(t.tiled);
    EXPECT_EQ(t.data, std::string("\x01\x02\x03\x04", 4));  // the later element's data, in the earlier texture
    // The first element holds three bytes where 2 * 2 * 1 = 4 are expected; that is reported and
    // does not end the read.
    EXPECT_NE(r.out.find("ERROR: texture data has incorrect size: shape [2,2,1], expected 4, got 3\n"),
              std::string::npos);
    const auto& instance = r.doc->constellations.at(0).instances.at(0);
    // rx is in degrees: 90 is a quarter turn about x, and the quaternion holds half of it, pi/4.
    // The deltas that are not given count as 0.
    EXPECT_NEAR(instance.frame.r.s, std::cos(M_PI / 4), 1e-15);
    EXPECT_NEAR(instance.frame.r.x, std::sin(M_PI / 4), 1e-15);
    EXPECT_EQ(instance.frame.t, V3(0, 0, 4));
}

TEST(ReadAmf, ExternalEntitiesAreNotLoadedAndEntityExpansionIsBounded)
{
    const std::string secret = testing::TempDir() + "amf_secret.txt";
    { std::ofstream(secret) << "password"; }
    const std::string external = "<?xml version=\"1.0\"?><!DOCTYPE amf [<!ENTITY s SYSTEM \"file://" + secret +
                                 "\">]><amf><metadata type=\"leak\">&s;</metadata></amf>";
    // Stays empty if the reader refuses the document, so both a refusal and an entity left
    // unexpanded pass. What fails is the file's content turning up in the metadata.
    std::string leaked;
    try {
        leaked = read_text(external).doc->metadata.at(0).data;
    } catch (const quill::IOError&) {
    }
    EXPECT_EQ(leaked.find("password"), std::string::npos);
    std::remove(secret.c_str());

    // a0 is 10 characters and each of a1 to a8 refers ten times to the one before, so a8 stands
    // for 10 * 10^8 characters from a text of a few hundred bytes. The reader has to stop by a
    // bound on the expansion, not by running out of memory.
    std::string bomb = "<?xml version=\"1.0\"?><!DOCTYPE amf [<!ENTITY a0 \"aaaaaaaaaa\">";
    for (int i = 1; i < 9; ++i) {
        std::string refs;
        for (int k = 0; k < 10; ++k) {
            refs += "&a" + std::to_string(i - 1) + ";";
        }
        bomb += "<!ENTITY a" + std::to_string(i) + " \"" + refs + "\">";
    }
    bomb += "]><amf><metadata type=\"bomb\">&a8;</metadata></amf>";
    EXPECT_THROW(read_text(bomb), quill::IOError);  // 10^9 characters if expanded
}

std::string temporary(const char* name) { return testing::TempDir() + name; }

TEST(ReadAmf, FilesPlainAndCompressed)
{
    const auto doc = everything();
    const std::string plain = temporary("read_plain.amf");
    const std::string packed = temporary("read_packed.amf");
    // The last argument chooses between plain XML and a zip archive. read_amf is not told which,
    // so it has to find out from the file.
    quill::write_amf(plain, Ref<const AMF>(doc), false);
    quill::write_amf(packed, Ref<const AMF>(doc), true);
    // The capture only keeps the test log quiet; what was printed is not checked.
    testing::internal::CaptureStdout();
    const Ref<AMF> a = quill::read_amf(plain);
    const Ref<AMF> b = quill::read_amf(packed);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(sorted_lines(written(*a)), sorted_lines(written(*doc)));
    EXPECT_EQ(sorted_lines(written(*b)), sorted_lines(written(*a)));

    // Renamed, the archive no longer holds an entry named like itself.
    const std::string renamed = temporary("other_name.amf");
    // From here on the archive exists only under the new name, so its bytes are read back from
    // there before packed is written again.
    std::rename(packed.c_str(), renamed.c_str());
    try {
        quill::read_amf(renamed);
        FAIL();
    } catch (const quill::IOError& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Compressed AMF file " + renamed + " does not contain AMF data with same name");
    }
    // Cut short.
    std::string bytes;
    {
        std::ifstream in(renamed, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    { std::ofstream(packed, std::ios::binary) << bytes.substr(0, bytes.size() / 2); }
    // A zip keeps its directory at the end, so the first half still starts like an archive but has
    // no list of entries.
    EXPECT_THROW(quill::read_amf(packed), quill::IOError);
    // Nothing and a single byte are both too little to tell an archive from XML; "P" is also the
    // first byte of a zip's signature.
    for (const std::string& content : {std::string(), std::string("P")}) {
        { std::ofstream(packed, std::ios::binary) << content; }
        try {
            quill::read_amf(packed);
            FAIL();
        } catch (const quill::IOError& error) {
            EXPECT_EQ(std::string(error.what()), "AMF file " + packed + " is too short");
        }
    }
    EXPECT_THROW(quill::read_amf(temporary("missing.amf")), quill::IOError);
    // Both packed and renamed exist again by now, since packed was rewritten after the rename.
    for (const std::string& p : {plain, packed, renamed}) {
        std::remove(p.c_str());
    }
}

TEST(ReadAmf, AZipBombIsRefused)
{
    // A small archive whose entry unpacks far beyond any bound in proportion
    // to it: an AMF text padded with 200 MB of blanks.
    const std::string path = temporary("bomb.amf");
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    zip_fileinfo info{};
    // The entry has to be named like the file. Otherwise the reader would refuse it for its name,
    // also with an IOError, and the test would pass without reaching the size check.
    ASSERT_EQ(zipOpenNewFileInZip64(zip, "bomb.amf", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 9, 1),
              ZIP_OK);
    const std::string head = "<?xml version=\"1.0\"?><amf>";
    zipWriteInFileInZip(zip, head.data(), static_cast<unsigned>(head.size()));
    // 2^20 blanks written 200 times make 209,715,200 bytes, passed on piece by piece so that the
    // test does not hold them all.
    const std::string blanks(1 << 20, ' ');
    for (int i = 0; i < 200; ++i) {
        zipWriteInFileInZip(zip, blanks.data(), static_cast<unsigned>(blanks.size()));
    }
    // The closing tag keeps the document well-formed, so a syntax error cannot be what ends the
    // read.
    zipWriteInFileInZip(zip, "</amf>", 6);
    zipCloseFileInZip(zip);
    // Closing writes the directory at the archive's end, so it has to come before the size is
    // taken and the file read. The entry must be closed first.
    zipClose(zip, nullptr);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    // Opened at its end, the stream's position is the file size. Under 1 MiB means the content
    // unpacks to more than 200 times the archive, so a reader with a proportional bound is really
    // put to the test.
    ASSERT_LT(static_cast<long long>(in.tellg()), 1ll << 20);
    EXPECT_THROW(quill::read_amf(path), quill::IOError);
    std::remove(path.c_str());
}

}  // namespace

// Writing AMF text: byte-exact layouts, escaping, numbers in the C locale,
// instance angles, the mesh-list form, files replaced only when complete, and
// compressed files that hold one entry named like the file.

#include "AmfTestMeshes.h"

#include "quill/amf_format/WriteAmf.h"
#include "quill/Error.h"

#include <gtest/gtest.h>
#include <minizip/unzip.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <locale>
#include <sstream>
#include <thread>
#include <vector>

namespace {

using quill::AMF;
using V3 = quill::Vector<double, 3>;

// Builds small documents in memory, writes them to a string stream or a temporary file, and
// compares the result with literal text, so a change of a single space or digit in the writer
// shows up here. The string helpers are layered: one returns the whole text, the next checks and
// cuts off the frame around it, and another wraps a rotation in a one-instance document. A shared
// coloured triangle serves the layout, locale, thread and file tests, where the stream output is
// the reference that files must match byte for byte.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";

std::string text_of(const AMF& amf)
{
    std::ostringstream out;
    quill::write_amf(out, amf);
    return out.str();
}

// Returns what stands between the opening and closing amf tags, so tests need to spell out only
// their own elements. The frame is checked on the way with non-fatal expectations, and the 7 cut
// from the end is the length of "</amf>" plus its newline. The unit goes into the expected tag as
// it is, so callers should use one that needs no escaping.
std::string body_of(const AMF& amf)
{
    const std::string all = text_of(amf);
    const std::string open = "<amf version=\"1.1\" unit=\"" + amf.unit + "\" xml:lang=\"en\">\n";
    EXPECT_EQ(all.substr(0, declaration.size() + open.size()), declaration + open);
    EXPECT_EQ(all.substr(all.size() - 7), "</amf>\n");
    return all.substr(declaration.size() + open.size(), all.size() - declaration.size() - open.size() - 7);
}

TEST(WriteAmf, AnEmptyDocument)
{
    const auto doc = quill::make_ref<AMF>();
    doc->version = "1.0";  // always written as 1.1
    EXPECT_EQ(text_of(*doc), declaration + "<amf version=\"1.1\" unit=\"\" xml:lang=\"en\">\n</amf>\n");
}

TEST(WriteAmf, MetadataBlocksAndEscaping)
{
    const auto doc = quill::make_ref<AMF>();
    doc->unit = "millimeter";
    // Each entry takes a different path. An empty value gets no newline of its own, so the closing
    // tag follows the indentation directly; "two\n" already ends its line and gains no second
    // newline; a name is escaped with entities because it sits in an attribute, while a value
    // holding markup characters goes into CDATA.
    doc->metadata = {{"name", "Cube"}, {"note", ""}, {"a\"b<", "x < y & z"}, {"cdata", "]]>"}, {"nl", "two\n"}};
    EXPECT_EQ(body_of(*doc), "  <metadata type=\"name\">\n    Cube\n  </metadata>\n"
                             "  <metadata type=\"note\">\n      </metadata>\n"
                             "  <metadata type=\"a&quot;b&lt;\">\n    <![CDATA[x < y & z]]>\n  </metadata>\n"
                             "  <metadata type=\"cdata\">\n    <![CDATA[]]]><![CDATA[]>]]>\n  </metadata>\n"
                             "  <metadata type=\"nl\">\n    two\n  </metadata>\n");
}

TEST(WriteAmf, EscapedTextSplitsEveryCdataEnd)
{
    EXPECT_EQ(quill::amf::escaped_text("plain"), "plain");
    // A CDATA section can't contain its own end mark, so each "]]>" is split after its first
    // bracket. The three sections here hold "a]", "]>b]" and "]>", which a parser joins back into
    // the original text.
    EXPECT_EQ(quill::amf::escaped_text("a]]>b]]>"), "<![CDATA[a]]]><![CDATA[]>b]]]><![CDATA[]>]]>");
    EXPECT_EQ(quill::amf::escaped_text("x<1"), "<![CDATA[x<1]]>");
}

TEST(WriteAmf, MaterialsCompositesAndTextures)
{
    const auto doc = quill::make_ref<AMF>();
    auto m = quill::make_ref<quill::AMFMaterial>(2);
    m->composites.push_back({3, quill::AMFExpression(std::string("x"))});
    // A material id of -1 stands for none: the expected element has no materialid attribute. Its
    // formula contains "<" and so is written as CDATA, unlike the plain "x" before it.
    m->composites.push_back({-1, quill::AMFExpression(std::string("x<1"))});
    m->metadata.push_back({"name", "Mix"});
    doc->materials->emplace(2, m);
    auto t = quill::make_ref<quill::AMFTexture>(1, 2, 1, 1, "grayscale", false);
    // The bytes 00 ff are written in base64 as "AP8=", with the padding sign because two bytes
    // don't fill a group of three. No newline follows the data, so the indentation of the closing
    // tag comes straight after it.
    t->data = std::string("\x00\xff", 2);
    doc->textures->emplace(1, t);
    EXPECT_EQ(body_of(*doc), "  <material id=\"2\">\n"
                             "    <composite materialid=\"3\">x</composite>\n"
                             "    <composite><![CDATA[x<1]]></composite>\n"
                             "    <metadata type=\"name\">\n      Mix\n    </metadata>\n"
                             "  </material>\n"
                             "  <texture id=\"1\" width=\"2\" height=\"1\" depth=\"1\" type=\"grayscale\" tiled=\"0\">\n"
                             "AP8=  </texture>\n");
}

// The offsets 1, 0.5 and -2 are all different, so swapped axes would show in the expected text.
std::string instance_lines(const quill::Rotation& r)
{
    const auto doc = quill::make_ref<AMF>();
    doc->constellations.emplace_back(5);
    doc->constellations.back().instances.emplace_back(1, quill::Frame<V3>(V3(1, 0.5, -2), r));
    return body_of(*doc);
}

TEST(WriteAmf, InstanceAngles)
{
    // The identity turn is written with "-0" for ry. The sign is part of the exact bytes, so a
    // rewrite of the angle formula that yields plain zero fails here even though the angle is
    // equal.
    EXPECT_EQ(instance_lines(quill::Rotation(1, 0, 0, 0)),
              "  <constellation id=\"5\">\n    <instance objectid=\"1\">\n"
              "      <deltax>1</deltax>\n      <deltay>0.5</deltay>\n      <deltaz>-2</deltaz>\n"
              "      <rx>0</rx>\n      <ry>-0</ry>\n      <rz>0</rz>\n"
              "    </instance>\n  </constellation>\n");
    // A quarter turn has the half angle 45 degrees, whose cosine and sine are both sqrt(0.5). The
    // scalar part comes first, so (h, 0, h, 0) turns about y and (h, 0, 0, h) about z.
    const double h = std::sqrt(0.5);
    const std::string y90 = instance_lines(quill::Rotation(h, 0, h, 0));
    EXPECT_NE(y90.find("<rx>0</rx>"), std::string::npos) << y90;
    EXPECT_NE(y90.find("<ry>90</ry>"), std::string::npos) << y90;
    // The search text stops before the closing tag, leaving the last digits open to rounding,
    // while the y turn above must print exactly 90.
    const std::string z90 = instance_lines(quill::Rotation(h, 0, 0, h));
    EXPECT_NE(z90.find("<rz>90.0000000000000"), std::string::npos) << z90;
}

// Builds one triangle that reaches many branches of the writer. Normals, colours and metadata are
// keyed by vertex index and set for some vertices only, so the expected text also shows that
// absent ones produce no element.
quill::Ref<AMF> one_coloured_triangle()
{
    const auto doc = quill::make_ref<AMF>();
    auto object = quill::make_ref<quill::AMFObject>(7);
    object->mesh = quill::make_ref<quill::AMFMesh>();
    auto& v = object->mesh->vertices;
    v.positions.append(V3(0.1, 0, 0));
    v.positions.append(V3(1, 0, 0));
    v.positions.append(V3(0, 1, 0));
    v.normals[1] = V3(0, 0, 1);
    v.fixed_colors[0] = quill::Vector<double, 4>(1, 0, 0, 1);
    v.colors[0] = quill::AMFColor();  // a constant colour wins over a formula
    v.colors[2] = quill::AMFColor();
    // Only red has a formula; the other three channels stay at their defaults and are written as
    // 0, alpha included.
    v.colors[2].r = quill::AMFExpression(std::string("x<1"));
    v.metadata[1] = {{"tag", "a"}};
    v.edges.push_back({0, 1, V3(1, 0, 0), V3(0, 1, 0)});
    auto volume = quill::make_ref<quill::AMFVolume>();
    volume->triangles.append(quill::Vector<int, 3>(0, 1, 2));
    quill::AMFTexmap map;
    map.rtexid = 4;
    // One vector holds the u coordinate of the three corners, written as utex1 to utex3. The v and
    // w coordinates are left alone and still appear, as zeros.
    map.utex = V3(0, 1, 0.5);
    volume->texmaps[0] = map;
    object->mesh->volumes.push_back(volume);
    doc->objects.push_back(object);
    return doc;
}

// Numbers carry up to 18 significant digits without trailing zeros: 0.1 becomes
// 0.100000000000000006, the nearest double made visible, while 0.5 stays 0.5.
TEST(WriteAmf, VerticesEdgesAndTrianglesOnOneLineEach)
{
    EXPECT_EQ(body_of(*one_coloured_triangle()),
              "  <object id=\"7\">\n    <mesh>\n      <vertices>\n"
              "        <vertex><coordinates><x>0.100000000000000006</x><y>0</y><z>0</z></coordinates>"
              "<color><r>1</r><g>0</g><b>0</b><a>1</a></color></vertex>"
              "<vertex><coordinates><x>1</x><y>0</y><z>0</z></coordinates><normal><nx>0</nx><ny>0</ny><nz>1</nz>"
              "</normal><metadata type=\"tag\">a</metadata></vertex>"
              "<vertex><coordinates><x>0</x><y>1</y><z>0</z></coordinates>"
              "<color><r><![CDATA[x<1]]></r><g>0</g><b>0</b><a>0</a></color></vertex>\n"
              "        <edge><v1>0</v1><v2>1</v2><dx1>1</dx1><dy1>0</dy1><dz1>0</dz1><dx2>0</dx2><dy2>1</dy2>"
              "<dz2>0</dz2></edge>\n"
              "      </vertices>\n      <volume>\n"
              "        <triangle><v1>0</v1><v2>1</v2><v3>2</v3><texmap rtexid=\"4\"><utex1>0</utex1><utex2>1</utex2>"
              "<utex3>0.5</utex3><vtex1>0</vtex1><vtex2>0</vtex2><vtex3>0</vtex3><wtex1>0</wtex1><wtex2>0</wtex2>"
              "<wtex3>0</wtex3></texmap></triangle>\n"
              "      </volume>\n    </mesh>\n  </object>\n");
}

TEST(WriteAmf, NumbersAreWrittenInTheCLocaleWhateverTheProcessLocale)
{
    const std::string expected = text_of(*one_coloured_triangle());
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because the pointer from setlocale may be overwritten by the next call,
    // which would leave nothing reliable to restore.
    const std::string saved = previous != nullptr ? previous : "C";
    // A failed setlocale changes nothing, so the test can skip without restoring. The check also
    // comes before the named std::locale below, whose constructor throws when the locale is
    // missing.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    }
    std::ostringstream out;
    // The stream has a locale of its own, apart from the process one, and either could turn the
    // decimal point into a comma. Both are German during the write.
    out.imbue(std::locale("de_DE.UTF-8"));
    quill::write_amf(out, *one_coloured_triangle());
    // Restored before the expectations, so that later tests in the same process don't run under
    // the German locale.
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(out.str(), expected);
    EXPECT_NE(expected.find("<x>0.100000000000000006</x>"), std::string::npos);
}

TEST(WriteAmf, TwoThreadsWritingGiveTheSameBytes)
{
    const auto doc = one_coloured_triangle();
    doc->metadata = {{"name", "Cube"}};
    const std::string expected = text_of(*doc);
    // Each thread writes only to its own slot, and the slots are read after both joins, so no lock
    // is needed. A slot stays empty unless some pass differed from the text made before the
    // threads started.
    std::string results[2];
    std::thread writers[2];
    for (int i = 0; i < 2; ++i) {
        writers[i] = std::thread([&, i] {
            for (int k = 0; k < 200; ++k) {
                const std::string text = text_of(*doc);
                if (text != expected) {
                    results[i] = text;
                }
            }
        });
    }
    for (auto& w : writers) {
        w.join();
    }
    EXPECT_EQ(results[0], "");
    EXPECT_EQ(results[1], "");
}

std::string temporary_path(const char* name)
{
    return testing::TempDir() + name;
}

// Reads in binary so that the bytes can be compared exactly. A file that can't be opened gives an
// empty string, which then fails the caller's comparison.
std::string read_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(WriteAmf, TheMeshListFormNumbersItsObjectsAndNamesItsUnitAsTheReaderReadsIt)
{
    const std::string path = temporary_path("mesh_list.amf");
    auto first = amftest::box(V3(0, 0, 0), V3(1, 1, 1));
    auto second = amftest::box(V3(2, 0, 0), V3(3, 1, 1));
    quill::write_amf(path, std::vector<quill::Ref<const quill::TriMesh>>{first, second}, false);
    const std::string text = read_file(path);
    // This form has a shorter opening tag than the document form, without xml:lang, so the frame
    // check in body_of doesn't apply to it. The object ids are positions in the list, starting
    // from 0.
    const std::string open = declaration + "<amf version=\"1.1\" unit=\"inches\">\n";
    EXPECT_EQ(text.substr(0, open.size()), open);
    EXPECT_NE(text.find("  <object id=\"0\">\n    <mesh>\n      <vertices>\n        <vertex><coordinates><x>0</x>"),
              std::string::npos);
    EXPECT_NE(text.find("<object id=\"1\">"), std::string::npos);
    EXPECT_NE(text.find("      <volume>\n        <triangle><v1>"), std::string::npos);
    size_t triangles = 0;
    for (size_t at = text.find("<triangle>"); at != std::string::npos; at = text.find("<triangle>", at + 1)) {
        ++triangles;
    }
    // Two boxes of six sides, with two triangles to a side, make 24.
    EXPECT_EQ(triangles, 24u);
    std::remove(path.c_str());
}

TEST(WriteAmf, AFileThatCannotBeWrittenIsAnIOErrorAndLeavesNothing)
{
    const std::string path = temporary_path("no_such_folder/out.amf");
    try {
        quill::write_amf(path, quill::Ref<const AMF>(quill::make_ref<AMF>()), false);
        FAIL();
    } catch (const quill::IOError& error) {
        // The message has to name the path the caller asked for, not the pending name the text is
        // first written under.
        EXPECT_EQ(std::string(error.what()), "failed to open '" + path + "' for writing");
    }
    EXPECT_THROW(quill::write_amf(path, quill::Ref<const AMF>(quill::make_ref<AMF>()), true), quill::IOError);
}

TEST(WriteAmf, AnEarlierFileIsReplacedOnlyByACompleteOne)
{
    const std::string path = temporary_path("replaced.amf");
    { std::ofstream(path) << "earlier"; }
    quill::write_amf(path, quill::Ref<const AMF>(one_coloured_triangle()), false);
    // Equality with the stream output shows both that nothing of "earlier" remains and that the
    // file form adds no bytes of its own.
    EXPECT_EQ(read_file(path), text_of(*one_coloured_triangle()));
    // No stray pending file is left beside it.
    EXPECT_EQ(std::ifstream(path + ".writing-" + std::to_string(::getpid()) + "-0").good(), false);
    std::remove(path.c_str());
}

TEST(WriteAmf, ACompressedFileHoldsOneEntryNamedLikeTheFile)
{
    const std::string path = temporary_path("packed.amf");
    const auto doc = one_coloured_triangle();
    quill::write_amf(path, quill::Ref<const AMF>(doc), true);
    EXPECT_EQ(read_file(path).substr(0, 2), "PK");
    unzFile zip = unzOpen64(path.c_str());
    ASSERT_NE(zip, nullptr);
    unz_global_info64 global;
    ASSERT_EQ(unzGetGlobalInfo64(zip, &global), UNZ_OK);
    EXPECT_EQ(global.number_entry, 1u);
    ASSERT_EQ(unzGoToFirstFile(zip), UNZ_OK);
    char name[256];
    unz_file_info64 info;
    ASSERT_EQ(unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0), UNZ_OK);
    // The entry carries the bare file name, without the temporary folder that was part of the path
    // given to the writer.
    EXPECT_STREQ(name, "packed.amf");
    ASSERT_EQ(unzOpenCurrentFile(zip), UNZ_OK);
    // The buffer is sized from the entry's own record, so one read is asked for the whole text,
    // and the returned count must equal that size.
    std::string content(info.uncompressed_size, '\0');
    EXPECT_EQ(unzReadCurrentFile(zip, &content[0], static_cast<unsigned>(content.size())), int(content.size()));
    unzCloseCurrentFile(zip);
    unzClose(zip);
    EXPECT_EQ(content, text_of(*doc));
    std::remove(path.c_str());
}

}  // namespace

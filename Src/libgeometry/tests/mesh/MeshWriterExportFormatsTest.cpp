// The export-only writers: COLLADA, AMF, VRML and TetGen surface meshes.
// Small meshes are written into a scratch folder and the files compared with
// the expected text; the XML formats are also parsed back with pugixml.

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "MeshIOTestUtil.h"
#include "geometry/XForm3.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using meshiotest::ScratchPath;
using meshiotest::Wide;
using xgm::MeshFileWriter;
using xgm::MeshUnits;
using xgm::VFTriangleMesh;
using Wm4::Vector3f;
using Wm4::Vector4f;

// Reads in binary mode so that CR LF pairs reach SplitCRLF unchanged. A path that cannot be opened
// gives an empty string and not a failure, so callers that need the file to exist must check the
// writer's result.
std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file's lines without their CR LF ends; a line end that is not CR LF, or
// text after the last line end, fails the test.
std::vector<std::string> SplitCRLF(const std::string& sText)
{
    std::vector<std::string> vLines;
    size_t nStart = 0;
    // The scan looks for the two-byte pair, so a lone CR or LF does not end a line; it stays
    // inside the piece and the check in the loop reports it. Empty text gives no lines and no
    // failure. Both checks are non-fatal, and text after the last pair is reported but not
    // returned as a line.
    while (nStart < sText.size()) {
        const size_t nEnd = sText.find("\r\n", nStart);
        if (nEnd == std::string::npos) {
            ADD_FAILURE() << "text after the last CR LF: " << sText.substr(nStart);
            break;
        }
        const std::string sLine = sText.substr(nStart, nEnd - nStart);
        EXPECT_EQ(sLine.find_first_of("\r\n"), std::string::npos) << "bare CR or LF in line: " << sLine;
        vLines.push_back(sLine);
        nStart = nEnd + 2;
    }
    return vLines;
}

// The inverse of SplitCRLF. The last line gets its CR LF too, so comparing a file with this string
// also demands that the file ends in a line end.
std::string JoinCRLF(const std::vector<std::string>& vLines)
{
    std::string s;
    for (const std::string& sLine : vLines) {
        s += sLine + "\r\n";
    }
    return s;
}

// Compares whole lines, with indentation and trailing spaces, so "<volume>" does not match "
// <volume>".
bool HasLine(const std::vector<std::string>& vLines, const std::string& sLine)
{
    for (const std::string& s : vLines) {
        if (s == sLine) {
            return true;
        }
    }
    return false;
}

size_t CountLines(const std::vector<std::string>& vLines, const std::string& sLine)
{
    size_t n = 0;
    for (const std::string& s : vLines) {
        n += (s == sLine) ? 1 : 0;
    }
    return n;
}

// The triangle (0,0,0) (1,0,0) (0,1,0) on vertex ids 0, 1, 2 (default normal
// (0,0,1), white).
void AddUnitTriangle(VFTriangleMesh& mesh, const Vector3f& vOffset = Vector3f(0.0f, 0.0f, 0.0f))
{
    // The ids come from AppendVertex, so a second call on the same mesh shares no corners with the
    // first: it adds three more vertices and a separate triangle on them. Tests that expect
    // indices 3, 4, 5 for the second triangle depend on this.
    const unsigned a = mesh.AppendVertex(Vector3f(0.0f, 0.0f, 0.0f) + vOffset);
    const unsigned b = mesh.AppendVertex(Vector3f(1.0f, 0.0f, 0.0f) + vOffset);
    const unsigned c = mesh.AppendVertex(Vector3f(0.0f, 1.0f, 0.0f) + vOffset);
    mesh.AppendTriangle(a, b, c);
}

// One triangle on vertex ids 3, 5, 9; every other id below 10 is free.
void AddGappedTriangle(VFTriangleMesh& mesh)
{
    // Vertex i lies at (i, 0.5 * (i % 2), 0), so a written coordinate tells which id it came from:
    // 3 becomes (3, 0.5, 0) and 9 becomes (9, 0.5, 0). The three kept corners share y = 0.5 and
    // lie on one line, which is why tests using this mesh look at coordinates and indices and not
    // at normals.
    std::vector<unsigned> ids;
    for (unsigned i = 0; i < 10; ++i) {
        ids.push_back(mesh.AppendVertex(Vector3f(static_cast<float>(i), 0.5f * static_cast<float>(i % 2), 0.0f)));
    }
    mesh.AppendTriangle(ids[3], ids[5], ids[9]);
    for (unsigned i = 0; i < 10; ++i) {
        if (i != 3 && i != 5 && i != 9) {
            mesh.RemoveVertex(ids[i]);
        }
    }
    // The mesh must be empty on entry, or ids 3, 5 and 9 would not be the ones kept. A failed
    // ASSERT here returns from this helper only; the calling test is marked as failed but goes on
    // running.
    ASSERT_EQ(mesh.GetVertexCount(), 3u);
    ASSERT_TRUE(mesh.IsVertex(3) && mesh.IsVertex(5) && mesh.IsVertex(9));
}

// What one run of the writer left behind. sText holds the raw bytes for whole-file comparison and
// XML parsing, vLines the same text cut up by SplitCRLF for checks on single lines.
struct WriteResult
{
    bool bOk = false;
    std::string sError;
    std::string sText;
    std::vector<std::string> vLines;
};

// Writes sName into the scratch folder with the objects and options that
// setup gives the writer.
WriteResult WriteWith(const std::string& sName, const std::function<void(MeshFileWriter&)>& setup)
{
    const std::string sPath = ScratchPath(sName);
    // Several tests write the same name once per case. Removing the earlier file first means that
    // a writer which produces nothing yields empty text here, and not the previous case's output.
    std::remove(sPath.c_str());
    // The path is all the writer is given to choose a format from, so the extension in sName
    // decides which exporter a test exercises. The writer lives only for this call, so options set
    // in one case cannot leak into the next.
    MeshFileWriter writer(Wide(sPath));
    setup(writer);
    WriteResult r;
    r.bOk = writer.Write();
    // Read after success as well as failure: tests expect the text "no error" from a run that
    // worked.
    r.sError = writer.GetError();
    r.sText = ReadFile(sPath);
    // Because of this split, every test that goes through WriteWith also checks the CR LF line
    // ends, even one that only parses the text as XML.
    r.vLines = SplitCRLF(r.sText);
    return r;
}

// ---- Failures shared by the four formats ---------------------------------------

class ExportFormatCommonTest : public ::testing::TestWithParam<const char*>
{
};

// Covers two ways in which opening fails: the parent folder does not exist, and the path names a
// folder. Both must give the same error text, whatever the format.
TEST_P(ExportFormatCommonTest, UnopenablePathFails)
{
    const std::string sExtension = GetParam();
    const std::string sFolderPath = ScratchPath("folder_named_like_a_file" + sExtension);
    // An already existing folder is not an error for this call, so the test can run again in the
    // same scratch folder.
    std::filesystem::create_directories(sFolderPath);
    const std::string vPaths[] = {ScratchPath("no_such_folder/mesh" + sExtension), sFolderPath};
    for (const std::string& sPath : vPaths) {
        VFTriangleMesh mesh;
        AddUnitTriangle(mesh);
        MeshFileWriter writer(Wide(sPath));
        writer.AddMesh(&mesh);
        EXPECT_FALSE(writer.Write()) << sPath;
        EXPECT_EQ(writer.GetError(), "Cannot open file") << sPath;
    }
    // The writer must report the absent parent folder and not create it as a side effect.
    EXPECT_FALSE(std::filesystem::exists(ScratchPath("no_such_folder")));
}

TEST_P(ExportFormatCommonTest, LostWritesAreReportedAsFailure)
{
    const std::string sPath = ScratchPath(std::string("disk_full") + GetParam());
    // The old content is 12 bytes, well under the limit set below, so this setup step succeeds and
    // leaves something that the failed export could damage.
    meshiotest::WriteBytes(sPath, "the old file");
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    MeshFileWriter writer(Wide(sPath));
    writer.AddMesh(&mesh);
    {
        // One triangle takes more than 64 bytes in each of the four formats, so the export cannot
        // fit. The limit sits in its own block so that it covers the Write call alone and not the
        // checks that follow.
        const testsupport::FileSizeLimit limit(64);
        EXPECT_FALSE(writer.Write());
    }
    // The system says why: a file may not grow past the limit.
    EXPECT_EQ(writer.GetError(), "Error writing file: File too large");
    std::ifstream in(sPath, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    // A failed export must leave the target as it was. A writer that truncated the file on
    // opening, or left the first 64 bytes of the new text in it, would fail here.
    EXPECT_EQ(text.str(), "the old file");
    std::remove(sPath.c_str());
}

TEST_P(ExportFormatCommonTest, ObjectWithoutMeshIsWrittenEmpty)
{
    // A surface-less, mesh-less object must not be dereferenced.
    const WriteResult r = WriteWith(std::string("null_mesh") + GetParam(), [](MeshFileWriter& w) {
        w.AddMesh(nullptr);
    });
    // An object with nothing to write counts as success and not as an error. The text itself is
    // not compared, since the four formats differ; only its line ends are checked, inside
    // WriteWith.
    EXPECT_TRUE(r.bOk);
    EXPECT_EQ(r.sError, "no error");
}

// Each value is appended directly to a file name, so it must include the dot. The three tests
// above run once per extension, twelve runs in all; another format joins them by being added to
// this list.
INSTANTIATE_TEST_SUITE_P(Formats, ExportFormatCommonTest, ::testing::Values(".dae", ".amf", ".wrl", ".smesh"));

// ---- COLLADA -------------------------------------------------------------------

TEST(COLLADAWriterTest, OneTriangleWithDefaultOptions)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    const WriteResult r = WriteWith("one.dae", [&](MeshFileWriter& w) { w.AddMesh(&mesh); });
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(r.sError, "no error");
    // The count attributes give numbers, not vertices: 3 vertices make 9 position numbers, 9
    // normal numbers and, with alpha, 12 colour numbers. In the p element each corner has three
    // indices, for offsets 0, 1 and 2, and all three are the same vertex index, hence "0 0 0 1 1 1
    // 2 2 2". The space after the last number of a list is part of the expected text.
    const std::vector<std::string> vExpected = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
        "<COLLADA xmlns=\"http://www.collada.org/2005/11/COLLADASchema\" version=\"1.4.1\">",
        "<asset>",
        "  <contributor>",
        "    <authoring_tool>fennic</authoring_tool>",
        "  </contributor>",
        "  <unit name=\"millimeters\" meter=\"0.001\"/>",
        "  <up_axis>Y_UP</up_axis>",
        "</asset>",
        "<library_geometries>",
        "  <geometry id=\"mesh1-geometry\" name=\"mesh1-geometry\">",
        "    <mesh>",
        "        <source id=\"mesh1-geometry-position\">",
        "        <float_array id=\"mesh1-geometry-position-array\" count=\"9\">0 0 0 1 0 0 0 1 0 </float_array>",
        "          <technique_common>",
        "            <accessor source=\"#mesh1-geometry-position-array\" count=\"3\" stride=\"3\">",
        "              <param name=\"X\" type=\"float\"/>",
        "              <param name=\"Y\" type=\"float\"/>",
        "              <param name=\"Z\" type=\"float\"/>",
        "            </accessor>",
        "          </technique_common>",
        "        </source>",
        "        <source id=\"mesh1-geometry-normal\">",
        "        <float_array id=\"mesh1-geometry-normal-array\" count=\"9\">0 0 1 0 0 1 0 0 1 </float_array>",
        "          <technique_common>",
        "            <accessor source=\"#mesh1-geometry-normal-array\" count=\"3\" stride=\"3\">",
        "              <param name=\"X\" type=\"float\"/>",
        "              <param name=\"Y\" type=\"float\"/>",
        "              <param name=\"Z\" type=\"float\"/>",
        "            </accessor>",
        "          </technique_common>",
        "        </source>",
        "        <source id=\"mesh1-geometry-color\">",
        "        <float_array id=\"mesh1-geometry-color-array\" count=\"12\">1 1 1 1 1 1 1 1 1 1 1 1 </float_array>",
        "          <technique_common>",
        "            <accessor source=\"#mesh1-geometry-color-array\" count=\"3\" stride=\"4\">",
        "              <param name=\"R\" type=\"float\"/>",
        "              <param name=\"G\" type=\"float\"/>",
        "              <param name=\"B\" type=\"float\"/>",
        "              <param name=\"A\" type=\"float\"/>",
        "            </accessor>",
        "          </technique_common>",
        "        </source>",
        "      <vertices id=\"mesh1-geometry-vertex\">",
        "        <input semantic=\"POSITION\" source=\"#mesh1-geometry-position\"/>",
        "      </vertices>",
        "      <triangles count=\"1\">",
        "        <input semantic=\"VERTEX\" source=\"#mesh1-geometry-vertex\" offset=\"0\"/>",
        "        <input semantic=\"NORMAL\" source=\"#mesh1-geometry-normal\" offset=\"1\"/>",
        "        <input semantic=\"COLOR\" source=\"#mesh1-geometry-color\" offset=\"2\"/>",
        "          <p>0 0 0 1 1 1 2 2 2 </p>",
        "      </triangles>",
        "    </mesh>",
        "  </geometry>",
        "</library_geometries>",
        "<library_visual_scenes>",
        "  <visual_scene id=\"FennicScene\" name=\"FennicScene\">",
        "    <node id=\"Model\" name=\"Model\">",
        "      <node id=\"mesh1\" name=\"Object1\">",
        "        <instance_geometry url=\"#mesh1-geometry\">",
        "        </instance_geometry>",
        "      </node>",
        "    </node>",
        "  </visual_scene>",
        "</library_visual_scenes>",
        "<scene>",
        "  <instance_visual_scene url=\"#FennicScene\"/>",
        "</scene>",
        "</COLLADA>",
    };
    EXPECT_EQ(r.sText, JoinCRLF(vExpected));
}

// The flag must change three places together: the number count (3 * 4 = 12 or 3 * 3 = 9), the
// accessor stride (4 or 3) and the presence of the A param. If they disagreed, a reader would step
// through the array wrongly.
TEST(COLLADAWriterTest, AlphaFlagShapesTheColourSource)
{
    struct Case
    {
        int32_t bAlpha;
        const char* pArray;
        const char* pAccessor;
        bool bHasAlphaParam;
    };
    const Case vCases[] = {
        {1, "count=\"12\">0.5 0.25 0 1 0.5 0.25 0 1 0.5 0.25 0 1 </float_array>", "count=\"3\" stride=\"4\">", true},
        {0, "count=\"9\">0.5 0.25 0 0.5 0.25 0 0.5 0.25 0 </float_array>", "count=\"3\" stride=\"3\">", false},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.bAlpha);
        VFTriangleMesh mesh;
        AddUnitTriangle(mesh);
        for (unsigned v = 0; v < 3; ++v) {
            // The alpha of 0.125 differs from the 1 expected in the file, so writing the vertex's
            // own alpha would show up. The colour parts 0.5 and 0.25 are exact in binary and print
            // without rounding.
            mesh.SetVertexColor(v, Vector4f(0.5f, 0.25f, 0.0f, 0.125f));  // alpha is never written
        }
        const WriteResult r = WriteWith("alpha.dae", [&](MeshFileWriter& w) {
            w.AddMesh(&mesh);
            w.m_bWriteAlpha = c.bAlpha;
        });
        ASSERT_TRUE(r.bOk);
        EXPECT_TRUE(HasLine(r.vLines, std::string("        <float_array id=\"mesh1-geometry-color-array\" ") + c.pArray));
        EXPECT_TRUE(HasLine(r.vLines, std::string("            <accessor source=\"#mesh1-geometry-color-array\" ") +
                                          c.pAccessor));
        EXPECT_EQ(HasLine(r.vLines, "              <param name=\"A\" type=\"float\"/>"), c.bHasAlphaParam);
    }
}

// No unit and an unknown code such as 17 both fall back to millimetres here. AMF treats the same
// situation differently and writes an empty unit.
TEST(COLLADAWriterTest, UnitLineFollowsUnitCode)
{
    const std::pair<MeshUnits, const char*> vCases[] = {
        {MeshUnits::UnitsNone, "  <unit name=\"millimeters\" meter=\"0.001\"/>"},
        {MeshUnits::Centimeter, "  <unit name=\"centimeters\" meter=\"0.01\"/>"},
        {MeshUnits::Inch, "  <unit name=\"inches\" meter=\"0.0254\"/>"},
        {MeshUnits::Millimeter, "  <unit name=\"millimeters\" meter=\"0.001\"/>"},
        {static_cast<MeshUnits>(17), "  <unit name=\"millimeters\" meter=\"0.001\"/>"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(static_cast<int>(c.first));
        VFTriangleMesh mesh;
        AddUnitTriangle(mesh);
        const WriteResult r = WriteWith("units.dae", [&](MeshFileWriter& w) {
            w.AddMesh(&mesh);
            w.SetUnits(c.first);
        });
        ASSERT_TRUE(r.bOk);
        // The unit line is the seventh, after the XML declaration, the root, the asset tag and
        // three contributor lines. The size is asserted first because indexing a shorter vector
        // would be undefined.
        ASSERT_GT(r.vLines.size(), 6u);
        EXPECT_EQ(r.vLines[6], c.second);
    }
}

// Six significant digits turn 1/3 into 0.333333 and 1234567 into 1.23457e+06. The translation adds
// 1 to x before formatting, so the first corner's 0.1 is written as 1.1 and the other corners' x
// values 1 and 0 become 2 and 1.
TEST(COLLADAWriterTest, NumbersUseSixDigitsAndTransformsApply)
{
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Vector3f(0.1f, 1.0f / 3.0f, 1234567.0f));
    const unsigned b = mesh.AppendVertex(Vector3f(1.0f, 0.0f, 0.0f));
    const unsigned c = mesh.AppendVertex(Vector3f(0.0f, 1.0f, 0.0f));
    mesh.AppendTriangle(a, b, c);
    xgm::XForm3d t;
    t.SetTranslation(Wm4::Vector3d(1.0, 0.0, 0.0));
    const WriteResult r = WriteWith("numbers.dae", [&](MeshFileWriter& w) {
        w.AddMesh(&mesh);
        w.SetTransform(t);
    });
    ASSERT_TRUE(r.bOk);
    EXPECT_TRUE(HasLine(r.vLines, "        <float_array id=\"mesh1-geometry-position-array\" count=\"9\">"
                                  "1.1 0.333333 1.23457e+06 2 0 0 1 1 0 </float_array>"));
    // Normals are not translated.
    EXPECT_TRUE(HasLine(r.vLines, "        <float_array id=\"mesh1-geometry-normal-array\" count=\"9\">"
                                  "0 0 1 0 0 1 0 0 1 </float_array>"));
}

TEST(COLLADAWriterTest, SeveralObjectsGetDistinctIdsAndOneScene)
{
    VFTriangleMesh first, second;
    AddUnitTriangle(first);
    AddUnitTriangle(second);
    AddUnitTriangle(second, Vector3f(0.0f, 0.0f, 5.0f));
    // The first name contains "&amp;" as typed characters, so its ampersand has to be escaped
    // again to survive parsing. The second holds a tab and a line feed: an XML parser turns raw
    // ones in an attribute into spaces, and a raw line feed would also fail the CR LF check, so
    // they only come back if written as character references.
    const std::string vNames[] = {"Tom &amp; \"Jerry\" <1>", "it's > 2\tand\nmore"};
    const WriteResult r = WriteWith("several.dae", [&](MeshFileWriter& w) {
        w.AddMesh(&first, &vNames[0]);
        w.AddMesh(&second, &vNames[1]);
    });
    ASSERT_TRUE(r.bOk);

    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_string(r.sText.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    const pugi::xml_node root = doc.child("COLLADA");

    // Every id in the document is unique.
    std::set<std::string> ids;
    size_t nIDs = 0;
    // The set drops repeats while nIDs counts every element with an id, so the two sizes are equal
    // only if no id occurs twice. This matters because the url and source references find their
    // targets by id.
    for (const pugi::xpath_node& n : doc.select_nodes("//*[@id]")) {
        ids.insert(n.node().attribute("id").value());
        ++nIDs;
    }
    EXPECT_EQ(ids.size(), nIDs);

    const pugi::xpath_node_set geometries = root.select_nodes("library_geometries/geometry");
    ASSERT_EQ(geometries.size(), 2u);
    EXPECT_EQ(root.select_nodes("library_visual_scenes/visual_scene").size(), 1u);
    EXPECT_EQ(root.select_nodes("scene").size(), 1u);

    // One node per object, in order, with the object's name, instancing its geometry.
    const pugi::xpath_node_set nodes = root.select_nodes("library_visual_scenes/visual_scene/node/node");
    ASSERT_EQ(nodes.size(), 2u);
    const unsigned vTriangles[] = {1, 2};
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        const pugi::xml_node node = nodes[i].node();
        EXPECT_EQ(std::string(node.attribute("name").value()), vNames[i]);
        const std::string sUrl = node.child("instance_geometry").attribute("url").value();
        const pugi::xml_node geometry = geometries[i].node();
        EXPECT_EQ(sUrl, std::string("#") + geometry.attribute("id").value());
        // The geometry's inputs point at its own sources.
        const pugi::xml_node mesh = geometry.child("mesh");
        const pugi::xml_node triangles = mesh.child("triangles");
        EXPECT_EQ(triangles.attribute("count").as_uint(), vTriangles[i]);
        for (const pugi::xml_node input : triangles.children("input")) {
            const std::string sSource = input.attribute("source").value();
            // Must stop the test when the attribute is absent or empty, because substr(1) on an
            // empty string throws.
            ASSERT_FALSE(sSource.empty());
            const std::string sTarget = sSource.substr(1);
            // The leading "#" is dropped to get the bare id. Only direct children of this
            // geometry's mesh element are searched, so an input that refers to the other object's
            // source is not found and fails.
            EXPECT_TRUE(mesh.find_child_by_attribute("id", sTarget.c_str())) << sSource;
        }
    }
    // The second object's indices start again at 0.
    EXPECT_EQ(std::string(geometries[1].node().child("mesh").child("triangles").child_value("p")),
              "0 0 0 1 1 1 2 2 2 3 3 3 4 4 4 5 5 5 ");
}

// Checks the order of the first monitor calls and the stage texts. The grid is large enough for an
// intermediate report: 441 vertices have 1323 position numbers, so the 1000th falls inside the
// vertex stage.
TEST(COLLADAWriterTest, ProgressReportsCountsAndTexts)
{
    VFTriangleMesh mesh;
    for (unsigned j = 0; j <= 20; ++j) {  // 441 vertices, 800 triangles
        for (unsigned i = 0; i <= 20; ++i) {
            mesh.AppendVertex(Vector3f(static_cast<float>(i), static_cast<float>(j), 0.0f));
        }
    }
    for (unsigned j = 0; j < 20; ++j) {
        for (unsigned i = 0; i < 20; ++i) {
            // Rows hold 21 vertices, so a + 21 is the vertex in the next row and a + 22 the one
            // diagonally across the cell. For the first cell this gives triangles (0, 1, 22) and
            // (0, 22, 21).
            const unsigned a = j * 21 + i;
            mesh.AppendTriangle(a, a + 1, a + 22);
            mesh.AppendTriangle(a, a + 22, a + 21);
        }
    }
    meshiotest::RecordingMonitor monitor;
    const WriteResult r = WriteWith("progress.dae", [&](MeshFileWriter& w) {
        w.AddMesh(&mesh);
        w.SetProgressMonitor(&monitor);
    });
    ASSERT_TRUE(r.bOk);
    ASSERT_GE(monitor.vCalls.size(), 3u);
    // The maximum must be set before the first value. For this grid it is 2400 + 4410 = 6810.
    EXPECT_EQ(monitor.vCalls[0], "max " + std::to_string(3 * 800 + 10 * 441));
    EXPECT_EQ(monitor.vCalls[1], "value 0");
    EXPECT_EQ(monitor.vCalls[2], "text Writing Vertices");
    // 3 per position number: the count first reaches 3000 at the 1000th number.
    const std::vector<std::string> vExpectedStart = {"value 3000", "args 1000 0",
                                                     "text Writing Vertices (%1 vertices, %2 faces)"};
    EXPECT_EQ(std::vector<std::string>(monitor.vCalls.begin() + 3, monitor.vCalls.begin() + 6), vExpectedStart);
    // The set folds repeated reports of a stage into one entry, so a count of 1 below means the
    // text was reported at least once, not exactly once. The texts keep their %1 and %2
    // placeholders; the numbers arrive in separate "args" calls.
    std::set<std::string> texts(monitor.vTexts.begin(), monitor.vTexts.end());
    for (const char* pText : {"Writing Normals (%1 vertices, %2 faces)", "Writing Faces (%1 vertices, %2 faces)"}) {
        EXPECT_EQ(texts.count(pText), 1u) << pText;
    }
}

// ---- AMF -----------------------------------------------------------------------

TEST(AMFWriterTest, OneTriangleWithoutMaterials)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh, Vector3f(0.1f, 0.0f, 0.0f));
    const WriteResult r = WriteWith("one.amf", [&](MeshFileWriter& w) { w.AddMesh(&mesh); });
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(r.sError, "no error");
    // Coordinates carry ten significant digits here, enough to show that the mesh stores floats:
    // 0.1 appears as 0.1000000015 and 1.1 as 1.100000024. Object ids start at 0, and a volume
    // without a material has no materialid attribute. The unit is millimeter although none was
    // set.
    const std::vector<std::string> vExpected = {
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>",
        "<amf unit=\"millimeter\">",
        "  <object id=\"0\">",
        "    <mesh>",
        "      <vertices>",
        "        <vertex><coordinates>",
        "           <x>0.1000000015</x> <y>0</y> <z>0</z>",
        "        </coordinates></vertex>",
        "        <vertex><coordinates>",
        "           <x>1.100000024</x> <y>0</y> <z>0</z>",
        "        </coordinates></vertex>",
        "        <vertex><coordinates>",
        "           <x>0.1000000015</x> <y>1</y> <z>0</z>",
        "        </coordinates></vertex>",
        "      </vertices>",
        "      <volume>",
        "        <triangle>",
        "           <v1>0</v1> <v2>1</v2> <v3>2</v3>",
        "        </triangle>",
        "      </volume>",
        "    </mesh>",
        "  </object>",
        "</amf>",
    };
    EXPECT_EQ(r.sText, JoinCRLF(vExpected));
}

// UnitsNone and an unknown code such as -4 give an empty unit attribute. That differs from not
// calling SetUnits at all, which gives millimeter.
TEST(AMFWriterTest, UnitAttributeFollowsUnitCode)
{
    const std::pair<MeshUnits, const char*> vCases[] = {
        {MeshUnits::UnitsNone, "<amf unit=\"\">"},
        {MeshUnits::Centimeter, "<amf unit=\"centimeter\">"},
        {MeshUnits::Inch, "<amf unit=\"inch\">"},
        {MeshUnits::Millimeter, "<amf unit=\"millimeter\">"},
        {static_cast<MeshUnits>(-4), "<amf unit=\"\">"},
    };
    for (const auto& c : vCases) {
        SCOPED_TRACE(static_cast<int>(c.first));
        // No object is added, so this also shows that a file without objects is written
        // successfully.
        const WriteResult r = WriteWith("units.amf", [&](MeshFileWriter& w) { w.SetUnits(c.first); });
        ASSERT_TRUE(r.bOk);
        ASSERT_GT(r.vLines.size(), 1u);
        EXPECT_EQ(r.vLines[1], c.second);
    }
}

TEST(AMFWriterTest, MaterialColoursBecomeClampedBytes)
{
    const float fNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        Vector4f vColor2;
        // When set, vColor2 is not assigned and the colour that CreateMaterial gave stays in
        // place. The black in that case's row is therefore unused, and would show as 0 if it were
        // applied.
        bool bKeepNewMaterialColour;
        const char* pR;
        const char* pG;
        const char* pB;
    };
    const Case vCases[] = {
        {Vector4f(1.0f, 0.5f, 0.2f, 1.0f), false, "255", "127", "51"},
        {Vector4f(0.0f, 0.0f, 0.0f, 0.0f), true, "255", "255", "255"},  // a new material is white
        {Vector4f(-0.5f, 2.0f, fNaN, 1.0f), false, "0", "255", "0"},
        {Vector4f(0.999f, 0.003f, 0.004f, 1.0f), false, "254", "0", "1"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pR + std::string(" ") + c.pG + " " + c.pB);
        xgm::GSurface surface;
        AddUnitTriangle(*surface.GetMesh());
        const std::shared_ptr<xgm::Material> pMaterial = surface.GetMaterialSet(true)->CreateMaterial("paint");
        if (!c.bKeepNewMaterialColour) {
            pMaterial->m_vColor2 = c.vColor2;
        }
        const WriteResult r = WriteWith("colours.amf", [&](MeshFileWriter& w) { w.AddObject(&surface); });
        ASSERT_TRUE(r.bOk);
        // The material block is the eight lines after the XML declaration and the amf tag.
        // Materials come before the objects that refer to them, and their ids start at 1.
        const std::vector<std::string> vMaterial(r.vLines.begin() + 2, r.vLines.begin() + 10);
        const std::vector<std::string> vExpected = {
            "  <material id=\"1\">",
            "    <metadata type=\"name\">paint</metadata>",
            "    <color>",
            std::string("      <r>") + c.pR + "</r>",
            std::string("      <g>") + c.pG + "</g>",
            std::string("      <b>") + c.pB + "</b>",
            "    </color>",
            "  </material>",
        };
        EXPECT_EQ(vMaterial, vExpected);
    }
}

// A material set shared by two objects is written once per object under new ids: a gets 1 and 2, b
// gets 3 and 4. Both volumes then name the id from the later copy, so with "second" active even
// a's volume says 4 and not 2. This requires that all ids are given out before the first volume is
// written.
TEST(AMFWriterTest, MaterialIdsCountAcrossObjectsAndVolumesUseTheLaterId)
{
    struct Case
    {
        int nActive;  // index of the active material, -1 for none
        const char* pVolumeLine;
    };
    const Case vCases[] = {
        {1, "      <volume materialid=\"4\">"},
        {0, "      <volume materialid=\"3\">"},
        {-1, "      <volume>"},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.nActive);
        auto pSet = std::make_shared<xgm::MaterialSet>();
        const std::shared_ptr<xgm::Material> vMaterials[] = {pSet->CreateMaterial("first"),
                                                              pSet->CreateMaterial("second")};
        // With -1 the set keeps its materials but has none active, so they are still written while
        // the volumes carry no materialid.
        if (c.nActive >= 0) {
            pSet->SetActiveMaterial(vMaterials[c.nActive]);
        }
        xgm::GSurface a, b;
        AddUnitTriangle(*a.GetMesh());
        AddUnitTriangle(*b.GetMesh());
        a.SetMaterialSet(pSet);
        b.SetMaterialSet(pSet);
        VFTriangleMesh bare;
        AddUnitTriangle(bare);
        const WriteResult r = WriteWith("shared.amf", [&](MeshFileWriter& w) {
            w.AddObject(&a);
            w.AddMesh(&bare);
            w.AddObject(&b);
        });
        ASSERT_TRUE(r.bOk);
        for (int nID = 1; nID <= 4; ++nID) {
            EXPECT_EQ(CountLines(r.vLines, "  <material id=\"" + std::to_string(nID) + "\">"), 1u) << nID;
        }
        EXPECT_FALSE(HasLine(r.vLines, "  <material id=\"5\">"));
        EXPECT_EQ(CountLines(r.vLines, "    <metadata type=\"name\">first</metadata>"), 2u);
        EXPECT_EQ(CountLines(r.vLines, "    <metadata type=\"name\">second</metadata>"), 2u);
        // Objects a and b carry the active material; the bare mesh never does.
        EXPECT_EQ(CountLines(r.vLines, c.pVolumeLine), c.nActive >= 0 ? 2u : 3u);
        EXPECT_EQ(CountLines(r.vLines, "      <volume>"), c.nActive >= 0 ? 1u : 3u);
        // Object ids count the mesh without materials too: a is 0, the bare mesh 1 and b 2. That
        // mesh uses up no material id, or b's materials would not be 3 and 4.
        EXPECT_TRUE(HasLine(r.vLines, "  <object id=\"2\">"));
    }
}

TEST(AMFWriterTest, NamesWithMarkupCharactersParseBack)
{
    // "&amp;" must come back as typed, not as "&".
    const std::string vNames[] = {"R&D <draft>", "say \"hi\" & 'bye'", "tab\there", "Q&amp;A", "plain"};
    xgm::GSurface surface;
    AddUnitTriangle(*surface.GetMesh());
    // The names are created in array order, and the final comparison of vectors expects the
    // materials back in that same order and number.
    for (const std::string& sName : vNames) {
        surface.GetMaterialSet(true)->CreateMaterial(sName);
    }
    const WriteResult r = WriteWith("names.amf", [&](MeshFileWriter& w) { w.AddObject(&surface); });
    ASSERT_TRUE(r.bOk);
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_string(r.sText.c_str());
    ASSERT_TRUE(parsed) << parsed.description();
    std::vector<std::string> vRead;
    for (const pugi::xml_node material : doc.child("amf").children("material")) {
        vRead.push_back(material.child_value("metadata"));
    }
    EXPECT_EQ(vRead, std::vector<std::string>(std::begin(vNames), std::end(vNames)));
}

// The mesh uses ids 3, 5 and 9, but the file lists just three vertices, so the triangle must say
// 0, 1, 2. Writing the mesh's own ids would point past the end of the vertex list.
TEST(AMFWriterTest, TriangleIndicesArePositionsAmongWrittenVertices)
{
    VFTriangleMesh mesh;
    AddGappedTriangle(mesh);
    const WriteResult r = WriteWith("gaps.amf", [&](MeshFileWriter& w) { w.AddMesh(&mesh); });
    ASSERT_TRUE(r.bOk);
    EXPECT_TRUE(HasLine(r.vLines, "           <v1>0</v1> <v2>1</v2> <v3>2</v3>"));
    EXPECT_EQ(CountLines(r.vLines, "        <vertex><coordinates>"), 3u);
    EXPECT_TRUE(HasLine(r.vLines, "           <x>9</x> <y>0.5</y> <z>0</z>"));
}

// ---- VRML ----------------------------------------------------------------------

TEST(VRMLWriterTest, OneTriangle)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    // Only the middle vertex is coloured, which shows that colours stay in vertex order. Its alpha
    // of 0 has no place in the output, as the colour list holds three numbers per vertex.
    mesh.SetVertexColor(1, Vector4f(1.0f, 0.5f, 0.25f, 0.0f));
    const WriteResult r = WriteWith("one.wrl", [&](MeshFileWriter& w) { w.AddMesh(&mesh); });
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(r.sError, "no error");
    const std::vector<std::string> vExpected = {
        "#VRML V2.0 utf8",
        "#Produced by fennic",
        "Transform {",
        "  translation 0 0 0",
        "  children [",
        "   Shape {",
        "    geometry IndexedFaceSet {",
        "      ccw TRUE",
        "      solid TRUE",
        "      colorPerVertex TRUE",
        "      normalPerVertex TRUE",
        "      color Color { color [",
        "        1 1 1, 1 0.5 0.25, 1 1 1",
        "      ] }",
        "      coord Coordinate { point [",
        "        0 0 0, 1 0 0, 0 1 0",
        "      ] }",
        "      normal Normal { vector [",
        "        0 0 1, 0 0 1, 0 0 1",
        "      ] }",
        "      coordIndex [",
        "        0,1,2,-1",
        "      ]",
        "      }",
        "    }",
        "  ]",
        "}",
    };
    EXPECT_EQ(r.sText, JoinCRLF(vExpected));
}

// A line break follows every fourth item, while the ", " separator is written only if another item
// comes. So 5 points leave ", " at the end of the first line, 4 points leave none but still open a
// second line with nothing but its indentation, and 0 points give that indentation alone.
TEST(VRMLWriterTest, ListsHoldFourItemsPerLine)
{
    struct Case
    {
        unsigned nVertices;
        std::vector<std::string> vPointLines;  // between the opening and the closing line
    };
    const Case vCases[] = {
        {0, {"        "}},
        {1, {"        0 0 0"}},
        {4, {"        0 0 0, 1 0 0, 2 0 0, 3 0 0", "        "}},
        {5, {"        0 0 0, 1 0 0, 2 0 0, 3 0 0, ", "        4 0 0"}},
        {8, {"        0 0 0, 1 0 0, 2 0 0, 3 0 0, ", "        4 0 0, 5 0 0, 6 0 0, 7 0 0", "        "}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.nVertices);
        VFTriangleMesh mesh;
        for (unsigned i = 0; i < c.nVertices; ++i) {
            mesh.AppendVertex(Vector3f(static_cast<float>(i), 0.0f, 0.0f));
        }
        const WriteResult r = WriteWith("list.wrl", [&](MeshFileWriter& w) { w.AddMesh(&mesh); });
        ASSERT_TRUE(r.bOk);
        size_t nOpen = 0;
        // Searches by content because the point list's position depends on the length of the
        // colour list above it. If the line is not found, nOpen ends at the line count and the
        // assertion below stops the test before any iterator passes the end.
        while (nOpen < r.vLines.size() && r.vLines[nOpen] != "      coord Coordinate { point [") {
            ++nOpen;
        }
        ASSERT_LT(nOpen + c.vPointLines.size() + 1, r.vLines.size());
        const std::vector<std::string> vBody(r.vLines.begin() + nOpen + 1,
                                             r.vLines.begin() + nOpen + 1 + c.vPointLines.size());
        EXPECT_EQ(vBody, c.vPointLines);
        // The closing line must come directly after the expected ones, so extra list lines are
        // caught as well as wrong ones.
        EXPECT_EQ(r.vLines[nOpen + 1 + c.vPointLines.size()], "      ] }");
    }
}

// Both shapes sit in one Transform, and indices start again at 0 in each. The gapped mesh's ids 3,
// 5, 9 become 0, 1, 2; the second mesh has two triangles, which share one line as 0,1,2 and 3,4,5,
// each closed by -1.
TEST(VRMLWriterTest, FaceIndicesFollowWrittenVerticesAcrossShapes)
{
    VFTriangleMesh gapped, plain;
    AddGappedTriangle(gapped);
    AddUnitTriangle(plain);
    AddUnitTriangle(plain, Vector3f(0.0f, 0.0f, 1.0f));
    const WriteResult r = WriteWith("two.wrl", [&](MeshFileWriter& w) {
        w.AddMesh(&gapped);
        w.AddMesh(&plain);
    });
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(CountLines(r.vLines, "  children ["), 1u);
    EXPECT_EQ(CountLines(r.vLines, "   Shape {"), 2u);
    EXPECT_EQ(CountLines(r.vLines, "        0,1,2,-1"), 1u);
    EXPECT_EQ(CountLines(r.vLines, "        0,1,2,-1, 3,4,5,-1"), 1u);
    EXPECT_TRUE(HasLine(r.vLines, "        3 0.5 0, 5 0.5 0, 9 0.5 0"));
}

// ---- TetGen --------------------------------------------------------------------

TEST(SMESHWriterTest, OneTriangle)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh, Vector3f(0.0f, 0.0f, 0.1f));
    const WriteResult r = WriteWith("one.smesh", [&](MeshFileWriter& w) { w.AddMesh(&mesh); });
    ASSERT_TRUE(r.bOk);
    EXPECT_EQ(r.sError, "no error");
    // Nodes are numbered from 1, unlike the other three formats, so the facet line "3 1 2 3" means
    // three corners followed by nodes 1, 2 and 3. The hole and region sections are written with a
    // count of 0 and not left out.
    const std::vector<std::string> vExpected = {
        "#.smesh file produced by fennic",
        "### Nodes ###",
        "# node count, 3 dimensions, no attributes, no boundary marker",
        "3 3 0 0",
        "# Node index, coordinates",
        "1 0 0 0.1",
        "2 1 0 0.1",
        "3 0 1 0.1",
        "### Facets ###",
        "# facet count, no boundary marker",
        "1 0",
        "# vertices count, indices",
        "3 1 2 3",
        "### Holes ###",
        "0   # no holes",
        "### Regions ###",
        "0   # no regions",
    };
    EXPECT_EQ(r.sText, JoinCRLF(vExpected));
}

// Facets of later objects are shifted by the nodes already written: the second object's corners 0,
// 1, 2 become 4, 5, 6 after the first object's three nodes. The gapped case expects the same
// facets, since unused ids must not enter the numbering.
TEST(SMESHWriterTest, ObjectsShareOneNodeNumbering)
{
    struct Case
    {
        const char* pName;
        bool bGappedSecond;
        std::vector<std::string> vFacets;
    };
    const Case vCases[] = {
        {"plain", false, {"3 1 2 3", "3 4 5 6"}},
        {"gapped", true, {"3 1 2 3", "3 4 5 6"}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh first, second;
        AddUnitTriangle(first);
        if (c.bGappedSecond) {
            AddGappedTriangle(second);
        } else {
            AddUnitTriangle(second, Vector3f(2.0f, 0.0f, 0.0f));
        }
        const WriteResult r = WriteWith("two.smesh", [&](MeshFileWriter& w) {
            w.AddMesh(&first);
            w.AddMesh(&second);
        });
        ASSERT_TRUE(r.bOk);
        // One triangle takes 17 lines; a second object adds three nodes and one facet, which makes
        // 21. The fixed indices below rely on this: nodes at 5 to 10, the facet count at 13 and
        // the facets at 15 and 16.
        ASSERT_EQ(r.vLines.size(), 21u);
        EXPECT_EQ(r.vLines[3], "6 3 0 0");
        EXPECT_EQ(r.vLines[13], "2 0");
        EXPECT_EQ(std::vector<std::string>(r.vLines.begin() + 15, r.vLines.begin() + 17), c.vFacets);
        // Node 4 is the second object's first written vertex.
        EXPECT_EQ(r.vLines[8], c.bGappedSecond ? "4 3 0.5 0" : "4 2 0 0");
    }
}

}  // namespace

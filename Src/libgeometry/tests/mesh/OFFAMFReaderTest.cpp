// Reading OFF and AMF files: polygon records and estimated normals of OFF,
// AMF objects, volumes, units and decimal commas, damaged input, and AMF
// documents that try to pull in outside files through entities.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MeshIOTestUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"

namespace {

using xgm::MeshFileReader;

// What one read left behind, copied out so that tests can inspect it after the reader is gone. The
// shared pointers keep the meshes alive, so references into a surface hold only while the Outcome
// does.
struct Outcome
{
    bool bOK = false;
    std::string sError;
    xgm::MeshUnits eUnits = xgm::MeshUnits::UnitsNone;
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
};

// Writes sText to a scratch file and reads it back through MeshFileReader. The extension in sName
// matters: notxml.amf holds text in the style of STL and is still expected to fail as AMF. A
// failed read is returned like any other, so check bOK before indexing vSurfaces.
Outcome ReadText(const std::string& sName, const std::string& sText)
{
    const std::string sPath = meshiotest::ScratchPath(sName);
    meshiotest::WriteBytes(sPath, sText);
    MeshFileReader reader(meshiotest::Wide(sPath));
    Outcome out;
    out.bOK = reader.Read();
    out.sError = reader.GetError();
    out.eUnits = reader.GetUnits();
    reader.GetSurfaces(out.vSurfaces);
    for (const auto& pSurface : out.vSurfaces) {
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(*pSurface->GetMesh(), false)) << sName;
    }
    return out;
}

const char* const kCubeVertices = "0 0 0\n1 0 0\n1 1 0\n0 1 0\n0 0 1\n1 0 1\n1 1 1\n0 1 1\n";
// Each quad runs counter-clockwise seen from outside. For 4 5 6 7 the first two edges are (1, 0,
// 0) and (0, 1, 0), whose cross product (0, 0, 1) points up and out of the cube. The normal check
// in CubeNormalsAndPolygons needs this winding.
const char* const kCubeFaces = "4 0 3 2 1\n4 4 5 6 7\n4 0 1 5 4\n4 2 3 7 6\n4 1 2 6 5\n4 0 4 7 3\n";

TEST(OFFReaderTest, CubeAndLayouts)
{
    struct Case
    {
        const char* pName;
        std::string sText;
        unsigned nVertices;
        unsigned nTriangles;
        unsigned nPolygons;
    };
    const std::string sBody = std::string(kCubeVertices) + kCubeFaces;
    // A face of 2000 corners on a circle, then the same face with one corner repeated.
    std::string sBig = "OFF\n2000 2 0\n";
    // The corner count leads the line and the indices follow. The angle ends at 1999 * 0.00314,
    // about 6.277, just short of a full turn, so no point comes back to the first.
    std::string sFace = "2000";
    for (int i = 0; i < 2000; ++i) {
        sBig += std::to_string(std::cos(i * 0.00314)) + " " + std::to_string(std::sin(i * 0.00314)) + " 0\n";
        sFace += " " + std::to_string(i);
    }
    // Cutting four characters removes the last index, 1999, and 1000 takes its place. The second
    // face still has 2000 corners but names 1000 twice, so the expected 1998 triangles and single
    // polygon come from the first face alone.
    sBig += sFace + "\n" + sFace.substr(0, sFace.size() - 4) + " 1000\n";
    // A face of n corners is expected to give n - 2 triangles, so six quads give 12. spread.off
    // separates its counts by a tab, line ends and blanks, which must all work alike. The lone 0
    // in emptyface.off is a face without corners: it adds a polygon record but no triangle.
    const Case cases[] = {
        {"cube.off", "OFF\n8 6 12\n" + sBody, 8, 12, 6},
        {"sameline.off", "OFF 8 6 12\n" + sBody, 8, 12, 6},
        {"spread.off", "OFF\t8\n6\r\n12  " + sBody, 8, 12, 6},
        // A triangle, a repeated corner (skipped) and a two-corner face (a
        // polygon record without triangles).
        {"mixed.off", "OFF\n4 3 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n3 1 1 2\n2 1 3\n", 4, 1, 2},
        {"emptyface.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n0\n", 3, 0, 1},
        {"bigface.off", sBig, 2000, 1998, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const Outcome r = ReadText(c.pName, c.sText);
        ASSERT_TRUE(r.bOK) << r.sError;
        EXPECT_TRUE(r.sError.empty()) << r.sError;
        ASSERT_EQ(r.vSurfaces.size(), 1u);
        const xgm::GSurface& surface = *r.vSurfaces[0];
        EXPECT_EQ(surface.GetMesh()->GetVertexCount(), c.nVertices);
        EXPECT_EQ(surface.GetMesh()->GetTriangleCount(), c.nTriangles);
        EXPECT_EQ(surface.GetPolygons()->GetPolygonCount(), c.nPolygons);
    }
}

// Every failure says why, and leaves no surface behind.
TEST(OFFReaderTest, FailuresSayWhy)
{
    const std::string sBody = std::string(kCubeVertices) + kCubeFaces;
    const char* const kNotOFF = "not an OFF file: it does not begin with the keyword OFF";
    const char* const kShort = "OFF file ends before all its values, or holds a value that is not a number";
    struct Case
    {
        const char* pName;
        std::string sText;
        const char* pError;
    };
    // 1e999 is beyond a double, while 1e39 fits a double but not a float, whose largest value is
    // about 3.4e38; both must give the finite-number error. In outside.off index 8 is one past the
    // last of eight vertices. hugecount.off must end with the ordinary short-file error.
    const Case cases[] = {
        {"negative.off", "OFF\n-3 -1 0\n", "OFF file has a negative vertex or face count"},
        {"negfaces.off", "OFF\n3 -1 0\n0 0 0\n1 0 0\n0 1 0\n", "OFF file has a negative vertex or face count"},
        {"negcorners.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n-2\n", "OFF file has a face with a negative corner count"},
        // The colour after the first face's indices is read as the next face:
        // a 255-corner face that runs out of values.
        {"colour.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2 255 0 0\n3 0 2 1\n", kShort},
        {"outside.off", "OFF\n8 6 12\n" + std::string(kCubeVertices) + "4 0 3 2 8\n",
         "OFF file has a face naming a vertex the file does not have"},
        {"negindex.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 -1\n",
         "OFF file has a face naming a vertex the file does not have"},
        {"coff.off", "COFF\n8 6 12\n" + sBody, kNotOFF},
        {"lower.off", "off\n8 6 12\n" + sBody, kNotOFF},
        {"empty.off", "", kNotOFF},
        {"shortvertices.off", "OFF\n8 6 12\n0 0 0\n1 0\n", kShort},
        {"word.off", "OFF\n3 1 0\n0 0 0\n1 0 x\n0 1 0\n3 0 1 2\n", kShort},
        {"infinite.off", "OFF\n3 1 0\n0 0 0\n1e999 0 0\n0 1 0\n3 0 1 2\n",
         "OFF file holds a coordinate that is not a finite number"},
        {"overflow.off", "OFF\n3 1 0\n0 0 0\n1e39 0 0\n0 1 0\n3 0 1 2\n",
         "OFF file holds a coordinate that is not a finite number"},
        {"longword.off", "OFF\n3 1 0\n" + std::string(5000, '1') + " 0 0\n", kShort},
        {"hugecount.off", "OFF\n2000000000 1 0\n0 0 0\n", kShort},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const Outcome r = ReadText(c.pName, c.sText);
        EXPECT_FALSE(r.bOK);
        EXPECT_EQ(r.sError, c.pError);
        EXPECT_TRUE(r.vSurfaces.empty());
    }
    MeshFileReader none(meshiotest::Wide(meshiotest::ScratchPath("does-not-exist.off")));
    EXPECT_FALSE(none.Read());
    EXPECT_EQ(none.GetError(), "Cannot open file");
    EXPECT_EQ(none.GetMeshCount(), 0u);
}

TEST(OFFReaderTest, CubeNormalsAndPolygons)
{
    const Outcome r = ReadText("normals.off", std::string("OFF\n8 6 12\n") + kCubeVertices + kCubeFaces);
    ASSERT_TRUE(r.bOK);
    const xgm::GSurface& surface = *r.vSurfaces[0];
    // Corner 6 = (1, 1, 1): its estimated normal points out of the cube.
    Wm4::Vector3f vPos, vNormal;
    surface.GetMesh()->GetVertex(6, vPos, &vNormal);
    // A unit normal taken from one face only, such as (0, 0, 1), gives exactly 1 and fails. An
    // even mix of the three faces that meet here gives about 1.73, so the limit demands a normal
    // that leans towards several faces.
    EXPECT_GT(vNormal.Dot(Wm4::Vector3f(1, 1, 1)), 1.0f);
    Wm4::Vector4f vColour;
    surface.GetMesh()->GetVertexColor(6, vColour);
    EXPECT_EQ(vColour, Wm4::Vector4f(1, 1, 1, 1));
    std::vector<int> vIDs;
    surface.GetPolygons()->GetPolygonIDs(vIDs);
    ASSERT_EQ(vIDs.size(), 6u);
    EXPECT_EQ(surface.GetPolygons()->GetPolygonVertices(vIDs[1]), (std::vector<unsigned>{4, 5, 6, 7}));
    EXPECT_EQ(surface.GetPolygons()->GetPolygonTriangles(vIDs[1]).size(), 2u);
}

// Builds one object element whose volumes all index the same vertex list. An empty vVolumes gives
// a mesh without volumes. The id is 1 each time, also when a document holds two objects.
std::string Object(const std::string& sVertices, const std::vector<std::string>& vVolumes)
{
    std::string s = "<object id=\"1\"><mesh><vertices>" + sVertices + "</vertices>";
    for (const std::string& sVolume : vVolumes) {
        s += "<volume>" + sVolume + "</volume>";
    }
    return s + "</mesh></object>";
}

// Coordinates are passed as text, not numbers, so that 2,5 or 1e999 or an entity reference reaches
// the file exactly as written. Nothing is escaped.
std::string Vertex(const char* x, const char* y, const char* z)
{
    return std::string("<vertex><coordinates><x>") + x + "</x><y>" + y + "</y><z>" + z + "</z></coordinates></vertex>";
}

std::string Triangle(int a, int b, int c)
{
    return "<triangle><v1>" + std::to_string(a) + "</v1><v2>" + std::to_string(b) + "</v2><v3>" + std::to_string(c) +
           "</v3></triangle>";
}

const std::string kFourVertices = Vertex("0", "0", "0") + Vertex("1", "0", "0") + Vertex("0", "1", "0") +
                                  Vertex("1", "1", "0");

TEST(AMFReaderTest, ObjectsVolumesAndUnits)
{
    struct Case
    {
        const char* pName;
        std::string sText;
        bool bOK;
        xgm::MeshUnits eUnits;
        std::vector<unsigned> vTriangles;  // per result
        std::vector<unsigned> vVertices;
        const char* pError = "";           // the start of the error text
    };
    const char* const kNonFinite = "AMF file holds a coordinate that is not a finite number";
    const std::string sDecl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // In skips.amf index 4 is outside only because the empty vertex is dropped and four remain;
    // were it counted, triangle 1 3 4 would be kept too. The zip header needs its explicit length
    // of 10 because it contains zero bytes, at which a plain C string would end. nonfinite.amf has
    // no volume, so coordinates are checked even when no triangle uses them.
    const Case cases[] = {
        {"volumes.amf",
         sDecl + "<amf unit=\"inch\">" + Object(kFourVertices, {Triangle(0, 1, 2), Triangle(1, 3, 2) + Triangle(0, 2, 3)}) +
             "</amf>",
         true, xgm::MeshUnits::Inch, {1}, {4}},
        {"two.amf",
         sDecl + "<amf unit=\"centimeter\">" + Object(kFourVertices, {Triangle(0, 1, 2) + Triangle(1, 3, 2)}) +
             "<constellation/>" + Object(Vertex("5", "5", "5") + kFourVertices, {Triangle(0, 1, 2)}) + "</amf>",
         true, xgm::MeshUnits::Centimeter, {2, 1}, {4, 5}},
        {"meter.amf", sDecl + "<amf unit=\"meter\">" + Object(kFourVertices, {Triangle(0, 1, 2)}) + "</amf>", true,
         xgm::MeshUnits::Millimeter, {1}, {4}},
        // Skipped: a vertex without coordinates (later indices shift down),
        // repeated and outside indices, objects without volume or mesh.
        {"skips.amf",
         sDecl + "<amf>" +
             Object("<vertex/>" + kFourVertices,
                    {Triangle(0, 1, 2) + Triangle(0, 0, 1) + Triangle(1, 3, 4) + Triangle(-1, 1, 2)}) +
             Object(kFourVertices, {}) + "<object/>" + "</amf>",
         true, xgm::MeshUnits::Millimeter, {1}, {4}},
        {"noroot.amf", sDecl + "<other/>", true, xgm::MeshUnits::Millimeter, {}, {}},
        {"broken.amf", sDecl + "<amf><object>", false, xgm::MeshUnits::Millimeter, {}, {},
         "AMF file is not well-formed XML: "},
        {"notxml.amf", "solid cube\nfacet normal 0 0 1\n", false, xgm::MeshUnits::Millimeter, {}, {},
         "AMF file is not well-formed XML: "},
        // A zipped AMF (the archive's local header, then its deflated entry)
        // is named as such.
        {"zipped.amf", std::string("PK\x03\x04\x14\x00\x00\x00\x08\x00", 10) + std::string(40, '\x5A'), false,
         xgm::MeshUnits::Millimeter, {}, {},
         "AMF file is compressed (a zip archive); compressed AMF is not read here: unpack it and import the AMF "
         "file it holds"},
        {"nonfinite.amf", sDecl + "<amf>" + Object(Vertex("1e999", "0", "0"), {}) + "</amf>", false,
         xgm::MeshUnits::Millimeter, {}, {}, kNonFinite},
        {"overflow.amf", sDecl + "<amf>" + Object(Vertex("0", "-1e39", "0"), {}) + "</amf>", false,
         xgm::MeshUnits::Millimeter, {}, {}, kNonFinite},
        // A failure after a sound object leaves no result either.
        {"late.amf",
         sDecl + "<amf>" + Object(kFourVertices, {Triangle(0, 1, 2)}) + Object(Vertex("nan", "0", "0"), {}) + "</amf>",
         false, xgm::MeshUnits::Millimeter, {}, {}, kNonFinite},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const Outcome r = ReadText(c.pName, c.sText);
        EXPECT_EQ(r.bOK, c.bOK);
        // rfind with start 0 can match only at the beginning, so this is a prefix test. The
        // message about XML that is not well-formed goes on after its colon with details the table
        // leaves open.
        EXPECT_EQ(r.sError.rfind(c.pError, 0), 0u) << r.sError;
        EXPECT_EQ(r.sError.empty(), c.bOK) << r.sError;
        EXPECT_EQ(r.eUnits, c.eUnits);
        std::vector<unsigned> vTriangles, vVertices;
        for (const auto& pSurface : r.vSurfaces) {
            vTriangles.push_back(pSurface->GetMesh()->GetTriangleCount());
            vVertices.push_back(pSurface->GetMesh()->GetVertexCount());
        }
        // Comparing whole lists also catches a missing or extra surface. The second object of
        // two.amf must keep 5 vertices, though its triangle names only three.
        EXPECT_EQ(vTriangles, c.vTriangles);
        EXPECT_EQ(vVertices, c.vVertices);
    }
}

TEST(AMFReaderTest, CoordinatesKeepTheirUnitAndDecimalComma)
{
    const std::string sText = "<amf unit=\"inch\">" +
                              Object(Vertex("2,5", "-1.25", " 3 ") + Vertex("0", "0", "0") +
                                         "<vertex><coordinates><x>4</x></coordinates></vertex>",
                                     {Triangle(0, 1, 2)}) +
                              "</amf>";
    const Outcome r = ReadText("comma.amf", sText);
    ASSERT_TRUE(r.bOK);
    ASSERT_EQ(r.vSurfaces.size(), 1u);
    Wm4::Vector3f vPos;
    r.vSurfaces[0]->GetMesh()->GetVertex(0, vPos);
    // The value stays in the document's unit: 2.5 inches is not turned into 63.5 millimetres. All
    // three numbers are exact in binary, so no tolerance is needed.
    EXPECT_EQ(vPos, Wm4::Vector3f(2.5f, -1.25f, 3.0f));
    // Missing y and z elements count as empty texts.
    r.vSurfaces[0]->GetMesh()->GetVertex(2, vPos);
    EXPECT_EQ(vPos, Wm4::Vector3f(4, 0, 0));
}

// A document may declare entities that name outside files. They are never
// loaded: the coordinate keeps the entity text (read as 0), or the document is
// refused; in no case does the referenced file's content reach the mesh.
TEST(AMFReaderTest, ExternalEntitiesAreNotResolved)
{
    const std::string sSecret = meshiotest::ScratchPath("secret.txt");
    // The content is itself a valid number. If it reached the mesh, x would be 7, which the check
    // for 0 below tells apart from an entity left alone.
    meshiotest::WriteBytes(sSecret, "7");
    // The file is named in three ways: by an entity with a file URL, by an entity with a relative
    // name, and as an external DTD. In the third the document itself never declares xxe.
    const std::string sDoctypes[] = {
        "<!DOCTYPE amf [<!ENTITY xxe SYSTEM \"file://" + sSecret + "\">]>",
        "<!DOCTYPE amf [<!ENTITY xxe SYSTEM \"secret.txt\">]>",
        "<!DOCTYPE amf SYSTEM \"secret.txt\">",
    };
    for (const std::string& sDoctype : sDoctypes) {
        SCOPED_TRACE(sDoctype);
        const std::string sText = "<?xml version=\"1.0\"?>\n" + sDoctype + "<amf>" +
                                  Object(Vertex("&xxe;", "0", "0") + Vertex("1", "0", "0") + Vertex("0", "1", "0"),
                                         {Triangle(0, 1, 2)}) +
                                  "</amf>";
        const Outcome r = ReadText("entity.amf", sText);
        // bOK is left unchecked because a refused document is a valid outcome; the loop then has
        // nothing to visit.
        for (const auto& pSurface : r.vSurfaces) {
            Wm4::Vector3f vPos;
            pSurface->GetMesh()->GetVertex(0, vPos);
            EXPECT_EQ(vPos[0], 0.0f);
        }
    }
}

// Every reader opens its file through the same step: a missing file, a folder
// that bears a mesh file's name and a pipe or device under such a name are
// refused with one text, without waiting for a pipe's writer or reading a
// device that never ends.
TEST(MeshFileReaderOpenTest, EveryFormatReportsAFileItCannotOpen)
{
    for (const char* pExtension : {".stl", ".obj", ".ply", ".off", ".amf"}) {
        SCOPED_TRACE(pExtension);
        const std::string sFolder = meshiotest::ScratchPath(std::string("unopenable_folder") + pExtension);
        // ASSERT keeps a failed setup from being mistaken for an answer of the reader. These calls
        // fail if the name exists, so the scratch names must be unused at the start.
        ASSERT_EQ(::mkdir(sFolder.c_str(), 0700), 0);
        const std::string sPipe = meshiotest::ScratchPath(std::string("unopenable_pipe") + pExtension);
        // Nobody writes to this pipe. A plain blocking open for reading would wait for a writer,
        // so a reader that opens first and checks later would hang the test instead of failing it.
        ASSERT_EQ(::mkfifo(sPipe.c_str(), 0600), 0);
        const std::string sDevice = meshiotest::ScratchPath(std::string("unopenable_zero") + pExtension);
        // The link puts the device under a mesh file's name. The reader has to judge what the link
        // leads to, since reading it to the end would never finish.
        ASSERT_EQ(::symlink("/dev/zero", sDevice.c_str()), 0);
        for (const std::string& sPath :
             {meshiotest::ScratchPath(std::string("unopenable_missing") + pExtension), sFolder, sPipe, sDevice}) {
            MeshFileReader reader(meshiotest::Wide(sPath));
            EXPECT_FALSE(reader.Read()) << sPath;
            EXPECT_EQ(reader.GetError(), "Cannot open file") << sPath;
            EXPECT_EQ(reader.GetMeshCount(), 0u) << sPath;
        }
    }
}

}  // namespace

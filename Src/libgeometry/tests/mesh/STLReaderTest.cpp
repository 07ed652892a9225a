// Reading STL files: ASCII and binary detection, facet colours, solids,
// weld strategies, refusal of damaged files, progress reports and the
// locale-independent number parser.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "MeshIOTestUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"
#include "platform/DebugOutput.h"

namespace {

using meshiotest::Facet;
using xgm::MeshFileReader;

// Writes STL bytes to a scratch file, reads them back through MeshFileReader and compares flags,
// error text, warnings and meshes with hand-computed values. Most tests go through ReadFile, which
// flattens one read into a ReadOutcome; a few build the reader themselves, because the file must
// change during the read or must not be written at all. Inputs start from a cube of 12 facets or a
// single triangle and are then damaged at known byte offsets. The last tests call ParseNumber and
// CountOpenEdges directly, apart from one file read under a comma locale.
struct ReadOutcome
{
    // Starts as false, so an outcome that was not filled in counts as a failed read.
    bool bOK = false;
    std::string sError;
    std::vector<std::string> vWarnings;
    // Three states: 1 for binary, 0 for ASCII, and -1 as the start value, which matches neither
    // expectation in the tests.
    int32_t bBinary = -1;
    // Runs parallel to vTriangles and vSurfaces: index i describes the same solid in all three.
    // Tests assert the size of vSurfaces before they index any of them.
    std::vector<unsigned> vVertices;  // per result
    std::vector<unsigned> vTriangles;
    // Shared ownership lets the meshes outlive the reader, which is destroyed when ReadFile
    // returns; the tests look into the meshes afterwards.
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
};

// Writes the bytes, reads them and copies the results out. It returns normally after a failed read
// too, so that callers can check the error text and that no surface was produced. A monitor passed
// in must live until the call returns.
ReadOutcome ReadFile(const std::string& sName, const std::string& sBytes,
                     MeshFileReader::STLWeldStrategy eStrategy = MeshFileReader::Adaptive,
                     xgm::ProgressMonitor* pProgress = nullptr)
{
    const std::string sPath = meshiotest::ScratchPath(sName);
    // The file is written anew on every call, so loops can reuse one name for all their cases.
    meshiotest::WriteBytes(sPath, sBytes);
    MeshFileReader reader(meshiotest::Wide(sPath));
    reader.SetSTLWeldStrategy(eStrategy);
    reader.SetProgressMonitor(pProgress);
    ReadOutcome out;
    out.bOK = reader.Read();
    // The getters are called whether or not Read succeeded, since the tests of damaged files need
    // the error that goes with a false result.
    out.sError = reader.GetError();
    out.vWarnings = reader.GetWarnings();
    out.bBinary = reader.GetBinary();
    reader.GetSurfaces(out.vSurfaces);
    for (const auto& pSurface : out.vSurfaces) {
        const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
        // Gives every mesh returned through this helper a topology check, including those from
        // random bytes. It has to be an EXPECT: the ASSERT macros return without a value and do
        // not compile in a function that returns one.
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(mesh, false)) << sName;
        out.vVertices.push_back(mesh.GetVertexCount());
        out.vTriangles.push_back(mesh.GetTriangleCount());
    }
    return out;
}

// A right triangle in the plane z = 0 with finite corners, so a test that alters one coordinate or
// the attribute changes just that.
Facet OneFacet(uint16_t nAttribute)
{
    Facet f;
    f.v[0] = Wm4::Vector3f(0, 0, 0);
    f.v[1] = Wm4::Vector3f(1, 0, 0);
    f.v[2] = Wm4::Vector3f(0, 1, 0);
    f.nAttribute = nAttribute;
    return f;
}

TEST(STLReaderTest, BinaryFacetColour)
{
    struct Case
    {
        uint16_t nAttribute;
        Wm4::Vector4f colour;
    };
    // The top bit of the attribute switches the colour on, and 31 in a five-bit field becomes 1.0.
    // 0xFC1F has the top bit and the outer two fields full, which gives (1, 0, 1); 0x7C1F has the
    // same fields without the top bit and stays white; 31 << 5 fills the middle field, which is
    // green.
    for (const Case& c : {Case{0xFC1F, Wm4::Vector4f(1, 0, 1, 1)}, Case{0x7C1F, Wm4::Vector4f(1, 1, 1, 1)},
                          Case{0x8000 | (31 << 5), Wm4::Vector4f(0, 1, 0, 1)}}) {
        const std::string sBytes = meshiotest::BinarySTL({OneFacet(c.nAttribute)});
        // 80 bytes of header, 4 of facet count and 50 for the one facet make 134.
        ASSERT_EQ(sBytes.size(), 134u);
        const ReadOutcome out = ReadFile("colour.stl", sBytes, MeshFileReader::NoWelding);
        ASSERT_TRUE(out.bOK) << out.sError;
        EXPECT_EQ(out.bBinary, 1);
        ASSERT_EQ(out.vSurfaces.size(), 1u);
        EXPECT_EQ(out.vVertices[0], 3u);
        EXPECT_EQ(out.vTriangles[0], 1u);
        // The colour belongs to the facet in the file but to the vertices in the mesh, so all
        // three corners must carry it.
        for (unsigned v = 0; v < 3; ++v) {
            Wm4::Vector4f colour;
            out.vSurfaces[0]->GetMesh()->GetVertexColor(v, colour);
            EXPECT_EQ(colour, c.colour) << std::hex << c.nAttribute;
        }
    }
}

TEST(STLReaderTest, WeldStrategiesOnACube)
{
    struct Case
    {
        MeshFileReader::STLWeldStrategy eStrategy;
        unsigned nVertices;
    };
    // 12 facets with 3 corners give 36 vertices unwelded, and sharing them leaves the 8 corners of
    // the cube. The value 17 is no named strategy; it must still weld rather than fail or leave
    // the corners apart.
    const Case cases[] = {{MeshFileReader::NoWelding, 36},
                          {MeshFileReader::MergeVertices, 8},
                          {MeshFileReader::RegionGrowing, 8},
                          {MeshFileReader::Adaptive, 8},
                          {static_cast<MeshFileReader::STLWeldStrategy>(17), 8}};
    const auto vCube = meshiotest::CubeFacets();
    for (const Case& c : cases) {
        // Both encodings carry the same facets, so the vertex count may depend on the strategy but
        // not on the format.
        for (bool bBinary : {true, false}) {
            const ReadOutcome out = ReadFile(bBinary ? "cube.stl" : "cube_ascii.stl",
                                             bBinary ? meshiotest::BinarySTL(vCube) : meshiotest::AsciiSTL(vCube),
                                             c.eStrategy);
            ASSERT_TRUE(out.bOK) << out.sError;
            EXPECT_EQ(out.bBinary, bBinary ? 1 : 0);
            ASSERT_EQ(out.vSurfaces.size(), 1u);
            EXPECT_EQ(out.vVertices[0], c.nVertices) << c.eStrategy << " binary " << bBinary;
            EXPECT_EQ(out.vTriangles[0], 12u);
        }
    }
}

// The clean-up runs after every weld: on a closed solid it finds no hole
// (also when the adaptive weld has just counted no open edge) and leaves the
// mesh of the exact merge; on a solid missing a facet it fills the hole,
// whichever strategy welded it (the adaptive one then numbers the vertices
// by its tolerance weld).
TEST(STLReaderTest, CleanupAfterTheWeldOfClosedAndOpenSolids)
{
    struct Case
    {
        const char* pName;
        size_t nDropped;  // facets left out of the cube
        const char* pHolesLine;
        bool bSameMesh;  // the adaptive weld keeps the exact merge
    };
    const Case cases[] = {{"closed", 0, "[CleanupSTL] found 0 holes", true},
                          {"open", 1, "[CleanupSTL] found 1 holes", false}};
    for (const Case& c : cases) {
        std::vector<Facet> vFacets = meshiotest::CubeFacets();
        // Drops facets from the end: the open case writes 11 facets, and the 12 triangles expected
        // below include the one that fills the hole.
        vFacets.resize(vFacets.size() - c.nDropped);
        // Index 0 holds the adaptive mesh and index 1 the exact merge, following the order of the
        // strategy loop.
        std::vector<std::vector<unsigned>> vTriangles[2];
        int nStrategy = 0;
        for (MeshFileReader::STLWeldStrategy eStrategy : {MeshFileReader::Adaptive, MeshFileReader::MergeVertices}) {
            // Created inside the loop and before the read, so the text searched below belongs to
            // this strategy's read alone.
            xgm::DebugOutputCapture capture;
            const ReadOutcome out = ReadFile("cleanup.stl", meshiotest::BinarySTL(vFacets), eStrategy);
            ASSERT_TRUE(out.bOK) << out.sError;
            ASSERT_EQ(out.vSurfaces.size(), 1u);
            EXPECT_EQ(out.vVertices[0], 8u) << c.pName << " " << eStrategy;
            EXPECT_EQ(out.vTriangles[0], 12u) << c.pName << " " << eStrategy;
            EXPECT_NE(capture.Text().find(c.pHolesLine), std::string::npos) << c.pName << " " << eStrategy;
            const xgm::VFTriangleMesh& mesh = *out.vSurfaces[0]->GetMesh();
            // Collects the vertex ids in iteration order. Comparing these lists is stricter than
            // comparing shapes: the vertex numbering, the triangle order and the first corner of
            // every triangle have to agree.
            for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                const unsigned* pTri = mesh.GetTriangle(*it);
                vTriangles[nStrategy].push_back(std::vector<unsigned>(pTri, pTri + 3));
            }
            ++nStrategy;
        }
        if (c.bSameMesh) {
            EXPECT_EQ(vTriangles[0], vTriangles[1]) << c.pName;
        }
    }
}

TEST(STLReaderTest, AdaptiveFallsBackToToleranceWelding)
{
    auto vCube = meshiotest::CubeFacets();
    // By exact comparison the moved copy is a ninth point, so the first facet no longer shares its
    // edges at that corner with its neighbours. Those open edges are what makes the adaptive
    // strategy weld again with a tolerance.
    vCube[0].v[0] = Wm4::Vector3f(1e-7f, 0, 0);  // one copy of corner (0, 0, 0) slightly off
    const std::string sBytes = meshiotest::BinarySTL(vCube);
    const ReadOutcome adaptive = ReadFile("near.stl", sBytes, MeshFileReader::Adaptive);
    ASSERT_TRUE(adaptive.bOK);
    EXPECT_EQ(adaptive.vVertices[0], 8u);
    EXPECT_EQ(adaptive.vSurfaces[0]->GetMesh()->CountOpenEdges(), 0u);
    const ReadOutcome merged = ReadFile("near.stl", sBytes, MeshFileReader::MergeVertices);
    ASSERT_TRUE(merged.bOK);
    // Shows that the input really defeats the exact merge: 8 corners plus the moved copy. Without
    // this check the adaptive half could pass on a file that never needed the tolerance.
    EXPECT_EQ(merged.vVertices[0], 9u);
}

// The solid that falls back is read a second time from the file; the solid
// after it must still be read from its own place.
TEST(STLReaderTest, AdaptiveFallBackInTheFirstOfTwoSolids)
{
    auto vFirst = meshiotest::CubeFacets();
    vFirst[0].v[0] = Wm4::Vector3f(1e-7f, 0, 0);
    // The first solid takes 84 + 12 * 50 = 684 bytes, so the second one starts at byte 684. After
    // reading the first solid again the reader has to be back at that offset.
    std::string sBytes = meshiotest::BinarySTL(vFirst);
    const auto vSecond = meshiotest::CubeFacets(Wm4::Vector3f(5, 0, 0));
    // A following solid has no 80-byte header of its own, just a count and its facets, appended in
    // that order.
    meshiotest::AppendUInt32(sBytes, static_cast<uint32_t>(vSecond.size()));
    meshiotest::AppendFacets(sBytes, vSecond);
    const ReadOutcome out = ReadFile("fallback_two.stl", sBytes, MeshFileReader::Adaptive);
    ASSERT_TRUE(out.bOK) << out.sError;
    ASSERT_EQ(out.vSurfaces.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(out.vVertices[i], 8u) << i;
        EXPECT_EQ(out.vTriangles[i], 12u) << i;
        EXPECT_EQ(out.vSurfaces[i]->GetMesh()->CountOpenEdges(), 0u) << i;
    }
    Wm4::AxisAlignedBox3f box;
    out.vSurfaces[1]->GetMesh()->GetBounds(box);
    // The second cube is shifted by 5 along x. A minimum near 0 would mean that the first solid
    // had been read twice.
    EXPECT_EQ(box.Min[0], 5.0f);
}

// Cuts the file to its header when the mesh generation starts, as if it
// were replaced while it was read.
class TruncatingMonitor : public meshiotest::RecordingMonitor
{
public:
    explicit TruncatingMonitor(std::string sPath) : m_sPath(std::move(sPath)) {}
    void SetText(const std::string& s) override
    {
        // The base class records the text first, so the monitor still works as a plain recorder.
        RecordingMonitor::SetText(s);
        // Has to match the reader's progress text exactly; with another text the file would stay
        // whole and the read would succeed. ProgressIsReported checks the same wording.
        if (s == "Generating Mesh...") {
            // 84 zero bytes are a full header and a count of 0, with no facet left to read a
            // second time.
            meshiotest::WriteBytes(m_sPath, std::string(84, '\0'));
        }
    }

private:
    std::string m_sPath;
};

TEST(STLReaderTest, AFileCutBeforeTheFallBackReadsItAgainFails)
{
    auto vCube = meshiotest::CubeFacets();
    // The moved corner is needed here: a cube that merges exactly would not be read from the file
    // again, and the cut would go unnoticed.
    vCube[0].v[0] = Wm4::Vector3f(1e-7f, 0, 0);
    const std::string sPath = meshiotest::ScratchPath("cut_before_fallback.stl");
    meshiotest::WriteBytes(sPath, meshiotest::BinarySTL(vCube));
    // Declared before the reader, so it is destroyed after it and the pointer handed over stays
    // valid for the reader's whole life.
    TruncatingMonitor monitor(sPath);
    // No strategy is set, so the test also relies on the reader's default being one that reads the
    // file again.
    MeshFileReader reader(meshiotest::Wide(sPath));
    reader.SetProgressMonitor(&monitor);
    EXPECT_FALSE(reader.Read());
    EXPECT_EQ(reader.GetError(), "STL file is truncated");
    // The first pass had already read all 12 facets, yet a failed second pass must leave no mesh
    // behind.
    EXPECT_EQ(reader.GetMeshCount(), 0u);
}

TEST(STLReaderTest, HeaderDecidesWhereToStart)
{
    struct Case
    {
        const char* pHeader;
        int32_t bBinary;  // after a successful read of the binary cube
    };
    // "solid" and "SOLID" count as the keyword, also after three spaces, while mixed case or
    // eleven leading spaces do not. The flag follows the header: it stays 0 where the ASCII
    // attempt gave way to a binary read, although the cube itself is read the same in all cases.
    const Case cases[] = {
        {"solid exported by some program", 0},  // tried as ASCII first, then binary
        {"   SOLID", 0},
        {"Solid", 1},
        {"           solid", 1},  // eleven spaces
        {"\x01\x02 binary", 1},
    };
    for (const Case& c : cases) {
        xgm::DebugOutputCapture capture;
        const ReadOutcome out = ReadFile("header.stl", meshiotest::BinarySTL(meshiotest::CubeFacets(), c.pHeader));
        ASSERT_TRUE(out.bOK) << c.pHeader << ": " << out.sError;
        EXPECT_EQ(out.bBinary, c.bBinary) << c.pHeader;
        ASSERT_EQ(out.vSurfaces.size(), 1u);
        EXPECT_EQ(out.vVertices[0], 8u) << c.pHeader;
        EXPECT_NE(capture.Text().find("STL header is "), std::string::npos);
    }
}

// Some exporters write the keywords in upper case; such files are ASCII.
TEST(STLReaderTest, UpperCaseAsciiIsReadAsAscii)
{
    // The 3000-letter name makes the solid line far longer than any other, which must not disturb
    // the lines after it or cause a warning.
    for (const std::string& sName : {std::string("part"), std::string(3000, 'n')}) {
        const ReadOutcome out = ReadFile("upper.stl", meshiotest::AsciiSTL(meshiotest::CubeFacets(), sName, true));
        ASSERT_TRUE(out.bOK) << out.sError;
        EXPECT_EQ(out.bBinary, 0);
        ASSERT_EQ(out.vSurfaces.size(), 1u);
        EXPECT_EQ(out.vVertices[0], 8u);
        EXPECT_EQ(out.vTriangles[0], 12u);
        EXPECT_TRUE(out.vWarnings.empty());
    }
}

TEST(STLReaderTest, AsciiLoopsSolidsAndStrayKeywords)
{
    // Puts several oddities in one text: a first line that merely begins with the letters of the
    // keyword, a vertex outside any solid, a loop of four vertices, a second endsolid, Windows
    // line ends, decimal commas and a last line without a line end. Two solids must come out.
    const std::string sText =
        "solidworks export\n"  // not the keyword "solid"
        "vertex 9 9 9\n"       // before any solid: ignored
        "solid first\n"
        "facet normal 0 0 1\n outer loop\n"
        "  vertex 0 0 0\n  vertex 1 0 0\n  vertex 1 1 0\n  vertex 0 1 0\n"
        " endloop\nendfacet\n"
        "endsolid first\n"
        "endsolid again\n"
        "solid second\r\n"
        "\tfacet\r\n\touter loop\r\n\t\tvertex 0,5 0 0\r\n\t\tvertex 1 0 0\r\n\t\tvertex 1 1,25 0\r\n"
        "\tendloop\r\n\tendfacet\r\n"
        "endsolid";
    xgm::DebugOutputCapture capture;
    const ReadOutcome out = ReadFile("loops.stl", sText, MeshFileReader::NoWelding);
    ASSERT_TRUE(out.bOK) << out.sError;
    EXPECT_EQ(out.bBinary, 0);
    ASSERT_EQ(out.vSurfaces.size(), 2u);
    const xgm::VFTriangleMesh& first = *out.vSurfaces[0]->GetMesh();
    ASSERT_EQ(first.GetTriangleCount(), 2u);
    // A loop of more than three vertices is split as a fan around its first one: corners 0 1 2 3
    // become (0, 1, 2) and (0, 2, 3). The two triangles share vertices 0 and 2 even with
    // NoWelding.
    EXPECT_EQ(std::vector<unsigned>(first.GetTriangle(0), first.GetTriangle(0) + 3), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(std::vector<unsigned>(first.GetTriangle(1), first.GetTriangle(1) + 3), (std::vector<unsigned>{0, 2, 3}));
    const xgm::VFTriangleMesh& second = *out.vSurfaces[1]->GetMesh();
    ASSERT_EQ(second.GetVertexCount(), 3u);
    // "0,5" and "1,25" are read as 0.5 and 1.25, so a comma works as decimal separator within a
    // vertex line.
    EXPECT_EQ(second.GetVertexRef(0), Wm4::Vector3f(0.5f, 0, 0));
    EXPECT_EQ(second.GetVertexRef(2), Wm4::Vector3f(1, 1.25f, 0));
    EXPECT_NE(capture.Text().find("got endsolid without being in solid!"), std::string::npos);
    // The name after "solid" is not passed on to the surface.
    EXPECT_TRUE(out.vSurfaces[0]->GetName().empty());
}

TEST(STLReaderTest, BinarySolidsFollowingEachOther)
{
    // Both cubes merge exactly here, so the second solid is reached by reading straight on,
    // without the return to an earlier offset that the fallback needs.
    std::string sBytes = meshiotest::BinarySTL(meshiotest::CubeFacets());
    const auto vSecond = meshiotest::CubeFacets(Wm4::Vector3f(5, 0, 0));
    meshiotest::AppendUInt32(sBytes, static_cast<uint32_t>(vSecond.size()));
    meshiotest::AppendFacets(sBytes, vSecond);
    const ReadOutcome out = ReadFile("two.stl", sBytes);
    ASSERT_TRUE(out.bOK) << out.sError;
    ASSERT_EQ(out.vSurfaces.size(), 2u);
    Wm4::AxisAlignedBox3f box;
    out.vSurfaces[1]->GetMesh()->GetBounds(box);
    EXPECT_EQ(box.Min[0], 5.0f);
}

TEST(STLReaderTest, DamagedFilesFailWithAText)
{
    const std::string sCube = meshiotest::BinarySTL(meshiotest::CubeFacets());
    // Keeps the 80 header bytes and replaces everything after them, so the file ends right behind
    // its count.
    std::string sZeroCount = sCube.substr(0, 80);
    meshiotest::AppendUInt32(sZeroCount, 0);
    std::string sShortFacet = sCube.substr(0, 80);
    meshiotest::AppendUInt32(sShortFacet, 1);
    // 49 bytes are one short of a facet record, so the announced facet is never complete.
    sShortFacet += std::string(49, '\0');
    // One bad coordinate is enough to lose a whole facet. Each of the two has one, a NaN and an
    // infinity, so nothing usable remains.
    std::vector<Facet> vAllNaN(2, OneFacet(0));
    vAllNaN[0].v[0][0] = std::numeric_limits<float>::quiet_NaN();
    vAllNaN[1].v[2][1] = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* pName;
        std::string sBytes;
        const char* pError;
    };
    std::string sHugeCount = sCube;
    // Bytes 80 to 83 hold the facet count, lowest byte first. Four bytes of 0xFF give 4294967295.
    for (int i = 80; i < 84; ++i) {
        sHugeCount[i] = '\xFF';
    }
    // Strings with zero bytes are built with an explicit length, since they would otherwise end at
    // the first zero. The two three-byte cases differ in their content: control characters are
    // reported as a truncated binary file, letters as text.
    const Case cases[] = {
        {"empty", "", "STL file is empty"},
        {"short binary", std::string("\x01\x02\x03", 3),
         "STL file is truncated: it ends after 3 bytes, inside the 84 bytes of the header and facet count"},
        {"header only", sCube.substr(0, 80),
         "STL file is truncated: it ends after 80 bytes, inside the 84 bytes of the header and facet count"},
        {"partial count", sCube.substr(0, 82),
         "STL file is truncated: it ends after 82 bytes, inside the 84 bytes of the header and facet count"},
        {"zero count", sZeroCount, "STL file has a solid without facets"},
        {"no whole facet", sShortFacet, "STL file is truncated: read 0 of 1 facets"},
        // More than five times the facets the file's size could hold: the
        // count is damaged, and nothing after it is believed.
        {"huge count", sHugeCount, "STL file is damaged: its header counts 4294967295 facets, but the file holds 12"},
        {"count above the bound", sCube.substr(0, 80) + std::string("\x42\0\0\0", 4) + sCube.substr(84),
         "STL file is damaged: its header counts 66 facets, but the file holds 12"},
        {"no finite facet", meshiotest::BinarySTL(vAllNaN), "STL file holds no facet whose coordinates are finite numbers"},
        {"ascii infinite", "solid x\nfacet\nouter loop\nvertex 1e999 0 0\n",
         "STL file holds no facet whose coordinates are finite numbers"},
        {"ascii without loops", "solid x\nendsolid x\n", "STL file has a solid without facets"},
        {"ascii short loop", "solid x\nfacet\nouter loop\nvertex 0 0 0\nvertex 1 0 0\nendloop\n",
         "STL file holds no complete facet"},
        // A text file with an STL name would otherwise read as a binary solid
        // whose count and facets are letters.
        {"text", std::string(20 * 26, 'x').replace(0, 26, "hello, this is not a mesh\n"),
         "The file holds text that is not an STL solid (it does not start with \"solid\"), nor a binary STL (its "
         "header would count 2021161080 facets; its 520 bytes hold 8)"},
        {"text lines", [] {
             // 30 lines of 15 bytes make 450, and (450 - 84) / 50 gives the 7 facets in the
             // message. Byte 80 is offset 5 of a line, so the count is made of the characters "
             // 2.0", or 0x302E3220 = 808333856.
             std::string s;
             for (int i = 0; i < 30; ++i) s += "v 1.0 2.0 3.0\r\n";
             return s;
         }(),
         "The file holds text that is not an STL solid (it does not start with \"solid\"), nor a binary STL (its "
         "header would count 808333856 facets; its 450 bytes hold 7)"},
        {"short text", "abc",
         "The file holds text that is not an STL solid (it does not start with \"solid\"), nor a binary STL (its 3 "
         "bytes are fewer than the 84 of a binary STL's header and facet count)"},
    };
    for (const Case& c : cases) {
        const ReadOutcome out = ReadFile("damaged.stl", c.sBytes);
        EXPECT_FALSE(out.bOK) << c.pName;
        EXPECT_EQ(out.sError, c.pError) << c.pName;
        // A refused file must not hand out a partly built surface along with its error.
        EXPECT_TRUE(out.vSurfaces.empty()) << c.pName;
    }
}

// Files that are neither a readable text STL nor a binary STL say why: text
// (plain, UTF-8 with accents and a byte order mark, with form feeds) is
// named as text, a binary file cut short as truncated with what it holds,
// and an empty file as empty.
TEST(STLReaderTest, FilesThatAreNoSTLNameTheCause)
{
    // Builds the expected message from the bytes themselves. The text must have at least 84 bytes:
    // the count is read from bytes 80 to 83, and the unsigned size - 84 would wrap around below
    // that. The casts to unsigned char keep bytes above 0x7F, as in UTF-8 accents, from being
    // sign-extended into the higher bits.
    auto textCause = [](const std::string& sBytes) {
        const uint32_t nCount = static_cast<uint32_t>(static_cast<unsigned char>(sBytes[80])) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(sBytes[81])) << 8) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(sBytes[82])) << 16) |
                                (static_cast<uint32_t>(static_cast<unsigned char>(sBytes[83])) << 24);
        return "The file holds text that is not an STL solid (it does not start with \"solid\"), nor a binary STL "
               "(its header would count " +
               std::to_string(nCount) + " facets; its " + std::to_string(sBytes.size()) + " bytes hold " +
               std::to_string((sBytes.size() - 84) / 50) + ")";
    };
    // Notes with accents and a dash: bytes 80 to 83 are "is i", a count of
    // 1763734377 facets.
    std::string sNotes = "\xEF\xBB\xBFNotes \xE2\x80\x94 caf\xC3\xA9, cr\xC3\xA8me br\xC3\xBBl\xC3\xA9" "e, th\xC3\xA9";
    // Pads with dots to exactly 80 bytes, so that the first line added by the loop starts where
    // the count is read.
    sNotes.resize(80, '.');
    for (int i = 0; i < 12; ++i) {
        sNotes += "is it a mesh? No, these are notes \xC3\xA0 lire.\n";
    }
    std::string sPages = "page one\n\f";
    while (sPages.size() < 400) {
        sPages += "more text on the next page\n\f";
    }
    // Three facets declared, the file cut inside the first.
    std::vector<Facet> vThree = meshiotest::CubeFacets();
    vThree.resize(3);
    std::string sCut = meshiotest::BinarySTL(vThree);
    // 30 bytes are less than one 50-byte facet, so 0 of the 3 announced facets can be read.
    sCut.resize(84 + 30);
    struct Case
    {
        const char* pName;
        std::string sBytes;
        std::string sError;
    };
    const Case cases[] = {
        {"notes in UTF-8", sNotes, textCause(sNotes)},
        {"pages with form feeds", sPages, textCause(sPages)},
        {"binary cut inside its first facet", sCut, "STL file is truncated: read 0 of 3 facets"},
        {"empty", "", "STL file is empty"},
    };
    for (const Case& c : cases) {
        const ReadOutcome out = ReadFile("not_an_stl.stl", c.sBytes);
        EXPECT_FALSE(out.bOK) << c.pName;
        EXPECT_EQ(out.sError, c.sError) << c.pName;
        EXPECT_TRUE(out.vSurfaces.empty()) << c.pName;
    }
    // Checks the helper against a number worked out by hand. A wrong byte order in textCause would
    // otherwise show up just as a puzzling mismatch of messages.
    ASSERT_NE(textCause(sNotes).find("1763734377"), std::string::npos);
}

// Where part of a file is sound, that part is read and the rest reported.
TEST(STLReaderTest, SoundPartsAreKeptWithAWarning)
{
    const auto vCube = meshiotest::CubeFacets();
    const std::string sCube = meshiotest::BinarySTL(vCube);
    std::string sZeroCount = sCube;
    // With a count of 0 the number of facets has to come from the file size: (684 - 84) / 50 = 12.
    // The zero count in DamagedFilesFailWithAText has no facets behind it and is refused.
    for (int i = 80; i < 84; ++i) {
        sZeroCount[i] = '\0';
    }
    // A count above the facets there are, but within five times what the
    // file's size could hold: the facets there are count.
    std::string sHigherCount = sCube;
    // 65 is still accepted for this file, while 66 is refused as damaged in
    // DamagedFilesFailWithAText. The 684 bytes hold 13 whole 50-byte records, and five times 13 is
    // 65.
    sHigherCount[80] = 65;
    auto vNaN = vCube;
    vNaN[3].v[1][2] = std::numeric_limits<float>::quiet_NaN();
    auto vInf = vCube;
    vInf[0].v[0][0] = std::numeric_limits<float>::infinity();
    std::string sAsciiOverflow = meshiotest::AsciiSTL(vCube);
    // 1e39 is an ordinary double but exceeds the largest float, about 3.4e38, so finiteness has to
    // be judged at float precision. Only the first match is replaced, which spoils a single facet.
    sAsciiOverflow.replace(sAsciiOverflow.find("vertex 1 "), 9, "vertex 1e39 ");
    std::string sNoEndloop = meshiotest::AsciiSTL(vCube);
    // Every pass removes the first "endloop" still present, so the first two facets lose theirs.
    // Both must still be kept and counted in one warning.
    for (int i = 0; i < 2; ++i) {
        const size_t nAt = sNoEndloop.find("endloop\n");
        sNoEndloop.erase(nAt, 8);
    }
    std::string sLastNoEndloop = meshiotest::AsciiSTL(vCube);
    // Cuts in front of the last "endloop" and its indentation, so the text ends right after the
    // third vertex of the last facet.
    sLastNoEndloop = sLastNoEndloop.substr(0, sLastNoEndloop.rfind("    endloop"));  // the file ends there
    // substr(11) takes off the start of the helper's text to make room for the long solid line, so
    // it depends on the length of the solid line that AsciiSTL writes by default.
    const std::string sLongLines = "solid " + std::string(5000, 's') + "\n" + meshiotest::AsciiSTL(vCube).substr(11) +
                                   std::string(3000, ' ') + "\n";
    const std::string kTrailing = "Ignored 60 bytes after the last STL solid";
    const std::string kLeftOut = "Left out 1 STL facets whose coordinates are not finite numbers";
    struct Case
    {
        const char* pName;
        std::string sBytes;
        unsigned nTriangles;
        std::vector<std::string> vWarnings;
    };
    // Extra bytes cause a warning only if they are not zeros: 60 bytes of 0x7F are reported, 600
    // zero bytes pass silently. Cutting one byte leaves (683 - 84) / 50 = 11 whole facets.
    const Case cases[] = {
        {"truncated facets", sCube.substr(0, sCube.size() - 1), 11, {"STL file is truncated: read 11 of 12 facets"}},
        {"higher count", sHigherCount, 12, {"STL file is truncated: read 12 of 65 facets"}},
        {"zero count", sZeroCount, 12, {"STL facet count is 0; read the 12 facets the file holds"}},
        {"garbage after a solid", sCube + std::string(60, '\x7F'), 12, {kTrailing}},
        {"zero padding", sCube + std::string(600, '\0'), 12, {}},
        {"binary not a number", meshiotest::BinarySTL(vNaN), 11, {kLeftOut}},
        {"binary infinite", meshiotest::BinarySTL(vInf), 11, {kLeftOut}},
        {"ascii beyond float", sAsciiOverflow, 11, {kLeftOut}},
        {"ascii without endloop", sNoEndloop, 12, {"Read 2 STL facets whose \"endloop\" line is missing"}},
        {"ascii ending in a loop", sLastNoEndloop, 12, {"Read 1 STL facets whose \"endloop\" line is missing"}},
        {"ascii long lines", sLongLines, 12, {}},
    };
    for (const Case& c : cases) {
        const ReadOutcome out = ReadFile("partial.stl", c.sBytes, MeshFileReader::NoWelding);
        ASSERT_TRUE(out.bOK) << c.pName << ": " << out.sError;
        ASSERT_EQ(out.vSurfaces.size(), 1u) << c.pName;
        EXPECT_EQ(out.vTriangles[0], c.nTriangles) << c.pName;
        // Without welding every kept facet brings exactly three vertices, so this also shows that
        // facets left out leave no stray vertices behind.
        EXPECT_EQ(out.vVertices[0], 3 * c.nTriangles) << c.pName;
        EXPECT_EQ(out.vWarnings, c.vWarnings) << c.pName;
    }
}

TEST(STLReaderTest, ShortPaddingAfterTheLastSolidIsIgnored)
{
    // 53 zero bytes are a count of 0 and 49 more bytes, too few for a facet. They must not be
    // taken for a second solid without facets.
    const std::string sBytes = meshiotest::BinarySTL(meshiotest::CubeFacets()) + std::string(53, '\0');
    const ReadOutcome out = ReadFile("padded.stl", sBytes);
    ASSERT_TRUE(out.bOK) << out.sError;
    ASSERT_EQ(out.vSurfaces.size(), 1u);
    EXPECT_EQ(out.vVertices[0], 8u);
}

TEST(STLReaderTest, RandomBytesNeverCrash)
{
    // A fixed seed gives the same bytes on every run, so a failure can be repeated. x carries on
    // from file to file, so changing a size or the number of runs changes all later inputs.
    uint32_t x = 12345;
    // The sizes sit around the limits of the format: 80 for the header, 84 with the count, and 133
    // and 134 on either side of one complete facet.
    for (size_t nSize : {0u, 1u, 5u, 79u, 80u, 84u, 133u, 134u, 200u, 1000u, 5000u}) {
        for (int nRun = 0; nRun < 4; ++nRun) {
            std::string sBytes(nSize, '\0');
            for (char& c : sBytes) {
                x = x * 1664525u + 1013904223u;
                // Takes the top byte, because the low bits of such a generator repeat after short
                // periods.
                c = static_cast<char>(x >> 24);
            }
            // Gives one run in four the ASCII keyword, so the text parser meets random bytes too.
            // Below five bytes the replacement would make the file longer than the size being
            // tested.
            if (nRun == 1 && nSize >= 5) {
                sBytes.replace(0, 5, "solid");
            }
            const ReadOutcome out = ReadFile("random.stl", sBytes);
            // Random bytes may happen to be readable, so success is allowed. A failure must carry
            // a text, and ReadFile has checked the topology of whatever was read.
            if (!out.bOK) {
                EXPECT_FALSE(out.sError.empty()) << nSize;
            }
        }
    }
}

TEST(STLReaderTest, FilesThatCannotBeOpened)
{
    // One path does not exist, the other is a directory, and both must give the same error. The
    // result of mkdir is ignored because the directory already exists from the second pass on.
    for (const std::string& sPath : {meshiotest::ScratchPath("missing.stl"), meshiotest::ScratchFolder() + "/dir.stl"}) {
        ::mkdir((meshiotest::ScratchFolder() + "/dir.stl").c_str(), 0700);
        // ReadFile cannot be used here, since it would create the file before reading it.
        MeshFileReader reader(meshiotest::Wide(sPath));
        EXPECT_FALSE(reader.Read());
        EXPECT_EQ(reader.GetError(), "Cannot open file");
    }
}

TEST(STLReaderTest, ProgressIsReported)
{
    const std::string sBinary = meshiotest::BinarySTL(meshiotest::CubeFacets());
    meshiotest::RecordingMonitor binary;
    ASSERT_TRUE(ReadFile("progress.stl", sBinary, MeshFileReader::Adaptive, &binary).bOK);
    EXPECT_EQ(binary.nMaximum, sBinary.size());
    // The face text appears once for 12 facets, with the arguments 0 and 12, so it is not repeated
    // for every facet.
    const std::vector<std::string> vBinaryTexts = {"Reading Triangles", "Read %1 of %2 faces", "Generating Mesh..."};
    EXPECT_EQ(binary.vTexts, vBinaryTexts);
    EXPECT_EQ(binary.vArguments, (std::vector<std::string>{"0", "12"}));
    // 54 is the 4-byte count plus one 50-byte facet.
    EXPECT_EQ(binary.nValue, 54u);  // after the first facet of the solid

    const std::string sAscii = meshiotest::AsciiSTL(meshiotest::CubeFacets());
    meshiotest::RecordingMonitor ascii;
    ASSERT_TRUE(ReadFile("progress_ascii.stl", sAscii, MeshFileReader::Adaptive, &ascii).bOK);
    EXPECT_EQ(ascii.nMaximum, sAscii.size());
    // ASCII files announce no number of facets, so there is no "of" text to report.
    EXPECT_EQ(ascii.vTexts, (std::vector<std::string>{"Parsing STL", "Generating Mesh..."}));
}

TEST(ParseNumberTest, EitherSeparator)
{
    struct Case
    {
        const char* pText;
        double dValue;
    };
    // A lone separator is the decimal one. Where both kinds occur, the last one is decimal and the
    // other groups digits: "1.234,5" is 1234.5, and in "1.5," the comma is decimal, so the dot
    // drops out and 15 remains. A separator that repeats is grouping, as in "1.234.567". Parsing
    // stops at the first foreign character, and a text without a number gives 0.
    const Case cases[] = {
        {"1,5", 1.5},          {"1.5", 1.5},           {"1.234,5", 1234.5}, {"1,234.5", 1234.5},
        {"1.234.567", 1234567}, {"1,234,567", 1234567}, {"-2.5e-3", -0.0025}, {"3,25", 3.25},
        {"  42", 42},          {"7abc", 7},            {"abc", 0},          {"", 0},
        {"1.5,", 15},          {",5", 0.5},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(xgm::ParseNumber(c.pText), c.dValue) << c.pText;
    }
    // Longer texts are cut to their first 2047 characters.
    const std::string sLong = "1" + std::string(3000, '0');
    // The cut leaves a 1 and 2046 zeros, still far beyond the largest double of about 1.8e308, so
    // the result is infinite.
    EXPECT_TRUE(std::isinf(xgm::ParseNumber(sLong.c_str())));
}

TEST(ParseNumberTest, IndependentOfTheProcessLocale)
{
    const char* pOld = std::setlocale(LC_NUMERIC, nullptr);
    // Copied into a string because a later setlocale call may overwrite the buffer that the
    // returned pointer refers to.
    const std::string sOld = pOld != nullptr ? pOld : "C";
    const char* pComma = nullptr;
    // Systems spell and install locales differently, so the first name accepted is used. A
    // rejected name leaves the current locale unchanged, so the skip below needs no restoring.
    for (const char* pName : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE", "ru_RU.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, pName) != nullptr) {
            pComma = pName;
            break;
        }
    }
    if (pComma == nullptr) {
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    }
    // Everything that depends on the comma locale runs before it is restored, and the checks come
    // after. A failing ASSERT returns at once and would otherwise leave the comma locale set for
    // later tests.
    const double dDot = xgm::ParseNumber("2.5");
    const double dComma = xgm::ParseNumber("2,5");
    const ReadOutcome out = ReadFile("locale.stl", meshiotest::AsciiSTL(meshiotest::CubeFacets(Wm4::Vector3f(0.5f, 0, 0))));
    std::setlocale(LC_NUMERIC, sOld.c_str());
    EXPECT_EQ(dDot, 2.5);
    EXPECT_EQ(dComma, 2.5);
    ASSERT_TRUE(out.bOK);
    Wm4::AxisAlignedBox3f box;
    out.vSurfaces[0]->GetMesh()->GetBounds(box);
    // 0.5 is exact in a float, so it can be compared directly. A parser that followed the locale
    // would stop at the dot and give 0.
    EXPECT_EQ(box.Min[0], 0.5f);
}

TEST(CountOpenEdgesTest, BoundaryAndNonManifoldEdges)
{
    xgm::VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned d = mesh.AppendVertex(Wm4::Vector3f(0, -1, 0));
    const unsigned e = mesh.AppendVertex(Wm4::Vector3f(0, 0, 1));
    // Vertices without triangles have no edges to count.
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    mesh.AppendTriangle(a, b, c);
    EXPECT_EQ(mesh.CountOpenEdges(), 3u);
    // The new triangle runs along b-a, opposite to the first one, and closes that edge. Left open
    // are b-c, c-a, a-d and d-b.
    mesh.AppendTriangle(b, a, d);
    EXPECT_EQ(mesh.CountOpenEdges(), 4u);
    mesh.AppendTriangle(b, a, e);  // a third triangle on a-b
    // The four edges open before stay open, the two new edges at e are added, and a-b counts once
    // more because it no longer joins exactly two triangles: 4 + 2 + 1 = 7.
    EXPECT_EQ(mesh.CountOpenEdges(), 7u);
}

}  // namespace

// Reading OBJ files and their MTL material files: face corners, vertex
// attributes, groups, materials and texture paths, line ends, progress and
// damaged input.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ProcessorTime.h"
#include "MeshIOTestUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/io/OBJParse.h"
#include "mesh/io/ParsedMesh.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::MeshFileReader;
using xgm::ParsedMesh;

// Expected value for a corner without a usable texture or normal index, used in the tables below.
// It also stands for an index that counts back too far: normal -10 with nine normals read.
const uint32_t X = ParsedMesh::InvalidIndex;

// Joins n copies of sLine, which must bring its own line end. An n of 0 gives an empty string, 1
// gives the text unchanged.
std::string Repeat(const std::string& sLine, int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        s += sLine;
    }
    return s;
}

// Nine vertices, three texture coordinates and nine normals before the face.
const std::string kPrefix = Repeat("v 0 0 0\n", 9) + Repeat("vt 0 0\n", 3) + Repeat("vn 0 0 1\n", 9);

// One face line and what the parser should make of it. The three index arrays are compared only
// where nTriangles is 1, so rows that expect no triangle leave them empty.
struct CornerCase
{
    const char* pFace;
    size_t nTriangles;
    size_t nPolygonCorners;  // 0: no polygon
    // Indices here count from 0 while the face line counts from 1, so corner "1/2/3" is expected
    // as 0, 1 and 2.
    uint32_t vertex[3];
    uint32_t texcoord[3];
    uint32_t normal[3];
};

// Parses one face line at a time behind the same prefix. The prefix fixes what negative indices
// mean: with three texture coordinates -1 is index 2, and with nine normals -9 is index 0.
// Changing its counts changes the expected values in the table.
TEST(OBJReaderTest, FaceCorners)
{
    // A vertex index of 0, past the ninth vertex or before the first drops the whole face, and so
    // does a vertex used twice. Texture indices are treated more mildly: the first row keeps 4 and
    // 7 although the prefix has three texture coordinates, so a later stage cannot take a texcoord
    // to be in range. Two corners, or more than three, arrive as a polygon instead of a triangle.
    const CornerCase cases[] = {
        {"f 1/2/3 4/5/6 7/8/9", 1, 0, {0, 3, 6}, {1, 4, 7}, {2, 5, 8}},
        {"f 1//3 2//3 3//3", 1, 0, {0, 1, 2}, {X, X, X}, {2, 2, 2}},
        {"f 1/1 2/2 3/3", 1, 0, {0, 1, 2}, {0, 1, 2}, {X, X, X}},
        {"f 1/-1 2/-2 3/-3", 1, 0, {0, 1, 2}, {2, 1, 0}, {X, X, X}},
        {"f 1//-1 2//-9 3//-10", 1, 0, {0, 1, 2}, {X, X, X}, {8, 0, X}},
        {"f 1 2 3", 1, 0, {0, 1, 2}, {X, X, X}, {X, X, X}},
        {"f 1/0 2/0 3/0", 1, 0, {0, 1, 2}, {X, X, X}, {X, X, X}},
        // A trailing '/' leaves the texture index in place.
        {"f 1/2/ 2/2/ 3/2/", 1, 0, {0, 1, 2}, {1, 1, 1}, {X, X, X}},
        // More than two '/' keep neither texture nor normal.
        {"f 1/2/3/4 2/2/3/4 3/2/3/4", 1, 0, {0, 1, 2}, {X, X, X}, {X, X, X}},
        {"fo 1 2 3", 1, 0, {0, 1, 2}, {X, X, X}, {X, X, X}},
        // Vertices too may count back from the last one read.
        {"f -3 -2 -1", 1, 0, {6, 7, 8}, {X, X, X}, {X, X, X}},
        {"f -1/-1/-1 -2/-2/-2 -9/-3/-9", 1, 0, {8, 7, 0}, {2, 1, 0}, {8, 7, 0}},
        {"f -1 -2 -10", 0, 0, {}, {}, {}},
        {"f 1 2 2", 0, 0, {}, {}, {}},
        {"f 1", 0, 0, {}, {}, {}},
        {"f", 0, 0, {}, {}, {}},
        {"f 1 2 10", 0, 0, {}, {}, {}},
        {"f 0 1 2", 0, 0, {}, {}, {}},
        {"f 1 2", 0, 2, {}, {}, {}},
        {"f 1 2 3 4 5", 0, 5, {}, {}, {}},
        // Fields longer than a corner field holds are cut, not overrun: 70
        // zeros and a 1 read as 0, which is no vertex.
        {"f 0000000000000000000000000000000000000000000000000000000000000000000001 2 3", 0, 0, {}, {}, {}},
    };
    for (const CornerCase& c : cases) {
        SCOPED_TRACE(c.pFace);
        ParsedMesh mesh;
        // The prefix has to come first, since relative indices count back from the records read so
        // far.
        xgm::ParseOBJText(kPrefix + c.pFace + "\n", mesh, false);
        // The object exists even when its face was dropped, so this holds for the rows without
        // triangles too.
        ASSERT_EQ(mesh.objects.size(), 1u);
        const xgm::ParsedObject& object = *mesh.objects[0];
        ASSERT_EQ(object.triangles.size(), c.nTriangles);
        ASSERT_EQ(object.polygons.size(), c.nPolygonCorners > 0 ? 1u : 0u);
        // The three corner lists run in parallel. "f 1 2" names no texture or normal, yet both of
        // those lists still have two entries.
        if (c.nPolygonCorners > 0) {
            EXPECT_EQ(object.polygons[0].vertices.size(), c.nPolygonCorners);
            EXPECT_EQ(object.polygons[0].texcoords.size(), c.nPolygonCorners);
            EXPECT_EQ(object.polygons[0].normals.size(), c.nPolygonCorners);
        }
        if (c.nTriangles == 1) {
            const xgm::ParsedTriangle& tri = object.triangles[0];
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(tri.vertex[k], c.vertex[k]) << k;
                EXPECT_EQ(tri.texcoord[k], c.texcoord[k]) << k;
                EXPECT_EQ(tri.normal[k], c.normal[k]) << k;
            }
        }
    }
}

// The colour needs three numbers after the position. One extra number leaves the default white,
// and a fourth colour value is ignored, so "0.1 0.2 0.3 0.4" keeps alpha 1. A comma reads as a
// decimal point: "1,5" is 1.5.
TEST(OBJReaderTest, VertexRecords)
{
    struct Case
    {
        const char* pLine;
        Wm4::Vector3f position;
        Wm4::Vector4f colour;
    };
    const Case cases[] = {
        {"v 1 2 3 0.5 0.25 0", Wm4::Vector3f(1, 2, 3), Wm4::Vector4f(0.5f, 0.25f, 0, 1)},
        {"v 1 2 3", Wm4::Vector3f(1, 2, 3), Wm4::Vector4f(1, 1, 1, 1)},
        {"v 1 2 3 0.5", Wm4::Vector3f(1, 2, 3), Wm4::Vector4f(1, 1, 1, 1)},
        {"v 1 2 3 0.1 0.2 0.3 0.4", Wm4::Vector3f(1, 2, 3), Wm4::Vector4f(0.1f, 0.2f, 0.3f, 1)},
        {"v 1,5 -2 3e1", Wm4::Vector3f(1.5f, -2, 30), Wm4::Vector4f(1, 1, 1, 1)},
        // Missing coordinates read as 0, so the vertex keeps its index.
        {"v 4", Wm4::Vector3f(4, 0, 0), Wm4::Vector4f(1, 1, 1, 1)},
        {"\tv\t1 2 3\r", Wm4::Vector3f(1, 2, 3), Wm4::Vector4f(1, 1, 1, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLine);
        ParsedMesh mesh;
        xgm::ParseOBJText(std::string(c.pLine) + "\n", mesh, false);
        // A short "v" line must still add its vertex. Dropping it would shift the index of the
        // vertices after it and so change the faces that use them.
        ASSERT_EQ(mesh.vertices.size(), 1u);
        // Exact comparison works because the positions in the table are exact as floats. Colours
        // such as 0.1 are not, so they are compared with a tolerance.
        EXPECT_EQ(mesh.vertices[0].position, c.position);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(mesh.vertices[0].colour[i], c.colour[i]) << i;
        }
    }
}

// Normals are stored with unit length: (3, 4, 0) has length 5 and becomes (0.6, 0.8, 0). One that
// is too short to scale, such as 0.0000001, or that holds a NaN becomes the zero vector. Texture
// coordinates keep two values, so a third is dropped and a missing second one reads as 0.
TEST(OBJReaderTest, NormalAndTextureRecords)
{
    struct Case
    {
        const char* pLine;
        // Picks the list to check: the normals if true, otherwise the texture coordinates.
        bool bNormal;
        Wm4::Vector3f value;
    };
    const Case cases[] = {
        {"vn 0 0 5", true, Wm4::Vector3f(0, 0, 1)},
        {"vn 0 0 0", true, Wm4::Vector3f(0, 0, 0)},
        {"vn 3 4 0", true, Wm4::Vector3f(0.6f, 0.8f, 0)},
        {"vn 0 0 0.0000001", true, Wm4::Vector3f(0, 0, 0)},
        {"vn nan 0 1", true, Wm4::Vector3f(0, 0, 0)},
        {"vt 0.5 0.25 0.75", false, Wm4::Vector3f(0.5f, 0.25f, 0)},
        {"vt 0.5", false, Wm4::Vector3f(0.5f, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pLine);
        ParsedMesh mesh;
        xgm::ParseOBJText(std::string(c.pLine) + "\n", mesh, false);
        const std::vector<Wm4::Vector3f>& v = c.bNormal ? mesh.normals : mesh.texcoords;
        // A zero or NaN normal is still stored, so the normals after it keep the indices the faces
        // use.
        ASSERT_EQ(v.size(), 1u);
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(v[0][i], c.value[i], 1e-6f) << i;
        }
    }
}

// Reads the same text in both group modes. A name that comes back continues its earlier group, so
// the second "g a" makes no new object. A "g" without a name leaves the current group as it is,
// and the face after it still belongs to a. Of "g b extra names" the first word is the name.
TEST(OBJReaderTest, GroupsAsObjectsOrFaceGroups)
{
    // The "# fc_gid" lines look like comments but are read: the face after each gets that number
    // as its group, here 7 and -1, in place of the number of the current "g" group.
    const std::string sText = Repeat("v 0 0 0\n", 6) +
                              "f 1 2 3\n"
                              "g a\n"
                              "f 1 2 4\n"
                              "g b extra names\n"
                              "f 1 2 5\n"
                              "g a\n"
                              "f 1 2 6\n"
                              "g\n"
                              "f 1 3 4\n"
                              "# fc_gid 7\n"
                              "f 1 3 5\n"
                              "# fc_gid -1\n"
                              "f 1 3 6\n";
    struct Expected
    {
        const char* pName;
        int32_t nGroupID;
        // The group of each triangle in file order, so the list's length also checks how many
        // faces the object received.
        std::vector<int32_t> vFaceGroups;
    };
    struct Case
    {
        bool bFaceGroups;
        std::vector<Expected> objects;
    };
    // With groups as objects, a collects five faces and b one. With groups as face groups, all
    // seven faces stay in the unnamed first object and carry the group number instead, 0 for a and
    // 1 for b. The objects a and b are still created, but without faces.
    const Case cases[] = {
        {false, {{"", 0, {0}}, {"a", 0, {0, 0, 0, 7, -1}}, {"b", 1, {1}}}},
        {true, {{"", 0, {0, 0, 1, 0, 0, 7, -1}}, {"a", 0, {}}, {"b", 1, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bFaceGroups);
        ParsedMesh mesh;
        xgm::ParseOBJText(sText, mesh, c.bFaceGroups);
        ASSERT_EQ(mesh.objects.size(), c.objects.size());
        for (size_t i = 0; i < c.objects.size(); ++i) {
            const xgm::ParsedObject& object = *mesh.objects[i];
            EXPECT_EQ(object.name, c.objects[i].pName);
            EXPECT_EQ(object.groupId, c.objects[i].nGroupID);
            std::vector<int32_t> vGroups;
            for (const xgm::ParsedTriangle& tri : object.triangles) {
                vGroups.push_back(tri.groupId);
            }
            EXPECT_EQ(vGroups, c.objects[i].vFaceGroups) << object.name;
        }
    }
}

// ---- Whole files -------------------------------------------------------------------------

std::string WriteFile(const std::string& sRelative, const std::string& sBytes)
{
    const std::string sPath = meshiotest::ScratchPath(sRelative);
    // Makes the folders of names such as "mtl/sub/other.mtl" before the write. Folders that
    // already exist are no error, so several files can share one. An existing file name is simply
    // written again, which some tests do on each pass of a loop.
    std::filesystem::create_directories(std::filesystem::path(sPath).parent_path());
    meshiotest::WriteBytes(sPath, sBytes);
    return sPath;
}

// Everything the tests look at after a read, held here because the reader itself ends with
// ReadOBJ.
struct OBJRead
{
    bool bOK = false;
    // May hold a text although bOK is true: a material library that cannot be opened is reported
    // here without failing the read.
    std::string sError;
    std::vector<std::string> vWarnings;
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    std::shared_ptr<xgm::MaterialSet> pMaterials;
};

OBJRead ReadOBJ(const std::string& sPath, bool bFaceGroups = false, xgm::ProgressMonitor* pProgress = nullptr)
{
    MeshFileReader reader(meshiotest::Wide(sPath));
    // The group mode and the monitor affect the read itself, so both are set before Read().
    reader.SetReadGroupsAsFaceGroups(bFaceGroups);
    reader.SetProgressMonitor(pProgress);
    OBJRead out;
    out.bOK = reader.Read();
    out.sError = reader.GetError();
    out.vWarnings = reader.GetWarnings();
    reader.GetSurfaces(out.vSurfaces);
    out.pMaterials = reader.GetMaterials();
    // Each surface from each read made through this function has its topology checked here, so the
    // tests below need not repeat it. A failure is recorded against the running test and does not
    // stop it.
    for (const auto& pSurface : out.vSurfaces) {
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(*pSurface->GetMesh(), false));
    }
    return out;
}

// Both surfaces use the file's vertices 2 and 3, and each gets its own copy: 3 + 3 vertices from
// four used ones. Read as one surface, the shared vertices count once, which gives 4. The fifth
// vertex, at (5, 5, 5), is in no face and turns up in neither mode.
TEST(OBJReaderTest, SurfacesPerObject)
{
    const std::string sText = Repeat("v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n", 1) + "v 5 5 5\n" +
                              "f 1 2 3\n"
                              "g top\n"
                              "f 2 4 3\n";
    const std::string sPath = WriteFile("groups.obj", sText);
    struct Case
    {
        // The three lists below have one entry per expected surface, in the reader's order.
        bool bFaceGroups;
        std::vector<std::string> vNames;
        std::vector<unsigned> vVertices;
        std::vector<unsigned> vTriangles;
    };
    const Case cases[] = {
        {false, {"", "top"}, {3, 3}, {1, 1}},
        // One object with faces (the group objects stay empty): only used vertices.
        {true, {""}, {4}, {2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bFaceGroups);
        const OBJRead r = ReadOBJ(sPath, c.bFaceGroups);
        ASSERT_TRUE(r.bOK);
        ASSERT_EQ(r.vSurfaces.size(), c.vNames.size());
        for (size_t i = 0; i < c.vNames.size(); ++i) {
            EXPECT_EQ(r.vSurfaces[i]->GetName(), c.vNames[i]);
            EXPECT_EQ(r.vSurfaces[i]->GetMesh()->GetVertexCount(), c.vVertices[i]);
            EXPECT_EQ(r.vSurfaces[i]->GetMesh()->GetTriangleCount(), c.vTriangles[i]);
        }
    }
    // Without groups the single surface keeps every vertex, the unused one too.
    const OBJRead single = ReadOBJ(WriteFile("single.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 9 9 9\nf 1 2 3\n"));
    ASSERT_TRUE(single.bOK);
    ASSERT_EQ(single.vSurfaces.size(), 1u);
    EXPECT_EQ(single.vSurfaces[0]->GetMesh()->GetVertexCount(), 4u);
}

TEST(OBJReaderTest, LineEndsDoNotMatter)
{
    // The empty line between vertices and faces becomes a line with just a carriage return in the
    // second version.
    const std::string sLF = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n\nf 1 2 3\nf 2 4 3\n";
    std::string sCRLF;
    for (char ch : sLF) {
        // Both branches are strings because the conditional needs one common type, and a line feed
        // turns into two characters.
        sCRLF += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    }
    sCRLF += "\r\n";  // a line of a single carriage return is empty
    // Both versions go to the same file name, the second over the first.
    for (const std::string& sText : {sLF, sCRLF}) {
        const OBJRead r = ReadOBJ(WriteFile("lineends.obj", sText));
        ASSERT_TRUE(r.bOK);
        ASSERT_EQ(r.vSurfaces.size(), 1u);
        const xgm::VFTriangleMesh& mesh = *r.vSurfaces[0]->GetMesh();
        EXPECT_EQ(mesh.GetVertexCount(), 4u);
        EXPECT_EQ(mesh.GetTriangleCount(), 2u);
        Wm4::Vector3f p;
        // The last vertex is "v 1 1 0", whose final number stands right before the line end. A
        // carriage return taken into the number would show here.
        mesh.GetVertex(3, p);
        EXPECT_EQ(p, Wm4::Vector3f(1, 1, 0));
    }
}

// The library name is the whole rest of the mtllib line, so "my materials.mtl" works with or
// without quotes. In newmtl the first word is the name and "trailing" is ignored. A texture path
// loses its quotes and the spaces around it.
TEST(OBJReaderTest, MaterialsAndTexturePaths)
{
    // The folder the OBJ files below are written to, and so the start of each expected texture
    // path.
    const std::string sFolder = meshiotest::ScratchFolder() + "/mtl";
    WriteFile("mtl/my materials.mtl",
              "# comment\nnewmtl red\nKd 1 0 0\nmap_Kd tex/a.png\nnewmtl  blue  trailing\nmap_Kd  \"b c.png\"  \n");
    // Texture paths resolve against the OBJ's folder, not the MTL's.
    WriteFile("mtl/sub/other.mtl", "newmtl green\nmap_Kd g.png\n");
    const std::string sFaces = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nvt 0 0\nvt 1 0\nvt 0 1\n";
    struct Case
    {
        const char* pName;
        const char* pLib;
        // The first entry is also the material that the generated faces use.
        std::vector<std::pair<std::string, std::string>> materials;  // name, texture path
    };
    const Case cases[] = {
        {"plain.obj", "mtllib my materials.mtl",
         {{"red", sFolder + "/tex/a.png"}, {"blue", sFolder + "/b c.png"}}},
        {"quoted.obj", "mtllib \"my materials.mtl\"",
         {{"red", sFolder + "/tex/a.png"}, {"blue", sFolder + "/b c.png"}}},
        {"sub.obj", "mtllib sub/other.mtl", {{"green", sFolder + "/g.png"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const std::string sUse = "usemtl " + c.materials[0].first + "\nf 1/1 2/2 3/3\n";
        const OBJRead r = ReadOBJ(WriteFile(std::string("mtl/") + c.pName, std::string(c.pLib) + "\n" + sFaces + sUse));
        ASSERT_TRUE(r.bOK);
        EXPECT_TRUE(r.sError.empty()) << r.sError;
        ASSERT_TRUE(r.pMaterials);
        // The reader's own set holds all materials of the library, used or not: red and blue for
        // the first two files. The surface's set, checked further down, holds just red.
        ASSERT_EQ(r.pMaterials->GetMaterialCount(), c.materials.size());
        for (const auto& m : c.materials) {
            const std::shared_ptr<xgm::Material> pMaterial = r.pMaterials->FindMaterial(m.first);
            ASSERT_TRUE(pMaterial) << m.first;
            EXPECT_EQ(pMaterial->GetTexturePath(), m.second);
        }
        // The surface gets a set holding the material its faces use, and a UV layer.
        ASSERT_EQ(r.vSurfaces.size(), 1u);
        const std::shared_ptr<xgm::MaterialSet> pSet = r.vSurfaces[0]->GetMaterialSet();
        ASSERT_TRUE(pSet);
        EXPECT_EQ(pSet->GetMaterialCount(), 1u);
        EXPECT_TRUE(pSet->FindMaterial(c.materials[0].first));
        EXPECT_EQ(r.vSurfaces[0]->GetUVLayerCount(), 1u);
    }
}

TEST(OBJReaderTest, UnknownAndMissingMaterials)
{
    const std::string sFaces = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // Must exist before the first read, as the unknown material is reported as debug output and
    // not in the result.
    xgm::DebugOutputCapture capture;
    // usemtl before any library: a diagnostic, the faces have no material.
    const OBJRead early = ReadOBJ(WriteFile("early.obj", "usemtl red\n" + sFaces));
    ASSERT_TRUE(early.bOK);
    EXPECT_NE(capture.Text().find("Failed to find material red\n"), std::string::npos);
    // The surface has no set at all, rather than an empty one, when none of its faces has a
    // material.
    EXPECT_FALSE(early.vSurfaces[0]->GetMaterialSet());

    // A library that does not open leaves a text, but the read goes on.
    const OBJRead missing = ReadOBJ(WriteFile("missing.obj", "mtllib a.mtl b.mtl\n" + sFaces));
    ASSERT_TRUE(missing.bOK);
    // "a.mtl b.mtl" is taken as a single file name with a space in it, not as two libraries, so
    // there is one message naming both words.
    EXPECT_EQ(missing.sError, "Cannot open material file a.mtl b.mtl");
    EXPECT_EQ(missing.vWarnings, std::vector<std::string>{"Cannot open material file a.mtl b.mtl"});
    EXPECT_NE(capture.Text().find("Cannot open material file a.mtl b.mtl\n"), std::string::npos);

    // A library that is a pipe is not opened (a plain open would wait for a writer).
    ASSERT_EQ(::mkfifo(meshiotest::ScratchPath("pipe.mtl").c_str(), 0600), 0);
    const OBJRead pipe = ReadOBJ(WriteFile("pipe.obj", "mtllib pipe.mtl\n" + sFaces));
    ASSERT_TRUE(pipe.bOK);
    // The material name comes quoted from the mtllib line, and the read still succeeds with this
    // text as its error.
    EXPECT_EQ(pipe.sError, "Material file \"pipe.mtl\" is a named pipe, not a file, and was not read");
}

// A material library or a texture that is a pipe, a device or a folder is
// never opened, and the warning says which it is; the model still loads.
TEST(OBJReaderTest, MaterialFilesThatAreNoFilesAreNamedForWhatTheyAre)
{
    const std::string sFolder = meshiotest::ScratchFolder() + "/nofiles";
    // Folders named like files, so the name's ending alone cannot tell the reader what it has
    // found.
    std::filesystem::create_directories(sFolder + "/folder.mtl");
    std::filesystem::create_directories(sFolder + "/folder.png");
    ASSERT_EQ(::mkfifo((sFolder + "/fifo.mtl").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((sFolder + "/fifo.png").c_str(), 0600), 0);
    // A link to a device stands in for a device file, which an ordinary user may not create. The
    // expected text says "device", so it is the link's target that counts. Reading /dev/zero to
    // its end would never finish.
    ASSERT_EQ(::symlink("/dev/zero", (sFolder + "/zero.mtl").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/zero", (sFolder + "/zero.png").c_str()), 0);
    // The faces ask for material m even in the rows whose library is refused. That adds no second
    // warning, because an unknown material goes to the debug output.
    const std::string sFaces = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl m\nf 1/1 2/2 3/3\n";
    struct Case
    {
        const char* pName;
        const char* pMTL;      // the library's text; null: "mtllib <pName>" names the file itself
        const char* pWarning;  // the one warning
    };
    const Case cases[] = {
        {"fifo.mtl", nullptr, "Material file \"fifo.mtl\" is a named pipe, not a file, and was not read"},
        {"zero.mtl", nullptr, "Material file \"zero.mtl\" is a device, not a file, and was not read"},
        {"folder.mtl", nullptr, "Material file \"folder.mtl\" is a folder, not a file, and was not read"},
        {"fifo.png", "newmtl m\nmap_Kd fifo.png\n",
         "Texture \"fifo.png\" of material \"m\" is a named pipe, not a file, and was not used"},
        {"zero.png", "newmtl m\nmap_Kd \"zero.png\"\n",
         "Texture \"zero.png\" of material \"m\" is a device, not a file, and was not used"},
        {"folder.png", "newmtl m\nmap_Kd folder.png\n",
         "Texture \"folder.png\" of material \"m\" is a folder, not a file, and was not used"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Library rows name the pipe, device or folder directly. Texture rows need a readable
        // library around it: for "fifo.png" the file "fifo.png.mtl" is written and named in the
        // OBJ.
        std::string sLibrary = c.pName;
        if (c.pMTL != nullptr) {
            sLibrary = std::string(c.pName) + ".mtl";
            WriteFile("nofiles/" + sLibrary, c.pMTL);
        }
        const OBJRead r =
            ReadOBJ(WriteFile(std::string("nofiles/") + c.pName + ".obj", "mtllib " + sLibrary + "\n" + sFaces));
        ASSERT_TRUE(r.bOK);
        ASSERT_EQ(r.vSurfaces.size(), 1u);
        EXPECT_EQ(r.vSurfaces[0]->GetMesh()->GetTriangleCount(), 1u);
        // Compares the whole list, so an extra warning fails the test as much as a missing one.
        EXPECT_EQ(r.vWarnings, std::vector<std::string>{c.pWarning});
        if (c.pMTL != nullptr) {
            // The material stays, without the texture.
            const std::shared_ptr<xgm::Material> pMaterial = r.pMaterials->FindMaterial("m");
            ASSERT_TRUE(pMaterial);
            EXPECT_EQ(pMaterial->GetTexturePath(), "");
        }
    }
}

// Names inside a file must not reach outside the model's folder: a material
// library or texture that does is refused with a warning, and the model
// still loads. Names that stay inside, however they are spelled, are used.
TEST(OBJReaderTest, NamesOutsideTheFolderAreRefused)
{
    const std::string sFolder = meshiotest::ScratchFolder() + "/contained/model";
    // This file really exists one level above the model. Without it a refusal could not be told
    // from a library that is merely missing.
    WriteFile("contained/outside.mtl", "newmtl outside\n");
    WriteFile("contained/model/sub/inside.mtl", "newmtl inside\n");
    const std::string sFaces = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // Builds the expected warning, which quotes the name as the file spells it and not the
    // resolved path.
    auto Refused = [](const std::string& sName) {
        return "Material file \"" + sName + "\" lies outside the model's folder and was not read";
    };
    struct LibraryCase
    {
        const char* pName;
        bool bRead;
    };
    // Backslashes separate folders just as slashes do, and a drive letter or a leading "\\\\"
    // counts as outside. What matters is where the name ends up: "sub/./../sub/inside.mtl" goes up
    // one step and comes back to sub/inside.mtl, while "sub/../../outside.mtl" ends one level
    // above the model.
    const LibraryCase libraries[] = {
        {"../outside.mtl", false},
        {"sub/../../outside.mtl", false},
        {"sub\\..\\..\\outside.mtl", false},
        {"..\\outside.mtl", false},
        {"C:\\outside.mtl", false},
        {"c:outside.mtl", false},
        {"\\\\server\\outside.mtl", false},
        {"sub/./../sub/inside.mtl", true},
        {"sub\\inside.mtl", true},
        {"./sub//inside.mtl", true},
    };
    for (const LibraryCase& c : libraries) {
        SCOPED_TRACE(c.pName);
        const OBJRead r = ReadOBJ(WriteFile("contained/model/lib.obj", std::string("mtllib ") + c.pName + "\n" + sFaces));
        ASSERT_TRUE(r.bOK);
        ASSERT_EQ(r.vSurfaces.size(), 1u);
        // There is a material set even when the library was refused. It is then empty.
        ASSERT_TRUE(r.pMaterials);
        EXPECT_EQ(r.pMaterials->GetMaterialCount(), c.bRead ? 1u : 0u);
        EXPECT_EQ(r.vWarnings, c.bRead ? std::vector<std::string>{} : std::vector<std::string>{Refused(c.pName)});
    }
    // An absolute name counts where it names a file inside the model's folder.
    struct AbsoluteCase
    {
        // A string and not a literal, since these names are built from the scratch folder at run
        // time.
        std::string sName;
        bool bRead;
    };
    // The "_twin" folder begins with the model folder's full name, so a plain comparison of the
    // leading characters would let it through. The second row leaves the folder and returns, and
    // is accepted for where it ends. The folder itself is not a name inside it.
    const AbsoluteCase absolutes[] = {
        {sFolder + "/sub/inside.mtl", true},
        {sFolder + "/sub/../../model/sub/inside.mtl", true},
        {sFolder + "/../outside.mtl", false},
        {sFolder + "_twin/x.mtl", false},
        {sFolder, false},
    };
    for (const AbsoluteCase& c : absolutes) {
        SCOPED_TRACE(c.sName);
        const OBJRead r = ReadOBJ(WriteFile("contained/model/abs.obj", "mtllib " + c.sName + "\n" + sFaces));
        ASSERT_TRUE(r.bOK);
        EXPECT_EQ(r.pMaterials->GetMaterialCount(), c.bRead ? 1u : 0u);
        EXPECT_EQ(r.vWarnings, c.bRead ? std::vector<std::string>{} : std::vector<std::string>{Refused(c.sName)});
    }

    // Texture names: refused ones leave the material without a texture.
    const std::string sLongName = std::string(3000, 'a') + ".png";
    // "back" climbs two levels above the model once its first ".." has undone "tex". "deep" also
    // uses "..", but ends at img/a.png inside the folder and is stored in that shortened form.
    WriteFile("contained/model/maps.mtl", "newmtl up\nmap_Kd ../tex.png\n"
                                          "newmtl root\nmap_Kd /etc/passwd\n"
                                          "newmtl back\nmap_Kd tex\\..\\..\\..\\tex.png\n"
                                          "newmtl deep\nmap_Kd tex\\..\\img\\a.png\n"
                                          "newmtl long\nmap_Kd " + sLongName + "\n");
    const OBJRead maps = ReadOBJ(WriteFile("contained/model/maps.obj", "mtllib maps.mtl\n" + sFaces));
    ASSERT_TRUE(maps.bOK);
    const std::vector<std::pair<std::string, std::string>> textures = {
        {"up", ""}, {"root", ""}, {"back", ""}, {"deep", sFolder + "/img/a.png"}, {"long", sFolder + "/" + sLongName}};
    for (const auto& t : textures) {
        const std::shared_ptr<xgm::Material> pMaterial = maps.pMaterials->FindMaterial(t.first);
        ASSERT_TRUE(pMaterial) << t.first;
        EXPECT_EQ(pMaterial->GetTexturePath(), t.second) << t.first;
    }
    // Warnings follow the order of the library. "deep" and "long" name textures that are not there
    // and add none, so a missing texture is not reported at this point.
    EXPECT_EQ(maps.vWarnings, (std::vector<std::string>{
                                  "Texture \"../tex.png\" of material \"up\" lies outside the model's folder and was not used",
                                  "Texture \"/etc/passwd\" of material \"root\" lies outside the model's folder and was not used",
                                  "Texture \"tex\\..\\..\\..\\tex.png\" of material \"back\" lies outside the model's folder and "
                                  "was not used"}));
}

TEST(OBJReaderTest, FailuresAndDamagedInput)
{
    struct Case
    {
        const char* pName;
        // A string, because one row holds zero bytes, at which a plain character pointer would
        // end.
        std::string sText;
        bool bOK;
        const char* pError;
        // Expected triangles over all surfaces, 0 where the read fails.
        unsigned nTriangles;
    };
    const std::string sTri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 3\n";
    const char* const kNoFace = "OBJ file holds no usable face";
    const char* const kNonFinite = "OBJ file holds a coordinate that is not a finite number";
    // A face line of 100000 corners (a polygon that becomes a fan).
    std::string sWide;
    // The second coordinate runs 0 to 6 and starts again, so the corners do not all lie on one
    // line.
    for (int i = 0; i < 100000; ++i) {
        sWide += "v " + std::to_string(i) + " " + std::to_string(i % 7) + " 0\n";
    }
    sWide += "f";
    // Lists all the vertices once as corners. A polygon of n corners gives n - 2 triangles, here
    // 99998.
    for (int i = 1; i <= 100000; ++i) {
        sWide += " " + std::to_string(i);
    }
    sWide += "\n";
    // "f 2 4 3" has 7 characters and is padded to a line of 16383. In "longtoken.obj" the fourth
    // corner is 9000 sevens, which is no vertex, so that face is dropped whole and one triangle
    // stays. 1e999 is too large even for a double. The binary text gives its length, 15, because
    // the string would otherwise end at the first zero byte.
    const Case cases[] = {
        {"nofaces.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", false, kNoFace, 0},
        {"empty.obj", "", false, kNoFace, 0},
        // Lines and tokens of any length are read whole.
        {"longline.obj", sTri + "# " + std::string(20000, 'x') + "\nf 2 4 3\n", true, "", 2},
        {"maxline.obj", sTri + "f 2 4 3" + std::string(16383 - 7, ' ') + "\n", true, "", 2},
        {"longtoken.obj", sTri + "f 2 4 3 " + std::string(9000, '7') + "\n", true, "", 1},
        {"widepolygon.obj", sWide, true, "", 99998},
        {"nonfinite.obj", "v 0 0 0\nv 1e999 0 0\nv 0 1 0\nf 1 2 3\n", false, kNonFinite, 0},
        // Beyond the float range: not finite once stored.
        {"overflow.obj", "v 0 0 0\nv 1e39 0 0\nv 0 1 0\nf 1 2 3\n", false, kNonFinite, 0},
        {"nan.obj", "v 0 0 0\nv 0 nan 0\nv 0 1 0\nf 1 2 3\n", false, kNonFinite, 0},
        {"binary.obj", std::string("f\0\xff\x01 1 2 3\n\0\0v\n", 15) + sTri, true, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const OBJRead r = ReadOBJ(WriteFile(c.pName, c.sText));
        EXPECT_EQ(r.bOK, c.bOK);
        EXPECT_EQ(r.sError, c.pError);
        // Adds up over the surfaces, so the check does not depend on how the faces are divided
        // among them.
        unsigned nTriangles = 0;
        for (const auto& pSurface : r.vSurfaces) {
            nTriangles += pSurface->GetMesh()->GetTriangleCount();
        }
        EXPECT_EQ(nTriangles, c.nTriangles);
    }
    const OBJRead none = ReadOBJ(meshiotest::ScratchPath("does-not-exist.obj"));
    // A missing OBJ fails the read, unlike a missing material library.
    EXPECT_FALSE(none.bOK);
    EXPECT_EQ(none.sError, "Cannot open file");
}

TEST(OBJReaderTest, ProgressEveryThousandLines)
{
    std::string sText = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    // Together with the four lines above this makes 2500 lines. Reports come at the start, after
    // 1000 and after 2000 lines, and the last 500 bring none.
    sText += Repeat("vt 0 0\n", 2500 - 4);
    meshiotest::RecordingMonitor monitor;
    const OBJRead r = ReadOBJ(WriteFile("progress.obj", sText), false, &monitor);
    ASSERT_TRUE(r.bOK);
    std::vector<std::string> vExpected = {"Parsing OBJ", "Parsing OBJ (%1 vertices, %2 faces)",
                                          "Parsing OBJ (%1 vertices, %2 faces)"};
    // The texts are recorded with their placeholders. The counts are passed separately and checked
    // below.
    EXPECT_EQ(monitor.vTexts, vExpected);
    // Progress is measured in bytes of the file, not in lines: 4 * 8 + 2496 * 7 = 17504.
    EXPECT_EQ(monitor.nMaximum, sText.size());
    // The second report: 1999 v-lines (v and vt) and one face, after 2000 lines.
    EXPECT_EQ(monitor.vArguments, (std::vector<std::string>{"1999", "1"}));
}

// Prisms whose caps are single n-gon faces, as CAD programs write them:
// a concave cap (an L, a notched plate, a star, a cross) cut as a fan from
// its first corner folds triangles over the cap, which then face inwards
// and are drawn black. Every cap triangle faces as its cap does, the prism
// is closed and its volume is the cap's area times the height.
struct PrismCase
{
    const char* pName;
    std::vector<std::array<float, 2>> vOutline;  // counter-clockwise seen from +z
    // 0 means that no area is given. The test then relies on the area it computes itself, as for
    // the star.
    double dArea;
};

// Writes the n bottom corners first and the n top corners after them, so top corner k has the
// number of bottom corner k plus n. The outline must be counter-clockwise, otherwise all the faces
// would point inwards.
std::string PrismOBJ(const std::vector<std::array<float, 2>>& vOutline, float fHeight)
{
    const size_t n = vOutline.size();
    std::string s;
    for (float z : {0.0f, fHeight}) {
        for (const auto& p : vOutline) {
            s += "v " + std::to_string(p[0]) + " " + std::to_string(p[1]) + " " + std::to_string(z) + "\n";
        }
    }
    // Bottom cap facing -z (clockwise seen from +z), top cap facing +z,
    // sides as quads. The corner lists start at a reflex corner where
    // there is one, as exporters often start them.
    s += "f";
    // Counts an unsigned index down: the test comes before the decrement, so the body sees n - 1
    // to 0 and the loop ends without wrapping. The corners written are n to 1.
    for (size_t k = n; k-- > 0;) {
        s += " " + std::to_string(k + 1);
    }
    s += "\nf";
    for (size_t k = 0; k < n; ++k) {
        s += " " + std::to_string(n + k + 1);
    }
    s += "\n";
    for (size_t k = 0; k < n; ++k) {
        // The modulo closes the ring. For a square, k = 3 gives a = 4 and b = 1, and the side is
        // "f 4 1 5 8". Along the bottom edge first and then back along the top, the side faces
        // outwards.
        const size_t a = k + 1, b = (k + 1) % n + 1;
        s += "f " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(n + b) + " " +
             std::to_string(n + a) + "\n";
    }
    return s;
}

// Checks each solid for its triangle count, the direction of its caps, open edges and volume. The
// same L is given from two starting corners, since a fan works from one and folds from the other.
TEST(OBJReaderTest, ConcavePolygonFacesAreCutWithoutFolds)
{
    const std::vector<PrismCase> cases = {
        {"square", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 16.0},
        // The fan from the reflex corner (2, 2) would do; from (0, 4) it folds.
        {"l_shape", {{0, 4}, {0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}}, 12.0},
        {"l_from_reflex", {{2, 2}, {2, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 2}}, 12.0},
        {"notched_plate", {{0, 0}, {6, 0}, {6, 4}, {4, 4}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}, 20.0},
        {"star",
         {{0, 5}, {-1, 1.5f}, {-5, 1.5f}, {-2, -0.5f}, {-3, -4.5f}, {0, -2}, {3, -4.5f}, {2, -0.5f}, {5, 1.5f},
          {1, 1.5f}},
         0.0},
        {"cross", {{1, 0}, {2, 0}, {2, 1}, {3, 1}, {3, 2}, {2, 2}, {2, 3}, {1, 3}, {1, 2}, {0, 2}, {0, 1}, {1, 1}},
         5.0},
    };
    const float fHeight = 3.0f;
    for (const PrismCase& c : cases) {
        SCOPED_TRACE(c.pName);
        // The outline's area by the shoelace formula, for the cases given
        // without it.
        double dArea = 0.0;
        // For the square, the edges from (4, 0) and from (4, 4) add 8 each and the other two add
        // 0, which makes 16. A clockwise outline would come out negative and is refused just
        // below.
        for (size_t k = 0; k < c.vOutline.size(); ++k) {
            const auto& p = c.vOutline[k];
            const auto& q = c.vOutline[(k + 1) % c.vOutline.size()];
            dArea += 0.5 * (static_cast<double>(p[0]) * q[1] - static_cast<double>(q[0]) * p[1]);
        }
        ASSERT_GT(dArea, 0.0) << "outline not counter-clockwise";
        if (c.dArea > 0.0) {
            EXPECT_NEAR(dArea, c.dArea, 1e-9);
        }
        const OBJRead r = ReadOBJ(WriteFile(std::string("prism_") + c.pName + ".obj", PrismOBJ(c.vOutline, fHeight)));
        ASSERT_TRUE(r.bOK) << r.sError;
        ASSERT_EQ(r.vSurfaces.size(), 1u);
        const xgm::VFTriangleMesh& mesh = *r.vSurfaces[0]->GetMesh();
        const size_t n = c.vOutline.size();
        // Two caps of n - 2 triangles and n sides of two. For the L with six corners that is 8 +
        // 12 = 20.
        EXPECT_EQ(mesh.GetTriangleCount(), 2 * (n - 2) + 2 * n);
        double dVolume = 0.0;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            Wm4::Vector3f p[3];
            mesh.GetTriVertices(*it, p);
            const Wm4::Vector3f vCross = (p[1] - p[0]).Cross(p[2] - p[0]);
            // The signed volume of the tetrahedron from the origin to this triangle. Over a closed
            // surface that faces outwards these add up to the enclosed volume, wherever the origin
            // lies.
            dVolume += static_cast<double>(p[0].Dot(p[1].Cross(p[2]))) / 6.0;
            // A side triangle has corners at both heights, so it is neither bottom nor top and its
            // direction is not checked here.
            const bool bBottom = p[0].Z() < 1e-4f && p[1].Z() < 1e-4f && p[2].Z() < 1e-4f;
            const bool bTop = p[0].Z() > fHeight - 1e-4f && p[1].Z() > fHeight - 1e-4f && p[2].Z() > fHeight - 1e-4f;
            // This is the check that finds a fold. A folded cap has the same number of triangles
            // and the same edges, and its reversed triangles cancel out in the signed volume, so
            // the other checks would still pass.
            if (bBottom) {
                EXPECT_LT(vCross.Z(), 0.0f) << "a bottom cap triangle faces in";
            } else if (bTop) {
                EXPECT_GT(vCross.Z(), 0.0f) << "a top cap triangle faces in";
            }
        }
        EXPECT_EQ(mesh.CountOpenEdges(), 0u);
        // The tolerance grows with the solid: for the L, 12 * 3 = 36 may be off by 0.0036.
        EXPECT_NEAR(dVolume, dArea * fHeight, 1e-4 * dArea * fHeight);
    }
}

// A face of thousands of corners in its plane costs no more than a fan:
// reading stays in proportion to the file.
TEST(OBJReaderTest, LargePolygonsAreFanned)
{
    const int n = 5000;
    std::string s;
    for (int k = 0; k < n; ++k) {
        const double a = 6.283185307179586 * k / n;
        // Six decimals round the corners slightly off the circle, so the outline need not be
        // exactly convex. It still has to give the full n - 2 triangles.
        s += "v " + std::to_string(std::cos(a)) + " " + std::to_string(std::sin(a)) + " 0\n";
    }
    s += "f";
    for (int k = 1; k <= n; ++k) {
        s += " " + std::to_string(k);
    }
    s += "\n";
    const OBJRead r = ReadOBJ(WriteFile("disc.obj", s));
    ASSERT_TRUE(r.bOK) << r.sError;
    ASSERT_EQ(r.vSurfaces.size(), 1u);
    EXPECT_EQ(r.vSurfaces[0]->GetMesh()->GetTriangleCount(), static_cast<unsigned>(n - 2));
}

using testsupport::ProcessSeconds;

// An OBJ of a hundred thousand faces, each of its own material, from a
// library of as many materials, each naming a texture that is not there (a
// converter's output): read in time in proportion to the file, every
// material kept with its id, name and texture path, every face with its
// material. Building the surface's set walked the list for every material.
// Bound: ten times what the read takes under the sanitizers (1.2 s of
// processor time on a loaded machine).
TEST(OBJReaderTest, AHundredThousandMaterialsReadInTimeInProportion)
{
    // Number of materials and also of faces, as face i uses material m<i>.
    constexpr int n = 100000;
    std::string sMTL;
    // Three texture coordinates serve all the faces. The vertices are separate, three for each
    // face.
    std::string sOBJ = "mtllib many.mtl\nvt 0 0\nvt 1 0\nvt 0 1\n";
    for (int i = 0; i < n; ++i) {
        const std::string sI = std::to_string(i);
        sMTL += "newmtl m" + sI + "\nKd 1 1 1\nmap_Kd t" + sI + ".png\n";
        sOBJ += "v " + sI + " 0 0\nv " + sI + " 1 0\nv " + sI + " 0 1\n";
    }
    for (int i = 0; i < n; ++i) {
        // Face i uses the vertices written for it above, counted from 1: face 2 has 7, 8 and 9.
        const std::string a = std::to_string(3 * i + 1), b = std::to_string(3 * i + 2), c = std::to_string(3 * i + 3);
        sOBJ += "usemtl m" + std::to_string(i) + "\nf " + a + "/1 " + b + "/2 " + c + "/3\n";
    }
    WriteFile("many/many.mtl", sMTL);
    const std::string sPath = WriteFile("many/many.obj", sOBJ);
    const std::string sFolder = meshiotest::ScratchFolder() + "/many";

    // Starts after the two large files are written, so just the read counts. The reader is used
    // directly because ReadOBJ would add its topology check to the time.
    const double fStart = ProcessSeconds();
    MeshFileReader reader(meshiotest::Wide(sPath));
    ASSERT_TRUE(reader.Read()) << reader.GetError();
    const double fSeconds = ProcessSeconds() - fStart;
    EXPECT_LT(fSeconds, 12.0) << "processor seconds";

    // None of the hundred thousand textures exists, and that alone must not give a warning.
    EXPECT_TRUE(reader.GetWarnings().empty());
    ASSERT_EQ(reader.GetMeshCount(), 1u);
    const std::shared_ptr<xgm::GSurface> pSurface = reader.GetMesh(0);
    ASSERT_EQ(pSurface->GetMesh()->GetTriangleCount(), static_cast<unsigned>(n));
    const std::shared_ptr<xgm::MaterialSet> pSet = pSurface->GetMaterialSet();
    ASSERT_TRUE(pSet);
    ASSERT_EQ(pSet->GetMaterialCount(), static_cast<size_t>(n));
    // The next free id equals the count, so the ids run from 0 to n - 1 without a gap.
    EXPECT_EQ(pSet->GetNextID(), static_cast<uint32_t>(n));
    // The set lists its materials in the order of the file, with ids to match. The assertions in
    // the loop stop at the first difference instead of reporting thousands.
    int32_t nExpected = 0;
    for (const std::shared_ptr<xgm::Material>& pMaterial : pSet->GetMaterials()) {
        ASSERT_EQ(pMaterial->GetID(), nExpected);
        ASSERT_EQ(pMaterial->GetName(), "m" + std::to_string(nExpected));
        ++nExpected;
    }
    ASSERT_EQ(pSurface->GetUVLayerCount(), 1u);
    const xgm::UVLayerMesh& uv = *pSurface->GetUVLayer(0, false);
    // Looks at 101 faces spread over the file, from 0 to 99700, to keep the test itself short.
    for (int i = 0; i < n; i += 997) {
        SCOPED_TRACE(i);
        const std::shared_ptr<xgm::Material> pMaterial = pSet->FindMaterial("m" + std::to_string(i));
        ASSERT_TRUE(pMaterial);
        EXPECT_EQ(pMaterial->GetTexturePath(), sFolder + "/t" + std::to_string(i) + ".png");
        // Looking up by id and by name must lead to the same object, not to two equal ones.
        EXPECT_EQ(pSet->GetMaterial(i), pMaterial);
        // The UV layer stores the material id as the group of each triangle, which is how a face
        // finds its material.
        EXPECT_EQ(uv.GetTriangleGroup(static_cast<unsigned>(i)), static_cast<unsigned>(i));
    }
}

// Each warning says whether it is about a material library or texture file
// (the faces then are all there) or about the model's own data.
TEST(OBJReaderTest, WarningsSayWhetherTheyAreAboutAMaterialOrTextureFile)
{
    const std::string sFolder = meshiotest::ScratchFolder() + "/kinds/model";
    // Made by hand, since mkfifo creates no parent folders.
    std::filesystem::create_directories(sFolder);
    ::unlink((sFolder + "/pipe.png").c_str());
    // mkfifo fails if the name is taken, which is why a pipe of that name is removed first.
    ASSERT_EQ(::mkfifo((sFolder + "/pipe.png").c_str(), 0600), 0);
    WriteFile("kinds/outside.mtl", "newmtl outside\n");
    WriteFile("kinds/model/piped.mtl", "newmtl m\nmap_Kd pipe.png\n");
    const std::string sFaces = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nusemtl m\nf 1/1 2/2 3/3\n";
    // Uses vertex 1 twice, so the face is dropped with a warning about the model's own data.
    const std::string sDropped = "f 1 1 2\n";
    struct Case
    {
        const char* pName;
        std::string sText;
        std::vector<bool> vMaterialFile;  // one per warning, in order
    };
    // Where both kinds occur, the library's warning comes first, as in the file. The faces use a
    // material m that "clean" never defines, and still no warning is expected there.
    const Case cases[] = {
        {"missing_library", "mtllib gone.mtl\n" + sFaces, {true}},
        {"outside_library", "mtllib ../outside.mtl\n" + sFaces, {true}},
        {"piped_texture", "mtllib piped.mtl\n" + sFaces, {true}},
        {"dropped_face", sFaces + sDropped, {false}},
        {"dropped_face_and_missing_library", "mtllib gone.mtl\n" + sFaces + sDropped, {true, false}},
        {"clean", sFaces, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        MeshFileReader reader(meshiotest::Wide(WriteFile(std::string("kinds/model/") + c.pName + ".obj", c.sText)));
        ASSERT_TRUE(reader.Read()) << reader.GetError();
        ASSERT_EQ(reader.GetMeshCount(), 1u);
        // Has to stop the test on a mismatch, because the loop below reads the warnings by index.
        ASSERT_EQ(reader.GetWarnings().size(), c.vMaterialFile.size());
        for (size_t i = 0; i < c.vMaterialFile.size(); ++i) {
            EXPECT_EQ(reader.IsMaterialFileWarning(i), c.vMaterialFile[i]) << reader.GetWarnings()[i];
        }
        // An index past the end answers false, so a caller may ask without checking the count.
        // With "clean" this is index 0 of an empty list.
        EXPECT_FALSE(reader.IsMaterialFileWarning(c.vMaterialFile.size())) << "past the last warning";
    }
}

}  // namespace

// Surfaces built from a parsed mesh file: vertex numbering, normals, UV
// layers, materials, polygon fans and face groups.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/io/ParsedMesh.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"

namespace {

using xgm::ParsedMesh;
using xgm::ParsedObject;
using xgm::ParsedPolygon;
using xgm::ParsedTriangle;

// Marks a corner that has no normal or texture coordinate.
const uint32_t kNone = ParsedMesh::InvalidIndex;

// A parsed file with nVertices vertices at (i, i*i, 0).
void AddVertices(ParsedMesh& parsed, unsigned nVertices)
{
    for (unsigned i = 0; i < nVertices; ++i) {
        xgm::ParsedVertex v;
        // Points on a parabola: all are distinct and no three lie on a line, so any three
        // different indices make a triangle with area. Indices in ascending order turn
        // counter-clockwise seen from +z.
        v.position = Wm4::Vector3f(static_cast<float>(i), static_cast<float>(i * i), 0.0f);
        parsed.vertices.push_back(v);
    }
}

// The arguments run corners, material, group, texture corners, so Tri(0, 1, 2, 4, 0, 3, 1, 0) has
// material 4, group 0 and texture corners 3, 1, 0. By default there is no material (-1), group 0
// and no texture corners. Normal indices are left as ParsedTriangle sets them.
ParsedTriangle Tri(uint32_t a, uint32_t b, uint32_t c, int32_t nMaterial = -1, int32_t nGroup = 0,
                   uint32_t ta = kNone, uint32_t tb = kNone, uint32_t tc = kNone)
{
    ParsedTriangle t;
    t.vertex[0] = a;
    t.vertex[1] = b;
    t.vertex[2] = c;
    t.texcoord[0] = ta;
    t.texcoord[1] = tb;
    t.texcoord[2] = tc;
    t.materialId = nMaterial;
    t.groupId = nGroup;
    return t;
}

// The list holds pointers, so the returned reference stays valid when further objects are added.
ParsedObject& AddObject(ParsedMesh& parsed, const char* pName)
{
    parsed.objects.emplace_back(new ParsedObject());
    parsed.objects.back()->name = pName;
    return *parsed.objects.back();
}

// Takes the parsed file by non-const reference because building changes it: the polygon lists are
// empty afterwards. Every surface also passes a topology check here, so the tests need not repeat
// it for the main mesh.
std::vector<std::shared_ptr<xgm::GSurface>> Build(ParsedMesh& parsed,
                                                  const std::shared_ptr<xgm::MaterialSet>& pSet = nullptr,
                                                  bool bCompact = false)
{
    std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces;
    parsed.BuildSurfaces(vSurfaces, pSet, bCompact);
    for (const auto& pSurface : vSurfaces) {
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(*pSurface->GetMesh(), false));
    }
    return vSurfaces;
}

// Copies the corners so that gtest can compare and print them. The starting corner counts: {1, 2,
// 0} does not equal {0, 1, 2}.
std::vector<unsigned> Corners(const xgm::VFTriangleMesh& mesh, unsigned tID)
{
    const unsigned* p = mesh.GetTriangle(tID);
    return {p[0], p[1], p[2]};
}

TEST(ParsedMeshTest, OneObjectKeepsEveryVertexInFileOrder)
{
    ParsedMesh parsed;
    AddVertices(parsed, 6);
    ParsedObject& obj = AddObject(parsed, "only");
    obj.triangles.push_back(Tri(4, 2, 5));

    const auto vSurfaces = Build(parsed);
    ASSERT_EQ(vSurfaces.size(), 1u);
    EXPECT_EQ(vSurfaces[0]->GetName(), "only");
    const xgm::VFTriangleMesh& mesh = *vSurfaces[0]->GetMesh();
    // Three of the six vertices are in no triangle and are still kept. With a single object, mesh
    // ids therefore equal file indices, and the corners below come through unchanged.
    ASSERT_EQ(mesh.GetVertexCount(), 6u);
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(mesh.GetVertexRef(i), parsed.vertices[i].position) << i;
    }
    EXPECT_EQ(Corners(mesh, 0), (std::vector<unsigned>{4, 2, 5}));
    // The triangle has material -1 and no texture corners, so neither a material set nor a UV
    // layer may appear.
    EXPECT_FALSE(vSurfaces[0]->GetMaterialSet());
    EXPECT_EQ(vSurfaces[0]->GetUVLayerCount(), 0u);
}

TEST(ParsedMeshTest, SeveralObjectsNumberTheirVerticesByFirstUse)
{
    ParsedMesh parsed;
    AddVertices(parsed, 7);
    AddObject(parsed, "a").triangles.push_back(Tri(5, 3, 6));
    AddObject(parsed, "empty");
    ParsedObject& b = AddObject(parsed, "b");
    b.triangles.push_back(Tri(2, 0, 1));
    b.triangles.push_back(Tri(1, 0, 4));

    const auto vSurfaces = Build(parsed);
    ASSERT_EQ(vSurfaces.size(), 2u);  // the object without faces gives nothing
    EXPECT_EQ(vSurfaces[0]->GetName(), "a");
    EXPECT_EQ(vSurfaces[1]->GetName(), "b");

    const xgm::VFTriangleMesh& ma = *vSurfaces[0]->GetMesh();
    EXPECT_EQ(ma.GetVertexCount(), 3u);
    EXPECT_EQ(ma.GetVertexRef(0), parsed.vertices[5].position);
    EXPECT_EQ(ma.GetVertexRef(2), parsed.vertices[6].position);
    // Corners 5, 3, 6 are met in that order and become 0, 1, 2.
    EXPECT_EQ(Corners(ma, 0), (std::vector<unsigned>{0, 1, 2}));

    const xgm::VFTriangleMesh& mb = *vSurfaces[1]->GetMesh();
    EXPECT_EQ(mb.GetVertexCount(), 4u);
    EXPECT_EQ(mb.GetVertexRef(0), parsed.vertices[2].position);
    EXPECT_EQ(mb.GetVertexRef(3), parsed.vertices[4].position);
    // The first triangle of b numbers 2, 0, 1 as 0, 1, 2, and file vertex 4 then comes as 3. The
    // second triangle (1, 0, 4) thus reads (2, 1, 3).
    EXPECT_EQ(Corners(mb, 1), (std::vector<unsigned>{2, 1, 3}));
}

TEST(ParsedMeshTest, NormalsAreTakenOnlyWhenThereIsOnePerVertex)
{
    struct Case
    {
        unsigned nNormals;
        bool bTaken;
    };
    // The count has to match the three vertices exactly. One normal too many is refused just like
    // one too few.
    for (const Case& c : {Case{3, true}, Case{4, false}, Case{2, false}, Case{0, false}}) {
        ParsedMesh parsed;
        AddVertices(parsed, 3);
        for (unsigned i = 0; i < c.nNormals; ++i) {
            // Lengths 0.25, 0.5, 0.75 and so on: each vertex gets its own value, and a normal
            // rescaled to unit length on the way would fail the comparison.
            parsed.normals.push_back(Wm4::Vector3f(1.0f, 0.0f, 0.0f) * static_cast<float>(i + 1) * 0.25f);
        }
        ParsedTriangle t = Tri(0, 1, 2);
        t.normal[0] = t.normal[1] = t.normal[2] = 0;  // face normal indices are not consulted
        AddObject(parsed, "n").triangles.push_back(t);
        const auto vSurfaces = Build(parsed);
        ASSERT_EQ(vSurfaces.size(), 1u);
        for (unsigned v = 0; v < 3; ++v) {
            Wm4::Vector3f p, n;
            vSurfaces[0]->GetMesh()->GetVertex(v, p, &n);
            // Without usable normals +z is expected, which is also the side this triangle faces:
            // its corners (0, 0), (1, 1), (2, 4) turn counter-clockwise.
            const Wm4::Vector3f expected = c.bTaken ? parsed.normals[v] : Wm4::Vector3f(0.0f, 0.0f, 1.0f);
            EXPECT_EQ(n, expected) << c.nNormals << " normals, vertex " << v;
        }
    }
}

TEST(ParsedMeshTest, ColoursAndFaceGroupsCarryOver)
{
    ParsedMesh parsed;
    AddVertices(parsed, 4);
    parsed.vertices[2].colour = Wm4::Vector4f(0.5f, 0.25f, 0.0f, 1.0f);
    ParsedObject& obj = AddObject(parsed, "g");
    obj.triangles.push_back(Tri(0, 1, 2, -1, 7));
    obj.triangles.push_back(Tri(0, 2, 3, -1, 3));
    obj.triangles.push_back(Tri(0, 9, 3));  // a vertex index beyond the file: skipped
    obj.triangles.push_back(Tri(1, 1, 3));  // a repeated corner: skipped

    const auto vSurfaces = Build(parsed);
    ASSERT_EQ(vSurfaces.size(), 1u);
    xgm::VFTriangleMesh& mesh = *vSurfaces[0]->GetMesh();
    EXPECT_EQ(mesh.GetTriangleCount(), 2u);
    EXPECT_EQ(mesh.GetTriangleGroup(0), 7u);
    EXPECT_EQ(mesh.GetTriangleGroup(1), 3u);
    // One above the highest group in use: 7 and 3 give 8.
    EXPECT_EQ(mesh.GetNextGroupID(), 8u);
    Wm4::Vector4f colour;
    mesh.GetVertexColor(2, colour);
    EXPECT_EQ(colour, parsed.vertices[2].colour);
    mesh.GetVertexColor(1, colour);
    // A vertex whose colour was not set in the parsed file reads as white with full alpha.
    EXPECT_EQ(colour, Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f));
}

TEST(ParsedMeshTest, PolygonsBecomeFansAfterTheTriangles)
{
    ParsedMesh parsed;
    AddVertices(parsed, 8);
    ParsedObject& obj = AddObject(parsed, "p");
    obj.triangles.push_back(Tri(5, 6, 7));
    ParsedPolygon pentagon;
    pentagon.vertices = {0, 1, 2, 3, 4};
    // The index lists run parallel to the corners, so a polygon without normals or texture corners
    // still needs one kNone for each corner.
    pentagon.normals.assign(5, kNone);
    pentagon.texcoords.assign(5, kNone);
    pentagon.groupId = 2;
    ParsedPolygon twoCorners;
    twoCorners.vertices = {5, 6};
    twoCorners.normals.assign(2, kNone);
    twoCorners.texcoords.assign(2, kNone);
    obj.polygons = {pentagon, twoCorners};

    const auto vSurfaces = Build(parsed);
    // The polygons are used up by the build, so obj no longer holds them.
    EXPECT_TRUE(obj.polygons.empty());
    ASSERT_EQ(vSurfaces.size(), 1u);
    const xgm::VFTriangleMesh& mesh = *vSurfaces[0]->GetMesh();
    // One plain triangle and 5 - 2 = 3 from the pentagon. The polygon with two corners adds
    // nothing.
    ASSERT_EQ(mesh.GetTriangleCount(), 4u);
    EXPECT_EQ(Corners(mesh, 0), (std::vector<unsigned>{5, 6, 7}));
    EXPECT_EQ(Corners(mesh, 1), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Corners(mesh, 2), (std::vector<unsigned>{0, 2, 3}));
    EXPECT_EQ(Corners(mesh, 3), (std::vector<unsigned>{0, 3, 4}));
    // Fan triangles inherit the group of their polygon, down to the last one.
    EXPECT_EQ(mesh.GetTriangleGroup(3), 2u);
}

TEST(ParsedMeshTest, TextureCornersMakeAUVLayerWithMaterialsAsGroups)
{
    ParsedMesh parsed;
    AddVertices(parsed, 4);
    for (int i = 0; i < 5; ++i) {
        parsed.texcoords.push_back(Wm4::Vector3f(0.1f * i, 0.2f * i, 0.0f));
    }
    ParsedObject& obj = AddObject(parsed, "uv");
    // Material 4 and face group 0 differ on purpose: the layer has to take its group from the
    // material.
    obj.triangles.push_back(Tri(0, 1, 2, 4, 0, 3, 1, 0));
    obj.triangles.push_back(Tri(0, 2, 3, 4, 0, 3, 1, 0));  // the same texture corners again
    obj.triangles.push_back(Tri(1, 3, 2, 1, 0, 0, kNone, 1));  // a missing texture corner
    // Material 1 with texture corners 2, 2, 1. It gives no UV triangle, but it is the first to
    // name texcoord 2, which therefore still becomes UV vertex 3. Texcoord 4 is named by no face
    // and gets no vertex.
    obj.triangles.push_back(Tri(3, 1, 0, 1, 0, 2, 2, 1));  // a repeated texture corner

    const auto vSurfaces = Build(parsed);
    ASSERT_EQ(vSurfaces.size(), 1u);
    const auto& pSurface = vSurfaces[0];
    ASSERT_EQ(pSurface->GetUVLayerCount(), 1u);
    xgm::UVLayerMesh* pLayer = pSurface->GetUVLayer(0, false);
    EXPECT_TRUE(MeshDebug::CheckMeshTopology(*pLayer, false));
    // UV vertices in order of first use: texcoords 3, 1, 0, 2.
    ASSERT_EQ(pLayer->GetVertexCount(), 4u);
    EXPECT_EQ(pLayer->GetVertexRef(0), parsed.texcoords[3]);
    EXPECT_EQ(pLayer->GetVertexRef(3), parsed.texcoords[2]);
    EXPECT_EQ(pLayer->GetMaxVertexID(), 4u);
    ASSERT_EQ(pLayer->GetTriangleCount(), 2u);
    ASSERT_TRUE(pLayer->IsTriangle(0));
    ASSERT_TRUE(pLayer->IsTriangle(1));
    // UV triangles keep the ids of their surface triangles, so a face without three different
    // texture corners leaves its id free in the layer and does not shift later ones.
    EXPECT_FALSE(pLayer->IsTriangle(2));
    EXPECT_EQ(Corners(*pLayer, 0), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Corners(*pLayer, 1), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(pLayer->GetTriangleGroup(0), 4u);
    // Faces name materials but the file has no set: the layer brings an empty one.
    ASSERT_TRUE(pSurface->GetMaterialSet());
    EXPECT_EQ(pSurface->GetMaterialSet()->GetMaterialCount(), 0u);
}

TEST(ParsedMeshTest, RepeatedTextureTriplesOnTheOnlyThreeCoordinates)
{
    ParsedMesh parsed;
    AddVertices(parsed, 4);
    for (int i = 0; i < 3; ++i) {
        parsed.texcoords.push_back(Wm4::Vector3f(static_cast<float>(i), 1.0f, 0.0f));
    }
    ParsedObject& obj = AddObject(parsed, "uv3");
    obj.triangles.push_back(Tri(0, 1, 2, 0, 0, 0, 1, 2));
    obj.triangles.push_back(Tri(0, 2, 3, 0, 0, 0, 1, 2));
    // With this one, all three faces lie on the same three UV vertices, so each UV edge has three
    // triangles. The layer has to keep them all, with the third still running 2, 1, 0.
    obj.triangles.push_back(Tri(1, 3, 2, 0, 0, 2, 1, 0));  // the same corners, other way round

    const auto vSurfaces = Build(parsed);
    ASSERT_EQ(vSurfaces.size(), 1u);
    ASSERT_EQ(vSurfaces[0]->GetUVLayerCount(), 1u);
    const xgm::UVLayerMesh& layer = *vSurfaces[0]->GetUVLayer(0, false);
    EXPECT_TRUE(MeshDebug::CheckMeshTopology(layer, false));
    EXPECT_EQ(layer.GetVertexCount(), 3u);
    ASSERT_EQ(layer.GetTriangleCount(), 3u);
    EXPECT_EQ(Corners(layer, 1), (std::vector<unsigned>{0, 1, 2}));
    EXPECT_EQ(Corners(layer, 2), (std::vector<unsigned>{2, 1, 0}));
}

TEST(ParsedMeshTest, MaterialSetsAreSharedOrCompacted)
{
    auto pSet = std::make_shared<xgm::MaterialSet>();
    for (int i = 0; i < 6; ++i) {
        // The expected ids below rely on the six materials getting the ids 0 to 5 in order of
        // creation.
        ASSERT_TRUE(pSet->CreateMaterial("m" + std::to_string(i)));
    }
    struct Case
    {
        std::vector<int32_t> vMaterials;
        bool bCompact;
        bool bHasSet;
        std::vector<int32_t> vExpectedIDs;  // when compacted
    };
    // Compacting keeps each used material once, in ascending order and under its old id: {5, 2, 5}
    // gives {2, 5} and not {0, 1}. Faces that all have -1 get no set, while material 0 counts as a
    // real one.
    const Case cases[] = {
        {{5, 2, 5}, true, true, {2, 5}},
        {{5, 2}, false, true, {}},
        {{-1, -1}, false, false, {}},
        {{-1, 3}, true, true, {3}},
        {{0}, true, true, {0}},
    };
    for (const Case& c : cases) {
        ParsedMesh parsed;
        AddVertices(parsed, 4);
        ParsedObject& obj = AddObject(parsed, "m");
        for (size_t i = 0; i < c.vMaterials.size(); ++i) {
            // Triangles turn around vertex 0: i = 0, 1, 2 give (0, 1, 2), (0, 2, 3) and (0, 3, 1).
            obj.triangles.push_back(Tri(0, static_cast<uint32_t>(1 + i % 3), static_cast<uint32_t>(1 + (i + 1) % 3),
                                        c.vMaterials[i]));
        }
        const auto vSurfaces = Build(parsed, pSet, c.bCompact);
        ASSERT_EQ(vSurfaces.size(), 1u);
        const auto pGot = vSurfaces[0]->GetMaterialSet();
        ASSERT_EQ(static_cast<bool>(pGot), c.bHasSet);
        if (!pGot) {
            continue;
        }
        if (!c.bCompact) {
            // Pointer equality: without compacting, the surface shares the caller's set and holds
            // no copy of it.
            EXPECT_EQ(pGot, pSet);
            continue;
        }
        // Compacting has to produce a separate set, as the caller's may serve other surfaces that
        // use all six materials.
        EXPECT_NE(pGot, pSet);
        std::vector<int32_t> vIDs;
        for (const auto& pMaterial : pGot->GetMaterials()) {
            vIDs.push_back(pMaterial->GetID());
        }
        EXPECT_EQ(vIDs, c.vExpectedIDs);
    }
}

}  // namespace

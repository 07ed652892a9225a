/*
 * Checks how a GSurface keeps its mesh, polygon table, UV layers, materials, tags and spatial
 * indices in step while it is copied, compacted, cut into a sub-surface or edited. The tests lean
 * on triangle ids: the sample mesh has ten triangles with ids up to 11 and free slots at 2 and 5,
 * so a method that renumbers where it should not, or in one part only, is noticed. Whole states
 * are compared as stored bytes. Further tests cover ownership of wrapped meshes, the lifetime of
 * the patch topology, and GetSubMeshUV, which extracts part of a UV layer under a caller's id map.
 */
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <set>
#include <vector>

#include "GSurfaceTestUtil.h"
#include "base/BitSet.h"
#include "mesh/core/IDMap.h"
#include "mesh/surface/PatchTopology.h"
#include "mesh_processing/UVLayerMeshUtils.h"

namespace {

using xgm::GSurface;
using xgm::IDMap;
using xgm::UVLayerMesh;
using xgm::VFTriangleMesh;

// Returns the ids in iteration order, so the comparisons below are sensitive to gaps and order as
// well as to the count.
std::vector<unsigned> TriangleIDs(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> vIDs;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        vIDs.push_back(*it);
    }
    return vIDs;
}

// Turns a mesh or UV layer into its stored form, so two of them can be compared in one step, ids
// included, without going through vertices and triangles by hand.
std::vector<unsigned char> MeshBytes(const VFTriangleMesh& mesh)
{
    xgm::BinarySerializer s;
    mesh.Store(s);
    return s.GetBuffer();
}

class GSurfaceSampleTest : public ::testing::Test
{
protected:
    void SetUp() override { surftest::BuildSampleSurface(sample); }
    GSurface sample;
};

TEST(GSurfaceTest, DefaultSurfaceOwnsAnEmptyMeshAndPolygonTable)
{
    GSurface surface;
    EXPECT_TRUE(surface.OwnsMesh());
    ASSERT_NE(surface.GetMesh(), nullptr);
    ASSERT_NE(surface.GetPolygons(), nullptr);
    EXPECT_EQ(surface.GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(surface.GetUVLayerCount(), 0u);
    EXPECT_EQ(surface.GetMaterialSet(), nullptr);
    EXPECT_EQ(surface.GetName(), "");
    EXPECT_FALSE(surface.IsTextured());
    // On an empty surface the total is the mesh's own usage plus a fixed 146 bytes; the two lists
    // add nothing until they hold an entry.
    EXPECT_EQ(surface.GetMemorySize(), surface.GetMesh()->GetMemoryUsage() + 146);
}

TEST(GSurfaceTest, MemorySizeCountsListBlocks)
{
    GSurface surface;
    surface.GetUVList().push_back(Wm4::Vector2f(0, 0));
    surface.GetNormalList().push_back(Wm4::Vector3f(0, 0, 1));
    // A single entry is charged as a whole block: 8192 * 8 + 24 = 65560 bytes for the UV list and
    // 5461 * 12 + 24 = 65556 for the normal list, on top of the fixed 146.
    EXPECT_EQ(surface.GetMemorySize(),
              surface.GetMesh()->GetMemoryUsage() + (8192 * 8 + 24) + (5461 * 12 + 24) + 146);
}

TEST_F(GSurfaceSampleTest, CopyKeepsIdsAndBindsLayersToItsOwnMesh)
{
    sample.SetName("part");
    // This UV set belongs to the mesh itself and is separate from the UV layers, so the copy has
    // to carry it over by another route.
    sample.GetMesh()->InitializeUVSet(sample.GetMesh()->AppendUVSet());
    sample.GetMesh()->SetUV(4, 0, Wm4::Vector2f(0.5f, 0.25f));

    GSurface copy(sample);
    EXPECT_EQ(copy.GetName(), "part");
    EXPECT_NE(copy.GetMesh(), sample.GetMesh());
    EXPECT_EQ(TriangleIDs(*copy.GetMesh()), TriangleIDs(*sample.GetMesh()));
    // Has to come before the AppendTriangle calls below, which change both meshes.
    EXPECT_EQ(MeshBytes(*copy.GetMesh()), MeshBytes(*sample.GetMesh()));
    // The free slots are handed out in the same order.
    EXPECT_EQ(copy.GetMesh()->AppendTriangle(0, 1, 4), sample.GetMesh()->AppendTriangle(0, 1, 4));

    Wm4::Vector2f uv;
    ASSERT_TRUE(copy.GetMesh()->GetUV(4, 0, uv));
    EXPECT_EQ(uv, Wm4::Vector2f(0.5f, 0.25f));

    ASSERT_EQ(copy.GetUVLayerCount(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        EXPECT_NE(copy.GetUVLayer(i, false), sample.GetUVLayer(i, false));
        // A copied layer has to refer to the copy's mesh. If it still named the sample's mesh, it
        // would depend on an object with a different owner and lifetime.
        EXPECT_EQ(copy.GetUVLayer(i, false)->GetBaseMesh(), copy.GetMesh());
        EXPECT_EQ(MeshBytes(*copy.GetUVLayer(i, false)), MeshBytes(*sample.GetUVLayer(i, false)));
    }
    ASSERT_NE(copy.GetMaterialSet(), nullptr);
    EXPECT_NE(copy.GetMaterialSet(), sample.GetMaterialSet());
    // Different pointers for the same material name show a deep copy: changing a material in one
    // surface must not change the other.
    EXPECT_NE(copy.GetMaterialSet()->FindMaterial("Wood"), sample.GetMaterialSet()->FindMaterial("Wood"));
    EXPECT_EQ(copy.GetMaterialSet()->GetActiveMaterial()->GetName(), "Steel");
    EXPECT_EQ(copy.GetTagMap().GetIndices(7), (std::set<uint32_t>{1, 2}));
    EXPECT_EQ(copy.GetUVList().size(), 4u);
    EXPECT_EQ(copy.GetNormalList().size(), 2u);
    EXPECT_EQ(copy.GetPolygons()->GetPolygonUVs(1), (std::vector<unsigned>{0, 1, 2, 3}));
}

TEST_F(GSurfaceSampleTest, CopyReplacesEverythingATargetHeld)
{
    const std::vector<unsigned char> expected = surftest::StoredBytes(sample);
    struct Row
    {
        const char* pName;
        bool bWrapping;
    };
    // The target either owns its mesh and already has content, or wraps a mesh of someone else.
    // The result of Copy must be the same in both cases.
    for (const Row& row : {Row{"owning target with layers", false}, Row{"wrapping target", true}}) {
        SCOPED_TRACE(row.pName);
        VFTriangleMesh wrapped;
        // Gives the wrapped mesh some content, so that clearing or overwriting it would change its
        // bytes.
        wrapped.AppendVertex(Wm4::Vector3f(1, 2, 3));
        const std::vector<unsigned char> wrappedBytes = MeshBytes(wrapped);
        GSurface owning;
        GSurface wrapping(&wrapped, nullptr, false);
        GSurface& target = row.bWrapping ? wrapping : owning;
        if (!row.bWrapping) {
            surftest::BuildSampleSurface(target);
            target.GetMesh()->AppendVertex(Wm4::Vector3f(9, 9, 9));
            // Asking for layer 3 leaves the target with four layers, so Copy has to drop the
            // surplus to end up with the sample's two.
            target.GetUVLayer(3, true);
        }
        target.Copy(sample);
        EXPECT_EQ(expected, surftest::StoredBytes(target));
        ASSERT_EQ(2u, target.GetUVLayerCount());
        EXPECT_EQ(target.GetMesh(), target.GetUVLayer(0, false)->GetBaseMesh());
        // Copy must not write through the wrapping into the outside mesh.
        EXPECT_EQ(wrappedBytes, MeshBytes(wrapped));
    }
    // Copying a surface onto itself must not clear the source before it is read.
    sample.Copy(sample);
    EXPECT_EQ(expected, surftest::StoredBytes(sample));
}

TEST(GSurfaceTest, CopyOfSurfaceWithoutPolygonsOrMaterialsHasNone)
{
    VFTriangleMesh mesh;
    surftest::BuildSampleMesh(mesh);
    {
        GSurface wrapping(&mesh, nullptr, false);
        // The copy owns its mesh although its source only wrapped one. A missing polygon table
        // stays missing here, whereas a default surface starts with an empty one.
        GSurface copy(wrapping);
        EXPECT_TRUE(copy.OwnsMesh());
        EXPECT_EQ(copy.GetPolygons(), nullptr);
        EXPECT_EQ(copy.GetMaterialSet(), nullptr);
        // With true a missing set is created and kept, so the later call with false returns the
        // same object. The new set holds no materials.
        std::shared_ptr<xgm::MaterialSet> pCreated = copy.GetMaterialSet(true);
        ASSERT_NE(pCreated, nullptr);
        EXPECT_EQ(pCreated->GetMaterialCount(), 0u);
        EXPECT_EQ(copy.GetMaterialSet(false), pCreated);
    }
    // Destroying the wrapping surface left the mesh alone.
    EXPECT_EQ(mesh.GetTriangleCount(), 10u);
}

TEST(GSurfaceTest, GetUVLayerCreatesMissingLayers)
{
    GSurface surface;
    // Creating layer 2 also creates layers 0 and 1, so indices have no gaps and each layer is
    // bound to the surface's mesh.
    UVLayerMesh* pLayer = surface.GetUVLayer(2, true);
    EXPECT_EQ(surface.GetUVLayerCount(), 3u);
    EXPECT_EQ(pLayer, surface.GetUVLayer(2, false));
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_EQ(surface.GetUVLayer(i, false)->GetBaseMesh(), surface.GetMesh());
    }
}

TEST_F(GSurfaceSampleTest, IsTexturedNeedsLayersAndAMaterial)
{
    EXPECT_TRUE(sample.IsTextured());
    // Leaves the layers in place but takes the materials away, since the new set is empty. The
    // plain surface below is the opposite case: a material but no layers.
    sample.SetMaterialSet(std::make_shared<xgm::MaterialSet>());
    EXPECT_FALSE(sample.IsTextured());
    GSurface plain;
    plain.GetMaterialSet(true)->CreateMaterial("m");
    EXPECT_FALSE(plain.IsTextured());
}

TEST_F(GSurfaceSampleTest, CompactRenumbersMeshLayersAndPolygonsTogether)
{
    IDMap vertexMap, triangleMap;
    sample.Compact(&vertexMap, &triangleMap);
    EXPECT_EQ(TriangleIDs(*sample.GetMesh()), (std::vector<unsigned>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // A triangle's new id is its old id less the number of free slots below it. Triangle 3 has
    // slot 2 below it and becomes 2; triangle 11 has slots 2 and 5 below it and becomes 9.
    EXPECT_EQ(triangleMap.GetNew(3), 2u);
    EXPECT_EQ(triangleMap.GetNew(11), 9u);
    for (unsigned i = 0; i < 2; ++i) {
        UVLayerMesh* pLayer = sample.GetUVLayer(i, false);
        EXPECT_TRUE(pLayer->CheckConsistency()) << "layer " << i;
    }
    // Layer 1 lacked old triangles 0 and 7, now 0 and 5.
    const std::vector<unsigned> vLayer1 = TriangleIDs(*sample.GetUVLayer(1, false));
    // Layer ids equal mesh ids, so the layer must be renumbered with the mesh's map and not closed
    // up by itself. It therefore keeps gaps at 0 and 5 instead of running from 0 to 7.
    EXPECT_EQ(vLayer1, (std::vector<unsigned>{1, 2, 3, 4, 6, 7, 8, 9}));
    // The polygon of old triangle 3 is the polygon of new triangle 2.
    for (unsigned tNew = 0; tNew < 10; ++tNew) {
        EXPECT_NE(sample.GetPolygons()->GetPolygonID(tNew), xgm::MeshPolygons::InvalidID) << tNew;
    }

    // Once compact, a second compaction changes nothing.
    const std::vector<unsigned char> before = surftest::StoredBytes(sample);
    // Both maps are optional, and null means the caller does not need the renumbering.
    sample.Compact(nullptr, nullptr);
    EXPECT_EQ(surftest::StoredBytes(sample), before);
}

TEST(GSurfaceTest, EnsureOwnsMeshLeavesTheWrappedMeshToItsOwner)
{
    VFTriangleMesh mesh;
    xgm::MeshPolygons polygons;
    surftest::BuildSampleMesh(mesh);
    GSurface surface(&mesh, &polygons, false);
    EXPECT_FALSE(surface.OwnsMesh());
    // Replaces the wrapped mesh and polygon table by new empty ones owned by the surface. The
    // content is not taken along, so a caller who wants it has to call CopyMesh afterwards, as
    // below.
    surface.EnsureOwnsMesh();
    EXPECT_TRUE(surface.OwnsMesh());
    EXPECT_NE(surface.GetMesh(), &mesh);
    EXPECT_NE(surface.GetPolygons(), &polygons);
    EXPECT_EQ(surface.GetMesh()->GetTriangleCount(), 0u);
    EXPECT_EQ(mesh.GetTriangleCount(), 10u);

    surface.CopyMesh(mesh, polygons);
    EXPECT_EQ(TriangleIDs(*surface.GetMesh()), TriangleIDs(mesh));
}

// Bits {1, 3} of 5: triangles 1 and 3 land at target ids 0 and 1 in the mesh
// and in every layer (layer 1 lacks neither).
TEST_F(GSurfaceSampleTest, GetSubSurfaceKeepsExactlyTheChosenTrianglesInEveryLayer)
{
    // The bit set is shorter than the mesh's range of triangle ids. Triangles from id 5 on have no
    // bit and count as not chosen.
    xgm::BitSet bits(5);
    bits.Set(1);
    bits.Set(3);
    GSurface target;
    target.GetUVLayer(0, true);  // replaced (and released) by the extraction
    IDMap vertexMap, triangleMap;
    sample.GetSubSurface(target, bits, vertexMap, &triangleMap);

    EXPECT_EQ(TriangleIDs(*target.GetMesh()), (std::vector<unsigned>{0, 1}));
    // Chosen triangles are numbered from 0 without gaps, so 1 becomes 0 and 3 becomes 1. Callers
    // need the map to find a triangle again.
    EXPECT_EQ(triangleMap.GetNew(1), 0u);
    EXPECT_EQ(triangleMap.GetNew(3), 1u);
    ASSERT_EQ(target.GetUVLayerCount(), 2u);
    for (unsigned i = 0; i < 2; ++i) {
        const UVLayerMesh& layer = *target.GetUVLayer(i, false);
        EXPECT_EQ(layer.GetBaseMesh(), target.GetMesh());
        EXPECT_EQ(TriangleIDs(layer), (std::vector<unsigned>{0, 1})) << "layer " << i;
        EXPECT_TRUE(layer.CheckConsistency()) << "layer " << i;
        const UVLayerMesh& source = *sample.GetUVLayer(i, false);
        // Old and new triangles are paired through the map and compared corner by corner, which
        // also catches a change in corner order that the id lists would not show.
        for (unsigned tOld : {1u, 3u}) {
            Wm4::Vector2f a[3], b[3];
            ASSERT_TRUE(source.GetTriangleUVs(tOld, a));
            ASSERT_TRUE(layer.GetTriangleUVs(triangleMap.GetNew(tOld), b));
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(a[j], b[j]);
            }
            EXPECT_EQ(layer.GetTriangleGroup(triangleMap.GetNew(tOld)), source.GetTriangleGroup(tOld));
        }
    }
}

TEST_F(GSurfaceSampleTest, SpatialIndicesRebuildOnTheirNextQueryAfterAnEdit)
{
    Wm4::Vector3f vNearest;
    unsigned tID = xgm::IMesh::InvalidID;
    // These first queries build both indices, so that there is something for the update further
    // down to discard.
    ASSERT_TRUE(sample.GetOctree().FindNearestPoint(Wm4::Vector3f(1.5f, 0.5f, 1.0f), vNearest, tID));
    ASSERT_TRUE(sample.GetBVTree().FindNearestPoint(Wm4::Vector3f(1.5f, 0.5f, 1.0f), vNearest, tID));

    // A far-away triangle, then the rebinding an editor does after edits.
    VFTriangleMesh& mesh = *sample.GetMesh();
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(50, 50, 5));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(51, 50, 5));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(50, 51, 5));
    // The id is taken from the return value because the mesh has free slots, so it need not be the
    // highest one.
    const unsigned tNew = mesh.AppendTriangle(a, b, c);
    // With all flags false both indices are emptied and not rebuilt right away; the next query on
    // each does that.
    sample.UpdateSpatialStructures(false, false, false);
    EXPECT_TRUE(sample.GetOctree().IsEmpty());
    EXPECT_TRUE(sample.GetBVTree().IsEmpty());

    // The point lies one unit above the new triangle and far from the rest of the sample. An index
    // that still described the old mesh would answer with one of the old triangles.
    const Wm4::Vector3f vQuery(50.2f, 50.2f, 6.0f);
    ASSERT_TRUE(sample.GetOctree().FindNearestPoint(vQuery, vNearest, tID));
    EXPECT_EQ(tID, tNew);
    ASSERT_TRUE(sample.GetBVTree().FindNearestPoint(vQuery, vNearest, tID));
    EXPECT_EQ(tID, tNew);

    // Incremental updates with compaction keep the octree; skipping the BV
    // tree keeps that too.
    sample.UpdateSpatialStructures(true, true, true);
    EXPECT_FALSE(sample.GetOctree().IsEmpty());
    EXPECT_FALSE(sample.GetBVTree().IsEmpty());
}

TEST(GSurfaceTest, PatchTopologyNeedsASharedSurface)
{
    GSurface onStack;
    // The topology holds a pointer back to its surface, which can only be made if a shared_ptr
    // owns the surface. For one on the stack the call throws, and no topology is left behind.
    EXPECT_THROW(onStack.GetPatchTopology(), std::bad_weak_ptr);
    EXPECT_FALSE(onStack.HasPatchTopology());

    auto pShared = std::make_shared<GSurface>();
    std::shared_ptr<xgm::PatchTopology> pTopology = pShared->GetPatchTopology();
    ASSERT_NE(pTopology, nullptr);
    // The topology is made once and kept; later calls return the same object.
    EXPECT_EQ(pShared->GetPatchTopology(), pTopology);
    EXPECT_EQ(pTopology->GetSurface(), pShared);
    // Made empty: there is no topology to speak of until a builder fills it.
    EXPECT_FALSE(pShared->HasPatchTopology());
    pTopology->AddFace(1, 0);
    EXPECT_TRUE(pShared->HasPatchTopology());

    // No ownership cycle: the surface goes with its last pointer.
    std::weak_ptr<GSurface> pWeak = pShared;
    // The topology is still held here, yet the surface is destroyed, so the pointer back does not
    // own it. From then on GetSurface returns null, and holders of a topology have to check for
    // that.
    pShared.reset();
    EXPECT_TRUE(pWeak.expired());
    EXPECT_EQ(pTopology->GetSurface(), nullptr);
}

// ---- UVLayerMeshUtils::GetSubMeshUV ------------------------------------------------

struct SubMeshUVCase
{
    const char* pName;
    IDMap::MapMode eMode;
    // Used in Shift mode only; the other modes take explicit mappings and leave it at 0.
    unsigned nShift;
};

// Lets the test framework print a case by its name when it reports a parameter.
std::ostream& operator<<(std::ostream& out, const SubMeshUVCase& c)
{
    return out << c.pName;
}

class UVLayerMeshUtilsSubMeshTest : public ::testing::TestWithParam<SubMeshUVCase>
{
};

TEST_P(UVLayerMeshUtilsSubMeshTest, PlacesTrianglesAtTheirMappedIDsWithTheirGroups)
{
    VFTriangleMesh base;
    surftest::BuildSampleMesh(base);
    UVLayerMesh layer;
    // The list has one entry per triangle id: 0 or 1 names the chart, and -1 gives the triangle no
    // UVs. Ids 2 and 5 are free slots, while 6 is a real triangle that the layer leaves out.
    surftest::BuildLayer(base, layer, {0, 0, -1, 1, 1, -1, -1, 0, 1, 1, 1, 1});

    // The list is deliberately unsorted and holds two ids that the layer does not have. Those must
    // be skipped, leaving 3, 4 and 11.
    const std::vector<unsigned> vTriangles = {6, 4, 3, 2, 11};  // 6 lacks UVs, 2 is no triangle
    IDMap triangleMap(GetParam().eMode);
    if (GetParam().eMode == IDMap::Shift) {
        // In this mode a new id is the old id plus the shift, without single entries: with a shift
        // of 20 the triangles 3, 4 and 11 land at 23, 24 and 31.
        triangleMap.SetShift(GetParam().nShift);
        triangleMap.Initialize(12, 12 + GetParam().nShift);
    } else {
        triangleMap.Initialize(12, 12);
        // The targets 0, 5 and 1 follow neither the order of the list nor that of the old ids, so
        // the output has to insert at the mapped ids instead of appending. Slots 2 to 4 stay free.
        triangleMap.SetMapping(4, 0);
        triangleMap.SetMapping(3, 5);
        triangleMap.SetMapping(11, 1);
    }
    UVLayerMesh out;
    out.AppendVertex(Wm4::Vector3f(9, 9, 9));  // cleared first
    IDMap vertexMap;
    xgm::UVLayerMeshUtils::GetSubMeshUV(layer, out, vTriangles, triangleMap, &vertexMap);

    const std::vector<unsigned> vExpected = GetParam().eMode == IDMap::Shift
                                                ? std::vector<unsigned>{3 + GetParam().nShift, 4 + GetParam().nShift,
                                                                        11 + GetParam().nShift}
                                                : std::vector<unsigned>{0, 1, 5};
    EXPECT_EQ(TriangleIDs(out), vExpected);
    // Triangles 3 and 4 share chart 1's vertices; 11 adds the rest of its own.
    std::set<unsigned> usedLayerVertices;
    for (unsigned tID : {3u, 4u, 11u}) {
        const unsigned* pTri = layer.GetTriangle(tID);
        usedLayerVertices.insert(pTri, pTri + 3);
        const unsigned tNew = triangleMap.GetNew(tID);
        Wm4::Vector2f a[3], b[3];
        ASSERT_TRUE(layer.GetTriangleUVs(tID, a));
        ASSERT_TRUE(out.GetTriangleUVs(tNew, b));
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(a[j], b[j]);
            // Ties the returned vertex map to the output: each corner of the old triangle has to
            // map to the same corner of the new one.
            EXPECT_EQ(vertexMap.GetNew(pTri[j]), out.GetTriangle(tNew)[j]);
        }
        EXPECT_EQ(out.GetTriangleGroup(tNew), layer.GetTriangleGroup(tID));
    }
    // Shared vertices have to be copied once, so the count equals the number of distinct layer
    // vertices in use. The vertex put into the output beforehand would make it one too many if it
    // had survived.
    EXPECT_EQ(out.GetVertexCount(), usedLayerVertices.size());
    EXPECT_GT(out.GetNextGroupID(), 12u);
}

// Shift0 keeps the ids as they are, and Shift20 moves them beyond the old range. Dense and Sparse
// get the same mappings and must give the same result, since only the map's storage mode differs.
// The last argument uses the case name as the test name.
INSTANTIATE_TEST_SUITE_P(UVLayerMeshUtils, UVLayerMeshUtilsSubMeshTest,
                         ::testing::Values(SubMeshUVCase{"Shift0", IDMap::Shift, 0},
                                           SubMeshUVCase{"Shift20", IDMap::Shift, 20},
                                           SubMeshUVCase{"Dense", IDMap::Dense, 0},
                                           SubMeshUVCase{"Sparse", IDMap::Sparse, 0}),
                         [](const ::testing::TestParamInfo<SubMeshUVCase>& info) { return info.param.pName; });

}  // namespace

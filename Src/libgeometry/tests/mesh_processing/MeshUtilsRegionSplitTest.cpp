// Splitting a region off along its border loops and non-manifold chains: the
// duplicated vertices, which triangles use them, the rewritten loops and
// chains, the map, and the cases in which nothing is split.

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "RegionTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "base/BitSet.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using regiontest::GridBlock;
using xgm::IDMap;
using xgm::IMesh;

// The region's loops (records form) and the flag set built from them, as the
// extrusion operator builds its inputs.
struct RegionInputs
{
    std::vector<std::vector<unsigned>> vLoops;
    xgm::BitSet flags;
    xgm::VFTriangleMesh copy;
};

void PrepareRegion(xgm::VFTriangleMesh& mesh, const std::set<unsigned>& region, RegionInputs& inputs)
{
    std::vector<MeshUtils::ROIBoundaryLoop> vRecords;
    MeshUtils::FindROIBoundaryLoops(mesh, region, vRecords);
    inputs.flags.Resize(vRecords.size());
    for (size_t i = 0; i < vRecords.size(); ++i) {
        inputs.vLoops.push_back(vRecords[i].vLoop);
        inputs.flags.Set(i, vRecords[i].bHasMeshBoundaryEdge || vRecords[i].bTouchesMeshBoundary);
    }
    MeshUtils::GetSubMesh(mesh, inputs.copy, std::vector<unsigned>(region.begin(), region.end()), nullptr, nullptr,
                          false);
}

class RegionSplitMaps : public ::testing::TestWithParam<IDMap::MapMode>
{
};

TEST_P(RegionSplitMaps, SquarePatchGetsItsOwnBorder)
{
    // The 2 x 2 cell patch in the middle of a 4 x 4 grid: one border loop of 8
    // vertices. The region copy holds 9 vertices, far fewer than the mesh ids
    // the map records.
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 4, 4);
    const std::set<unsigned> region = GridBlock(4, 1, 2, 1, 2);
    RegionInputs inputs;
    PrepareRegion(mesh, region, inputs);
    ASSERT_EQ(inputs.vLoops.size(), 1u);
    ASSERT_EQ(inputs.vLoops[0].size(), 8u);
    ASSERT_EQ(inputs.copy.GetMaxVertexID(), 9u);
    const std::set<unsigned> oldBorder(inputs.vLoops[0].begin(), inputs.vLoops[0].end());
    const unsigned nVerticesBefore = mesh.GetVertexCount();

    MeshUtils::RegionSplit split(inputs.copy, region, inputs.flags, mesh, inputs.vLoops);
    EXPECT_TRUE(split.GetChains().empty());
    IDMap map(GetParam());
    map.Initialize(4, 4);
    map.SetMapping(1, 2);  // stale content, emptied by the split
    std::vector<std::vector<unsigned>> vSplitLoops;
    ASSERT_TRUE(split.Split(vSplitLoops, map));
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    EXPECT_EQ(mesh.GetVertexCount(), nVerticesBefore + 8);
    ASSERT_EQ(vSplitLoops.size(), 1u);
    ASSERT_EQ(vSplitLoops[0].size(), 8u);
    std::set<unsigned> newBorder;
    for (size_t k = 0; k < 8; ++k) {
        const unsigned vOld = inputs.vLoops[0][k];
        const unsigned vNew = vSplitLoops[0][k];
        EXPECT_GE(vNew, nVerticesBefore) << k;
        EXPECT_EQ(map.GetNew(vOld), vNew) << k;
        EXPECT_EQ(map.GetOld(vNew), vOld) << k;
        EXPECT_EQ(mesh.GetVertexRef(vNew), mesh.GetVertexRef(vOld)) << k;
        EXPECT_TRUE(mesh.IsVertexFlagSet(vNew, 1) && mesh.IsVertexFlagSet(vOld, 1)) << k;
        newBorder.insert(vNew);
    }
    for (unsigned vID = 0; vID < nVerticesBefore; ++vID) {
        if (oldBorder.count(vID) == 0) {
            EXPECT_EQ(map.GetNew(vID), vID) << vID;
        }
    }

    // The patch uses only the copies along its border, the rest only the originals.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const bool bInPatch = region.count(*it) != 0;
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(oldBorder.count(t[j]) != 0, !bInPatch && oldBorder.count(t[j]) != 0) << *it;
            EXPECT_EQ(newBorder.count(t[j]) != 0, bInPatch && newBorder.count(t[j]) != 0) << *it;
        }
    }
    // Both rims are now boundary loops of the mesh.
    EXPECT_TRUE(mesh.IsValidBoundaryLoop(inputs.vLoops[0]));
    EXPECT_TRUE(mesh.IsValidBoundaryLoop(vSplitLoops[0]));
}

INSTANTIATE_TEST_SUITE_P(Modes, RegionSplitMaps, ::testing::Values(IDMap::Dense, IDMap::Sparse),
                         [](const ::testing::TestParamInfo<IDMap::MapMode>& info) {
                             return std::string(info.param == IDMap::Dense ? "Dense" : "Sparse");
                         });

// Regions that are not split: the call is false and neither the mesh nor the
// map changes.
struct NoSplitCase
{
    const char* pName;
    unsigned i0, i1, j0, j1;      // block of cells of a 3 x 3 grid
    bool bSecondaryGroups;        // every region triangle carries a secondary group
    IDMap::MapMode eMode;
};

void PrintTo(const NoSplitCase& c, std::ostream* pStream)
{
    *pStream << c.pName;
}

class RegionSplitRefused : public ::testing::TestWithParam<NoSplitCase>
{
};

TEST_P(RegionSplitRefused, ChangesNothing)
{
    const NoSplitCase& c = GetParam();
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 3);
    const std::set<unsigned> region = GridBlock(3, c.i0, c.i1, c.j0, c.j1);
    if (c.bSecondaryGroups) {
        for (unsigned t : region) {
            mesh.SetTriangleSecondaryGroup(t, 4);
        }
    }
    RegionInputs inputs;
    PrepareRegion(mesh, region, inputs);
    const auto trianglesBefore = regiontest::TriangleSets(mesh);
    const unsigned nVerticesBefore = mesh.GetVertexCount();

    MeshUtils::RegionSplit split(inputs.copy, region, inputs.flags, mesh, inputs.vLoops);
    IDMap map(c.eMode);
    map.Initialize(10, 10);
    map.SetMapping(3, 3);
    std::vector<std::vector<unsigned>> vSplitLoops;
    EXPECT_FALSE(split.Split(vSplitLoops, map));
    EXPECT_TRUE(vSplitLoops.empty());
    EXPECT_EQ(mesh.GetVertexCount(), nVerticesBefore);
    EXPECT_EQ(regiontest::TriangleSets(mesh), trianglesBefore);
    EXPECT_EQ(map.GetMode(), c.eMode);
    EXPECT_FALSE(map.m_bPassThrough);
    EXPECT_EQ(map.GetNew(3), 3u);
    EXPECT_EQ(map.GetOldSize(), 10u);
}

INSTANTIATE_TEST_SUITE_P(
    Regions, RegionSplitRefused,
    ::testing::Values(NoSplitCase{"LoopsOnMeshBoundary", 0, 2, 0, 2, false, IDMap::Dense},
                      NoSplitCase{"AllSecondaryGroups", 1, 1, 1, 1, true, IDMap::Dense},
                      NoSplitCase{"ShiftMapCannotHoldPairs", 1, 1, 1, 1, false, IDMap::Shift}),
    [](const ::testing::TestParamInfo<NoSplitCase>& info) { return std::string(info.param.pName); });

TEST(RegionSplit, ChainVerticesAreSplitToo)
{
    // The whole 4 x 2 grid with a wall standing on its middle line: the line is
    // a non-manifold chain. The grid's own loop lies on the mesh boundary.
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 4, 2);
    std::set<unsigned> region;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        region.insert(t);
    }
    std::vector<unsigned> vWall;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned a = regiontest::GridVertex(4, i, 1);
        const unsigned b = regiontest::GridVertex(4, i + 1, 1);
        const unsigned top = mesh.AppendVertex(Wm4::Vector3f(i + 0.5f, 1.0f, 1.0f));
        vWall.push_back(mesh.AppendTriangle(a, b, top));
    }
    RegionInputs inputs;
    PrepareRegion(mesh, region, inputs);

    MeshUtils::RegionSplit split(inputs.copy, region, inputs.flags, mesh, inputs.vLoops);
    ASSERT_EQ(split.GetChains().size(), 1u);
    ASSERT_EQ(split.GetChains()[0].size(), 5u);
    EXPECT_EQ(split.GetChainClosedFlags(), std::vector<bool>{false});
    EXPECT_EQ(split.GetChainGroups()[0].size(), 4u);
    IDMap map(IDMap::Dense);
    std::vector<std::vector<unsigned>> vSplitLoops;
    ASSERT_TRUE(split.Split(vSplitLoops, map));
    EXPECT_TRUE(CheckMeshConsistency(mesh));

    ASSERT_EQ(split.GetSplitChains().size(), 1u);
    const std::vector<unsigned>& vChain = split.GetChains()[0];
    const std::vector<unsigned>& vSplitChain = split.GetSplitChains()[0];
    ASSERT_EQ(vSplitChain.size(), vChain.size());
    for (size_t k = 0; k < vChain.size(); ++k) {
        EXPECT_NE(vSplitChain[k], vChain[k]) << k;
        EXPECT_EQ(map.GetNew(vChain[k]), vSplitChain[k]) << k;
    }
    // The wall stays on the original vertices; the grid moved to the copies,
    // so the line is no longer non-manifold.
    const std::set<unsigned> chainVertices(vChain.begin(), vChain.end());
    for (unsigned t : vWall) {
        const unsigned* tri = mesh.GetTriangle(t);
        EXPECT_TRUE(chainVertices.count(tri[0]) != 0 && chainVertices.count(tri[1]) != 0) << t;
    }
    for (size_t k = 0; k + 1 < vChain.size(); ++k) {
        EXPECT_FALSE(mesh.IsNonManifold(mesh.FindEdge(vSplitChain[k], vSplitChain[k + 1]))) << k;
    }
    ASSERT_EQ(vSplitLoops.size(), inputs.vLoops.size());
}

}  // namespace

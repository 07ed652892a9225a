/*
 * Checks the face group helpers and the tag change records on small meshes built by hand, where
 * the expected ids can be counted out. The first tests query and assign groups directly on a mesh.
 * The fixture tests build a source and a target surface, then Transfer updates the source's
 * spatial structures and lets nearby source triangles vote on the group of a target triangle. The
 * last tests fill tag change records and apply them forward and backward to a tag map, directly or
 * through a surface change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "base/BitSet.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IndexTagMap.h"
#include "mesh/changes/IndexTagMapChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/FaceGroupUtils.h"

namespace {

using meshtest::InspectableMesh;
using xgm::IMesh;
using xgm::VFTriangleMesh;

// A small triangle around a point (in the xy plane), in the given group.
unsigned AddTriangleAt(VFTriangleMesh& mesh, const Wm4::Vector3f& c, unsigned nGroup, float r = 0.05f)
{
    const unsigned a = mesh.AppendVertex(c + Wm4::Vector3f(-r, -r, 0.0f));
    const unsigned b = mesh.AppendVertex(c + Wm4::Vector3f(r, -r, 0.0f));
    const unsigned d = mesh.AppendVertex(c + Wm4::Vector3f(0.0f, r, 0.0f));
    const unsigned t = mesh.AppendTriangle(a, b, d);
    mesh.SetTriangleGroup(t, nGroup);
    return t;
}

std::vector<unsigned> GroupIDs(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> v;
    FaceGroupUtils::GetGroupIDs(mesh, v);
    return v;
}

TEST(FaceGroupUtilsTest, GroupIDsInUse)
{
    InspectableMesh empty;
    EXPECT_TRUE(GroupIDs(empty).empty());

    InspectableMesh grid;
    // Two cells give four triangles, ids 0 to 3, all in group 0 until the test sets others. A mesh
    // with a single group has no group boundary.
    meshtest::AddGrid(grid, 2, 1);
    EXPECT_EQ(GroupIDs(grid), std::vector<unsigned>({0}));
    EXPECT_FALSE(FaceGroupUtils::HasGroupBoundaries(grid));

    grid.SetTriangleGroup(3, 9);
    grid.SetTriangleGroup(1, 4);
    EXPECT_EQ(GroupIDs(grid), std::vector<unsigned>({0, 4, 9}));
    EXPECT_TRUE(FaceGroupUtils::HasGroupBoundaries(grid));

    // Listed triangles: dead ids are skipped, an empty list gives nothing.
    std::vector<unsigned> vListed;
    // Triangle 3 is listed twice and 77 does not exist. Triangles 3 and 0 give groups 9 and 0,
    // returned once each in ascending order; group 4 is absent because triangle 1 is not listed.
    FaceGroupUtils::GetGroupIDs(grid, std::vector<unsigned>({3, 0, 3, 77}), vListed);
    EXPECT_EQ(vListed, std::vector<unsigned>({0, 9}));
    std::vector<unsigned> vNone;
    FaceGroupUtils::GetGroupIDs(grid, std::vector<unsigned>(), vNone);
    EXPECT_TRUE(vNone.empty());

    std::vector<unsigned> vInGroups;
    FaceGroupUtils::GetTrianglesInGroups(grid, std::set<unsigned>({4, 9}), vInGroups);
    EXPECT_EQ(vInGroups, std::vector<unsigned>({1, 3}));
}

TEST(FaceGroupUtilsTest, FrontAndBackGroupSelections)
{
    InspectableMesh grid;
    meshtest::AddGrid(grid, 2, 1);
    // Triangle 0 ends up with front group 2 and back group 5, triangle 2 with front group 2, and
    // triangle 3 with back group 2 only. Each query below must therefore pick a different subset.
    grid.SetTriangleGroup(0, 2);
    grid.SetTriangleSecondaryGroup(0, 5);
    grid.SetTriangleGroup(2, 2);
    grid.SetTriangleSecondaryGroup(3, 2);

    std::vector<unsigned> vFront;
    FaceGroupUtils::GetGroupTriangles(grid, 2, vFront);
    EXPECT_EQ(vFront, std::vector<unsigned>({0, 2}));
    std::vector<unsigned> vPair;
    // Both sides have to match: triangle 2 also has front group 2, but its back group is not 5.
    FaceGroupUtils::GetGroupPairTriangles(grid, std::make_pair(2u, 5u), vPair);
    EXPECT_EQ(vPair, std::vector<unsigned>({0}));

    // The set starts with the wrong size and a stale bit. The call has to resize it to the four
    // triangle ids and clear bit 0, because the false argument selects back groups and triangle 0
    // has 5 there. Only triangle 3 remains.
    xgm::BitSet bits(1);
    bits.Set(0);
    FaceGroupUtils::GetGroupTriangleSet(grid, 2, false, bits);
    ASSERT_EQ(bits.size(), grid.GetMaxTriangleID());
    EXPECT_EQ(bits.CountSet(), 1u);
    EXPECT_TRUE(bits.Get(3));
}

TEST(FaceGroupUtilsTest, SetTrianglesGroupRaisesTheNextFreeID)
{
    struct Case
    {
        unsigned nGroup;
        unsigned nExpectedNext;
    };
    // The next free id becomes the larger of its old value 7 and the assigned group plus one.
    // Group 41 raises it to 42, groups 3 and 6 leave it at 7, and group 7 takes the free id
    // itself, so 8 follows.
    const Case cases[] = {{41, 42}, {3, 7}, {6, 7}, {7, 8}};
    for (const Case& c : cases) {
        InspectableMesh grid;
        meshtest::AddGrid(grid, 1, 1);
        grid.SetTriangleGroup(0, 6);  // next free id 7
        ASSERT_EQ(grid.GetNextGroupID(), 7u);
        FaceGroupUtils::SetTrianglesGroup(grid, std::vector<unsigned>({1}), c.nGroup);
        EXPECT_EQ(grid.GetTriangleGroup(1), c.nGroup);
        EXPECT_EQ(grid.GetNextGroupID(), c.nExpectedNext) << "group " << c.nGroup;
    }

    InspectableMesh grid;
    meshtest::AddGrid(grid, 1, 1);
    // With no triangle to change, the counter must not move, although group 12 was named. The
    // empty mesh below follows the same rule.
    FaceGroupUtils::SetTrianglesGroup(grid, std::set<unsigned>(), 12);
    EXPECT_EQ(grid.GetNextGroupID(), 1u);
    FaceGroupUtils::SetAllTrianglesGroup(grid, 12);
    EXPECT_EQ(GroupIDs(grid), std::vector<unsigned>({12}));
    EXPECT_EQ(grid.GetNextGroupID(), 13u);

    InspectableMesh empty;
    FaceGroupUtils::SetAllTrianglesGroup(empty, 12);
    EXPECT_EQ(empty.GetNextGroupID(), 1u);
}

TEST(FaceGroupUtilsTest, ComponentGroupsAreFreshAndSplitAtSharedVertices)
{
    InspectableMesh mesh;
    AddTriangleAt(mesh, Wm4::Vector3f(0, 0, 0), 4);
    AddTriangleAt(mesh, Wm4::Vector3f(5, 0, 0), 4);
    // Two triangles sharing only a vertex.
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(10, 0, 0));
    // The new vertices are created inside the argument list, where C++ leaves the order of calls
    // open. Their ids may be swapped, but each position still lands at its own corner.
    const unsigned t2 = mesh.AppendTriangle(c, mesh.AppendVertex(Wm4::Vector3f(11, 0, 0)),
                                            mesh.AppendVertex(Wm4::Vector3f(11, 1, 0)));
    const unsigned t3 = mesh.AppendTriangle(c, mesh.AppendVertex(Wm4::Vector3f(9, 0, 0)),
                                            mesh.AppendVertex(Wm4::Vector3f(9, -1, 0)));
    ASSERT_EQ(mesh.GetNextGroupID(), 5u);

    // The 99 shows that new ids are appended to the list. The four triangles form four components:
    // the first two are apart although both have group 4, and a shared vertex alone does not join
    // the last two. The ids start at the next free one, so triangles 0 to 3 get 5 to 8.
    std::vector<unsigned> vNew(1, 99);
    FaceGroupUtils::AssignComponentGroups(mesh, vNew);
    EXPECT_EQ(vNew, std::vector<unsigned>({99, 5, 6, 7, 8}));
    EXPECT_EQ(mesh.GetTriangleGroup(0), 5u);
    EXPECT_EQ(mesh.GetTriangleGroup(1), 6u);
    EXPECT_EQ(mesh.GetTriangleGroup(t2), 7u);
    EXPECT_EQ(mesh.GetTriangleGroup(t3), 8u);
    EXPECT_EQ(mesh.GetNextGroupID(), 9u);
    // The borrowed flag bit is back and clear.
    EXPECT_TRUE(mesh.AcquireFlagBit(8));
    for (unsigned t = 0; t < 4; ++t) {
        EXPECT_FALSE(mesh.IsTriangleFlagSet(t, 8));
    }
}

TEST(FaceGroupUtilsTest, ConnectedGroupRegionStopsAtOtherGroups)
{
    // A 5 x 1 strip: cells 0-1 in group 2, cell 2 in group 3, cells 3-4 in group 2.
    InspectableMesh strip;
    meshtest::AddGrid(strip, 5, 1);
    for (unsigned cell = 0; cell < 5; ++cell) {
        const unsigned g = (cell == 2) ? 3u : 2u;
        // Cell k of the strip owns triangles 2k and 2k + 1, so the cell in the middle, with
        // triangles 4 and 5, separates the two runs of group 2.
        strip.SetTriangleGroup(2 * cell, g);
        strip.SetTriangleGroup(2 * cell + 1, g);
    }
    std::vector<unsigned> vRegion;
    // The search starts at triangle 1 in cell 0 and ends at cell 2. Triangles 6 to 9 have the same
    // group but cannot be reached through it. The seed has to come first; the order of the others
    // is left open, hence the comparison as sets.
    FaceGroupUtils::FindConnectedGroupTriangles(strip, 1, vRegion);
    ASSERT_FALSE(vRegion.empty());
    EXPECT_EQ(vRegion.front(), 1u);
    EXPECT_EQ(std::set<unsigned>(vRegion.begin(), vRegion.end()), std::set<unsigned>({0, 1, 2, 3}));
}

// ---- Transfer by nearest-triangle votes ---------------------------------------------------

class TransferFaceGroupsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_pSource = std::make_shared<xgm::GSurface>();
        m_pTarget = std::make_shared<xgm::GSurface>();
    }

    // Source triangles at the given points and groups.
    void AddSource(const Wm4::Vector3f& p, unsigned nGroup) { AddTriangleAt(*m_pSource->GetMesh(), p, nGroup); }

    // A target triangle with the given corners (its centroid is their mean).
    unsigned AddTarget(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& c, unsigned nGroup)
    {
        VFTriangleMesh& mesh = *m_pTarget->GetMesh();
        const unsigned t = mesh.AppendTriangle(mesh.AppendVertex(a), mesh.AppendVertex(b), mesh.AppendVertex(c));
        mesh.SetTriangleGroup(t, nGroup);
        return t;
    }

    // Call this after the last AddSource: the nearest-triangle lookups need spatial structures
    // that match the source mesh, and each added triangle changes it.
    void Transfer()
    {
        m_pSource->UpdateSpatialStructures(false, false, false);
        FaceGroupUtils::TransferFaceGroups(*m_pSource, *m_pTarget, 0.1f, 0.785f);
    }

    std::shared_ptr<xgm::GSurface> m_pSource;
    std::shared_ptr<xgm::GSurface> m_pTarget;
};

TEST_F(TransferFaceGroupsTest, FourDifferentVotesKeepTheGroup)
{
    // The votes come from the corners and the centroid, here (2, 2, 0). Each of the four points
    // has its own source triangle, so groups 11 to 14 get one vote each, none wins, and neither
    // the group nor the next free id changes.
    const Wm4::Vector3f a(0, 0, 0), b(6, 0, 0), c(0, 6, 0), centre(2, 2, 0);
    AddSource(a, 11);
    AddSource(b, 12);
    AddSource(c, 13);
    AddSource(centre, 14);
    const unsigned t = AddTarget(a, b, c, 3);
    const unsigned nNext = m_pTarget->GetMesh()->GetNextGroupID();
    Transfer();
    EXPECT_EQ(m_pTarget->GetMesh()->GetTriangleGroup(t), 3u);
    EXPECT_EQ(m_pTarget->GetMesh()->GetNextGroupID(), nNext);
}

TEST_F(TransferFaceGroupsTest, GroupZeroStaysZeroWithoutANewID)
{
    const Wm4::Vector3f a(0, 0, 0), b(6, 0, 0), c(0, 6, 0), centre(2, 2, 0);
    // Group 0 wins by three votes to one. It is carried over as 0, where any other winning group
    // would be mapped to a fresh target id.
    AddSource(a, 0);
    AddSource(b, 0);
    AddSource(c, 13);
    AddSource(centre, 0);
    const unsigned t = AddTarget(a, b, c, 3);
    const unsigned nNext = m_pTarget->GetMesh()->GetNextGroupID();
    Transfer();
    EXPECT_EQ(m_pTarget->GetMesh()->GetTriangleGroup(t), 0u);
    EXPECT_EQ(m_pTarget->GetMesh()->GetNextGroupID(), nNext);
}

TEST_F(TransferFaceGroupsTest, OneSourceGroupBecomesOneNewTargetGroup)
{
    // Two target triangles far apart, each with three votes for source group 7
    // and one for another group.
    AddSource(Wm4::Vector3f(0, 0, 0), 7);
    AddSource(Wm4::Vector3f(6, 0, 0), 8);
    AddSource(Wm4::Vector3f(100, 0, 0), 7);
    AddSource(Wm4::Vector3f(106, 0, 0), 9);
    // The corners at x = 0, 6 and 0 and the centroid near x = 2 vote 7, 8, 7, 7. The second target
    // votes 7, 9, 7, 7 in the same way, so both have the same winner.
    const unsigned t0 = AddTarget(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(6, 0, 0), Wm4::Vector3f(0, 0.3f, 0), 1);
    const unsigned t1 =
        AddTarget(Wm4::Vector3f(100, 0, 0), Wm4::Vector3f(106, 0, 0), Wm4::Vector3f(100, 0.3f, 0), 1);
    const unsigned nNext = m_pTarget->GetMesh()->GetNextGroupID();
    Transfer();
    const VFTriangleMesh& target = *m_pTarget->GetMesh();
    // The mapping from source group to new id lasts for the whole transfer: the second target
    // reuses the id made for the first, and the counter rises by one, not two.
    EXPECT_EQ(target.GetTriangleGroup(t0), nNext);
    EXPECT_EQ(target.GetTriangleGroup(t1), nNext);
    EXPECT_EQ(target.GetNextGroupID(), nNext + 1);

    // The single lookup returns the source's own group number, not an id mapped for the target.
    EXPECT_EQ(FaceGroupUtils::FindNearestGroup(*m_pSource, Wm4::Vector3f(105, 0, 0), Wm4::Vector3f(107, 0, 0),
                                               Wm4::Vector3f(106, 0.3f, 0)),
              9u);
}

TEST_F(TransferFaceGroupsTest, EmptySourceFindsNothing)
{
    const unsigned t = AddTarget(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 1, 0), 3);
    Transfer();
    EXPECT_EQ(m_pTarget->GetMesh()->GetTriangleGroup(t), 3u);
    EXPECT_EQ(FaceGroupUtils::FindNearestGroup(*m_pSource, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0),
                                               Wm4::Vector3f(0, 1, 0)),
              IMesh::InvalidID);
}

// ---- Tag change records ---------------------------------------------------------------------

TEST(IndexTagMapChangeTest, MemorySizeCountsEntriesAndIndices)
{
    xgm::IndexTagMapChange change;
    EXPECT_EQ(change.GetMemorySize(), 0u);
    change.AddInsertedTag(5, 1);
    // An entry counts 32 bytes plus 4 for each index: 32 + 4 = 36 for one index, 32 + 12 = 44 for
    // three, and 32 for an entry with an empty list.
    EXPECT_EQ(change.GetMemorySize(), 36u);
    change.AddRemovedTags(6, std::set<uint32_t>({3, 1, 2}));
    EXPECT_EQ(change.GetMemorySize(), 36u + 44u);
    change.AddInsertedTags(7, std::vector<uint32_t>());
    EXPECT_EQ(change.GetMemorySize(), 36u + 44u + 32u);
    ASSERT_EQ(change.GetRemoved().size(), 1u);
    EXPECT_EQ(change.GetRemoved()[0].vIndices, std::vector<uint32_t>({1, 2, 3}));
}

TEST(IndexTagMapChangeTest, ForwardAndBackwardSwapTheLinks)
{
    // The edit replaced tag 5 on groups 1 and 2 by tag 6 on group 2.
    xgm::IndexTagMap map;
    // The map starts in the state after the edit, as a change record describes something already
    // done. Backward therefore comes first.
    map.AddTag(6, 2);
    xgm::IndexTagMapChange change;
    change.AddRemovedTags(5, std::vector<uint32_t>({1, 2}));
    change.AddInsertedTag(6, 2);

    change.Apply(&map, false);
    EXPECT_EQ(map.GetIndices(5), xgm::IndexTagMap::IndexSet({1, 2}));
    EXPECT_TRUE(map.GetIndices(6).empty());
    change.Apply(&map, true);
    EXPECT_TRUE(map.GetIndices(5).empty());
    EXPECT_EQ(map.GetIndices(6), xgm::IndexTagMap::IndexSet({2}));
}

TEST(IndexTagMapChangeTest, UnlinkingPrecedesLinking)
{
    // The same link recorded as removed and added: forward it must survive.
    xgm::IndexTagMap map;
    map.AddTag(3, 9);
    xgm::IndexTagMapChange change;
    // Forward unlinks the removed list and then links the inserted one. In the opposite order the
    // removal would delete the link just added. Backward swaps the two lists but must still unlink
    // first.
    change.AddInsertedTag(3, 9);
    change.AddRemovedTag(3, 9);
    change.Apply(&map, true);
    EXPECT_EQ(map.GetTags(9), xgm::IndexTagMap::TagSet({3}));
    change.Apply(&map, false);
    EXPECT_EQ(map.GetTags(9), xgm::IndexTagMap::TagSet({3}));
}

TEST(FaceGroupTagChangeTest, AppliesToTheSurfaceAndHasNoExtent)
{
    xgm::GSurface surface;
    meshtest::AddGrid(*surface.GetMesh(), 1, 1);
    // The tag is linked by hand before the record is made, so the first backward step has
    // something to undo.
    surface.GetTagMap().AddTag(42, 1);

    auto pRecord = std::make_shared<xgm::FaceGroupTagChange>();
    pRecord->AddInsertedTag(42, 1);
    EXPECT_EQ(pRecord->GetMemorySize(), 36u);

    xgm::SurfaceChange composite;
    composite.AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(pRecord));
    composite.Apply(surface, false, false);
    EXPECT_TRUE(surface.GetTagMap().GetIndices(42).empty());
    composite.Apply(surface, true, false);
    EXPECT_EQ(surface.GetTagMap().GetIndices(42), xgm::IndexTagMap::IndexSet({1}));

    xgm::ChangeBounds bounds;
    composite.GetBounds(bounds);
    // Tag links move no geometry, so a composite holding nothing else must report both boxes as
    // empty.
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.RemovedBox));
    EXPECT_TRUE(xgm::IsEmptyChangeBox(bounds.ChangedBox));
}

}  // namespace

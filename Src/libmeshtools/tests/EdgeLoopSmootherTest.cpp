// The edge loop smoother: its parameters and clamps, pins, the open boundary,
// group borders along the loops, the follow-up group change and its undo, a
// jagged loop made smoother, the projection target, previews, and several
// regions edited one after another, each as if alone.

#include <gtest/gtest.h>

#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_real_distribution.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <memory>
#include <vector>

#include "MultiRegionTestUtil.h"
#include "Operators/EdgeLoopSmoother.h"
#include "mesh/changes/FaceGroupChange.h"
#include "mesh/surface/PlaneSpatialTarget.h"

namespace {

using namespace mrtest;
using V3 = Wm4::Vector3f;

// Every vertex position of the mesh by id.
std::map<unsigned, V3> Positions(const xgm::VFTriangleMesh& mesh)
{
    // The positions are copied out, so the map still holds the old ones after the mesh is edited.
    // Being keyed by vertex ID, two maps are equal when both the IDs and the exact floats agree.
    std::map<unsigned, V3> out;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        out[*it] = mesh.GetVertexRef(*it);
    }
    return out;
}

float Distance(const V3& a, const V3& b) { return (a - b).Length(); }

// Distance from p to the segment ab.
float SegmentDistance(const V3& p, const V3& a, const V3& b)
{
    const V3 d = b - a;
    const float fLenSqr = d.SquaredLength();
    // The foot of p on the line, as a fraction of ab. A segment of zero length gives 0, which
    // avoids the division and measures to a.
    float t = fLenSqr > 0.0f ? (p - a).Dot(d) / fLenSqr : 0.0f;
    // Clamping keeps the foot on the segment. With a = (0,0,0), b = (2,0,0) and p = (3,1,0), t is
    // 6 / 4 = 1.5 and becomes 1, so the distance is taken to b and is about 1.414.
    t = std::min(std::max(t, 0.0f), 1.0f);
    return (p - (a + t * d)).Length();
}

// The smoother with its defaults over the surface and selection.
std::unique_ptr<xgm::EdgeLoopSmoother> MakeSmoother(xgm::GSurface& surface, const std::set<unsigned>& sel)
{
    auto pOp = std::make_unique<xgm::EdgeLoopSmoother>();
    // The operator is given the surface's address, so the caller's surface has to outlive the
    // returned smoother.
    pOp->Initialize(&surface);
    // Not an ASSERT, because that returns without a value and so works in void functions only. A
    // caller keeps going after a failure here.
    EXPECT_TRUE(pOp->SetEditTriangles(sel));
    pOp->ResetParameters();
    return pOp;
}

TEST(EdgeLoopSmootherTest, ConstructionAndResetGiveTheDefaults)
{
    xgm::EdgeLoopSmoother op;
    // Run on a new operator and again after the reset, so the two ways to the defaults are held to
    // the same values. The exact comparison is fine because 0.5 has an exact float form.
    auto Check = [](const xgm::EdgeLoopSmoother& s) {
        EXPECT_EQ(s.GetSmoothness(), 0.5f);
        EXPECT_EQ(s.GetPreserveShape(), 0.5f);
        EXPECT_EQ(s.GetIterations(), 30);
        EXPECT_EQ(s.GetExpandLoops(), 2);
        EXPECT_FALSE(s.GetPreserveBoundary());
        EXPECT_TRUE(s.GetPreserveGroupBorders());
        EXPECT_FALSE(s.GetProjectToTarget());
    };
    Check(op);
    // The seven parameters are each moved off their default. One that the reset forgot would fail
    // the second Check.
    op.SetSmoothness(0.1f);
    op.SetPreserveShape(0.9f);
    op.SetIterations(7);
    op.SetExpandLoops(5);
    op.SetPreserveBoundary(true);
    op.SetPreserveGroupBorders(false);
    op.SetProjectToTarget(true);
    op.ResetParameters();
    Check(op);
}

struct ClampRow
{
    const char* pName;
    // The two closures let one test body serve setters of different types. Integer results are
    // turned into floats, which is exact for values of this size.
    std::function<void(xgm::EdgeLoopSmoother&)> Set;
    std::function<float(const xgm::EdgeLoopSmoother&)> Get;
    float fExpected;
};

// Negative counts go to the upper limit, not the lower: -3 iterations give 1000 and -1 loops give
// 100. Zero differs between the two, since it is raised to 1 for iterations and kept for the loop
// width. The two float parameters are clamped to 0 and 1 at the nearer end.
const ClampRow kClampRows[] = {
    {"iterations_zero_gives_one", [](xgm::EdgeLoopSmoother& s) { s.SetIterations(0); },
     [](const xgm::EdgeLoopSmoother& s) { return static_cast<float>(s.GetIterations()); }, 1.0f},
    {"iterations_5000_gives_1000", [](xgm::EdgeLoopSmoother& s) { s.SetIterations(5000); },
     [](const xgm::EdgeLoopSmoother& s) { return static_cast<float>(s.GetIterations()); }, 1000.0f},
    {"negative_iterations_give_1000", [](xgm::EdgeLoopSmoother& s) { s.SetIterations(-3); },
     [](const xgm::EdgeLoopSmoother& s) { return static_cast<float>(s.GetIterations()); }, 1000.0f},
    {"iterations_within_range_kept", [](xgm::EdgeLoopSmoother& s) { s.SetIterations(37); },
     [](const xgm::EdgeLoopSmoother& s) { return static_cast<float>(s.GetIterations()); }, 37.0f},
    {"expand_250_gives_100", [](xgm::EdgeLoopSmoother& s) { s.SetExpandLoops(250); },
     [](const xgm::EdgeLoopSmoother& s) { return static_cast<float>(s.GetExpandLoops()); }, 100.0f},
    {"negative_expand_gives_100", [](xgm::EdgeLoopSmoother& s) { s.SetExpandLoops(-1); },
     [](const xgm::EdgeLoopSmoother& s) { return static_cast<float>(s.GetExpandLoops()); }, 100.0f},
    {"expand_zero_kept", [](xgm::EdgeLoopSmoother& s) { s.SetExpandLoops(0); },
     [](const xgm::EdgeLoopSmoother& s) { return static_cast<float>(s.GetExpandLoops()); }, 0.0f},
    {"smoothness_above_one", [](xgm::EdgeLoopSmoother& s) { s.SetSmoothness(1.5f); },
     [](const xgm::EdgeLoopSmoother& s) { return s.GetSmoothness(); }, 1.0f},
    {"smoothness_below_zero", [](xgm::EdgeLoopSmoother& s) { s.SetSmoothness(-0.2f); },
     [](const xgm::EdgeLoopSmoother& s) { return s.GetSmoothness(); }, 0.0f},
    {"preserve_shape_above_one", [](xgm::EdgeLoopSmoother& s) { s.SetPreserveShape(3.0f); },
     [](const xgm::EdgeLoopSmoother& s) { return s.GetPreserveShape(); }, 1.0f},
    {"preserve_shape_below_zero", [](xgm::EdgeLoopSmoother& s) { s.SetPreserveShape(-1.0f); },
     [](const xgm::EdgeLoopSmoother& s) { return s.GetPreserveShape(); }, 0.0f},
};

class SmootherClamps : public ::testing::TestWithParam<ClampRow>
{
};

TEST_P(SmootherClamps, SetterStoresTheClampedValue)
{
    // No surface is set, so the setters have to work before Initialize.
    xgm::EdgeLoopSmoother op;
    GetParam().Set(op);
    EXPECT_EQ(GetParam().Get(op), GetParam().fExpected);
}

INSTANTIATE_TEST_SUITE_P(Rows, SmootherClamps, ::testing::ValuesIn(kClampRows),
                         [](const ::testing::TestParamInfo<ClampRow>& info) { return info.param.pName; });

TEST(EdgeLoopSmootherTest, OnlyTheLoopWidthRecomputesTheRegions)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    auto pOp = MakeSmoother(surface, Block(8, 3, 4, 3, 4));
    // Computes the edit first, so that what follows can show which calls throw it away.
    ASSERT_TRUE(pOp->Validate(false));
    // Sets the defaults that are already in force, and the target below is given while projection
    // is off. Neither changes the outcome, so the computed edit is expected to stay.
    pOp->ResetParameters();
    pOp->SetProjectionTarget(std::make_shared<xgm::PlaneSpatialTarget>(V3(0, 0, 0), V3(0, 0, 1)));
    EXPECT_TRUE(pOp->IsEditComputed());
    pOp->SetSmoothness(0.3f);
    EXPECT_FALSE(pOp->IsEditComputed());
    // A new smoothness drops the result but keeps the regions. A new loop width changes which
    // triangles belong to them, so the regions go too.
    EXPECT_TRUE(pOp->IsROIValid());
    pOp->SetExpandLoops(1);
    EXPECT_FALSE(pOp->IsROIValid());
}

TEST(EdgeLoopSmootherTest, TheBandStraddlesTheLoopsAndItsWidthFollowsExpandLoops)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 10, 0.3f);
    // Cells 4 to 5 in both directions. Their loop runs through the vertices 4 to 6 and has 8
    // vertices, the number checked below.
    const std::set<unsigned> sel = Block(10, 4, 5, 4, 5);
    size_t nPrevious = 0;
    for (int nExpand : {0, 1, 2}) {
        SCOPED_TRACE(nExpand);
        xgm::EdgeLoopSmoother op;
        // Set before the selection, so the regions are built with this width from the start.
        op.SetExpandLoops(nExpand);
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(sel));
        const auto& roi = op.GetROIs()[0];
        if (nExpand == 0) {
            // The triangles at the loop vertices: cells 3..6 but for the two
            // corner triangles that only meet the loop's corners diagonally.
            std::set<unsigned> sExpected = Block(10, 3, 6, 3, 6);
            // Cell 36 (column 6, row 3) loses triangle 72 and cell 63 (column 3, row 6) loses
            // triangle 127. A cell n holds the triangles 2n and 2n + 1.
            sExpected.erase(2 * (3 * 10 + 6));
            sExpected.erase(2 * (6 * 10 + 3) + 1);
            EXPECT_EQ(roi.sTriangles, sExpected);
        } else {
            // The box grows by one cell per loop on each side: cells 2 to 7 for a width of 1 and 1
            // to 8 for 2. The band must fit into the box but need not fill it, because its corners
            // can be cut in the same way as above.
            const unsigned a = 3 - nExpand, b = 6 + nExpand;
            const std::set<unsigned> sBox = Block(10, a, b, a, b);
            EXPECT_TRUE(std::includes(sBox.begin(), sBox.end(), roi.sTriangles.begin(), roi.sTriangles.end()));
            // Strictly larger than at the previous width, so a setting without effect would fail.
            EXPECT_GT(roi.sTriangles.size(), nPrevious);
        }
        EXPECT_TRUE(std::includes(roi.sTriangles.begin(), roi.sTriangles.end(), sel.begin(), sel.end()));
        nPrevious = roi.sTriangles.size();

        // Band, smoothed loop and the band's own borders share out the band's vertices.
        const auto& data = op.GetLoopData()[0];
        ASSERT_EQ(data.vSmoothLoops.size(), 1u);
        // Smoothed loops are stored with the vertex IDs of the region's own mesh and can be
        // collected as they are.
        std::set<unsigned> sFixed(data.vSmoothLoops[0].vLoop.begin(), data.vSmoothLoops[0].vLoop.end());
        EXPECT_EQ(sFixed.size(), 8u);
        for (const auto& loop : roi.vLoops) {
            for (unsigned vID : loop.vLoop) {
                // The region's loops carry the IDs of the full mesh and have to be mapped first.
                // Mixing the two numberings would compare unrelated vertices.
                sFixed.insert(roi.ROIVertexMap.GetNew(vID));
            }
        }
        for (unsigned vID : data.vBandVertices) {
            EXPECT_EQ(sFixed.count(vID), 0u) << vID;
        }
        EXPECT_TRUE(std::is_sorted(data.vBandVertices.begin(), data.vBandVertices.end()));
        // With no vertex in both sets, as the loop above checks, equal totals mean that the two
        // sets together cover the region's mesh without gap or overlap.
        EXPECT_EQ(data.vBandVertices.size() + sFixed.size(), roi.ROIMesh.GetVertexCount());
    }
}

TEST(EdgeLoopSmootherTest, NoSmoothingNoShapeAndNoPinsMoveNothing)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    const std::map<unsigned, V3> before = Positions(*surface.GetMesh());
    auto pOp = MakeSmoother(surface, Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 4, 6)));
    pOp->SetSmoothness(0.0f);
    pOp->SetPreserveShape(0.0f);
    xgm::SurfaceChange change;
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    for (const auto& entry : Positions(*surface.GetMesh())) {
        // A small tolerance and not equality, because the positions still pass through the
        // computation even when nothing should move.
        EXPECT_LT(Distance(entry.second, before.at(entry.first)), 1e-5f) << entry.first;
    }
}

TEST(EdgeLoopSmootherTest, APinnedLoopVertexEndsExactlyAtItsPin)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    auto pOp = MakeSmoother(surface, Block(8, 2, 5, 2, 5));
    const unsigned vPinned = GridVertex(8, 4, 2);
    // Taken from the position before the edit and moved off the surface, so the vertex cannot
    // reach it by chance.
    const V3 vPin = mesh.GetVertexRef(vPinned) + V3(0.2f, -0.1f, 0.3f);
    ASSERT_TRUE(pOp->AddVertexConstraint(vPinned, vPin));
    // A pin that is accepted changes the outcome, so the edit has to be computed again.
    EXPECT_FALSE(pOp->IsEditComputed());
    V3 vStored;
    ASSERT_TRUE(pOp->GetVertexConstraint(vPinned, vStored));
    EXPECT_EQ(vStored, vPin);
    pOp->SetIterations(5);
    xgm::SurfaceChange change;
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    // Compared exactly: the vertex must end with the pin's own floats, not close to them after
    // five iterations.
    EXPECT_EQ(mesh.GetVertexRef(vPinned), vPin);
    // A neighbour on the loop did move.
    EXPECT_GT(Distance(mesh.GetVertexRef(GridVertex(8, 2, 2)),
                       V3(2.0f, 2.0f, 0.3f * std::sin(2.0f) * std::cos(2.0f))), 1e-3f);
}

TEST(EdgeLoopSmootherTest, PinsOffTheLoopsAreRefusedButKeptAndRemovalForgetsThem)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    auto pOp = MakeSmoother(surface, Block(8, 2, 5, 2, 5));
    // Computed first, so the check after the loop can show that refused pins leave the result
    // valid.
    ASSERT_TRUE(pOp->Validate(false));
    // Inside the selection, outside it, and a vertex the mesh lacks.
    for (unsigned vID : {GridVertex(8, 4, 4), GridVertex(8, 0, 0), 5000u}) {
        EXPECT_FALSE(pOp->AddVertexConstraint(vID, V3(1, 2, 3))) << vID;
        // A refused pin is still stored by its vertex ID, because a later selection may put that
        // vertex on a loop.
        EXPECT_TRUE(pOp->HasVertexConstraint(vID));
    }
    EXPECT_TRUE(pOp->IsEditComputed());
    EXPECT_TRUE(pOp->GetLoopData()[0].mConstraints.empty());

    // Row 6 is the upper side of cells 2 to 5, so this vertex lies on the loop and the pin is
    // taken.
    const unsigned vLoop = GridVertex(8, 3, 6);
    ASSERT_TRUE(pOp->AddVertexConstraint(vLoop, V3(3.0f, 6.2f, 0.0f)));
    EXPECT_EQ(pOp->GetLoopData()[0].mConstraints.count(vLoop), 1u);
    pOp->RemoveVertexConstraint(vLoop);
    EXPECT_FALSE(pOp->HasVertexConstraint(vLoop));
    // Removal has to clear both places, the stored pins and the constraints of the loop, or the
    // vertex would still be held.
    EXPECT_TRUE(pOp->GetLoopData()[0].mConstraints.empty());
    V3 v;
    EXPECT_FALSE(pOp->GetVertexConstraint(vLoop, v));
}

TEST(EdgeLoopSmootherTest, PinsSurviveRecomputedRegions)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.3f);
    auto pOp = MakeSmoother(surface, Block(8, 2, 5, 2, 5));
    // Not on the loop of this selection, but on the loop of the next one.
    const unsigned vID = GridVertex(8, 3, 3);
    EXPECT_FALSE(pOp->AddVertexConstraint(vID, V3(3.1f, 3.1f, 0.0f)));
    // No pin is added after this call. The one refused earlier has to be picked up while the new
    // regions are built.
    ASSERT_TRUE(pOp->SetEditTriangles(Block(8, 3, 5, 3, 5)));
    const auto& mConstraints = pOp->GetLoopData()[0].mConstraints;
    ASSERT_EQ(mConstraints.count(vID), 1u);
    // The map is keyed by the vertex of the full mesh, while nEditVertex holds the matching vertex
    // of the region's mesh. It must be worked out again whenever the regions change.
    EXPECT_EQ(mConstraints.at(vID).nEditVertex, pOp->GetROIs()[0].ROIVertexMap.GetNew(vID));
}

TEST(EdgeLoopSmootherTest, PreserveBoundaryKeepsLoopVerticesOnTheOpenBoundary)
{
    for (bool bPreserve : {false, true}) {
        SCOPED_TRACE(bPreserve);
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.3f);
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        const std::map<unsigned, V3> before = Positions(mesh);
        // Reaches the open boundary along x = 0.
        auto pOp = MakeSmoother(surface, Block(8, 0, 3, 2, 5));
        pOp->SetPreserveBoundary(bPreserve);
        xgm::SurfaceChange change;
        ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
        int nMoved = 0;
        for (unsigned vID : pOp->GetComponents()[0].vLoops[0].vLoop) {
            // Loop vertices in the interior are free to move in both runs, so they say nothing
            // about the setting.
            if (!mesh.IsBoundaryVertex(vID)) {
                continue;
            }
            if (bPreserve) {
                // Exact, because a held vertex must not be touched at all.
                EXPECT_EQ(mesh.GetVertexRef(vID), before.at(vID)) << vID;
            }
            nMoved += mesh.GetVertexRef(vID) == before.at(vID) ? 0 : 1;
        }
        if (!bPreserve) {
            // Proves that the smoothing does move boundary vertices when allowed to. Otherwise the
            // run with the setting on could pass for the wrong reason.
            EXPECT_GT(nMoved, 0);
        }
    }
}

TEST(EdgeLoopSmootherTest, GroupBordersAlongTheLoopHoldItsVerticesOnlyWhilePreserved)
{
    for (bool bPreserve : {true, false}) {
        SCOPED_TRACE(bPreserve);
        xgm::GSurface surface;
        // A flat grid, so that distances to the border come from movement within the plane and not
        // from relief.
        AddGrid(*surface.GetMesh(), 8, 0.0f);
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        // The selection is a group of its own; its border is the loop. One
        // cell is cut off the corner so that the loop has a bend to smooth.
        std::set<unsigned> sel = Block(8, 2, 5, 2, 5);
        // Triangles 36 and 37, the two halves of the cell in column 2 and row 2.
        sel.erase(2 * (2 * 8 + 2));
        sel.erase(2 * (2 * 8 + 2) + 1);
        // The groups are set before the smoother is built, so the borders are in place when it
        // works out its regions.
        for (unsigned tID : sel) {
            mesh.SetTriangleGroup(tID, 1);
        }
        auto pOp = MakeSmoother(surface, sel);
        // The edges between group-border vertices, along which they may slide.
        const std::vector<unsigned>& vLoop = pOp->GetComponents()[0].vLoops[0].vLoop;
        const std::set<unsigned> sLoop(vLoop.begin(), vLoop.end());
        // Positions are copied before the edit. Reading them from the mesh later would give the
        // moved border, and the vertices would trivially lie on it.
        std::vector<std::pair<V3, V3>> vSegments;
        for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
            unsigned ab[2];
            mesh.GetEdgeV(*it, ab);
            // Both ends on the loop is the whole condition, so an edge that joins two loop
            // vertices across a cell is accepted as well.
            if (sLoop.count(ab[0]) != 0 && sLoop.count(ab[1]) != 0) {
                vSegments.emplace_back(mesh.GetVertexRef(ab[0]), mesh.GetVertexRef(ab[1]));
            }
        }
        pOp->SetPreserveGroupBorders(bPreserve);
        xgm::SurfaceChange change;
        ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
        float fWorst = 0.0f;
        for (unsigned vID : vLoop) {
            float fNearest = FLT_MAX;
            for (const auto& segment : vSegments) {
                fNearest = std::min(fNearest, SegmentDistance(mesh.GetVertexRef(vID), segment.first, segment.second));
            }
            // The largest of the nearest distances. With borders preserved, every loop vertex must
            // stay on the old border, while without that one vertex more than 0.05 away is enough.
            fWorst = std::max(fWorst, fNearest);
        }
        if (bPreserve) {
            EXPECT_LT(fWorst, 1e-5f);
        } else {
            EXPECT_GT(fWorst, 0.05f);
        }
    }
}

TEST(EdgeLoopSmootherTest, EachRegionGetsANewGroupAndUndoRestoresTheSurfaceExactly)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 14, 0.3f);
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const std::vector<unsigned char> before = StoredBytes(surface);
    // Far enough apart that the bands (two rings around the loops) stay apart.
    const std::set<unsigned> sel0 = Block(14, 1, 2, 1, 2), sel1 = Block(14, 9, 11, 8, 10);
    auto pOp = MakeSmoother(surface, Union(sel0, sel1));
    ASSERT_EQ(pOp->GetROIs().size(), 2u);
    // The new group IDs are known as soon as the selection is set and are read here before the
    // edit uses them.
    const int g0 = pOp->GetLoopData()[0].nGroupID, g1 = pOp->GetLoopData()[1].nGroupID;
    EXPECT_NE(g0, g1);
    EXPECT_NE(g0, 0);
    EXPECT_NE(g1, 0);

    xgm::SurfaceChange change;
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    // One vertex change per region, then the follow-up with one group change each.
    ASSERT_EQ(change.GetChanges().size(), 3u);
    EXPECT_TRUE(change.GetChanges()[0].m_pVertexChange);
    EXPECT_TRUE(change.GetChanges()[1].m_pVertexChange);
    const auto& pFollowUp = change.GetChanges()[2].m_pSurfaceChange;
    ASSERT_TRUE(pFollowUp);
    ASSERT_EQ(pFollowUp->GetChanges().size(), 2u);
    // Relies on sel0 being the first region. It has 2 by 2 cells of two triangles, so 8 entries
    // are expected.
    EXPECT_EQ(pFollowUp->GetChanges()[0].m_pFaceGroupChange->GetEntries().size(), sel0.size());
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // Triangles outside both selections must keep group 0, including those in the bands whose
        // vertices were moved.
        const unsigned nExpected = sel0.count(*it) != 0 ? g0 : sel1.count(*it) != 0 ? g1 : 0u;
        EXPECT_EQ(mesh.GetTriangleGroup(*it), nExpected) << *it;
    }
    // ComputeSurfaceChange has already applied the change, so this is the state that the redo
    // below has to reach again.
    const std::vector<unsigned char> after = StoredBytes(surface);
    // False as the second argument takes the change back and true makes it again. The stored bytes
    // are compared, so positions, groups and whatever else is stored must match exactly.
    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), before);
    change.Apply(surface, true, true);
    EXPECT_EQ(StoredBytes(surface), after);
}

TEST(EdgeLoopSmootherTest, AWholeClosedComponentHasNoLoopAndOnlyChangesGroup)
{
    xgm::GSurface surface;
    AddSphere(*surface.GetMesh());
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    const std::map<unsigned, V3> before = Positions(mesh);
    const std::vector<unsigned char> bytes = StoredBytes(surface);
    std::set<unsigned> sAll;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        sAll.insert(*it);
    }
    auto pOp = MakeSmoother(surface, sAll);
    ASSERT_EQ(pOp->GetROIs().size(), 1u);
    // Without a loop there is no band to build. The region still counts as one, but it has no
    // triangles to smooth.
    EXPECT_TRUE(pOp->GetROIs()[0].sTriangles.empty());
    xgm::SurfaceChange change;
    // An empty region must not make the edit fail, since the group change still has to be made.
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    EXPECT_EQ(Positions(mesh), before);
    for (unsigned tID : sAll) {
        EXPECT_EQ(mesh.GetTriangleGroup(tID), static_cast<unsigned>(pOp->GetLoopData()[0].nGroupID));
    }
    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), bytes);
}

// Sum of squared differences between the loop's turning angles and their mean.
float TurningAngleVariation(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    const size_t n = vLoop.size();
    std::vector<float> vAngles;
    for (size_t k = 0; k < n; ++k) {
        // Adding n before the modulo keeps the index valid at k = 0, where k - 1 would wrap around
        // in an unsigned type.
        V3 a = mesh.GetVertexRef(vLoop[k]) - mesh.GetVertexRef(vLoop[(k + n - 1) % n]);
        V3 b = mesh.GetVertexRef(vLoop[(k + 1) % n]) - mesh.GetVertexRef(vLoop[k]);
        a.Normalize();
        b.Normalize();
        // Rounding can push the dot product of two unit vectors slightly past 1, and acos would
        // then return NaN. The clamp prevents that.
        vAngles.push_back(std::acos(std::min(std::max(a.Dot(b), -1.0f), 1.0f)));
    }
    float fMean = 0.0f;
    for (float f : vAngles) {
        fMean += f / static_cast<float>(n);
    }
    float fSum = 0.0f;
    for (float f : vAngles) {
        fSum += (f - fMean) * (f - fMean);
    }
    // Equal angles give 0, however sharp they are. A square with a vertex in the middle of each
    // side turns by 0 and by 90 degrees in alternation, and its sum is 8 times 0.617, about 4.93.
    return fSum;
}

TEST(EdgeLoopSmootherTest, AJaggedCircleOnANoisyPatchEndsWithLessCurvatureVariation)
{
    xgm::GSurface surface;
    xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    AddGrid(mesh, 20, 0.0f);
    // The fixed seed gives the same noise in every run, so the threshold at the end is tested on
    // the same patch.
    boost::random::mt19937 rng(1234);
    boost::random::uniform_real_distribution<float> noise(-0.05f, 0.05f);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertex(*it, mesh.GetVertexRef(*it) + V3(0.0f, 0.0f, noise(rng)));
    }
    // The heights were changed after the grid was built, so the normals are estimated again before
    // the smoother sees the mesh.
    MeshUtils::EstimateNormals(mesh, 1, false);
    // Cells whose centroid lies within 6 of the patch centre: a staircase circle.
    const std::set<unsigned> sel =
        SelectWhere(mesh, [](const V3& c) { return (V3(c.X(), c.Y(), 0.0f) - V3(10.0f, 10.0f, 0.0f)).Length() < 6.0f; });
    auto pOp = MakeSmoother(surface, sel);
    ASSERT_EQ(pOp->GetComponents()[0].vLoops.size(), 1u);
    // A copy of the loop's IDs, so both measurements walk the same vertices in the same order.
    const std::vector<unsigned> vLoop = pOp->GetComponents()[0].vLoops[0].vLoop;
    const float fBefore = TurningAngleVariation(mesh, vLoop);
    xgm::SurfaceChange change;
    ASSERT_TRUE(pOp->ComputeSurfaceChange(change));
    const float fAfter = TurningAngleVariation(mesh, vLoop);
    // At least halved, not merely smaller, so a slight change does not pass as smoothing.
    EXPECT_LT(fAfter, 0.5f * fBefore) << fBefore << " -> " << fAfter;
}

TEST(EdgeLoopSmootherTest, AnEmptyTargetProjectsOntoTheSurfaceAndAGivenOneIsUsed)
{
    // The loops of a run that projects onto the surface.
    auto Run = [](bool bProjectToTarget, std::shared_ptr<xgm::ISpatialTargetQuery> pTarget) {
        // A new surface for every run, so no run starts from the outcome of another.
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 8, 0.3f);
        auto pOp = MakeSmoother(surface, Block(8, 2, 5, 2, 5));
        pOp->SetProjectionTarget(pTarget);
        pOp->SetProjectToTarget(bProjectToTarget);
        pOp->SetIterations(4);
        EXPECT_TRUE(pOp->Validate(false));
        std::vector<V3> vLoop;
        const auto& eroi = pOp->GetEditedROIs()[0];
        // These IDs belong to the region's mesh, so the positions are read from EditMesh and not
        // from the surface.
        for (unsigned vID : pOp->GetLoopData()[0].vSmoothLoops[0].vLoop) {
            vLoop.push_back(eroi.EditMesh.GetVertexRef(vID));
        }
        return vLoop;
    };
    const std::vector<V3> vSurface = Run(false, nullptr);
    // Equal to the last float: switching projection on without a target must follow the same path
    // as leaving it off.
    EXPECT_EQ(Run(true, nullptr), vSurface);
    // The grid's heights are 0.3 times a sine times a cosine and stay at or below 0.3. A result at
    // 0.5 can therefore come from the plane but not from the surface.
    const std::vector<V3> vPlane = Run(true, std::make_shared<xgm::PlaneSpatialTarget>(V3(0, 0, 0.5f), V3(0, 0, 1)));
    ASSERT_EQ(vPlane.size(), vSurface.size());
    for (const V3& p : vPlane) {
        EXPECT_FLOAT_EQ(p.Z(), 0.5f);
    }
}

TEST(EdgeLoopSmootherTest, FindNearestLoopVertexLooksWithinTheRadiusOnly)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    auto pOp = MakeSmoother(surface, Block(8, 2, 5, 2, 5));
    // Vertex (2, 4) is about 0.11 away, well within 0.5.
    EXPECT_EQ(pOp->FindNearestLoopVertex(V3(2.1f, 3.95f, 0.0f), 0.5f), GridVertex(8, 2, 4));
    // The centre vertex is no loop vertex; the loop is 2 away.
    EXPECT_EQ(pOp->FindNearestLoopVertex(V3(4.0f, 4.0f, 0.0f), 1.0f), IMesh::InvalidID);
    // Exactly at the radius does not count.
    EXPECT_EQ(pOp->FindNearestLoopVertex(V3(4.0f, 4.0f, 0.0f), 2.0f), IMesh::InvalidID);
    // The middles of the four sides are equally near, all at distance 2. Which of them is returned
    // is left open, so the test asks just for a valid ID.
    EXPECT_NE(pOp->FindNearestLoopVertex(V3(4.0f, 4.0f, 0.0f), 2.01f), IMesh::InvalidID);
    EXPECT_EQ(pOp->GetSurfaceMesh(), surface.GetMesh());
}

TEST(EdgeLoopSmootherTest, BorderSegmentsGiveTheNearestPointOfTheNearestSegment)
{
    xgm::VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(V3(0, 0, 0));
    const unsigned b = mesh.AppendVertex(V3(2, 0, 0));
    const unsigned c = mesh.AppendVertex(V3(0, 3, 0));
    // Marker values: the first call has no segments and must return false without writing to the
    // result.
    V3 r(9, 9, 9);
    EXPECT_FALSE(xgm::EdgeLoopSmoother::ProjectToBorderSegments(mesh, a, {}, V3(1, 1, 1), r));
    EXPECT_EQ(r, V3(9, 9, 9));
    // The two segments run from a along x to b and along y to c. The point is about 1.12 from the
    // first and 1.80 from the second, so its foot on the first is expected.
    ASSERT_TRUE(xgm::EdgeLoopSmoother::ProjectToBorderSegments(mesh, a, {b, c}, V3(1.5f, 0.5f, 1.0f), r));
    EXPECT_LT(Distance(r, V3(1.5f, 0.0f, 0.0f)), 1e-6f);
    // Here the segment to c is nearer, at distance 1. The nearest point of the other segment is
    // its end a, about 2.24 away.
    ASSERT_TRUE(xgm::EdgeLoopSmoother::ProjectToBorderSegments(mesh, a, {b, c}, V3(-1.0f, 2.0f, 0.0f), r));
    EXPECT_LT(Distance(r, V3(0.0f, 2.0f, 0.0f)), 1e-6f);
    // Beyond the segment's end: its end point.
    ASSERT_TRUE(xgm::EdgeLoopSmoother::ProjectToBorderSegments(mesh, a, {b}, V3(5.0f, 1.0f, 0.0f), r));
    // On the endless line the foot would be (5, 0, 0). The result has to stop at b.
    EXPECT_LT(Distance(r, V3(2.0f, 0.0f, 0.0f)), 1e-6f);
}

TEST(EdgeLoopSmootherTest, PreviewsDrawEveryLoopInBlue)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 14, 0.3f);
    auto pOp = MakeSmoother(surface, Union(Block(14, 1, 2, 1, 2), Block(14, 9, 11, 8, 10)));
    std::vector<xgm::MultiComponentMeshEdit::EditPreview> vPreviews;
    pOp->GetPreviewGeometry(vPreviews);
    ASSERT_EQ(vPreviews.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& loops = vPreviews[i].Geometry.m_LineLoops;
        ASSERT_EQ(loops.size(), 1u);
        EXPECT_EQ(loops.front().Color, Wm4::Vector4f(0, 0, 1, 1));
        EXPECT_EQ(loops.front().fWidth, 2.0f);
        // One point per loop vertex, so the first point is not repeated to close the loop.
        EXPECT_EQ(loops.front().vPoints.size(), pOp->GetLoopData()[i].vSmoothLoops[0].vLoop.size());
        // The addresses are compared: the preview points at the smoother's own mesh and holds no
        // copy, so it must not be used after the smoother or its regions are gone.
        EXPECT_EQ(vPreviews[i].vMeshes[0], &pOp->GetEditedROIs()[i].EditMesh);
    }
}

// Records the order in which the regions are edited.
class RecordingSmoother : public xgm::EdgeLoopSmoother
{
public:
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override
    {
        // Recorded before the base class runs, so a region whose edit fails is still listed.
        m_vOrder.push_back(nROI);
        return EdgeLoopSmoother::ApplyEdit(eroi, nROI);
    }
    std::vector<unsigned> m_vOrder;
};

TEST(EdgeLoopSmootherTest, SeveralRegionsAreSmoothedInIndexOrderEachAsIfAlone)
{
    // Far enough apart that the bands (two rings around the loops) stay apart.
    const std::vector<std::set<unsigned>> vSelections = {Block(24, 2, 4, 2, 4), Block(24, 14, 17, 3, 5),
                                                         Block(24, 4, 6, 15, 18)};
    for (size_t nCount : {2u, 3u}) {
        SCOPED_TRACE(nCount);
        xgm::GSurface surface;
        AddGrid(*surface.GetMesh(), 24, 0.3f);
        std::set<unsigned> sel;
        for (size_t i = 0; i < nCount; ++i) {
            sel = Union(sel, vSelections[i]);
        }
        // The defaults from the constructor are used here and for the single smoother below, so
        // both work with the same parameters.
        RecordingSmoother op;
        op.Initialize(&surface);
        ASSERT_TRUE(op.SetEditTriangles(sel));
        ASSERT_EQ(op.GetROIs().size(), nCount);
        ASSERT_TRUE(op.Validate(false));
        std::vector<unsigned> vExpected;
        for (unsigned i = 0; i < nCount; ++i) {
            vExpected.push_back(i);
        }
        // Also fails when a region is edited twice or skipped, not just when the order differs.
        EXPECT_EQ(op.m_vOrder, vExpected);
        for (size_t i = 0; i < nCount; ++i) {
            // The region on its own: found by its first triangle.
            xgm::GSurface alone;
            AddGrid(*alone.GetMesh(), 24, 0.3f);
            xgm::EdgeLoopSmoother single;
            single.Initialize(&alone);
            // The order of the components need not be that of vSelections, so the matching
            // selection is looked up through a triangle that belongs to the component.
            const unsigned tFirst = *op.GetComponents()[i].sTriangles.begin();
            std::set<unsigned> sAlone;
            for (const auto& s : vSelections) {
                if (s.count(tFirst) != 0) {
                    sAlone = s;
                }
            }
            ASSERT_TRUE(single.SetEditTriangles(sAlone));
            ASSERT_TRUE(single.Validate(false));
            // The maps must agree in vertex IDs and in exact positions. The other regions may
            // influence neither the smoothing of this one nor the numbering of its mesh.
            EXPECT_EQ(Positions(single.GetEditedROIs()[0].EditMesh), Positions(op.GetEditedROIs()[i].EditMesh));
        }
    }
}

}  // namespace

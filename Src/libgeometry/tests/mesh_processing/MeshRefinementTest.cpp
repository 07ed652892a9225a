// The remesher's step around its passes: the region and its border, growth of
// a free region, cancellation, the default settings, the per-vertex fields,
// constraint building and keeping an octree in step.

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "QuietMonitor.h"
#include "base/ProgressMonitor.h"
#include "geometry/ScalarFunctions.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/RefinementConstraint.h"
#include "mesh_processing/RefinementConstraintBuilders.h"
#include "spatial/IMeshOctree.h"
#include "RefinementTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using refinetest::EdgeKey;
using xgm::IMesh;
using xgm::MeshRefinement;
using xgm::RefinementConstraint;
using Wm4::Vector3f;

// Flag argument passed to ClearVertexFlag and IsVertexFlagSet. The tests below expect a vertex to
// carry it exactly when mesh.IsBoundaryVertex says so.
constexpr unsigned kBoundaryMarkBit = 1;

using TestMonitor = xgm::test::QuietMonitor;

// Folds the constraint's pairs into a set of edges by way of EdgeKey. The constraint tests also
// check that GetPairs is twice as long as this set, so an edge that was stored in one direction,
// or stored repeatedly, shows up there although the set alone would hide it.
std::set<std::pair<unsigned, unsigned>> ConstraintEdges(const RefinementConstraint& constraint)
{
    std::set<std::pair<unsigned, unsigned>> edges;
    for (const auto& pair : constraint.GetPairs()) {
        edges.insert(EdgeKey(pair.first, pair.second));
    }
    return edges;
}

// ---- Default settings ------------------------------------------------------------------------

struct FixtureCase
{
    const char* szName;
    // Fills the empty mesh it is given and returns the triangle ids that the test uses as its
    // region.
    std::function<std::vector<unsigned>(xgm::VFTriangleMesh&)> build;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in
// messages. Without it the struct would be dumped as raw bytes.
void PrintTo(const FixtureCase& c, std::ostream* pOut)
{
    *pOut << c.szName;
}

class DefaultStepTest : public ::testing::TestWithParam<FixtureCase>
{
};

// Without an edge-length range neither splits nor collapses may run: the
// elements stay exactly the same set of ids, whatever flips and smoothing do.
TEST_P(DefaultStepTest, SplitsAndCollapsesNothing)
{
    meshtest::InspectableMesh mesh;
    const std::vector<unsigned> vROI = GetParam().build(mesh);
    // The snapshots hold ids and no positions or corners, so a flip that keeps its two triangle
    // ids, or a moved vertex, does not count as a difference.
    const std::vector<unsigned> vTrianglesBefore = refinetest::AllTriangles(mesh);
    const std::vector<unsigned> vVerticesBefore(mesh.VerticesBegin(), mesh.VerticesEnd());

    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refine.SetROI(vROI, false);
    // Three steps on one MeshRefinement also cover what a step leaves behind for the following
    // one. The region is set once, so the ROI check below compares with the list as it was before
    // the first step.
    for (int nStep = 0; nStep < 3; ++nStep) {
        refine.RefineStep(nullptr);
    }

    EXPECT_EQ(vTrianglesBefore, refinetest::AllTriangles(mesh));
    EXPECT_EQ(vVerticesBefore, std::vector<unsigned>(mesh.VerticesBegin(), mesh.VerticesEnd()));
    EXPECT_TRUE(refine.GetRemovedTriangles().empty());
    EXPECT_EQ(vROI, refine.GetROI());
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
}

const FixtureCase kFixtures[] = {
    {"SphereCap", [](xgm::VFTriangleMesh& m) { return refinetest::SphereCap(m); }},
    {"Sheet", [](xgm::VFTriangleMesh& m) {
         refinetest::AddSheet(m, 4, 4);
         return refinetest::AllTriangles(m);
     }},
};

// The case name becomes part of the test name, so a new fixture needs a unique szName made of
// letters and digits, without spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Fixtures, DefaultStepTest, ::testing::ValuesIn(kFixtures),
                         [](const ::testing::TestParamInfo<FixtureCase>& info) { return info.param.szName; });

// ---- The region and its border ------------------------------------------------------------------

// Sheet of 4 x 4 unit cells; the region is its left half (x <= 2). Border
// vertices: with boundary mode 0 only the inner border line x = 2; otherwise
// the whole outline of the half, mesh boundary included.
TEST(MeshRefinementROITest, BorderVerticesFollowTheBoundaryMode)
{
    const struct
    {
        int nMode;
        // True when the sheet's own boundary counts as region border too. Of the 15 region
        // vertices, mode 0 then gives the 5 at x = 2, while modes 1 and 2 give 12, all but (1,1),
        // (1,2) and (1,3).
        bool bOutline;
    } cases[] = {{0, false}, {1, true}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        xgm::VFTriangleMesh mesh;
        refinetest::AddSheet(mesh, 4, 4);
        std::vector<unsigned> vLeft;
        for (unsigned tID : refinetest::AllTriangles(mesh)) {
            // Cells are numbered row by row with two triangles each, so tID / 2 is the cell and %
            // 4 its column. Triangle 11 is in cell 5, column 1, and belongs to the left half;
            // triangle 13 is in cell 6, column 2, and does not.
            if ((tID / 2) % 4 < 2) {
                vLeft.push_back(tID);
            }
        }
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetBoundaryMode(c.nMode);
        refine.SetROI(vLeft, false);

        std::set<unsigned> expected;
        for (unsigned v : refine.GetROIVertexSet()) {
            const Vector3f& p = mesh.GetVertexRef(v);
            // Exact float comparison works because the sheet's coordinates are small whole
            // numbers. The outline test below leaves out x = 4, which the left half does not
            // reach.
            const bool bInnerLine = p.X() == 2.0f;
            const bool bOutline = p.X() == 0.0f || p.Y() == 0.0f || p.Y() == 4.0f;
            if (bInnerLine || (c.bOutline && bOutline)) {
                expected.insert(v);
            }
        }
        EXPECT_EQ(expected, refine.GetROIBoundaryVertexSet());
        // Three vertex columns (x = 0, 1, 2) times five vertex rows.
        EXPECT_EQ(15u, refine.GetROIVertexSet().size());
        EXPECT_EQ(std::set<unsigned>(vLeft.begin(), vLeft.end()), refine.GetROITriangleSet());
    }
}

// A brush sets a new region every step, on one thread, often on another mesh:
// what an earlier region held (the whole of a larger sheet, or the other half
// of this one) must not count as region now. The left half of the 4 x 4 sheet
// then has the inner line x = 2 as its only border (boundary mode 0).
TEST(MeshRefinementROITest, AnEarlierRegionLeavesNothingInTheNextOnesBorder)
{
    // Both cases put the triangles right of x = 2 into the earlier region. The larger sheet has
    // 288 triangles, so its ids cover all 32 of the small one. If such ids still counted as
    // region, the line x = 2 would look like the inside of the region and the border would come
    // out empty.
    enum class Before { LargerSheetWhole, RightHalf };
    for (const Before before : {Before::LargerSheetWhole, Before::RightHalf}) {
        SCOPED_TRACE(before == Before::LargerSheetWhole ? "larger sheet whole" : "right half");
        xgm::VFTriangleMesh mesh;
        refinetest::AddSheet(mesh, 4, 4);
        std::vector<unsigned> vLeft, vRight;
        for (unsigned tID : refinetest::AllTriangles(mesh)) {
            ((tID / 2) % 4 < 2 ? vLeft : vRight).push_back(tID);
        }
        // The earlier refiner, and in the first case its mesh, go out of scope before the next
        // refiner is made. Anything that still carried over would have to live outside the object,
        // for example in storage shared by the thread.
        if (before == Before::LargerSheetWhole) {
            xgm::VFTriangleMesh larger;
            refinetest::AddSheet(larger, 12, 12);
            MeshRefinement earlier;
            earlier.Initialize(&larger, nullptr);
            earlier.SetBoundaryMode(0);
            earlier.SetROI(refinetest::AllTriangles(larger), false);
        } else {
            MeshRefinement earlier;
            earlier.Initialize(&mesh, nullptr);
            earlier.SetBoundaryMode(0);
            earlier.SetROI(vRight, false);
        }
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetBoundaryMode(0);
        refine.SetROI(vLeft, false);
        std::set<unsigned> expected;
        for (unsigned v : refine.GetROIVertexSet()) {
            if (mesh.GetVertexRef(v).X() == 2.0f) {
                expected.insert(v);
            }
        }
        // Guards the comparison below against passing with two empty sets: the line x = 2 has five
        // vertices, at y = 0 to 4.
        EXPECT_EQ(5u, expected.size());
        EXPECT_EQ(expected, refine.GetROIBoundaryVertexSet());
    }
}

// The second argument of SetROI decides whether the listed triangles are reported. The sheet has
// eight triangles and three are listed, so a count of 3 also shows that the rest of the mesh was
// left out.
TEST(MeshRefinementROITest, MarkModifiedTellsTheTrackerAboutEveryListedTriangle)
{
    for (bool bMark : {false, true}) {
        xgm::VFTriangleMesh mesh;
        refinetest::AddSheet(mesh, 2, 2);
        xgm::MeshChangeTracker tracker;
        tracker.Initialize(&mesh);
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        // The tracker is attached before SetROI, since the count is read straight after that call
        // with no step in between.
        refine.SetChangeTracker(&tracker);
        refine.SetROI({1, 2, 5}, bMark);
        EXPECT_EQ(bMark ? 3u : 0u, tracker.GetSavedTriangles().size());
    }
}

// ---- Growth of a free region ------------------------------------------------------------------------

// The triangles that share a vertex with one of the given triangles.
std::set<unsigned> GrownByOneRing(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles)
{
    std::set<unsigned> grown = triangles;
    std::vector<unsigned> vTris;
    // Walks the triangles passed in and not the growing copy, so a triangle added here does not
    // bring in its own neighbours and the result is exactly one ring. Ids left in vTris from an
    // earlier vertex would do no harm, as they are already in the set.
    for (unsigned tID : triangles) {
        for (int j = 0; j < 3; ++j) {
            mesh.GetVertexTriangles(mesh.GetTriangle(tID)[j], vTris, false);
            grown.insert(vTris.begin(), vTris.end());
        }
    }
    return grown;
}

TEST(MeshRefinementROITest, AFreeRegionGrowsByOneRingPerStepAndAPreservedOneStays)
{
    for (bool bPreserve : {false, true}) {
        SCOPED_TRACE(bPreserve ? "preserved" : "free");
        xgm::VFTriangleMesh mesh;
        refinetest::AddSheet(mesh, 9, 9);
        // Cell 4 * 9 + 4 = 40 is row 4, column 4, so the seed is triangle 80. Each ring reaches at
        // most one cell further, so three steps stay within rows and columns 1 to 7 and the
        // sheet's edge does not cut the growth short.
        const unsigned tSeed = 2 * (4 * 9 + 4);  // a triangle of the middle cell
        xgm::MeshChangeTracker tracker;
        tracker.Initialize(&mesh);

        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetChangeTracker(&tracker);
        refine.SetPreserveROIBoundary(bPreserve);
        // With flips off, smoothing at zero and no edge-length range set, the triangles keep their
        // corners. That is what allows the expected region to be worked out from the mesh after
        // the step has run.
        refine.SetEnableFlips(false);
        refine.SetSmoothingAlpha(0.0f);
        refine.SetROI({tSeed}, false);

        std::set<unsigned> expected = {tSeed};
        for (int nStep = 0; nStep < 3; ++nStep) {
            refine.RefineStep(nullptr);
            if (!bPreserve) {
                expected = GrownByOneRing(mesh, expected);
            }
            // The expected ids come out of a std::set, so this also requires GetROI to be in
            // ascending order after a step.
            EXPECT_EQ(std::vector<unsigned>(expected.begin(), expected.end()), refine.GetROI()) << "step " << nStep;
        }
        // Every triangle that was really added was reported (the seed was
        // not: SetROI was told not to).
        std::set<unsigned> reported;
        for (const auto& saved : tracker.GetSavedTriangles()) {
            reported.insert(saved.first);
        }
        // In the preserved case this leaves the expected set empty, so there the tracker must not
        // have been told of any triangle.
        expected.erase(tSeed);
        EXPECT_EQ(expected, reported);
        // The new ROI vertices carry the boundary mark exactly when they lie
        // on the mesh boundary.
        for (unsigned v : refine.GetROIVertexSet()) {
            EXPECT_EQ(mesh.IsBoundaryVertex(v), mesh.IsVertexFlagSet(v, kBoundaryMarkBit)) << v;
        }
    }
}

// ---- Cancellation -------------------------------------------------------------------------------------

// A monitor cancelled before the step keeps every pass from running; the
// boundary marks of the region's vertices are still refreshed.
TEST(MeshRefinementStepTest, ACancelledMonitorLeavesTheMeshAsItWasExceptBoundaryMarks)
{
    // The running case is the control: it shows that the same settings do change the mesh when the
    // monitor is not cancelled. Without it the cancelled case would also pass if the step had
    // nothing to do.
    for (bool bCancel : {true, false}) {
        SCOPED_TRACE(bCancel ? "cancelled" : "running");
        meshtest::InspectableMesh mesh;
        refinetest::AddSheet(mesh, 3, 3);
        // Wipes the marks first, so that those found on the outline after the step cannot be left
        // over from building the sheet.
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            mesh.ClearVertexFlag(*it, kBoundaryMarkBit);
        }
        const auto before = refinetest::TriangleSnapshot(mesh, refinetest::AllTriangles(mesh));

        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetBoundaryMode(0);
        refine.SetPreserveROIBoundary(false);
        refinetest::SplitOnly(refine, 0.4f);
        refine.SetROI(refinetest::AllTriangles(mesh), false);
        TestMonitor monitor;
        if (bCancel) {
            monitor.Cancel();
        }
        refine.RefineStep(&monitor);

        // Equality is compared with bCancel itself: the snapshots must match when cancelled and
        // must differ when running.
        EXPECT_EQ(bCancel, before == refinetest::TriangleSnapshot(mesh, refinetest::AllTriangles(mesh)));
        if (bCancel) {
            // A sheet of 3 x 3 cells has 4 x 4 vertices.
            EXPECT_EQ(16u, mesh.GetVertexCount());
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                EXPECT_EQ(mesh.IsBoundaryVertex(*it), mesh.IsVertexFlagSet(*it, kBoundaryMarkBit)) << *it;
            }
        }
        // Holds in both cases. In the running one it means that triangles created by splits have
        // joined the region, which began as the whole mesh.
        EXPECT_EQ(refinetest::AllTriangles(mesh), refine.GetROI());
    }
}

// ---- Per-vertex fields ------------------------------------------------------------------------------------

struct SumUV : xgm::IFunctionUVToScalar
{
    // A plain sum gives 0.5 + 2 = 2.5 at the test vertex, while the 3-D field gives 1 + 2 + 3 = 6.
    // Neither equals a default or an alpha result, so the number tells which source was used.
    float Evaluate(float u, float v) const override { return u + v; }
};
struct SumXYZ : xgm::IFunctionXYZToScalar
{
    float Evaluate(float x, float y, float z) const override { return x + y + z; }
};

// Vertex 0 has alpha 0.25, its own UV pair (0.5, 2) and position (1, 2, 3).
TEST(MeshRefinementFieldTest, EdgeScaleAndDampingComeFromTheFirstSourceThatIsSet)
{
    // The fields are handed over by address and captured by reference, so they are declared
    // outside the loop and outlive each MeshRefinement made in it.
    SumUV uvField;
    SumXYZ xyzField;
    const struct
    {
        const char* szName;
        std::function<void(MeshRefinement&)> configure;
        float fEdgeScale;
        float fDamping;
    } cases[] = {
        {"nothing set", [](MeshRefinement&) {}, 1.0f, 0.0f},
        {"vertex alpha",
         [&](MeshRefinement& r) {
             // The UV fields are set as well, to show that vertex alpha takes precedence. The
             // scale is then the alpha itself, 0.25, and the damping is its complement, 1 - 0.25 =
             // 0.75, where the fields would have given 2.5 for both.
             r.SetEdgeScaleFunctionUV(&uvField);
             r.SetSmoothingDampingFunctionUV(&uvField);
             r.SetEdgeScaleFromVertexAlpha(true);
             r.SetSmoothingDampingFromVertexAlpha(true);
         },
         0.25f, 0.75f},
        {"UV field at the vertex's UV pair",
         [&](MeshRefinement& r) {
             r.SetEdgeScaleFunctionUV(&uvField);
             r.SetSmoothingDampingFunctionUV(&uvField);
         },
         2.5f, 2.5f},
        {"3-D field at the position",
         [&](MeshRefinement& r) {
             r.SetEdgeScaleFunction3D(&xyzField);
             r.SetSmoothingDampingFunction3D(&xyzField);
         },
         6.0f, 6.0f},
        {"the later of the two fields replaces the other",
         [&](MeshRefinement& r) {
             // The two settings are made in opposite orders: the edge scale ends with the 3-D
             // field (6) and the damping with the UV field (2.5). A fixed preference for one kind
             // of field would fail one of the two.
             r.SetEdgeScaleFunctionUV(&uvField);
             r.SetEdgeScaleFunction3D(&xyzField);
             r.SetSmoothingDampingFunction3D(&xyzField);
             r.SetSmoothingDampingFunctionUV(&uvField);
         },
         6.0f, 2.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        xgm::VFTriangleMesh mesh;
        const unsigned v = mesh.AppendVertex(Vector3f(1, 2, 3));
        // C++ does not fix the order in which the two inner AppendVertex calls run, so their ids
        // may swap. That is harmless here, because v was appended beforehand and is the one vertex
        // tested.
        mesh.AppendTriangle(v, mesh.AppendVertex(Vector3f(2, 2, 3)), mesh.AppendVertex(Vector3f(1, 3, 3)));
        mesh.SetVertexColor(v, Wm4::Vector4f(1, 1, 1, 0.25f));
        mesh.SetVertexAux(v, Wm4::Vector2f(0.5f, 2.0f));
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        c.configure(refine);
        EXPECT_FLOAT_EQ(c.fEdgeScale, refine.EdgeScale(v));
        EXPECT_FLOAT_EQ(c.fDamping, refine.SmoothingDamping(v));
    }
}

// ---- Constraint building ------------------------------------------------------------------------------------

TEST(MeshRefinementConstraintTest, CreaseConstraintHoldsTheCubeEdgesBelowTheThreshold)
{
    const struct
    {
        float fCos;
        size_t nEdges;
    } cases[] = {{0.5f, 12}, {0.0f, 0}, {-0.5f, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fCos);
        xgm::VFTriangleMesh cube;
        refinetest::AddCube(cube);
        const auto pConstraint = MeshRefinement::BuildCreaseConstraint(cube, c.fCos);
        ASSERT_TRUE(pConstraint);
        EXPECT_FALSE(pConstraint->AllowSmoothSplit());
        const auto edges = ConstraintEdges(*pConstraint);
        EXPECT_EQ(c.nEdges, edges.size());
        EXPECT_EQ(2 * c.nEdges, pConstraint->GetPairs().size());
        // Cube edges join corners that differ in one coordinate; face
        // diagonals never enter.
        for (const auto& e : edges) {
            // Relies on AddCube numbering the corners with one bit per coordinate. Corners 1 and 5
            // give 4, a single bit and so a cube edge; corners 0 and 3 give 3, two bits and so a
            // face diagonal.
            const unsigned nDiff = e.first ^ e.second;
            EXPECT_TRUE(nDiff == 1 || nDiff == 2 || nDiff == 4) << e.first << "-" << e.second;
        }
    }
    xgm::VFTriangleMesh sheet;
    refinetest::AddSheet(sheet, 3, 3);
    // On a flat sheet the normals agree, so no inner edge is a crease, and the outline edges do
    // not count either. The builder still returns an object, which is empty and not null.
    EXPECT_TRUE(MeshRefinement::BuildCreaseConstraint(sheet, 0.5f)->IsEmpty());
}

// Sheet of 4 x 4 cells with the left half in group 1: the border is the
// vertical line x = 2, four edges.
TEST(MeshRefinementConstraintTest, GroupBorderBuildersCollectTheBorderEdges)
{
    xgm::VFTriangleMesh mesh;
    refinetest::AddSheet(mesh, 4, 4);
    refinetest::SetHalfGroups(mesh, 4);
    const auto border = refinetest::GroupBorderEdges(mesh);
    ASSERT_EQ(4u, border.size());

    // Triangle ids of the cell rows nFirst to nLast, both included. A row has 4 cells of two
    // triangles, so tID / 8 is the row and Rows(0, 1) gives ids 0 to 15.
    auto Rows = [&](unsigned nFirst, unsigned nLast) {
        std::vector<unsigned> vTris;
        for (unsigned tID : refinetest::AllTriangles(mesh)) {
            const unsigned nRow = tID / 8;
            if (nRow >= nFirst && nRow <= nLast) {
                vTris.push_back(tID);
            }
        }
        return vTris;
    };
    std::vector<unsigned> vLeftColumn;
    for (unsigned tID : refinetest::AllTriangles(mesh)) {
        // Column 0 spans x = 0 to 1, so none of its triangles touches the border line x = 2.
        if ((tID / 2) % 4 == 0) {
            vLeftColumn.push_back(tID);
        }
    }
    std::vector<unsigned> vWithDeadIDs = Rows(0, 1);
    // The sheet's ids run from 0 to 31, so 1000 lies beyond the mesh and InvalidID is no triangle
    // at all. The builder has to pass over both and give the same edges as for the two rows alone.
    vWithDeadIDs.push_back(1000);
    vWithDeadIDs.push_back(IMesh::InvalidID);

    // The lower two rows' border edges form a chain of two; one row's single
    // border edge is isolated and is dropped by the constraint.
    std::set<std::pair<unsigned, unsigned>> lowerTwo;
    for (const auto& e : border) {
        // Testing one end is enough as long as e.second is the upper end of the edge. The edges
        // from y = 0 to 1 and from 1 to 2 then pass, and the one from 2 to 3 does not.
        if (mesh.GetVertexRef(e.second).Y() <= 2.0f) {
            lowerTwo.insert(e);
        }
    }
    const struct
    {
        const char* szName;
        std::shared_ptr<RefinementConstraint> pConstraint;
        std::set<std::pair<unsigned, unsigned>> expected;
    } cases[] = {
        {"whole mesh", xgm::MakeGroupBoundaryEdgeConstraintSet(mesh, true), border},
        {"every triangle", xgm::MakeGroupBoundaryEdgeConstraintSetForTriangles(mesh, refinetest::AllTriangles(mesh), false),
         border},
        {"two rows", xgm::MakeGroupBoundaryEdgeConstraintSetForTriangles(mesh, Rows(0, 1), true), lowerTwo},
        {"dead ids are skipped", xgm::MakeGroupBoundaryEdgeConstraintSetForTriangles(mesh, vWithDeadIDs, true),
         lowerTwo},
        {"one row", xgm::MakeGroupBoundaryEdgeConstraintSetForTriangles(mesh, Rows(0, 0), true), {}},
        {"away from the border", xgm::MakeGroupBoundaryEdgeConstraintSetForTriangles(mesh, vLeftColumn, true), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        ASSERT_TRUE(c.pConstraint);
        EXPECT_EQ(c.expected, ConstraintEdges(*c.pConstraint));
        EXPECT_EQ(2 * c.expected.size(), c.pConstraint->GetPairs().size());
    }
    // The last argument of the builders arrives as AllowSmoothSplit: true for the first case,
    // false for the second. These two lines pick the cases by index, so reordering the table has
    // to take them along.
    EXPECT_TRUE(cases[0].pConstraint->AllowSmoothSplit());
    EXPECT_FALSE(cases[1].pConstraint->AllowSmoothSplit());

    // SetHalfGroups is not called on this sheet, so its triangles share one group and there is no
    // border to collect. The sheet's outline does not count as one.
    xgm::VFTriangleMesh oneGroup;
    refinetest::AddSheet(oneGroup, 3, 3);
    EXPECT_TRUE(xgm::MakeGroupBoundaryEdgeConstraintSet(oneGroup, true)->IsEmpty());
}

TEST(MeshRefinementConstraintTest, ConstrainBoundaryEdgesAddsTheRegionsOrTheMeshsBorderAndMeanValueSmoothing)
{
    for (bool bROIOnly : {true, false}) {
        SCOPED_TRACE(bROIOnly ? "region" : "mesh");
        xgm::VFTriangleMesh mesh;
        refinetest::AddSheet(mesh, 4, 4);
        refinetest::SetHalfGroups(mesh, 4);
        std::vector<unsigned> vLowerRows;
        // Ids 0 to 15 are the lower two rows across the full width, so the region holds triangles
        // on both sides of the group border.
        for (unsigned tID = 0; tID < 16; ++tID) {
            vLowerRows.push_back(tID);
        }
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetROI(vLowerRows, false);
        EXPECT_FALSE(refine.MeanValueSmoothing());
        refine.ConstrainBoundaryEdges(bROIOnly);

        EXPECT_TRUE(refine.MeanValueSmoothing());
        ASSERT_EQ(1u, refine.GetConstraints().size());
        const RefinementConstraint& constraint = *refine.GetConstraints()[0];
        EXPECT_TRUE(constraint.AllowSmoothSplit());
        // The group border is four edges long. The region's two rows contain the part from y = 0
        // to 2, which is two edges, and the whole mesh contains all four.
        EXPECT_EQ(bROIOnly ? 2u : 4u, ConstraintEdges(constraint).size());
        for (const auto& e : ConstraintEdges(constraint)) {
            EXPECT_TRUE(refine.EdgeInConstraints(e.first, e.second));
            EXPECT_TRUE(refine.ClaimedByConstraint(e.first));
        }
    }
}

// ---- Octree upkeep ----------------------------------------------------------------------------------------------

std::set<unsigned> FiledTriangles(xgm::IMeshOctree& octree)
{
    // The box is far larger than the test sheets, so the query returns whatever the octree has
    // filed. Collecting into a set makes the comparison independent of the order of the results.
    Wm4::AxisAlignedBox3f box(-1e6f, 1e6f, -1e6f, 1e6f, -1e6f, 1e6f);
    std::vector<unsigned> vTris;
    octree.CollectTrianglesInBox(box, vTris);
    return std::set<unsigned>(vTris.begin(), vTris.end());
}

TEST(MeshRefinementOctreeTest, UpdateSpatialIndexFilesTheRegionAndDropsRemovedTriangles)
{
    for (bool bResetDisplaced : {false, true}) {
        SCOPED_TRACE(bResetDisplaced);
        xgm::VFTriangleMesh mesh;
        refinetest::AddSheet(mesh, 3, 3);
        xgm::IMeshOctree octree(&mesh);
        octree.Rebuild();

        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refinetest::SplitOnly(refine, 0.6f);
        refine.SetROI(refinetest::AllTriangles(mesh), false);
        refine.RefineStep(nullptr);
        // The sheet starts with 3 * 3 * 2 = 18 triangles. More than that proves that splits took
        // place, so the octree, last rebuilt before the step, is really behind the mesh.
        ASSERT_GT(mesh.GetTriangleCount(), 18u);

        // A triangle taken out as a pass would do it.
        const unsigned tGone = refine.GetROI().back();
        mesh.RemoveTriangle(tGone);
        // The mesh was changed directly, so the refiner has to be told as well. This call is what
        // brings the id into GetRemovedTriangles, which is checked at the end.
        refine.OnTriangleRemoved(tGone);
        // The octree is not touched between the two steps, so the single update that follows has
        // to catch up with both of them and with the removal.
        refine.RefineStep(nullptr);

        refine.UpdateSpatialIndex(&octree, bResetDisplaced);
        const std::vector<unsigned> vLive = refinetest::AllTriangles(mesh);
        // Compares both ways: a live triangle that was not filed and a removed one that is still
        // filed would each make the sets differ. The result has to be the same for both values of
        // bResetDisplaced.
        EXPECT_EQ(std::set<unsigned>(vLive.begin(), vLive.end()), FiledTriangles(octree));
        EXPECT_EQ(std::vector<unsigned>{tGone}, refine.GetRemovedTriangles());
    }
}

}  // namespace

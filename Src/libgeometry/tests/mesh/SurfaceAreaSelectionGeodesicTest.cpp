// Selection by distance over the surface from the selection's border.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "SelectionTestUtil.h"
#include "platform/DebugOutput.h"

namespace {

using namespace seltest;

// Checks that a face selection grows or shrinks by a signed distance from its border, on flat
// grids, a lattice and spheres. A rig builds a mesh, binds a selection to it, and a test then
// selects a start set and calls SelectWithinDistance. That call leaves a distance per triangle,
// negative inside the start set and positive outside, plus a candidate list, and the new selection
// is the candidates below the radius. Field and candidates stay with the selection between calls,
// so later radii start from them, and several tests depend on that order of calls.
struct GridRig : Rig
{
    explicit GridRig(unsigned n) : n(n)
    {
        MakeGrid(mesh, n, n);
        Bind();
    }
    // Ranges are half open, and cell (i, j) owns triangles 2(jn + i) and the one after it. With n
    // = 6, Cells(2, 4, 2, 4) covers cells 14, 15, 20 and 21, so it returns triangles 28 to 31 and
    // 40 to 43.
    IDSet Cells(unsigned i0, unsigned i1, unsigned j0, unsigned j1) const
    {
        IDSet s;
        for (unsigned j = j0; j < j1; ++j) {
            for (unsigned i = i0; i < i1; ++i) {
                s.insert(2 * (j * n + i));
                s.insert(2 * (j * n + i) + 1);
            }
        }
        return s;
    }
    unsigned n;
};

struct SphereRig : Rig
{
    SphereRig()
    {
        MakeSphere(mesh, 16, 24);
        Bind();
    }
    // The triangles whose centroid lies within the polar angle (radians) of the north pole.
    IDSet Cap(double fAngle) const
    {
        IDSet s;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            // Multiplying by the length compares cosines without a division or an arc cosine. For
            // an angle of 0.5 the z part must exceed about 0.878 of the centroid's length.
            if (Centroid(mesh, *it)[2] > std::cos(fAngle) * Centroid(mesh, *it).Length()) {
                s.insert(*it);
            }
        }
        return s;
    }
};

TEST(SelectionDistance, WithoutComputeOnlyTheRadiusIsStored)
{
    GridRig rig(6);
    rig.selection.Select(rig.Cells(2, 4, 2, 4), 1);
    SignalLog log(rig.selection);
    // The last argument turns the computation off, so the selection must stay as it is and no
    // signal may fire.
    rig.selection.SelectWithinDistance(3.0f, true, false);
    EXPECT_EQ(rig.selection.GetDistance(), 3.0f);
    EXPECT_EQ(rig.Selected(), rig.Cells(2, 4, 2, 4));
    EXPECT_FALSE(rig.selection.HasGeodesicDistances());
    EXPECT_TRUE(log.vCleared.empty());
}

TEST(SelectionDistance, RelativeRadiusCountsInMeanEdgeLengths)
{
    // Every edge of the lattice is 0.5 long.
    auto Make = [](Rig& rig) {
        MakeEquilateralLattice(rig.mesh, 10, 10, 0.5f);
        rig.Bind();
        rig.selection.Select({110}, 1);
    };
    Rig relative;
    Make(relative);
    ASSERT_NEAR(relative.selection.GetAverageEdgeLength(), 0.5f, 1e-6);
    relative.selection.SelectWithinDistance(2.0f, true, true);
    // The radius is kept as it was passed in, 2.0, not as the scaled length 2.0 * 0.5 = 1.0 that
    // the absolute run uses.
    EXPECT_EQ(relative.selection.GetDistance(), 2.0f);

    Rig absolute;
    Make(absolute);
    absolute.selection.SelectWithinDistance(1.0f, false, true);
    EXPECT_EQ(relative.Selected(), absolute.Selected());

    // The same number taken as a plain length reaches twice as far, which shows that the flag
    // really changes the result.
    Rig unscaled;
    Make(unscaled);
    unscaled.selection.SelectWithinDistance(2.0f, false, true);
    EXPECT_GT(unscaled.Selected().size(), relative.Selected().size());
}

TEST(SelectionDistance, DistanceFieldMatchesACentroidDijkstra)
{
    SphereRig rig;
    const IDSet start = rig.Cap(0.5);
    rig.selection.Select(start, 1);
    const std::vector<double> oracle = CentroidDistanceOracle(rig.mesh, start);
    const float r = 0.6f;
    rig.selection.SelectWithinDistance(r, false, true);

    const std::vector<float>& field = rig.selection.GetTriDistances();
    // The field is indexed by triangle ID, so its size follows the highest ID and not the triangle
    // count.
    ASSERT_EQ(field.size(), rig.mesh.GetMaxTriangleID());
    for (auto it = rig.mesh.TrianglesBegin(); it != rig.mesh.TrianglesEnd(); ++it) {
        const unsigned t = *it;
        const bool bSelected = start.count(t) != 0;
        // Triangles within 1e-3 of the radius, or up to 0.2 beyond it, are left unchecked, since
        // whether they were reached depends on rounding and on the last step.
        if (oracle[t] < r - 1e-3) {
            const double expected = bSelected ? -oracle[t] : oracle[t];
            EXPECT_NEAR(field[t], expected, 1e-4) << "triangle " << t;
        } else if (oracle[t] > r + 0.2) {
            // Beyond the radius (by more than one step): never reached.
            EXPECT_EQ(field[t], bSelected ? -0.5f * FLT_MAX : FLT_MAX) << "triangle " << t;
        }
    }
    // Candidates: the selection ascending, then the reached triangles closest first.
    const std::vector<unsigned>& candidates = rig.selection.GetDistanceCandidates();
    // Must stop the test on failure: std::equal below reads start.size() entries from the
    // candidates.
    ASSERT_GT(candidates.size(), start.size());
    EXPECT_TRUE(std::equal(start.begin(), start.end(), candidates.begin()));
    // Starts one past the first reached triangle, so that k - 1 never points back into the
    // selected part, which is sorted by ID and not by distance.
    for (size_t k = start.size() + 1; k < candidates.size(); ++k) {
        EXPECT_LE(field[candidates[k - 1]], field[candidates[k]]);
    }
    size_t nReached = 0;
    for (float d : field) {
        // The sign bit is tested because border triangles of the selection hold -0.0, which a test
        // for d < 0 would count as reached from outside.
        nReached += (d != FLT_MAX && !std::signbit(d)) ? 1 : 0;
    }
    EXPECT_EQ(candidates.size(), start.size() + nReached);
}

TEST(SelectionDistance, GrowingInStepsEqualsGrowingAtOnce)
{
    struct Case
    {
        double fCap;
        float r;
    };
    const Case cases[] = {{0.3, 0.2f}, {0.3, 0.45f}, {0.6, 0.3f}, {0.9, 0.7f}, {0.6, -0.15f}, {0.9, -0.3f}};
    for (const Case& c : cases) {
        SphereRig steps;
        steps.selection.Select(steps.Cap(c.fCap), 1);
        steps.selection.SelectWithinDistance(c.r, false, true);
        // Continues from the field left by the first call, for example from 0.2 to 0.4, or from
        // -0.3 to -0.6 when shrinking.
        steps.selection.SelectWithinDistance(2.0f * c.r, false, true);

        SphereRig direct;
        direct.selection.Select(direct.Cap(c.fCap), 1);
        direct.selection.SelectWithinDistance(2.0f * c.r, false, true);

        EXPECT_EQ(steps.Selected(), direct.Selected()) << "cap " << c.fCap << " r " << c.r;
        // Comparing the vectors also compares the order of the candidates, not just which
        // triangles were reached.
        EXPECT_EQ(steps.selection.GetDistanceCandidates(), direct.selection.GetDistanceCandidates());
    }
}

TEST(SelectionDistance, ShrinkingBeyondTheDepthKeepsTheDeepestTriangle)
{
    GridRig rig(8);
    rig.selection.Select(rig.Cells(1, 7, 1, 7), 1);
    rig.selection.SelectWithinDistance(-100.0f, false, true);
    ASSERT_EQ(rig.Selected().size(), 1u);
    const unsigned tKept = *rig.Selected().begin();
    const std::vector<float>& field = rig.selection.GetTriDistances();
    for (unsigned t : rig.selection.GetDistanceCandidates()) {
        // Inside the selection distances are negative, so the deepest triangle has the smallest
        // value.
        EXPECT_LE(field[tKept], field[t]);
    }
    EXPECT_LT(field[tKept], -1.0f);  // from the middle of the block
}

TEST(SelectionDistance, ZeroRadiusKeepsOnlyTrianglesInsideTheBorder)
{
    // A one-cell-wide strip: every triangle is a border triangle at -0.0,
    // which is not below a radius of 0, so only the first deepest stays.
    struct Case
    {
        float r;
        size_t nExpected;
    };
    // At 0 and -0.001 no triangle passes the test -0.0 < r, so one is kept. At 0.001 all pass,
    // giving 6 cells * 2 = 12.
    const Case cases[] = {{0.0f, 1u}, {-0.001f, 1u}, {0.001f, 12u}};
    for (const Case& c : cases) {
        GridRig rig(8);
        const IDSet strip = rig.Cells(1, 7, 3, 4);
        rig.selection.Select(strip, 1);
        rig.selection.SelectWithinDistance(c.r, false, true);
        for (unsigned t : strip) {
            ASSERT_EQ(rig.selection.GetTriDistances()[t], 0.0f);
            // Needed besides the comparison above, because -0.0 == 0.0f holds.
            ASSERT_TRUE(std::signbit(rig.selection.GetTriDistances()[t]));
        }
        EXPECT_EQ(rig.Selected().size(), c.nExpected) << c.r;
        EXPECT_EQ(*rig.Selected().begin(), *strip.begin()) << c.r;
    }
}

TEST(SelectionDistance, FilterRejectedTrianglesAreNotSelectedByDistance)
{
    // The lower-right triangle of the corner cell (5, 0) has one neighbour
    // only, so the border clean-up can never fill it in either.
    GridRig rig(6);
    constexpr unsigned tCorner = 2 * 5;
    rig.selection.Select({2 * (2 * 6 + 2)}, 1);
    rig.selection.SetTriangleFilter([](unsigned t) { return t != tCorner; });
    rig.selection.SelectWithinDistance(50.0f, false, true);
    // The radius covers the whole grid of 6 * 6 * 2 = 72 triangles, less the rejected one.
    EXPECT_EQ(rig.Selected().size(), 71u);
    EXPECT_EQ(rig.Selected().count(tCorner), 0u);

    // Unless it is the first candidate and nothing accepted lies deeper.
    GridRig alone(6);
    alone.selection.UpdateSelection({tCorner}, false);
    alone.selection.SetTriangleFilter([](unsigned t) { return t != tCorner; });
    // The lone triangle does not lie below -1, so it is kept as the deepest one although the
    // filter rejects it.
    alone.selection.SelectWithinDistance(-1.0f, false, true);
    EXPECT_EQ(alone.Selected(), (IDSet{tCorner}));
}

TEST(SelectionDistance, AnotherShellIsNeverReached)
{
    Rig rig;
    MakeSphere(rig.mesh, 8, 12);
    // Taken between the two spheres, so IDs below it belong to the first shell.
    const unsigned nFirst = rig.mesh.GetTriangleCount();
    MakeSphere(rig.mesh, 8, 12, 1.01f);
    rig.Bind();
    rig.selection.Select({0, 1, 2}, 1);
    rig.selection.SelectWithinDistance(100.0f, false, true);
    EXPECT_EQ(rig.Selected().size(), nFirst);
    // The set is ordered, so a highest ID below nFirst together with a size of nFirst means
    // exactly the first shell is selected.
    EXPECT_LT(*rig.Selected().rbegin(), nFirst);
    EXPECT_EQ(rig.selection.GetTriDistances()[nFirst], FLT_MAX);
}

TEST(SelectionDistance, EmptySelectionChangesNothing)
{
    GridRig rig(4);
    SignalLog log(rig.selection);
    rig.selection.SelectWithinDistance(5.0f, false, true);
    EXPECT_FALSE(rig.selection.HasSelection());
    EXPECT_TRUE(log.vCleared.empty());
    // The radius is stored even when there is nothing to select from.
    EXPECT_EQ(rig.selection.GetDistance(), 5.0f);
}

TEST(SelectionDistance, SmallerRadiiRethresholdWithoutComputing)
{
    GridRig rig(8);
    rig.selection.Select(rig.Cells(3, 5, 3, 5), 1);
    rig.selection.SelectWithinDistance(2.0f, false, true);
    // A copy, because the calls below could change the list that the selection holds.
    const std::vector<unsigned> candidates = rig.selection.GetDistanceCandidates();
    const IDSet wide = rig.Selected();
    rig.selection.SelectWithinDistance(0.5f, false, true);
    // An unchanged list shows that the smaller radius only picked anew from the triangles already
    // reached.
    EXPECT_EQ(rig.selection.GetDistanceCandidates(), candidates);
    EXPECT_LT(rig.Selected().size(), wide.size());
    // Back out again: the same field gives the same answer.
    rig.selection.SelectWithinDistance(2.0f, false, true);
    EXPECT_EQ(rig.Selected(), wide);
    EXPECT_EQ(rig.selection.GetDistance(), 2.0f);
}

TEST(SelectionDistance, ComputeAndExtendReportMisuse)
{
    GridRig rig(4);
    rig.selection.Select({10}, 1);
    {
        xgm::DebugOutputCapture capture;
        // Extending needs existing distances. Without them the call reports the failed condition
        // and creates none.
        rig.selection.ExtendGeodesicDistances(1.0f);
        EXPECT_NE(capture.Text().find("m_pGeodesicDistancesInfo != NULL"), std::string::npos);
        EXPECT_FALSE(rig.selection.HasGeodesicDistances());
    }
    // Unlike the extend call, this one may start with no distances and creates them.
    rig.selection.UpdateGeodesicDistances(1.0f);
    ASSERT_TRUE(rig.selection.HasGeodesicDistances());
    {
        xgm::DebugOutputCapture capture;
        // Computing from scratch requires that no distances exist yet; the existing ones survive
        // the refused call.
        rig.selection.ComputeGeodesicDistances(1.0f);
        EXPECT_NE(capture.Text().find("m_pGeodesicDistancesInfo == NULL"), std::string::npos);
        EXPECT_TRUE(rig.selection.HasGeodesicDistances());
    }
}

TEST(SelectionDistance, BorderTriangles)
{
    GridRig rig(4);
    rig.selection.Select(rig.Cells(0, 3, 0, 3), 1);
    rig.selection.CollectBorderTriangles();
    // Inside the 3 x 3 block a lower-right triangle (i, j) is interior when its
    // bottom and right neighbours are in the block (j >= 1, i <= 1), an
    // upper-left one when its top and left neighbours are (j <= 1, i >= 1).
    IDSet interior;
    for (unsigned j = 0; j < 3; ++j) {
        for (unsigned i = 0; i < 3; ++i) {
            // The mesh's own edge counts as border too. Triangle 1, the upper-left one of cell (0,
            // 0), has no left neighbour, so it is not interior although its other two neighbours
            // are selected.
            if (j >= 1 && i <= 1) {
                interior.insert(2 * (j * 4 + i));
            }
            if (j <= 1 && i >= 1) {
                interior.insert(2 * (j * 4 + i) + 1);
            }
        }
    }
    // Four triangles of each kind are interior, which leaves 18 - 8 = 10 to be marked.
    ASSERT_EQ(interior.size(), 8u);
    IDSet expected = rig.Cells(0, 3, 0, 3);
    for (unsigned t : interior) {
        expected.erase(t);
    }
    EXPECT_EQ(rig.selection.GetMarkedTriangles(), expected);
    rig.selection.Select({0}, 1);  // every update empties the marks
    EXPECT_TRUE(rig.selection.GetMarkedTriangles().empty());
}

}  // namespace

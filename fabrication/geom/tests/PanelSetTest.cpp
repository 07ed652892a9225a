// Panel sets: the seeded merge repeats exactly, keeps its tours disjoint and
// every panel flat and exact after each step, orders candidates of nearly
// equal cost by edge, draws among the cheapest with weights 1/cost, and says
// when nothing can merge; the angles across an edge.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "MeshTestUtil.h"
#include "PanelTestUtil.h"
#include "fab/panel/panel_set.h"
#include "quill/shapes.h"

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using paneltest::MeshPtr;
using quillfab::panel_set_t;
using quillfab::panel_t;

double LengthCost(const panel_set_t::panel_ptr& panel)
{
    return panel->length();
}

// The faces of the two tours of every merge, as their ids.
std::vector<std::pair<int, int>> MergeRun(const paneltest::Mesh& mesh, int seed, int nTours)
{
    panel_set_t set(MeshPtr(mesh), &LengthCost, seed);
    while (static_cast<int>(set.tours.size()) > nTours && set.step_merge_tours()) {
    }
    std::vector<std::pair<int, int>> vMerges;
    for (const panel_set_t::merge_t& merge : set.merges) vMerges.emplace_back(merge.tour1->id, merge.tour2->id);
    return vMerges;
}

std::string SetFault(const panel_set_t& set)
{
    std::set<int> seen;
    for (const panel_set_t::panel_ptr& tour : set.tours) {
        int smallest = std::numeric_limits<int>::max();
        for (const auto& entry : tour->tris) {
            const int f = entry.first.idx();
            smallest = std::min(smallest, f);
            if (!seen.insert(f).second) return "face " + std::to_string(f) + " in two tours";
            if (set.tour_of(entry.first) != tour) return "face " + std::to_string(f) + " names another tour";
        }
        if (tour->id != smallest) return "tour " + std::to_string(tour->id) + " has face " + std::to_string(smallest);
        const std::string sFault = paneltest::panel_fault(*tour);
        if (!sFault.empty()) return sFault;
    }
    if (seen.size() != set.mesh->n_faces()) return "faces left out";
    return "";
}

TEST(PanelSetTest, TheSeededMergeOfAnIcosphereRepeatsAndKeepsEveryTourExact)
{
    const paneltest::Mesh sphere = quill::sphere_mesh(1, geomtest::Vec3(), 1.0);  // 80 faces
    const std::vector<std::pair<int, int>> vFirst = MergeRun(sphere, 7, 4);
    EXPECT_EQ(vFirst, MergeRun(sphere, 7, 4));
    EXPECT_EQ(vFirst.size(), 76u);
    // The same run in any process: the first merges of seed 7.
    const std::vector<std::pair<int, int>> vGolden(vFirst.begin(), vFirst.begin() + 6);
    EXPECT_EQ(vGolden, (std::vector<std::pair<int, int>>{{0, 16}, {1, 3}, {6, 9}, {4, 7}, {8, 11}, {13, 15}}));

    // A negative seed keeps the generator's own seed.
    EXPECT_EQ(MergeRun(sphere, -3, 4), MergeRun(sphere, 5489, 4));
    EXPECT_NE(MergeRun(sphere, 8, 4), vFirst);

    panel_set_t set(MeshPtr(sphere), &LengthCost, 7);
    for (int step = 0; step < 76; ++step) {
        ASSERT_TRUE(set.step_merge_tours()) << step;
        ASSERT_EQ(SetFault(set), "") << "after step " << step;
    }
    EXPECT_EQ(set.tours.size(), 4u);
    set.norm_tour_ids();
    std::set<std::vector<double>> vColours;
    for (const panel_set_t::panel_ptr& tour : set.tours) {
        const quill::Vector<double, 3> c = set.tour_color(tour);
        vColours.insert({c[0], c[1], c[2]});
    }
    EXPECT_EQ(vColours.size(), 4u);
}

TEST(PanelSetTest, CostsWithinAMillionthCountAsEqualAndTheSmallerEdgeComesFirst)
{
    // A strip of the open grid: every inner edge can merge two triangles.
    paneltest::Mesh grid = quill::make_ref<quill::TriMesh>();
    geomtest::add_open_grid(*grid, 3);
    const MeshPtr mesh(grid);
    auto merged_across = [&](const panel_set_t::panel_ptr& panel, int e) {
        const auto f = grid->face_handles(EdgeHandle(e));
        return f[0].is_valid() && f[1].is_valid() && panel->tris.count(f[0]) && panel->tris.count(f[1]) &&
               !panel->boundary.count(EdgeHandle(e));
    };
    ASSERT_FALSE(grid->is_boundary(EdgeHandle(3)));
    ASSERT_FALSE(grid->is_boundary(EdgeHandle(7)));
    panel_set_t set(mesh,
                    [&](const panel_set_t::panel_ptr& panel) {
                        if (merged_across(panel, 7)) return 2.0;
                        if (merged_across(panel, 3)) return 2.0000000001;
                        return std::numeric_limits<double>::infinity();
                    },
                    1);
    set.candidate_count = 1;
    ASSERT_TRUE(set.step_merge_tours());
    ASSERT_EQ(set.merges.size(), 1u);
    EXPECT_TRUE(merged_across(set.merges[0].merged, 3));
    EXPECT_EQ(set.merges[0].cost, 2.0000000001);
}

TEST(PanelSetTest, AFreeMergeIsAlmostAlwaysTakenAndCostsOfZeroCountAsTinyOnes)
{
    paneltest::Mesh grid = quill::make_ref<quill::TriMesh>();
    geomtest::add_open_grid(*grid, 3);
    int nTaken = 0;
    for (int seed = 0; seed < 20; ++seed) {
        panel_set_t set(MeshPtr(grid),
                        [&](const panel_set_t::panel_ptr& panel) {
                            return panel->boundary.count(EdgeHandle(7)) ? 1.0 : 0.0;
                        },
                        seed);
        ASSERT_TRUE(set.step_merge_tours());
        nTaken += set.merges[0].cost == 0.0 ? 1 : 0;
    }
    EXPECT_EQ(nTaken, 20);
}

TEST(PanelSetTest, NothingMergesWithOneTourOrOnlyRefusedOrBrokenCosts)
{
    const paneltest::Mesh square = paneltest::unit_square();
    // One tour.
    panel_set_t one(MeshPtr(square),
                    panel_set_t::panel_ptr(new panel_t(MeshPtr(square), std::vector<FaceHandle>{FaceHandle(0), FaceHandle(1)})),
                    &LengthCost, 0);
    EXPECT_FALSE(one.step_merge_tours());

    paneltest::Mesh box = quill::make_ref<quill::TriMesh>();
    geomtest::add_cube(*box, geomtest::Vec3(), 1.0);
    // Every edge refused.
    panel_set_t refused(MeshPtr(box), &LengthCost, 0);
    for (EdgeHandle e : box->edges()) refused.no_merge_edges.insert(e);
    EXPECT_FALSE(refused.step_merge_tours());
    EXPECT_EQ(refused.tours.size(), 12u);
    // Infinite and NaN costs.
    for (const double cost : {std::numeric_limits<double>::infinity(), std::nan("")}) {
        panel_set_t broken(MeshPtr(box), [cost](const panel_set_t::panel_ptr&) { return cost; }, 0);
        EXPECT_FALSE(broken.step_merge_tours());
        EXPECT_EQ(broken.tours.size(), 12u);
        EXPECT_TRUE(broken.merges.empty());
    }
    EXPECT_EQ(refused.tour_of(FaceHandle()), nullptr);
}

TEST(PanelSetTest, ACubeEdgeFoldsByAQuarterTurnFromEitherSideAndAFlatEdgeNotAtAll)
{
    paneltest::Mesh box = quill::make_ref<quill::TriMesh>();
    geomtest::add_cube(*box, geomtest::Vec3(-0.5, -0.5, -0.5), 1.0);
    const panel_set_t set(MeshPtr(box), &LengthCost, 0);
    int nCube = 0;
    int nFlat = 0;
    for (EdgeHandle e : box->edges()) {
        for (int side = 0; side < 2; ++side) {
            const auto h = box->halfedge_handle(e, static_cast<unsigned>(side));
            const double angle = set.dihedral_angle(h);
            if (std::fabs(angle) < 1e-12) {
                ++nFlat;
                // A face diagonal's third corners lie as far from both its
                // ends: the cut through its middle meets them, and the
                // crossing's degeneracy reaches the caller.
                EXPECT_ANY_THROW(set.fold_angle(h));
            } else {
                ++nCube;
                EXPECT_NEAR(angle, M_PI / 2, 1e-12);
                EXPECT_NEAR(std::fabs(set.fold_angle(h)), M_PI / 2, 1e-9);
            }
        }
    }
    EXPECT_EQ(nCube, 24);  // 12 edges, seen from both sides
    EXPECT_EQ(nFlat, 12);  // the six face diagonals

    // A flat edge between two right triangles that meet along a leg.
    paneltest::Mesh grid = quill::make_ref<quill::TriMesh>();
    geomtest::add_open_grid(*grid, 2);
    const panel_set_t flat(MeshPtr(grid), &LengthCost, 0);
    const EdgeHandle leg = grid->edge_handle(OpenMesh::VertexHandle(1), OpenMesh::VertexHandle(4));
    ASSERT_TRUE(leg.is_valid());
    const auto h = grid->halfedge_handle(leg, 0);
    EXPECT_EQ(flat.dihedral_angle(h), 0.0);
    EXPECT_NEAR(flat.fold_angle(h), M_PI, 1e-12);
}

}  // namespace

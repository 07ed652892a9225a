// Panel sets: the seeded merge repeats exactly, keeps its tours disjoint and
// every panel flat and exact after each step, orders candidates of nearly
// equal cost by edge, draws among the cheapest with weights 1/cost, and says
// when nothing can merge; the angles across an edge; tours carried over to
// a mirrored mesh.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

#include "MeshTestUtil.h"
#include "PanelTestUtil.h"
#include "fab/basics/plane.h"
#include "fab/mesh/cut.h"
#include "fab/mesh/mirror_map.h"
#include "fab/panel/panel_set.h"
#include "quill/Shapes.h"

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
                // ends: the cut through its middle runs to them, and the
                // flat fold is a straight angle.
                EXPECT_NEAR(set.fold_angle(h), M_PI, 1e-12);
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

    // An icosphere's isosceles faces put the third corner on the cut across
    // many edges; every edge folds by the supplement of its dihedral angle.
    const paneltest::Mesh sphere = quill::sphere_mesh(1, geomtest::Vec3(), 1.0);
    const panel_set_t round(MeshPtr(sphere), &LengthCost, 0);
    for (EdgeHandle e : sphere->edges()) {
        const auto he = sphere->halfedge_handle(e, 0);
        EXPECT_NEAR(std::fabs(round.fold_angle(he)), M_PI - std::fabs(round.dihedral_angle(he)), 1e-9) << e.idx();
    }
}

}  // namespace

namespace {

/// A zig-zag strip of 15 triangles between the rail x = 0 (on the mirror
/// plane) and a rail at x = 1 that winds up and down in z.
paneltest::Mesh half_strip()
{
    paneltest::Mesh mesh = quill::make_ref<quill::TriMesh>();
    std::vector<OpenMesh::VertexHandle> v;
    for (int i = 0; i <= 16; ++i) {
        const bool outer = i % 2 == 1;
        v.push_back(mesh->add_vertex(quill::TriMesh::Point(outer ? 1.0 : 0.0, 0.5 * i, outer ? 0.3 * std::sin(i) : 0.0)));
    }
    for (int i = 0; i + 2 <= 16; ++i) {
        if (i % 2 == 0)
            mesh->add_face(v[i], v[i + 2], v[i + 1]);
        else
            mesh->add_face(v[i], v[i + 1], v[i + 2]);
    }
    return mesh;
}

quillfab::plane_t plane_x0()
{
    quillfab::plane_t plane;
    plane.x0 = quill::Vector<double, 3>(0, 0, 0);
    plane.n = quill::Vector<double, 3>(1, 0, 0);
    return plane;
}

/// Checks the mirrored set against its source: 2n tours with ids 0 ... 2n-1,
/// tour i and i + n the copy and the image of the source's i-th tour, every
/// face of the mirrored mesh in the tour that says so, every tour flat and
/// exact, and the image laid out as the copy with x negated.
void expect_mirrored(const panel_set_t& source, const panel_set_t& mirrored, const quillfab::mirror_map_t& map)
{
    const size_t n = source.tours.size();
    ASSERT_EQ(mirrored.tours.size(), 2 * n);
    std::vector<panel_set_t::panel_ptr> out(mirrored.tours.begin(), mirrored.tours.end());
    std::vector<panel_set_t::panel_ptr> in(source.tours.begin(), source.tours.end());
    size_t covered = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i]->id, static_cast<int>(i));
        EXPECT_EQ("", paneltest::panel_fault(*out[i])) << "tour " << i;
        for (const auto& entry : out[i]->tris) EXPECT_EQ(mirrored.tour_of(entry.first), out[i]);
        covered += out[i]->tris.size();
    }
    EXPECT_EQ(covered, mirrored.mesh->n_faces());
    for (size_t i = 0; i < n; ++i) {
        const panel_t& copy = *out[i];
        const panel_t& image = *out[i + n];
        ASSERT_EQ(copy.tris.size(), in[i]->tris.size());
        ASSERT_EQ(image.tris.size(), in[i]->tris.size());
        EXPECT_EQ(copy.root, map[in[i]->root].first);
        EXPECT_EQ(image.root, map[in[i]->root].second);
        for (const auto& [face, tri] : in[i]->tris) {
            const quillfab::flat_tri_t& kept = copy.flat_tri(map[face].first);
            const quillfab::flat_tri_t& reflected = image.flat_tri(map[face].second);
            for (const OpenMesh::VertexHandle vertex : tri.v) {
                const quillfab::flat_vec2 a = kept.point(map[vertex].first).pos;
                const quillfab::flat_vec2 b = reflected.point(map[vertex].second).pos;
                EXPECT_EQ(a, tri.point(vertex).pos);
                EXPECT_EQ(b, quillfab::flat_vec2(-a[0], a[1]));
            }
        }
        EXPECT_NEAR(copy.area(), image.area(), 1e-12 * copy.area());
        EXPECT_NEAR(copy.length(), image.length(), 1e-12 * copy.length());
        EXPECT_NEAR(copy.compactness(), image.compactness(), 1e-12);
    }
}

}  // namespace

TEST(PanelSetTest, ThreeToursMirrorIntoSixWithTheirProgressLines)
{
    const paneltest::Mesh half = half_strip();
    const MeshPtr half_ptr(half);
    std::vector<panel_set_t::panel_ptr> list;
    for (const auto& faces : {std::vector<int>{0, 1, 2, 3}, {4, 5, 6, 7, 8}, {9, 10, 11, 12, 13, 14}}) {
        std::vector<FaceHandle> handles;
        for (int f : faces) handles.push_back(FaceHandle(f));
        list.push_back(boost::make_shared<panel_t>(half_ptr, handles));
    }
    panel_set_t set(half_ptr, list, &LengthCost, 7);
    quillfab::mirror_map_t map;
    const auto full = quillfab::mirror(half, plane_x0(), map, 1e-6);
    ASSERT_EQ(full->n_faces(), 30u);
    testing::internal::CaptureStdout();
    const auto mirrored = set.mirror(MeshPtr(full), map);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "mirroring 3 panels.\n"
              "mirroring panel with 4 triangles.\n"
              "mirroring panel with 5 triangles.\n"
              "mirroring panel with 6 triangles.\n"
              "mirroring panel with 4 triangles.\n"
              "mirroring panel with 5 triangles.\n"
              "mirroring panel with 6 triangles.\n"
              "resulting panel set has 6 panels.\n");
    expect_mirrored(set, *mirrored, map);
    EXPECT_EQ(mirrored->seed, 7);
    EXPECT_EQ(set.tours.size(), 3u);
    EXPECT_EQ(set.mesh.get(), half.get());

    // The first tour runs along the plane: its copy and its image meet there
    // and both are cut along the rail they share.
    const auto& copy = *mirrored->tours.begin();
    const auto& image = *std::next(mirrored->tours.begin(), 3);
    int shared = 0;
    for (EdgeHandle e : copy->boundary) {
        if (!image->boundary.count(e)) continue;
        ++shared;
        const auto h = full->halfedge_handle(e, 0);
        EXPECT_EQ(full->point(full->from_vertex_handle(h))[0], 0.0);
        EXPECT_EQ(full->point(full->to_vertex_handle(h))[0], 0.0);
    }
    EXPECT_EQ(shared, 2);  // the rail edges of faces 0 and 2
}

TEST(PanelSetTest, AHalfCadBoxMergedToFewToursMirrorsIntoTwiceAsMany)
{
    // The 12-triangle box cut open at x = 0, merged down to three tours.
    quill::TriMesh box;
    geomtest::add_cube(box, geomtest::Vec3(-1, -1, -1), 2);
    const paneltest::Mesh half = quillfab::cut(box, plane_x0(), false, 1e-6);
    ASSERT_TRUE(half->has_boundary());
    const MeshPtr half_ptr(half);
    panel_set_t set(half_ptr, &LengthCost, 3);
    while (set.tours.size() > 3 && set.step_merge_tours()) {
    }
    ASSERT_EQ(set.tours.size(), 3u);
    set.norm_tour_ids();
    quillfab::mirror_map_t map;
    const auto full = quillfab::mirror(half, plane_x0(), map, 1e-6);
    EXPECT_FALSE(full->has_boundary());
    testing::internal::CaptureStdout();
    const auto mirrored = set.mirror(MeshPtr(full), map);
    testing::internal::GetCapturedStdout();
    expect_mirrored(set, *mirrored, map);
}

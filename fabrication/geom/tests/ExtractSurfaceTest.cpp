// Extraction of a level from hand-made grids (the face cases, corners at the
// level, missing corners) and from offsets of real meshes, whose connectivity
// is checked against add_face's for the same faces.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <random>

#include "LevelSetTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/Debug.h"

namespace {

using geomtest::Vec3;
using quill::TriMesh;
using quillfab::levelset_t;
using cell_type = levelset_t::cell_type;

void quiet(const std::function<void()>& run)
{
    geomtest::stdout_lines(run);
}

// A level set with spacing 1 at the origin whose grid the test fills.
levelset_t empty_levelset()
{
    TriMesh none;
    levelset_t* made = nullptr;
    quiet([&] { made = new levelset_t(none, 1.0, true); });
    levelset_t ls = *made;
    delete made;
    ls.origin = Vec3(0, 0, 0);
    return ls;
}

// Every point of the block lo..hi gets -1, the listed points +1.
levelset_t block(const cell_type& lo, const cell_type& hi, const std::vector<cell_type>& positive)
{
    levelset_t ls = empty_levelset();
    for (int i = lo[0]; i <= hi[0]; ++i)
        for (int j = lo[1]; j <= hi[1]; ++j)
            for (int k = lo[2]; k <= hi[2]; ++k) ls.grid[cell_type(i, j, k)] = -1;
    for (const auto& p : positive) ls.grid[p] = 1;
    return ls;
}

quill::Ptr<TriMesh> extract(const levelset_t& ls, double iso = 0)
{
    quill::Ptr<TriMesh> mesh;
    quiet([&] { mesh = ls.extract_surface(iso); });
    return mesh;
}

struct grid_case
{
    const char* name;
    std::vector<cell_type> positive;
    size_t faces;       // 3 per cube with one positive corner, 4 per cube cut by a plane ...
    size_t components;  // separate surfaces
};

class ExtractGridTest : public testing::TestWithParam<grid_case>
{
};

TEST_P(ExtractGridTest, EachCubeIsClosedByFansAndNeighbouringCubesJoin)
{
    const auto& c = GetParam();
    const levelset_t ls = block(cell_type(-2, -2, -2), cell_type(3, 3, 3), c.positive);
    const auto mesh = extract(ls);
    EXPECT_EQ(mesh->n_faces(), c.faces);
    EXPECT_EQ(geomtest::closed_manifold_fault(*mesh), "");
    EXPECT_EQ(quillfab::get_connected_components(*mesh).size(), c.components);
    // Triangles face the positive side: inward around positive islands.
    EXPECT_LT(quillfab::measure_volume(*mesh), 0);
}

std::vector<cell_type> cube_of_points(const cell_type& lo, int n)
{
    std::vector<cell_type> out;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) out.push_back(lo + cell_type(i, j, k));
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractGridTest,
    testing::Values(
        // 8 cubes with one positive corner: 3 triangles each.
        grid_case{"OnePoint", {cell_type(0, 0, 0)}, 24, 1},
        // The same at the last cell of a brick on every axis: its cubes reach
        // into the neighbouring bricks along one, two and three axes.
        grid_case{"OnePointAtABrickCorner", {cell_type(-1, -1, -1)}, 24, 1},
        // 6 cubes cut across by a face of four positive corners (4 triangles),
        // 12 with an edge of two (4), 8 with one corner (3).
        grid_case{"BlockOfEight", cube_of_points(cell_type(0, 0, 0), 2), 6 * 4 + 12 * 4 + 8 * 3, 1},
        // Two positive corners diagonal on a face (cases 5 and 10) stay apart
        // in both cubes that share the face.
        grid_case{"FaceDiagonal", {cell_type(0, 0, 0), cell_type(1, 1, 0)}, 48, 2},
        grid_case{"SpaceDiagonal", {cell_type(0, 0, 0), cell_type(1, 1, 1)}, 48, 2},
        // Two positive corners along an edge: one loop of four in each of the
        // 4 cubes around the edge (16), one corner in 8 more (24).
        grid_case{"Edge", {cell_type(0, 0, 0), cell_type(1, 0, 0)}, 40, 1},
        // A block of 4 x 4 x 4 positive points reaching over a brick border on
        // every axis: 96 crossing edges, each in four cubes.
        grid_case{"BlockAcrossBricks", cube_of_points(cell_type(-1, -1, -1), 4), 96 * 4, 1}),
    [](const testing::TestParamInfo<grid_case>& info) { return std::string(info.param.name); });

TEST(ExtractSurfaceTest, ACubeWithOnePositiveCornerGivesOneLoopOfThreeAroundACentre)
{
    const levelset_t ls = block(cell_type(-1, -1, -1), cell_type(1, 1, 1), {cell_type(0, 0, 0)});
    const auto mesh = extract(ls);
    // 6 crossing vertices (one per grid edge at the point), 8 centres.
    EXPECT_EQ(mesh->n_vertices(), 14u);
    for (const auto v : mesh->vertices()) {
        const Vec3 p = quill::to_vector(mesh->point(v));
        const int zeros = (p.x() == 0) + (p.y() == 0) + (p.z() == 0);
        const double valence = mesh->valence(v);
        if (zeros == 2) {
            EXPECT_EQ(p.length(), 0.5);  // halfway between +1 and -1
            EXPECT_EQ(valence, 8);       // four cubes, two triangles each
        } else {
            EXPECT_EQ(zeros, 0);
            EXPECT_EQ(std::fabs(p.x()), 1.0 / 6);  // mean of three crossings
            EXPECT_EQ(valence, 3);
        }
    }
}

TEST(ExtractSurfaceTest, ACornerAtTheLevelCountsAsNegativeAndCarriesTheCrossing)
{
    levelset_t ls = block(cell_type(-2, -2, -2), cell_type(2, 2, 2), {cell_type(0, 0, 0)});
    ls.grid[cell_type(1, 0, 0)] = 0.25;
    const auto mesh = extract(ls, 0.25);
    EXPECT_EQ(geomtest::closed_manifold_fault(*mesh), "");
    bool on_corner = false;
    for (const auto v : mesh->vertices()) on_corner |= quill::to_vector(mesh->point(v)) == Vec3(1, 0, 0);
    EXPECT_TRUE(on_corner);
    EXPECT_EQ(mesh->n_faces(), 24u);
}

TEST(ExtractSurfaceTest, ALevelOutsideTheValuesOrAnEmptyGridGivesAnEmptyMesh)
{
    EXPECT_EQ(extract(block(cell_type(0, 0, 0), cell_type(2, 2, 2), {cell_type(1, 1, 1)}), 5)->n_faces(), 0u);
    EXPECT_EQ(extract(empty_levelset())->n_vertices(), 0u);
}

TEST(ExtractSurfaceTest, AMissingCornerLeavesTheSurfaceOpenAndTheCheckThrows)
{
    levelset_t ls = block(cell_type(-1, -1, -1), cell_type(1, 1, 1), {cell_type(0, 0, 0)});
    ls.grid.erase(cell_type(1, 1, 1));
    try {
        extract(ls);
        FAIL() << "an open surface passed";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ(e.condition(), "!mesh->is_boundary(ei)");
        EXPECT_EQ(e.function(), "quillfab::levelset_t::extract_surface");
    }
}

TEST(ExtractSurfaceTest, WritesItsTwoLines)
{
    const levelset_t ls = block(cell_type(-1, -1, -1), cell_type(1, 1, 1), {cell_type(0, 0, 0)});
    const auto lines = geomtest::stdout_lines([&] { ls.extract_surface(0.5); });
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(geomtest::without_source_prefix(lines[0]), "extracting 0.5-isosurface");
    EXPECT_EQ(geomtest::without_source_prefix(lines[1]), "extracted mesh with 24 faces.");
    EXPECT_NE(lines[0], geomtest::without_source_prefix(lines[0]));
}

// == Offsets of real meshes ============================================================

struct shape_case
{
    const char* name;
    std::function<void(TriMesh&)> make;
    double h;
};

class ExtractOffsetTest : public testing::TestWithParam<shape_case>
{
};

TEST_P(ExtractOffsetTest, RandomOffsetsAlwaysComeOutClosedManifoldAndOutward)
{
    const auto& c = GetParam();
    TriMesh mesh;
    c.make(mesh);
    std::mt19937 random(17);
    std::uniform_real_distribution<double> draw(-0.12, 0.12);
    for (int run = 0; run < 3; ++run) {
        const double d = draw(random);
        levelset_t* made = nullptr;
        quill::Ptr<TriMesh> surface;
        quiet([&] {
            made = new levelset_t(mesh, c.h, true);
            made->offset(d, false);
            surface = made->extract_surface(0);
        });
        delete made;
        ASSERT_GT(surface->n_faces(), 0u) << d;
        EXPECT_EQ(geomtest::closed_manifold_fault(*surface), "") << d;
        EXPECT_GT(quillfab::measure_volume(*surface), 0) << d;
    }
}

// The extraction writes its connectivity directly: it must be exactly what
// add_face makes of the same faces in the same order (edge numbers and
// directions, next and previous links, the halfedge of every face and
// vertex), so that everything that walks the mesh afterwards sees the same.
std::string connectivity_difference(const TriMesh& made)
{
    TriMesh ref;
    for (const auto v : made.vertices()) ref.add_vertex(made.point(v));
    for (const auto f : made.faces()) {
        std::vector<OpenMesh::VertexHandle> corners;
        for (const auto v : made.fv_range(f)) corners.push_back(v);
        if (!ref.add_face(corners).is_valid()) return "add_face refused face " + std::to_string(f.idx());
    }
    if (ref.n_edges() != made.n_edges()) return "edge count";
    for (const auto h : ref.halfedges()) {
        const OpenMesh::HalfedgeHandle g(h.idx());
        if (ref.to_vertex_handle(h) != made.to_vertex_handle(g)) return "to-vertex of " + std::to_string(h.idx());
        if (ref.next_halfedge_handle(h) != made.next_halfedge_handle(g)) return "next of " + std::to_string(h.idx());
        if (ref.prev_halfedge_handle(h) != made.prev_halfedge_handle(g)) return "prev of " + std::to_string(h.idx());
        if (ref.face_handle(h) != made.face_handle(g)) return "face of " + std::to_string(h.idx());
    }
    for (const auto f : ref.faces())
        if (ref.halfedge_handle(f) != made.halfedge_handle(f)) return "halfedge of face " + std::to_string(f.idx());
    for (const auto v : ref.vertices())
        if (ref.halfedge_handle(v) != made.halfedge_handle(v)) return "halfedge of vertex " + std::to_string(v.idx());
    return "";
}

TEST_P(ExtractOffsetTest, TheConnectivityIsWhatAddFaceMakesOfTheSameFaces)
{
    const auto& c = GetParam();
    TriMesh mesh;
    c.make(mesh);
    for (const double d : {-0.1, 0.0, 0.07}) {
        levelset_t* made = nullptr;
        quill::Ptr<TriMesh> surface;
        quiet([&] {
            made = new levelset_t(mesh, c.h, true);
            made->offset(d, false);
            surface = made->extract_surface(0);
        });
        delete made;
        ASSERT_GT(surface->n_faces(), 0u) << d;
        EXPECT_EQ(connectivity_difference(*surface), "") << d;
    }
}

TEST_P(ExtractGridTest, TheConnectivityIsWhatAddFaceMakesOfTheSameFaces)
{
    const auto& c = GetParam();
    const auto mesh = extract(block(cell_type(-2, -2, -2), cell_type(3, 3, 3), c.positive));
    EXPECT_EQ(connectivity_difference(*mesh), "");
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, ExtractOffsetTest,
    testing::Values(shape_case{"Torus", [](TriMesh& m) { geomtest::add_torus(m, 1, 0.3, 32, 12); }, 0.055},
                    shape_case{"TwoNearSpheres",
                               [](TriMesh& m) {
                                   geomtest::add_sphere(m, 16, 24, 0.5, Vec3(-0.53, 0, 0));
                                   geomtest::add_sphere(m, 16, 24, 0.5, Vec3(0.53, 0.01, 0.02));
                               },
                               0.045}),
    [](const testing::TestParamInfo<shape_case>& info) { return std::string(info.param.name); });

}  // namespace

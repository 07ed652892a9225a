// The narrow band of the level set against brute-force distances, its
// assertions, seeds and progress lines, and offsets against the analytic
// distance of a sphere.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <thread>
#include <tuple>
#include <vector>

#include "LevelSetTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/basics/triangle.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/mesh_utils.h"
#include "quill/Debug.h"

namespace {

using geomtest::Vec3;
using quill::TriMesh;
using quillfab::levelset_t;
using cell_type = levelset_t::cell_type;

// The smallest normal double (DBL_MIN). The band stores it, with a sign, where the distance is
// exactly 0, so that no stored value is 0.
const double kTiny = 2.2250738585072014e-308;

// Turns a cell index into its position in space: with a spacing of 0.25, cell (2, 3, 4) lies at
// origin + (0.5, 0.75, 1).
Vec3 grid_point(const levelset_t& ls, const cell_type& c)
{
    return ls.origin + ls.grid_spacing * Vec3(c[0], c[1], c[2]);
}

// The unsigned distance by trying each face in turn, with no search structure that could share an
// error with the band under test. A mesh without faces gives infinity.
double brute_distance(const TriMesh& mesh, const Vec3& p)
{
    double best = INFINITY;
    for (const auto f : mesh.faces()) best = std::min(best, quillfab::dist_point_triangle(p, quillfab::face_triangle(mesh, f)));
    return best;
}

// Inside a convex closed mesh: behind every face's plane.
bool inside_convex(const TriMesh& mesh, const Vec3& p)
{
    // The test is valid for convex meshes with outward normals only. A point exactly on a face's
    // plane is not in front of it and so counts as inside.
    for (const auto f : mesh.faces()) {
        const auto t = quillfab::face_triangle(mesh, f);
        if ((p - t.p0).dot(t.normal()) > 0) return false;
    }
    return true;
}

// Builds a level set with its progress lines swallowed. The constructor runs inside a lambda, so
// the object is made on the heap to outlive it, then copied out and deleted. A max_distance of -1
// asks for the default band width.
levelset_t build(TriMesh& mesh, double h, bool signed_distance, double max_distance = -1)
{
    levelset_t* made = nullptr;
    geomtest::stdout_lines([&] { made = new levelset_t(mesh, h, signed_distance, max_distance); });
    levelset_t result = *made;
    delete made;
    return result;
}

// For calls whose progress lines are not under test: the lines are captured and dropped.
void quiet(const std::function<void()>& run)
{
    geomtest::stdout_lines(run);
}

// An axis-aligned box from lo to lo + size whose corner vertices sit exactly
// at lo + size * bits, 12 outward triangles.
void add_exact_box(TriMesh& mesh, const Vec3& lo, const Vec3& size)
{
    std::vector<OpenMesh::VertexHandle> v;
    for (int k = 0; k < 8; ++k) {
        Vec3 p = lo;
        // Bit i of k chooses the low or high end on axis i: corner 5 (binary 101) is lo plus the
        // size in x and z. Corners at the low end get lo itself with nothing added, so no rounding
        // enters there.
        for (int i = 0; i < 3; ++i)
            if (k >> i & 1) p[i] += size[i];
        v.push_back(mesh.add_vertex(quill::to_ovec(p)));
    }
    // Two triangles to a side, in the order low z, high z, low y, high y, low x, high x. The
    // winding matters: inside_convex and the sign of the distance depend on normals that point
    // outward.
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) mesh.add_face(v[f[0]], v[f[1]], v[f[2]]);
}

class LevelSetTest : public testing::Test
{
};

// == The band after initialisation ==================================================

struct band_case
{
    // The convex flag says whether inside_convex can predict the sign. For a signed shape that is
    // not convex, the test compares magnitudes only.
    const char* name;
    std::function<void(TriMesh&)> make;
    double h;
    bool signed_distance;
    bool convex;
};

class LevelSetBandTest : public LevelSetTest, public testing::WithParamInterface<band_case>
{
};

TEST_P(LevelSetBandTest, EveryBandValueIsTheExactDistanceAndTheBandEndsAtMaxDistance)
{
    const band_case& c = GetParam();
    TriMesh mesh;
    c.make(mesh);
    const levelset_t ls = build(mesh, c.h, c.signed_distance);
    // Guards against an empty band, for which the loop below would pass without checking anything.
    ASSERT_GT(ls.grid.size(), 100u);
    // The default width is just over one cell diagonal: for h = 0.21 it is 1.7320508 x 1.001 x
    // 0.21, about 0.3641. It is compared exactly, so the product must be formed in the same order.
    EXPECT_EQ(ls.max_distance, std::sqrt(3.0) * 1.001 * c.h);
    for (const auto& entry : ls.grid) {
        const Vec3 g = grid_point(ls, entry.first);
        double d = brute_distance(mesh, g);
        // The bound is strict: a grid point at exactly max_distance does not belong to the band.
        ASSERT_LT(d, ls.max_distance);
        // A grid point on the surface is stored as kTiny, so the expected value is changed to
        // match.
        if (d == 0) d = kTiny;
        const bool inside = c.signed_distance && c.convex && inside_convex(mesh, g);
        if (c.signed_distance && c.convex)
            ASSERT_NEAR(entry.second, inside ? -d : d, 1e-12) << entry.first;
        else if (c.signed_distance)
            ASSERT_NEAR(std::fabs(entry.second), d, 1e-12) << entry.first;
        else
            ASSERT_NEAR(entry.second, d, 1e-12) << entry.first;
        // The other half of the band's definition: each of the six face neighbours that is absent
        // from the grid must lie at max_distance or beyond. Without this, a band with holes would
        // pass the value checks above.
        for (int axis = 0; axis < 3; ++axis)
            for (int s = -1; s <= 1; s += 2) {
                cell_type n = entry.first;
                n[axis] += s;
                if (!ls.grid.count(n)) ASSERT_GE(brute_distance(mesh, grid_point(ls, n)), ls.max_distance) << n;
            }
    }
}

// The torus is run signed and unsigned on the same spacing; the open grid encloses nothing, so it
// is run unsigned. The last argument turns the case name into part of the test name, where
// GoogleTest accepts letters, digits and underscores, hence names without spaces.
INSTANTIATE_TEST_SUITE_P(
    Meshes, LevelSetBandTest,
    testing::Values(band_case{"SignedSphere", [](TriMesh& m) { geomtest::add_sphere(m, 8, 12, 1.0); }, 0.21, true, true},
                    band_case{"SignedBox", [](TriMesh& m) { add_exact_box(m, Vec3(0.1, 0.2, 0.3), Vec3(1, 2, 1.5)); }, 0.21,
                              true, true},
                    band_case{"SignedTorus", [](TriMesh& m) { geomtest::add_torus(m, 1, 0.35, 12, 6); }, 0.16, true, false},
                    band_case{"UnsignedTorus", [](TriMesh& m) { geomtest::add_torus(m, 1, 0.35, 12, 6); }, 0.16, false,
                              false},
                    band_case{"UnsignedOpenGrid", [](TriMesh& m) { geomtest::add_open_grid(m, 3); }, 0.17, false, false}),
    [](const testing::TestParamInfo<band_case>& info) { return std::string(info.param.name); });

TEST_F(LevelSetTest, AGridPointOnTheSurfaceStoresTheSmallestNormalDoubleWithASign)
{
    // A power of two, so h times 2, 3 and 4 gives exactly 0.5, 0.75 and 1.
    const double h = 0.25;
    TriMesh probe;
    add_exact_box(probe, Vec3(0, 0, 0), Vec3(1, 1, 1));
    // The origin can't be chosen by the caller, so a probe level set of the same spacing is built
    // first to learn it.
    const Vec3 origin = build(probe, h, true).origin;
    EXPECT_NE(origin, Vec3(0, 0, 0));

    // Every level set of this spacing takes the same origin. Put a box corner
    // exactly on grid point (2, 3, 4).
    const Vec3 corner = origin + h * Vec3(2, 3, 4);
    TriMesh mesh;
    add_exact_box(mesh, corner, Vec3(1, 1, 1));
    const levelset_t ls = build(mesh, h, true);
    // Both checks are preconditions of the test: if the origin moved, or the corner missed the
    // grid point by one rounding, the distance would not be exactly 0 and the value checked below
    // would mean nothing.
    ASSERT_EQ(ls.origin, origin);
    ASSERT_EQ(grid_point(ls, cell_type(2, 3, 4)), corner);
    ASSERT_TRUE(ls.grid.count(cell_type(2, 3, 4)));
    // Either sign is accepted, since a point on the surface is neither inside nor outside.
    EXPECT_EQ(std::fabs(ls.grid.at(cell_type(2, 3, 4))), kTiny);
    for (const auto& entry : ls.grid) EXPECT_NE(entry.second, 0.0);
}

TEST_F(LevelSetTest, TheJitterIsSmallAndTheSameForEveryLevelSetOfOneSpacing)
{
    TriMesh mesh;
    add_exact_box(mesh, Vec3(0, 0, 0), Vec3(1, 1, 1));
    const Vec3 first = build(mesh, 0.3, true).origin;
    EXPECT_NE(first, Vec3(0, 0, 0));
    // This is the length of a vector with 0.001 of the spacing on each axis, about 0.00052 for h =
    // 0.3.
    EXPECT_LE(first.length(), std::sqrt(3.0) * 0.001 * 0.3);
    // A mesh of another place and size, an unsigned build and a repeated build must all give the
    // same origin, which leaves the spacing as the one input that differs in the last check.
    TriMesh other;
    add_exact_box(other, Vec3(5, 0, 0), Vec3(2, 1, 1));
    EXPECT_EQ(build(other, 0.3, true).origin, first);
    EXPECT_EQ(build(mesh, 0.3, false).origin, first);
    EXPECT_EQ(build(mesh, 0.3, true).origin, first);
    // The jitter scales with the spacing.
    EXPECT_LT((build(mesh, 0.6, true).origin - 2.0 * first).length(), 1e-15);
}

// == The same input gives the same level set ==========================================

// What a level set of the mesh holds after an outward offset by two cells:
// its origin, every cell with its value in grid order, and the vertices and
// faces of its zero level in mesh order.
struct levelset_record
{
    Vec3 origin;
    std::vector<std::pair<cell_type, double>> cells;
    // Coordinates first, then the corner indices of each face, as mesh_record writes them.
    std::vector<double> surface;
};

// Vertex positions and face corners, in order.
std::vector<double> mesh_record(const TriMesh& mesh)
{
    // Order counts here: the same surface with its vertices or faces numbered differently gives a
    // different record. Indices are stored as doubles, which hold an int exactly. A mesh without
    // elements gives an empty vector.
    std::vector<double> out;
    for (const auto v : mesh.vertices())
        for (int i = 0; i < 3; ++i) out.push_back(mesh.point(v)[i]);
    for (const auto f : mesh.faces())
        for (const auto v : mesh.fv_range(f)) out.push_back(v.idx());
    return out;
}

// The mesh is taken by value because the level set's constructor takes a mesh it may change, such
// as by updating kept normals. Threads that call this with one shared mesh therefore each work on
// their own copy.
levelset_record record_levelset(TriMesh mesh, double h)
{
    levelset_t ls(mesh, h, true);
    // A negative distance moves the surface outward: for h = 0.1 this is an offset by 0.2.
    ls.offset(-2 * h, false);
    levelset_record r;
    r.origin = ls.origin;
    for (const auto& entry : ls.grid) r.cells.emplace_back(entry.first, entry.second);
    r.surface = mesh_record(*ls.extract_surface(0));
    return r;
}

// Compares exactly, with no tolerance. The cells and the surface go through a plain true or false
// check, so a mismatch reports the fact and the trace text without printing thousands of values.
void expect_same(const levelset_record& a, const levelset_record& b, const std::string& what)
{
    SCOPED_TRACE(what);
    EXPECT_EQ(a.origin, b.origin);
    ASSERT_EQ(a.cells.size(), b.cells.size());
    EXPECT_TRUE(a.cells == b.cells);
    EXPECT_TRUE(a.surface == b.surface);
}

struct determinism_case
{
    const char* name;
    std::function<void(TriMesh&)> make;
    double h;
};

class LevelSetDeterminismTest : public LevelSetTest, public testing::WithParamInterface<determinism_case>
{
};

// Built again and again in one process, and on 1, 2 and 8 threads at once,
// the same mesh gives the same cells, values and surface: the jitter of the
// origin does not depend on what was built before or beside it.
TEST_P(LevelSetDeterminismTest, EveryBuildOfTheSameMeshGivesTheSameCellsAndSurface)
{
    const auto& c = GetParam();
    TriMesh mesh;
    c.make(mesh);
    levelset_record first;
    quiet([&] { first = record_levelset(mesh, c.h); });
    // Two empty records would compare equal, so the reference has to hold something before the
    // comparisons prove anything.
    ASSERT_FALSE(first.cells.empty());
    ASSERT_FALSE(first.surface.empty());
    for (int run = 1; run < 3; ++run) {
        levelset_record again;
        quiet([&] { again = record_levelset(mesh, c.h); });
        expect_same(first, again, "run " + std::to_string(run));
    }
    for (const int threads : {1, 2, 8}) {
        // The threads' progress lines go to standard output as they come.
        std::vector<levelset_record> records(static_cast<size_t>(threads));
        // Each thread writes to its own slot of a vector sized beforehand, so no lock is needed
        // and no slot moves. The index t is captured by value because the loop goes on changing it
        // while the threads start.
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] { records[static_cast<size_t>(t)] = record_levelset(mesh, c.h); });
        // All threads are joined before a record is read; comparing earlier would race with the
        // writes.
        for (auto& w : workers) w.join();
        for (int t = 0; t < threads; ++t)
            expect_same(first, records[static_cast<size_t>(t)],
                        std::to_string(threads) + " threads, thread " + std::to_string(t));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, LevelSetDeterminismTest,
    testing::Values(
        // A coarse CAD export: 12 triangles, its faces off the grid.
        determinism_case{"CadBox", [](TriMesh& m) { add_exact_box(m, Vec3(0.13, -0.4, 0.27), Vec3(2, 1, 0.5)); },
                         0.1},
        // A dense torus of 20k triangles.
        determinism_case{"DenseTorus", [](TriMesh& m) { geomtest::add_torus(m, 1, 0.35, 160, 64); }, 0.03},
        // Two shells in one mesh.
        determinism_case{"TwoShells",
                         [](TriMesh& m) {
                             // The two shells share one mesh but no vertices, so the determinism
                             // check also covers a mesh of several components.
                             add_exact_box(m, Vec3(0, 0, 0), Vec3(1, 1, 1));
                             geomtest::add_torus(m, 1, 0.3, 24, 12, Vec3(3, 0, 0));
                         },
                         0.08}),
    [](const testing::TestParamInfo<determinism_case>& info) { return std::string(info.param.name); });

struct max_distance_case
{
    const char* name;
    double h;
    double max_distance;  // factor of sqrt(3) h; negative: default
    bool fails;
};

class LevelSetMaxDistanceTest : public LevelSetTest, public testing::WithParamInterface<max_distance_case>
{
};

TEST_P(LevelSetMaxDistanceTest, TheBandMustBeWiderThanOneCellDiagonal)
{
    const auto& c = GetParam();
    TriMesh mesh;
    add_exact_box(mesh, Vec3(0, 0, 0), Vec3(1, 1, 1));
    // Turns the factor into a length: a factor of 2 at h = 0.2 gives 2 x 1.7320508 x 0.2, about
    // 0.693. A negative factor is handed on as -1, the request for the default.
    const double max = c.max_distance < 0 ? -1 : c.max_distance * std::sqrt(3.0) * c.h;
    if (!c.fails) {
        const levelset_t ls = build(mesh, c.h, true, max);
        EXPECT_EQ(ls.max_distance, c.max_distance < 0 ? std::sqrt(3.0) * 1.001 * c.h : max);
        return;
    }
    try {
        quiet([&] { levelset_t ls(mesh, c.h, true, max); });
        // Reached only if the constructor returned normally. An exception of another type is not
        // caught below and fails the test through GoogleTest.
        FAIL() << "no assertion";
    } catch (const quill::debug::assertion_error& e) {
        // The condition's text and the function's name are part of what is checked, so rewording
        // the assertion or moving it to another function fails here.
        EXPECT_EQ(e.condition(), "max_distance > sqrt(3)*grid_spacing");
        EXPECT_EQ(e.function(), "quillfab::levelset_t::initialize");
    }
}

// The comparison is strict, so a width of exactly one diagonal is refused. With a spacing of 0 the
// default width is 0 as well, and 0 > 0 fails in the same way.
INSTANTIATE_TEST_SUITE_P(Cases, LevelSetMaxDistanceTest,
                         testing::Values(max_distance_case{"Default", 0.2, -1, false},
                                         max_distance_case{"TwoDiagonals", 0.2, 2, false},
                                         max_distance_case{"ExactlyOneDiagonal", 0.2, 1, true},
                                         max_distance_case{"HalfADiagonal", 0.2, 0.5, true},
                                         max_distance_case{"ZeroSpacing", 0, -1, true}),
                         [](const testing::TestParamInfo<max_distance_case>& info) {
                             return std::string(info.param.name);
                         });

// The face-connected groups of cells of the band.
int count_cell_groups(const levelset_t& ls)
{
    // A flood fill: each cell not yet seen starts a new group, and the queue then reaches every
    // cell joined to it through faces. Cells that touch at an edge or corner only count as
    // separate. An empty grid gives 0.
    levelset_t::cell_set seen;
    int groups = 0;
    for (const auto& entry : ls.grid) {
        if (seen.count(entry.first)) continue;
        ++groups;
        std::deque<cell_type> queue{entry.first};
        seen.insert(entry.first);
        while (!queue.empty()) {
            const cell_type c = queue.front();
            queue.pop_front();
            for (int axis = 0; axis < 3; ++axis)
                for (int s = -1; s <= 1; s += 2) {
                    cell_type n = c;
                    n[axis] += s;
                    // The insert reports whether the cell was new, so a cell enters the queue at
                    // most once and the loop ends.
                    if (ls.grid.count(n) && seen.insert(n).second) queue.push_back(n);
                }
        }
    }
    return groups;
}

TEST_F(LevelSetTest, MeshesFarApartGetOneSeedAndOneBandEach)
{
    // The boxes leave a gap of 9 between x = 1 and x = 10, while the band reaches about 0.35 from
    // each surface at h = 0.2, so the two bands can't meet.
    TriMesh mesh;
    add_exact_box(mesh, Vec3(0, 0, 0), Vec3(1, 1, 1));
    add_exact_box(mesh, Vec3(10, 0, 0), Vec3(1, 1, 1));
    const double h = 0.2;
    levelset_t* made = nullptr;
    const auto lines = geomtest::stdout_lines([&] { made = new levelset_t(mesh, h, true); });
    const levelset_t ls = *made;
    delete made;
    // Building writes three lines: the start, the number of connected components and the final
    // range.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(geomtest::without_source_prefix(lines[1]), "found 2 connected components");
    EXPECT_EQ(count_cell_groups(ls), 2);
    int near_first = 0, near_second = 0;
    // The plane x = 5 lies between the boxes, and the conditional picks the counter to increase.
    for (const auto& entry : ls.grid) (grid_point(ls, entry.first).x() < 5 ? near_first : near_second)++;
    EXPECT_GT(near_first, 100);
    // The boxes are 10 apart, which is 50 whole cells of 0.2, so both lie the same way on the grid
    // and must get the same number of cells.
    EXPECT_EQ(near_first, near_second);
}

TEST_F(LevelSetTest, AMeshWithoutFacesGivesAnEmptyBand)
{
    TriMesh mesh;
    const levelset_t ls = build(mesh, 0.5, true);
    // No faces is valid input: the band is empty and nothing is thrown.
    EXPECT_TRUE(ls.grid.empty());
}

TEST_F(LevelSetTest, TheBandMakesNoNormalsOnAMeshWithoutAndUpdatesThoseAMeshKeeps)
{
    TriMesh bare;
    add_exact_box(bare, Vec3(0, 0, 0), Vec3(1, 1, 1));
    // Checked on the caller's mesh, not on a copy: the constructor takes it by reference, so
    // normals it added and left behind would show up here.
    const levelset_t from_bare = build(bare, 0.25, true);
    EXPECT_FALSE(bare.has_face_normals());
    EXPECT_FALSE(bare.has_vertex_normals());

    TriMesh kept;
    add_exact_box(kept, Vec3(0, 0, 0), Vec3(1, 1, 1));
    kept.request_face_normals();
    // Zeroed on purpose, so the unit normals found afterwards can come only from the build.
    for (const auto f : kept.faces()) kept.set_normal(f, TriMesh::Normal(0, 0, 0));
    const levelset_t from_kept = build(kept, 0.25, true);
    ASSERT_TRUE(kept.has_face_normals());
    EXPECT_FALSE(kept.has_vertex_normals());
    for (const auto f : kept.faces())
        EXPECT_NEAR(quill::to_vector(kept.normal(f)).dot(quillfab::face_triangle(kept, f).normal()), 1, 1e-12);

    // The same band either way.
    ASSERT_EQ(from_bare.grid.size(), from_kept.grid.size());
    // With equal sizes, finding each cell of one band in the other proves that both hold the same
    // cells. The values must match exactly.
    for (const auto& entry : from_bare.grid) {
        const auto found = from_kept.grid.find(entry.first);
        ASSERT_TRUE(found != from_kept.grid.end());
        EXPECT_EQ(found->second, entry.second);
    }
}


// The extraction leaves the level set as it was: extracting again gives the
// same mesh, and extracting after a further offset gives what a level set
// freshly built and offset the same way gives. On a coarse CAD box, two
// shells and an empty mesh.
TEST_F(LevelSetTest, ExtractionsFromOneLevelSetAreThoseOfAFreshOne)
{
    const std::vector<std::pair<const char*, std::function<void(TriMesh&)>>> shapes = {
        {"box", [](TriMesh& m) { add_exact_box(m, Vec3(0.1, 0.2, 0.3), Vec3(1, 2, 1.5)); }},
        {"two boxes",
         [](TriMesh& m) {
             add_exact_box(m, Vec3(0, 0, 0), Vec3(1, 1, 1));
             add_exact_box(m, Vec3(3, 0, 0), Vec3(1, 0.5, 1));
         }},
        {"empty", [](TriMesh&) {}},
    };
    for (const auto& [name, make] : shapes) {
        SCOPED_TRACE(name);
        TriMesh mesh;
        make(mesh);
            // This level set is used for all three extractions, so a change made by an earlier one
            // would carry over into the next.
            levelset_t ls = build(mesh, 0.2, true);
        std::vector<double> first, again, later;
        quiet([&] { ls.offset(-0.1, false); });
        EXPECT_NO_THROW(quiet([&] { first = mesh_record(*ls.extract_surface(0)); })) << "first";
        EXPECT_NO_THROW(quiet([&] { again = mesh_record(*ls.extract_surface(0)); })) << "again";
        // Positive is inward, so together with the earlier -0.1 the surface ends 0.05 inside the
        // original.
        quiet([&] { ls.offset(0.15, false); });
        EXPECT_NO_THROW(quiet([&] { later = mesh_record(*ls.extract_surface(0)); })) << "later";
        EXPECT_EQ(first, again);
        // The surface must be empty exactly when the input is, so equal but empty results can't
        // pass for the boxes.
        EXPECT_EQ(mesh.n_faces() == 0, first.empty());

            levelset_t fresh = build(mesh, 0.2, true);
        std::vector<double> fresh_later;
        quiet([&] {
            // The same two offsets in the same order, but with no extraction between them. The
            // comparison is exact, so a single offset by 0.05 could not stand in for the pair.
            fresh.offset(-0.1, false);
            fresh.offset(0.15, false);
            fresh_later = mesh_record(*fresh.extract_surface(0));
        });
        EXPECT_EQ(later, fresh_later);
    }
}

// == Progress lines ===================================================================

std::string text(const std::function<void(std::ostream&)>& write)
{
    // Formats numbers with a stream's defaults, as the expected lines need: 0.1 comes out as 0.1,
    // where std::to_string would give 0.100000.
    std::ostringstream out;
    write(out);
    return out.str();
}

TEST_F(LevelSetTest, EveryStepWritesItsLineWithTheSourcePrefix)
{
    TriMesh mesh;
    add_exact_box(mesh, Vec3(0, 0, 0), Vec3(1, 1, 1));
    levelset_t* made = nullptr;
    const auto init_lines = geomtest::stdout_lines([&] { made = new levelset_t(mesh, 0.25, true); });
    std::unique_ptr<levelset_t> ls(made);
    const double max = std::sqrt(3.0) * 1.001 * 0.25;
    // Reads the grid at the moment it is called, so the range from before an offset has to be
    // saved before the offset runs.
    auto range = [&] {
        double lo = INFINITY, hi = -INFINITY;
        for (const auto& e : ls->grid) lo = std::min(lo, e.second), hi = std::max(hi, e.second);
        return text([&](std::ostream& o) { o << "(" << lo << ", " << hi << ")"; });
    };
    ASSERT_EQ(init_lines.size(), 3u);
    // Stripping the source prefix must change the line; if the two are equal, the line had no
    // prefix.
    for (const auto& line : init_lines) EXPECT_NE(line, geomtest::without_source_prefix(line)) << line;
    EXPECT_EQ(geomtest::without_source_prefix(init_lines[0]),
              text([&](std::ostream& o) { o << "initializing (signed) level set with mesh with 12 faces, max_distance = " << max; }));
    EXPECT_EQ(geomtest::without_source_prefix(init_lines[1]), "found 1 connected components");
    // The figure after the label is the band width max, about 0.433446 here, which is the cell
    // diagonal times 1.001.
    EXPECT_EQ(geomtest::without_source_prefix(init_lines[2]),
              "initialized level set, range " + range() + text([&](std::ostream& o) { o << ", cell diagonal: " << max; }));

    // Counted before the offset, because the offset replaces the grid's contents while its first
    // lines report the old counts. Values at or below 0 count as inside.
    const size_t inside = std::count_if(ls->grid.begin(), ls->grid.end(), [](const auto& e) { return e.second <= 0; });
    const size_t outside = ls->grid.size() - inside;
    const std::string before = range();
    const auto lines = geomtest::stdout_lines([&] { ls->offset(-0.1, false); });
    ASSERT_EQ(lines.size(), 6u);
    for (const auto& line : lines) EXPECT_NE(line, geomtest::without_source_prefix(line)) << line;
    EXPECT_EQ(geomtest::without_source_prefix(lines[0]),
              text([&](std::ostream& o) {
                  o << "found interface for iso 0, " << inside << " inside, " << outside << " outside, grid range: " << before
                    << ", zeros: 0";
              }));
    // An outward offset marches over the positive side, so its seeds are the outside cells. It has
    // to reach max + 0.1, about 0.533, for the band to be still max wide once the surface has
    // moved by 0.1.
    EXPECT_EQ(geomtest::without_source_prefix(lines[1]), text([&](std::ostream& o) {
                  o << "marching<1>, grid size " << inside + outside << ", seed size " << outside
                    << " up to max distance " << max + 0.1 << " initial range " << before;
              }));
    // Only the start of this line and of the next two is compared, since what follows depends on
    // the run and is not worked out here.
    EXPECT_EQ(geomtest::without_source_prefix(lines[2]).rfind("initial front size: ", 0), 0u);
    EXPECT_EQ(geomtest::without_source_prefix(lines[3]).rfind(text([&](std::ostream& o) { o << "marched up to " << max + 0.1 << " in "; }), 0),
              0u);
    EXPECT_EQ(geomtest::without_source_prefix(lines[4]).rfind(
                  text([&](std::ostream& o) { o << "discarded far field around 0.1, distance " << max << ": removed "; }), 0),
              0u);
    const std::string discarded = geomtest::without_source_prefix(lines[4]);
    // The end of the same line can be checked after all: the number of cells kept must be the size
    // of the grid after the offset.
    EXPECT_EQ(discarded.substr(discarded.rfind(", keeping ")), ", keeping " + std::to_string(ls->grid.size()));
    EXPECT_EQ(geomtest::without_source_prefix(lines[5]), "added -0.1 to distance field.");

    // The reverse case: a positive distance with reinitialization. The first line changes its
    // wording and the march runs as marching<-1>, while the number of lines stays at six.
    const auto inward = geomtest::stdout_lines([&] { ls->offset(0.05, true); });
    ASSERT_EQ(inward.size(), 6u);
    EXPECT_EQ(geomtest::without_source_prefix(inward[0]).rfind("reinitialized interface, ", 0), 0u);
    EXPECT_EQ(geomtest::without_source_prefix(inward[1]).rfind("marching<-1>, grid size ", 0), 0u);
}

TEST_F(LevelSetTest, AnOffsetByZeroChangesNothingAndWritesNothing)
{
    TriMesh mesh;
    add_exact_box(mesh, Vec3(0, 0, 0), Vec3(1, 1, 1));
    levelset_t ls = build(mesh, 0.25, true);
    // A copy, not a reference, since the comparison needs the values from before the call.
    const auto before = ls.grid;
    const auto lines = geomtest::stdout_lines([&] { ls.offset(0, false); });
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(ls.grid, before);
}

// == Offsets ==========================================================================

struct offset_case
{
    const char* name;
    // Negative grows the shape and positive shrinks it, matching the first argument of offset.
    double d;
    bool reinitialize;
};

class LevelSetOffsetTest : public LevelSetTest, public testing::WithParamInterface<offset_case>
{
};

TEST_P(LevelSetOffsetTest, MarchedValuesFollowTheSphereDistanceAndTheBandStaysNarrow)
{
    const auto& c = GetParam();
    TriMesh mesh;
    geomtest::add_sphere(mesh, 30, 60, 1.0);
    // The band made at this spacing is about 0.121 wide, less than any of the offsets, so the new
    // surface lies where values must first be marched.
    const double h = 0.07;
    levelset_t ls = build(mesh, h, true);
    quiet([&] { ls.offset(c.d, c.reinitialize); });
    // The sign turns around here: an offset of -0.2 gives a sphere of radius 1.2, and 0.2 gives
    // one of 0.8.
    const double radius = 1.0 - c.d;
    ASSERT_FALSE(ls.grid.empty());
    for (const auto& entry : ls.grid) {
        const Vec3 g = grid_point(ls, entry.first);
        // The sphere mesh lies up to about 0.003 inside the true sphere.
        ASSERT_NEAR(entry.second, g.length() - radius, 1.5 * h) << entry.first;
        // Values within max_distance need no further check. A larger one is allowed only if one of
        // the cells around it has the other sign, because the zero level passes between the two
        // and the cell is needed to extract it.
        if (std::fabs(entry.second) <= ls.max_distance) continue;
        bool at_crossing = false;
        // Visits the cell itself too, which changes nothing, as it can't differ in sign from
        // itself.
        for (int a = -1; a <= 1; ++a)
            for (int b = -1; b <= 1; ++b)
                for (int e = -1; e <= 1; ++e) {
                    const auto n = ls.grid.find(entry.first + cell_type(a, b, e));
                    if (n != ls.grid.end() && (n->second > 0) != (entry.second > 0)) at_crossing = true;
                }
        ASSERT_TRUE(at_crossing) << entry.first << " holds " << entry.second;
    }
    quill::Ptr<TriMesh> surface;
    quiet([&] { surface = ls.extract_surface(0); });
    ASSERT_GT(surface->n_faces(), 100u);
    // An empty string means no fault was found, so on failure the message itself is printed.
    EXPECT_EQ(geomtest::closed_manifold_fault(*surface), "");
    // The extracted vertices are held to one cell of the radius, tighter than the 1.5 cells
    // allowed for the grid values.
    for (const auto v : surface->vertices()) ASSERT_NEAR(quill::to_vector(surface->point(v)).length(), radius, h);
}

INSTANTIATE_TEST_SUITE_P(Distances, LevelSetOffsetTest,
                         testing::Values(offset_case{"Outward", -0.2, false}, offset_case{"Inward", 0.2, false},
                                         offset_case{"OutwardReinitialized", -0.15, true},
                                         offset_case{"InwardReinitialized", 0.15, true}),
                         [](const testing::TestParamInfo<offset_case>& info) { return std::string(info.param.name); });

TEST_F(LevelSetTest, AnUnsignedOffsetWrapsTheSurfaceOnBothSidesOfAThickSolid)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 20, 40, 1.0);
    // Without a sign both sides of the surface have positive distances, so the level at 0.25
    // exists twice: near radius 1.25 and near 0.75. The starting band is only about 0.104 wide, so
    // both have to be marched to.
    levelset_t ls = build(mesh, 0.06, false);
    quill::Ptr<TriMesh> surface;
    quiet([&] {
        ls.offset(-0.25, false);
        surface = ls.extract_surface(0);
    });
    EXPECT_EQ(geomtest::closed_manifold_fault(*surface), "");
    const auto components = quillfab::get_connected_components(*surface);
    // One shell outside and one inside; a signed level set would give the outer one alone.
    ASSERT_EQ(components.size(), 2u);
    double outer = 0, inner = 0;
    for (const auto v : surface->vertices()) {
        const double r = quill::to_vector(surface->point(v)).length();
        (r > 1 ? outer : inner) += 1;
        ASSERT_NEAR(std::fabs(r - 1), 0.25, 0.07);
    }
    // The outer shell has the larger area, about (1.25 / 0.75)^2 = 2.8 times the inner, and so
    // gets more vertices on the same grid.
    EXPECT_GT(outer, inner);
    EXPECT_GT(inner, 0);
}

// == The value store ==================================================================

// The store of a finished level set keeps its bricks packed (the values of
// present cells only); it must answer exactly as with full bricks, and cells
// added or erased afterwards must land where they belong.
TEST(CellGridTest, PackedBricksAnswerLikeFullOnesAndTakeChanges)
{
    using quillfab::detail::cell_grid;
    using key = std::tuple<int, int, int>;
    // A tuple has an ordering, which std::map needs for its keys; the map is the plain reference
    // that the grid is compared with.
    const auto as_key = [](const cell_type& c) { return key(c[0], c[1], c[2]); };
    cell_grid grid;
    std::map<key, double> expected;
    // A sparse scatter over bricks on both sides of 0 on every axis.
    unsigned x = 12345;
    // The sequence starts from a fixed value, so each run makes the same cells. The remainders
    // keep x in -6..6, y in -5..5 and z in -4..4. When a cell comes up twice, the later value
    // replaces the earlier one in both stores.
    for (int n = 0; n < 600; ++n) {
        x = x * 1103515245u + 12345u;
        const cell_type c(int(x >> 8) % 13 - 6, int(x >> 12) % 11 - 5, int(x >> 16) % 9 - 4);
        grid[c] = n + 0.5;
        expected[as_key(c)] = n + 0.5;
    }
    // Holds the expected map by reference, so each call compares with its state at that moment;
    // any change to the grid must be made in the map before the next check. The probes run from -8
    // to 8, beyond the scatter, so absent cells outside it are asked for too.
    const auto check = [&](const cell_grid& g) {
        ASSERT_EQ(g.size(), expected.size());
        for (int i = -8; i <= 8; ++i)
            for (int j = -8; j <= 8; ++j)
                for (int k = -8; k <= 8; ++k) {
                    const cell_type c(i, j, k);
                    const auto e = expected.find(as_key(c));
                    const double* v = g.lookup(c);
                    ASSERT_EQ(v != nullptr, e != expected.end()) << c;
                    ASSERT_EQ(g.count(c), e != expected.end() ? 1u : 0u) << c;
                    // at and find are asked only for cells that are present; for the others, the
                    // null pointer and the count of 0 are the whole answer.
                    if (v) {
                        EXPECT_EQ(*v, e->second) << c;
                        EXPECT_EQ(g.at(c), e->second) << c;
                        EXPECT_EQ(g.find(c)->second, e->second) << c;
                    }
                }
    };
    const auto listing = [](const cell_grid& g) {
        std::vector<std::pair<key, double>> out;
        for (const auto& entry : g) out.emplace_back(key(entry.first[0], entry.first[1], entry.first[2]), entry.second);
        return out;
    };
    check(grid);
    // Copied before packing, this serves as the unpacked reference for the comparisons below.
    const cell_grid full = grid;
    const auto order = listing(grid);

    grid.pack();
    ASSERT_TRUE(grid.packed());
    check(grid);
    // Packing must keep the order of iteration as well as the values.
    EXPECT_EQ(listing(grid), order);
    EXPECT_TRUE(grid == full);
    // Copying a packed grid is a case of its own: the copy has to answer like the original.
    const cell_grid copy = grid;
    check(copy);
    EXPECT_TRUE(copy == full);

    // Writing through an existing cell keeps the bricks packed.
    const cell_type held(std::get<0>(order[7].first), std::get<1>(order[7].first), std::get<2>(order[7].first));
    // The cell comes from the grid's own listing, so it is certain to exist and the write adds
    // nothing.
    grid[held] = -3.25;
    expected[as_key(held)] = -3.25;
    EXPECT_TRUE(grid.packed());
    check(grid);
    // A new cell and an erased one.
    grid[cell_type(7, -7, 6)] = 9.75;
    // This cell lies outside the scatter's ranges on all three axes, so it is certain to be new.
    expected[as_key(cell_type(7, -7, 6))] = 9.75;
    check(grid);
    // Packed again so that the erase starts from packed bricks, whatever adding the new cell did
    // to them.
    grid.pack();
    const cell_type gone(std::get<0>(order[3].first), std::get<1>(order[3].first), std::get<2>(order[3].first));
    // erase returns the number of cells removed, so doing it again on the same cell gives 0 and
    // leaves the rest alone.
    EXPECT_EQ(grid.erase(gone), 1u);
    expected.erase(as_key(gone));
    EXPECT_EQ(grid.erase(gone), 0u);
    check(grid);
    // Unpacking after the write, the addition and the erase must bring back the same contents,
    // with the erased cell still absent.
    grid.unpack();
    check(grid);
}

}  // namespace

// Plate finding on solids made of slabs, built in code: voxel-slab open
// boxes, a shelf with T junctions, an egg-crate, a box less one wall, coarse
// CAD slabs (12 triangles, some of them long and thin), a chamfered block,
// adjusted thicknesses, the report lines, repeatable plate order and a
// prism that has nothing to snap.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <sstream>
#include <string>

#include "PlateTestUtil.h"
#include "fab/plate/plate_finding.h"
#include "fab/plate/plate_merging.h"
#include "fab/plate/plate_set.h"
#include "fab/plate/polymesh.h"
#include "fab/plate/tolerant_order.h"
#include "quill/TriMesh.h"

using platetest::cell_box_t;
using platetest::Vec3;
using quillfab::plate_ptr;
using quillfab::polymesh_t;

namespace {

/// An open box of 8 x 6 x 4 cells of 0.5: a floor and four walls, one cell
/// thick; `without` leaves out the wall of that index (0..3), -1 none.
std::vector<cell_box_t> open_box(int without = -1)
{
    std::vector<cell_box_t> boxes = {{{0, 0, 0}, {8, 6, 1}}};
    const cell_box_t walls[4] = {{{0, 0, 1}, {1, 6, 4}}, {{7, 0, 1}, {8, 6, 4}}, {{1, 0, 1}, {7, 1, 4}},
                                 {{1, 5, 1}, {7, 6, 4}}};
    for (int i = 0; i < 4; ++i)
        if (i != without) boxes.push_back(walls[i]);
    return boxes;
}

boost::shared_ptr<polymesh_t> slab_mesh(const std::vector<cell_box_t>& boxes, double cell = 0.5)
{
    quill::TriMesh tri;
    platetest::add_voxel_slabs(tri, boxes, cell);
    return boost::shared_ptr<polymesh_t>(new polymesh_t(tri, 1e-6, false));
}

boost::shared_ptr<polymesh_t> cad_mesh(const Vec3& lo, const Vec3& hi)
{
    quill::TriMesh tri;
    platetest::add_cad_box(tri, lo, hi);
    return boost::shared_ptr<polymesh_t>(new polymesh_t(tri, 1e-6, false));
}

struct found_t
{
    std::vector<plate_ptr> plates;
    std::string out;
};

found_t extract(polymesh_t& mesh, bool adjust = false, double height = 0, int stop_after = 0)
{
    found_t r;
    ::testing::internal::CaptureStdout();
    r.plates = quillfab::extract_plates(mesh, stop_after, adjust, height, 0.5);
    r.out = ::testing::internal::GetCapturedStdout();
    return r;
}

/// The kinds of the joins of the plates: "l2 t1 x0".
std::string join_kinds(const std::vector<plate_ptr>& plates)
{
    quillfab::plate_set_t set(plates);
    int l = 0, t = 0, x = 0;
    for (const auto& j : set.joins) {
        l += j->is_l();
        t += j->is_t();
        x += j->is_x();
    }
    return "l" + std::to_string(l) + " t" + std::to_string(t) + " x" + std::to_string(x);
}

}  // namespace

TEST(PlateFinding, SlabSolidsGiveTheirPlates)
{
    const struct
    {
        const char* name;
        std::vector<cell_box_t> boxes;
        std::size_t plates;
        const char* kinds;
    } cases[] = {
        {"open box", open_box(), 5, "l8 t0 x0"},
        {"open box less a wall", open_box(1), 4, "l5 t0 x0"},
        // Two sides with a shelf between them at half height.
        {"shelf", {{{0, 0, 0}, {1, 4, 6}}, {{1, 0, 3}, {7, 4, 4}}, {{7, 0, 0}, {8, 4, 6}}}, 3, "l0 t2 x0"},
        {"egg-crate", {{{3, 0, 0}, {4, 7, 2}}, {{0, 3, 0}, {3, 4, 2}}, {{4, 3, 0}, {7, 4, 2}}}, 2, "l0 t0 x1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = slab_mesh(c.boxes);
        ASSERT_EQ(mesh->invariant_fault(), "");
        const found_t r = extract(*mesh);
        ASSERT_EQ(r.plates.size(), c.plates) << r.out;
        for (std::size_t i = 0; i < r.plates.size(); ++i) {
            EXPECT_EQ(r.plates[i]->id, static_cast<int>(i));
            EXPECT_NEAR(r.plates[i]->height, 0.5, 1e-9);
        }
        EXPECT_EQ(join_kinds(r.plates), c.kinds);
    }
}

TEST(PlateFinding, OpenBoxReportsEveryStage)
{
    auto mesh = slab_mesh(open_box());
    const found_t r = extract(*mesh);
    ASSERT_EQ(r.plates.size(), std::size_t(5));
    EXPECT_NE(r.out.find("found 10 initial plates\n  planes with all orthogonal angles = "), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("  best bad angle dot = 1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("reduced down to 5 plates\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("filtered down to 5 plates\n"), std::string::npos) << r.out;

    auto raw_mesh = slab_mesh(open_box());
    const found_t raw = extract(*raw_mesh, false, 0, 1);
    ASSERT_EQ(raw.plates.size(), std::size_t(10));
    for (std::size_t i = 0; i < raw.plates.size(); ++i) EXPECT_EQ(raw.plates[i]->id, static_cast<int>(i));
    EXPECT_EQ(raw.out.find("reduced down to"), std::string::npos);
}

TEST(PlateFinding, PlateListIsTheSameInEveryRun)
{
    // Plates keep their input order through merging, so their numbers do not
    // depend on where the allocator put them.
    const char* golden =
        "0 n [-1,0,0] x0 [0.5,0,0] h 0.5 area 6\n"
        "1 n [0,0,-1] x0 [0,0,0.5] h 0.5 area 12\n"
        "2 n [0,-1,0] x0 [0,0.5,0] h 0.5 area 8\n"
        "3 n [0,-1,0] x0 [0,3,0] h 0.5 area 8\n"
        "4 n [-1,0,0] x0 [4,0,0] h 0.5 area 6\n";
    for (int run = 0; run < 3; ++run) {
        auto mesh = slab_mesh(open_box());
        const found_t r = extract(*mesh);
        std::ostringstream os;
        os << std::setprecision(6);
        for (const auto& p : r.plates) {
            auto round = [](double v) { return std::abs(v) < 1e-9 ? 0.0 : std::round(v * 1e6) / 1e6; };
            os << p->id << " n [" << round(p->plane.n[0]) << "," << round(p->plane.n[1]) << "," << round(p->plane.n[2])
               << "] x0 [" << round(p->plane.x0[0]) << "," << round(p->plane.x0[1]) << "," << round(p->plane.x0[2])
               << "] h " << round(p->height) << " area " << round(quillfab::poly_area(p->polygons)) << "\n";
        }
        EXPECT_EQ(os.str(), golden) << "run " << run;
    }
}

TEST(PlateFinding, CadSlabsOfTwelveTriangles)
{
    const struct
    {
        const char* name;
        Vec3 lo, hi;
        double height;
    } cases[] = {
        {"coarse slab", Vec3(0, 0, 0), Vec3(4, 3, 0.5), 0.5},
        {"long thin triangles", Vec3(-50, 2, 1), Vec3(150, 32, 1.25), 0.25},
        {"standing board", Vec3(0, 0, 0), Vec3(0.75, 40, 20), 0.75},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = cad_mesh(c.lo, c.hi);
        ASSERT_EQ(mesh->faces.size(), std::size_t(6));
        const found_t r = extract(*mesh);
        ASSERT_EQ(r.plates.size(), std::size_t(1)) << r.out;
        EXPECT_NEAR(r.plates[0]->height, c.height, 1e-9);
        EXPECT_EQ(r.plates[0]->mesh()->invariant_fault(), "");
        // The contour goes through the polygon booleans, which round at 1e-8 or so.
        EXPECT_NEAR(r.plates[0]->mesh()->volume(), mesh->volume(), 1e-7 * mesh->volume());
    }
}

TEST(PlateFinding, ChamferDisqualifiesItsFaces)
{
    // A block 4 wide and 2 high with its top right edge cut at 45 degrees,
    // 3 deep.
    const double xz[5][2] = {{0, 0}, {4, 0}, {4, 1.5}, {3.5, 2}, {0, 2}};
    std::vector<Vec3> points;
    for (double y : {0.0, 3.0})
        for (const auto& c : xz) points.push_back(Vec3(c[0], y, c[1]));
    std::vector<std::vector<std::vector<int>>> faces = {{{0, 1, 2, 3, 4}}, {{9, 8, 7, 6, 5}}};
    for (int i = 0; i < 5; ++i) faces.push_back({{(i + 1) % 5, i, 5 + i, 5 + (i + 1) % 5}});
    polymesh_t mesh(points, faces);
    ASSERT_EQ(mesh.invariant_fault(), "");
    ::testing::internal::CaptureStdout();
    const auto plates = quillfab::find_plates(mesh);
    const std::string out = ::testing::internal::GetCapturedStdout();
    std::istringstream lines(out.substr(out.find("  best bad angle dot = ") + 23));
    double best_bad = 0;
    lines >> best_bad;
    EXPECT_NEAR(best_bad, std::sqrt(0.5), 1e-4) << out;
    EXPECT_NE(out.find("  planes with all orthogonal angles = 4\n"), std::string::npos) << out;
    for (const auto* f : mesh.faces) {
        const double bad = quillfab::max_convex_edge_dot(mesh, f);
        const bool touches_chamfer = std::abs(f->plane.n[1]) < 0.5 && !(f->plane.n[0] < -0.5 || f->plane.n[2] < -0.5);
        EXPECT_EQ(bad > 1e-4, touches_chamfer) << "normal " << f->plane.n;
    }
}

TEST(PlateFinding, AdjustingGivesEveryPlateTheNewThickness)
{
    for (double height : {0.75, 0.375}) {
        SCOPED_TRACE(::testing::Message() << "height " << height);
        auto mesh = slab_mesh(open_box());
        const found_t r = extract(*mesh, true, height);
        ASSERT_EQ(r.plates.size(), std::size_t(5)) << r.out;
        for (const auto& p : r.plates) EXPECT_NEAR(p->height, height, 1e-9);
        EXPECT_EQ(mesh->invariant_fault(), "");
    }
}

TEST(PlateFinding, EmptyMeshFindsNothing)
{
    polymesh_t empty;
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(quillfab::find_plates(empty).empty());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "found 0 initial plates\n  planes with all orthogonal angles = 0\n  planes with an opposing plane = 0\n"
              "  best bad angle dot = 1\n");
}

TEST(PlateFinding, PrismWithNothingToSolvePassesPreparation)
{
    // Top and bottom form one group, the three sides are leaves: no pair of
    // groups is left for the orthogonal solve.
    const std::vector<Vec3> p = {Vec3(0, 0, 0), Vec3(4, 0, 0), Vec3(1, 3, 0), Vec3(0, 0, 2), Vec3(4, 0, 2), Vec3(1, 3, 2)};
    polymesh_t prism(p, {{{0, 2, 1}}, {{3, 4, 5}}, {{0, 1, 4, 3}}, {{1, 2, 5, 4}}, {{2, 0, 3, 5}}});
    ::testing::internal::CaptureStdout();
    boost::shared_ptr<polymesh_t> prepared;
    EXPECT_NO_THROW(prepared = quillfab::prepare_pmesh(prism, 0, 0.01, 0.01, 1e-6));
    ::testing::internal::GetCapturedStdout();
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->faces.size(), std::size_t(5));
    EXPECT_EQ(prepared->invariant_fault(), "");
}

TEST(PlateFinding, PreparedTiltedOpenBoxStillGivesFivePlates)
{
    // The open box turned by a tiny amount and prepared: the snaps make its
    // faces square again before the plates are found.
    quill::TriMesh tri;
    platetest::add_voxel_slabs(tri, open_box(), 0.5);
    polymesh_t mesh(tri, 1e-6, false);
    ::testing::internal::CaptureStdout();
    auto prepared = quillfab::prepare_pmesh(mesh, 0, 0.01, 0.01, 1e-6);
    const auto plates = quillfab::extract_plates(*prepared, 0, false, 0, 0.5);
    const std::string out = ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(plates.size(), std::size_t(5)) << out;
    for (const auto& q : plates) EXPECT_NEAR(q->height, 0.5, 1e-9);
}

TEST(PlateFinding, MergingKeepsInputOrderAndFilteringDropsBuriedPlates)
{
    using platetest::slab_plate;
    // Plates 0 and 2 are one slab seen from its two faces; 1 lies apart.
    std::vector<plate_ptr> plates = {slab_plate(0, Vec3(0, 0, 0), Vec3(4, 4, 0.5), 2),
                                     slab_plate(1, Vec3(0, 0, 5), Vec3(4, 4, 5.5), 2),
                                     slab_plate(2, Vec3(1, 1, 0), Vec3(6, 4, 0.5), 2)};
    ::testing::internal::CaptureStdout();
    const auto merged = quillfab::merge_plates(plates);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "reduced down to 2 plates\n");
    ASSERT_EQ(merged.size(), std::size_t(2));
    EXPECT_EQ(merged[0]->id, 2);  // the later member's id at the first member's place
    EXPECT_NEAR(quillfab::poly_area(merged[0]->polygons), 16 + 5 * 3 - 3 * 3, 1e-6);
    EXPECT_EQ(merged[1], plates[1]);

    // A thin plate standing inside a thick one is removed; the thick one and
    // a plate with no perpendicular neighbour stay.
    std::vector<plate_ptr> set = {slab_plate(0, Vec3(0, 0, 0), Vec3(4, 4, 1), 2),
                                  slab_plate(1, Vec3(1, 0, 0.1), Vec3(1.2, 4, 0.9), 0),
                                  slab_plate(2, Vec3(0, 0, 8), Vec3(4, 4, 9), 2)};
    ::testing::internal::CaptureStdout();
    quillfab::filter_plates(set, 0.5);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("filtered down to 2 plates\n"), std::string::npos) << out;
    for (const auto& p : set) EXPECT_NE(p->id, 1);
}

TEST(PlateFinding, ToleranceOrderIsTotal)
{
    struct item_t
    {
        double value;
        int id;
    };
    const struct
    {
        const char* name;
        std::vector<item_t> items;
        std::vector<int> ids;  ///< the order expected
    } cases[] = {
        // Compared pairwise with the tolerance these form a cycle.
        {"chained within the tolerance", {{1.0, 3}, {1.00008, 2}, {1.00016, 1}}, {1, 2, 3}},
        {"apart", {{2.0, 1}, {1.0, 2}, {1.5, 0}}, {2, 0, 1}},
        {"two runs", {{1.00005, 4}, {3.0, 0}, {1.0, 5}, {3.0001, 1}, {2.0, 9}}, {4, 5, 9, 0, 1}},
        {"equal values", {{0.5, 2}, {0.5, 0}, {0.5, 1}}, {0, 1, 2}},
        {"empty", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<item_t> items = c.items;
        quillfab::tolerant_sort(items, 1e-4, [](const item_t& i) { return i.value; },
                                [](const item_t& i) { return i.id; });
        std::vector<int> ids;
        for (const auto& i : items) ids.push_back(i.id);
        EXPECT_EQ(ids, c.ids);
    }

    // Many values within the tolerance of each other, in every order, come
    // out the same.
    std::vector<item_t> items;
    for (int i = 0; i < 2000; ++i) items.push_back({1.0 + 1e-5 * ((i * 7919) % 2000) / 2000.0, i});
    std::vector<item_t> reversed(items.rbegin(), items.rend());
    quillfab::tolerant_sort(items, 1e-4, [](const item_t& i) { return i.value; }, [](const item_t& i) { return i.id; });
    quillfab::tolerant_sort(reversed, 1e-4, [](const item_t& i) { return i.value; },
                            [](const item_t& i) { return i.id; });
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, static_cast<int>(i));
        EXPECT_EQ(reversed[i].id, static_cast<int>(i));
    }
}

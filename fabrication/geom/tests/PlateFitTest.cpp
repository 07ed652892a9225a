// Fit offsets of finger-jointed plates and the order in which jointed plates
// come apart, on plate sets built in code; the cut file of an open box's
// finger parts.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "PlateJoineryTestUtil.h"
#include "PlateTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/basics/colors.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/page_printer.h"
#include "fab/cutting/part.h"
#include "fab/plate/disassembly.h"
#include "fab/plate/finger_joinery.h"
#include "fab/plate/plate_join.h"
#include "fab/plate/plate_set.h"
#include "fab/plate/polymesh.h"
#include "fab/polygon/polygon.h"

using platetest::slab_plate;
using platetest::Vec2;
using platetest::Vec3;
using quillfab::plate_ptr;
using quillfab::plate_set_t;
using quillfab::plate_joinery::disassemble;
using quillfab::plate_joinery::disassembly_order_t;
using quillfab::plate_joinery::finger_joinery_t;
using quillfab::plate_joinery::freed;

namespace {

std::string text(const disassembly_order_t& steps)
{
    std::ostringstream os;
    for (const auto& s : steps) {
        os << "{";
        for (std::size_t i = 0; i < s.first.size(); ++i) os << (i ? "," : "") << s.first[i];
        os << "}" << s.second << " ";
    }
    return os.str();
}

boost::shared_ptr<plate_set_t> jointed(const std::vector<plate_ptr>& plates, int count = 3)
{
    auto set = boost::make_shared<plate_set_t>(plates);
    finger_joinery_t joinery(set);
    joinery.finger_count = count;
    joinery.apply();
    return set;
}

}  // namespace

/// The area of the plate's contour.
double area(const plate_ptr& p)
{
    return quillfab::signed_poly_area(p->polygons);
}

TEST(FitOffsets, FingerSidesOverlapByTheFitAndTheRestStays)
{
    // L pair with three fingers: four finger sides interlock (two on each
    // plate, 0.5 wide across the other's thickness); the notch bottoms rest
    // against the other plate's faces, which never move.
    for (double fit : {0.01, -0.02}) {
        auto set = jointed(platetest::l_pair());
        std::vector<double> before;
        for (const auto& p : set->plates) before.push_back(area(p));
        finger_joinery_t(set).offset(fit, 0);
        for (std::size_t k = 0; k < 2; ++k) {
            const auto& p = set->plates[k];
            // (The cuts ran a millionth of the plate size past the contour.)
            EXPECT_NEAR(area(p) - before[k], 2 * 0.5 * (fit / 2), 1e-6) << fit << " plate " << k;
            EXPECT_EQ(p->height, 0.5);
        }
        // The fingers of both plates now overlap by the fit along the join:
        // where plate 1 ends its first finger plate 0 starts its own.
        const auto& p0 = set->plates[0];
        const auto& p1 = set->plates[1];
        const double third = 5.0 / 3;
        const double z_end_p1 = third + fit / 2, z_start_p0 = third - fit / 2;
        // In the corner square (x, y in [0, 0.5]) at its middle.
        const Vec3 probe(0.25, 0.25, 0);
        const auto inside = [&](const plate_ptr& p, double z) {
            const Vec3 q(probe[0], probe[1], z);
            return quillfab::polygon_inside(p->polygons, Vec2(p->axes.u().dot(q), p->axes.v().dot(q)));
        };
        EXPECT_TRUE(inside(p1, z_end_p1 - 1e-4)) << fit;
        EXPECT_FALSE(inside(p1, z_end_p1 + 1e-4)) << fit;
        EXPECT_FALSE(inside(p0, z_start_p0 - 1e-4)) << fit;
        EXPECT_TRUE(inside(p0, z_start_p0 + 1e-4)) << fit;
        // Plate 0's notch bottom still lies on plate 1's face, y = 0.5.
        EXPECT_FALSE(inside(p0, 0.5 * third)) << fit;
        const Vec3 beside(0.25, 0.5 + 1e-4, 0.5 * third);
        EXPECT_TRUE(quillfab::polygon_inside(
            p0->polygons, Vec2(p0->axes.u().dot(beside), p0->axes.v().dot(beside))))
            << fit;
    }
}

TEST(FitOffsets, FreeFacesMoveOutWithTheThicknessKept)
{
    // Plates touching nothing: every side face moves by the offset.
    auto set = boost::make_shared<plate_set_t>(std::vector<plate_ptr>{
        slab_plate(0, Vec3(0, 0, 0), Vec3(4, 2, 0.5), 2), slab_plate(1, Vec3(10, 0, 0), Vec3(10.5, 3, 3), 0)});
    finger_joinery_t(set).offset(0, 0.1);
    EXPECT_NEAR(area(set->plates[0]), 4.2 * 2.2, 1e-9);
    EXPECT_NEAR(area(set->plates[1]), 3.2 * 3.2, 1e-9);
    EXPECT_EQ(set->plates[0]->height, 0.5);
    // The top face was read back: the base plane did not move.
    EXPECT_NEAR(set->plates[0]->box().min[2], 0, 1e-12);
    EXPECT_NEAR(set->plates[0]->box().max[2], 0.5, 1e-12);
}

TEST(FitOffsets, TheResultDoesNotDependOnWherePlatesLieInMemory)
{
    // The same open box twice, its plates allocated in opposite orders.
    const auto make = [](bool reversed) {
        auto model = platetest::open_box();
        std::vector<plate_ptr> plates(model.size());
        for (std::size_t i = 0; i < model.size(); ++i) {
            const std::size_t k = reversed ? model.size() - 1 - i : i;
            plates[k] = boost::make_shared<quillfab::plate_t>(*model[k]);
        }
        auto set = jointed(plates);
        finger_joinery_t(set).offset(0.02, 0.01);
        return set;
    };
    const auto a = make(false), b = make(true);
    ASSERT_EQ(a->plates.size(), b->plates.size());
    for (std::size_t k = 0; k < a->plates.size(); ++k)
        EXPECT_EQ(a->plates[k]->polygons, b->plates[k]->polygons) << k;
}

TEST(FitOffsets, ASliverContactIsProbedAlongItsMiddle)
{
    // A plate resting on another's edge by 0.005 only, less than the probe
    // margins of 2 * eps on each side (eps = 0.005): the contact is probed
    // along its middle line instead of failing.
    auto set = boost::make_shared<plate_set_t>(std::vector<plate_ptr>{
        slab_plate(0, Vec3(0, 0, 0), Vec3(1, 5, 5), 0), slab_plate(1, Vec3(0.995, 0, 5), Vec3(6, 5, 5.5), 2)});
    EXPECT_NO_THROW(finger_joinery_t(set).offset(0.01, 0));
    // Resting is no interlock: the edge stays against the fixed face above.
    EXPECT_NEAR(set->plates[0]->box().max[2], 5, 1e-12);
    EXPECT_NEAR(set->plates[0]->box().min[2], 0, 1e-12);
}

TEST(FitOffsets, ANonRectangularContactIsAnError)
{
    // An L-shaped plate standing on another: its foot's outline meets the
    // top of the other in an L.
    auto floor = slab_plate(0, Vec3(0, 0, 0), Vec3(5, 5, 0.5), 2);
    auto step = slab_plate(1, Vec3(0, 0, 0.5), Vec3(3, 3, 1), 2);
    step->polygons = {{Vec2(0, 0), Vec2(3, 0), Vec2(3, 1), Vec2(1, 1), Vec2(1, 3), Vec2(0, 3)}};
    for (auto& ring : step->polygons)
        for (auto& q : ring) {
            const Vec3 p(q[0], q[1], 0);
            q = Vec2(step->axes.u().dot(p), step->axes.v().dot(p));
        }
    if (quillfab::signed_poly_area(step->polygons[0]) < 0)
        std::reverse(step->polygons[0].begin(), step->polygons[0].end());
    auto set = boost::make_shared<plate_set_t>(std::vector<plate_ptr>{floor, step});
    const auto kept = step->polygons;
    try {
        finger_joinery_t(set).offset(0.01, 0.01);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("flat_joinery_t::offset: intersection region is not a box\n  region = [[", 0),
                  0u)
            << e.what();
    }
    EXPECT_EQ(step->polygons, kept);
}

TEST(Disassembly, FingerBoxesComeApartPlateByPlate)
{
    for (const auto& plates : {platetest::open_box(), platetest::wall_floor_sides(), platetest::l_pair()}) {
        auto set = jointed(plates);
        const auto steps = disassemble(set->plates);
        EXPECT_EQ(freed(steps), static_cast<int>(plates.size())) << text(steps);
        EXPECT_EQ(steps.size(), plates.size()) << text(steps);
    }
}

TEST(Disassembly, OneBoxAndTwoSlabs)
{
    EXPECT_TRUE(disassemble(std::vector<plate_ptr>()).empty());
    EXPECT_EQ(freed({}), 0);

    const auto one = disassemble({slab_plate(6, Vec3(1, 2, 3), Vec3(2, 4, 7), 2)});
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].first, std::vector<int>{6});
    EXPECT_EQ(one[0].second, Vec3(1, 0, 0));

    // Face to face along z, listed either way: the lower id goes first,
    // away from the other.
    for (bool lower_below : {true, false}) {
        const double z0 = lower_below ? 0 : 1, z1 = lower_below ? 1 : 0;
        const auto steps = disassemble({slab_plate(3, Vec3(0, 0, z0), Vec3(4, 4, z0 + 1), 2),
                                        slab_plate(8, Vec3(0, 0, z1), Vec3(4, 4, z1 + 1), 2)});
        ASSERT_EQ(steps.size(), 2u);
        EXPECT_EQ(steps[0].first, std::vector<int>{3});
        EXPECT_EQ(steps[0].second, Vec3(0, 0, lower_below ? -1 : 1));
        EXPECT_EQ(steps[1].first, std::vector<int>{8});
        EXPECT_EQ(freed(steps), 2);
    }
}

namespace {

/// The ring of 3-D points on the plate's plane in its frame, turned
/// counter-clockwise for an outer ring and clockwise for a hole.
quillfab::polygon_t ring_on(const plate_ptr& plate, const std::vector<Vec3>& points, bool outer)
{
    quillfab::polygon_t ring;
    for (const Vec3& p : points) ring.push_back(Vec2(plate->axes.u().dot(p), plate->axes.v().dot(p)));
    if ((quillfab::signed_poly_area(ring) > 0) != outer) std::reverse(ring.begin(), ring.end());
    return ring;
}

/// A 6 x 6 plate (z in [0, 1]) with a slot through which an I-shaped plate
/// passes, its flanges pressing on both faces: neither can move alone.
std::vector<plate_ptr> locked_pair()
{
    auto a = slab_plate(0, Vec3(-3, -3, 0), Vec3(3, 3, 1), 2);
    a->polygons.push_back(
        ring_on(a, {Vec3(-0.25, -1, 0), Vec3(0.25, -1, 0), Vec3(0.25, 1, 0), Vec3(-0.25, 1, 0)}, false));
    auto b = slab_plate(1, Vec3(-0.25, -2, -1), Vec3(0.25, 2, 2), 0);
    std::vector<Vec3> outline;
    const double yz[][2] = {{-2, -1}, {2, -1}, {2, 0}, {1, 0}, {1, 1}, {2, 1},
                            {2, 2},   {-2, 2}, {-2, 1}, {-1, 1}, {-1, 0}, {-2, 0}};
    for (const auto& q : yz) outline.push_back(Vec3(-0.25, q[0], q[1]));
    b->polygons = {ring_on(b, outline, true)};
    return {a, b};
}

}  // namespace

TEST(Disassembly, ALockedPairGivesFewerSteps)
{
    auto plates = locked_pair();
    EXPECT_TRUE(disassemble(plates).empty());
    // A loose plate beside them still comes off; the pair stays.
    plates.push_back(slab_plate(5, Vec3(10, 0, 0), Vec3(12, 2, 0.5), 2));
    const auto steps = disassemble(plates);
    ASSERT_EQ(steps.size(), 1u) << text(steps);
    EXPECT_EQ(steps[0].first, std::vector<int>{5});
    EXPECT_EQ(freed(steps), 1);
}

TEST(FingerJoints, ConflictingOwnersOnACrossJoinAreAnErrorNotACrash)
{
    // The corner under an egg-crate is given to the plate that the cross
    // halving must cut there.
    auto set = boost::make_shared<plate_set_t>(platetest::egg_crate_on_floor());
    finger_joinery_t joinery(set);
    bool forced = false;
    for (const auto& join : set->joins)
        if (join->is_x() && join->c0 && !join->in_one_corner()) {
            joinery.corner_owner[join->c0] = join->other(joinery.notch_start(join));
            forced = true;
        }
    ASSERT_TRUE(forced);
    const auto kept = set->plates[0]->polygons;
    try {
        joinery.apply();
        ADD_FAILURE() << "no error";
    } catch (const std::logic_error& e) {
        ADD_FAILURE() << "an assertion: " << e.what();
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("finger_joinery_t::subtract: failed ", 0), 0u) << e.what();
    }
    EXPECT_EQ(set->plates[0]->polygons, kept);
}

namespace {

// The standard error of a program started with the arguments (no shell).
std::string error_output(const std::vector<std::string>& argv) { return printtest::program_output(argv, 2); }

// Four numbers after the tag in the text; false when it is missing.
bool read_box(const std::string& text, const std::string& tag, double box[4])
{
    const size_t at = text.find(tag);
    if (at == std::string::npos) return false;
    std::istringstream in(text.substr(at + tag.size()));
    in.imbue(std::locale::classic());
    return static_cast<bool>(in >> box[0] >> box[1] >> box[2] >> box[3]);
}

class FingerPartsPage : public printtest::TempFolderTest
{
};

}  // namespace

TEST_F(FingerPartsPage, AnOpenBoxsFingerPartsPrintAsTheGoldenPageWithTheirLabelsInside)
{
    auto set = jointed(platetest::open_box());
    const auto steps = disassemble(set->plates);
    const auto parts = quillfab::plate_joinery::flat_joinery_t::parts(set->plates, 0.05, steps);
    ASSERT_EQ(parts.size(), 5u);
    std::vector<std::string> names;
    for (const auto& part : parts) {
        names.push_back(part->name);
        ASSERT_FALSE(part->labels.empty()) << part->name;
        for (const auto& line : part->labels)
            for (const Vec2& p : line) EXPECT_TRUE(quillfab::polygon_inside(part->polygons, p)) << part->name;
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"0", "1", "2", "3", "4"}));

    const quillfab::layout_t layout = quillfab::layout_parts_kdtree(parts, Vec2(14, 14), 0.25);
    ASSERT_EQ(layout.size(), 1u);
    testing::internal::CaptureStderr();
    quillfab::print(layout, Vec2(14, 14), Vec2(14, 14), path("box"), quillfab::all_colors, false, false, false, 0.25,
                    "eps", 0, true, 36, quillfab::page_callback_t());
    testing::internal::GetCapturedStderr();
    const std::string page = printtest::read_file(path("box-0.eps"));
    const std::string golden_path = std::string(FENNIC_FAB_TEST_DATA_DIR) + "/plate_open_box_fingers.eps";
    if (std::getenv("FENNIC_UPDATE_GOLDEN")) printtest::write_file(golden_path, page);
    EXPECT_TRUE(page == printtest::read_file(golden_path)) << "the page differs from " << golden_path;

    // The page as worked out by hand, 36 points a unit. One page, 14 units
    // and a 0.25 margin on each side. The plates grow by half the kerf
    // (0.025) on every side: the floor 6.05 x 4.05, the long walls
    // 6.05 x 3.05, the short ones 4.05 x 3.05.
    EXPECT_FALSE(printtest::file_exists(path("box-1.eps")));
    EXPECT_NE(page.find("%%Pages: 1\n"), std::string::npos);
    EXPECT_NE(page.find("%%BoundingBox: 0 0 522 522\n"), std::string::npos);
    const std::vector<printtest::PagePart> drawn_parts = printtest::page_parts(page);
    ASSERT_EQ(drawn_parts.size(), 5u);
    const auto near = [](const Vec2& a, const Vec2& b) { return std::abs(a[0] - b[0]) < 0.01 && std::abs(a[1] - b[1]) < 0.01; };
    // The floor, the largest part, goes first into the page's corner. Its
    // three fingers on each side: the ends are the floor's, the middle third
    // of each span between the walls (x 0.5 to 5.5, y 0.5 to 3.5) is cut
    // 0.5 deep for the wall's finger. Half the kerf moves every edge out of
    // the material, so a notch narrows by 0.05; the outline is then drawn
    // from its box minimum.
    {
        const double t = 1.0 / 3.0;
        const double x1 = 0.5 + 5 * t + 0.05, x2 = 0.5 + 10 * t, y1 = 1.55, y2 = 2.5;
        const std::vector<std::array<double, 2>> corners = {
            {0, 0},       {x1, 0},       {x1, 0.5},     {x2, 0.5},     {x2, 0},      {6.05, 0},     {6.05, y1},
            {5.55, y1},   {5.55, y2},    {6.05, y2},    {6.05, 4.05},  {x2, 4.05},   {x2, 3.55},    {x1, 3.55},
            {x1, 4.05},   {0, 4.05},     {0, y2},       {0.5, y2},     {0.5, y1},    {0, y1}};
        const printtest::PagePart& floor = drawn_parts[0];
        EXPECT_TRUE(near(floor.at, Vec2(9, 9))) << floor.at[0] << " " << floor.at[1];
        ASSERT_EQ(floor.outline.size(), corners.size() + 1) << "a closed ring of 20 corners";
        EXPECT_TRUE(near(floor.outline.front(), floor.outline.back()));
        for (const auto& corner : corners) {
            const Vec2 expected(36 * corner[0], 36 * corner[1]);
            EXPECT_TRUE(std::any_of(floor.outline.begin(), floor.outline.end(),
                                    [&](const Vec2& p) { return near(p, expected); }))
                << "no corner at " << corner[0] << " " << corner[1];
        }
    }
    // The k-d tree placement, each part padded by 0.25 on every side: the
    // floor's cut leaves 7.45 x 4.55 to its right and 14 x 9.45 above; the
    // first long wall goes right (6.8, 0.25), the second above the floor
    // (0.25, 4.8), cut horizontally, which leaves 7.45 x 3.55 to its right
    // and 14 x 5.9 above. A short wall is as high as that leaf (3.55 padded):
    // it fits there at (6.8, 4.8) and the other one goes to the top of the
    // leaf above (0.25, 10.7), or, when rounding makes it a hair too high,
    // both go into the leaf above, cut vertically: (0.25, 10.7), then
    // (4.8, 10.7).
    std::vector<std::pair<double, double>> long_walls, short_walls;
    for (std::size_t i = 1; i < drawn_parts.size(); ++i) {
        const printtest::PagePart& part = drawn_parts[i];
        double width = 0, height = 0;
        for (const Vec2& p : part.outline) width = std::max(width, p[0]), height = std::max(height, p[1]);
        EXPECT_NEAR(height, 36 * 3.05, 0.01) << i;
        const bool is_long = std::abs(width - 36 * 6.05) < 0.01;
        EXPECT_TRUE(is_long || std::abs(width - 36 * 4.05) < 0.01) << i << ": " << width;
        // In points, to a tenth.
        (is_long ? long_walls : short_walls).emplace_back(std::round(part.at[0] * 10) / 10, std::round(part.at[1] * 10) / 10);
    }
    std::sort(long_walls.begin(), long_walls.end());
    std::sort(short_walls.begin(), short_walls.end());
    using places = std::vector<std::pair<double, double>>;
    // 0.25, 4.8, 6.8 and 10.7 units are 9, 172.8, 244.8 and 385.2 points.
    EXPECT_EQ(long_walls, (places{{9, 172.8}, {244.8, 9}}));
    EXPECT_TRUE(short_walls == (places{{9, 385.2}, {244.8, 172.8}}) || short_walls == (places{{9, 385.2}, {172.8, 385.2}}))
        << short_walls[0].first << " " << short_walls[0].second << ", " << short_walls[1].first << " "
        << short_walls[1].second;

    double declared[4];
    ASSERT_TRUE(read_box(page, "%%BoundingBox:", declared)) << page.substr(0, 300);
    const std::string bbox = error_output({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox",
                                           path("box-0.eps"), "-c", "systemdict /showpage get exec"});
    if (bbox.empty()) GTEST_SKIP() << "Ghostscript is not installed";
    double drawn[4];
    ASSERT_TRUE(read_box(bbox, "%%HiResBoundingBox:", drawn)) << bbox;
    EXPECT_GT(drawn[2] - drawn[0], 5 * 36) << bbox;  // the floor alone is 6 inches long
    EXPECT_GE(drawn[0], declared[0]) << bbox;
    EXPECT_GE(drawn[1], declared[1]) << bbox;
    EXPECT_LE(drawn[2], declared[2]) << bbox;
    EXPECT_LE(drawn[3], declared[3]) << bbox;
}

namespace {

/// The plate's outline from (y, z) corners of a plate whose normal is x.
quillfab::polygon_t yz_outline(const plate_ptr& plate, const std::vector<std::array<double, 2>>& yz)
{
    std::vector<Vec3> points;
    for (const auto& q : yz) points.push_back(Vec3(plate->plane.x0[0], q[0], q[1]));
    return ring_on(plate, points, true);
}

}  // namespace

TEST(Disassembly, APairThatOnlyMovesTogetherIsTakenOffThenApart)
{
    // A (z in [0, 1]) has a slot for the neck of B, whose flange rests on A:
    // alone, B lifts off A and A drops away from B. C lies on B's flange and
    // D runs under A; C and D are locked to each other through C's slot.
    // So no plate moves alone, but A and B slide out sideways together,
    // then come apart; C and D stay.
    auto a = slab_plate(0, Vec3(-3, -3, 0), Vec3(3, 3, 1), 2);
    a->polygons.push_back(
        ring_on(a, {Vec3(-0.25, -1, 0), Vec3(0.25, -1, 0), Vec3(0.25, 1, 0), Vec3(-0.25, 1, 0)}, false));
    auto b = slab_plate(1, Vec3(-0.25, -2, 0), Vec3(0.25, 2, 2), 0);
    b->polygons = {yz_outline(b, {{-1, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {-2, 2}, {-2, 1}, {-1, 1}})};
    auto c = slab_plate(2, Vec3(-1, -2.5, 2), Vec3(3, 5, 3), 2);
    c->polygons.push_back(
        ring_on(c, {Vec3(2, 3.5, 2), Vec3(2.5, 3.5, 2), Vec3(2.5, 4.5, 2), Vec3(2, 4.5, 2)}, false));
    auto d = slab_plate(3, Vec3(2, 0, -1), Vec3(2.5, 5, 4), 0);
    d->polygons = {yz_outline(d, {{0, -1}, {4.5, -1}, {4.5, 1.5}, {5, 1.5}, {5, 2}, {4.5, 2}, {4.5, 3}, {5, 3},
                                  {5, 4}, {3, 4}, {3, 3}, {3.5, 3}, {3.5, 2}, {3, 2}, {3, 1.5}, {3.5, 1.5},
                                  {3.5, 0}, {0, 0}})};
    const auto steps = disassemble(std::vector<plate_ptr>{a, b, c, d});
    ASSERT_EQ(steps.size(), 3u) << text(steps);
    EXPECT_EQ(steps[0].first, (std::vector<int>{0, 1})) << text(steps);
    EXPECT_EQ(steps[0].second[2], 0) << text(steps);  // sideways
    std::vector<int> inner{steps[1].first.at(0), steps[2].first.at(0)};
    std::sort(inner.begin(), inner.end());
    EXPECT_EQ(inner, (std::vector<int>{0, 1})) << text(steps);
    // Inside the pair the first plate leaves along its only free way.
    EXPECT_EQ(steps[1].second, Vec3(0, 0, steps[1].first[0] == 1 ? 1 : -1)) << text(steps);
    EXPECT_EQ(freed(steps), 2);
}

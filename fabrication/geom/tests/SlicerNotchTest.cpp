// Notches between crossing slices: slot positions and widths against the
// kerf, parallel slices, U-shaped parts and holes on the common line, the
// connectivity warning, the slot pairs of a virtual waffle, and the slot
// rings with and without flares and dogbones. Areas are compared to 1e-8:
// the polygon difference that cuts the slots moves vertices by about 1e-10.

#include "fab/slicer/notch.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerJoineryTestUtil.h"
#include "SlicerTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/basics/error.h"
#include "fab/polygon/polygon.h"
#include "fab/slicer/mesh_slicer.h"
#include "fab/slicer/slicer_errors.h"

using namespace quillfab;
using namespace joinerytest;

namespace {

constexpr double kPi = 3.14159265358979323846;

// Slice "Z" 1 is the plane z = 0 with its own x and y; slice "Y" 2 the plane
// y = 0 with x and z in its frame. Their common line is the x axis, and its
// parameter t runs along -x in both frames.
struct Waffle
{
    std::unique_ptr<prop_manager> props = slicertest::slicer_props();
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    std::vector<slice_ptr> slices;

    Waffle(const part_list_t& a, const part_list_t& b)
    {
        slices.push_back(make_slice("Z", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), 1, 0, a));
        slices.push_back(make_slice("Y", frame_of(Vec3(1, 0, 0), Vec3(0, 0, 1)), 2, 0, b));
    }
    part_t& a(size_t k = 0) { return *slices[0]->parts[k]; }
    part_t& b(size_t k = 0) { return *slices[1]->parts[k]; }
    std::string run()
    {
        testing::internal::CaptureStdout();
        slicer::notch(slices, *props, errors);
        return testing::internal::GetCapturedStdout();
    }
};

bool inside(const part_t& part, double x, double y)
{
    return polygon_inside(part.polygons, Vec2(x, y));
}

template <class E>
int count_errors(const part_t& part)
{
    int n = 0;
    for (const auto& e : part.errors)
        if (dynamic_cast<const E*>(e.get())) ++n;
    return n;
}

struct KerfCase
{
    double kerf;
    double width;  // stock - kerf, the kerf at most half the stock
};

class NotchKerf : public testing::TestWithParam<KerfCase>
{
};

// Parts crossing over t in [0, 2]: a is slotted over [1, 2 + stock / 10]
// (x from -2.0155 to -1 - k), b over [-stock / 10, 1] (x from -1 + k on).
TEST_P(NotchKerf, PerpendicularCrossingSlotsEachPartFromTheMiddle)
{
    const KerfCase c = GetParam();
    Waffle w({make_part(rect(-2, -1, 0, 1))}, {make_part(rect(-2, -1, 0, 1))});
    w.props->set_prop<double>("kerf", c.kerf);
    w.props->set_prop<double>("notch_smooth_factor", 0.0);
    const std::string out = w.run();
    EXPECT_EQ(out, "");
    EXPECT_TRUE(w.errors.empty());

    const slicer::notch_params_t settings(*w.props);
    EXPECT_NEAR(2 * settings.half_width(), c.width, 1e-12);
    const double k = std::min(c.kerf, 0.0775) / 2;
    const double hw = c.width / 2;
    // a: cut at the middle of its slot, solid just beyond the inner end and
    // beside the walls.
    EXPECT_FALSE(inside(w.a(), -1.5, 0));
    EXPECT_FALSE(inside(w.a(), -1 - k - 1e-4, 0));
    EXPECT_TRUE(inside(w.a(), -1 - k + 1e-4, 0));
    EXPECT_TRUE(inside(w.a(), -1.5, hw + 1e-4));
    EXPECT_FALSE(inside(w.a(), -1.5, hw - 1e-4));
    EXPECT_NEAR(net_area(w.a()), 4 - c.width * (1 - k), 1e-8);
    // b: the other half.
    EXPECT_FALSE(inside(w.b(), -0.5, 0));
    EXPECT_FALSE(inside(w.b(), -1 + k + 1e-4, 0));
    EXPECT_TRUE(inside(w.b(), -1 + k - 1e-4, 0));
    EXPECT_TRUE(inside(w.b(), -0.5, -hw - 1e-4));
    EXPECT_NEAR(net_area(w.b()), 4 - c.width * (1 - k), 1e-8);
    // Each slot is labelled with the other slice's number, and the two
    // parts know each other.
    EXPECT_FALSE(w.a().labels.empty());
    EXPECT_FALSE(w.b().labels.empty());
    ASSERT_EQ(w.a().notched_with.size(), 1u);
    EXPECT_EQ(w.a().notched_with[0].lock().get(), &w.b());
}

INSTANTIATE_TEST_SUITE_P(Kerfs, NotchKerf,
                         testing::Values(KerfCase{0.002, 0.153}, KerfCase{0.1, 0.0775}, KerfCase{0.0, 0.155}));

TEST(Notch, SlotRingOfTheCrossingHasTheSpecifiedCorners)
{
    slicer::notch_params_t s;
    s.stock_depth = 0.155;
    s.kerf = 0.002;
    const part_t::ring_t ring = slicer::poly_notch(Vec2(0, 0), Vec2(1, 0), quill::Box<double>(1, 2.0155), 2, 2, s);
    // Without a flare the walls run straight from the inner end to the
    // mouth; the walls' ends (2.001, past where the material ends by half
    // the kerf) stay as corners.
    const std::vector<Vec2> expected{Vec2(1.001, 0.0765),  Vec2(1.001, -0.0765), Vec2(2.001, -0.0765),
                                     Vec2(2.0155, -0.0765), Vec2(2.0155, 0.0765), Vec2(2.001, 0.0765)};
    ASSERT_EQ(ring.size(), expected.size());
    for (size_t k = 0; k < ring.size(); ++k) {
        EXPECT_NEAR(ring[k][0], expected[k][0], 1e-12) << k;
        EXPECT_NEAR(ring[k][1], expected[k][1], 1e-12) << k;
    }
}

// A smooth angle of 0 is allowed by its setting; it means no flare (the
// walls step out to the mouth width where the material ends) rather than
// an infinite flare length.
TEST(Notch, SmoothAngleZeroMeansNoFlare)
{
    slicer::notch_params_t s;
    s.stock_depth = 0.155;
    s.kerf = 0.002;
    s.smooth_factor = 0.5;
    s.smooth_angle = 0;
    EXPECT_EQ(s.flare_length(), 0);
    const part_t::ring_t ring = slicer::poly_notch(Vec2(0, 0), Vec2(1, 0), quill::Box<double>(1, 2.0155), 2, 2, s);
    ASSERT_EQ(ring.size(), 8u);
    for (const Vec2& p : ring) {
        EXPECT_TRUE(std::isfinite(p[0]) && std::isfinite(p[1]));
    }
    EXPECT_NEAR(ring[4][1], -(1.5 * 0.155 - 0.002) / 2, 1e-12);
    EXPECT_GT(signed_poly_area(ring), 0);

    // The same through the properties, on a whole crossing.
    Waffle w({make_part(rect(-2, -1, 0, 1))}, {make_part(rect(-2, -1, 0, 1))});
    w.props->set_prop<double>("notch_smooth_factor", 0.5);
    w.props->set_prop<double>("notch_smooth_angle", 0.0);
    w.run();
    EXPECT_FALSE(inside(w.a(), -1.5, 0));
    EXPECT_FALSE(inside(w.b(), -0.5, 0));
}

TEST(Notch, FlareWidensTheMouthOverItsLength)
{
    slicer::notch_params_t s;
    s.stock_depth = 0.155;
    s.kerf = 0.002;
    s.smooth_factor = 1;
    s.smooth_angle = kPi / 4;
    const double hw = s.half_width(), W = s.mouth_half_width(), m = s.flare_length();
    EXPECT_NEAR(m, hw, 1e-12);
    const part_t::ring_t ring = slicer::poly_notch(Vec2(0, 0), Vec2(1, 0), quill::Box<double>(1, 2.0155), 2, 2, s);
    // The right wall ends m before the material's end, reaching W there.
    EXPECT_NEAR(ring[2][0], 2 - m + 0.001, 1e-12);
    EXPECT_NEAR(ring[2][1], -hw, 1e-12);
    EXPECT_NEAR(ring[3][0], 2.0, 1e-12);
    EXPECT_NEAR(ring[3][1], -W, 1e-12);
}

TEST(Notch, ParallelSlicesAreNeverNotched)
{
    auto props = slicertest::slicer_props();
    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    std::vector<slice_ptr> slices{
        make_slice("", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), 1, 0, {make_part(rect(-2, -1, 0, 1))}),
        make_slice("", frame_of(Vec3(1, 0, 0), Vec3(0, 1, 0)), 2, 0.15, {make_part(rect(-2, -1, 0, 1))}),
        // Nearly parallel: cross product length below 1e-2.
        make_slice("Y", frame_of(Vec3(1, 0, 0), Vec3(0, std::cos(0.005), std::sin(0.005))), 3, 0.3,
                   {make_part(rect(-2, -1, 0, 1))})};
    testing::internal::CaptureStdout();
    slicer::notch(slices, *props, errors);
    const std::string out = testing::internal::GetCapturedStdout();
    for (const auto& slice : slices) {
        EXPECT_NEAR(net_area(*slice->parts[0]), 4, 1e-8);
        EXPECT_TRUE(slice->parts[0]->labels.empty());
        EXPECT_TRUE(slice->parts[0]->notched_with.empty());
    }
    // Three loose parts.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(out.find("components = [1] [2] [Y-3]"), std::string::npos) << out;
}

// A U whose arms both cross the line: two stretches against slice 2.
TEST(Notch, UShapedPartGetsMultipleNotchesErrorAndIsStillNotched)
{
    const ring_t u{Vec2(-3, -1), Vec2(0, -1), Vec2(0, 1), Vec2(-1, 1),
                   Vec2(-1, -0.5), Vec2(-2, -0.5), Vec2(-2, 1), Vec2(-3, 1)};
    Waffle w({make_part(u)}, {make_part(rect(-3, -1, 0, 1))});
    const double before = net_area(w.a());
    w.run();
    EXPECT_GE(count_errors<slicer::multiple_notches_error_t>(w.a()), 1);
    EXPECT_GE(count_errors<slicer::multiple_notches_error_t>(w.b()), 1);
    bool names_slice = false;
    for (const auto& e : w.a().errors) names_slice |= e->str() == "multiple notches against slice 2";
    EXPECT_TRUE(names_slice);
    EXPECT_LT(net_area(w.a()), before);
    EXPECT_LT(net_area(w.b()), 3 * 2);
}

TEST(Notch, HoleOnTheLineGetsNotchIntersectsHoleErrorAndIsStillNotched)
{
    Waffle w({make_part(rect(-2, -1, 0, 1), {rect(-0.6, -0.3, -0.3, 0.3, true)})},
             {make_part(rect(-2, -1, 0, 1))});
    w.run();
    ASSERT_EQ(count_errors<slicer::notch_intersects_hole_error_t>(w.a()), 1);
    EXPECT_EQ(count_errors<slicer::notch_intersects_hole_error_t>(w.b()), 0);
    for (const auto& e : w.a().errors)
        if (auto hole = dynamic_cast<const slicer::notch_intersects_hole_error_t*>(e.get())) {
            EXPECT_EQ(hole->str(), "notch intersects hole in part");
            ASSERT_EQ(hole->points.size(), 2u);
            EXPECT_NEAR(std::min(hole->points[0][0], hole->points[1][0]), -0.6, 1e-9);
            EXPECT_NEAR(std::max(hole->points[0][0], hole->points[1][0]), -0.3, 1e-9);
        }
    EXPECT_FALSE(inside(w.a(), -1.5, 0));
}

// Parts of the two families that miss each other along the common line.
TEST(Notch, DisconnectedFamiliesPrintTheWarning)
{
    Waffle w({make_part(rect(-2, -1, 0, 1))}, {make_part(rect(1, -1, 2, 1))});
    const std::string out = w.run();
    EXPECT_EQ(out,
              "warning: parts fall into multiple connected components; model will fall apart\n"
              "components = [Z-1] [Y-2]\n");
    ASSERT_EQ(w.errors.size(), 1u);
    EXPECT_NE(dynamic_cast<const slicer::multiple_components_error_t*>(w.errors[0].get()), nullptr);
    EXPECT_NEAR(net_area(w.a()), 4, 1e-8);
}

struct CrossingCase
{
    ring_t a, b;
    double m, o;  // the crossing along t
};

class VirtualWaffle : public testing::TestWithParam<CrossingCase>
{
};

// Along the crossing, every point of the common line is cut out of exactly
// one of the two parts: the slot pair sums to the crossing's length.
TEST_P(VirtualWaffle, SlotPairCoversTheCrossingOnce)
{
    const CrossingCase c = GetParam();
    Waffle w({make_part(c.a)}, {make_part(c.b)});
    w.props->set_prop<double>("kerf", 0.0);
    w.run();
    EXPECT_TRUE(w.errors.empty());
    const int n = 997;
    double cut_a = 0, cut_b = 0;
    for (int k = 0; k < n; ++k) {
        const double t = c.m + (c.o - c.m) * (k + 0.5) / n;
        const bool in_a = inside(w.a(), -t, 0), in_b = inside(w.b(), -t, 0);
        EXPECT_NE(in_a, in_b) << t;
        cut_a += !in_a;
        cut_b += !in_b;
    }
    EXPECT_NEAR((cut_a + cut_b) / n, 1.0, 1e-12);
    EXPECT_NEAR(cut_a / n, 0.5, 2.0 / n);
}

INSTANTIATE_TEST_SUITE_P(
    Crossings, VirtualWaffle,
    testing::Values(CrossingCase{rect(-2, -1, 0, 1), rect(-2, -1, 0, 1), 0, 2},
                    CrossingCase{rect(-3.5, -1, -0.5, 1), rect(-4, -1, 0, 2), 0.5, 3.5},
                    // A long thin rib crossing a wide plate.
                    CrossingCase{rect(-40, -0.05, 0, 0.05), rect(-25, -3, -5, 3), 5, 25}));

// The dogbone reliefs for a cutter of radius r: two half circles of 9 points
// each in place of the inner corners.
struct DogboneCase
{
    double angle_degrees;
    std::vector<Vec2> golden;  // the 18 relief points
};

class Dogbone : public testing::TestWithParam<DogboneCase>
{
};

TEST_P(Dogbone, ReliefsMatchGoldenRing)
{
    const DogboneCase c = GetParam();
    slicer::notch_params_t s;
    s.stock_depth = 0.155;
    s.kerf = 0.002;
    s.tool_diameter = 0.05;
    s.dogbone_length = 1;
    s.dogbone_angle = c.angle_degrees * kPi / 180;
    const part_t::ring_t ring = slicer::poly_notch(Vec2(0, 0), Vec2(0, 1), quill::Box<double>(0, 1.0155), 1, 1, s);
    ASSERT_EQ(ring.size(), 22u);
    // Each half circle has radius 0.025 and passes through its corner.
    const Vec2 L0(-0.0765, 0.001), R0(0.0765, 0.001);
    for (int arc = 0; arc < 2; ++arc) {
        Vec2 centre = (ring[arc * 9] + ring[arc * 9 + 8]) * 0.5;
        double touch = 1e9;
        for (int k = 0; k < 9; ++k) {
            EXPECT_NEAR((ring[arc * 9 + k] - centre).length(), 0.025, 1e-12);
            touch = std::min(touch, (ring[arc * 9 + k] - (arc ? R0 : L0)).length());
        }
        EXPECT_LT(touch, 1e-12);
    }
    ASSERT_EQ(c.golden.size(), 18u);
    for (size_t k = 0; k < 18; ++k) {
        EXPECT_NEAR(ring[k][0], c.golden[k][0], 1e-9) << k;
        EXPECT_NEAR(ring[k][1], c.golden[k][1], 1e-9) << k;
    }
    EXPECT_GT(signed_poly_area(ring), 0);
}

}  // namespace

namespace {

// Relief points worked out by hand from the corner, the cutter radius 0.025
// and the relief direction: sideways (0), on the diagonal (45), past the
// inner end (90).
INSTANTIATE_TEST_SUITE_P(
    Angles, Dogbone,
    testing::Values(
        DogboneCase{0,
                    {
            Vec2(-0.076500000000, 0.051000000000), Vec2(-0.086067085809, 0.049096988313), Vec2(-0.094177669530, 0.043677669530),
            Vec2(-0.099596988313, 0.035567085809), Vec2(-0.101500000000, 0.026000000000), Vec2(-0.099596988313, 0.016432914191),
            Vec2(-0.094177669530, 0.008322330470), Vec2(-0.086067085809, 0.002903011687), Vec2(-0.076500000000, 0.001000000000),
            Vec2(0.076500000000, 0.001000000000), Vec2(0.086067085809, 0.002903011687), Vec2(0.094177669530, 0.008322330470),
            Vec2(0.099596988313, 0.016432914191), Vec2(0.101500000000, 0.026000000000), Vec2(0.099596988313, 0.035567085809),
            Vec2(0.094177669530, 0.043677669530), Vec2(0.086067085809, 0.049096988313), Vec2(0.076500000000, 0.051000000000)}},
        DogboneCase{45,
                    {
            Vec2(-0.076500000000, 0.036355339059), Vec2(-0.081919318783, 0.028244755339), Vec2(-0.083822330470, 0.018677669530),
            Vec2(-0.081919318783, 0.009110583721), Vec2(-0.076500000000, 0.001000000000), Vec2(-0.068389416279, -0.004419318783),
            Vec2(-0.058822330470, -0.006322330470), Vec2(-0.049255244661, -0.004419318783), Vec2(-0.041144660941, 0.001000000000),
            Vec2(0.041144660941, 0.001000000000), Vec2(0.049255244661, -0.004419318783), Vec2(0.058822330470, -0.006322330470),
            Vec2(0.068389416279, -0.004419318783), Vec2(0.076500000000, 0.001000000000), Vec2(0.081919318783, 0.009110583721),
            Vec2(0.083822330470, 0.018677669530), Vec2(0.081919318783, 0.028244755339), Vec2(0.076500000000, 0.036355339059)}},
        DogboneCase{90,
                    {
            Vec2(-0.076500000000, 0.001000000000), Vec2(-0.074596988313, -0.008567085809), Vec2(-0.069177669530, -0.016677669530),
            Vec2(-0.061067085809, -0.022096988313), Vec2(-0.051500000000, -0.024000000000), Vec2(-0.041932914191, -0.022096988313),
            Vec2(-0.033822330470, -0.016677669530), Vec2(-0.028403011687, -0.008567085809), Vec2(-0.026500000000, 0.001000000000),
            Vec2(0.026500000000, 0.001000000000), Vec2(0.028403011687, -0.008567085809), Vec2(0.033822330470, -0.016677669530),
            Vec2(0.041932914191, -0.022096988313), Vec2(0.051500000000, -0.024000000000), Vec2(0.061067085809, -0.022096988313),
            Vec2(0.069177669530, -0.016677669530), Vec2(0.074596988313, -0.008567085809), Vec2(0.076500000000, 0.001000000000)}}));

}  // namespace

namespace {

// A waffle of a scanned-looking torus (some 20k triangles): annuli of the
// first family cross the second family's sections twice where the line
// passes the hole, which the error records say; every part keeps a valid
// outer ring and the whole waffle holds together.
class TorusWaffle : public testing::TestWithParam<double>
{
};

// Spacing 0.4 / 3 once made the cutting of unflared slots fail ("failed to
// pair up points") on this torus.
TEST_P(TorusWaffle, IsNotchedIntoOneAssembly)
{
    const auto mesh = slicertest::torus_mesh(3, 1, 160, 64);
    const auto tree = slicertest::tree_of(*mesh);
    auto props = slicertest::slicer_props();
    props->set_prop<bool>("is_waffle", true);
    props->set_prop<double>("slice_depth", GetParam());
    testing::internal::CaptureStderr();
    std::vector<slice_ptr> slices =
        slicer::slice(*tree, *props, slicer::slice_frame(Vec3(0, 0, 1), Vec3(0, 1, 0)));
    testing::internal::GetCapturedStderr();
    ASSERT_GT(slices.size(), 10u);
    std::vector<double> before;
    for (const auto& s : slices)
        for (const auto& p : s->parts) before.push_back(net_area(*p));

    std::vector<boost::shared_ptr<quillfab::error_t>> errors;
    testing::internal::CaptureStdout();
    try {
        slicer::notch(slices, *props, errors);
    } catch (const std::exception& e) {
        testing::internal::GetCapturedStdout();
        FAIL() << e.what();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(errors.empty()) << out;
    size_t k = 0, notched = 0, multiple = 0;
    for (const auto& s : slices)
        for (const auto& p : s->parts) {
            ASSERT_FALSE(p->polygons.empty());
            EXPECT_GT(signed_poly_area(p->polygons[0]), 0);
            const double after = net_area(*p);
            EXPECT_LE(after, before[k++] + 1e-8);
            notched += !p->notched_with.empty();
            multiple += count_errors<slicer::multiple_notches_error_t>(*p) > 0;
        }
    EXPECT_EQ(notched, k);
    EXPECT_GT(multiple, 0u);
}

INSTANTIATE_TEST_SUITE_P(Spacings, TorusWaffle, testing::Values(0.45, 0.4, 0.2, 0.4 / 3));

}  // namespace

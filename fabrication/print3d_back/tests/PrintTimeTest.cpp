// Print-time models on coarse CAD boxes standing in several ways, a dense
// sphere, parts that overflow the bed, broken rings and nested shells.

#include "quill/Rotation.h"
#include "quill/TriMesh.h"
#include "quill/estimates/MakerbotTime.h"
#include "quill/estimates/ObjetTime.h"
#include "quill/estimates/PrintTime.h"
#include "quill/printers/Printer.h"
#include "quill/Shapes.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using print3dtest::add_box;
using quill::make_ref;
using quill::Ref;
using quill::Rotation;
using quill::TriMesh;
using V2 = quill::Vector<double, 2>;
using V3 = quill::Vector<double, 3>;

Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    add_box(*m, lo, hi);
    return m;
}

Ref<quill::Printer> printer(const std::string& name, const V3& bed = V3(200, 200, 200), int shells = 2,
                            const std::string& fill = "Line", const std::string& quality = "High Quality")
{
    Ref<quill::Printer> p = make_ref<quill::Printer>(name);
    p->bed_size->set(bed);
    p->shell_thickness->set(shells);
    p->fill_mode->set(fill);
    p->print_quality->set(quality);
    return p;
}

Ref<TriMesh> turned(const TriMesh& mesh, const Rotation& q)
{
    Ref<TriMesh> m = mesh.copy();
    for (auto v : m->vertices()) {
        const auto& p = m->point(v);
        const V3 t = q * V3(p[0], p[1], p[2]);
        m->set_point(v, TriMesh::Point(t[0], t[1], t[2]));
    }
    return m;
}

std::string error_of(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

/// The extrusion time from its parts: material V, stretched wall area A',
/// support S, height H (unscaled), scale s, one copy.
double extrusion_time(double V, double A, double S, double H, double s, int shells, double fill_rate)
{
    const double wall = shells * 0.4, wall_z = wall * 1.8;
    const double I = std::max(V - s * s * A * wall_z / 1.8, 0.0);
    return I * fill_rate + (V - I) * 0.0984423 + S * 0.142594 + H * s * 134.101;
}

TEST(MakerbotTime, CoarseBoxesStandingAsTurnedTable)
{
    const Rotation quarter_x(std::sqrt(0.5), std::sqrt(0.5), 0, 0);
    struct Case
    {
        const char* name;
        V3 hi;
        Rotation q;
        double s;
        int shells;
        double V, A, H;  // material, stretched wall area and height as printed
    };
    const Case cases[] = {
        {"cube on its face", V3(10, 10, 10), Rotation(), 1, 2, 1000, 4 * 10 * 18 + 200, 10},
        {"cube scaled twice", V3(10, 10, 10), Rotation(), 2, 2, 8000, 4 * 10 * 18 + 200, 10},
        {"cube without shells", V3(10, 10, 10), Rotation(), 1, 0, 1000, 4 * 10 * 18 + 200, 10},
        {"post standing", V3(10, 10, 40), Rotation(), 1, 2, 4000, 4 * 10 * 72 + 200, 40},
        // Laid down by a quarter turn: 10 x 40 x 10 as printed.
        {"post lying", V3(10, 10, 40), quarter_x, 1, 2, 4000, 2 * 400 + 2 * 40 * 18 + 2 * 10 * 18, 10},
    };
    for (const Case& c : cases) {
        const auto p = printer("MakerBot Replicator 2", V3(200, 200, 200), c.shells);
        const auto f = quill::print_time_function(*p, box(V3(0, 0, 0), c.hi), true, nullptr);
        EXPECT_NEAR(f(c.q, c.s), extrusion_time(c.V, c.A, 0, c.H, c.s, c.shells, 0.0404224), 1e-6) << c.name;
    }
    const auto p = printer("MakerBot Replicator 2");
    EXPECT_NEAR(quill::print_time_function(*p, box(V3(0, 0, 0), V3(10, 10, 10)), true, nullptr)(Rotation(), 1),
                1424.2, 0.1);
}

TEST(MakerbotTime, AnElongatedBoxUnderASkewTurnCostsWhatItCostsStandingThatWay)
{
    const auto p = printer("MakerBot Replicator 2");
    const Ref<TriMesh> post = box(V3(0, 0, 0), V3(8, 12, 40));
    Rotation q(0.8, 0.3, -0.45, 0.2);
    q.normalize();
    const double at_q = quill::print_time_function(*p, post, true, nullptr)(q, 1);
    const double standing = quill::print_time_function(*p, turned(*post, q), true, nullptr)(Rotation(), 1);
    EXPECT_NEAR(at_q, standing, 1e-6 * standing);
    // The post turned the other way stands differently and costs visibly
    // more or less: the turn is not confused with its inverse.
    const double inverse = quill::print_time_function(*p, turned(*post, q.conjugate()), true, nullptr)(Rotation(), 1);
    EXPECT_GT(std::fabs(inverse - at_q), 0.01 * at_q);
    // The tilted post needs support, and more height than its thickness.
    const double upright = quill::print_time_function(*p, post, true, nullptr)(Rotation(), 1);
    EXPECT_NE(at_q, upright);
}

TEST(MakerbotTime, ADenseSphereChargesAThirdOfTheSphereAsSupport)
{
    const double r = 20;
    const Ref<TriMesh> sphere = quill::sphere_mesh(8, V3(50, 50, 50), r);
    ASSERT_GT(sphere->n_faces(), 1000000u);
    const auto p = printer("MakerBot Replicator 2X");
    const double t = quill::print_time_function(*p, sphere, true, nullptr)(Rotation(), 1);
    // The sphere stretched 1.8 times along z is a prolate spheroid.
    const double c = 1.8 * r, e = std::sqrt(1 - r * r / (c * c));
    const double A = 2 * M_PI * r * r * (1 + c / (r * e) * std::asin(e));
    const double V = sphere->volume(), S = M_PI * r * r * r / 3;
    // The shadow (5/3 pi r^3) is sampled by 1000 rays: within 2 %; leaving
    // the support out would miss by far more.
    EXPECT_NEAR(t, extrusion_time(V, A, S, 2 * r, 1, 2, 0.0404224), 0.02 * 5 * S * 0.142594 + 2.0);
    EXPECT_GT(t, extrusion_time(V, A, 0, 2 * r, 1, 2, 0.0404224) + 0.5 * S * 0.142594);
}

TEST(ObjetTime, FullTraysAndOverflowPenalties)
{
    struct Case
    {
        const char* quality;
        double full;
    };
    const Case cases[] = {{"High Quality", 85449.3}, {"High Speed", 52932.9}, {"Digital Material", 105608.4}};
    for (const Case& c : cases) {
        const auto p = printer("Objet Connex 500", V3(1, 1, 1), 1, "Line", c.quality);
        const Ref<TriMesh> bar = box(V3(0, 0, 0), V3(500, 10, 10));
        EXPECT_NEAR(quill::objet::ObjetTime(*p, bar, false, nullptr).full_time(), c.full, 0.05) << c.quality;
        EXPECT_NEAR(quill::print_time_function(*p, bar, false, nullptr)(Rotation(), 1), 500.0 / 490 * c.full, 0.01)
            << c.quality;
        EXPECT_EQ(error_of([&] { quill::print_time_function(*p, bar, true, nullptr)(Rotation(), 1); }),
                  "Geometry bounds [500,10,10] don't fit in build volume [490,390,200]. Can't estimate print time.")
            << c.quality;
    }
    // Within the allowance a part fits exactly: a time, not a penalty.
    const auto p = printer("Objet Alaris 30");
    const double fitting =
        quill::print_time_function(*p, box(V3(0, 0, 0), V3(490.00004, 10, 10)), true, nullptr)(Rotation(), 1);
    EXPECT_LT(fitting, 85449.3);
    // An extrusion printer's own bed is its build volume.
    const auto maker = printer("MakerBot Replicator 2", V3(100, 100, 100));
    const quill::MakerbotTime model(*maker, box(V3(0, 0, 0), V3(150, 10, 10)), false, nullptr);
    EXPECT_NEAR(model.full_time(), 1e6 * 0.142594 + 100 * 134.101, 1e-6);
    EXPECT_NEAR(model(Rotation(), 1), 1.5 * model.full_time(), 1e-6);
    // Halved it fits, and is all shell: 2 x 150 x 18 + 2 x 10 x 18 + 2 x 1500 of
    // stretched wall.
    EXPECT_NEAR(model(Rotation(), 0.5), extrusion_time(0.125 * 15000, 8760, 0, 10, 0.5, 2, 0.0404224), 1e-6);
}

TEST(ObjetTime, TallerAndWiderPartsTakeLongerAndTurnsCount)
{
    const auto p = printer("Objet Connex 500");
    const auto time = [&](const V3& hi, const Rotation& q) {
        return quill::print_time_function(*p, box(V3(0, 0, 0), hi), true, nullptr)(q, 1);
    };
    const quill::objet::Quality& k = quill::objet::qualities[0];
    const double cube = time(V3(10, 10, 10), Rotation());
    // Five or six bands of a 10 cube, one strip, a pass about 10 long.
    EXPECT_GT(cube, k.A + (4 * 2.0 + k.E) * k.D);
    EXPECT_LT(cube, k.A + (6 * 2.0 + k.E) * k.D + 7 * 3.0 * 12 * k.C);
    EXPECT_GT(time(V3(10, 10, 100), Rotation()), cube + 40 * k.D);
    // Across 300 in y the head steps over several strips in every band.
    EXPECT_GT(time(V3(10, 300, 10), Rotation()), cube + 4 * 2.0 * k.B);
    // A post laid down prints lower and faster.
    const Rotation quarter_x(std::sqrt(0.5), std::sqrt(0.5), 0, 0);
    EXPECT_LT(time(V3(10, 10, 100), quarter_x), time(V3(10, 10, 100), Rotation()) - 40 * k.D);
}

TEST(PrintTimeFunction, ModelsByPrinterNameAndTheErrorsOfNames)
{
    // A part 1000 long shows the model by its penalty: the Objet tray is 490
    // long, the extrusion bed 100.
    const Ref<TriMesh> bar = box(V3(0, 0, 0), V3(1000, 1, 1));
    const double objet = 1000.0 / 490 * 85449.3;
    const double maker = 10 * (1e6 * 0.142594 + 100 * 134.101);
    struct Case
    {
        std::string name, quality, fill;
        double penalty;  // 0: an error
        std::string error;
    };
    const Case cases[] = {
        {"Objet Connex 500", "High Quality", "Line", objet, ""},
        {"Objet Alaris 30", "High Quality", "x", objet, ""},  // fill modes are not read
        {"My Objet", "High Quality", "Line", objet, ""},
        {"MakerBot Replicator 2", "x", "Line", maker, ""},  // qualities are not read
        {"MakerBot Replicator 2X", "High Quality", "Circular", maker, ""},
        {"Ultimaker", "High Quality", "Line", 0, "Don't know how to estimate time for printer type 'Ultimaker'"},
        {"MakerBot Mini", "High Quality", "Line", 0, "Don't know how to estimate time for printer type 'MakerBot Mini'"},
        {"Objet Connex 500", "x", "Line", 0, "Unrecognized print quality: \"x\""},
        {"Objet Connex 500", "high quality", "Line", 0, "Unrecognized print quality: \"high quality\""},
        {"MakerBot Replicator 2", "High Quality", "x", 0, "Unrecognized fill mode: \"x\""},
        {"MakerBot Replicator 2", "High Quality", "", 0, "Unrecognized fill mode: \"\""},
    };
    for (const Case& c : cases) {
        const auto p = printer(c.name, V3(100, 100, 100), 1, c.fill, c.quality);
        if (c.penalty > 0) {
            EXPECT_NEAR(quill::print_time_function(*p, bar, false, nullptr)(Rotation(), 1), c.penalty, 1e-6 * c.penalty)
                << c.name;
        } else {
            EXPECT_EQ(error_of([&] { quill::print_time_function(*p, bar, false, nullptr); }), c.error) << c.name;
        }
    }
    const struct
    {
        const char* name;
        double rate;
    } modes[] = {{"Circular", 0.0516155}, {"Hexagonal", 0.0399378}, {"Rectangular", 0.0493216}, {"Line", 0.0404224}};
    for (const auto& m : modes) EXPECT_EQ(quill::fill_mode_rate(m.name), m.rate);
    EXPECT_EQ(quill::print_quality_index("High Speed"), 1);
    EXPECT_EQ(quill::print_quality_index("Digital Material"), 2);
}

TEST(PrintTimeFunction, CopiesOnTheBedCountEveryCopyAndGrowTheBox)
{
    const auto p = printer("MakerBot Replicator 2", V3(100, 100, 100));
    const Ref<TriMesh> cube = box(V3(0, 0, 0), V3(10, 10, 10));
    const std::vector<double> two{0, 0, 20, 0}, far{0, 0, 95, 0};
    const double one = quill::print_time_function(*p, cube, true, nullptr)(Rotation(), 1);
    const double both = quill::print_time_function(*p, cube, true, &two)(Rotation(), 1);
    EXPECT_NEAR(both, 2 * one - 10 * 134.101, 1e-6);
    EXPECT_EQ(error_of([&] { quill::print_time_function(*p, cube, true, &far)(Rotation(), 1); }),
              "Geometry bounds [105,10,10] don't fit in build volume [100,100,100]. Can't estimate print time.");
}

using Rings = std::vector<std::vector<V2>>;

TEST(SlicePolygons, LevelsIntervalsNudgesAndBrokenRings)
{
    // A square [0,4] x [0,2] cut at y = 0, 1, 2: its top lies on level 2
    // and is nudged up, so that level holds the square's width too.
    const auto square = quill::slice_polygons(
        quill::Nested<V2>::from_lists(Rings{{V2(0, 0), V2(4, 0), V2(4, 2), V2(0, 2)}}), 3, 0, 1);
    ASSERT_EQ(square.size(), 3u);
    for (const auto& level : square) {
        ASSERT_EQ(level.size(), 1u);
        EXPECT_EQ(level[0], V2(0, 4));
    }
    // The slanted side of a triangle is cut where its nudged end says.
    const auto triangle =
        quill::slice_polygons(quill::Nested<V2>::from_lists(Rings{{V2(0, 0), V2(4, 0), V2(0, 2)}}), 3, 0, 1);
    ASSERT_EQ(triangle[1].size(), 1u);
    EXPECT_NEAR(triangle[1][0][1], 4 - 4 / 2.0003, 1e-12);
    // A ring with its hole: two intervals on the levels through the hole,
    // none above the rings.
    const auto holed = quill::slice_polygons(
        quill::Nested<V2>::from_lists(Rings{{V2(0, 0), V2(10, 0), V2(10, 10), V2(0, 10)},
                                            {V2(3, 3), V2(3, 7), V2(7, 7), V2(7, 3)}}),
        20, 0.5, 1);
    ASSERT_EQ(holed[4].size(), 2u);
    EXPECT_EQ(holed[4][0], V2(0, 3));
    EXPECT_EQ(holed[4][1], V2(7, 10));
    EXPECT_TRUE(holed[12].empty());
    // A ring broken by a lost coordinate.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(error_of([&] {
                  quill::slice_polygons(
                      quill::Nested<V2>::from_lists(Rings{{V2(0, 0), V2(4, 0), V2(4, 2), V2(nan, 2)}}), 3, 0, 1);
              }),
              "slice_polygons: Odd number of intersections detected");
}

TEST(OuterShellVolume, OnlyTheOutermostShellsCount)
{
    struct Case
    {
        const char* name;
        std::function<void(TriMesh&)> build;
        double volume;
    };
    const Case cases[] = {
        {"coarse box", [](TriMesh& m) { add_box(m, V3(0, 0, 0), V3(10, 10, 10)); }, 1000},
        {"box with a cavity",
         [](TriMesh& m) {
             add_box(m, V3(0, 0, 0), V3(10, 10, 10));
             add_box(m, V3(2, 2, 2), V3(8, 8, 8), true);
         },
         1000},
        {"box nested in a box",
         [](TriMesh& m) {
             add_box(m, V3(0, 0, 0), V3(10, 10, 10));
             add_box(m, V3(2, 2, 2), V3(8, 8, 8));
         },
         1000},
        {"two shells side by side",
         [](TriMesh& m) {
             add_box(m, V3(0, 0, 0), V3(10, 10, 10));
             add_box(m, V3(20, 0, 0), V3(22, 3, 1));
         },
         1006},
        {"an open box holds nothing", [](TriMesh& m) { add_box(m, V3(0, 0, 0), V3(10, 10, 10), true); }, 0},
    };
    for (const Case& c : cases) {
        TriMesh m;
        c.build(m);
        EXPECT_NEAR(quill::outer_shell_volume(m), c.volume, 1e-9) << c.name;
    }
}

}  // namespace

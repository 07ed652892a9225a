// Tray queries on coarse CAD boxes with the built-in printers' materials: the
// tray's printer and printer instance, cost, consumption, share of the bed
// and the scales to a target cost or weight; copies and an empty tray.

#include "quill/TriMesh.h"
#include "quill/amf_format/Material.h"
#include "quill/Error.h"
#include "quill/model/Assembly.h"
#include "quill/tray/Nesting.h"
#include "quill/printers/PrinterSet.h"
#include "quill/estimates/TrayEstimates.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using print3dtest::add_box;
using quill::Assembly;
using quill::make_ref;
using quill::Printer;
using quill::Ref;
using quill::Tray;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

// Builds an assembly named "job" that holds a single box-shaped object. The assembly refers to the
// caller's printer object itself, which the tests comparing printer addresses rely on.
Ref<Assembly> box_on(const Printer& printer, const V3& lo, const V3& hi)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    add_box(*m, lo, hi);
    return make_ref<Assembly>("job", printer,
                              std::vector<Ref<quill::Print3dObject>>{
                                  make_ref<quill::Print3dObject>(Ref<const TriMesh>(m), true)});
}

// Puts each listed assembly on the tray in a frame of its own, with a default-constructed Frame
// and so no placement chosen here. Listing one assembly twice gives two frames that share it,
// which is how the tests make copies.
Tray tray_of(const std::vector<Ref<Assembly>>& assemblies)
{
    Tray tray;
    for (const auto& a : assemblies) tray.push_back(make_ref<quill::AssemblyFrame>(a, quill::Frame<V3>()));
    return tray;
}

// Returns the text of the E that f throws. E has to be named at the call, while F is deduced. An
// exception of another type passes through and fails the test, and a call that throws nothing
// returns a text that matches none of the expected messages.
template <class E, class F>
std::string message_of(F&& f)
{
    try {
        f();
    } catch (const E& e) {
        return e.what();
    }
    return "(nothing thrown)";
}

// GoogleTest constructs a new fixture for each test, so each test works on a PrinterSet of its
// own.
struct TrayQueries : ::testing::Test
{
    Ref<quill::PrinterSet> set = make_ref<quill::PrinterSet>();
    // Refers into the set, so it has to be declared after it: members are initialised in the order
    // of their declaration.
    Printer& connex = set->get("Objet Connex 500");

    /// A 20 mm cube in a digital material of two base materials.
    Ref<Assembly> grey_cube()
    {
        const Ref<Assembly> a = box_on(connex, V3(0, 0, 0), V3(20, 20, 20));
        a->set_material(0, "DM_8505_Grey20");
        return a;
    }
};

TEST_F(TrayQueries, AnEmptyTrayHasNoPrinterButCostsNothing)
{
    const Tray empty;
    const std::string text = "tray_printer: Can't extract printer from empty tray";
    // All four queries need the tray's printer, so they fail with the same text, which carries
    // tray_printer's name whichever query was called.
    EXPECT_EQ(message_of<quill::ValueError>([&] { quill::tray_printer(empty); }), text);
    EXPECT_EQ(message_of<quill::ValueError>([&] { quill::tray_printer_instance(empty); }), text);
    EXPECT_EQ(message_of<quill::ValueError>([&] { quill::estimate_fraction_filled(empty); }), text);
    EXPECT_EQ(message_of<quill::ValueError>([&] { quill::compute_tray_statistics(empty); }), text);
    // Sums over no frames need no printer: the cost is zero and the consumption has no entries.
    EXPECT_EQ(quill::estimate_cost(empty), 0);
    EXPECT_TRUE(quill::estimate_material_consumption(empty).empty());
}

TEST_F(TrayQueries, PrintersAreComparedAsObjectsNotByName)
{
    // a and a2 share the name "A" but are separate objects. A comparison by name would accept the
    // pair, while the second case below expects it to be refused with 'A' printed twice.
    const Ref<Printer> a = make_ref<Printer>("A"), b = make_ref<Printer>("B"), a2 = make_ref<Printer>("A");
    const Ref<Assembly> on_a = box_on(*a, V3(0, 0, 0), V3(1, 1, 1));
    struct Case
    {
        Ref<Printer> other;
        const char* message;
    };
    for (const Case& c : {Case{b, "tray_printer: Two different printers specified in tray: assembly 0 has 'A', "
                                  "assembly 1 has 'B'"},
                          Case{a2, "tray_printer: Two different printers specified in tray: assembly 0 has 'A', "
                                   "assembly 1 has 'A'"}}) {
        const Tray tray = tray_of({on_a, box_on(*c.other, V3(0, 0, 0), V3(1, 1, 1))});
        EXPECT_EQ(message_of<std::runtime_error>([&] { quill::tray_printer(tray); }), c.message);
    }
    // The third assembly is the one named.
    const Tray three = tray_of({on_a, on_a, box_on(*b, V3(0, 0, 0), V3(1, 1, 1))});
    EXPECT_NE(message_of<std::runtime_error>([&] { quill::tray_printer(three); }).find("assembly 2 has 'B'"),
              std::string::npos);
    // Two different assemblies on the same printer object are accepted, and the pointer returned
    // is that very object.
    EXPECT_EQ(quill::tray_printer(tray_of({on_a, box_on(*a, V3(2, 0, 0), V3(3, 1, 1))})).get(), a.get());
}

TEST_F(TrayQueries, CopiesCountOncePerFrameInSumsAndOnceInTheMaterials)
{
    const Ref<Assembly> cube = grey_cube();
    const Tray one = tray_of({cube});
    const Tray two = tray_of({cube, cube});
    EXPECT_EQ(quill::tray_printer(two).get(), &connex);
    EXPECT_GT(quill::estimate_cost(one), 0);
    // The expected sum comes from the assembly itself, so a copy counted once or a cost taken per
    // distinct assembly would show here.
    EXPECT_DOUBLE_EQ(quill::estimate_cost(two), 2 * cube->cost());
    const auto use = quill::estimate_material_consumption(two);
    for (const auto& [name, amount] : cube->consumption()) EXPECT_DOUBLE_EQ(use.at(name), 2 * amount) << name;
    // A copy adds to the amounts under existing names and never adds a name, so two cubes list as
    // many materials as one.
    EXPECT_EQ(use.size(), cube->consumption().size());

    // Both base materials, and the printer takes two: byte-wise order.
    const Ref<quill::PrinterInstance> instance = quill::tray_printer_instance(two);
    EXPECT_EQ(instance->printer.get(), &connex);
    // The instance's name is built from the printer's name and the sorted base materials: 'T'
    // sorts before 'V', whatever order the digital material lists them in.
    EXPECT_EQ(instance->name, "Objet Connex 500: [TangoBlack+, VeroWhite]");
    EXPECT_EQ(instance->loaded.size(), 2u);
}

TEST_F(TrayQueries, TooManyOrUnloadableBaseMaterialsAreRefused)
{
    const Tray tray = tray_of({grey_cube()});
    // The limit is changed after the tray was built, so it must be read when the query runs. Two
    // base materials exceed a limit of 1, and the limit of 2 set further down is inclusive.
    connex.max_materials->set(1);
    EXPECT_EQ(message_of<std::runtime_error>([&] { quill::tray_printer_instance(tray); }),
              "tray_printer_instance: Two many materials in tray: 2, printer 'Objet Connex 500' only takes 1.");
    connex.max_materials->set(2);
    EXPECT_NO_THROW(quill::tray_printer_instance(tray));

    // Base materials the printer does not stock: the first in byte order
    // ("Zeta" before "alpha") is named.
    auto* record = const_cast<quill::AMFMaterial*>(connex.material("DM_8505_Grey20"));
    for (auto& md : record->metadata) {
        if (md.type == "base_material" && md.data == "TangoBlack+") md.data = "alpha";
        if (md.type == "base_material" && md.data == "VeroWhite") md.data = "Zeta";
    }
    const Tray odd = tray_of({grey_cube()});
    EXPECT_EQ(message_of<std::runtime_error>([&] { quill::tray_printer_instance(odd); }),
              "tray_printer_instance: Base material 'Zeta' used in tray, but printer 'Objet Connex 500' cannot load "
              "that material.");
}

TEST_F(TrayQueries, FractionFilledIsTheFootprintsOverTheBed)
{
    const Ref<Printer> p = make_ref<Printer>("Test Bed");
    // The bed's area is 100 x 50 = 5000, and its height of 40 plays no part in the fraction. The
    // square covers 10 x 10 = 100, which gives 100 / 5000 = 0.02.
    p->bed_size->set(V3(100, 50, 40));
    const Ref<Assembly> square = box_on(*p, V3(0, 0, 0), V3(10, 10, 5));
    // The footprint is simplified to within 1e-6.
    EXPECT_NEAR(quill::estimate_fraction_filled(tray_of({square})), 0.02, 1e-8);
    // Copies and overlaps are not clamped: 60 copies cover 1.2 beds.
    EXPECT_NEAR(quill::estimate_fraction_filled(Tray(60, tray_of({square})[0])), 1.2, 1e-8 * 60);
    // A picture frame of four bars: its outline less the hole.
    std::vector<Ref<quill::Print3dObject>> bars;
    // The bars meet edge to edge without overlapping: two span the full width at y 0 to 3 and 7 to
    // 10, and two fill the sides between them. That leaves a hole from 3 to 7 in x and y.
    for (const auto& [lo, hi] : std::vector<std::pair<V3, V3>>{{V3(0, 0, 0), V3(10, 3, 5)},
                                                              {V3(0, 7, 0), V3(10, 10, 5)},
                                                              {V3(0, 3, 0), V3(3, 7, 5)},
                                                              {V3(7, 3, 0), V3(10, 7, 5)}}) {
        Ref<TriMesh> m = make_ref<TriMesh>();
        add_box(*m, lo, hi);
        bars.push_back(make_ref<quill::Print3dObject>(Ref<const TriMesh>(m), true));
    }
    const Ref<Assembly> framed = make_ref<Assembly>("job", *p, bars);
    // The outline of 100 less the hole of 4 x 4 = 16 leaves 84, so 84 / 5000 = 0.0168. A footprint
    // that filled the hole would give 0.02.
    EXPECT_NEAR(quill::estimate_fraction_filled(tray_of({framed})), (100 - 16) / 5000.0, 1e-8);
}

TEST_F(TrayQueries, ScalesForATargetCostOrWeightAreCubeRoots)
{
    const Ref<Assembly> cube = grey_cube();
    const double cost = cube->cost();
    // Cost grows with volume, the cube of the scale, so an eighth of the cost needs the cube root
    // of 1/8, which is 0.5.
    EXPECT_NEAR(quill::cost_scale(*cube, cost / 8), 0.5, 1e-12);
    EXPECT_NEAR(quill::cost_scale(*cube, cost), 1, 1e-12);

    // A 100 mm cube of density 27 per 1e6 mm^3 weighs 27.
    const Printer& makerbot = set->get("MakerBot Replicator 2");
    auto* record = const_cast<quill::AMFMaterial*>(makerbot.material("PLA Red"));
    for (auto& md : record->metadata) {
        if (md.type == "weight") md.data = "27";
    }
    const Ref<Assembly> block = box_on(makerbot, V3(0, 0, 0), V3(100, 100, 100));
    block->set_material(0, "PLA Red");
    // Asserted first because the scale below only means something for a weight of 27: the cube
    // root of 1 / 27 is 1/3.
    ASSERT_NEAR(block->weight(), 27, 1e-9);
    EXPECT_NEAR(quill::weight_scale(*block, 1), 1.0 / 3, 1e-12);

    // Nothing to pay for: any positive target is out of reach.
    const Ref<Assembly> nothing = make_ref<Assembly>("job", connex, std::vector<Ref<quill::Print3dObject>>{});
    // With a cost of exactly zero, the ratio of target to cost has no finite value, and the answer
    // expected is infinity, not an exception.
    ASSERT_EQ(nothing->cost(), 0);
    EXPECT_EQ(quill::cost_scale(*nothing, 1), std::numeric_limits<double>::infinity());
}

TEST_F(TrayQueries, StatisticsGatherConsumptionTimeCostAndFill)
{
    const Ref<Assembly> cube = grey_cube();
    const Tray tray = quill::make_tray(*cube);
    const quill::TrayStatistics s = quill::compute_tray_statistics(tray);
    EXPECT_EQ(s.material_consumption, quill::estimate_material_consumption(tray));
    EXPECT_GT(s.time, 0);
    EXPECT_DOUBLE_EQ(s.cost, cube->cost());
    // One copy covers 20 x 20 = 400 of a 490 x 390 bed, about 0.0021.
    EXPECT_NEAR(s.fraction_filled, 400 / (490.0 * 390.0), 1e-9);
}

TEST_F(TrayQueries, CostAndStatisticsOnEveryBuiltInPrinter)
{
    // A coarse CAD box of 100 x 60 x 40 mm, 0.24 litres. The extrusion
    // printers' filaments weigh 1.24 kg a litre, so the box takes 0.2976 kg;
    // they print support from the same filament (support density 0) and sell
    // no support material of their own.
    struct Case
    {
        const char* printer;
        const char* material;
        double cost;  // 0: only checked to be positive
    };
    // The weight is 0.24 litres x 1.24 = 0.2976 kg, and the second factor is the price of a
    // kilogram, so the first row expects 0.2976 x 48 = 14.2848.
    const Case cases[] = {
        {"MakerBot Replicator 2", "PLA Red", 0.2976 * 48},
        {"MakerBot Replicator 2X", "ABS Red", 0.2976 * 48},
        {"MakerBot Replicator Single", "ABS Glow In The Dark", 0.2976 * 90},
        {"MakerBot Replicator Dual", "PLA White", 0.2976 * 48},
        {"Objet Connex 500", "VeroWhite", 0},
        {"Objet Alaris 30", "VeroWhite", 0},
    };
    std::set<std::string> covered;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        covered.insert(c.printer);
        const Ref<Assembly> box = box_on(set->get(c.printer), V3(0, 0, 0), V3(100, 60, 40));
        box->set_material(0, c.material);
        const Tray tray = quill::make_tray(*box);
        // Declared outside the assertion because the macro runs its statement in a block of its
        // own, and s is read afterwards.
        quill::TrayStatistics s;
        ASSERT_NO_THROW(s = quill::compute_tray_statistics(tray));
        if (c.cost > 0) {
            EXPECT_NEAR(box->cost(), c.cost, 1e-9);
        } else {
            EXPECT_GT(box->cost(), 0);
        }
        EXPECT_NEAR(s.cost, box->cost(), 1e-9);
        EXPECT_GT(s.time, 0);
        const V3 bed = set->get(c.printer).bed_size();
        EXPECT_NEAR(s.fraction_filled, 100 * 60 / (bed[0] * bed[1]), 1e-6);
        // An empty job costs nothing anywhere.
        EXPECT_EQ(0, make_ref<Assembly>("job", set->get(c.printer), std::vector<Ref<quill::Print3dObject>>{})->cost());
    }
    const std::vector<std::string> names = set->all_names();
    // Both sides are sets, so the order of names does not matter. A printer added to the built-in
    // ones fails here until it gets a row in the table above.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), covered);
}

}  // namespace

// Printer jobs from a session's assemblies on coarse CAD boxes: grouping by
// printer object and base materials with the greedy merge, the nesting
// properties, the per-tray volumes, choosing a job and a tray, saving it and
// reporting its print time.

#include "quill/PropManager.h"
#include "quill/TriMesh.h"
#include "quill/Error.h"
#include "quill/model/Assembly.h"
#include "quill/tray/Nest3d.h"
#include "quill/printers/PrinterSet.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using print3dtest::add_box;
using quill::Assembly;
using quill::make_ref;
using quill::Nest3d;
using quill::Printer;
using quill::PrinterJobs;
using quill::Ref;
using V3 = quill::Vector<double, 3>;

// Serves as the lookup key in a PrinterSet and as the prefix of the expected instance names, which
// read k_dual, then ": ", then the material list, as in "...: [PLA Red]".
const std::string k_dual = "MakerBot Replicator Dual";

/// A box of one object in the material (none when empty).
Ref<Assembly> box_in(const Printer& printer, const std::string& name, const std::string& material, double side = 20,
                     double height = 20)
{
    // The mesh is filled while still held as non-const; the print object below takes it as a Ref
    // to const.
    Ref<quill::TriMesh> m = make_ref<quill::TriMesh>();
    add_box(*m, V3(0, 0, 0), V3(side, side, height));
    const Ref<Assembly> a = make_ref<Assembly>(
        name, printer,
        std::vector<Ref<quill::Print3dObject>>{make_ref<quill::Print3dObject>(Ref<const quill::TriMesh>(m), true)});
    // Index 0 is the single object built above. Skipping the call leaves that object without
    // material, which is what makes an assembly "not ready to print".
    if (!material.empty()) a->set_material(0, material);
    return a;
}

// E is named by the caller and F is deduced. Just E and types derived from it are caught; another
// exception passes through and fails the test. The fallback text makes a missing throw show up as
// a readable mismatch.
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

// Member order matters: dual refers to a printer obtained from set, and nest is built from manager
// and assemblies, so each must be declared after what it uses. GoogleTest builds a new fixture for
// each test, so property changes do not carry over.
struct NestJobs : ::testing::Test
{
    Ref<quill::PrinterSet> set = make_ref<quill::PrinterSet>();
    Printer& dual = set->get(k_dual);
    Ref<quill::PropManager> manager = make_ref<quill::PropManager>();
    quill::PropRef<std::vector<Ref<Assembly>>> assemblies = quill::make_assemblies_prop();
    Ref<Nest3d> nest = make_ref<Nest3d>(*manager, assemblies);

    /// Two 120 mm plates in PLA Red (a tray each on the Dual's bed) and a
    /// 20 mm cube in PLA White, without merging: two jobs, of two trays and
    /// one, computed.
    void two_jobs()
    {
        // Merging is on by default and would put PLA Red and PLA White into one job on this
        // printer.
        nest->maximally_merge_trays->set(false);
        // The bed is 227 x 148 mm, so two 120 mm plates, 240 mm side by side, fit along neither
        // axis and need a tray each.
        assemblies->set({box_in(dual, "plate1", "PLA Red", 120, 10), box_in(dual, "plate2", "PLA Red", 120, 10),
                         box_in(dual, "cube", "PLA White")});
        testing::internal::CaptureStdout();
        // Reading the jobs is what computes them. No selection signal follows, so callers start
        // with fresh jobs but a choice that is still "None".
        const auto& jobs = nest->printer_jobs();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(jobs.size(), 2u);
        ASSERT_EQ(jobs[0]->trays.size(), 2u);
        ASSERT_EQ(jobs[1]->trays.size(), 1u);
    }
};

TEST_F(NestJobs, AnEmptyListGivesNoJobsButStillComputesTransforms)
{
    EXPECT_TRUE(nest->printer_instances().empty());
    testing::internal::CaptureStdout();
    EXPECT_TRUE(nest->printer_jobs().empty());
    // The line is printed even when there is nothing to nest, which is why tests that compute jobs
    // capture stdout.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Computing transforms\n");
    // Without instances the layout settings were not read: changing one keeps the jobs.
    nest->stack_jobs->set(true);
    // A computed value goes stale only through properties it read while computing. With no
    // instance to lay out, stack_jobs was never read; once there are jobs, the same change does
    // make them stale.
    EXPECT_FALSE(nest->printer_jobs->stale());
}

TEST_F(NestJobs, AssembliesNotReadyAreReportedAndLeftOut)
{
    assemblies->set({box_in(dual, "bare", ""), box_in(dual, "red", "PLA Red")});
    testing::internal::CaptureStderr();
    const auto instances = nest->printer_instances();
    // The report is written while the instances are computed, so the capture has to be in place
    // before that first read.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "Assembly bare is not ready to print, skipping nesting:\n  object 0 has no material\n");
    ASSERT_EQ(instances.size(), 1u);
    EXPECT_EQ(instances[0].second, std::vector<Ref<Assembly>>{assemblies()[1]});
}

TEST_F(NestJobs, GroupsFollowPrintersMaterialsAndTheGreedyMerge)
{
    Ref<quill::PrinterSet> other_set = make_ref<quill::PrinterSet>();
    Printer& twin = other_set->get(k_dual);  // same name, another printer object
    // One row of the grouping table. Entry i of instances and entry i of sizes describe the same
    // resulting instance, and their order is checked too.
    struct Case
    {
        const char* what;
        std::vector<std::pair<Printer*, std::string>> boxes;
        int max_materials;
        bool merge;
        std::vector<std::string> instances;  // materials part of each name
        std::vector<size_t> sizes;
    };
    // With a limit of 2, three single-material groups cannot all join: Red and Yellow merge (size
    // 2) and White stays alone (size 1). In the last row the two White boxes and the Red one form
    // one instance of size 3, whose name gives Red first although White leads the list.
    const std::vector<Case> cases = {
        {"{A},{B} merged", {{&dual, "PLA Red"}, {&dual, "PLA White"}}, 2, true, {"[PLA Red, PLA White]"}, {2}},
        {"{A},{B} unmerged", {{&dual, "PLA Red"}, {&dual, "PLA White"}}, 2, false, {"[PLA Red]", "[PLA White]"}, {1, 1}},
        {"{A},{B} one material", {{&dual, "PLA Red"}, {&dual, "PLA White"}}, 1, true, {"[PLA Red]", "[PLA White]"},
         {1, 1}},
        {"two printer objects", {{&dual, "PLA Red"}, {&twin, "PLA Red"}}, 2, true, {"[PLA Red]", "[PLA Red]"}, {1, 1}},
        {"{A},{B},{C}",
         {{&dual, "PLA Red"}, {&dual, "PLA White"}, {&dual, "PLA Yellow"}},
         2,
         true,
         {"[PLA Red, PLA Yellow]", "[PLA White]"},
         {2, 1}},
        {"{A},{A},{B} in list order", {{&dual, "PLA White"}, {&dual, "PLA White"}, {&dual, "PLA Red"}}, 2, true,
         {"[PLA Red, PLA White]"}, {3}},
    };
    for (const Case& c : cases) {
        // The printers outlive a single row, so the limit is set again each time; otherwise the
        // row with limit 1 would affect those after it. Both printers get it because a row may use
        // either.
        dual.max_materials->set(c.max_materials);
        twin.max_materials->set(c.max_materials);
        std::vector<Ref<Assembly>> list;
        // The name comes from the list size before the push, so the boxes are called a0, a1, a2
        // and stay distinguishable in the recorded runs.
        for (const auto& b : c.boxes) list.push_back(box_in(*b.first, "a" + std::to_string(list.size()), b.second));
        // Two objects over the same list: the same instances, trays and frames.
        std::vector<std::vector<std::string>> runs;
        for (int run = 0; run < 2; ++run) {
            // Each run needs a manager of its own, since a second Nest3d on the same manager
            // throws ValueError.
            Ref<quill::PropManager> m = make_ref<quill::PropManager>();
            quill::PropRef<std::vector<Ref<Assembly>>> prop = quill::make_assemblies_prop();
            prop->set(list);
            Ref<Nest3d> n = make_ref<Nest3d>(*m, prop);
            n->maximally_merge_trays->set(c.merge);
            const auto instances = n->printer_instances();
            // The count must stop the test on a mismatch, because the loop below indexes the
            // expected names and sizes by instance.
            ASSERT_EQ(instances.size(), c.instances.size()) << c.what;
            std::vector<std::string> seen;
            for (size_t i = 0; i < instances.size(); ++i) {
                EXPECT_EQ(instances[i].first->name, k_dual + ": " + c.instances[i]) << c.what;
                EXPECT_EQ(instances[i].second.size(), c.sizes[i]) << c.what;
                for (const auto& a : instances[i].second) seen.push_back(instances[i].first->name + " " + a->name);
            }
            testing::internal::CaptureStdout();
            const auto jobs = n->printer_jobs();
            testing::internal::GetCapturedStdout();
            for (const auto& job : jobs) {
                for (const quill::Tray& tray : job->trays) {
                    for (const auto& placed : tray) {
                        std::ostringstream f;
                        // The image of (1, 2, 3) is recorded besides the translation, so that a
                        // turn about z shows up even when the translation is the same.
                        f << placed->assembly->name << placed->frame.t << (placed->frame * V3(1, 2, 3));
                        seen.push_back(f.str());
                    }
                }
            }
            runs.push_back(seen);
        }
        EXPECT_EQ(runs[0], runs[1]) << c.what;
    }
}

TEST_F(NestJobs, TheNestingGroupHoldsTheSevenPropertiesWithTheirDefaults)
{
    EXPECT_EQ(manager->names(),
              (std::vector<std::string>{"allow_rotation", "overlap_threshold", "layout_offset", "stack_jobs",
                                        "maximally_merge_trays", "selected_printer_instance", "selected_tray"}));
    for (const std::string& name : manager->names()) {
        const quill::ValueBase& v = manager->get(name);
        // The category stays empty if the property has none of the four value types tried below,
        // so a property of a new type fails here until a cast is added for it.
        std::string category;
        if (auto* b = dynamic_cast<const quill::Prop<bool>*>(&v)) category = b->category();
        if (auto* d = dynamic_cast<const quill::Prop<double>*>(&v)) category = d->category();
        if (auto* s = dynamic_cast<const quill::Prop<std::string>*>(&v)) category = s->category();
        if (auto* i = dynamic_cast<const quill::Prop<int>*>(&v)) category = i->category();
        EXPECT_EQ(category, "nesting") << name;
    }
    EXPECT_TRUE(nest->allow_rotation());
    EXPECT_EQ(nest->overlap_threshold(), 0.01);
    EXPECT_EQ(nest->layout_offset(), 3.0);
    EXPECT_FALSE(nest->stack_jobs());
    EXPECT_TRUE(nest->maximally_merge_trays());
    EXPECT_EQ(nest->maximally_merge_trays->help(),
              "merge trys that can be printed on the same printer (with the same loaded materials) even if their "
              "materials don't match completely");
    EXPECT_EQ(nest->layout_offset->help(), "stay away from the walls by this much");
    EXPECT_EQ(nest->selected_printer_instance(), "None");
    EXPECT_EQ(nest->selected_printer_instance->allowed(), std::vector<std::string>{"None"});
    EXPECT_EQ(nest->selected_tray(), -1);
    nest->selected_tray->set(5);
    // Without jobs both ends of the range are -1, so the 5 is pulled back to -1 instead of being
    // rejected.
    EXPECT_EQ(nest->selected_tray(), -1);  // range -1..-1
    // A second object on the same manager is refused by the manager.
    EXPECT_THROW(make_ref<Nest3d>(*manager, assemblies), quill::ValueError);
}

TEST_F(NestJobs, EveryTrayCountsSupportAndTheMaterialsOfItsObjects)
{
    assemblies->set({box_in(dual, "red", "PLA Red"), box_in(dual, "white", "PLA White", 10, 10)});
    testing::internal::CaptureStdout();
    const auto jobs = nest->printer_jobs();
    testing::internal::GetCapturedStdout();
    // Default merging puts both materials into one job, so both boxes are counted in its first
    // tray.
    ASSERT_EQ(jobs.size(), 1u);
    const auto volumes = jobs[0]->material_volumes();
    ASSERT_EQ(volumes.size(), jobs[0]->trays.size());
    for (const auto& tray : volumes) EXPECT_EQ(tray.count("Support"), 1u);
    // The volumes are those of the plain boxes in cubic millimetres: 20 x 20 x 20 = 8000 and 10 x
    // 10 x 10 = 1000.
    EXPECT_NEAR(volumes[0].at("PLA Red"), 8000.0, 1e-9);
    EXPECT_NEAR(volumes[0].at("PLA White"), 1000.0, 1e-9);
    // Two materials plus the "Support" entry, which is there although it belongs to no object.
    EXPECT_EQ(volumes[0].size(), 3u);
    const auto filled = jobs[0]->fraction_filled();
    // Footprint area over bed area, heights ignored: 500 / 33596, about 0.015.
    EXPECT_NEAR(filled[0], (400.0 + 100.0) / (227.0 * 148.0), 1e-9);
    EXPECT_GT(jobs[0]->estimated_times()[0], 0.0);
}

TEST_F(NestJobs, SelectionFollowsTheComputedJobsAndResetsWhenTheyGoStale)
{
    two_jobs();
    const auto& jobs = nest->printer_jobs();
    const std::string red = jobs[0]->instance->name, white = jobs[1]->instance->name;
    // The jobs were computed after the last signal: the choice is still reset.
    EXPECT_EQ(nest->selected_printer_instance(), "None");
    // Counts are compared relative to this value, since setting up the jobs may already have run
    // the update.
    const int before = nest->selection_updates();
    // Signalling without changing the value runs the selection update, which now finds fresh jobs,
    // offers their names and picks the first.
    nest->selected_printer_instance->signal();
    EXPECT_EQ(nest->selection_updates(), before + 1);  // its own signals do not run it again
    EXPECT_EQ(nest->selected_printer_instance->allowed(), (std::vector<std::string>{red, white}));
    EXPECT_EQ(nest->selected_printer_instance(), red);
    EXPECT_EQ(nest->selected_tray(), -1);  // value kept, range 0..1
    nest->selected_tray->set(7);
    // The first job has two trays, so 7 is clamped to the last index, 1.
    EXPECT_EQ(nest->selected_tray(), 1);
    EXPECT_EQ(nest->current_printer_jobs(), jobs[0]);

    nest->selected_printer_instance->set(white);
    EXPECT_EQ(nest->selection_updates(), before + 2);
    EXPECT_EQ(nest->current_printer_jobs(), jobs[1]);
    EXPECT_EQ(nest->selected_tray(), 1);  // range 0..0 now; the value stays until set
    nest->selected_tray->set(3);
    EXPECT_EQ(nest->selected_tray(), 0);
    EXPECT_EQ(message_of<quill::ValueError>([&] { nest->selected_printer_instance->set("Nowhere: []"); }),
              "value not in allowed values for selected_printer_instance");

    // Taken after the refused name above, so the next check counts only what the stack_jobs change
    // causes.
    const int settled = nest->selection_updates();
    nest->stack_jobs->set(true);  // the jobs go stale: back to "None" and -1
    EXPECT_EQ(nest->selection_updates(), settled + 1);
    // The update resets the choice without recomputing the jobs. This has to be checked before
    // anything reads printer_jobs() again, as that would make them fresh.
    EXPECT_TRUE(nest->printer_jobs->stale());
    EXPECT_EQ(nest->selected_printer_instance(), "None");
    EXPECT_EQ(nest->selected_printer_instance->allowed(), std::vector<std::string>{"None"});
    EXPECT_EQ(nest->selected_tray(), -1);
}

TEST_F(NestJobs, PrintTimeIsReportedForTheChosenTray)
{
    struct Case
    {
        int tray;
        double seconds;
        const char* line;
    };
    // 3725.5 s is 3600 + 2 x 60 + 5.5: the clock part drops the half second and the brackets keep
    // it. Hours do not wrap into days, so 360000 s reads 100:00:00.
    const Case cases[] = {
        {0, 3725.5, "Estimated time for job 0 = 01:02:05 (3725.5 seconds)"},
        {0, 60, "Estimated time for job 0 = 00:01:00 (60 seconds)"},
        {2, 86399, "Estimated time for job 2 = 23:59:58 (86399 seconds)"},
        {1, 360000, "Estimated time for job 1 = 100:00:00 (360000 seconds)"},
    };
    for (const Case& c : cases) EXPECT_EQ(quill::estimated_time_line(c.tray, c.seconds), c.line);

    // Fresh, without assemblies: the notice, then the no-jobs error.
    testing::internal::CaptureStdout();
    // Both streams are captured: stderr for the notice, stdout for the line printed when the empty
    // job list is computed.
    testing::internal::CaptureStderr();
    EXPECT_EQ(message_of<std::runtime_error>([&] { nest->show_estimated_print_time(); }),
              "Nest3d::get_current_printer_jobs: no available print jobs");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No available print jobs to estimate time for.\n");
    testing::internal::GetCapturedStdout();

    two_jobs();  // computed, choice still "None"
    // Jobs exist now, so the failure is about the name: "None" matches no instance until a signal
    // updates the choice.
    EXPECT_EQ(message_of<std::runtime_error>([&] { nest->show_estimated_print_time(); }),
              "Nest3d::get_current_printer_jobs: invalid selected printer instance 'None'");
    nest->selected_printer_instance->signal();
    // The signal chose the first job but left the tray at -1, which is no valid index into its
    // trays.
    EXPECT_THROW(nest->show_estimated_print_time(), std::out_of_range);  // tray -1
    nest->selected_tray->set(1);
    testing::internal::CaptureStderr();
    nest->show_estimated_print_time();
    // The expected line is built from the job's own estimate, so the test does not depend on how
    // print times are modelled.
    const double t = nest->current_printer_jobs()->estimated_times()[1];
    EXPECT_EQ(testing::internal::GetCapturedStderr(), quill::estimated_time_line(1, t) + "\n");
}

TEST_F(NestJobs, SavingWritesTheChosenTray)
{
    // The directory is cleared first: a tray.stl left by an earlier run would defeat the checks
    // that no file was written.
    const fs::path dir = fs::path(testing::TempDir()) / "nest_jobs_save";
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string file = (dir / "tray.stl").string();
    // Without jobs saving returns quietly, whereas reporting the print time throws in the same
    // state.
    nest->save_tray(file);  // no jobs: nothing
    nest->save_tray("");
    EXPECT_FALSE(fs::exists(file));

    two_jobs();
    nest->selected_printer_instance->signal();
    EXPECT_THROW(nest->save_tray(file), std::out_of_range);  // tray -1
    // The bad tray index is noticed before the output is opened, so no empty file is left behind.
    EXPECT_FALSE(fs::exists(file));
    nest->selected_tray->set(1);
    nest->save_tray(file);
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A binary STL starts with an 80-byte header and a 4-byte triangle count; the size check keeps
    // the copy below inside the buffer.
    ASSERT_GE(bytes.size(), 84u);
    uint32_t count = 0;
    // The count is copied as raw bytes, which reads correctly on a little-endian machine, the byte
    // order STL uses.
    std::memcpy(&count, bytes.data() + 80, 4);
    // Tray 1 of the red job holds one plate, a box of 6 faces with two triangles each.
    EXPECT_EQ(count, 12u);
    // Each triangle takes 50 bytes, so the whole file is 84 + 50 x 12 = 684 bytes.
    EXPECT_EQ(bytes.size(), 84u + 50u * count);
    // Job and tray are valid at this point, so the error comes from the file extension alone.
    EXPECT_THROW(nest->save_tray((dir / "tray.ply").string()), quill::ValueError);
    fs::remove_all(dir);
}

}  // namespace

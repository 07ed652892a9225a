// The one-call print preparation on coarse CAD cubes (side by side,
// overlapping, one with a side missing) for a built-in printer: what it
// writes on the way (merge count, decimation, banner, timing lines and log,
// the trace and closing list a debugger sees), that stages' exceptions reach
// the caller with the log closed, and printable, separated results.

#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/model/Assembly.h"
#include "quill/repair/PrepareForPrinting.h"
#include "quill/session/Print3dError.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/PrinterSet.h"
#include "quill/repair/Repair.h"
#include "quill/Shapes.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using print3dtest::add_box;
using quill::Assembly;
using quill::make_ref;
using quill::PreparationServices;
using quill::Print3dObject;
using quill::PrinterSet;
using quill::Ref;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

// The default of -1 keeps all six sides, 12 triangles in all, so two merged cubes count 24 below.
// Passing 1 drops the top, the side at hi's z, and leaves 10 triangles around an open rim.
Ref<TriMesh> box(const V3& lo, const V3& hi, int leave_out = -1)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi, false, leave_out);
    return mesh;
}

// An empty coating leaves the print settings at their defaults. Objects with different coatings do
// not merge, so tests pass a name such as "b" when two objects have to reach the later stages
// separately.
Ref<Print3dObject> object(const Ref<TriMesh>& mesh, const std::string& coating = "")
{
    const auto o = make_ref<Print3dObject>(Ref<const TriMesh>(mesh), false);
    if (!coating.empty()) o->get_print_info().coating_material = coating;
    return o;
}

Ref<TriMesh> mesh_of(const Print3dObject& o)
{
    o.mesh->pull();
    return o.mesh->get();
}

/// The settings of one call, as the flat API passes them by default.
struct Call
{
    // Asks for the overlap step. The spacing must then be above 0, or the call throws an
    // assertion_error.
    bool overlaps = false;
    double min_thicken = 0;
    double spacing = 0.5;
    double tolerance = 0.001;
    bool repair = true;
    bool thicken = false;
    bool orient = false;
    // Empty means no log: run() passes a null pointer then, not an empty path.
    std::string log;
    double hollow = 0;
    // A budget for the whole assembly, not for one object. Objects share it in proportion to their
    // own vertex counts.
    int max_vertices = 100000;
};

// GoogleTest builds a new fixture for each test, so replaced services and collected text do not
// leak from one test into another. Within one test they persist from run to run, which is why the
// looping tests reset what they change.
struct Prepare : ::testing::Test
{
    Ref<PrinterSet> printers = make_ref<PrinterSet>();
    PreparationServices services = quill::default_preparation_services();
    bool debugger = false;
    std::string debug;  ///< what went to the debug output
    std::string out;    ///< standard output
    // Starts at a value none of the tests expects, so reading 1.0 afterwards shows that the call
    // wrote it.
    double scale = 7;
    quill::PreparationReport report;  ///< what stood in for a repair

    Prepare()
    {
        // The flag is read through this at the time of the call, so a test can change debugger
        // between runs without setting the service again.
        services.debugger_attached = [this] { return debugger; };
        // Appends, so debug holds the text of all runs since the last clear, while out is replaced
        // by each run.
        services.debug_output = [this](const char* text) { debug += text; };
    }

    Ref<Assembly> job(const std::vector<Ref<Print3dObject>>& objects)
    {
        return make_ref<Assembly>("job", printers->get("MakerBot Replicator 2"), objects);
    }

    // Runs the preparation with standard output captured into out. Exceptions pass through to the
    // test, with out already filled, so a test can also check what was printed before the failure.
    void run(Assembly& a, const Call& c = Call())
    {
        testing::internal::CaptureStdout();
        try {
            quill::prepare_for_printing(a, c.overlaps, c.min_thicken, c.spacing, c.tolerance, c.repair, c.thicken,
                                        c.orient, c.log.empty() ? nullptr : c.log.c_str(), c.hollow,
                                        c.max_vertices, &scale, services, &report);
        } catch (...) {
            // The capture has to end on this path too. GoogleTest allows one stdout capturer at a
            // time, so leaving it open would abort the next run.
            out = testing::internal::GetCapturedStdout();
            throw;
        }
        out = testing::internal::GetCapturedStdout();
    }

    // Returns an empty string if the file cannot be opened, so a log that was not created counts
    // as zero values.
    static std::string read(const std::string& path)
    {
        std::ifstream in(path);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    // The process id and the test name keep parallel test processes apart. A leftover file is
    // removed because the log is appended to, and old values would spoil the counts. Two calls
    // within one test give the same path, and the second deletes what the first run logged.
    std::string temp_log()
    {
        const std::string path = testing::TempDir() + "prepare-" + std::to_string(getpid()) + "-" +
                                 testing::UnitTest::GetInstance()->current_test_info()->name() + ".csv";
        std::remove(path.c_str());
        return path;
    }
};

TEST_F(Prepare, AnEmptyAssemblyMergesNothing)
{
    const Ref<Assembly> a = job({});
    run(*a);
    EXPECT_NE(out.find("0 merged objects.\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("decimated"), std::string::npos);
    EXPECT_TRUE(a->objects().empty());
    EXPECT_EQ(scale, 1.0);
}

// A total equal to the budget, 1284, is still left alone; 1283 is the first budget that decimates.
// The different coatings keep the spheres from merging, so each one gets its own output line.
TEST_F(Prepare, TheVertexBudgetDecimatesOnlyAboveIt)
{
    // Two spheres of 642 vertices: 1284 in all.
    for (const int budget : {1284, 2000, 1283, 800}) {
        SCOPED_TRACE(budget);
        const Ref<Assembly> a = job({object(quill::sphere_mesh(3, V3(0, 0, 0), 10), "a"),
                                     object(quill::sphere_mesh(3, V3(30, 0, 0), 10), "b")});
        Call c;
        c.max_vertices = budget;
        c.tolerance = 2;
        run(*a, c);
        const std::regex line("decimated (\\d+) vertices, (\\d+) left, requested simplification by (\\d+)\n");
        std::vector<std::smatch> lines;
        // The matches hold iterators into out, so they are valid only until the next run replaces
        // that string.
        for (auto i = std::sregex_iterator(out.begin(), out.end(), line); i != std::sregex_iterator(); ++i)
            lines.push_back(*i);
        if (budget >= 1284) {
            EXPECT_TRUE(lines.empty()) << out;
            continue;
        }
        ASSERT_EQ(lines.size(), 2u) << out;
        // Each sphere's share of the budget, computed in float and cut to an integer as the
        // expected output requires. For 1283 it is 0.5 * 1283 = 641.5, so 641 stay and 1 is
        // requested to go; for 800 it is 400, with 242 to go.
        const int keep = static_cast<int>(642.0f / 1284.0f * static_cast<float>(budget));
        for (const auto& m : lines) {
            EXPECT_EQ(std::stoi(m[3]), 642 - keep);
            EXPECT_EQ(std::stoi(m[1]) + std::stoi(m[2]), 642);
            EXPECT_GT(std::stoi(m[1]), 0);
            // The request is an upper limit: decimation may stop earlier, but it has to remove at
            // least one vertex.
            EXPECT_LE(std::stoi(m[1]), 642 - keep);
        }
        EXPECT_EQ(scale, 1.0);
    }
}

TEST_F(Prepare, ObjectsMergeByMaterialAndPrintSettings)
{
    // Three cubes in one material; the third has other print settings.
    const Ref<Assembly> a = job({object(box(V3(0, 0, 0), V3(1, 1, 1))), object(box(V3(3, 0, 0), V3(4, 1, 1))),
                                 object(box(V3(6, 0, 0), V3(7, 1, 1)), "gold")});
    run(*a);
    EXPECT_NE(out.find("2 merged objects.\n"), std::string::npos) << out;
    ASSERT_EQ(a->objects().size(), 2u);
    std::vector<size_t> faces;
    for (const auto& o : a->objects()) faces.push_back(mesh_of(*o)->n_faces());
    // The two plain cubes become one object of 12 + 12 faces and the gold one keeps its 12, in the
    // order in which they came in.
    EXPECT_EQ(faces, (std::vector<size_t>{24, 12}));
    EXPECT_EQ(a->objects()[1]->get_print_info().coating_material, "gold");
    EXPECT_EQ(scale, 1.0);
    // Centred on the origin.
    const auto b = a->bounding_box();
    // The cubes span x from 0 to 7 and z from 0 to 1, so after centring they run from -3.5 to 3.5
    // and from -0.5 to 0.5, and each pair of limits sums to zero.
    EXPECT_NEAR(b.min[0] + b.max[0], 0, 1e-12);
    EXPECT_NEAR(b.min[2] + b.max[2], 0, 1e-12);
}

TEST_F(Prepare, TheBannerAndTheTimeLinesGoToTheDebugOutput)
{
    const Ref<Assembly> a = job({object(box(V3(0, 0, 0), V3(1, 1, 1)))});
    run(*a);
    const std::string stars(49, '*');
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // banner is the first thing written. The next check rules out a row of more than 49 stars.
    EXPECT_EQ(debug.rfind("\n\n" + stars + "\njob on ", 0), 0u) << debug;
    EXPECT_EQ(debug.find(stars + "*"), std::string::npos);
    EXPECT_NE(debug.find("    Printer MakerBot Replicator 2\n"), std::string::npos);
    // These lines are expected without a debugger, and also for stages this call does not ask for:
    // thicken and orient are false and hollow is 0.
    for (const char* step : {"Time to rotate and scale = ", "Time to sanitize materials = ", "Time to repair/merge = ",
                             "Time for adaptive thicken = ", "Time to rotate and scale 2 = ",
                             "Time to minimize support structure in bed = ", "Time to resolve intersections = ",
                             "Time for hollow = "})
        EXPECT_NE(debug.find(step), std::string::npos) << step;
}

// The path is made once, outside the loop, since temp_log() would delete the first call's values.
// The second call has to append to the same line, giving 14 commas in all.
TEST_F(Prepare, TheLogGetsSevenValuesACallOnOneLine)
{
    const std::string path = temp_log();
    Call c;
    c.log = path;
    // The whole text must match, so a line break, a space or a value such as nan fails the test.
    // Each value, the last one included, ends with a comma.
    const std::regex values("([-0-9.e+]+,)+");
    for (const int calls : {1, 2}) {
        const Ref<Assembly> a = job({object(box(V3(0, 0, 0), V3(1, 1, 1)))});
        run(*a, c);
        const std::string text = read(path);
        EXPECT_TRUE(std::regex_match(text, values)) << text;
        EXPECT_EQ(std::count(text.begin(), text.end(), ','), 7 * calls) << text;
    }
    std::remove(path.c_str());
}

TEST_F(Prepare, TheTraceAndTheClosingListNeedADebugger)
{
    // A box with its top missing and no repair: it stays unprintable.
    for (const bool attached : {false, true}) {
        SCOPED_TRACE(attached);
        debugger = attached;
        // Without this the second pass would also search the text of the first.
        debug.clear();
        const Ref<Assembly> a = job({object(box(V3(0, 0, 0), V3(2, 2, 2), 1))});
        Call c;
        c.repair = false;
        run(*a, c);
        EXPECT_NE(debug.find("Time for hollow = "), std::string::npos);
        // The box is 2 wide and is centred, hence the limits of -1 and 1; without its top it has
        // 10 of 12 facets. Comparing the search result with attached covers both directions: each
        // text is present with a debugger and absent without one.
        for (const char* gated : {"    Object 0 has 10 facets\n", "    New Box: (-1.000000 -1.000000 -1.000000) to "
                                                                    "(1.000000 1.000000 1.000000)\n",
                                  "Time for final repair pass = ", "Total time = ", "Cannot print due to "})
            EXPECT_EQ(debug.find(gated) != std::string::npos, attached) << gated << "\n" << debug;
        if (attached) {
            // The closing list is compared with the assembly's own errors after the run: their
            // number, then the first one on an indented line. The list must not be empty, as its
            // first entry is read below.
            const auto problems = a->ready_to_print_errors();
            ASSERT_FALSE(problems.empty());
            EXPECT_NE(debug.find("Cannot print due to " + std::to_string(problems.size()) + " error(s):\n  " +
                                 problems[0] + "\n"),
                      std::string::npos)
                << debug;
        }
    }
}

// One stage made to throw. The name is also the text of the exception, which shows that the error
// came from the intended stage and not from an earlier one.
struct FailingStage
{
    const char* name;
    std::function<void(PreparationServices&)> fail;
    // Changes the settings so that the call gets as far as the stage, for example by setting
    // thicken; stages that run by default need no change.
    std::function<void(Call&)> ask;
    int logged;  ///< log values written before the stage
};

TEST_F(Prepare, ExceptionsOfEveryStageReachTheCallerWithTheLogClosed)
{
    const std::vector<FailingStage> stages = {
        {"sanitize", [](PreparationServices& s) { s.sanitize_materials = [](Assembly&) { throw std::runtime_error("sanitize"); }; }, [](Call&) {}, 0},
        {"repair", [](PreparationServices& s) { s.repair_or_shrinkwrap = [](const TriMesh&, quill::RepairOutcome&) -> Ref<TriMesh> { throw std::runtime_error("repair"); }; }, [](Call&) {}, 1},
        {"thicken", [](PreparationServices& s) { s.thicken = [](Print3dObject&, double, double, double, double, double) { throw std::runtime_error("thicken"); }; }, [](Call& c) { c.thicken = true; }, 2},
        {"orient", [](PreparationServices& s) { s.orient = [](const Assembly&, const quill::Ptr<const TriMesh>&) -> quill::Rotation { throw std::runtime_error("orient"); }; }, [](Call& c) { c.orient = true; }, 3},
        {"resolve", [](PreparationServices& s) { s.resolve = [](std::vector<Ref<Print3dObject>>, double, double, double) -> std::vector<Ref<Print3dObject>> { throw std::runtime_error("resolve"); }; }, [](Call& c) { c.overlaps = true; }, 4},
        {"hollow", [](PreparationServices& s) { s.hollow = [](const TriMesh&, double, double) -> Ref<TriMesh> { throw std::runtime_error("hollow"); }; }, [](Call& c) { c.hollow = 5; }, 4},
        {"final repair", [](PreparationServices& s) {
             // Hands the open box on unrepaired and without throwing, so the final pass still has
             // something to repair.
             s.repair_or_shrinkwrap = [](const TriMesh& m, quill::RepairOutcome&) { return m.copy(); };
             s.repair = [](const TriMesh&) -> Ref<TriMesh> { throw std::runtime_error("final repair"); }; }, [](Call&) {}, 5},
    };
    const PreparationServices plain = services;
    for (const FailingStage& stage : stages) {
        SCOPED_TRACE(stage.name);
        // Restores the working services with the fixture's debug hooks. Otherwise the stage
        // replaced in the previous round would throw first.
        services = plain;
        stage.fail(services);
        Call c;
        c.log = temp_log();
        stage.ask(c);
        // The box without a top needs repair; the second cube has its own
        // print settings, so two objects reach the overlap step.
        const Ref<Assembly> a = job({object(box(V3(0, 0, 0), V3(2, 2, 2), 1)),
                                     object(box(V3(1, 0, 0), V3(3, 2, 2)), "b")});
        try {
            run(*a, c);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), stage.name);
        }
        // The file is read straight after the exception. Values still sitting in the buffer of an
        // open log would not be counted here.
        const std::string text = read(c.log);
        EXPECT_EQ(std::count(text.begin(), text.end(), ','), stage.logged) << text;
        std::remove(c.log.c_str());
    }
}

// The spacing is checked late: by the time the assertion is thrown, the merge count has been
// printed and scale has been set from 7 to 1.
TEST_F(Prepare, ABadSpacingFailsAfterTheMergeIsApplied)
{
    const Ref<Assembly> a = job({object(box(V3(0, 0, 0), V3(2, 2, 2))), object(box(V3(1, 0, 0), V3(3, 2, 2)), "b")});
    Call c;
    c.overlaps = true;
    c.spacing = 0;
    try {
        run(*a, c);
        ADD_FAILURE() << "no exception";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ(e.condition(), "spacing > 0");
    }
    EXPECT_NE(out.find("2 merged objects.\n"), std::string::npos);
    EXPECT_EQ(a->objects().size(), 2u);
    EXPECT_EQ(scale, 1.0);
}

}  // namespace

namespace {

struct Fixture
{
    const char* name;
    std::vector<Ref<Print3dObject>> objects;
    // Volume of the objects taken together, with shared space counted once.
    double union_volume;
};

// The separated objects must be free of mesh errors, fill the same space as before and no longer
// share any notable part of it. In the first fixture the cubes share 1 * 1.5 * 2 = 3, so the union
// is 13; in the last, the box closed by repair and the cube share 4, which gives 12.
TEST_F(Prepare, RepairedAndSeparatedFixturesArePrintableAndKeepTheirVolume)
{
    // Reaches down to x = 1.5 and so into the cube, which ends at x = 2. Its union volume is
    // computed from the meshes, because the faceted sphere is smaller than a true one.
    const auto sphere = quill::sphere_mesh(3, V3(3, 1, 1), 1.5);
    const std::vector<Fixture> fixtures = {
        {"overlapping cubes", {object(box(V3(0, 0, 0), V3(2, 2, 2))), object(box(V3(1, 0.5, 0), V3(3, 2.5, 2)), "b")},
         8 + 8 - 1 * 1.5 * 2},
        {"cube and sphere", {object(box(V3(0, 0, 0), V3(2, 2, 2))), object(sphere, "b")},
         quill::csg_union(*box(V3(0, 0, 0), V3(2, 2, 2)), *sphere)->volume()},
        {"open box and cube",
         {object(box(V3(0, 0, 0), V3(2, 2, 2), 1)), object(box(V3(1, 0, 0), V3(3, 2, 2)), "b")},
         12},
    };
    for (const Fixture& f : fixtures) {
        SCOPED_TRACE(f.name);
        const Ref<Assembly> a = job(f.objects);
        Call c;
        c.overlaps = true;
        c.spacing = 0.2;
        run(*a, c);
        // Separation may split an object, so more than two are accepted.
        ASSERT_GE(a->objects().size(), 2u);
        quill::MeshList meshes;
        for (const auto& o : a->objects()) {
            EXPECT_TRUE(quill::find_mesh_errors(*mesh_of(*o)).empty());
            meshes.push_back(mesh_of(*o));
        }
        // The union of all results may differ from the expected volume by 0.1 percent. The
        // pairwise check below allows a shared volume of 0.01 percent, or 0.0013 for a union of
        // 13.
        EXPECT_NEAR(quill::csg_union(meshes)->volume() / f.union_volume, 1, 1e-3);
        for (size_t i = 0; i < meshes.size(); ++i)
            for (size_t j = i + 1; j < meshes.size(); ++j)
                EXPECT_LT(quill::csg_intersection(*meshes[i], *meshes[j])->volume(), 1e-4 * f.union_volume);
    }
}

TEST_F(Prepare, AShrinkWrapInPlaceOfARepairIsReported)
{
    // A broken download: a box with its top missing, a second one inside
    // out, and a third crossing the first. The repair routine either keeps
    // its repair, throws, or drops the crossing shell (which the check for
    // lost surface catches); the wrap stands in then and is reported.
    struct Case
    {
        const char* label;
        std::function<Ref<TriMesh>(const TriMesh&)> repair;
        std::string reason;  ///< empty: the repair is kept
    };
    const Case cases[] = {
        {"a kept repair", [](const TriMesh& m) { return m.copy(); }, ""},
        {"a repair that throws",
         [](const TriMesh&) -> Ref<TriMesh> { throw std::runtime_error("repair: open edges left"); },
         "repair: open edges left"},
        {"a repair that drops the crossing shell",
         [](const TriMesh&) {
             // Returns the first box closed and the second one the right way round, but without
             // the third, which spans 10 to 30 and sticks out of the first.
             Ref<TriMesh> kept = box(V3(0, 0, 0), V3(20, 20, 20));
             add_box(*kept, V3(40, 0, 0), V3(60, 20, 20));
             return kept;
         },
         "Apparently, repair discarded some visible parts of the mesh."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int wraps = 0;
        // Only the repair and the wrap are replaced; the rest stays as the bridge supplies it.
        quill::RepairServices repair_services = quill::bridge_repair_services();
        repair_services.repair = c.repair;
        // Counts its calls and returns a box that encloses the whole mesh with a margin of amount.
        // The counter is captured by reference, so these services may run only within this round
        // of the loop.
        repair_services.shrinkwrap = [&wraps](const TriMesh& m, double amount, double, double, double, double) {
            ++wraps;
            const auto b = m.bounding_box();
            return box(b.min - V3(amount, amount, amount), b.max + V3(amount, amount, amount));
        };
        services.repair_or_shrinkwrap = [repair_services](const TriMesh& m, quill::RepairOutcome& outcome) {
            return quill::repair_or_shrinkwrap(m, repair_services, outcome);
        };
        // Keeps the final repair pass from throwing or changing the mesh, so the outcome depends
        // on the first repair alone.
        services.repair = [](const TriMesh& m) { return m.copy(); };
        Ref<TriMesh> download = box(V3(0, 0, 0), V3(20, 20, 20), 1);
        add_box(*download, V3(40, 0, 0), V3(60, 20, 20), true);
        add_box(*download, V3(10, 10, 10), V3(30, 30, 30));
        const Ref<Assembly> a = job({object(download)});
        // The call has to clear what an earlier one reported; otherwise this entry would remain in
        // the case where the repair is kept.
        report.shrinkwrapped = {"stale"};
        run(*a);
        ASSERT_EQ(a->objects().size(), 1u);
        if (c.reason.empty()) {
            EXPECT_TRUE(report.shrinkwrapped.empty());
            EXPECT_EQ(wraps, 0);
        } else {
            ASSERT_EQ(report.shrinkwrapped.size(), 1u);
            EXPECT_EQ(report.shrinkwrapped[0], "object 0 was shrink-wrapped instead of repaired: " + c.reason);
            EXPECT_EQ(wraps, 1);
        }
    }
}

}  // namespace

// Print-time estimates of trays, the scale for a target time and the turn
// for least time, through counting stand-ins for the decimation, the time
// model and the rotation minimiser (and the real ones on coarse boxes and a
// dense torus).

#include "quill/TriMesh.h"
#include "quill/Error.h"
#include "quill/model/Assembly.h"
#include "quill/tray/Nesting.h"
#include "quill/printers/PrinterSet.h"
#include "quill/estimates/TimeEstimates.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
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
using quill::Rotation;
using quill::Tray;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

// The mesh goes in as a Ref to const, so an object built here can't be used to edit the caller's
// mesh through that handle. The second argument is the same flag that TransformTest.cpp calls
// normals; it is false because the estimates are tested on plain geometry.
Ref<quill::Print3dObject> object_of(const Ref<TriMesh>& m)
{
    return make_ref<quill::Print3dObject>(Ref<const TriMesh>(m), false);
}

// Gives 8 shared corner vertices and 12 triangles, which the vertex and face counts of the tray
// mesh test rely on.
Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    add_box(*m, lo, hi);
    return m;
}

/// A closed torus of nu x nv vertices (radii 30 and 10, about z, centred at
/// (40, 40, 10)).
Ref<TriMesh> torus(int nu, int nv)
{
    Ref<TriMesh> m = make_ref<TriMesh>();
    std::vector<TriMesh::VertexHandle> v;
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            // u runs around the z axis and w around the tube. Neither reaches 2 pi, because i
            // stops at nu - 1 and j at nv - 1, so no vertex is laid twice on the seam.
            const double u = 2 * M_PI * i / nu, w = 2 * M_PI * j / nv;
            v.push_back(m->add_vertex(TriMesh::Point(40 + (30 + 10 * std::cos(w)) * std::cos(u),
                                                     40 + (30 + 10 * std::cos(w)) * std::sin(u), 10 + 10 * std::sin(w))));
        }
    }
    // Vertex (i, j) sits at i * nv + j, the order of the push_back loop. The modulo wraps the last
    // ring and column onto the first, which closes the surface: with nu = 300, at(300, 5) is v[5].
    const auto at = [&](int i, int j) { return v[(i % nu) * nv + (j % nv)]; };
    for (int i = 0; i < nu; ++i) {
        for (int j = 0; j < nv; ++j) {
            // The two triangles of a cell share the diagonal from (i, j) to (i + 1, j + 1) and run
            // the same way round, so neighbouring faces agree in orientation. A torus has nu * nv
            // vertices and twice as many faces: 300 x 180 gives 54000 and 108000.
            m->add_face(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            m->add_face(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    return m;
}

// Objects keep the order of the meshes, so objects()[0] belongs to the first mesh passed in.
Ref<Assembly> assembly_of(const Printer& printer, const std::vector<Ref<TriMesh>>& meshes)
{
    std::vector<Ref<quill::Print3dObject>> objects;
    for (const auto& m : meshes) objects.push_back(object_of(m));
    return make_ref<Assembly>("job", printer, objects);
}

/// The real services, with the time model replaced by `time` (seconds at a
/// scale) that records every scale asked for.
struct TimeModelStandIn
{
    // The functions handed out by services() hold a pointer to this object, so it must outlive
    // them and must not be moved or copied in between.
    explicit TimeModelStandIn(std::function<double(double)> time) : time(std::move(time)) {}

    std::function<double(double)> time;
    std::vector<double> scales;
    // Counts how often a model is built, while scales records how often one is evaluated. Keeping
    // the two apart lets a test show that one model serves a whole search.
    int models_built = 0;

    quill::TimeEstimateServices services()
    {
        quill::TimeEstimateServices s = quill::default_time_estimate_services();
        s.print_time_function = [this](const Printer&, const Ref<TriMesh>&, bool strict,
                                       const std::vector<double>* copies) -> quill::PrintTimeFunction {
            // These two checks run inside the code under test whenever it asks for a model, so a
            // search that turned strict or passed copies would fail any test using this type.
            EXPECT_FALSE(strict);
            EXPECT_EQ(copies, nullptr);
            ++models_built;
            return [this](const Rotation&, double s) {
                // Recorded before time(s) is called, so a scale at which the model throws is still
                // listed. The throwing case below reads scales[1] and depends on this order.
                scales.push_back(s);
                return time(s);
            };
        };
        return s;
    }
};

struct TimeScaleCase
{
    const char* name;
    double target;
    // The expected start of the search, not the whole of it; the test compares this many scales
    // and lets the search go on.
    std::vector<double> first_scales;
};

TEST(TimeScale, DoublesOrHalvesFromOneThenNarrowsByGeometricMeans)
{
    const Ref<Printer> p = make_ref<Printer>("Test Bed");
    const Ref<Assembly> a = assembly_of(*p, {box(V3(0, 0, 0), V3(10, 10, 10))});
    const double r2 = std::sqrt(2.0);
    // With a time of 100 s^3, a target of 3000 sees 100, 800 and 6400 at scales 1, 2 and 4, so the
    // bracket is 2 to 4 and the next try is sqrt(2 * 4). A target of 300 sees 100 and 800, then
    // 283 at sqrt(2); that is still too short, so the next try lies between sqrt(2) and 2.
    const std::vector<TimeScaleCase> cases = {
        {"at scale 1 already", 100, {1}},
        {"longer target", 3000, {1, 2, 4, std::sqrt(8.0)}},
        {"shorter target", 5, {1, 0.5, 0.25, std::sqrt(0.125)}},
        {"between 1 and 2", 300, {1, 2, r2, std::sqrt(2 * r2)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh model for each case, so the build count and the list of scales start empty.
        TimeModelStandIn model{[](double s) { return 100 * s * s * s; }};
        const double s = quill::time_scale(*a, c.target, 0.01, model.services());
        EXPECT_EQ(model.models_built, 1);
        // An ASSERT rather than an EXPECT, because the loop below would index past the end of a
        // shorter list.
        ASSERT_GE(model.scales.size(), c.first_scales.size());
        for (size_t i = 0; i < c.first_scales.size(); ++i) EXPECT_NEAR(model.scales[i], c.first_scales[i], 1e-12) << i;
        // Within the tolerance, or the middle of a bracket narrower than
        // twice the tolerance of its upper end.
        EXPECT_NEAR(100 * s * s * s, c.target, 0.031 * c.target);
    }
}

TEST(TimeScale, ModelFailuresAndNaNCountAsTooLong)
{
    const Ref<Printer> p = make_ref<Printer>("Test Bed");
    const Ref<Assembly> a = assembly_of(*p, {box(V3(0, 0, 0), V3(10, 10, 10))});
    // Beyond 1.5 the part leaves the bed and the strict part of a model
    // fails: the search stays below it.
    TimeModelStandIn throwing{[](double s) -> double {
        // The search starts at 1, where 100 is below the target of 140, and doubles to 2, which
        // throws. Counting that as too long gives the bracket 1 to 2, and the next try, 1.414, is
        // back in the range that works.
        if (s > 1.5) throw std::runtime_error("Geometry bounds don't fit");
        return 100 * s;
    }};
    const double s = quill::time_scale(*a, 140, 0.001, throwing.services());
    EXPECT_NEAR(s, 1.4, 0.01);
    // Proves that the failing scale was really tried and that the search carried on after the
    // exception.
    EXPECT_EQ(throwing.scales[1], 2);

    // NaN compares false with everything, so a plain "time > target" would take it for too short
    // and push the scale up. The expected 1.4 shows it is handled as too long.
    TimeModelStandIn nan{[](double s) { return s > 1.5 ? std::numeric_limits<double>::quiet_NaN() : 100 * s; }};
    // The NaN is reported on stderr instead of reaching the caller as an exception. Capturing the
    // stream keeps it out of the test log and lets the text of the failed condition be checked.
    testing::internal::CaptureStderr();
    EXPECT_NEAR(quill::time_scale(*a, 140, 0.001, nan.services()), 1.4, 0.01);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("!isnan(time)"), std::string::npos);
}

TEST(TimeScale, AStepInTheModelEndsAtTheMidpointOfANarrowBracket)
{
    const Ref<Printer> p = make_ref<Printer>("Test Bed");
    const Ref<Assembly> a = assembly_of(*p, {box(V3(0, 0, 0), V3(10, 10, 10))});
    // No scale gives 100 s: the time jumps from 50 to 200 at 1.3.
    TimeModelStandIn step{[](double s) { return s < 1.3 ? 50.0 : 200.0; }};
    // Scales 1 and 2 give 50 and 200, 1.414 gives 200 and 1.189 gives 50: the bracket closes in on
    // the jump at 1.3 while no time ever comes near 100. The search has to end on the width of the
    // bracket, or it would not end at all.
    const double s = quill::time_scale(*a, 100, 0.01, step.services());
    EXPECT_NEAR(s, 1.3, 2 * 0.01 * 1.3);
    EXPECT_NE(s, step.scales.back());  // the midpoint, not a scale tried
}

TEST(SimplifiedAssemblyMesh, SharesOutFiftyThousandVerticesAmongTheObjects)
{
    const Ref<Printer> p = make_ref<Printer>("Test Bed");
    struct Call
    {
        // Kept for comparing addresses and not dereferenced afterwards, since the decimated copy
        // may be gone once the call returns.
        const TriMesh* mesh;
        int vertices;
        int k;
    };
    std::vector<Call> calls;
    quill::TimeEstimateServices s = quill::default_time_estimate_services();
    // Leaves the mesh as it is and just records the call, so the vertex counts seen later are
    // those of the full meshes.
    s.decimate = [&](TriMesh& m, int k, double deviation, double tolerance, double quality) {
        EXPECT_EQ(deviation, 30);
        EXPECT_EQ(tolerance, 1);
        EXPECT_EQ(quality, 0.01);
        calls.push_back(Call{&m, int(m.n_vertices()), k});
        // An arbitrary count that must turn up again in the printed lines, which shows they report
        // the decimator's return value.
        return 7;
    };

    // 60000 and 40000 vertices, together twice the budget of 50000, so both objects have to give
    // up half.
    const Ref<TriMesh> big = torus(300, 200), small = torus(200, 200);
    const Ref<Assembly> dense = assembly_of(*p, {big, small});
    testing::internal::CaptureStdout();
    const Ref<TriMesh> merged = quill::simplified_assembly_mesh(*dense, s);
    // The order of the two lines is also the order of the objects. The 60000 in the second line is
    // the full first mesh, because the fake decimator removed nothing from it.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "decimated 7 vertices, 0 left, requested simplification by 30000\n"
              "decimated 7 vertices, 60000 left, requested simplification by 20000\n");
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].vertices, 60000);
    // The cut is shared in proportion to size: 60000 of 100000 vertices, times the 50000 in
    // excess, is 30000, and the smaller mesh gets 20000.
    EXPECT_EQ(calls[0].k, 30000);
    EXPECT_EQ(calls[1].vertices, 40000);
    EXPECT_EQ(calls[1].k, 20000);
    // Copies were decimated; the objects' own meshes were not touched.
    for (const auto& o : dense->objects()) {
        EXPECT_NE(calls[0].mesh, o->mesh->get().get());
        EXPECT_NE(calls[1].mesh, o->mesh->get().get());
    }
    EXPECT_EQ(merged->n_vertices(), 100000u);

    // Exactly at the budget: no decimation, the meshes appended as they are.
    calls.clear();
    // 250 x 100 is 25000 vertices, so the two meshes make exactly 50000: the budget itself is
    // still allowed.
    const Ref<Assembly> at_budget = assembly_of(*p, {torus(250, 100), torus(250, 100)});
    testing::internal::CaptureStdout();
    EXPECT_EQ(quill::simplified_assembly_mesh(*at_budget, s)->n_vertices(), 50000u);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_TRUE(calls.empty());
}

TEST(SimplifiedAssemblyMesh, ADenseScanComesDownToAboutTheBudget)
{
    const Ref<Printer> p = make_ref<Printer>("Test Bed");
    const Ref<TriMesh> scan = torus(300, 180);  // 108k triangles
    const Ref<Assembly> a = assembly_of(*p, {scan});
    testing::internal::CaptureStdout();
    // Without a services argument the real decimator runs.
    const Ref<TriMesh> simple = quill::simplified_assembly_mesh(*a);
    // Ends the capture and drops the text, as the wording is checked in the test above.
    testing::internal::GetCapturedStdout();
    // 4000 of the 54000 vertices have to go. The decimator may stop a little short of that, hence
    // the 500 to spare, and the lower bound catches one that removes far too much.
    EXPECT_LE(simple->n_vertices(), 50500u);
    EXPECT_GE(simple->n_vertices(), 45000u);
    EXPECT_EQ(scan->n_vertices(), 54000u);
    EXPECT_EQ(a->objects()[0]->mesh->get()->n_vertices(), 54000u);
}

TEST(TrayEstimateMesh, PlacesEachEntryByItsFrameAndCopiesStopAfterTheFirst)
{
    const Ref<Printer> p = make_ref<Printer>("Test Bed");
    const Ref<Assembly> a = assembly_of(*p, {box(V3(0, 0, 0), V3(10, 10, 10))});
    const Ref<Assembly> b = assembly_of(*p, {box(V3(0, 0, 0), V3(5, 5, 5)), box(V3(6, 0, 0), V3(8, 2, 2))});
    const Tray tray{make_ref<quill::AssemblyFrame>(a, quill::Frame<V3>(V3(1, 2, 3), Rotation())),
                    make_ref<quill::AssemblyFrame>(
                        b, quill::Frame<V3>(V3(50, 0, 0), Rotation(std::sqrt(0.5), 0, 0, std::sqrt(0.5))))};
    const Ref<TriMesh> all = quill::tray_estimate_mesh(tray, {});
    // Three boxes of 8 vertices and 12 triangles; the second entry brings both of its objects.
    EXPECT_EQ(all->n_vertices(), 24u);
    EXPECT_EQ(all->n_faces(), 36u);
    // The smallest x comes from the first entry and the largest from the second, so both frames
    // are tested. Left unturned, the second would reach 58, from its corner at x = 8 moved by 50.
    double min_x = 1e300, max_x = -1e300;
    for (const auto v : all->vertices()) {
        min_x = std::min(min_x, all->point(v)[0]);
        max_x = std::max(max_x, all->point(v)[0]);
    }
    EXPECT_NEAR(min_x, 1, 1e-12);   // a moved by (1, 2, 3)
    EXPECT_NEAR(max_x, 50, 1e-12);  // b turned a quarter about z: x -> y
    // With a list of copies, the mesh is that of the first entry alone: 8 vertices, with nothing
    // added for the second copy or the second entry.
    EXPECT_EQ(quill::tray_estimate_mesh(tray, {0, 0, 30, 0})->n_vertices(), 8u);
    // The assembly's own meshes stay where they were.
    EXPECT_EQ(a->bounding_box().min, V3(0, 0, 0));
}

TEST(EstimateTime, IsStrictAboutTheBuildVolumeAndNeedsAPrinter)
{
    const Ref<quill::PrinterSet> set = make_ref<quill::PrinterSet>();
    const Printer& makerbot = set->get("MakerBot Replicator 2");
    const Ref<Assembly> cube = assembly_of(makerbot, {box(V3(0, 0, 0), V3(20, 20, 20))});
    // The empty braces mean no list of copies, so the tray entries themselves are estimated.
    const double one = quill::estimate_time(quill::make_tray(*cube), {});
    EXPECT_GT(one, 0);
    // Two cubes side by side take longer than one.
    const Tray two{make_ref<quill::AssemblyFrame>(cube, quill::Frame<V3>()),
                   make_ref<quill::AssemblyFrame>(cube, quill::Frame<V3>(V3(30, 0, 0), Rotation()))};
    // Both entries share one assembly and differ in their frames. The shift of 30 leaves a gap of
    // 10 between the 20 wide cubes.
    EXPECT_GT(quill::estimate_time(two, {}), one);

    // Longer than the bed: the bounds error, not a number.
    const Ref<Assembly> beam = assembly_of(makerbot, {box(V3(0, 0, 0), V3(1000, 10, 10))});
    try {
        quill::estimate_time(quill::make_tray(*beam), {});
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Both the cause and the closing sentence must be in the message, so a caller who shows
        // what() tells the user which limit was hit and what failed.
        EXPECT_NE(std::string(e.what()).find("don't fit in build volume"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Can't estimate print time."), std::string::npos) << e.what();
    }
    // The printer is taken from the tray's entries; an empty tray has none, and that is a
    // ValueError rather than a time of zero.
    EXPECT_THROW(quill::estimate_time(Tray(), {}), quill::ValueError);
}

TEST(OptimalOrientationForTime, SearchesTurnsAtScaleOneAndFailsEarlyWithoutAModel)
{
    const Ref<Printer> cutter = make_ref<Printer>("Laser Cutter");
    const Ref<Assembly> a = assembly_of(*cutter, {box(V3(0, 0, 0), V3(10, 10, 10))});
    int searches = 0;
    quill::TimeEstimateServices s = quill::default_time_estimate_services();
    const Rotation quarter(std::sqrt(0.5), std::sqrt(0.5), 0, 0);
    // Takes the place of the rotation search: it checks the settings passed in, evaluates the
    // objective once and returns a fixed turn.
    s.minimize = [&](const quill::OrientationServices::Objective& f, int count1, int count2, double a1, double b1,
                     double c1, const double* at_identity, const quill::OrientationServices::Seeds* seeds) {
        ++searches;
        EXPECT_EQ(count1, 1000);
        EXPECT_EQ(count2, 10);
        EXPECT_EQ(a1, 1e-6);
        EXPECT_EQ(b1, 0.01);
        EXPECT_EQ(c1, 0.0001);
        EXPECT_EQ(at_identity, nullptr);
        EXPECT_EQ(seeds, nullptr);
        // This single call of f is what puts the single 1.0 into model.scales at the end of the
        // test.
        return quill::Tuple<Rotation, double>(quarter, f(quarter));
    };
    try {
        quill::optimal_orientation_for_time(*a, 1000, 10, s);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Don't know how to estimate time for printer type 'Laser Cutter'");
    }
    // The missing time model is found before the search starts, so the error costs no minimiser
    // run.
    EXPECT_EQ(searches, 0);

    TimeModelStandIn model{[](double) { return 42.0; }};
    quill::TimeEstimateServices with_model = model.services();
    // Both fakes are needed together: the time model from this type and the minimiser from s,
    // whose counter was still at zero.
    with_model.minimize = s.minimize;
    const Rotation r = quill::optimal_orientation_for_time(*a, 1000, 10, with_model);
    EXPECT_EQ(searches, 1);
    // Exact equality is right here, because the minimiser's turn should be handed back without
    // further arithmetic.
    EXPECT_EQ(r, quarter);
    EXPECT_EQ(model.scales, std::vector<double>{1.0});
}

}  // namespace

// The repair with its shrink-wrap fallback on coarse CAD boxes, through a
// recording stand-in for the bridge where the bridge's own behaviour is not
// the point: a repair that throws, one that loses part of the surface, one
// that keeps it, and a wrap that runs out of memory once or for good.

#include "quill/TriMesh.h"
#include "quill/Shapes.h"
#include "quill/repair/Repair.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <new>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using print3dtest::add_box;
using quill::make_ref;
using quill::Ptr;
using quill::Ref;
using quill::RepairServices;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return mesh;
}

/// One call of the wrap: amount, least and largest spacing, tolerances.
struct WrapCall
{
    double amount, lo, hi, tolerance, final_tolerance;
};

/// The bridge with the repair replaced by `repair` and a wrap that records
/// its calls, throws std::bad_alloc for the first `failures` of them (all of
/// them for -1) and otherwise returns a box around the input.
struct RecordingBridge
{
    std::vector<WrapCall> calls;
    int repairs = 0;
    int failures = 0;

    RepairServices services(std::function<Ref<TriMesh>(const TriMesh&)> repair)
    {
        RepairServices s = quill::bridge_repair_services();
        s.repair = [this, repair](const TriMesh& m) {
            ++repairs;
            return repair(m);
        };
        s.shrinkwrap = [this](const TriMesh& m, double amount, double lo, double hi, double t1, double t2) {
            calls.push_back({amount, lo, hi, t1, t2});
            if (failures < 0 || int(calls.size()) <= failures) throw std::bad_alloc();
            const auto b = m.bounding_box();
            return box(b.min - V3(amount, amount, amount), b.max + V3(amount, amount, amount));
        };
        return s;
    }
};

/// Standard output of f().
template <class F>
std::string output_of(F f)
{
    testing::internal::CaptureStdout();
    try {
        f();
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

TEST(RepairOrShrinkwrap, AThrowingRepairFallsBackToAClosedWrap)
{
    // The real wrap on a small CAD box (diagonal about 3.5: spacing 0.1).
    const Ref<TriMesh> input = box(V3(0, 0, 0), V3(2, 2, 2));
    RepairServices services = quill::bridge_repair_services();
    int repairs = 0;
    services.repair = [&](const TriMesh&) -> Ref<TriMesh> {
        ++repairs;
        throw std::runtime_error("repair: no luck");
    };
    Ptr<TriMesh> result;
    const std::string out = output_of([&] { result = quill::repair_or_shrinkwrap(*input, services); });
    EXPECT_EQ(repairs, 1);
    EXPECT_NE(out.find("repair failed, falling back to shrinkwrap.\nShrinkwrap "), std::string::npos) << out;
    ASSERT_TRUE(result);
    EXPECT_GT(result->n_faces(), 0u);
    EXPECT_FALSE(result->has_boundary());
    // Wrapped around the box, a few cells of 0.1 out at most.
    const auto b = result->bounding_box();
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(b.min[k], 0);
        EXPECT_GE(b.min[k], -0.3);
        EXPECT_GE(b.max[k], 2);
        EXPECT_LE(b.max[k], 2.3);
    }
    EXPECT_GT(result->volume(), 8);
    EXPECT_EQ(input->n_faces(), 12u);  // the input is not changed
}

TEST(RepairOrShrinkwrap, ToleranceAndSpacingFollowTheDiagonalWithTheirFloors)
{
    // Diagonals of 1.7, 17, 100, 173 and 1732: the spacing's floor 0.1 holds
    // up to a diagonal of 66.7, the tolerance's floor 1 up to 100.
    for (const double side : {1.0, 10.0, 100 / std::sqrt(3.0), 100.0, 1000.0}) {
        const Ref<TriMesh> input = box(V3(0, 0, 0), V3(side, side, side));
        const double d = side * std::sqrt(3.0);
        RecordingBridge bridge;
        // A "repair" that moves the box away by twice its size: the lost
        // surface is reported with the tolerance, then wrapped.
        const RepairServices services = bridge.services(
            [side](const TriMesh&) { return box(V3(3 * side, 0, 0), V3(4 * side, side, side)); });
        Ptr<TriMesh> result;
        const std::string out = output_of([&] { result = quill::repair_or_shrinkwrap(*input, services); });
        std::ostringstream tolerance;
        tolerance << ", max distance " << std::max(0.01 * d, 1.0) << ", closest point distance ";
        EXPECT_NE(out.find(tolerance.str()), std::string::npos) << out;
        ASSERT_EQ(bridge.calls.size(), 1u) << side;
        const WrapCall& call = bridge.calls[0];
        EXPECT_DOUBLE_EQ(call.amount, 0.001 * d);
        EXPECT_DOUBLE_EQ(call.lo, std::max(0.0015 * d, 0.1));
        EXPECT_EQ(call.hi, call.lo);
        EXPECT_EQ(call.tolerance, 0.001);
        EXPECT_EQ(call.final_tolerance, 0.001);
        EXPECT_EQ(result->n_faces(), 12u);
    }
}

TEST(RepairOrShrinkwrap, ARepairThatDropsAPartIsToldAndWrapped)
{
    // Two shells, as a download with a loose part comes; the "repair" keeps
    // only the first.
    const Ref<TriMesh> input = box(V3(0, 0, 0), V3(10, 10, 10));
    add_box(*input, V3(30, 0, 0), V3(40, 10, 10));
    RecordingBridge bridge;
    const RepairServices services = bridge.services([](const TriMesh&) { return box(V3(0, 0, 0), V3(10, 10, 10)); });
    const std::string out = output_of([&] { quill::repair_or_shrinkwrap(*input, services); });
    const std::string lost = "Apparently, repair discarded some visible parts of the mesh.\n";
    const size_t point = out.find("point outside: [3");  // on the dropped box
    const size_t told = out.find(lost), fell = out.find("repair failed, falling back to shrinkwrap.\n");
    ASSERT_NE(point, std::string::npos) << out;
    ASSERT_NE(told, std::string::npos) << out;
    ASSERT_NE(fell, std::string::npos) << out;
    EXPECT_LT(point, told);
    EXPECT_LT(told, fell);
    EXPECT_EQ(count(out, "point outside: "), 1);
    EXPECT_EQ(bridge.calls.size(), 1u);
}

TEST(RepairOrShrinkwrap, ARepairThatDeletesAPatchIsToldAndWrapped)
{
    // A sphere of radius 10 whose "repair" deletes the cap above z = 7: the
    // cap's middle lies 7.7 from what is left, far beyond the tolerance 1.
    const Ref<TriMesh> input = quill::sphere_mesh(3, V3(0, 0, 0), 10);
    RecordingBridge bridge;
    const RepairServices services = bridge.services([](const TriMesh& m) {
        Ref<TriMesh> cut = m.copy();
        for (const auto f : cut->faces()) {
            const auto t = cut->triangle(f);
            if ((t.x0[2] + t.x1[2] + t.x2[2]) / 3 > 7) cut->delete_face(f, true);
        }
        cut->garbage_collection();
        return cut;
    });
    const std::string out = output_of([&] { quill::repair_or_shrinkwrap(*input, services); });
    EXPECT_NE(out.find("point outside: "), std::string::npos) << out;
    EXPECT_NE(out.find("Apparently, repair discarded some visible parts of the mesh.\nrepair failed, falling back to "
                       "shrinkwrap.\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(bridge.calls.size(), 1u);
}

TEST(RepairOrShrinkwrap, ARepairThatKeepsTheSurfaceIsReturnedItself)
{
    const Ref<TriMesh> input = box(V3(0, 0, 0), V3(10, 10, 10));
    struct Case
    {
        const char* what;
        V3 lo, hi;
    } cases[] = {
        {"the same box", V3(0, 0, 0), V3(10, 10, 10)},
        {"grown a little", V3(-0.3, -0.3, -0.3), V3(10.3, 10.3, 10.3)},
        {"shrunk within the tolerance", V3(0.4, 0.4, 0.4), V3(9.6, 9.6, 9.6)},
        {"much larger (the input lies inside it)", V3(-20, -20, -20), V3(30, 30, 30)},
    };
    for (const Case& c : cases) {
        RecordingBridge bridge;
        const Ref<TriMesh> repaired = box(c.lo, c.hi);
        const RepairServices services = bridge.services([&](const TriMesh&) { return repaired; });
        Ptr<TriMesh> result;
        const std::string out = output_of([&] { result = quill::repair_or_shrinkwrap(*input, services); });
        EXPECT_EQ(result.get(), repaired.get()) << c.what << "\n" << out;
        EXPECT_TRUE(bridge.calls.empty()) << c.what;
        EXPECT_EQ(out, "") << c.what;
    }
}

TEST(RepairOrShrinkwrap, ARepairThatLeavesNothingOrGoesWrongElsewhereIsWrapped)
{
    const Ref<TriMesh> input = box(V3(0, 0, 0), V3(10, 10, 10));
    const std::function<Ref<TriMesh>(const TriMesh&)> repairs[] = {
        [](const TriMesh&) { return make_ref<TriMesh>(); },                                  // empty
        [](const TriMesh&) { return box(V3(0, 0, 0), V3(10, 10, 4)); },                        // lost the top
        [](const TriMesh&) { return box(V3(20, 0, 0), V3(30, 10, 10)); },                      // moved away
        [](const TriMesh&) -> Ref<TriMesh> { throw std::bad_alloc(); },                         // out of memory
        [](const TriMesh&) -> Ref<TriMesh> { throw std::logic_error("quill::repair: inner"); },  // any failure
    };
    for (const auto& repair : repairs) {
        RecordingBridge bridge;
        Ptr<TriMesh> result;
        const std::string out = output_of([&] { result = quill::repair_or_shrinkwrap(*input, bridge.services(repair)); });
        EXPECT_EQ(count(out, "repair failed, falling back to shrinkwrap.\n"), 1) << out;
        EXPECT_EQ(bridge.calls.size(), 1u);
        ASSERT_TRUE(result);
        EXPECT_FALSE(result->has_boundary());
    }
}

TEST(RepairOrShrinkwrap, AFailingWrapPassesToTheCaller)
{
    const Ref<TriMesh> input = box(V3(0, 0, 0), V3(10, 10, 10));
    RepairServices services = quill::bridge_repair_services();
    services.repair = [](const TriMesh&) -> Ref<TriMesh> { throw std::runtime_error("repair: no"); };
    services.shrinkwrap = [](const TriMesh&, double, double, double, double, double) -> Ref<TriMesh> {
        throw std::runtime_error("shrinkwrap: no either");
    };
    EXPECT_THROW(output_of([&] { quill::repair_or_shrinkwrap(*input, services); }), std::runtime_error);
}

TEST(RepairMesh, ClosesACutCubeAndLeavesTheInput)
{
    Ref<TriMesh> cut = make_ref<TriMesh>();
    add_box(*cut, V3(0, 0, 0), V3(10, 10, 10), false, 1);
    const Ref<TriMesh> repaired = quill::repair_mesh(*cut);
    EXPECT_FALSE(repaired->has_boundary());
    EXPECT_NEAR(repaired->volume(), 1000, 1);
    EXPECT_TRUE(cut->has_boundary());
}

TEST(ShrinkwrapMesh, OutOfMemoryOnceRetriesAtOneAndAHalfTheSpacing)
{
    const Ref<TriMesh> input = box(V3(0, 0, 0), V3(10, 10, 10));
    RecordingBridge bridge;
    bridge.failures = 1;
    const RepairServices services = bridge.services([](const TriMesh& m) { return m.copy(); });
    Ptr<TriMesh> result;
    const std::string out =
        output_of([&] { result = quill::shrinkwrap_mesh(*input, 0.017, 0.1, 0.001, 0.002, services); });
    EXPECT_EQ(out,
              "Shrinkwrap 0.017, 0.1, 0.001, 0.002\n"
              "out of memory in shrinkwrap. Trying with increased spacing 0.15\n"
              "Shrinkwrap 0.017, 0.15, 0.001, 0.002\n");
    ASSERT_EQ(bridge.calls.size(), 2u);
    EXPECT_EQ(bridge.calls[0].lo, 0.1);
    EXPECT_DOUBLE_EQ(bridge.calls[1].lo, 0.15);
    EXPECT_DOUBLE_EQ(bridge.calls[1].hi, 0.15);
    EXPECT_EQ(bridge.calls[1].amount, 0.017);
    EXPECT_EQ(bridge.calls[1].final_tolerance, 0.002);
    ASSERT_TRUE(result);
}

TEST(ShrinkwrapMesh, AlwaysOutOfMemoryStopsOnceTheSpacingPassesTheDiagonal)
{
    // Diagonal 17.3: spacings 0.1, 0.15, ... up to 1.5^12 * 0.1 = 12.97 are
    // tried; the next, 19.5, would be coarser than the whole box.
    const Ref<TriMesh> input = box(V3(0, 0, 0), V3(10, 10, 10));
    RecordingBridge bridge;
    bridge.failures = -1;
    const RepairServices services = bridge.services([](const TriMesh& m) { return m.copy(); });
    EXPECT_THROW(output_of([&] { quill::shrinkwrap_mesh(*input, 0.017, 0.1, 0.001, 0.001, services); }),
                 std::bad_alloc);
    ASSERT_EQ(bridge.calls.size(), 13u);
    EXPECT_LE(bridge.calls.back().lo, 10 * std::sqrt(3.0));
    EXPECT_GT(bridge.calls.back().lo * 1.5, 10 * std::sqrt(3.0));

    // An empty mesh has no room to grow into: one try.
    RecordingBridge empty;
    empty.failures = -1;
    const RepairServices none = empty.services([](const TriMesh& m) { return m.copy(); });
    EXPECT_THROW(output_of([&] { quill::shrinkwrap_mesh(TriMesh(), 0.0, 0.1, 0.001, 0.001, none); }), std::bad_alloc);
    EXPECT_EQ(empty.calls.size(), 1u);
}

TEST(ShrinkwrapMesh, OtherFailuresPassAtOnce)
{
    const Ref<TriMesh> input = box(V3(0, 0, 0), V3(10, 10, 10));
    RepairServices services = quill::bridge_repair_services();
    int calls = 0;
    services.shrinkwrap = [&](const TriMesh&, double, double, double, double, double) -> Ref<TriMesh> {
        ++calls;
        throw std::length_error("shrinkwrap: too long");
    };
    EXPECT_THROW(output_of([&] { quill::shrinkwrap_mesh(*input, 0.017, 0.1, 0.001, 0.001, services); }),
                 std::length_error);
    EXPECT_EQ(calls, 1);
}

TEST(RepairLostVisibleParts, ALongThinCadPlateKeptWholeLosesNothingAndHalvedDoes)
{
    // A 200 x 20 x 0.5 plate of twelve long triangles.
    const Ref<TriMesh> plate = box(V3(0, 0, 0), V3(200, 20, 0.5));
    testing::internal::CaptureStdout();
    EXPECT_FALSE(quill::repair_lost_visible_parts(*plate, *plate, 2.0));
    EXPECT_TRUE(quill::repair_lost_visible_parts(*plate, *box(V3(0, 0, 0), V3(100, 20, 0.5)), 2.0));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(count(out, "point outside: "), 1) << out;
}

TEST(RepairOrShrinkwrap, TheCallerIsToldWhenTheWrapStandsInForTheRepair)
{
    // A broken download of two shells, and repairs that keep it, throw, or
    // drop the loose shell: only a kept repair is reported as one.
    const Ref<TriMesh> input = box(V3(0, 0, 0), V3(10, 10, 10));
    add_box(*input, V3(30, 0, 0), V3(40, 10, 10));
    struct Case
    {
        const char* label;
        std::function<Ref<TriMesh>(const TriMesh&)> repair;
        bool shrinkwrapped;
        std::string reason;
    };
    const Case cases[] = {
        {"a sound repair", [](const TriMesh& m) { return m.copy(); }, false, ""},
        {"a repair that throws",
         [](const TriMesh&) -> Ref<TriMesh> { throw std::runtime_error("repair: no luck"); }, true,
         "repair: no luck"},
        {"a repair that drops a shell", [](const TriMesh&) { return box(V3(0, 0, 0), V3(10, 10, 10)); }, true,
         "Apparently, repair discarded some visible parts of the mesh."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecordingBridge bridge;
        const RepairServices services = bridge.services(c.repair);
        quill::RepairOutcome outcome;
        outcome.reason = "stale";
        Ptr<TriMesh> result;
        output_of([&] { result = quill::repair_or_shrinkwrap(*input, services, outcome); });
        ASSERT_TRUE(result);
        EXPECT_EQ(c.shrinkwrapped, outcome.shrinkwrapped);
        EXPECT_EQ(c.reason, outcome.reason);
        EXPECT_EQ(c.shrinkwrapped ? 1u : 0u, bridge.calls.size());
    }
}

}  // namespace

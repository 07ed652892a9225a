// The print session's selection: what each reader makes of an empty index set
// and of a name no assembly has, widening and validating a selection, the
// assembly names the current assembly may take, and picking the nearest
// surface among coarse boxes.

#include "quill/Debug.h"

#include "SessionFixture.h"

#include <algorithm>
#include <stdexcept>

namespace {

using print3dtest::add_box;
using print3dtest::Assemblies;
using print3dtest::session_box;
using print3dtest::SessionFixture;
using print3dtest::tree_of;
using print3dtest::V3;
using print3dtest::what_of;
using quill::Assembly;
using quill::make_ref;
using quill::Print3d;
using quill::Print3dObject;
using quill::Ref;
using quill::TriMesh;
using Selection = Print3d::Selection;

struct Print3dSelection : SessionFixture
{
    Ref<Assembly> a = assembly("A", {session_box(V3(0, 0, 0), V3(1, 1, 1)), session_box(V3(3, 0, 0), V3(4, 1, 1)),
                                     session_box(V3(6, 0, 0), V3(7, 1, 1))});
    Ref<Assembly> b = assembly("B", {session_box(V3(0, 0, 0), V3(2, 2, 2))});

    Print3dSelection() { show({a, b}, "A"); }

    /// The positions of the objects in A, sorted.
    std::vector<int> positions(const std::vector<Ref<Print3dObject>>& objects) const
    {
        std::vector<int> result;
        const auto all = a->objects();
        for (const auto& o : objects) {
            result.push_back(static_cast<int>(std::find(all.begin(), all.end(), o) - all.begin()));
        }
        std::sort(result.begin(), result.end());
        return result;
    }
};

TEST_F(Print3dSelection, EachReaderTakesEmptySetsAndUnknownNamesItsOwnWay)
{
    // Rows: the selection, then what each reader makes of it.
    struct Row
    {
        Selection selection;
        bool nothing;
        std::vector<int> objects;
        std::vector<int> or_all;
        bool in_selection_finds;  // closest_object_in_selection (only when the name exists)
        bool name_exists;
    };
    const Row rows[] = {
        {Selection("A", {}), true, {}, {0, 1, 2}, false, true},
        {Selection("A", {2}), false, {2}, {2}, true, true},
        {Selection("ghost", {1}), true, {}, {}, false, false},
        {Selection("", {}), true, {}, {}, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.selection.first + " with " + std::to_string(row.selection.second.size()) + " indices");
        session->selected->set(row.selection);
        EXPECT_EQ(session->nothing_selected(), row.nothing);
        EXPECT_EQ(positions(session->selected_objects()), row.objects);
        EXPECT_EQ(positions(session->selected_or_all_objects()), row.or_all);
        if (row.name_exists) {
            EXPECT_EQ(static_cast<bool>(std::get<0>(session->closest_object_in_selection(V3(6.5, 0.5, 3)))),
                      row.in_selection_finds);
            // closest_object looks at every object of the assembly, whatever the set.
            EXPECT_EQ(std::get<0>(session->closest_object(V3(6.5, 0.5, 3))).get(), a->objects()[2].get());
            testing::internal::CaptureStdout();
            EXPECT_EQ(session->select_whole_assembly().get(), a.get());
            EXPECT_EQ(testing::internal::GetCapturedStdout(), "selecting all of assembly A\n");
            EXPECT_EQ(session->selected(), Selection("A", {0, 1, 2}));
        } else {
            EXPECT_THROW(session->closest_object(V3(0, 0, 0)), quill::debug::assertion_error);
            EXPECT_THROW(session->closest_object_in_selection(V3(0, 0, 0)), quill::debug::assertion_error);
            EXPECT_EQ(what_of<std::runtime_error>([&] { session->select_whole_assembly(); }),
                      "Print3d::select_whole_assembly: No assembly selected");
            EXPECT_EQ(session->selected(), row.selection);
        }
    }
}

TEST_F(Print3dSelection, ResetSelectsTheCurrentAssemblyAsAWhole)
{
    session->selected->set(Selection("B", {0}));
    session->reset_selection();
    EXPECT_EQ(session->selected(), Selection("A", {}));
    EXPECT_TRUE(session->nothing_selected());
    EXPECT_TRUE(session->selected_objects().empty());
    const auto all = session->selected_or_all_objects();
    EXPECT_EQ(positions(all), (std::vector<int>{0, 1, 2}));
    EXPECT_FALSE(std::get<0>(session->closest_object_in_selection(V3(0.5, 0.5, 0.5))));

    // Without a current assembly the selection names none.
    assemblies->set({});
    session->update_allowed_assembly_names("A");
    EXPECT_EQ(session->current_assembly(), "None");
    EXPECT_EQ(session->current_assembly->allowed(), std::vector<std::string>{"None"});
    EXPECT_FALSE(session->get_current_assembly());
    session->reset_selection();
    EXPECT_EQ(session->selected(), Selection());
}

TEST_F(Print3dSelection, WideningKeepsIndicesAndValidationDropsThem)
{
    session->selected->set(Selection("A", {1, 9}));
    testing::internal::CaptureStdout();
    session->select_whole_assembly();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(session->selected(), Selection("A", {0, 1, 2, 9}));
    // selected_objects relies on a repaired selection.
    const std::string message =
        what_of<quill::debug::assertion_error>([&] { session->selected_objects(); });
    EXPECT_NE(message.find("quill::Print3d::selected_objects"), std::string::npos) << message;
    EXPECT_NE(message.find("size_t(i)<all.size()"), std::string::npos) << message;
    // nothing_selected does not check ranges.
    session->selected->set(Selection("A", {7}));
    EXPECT_FALSE(session->nothing_selected());
    const auto snapshot = session->validated_selection();
    EXPECT_EQ(snapshot.name, "A");
    EXPECT_TRUE(snapshot.indices.empty());
    EXPECT_TRUE(snapshot.objects.empty());
    session->selected->set(Selection("A", {-1, 2, 3}));
    const auto fixed = session->fix_selected_objects();
    EXPECT_EQ(session->selected(), Selection("A", {2}));
    EXPECT_EQ(positions(fixed), std::vector<int>{2});
}

TEST_F(Print3dSelection, AssemblyNamesFollowTheListAndTheGivenNameWins)
{
    EXPECT_EQ(session->current_assembly->allowed(), (std::vector<std::string>{"A", "B"}));
    session->update_allowed_assembly_names("B");
    EXPECT_EQ(session->current_assembly(), "B");
    EXPECT_EQ(session->get_current_assembly().get(), b.get());
    session->update_allowed_assembly_names("nope");
    EXPECT_EQ(session->current_assembly(), "A");
    // Two of one name: the first in the list is the one meant.
    const Ref<Assembly> twin = assembly("A", {session_box(V3(0, 0, 0), V3(1, 1, 1))});
    assemblies->set({a, twin});
    EXPECT_EQ(session->get_assembly("A").get(), a.get());
    EXPECT_FALSE(session->get_assembly("a"));
    EXPECT_FALSE(session->get_assembly("A "));
}

TEST_F(Print3dSelection, StatisticsSeedTheTargetsFromTheCurrentAssembly)
{
    props->target_cost->set(5);
    props->target_weight->set(5);
    // Objects without material: not ready, so both targets start from 0.
    session->update_assembly_statistics();
    EXPECT_EQ(props->target_cost(), 0.0);
    EXPECT_EQ(props->target_weight(), 0.0);
    a->set_material(0, "PLA Red");
    a->set_material(1, "PLA Red");
    a->set_material(2, "PLA Red");
    ASSERT_TRUE(a->ready_to_print_errors().empty());
    // The Replicator 2 prints support from the model's filament and sells
    // none of its own: the cost is the filament's.
    ASSERT_GT(a->cost(), 0.0);
    session->update_assembly_statistics();
    EXPECT_NEAR(props->target_cost(), a->cost(), 1e-12);
    EXPECT_NEAR(props->target_weight(), a->weight(), 1e-12);
    EXPECT_GT(props->target_weight(), 0.0);
}

// == Picking ===================================================================

struct Picking : SessionFixture
{
    Print3d::Pick pick(const Ref<Assembly>& on, const V3& p, Selection s = Selection())
    {
        show({on}, on->name);
        if (!s.first.empty()) session->selected->set(s);
        return session->closest_object(p);
    }
};

TEST_F(Picking, TheNearerSurfaceWinsWhereBoxesOverlap)
{
    // A small cube inside a large one; the point lies inside both boxes.
    const Ref<Print3dObject> outer = session_box(V3(0, 0, 0), V3(10, 10, 10));
    const Ref<Print3dObject> inner = session_box(V3(4, 4, 4), V3(6, 6, 6));
    const auto hit = pick(assembly("nest", {outer, inner}), V3(5, 5, 6.5));
    EXPECT_EQ(std::get<0>(hit).get(), inner.get());
    EXPECT_NEAR((std::get<2>(hit) - V3(5, 5, 6)).length(), 0, 1e-9);
    EXPECT_TRUE(std::get<1>(hit).is_valid());
    // Nearer to the outer wall than to the inner cube.
    EXPECT_EQ(std::get<0>(session->closest_object(V3(5, 5, 9.5))).get(), outer.get());
}

TEST_F(Picking, AFarPointStillFindsTheNearestSurface)
{
    const Ref<Print3dObject> near = session_box(V3(0, 0, 0), V3(1, 1, 1));
    // A long thin sliver, as CAD exports make of a rib.
    const Ref<Print3dObject> sliver = session_box(V3(0, 5, 0), V3(200, 5.05, 0.05));
    const auto hit = pick(assembly("far", {sliver, near}), V3(-1000, 0.5, 0.5));
    EXPECT_EQ(std::get<0>(hit).get(), near.get());
    EXPECT_NEAR(std::get<2>(hit)[0], 0, 1e-9);
    const auto sliver_hit = session->closest_object(V3(150, 1000, 0.02));
    EXPECT_EQ(std::get<0>(sliver_hit).get(), sliver.get());
    EXPECT_NEAR(std::get<2>(sliver_hit)[1], 5.05, 1e-9);
}

TEST_F(Picking, OnEqualDistancesTheObjectSearchedFirstWins)
{
    // Two cubes whose nearest faces both lie 0.5 from the point. Each object
    // also has a bar high above that widens its box: the first one's box
    // holds the point (searched first), the second's comes within 0.1 of it
    // (searched next, and its face at the same distance does not win).
    const auto with_bar = [](const V3& lo, const V3& hi, const V3& bar_lo, const V3& bar_hi) {
        Ref<TriMesh> m = make_ref<TriMesh>();
        add_box(*m, lo, hi);
        add_box(*m, bar_lo, bar_hi);
        return make_ref<Print3dObject>(Ref<const TriMesh>(m), true);
    };
    for (const bool first_in_list : {true, false}) {
        SCOPED_TRACE(first_in_list ? "searched first is first in the list" : "searched first is second in the list");
        const Ref<Print3dObject> left = with_bar(V3(0, 0, 0), V3(1, 1, 1), V3(0, 0, 3), V3(3, 1, 4));
        const Ref<Print3dObject> right = with_bar(V3(2, 0, 0), V3(3, 1, 1), V3(1.6, 0, 5), V3(3, 1, 6));
        const auto list = first_in_list ? std::vector<Ref<Print3dObject>>{left, right}
                                        : std::vector<Ref<Print3dObject>>{right, left};
        const auto hit = pick(assembly("tie", list), V3(1.5, 0.5, 0.5));
        EXPECT_EQ(std::get<0>(hit).get(), left.get());
        EXPECT_NEAR(std::get<2>(hit)[0], 1.0, 1e-12);
    }
}

TEST_F(Picking, InSelectionIgnoresObjectsNotSelectedAndIndicesBeyondTheList)
{
    const Ref<Print3dObject> near = session_box(V3(0, 0, 0), V3(1, 1, 1));
    const Ref<Print3dObject> far = session_box(V3(10, 0, 0), V3(11, 1, 1));
    show({assembly("sel", {near, far})}, "sel");
    session->selected->set(Selection("sel", {1, 5}));
    const auto hit = session->closest_object_in_selection(V3(1.5, 0.5, 0.5));
    EXPECT_EQ(std::get<0>(hit).get(), far.get());
    EXPECT_NEAR(std::get<2>(hit)[0], 10.0, 1e-12);
    session->selected->set(Selection("sel", {5}));
    const auto none = session->closest_object_in_selection(V3(1.5, 0.5, 0.5));
    EXPECT_FALSE(std::get<0>(none));
    EXPECT_EQ(std::get<1>(none).idx(), -1);
    EXPECT_EQ(std::get<2>(none), V3(0, 0, 0));
}

}  // namespace

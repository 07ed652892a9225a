// The session's splitting commands and the pipeline's splitting front doors:
// the automatic split of the current assembly, the manual split along a
// picked plane, and one object cut by a plane.

#include "SessionFixture.h"
#include "SplitFixtures.h"

#include "quill/split/ObjectSplitting.h"
#include "quill/session/Print3dProps.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace print3dtest;
using quill::Frame;
using quill::Print3dObject;
using Selection = quill::Print3d::Selection;

namespace {

// The mesh goes in as a const reference, so the object shares the box and does not edit it. The
// tests call pull() on an object's mesh before they read get().
Ref<Print3dObject> block_object(const V3& lo, const V3& hi)
{
    return quill::make_ref<Print3dObject>(Ref<const TriMesh>(box_mesh(lo, hi)), false);
}

// Names come back in list order, so a comparison checks where each assembly stands as well as
// which ones exist.
std::vector<std::string> names_of(const Assemblies& list)
{
    std::vector<std::string> names;
    for (const auto& a : list)
        names.push_back(a->name);
    return names;
}

struct Print3dSplit : SessionFixture
{
    // Without connectors the volumes of the pieces are plain box volumes. A test that wants
    // joinery raises the count itself.
    Print3dSplit() { props->joinery_n_joins->set(0); }
};

}  // namespace

TEST_F(Print3dSplit, AutoSplitReplacesTheCurrentAssemblyByItsPieces)
{
    // X is 400 long on a bed 285 long: two pieces of 200.
    const Ref<Assembly> x = assembly("X", {block_object(V3(0, 0, 0), V3(400, 100, 100))});
    // Y and Z fit the bed and must survive the split. They also make the resulting order visible.
    const Ref<Assembly> y = assembly("Y", {block_object(V3(0, 0, 0), V3(10, 10, 10))});
    const Ref<Assembly> z = assembly("Z", {block_object(V3(0, 0, 0), V3(10, 10, 10))});
    show({x, y, z}, "X");
    ::testing::internal::CaptureStdout();
    session->auto_split();
    ::testing::internal::GetCapturedStdout();
    // The untouched assemblies come first and the pieces are appended. Z ahead of Y is what
    // results when the last entry fills the place X left, so the order of the others is not kept.
    EXPECT_EQ(names_of(session->assemblies()), (std::vector<std::string>{"Z", "Y", "X-split-1", "X-split-2"}));
    EXPECT_EQ(session->current_assembly(), "X-split-1");
    // The pieces stand at indices 2 and 3. Each holds 200 x 100 x 100 = 2,000,000, and together
    // they make up the whole of X.
    for (size_t k = 2; k < 4; ++k) {
        const auto objects = session->assemblies()[k]->objects();
        ASSERT_EQ(objects.size(), 1u);
        objects[0]->mesh->pull();
        EXPECT_NEAR(objects[0]->mesh->get()->volume(), 200 * 100 * 100, 1e-3);
    }
    // A single undo must also restore the old order, which the split had changed.
    session->undo();
    EXPECT_EQ(session->assemblies(), (Assemblies{x, y, z}));
}

TEST_F(Print3dSplit, AutoSplitOfAnAssemblyThatFitsChangesNothing)
{
    const Ref<Assembly> x = assembly("X", {block_object(V3(0, 0, 0), V3(10, 10, 10))});
    show({x}, "X");
    // This list is compared as well, because a split with nothing to do must leave both lists as
    // they were.
    const Assemblies before = session->old_assemblies();
    session->auto_split();
    EXPECT_EQ(session->assemblies(), (Assemblies{x}));
    EXPECT_EQ(session->old_assemblies(), before);
}

TEST_F(Print3dSplit, AcceptingASplitWithoutAPickIsRefused)
{
    const Ref<Assembly> x = assembly("X", {block_object(V3(0, 0, 0), V3(40, 40, 40))});
    show({x}, "X");
    session->selected->set(Selection("X", {0}));
    // This only enters the split mode. The cut waits for accept(), which needs a picked plane, and
    // none is set here.
    session->manual_split();
    EXPECT_EQ(session->mod_mode(), quill::mod_split);
    EXPECT_EQ(what_of<std::runtime_error>([&] { session->accept(); }),
              "Print3d::accept_split: no splitting plane defined, need to shift-click on the selection");
    EXPECT_EQ(session->assemblies(), (Assemblies{x}));
    session->abandon();
}

TEST_F(Print3dSplit, ManualSplitOfOneObjectPutsTheFarSideInANewAssembly)
{
    // Overrides the zero set by the fixture, so that this cut gets one connector.
    props->joinery_n_joins->set(1);
    const Ref<Assembly> x = assembly("X", {block_object(V3(0, 0, 0), V3(40, 40, 40))});
    show({x}, "X");
    session->selected->set(Selection("X", {0}));
    session->manual_split();
    // Stands in for the shift-click by setting the pick directly. It has to follow manual_split(),
    // which starts the modification whose union is picked here.
    session->picked_object = session->modified_selected_union;
    // The unrotated frame gives a horizontal plane through its origin, here z = 20, which halves
    // the cube of 40.
    session->picked_frame = Frame<V3>(V3(20, 20, 20), quill::Rotation());
    ::testing::internal::CaptureStdout();
    session->accept();
    ::testing::internal::GetCapturedStdout();
    // Unlike the automatic split, X stays in the list under its own name with the near side, and
    // only the far side gets a numbered name.
    EXPECT_EQ(names_of(session->assemblies()), (std::vector<std::string>{"X", "X-split-1"}));
    EXPECT_EQ(session->current_assembly(), "X-split-1");
    double volume = 0;
    size_t objects = 0;
    for (const auto& a : session->assemblies()) {
        const auto list = a->objects();
        ASSERT_FALSE(list.empty());
        // Only the first object of each assembly is measured, which is the half itself. The
        // connector is counted below but its volume is left out.
        list[0]->mesh->pull();
        volume += list[0]->mesh->get()->volume();
        objects += list.size();
    }
    // One male connector beside one of the halves, its socket in the other.
    EXPECT_EQ(objects, 3u);
    // The tolerance of one per cent, 640 of 64,000, leaves room for the socket cut out of one
    // half.
    EXPECT_NEAR(volume, 40 * 40 * 40, 0.01 * 40 * 40 * 40);
    session->undo();
    EXPECT_EQ(session->assemblies(), (Assemblies{x}));
}

TEST_F(Print3dSplit, SplitObjectWithAPlaneThatMissesGivesTheObjectAlone)
{
    const Ref<Print3dObject> o = block_object(V3(0, 0, 0), V3(10, 10, 10));
    ::testing::internal::CaptureStdout();
    // Calls the splitting function directly, with no session mode or pick. The plane z = 50 passes
    // well above the box, whose top is at z = 10.
    const auto [kept, other] = quill::split_object(*o, Frame<V3>(V3(0, 0, 50), quill::Rotation()),
                                                   *session->joinery_male_mesh(), *session->joinery_female_mesh(),
                                                   *props);
    ::testing::internal::GetCapturedStdout();
    ASSERT_EQ(kept.size(), 1u);
    // Even an uncut object comes back as a new one, so the caller never receives its own input.
    EXPECT_NE(kept[0].get(), o.get());
    kept[0]->mesh->pull();
    // Twelve triangles are two for each side of a box, so the missed cut added no faces.
    EXPECT_EQ(kept[0]->mesh->get()->n_faces(), 12u);
    EXPECT_TRUE(other.empty());
}

TEST_F(Print3dSplit, ManualSplitOfThreeObjectsCutsEachAndPutsTheFarSidesInANewAssembly)
{
    // Two touching coarse bars standing 80 high, cut at z = 20, and a thin
    // plate lying wholly below the plane: its far side has no vertex and is
    // not added. (Slender objects keep the offset of their union small.)
    const double bar_volume = 2 * 2 * 80;
    const Ref<Assembly> x =
        assembly("X", {block_object(V3(0, 0, 0), V3(2, 2, 80)), block_object(V3(2, 0, 0), V3(4, 2, 80)),
                       block_object(V3(0, 4, 0), V3(4, 5, 4))});
    show({x}, "X");
    // Recorded before the split, for comparison with the tree after the undo.
    const auto before = tree_of(session->assemblies());
    session->selected->set(Selection("X", {0, 1, 2}));
    session->manual_split();
    session->picked_object = session->modified_selected_union;
    // The origin lies on the face x = 2 that the bars share, so one pick has to cut both of them.
    session->picked_frame = Frame<V3>(V3(2, 1, 20), quill::Rotation());
    ::testing::internal::CaptureStdout();
    session->accept();
    ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(names_of(session->assemblies()), (std::vector<std::string>{"X", "X-split-1"}));
    EXPECT_EQ(session->current_assembly(), "X-split-1");
    const auto kept = session->assemblies()[0]->objects();
    const auto far = session->assemblies()[1]->objects();
    ASSERT_EQ(kept.size(), 3u);
    // Only the bars reach above z = 20. The plate ends at z = 4, so there are two far sides
    // against three kept objects.
    ASSERT_EQ(far.size(), 2u);
    const auto volume_of = [](const Ref<Print3dObject>& o) {
        o->mesh->pull();
        return o->mesh->get()->volume();
    };
    for (size_t k = 0; k < 2; ++k) {
        // Each bar keeps its part below the plane and gives the part above.
        EXPECT_NEAR(volume_of(kept[k]), bar_volume / 4, 1e-3 * bar_volume) << k;
        EXPECT_NEAR(volume_of(far[k]), 3 * bar_volume / 4, 1e-3 * bar_volume) << k;
        // The mesh was pulled by volume_of just above, so get() can be read directly. Both parts
        // must end exactly at the plane.
        EXPECT_NEAR(kept[k]->mesh->get()->bounding_box().max[2], 20, 1e-6) << k;
        EXPECT_NEAR(far[k]->mesh->get()->bounding_box().min[2], 20, 1e-6) << k;
    }
    // The plate keeps its full volume of 16 and its place as third object.
    EXPECT_NEAR(volume_of(kept[2]), 4 * 1 * 4, 1e-3 * 4 * 4);

    session->undo();
    EXPECT_EQ(tree_of(session->assemblies()), before);
}

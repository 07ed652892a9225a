// The session's assembly and file commands: splitting off a subset, moving
// objects between assemblies, deleting down to no assembly, loading a file
// that holds nothing, and saving what loads back.

#include "quill/output/ScopedTemporaryDirectory.h"

#include "SessionFixture.h"

#include <fstream>

namespace {

using print3dtest::Assemblies;
using print3dtest::session_box;
using print3dtest::SessionFixture;
using print3dtest::tree_of;
using print3dtest::V3;
using quill::Assembly;
using quill::Print3d;
using quill::Print3dObject;
using quill::Ref;
using Selection = Print3d::Selection;

// The two helpers serve the checks below: row() makes objects whose size and place are easy to
// work out by hand, and printed() turns a command's console text into a string to compare.
struct Print3dFiles : SessionFixture
{
    std::vector<Ref<Print3dObject>> row(int n)
    {
        std::vector<Ref<Print3dObject>> objects;
        // Box i is a cube of side 10 spanning x from 20i to 20i + 10, so neighbours stand 10 apart
        // and never touch.
        for (int i = 0; i < n; ++i) objects.push_back(session_box(V3(20.0 * i, 0, 0), V3(20.0 * i + 10, 10, 10)));
        return objects;
    }

    /// What the commands wrote while `f` ran.
    template <class F>
    std::string printed(F&& f)
    {
        // GoogleTest allows one stdout capture at a time, so f must not start its own.
        testing::internal::CaptureStdout();
        f();
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(Print3dFiles, MakeNewAssemblyTakesASubsetAndRefusesEverything)
{
    const Ref<Assembly> a = assembly("a", row(5));
    show({a}, "a");
    const auto tree = tree_of(assemblies());
    // All five indices are selected, which would leave nothing behind in a. The command must say
    // so and leave the assemblies alone, which the unchanged tree shows.
    session->selected->set(Selection("a", {0, 1, 2, 3, 4}));
    EXPECT_EQ(printed([&] { session->make_new_assembly(); }), "everything in assembly selected, quitting.\n");
    EXPECT_EQ(tree_of(assemblies()), tree);

    session->selected->set(Selection("a", {1, 3}));
    EXPECT_EQ(printed([&] { session->make_new_assembly(); }), "making new assembly for 2 objects.\n");
    ASSERT_EQ(session->assemblies().size(), 2u);
    EXPECT_EQ(session->current_assembly(), "a-subset-1");
    // Two of the five objects went to the new assembly, so three stay behind in a.
    EXPECT_EQ(session->get_assembly("a-subset-1")->objects().size(), 2u);
    EXPECT_EQ(session->get_assembly("a")->objects().size(), 3u);
    // The snapshot keeps the assembly as it was.
    EXPECT_EQ(tree_of(session->old_assemblies()), tree);
    session->undo();
    EXPECT_EQ(tree_of(assemblies()), tree);
}

TEST_F(Print3dFiles, MovingIntoTheSameAssemblyMovesNothingAndIntoAnotherEmptiesTheSource)
{
    const Ref<Assembly> a = assembly("a", row(3)), b = assembly("b", row(1));
    show({a, b}, "a");
    const auto tree = tree_of(assemblies());
    // The current assembly is still a when accept() runs, so source and destination are the same.
    // The empty orphans show that the pending selection was used up all the same.
    session->selected->set(Selection("a", {0, 2}));
    EXPECT_EQ(printed([&] { session->move_to_assembly(); }), "selected 2 objects for moving.\n");
    EXPECT_EQ(session->mod_mode(), quill::mod_move);
    session->accept();
    EXPECT_EQ(tree_of(assemblies()), tree);
    EXPECT_EQ(session->orphans, Selection("a", {}));

    // Every object of b into a: b goes, with its name.
    session->update_allowed_assembly_names("b");
    session->selected->set(Selection("b", {0}));
    session->move_to_assembly();
    // The destination is the assembly that is current at accept(), not at move_to_assembly(), so
    // it is switched between the two calls.
    session->current_assembly->set("a");
    session->accept();
    ASSERT_EQ(session->assemblies().size(), 1u);
    EXPECT_EQ(session->assemblies()[0]->objects().size(), 4u);
    EXPECT_EQ(session->current_assembly->allowed(), std::vector<std::string>{"a"});
    // The result holds 3 + 1 = 4 objects, yet the Refs taken at the start still hold 3 and 1: the
    // move works on copies and leaves the originals to the snapshot.
    EXPECT_EQ(a->objects().size(), 3u);
    EXPECT_EQ(b->objects().size(), 1u);
}

TEST_F(Print3dFiles, DeletingEveryObjectOfTheOnlyAssemblyLeavesNone)
{
    show({assembly("a", row(2))}, "a");
    session->selected->set(Selection("a", {0, 1}));
    session->delete_selection();
    EXPECT_TRUE(session->assemblies().empty());
    EXPECT_EQ(session->current_assembly(), "None");
    session->undo();
    EXPECT_EQ(session->assemblies().size(), 1u);
    EXPECT_EQ(session->assemblies()[0]->objects().size(), 2u);
}

TEST_F(Print3dFiles, LoadingAnEmptyFileAbandonsThePreviewAndChangesNothingElse)
{
    const quill::ScopedTemporaryDirectory dir;
    const std::string empty = dir.path() + "/empty.stl";
    // Opening and closing the stream at once leaves a file of zero bytes.
    std::ofstream(empty).close();
    show({assembly("a", row(2))}, "a");
    const auto tree = tree_of(assemblies());
    session->selected->set(Selection("a", {0}));
    session->move_to_assembly();
    // Taken after the move has begun, so that the later comparison covers only what the load does
    // to the snapshot.
    const auto old_tree = tree_of(session->old_assemblies());
    // The reader may refuse the file with its error; either way the pending
    // change is gone and the assemblies stay.
    try {
        session->load_mesh(empty);
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("empty.stl"), std::string::npos) << e.what();
    }
    EXPECT_EQ(session->mod_mode(), quill::mod_none);
    EXPECT_EQ(tree_of(assemblies()), tree);
    EXPECT_EQ(tree_of(session->old_assemblies()), old_tree);
    EXPECT_EQ(session->current_assembly(), "a");
}

TEST_F(Print3dFiles, SavedMeshesLoadBack)
{
    const quill::ScopedTemporaryDirectory dir;
    show({assembly("a", row(2))}, "a");
    session->save_file_type->set(".amf");
    session->save_meshes(dir.path() + "/plate");
    session->load_mesh(dir.path() + "/plate-assembly-0.amf");
    // Loading appends an assembly beside the one already shown, so the loaded one is at index 1
    // and becomes current.
    ASSERT_EQ(session->assemblies().size(), 2u);
    const Ref<Assembly> loaded = session->assemblies()[1];
    EXPECT_EQ(session->current_assembly(), loaded->name);
    ASSERT_EQ(loaded->objects().size(), 2u);
    double volume = 0;
    for (const Ref<Print3dObject>& o : loaded->objects()) {
        o->mesh->pull();
        volume += o->mesh->get()->volume();
    }
    // Two cubes of 10 x 10 x 10 give 2 * 1000 = 2000, and the second one ends at x = 20 + 10 = 30.
    EXPECT_NEAR(volume, 2000.0, 1e-6);
    EXPECT_NEAR(loaded->bounding_box().max[0], 30.0, 1e-6);
}

}  // namespace

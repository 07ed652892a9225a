// Variable mesh offsets on a coarse box: nothing moves for an all-zero
// offset, the spacing comes from the cell budget when unset or too fine,
// the grown side is solid and the rest keeps its vertices, wrong offsets are
// refused, and the debug meshes are written only with PRINT3D_DEBUG.

#include "quill/Levelset.h"
#include "quill/Debug.h"
#include "quill/thickness/MeasuringMesh.h"
#include "quill/session/Print3dDebug.h"
#include "quill/thickness/VariableOffset.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program. It stands at global scope because inside the
// unnamed namespace it would declare a different variable.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using print3dtest::add_box;
using print3dtest::V3;
using quill::make_ref;
using quill::Ref;
using quill::TriMesh;
using Offsets = quill::Field<double, OpenMesh::VertexHandle>;

// A 2 x 2 x 2 box of 12 triangles, its measuring mesh at edge length 0.25,
// and offset 0.2 on the measuring vertices with x > 1.5 (the +x side).
struct GrownBox
{
    Ref<TriMesh> mesh;
    Ref<TriMesh> hires;
    Ref<quill::TriangleTree> tree;
    // Indexed by the vertices of hires, not by those of mesh.
    Offsets offset;
};

// Remeshing prints messages, so the output is captured and dropped. GoogleTest allows one stdout
// capture at a time.
GrownBox make_grown_box()
{
    const auto mesh = make_ref<TriMesh>();
    add_box(*mesh, V3(0, 0, 0), V3(2, 2, 2));
    testing::internal::CaptureStdout();
    const auto [hires, tree] = quill::remesh_for_thickening(*mesh, 0.25, 100000);
    testing::internal::GetCapturedStdout();
    Offsets offset(static_cast<int>(hires->n_vertices()));
    for (const auto v : hires->vertices())
        offset[v] = hires->X()[v.idx()][0] > 1.5 ? 0.2 : 0.0;
    return GrownBox{mesh, hires, tree, offset};
}

// Built on first use and then shared by the tests of this process, so it is const. Callers fetch
// it before starting their own capture, because building it starts one, and a nested capture would
// abort the run.
const GrownBox& grown_box()
{
    static const GrownBox box = make_grown_box();
    return box;
}

TEST(VariableMeshOffset, AllZeroOffsetGivesACopyAndSaysNothingOfAMaximum)
{
    const GrownBox& b = grown_box();
    // A field made from a size alone holds zeros.
    const Offsets zero(static_cast<int>(b.hires->n_vertices()));
    testing::internal::CaptureStdout();
    const auto envelope = quill::variable_mesh_offset_envelope(*b.hires, zero, -1, 20000);
    const auto result = quill::csg_variable_mesh_offset(*b.mesh, *b.hires, *b.tree, zero, -1, 20000);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(envelope);
    EXPECT_EQ(out.find("maximum offset = "), std::string::npos) << out;
    // The result has to be a separate mesh even though nothing moved, and its vertices must equal
    // the original's exactly, in the same order.
    EXPECT_NE(result.get(), b.mesh.get());
    ASSERT_EQ(result->n_vertices(), b.mesh->n_vertices());
    EXPECT_EQ(result->n_faces(), b.mesh->n_faces());
    for (int i = 0; i < static_cast<int>(b.mesh->n_vertices()); ++i)
        EXPECT_EQ(result->X()[i], b.mesh->X()[i]);
}

// A spacing to ask for, and whether the offset code is expected to replace it with one of its own.
struct Spacing
{
    double asked;
    bool chosen;
};

TEST(VariableMeshOffset, UnsetOrTooFineSpacingComesFromTheCellBudget)
{
    const GrownBox& b = grown_box();
    // A spacing of -1 counts as unset. At 1e-4 one edge of the box alone would span 2 / 0.0001 =
    // 20000 cells, as many as the whole budget. At 0.5 an edge spans four, so the request is kept.
    for (const Spacing& s : {Spacing{-1, true}, Spacing{1e-4, true}, Spacing{0.5, false}}) {
        testing::internal::CaptureStdout();
        const auto envelope = quill::variable_mesh_offset_envelope(*b.hires, b.offset, s.asked, 20000);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_TRUE(envelope);
        // Position 0 means that the maximum is the first thing printed.
        EXPECT_EQ(out.find("maximum offset = 0.2\n"), 0u) << out;
        const size_t chosen = out.find("choosing spacing for maximally 20000 levelset cells: dx = ");
        EXPECT_EQ(chosen != std::string::npos, s.chosen) << out;
        if (s.chosen) {
            // The budget allows cells finer than 0.5, so a chosen spacing that is no smaller would
            // waste it.
            EXPECT_LT(envelope->dx(), 0.5) << out;
        } else {
            EXPECT_EQ(envelope->dx(), 0.5);
        }
        EXPECT_NE(out.find("envelope ls has dx = "), std::string::npos) << out;
    }
}

TEST(VariableMeshOffset, GrownSideIsSolidAndTheRestKeepsItsVertices)
{
    const GrownBox& b = grown_box();
    testing::internal::CaptureStdout();
    const auto result = quill::csg_variable_mesh_offset(*b.mesh, *b.hires, *b.tree, b.offset, -1, 20000);
    testing::internal::GetCapturedStdout();
    // A volume is only meaningful for a closed surface, so this comes before the volume checks.
    EXPECT_FALSE(result->has_boundary());
    // 0.2 added on the +x face and on the sides' last half unit (about
    // 2.4 x 2.4 x 0.2 + 4 x 2 x 0.5 x 0.2), nothing taken away.
    EXPECT_GT(result->volume(), 8 + 1.6);
    // The estimate above comes to 1.152 + 0.8 = 1.952, and the bounds of 1.6 and 2.4 leave room on
    // both sides for rounded edges and the grid's coarseness.
    EXPECT_LT(result->volume(), 8 + 2.4);
    EXPECT_NEAR(result->bounding_box().max[0], 2.2, 0.05);
    EXPECT_EQ(result->bounding_box().min[0], 0);
    // The corners at x = 0 are still there, bit for bit.
    int kept = 0;
    // Counts exact matches over all vertices of the result: a lost or shifted corner lowers the
    // sum, a duplicated one raises it.
    for (const V3& corner : {V3(0, 0, 0), V3(0, 2, 0), V3(0, 0, 2), V3(0, 2, 2)})
        for (const V3& x : result->X())
            kept += x == corner;
    EXPECT_EQ(kept, 4);
    // One shell: the grown side is solid, with no cavity inside the box.
    EXPECT_EQ(result->component_meshes().size(), 1u);
}

TEST(VariableMeshOffset, StitchedFormWeldsTheGrownSideToTheUntouchedRest)
{
    const GrownBox& b = grown_box();
    testing::internal::CaptureStdout();
    // Takes the same box, offsets and cell budget as the test before it, so the same bounds on
    // volume and extent apply to this way of joining the grown side to the rest.
    const auto result = quill::stitched_variable_mesh_offset(*b.mesh, *b.hires, *b.tree, b.offset, -1, 20000, 2.0, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(" infinite vertices.\n"), std::string::npos) << out;
    EXPECT_FALSE(result->has_boundary());
    EXPECT_GT(result->volume(), 8 + 1.6);
    EXPECT_LT(result->volume(), 8 + 2.4);
    EXPECT_NEAR(result->bounding_box().max[0], 2.2, 0.05);
    int kept = 0;
    for (const V3& corner : {V3(0, 0, 0), V3(0, 2, 0), V3(0, 0, 2), V3(0, 2, 2)})
        for (const V3& x : result->X())
            kept += x == corner;
    EXPECT_EQ(kept, 4);
    testing::internal::CaptureStdout();
    // The stitched form must also hand back the plain box when no vertex has an offset.
    const Offsets zero(static_cast<int>(b.hires->n_vertices()));
    const auto copy = quill::stitched_variable_mesh_offset(*b.mesh, *b.hires, *b.tree, zero, -1, 20000, 2.0, 2);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(copy->n_faces(), b.mesh->n_faces());
}

TEST(VariableMeshOffset, NegativeOffsetsAndLengthMismatchesAreRefused)
{
    const GrownBox& b = grown_box();
    // The array is copied explicitly so that the -0.1 written below cannot reach the shared box,
    // whose offsets other tests read.
    Offsets negative = Offsets(b.offset.flat.copy());
    negative.flat[0] = -0.1;
    const Offsets short_field(3);
    // Returns the text of the failed assertion. Other exceptions pass through and fail the test.
    const auto message = [](auto&& call) {
        try {
            call();
        } catch (const quill::debug::assertion_error& e) {
            return std::string(e.what());
        }
        return std::string("no assertion");
    };
    testing::internal::CaptureStdout();
    // The level set calls need a spacing and a grid, so a valid envelope is made first from the
    // good offsets.
    const auto envelope = quill::variable_mesh_offset_envelope(*b.hires, b.offset, -1, 20000);
    const std::string negative_text =
        message([&] { quill::variable_mesh_offset_levelset(*b.tree, negative, envelope->dx(), envelope->grid); });
    const std::string length_text =
        message([&] { quill::variable_mesh_offset_levelset(*b.tree, short_field, envelope->dx(), envelope->grid); });
    const std::string envelope_text = message([&] { quill::variable_mesh_offset_envelope(*b.hires, short_field, -1, 20000); });
    testing::internal::GetCapturedStdout();
    // The messages are recognised by the text of the asserted condition, so rewording a condition
    // in the library means changing it here too.
    EXPECT_NE(negative_text.find("offset.flat.min() >= 0"), std::string::npos) << negative_text;
    EXPECT_NE(length_text.find("offset.size()==tree.mesh->nodes()"), std::string::npos) << length_text;
    EXPECT_NE(envelope_text.find("(int)hires.n_vertices()==offset.size()"), std::string::npos) << envelope_text;
}

// Run by the case below in a child process: grows the box in the folder
// named by THICKEN_DEBUG_FOLDER.
TEST(VariableMeshOffsetDebug, DISABLED_GrowInFolder)
{
    const char* folder = std::getenv("THICKEN_DEBUG_FOLDER");
    ASSERT_NE(folder, nullptr);
    // The parent looks for the debug meshes in this folder, and they are written relative to the
    // working directory.
    ASSERT_EQ(::chdir(folder), 0);
    const GrownBox& b = grown_box();
    quill::csg_variable_mesh_offset(*b.mesh, *b.hires, *b.tree, b.offset, -1, 5000);
    // Ends the child at once with status 0. If an assertion above fails, the test returns before
    // this line and GoogleTest makes the process end with a nonzero status.
    std::exit(0);
}

// Runs this same test program again with only the disabled case selected, and returns its exit
// status, or -1 if it could not be started, could not be waited for or was ended by a signal. A
// new process is needed because the debug switch is read at load.
int run_child(const std::string& folder, bool debug)
{
    const std::string program = fs::read_symlink("/proc/self/exe").string();
    std::vector<std::string> args = {program, "--gtest_filter=VariableMeshOffsetDebug.DISABLED_GrowInFolder",
                                     "--gtest_also_run_disabled_tests"};
    std::vector<std::string> env = {"THICKEN_DEBUG_FOLDER=" + folder, "ASAN_OPTIONS=detect_leaks=0"};
    if (debug)
        env.emplace_back("PRINT3D_DEBUG=");
    // The rest of the environment is passed on, without the two variables decided above. Otherwise
    // a PRINT3D_DEBUG set for the parent would reach the child that has to run without it.
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.rfind("PRINT3D_DEBUG=", 0) != 0 && entry.rfind("ASAN_OPTIONS=", 0) != 0)
            env.push_back(entry);
    }
    // These hold pointers into the strings of args and env, so neither vector may change from here
    // until the spawn. Both lists must end with a null pointer.
    std::vector<char*> argv, envp;
    for (std::string& a : args)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);
    for (std::string& e : env)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

TEST(VariableMeshOffsetDebug, DebugMeshesAppearOnlyWithTheSwitch)
{
    for (const bool debug : {true, false}) {
        // mkdtemp replaces the six X's in place, so it needs a writable string, and folder then
        // holds the real name.
        std::string folder = (fs::temp_directory_path() / "thicken-debug-XXXXXX").string();
        ASSERT_NE(::mkdtemp(&folder[0]), nullptr);
        EXPECT_EQ(run_child(folder, debug), 0);
        EXPECT_EQ(fs::exists(fs::path(folder) / "debug-thick-shell.om"), debug) << folder;
        EXPECT_EQ(fs::exists(fs::path(folder) / "debug-new-mesh.om"), debug) << folder;
        // Without the switch the child may leave no file at all, under these names or others.
        if (!debug)
            EXPECT_TRUE(fs::is_empty(folder));
        fs::remove_all(folder);
    }
}

}  // namespace

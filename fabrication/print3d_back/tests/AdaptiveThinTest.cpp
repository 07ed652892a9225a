// Thinning movable print objects against fixed ones on coarse CAD boxes: a
// box close to a fixed one loses what lies within the separation, a far one
// comes back as it was; empty lists do nothing; the overlap combination and
// the refinement bound.

#include "quill/BlockTree.h"
#include "quill/Levelset.h"
#include "quill/PropManager.h"
#include "quill/TriangleMesh.h"
#include "quill/Debug.h"
#include "quill/Rasterize.h"
#include "quill/TriMesh.h"
#include "quill/thickness/AdaptiveThin.h"
#include "quill/model/Print3dObject.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/Printer.h"
#include "quill/printers/PrinterSet.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using print3dtest::add_box;
using print3dtest::V3;
using quill::make_ref;
using quill::Print3dObject;
using quill::Ref;
using quill::TriMesh;

Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    const auto mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return mesh;
}

// Wraps the mesh in a new print object; the tests read it back through mesh_of, before and after a
// run.
Ref<Print3dObject> object_of(const Ref<TriMesh>& mesh)
{
    return make_ref<Print3dObject>(Ref<const TriMesh>(mesh), true);
}

// Pulls the object's mesh value before reading it. The Ref returned is the one the value holds, so
// comparing addresses tells whether a run put another mesh in its place.
Ref<TriMesh> mesh_of(const Print3dObject& object)
{
    object.mesh->pull();
    return object.mesh->get();
}

// One row of `inputs` per shape, four cells each. Row 0 is the first shape, and the rows after it
// are the others whose union it is cut with.
struct Overlap
{
    std::vector<std::vector<float>> inputs;
    std::vector<float> expected;
};

TEST(AdaptiveThin, OverlapIsTheFirstShapeWithinTheUnionOfTheOthers)
{
    // Each cell is max(first, min(others)), the level set form of an intersection with a union. In
    // the second row, cell 0 has first -5 and others 4 and -1: the union is -1, and max(-5, -1) =
    // -1. In cell 3 the others give -9, so the first shape's 3 wins.
    for (const Overlap& o : {
             Overlap{{{-1, -1, 2, 2}, {-3, 1, -3, 1}}, {-1, 1, 2, 2}},
             Overlap{{{-5, 0, -5, 3}, {4, 4, -2, -9}, {-1, 6, 8, -1}}, {-1, 4, -2, 3}},
             Overlap{{{0, 0, 0, 0}, {3, 2, 1, 0}, {2, 3, 0, 1}, {1, -1, 5, -5}}, {1, 0, 0, 0}},
         }) {
        std::vector<const float*> inputs;
        for (const auto& input : o.inputs)
            inputs.push_back(input.data());
        // Filled with 99, a value no row expects, so a cell that op_overlap leaves unwritten shows
        // up.
        std::vector<float> out(4, 99);
        quill::op_overlap(4, inputs, out.data());
        EXPECT_EQ(out, o.expected);
    }
}

struct Refinement
{
    int requested, blocks, used;
};

TEST(AdaptiveThin, RefinementIsLoweredUntilTheRefinedBlocksFit)
{
    // Refining a block by r makes r cubed blocks, and the rows put the limit at 300000. 300 blocks
    // at 10 give exactly 300000 and pass; 301 at 10 are too many, so 9 is used (301 x 729 =
    // 219429). Likewise 11111 x 27 = 299997 keeps 3, while 11112 x 27 = 300024 drops to 2. The
    // factor does not go below 1, even when the blocks alone exceed the limit.
    for (const Refinement& r :
         {Refinement{10, 400, 9}, Refinement{10, 300, 10}, Refinement{10, 301, 9}, Refinement{1, 400, 1},
          Refinement{1, 5000000, 1}, Refinement{5, 5000000, 1}, Refinement{3, 11111, 3}, Refinement{3, 11112, 2}}) {
        EXPECT_EQ(quill::refinement_factor(r.requested, r.blocks), r.used) << r.requested << " on " << r.blocks;
    }
}

TEST(AdaptiveThin, EmptyListsDoNothingAndWriteNothing)
{
    const auto moving = object_of(box({5, 0, 0}, {9, 4, 4}));
    const auto fixed = object_of(box({0, 0, 0}, {4, 4, 4}));
    const Ref<TriMesh> before = mesh_of(*moving);
    testing::internal::CaptureStdout();
    quill::adaptive_thin({moving}, {}, 0.5, 0.25, 0.001);
    quill::adaptive_thin({}, {fixed}, 0.5, 0.25, 0.001);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The address must be unchanged: an equal mesh set anew on the object would fail here.
    EXPECT_EQ(&*mesh_of(*moving), &*before);
}

// Compares extent and volume, not vertices or faces, so a mesh rebuilt with other triangles still
// passes if its shape is the same. The bounds must match exactly; the volume is a sum over faces
// and gets a rounding tolerance.
void expect_same_box(const TriMesh& a, const TriMesh& b, const char* what)
{
    for (int axis = 0; axis < 3; ++axis) {
        EXPECT_EQ(a.bounding_box().min[axis], b.bounding_box().min[axis]) << what;
        EXPECT_EQ(a.bounding_box().max[axis], b.bounding_box().max[axis]) << what;
    }
    EXPECT_NEAR(a.volume(), b.volume(), 1e-9) << what;
}

TEST(AdaptiveThin, NearObjectLosesTheSeparationAndAFarOneStaysAsItWas)
{
    // The near box starts 0.2 from the fixed one, well within the separation of 1, and the far one
    // starts 8 away.
    const double separation = 1.0, spacing = 0.25;
    const auto fixed_mesh = box({0, 0, 0}, {4, 4, 4});
    const auto near_mesh = box({4.2, 0.5, 0.5}, {8, 3.5, 3.5});
    const auto far_mesh = box({12, -20, 0}, {13, 20, 0.5});  // long thin triangles
    const auto fixed = object_of(fixed_mesh);
    const auto near = object_of(near_mesh);
    const auto far = object_of(far_mesh);
    testing::internal::CaptureStdout();
    quill::adaptive_thin({near, far}, {fixed}, separation, spacing, 0.001);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "thinning 2 objects against 1 fixed objects.\n");

    const auto thinned = mesh_of(*near);
    ASSERT_GT(thinned->n_faces(), 0u);
    // The cut face belongs at x = 5, give or take two cells of 0.25. The uncut face at 4.2 lies
    // outside that range, so an object left alone fails.
    EXPECT_NEAR(thinned->bounding_box().min[0], 4 + separation, 2 * spacing);
    // The side away from the fixed box must keep its input coordinate exactly, with no tolerance
    // for the spacing.
    EXPECT_EQ(thinned->bounding_box().max[0], 8);
    EXPECT_FALSE(thinned->has_boundary());
    expect_same_box(*mesh_of(*far), *far_mesh, "far object");
    expect_same_box(*mesh_of(*fixed), *fixed_mesh, "fixed object");
}

TEST(AdaptiveThin, PrinterFormReadsTheSeparationAndTheTable)
{
    const auto manager = make_ref<quill::PropManager>();
    const auto printers = make_ref<quill::PrinterSet>();
    const auto props = make_ref<quill::Print3dProps>(*manager, *printers);
    // This form takes the spacing from the property table instead of an argument, so it has to be
    // set before the call.
    props->thinning_spacing->set(0.25);
    const auto printer = make_ref<quill::Printer>("test printer");
    // Read from the printer and not written as a number, so the expected cut follows whatever the
    // printer gives.
    const double separation = printer->separation_threshold();
    const auto fixed = object_of(box({0, 0, 0}, {4, 4, 4}));
    const auto near = object_of(box({4.1, 0.5, 0.5}, {8, 3.5, 3.5}));
    testing::internal::CaptureStdout();
    quill::adaptive_thin({near}, {fixed}, *printer, *props);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "thinning 1 objects against 1 fixed objects.\n");
    EXPECT_NEAR(mesh_of(*near)->bounding_box().min[0], 4 + separation, 2 * 0.25);
}

TEST(AdaptiveThin, MeshFormCutsTheGrownFixedMesh)
{
    const auto fixed = box({0, 0, 0}, {4, 4, 4});
    const auto moving = box({3.5, 1, 1}, {9, 3, 3});  // reaches into the fixed box
    const auto far = box({20, 0, 0}, {21, 1, 1});
    // The spacing 0.25 comes before the separation 0.5 here, the reverse of the object form above.
    const auto cut = quill::thin_against(Ref<const TriMesh>(moving), Ref<const TriMesh>(fixed), 0.25, 0.5, 0.001);
    ASSERT_GT(cut->n_faces(), 0u);
    // The moving box begins at 3.5, inside the fixed one. Both the overlap and the separation must
    // go, which puts the new face at 4 + 0.5.
    EXPECT_NEAR(cut->bounding_box().min[0], 4.5, 0.5);
    EXPECT_EQ(cut->bounding_box().max[0], 9);
    const auto kept = quill::thin_against(Ref<const TriMesh>(far), Ref<const TriMesh>(fixed), 0.25, 0.5, 0.001);
    expect_same_box(*kept, *far, "far mesh");
    EXPECT_EQ(moving->bounding_box().min[0], 3.5) << "input changed";
}

// The refined form on the movable mesh's level set and the fixed meshes grown
// by the separation, all at spacing dx, with their trees; `fixed_dx` gives
// the fixed level sets another spacing.
Ref<const TriMesh> refined(const Ref<TriMesh>& movable, const std::vector<Ref<TriMesh>>& fixed, double dx,
                           double separation, int refinement, double fixed_dx, int drop_trees = 0)
{
    const auto topology = make_ref<quill::TriangleMesh>(movable->elements());
    // The last argument grows with the separation: three cells on top of it, so 2.0 for dx 0.5 and
    // separation 0.5.
    const Ref<const quill::Levelset<3>> target =
        quill::rasterize(*topology, movable->X(), dx, true, true, 3 * dx + separation);
    // The three lists run in parallel: entry i of each belongs to fixed mesh i, and they must end
    // up equally long unless a test drops trees on purpose.
    std::vector<Ref<const TriMesh>> meshes;
    std::vector<Ref<const quill::Levelset<3>>> grown;
    std::vector<Ref<const quill::BlockTree<3>>> trees;
    for (const Ref<TriMesh>& f : fixed) {
        meshes.push_back(f);
        const auto ls = quill::offset_levelset(*object_of(f), fixed_dx, separation);
        grown.push_back(ls);
        trees.push_back(quill::block_tree(*ls));
    }
    // Cuts `drop_trees` entries off the end. The second argument is only the filler resize asks
    // for; as the list never grows, it is not used. It is still evaluated, so an empty list needs
    // the other branch, because trees[0] would not exist. `drop_trees` must not exceed the number
    // of fixed meshes, or the unsigned size wraps around.
    trees.resize(trees.size() - drop_trees,
                 trees.empty() ? Ref<const quill::BlockTree<3>>(quill::block_tree(*target)) : trees[0]);
    return quill::adaptive_thin(Ref<const TriMesh>(movable), target, quill::block_tree(*target), meshes, grown, trees,
                                separation, refinement, 0.001);
}

TEST(AdaptiveThin, RefinedFormWithoutFixedMeshesGivesTheVeryMesh)
{
    const auto movable = box({0, 0, 0}, {2, 2, 2});
    testing::internal::CaptureStdout();
    const auto result = refined(movable, {}, 0.25, 0.5, 4, 0.25);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // With nothing to thin against, the input itself comes back, not a copy, so a caller that
    // changes the result changes the input too.
    EXPECT_EQ(&*result, &*movable);
}

TEST(AdaptiveThin, RefinedFormChecksSpacingsAndListsBeforeWriting)
{
    const auto movable = box({4.2, 0, 0}, {8, 4, 4});
    const auto fixed = box({0, 0, 0}, {4, 4, 4});
    struct Refusal
    {
        double fixed_dx;
        int drop_trees;
        const char* condition;
    };
    // The first row gives the fixed level set spacing 0.5 against the target's 0.25; the second
    // passes one fixed mesh and no tree. The conditions are compared as text with the assertion's
    // own expression, so renaming a variable there means changing it here.
    for (const Refusal& r :
         {Refusal{0.5, 0, "target_ls->dx == tls->dx"}, Refusal{0.25, 1, "fixed_meshes.size() == fixed_tree.size()"}}) {
        testing::internal::CaptureStdout();
        try {
            refined(movable, {fixed}, 0.25, 0.5, 2, r.fixed_dx, r.drop_trees);
            // Records the failure without leaving the loop, so the captured output below is still
            // collected before the next row starts capturing.
            ADD_FAILURE() << "accepted " << r.condition;
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ(e.condition(), r.condition);
        }
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << r.condition;
    }
}

TEST(AdaptiveThin, RefinedFormCutsTheNearPartAtTheFineSpacing)
{
    const double separation = 0.5, dx = 0.5;
    const auto fixed = box({0, 0, 0}, {4, 4, 4});
    const auto movable = box({4.1, 0.5, 0.5}, {8, 3.5, 3.5});
    testing::internal::CaptureStdout();
    const auto result = refined(movable, {fixed}, dx, separation, 2, dx);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("adaptive thinning with 1 fixed meshes, separation 0.5, dx = 0.5\n"), std::string::npos) << out;
    // The block counts depend on the rasterization, so only the text around them is matched; the
    // refinement, used and requested, is checked in full.
    EXPECT_NE(out.find("refining levelset with "), std::string::npos) << out;
    EXPECT_NE(out.find(", refinement 2 (requested 2), "), std::string::npos) << out;
    ASSERT_GT(result->n_faces(), 0u);
    EXPECT_NEAR(result->bounding_box().min[0], 4 + separation, dx);
    EXPECT_EQ(result->bounding_box().max[0], 8);
    EXPECT_FALSE(result->has_boundary());
    // What is left: the box from the separation on, 3.5 x 3 x 3.
    EXPECT_NEAR(result->volume(), 3.5 * 9, 9 * dx);
}

TEST(AdaptiveThin, RefinedFormLeavesAFarMeshAsItWas)
{
    const auto fixed = box({0, 0, 0}, {4, 4, 4});
    const auto far = box({10, -20, 0}, {11, 20, 0.5});  // long thin triangles
    testing::internal::CaptureStdout();
    const auto result = refined(far, {fixed}, 0.5, 0.5, 10, 0.5);
    const std::string out = testing::internal::GetCapturedStdout();
    // The gap is 6 against a separation of 0.5, so no block needs refining and the requested 10
    // stands. Unlike a run without fixed meshes, this one still writes its report.
    EXPECT_NE(out.find("refining levelset with 0 blocks, refinement 10 (requested 10), 0 new blocks.\n"),
              std::string::npos)
        << out;
    expect_same_box(*result, *far, "far mesh");
}

}  // namespace

// Thin parts cut out of coarse CAD boxes: a thick block, a long bar of thin
// sliver triangles, an isolated plate, and a fin grown into a block, in the
// level-set form, the numeric form on a print object and the printer form.

#include "quill/Levelset.h"
#include "quill/TriMesh.h"
#include "quill/TriangleMesh.h"
#include "quill/Debug.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/model/Print3dObject.h"
#include "quill/printers/Printer.h"
#include "quill/thickness/ThinParts.h"
#include "quill/Rasterize.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using print3dtest::add_box;
using print3dtest::V3;
using quill::Levelset;
using quill::make_ref;
using quill::Ptr;
using quill::Ref;
using quill::TriMesh;

Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    const auto mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return mesh;
}

// A 0.2 thick fin standing 20 out of a 10 block, as one closed shell.
Ref<TriMesh> fin_on_block()
{
    return quill::csg_union(*box({0, 0, 0}, {10, 10, 10}), *box({4.9, 1, 8}, {5.1, 9, 30}));
}

Ref<Levelset<3>> levelset_of(const TriMesh& mesh, double dx)
{
    const auto topology = make_ref<quill::TriangleMesh>(mesh.elements());
    return quill::rasterize(*topology, mesh.X(), dx, true, false, -1);
}

Ref<TriMesh> thin_of(const Ref<TriMesh>& mesh, double dx, double threshold)
{
    return quill::thin_parts(Ref<const TriMesh>(mesh), dx, threshold, Ptr<const Levelset<3>>());
}

struct ThickCase
{
    const char* name;
    V3 lo, hi;
    double dx, threshold;
};

TEST(ThinParts, MeshesThickerThanTheThresholdHaveNone)
{
    for (const ThickCase& c : {ThickCase{"block", {0, 0, 0}, {10, 10, 10}, 0.5, 2.0},
                               ThickCase{"bar of slivers", {-15, 0, 0}, {15, 3, 3}, 0.4, 2.0}}) {
        const auto mesh = box(c.lo, c.hi);
        const auto thin = thin_of(mesh, c.dx, c.threshold);
        EXPECT_EQ(thin->n_vertices(), 0u) << c.name;
        EXPECT_EQ(mesh->n_faces(), 12u) << c.name << ": input changed";
    }
}

TEST(ThinParts, IsolatedPlateIsThinWhole)
{
    const auto plate = box({0, 0, 0}, {10, 10, 0.2});
    const auto thin = thin_of(plate, 0.5, 2.0);
    ASSERT_GT(thin->n_faces(), 0u);
    const auto b = thin->bounding_box();
    for (int a = 0; a < 3; ++a) {
        EXPECT_NEAR(b.min[a], plate->bounding_box().min[a], 1e-9);
        EXPECT_NEAR(b.max[a], plate->bounding_box().max[a], 1e-9);
    }
}

TEST(ThinParts, FinOnABlockGivesTheFinWithACollarDownToTheBlock)
{
    const double dx = 0.25, threshold = 2.0;
    const double h = threshold * 0.5 * 1.01;
    const double m = quill::band_margin(dx);
    const auto mesh = fin_on_block();
    const auto thin = thin_of(mesh, dx, threshold);
    ASSERT_GT(thin->n_faces(), 0u);
    const auto b = thin->bounding_box();
    // Thin material starts 2h + m above the block core's top (10 - h); the
    // collar reaches h + m below that.
    const double core_reach = 10 - h + 2 * h + m;
    EXPECT_NEAR(b.min[2], core_reach - (h + m), 2 * dx);
    EXPECT_NEAR(b.max[2], 30, 1e-9);
    // Where the fin meets the block the collar takes block material within
    // h + m of the thin material, no farther.
    const double collar = h + m;
    EXPECT_GE(b.min[0], 4.9 - collar);
    EXPECT_LE(b.max[0], 5.1 + collar);
    EXPECT_GE(b.min[1], 1 - collar);
    EXPECT_LE(b.max[1], 9 + collar);
    EXPECT_LT(b.max[0] - b.min[0], 1.0) << "the block came along";
}

TEST(ThinParts, GivenLevelSetMustHaveTheSpacingAndStaysUnchanged)
{
    const auto plate = box({0, 0, 0}, {10, 10, 0.2});
    const Ref<Levelset<3>> ls = levelset_of(*plate, 0.5);
    const auto before = ls->values.copy();
    const Ref<const TriMesh> mesh(plate);
    struct Refusal
    {
        double dx, threshold;
        const char* condition;
    };
    for (const Refusal& r : {Refusal{0.25, 2.0, "ls->dx == dx"}, Refusal{0.25, -1.0, "thin_threshold >= 0"},
                             Refusal{0.5, -1.0, "thin_threshold >= 0"}}) {
        try {
            quill::thin_parts(mesh, r.dx, r.threshold, Ptr<const Levelset<3>>(ls));
            ADD_FAILURE() << "accepted " << r.condition;
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ(e.condition(), r.condition);
        }
    }
    const auto thin = quill::thin_parts(mesh, 0.5, 2.0, Ptr<const Levelset<3>>(ls));
    EXPECT_GT(thin->n_faces(), 0u);
    ASSERT_EQ(ls->values.size(), before.size());
    for (int i = 0; i < before.size(); ++i) ASSERT_EQ(ls->values[i], before[i]) << "value " << i;
}

TEST(ThinParts, ObjectFormsCapTheSpacingAtHalfTheThreshold)
{
    const auto plate = box({0, 0, 0}, {10, 10, 0.2});
    const auto object = make_ref<quill::Print3dObject>(Ref<const TriMesh>(plate), true);
    const auto capped = quill::thin_parts(*object, 2.0, 100.0);
    const auto direct = thin_of(plate, 1.0, 2.0);
    EXPECT_EQ(capped->n_faces(), direct->n_faces());
    EXPECT_EQ(capped->n_vertices(), direct->n_vertices());
    const auto printer = make_ref<quill::Printer>("test printer");
    const auto by_printer = quill::thin_parts(*object, *printer, 100.0);
    const auto numeric = quill::thin_parts(*object, printer->thin_threshold(), 100.0);
    EXPECT_EQ(by_printer->n_faces(), numeric->n_faces());
    EXPECT_GT(numeric->n_faces(), 0u);
}

}  // namespace

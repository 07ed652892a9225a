// Thickening print objects: the settings the property forms pass on (the
// unset spacing among them), the level-set budget, the offset of a thinness,
// offsets measured on plates, and whole runs of the offset thickening on a
// coarse block with a thin fin, on a thick box, and out of memory.

#include "quill/PropManager.h"
#include "quill/Ray.h"
#include "quill/thickness/MeasuringMesh.h"
#include "quill/model/Print3dObject.h"
#include "quill/session/Print3dProps.h"
#include "quill/printers/PrinterSet.h"
#include "quill/printers/Printer.h"
#include "quill/thickness/Thickening.h"
#include "quill/amf_format/Metadata.h"

#include "TestBoxes.h"
#include "ThickenFixtures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <new>
#include <string>

namespace {

using print3dtest::add_box;
using print3dtest::V3;
using quill::make_ref;
using quill::Print3dObject;
using quill::Ref;
using quill::TriMesh;

struct PropertySpacing
{
    double spacing, thickness, passed;
};

TEST(AdaptiveThicken, PropertyFormPassesThicknessAndSpacing)
{
    // The property's default -1 (and 0) mean unset: half the threshold.
    for (const PropertySpacing& c : {PropertySpacing{0.3, 1.3, 0.3}, PropertySpacing{0.5, 1.5, 0.5},
                                     PropertySpacing{0.7, 1.5, 0.5}, PropertySpacing{-1.0, 1.5, 0.5},
                                     PropertySpacing{0.0, 1.5, 0.5}}) {
        const auto [thickness, spacing] = quill::thickening_thickness_and_spacing(1.0, c.spacing);
        EXPECT_DOUBLE_EQ(thickness, c.thickness) << c.spacing;
        EXPECT_DOUBLE_EQ(spacing, c.passed) << c.spacing;
    }
}

TEST(AdaptiveThicken, LevelsetSpacingIsRaisedOnlyPastTheBudget)
{
    // 2.5 T A / D^3 = 2.5 * 1 * 8 / 0.125 = 160 cells.
    testing::internal::CaptureStdout();
    EXPECT_EQ(quill::thickening_levelset_spacing(8, 1, 0.5, 160), 0.5);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    testing::internal::CaptureStdout();
    const double raised = quill::thickening_levelset_spacing(8, 1, 0.5, 20);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "increased levelset spacing to 1 (original 0.5), anticipated 160 cells.\n");
    EXPECT_DOUBLE_EQ(raised, 1.0);
}

struct Thinness
{
    double h, offset;
};

TEST(ComputeThickeningOffset, OffsetOfAThinness)
{
    const double c = 0.05, t = 2.0, k = t * 0.5 / (1 - (c - 0.001));
    for (const Thinness& v : {Thinness{1.0, 1.0}, Thinness{c - 0.001, 0.0}, Thinness{0.0, 0.0}, Thinness{0.02, 0.0},
                              Thinness{0.5, (0.5 - (c - 0.001)) * k}, Thinness{c, 0.001 * k}}) {
        EXPECT_NEAR(quill::offset_of_thinness(v.h, c, t), v.offset, 1e-15) << v.h;
    }
}

struct Plate
{
    double thickness, centre_offset;
};

TEST(ComputeThickeningOffset, PlatesGetTheOffsetOfTheirRayThinnessAndAThickBoxNone)
{
    const double t = 1.0, c = 0.05;
    // The rays start 1e-4 t inside the surface.
    const auto ray_offset = [&](double d) { return quill::offset_of_thinness(1 - (d - 1e-4 * t) / t, c, t); };
    for (const Plate& p : {Plate{0.1, ray_offset(0.1)}, Plate{0.5, ray_offset(0.5)}, Plate{1.5, 0.0}}) {
        const auto plate = make_ref<TriMesh>();
        add_box(*plate, V3(0, 0, 0), V3(6, 6, p.thickness));
        testing::internal::CaptureStdout();
        const auto [measure, tree] = quill::remesh_for_thickening(*plate, 0.3 * t, 100000);
        const auto offset = quill::compute_thickening_offset(*measure, *tree, t, c, t, 100, 1.0, 3 * t, 0.5 * t, 0.5 * t);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(offset.size(), static_cast<int>(measure->n_vertices()));
        int centre = 0;
        for (const auto v : measure->vertices()) {
            const V3 x = measure->X()[v.idx()];
            EXPECT_GE(offset[v], 0);
            EXPECT_LE(offset[v], t / 2 + 1e-12);
            if (std::abs(x[0] - 3) < 1 && std::abs(x[1] - 3) < 1) {
                EXPECT_NEAR(offset[v], p.centre_offset, 1e-9) << p.thickness;
                ++centre;
            }
        }
        EXPECT_GT(centre, 10) << p.thickness;
    }
}

Ref<Print3dObject> object_of(const Ref<TriMesh>& mesh)
{
    return make_ref<Print3dObject>(Ref<const TriMesh>(mesh), true);
}

struct Session
{
    Ref<quill::PropManager> manager = make_ref<quill::PropManager>();
    Ref<quill::PrinterSet> printers = make_ref<quill::PrinterSet>();
    Ref<quill::Print3dProps> props = make_ref<quill::Print3dProps>(*manager, *printers);
    Ref<quill::Printer> printer = make_ref<quill::Printer>("test printer");
};

// The thickness of the mesh along x through (y, z): from the first crossing
// seen from x = -1 to the first seen from x = 9.
double thickness_along_x(const quill::TriangleTree& tree, double y, double z)
{
    quill::Ray<V3> in(V3(-1, y, z), V3(1, 0, 0), 20);
    quill::Ray<V3> back(V3(9, y, z), V3(-1, 0, 0), 20);
    if (!tree.intersection(in, 1e-9) || !tree.intersection(back, 1e-9))
        return 0;
    return (9 - back.t_max) - (-1 + in.t_max);
}

TEST(AdaptiveThickenNew, ThinFinOnACoarseBlockBecomesThickAndTheRestStays)
{
    Session s;
    const double t = s.printer->thin_threshold();
    ASSERT_EQ(t, 1.0);
    s.props->thicken_max_cells->set(40000);
    s.props->thickening_smooth_iterations->set(100);
    const auto input = print3dtest::fin_block(0.3);
    ASSERT_GT(input->volume(), 0);
    OpenMesh::MPropHandleT<std::vector<quill::AMFMetadata>> metadata;
    input->add_property(metadata, "metadata");
    input->property(metadata) = {quill::AMFMetadata{"name", "fin block"}};
    const auto object = object_of(input);
    testing::internal::CaptureStdout();
    quill::adaptive_thicken_new(*object, *s.props, *s.printer);
    const std::string out = testing::internal::GetCapturedStdout();
    object->mesh->pull();
    const Ref<TriMesh> result = object->mesh->get();
    EXPECT_NE(out.find("setting measurement edge length to 0.3\n"), std::string::npos) << out;
    EXPECT_NE(out.find("choosing spacing for maximally 40000 levelset cells"), std::string::npos) << out;
    EXPECT_FALSE(result->has_boundary());
    EXPECT_GT(result->volume(), input->volume());

    const auto tree = quill::triangle_tree(*result, 4);
    double thinnest = 1e9;
    for (double y = 0.5; y <= 2.5; y += 0.25)
        for (double z = 2.3; z <= 3.7; z += 0.2)
            thinnest = std::min(thinnest, thickness_along_x(*tree, y, z));
    EXPECT_GE(thinnest, 0.9 * t);

    // Farther than 2 t from the fin: the block's bottom corners and its outer
    // top edges, bit for bit.
    int kept = 0, far = 0;
    for (const V3& x : input->X()) {
        if (std::abs(x[0] - 4) < 2 + 0.15 + 1e-9 && x[2] > 0)
            continue;
        ++far;
        for (const V3& y : result->X())
            if (y == x) {
                ++kept;
                break;
            }
    }
    EXPECT_EQ(far, 8);
    EXPECT_EQ(kept, far);
    // What the mesh carried comes along.
    OpenMesh::MPropHandleT<std::vector<quill::AMFMetadata>> carried;
    ASSERT_TRUE(result->get_property_handle(carried, "metadata"));
    ASSERT_EQ(result->property(carried).size(), 1u);
    EXPECT_EQ(result->property(carried)[0].data, "fin block");
}

TEST(AdaptiveThickenNew, ThickBoxKeepsItsVeryMesh)
{
    Session s;
    const auto cube = make_ref<TriMesh>();
    add_box(*cube, V3(0, 0, 0), V3(3, 3, 3));
    const auto object = object_of(cube);
    object->mesh->pull();
    const Ref<TriMesh> before = object->mesh->get();
    testing::internal::CaptureStdout();
    quill::adaptive_thicken_new(*object, *s.props, *s.printer);
    const std::string out = testing::internal::GetCapturedStdout();
    object->mesh->pull();
    EXPECT_EQ(object->mesh->get().get(), before.get());
    EXPECT_EQ(out.find("maximum offset"), std::string::npos) << out;
}

TEST(AdaptiveThickenNew, OutOfMemoryGivesUpAndLeavesTheObject)
{
    const auto plate = make_ref<TriMesh>();
    add_box(*plate, V3(0, 0, 0), V3(4, 4, 0.2));
    const auto object = object_of(plate);
    object->mesh->pull();
    const Ref<TriMesh> before = object->mesh->get();
    quill::ThickeningServices services;
    int calls = 0;
    services.variable_offset = [&](const TriMesh&, const TriMesh&, const quill::TriangleTree&,
                                   quill::RawField<const double, OpenMesh::VertexHandle>, double,
                                   int) -> Ref<TriMesh> {
        ++calls;
        throw std::bad_alloc();
    };
    testing::internal::CaptureStdout();
    quill::adaptive_thicken_new(*object, 1.0, 0.3, 100000, 1.0, 0.5, 0.5, 0.05, -1, 200000, 50, 1.0, 3.0, services);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(calls, 1);
    EXPECT_NE(out.find("Out of memory in new adaptive thickening.  Just give up for now.\n"), std::string::npos)
        << out;
    object->mesh->pull();
    EXPECT_EQ(object->mesh->get().get(), before.get());
    EXPECT_EQ(before->n_faces(), 12u);
}

TEST(AdaptiveThicken, UnsetSpacingOnTheLevelsetFormThickensTheFin)
{
    Session s;
    ASSERT_EQ(s.props->thickening_spacing(), -1.0);
    s.props->thicken_max_cells->set(40000);
    const auto input = print3dtest::fin_block(0.3);
    const auto object = object_of(input);
    testing::internal::CaptureStdout();
    quill::adaptive_thicken(*object, *s.props, *s.printer);
    testing::internal::GetCapturedStdout();
    object->mesh->pull();
    const Ref<TriMesh> result = object->mesh->get();
    EXPECT_FALSE(result->has_boundary());
    EXPECT_GT(result->volume(), input->volume() + 0.3);
}

}  // namespace

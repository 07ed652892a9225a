// Three-dimensional slices: slabs of slice_depth stacked along the normal,
// each with its section as flat parts and the slab's own mesh; the depth
// list, the plane each slab is represented on, skipped slabs and their
// indices, flat and thin models, and spacings that cannot stack slabs.

#include "fab/slicer/slice3d.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerTestUtil.h"
#include "fab/basics/bounding_box.h"
#include "fab/slicer/mesh_slicer.h"

using namespace quillfab;
using namespace slicertest;

namespace {

std::vector<boost::shared_ptr<sliceThreeD_t>> slabs(const quill::TriMesh& mesh, double depth)
{
    auto tree = tree_of(mesh);
    auto props = slicer_props();
    props->set_prop<double>("slice_depth", depth);
    return slicer::slice3d(*tree, mesh, *props, slicer::slice_frame(Vec3(0, 0, 1), Vec3(0, 1, 0)));
}

}  // namespace

TEST(Slice3dTest, SlabsOfUserModels)
{
    struct Case
    {
        const char* name;
        std::function<quill::Ref<quill::TriMesh>()> model;
        double depth;
        std::vector<int> indices;
        std::vector<double> depths;     // the plane each slice is represented on
        std::vector<double> slab_low;   // each slab's own extent along the normal
        std::vector<double> slab_high;
        std::function<double(double)> area;
        double tolerance;
    };
    const std::vector<Case> cases = {
        {"unit cube at 0.3", [] { return box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1)); }, 0.3, {0, 1, 2, 3},
         {0.3, 0.6, 0.9, 0.9}, {0, 0.3, 0.6, 0.9}, {0.3, 0.6, 0.9, 1}, [](double) { return 1.0; }, 1e-7},
        {"unit cube at 0.25: 1.0 is no depth", [] { return box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1)); }, 0.25,
         {0, 1, 2, 3}, {0.25, 0.5, 0.75, 0.75}, {0, 0.25, 0.5, 0.75}, {0.25, 0.5, 0.75, 1},
         [](double) { return 1.0; }, 1e-7},
        {"coarse CAD box", [] { return box_mesh(Vec3(-2, -1, 0), Vec3(2, 1, 1.2)); }, 0.5, {0, 1, 2},
         {0.5, 1.0, 1.0}, {0, 0.5, 1.0}, {0.5, 1.0, 1.2}, [](double) { return 8.0; }, 1e-7},
        {"sphere", [] { return sphere_mesh(48, 96, 1.0); }, 0.5, {0, 1, 2, 3}, {-0.5, 0, 0.5, 0.5},
         {-1, -0.5, 0, 0.5}, {-0.5, 0, 0.5, 1}, [](double h) { return M_PI * (1 - h * h); }, 0.01},
        // Two shells with a gap: the slabs in the gap have no section and
        // their indices are skipped.
        {"stacked shells with a gap",
         [] {
             auto m = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
             add_box(*m, Vec3(0, 0, 2), Vec3(1, 1, 3));
             return m;
         },
         0.5, {0, 1, 4, 5}, {0.5, 1, 2.5, 2.5}, {0, 0.5, 2, 2.5}, {0.5, 1, 2.5, 3}, [](double) { return 1.0; }, 1e-7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = c.model();
        testing::internal::CaptureStderr();
        const auto slices = slabs(*mesh, c.depth);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_NE(err.find("slices = " + std::to_string(c.indices.size()) + "\n"), std::string::npos) << err;
        ASSERT_EQ(slices.size(), c.indices.size());
        for (size_t k = 0; k < slices.size(); ++k) {
            const sliceThreeD_t& s = *slices[k];
            EXPECT_EQ(s.index, c.indices[k]);
            EXPECT_EQ(s.name(), "slice-" + std::to_string(c.indices[k]));
            EXPECT_NEAR(s.depth, c.depths[k], 1e-9);
            double area = 0;
            for (const auto& part : s.parts) area += part_area(*part);
            EXPECT_NEAR(area, c.area(c.depths[k]), c.tolerance * c.area(c.depths[k]));
            ASSERT_TRUE(s.mesh);
            const box_t<3> box = bounding_box(*s.mesh);
            EXPECT_NEAR(box.min[2], c.slab_low[k], 1e-9);
            EXPECT_NEAR(box.max[2], c.slab_high[k], 1e-9);
            EXPECT_NE(s.mesh.get(), mesh.get());
        }
    }
}

TEST(Slice3dTest, ModelsWithoutASlab)
{
    struct Case
    {
        const char* name;
        std::function<quill::Ref<quill::TriMesh>()> model;
    };
    const std::vector<Case> cases = {
        // lo = hi: no depth at all.
        {"flat square",
         [] {
             auto m = quill::make_ref<quill::TriMesh>();
             auto a = m->add_vertex(quill::TriMesh::Point(0, 0, 0.5)), b = m->add_vertex(quill::TriMesh::Point(1, 0, 0.5));
             auto c = m->add_vertex(quill::TriMesh::Point(1, 1, 0.5)), d = m->add_vertex(quill::TriMesh::Point(0, 1, 0.5));
             m->add_face(a, b, c);
             m->add_face(a, c, d);
             return m;
         }},
        // One slab, sought on its bottom plane, where a closed model has no
        // cut: the model gives no slice.
        {"thinner than the slab", [] { return box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 0.1)); }},
        {"empty", [] { return quill::make_ref<quill::TriMesh>(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto mesh = c.model();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(slabs(*mesh, 0.3).empty());
        testing::internal::GetCapturedStderr();
    }
}

TEST(Slice3dTest, SlabDepthsThatAreNotPositiveAreRefused)
{
    auto mesh = box_mesh(Vec3(0, 0, 0), Vec3(1, 1, 1));
    for (double depth : {0.0, -0.3, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(depth);
        try {
            slabs(*mesh, depth);
            ADD_FAILURE() << "no error";
        } catch (const std::invalid_argument& e) {
            EXPECT_NE(std::string(e.what()).find("slice_depth"), std::string::npos) << e.what();
        }
    }
}

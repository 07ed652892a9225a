// Per-vertex thinness on coarse CAD boxes (twelve triangles, the sides of a
// plate long thin slivers), a plate standing on a block, and a sphere; the
// cleaning and smoothing passes; the inward ray measure.

#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Shapes.h"
#include "quill/thickness/ThinnessField.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

using print3dtest::add_box;
using print3dtest::V3;
using quill::Ref;
using quill::TriMesh;
using quill::VertexField;
using quill::make_ref;

Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    const auto mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return mesh;
}

struct ThinCase
{
    const char* name;
    V3 lo, hi;
    double dx, threshold;
    int sublevels;
    double expected;  // at every vertex
};

class ThinnessFieldCases : public testing::TestWithParam<ThinCase>
{
};

TEST_P(ThinnessFieldCases, EveryVertexGetsTheValueOfItsShape)
{
    const ThinCase& c = GetParam();
    const auto mesh = box(c.lo, c.hi);
    const VertexField field = quill::thinness_field(*mesh, c.dx, c.threshold, c.sublevels);
    ASSERT_EQ(field.size(), static_cast<int>(mesh->n_vertices()));
    for (const auto v : mesh->vertices()) EXPECT_EQ(field[v], c.expected) << c.name << " vertex " << v.idx();
}

INSTANTIATE_TEST_SUITE_P(
    CoarseBoxes, ThinnessFieldCases,
    testing::Values(ThinCase{"block far thicker than the threshold", {0, 0, 0}, {12, 12, 12}, 0.4, 2.0, 4, 0.0},
                    ThinCase{"block, two sublevels", {-3, -5, 1}, {7, 4, 9}, 0.3, 1.5, 2, 0.0},
                    ThinCase{"isolated plate far thinner than threshold/sublevels", {0, 0, 0}, {20, 20, 0.2}, 0.25,
                             4.0, 4, 1.0},
                    ThinCase{"isolated rod", {0, 0, 0}, {0.3, 0.3, 15}, 0.2, 6.0, 3, 1.0}),
    [](const testing::TestParamInfo<ThinCase>& info) { return std::to_string(info.index); });

TEST(ThinnessField, PlateOnABlockIsThinOnlyFarFromTheBlock)
{
    // A 0.2 thick fin standing 30 out of a 10 block: near the block the fin is
    // not counted thin, its far end is.
    auto mesh = box({0, 0, 0}, {10, 10, 10});
    add_box(*mesh, {4.9, 0, 10}, {5.1, 10, 40});
    const VertexField field = quill::thinness_field(*mesh, 0.25, 4.0, 4);
    for (const auto v : mesh->vertices()) {
        const auto p = mesh->point(v);
        EXPECT_GE(field[v], 0.0);
        EXPECT_LE(field[v], 1.0);
        if (p[2] <= 10) EXPECT_EQ(field[v], 0.0) << "block vertex " << v.idx();
        if (p[2] >= 40) EXPECT_EQ(field[v], 1.0) << "fin tip vertex " << v.idx();
    }
}

TEST(ThinnessField, RefusesTooFewSublevelsAndANegativeThreshold)
{
    const auto mesh = box({0, 0, 0}, {2, 2, 2});
    struct Refusal
    {
        double threshold;
        int sublevels;
        const char* condition;
    };
    for (const Refusal& r : {Refusal{1.0, 1, "sublevels >= 2"}, Refusal{-0.5, 4, "thin_threshold >= 0"},
                             Refusal{-0.5, 1, "thin_threshold >= 0"}}) {
        try {
            quill::thinness_field(*mesh, 0.25, r.threshold, r.sublevels);
            ADD_FAILURE() << "accepted " << r.condition;
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ(e.condition(), r.condition);
        }
    }
    // A zero threshold erodes nothing and is accepted.
    const VertexField field = quill::thinness_field(*mesh, 0.25, 0.0, 2);
    for (const auto v : mesh->vertices()) EXPECT_EQ(field[v], 0.0);
}

TEST(CleanThinnessField, EmptyFieldComesBackAsIs)
{
    const auto mesh = make_ref<TriMesh>();
    const VertexField empty(0);
    EXPECT_EQ(quill::clean_thinness_field(*mesh, empty, 0.5, 1.0).size(), 0);
}

TEST(CleanThinnessField, NothingThinGivesZerosAndThinEverywhereIsRaisedToLevel)
{
    const auto mesh = quill::sphere_mesh(3, V3(0, 0, 0), 5.0);
    const int n = static_cast<int>(mesh->n_vertices());
    VertexField low(n), high(n);
    for (int i = 0; i < n; ++i) {
        low.flat[i] = 0.3 * (i % 3) / 2.0;  // at most 0.3, below level - 0.001
        high.flat[i] = 0.6 + 0.4 * (i % 5) / 4.0;
    }
    const VertexField none = quill::clean_thinness_field(*mesh, low, 0.5, 1.0);
    const VertexField all = quill::clean_thinness_field(*mesh, high, 0.5, 1.0);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(none.flat[i], 0.0);
        EXPECT_EQ(all.flat[i], std::max(0.5, high.flat[i]));
        EXPECT_EQ(high.flat[i], 0.6 + 0.4 * (i % 5) / 4.0) << "input changed";
    }
}

TEST(CleanThinnessField, OpeningRemovesASpeckAndKeepsALargePatch)
{
    // One thin vertex alone is a speck; a cap of the sphere is a region.
    const auto mesh = quill::sphere_mesh(4, V3(0, 0, 0), 10.0);
    const int n = static_cast<int>(mesh->n_vertices());
    VertexField field(n);
    int speck = -1;
    for (const auto v : mesh->vertices()) {
        const auto p = mesh->point(v);
        if (p[2] > 6) field[v] = 0.8;
        if (speck < 0 && p[2] < -9.9) speck = v.idx();
    }
    ASSERT_GE(speck, 0);
    field.flat[speck] = 0.9;
    const VertexField cleaned = quill::clean_thinness_field(*mesh, field, 0.5, 1.5);
    EXPECT_EQ(cleaned.flat[speck], 0.0);
    int kept = 0;
    for (const auto v : mesh->vertices()) {
        if (mesh->point(v)[2] > 8) {
            EXPECT_EQ(cleaned[v], 0.8);
            ++kept;
        }
    }
    EXPECT_GT(kept, 0);
}

TEST(SmoothThinnessField, NeverLowersAValueAndLeavesZeroBeyondReach)
{
    const auto mesh = quill::sphere_mesh(4, V3(0, 0, 0), 10.0);
    const int n = static_cast<int>(mesh->n_vertices());
    VertexField field(n);
    for (const auto v : mesh->vertices()) {
        const double z = mesh->point(v)[2];
        if (z > 7) field[v] = (z - 7) / 3;
    }
    const double reach = 3.0;
    const VertexField smooth = quill::smooth_thinness_field(*mesh, field, 25, 0.5, reach);
    int raised = 0;
    for (const auto v : mesh->vertices()) {
        EXPECT_GE(smooth[v], field[v]);
        const double z = mesh->point(v)[2];
        // The surface distance from z = 7 to a point of height z is at least
        // the chord, 7 - z over the sphere of radius 10 for z < 7.
        if (z < 7 - reach) EXPECT_EQ(smooth[v], 0.0) << "vertex " << v.idx() << " at z " << z;
        if (field[v] == 0 && smooth[v] > 0) ++raised;
    }
    EXPECT_GT(raised, 0) << "the pass changed nothing";
    const VertexField same = quill::smooth_thinness_field(*mesh, field, 0, 0.5, reach);
    for (int i = 0; i < n; ++i) EXPECT_EQ(same.flat[i], field.flat[i]);
}

TEST(SmoothThinnessField, FieldOfTheWrongSizeFails)
{
    const auto mesh = box({0, 0, 0}, {1, 1, 1});
    const VertexField shorter(3);
    EXPECT_THROW(quill::smooth_thinness_field(*mesh, shorter, 1, 0.5, 1.0), quill::debug::assertion_error);
}

struct RayCase
{
    const char* name;
    double threshold;
    double expected;  // at every node
};

TEST(RayThinnessField, LoneTriangleAndThinPlate)
{
    // A lone triangle has nothing opposite: below T = 0.5 the full ray is
    // still shorter than T.
    const auto lone = make_ref<TriMesh>();
    lone->add_face(lone->add_vertex(TriMesh::Point(0, 0, 0)), lone->add_vertex(TriMesh::Point(4, 0, 0)),
                   lone->add_vertex(TriMesh::Point(0, 4, 0)));
    for (const RayCase& c : {RayCase{"T 0.25", 0.25, 1e-4 * (1 - 2 * 0.25)}, RayCase{"T 0.1", 0.1, 1e-4 * (1 - 0.2)},
                             RayCase{"T 0.5", 0.5, 0.0}, RayCase{"T 3", 3.0, 0.0}}) {
        const auto tree = quill::triangle_tree(*lone, 4);
        const auto values = quill::ray_thinness_field_weighted(*tree, c.threshold);
        ASSERT_EQ(values.size(), 3);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(values[i], c.expected, 1e-12) << c.name;
    }
    // A 0.1 plate: the big faces' rays cross it, the slivers on its sides
    // reach nothing within T = 1 and do not count.
    const auto plate = box({0, 0, 0}, {20, 20, 0.1});
    const auto tree = quill::triangle_tree(*plate, 4);
    const auto values = quill::ray_thinness_field_weighted(*tree, 1.0);
    for (int i = 0; i < values.size(); ++i) EXPECT_NEAR(values[i], 1 - (0.1 - 1e-4), 1e-9) << "node " << i;
}

TEST(ThinnessField, DenseSphereFarThickerThanTheThresholdIsAllZero)
{
    // 328k faces on a sphere of radius 8: the work follows the level set's
    // band around the surface, not the vertex count.
    const auto mesh = quill::sphere_mesh(7, V3(0, 0, 0), 8.0);
    const VertexField field = quill::thinness_field(*mesh, 0.5, 3.0, 3);
    for (const auto v : mesh->vertices()) ASSERT_EQ(field[v], 0.0) << "vertex " << v.idx();
}

}  // namespace

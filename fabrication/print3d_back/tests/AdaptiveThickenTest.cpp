// Thickening on level sets: the rebuilt cell values (fillet, sharp and plain
// unions), the medial axis's normal bound, and whole runs on coarse CAD
// boxes: nothing thin, and a thin fin on a block.

#include "quill/Levelset.h"
#include "quill/TriMesh.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/thickness/AdaptiveThicken.h"
#include "quill/thickness/ThinParts.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using print3dtest::add_box;
using print3dtest::V3;
using quill::make_ref;
using quill::Ref;
using quill::TriMesh;

// Builds a new mesh on each call, so two calls with the same corners give equal boxes that are
// still different objects, and the tests may compare addresses.
Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    const auto mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return mesh;
}

struct Angle
{
    double degrees, threshold;
};

// The threshold is the distance between the tips of two unit normals at the given angle, 2
// sin(angle / 2): 60 degrees gives 2 x 0.5 = 1, and opposite normals give the largest value, 2.
TEST(AdaptiveThicken, NormalThresholdIsTheChordOfTheAngle)
{
    for (const Angle& a :
         {Angle{60, 1.0}, Angle{0, 0.0}, Angle{180, 2.0}, Angle{90, std::sqrt(2.0)}, Angle{120, std::sqrt(3.0)}}) {
        EXPECT_NEAR(quill::medial_normal_threshold(a.degrees), a.threshold, 1e-12) << a.degrees;
    }
}

struct Cell
{
    const char* name;
    float shape, tube, fillet, expected;
};

TEST(AdaptiveThicken, RebuiltValueOfACell)
{
    const float inf = std::numeric_limits<float>::infinity();
    // Negative values are inside. With fillet 0 and both inside, the result is -sqrt(9 + 16) = -5,
    // deeper than the plain minimum -4. With fillet 2 and both values 1, it is 2 - sqrt(1 + 1),
    // about 0.59, below either input. A side at or beyond the fillet, infinity included, adds
    // nothing, so the other value comes back.
    for (const Cell& c : {
             Cell{"no fillet, both inside: sharp union", -3, -4, 0, -5},
             Cell{"no fillet, one outside", -3, 2, 0, -3},
             Cell{"no fillet, both outside", 1, 2, 0, 1},
             Cell{"negative fillet: plain union", -3, -4, -1, -4},
             Cell{"negative fillet, both outside", 5, 2, -0.5f, 2},
             Cell{"fillet rounds the crease", 1, 1, 2, 2 - std::sqrt(2.0f)},
             Cell{"fillet, far side beyond it", -1, 3, 2, -1},
             Cell{"fillet, tube unknown", -1, inf, 2, -1},
             Cell{"fillet, shape unknown", inf, 0.5f, 2, 0.5f},
         }) {
        EXPECT_NEAR(quill::filleted_union(c.shape, c.tube, c.fillet), c.expected, 1e-6) << c.name;
    }
}

TEST(AdaptiveThicken, NothingThinGivesACopy)
{
    const auto mesh = box({0, 0, 0}, {4, 4, 4});
    const auto none = make_ref<TriMesh>();
    const auto result =
        quill::adaptive_thicken(Ref<const TriMesh>(mesh), Ref<const TriMesh>(none), 0.25, 1.0, 0.001, 60, 0.25, 10);
    EXPECT_NE(&*result, &*mesh);
    EXPECT_EQ(result->n_faces(), mesh->n_faces());
    EXPECT_EQ(result->n_vertices(), mesh->n_vertices());
    // Moving the result makes shared points visible: if the copy used the input's storage, the
    // input's minimum x would become 1.
    result->translate(TriMesh::TV(1, 0, 0));
    EXPECT_EQ(mesh->bounding_box().min[0], 0.0) << "the copy shares the input";
}

TEST(AdaptiveThicken, ThinFinOnABlockGetsThickAndTheBlockStaysAsItWas)
{
    // A 0.2 fin standing 12 out of a 6 block, thickened to 1.
    const auto mesh = quill::csg_union(*box({0, 0, 0}, {6, 6, 6}), *box({2.9, 1, 5}, {3.1, 5, 18}));
    const double dx = 0.25, thickness = 1.0;
    const auto thin = quill::thin_parts(Ref<const TriMesh>(mesh), dx, 2.0, quill::Ptr<const quill::Levelset<3>>());
    // With an empty thin part the run would only copy its input, as in the case above, and the
    // checks below would say nothing about thickening.
    ASSERT_GT(thin->n_faces(), 0u);
    const auto result = quill::adaptive_thicken(Ref<const TriMesh>(mesh), Ref<const TriMesh>(thin), dx, thickness,
                                                0.001, 120, 0.25, 10);
    ASSERT_GT(result->n_faces(), 0u);
    EXPECT_FALSE(result->has_boundary());
    // Across the fin half way up: at least the thickness, less a cell.
    double lo = 1e9, hi = -1e9;
    for (const auto v : result->vertices()) {
        const auto p = result->point(v);
        if (std::abs(p[2] - 12) < 1 && p[1] > 2 && p[1] < 4) {
            lo = std::min(lo, p[0]);
            hi = std::max(hi, p[0]);
        }
    }
    EXPECT_GE(hi - lo, thickness - dx);
    // The block's far corner keeps its input vertex.
    bool corner = false;
    for (const auto v : result->vertices()) {
        const auto p = result->point(v);
        // The comparison is exact on purpose: it asks for the input vertex itself, not a rebuilt
        // one close to it.
        corner = corner || (p[0] == 0 && p[1] == 0 && p[2] == 0);
    }
    EXPECT_TRUE(corner);
    EXPECT_EQ(mesh->n_faces(),
              quill::csg_union(*box({0, 0, 0}, {6, 6, 6}), *box({2.9, 1, 5}, {3.1, 5, 18}))->n_faces());
}

}  // namespace

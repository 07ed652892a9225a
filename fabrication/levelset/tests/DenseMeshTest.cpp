// A scan-sized input: a million-triangle sphere, rasterized and contoured
// once (the long slivers at its poles included).

#include <gtest/gtest.h>

#include <cmath>

#include "ShapeSupport.h"
#include "quill/Contour.h"
#include "quill/Rasterize.h"

namespace {

using levelset_test::TV;

// One mesh goes through both stages: sampled cell distances are checked first, then the dual
// contour's topology, volume and distance from the sphere.
TEST(DenseMesh, MillionTriangleSphereRasterizesAndContoursClosed)
{
    const double r = 1, dx = 0.02;
    const auto sphere = levelset_test::sphere(501, 1000, TV(0.001, 0.002, -0.003), r);
    ASSERT_EQ(sphere.topology->elements.size(), 1000000);
    const auto ls = quill::rasterize(*sphere.topology, sphere.X, dx, true, false, -1);
    // A step of 7 shares no factor with the 64 cells of a block, so samples shift position from
    // block to block.
    for (int i = 0; i < ls->grid->cells(); i += 7) {
        const float v = ls->values[i];
        const double exact = (ls->grid->position(i) - TV(0.001, 0.002, -0.003)).length() - r;
        // Values count in cells, so v * dx is a length, here within 0.01; infinite ones lie beyond
        // the band and have no distance to compare.
        if (std::isfinite(v)) ASSERT_LT(std::fabs(v * dx - exact), 0.5 * dx);
    }
    const auto mesh = quill::dualcontour(*ls->grid, ls->values);
    const auto check = levelset_test::check_surface(mesh);
    EXPECT_TRUE(check.closed);
    EXPECT_TRUE(check.manifold);
    EXPECT_EQ(check.euler, 2);
    EXPECT_NEAR(check.volume, 4.0 / 3.0 * M_PI * r * r * r, 0.01 * 4.0 / 3.0 * M_PI);
    EXPECT_LT(levelset_test::max_sphere_error(mesh, TV(0.001, 0.002, -0.003), r), 0.25 * dx);
}

}  // namespace

// The planar convex hull of the Wm4 layer: the corners it keeps, their order,
// and the dimension of point sets that span no area.

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "wm4/Wm4ConvexHull2.h"

namespace {

using Wm4::Vector2f;

// Each row pairs a point set with the dimension and corner indices expected of its hull; one
// parameterised body checks dimension, then winding, then corners.
struct HullCase
{
    // Becomes the test's name suffix, so it must be unique and hold only letters, digits or
    // underscores.
    const char* pName;
    std::vector<Vector2f> vPoints;
    int nDimension;
    std::vector<int> vCorners;  // sorted; empty when the dimension is below 2
};

class ConvexHull2Test : public ::testing::TestWithParam<HullCase>
{
};

TEST_P(ConvexHull2Test, KeepsTheCornersCounterClockwise)
{
    const HullCase& c = GetParam();
    const Wm4::ConvexHull2<float> hull(c.vPoints, 0.0001f);
    ASSERT_EQ(c.nDimension, hull.GetDimension());
    // Collinear, coincident and empty sets enclose no area, so the winding check could not pass.
    if (c.nDimension < 2) {
        return;
    }
    std::vector<int> vIndices = hull.GetIndices();
    // Twice the signed area by the shoelace sum: the unit square gives 0 + 1 + 1 + 0 = 2, and -2
    // if clockwise.
    double fArea2 = 0;
    for (size_t i = 0; i < vIndices.size(); ++i) {
        const Vector2f& a = c.vPoints[size_t(vIndices[i])];
        const Vector2f& b = c.vPoints[size_t(vIndices[(i + 1) % vIndices.size()])];
        fArea2 += double(a.X()) * b.Y() - double(b.X()) * a.Y();
    }
    EXPECT_GT(fArea2, 0.0) << "corners are not counter-clockwise";
    // Sorted only after the area sum, which needs the hull order; the comparison then ignores the
    // starting corner.
    std::sort(vIndices.begin(), vIndices.end());
    EXPECT_EQ(c.vCorners, vIndices);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ConvexHull2Test,
    ::testing::Values(
        HullCase{"SquareWithInsidePoint", {{0, 0}, {1, 0}, {0.5f, 0.5f}, {1, 1}, {0, 1}}, 2, {0, 1, 3, 4}},
        HullCase{"PointOnAnEdgeIsLeftOut", {{0, 0}, {2, 0}, {1, 0}, {2, 2}, {0, 2}}, 2, {0, 1, 3, 4}},
        HullCase{"Collinear", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, 1, {}},
        HullCase{"Coincident", {{1, 1}, {1, 1}, {1, 1}}, 0, {}},
        HullCase{"Empty", {}, 0, {}}),
    [](const ::testing::TestParamInfo<HullCase>& info) { return info.param.pName; });

}  // namespace

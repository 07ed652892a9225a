// The line queries of the Wm4 layer: line to ray, line to circle and point to
// circle, on hand cases whose answers are known exactly.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "wm4/Wm4DistLine3Circle3.h"
#include "wm4/Wm4DistLine3Ray3.h"
#include "wm4/Wm4DistVector3Circle3.h"

namespace {

using Wm4::Vector3d;

TEST(Wm4LineCircleQueriesTest, LineToRayGivesBothParametersAndClampsTheRayAtItsOrigin)
{
    struct Row
    {
        Vector3d vRayOrigin, vRayDirection;
        double fLineParameter, fRayParameter, fDistance;
    };
    // The line is the Z axis.
    const std::vector<Row> vRows{
        {Vector3d(3, 0, 2), Vector3d(-1, 0, 0), 2.0, 3.0, 0.0},   // crosses the axis at z = 2
        {Vector3d(3, 1, -1), Vector3d(-1, 0, 0), -1.0, 3.0, 1.0}, // passes 1 beside it
        {Vector3d(3, 0, 5), Vector3d(1, 0, 0), 5.0, 0.0, 3.0},    // points away: its origin is nearest
    };
    for (const Row& row : vRows) {
        Wm4::DistLine3Ray3d query(Wm4::Line3d(Vector3d(0, 0, 0), Vector3d(0, 0, 1)),
                                  Wm4::Ray3d(row.vRayOrigin, row.vRayDirection));
        EXPECT_NEAR(query.Get(), row.fDistance, 1e-12);
        EXPECT_NEAR(query.GetLineParameter(), row.fLineParameter, 1e-12);
        EXPECT_NEAR(query.GetRayParameter(), row.fRayParameter, 1e-12);
        EXPECT_NEAR((query.GetClosestPoint0() - Vector3d(0, 0, row.fLineParameter)).Length(), 0.0, 1e-12);
    }
}

TEST(Wm4LineCircleQueriesTest, LineAndPointToCircle)
{
    const Wm4::Circle3d circle(Vector3d(0, 0, 0), Vector3d(1, 0, 0), Vector3d(0, 1, 0), Vector3d(0, 0, 1), 2.0);

    // A vertical line 3 from the centre touches nothing: nearest circle point (2, 0, 0).
    Wm4::DistLine3Circle3d beside(Wm4::Line3d(Vector3d(3, 0, 7), Vector3d(0, 0, 1)), circle);
    EXPECT_NEAR(beside.Get(), 1.0, 1e-12);
    EXPECT_NEAR((beside.GetClosestPoint1() - Vector3d(2, 0, 0)).Length(), 0.0, 1e-9);
    EXPECT_NEAR((beside.GetClosestPoint0() - Vector3d(3, 0, 0)).Length(), 0.0, 1e-9);

    // A line in the plane through a circle point.
    Wm4::DistLine3Circle3d through(Wm4::Line3d(Vector3d(0, 2, 0), Vector3d(1, 0, 0)), circle);
    EXPECT_NEAR(through.Get(), 0.0, 1e-9);
    EXPECT_NEAR((through.GetClosestPoint1() - Vector3d(0, 2, 0)).Length(), 0.0, 1e-6);

    // A line parallel to the plane, 1 above it, passing over the centre.
    Wm4::DistLine3Circle3d over(Wm4::Line3d(Vector3d(-5, 0, 1), Vector3d(1, 0, 0)), circle);
    EXPECT_NEAR(over.Get(), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(over.GetClosestPoint1()[0]), 2.0, 1e-9);

    Wm4::DistVector3Circle3d point(Vector3d(0, 5, 4), circle);
    EXPECT_NEAR(point.Get(), 5.0, 1e-12);
    EXPECT_NEAR((point.GetClosestPoint1() - Vector3d(0, 2, 0)).Length(), 0.0, 1e-12);
    // A point on the axis: every circle point is as near; one of them is given.
    Wm4::DistVector3Circle3d axis(Vector3d(0, 0, 3), circle);
    EXPECT_NEAR(axis.Get(), std::sqrt(13.0), 1e-12);
    EXPECT_NEAR(axis.GetClosestPoint1().Length(), 2.0, 1e-12);
}

}  // namespace

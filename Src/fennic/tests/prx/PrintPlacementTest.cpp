// Bed placement and selection sizing: boxes sticking out of the build volume
// on either side, wider than it, flat selections and fitting to the volume.

#include <gtest/gtest.h>

#include <array>

#include "prx/model/PrintPlacement.h"

namespace prx {
namespace {

// Turns a vector into a std::array so that EXPECT_EQ can compare all three components at once and
// print them when they differ.
std::array<float, 3> A(const Wm4::Vector3f& v)
{
    return {v[0], v[1], v[2]};
}

// The bounds are given as min and max of x, then y, then z. The floor is at y = 0, and x and z are
// symmetric about the origin.
const Wm4::AxisAlignedBox3f kBed(-100, 100, 0, 100, -75, 75);

TEST(PrintPlacementTest, ObjectsAreBroughtIntoTheVolumeAndOntoTheFloor)
{
    const struct
    {
        const char* pName;
        Wm4::AxisAlignedBox3f box;
        std::array<float, 3> t;
    } cases[] = {
        {"out on the max x side", {120, 150, 5, 25, -10, 10}, {-50, -5, 0}},
        {"out on the min z side", {-10, 10, 0, 10, -90, -60}, {0, 0, 15}},
        {"wider than the bed, centred", {-150, 150, 0, 10, -10, 10}, {0, 0, 0}},
        {"wider than the bed, off centre", {-140, 160, 0, 10, -10, 10}, {-10, 0, 0}},
        {"inside, above the floor", {-10, 10, 3, 13, -10, 10}, {0, -3, 0}},
        {"below the floor", {-10, 10, -4, 6, -10, 10}, {0, 4, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // The comparison is exact, since these bounds and shifts are small whole numbers that a
        // float holds exactly. A box from 120 to 150 passes the limit of 100 by 50, so x moves by
        // -50. The box from -140 to 160 cannot fit, so its centre at 10 moves to 0.
        EXPECT_EQ(A(ComputeBedPlacement(c.box, kBed)), c.t);
    }
}

TEST(PrintPlacementTest, APrinterChangeCentresThenPullsInFromEitherSide)
{
    const struct
    {
        const char* pName;
        Wm4::AxisAlignedBox3f volume;
        int nOriginMode;
        Wm4::AxisAlignedBox3f box;
        std::array<float, 3> t;
    } cases[] = {
        {"centre mode centres", kBed, 0, {120, 150, 5, 25, -10, 10}, {-135, -5, 0}},
        {"corner mode, out on the max side", {0, 200, 0, 100, -150, 0}, 1, {180, 230, -2, 8, -20, -10}, {-30, 2, 0}},
        {"corner mode, out on the min side", {0, 200, 0, 100, -150, 0}, 1, {-20, 10, 0, 8, -20, -10}, {20, 0, 0}},
        {"centre mode, deeper than the bed on one side", kBed, 0, {0, 10, 0, 5, 0, 100}, {-5, 0, -50}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        // Mode 0 moves the centre of the box to that of the volume: x from 120 to 150 has its
        // centre at 135 and gives -135. Mode 1 moves no further than needed: 230 passes 200 by 30
        // and gives -30.
        const Wm4::Vector3f t = ComputePrinterPlacement(c.box, c.volume, c.nOriginMode);
        EXPECT_EQ(A(t), c.t);
        EXPECT_GE(c.box.Min[0] + t[0], c.volume.Min[0]);
        EXPECT_LE(c.box.Max[0] + t[0], c.volume.Max[0]);
        EXPECT_LE(c.box.Max[2] + t[2], c.volume.Max[2]);
    }
}

TEST(PrintPlacementTest, SizingAFlatSelectionKeepsItsFlatAxisAtScaleOne)
{
    EXPECT_EQ(A(ComputeSizeScale({10, 20, 30}, {20, 20, 15})), (std::array<float, 3>{2, 1, 0.5f}));
    // The factor is wanted size over present size, but an axis of extent 0 would divide by zero
    // and so keeps scale 1, whatever size is asked for.
    EXPECT_EQ(A(ComputeSizeScale({10, 0, 30}, {20, 5, 15})), (std::array<float, 3>{2, 1, 0.5f}));
    EXPECT_EQ(A(ComputeSizeScale({0, 0, 0}, {20, 5, 15})), (std::array<float, 3>{1, 1, 1}));
    // A wanted size of zero or less leaves its axis at 1, so the object is neither collapsed nor
    // mirrored.
    EXPECT_EQ(A(ComputeSizeScale({10, 20, 30}, {0, 20, -1})), (std::array<float, 3>{1, 1, 1}));
}

TEST(PrintPlacementTest, FittingFillsTheVolumeAndScalingToFitNeverEnlarges)
{
    const Wm4::AxisAlignedBox3f volume(-100, 100, 0, 100, -75, 75);  // 200 wide, 100 high, 150 deep
    // The tightest axis decides: 200/10, 100/10 and 150/10 give 20, 10 and 15, so the factor is
    // 10.
    EXPECT_EQ(ComputeFitFactor({10, 10, 10}, volume, false), 10.0f);
    EXPECT_EQ(ComputeFitFactor({10, 10, 10}, volume, true), 1.0f);
    EXPECT_FLOAT_EQ(ComputeFitFactor({300, 50, 50}, volume, true), 2.0f / 3.0f);
    EXPECT_EQ(ComputeFitFactor({10, 0, 10}, volume, false), 15.0f) << "a flat axis is left out";
    EXPECT_EQ(ComputeFitFactor({0, 0, 0}, volume, false), 1.0f);
}

}  // namespace
}  // namespace prx

// The printer bed's build volume and the centre of its floor in both origin
// modes, and the process-wide bed.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "prx/model/PrinterBed.h"

namespace prx {
namespace {

std::array<float, 6> Corners(const Wm4::AxisAlignedBox3f& box)
{
    return {box.Min[0], box.Min[1], box.Min[2], box.Max[0], box.Max[1], box.Max[2]};
}

TEST(PrinterBedTest, TheBuildVolumeStandsOnTheFloorAroundItsCentreOrFromACorner)
{
    const struct
    {
        const char* pName;
        int nOriginMode;
        std::array<float, 6> expected;  // minimum, then maximum
        std::array<float, 3> centre;    // of the floor
    } cases[] = {
        {"centre of the floor", 0, {-100, 0, -75, 100, 100, 75}, {0, 0, 0}},
        {"a corner of the floor", 1, {0, 0, -150, 200, 100, 0}, {100, 0, -75}},
        {"an unknown mode is the centre", 2, {-100, 0, -75, 100, 100, 75}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        const PrinterBed bed(c.nOriginMode, 200, 150, 100);
        EXPECT_EQ(bed.GetOriginMode(), c.nOriginMode);
        EXPECT_EQ(Corners(bed.GetBuildVolumeBox(true)), c.expected);
        EXPECT_EQ(Corners(bed.GetBuildVolumeBox(false)), c.expected) << "the scene is in millimetres";
        const Wm4::Vector3f vCentre = bed.GetBedBaseCentre();
        EXPECT_EQ((std::array<float, 3>{vCentre[0], vCentre[1], vCentre[2]}), c.centre);
    }
}

TEST(PrinterBedTest, TheProcessWideBedExistsOnceInitializedAndIsReplacedWhole)
{
    EXPECT_EQ(GetPrinterBed(), nullptr);
    InitializePrinterBed();
    const std::shared_ptr<PrinterBed> pFirst = GetPrinterBed();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(Corners(pFirst->GetBuildVolumeBox(true)), Corners(PrinterBed().GetBuildVolumeBox(true)));
    InitializePrinterBed();
    EXPECT_NE(GetPrinterBed(), pFirst);
    EXPECT_EQ(Corners(pFirst->GetBuildVolumeBox(true)), Corners(GetPrinterBed()->GetBuildVolumeBox(true)))
        << "the older bed stays valid";
}

}  // namespace
}  // namespace prx

// The printer bed over the fake flat API: the active printer's build volume
// and the centre of its floor in both origin modes, in scene units and in
// millimetres, and the process-wide bed.

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "PrintTestPrinters.h"
#include "prx/model/PrinterBed.h"

namespace prx {
namespace {

std::array<float, 6> Corners(const Wm4::AxisAlignedBox3f& box)
{
    return {box.Min[0], box.Min[1], box.Min[2], box.Max[0], box.Max[1], box.Max[2]};
}

using PrinterBedTest = test::FreshPrinters;

// Whether the process-wide bed was empty as the program started, before any
// case could initialize it (other cases of the program do, in any order).
const bool g_bNoBedAtStart = GetPrinterBed() == nullptr;

TEST_F(PrinterBedTest, TheProcessWideBedExistsOnceInitializedAndIsReplacedWhole)
{
    EXPECT_TRUE(g_bNoBedAtStart);
    InitializePrinterBed();
    const std::shared_ptr<PrinterBed> pFirst = GetPrinterBed();
    ASSERT_NE(pFirst, nullptr);
    EXPECT_EQ(Corners(pFirst->GetBuildVolumeBox(true)), Corners(PrinterBed().GetBuildVolumeBox(true)));
    InitializePrinterBed();
    EXPECT_NE(GetPrinterBed(), pFirst);
    EXPECT_EQ(Corners(pFirst->GetBuildVolumeBox(true)), Corners(GetPrinterBed()->GetBuildVolumeBox(true)))
        << "the older bed stays valid";
}

TEST_F(PrinterBedTest, TheBuildVolumeStandsOnTheFloorAroundItsCentreOrFromACorner)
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
        Fake().AddPrinter("Bed Printer", 200, 150, 100, c.nOriginMode, {"PLA"});
        PrintersData::DiscardInstance();
        PrintersData::Instance()->SetActivePrinter(QStringLiteral("Bed Printer"), false);
        const PrinterBed bed;
        EXPECT_EQ(Fake().sActivePrinter, "Bed Printer") << "the bed selects the database's active printer";
        EXPECT_EQ(Fake().sActiveMaterial, "PLA");
        EXPECT_EQ(bed.GetOriginMode(), c.nOriginMode);
        EXPECT_EQ(Corners(bed.GetBuildVolumeBox(true)), c.expected);
        EXPECT_EQ(Corners(bed.GetBuildVolumeBox(false)), c.expected) << "the scene is in millimetres";
        const Wm4::Vector3f vCentre = bed.GetBedCenter();
        EXPECT_EQ((std::array<float, 3>{vCentre[0], vCentre[1], vCentre[2]}), c.centre);
        EXPECT_EQ(bed.GetMaxMaterials(), 2);
        EXPECT_DOUBLE_EQ(bed.GetThinnessThreshold(), 0.8);
    }
}

// Centimetres: the scene-unit bed is a tenth, the millimetre box stays; the
// centre follows the scene units.
TEST_F(PrinterBedTest, SceneUnitsScaleTheSceneBoxOnly)
{
    Fake().AddPrinter("MakerBot Replicator 2", 200, 150, 100, 1, {"PLA Red"});
    PrinterBed bed;
    bed.SetUnits(1);
    EXPECT_EQ(Corners(bed.GetBuildVolumeBox(true)), (std::array<float, 6>{0, 0, -15, 20, 10, 0}));
    EXPECT_EQ(Corners(bed.GetBuildVolumeBox(false)), (std::array<float, 6>{0, 0, -150, 200, 100, 0}));
    const Wm4::Vector3f vCentre = bed.GetBedCenter();
    EXPECT_EQ((std::array<float, 3>{vCentre[0], vCentre[1], vCentre[2]}), (std::array<float, 3>{10, 0, -7.5f}));
    bed.SetUnits(3);
    EXPECT_EQ(Corners(bed.GetBuildVolumeBox(true)), Corners(bed.GetBuildVolumeBox(false)));
}

// The main scene's scale multiplies the scene-unit size.
TEST_F(PrinterBedTest, TheSceneScaleMultipliesTheSceneBox)
{
    SetSceneScaleSource([] { return 2.0; });
    const PrinterBed bed;
    SetSceneScaleSource(nullptr);
    EXPECT_EQ(Corners(bed.GetBuildVolumeBox(true)), (std::array<float, 6>{-200, 0, -150, 200, 200, 150}));
    EXPECT_EQ(Corners(bed.GetBuildVolumeBox(false)), (std::array<float, 6>{-100, 0, -75, 100, 100, 75}));
}

// A printer without materials: the bed asks for it with no material and
// still stands (the database hands out an empty material).
TEST_F(PrinterBedTest, APrinterWithoutMaterialsStillGivesItsBed)
{
    Fake().AddPrinter("Bare Printer", 120, 80, 60, 0, {});
    PrintersData::Instance()->SetActivePrinter(QStringLiteral("Bare Printer"), false);
    EXPECT_EQ(PrintersData::Instance()->GetActiveMaterial(), QString());
    const PrinterBed bed;
    EXPECT_EQ(Fake().sActivePrinter, "Bare Printer");
    EXPECT_EQ(Corners(bed.GetBuildVolumeBox(false)), (std::array<float, 6>{-60, 0, -40, 60, 60, 40}));
}

}  // namespace
}  // namespace prx

// The printer bed in the shown main window: opening a cube makes the bed,
// and it is the active printer's, as the flat API (the fake here) gives it,
// in millimetres and at the opened scene's scale.

#include <gtest/gtest.h>

#include <QDir>

#include <array>
#include <memory>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "FakeBwx.h"
#include "FileCommandTestUtil.h"
#include "WindowTestSupport.h"
#include "prx/model/PrinterBed.h"
#include "prx/model/PrintersData.h"

namespace {

class PrinterBedWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        fc::test::WindowTest::TearDown();
        PrintersData::DiscardInstance();
        fc::test::FakeBwx::Get().Reset();
    }
};

std::array<float, 6> BedCorners(const Wm4::AxisAlignedBox3f& box)
{
    return {box.Min[0], box.Min[1], box.Min[2], box.Max[0], box.Max[1], box.Max[2]};
}

TEST_F(PrinterBedWindowTest, OpeningACubeMakesTheActivePrintersBed)
{
    REQUIRE_DISPLAY();
    fc::test::FakeBwx& fake = fc::test::FakeBwx::Get();
    fake.Reset();
    fake.AddPrinter("Wide Corner Printer", 250, 210, 200, 1, {"PLA White"});
    PrintersData::DiscardInstance();
    PrintersData::Instance()->SetActivePrinter(QStringLiteral("Wide Corner Printer"), false);

    fc::MainWindow* pWindow = Window();
    ShowForEditing(false);
    const std::shared_ptr<prx::PrinterBed> pBefore = prx::GetPrinterBed();
    const QString sCube = QDir(fc::test::NewTestFolder()).filePath(QStringLiteral("cube.stl"));
    const float vMin[3] = {0, 0, 0};
    const float vMax[3] = {20, 20, 20};
    fc::test::WriteBoxSTL(sCube, vMin, vMax);
    fc::test::RecordingModalBoxes boxes;
    ASSERT_EQ(pWindow->OpenFileAtStartup(sCube, false), 1);

    const std::shared_ptr<prx::PrinterBed> pBed = prx::GetPrinterBed();
    ASSERT_NE(pBed, nullptr);
    EXPECT_NE(pBed, pBefore) << "opening the model made the bed";
    EXPECT_EQ(fake.sActivePrinter, "Wide Corner Printer");
    EXPECT_EQ(fake.sActiveMaterial, "PLA White");
    EXPECT_EQ(pBed->GetOriginMode(), 1);
    EXPECT_EQ(BedCorners(pBed->GetBuildVolumeBox(false)), (std::array<float, 6>{0, 0, -210, 250, 200, 0}));
    // In scene units: the opened model's scene scale applies to the bed too.
    const float fScale = float(pWindow->GetMainToolsContext()->GetToolManager()->GetWorldToSceneScale());
    const std::array<float, 6> scene = BedCorners(pBed->GetBuildVolumeBox(true));
    const std::array<float, 6> expected = {0, 0, -210 * fScale, 250 * fScale, 200 * fScale, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(scene[i], expected[i], 1e-4f * 250 * fScale) << i << " at scale " << fScale;
    }
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
}

}  // namespace

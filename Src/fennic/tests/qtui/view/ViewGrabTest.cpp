// What the 3D view hands its tool managers: one frame-buffer grabber bound to
// the view, shared by both contexts, that reads what the view shows; and the
// persistent brush settings in the main context.

#include <gtest/gtest.h>

#include <QImage>

#include <memory>

#include "Core/ToolManager.h"
#include "ViewTestFixture.h"
#include "libraries/PersistentBrushSettingsManager.h"
#include "qtui/view/fcFrameBufferManager.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"

namespace fc {
namespace {

using ViewGrabTest = test::ViewTest;

TEST_F(ViewGrabTest, BothContextsGrabTheViewThroughOneManager)
{
    const std::shared_ptr<xgm::IFrameBufferManager> pGrabber = MainContext()->GetToolManager()->GetImageRenderer();
    ASSERT_NE(nullptr, pGrabber);
    EXPECT_EQ(m_pViewScene->GetFrameBufferManager(), pGrabber);
    EXPECT_EQ(pGrabber, m_pContexts->GetContext(SceneUIContextCollection::PrintContextName)
                            ->GetToolManager()
                            ->GetImageRenderer());

    const test::Pixels frame = Frame();
    const QImage grabbed = pGrabber->GrabQImage(Wm4::AxisAlignedBox2f(0, 0, 0, 0), false);
    ASSERT_EQ(QSize(Width, Height), grabbed.size());
    // Qt's rows run from the top, the frame's from the bottom.
    for (const QPoint& p : {QPoint(0, 0), QPoint(Width / 2, Height / 2), QPoint(Width - 1, Height - 1)}) {
        const QRgb rgb = grabbed.pixel(p);
        EXPECT_TRUE(test::Near({qRed(rgb), qGreen(rgb), qBlue(rgb)}, frame.At(p.x(), Height - 1 - p.y()), 1))
            << p.x() << ", " << p.y();
    }
}

TEST_F(ViewGrabTest, TheMainContextUsesThePersistentBrushSettings)
{
    EXPECT_EQ(PersistentBrushSettingsManager::GetSharedInstance(),
              MainContext()->GetToolManager()->GetBrushSettingsManager());
}

}  // namespace
}  // namespace fc

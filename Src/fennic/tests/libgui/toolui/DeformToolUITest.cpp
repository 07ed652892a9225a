// Warp's view input without a tool and its failure texts: a bake that failed
// is explained with the tool's own title and text, other codes as the base.

#include <gtest/gtest.h>

#include <QString>

#include "EditTools/DeformTool.h"
#include "core/InputEvent.h"
#include "libgui/toolui/surface/DeformToolUI.h"

namespace fc {
namespace {

TEST(DeformToolUITest, AFailedBakeIsExplainedOtherErrorsAsTheBaseDoes)
{
    DeformToolUI ui;
    QString sTitle, sText;
    ui.GetFatalErrorMessage(DeformTool::BakeFailedError, sTitle, sText);
    EXPECT_EQ(sTitle.toStdString(), "Deform Failed");
    EXPECT_EQ(sText.toStdString(),
              "The Deform operation failed when it tried to bake the deformation back into the mesh. The operation "
              "will now be canceled.");
    QString sBaseTitle, sBaseText;
    ui.GetFatalErrorMessage(7, sTitle, sText);
    ui.ToolUI::GetFatalErrorMessage(7, sBaseTitle, sBaseText);
    EXPECT_EQ(sBaseTitle, sTitle);
    EXPECT_EQ(sBaseText, sText);
}

TEST(DeformToolUITest, WithoutAToolNothingIsHandled)
{
    DeformToolUI ui;
    MouseEvent press(10.0f, 10.0f);
    press.bLeft = true;
    EXPECT_EQ(ui.OnMouseDown(press).nCode, int{InteractionResult::NotHandled});
    press.bLeft = false;
    press.bRight = true;
    EXPECT_EQ(ui.OnMouseDown(press).nCode, int{InteractionResult::NotHandled});
    EXPECT_EQ(ui.OnMouseDrag(press).nCode, int{InteractionResult::NotHandled});
    EXPECT_EQ(ui.OnMouseWheel(SlideEvent(1.0f)).nCode, int{InteractionResult::NotHandled});
    EXPECT_EQ(ui.OnKeyEvent(KeyEvent(KeyEvent::UpArrow)).nCode, int{InteractionResult::NotHandled});
    EXPECT_TRUE(ui.WantsDoubleClick());
}

}  // namespace
}  // namespace fc

// One Escape is one step back in print preparation, however the keyboard
// focus came to be in the 3D view: the overhang tool started from the side
// panel's supports gear, a click in the view, one Escape (pressed and
// released there) ends the tool and shows print preparation with no question
// open; one more Escape, and only then, asks whether to leave print
// preparation. On the Transform page one Escape leaves the page and asks
// nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>
#include <string>

#include "AnalysisTools/OverhangTool.h"
#include "EventualAssert.h"
#include "FileCommandTestUtil.h"
#include "KeyboardUserWindowTest.h"
#include "UserModelMeshes.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using fc::QPRXPanelWidget;

class PrintEscapeOnceWindowTest : public fc::test::KeyboardUserWindowTest
{
protected:
    // An L-shaped bracket, as a CAD export: two coarse boxes in one file,
    // the upper one overhanging.
    void OpenBracketInPrint()
    {
        xgm::VFTriangleMesh bracket;
        usermodels::AddCoarseBox(bracket, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(40, 6, 30));
        usermodels::AddCoarseBox(bracket, Wm4::Vector3f(0, 0, 24), Wm4::Vector3f(40, 30, 30));
        ASSERT_NO_FATAL_FAILURE(Open(bracket, "l_bracket.stl"));
        ASSERT_NO_FATAL_FAILURE(EnterPrint());
    }
    static std::string Headings(const fc::test::ScriptedBoxes& boxes)
    {
        std::string s;
        for (const fc::test::ScriptedBoxes::Asked& asked : boxes.vAsked) {
            s += asked.sHeading.toStdString() + "; ";
        }
        return s;
    }
};

TEST_F(PrintEscapeOnceWindowTest, OneEscapeInTheOverhangToolAfterAClickInTheViewShowsPrintPreparationAndAsksNothing)
{
    REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(OpenBracketInPrint());
    ASSERT_NO_FATAL_FAILURE(ClickPanelButton("SupportToolsButton"));
    ASSERT_NE(std::dynamic_pointer_cast<fc::OverhangTool>(Manager()->GetActiveTool()), nullptr);
    ClickInView();
    ASSERT_TRUE(FocusInView()) << "the click gives the view the keyboard focus";
    ASSERT_NE(std::dynamic_pointer_cast<fc::OverhangTool>(Manager()->GetActiveTool()), nullptr);

    // Every question is answered No (closed), so that one asked in error
    // leaves the window in print preparation.
    fc::test::ScriptedBoxes boxes;
    TypeKey(Qt::Key_Escape);
    FC_ASSERT_EVENTUALLY(PrintTool() != nullptr, 5000);
    EXPECT_TRUE(Window()->IsPrxContextCurrent());
    EXPECT_TRUE(Panel()->isVisible()) << "the side panel is back";
    EXPECT_EQ(Panel()->GetPage(), QPRXPanelWidget::PrinterPage);
    EXPECT_TRUE(boxes.vAsked.empty()) << "asked after one Escape: " << Headings(boxes);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // The next Escape is the one that asks whether to leave.
    boxes.vAsked.clear();
    TypeKey(Qt::Key_Escape);
    ASSERT_EQ(boxes.vAsked.size(), 1u) << Headings(boxes);
    EXPECT_EQ(boxes.vAsked[0].sHeading.toStdString(), "Exiting 3D print preview");
    EXPECT_TRUE(Window()->IsPrxContextCurrent()) << "No stays";
    EXPECT_NE(PrintTool(), nullptr);
}

TEST_F(PrintEscapeOnceWindowTest, OneEscapeOnTheTransformPageWithTheFocusInTheViewLeavesThePageAndAsksNothing)
{
    REQUIRE_DISPLAY();
    ASSERT_NO_FATAL_FAILURE(OpenBracketInPrint());
    ClickInView();
    ASSERT_TRUE(FocusInView());
    ASSERT_NO_FATAL_FAILURE(ClickPanelButton("TransformButton"));
    ASSERT_EQ(Panel()->GetPage(), QPRXPanelWidget::TransformPage);
    if (!FocusInView()) {
        ClickInView();
    }
    ASSERT_TRUE(FocusInView());

    fc::test::ScriptedBoxes boxes;
    TypeKey(Qt::Key_Escape);
    EXPECT_EQ(Panel()->GetPage(), QPRXPanelWidget::PrinterPage);
    EXPECT_TRUE(boxes.vAsked.empty()) << "asked after one Escape: " << Headings(boxes);
    EXPECT_TRUE(Window()->IsPrxContextCurrent());
    EXPECT_NE(PrintTool(), nullptr);
}

}  // namespace

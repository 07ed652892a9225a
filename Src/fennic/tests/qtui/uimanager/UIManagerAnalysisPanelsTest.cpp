// The analysis tools' panels lead back to the analysis palette through
// "Done"; the orientation and print-bed layout panels have "Update" and an
// Accept/Cancel row instead, and Accept or Cancel ends the tool.

#include <gtest/gtest.h>

#include <QPushButton>

#include "Core/ToolTypeIds.h"
#include "UIManagerTestSupport.h"

namespace fc {
namespace test {
namespace {

using AnalysisPanelsTest = UIManagerTest;

// Searches the open panels in order and returns the first button with this object name, or null
// when no panel has one. The test uses that null as its check that a button is absent.
QPushButton* PanelButton(const char* pName)
{
    for (QWidget* pPanel : UIManager::GetInstance()->GetPanelWidgets()) {
        if (auto* pButton = pPanel->findChild<QPushButton*>(pName)) {
            return pButton;
        }
    }
    return nullptr;
}

// Starts each tool, checks the mode and the buttons of its panel, and clicks the button that ends
// it.
TEST_F(AnalysisPanelsTest, DoneLeadsBackToThePaletteAndPrintPreparationEndsWithAcceptOrCancel)
{
    REQUIRE_DISPLAY();
    Prepare();
    struct Case
    {
        int nTool;
        PanelMode eMode;
        bool bDone;
        // The button clicked to end the tool: "Done" for the analysis tools, Accept for
        // Orientation and Cancel for PrintBedLayout, so both ends of that row are covered once.
        const char* pEnd;
    };
    const Case cases[] = {{ToolTypeId::ThicknessAnalysis, PanelMode::Thickness, true, "AnalysisDoneButton"},
                          {ToolTypeId::Measuring, PanelMode::Measure, true, "AnalysisDoneButton"},
                          {ToolTypeId::MeshQuery, PanelMode::MeshQuery, true, "AnalysisDoneButton"},
                          {ToolTypeId::Stability, PanelMode::Stability, true, "AnalysisDoneButton"},
                          {ToolTypeId::Strength, PanelMode::Strength, true, "AnalysisDoneButton"},
                          {ToolTypeId::SliceAnalysis, PanelMode::SliceAnalysis, true, "AnalysisDoneButton"},
                          {ToolTypeId::Orientation, PanelMode::Orientation, false, "AcceptButton"},
                          {ToolTypeId::PrintBedLayout, PanelMode::PrintBedLayout, false, "CancelButton"}};
    Objects(1, 1);
    for (const Case& c : cases) {
        AddTool(c.nTool);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTool);
        m_pManager->CancelAllTools(false);
        // Set back to None so that the mode checked below can only come from this start.
        UI()->SetPanelMode(Number(PanelMode::None));
        ASSERT_NE(Start(c.nTool), nullptr);
        EXPECT_EQ(UI()->GetPanelMode(), Number(c.eMode));
        // The two checks are opposites: a panel has either "Done" or "Update", never both and
        // never neither.
        EXPECT_EQ(PanelButton("AnalysisDoneButton") != nullptr, c.bDone);
        EXPECT_EQ(PanelButton("PanelUpdateButton") != nullptr, !c.bDone);
        QPushButton* pEnd = PanelButton(c.pEnd);
        ASSERT_NE(pEnd, nullptr);
        pEnd->click();
        EXPECT_FALSE(m_pManager->HasActiveTool());
        // Only "Done" is expected to lead to the analysis palette; for the other two tools just
        // the end of the tool is checked.
        if (c.bDone) {
            EXPECT_EQ(UI()->GetPanelMode(), Number(PanelMode::AnalysisPalette));
        }
        Flush();
    }
}

}  // namespace
}  // namespace test
}  // namespace fc

// The analysis tools' panels lead back to the analysis palette through
// "Done"; the orientation and print-bed layout panels have "Update" and an
// Accept/Cancel row instead, and Accept or Cancel ends the tool.

#include <gtest/gtest.h>

#include <QPushButton>

#include "UIManagerTestSupport.h"

namespace fc {
namespace test {
namespace {

using AnalysisPanelsTest = UIManagerTest;

QPushButton* PanelButton(const char* pName)
{
    for (QWidget* pPanel : UIManager::GetInstance()->GetPanelWidgets()) {
        if (auto* pButton = pPanel->findChild<QPushButton*>(pName)) {
            return pButton;
        }
    }
    return nullptr;
}

TEST_F(AnalysisPanelsTest, DoneLeadsBackToThePaletteAndPrintPreparationEndsWithAcceptOrCancel)
{
    REQUIRE_DISPLAY();
    Prepare();
    struct Case
    {
        int nTool;
        int nMode;
        bool bDone;
        const char* pEnd;
    };
    const Case cases[] = {{63, 13, true, "AnalysisDoneButton"}, {60, 15, true, "AnalysisDoneButton"},
                          {68, 16, true, "AnalysisDoneButton"}, {58, 17, true, "AnalysisDoneButton"},
                          {61, 23, true, "AnalysisDoneButton"}, {62, 24, true, "AnalysisDoneButton"},
                          {64, 34, false, "AcceptButton"},      {65, 35, false, "CancelButton"}};
    Objects(1, 1);
    for (const Case& c : cases) {
        AddTool(c.nTool);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nTool);
        m_pManager->CancelAllTools(false);
        UI()->SetPanelMode(0);
        ASSERT_NE(Start(c.nTool), nullptr);
        EXPECT_EQ(UI()->GetPanelMode(), c.nMode);
        EXPECT_EQ(PanelButton("AnalysisDoneButton") != nullptr, c.bDone);
        EXPECT_EQ(PanelButton("PanelUpdateButton") != nullptr, !c.bDone);
        QPushButton* pEnd = PanelButton(c.pEnd);
        ASSERT_NE(pEnd, nullptr);
        pEnd->click();
        EXPECT_FALSE(m_pManager->HasActiveTool());
        if (c.bDone) {
            EXPECT_EQ(UI()->GetPanelMode(), 9);
        }
        Flush();
    }
}

}  // namespace
}  // namespace test
}  // namespace fc

// The units panel with a recording bar in place of the configuration bars'
// units bar: the row of the scene's unit, the refresh on every change of the
// scene's settings while the bar lives and never after, and "Done" back to
// the analysis palette.

#include <gtest/gtest.h>

#include <QPushButton>

#include <vector>

#include "UIManagerTestSupport.h"
#include "tools/UnitsTool.h"

namespace fc {
namespace test {
namespace {

class UnitsPanelTest : public UIManagerTest
{
protected:
    void TearDown() override
    {
        UI()->SetUnitsBarFactory(nullptr);
        UIManagerTest::TearDown();
    }
    void PrepareUnits()
    {
        Prepare();
        Objects(1, 1);
        UI()->SetUnitsBarFactory([this](QWidget* pParent) {
            UIManager::UnitsBar bar;
            bar.pWidget = new QWidget(pParent);
            bar.setUnitsRow = [this](int nRow) { m_vRows.push_back(nRow); };
            bar.updateFromTool = [this] { ++m_nRefreshes; };
            return bar;
        });
    }
    std::vector<int> m_vRows;
    int m_nRefreshes = 0;
};

TEST_F(UnitsPanelTest, TheBarStartsOnTheScenesUnitAndFollowsItWhileShown)
{
    REQUIRE_DISPLAY();
    PrepareUnits();
    struct Case
    {
        int nUnits;
        int nRow;
    };
    for (const Case& c : {Case{3, 1}, Case{1, 0}, Case{2, 2}}) {
        SCOPED_TRACE(c.nUnits);
        m_vRows.clear();
        m_nRefreshes = 0;
        m_pScene->SetUnits(c.nUnits, false);
        m_pManager->CancelAllTools(false);
        ASSERT_NE(std::dynamic_pointer_cast<UnitsTool>(Start(UnitsTool::TypeID)), nullptr);
        EXPECT_EQ(UI()->GetPanelMode(), Number(PanelMode::Units));
        EXPECT_EQ(m_vRows, std::vector<int>{c.nRow});
        EXPECT_EQ(m_nRefreshes, 1);
        m_pScene->SetUnits(c.nUnits == 3 ? 1 : 3, false);
        EXPECT_EQ(m_nRefreshes, 2);
        // Gone with the panel: no refresh reaches the old bar.
        UI()->ClearPanel();
        Flush();
        m_pScene->SetUnits(c.nUnits, false);
        EXPECT_EQ(m_nRefreshes, 2);
        UI()->SetPanelMode(Number(PanelMode::None));
    }
}

TEST_F(UnitsPanelTest, DoneGoesBackToTheAnalysisPalette)
{
    REQUIRE_DISPLAY();
    PrepareUnits();
    ASSERT_NE(Start(UnitsTool::TypeID), nullptr);
    ASSERT_EQ(UI()->GetPanelMode(), Number(PanelMode::Units));
    QPushButton* pDone = nullptr;
    for (QWidget* pPanel : UI()->GetPanelWidgets()) {
        if (auto* pButton = pPanel->findChild<QPushButton*>("UnitsDoneButton")) {
            pDone = pButton;
        }
    }
    ASSERT_NE(pDone, nullptr);
    pDone->click();
    EXPECT_EQ(UI()->GetPanelMode(), Number(PanelMode::AnalysisPalette));
    EXPECT_FALSE(m_pManager->HasActiveTool());
}

}  // namespace
}  // namespace test
}  // namespace fc

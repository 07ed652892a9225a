// The make (slices) panel with a fake make tool: the thickness in the
// scene's unit, the settings reset at every build, the visual offset slider
// shown by a Compute that gives slices, spreading by the selected object's
// largest side, and put back to 0 by a direction change without a new
// preview.

#include <gtest/gtest.h>

#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>

#include <vector>

#include "Core/ToolTypeIds.h"
#include "UIManagerTestSupport.h"
#include "qtui/widgets/QCustomCombobox.h"

namespace fc {
namespace test {
namespace {

class MakePanelTest : public UIManagerTest
{
protected:
    void TearDown() override
    {
        UI()->SetMakeValuesReceiver(nullptr);
        UI()->SetMakePreviewRunner(nullptr);
        UI()->SetMakeVisualOffsetReceiver(nullptr);
        UIManagerTest::TearDown();
    }
    // The make tool active on one selected box of 80 x 10 x 20.
    void PrepareMakeTool()
    {
        Prepare();
        AddTool(ToolTypeId::MakeSlices);
        m_pScene->AddSceneObject(MakeBoxObject(Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(80, 10, 20)), false);
        Objects(1, 1);
        ASSERT_NE(Start(ToolTypeId::MakeSlices), nullptr);
        UI()->SetMakeValuesReceiver([this](Tool&, int nMethod, int nDirection, double dThickness) {
            m_vReceived.push_back({nMethod, nDirection, dThickness});
            return true;
        });
        UI()->SetMakePreviewRunner([this](Tool&) {
            ++m_nPreviews;
            return m_nSlices;
        });
        UI()->SetMakeVisualOffsetReceiver([this](Tool&, double dOffset) {
            m_vOffsets.push_back(dOffset);
            return true;
        });
    }
    template <class T>
    static T* Find(const char* pName)
    {
        for (QWidget* pPanel : UI()->GetPanelWidgets()) {
            if (T* pWidget = pPanel->findChild<T*>(pName)) {
                return pWidget;
            }
        }
        return nullptr;
    }
    struct Values
    {
        int nMethod;
        int nDirection;
        double dThickness;
    };
    std::vector<Values> m_vReceived;
    std::vector<double> m_vOffsets;
    int m_nPreviews = 0;
    int m_nSlices = 0;
};

TEST_F(MakePanelTest, TheThicknessIsAQuarterOfAnInchInTheScenesUnit)
{
    REQUIRE_DISPLAY();
    PrepareMakeTool();
    struct Case
    {
        int nUnits;
        double dThickness;
        const char* pUnit;
    };
    for (const Case& c : {Case{3, 3.937, "mm"}, Case{1, 0.3937, "cm"}, Case{2, 0.155, "inch"}}) {
        SCOPED_TRACE(c.pUnit);
        m_pScene->SetUnits(c.nUnits, false);
        UI()->ShowPanelForMode(PanelMode::MakeSlices);
        EXPECT_EQ(UI()->GetPanelMode(), Number(PanelMode::MakeSlices));
        EXPECT_NEAR(UI()->GetMakeThickness(), c.dThickness, 1e-9);
        ASSERT_NE(Find<QDoubleSpinBox>("MakeThicknessBox"), nullptr);
        EXPECT_NEAR(Find<QDoubleSpinBox>("MakeThicknessBox")->value(), c.dThickness, 0.01);
        ASSERT_NE(Find<QLabel>("MakeThicknessUnit"), nullptr);
        EXPECT_EQ(Find<QLabel>("MakeThicknessUnit")->text(), QString(c.pUnit));
        Flush();
    }
}

TEST_F(MakePanelTest, ARebuildResetsMethodAndDirection)
{
    REQUIRE_DISPLAY();
    PrepareMakeTool();
    UI()->ShowPanelForMode(PanelMode::MakeSlices);
    Find<QCustomCombobox>("MakeMethodList")->setCurrentIndex(1);
    Find<QCustomCombobox>("MakeDirectionList")->setCurrentIndex(0);
    EXPECT_EQ(UI()->GetMakeMethod(), 1);
    EXPECT_EQ(UI()->GetMakeDirection(), 0);
    UI()->ShowPanelForMode(PanelMode::MakeSlices);
    EXPECT_EQ(UI()->GetMakeMethod(), 0);
    EXPECT_EQ(UI()->GetMakeDirection(), 2);
    EXPECT_EQ(Find<QCustomCombobox>("MakeDirectionList")->currentIndex(), 2);
}

TEST_F(MakePanelTest, TheSliderShowsAfterSlicesAndSpreadsByTheLargestSide)
{
    REQUIRE_DISPLAY();
    PrepareMakeTool();
    UI()->ShowPanelForMode(PanelMode::MakeSlices);
    QAbstractSlider* pSlider = UI()->GetSliceOffsetSlider();
    ASSERT_NE(pSlider, nullptr);
    EXPECT_FALSE(pSlider->isVisible());
    QPushButton* pCompute = Find<QPushButton>("MakeComputeButton");
    ASSERT_NE(pCompute, nullptr);

    // A preview without slices leaves the slider hidden.
    pCompute->click();
    EXPECT_EQ(m_nPreviews, 1);
    EXPECT_FALSE(pSlider->isVisible());
    ASSERT_EQ(m_vReceived.size(), 1u);
    EXPECT_EQ(m_vReceived[0].nDirection, 2);

    m_nSlices = 12;
    pCompute->click();
    EXPECT_TRUE(pSlider->isVisible());
    EXPECT_EQ(pSlider->value(), 0);

    pSlider->setValue(50);
    ASSERT_FALSE(m_vOffsets.empty());
    EXPECT_DOUBLE_EQ(m_vOffsets.back(), 40.0);

    // Another direction: the slider back at 0, no new preview.
    Find<QCustomCombobox>("MakeDirectionList")->setCurrentIndex(1);
    EXPECT_EQ(pSlider->value(), 0);
    EXPECT_TRUE(pSlider->isVisible());
    EXPECT_EQ(m_nPreviews, 2);
    EXPECT_EQ(UI()->GetMakeDirection(), 1);

    // The panel goes with the slider.
    UI()->ClearPanel();
    EXPECT_EQ(UI()->GetSliceOffsetSlider(), nullptr);
}

}  // namespace
}  // namespace test
}  // namespace fc

// The units panel's bar in the shown main window, on a coarse box 5 wide in
// centimetres: U shows "Dimensions", the three axis rows and "Grid Size" with
// the unit lists "cm", "mm", "in"; centimetres to millimetres with "Convert"
// turns the shown 5 into 50, with "Keep" leaves 5; a typed size scales the
// scene as one undo step that Ctrl+Z takes back byte for byte; "abc" in X is
// refused and the old text comes back, in the grid field the "%f" form of the
// grid returns; choosing the unit already shown asks nothing.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QTest>

#include <memory>
#include <string>

#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "FileCommandTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "ShellTestKit.h"
#include "geometry/XForm3.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/fcUnitsConfigBar.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "tools/UnitsTool.h"

namespace {

using Wm4::Vector3f;

class UnitsBarWindowTest : public fc::test::WindowTest
{
protected:
    void Prepare()
    {
        ShowForEditing(false);
        m_pContext = Window()->GetSceneUIContext();
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_pScene->SetUnits(1, false);
        // A 12-triangle box, 5 x 2 x 1 in world units.
        m_pScene->AddSceneObject(fc::test::MakeGridBoxObject(Vector3f(0, 0, 0), Vector3f(5, 2, 1), 1), false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        QTest::keyClick(Window(), Qt::Key_U);
        ASSERT_NE(std::dynamic_pointer_cast<fc::UnitsTool>(m_pManager->GetActiveTool()), nullptr);
        for (int k = 0; k < 250 && m_pBar == nullptr; ++k) {
            for (QWidget* pWidget : QApplication::allWidgets()) {
                if (auto* pBar = qobject_cast<UnitsConfigBar*>(pWidget)) {
                    m_pBar = pBar;
                }
            }
            if (m_pBar == nullptr) {
                QTest::qWait(20);
            }
        }
        ASSERT_NE(m_pBar, nullptr) << "panel mode " << fc::UIManager::GetInstance()->GetPanelMode();
    }
    // The text of the axis field after the bar refreshed from the scene.
    QString Shown(int nAxis) { return m_pBar->GetEdit(nAxis)->text(); }
    void Type(QLineEdit* pEdit, const QString& sText)
    {
        pEdit->setFocus();
        pEdit->selectAll();
        QTest::keyClicks(pEdit, sText);
        QTest::keyClick(pEdit, Qt::Key_Return);
    }
    void ChooseUnit(int nRow) { m_pBar->GetUnitsList(0)->setCurrentIndex(nRow); }
    // The objects and the scene transform, byte for byte.
    std::string State() const
    {
        const xgm::XForm3d T = m_pScene->GetSceneTransform();
        const auto scale = T.GetScale();
        const auto translation = T.GetTranslation();
        std::string s = fc::test::SceneState(*m_pScene);
        s.append(reinterpret_cast<const char*>(&scale), sizeof(scale));
        s.append(reinterpret_cast<const char*>(&translation), sizeof(translation));
        s += "|units " + std::to_string(m_pScene->GetUnits());
        return s;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    UnitsConfigBar* m_pBar = nullptr;
};

TEST_F(UnitsBarWindowTest, UShowsTheBarWithItsRowsAndUnits)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_NE(m_pBar, nullptr);
    QStringList vLabels;
    for (QLabel* pLabel : m_pBar->findChildren<QLabel*>()) {
        vLabels << pLabel->text();
    }
    for (const char* p : {"Dimensions", "X:", "Y:", "Z:", "Grid Size"}) {
        EXPECT_TRUE(vLabels.contains(QString::fromLatin1(p))) << p;
    }
    for (int k = 0; k < 3; ++k) {
        QCustomCombobox* pList = m_pBar->GetUnitsList(k);
        ASSERT_EQ(pList->count(), 3);
        EXPECT_EQ(pList->item(0)->text(), QStringLiteral("cm"));
        EXPECT_EQ(pList->item(1)->text(), QStringLiteral("mm"));
        EXPECT_EQ(pList->item(2)->text(), QStringLiteral("in"));
        EXPECT_EQ(pList->currentIndex(), 0);
    }
    EXPECT_EQ(UnitsConfigBar::UnitsOfRow(0), 1);
    EXPECT_EQ(UnitsConfigBar::UnitsOfRow(1), 3);
    EXPECT_EQ(UnitsConfigBar::UnitsOfRow(2), 2);
    EXPECT_EQ(Shown(0), QStringLiteral("5"));
    EXPECT_EQ(Shown(1), QStringLiteral("2"));
    EXPECT_EQ(Shown(2), QStringLiteral("1"));
    const struct
    {
        double f;
        const char* pText;
    } sizes[] = {{123.456, "123.4"}, {0.5, "0.5"}, {1234567.0, "1.234"}, {5.0, "5"}};
    for (const auto& c : sizes) {
        EXPECT_EQ(UnitsConfigBar::FormatSize(c.f), QString::fromLatin1(c.pText));
    }
}

TEST_F(UnitsBarWindowTest, ConvertTurnsFiveCentimetresIntoFiftyMillimetresAndKeepLeavesFive)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_NE(m_pBar, nullptr);
    fc::test::ScriptedBoxes boxes;
    boxes.qAnswers = {1};
    ChooseUnit(1);
    ASSERT_EQ(boxes.vAsked.size(), 1u);
    EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Units/Dimensions"));
    EXPECT_EQ(boxes.vAsked[0].vCaptions,
              (QStringList{QStringLiteral("Keep (X, Y, Z) the same"), QStringLiteral("Convert (X, Y, Z)")}));
    EXPECT_EQ(m_pScene->GetUnits(), 3);
    EXPECT_EQ(Shown(0), QStringLiteral("50"));
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(m_pBar->GetUnitsList(k)->currentIndex(), 1);
    }
    // The same unit again asks nothing.
    ChooseUnit(1);
    EXPECT_EQ(boxes.vAsked.size(), 1u);
    // Back to centimetres keeping the numbers: 50 now counts centimetres.
    boxes.qAnswers = {0};
    ChooseUnit(0);
    ASSERT_EQ(boxes.vAsked.size(), 2u);
    EXPECT_EQ(m_pScene->GetUnits(), 1);
    EXPECT_EQ(Shown(0), QStringLiteral("50"));
    // Closing the box changes nothing.
    boxes.qAnswers = {-1};
    ChooseUnit(2);
    EXPECT_EQ(m_pScene->GetUnits(), 1);
    EXPECT_EQ(m_pBar->GetUnitsList(1)->currentIndex(), 0);
}

TEST_F(UnitsBarWindowTest, KeepLeavesTheShownFiveNowInMillimetres)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_NE(m_pBar, nullptr);
    fc::test::ScriptedBoxes boxes;
    boxes.qAnswers = {0};
    const std::string sObjects = fc::test::SceneState(*m_pScene);
    const double fScale = m_pScene->GetWorldToSceneScale();
    ChooseUnit(1);
    EXPECT_EQ(m_pScene->GetUnits(), 3);
    EXPECT_EQ(Shown(0), QStringLiteral("5"));
    EXPECT_EQ(fc::test::SceneState(*m_pScene), sObjects);
    EXPECT_EQ(m_pScene->GetWorldToSceneScale(), fScale);
}

TEST_F(UnitsBarWindowTest, ATypedSizeIsOneUndoStepAndBadTextIsRefused)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_NE(m_pBar, nullptr);
    const std::string sBefore = State();
    Type(m_pBar->GetEdit(0), QStringLiteral("10"));
    EXPECT_EQ(Shown(0), QStringLiteral("10"));
    EXPECT_EQ(Shown(1), QStringLiteral("4"));
    const std::string sScaled = State();
    EXPECT_NE(sScaled, sBefore);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(Shown(0), QStringLiteral("5"));
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sScaled);
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sBefore);

    // "abc" is no size: refused, the old text is back, nothing changed.
    Type(m_pBar->GetEdit(0), QStringLiteral("abc"));
    EXPECT_EQ(Shown(0), QStringLiteral("5"));
    EXPECT_EQ(State(), sBefore);
    // In the grid field the grid's own value returns in the "%f" form.
    const double fGrid = m_pScene->GetGridIncrement();
    Type(m_pBar->GetGridSizeEdit(), QStringLiteral("abc"));
    EXPECT_EQ(m_pBar->GetGridSizeEdit()->text(), QString::asprintf("%f", fGrid));
    EXPECT_EQ(m_pScene->GetGridIncrement(), fGrid);
    Type(m_pBar->GetGridSizeEdit(), QStringLiteral("0.25"));
    EXPECT_EQ(m_pScene->GetGridIncrement(), 0.25);
}

}  // namespace

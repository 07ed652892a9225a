// The print orientation tool in the shown main window, on a coarse "T" (a
// wide slab on a narrow post, as a CAD export gives it): the Analysis
// palette's "Orientation" row starts it and the search runs at once; each
// proposal turns the preview so its up direction points along +Y; Accept
// turns the T about its bounds centre (a transform and a frame node), one
// Ctrl+Z gives it back byte for byte. The panel's values are clamped as
// entered and the Update button searches with the angle limited to 90.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "AnalysisTools/OrientationTool.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "EventualAssert.h"
#include "OverhangTestUtil.h"
#include "Operators/OrientationOptimization.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "qtui/UIManager.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QToolbarButton.h"

namespace {

using Wm4::Vector3f;

class PrintOrientationWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // A 5 x 5 slab of 4 mm cells on a one-cell post three cells tall, selected.
    void Prepare()
    {
        ShowForEditing(true);
        m_pContext = Window()->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        std::set<overhangtest::Cell> cells;
        for (int i = 0; i < 5; ++i) {
            for (int k = 0; k < 5; ++k) {
                cells.insert(overhangtest::Cell{i, 3, k});
            }
        }
        for (int j = 0; j < 3; ++j) {
            cells.insert(overhangtest::Cell{2, j, 2});
        }
        auto pMesh = new xgm::VFTriangleMesh();
        overhangtest::AppendCells(*pMesh, cells, 4.0f);
        m_pObject = AddSelectedMesh(pMesh);
    }

    // Starts the tool from the Analysis palette's row, as the user does.
    std::shared_ptr<fc::OrientationTool> StartFromPalette()
    {
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        pUI->updateActionBarForActiveSelection();
        QTest::mouseClick(pUI->GetAnalysisButton(), Qt::LeftButton);
        const QList<QWidget*> vPalette = pUI->GetPanelWidgets();
        if (vPalette.isEmpty()) {
            ADD_FAILURE() << "no palette";
            return nullptr;
        }
        QPushButton* pRow = FindButton(vPalette.back(), QStringLiteral("Orientation"));
        if (pRow == nullptr || !pRow->isEnabled()) {
            std::string sRows;
            for (QPushButton* p : vPalette.back()->findChildren<QPushButton*>()) {
                sRows += p->text().toStdString() + (p->isEnabled() ? "+" : "-") + (p->isVisible() ? "v " : "h ");
            }
            ADD_FAILURE() << "no enabled Orientation row: " << sRows;
            return nullptr;
        }
        QTest::mouseClick(pRow, Qt::LeftButton);
        return std::dynamic_pointer_cast<fc::OrientationTool>(m_pManager->GetActiveTool());
    }

    // The button with the text or object name under the widget (with
    // bShown, only a shown one).
    QPushButton* FindButton(QWidget* pParent, const QString& s, bool bShown = false)
    {
        for (QPushButton* pButton : pParent->findChildren<QPushButton*>()) {
            if ((pButton->text() == s || pButton->objectName() == s) && (!bShown || pButton->isVisible())) {
                return pButton;
            }
        }
        return nullptr;
    }

    std::vector<std::string> Descriptions(uint32_t nFrom) const
    {
        std::vector<std::string> v;
        const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
        for (uint32_t i = nFrom; i < pHistory->GetSize(); ++i) {
            v.push_back(pHistory->GetEntry(i)->GetNode()->Describe());
        }
        return v;
    }

    std::vector<Vector3f> Positions() const
    {
        std::vector<Vector3f> v;
        const xgm::VFTriangleMesh& mesh = *m_pObject->GetSurface()->GetMesh();
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            Vector3f p;
            mesh.GetVertex(vID, p);
            v.push_back(p);
        }
        return v;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(PrintOrientationWindowTest, ThePaletteRowProposesTurnsThePreviewAndAcceptIsUndoneInOneStep)
{
    REQUIRE_DISPLAY();
    Prepare();
    const overhangtest::SurfaceBytes before = overhangtest::TakeBytes(*m_pObject->GetSurface());
    const std::vector<Vector3f> vBefore = Positions();

    const auto pTool = StartFromPalette();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetTargetObject(), m_pObject);
    // The search ran right after the start and previews the best proposal.
    ASSERT_TRUE(pTool->GetOptimizer()->IsValid());
    const std::vector<xgm::PrintOrientation> v = pTool->GetOptimizer()->GetOrientations(false);
    ASSERT_GE(v.size(), 2u);
    EXPECT_EQ(pTool->GetSelectedOrientation(), 0);
    EXPECT_EQ(v[0].fMetric, 1.0f) << "the T stands on its slab without support";
    fc::ToolParameterSet& set = *pTool->GetParameterSet();
    for (int i = 0; i < static_cast<int>(v.size()); ++i) {
        ASSERT_TRUE(set.SetIntValue(fc::OrientationTool::kSelectedOrientation, i));
        const Vector3f up = pTool->ITransformable_GetRotation() * v[static_cast<size_t>(i)].vUp;
        EXPECT_NEAR(up[0], 0.0f, 1e-6f) << i;
        EXPECT_NEAR(up[1], 1.0f, 1e-6f) << i;
        EXPECT_NEAR(up[2], 0.0f, 1e-6f) << i;
    }
    ASSERT_TRUE(set.SetIntValue(fc::OrientationTool::kSelectedOrientation, 1));
    const Wm4::Matrix3f R = pTool->ITransformable_GetRotation();
    // An index equal to the list's length changes nothing.
    set.SetIntValue(fc::OrientationTool::kSelectedOrientation, static_cast<int>(v.size()));
    EXPECT_EQ(pTool->GetSelectedOrientation(), 1);
    EXPECT_EQ(pTool->ITransformable_GetRotation(), R);
    EXPECT_TRUE(overhangtest::TakeBytes(*m_pObject->GetSurface()) == before) << "only the preview turns";

    const Vector3f c = pTool->GetCenter();
    const uint32_t nStart = m_pContext->GetActionHistory()->GetSize();
    QAbstractButton* pAccept = nullptr;
    // The tool's panel comes with the panel switch's next turn.
    FC_ASSERT_EVENTUALLY((pAccept = ShownButton(QStringLiteral("AcceptButton"))) != nullptr, 5000);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    const std::vector<std::string> vNodes = Descriptions(nStart);
    EXPECT_NE(std::find(vNodes.begin(), vNodes.end(), "[MeshSO - Transformed]"), vNodes.end());
    EXPECT_NE(std::find(vNodes.begin(), vNodes.end(), "[MeshSO - LocalFrame Changed]"), vNodes.end());
    const std::vector<Vector3f> vAfter = Positions();
    ASSERT_EQ(vAfter.size(), vBefore.size());
    for (size_t i = 0; i < vAfter.size(); ++i) {
        EXPECT_LT((vAfter[i] - (R * (vBefore[i] - c) + c)).Length(), 1e-4f) << i;
    }

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_TRUE(overhangtest::TakeBytes(*m_pObject->GetSurface()) == before) << "one Ctrl+Z gives the T back";
    QTest::keySequence(Window(), QKeySequence::Redo);
    const std::vector<Vector3f> vRedone = Positions();
    for (size_t i = 0; i < vRedone.size(); ++i) {
        EXPECT_LT((vRedone[i] - vAfter[i]).Length(), 1e-5f) << i;
    }
}

TEST_F(PrintOrientationWindowTest, PanelValuesAreClampedAndUpdateSearchesWithTheAngleLimited)
{
    REQUIRE_DISPLAY();
    Prepare();
    const auto pTool = StartFromPalette();
    ASSERT_NE(pTool, nullptr);
    fc::ToolParameterSet& set = *pTool->GetParameterSet();
    ASSERT_TRUE(set.SetFloatValue(fc::OrientationTool::kStrengthWeight, 150.0f));
    ASSERT_TRUE(set.SetFloatValue(fc::OrientationTool::kOverhangAngleDeg, 120.0f));
    float f = 0.0f;
    ASSERT_TRUE(set.GetFloatValue(fc::OrientationTool::kStrengthWeight, f));
    EXPECT_EQ(f, 100.0f);
    ASSERT_TRUE(set.GetFloatValue(fc::OrientationTool::kOverhangAngleDeg, f));
    EXPECT_EQ(f, 120.0f);

    QAbstractButton* pUpdate = nullptr;
    // The tool's panel comes with the panel switch's next turn.
    FC_ASSERT_EVENTUALLY((pUpdate = ShownButton(QStringLiteral("PanelUpdateButton"))) != nullptr, 5000);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    EXPECT_TRUE(pTool->GetOptimizer()->IsValid());
    EXPECT_EQ(pTool->GetOptimizer()->GetOverhangAngleDeg(), 90.0f);
    EXPECT_EQ(pTool->GetOptimizer()->GetStrengthWeight(), 100.0f);
    EXPECT_EQ(pTool->GetSelectedOrientation(), 0);
    ASSERT_TRUE(set.GetFloatValue(fc::OrientationTool::kOverhangAngleDeg, f));
    EXPECT_EQ(f, 120.0f);

    QAbstractButton* pCancel = nullptr;
    // The tool's panel comes with the panel switch's next turn.
    FC_ASSERT_EVENTUALLY((pCancel = ShownButton(QStringLiteral("CancelButton"))) != nullptr, 5000);
    QTest::mouseClick(pCancel, Qt::LeftButton);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
}

}  // namespace

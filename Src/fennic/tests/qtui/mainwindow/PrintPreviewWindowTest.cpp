// Print preparation in the shown main window over the fake flat API: the
// action bar's 3D Print button switches to the print context and starts the
// print tool on both cubes of the scene, the selected and the other one,
// which end inside the build volume on the floor; the Print menu's drop to
// the platform and its undo, Hollow and its undo; Back to Modelling finds the modelling scene as
// it was. Support faces warn once on a printer that is not an extrusion
// printer and not at all without them; a coloured model gets the tip about
// multicoloured materials. A failed repair is told and the object stays
// unrepaired.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "FakeBwx.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SemanticDB.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "prx/model/PRXTool.h"
#include "prx/model/PrintMeshExchange.h"
#include "prx/model/PrintersData.h"
#include "qtui/UIManager.h"
#include "qtui/widgets/QToolTip.h"
#include "qtui/widgets/QToolbarButton.h"

namespace {

const char* const kSupportNotice =
    "3D Print / The support material created in Fennic is not applicable to current printer. You will be switched "
    "to appropriate printer.";

// A coarse CAD cube: eight corners, twelve triangles.
xgm::VFTriangleMesh* Cube(const Wm4::Vector3f& vMin, float fSide)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    for (unsigned i = 0; i < 8; ++i) {
        pMesh->AppendVertex(Wm4::Vector3f(vMin[0] + ((i & 1) ? fSide : 0.0f), vMin[1] + (((i >> 1) & 1) ? fSide : 0.0f),
                                          vMin[2] + (((i >> 2) & 1) ? fSide : 0.0f)));
    }
    const unsigned tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : tris) {
        pMesh->AppendTriangle(t[0], t[1], t[2]);
    }
    return pMesh;
}

std::vector<float> Corners(const Wm4::AxisAlignedBox3f& box)
{
    return {box.Min[0], box.Min[1], box.Min[2], box.Max[0], box.Max[1], box.Max[2]};
}

class PrintPreviewWindowTest : public fc::test::WindowTest
{
protected:
    void SetUp() override
    {
        fc::test::WindowTest::SetUp();
        fc::test::FakeBwx::Get().Reset();
        PrintersData::DiscardInstance();
        prx::PRXTool::DiscardStateSnapshot();
    }
    void TearDown() override
    {
        fc::test::WindowTest::TearDown();
        PrintersData::DiscardInstance();
        fc::test::FakeBwx::Get().Reset();
    }

    fc::QToolbarButton* PrintButton()
    {
        for (fc::QToolbarButton* pButton : Window()->findChildren<fc::QToolbarButton*>()) {
            if (pButton->toolTip() == QStringLiteral("3D Print")) {
                return pButton;
            }
        }
        return nullptr;
    }
    QAction* PrintMenuItem(const QString& sText)
    {
        for (QAction* pMenu : Window()->menuBar()->actions()) {
            if (pMenu->text() == QStringLiteral("Print") && pMenu->menu() != nullptr) {
                for (QAction* pItem : pMenu->menu()->actions()) {
                    if (pItem->text() == sText) {
                        return pItem;
                    }
                }
            }
        }
        return nullptr;
    }
    std::shared_ptr<prx::PRXTool> PrintTool()
    {
        return std::dynamic_pointer_cast<prx::PRXTool>(
            Window()->GetSceneUIContext()->GetToolManager()->GetActiveTool());
    }
    // Two cubes, the first one selected; the second sticks out past the bed.
    void AddTwoCubes()
    {
        m_pFirst = AddSelectedMesh(Cube(Wm4::Vector3f(0, 30, 0), 20));
        m_pSecond = AddSelectedMesh(Cube(Wm4::Vector3f(150, 0, 0), 20));
        Window()->GetMainToolsContext()->GetScene()->SelectObject(m_pFirst, false, true);
    }
    void ClickPrint()
    {
        fc::QToolbarButton* pButton = PrintButton();
        ASSERT_NE(pButton, nullptr);
        ASSERT_TRUE(pButton->isEnabled()) << pButton->toolTip().toStdString();
        QTest::mouseClick(pButton, Qt::LeftButton);
        QApplication::processEvents();
    }

    std::shared_ptr<fc::MeshSO> m_pFirst, m_pSecond;
};

TEST_F(PrintPreviewWindowTest, ThePrintButtonPlacesBothCubesOnTheBedAndBackToModellingFindsThemUnmoved)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    AddTwoCubes();
    const std::vector<float> first = Corners(m_pFirst->GetBounds(false));
    const std::vector<float> second = Corners(m_pSecond->GetBounds(false));
    fc::test::RecordingModalBoxes boxes;
    ClickPrint();

    EXPECT_EQ(Window()->GetActiveContextName().toStdString(), "PRX");
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(Window()->GetSceneUIContext()->GetToolManager()->GetActiveToolType(), 504);
    ASSERT_EQ(pTool->GetPrintObjects().size(), 2u) << "the unselected cube too";
    const Wm4::AxisAlignedBox3f joint = prx::GetObjectsBounds(pTool->GetPrintObjects());
    const Wm4::AxisAlignedBox3f volume = pTool->GetBuildVolume();
    EXPECT_NEAR(joint.Min[1], 0.0f, 1e-4f);
    for (int k = 0; k < 3; ++k) {
        EXPECT_GE(joint.Min[k], volume.Min[k] - 1e-3f) << k;
        EXPECT_LE(joint.Max[k], volume.Max[k] + 1e-3f) << k;
    }
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();

    // Lift the selected cube, drop it to the platform from the Print menu,
    // and take the drop back.
    const std::shared_ptr<fc::MeshSO> pCube = pTool->GetSelectedObjects().front();
    pTool->SetPosition(pTool->GetPosition() + Wm4::Vector3f(0, 15, 0));
    pTool->CommitPendingTransform();
    const std::vector<float> lifted = Corners(pCube->GetBounds(false));
    QAction* pDrop = PrintMenuItem(QStringLiteral("Move To Platform"));
    QAction* pUndoDrop = PrintMenuItem(QStringLiteral("Undo Move To Platform"));
    ASSERT_NE(pDrop, nullptr);
    ASSERT_NE(pUndoDrop, nullptr);
    pDrop->trigger();
    EXPECT_NEAR(pCube->GetBounds(false).Min[1], 0.0f, 1e-4f);
    pUndoDrop->trigger();
    const std::vector<float> back = Corners(pCube->GetBounds(false));
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_NEAR(back[i], lifted[i], 1e-4f) << i;
    }

    // Hollow from the Print menu behind the progress window: one undo step.
    QAction* pHollow = PrintMenuItem(QStringLiteral("Hollow"));
    ASSERT_NE(pHollow, nullptr);
    pHollow->trigger();
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 24u) << "the fake's inner shell";
    EXPECT_TRUE(pTool->IsHollowed(pCube));
    Window()->OnUndo();
    EXPECT_EQ(pCube->GetSurface()->GetMesh()->GetTriangleCount(), 12u);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();

    QAction* pLeave = PrintMenuItem(QStringLiteral("Back to Modelling"));
    ASSERT_NE(pLeave, nullptr);
    pLeave->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Window()->GetActiveContextName().toStdString(), "Fennic");
    EXPECT_EQ(Window()->GetMainToolsContext()->GetScene()->GetObjects().size(), 2u);
    EXPECT_EQ(Corners(m_pFirst->GetBounds(false)), first);
    EXPECT_EQ(Corners(m_pSecond->GetBounds(false)), second);
}

TEST_F(PrintPreviewWindowTest, SupportFacesWarnOnceOnANonExtrusionPrinterAndAColouredModelGetsTheTip)
{
    REQUIRE_DISPLAY();
    fc::test::FakeBwx& fake = fc::test::FakeBwx::Get();
    fake.AddPrinter("Resin Printer", 120, 70, 150, 0, {"Grey"}).params.technology = "sla";
    ShowForEditing(true);
    const struct
    {
        const char* pName;
        bool bSupports;
        bool bColoured;
        const char* pPrinter;
        size_t nNotices;
    } cases[] = {
        {"supports, resin printer", true, false, "Resin Printer", 1},
        {"no supports, resin printer", false, false, "Resin Printer", 0},
        {"supports, extrusion printer", true, false, "MakerBot Replicator 2", 0},
        {"coloured model", false, true, "MakerBot Replicator 2", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pName);
        PrintersData::Instance()->SetActivePrinter(QString::fromLatin1(c.pPrinter), false);
        const std::shared_ptr<fc::Scene> pScene = Window()->GetMainToolsContext()->GetScene();
        xgm::VFTriangleMesh* pMesh = Cube(Wm4::Vector3f(0, 0, 0), 20);
        if (c.bColoured) {
            pMesh->PrepareVertexColors();
            pMesh->SetVertexColor(3, Wm4::Vector4f(1.0f, 0.2f, 0.2f, 1.0f));
        }
        const std::shared_ptr<fc::MeshSO> pObject = AddSelectedMesh(pMesh);
        if (c.bSupports) {
            const int32_t nTag = pScene->GetSemanticDB()->GetTypeID("SUPPORT_GEOMETRY");
            pObject->GetSurface()->GetTagMap().AddTag(static_cast<uint32_t>(nTag), 0);
        }
        fc::UIManager* pUI = fc::UIManager::GetInstance();
        delete pUI->GetToolTip();
        fc::test::RecordingModalBoxes boxes;
        ClickPrint();
        ASSERT_NE(PrintTool(), nullptr);
        EXPECT_EQ(boxes.vShown.size(), c.nNotices);
        for (const std::string& s : boxes.vShown) {
            EXPECT_EQ(s, kSupportNotice);
        }
        const bool bTip = pUI->GetToolTip() != nullptr && pUI->GetToolTip()->isVisible() &&
                          !pUI->GetToolTip()->findChildren<QLabel*>().empty() &&
                          pUI->GetToolTip()->findChildren<QLabel*>().front()->text().contains(
                              QStringLiteral("seems to be multicolored"));
        EXPECT_EQ(bTip, c.bColoured);
        PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
        QApplication::processEvents();
        ASSERT_EQ(Window()->GetActiveContextName().toStdString(), "Fennic");
        pScene->RemoveSceneObject(pObject);
    }
}

TEST_F(PrintPreviewWindowTest, AFailedRepairIsToldAndTheNextRepairTriesAgain)
{
    REQUIRE_DISPLAY();
    ShowForEditing(true);
    // An open CAD strip: never clean, so not repaired on the way in.
    auto* pMesh = new xgm::VFTriangleMesh();
    for (unsigned i = 0; i < 21; ++i) {
        pMesh->AppendVertex(Wm4::Vector3f(float(i), 0.0f, 0.0f));
        pMesh->AppendVertex(Wm4::Vector3f(float(i), 0.0f, 2.0f));
    }
    for (unsigned i = 0; i < 20; ++i) {
        pMesh->AppendTriangle(2 * i, 2 * i + 1, 2 * i + 2);
        pMesh->AppendTriangle(2 * i + 1, 2 * i + 3, 2 * i + 2);
    }
    AddSelectedMesh(pMesh);
    ClickPrint();
    const std::shared_ptr<prx::PRXTool> pTool = PrintTool();
    ASSERT_NE(pTool, nullptr);
    const std::shared_ptr<fc::MeshSO> pStrip = pTool->GetSelectedObjects().front();
    ASSERT_FALSE(pTool->IsRepaired(pStrip));
    const std::shared_ptr<xgm::GSurface> pBefore = pStrip->GetSurface();

    fc::test::FakeBwx::Get().nFailingRepairs = 1;
    fc::test::RecordingModalBoxes boxes;
    PrintMenuItem(QStringLiteral("Repair"))->trigger();
    ASSERT_EQ(boxes.vShown.size(), 1u);
    EXPECT_EQ(boxes.vShown.front(), "3D Print / 1 of the selected objects could not be repaired. They are left as "
                                     "they were and stay marked as not repaired.");
    EXPECT_FALSE(pTool->IsRepaired(pStrip));
    EXPECT_EQ(pStrip->GetSurface(), pBefore);

    PrintMenuItem(QStringLiteral("Repair"))->trigger();
    EXPECT_EQ(boxes.vShown.size(), 1u);
    EXPECT_TRUE(pTool->IsRepaired(pStrip));
    EXPECT_NE(pStrip->GetSurface(), pBefore);
    PrintMenuItem(QStringLiteral("Back to Modelling"))->trigger();
}

}  // namespace

// The layout tool in the shown main window. Three visible objects (a CAD
// cube, a long thin slab lying far off the bed, a small cube up in the air)
// and a hidden one: the Analysis palette's Layout/Packing row starts the tool
// (65), which packs at once with 60 turns at 1 mm cells; the panel shows the
// settings' labels; border widths outside [0, 9999] are clamped; the panel's
// Update packs again moving only (one turn); its Accept puts
// the three visible objects on the active printer's bed, resting on its floor,
// and leaves the hidden one; one Ctrl+Z gives every mesh back byte for byte.
// On four dense balls the progress window's Cancel, pressed as the last one
// is packed, leaves an empty layout, and Accept then changes nothing.

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidgetItem>
#include <QPushButton>
#include <QTest>

#include <memory>
#include <set>
#include <vector>

#include "AnalysisTools/PrintBedLayoutTool.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "Operators/PrintBedOptimization.h"
#include "OverhangTestUtil.h"
#include "SingleObjectWindowTest.h"
#include "WindowTestSupport.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "prx/model/PrinterBed.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/widgets/QCustomCombobox.h"

namespace {

using Wm4::Vector3f;

// A 12-triangle box, as CAD programs export it.
std::shared_ptr<xgm::GSurface> CadBox(const Vector3f& lo, const Vector3f& hi)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(Vector3f((i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]));
    }
    const int faces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& f : faces) mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
    pSurface->UpdateSpatialStructures(false, true, false);
    return pSurface;
}

class LayoutWindowTest : public fc::test::SingleObjectWindowTest
{
protected:
    QPushButton* AnalysisRow(const QString& sText) { return fc::test::AnalysisPaletteRow(sText); }
    std::shared_ptr<fc::MeshSO> AddObject(std::shared_ptr<xgm::GSurface> pSurface, bool bVisible)
    {
        auto pObject = std::make_shared<fc::MeshSO>();
        pObject->SetSurface(pSurface);
        m_pScene->AddSceneObject(pObject, false);
        pObject->SetVisible(bVisible);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        return pObject;
    }
    // The shown panels' child of that name (a shown one first).
    template <class T>
    static T* PanelChild(const char* pName)
    {
        T* pFirst = nullptr;
        for (QWidget* pPanel : fc::UIManager::GetInstance()->GetPanelWidgets()) {
            for (T* p : pPanel->findChildren<T*>(QString::fromLatin1(pName))) {
                if (p->isVisible()) return p;
                if (pFirst == nullptr) pFirst = p;
            }
        }
        return pFirst;
    }
    // Every text the shown panels offer: labels, buttons and drop-down rows.
    std::set<QString> PanelTexts()
    {
        std::set<QString> texts;
        for (QWidget* pPanel : fc::UIManager::GetInstance()->GetPanelWidgets()) {
            for (QLabel* p : pPanel->findChildren<QLabel*>()) texts.insert(p->text());
            for (QPushButton* p : pPanel->findChildren<QPushButton*>()) texts.insert(p->text());
            for (QCustomCombobox* p : pPanel->findChildren<QCustomCombobox*>()) {
                for (int i = 0; i < p->count(); ++i) texts.insert(p->item(i)->text());
            }
        }
        return texts;
    }
};

TEST_F(LayoutWindowTest, ThreeObjectsGoOnTheBedOnAcceptAndOneUndoGivesThemBack)
{
    REQUIRE_DISPLAY();
    Prepare(CadBox(Vector3f(300, 20, 300), Vector3f(320, 40, 320)));
    std::vector<std::shared_ptr<fc::MeshSO>> vVisible = {m_pObject};
    vVisible.push_back(AddObject(CadBox(Vector3f(-500, -10, 0), Vector3f(-380, -6, 3)), true));
    auto pHidden = AddObject(CadBox(Vector3f(0, 0, 0), Vector3f(5, 5, 5)), false);
    vVisible.push_back(AddObject(CadBox(Vector3f(10, 80, -10), Vector3f(18, 88, -2)), true));
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    auto bytes = [&] {
        std::vector<overhangtest::SurfaceBytes> v;
        for (const auto& p : vVisible) v.push_back(overhangtest::TakeBytes(*p->GetSurface()));
        v.push_back(overhangtest::TakeBytes(*pHidden->GetSurface()));
        return v;
    };
    const auto before = bytes();

    QPushButton* pRow = AnalysisRow(QStringLiteral("Layout/Packing"));
    ASSERT_NE(pRow, nullptr);
    ASSERT_TRUE(pRow->isEnabled());
    QTest::mouseClick(pRow, Qt::LeftButton);
    auto pTool = std::dynamic_pointer_cast<fc::PrintBedLayoutTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(m_pManager->GetActiveToolType(), fc::ToolTypeId::PrintBedLayout);
    EXPECT_EQ(pTool->GetObjects(), vVisible);
    const std::shared_ptr<xgm::PrintBedOptimization> pPacker = pTool->GetPacker();
    if (!pPacker->IsComputed()) ReadViewFrame();
    EXPECT_TRUE(pPacker->IsComputed()) << "the tool packs as it starts";
    EXPECT_EQ(pPacker->GetRotationCount(), 60);
    EXPECT_EQ(pPacker->GetCellSize(), 1.0f);
    ASSERT_EQ(pPacker->GetLayout(false).size(), 3u);
    for (const auto& r : pPacker->GetLayout(false)) EXPECT_EQ(r->nBed, 0);

    const std::set<QString> texts = PanelTexts();
    for (const char* pLabel : {"2D Move", "2D Move & Rotate", "Fastest", "Medium Quality", "Max Quality",
                               "Rear Left Corner", "Centered", "Circular", "Square", "Left-to-Right"}) {
        EXPECT_EQ(texts.count(QString::fromUtf8(pLabel)), 1u) << pLabel;
    }

    pTool->SetBorderWidth(-5.0f);
    EXPECT_EQ(pTool->GetBorderWidth(), 0.0f);
    pTool->SetBorderWidth(20000.0f);
    EXPECT_EQ(pTool->GetBorderWidth(), 9999.0f);
    pTool->SetBorderWidth(1.0f);
    pTool->Update();

    // Move only: the panel's Update packs again with one turn.
    pTool->SetTransformationType(0);
    pTool->Update();
    QPushButton* pUpdate = PanelChild<QPushButton>("PanelUpdateButton");
    ASSERT_NE(pUpdate, nullptr);
    QTest::mouseClick(pUpdate, Qt::LeftButton);
    EXPECT_EQ(pPacker->GetRotationCount(), 1);
    ASSERT_EQ(pPacker->GetLayout(false).size(), 3u);
    for (const auto& r : pPacker->GetLayout(false)) {
        EXPECT_EQ(r->nBed, 0);
        EXPECT_EQ(r->rotation.GetRotation()(0, 0), 1.0) << "not turned";
    }

    QPushButton* pAccept = PanelChild<QPushButton>("AcceptButton");
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    const auto after = bytes();
    ASSERT_NE(prx::GetPrinterBed(), nullptr);
    const Wm4::AxisAlignedBox3f bed = prx::GetPrinterBed()->GetBuildVolumeBox(true);
    for (size_t i = 0; i < vVisible.size(); ++i) {
        EXPECT_FALSE(after[i] == before[i]) << "object " << i << " moved";
        const Wm4::AxisAlignedBox3f box = vVisible[i]->GetBounds(false);
        EXPECT_NEAR(box.Min[1], 0.0f, 1e-3f) << i;
        EXPECT_GE(box.Min[0], bed.Min[0]) << i;
        EXPECT_LE(box.Max[0], bed.Max[0]) << i;
        EXPECT_GE(box.Min[2], bed.Min[2]) << i;
        EXPECT_LE(box.Max[2], bed.Max[2]) << i;
    }
    EXPECT_TRUE(after.back() == before.back()) << "the hidden object stays";
    for (size_t a = 0; a < vVisible.size(); ++a) {
        for (size_t b = a + 1; b < vVisible.size(); ++b) {
            const Wm4::AxisAlignedBox3f A = vVisible[a]->GetBounds(false);
            const Wm4::AxisAlignedBox3f B = vVisible[b]->GetBounds(false);
            const bool bApart = A.Max[0] < B.Min[0] || B.Max[0] < A.Min[0] || A.Max[2] < B.Min[2] ||
                                B.Max[2] < A.Min[2];
            EXPECT_TRUE(bApart) << a << " and " << b;
        }
    }

    QTest::keyClick(Window(), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(bytes() == before) << "one undo step gives every mesh back";
    QTest::keyClick(Window(), Qt::Key_Y, Qt::ControlModifier);
    EXPECT_TRUE(bytes() == after);
}

// Four balls of a quarter of a million triangles each, a million in all (a
// batch of scanned parts): the packing steps from one to the next, so that
// Cancel is pressed part way, as the last one is packed.
TEST_F(LayoutWindowTest, CancelInTheProgressWindowOfFourDenseBallsLeavesNothingToApply)
{
    REQUIRE_DISPLAY();
    std::vector<std::shared_ptr<xgm::GSurface>> vBalls;
    for (int k = 0; k < 4; ++k) {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 20.0f;
        sphere.m_nSlices = 500;
        sphere.m_nStacks = 250;
        sphere.m_vOrigin = Vector3f(50.0f * static_cast<float>(k), 0.0f, 0.0f);
        sphere.Generate(*pSurface->GetMesh());
        pSurface->UpdateSpatialStructures(false, true, false);
        ASSERT_GE(pSurface->GetMesh()->GetTriangleCount(), 240000u);
        vBalls.push_back(pSurface);
    }
    Prepare(vBalls[0]);
    for (size_t k = 1; k < vBalls.size(); ++k) {
        AddObject(vBalls[k], true);
    }
    auto bytes = [&] {
        std::vector<overhangtest::SurfaceBytes> v;
        for (const auto& pBall : vBalls) v.push_back(overhangtest::TakeBytes(*pBall));
        return v;
    };
    const auto before = bytes();
    std::shared_ptr<fc::PrintBedLayoutTool> pTool;
    {
        fc::test::ProgressWindowCanceller canceller(0.75);
        Window()->OnBeginPrintBedLayout();
        pTool = std::dynamic_pointer_cast<fc::PrintBedLayoutTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pTool, nullptr);
        if (!canceller.Pressed()) ReadViewFrame();
        ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
        EXPECT_TRUE(canceller.PressedPartWay());
        EXPECT_EQ(canceller.StatusAtPress(), QStringLiteral("Packing 4 of 4..."));
    }
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    EXPECT_TRUE(pTool->GetPacker()->IsComputed());
    EXPECT_TRUE(pTool->GetPacker()->GetLayout(false).empty());
    m_pManager->AcceptActiveTool();
    EXPECT_EQ(m_pManager->GetActiveTool(), nullptr);
    EXPECT_TRUE(bytes() == before);
}

}  // namespace

// The face-group tools in the real main window: "Generate Face Groups" from
// the edit palette on a cube, its mode switched in the panel, shows one group
// colour per visible face, Accept
// writes the groups and Ctrl+Z / Ctrl+Y take them back and forth; Ctrl+G on a
// face selection gives the faces a new group, drawn in its colour, and
// Ctrl+Shift+G clears it, each undone by Ctrl+Z. The face selection is made
// through the tool's selection API, as painting would (painting itself is
// tested in MainWindowFaceSelectionTest).

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QGraphicsItem>
#include <QKeySequence>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "BackBufferTestUtil.h"
#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolRegistry.h"
#include "EditTools/CreateFaceGroupTool.h"
#include "EditTools/GenerateFaceGroupsTool.h"
#include "Operators/FaceGroupGenerator.h"
#include "SceneGraph/Camera.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/SceneRenderer.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "qtui/UIManager.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QToolbarButton.h"
#include "sys/Config.h"

namespace {

using fc::test::KeepBackBuffer;
using fc::MainWindow;
using Wm4::Vector3f;
using Wm4::Vector4f;

// Hue in degrees and saturation of an RGB colour (channels 0..1).
void HueOf(float r, float g, float b, float& fHue, float& fSaturation)
{
    const float fMax = std::max({r, g, b}), fMin = std::min({r, g, b});
    const float d = fMax - fMin;
    fSaturation = fMax > 0.0f ? d / fMax : 0.0f;
    if (d <= 0.0f) {
        fHue = 0.0f;
    } else if (fMax == r) {
        fHue = 60.0f * std::fmod((g - b) / d + 6.0f, 6.0f);
    } else if (fMax == g) {
        fHue = 60.0f * ((b - r) / d + 2.0f);
    } else {
        fHue = 60.0f * ((r - g) / d + 4.0f);
    }
}

float HueDistance(float a, float b)
{
    const float d = std::fabs(a - b);
    return std::min(d, 360.0f - d);
}

struct Pixel
{
    float r = 0, g = 0, b = 0;
};

class FaceGroupsWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        Config::GetInstance()->SetMeshColorMode(m_nSavedColorMode);
        WindowTest::TearDown();
    }

    // The window with its action bar, menus and panels, one cube (each side
    // n x n quads) selected, one undo step.
    void Prepare(int n)
    {
        MainWindow* pWindow = Window();
        ShowForEditing(true);
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        m_nSavedColorMode = Config::GetInstance()->GetMeshColorMode();
        m_pCube = fc::test::MakeGridBoxObject(Vector3f(-0.5f, -0.5f, -0.5f), Vector3f(0.5f, 0.5f, 0.5f), n);
        m_pScene->AddSceneObject(m_pCube, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pCube, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    QGLWidget* GL() { return Window()->GetGraphicsView()->GetGLWidget(); }

    // The 3D drawing alone (the widgets laid over the view hidden), read back.
    void Frame()
    {
        for (QGraphicsItem* pItem : Window()->GetGraphicsViewScene()->items()) {
            pItem->hide();
        }
        KeepBackBuffer(GL());
        Window()->Invalidate3DView();
        Window()->GetGraphicsView()->viewport()->repaint();
        GL()->makeCurrent();
        m_vFrame.assign(static_cast<size_t>(GL()->width()) * GL()->height() * 4, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, GL()->width(), GL()->height(), GL_RGBA, GL_UNSIGNED_BYTE, m_vFrame.data());
    }

    // The pixel of the last frame that sees the world point.
    Pixel At(const Vector3f& p)
    {
        Wm4::Vector2f s;
        m_pManager->GetCamera()->WorldToScreen(p, s);
        const int x = static_cast<int>(s[0]), y = static_cast<int>(s[1]);
        Pixel px;
        if (x < 0 || y < 0 || x >= GL()->width() || y >= GL()->height()) {
            ADD_FAILURE() << "off screen";
            return px;
        }
        const size_t k = (static_cast<size_t>(y) * GL()->width() + x) * 4;
        px.r = m_vFrame[k] / 255.0f;
        px.g = m_vFrame[k + 1] / 255.0f;
        px.b = m_vFrame[k + 2] / 255.0f;
        return px;
    }

    // The cube's six sides: outward normal and centre; visible ones face the eye.
    struct Side
    {
        Vector3f vNormal, vCenter;
        bool bVisible;
    };
    std::vector<Side> Sides()
    {
        std::vector<Side> v;
        const Vector3f vEye = m_pManager->GetCamera()->GetEye();
        for (int a = 0; a < 3; ++a) {
            for (float s : {-1.0f, 1.0f}) {
                Vector3f n(0, 0, 0);
                n[a] = s;
                const Vector3f c = n * 0.5f;
                v.push_back({n, c, n.Dot(vEye - c) > 0.05f});
            }
        }
        return v;
    }

    // The group of the cube's triangles on the side.
    unsigned GroupOfSide(const Side& side)
    {
        const xgm::VFTriangleMesh& mesh = *m_pCube->GetSurface()->GetMesh();
        std::set<unsigned> groups;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            if (mesh.GetTriNormal(*it).Dot(side.vNormal) > 0.99f) {
                groups.insert(mesh.GetTriangleGroup(*it));
            }
        }
        EXPECT_EQ(groups.size(), 1u);
        return groups.empty() ? 0u : *groups.begin();
    }

    std::vector<unsigned> TrianglesOfSide(const Side& side)
    {
        const xgm::VFTriangleMesh& mesh = *m_pCube->GetSurface()->GetMesh();
        std::vector<unsigned> v;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            if (mesh.GetTriNormal(*it).Dot(side.vNormal) > 0.99f) {
                v.push_back(*it);
            }
        }
        return v;
    }

    // Face selection on the cube with the triangles, one undo step.
    void SelectFaces(const std::vector<unsigned>& vTriangles)
    {
        fc::ToolRegistry& registry = *m_pManager->GetToolRegistry();
        registry.ReserveID(fc::FaceSelectionTool::TypeID);
        registry.RegisterBuilder(fc::FaceSelectionTool::TypeID, std::make_shared<fc::test::SelectionToolBuilder>());
        auto pTool = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->ActivateTool(
            fc::FaceSelectionTool::TypeID, m_pScene->GetSelection(), nullptr, nullptr, false));
        ASSERT_NE(pTool, nullptr);
        pTool->SetSelection(std::set<unsigned>(vTriangles.begin(), vTriangles.end()), true,
                            fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // The nearest in hue, among the colours of the groups, to the pixel.
    static unsigned NearestGroup(const Pixel& px, const std::set<unsigned>& groups)
    {
        float fHue = 0, fSat = 0;
        HueOf(px.r, px.g, px.b, fHue, fSat);
        unsigned nBest = 0;
        float fBest = 1e9f;
        for (unsigned g : groups) {
            const Vector4f c = MeshUtils::GetFaceGroupColor(g);
            float h = 0, s = 0;
            HueOf(c[0], c[1], c[2], h, s);
            if (HueDistance(h, fHue) < fBest) {
                fBest = HueDistance(h, fHue);
                nBest = g;
            }
        }
        return nBest;
    }

    static float Saturation(const Pixel& px)
    {
        float h = 0, s = 0;
        HueOf(px.r, px.g, px.b, h, s);
        return s;
    }

    std::string State() const { return fc::test::SceneState(*m_pScene); }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pCube;
    std::vector<unsigned char> m_vFrame;
    uint32_t m_nSavedColorMode = 0;
};

TEST_F(FaceGroupsWindowTest, GenerateFromThePaletteShowsOneColourPerSideAndAcceptUndoRedoTheGroups)
{
    REQUIRE_DISPLAY();
    Prepare(2);
    const std::string sBefore = State();
    Frame();
    const std::vector<Side> vSides = Sides();
    const auto nVisible =
        static_cast<size_t>(std::count_if(vSides.begin(), vSides.end(), [](const Side& s) { return s.bVisible; }));
    ASSERT_GE(nVisible, 2u);
    for (const Side& side : vSides) {
        if (side.bVisible) {
            EXPECT_LT(Saturation(At(side.vCenter)), 0.15f) << "drawn white before";
        }
    }

    // The edit palette's row starts the tool.
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    pUI->updateActionBarForActiveSelection();
    QTest::mouseClick(pUI->GetEditButton(), Qt::LeftButton);
    const QList<QWidget*> vPanels = pUI->GetPanelWidgets();
    ASSERT_FALSE(vPanels.isEmpty());
    QPushButton* pRow = nullptr;
    for (QPushButton* pButton : vPanels.back()->findChildren<QPushButton*>()) {
        if (pButton->text() == "Generate Face Groups") {
            pRow = pButton;
        }
    }
    ASSERT_NE(pRow, nullptr);
    ASSERT_TRUE(pRow->isEnabled());
    QTest::mouseClick(pRow, Qt::LeftButton);
    const auto pTool = std::dynamic_pointer_cast<fc::GenerateFaceGroupsTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(State(), sBefore) << "the preview writes nothing";

    // The panel's mode row switches to the normal-deviation test (a cube
    // still gives one group per side).
    QWidget* pProperties = pUI->GetToolPropertiesWidget();
    ASSERT_NE(pProperties, nullptr);
    QCustomCombobox* pMode = pProperties->findChild<QCustomCombobox*>("Mode");
    ASSERT_NE(pMode, nullptr);
    pMode->setCurrentIndex(1);
    EXPECT_EQ(pTool->GetMode(), 1);
    ASSERT_NE(pTool->GetGenerator(), nullptr);
    EXPECT_EQ(pTool->GetGenerator()->GetMode(), 1);

    // One colour per visible side: the colour of the group the preview gives it.
    Frame();
    ASSERT_NE(pTool->GetGenerator(), nullptr);
    ASSERT_TRUE(pTool->GetGenerator()->IsValid());
    const auto& vGroups = pTool->GetGenerator()->GetGroups();
    ASSERT_EQ(vGroups.size(), 6u);
    const xgm::VFTriangleMesh& mesh = *m_pCube->GetSurface()->GetMesh();
    std::set<unsigned> previewIDs;
    std::map<unsigned, unsigned> sideGroup;  // side index -> previewed group
    for (const auto& pGroup : vGroups) {
        previewIDs.insert(unsigned(pGroup->nGroupID));
        const Vector3f n = mesh.GetTriNormal(unsigned(pGroup->vTriangles.front()));
        for (size_t k = 0; k < vSides.size(); ++k) {
            if (n.Dot(vSides[k].vNormal) > 0.99f) {
                sideGroup[unsigned(k)] = unsigned(pGroup->nGroupID);
            }
        }
    }
    ASSERT_EQ(sideGroup.size(), 6u);
    std::set<unsigned> seen;
    for (size_t k = 0; k < vSides.size(); ++k) {
        if (!vSides[k].bVisible) {
            continue;
        }
        const Pixel px = At(vSides[k].vCenter);
        EXPECT_GT(Saturation(px), 0.2f) << "side " << k;
        EXPECT_EQ(NearestGroup(px, previewIDs), sideGroup[unsigned(k)]) << "side " << k;
        seen.insert(NearestGroup(px, previewIDs));
    }
    EXPECT_EQ(seen.size(), nVisible);

    QPushButton* pAccept = pUI->GetPanelWidgets().back()->findChild<QPushButton*>("AcceptButton");
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    EXPECT_FALSE(m_pManager->HasActiveTool());
    std::set<unsigned> written;
    for (size_t k = 0; k < vSides.size(); ++k) {
        const unsigned g = GroupOfSide(vSides[k]);
        EXPECT_EQ(g, sideGroup[unsigned(k)]) << "side " << k;
        written.insert(g);
    }
    EXPECT_EQ(written.size(), 6u);
    const std::string sAfter = State();

    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_EQ(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sAfter);
}

TEST_F(FaceGroupsWindowTest, CtrlGGivesTheSelectedFacesANewColourAndCtrlShiftGClearsIt)
{
    REQUIRE_DISPLAY();
    Prepare(1);
    EXPECT_NE(std::dynamic_pointer_cast<fc::CreateFaceGroupToolBuilder>(
                  m_pManager->GetToolRegistry()->FindBuilder(fc::CreateFaceGroupTool::TypeID)),
              nullptr);
    // Group colours, so that the new group shows.
    Config::GetInstance()->SetMeshColorMode(1);
    m_pContext->GetSceneRenderer()->OnMeshColorModeChanged();
    const std::vector<Side> vSides = Sides();
    const auto visible = std::find_if(vSides.begin(), vSides.end(), [](const Side& s) { return s.bVisible; });
    ASSERT_NE(visible, vSides.end());
    const Side side = *visible;
    xgm::VFTriangleMesh& mesh = *m_pCube->GetSurface()->GetMesh();
    const unsigned nNew = mesh.GetNextGroupID();

    SelectFaces(TrianglesOfSide(side));
    const std::string sBefore = State();
    QTest::keySequence(Window(), QKeySequence(Qt::CTRL + Qt::Key_G));
    EXPECT_EQ(GroupOfSide(side), nNew);
    EXPECT_EQ(mesh.GetNextGroupID(), nNew + 1);
    m_pManager->CancelAllTools(false);  // no selection highlight over the colour
    Frame();
    const Pixel px = At(side.vCenter);
    EXPECT_GT(Saturation(px), 0.2f);
    EXPECT_EQ(NearestGroup(px, {nNew, nNew + 1, nNew + 2, nNew + 3}), nNew);
    const std::string sCreated = State();
    EXPECT_NE(sCreated, sBefore);

    // Clear on the same faces.
    SelectFaces(TrianglesOfSide(side));
    const std::string sSelected = State();
    QTest::keySequence(Window(), QKeySequence(Qt::CTRL + Qt::SHIFT + Qt::Key_G));
    EXPECT_EQ(GroupOfSide(side), 0u);
    EXPECT_EQ(mesh.GetNextGroupID(), nNew + 1);
    m_pManager->CancelAllTools(false);
    Frame();
    EXPECT_LT(Saturation(At(side.vCenter)), 0.15f) << "group 0 draws white";

    // Undo, step by step back to the faces as they were.
    for (int i = 0; i < 8 && GroupOfSide(side) != nNew; ++i) {
        QTest::keySequence(Window(), QKeySequence::Undo);
    }
    EXPECT_EQ(GroupOfSide(side), nNew);
    EXPECT_EQ(State(), sSelected);
    for (int i = 0; i < 8 && State() != sBefore; ++i) {
        QTest::keySequence(Window(), QKeySequence::Undo);
    }
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(GroupOfSide(side), 0u);
}

}  // namespace

// The tools that edit a face selection in the shown main window: a sphere of
// 10,000 triangles, S, half of it selected, Shift+R starts Reduce with its
// panel, the panel's percentage reduces the half, the preview is drawn,
// Accept makes one undo step and brings the face selection back with the
// result, Ctrl+Z gives the mesh back byte for byte and Ctrl+Y the result; R
// starts Remesh and Escape leaves the mesh as it was; P on a selected tube
// with the panel's Cylinder adds a cylinder shell of the tube's radius as the
// new selection, and Ctrl+Z gives the mesh back byte for byte; D extrudes a
// patch by a drag of its handle, the moved cap comes back as the selection,
// and Ctrl+Z gives back mesh and selection. Offset, Remesh, Reduce, Erase &
// Fill and Separate Shells of a million-triangle model run behind the
// progress window, whose Cancel leaves the scene and the undo history as
// they were. The faces are selected through the face selection's own API, as
// painting would.

#include <gtest/gtest.h>

#include <QGLWidget>
#include <QKeySequence>
#include <QLabel>
#include <QAction>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>


#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/AlignToTargetTool.h"
#include "EditTools/AttractToTargetTool.h"
#include "EditTools/ExtractTool.h"
#include "EditTools/ExtrudeEditTool.h"
#include "EventualAssert.h"
#include "Operators/SurfaceExtruder.h"
#include "EditTools/FaceTransformTool.h"
#include "EditTools/FitPrimitiveTool.h"
#include "EditTools/HandleTool.h"
#include "EditTools/OffsetTool.h"
#include "Operators/SurfaceOffset.h"
#include "Operators/SurfaceReducer.h"
#include "Operators/SurfaceRemesher.h"
#include "Operators/SurfaceReplacer.h"
#include "EditTools/ReduceTool.h"
#include "EditTools/RemeshTool.h"
#include "EditTools/ReplaceTool.h"
#include "FileCommandTestUtil.h"
#include "EditTools/SmoothBoundaryTool.h"
#include "GSurfaceTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "UVTools/SetUVTool.h"
#include "ShellTestKit.h"
#include "WindowTestSupport.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/surface/FaceSelectionEditToolRenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "sg/Renderer.h"
#include "sg/StoredCommands.h"
#include "sg/StoredCommandsExecutor.h"
#include "libgui/toolui/surface/SurfaceEditToolUIs.h"
#include "libgui/toolui/ProgressTrackingExecutor.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "base/ProgressMonitor.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "qtui/UIManager.h"
#include "qtui/mainwindow/MainWindowCommandContext.h"
#include "qtui/panels/fcExtrudeProperties.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "qtui/panels/QPropertiesHeader.h"
#include "qtui/panels/fcStandardToolProperties.h"
#include "qtui/widgets/QCustomCombobox.h"
#include "qtui/widgets/QFlyoutWidget.h"
#include "qtui/widgets/QToolPaneMenuButton.h"
#include "qtui/widgets/QSliderBar.h"
#include "sys/ModalBoxes.h"
#include "tools/UnitsTool.h"

namespace {

using fc::MainWindow;


// Pixels in the orange of the renderer's selection colour, lit or not.
size_t OrangePixels(const std::vector<unsigned char>& vBytes)
{
    size_t n = 0;
    for (size_t k = 0; k + 3 < vBytes.size(); k += 4) {
        const int r = vBytes[k], g = vBytes[k + 1], b = vBytes[k + 2];
        if (r > 80 && r > g + 40 && g > b + 20) {
            ++n;
        }
    }
    return n;
}

// A sphere of radius 20 about the centre, 20 stacks by 30 slices (1,140
// triangles), with its normals.
std::shared_ptr<xgm::GSurface> CoarseSphereAbout(const Wm4::Vector3f& vCentre)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nStacks = 20;
    sphere.m_nSlices = 30;
    sphere.Generate(*pSurface->GetMesh());
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.SetVertex(*it, mesh.GetVertexRef(*it) + vCentre);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return pSurface;
}

class EditToolsWindowTest : public fc::test::WindowTest
{
protected:
    void TearDown() override
    {
        if (m_pWindow != nullptr && m_pWindow->GetGraphicsView() != nullptr) {
            m_pWindow->GetGraphicsView()->GetGLWidget()->makeCurrent();
        }
        WindowTest::TearDown();
    }

    // A shown window holding one selected sphere of 10,000 triangles.
    void Prepare()
    {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = 20.0f;
        sphere.m_nStacks = 51;
        sphere.m_nSlices = 100;
        sphere.Generate(*pSurface->GetMesh());
        PrepareWith(pSurface);
    }

    // A shown window holding one selected object with the surface (the
    // window is shown once: a later call only adds the object).
    void PrepareWith(const std::shared_ptr<xgm::GSurface>& pSurface)
    {
        MainWindow* pWindow = Window();
        if (m_pContext == nullptr) {
            ShowForEditing(false);
        }
        m_pContext = pWindow->GetSceneUIContext();
        ASSERT_NE(m_pContext, nullptr);
        m_pManager = m_pContext->GetToolManager();
        m_pScene = m_pContext->GetScene();
        // SetSurface estimates the normals.
        m_pObject = std::make_shared<fc::MeshSO>();
        m_pObject->SetSurface(pSurface);
        m_pScene->AddSceneObject(m_pObject, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pObject->GetSurface()->GetMesh(); }

    // S, then the half of the sphere facing +x selected as one undo step.
    std::set<unsigned> SelectHemisphere()
    {
        QTest::keyClick(Window(), Qt::Key_S);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        EXPECT_NE(pSelection, nullptr);
        std::set<unsigned> half;
        for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
            const unsigned* t = Mesh().GetTriangle(*it);
            if (Mesh().GetVertexRef(t[0]).X() + Mesh().GetVertexRef(t[1]).X() + Mesh().GetVertexRef(t[2]).X() > 0.0f) {
                half.insert(*it);
            }
        }
        if (pSelection != nullptr) {
            pSelection->SetSelection(half, true, fc::FaceSelectionTool::ReplaceSelection);
            m_pContext->GetActionHistory()->PushInteractionGuard();
        }
        return half;
    }

    // The shown panel's slider with the caption.
    QSliderBar* PanelSlider(const QString& sCaption) const
    {
        QWidget* pSection = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
        if (pSection == nullptr) {
            return nullptr;
        }
        for (QSliderBar* pBar : pSection->findChildren<QSliderBar*>()) {
            if (pBar->objectName() == sCaption) {
                return pBar;
            }
        }
        return nullptr;
    }

    // A shown window holding one selected open tube of radius 10 along Z
    // (from z = 0 to z = 50, without caps: long enough for the fit to start
    // along its axis).
    void PrepareTube()
    {
        auto pSurface = std::make_shared<xgm::GSurface>();
        xgm::CylinderGenerator tube;
        tube.m_nSlices = 64;
        tube.m_nSegments = 8;
        tube.m_StartCircle.fRadius = 10.0f;
        tube.m_StartCircle.bCap = false;
        tube.m_EndCircle.fRadius = 10.0f;
        tube.m_EndCircle.bCap = false;
        tube.m_EndCircle.vOrigin = Wm4::Vector3f(0.0f, 0.0f, 50.0f);
        tube.Generate(*pSurface->GetMesh());
        PrepareWith(pSurface);
    }

    // A second object, the scene's target: a sphere of radius 20 about
    // (0.5, 0.3, 0.2), the sphere's shape moved a little, so that a fit onto
    // it moves the selected half.
    std::shared_ptr<fc::MeshSO> AddTarget()
    {
        const std::shared_ptr<xgm::GSurface> pSurface = CoarseSphereAbout(Wm4::Vector3f(0.5f, 0.3f, 0.2f));
        auto pTarget = std::make_shared<fc::MeshSO>();
        pTarget->SetSurface(pSurface);
        m_pScene->AddSceneObject(pTarget, false);
        m_pScene->ClearSelection();
        m_pScene->SelectObject(m_pObject, false, false);
        m_pScene->SetProjectionTarget(pTarget);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        return pTarget;
    }

    // S, then the faces given selected as one undo step.
    void SelectFaces(const std::set<unsigned>& faces)
    {
        QTest::keyClick(Window(), Qt::Key_S);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        pSelection->SetSelection(faces, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();
    }

    // The panel's button with the object name, or null.
    QPushButton* PanelButton(const char* pName) const
    {
        QWidget* pPanel = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
        return pPanel != nullptr ? pPanel->findChild<QPushButton*>(QString::fromLatin1(pName)) : nullptr;
    }

    int32_t ActiveType() const { return m_pManager->HasActiveTool() ? m_pManager->GetActiveToolType() : -1; }

    std::string State() const { return fc::test::SceneState(*m_pScene); }
    QWidget* Viewport() { return Window()->GetGraphicsView()->viewport(); }
    void Key(Qt::Key key) { QTest::keyClick(Viewport(), key); }
    void Wheel(int nDelta, Qt::KeyboardModifiers modifiers) { WheelOverView(nDelta, modifiers); }
    uint32_t Steps() const { return m_pContext->GetActionHistory()->GetSize(); }
    // Accepts, then one Ctrl+Z (the edit with the face selection after it)
    // gives back the scene as it was before the tool; Ctrl+Y the result.
    void AcceptThenUndo(const std::string& sBefore)
    {
        Window()->OnAccept();
        Draw();
        const std::string sAfter = State();
        EXPECT_NE(sAfter, sBefore);
        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
        EXPECT_EQ(State(), sBefore);
        QTest::keySequence(Window(), QKeySequence::Redo);
        EXPECT_EQ(State(), sAfter);
        QTest::keySequence(Window(), QKeySequence::Undo);
        EXPECT_EQ(State(), sBefore);
    }
    void Draw() { Window()->GetGraphicsView()->viewport()->repaint(); }
    std::vector<unsigned char> Frame(bool bInvalidate = true) { return ReadViewFrame(bInvalidate); }

    // Of the sphere's vertices that face the eye and lie well outside the
    // selected +x half, the share whose pixel in vFrame shows the object:
    // neither background (the left pixel of its row: the background runs top
    // to bottom) nor the orange of the preview, whose inside shows where the
    // rest of the sphere is missing. The number looked at goes to nSampled.
    double DrawnShareOutsideTheHalf(const std::vector<unsigned char>& vFrame, size_t& nSampled)
    {
        QGLWidget* pWidget = Window()->GetGraphicsView()->GetGLWidget();
        const int w = pWidget->width(), h = pWidget->height();
        const std::shared_ptr<xgm::Camera> pCamera = m_pManager->GetCamera();
        const Wm4::Vector3f vEye = pCamera->GetEye();
        size_t nDrawn = 0;
        nSampled = 0;
        for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
            Wm4::Vector3f p, n;
            Mesh().GetVertex(*it, p, &n);
            Wm4::Vector3f vToEye = vEye - p;
            vToEye.Normalize();
            if (p.X() > -6.0f || n.Dot(vToEye) < 0.3f) {
                continue;
            }
            Wm4::Vector2f s;
            pCamera->WorldToScreen(p, s);
            const int x = static_cast<int>(s[0]), y = static_cast<int>(s[1]);
            if (x < 2 || y < 0 || x >= w || y >= h) {
                continue;
            }
            const size_t k = (static_cast<size_t>(y) * w + x) * 4;
            const size_t b = static_cast<size_t>(y) * w * 4;
            int nDiff = 0;
            for (int c = 0; c < 3; ++c) {
                nDiff += std::abs(static_cast<int>(vFrame[k + c]) - static_cast<int>(vFrame[b + c]));
            }
            const int r = vFrame[k], g = vFrame[k + 1];
            ++nSampled;
            nDrawn += nDiff > 24 && r <= g + 40 ? 1 : 0;
        }
        return nSampled > 0 ? static_cast<double>(nDrawn) / static_cast<double>(nSampled) : 0.0;
    }

    std::shared_ptr<fc::SceneUIContext> m_pContext;
    std::shared_ptr<fc::ToolManager> m_pManager;
    std::shared_ptr<fc::Scene> m_pScene;
    std::shared_ptr<fc::MeshSO> m_pObject;
};

TEST_F(EditToolsWindowTest, ShiftRReducesTheSelectedHalfAndUndoGivesTheMeshBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    ASSERT_EQ(Mesh().GetTriangleCount(), 10000u);
    const std::set<unsigned> half = SelectHemisphere();
    const size_t n = half.size();
    ASSERT_GT(n, 4000u);
    const std::string sBefore = State();

    QTest::keyClick(Window(), Qt::Key_R, Qt::ShiftModifier);
    const auto pTool = std::dynamic_pointer_cast<fc::ReduceTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetSelectedTrianglesConst().size(), n);

    // The panel's percentage: first a quarter, then the half (each one step).
    QSliderBar* pPercentage = PanelSlider(QStringLiteral("Percentage"));
    ASSERT_NE(pPercentage, nullptr);
    for (double fValue : {0.25, 0.5}) {
        pPercentage->setSliderValue(fValue);
        pPercentage->editingFinished();
        EXPECT_FLOAT_EQ(pTool->GetPercentage(), static_cast<float>(fValue));
    }

    // The preview: the reduced half, drawn in the selection colour.
    const std::vector<unsigned char> vFrame = Frame();
    const auto pRenderer = std::dynamic_pointer_cast<fc::FaceSelectionEditToolRenderer>(
        m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    ASSERT_EQ(pRenderer->GetPreview().size(), 1u);
    const size_t nTarget = static_cast<size_t>(std::trunc((1.0 - 0.5) * static_cast<double>(n)));
    EXPECT_EQ(pRenderer->GetPreview()[0].vMeshes.front()->GetTriangleCount(), nTarget);
    EXPECT_GT(OrangePixels(vFrame), 500u);
    EXPECT_EQ(Mesh().GetTriangleCount(), 10000u);
    // The rest of the sphere is still drawn around the preview: in a frame
    // drawn afresh and in the frames that follow.
    for (bool bInvalidate : {true, false, false}) {
        size_t nSampled = 0;
        const double fShare = DrawnShareOutsideTheHalf(Frame(bInvalidate), nSampled);
        EXPECT_GT(nSampled, 50u);
        EXPECT_GT(fShare, 0.95) << "fresh frame: " << bInvalidate;
    }

    const uint32_t nStepsBefore = m_pContext->GetActionHistory()->GetSize();
    Window()->OnAccept();
    Draw();
    EXPECT_EQ(Mesh().GetTriangleCount(), 10000u - n + nTarget);
    const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    const std::set<unsigned> restored = pSelection->GetSelectedTriangles();
    EXPECT_EQ(restored.size(), nTarget);
    for (unsigned tID : restored) {
        EXPECT_TRUE(Mesh().IsTriangle(tID));
    }
    EXPECT_GT(m_pContext->GetActionHistory()->GetSize(), nStepsBefore);
    const std::string sAfter = State();

    // The new face selection is the step after the edit; the edit itself one step.
    QTest::keySequence(Window(), QKeySequence::Undo);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(Mesh().GetTriangleCount(), 10000u);
    QTest::keySequence(Window(), QKeySequence::Redo);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sAfter);
}

TEST_F(EditToolsWindowTest, ThePanelsResetToDefaultsIsOneUndoStep)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectHemisphere();
    QTest::keyClick(Window(), Qt::Key_R, Qt::ShiftModifier);
    const auto pTool = std::dynamic_pointer_cast<fc::ReduceTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    QSliderBar* pPercentage = PanelSlider(QStringLiteral("Percentage"));
    ASSERT_NE(pPercentage, nullptr);
    pPercentage->setSliderValue(0.25);
    pPercentage->editingFinished();
    ASSERT_FLOAT_EQ(pTool->GetPercentage(), 0.25f);

    // "Reset to Defaults" of the panel's header: the reset is recorded and
    // closed at once.
    fcStandardToolProperties* pPanel = nullptr;
    for (fcStandardToolProperties* p :
         fc::UIManager::GetInstance()->GetToolPropertiesWidget()->findChildren<fcStandardToolProperties*>()) {
        if (p->GetHeader() != nullptr && p->GetGroupName() == "IReduce") {
            pPanel = p;
        }
    }
    ASSERT_NE(pPanel, nullptr);
    const uint32_t nSteps = Steps();
    emit pPanel->GetHeader()->resetToDefaults();
    EXPECT_FLOAT_EQ(pTool->GetPercentage(), 0.5f);
    EXPECT_FALSE(pTool->GetParameterSet()->IsValuesChangeOpen());
    EXPECT_EQ(Steps(), nSteps + 2);  // the values node and its guard
    QTest::keySequence(Window(), QKeySequence::Undo);
    EXPECT_FLOAT_EQ(pTool->GetPercentage(), 0.25f);
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
}

TEST_F(EditToolsWindowTest, RStartsRemeshAndEscapeLeavesTheMeshAsItWas)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::set<unsigned> half = SelectHemisphere();
    const std::string sBefore = State();
    QTest::keyClick(Window(), Qt::Key_R);
    const auto pTool = std::dynamic_pointer_cast<fc::RemeshTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_NE(PanelSlider(QStringLiteral("Density")), nullptr);
    QTest::keyClick(Window(), Qt::Key_Escape);
    Draw();
    EXPECT_EQ(m_pManager->GetActiveTool() == pTool, false);
    EXPECT_EQ(State(), sBefore);
}

TEST_F(EditToolsWindowTest, SetUVCancelledLeavesTheSphereAsItWasAndAcceptedUndoesExactly)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectHemisphere();
    const std::string sBefore = State();
    QAction* pAction = Window()->GetAction(MainWindow::ActSetUV);
    ASSERT_NE(pAction, nullptr);
    ASSERT_TRUE(pAction->isEnabled());
    pAction->trigger();
    auto pTool = std::dynamic_pointer_cast<fc::SetUVTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_NE(PanelSlider(QStringLiteral("Input Smoothing")), nullptr);
    // The preview is drawn in place of the half, the rest of the sphere around it.
    size_t nSampled = 0;
    EXPECT_GT(DrawnShareOutsideTheHalf(Frame(), nSampled), 0.95);
    EXPECT_GT(nSampled, 50u);

    // Escape: nothing of the edit stays on the sphere, not even a UV layer
    // or a material.
    QTest::keyClick(Window(), Qt::Key_Escape);
    Draw();
    EXPECT_NE(m_pManager->GetActiveTool(), pTool);
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(m_pObject->GetSurface()->GetUVLayerCount(), 0u);
    EXPECT_FALSE(m_pObject->GetSurface()->GetMaterialSet());

    // The face selection is back with the half; again, and Accept: one step
    // that two Ctrl+Z take back byte for byte.
    const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_GT(pSelection->GetSelectedTriangles().size(), 4000u);
    pAction->trigger();
    pTool = std::dynamic_pointer_cast<fc::SetUVTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    Window()->OnAccept();
    Draw();
    const std::string sAfter = State();
    EXPECT_NE(sAfter, sBefore);
    EXPECT_EQ(m_pObject->GetSurface()->GetUVLayerCount(), 1u);
    QTest::keySequence(Window(), QKeySequence::Undo);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sAfter);
}

TEST_F(EditToolsWindowTest, PFitsACylinderToTheSelectedTubeAndUndoGivesTheMeshBack)
{
    REQUIRE_DISPLAY();
    PrepareTube();
    const size_t nTotal = Mesh().GetTriangleCount();
    ASSERT_GT(nTotal, 0u);
    // S, then every face selected, as painting would.
    QTest::keyClick(Window(), Qt::Key_S);
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    std::set<unsigned> patch;
    for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
        patch.insert(*it);
    }
    pSelection->SetSelection(patch, true, fc::FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    const std::vector<unsigned char> before = surftest::StoredBytes(*m_pObject->GetSurface());

    QTest::keyClick(Window(), Qt::Key_P);
    const auto pTool = std::dynamic_pointer_cast<fc::FitPrimitiveTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetPrimitiveCount(), 1u);
    // The panel's primitive type: Cylinder.
    QWidget* pPanel = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pPanel, nullptr);
    auto* pType = pPanel->findChild<QCustomCombobox*>(QStringLiteral("Primitive"));
    ASSERT_NE(pType, nullptr);
    pType->setCurrentIndex(2);
    EXPECT_EQ(pTool->GetPrimitiveType(), 2);
    Draw();

    Window()->OnAccept();
    Draw();
    pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    // The patch's triangles stay; the shell is the new selection.
    for (unsigned tID : patch) {
        EXPECT_TRUE(Mesh().IsTriangle(tID));
    }
    const std::set<unsigned> shell = pSelection->GetSelectedTriangles();
    // Radii about the tube's axis: the patch's, and the shell's largest
    // (its rim; cap centres lie on the axis).
    float fPatchRadius = 0.0f;
    for (unsigned tID : patch) {
        const unsigned* t = Mesh().GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            const Wm4::Vector3f& v = Mesh().GetVertexRef(t[k]);
            fPatchRadius = std::max(fPatchRadius, std::sqrt(v.X() * v.X() + v.Y() * v.Y()));
        }
    }
    EXPECT_EQ(shell.size(), Mesh().GetTriangleCount() - nTotal);
    ASSERT_FALSE(shell.empty());
    float fRadius = 0.0f;
    for (unsigned tID : shell) {
        EXPECT_EQ(patch.count(tID), 0u);
        const unsigned* t = Mesh().GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            const Wm4::Vector3f& v = Mesh().GetVertexRef(t[k]);
            fRadius = std::max(fRadius, std::sqrt(v.X() * v.X() + v.Y() * v.Y()));
        }
    }
    EXPECT_NEAR(fRadius, fPatchRadius, 0.01f * fPatchRadius);

    // The new face selection is the step after the edit; the edit itself one step.
    QTest::keySequence(Window(), QKeySequence::Undo);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(surftest::StoredBytes(*m_pObject->GetSurface()), before);
}

TEST_F(EditToolsWindowTest, CtrlDOffsetsTheHalfWithUpArrowsAsOneStep)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectHemisphere();
    const std::string sBefore = State();
    QTest::keyClick(Window(), Qt::Key_D, Qt::ControlModifier);
    const auto pTool = std::dynamic_pointer_cast<fc::OffsetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const float fStart = pTool->GetOffset();
    EXPECT_GT(fStart, 0.0f);
    for (int k = 0; k < 3; ++k) {
        Key(Qt::Key_Up);
    }
    EXPECT_TRUE(pTool->IsAsyncChangePending(2));
    EXPECT_FLOAT_EQ(pTool->GetOffset(), fStart + 0.003f);
    AcceptThenUndo(sBefore);
}

// Offset of a whole dense scan: its solve runs behind the progress window,
// whose Cancel stops it part way through its rounds; the scene and the undo
// history stay as they were and the tool stays open with its panel. (The
// rounds are as many on a scan of 100,000 triangles as on one of a million,
// each a tenth as long.)
TEST_F(EditToolsWindowTest, CancelInTheProgressWindowOfADenseScansOffsetLeavesSceneAndHistoryAsTheyWere)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 20.0f;
    sphere.m_nStacks = 161;
    sphere.m_nSlices = 320;
    sphere.Generate(*pSurface->GetMesh());
    ASSERT_GE(pSurface->GetMesh()->GetTriangleCount(), 100000u);
    PrepareWith(pSurface);
    QTest::keyClick(Window(), Qt::Key_S);
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    std::set<unsigned> all;
    for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
        all.insert(all.end(), *it);
    }
    pSelection->SetSelection(all, true, fc::FaceSelectionTool::ReplaceSelection);
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    pHistory->PushInteractionGuard();
    const std::string sBefore = State();

    QTest::keyClick(Window(), Qt::Key_D, Qt::ControlModifier);
    const auto pTool = std::dynamic_pointer_cast<fc::OffsetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const uint32_t nPosition = pHistory->GetPosition();
    std::vector<std::shared_ptr<fc::ActionHistoryNode>> vEntries;
    for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
        vEntries.push_back(pHistory->GetEntry(i));
    }

    // The preview's first frame computes the offset behind the window (a
    // plain repaint: the items over the view may change while it runs).
    fc::test::ProgressWindowCanceller canceller(0.25);
    Draw();
    EXPECT_TRUE(QTest::qWaitFor([&] { return canceller.Pressed() && !m_pManager->IsExecutionLocked(); }, 240000));
    ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
    EXPECT_TRUE(canceller.PressedPartWay());
    EXPECT_EQ(pTool->GetOffsetOperator()->GetCancelState(), 1);

    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    ASSERT_EQ(pHistory->GetSize(), vEntries.size());
    for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
        EXPECT_EQ(pHistory->GetEntry(i), vEntries[i]) << "entry " << i;
    }
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    // Accept after the cancel computes the offset anew behind the progress
    // window; cancelled there too, it writes nothing and tells of no failure.
    fc::test::RecordingModalBoxes boxes;
    fc::test::ProgressWindowCanceller second(0.75);
    Window()->OnAccept();
    EXPECT_TRUE(second.Pressed()) << "Accept computed behind the progress window";
    EXPECT_TRUE(second.PressedPartWay());
    EXPECT_EQ(pTool->GetOffsetOperator()->GetCancelState(), 1);
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    m_pManager->CancelAllTools(false);
}

// The other long jobs of a dense model, each started as a user starts it:
// Remesh (R) of a whole selected sphere of a quarter of a million triangles,
// Reduce (Shift+R) of a whole selected million-triangle sphere, and Erase &
// Fill (F) of a patch a brush painted on it, compute for the preview's first
// frame and the tool stays open after the Cancel; Separate Shells from the
// Edit palette, a one-shot, computes as it starts on a scan in several shells
// and is gone after the Cancel. Each runs behind the progress window, whose
// Cancel, pressed part way (a share of the job's reports each case names),
// stops it; the scene and the undo history stay as they were.
struct LongJobCase
{
    const char* pName;
    void (*build)(xgm::VFTriangleMesh&);
    std::set<unsigned> (*select)(const xgm::VFTriangleMesh&);  // selected through S first; may be null
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* pPaletteButton;  // pressed instead of the key when set
    int nToolType;
    bool bOneShot;  // computes as it starts; else on the preview's first frame
    int (*cancelState)(const std::shared_ptr<fc::Tool>&);  // the operator's, 1 once stopped; may be null
    double fShare;  // of the job's reports, where Cancel is pressed
};

int RemesherCancelState(const std::shared_ptr<fc::Tool>& pTool)
{
    return std::dynamic_pointer_cast<fc::RemeshTool>(pTool)->GetRemesher()->GetCancelState();
}

int ReducerCancelState(const std::shared_ptr<fc::Tool>& pTool)
{
    return std::dynamic_pointer_cast<fc::ReduceTool>(pTool)->GetReducer()->GetCancelState();
}

int ReplacerCancelState(const std::shared_ptr<fc::Tool>& pTool)
{
    return std::dynamic_pointer_cast<fc::ReplaceTool>(pTool)->GetReplacer()->GetCancelState();
}

std::set<unsigned> EveryTriangle(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> all;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        all.insert(all.end(), *it);
    }
    return all;
}

// A patch a brush paints on the sphere of radius 20 (its border a staircase
// with single triangles poking into it): one region.
std::set<unsigned> PaintedPatch(const xgm::VFTriangleMesh& mesh)
{
    const std::vector<unsigned> vPainted = usermodels::PaintedDisc(mesh, Wm4::Vector3f(12.0f, 0.0f, 16.0f), 5.0f);
    return std::set<unsigned>(vPainted.begin(), vPainted.end());
}

// A latitude-longitude sphere of 1,000,000 triangles, fans at its poles, into
// an empty mesh. It is made once per program and copied: making it (a million
// appended triangles and their normals) took seconds each time.
void MillionTriangleSphere(xgm::VFTriangleMesh& mesh)
{
    static const xgm::VFTriangleMesh s_Sphere = [] {
        xgm::VFTriangleMesh sphere;
        usermodels::AddLatLongSphere(sphere, 501, 1000, 20.0f);
        return sphere;
    }();
    ASSERT_EQ(mesh.GetTriangleCount(), 0u);
    mesh = s_Sphere;
}

// The same sphere with a quarter of the triangles (251 stacks of 500).
void QuarterMillionTriangleSphere(xgm::VFTriangleMesh& mesh)
{
    usermodels::AddLatLongSphere(mesh, 251, 500, 20.0f);
}

// One large shell of 698,000 triangles and three of 99,200 beside it.
void ScanInFourShells(xgm::VFTriangleMesh& mesh)
{
    usermodels::AddLatLongSphere(mesh, 350, 1000, 20.0f);
    for (int k = 0; k < 3; ++k) {
        usermodels::AddLatLongSphere(mesh, 125, 400, 5.0f, Wm4::Vector3f(30.0f + 12.0f * k, 0.0f, 0.0f));
    }
}

const LongJobCase g_LongJobs[] = {
    // Its rounds are as many on a quarter of the triangles, each a quarter
    // as long.
    {"Remesh", QuarterMillionTriangleSphere, EveryTriangle, Qt::Key_R, Qt::NoModifier, nullptr,
     fc::ToolTypeId::Remesh, false, RemesherCancelState, 0.25},
    {"Reduce", MillionTriangleSphere, EveryTriangle, Qt::Key_R, Qt::ShiftModifier, nullptr, fc::ToolTypeId::Reduce,
     false, ReducerCancelState, 0.75},
    // Three quarters of the fill's three steps: its last report.
    {"Erase & Fill", MillionTriangleSphere, PaintedPatch, Qt::Key_F, Qt::NoModifier, nullptr,
     fc::ToolTypeId::Replace, false, ReplacerCancelState, 0.75},
    {"Separate Shells", ScanInFourShells, nullptr, Qt::Key_unknown, Qt::NoModifier, "Separate Shells",
     fc::ToolTypeId::SeparateShells, true, nullptr, 0.75},
};

TEST_F(EditToolsWindowTest, CancelInTheProgressWindowOfALongJobOnADenseModelLeavesSceneAndHistoryAsTheyWere)
{
    REQUIRE_DISPLAY();
    for (const LongJobCase& job : g_LongJobs) {
        SCOPED_TRACE(job.pName);
        if (m_pObject != nullptr) {
            m_pManager->CancelAllTools(false);
            m_pScene->RemoveSceneObject(m_pObject);
            m_pContext->GetActionHistory()->Clear();
        }
        auto pSurface = std::make_shared<xgm::GSurface>();
        job.build(*pSurface->GetMesh());
        ASSERT_GE(pSurface->GetMesh()->GetTriangleCount(), 240000u);
        PrepareWith(pSurface);
        const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
        if (job.select != nullptr) {
            QTest::keyClick(Window(), Qt::Key_S);
            auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
            ASSERT_NE(pSelection, nullptr);
            pSelection->SetSelection(job.select(Mesh()), true, fc::FaceSelectionTool::ReplaceSelection);
            pHistory->PushInteractionGuard();
        }
        const std::string sBefore = State();
        uint32_t nPosition = 0;
        std::vector<std::shared_ptr<fc::ActionHistoryNode>> vEntries;
        auto KeepHistory = [&] {
            nPosition = pHistory->GetPosition();
            vEntries.clear();
            for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
                vEntries.push_back(pHistory->GetEntry(i));
            }
        };
        auto Start = [&] {
            if (job.pPaletteButton == nullptr) {
                QTest::keyClick(Window(), job.key, job.modifiers);
                return;
            }
            fc::UIManager* pUI = fc::UIManager::GetInstance();
            pUI->CreateEditToolPanel();
            QPushButton* pButton = nullptr;
            for (QWidget* pPanel : pUI->GetPanelWidgets()) {
                for (QPushButton* pChild : pPanel->findChildren<QPushButton*>()) {
                    if (pChild->text() == QString::fromLatin1(job.pPaletteButton) && pChild->isEnabled()) {
                        pButton = pChild;
                    }
                }
            }
            ASSERT_NE(pButton, nullptr) << "an enabled palette button " << job.pPaletteButton;
            QTest::mouseClick(pButton, Qt::LeftButton);
        };

        fc::test::RecordingModalBoxes boxes;
        fc::test::ProgressWindowCanceller canceller(job.fShare);
        std::shared_ptr<fc::Tool> pTool;
        if (job.bOneShot) {
            KeepHistory();
            Start();
        } else {
            Start();
            ASSERT_EQ(ActiveType(), job.nToolType);
            pTool = m_pManager->GetActiveTool();
            KeepHistory();
            // A plain repaint: the items over the view may change while it runs.
            Draw();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return canceller.Pressed() && !m_pManager->IsExecutionLocked(); }, 240000));
        ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
        EXPECT_EQ(canceller.RunsReported(), 1) << "the job ran once";
        EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
        if (job.cancelState != nullptr) {
            EXPECT_EQ(job.cancelState(pTool), 1) << "the job stopped on the Cancel";
        }

        EXPECT_EQ(State(), sBefore);
        EXPECT_EQ(m_pScene->GetObjects().size(), 1u);
        EXPECT_EQ(pHistory->GetPosition(), nPosition);
        ASSERT_EQ(pHistory->GetSize(), vEntries.size());
        for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
            EXPECT_EQ(pHistory->GetEntry(i), vEntries[i]) << "entry " << i;
        }
        // A cancelled job is no failure of the tool: nothing is told.
        EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
        if (job.bOneShot) {
            EXPECT_NE(ActiveType(), job.nToolType);
        } else {
            EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
        }
    }
    m_pManager->CancelAllTools(false);
}

// Erase & Fill (F) of a corner of a 12-triangle box as a CAD export gives it:
// two faces and one triangle of a third selected, and the Flat Minimal fill
// (Q from the tool's Smooth MVC). Its patch folds over the box beside it, so
// the region grows over the triangle there and is filled again, each round a
// job behind a progress window of its own. A Cancel pressed in the first
// window, at the fill's first, middle or last report, ends the edit there:
// no further round runs, nothing is told, the scene and the history stay as
// they were and the tool stays open.
struct FillCancelCase
{
    const char* pName;
    double fShare;  // of the fill's reports, where Cancel is pressed
};

class EraseAndFillCancelWindowTest : public EditToolsWindowTest,
                                     public ::testing::WithParamInterface<FillCancelCase>
{
};

TEST_P(EraseAndFillCancelWindowTest, ACancelAtAnyReportOfTheFillEndsItWithNoFurtherRound)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddCoarseBox(*pSurface->GetMesh(), usermodels::V3(0, 0, 0), usermodels::V3(10, 10, 10));
    PrepareWith(pSurface);
    SelectFaces(mrtest::SelectWhere(Mesh(), [](const Wm4::Vector3f& c) {
        return c.Z() > 9.99f || c.X() > 9.99f || (c.Y() > 9.99f && c.Z() > 5.0f);
    }));
    const std::shared_ptr<fc::ActionHistory> pHistory = m_pContext->GetActionHistory();
    const std::string sBefore = State();

    fc::test::RecordingModalBoxes boxes;
    QTest::keyClick(Window(), Qt::Key_F);
    const auto pTool = std::dynamic_pointer_cast<fc::ReplaceTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    Key(Qt::Key_Q);
    ASSERT_EQ(pTool->GetReplaceType(), 0) << "Flat Minimal";
    const uint32_t nPosition = pHistory->GetPosition();
    std::vector<std::shared_ptr<fc::ActionHistoryNode>> vEntries;
    for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
        vEntries.push_back(pHistory->GetEntry(i));
    }
    {
        const FillCancelCase& c = GetParam();
        fc::test::ProgressWindowCanceller canceller(c.fShare);
        // The preview's first frame computes the fill behind the window.
        Draw();
        EXPECT_TRUE(QTest::qWaitFor([&] { return canceller.Pressed() && !m_pManager->IsExecutionLocked(); }, 60000));
        ASSERT_TRUE(canceller.Pressed()) << "the progress window showed with a Cancel button";
        if (c.fShare > 0.0) {
            EXPECT_EQ(canceller.StatusAtPress(), QStringLiteral("filling"));
            EXPECT_EQ(canceller.StepCountAtPress(), 3u);
            EXPECT_EQ(canceller.StepAtPress(), static_cast<unsigned>(std::ceil(3 * c.fShare)));
        }
        EXPECT_EQ(canceller.RunsReported(), 1) << "another round of the fill ran after the Cancel";
    }
    EXPECT_EQ(pTool->GetReplacer()->GetCancelState(), 1) << "the fill stopped on the Cancel";
    EXPECT_FALSE(fc::test::ProgressWindowCanceller::ProgressWindowShown());
    // Later frames do not start it again.
    Draw();
    EXPECT_EQ(pTool->GetReplacer()->GetCancelState(), 1);
    EXPECT_FALSE(m_pManager->IsExecutionLocked());

    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(pHistory->GetPosition(), nPosition);
    ASSERT_EQ(pHistory->GetSize(), vEntries.size()) << "the Cancel recorded no step";
    for (uint32_t i = 0; i < pHistory->GetSize(); ++i) {
        EXPECT_EQ(pHistory->GetEntry(i), vEntries[i]) << "entry " << i;
    }
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
    m_pManager->CancelAllTools(false);
    EXPECT_EQ(State(), sBefore);
}

INSTANTIATE_TEST_SUITE_P(
    CoarseBoxCorner, EraseAndFillCancelWindowTest,
    ::testing::Values(FillCancelCase{"AtTheFirstReport", 0.0}, FillCancelCase{"AtTheMiddleReport", 0.5},
                      FillCancelCase{"AtTheLastReport", 1.0}),
    [](const ::testing::TestParamInfo<FillCancelCase>& info) { return std::string(info.param.pName); });

// Erase & Fill of a brush-painted patch of a million-triangle sphere, its fill
// computed behind the progress window and not cancelled: accepted, the mesh
// is byte for byte what the fill operator makes of the same patch on its own,
// one Ctrl+Z gives the scene back and Ctrl+Y the result.
TEST_F(EditToolsWindowTest, EraseAndFillOfAMillionTriangleSphereIsTheOperatorsFillAndOneUndoStep)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    MillionTriangleSphere(*pSurface->GetMesh());
    xgm::GSurface reference;
    MillionTriangleSphere(*reference.GetMesh());
    MeshUtils::EstimateNormals(*reference.GetMesh(), 1, false);
    PrepareWith(pSurface);
    const std::vector<unsigned> vPainted =
        usermodels::PaintedDisc(Mesh(), Wm4::Vector3f(12.0f, 0.0f, 16.0f), 3.0f);
    const std::set<unsigned> patch(vPainted.begin(), vPainted.end());
    ASSERT_GT(patch.size(), 1000u);
    SelectFaces(patch);
    const std::string sBefore = State();

    fc::test::RecordingModalBoxes boxes;
    QTest::keyClick(Window(), Qt::Key_F);
    const auto pTool = std::dynamic_pointer_cast<fc::ReplaceTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    Draw();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_pManager->IsExecutionLocked(); }, 240000));
    EXPECT_EQ(pTool->GetReplacer()->GetCancelState(), 0);
    Window()->OnAccept();
    Draw();
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    EXPECT_NE(ActiveType(), fc::ToolTypeId::Replace);
    const std::string sAfter = State();
    ASSERT_NE(sAfter, sBefore);

    xgm::SurfaceReplacer op;
    op.Initialize(&reference);
    ASSERT_TRUE(op.SetEditTriangles(patch));
    op.ResetParameters();
    op.SetReplaceType(xgm::SurfaceReplacer::SmoothFillPatch);
    ASSERT_TRUE(op.Validate(false));
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    EXPECT_TRUE(surftest::StoredBytes(*m_pObject->GetSurface()) == surftest::StoredBytes(reference))
        << "the tool's fill is the operator's";

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sAfter);
    m_pManager->CancelAllTools(false);
}

TEST_F(EditToolsWindowTest, ShiftDExtractsWithWheelNudgesAndUpCommitsThem)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectHemisphere();
    const std::string sBefore = State();
    QTest::keyClick(Window(), Qt::Key_D, Qt::ShiftModifier);
    const auto pTool = std::dynamic_pointer_cast<fc::ExtractEditTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    const float fStart = pTool->GetOffset();
    const uint32_t nSteps = Steps();
    for (int k = 0; k < 3; ++k) {
        Wheel(-120, Qt::ControlModifier);
    }
    EXPECT_NEAR(pTool->GetOffset(), fStart - 0.003f, 1e-6f);
    EXPECT_TRUE(pTool->IsAsyncChangePending(1));
    EXPECT_EQ(Steps(), nSteps);
    // Up commits the wheel change as one step and opens a key change; Delete
    // after it counts as handled and leaves the tool and the selection alone.
    Key(Qt::Key_Up);
    EXPECT_FALSE(pTool->IsAsyncChangePending(1));
    EXPECT_TRUE(pTool->IsAsyncChangePending(2));
    EXPECT_GT(Steps(), nSteps);
    Key(Qt::Key_Delete);
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);
    AcceptThenUndo(sBefore);
}

TEST_F(EditToolsWindowTest, FStartsEraseAndFillAndQCyclesTheFillTypeOneStepEach)
{
    REQUIRE_DISPLAY();
    Prepare();
    SelectHemisphere();
    const std::string sBefore = State();
    QTest::keyClick(Window(), Qt::Key_F);
    const auto pTool = std::dynamic_pointer_cast<fc::ReplaceTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    EXPECT_EQ(pTool->GetReplaceType(), 2);
    Draw();
    for (int nExpected : {0, 1, 2}) {
        const uint32_t nSteps = Steps();
        Key(Qt::Key_Q);
        Draw();
        EXPECT_EQ(pTool->GetReplaceType(), nExpected);
        EXPECT_EQ(Steps(), nSteps + 2);  // the values node and its guard
    }
    AcceptThenUndo(sBefore);
}

TEST_F(EditToolsWindowTest, AttractToTargetMovesTheHalfOntoTheTarget)
{
    REQUIRE_DISPLAY();
    Prepare();
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 22.0f;
    sphere.m_nStacks = 20;
    sphere.m_nSlices = 30;
    sphere.Generate(*pSurface->GetMesh());
    MeshUtils::EstimateNormals(*pSurface->GetMesh(), 1, false);
    auto pTarget = std::make_shared<fc::MeshSO>();
    pTarget->SetSurface(pSurface);
    m_pScene->AddSceneObject(pTarget, false);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    m_pContext->GetActionHistory()->PushInteractionGuard();

    // Without a target the tool itself refuses to start, silently.
    SelectHemisphere();
    {
        fc::AttractToTargetTool tool;
        EXPECT_FALSE(tool.InitializeEdit());
    }
    m_pScene->SetProjectionTarget(pTarget);
    const std::string sBefore = State();
    Window()->OnBeginAttractToTarget();
    const auto pTool = std::dynamic_pointer_cast<fc::AttractToTargetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    pTool->GetParameterSet()->SetBooleanValue(fc::IAttractToTarget::kEnableRefinement, false);
    Window()->OnAccept();
    Draw();
    const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    double dSum = 0.0;
    size_t n = 0;
    for (unsigned tID : pSelection->GetSelectedTriangles()) {
        const unsigned* t = Mesh().GetTriangle(tID);
        for (int k = 0; k < 3; ++k) {
            dSum += Mesh().GetVertexRef(t[k]).Length();
            ++n;
        }
    }
    ASSERT_GT(n, 0u);
    EXPECT_GT(dSum / static_cast<double>(n), 21.0);
    QTest::keySequence(Window(), QKeySequence::Undo);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
}

// A whole 720-triangle sphere of radius 10 (as exporters write one), every
// face selected, and a second object as the target. Attract To Target from
// the Edit menu with remeshing on and Accept: onto a
// target about the sphere it stays a closed surface of comparable size on
// the target, and two Ctrl+Z give it back; onto a sphere beside it (where it
// would fold onto one patch from both sides) the program's message box says
// why, the sphere is left as it was and the tool stays open; Escape then
// closes it, changing nothing.
class AttractWholeSphereWindowTest : public EditToolsWindowTest,
                                     public ::testing::WithParamInterface<std::pair<const char*, float>>
{
};

TEST_P(AttractWholeSphereWindowTest, KeepsAClosedSurfaceOnTheTargetOrRefuses)
{
    REQUIRE_DISPLAY();
    auto pSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddLatLongSphere(*pSurface->GetMesh(), 16, 24, 10.0f);
    PrepareWith(pSurface);
    fc::test::ScriptedBoxes boxes;
    const float fTargetX = GetParam().second;
    auto pTargetSurface = std::make_shared<xgm::GSurface>();
    usermodels::AddLatLongSphere(*pTargetSurface->GetMesh(), 40, 60, 11.0f, Wm4::Vector3f(fTargetX, 0.0f, 0.0f));
    auto pTarget = std::make_shared<fc::MeshSO>();
    pTarget->SetSurface(pTargetSurface);
    m_pScene->AddSceneObject(pTarget, false);
    m_pScene->ClearSelection();
    m_pScene->SelectObject(m_pObject, false, false);
    m_pScene->SetProjectionTarget(pTarget);
    m_pContext->GetActionHistory()->PushInteractionGuard();

    QTest::keyClick(Window(), Qt::Key_S);
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    pSelection->SetSelection(mrtest::SelectWhere(Mesh(), [](const Wm4::Vector3f&) { return true; }), true,
                             fc::FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    const std::string sBefore = State();
    const double fVolume = usermodels::SignedVolume(Mesh());

    Window()->GetAction(MainWindow::ActAttractToTarget)->trigger();
    const auto pTool = std::dynamic_pointer_cast<fc::AttractToTargetTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    // The panel's "Enable Remeshing".
    pTool->GetParameterSet()->SetBooleanValue(fc::IAttractToTarget::kEnableRefinement, true);
    EXPECT_TRUE(pTool->GetEnableRefinement());
    Draw();
    Window()->OnAccept();
    Draw();
    if (fTargetX == 0.0f) {
        EXPECT_TRUE(boxes.vAsked.empty());
        const mrtest::MeshCounts counts = mrtest::CountEdges(Mesh());
        EXPECT_EQ(counts.nBoundaryEdges, 0);
        EXPECT_EQ(counts.nNonManifoldEdges, 0);
        EXPECT_GT(Mesh().GetTriangleCount(), 500u);
        EXPECT_GT(usermodels::SignedVolume(Mesh()), fVolume);
        float fFarthest = 0.0f;
        for (auto it = Mesh().VerticesBegin(); it != Mesh().VerticesEnd(); ++it) {
            fFarthest = std::max(fFarthest, std::fabs(Mesh().GetVertexRef(*it).Length() - 11.0f));
        }
        EXPECT_LT(fFarthest, 0.5f);
        QTest::keySequence(Window(), QKeySequence::Undo);
        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
    } else {
        ASSERT_EQ(boxes.vAsked.size(), 1u);
        EXPECT_EQ(boxes.vAsked[0].sHeading, QStringLiteral("Cannot Accept"));
        EXPECT_TRUE(boxes.vAsked[0].sText.contains(QStringLiteral("fold onto itself")))
            << boxes.vAsked[0].sText.toStdString();
        EXPECT_FALSE(boxes.vAsked[0].sText.contains(QStringLiteral("unknown")));
        EXPECT_EQ(State(), sBefore);
        EXPECT_EQ(m_pManager->GetActiveTool(), pTool) << "the tool stays usable";
        QTest::keyClick(Viewport(), Qt::Key_Escape);
        Draw();
        EXPECT_NE(m_pManager->GetActiveTool(), pTool);
        EXPECT_EQ(boxes.vAsked.size(), 1u);
    }
    EXPECT_EQ(State(), sBefore);
}

INSTANTIATE_TEST_SUITE_P(Targets, AttractWholeSphereWindowTest,
                         ::testing::Values(std::make_pair("about_it", 0.0f), std::make_pair("beside_it", 40.0f)),
                         [](const ::testing::TestParamInfo<std::pair<const char*, float>>& info) {
                             return std::string(info.param.first);
                         });

TEST_F(EditToolsWindowTest, DExtrudesAPatchByItsHandleAndUndoGivesMeshAndSelectionBack)
{
    REQUIRE_DISPLAY();
    Prepare();
    // S, then a patch about +x selected, as painting would.
    QTest::keyClick(Window(), Qt::Key_S);
    auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    std::set<unsigned> patch;
    for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
        Wm4::Vector3f v[3];
        Mesh().GetTriVertices(*it, v);
        const Wm4::Vector3f c = (v[0] + v[1] + v[2]) / 3.0f;
        if (c.X() > 0.9f * c.Length()) {
            patch.insert(*it);
        }
    }
    ASSERT_GT(patch.size(), 50u);
    pSelection->SetSelection(patch, true, fc::FaceSelectionTool::ReplaceSelection);
    m_pContext->GetActionHistory()->PushInteractionGuard();
    const std::vector<unsigned char> before = surftest::StoredBytes(*m_pObject->GetSurface());
    const size_t nBefore = Mesh().GetTriangleCount();
    float fMinX = 20.0f;
    for (unsigned tID : patch) {
        Wm4::Vector3f v[3];
        Mesh().GetTriVertices(tID, v);
        for (const Wm4::Vector3f& p : v) {
            fMinX = std::min(fMinX, p.X());
        }
    }

    QTest::keyClick(Window(), Qt::Key_D);
    const auto pTool = std::dynamic_pointer_cast<fc::ExtrudeEditTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);
    QWidget* pPanel = fc::UIManager::GetInstance()->GetToolPropertiesWidget();
    ASSERT_NE(pPanel, nullptr);
    EXPECT_NE(pPanel->findChild<fcExtrudeProperties*>(), nullptr);
    const float fStart = pTool->GetOffset();
    EXPECT_GT(fStart, 0.0f);

    // The handle's gizmo: an arrow near the handle, dragged outwards.
    std::shared_ptr<fc::TransformManipWidget> pGizmo;
    for (const auto& pUI : m_pContext->GetToolManagerInputHandler()->GetActiveToolUIs()) {
        if (const auto pExtrudeUI = std::dynamic_pointer_cast<fc::ExtrudeToolUI>(pUI)) {
            pGizmo = pExtrudeUI->GetHandleGizmo();
        }
    }
    ASSERT_NE(pGizmo, nullptr);
    Draw();
    Wm4::Vector2f vCentre;
    Window()->GetGraphicsViewScene()->GetCamera()->WorldToScreen(pTool->ITransformable_GetOrigin(), vCentre);
    const QPoint vHandle(static_cast<int>(vCentre[0]), Viewport()->height() - 1 - static_cast<int>(vCentre[1]));
    QPoint vArrow(-1, -1);
    for (int r = 10; r < 120 && vArrow.x() < 0; r += 2) {
        for (int k = 0; k < 72 && vArrow.x() < 0; ++k) {
            const double a = k * 3.14159265358979 / 36.0;
            const QPoint p = vHandle + QPoint(static_cast<int>(r * std::cos(a)), static_cast<int>(r * std::sin(a)));
            const int nPart = pGizmo->PickHandle(Wm4::Vector2f(static_cast<float>(p.x()), static_cast<float>(p.y())));
            if (nPart == fc::TransformManipWidget::XArrow || nPart == fc::TransformManipWidget::YArrow ||
                nPart == fc::TransformManipWidget::ZArrow) {
                vArrow = p;
            }
        }
    }
    ASSERT_GE(vArrow.x(), 0) << "an arrow of the handle is picked near it";
    const QPoint vTo = vArrow + (vArrow - vHandle) * 2;
    QTest::mousePress(Viewport(), Qt::LeftButton, Qt::NoModifier, vArrow);
    QMouseEvent move(QEvent::MouseMove, vTo, Viewport()->mapToGlobal(vTo), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    QTest::mouseRelease(Viewport(), Qt::LeftButton, Qt::NoModifier, vTo);
    const Wm4::Vector3f vBase = pTool->GetExtruder()->GetRegionBasePoint(0);
    EXPECT_NE(pTool->GetOffset(), fStart);
    EXPECT_FLOAT_EQ(pTool->GetOffset(), (pTool->ITransformable_GetOrigin() - vBase).Length());
    const float fOffset = pTool->GetOffset();
    Draw();

    Window()->OnAccept();
    Draw();
    EXPECT_GT(Mesh().GetTriangleCount(), nBefore);
    pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    // The selection is the moved cap alone: as many faces as the patch, each
    // corner moved the offset along the patch's mean normal (about +x).
    const float fNormalX = pTool->GetExtruder()->GetRegionNormal(0).X();
    EXPECT_GT(fNormalX, 0.99f);
    const std::set<unsigned> caps = pSelection->GetSelectedTriangles();
    EXPECT_EQ(caps.size(), patch.size());
    for (unsigned tID : caps) {
        ASSERT_TRUE(Mesh().IsTriangle(tID));
        Wm4::Vector3f v[3];
        Mesh().GetTriVertices(tID, v);
        for (const Wm4::Vector3f& p : v) {
            EXPECT_GE(p.X(), fMinX + fOffset * fNormalX - 1e-3f);
        }
    }

    const std::vector<unsigned char> after = surftest::StoredBytes(*m_pObject->GetSurface());

    // The extrusion with the new face selection after it is one step: one
    // Ctrl+Z gives back the mesh byte for byte and the patch as the
    // selection, with the face selection running; one Ctrl+Y the extrusion.
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(surftest::StoredBytes(*m_pObject->GetSurface()), before);
    pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetSelectedTriangles(), patch);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(surftest::StoredBytes(*m_pObject->GetSurface()), after);
    pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pSelection, nullptr);
    EXPECT_EQ(pSelection->GetSelectedTriangles(), caps);
}

// One undo step per user action, over the tools that edit the selected half
// and the selection edits: after Accept (or the command, for those that act
// at once) one Ctrl+Z gives back the scene as it was before the tool started,
// with the face selection running and never the finished tool; one Ctrl+Y
// brings the result back.
TEST_F(EditToolsWindowTest, EachToolAndSelectionEditIsOneUndoStep)
{
    REQUIRE_DISPLAY();
    Prepare();
    const std::set<unsigned> half = SelectHemisphere();
    ASSERT_FALSE(half.empty());
    struct Row {
        const char* pName;
        std::function<void()> start;
        bool bAccept;  // the tool stays until Accept
    };
    const std::vector<Row> rows = {
        {"Flip Normals", [&] { Window()->GetAction(MainWindow::ActFlipNormals)->trigger(); }, false},
        {"Offset (Ctrl+D)", [&] { QTest::keyClick(Window(), Qt::Key_D, Qt::ControlModifier); }, true},
        {"Extract (Shift+D)", [&] { QTest::keyClick(Window(), Qt::Key_D, Qt::ShiftModifier); }, true},
        {"Erase & Fill (F)", [&] { QTest::keyClick(Window(), Qt::Key_F); }, true},
        {"Extrude (D)", [&] { QTest::keyClick(Window(), Qt::Key_D); }, true},
        {"Smooth (Ctrl+F)", [&] { QTest::keyClick(Window(), Qt::Key_F, Qt::ControlModifier); }, true},
        {"Remesh (R)", [&] { QTest::keyClick(Window(), Qt::Key_R); }, true},
        {"Discard (X)", [&] { QTest::keyClick(Window(), Qt::Key_X); }, false},
        // The half becomes an object of its own beside the rest.
        {"Separate (Y)", [&] { QTest::keyClick(Window(), Qt::Key_Y); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        ASSERT_EQ(pSelection->GetSelectedTriangles(), half);
        const std::string sBefore = State();
        row.start();
        int32_t nTool = 0;
        if (row.bAccept) {
            nTool = m_pManager->GetActiveToolType();
            ASSERT_NE(nTool, int32_t{fc::FaceSelectionTool::TypeID});
            Window()->OnAccept();
        }
        Draw();
        const std::string sAfter = State();
        EXPECT_NE(sAfter, sBefore);
        if (nTool != 0) {
            EXPECT_NE(m_pManager->GetActiveToolType(), nTool) << "Accept ended the tool";
        }

        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
        EXPECT_EQ(State(), sBefore) << "one Ctrl+Z gives back the scene from before the tool";
        EXPECT_EQ(m_pManager->GetActiveToolType(), int32_t{fc::FaceSelectionTool::TypeID})
            << "the finished tool is not re-entered";
        QTest::keyClick(Window(), Qt::Key_Y, Qt::ControlModifier);
        Draw();
        EXPECT_EQ(State(), sAfter) << "one Ctrl+Y brings the result back";
        // Back to the half for the next row.
        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
        ASSERT_EQ(State(), sBefore);
    }
}

// Faces selected on one object are that object's. A command set (the
// program's scripting interface) selects faces of one object, then selects
// another object alone: the face selection stays open on the first, and
// Separate, begun by the set or by Y, took the triangles of the same ids out
// of the other object into a "(part)" of it, leaving the selected faces where
// they were. A tool started from the face selection on another object than
// the faces' is refused now; with the faces' object selected again, Y
// separates them, and one Ctrl+Z gives both objects back.
TEST_F(EditToolsWindowTest, SeparateOfFacesOfAnotherObjectThanTheSelectedOneChangesNothing)
{
    REQUIRE_DISPLAY();
    // Two coarse spheres of the same triangle ids, apart.
    PrepareWith(CoarseSphereAbout(Wm4::Vector3f(-30.0f, 0.0f, 0.0f)));
    const std::shared_ptr<fc::MeshSO> pFaces = m_pObject;
    PrepareWith(CoarseSphereAbout(Wm4::Vector3f(30.0f, 0.0f, 0.0f)));
    const std::shared_ptr<fc::MeshSO> pOther = m_pObject;
    m_pObject = pFaces;
    const size_t nTriangles = Mesh().GetTriangleCount();
    fc::MainWindowCommandContext commands(Window());

    const struct
    {
        const char* pName;
        bool bKey;  // Y pressed after the set, else Separate begun by the set
    } starts[] = {{"begun by the command set", false}, {"Y pressed", true}};
    for (const auto& start : starts) {
        SCOPED_TRACE(start.pName);
        // The faces of the first sphere's +x half, then the other sphere alone.
        fc::StoredCommands set;
        set.AppendSelectObjects({pFaces->GetID()});
        set.AppendSelectInBox(-30.0f, 0.0f, -25.0f, 25.0f, -25.0f, 25.0f);
        set.AppendSelectObjects({pOther->GetID()});
        fc::StoredCommandsExecutor::Execute(set, commands);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr);
        ASSERT_EQ(pSelection->GetTargetObject(), pFaces);
        const std::set<unsigned> faces = pSelection->GetSelectedTriangles();
        ASSERT_FALSE(faces.empty());
        ASSERT_EQ(m_pScene->GetSelection(), fc::Scene::ObjectList{pOther});
        const std::string sBefore = State();

        if (start.bKey) {
            QTest::keyClick(Window(), Qt::Key_Y);
        } else {
            fc::StoredCommands separate;
            separate.AppendBeginTool("separate");
            fc::StoredCommandsExecutor::Execute(separate, commands);
        }
        Draw();
        EXPECT_EQ(m_pScene->GetObjects().size(), 2u) << "no part of either object was made";
        EXPECT_EQ(pOther->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles);
        EXPECT_EQ(Mesh().GetTriangleCount(), nTriangles);
        EXPECT_EQ(State(), sBefore);
        pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        ASSERT_NE(pSelection, nullptr) << "the face selection stays";
        EXPECT_EQ(pSelection->GetTargetObject(), pFaces);
        EXPECT_EQ(pSelection->GetSelectedTriangles(), faces);

        // The faces' own object selected again: Y separates them from it.
        m_pScene->SelectObject(pFaces, false, true);
        m_pContext->GetActionHistory()->PushInteractionGuard();
        QTest::keyClick(Window(), Qt::Key_Y);
        Draw();
        EXPECT_EQ(m_pScene->GetObjects().size(), 3u);
        EXPECT_EQ(Mesh().GetTriangleCount(), nTriangles - faces.size());
        EXPECT_EQ(pOther->GetSurface()->GetMesh()->GetTriangleCount(), nTriangles);
        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
        EXPECT_EQ(m_pScene->GetObjects().size(), 2u);
        EXPECT_EQ(State(), sBefore);
        m_pManager->CancelAllTools(true);
    }
}

// Cancel and Escape leave no step that brings the tool back: after the
// selection is narrowed to a quarter of the sphere (one step, as a stroke
// is) and a tool is started on it, changed and cancelled, one Ctrl+Z gives
// back the half with the face selection running (never the cancelled tool),
// and one Ctrl+Y the quarter, still without the tool. Over a tool with a
// preview (Reduce) and one that moves nothing before Accept (Align To
// Target), each cancelled by the panel's button and by Escape.
TEST_F(EditToolsWindowTest, CtrlZAfterCancelOrEscapeUndoesTheStepBeforeTheTool)
{
    REQUIRE_DISPLAY();
    Prepare();
    AddTarget();
    const std::set<unsigned> half = SelectHemisphere();
    ASSERT_FALSE(half.empty());
    std::set<unsigned> quarter;
    for (unsigned tID : half) {
        Wm4::Vector3f v[3];
        Mesh().GetTriVertices(tID, v);
        if (v[0].Y() + v[1].Y() + v[2].Y() > 0.0f) {
            quarter.insert(tID);
        }
    }
    ASSERT_FALSE(quarter.empty());
    struct Row {
        const char* pName;
        bool bAlign;   // else Reduce
        bool bEscape;  // else the panel's Cancel
    };
    const Row rows[] = {
        {"Reduce, Cancel", false, false},
        {"Reduce, Escape", false, true},
        {"Align To Target, Cancel", true, false},
        {"Align To Target, Escape", true, true},
    };
    const int32_t nSelectionTool = int32_t{fc::FaceSelectionTool::TypeID};
    auto selected = [&] {
        const auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        return pSelection != nullptr ? pSelection->GetSelectedTriangles() : std::set<unsigned>();
    };
    const std::string sBefore = State();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        ASSERT_EQ(ActiveType(), nSelectionTool);
        ASSERT_EQ(selected(), half);
        auto pSelection = std::dynamic_pointer_cast<fc::FaceSelectionTool>(m_pManager->GetActiveTool());
        pSelection->SetSelection(quarter, true, fc::FaceSelectionTool::ReplaceSelection);
        m_pContext->GetActionHistory()->PushInteractionGuard();

        if (row.bAlign) {
            Window()->GetAction(MainWindow::ActAlignToTarget)->trigger();
            ASSERT_NE(std::dynamic_pointer_cast<fc::AlignToTargetTool>(m_pManager->GetActiveTool()), nullptr);
            Draw();
            FC_ASSERT_EVENTUALLY(PanelButton("ImproveSolutionButton") != nullptr, 5000);
            PanelButton("ImproveSolutionButton")->click();
        } else {
            QTest::keyClick(Window(), Qt::Key_R, Qt::ShiftModifier);
            const auto pReduce = std::dynamic_pointer_cast<fc::ReduceTool>(m_pManager->GetActiveTool());
            ASSERT_NE(pReduce, nullptr);
            QSliderBar* pPercentage = PanelSlider(QStringLiteral("Percentage"));
            ASSERT_NE(pPercentage, nullptr);
            pPercentage->setSliderValue(0.25);
            pPercentage->editingFinished();
            ASSERT_FLOAT_EQ(pReduce->GetPercentage(), 0.25f);
        }
        Draw();
        const int32_t nTool = ActiveType();
        ASSERT_NE(nTool, nSelectionTool);
        if (row.bEscape) {
            QTest::keyClick(Window(), Qt::Key_Escape);
        } else {
            QPushButton* pCancel = PanelButton("CancelButton");
            ASSERT_NE(pCancel, nullptr);
            pCancel->click();
        }
        Draw();
        ASSERT_EQ(ActiveType(), nSelectionTool) << "the cancel ends the tool";
        EXPECT_EQ(selected(), quarter);
        EXPECT_EQ(State(), sBefore);

        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
        EXPECT_EQ(ActiveType(), nSelectionTool) << "the cancelled tool is not re-entered";
        EXPECT_EQ(selected(), half) << "Ctrl+Z gives back the selection from before the tool";
        EXPECT_EQ(State(), sBefore);

        QTest::keyClick(Window(), Qt::Key_Y, Qt::ControlModifier);
        Draw();
        EXPECT_EQ(ActiveType(), nSelectionTool);
        EXPECT_EQ(selected(), quarter) << "Ctrl+Y brings the quarter back";
        EXPECT_EQ(State(), sBefore);
        // Back to the half for the next row.
        QTest::keySequence(Window(), QKeySequence::Undo);
        Draw();
        ASSERT_EQ(selected(), half);
    }
}

// One undo step per accepted tool, continued over the tools that need a
// model of their own or a target: the face transform, both tools onto the
// target, Tube Handle between two disks of a torus, Smooth Boundary, Fit
// Primitive on an open tube and the units tool. After Accept one Ctrl+Z
// gives back the scene from before the tool (meshes and the scene's units)
// without re-entering it, one Ctrl+Y the result, and the undo after it the
// scene from before again.
enum class UndoRowTool
{
    AttractToTarget,
    AlignToTarget,
    FaceTransform,
    TubeHandle,
    SmoothBoundary,
    FitPrimitive,
    Units
};

class OneUndoStepWindowTest : public EditToolsWindowTest,
                              public ::testing::WithParamInterface<std::pair<const char*, UndoRowTool>>
{
protected:
    // Meshes, the face selection and the scene's units as text.
    std::string FullState() const
    {
        const xgm::XForm3d transform = m_pScene->GetSceneTransform();
        std::ostringstream out;
        out << State() << " scale " << transform.GetScale()[0] << " at " << transform.GetTranslation()[0] << ","
            << transform.GetTranslation()[1] << "," << transform.GetTranslation()[2];
        return out.str();
    }

    // The model and selection of the row, then the tool started as a user starts it.
    void PrepareAndStart(UndoRowTool eTool)
    {
        switch (eTool) {
        case UndoRowTool::AttractToTarget:
        case UndoRowTool::AlignToTarget:
            Prepare();
            AddTarget();
            SelectHemisphere();
            break;
        case UndoRowTool::FaceTransform:
        case UndoRowTool::SmoothBoundary:
        case UndoRowTool::Units:
            Prepare();
            if (eTool != UndoRowTool::Units) {
                SelectHemisphere();
            }
            break;
        case UndoRowTool::TubeHandle: {
            auto pSurface = std::make_shared<xgm::GSurface>();
            mrtest::AddTorus(*pSurface->GetMesh());
            PrepareWith(pSurface);
            SelectFaces(mrtest::TorusInnerDisks());
            break;
        }
        case UndoRowTool::FitPrimitive: {
            PrepareTube();
            std::set<unsigned> all(Mesh().TrianglesBegin(), Mesh().TrianglesEnd());
            SelectFaces(all);
            break;
        }
        }
        m_sBefore = FullState();
        switch (eTool) {
        case UndoRowTool::AttractToTarget: {
            Window()->GetAction(MainWindow::ActAttractToTarget)->trigger();
            const auto pTool = std::dynamic_pointer_cast<fc::AttractToTargetTool>(m_pManager->GetActiveTool());
            ASSERT_NE(pTool, nullptr);
            pTool->GetParameterSet()->SetBooleanValue(fc::IAttractToTarget::kEnableRefinement, false);
            break;
        }
        case UndoRowTool::AlignToTarget: {
            Window()->GetAction(MainWindow::ActAlignToTarget)->trigger();
            ASSERT_NE(std::dynamic_pointer_cast<fc::AlignToTargetTool>(m_pManager->GetActiveTool()), nullptr);
            Draw();
            FC_ASSERT_EVENTUALLY(PanelButton("ImproveSolutionButton") != nullptr, 5000);
            PanelButton("ImproveSolutionButton")->click();
            break;
        }
        case UndoRowTool::FaceTransform: {
            QTest::keyClick(Window(), Qt::Key_T);
            const auto pTool = std::dynamic_pointer_cast<fc::FaceTransformTool>(m_pManager->GetActiveTool());
            ASSERT_NE(pTool, nullptr);
            pTool->SetFrameTranslation(Wm4::Vector3f(2.0f, 0.0f, 0.0f));
            break;
        }
        case UndoRowTool::TubeHandle:
            Window()->GetAction(MainWindow::ActTubeHandle)->trigger();
            ASSERT_NE(std::dynamic_pointer_cast<fc::HandleTool>(m_pManager->GetActiveTool()), nullptr);
            break;
        case UndoRowTool::SmoothBoundary:
            QTest::keyClick(Window(), Qt::Key_B);
            ASSERT_NE(std::dynamic_pointer_cast<fc::SmoothBoundaryTool>(m_pManager->GetActiveTool()), nullptr);
            break;
        case UndoRowTool::FitPrimitive:
            QTest::keyClick(Window(), Qt::Key_P);
            ASSERT_NE(std::dynamic_pointer_cast<fc::FitPrimitiveTool>(m_pManager->GetActiveTool()), nullptr);
            break;
        case UndoRowTool::Units: {
            QTest::keyClick(Window(), Qt::Key_U);
            const auto pTool = std::dynamic_pointer_cast<fc::UnitsTool>(m_pManager->GetActiveTool());
            ASSERT_NE(pTool, nullptr);
            pTool->SetWorldX(2.0f * pTool->GetWorldX());
            break;
        }
        }
        Draw();
    }

    std::string m_sBefore;
};

TEST_P(OneUndoStepWindowTest, OneCtrlZAfterAcceptGivesTheSceneBeforeTheTool)
{
    REQUIRE_DISPLAY();
    const UndoRowTool eTool = GetParam().second;
    ASSERT_NO_FATAL_FAILURE(PrepareAndStart(eTool));
    const int32_t nBeforeTool = eTool == UndoRowTool::Units ? -1 : int32_t{fc::FaceSelectionTool::TypeID};
    const int32_t nTool = ActiveType();
    ASSERT_NE(nTool, nBeforeTool);
    Window()->OnAccept();
    Draw();
    const std::string sAfter = FullState();
    EXPECT_NE(sAfter, m_sBefore) << "the tool changed the scene";
    EXPECT_NE(ActiveType(), nTool) << "Accept ended the tool";

    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(FullState(), m_sBefore) << "one Ctrl+Z gives back the scene from before the tool";
    EXPECT_NE(ActiveType(), nTool) << "the finished tool is not re-entered";
    if (nBeforeTool >= 0) {
        EXPECT_EQ(ActiveType(), nBeforeTool);
    }
    QTest::keyClick(Window(), Qt::Key_Y, Qt::ControlModifier);
    Draw();
    EXPECT_EQ(FullState(), sAfter) << "one Ctrl+Y brings the result back";
    EXPECT_NE(ActiveType(), nTool);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(FullState(), m_sBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, OneUndoStepWindowTest,
    ::testing::Values(std::make_pair("AttractToTarget", UndoRowTool::AttractToTarget),
                      std::make_pair("AlignToTarget", UndoRowTool::AlignToTarget),
                      std::make_pair("FaceTransform", UndoRowTool::FaceTransform),
                      std::make_pair("TubeHandle", UndoRowTool::TubeHandle),
                      std::make_pair("SmoothBoundary", UndoRowTool::SmoothBoundary),
                      std::make_pair("FitPrimitive", UndoRowTool::FitPrimitive),
                      std::make_pair("Units", UndoRowTool::Units)),
    [](const ::testing::TestParamInfo<std::pair<const char*, UndoRowTool>>& info) {
        return std::string(info.param.first);
    });


// A progress window's job whose run is stopped at its first progress report,
// as a Cancel pressed while it works: the test's own executor hands the
// tools' jobs to the real progress window and, for the runs it is told to
// stop, puts this sink between the job and the window.
class CancelAtFirstReport : public xgm::ProgressMonitor
{
public:
    explicit CancelAtFirstReport(xgm::ProgressMonitor& window) : m_Window(window) {}
    void SetStepCount(unsigned nCount) override { m_Window.SetStepCount(nCount); }
    void SetCurrentStep(unsigned nStep) override
    {
        m_Window.SetCurrentStep(nStep);
        m_Window.Cancel();
    }
    void SetTextArgs(const std::vector<std::string>& vArguments) override { m_Window.SetTextArgs(vArguments); }
    void SetTextArgs(unsigned nFirst, unsigned nSecond) override { m_Window.SetTextArgs(nFirst, nSecond); }
    void SetText(const std::string& sText) override { m_Window.SetText(sText); }
    bool IsCancelled() const override { return m_Window.IsCancelled(); }
    void Cancel() override { m_Window.Cancel(); }

private:
    xgm::ProgressMonitor& m_Window;
};

class CountingExecutor : public fc::ToolManager::IProgressTrackingExecutor
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool bFlag) override
    {
        return Shared().ExecuteBoolFunction(std::move(function), bFlag);
    }
    void ExecuteFunction(std::function<void()> function, bool bFlag) override
    {
        Shared().ExecuteFunction(std::move(function), bFlag);
    }
    bool ExecuteProgressJob(std::function<bool(xgm::ProgressMonitor*)> job, bool bFlag) override
    {
        ++nRuns;
        const bool bStop = nRunsToStop > 0;
        if (bStop) {
            --nRunsToStop;
        }
        return Shared().ExecuteProgressJob(
            [job, bStop](xgm::ProgressMonitor* pWindow) {
                if (!bStop || pWindow == nullptr) {
                    return job(pWindow);
                }
                CancelAtFirstReport stopper(*pWindow);
                return job(&stopper);
            },
            bFlag);
    }
    int nRuns = 0;
    int nRunsToStop = 0;

private:
    static fc::ToolManager::IProgressTrackingExecutor& Shared() { return fc::ProgressTrackingExecutor::GetShared(); }
};

// A tool of a face selection started from the select panel's "Edit..."
// menu, whose preview computes behind the progress window and is cancelled
// there part way. Accept then computes the edit anew behind the progress
// window and applies it as one undo step; the preview's tint of a region
// without a result is gone with the tool. Before, the operator stayed
// cancelled: Accept did nothing and said nothing, and the object stayed
// tinted.
struct CancelledPreviewCase
{
    const char* pName;
    const char* pRow;  // the "Edit..." menu's row
    int nToolType;
    unsigned nLat, nLon;  // the sphere's bands and slices
    bool bAllButLowerCap;  // else the whole sphere is selected
    bool bTinted;          // the stopped preview shows the region without a result
};

class CancelledPreviewWindowTest : public EditToolsWindowTest,
                                   public ::testing::WithParamInterface<CancelledPreviewCase>
{
protected:
    // Pixels of the frame in the hue of the view's colour for a region
    // without a result (the tint a stopped preview leaves): lit pixels whose
    // shares of red, green and blue are those of the colour within 0.04.
    size_t TintedPixels(const std::vector<unsigned char>& vFrame)
    {
        const Wm4::Vector4f& c = Window()->GetGraphicsView()->GetScene()->GetRenderer()->GetErrorColor();
        const float fSum = c[0] + c[1] + c[2];
        size_t n = 0;
        for (size_t i = 0; i + 3 < vFrame.size(); i += 4) {
            const float r = vFrame[i], g = vFrame[i + 1], b = vFrame[i + 2];
            const float fPixel = r + g + b;
            if (fPixel < 60.0f || fSum <= 0.0f) {
                continue;
            }
            n += std::fabs(r / fPixel - c[0] / fSum) < 0.04f && std::fabs(g / fPixel - c[1] / fSum) < 0.04f &&
                         std::fabs(b / fPixel - c[2] / fSum) < 0.04f
                     ? 1
                     : 0;
        }
        return n;
    }
};

TEST_P(CancelledPreviewWindowTest, AcceptAfterTheCancelComputesTheEditAnewAndAppliesIt)
{
    REQUIRE_DISPLAY();
    const CancelledPreviewCase& row = GetParam();
    auto pSurface = std::make_shared<xgm::GSurface>();
    // Reduce hands its progress window to regions of more than 50,000 triangles.
    usermodels::AddLatLongSphere(*pSurface->GetMesh(), row.nLat, row.nLon, 20.0f);
    PrepareWith(pSurface);
    const unsigned nStart = Mesh().GetTriangleCount();
    std::set<unsigned> selected;
    for (auto it = Mesh().TrianglesBegin(); it != Mesh().TrianglesEnd(); ++it) {
        Wm4::Vector3f v[3];
        Mesh().GetTriVertices(*it, v);
        if (!row.bAllButLowerCap || v[0].Z() + v[1].Z() + v[2].Z() > -48.0f) {
            selected.insert(selected.end(), *it);
        }
    }
    SelectFaces(selected);
    const std::string sBefore = State();
    // The view before the tool: whatever of the tint's hue it shows already.
    const size_t nTintedAtStart = TintedPixels(Frame());

    CountingExecutor executor;
    executor.nRunsToStop = 1;
    m_pManager->SetProgressTrackingExecutor(&executor);
    fc::test::RecordingModalBoxes boxes;

    // "Edit...", then the tool's row.
    fc::UIManager* pUI = fc::UIManager::GetInstance();
    ASSERT_NE(pUI->GetEditsMenuButton(), nullptr);
    emit pUI->GetEditsMenuButton()->pressed();
    ASSERT_NE(pUI->GetEditsMenu(), nullptr);
    QPushButton* pRow = nullptr;
    for (QPushButton* pButton : pUI->GetEditsMenu()->findChildren<QPushButton*>()) {
        QLabel* pText = pButton->findChild<QLabel*>(QStringLiteral("MenuRowText"));
        if (pText != nullptr && pText->text() == QString::fromLatin1(row.pRow) && pButton->isEnabled()) {
            pRow = pButton;
        }
    }
    ASSERT_NE(pRow, nullptr) << "an enabled row " << row.pRow;
    QTest::mouseClick(pRow, Qt::LeftButton);
    ASSERT_EQ(ActiveType(), row.nToolType);
    const auto pTool = std::dynamic_pointer_cast<fc::FaceSelectionEditTool>(m_pManager->GetActiveTool());
    ASSERT_NE(pTool, nullptr);

    // The preview's first frame computes it; the run is stopped part way.
    Draw();
    ASSERT_EQ(executor.nRuns, 1);
    const auto pRenderer = std::dynamic_pointer_cast<fc::FaceSelectionEditToolRenderer>(
        m_pContext->GetSceneRenderer()->GetToolRenderer(pTool));
    ASSERT_NE(pRenderer, nullptr);
    Draw();
    ASSERT_FALSE(pRenderer->GetPreview().empty());
    const size_t nTintedStopped = TintedPixels(Frame());
    if (row.bTinted) {
        EXPECT_TRUE(pRenderer->GetPreview()[0].bNotEdited) << "the stopped preview is drawn as a region without result";
        EXPECT_GT(nTintedStopped, nTintedAtStart + 1000) << "the user sees the region tinted";
    }
    EXPECT_EQ(State(), sBefore);
    EXPECT_EQ(m_pManager->GetActiveTool(), pTool);

    // Accept: the edit is computed again behind the progress window, then applied.
    QPushButton* pAccept = PanelButton("AcceptButton");
    ASSERT_NE(pAccept, nullptr);
    QTest::mouseClick(pAccept, Qt::LeftButton);
    Draw();
    EXPECT_EQ(executor.nRuns, 2) << "Accept computed the edit anew";
    EXPECT_NE(ActiveType(), row.nToolType) << "Accept ended the tool";
    EXPECT_TRUE(boxes.vShown.empty()) << boxes.vShown.front();
    // What the user sees then: the edited object without the tint (no more
    // of its hue than the view showed before the tool).
    const size_t nTintedAfter = TintedPixels(Frame());
    EXPECT_LE(nTintedAfter, nTintedAtStart + 50)
        << nTintedStopped << " tinted pixels while stopped, " << nTintedAtStart << " before the tool";
    const std::string sAfter = State();
    EXPECT_NE(sAfter, sBefore);
    if (row.nToolType == fc::ToolTypeId::Reduce) {
        const unsigned nReduced = static_cast<unsigned>(std::trunc(0.5 * static_cast<double>(selected.size())));
        EXPECT_EQ(Mesh().GetTriangleCount(), nStart - selected.size() + nReduced);
    }
    m_pManager->SetProgressTrackingExecutor(&fc::ProgressTrackingExecutor::GetShared());

    // The edit is one step, the face selection it comes back with the next.
    QTest::keySequence(Window(), QKeySequence::Undo);
    QTest::keySequence(Window(), QKeySequence::Undo);
    Draw();
    EXPECT_EQ(State(), sBefore);
    QTest::keySequence(Window(), QKeySequence::Redo);
    QTest::keySequence(Window(), QKeySequence::Redo);
    EXPECT_EQ(State(), sAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Tools, CancelledPreviewWindowTest,
    ::testing::Values(CancelledPreviewCase{"Reduce", "Reduce", fc::ToolTypeId::Reduce, 160, 200, false, true},
                      // A scan's million triangles, half of them left.
                      CancelledPreviewCase{"ReduceMillion", "Reduce", fc::ToolTypeId::Reduce, 500, 1000, false, true},
                      CancelledPreviewCase{"Remesh", "Remesh", fc::ToolTypeId::Remesh, 40, 60, false, false},
                      CancelledPreviewCase{"Offset", "Offset", fc::ToolTypeId::Offset, 40, 60, false, true},
                      CancelledPreviewCase{"EraseAndFill", "Erase & Fill", fc::ToolTypeId::Replace, 40, 60, true, true}),
    [](const ::testing::TestParamInfo<CancelledPreviewCase>& info) { return std::string(info.param.pName); });

}  // namespace

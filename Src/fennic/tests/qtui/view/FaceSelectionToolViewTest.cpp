// The face selection tool's UI and renderer on a shown view: the mesh
// renderer's edit region (begun once, updated with the changed box only,
// ended with the tool), the sphere brush's ball, the symmetry-plane editing
// that follows the brush settings, and the double-click fills with their
// single undo step.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BrushTools/BrushSettingsManager.h"
#include "Core/ActionHistory.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneTestUtil.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "ViewTestFixture.h"
#include "libgui/contexts/SceneUIContext.h"
#include "libgui/renderers/selection/FaceSelectionToolRenderer.h"
#include "libgui/renderers/MeshSORenderer.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/toolui/selection/FaceSelectionToolUI.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "platform/GLRecorder.h"
#include "core/InputEvent.h"
#include "sg/Renderer.h"
#include "sys/Config.h"
#include "wm4/Wm4Ray3.h"

namespace fc {
namespace {

using Wm4::Vector3f;
using Triangles = std::set<unsigned>;

// The callers allocate the mesh with new and do not delete it: the raw pointer goes straight into
// the surface, and the returned object holds that surface.
std::shared_ptr<MeshSO> ObjectOf(xgm::VFTriangleMesh* pMesh)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(std::make_shared<xgm::GSurface>(pMesh, nullptr, true));
    return pObject;
}

// A unit sphere about the origin; face group 1 where x > 0, 2 elsewhere.
std::shared_ptr<MeshSO> MakeSphere()
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 24;
    sphere.m_nSlices = 32;
    sphere.Generate(*pMesh);
    // The bound is an ID limit, not a triangle count, so an ID is checked with IsTriangle before
    // its centroid is read.
    for (unsigned t = 0; t < pMesh->GetMaxTriangleID(); ++t) {
        if (pMesh->IsTriangle(t)) {
            // The centroid decides alone, so a triangle crossing x = 0 still gets exactly one
            // group, and a centroid at exactly 0 falls into group 2. The face-group rows of the
            // fill test rely on this split.
            pMesh->SetTriangleGroup(t, pMesh->GetTriCentroid(t).X() > 0.0f ? 1 : 2);
        }
    }
    return ObjectOf(pMesh);
}

// The open square [-1, 1]^2 in the plane z = 0, facing the camera.
std::shared_ptr<MeshSO> MakeSquare()
{
    auto* pMesh = new xgm::VFTriangleMesh();
    xgm::PlaneGenerator plane;
    plane.m_fHalfWidth = 1.0f;
    plane.m_fHalfHeight = 1.0f;
    plane.m_nColumns = 10;
    plane.m_nRows = 10;
    plane.Generate(*pMesh);
    return ObjectOf(pMesh);
}

// Collects IDs into an ordered set, the same form in which the tests keep the tool's selection, so
// an expected result compares with it directly.
Triangles TrianglesWhere(const xgm::VFTriangleMesh& mesh, const std::function<bool(unsigned)>& pred)
{
    Triangles out;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t) && pred(t)) {
            out.insert(t);
        }
    }
    return out;
}

// Takes the first set by value, so the caller's set stays as it was; IDs present in both appear
// once.
Triangles Union(Triangles a, const Triangles& b)
{
    a.insert(b.begin(), b.end());
    return a;
}

// Holds the tool under test with its UI and renderer. A test calls Start, sends mouse events
// straight to the UI, and reads the tool's selection or the renderer's output. Start may be called
// again after Stop within one test, as the fill test does for each of its rows.
class FaceSelectionToolViewTest : public test::ViewTest
{
protected:
    void SetUp() override
    {
        test::ViewTest::SetUp();
        // When the base set-up skips the test, the manager and settings pointers stay null;
        // TearDown and Stop check for that.
        if (IsSkipped()) {
            return;
        }
        MainScene()->SetDefaultBounds(Wm4::AxisAlignedBox3f(-4, 4, -4, 4, -4, 4));
        // The camera sits on the z axis looking at the origin, so a ray through the centre pixel
        // meets the unit sphere around its near pole, (0, 0, 1).
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        m_pManager = MainContext()->GetToolManager();
        m_pManager->GetActionHistory()->PushInteractionGuard();
        m_pShared = m_pManager->GetBrushSettingsManager();
        // The brush settings belong to the tool manager rather than to a tool, so they can be put
        // into a known state before a tool exists.
        m_pShared->SetBrushSize(0.15f);
        m_pShared->SetSymmetric(false);
        m_pShared->SetEditingSymmetryPlane(false);
        // The colour mode is held by a process-wide singleton and some tests change it, so the
        // value found here is put back in TearDown.
        m_nColorMode = Config::GetInstance()->GetMeshColorMode();
    }

    void TearDown() override
    {
        // The editing flag is cleared and the plane reset while the tool still exists. Stop drops
        // m_pTool, so calling it first would leave nothing to reset the plane through.
        if (m_pShared != nullptr) {
            m_pShared->SetEditingSymmetryPlane(false);
            m_pShared->SetSymmetric(false);
        }
        Config::GetInstance()->SetMeshColorMode(m_nColorMode);
        if (m_pTool != nullptr) {
            m_pTool->ResetSymmetryPlane();
        }
        Stop();
        test::ViewTest::TearDown();
    }

    // Adds the object and starts face selection on it.
    void Start(const std::shared_ptr<MeshSO>& pTarget)
    {
        // Leaves the tool active on the target with an empty undo group ahead, and with UI and
        // renderer looked up by that tool, which is why activation comes first. A failed ASSERT
        // here leaves Start only, not the test that called it.
        m_pTarget = pTarget;
        MainScene()->AddSceneObject(pTarget, true);
        Frame();
        m_pTool = std::dynamic_pointer_cast<FaceSelectionTool>(
            m_pManager->ActivateTool(FaceSelectionTool::TypeID, {pTarget}, nullptr, nullptr, false));
        ASSERT_NE(m_pTool, nullptr);
        m_pUI = std::dynamic_pointer_cast<FaceSelectionToolUI>(
            MainContext()->GetToolManagerInputHandler()->FindActiveToolUI(m_pTool));
        ASSERT_NE(m_pUI, nullptr);
        m_pRenderer = std::dynamic_pointer_cast<FaceSelectionToolRenderer>(
            MainContext()->GetSceneRenderer()->FindToolRenderer(m_pTool));
        ASSERT_NE(m_pRenderer, nullptr);
        // The plane lives in the shared brush settings: back through the origin.
        m_pTool->ResetSymmetryPlane();
        m_pManager->GetActionHistory()->PushInteractionGuard();
        // Adding an object may frame the camera on it.
        m_pViewScene->SetCameraLookAt(Vector3f(0, 0, 5), Vector3f(0, 0, 0), Vector3f(0, 1, 0));
        Frame();
    }

    // Cancels the tool before letting go of the pointers, so its UI and renderer are still held
    // while it shuts down. Calling it twice does no harm: the second call finds no active tool and
    // resets null pointers. m_pTarget is kept, because tests restart on the same object or remove
    // it from the scene afterwards.
    void Stop()
    {
        if (m_pManager != nullptr && m_pManager->GetActiveTool() != nullptr) {
            m_pManager->CancelActiveTool();
        }
        m_pUI.reset();
        m_pRenderer.reset();
        m_pTool.reset();
    }

    const xgm::VFTriangleMesh& Mesh() const { return *m_pTarget->GetSurface()->GetMesh(); }

    std::shared_ptr<MeshSORenderer> TargetRenderer() const
    {
        return std::dynamic_pointer_cast<MeshSORenderer>(MainContext()->GetSceneRenderer()->GetSORenderer(m_pTarget));
    }

    // Builds a left-button event whose ray is computed from the camera at the time of the call, so
    // it must be made after the camera is placed. The previous ray equals the current one, which
    // makes the event a click without motion. Coordinates are pixels, not world units.
    MouseEvent At(float x, float y, bool bShift = false, bool bCtrl = false) const
    {
        MouseEvent event(x, y);
        event.bLeft = true;
        event.bShift = bShift;
        event.bCtrl = bCtrl;
        m_pViewScene->GetCamera()->GetPixelRay(x, y, event.vRayOrigin, event.vRayDirection, false);
        event.vPrevRayOrigin = event.vRayOrigin;
        event.vPrevRayDirection = event.vRayDirection;
        event.bRayValid = true;
        return event;
    }

    // The pixel on the centre row whose ray meets the target nearest x = fX.
    float ColumnAtX(float fX) const
    {
        // Starts from the centre column, which is also the answer if no ray hits the target. The
        // huge first error lets the first hit win; after that only a strictly smaller error
        // replaces it, so the leftmost of equal columns is kept.
        float fBest = CX(), fBestError = 1e30f;
        for (int x = 0; x < Width; ++x) {
            const MouseEvent e = At(static_cast<float>(x), CY());
            SceneHitInfo hit;
            // Only the target is tested, so another object in front of it, such as the box in the
            // fill test, does not disturb the search.
            if (m_pTarget->FindRayIntersection(Wm4::Ray3f(e.vRayOrigin, e.vRayDirection), hit) &&
                std::fabs(hit.HitFrame.GetOrigin().X() - fX) < fBestError) {
                fBest = static_cast<float>(x);
                fBestError = std::fabs(hit.HitFrame.GetOrigin().X() - fX);
            }
        }
        return fBest;
    }

    // Press, release, double-click press and release at one point.
    void DoubleClick(const MouseEvent& e)
    {
        // The first press and release act as an ordinary click and may already change the
        // selection or begin a lasso before the double-click handler runs. The fill test makes the
        // same four calls itself, because it needs the selection between them.
        m_pUI->OnMouseDown(e);
        m_pUI->OnMouseUp(e);
        m_pUI->OnMouseDoubleClick(e);
        m_pUI->OnMouseDoubleClickUp(e);
    }

    // The overlay pass drawn into a recorder.
    void RecordOverlay(xgm::GLRecorder& rec)
    {
        // The recorder stands in for the GL interface as long as this scoped object lives, so the
        // overlay's calls are captured for counting.
        xgm::ScopedGLApi use(rec);
        m_pRenderer->RenderOverlay(m_pViewScene->GetRenderer());
    }

    float CX() const { return Width * 0.5f; }
    float CY() const { return Height * 0.5f; }

    std::shared_ptr<ToolManager> m_pManager;
    std::shared_ptr<BrushSettingsManager> m_pShared;
    // Outlives Stop, unlike the tool, UI and renderer pointers below.
    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<FaceSelectionTool> m_pTool;
    std::shared_ptr<FaceSelectionToolUI> m_pUI;
    std::shared_ptr<FaceSelectionToolRenderer> m_pRenderer;
    uint32_t m_nColorMode = 0;
};

// The box of a set of triangles.
Wm4::AxisAlignedBox3f BoxOf(const xgm::VFTriangleMesh& mesh, const Triangles& triangles)
{
    // Starts inside out, with the minimum above the maximum, so the first vertex sets both ends on
    // each axis. An empty set returns this inverted box, so callers pass sets that hold triangles.
    Wm4::AxisAlignedBox3f box(1e30f, -1e30f, 1e30f, -1e30f, 1e30f, -1e30f);
    for (unsigned t : triangles) {
        Vector3f v[3];
        mesh.GetTriVertices(t, v);
        for (const Vector3f& p : v) {
            for (int k = 0; k < 3; ++k) {
                box.Min[k] = std::min(box.Min[k], p[k]);
                box.Max[k] = std::max(box.Max[k], p[k]);
            }
        }
    }
    return box;
}

// Compares corner by corner with a small tolerance; the streamed k tells which axis differed.
void ExpectSameBox(const Wm4::AxisAlignedBox3f& a, const Wm4::AxisAlignedBox3f& b)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(a.Min[k], b.Min[k], 1e-5f) << k;
        EXPECT_NEAR(a.Max[k], b.Max[k], 1e-5f) << k;
    }
}

// Follows one edit region through the life of the tool: begun, given a changed box by three
// selection changes, then ended.
TEST_F(FaceSelectionToolViewTest, TheEditRegionIsBegunOnceUpdatedWithTheChangedBoxAndEndedWithTheTool)
{
    Start(MakeSphere());
    Frame();
    // Held in a local pointer so the region can still be queried after Stop.
    const std::shared_ptr<MeshSORenderer> pMeshRenderer = TargetRenderer();
    ASSERT_NE(pMeshRenderer, nullptr);
    ASSERT_TRUE(pMeshRenderer->IsEditROIActive());
    // A reference to the renderer's live region, so the checks after each Frame read the current
    // values without fetching it again.
    const BufferROI& roi = pMeshRenderer->GetEditROI();
    EXPECT_EQ(roi.nMode, 1);
    EXPECT_EQ(roi.pOwner, m_pRenderer.get());
    // No triangle has been selected yet, so frames alone must not have produced a changed box.
    EXPECT_FALSE(roi.bHasUpdateBounds);

    // The cap around the far pole.
    const Triangles cap = TrianglesWhere(Mesh(), [this](unsigned t) { return Mesh().GetTriCentroid(t).Z() < -0.8f; });
    // The cap lies below z = -0.8 and the later click lands near z = 1, so the two changes have
    // clearly different boxes and cannot be mistaken for each other.
    m_pTool->SetSelection(cap, true, FaceSelectionTool::ReplaceSelection);
    Frame();
    ASSERT_TRUE(roi.bHasUpdateBounds);
    ExpectSameBox(roi.UpdateBounds, BoxOf(Mesh(), cap));
    // A frame without a change neither updates nor begins the region again.
    Frame();
    // A freshly begun region has this flag false, as checked above, so finding it still true shows
    // that the region was kept.
    EXPECT_TRUE(roi.bHasUpdateBounds);
    ExpectSameBox(roi.UpdateBounds, BoxOf(Mesh(), cap));

    // A stamp at the near pole: its own triangles are the changed box.
    m_pUI->OnMouseDown(At(CX(), CY()));
    m_pUI->OnMouseUp(At(CX(), CY()));
    Triangles stamp;
    // The click adds to the selection, which now holds cap and stamp together; leaving out the
    // cap's IDs isolates what the click changed.
    for (unsigned t : m_pTool->GetSelectedTriangles()) {
        if (cap.count(t) == 0) {
            stamp.insert(t);
        }
    }
    ASSERT_FALSE(stamp.empty());
    Frame();
    ExpectSameBox(roi.UpdateBounds, BoxOf(Mesh(), stamp));
    // Bounds covers the whole edited area, from the cap at the far pole to the stamp at the near
    // one, while UpdateBounds covers only the latest change.
    ExpectSameBox(roi.Bounds, BoxOf(Mesh(), Union(cap, stamp)));

    // Taking the cap away redraws the cap.
    m_pTool->SetSelection(cap, true, FaceSelectionTool::RemoveFromSelection);
    Frame();
    const Wm4::AxisAlignedBox3f capBox = BoxOf(Mesh(), cap);
    // Asks for containment rather than equality: the box may be larger than the cap, but it must
    // not leave out part of it, or deselected triangles would stay drawn as selected.
    for (int k = 0; k < 3; ++k) {
        EXPECT_LE(roi.UpdateBounds.Min[k], capBox.Min[k] + 1e-5f) << k;
        EXPECT_GE(roi.UpdateBounds.Max[k], capBox.Max[k] - 1e-5f) << k;
    }

    Stop();
    EXPECT_FALSE(pMeshRenderer->IsEditROIActive());
}

// Draws the overlay once per combination of brush, input mode and button state, and recognises the
// ball by its translation to the stamp centre, its scale and its display list.
TEST_F(FaceSelectionToolViewTest, OnlyTheSphereBrushDrawsItsBallWhichFadesWhilePainting)
{
    Start(MakeSphere());
    // A negative fAlpha means that no colour may be set at all. In rows without a ball, the alpha
    // belongs to whatever else the brush drew last.
    struct Case {
        int nBrush;
        int nInputMode;
        bool bPainting;
        size_t nBalls;
        float fAlpha;  // of the last colour set (the ball's when drawn)
    };
    const Case cases[] = {
        {FaceSelectionTool::VolumeBrush, FaceSelectionTool::PaintInput, false, 1, 0.2f},
        {FaceSelectionTool::VolumeBrush, FaceSelectionTool::PaintInput, true, 1, 0.1f},
        {FaceSelectionTool::ConnectedBrush, FaceSelectionTool::PaintInput, false, 0, 1.0f},
        {FaceSelectionTool::GeodesicDiscBrush, FaceSelectionTool::PaintInput, true, 0, 0.3f},
        {FaceSelectionTool::VolumeBrush, FaceSelectionTool::CurveOrLassoInput, false, 0, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.nBrush) + " " + std::to_string(c.nInputMode) + " " +
                     std::to_string(c.bPainting));
        m_pTool->SetBrushType(c.nBrush);
        // The move, and the press if there is one, run in paint mode so that a stamp exists. The
        // row's own mode is set only before drawing, so the empty lasso row is explained by its
        // mode and not by a missing stamp.
        m_pTool->m_eSelectMode = FaceSelectionTool::PaintInput;
        m_pUI->OnMouseMove(At(CX() + 10.0f, CY()));
        if (c.bPainting) {
            m_pUI->OnMouseDown(At(CX() + 10.0f, CY()));
        }
        m_pTool->m_eSelectMode = c.nInputMode;
        ASSERT_TRUE(m_pTool->HasStamp());
        const Vector3f vCentre = m_pTool->GetStampFrame().GetOrigin();
        const float r = m_pTool->GetSize();

        xgm::GLRecorder rec;
        RecordOverlay(rec);
        EXPECT_TRUE(rec.IsBalanced());
        // The overlay must leave the attribute stack as it found it, or its state would leak into
        // whatever is drawn next.
        EXPECT_EQ(rec.AttribDepth(), 0);
        size_t nBalls = 0;
        // Other translations may occur in the overlay; only one that lands on the stamp centre
        // within 1e-6 on all three axes counts as a ball.
        for (const xgm::GLRecorder::Call& call : rec.CallsNamed("Translatef")) {
            if (std::fabs(call.vArgs[0] - vCentre.X()) < 1e-6 && std::fabs(call.vArgs[1] - vCentre.Y()) < 1e-6 &&
                std::fabs(call.vArgs[2] - vCentre.Z()) < 1e-6) {
                ++nBalls;
            }
        }
        EXPECT_EQ(nBalls, c.nBalls);
        // Display lists are called for the ball and nothing else, so both counts must agree.
        EXPECT_EQ(rec.CountCalls("CallList"), c.nBalls);
        if (c.nBalls != 0) {
            bool bScaled = false;
            for (const xgm::GLRecorder::Call& call : rec.CallsNamed("Scalef")) {
                bScaled = bScaled || (std::fabs(call.vArgs[0] - r) < 1e-6 && std::fabs(call.vArgs[2] - r) < 1e-6);
            }
            EXPECT_TRUE(bScaled) << "the unit ball scaled to the brush radius";
        }
        const auto colours = rec.CallsNamed("Color4f");
        if (c.fAlpha < 0.0f) {
            EXPECT_TRUE(colours.empty()) << "no brush outside the paint modes";
        } else {
            ASSERT_FALSE(colours.empty());
            // The last colour set is the one that matters: 0.2 for the idle ball and 0.1 while the
            // button is down.
            EXPECT_NEAR(colours.back().vArgs[3], c.fAlpha, 1e-6);
        }
        if (c.bPainting) {
            // Back to paint mode before the release, so the stroke ends in the mode it began in
            // and does not run on into the next case.
            m_pTool->m_eSelectMode = FaceSelectionTool::PaintInput;
            m_pUI->OnMouseUp(At(CX() + 10.0f, CY()));
        }
    }
}

// Walks through entering, using and leaving plane editing, then ends the tool in the middle of it.
TEST_F(FaceSelectionToolViewTest, TheSymmetryPlaneEditingFollowsTheBrushSettings)
{
    Start(MakeSphere());
    m_pUI->OnMouseMove(At(CX(), CY()));
    xgm::GLRecorder plain;
    RecordOverlay(plain);
    // The baseline: the plain overlay draws no lines, so the lines counted later come from the
    // plane's grid.
    EXPECT_EQ(plain.CountPrimitives(GL_LINES), 0u);

    m_pShared->SetEditingSymmetryPlane(true);
    Frame();
    EXPECT_EQ(m_pUI->GetState(), FaceSelectionToolUI::SymmetryPlaneEdit) << "the 3D pass enters the editing";
    ASSERT_NE(m_pUI->GetTransformWidget(), nullptr);
    EXPECT_TRUE(m_pUI->GetWidgetSet()->HasWidget(m_pUI->GetTransformWidget()));
    ASSERT_NE(m_pUI->GetPivotAddOn(), nullptr);
    const std::shared_ptr<TransformManipWidget> pWidget = m_pUI->GetTransformWidget();
    Frame();
    EXPECT_EQ(m_pUI->GetTransformWidget(), pWidget) << "the gizmo is made once";

    // The grid of the plane: 31 lines each way.
    xgm::GLRecorder editing;
    RecordOverlay(editing);
    EXPECT_TRUE(editing.IsBalanced());
    // 31 lines in one direction plus 31 in the other give 62.
    EXPECT_EQ(editing.CountPrimitives(GL_LINES), 62u);

    // Nothing reaches the selection while the plane is edited.
    const float fSize = m_pTool->GetSize();
    m_pUI->OnMouseDown(At(CX(), CY()));
    m_pUI->OnMouseUp(At(CX(), CY()));
    EXPECT_FALSE(m_pTool->HasSelection());
    m_pUI->OnMouseWheel(SlideEvent(1.0f));
    m_pUI->OnKeyEvent(KeyEvent(']'));
    // Compared exactly, since neither the wheel nor the key may touch the size in this mode.
    EXPECT_EQ(m_pTool->GetSize(), fSize);

    // Upper-case A ends the editing; the next 3D pass leaves the mode.
    m_pUI->OnKeyEvent(KeyEvent('A'));
    // The shared setting changes with the key itself, before a frame is drawn.
    EXPECT_FALSE(m_pShared->IsEditingSymmetryPlane());
    Frame();
    EXPECT_EQ(m_pUI->GetState(), FaceSelectionToolUI::Idle);
    EXPECT_EQ(m_pUI->GetTransformWidget(), nullptr);
    // The same pixel that selected nothing during editing now selects, which shows that the
    // earlier click was held back by the mode and not by a miss.
    m_pUI->OnMouseDown(At(CX(), CY()));
    m_pUI->OnMouseUp(At(CX(), CY()));
    EXPECT_TRUE(m_pTool->HasSelection()) << "painting again";

    // Ending the tool while editing leaves the editing.
    m_pShared->SetEditingSymmetryPlane(true);
    Frame();
    ASSERT_NE(m_pUI->GetTransformWidget(), nullptr);
    // Stop resets the fixture's pointer, so a copy is needed to look at the UI afterwards.
    const std::shared_ptr<FaceSelectionToolUI> pUI = m_pUI;
    Stop();
    EXPECT_EQ(pUI->GetState(), FaceSelectionToolUI::Idle);
    EXPECT_EQ(pUI->GetTransformWidget(), nullptr);
}

// Checks the state directly after each change of the setting, with no Frame in between, so a
// drawing pass cannot be what switched it.
TEST_F(FaceSelectionToolViewTest, ThePlaneEditingFollowsTheSettingsAtOnceAndNoPassSwitchesIt)
{
    Start(MakeSphere());
    m_pShared->SetEditingSymmetryPlane(true);
    EXPECT_EQ(m_pUI->GetState(), FaceSelectionToolUI::SymmetryPlaneEdit) << "entered without a pass";
    ASSERT_NE(m_pUI->GetTransformWidget(), nullptr);

    // The passes leave the UI as it is: left by hand, it stays left.
    m_pUI->EndSymmetryPlaneEdit();
    Frame();
    Frame();
    EXPECT_EQ(m_pUI->GetState(), FaceSelectionToolUI::Idle);
    EXPECT_EQ(m_pUI->GetTransformWidget(), nullptr);

    // Each change of the settings is followed, each way.
    for (bool bEditing : {false, true, false}) {
        SCOPED_TRACE(bEditing);
        m_pShared->SetEditingSymmetryPlane(bEditing);
        EXPECT_EQ(m_pUI->GetState(), bEditing ? FaceSelectionToolUI::SymmetryPlaneEdit : FaceSelectionToolUI::Idle);
        EXPECT_EQ(m_pUI->GetTransformWidget() != nullptr, bEditing);
    }

    // A tool started while the plane is edited enters the editing at once.
    const std::shared_ptr<MeshSO> pTarget = m_pTarget;
    Stop();
    // The setting is turned on while no tool is active, so the new UI has to read its current
    // value and cannot depend on being told of a change.
    m_pShared->SetEditingSymmetryPlane(true);
    // Activated directly rather than through Start, which would add the object to the scene a
    // second time and draw frames. m_pRenderer therefore stays null from here on.
    m_pTool = std::dynamic_pointer_cast<FaceSelectionTool>(
        m_pManager->ActivateTool(FaceSelectionTool::TypeID, {pTarget}, nullptr, nullptr, false));
    ASSERT_NE(m_pTool, nullptr);
    m_pUI = std::dynamic_pointer_cast<FaceSelectionToolUI>(
        MainContext()->GetToolManagerInputHandler()->FindActiveToolUI(m_pTool));
    ASSERT_NE(m_pUI, nullptr);
    EXPECT_EQ(m_pUI->GetState(), FaceSelectionToolUI::SymmetryPlaneEdit);
    m_pShared->SetEditingSymmetryPlane(false);
    EXPECT_EQ(m_pUI->GetState(), FaceSelectionToolUI::Idle);
}

// The pivot's three axes are all different from the world's, so a plane that merely copied them,
// or kept its own, would fail the rotation check.
TEST_F(FaceSelectionToolViewTest, AClickOnAPivotWhileEditingSnapsThePlaneWithRemappedAxes)
{
    Start(MakeSphere());
    const Vector3f vAt(2.0f, 1.5f, 0.0f);
    auto pPivot = std::make_shared<PivotSO>();
    // Axes X' = Y, Y' = Z, Z' = X.
    pPivot->SetFrame(xgm::Frame3f(vAt, Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0)));
    pPivot->SetRadius(0.3f);
    MainScene()->AddSceneObject(pPivot, false);
    m_pShared->SetEditingSymmetryPlane(true);
    Frame();
    ASSERT_EQ(m_pUI->GetState(), FaceSelectionToolUI::SymmetryPlaneEdit);

    // A press and release on the pivot, away from the gizmo at the origin.
    MouseEvent e(static_cast<float>(Width - 2), 2.0f);
    e.bLeft = true;
    // The ray is set by hand and need not match the pixel: the pixel lies in a corner of the view,
    // while the ray aims at the pivot. It passes about 2.24 from the origin (5 * 2.5 / 5.59), well
    // clear of the unit sphere.
    e.vRayOrigin = Vector3f(0, 0, 5);
    e.vRayDirection = vAt - e.vRayOrigin;
    e.vRayDirection.Normalize();
    e.vPrevRayOrigin = e.vRayOrigin;
    e.vPrevRayDirection = e.vRayDirection;
    e.bRayValid = true;
    EXPECT_EQ(m_pUI->OnMouseDown(e).nCode, InteractionResult::Capture);
    EXPECT_EQ(m_pUI->OnMouseUp(e).nCode, InteractionResult::Handled);

    // The plane takes the pivot's origin and its axes as -Y', Z', -X'.
    const xgm::Frame3f remapped(vAt, Vector3f(0, 0, -1), Vector3f(1, 0, 0), Vector3f(0, -1, 0));
    const Wm4::Matrix3f R = m_pTool->ITransformable_GetRotation();
    // With X' = (0, 1, 0), Y' = (0, 0, 1) and Z' = (1, 0, 0), the expected axes are (0, 0, -1),
    // (1, 0, 0) and (0, -1, 0). The first crossed with the second gives the third, so the frame
    // stays right-handed.
    const Wm4::Matrix3f expected = remapped.GetRotation();
    // One index runs over the 3 by 3 matrix by rows: k = 5 is row 1, column 2.
    for (int k = 0; k < 9; ++k) {
        EXPECT_NEAR(R(k / 3, k % 3), expected(k / 3, k % 3), 1e-5f) << k;
    }
    EXPECT_LT((m_pTool->ITransformable_GetFrame().GetOrigin() - vAt).Length(), 1e-5f);
    EXPECT_FALSE(m_pTool->HasSelection());
    EXPECT_EQ(m_pUI->GetPivotAddOn()->GetSelectedPivot(), pPivot);
    // Must come before Stop: the plane is kept in the shared settings, and TearDown skips its own
    // reset once m_pTool is null.
    m_pTool->ResetSymmetryPlane();
    Stop();
    EXPECT_EQ(pPivot->IsActive(), false) << "the pivot is released with the tool";
}

// Each row runs one double click on a new target and compares the selection at four points: after
// the first click, after the fill, after one undo and after one redo.
TEST_F(FaceSelectionToolViewTest, DoubleClickFillsAndTheirSingleUndoStep)
{
    enum Target { Sphere, Square, SphereInBox };
    // The fills that take a face group or the whole region ignore the first click in their
    // expected result, and one undo takes back both. The boundary and box fills add to the first
    // click, and undo returns to it.
    struct Row {
        const char* pName;
        Target eTarget;
        uint32_t nColorMode;
        bool bShift, bCtrl, bSymmetric, bStartWithAll;
        float fX;  // world x on the centre row where the double click lands
        // The selection after the double click, given the one after its first click.
        std::function<Triangles(const xgm::VFTriangleMesh&, const Triangles&)> expected;
        bool bUndoKeepsFirstClick;  // else one undo goes back to before the first click
    };
    auto all = [](const xgm::VFTriangleMesh& m, const Triangles&) {
        return TrianglesWhere(m, [](unsigned) { return true; });
    };
    auto group1 = [](const xgm::VFTriangleMesh& m, const Triangles&) {
        return TrianglesWhere(m, [&m](unsigned t) { return m.GetTriangleGroup(t) == 1; });
    };
    // For the Ctrl row, which starts with all triangles selected: removing group 1, where the
    // click at x = 0.3 lands, leaves group 2.
    auto group2 = [](const xgm::VFTriangleMesh& m, const Triangles&) {
        return TrianglesWhere(m, [&m](unsigned t) { return m.GetTriangleGroup(t) == 2; });
    };
    // One boundary corner is enough, so triangles that touch the border only at a point belong to
    // the strip as well as those with an edge on it.
    auto boundaryStrip = [](const xgm::VFTriangleMesh& m, const Triangles& first) {
        return Union(first, TrianglesWhere(m, [&m](unsigned t) {
                         const unsigned* v = m.GetTriangle(t);
                         return m.IsBoundaryVertex(v[0]) || m.IsBoundaryVertex(v[1]) || m.IsBoundaryVertex(v[2]);
                     }));
    };
    // The triangles whose corners all lie inside the box x > 0.4 (or its
    // mirror x < -0.4 as well).
    auto inside = [](bool bMirror) {
        // The flag is captured by value because the returned function runs after this outer call
        // has ended.
        return [bMirror](const xgm::VFTriangleMesh& m, const Triangles& first) {
            return Union(first, TrianglesWhere(m, [&m, bMirror](unsigned t) {
                             Vector3f v[3];
                             m.GetTriVertices(t, v);
                             // All three corners must pass, so a triangle crossing x = 0.4 is left
                             // out. Testing x alone suffices, since the box used below reaches
                             // from 0.4 to 3 in x and to 2 either way in y and z, beyond the unit
                             // sphere.
                             const bool bRight = v[0].X() > 0.4f && v[1].X() > 0.4f && v[2].X() > 0.4f;
                             const bool bLeft = v[0].X() < -0.4f && v[1].X() < -0.4f && v[2].X() < -0.4f;
                             return bRight || (bMirror && bLeft);
                         }));
        };
    };
    // Colour mode 1 makes the fill follow face groups unless Shift is held; mode 0 takes the
    // connected region. The click positions pick the case: 0.97 is next to the square's border at
    // x = 1, and 0.7 is inside the box that starts at 0.4.
    const Row rows[] = {
        {"face group", Sphere, 1, false, false, false, false, 0.3f, group1, false},
        {"face group removed with Ctrl", Sphere, 1, false, true, false, true, 0.3f, group2, false},
        {"Shift takes the region", Sphere, 1, true, false, false, false, 0.3f, all, false},
        {"region", Sphere, 0, false, false, false, false, 0.3f, all, false},
        {"along the open boundary", Square, 0, false, false, false, false, 0.97f, boundaryStrip, true},
        {"inside another object", SphereInBox, 0, false, false, false, false, 0.7f, inside(false), true},
        {"inside another object, mirrored", SphereInBox, 0, false, false, true, false, 0.7f, inside(true), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pName);
        Config::GetInstance()->SetMeshColorMode(row.nColorMode);
        std::shared_ptr<MeshSO> pBox;
        if (row.eTarget == SphereInBox) {
            pBox = test::MakeBoxObject(Vector3f(0.4f, -2, -2), Vector3f(3, 2, 2));
            MainScene()->AddSceneObject(pBox, false);
        }
        Start(row.eTarget == Square ? MakeSquare() : MakeSphere());
        // Set for each row, so a mirrored row does not affect the one after it. The mirror is the
        // plane through the origin that Start has just reset.
        m_pTool->SetSymmetry(row.bSymmetric);
        if (row.eTarget == Square) {
            m_pTool->SetSize(0.35f);  // wider than a cell, so the stamp meets the border edge
        }
        const Triangles before = row.bStartWithAll ? all(Mesh(), {}) : Triangles();
        m_pTool->SetSelection(before, true, FaceSelectionTool::ReplaceSelection);
        // Separates the prepared selection from the double click in the history; the undo below is
        // expected to go back no further than this point.
        m_pManager->GetActionHistory()->PushInteractionGuard();

        const MouseEvent e = At(ColumnAtX(row.fX), CY(), row.bShift, row.bCtrl);
        m_pUI->OnMouseDown(e);
        m_pUI->OnMouseUp(e);
        // Taken between the two clicks, as both the expected fill and, in some rows, the undo
        // result are stated in terms of it.
        const Triangles first = m_pTool->GetSelectedTriangles();
        m_pUI->OnMouseDoubleClick(e);
        m_pUI->OnMouseDoubleClickUp(e);
        const Triangles filled = m_pTool->GetSelectedTriangles();
        EXPECT_EQ(filled, row.expected(Mesh(), first));
        // Keeps a row from passing when the fill did nothing and the expected set happened to
        // equal the starting one.
        EXPECT_NE(filled, before);
        m_pManager->GetActionHistory()->PushInteractionGuard();

        m_pManager->GetActionHistory()->Undo(false);
        EXPECT_EQ(m_pTool->GetSelectedTriangles(), row.bUndoKeepsFirstClick ? first : before);
        m_pManager->GetActionHistory()->Redo(false);
        EXPECT_EQ(m_pTool->GetSelectedTriangles(), filled);

        // The tool is cancelled while its target is still in the scene. Both objects are then
        // removed, so the next row's target is not enclosed by an old box or hidden by an old
        // mesh.
        Stop();
        MainScene()->RemoveSceneObject(m_pTarget);
        if (pBox != nullptr) {
            MainScene()->RemoveSceneObject(pBox);
        }
    }
}

TEST_F(FaceSelectionToolViewTest, ADoubleClickOffEverythingChangesNothing)
{
    Start(MakeSphere());
    // Counted after Start, so steps recorded while starting the tool do not enter the comparison.
    const size_t nSteps = m_pManager->GetActionHistory()->GetSize();
    DoubleClick(At(2.0f, 2.0f));  // the polygon lasso its first click began is cancelled
    EXPECT_FALSE(m_pTool->HasSelection());
    // An unchanged size shows that neither the cancelled lasso nor the double click left a step
    // behind.
    EXPECT_EQ(m_pManager->GetActionHistory()->GetSize(), nSteps);
    EXPECT_EQ(m_pUI->GetState(), FaceSelectionToolUI::Idle);
    EXPECT_TRUE(m_pTool->GetLassoPoints().empty());
}

TEST_F(FaceSelectionToolViewTest, ADoubleClickWhoseFirstPressStartedALassoKeepsAnEarlierStroke)
{
    // Mode 0 makes the fill take the connected region, which for the sphere is the whole mesh; the
    // count check below depends on it.
    Config::GetInstance()->SetMeshColorMode(0);
    Start(MakeSphere());
    const MouseEvent e = At(ColumnAtX(0.3f), CY());
    m_pUI->OnMouseDown(e);
    m_pUI->OnMouseUp(e);
    // The stroke is a finished step of its own, made in the tool's starting input mode before the
    // lasso mode is chosen.
    const Triangles stroke = m_pTool->GetSelectedTriangles();
    ASSERT_FALSE(stroke.empty());

    // Screen lassos only: the double click's first press begins a lasso,
    // which the double click cancels; the fill must not take back the stroke.
    m_pTool->m_eSelectMode = FaceSelectionTool::LassoInput;
    DoubleClick(e);
    // The selection is a set of this mesh's triangle IDs, so matching the triangle count means
    // that all of them are selected.
    EXPECT_EQ(m_pTool->GetSelectedTriangles().size(), Mesh().GetTriangleCount());
    m_pManager->GetActionHistory()->PushInteractionGuard();
    m_pManager->GetActionHistory()->Undo(false);
    // In the region row of the fill test, one undo also takes back the first click's stamp. Here
    // the first click made no stamp, so the undo must stop at the earlier stroke.
    EXPECT_EQ(m_pTool->GetSelectedTriangles(), stroke);
}

}  // namespace
}  // namespace fc

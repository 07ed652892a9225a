/*
 * Lets the user place a plane held in a tool's ITransformable frame, by gizmo, flip handle, pivot
 * click or drawn screen line. A press goes to the widgets first, then to the pivot add-on, and
 * what is left starts a screen line; m_nDragState carries that choice to the drag and release
 * handlers. On release the line is sampled into surface hits, which give the tool a new rotation
 * and origin. Shutdown has to run to break the reference cycle between the UI and its gizmo.
 */
#include "libgui/toolui/transform/PlaneFrameToolUI.h"

#include <vector>

#include "Core/ITransformable.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "geometry/VectorUtil.h"
#include "libgui/toolui/SideManipLocation.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/widgets/DirectionOffsetManipWidget.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Matrix3.h"

namespace fc {

using Wm4::Vector3f;

// The range-for over this array binds a reference to it, which before C++17 needs this definition
// outside the class to link.
constexpr int PlaneFrameToolUI::kSampleCounts[4];

// ---- frame source -------------------------------------------------------------------------

PlaneFrameToolUI_TransformFrame::PlaneFrameToolUI_TransformFrame(std::shared_ptr<PlaneFrameToolUI> pUI)
    : m_pUI(std::move(pUI))
{
}

xgm::Frame3f PlaneFrameToolUI_TransformFrame::GetFrame()
{
    // The tool is looked up on each call, so the gizmo follows changes of the plane; without a
    // tool it gets a default frame.
    std::shared_ptr<ITransformable> pTarget = m_pUI != nullptr ? m_pUI->GetTransformable() : nullptr;
    return pTarget != nullptr ? pTarget->ITransformable_GetFrame() : xgm::Frame3f();
}

// ---- life cycle -----------------------------------------------------------------------------

PlaneFrameToolUI::PlaneFrameToolUI(bool bRemapPivotAxes, const char* pAssertSource)
    : m_bRemapPivotAxes(bRemapPivotAxes), m_pAssertSource(pAssertSource)
{
}

PlaneFrameToolUI::~PlaneFrameToolUI() = default;

void PlaneFrameToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    const bool bAccepted = AcceptTool(pTool);
    m_pTransformable = bAccepted ? std::dynamic_pointer_cast<ITransformable>(pTool) : nullptr;
    if (m_pTransformable == nullptr) {
        (lgASSERT)(m_pAssertSource, __LINE__, "m_pTool");
        return;
    }
    // The two factories hand m_pTransformable to their widgets, so they can run only after it has
    // been set and found not null.
    m_pTransformWidget = CreateTransformWidget();
    GetWidgetSet()->AddWidget(m_pTransformWidget);
    m_pSideWidget = CreateSideWidget();
    GetWidgetSet()->AddWidget(m_pSideWidget);
    m_pPivotAddOn = std::make_shared<ToolUIPivotHitAddOn>(m_bRemapPivotAxes);
    m_nDragState = Idle;
}

std::shared_ptr<TransformManipWidget> PlaneFrameToolUI::CreateTransformWidget()
{
    auto pWidget = std::make_shared<TransformManipWidget>();
    pWidget->SetCamera(GetCamera());
    pWidget->SetRotationSnapping(true);
    std::shared_ptr<ToolManager> pManager = GetToolManager();
    if (pManager != nullptr) {
        pWidget->SetTransformFrame(pManager->CreateCoordinateXForm());
    }
    std::shared_ptr<Scene> pScene = GetScene();
    pWidget->SetSnapStep(static_cast<float>(pScene != nullptr ? pScene->GetGridIncrement() : 1.0));
    pWidget->SetTarget(m_pTransformable);
    // shared_from_this needs the UI to be owned by a shared_ptr already, so the gizmo cannot be
    // made in a constructor.
    pWidget->SetFrameSource(std::make_shared<PlaneFrameToolUI_TransformFrame>(
        std::static_pointer_cast<PlaneFrameToolUI>(shared_from_this())));
    pWidget->SetFrameMode(1);
    return pWidget;
}

std::shared_ptr<DirectionOffsetManipWidget> PlaneFrameToolUI::CreateSideWidget()
{
    auto pWidget = std::make_shared<DirectionOffsetManipWidget>();
    pWidget->SetCamera(GetCamera());
    pWidget->SetOptionFlags(false, true);
    pWidget->SetTarget(m_pTransformable);
    pWidget->SetLocation(std::make_shared<SideManipLocation>(GetCamera(), m_pTransformable, 100.0f));
    return pWidget;
}

void PlaneFrameToolUI::Shutdown()
{
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    // The gizmo's frame source holds this UI: dropping the gizmo ends that reference.
    m_pTransformWidget.reset();
    m_pSideWidget.reset();
    if (m_pPivotAddOn != nullptr) {
        m_pPivotAddOn->ClearSelectedPivot();
    }
}

// ---- input ------------------------------------------------------------------------------------

InteractionResult PlaneFrameToolUI::OnMouseDown(const MouseEvent& event)
{
    // Idle is the state in which drag and release go on to ToolUI, so a press taken by a widget
    // must leave it set.
    m_nDragState = Idle;
    const InteractionResult result = ToolUI::OnMouseDown(event);
    if (result.nCode != InteractionResult::NotHandled) {
        return result;
    }
    if (m_pPivotAddOn != nullptr && m_pPivotAddOn->OnMouseDown(event, GetScene())) {
        m_nDragState = PivotPress;
        return InteractionResult::MakeCapture(shared_from_this());
    }
    // Start and end begin equal, so a release without a drag fits a line of no length: its samples
    // share one pixel, and the two ray directions are the same.
    m_vLineStart = m_vLineEnd = event.vPosition;
    m_vPressRayOrigin = m_vCurrentRayOrigin = event.vRayOrigin;
    m_vPressRayDirection = m_vCurrentRayDirection = event.vRayDirection;
    m_nDragState = ScreenLine;
    return InteractionResult::MakeCapture(shared_from_this());
}

InteractionResult PlaneFrameToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_nDragState == ScreenLine) {
        m_vLineEnd = event.vPosition;
        m_vCurrentRayOrigin = event.vRayOrigin;
        m_vCurrentRayDirection = event.vRayDirection;
        return InteractionResult(InteractionResult::Handled);
    }
    if (m_nDragState == PivotPress) {
        return InteractionResult(InteractionResult::Handled);
    }
    return ToolUI::OnMouseDrag(event);
}

InteractionResult PlaneFrameToolUI::OnMouseUp(const MouseEvent& event)
{
    if (m_nDragState == ScreenLine) {
        m_nDragState = Idle;
        FitPlaneToScreenLine();
        return InteractionResult(InteractionResult::Handled);
    }
    if (m_nDragState == PivotPress) {
        m_nDragState = Idle;
        m_pPivotAddOn->OnMouseUp(event, GetScene(), m_pTransformable);
        return InteractionResult(InteractionResult::Handled);
    }
    return ToolUI::OnMouseUp(event);
}

// ---- screen-line fit -----------------------------------------------------------------------------

void PlaneFrameToolUI::FitPlaneToScreenLine()
{
    m_nLastSampleCount = 0;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    const std::shared_ptr<MeshSO> pObject = m_pTransformable != nullptr ? GetPlaneTargetObject() : nullptr;
    const std::shared_ptr<xgm::GSurface> pSurface = pObject != nullptr ? pObject->GetSurface() : nullptr;
    if (pCamera == nullptr || pSurface == nullptr || m_pTransformable == nullptr) {
        return;
    }

    // 1. sample the line, denser after each attempt that hits fewer than twice
    std::vector<Vector3f> vHits;
    Vector3f vSum(0.0f, 0.0f, 0.0f);
    // An object covering 3 percent of the line gets at most one hit from 25 samples, which lie 4
    // percent apart, but about three from 100. Hits and sum are cleared for each density, so a
    // failed attempt does not weigh in the mean.
    for (const int N : kSampleCounts) {
        vHits.clear();
        vSum = Vector3f(0.0f, 0.0f, 0.0f);
        for (int j = 0; j < N; ++j) {
            const float t = static_cast<float>(j) / static_cast<float>(N);
            const Wm4::Vector2f p = m_vLineStart * (1.0f - t) + m_vLineEnd * t;
            Vector3f vOrigin, vDirection, vHit;
            pCamera->GetPixelRay(p[0], p[1], vOrigin, vDirection, false);
            unsigned tID = 0;
            if (pSurface->GetOctree().FindRayIntersection(vOrigin, vDirection, vHit, tID)) {
                vHits.push_back(vHit);
                vSum += vHit;
            }
        }
        if (vHits.size() >= 2) {
            m_nLastSampleCount = N;
            break;
        }
    }
    if (vHits.size() < 2) {
        return;
    }

    // 2. the normal: the plane through both pointer rays, or in an
    //    orthographic view the plane of the view direction and the line
    Vector3f n;
    // Both rays start at the eye, so their cross product is normal to the plane through them.
    // Swapping the line's ends negates it, so the drawing direction decides which side the normal
    // faces.
    if (pCamera->IsPerspective()) {
        n = xgm::Normalized(m_vPressRayDirection.Cross(m_vCurrentRayDirection));
    } else {
        const Vector3f A = pCamera->GetXAxis(), B = pCamera->GetYAxis(), V = pCamera->GetZAxis();
        // Depth along V is dropped so that n ends up perpendicular to the view. With A = X, B = Y,
        // V = Z, hits (0, 0, 5) and (2, 0, 1) give d = (1, 0, 0) and n = (0, -1, 0).
        auto InScreen = [&](const Vector3f& v) { return A * v.Dot(A) + B * v.Dot(B); };
        const Vector3f d = xgm::Normalized(InScreen(vHits.back()) - InScreen(vHits.front()));
        n = xgm::Normalized(d.Cross(V));
    }

    // 3. turn the plane the shortest way onto n and move it to the mean hit
    const Vector3f c = vSum / static_cast<float>(vHits.size());
    const xgm::Frame3f F = m_pTransformable->ITransformable_GetFrame();
    Wm4::Matrix3f Q = Wm4::Matrix3f::IDENTITY;
    // Without a usable normal Q stays the identity, and the plane is moved but not turned.
    if (n.SquaredLength() > 0.0f) {
        xgm::ComputeAlignRotation(F.GetAxis(2), n, Q);
    }
    // Q is the left factor because it was measured on the current frame's Z axis, so it acts after
    // the tool's present rotation.
    m_pTransformable->ITransformable_SetRotation(Q * m_pTransformable->ITransformable_GetRotation());
    m_pTransformable->ITransformable_SetOrigin(c);
    m_pTransformable->ITransformable_EndInteraction();
}

}  // namespace fc

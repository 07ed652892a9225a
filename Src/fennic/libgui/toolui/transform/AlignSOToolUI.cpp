/*
 * Lets the user pick a source and a target frame for the align tool, by point, scribble, pivot or
 * ground plane, and adjust the result with two widgets. A press is offered to the base class
 * first; if it stays unhandled, the tool's source or target type chooses a drag state, which drags
 * and the release then follow. Point and ground plane picks send frames to the tool during the
 * drag, while scribbles and pivots are resolved on release. Surface hits keep the normal in Z
 * until the last step, where they are permuted for the tool.
 */
#include "libgui/toolui/transform/AlignSOToolUI.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolManager.h"
#include "EditTools/AlignSOTool.h"
#include "EditTools/PivotLinks.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHitInfo.h"
#include "SceneGraph/TransformableSceneObject.h"
#include "libgui/toolui/ToolSettingsSection.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "libgui/toolui/transform/TransformSOToolUI.h"
#include "libgui/widgets/DirectionOffsetManipWidget.h"
#include "libgui/widgets/TransformManipWidget.h"
#include "libgui/widgets/WidgetSet.h"
#include "mesh/changes/MeshTransform.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "platform/DebugOutput.h"
#include "core/InputEvent.h"
#include "wm4/Wm4ApprPlaneFit3.h"
#include "wm4/Wm4Ray3.h"

namespace fc {

namespace {

using V3 = Wm4::Vector3f;

/// Surface frames carry the normal in Z; the tool wants it in Y.
xgm::Frame3f YUp(xgm::Frame3f frame)
{
    // The frame came in by value, so the caller's copy keeps its normal in Z.
    frame.PermuteAxesInverse();
    return frame;
}

/// The normalised sum of the frames' Z axes (zero when it is too short) and
/// the mean of their origins (the largest float per component without frames).
void SumNormalAndMean(const std::vector<xgm::Frame3f>& vFrames, V3& n, V3& o)
{
    // Both outputs get their no-data values first. FinishScribble checks for an empty list itself,
    // so the FLT_MAX origin does not reach the tool from there.
    n = V3::ZERO;
    o = V3(FLT_MAX, FLT_MAX, FLT_MAX);
    if (vFrames.empty()) {
        return;
    }
    V3 sum = V3::ZERO;
    for (const xgm::Frame3f& frame : vFrames) {
        n += frame.GetZAxis();
        sum += frame.GetOrigin();
    }
    o = sum / static_cast<float>(vFrames.size());
    // Opposite normals cancel: (0, 0, 1) and (0, 0, -1) sum to zero, and dividing by that length
    // would give no usable direction. The exact zero set instead is what FrameAlong tests for.
    if (n.Length() > 1e-6f) {
        n.Normalize();
    } else {
        n = V3::ZERO;
    }
}

/// The frame with its Z axis along n (left alone for a zero n) at o.
xgm::Frame3f FrameAlong(const xgm::Frame3f& base, const V3& n, const V3& o)
{
    xgm::Frame3f frame = base;
    if (n != V3::ZERO) {
        frame.AlignZAxis(n);
    }
    frame.SetOrigin(o);
    return frame;
}

// Plane coordinates in double, so the sign tests of the hull lose less to rounding than the float
// frames would.
typedef Wm4::Vector2<double> P2;

// Twice the signed area of the triangle o, a, b: positive for a left turn, zero when the points
// are collinear. For (0,0), (1,0), (1,1) it is 1 * 1 - 0 * 1 = 1.
double Cross(const P2& o, const P2& a, const P2& b)
{
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

/// The convex hull of the points, counter-clockwise (monotone chain).
std::vector<P2> ConvexHull(std::vector<P2> v)
{
    // The chain needs the points ordered by x, then y. Sorting also brings equal points together,
    // which unique relies on, since it drops just adjacent duplicates.
    std::sort(v.begin(), v.end(), [](const P2& a, const P2& b) { return a[0] < b[0] || (a[0] == b[0] && a[1] < b[1]); });
    v.erase(std::unique(v.begin(), v.end()), v.end());
    if (v.size() < 3) {
        return v;
    }
    // Room for the lower and the upper chain together, before the surplus is cut off at the end.
    std::vector<P2> hull(2 * v.size());
    size_t k = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        // Pops points that make a right turn or lie on a straight line, so just true corners stay.
        // With (0,0), (0,1), (1,0) the turn at (0,1) is -1, and (0,1) leaves the lower chain.
        while (k >= 2 && Cross(hull[k - 2], hull[k - 1], v[i]) <= 0.0) {
            --k;
        }
        hull[k++] = v[i];
    }
    // The upper chain runs back from the last point, which is already in the hull. The bound t
    // keeps the pops from eating into the finished lower chain.
    for (size_t i = v.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && Cross(hull[k - 2], hull[k - 1], v[i - 1]) <= 0.0) {
            --k;
        }
        hull[k++] = v[i - 1];
    }
    // The upper chain ends on the starting point again, so that repeat is cut. Collinear input
    // comes out as its two end points.
    hull.resize(k - 1);
    return hull;
}

}  // namespace

// ---- frame source ---------------------------------------------------------------------------------

AlignSOToolUI_TransformFrame::AlignSOToolUI_TransformFrame(std::shared_ptr<AlignSOToolUI> pUI) : m_pUI(std::move(pUI))
{
}

// Asks the tool on each call, so the widget sees the current frame and not one stored at binding.
// Without a UI or tool it gets a default frame.
xgm::Frame3f AlignSOToolUI_TransformFrame::GetFrame()
{
    const std::shared_ptr<AlignSOTool> pTool = m_pUI != nullptr ? m_pUI->GetAlignTool() : nullptr;
    return pTool != nullptr ? pTool->ITransformable_GetFrame() : xgm::Frame3f();
}

// ---- life cycle ------------------------------------------------------------------------------------

AlignSOToolUI::AlignSOToolUI() = default;

AlignSOToolUI::~AlignSOToolUI() = default;

std::shared_ptr<ToolUI> AlignSOToolUI::Clone() { return std::make_shared<AlignSOToolUI>(); }

// The base binding comes first because the widget builders read the camera and the manager through
// the base's getters. Without an align tool it stops before any widget or pivot add-on exists, so
// Shutdown tests the add-ons for null, while the press handlers rely on the tool check in
// OnMouseDown.
void AlignSOToolUI::BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager)
{
    ToolUI::BindToTool(pTool, pManager);
    m_pTool = std::dynamic_pointer_cast<AlignSOTool>(pTool);
    fcASSERT(m_pTool);
    m_eDragState = None;
    m_bHoldsInput = false;
    if (m_pTool == nullptr) {
        return;
    }
    m_pTransformWidget = CreateTransformWidget();
    GetWidgetSet()->AddWidget(m_pTransformWidget);
    m_pOffsetWidget = CreateOffsetWidget();
    GetWidgetSet()->AddWidget(m_pOffsetWidget);
    m_pSourcePivotAddOn = std::make_shared<ToolUIPivotHitAddOn>(false);
    m_pTargetPivotAddOn = std::make_shared<ToolUIPivotHitAddOn>(false);
}

std::shared_ptr<TransformManipWidget> AlignSOToolUI::CreateTransformWidget()
{
    auto pWidget = std::make_shared<TransformManipWidget>();
    pWidget->SetCamera(GetCamera());
    if (const std::shared_ptr<ToolManager> pManager = GetToolManager()) {
        pWidget->SetTransformFrame(pManager->CreateCoordinateXForm());
    }
    // Moves in the frame's XZ plane, turns about its Y axis, and the centre.
    pWidget->SetHandlesEnabled(false, false, false, false, true, false, false, false, false, false, true, false, true);
    pWidget->SetRotationSnapping(true);
    // Taking a shared pointer to this UI requires that a shared_ptr already owns it, as Clone
    // arranges; a UI on the stack could not be bound.
    pWidget->SetFrameSource(
        std::make_shared<AlignSOToolUI_TransformFrame>(std::static_pointer_cast<AlignSOToolUI>(shared_from_this())));
    pWidget->SetFrameMode(1);
    pWidget->SetTarget(std::static_pointer_cast<ITransformable>(m_pTool));
    return pWidget;
}

std::shared_ptr<DirectionOffsetManipWidget> AlignSOToolUI::CreateOffsetWidget()
{
    auto pWidget = std::make_shared<DirectionOffsetManipWidget>();
    pWidget->SetCamera(GetCamera());
    pWidget->SetOptionFlags(false, true);
    // Index 1 is the Y axis, the direction that the transform widget's move in the XZ plane leaves
    // out.
    pWidget->SetAxisIndex(1);
    pWidget->SetTarget(std::static_pointer_cast<ITransformable>(m_pTool));
    return pWidget;
}

namespace {

// Describes the persistent settings once for both reading and writing. The callbacks hold a raw
// tool pointer, so a section must not outlive the tool; both callers use it as a temporary while
// m_pTool keeps the tool alive.
ToolSettingsSection MakeSection(const std::shared_ptr<AlignSOTool>& pTool)
{
    ToolSettingsSection section(AlignSOTool::TypeID, AlignSOToolUI::SettingsVersion);
    AlignSOTool* p = pTool.get();
    section.AddInt(
        AlignSOToolUI::kSourceType, [p] { return p->GetSourceType(); }, [p](int n) { p->SetSourceType(n); });
    section.AddInt(
        AlignSOToolUI::kTargetType, [p] { return p->GetTargetType(); }, [p](int n) { p->SetTargetType(n); });
    section.AddInt(
        AlignSOToolUI::kTransformMode, [p] { return p->GetTransformMode(); }, [p](int n) { p->SetTransformMode(n); });
    return section;
}

}  // namespace

void AlignSOToolUI::RestoreSettings()
{
    ToolUI::RestoreSettings();
    if (m_pTool != nullptr) {
        RestoreSection(MakeSection(m_pTool));
    }
}

// Saves first, since the values are read from the live tool through its getters. The widgets are
// released afterwards; the frame source given to the transform widget holds a shared pointer back
// to this UI.
void AlignSOToolUI::Shutdown()
{
    if (m_pTool != nullptr) {
        SaveSection(MakeSection(m_pTool));
    }
    ToolUI::Shutdown();
    GetWidgetSet()->RemoveAllWidgets();
    m_pTransformWidget.reset();
    m_pOffsetWidget.reset();
    if (m_pSourcePivotAddOn != nullptr) {
        m_pSourcePivotAddOn->ClearSelectedPivot();
    }
    if (m_pTargetPivotAddOn != nullptr) {
        m_pTargetPivotAddOn->ClearSelectedPivot();
    }
}

// ---- presses ------------------------------------------------------------------------------------------

InteractionResult AlignSOToolUI::Capture()
{
    // Stays set until the next release. DuplicateObjects reads it to tell whether a press is in
    // progress.
    m_bHoldsInput = true;
    return CaptureSelf();
}

InteractionResult AlignSOToolUI::OnMouseDown(const MouseEvent& event)
{
    // Resetting here means that a press taken by the base, such as one on a widget, leaves the
    // state at None, so its drags and release go to the base too.
    m_eDragState = None;
    InteractionResult result = ToolUI::OnMouseDown(event);
    if (result.nCode != InteractionResult::NotHandled) {
        m_bHoldsInput = true;
        return result;
    }
    // Alt and the middle button belong to the camera.
    if (m_pTool == nullptr || event.bAlt || event.bMiddle) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    // A right press, or a left press with Shift or Ctrl, edits the target; a plain left press
    // edits the source. The Alt test above comes first, so Alt with the right button never picks.
    if (event.bRight || (event.bLeft && (event.bShift || event.bCtrl))) {
        return PressTarget(event);
    }
    if (event.bLeft) {
        return PressSource(event);
    }
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult AlignSOToolUI::PressSource(const MouseEvent& event)
{
    const std::shared_ptr<Scene> pScene = GetScene();
    const int nType = m_pTool->GetSourceType();
    // A pivot under the cursor wins over the current source type and switches the type to 13. The
    // frame itself follows on release, in FinishPivot.
    if (m_pSourcePivotAddOn->OnMouseDown(event, pScene)) {
        m_pTool->SetSourceType(13);
        m_eDragState = SourcePivot;
        return Capture();
    }
    if (nType == 10) {
        m_eDragState = SourcePoint;
        // The result is ignored on purpose of the drag: a press that misses still captures the
        // mouse, and the frame is set once the cursor reaches the surface.
        PickPoint(event, true);
        return Capture();
    }
    if (nType == 11) {
        m_eDragState = SourceScribble;
        AddScribbleHit(event, true);
        return Capture();
    }
    return InteractionResult(InteractionResult::NotHandled);
}

InteractionResult AlignSOToolUI::PressTarget(const MouseEvent& event)
{
    const std::shared_ptr<Scene> pScene = GetScene();
    const int nType = m_pTool->GetTargetType();
    if (m_pTargetPivotAddOn->OnMouseDown(event, pScene)) {
        m_pTool->SetTargetType(13);
        m_eDragState = TargetPivot;
        return Capture();
    }
    if (nType == 9) {
        m_eDragState = TargetGroundPlane;
        // The frame is sent whether or not the ray met the plane; on a miss it is a default frame.
        PickGroundPlaneFrame(event, m_TargetPickFrame);
        m_pTool->SetTargetFrame(m_TargetPickFrame);
        return Capture();
    }
    if (nType == 10) {
        m_eDragState = TargetPoint;
        PickPoint(event, false);
        return Capture();
    }
    if (nType == 11) {
        m_eDragState = TargetScribble;
        AddScribbleHit(event, false);
        return Capture();
    }
    return InteractionResult(InteractionResult::NotHandled);
}

// Sends the frame to the tool at once, so the tool follows the cursor while dragging. The commit
// waits for the release in OnMouseUp.
bool AlignSOToolUI::PickPoint(const MouseEvent& event, bool bSource)
{
    // A miss keeps the side's frame as it was, on either side.
    SceneHitInfo hit;
    if (!PickSurfaceFrame(event, hit, bSource)) {
        return false;
    }
    const xgm::Frame3f frame = YUp(hit.HitFrame);
    if (bSource) {
        m_SourcePickFrame = frame;
        m_pTool->SetSourceFrame(frame);
    } else {
        m_TargetPickFrame = frame;
        m_pTool->SetTargetFrame(frame);
    }
    return true;
}

void AlignSOToolUI::AddScribbleHit(const MouseEvent& event, bool bSource)
{
    // The screen position is kept for misses too, but a frame is added just for a hit, so the two
    // lists can differ in length. The frames stay unpermuted because the averaging reads their Z
    // axes as normals.
    m_vScribblePoints.push_back(event.vPosition);
    SceneHitInfo hit;
    if (PickSurfaceFrame(event, hit, bSource)) {
        m_vScribbleFrames.push_back(hit.HitFrame);
    }
}

InteractionResult AlignSOToolUI::OnMouseDrag(const MouseEvent& event)
{
    if (m_pTool == nullptr) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    switch (m_eDragState) {
    case SourcePoint: PickPoint(event, true); break;
    case TargetPoint: PickPoint(event, false); break;
    case TargetGroundPlane:
        PickGroundPlaneFrame(event, m_TargetPickFrame);
        m_pTool->SetTargetFrame(m_TargetPickFrame);
        break;
    case SourceScribble: AddScribbleHit(event, true); break;
    case TargetScribble: AddScribbleHit(event, false); break;
    // A pivot drag has nothing to update, but it still counts as handled, so the base does not act
    // on it.
    case SourcePivot:
    case TargetPivot: break;
    default: return ToolUI::OnMouseDrag(event);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult AlignSOToolUI::OnMouseUp(const MouseEvent& event)
{
    // Cleared before anything can return, so a release handled by the base ends the hold as well.
    m_bHoldsInput = false;
    if (m_eDragState == None || m_pTool == nullptr) {
        return ToolUI::OnMouseUp(event);
    }
    switch (m_eDragState) {
    // These states sent their frames during the press and drag, so the release just commits the
    // last one.
    case SourcePoint:
    case TargetPoint:
    case TargetGroundPlane: m_pTool->CommitInteractiveEdit(); break;
    case SourceScribble: FinishScribble(true); break;
    case TargetScribble: FinishScribble(false); break;
    case SourcePivot: FinishPivot(event, true); break;
    case TargetPivot: FinishPivot(event, false); break;
    default: break;
    }
    m_eDragState = None;
    return InteractionResult(InteractionResult::Handled);
}

void AlignSOToolUI::FinishScribble(bool bSource)
{
    // A scribble that never touched the surface leaves the side's frame as it was; the lists are
    // still cleared and the edit still committed below.
    if (!m_vScribbleFrames.empty()) {
        const xgm::Frame3f base;
        // A plane needs three points, so one or two hits are averaged and three or more are
        // fitted. YUp comes last, after the fit has finished with Z as the normal.
        const xgm::Frame3f frame = YUp(m_vScribbleFrames.size() > 2 ? FitScribbleFrame(m_vScribbleFrames, base)
                                                                    : AverageScribbleFrame(m_vScribbleFrames, base));
        if (bSource) {
            m_pTool->SetSourceFrame(frame);
        } else {
            m_pTool->SetTargetFrame(frame);
        }
    }
    // AddScribbleHit just appends, so without this the next scribble would start with the points
    // of this one.
    m_vScribblePoints.clear();
    m_vScribbleFrames.clear();
    m_pTool->CommitInteractiveEdit();
}

void AlignSOToolUI::FinishPivot(const MouseEvent& event, bool bSource)
{
    ToolUIPivotHitAddOn& addOn = bSource ? *m_pSourcePivotAddOn : *m_pTargetPivotAddOn;
    xgm::Frame3f frame;
    // When the add-on gives no frame for the release, neither the tool's frame nor its edit is
    // touched, though the type was already changed by the press.
    if (!addOn.OnMouseUpToFrame(event, GetScene(), frame)) {
        return;
    }
    if (bSource) {
        m_pTool->SetSourceFrame(frame);
    } else {
        m_pTool->SetTargetFrame(frame);
    }
    m_pTool->CommitInteractiveEdit();
}

InteractionResult AlignSOToolUI::OnMouseMove(const MouseEvent&) { return InteractionResult(InteractionResult::NotHandled); }

bool AlignSOToolUI::WantsDoubleClick() { return true; }

InteractionResult AlignSOToolUI::OnMouseDoubleClickUp(const MouseEvent&)
{
    return InteractionResult(InteractionResult::Handled);
}

// ---- picking --------------------------------------------------------------------------------------------

bool AlignSOToolUI::PickSurfaceFrame(const MouseEvent& event, SceneHitInfo& hit, bool bSource)
{
    // Finds the nearest surface hit among the objects of one side. The output is written just on
    // success, so a miss leaves the caller's hit as it was.
    const std::shared_ptr<Scene> pScene = GetScene();
    if (m_pTool == nullptr || pScene == nullptr) {
        return false;
    }
    const AlignSOTool::ObjectList& vSources = m_pTool->GetSourceObjects();
    std::vector<std::shared_ptr<SceneObject>> vCandidates;
    // A source pick sees just the objects being aligned and a target pick just the others, so the
    // moving objects can neither block a target pick nor become their own target.
    if (bSource) {
        vCandidates = vSources;
    } else {
        for (const std::shared_ptr<SceneObject>& pObject : pScene->GetObjects()) {
            if (std::find(vSources.begin(), vSources.end(), pObject) == vSources.end()) {
                vCandidates.push_back(pObject);
            }
        }
    }
    if (vCandidates.empty()) {
        return false;
    }
    V3 vOrigin = event.vRayOrigin, vDirection = event.vRayDirection;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    // With a camera the ray is rebuilt from the pixel position; the ray carried by the event
    // serves just when there is none.
    if (pCamera != nullptr) {
        pCamera->GetPixelRay(event.vPosition[0], event.vPosition[1], vOrigin, vDirection, false);
    }
    SceneHitInfo found;
    const std::shared_ptr<SceneObject> pHit =
        FindNearestRayHitObject(vCandidates, vOrigin, Wm4::Ray3f(vOrigin, vDirection), found, true);
    if (pHit == nullptr) {
        return false;
    }
    const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pHit);
    const xgm::VFTriangleMesh* pTriangles =
        pMesh != nullptr && pMesh->GetSurface() != nullptr ? pMesh->GetSurface()->GetMesh() : nullptr;
    // On a mesh the frame's Z is set to the normal of the hit triangle. The index is checked
    // before the cast and again against the mesh, and for other objects the frame stays as the ray
    // hit gave it.
    if (pTriangles != nullptr && found.nHitElement >= 0 && pTriangles->IsTriangle(static_cast<unsigned>(found.nHitElement))) {
        found.HitFrame.AlignZAxis(pTriangles->GetTriNormal(static_cast<unsigned>(found.nHitElement)));
    }
    hit = found;
    return true;
}

bool AlignSOToolUI::PickGroundPlaneFrame(const MouseEvent& event, xgm::Frame3f& frame)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    V3 o = V3::ZERO;
    if (pManager != nullptr) {
        // The ground plane passes through the world origin as placed in the scene, converted from
        // double to float; without a manager it passes through zero.
        const Wm4::Vector3d d = pManager->GetWorldOriginInScene();
        o = V3(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2]));
    }
    const xgm::Frame3f ground(o);
    V3 vOrigin = event.vRayOrigin, vDirection = event.vRayDirection;
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera != nullptr) {
        pCamera->GetPixelRay(event.vPosition[0], event.vPosition[1], vOrigin, vDirection, false);
    }
    // The caller's frame is reset first, so a miss does not keep the previous pick, unlike
    // PickPoint. A hit moves just the origin and leaves the default axes, so no YUp is needed
    // here.
    frame = xgm::Frame3f();
    V3 vHit;
    if (ground.RayPlaneIntersection(vOrigin, vDirection, vHit, nullptr, 1)) {
        frame.SetOrigin(vHit);
    }
    return true;
}

// ---- scribble frames ------------------------------------------------------------------------------------

xgm::Frame3f AlignSOToolUI::AverageScribbleFrame(const std::vector<xgm::Frame3f>& vFrames, const xgm::Frame3f& base)
{
    V3 n, o;
    SumNormalAndMean(vFrames, n, o);
    const xgm::Frame3f frame = FrameAlong(base, n, o);
    // Two or three origins say little about a spread, so the turn about the normal is taken from
    // the points just from four frames on.
    return vFrames.size() > 3 ? OrientFrameToPointSpread(frame, vFrames) : frame;
}

// Takes the normal from a plane through the hit positions instead of from the surface normals,
// which evens out a bumpy surface. The summed normal serves to choose the side, and the origin is
// the mean of the hits.
xgm::Frame3f AlignSOToolUI::FitScribbleFrame(const std::vector<xgm::Frame3f>& vFrames, const xgm::Frame3f& base)
{
    V3 n, o;
    SumNormalAndMean(vFrames, n, o);
    std::vector<V3> vOrigins;
    for (const xgm::Frame3f& frame : vFrames) {
        vOrigins.push_back(frame.GetOrigin());
    }
    const Wm4::Plane3f plane = Wm4::OrthogonalPlaneFit3(static_cast<int>(vOrigins.size()), vOrigins.data());
    V3 p = plane.Normal;
    const float fDot = p.Dot(n);
    xgm::DebugPrintf("Dot is %f %f\n", fDot, std::fabs(1.0f - fDot));
    // The fitted normal's sign is arbitrary: it takes the surface's side.
    if (1.0f - std::fabs(fDot) < 0.2f && fDot < 0.0f) {
        p = -p;
    }
    const xgm::Frame3f frame = FrameAlong(base, p, o);
    return vFrames.size() > 3 ? OrientFrameToPointSpread(frame, vFrames) : frame;
}

xgm::Frame3f AlignSOToolUI::OrientFrameToPointSpread(const xgm::Frame3f& frame,
                                                      const std::vector<xgm::Frame3f>& vFrames)
{
    // The origins in the frame's plane, as (x, y) along its X and Y axes.
    const V3 c = frame.GetOrigin();
    // X and Y span the plane in which the spread is measured. Z is not changed by this method, so
    // the result is just a turn about the normal.
    const V3 X = frame.GetAxisX(), Y = frame.GetAxisY(), Z = frame.GetZAxis();
    std::vector<P2> vPoints;
    for (const xgm::Frame3f& f : vFrames) {
        const V3 d = f.GetOrigin() - c;
        vPoints.push_back(P2(d.Dot(X), d.Dot(Y)));
    }
    const std::vector<P2> hull = ConvexHull(vPoints);
    // One hull point means that all origins fall together in the plane, so there is no direction
    // to turn to.
    if (hull.size() < 2) {
        return frame;
    }
    // The smallest rectangle has a side along a hull edge.
    double fBestArea = DBL_MAX;
    P2 vBestAxis(1.0, 0.0);
    double fBestExtents[2] = {0.0, 0.0};
    for (size_t i = 0; i < hull.size(); ++i) {
        // The modulo closes the polygon with an edge from the last point to the first. A hull of
        // two points gives the same line in both directions.
        P2 e = hull[(i + 1) % hull.size()] - hull[i];
        const double fLength = std::sqrt(e[0] * e[0] + e[1] * e[1]);
        if (!(fLength > 0.0)) {
            continue;
        }
        e = e / fLength;
        // The edge direction turned by 90 degrees counter-clockwise, so e and f are the axes of
        // the candidate rectangle.
        const P2 f(-e[1], e[0]);
        double lo[2] = {DBL_MAX, DBL_MAX}, hi[2] = {-DBL_MAX, -DBL_MAX};
        for (const P2& q : hull) {
            // Projecting the hull on e and f gives the sides of the rectangle as the highest minus
            // the lowest value on each axis.
            const double a = q[0] * e[0] + q[1] * e[1], b = q[0] * f[0] + q[1] * f[1];
            lo[0] = std::min(lo[0], a);
            hi[0] = std::max(hi[0], a);
            lo[1] = std::min(lo[1], b);
            hi[1] = std::max(hi[1], b);
        }
        const double fArea = (hi[0] - lo[0]) * (hi[1] - lo[1]);
        // The strict comparison keeps the first of equally small rectangles, so the result follows
        // the hull's order.
        if (fArea < fBestArea) {
            fBestArea = fArea;
            vBestAxis = e;
            fBestExtents[0] = hi[0] - lo[0];
            fBestExtents[1] = hi[1] - lo[1];
        }
    }
    // X along the longer side; Y completes a right-handed frame with Z.
    P2 a = vBestAxis;
    // For hits spread 3 along x and 1 along y, an edge (0, 1) has extents 1 and 3. The second is
    // longer, so the axis turns to (-1, 0) and X runs along the long side.
    if (fBestExtents[1] > fBestExtents[0]) {
        a = P2(-vBestAxis[1], vBestAxis[0]);
    }
    // The axis found in plane coordinates is carried back into space as a mix of the frame's old X
    // and Y.
    V3 vX = X * static_cast<float>(a[0]) + Y * static_cast<float>(a[1]);
    vX.Normalize();
    V3 vY = Z.Cross(vX);
    vY.Normalize();
    xgm::Frame3f result(c, vX, vY, Z);
    return result;
}

// ---- keys ---------------------------------------------------------------------------------------------------

InteractionResult AlignSOToolUI::OnKeyEvent(const KeyEvent& event)
{
    if (m_pTool == nullptr || !m_pTool->IsActive() || event.nCode != KeyEvent::NoCode) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    // Just the capital D duplicates, so a plain d falls through as not handled, while Q works in
    // both cases.
    if (event.cCharacter == 'D') {
        DuplicateObjects();
        return InteractionResult(InteractionResult::Handled);
    }
    if (event.cCharacter == 'Q' || event.cCharacter == 'q') {
        // Mode 1 goes to 0 and any other mode goes to 1, so the key toggles between these two
        // values.
        m_pTool->SetTransformMode(m_pTool->GetTransformMode() == 1 ? 0 : 1);
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult(InteractionResult::NotHandled);
}

// Adds a copy of each source object to the scene with the current alignment applied, and leaves
// the source objects in the list untouched. One transform object is shared by all copies.
void AlignSOToolUI::DuplicateObjects()
{
    const std::shared_ptr<Scene> pScene = GetScene();
    if (pScene == nullptr) {
        return;
    }
    auto pTransform = std::make_shared<xgm::MeshTransform>();
    pTransform->Append(m_pTool->GetAlignmentTransform());
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    for (const std::shared_ptr<SceneObject>& pObject : m_pTool->GetSourceObjects()) {
        auto pCopy = std::dynamic_pointer_cast<TransformableSceneObject>(pObject->Clone());
        // Objects whose clone cannot be transformed are skipped, and the others are still
        // duplicated.
        if (pCopy == nullptr) {
            continue;
        }
        // The copy's frame is read before its geometry is transformed, then taken through the same
        // transform and written back, so frame and geometry move by the same alignment.
        xgm::Frame3f frame = pCopy->GetFrame();
        pCopy->ApplyTransform(pTransform);
        pTransform->TransformFrame(frame, true);
        pCopy->SetFrame(frame, false);
        pScene->AddSceneObject(pCopy, false);
        // The name is derived from the original object's name and then made unique within the
        // scene, so repeated copies do not share one.
        const std::wstring sName =
            pScene->MakeUniqueName(TransformSOToolUI::MakeCopyName(pScene, pObject->GetName(), L"(copy"));
        pScene->SetObjectName(pCopy, sName, true);
        // Pushed once for each copy, and just when no press is in progress; during a captured drag
        // the history gets no guard from here.
        if (!m_bHoldsInput && pManager != nullptr && pManager->GetActionHistory() != nullptr) {
            pManager->GetActionHistory()->PushInteractionGuard();
        }
    }
}

}  // namespace fc

/*
 * Draws a gizmo at the item's frame, finds the handle a press meets and turns the drag into new
 * frames, rotations or scales on the IDecal. RenderOnTop rebuilds the geometry, and HitTest and
 * FindHandleHit pick against what the last build left, so picking needs a draw first. A press
 * stores the active handle and, for a move, the surface hit in m_hit; rotate and scale steps run
 * from m_vLastPos to the current position; release ends the edit and clears the handle.
 */
#include "libgui/widgets/DecalManipWidget.h"

#include <cmath>

#include "EditTools/IDecal.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"
#include "libgui/toolui/ToolUIPivotHitAddOn.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "wm4/Wm4DistLine3Ray3.h"

namespace fc {

using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

const float kPi = 3.14159265358979f;
const Color kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kGreyEdge(0.3f, 0.3f, 0.3f, 0.75f);
const Color kHighlight(0.5f, 0.5f, 1.0f, 1.0f);
const Color kMissed(0.9f, 0.4f, 0.6f, 1.0f);
const Color kPaleFill(1.0f, 1.0f, 1.0f, 0.2f);
const Color kActiveFill(0.5f, 0.5f, 1.0f, 0.4f);

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The ray's point on the item's tangent plane in plane coordinates (x along
// X, y along Y from the origin); false when the ray runs along the plane.
bool PlanePoint(const xgm::Frame3f& frame, const Vector3f& vOrigin, const Vector3f& vDirection, float& x, float& y)
{
    Vector3f vHit;
    // Axis 2 makes the frame's Z the plane normal, so the dot products with X and Y below are
    // complete plane coordinates. The finite check also rejects a hit that overflowed for a nearly
    // parallel ray.
    if (!frame.RayPlaneIntersection(vOrigin, vDirection, vHit, nullptr, 2) || !IsFinite(vHit)) {
        return false;
    }
    const Vector3f d = vHit - frame.GetOrigin();
    x = d.Dot(frame.GetAxisX());
    y = d.Dot(frame.GetAxisY());
    return true;
}

}  // namespace

DecalManipWidget::DecalManipWidget() : m_pPivotHitAddOn(std::make_shared<ToolUIPivotHitAddOn>(false)) {}

DecalManipWidget::~DecalManipWidget() = default;

// Either pointer may be null: without a target no press finds a handle, and without an item the
// next build leaves the geometry empty.
void DecalManipWidget::SetTarget(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<IDecal>& pDecal)
{
    m_pTarget = pTarget;
    m_pDecal = pDecal;
}

bool DecalManipWidget::GetPixelRay(const Wm4::Vector2f& vScreen, Vector3f& vOrigin, Vector3f& vDirection) const
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return false;
    }
    pCamera->GetPixelRay(vScreen[0], vScreen[1], vOrigin, vDirection, false);
    return IsFinite(vOrigin) && IsFinite(vDirection);
}

bool DecalManipWidget::GetEventRay(const MouseEvent& event, bool bPrevious, Vector3f& vOrigin,
                                   Vector3f& vDirection) const
{
    // A ray carried by the event wins over the camera's, so a surface drag also works for events
    // whose screen position does not describe the ray.
    if (event.bRayValid) {
        vOrigin = bPrevious ? event.vPrevRayOrigin : event.vRayOrigin;
        vDirection = bPrevious ? event.vPrevRayDirection : event.vRayDirection;
        return IsFinite(vOrigin) && IsFinite(vDirection);
    }
    return GetPixelRay(bPrevious ? event.vPrevPosition : event.vPosition, vOrigin, vDirection);
}

// ---- input -------------------------------------------------------------------------

InteractionResult DecalManipWidget::OnMouseDown(const MouseEvent& event)
{
    m_vLastPos = event.vPosition;
    if (event.bLeft) {
        // For the move handle this also fills m_hit, which BeginHandleDrag reads at once; the
        // other handles leave it unspecified for the drag.
        m_nActiveHandle = FindHandleHit(event.vPosition, m_hit);
        if (m_nActiveHandle != NoHandle) {
            BeginHandleDrag(event);
        }
    }
    // A press of another button during a drag leaves the active handle set, so the capture is
    // renewed instead of being refused.
    if (m_nActiveHandle == NoHandle) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    return CaptureSelf();
}

InteractionResult DecalManipWidget::OnMouseDrag(const MouseEvent& event)
{
    if (m_nActiveHandle != NoHandle) {
        UpdateHandleDrag(event);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult DecalManipWidget::OnMouseUp(const MouseEvent& event)
{
    if (m_nActiveHandle != NoHandle) {
        // The handle is cleared only after this call, so an override of EndHandleDrag can still
        // tell which drag is ending.
        EndHandleDrag(event);
    }
    m_bMoveMissed = false;
    m_nActiveHandle = NoHandle;
    return InteractionResult(InteractionResult::Handled);
}

void DecalManipWidget::BeginHandleDrag(const MouseEvent& event)
{
    if (m_pDecal == nullptr) {
        return;
    }
    if (m_nActiveHandle == MoveHandle) {
        // The item jumps to the surface point under the cursor already at the press; the offset
        // between the cursor and the item's old origin is not kept.
        m_pDecal->SetFrame(m_hit.HitFrame);
        m_bMoveMissed = false;
    } else if (m_nActiveHandle == RotateHandle || m_nActiveHandle == ScaleHandle) {
        m_vLastPos = event.vPosition;
    }
}

void DecalManipWidget::UpdateHandleDrag(const MouseEvent& event)
{
    if (m_pDecal == nullptr) {
        return;
    }
    switch (m_nActiveHandle) {
    case MoveHandle:
        if (FindSurfaceHit(event, m_hit)) {
            m_pDecal->SetFrame(m_hit.HitFrame);
            m_bMoveMissed = false;
        } else {
            // Off the surface the item stays at its last good frame, and the flag only changes the
            // sphere's colour until the ray meets the target again.
            m_bMoveMissed = true;
        }
        m_vLastPos = event.vPosition;
        break;
    case RotateHandle: RotateByDrag(event.vPosition, false); break;
    case ScaleHandle: ScaleByDrag(event.vPosition, false); break;
    default: break;
    }
}

void DecalManipWidget::EndHandleDrag(const MouseEvent&)
{
    if (m_pDecal != nullptr) {
        // This runs for a press and release without movement too, so an edit is ended for each
        // handled drag that has an item.
        m_pDecal->EndEdit();
    }
}

int DecalManipWidget::FindHandleHit(const Wm4::Vector2f& vScreen, SceneHitInfo& hit)
{
    if (m_pTarget == nullptr) {
        return NoHandle;
    }
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(vScreen, vOrigin, vDirection)) {
        return NoHandle;
    }
    const Wm4::Ray3f ray(vOrigin, vDirection);
    Vector3f vHit;
    int nID = 0;
    if (!m_geometry.FindRayHit(ray, vHit, nID)) {
        return NoHandle;
    }
    if (nID == MoveHandle && !m_pTarget->FindRayIntersection(ray, hit)) {
        return NoHandle;  // at the silhouette the sphere is met but the surface is not
    }
    // The pick ids given to the shapes in UpdateGeometry are the HandleID values, so the id of the
    // hit shape is the handle itself.
    return nID;
}

bool DecalManipWidget::FindSurfaceHit(const MouseEvent& event, SceneHitInfo& hit)
{
    if (m_pTarget == nullptr) {
        return false;
    }
    Vector3f vOrigin, vDirection;
    if (!GetEventRay(event, false, vOrigin, vDirection)) {
        return false;
    }
    const bool bOK = m_pTarget->FindRayIntersection(Wm4::Ray3f(vOrigin, vDirection), hit);
    // Pivots are tried only after the ray has met the target. If no pivot is found or its
    // projection fails, the plain surface hit stays in place; otherwise only the frame and the
    // triangle index are replaced.
    if (bOK && m_bSnapToPivots) {
        const std::shared_ptr<Scene> pScene = std::dynamic_pointer_cast<Scene>(m_pTarget->GetScene());
        const std::shared_ptr<PivotSO> pPivot = m_pPivotHitAddOn->FindPivotHitByRay(vOrigin, vDirection, pScene);
        if (pPivot != nullptr) {
            // The pivot's Y axis becomes the item's normal: (X, Y, Z) -> (-Z, -X, Y).
            xgm::Frame3f frame = pPivot->GetFrame();
            frame.PermuteAxes();
            xgm::Frame3f projected;
            unsigned nTriangle = 0;
            if (m_pTarget->FindNearestFrame(frame, projected, &nTriangle)) {
                hit.HitFrame = projected;
                hit.nHitElement = static_cast<int32_t>(nTriangle);
            }
        }
    }
    return bOK;
}

void DecalManipWidget::RotateByDrag(const Wm4::Vector2f& vScreen, bool bReset)
{
    if (bReset || m_pDecal == nullptr) {
        m_vLastPos = vScreen;
        return;
    }
    Vector3f o0, d0, o1, d1;
    // Both rays are measured in this one copy of the frame, so the two angles share the same X
    // axis and their difference is the turn made by the cursor alone.
    const xgm::Frame3f F = m_pDecal->GetFrame();
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    // A ray along the item's plane meets it nowhere: that step turns nothing.
    if (GetPixelRay(m_vLastPos, o0, d0) && GetPixelRay(vScreen, o1, d1) && PlanePoint(F, o0, d0, x0, y0) &&
        PlanePoint(F, o1, d1, x1, y1)) {
        const float a0 = std::atan2(y0, x0);
        const float a1 = std::atan2(y1, x1);
        // Angles are in radians: going from (1, 0) to (0, 1) adds pi/2. Across the negative X
        // axis, 3.1 to -3.1 adds -6.2, which is the small turn of about 0.083 less one full turn.
        m_pDecal->SetRotation(m_pDecal->GetRotation() + (a1 - a0));
    }
    // The position advances even when the step was skipped, so the next step starts here and does
    // not catch up on the lost movement.
    m_vLastPos = vScreen;
}

void DecalManipWidget::ScaleByDrag(const Wm4::Vector2f& vScreen, bool bReset)
{
    if (bReset || m_pDecal == nullptr) {
        m_vLastPos = vScreen;
        return;
    }
    Vector3f o0, d0, o1, d1;
    if (GetPixelRay(m_vLastPos, o0, d0) && GetPixelRay(vScreen, o1, d1)) {
        const xgm::Frame3f F = m_pDecal->GetFrame();
        // Dividing by sqrt 2 makes the direction unit length for orthonormal axes, so line
        // parameters are signed world distances from the origin.
        Vector3f vDiagonal = (F.GetAxisX() + F.GetAxisY()) / std::sqrt(2.0f);
        const Wm4::Line3f line(F.GetOrigin(), vDiagonal);
        Wm4::DistLine3Ray3f q0(line, Wm4::Ray3f(o0, d0));
        Wm4::DistLine3Ray3f q1(line, Wm4::Ray3f(o1, d1));
        // Get computes the closest points and stores their parameters; the parameters read below
        // are not valid before it has run.
        q0.Get();
        q1.Get();
        const float t0 = q0.GetLineParameter();
        const float t1 = q1.GetLineParameter();
        if (std::isfinite(t0) && std::isfinite(t1)) {
            // The step is added, not multiplied: parameters 0.30 and then 0.42 raise the scale by
            // 0.12, whatever the scale was before.
            m_pDecal->SetScale(m_pDecal->GetScale() + (t1 - t0));
        }
    }
    m_vLastPos = vScreen;
}

// ---- drawing and picking ---------------------------------------------------------------

void DecalManipWidget::UpdateGeometry()
{
    m_geometry.Clear(true);
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (m_pDecal == nullptr || pCamera == nullptr) {
        return;
    }
    const xgm::Frame3f F = m_pDecal->GetFrame();
    m_geometry.m_nPickID = 0;
    m_geometry.m_fLineWidth = 2.0f;
    // Shapes below are given around zero in local axes; this frame carries them to the item.
    m_geometry.m_vFrame = F;
    // A span of 100 pixels is measured at the item and divided down. If it covers 5 world units,
    // one pixel is 0.05, the sphere radius r1 is 0.5 and the disc radius r3 is 1.5.
    m_fPixelSize = pCamera->PixelsToWorldLength(F.GetOrigin(), 100.0f, true) / 100.0f;
    const float s = m_fPixelSize;
    const float r1 = 10.0f * s;
    const float r3 = 30.0f * s;
    const Vector3f vZero(0.0f, 0.0f, 0.0f);
    const Vector3f ex(1.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f), ez(0.0f, 0.0f, 1.0f);

    if (ShowMoveHandle()) {
        // The id applies to shapes appended after it, so it has to be set before the sphere and
        // rings.
        m_geometry.m_nPickID = MoveHandle;
        const bool bActive = m_nActiveHandle == MoveHandle;
        m_geometry.AppendSphere(bActive ? (m_bMoveMissed ? kMissed : kHighlight) : kWhite, r1, 32, 32, nullptr);
        // The axes are permuted cyclically, which keeps each frame right-handed and gives three
        // mutually perpendicular rings.
        m_geometry.AppendCircle(kBlack, xgm::Frame3f(vZero, ey, ez, ex), r1, 32);
        m_geometry.AppendCircle(kBlack, xgm::Frame3f(vZero, ez, ex, ey), r1, 32);
        m_geometry.AppendCircle(kBlack, xgm::Frame3f(vZero), r1, 32);
    }
    if (ShowRotateHandle()) {
        m_geometry.m_nPickID = RotateHandle;
        const bool bActive = m_nActiveHandle == RotateHandle;
        m_geometry.AppendDisc(bActive ? kActiveFill : kPaleFill, xgm::Frame3f(vZero), r3, 32);
        m_geometry.AppendCircle(bActive ? kBlack : kGreyEdge, xgm::Frame3f(vZero), r3, 32);
    }
    if (ShowScaleHandle()) {
        m_geometry.m_nPickID = ScaleHandle;
        const bool bActive = m_nActiveHandle == ScaleHandle;
        m_geometry.BeginTriangleStrip(bActive ? kActiveFill : kPaleFill, false);
        for (int i = 0; i <= 4; ++i) {
            // Five steps of pi/8 cover the quarter from X to Y. The outer radius in pixels is 30,
            // 37.5, 45, 37.5, 30, so the fin vanishes at both axes and peaks on the diagonal that
            // ScaleByDrag measures along.
            const float a = static_cast<float>(i) * kPi / 8.0f;
            const Vector3f u(std::cos(a), std::sin(a), 0.0f);
            const float fOuter = (1.0f - std::fabs(static_cast<float>(i - 2)) * 0.5f) * 1.5f * r1 + r3;
            m_geometry.AppendStripPair(u * r3, u * fOuter);
        }
        m_geometry.TraceStripEdges(bActive ? kBlack : kGreyEdge);
    }
    m_geometry.m_nPickID = 0;
}

void DecalManipWidget::Render(Renderer*) {}

void DecalManipWidget::RenderOnTop(Renderer*)
{
    // Rebuilding here makes the gizmo follow the item, the zoom and the active handle without any
    // change notification.
    UpdateGeometry();
    xgm::IGLApi& gl = xgm::GL();
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.Enable(GL_DEPTH_TEST);
    gl.Enable(GL_BLEND);
    gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.Enable(GL_CULL_FACE);
    gl.LineWidth(2.0f);
    m_geometry.Render(true, true);
    gl.PopAttrib();
}

bool DecalManipWidget::HitTest(float x, float y, float& fDistance)
{
    fDistance = 0.0f;
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(Wm4::Vector2f(x, y), vOrigin, vDirection)) {
        return false;
    }
    Vector3f vHit;
    int nID = 0;
    // Only the gizmo is tested, not the target, so at the sphere's silhouette this can report a
    // hit where FindHandleHit then finds no handle.
    if (!m_geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return false;
    }
    // Measured between points, so it is a world distance even if the ray direction is not unit
    // length.
    fDistance = (vHit - vOrigin).Length();
    return true;
}

}  // namespace fc

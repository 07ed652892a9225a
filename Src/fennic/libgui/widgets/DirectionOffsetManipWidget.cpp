/*
 * Builds the two arrows, picks them and turns mouse input into changes of the target's origin or
 * rotation. RenderOnTop rebuilds the geometry, and PickHandle and HitTest cast rays into that last
 * build, so nothing can be hit before a first build. A press stores the picked arrow in
 * m_nActiveHandle, which steers the drag steps, the release and the arrow colours until the
 * release clears it. DragOffset moves the target during the drag, while a flip waits for the
 * release.
 */
#include "libgui/widgets/DirectionOffsetManipWidget.h"

#include <cmath>

#include "Core/ITransformable.h"
#include "SceneGraph/Camera.h"
#include "base/DebugAssert.h"
#include "libgui/widgets/SpatialLocation.h"
#include "platform/GLApi.h"
#include "core/InputEvent.h"
#include "wm4/Wm4Matrix3.h"

namespace fc {

using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

// Keeps a NaN or infinite ray or drag point from reaching the picking or the target.
bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// The arrow colours: pressed or idle, faded by g.
void ArrowColors(bool bPressed, float g, Color& fill, Color& border)
{
    if (bPressed) {
        fill = Color(0.0f, 0.0f, 0.7f, 0.9f * g);
        border = Color(0.0f, 0.0f, 0.0f, g);
    } else {
        fill = Color(0.5f, 0.5f, 0.9f, 0.7f * g);
        border = Color(0.3f, 0.3f, 0.3f, 0.75f * g);
    }
}

// The half turn about the unit axis b: 2 b b^T - I. Exact for coordinate
// axes, so that two flips of an axis-aligned frame give it back bit for bit.
Wm4::Matrix3f HalfTurn(const Vector3f& b)
{
    // For b = (0, 0, 1) this is the diagonal matrix (-1, -1, 1): x and y change sign and z stays.
    Wm4::Matrix3f q;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            q(r, c) = 2.0f * b[r] * b[c] - (r == c ? 1.0f : 0.0f);
        }
    }
    return q;
}

}  // namespace

DirectionOffsetManipWidget::DirectionOffsetManipWidget() = default;

DirectionOffsetManipWidget::~DirectionOffsetManipWidget() = default;

void DirectionOffsetManipWidget::SetOptionFlags(bool bShowOffsetArrow, bool bShowFlipArrow)
{
    m_bShowOffsetArrow = bShowOffsetArrow;
    m_bShowFlipArrow = bShowFlipArrow;
}

void DirectionOffsetManipWidget::SetTarget(const std::shared_ptr<ITransformable>& pTransformable)
{
    if (pTransformable == nullptr || !pTransformable->ITransformable_HasFrame()) {
        // Reported, then used with the identity frame.
        (lgASSERT)("Src/fennic/tools/DirectionOffsetManipWidget", __LINE__, "pTransformable->ITransformable_HasFrame()");
    }
    // Stored even when the check above reports it, null included; the methods that use the target
    // test for null themselves.
    m_pTarget = pTransformable;
}

void DirectionOffsetManipWidget::SetLocation(const std::shared_ptr<xgm::ISpatialLocation>& pLocation)
{
    m_pLocation = pLocation;
}

void DirectionOffsetManipWidget::SetAxisIndex(int nAxis)
{
    // Stored unchecked: the value goes straight to GetAxis, so it has to be 0, 1 or 2.
    m_nAxis = nAxis;
}

xgm::Frame3f DirectionOffsetManipWidget::TargetFrame() const
{
    // Asked afresh on every call, so the arrows follow a target whose frame changes between draws.
    if (m_pTarget != nullptr && m_pTarget->ITransformable_HasFrame()) {
        return m_pTarget->ITransformable_GetFrame();
    }
    return xgm::Frame3f(Vector3f(0.0f, 0.0f, 0.0f));
}

bool DirectionOffsetManipWidget::GetPixelRay(const Wm4::Vector2f& vScreen, Vector3f& vOrigin,
                                             Vector3f& vDirection) const
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return false;
    }
    pCamera->GetPixelRay(vScreen[0], vScreen[1], vOrigin, vDirection, false);
    // Callers treat false as nothing under the cursor, or as a drag step to skip.
    return IsFinite(vOrigin) && IsFinite(vDirection);
}

// ---- input -------------------------------------------------------------------------

InteractionResult DirectionOffsetManipWidget::OnMouseDown(const MouseEvent& event)
{
    // Only the left button picks; a press of another button leaves a handle already held as it is.
    if (event.bLeft) {
        m_nActiveHandle = PickHandle(event.vPosition);
        if (m_nActiveHandle != NoHandle) {
            BeginDrag(event);
        }
    }
    if (m_nActiveHandle == NoHandle) {
        return InteractionResult(InteractionResult::NotHandled);
    }
    return CaptureSelf();
}

InteractionResult DirectionOffsetManipWidget::OnMouseDrag(const MouseEvent& event)
{
    if (m_nActiveHandle != NoHandle) {
        UpdateDrag(event);
    }
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult DirectionOffsetManipWidget::OnMouseUp(const MouseEvent& event)
{
    if (m_nActiveHandle != NoHandle) {
        // Has to run before the handle is cleared, because EndDrag reads m_nActiveHandle to choose
        // what to finish.
        EndDrag(event);
    }
    m_nActiveHandle = NoHandle;
    return InteractionResult(InteractionResult::Handled);
}

InteractionResult DirectionOffsetManipWidget::OnKeyEvent(const KeyEvent& event)
{
    if (m_nActiveHandle != NoHandle && event.cCharacter == 0 &&
        (event.nCode == KeyEvent::ShiftPressed || event.nCode == KeyEvent::ShiftReleased)) {
        return InteractionResult(InteractionResult::Handled);
    }
    return InteractionResult(InteractionResult::NotHandled);
}

void DirectionOffsetManipWidget::BeginDrag(const MouseEvent& event)
{
    if (m_nActiveHandle == OffsetArrow) {
        // Only the offset arrow needs a start step, which records where it was grabbed; the flip
        // arrow acts on release.
        DragOffset(event.vPosition, true);
    }
}

void DirectionOffsetManipWidget::UpdateDrag(const MouseEvent& event)
{
    if (m_nActiveHandle == OffsetArrow) {
        DragOffset(event.vPosition, false);
    }
}

void DirectionOffsetManipWidget::EndDrag(const MouseEvent& event)
{
    if (m_pTarget == nullptr) {
        return;
    }
    if (m_nActiveHandle == OffsetArrow) {
        m_pTarget->ITransformable_EndInteraction();
    } else if (m_nActiveHandle == FlipArrow) {
        // Picks again at the release point, so moving off the arrow before letting go cancels the
        // flip, and the target is then not called at all.
        if (PickHandle(event.vPosition) == FlipArrow) {
            FlipDirection();
            m_pTarget->ITransformable_EndInteraction();
        }
    }
}

int DirectionOffsetManipWidget::PickHandle(const Wm4::Vector2f& vScreen)
{
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(vScreen, vOrigin, vDirection)) {
        return NoHandle;
    }
    Vector3f vHit;
    int nID = 0;
    if (!m_geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return NoHandle;
    }
    // The shapes carry their HandleID as pick id, so the id found is the result.
    return nID;
}

void DirectionOffsetManipWidget::FlipDirection()
{
    if (m_pTarget == nullptr) {
        return;
    }
    // The axis two places on is perpendicular to the chosen one, so a half turn about it reverses
    // the chosen one. With index 2 it is Y: the turn is the diagonal (-1, 1, -1), Z becomes -Z, X
    // becomes -X and Y stays.
    Vector3f b = TargetFrame().GetAxis((m_nAxis + 2) % 3);
    // HalfTurn gives a rotation only for a unit axis.
    b.Normalize();
    // Multiplied from the left, the turn applies on top of the current rotation, about the axis as
    // it now stands in space.
    m_pTarget->ITransformable_SetRotation(HalfTurn(b) * m_pTarget->ITransformable_GetRotation());
}

void DirectionOffsetManipWidget::DragOffset(const Wm4::Vector2f& vScreen, bool bStart)
{
    if (m_pTarget == nullptr) {
        return;
    }
    const Vector3f O = m_pTarget->ITransformable_GetOrigin();
    const Vector3f A = TargetFrame().GetAxis(m_nAxis);
    Vector3f vOrigin, r;
    if (!GetPixelRay(vScreen, vOrigin, r)) {
        return;
    }
    // The point of the line O + s A nearest the ray vOrigin + t r (t held at 0 and above).
    const double aa = A.Dot(A), rr = r.Dot(r), ar = A.Dot(r);
    // s and t solve the two conditions that w + s A - t r is perpendicular to A and to r. With O =
    // (0, 0, 0), A = (0, 0, 1), a ray from (5, 0, 3) along (-1, 0, 0): w = (-5, 0, -3), aw = -3,
    // rw = 5, ar = 0, so t = 5, s = 3 and G = (0, 0, 3).
    const Vector3f w = O - vOrigin;
    const double aw = A.Dot(w), rw = r.Dot(w);
    const double fDenominator = aa * rr - ar * ar;
    // The denominator is aa rr times the squared sine of the angle between axis and ray, so the
    // limit holds whatever their lengths: about 1e-5 radians. The negated tests also catch NaN.
    if (!(aa > 0.0) || !(rr > 0.0) || fDenominator <= 1e-10 * aa * rr) {
        return;  // the ray runs along the axis: the step moves nothing
    }
    double t = (aa * rw - ar * aw) / fDenominator;
    double s = (ar * rw - rr * aw) / fDenominator;
    if (t < 0.0) {
        // The nearest point would lie behind the ray's start, so t is held at 0 and s becomes the
        // projection of that start onto the axis.
        s = -aw / aa;
    }
    const Vector3f G = O + A * static_cast<float>(s);
    if (!IsFinite(G)) {
        return;
    }
    if (bStart) {
        // The distance from origin to grabbed point is kept for the whole drag, so the frame does
        // not jump to the cursor. Grabbed at 3 along the axis from an origin at 0, a cursor at 8
        // puts the origin at 5.
        m_vGrabOffset = G - O;
    } else {
        m_pTarget->ITransformable_SetOrigin(G - m_vGrabOffset);
    }
}

// ---- drawing and picking ---------------------------------------------------------------

void DirectionOffsetManipWidget::UpdateGeometry()
{
    // Emptied before the camera check, so without a camera no arrow of an earlier build can still
    // be picked.
    m_geometry.Clear(true);
    m_geometry.m_nPickID = 0;
    m_geometry.m_fLineWidth = 2.0f;
    m_geometry.EnableLinePicking(false);
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return;
    }
    const Vector3f P = pCamera->GetEye();
    // A supplied location moves only the drawing; the drag still works from the target's own
    // origin.
    const Vector3f L = m_pLocation != nullptr ? m_pLocation->GetLocation()
                       : m_pTarget != nullptr ? m_pTarget->ITransformable_GetOrigin()
                                              : Vector3f(0.0f, 0.0f, 0.0f);
    // Measured over 100 pixels and divided, this is the world length of one pixel at the arrows,
    // which keeps their size on screen steady as the view zooms.
    const float p = pCamera->PixelsToWorldLength(L, 100.0f, true) / 100.0f;
    m_fPixelSize = p;
    Vector3f d = L - P;
    d.Normalize();
    m_geometry.SetPickRadius(5.0f * p);

    // This comes to 70 pixels: with p = 0.01, t is 0.7 and c, the shift of each arrow away from L,
    // is 0.02.
    const float t = (30.0f * p - 2.0f * p) * 2.5f;
    const float c = 2.0f * p;
    Vector3f A = TargetFrame().GetAxis(m_nAxis);
    A.Normalize();

    if (ShowOffsetArrow()) {
        const float g = xgm::ComputeAxisEdgeOnFade(A, d);
        // A fully faded arrow is not appended at all, which is what keeps it from being picked.
        if (g > 0.0f) {
            m_geometry.m_nPickID = OffsetArrow;
            xgm::Frame3f frame;
            xgm::MakeAxisBillboardFrame(frame, L + A * c, A, P);
            Color fill, border;
            ArrowColors(m_nActiveHandle == OffsetArrow, g, fill, border);
            m_geometry.AppendScaledFlatArrow(frame, t, p, fill, border);
        }
    }
    if (ShowFlipArrow()) {
        // Half the fade, so the flip arrow looks fainter than an offset arrow seen at the same
        // angle.
        const float k = 0.5f * xgm::ComputeAxisEdgeOnFade(-A, d);
        if (k > 0.0f) {
            m_geometry.m_nPickID = FlipArrow;
            xgm::Frame3f frame;
            xgm::MakeAxisBillboardFrame(frame, L - A * c, -A, P);
            Color fill, border;
            ArrowColors(m_nActiveHandle == FlipArrow, k, fill, border);
            // The two lengths are 35 and 21 pixels, half and three tenths of the offset arrow's t.
            m_geometry.AppendFlatArrow(frame, 0.5f * t, 0.3f * t, 0.5f, p, fill, border);
        }
    }
    m_geometry.m_nPickID = 0;
}

void DirectionOffsetManipWidget::Render(Renderer*) {}

void DirectionOffsetManipWidget::RenderOnTop(Renderer*)
{
    // Rebuilt first, so the arrows match the current camera, target and pressed state, and the
    // next pick tests what is on screen.
    UpdateGeometry();
    xgm::IGLApi& gl = xgm::GL();
    // Saves the enable switches and the line width, which PopAttrib gives back to whatever draws
    // next.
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

bool DirectionOffsetManipWidget::HitTest(float x, float y, float& fDistance)
{
    fDistance = 0.0f;
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(Wm4::Vector2f(x, y), vOrigin, vDirection)) {
        return false;
    }
    Vector3f vHit;
    int nID = 0;
    if (!m_geometry.FindRayHit(Wm4::Ray3f(vOrigin, vDirection), vHit, nID)) {
        return false;
    }
    // Distance along the ray from its start to the hit, in world units; it stays 0 on a miss. The
    // active handle is left alone, since only a press chooses it.
    fDistance = (vHit - vOrigin).Length();
    return true;
}

}  // namespace fc

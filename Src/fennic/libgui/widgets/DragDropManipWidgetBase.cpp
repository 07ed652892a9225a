/*
 * Draws and drives the mode button, the tilt cone and the twist flag on top of the inherited
 * handles. UpdateGeometry rebuilds the shapes and keeps the part's frame and sphere radius, which
 * TiltStep and TwistStep read to turn pointer rays into angles. Those steps write the orientation
 * members and call OnOrientationChanged, and the next rebuild draws the new values. The active
 * handle decides whether a drag event is handled here or passed to DecalManipWidget.
 */
#include "libgui/widgets/DragDropManipWidgetBase.h"

#include <algorithm>
#include <cmath>

#include "EditTools/IDecal.h"
#include "core/InputEvent.h"
#include "wm4/Wm4IntrRay3Sphere3.h"

namespace fc {

using Wm4::Vector3f;
using Color = xgm::GeometrySet::Color;

namespace {

const float kPi = 3.14159265358979f;
const Color kGreyEdge(0.3f, 0.3f, 0.3f, 0.75f);
const Color kBlack(0.0f, 0.0f, 0.0f, 1.0f);
const Color kPaleFill(1.0f, 1.0f, 1.0f, 0.4f);
const Color kActiveFill(0.5f, 0.5f, 1.0f, 0.6f);
const Color kTiltActive(0.6f, 1.0f, 0.6f, 1.0f);
const Color kTiltIdle(0.6f, 0.6f, 1.0f, 1.0f);
const Color kTiltSphere(1.0f, 1.0f, 1.0f, 0.6f);
const Color kTiltSphereSouth(0.0f, 0.0f, 0.0f, 0.6f);
// A pie never needs more rim points than a few full turns' worth.
const int kMaxPieSteps = 4 * 90;

}  // namespace

DragDropManipWidgetBase::DragDropManipWidgetBase() = default;

DragDropManipWidgetBase::~DragDropManipWidgetBase() = default;

void DragDropManipWidgetBase::ResetOrientation()
{
    m_vTiltDir = Vector3f(0.0f, 0.0f, 1.0f);
    m_fTilt = 0.0f;
    m_fHeading = 0.0f;
    m_fTwist = 0.0f;
}

// ---- drags ---------------------------------------------------------------------------

void DragDropManipWidgetBase::BeginHandleDrag(const MouseEvent& event)
{
    // The tilt needs no starting state: TiltStep works out the direction from the current ray
    // alone.
    if (m_nActiveHandle == TiltHandle) {
        return;
    }
    DecalManipWidget::BeginHandleDrag(event);
}

void DragDropManipWidgetBase::UpdateHandleDrag(const MouseEvent& event)
{
    if (m_nActiveHandle == TiltHandle) {
        TiltStep(event);
    } else if (m_nActiveHandle == TwistHandle) {
        if (HasTwistHandle()) {
            TwistStep(event);
        }
    } else {
        DecalManipWidget::UpdateHandleDrag(event);
    }
}

void DragDropManipWidgetBase::EndHandleDrag(const MouseEvent& event)
{
    if (m_nActiveHandle == ModeButton) {
        // A click: it counts only when released over the button.
        SceneHitInfo hit;
        if (FindHandleHit(event.vPosition, hit) == ModeButton) {
            m_bOrientationMode = !m_bOrientationMode;
        }
        return;
    }
    if (m_pDecal != nullptr) {
        m_pDecal->EndEdit();
    }
    EndDropEdit();
}

void DragDropManipWidgetBase::TiltStep(const MouseEvent& event)
{
    Vector3f vOrigin, vDirection;
    if (!GetEventRay(event, false, vOrigin, vDirection)) {
        return;
    }
    vDirection.Normalize();
    const Vector3f C = m_frame.GetOrigin();
    Wm4::IntrRay3Sphere3f query(Wm4::Ray3f(vOrigin, vDirection), Wm4::Sphere3f(C, m_fOrientRadius));
    Vector3f v;
    if (query.Find() && query.GetQuantity() > 0) {
        v = query.GetPoint(0) - C;
    } else {
        // Off the sphere: the ray's point nearest the centre, on the silhouette's side.
        const float t = std::max(0.0f, (C - vOrigin).Dot(vDirection));
        v = vOrigin + vDirection * t - C;
    }
    if (v.Length() <= 1e-6f) {
        v = Vector3f(0.0f, 0.0f, 0.0f);
    } else {
        v.Normalize();
    }
    const float x = v.Dot(m_frame.GetAxisX());
    const float y = v.Dot(m_frame.GetAxisY());
    const float z = v.Dot(m_frame.GetZAxis());
    // Checked before the members change, so a rejected step keeps the direction and its angles in
    // agreement.
    if (!(std::isfinite(x) && std::isfinite(y) && std::isfinite(z))) {
        return;
    }
    m_vTiltDir = Vector3f(x, y, z);
    // Rounding can push y just past 1, where acos gives NaN, hence the clamp. y = 1 gives a tilt
    // of -pi/2 and y = -1 one of pi/2.
    m_fTilt = std::acos(std::min(1.0f, std::max(-1.0f, y))) - kPi / 2.0f;
    m_fHeading = kPi / 2.0f - std::atan2(z, x);
    OnOrientationChanged();
}

void DragDropManipWidgetBase::TwistStep(const MouseEvent& event)
{
    Vector3f o0, d0, o1, d1;
    if (!GetEventRay(event, true, o0, d0) || !GetEventRay(event, false, o1, d1)) {
        return;
    }
    Vector3f h0, h1;
    // A ray along the plane meets it nowhere: that step twists nothing.
    if (!m_frame.RayPlaneIntersection(o0, d0, h0, nullptr, 2) ||
        !m_frame.RayPlaneIntersection(o1, d1, h1, nullptr, 2)) {
        return;
    }
    const Vector3f X = m_frame.GetAxisX(), Y = m_frame.GetAxisY(), O = m_frame.GetOrigin();
    // Moving from 10 to 25 degrees about the part's origin adds 15 degrees, however far from the
    // origin the pointer is.
    const float fStep = std::atan2((h1 - O).Dot(Y), (h1 - O).Dot(X)) - std::atan2((h0 - O).Dot(Y), (h0 - O).Dot(X));
    if (!std::isfinite(fStep)) {
        return;
    }
    m_fTwist += fStep;
    OnOrientationChanged();
}

// ---- geometry ------------------------------------------------------------------------

void DragDropManipWidgetBase::UpdateGeometry()
{
    // The base call comes first: the pixel size and the geometry's frame are read after it, and
    // the shapes below are appended to the same geometry.
    DecalManipWidget::UpdateGeometry();
    if (m_pDecal == nullptr || GetCamera() == nullptr) {
        return;
    }
    const float s = m_fPixelSize;
    // Step 1: the part's frame and the orientation radius.
    m_frame = m_geometry.m_vFrame;
    m_fOrientRadius = 50.0f * s;
    const float R = m_fOrientRadius;

    // Step 2: the mode button, 34 pixels along -Y, raised off the plane.
    const float Rb = 4.0f * s + 30.0f * s;
    const bool bButtonActive = m_nActiveHandle == ModeButton;
    // The angle -pi/2 puts the centre on -Y: with s = 0.5, Rb = 17 and the centre is (0, -17,
    // 0.85).
    const xgm::Frame3f button(Vector3f(Rb * std::cos(-kPi / 2.0f), Rb * std::sin(-kPi / 2.0f), 0.05f * Rb));
    m_geometry.m_nPickID = ModeButton;
    m_geometry.AppendDisc(bButtonActive ? kActiveFill : kPaleFill, button, 8.0f * s, 16);
    m_geometry.AppendCircle(bButtonActive ? kBlack : kGreyEdge, button, 8.0f * s, 16);

    // Step 3.
    if (!IsOrientationMode()) {
        m_geometry.m_nPickID = 0;
        return;
    }

    // Step 4: the tilt cone on the sphere, pointing along the tilt direction.
    const Vector3f P = m_vTiltDir * R;
    xgm::Frame3f cone(P);
    cone.AlignZAxis(m_vTiltDir);
    const bool bTiltActive = m_nActiveHandle == TiltHandle;
    m_geometry.m_nPickID = TiltHandle;
    m_geometry.AppendCone(bTiltActive ? kTiltActive : kTiltIdle, cone, 8.0f * s, 12.0f * s, 16);
    m_geometry.AppendCircle(kBlack, cone, 8.0f * s, 16);

    // Step 5: the sphere the cone is dragged over.
    m_geometry.m_nPickID = 0;
    // Shown only during a tilt drag, and with pick id 0, so it is not taken for a handle.
    if (bTiltActive) {
        m_geometry.AppendSphere(kTiltSphere, R, 32, 32, &kTiltSphereSouth);
    }

    // Step 6: the tilt's drop onto the plane.
    const Vector3f vZero(0.0f, 0.0f, 0.0f);
    m_geometry.m_vColor = kActiveFill;
    m_geometry.AppendTriangle(P, vZero, Vector3f(P[0], P[1], 0.0f), m_geometry.m_vColor);
    m_geometry.m_vColor = kBlack;
    m_geometry.AppendLine(P, vZero, m_geometry.m_vColor);

    if (HasTwistHandle()) {
        AppendTwist(s);
    }
    m_geometry.m_nPickID = 0;
}

// Steps 7 and 8: the twist flag on the circle and the pie from +Y to the twist angle.
void DragDropManipWidgetBase::AppendTwist(float s)
{
    const float R = m_fOrientRadius;
    float t = m_fTwist;
    // t = -pi/2 becomes 3 pi/2 and theta 2 pi, so the flag stands on +X, a quarter turn clockwise
    // from +Y.
    if (t < 0.0f) {
        t += 2.0f * kPi;
    }
    const float theta = t + kPi / 2.0f;
    const float w = 16.0f * s;
    // e points outwards from the circle and n along it counter-clockwise; the flag's base AB lies
    // along e and its tip C leans towards growing angles.
    const Vector3f e(std::cos(theta), std::sin(theta), 0.0f);
    const Vector3f n(-std::sin(theta), std::cos(theta), 0.0f);
    const Vector3f A = e * R;
    const Vector3f B = A + e * w;
    const Vector3f C = A + e * (w / 2.0f) + n * w;
    const bool bActive = m_nActiveHandle == TwistHandle;
    m_geometry.m_nPickID = TwistHandle;
    m_geometry.AppendTriangle(A, B, C, bActive ? kActiveFill : kPaleFill);
    m_geometry.BeginLineLoop(bActive ? kBlack : kGreyEdge);
    m_geometry.AppendLineLoopVertex(A);
    m_geometry.AppendLineLoopVertex(B);
    m_geometry.AppendLineLoopVertex(C);

    m_geometry.m_nPickID = 0;
    const Vector3f vZero(0.0f, 0.0f, 0.0f);
    m_geometry.BeginTriangleFan(kPaleFill);
    m_geometry.AppendFanVertex(vZero);
    // One rim point per 4 degrees: a quarter turn gives floor(22.5) = 22. The cap is applied
    // before the cast to int, and a NaN fails the test and gives 0.
    const double fSteps = std::floor(static_cast<double>(t) / (4.0 * static_cast<double>(kPi) / 180.0));
    const int k = fSteps > 0.0 ? static_cast<int>(std::min(fSteps, static_cast<double>(kMaxPieSteps))) : 0;
    for (int i = 0; i < k; ++i) {
        const float a = kPi / 2.0f + static_cast<float>(i) * t / static_cast<float>(k);
        m_geometry.AppendFanVertex(Vector3f(R * std::cos(a), R * std::sin(a), 0.0f));
    }
    // The loop stops one step short of t, and A closes the pie exactly at the flag; with k = 0 the
    // loop does not run and nothing is divided by 0.
    m_geometry.AppendFanVertex(A);
    m_geometry.m_vColor = kBlack;
    m_geometry.AppendLine(vZero, Vector3f(0.0f, R, 0.0f), m_geometry.m_vColor);
    m_geometry.AppendLine(vZero, A, m_geometry.m_vColor);
}

}  // namespace fc

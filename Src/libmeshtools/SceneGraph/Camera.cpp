/*
 * Holds a view's frame, projection and viewport, loads them into OpenGL, and converts between
 * pixels and world space. Navigation methods compute a new eye, axes or target and pass them to
 * SetFrame, which derives the view axis and, with axis snapping on, a separate displayed frame.
 * GetDrawnFrame picks the frame used for the model view matrix and world-to-screen projection. The
 * perspective extents also feed the orthographic box, which grows with a zoom value derived from
 * the eye's distance to the target. The X axis points to the left of the view, so signs along it
 * look reversed.
 */
#include "SceneGraph/Camera.h"

#include <algorithm>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "geometry/VectorUtil.h"
#include "platform/GLApi.h"
#include "spatial/ViewFrustum.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using Mathf = Wm4::Math<float>;

V3f Normalized(V3f v)
{
    v.Normalize();
    return v;
}

// The first multiple k * pi/2 with k in [nFirst, nLast] that lies within
// 0.1 * pi/2 of the angle, else the angle itself.
float SnapToQuarterTurn(float fAngle, int nFirst, int nLast)
{
    // The band is 9 degrees to either side: 85 degrees becomes 90, while 80 degrees stays as it
    // is. Bands of neighbouring multiples do not overlap, so the first match is the only one.
    for (int k = nFirst; k <= nLast; ++k) {
        const float fMultiple = static_cast<float>(k) * Mathf::HALF_PI;
        if (std::fabs(fAngle - fMultiple) < 0.1f * Mathf::HALF_PI) {
            return fMultiple;
        }
    }
    return fAngle;
}

// Compares the components exactly, without a tolerance: 0 and -0 count as equal, and a NaN
// component makes the result false.
bool SameBits(const V3f& a, const V3f& b)
{
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Where the line o + t d meets the plane through p with normal n.
V3f HitPlane(const V3f& vOrigin, const V3f& vDirection, const V3f& vPoint, const V3f& vNormal)
{
    // A line parallel to the plane makes the divisor zero and the result not finite, so callers
    // need a direction with some part along the normal.
    const float t = vNormal.Dot(vPoint - vOrigin) / vNormal.Dot(vDirection);
    return vOrigin + vDirection * t;
}

// A screen coordinate truncated to its pixel; coordinates far outside any
// viewport are held at a bound an int can take (the pixel rays are linear in
// the pixel, so lengths measured between two of them keep their size).
int ToPixel(float f)
{
    constexpr float kBound = 1 << 30;
    return static_cast<int>(std::min(std::max(f, -kBound), kBound));
}

}  // namespace

Camera::Camera() = default;

Camera::Camera(float fNear, float fFar) : m_fConstructionNear(fNear), m_fConstructionFar(fFar) {}

Camera::~Camera() = default;

// ---- GL ------------------------------------------------------------------------------

void Camera::ApplyProjection()
{
    IGLApi& gl = GL();
    gl.MatrixMode(GL_PROJECTION);
    // Frustum and Ortho multiply onto the current matrix, so it has to be the identity first or
    // projections would pile up.
    gl.LoadIdentity();
    if (m_bPerspective) {
        gl.Frustum(m_fFrustumLeft, m_fFrustumRight, m_fFrustumBottom, m_fFrustumTop, m_fNear, m_fFar);
    } else {
        gl.Ortho(m_fOrthoLeft, m_fOrthoRight, m_fOrthoBottom, m_fOrthoTop, m_fNear, m_fFar);
    }
}

void Camera::ApplyViewport()
{
    GL().Viewport(m_nViewportX, m_nViewportY, m_nViewportWidth, m_nViewportHeight);
}

void Camera::ApplyModelView()
{
    V3f vEye, vX, vY, vZ;
    GetDrawnFrame(vEye, vX, vY, vZ);
    // LookAt needs only a direction, so any point ahead of the eye on the view axis will do; it
    // works out the sideways axis itself from that direction and Y.
    const V3f vCenter = vEye + vZ;
    IGLApi& gl = GL();
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    gl.LookAt(vEye[0], vEye[1], vEye[2], vCenter[0], vCenter[1], vCenter[2], vY[0], vY[1], vY[2]);
}

void Camera::ApplyGL()
{
    // Rebuilds the extents from the stored angle, aspect and perspective near and far, then loads
    // the projection for the current mode, so no separate ApplyProjection is needed here.
    SetPerspective(m_fFieldOfView, m_fAspect, m_fPerspectiveNear, m_fPerspectiveFar);
    ApplyViewport();
    ApplyModelView();
}

// ---- Projection ----------------------------------------------------------------------

void Camera::SetPerspective(float fFieldOfView, float fAspect, float fNear, float fFar)
{
    // The extents lie on the near plane, and the angle is the full vertical one in degrees. With
    // 90 degrees, near 1 and aspect 2 the half height is 1, giving top 1, bottom -1, right 2 and
    // left -2; a shift of 0.25 in X moves right to 1.75 and left to -2.25.
    const float fHalfHeight = fNear * std::tan(fFieldOfView * 0.5f * Mathf::DEG_TO_RAD);
    m_fFieldOfView = fFieldOfView;
    m_fAspect = fAspect;
    m_fNear = m_fPerspectiveNear = fNear;
    m_fFar = m_fPerspectiveFar = fFar;
    m_fFrustumTop = fHalfHeight - m_fFrustumShiftY;
    m_fFrustumBottom = -fHalfHeight - m_fFrustumShiftY;
    m_fFrustumRight = fAspect * fHalfHeight - m_fFrustumShiftX;
    m_fFrustumLeft = -m_fFrustumShiftX - fAspect * fHalfHeight;
    m_fOrthoBaseLeft = m_fFrustumLeft;
    m_fOrthoBaseRight = m_fFrustumRight;
    m_fOrthoBaseTop = m_fFrustumTop;
    m_fOrthoBaseBottom = m_fFrustumBottom;
    RecomputeOrthoExtents();
    ApplyProjection();
}

void Camera::SetFrustum(float fNear, float fFar, float fLeft, float fRight, float fTop, float fBottom)
{
    m_fNear = m_fPerspectiveNear = fNear;
    m_fFar = m_fPerspectiveFar = fFar;
    m_fFrustumLeft = fLeft - m_fFrustumShiftX;
    m_fFrustumRight = fRight - m_fFrustumShiftX;
    m_fFrustumTop = fTop - m_fFrustumShiftY;
    m_fFrustumBottom = fBottom - m_fFrustumShiftY;
    // The angle comes from the unshifted top alone, as twice the angle between the view axis and
    // the top edge. A later SetPerspective with the stored values therefore builds a frustum that
    // is symmetric before the shift.
    m_fFieldOfView = 2.0f * std::atan(fTop / fNear) * Mathf::RAD_TO_DEG;
    m_fAspect = (fRight - fLeft) / (fTop - fBottom);
    m_fOrthoBaseLeft = m_fFrustumLeft;
    m_fOrthoBaseRight = m_fFrustumRight;
    m_fOrthoBaseTop = m_fFrustumTop;
    m_fOrthoBaseBottom = m_fFrustumBottom;
    RecomputeOrthoExtents();
    ApplyProjection();
}

void Camera::SetNear(float fNear)
{
    m_fNear = m_fPerspectiveNear = fNear;
    // The extents stay and the angle follows from them, so the view narrows as the near plane
    // moves away: with a top of 1, near 1 gives 90 degrees and near 2 about 53. Adding the shift
    // back recovers the half height that SetPerspective started from.
    m_fFieldOfView = 2.0f * std::atan((m_fFrustumTop + m_fFrustumShiftY) / fNear) * Mathf::RAD_TO_DEG;
    ApplyProjection();
}

void Camera::SetFar(float fFar)
{
    // Only the far plane in use changes. m_fPerspectiveFar keeps its value, and the next
    // SetPerspective from stored values, as in ApplyGL or SetFrustumShift, brings that one back.
    m_fFar = fFar;
    ApplyProjection();
}

void Camera::SetFrustumShift(float fShiftX, float fShiftY)
{
    m_fFrustumShiftX = fShiftX;
    m_fFrustumShiftY = fShiftY;
    SetPerspective(m_fFieldOfView, m_fAspect, m_fPerspectiveNear, m_fPerspectiveFar);
}

// The base is what the zoom is added to. It lasts until SetPerspective, SetFrustum or a switch to
// orthographic replaces it with the frustum's extents.
void Camera::SetOrthographicBase(float fLeft, float fRight, float fTop, float fBottom)
{
    m_fOrthoBaseLeft = fLeft;
    m_fOrthoBaseRight = fRight;
    m_fOrthoBaseTop = fTop;
    m_fOrthoBaseBottom = fBottom;
    RecomputeOrthoExtents();
}

void Camera::SetPerspectiveEnabled(bool bPerspective)
{
    // Only a real change from perspective to orthographic goes on to derive a box; repeating the
    // orthographic mode keeps the zoom and base it already has.
    if (bPerspective || !m_bPerspective) {
        m_bPerspective = bPerspective;
        return;
    }
    m_fOrthoBaseLeft = m_fFrustumLeft;
    m_fOrthoBaseRight = m_fFrustumRight;
    m_fOrthoBaseTop = m_fFrustumTop;
    m_fOrthoBaseBottom = m_fFrustumBottom;
    // This is the half height of the perspective view at the target's depth, so things near the
    // target keep about their size across the switch. An eye 10 away with a 90 degree angle gives
    // a zoom of 10.
    m_fOrthoZoom = (m_vEye - m_vTarget).Length() * HalfFieldOfViewTangent();
    RecomputeOrthoExtents();
    m_bPerspective = false;
}

void Camera::GetProjection(float& fNear, float& fFar, float& fLeft, float& fRight, float& fTop,
                           float& fBottom) const
{
    fNear = m_fNear;
    fFar = m_fFar;
    if (m_bPerspective) {
        fLeft = m_fFrustumLeft;
        fRight = m_fFrustumRight;
        fTop = m_fFrustumTop;
        fBottom = m_fFrustumBottom;
    } else {
        fLeft = m_fOrthoLeft;
        fRight = m_fOrthoRight;
        fTop = m_fOrthoTop;
        fBottom = m_fOrthoBottom;
    }
}

void Camera::ZoomOrthographic(float fDistance)
{
    // Shrinks the half height by as much as moving the eye nearer by fDistance would, but leaves
    // the eye where it is. The zoom can thus differ from the eye's distance, which is why SetState
    // restores it separately.
    m_fOrthoZoom -= HalfFieldOfViewTangent() * fDistance;
    RecomputeOrthoExtents();
}

void Camera::UpdateOrthoExtents()
{
    // Ties the zoom to the eye's distance again, dropping whatever ZoomOrthographic had changed.
    m_fOrthoZoom = (m_vEye - m_vTarget).Length() * HalfFieldOfViewTangent();
    RecomputeOrthoExtents();
}

void Camera::RecomputeOrthoExtents()
{
    // The box is symmetric about the view axis. Zoom 10 with base top 0.1, base right 0.2 and
    // aspect 2 gives top 10.1, bottom -10.1, right 20.4 and left -20.4. Only the fields are
    // written; GL sees them at the next ApplyProjection.
    m_fOrthoTop = m_fOrthoZoom + m_fOrthoBaseTop;
    m_fOrthoBottom = -(m_fOrthoZoom + m_fOrthoBaseTop);
    m_fOrthoRight = (m_fOrthoZoom + m_fOrthoBaseRight) * m_fAspect;
    m_fOrthoLeft = -m_fOrthoRight;
}

float Camera::HalfFieldOfViewTangent() const
{
    return std::tan(m_fFieldOfView * 0.5f * Mathf::DEG_TO_RAD);
}

// ---- Viewport ------------------------------------------------------------------------

void Camera::SetViewport(int x, int y, int nWidth, int nHeight)
{
    m_nViewportX = x;
    m_nViewportY = y;
    m_nViewportWidth = nWidth;
    m_nViewportHeight = nHeight;
    ApplyViewport();
}

void Camera::GetViewport(int& x, int& y, int& nWidth, int& nHeight) const
{
    x = m_nViewportX;
    y = m_nViewportY;
    nWidth = m_nViewportWidth;
    nHeight = m_nViewportHeight;
}

// ---- Frame ---------------------------------------------------------------------------

void Camera::SetFrame(const V3f& vEye, const V3f& vXAxis, const V3f& vYAxis, const V3f& vTarget)
{
    m_vTarget = vTarget;
    V3f vZAxis = vTarget - vEye;
    const float fDistance = vZAxis.Normalize();
    // Without snapping the true and displayed frames are the same, and the view is loaded into GL
    // at once. The snapping path below only stores the frames.
    if (!m_bSnapToAxes) {
        SetFrameImmediate(vEye, vXAxis, vYAxis, vZAxis);
        return;
    }

    // Turn the view direction onto the nearest axis azimuth (about world Z),
    // keeping its polar angle; the displayed eye keeps its distance to the target.
    const float fAzimuth = SnapToQuarterTurn(std::atan2(vZAxis[1], vZAxis[0]), -4, 4);
    const float fPolar = std::acos(vZAxis[2]);
    const V3f vSnapped(std::cos(fAzimuth) * std::sin(fPolar), std::sin(fAzimuth) * std::sin(fPolar),
                       std::cos(fPolar));
    // A direction that needs no turning keeps the caller's axes exactly; otherwise X and Y get the
    // same rotation that carries the view axis onto the snapped one, so the frame stays rigid.
    if (SameBits(vSnapped, vZAxis)) {
        m_vDisplayedEye = vEye;
        m_vDisplayedXAxis = vXAxis;
        m_vDisplayedYAxis = vYAxis;
        m_vDisplayedZAxis = vZAxis;
    } else {
        Wm4::Matrix3f mAlign;
        ComputeAlignRotation(vZAxis, vSnapped, mAlign);
        m_vDisplayedXAxis = mAlign * vXAxis;
        m_vDisplayedYAxis = mAlign * vYAxis;
        m_vDisplayedZAxis = vSnapped;
        m_vDisplayedEye = vTarget - vSnapped * fDistance;
    }
    // The true frame stays unsnapped because navigation continues from it. If the snapped one were
    // stored here, a series of 2 degree drags would be pulled back each time and never leave the 9
    // degree band.
    m_vEye = vEye;
    m_vXAxis = vXAxis;
    m_vYAxis = vYAxis;
    m_vZAxis = vZAxis;
}

// Takes the view axis as given and does not touch m_vTarget, which SetFrame stores before it calls
// this.
void Camera::SetFrameImmediate(const V3f& vEye, const V3f& vXAxis, const V3f& vYAxis, const V3f& vZAxis)
{
    m_vEye = m_vDisplayedEye = vEye;
    m_vXAxis = m_vDisplayedXAxis = vXAxis;
    m_vYAxis = m_vDisplayedYAxis = vYAxis;
    m_vZAxis = m_vDisplayedZAxis = vZAxis;
    ApplyModelView();
}

// Stores both frames as given: nothing is derived, normalised or sent to GL, and the target stays
// as it was.
void Camera::SetFrames(const V3f& vEye, const V3f& vXAxis, const V3f& vYAxis, const V3f& vZAxis,
                       const V3f& vDisplayedEye, const V3f& vDisplayedXAxis, const V3f& vDisplayedYAxis,
                       const V3f& vDisplayedZAxis)
{
    m_vEye = vEye;
    m_vXAxis = vXAxis;
    m_vYAxis = vYAxis;
    m_vZAxis = vZAxis;
    m_vDisplayedEye = vDisplayedEye;
    m_vDisplayedXAxis = vDisplayedXAxis;
    m_vDisplayedYAxis = vDisplayedYAxis;
    m_vDisplayedZAxis = vDisplayedZAxis;
}

void Camera::SetEye(const V3f& vEye)
{
    fcASSERT(false);
    m_vEye = vEye;
    m_vZAxis = Normalized(m_vTarget - vEye);
    ApplyModelView();
}

void Camera::SetAxes(const V3f& vXAxis, const V3f& vYAxis, const V3f& vZAxis)
{
    fcASSERT(false);
    m_vXAxis = vXAxis;
    m_vYAxis = vYAxis;
    m_vZAxis = vZAxis;
    ApplyModelView();
}

void Camera::SetAxesFromMatrix(const Wm4::Matrix3f& mAxes)
{
    fcASSERT(false);
    // The matrix holds the axes as columns, so it maps view coordinates to world directions.
    m_vXAxis = mAxes.GetColumn(0);
    m_vYAxis = mAxes.GetColumn(1);
    m_vZAxis = mAxes.GetColumn(2);
    ApplyModelView();
}

void Camera::SetEyeAndAxes(const V3f& vEye, const Wm4::Matrix3f& mAxes)
{
    fcASSERT(false);
    m_vEye = vEye;
    m_vXAxis = mAxes.GetColumn(0);
    m_vYAxis = mAxes.GetColumn(1);
    m_vZAxis = mAxes.GetColumn(2);
    ApplyModelView();
}

// The model view matrix and the world-to-screen projection both take their frame from here, so
// that projected points land where the scene is drawn, also while snapping shows a turned view.
void Camera::GetDrawnFrame(V3f& vEye, V3f& vXAxis, V3f& vYAxis, V3f& vZAxis) const
{
    if (m_bSnapToAxes) {
        vEye = m_vDisplayedEye;
        vXAxis = m_vDisplayedXAxis;
        vYAxis = m_vDisplayedYAxis;
        vZAxis = m_vDisplayedZAxis;
    } else {
        vEye = m_vEye;
        vXAxis = m_vXAxis;
        vYAxis = m_vYAxis;
        vZAxis = m_vZAxis;
    }
}

// ---- Navigation ----------------------------------------------------------------------

void Camera::TranslateForward(float fDistance)
{
    // Eye and target take the same step, so their distance, and with it the orbit radius and the
    // size derived for the orthographic view, does not change.
    const V3f vStep = Normalized(m_vZAxis) * fDistance;
    SetFrame(m_vEye + vStep, m_vXAxis, m_vYAxis, m_vTarget + vStep);
}

void Camera::PanRight(float fDistance)
{
    // X points to the view's left, so a positive distance moves the camera that way and the scene
    // appears to slide to the right.
    const V3f vStep = Normalized(m_vXAxis) * fDistance;
    SetFrame(m_vEye + vStep, m_vXAxis, m_vYAxis, m_vTarget + vStep);
}

void Camera::PanUp(float fDistance)
{
    const V3f vStep = Normalized(m_vYAxis) * fDistance;
    SetFrame(m_vEye + vStep, m_vXAxis, m_vYAxis, m_vTarget + vStep);
}

void Camera::Zoom(float fDistance)
{
    const V3f vDirection = Normalized(m_vZAxis);
    const V3f vEye = m_vEye + vDirection * fDistance;
    // The eye must stay at least 0.0001 in front of the target, or the view axis would vanish or
    // flip. From a distance of 5, a step of 4.99 is taken and a step of 5 ignored. Written as a
    // negated test, it also turns away NaN.
    if (!(vDirection.Dot(m_vTarget) - 0.0001f > vDirection.Dot(vEye))) {
        return;
    }
    if (!m_bPerspective) {
        // The orthographic zoom follows the eye only while it matches the
        // target's distance; after a new, farther target it can run out
        // first. A box left without height or width, or turned inside out,
        // would show nothing or the scene mirrored: that zoom is ignored too.
        const float fZoom = m_fOrthoZoom - HalfFieldOfViewTangent() * fDistance;
        if (!(fZoom + m_fOrthoBaseTop > 0.0f && (fZoom + m_fOrthoBaseRight) * m_fAspect > 0.0f)) {
            return;
        }
        m_fOrthoZoom = fZoom;
        RecomputeOrthoExtents();
    }
    SetFrame(vEye, m_vXAxis, m_vYAxis, m_vTarget);
}

// Swings the eye around the target at a constant distance. Y is the rotation axis and stays as it
// is, X is turned and normalised again so that rounding does not build up over many small drags,
// and SetFrame derives Z from the new eye.
void Camera::RotateAboutUp(float fAngle)
{
    const Wm4::Matrix3f mRotation(m_vYAxis, fAngle);
    const V3f vXAxis = Normalized(mRotation * m_vXAxis);
    const V3f vEye = m_vTarget + mRotation * (m_vEye - m_vTarget);
    SetFrame(vEye, vXAxis, m_vYAxis, m_vTarget);
}

void Camera::RotateAboutRight(float fAngle)
{
    const Wm4::Matrix3f mRotation(m_vXAxis, fAngle);
    const V3f vYAxis = Normalized(mRotation * m_vYAxis);
    const V3f vEye = m_vTarget + mRotation * (m_vEye - m_vTarget);
    SetFrame(vEye, m_vXAxis, vYAxis, m_vTarget);
}

// The counterpart of RotateAboutUp: here the eye stays and the target swings around it, so the
// camera turns in place.
void Camera::LookAroundUp(float fAngle)
{
    const Wm4::Matrix3f mRotation(m_vYAxis, fAngle);
    const V3f vXAxis = Normalized(mRotation * m_vXAxis);
    const V3f vTarget = m_vEye + mRotation * (m_vTarget - m_vEye);
    SetFrame(m_vEye, vXAxis, m_vYAxis, vTarget);
}

void Camera::LookAroundRight(float fAngle)
{
    const Wm4::Matrix3f mRotation(m_vXAxis, fAngle);
    const V3f vYAxis = Normalized(mRotation * m_vYAxis);
    const V3f vTarget = m_vEye + mRotation * (m_vTarget - m_vEye);
    SetFrame(m_vEye, m_vXAxis, vYAxis, vTarget);
}

void Camera::RotateAboutViewAxis(float fAngle)
{
    const Wm4::Matrix3f mRotation(m_vZAxis, fAngle);
    // Eye and target both lie on the rotation axis, so only X and Y turn and the view rolls.
    SetFrame(m_vEye, Normalized(mRotation * m_vXAxis), Normalized(mRotation * m_vYAxis), m_vTarget);
}

void Camera::Orbit(float fDeltaAzimuth, float fDeltaElevation, bool bSnap)
{
    // The wrap adds or subtracts a single turn, so a step of at most one full turn keeps the
    // azimuth within 0 to 2 pi: 6.2 plus 0.2 becomes about 0.117. The stored angles are never the
    // snapped ones, which lets small steps add up until they leave a snap band.
    m_fOrbitAzimuth += fDeltaAzimuth;
    if (m_fOrbitAzimuth > Mathf::TWO_PI) {
        m_fOrbitAzimuth -= Mathf::TWO_PI;
    }
    if (m_fOrbitAzimuth < 0.0f) {
        m_fOrbitAzimuth += Mathf::TWO_PI;
    }
    m_fOrbitElevation += fDeltaElevation;
    if (m_fOrbitElevation < m_fElevationMin) {
        m_fOrbitElevation = m_fElevationMin;
    }
    if (m_fOrbitElevation > m_fElevationMax) {
        m_fOrbitElevation = m_fElevationMax;
    }
    BuildOrbitFrame(bSnap);
}

void Camera::ResetOrbitAngles()
{
    m_fOrbitAzimuth = 0.0f;
    m_fOrbitElevation = 0.0f;
    BuildOrbitFrame(false);
}

// Builds the whole frame from the orbit angles, keeping only the target and the eye's distance to
// it. Turns made by the other navigation methods do not alter these angles, so the next orbit step
// replaces such a turn.
void Camera::BuildOrbitFrame(bool bSnap)
{
    float fAzimuth = m_fOrbitAzimuth;
    float fElevation = m_fOrbitElevation;
    if (bSnap) {
        // The range 0 to 8 covers every stored azimuth, including the full turn at 4, and -2 to 2
        // covers elevations up to either pole. An azimuth of 1.5 snaps to about 1.571, while 1.4
        // is 0.171 away and stays.
        fAzimuth = SnapToQuarterTurn(fAzimuth, 0, 8);
        fElevation = SnapToQuarterTurn(fElevation, -2, 2);
    }
    m_fSnappedAzimuth = fAzimuth;
    m_fSnappedElevation = fElevation;

    // Turn the frame looking along -z with y up by the azimuth about world Y,
    // then by the elevation about the turned X axis.
    const float fDistance = (m_vEye - m_vTarget).Length();
    const Wm4::Matrix3f mAzimuth(V3f::UNIT_Y, fAzimuth);
    // With both angles zero X is (-1, 0, 0), Y is (0, 1, 0) and the eye sits on the target's +Z
    // side. Elevation pi/2 puts the eye straight above the target on +Y, with Y turned to (0, 0,
    // -1).
    const V3f vXAxis = -(mAzimuth * V3f::UNIT_X);
    const Wm4::Matrix3f mElevation(vXAxis, fElevation);
    const V3f vYAxis = mElevation * V3f::UNIT_Y;
    const V3f vEye = m_vTarget + (mElevation * (mAzimuth * V3f::UNIT_Z)) * fDistance;
    SetFrame(vEye, vXAxis, vYAxis, m_vTarget);
}

void Camera::SetElevationLimits(float fMinimum, float fMaximum)
{
    // An elevation already stored outside the new limits is not moved here; the next Orbit call
    // clamps it.
    m_fElevationMin = std::max(fMinimum, -Mathf::HALF_PI);
    // Never above the pole: past pi/2 the orbit would turn the view upside down.
    m_fElevationMax = std::min(fMaximum, Mathf::HALF_PI);
}

void Camera::Reset()
{
    // The copy has to be taken before the assignment below overwrites all fields. Since the
    // displayed frame and the snap flag survive, a snapping camera goes on drawing its old view
    // until the next SetFrame.
    const Camera kept = *this;
    Camera::operator=(Camera());
    m_fConstructionNear = kept.m_fConstructionNear;
    m_fConstructionFar = kept.m_fConstructionFar;
    m_bSnapToAxes = kept.m_bSnapToAxes;
    m_vDisplayedEye = kept.m_vDisplayedEye;
    m_vDisplayedXAxis = kept.m_vDisplayedXAxis;
    m_vDisplayedYAxis = kept.m_vDisplayedYAxis;
    m_vDisplayedZAxis = kept.m_vDisplayedZAxis;
}

// ---- State ---------------------------------------------------------------------------

Camera::CameraState Camera::GetState() const
{
    // The viewport and the displayed frame are not recorded: SetState leaves the viewport alone,
    // and SetFrame works out the displayed frame anew.
    CameraState state;
    state.vEye = m_vEye;
    state.vXAxis = m_vXAxis;
    state.vYAxis = m_vYAxis;
    state.vZAxis = m_vZAxis;
    state.vTarget = m_vTarget;
    state.fFieldOfView = m_fFieldOfView;
    state.fAspect = m_fAspect;
    state.fPerspectiveNear = m_fPerspectiveNear;
    state.fPerspectiveFar = m_fPerspectiveFar;
    state.fFrustumShiftX = m_fFrustumShiftX;
    state.fFrustumShiftY = m_fFrustumShiftY;
    state.fOrthoZoom = m_fOrthoZoom;
    state.fOrbitAzimuth = m_fOrbitAzimuth;
    state.fOrbitElevation = m_fOrbitElevation;
    state.fSnappedAzimuth = m_fSnappedAzimuth;
    state.fSnappedElevation = m_fSnappedElevation;
    state.fElevationMin = m_fElevationMin;
    state.fElevationMax = m_fElevationMax;
    state.bPerspective = m_bPerspective;
    state.bSnapToAxes = m_bSnapToAxes;
    return state;
}

void Camera::SetState(const CameraState& state)
{
    // Starts in perspective whatever the mode was, so that SetPerspectiveEnabled below sees a real
    // switch when the state is orthographic and takes the box's base from the restored frustum.
    m_bPerspective = true;
    m_fFrustumShiftX = state.fFrustumShiftX;
    m_fFrustumShiftY = state.fFrustumShiftY;
    m_fOrthoZoom = state.fOrthoZoom;
    m_fOrbitAzimuth = state.fOrbitAzimuth;
    m_fOrbitElevation = state.fOrbitElevation;
    m_fSnappedAzimuth = state.fSnappedAzimuth;
    m_fSnappedElevation = state.fSnappedElevation;
    m_fElevationMin = state.fElevationMin;
    m_fElevationMax = state.fElevationMax;
    // The order matters: the shifts must be in place because SetPerspective subtracts them, and
    // the frame must be set before the switch to orthographic, which measures the distance from
    // eye to target.
    SetPerspective(state.fFieldOfView, state.fAspect, state.fPerspectiveNear, state.fPerspectiveFar);
    SetFrame(state.vEye, state.vXAxis, state.vYAxis, state.vTarget);
    SetPerspectiveEnabled(state.bPerspective);
    if (!state.bPerspective) {
        // The switch derives the zoom from the eye's distance; an orthographic
        // zoom of its own (ZoomOrthographic) is part of the state too.
        m_fOrthoZoom = state.fOrthoZoom;
        RecomputeOrthoExtents();
    }
    SetFrame(state.vEye, state.vXAxis, state.vYAxis, state.vTarget);
}

// ---- Pixel rays ----------------------------------------------------------------------

bool Camera::GetPixelRay(float x, float y, V3f& vOrigin, V3f& vDirection, bool bFlipY) const
{
    return GetPixelRayInViewport(x, y, m_nViewportWidth, m_nViewportHeight, vOrigin, vDirection, bFlipY);
}

bool Camera::GetPixelRayFlipped(float x, float y, V3f& vOrigin, V3f& vDirection) const
{
    return GetPixelRay(x, y, vOrigin, vDirection, true);
}

bool Camera::GetPixelRayInViewport(float x, float y, int nWidth, int nHeight, V3f& vOrigin, V3f& vDirection,
                                   bool bFlipY) const
{
    const int nX = ToPixel(x);
    int nY = ToPixel(y);
    if (bFlipY) {
        // Mirrors whole pixels, hence the 1: in a viewport 100 high, row 0 becomes row 99.
        nY = nHeight - nY - 1;
    }
    return GetPerspectivePixelRay(nX, nY, nWidth, nHeight, vOrigin, vDirection);
}

void Camera::PixelOffsets(int x, int y, int nWidth, int nHeight, float fLeft, float fRight, float fTop,
                          float fBottom, float& u, float& v) const
{
    // sx and sy run from 1 at the left and top edges to 0 at the right and
    // bottom ones, taken at the pixel's centre. X points to the left of the
    // view, so the left extent lies at -left along X (as glFrustum and the
    // world-to-screen view place it).
    const float sx = (static_cast<float>(nWidth) - static_cast<float>(x) - 0.5f) / static_cast<float>(nWidth);
    const float sy = (static_cast<float>(nHeight) - static_cast<float>(y) - 0.5f) / static_cast<float>(nHeight);
    // With left -1, right 1 and a width of 100, pixel 0 has sx 0.995 and u 0.99, just inside the
    // left edge. Both offsets are linear in the pixel and go on past the edges for pixels outside.
    u = -((1.0f - sx) * fRight + sx * fLeft);
    v = (1.0f - sy) * fBottom + sy * fTop;
}

bool Camera::GetPerspectivePixelRay(int x, int y, int nWidth, int nHeight, V3f& vOrigin, V3f& vDirection) const
{
    if (!m_bPerspective) {
        return GetOrthographicPixelRay(x, y, nWidth, nHeight, vOrigin, vDirection);
    }
    float u, v;
    PixelOffsets(x, y, nWidth, nHeight, m_fFrustumLeft, m_fFrustumRight, m_fFrustumTop, m_fFrustumBottom, u, v);
    vOrigin = m_vEye;
    // The offsets are measured on the near plane, so the view axis has to be scaled by the near
    // distance to point at the pixel. Any pixel gives true here, also one outside the viewport.
    vDirection = Normalized(m_vZAxis * m_fNear + m_vXAxis * u + m_vYAxis * v);
    return true;
}

bool Camera::GetOrthographicPixelRay(int x, int y, int nWidth, int nHeight, V3f& vOrigin, V3f& vDirection) const
{
    float u, v;
    PixelOffsets(x, y, nWidth, nHeight, m_fOrthoLeft, m_fOrthoRight, m_fOrthoTop, m_fOrthoBottom, u, v);
    // Parallel rays differ in their origin instead of their direction: each starts on the near
    // plane at its pixel's offset. The ray is written even when the result is false for a pixel
    // outside.
    vOrigin = m_vEye + m_vZAxis * m_fNear + m_vXAxis * u + m_vYAxis * v;
    vDirection = m_vZAxis;
    return x >= 0 && x < nWidth && y >= 0 && y < nHeight;
}

// ---- World to screen -----------------------------------------------------------------

void Camera::GetWorldToScreenTransform(ViewFrustum& frustum) const
{
    V3f vEye, vX, vY, vZ;
    GetDrawnFrame(vEye, vX, vY, vZ);
    vX.Normalize();
    vY.Normalize();
    vZ.Normalize();
    float fNear, fFar, fLeft, fRight, fTop, fBottom;
    GetProjection(fNear, fFar, fLeft, fRight, fTop, fBottom);

    frustum.m_vEye = vEye;
    frustum.m_vViewDir = vZ;
    frustum.m_vVertical = vY;
    frustum.m_vHorizontal = vX;
    frustum.m_vCenter = vEye + vZ * fNear;
    // The corners run left bottom, right bottom, left top, right top, all on the near plane. The
    // extents are subtracted along X because X points left while left is normally negative.
    frustum.m_vCorners[0] = frustum.m_vCenter - vX * fLeft + vY * fBottom;
    frustum.m_vCorners[1] = frustum.m_vCenter - vX * fRight + vY * fBottom;
    frustum.m_vCorners[2] = frustum.m_vCenter - vX * fLeft + vY * fTop;
    frustum.m_vCorners[3] = frustum.m_vCenter - vX * fRight + vY * fTop;
    // World size of one pixel on the near plane; the viewport must have been given a width and
    // height by now.
    frustum.m_dPixelWidth = static_cast<double>(fRight - fLeft) / m_nViewportWidth;
    frustum.m_dPixelHeight = static_cast<double>(fTop - fBottom) / m_nViewportHeight;
    frustum.m_bOrthographic = !m_bPerspective;
    frustum.BuildPlanes();

    // Side planes of a box are parallel to the view; no plane may face along it.
    for (int i = 0; i < 5; ++i) {
        const float fDot = frustum.m_Planes[i].vNormal.Dot(vZ);
        if (!m_bPerspective && i < 4) {
            fcASSERT(fabs(fDot) < 0.0001f);
        } else {
            fcASSERT(fDot <= 0.0f);
        }
    }
}

ViewFrustum Camera::ComputeWorldToScreen() const
{
    ViewFrustum frustum;
    GetWorldToScreenTransform(frustum);
    return frustum;
}

void Camera::WorldToScreen(const V3f& vPoint, Wm4::Vector2f& vScreen) const
{
    float vPixel[2];
    // Each call builds the whole frustum again. For many points, one result of
    // ComputeWorldToScreen can be kept while the camera and viewport do not change.
    ComputeWorldToScreen().ProjectToViewRect(vPoint, vPixel);
    vScreen = Wm4::Vector2f(vPixel[0], vPixel[1]);
}

bool Camera::IsPointOnScreen(const V3f& vPoint, float fMargin) const
{
    Wm4::Vector2f vScreen;
    WorldToScreen(vPoint, vScreen);
    return IsScreenPointInside(vScreen, fMargin);
}

bool Camera::IsScreenPointInside(const Wm4::Vector2f& vScreen, float fMargin) const
{
    const float x0 = static_cast<float>(m_nViewportX), y0 = static_cast<float>(m_nViewportY);
    const float x1 = x0 + static_cast<float>(m_nViewportWidth), y1 = y0 + static_cast<float>(m_nViewportHeight);
    // The edges count as inside, and the margin is taken off every side: for a viewport 800 wide
    // at 0 and a margin of 10, x may run from 10 to 790. A negative margin widens the area, and
    // NaN coordinates give false.
    return vScreen[0] >= x0 + fMargin && vScreen[0] <= x1 - fMargin && vScreen[1] >= y0 + fMargin &&
           vScreen[1] <= y1 - fMargin;
}

void Camera::ClampToViewport(Wm4::Vector2f& vScreen, bool bFlipY) const
{
    const float x0 = static_cast<float>(m_nViewportX), y0 = static_cast<float>(m_nViewportY);
    const float x1 = x0 + static_cast<float>(m_nViewportWidth), y1 = y0 + static_cast<float>(m_nViewportHeight);
    vScreen[0] = std::min(std::max(vScreen[0], x0), x1);
    vScreen[1] = std::min(std::max(vScreen[1], y0), y1);
    if (bFlipY) {
        // The flip follows the clamp and treats y as a continuous coordinate, so no 1 is
        // subtracted: with the viewport at 0 and 600 high, -20 is clamped to 0 and becomes 600.
        vScreen[1] = static_cast<float>(m_nViewportHeight) - vScreen[1];
    }
}

float Camera::PixelsToWorldLength(const V3f& vPoint, float nPixels, bool bFlipY) const
{
    // The point's foot on the view axis, and the plane through it facing the eye.
    const V3f vDepthPoint = m_vEye + m_vZAxis * m_vZAxis.Dot(vPoint - m_vEye);
    Wm4::Vector2f vScreen;
    WorldToScreen(vDepthPoint, vScreen);
    // ToPixel holds infinities at its bound but lets NaN through, and NaN has no valid conversion
    // to int, so both are caught before the conversion.
    if (!std::isfinite(vScreen[0]) || !std::isfinite(vScreen[1])) {
        // No projection (the point at the eye's depth, or a box without
        // size): the length is the same through any pixel, so the
        // viewport's centre is measured.
        vScreen = Wm4::Vector2f(0.5f * static_cast<float>(m_nViewportWidth),
                                0.5f * static_cast<float>(m_nViewportHeight));
    }
    const int nX = ToPixel(vScreen[0]);
    const int nScreenY = ToPixel(vScreen[1]);
    const int nY = bFlipY ? m_nViewportHeight - nScreenY - 1 : nScreenY;

    // Both rays are wanted even where the offset pixel lies outside the viewport
    // (the orthographic ray says false there but is still written).
    V3f vOriginA, vDirectionA, vOriginB, vDirectionB;
    // Two rays nPixels apart in one row are cut with the plane at that depth. With a 90 degree
    // angle, a square viewport of 100 pixels and depth 10, the plane shows 20 units across, so 5
    // pixels measure 1. GetPixelRay truncates, so a fraction of a pixel in nPixels is lost.
    GetPixelRay(static_cast<float>(nX) + nPixels, static_cast<float>(nY), vOriginA, vDirectionA, false);
    GetPixelRay(static_cast<float>(nX), static_cast<float>(nY), vOriginB, vDirectionB, false);
    const V3f vHitA = HitPlane(vOriginA, vDirectionA, vDepthPoint, m_vZAxis);
    const V3f vHitB = HitPlane(vOriginB, vDirectionB, vDepthPoint, m_vZAxis);
    return (vHitA - vHitB).Length();
}

void Camera::GetFrustumCorners(V3f vCorners[8]) const
{
    const ViewFrustum frustum = ComputeWorldToScreen();
    // The back four corners are the near ones moved half the far distance along the view, so the
    // eight form a box in perspective too, without widening. With near 1 and far 100 the back face
    // lies at depth 51.
    const V3f vStep = frustum.m_vViewDir * (m_fFar * 0.5f);
    for (int i = 0; i < 4; ++i) {
        vCorners[i] = frustum.m_vCorners[i];
        vCorners[i + 4] = frustum.m_vCorners[i] + vStep;
    }
}

}  // namespace xgm

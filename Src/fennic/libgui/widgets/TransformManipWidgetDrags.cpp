// The five drags of the transform gizmo. Every step recomputes the target from
// the values taken at the press (drag-start frame, grab offset, world start,
// start scale, start rotation) and the current pointer, so a drag depends only
// on where it began and where the pointer is now. A pointer ray that runs
// along the drag's axis line or plane has no usable answer: such a step leaves
// the target and the drag state as they are.

#include "libgui/widgets/TransformManipWidget.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/ITransformable.h"
#include "SceneGraph/Camera.h"
#include "libgui/widgets/IDimensionable.h"

namespace fc {

using Wm4::Vector3f;

namespace {

// Below this squared sine of the angle between the ray and the axis line (or
// this sine between the ray and the plane) the answer would run off by
// thousands of units for a pixel, so the step is skipped.
const double kParallelLineTolerance = 1e-6;
// About 0.06 degrees, the same angle as the line tolerance, since that one is compared with a
// squared sine and this one with a plain sine.
const double kParallelPlaneTolerance = 1e-3;

// x rounded to the nearest multiple of q, halves away from zero. A step that
// is not a positive finite number leaves x as it is.
double SnapTo(double x, double q)
{
    // The negated comparison also catches a NaN step, which a test for q <= 0 would let through.
    if (!(q > 0.0) || !std::isfinite(q)) {
        return x;
    }
    const double fAbs = std::fabs(x);
    double fCount = std::floor(fAbs / q);
    // Works on the magnitude so that both signs round alike. With q = 1, 2.6 has a count of 2 and
    // a rest of 0.6, which is at least half a step, so it becomes 3; -2.5 becomes -3.
    if (fAbs - fCount * q >= q / 2.0) {
        fCount += 1.0;
    }
    const double fResult = q * fCount;
    return x < 0.0 ? -fResult : fResult;
}

bool IsFinite(const Vector3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// atan2 of the second over the first coordinate of p in the frame's plane.
float PlaneAngle(const xgm::Frame3f& frame, const Vector3f& p)
{
    // The result lies between -pi and pi, so it jumps by a full turn when the point crosses the
    // negative first axis. Distance from the origin has no influence.
    const Vector3f q = p - frame.GetOrigin();
    return std::atan2(q.Dot(frame.GetAxis(1)), q.Dot(frame.GetAxis(0)));
}

// b replaced by the nearest of N ticks -pi + i 2pi / N when within half a tick.
bool SnapToTicks(float& b, int nTicks)
{
    if (nTicks <= 0) {
        return false;
    }
    const double fPi = 3.14159265358979323846;
    // Runs to nTicks inclusive, so both -pi and pi are ticks and an angle close to either end
    // finds one. With 8 ticks, 50 degrees is compared with -180, -135 and so on until 45, which is
    // 5 degrees away and within the half tick of 22.5.
    for (int i = 0; i <= nTicks; ++i) {
        const double c = i * 2.0 * fPi / nTicks - fPi;
        if (std::fabs(c - b) < fPi / nTicks) {
            b = static_cast<float>(c);
            return true;
        }
    }
    return false;
}

Vector3f Normalized(Vector3f v)
{
    v.Normalize();
    return v;
}

}  // namespace

// The common entry for the line and plane tests. It fails on a missing camera or a ray with a NaN
// or infinite component, so the callers need not test for either.
bool TransformManipWidget::GetPixelRay(const Wm4::Vector2f& vScreen, Vector3f& vOrigin, Vector3f& vDirection) const
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return false;
    }
    pCamera->GetPixelRay(vScreen[0], vScreen[1], vOrigin, vDirection, false);
    return IsFinite(vOrigin) && IsFinite(vDirection);
}

bool TransformManipWidget::NearestPointOnAxis(const Wm4::Vector2f& vScreen, const Vector3f& vA, const Vector3f& vD,
                                              Vector3f& vNearest) const
{
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(vScreen, vOrigin, vDirection)) {
        return false;
    }
    // Line A + s d against ray O + t r (both unit); t below 0 is held at the ray's origin.
    const double dd = vD.Dot(vD), rr = vDirection.Dot(vDirection), dr = vD.Dot(vDirection);
    // Setting the derivatives of the squared distance between A + s d and O + t r to zero gives
    // two linear equations in s and t, solved below. For A = (0, 0, 0), d = (1, 0, 0), O = (3, 1,
    // 5) and r = (0, 0, -1), dw is -3, rw is 5 and dr is 0, so t = 5 and s = 3: the nearest point
    // is (3, 0, 0).
    const Vector3f w = vA - vOrigin;
    const double dw = vD.Dot(w), rw = vDirection.Dot(w);
    // Equals dd * rr times the squared sine of the angle between line and ray, so it goes to zero
    // as they become parallel; that is why the tolerance is scaled by dd * rr.
    const double fDenominator = dd * rr - dr * dr;
    if (!(dd > 0.0) || !(rr > 0.0) || fDenominator <= kParallelLineTolerance * dd * rr) {
        return false;
    }
    double t = (dd * rw - dr * dw) / fDenominator;
    double s = (dr * rw - rr * dw) / fDenominator;
    // The nearest approach lies behind the ray's origin, so the origin stands in for it. s has to
    // be computed again, as the projection of the origin onto the line; the old s belonged to the
    // negative t.
    if (t < 0.0) {
        t = 0.0;
        s = -dw / dd;
    }
    vNearest = vA + vD * static_cast<float>(s);
    return IsFinite(vNearest);
}

bool TransformManipWidget::HitPlane(const Wm4::Vector2f& vScreen, const Vector3f& vA, const Vector3f& vN,
                                    Vector3f& vHit) const
{
    Vector3f vOrigin, vDirection;
    if (!GetPixelRay(vScreen, vOrigin, vDirection)) {
        return false;
    }
    const double fNormal = vN.Length(), fRay = vDirection.Length();
    const double fDenominator = vDirection.Dot(vN);
    // Taking the absolute value lets the plane be hit from either side. The product of the lengths
    // turns the dot product into a sine, so the test does not depend on how long the vectors are.
    if (!(fNormal > 0.0) || !(fRay > 0.0) || std::fabs(fDenominator) <= kParallelPlaneTolerance * fNormal * fRay) {
        return false;
    }
    const double t = (vA - vOrigin).Dot(vN) / fDenominator;
    if (t < 0.0) {
        return false;
    }
    vHit = vOrigin + vDirection * static_cast<float>(t);
    return IsFinite(vHit);
}

// Takes a position in scene coordinates. A target with relative translation stores only its offset
// from the base frame: with the base origin at (1, 0, 0), a position of (3, 0, 0) is written as
// (2, 0, 0).
void TransformManipWidget::ApplyPosition(const Vector3f& vPosition)
{
    if (m_pTarget->ITransformable_UsesRelativeTranslation()) {
        m_pTarget->ITransformable_SetTranslation(vPosition - m_pTarget->ITransformable_GetBaseFrame().GetOrigin());
    } else {
        m_pTarget->ITransformable_SetOrigin(vPosition);
    }
}

// The world length of one local unit, measured along x. The scale drags multiply local extents by
// it, so that sizes can be compared with the snap step, which is in world units.
float TransformManipWidget::ComputeUnitFactor() const
{
    return m_pTransform->UnmapVector(Vector3f(1.0f, 0.0f, 0.0f)).Length();
}

float TransformManipWidget::TranslateQuantum() const
{
    // The smallest snapped move in world units: a step of 1 with 4 ticks gives 0.25. The lower
    // bound of 1 keeps a tick count of 0 from dividing by zero.
    return m_fSnapStepWorld / static_cast<float>(std::max(m_nTranslateSnapTicks, 1));
}

// Moves the target along one axis of the drag-start frame. The pointer is reduced to the nearest
// point of the axis line, the grab offset is taken off, and with snapping on the result is rounded
// in world units and mapped back before it is applied.
void TransformManipWidget::DragAxisMove(const Wm4::Vector2f& vScreen, int nAxis, bool bBegin)
{
    const Vector3f vA = m_vDragStartFrame.GetOrigin();
    const Vector3f d = m_vDragStartFrame.GetAxis(nAxis);
    Vector3f c;
    if (!NearestPointOnAxis(vScreen, vA, d, c)) {
        return;
    }
    xgm::ICoordinateXForm3f& xform = *m_pTransform;
    m_Drag.vDragAxis = d;
    if (bBegin) {
        // Keeps the distance between the pointer and the origin, so the target does not jump to
        // the pointer on the first step.
        m_Drag.vGrabOffset = c - vA;
        if (m_bSnapping && m_bAbsoluteSnapping) {
            const Vector3f w = xform.UnmapPoint(vA);
            const float b = d.Dot(w);
            // Only the coordinate along the axis is rounded, to a whole step; the rest of the
            // point stays. The drag then counts its quanta from this grid point instead of from
            // where the target stood.
            m_Drag.vWorldStart = w - d * b + d * static_cast<float>(SnapTo(b, m_fSnapStepWorld));
            m_Drag.vNearestFullStep = xform.MapPoint(m_Drag.vWorldStart);
            m_Drag.vLabelAnchor = vA;
            m_Drag.fLabelValue1 = b;
        } else if (m_bSnapping) {
            m_Drag.vWorldStart = xform.UnmapPoint(vA);
            m_Drag.vNearestFullStep = xform.MapPoint(m_Drag.vWorldStart);
            m_Drag.vLabelAnchor = vA;
            m_Drag.fLabelValue1 = 0.0f;
        } else {
            m_Drag.vLabelAnchor = c;
        }
        return;
    }
    Vector3f p = c - m_Drag.vGrabOffset;
    if (m_bSnapping) {
        const Vector3f w = xform.UnmapPoint(p);
        const Vector3f vFromStart = w - m_Drag.vWorldStart;
        // With step 1, 4 ticks and a start at 2.3 along the axis, absolute snapping put
        // vWorldStart at 2. A pointer at 3.1 is 1.1 away, which rounds to 1.0, so the target lands
        // on 3.0; relative snapping starts at 2.3, rounds 0.8 to 0.75 and lands on 3.05.
        double t = SnapTo(vFromStart.Length(), TranslateQuantum());
        if (d.Dot(vFromStart) < 0.0f) {
            t = -t;
        }
        // Built from the start and the axis alone, so any sideways rounding error in w is dropped.
        const Vector3f ws = m_Drag.vWorldStart + d * static_cast<float>(t);
        if (m_bAbsoluteSnapping) {
            m_Drag.fLabelValue1 = d.Dot(ws);
            const float b = d.Dot(w);
            m_Drag.vNearestFullStep = xform.MapPoint(w - d * b + d * static_cast<float>(SnapTo(b, m_fSnapStepWorld)));
        } else {
            // Relative snapping labels the distance moved since the press, where the absolute
            // branch labels the world coordinate along the axis.
            m_Drag.fLabelValue1 = d.Dot(ws - m_Drag.vWorldStart);
            m_Drag.vNearestFullStep = xform.MapPoint(
                m_Drag.vWorldStart + d * static_cast<float>(SnapTo(d.Dot(vFromStart), m_fSnapStepWorld)));
        }
        p = xform.MapPoint(ws);
    }
    ApplyPosition(p);
}

void TransformManipWidget::DragPlaneMove(const Wm4::Vector2f& vScreen, int nNormalAxis, bool bBegin)
{
    const Vector3f vA = m_vDragStartFrame.GetOrigin();
    // The two axes after the normal, in cyclic order: normal 2 gives u = axis 0 and v = axis 1,
    // and normal 1 gives axes 2 and 0.
    const Vector3f u = m_vDragStartFrame.GetAxis((nNormalAxis + 1) % 3);
    const Vector3f v = m_vDragStartFrame.GetAxis((nNormalAxis + 2) % 3);
    const Vector3f m = u.UnitCross(v);
    Vector3f h;
    if (!HitPlane(vScreen, vA, m, h)) {
        return;
    }
    xgm::ICoordinateXForm3f& xform = *m_pTransform;
    m_Drag.vDragAxis = u;
    m_Drag.vSecondPlaneAxis = v;
    const double fStep = m_fSnapStepWorld;
    if (bBegin) {
        m_Drag.vGrabOffset = h - vA;
        if (m_bSnapping && m_bAbsoluteSnapping) {
            const Vector3f w = xform.UnmapPoint(vA);
            // The height along m is kept as it is while u and v are rounded to whole steps, so the
            // target stays in its plane.
            m_Drag.vWorldStart = m * w.Dot(m) + u * static_cast<float>(SnapTo(u.Dot(w), fStep)) +
                                 v * static_cast<float>(SnapTo(v.Dot(w), fStep));
            m_Drag.vNearestFullStep = xform.MapPoint(m_Drag.vWorldStart);
            m_Drag.vLabelAnchor = vA;
            m_Drag.fLabelValue1 = u.Dot(w);
            m_Drag.fLabelValue2 = v.Dot(w);
        } else if (m_bSnapping) {
            m_Drag.vWorldStart = xform.UnmapPoint(vA);
            m_Drag.vNearestFullStep = xform.MapPoint(m_Drag.vWorldStart);
            m_Drag.vLabelAnchor = h;
            m_Drag.fLabelValue1 = 0.0f;
            m_Drag.fLabelValue2 = 0.0f;
        } else {
            m_Drag.vLabelAnchor = h;
        }
        return;
    }
    Vector3f p = h - m_Drag.vGrabOffset;
    if (m_bSnapping) {
        const Vector3f w = xform.UnmapPoint(p);
        const Vector3f vFromStart = w - m_Drag.vWorldStart;
        const double q = TranslateQuantum();
        // The two directions are rounded independently, so a quantum can be crossed along u while
        // v stays put.
        const float fU = u.Dot(vFromStart), fV = v.Dot(vFromStart);
        const double e = fU < 0.0f ? -SnapTo(std::fabs(fU), q) : SnapTo(std::fabs(fU), q);
        const double f = fV < 0.0f ? -SnapTo(std::fabs(fV), q) : SnapTo(std::fabs(fV), q);
        const Vector3f ws = m_Drag.vWorldStart + u * static_cast<float>(e) + v * static_cast<float>(f);
        p = xform.MapPoint(ws);
        if (m_bAbsoluteSnapping) {
            m_Drag.fLabelValue1 = u.Dot(ws);
            m_Drag.fLabelValue2 = v.Dot(ws);
            // The full step shown to the user comes from the snapped point ws, not from the raw
            // pointer, and is rounded by the whole step rather than the quantum.
            m_Drag.vNearestFullStep = xform.MapPoint(m * m.Dot(ws) + u * static_cast<float>(SnapTo(u.Dot(ws), fStep)) +
                                                     v * static_cast<float>(SnapTo(v.Dot(ws), fStep)));
        } else {
            const Vector3f vMoved = ws - m_Drag.vWorldStart;
            m_Drag.fLabelValue1 = u.Dot(vMoved);
            m_Drag.fLabelValue2 = v.Dot(vMoved);
            m_Drag.vNearestFullStep =
                xform.MapPoint(m_Drag.vWorldStart + u * static_cast<float>(SnapTo(u.Dot(vMoved), fStep)) +
                               v * static_cast<float>(SnapTo(v.Dot(vMoved), fStep)));
        }
    }
    ApplyPosition(p);
}

// Turns the target about the normal of the plane spanned by the two other axes. The turn is the
// difference of two pointer angles in that plane, and it may be replaced by a tick when the
// pointer is near the protractor radius.
void TransformManipWidget::DragRotation(const Wm4::Vector2f& vScreen, int nAxis, bool bBegin)
{
    const Vector3f vA = m_vDragStartFrame.GetOrigin();
    const Vector3f u = m_vDragStartFrame.GetAxis((nAxis + 1) % 3);
    const Vector3f v = m_vDragStartFrame.GetAxis((nAxis + 2) % 3);
    const Vector3f m = u.UnitCross(v);
    Vector3f h;
    if (!HitPlane(vScreen, vA, m, h)) {
        return;
    }
    const xgm::Frame3f planeFrame(vA, u, v, m);
    if (bBegin) {
        const Vector3f r = Normalized(h - vA);
        m_Drag.vStartHit = h;
        m_Drag.fCurrentAngle = 0.0f;
        // Kept from the press, because every step applies its full turn to this rotation; turning
        // the current one would add the steps up.
        m_Drag.mStartRotation = m_pTarget->ITransformable_GetRotation();
        m_Drag.vRotationPlaneFrame = planeFrame;
        m_Drag.fStartAngle = PlaneAngle(planeFrame, h);
        m_Drag.fCurrentAbsoluteAngle = m_Drag.fStartAngle;
        // Its first axis points at the grab, so angles in it start at zero there and the ticks
        // count from the press, not from the frame's axes.
        m_Drag.vStartDirectionFrame = xgm::Frame3f(vA, r, Normalized(m.Cross(r)), m);
        m_Drag.bSnapped = false;
        return;
    }
    const float fAngle = PlaneAngle(planeFrame, h);
    // The difference can be off by a full turn: from 170 to -170 degrees it gives -340 instead of
    // 20. Both describe the same rotation, so the target is right either way.
    float a = fAngle - PlaneAngle(planeFrame, m_Drag.vStartHit);
    m_Drag.fCurrentAngle = a;
    m_Drag.fCurrentAbsoluteAngle = fAngle;
    m_Drag.bSnapped = false;
    const float Q = m_fProtractorRadius;
    // Snapping acts only in a ring 15 percent to each side of the radius: for a radius of 100 that
    // is 85 to 115. Nearer or farther, the turn is free. It depends on m_bRotationSnapping, not on
    // m_bSnapping.
    if (m_bRotationSnapping && std::fabs((h - vA).Length() - Q) <= 0.15f * Q) {
        float b = PlaneAngle(m_Drag.vStartDirectionFrame, h);
        if (SnapToTicks(b, m_nRotateSnapTicks)) {
            a = b;
            m_Drag.fCurrentAngle = b;
            m_Drag.bSnapped = true;
            m_Drag.fCurrentAbsoluteAngle = b + m_Drag.fStartAngle;
        }
    }
    // The turn stands on the left, so it acts after the start rotation and about the fixed axis m,
    // not about an axis the object has carried along.
    m_pTarget->ITransformable_SetRotation(Wm4::Matrix3f(m, a) * m_Drag.mStartRotation);
}

// Adds the pointer's travel along the axis, in local units, straight to the scale factor: from a
// factor of 1, a pull of 0.5 gives 1.5. Snapping then works on the resulting world size, not on
// the factor.
void TransformManipWidget::DragAxisScale(const Wm4::Vector2f& vScreen, int nAxis, bool bBegin)
{
    const Vector3f vA = m_vDragStartFrame.GetOrigin();
    const Vector3f d = m_vDragStartFrame.GetAxis(nAxis);
    Vector3f c;
    if (!NearestPointOnAxis(vScreen, vA, d, c)) {
        return;
    }
    m_Drag.vDragAxis = d;
    if (bBegin) {
        m_Drag.vGrabPoint = c;
        m_Drag.fUnitFactor = ComputeUnitFactor();
        m_Drag.vStartScale = m_pTarget->ITransformable_GetScale();
        m_Drag.vCurrentScale = m_Drag.vStartScale;
        m_Drag.vCurrentSize[0] = 1.0f;
        m_Drag.vSizeAtScaleOne[0] = 1.0f;
        if (m_pDimensionSource != nullptr) {
            const Wm4::Matrix3f R = m_pTarget->ITransformable_GetRotation();
            // The transposed rotation takes the drag axis back into the object's unrotated
            // directions before the extent is asked for. Without a dimension source the size stays
            // 1 and snapping rounds the factor itself.
            const double e = m_pDimensionSource->GetExtent(R.Transpose() * d);
            m_Drag.vSizeAtScaleOne[0] = static_cast<float>(e) * m_Drag.fUnitFactor;
            m_Drag.vCurrentSize[0] = m_Drag.vStartScale[nAxis] * m_Drag.vSizeAtScaleOne[0];
        }
        return;
    }
    const Vector3f vDelta = c - m_Drag.vGrabPoint;
    Vector3f s = m_Drag.vStartScale;
    s[nAxis] = d.Dot(vDelta) > 0.0f ? m_Drag.vStartScale[nAxis] + vDelta.Length()
                                     : m_Drag.vStartScale[nAxis] - vDelta.Length();
    // A factor of exactly 0 would flatten the object as surely as a negative one.
    if (s[nAxis] <= 0.0f) {
        s[nAxis] = 1e-5f;
    }
    const double fSizeOne = m_Drag.vSizeAtScaleOne[0];
    if (m_bSnapping && fSizeOne > 0.0) {
        const double z = s[nAxis] * fSizeOne;
        // Relative snapping keeps the remainder of the unscaled size. For size 2.3, factor 1.2,
        // step 1 and 4 ticks, z is 2.76: absolute snapping gives 2.75, while relative takes off
        // 0.3, rounds 2.46 to 2.5 and gives 2.8, a factor of about 1.217.
        const double o = m_bAbsoluteSnapping ? 0.0 : std::fmod(fSizeOne, static_cast<double>(m_fSnapStepWorld));
        const double zSnapped = o + SnapTo(z - o, TranslateQuantum());
        // A snapped size of zero would flatten the object, so the unsnapped factor is kept
        // instead.
        if (zSnapped != 0.0 && std::isfinite(zSnapped)) {
            s[nAxis] = static_cast<float>(zSnapped / fSizeOne);
        }
    }
    m_pTarget->ITransformable_SetScale(s);
    // Read back, so that the displayed size follows the scale the target reports, which need not
    // be the one just set.
    m_Drag.vCurrentScale = m_pTarget->ITransformable_GetScale();
    m_Drag.vCurrentSize[0] = m_Drag.vCurrentScale[nAxis] * m_Drag.vSizeAtScaleOne[0];
}

void TransformManipWidget::DragUniformScale(const Wm4::Vector2f& vScreen, bool bBegin)
{
    const std::shared_ptr<xgm::Camera> pCamera = GetCamera();
    if (pCamera == nullptr) {
        return;
    }
    int nX = 0, nY = 0, nWidth = 0, nHeight = 0;
    pCamera->GetViewport(nX, nY, nWidth, nHeight);
    // A pointer outside the viewport skips the step, and the target keeps its last scale.
    if (!(vScreen[0] >= 0.0f && vScreen[1] >= 0.0f && vScreen[0] < static_cast<float>(nWidth) &&
          vScreen[1] < static_cast<float>(nHeight))) {
        return;
    }
    if (bBegin) {
        m_Drag.vStartScreenPoint = vScreen;
        m_Drag.fUnitFactor = ComputeUnitFactor();
        m_Drag.vStartScale = m_pTarget->ITransformable_GetScale();
        m_Drag.vSizeAtScaleOne = Vector3f(1.0f, 1.0f, 1.0f);
        m_Drag.vCurrentSize = Vector3f(1.0f, 1.0f, 1.0f);
        m_Drag.nSnappedAxis = -1;
        if (m_pDimensionSource != nullptr) {
            Vector3f vAxes[3];
            if (m_nFrameMode != 0) {
                const xgm::Frame3f base = m_pTarget->ITransformable_GetBaseFrame();
                for (int i = 0; i < 3; ++i) {
                    vAxes[i] = base.GetAxis(i);
                }
            } else {
                xgm::Frame3f turned;
                turned.Rotate(m_pTarget->ITransformable_GetRotation(), true);
                for (int i = 0; i < 3; ++i) {
                    vAxes[i] = turned.GetAxis(i);
                }
            }
            for (int i = 0; i < 3; ++i) {
                m_Drag.vSizeAtScaleOne[i] =
                    static_cast<float>(m_pDimensionSource->GetExtent(vAxes[i])) * m_Drag.fUnitFactor;
                m_Drag.vCurrentSize[i] = m_Drag.vSizeAtScaleOne[i] * m_Drag.vStartScale[i];
            }
        }
        return;
    }
    // Screen rows grow downwards, so moving right or up enlarges. 100 pixels right and 50 up give
    // 1 + 0.002 * 150 = 1.3; 100 pixels to the left give 0.8.
    const double fFactor = 1.0 + 0.002 * ((vScreen[0] - m_Drag.vStartScreenPoint[0]) -
                                          (vScreen[1] - m_Drag.vStartScreenPoint[1]));
    Vector3f s;
    for (int i = 0; i < 3; ++i) {
        s[i] = static_cast<float>(std::min(std::max(fFactor * m_Drag.vStartScale[i], 0.001), double(FLT_MAX)));
    }
    if (m_bSnapping) {
        const double q = TranslateQuantum();
        int nBest = -1;
        double fBestDistance = 0.0, fBestFactor = 1.0;
        for (int i = 0; i < 3; ++i) {
            const double fSizeOne = m_Drag.vSizeAtScaleOne[i];
            const double fStartSize = fSizeOne * m_Drag.vStartScale[i];
            const double z = fSizeOne * s[i];
            const double o = m_bAbsoluteSnapping ? 0.0 : std::fmod(fSizeOne, static_cast<double>(m_fSnapStepWorld));
            const double zSnapped = o + SnapTo(z - o, q);
            // An axis without a usable answer sits out: a snapped size of zero would collapse the
            // object, and a start size of zero cannot be divided by.
            if (zSnapped == 0.0 || !(fStartSize != 0.0) || !std::isfinite(zSnapped / fStartSize)) {
                continue;
            }
            const double fDistance = std::fabs(z - zSnapped);
            // The axis that lies closest to its grid wins, and a tie goes to the lower index.
            // Start sizes 2, 3 and 5 at factor 1.06 become 2.12, 3.18 and 5.3; with an absolute
            // quantum of 0.25 they are 0.12, 0.07 and 0.05 off, so the third wins with 5.25 / 5 =
            // 1.05.
            if (nBest < 0 || fDistance < fBestDistance) {
                nBest = i;
                fBestDistance = fDistance;
                fBestFactor = zSnapped / fStartSize;
            }
        }
        if (nBest >= 0) {
            // The winner's factor goes to all three axes; rounding each one by itself would change
            // the object's proportions.
            for (int j = 0; j < 3; ++j) {
                s[j] = static_cast<float>(fBestFactor * m_Drag.vStartScale[j]);
            }
            m_Drag.nSnappedAxis = nBest;
        }
    }
    m_pTarget->ITransformable_SetScale(s);
    const Vector3f vScale = m_pTarget->ITransformable_GetScale();
    for (int i = 0; i < 3; ++i) {
        m_Drag.vCurrentSize[i] = m_Drag.vSizeAtScaleOne[i] * vScale[i];
    }
}

}  // namespace fc

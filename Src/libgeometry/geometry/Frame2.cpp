/*
 * Keeps the axes of a planar frame in two forms, as vectors and as matrix columns, and converts
 * directions between world and local coordinates. SetAxes, Rotate and SetFromFrame3 all end in
 * StoreAxes, which writes both forms together so that they cannot disagree. The two conversions
 * undo each other only while the axes are unit length and perpendicular.
 */
#include "geometry/Frame2.h"

#include "base/DebugAssert.h"
#include "geometry/Frame3.h"
#include "geometry/VectorUtil.h"

namespace xgm {

template <class Real>
Frame2<Real>::Frame2()
    : m_vOrigin(Real(0), Real(0)),
      m_mRotation{Real(1), Real(0), Real(0), Real(1)},
      m_vAxes{Wm4::Vector2<Real>::UNIT_X, Wm4::Vector2<Real>::UNIT_Y}
{
}

template <class Real>
Frame2<Real>::Frame2(const Wm4::Vector2<Real>& vOrigin) : Frame2()
{
    m_vOrigin = vOrigin;
}

template <class Real>
void Frame2<Real>::StoreAxes(const Wm4::Vector2<Real>& vX, const Wm4::Vector2<Real>& vY)
{
    m_vAxes[0] = vX;
    m_vAxes[1] = vY;
    // The vectors become columns, so each row mixes both: X = (0, 1) and Y = (-1, 0) give {0, -1,
    // 1, 0}.
    m_mRotation = Matrix{vX[0], vY[0], vX[1], vY[1]};
}

template <class Real>
void Frame2<Real>::SetAxes(const Wm4::Vector2<Real>& vX, const Wm4::Vector2<Real>& vY)
{
    StoreAxes(Normalized(vX), Normalized(vY));
}

template <class Real>
void Frame2<Real>::Rotate(const Matrix& M, bool bNormalize)
{
    const Wm4::Vector2<Real>& vX = m_vAxes[0];
    const Wm4::Vector2<Real>& vY = m_vAxes[1];
    // vX and vY refer to the stored axes, so both products must be finished before StoreAxes
    // overwrites them.
    Wm4::Vector2<Real> vNewX(M[0] * vX[0] + M[1] * vX[1], M[2] * vX[0] + M[3] * vX[1]);
    Wm4::Vector2<Real> vNewY(M[0] * vY[0] + M[1] * vY[1], M[2] * vY[0] + M[3] * vY[1]);
    if (bNormalize) {
        vNewX.Normalize();
        vNewY.Normalize();
    }
    StoreAxes(vNewX, vNewY);
}

template <class Real>
void Frame2<Real>::SetFromFrame3(const Frame3<Real>& frame)
{
    Wm4::Matrix3<Real> R;
    // Axes perpendicular to the frame's Z come out of this turn with z near 0, so dropping z below
    // loses only rounding error.
    ComputeRotationFromZ(frame.GetZAxis(), R, true);
    const Wm4::Vector3<Real> vX = R * frame.GetAxisX();
    const Wm4::Vector3<Real> vY = R * frame.GetAxisY();
    SetAxes(Wm4::Vector2<Real>(vX[0], vX[1]), Wm4::Vector2<Real>(vY[0], vY[1]));
}

template <class Real>
Real Frame2<Real>::SignedAngle(const Frame2& frame) const
{
    const Wm4::Vector2<Real>& vMine = m_vAxes[0];
    const Wm4::Vector2<Real>& vOther = frame.m_vAxes[0];
    // Rounding can push the dot product of two unit vectors just past 1, where acos would give
    // NaN.
    const Real fAngle = std::acos(Clamp(vMine.Dot(vOther), Real(-1), Real(1)));
    // X = (1, 0) against (0, 1) has perp product 1 and gives -pi/2; exactly opposite axes have 0
    // and give +pi.
    return vMine.DotPerp(vOther) > Real(0) ? -fAngle : fAngle;
}

template <class Real>
void Frame2<Real>::ToFrameV(Wm4::Vector2<Real>& v) const
{
    v = Wm4::Vector2<Real>(v.Dot(m_vAxes[0]), v.Dot(m_vAxes[1]));
}

template <class Real>
void Frame2<Real>::FromFrameV(Wm4::Vector2<Real>& v) const
{
    v = m_vAxes[0] * v[0] + m_vAxes[1] * v[1];
}

template <class Real>
void Frame2<Real>::SetOrigin(const Wm4::Vector2<Real>& p, bool bRelative)
{
    if (bRelative) {
        m_vOrigin += p;
    } else {
        m_vOrigin = p;
    }
}

template <class Real>
Wm4::Vector2<Real> Frame2<Real>::GetAxis(int nAxis) const
{
    // Out-of-range indices are reported and folded into range.
    lgASSERT(nAxis == 0 || nAxis == 1);
    // The unsigned cast also folds negative indices: -1 becomes 4294967295, which is odd and
    // selects axis 1.
    return m_vAxes[static_cast<unsigned int>(nAxis) % 2u];
}

template class Frame2<float>;
template class Frame2<double>;

double DotPerp(const Wm4::Vector2<double>& a, const Wm4::Vector2<double>& b)
{
    return a[0] * b[1] - a[1] * b[0];
}

}  // namespace xgm

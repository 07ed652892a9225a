/*
 * Implements a 3-D frame whose axes are held both as vectors and as the columns of a rotation
 * matrix. Every change of axes goes through StoreAxes, which rewrites both forms; ToFrameV then
 * reads the vectors while FromFrameV reads the matrix, so they are inverses only while the two
 * forms agree and the axes are orthonormal. The align methods build a rotation and hand it to
 * Rotate, which also squares up the axes. The scale is stored but takes no part in the
 * conversions.
 */
#include "geometry/Frame3.h"

#include <type_traits>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"

namespace xgm {

// Frames are stored and exchanged as raw bytes (24 reals, no padding).
static_assert(sizeof(Frame3<float>) == 24 * sizeof(float), "Frame3f must be 24 packed floats");
// The 24 reals are 3 for the origin, 3 for the scale, 9 for the matrix and 9 for the axes; adding
// a member changes the stored layout and trips these checks.
static_assert(sizeof(Frame3<double>) == 24 * sizeof(double), "Frame3d must be 24 packed doubles");
static_assert(std::is_trivially_copyable<Frame3<float>>::value, "Frame3f must be copyable as bytes");

namespace {

// v, or -v when it points away from vReference.
template <class Real>
Wm4::Vector3<Real> OnSideOf(const Wm4::Vector3<Real>& v, const Wm4::Vector3<Real>& vReference)
{
    return v.Dot(vReference) < Real(0) ? -v : v;
}

// Axis indices are 0, 1 or 2; anything else is a caller's mistake, reported and
// folded into range so that it cannot index outside the axes.
inline int AxisIndex(int nAxis)
{
    lgASSERT(nAxis >= 0 && nAxis < 3);
    // Negative indices fold too: -1 becomes 4294967295, a multiple of 3, and selects axis 0.
    return static_cast<int>(static_cast<unsigned int>(nAxis) % 3u);
}

}  // namespace

// Passing false to the Wm4 matrix constructor gives the identity, which matches the unit axes;
// true would give the zero matrix.
template <class Real>
Frame3<Real>::Frame3()
    : m_vOrigin(Real(0), Real(0), Real(0)),
      m_vScale(Real(1), Real(1), Real(1)),
      m_mRotation(false),
      m_vAxes{Wm4::Vector3<Real>::UNIT_X, Wm4::Vector3<Real>::UNIT_Y, Wm4::Vector3<Real>::UNIT_Z}
{
}

template <class Real>
Frame3<Real>::Frame3(const Wm4::Vector3<Real>& vOrigin) : Frame3()
{
    m_vOrigin = vOrigin;
}

template <class Real>
Frame3<Real>::Frame3(const Wm4::Vector3<Real>& vOrigin, const Wm4::Vector3<Real>& vX,
                     const Wm4::Vector3<Real>& vY, const Wm4::Vector3<Real>& vZ)
    : Frame3()
{
    m_vOrigin = vOrigin;
    SetAxes(vX, vY, vZ);
}

template <class Real>
void Frame3<Real>::StoreAxes(const Wm4::Vector3<Real>& vX, const Wm4::Vector3<Real>& vY,
                             const Wm4::Vector3<Real>& vZ)
{
    m_vAxes[0] = vX;
    m_vAxes[1] = vY;
    m_vAxes[2] = vZ;
    // The final true makes the vectors columns, so the matrix times (1, 0, 0) is the X axis.
    // FromFrameV depends on this.
    m_mRotation = Wm4::Matrix3<Real>(vX, vY, vZ, true);
}

template <class Real>
void Frame3<Real>::SetAxes(const Wm4::Vector3<Real>& vX, const Wm4::Vector3<Real>& vY,
                           const Wm4::Vector3<Real>& vZ)
{
    StoreAxes(Normalized(vX), Normalized(vY), Normalized(vZ));
}

template <class Real>
void Frame3<Real>::Rotate(const Wm4::Matrix3<Real>& R, bool bReOrthonormalize)
{
    const Wm4::Vector3<Real> vX = R * m_vAxes[0];
    const Wm4::Vector3<Real> vY = R * m_vAxes[1];
    const Wm4::Vector3<Real> vZ = R * m_vAxes[2];
    // Without the rebuild the axes are stored exactly as turned, so rounding error builds up over
    // repeated calls.
    if (!bReOrthonormalize) {
        StoreAxes(vX, vY, vZ);
        return;
    }
    // Z' decides the plane, Y is rebuilt from Z' and X', then X from Z' and the
    // new Y; each keeps the side of the turned axis it replaces.
    const Wm4::Vector3<Real> vNewY = OnSideOf(UnitCross(vZ, vX), vY);
    // For a right-handed frame Z x Y is -X, so the raw cross product points the wrong way and
    // OnSideOf flips it. Comparing with the turned axes also keeps a mirrored frame mirrored.
    const Wm4::Vector3<Real> vNewX = OnSideOf(UnitCross(vZ, vNewY), vX);
    const Wm4::Vector3<Real> vNewZ = OnSideOf(UnitCross(vNewX, vNewY), vZ);
    StoreAxes(vNewX, vNewY, vNewZ);
}

template <class Real>
void Frame3<Real>::SetRotation(const Wm4::Matrix3<Real>& R)
{
    // The rows of R become the axes, so the stored matrix is the transpose of R, which for a pure
    // rotation is its inverse.
    StoreAxes(R.GetRow(0), R.GetRow(1), R.GetRow(2));
}

template <class Real>
void Frame3<Real>::SetFromNormal(const Wm4::Vector3<Real>& vNormal)
{
    Wm4::Matrix3<Real> R;
    ComputeRotationFromZ(vNormal, R, false);
    // Taking columns stores R itself, so the Z axis is the image of unit Z under R.
    // SetFromNormalTransposed reads the same R by rows.
    StoreAxes(R.GetColumn(0), R.GetColumn(1), R.GetColumn(2));
}

template <class Real>
void Frame3<Real>::SetFromNormalTransposed(const Wm4::Vector3<Real>& vNormal)
{
    Wm4::Matrix3<Real> R;
    ComputeRotationFromZ(vNormal, R, false);
    SetRotation(R);
}

template <class Real>
void Frame3<Real>::AlignZAxis(const Wm4::Vector3<Real>& vDirection)
{
    Wm4::Matrix3<Real> R;
    ComputeAlignRotation(m_vAxes[2], vDirection, R);
    Rotate(R, true);
}

template <class Real>
void Frame3<Real>::AlignYAxis(const Wm4::Vector3<Real>& vDirection)
{
    Wm4::Matrix3<Real> R;
    ComputeAlignRotation(m_vAxes[1], vDirection, R);
    Rotate(R, true);
}

template <class Real>
void Frame3<Real>::AlignZAxisWith(const Frame3& frame)
{
    AlignZAxis(frame.m_vAxes[2]);
}

// Works in two steps on a copy, leaving this frame unchanged: R1 brings Z onto the other frame's
// Z, then R2 brings the X axis, as turned by R1, onto the other X.
template <class Real>
void Frame3<Real>::GetAlignRotation(const Frame3& frame, Wm4::Matrix3<Real>& R) const
{
    Wm4::Matrix3<Real> R1;
    ComputeAlignRotation(m_vAxes[2], frame.m_vAxes[2], R1);
    Frame3 turned(*this);
    turned.Rotate(R1, true);

    Wm4::Matrix3<Real> R2;
    ComputeAlignRotation(turned.m_vAxes[0], frame.m_vAxes[0], R2);
    // Matrices act on column vectors, so the right-hand factor R1 is applied first.
    R = R2 * R1;

    // R already contains R1, so the copy restarts from this frame; otherwise R1 would be applied
    // twice.
    turned = *this;
    turned.Rotate(R, true);
    if (turned.m_vAxes[2].Dot(frame.m_vAxes[2]) < Real(0)) {
        R = R * Wm4::Matrix3<Real>(Real(1), Real(1), Real(-1));
    }
}

// The kept axis is only normalised. A second old axis fixes the plane, and the remaining one
// contributes only its sign through OnSideOf. Any index outside 0 to 2 selects the default, which
// keeps no axis as such and rebuilds all three in the same order as Rotate.
template <class Real>
void Frame3<Real>::Orthonormalize(int nKeepAxis)
{
    const Wm4::Vector3<Real> vOldX = m_vAxes[0], vOldY = m_vAxes[1], vOldZ = m_vAxes[2];
    Wm4::Vector3<Real> vX, vY, vZ;
    switch (nKeepAxis) {
    case 0:
        vX = Normalized(vOldX);
        // With X = (1, 0, 0) and old Z = (0.6, 0, 0.8) the cross product points along -Y; an old Y
        // of (0, 1, 0) flips it back, and Z then becomes (0, 0, 1).
        vY = OnSideOf(UnitCross(vX, vOldZ), vOldY);
        vZ = OnSideOf(UnitCross(vX, vY), vOldZ);
        break;
    case 1:
        vY = Normalized(vOldY);
        vX = OnSideOf(UnitCross(vY, vOldZ), vOldX);
        vZ = OnSideOf(UnitCross(vX, vY), vOldZ);
        break;
    case 2:
        vZ = Normalized(vOldZ);
        vX = OnSideOf(UnitCross(vOldY, vZ), vOldX);
        vY = OnSideOf(UnitCross(vX, vZ), vOldY);
        break;
    default:
        vY = OnSideOf(UnitCross(vOldZ, vOldX), vOldY);
        vX = OnSideOf(UnitCross(vOldZ, vY), vOldX);
        vZ = OnSideOf(UnitCross(vX, vY), vOldZ);
        break;
    }
    StoreAxes(vX, vY, vZ);
}

template <class Real>
void Frame3<Real>::PermuteAxes()
{
    const Wm4::Vector3<Real> vX = m_vAxes[0], vY = m_vAxes[1], vZ = m_vAxes[2];
    SetAxes(-vZ, -vX, vY);
}

template <class Real>
void Frame3<Real>::PermuteAxesInverse()
{
    const Wm4::Vector3<Real> vX = m_vAxes[0], vY = m_vAxes[1], vZ = m_vAxes[2];
    // Undoes PermuteAxes: that stored (-Z, -X, Y), so minus the new Y is the old X, the new Z is
    // the old Y and minus the new X is the old Z.
    SetAxes(-vY, vZ, -vX);
}

template <class Real>
Wm4::Vector3<Real> Frame3<Real>::ToFrameV(const Wm4::Vector3<Real>& v) const
{
    return Wm4::Vector3<Real>(v.Dot(m_vAxes[0]), v.Dot(m_vAxes[1]), v.Dot(m_vAxes[2]));
}

template <class Real>
void Frame3<Real>::ToFrameV(Wm4::Vector3<Real>& v) const
{
    // The cast selects the overload that returns a value; a plain v would pick this in-place one,
    // which returns nothing.
    v = ToFrameV(static_cast<const Wm4::Vector3<Real>&>(v));
}

template <class Real>
Wm4::Vector3<Real> Frame3<Real>::FromFrameV(const Wm4::Vector3<Real>& v) const
{
    return m_mRotation * v;
}

template <class Real>
void Frame3<Real>::FromFrameV(Wm4::Vector3<Real>& v) const
{
    v = m_mRotation * v;
}

template <class Real>
Wm4::Vector2<Real> Frame3<Real>::ToPlaneUV(const Wm4::Vector3<Real>& p, int nNormalAxis) const
{
    const int nAxis = AxisIndex(nNormalAxis);
    const Wm4::Vector3<Real> vDelta = p - m_vOrigin;
    // The plane axes follow the normal cyclically: normal 2 gives (X, Y), 0 gives (Y, Z) and 1
    // gives (Z, X). FromPlaneUV uses the same order, so a round trip projects p onto the plane.
    return Wm4::Vector2<Real>(vDelta.Dot(m_vAxes[(nAxis + 1) % 3]), vDelta.Dot(m_vAxes[(nAxis + 2) % 3]));
}

template <class Real>
Wm4::Vector3<Real> Frame3<Real>::FromPlaneUV(const Wm4::Vector2<Real>& uv, int nNormalAxis) const
{
    const int nAxis = AxisIndex(nNormalAxis);
    return m_vOrigin + m_vAxes[(nAxis + 1) % 3] * uv[0] + m_vAxes[(nAxis + 2) % 3] * uv[1];
}

template <class Real>
bool Frame3<Real>::RayPlaneIntersection(const Wm4::Vector3<Real>& vRayOrigin,
                                        const Wm4::Vector3<Real>& vRayDirection, Wm4::Vector3<Real>& vHit,
                                        Real* pT, int nNormalAxis) const
{
    const Wm4::Vector3<Real>& vNormal = m_vAxes[AxisIndex(nNormalAxis)];
    const Real fDenominator = vRayDirection.Dot(vNormal);
    // A ray parallel to the plane reports no hit even when it lies in it, and leaves vHit and pT
    // untouched.
    if (fDenominator == Real(0)) {
        return false;
    }
    // fT counts lengths of vRayDirection and may be negative, so a plane behind the ray's origin
    // is still a hit. From (0, 0, 5) along (0, 0, -2) to the plane z = 0 it is -5 / -2 = 2.5.
    const Real fT = (m_vOrigin.Dot(vNormal) - vRayOrigin.Dot(vNormal)) / fDenominator;
    vHit = vRayOrigin + vRayDirection * fT;
    if (pT != nullptr) {
        *pT = fT;
    }
    return true;
}

template <class Real>
Frame3<Real> Frame3<Real>::ToFrame(const Frame3& frame) const
{
    // Only the axes are converted: the origin is carried over as it is, and the scale of the
    // result is 1 whatever frame holds. FromFrame does the same.
    Frame3 result(frame.m_vOrigin);
    result.StoreAxes(ToFrameV(frame.m_vAxes[0]), ToFrameV(frame.m_vAxes[1]), ToFrameV(frame.m_vAxes[2]));
    return result;
}

template <class Real>
Frame3<Real> Frame3<Real>::FromFrame(const Frame3& frame) const
{
    Frame3 result(frame.m_vOrigin);
    result.StoreAxes(FromFrameV(frame.m_vAxes[0]), FromFrameV(frame.m_vAxes[1]), FromFrameV(frame.m_vAxes[2]));
    return result;
}

template <class Real>
void Frame3<Real>::SetOrigin(const Wm4::Vector3<Real>& p, bool bRelative)
{
    if (bRelative) {
        m_vOrigin += p;
    } else {
        m_vOrigin = p;
    }
}

template <class Real>
void Frame3<Real>::SetScale(const Wm4::Vector3<Real>& s, bool bMultiply)
{
    if (bMultiply) {
        m_vScale = Wm4::Vector3<Real>(m_vScale[0] * s[0], m_vScale[1] * s[1], m_vScale[2] * s[2]);
    } else {
        m_vScale = s;
    }
}

template <class Real>
Wm4::Vector3<Real> Frame3<Real>::GetAxis(int nAxis) const
{
    return m_vAxes[AxisIndex(nAxis)];
}

// The member bodies live in this .cpp file, so float and double are the only element types that
// other files can link against.
template class Frame3<float>;
template class Frame3<double>;

}  // namespace xgm

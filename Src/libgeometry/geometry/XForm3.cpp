/*
 * Applies a centred rotate, scale and translate record to points, vectors and normals, and builds
 * its inverse, for float and double. The three mappings branch on the order flag in the same way,
 * so vectors and normals follow the linear part that points get. The inverse is a record of the
 * same kind with the flag flipped, so it runs through the same code.
 */
#include "geometry/XForm3.h"

#include <type_traits>

namespace xgm {

static_assert(std::is_trivially_copyable<XForm3<double>>::value, "XForm3d must be copyable as bytes");

namespace {

template <class Real>
Wm4::Vector3<Real> Times(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b)
{
    return Wm4::Vector3<Real>(a[0] * b[0], a[1] * b[1], a[2] * b[2]);
}

template <class Real>
Wm4::Vector3<Real> DividedBy(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b)
{
    return Wm4::Vector3<Real>(a[0] / b[0], a[1] / b[1], a[2] / b[2]);
}

}  // namespace

template <class Real>
XForm3<Real>::XForm3()
    : m_vCenter(Real(0), Real(0), Real(0)),
      m_mRotation(false),
      m_vScale(Real(1), Real(1), Real(1)),
      m_vTranslation(Real(0), Real(0), Real(0)),
      m_bTranslateFirst(false)
{
}

template <class Real>
XForm3<Real>::XForm3(const Wm4::Vector3<Real>& vTranslation, Real fScale, const Wm4::Matrix3<Real>& R,
                     const Wm4::Vector3<Real>& vCenter)
    : m_vCenter(vCenter),
      m_mRotation(R),
      m_vScale(fScale, fScale, fScale),
      m_vTranslation(vTranslation),
      m_bTranslateFirst(false)
{
}

template <class Real>
Wm4::Vector3<Real> XForm3<Real>::TransformPoint(const Wm4::Vector3<Real>& p) const
{
    if (m_bTranslateFirst) {
        return Times(m_vScale, m_mRotation * (p + m_vTranslation - m_vCenter)) + m_vCenter;
    }
    return m_mRotation * Times(m_vScale, p - m_vCenter) + m_vCenter + m_vTranslation;
}

template <class Real>
Wm4::Vector3<Real> XForm3<Real>::TransformVector(const Wm4::Vector3<Real>& v) const
{
    if (m_bTranslateFirst) {
        return Times(m_vScale, m_mRotation * v);
    }
    return m_mRotation * Times(m_vScale, v);
}

template <class Real>
Wm4::Vector3<Real> XForm3<Real>::TransformNormal(const Wm4::Vector3<Real>& n) const
{
    // Dividing where TransformVector multiplies gives the inverse transpose of its matrix. With
    // scale (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0) and the tangent (1, -1, 0) becomes
    // (2, -1, 0), whose dot product is still 0.
    Wm4::Vector3<Real> vResult =
        m_bTranslateFirst ? DividedBy(m_mRotation * n, m_vScale) : m_mRotation * DividedBy(n, m_vScale);
    vResult.Normalize();
    return vResult;
}

template <class Real>
XForm3<Real> XForm3<Real>::GetInverse() const
{
    XForm3 inverse;
    GetInverse(inverse);
    return inverse;
}

template <class Real>
void XForm3<Real>::GetInverse(XForm3& inverse) const
{
    // Each field is computed from its own old value alone, so inverse may be this same object. The
    // transpose undoes m_mRotation only while that is a pure rotation.
    inverse.m_vCenter = m_vCenter;
    inverse.m_mRotation = m_mRotation.Transpose();
    inverse.m_vScale = Wm4::Vector3<Real>(Real(1) / m_vScale[0], Real(1) / m_vScale[1], Real(1) / m_vScale[2]);
    inverse.m_vTranslation = -m_vTranslation;
    inverse.m_bTranslateFirst = !m_bTranslateFirst;
}

template class XForm3<float>;
template class XForm3<double>;

}  // namespace xgm

/*
 * Stores four reals and offers componentwise arithmetic, a scalar product and exact comparison.
 * The fourth component gets no special treatment, so sums and scaling act on alpha just as on the
 * colour, and nothing is clamped to a range.
 */
#pragma once
// Four-component vector of the Wm4 layer (colours: r, g, b, a).

#include "wm4/Wm4Math.h"

namespace Wm4 {

template <class Real>
class Vector4
{
public:
    // All four are zero, so a default colour has alpha 0 and is not opaque black.
    Vector4() : m_afTuple{Real(0), Real(0), Real(0), Real(0)} {}
    Vector4(Real fX, Real fY, Real fZ, Real fW) : m_afTuple{fX, fY, fZ, fW} {}

    operator const Real*() const { return m_afTuple; }
    operator Real*() { return m_afTuple; }
    Real operator[](int i) const { return m_afTuple[i]; }
    Real& operator[](int i) { return m_afTuple[i]; }
    Real X() const { return m_afTuple[0]; }
    Real& X() { return m_afTuple[0]; }
    Real Y() const { return m_afTuple[1]; }
    Real& Y() { return m_afTuple[1]; }
    Real Z() const { return m_afTuple[2]; }
    Real& Z() { return m_afTuple[2]; }
    Real W() const { return m_afTuple[3]; }
    Real& W() { return m_afTuple[3]; }

    bool operator==(const Vector4& v) const
    {
        return m_afTuple[0] == v[0] && m_afTuple[1] == v[1] && m_afTuple[2] == v[2] && m_afTuple[3] == v[3];
    }
    bool operator!=(const Vector4& v) const { return !(*this == v); }

    Vector4 operator+(const Vector4& v) const
    {
        // Adding (1, 0, 0, 1) and (0, 1, 0, 1) gives (1, 1, 0, 2): a caller that wants alpha
        // within 0 to 1 has to bring it back itself.
        return Vector4(m_afTuple[0] + v[0], m_afTuple[1] + v[1], m_afTuple[2] + v[2], m_afTuple[3] + v[3]);
    }
    Vector4 operator-(const Vector4& v) const
    {
        return Vector4(m_afTuple[0] - v[0], m_afTuple[1] - v[1], m_afTuple[2] - v[2], m_afTuple[3] - v[3]);
    }
    // The factor stands on the right; there is no free operator for f * v here.
    Vector4 operator*(Real f) const
    {
        return Vector4(f * m_afTuple[0], f * m_afTuple[1], f * m_afTuple[2], f * m_afTuple[3]);
    }
    Real Dot(const Vector4& v) const
    {
        return m_afTuple[0] * v[0] + m_afTuple[1] * v[1] + m_afTuple[2] * v[2] + m_afTuple[3] * v[3];
    }

    static const Vector4 ZERO;
    static const Vector4 ONE;

private:
    Real m_afTuple[4];
};

template <class Real> const Vector4<Real> Vector4<Real>::ZERO(Real(0), Real(0), Real(0), Real(0));
template <class Real> const Vector4<Real> Vector4<Real>::ONE(Real(1), Real(1), Real(1), Real(1));

typedef Vector4<float> Vector4f;
typedef Vector4<double> Vector4d;

}  // namespace Wm4

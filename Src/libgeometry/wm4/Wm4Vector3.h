/*
 * Gives three reals the arithmetic of a small value type, with exact comparison, lengths and two
 * cross products. SquaredLength feeds Length, Length feeds Normalize, and UnitCross chains Cross
 * and Normalize, so the zero rule of Normalize reaches up to UnitCross. Nothing but the components
 * is stored, and a write through an accessor or the raw pointer is at once visible to these
 * methods.
 */
#pragma once
// Three-component vector of the Wm4 layer: x, y, z of the real type, nothing else.

#include "wm4/Wm4Math.h"

namespace Wm4 {

template <class Real>
class Vector3
{
public:
    Vector3() : m_afTuple{Real(0), Real(0), Real(0)} {}
    Vector3(Real fX, Real fY, Real fZ) : m_afTuple{fX, fY, fZ} {}
    explicit Vector3(const Real* afTuple) : m_afTuple{afTuple[0], afTuple[1], afTuple[2]} {}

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

    bool operator==(const Vector3& v) const
    {
        // Exact comparison without tolerance: 0 equals -0, and a vector holding NaN is unequal
        // even to itself.
        return m_afTuple[0] == v[0] && m_afTuple[1] == v[1] && m_afTuple[2] == v[2];
    }
    bool operator!=(const Vector3& v) const { return !(*this == v); }
    // Lexicographic order (x, then y, then z), for sorted containers.
    bool operator<(const Vector3& v) const
    {
        // The first component that differs decides: (1, 2, 9) comes before (1, 3, 0) on y. A NaN
        // component would break the strict order that sorted containers rely on.
        if (m_afTuple[0] != v[0]) return m_afTuple[0] < v[0];
        if (m_afTuple[1] != v[1]) return m_afTuple[1] < v[1];
        return m_afTuple[2] < v[2];
    }

    Vector3 operator+(const Vector3& v) const
    {
        return Vector3(m_afTuple[0] + v[0], m_afTuple[1] + v[1], m_afTuple[2] + v[2]);
    }
    Vector3 operator-(const Vector3& v) const
    {
        return Vector3(m_afTuple[0] - v[0], m_afTuple[1] - v[1], m_afTuple[2] - v[2]);
    }
    Vector3 operator*(Real f) const { return Vector3(f * m_afTuple[0], f * m_afTuple[1], f * m_afTuple[2]); }
    Vector3 operator/(Real f) const
    {
        if (f != Real(0)) {
            const Real fInv = Real(1) / f;
            return Vector3(fInv * m_afTuple[0], fInv * m_afTuple[1], fInv * m_afTuple[2]);
        }
        return Vector3(Math<Real>::MAX_REAL, Math<Real>::MAX_REAL, Math<Real>::MAX_REAL);
    }
    Vector3 operator-() const { return Vector3(-m_afTuple[0], -m_afTuple[1], -m_afTuple[2]); }

    Vector3& operator+=(const Vector3& v)
    {
        m_afTuple[0] += v[0]; m_afTuple[1] += v[1]; m_afTuple[2] += v[2];
        return *this;
    }
    Vector3& operator-=(const Vector3& v)
    {
        m_afTuple[0] -= v[0]; m_afTuple[1] -= v[1]; m_afTuple[2] -= v[2];
        return *this;
    }
    Vector3& operator*=(Real f)
    {
        m_afTuple[0] *= f; m_afTuple[1] *= f; m_afTuple[2] *= f;
        return *this;
    }
    Vector3& operator/=(Real f) { *this = *this / f; return *this; }

    Real Length() const { return std::sqrt(SquaredLength()); }
    Real SquaredLength() const
    {
        return m_afTuple[0] * m_afTuple[0] + m_afTuple[1] * m_afTuple[1] + m_afTuple[2] * m_afTuple[2];
    }
    Real Dot(const Vector3& v) const { return m_afTuple[0] * v[0] + m_afTuple[1] * v[1] + m_afTuple[2] * v[2]; }

    // Returns the previous length. Vectors not longer than ZERO_TOLERANCE become zero.
    Real Normalize()
    {
        const Real fLength = Length();
        if (fLength > Math<Real>::ZERO_TOLERANCE) {
            const Real fInv = Real(1) / fLength;
            m_afTuple[0] *= fInv;
            m_afTuple[1] *= fInv;
            m_afTuple[2] *= fInv;
        } else {
            m_afTuple[0] = m_afTuple[1] = m_afTuple[2] = Real(0);
            return Real(0);
        }
        return fLength;
    }

    // Right-handed: UNIT_X.Cross(UNIT_Y) gives (0*0 - 0*1, 0*0 - 1*0, 1*1 - 0*0) = (0, 0, 1).
    // Swapping the operands flips the sign, and parallel vectors give zero.
    Vector3 Cross(const Vector3& v) const
    {
        return Vector3(m_afTuple[1] * v[2] - m_afTuple[2] * v[1],
                       m_afTuple[2] * v[0] - m_afTuple[0] * v[2],
                       m_afTuple[0] * v[1] - m_afTuple[1] * v[0]);
    }
    // The length of the cross product is dropped, so parallel or very short operands show up as a
    // zero result, which callers must test before using it as a direction.
    Vector3 UnitCross(const Vector3& v) const
    {
        Vector3 kCross = Cross(v);
        kCross.Normalize();
        return kCross;
    }

    static const Vector3 ZERO;
    static const Vector3 UNIT_X;
    static const Vector3 UNIT_Y;
    static const Vector3 UNIT_Z;
    static const Vector3 ONE;

private:
    Real m_afTuple[3];
};

// Real is deduced from both arguments, so the factor must have the vector's exact type: 2.0f * v
// for a Vector3f, not 2 * v.
template <class Real>
inline Vector3<Real> operator*(Real f, const Vector3<Real>& v)
{
    return v * f;
}

// Being static members of a template, these may be defined in a header that several sources
// include. Their order against other static objects is not fixed, so static initialisers elsewhere
// should not read them.
template <class Real> const Vector3<Real> Vector3<Real>::ZERO(Real(0), Real(0), Real(0));
template <class Real> const Vector3<Real> Vector3<Real>::UNIT_X(Real(1), Real(0), Real(0));
template <class Real> const Vector3<Real> Vector3<Real>::UNIT_Y(Real(0), Real(1), Real(0));
template <class Real> const Vector3<Real> Vector3<Real>::UNIT_Z(Real(0), Real(0), Real(1));
template <class Real> const Vector3<Real> Vector3<Real>::ONE(Real(1), Real(1), Real(1));

typedef Vector3<float> Vector3f;
typedef Vector3<double> Vector3d;

}  // namespace Wm4

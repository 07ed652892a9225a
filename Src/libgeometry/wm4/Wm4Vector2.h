/*
 * Holds a pair of reals and gives value arithmetic, exact comparison and lengths on it. The
 * operators that return a new vector leave their operands alone, while the compound ones and
 * Normalize write in place. No length is cached, so a write through an index, X(), Y() or the raw
 * pointer needs no follow-up call. Length and Normalize both rest on SquaredLength.
 */
#pragma once
// Two-component vector of the Wm4 layer: x, y of the real type, nothing else.

#include "wm4/Wm4Math.h"

namespace Wm4 {

template <class Real>
class Vector2
{
public:
    Vector2() : m_afTuple{Real(0), Real(0)} {}
    Vector2(Real fX, Real fY) : m_afTuple{fX, fY} {}
    explicit Vector2(const Real* afTuple) : m_afTuple{afTuple[0], afTuple[1]} {}

    // Lets a vector pass where an array of two reals is expected. The pointer leads into the
    // object itself, so it is valid just as long as the vector lives, and the index operators do
    // no range check.
    operator const Real*() const { return m_afTuple; }
    operator Real*() { return m_afTuple; }
    Real operator[](int i) const { return m_afTuple[i]; }
    Real& operator[](int i) { return m_afTuple[i]; }
    Real X() const { return m_afTuple[0]; }
    Real& X() { return m_afTuple[0]; }
    Real Y() const { return m_afTuple[1]; }
    Real& Y() { return m_afTuple[1]; }

    bool operator==(const Vector2& v) const { return m_afTuple[0] == v[0] && m_afTuple[1] == v[1]; }
    bool operator!=(const Vector2& v) const { return !(*this == v); }
    // Lexicographic order (x first), for sorted containers.
    bool operator<(const Vector2& v) const
    {
        // (1, 5) comes before (2, 0) because x decides, and before (1, 7) because y breaks the
        // tie.
        return m_afTuple[0] < v[0] || (m_afTuple[0] == v[0] && m_afTuple[1] < v[1]);
    }

    Vector2 operator+(const Vector2& v) const { return Vector2(m_afTuple[0] + v[0], m_afTuple[1] + v[1]); }
    Vector2 operator-(const Vector2& v) const { return Vector2(m_afTuple[0] - v[0], m_afTuple[1] - v[1]); }
    Vector2 operator*(Real f) const { return Vector2(f * m_afTuple[0], f * m_afTuple[1]); }
    Vector2 operator/(Real f) const
    {
        if (f != Real(0)) {
            const Real fInv = Real(1) / f;
            return Vector2(fInv * m_afTuple[0], fInv * m_afTuple[1]);
        }
        // A zero divisor yields MAX_REAL in both components, whatever their signs, instead of
        // infinity or NaN; operator/= inherits this.
        return Vector2(Math<Real>::MAX_REAL, Math<Real>::MAX_REAL);
    }
    Vector2 operator-() const { return Vector2(-m_afTuple[0], -m_afTuple[1]); }

    Vector2& operator+=(const Vector2& v) { m_afTuple[0] += v[0]; m_afTuple[1] += v[1]; return *this; }
    Vector2& operator-=(const Vector2& v) { m_afTuple[0] -= v[0]; m_afTuple[1] -= v[1]; return *this; }
    Vector2& operator*=(Real f) { m_afTuple[0] *= f; m_afTuple[1] *= f; return *this; }
    Vector2& operator/=(Real f) { *this = *this / f; return *this; }

    Real Length() const { return std::sqrt(SquaredLength()); }
    Real SquaredLength() const { return m_afTuple[0] * m_afTuple[0] + m_afTuple[1] * m_afTuple[1]; }
    Real Dot(const Vector2& v) const { return m_afTuple[0] * v[0] + m_afTuple[1] * v[1]; }

    // Returns the previous length. Vectors not longer than ZERO_TOLERANCE become zero.
    Real Normalize()
    {
        const Real fLength = Length();
        if (fLength > Math<Real>::ZERO_TOLERANCE) {
            // (3, 4) has length 5, so both components are scaled by 0.2 to (0.6, 0.8) and 5 is
            // returned.
            const Real fInv = Real(1) / fLength;
            m_afTuple[0] *= fInv;
            m_afTuple[1] *= fInv;
        } else {
            // A NaN length also lands here, since its comparison is false. Callers can test the
            // returned 0 to learn that no direction is left.
            m_afTuple[0] = Real(0);
            m_afTuple[1] = Real(0);
            return Real(0);
        }
        return fLength;
    }

    // (y, -x): the vector turned clockwise by 90 degrees.
    Vector2 Perp() const { return Vector2(m_afTuple[1], -m_afTuple[0]); }
    // Perp dot product: x*v.y - y*v.x.
    Real DotPerp(const Vector2& v) const { return m_afTuple[0] * v[1] - m_afTuple[1] * v[0]; }

    static const Vector2 ZERO;
    static const Vector2 UNIT_X;
    static const Vector2 UNIT_Y;
    static const Vector2 ONE;

private:
    Real m_afTuple[2];
};

template <class Real>
inline Vector2<Real> operator*(Real f, const Vector2<Real>& v)
{
    return v * f;
}

template <class Real> const Vector2<Real> Vector2<Real>::ZERO(Real(0), Real(0));
template <class Real> const Vector2<Real> Vector2<Real>::UNIT_X(Real(1), Real(0));
template <class Real> const Vector2<Real> Vector2<Real>::UNIT_Y(Real(0), Real(1));
template <class Real> const Vector2<Real> Vector2<Real>::ONE(Real(1), Real(1));

typedef Vector2<float> Vector2f;
typedef Vector2<double> Vector2d;

}  // namespace Wm4

#pragma once
// The double-precision 3-vector of the cross-section strength analysis.
// Division by a magnitude below 1e-16 leaves the vector unchanged instead of
// producing infinities; normalise has no zero guard.

#include <cmath>

namespace xgm {

class CVector3D
{
public:
    double x = 0.0, y = 0.0, z = 0.0;

    CVector3D() = default;
    CVector3D(double fx, double fy, double fz) : x(fx), y(fy), z(fz) {}

    CVector3D operator+(const CVector3D& b) const { return {x + b.x, y + b.y, z + b.z}; }
    CVector3D operator-(const CVector3D& b) const { return {x - b.x, y - b.y, z - b.z}; }
    CVector3D operator-() const { return {-x, -y, -z}; }
    CVector3D operator*(double s) const { return {x * s, y * s, z * s}; }
    friend CVector3D operator*(double s, const CVector3D& a) { return a * s; }
    CVector3D operator/(double s) const
    {
        if (std::abs(s) < 1e-16) {
            return *this;
        }
        return {x / s, y / s, z / s};
    }
    CVector3D& operator+=(const CVector3D& b) { x += b.x; y += b.y; z += b.z; return *this; }
    CVector3D& operator-=(const CVector3D& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    CVector3D& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    CVector3D& operator/=(double s)
    {
        if (std::abs(s) >= 1e-16) {
            x /= s; y /= s; z /= s;
        }
        return *this;
    }

    double SquaredLength() const { return x * x + y * y + z * z; }
    double Length() const { return std::sqrt(SquaredLength()); }
    // Divides by the length and returns it.
    double Normalize()
    {
        const double fLength = Length();
        x /= fLength; y /= fLength; z /= fLength;
        return fLength;
    }
    void SetZero() { x = y = z = 0.0; }
};

inline double Dot(const CVector3D& a, const CVector3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline CVector3D Cross(const CVector3D& a, const CVector3D& b)
{
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Signed volume of the tetrahedron (a, b, c, d).
inline double TetVolume(const CVector3D& a, const CVector3D& b, const CVector3D& c, const CVector3D& d)
{
    return Dot(b - a, Cross(c - a, d - a)) / 6.0;
}

}  // namespace xgm

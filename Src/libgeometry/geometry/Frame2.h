#pragma once
// A coordinate frame in the plane: an origin and two unit axes.
//
// As in Frame3, the axes are kept as two vectors and as the columns of a
// row-major 2x2 rotation matrix (entry (r, c) at index 2r + c), and every
// operation rewrites both.

#include <array>

#include "wm4/Wm4Vector2.h"

namespace xgm {

template <class Real>
class Frame3;

template <class Real>
class Frame2
{
public:
    // Row-major 2x2 matrix: { m00, m01, m10, m11 }.
    typedef std::array<Real, 4> Matrix;

    // Origin (0, 0), axes unit X and Y.
    Frame2();
    explicit Frame2(const Wm4::Vector2<Real>& vOrigin);

    // Normalises both vectors (a too-short one becomes (0, 0)) and stores them as
    // the axes; they are not made perpendicular.
    void SetAxes(const Wm4::Vector2<Real>& vX, const Wm4::Vector2<Real>& vY);

    // New X = M X, new Y = M Y; with bNormalize each is normalised (not made
    // perpendicular).
    void Rotate(const Matrix& M, bool bNormalize);

    // The in-plane orientation of a 3-D frame: the rotation that turns its Z
    // axis onto unit Z, applied to its X and Y axes, keeps their (x, y) parts.
    // The origin stays.
    void SetFromFrame3(const Frame3<Real>& frame);

    // Angle in radians between this frame's X axis and frame's X axis, in
    // [0, pi]; negative when frame's X lies counter-clockwise of this one.
    Real SignedAngle(const Frame2& frame) const;

    // In place: world direction to local coordinates (v.X, v.Y), and back
    // (v.x X + v.y Y).
    void ToFrameV(Wm4::Vector2<Real>& v) const;
    void FromFrameV(Wm4::Vector2<Real>& v) const;

    // Origin = p, or origin += p with bRelative.
    void SetOrigin(const Wm4::Vector2<Real>& p, bool bRelative = false);

    // Axis 0 or 1.
    Wm4::Vector2<Real> GetAxis(int nAxis) const;
    Wm4::Vector2<Real> GetAxisX() const { return m_vAxes[0]; }
    Wm4::Vector2<Real> GetAxisY() const { return m_vAxes[1]; }

    const Wm4::Vector2<Real>& GetOrigin() const { return m_vOrigin; }
    const Matrix& GetRotation() const { return m_mRotation; }

private:
    void StoreAxes(const Wm4::Vector2<Real>& vX, const Wm4::Vector2<Real>& vY);

    Wm4::Vector2<Real> m_vOrigin;
    Matrix m_mRotation;
    Wm4::Vector2<Real> m_vAxes[2];
};

extern template class Frame2<float>;
extern template class Frame2<double>;

typedef Frame2<float> Frame2f;
typedef Frame2<double> Frame2d;

// Perp dot product a.x b.y - a.y b.x (the z of the 3-D cross product).
double DotPerp(const Wm4::Vector2<double>& a, const Wm4::Vector2<double>& b);

}  // namespace xgm

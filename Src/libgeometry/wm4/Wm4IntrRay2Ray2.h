#pragma once
// Intersection of two 2-D rays.

#include "wm4/Wm4Ray2.h"

namespace Wm4 {

// Ray 0 is P0 + s*D0 and ray 1 is P1 + t*D1 (s, t >= 0), directions of unit
// length. The directions count as parallel when |D0.DotPerp(D1)| is not above
// Math<Real>::ZERO_TOLERANCE (1e-6 float, 1e-12 double). The intersection set:
//   IT_EMPTY,   quantity 0:       the rays do not meet (parallel and apart, or
//                                 the lines cross behind an origin);
//   IT_POINT,   quantity 1:       one point, GetPoint(0);
//   IT_SEGMENT, quantity 2:       collinear rays pointing at each other overlap
//                                 between the two origins, GetPoint(0) = P0 and
//                                 GetPoint(1) = P1;
//   IT_RAY,     quantity INT_MAX: collinear rays pointing the same way overlap in
//                                 the ray from the origin further along,
//                                 GetPoint(0), in direction D0.
template <class Real>
class IntrRay2Ray2
{
public:
    enum { IT_EMPTY = 0, IT_POINT = 1, IT_SEGMENT = 2, IT_RAY = 3 };

    // Copies both rays; the query does not refer back to the caller's values.
    IntrRay2Ray2(const Ray2<Real>& rkRay0, const Ray2<Real>& rkRay1);

    const Ray2<Real>& GetRay0() const { return m_kRay0; }
    const Ray2<Real>& GetRay1() const { return m_kRay1; }

    // Test sets the intersection type and quantity; Find also sets the points.
    // Both return true when the rays meet.
    bool Test();
    bool Find();

    int GetIntersectionType() const { return m_iIntersectionType; }
    int GetQuantity() const { return m_iQuantity; }
    // i is 0 or 1; points that the last Find did not set are zero.
    const Vector2<Real>& GetPoint(int i) const { return m_akPoint[i]; }

private:
    Ray2<Real> m_kRay0, m_kRay1;
    int m_iIntersectionType = IT_EMPTY;
    int m_iQuantity = 0;
    Vector2<Real> m_akPoint[2];
};

extern template class IntrRay2Ray2<float>;
extern template class IntrRay2Ray2<double>;

typedef IntrRay2Ray2<float> IntrRay2Ray2f;
typedef IntrRay2Ray2<double> IntrRay2Ray2d;

}  // namespace Wm4

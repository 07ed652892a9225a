#pragma once
// Intersection of a ray with a solid triangle.

#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Triangle3.h"

namespace Wm4 {

// The hit is origin + t * direction = b0 * V0 + b1 * V1 + b2 * V2 with t >= 0
// and every b_i >= 0 (edges and corners count as hits).
//
// A ray that runs parallel to the triangle's plane, or a triangle of zero area,
// gives no hit. "Parallel" is judged by the angle between the direction and the
// plane, |cos| <= ZERO_TOLERANCE, not by the unnormalised triple product: the
// answer must not depend on the size of the triangle (a mesh of millimetre
// triangles has normals of length 1e-6 that an absolute threshold would reject).
template <class Real>
class IntrRay3Triangle3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    IntrRay3Triangle3(const Ray3<Real>& rkRay, const Triangle3<Real>& rkTriangle);

    const Ray3<Real>& GetRay() const { return m_kRay; }
    const Triangle3<Real>& GetTriangle() const { return m_kTriangle; }

    // Whether the ray meets the triangle.
    bool Test();
    // The same, also computing the ray parameter and barycentric coordinates
    // of the hit, read through the accessors below after a true result.
    bool Find();

    Real GetRayT() const { return m_fRayT; }
    Real GetTriB0() const { return m_fTriB0; }
    Real GetTriB1() const { return m_fTriB1; }
    Real GetTriB2() const { return m_fTriB2; }

private:
    Ray3<Real> m_kRay;
    Triangle3<Real> m_kTriangle;
    Real m_fRayT = Real(0);
    Real m_fTriB0 = Real(0), m_fTriB1 = Real(0), m_fTriB2 = Real(0);
};

extern template class IntrRay3Triangle3<float>;
extern template class IntrRay3Triangle3<double>;

typedef IntrRay3Triangle3<float> IntrRay3Triangle3f;
typedef IntrRay3Triangle3<double> IntrRay3Triangle3d;

}  // namespace Wm4

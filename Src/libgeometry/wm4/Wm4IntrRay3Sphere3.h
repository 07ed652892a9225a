#pragma once
// Intersection of a ray with the surface of a sphere.

#include "wm4/Wm4Ray3.h"
#include "wm4/Wm4Sphere3.h"

namespace Wm4 {

// The ray's direction must be unit length (as every Ray3's): the ray
// parameters are distances along it.
//
// A ray that starts outside the sphere meets it in two points (nearest
// first), in one where it only touches it, or not at all; one that starts
// inside or on it meets it in exactly one point, where it leaves.
template <class Real>
class IntrRay3Sphere3
{
public:
    // Copies both objects; the query does not refer back to the caller's values.
    IntrRay3Sphere3(const Ray3<Real>& rkRay, const Sphere3<Real>& rkSphere);

    const Ray3<Real>& GetRay() const { return m_kRay; }
    const Sphere3<Real>& GetSphere() const { return m_kSphere; }

    // Whether the ray meets the sphere.
    bool Test();
    // The same, also computing the points, read through the accessors below.
    bool Find();

    // 0, 1 or 2 after Find.
    int GetQuantity() const { return m_iQuantity; }
    // i < GetQuantity(), in the order of their ray parameters.
    const Vector3<Real>& GetPoint(int i) const { return m_akPoint[i]; }
    Real GetRayParameter(int i) const { return m_afRayParameter[i]; }

private:
    Ray3<Real> m_kRay;
    Sphere3<Real> m_kSphere;
    int m_iQuantity = 0;
    Vector3<Real> m_akPoint[2];
    Real m_afRayParameter[2] = {Real(0), Real(0)};
};

extern template class IntrRay3Sphere3<float>;
extern template class IntrRay3Sphere3<double>;

typedef IntrRay3Sphere3<float> IntrRay3Sphere3f;
typedef IntrRay3Sphere3<double> IntrRay3Sphere3d;

}  // namespace Wm4

#pragma once
// Least-squares plane through a point set, distances measured orthogonally to
// the plane.

#include "wm4/Wm4Plane3.h"
#include "wm4/Wm4Vector3.h"

namespace Wm4 {

// The plane through the points' mean whose unit normal is the direction of
// least spread (the eigenvector of the smallest eigenvalue of the points'
// covariance). The normal's sign is not fixed. With fewer than one point the
// plane is the default one (zero normal).
template <class Real>
Plane3<Real> OrthogonalPlaneFit3(int iQuantity, const Vector3<Real>* akPoint);

extern template Plane3<float> OrthogonalPlaneFit3<float>(int, const Vector3<float>*);
extern template Plane3<double> OrthogonalPlaneFit3<double>(int, const Vector3<double>*);

}  // namespace Wm4

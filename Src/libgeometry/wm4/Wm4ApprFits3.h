#pragma once
// Least-squares fits and containing boxes of 3-D point sets, and the 3-D
// convex hull (Wm4ConvexHull3.h): the cylinder, sphere and box fits the
// primitive fitting uses. The fits are backed by Wild Magic 5 and work in
// double or float.

#include <vector>

#include "wm4/Wm4Box3.h"
#include "wm4/Wm4ConvexHull3.h"
#include "wm4/Wm4Sphere3.h"
#include "wm4/Wm4Vector3.h"

namespace Wm4 {

// Least-squares cylinder through the points: centre (on the axis, midway along
// the points' extent), unit axis, radius and height (the extent of the points
// along the axis). With bInputsAreInitialGuess the given centre, axis, radius
// and height seed the iteration; otherwise they are outputs only. Returns the
// fit's error (0 for fewer than 1 point, the outputs then unchanged).
template <class Real>
Real CylinderFit3(int iQuantity, const Vector3<Real>* akPoint, Vector3<Real>& rkCenter, Vector3<Real>& rkAxis,
                  Real& rfRadius, Real& rfHeight, bool bInputsAreInitialGuess);

// Least-squares sphere by iteration (at most iMaxIterations), started from the
// algebraic (quadratic) sphere fit's centre. True when it converged; the
// sphere then holds the fit, otherwise the last iterate.
template <class Real>
bool SphereFit3(int iQuantity, const Vector3<Real>* akPoint, int iMaxIterations, Sphere3<Real>& rkSphere);

// The algebraic least-squares sphere (fit of x.x + b.x + c = 0). Returns the
// fit's error.
template <class Real>
Real QuadraticSphereFit3(int iQuantity, const Vector3<Real>* akPoint, Vector3<Real>& rkCenter, Real& rfRadius);

// The axis-aligned box of the points as a Box3 (unit axes X, Y, Z).
template <class Real>
Box3<Real> ContAlignedBox(int iQuantity, const Vector3<Real>* akPoint);

// The box along the axes of the points' Gaussian distribution (centre = mean,
// axes = eigenvectors of the covariance), its extents grown to contain them.
template <class Real>
Box3<Real> ContOrientedBox(int iQuantity, const Vector3<Real>* akPoint);

// The minimum-volume oriented box containing the points, computed with real
// (floating point) predicates and the given epsilon.
template <class Real>
Box3<Real> ContMinBox(int iQuantity, const Vector3<Real>* akPoint, Real fEpsilon);

#define WM4_APPR_FITS_DECL(R)                                                                                          \
    extern template R CylinderFit3<R>(int, const Vector3<R>*, Vector3<R>&, Vector3<R>&, R&, R&, bool);                \
    extern template bool SphereFit3<R>(int, const Vector3<R>*, int, Sphere3<R>&);                                     \
    extern template R QuadraticSphereFit3<R>(int, const Vector3<R>*, Vector3<R>&, R&);                                \
    extern template Box3<R> ContAlignedBox<R>(int, const Vector3<R>*);                                                \
    extern template Box3<R> ContOrientedBox<R>(int, const Vector3<R>*);                                               \
    extern template Box3<R> ContMinBox<R>(int, const Vector3<R>*, R);
WM4_APPR_FITS_DECL(float)
WM4_APPR_FITS_DECL(double)
#undef WM4_APPR_FITS_DECL

}  // namespace Wm4

#pragma once
// Least-squares fits and containing boxes of 3-D point sets, and the 3-D
// convex hull (Wm4ConvexHull3.h): the cylinder, sphere and box fits the
// primitive fitting uses. The cylinder fit and the boxes are backed by Wild
// Magic 5, the sphere fits are our own; all work in double or float.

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

// What the iterative sphere fit found.
enum class SphereFitResult
{
    Converged,     // the sphere holds the fit
    NotConverged,  // the iterations ran out; the sphere holds the last iterate
    NoSphere       // the points determine no sphere; the sphere is unchanged
};

// Points determine no sphere when there are fewer than four of them, when
// they lie in one plane or on one line (four or more distinct points are
// needed: the spheres through points of a plane form a family without bound),
// or when the fit's radius exceeds MaxSphereRadiusToExtent times their extent
// (their largest distance from their mean). A cap of that radius spans about
// 0.1 degrees and rises 1/2000 of its extent above its plane: less than the
// noise of a scan, or the rounding of single-precision coordinates away from
// the origin, can be trusted to show. A larger fit is the artefact of points
// in a plane, and grows without bound as they come nearer one.
constexpr double MaxSphereRadiusToExtent = 1000.0;

// Least-squares sphere (the least sum of squared distances of the points from
// it) by iteration: at most iMaxIterations damped Gauss-Newton steps of its
// centre, started from the algebraic (quadratic) sphere fit's centre.
// Computed in double precision on the points moved to their mean and scaled
// by their extent, so the result does not depend on where the points lie or
// on their size.
template <class Real>
SphereFitResult SphereFit3(int iQuantity, const Vector3<Real>* akPoint, int iMaxIterations, Sphere3<Real>& rkSphere);

// The algebraic least-squares sphere (fit of x.x + b.x + c = 0). Returns the
// fit's error, the mean of (|p - centre|^2 - radius^2)^2 over the points;
// when the points determine no sphere (as for SphereFit3) the largest Real,
// with centre and radius unchanged.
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

#define WM4_APPR_FITS_DECL(R)                                                                          \
    extern template R CylinderFit3<R>(int, const Vector3<R>*, Vector3<R>&, Vector3<R>&, R&, R&, bool); \
    extern template SphereFitResult SphereFit3<R>(int, const Vector3<R>*, int, Sphere3<R>&);           \
    extern template R QuadraticSphereFit3<R>(int, const Vector3<R>*, Vector3<R>&, R&);                 \
    extern template Box3<R> ContAlignedBox<R>(int, const Vector3<R>*);                                 \
    extern template Box3<R> ContOrientedBox<R>(int, const Vector3<R>*);                                \
    extern template Box3<R> ContMinBox<R>(int, const Vector3<R>*, R);
WM4_APPR_FITS_DECL(float)
WM4_APPR_FITS_DECL(double)
#undef WM4_APPR_FITS_DECL

}  // namespace Wm4

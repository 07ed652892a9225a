#pragma once
// Free helpers over the Wm4 value types: triangle measures, vector helpers,
// rotations that align directions, and axis-aligned and oriented box helpers.
//
// Every function is a template over the element type, compiled once in
// VectorUtil.cpp for float and double (boxes also for int, Clamp also for the
// small integer types). Calling a variant that is not listed at the end of this
// file fails at link time.
//
// Precision: TriangleArea, TriangleAspectRatio, TriangleNormal, DistanceL1,
// FrobeniusNorm and RoundDecimals (with decimals) compute float input in double
// and round the result to float. Normalisation uses the Wm4 tolerances (1e-6 for
// float, 1e-12 for double); shorter vectors become the zero vector.

#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Box2.h"
#include "wm4/Wm4Box3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

// ---- Float / double conversions ------------------------------------------------
// Exact widening to double, and rounding back to float element by element.

inline Wm4::Vector3d ToDouble(const Wm4::Vector3f& v) { return Wm4::Vector3d(v[0], v[1], v[2]); }
inline Wm4::Vector3d ToDouble(const Wm4::Vector3d& v) { return v; }
inline Wm4::Vector2d ToDouble(const Wm4::Vector2f& v) { return Wm4::Vector2d(v[0], v[1]); }
inline Wm4::Vector2d ToDouble(const Wm4::Vector2d& v) { return v; }
inline Wm4::AxisAlignedBox3d ToDouble(const Wm4::AxisAlignedBox3f& box)
{
    return Wm4::AxisAlignedBox3d(box.Min[0], box.Max[0], box.Min[1], box.Max[1], box.Min[2], box.Max[2]);
}
inline Wm4::Vector3f ToFloat(const Wm4::Vector3d& v)
{
    return Wm4::Vector3f(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}
// ToFloat for float, identity for double.
template <class Real>
Wm4::Vector3<Real> FromDouble(const Wm4::Vector3d& v)
{
    return Wm4::Vector3<Real>(static_cast<Real>(v[0]), static_cast<Real>(v[1]), static_cast<Real>(v[2]));
}

// ---- Triangle measures -------------------------------------------------------

// Unsigned area.
template <class Real>
Real TriangleArea(const Wm4::Vector3<Real>& v0, const Wm4::Vector3<Real>& v1, const Wm4::Vector3<Real>& v2);
template <class Real>
Real TriangleArea(const Wm4::Vector2<Real>& v0, const Wm4::Vector2<Real>& v1, const Wm4::Vector2<Real>& v2);

// abc / (8 (s-a)(s-b)(s-c)) of the side lengths: 1 for an equilateral triangle,
// unbounded as the triangle flattens (not finite for a degenerate one).
template <class Real>
Real TriangleAspectRatio(const Wm4::Vector3<Real>& v0, const Wm4::Vector3<Real>& v1, const Wm4::Vector3<Real>& v2);
template <class Real>
Real TriangleAspectRatio(const Wm4::Vector2<Real>& v0, const Wm4::Vector2<Real>& v1, const Wm4::Vector2<Real>& v2);

// Barycentric coordinates of p (projected into the triangle's plane in 3-D);
// b2 = 1 - b0 - b1. Not finite for a degenerate triangle.
template <class Real>
void BarycentricCoords(const Wm4::Vector3<Real>& v0, const Wm4::Vector3<Real>& v1, const Wm4::Vector3<Real>& v2,
                       const Wm4::Vector3<Real>& p, Real& b0, Real& b1, Real& b2);
template <class Real>
void BarycentricCoords2(const Wm4::Vector2<Real>& v0, const Wm4::Vector2<Real>& v1, const Wm4::Vector2<Real>& v2,
                        const Wm4::Vector2<Real>& p, Real& b0, Real& b1, Real& b2);

// Unit normal of (v0, v1, v2), from the cross product of the unit edges
// v1 - v0 and v2 - v0; the zero vector for a degenerate or non-finite triangle.
// The area is written to *pArea when given.
template <class Real>
Wm4::Vector3<Real> TriangleNormal(const Wm4::Vector3<Real>& v0, const Wm4::Vector3<Real>& v1,
                                  const Wm4::Vector3<Real>& v2, Real* pArea = nullptr);

// Vertex normals n0..n2 blended with the barycentric coordinates of p, normalised.
template <class Real>
Wm4::Vector3<Real> InterpolateNormal(const Wm4::Vector3<Real>& v0, const Wm4::Vector3<Real>& v1,
                                     const Wm4::Vector3<Real>& v2, const Wm4::Vector3<Real>& n0,
                                     const Wm4::Vector3<Real>& n1, const Wm4::Vector3<Real>& n2,
                                     const Wm4::Vector3<Real>& p);

// True when one angle exceeds 90 degrees (a right angle gives false).
template <class Real>
bool IsObtuse(const Wm4::Vector3<Real>& v0, const Wm4::Vector3<Real>& v1, const Wm4::Vector3<Real>& v2);
template <class Real>
bool IsObtuse2(const Wm4::Vector2<Real>& v0, const Wm4::Vector2<Real>& v1, const Wm4::Vector2<Real>& v2);

template <class Real>
Wm4::AxisAlignedBox3<Real> TriangleBounds(const Wm4::Vector3<Real>& v0, const Wm4::Vector3<Real>& v1,
                                          const Wm4::Vector3<Real>& v2);

// ---- Vectors -----------------------------------------------------------------

template <class Real>
Wm4::Vector2<Real> Normalized(const Wm4::Vector2<Real>& v);
template <class Real>
Wm4::Vector3<Real> Normalized(const Wm4::Vector3<Real>& v);

// Normalised a x b.
template <class Real>
Wm4::Vector3<Real> UnitCross(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b);

// Two unit vectors u, w perpendicular to n and to each other, with u x w = n.
// bIsUnit says n is already unit length.
template <class Real>
void ComputePerpVectors(const Wm4::Vector3<Real>& n, Wm4::Vector3<Real>& u, Wm4::Vector3<Real>& w,
                        bool bIsUnit = false);

// w = the unit part of the hint h perpendicular to n, u = n x w. bIsUnit says
// n and h are already unit length.
template <class Real>
void ComputePerpVectors(const Wm4::Vector3<Real>& n, const Wm4::Vector3<Real>& h, Wm4::Vector3<Real>& u,
                        Wm4::Vector3<Real>& w, bool bIsUnit = false);

// A non-const hint would make ComputePerpVectors(n, h, u, w) ambiguous with the
// direction form (the vector converts to the flag through its pointer cast);
// this exact match sends it to the hint form.
template <class Real>
inline void ComputePerpVectors(const Wm4::Vector3<Real>& n, Wm4::Vector3<Real>& h, Wm4::Vector3<Real>& u,
                               Wm4::Vector3<Real>& w, bool bIsUnit = false)
{
    ComputePerpVectors(n, static_cast<const Wm4::Vector3<Real>&>(h), u, w, bIsUnit);
}

// Signed angle in radians from a to b, both projected into the plane of the
// unit normal n; positive when (a' x b') points along n. A projection of zero
// length is reported through lgASSERT and treated as the zero vector, which
// gives pi/2.
template <class Real>
Real PlaneAngleSigned(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b, const Wm4::Vector3<Real>& n);

// Sum of the absolute component differences.
template <class Real>
Real DistanceL1(const Wm4::Vector2<Real>& a, const Wm4::Vector2<Real>& b);
template <class Real>
Real DistanceL1(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b);

// Sum of the absolute components.
template <class Real>
Real NormL1(const Wm4::Vector2<Real>& v);
template <class Real>
Real NormL1(const Wm4::Vector3<Real>& v);

// True when |a_i - b_i| < fEpsilon for every component.
template <class Real>
bool EpsilonEqual(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b, Real fEpsilon);

// Below the minimum gives the minimum, else above the maximum gives the maximum,
// else the value (so a minimum above the maximum wins, and NaN passes through).
template <class T>
T Clamp(T value, T minValue, T maxValue);

// x rounded to nDecimals decimals. With 0 decimals halves go away from zero;
// otherwise floor(x * 10^n + 0.5) / 10^n (halves go up, also below zero).
// nDecimals outside 0..6 is reported through lgASSERT and clamped to 1..7.
template <class Real>
Real RoundDecimals(Real x, int nDecimals);

// ---- Rotations and matrices ----------------------------------------------------

// Rotation R with R * a along b (a unit length, b any length). Parallel input
// gives the identity, opposite input a half turn about a vector perpendicular to a.
template <class Real>
void ComputeAlignRotation(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b, Wm4::Matrix3<Real>& R);

// Rotation that turns unit Z onto v; with bInverse its inverse (the transpose).
template <class Real>
void ComputeRotationFromZ(const Wm4::Vector3<Real>& v, Wm4::Matrix3<Real>& R, bool bInverse = false);

template <class Real>
Real FrobeniusNorm(const Wm4::Matrix3<Real>& M);

template <class Real>
Real MaxAbsEntry(const Wm4::Matrix3<Real>& M);

// True when MaxAbsEntry(A - B) < fEpsilon.
template <class Real>
bool EpsilonEqual(const Wm4::Matrix3<Real>& A, const Wm4::Matrix3<Real>& B, Real fEpsilon);

// ---- Boxes ---------------------------------------------------------------------
// Integer boxes: side lengths that do not fit in an int saturate at INT_MIN or
// INT_MAX, and centres are computed without overflow.

// Box of nCount points. With no points the box is left empty (every minimum at
// the largest value of the type, every maximum at its negative).
template <class Real>
void ComputeBounds(const Wm4::Vector3<Real>* pPoints, unsigned int nCount, Wm4::AxisAlignedBox3<Real>& box);
template <class Real>
void ComputeBounds(const Wm4::Vector2<Real>* pPoints, unsigned int nCount, Wm4::AxisAlignedBox2<Real>& box);

// (Min + Max) / 2 per axis; integer boxes truncate toward zero.
template <class Real>
Wm4::Vector3<Real> BoxCenter(const Wm4::AxisAlignedBox3<Real>& box);
template <class Real>
Wm4::Vector2<Real> BoxCenter2(const Wm4::AxisAlignedBox2<Real>& box);

// Max - Min.
template <class Real>
Wm4::Vector3<Real> BoxDimensions(const Wm4::AxisAlignedBox3<Real>& box);
template <class Real>
Wm4::Vector2<Real> BoxDimensions(const Wm4::AxisAlignedBox2<Real>& box);

// Max[k] - Min[k].
template <class Real>
Real BoxDimension(const Wm4::AxisAlignedBox3<Real>& box, int k);
template <class Real>
Real BoxDimension2(const Wm4::AxisAlignedBox2<Real>& box, int k);

// Largest side, never below 0.
template <class Real>
Real BoxMaxDimension(const Wm4::AxisAlignedBox3<Real>& box);
template <class Real>
Real BoxMaxDimension2(const Wm4::AxisAlignedBox2<Real>& box);

// Smallest side (negative for an inverted box), at most the type's largest value.
template <class Real>
Real BoxMinDimension(const Wm4::AxisAlignedBox3<Real>& box);
template <class Real>
Real BoxMinDimension(const Wm4::AxisAlignedBox2<Real>& box);

// Box from p - fRadius to p + fRadius on every axis.
template <class Real>
Wm4::AxisAlignedBox3<Real> BoxAroundPoint(const Wm4::Vector3<Real>& p, Real fRadius);

// True when |(p - Center) . Axis[k]| <= Extent[k] on every axis of the oriented
// box (points on the faces are inside).
template <class Real>
bool BoxContains(const Wm4::Box3<Real>& box, const Wm4::Vector3<Real>& p);
template <class Real>
bool BoxContains(const Wm4::Box2<Real>& box, const Wm4::Vector2<Real>& p);

// ---- Compiled variants -----------------------------------------------------------
// Shared between the extern declarations below and the instantiations in
// VectorUtil.cpp, so the two lists cannot drift apart.

#define XGM_VECTORUTIL_REAL_VARIANTS(PREFIX, R)                                                                      \
    PREFIX template R TriangleArea<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&, const Wm4::Vector3<R>&);       \
    PREFIX template R TriangleArea<R>(const Wm4::Vector2<R>&, const Wm4::Vector2<R>&, const Wm4::Vector2<R>&);       \
    PREFIX template R TriangleAspectRatio<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,                         \
                                             const Wm4::Vector3<R>&);                                                \
    PREFIX template R TriangleAspectRatio<R>(const Wm4::Vector2<R>&, const Wm4::Vector2<R>&,                         \
                                             const Wm4::Vector2<R>&);                                                \
    PREFIX template void BarycentricCoords<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,                        \
                                              const Wm4::Vector3<R>&, const Wm4::Vector3<R>&, R&, R&, R&);           \
    PREFIX template void BarycentricCoords2<R>(const Wm4::Vector2<R>&, const Wm4::Vector2<R>&,                       \
                                               const Wm4::Vector2<R>&, const Wm4::Vector2<R>&, R&, R&, R&);          \
    PREFIX template Wm4::Vector3<R> TriangleNormal<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,                \
                                                      const Wm4::Vector3<R>&, R*);                                   \
    PREFIX template Wm4::Vector3<R> InterpolateNormal<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,             \
                                                         const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,             \
                                                         const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,             \
                                                         const Wm4::Vector3<R>&);                                    \
    PREFIX template bool IsObtuse<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&, const Wm4::Vector3<R>&);        \
    PREFIX template bool IsObtuse2<R>(const Wm4::Vector2<R>&, const Wm4::Vector2<R>&, const Wm4::Vector2<R>&);       \
    PREFIX template Wm4::AxisAlignedBox3<R> TriangleBounds<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,        \
                                                              const Wm4::Vector3<R>&);                               \
    PREFIX template Wm4::Vector2<R> Normalized<R>(const Wm4::Vector2<R>&);                                           \
    PREFIX template Wm4::Vector3<R> Normalized<R>(const Wm4::Vector3<R>&);                                           \
    PREFIX template Wm4::Vector3<R> UnitCross<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&);                    \
    PREFIX template void ComputePerpVectors<R>(const Wm4::Vector3<R>&, Wm4::Vector3<R>&, Wm4::Vector3<R>&, bool);    \
    PREFIX template void ComputePerpVectors<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&, Wm4::Vector3<R>&,     \
                                               Wm4::Vector3<R>&, bool);                                              \
    PREFIX template R PlaneAngleSigned<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&, const Wm4::Vector3<R>&);   \
    PREFIX template R DistanceL1<R>(const Wm4::Vector2<R>&, const Wm4::Vector2<R>&);                                 \
    PREFIX template R DistanceL1<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&);                                 \
    PREFIX template R NormL1<R>(const Wm4::Vector2<R>&);                                                             \
    PREFIX template R NormL1<R>(const Wm4::Vector3<R>&);                                                             \
    PREFIX template bool EpsilonEqual<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&, R);                         \
    PREFIX template R RoundDecimals<R>(R, int);                                                                      \
    PREFIX template void ComputeAlignRotation<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&, Wm4::Matrix3<R>&); \
    PREFIX template void ComputeRotationFromZ<R>(const Wm4::Vector3<R>&, Wm4::Matrix3<R>&, bool);                   \
    PREFIX template R FrobeniusNorm<R>(const Wm4::Matrix3<R>&);                                                      \
    PREFIX template R MaxAbsEntry<R>(const Wm4::Matrix3<R>&);                                                        \
    PREFIX template bool EpsilonEqual<R>(const Wm4::Matrix3<R>&, const Wm4::Matrix3<R>&, R);                         \
    PREFIX template Wm4::AxisAlignedBox3<R> BoxAroundPoint<R>(const Wm4::Vector3<R>&, R);                            \
    PREFIX template bool BoxContains<R>(const Wm4::Box3<R>&, const Wm4::Vector3<R>&);                                \
    PREFIX template bool BoxContains<R>(const Wm4::Box2<R>&, const Wm4::Vector2<R>&);

#define XGM_VECTORUTIL_BOX_VARIANTS(PREFIX, R)                                                                       \
    PREFIX template void ComputeBounds<R>(const Wm4::Vector3<R>*, unsigned int, Wm4::AxisAlignedBox3<R>&);          \
    PREFIX template void ComputeBounds<R>(const Wm4::Vector2<R>*, unsigned int, Wm4::AxisAlignedBox2<R>&);          \
    PREFIX template Wm4::Vector3<R> BoxCenter<R>(const Wm4::AxisAlignedBox3<R>&);                                    \
    PREFIX template Wm4::Vector2<R> BoxCenter2<R>(const Wm4::AxisAlignedBox2<R>&);                                   \
    PREFIX template Wm4::Vector3<R> BoxDimensions<R>(const Wm4::AxisAlignedBox3<R>&);                                \
    PREFIX template Wm4::Vector2<R> BoxDimensions<R>(const Wm4::AxisAlignedBox2<R>&);                                \
    PREFIX template R BoxDimension<R>(const Wm4::AxisAlignedBox3<R>&, int);                                          \
    PREFIX template R BoxDimension2<R>(const Wm4::AxisAlignedBox2<R>&, int);                                         \
    PREFIX template R BoxMaxDimension<R>(const Wm4::AxisAlignedBox3<R>&);                                            \
    PREFIX template R BoxMaxDimension2<R>(const Wm4::AxisAlignedBox2<R>&);                                           \
    PREFIX template R BoxMinDimension<R>(const Wm4::AxisAlignedBox3<R>&);                                            \
    PREFIX template R BoxMinDimension<R>(const Wm4::AxisAlignedBox2<R>&);

#define XGM_VECTORUTIL_CLAMP_VARIANT(PREFIX, T) PREFIX template T Clamp<T>(T, T, T);

XGM_VECTORUTIL_REAL_VARIANTS(extern, float)
XGM_VECTORUTIL_REAL_VARIANTS(extern, double)
XGM_VECTORUTIL_BOX_VARIANTS(extern, int)
XGM_VECTORUTIL_BOX_VARIANTS(extern, float)
XGM_VECTORUTIL_BOX_VARIANTS(extern, double)
XGM_VECTORUTIL_CLAMP_VARIANT(extern, char)
XGM_VECTORUTIL_CLAMP_VARIANT(extern, unsigned char)
XGM_VECTORUTIL_CLAMP_VARIANT(extern, short)
XGM_VECTORUTIL_CLAMP_VARIANT(extern, unsigned short)
XGM_VECTORUTIL_CLAMP_VARIANT(extern, int)
XGM_VECTORUTIL_CLAMP_VARIANT(extern, unsigned int)
XGM_VECTORUTIL_CLAMP_VARIANT(extern, float)
XGM_VECTORUTIL_CLAMP_VARIANT(extern, double)

}  // namespace xgm

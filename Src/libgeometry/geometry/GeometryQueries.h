#pragma once
// Small stateless geometric routines shared by the spatial structures and the
// picking code: planes with an origin, Wild Magic's boxes and segments built from
// our own values, point / ray / segment distances to axis-aligned boxes, and a
// slab ray-box test with precomputed inverse direction.
//
// Each routine exists for float and double (IntersectRayBox for float only);
// both are compiled in GeometryQueries.cpp.

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Box3.h"
#include "wm4/Wm4Segment3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

// The plane Normal . p = Constant, with a point of the plane kept as its origin.
template <class Real>
class Plane3
{
public:
    // Normal (0, 0, 1) through the world origin.
    Plane3();
    // The plane through vOrigin with unit normal vNormal (Constant = n . o).
    Plane3(const Wm4::Vector3<Real>& vNormal, const Wm4::Vector3<Real>& vOrigin);
    Plane3(const Wm4::Vector3<Real>& vNormal, Real fConstant, const Wm4::Vector3<Real>& vOrigin);

    // The point of the plane at the same distance from the origin as p, in the
    // direction of p's projection into the plane. Gives the origin when p is
    // (within the type's epsilon) the origin or projects onto it.
    Wm4::Vector3<Real> RotateIntoPlane(const Wm4::Vector3<Real>& p) const;
    // p - (n . p - d) n: the orthogonal projection of p into the plane.
    Wm4::Vector3<Real> ProjectPoint(const Wm4::Vector3<Real>& p) const;

    Wm4::Vector3<Real> Normal;
    Real Constant;
    Wm4::Vector3<Real> Origin;
};

typedef Plane3<float> Plane3f;
typedef Plane3<double> Plane3d;

extern template class Plane3<float>;
extern template class Plane3<double>;

// Centre form of the segment from a to b: centre (a + b) / 2, unit direction,
// extent half the length. Direction and extent are zero for a (near-)zero segment.
template <class Real>
Wm4::Segment3<Real> MakeSegment3(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b);

// The oriented box of an axis-aligned one: its centre, the world axes, half sizes.
template <class Real>
Wm4::Box3<Real> MakeBox3(const Wm4::AxisAlignedBox3<Real>& box);

// 0 inside or on the box, otherwise the Euclidean distance to it.
template <class Real>
Real PointBoxDistance(const Wm4::AxisAlignedBox3<Real>& box, const Wm4::Vector3<Real>& p);

// Distance from the ray origin + t * direction, t >= 0, to the solid box
// (0 when they meet). The direction need not be unit length.
template <class Real>
Real RayBoxDistance(const Wm4::AxisAlignedBox3<Real>& box, const Wm4::Vector3<Real>& vOrigin,
                    const Wm4::Vector3<Real>& vDirection);

// 0 when the bounding box of the segment a-b overlaps the box (touching counts),
// which is a conservative answer for segments that pass near a corner; otherwise
// the exact segment-box distance.
template <class Real>
Real SegmentBoxDistance(const Wm4::AxisAlignedBox3<Real>& box, const Wm4::Vector3<Real>& a,
                        const Wm4::Vector3<Real>& b);

// Slab test of the ray o + t * d against the box. vInvDirection holds 1/d per
// component and nSign[k] is 1 where d[k] is negative, else 0. On an early
// rejection the outputs are untouched; otherwise the entry and exit parameters
// are written and the result is tEntry > 0, so a ray starting inside the box
// (or behind it) reports false.
bool IntersectRayBox(const Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& vOrigin,
                     const Wm4::Vector3f& vInvDirection, const int nSign[3], float& tMin, float& tMax);

#define XGM_GEOMETRYQUERIES_VARIANTS(PREFIX, R)                                                                      \
    PREFIX template Wm4::Segment3<R> MakeSegment3<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&);              \
    PREFIX template Wm4::Box3<R> MakeBox3<R>(const Wm4::AxisAlignedBox3<R>&);                                       \
    PREFIX template R PointBoxDistance<R>(const Wm4::AxisAlignedBox3<R>&, const Wm4::Vector3<R>&);                 \
    PREFIX template R RayBoxDistance<R>(const Wm4::AxisAlignedBox3<R>&, const Wm4::Vector3<R>&,                    \
                                        const Wm4::Vector3<R>&);                                                    \
    PREFIX template R SegmentBoxDistance<R>(const Wm4::AxisAlignedBox3<R>&, const Wm4::Vector3<R>&,                \
                                            const Wm4::Vector3<R>&);

XGM_GEOMETRYQUERIES_VARIANTS(extern, float)
XGM_GEOMETRYQUERIES_VARIANTS(extern, double)

}  // namespace xgm

#pragma once
// Box, triangle and ray overlap predicates, each in a float and a double form.
//
// A triangle is given by its three corners p0, p1, p2; an axis-aligned box by
// its minimum corner, then its maximum corner. Boxes are closed: touching
// counts as overlapping everywhere except in the triangle-triangle test, where
// a contact in a single point does not count.

#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Box2.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

// Separating-axis test of Akenine-Moeller: the nine edge-axis cross products,
// the three box axes, then the triangle's plane. Touching counts.
template <class Real>
bool TestTriangleBoxOverlap(const Wm4::AxisAlignedBox3<Real>& box, const Wm4::Vector3<Real>& p0,
                            const Wm4::Vector3<Real>& p1, const Wm4::Vector3<Real>& p2);
// The same for a box given by its half sizes and centre.
template <class Real>
bool TestTriangleBoxOverlapCentered(const Wm4::Vector3<Real>& vHalfSize, const Wm4::Vector3<Real>& vCenter,
                                    const Wm4::Vector3<Real>& p0, const Wm4::Vector3<Real>& p1,
                                    const Wm4::Vector3<Real>& p2);
// Whether the plane n.x + d = 0 meets the box [-h, h] (a box touching the
// plane with one corner counts).
template <class Real>
bool TestPlaneBoxOverlap(const Wm4::Vector3<Real>& vNormal, Real fOffset, const Wm4::Vector3<Real>& vHalfSize);

// True when the triangles intersect in more than a single point. Coplanar
// triangles are not tested for overlap and never intersect here.
template <class Real>
bool TestTriangleTriangleIntersection(const Wm4::Vector3<Real>& a0, const Wm4::Vector3<Real>& a1,
                                      const Wm4::Vector3<Real>& a2, const Wm4::Vector3<Real>& b0,
                                      const Wm4::Vector3<Real>& b1, const Wm4::Vector3<Real>& b2);

// Closed intervals on every axis, so shared faces overlap. The second box is
// converted to the first box's precision before comparing.
template <class RealA, class RealB>
bool TestBoxBoxOverlap(const Wm4::AxisAlignedBox3<RealA>& boxA, const Wm4::AxisAlignedBox3<RealB>& boxB);

// outer.Min <= inner.Min and inner.Max <= outer.Max on every axis.
template <class Real>
bool TestBoxContainsBox(const Wm4::AxisAlignedBox3<Real>& outer, const Wm4::AxisAlignedBox3<Real>& inner);

// True when the point lies within either slab of the oriented box:
// |(p - c).a0| <= e0 or |(p - c).a1| <= e1. That is a cross-shaped region,
// not the box itself.
template <class Real>
bool TestPointInBox2Slabs(const Wm4::Box2<Real>& box, const Wm4::Vector2<Real>& vPoint);

// Distance between the ray origin + t * direction (t >= 0, unit direction) and
// the segment p-q. fRayParameter is t of the closest point on the ray,
// fSegmentParameter the closest point's signed distance from the segment's
// midpoint towards q. For p = q the segment is the point p (parameter 0).
template <class Real>
Real DistanceRaySegment(const Wm4::Vector3<Real>& vOrigin, const Wm4::Vector3<Real>& vDirection,
                        const Wm4::Vector3<Real>& p, const Wm4::Vector3<Real>& q, Real& fRayParameter,
                        Real& fSegmentParameter);

#define XGM_OVERLAPTESTS_VARIANTS(PREFIX, R)                                                                        \
    PREFIX template bool TestTriangleBoxOverlap<R>(const Wm4::AxisAlignedBox3<R>&, const Wm4::Vector3<R>&,          \
                                                   const Wm4::Vector3<R>&, const Wm4::Vector3<R>&);                 \
    PREFIX template bool TestTriangleBoxOverlapCentered<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,          \
                                                           const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,          \
                                                           const Wm4::Vector3<R>&);                                 \
    PREFIX template bool TestPlaneBoxOverlap<R>(const Wm4::Vector3<R>&, R, const Wm4::Vector3<R>&);                 \
    PREFIX template bool TestTriangleTriangleIntersection<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,        \
                                                             const Wm4::Vector3<R>&, const Wm4::Vector3<R>&,        \
                                                             const Wm4::Vector3<R>&, const Wm4::Vector3<R>&);       \
    PREFIX template bool TestBoxContainsBox<R>(const Wm4::AxisAlignedBox3<R>&, const Wm4::AxisAlignedBox3<R>&);     \
    PREFIX template bool TestPointInBox2Slabs<R>(const Wm4::Box2<R>&, const Wm4::Vector2<R>&);                      \
    PREFIX template R DistanceRaySegment<R>(const Wm4::Vector3<R>&, const Wm4::Vector3<R>&, const Wm4::Vector3<R>&, \
                                            const Wm4::Vector3<R>&, R&, R&);

#define XGM_OVERLAPTESTS_BOXPAIR_VARIANT(PREFIX, RA, RB) \
    PREFIX template bool TestBoxBoxOverlap<RA, RB>(const Wm4::AxisAlignedBox3<RA>&, const Wm4::AxisAlignedBox3<RB>&);

XGM_OVERLAPTESTS_VARIANTS(extern, float)
XGM_OVERLAPTESTS_VARIANTS(extern, double)
XGM_OVERLAPTESTS_BOXPAIR_VARIANT(extern, float, float)
XGM_OVERLAPTESTS_BOXPAIR_VARIANT(extern, float, double)
XGM_OVERLAPTESTS_BOXPAIR_VARIANT(extern, double, float)
XGM_OVERLAPTESTS_BOXPAIR_VARIANT(extern, double, double)

}  // namespace xgm

#pragma once
// Conversions between the Wm4 value types and Wild Magic 5's.
//
// Include this only from .cpp files of the Wm4 layer: it pulls in the Wild
// Magic 5 headers the layer uses, which stay out of every public header.
// Wild Magic 5 keeps the centre of a segment in Center (and its end points in
// P0/P1); our Segment3 keeps the centre in Origin.

// The Wild Magic include folder is a system include path of the library, so
// warnings from its inline code stay quiet.
#include "Wm5Box3.h"
#include "Wm5Circle3.h"
#include "Wm5DistLine3Circle3.h"
#include "Wm5DistLine3Ray3.h"
#include "Wm5DistPoint3Circle3.h"
#include "Wm5DistLine3Box3.h"
#include "Wm5DistPoint3Box3.h"
#include "Wm5DistPoint2Segment2.h"
#include "Wm5DistPoint3Segment3.h"
#include "Wm5DistPoint3Triangle3.h"
#include "Wm5IntrRay2Ray2.h"
#include "Wm5Line3.h"
#include "Wm5Ray3.h"
#include "Wm5Ray2.h"
#include "Wm5Segment2.h"
#include "Wm5Segment3.h"
#include "Wm5Triangle3.h"
#include "Wm5Vector2.h"
#include "Wm5Vector3.h"

#include "wm4/Wm4Box3.h"
#include "wm4/Wm4Circle3.h"
#include "wm4/Wm4Ray2.h"
#include "wm4/Wm4Segment2.h"
#include "wm4/Wm4Segment3.h"
#include "wm4/Wm4Triangle3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace Wm4 {
namespace Wm5Bridge {

template <class Real>
inline Wm5::Vector2<Real> ToWm5(const Vector2<Real>& v)
{
    return Wm5::Vector2<Real>(v[0], v[1]);
}

template <class Real>
inline Wm5::Vector3<Real> ToWm5(const Vector3<Real>& v)
{
    return Wm5::Vector3<Real>(v[0], v[1], v[2]);
}

template <class Real>
inline Vector2<Real> FromWm5(const Wm5::Vector2<Real>& v)
{
    return Vector2<Real>(v.X(), v.Y());
}

template <class Real>
inline Vector3<Real> FromWm5(const Wm5::Vector3<Real>& v)
{
    return Vector3<Real>(v.X(), v.Y(), v.Z());
}

// Wild Magic 5 derives the end points P0 = C - e*D and P1 = C + e*D from the
// centre form in this constructor; its point-segment query reads them.
template <class Real>
inline Wm5::Segment2<Real> ToWm5(const Segment2<Real>& kSegment)
{
    return Wm5::Segment2<Real>(ToWm5(kSegment.Origin), ToWm5(kSegment.Direction), kSegment.Extent);
}

template <class Real>
inline Wm5::Segment3<Real> ToWm5(const Segment3<Real>& kSegment)
{
    return Wm5::Segment3<Real>(ToWm5(kSegment.Origin), ToWm5(kSegment.Direction), kSegment.Extent);
}

template <class Real>
inline Wm5::Triangle3<Real> ToWm5(const Triangle3<Real>& kTriangle)
{
    return Wm5::Triangle3<Real>(ToWm5(kTriangle.V[0]), ToWm5(kTriangle.V[1]), ToWm5(kTriangle.V[2]));
}

template <class Real>
inline Wm5::Box3<Real> ToWm5(const Box3<Real>& kBox)
{
    return Wm5::Box3<Real>(ToWm5(kBox.Center), ToWm5(kBox.Axis[0]), ToWm5(kBox.Axis[1]), ToWm5(kBox.Axis[2]),
                           kBox.Extent[0], kBox.Extent[1], kBox.Extent[2]);
}

template <class Real>
inline Wm5::Ray2<Real> ToWm5(const Ray2<Real>& kRay)
{
    return Wm5::Ray2<Real>(ToWm5(kRay.Origin), ToWm5(kRay.Direction));
}

// Wild Magic 5's circle has the same fields under other names.
template <class Real>
inline Wm5::Circle3<Real> ToWm5(const Circle3<Real>& kCircle)
{
    return Wm5::Circle3<Real>(ToWm5(kCircle.Center), ToWm5(kCircle.U), ToWm5(kCircle.V), ToWm5(kCircle.N),
                              kCircle.Radius);
}

}  // namespace Wm5Bridge
}  // namespace Wm4

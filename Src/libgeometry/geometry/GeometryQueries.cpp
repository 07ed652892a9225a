/*
 * Computes projections onto planes and distances or hits against axis-aligned boxes. Point
 * distance and the slab test work directly on the box's corners, while the ray and segment
 * distances convert their input with MakeBox3 and MakeSegment3 and leave the work to Wild Magic's
 * query objects. Nothing is kept between calls. The template bodies live here, so the
 * instantiations at the end supply the float and double versions that other sources link to.
 */
#include "geometry/GeometryQueries.h"

#include <cmath>

#include "geometry/VectorUtil.h"
#include "wm4/Wm4DistRay3Box3.h"
#include "wm4/Wm4DistSegment3Box3.h"
#include "wm4/Wm4Ray3.h"

namespace xgm {

// ---- Plane3 ---------------------------------------------------------------------------------------

template <class Real>
Plane3<Real>::Plane3() : Normal(Real(0), Real(0), Real(1)), Constant(Real(0)), Origin(Real(0), Real(0), Real(0))
{
}

// Constant is derived once here. Code that later changes Normal or Origin must update Constant
// too, because the projections read the stored value.
template <class Real>
Plane3<Real>::Plane3(const Wm4::Vector3<Real>& vNormal, const Wm4::Vector3<Real>& vOrigin)
    : Normal(vNormal), Constant(vNormal.Dot(vOrigin)), Origin(vOrigin)
{
}

// Takes fConstant as given, without checking it. It has to equal vNormal . vOrigin, or Origin is
// not a point of the plane and RotateIntoPlane measures from the wrong place.
template <class Real>
Plane3<Real>::Plane3(const Wm4::Vector3<Real>& vNormal, Real fConstant, const Wm4::Vector3<Real>& vOrigin)
    : Normal(vNormal), Constant(fConstant), Origin(vOrigin)
{
}

template <class Real>
Wm4::Vector3<Real> Plane3<Real>::RotateIntoPlane(const Wm4::Vector3<Real>& p) const
{
    // The machine epsilon of the type, not the normalisation tolerance: this
    // only guards the division below.
    const Real fTolerance = Wm4::Math<Real>::EPSILON;
    const Real fRadius = (p - Origin).Length();
    if (fRadius < fTolerance) {
        return Origin;
    }
    // Subtracting the signed height along Normal gives the true projection only for a unit normal.
    const Wm4::Vector3<Real> vProjected = p - Normal * (Normal.Dot(p) - Constant);
    const Wm4::Vector3<Real> vInPlane = vProjected - Origin;
    const Real fLength = vInPlane.Length();
    if (fLength < fTolerance) {
        return Origin;
    }
    // Stretches the projected offset back to the original distance. With the plane z = 0 and its
    // origin at zero, p = (3, 0, 4) has radius 5 and projects to (3, 0, 0) with length 3, so the
    // result is (5, 0, 0).
    return Origin + vInPlane * (fRadius / fLength);
}

template <class Real>
Wm4::Vector3<Real> Plane3<Real>::ProjectPoint(const Wm4::Vector3<Real>& p) const
{
    return p - Normal * (Normal.Dot(p) - Constant);
}

template class Plane3<float>;
template class Plane3<double>;

// ---- Boxes and segments -----------------------------------------------------------------------------

template <class Real>
Wm4::Segment3<Real> MakeSegment3(const Wm4::Vector3<Real>& a, const Wm4::Vector3<Real>& b)
{
    Wm4::Vector3<Real> vDirection = b - a;
    // Normalize returns the previous length, or 0 (with a zero vector) for a
    // segment too short to have a direction.
    const Real fLength = vDirection.Normalize();
    // The ends are centre - extent * direction and centre + extent * direction. From (0, 0, 0) to
    // (4, 0, 0) this gives centre (2, 0, 0), direction (1, 0, 0) and extent 2.
    return Wm4::Segment3<Real>((a + b) * Real(0.5), vDirection, fLength * Real(0.5));
}

template <class Real>
Wm4::Box3<Real> MakeBox3(const Wm4::AxisAlignedBox3<Real>& box)
{
    const Wm4::Vector3<Real> vCenter = BoxCenter(box);
    return Wm4::Box3<Real>(vCenter, Wm4::Vector3<Real>::UNIT_X, Wm4::Vector3<Real>::UNIT_Y,
                           Wm4::Vector3<Real>::UNIT_Z, (box.Max[0] - box.Min[0]) * Real(0.5),
                           (box.Max[1] - box.Min[1]) * Real(0.5), (box.Max[2] - box.Min[2]) * Real(0.5));
}

template <class Real>
Real PointBoxDistance(const Wm4::AxisAlignedBox3<Real>& box, const Wm4::Vector3<Real>& p)
{
    Real fSum = Real(0);
    bool bOutside = false;
    for (int k = 0; k < 3; ++k) {
        // An axis on which p lies between the two faces adds nothing. For the box from 0 to 1 on
        // each axis and p = (4, 5, 0.5), the excesses are 3, 4 and 0, so the distance is 5.
        Real fExcess = Real(0);
        if (p[k] < box.Min[k]) {
            fExcess = box.Min[k] - p[k];
        } else if (p[k] > box.Max[k]) {
            fExcess = p[k] - box.Max[k];
        }
        if (fExcess > Real(0)) {
            bOutside = true;
            fSum += fExcess * fExcess;
        }
    }
    return bOutside ? std::sqrt(fSum) : Real(0);
}

template <class Real>
Real RayBoxDistance(const Wm4::AxisAlignedBox3<Real>& box, const Wm4::Vector3<Real>& vOrigin,
                    const Wm4::Vector3<Real>& vDirection)
{
    // Wild Magic's query expects a unit direction; the distance of the ray does
    // not depend on the direction's length.
    Wm4::Vector3<Real> vUnit = vDirection;
    vUnit.Normalize();
    Wm4::DistRay3Box3<Real> query(Wm4::Ray3<Real>(vOrigin, vUnit), MakeBox3(box));
    return query.Get();
}

template <class Real>
Real SegmentBoxDistance(const Wm4::AxisAlignedBox3<Real>& box, const Wm4::Vector3<Real>& a,
                        const Wm4::Vector3<Real>& b)
{
    Wm4::AxisAlignedBox3<Real> segmentBox;
    for (int k = 0; k < 3; ++k) {
        // The ends may come in either order, so they are sorted per axis; the overlap test needs
        // Min <= Max.
        segmentBox.Min[k] = a[k] < b[k] ? a[k] : b[k];
        segmentBox.Max[k] = a[k] < b[k] ? b[k] : a[k];
    }
    // Overlapping bounds are enough for 0. The diagonal from (0, 0, 0) to (4, 4, 0) gives 0 for a
    // box with x in 3..4, y in 0..1 and z = 0, although the segment itself passes about 1.41 away
    // from it.
    if (segmentBox.TestIntersection(box)) {
        return Real(0);
    }
    Wm4::DistSegment3Box3<Real> query(MakeSegment3(a, b), MakeBox3(box));
    return query.Get();
}

bool IntersectRayBox(const Wm4::AxisAlignedBox3f& box, const Wm4::Vector3f& vOrigin,
                     const Wm4::Vector3f& vInvDirection, const int nSign[3], float& tMin, float& tMax)
{
    // bounds[0] is the minimum corner, bounds[1] the maximum corner; the sign
    // picks the near slab plane first (any non-zero sign counts as 1).
    const float* afBounds[2] = {box.Min, box.Max};
    int nNear[3];
    for (int k = 0; k < 3; ++k) {
        nNear[k] = nSign[k] != 0 ? 1 : 0;
    }
    // The running interval starts with the x slab and is narrowed by y and z. For a ray going in
    // -x from x = 5 and a box with x in 1..2, the near plane is 2: entry (2 - 5) * -1 = 3, exit (1
    // - 5) * -1 = 4. With a wrong sign the two would be swapped.
    float fMin = (afBounds[nNear[0]][0] - vOrigin[0]) * vInvDirection[0];
    float fMax = (afBounds[1 - nNear[0]][0] - vOrigin[0]) * vInvDirection[0];
    for (int k = 1; k < 3; ++k) {
        const float fSlabMin = (afBounds[nNear[k]][k] - vOrigin[k]) * vInvDirection[k];
        const float fSlabMax = (afBounds[1 - nNear[k]][k] - vOrigin[k]) * vInvDirection[k];
        // The ray misses when the intervals are disjoint; intervals that just touch still pass.
        // The locals keep tMin and tMax unwritten on this return.
        if (fMin > fSlabMax || fSlabMin > fMax) {
            return false;
        }
        if (fSlabMin > fMin) {
            fMin = fSlabMin;
        }
        if (fSlabMax < fMax) {
            fMax = fSlabMax;
        }
    }
    tMin = fMin;
    tMax = fMax;
    return fMin > 0.0f;
}

// The empty prefix turns the header's extern declarations into definitions. A new function
// template needs an entry in that macro, or its users will not link.
XGM_GEOMETRYQUERIES_VARIANTS(, float)
XGM_GEOMETRYQUERIES_VARIANTS(, double)

}  // namespace xgm

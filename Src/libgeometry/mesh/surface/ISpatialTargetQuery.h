#pragma once
// A shape that geometry can be pulled onto: nearest point, normals, inside
// test and ray intersection, each with a capability query so that a caller can
// tell what the target supports. The base answers every query with false.

#include "wm4/Wm4Vector3.h"

namespace xgm {

class ISpatialTargetQuery
{
public:
    virtual ~ISpatialTargetQuery() {}

    // Makes the target's search structures ready before a batch of queries.
    virtual void Prepare() {}
    // The target point nearest to vPoint, and its unit normal when pNormal is
    // given and HasNormals. fSearchRadius is a hint that targets may ignore.
    virtual bool FindNearestPoint(const Wm4::Vector3f& /*vPoint*/, Wm4::Vector3f& /*vNearest*/, Wm4::Vector3f* /*pNormal*/,
                                  float /*fSearchRadius*/)
    {
        return false;
    }
    // FindNearestPoint and FindRayIntersection fill the normal.
    virtual bool HasNormals() { return false; }
    virtual bool HasInsideTest() { return false; }
    virtual bool IsInside(const Wm4::Vector3f& /*vPoint*/) { return false; }
    virtual bool HasRayIntersection() { return false; }
    // The first hit along the ray, and its unit normal when pNormal is given.
    // The outputs are untouched on a miss.
    virtual bool FindRayIntersection(const Wm4::Vector3f& /*vOrigin*/, const Wm4::Vector3f& /*vDirection*/,
                                     Wm4::Vector3f& /*vHit*/, Wm4::Vector3f* /*pNormal*/)
    {
        return false;
    }
    // Reserved capability queries; no target supports them yet.
    virtual bool HasSignedDistance() { return false; }
    virtual bool HasWindingNumber() { return false; }
};

}  // namespace xgm

#pragma once
// The abstract spatial index over the triangles of one mesh, and the triangle
// predicate that some of its queries consult.
//
// Implementations (the mesh octree, the triangle bounding-volume tree) do not
// watch their mesh: the owner tells them about every triangle it creates,
// moves or deletes, or clears them so that they rebuild on their next use.

#include <vector>

#include "mesh/core/IMesh.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

// A one-operation triangle predicate. Indexes keep only a pointer to it and
// forget it after every change, so a caller sets it again before each
// filtered query.
class ITriangleFilter
{
public:
    virtual ~ITriangleFilter() {}
    // False: the queries that consult the filter skip the triangle.
    virtual bool Accept(unsigned tID) = 0;
};

class IMeshSpatialDS
{
public:
    virtual ~IMeshSpatialDS() {}

    // The order of the virtual operations below is part of the interface.

    virtual void Clear() = 0;
    // Box of the indexed geometry; may build the index first.
    virtual Wm4::AxisAlignedBox3f GetBounds() = 0;
    // Nearest hit of the ray origin + t * direction (t > 0).
    virtual bool FindRayIntersection(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                                     Wm4::Vector3f& vHit, unsigned& tHitID) = 0;
    // Nearest point of the indexed triangles to vPoint.
    virtual bool FindNearestPoint(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vNearest, unsigned& tNearestID) = 0;
    // Takes the listed triangles out of the index.
    virtual void RemoveTriangles(const std::vector<unsigned>& vTriangles) = 0;
    // Files the listed triangles (new ones, or ones whose vertices moved).
    // nMaxID, when given, is at least every listed id.
    virtual void InsertTriangles(const std::vector<unsigned>& vTriangles, unsigned nMaxID = IMesh::InvalidID) = 0;
};

}  // namespace xgm

#pragma once
// Picking of edges and vertices on a surface near a query point, for the tools'
// hover and click handling.
//
// Each function takes its own counted reference to the surface for the length
// of the call and reads the surface's mesh (and, where it says so, its octree,
// which may be built on the way); nobody may edit the mesh meanwhile. A null
// surface finds nothing and writes nothing.

#include <memory>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;

// Searches the boundary edges among the edges of triangle tStart grown nRings
// times by the one-rings of its vertices. On success writes the point of the
// nearest such edge closest to q and, when pEdgeID is given, its id; false,
// with the outputs untouched, when the region has no boundary edge.
bool FindNearestBoundaryEdge(std::shared_ptr<GSurface> pSurface, unsigned tStart, const Wm4::Vector3f& q,
                             Wm4::Vector3f& vNearest, unsigned* pEdgeID, int nRings);
// The same over face-group boundary edges.
bool FindNearestGroupBoundaryEdge(std::shared_ptr<GSurface> pSurface, unsigned tStart, const Wm4::Vector3f& q,
                                  Wm4::Vector3f& vNearest, unsigned* pEdgeID, int nRings);

// The side of triangle tID (a live triangle) nearest to q, sides in corner
// order with the first winning ties: its point closest to q and its edge id.
void FindNearestTriangleEdge(std::shared_ptr<GSurface> pSurface, unsigned tID, const Wm4::Vector3f& q,
                             Wm4::Vector3f& vNearest, unsigned* pEdgeID = nullptr);
// FindNearestTriangleEdge on the triangle the surface's octree finds nearest
// to q (nothing when the octree finds none).
void FindNearestEdge(std::shared_ptr<GSurface> pSurface, const Wm4::Vector3f& q, Wm4::Vector3f& vNearest,
                     unsigned* pEdgeID = nullptr);

// The corner of triangle tID (a live triangle) nearest to q (the first wins ties).
void FindNearestTriangleVertex(std::shared_ptr<GSurface> pSurface, unsigned tID, const Wm4::Vector3f& q,
                               Wm4::Vector3f& vPosition, unsigned* pVertexID = nullptr);
// The vertex the surface's octree finds nearest to q (nothing when it finds none).
void FindNearestVertex(std::shared_ptr<GSurface> pSurface, const Wm4::Vector3f& q, Wm4::Vector3f& vPosition,
                       unsigned* pVertexID = nullptr);

}  // namespace xgm

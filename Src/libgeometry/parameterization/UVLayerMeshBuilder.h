#pragma once
// Builds the UV layer of a mesh that an operation makes triangle by triangle
// from a source mesh with a UV layer of its own (the plane slicer keeps one
// side of a plane this way). Every output triangle either copies a source
// triangle or is a piece of one cut along one or two of its edges. The
// builder gives the output layer one UV vertex per source UV vertex used and
// one per cut point, shares both between neighbouring output triangles, and
// puts each output triangle at the id the operation gave its base triangle,
// in the source triangle's face group.
//
// A cut point is named by the cut base-mesh edge (first and second vertex)
// and the parameter t at which it is cut, measured from the first vertex.
// Where the two triangles beside a cut edge share its UV vertices they share
// the cut vertex, whichever asks first; across a UV seam each side gets its
// own, at the same fraction of its own UV edge.

#include <cstdint>
#include <map>
#include <utility>

#include "mesh/core/IDMap.h"

namespace xgm {

class UVLayerMesh;
class VFTriangleMesh;

class UVLayerMeshBuilder
{
public:
    UVLayerMeshBuilder();
    virtual ~UVLayerMeshBuilder();

    // Binds the output layer (emptied by the caller, so that the requested
    // triangle ids are free) and its base mesh, and forgets the source
    // vertices copied so far. Must come before any triangle operation.
    void Initialize(UVLayerMesh* pUVLayer, VFTriangleMesh* pBaseMesh);

    // Each does nothing when the source layer has no triangle tSource.
    // Output triangle tOut: the source triangle's three UV vertices.
    void CopyTriangle(const UVLayerMesh& sourceLayer, unsigned tSource, unsigned tOut);
    // Output triangle tOut: corner a, corner b, cut point of edge (e0, e1) at t.
    void AppendTriangleTwoCorners(const VFTriangleMesh& sourceMesh, const UVLayerMesh& sourceLayer, unsigned tSource,
                                  unsigned a, unsigned b, unsigned e0, unsigned e1, double t, unsigned tOut);
    // Output triangle tOut: corner a, the cut point of edge (e0, e1) at t0,
    // the cut point of edge (f0, f1) at t1.
    void AppendTriangleOneCorner(const VFTriangleMesh& sourceMesh, const UVLayerMesh& sourceLayer, unsigned tSource,
                                 unsigned a, unsigned e0, unsigned e1, double t0, unsigned f0, unsigned f1, double t1,
                                 unsigned tOut);

    // The output UV vertex of the source triangle's corner at base vertex v
    // (copied on first use); InvalidID when v is no corner of the triangle or
    // either source lacks the triangle.
    unsigned MapCornerVertex(const VFTriangleMesh& sourceMesh, const UVLayerMesh& sourceLayer, unsigned tSource,
                             unsigned v);
    // The output UV vertex of the cut point of edge (e0, e1) at t (clamped to
    // [0, 1]) of the source triangle, made on first use; InvalidID when either
    // source lacks the triangle. An edge end that is no corner of the
    // triangle is taken as corner 2.
    unsigned MapSplitVertex(const VFTriangleMesh& sourceMesh, const UVLayerMesh& sourceLayer, unsigned tSource,
                            unsigned e0, unsigned e1, double t);

private:
    // The output copy of source UV vertex u, made on first use.
    unsigned MapSourceVertex(const UVLayerMesh& sourceLayer, unsigned u);
    // Puts the triangle at tOut in the output layer, in tSource's group.
    void InsertOutputTriangle(const UVLayerMesh& sourceLayer, unsigned tSource, unsigned tOut, unsigned v0,
                              unsigned v1, unsigned v2);

    UVLayerMesh* m_pUVLayer;
    VFTriangleMesh* m_pBaseMesh;
    // Source UV vertex -> output UV vertex.
    IDMap m_VertexMap;
    // (smaller, larger) source UV vertex of a cut edge -> output cut vertex.
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> m_SplitVertexMap;
};

}  // namespace xgm

#pragma once
// A UV layer: texture coordinates that may jump across seams, stored as a
// triangle mesh of their own in the UV plane.
//
// A layer vertex is a point (u, v, 0); a layer triangle has the id of the 3D
// triangle of the base mesh that it textures, and its corner j carries the UV of
// corner j of that triangle. Where the UVs are continuous across a 3D edge the
// two layer triangles share a layer edge; along a seam each side has its own
// layer edge and both are boundary edges of the layer. A layer may lack some
// base triangles (triangles without UVs), so its triangle ids need not be dense.
//
// The layer does not watch its base mesh. Whoever edits the base mesh repeats
// the edit on every layer: whole-mesh edits with the id-map operations below,
// edge splits, flips and collapses with the mirroring operations (see
// UVLayerEditMirror.h for the order they must run in around the base edit).

#include <set>
#include <vector>

#include "mesh/core/IUVSource.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

class IDMap;

class UVLayerMesh : public VFTriangleMesh, public IUVSource
{
public:
    UVLayerMesh();
    // Every id kept (Copy without compaction), and the same base mesh.
    UVLayerMesh(const UVLayerMesh& other);
    UVLayerMesh& operator=(const UVLayerMesh& other);
    // The base mesh is not touched.
    ~UVLayerMesh() override;

    // Not owned; may be null. GetUVVertices, GetUVEdges and CheckConsistency read it.
    void SetBaseMesh(VFTriangleMesh* pBaseMesh) { m_pBaseMesh = pBaseMesh; }
    VFTriangleMesh* GetBaseMesh() const { return m_pBaseMesh; }

    // ---- Building ------------------------------------------------------------

    // Replaces the layer by a seamless copy of the mesh's connectivity: one UV
    // vertex per live mesh vertex (ascending, at the vertex's own UV pair), the
    // triangles at their mesh ids, all in group nGroup.
    void BuildFromVertexUVs(const VFTriangleMesh& mesh, int nGroup);
    // The same with the UV of vertex v taken from vUVs[v]. An array shorter than
    // the mesh's vertex bound is refused (reported; the layer is left empty).
    void BuildFromUVArray(const VFTriangleMesh& mesh, const std::vector<Wm4::Vector2f>& vUVs, int nGroup);

    // ---- Whole-layer edits through id maps -----------------------------------------

    // Vertex and triangle ids are 0 .. n-1 without gaps and every vertex is used;
    // unlike a plain mesh, the triangle ids may have gaps.
    bool IsCompact() const override;

    // Makes this layer a copy of from whose triangle t lands at
    // triangleMap.GetNew(t) (a triangle that does not map is reported and left
    // out). Compact: vertices without edges are dropped and the others appended
    // in ascending order; otherwise every vertex keeps its id. vertexMap
    // receives from's vertex ids -> this layer's.
    virtual void CopyWithIDMaps(const UVLayerMesh& from, IDMap& vertexMap, const IDMap& triangleMap, bool bCompact);
    // Adds from's vertices and triangles to this layer; triangle t lands at
    // triangleMap.GetNew(t) and is skipped when that or one of its vertices does
    // not map, or when the id is taken (reported). A vertex that
    // pFixedVertexMap maps is shared with (or created at) that id here; the
    // others are appended. Groups go through pGroupMap, or without one are
    // shifted by this layer's next group id + 1. vertexMap receives from's ids
    // -> this layer's. Always true.
    virtual bool AppendWithIDMaps(const UVLayerMesh& from, const IDMap& triangleMap, IDMap& vertexMap,
                                  const IDMap* pFixedVertexMap, const IDMap* pGroupMap);
    // Follows a compaction of the base mesh: triangle t moves to
    // triangleMap.GetNew(t) (the base's old -> new map), vertices and edges are
    // renumbered densely in ascending order, and vertexMap receives the vertex
    // renumbering. With bDropBareVertices vertices without triangles go. A layer
    // triangle that does not map, or maps onto the id of another one, cannot
    // follow: it is reported and removed first. True when anything changed.
    bool CompactWithTriangleMap(IDMap& vertexMap, const IDMap& triangleMap, bool bDropBareVertices);

protected:
    // Two faces may name the same three texture corners (an OBJ file's faces,
    // a stamp): the layer's record keeps such twins.
    bool KeepsTwinTriangles() const override { return true; }

public:
    // ---- Queries ---------------------------------------------------------------

    // False unless both are layer triangles sharing a side; otherwise the first
    // side of t0 (corner order 0-1, 1-2, 2-0) that is also a side of t1, as
    // vA = smaller id, vB = larger id.
    bool FindSharedEdge(unsigned t0, unsigned t1, unsigned& vA, unsigned& vB) const;
    // The UV vertex at corner nCorner (0..2) of tID, or InvalidID when the layer
    // has no such triangle (or the corner is out of range).
    unsigned GetUVVertex(unsigned tID, unsigned nCorner) const;
    // Inserts the UV vertex at every corner of every base triangle around the
    // base vertex that holds it (InvalidID for a triangle the layer lacks). Out
    // is not cleared; returns its size. Needs a base mesh.
    unsigned GetUVVertices(unsigned nBaseVertexID, std::set<unsigned>& uvVertices) const;
    // The layer edges of the base edge vA-vB whose (up to two) triangles are t0
    // and t1: 0 when the layer has no UVs along it, 1 for one layer edge, 2 for
    // a seam (two distinct layer edges). Unused outputs are InvalidID. Needs a
    // base mesh.
    int GetUVEdges(unsigned t0, unsigned t1, unsigned vA, unsigned vB, unsigned uvEdges[2]) const;
    // Checks the layer against its base mesh: corners that agree across shared
    // UV sides, edge and triangle records that agree with each other, triangle
    // ids that the base mesh has, seam edges that are layer boundaries. False at
    // the first failure, and without a base mesh.
    bool CheckConsistency() const;

    // ---- IUVSource: the layer answers per triangle only ------------------------------

    bool HasVertexUV(unsigned vID) const override;
    bool GetVertexUV(unsigned vID, Wm4::Vector2f& uv) const override;
    bool HasTriangleUVs(unsigned tID) const override;
    bool GetTriangleUVs(unsigned tID, Wm4::Vector2f uv[3]) const override;

    // ---- Mirroring edits of the base mesh (UVLayerEditMirror.cpp) ----------------------
    // Each finds the layer edge or edges of the base edge through the shared
    // triangle ids and corner positions, then applies the layer's own edit,
    // forcing new triangles onto the ids the base edit used.

    using VFTriangleMesh::CanCollapseEdge;
    using VFTriangleMesh::FlipEdge;
    using VFTriangleMesh::SplitEdge;

    // Repeats a base split. nCount and uvEdges are what GetUVEdges gave for the
    // edge BEFORE the base split. The new UV vertices sit at the midpoints of
    // their layer edges; the new layer triangles take the ids of the base
    // triangles cut from the same triangles. pLayerSplits (two records, may be
    // null) receive the layer's own splits. False when a layer split failed.
    bool SplitEdge(const EdgeSplitInfo& baseSplit, int nCount, const unsigned uvEdges[2],
                   EdgeSplitInfo* pLayerSplits);
    // Repeats a base flip of the edge between baseFlip.tEdge[0] and tEdge[1].
    // False, changing nothing, when the two layer triangles share no side (the
    // base edge is a seam here: seams cannot be flipped).
    bool FlipEdge(const EdgeNbrhood& baseFlip);
    // Before a base collapse: lists the layer edges that must collapse with the
    // base edge (none, one, or one per side of a seam) and whether the layer
    // can collapse them. Changes nothing.
    bool CanCollapseEdge(const EdgeCollapseInfo& baseCollapse, std::vector<unsigned>& uvEdges) const;
    // After the base collapse: collapses the listed layer edges with the base
    // record, so each side keeps the UV vertex at its own kept corner. The
    // second side of a seam is looked up again from its triangle's corners
    // (the first side's collapse may have re-wired it where the seam ends).
    void CollapseEdges(const EdgeCollapseInfo& baseCollapse, const std::vector<unsigned>& uvEdges);

private:
    VFTriangleMesh* m_pBaseMesh;
};

}  // namespace xgm

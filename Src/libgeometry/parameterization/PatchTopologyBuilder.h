#pragma once
// Fills and keeps up to date the face-group patch graph (PatchTopology) of a
// surface. The graph itself floods patches and traces curves; the builder
// decides which mesh elements seed them, which old elements are dropped, and
// reports what changed.
//
// RebuildAll makes the graph again from the whole mesh: one patch per face
// group (seeded at the group's lowest triangle id), a patch vertex at every
// mesh vertex where three or more groups meet or where a group border reaches
// the mesh boundary, and one curve per chain of border edges, traced once
// from its lowest edge id. UpdateWithinBounds replaces only what lies in a
// box: the triangles the surface's octree finds in it and the graph elements
// whose bounds meet it. A caller that moved vertices passes a box that holds
// their old and new positions.
//
// A builder holds nothing between calls; make one per call. Everything runs
// on the calling thread; nothing else may change the mesh, its octree or the
// graph meanwhile (the box query may build the octree).

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "mesh/surface/PatchTopology.h"

namespace xgm {

class GSurface;
class VFTriangleMesh;

// The graph's own element ids (not mesh ids) that a rebuild or update
// removed, kept or refilled, and added.
struct PatchTopologyUpdateResult
{
    PatchTopologyUpdateResult();
    ~PatchTopologyUpdateResult();

    std::set<uint32_t> vRemovedFaces;
    std::set<uint32_t> vUpdatedFaces;
    std::set<uint32_t> vAddedFaces;
    std::set<uint32_t> vRemovedEdges;
    std::set<uint32_t> vUpdatedEdges;
    std::set<uint32_t> vAddedEdges;
    std::set<uint32_t> vRemovedVertices;
    std::set<uint32_t> vUpdatedVertices;
    std::set<uint32_t> vAddedVertices;
};

// The graph elements found in a box.
using PatchTopologyElements = PatchTopology::BoundsQueryResult;

class PatchTopologyBuilder
{
public:
    PatchTopologyBuilder(std::shared_ptr<GSurface> pSurface, std::shared_ptr<PatchTopology> pTopology);

    // The graph made again from the whole mesh; the record, when given, is filled.
    void RebuildAll(PatchTopologyUpdateResult* pResult = nullptr);
    // Replaces what lies in the box (bounds included); a null record means a
    // private one that is filled and discarded.
    void UpdateWithinBounds(const Wm4::AxisAlignedBox3f& box, PatchTopologyUpdateResult* pResult = nullptr);

    // The steps of UpdateWithinBounds, always run in this order (curves are
    // traced after the patch vertices that end them exist).
    void UpdateWithinBounds_Faces(const Wm4::AxisAlignedBox3f& box, PatchTopologyUpdateResult& result,
                                  const std::vector<unsigned>& vTriangles, const PatchTopologyElements& elements);
    void UpdateWithinBounds_Vertices(const Wm4::AxisAlignedBox3f& box, PatchTopologyUpdateResult& result,
                                     const std::vector<unsigned>& vTriangles, const PatchTopologyElements& elements);
    void UpdateWithinBounds_Edges(const Wm4::AxisAlignedBox3f& box, PatchTopologyUpdateResult& result,
                                  const std::vector<unsigned>& vTriangles, const PatchTopologyElements& elements);

    // Three or more groups meet at the vertex, or it is both a mesh-boundary
    // and a group-border vertex.
    static bool IsPatchVertex(const VFTriangleMesh& mesh, unsigned vID);
    // The mesh vertex is still where the patch vertex was made (closer than FLT_EPSILON).
    static bool IsVertexUnmoved(const VFTriangleMesh& mesh, unsigned vID, const std::shared_ptr<TVertex>& pVertex);
    // The edge has exactly two triangles, in different groups.
    static bool IsPatchEdgeSeed(const VFTriangleMesh& mesh, unsigned eID);

private:
    std::shared_ptr<GSurface> m_pSurface;
    std::shared_ptr<PatchTopology> m_pTopology;
};

}  // namespace xgm

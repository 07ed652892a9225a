#pragma once
// Embeds a closed planar polygon into a planar (parameter) mesh so that its
// contour becomes a chain of mesh edges, then gives every region the contour
// cuts off a face group of its own.
//
// All geometric tests use the two-float UV each vertex carries (its auxiliary
// pair); 3-D positions are only interpolated. Every topological change is
// mirrored in the UV layers (whose triangle ids shadow the mesh's) and, when
// one is given, in the octree over the mesh.

#include <cstdint>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "geometry/Frame3.h"
#include "mesh/core/MeshIndexUtil.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector2.h"

namespace xgm {

class IMeshOctree;
class UVLayerMesh;
class VFTriangleMesh;

struct PlanarPolygon
{
    std::vector<Wm4::Vector2f> vVertices;
    std::vector<std::pair<uint64_t, uint64_t>> vEdges;
    // Maps a polygon point (u, v) into 3-D (FromPlaneUV with normal axis 2).
    Frame3f frame;
};

using PolygonEdgeKey = std::pair<uint64_t, uint64_t>;
using PolygonVertexMap = std::map<uint64_t, unsigned>;
using PolygonEdgeSplitMap = std::map<PolygonEdgeKey, std::vector<unsigned>>;

// What an insertion could not do, so that a caller can tell a partial
// insertion from a full one.
struct InsertPolygonReport
{
    // Polygon vertices (referenced by an edge) that found no triangle or sat on
    // a non-manifold edge.
    unsigned nUnmappedPoints = 0;
    // Polygon edges that added nothing to the contour (both ends unmapped, or
    // no mesh edge crossed and none joining the ends).
    unsigned nSkippedEdges = 0;
    // Edge splits that failed along the way.
    unsigned nFailedSplits = 0;

    bool IsComplete() const { return nUnmappedPoints == 0 && nSkippedEdges == 0 && nFailedSplits == 0; }
};

// Vertices copied; edges (i, (i + 1) mod n) in order; frame at the origin with
// identity axes.
PlanarPolygon MakeClosedPolygon(const std::vector<Wm4::Vector2f>& vPoints);

// Box around the UV of every live vertex (empty for an empty mesh).
Wm4::AxisAlignedBox2f ComputeUVBounds(const VFTriangleMesh& mesh);

// Inserts the polygon. Clears both maps first; appends to vRegionGroups.
// vBoundaryLoop is the mesh's outer boundary loop, in order. pOctree may be
// null. Always true: problems are written to the debug output and counted in
// *pReport (when given), and the insertion goes on with what it has.
bool InsertPolygon(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, IMeshOctree* pOctree,
                   const PlanarPolygon& polygon, const std::vector<unsigned>& vBoundaryLoop,
                   PolygonVertexMap& mVertexMap, PolygonEdgeSplitMap& mEdgeSplitNewVertices,
                   std::vector<unsigned>& vRegionGroups, InsertPolygonReport* pReport = nullptr);

// Lets a flood step between two triangles unless they share an edge of the set.
class EdgeLoopCrossingFilter : public PairValidityFunction<unsigned>
{
public:
    EdgeLoopCrossingFilter(const VFTriangleMesh* pMesh, std::set<unsigned> edges)
        : m_pMesh(pMesh), m_Edges(std::move(edges))
    {
    }
    ~EdgeLoopCrossingFilter() override;
    bool IsValid(const unsigned& a, const unsigned& b) override;

private:
    const VFTriangleMesh* m_pMesh;
    std::set<unsigned> m_Edges;
};

}  // namespace xgm

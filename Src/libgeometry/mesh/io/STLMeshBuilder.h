#pragma once
// The triangles of one STL solid as read (a triangle soup: three corners per
// facet, none shared) and the two ways of joining the corners into the shared
// vertices of a mesh:
//   BuildMesh               every corner its own vertex, or exactly
//                           coincident corners merged;
//   BuildMeshRegionGrowing  corners within a distance merged into clusters,
//                           then triangles placed region by region so that
//                           every edge stays manifold and consistently
//                           oriented; where that is impossible the corners
//                           are duplicated and the sheets stay apart.
// With colours, facet colours become per-vertex averages.

#include <cstdint>
#include <vector>

#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class VFTriangleMesh;

struct STLSoupTriangle
{
    uint32_t indices[3] = {0, 0, 0};  // into STLSoup::vertices, in reading order
    Wm4::Vector4f colour = Wm4::Vector4f(1.0f, 1.0f, 1.0f, 1.0f);
};

class STLSoup
{
public:
    // A cluster of corners within the weld distance of its first corner.
    struct Cluster
    {
        Wm4::Vector3d position;          // the corner that founded it
        std::vector<unsigned> triangles;  // kept-triangle indices using it
    };

    // A soup triangle whose three corners fell into three different clusters.
    struct KeptTriangle
    {
        unsigned clusters[3] = {0, 0, 0};
        Wm4::Vector4f colour;
    };

    // Appends the soup to the (empty) mesh; without bMerge every corner gets a
    // vertex, with it exactly equal corners share one. Triangles with a
    // repeated vertex are skipped; their corners still make vertices. Always true.
    bool BuildMesh(VFTriangleMesh& mesh, bool bMerge, bool bColours) const;
    // Appends the soup to the (empty) mesh, merging corners whose squared
    // distance to a cluster's first corner in the same grid cell is at most
    // dToleranceSquared, and placing the triangles region by region. Always true.
    bool BuildMeshRegionGrowing(VFTriangleMesh& mesh, double dToleranceSquared, bool bColours) const;

    // Candidates to join kept triangle t across each of its edges (corner
    // 0->1, 1->2, 2->0): the other triangles of t's clusters that run exactly
    // one edge of t in the opposite direction, unless the two face away from
    // each other (dot product of unit normals below fThreshold).
    static void FindEdgeNeighbours(const std::vector<Cluster>& vClusters, const std::vector<KeptTriangle>& vTriangles,
                                   unsigned t, std::vector<unsigned> vLists[3], float fThreshold = -0.9999f);

    std::vector<Wm4::Vector3d> vertices;
    std::vector<STLSoupTriangle> triangles;
};

}  // namespace xgm

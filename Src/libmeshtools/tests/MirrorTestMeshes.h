/*
 * Builds an icosahedron as plain vertex and index arrays, splits each triangle into four per level
 * while pushing the new vertices onto the unit sphere, and only then places the result in the mesh
 * of a new GSurface. The radius function sees the final unit directions, so it shapes the surface
 * without influencing the subdivision. The shorter overload passes a constant 1 through the same
 * path.
 */
#pragma once
// Closed test meshes for the mirror tests: an icosphere (an icosahedron
// subdivided onto the sphere), optionally with a radius that varies with the
// direction (a blob).

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace xgm {
namespace mirrortest {

using Wm4::Vector3f;

// An icosahedron subdivided nLevels times onto the sphere; r(p) scales each
// unit direction (1 for a sphere).
template <class RadiusFn>
inline std::shared_ptr<GSurface> MakeIcosphere(const Vector3f& vCentre, float fRadius, int nLevels, RadiusFn r)
{
    const float t = (1.0f + std::sqrt(5.0f)) / 2.0f;
    std::vector<Vector3f> v = {{-1, t, 0}, {1, t, 0}, {-1, -t, 0}, {1, -t, 0}, {0, -1, t}, {0, 1, t},
                               {0, -1, -t}, {0, 1, -t}, {t, 0, -1}, {t, 0, 1}, {-t, 0, -1}, {-t, 0, 1}};
    std::vector<std::array<unsigned, 3>> f = {{0, 11, 5}, {0, 5, 1},  {0, 1, 7},   {0, 7, 10}, {0, 10, 11},
                                              {1, 5, 9},  {5, 11, 4}, {11, 10, 2}, {10, 7, 6}, {7, 1, 8},
                                              {3, 9, 4},  {3, 4, 2},  {3, 2, 6},   {3, 6, 8},  {3, 8, 9},
                                              {4, 9, 5},  {2, 4, 11}, {6, 2, 10},  {8, 6, 7},  {9, 8, 1}};
    for (Vector3f& p : v) {
        p.Normalize();
    }
    // Each level multiplies the triangle count by four: nLevels = 3 gives 20 * 64 = 1280 triangles
    // on 642 vertices.
    for (int level = 0; level < nLevels; ++level) {
        // Two neighbouring triangles run through their shared edge in opposite directions, so the
        // key is the sorted index pair. Without this lookup each side would add its own midpoint
        // and the mesh would no longer be closed.
        std::map<std::pair<unsigned, unsigned>, unsigned> mid;
        auto middle = [&](unsigned a, unsigned b) {
            const auto key = std::make_pair(std::min(a, b), std::max(a, b));
            const auto it = mid.find(key);
            if (it != mid.end()) {
                return it->second;
            }
            Vector3f m = v[a] + v[b];
            m.Normalize();
            v.push_back(m);
            return mid[key] = static_cast<unsigned>(v.size() - 1);
        };
        std::vector<std::array<unsigned, 3>> g;
        for (const auto& tri : f) {
            const unsigned a = middle(tri[0], tri[1]), b = middle(tri[1], tri[2]), c = middle(tri[2], tri[0]);
            // Three corner triangles and the centre one, all wound like the parent, so the
            // orientation stays consistent.
            g.push_back({tri[0], a, c});
            g.push_back({tri[1], b, a});
            g.push_back({tri[2], c, b});
            g.push_back({a, b, c});
        }
        f.swap(g);
    }
    auto pSurface = std::make_shared<GSurface>();
    VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (const Vector3f& d : v) {
        // Vertices go in by their order in v, because the triangles below use indices into v as
        // vertex IDs.
        mesh.AppendVertex(vCentre + d * (fRadius * r(d)));
    }
    for (const auto& tri : f) {
        mesh.AppendTriangle(tri[0], tri[1], tri[2]);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return pSurface;
}

inline std::shared_ptr<GSurface> MakeIcosphere(const Vector3f& vCentre, float fRadius, int nLevels)
{
    return MakeIcosphere(vCentre, fRadius, nLevels, [](const Vector3f&) { return 1.0f; });
}

}  // namespace mirrortest
}  // namespace xgm

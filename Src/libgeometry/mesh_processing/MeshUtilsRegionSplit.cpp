#include "mesh_processing/MeshUtilsRegionSplit.h"

#include <algorithm>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsRegionRings.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

// Vertex flag bit 1 marks boundary vertices; both sides of the cut are on it.
constexpr unsigned BoundaryBit = 1;

// Gives every vertex of vOriginalVertices a copy (position, normal, colour,
// auxiliary values, flags) and moves the corners of the listed triangles from
// the original to its copy. vNewVertices[i] is the copy of vOriginalVertices[i].
void SplitVerticesForTriangles(VFTriangleMesh& mesh, const std::vector<unsigned>& vOriginalVertices,
                               const std::set<unsigned>& triangles, std::vector<unsigned>& vNewVertices)
{
    vNewVertices.resize(vOriginalVertices.size());
    for (size_t i = 0; i < vOriginalVertices.size(); ++i) {
        vNewVertices[i] = mesh.AppendVertex(vOriginalVertices[i], mesh);
    }
    std::vector<unsigned> vTris;
    for (size_t i = 0; i < vOriginalVertices.size(); ++i) {
        const unsigned vOld = vOriginalVertices[i];
        mesh.GetVertexTriangles(vOld, vTris, false);
        for (unsigned tID : vTris) {
            if (triangles.count(tID) == 0) {
                continue;
            }
            unsigned nTri[3];
            mesh.GetTriangle(tID, nTri);
            for (unsigned& vID : nTri) {
                if (vID == vOld) {
                    vID = vNewVertices[i];
                }
            }
            mesh.SetTriangle(tID, nTri[0], nTri[1], nTri[2]);
        }
    }
    for (size_t i = 0; i < vOriginalVertices.size(); ++i) {
        mesh.SetVertexFlag(vOriginalVertices[i], BoundaryBit);
        mesh.SetVertexFlag(vNewVertices[i], BoundaryBit);
    }
}

void RewriteLoops(const std::vector<std::vector<unsigned>>& vLoops, const xgm::IDMap& map,
                  std::vector<std::vector<unsigned>>& vOut)
{
    for (const std::vector<unsigned>& vLoop : vLoops) {
        std::vector<unsigned> vMapped = vLoop;
        map.MapIDVector(vMapped, true);
        vOut.push_back(std::move(vMapped));
    }
}

}  // namespace

namespace MeshUtils {

RegionSplit::RegionSplit(const xgm::IMesh& regionCopy, const std::set<unsigned>& regionTriangles,
                         const xgm::BitSet& loopFlags, VFTriangleMesh& mesh,
                         const std::vector<std::vector<unsigned>>& vLoops)
    : m_RegionCopy(regionCopy),
      m_RegionTriangles(regionTriangles),
      m_LoopFlags(loopFlags),
      m_Mesh(mesh),
      m_vLoops(vLoops)
{
    FindNonManifoldEdgeChains(m_Mesh, m_RegionTriangles, m_vChains, m_vChainGroups, m_vChainClosed);
}

bool RegionSplit::Split(std::vector<std::vector<unsigned>>& vSplitLoops, xgm::IDMap& map)
{
    // Every border loop already on the mesh boundary and no chains: there is
    // no seam to open.
    if (m_LoopFlags.CountSet() == m_LoopFlags.size() && m_vChains.empty()) {
        return false;
    }

    // Triangles with a secondary group stay on the old vertices.
    std::set<unsigned> moved;
    for (unsigned tID : m_RegionTriangles) {
        if (m_Mesh.IsTriangle(tID) && m_Mesh.GetTriangleSecondaryGroup(tID) == IMesh::InvalidID) {
            moved.insert(moved.end(), tID);
        }
    }
    if (moved.empty()) {
        return false;
    }

    std::vector<unsigned> vOriginalVertices;
    for (const std::vector<unsigned>& vChain : m_vChains) {
        vOriginalVertices.insert(vOriginalVertices.end(), vChain.begin(), vChain.end());
    }
    for (const std::vector<unsigned>& vLoop : m_vLoops) {
        vOriginalVertices.insert(vOriginalVertices.end(), vLoop.begin(), vLoop.end());
    }
    std::sort(vOriginalVertices.begin(), vOriginalVertices.end());
    vOriginalVertices.erase(std::unique(vOriginalVertices.begin(), vOriginalVertices.end()), vOriginalVertices.end());

    // Refuse before touching anything: a dead id would be copied from a free
    // slot, and a Shift map cannot record arbitrary old -> new pairs (the
    // rewritten loops would silently keep the old ids).
    const bool bLiveVertices = std::all_of(vOriginalVertices.begin(), vOriginalVertices.end(),
                                           [&](unsigned vID) { return m_Mesh.IsVertex(vID); });
    lgASSERT(bLiveVertices);
    const bool bMapCanHoldPairs = map.GetMode() != xgm::IDMap::Shift;
    lgASSERT(bMapCanHoldPairs);
    if (!bLiveVertices || !bMapCanHoldPairs) {
        return false;
    }

    std::vector<unsigned> vNewVertices;
    SplitVerticesForTriangles(m_Mesh, vOriginalVertices, moved, vNewVertices);
    lgASSERT(vNewVertices.size() == vOriginalVertices.size());

    // The recorded old ids are mesh vertex ids, which can lie beyond the
    // region copy's bound (the copy is numbered from 0): size the old range so
    // that every one of them fits.
    const unsigned nMeshBound = m_Mesh.GetMaxVertexID();
    const unsigned nOldBound = std::max(m_RegionCopy.GetMaxVertexID(), nMeshBound);
    map.m_bPassThrough = true;
    map.SetMode(map.GetMode());
    map.Initialize(nOldBound, nMeshBound);
    const size_t nPairs = std::min(vOriginalVertices.size(), vNewVertices.size());
    for (size_t k = 0; k < nPairs; ++k) {
        map.SetMapping(vOriginalVertices[k], vNewVertices[k]);
    }

    RewriteLoops(m_vLoops, map, vSplitLoops);
    RewriteLoops(m_vChains, map, m_vSplitChains);
    return true;
}

}  // namespace MeshUtils

/*
 * Reverses the winding of the listed triangles, or of the whole mesh if none are listed, and turns
 * the same triangles in the surface's UV layers. The first application to a list estimates the
 * vertex normals and stores the sets from before and after; later applications copy back the set
 * that fits their direction. The list must be complete before the first Apply, because the
 * vertices are derived from it only once.
 */
#include "mesh/changes/FlipNormalsChange.h"

#include "mesh/surface/GSurface.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace xgm {

namespace {

constexpr int AreaWeightedNormals = 1;

}  // namespace

FlipNormalsChange::FlipNormalsChange()
    : m_Bounds(MakeEmptyChangeBox())
{
}

FlipNormalsChange::~FlipNormalsChange() = default;

uint64_t FlipNormalsChange::GetMemorySize() const
{
    // Two triangles sharing an edge have four vertices: 8 bytes before the first application, 8 +
    // 4 * 28 = 120 after it.
    return 4 * uint64_t(m_vTriangleIDs.size()) + 28 * uint64_t(m_vNormalVertices.size());
}

void FlipNormalsChange::Apply(GSurface& surface, bool bForward, bool /*bUpdateOctree*/)
{
    VFTriangleMesh* pMesh = surface.GetMesh();
    if (pMesh == nullptr) {
        return;
    }
    VFTriangleMesh& mesh = *pMesh;
    // Corner j of a layer triangle carries the UV of corner j of its base
    // triangle, so every layer turns its triangles with the base mesh.
    std::vector<UVLayerMesh*> vLayers;
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        if (UVLayerMesh* pLayer = surface.GetUVLayer(k, false)) {
            vLayers.push_back(pLayer);
        }
    }

    // Negating a normal is exact, so a second whole-mesh turn restores it without any stored copy.
    if (m_vTriangleIDs.empty()) {
        mesh.ReverseOrientation(true);
        for (UVLayerMesh* pLayer : vLayers) {
            pLayer->ReverseOrientation(false);
        }
        return;
    }

    for (unsigned tID : m_vTriangleIDs) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        mesh.ReverseTriOrientation(tID);
        for (UVLayerMesh* pLayer : vLayers) {
            if (pLayer->IsTriangle(tID)) {
                pLayer->ReverseTriOrientation(tID);
            }
        }
    }
    if (m_bNormalsKept) {
        const std::vector<Wm4::Vector3f>& vNormals = m_vNormals[bForward ? 1 : 0];
        // Entry k of the normals belongs to entry k of the vertex ids; vertices that no longer
        // exist are skipped without shifting the others.
        for (size_t k = 0; k < m_vNormalVertices.size(); ++k) {
            if (mesh.IsVertex(m_vNormalVertices[k])) {
                mesh.SetNormal(m_vNormalVertices[k], vNormals[k]);
            }
        }
        return;
    }
    // Recomputed normals would differ in their last bits from the ones
    // another computation gave, so the two sets are kept.
    m_vNormalVertices.clear();
    MeshIndexUtil::TrianglesToVertices(mesh, m_vTriangleIDs, m_vNormalVertices);
    // Index 0 holds the normals a backward application ends with, index 1 those of a forward one.
    // If the first call is forward, the current normals go to 0 and the estimated ones to 1.
    std::vector<Wm4::Vector3f>& vBefore = m_vNormals[bForward ? 0 : 1];
    std::vector<Wm4::Vector3f>& vAfter = m_vNormals[bForward ? 1 : 0];
    vBefore.resize(m_vNormalVertices.size());
    vAfter.resize(m_vNormalVertices.size());
    for (size_t k = 0; k < m_vNormalVertices.size(); ++k) {
        // Must run before the estimate below, which overwrites these normals in the mesh.
        mesh.GetNormal(m_vNormalVertices[k], vBefore[k]);
    }
    MeshUtils::EstimateNormals(mesh, m_vNormalVertices, AreaWeightedNormals, false);
    for (size_t k = 0; k < m_vNormalVertices.size(); ++k) {
        mesh.GetNormal(m_vNormalVertices[k], vAfter[k]);
    }
    m_bNormalsKept = true;
}

void FlipNormalsChange::GetBounds(ChangeBounds& bounds) const
{
    bounds.RemovedBox = MakeEmptyChangeBox();
    bounds.ChangedBox = m_Bounds;
}

void FlipNormalsChange::SetTriangles(const VFTriangleMesh& /*mesh*/, const std::set<unsigned>& triangles)
{
    m_vTriangleIDs.insert(m_vTriangleIDs.end(), triangles.begin(), triangles.end());
}

void FlipNormalsChange::SetTriangles(const VFTriangleMesh& /*mesh*/, const std::vector<unsigned>& vTriangles)
{
    // Duplicates are not filtered out: an id listed twice is turned twice and ends up as it began.
    m_vTriangleIDs.insert(m_vTriangleIDs.end(), vTriangles.begin(), vTriangles.end());
}

void FlipNormalsChange::Reserve(size_t n)
{
    m_vTriangleIDs.reserve(n);
}

}  // namespace xgm

// The octree's displacement mode: a second filing of the triangles that a brush
// stroke has moved in a MeshDisplacement overlay, at their displaced positions;
// and the overlay's write-back that files the moved triangles again.

#include <cmath>
#include <vector>

#include "base/DebugAssert.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/detail/PointBounds.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

void IMeshOctree::SetDisplacement(MeshDisplacement* pDisplacement)
{
    lgASSERT(m_pDisplacement == NULL);
    m_pDisplacement = pDisplacement;
}

bool IMeshOctree::ReadDisplacedPositions(unsigned tID, Wm4::Vector3f v[3]) const
{
    if (m_pDisplacement == nullptr) {
        return false;
    }
    m_pDisplacement->GetTriVertices(tID, v);
    return true;
}

void IMeshOctree::UpdateDisplacedTriangles(const std::vector<unsigned>& vTriangles)
{
    DropQueryLayout();
    if (m_pRoot == nullptr) {
        Rebuild();
    }
    if (m_pDisplacement == nullptr || m_pRoot == nullptr || m_pMesh == nullptr) {
        return;
    }
    for (unsigned tID : vTriangles) {
        // Callers list triangles that are already filed regularly, so the
        // table covers them; anything beyond it is skipped.
        if (tID >= m_vTriToNode.size() || !m_pMesh->IsTriangle(tID)) {
            continue;
        }
        if (OctreeNode* pOld = GetDisplacedNode(tID)) {
            SetDisplacedNode(tID, nullptr);
            pOld->vDisplacedTriangles.erase(tID);
            MarkNodeChanged(pOld);
        }
        if (InsertTriangle_MaxDepth(tID, true)) {
            Wm4::Vector3f v[3];
            ReadDisplacedPositions(tID, v);
            detail::Grow<3>(m_Bounds, v[0]);
            detail::Grow<3>(m_Bounds, v[1]);
            detail::Grow<3>(m_Bounds, v[2]);
        }
    }
    m_pTriangleFilter = nullptr;
}

void IMeshOctree::ResetDisplacedTriangles(const std::vector<unsigned>& vTriangles)
{
    DropQueryLayout();
    if (m_pRoot == nullptr || m_pDisplacement == nullptr) {
        return;
    }
    for (unsigned tID : vTriangles) {
        if (tID >= m_vTriToNode.size()) {
            continue;
        }
        OctreeNode* pNode = GetDisplacedNode(tID);
        SetDisplacedNode(tID, nullptr);
        if (pNode != nullptr) {
            pNode->vDisplacedTriangles.erase(tID);
            MarkNodeChanged(pNode);
        }
    }
    m_pTriangleFilter = nullptr;
}

void IMeshOctree::CheckDisplacementCleared() const
{
    lgASSERT(m_pDisplacement == NULL);
    // One report per id that still has a displaced filing.
    for (size_t k = 0; k < m_DisplacedNodes.size(); ++k) {
        lgASSERT_AS(false, "m_vTriToNode[k].pDisplacedNode == NULL");
    }
    std::vector<const OctreeNode*> vStack;
    if (m_pRoot != nullptr) {
        vStack.push_back(m_pRoot);
    }
    while (!vStack.empty()) {
        const OctreeNode* pCur = vStack.back();
        vStack.pop_back();
        lgASSERT(pCur->vDisplacedTriangles.empty());
        for (const OctreeNode* pChild : pCur->pChildren) {
            if (pChild != nullptr) {
                vStack.push_back(pChild);
            }
        }
    }
}

void MeshDisplacement::ApplyToMesh(IMeshSpatialDS* pSpatial, bool bRestore)
{
    m_vUpdatedVertices.clear();
    if (m_bTrackChanges) {
        for (unsigned vID : m_ChangedVertices) {
            WriteBack(vID, bRestore);
        }
        if (pSpatial != nullptr) {
            m_vUpdatedVertices.assign(m_ChangedVertices.begin(), m_ChangedVertices.end());
        }
        m_ChangedVertices.clear();
    } else {
        // Ids beyond the records cannot be current (the attribute keeps up
        // with the mesh while attached; this guards a detached one).
        const unsigned nMax = m_pMesh->GetMaxVertexID();
        for (unsigned vID = 0; vID < nMax; ++vID) {
            if (!IsCurrent(vID)) {
                continue;
            }
            WriteBack(vID, bRestore);
            if (pSpatial != nullptr) {
                m_vUpdatedVertices.push_back(vID);
            }
        }
    }

    if (pSpatial == nullptr) {
        return;
    }
    IMeshOctree* pOctree = dynamic_cast<IMeshOctree*>(pSpatial);
    lgASSERT(pOctree);
    if (pOctree == nullptr) {
        return;
    }
    m_vUpdatedTriangles.clear();
    MeshIndexUtil::VerticesToTriangles(*m_pMesh, m_vUpdatedVertices, m_vUpdatedTriangles, &m_vScratch);
    pOctree->ResetDisplacedTriangles(m_vUpdatedTriangles);
    pOctree->InsertTriangles(m_vUpdatedTriangles, IMesh::InvalidID);
}

}  // namespace xgm

/*
 * Read-only checks on an edited mesh and the change that produced it. The IDs gathered from a
 * change form the list the twin test takes, which limits that test to what the edit put in instead
 * of the whole mesh.
 */
#include "EditTools/EditSoundness.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {

bool AllVerticesFinite(const xgm::VFTriangleMesh& mesh)
{
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        mesh.GetVertex(*it, p);
        // Rejects NaN as well as both infinities; a mesh without vertices passes.
        if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) {
            return false;
        }
    }
    return true;
}

// Recurses depth first, since one entry can carry both a mesh change and a nested surface change.
void CollectAddedTriangles(const xgm::SurfaceChange& change, std::vector<unsigned>& vAdded)
{
    for (const xgm::SurfaceChange::ChangeEntry& entry : change.GetChanges()) {
        if (entry.m_pMeshChange && entry.m_pMeshChange->HasAddedSubMesh()) {
            const std::vector<unsigned>& vIDs = entry.m_pMeshChange->GetAddedSubMesh().m_vTriangleIDs;
            vAdded.insert(vAdded.end(), vIDs.begin(), vIDs.end());
        }
        if (entry.m_pSurfaceChange) {
            CollectAddedTriangles(*entry.m_pSurfaceChange, vAdded);
        }
    }
}

bool HasTwinTriangle(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles)
{
    std::vector<unsigned> vAround;
    for (unsigned tID : vTriangles) {
        // Recorded IDs may no longer be live in the mesh, so dead ones are passed over.
        if (tID == xgm::IMesh::InvalidID || !mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        std::array<unsigned, 3> key = {pTri[0], pTri[1], pTri[2]};
        // Sorting removes winding and starting corner: (7, 2, 5) and (5, 2, 7) both become (2, 5,
        // 7).
        std::sort(key.begin(), key.end());
        vAround.clear();
        // A twin shares all three corners, so the triangles around any one of them are enough to
        // search.
        mesh.GetVertexTriangles(pTri[0], vAround, false);
        for (unsigned uID : vAround) {
            if (uID == tID || !mesh.IsTriangle(uID)) {
                continue;
            }
            const unsigned* pOther = mesh.GetTriangle(uID);
            std::array<unsigned, 3> other = {pOther[0], pOther[1], pOther[2]};
            std::sort(other.begin(), other.end());
            if (other == key) {
                return true;
            }
        }
    }
    return false;
}


}  // namespace fc

#include "mesh_processing/CrackWelder.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

#include "base/BitSet.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/ParticleGrid.h"

namespace xgm {

namespace {

// Cell size as a fraction of the largest side of the mesh's box.
constexpr float kCellFraction = 0.0078125f;
// Normals whose dot product lies below this point opposite ways (a folded sheet).
constexpr float kMinNormalDot = -0.9f;

}  // namespace

CrackWelder::CrackWelder(GSurface* pSurface) : m_pSurface(pSurface), m_fTolerance(FLT_MIN) {}

void CrackWelder::FindPairs(const VFTriangleMesh& mesh, std::vector<unsigned>& vMap,
                            std::vector<unsigned>& vMapped) const
{
    // Step 2: every vertex into a grid over the mesh's box. A box without
    // extent gives cell size 0, which the grid takes as one cell for all.
    const unsigned nMaxVertexID = mesh.GetMaxVertexID();
    vMap.assign(nMaxVertexID, IMesh::InvalidID);
    BitSet mapped(nMaxVertexID);
    vMapped.clear();
    if (mesh.GetVertexCount() > 0) {
        const Wm4::AxisAlignedBox3f box = mesh.GetBounds();
        float fLargest = 0.0f;
        for (int k = 0; k < 3; ++k) {
            fLargest = std::max(fLargest, box.Max[k] - box.Min[k]);
        }
        ParticleGrid<unsigned, float> grid;
        grid.Reset(Wm4::Vector3f(box.Min[0], box.Min[1], box.Min[2]), fLargest * kCellFraction);
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            grid.Insert(*it, mesh.GetVertexRef(*it));
        }

        // Step 3: each boundary vertex to the target of the last qualifying
        // lower id of its cell.
        std::vector<unsigned> vCell;
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            const unsigned v = *it;
            if (!mesh.IsBoundaryVertex(v)) {
                continue;
            }
            const Wm4::Vector3f& p = mesh.GetVertexRef(v);
            const ParticleGrid<unsigned, float>::Voxel* pVoxel = grid.FindVoxel(p, false);
            if (pVoxel == nullptr) {
                continue;
            }
            vCell = pVoxel->vIDs;
            std::sort(vCell.begin(), vCell.end());
            Wm4::Vector3f n;
            mesh.GetNormal(v, n);
            for (unsigned f : vCell) {
                if (f >= v) {
                    break;
                }
                const Wm4::Vector3f& q = mesh.GetVertexRef(f);
                const double dx = static_cast<double>(q[0]) - p[0];
                const double dy = static_cast<double>(q[1]) - p[1];
                const double dz = static_cast<double>(q[2]) - p[2];
                if (!(std::sqrt(dx * dx + dy * dy + dz * dz) < m_fTolerance)) {
                    continue;
                }
                Wm4::Vector3f nf;
                mesh.GetNormal(f, nf);
                if (n.Dot(nf) < kMinNormalDot) {
                    continue;
                }
                while (mapped.Get(f)) {
                    f = vMap[f];
                }
                vMap[v] = f;
                mapped.Set(v);
                vMapped.push_back(v);
            }
        }
    }
}

bool CrackWelder::HasCracksToWeld() const
{
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return false;
    }
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    std::vector<unsigned> vMap;
    std::vector<unsigned> vMapped;
    FindPairs(mesh, vMap, vMapped);
    for (unsigned D : vMapped) {
        const unsigned G = vMap[D];
        if (mesh.IsVertex(G) && mesh.IsVertex(D) && mesh.FindEdge(G, D) == IMesh::InvalidID) {
            return true;
        }
    }
    return false;
}

void CrackWelder::WeldCracks(std::shared_ptr<SurfaceChange> pChange)
{
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        return;
    }
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();

    // Step 1: the tracker hears of every triangle before it is re-pointed. The
    // layers come along so that the change restores the whole surface.
    std::unique_ptr<MeshChangeTracker> pTracker;
    if (pChange) {
        pTracker.reset(new MeshChangeTracker());
        for (unsigned k = 0; k < m_pSurface->GetUVLayerCount(); ++k) {
            pTracker->AddUVLayer(m_pSurface->GetUVLayer(k, false));
        }
        pTracker->Initialize(&mesh);
    }

    std::vector<unsigned> vMap;
    std::vector<unsigned> vMapped;
    FindPairs(mesh, vMap, vMapped);

    // Step 4: the merges, in the order the vertices were mapped.
    for (unsigned D : vMapped) {
        const unsigned G = vMap[D];
        if (!mesh.IsVertex(G) || !mesh.IsVertex(D)) {
            continue;
        }
        // Two vertices joined by an edge share a triangle, which a merge would
        // make degenerate; the merge would stop half way. Leave such a pair.
        if (mesh.FindEdge(G, D) != IMesh::InvalidID) {
            continue;
        }
        if (pTracker) {
            pTracker->MarkVertexTrianglesModified(D);
            pTracker->MarkVertexTrianglesModified(G);
        }
        mesh.MergeVertices(G, D);
    }

    // Step 5: the record.
    if (pChange) {
        std::shared_ptr<MeshChange> pMeshChange = std::make_shared<MeshChange>();
        pTracker->AccumulateChange(*pMeshChange, false);
        pChange->AddChange(pMeshChange);
    }
}

}  // namespace xgm

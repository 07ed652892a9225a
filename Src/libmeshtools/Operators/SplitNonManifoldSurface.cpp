#include "Operators/SplitNonManifoldSurface.h"

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/IMesh.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshUtilsSubMesh.h"

namespace xgm {

namespace {

// Lets a flood fill step across every edge.
class AllPassValidityFunction : public PairValidityFunction<unsigned>
{
public:
    bool IsValid(const unsigned&, const unsigned&) override { return true; }
};

// Steps the fill only onto triangles not yet visited, so that triangles of
// closed groups and of earlier leftover pieces are never taken twice.
class NotVisitedFilter : public PairValidityFunction<unsigned>
{
public:
    explicit NotVisitedFilter(const BitSet& visited) : m_Visited(visited) {}
    bool IsValid(const unsigned& nFrom, const unsigned& nTo) override
    {
        return !m_Visited.Get(nTo) && m_AllPass.IsValid(nFrom, nTo);
    }

private:
    const BitSet& m_Visited;
    AllPassValidityFunction m_AllPass;
};

std::shared_ptr<GSurface> WrapPiece(VFTriangleMesh* pMesh)
{
    return std::make_shared<GSurface>(pMesh, new MeshPolygons(), true);
}

bool HasBoundaryEdge(const VFTriangleMesh& mesh)
{
    for (unsigned eID = 0; eID < mesh.GetMaxEdgeID(); ++eID) {
        if (mesh.IsEdge(eID) && mesh.IsBoundaryEdge(eID)) {
            return true;
        }
    }
    return false;
}

// The piece of group nGroup: its own triangles plus, reversed, those that
// carry it as back group; null when they do not close up. Marks the front
// triangles of a closed piece in frontUsed.
std::shared_ptr<GSurface> MakeGroupPiece(const VFTriangleMesh& mesh, unsigned nGroup, BitSet& frontUsed)
{
    std::vector<unsigned> vAll, vFront, vBack;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        if (mesh.GetTriangleGroup(tID) == nGroup) {
            vAll.push_back(tID);
            vFront.push_back(tID);
        } else if (mesh.GetTriangleSecondaryGroup(tID) == nGroup) {
            vAll.push_back(tID);
            vBack.push_back(tID);
        }
    }

    auto pPiece = std::make_unique<VFTriangleMesh>();
    IDMap vertexMap, triangleMap;
    MeshUtils::GetSubMesh(mesh, *pPiece, vAll, &vertexMap, &triangleMap, false);
    if (HasBoundaryEdge(*pPiece)) {
        return nullptr;
    }

    for (unsigned tID : vFront) {
        frontUsed.Set(tID);
    }
    for (unsigned tID : vBack) {
        const unsigned tPiece = triangleMap.GetNew(tID);
        unsigned v[3];
        pPiece->GetTriangle(tPiece, v);
        pPiece->SetTriangle(tPiece, v[1], v[0], v[2]);
    }
    for (unsigned tID = 0; tID < pPiece->GetMaxTriangleID(); ++tID) {
        if (pPiece->IsTriangle(tID)) {
            pPiece->SetTriangleGroup(tID, nGroup);
            pPiece->SetTriangleSecondaryGroup(tID, IMesh::InvalidID);
        }
    }
    return WrapPiece(pPiece.release());
}

// The lowest triangle id not in the set; InvalidID when every one is.
unsigned FirstUnvisited(const VFTriangleMesh& mesh, const BitSet& visited)
{
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID) && !visited.Get(tID)) {
            return tID;
        }
    }
    return IMesh::InvalidID;
}

}  // namespace

bool SplitNonManifoldSurface::Compute()
{
    if (m_bComputed) {
        return true;
    }
    if (m_pSurface == nullptr || m_pSurface->GetMesh() == nullptr) {
        m_bComputed = true;
        return true;
    }
    VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    const unsigned nMaxTriangle = mesh.GetMaxTriangleID();
    BitSet frontUsed(nMaxTriangle);
    BitSet seen(nMaxTriangle);
    for (unsigned tID = 0; tID < nMaxTriangle; ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        lgASSERT(mesh.GetTriangleSecondaryGroup(tID) == IMesh::InvalidID);
        seen.Set(tID);
    }

    std::vector<unsigned> vGroups;
    FaceGroupUtils::GetGroupIDs(mesh, vGroups);
    for (unsigned nGroup : vGroups) {
        if (std::shared_ptr<GSurface> pPiece = MakeGroupPiece(mesh, nGroup, frontUsed)) {
            m_vPieces.push_back(pPiece);
        }
    }

    // Leftovers: every triangle not used as a front triangle of a closed group.
    BitSet visited = frontUsed;
    for (unsigned tSeed = FirstUnvisited(mesh, visited); tSeed != IMesh::InvalidID;
         tSeed = FirstUnvisited(mesh, visited)) {
        std::vector<unsigned> vComponent;
        NotVisitedFilter filter(visited);
        MeshIndexUtil::FindConnectedTriangles(mesh, tSeed, vComponent, &filter);
        for (unsigned tID : vComponent) {
            visited.Set(tID);
        }
        auto pPiece = std::make_unique<VFTriangleMesh>();
        MeshUtils::GetSubMesh(mesh, *pPiece, vComponent, nullptr, nullptr, false);
        m_vPieces.push_back(WrapPiece(pPiece.release()));
    }

    m_bComputed = true;
    return true;
}

std::vector<std::shared_ptr<GSurface>>& SplitNonManifoldSurface::GetPieces()
{
    Compute();
    return m_vPieces;
}

}  // namespace xgm

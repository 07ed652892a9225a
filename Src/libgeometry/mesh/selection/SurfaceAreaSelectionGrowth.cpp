// Topological operations of the face selection: ring growth and shrinking,
// connected pieces, boundary strips, face groups, regions, inversion, border
// clean-up and the controlled flood. Floods use explicit stacks, never
// recursion, so very large selections cannot overflow the call stack.

#include <cmath>
#include <set>
#include <vector>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"

namespace xgm {

namespace {

// Depth-first flood over edge neighbours from every id of the start set. The
// rule decides whether a neighbour may be pushed from the triangle being expanded.
template <class Rule>
void FloodEdgeNeighbours(const VFTriangleMesh& mesh, const std::set<unsigned>& start, std::set<unsigned>& visited,
                         Rule canPush)
{
    std::vector<unsigned> vStack(start.begin(), start.end());
    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        if (!visited.insert(tID).second || !mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned tNbr : nNbrs) {
            if (tNbr != IMesh::InvalidID && visited.count(tNbr) == 0 && canPush(tID, tNbr)) {
                vStack.push_back(tNbr);
            }
        }
    }
}

}  // namespace

void SurfaceAreaSelection::GrowByOneRings(unsigned n)
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return;
    }
    ResetGeodesicDistances();
    FaceFilterValidityFunction filter(m_TriangleFilter);
    std::set<unsigned> grown = m_Selected;
    for (unsigned k = 0; k < n; ++k) {
        MeshIndexUtil::ExpandByOneRings(*m_pMesh, grown, &filter);
    }
    UpdateSelection(grown, true);
}

void SurfaceAreaSelection::ShrinkByOneRing()
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return;
    }
    ResetGeodesicDistances();
    std::set<unsigned> shrunk = m_Selected;
    MeshIndexUtil::ContractByOneRings(*m_pMesh, shrunk);
    UpdateSelection(shrunk, true);
}

void SurfaceAreaSelection::SelectAll()
{
    if (m_pMesh == nullptr) {
        return;
    }
    FaceFilterValidityFunction filter(m_TriangleFilter);
    std::set<unsigned> all;
    MeshIndexUtil::GetAllTriangles(*m_pMesh, all, &filter);
    UpdateSelection(all, true);
}

void SurfaceAreaSelection::ExpandToConnected()
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return;
    }
    std::set<unsigned> visited;
    FloodEdgeNeighbours(*m_pMesh, m_Selected, visited, [](unsigned, unsigned) { return true; });
    UpdateSelection(visited, true);
}

void SurfaceAreaSelection::ExpandAlongBoundary(bool bIncludeDegenerate)
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    auto TouchesBoundary = [&mesh](unsigned tID) {
        const unsigned* pTri = mesh.GetTriangle(tID);
        return mesh.IsBoundaryVertex(pTri[0]) || mesh.IsBoundaryVertex(pTri[1]) || mesh.IsBoundaryVertex(pTri[2]);
    };

    std::set<unsigned> visited;
    std::vector<unsigned> vNeedleVertices;
    std::vector<unsigned> vStack(m_Selected.begin(), m_Selected.end());
    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        if (!visited.insert(tID).second || !mesh.IsTriangle(tID)) {
            continue;
        }
        if (bIncludeDegenerate) {
            Wm4::Vector3f vTri[3];
            mesh.GetTriVertices(tID, vTri);
            const float fAspect = TriangleAspectRatio<float>(vTri[0], vTri[1], vTri[2]);
            if (!std::isfinite(fAspect) || fAspect > 10000.0f) {
                const unsigned* pTri = mesh.GetTriangle(tID);
                vNeedleVertices.insert(vNeedleVertices.end(), pTri, pTri + 3);
            }
        }
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned tNbr : nNbrs) {
            if (tNbr != IMesh::InvalidID && visited.count(tNbr) == 0 && TouchesBoundary(tNbr)) {
                vStack.push_back(tNbr);
            }
        }
    }
    if (!vNeedleVertices.empty()) {
        MeshIndexUtil::VerticesToTriangles(mesh, vNeedleVertices, visited);
    }
    UpdateSelection(visited, true);
}

void SurfaceAreaSelection::ExpandToFaceGroups()
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    std::set<unsigned> visited;
    FloodEdgeNeighbours(mesh, m_Selected, visited, [&mesh](unsigned tFrom, unsigned tTo) {
        return mesh.GetTriangleGroup(tTo) == mesh.GetTriangleGroup(tFrom);
    });
    UpdateSelection(visited, true);
}

void SurfaceAreaSelection::SelectWholeFaceGroups()
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return;
    }
    std::set<unsigned> groups;
    for (unsigned tID : m_Selected) {
        if (m_pMesh->IsTriangle(tID)) {
            groups.insert(m_pMesh->GetTriangleGroup(tID));
        }
    }
    std::set<unsigned> result;
    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        if (groups.count(m_pMesh->GetTriangleGroup(*it)) != 0) {
            result.insert(*it);
        }
    }
    UpdateSelection(result, true);
}

void SurfaceAreaSelection::SelectGroupComponent(unsigned nSeed, bool bRemove)
{
    if (m_pMesh == nullptr) {
        return;
    }
    SAS_SameGroupFilter sameGroup(m_pMesh);
    std::vector<unsigned> vComponent;
    MeshIndexUtil::FindConnectedTriangles(*m_pMesh, nSeed, vComponent, &sameGroup);
    if (vComponent.empty()) {
        return;
    }
    AddOrRemoveRegion(vComponent, bRemove);
}

void SurfaceAreaSelection::SelectConnectedRegion(unsigned nSeed, bool bRemove)
{
    if (m_pMesh == nullptr || !m_pMesh->IsTriangle(nSeed)) {
        return;
    }
    static const unsigned s_nVisitedBit = 8;
    VFTriangleMesh& mesh = *m_pMesh;

    const bool bAllocatedBit = mesh.AcquireFlagBit(s_nVisitedBit);
    lgASSERT(bAllocatedBit);
    mesh.ClearTriangleFlagBit(s_nVisitedBit);
    mesh.SetTriangleFlag(nSeed, s_nVisitedBit);

    std::vector<unsigned> vRegion{nSeed};
    std::vector<unsigned> vStack{nSeed};
    while (!vStack.empty()) {
        const unsigned tID = vStack.back();
        vStack.pop_back();
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned tNbr : nNbrs) {
            if (tNbr == IMesh::InvalidID || IsSelected(tNbr) != bRemove) {
                continue;
            }
            if (!mesh.IsTriangleFlagSet(tNbr, s_nVisitedBit)) {
                vRegion.push_back(tNbr);
                vStack.push_back(tNbr);
            }
            mesh.SetTriangleFlag(tNbr, s_nVisitedBit);
        }
    }
    // Leave the marks clean; a bit held by another pass is not ours to release.
    if (bAllocatedBit) {
        mesh.ClearTriangleFlagBit(s_nVisitedBit);
        mesh.ReleaseFlagBit(s_nVisitedBit);
    }

    AddOrRemoveRegion(vRegion, bRemove);
}

void SurfaceAreaSelection::AddOrRemoveRegion(const std::vector<unsigned>& vRegion, bool bRemove)
{
    std::set<unsigned> result = m_Selected;
    for (unsigned tID : vRegion) {
        if (bRemove) {
            result.erase(tID);
            GrowBounds(tID, false);
        } else {
            result.insert(tID);
        }
    }
    UpdateSelection(result, true);
}

bool SurfaceAreaSelection::InvertSelection()
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return false;
    }
    ResetGeodesicDistances();
    std::set<unsigned> inverted;
    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        if (!IsSelected(*it) && m_TriangleFilter(*it)) {
            inverted.insert(*it);
        }
    }
    m_ChangedBounds = m_SelectionBounds;
    UpdateSelection(inverted, true);
    return true;
}

bool SurfaceAreaSelection::InvertSelectionConnected()
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return false;
    }
    ResetGeodesicDistances();
    const VFTriangleMesh& mesh = *m_pMesh;
    auto AddUnselectedNeighbours = [&](unsigned tID, std::set<unsigned>& open, const std::set<unsigned>& done) {
        if (!mesh.IsTriangle(tID)) {
            return;
        }
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned tNbr : nNbrs) {
            if (tNbr != IMesh::InvalidID && !IsSelected(tNbr) && done.count(tNbr) == 0) {
                open.insert(tNbr);
            }
        }
    };

    std::set<unsigned> open;
    std::set<unsigned> region;
    for (unsigned tID : m_Selected) {
        AddUnselectedNeighbours(tID, open, region);
    }
    while (!open.empty()) {
        const unsigned a = *open.begin();
        open.erase(open.begin());
        region.insert(a);
        AddUnselectedNeighbours(a, open, region);
    }

    std::vector<int> vLabels;
    int nComponents = 0;
    int nLargest = 0;
    MeshUtils::LabelConnectedComponents(mesh, region, vLabels, nComponents, nLargest);
    std::set<unsigned> result;
    for (unsigned tID : region) {
        if (tID < vLabels.size() && vLabels[tID] == nLargest) {
            result.insert(tID);
        }
    }
    m_ChangedBounds = m_SelectionBounds;
    UpdateSelection(result, true);
    return true;
}

bool SurfaceAreaSelection::OptimizeSelectionBoundary()
{
    const std::set<unsigned> before = m_Selected;
    const bool bFilled = FillSelectionNotches();
    const bool bRemoved = RemoveSelectionFins();
    if (!bFilled && !bRemoved) {
        return false;
    }
    const std::set<unsigned> current = m_Selected;
    UpdateSelection(current, true);
    if (m_Selected.empty()) {
        UpdateSelection(before, true);
        return false;
    }
    return true;
}

bool SurfaceAreaSelection::FillSelectionNotches()
{
    if (m_pMesh == nullptr) {
        return false;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    unsigned nTotal = 0;
    while (true) {
        std::vector<unsigned> vNotches;
        for (unsigned tID : m_Selected) {
            if (!mesh.IsTriangle(tID)) {
                continue;
            }
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(tID, nNbrs);
            for (unsigned tNbr : nNbrs) {
                if (tNbr == IMesh::InvalidID || tNbr >= m_SelectedBits.size() || IsSelected(tNbr)) {
                    continue;
                }
                unsigned nOuter[3];
                mesh.GetTriNeighbourTris(tNbr, nOuter);
                int nSelected = 0;
                for (unsigned tOuter : nOuter) {
                    if (tOuter != IMesh::InvalidID && IsSelected(tOuter)) {
                        ++nSelected;
                    }
                }
                if (nSelected >= 2) {
                    vNotches.push_back(tNbr);
                }
            }
        }
        if (vNotches.empty()) {
            break;
        }
        for (unsigned tID : vNotches) {
            m_Selected.insert(tID);
            m_SelectedBits.Set(tID, true);
            GrowBounds(tID, true);
        }
        m_bDisplayListValid = false;
        nTotal += static_cast<unsigned>(vNotches.size());
    }
    return nTotal > 0;
}

bool SurfaceAreaSelection::RemoveSelectionFins()
{
    if (m_pMesh == nullptr) {
        return false;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    bool bRemovedAny = false;
    while (true) {
        std::vector<unsigned> vFins;
        for (unsigned tID : m_Selected) {
            if (!mesh.IsTriangle(tID)) {
                continue;
            }
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(tID, nNbrs);
            if (nNbrs[0] == IMesh::InvalidID || nNbrs[1] == IMesh::InvalidID || nNbrs[2] == IMesh::InvalidID) {
                continue;  // a triangle on the mesh boundary is never a fin
            }
            const int nSelected = (IsSelected(nNbrs[0]) ? 1 : 0) + (IsSelected(nNbrs[1]) ? 1 : 0) +
                                  (IsSelected(nNbrs[2]) ? 1 : 0);
            if (nSelected <= 1) {
                vFins.push_back(tID);
            }
        }
        if (vFins.empty()) {
            break;
        }
        for (unsigned tID : vFins) {
            m_Selected.erase(tID);
            m_MarkedTriangles.erase(tID);
            m_SelectedBits.Set(tID, false);
            GrowBounds(tID, false);
        }
        m_bDisplayListValid = false;
        bRemovedAny = true;
    }
    return bRemovedAny;
}

void SurfaceAreaSelection::FloodFromSavedSelection(IFloodControl& control)
{
    if (m_pMesh == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    BitSet visited(mesh.GetMaxTriangleID());
    std::set<unsigned> result;
    std::vector<unsigned> vStack;
    for (unsigned tID : m_SavedSelection) {
        if (tID < visited.size()) {
            visited.Set(tID);
            result.insert(tID);
            vStack.push_back(tID);
        }
    }
    while (!vStack.empty()) {
        const unsigned b = vStack.back();
        vStack.pop_back();
        if (!mesh.IsTriangle(b)) {
            continue;
        }
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(b, nNbrs);
        for (unsigned n : nNbrs) {
            if (n == IMesh::InvalidID || visited.Get(n)) {
                continue;
            }
            // A refused neighbour stays unvisited: another triangle may still lead into it.
            if (control.CanFlood(b, n)) {
                result.insert(n);
                visited.Set(n);
                vStack.push_back(n);
            }
        }
    }
    m_ChangedBounds = m_SelectionBounds;
    UpdateSelection(result, true);
}

}  // namespace xgm

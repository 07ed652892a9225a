// Topological operations of the face selection: ring growth and shrinking,
// connected pieces, boundary strips, face groups, regions, inversion, border
// clean-up and the controlled flood. Floods go through the library's one
// triangle flood, which keeps its own stack or queue and never recurses, so
// very large selections cannot overflow the call stack.

#include <cmath>
#include <set>
#include <vector>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/BorrowedFlagBit.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/selection/SurfaceAreaSelection.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtils.h"

namespace xgm {

namespace {

// The start set plus every triangle a depth-first flood reaches from it
// across the edges the rule lets it cross. Each triangle of the set is
// expanded once, the last one first.
std::set<unsigned> FloodFromSet(const VFTriangleMesh& mesh, const std::set<unsigned>& start,
                                const MeshIndexUtil::CrossingRule& mayCross)
{
    // All start triangles are marked before the first flood runs, so no flood walks into another
    // start triangle. The marks are shared by the whole loop: with start {3, 7}, the flood from 7
    // runs first and the one from 3 adds just what is still unmarked.
    BitSet marks(mesh.GetMaxTriangleID());
    for (unsigned tID : start) {
        if (tID < marks.size()) {
            marks.Set(tID);
        }
    }
    // The callback reports triangles entered by a flood, so the start set has to be put in here.
    std::set<unsigned> reached = start;
    for (auto it = start.rbegin(); it != start.rend(); ++it) {
        MeshIndexUtil::FloodFillTriangles(
            *it, mesh, marks, mayCross, [&reached](unsigned tID) { reached.insert(tID); },
            MeshIndexUtil::FloodOptions{MeshIndexUtil::FloodOrder::DepthFirst});
    }
    return reached;
}

}  // namespace

void SurfaceAreaSelection::GrowByOneRings(unsigned n)
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return;
    }
    // Distances are measured from the border of the selection they were computed for. Kept across
    // this change, they would let a later SelectWithinDistance threshold against the old border.
    ResetGeodesicDistances();
    FaceFilterValidityFunction filter(m_TriangleFilter);
    std::set<unsigned> grown = m_Selected;
    // Each pass expands the result of the one before, so n = 2 adds the ring around the first
    // ring. With n = 0 the unchanged set is submitted again.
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
    // No face filter is passed here, unlike in GrowByOneRings, because shrinking brings in no new
    // triangles.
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
    // The rule accepts every crossing, so the flood ends only where no unmarked neighbour is left.
    // Pieces that touch in a single vertex but share no edge are not joined.
    UpdateSelection(FloodFromSet(*m_pMesh, m_Selected, [](unsigned, unsigned) { return true; }), true);
}

void SurfaceAreaSelection::ExpandAlongBoundary(bool bIncludeDegenerate)
{
    if (m_Selected.empty() || m_pMesh == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    // One boundary vertex is enough, so the strip also takes in triangles that meet the boundary
    // with just a corner. The flood below tests the triangle being entered and not the start ones,
    // so selected triangles away from the boundary are kept.
    auto TouchesBoundary = [&mesh](unsigned tID) {
        const unsigned* pTri = mesh.GetTriangle(tID);
        return mesh.IsBoundaryVertex(pTri[0]) || mesh.IsBoundaryVertex(pTri[1]) || mesh.IsBoundaryVertex(pTri[2]);
    };

    std::set<unsigned> visited =
        FloodFromSet(mesh, m_Selected, [&](unsigned, unsigned tTo) { return TouchesBoundary(tTo); });
    std::vector<unsigned> vNeedleVertices;
    if (bIncludeDegenerate) {
        for (unsigned tID : visited) {
            if (!mesh.IsTriangle(tID)) {
                continue;
            }
            Wm4::Vector3f vTri[3];
            mesh.GetTriVertices(tID, vTri);
            const float fAspect = TriangleAspectRatio<float>(vTri[0], vTri[1], vTri[2]);
            // The finite test has to stand beside the comparison: NaN > 10000 is false, so a
            // collapsed triangle with a NaN ratio would otherwise be passed over.
            if (!std::isfinite(fAspect) || fAspect > 10000.0f) {
                const unsigned* pTri = mesh.GetTriangle(tID);
                vNeedleVertices.insert(vNeedleVertices.end(), pTri, pTri + 3);
            }
        }
    }
    // The corners are used only after the loop has ended, so needles brought in by this step are
    // not examined in turn and the strip is widened once.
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
    UpdateSelection(FloodFromSet(mesh, m_Selected,
                                 [&mesh](unsigned tFrom, unsigned tTo) {
                                     // Comparing both sides of the edge keeps each flood in the
                                     // group of its own start triangle. A selection touching
                                     // groups 2 and 5 spreads within both, but a patch of group 2
                                     // that is not connected to it is not reached;
                                     // SelectWholeFaceGroups covers that case.
                                     return mesh.GetTriangleGroup(tTo) == mesh.GetTriangleGroup(tFrom);
                                 }),
                    true);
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
    // The scan covers the whole mesh and ignores adjacency, so separate patches of a group are
    // selected together. Its cost depends on the mesh size and not on the selection size.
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
    // An empty component leaves the current selection untouched.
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
    BorrowedTriangleBit visited(*m_pMesh, s_nVisitedBit, HeldBitAtEnd::LeaveHeld);
    const bool bAllocatedBit = visited.Acquired();
    lgASSERT(bAllocatedBit);
    // A set bit counts as already visited, so leftover marks would block the flood. The seed is
    // marked because vRegion lists it from the start and it must not be reported a second time.
    visited.ClearAll();
    visited.Set(nSeed);

    // With bRemove the region is the selected one around the seed, else the unselected one.
    std::vector<unsigned> vRegion{nSeed};
    // The rule tests the triangles entered but not the seed, which belongs to the region whatever
    // its state. With bRemove false and a selected seed, the region is the seed plus the
    // unselected triangles reachable from it.
    MeshIndexUtil::FloodFillTriangles(
        nSeed, visited, [&](unsigned, unsigned tTo) { return IsSelected(tTo) == bRemove; },
        [&vRegion](unsigned tID) { vRegion.push_back(tID); },
        MeshIndexUtil::FloodOptions{MeshIndexUtil::FloodOrder::LastInFirstOut});
    // Leave the marks clean; a bit held by another pass is not ours to clear.
    if (bAllocatedBit) {
        visited.ClearAll();
    }

    AddOrRemoveRegion(vRegion, bRemove);
}

void SurfaceAreaSelection::AddOrRemoveRegion(const std::vector<unsigned>& vRegion, bool bRemove)
{
    // The change is made on a copy and handed over in one UpdateSelection call. Repeated IDs, or
    // IDs already in the wanted state, leave the set as it is.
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

// Triangles rejected by m_TriangleFilter are left out, so inverting twice need not restore the
// first selection. The result is true even when the inverted set is empty, as after selecting
// everything; false means there was no mesh or no selection to start from.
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
    // Taken before UpdateSelection installs the new set, so that the changed area starts from the
    // extent of the old selection.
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

    // Every unselected triangle reachable from the selection across unselected ones.
    BitSet reached(mesh.GetMaxTriangleID());
    std::set<unsigned> region;
    for (unsigned tID : m_Selected) {
        // The floods share one set of marks, so an area bordering many selected triangles is
        // walked once. The rule refuses selected triangles, which keeps the selection itself out
        // of the region.
        MeshIndexUtil::FloodFillTriangles(
            tID, mesh, reached, [this](unsigned, unsigned tTo) { return !IsSelected(tTo); },
            [&region](unsigned tReached) { region.insert(tReached); });
    }

    std::vector<int> vLabels;
    int nComponents = 0;
    int nLargest = 0;
    // The region can fall into several pieces, and just the one labelled nLargest is kept. A
    // selected ring around a tube leaves two unselected ends, for example, and one of them becomes
    // the new selection.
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

// Notches are filled before fins are removed, because a filled notch can give a neighbouring
// triangle its second selected neighbour and so save it from removal. Both steps edit m_Selected
// in place; UpdateSelection then receives the final set as a separate copy.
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
    // Fin removal can erase everything. A single selected triangle inside the mesh has no selected
    // neighbour, so it is removed as a fin; the earlier selection is then put back and false
    // reports no change.
    if (m_Selected.empty()) {
        UpdateSelection(before, true);
        return false;
    }
    return true;
}

// A notch is an unselected triangle with at least two selected neighbours. Filling one can turn
// the triangle next to it into a notch, so passes repeat until none is found; they end because
// each pass adds triangles of a finite mesh.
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
                    // A notch is listed once for each selected neighbour, so one with two of them
                    // appears twice. The insertions below tolerate that, and nTotal is only
                    // compared with zero.
                    vNotches.push_back(tNbr);
                }
            }
        }
        if (vNotches.empty()) {
            break;
        }
        // Applied after the scan, so the set is not altered while it is walked and all notches of
        // a pass are judged against the same state. The set and the bits record the same
        // membership and must change together.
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

// A fin is a selected triangle with three neighbours of which at most one is selected. Removal can
// expose the next one: in an interior strip 1-2-3-4, the ends 1 and 4 go in the first pass, then 2
// and 3 have one selected neighbour each at most and go too.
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
            // This test also keeps InvalidID from being passed to IsSelected below.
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
            // Marked triangles are drawn from their own set, so a removed fin left there would
            // still show in the marked colour.
            m_MarkedTriangles.erase(tID);
            m_SelectedBits.Set(tID, false);
            GrowBounds(tID, false);
        }
        m_bDisplayListValid = false;
        bRemovedAny = true;
    }
    return bRemovedAny;
}

// The flood starts from m_SavedSelection and not from the current selection, so repeated calls
// with different controls do not build on each other's results as long as the saved set stays the
// same. The outcome is the saved triangles within the ID range plus whatever the control lets the
// flood enter.
void SurfaceAreaSelection::FloodFromSavedSelection(IFloodControl& control)
{
    if (m_pMesh == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = *m_pMesh;
    BitSet visited(mesh.GetMaxTriangleID());
    std::set<unsigned> result;
    // All saved triangles are marked before any flood starts, so the control is not asked about
    // entering one of them.
    for (unsigned tID : m_SavedSelection) {
        if (tID < visited.size()) {
            visited.Set(tID);
            result.insert(tID);
        }
    }
    // The control is asked only about triangles not reached yet. A refused
    // neighbour stays unvisited: another triangle may still lead into it.
    auto mayCross = [&](unsigned tFrom, unsigned tTo) { return !visited.Get(tTo) && control.CanFlood(tFrom, tTo); };
    // The saved triangles wait on one stack, the last one on top.
    for (auto it = m_SavedSelection.rbegin(); it != m_SavedSelection.rend(); ++it) {
        if (*it < visited.size()) {
            MeshIndexUtil::FloodFillTriangles(
                *it, mesh, visited, mayCross, [&result](unsigned tID) { result.insert(tID); },
                MeshIndexUtil::FloodOptions{MeshIndexUtil::FloodOrder::LastInFirstOut});
        }
    }
    m_ChangedBounds = m_SelectionBounds;
    UpdateSelection(result, true);
}

}  // namespace xgm

/*
 * Keeps sets of selected triangle and vertex ids on a mesh, grows and converts them, and copies
 * the selected part into another mesh. Additions go through SelectTriangle and SelectVertex, where
 * the filters decide, so the other methods can select freely. Those two do not check that an id is
 * alive, so methods that read the mesh from a set test each id first. MeshBoundary finds the
 * boundary loops of a mesh once and keeps them, and compares vertex lists of two meshes by
 * position.
 */
#include "mesh/selection/MeshSelection.h"

#include <cmath>
#include <utility>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "platform/DebugOutput.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

// Largest distance at which two vertices count as the same point.
constexpr double MatchTolerance = 1e-4;

bool AcceptAll(unsigned)
{
    return true;
}

// Calls fn(w) for the other end w of every edge around a live vertex, in the
// vertex's edge-list order.
template <class Fn>
void ForEachNeighbour(const VFTriangleMesh& mesh, unsigned vID, Fn fn)
{
    // The vertex must be alive, which the callers check. The walk follows the mesh's own edge
    // list, so fn may change the selection but not the edges.
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxEdges(it);
    for (unsigned w = mesh.GetNextVtxNeighbour(it); w != IMesh::InvalidID; w = mesh.GetNextVtxNeighbour(it)) {
        fn(w);
    }
}

// Puts a set back into place when the scope ends, however it ends.
class RestoreOnExit
{
public:
    // The guard is made after the two sets have been swapped, and its destructor swaps them back.
    // Both sets must outlive it, so saved has to be declared before the guard.
    RestoreOnExit(std::set<unsigned>& target, std::set<unsigned>& saved) : m_target(target), m_saved(saved) {}
    ~RestoreOnExit() { m_target.swap(m_saved); }
    RestoreOnExit(const RestoreOnExit&) = delete;
    RestoreOnExit& operator=(const RestoreOnExit&) = delete;

private:
    std::set<unsigned>& m_target;
    std::set<unsigned>& m_saved;
};

}  // namespace

namespace xgm {

MeshSelection::MeshSelection(VFTriangleMesh* pMesh)
    : m_TriangleFilter(AcceptAll), m_VertexFilter(AcceptAll), m_pMesh(pMesh)
{
}

MeshSelection::~MeshSelection() = default;

void MeshSelection::Clear()
{
    m_SelectedTriangles.clear();
    m_SelectedVertices.clear();
    m_GrownVertices.clear();
}

void MeshSelection::SelectTriangle(unsigned tID)
{
    // The filter is asked on every call, even for an id that is already selected. A refused id is
    // passed over silently, and nothing is ever taken out here.
    if (m_TriangleFilter(tID)) {
        m_SelectedTriangles.insert(tID);
    }
}

void MeshSelection::SelectTriangles(const BitSet& triangles)
{
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles.Get(i)) {
            SelectTriangle(static_cast<unsigned>(i));
        }
    }
}

void MeshSelection::SelectAllTriangles()
{
    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        SelectTriangle(*it);
    }
}

void MeshSelection::SelectVertex(unsigned vID)
{
    if (m_VertexFilter(vID)) {
        m_SelectedVertices.insert(vID);
    }
}

void MeshSelection::SelectVertexTriangles(unsigned vID)
{
    if (!m_pMesh->IsVertex(vID)) {
        return;
    }
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    m_pMesh->BeginVtxTriangles(it);
    for (unsigned tID = m_pMesh->GetNextVtxTriangle(it); tID != IMesh::InvalidID;
         tID = m_pMesh->GetNextVtxTriangle(it)) {
        SelectTriangle(tID);
    }
}

void MeshSelection::SelectVertexTriangles(const std::vector<unsigned>& vVertices)
{
    for (unsigned vID : vVertices) {
        SelectVertexTriangles(vID);
    }
}

void MeshSelection::SelectTriangleVertices(unsigned tID)
{
    if (!m_pMesh->IsTriangle(tID)) {
        return;
    }
    const unsigned* t = m_pMesh->GetTriangle(tID);
    for (int j = 0; j < 3; ++j) {
        SelectVertex(t[j]);
    }
}

void MeshSelection::SelectTriangleVertices()
{
    // Only the vertex set is added to here, so the triangle set being walked stays as it is.
    for (unsigned tID : m_SelectedTriangles) {
        SelectTriangleVertices(tID);
    }
}

void MeshSelection::SelectTrianglesFromVertices(bool bAllVertices)
{
    for (auto it = m_pMesh->TrianglesBegin(); it != m_pMesh->TrianglesEnd(); ++it) {
        const unsigned* t = m_pMesh->GetTriangle(*it);
        int nSelected = 0;
        for (int j = 0; j < 3; ++j) {
            nSelected += IsVertexSelected(t[j]) ? 1 : 0;
        }
        // Adds to the triangles already selected. A triangle with two selected corners is taken
        // when bAllVertices is false and passed over when it is true.
        if (bAllVertices ? (nSelected == 3) : (nSelected > 0)) {
            SelectTriangle(*it);
        }
    }
}

void MeshSelection::SelectConnectedVertices(unsigned vSeed)
{
    if (!m_pMesh->IsVertex(vSeed)) {
        return;
    }
    // Each vertex is expanded once, so the walk ends even when the filter
    // does not answer the same for a vertex every time it is asked.
    BitSet expanded(m_pMesh->GetMaxVertexID());
    std::vector<unsigned> vStack(1, vSeed);
    while (!vStack.empty()) {
        const unsigned b = vStack.back();
        vStack.pop_back();
        // A vertex can be pushed by several neighbours before its turn comes, so later copies are
        // dropped here.
        if (expanded.Get(b)) {
            continue;
        }
        expanded.Set(b);
        // The filter can refuse the seed, but its neighbours are still looked at.
        SelectVertex(b);
        ForEachNeighbour(*m_pMesh, b, [&](unsigned g) {
            if (!IsVertexSelected(g) && !expanded.Get(g) && m_VertexFilter(g)) {
                vStack.push_back(g);
            }
        });
    }
}

void MeshSelection::GrowTriangles(bool bTrackNewVertices)
{
    // Growing from a copy keeps this to one ring. Walking the live set would also reach newly
    // added triangles with higher ids and grow further from them.
    const std::set<unsigned> snapshot = m_SelectedTriangles;
    std::set<unsigned> oldVertices;
    if (bTrackNewVertices) {
        for (unsigned tID : snapshot) {
            if (m_pMesh->IsTriangle(tID)) {
                const unsigned* t = m_pMesh->GetTriangle(tID);
                oldVertices.insert(t, t + 3);
            }
        }
    }
    for (unsigned tID : snapshot) {
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* t = m_pMesh->GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            SelectVertexTriangles(t[j]);
        }
    }
    // New vertices are those of the grown selection that no triangle had before. They are added to
    // m_GrownVertices without emptying it, so several calls gather up, whereas GrowVertices starts
    // afresh.
    if (bTrackNewVertices) {
        for (unsigned tID : m_SelectedTriangles) {
            if (!m_pMesh->IsTriangle(tID)) {
                continue;
            }
            const unsigned* t = m_pMesh->GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                if (oldVertices.count(t[j]) == 0) {
                    m_GrownVertices.insert(t[j]);
                }
            }
        }
    }
}

void MeshSelection::GrowVertices(bool bTrackNewVertices, int nRings)
{
    // Cleared once before all rings, so the set covers every pass. With nRings at 0 it ends up
    // empty and the selection is unchanged.
    if (bTrackNewVertices) {
        m_GrownVertices.clear();
    }
    for (int nPass = 0; nPass < nRings; ++nPass) {
        const std::set<unsigned> snapshot = m_SelectedVertices;
        for (unsigned c : snapshot) {
            if (!m_pMesh->IsVertex(c)) {
                continue;
            }
            ForEachNeighbour(*m_pMesh, c, [&](unsigned g) {
                if (bTrackNewVertices && snapshot.count(g) == 0) {
                    m_GrownVertices.insert(g);
                }
                SelectVertex(g);
            });
        }
    }
}

void MeshSelection::GetVertexBitSet(BitSet& vertices) const
{
    vertices.Resize(m_pMesh->GetMaxVertexID());
    for (unsigned vID : m_SelectedVertices) {
        // The set can hold ids past the end of the mesh, since SelectVertex does not check them;
        // these are left out.
        if (vID < vertices.size()) {
            vertices.Set(vID);
        }
    }
}

void MeshSelection::ExtractSubmesh(VFTriangleMesh& out)
{
    // Clearing out would empty the source itself, so this has to be ruled out before Clear.
    if (&out == m_pMesh) {
        lgASSERT(&out != m_pMesh);
        return;
    }
    out.Clear(true);

    // Select exactly the accepted vertices of the selected triangles for the
    // copy; the caller's vertex selection comes back afterwards.
    std::set<unsigned> saved;
    m_SelectedVertices.swap(saved);
    RestoreOnExit restore(m_SelectedVertices, saved);
    SelectTriangleVertices();

    // Maps old ids to new ones, with InvalidID for vertices that are not copied. The set is walked
    // in ascending order, so if out numbers from 0, triangle (4, 9, 7) on its own maps 4, 7, 9 to
    // 0, 1, 2 and becomes (0, 2, 1).
    std::vector<unsigned> vNewIDs(m_pMesh->GetMaxVertexID(), IMesh::InvalidID);
    for (unsigned vID : m_SelectedVertices) {
        if (!m_pMesh->IsVertex(vID)) {
            continue;
        }
        Wm4::Vector3f vPosition, vNormal;
        m_pMesh->GetVertex(vID, vPosition, &vNormal);
        vNewIDs[vID] = out.AppendVertex(vPosition, &vNormal);
    }
    for (unsigned tID : m_SelectedTriangles) {
        if (!m_pMesh->IsTriangle(tID)) {
            continue;
        }
        const unsigned* t = m_pMesh->GetTriangle(tID);
        const unsigned a = vNewIDs[t[0]], b = vNewIDs[t[1]], c = vNewIDs[t[2]];
        // A triangle with a corner the vertex filter refused is left out as a whole.
        if (a != IMesh::InvalidID && b != IMesh::InvalidID && c != IMesh::InvalidID) {
            out.AppendTriangle(a, b, c);
        }
    }
}

}  // namespace xgm

// ---- MeshBoundary ---------------------------------------------------------------------

MeshBoundary::MeshBoundary(const VFTriangleMesh* pMesh, bool /*bCompute*/) : m_pMesh(pMesh), m_bComputed(false)
{
    Compute();
}

// Does its work once: later calls return at the flag, so changes made to the mesh afterwards do
// not show in the loops. A null mesh counts as computed, with no loops.
void MeshBoundary::Compute()
{
    if (m_bComputed) {
        return;
    }
    m_vLoops.clear();
    if (m_pMesh != nullptr) {
        MeshUtils::FindBoundaryLoops(*m_pMesh, m_vLoops);
    }
    m_bComputed = true;
}

void MeshBoundary::Print(const char* pName)
{
    Compute();
    xgm::DebugPrintf("[MeshBoundary %s] - %d loops\n", pName != nullptr ? pName : "",
                     static_cast<int>(m_vLoops.size()));
    for (size_t i = 0; i < m_vLoops.size(); ++i) {
        xgm::DebugPrintf("  [LOOP %d] ", static_cast<int>(i));
        for (unsigned vID : m_vLoops[i]) {
            xgm::DebugPrintf(" %d ", static_cast<int>(vID));
        }
        xgm::DebugPrintf("\n");
    }
}

// Compares the lists position by position, so the same loop started at another vertex does not
// match. Two empty lists do match.
bool MeshBoundary::CheckMatchingVertices(const VFTriangleMesh& mesh1, const std::vector<unsigned>& vVertices1,
                                         const VFTriangleMesh& mesh2, const std::vector<unsigned>& vVertices2)
{
    if (vVertices1.size() != vVertices2.size()) {
        return false;
    }
    for (size_t k = 0; k < vVertices1.size(); ++k) {
        if (!mesh1.IsVertex(vVertices1[k]) || !mesh2.IsVertex(vVertices2[k])) {
            return false;
        }
        Wm4::Vector3d p1, p2;
        mesh1.GetVertex(vVertices1[k], p1);
        mesh2.GetVertex(vVertices2[k], p2);
        const double dx = p1[0] - p2[0], dy = p1[1] - p2[1], dz = p1[2] - p2[2];
        // Written as a negated <= so that a NaN distance fails too. An offset of (0.00006,
        // 0.00006, 0) is about 0.000085 long and passes; (0.0001, 0.0001, 0) is about 0.00014 and
        // does not.
        if (!(std::sqrt(dx * dx + dy * dy + dz * dz) <= MatchTolerance)) {
            return false;
        }
    }
    return true;
}

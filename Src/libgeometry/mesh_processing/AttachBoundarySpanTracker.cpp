/*
 * Keeps an ordered list of boundary vertices in step with a mesh while a refinement pass edits it.
 * Initialize loads the list and Connect subscribes the handlers to the refinement signals, so each
 * reported edit patches the list; GetSequence reads the result afterwards. A map from vertex id to
 * list position is changed together with the list, which makes lookups logarithmic and neighbour
 * tests local. Edits that cannot be placed set a failure flag that stays set until the next
 * Initialize.
 */
#include "mesh_processing/AttachBoundarySpanTracker.h"

#include <algorithm>

#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshRefinement.h"
#include "platform/DebugOutput.h"

namespace xgm {

// Resets the list, map and failure flag but leaves existing signal connections alone. The mesh
// pointer is kept, not owned, so the mesh must outlive the tracking and the later GetSequence
// call.
void AttachBoundarySpanTracker::Initialize(VFTriangleMesh* pMesh, const std::vector<unsigned>& vVertices,
                                           bool bClosed)
{
    m_pMesh = pMesh;
    m_bClosed = bClosed;
    m_bFailed = false;
    m_Sequence.clear();
    m_Index.clear();
    for (unsigned v : vVertices) {
        // List iterators stay valid while other elements are inserted or erased, which is what
        // allows the map to hold them across edits.
        auto it = m_Sequence.insert(m_Sequence.end(), v);
        m_Index.emplace(v, it);
    }
    if (m_bCheck) {
        CheckConsistency();
    }
}

void AttachBoundarySpanTracker::Connect(MeshRefinement& refine)
{
    // The lambdas capture this, so the tracker must stay at the same address while connected.
    m_vConnections.push_back(
        refine.EdgeCollapseSignal.Connect([this](unsigned k, unsigned r) { OnCollapse(k, r); }));
    m_vConnections.push_back(
        refine.EdgeSplitSignal.Connect([this](unsigned a, unsigned b, unsigned c) { OnSplit(a, b, c); }));
    m_vConnections.push_back(refine.EdgeFlipSignal.Connect(
        [this](unsigned a, unsigned b, unsigned c, unsigned d) { OnFlip(a, b, c, d); }));
    m_vConnections.push_back(refine.FinRemovedSignal.Connect(
        [this](unsigned a, unsigned b, unsigned c, unsigned, unsigned) { OnEarClip(a, b, c); }));
    m_vConnections.push_back(refine.DegenerateTriangleSignal.Connect(
        [this](unsigned a, unsigned b, unsigned c, unsigned) { OnTriangleRemoved(a, b, c); }));
}

void AttachBoundarySpanTracker::Disconnect()
{
    for (SignalConnection& connection : m_vConnections) {
        connection.Disconnect();
    }
    m_vConnections.clear();
}

bool AttachBoundarySpanTracker::FindNeighbour(unsigned a, unsigned b, std::list<unsigned>::iterator& itA,
                                              std::list<unsigned>::iterator& itB)
{
    auto found = m_Index.find(a);
    if (found == m_Index.end()) {
        return false;
    }
    itA = found->second;
    if (itA != m_Sequence.begin()) {
        itB = std::prev(itA);
        if (*itB == b) {
            return true;
        }
    } else if (m_bClosed && m_Sequence.size() > 1) {
        // In a closed sequence the first vertex has the last one as predecessor: with 4, 7, 9 and
        // a = 4, b = 9 matches here.
        itB = std::prev(m_Sequence.end());
        if (*itB == b) {
            return true;
        }
    }
    itB = std::next(itA);
    if (itB == m_Sequence.end()) {
        if (!m_bClosed) {
            return false;
        }
        itB = m_Sequence.begin();
    }
    // The second test stops a closed sequence of one vertex from reporting that vertex as its own
    // neighbour.
    return *itB == b && itB != itA;
}

void AttachBoundarySpanTracker::CheckConsistency() const
{
    for (unsigned v : m_Sequence) {
        lgASSERT(m_pMesh->IsVertex(v));
        // The repeated IsVertex test short-circuits, so IsBoundaryVertex is not asked about a dead
        // id.
        lgASSERT(m_pMesh->IsVertex(v) && m_pMesh->IsBoundaryVertex(v));
    }
}

void AttachBoundarySpanTracker::OnCollapse(unsigned nKept, unsigned nRemoved)
{
    if (m_bTrace) {
        DebugPrintf("Collapsed %d to %d\n", (int)nRemoved, (int)nKept);
    }
    std::list<unsigned>::iterator itA, itB;
    // Collapsing 7 into 4 in 4, 7, 9 leaves 4, 9. If the removed vertex is not in the sequence,
    // nothing changes.
    if (FindNeighbour(nKept, nRemoved, itA, itB)) {
        m_Sequence.erase(itB);
        m_Index.erase(nRemoved);
    } else if (m_Index.count(nRemoved) != 0) {
        // A sequence vertex vanished into a vertex that is not its neighbour.
        m_bFailed = true;
    }
    if (m_bCheck) {
        CheckConsistency();
    }
}

void AttachBoundarySpanTracker::OnSplit(unsigned a, unsigned b, unsigned nNew)
{
    if (m_bTrace) {
        DebugPrintf("Split [%d,%d], now have [%d,%d] and [%d,%d] (or reverse?)\n", (int)a, (int)b, (int)a, (int)nNew,
                    (int)b, (int)nNew);
    }
    std::list<unsigned>::iterator itA, itB;
    if (FindNeighbour(a, b, itA, itB)) {
        std::list<unsigned>::iterator itFirst = itA, itSecond = itB;
        // The signal may name the edge in either direction. In closed 4, 7, 9, a split with a = 4
        // and b = 9 swaps, so the new vertex goes after 9; with a = 9 and b = 4 the wrap test
        // prevents the swap and gives the same place.
        if (std::next(itA) != itB && !(std::next(itA) == m_Sequence.end() && itB == m_Sequence.begin())) {
            std::swap(itFirst, itSecond);  // b comes before a
        }
        // Insert after the first of the two in sequence order; the wrap-around
        // pair of a closed sequence gets the new vertex after the last one.
        auto itNew = m_Sequence.insert(std::next(itFirst), nNew);
        m_Index.emplace(nNew, itNew);
    }
    if (m_bCheck) {
        CheckConsistency();
    }
}

void AttachBoundarySpanTracker::OnFlip(unsigned a, unsigned b, unsigned c, unsigned d)
{
    if (m_bTrace) {
        DebugPrintf("Flipped [%d,%d], now have [%d,%d]\n", (int)a, (int)b, (int)c, (int)d);
    }
    std::list<unsigned>::iterator itA, itB;
    if (FindNeighbour(a, b, itA, itB)) {
        lgASSERT_AS(false, "false");
        m_bFailed = true;
    }
    // Edge c-d is the one present after the flip; finding it on the boundary also counts as
    // failure.
    if (m_pMesh->IsBoundaryEdge(c, d)) {
        lgASSERT_AS(false, "false");
        m_bFailed = true;
    }
    if (m_bCheck) {
        CheckConsistency();
    }
}

// Drops a vertex only once the mesh no longer reports it as live; an untracked id is ignored, so
// handlers can pass all three corners.
void AttachBoundarySpanTracker::RemoveIfDead(unsigned v)
{
    auto found = m_Index.find(v);
    if (found == m_Index.end() || m_pMesh->IsVertex(v)) {
        return;
    }
    // The list goes first because the map entry holds the iterator needed to erase from it.
    m_Sequence.erase(found->second);
    m_Index.erase(found);
}

void AttachBoundarySpanTracker::OnEarClip(unsigned a, unsigned b, unsigned c)
{
    if (m_bCheck) {
        DebugPrintf("Clipped [%d,%d,%d]\n", (int)a, (int)b, (int)c);
    }
    RemoveIfDead(a);
    RemoveIfDead(b);
    RemoveIfDead(c);
    if (m_bCheck) {
        CheckConsistency();
    }
}

void AttachBoundarySpanTracker::OnTriangleRemoved(unsigned a, unsigned b, unsigned c)
{
    if (m_bCheck) {
        DebugPrintf("Removed [%d,%d,%d]\n", (int)a, (int)b, (int)c);
    }
    RemoveIfDead(a);
    RemoveIfDead(b);
    RemoveIfDead(c);
    if (m_bCheck) {
        CheckConsistency();
    }
}

// All or nothing: one unusable vertex discards the ids already copied. Since an empty sequence
// also gives empty output, Failed() is needed to tell a failed edit apart.
void AttachBoundarySpanTracker::GetSequence(std::vector<unsigned>& vOut) const
{
    vOut.clear();
    if (m_bFailed) {
        return;
    }
    for (unsigned v : m_Sequence) {
        if (!m_pMesh->IsVertex(v) || !m_pMesh->IsBoundaryVertex(v)) {
            vOut.clear();
            return;
        }
        vOut.push_back(v);
    }
}

}  // namespace xgm

/*
 * Splits a mesh's triangles, or a chosen subset, into connected pieces by starting a flood at the
 * lowest triangle not yet reached and repeating until none is left. The list-building forms mark
 * visited triangles with a flag bit borrowed from the mesh, so they need a mutable mesh and that
 * bit must be free. The three subset forms share one template and differ in which neighbours the
 * flood looks at and which it may join. The labelling form keeps its marks in a local bit set
 * instead, and so works on a const mesh.
 */
#include "mesh_processing/MeshUtilsComponents.h"

#include <utility>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/BorrowedFlagBit.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"

using xgm::VFTriangleMesh;

namespace {

using MeshIndexUtil::FloodFillTriangles;
using MeshIndexUtil::FloodNeighbours;
using MeshIndexUtil::FloodOptions;
using MeshIndexUtil::FloodOrder;
using xgm::BorrowedTriangleBit;

// All floods that mark on the mesh share this bit, so two of them must not be active on the same
// mesh at once.
constexpr unsigned VisitedBit = 8;

}  // namespace

namespace MeshUtils {

// Each component is listed in depth-first pre-order from its lowest id: the
// neighbour pushed last is visited next.

void GetConnectedComponents(VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vComponents)
{
    BorrowedTriangleBit visited(mesh, VisitedBit);
    const bool bAllocatedBit1 = visited.Acquired();
    lgASSERT(bAllocatedBit1);
    // The bit is released without being cleared, so marks of an earlier call may still be there. A
    // stale mark would make the loop below skip a triangle and drop it from the result.
    visited.ClearAll();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (visited.IsSet(*it)) {
            continue;
        }
        // The start triangle is listed and marked by hand, because the flood reports just the
        // triangles it reaches from there.
        std::vector<unsigned> vComponent{*it};
        visited.Set(*it);
        FloodFillTriangles(
            *it, visited, [](unsigned, unsigned) { return true; },
            [&vComponent](unsigned tID) { vComponent.push_back(tID); }, FloodOptions{FloodOrder::DepthFirst});
        // Components are appended; what the caller already had in the vector stays in front.
        vComponents.push_back(std::move(vComponent));
    }
}

namespace {

// Splits the live triangles of the set into components, each grown from the
// smallest id left by a depth-first flood that crosses where joins(first
// triangle of the component, neighbour) allows, over the given neighbours.
template <class Triangles, class Joins>
void SplitIntoComponents(VFTriangleMesh& mesh, const Triangles& triangles, FloodNeighbours neighbours, Joins joins,
                         std::vector<std::vector<unsigned>>& vComponents)
{
    // Membership and what is taken as bits: the flood asks about every
    // neighbour of every triangle, which ordered sets answer slowly on large
    // selections. Components start at the lowest id not yet taken.
    const unsigned n = mesh.GetMaxTriangleID();
    // Keeps the caller's order, so the lowest-id-first order of the components relies on ascending
    // input, from a set or a sorted vector.
    std::vector<unsigned> vLive;
    xgm::BitSet inSet(n);
    for (unsigned tID : triangles) {
        if (tID < n && mesh.IsTriangle(tID)) {
            vLive.push_back(tID);
            inSet.Set(tID);
        }
    }
    xgm::BitSet taken(n);
    BorrowedTriangleBit visited(mesh, VisitedBit);
    const bool bAllocatedBit1 = visited.Acquired();
    lgASSERT(bAllocatedBit1);
    // Clearing the selected triangles is enough: marks left elsewhere do no harm, since the flood
    // may not enter triangles outside inSet. The cost follows the selection, not the mesh.
    for (unsigned tID : vLive) {
        visited.Clear(tID);
    }
    // Example: for a selection 2, 5, 9 where just 2 and 9 share an edge, 2 starts a component and
    // takes 9, 5 starts the second, and 9 is then skipped as taken.
    for (unsigned tFirst : vLive) {
        if (taken.Get(tFirst)) {
            continue;
        }
        std::vector<unsigned> vComponent;
        auto Take = [&](unsigned tID) {
            taken.Set(tID);
            vComponent.push_back(tID);
        };
        Take(tFirst);
        visited.Set(tFirst);
        FloodFillTriangles(
            tFirst, visited,
            [&](unsigned, unsigned tTo) { return tTo < n && inSet.Get(tTo) && joins(tFirst, tTo); }, Take,
            FloodOptions{FloodOrder::DepthFirst, neighbours});
        vComponents.push_back(std::move(vComponent));
    }
}

}  // namespace

void GetConnectedComponents(VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                            std::vector<std::vector<unsigned>>& vComponents)
{
    SplitIntoComponents(
        mesh, triangles, FloodNeighbours::AllAcrossEdges, [](unsigned, unsigned) { return true; }, vComponents);
}

void GetConnectedComponents(VFTriangleMesh& mesh, const std::vector<unsigned>& vSortedTriangles,
                            std::vector<std::vector<unsigned>>& vComponents)
{
    SplitIntoComponents(
        mesh, vSortedTriangles, FloodNeighbours::AllAcrossEdges, [](unsigned, unsigned) { return true; },
        vComponents);
}

void GetConnectedComponents(VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                            std::vector<std::vector<unsigned>>& vComponents, bool bVertexConnected)
{
    // Comparing with the component's first triangle equals comparing with the one being left, as
    // each member already has the first one's group.
    SplitIntoComponents(
        mesh, triangles, bVertexConnected ? FloodNeighbours::EdgesThenCorners : FloodNeighbours::OnePerEdge,
        [&mesh](unsigned tFirst, unsigned tTo) { return mesh.GetTriangleGroup(tTo) == mesh.GetTriangleGroup(tFirst); },
        vComponents);
}

void LabelConnectedComponents(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                              std::vector<int>& vLabels, int& nComponents, int& nLargest)
{
    const unsigned n = mesh.GetMaxTriangleID();
    vLabels.assign(n, -1);
    xgm::BitSet inSet(n);
    // Counts selected triangles still without a label, so the scan over ids can stop once the last
    // component is done.
    size_t nRemaining = 0;
    for (unsigned tID : triangles) {
        if (tID < n && mesh.IsTriangle(tID)) {
            inSet.Set(tID);
            ++nRemaining;
        }
    }

    // Components are numbered from the lowest id still unlabelled.
    xgm::BitSet labelled(n);
    nLargest = 0;
    size_t nBestSize = 0;
    int nLabel = 0;
    for (unsigned tStart = 0; tStart < n && nRemaining > 0; ++tStart) {
        if (!inSet.Get(tStart) || labelled.Get(tStart)) {
            continue;
        }
        // Starts at 1 for tStart itself, which the flood does not report; the callback adds the
        // rest. A wrong size would also upset nRemaining and end the scan too early or too late.
        size_t nSize = 1;
        vLabels[tStart] = nLabel;
        labelled.Set(tStart);
        FloodFillTriangles(
            tStart, mesh, labelled, [&inSet](unsigned, unsigned tTo) { return inSet.Get(tTo); },
            [&](unsigned tID) {
                vLabels[tID] = nLabel;
                ++nSize;
            },
            FloodOptions{FloodOrder::BreadthFirst, FloodNeighbours::AllAcrossEdges});
        nRemaining -= nSize;
        // The strict comparison keeps the earliest of equally large components: sizes 3, 5, 5 give
        // nLargest 1.
        if (nSize > nBestSize) {
            nBestSize = nSize;
            nLargest = nLabel;
        }
        ++nLabel;
    }
    nComponents = nLabel;
}

}  // namespace MeshUtils

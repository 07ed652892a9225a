#include "mesh_processing/MeshUtilsComponents.h"

#include <utility>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;

namespace {

constexpr unsigned VisitedBit = 8;

// Takes triangle flag bit 8 for a search and clears it on the given triangles;
// gives it back on destruction. A bit already held is reported and used anyway.
class VisitedMarks
{
public:
    explicit VisitedMarks(VFTriangleMesh& mesh) : m_mesh(mesh)
    {
        const bool bAllocatedBit1 = m_mesh.AcquireFlagBit(VisitedBit);
        lgASSERT(bAllocatedBit1);
    }
    ~VisitedMarks() { m_mesh.ReleaseFlagBit(VisitedBit); }
    VisitedMarks(const VisitedMarks&) = delete;
    VisitedMarks& operator=(const VisitedMarks&) = delete;

    bool IsVisited(unsigned tID) const { return m_mesh.IsTriangleFlagSet(tID, VisitedBit); }
    void Visit(unsigned tID) { m_mesh.SetTriangleFlag(tID, VisitedBit); }
    void Reset(unsigned tID) { m_mesh.ClearTriangleFlag(tID, VisitedBit); }

private:
    VFTriangleMesh& m_mesh;
};

// The set's live triangles (ids of dead slots would read stale records).
std::set<unsigned> LiveTriangles(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles)
{
    std::set<unsigned> live;
    for (unsigned tID : triangles) {
        if (mesh.IsTriangle(tID)) {
            live.insert(live.end(), tID);
        }
    }
    return live;
}

}  // namespace

namespace MeshUtils {

void GetConnectedComponents(VFTriangleMesh& mesh, std::vector<std::vector<unsigned>>& vComponents)
{
    VisitedMarks marks(mesh);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        marks.Reset(*it);
    }
    std::vector<unsigned> vStack;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (marks.IsVisited(*it)) {
            continue;
        }
        std::vector<unsigned> vComponent;
        vStack.assign(1, *it);
        while (!vStack.empty()) {
            const unsigned o = vStack.back();
            vStack.pop_back();
            if (marks.IsVisited(o)) {
                continue;
            }
            vComponent.push_back(o);
            marks.Visit(o);
            unsigned nNeighbours[3];
            mesh.GetTriNeighbourTris(o, nNeighbours);
            for (unsigned nNbr : nNeighbours) {
                if (nNbr != IMesh::InvalidID && !marks.IsVisited(nNbr)) {
                    vStack.push_back(nNbr);
                }
            }
        }
        vComponents.push_back(std::move(vComponent));
    }
}

void GetConnectedComponents(VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                            std::vector<std::vector<unsigned>>& vComponents)
{
    const std::set<unsigned> inSet = LiveTriangles(mesh, triangles);
    std::set<unsigned> remaining = inSet;
    std::vector<unsigned> vStack;
    vStack.reserve(inSet.size());
    VisitedMarks marks(mesh);
    for (unsigned tID : inSet) {
        marks.Reset(tID);
    }
    std::vector<unsigned> vNeighbours;
    while (!remaining.empty()) {
        std::vector<unsigned> vComponent;
        vStack.assign(1, *remaining.begin());
        while (!vStack.empty()) {
            const unsigned o = vStack.back();
            vStack.pop_back();
            if (marks.IsVisited(o)) {
                continue;
            }
            remaining.erase(o);
            vComponent.push_back(o);
            marks.Visit(o);
            vNeighbours.clear();
            mesh.GetTriNeighbourTris(o, vNeighbours);
            for (unsigned nNbr : vNeighbours) {
                if (nNbr != IMesh::InvalidID && inSet.count(nNbr) != 0 && !marks.IsVisited(nNbr)) {
                    vStack.push_back(nNbr);
                }
            }
        }
        vComponents.push_back(std::move(vComponent));
    }
}

void GetConnectedComponents(VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                            std::vector<std::vector<unsigned>>& vComponents, bool bVertexConnected)
{
    const std::set<unsigned> inSet = LiveTriangles(mesh, triangles);
    std::set<unsigned> remaining = inSet;
    std::vector<unsigned> vStack;
    vStack.reserve(inSet.size());
    VisitedMarks marks(mesh);
    for (unsigned tID : inSet) {
        marks.Reset(tID);
    }
    while (!remaining.empty()) {
        const unsigned s = *remaining.begin();
        const unsigned g = mesh.GetTriangleGroup(s);
        auto Joins = [&](unsigned tID) {
            return tID != IMesh::InvalidID && inSet.count(tID) != 0 && !marks.IsVisited(tID) &&
                   mesh.GetTriangleGroup(tID) == g;
        };
        std::vector<unsigned> vComponent;
        vStack.assign(1, s);
        while (!vStack.empty()) {
            const unsigned o = vStack.back();
            vStack.pop_back();
            if (marks.IsVisited(o)) {
                continue;
            }
            remaining.erase(o);
            vComponent.push_back(o);
            marks.Visit(o);
            unsigned nNeighbours[3];
            mesh.GetTriNeighbourTris(o, nNeighbours);
            for (unsigned nNbr : nNeighbours) {
                if (Joins(nNbr)) {
                    vStack.push_back(nNbr);
                }
            }
            if (!bVertexConnected) {
                continue;
            }
            unsigned nCorners[3];
            mesh.GetTriangle(o, nCorners);
            for (unsigned vID : nCorners) {
                IMesh::VtxNbrIterator it;
                it.vID = vID;
                mesh.BeginVtxTriangles(it);
                for (unsigned tID = mesh.GetNextVtxTriangle(it); tID != IMesh::InvalidID;
                     tID = mesh.GetNextVtxTriangle(it)) {
                    if (Joins(tID)) {
                        vStack.push_back(tID);
                    }
                }
            }
        }
        vComponents.push_back(std::move(vComponent));
    }
}

void LabelConnectedComponents(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                              std::vector<int>& vLabels, int& nComponents, int& nLargest)
{
    const unsigned n = mesh.GetMaxTriangleID();
    vLabels.assign(n, -1);
    xgm::BitSet pending(n);
    size_t nRemaining = 0;
    for (unsigned tID : triangles) {
        if (tID < n && mesh.IsTriangle(tID)) {
            pending.Set(tID);
            ++nRemaining;
        }
    }

    nLargest = 0;
    size_t nBestSize = 0;
    int nLabel = 0;
    unsigned nScan = 0;
    std::set<unsigned> queue;
    std::vector<unsigned> vNeighbours;
    while (nRemaining > 0) {
        while (!pending.Get(nScan)) {
            ++nScan;
        }
        queue.insert(nScan);
        pending.Set(nScan, false);
        size_t nSize = 0;
        while (!queue.empty()) {
            const unsigned t = *queue.begin();
            queue.erase(queue.begin());
            vLabels[t] = nLabel;
            vNeighbours.clear();
            mesh.GetTriNeighbourTris(t, vNeighbours);
            for (unsigned nNbr : vNeighbours) {
                if (nNbr < n && pending.Get(nNbr)) {
                    queue.insert(nNbr);
                    pending.Set(nNbr, false);
                }
            }
            ++nSize;
            --nRemaining;
        }
        if (nSize > nBestSize) {
            nBestSize = nSize;
            nLargest = nLabel;
        }
        ++nLabel;
    }
    nComponents = nLabel;
}

}  // namespace MeshUtils

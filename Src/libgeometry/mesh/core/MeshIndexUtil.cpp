#include "mesh/core/MeshIndexUtil.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <map>
#include <utility>

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/core/BorrowedFlagBit.h"
#include "mesh/core/VFTriangleMesh.h"

using xgm::IMesh;
using xgm::VFTriangleMesh;
using MeshIndexUtil::IDFilter;
using MeshIndexUtil::IDPairFilter;

namespace {

// Fixed flag bits of the marking passes.
constexpr unsigned VisitedBit = 8;
constexpr unsigned InRegionBit = 9;

// Initial capacity of the depth-first stacks.
constexpr size_t StackReserve = 4096;

// The caller's scratch vector or the local one, emptied and reserved.
std::vector<unsigned>& PrepareScratch(std::vector<unsigned>* pScratch, std::vector<unsigned>& vLocal,
                                      size_t nReserve)
{
    std::vector<unsigned>& v = (pScratch != nullptr) ? *pScratch : vLocal;
    v.clear();
    v.reserve(nReserve);
    return v;
}

// Sorts the working list, drops adjacent duplicates and appends the distinct
// ids the filter accepts. The list keeps its sorted head and leftovers.
void AppendSortedUnique(std::vector<unsigned>& vWork, std::vector<unsigned>& vOut, IDFilter* pFilter)
{
    MeshIndexUtil::SortUniqueIDs(vWork);
    const auto itEnd = vWork.end();
    if (pFilter == nullptr) {
        vOut.insert(vOut.end(), vWork.begin(), itEnd);
        return;
    }
    for (auto it = vWork.begin(); it != itEnd; ++it) {
        if (pFilter->IsValid(*it)) {
            vOut.push_back(*it);
        }
    }
}

// Sorts and de-duplicates the working list and makes it the new content of vIDs.
void ReplaceBySortedUnique(std::vector<unsigned>& vWork, std::vector<unsigned>& vIDs)
{
    MeshIndexUtil::SortUniqueIDs(vWork);
    vIDs.assign(vWork.begin(), vWork.end());
}

// Calls fn(tID) for every triangle around a live vertex, in the mesh's order.
template <class Fn>
void ForEachVertexTriangle(const VFTriangleMesh& mesh, unsigned vID, Fn fn)
{
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxTriangles(it);
    for (unsigned tID = mesh.GetNextVtxTriangle(it); tID != IMesh::InvalidID; tID = mesh.GetNextVtxTriangle(it)) {
        fn(tID);
    }
}

// Calls fn(eID, w) for every edge around a live vertex and its other end w,
// in the vertex's edge-list order.
template <class Fn>
void ForEachVertexEdge(const VFTriangleMesh& mesh, unsigned vID, Fn fn)
{
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxEdges(it);
    for (unsigned eID = mesh.GetNextVtxEdge(it); eID != IMesh::InvalidID; eID = mesh.GetNextVtxEdge(it)) {
        unsigned nEdge[2];
        mesh.GetEdgeV(eID, nEdge);
        fn(eID, nEdge[0] == vID ? nEdge[1] : nEdge[0]);
    }
}

template <class Container>
void EdgesToVerticesImpl(const VFTriangleMesh& mesh, const Container& edges, std::vector<unsigned>& vVertices,
                         std::vector<unsigned>* pScratch)
{
    std::vector<unsigned> vLocal;
    std::vector<unsigned>& vWork = PrepareScratch(pScratch, vLocal, 2 * edges.size());
    for (unsigned eID : edges) {
        if (!mesh.IsEdge(eID)) {
            continue;
        }
        unsigned nEdge[2];
        mesh.GetEdgeV(eID, nEdge);
        vWork.push_back(nEdge[0]);
        vWork.push_back(nEdge[1]);
    }
    AppendSortedUnique(vWork, vVertices, nullptr);
}

template <class Container>
void TrianglesToEdgesImpl(const VFTriangleMesh& mesh, const Container& triangles, std::vector<unsigned>& vEdges,
                          std::vector<unsigned>* pScratch, IDFilter* pFilter)
{
    std::vector<unsigned> vLocal;
    std::vector<unsigned>& vWork = PrepareScratch(pScratch, vLocal, 3 * triangles.size());
    for (unsigned tID : triangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            const unsigned eID = mesh.FindEdge(t[j], t[(j + 1) % 3]);
            if (eID != IMesh::InvalidID) {
                vWork.push_back(eID);
            }
        }
    }
    AppendSortedUnique(vWork, vEdges, pFilter);
}

template <class Container>
void TrianglesToVerticesImpl(const VFTriangleMesh& mesh, const Container& triangles,
                             std::vector<unsigned>& vVertices, std::vector<unsigned>* pScratch, IDFilter* pFilter)
{
    std::vector<unsigned> vLocal;
    std::vector<unsigned>& vWork = PrepareScratch(pScratch, vLocal, 3 * triangles.size());
    for (unsigned tID : triangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* t = mesh.GetTriangle(tID);
        vWork.insert(vWork.end(), t, t + 3);
    }
    AppendSortedUnique(vWork, vVertices, pFilter);
}

// Inserts into a set or appends to a vector.
void AddID(std::set<unsigned>& ids, unsigned nID) { ids.insert(ids.end(), nID); }
void AddID(std::vector<unsigned>& vIDs, unsigned nID) { vIDs.push_back(nID); }

// Adds every triangle around the live vertices of the list that the filter
// accepts, in walk order (repeats included).
template <class Container, class Out>
void AddVertexTriangles(const VFTriangleMesh& mesh, const Container& vertices, Out& triangles, IDFilter* pFilter)
{
    for (unsigned vID : vertices) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        ForEachVertexTriangle(mesh, vID, [&](unsigned tID) {
            if (pFilter == nullptr || pFilter->IsValid(tID)) {
                AddID(triangles, tID);
            }
        });
    }
}

template <class Container>
void VerticesToTriangleVectorImpl(const VFTriangleMesh& mesh, const Container& vertices,
                                  std::vector<unsigned>& vTriangles, std::vector<unsigned>* pScratch,
                                  IDFilter* pFilter)
{
    std::vector<unsigned> vLocal;
    std::vector<unsigned>& vWork = PrepareScratch(pScratch, vLocal, 10 * vertices.size());
    AddVertexTriangles(mesh, vertices, vWork, pFilter);
    AppendSortedUnique(vWork, vTriangles, nullptr);
}

// Adds the ids of [itBegin, itEnd) that the filter accepts.
template <class Iterator, class Out>
void AddAccepted(Iterator itBegin, Iterator itEnd, Out& ids, IDFilter* pFilter)
{
    for (auto it = itBegin; it != itEnd; ++it) {
        if (pFilter == nullptr || pFilter->IsValid(*it)) {
            AddID(ids, *it);
        }
    }
}

// The vertices of an edge, walked from vFrom when it is one of them.
std::pair<unsigned, unsigned> Oriented(const std::pair<unsigned, unsigned>& edge, unsigned vFrom)
{
    return (edge.second == vFrom) ? std::make_pair(edge.second, edge.first) : edge;
}

bool HasVertex(const std::pair<unsigned, unsigned>& edge, unsigned vID)
{
    return edge.first == vID || edge.second == vID;
}

using xgm::BorrowedTriangleBit;
using xgm::BorrowedVertexBit;

// Depth-first fill from a seed that is already taken and marked.
// forEachNbr(x, fn) calls fn(n) for every neighbour n of x; accept(x, n)
// decides whether n is taken from x. A refused neighbour is marked too, so no
// other element offers it again.
template <class ForEachNbr, class IsMarked, class Mark, class Accept>
void DepthFirstFill(unsigned nSeed, std::vector<unsigned>& vResult, ForEachNbr forEachNbr, IsMarked isMarked,
                    Mark mark, Accept accept)
{
    std::vector<unsigned> vStack;
    vStack.reserve(StackReserve);
    vStack.push_back(nSeed);
    while (!vStack.empty()) {
        const unsigned x = vStack.back();
        vStack.pop_back();
        forEachNbr(x, [&](unsigned n) {
            if (!isMarked(n) && accept(x, n)) {
                vResult.push_back(n);
                vStack.push_back(n);
            }
            mark(n);
        });
    }
}

// Depth-first fill over edges that meet at a vertex; accept(e, f) decides
// whether neighbour edge f is taken from edge e.
template <class Accept>
void FindConnectedEdgesImpl(const VFTriangleMesh& mesh, unsigned eSeed, std::vector<unsigned>& vResult,
                            Accept accept)
{
    if (!mesh.IsEdge(eSeed)) {
        return;
    }
    vResult.push_back(eSeed);
    xgm::BitSet marks(mesh.GetMaxEdgeID());
    marks.Set(eSeed);
    DepthFirstFill(
        eSeed, vResult,
        [&](unsigned e, auto fn) {
            unsigned nEnds[2];
            mesh.GetEdgeV(e, nEnds);
            for (unsigned vEnd : nEnds) {
                ForEachVertexEdge(mesh, vEnd, [&](unsigned f, unsigned) { fn(f); });
            }
        },
        [&](unsigned f) { return marks.Get(f); }, [&](unsigned f) { marks.Set(f); }, accept);
}

// The marks of the triangle flood: the caller's bit set, which cannot hold
// ids at or beyond its size, or a borrowed flag bit of the mesh.
class BitSetMarks
{
public:
    explicit BitSetMarks(xgm::BitSet& bits) : m_bits(bits) {}
    bool Holds(unsigned tID) const { return tID < m_bits.size(); }
    bool IsSet(unsigned tID) const { return m_bits.Get(tID); }
    void Set(unsigned tID) { m_bits.Set(tID); }

private:
    xgm::BitSet& m_bits;
};

class FlagBitMarks
{
public:
    explicit FlagBitMarks(BorrowedTriangleBit& bit) : m_mesh(bit.GetMesh()), m_nBit(bit.GetBit()) {}
    bool Holds(unsigned) const { return true; }
    bool IsSet(unsigned tID) const { return m_mesh.IsTriangleFlagSet(tID, m_nBit); }
    void Set(unsigned tID) { m_mesh.SetTriangleFlag(tID, m_nBit); }

private:
    VFTriangleMesh& m_mesh;
    unsigned m_nBit;
};

// Calls fn(n) for every neighbour n of a live triangle that the option names,
// in its order. vScratch holds the neighbours across edges between calls.
template <class Fn>
void ForEachFloodNeighbour(const VFTriangleMesh& mesh, unsigned tID, MeshIndexUtil::FloodNeighbours neighbours,
                           std::vector<unsigned>& vScratch, Fn fn)
{
    if (neighbours == MeshIndexUtil::FloodNeighbours::AllAcrossEdges) {
        vScratch.clear();
        mesh.GetTriNeighbourTris(tID, vScratch);
        for (unsigned n : vScratch) {
            fn(n);
        }
        return;
    }
    unsigned nNbrs[3];
    mesh.GetTriNeighbourTris(tID, nNbrs);
    for (unsigned n : nNbrs) {
        fn(n);
    }
    if (neighbours == MeshIndexUtil::FloodNeighbours::EdgesThenCorners) {
        unsigned nCorners[3];
        mesh.GetTriangle(tID, nCorners);
        for (unsigned vID : nCorners) {
            ForEachVertexTriangle(mesh, vID, [&](unsigned n) {
                if (n != tID) {
                    fn(n);
                }
            });
        }
    }
}

// The triangle flood behind every FloodFillTriangles form. Triangles waiting
// to be expanded sit in one vector: the breadth-first order reads it from a
// moving head, the other two orders pop its back.
template <class Marks>
void FloodTriangles(unsigned tSeed, const VFTriangleMesh& mesh, Marks marks, const MeshIndexUtil::CrossingRule& mayCross,
                    const std::function<void(unsigned)>& onTriangle, const MeshIndexUtil::FloodOptions& options)
{
    using MeshIndexUtil::FloodOrder;
    if (!mesh.IsTriangle(tSeed) || !marks.Holds(tSeed)) {
        return;
    }
    const bool bMarkWhenTaken = options.order == FloodOrder::DepthFirst;
    std::vector<unsigned> vWaiting;
    std::vector<unsigned> vScratch;
    size_t nHead = 0;
    auto Expand = [&](unsigned t) {
        ForEachFloodNeighbour(mesh, t, options.neighbours, vScratch, [&](unsigned n) {
            if (!mesh.IsTriangle(n) || !marks.Holds(n) || !mayCross(t, n) || marks.IsSet(n)) {
                return;
            }
            vWaiting.push_back(n);
            if (!bMarkWhenTaken) {
                marks.Set(n);
                onTriangle(n);
            }
        });
    };

    Expand(tSeed);
    while (nHead < vWaiting.size()) {
        unsigned t;
        if (options.order == FloodOrder::BreadthFirst) {
            t = vWaiting[nHead++];
        } else {
            t = vWaiting.back();
            vWaiting.pop_back();
        }
        if (bMarkWhenTaken) {
            if (marks.IsSet(t)) {
                continue;
            }
            marks.Set(t);
            onTriangle(t);
        }
        Expand(t);
    }
    if (!marks.IsSet(tSeed)) {
        marks.Set(tSeed);
    }
}

}  // namespace

namespace xgm {

bool IsOutsideTriangle::IsValid(const unsigned& tID)
{
    return tID < m_pMesh->GetMaxTriangleID() && m_pMesh->GetTriangleSecondaryGroup(tID) == IMesh::InvalidID;
}

}  // namespace xgm

namespace MeshIndexUtil {

void SortUniqueIDs(std::vector<unsigned>& vIDs)
{
    auto bySorting = [&vIDs]() {
        std::sort(vIDs.begin(), vIDs.end());
        vIDs.erase(std::unique(vIDs.begin(), vIDs.end()), vIDs.end());
    };
    // Short lists sort faster by comparisons.
    const size_t nCount = vIDs.size();
    if (nCount < 256) {
        bySorting();
        return;
    }
    // A bit per id of the range the ids span, read back in order. Reading a
    // word costs about what one comparison of a sort does and a sort makes
    // some log2(count) of them per id, so the bits win while the range holds
    // up to a few times as many words as there are ids: a brush region's
    // triangles (a few thousand ids, with repeats, spread over the ids of a
    // million-triangle mesh) among them.
    const auto range = std::minmax_element(vIDs.begin(), vIDs.end());
    const size_t nFirstWord = static_cast<size_t>(*range.first) / 64;
    const size_t nWords = static_cast<size_t>(*range.second) / 64 - nFirstWord + 1;
    // Each thread keeps a table of up to 1 MiB, all zero between calls (every
    // word read is cleared), so that a call neither allocates nor clears.
    constexpr size_t kKeptWords = size_t(1) << 17;
    thread_local std::vector<uint64_t> vKept;
    std::vector<uint64_t> vLocal;
    uint64_t* pBits = nullptr;
    if (nWords <= kKeptWords && nWords <= 8 * nCount) {
        if (vKept.size() < nWords) {
            vKept.assign(std::min(kKeptWords, std::max(nWords, 2 * vKept.size())), 0);
        }
        pBits = vKept.data();
    } else if (nWords <= nCount) {
        vLocal.assign(nWords, 0);
        pBits = vLocal.data();
    } else {
        bySorting();
        return;
    }
    for (unsigned nID : vIDs) {
        pBits[nID / 64 - nFirstWord] |= uint64_t(1) << (nID & 63);
    }
    vIDs.clear();
    for (size_t w = 0; w < nWords; ++w) {
        uint64_t nWord = pBits[w];
        if (nWord == 0) {
            continue;
        }
        pBits[w] = 0;
        const size_t nBase = (nFirstWord + w) * 64;
        for (; nWord != 0; nWord &= nWord - 1) {
            vIDs.push_back(static_cast<unsigned>(nBase + static_cast<size_t>(__builtin_ctzll(nWord))));
        }
    }
}

// ---- Conversions ------------------------------------------------------------------

void EdgesToVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vEdges,
                     std::vector<unsigned>& vVertices, std::vector<unsigned>* pScratch)
{
    EdgesToVerticesImpl(mesh, vEdges, vVertices, pScratch);
}

void EdgesToVertices(const VFTriangleMesh& mesh, const std::set<unsigned>& edges, std::vector<unsigned>& vVertices,
                     std::vector<unsigned>* pScratch)
{
    EdgesToVerticesImpl(mesh, edges, vVertices, pScratch);
}

void TrianglesToEdges(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                      std::vector<unsigned>& vEdges, std::vector<unsigned>* pScratch, IDFilter* pFilter)
{
    TrianglesToEdgesImpl(mesh, vTriangles, vEdges, pScratch, pFilter);
}

void TrianglesToEdges(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles, std::vector<unsigned>& vEdges,
                      std::vector<unsigned>* pScratch, IDFilter* pFilter)
{
    TrianglesToEdgesImpl(mesh, triangles, vEdges, pScratch, pFilter);
}

void TrianglesToVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                         std::vector<unsigned>& vVertices, std::vector<unsigned>* pScratch, IDFilter* pFilter)
{
    TrianglesToVerticesImpl(mesh, vTriangles, vVertices, pScratch, pFilter);
}

void TrianglesToVertices(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                         std::vector<unsigned>& vVertices, std::vector<unsigned>* pScratch, IDFilter* pFilter)
{
    TrianglesToVerticesImpl(mesh, triangles, vVertices, pScratch, pFilter);
}

void VerticesToTriangles(const VFTriangleMesh& mesh, const std::set<unsigned>& vertices,
                         std::set<unsigned>& triangles, IDFilter* pFilter)
{
    AddVertexTriangles(mesh, vertices, triangles, pFilter);
}

void VerticesToTriangles(const VFTriangleMesh& mesh, const std::set<unsigned>& vertices,
                         std::vector<unsigned>& vTriangles, std::vector<unsigned>* pScratch, IDFilter* pFilter)
{
    VerticesToTriangleVectorImpl(mesh, vertices, vTriangles, pScratch, pFilter);
}

void VerticesToTriangles(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         std::vector<unsigned>& vTriangles, std::vector<unsigned>* pScratch, IDFilter* pFilter)
{
    VerticesToTriangleVectorImpl(mesh, vVertices, vTriangles, pScratch, pFilter);
}

void VerticesToTriangles(const VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         std::set<unsigned>& triangles, IDFilter* pFilter)
{
    AddVertexTriangles(mesh, vVertices, triangles, pFilter);
}

void VerticesToEnclosedTriangles(const VFTriangleMesh& mesh, const std::set<unsigned>& vertices,
                                 std::vector<unsigned>& vTriangles)
{
    std::vector<unsigned> vAround;
    VerticesToTriangles(mesh, vertices, vAround, nullptr, nullptr);
    for (unsigned tID : vAround) {
        const unsigned* t = mesh.GetTriangle(tID);
        if (vertices.count(t[0]) != 0 && vertices.count(t[1]) != 0 && vertices.count(t[2]) != 0) {
            vTriangles.push_back(tID);
        }
    }
}

void GetAllTriangles(const VFTriangleMesh& mesh, std::set<unsigned>& triangles, IDFilter* pFilter)
{
    AddAccepted(mesh.TrianglesBegin(), mesh.TrianglesEnd(), triangles, pFilter);
}

void GetAllTriangles(const VFTriangleMesh& mesh, std::vector<unsigned>& vTriangles, IDFilter* pFilter)
{
    AddAccepted(mesh.TrianglesBegin(), mesh.TrianglesEnd(), vTriangles, pFilter);
}

void GetAllVertices(const VFTriangleMesh& mesh, std::set<unsigned>& vertices, IDFilter* pFilter)
{
    AddAccepted(mesh.VerticesBegin(), mesh.VerticesEnd(), vertices, pFilter);
}

void GetAllVertices(const VFTriangleMesh& mesh, std::vector<unsigned>& vVertices, IDFilter* pFilter)
{
    AddAccepted(mesh.VerticesBegin(), mesh.VerticesEnd(), vVertices, pFilter);
}

void FilterInPlace(std::vector<unsigned>& vIDs, IDFilter& filter)
{
    size_t nKept = 0;
    for (size_t i = 0; i < vIDs.size(); ++i) {
        if (filter.IsValid(vIDs[i])) {
            vIDs[nKept++] = vIDs[i];
        }
    }
    vIDs.resize(nKept);
}

// ---- Growing and shrinking ----------------------------------------------------------

void ExpandByOneRings(const VFTriangleMesh& mesh, std::set<unsigned>& triangles, IDFilter* pFilter,
                      std::vector<unsigned>* pAdded)
{
    // Expand the ids present at the start only, not those added on the way.
    const std::vector<unsigned> vSnapshot(triangles.begin(), triangles.end());
    for (unsigned tID : vSnapshot) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            if (!mesh.IsVertex(t[j])) {
                continue;
            }
            ForEachVertexTriangle(mesh, t[j], [&](unsigned nNbr) {
                if (pFilter != nullptr && !pFilter->IsValid(nNbr)) {
                    return;
                }
                if (triangles.insert(nNbr).second && pAdded != nullptr) {
                    pAdded->push_back(nNbr);
                }
            });
        }
    }
}

void ExpandByOneRings(const VFTriangleMesh& mesh, std::set<unsigned>& triangles, std::vector<unsigned>* pAdded)
{
    ExpandByOneRings(mesh, triangles, nullptr, pAdded);
}

void ExpandByOneRings(const VFTriangleMesh& mesh, std::vector<unsigned>& vTriangles, IDFilter* pFilter,
                      std::vector<unsigned>* pScratch)
{
    // The region's vertices first, each once: a vertex is shared by about
    // six triangles, so walking each one's ring once sorts a sixth of the ids
    // that walking every triangle's three corners would.
    std::vector<unsigned> vCorners;
    vCorners.reserve(3 * vTriangles.size());
    for (unsigned tID : vTriangles) {
        if (mesh.IsTriangle(tID)) {
            const unsigned* t = mesh.GetTriangle(tID);
            vCorners.insert(vCorners.end(), t, t + 3);
        }
    }
    std::sort(vCorners.begin(), vCorners.end());
    vCorners.erase(std::unique(vCorners.begin(), vCorners.end()), vCorners.end());

    std::vector<unsigned> vLocal;
    std::vector<unsigned>& vWork = PrepareScratch(pScratch, vLocal, vTriangles.size() + 7 * vCorners.size());
    vWork.insert(vWork.end(), vTriangles.begin(), vTriangles.end());
    for (unsigned vID : vCorners) {
        ForEachVertexTriangle(mesh, vID, [&](unsigned nNbr) {
            if (pFilter == nullptr || pFilter->IsValid(nNbr)) {
                vWork.push_back(nNbr);
            }
        });
    }
    ReplaceBySortedUnique(vWork, vTriangles);
}

void ExpandByOneRings(const VFTriangleMesh& mesh, std::vector<unsigned>& vTriangles, std::vector<unsigned>* pScratch)
{
    ExpandByOneRings(mesh, vTriangles, nullptr, pScratch);
}

void ExpandVerticesByOneRings(const VFTriangleMesh& mesh, std::vector<unsigned>& vVertices, IDFilter* pFilter,
                              std::vector<unsigned>* pScratch)
{
    std::vector<unsigned> vLocal;
    std::vector<unsigned>& vWork = PrepareScratch(pScratch, vLocal, 10 * vVertices.size());
    vWork.insert(vWork.end(), vVertices.begin(), vVertices.end());
    for (unsigned vID : vVertices) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        ForEachVertexEdge(mesh, vID, [&](unsigned, unsigned w) {
            if (pFilter == nullptr || pFilter->IsValid(w)) {
                vWork.push_back(w);
            }
        });
    }
    ReplaceBySortedUnique(vWork, vVertices);
}

void ContractByOneRings(const VFTriangleMesh& mesh, std::set<unsigned>& triangles, std::vector<unsigned>* pRemoved)
{
    // A side is on the region's border when exactly one triangle of its edge
    // lies outside: open mesh boundaries (no outside triangle) and non-manifold
    // fins (several) do not count.
    std::set<unsigned> borderVertices;
    std::vector<unsigned> vEdgeTris;
    for (unsigned tID : triangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* t = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            const unsigned a = t[j];
            const unsigned b = t[(j + 1) % 3];
            const unsigned eID = mesh.FindEdge(a, b);
            if (eID == IMesh::InvalidID) {
                continue;
            }
            unsigned nEdge[2];
            vEdgeTris.clear();
            mesh.GetEdge(eID, nEdge, vEdgeTris);
            int nOutside = 0;
            for (unsigned nOther : vEdgeTris) {
                if (nOther != IMesh::InvalidID && triangles.count(nOther) == 0) {
                    ++nOutside;
                }
            }
            if (nOutside == 1) {
                borderVertices.insert(a);
                borderVertices.insert(b);
            }
        }
    }

    std::vector<unsigned> vRemoved;
    vRemoved.reserve(4 * borderVertices.size());
    for (unsigned vID : borderVertices) {
        ForEachVertexTriangle(mesh, vID, [&](unsigned nNbr) {
            if (triangles.erase(nNbr) != 0) {
                vRemoved.push_back(nNbr);
            }
        });
    }
    if (pRemoved != nullptr) {
        *pRemoved = std::move(vRemoved);
    }
}

void EdgePathToVertices(const VFTriangleMesh& mesh, const std::vector<unsigned>& vEdges,
                        std::vector<unsigned>& vVertices)
{
    vVertices.clear();
    std::vector<std::pair<unsigned, unsigned>> vPath;
    vPath.reserve(vEdges.size());
    for (unsigned eID : vEdges) {
        if (mesh.IsEdge(eID)) {
            unsigned nEdge[2];
            mesh.GetEdgeV(eID, nEdge);
            vPath.emplace_back(nEdge[0], nEdge[1]);
        }
    }
    if (vPath.empty()) {
        return;
    }
    vVertices.reserve(vPath.size() + 1);

    // Edges store their vertices in id order, not in path order: start the
    // walk at the end of the first edge that the second edge does not share,
    // then leave every edge through its other end. Where two consecutive edges
    // do not meet, the later one is taken as stored.
    std::pair<unsigned, unsigned> first = vPath[0];
    if (vPath.size() > 1 && HasVertex(vPath[1], first.first) && !HasVertex(vPath[1], first.second)) {
        std::swap(first.first, first.second);
    }
    unsigned vCurrent = first.first;
    for (const auto& edge : vPath) {
        const std::pair<unsigned, unsigned> walked = HasVertex(edge, vCurrent) ? Oriented(edge, vCurrent) : edge;
        vVertices.push_back(walked.first);
        vCurrent = walked.second;
    }
    if (vCurrent != vVertices.front()) {
        vVertices.push_back(vCurrent);
    }
}

// ---- Flood fills and element marking --------------------------------------------------

void FindConnectedTriangles(VFTriangleMesh& mesh, unsigned tSeed, std::vector<unsigned>& vResult,
                            IDPairFilter* pFilter)
{
    if (!mesh.IsTriangle(tSeed)) {
        return;
    }
    vResult.push_back(tSeed);

    BorrowedTriangleBit visited(mesh, VisitedBit);
    const bool bAllocatedBit = visited.Acquired();
    lgASSERT(bAllocatedBit);
    visited.ClearAll();
    visited.Set(tSeed);

    DepthFirstFill(
        tSeed, vResult,
        [&](unsigned t, auto fn) {
            unsigned nNbrs[3];
            mesh.GetTriNeighbourTris(t, nNbrs);
            for (unsigned n : nNbrs) {
                if (n != IMesh::InvalidID) {
                    fn(n);
                }
            }
        },
        [&](unsigned n) { return visited.IsSet(n); }, [&](unsigned n) { visited.Set(n); },
        [pFilter](unsigned t, unsigned n) { return pFilter == nullptr || pFilter->IsValid(t, n); });
}

void FindConnectedEdges(const VFTriangleMesh& mesh, unsigned eSeed, std::vector<unsigned>& vResult,
                        IDPairFilter* pFilter)
{
    FindConnectedEdgesImpl(mesh, eSeed, vResult,
                           [pFilter](unsigned e, unsigned f) { return pFilter == nullptr || pFilter->IsValid(e, f); });
}

void FindConnectedEdges(const VFTriangleMesh& mesh, unsigned eSeed, std::vector<unsigned>& vResult,
                        IDFilter* pFilter)
{
    FindConnectedEdgesImpl(mesh, eSeed, vResult,
                           [pFilter](unsigned, unsigned f) { return pFilter == nullptr || pFilter->IsValid(f); });
}

void FindConnectedVertices(VFTriangleMesh& mesh, unsigned vSeed, std::vector<unsigned>& vResult,
                           IDPairFilter* pFilter)
{
    if (!mesh.IsVertex(vSeed)) {
        return;
    }
    vResult.push_back(vSeed);

    BorrowedVertexBit visited(mesh, VisitedBit);
    const bool bAllocatedBit1 = visited.Acquired();
    lgASSERT(bAllocatedBit1);
    visited.ClearAll();
    visited.Set(vSeed);

    DepthFirstFill(
        vSeed, vResult,
        [&](unsigned v, auto fn) { ForEachVertexEdge(mesh, v, [&](unsigned, unsigned w) { fn(w); }); },
        [&](unsigned w) { return visited.IsSet(w); }, [&](unsigned w) { visited.Set(w); },
        [pFilter](unsigned v, unsigned w) { return pFilter == nullptr || pFilter->IsValid(v, w); });
}

void FloodFillTriangles(unsigned tSeed, const VFTriangleMesh& mesh, xgm::BitSet& marks, IDPairFilter& filter,
                        std::function<void(unsigned)> onTriangle)
{
    FloodFillTriangles(
        tSeed, mesh, marks, [&filter](unsigned t, unsigned n) { return filter.IsValid(t, n); }, onTriangle);
}

void FloodFillTriangles(unsigned tSeed, const VFTriangleMesh& mesh, xgm::BitSet& marks, const CrossingRule& mayCross,
                        const std::function<void(unsigned)>& onTriangle, const FloodOptions& options)
{
    // Ids beyond the caller's bit set cannot be marked; they are not entered.
    lgASSERT(marks.size() >= mesh.GetMaxTriangleID());
    FloodTriangles(tSeed, mesh, BitSetMarks(marks), mayCross, onTriangle, options);
}

void FloodFillTriangles(unsigned tSeed, BorrowedTriangleBit& marks, const CrossingRule& mayCross,
                        const std::function<void(unsigned)>& onTriangle, const FloodOptions& options)
{
    FloodTriangles(tSeed, marks.GetMesh(), FlagBitMarks(marks), mayCross, onTriangle, options);
}

void RestrictToConnected(VFTriangleMesh& mesh, std::vector<unsigned>& vRegion, const std::vector<unsigned>& vSeeds,
                         IDFilter* pFilter)
{
    if (vSeeds.empty() || vRegion.size() <= 1) {
        return;
    }
    BorrowedTriangleBit visited(mesh, VisitedBit);
    BorrowedTriangleBit inRegion(mesh, InRegionBit);
    const bool bAllocatedBit1 = visited.Acquired();
    const bool bAllocatedBit2 = inRegion.Acquired();
    lgASSERT(bAllocatedBit1 && bAllocatedBit2);

    // Reset both marks on every triangle the walk can look at: the region, the
    // seeds and their edge neighbours. Marks left by an earlier pass elsewhere
    // must not decide what is entered.
    auto ResetAround = [&mesh](unsigned tID) {
        if (!mesh.IsTriangle(tID)) {
            return;
        }
        mesh.ClearTriangleFlag(tID, VisitedBit);
        mesh.ClearTriangleFlag(tID, InRegionBit);
        unsigned nNbrs[3];
        mesh.GetTriNeighbourTris(tID, nNbrs);
        for (unsigned n : nNbrs) {
            if (n != IMesh::InvalidID) {
                mesh.ClearTriangleFlag(n, VisitedBit);
                mesh.ClearTriangleFlag(n, InRegionBit);
            }
        }
    };
    for (unsigned tID : vRegion) {
        ResetAround(tID);
    }
    for (unsigned tID : vSeeds) {
        ResetAround(tID);
    }
    for (unsigned tID : vRegion) {
        if (mesh.IsTriangle(tID)) {
            mesh.SetTriangleFlag(tID, InRegionBit);
        }
    }

    // The seeds wait on one stack, the last seed on top; one reached from a
    // later seed is not expanded again. The filter decides only what is
    // reported: refused triangles are still crossed.
    std::vector<unsigned> vResult;
    vResult.reserve(vRegion.size());
    auto Take = [&](unsigned t) {
        if (pFilter == nullptr || pFilter->IsValid(t)) {
            vResult.push_back(t);
        }
    };
    auto IntoRegion = [&mesh](unsigned, unsigned n) { return mesh.IsTriangleFlagSet(n, InRegionBit); };
    for (auto it = vSeeds.rbegin(); it != vSeeds.rend(); ++it) {
        const unsigned t = *it;
        if (!mesh.IsTriangle(t) || visited.IsSet(t)) {
            continue;
        }
        visited.Set(t);
        Take(t);
        FloodFillTriangles(t, visited, IntoRegion, Take, FloodOptions{FloodOrder::DepthFirst});
    }
    vRegion.swap(vResult);
}

void RestrictToConnected(VFTriangleMesh& mesh, std::vector<unsigned>& vRegion, unsigned tSeed, IDFilter* pFilter)
{
    if (tSeed == IMesh::InvalidID) {
        return;
    }
    RestrictToConnected(mesh, vRegion, std::vector<unsigned>(1, tSeed), pFilter);
}

void GetComplementTriangles(VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                            std::vector<unsigned>& vResult)
{
    BorrowedTriangleBit listed(mesh, VisitedBit);
    const bool bAllocatedBit = listed.Acquired();
    lgASSERT(bAllocatedBit);
    listed.ClearAll();
    for (unsigned tID : vTriangles) {
        if (mesh.IsTriangle(tID)) {
            listed.Set(tID);
        }
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (!listed.IsSet(*it)) {
            vResult.push_back(*it);
        }
    }
}

void FindVertexPath(const VFTriangleMesh& mesh, unsigned vStart, unsigned vTarget, std::vector<unsigned>& vPath)
{
    std::map<unsigned, unsigned> hops;
    std::map<unsigned, unsigned> predecessor;
    std::deque<unsigned> queue;
    hops[vStart] = 0;
    queue.push_back(vStart);
    std::vector<unsigned> vRing;
    while (!queue.empty()) {
        const unsigned h = queue.front();
        queue.pop_front();
        if (!mesh.GetVertexOneRing(h, vRing, false)) {
            continue;
        }
        for (unsigned o : vRing) {
            if (hops.count(o) != 0) {
                continue;
            }
            hops[o] = hops[h] + 1;
            predecessor[o] = h;
            if (o == vTarget) {
                for (unsigned v = vTarget; v != vStart; v = predecessor[v]) {
                    vPath.push_back(v);
                }
                vPath.push_back(vStart);
                return;
            }
            queue.push_back(o);
        }
    }
}

}  // namespace MeshIndexUtil

#pragma once
// MeshIndexUtil: conversions, expansions and flood fills over collections of
// vertex, edge and triangle ids of an xgm::VFTriangleMesh, and the id filters
// that they (and many tools) take.
//
// Conventions shared by every function here:
//  - Outputs are appended to, never cleared, unless a comment says "replaces".
//    A conversion into an id vector appends its result sorted and without
//    duplicates; the appended part is only sorted within itself, so appending
//    to a non-empty vector can leave duplicates across the old and new parts.
//  - pScratch is an optional caller-owned vector used as working storage so
//    that repeated calls do not allocate. It is cleared first; what it holds
//    afterwards is unspecified.
//  - A null filter accepts every id.
//  - Ids that are not live elements of the mesh are skipped rather than read.
//
// The conversions only read the mesh. The flood fills that take a non-const
// mesh borrow triangle flag bit 8 (visited), vertex flag bit 8, or triangle
// bit 9 (in region) for the length of the call; a caller must not hold those
// bits across them, and no two marking passes may run on one mesh at once.

#include <functional>
#include <set>
#include <vector>

#include "mesh/core/BorrowedFlagBit.h"

namespace xgm {

class BitSet;
class VFTriangleMesh;

// A one-id filter.
template <class IDType>
class ValidityFunction
{
public:
    virtual ~ValidityFunction() {}
    virtual bool IsValid(const IDType& nID) = 0;
};

// A two-id filter deciding whether a traversal may step from nFrom (the id
// being expanded) to nTo (the candidate).
template <class IDType>
class PairValidityFunction
{
public:
    virtual ~PairValidityFunction() {}
    virtual bool IsValid(const IDType& nFrom, const IDType& nTo) = 0;
};

// Accepts the triangles whose back group id is unset (IMesh::InvalidID).
// Rejects ids beyond the mesh's triangle table.
class IsOutsideTriangle : public ValidityFunction<unsigned>
{
public:
    explicit IsOutsideTriangle(const VFTriangleMesh* pMesh) : m_pMesh(pMesh) {}
    bool IsValid(const unsigned& tID) override;

private:
    const VFTriangleMesh* m_pMesh;
};

}  // namespace xgm

namespace MeshIndexUtil {

using IDFilter = xgm::ValidityFunction<unsigned>;
using IDPairFilter = xgm::PairValidityFunction<unsigned>;

// ---- Conversions ------------------------------------------------------------------

// Both vertices of every edge.
void EdgesToVertices(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vEdges,
                     std::vector<unsigned>& vVertices, std::vector<unsigned>* pScratch = nullptr);
void EdgesToVertices(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& edges,
                     std::vector<unsigned>& vVertices, std::vector<unsigned>* pScratch = nullptr);

// The edges of the three sides of every triangle (a side without an edge
// record is skipped); the filter is asked once per distinct edge.
void TrianglesToEdges(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                      std::vector<unsigned>& vEdges, std::vector<unsigned>* pScratch = nullptr,
                      IDFilter* pFilter = nullptr);
void TrianglesToEdges(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                      std::vector<unsigned>& vEdges, std::vector<unsigned>* pScratch = nullptr,
                      IDFilter* pFilter = nullptr);

// Replaces the ids by the same ids sorted and each once (std::sort and
// std::unique give the same); ids no sparser in the range they span than a
// few 64-bit words an id are sorted through a bit per id instead of by
// comparisons.
void SortUniqueIDs(std::vector<unsigned>& vIDs);

// The three vertices of every triangle; the filter is asked once per distinct vertex.
void TrianglesToVertices(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                         std::vector<unsigned>& vVertices, std::vector<unsigned>* pScratch = nullptr,
                         IDFilter* pFilter = nullptr);
void TrianglesToVertices(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& triangles,
                         std::vector<unsigned>& vVertices, std::vector<unsigned>* pScratch = nullptr,
                         IDFilter* pFilter = nullptr);

// Every triangle around every vertex that the filter accepts (asked once per
// vertex-triangle incidence).
void VerticesToTriangles(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& vertices,
                         std::set<unsigned>& triangles, IDFilter* pFilter = nullptr);
void VerticesToTriangles(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& vertices,
                         std::vector<unsigned>& vTriangles, std::vector<unsigned>* pScratch = nullptr,
                         IDFilter* pFilter = nullptr);
void VerticesToTriangles(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         std::vector<unsigned>& vTriangles, std::vector<unsigned>* pScratch = nullptr,
                         IDFilter* pFilter = nullptr);
void VerticesToTriangles(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                         std::set<unsigned>& triangles, IDFilter* pFilter = nullptr);

// The triangles around the set's vertices whose three vertices all lie in the
// set, ascending.
void VerticesToEnclosedTriangles(const xgm::VFTriangleMesh& mesh, const std::set<unsigned>& vertices,
                                 std::vector<unsigned>& vTriangles);

// Every live element the filter accepts, ascending.
void GetAllTriangles(const xgm::VFTriangleMesh& mesh, std::set<unsigned>& triangles, IDFilter* pFilter = nullptr);
void GetAllTriangles(const xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vTriangles,
                     IDFilter* pFilter = nullptr);
void GetAllVertices(const xgm::VFTriangleMesh& mesh, std::set<unsigned>& vertices, IDFilter* pFilter = nullptr);
void GetAllVertices(const xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vVertices, IDFilter* pFilter = nullptr);

// Keeps, in order, the ids the filter accepts.
void FilterInPlace(std::vector<unsigned>& vIDs, IDFilter& filter);

// ---- Growing and shrinking ----------------------------------------------------------

// Adds every accepted triangle that shares a vertex with a triangle of the set
// as it was at the start of the call; ids newly inserted are appended to
// *pAdded in discovery order (the vector is not cleared).
void ExpandByOneRings(const xgm::VFTriangleMesh& mesh, std::set<unsigned>& triangles, IDFilter* pFilter,
                      std::vector<unsigned>* pAdded = nullptr);
void ExpandByOneRings(const xgm::VFTriangleMesh& mesh, std::set<unsigned>& triangles,
                      std::vector<unsigned>* pAdded = nullptr);
// Replaces the vector by itself plus the accepted triangles sharing a vertex
// with it, sorted and unique. The input triangles stay whatever the filter says.
void ExpandByOneRings(const xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vTriangles, IDFilter* pFilter,
                      std::vector<unsigned>* pScratch = nullptr);
void ExpandByOneRings(const xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vTriangles,
                      std::vector<unsigned>* pScratch = nullptr);
// Replaces the vector by itself plus the accepted neighbour vertices, sorted and unique.
void ExpandVerticesByOneRings(const xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vVertices,
                              IDFilter* pFilter = nullptr, std::vector<unsigned>* pScratch = nullptr);

// Shrinks a triangle region by one vertex ring: removes every triangle that
// touches a region-border vertex, a vertex of a side whose edge has exactly
// one triangle outside the region. Open mesh boundaries therefore do not
// erode. The removed ids replace the content of *pRemoved.
void ContractByOneRings(const xgm::VFTriangleMesh& mesh, std::set<unsigned>& triangles,
                        std::vector<unsigned>* pRemoved = nullptr);

// Replaces vVertices by the vertex sequence of a path of consecutive edges
// (closed or open). Each edge is walked in the direction that joins it to its
// neighbours in the list; a closed path does not repeat its first vertex. An
// empty list gives an empty path.
void EdgePathToVertices(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vEdges,
                        std::vector<unsigned>& vVertices);

// ---- Flood fills and element marking --------------------------------------------------
// A seed that is not a live element gives an empty result.

// Appends the seed, then every triangle reached across edges (depth first).
// A neighbour the filter refuses is marked all the same and never reconsidered
// from another triangle. Borrows triangle flag bit 8.
void FindConnectedTriangles(xgm::VFTriangleMesh& mesh, unsigned tSeed, std::vector<unsigned>& vResult,
                            IDPairFilter* pFilter = nullptr);

// Appends the seed, then every edge reached through shared vertices. Marks
// edges in a bit vector of its own; the mesh is only read.
void FindConnectedEdges(const xgm::VFTriangleMesh& mesh, unsigned eSeed, std::vector<unsigned>& vResult,
                        IDPairFilter* pFilter = nullptr);
// As above; the filter judges the neighbour edge alone.
void FindConnectedEdges(const xgm::VFTriangleMesh& mesh, unsigned eSeed, std::vector<unsigned>& vResult,
                        IDFilter* pFilter);

// Appends the seed, then every vertex reached along edges. Borrows vertex flag bit 8.
void FindConnectedVertices(xgm::VFTriangleMesh& mesh, unsigned vSeed, std::vector<unsigned>& vResult,
                           IDPairFilter* pFilter = nullptr);

// The order in which FloodFillTriangles takes up the triangles it reached.
enum class FloodOrder
{
    // A queue: a triangle is marked and reported when it is first reached.
    BreadthFirst,
    // A stack with the same marking: the triangle reached last is expanded next.
    LastInFirstOut,
    // Depth-first pre-order: a triangle is marked and reported when it is taken
    // from the stack, so it may wait there more than once.
    DepthFirst,
};

// What FloodFillTriangles counts as the neighbours of a triangle, in the
// order listed.
enum class FloodNeighbours
{
    // The other triangle of each side, in side order (the three-entry
    // GetTriNeighbourTris: one triangle per edge).
    OnePerEdge,
    // Every other triangle of each side's edge, the extra triangles of a
    // non-manifold edge included (the vector GetTriNeighbourTris).
    AllAcrossEdges,
    // One per edge as above, then every other triangle around each corner,
    // corner by corner.
    EdgesThenCorners,
};

struct FloodOptions
{
    FloodOrder order = FloodOrder::BreadthFirst;
    FloodNeighbours neighbours = FloodNeighbours::OnePerEdge;
};

// Whether a flood that has reached tFrom may cross into its neighbour tTo.
using CrossingRule = std::function<bool(unsigned tFrom, unsigned tTo)>;

// The one triangle flood of the library. It expands the seed, then every
// triangle it reaches: a neighbour is entered when it is a live triangle the
// marks can hold, the rule lets the flood cross into it and it is not marked
// yet (the rule is asked before the mark is read). An entered triangle is
// marked and reported to onTriangle once. The seed itself is expanded without
// its mark being read; it is reported only when a neighbour leads back to it
// while its mark is clear, and it is marked at the end in any case. Set the
// seed's mark before the call to have exactly the other triangles of its
// region reported. Marks accumulate across calls.
//
// This form is breadth first over one neighbour per edge, with a pair filter
// as the rule, into the caller's bit set (sized at least GetMaxTriangleID).
void FloodFillTriangles(unsigned tSeed, const xgm::VFTriangleMesh& mesh, xgm::BitSet& marks, IDPairFilter& filter,
                        std::function<void(unsigned)> onTriangle);
// The same flood with a rule, in the order and over the neighbours the
// options name, into the caller's bit set.
void FloodFillTriangles(unsigned tSeed, const xgm::VFTriangleMesh& mesh, xgm::BitSet& marks,
                        const CrossingRule& mayCross, const std::function<void(unsigned)>& onTriangle,
                        const FloodOptions& options = FloodOptions());
// The same flood with a borrowed triangle flag bit of the mesh as its marks.
void FloodFillTriangles(unsigned tSeed, xgm::BorrowedTriangleBit& marks, const CrossingRule& mayCross,
                        const std::function<void(unsigned)>& onTriangle, const FloodOptions& options = FloodOptions());

// Replaces the region by the part of it reachable across edges from the seeds
// (seeds outside the region are reported too and expanded into the region).
// The filter decides what is reported, not what is crossed. A region of at
// most one triangle, or no seeds, leaves it unchanged. Borrows triangle flag
// bits 8 and 9.
void RestrictToConnected(xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vRegion,
                         const std::vector<unsigned>& vSeeds, IDFilter* pFilter = nullptr);
// One seed; IMesh::InvalidID leaves the region unchanged.
void RestrictToConnected(xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vRegion, unsigned tSeed,
                         IDFilter* pFilter = nullptr);

// Appends every live triangle not in vTriangles, ascending. Borrows triangle flag bit 8.
void GetComplementTriangles(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                            std::vector<unsigned>& vResult);

// Appends a path with the fewest edges from vTarget back to vStart (both
// included), or nothing when there is none or the two are the same vertex.
void FindVertexPath(const xgm::VFTriangleMesh& mesh, unsigned vStart, unsigned vTarget,
                    std::vector<unsigned>& vPath);

}  // namespace MeshIndexUtil

#pragma once
// Constrained 2-D Delaunay triangulation by incremental insertion.
//
// Points are inserted one by one into a large enclosing triangle: the
// triangles whose circumcircle strictly contains the new point (for triangles
// touching the enclosing triangle: that see the point across their inner
// edge) are removed around the triangle that contains it, and the cavity is
// refilled with a fan around the point. Afterwards the requested constraint
// edges are forced into the triangulation (their crossing triangles removed
// and each side refilled by a fan; no flips follow), holes are opened at seed
// points up to the constraint edges, and the triangles touching the enclosing
// triangle are removed; with bRemoveOutside the removal floods on through
// every edge that is not a constraint, so only regions enclosed by constraint
// edges remain.
//
// Every geometric decision is a sign of an orientation or in-circle
// determinant, evaluated by a predicate object chosen by the query type:
// 0 64-bit integer, 1 arbitrary-size integer, 2 exact rational, 4 filtered
// floating point, anything else plain floating point (evaluated with the
// vertex indices in ascending order, so the same question always gets the
// same answer). Types 0, 1 and 3 work on coordinates normalised into the unit
// square.
//
// An object is filled, computed once, read, and destroyed. Points that are
// bitwise duplicates (after normalisation) make Compute fail.
//
// Compiled for float and double.

#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/ListPool.h"
#include "base/MemoryPool.h"
#include "mesh_processing/VEMesh.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

template <class Real>
class Delaunay2Query;

template <class Real>
struct Delaunay2Settings
{
    Delaunay2Settings();

    // Keep only the regions enclosed by constraint edges.
    bool bRemoveOutside;
    // Uncertainty bound of the filtered predicates; negative makes Compute refuse.
    Real fEpsilon;
    // The predicates, in Wild Magic's numbering: exact signs on the working
    // coordinates cut to integers (two scales), exact rationals, plain
    // floating point, or floating point made exact where the sign is in doubt.
    // Integer and plain queries work on coordinates normalised to the unit box.
    static constexpr int QueryInt64 = 0;
    static constexpr int QueryInteger = 1;
    static constexpr int QueryRational = 2;
    static constexpr int QueryReal = 3;
    static constexpr int QueryFiltered = 4;
    int nQueryType;
};

template <class Real>
class Delaunay2
{
public:
    using Point = Wm4::Vector2<Real>;

    struct Triangle
    {
        // Counter-clockwise.
        int V[3];
        // A[k] lies across the edge V[k] -> V[(k + 1) % 3]; null when none.
        Triangle* A[3];
        int iTestedVertex;
        bool bInCavity;
        bool bQueued;
        // Bookkeeping: alive, creation stamp (orders the live set), output index.
        bool bLive;
        unsigned long long nStamp;
        int iIndex;

        // Clears both links between this triangle and pkAdj; the slot that
        // pkAdj used for this triangle, or -1.
        int DetachFrom(int iAdj, Triangle* pkAdj);
    };

    // A directed triangle edge, kept per start vertex while tracking is on.
    struct HalfEdge
    {
        int iFrom;
        int iTo;
        Triangle* pTriangle;
        bool operator==(const HalfEdge& other) const { return iFrom == other.iFrom && iTo == other.iTo; }
    };

    struct VertexInfo
    {
        int nID;
        typename ListPool<HalfEdge>::Entry* pHalfEdges;
    };

    struct HoleSeed
    {
        Point vPoint;
        Triangle* pTriangle;
    };

    // Cavity polygon records.
    class Vertex : public VEMesh::Vertex
    {
    };
    class Edge : public VEMesh::Edge
    {
    public:
        int iOutsideSlot = 0;
        Triangle* pOutside = nullptr;
    };

    // Result codes of Compute.
    enum Result { NothingComputed = 0, NoTriangles = 1, Success = 2 };

    Delaunay2();
    Delaunay2(const Delaunay2&) = delete;
    Delaunay2& operator=(const Delaunay2&) = delete;
    virtual ~Delaunay2();

    void SetSettings(const Delaunay2Settings<Real>& settings) { m_Settings = settings; }
    const Delaunay2Settings<Real>& GetSettings() const { return m_Settings; }

    // Index of the point (0, 1, 2, ... in call order).
    int AddVertex(const Point& vPoint, int nID);
    void SetVertices(int n, const Point* pPoints);
    // Stored smaller index first; the indices must be those of added points.
    void AddConstraintEdge(int a, int b);
    void AddHoleSeed(const Point& vPoint);

    // Builds the triangulation; *pResult (when given) gets a Result code,
    // except when an insertion failed or points were duplicates.
    bool Compute(int* pResult = nullptr);

    int GetVertexID(int i) const;
    void SetDebugChecks(bool bEnable) { m_bDebugChecks = bEnable; }

    // Appends every point as a vertex (coordinates on the two axes, 0 on the
    // third, the normal, UV = the point) and then the output triangles.
    void ExtractMesh(VFTriangleMesh* pMesh, const Wm4::Vector3f* pNormal, const int nAxes[2]) const;

    // Output triangle containing the point, or -1.
    int FindTriangle(const Point& vPoint);
    bool GetTriangleNeighbors(int t, int nNeighbors[3]) const;
    bool GetBarycentricCoords(int t, const Point& vPoint, Real fBary[3]) const;
    // Hull edges of the output; the caller owns the array (delete[]).
    bool GetBoundaryEdges(int& nCount, int*& pPairs) const;

    // Output, valid after a successful Compute.
    int GetVertexQuantity() const { return m_iVertexQuantity; }
    int GetSimplexQuantity() const { return m_iSimplexQuantity; }
    const std::vector<int>& GetIndices() const { return m_aiTriVertices; }
    const std::vector<int>& GetAdjacencies() const { return m_aiTriNeighbors; }
    const std::vector<Point>& GetVertices() const { return m_vVertices; }
    const std::set<std::pair<int, int>>& GetConstraintEdgeSet() const { return m_kConstraintEdgeSet; }

    // Used by Compute for each requested edge (a < b); true when a-b is an edge afterwards.
    bool InsertConstraintEdge(int a, int b);

private:
    void ResetAll();
    Triangle* NewTriangle(int v0, int v1, int v2);
    void DeleteTriangle(Triangle* pTri);
    void RegisterHalfEdge(int a, int b, Triangle* pTri);
    void UnregisterHalfEdge(int a, int b);
    // The steps of Compute, in order.
    bool TakeSettings();
    void ComputeBounds();
    void SetUpWorkingCoordinates();
    void AddSuperTriangle(int n);
    bool InsertVertices(int n);
    void InsertConstraintEdges(int n);
    void OpenHoles();
    void BuildTriangleArrays();
    bool HasHalfEdge(int a, int b) const;
    bool IsSuperVertex(int v) const { return v >= m_iSuperBase; }
    Triangle* Walk(int iVertex, const Point* pPoint);
    bool Insert(int i);
    bool InCavity(Triangle* pTri, int i, const Triangle* pFrom);
    void OpenHole(Triangle* pTri);
    void RemoveTriangles();
    bool IsConstraint(int a, int b) const;
    // The steps of InsertConstraintEdge, in order.
    void FindCrossingTriangles(int a, int b, std::set<Triangle*>& crossing, std::vector<Triangle*>& vAtA,
                               std::vector<Triangle*>& vAtB);
    bool CrossesSegment(const Triangle* pTri, int a, int b) const;
    void OpenCavity(Triangle* pAtA, Triangle* pAtB, std::set<Triangle*>& crossing, VEMesh& polygon);
    bool SplitCavityBoundary(VEMesh& polygon, int a, int b, std::vector<Edge*>& vChainAB,
                             std::vector<Edge*>& vChainBA);
    Triangle* RefillWithFan(const std::vector<Edge*>& vChain);
    void JoinFansAcrossEdge(Triangle* pLastA, Triangle* pLastB);
    int ProjectsOntoSegment(int v, int a, int b) const;
    int SegmentsIntersect(int a, int b, int c, int d) const;
    void DebugCheckTriangles();
    void DebugCheckBoundary();

    int m_nQueryTypeInUse;
    int m_iVertexQuantity;
    int m_iSimplexQuantity;
    std::vector<int> m_aiTriVertices;
    std::vector<int> m_aiTriNeighbors;
    Real m_fEpsilonInUse;
    Delaunay2Settings<Real> m_Settings;
    std::shared_ptr<VEMesh::VertexSource> m_pVertexSource;
    std::shared_ptr<VEMesh::EdgeSource> m_pEdgeSource;
    MemoryPool<Triangle> m_TrianglePool;
    bool m_bTrackHalfEdges;
    bool m_bDebugChecks;
    std::vector<Point> m_vVertices;
    Wm4::AxisAlignedBox2<Real> m_Bounds;
    std::vector<VertexInfo> m_vVertexInfo;
    ListPool<HalfEdge> m_HalfEdgePool;
    int m_iInsertedCount;
    std::vector<Point> m_avNormalized;
    Delaunay2Query<Real>* m_pPredicates;
    Point m_vOrigin;
    Real m_fScale;
    int m_aiSuperVertex[3];
    int m_iSuperBase;
    // Live triangles in creation order (a stable order that does not depend on addresses).
    struct TriangleOrder
    {
        bool operator()(const Triangle* a, const Triangle* b) const;
    };
    std::set<Triangle*, TriangleOrder> m_kTriangle;
    std::vector<std::pair<int, int>> m_vConstraintEdges;
    std::set<std::pair<int, int>> m_kConstraintEdgeSet;
    std::vector<HoleSeed> m_vHoleSeeds;
    int m_iWalkLast;
    std::vector<int> m_aiWalk;
    int m_iExitEdgeV0, m_iExitEdgeV1, m_iExitOpposite, m_iExitOppositeSlot;
    unsigned long long m_nNextStamp;
};

extern template struct Delaunay2Settings<float>;
extern template struct Delaunay2Settings<double>;
extern template class Delaunay2<float>;
extern template class Delaunay2<double>;

}  // namespace xgm

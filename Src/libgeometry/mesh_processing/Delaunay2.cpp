/*
 * Builds a constrained Delaunay triangulation of 2D points by incremental insertion. Compute maps
 * the points to working coordinates, encloses them in a super triangle, inserts each point by
 * deleting the triangles whose circumcircle holds it and refilling that cavity, then forces in the
 * constraint edges, opens holes, strips the outer triangles and writes flat index arrays for the
 * query methods. Triangles are counter-clockwise, and neighbour slot k lies across the edge from
 * corner k to corner k + 1. The stages share one predicate object, the triangle links, the
 * half-edge lists and the pools, so their order is fixed.
 */
#include "mesh_processing/Delaunay2.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>

#include <Wm5IntrSegment2Segment2.h>
#include <Wm5Query2.h>
#include <Wm5Query2Filtered.h>
#include <Wm5Query2Rational.h>

#include "base/DebugAssert.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

constexpr unsigned kTriangleBlockSize = 1365;
constexpr unsigned kPolygonVertexBlockSize = 2048;
constexpr unsigned kPolygonEdgeBlockSize = 1365;

// Diagnostics are formatted into a buffer private to the call.
[[gnu::format(printf, 1, 2)]] void Log(const char* pFormat, ...)
{
    char buffer[1024];
    va_list args;
    va_start(args, pFormat);
    std::vsnprintf(buffer, sizeof(buffer), pFormat, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign in it is not read as a format again.
    DebugPrintf("%s", buffer);
}

// Length at or below which SegmentsIntersect treats a segment as a single point. Only float and
// double have a value, so another Real needs its own specialisation.
template <class Real>
Real SegmentTolerance();
template <>
double SegmentTolerance<double>()
{
    return 1e-12;
}
template <>
float SegmentTolerance<float>()
{
    return 1e-6f;
}

// Sign of a determinant with its arguments sorted by vertex index: the parity
// of the sort is returned so that callers can correct the sign.
int SortWithParity(int idx[], int n)
{
    // Bubble sort: each swap of neighbours flips the sign, as swapping two points flips a
    // determinant. For {5, 2, 7} one swap gives {2, 5, 7} and -1; for {7, 5, 2} three swaps give
    // -1 as well.
    int nParity = 1;
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j + 1 < n - i; ++j) {
            if (idx[j] > idx[j + 1]) {
                std::swap(idx[j], idx[j + 1]);
                nParity = -nParity;
            }
        }
    }
    return nParity;
}

// Exact comparison with zero, without a tolerance; a NaN yields 0.
template <class Real>
int Sign(Real x)
{
    return x > Real(0) ? 1 : (x < Real(0) ? -1 : 0);
}

}  // namespace

// ---- Predicates -------------------------------------------------------------------------

// Orientation and in-circle signs over the triangulation's working coordinates.
// ToLine: +1 right of a -> b, -1 left, 0 on. ToCircumcircle (counter-clockwise
// a, b, c): -1 strictly inside, 0 on, +1 outside.
template <class Real>
class Delaunay2Query
{
public:
    virtual ~Delaunay2Query() {}
    virtual int ToLine(int i, int a, int b) const = 0;
    virtual int ToLine(const Wm4::Vector2<Real>& p, int a, int b) const = 0;
    virtual int ToCircumcircle(int i, int a, int b, int c) const = 0;
};

namespace {

// Plain floating point, every determinant evaluated with ascending indices.
template <class Real>
class PlainQuery : public Delaunay2Query<Real>
{
public:
    // The vector is borrowed and read at call time, so it must outlive the query and hold every
    // index passed in.
    explicit PlainQuery(const std::vector<Wm4::Vector2<Real>>* pPoints) : m_pPoints(pPoints) {}

    int ToLine(int i, int a, int b) const override
    {
        int idx[3] = {a, b, i};
        // Sorting first sends the same three points through the same rounding whatever their
        // order, so two triangles that share an edge get opposite answers for it instead of
        // contradictory ones.
        const int nParity = SortWithParity(idx, 3);
        // orient(a, b, p) > 0 when p is left of a -> b; ToLine is its negation.
        return -nParity * Sign(Orient(P(idx[0]), P(idx[1]), P(idx[2])));
    }

    int ToLine(const Wm4::Vector2<Real>& p, int a, int b) const override
    {
        // The free point has no index, so only a and b are ordered. Swapping them negates the
        // orientation, which cancels the minus sign of the other branch.
        if (a > b) {
            return Sign(Orient(P(b), P(a), p));
        }
        return -Sign(Orient(P(a), P(b), p));
    }

    int ToCircumcircle(int i, int a, int b, int c) const override
    {
        int idx[4] = {a, b, c, i};
        const int nParity = SortWithParity(idx, 4);
        // InCircle is positive inside, hence the minus. Its determinant changes sign on a swap of
        // any two of the four points, so the tested point may be sorted in among the corners.
        return -nParity * Sign(InCircle(P(idx[0]), P(idx[1]), P(idx[2]), P(idx[3])));
    }

private:
    const Wm4::Vector2<Real>& P(int i) const { return (*m_pPoints)[static_cast<size_t>(i)]; }

    static Real Orient(const Wm4::Vector2<Real>& a, const Wm4::Vector2<Real>& b, const Wm4::Vector2<Real>& c)
    {
        // Twice the signed area of a, b, c: (0,0), (1,0), (0,1) gives 1, a left turn.
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    }

    // Positive when d lies inside the circle through counter-clockwise a, b, c.
    static Real InCircle(const Wm4::Vector2<Real>& a, const Wm4::Vector2<Real>& b, const Wm4::Vector2<Real>& c,
                         const Wm4::Vector2<Real>& d)
    {
        // Working relative to d turns the 4 x 4 determinant into a 3 x 3 one. With a = (1,0), b =
        // (0,1), c = (-1,0) and d = (0,0) all three squared lengths are 1 and the result is 2, so
        // d is inside.
        const Real adx = a[0] - d[0], ady = a[1] - d[1];
        const Real bdx = b[0] - d[0], bdy = b[1] - d[1];
        const Real cdx = c[0] - d[0], cdy = c[1] - d[1];
        const Real ad = adx * adx + ady * ady;
        const Real bd = bdx * bdx + bdy * bdy;
        const Real cd = cdx * cdx + cdy * cdy;
        return adx * (bdy * cd - bd * cdy) - ady * (bdx * cd - bd * cdx) + ad * (bdx * cdy - bdy * cdx);
    }

    const std::vector<Wm4::Vector2<Real>>* m_pPoints;
};

// Wild Magic's integer, rational and filtered predicate objects over a copy of
// the working coordinates.
template <class Real>
class WildMagicQuery : public Delaunay2Query<Real>
{
    using Settings = Delaunay2Settings<Real>;

public:
    WildMagicQuery(const std::vector<Wm4::Vector2<Real>>& vPoints, int nType, Real fEpsilon)
    {
        // The integer types work on the expanded coordinates cut to integers.
        // Their in-circle determinants overflow 64 bits at these magnitudes
        // (the super vertices sit at 4 x 2^16 and 4 x 2^20), so the signs are
        // taken exactly with rationals over the same integers.
        const bool bInteger = nType == Settings::QueryInt64 || nType == Settings::QueryInteger;
        // m_vPoints must reach its final size and place before data() goes to the query object,
        // which keeps the pointer rather than the coordinates.
        m_vPoints.reserve(vPoints.size());
        for (const auto& p : vPoints) {
            m_vPoints.emplace_back(bInteger ? std::trunc(p[0]) : p[0], bInteger ? std::trunc(p[1]) : p[1]);
        }
        const int n = static_cast<int>(m_vPoints.size());
        switch (nType) {
        case Settings::QueryInt64:
        case Settings::QueryInteger:
        case Settings::QueryRational:
            m_pQuery.reset(new Wm5::Query2Rational<Real>(n, m_vPoints.data()));
            break;
        default:
            // Evaluates in floating point first and turns to rationals when the result is too
            // close to zero to be certain; fEpsilon sets that threshold and is used for this type
            // only.
            m_pQuery.reset(new Wm5::Query2Filtered<Real>(n, m_vPoints.data(), fEpsilon));
            break;
        }
    }

    int ToLine(int i, int a, int b) const override { return m_pQuery->ToLine(i, a, b); }
    int ToLine(const Wm4::Vector2<Real>& p, int a, int b) const override
    {
        return m_pQuery->ToLine(Wm5::Vector2<Real>(p[0], p[1]), a, b);
    }
    int ToCircumcircle(int i, int a, int b, int c) const override { return m_pQuery->ToCircumcircle(i, a, b, c); }

private:
    // Declared before m_pQuery so that it is destroyed after the object that points into it.
    std::vector<Wm5::Vector2<Real>> m_vPoints;
    std::unique_ptr<Wm5::Query2<Real>> m_pQuery;
};

}  // namespace

// ---- Pooled cavity records --------------------------------------------------------------

template <class Real>
class PooledVCreator : public VEMesh::VertexSource
{
public:
    PooledVCreator() : m_Pool(kPolygonVertexBlockSize) {}
    VEMesh::Vertex* NewVertex(int v) override
    {
        typename Delaunay2<Real>::Vertex* pVertex = m_Pool.Allocate();
        pVertex->V = v;
        pVertex->E[0] = pVertex->E[1] = nullptr;
        return pVertex;
    }
    void FreeVertex(VEMesh::Vertex* pVertex) override
    {
        m_Pool.Free(static_cast<typename Delaunay2<Real>::Vertex*>(pVertex));
    }
    void ClearPool() { m_Pool.Clear(); }

private:
    MemoryPool<typename Delaunay2<Real>::Vertex> m_Pool;
};

// Supplies the cavity polygons with edges that also carry the outside triangle and the slot of it
// that faced the cavity. Insert and OpenCavity cast the results of AddEdge to this derived type,
// so a polygon they fill must use this source.
template <class Real>
class PooledECreator : public VEMesh::EdgeSource
{
public:
    PooledECreator() : m_Pool(kPolygonEdgeBlockSize) {}
    VEMesh::Edge* NewEdge(int u, int w) override
    {
        typename Delaunay2<Real>::Edge* pEdge = m_Pool.Allocate();
        pEdge->V[0] = u;
        pEdge->V[1] = w;
        pEdge->E[0] = pEdge->E[1] = nullptr;
        // Placeholders: Insert and OpenCavity overwrite both fields once AddEdge has returned the
        // edge.
        pEdge->iOutsideSlot = 0;
        pEdge->pOutside = nullptr;
        return pEdge;
    }
    void FreeEdge(VEMesh::Edge* pEdge) override
    {
        m_Pool.Free(static_cast<typename Delaunay2<Real>::Edge*>(pEdge));
    }
    void ClearPool() { m_Pool.Clear(); }

private:
    MemoryPool<typename Delaunay2<Real>::Edge> m_Pool;
};

// ---- Settings and records ---------------------------------------------------------------

template <class Real>
Delaunay2Settings<Real>::Delaunay2Settings()
    : bRemoveOutside(false), fEpsilon(std::numeric_limits<Real>::epsilon()), nQueryType(QueryReal)
{
}

// Cuts the link between two neighbours on both sides and returns the slot of pkAdj that pointed
// here, so that a new triangle can later be hooked in at that place. Returns -1 when pkAdj held no
// link back. pkAdj must not be null.
template <class Real>
int Delaunay2<Real>::Triangle::DetachFrom(int iAdj, Triangle* pkAdj)
{
    lgASSERT(0 <= iAdj && iAdj < 3 && A[iAdj] == pkAdj);
    if (0 <= iAdj && iAdj < 3) {
        A[iAdj] = nullptr;
    }
    for (int j = 0; j < 3; ++j) {
        if (pkAdj->A[j] == this) {
            pkAdj->A[j] = nullptr;
            return j;
        }
    }
    return -1;
}

// Orders by creation stamp rather than by address, which makes passes over these sets repeatable
// from run to run. A stamp must stay unchanged while its triangle is in a set.
template <class Real>
bool Delaunay2<Real>::TriangleOrder::operator()(const Triangle* a, const Triangle* b) const
{
    return a->nStamp < b->nStamp;
}

// ---- Life cycle -------------------------------------------------------------------------

template <class Real>
Delaunay2<Real>::Delaunay2()
    : m_nQueryTypeInUse(Delaunay2Settings<Real>::QueryReal),
      m_iVertexQuantity(0),
      m_iSimplexQuantity(0),
      m_fEpsilonInUse(0),
      m_pVertexSource(std::make_shared<PooledVCreator<Real>>()),
      m_pEdgeSource(std::make_shared<PooledECreator<Real>>()),
      m_TrianglePool(kTriangleBlockSize),
      m_bTrackHalfEdges(false),
      m_bDebugChecks(false),
      m_iInsertedCount(0),
      m_pPredicates(nullptr),
      m_vOrigin(Real(0), Real(0)),
      m_fScale(Real(1)),
      m_aiSuperVertex{-1, -1, -1},
      m_iSuperBase(std::numeric_limits<int>::max()),
      m_iWalkLast(-1),
      m_iExitEdgeV0(-1),
      m_iExitEdgeV1(-1),
      m_iExitOpposite(-1),
      m_iExitOppositeSlot(-1),
      m_nNextStamp(0)
{
}

template <class Real>
Delaunay2<Real>::~Delaunay2()
{
    ResetAll();
}

// Returns the object to its empty state, dropping points, constraints, hole seeds and results; the
// settings and the debug flag are kept.
template <class Real>
void Delaunay2<Real>::ResetAll()
{
    delete m_pPredicates;
    m_pPredicates = nullptr;
    m_aiTriVertices.clear();
    m_aiTriNeighbors.clear();
    m_avNormalized.clear();
    m_aiWalk.clear();
    m_iVertexQuantity = 0;
    m_iSimplexQuantity = 0;
    m_iInsertedCount = 0;
    m_iWalkLast = m_iExitEdgeV0 = m_iExitEdgeV1 = m_iExitOpposite = m_iExitOppositeSlot = -1;
    // The set holds pointers into the pool, so it is emptied before the pool.
    m_kTriangle.clear();
    m_TrianglePool.Clear();
    m_vVertices.clear();
    m_vVertexInfo.clear();
    m_vConstraintEdges.clear();
    m_kConstraintEdgeSet.clear();
    m_vHoleSeeds.clear();
    // These casts hold because the constructor installs exactly these two source types.
    static_cast<PooledVCreator<Real>*>(m_pVertexSource.get())->ClearPool();
    static_cast<PooledECreator<Real>*>(m_pEdgeSource.get())->ClearPool();
    m_HalfEdgePool.Clear();
    m_bTrackHalfEdges = false;
}

// Points and info records grow together, one each per call, because TakeSettings refuses lists of
// different length. The returned index is the one that constraint edges and result triangles use.
template <class Real>
int Delaunay2<Real>::AddVertex(const Point& vPoint, int nID)
{
    m_vVertices.push_back(vPoint);
    m_vVertexInfo.push_back(VertexInfo{nID, nullptr});
    return m_iVertexQuantity++;
}

// Replaces the points. IDs already stored for the first n records survive the resize, and new
// records get ID 0. A negative n counts as 0.
template <class Real>
void Delaunay2<Real>::SetVertices(int n, const Point* pPoints)
{
    n = std::max(n, 0);
    m_vVertices.assign(pPoints, pPoints + n);
    m_iVertexQuantity = n;
    m_vVertexInfo.resize(static_cast<size_t>(n), VertexInfo{0, nullptr});
}

// Stored with the smaller index first, so (5, 2) and (2, 5) are the same edge. The range is
// checked only later, in InsertConstraintEdges, so an edge may be added before its points.
template <class Real>
void Delaunay2<Real>::AddConstraintEdge(int a, int b)
{
    m_vConstraintEdges.emplace_back(std::min(a, b), std::max(a, b));
}

// The seed stays in input coordinates; OpenHoles looks up its triangle once the triangulation
// exists.
template <class Real>
void Delaunay2<Real>::AddHoleSeed(const Point& vPoint)
{
    m_vHoleSeeds.push_back(HoleSeed{vPoint, nullptr});
}

// An index out of range gives 0, which is also the ID of new records made by SetVertices, so 0
// alone does not tell the two apart.
template <class Real>
int Delaunay2<Real>::GetVertexID(int i) const
{
    return i >= 0 && static_cast<size_t>(i) < m_vVertexInfo.size() ? m_vVertexInfo[static_cast<size_t>(i)].nID : 0;
}

// ---- Triangles and half-edges -----------------------------------------------------------

template <class Real>
typename Delaunay2<Real>::Triangle* Delaunay2<Real>::NewTriangle(int v0, int v1, int v2)
{
    // The corners must be counter-clockwise, since Walk reads the right side of an edge as
    // outside. The links start empty and are the caller's to fill.
    Triangle* pTri = m_TrianglePool.Allocate();
    pTri->V[0] = v0;
    pTri->V[1] = v1;
    pTri->V[2] = v2;
    pTri->A[0] = pTri->A[1] = pTri->A[2] = nullptr;
    // No inserted vertex has index -1, so the first InCavity test cannot hit a stale answer.
    pTri->iTestedVertex = -1;
    pTri->bInCavity = false;
    pTri->bQueued = false;
    pTri->bLive = true;
    // The stamp must be set before the insert below, which orders by it.
    pTri->nStamp = m_nNextStamp++;
    pTri->iIndex = -1;
    m_kTriangle.insert(pTri);
    if (m_bTrackHalfEdges) {
        for (int k = 0; k < 3; ++k) {
            RegisterHalfEdge(pTri->V[k], pTri->V[(k + 1) % 3], pTri);
        }
    }
    return pTri;
}

// Takes the triangle out of the live set and the half-edge lists, but leaves its neighbours' links
// alone: callers detach it on all sides first.
template <class Real>
void Delaunay2<Real>::DeleteTriangle(Triangle* pTri)
{
    // Erasing looks the triangle up by its stamp and the half-edge lists need its corners, so both
    // come before the record is freed.
    m_kTriangle.erase(pTri);
    pTri->bLive = false;
    if (m_bTrackHalfEdges) {
        for (int k = 0; k < 3; ++k) {
            UnregisterHalfEdge(pTri->V[k], pTri->V[(k + 1) % 3]);
        }
    }
    m_TrianglePool.Free(pTri);
}

// Files the directed edge in the list of its start vertex. In a consistent triangulation a -> b
// belongs to one triangle and the neighbour owns b -> a, so a second a -> b is logged and not
// stored.
template <class Real>
void Delaunay2<Real>::RegisterHalfEdge(int a, int b, Triangle* pTri)
{
    VertexInfo& info = m_vVertexInfo[static_cast<size_t>(a)];
    for (auto* pEntry = info.pHalfEdges; pEntry != nullptr; pEntry = pEntry->pNext) {
        if (pEntry->value.iTo == b) {
            Log("HalfEdge %d,%d already exists!\n", a, b);
            return;
        }
    }
    m_HalfEdgePool.Append(info.pHalfEdges, HalfEdge{a, b, pTri});
}

template <class Real>
void Delaunay2<Real>::UnregisterHalfEdge(int a, int b)
{
    m_HalfEdgePool.Remove(m_vVertexInfo[static_cast<size_t>(a)].pHalfEdges, HalfEdge{a, b, nullptr});
}

// Answers for one direction only, by a linear scan of a's list. The lists are first filled by
// InsertConstraintEdges, so the answer means nothing before that.
template <class Real>
bool Delaunay2<Real>::HasHalfEdge(int a, int b) const
{
    for (auto* pEntry = m_vVertexInfo[static_cast<size_t>(a)].pHalfEdges; pEntry != nullptr; pEntry = pEntry->pNext) {
        if (pEntry->value.iTo == b) {
            return true;
        }
    }
    return false;
}

// Constraint pairs are keyed smaller index first, so the direction in which a triangle runs along
// the edge does not matter.
template <class Real>
bool Delaunay2<Real>::IsConstraint(int a, int b) const
{
    return m_kConstraintEdgeSet.count(std::make_pair(std::min(a, b), std::max(a, b))) != 0;
}

// ---- Compute ----------------------------------------------------------------------------

template <class Real>
bool Delaunay2<Real>::Compute(int* pResult)
{
    auto SetResult = [pResult](int nCode) {
        if (pResult != nullptr) {
            *pResult = nCode;
        }
    };
    if (!TakeSettings()) {
        SetResult(NothingComputed);
        return false;
    }
    // Taken before AddSuperTriangle raises m_iVertexQuantity to n + 3; BuildTriangleArrays takes
    // the 3 off again.
    const int n = m_iVertexQuantity;
    ComputeBounds();
    SetUpWorkingCoordinates();
    AddSuperTriangle(n);
    if (!InsertVertices(n)) {
        return false;
    }
    InsertConstraintEdges(n);
    // Holes are opened while the super triangles still stand, because Walk starts at the oldest
    // triangle and needs unbroken links to reach the seeds.
    OpenHoles();
    RemoveTriangles();
    if (m_kTriangle.empty()) {
        Log("[Delaunay2D::Compute] no triangles lefter after RemoveTriangles...\n");
        SetResult(NoTriangles);
        return false;
    }
    BuildTriangleArrays();
    SetResult(Success);
    return true;
}

// False when there is nothing to triangulate or the settings are refused.
template <class Real>
bool Delaunay2<Real>::TakeSettings()
{
    if (m_iVertexQuantity <= 0) {
        return false;
    }
    if (m_vVertexInfo.size() != static_cast<size_t>(m_iVertexQuantity) ||
        m_vVertices.size() != static_cast<size_t>(m_iVertexQuantity)) {
        lgASSERT(false);
        return false;
    }
    // Copies of the query type and epsilon: a change to either setting takes effect at the next
    // Compute.
    m_nQueryTypeInUse = m_Settings.nQueryType;
    m_fEpsilonInUse = m_Settings.fEpsilon;
    // A negative epsilon is refused, and so is a NaN, for which the comparison is false.
    return m_fEpsilonInUse >= Real(0);
}

template <class Real>
void Delaunay2<Real>::ComputeBounds()
{
    // Starts as the box of the first point alone, so at least one point must exist; TakeSettings
    // has made sure of that.
    m_Bounds = Wm4::AxisAlignedBox2<Real>(m_vVertices[0][0], m_vVertices[0][0], m_vVertices[0][1], m_vVertices[0][1]);
    for (const Point& p : m_vVertices) {
        for (int k = 0; k < 2; ++k) {
            m_Bounds.Min[k] = std::min(m_Bounds.Min[k], p[k]);
            m_Bounds.Max[k] = std::max(m_Bounds.Max[k], p[k]);
        }
    }
}

// The working coordinates of the points and of the three super vertices that
// follow them, and the predicates over them. The integer and plain queries
// work in the unit box (scaled up for the integer ones); the rational and
// filtered ones on the input coordinates.
template <class Real>
void Delaunay2<Real>::SetUpWorkingCoordinates()
{
    using Settings = Delaunay2Settings<Real>;
    const int n = m_iVertexQuantity;
    // Entries n to n + 2 are for the super vertices, in the points and in the info records alike.
    m_avNormalized.assign(static_cast<size_t>(n) + 3, Point(Real(0), Real(0)));
    m_vVertexInfo.resize(static_cast<size_t>(n) + 3, VertexInfo{0, nullptr});
    m_HalfEdgePool.Clear();
    for (VertexInfo& info : m_vVertexInfo) {
        info.pHalfEdges = nullptr;
    }

    const Real dx = m_Bounds.Max[0] - m_Bounds.Min[0];
    const Real dy = m_Bounds.Max[1] - m_Bounds.Min[1];
    delete m_pPredicates;
    m_pPredicates = nullptr;
    if (m_nQueryTypeInUse != Settings::QueryRational && m_nQueryTypeInUse != Settings::QueryFiltered) {
        m_vOrigin = Point(m_Bounds.Min[0], m_Bounds.Min[1]);
        // One factor for both axes keeps circles circular, so the Delaunay property carries over
        // to the input. A box from (10,20) to (14,22) has range 4, and (12,21) becomes (0.5,
        // 0.25).
        const Real fRange = std::max(Real(0), std::max(dx, dy));
        // A single point (or copies of one) has no extent to normalise by.
        m_fScale = fRange > Real(0) ? Real(1) / fRange : Real(1);
        for (int i = 0; i < n; ++i) {
            m_avNormalized[static_cast<size_t>(i)] = (m_vVertices[static_cast<size_t>(i)] - m_vOrigin) * m_fScale;
        }
        // Counter-clockwise around the unit box: the slanted side runs along x + y = 3, while the
        // far corner (1,1) of the box only reaches 2.
        m_avNormalized[static_cast<size_t>(n)] = Point(Real(-1), Real(-1));
        m_avNormalized[static_cast<size_t>(n) + 1] = Point(Real(4), Real(-1));
        m_avNormalized[static_cast<size_t>(n) + 2] = Point(Real(-1), Real(4));
        const Real fExpand = m_nQueryTypeInUse == Settings::QueryInt64
                                 ? Real(65536)
                                 : (m_nQueryTypeInUse == Settings::QueryInteger ? Real(1048576) : Real(1));
        // The factor goes into m_fScale as well, so that OpenHoles and FindTriangle can map later
        // points with the same origin and scale. In the example above, QueryInt64 gives 0.25 x
        // 65536 = 16384 and the point (32768, 16384).
        m_fScale *= fExpand;
        for (Point& p : m_avNormalized) {
            p = p * fExpand;
        }
        if (m_nQueryTypeInUse == Settings::QueryInt64 || m_nQueryTypeInUse == Settings::QueryInteger) {
            m_pPredicates = new WildMagicQuery<Real>(m_avNormalized, m_nQueryTypeInUse, m_fEpsilonInUse);
        } else {
            // Reads m_avNormalized in place, so that vector must keep its contents for as long as
            // FindTriangle may be called.
            m_pPredicates = new PlainQuery<Real>(&m_avNormalized);
        }
    } else {
        // Makes the mapping used for hole seeds and point queries the identity.
        m_vOrigin = Point(Real(0), Real(0));
        m_fScale = Real(1);
        for (int i = 0; i < n; ++i) {
            m_avNormalized[static_cast<size_t>(i)] = m_vVertices[static_cast<size_t>(i)];
        }
        // The same shape stretched to the box: for (0,0) to (2,1) the corners are (-2,-1), (8,-1)
        // and (-2,4), and the slanted side passes above (2,1) at y = 2.
        m_avNormalized[static_cast<size_t>(n)] = Point(m_Bounds.Min[0] - dx, m_Bounds.Min[1] - dy);
        m_avNormalized[static_cast<size_t>(n) + 1] = Point(m_Bounds.Max[0] + 3 * dx, m_Bounds.Min[1] - dy);
        m_avNormalized[static_cast<size_t>(n) + 2] = Point(m_Bounds.Min[0] - dx, m_Bounds.Max[1] + 3 * dy);
        m_pPredicates = new WildMagicQuery<Real>(m_avNormalized, m_nQueryTypeInUse, m_fEpsilonInUse);
    }
}

// The triangle of the three super vertices n, n + 1 and n + 2 that encloses every point.
template <class Real>
void Delaunay2<Real>::AddSuperTriangle(int n)
{
    m_iVertexQuantity = n + 3;
    m_aiSuperVertex[0] = n;
    m_aiSuperVertex[1] = n + 1;
    m_aiSuperVertex[2] = n + 2;
    m_iSuperBase = n;
    // This first triangle has no neighbours; its three outer edges are the only ones that stay
    // without one during insertion.
    NewTriangle(n, n + 1, n + 2);
}

// Inserts the points one by one, skipping exact duplicates of the working
// coordinates; false when an insertion fails or points went missing.
template <class Real>
bool Delaunay2<Real>::InsertVertices(int n)
{
    std::set<std::array<unsigned char, 2 * sizeof(Real)>> inserted;
    int iFailed = -1;
    for (int i = 0; i < n; ++i) {
        const Point& p = m_avNormalized[static_cast<size_t>(i)];
        std::array<unsigned char, 2 * sizeof(Real)> key;
        const Real xy[2] = {p[0], p[1]};
        // The raw bytes serve as the key, so only bit-identical coordinates match and no tolerance
        // merges near ones.
        std::memcpy(key.data(), xy, sizeof(xy));
        if (inserted.count(key) != 0) {
            Log("[Delaunay2D] vertex %d=(%f,%f) is duplicate\n", i, static_cast<double>(p[0]), static_cast<double>(p[1]));
            continue;
        }
        if (!Insert(i)) {
            iFailed = i;
            break;
        }
        // Recorded after success only, so the count is of points really in the triangulation.
        inserted.insert(key);
    }
    m_iInsertedCount = static_cast<int>(inserted.size());
    if (iFailed >= 0) {
        const Point& p = m_avNormalized[static_cast<size_t>(iFailed)];
        Log("[Delaunay2D] incremental update failed at vertex %d=(%f,%f)\n", iFailed, static_cast<double>(p[0]),
            static_cast<double>(p[1]));
        return false;
    }
    // A skipped duplicate shows up here: four points with one repeat leave 3 inserted, and 7
    // differs from 3 + 3, so the result is false. Callers have to pass distinct points.
    if (m_iVertexQuantity != m_iInsertedCount + 3) {
        Log("[Delaunay2D::Compute] vertex quantity %d-3  != unique quantity %d\n", m_iVertexQuantity,
            m_iInsertedCount);
        return false;
    }
    if (m_bDebugChecks) {
        DebugCheckTriangles();
        DebugCheckBoundary();
    }
    return true;
}

// Registers every half edge, then forces each constraint edge into the
// triangulation; an edge that cannot be inserted is reported and skipped.
template <class Real>
void Delaunay2<Real>::InsertConstraintEdges(int n)
{
    if (m_vConstraintEdges.empty()) {
        return;
    }
    // Point insertion ran without half-edge lists. With the flag set, NewTriangle and
    // DeleteTriangle keep them current, so the existing triangles need to be entered just once
    // here.
    m_bTrackHalfEdges = true;
    for (Triangle* pTri : m_kTriangle) {
        for (int k = 0; k < 3; ++k) {
            RegisterHalfEdge(pTri->V[k], pTri->V[(k + 1) % 3], pTri);
        }
    }
    for (const auto& edge : m_vConstraintEdges) {
        // Indices outside the points would address lists that do not exist.
        const bool bValid = edge.first >= 0 && edge.second < n;
        // AddConstraintEdge sorted the pair, so testing the smaller index against 0 and the larger
        // against n covers both.
        if (!bValid || !InsertConstraintEdge(edge.first, edge.second)) {
            Log(" [Delaunay2D::Compute] failed to insert edge %d %d\n", edge.first, edge.second);
        }
        if (m_bDebugChecks) {
            DebugCheckTriangles();
            DebugCheckBoundary();
        }
    }
    if (m_bDebugChecks) {
        DebugCheckTriangles();
    }
}

// Finds the triangle under every hole seed first, then opens the holes.
template <class Real>
void Delaunay2<Real>::OpenHoles()
{
    // All seeds are located before any hole is opened, since a walk ends without a result at the
    // gap an earlier hole would leave.
    for (size_t s = 0; s < m_vHoleSeeds.size(); ++s) {
        HoleSeed& seed = m_vHoleSeeds[s];
        // Seeds are given in input coordinates, but the predicates work in the scaled ones.
        const Point P = (seed.vPoint - m_vOrigin) * m_fScale;
        seed.pTriangle = Walk(-1, &P);
        if (seed.pTriangle == nullptr) {
            Log(" [Delaunay2D::Compute] failed to open hole %d at seed point (%f,%f)\n", static_cast<int>(s),
                static_cast<double>(seed.vPoint[0]), static_cast<double>(seed.vPoint[1]));
        }
    }
    for (HoleSeed& seed : m_vHoleSeeds) {
        // Two seeds in the same region share one hole: the first fill deletes the second seed's
        // triangle, and bLive makes the loop pass over it.
        if (seed.pTriangle != nullptr && seed.pTriangle->bLive) {
            OpenHole(seed.pTriangle);
        }
    }
}

// Numbers the remaining triangles in creation order and fills the vertex and
// neighbour arrays of the result.
template <class Real>
void Delaunay2<Real>::BuildTriangleArrays()
{
    m_iSimplexQuantity = static_cast<int>(m_kTriangle.size());
    int t = 0;
    // All indices are assigned before the links are translated, because a neighbour may come later
    // in the set.
    for (Triangle* pTri : m_kTriangle) {
        pTri->iIndex = t++;
    }
    // Both arrays are flat, with corner or side k of triangle t at 3 * t + k; -1 among the
    // neighbours marks a boundary side.
    m_aiTriVertices.assign(static_cast<size_t>(3 * m_iSimplexQuantity), -1);
    m_aiTriNeighbors.assign(static_cast<size_t>(3 * m_iSimplexQuantity), -1);
    int i = 0;
    for (Triangle* pTri : m_kTriangle) {
        for (int k = 0; k < 3; ++k, ++i) {
            m_aiTriVertices[static_cast<size_t>(i)] = pTri->V[k];
            m_aiTriNeighbors[static_cast<size_t>(i)] = pTri->A[k] != nullptr ? pTri->A[k]->iIndex : -1;
        }
    }
    lgASSERT(i == 3*m_iSimplexQuantity);
    m_iWalkLast = -1;
    m_aiWalk.assign(static_cast<size_t>(m_iSimplexQuantity) + 1, -1);
    // The super vertices leave the count now that RemoveTriangles has deleted every triangle using
    // them.
    m_iVertexQuantity -= 3;
}

// Steps from triangle to triangle toward the target, crossing the first edge that has it on its
// outer side. The target is *pPoint in working coordinates, or vertex iVertex when pPoint is null.
// Returns null when the walk leaves the triangulation or the step limit is spent.
template <class Real>
typename Delaunay2<Real>::Triangle* Delaunay2<Real>::Walk(int iVertex, const Point* pPoint)
{
    if (m_kTriangle.empty()) {
        return nullptr;
    }
    Triangle* pTri = *m_kTriangle.begin();
    // One step per live triangle is the limit, which ends a walk that rounding sends in circles.
    const size_t nSteps = m_kTriangle.size();
    for (size_t nStep = 0; nStep < nSteps; ++nStep) {
        int k = 0;
        for (; k < 3; ++k) {
            const int a = pTri->V[k];
            const int b = pTri->V[(k + 1) % 3];
            const int nSide = pPoint != nullptr ? m_pPredicates->ToLine(*pPoint, a, b)
                                                : m_pPredicates->ToLine(iVertex, a, b);
            // Right of a counter-clockwise edge is outside. A point on an edge gives 0 and is
            // accepted, so on a shared edge the triangle reached first wins.
            if (nSide > 0) {
                break;
            }
        }
        if (k == 3) {
            return pTri;
        }
        pTri = pTri->A[k];
        if (pTri == nullptr) {
            return nullptr;
        }
    }
    return nullptr;
}

// Decides whether inserting vertex i must delete pTri. The answer is stored with the vertex index,
// so a triangle reached through several edges is judged once and the same way each time, even
// though Insert has cut some of its links in between.
template <class Real>
bool Delaunay2<Real>::InCavity(Triangle* pTri, int i, const Triangle* pFrom)
{
    if (pTri->iTestedVertex == i) {
        return pTri->bInCavity;
    }
    pTri->iTestedVertex = i;
    int nSuper = 0;
    int s = -1;
    for (int k = 0; k < 3; ++k) {
        if (IsSuperVertex(pTri->V[k])) {
            ++nSuper;
            s = k;
        }
    }
    bool bIn = false;
    if (nSuper == 0) {
        bIn = m_pPredicates->ToCircumcircle(i, pTri->V[0], pTri->V[1], pTri->V[2]) < 0;
    } else if (nSuper == 1) {
        // The super vertex counts as infinitely far away, which opens the circumcircle into the
        // half-plane on its side of the opposite edge: i is in when it lies strictly left of that
        // edge.
        bIn = m_pPredicates->ToLine(i, pTri->V[(s + 1) % 3], pTri->V[(s + 2) % 3]) < 0;
    } else {
        // With two super vertices the edge between them has no neighbour and the edge Insert came
        // through is already cut, so the one link left names the edge to test.
        for (int k = 0; k < 3; ++k) {
            if (pTri->A[k] != nullptr && pTri->A[k] != pFrom) {
                bIn = m_pPredicates->ToLine(i, pTri->V[k], pTri->V[(k + 1) % 3]) < 0;
                break;
            }
        }
    }
    pTri->bInCavity = bIn;
    return bIn;
}

// Adds vertex i the Bowyer-Watson way: finds the triangle holding it, grows a cavity over the
// neighbours that InCavity accepts, and joins i to each edge of the cavity's outline. False stops
// the whole computation, since the cavity may then be half open.
template <class Real>
bool Delaunay2<Real>::Insert(int i)
{
    Triangle* pStart = Walk(i, nullptr);
    if (pStart == nullptr) {
        return false;
    }
    VEMesh polygon(m_pVertexSource, m_pEdgeSource);
    std::vector<Triangle*> vStack(1, pStart);
    // bQueued keeps a triangle from being stacked twice when two cavity triangles border on it.
    pStart->bQueued = true;
    while (!vStack.empty()) {
        Triangle* pTri = vStack.back();
        vStack.pop_back();
        pTri->bQueued = false;
        for (int k = 0; k < 3; ++k) {
            Triangle* pAdj = pTri->A[k];
            const int u = pTri->V[k];
            const int w = pTri->V[(k + 1) % 3];
            if (pAdj != nullptr) {
                // Cutting the link at once means that a shared inner edge is handled from one side
                // only: when pAdj is popped later, its slot is empty and the edge matches neither
                // branch.
                const int j = pTri->DetachFrom(k, pAdj);
                if (InCavity(pAdj, i, pTri)) {
                    if (!pAdj->bQueued) {
                        pAdj->bQueued = true;
                        vStack.push_back(pAdj);
                    }
                } else {
                    Edge* pEdge = static_cast<Edge*>(polygon.AddEdge(u, w));
                    if (pEdge == nullptr) {
                        return false;
                    }
                    // Remembers where in pAdj the new triangle has to be linked.
                    pEdge->iOutsideSlot = j;
                    pEdge->pOutside = pAdj;
                }
            } else if (IsSuperVertex(u) && IsSuperVertex(w)) {
                // An outer edge of the super triangle has no neighbour but still bounds the
                // cavity. An empty slot on any other edge is an inner edge that was cut earlier.
                Edge* pEdge = static_cast<Edge*>(polygon.AddEdge(u, w));
                if (pEdge == nullptr) {
                    return false;
                }
                pEdge->iOutsideSlot = -1;
                pEdge->pOutside = nullptr;
            }
        }
        DeleteTriangle(pTri);
    }
    {
        const auto& rkEMap = polygon.m_kEdgeMap;
        const VEMesh& kPolygon = polygon;
        lgASSERT(rkEMap.size() >= 3 && kPolygon.IsClosed());
    }

    for (auto& entry : polygon.m_kEdgeMap) {
        Edge* pEdge = static_cast<Edge*>(entry.second);
        // Corner 0 is i, so slot 1 faces the outline edge, slot 0 lies on the edge from i to V[0]
        // and slot 2 on the edge from V[1] back to i.
        Triangle* pNew = NewTriangle(i, pEdge->V[0], pEdge->V[1]);
        pNew->A[1] = pEdge->pOutside;
        if (pEdge->pOutside != nullptr && pEdge->iOutsideSlot >= 0) {
            pEdge->pOutside->A[pEdge->iOutsideSlot] = pNew;
        }
        // The field now holds the new triangle, so that the second pass can find the triangle
        // standing on each neighbouring edge.
        pEdge->pOutside = pNew;
    }
    // A second pass, because both neighbours in the ring must exist first. E[0] is the edge before
    // this one, sharing V[0], and E[1] the one after, sharing V[1].
    for (auto& entry : polygon.m_kEdgeMap) {
        Edge* pEdge = static_cast<Edge*>(entry.second);
        Triangle* pNew = pEdge->pOutside;
        if (pEdge->E[0] != nullptr) {
            pNew->A[0] = static_cast<Edge*>(pEdge->E[0])->pOutside;
        }
        if (pEdge->E[1] != nullptr) {
            pNew->A[2] = static_cast<Edge*>(pEdge->E[1])->pOutside;
        }
    }
    return true;
}

// Deletes pStart and all that can be reached from it without crossing a constraint edge. A region
// not closed off by constraints is followed as far as the links go.
template <class Real>
void Delaunay2<Real>::OpenHole(Triangle* pStart)
{
    std::set<Triangle*, TriangleOrder> work;
    work.insert(pStart);
    while (!work.empty()) {
        Triangle* pTri = *work.begin();
        work.erase(work.begin());
        for (int k = 0; k < 3; ++k) {
            Triangle* pAdj = pTri->A[k];
            if (pAdj == nullptr) {
                continue;
            }
            // The link is cut even at a constraint edge, which leaves the surviving triangle with
            // an empty slot there: a boundary side in the result.
            pTri->DetachFrom(k, pAdj);
            if (!IsConstraint(pTri->V[k], pTri->V[(k + 1) % 3])) {
                // A triangle already waiting is not stored twice, and a deleted one cannot return,
                // as all links to it are gone.
                work.insert(pAdj);
            }
        }
        DeleteTriangle(pTri);
    }
}

// Removes the triangles with a super vertex. With bRemoveOutside the removal also spreads inward
// until constraint edges stop it; with no constraint edge at all nothing is left, and Compute
// reports NoTriangles.
template <class Real>
void Delaunay2<Real>::RemoveTriangles()
{
    // Collected first, since DeleteTriangle erases from m_kTriangle and would upset a loop over
    // it.
    std::set<Triangle*, TriangleOrder> work;
    for (Triangle* pTri : m_kTriangle) {
        if (IsSuperVertex(pTri->V[0]) || IsSuperVertex(pTri->V[1]) || IsSuperVertex(pTri->V[2])) {
            work.insert(pTri);
        }
    }
    std::set<const Triangle*> debugErased;
    while (!work.empty()) {
        Triangle* pkTri = *work.begin();
        work.erase(work.begin());
        lgASSERT(debugErased.find(pkTri) == debugErased.end());
        for (int k = 0; k < 3; ++k) {
            Triangle* pkAdj = pkTri->A[k];
            if (pkAdj == nullptr) {
                continue;
            }
            lgASSERT(pkAdj != pkTri);
            lgASSERT(debugErased.find(pkAdj) == debugErased.end());
            pkTri->DetachFrom(k, pkAdj);
            if (m_Settings.bRemoveOutside && !IsConstraint(pkTri->V[k], pkTri->V[(k + 1) % 3])) {
                work.insert(pkAdj);
            }
        }
        debugErased.insert(pkTri);
        DeleteTriangle(pkTri);
    }
}

// ---- Constraint edges -------------------------------------------------------------------

template <class Real>
int Delaunay2<Real>::ProjectsOntoSegment(int v, int a, int b) const
{
    // A fixed direction, so that a-b and b-a are computed with the same rounding.
    if (a > b) {
        std::swap(a, b);
    }
    const Point& Pa = m_avNormalized[static_cast<size_t>(a)];
    const Point d = m_avNormalized[static_cast<size_t>(b)] - Pa;
    // Compares the dot product with the squared length instead of dividing: for a = (0,0), b =
    // (4,0) and v = (1,3), t is 4 and L is 16, so v falls inside. Level with an end counts as 0,
    // which covers a and b themselves.
    const Real t = (m_avNormalized[static_cast<size_t>(v)] - Pa).Dot(d);
    const Real L = d.Dot(d);
    if (t == Real(0) || t == L) {
        return 0;
    }
    return (t < Real(0) || t > L) ? -1 : 1;
}

// Returns 1 when the segments a-b and c-d meet, else -1. Each is built from its lower index to its
// higher one, so the order of the ends does not alter the result.
template <class Real>
int Delaunay2<Real>::SegmentsIntersect(int a, int b, int c, int d) const
{
    auto MakeSegment = [this](int p, int q) {
        if (p > q) {
            std::swap(p, q);
        }
        const Point& P = m_avNormalized[static_cast<size_t>(p)];
        const Point& Q = m_avNormalized[static_cast<size_t>(q)];
        Wm5::Vector2<Real> vDirection(Q[0] - P[0], Q[1] - P[1]);
        const Real fLength = vDirection.Length();
        // A segment too short to normalise becomes a point with zero direction and extent. The
        // negated comparison also sends a NaN length here.
        if (!(fLength > SegmentTolerance<Real>())) {
            return Wm5::Segment2<Real>(Wm5::Vector2<Real>(P[0], P[1]), Wm5::Vector2<Real>(Real(0), Real(0)), Real(0));
        }
        vDirection /= fLength;
        // Wild Magic wants centre, unit direction and half length: (0,0) to (4,0) becomes centre
        // (2,0), direction (1,0), extent 2.
        return Wm5::Segment2<Real>(Wm5::Vector2<Real>((P[0] + Q[0]) / 2, (P[1] + Q[1]) / 2), vDirection,
                                   fLength / 2);
    };
    Wm5::IntrSegment2Segment2<Real> query(MakeSegment(a, b), MakeSegment(c, d));
    return query.Test() ? 1 : -1;
}

// Makes a-b an edge by deleting the triangles it crosses and filling the gap on either side of it
// separately. With a equal to b no corner projects inside, so no triangle is found and the result
// is false with the triangles unchanged.
template <class Real>
bool Delaunay2<Real>::InsertConstraintEdge(int a, int b)
{
    // Recorded even when the insertion fails, so that holes and the final
    // removal never cross it.
    m_kConstraintEdgeSet.insert(std::make_pair(std::min(a, b), std::max(a, b)));
    // One direction is enough to show that the edge exists; this also answers a constraint given
    // twice.
    if (HasHalfEdge(a, b) || HasHalfEdge(b, a)) {
        return true;
    }
    std::set<Triangle*> crossing;
    std::vector<Triangle*> vAtA, vAtB;
    FindCrossingTriangles(a, b, crossing, vAtA, vAtB);
    // Nothing has been deleted yet, so this refusal leaves the triangulation whole.
    if (vAtA.empty() || vAtB.empty()) {
        return false;
    }
    VEMesh polygon(m_pVertexSource, m_pEdgeSource);
    OpenCavity(vAtA.front(), vAtB.front(), crossing, polygon);
    // From here on a failure leaves the cavity open.
    std::vector<Edge*> vChainAB, vChainBA;
    if (!SplitCavityBoundary(polygon, a, b, vChainAB, vChainBA)) {
        return false;
    }
    Triangle* pLastA = RefillWithFan(vChainAB);
    Triangle* pLastB = RefillWithFan(vChainBA);
    JoinFansAcrossEdge(pLastA, pLastB);
    return true;
}

// Every live triangle the segment a-b crosses, in the live set's order, and
// those of them with a, or b, as a corner.
template <class Real>
void Delaunay2<Real>::FindCrossingTriangles(int a, int b, std::set<Triangle*>& crossing,
                                            std::vector<Triangle*>& vAtA, std::vector<Triangle*>& vAtB)
{
    // Scans all live triangles for each constraint edge, so the cost grows with the product of the
    // two counts.
    for (Triangle* pTri : m_kTriangle) {
        if (!CrossesSegment(pTri, a, b)) {
            continue;
        }
        crossing.insert(pTri);
        for (int k = 0; k < 3; ++k) {
            if (pTri->V[k] == a) {
                vAtA.push_back(pTri);
            }
            if (pTri->V[k] == b) {
                vAtB.push_back(pTri);
            }
        }
    }
}

// Cheap rejections first: no corner projecting strictly inside the segment,
// a corner of the enclosing triangle, no two corners on opposite sides of the
// line; then the exact test of the edges whose ends lie on opposite sides.
template <class Real>
bool Delaunay2<Real>::CrossesSegment(const Triangle* pTri, int a, int b) const
{
    bool bProjects = false;
    bool bSuper = false;
    for (int k = 0; k < 3; ++k) {
        if (IsSuperVertex(pTri->V[k])) {
            bSuper = true;
            continue;
        }
        if (!bProjects && ProjectsOntoSegment(pTri->V[k], a, b) == 1) {
            bProjects = true;
        }
    }
    if (!bProjects || bSuper) {
        return false;
    }
    int s[3];
    for (int k = 0; k < 3; ++k) {
        const int v = pTri->V[k];
        // The ends lie on the line by definition, so their sign is set to 0 rather than left to
        // rounding.
        s[k] = (v == a || v == b) ? 0 : m_pPredicates->ToLine(v, a, b);
        if (m_bDebugChecks && v != a && v != b && s[k] == 0) {
            lgASSERT(false);
        }
    }
    // Equal only when no two corners have opposite signs: 0, 1, 1 gives 2 and 2 and is rejected,
    // while 0, 1, -1 gives 2 and 0 and goes on.
    if (std::abs(s[0]) + std::abs(s[1]) + std::abs(s[2]) == std::abs(s[0] + s[1] + s[2])) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        const int k1 = (k + 1) % 3;  // NOLINT
        // Opposite sides of the infinite line are not enough, as the edge may cross it beyond a or
        // b.
        if (s[k] * s[k1] == -1 && SegmentsIntersect(a, b, pTri->V[k], pTri->V[k1]) == 1) {
            return true;
        }
    }
    return false;
}

// Deletes the crossing triangles, reached from the two at the ends through
// their shared edges, and collects the cavity's boundary into the polygon:
// each edge toward a remaining triangle remembers that triangle and the slot
// that pointed into the cavity; an open edge of the enclosing triangle
// remembers none.
template <class Real>
void Delaunay2<Real>::OpenCavity(Triangle* pAtA, Triangle* pAtB, std::set<Triangle*>& crossing, VEMesh& polygon)
{
    std::vector<Triangle*> vStack;
    vStack.push_back(pAtA);
    pAtA->bQueued = true;
    if (!pAtB->bQueued) {
        vStack.push_back(pAtB);
        pAtB->bQueued = true;
    }
    auto AddBoundaryEdge = [&polygon](int u, int w, Triangle* pOutside, int iOutsideSlot) {
        Edge* pEdge = static_cast<Edge*>(polygon.AddEdge(u, w));
        if (pEdge != nullptr) {
            pEdge->iOutsideSlot = iOutsideSlot;
            pEdge->pOutside = pOutside;
        }
    };
    while (!vStack.empty()) {
        Triangle* pTri = vStack.back();
        vStack.pop_back();
        pTri->bQueued = false;
        for (int k = 0; k < 3; ++k) {
            Triangle* pAdj = pTri->A[k];
            const int u = pTri->V[k];
            const int w = pTri->V[(k + 1) % 3];
            if (pAdj != nullptr) {
                const int j = pTri->DetachFrom(k, pAdj);
                // A neighbour missing from the set stays in place and so bounds the cavity.
                // Deleted triangles have left the set too, but their links were cut, so they
                // cannot turn up here.
                if (crossing.count(pAdj) == 0) {
                    AddBoundaryEdge(u, w, pAdj, j);
                } else if (!pAdj->bQueued) {
                    pAdj->bQueued = true;
                    vStack.push_back(pAdj);
                }
            } else if (IsSuperVertex(u) && IsSuperVertex(w)) {
                AddBoundaryEdge(u, w, nullptr, -1);
            }
        }
        // Keeps the set free of pointers to freed triangles.
        crossing.erase(pTri);
        DeleteTriangle(pTri);
        if (m_bDebugChecks) {
            DebugCheckTriangles();
        }
    }
}

// Walks the cavity's boundary loop from a: the edges up to b, then the edges
// back to a. False when the loop is broken, runs on past the number of points,
// or a side has fewer than the two edges a fan needs.
template <class Real>
bool Delaunay2<Real>::SplitCavityBoundary(VEMesh& polygon, int a, int b, std::vector<Edge*>& vChainAB,
                                          std::vector<Edge*>& vChainBA)
{
    auto itA = polygon.m_kVertexMap.find(a);
    auto itB = polygon.m_kVertexMap.find(b);
    if (itA == polygon.m_kVertexMap.end() || itB == polygon.m_kVertexMap.end()) {
        if (m_bDebugChecks) {
            lgDebugBreak();
        }
        return false;
    }
    VEMesh::Vertex* pVertexA = itA->second;
    VEMesh::Edge* pStart = nullptr;
    // Of the two edges at a, the one with a as its first vertex leads forward along the loop.
    if (pVertexA->E[0] != nullptr && pVertexA->E[0]->V[0] == a) {
        pStart = pVertexA->E[0];
    } else if (pVertexA->E[1] != nullptr && pVertexA->E[1]->V[0] == a) {
        pStart = pVertexA->E[1];
    }
    if (pStart == nullptr) {
        return false;
    }
    // A loop with more edges than there are points must be revisiting vertices; the limit keeps
    // the walk finite.
    const size_t nLimit = static_cast<size_t>(m_iVertexQuantity);
    VEMesh::Edge* pCur = pStart;
    // Appends edges to the chain, following the loop, until the next edge is
    // the one reachedEnd names; false when the loop breaks or gets too long.
    auto WalkUntil = [&](std::vector<Edge*>& vChain, auto reachedEnd) {
        while (true) {
            // The edge is stored before the end test, so the second walk can begin on the edge
            // leaving b, where the first one stopped.
            vChain.push_back(static_cast<Edge*>(pCur));
            pCur = pCur->E[1];
            if (pCur == nullptr || vChain.size() >= nLimit) {
                return false;
            }
            if (reachedEnd(pCur)) {
                return true;
            }
        }
    };
    if (!WalkUntil(vChainAB, [b](const VEMesh::Edge* pEdge) { return pEdge->V[0] == b; }) ||
        !WalkUntil(vChainBA, [pStart](const VEMesh::Edge* pEdge) { return pEdge == pStart; })) {
        return false;
    }
    {
        const auto& vEdgeLoop1 = vChainAB;
        const auto& vEdgeLoop2 = vChainBA;
        lgASSERT(vEdgeLoop1.size() > 0 && vEdgeLoop2.size() > 0);
    }
    // A fan needs two edges per side; a one-edge side would mean a-b was an edge.
    return vChainAB.size() >= 2 && vChainBA.size() >= 2;
}

// Fills one side of the cavity with a fan around the chain's first vertex,
// linked to the triangles outside each boundary edge. Returns the last
// triangle: it lies on the new edge, its link across it still empty.
template <class Real>
typename Delaunay2<Real>::Triangle* Delaunay2<Real>::RefillWithFan(const std::vector<Edge*>& vChain)
{
    // For a chain a-p, p-q, q-b the apex is a and the triangles are (a,p,q) and (a,q,b): one fewer
    // than the edges, because the first edge already touches the apex and only supplies the first
    // triangle's outer neighbour.
    const int nApex = vChain[0]->V[0];
    Triangle* pPrev = vChain[0]->pOutside;
    int nPrevSlot = vChain[0]->iOutsideSlot;
    for (size_t e = 1; e < vChain.size(); ++e) {
        Edge* pEdge = vChain[e];
        Triangle* pNew = NewTriangle(nApex, pEdge->V[0], pEdge->V[1]);
        // Slot 0 is the side toward the previous triangle, or toward the outside across the
        // chain's first edge; slot 1 faces the outline.
        pNew->A[0] = pPrev;
        if (pPrev != nullptr && nPrevSlot >= 0) {
            pPrev->A[nPrevSlot] = pNew;
        }
        pNew->A[1] = pEdge->pOutside;
        if (pEdge->pOutside != nullptr && pEdge->iOutsideSlot >= 0) {
            pEdge->pOutside->A[pEdge->iOutsideSlot] = pNew;
        }
        pEdge->pOutside = pNew;
        pEdge->iOutsideSlot = 2;
        // The next triangle shares this one's side from V[1] back to the apex, which is slot 2.
        pPrev = pNew;
        nPrevSlot = 2;
    }
    if (m_bDebugChecks) {
        DebugCheckTriangles();
    }
    return pPrev;
}

// Links the last triangles of the two fans across the new edge, each in its
// last empty slot.
template <class Real>
void Delaunay2<Real>::JoinFansAcrossEdge(Triangle* pLastA, Triangle* pLastB)
{
    // Slot 2 is the side over the new edge and is empty in a fan's last triangle. Taking the last
    // empty slot finds it even if an earlier side has no neighbour.
    auto LastEmptySlot = [](const Triangle* pTri) {
        int nSlot = -1;
        for (int k = 0; k < 3; ++k) {
            if (pTri->A[k] == nullptr) {
                nSlot = k;
            }
        }
        return nSlot;
    };
    const int nNull1 = LastEmptySlot(pLastA), nNull2 = LastEmptySlot(pLastB);
    lgASSERT(nNull1 != -1 && nNull2 != -1);
    if (nNull1 != -1 && nNull2 != -1) {
        pLastA->A[nNull1] = pLastB;
        pLastB->A[nNull2] = pLastA;
    }
}

// ---- Debug checks -----------------------------------------------------------------------

template <class Real>
void Delaunay2<Real>::DebugCheckTriangles()
{
    for (Triangle* pTri : m_kTriangle) {
        for (int j = 0; j < 3; ++j) {
            Triangle* pAdj = pTri->A[j];
            if (pAdj == nullptr) {
                continue;
            }
            lgASSERT(pTri->A[j] != pTri);
            const bool bFound = pAdj->bLive && m_kTriangle.count(pAdj) != 0;
            if (!bFound) {
                Log("[DebugCheckTriangles] Adjacent triangle pointer for %p->A[%d] is %p, cannot be found in "
                    "m_kTriangle\n",
                    static_cast<void*>(pTri), j, static_cast<void*>(pAdj));
                lgASSERT(bFound);
                continue;
            }
            int nIndex = -1;
            for (int k = 0; k < 3; ++k) {
                if (pAdj->A[k] == pTri) {
                    nIndex = k;
                }
            }
            lgASSERT(nIndex != -1);
        }
    }
}

// Copies the points into a mesh as (x, 0, y), adds the triangles free of super vertices and
// expects a single boundary loop, that is, one piece without gaps.
template <class Real>
void Delaunay2<Real>::DebugCheckBoundary()
{
    VFTriangleMesh mesh;
    const int n = static_cast<int>(m_vVertices.size());
    for (int k = 0; k < n; ++k) {
        const unsigned vID = mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(m_vVertices[static_cast<size_t>(k)][0]),
                                                             0.0f,
                                                             static_cast<float>(m_vVertices[static_cast<size_t>(k)][1])));
        // The triangles below use point indices as vertex IDs, which requires the two to match.
        lgASSERT(vID == static_cast<unsigned>(k));
    }
    for (Triangle* pTri : m_kTriangle) {
        if (!IsSuperVertex(pTri->V[0]) && !IsSuperVertex(pTri->V[1]) && !IsSuperVertex(pTri->V[2])) {
            mesh.AppendTriangle(static_cast<unsigned>(pTri->V[0]), static_cast<unsigned>(pTri->V[1]),
                                static_cast<unsigned>(pTri->V[2]));
        }
    }
    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(mesh, vLoops);
    lgASSERT(vLoops.size() == 1);
}

// ---- Output -----------------------------------------------------------------------------

template <class Real>
void Delaunay2<Real>::ExtractMesh(VFTriangleMesh* pMesh, const Wm4::Vector3f* pNormal, const int nAxes[2]) const
{
    if (pMesh == nullptr || nAxes[0] < 0 || nAxes[0] > 2 || nAxes[1] < 0 || nAxes[1] > 2) {
        return;
    }
    const int nPoints = static_cast<int>(m_vVertices.size());
    if (m_iVertexQuantity != nPoints) {
        Log("[Delaunay2::ExtractMesh] m_iVertexQuantity != m_vVertices.size() (%d != %d)\n", m_iVertexQuantity,
            nPoints);
    }
    const int nCount = std::max(0, std::min(m_iVertexQuantity, nPoints));
    std::vector<unsigned> vIDs(static_cast<size_t>(nCount), IMesh::InvalidID);
    for (int i = 0; i < nCount; ++i) {
        const Point& p = m_vVertices[static_cast<size_t>(i)];
        Wm4::Vector3f v(0.0f, 0.0f, 0.0f);
        // nAxes names the mesh component for x and for y: with {0, 2} the point (3, 5) becomes (3,
        // 0, 5), and its aux value is (3, 5).
        v[nAxes[0]] = static_cast<float>(p[0]);
        v[nAxes[1]] = static_cast<float>(p[1]);
        const unsigned vID = pMesh->AppendVertex(v, pNormal);
        pMesh->SetVertexAux(vID, Wm4::Vector2f(static_cast<float>(p[0]), static_cast<float>(p[1])));
        vIDs[static_cast<size_t>(i)] = vID;
    }
    for (int t = 0; t < m_iSimplexQuantity; ++t) {
        unsigned nTri[3];
        bool bValid = true;
        for (int k = 0; k < 3; ++k) {
            const int v = m_aiTriVertices[static_cast<size_t>(3 * t + k)];
            // bValid stays false once a corner fails, so the whole triangle is dropped.
            bValid = bValid && v >= 0 && v < nCount;
            nTri[k] = bValid ? vIDs[static_cast<size_t>(v)] : IMesh::InvalidID;
        }
        if (bValid) {
            pMesh->AppendTriangle(nTri[0], nTri[1], nTri[2]);
        }
    }
}

// Does what Walk does, but over the result arrays. Returns the triangle holding the point, or -1:
// when the walk left through a boundary side, the m_iExit fields describe that side; when the
// steps ran out, they stay -1. The path is kept in m_aiWalk.
template <class Real>
int Delaunay2<Real>::FindTriangle(const Point& vPoint)
{
    if (m_iSimplexQuantity <= 0 || m_pPredicates == nullptr) {
        return -1;
    }
    const Point P = (vPoint - m_vOrigin) * m_fScale;
    // Starts where the last walk ended, which makes a run of nearby points cheap.
    int t = m_iWalkLast >= 0 ? m_aiWalk[static_cast<size_t>(m_iWalkLast)] : 0;
    if (t < 0 || t >= m_iSimplexQuantity) {
        t = 0;
    }
    m_iWalkLast = -1;
    m_iExitEdgeV0 = m_iExitEdgeV1 = m_iExitOpposite = m_iExitOppositeSlot = -1;
    for (int nStep = 0; nStep < m_iSimplexQuantity; ++nStep) {
        // At most m_iSimplexQuantity entries are written, so the array sized by
        // BuildTriangleArrays is long enough.
        m_aiWalk[static_cast<size_t>(++m_iWalkLast)] = t;
        int k = 0;
        for (; k < 3; ++k) {
            const int a = m_aiTriVertices[static_cast<size_t>(3 * t + k)];
            const int b = m_aiTriVertices[static_cast<size_t>(3 * t + (k + 1) % 3)];
            if (m_pPredicates->ToLine(P, a, b) > 0) {
                break;
            }
        }
        if (k == 3) {
            return t;
        }
        const int nNext = m_aiTriNeighbors[static_cast<size_t>(3 * t + k)];
        if (nNext < 0) {
            m_iExitEdgeV0 = m_aiTriVertices[static_cast<size_t>(3 * t + k)];
            m_iExitEdgeV1 = m_aiTriVertices[static_cast<size_t>(3 * t + (k + 1) % 3)];
            // The corner not on side k: side 1 joins corners 1 and 2, and (1 + 2) % 3 is 0.
            m_iExitOppositeSlot = (k + 2) % 3;
            m_iExitOpposite = m_aiTriVertices[static_cast<size_t>(3 * t + m_iExitOppositeSlot)];
            return -1;
        }
        t = nNext;
    }
    return -1;
}

// Entry k is the triangle across the side from corner k to the next, or -1 at the boundary. The
// output is untouched when t is out of range.
template <class Real>
bool Delaunay2<Real>::GetTriangleNeighbors(int t, int nNeighbors[3]) const
{
    if (t < 0 || t >= m_iSimplexQuantity) {
        return false;
    }
    for (int k = 0; k < 3; ++k) {
        nNeighbors[k] = m_aiTriNeighbors[static_cast<size_t>(3 * t + k)];
    }
    return true;
}

// Works in input coordinates, since m_vVertices holds the points as given. The -1 of a failed
// FindTriangle may be passed as t and is answered with false.
template <class Real>
bool Delaunay2<Real>::GetBarycentricCoords(int t, const Point& vPoint, Real fBary[3]) const
{
    if (t < 0 || t >= m_iSimplexQuantity) {
        return false;
    }
    const Point& v0 = m_vVertices[static_cast<size_t>(m_aiTriVertices[static_cast<size_t>(3 * t)])];
    const Point& v1 = m_vVertices[static_cast<size_t>(m_aiTriVertices[static_cast<size_t>(3 * t + 1)])];
    const Point& v2 = m_vVertices[static_cast<size_t>(m_aiTriVertices[static_cast<size_t>(3 * t + 2)])];
    BarycentricCoords2(v0, v1, v2, vPoint, fBary[0], fBary[1], fBary[2]);
    return true;
}

// Lists the sides without a neighbour as vertex pairs, outer outline and holes alike. They come in
// triangle order, not chained into loops. The caller owns pPairs and frees it with delete[].
template <class Real>
bool Delaunay2<Real>::GetBoundaryEdges(int& nCount, int*& pPairs) const
{
    int& riEQuantity = nCount;
    riEQuantity = static_cast<int>(std::count(m_aiTriNeighbors.begin(), m_aiTriNeighbors.end(), -1));
    if (riEQuantity == 0) {
        lgASSERT(riEQuantity > 0);
        pPairs = nullptr;
        return false;
    }
    pPairs = new int[static_cast<size_t>(2 * nCount)];
    int e = 0;
    for (size_t i = 0; i < m_aiTriNeighbors.size(); ++i) {
        if (m_aiTriNeighbors[i] != -1) {
            continue;
        }
        // Entry 7 is side 1 of triangle 2, so its ends are corners 1 and 2 of that triangle, in
        // its counter-clockwise direction with the mesh on the left.
        const size_t t = i / 3;
        const size_t k = i % 3;
        pPairs[2 * e] = m_aiTriVertices[3 * t + k];
        pPairs[2 * e + 1] = m_aiTriVertices[3 * t + (k + 1) % 3];
        ++e;
    }
    return true;
}

// The member definitions are in a source file, so callers can link only against the types
// instantiated here. A further type also needs a SegmentTolerance.
template struct Delaunay2Settings<float>;
template struct Delaunay2Settings<double>;
template class Delaunay2<float>;
template class Delaunay2<double>;

}  // namespace xgm

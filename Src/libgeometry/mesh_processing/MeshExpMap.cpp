/*
 * Flattens the part of a mesh around a seed point into 2D UV coordinates by growing a front
 * outward, nearest vertex first. SetSurface binds the mesh, Compute builds the seed frame and
 * calls Propagate, and the reading methods then use what it left behind. Each vertex taken from
 * the front becomes Frozen, has its summed UV divided by its weight, and passes weighted UV
 * estimates to its unfrozen neighbours. The per-vertex particles live in a pool, and the vertex
 * table, the touched list and the heap hold pointers into it, so all of them are emptied together.
 * GetVertexUV and ExtendByOneRing can add vertices to a finished map from their computed
 * neighbours.
 */
#include "mesh_processing/MeshExpMap.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "geometry/GeometryQueries.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "platform/DebugOutput.h"
#include "mesh_processing/MinDistances.h"

namespace xgm {

namespace {

using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;

constexpr unsigned kInvalid = IMesh::InvalidID;
// Marks a particle without a result. IsComputed compares for exact equality, so the constant
// itself has to be assigned, not just some large distance.
constexpr double kInfinite = DBL_MAX;
constexpr float kEpsilon = 1.1920929e-7f;
constexpr unsigned kParticleBlockSize = 910;
constexpr unsigned kTableSlack = 2048;


const char* StateName(int eState)
{
    switch (eState) {
    case DEMVertex::Frozen:
        return "Frozen";
    case DEMVertex::Active:
        return "Active";
    default:
        return "Inactive";
    }
}

}  // namespace

namespace {

// Orders the heap with the nearest entry, then the earliest queued, on top.
bool LaterInFront(const DEMQueueEntry& a, const DEMQueueEntry& b)
{
    // The standard heap algorithms put the greatest element on top, so the comparison is reversed.
    // Tickets differ between entries, which makes the order of equal distances repeatable: of two
    // entries at 2.0 with tickets 5 and 7, ticket 5 comes out first.
    return a.dDistance > b.dDistance || (a.dDistance == b.dDistance && a.nTicket > b.nTicket);
}

// A particle can have several entries in the heap, but only the one carrying its latest ticket
// counts, and only while the particle is flagged as queued.
bool IsLive(const DEMQueueEntry& entry)
{
    return entry.pParticle->m_bInQueue && entry.pParticle->m_nQueueTicket == entry.nTicket;
}

}  // namespace

DEMVertex::DEMVertex()
    : m_dWeightSum(0.0),
      m_vNormal(0.0f, 0.0f, 1.0f),
      m_dDistance(0.0),
      m_vUV{0.0, 0.0},
      m_nVertexID(kInvalid),
      m_eState(Inactive),
      m_nQueueTicket(0),
      m_bInQueue(false)
{
}

// Leaves the normal, the queue flag and the ticket as they are, and sets the distance to 0 rather
// than kInfinite. GetOrCreateParticle therefore fills in the remaining values itself after calling
// this.
void DEMVertex::Reset()
{
    m_dDistance = 0.0;
    m_eState = Inactive;
    m_nVertexID = kInvalid;
    m_vUV[0] = m_vUV[1] = 0.0;
    m_dWeightSum = 0.0;
}

// ---- Set-up -----------------------------------------------------------------------------

MeshExpMap::MeshExpMap()
    : m_pMesh(nullptr),
      m_bLimitToSquare(false),
      m_bPreserveDistances(true),
      m_bUseSeedFrame(false),
      m_fMaxDistance(0.0f),
      m_ParticlePool(kParticleBlockSize),
      m_pSeedParticle(nullptr),
      m_nNextTicket(0)
{
}

MeshExpMap::~MeshExpMap()
{
    // The seed particle comes from new in Compute, not from the pool, so clearing the pool does
    // not release it.
    delete m_pSeedParticle;
}

// The mesh is referenced, not owned, and may be null, which leaves an empty table. All pointers
// into the pool are dropped along with the particles, so results for the previous mesh are gone
// after this call.
void MeshExpMap::SetSurface(const VFTriangleMesh* pMesh)
{
    m_Queue.clear();
    m_pMesh = pMesh;
    m_vParticles.assign(pMesh != nullptr ? pMesh->GetMaxVertexID() : 0, nullptr);
    m_ParticlePool.Clear();
    m_vParticleVertices.clear();
    m_vTouchedParticles.clear();
}

void MeshExpMap::Reset()
{
    m_Queue.clear();
    // Only the table slots that were filled are cleared, so the cost follows the number of
    // particles used and not the size of the mesh. The mesh stays bound and the table keeps its
    // length.
    for (unsigned vID : m_vParticleVertices) {
        if (vID < m_vParticles.size()) {
            m_vParticles[vID] = nullptr;
        }
    }
    m_ParticlePool.Clear();
    m_vTouchedParticles.clear();
    m_vParticleVertices.clear();
}

// Requires vID to be inside the table; Compute and GetVertexUV enlarge it beforehand. The normal
// is worked out once, at creation, and reused by later computations, so a change to the mesh
// normals has no effect here until Reset or SetSurface discards the particle.
DEMVertex* MeshExpMap::GetOrCreateParticle(unsigned vID)
{
    if (m_vParticles[vID] != nullptr) {
        return m_vParticles[vID];
    }
    DEMVertex* p = m_ParticlePool.Allocate();
    m_vParticles[vID] = p;
    p->Reset();
    p->m_bInQueue = false;
    p->m_vNormal = MeshUtils::GetAverageNeighbourNormal(*m_pMesh, vID);
    p->m_nVertexID = vID;
    p->m_eState = DEMVertex::Inactive;
    p->m_dDistance = kInfinite;
    m_vParticleVertices.push_back(vID);
    return p;
}

// The entry copies the distance, so m_dDistance must be final before this call. Giving the
// particle a new ticket also invalidates any older entry it still has in the heap, which avoids
// searching the heap to change a key.
void MeshExpMap::Enqueue(DEMVertex* p)
{
    p->m_nQueueTicket = ++m_nNextTicket;
    p->m_bInQueue = true;
    m_Queue.push_back(DEMQueueEntry{p->m_dDistance, p->m_nQueueTicket, p});
    std::push_heap(m_Queue.begin(), m_Queue.end(), LaterInFront);
}

void MeshExpMap::Dequeue(DEMVertex* p)
{
    // Its entry stays in the heap and is passed over when it comes up.
    p->m_bInQueue = false;
}

// Must run before the top of the heap is read or the heap is tested for emptiness, since entries
// that no longer count may be all that is left.
void MeshExpMap::DropStaleEntries()
{
    while (!m_Queue.empty() && !IsLive(m_Queue.front())) {
        std::pop_heap(m_Queue.begin(), m_Queue.end(), LaterInFront);
        m_Queue.pop_back();
    }
}

bool MeshExpMap::IsComputed(const DEMVertex* p) const
{
    // The ID test rejects the seed particle, which has distance 0 but belongs to no vertex. The
    // distance test rejects particles that were created or reached but never given a final UV.
    return p != nullptr && p->m_nVertexID != kInvalid && p->m_dDistance != kInfinite;
}

// ---- Compute ----------------------------------------------------------------------------

void MeshExpMap::Compute(const Frame3f& seedFrame, unsigned tSeed, float fMaxDistance, int nMode)
{
    // An unusable seed leaves the results of the previous computation in place.
    if (m_pMesh == nullptr || !m_pMesh->IsTriangle(tSeed)) {
        return;
    }
    // SetSurface sizes the table to exactly the maximum vertex ID, so the first computation
    // enlarges it: with a maximum of 1000 it goes from 1000 to 3048 slots. The slack leaves room
    // for vertices added later.
    if (m_pMesh->GetMaxVertexID() >= m_vParticles.size()) {
        m_vParticles.resize(m_pMesh->GetMaxVertexID() + kTableSlack, nullptr);
    }
    if (m_pSeedParticle == nullptr) {
        m_pSeedParticle = new DEMVertex();
    }
    m_pSeedParticle->Reset();
    m_pSeedParticle->m_vNormal = seedFrame.GetZAxis();
    m_pSeedParticle->m_eState = DEMVertex::Frozen;

    unsigned nTri[3];
    m_pMesh->GetTriangle(tSeed, nTri);
    m_vSeedVertices.assign(nTri, nTri + 3);
    // Sorting fixes the order in which the corners are queued, so corners at equal distance are
    // processed by ascending ID whatever the corner order of the triangle.
    std::sort(m_vSeedVertices.begin(), m_vSeedVertices.end());
    m_vSeedVertices.erase(std::unique(m_vSeedVertices.begin(), m_vSeedVertices.end()), m_vSeedVertices.end());

    V3f n(0.0f, 0.0f, 0.0f);
    for (unsigned vID : m_vSeedVertices) {
        V3f p, vNormal;
        m_pMesh->GetVertex(vID, p, &vNormal);
        // Nearer corners dominate the averaged normal. The small constant bounds the weight when
        // the origin lies on a corner: distance 0 gives 10000, distance 1 gives about 1. Only the
        // ratios matter, because the sum is normalized below.
        const float w = 1.0f / ((p - seedFrame.GetOrigin()).Length() + 1e-4f);
        n += vNormal * w;
    }
    if (n.Length() > 1e-6f) {
        n.Normalize();
    } else {
        n = V3f(0.0f, 0.0f, 0.0f);
    }
    m_pSeedParticle->m_vNormal = n;
    m_SeedFrame = seedFrame;
    // The caller's frame supplies the origin and the direction of the axes, while its Z axis is
    // replaced by the averaged corner normal.
    m_SeedFrame.AlignZAxis(n);

    m_fMaxDistance = fMaxDistance;
    Propagate(fMaxDistance, 3, nMode);
}

// Runs the front from the seed corners until the heap is empty or the expansion limit applies.
// Vertices are appended to m_vTouchedParticles as they freeze, so that list ends up in order of
// processing. m_vSeedVertices and m_SeedFrame must already be set.
void MeshExpMap::Propagate(float fMaxDistance, int nMinExpansions, int nMode)
{
    for (DEMVertex* p : m_vTouchedParticles) {
        if (p == m_pSeedParticle) {
            continue;
        }
        Dequeue(p);
        p->m_dDistance = kInfinite;
        p->m_eState = DEMVertex::Inactive;
        p->m_vUV[0] = p->m_vUV[1] = 0.0;
        p->m_dWeightSum = 0.0;
    }
    m_vTouchedParticles.clear();
    // Leftovers of an earlier computation that were never listed.
    for (const DEMQueueEntry& entry : m_Queue) {
        entry.pParticle->m_bInQueue = false;
    }
    m_Queue.clear();

    const V3f o = m_SeedFrame.GetOrigin();
    const V3f X = m_SeedFrame.GetAxisX();
    const V3f Y = m_SeedFrame.GetAxisY();
    const V3f Z = m_SeedFrame.GetZAxis();
    const Plane3f seedPlane(Z, o);

    for (unsigned vID : m_vSeedVertices) {
        DEMVertex* q = GetOrCreateParticle(vID);
        V3f p;
        m_pMesh->GetVertex(vID, p);
        const float fDistance = (p - o).Length();
        q->m_dDistance = fDistance;
        // A corner on the origin needs no direction and gets UV (0, 0). It skips the queue, so it
        // has to be listed as touched here.
        if (fDistance < kEpsilon) {
            q->m_vUV[0] = q->m_vUV[1] = 0.0;
            q->m_eState = DEMVertex::Frozen;
            m_vTouchedParticles.push_back(q);
            continue;
        }
        const V3f pp = m_bPreserveDistances ? seedPlane.RotateIntoPlane(p) : seedPlane.ProjectPoint(p);
        // Both coordinates are negated, here and in UVOffset. The two places must agree, or steps
        // away from the seed corners would run in the opposite direction to the corners' own UVs.
        const float u = -((pp - o).Dot(X));
        const float v = -((pp - o).Dot(Y));
        const float h = 1.0f / (std::sqrt(u * u + v * v) + 1e-7f);
        // Stored already multiplied by its weight, because the division happens when the particle
        // freezes and neighbouring corners may add estimates before that. For u = 3, v = 4 the
        // weight is 0.2 and the stored pair is (0.6, 0.8); dividing by 0.2 gives (3, 4) again.
        q->m_vUV[0] = u * h;
        q->m_vUV[1] = v * h;
        q->m_dWeightSum = h;
        q->m_eState = DEMVertex::Active;
        Dequeue(q);
        Enqueue(q);
    }

    // Held in double so that D * D below cannot overflow for large float limits.
    const double D = fMaxDistance;
    // Half the side of the square inscribed in the circle of radius fMaxDistance: a limit of 10
    // gives about 7.07, which puts the square's corners at distance 10.
    const float fSquareLimit = fMaxDistance / std::sqrt(2.0f);
    int j = 0;
    for (;;) {
        DropStaleEntries();
        if (m_Queue.empty()) {
            break;
        }
        if (fMaxDistance == FLT_MAX && j >= nMinExpansions) {
            break;
        }
        DEMVertex* q = m_Queue.front().pParticle;
        std::pop_heap(m_Queue.begin(), m_Queue.end(), LaterInFront);
        m_Queue.pop_back();
        q->m_bInQueue = false;
        if (q->m_eState == DEMVertex::Frozen) {
            continue;
        }
        q->m_eState = DEMVertex::Frozen;
        m_vTouchedParticles.push_back(q);
        // A weight of -1 means the UV was copied whole from a coincident vertex and must not be
        // divided.
        if (q->m_dWeightSum > 0.0) {
            q->m_vUV[0] /= q->m_dWeightSum;
            q->m_vUV[1] /= q->m_dWeightSum;
        }
        // Has to follow the division above, since neighbours build on the finished UV of q. It
        // runs before the limit tests, so a vertex beyond the limits still passes on its estimate
        // even though it does not extend the front.
        UpdateNeighbourUVs(q);

        V3f pq;
        m_pMesh->GetVertex(q->m_nVertexID, pq);
        // The first nMinExpansions expansions ignore both distance limits, so a map still grows
        // when the seed triangle is larger than fMaxDistance. The square limit applies from the
        // start. Mode 1 drops the limit on path length and keeps the one on straight-line distance
        // from the origin.
        const bool bEarly = j < nMinExpansions;
        const bool bDistance = nMode == 1 || q->m_dDistance <= D || bEarly;
        const bool bRadius = static_cast<double>((pq - o).SquaredLength()) <= D * D || bEarly;
        const bool bSquare = !m_bLimitToSquare || (std::fabs(static_cast<float>(q->m_vUV[0])) <= fSquareLimit &&
                                                   std::fabs(static_cast<float>(q->m_vUV[1])) <= fSquareLimit);
        if (bDistance && bRadius && bSquare) {
            QueueNeighbours(q);
            ++j;
        }
    }

    // What is left in the front, nearest first (equal distances in queueing
    // order), is listed as reached but not computed.
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(), [](const DEMQueueEntry& e) { return !IsLive(e); }),
                  m_Queue.end());
    // Removing entries broke the heap order, so the rest is sorted outright. The arguments are
    // swapped to turn the heap's reversed comparison into nearest first.
    std::sort(m_Queue.begin(), m_Queue.end(),
              [](const DEMQueueEntry& a, const DEMQueueEntry& b) { return LaterInFront(b, a); });
    for (const DEMQueueEntry& entry : m_Queue) {
        DEMVertex* p = entry.pParticle;
        p->m_bInQueue = false;
        p->m_dDistance = kInfinite;
        m_vTouchedParticles.push_back(p);
    }
    m_Queue.clear();
}

// Builds the tangent axes at q and the rotation (c, s) that turns coordinates in them into seed
// coordinates. The seed's X axis is tilted by the rotation aligning the seed normal with the local
// one; c and s are the cosine and signed sine of the angle from the local X axis to it.
void MeshExpMap::MakeLocalFrame(const DEMVertex& q, LocalFrame& frame) const
{
    V3f p;
    m_pMesh->GetVertex(q.m_nVertexID, p);
    frame.vOrigin = ToDouble(p);
    const V3d X = ToDouble(m_SeedFrame.GetAxisX());
    const V3d Y = ToDouble(m_SeedFrame.GetAxisY());
    const V3d Z = ToDouble(m_SeedFrame.GetZAxis());
    // Every vertex shares the seed's axes in this mode, so no rotation is needed.
    if (m_bUseSeedFrame) {
        frame.vNormal = Z;
        frame.vX = X;
        frame.vY = Y;
        frame.c = 1.0;
        frame.s = 0.0;
        return;
    }
    V3d nq = ToDouble(q.m_vNormal);
    Frame3d local(frame.vOrigin);
    V3d vUnit = nq;
    vUnit.Normalize();
    local.SetFromNormal(vUnit);
    frame.vNormal = nq;
    frame.vX = local.GetAxisX();
    frame.vY = local.GetAxisY();
    Wm4::Matrix3d R;
    ComputeAlignRotation<double>(Z, local.GetZAxis(), R);
    const V3d xPrime = R * X;
    frame.c = xPrime.Dot(frame.vX);
    // Rounding can push c slightly past 1, and the clamp keeps the square root from receiving a
    // negative number.
    frame.s = std::sqrt(std::max(0.0, 1.0 - frame.c * frame.c));
    // The cosine alone does not tell which way the axes are turned. Only the sign of the product
    // is used, so the length of nq does not matter.
    if (frame.vX.Cross(xPrime).Dot(nq) < 0.0) {
        frame.s = -frame.s;
    }
}

void MeshExpMap::UVOffset(const LocalFrame& frame, const V3f& r, double offset[2]) const
{
    V3d rp;
    if (m_bUseSeedFrame) {
        // Planes parallel to the seed's: the single-precision plane.
        const Plane3f plane(m_SeedFrame.GetZAxis(), V3f(static_cast<float>(frame.vOrigin[0]),
                                                         static_cast<float>(frame.vOrigin[1]),
                                                         static_cast<float>(frame.vOrigin[2])));
        rp = ToDouble(m_bPreserveDistances ? plane.RotateIntoPlane(r) : plane.ProjectPoint(r));
    } else {
        V3d n = frame.vNormal;
        n.Normalize();
        const Plane3d plane(n, frame.vOrigin);
        // Projection shortens steps across a slope: a neighbour at distance 1 on a 60 degree
        // incline lands only 0.5 away. Rotating into the plane is the choice for keeping the
        // length.
        rp = m_bPreserveDistances ? plane.RotateIntoPlane(ToDouble(r)) : plane.ProjectPoint(ToDouble(r));
    }
    const double a = -((rp - frame.vOrigin).Dot(frame.vX));
    const double b = -((rp - frame.vOrigin).Dot(frame.vY));
    // Re-expresses the local step in seed axes. With the axes 30 degrees apart, c = 0.866 and s =
    // 0.5, so a local step (0.866, 0.5) becomes (1, 0).
    offset[0] = frame.c * a + frame.s * b;
    offset[1] = -frame.s * a + frame.c * b;
}

// Adds an estimate to each neighbour that is not yet frozen: the UV of q plus the flattened step
// to that neighbour, weighted by the inverse step length. It does not queue anything;
// QueueNeighbours decides whether the front moves on.
void MeshExpMap::UpdateNeighbourUVs(DEMVertex* q)
{
    LocalFrame frame;
    MakeLocalFrame(*q, frame);
    V3f pq;
    m_pMesh->GetVertex(q->m_nVertexID, pq);
    IMesh::VtxNbrIterator it;
    it.vID = q->m_nVertexID;
    m_pMesh->BeginVtxEdges(it);
    for (unsigned rID = m_pMesh->GetNextVtxNeighbour(it); rID != kInvalid; rID = m_pMesh->GetNextVtxNeighbour(it)) {
        DEMVertex* t = GetOrCreateParticle(rID);
        if (t->m_eState == DEMVertex::Frozen || t->m_dWeightSum == -1.0) {
            continue;
        }
        V3f pr;
        m_pMesh->GetVertex(rID, pr);
        // Coincident vertices have no direction between them, so the UV is taken over as it is.
        // The weight of -1 then shuts out further estimates, which would otherwise be added to a
        // finished value.
        if ((pr - pq).Length() < kEpsilon) {
            t->m_vUV[0] = q->m_vUV[0];
            t->m_vUV[1] = q->m_vUV[1];
            t->m_dWeightSum = -1.0;
            continue;
        }
        double offset[2];
        UVOffset(frame, pr, offset);
        const double w = 1.0 / (std::sqrt(offset[0] * offset[0] + offset[1] * offset[1]) + 1e-6);
        t->m_vUV[0] += (q->m_vUV[0] + offset[0]) * w;
        t->m_vUV[1] += (q->m_vUV[1] + offset[1]) * w;
        t->m_dWeightSum += w;
    }
}

// Moves the front on from q. An edge can be crossed when at least one of its triangles has no
// secondary group; the others are passed over without creating a particle for the far vertex.
void MeshExpMap::QueueNeighbours(DEMVertex* q)
{
    V3f pq;
    m_pMesh->GetVertex(q->m_nVertexID, pq);
    std::vector<unsigned>& vTris = m_vEdgeTriangles;
    IMesh::VtxNbrIterator it;
    it.vID = q->m_nVertexID;
    m_pMesh->BeginVtxEdges(it);
    for (unsigned eID = m_pMesh->GetNextVtxEdge(it); eID != kInvalid; eID = m_pMesh->GetNextVtxEdge(it)) {
        unsigned nEdge[2];
        m_pMesh->GetEdgeV(eID, nEdge);
        const unsigned rID = nEdge[0] == q->m_nVertexID ? nEdge[1] : nEdge[0];
        m_pMesh->GetEdgeTriangles(eID, vTris);
        bool bTraversable = false;
        for (unsigned tID : vTris) {
            if (tID != kInvalid && m_pMesh->IsTriangle(tID) && m_pMesh->GetTriangleSecondaryGroup(tID) == kInvalid) {
                bTraversable = true;
                break;
            }
        }
        if (!bTraversable) {
            continue;
        }
        DEMVertex* t = GetOrCreateParticle(rID);
        if (t->m_eState == DEMVertex::Frozen) {
            continue;
        }
        // Only a neighbour that is queued again is taken out first, so an
        // Active particle behind an uncrossable edge keeps its place.
        Dequeue(t);
        V3f pr;
        m_pMesh->GetVertex(rID, pr);
        t->m_eState = DEMVertex::Active;
        // Distances are path lengths along mesh edges, and a shorter earlier path is kept: with t
        // at 5.0, q at 3.0 and an edge of 1.5, t moves to 4.5. The update must precede Enqueue,
        // which copies the value.
        t->m_dDistance = std::min(t->m_dDistance, q->m_dDistance + static_cast<double>((pq - pr).Length()));
        Enqueue(t);
    }
}

// ---- Reading the map -------------------------------------------------------------------

void MeshExpMap::GetUVs(std::vector<unsigned>& vVertices, std::vector<Wm4::Vector2f>& vUVs) const
{
    vVertices.clear();
    vUVs.clear();
    // The touched list also holds particles that were reached but not computed, hence the filter.
    // The two output arrays run in parallel.
    for (const DEMVertex* p : m_vTouchedParticles) {
        if (IsComputed(p)) {
            vVertices.push_back(p->m_nVertexID);
            vUVs.emplace_back(static_cast<float>(p->m_vUV[0]), static_cast<float>(p->m_vUV[1]));
        }
    }
}

// Returns the computed UV if there is one, otherwise a weighted average predicted from the
// computed neighbours. It gives false, with uv unchanged, for an invalid vertex or when no
// neighbour is computed. With bStore the prediction joins the map and can serve as a source for
// later calls.
bool MeshExpMap::GetVertexUV(unsigned vID, Wm4::Vector2f& uv, bool bStore)
{
    if (m_pMesh == nullptr || !m_pMesh->IsVertex(vID)) {
        return false;
    }
    if (vID >= m_vParticles.size()) {
        m_vParticles.resize(m_pMesh->GetMaxVertexID() + kTableSlack, nullptr);
    }
    const DEMVertex* pSelf = m_vParticles[vID];
    if (IsComputed(pSelf)) {
        uv = Wm4::Vector2f(static_cast<float>(pSelf->m_vUV[0]), static_cast<float>(pSelf->m_vUV[1]));
        return true;
    }
    V3f pv;
    m_pMesh->GetVertex(vID, pv);
    double vSum[2] = {0.0, 0.0};
    double dWeight = 0.0;
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    m_pMesh->BeginVtxEdges(it);
    for (unsigned fID = m_pMesh->GetNextVtxNeighbour(it); fID != kInvalid; fID = m_pMesh->GetNextVtxNeighbour(it)) {
        const DEMVertex* f = fID < m_vParticles.size() ? m_vParticles[fID] : nullptr;
        if (!IsComputed(f)) {
            continue;
        }
        V3f pf;
        m_pMesh->GetVertex(fID, pf);
        const float fDistance = (pv - pf).Length();
        if (fDistance < kEpsilon) {
            // A coincident neighbour settles the answer, so it replaces the sum gathered so far
            // instead of adding to it.
            vSum[0] = f->m_vUV[0];
            vSum[1] = f->m_vUV[1];
            dWeight = 1.0;
            break;
        }
        LocalFrame frame;
        MakeLocalFrame(*f, frame);
        double offset[2];
        UVOffset(frame, pv, offset);
        const double w = 1.0 / (fDistance + 1e-4);
        vSum[0] += (f->m_vUV[0] + offset[0]) * w;
        vSum[1] += (f->m_vUV[1] + offset[1]) * w;
        dWeight += w;
    }
    if (dWeight == 0.0) {
        return false;
    }
    const double u = vSum[0] / dWeight;
    const double v = vSum[1] / dWeight;
    uv = Wm4::Vector2f(static_cast<float>(u), static_cast<float>(v));
    if (bStore) {
        DEMVertex* p = GetOrCreateParticle(vID);
        p->m_nVertexID = vID;
        // Not a measured distance: a finite value is what makes IsComputed accept the particle.
        p->m_dDistance = 1.0;
        p->m_vUV[0] = u;
        p->m_vUV[1] = v;
        m_vTouchedParticles.push_back(p);
    }
    return true;
}

void MeshExpMap::ExtendByOneRing()
{
    if (m_pMesh == nullptr) {
        return;
    }
    // The count is taken first because GetVertexUV appends to the list; walking the new entries
    // too would spread past one ring. Indexing also stays valid when the list reallocates.
    // Vertices stored early in the pass can contribute to those handled later.
    const size_t n = m_vTouchedParticles.size();
    Wm4::Vector2f scratch;
    for (size_t i = 0; i < n; ++i) {
        const unsigned vID = m_vTouchedParticles[i]->m_nVertexID;
        if (vID == kInvalid || !m_pMesh->IsVertex(vID)) {
            continue;
        }
        IMesh::VtxNbrIterator it;
        it.vID = vID;
        m_pMesh->BeginVtxEdges(it);
        for (unsigned wID = m_pMesh->GetNextVtxNeighbour(it); wID != kInvalid;
             wID = m_pMesh->GetNextVtxNeighbour(it)) {
            if (!IsComputed(wID)) {
                GetVertexUV(wID, scratch, true);
            }
        }
    }
}

void MeshExpMap::CopyUVsToMesh(VFTriangleMesh& mesh) const
{
    for (const DEMVertex* p : m_vTouchedParticles) {
        // The target may be a different mesh, matched purely by vertex ID, so each ID is checked
        // there. Its vertices outside the map keep their values.
        if (IsComputed(p) && mesh.IsVertex(p->m_nVertexID)) {
            mesh.SetVertexAux(p->m_nVertexID,
                              Wm4::Vector2f(static_cast<float>(p->m_vUV[0]), static_cast<float>(p->m_vUV[1])));
        }
    }
}

void MeshExpMap::StoreUVsInMap(spvector<Wm4::Vector2f>& map) const
{
    for (const DEMVertex* p : m_vTouchedParticles) {
        if (IsComputed(p)) {
            map.set(p->m_nVertexID, Wm4::Vector2f(static_cast<float>(p->m_vUV[0]), static_cast<float>(p->m_vUV[1])));
        }
    }
}

void MeshExpMap::StoreUVsInMap(IMesh::UVSet& uvSet) const
{
    for (const DEMVertex* p : m_vTouchedParticles) {
        if (IsComputed(p)) {
            uvSet.SetUVAndGrow(p->m_nVertexID,
                               Wm4::Vector2f(static_cast<float>(p->m_vUV[0]), static_cast<float>(p->m_vUV[1])));
        }
    }
}

// A limit of 0 or less accepts every computed vertex; otherwise the distance must be strictly
// below it.
void MeshExpMap::GetEnclosedTriangles(std::vector<unsigned>& vTriangles, float fMaxDistance) const
{
    if (m_pMesh == nullptr) {
        return;
    }
    std::set<unsigned> vertices;
    for (const DEMVertex* p : m_vTouchedParticles) {
        if (IsComputed(p) && (fMaxDistance <= 0.0f || p->m_dDistance < fMaxDistance)) {
            vertices.insert(p->m_nVertexID);
        }
    }
    MeshIndexUtil::VerticesToEnclosedTriangles(*m_pMesh, vertices, vTriangles);
}

bool MeshExpMap::IsComputed(unsigned vID) const
{
    return vID < m_vParticles.size() && IsComputed(m_vParticles[vID]);
}

bool MeshExpMap::HasParticle(unsigned vID) const
{
    return vID < m_vParticles.size() && m_vParticles[vID] != nullptr;
}

const DEMVertex* MeshExpMap::GetParticle(unsigned vID) const
{
    return vID < m_vParticles.size() ? m_vParticles[vID] : nullptr;
}

void MeshExpMap::PrintParticles() const
{
    // An uncomputed particle prints kInfinite through %f, which alone takes 316 characters, so the
    // buffer is far larger than a normal line needs.
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "[MeshExpMap] m_vParticles state (%d allocated)\n",
                  static_cast<int>(m_vParticleVertices.size()));
    DebugPrintf("%s", buffer);
    for (size_t i = 0; i < m_vParticles.size(); ++i) {
        const DEMVertex* p = m_vParticles[i];
        if (p == nullptr) {
            continue;
        }
        std::snprintf(buffer, sizeof(buffer), "   [%5d] state %s - dist %f  u:%f  v:%f\n", static_cast<int>(i),
                      StateName(p->m_eState), p->m_dDistance, p->m_vUV[0], p->m_vUV[1]);
        DebugPrintf("%s", buffer);
    }
}

}  // namespace xgm

/*
 * Spreads UV coordinates from a curve on a mesh out over the surrounding vertices, with u the
 * length along the curve. Compute turns the curve frames into frozen samples, which hand UV
 * predictions and distances to the corners of their triangles; a queue then freezes vertices one
 * by one, each averaging the predictions it received and passing its own on. Mesh particles come
 * from a pool through GetParticle, while curve samples are separately owned. The frozen particles
 * are listed in m_vUsedParticles, which the export, extension and smoothing methods walk, so
 * SetSurface and then Compute must come first.
 */
#include "parameterization/MeshCurveExpMap.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include "base/DebugAssert.h"
#include "geometry/GeometryQueries.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using V2d = Wm4::Vector2d;
using V3f = Wm4::Vector3f;
using V3d = Wm4::Vector3d;

// Ends neighbour walks, and as a particle's vertex id marks a curve sample, which belongs to no
// mesh vertex.
constexpr unsigned kInvalid = IMesh::InvalidID;
// Closer than this, a vertex counts as lying on its neighbour.
constexpr float kCoincident = 1.1920929e-7f;
constexpr unsigned kParticleBlockSize = 221;
// Spare entries added when the particle table grows, so that slightly higher vertex ids do not
// force another resize.
constexpr unsigned kTableSlack = 2048;

const char* StateName(int eState)
{
    switch (eState) {
    case CDEMVertex::Frozen:
        return "Frozen";
    case CDEMVertex::Active:
        return "Active";
    default:
        return "Inactive";
    }
}

V3f ToFloat3(const V3d& v)
{
    return V3f(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
}

// A unit normal for a mesh vertex: the normalised mean of its neighbours'
// stored normals. A vertex without neighbours (or whose neighbours' normals
// cancel) takes its own stored normal, and failing that +Z.
V3f OneRingNormal(const VFTriangleMesh& mesh, unsigned vID)
{
    const V3f vSum = MeshUtils::GetAverageNeighbourNormal(mesh, vID);
    if (vSum.SquaredLength() > 0.0f) {
        return vSum;
    }
    V3f vOwn;
    mesh.GetNormal(vID, vOwn);
    if (vOwn.Normalize() > 0.0f) {
        return vOwn;
    }
    return V3f(0.0f, 0.0f, 1.0f);
}

}  // namespace

// The distance is read through the particle, and the 0.0 that Enqueue stores is never used while a
// particle is set. A particle's fDistance must therefore not change while it is queued, or its
// entry would no longer match its place in the queue.
double ParticleQueueEntry::GetDistance() const
{
    return pParticle != nullptr ? pParticle->fDistance : fDistance;
}

// ---- Particles ----------------------------------------------------------------------------

CDEMVertex::CDEMVertex()
    : fUVWeightSum(0.0),
      vNormal(0.0f, 0.0f, 1.0f),
      fDistance(0.0),
      vUV(0.0, 0.0),
      vAxisSum(0.0, 0.0, 0.0),
      nVertexID(kInvalid),
      eState(Inactive),
      bInQueue(false)
{
}

CDEMVertex::~CDEMVertex() = default;

// ResetState sets the distance to DBL_MAX, so the zero has to be written after it.
void CDEMVertex::Clear()
{
    ResetState();
    fDistance = 0.0;
    nVertexID = kInvalid;
}

// Forgets what a run computed but keeps the vertex id, normal, frame and bInQueue. DBL_MAX makes
// the first distance offered to the particle win the minimum in UpdateNeighbourDistances.
void CDEMVertex::ResetState()
{
    eState = Inactive;
    fDistance = DBL_MAX;
    vUV = V2d(0.0, 0.0);
    vAxisSum = V3d(0.0, 0.0, 0.0);
    fUVWeightSum = 0.0;
    pVtxNeighbours.reset();
}

// Turns the weighted sums into a UV and a tangent frame. It needs a positive fUVWeightSum and may
// run only once per reset, since the sum is not cleared and a second call would divide again.
// Accumulated UVs of (2.6, 0.8) with weight 0.2 give (13, 4).
void CDEMVertex::Finalize()
{
    vUV = vUV / fUVWeightSum;
    V3d a = vAxisSum;
    a.Normalize();
    const V3d n = ToDouble(vNormal);
    // Removes the part of the averaged axis along the normal, leaving a direction in the tangent
    // plane for x; y then follows as normal cross x, which makes the frame right-handed.
    V3d vPlaneX = a - n * a.Dot(n);
    vPlaneX.Normalize();
    const V3d& vN = n;
    lgASSERT(fabs(vPlaneX.Dot(vN)) < 0.00001);
    if (vPlaneX.Length() == 0.0) {
        // The carried axes cancelled out: keep the frame the particle has,
        // turned onto the normal, rather than collapse its tangent axes.
        vFrame.AlignZAxis(n);
        return;
    }
    V3d vPlaneY = n.Cross(vPlaneX);
    vPlaneY.Normalize();
    vFrame.SetAxes(vPlaneX, vPlaneY, n);
}

// ---- Set-up -------------------------------------------------------------------------------

MeshCurveExpMap::MeshCurveExpMap()
    : m_pMesh(nullptr), m_bRotateIntoPlane(true), m_fMaxDistance(0.0f), m_ParticlePool(kParticleBlockSize)
{
}

// Only the curve samples are deleted by hand, as they are made with new; mesh particles belong to
// the pool, and the mesh is not owned.
MeshCurveExpMap::~MeshCurveExpMap()
{
    ClearCurve();
}

// The queue and the table hold pointers to pool particles, so both are emptied before the pool is
// cleared.
void MeshCurveExpMap::SetSurface(VFTriangleMesh* pMesh)
{
    m_Queue.clear();
    m_pMesh = pMesh;
    m_vParticles.assign(pMesh != nullptr ? pMesh->GetMaxVertexID() : 0, nullptr);
    m_ParticlePool.Clear();
    // The id lists belong to the previous mesh; a later Reset must not walk
    // them over a table sized for this one.
    m_vAllocatedVertices.clear();
    m_vUsedParticles.clear();
    ClearCurve();
}

// Keeps the mesh and the table's size, and visits only the entries that were filled, so the cost
// follows the number of particles and not the size of the mesh. The id list must be walked before
// it is cleared.
void MeshCurveExpMap::Reset()
{
    m_Queue.clear();
    for (unsigned vID : m_vAllocatedVertices) {
        if (vID < m_vParticles.size()) {
            m_vParticles[vID] = nullptr;
        }
    }
    m_ParticlePool.Clear();
    m_vUsedParticles.clear();
    m_vAllocatedVertices.clear();
    ClearCurve();
}

void MeshCurveExpMap::ClearCurve()
{
    for (CDEMVertex* p : m_vCurveParticles) {
        delete p;
    }
    m_vCurveParticles.clear();
    m_vCurveFrames.clear();
    m_vCurveTriangles.clear();
}

void MeshCurveExpMap::EnsureTableSize(unsigned nSize)
{
    if (m_vParticles.size() < nSize) {
        m_vParticles.resize(nSize, nullptr);
    }
}

// Also used to restart a particle from an earlier run. It sets bInQueue to false without touching
// the queue, so the particle must not be queued at that point; Compute empties the queue first.
// The closing ResetState replaces the zero distance left by Clear with DBL_MAX.
void MeshCurveExpMap::InitMeshParticle(CDEMVertex* pParticle, unsigned vID) const
{
    pParticle->Clear();
    pParticle->bInQueue = false;
    pParticle->vNormal = OneRingNormal(*m_pMesh, vID);
    V3f p;
    m_pMesh->GetVertex(vID, p);
    pParticle->vFrame = Frame3d(ToDouble(p));
    pParticle->vFrame.SetFromNormal(ToDouble(pParticle->vNormal));
    pParticle->nVertexID = vID;
    pParticle->ResetState();
}

// Creates the particle on first use and records its id in m_vAllocatedVertices, which Reset and
// Compute rely on to find it again. The id must be a mesh vertex, because its position and normal
// are read.
CDEMVertex* MeshCurveExpMap::GetParticle(unsigned vID)
{
    if (vID >= m_vParticles.size()) {
        // With vID 5000 and a maximum id of 4000 the table grows to max(5001, 6048) = 6048
        // entries. It must grow before the reference below is taken, since a resize would leave
        // that dangling.
        EnsureTableSize(std::max(vID + 1, m_pMesh->GetMaxVertexID() + kTableSlack));
    }
    CDEMVertex*& pEntry = m_vParticles[vID];
    if (pEntry == nullptr) {
        pEntry = m_ParticlePool.Allocate();
        InitMeshParticle(pEntry, vID);
        m_vAllocatedVertices.push_back(vID);
    }
    return pEntry;
}

const CDEMVertex* MeshCurveExpMap::FindParticle(unsigned vID) const
{
    return vID < m_vParticles.size() ? m_vParticles[vID] : nullptr;
}

// Clear leaves nVertexID at kInvalid, which is how UpdateNeighbourDistances recognises a curve
// sample. Starting out frozen at distance 0, the sample is a fixed source whose UV is never
// averaged.
void MeshCurveExpMap::InitCurveParticle(CDEMVertex* pParticle, const Frame3f& frame, unsigned tID,
                                        const V2d& uv) const
{
    pParticle->Clear();
    pParticle->vNormal = frame.GetZAxis();
    pParticle->eState = CDEMVertex::Frozen;
    pParticle->fDistance = 0.0;
    pParticle->vUV = uv;
    // A triangle the mesh lacks leaves the sample without neighbours; the
    // front steps report it and skip the sample.
    if (m_pMesh->IsTriangle(tID)) {
        unsigned nTri[3];
        m_pMesh->GetTriangle(tID, nTri);
        // Repeated corners are dropped so that no vertex receives the same prediction twice.
        std::vector<unsigned> vList(nTri, nTri + 3);
        std::sort(vList.begin(), vList.end());
        vList.erase(std::unique(vList.begin(), vList.end()), vList.end());
        pParticle->pVtxNeighbours.reset(new std::vector<unsigned>(std::move(vList)));
    }
    pParticle->vFrame = Frame3d(ToDouble(frame.GetOrigin()), ToDouble(frame.GetAxisX()), ToDouble(frame.GetAxisY()),
                                ToDouble(frame.GetZAxis()));
}

// ---- Front steps --------------------------------------------------------------------------

V2d MeshCurveExpMap::ComputeLocalOffset(const V3f& p, const CDEMVertex& P, const V3f& q) const
{
    if ((q - p).Length() < kCoincident) {
        return V2d(0.0, 0.0);
    }
    const V3d pd = ToDouble(p);
    const Plane3d plane(ToDouble(P.vNormal), pd);
    const V3d qd = ToDouble(q);
    const V3d qPlane = m_bRotateIntoPlane ? plane.RotateIntoPlane(qd) : plane.ProjectPoint(qd);
    const V3d d = qPlane - pd;
    return V2d(P.vFrame.GetAxisX().Dot(d), P.vFrame.GetAxisY().Dot(d));
}

// Curve samples carry their own list, while mesh particles walk the edges of the current mesh. A
// sample without a triangle has neither and gets an empty list.
void MeshCurveExpMap::GetNeighbours(const CDEMVertex& P, std::vector<unsigned>& vNeighbours) const
{
    vNeighbours.clear();
    if (P.pVtxNeighbours) {
        vNeighbours = *P.pVtxNeighbours;
        return;
    }
    if (P.nVertexID == kInvalid) {
        return;
    }
    IMesh::VtxNbrIterator it;
    it.vID = P.nVertexID;
    m_pMesh->BeginVtxEdges(it);
    for (unsigned wID = m_pMesh->GetNextVtxNeighbour(it); wID != kInvalid; wID = m_pMesh->GetNextVtxNeighbour(it)) {
        vNeighbours.push_back(wID);
    }
}

// Adds P's prediction of each neighbour's UV and x axis to that neighbour's running sums. With P
// at UV (10, 0) and an offset of (3, 4), the prediction (13, 4) is added with a weight of about 1
// / 5 = 0.2, so nearer particles count more. The sums mean nothing as a UV until Finalize divides
// them.
void MeshCurveExpMap::SpreadToNeighbours(CDEMVertex* P)
{
    std::vector<unsigned> vNeighbours;
    GetNeighbours(*P, vNeighbours);
    const V3f p = ToFloat3(P->vFrame.GetOrigin());
    for (unsigned nID : vNeighbours) {
        CDEMVertex* Q = GetParticle(nID);
        // A frozen particle's UV is final and must not be added to again. A weight sum of exactly
        // -1 marks a vertex that took its UV from a coinciding neighbour, so later predictions are
        // ignored as well.
        if (Q->eState == CDEMVertex::Frozen || Q->fUVWeightSum == -1.0) {
            continue;
        }
        V3f q;
        m_pMesh->GetVertex(nID, q);
        if ((q - p).Length() < kCoincident) {
            // A vertex at the same place has no usable direction to measure, so it takes over P's
            // UV and axes and drops whatever it had summed so far.
            Q->vUV = P->vUV;
            Q->vFrame.SetAxes(P->vFrame.GetAxisX(), P->vFrame.GetAxisY(), P->vFrame.GetZAxis());
            Q->fUVWeightSum = -1.0;
            continue;
        }
        const V2d d = ComputeLocalOffset(p, *P, q);
        // The small constant keeps the weight finite when the offset in the plane has zero length.
        const double w = 1.0 / (std::sqrt(d[0] * d[0] + d[1] * d[1]) + 1e-6);
        Wm4::Matrix3d M;
        // Carries P's x axis over to Q's tangent plane by the rotation between the two normals, so
        // that u keeps its direction as the surface bends.
        ComputeAlignRotation<double>(P->vFrame.GetZAxis(), Q->vFrame.GetZAxis(), M);
        Q->vUV += (P->vUV + d) * w;
        Q->vAxisSum += (M * P->vFrame.GetAxisX()) * w;
        Q->fUVWeightSum += w;
    }
}

// Removing a previous entry first keeps each particle in the queue at most once, as pQueueNode can
// remember only one place.
void MeshCurveExpMap::Enqueue(CDEMVertex* P)
{
    Dequeue(P);
    P->pQueueNode = m_Queue.insert(ParticleQueueEntry{P, 0.0});
    P->bInQueue = true;
}

// pQueueNode is meaningful only while bInQueue is true, so calling this for a particle that is not
// queued does nothing.
void MeshCurveExpMap::Dequeue(CDEMVertex* P)
{
    if (P->bInQueue) {
        m_Queue.erase(P->pQueueNode);
        P->bInQueue = false;
    }
}

void MeshCurveExpMap::DequeueActiveNeighbours(CDEMVertex* P)
{
    std::vector<unsigned> vNeighbours;
    GetNeighbours(*P, vNeighbours);
    for (unsigned nID : vNeighbours) {
        CDEMVertex* Q = nID < m_vParticles.size() ? m_vParticles[nID] : nullptr;
        if (Q != nullptr && Q->eState == CDEMVertex::Active) {
            Dequeue(Q);
        }
    }
}

// Offers each unfrozen neighbour the distance through P and queues it again, even if its old
// distance was shorter. With P at 3.0 and an edge of 1.5, a neighbour at 5.0 drops to 4.5, while
// one at 4.0 stays.
void MeshCurveExpMap::UpdateNeighbourDistances(CDEMVertex* P)
{
    std::vector<unsigned> vNeighbours;
    GetNeighbours(*P, vNeighbours);
    const bool bCurve = P->nVertexID == kInvalid;
    V3f p;
    if (!bCurve) {
        m_pMesh->GetVertex(P->nVertexID, p);
    }
    for (unsigned nID : vNeighbours) {
        CDEMVertex* Q = GetParticle(nID);
        if (Q->eState == CDEMVertex::Frozen) {
            continue;
        }
        // Its key is about to change: out of the front first.
        Dequeue(Q);
        Q->eState = CDEMVertex::Active;
        V3f q;
        m_pMesh->GetVertex(nID, q);
        // A curve sample lies at its frame's origin and not on a vertex, so the distance is
        // measured from there.
        const double d = bCurve ? (ToDouble(q) - P->vFrame.GetOrigin()).Length()
                                : static_cast<double>((q - p).Length());
        Q->fDistance = std::min(Q->fDistance, P->fDistance + d);
        Enqueue(Q);
    }
}

// ---- Compute ------------------------------------------------------------------------------

void MeshCurveExpMap::Compute(const std::vector<Frame3f>& vCurveFrames, const std::vector<unsigned>& vCurveTriangles,
                              float fMaxDistance)
{
    ClearCurve();
    if (m_pMesh == nullptr) {
        return;
    }
    // Ids up to and including the mesh's maximum must index the table.
    if (m_vParticles.size() <= m_pMesh->GetMaxVertexID()) {
        m_vParticles.resize(m_pMesh->GetMaxVertexID() + kTableSlack, nullptr);
    }
    m_vCurveFrames = vCurveFrames;
    m_vCurveTriangles = vCurveTriangles;

    float s = 0.0f;
    for (size_t i = 0; i < m_vCurveFrames.size(); ++i) {
        if (i > 0) {
            // u is the summed straight distance between successive curve points: steps of 2 and 3
            // give u = 0, 2 and 5, with v = 0 throughout.
            s += (m_vCurveFrames[i].GetOrigin() - m_vCurveFrames[i - 1].GetOrigin()).Length();
        }
        CDEMVertex* P = new CDEMVertex();
        m_vCurveParticles.push_back(P);
        // A sample beyond the end of the triangle list gets an invalid triangle id.
        const unsigned tID = i < m_vCurveTriangles.size() ? m_vCurveTriangles[i] : kInvalid;
        InitCurveParticle(P, m_vCurveFrames[i], tID, V2d(s, 0.0));
    }
    m_fMaxDistance = fMaxDistance;

    // Every particle of an earlier run starts afresh, not only those it froze:
    // a neighbour of a particle beyond the limit got predictions without ever
    // being queued.
    m_Queue.clear();
    for (unsigned vID : m_vAllocatedVertices) {
        if (vID < m_vParticles.size() && m_vParticles[vID] != nullptr) {
            InitMeshParticle(m_vParticles[vID], vID);
        }
    }
    m_vUsedParticles.clear();

    for (CDEMVertex* pVertex : m_vCurveParticles) {
        // Predictions go out before distances, so every neighbour that enters the queue already
        // has a UV contribution or a copied UV.
        SpreadToNeighbours(pVertex);
        lgASSERT(pVertex->pVtxNeighbours != NULL);
        DequeueActiveNeighbours(pVertex);
        CDEMVertex* pParticle = pVertex;
        lgASSERT(pParticle->pVtxNeighbours != NULL);
        UpdateNeighbourDistances(pParticle);
    }

    const double fLimit = fMaxDistance;
    while (!m_Queue.empty()) {
        CDEMVertex* P = m_Queue.begin()->pParticle;
        m_Queue.erase(m_Queue.begin());
        P->bInQueue = false;
        if (P->eState == CDEMVertex::Frozen) {
            continue;
        }
        // Freezing stops neighbours handled later from queueing the particle again or changing its
        // UV.
        P->eState = CDEMVertex::Frozen;
        m_vUsedParticles.push_back(P);
        // The sum is -1 for a particle that copied its UV from a coinciding neighbour; its UV and
        // frame are already final.
        if (P->fUVWeightSum > 0.0) {
            P->Finalize();
        }
        SpreadToNeighbours(P);
        // The limit stops the queueing, not the freezing. With a limit of 10, a particle at 9.5
        // still queues a neighbour at 10.8; that one is frozen with a UV of its own and sends out
        // predictions, but queues nothing more. The map can thus reach one edge past the limit.
        if (P->fDistance <= fLimit) {
            DequeueActiveNeighbours(P);
            UpdateNeighbourDistances(P);
        }
    }
    // Nothing leaves Compute active: a particle still queued here counts as
    // never reached.
    for (const ParticleQueueEntry& entry : m_Queue) {
        entry.pParticle->bInQueue = false;
        entry.pParticle->fDistance = DBL_MAX;
        m_vUsedParticles.push_back(entry.pParticle);
    }
    m_Queue.clear();
}

// ---- Reading the map ----------------------------------------------------------------------

void MeshCurveExpMap::CopyUVsToMesh(VFTriangleMesh& target) const
{
    for (const CDEMVertex* P : m_vUsedParticles) {
        if (P->IsValid() && target.IsVertex(P->nVertexID)) {
            target.SetVertexAux(P->nVertexID, Wm4::Vector2f(static_cast<float>(P->vUV[0]), static_cast<float>(P->vUV[1])));
        }
    }
}

void MeshCurveExpMap::CopyUVsToMesh(VFTriangleMesh& target, const IDMap& vertexMap) const
{
    for (const CDEMVertex* P : m_vUsedParticles) {
        if (!P->IsValid()) {
            continue;
        }
        // Vertices without a counterpart in the map are left out.
        const unsigned nTarget = vertexMap.GetNew(P->nVertexID);
        if (nTarget != IDMap::InvalidID && target.IsVertex(nTarget)) {
            target.SetVertexAux(nTarget, Wm4::Vector2f(static_cast<float>(P->vUV[0]), static_cast<float>(P->vUV[1])));
        }
    }
}

// Without a mesh vTriangles is left as it was passed in.
void MeshCurveExpMap::GetEnclosedTriangles(std::vector<unsigned>& vTriangles) const
{
    if (m_pMesh == nullptr) {
        return;
    }
    std::set<unsigned> vertices;
    for (const CDEMVertex* P : m_vUsedParticles) {
        if (P->IsValid()) {
            vertices.insert(P->nVertexID);
        }
    }
    MeshIndexUtil::VerticesToEnclosedTriangles(*m_pMesh, vertices, vTriangles);
}

// The two lists run in parallel, in the order the particles were listed as used. Positions are
// read from the mesh now, whereas the axes date from the run.
void MeshCurveExpMap::GetVertexFrames(std::vector<unsigned>& vVertices, std::vector<Frame3f>& vFrames) const
{
    vVertices.clear();
    vFrames.clear();
    for (const CDEMVertex* P : m_vUsedParticles) {
        if (!P->IsValid()) {
            continue;
        }
        V3f p;
        m_pMesh->GetVertex(P->nVertexID, p);
        vVertices.push_back(P->nVertexID);
        vFrames.emplace_back(p, ToFloat3(P->vFrame.GetAxisX()), ToFloat3(P->vFrame.GetAxisY()),
                             ToFloat3(P->vFrame.GetZAxis()));
    }
}

void MeshCurveExpMap::GetUVs(std::vector<unsigned>& vVertices, std::vector<Wm4::Vector2f>& vUVs) const
{
    vVertices.clear();
    vUVs.clear();
    for (const CDEMVertex* P : m_vUsedParticles) {
        if (P->IsValid()) {
            vVertices.push_back(P->nVertexID);
            vUVs.emplace_back(static_cast<float>(P->vUV[0]), static_cast<float>(P->vUV[1]));
        }
    }
}

// Only adds or overwrites entries for the used particles; whatever else the set holds stays.
void MeshCurveExpMap::StoreUVsInMap(IMesh::UVSet& uvSet) const
{
    for (const CDEMVertex* P : m_vUsedParticles) {
        if (P->IsValid()) {
            uvSet.SetUVAndGrow(P->nVertexID,
                               Wm4::Vector2f(static_cast<float>(P->vUV[0]), static_cast<float>(P->vUV[1])));
        }
    }
}

// Extends fromVertex's UV by the offset to toVertex in its tangent frame. A weight of -1 is a
// signal, not a weight: the vertices coincide and uv is an exact copy, so the caller has to test
// for it before averaging. On false, uv and fWeight are not written. Whether fromVertex has a
// valid UV is not tested here.
bool MeshCurveExpMap::PredictUV(unsigned fromVertex, unsigned toVertex, V2d& uv, double& fWeight) const
{
    const CDEMVertex* P = FindParticle(fromVertex);
    if (P == nullptr || m_pMesh == nullptr || !m_pMesh->IsVertex(toVertex)) {
        return false;
    }
    V3f p, q;
    m_pMesh->GetVertex(fromVertex, p);
    m_pMesh->GetVertex(toVertex, q);
    if ((q - p).Length() < kCoincident) {
        uv = P->vUV;
        fWeight = -1.0;
        return true;
    }
    const V2d d = ComputeLocalOffset(p, *P, q);
    uv = P->vUV + d;
    fWeight = 1.0 / (std::sqrt(d[0] * d[0] + d[1] * d[1]) + 1e-4);
    return true;
}

// A reached vertex returns its stored UV; any other gets the weighted mean of its valid
// neighbours' predictions. Predictions (1, 0) with weight 2 and (4, 0) with weight 1 give (6, 0) /
// 3 = (2, 0). With no valid neighbour the result is false and uv is not written.
bool MeshCurveExpMap::GetVertexUV(unsigned vID, Wm4::Vector2f& uv, bool bStore)
{
    if (m_pMesh == nullptr || !m_pMesh->IsVertex(vID)) {
        return false;
    }
    const CDEMVertex* pSelf = FindParticle(vID);
    if (pSelf != nullptr && pSelf->IsValid()) {
        uv = Wm4::Vector2f(static_cast<float>(pSelf->vUV[0]), static_cast<float>(pSelf->vUV[1]));
        return true;
    }
    lgASSERT(false);
    V2d vSum(0.0, 0.0);
    double fWeightSum = 0.0;
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    m_pMesh->BeginVtxEdges(it);
    for (unsigned nID = m_pMesh->GetNextVtxNeighbour(it); nID != kInvalid; nID = m_pMesh->GetNextVtxNeighbour(it)) {
        const CDEMVertex* N = FindParticle(nID);
        if (N == nullptr || !N->IsValid()) {
            continue;
        }
        V2d vPrediction;
        double fWeight = 0.0;
        if (!PredictUV(nID, vID, vPrediction, fWeight)) {
            continue;
        }
        if (fWeight < 0.0) {
            // Coincides with a reached neighbour: its UV alone.
            vSum = vPrediction;
            fWeightSum = 1.0;
            break;
        }
        vSum += vPrediction * fWeight;
        fWeightSum += fWeight;
    }
    if (fWeightSum == 0.0) {
        return false;
    }
    const V2d vMean = vSum / fWeightSum;
    uv = Wm4::Vector2f(static_cast<float>(vMean[0]), static_cast<float>(vMean[1]));
    if (bStore) {
        // GetParticle may create the particle here, which also registers it for the restart at the
        // next Compute.
        CDEMVertex* P = GetParticle(vID);
        P->nVertexID = vID;
        P->fDistance = 1.0;
        P->vUV = vMean;
        m_vUsedParticles.push_back(P);
    }
    return true;
}

void MeshCurveExpMap::ExtendByOneRing()
{
    if (m_pMesh == nullptr) {
        return;
    }
    // GetVertexUV appends to m_vUsedParticles during the loop. The count taken beforehand keeps
    // the growth to one ring, and indexing stays valid when the vector reallocates.
    const size_t nUsed = m_vUsedParticles.size();
    std::vector<unsigned> vNeighbours;
    Wm4::Vector2f uv;
    for (size_t i = 0; i < nUsed; ++i) {
        const unsigned vID = m_vUsedParticles[i]->nVertexID;
        if (vID == kInvalid || !m_pMesh->IsVertex(vID)) {
            continue;
        }
        GetNeighbours(*m_vUsedParticles[i], vNeighbours);
        for (unsigned nID : vNeighbours) {
            if (!HasValidUV(nID)) {
                GetVertexUV(nID, uv, true);
            }
        }
    }
}

void MeshCurveExpMap::SmoothUVs()
{
    if (m_pMesh == nullptr) {
        return;
    }
    // Every new UV comes from the old ones: they are written only after the loop.
    std::map<unsigned, V2d> newUVs;
    std::vector<unsigned> vNeighbours;
    for (const CDEMVertex* C : m_vUsedParticles) {
        if (C->nVertexID == kInvalid || !m_pMesh->IsVertex(C->nVertexID)) {
            continue;
        }
        GetNeighbours(*C, vNeighbours);
        V2d vSum(0.0, 0.0);
        double fWeightSum = 0.0;
        for (unsigned nID : vNeighbours) {
            if (!HasValidUV(nID)) {
                continue;
            }
            V2d vPrediction;
            double fWeight = 0.0;
            if (!PredictUV(C->nVertexID, nID, vPrediction, fWeight)) {
                continue;
            }
            lgASSERT(fWeight >= 0);
            fWeightSum += fWeight;
            vSum += vPrediction * fWeight;
        }
        lgASSERT(fWeightSum > 0);
        // Without a prediction the vertex keeps its UV rather than take a
        // value no surface point has.
        newUVs[C->nVertexID] = fWeightSum != 0.0 ? vSum / fWeightSum : C->vUV;
    }
    for (const auto& entry : newUVs) {
        // Direct indexing holds because each key comes from a used particle, and those were all
        // entered in the table by GetParticle.
        m_vParticles[entry.first]->vUV = entry.second;
    }
}

// True as soon as a particle was created, which happens to any neighbour the front touches;
// HasValidUV tells whether it also has a usable UV.
bool MeshCurveExpMap::HasParticle(unsigned vID) const
{
    return FindParticle(vID) != nullptr;
}

bool MeshCurveExpMap::HasValidUV(unsigned vID) const
{
    const CDEMVertex* P = FindParticle(vID);
    return P != nullptr && P->IsValid();
}

// The particles stay allocated and in the table with their ids and frames, so HasParticle still
// answers true for them.
void MeshCurveExpMap::ClearUsedParticles()
{
    for (CDEMVertex* P : m_vUsedParticles) {
        P->ResetState();
    }
    m_vUsedParticles.clear();
}

void MeshCurveExpMap::DumpParticles() const
{
    char buffer[1024];
    std::snprintf(buffer, sizeof(buffer), "[MeshCurveExpMap] m_vParticles state (%d allocated)\n",
                  static_cast<int>(m_vAllocatedVertices.size()));
    DebugPrintf("%s", buffer);
    // Walks the whole table, so the index printed is the vertex id.
    for (size_t i = 0; i < m_vParticles.size(); ++i) {
        const CDEMVertex* P = m_vParticles[i];
        if (P == nullptr) {
            continue;
        }
        std::snprintf(buffer, sizeof(buffer), "   [%5d] state %s - dist %f  u:%f  v:%f\n", static_cast<int>(i),
                      StateName(P->eState), P->fDistance, P->vUV[0], P->vUV[1]);
        DebugPrintf("%s", buffer);
    }
}

}  // namespace xgm

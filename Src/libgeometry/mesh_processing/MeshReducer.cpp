// Edge-collapse simplification: the collapse tests, the queue with its pair
// map, the quadrics and the three entry points.

#include "mesh_processing/MeshReducer.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "base/TranslationProvider.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsCleanup.h"
#include "mesh_processing/RefinementConstraint.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

constexpr unsigned InvalidID = IMesh::InvalidID;
// The boundary mark of the mesh's vertex flag word.
constexpr unsigned BoundaryFlagBit = 1;
// Quadric costs below ten float epsilons are rounding noise of flat regions.
constexpr float FlatCostThreshold = 1.1920929e-6f;
// Every queue caller collapses whatever the cost.
constexpr float NoCostLimit = 3.4028235e38f;

// A collapse request for an edge as GetEdge reads it: vertices in the mesh's
// order, triangles ascending (InvalidID is the largest id, so an empty slot
// comes second).
MeshReducer::CollapseRequest MakeRequest(unsigned eID, const unsigned nEdgeV[2], const unsigned nEdgeT[2])
{
    MeshReducer::CollapseRequest request;
    request.eID = eID;
    request.vA = nEdgeV[0];
    request.vB = nEdgeV[1];
    request.tA = std::min(nEdgeT[0], nEdgeT[1]);
    request.tB = std::max(nEdgeT[0], nEdgeT[1]);
    return request;
}

// Index of entry (r, c), r <= c, of a symmetric 4x4 matrix stored as its upper triangle.
constexpr int UpperIndex(int r, int c)
{
    return r * 4 - r * (r - 1) / 2 + (c - r);
}

// x^T Q x for the homogeneous point x = (p, 1) and the upper triangle Q.
double QuadricError(const double Q[10], const double x[4])
{
    double fError = 0.0;
    for (int r = 0; r < 4; ++r) {
        fError += Q[UpperIndex(r, r)] * x[r] * x[r];
        for (int c = r + 1; c < 4; ++c) {
            fError += 2.0 * Q[UpperIndex(r, c)] * x[r] * x[c];
        }
    }
    return fError;
}

// Progress of a fraction of 1000, kept in range when the fraction is not
// finite (a zero denominator) or passes 1.
unsigned PerMille(double fFraction)
{
    if (!(fFraction > 0.0)) {
        return 0;
    }
    return static_cast<unsigned>(std::min(fFraction, 1.0) * 1000.0);
}

}  // namespace

// ---- Candidate order -------------------------------------------------------------------

bool MeshReducer::CollapseCandidate::operator<(const CollapseCandidate& other) const
{
    if (fCost != other.fCost) {
        return fCost < other.fCost;
    }
    if (fLength != other.fLength) {
        return fLength < other.fLength;
    }
    if (nStamp != other.nStamp) {
        return nStamp < other.nStamp;
    }
    if (vMin != other.vMin) {
        return vMin < other.vMin;
    }
    return vMax < other.vMax;
}

// ---- The queue's order -----------------------------------------------------------------

// Heap order: true when a comes after b in the candidate order (cost, length,
// stamp, vMin, vMax), so that the cheapest entry is on top.
bool MeshReducer::ComesAfter(const QueueEntry& a, const QueueEntry& b)
{
    if (a.fCost != b.fCost) {
        return a.fCost > b.fCost;
    }
    if (a.fLength != b.fLength) {
        return a.fLength > b.fLength;
    }
    if (a.nStamp != b.nStamp) {
        return a.nStamp > b.nStamp;
    }
    if (a.vMin != b.vMin) {
        return a.vMin > b.vMin;
    }
    return a.vMax > b.vMax;
}

// ---- Set-up ----------------------------------------------------------------------------

MeshReducer::MeshReducer()
    : m_pMesh(nullptr),
      m_bHasUVLayers(false),
      m_pChangeTracker(nullptr),
      bEmitCollapseSignal(false),
      bPreserveBoundaries(true),
      m_bPreserveGroupBoundaries(false),
      m_bPreserveSharpEdges(false),
      bPreserveUVSeams(true),
      m_nCostMode(0),
      m_nCollapseCounter(1),
      m_nQueueCollapses(0)
{
}

MeshReducer::~MeshReducer() = default;

void MeshReducer::SetMesh(VFTriangleMesh* pMesh)
{
    m_pMesh = pMesh;
    m_vUVLayers.clear();
    m_bHasUVLayers = false;
}

void MeshReducer::AddUVLayer(UVLayerMesh* pLayer)
{
    m_vUVLayers.push_back(pLayer);
    m_bHasUVLayers = true;
}

void MeshReducer::AddUVLayers(const std::vector<UVLayerMesh*>& vLayers)
{
    for (UVLayerMesh* pLayer : vLayers) {
        m_vUVLayers.push_back(pLayer);
    }
    m_bHasUVLayers = true;
}

void MeshReducer::AddConstraint(std::shared_ptr<RefinementConstraint> pConstraint)
{
    m_vConstraints.push_back(std::move(pConstraint));
}

// ---- Vertex and edge classification ----------------------------------------------------------

void MeshReducer::MarkBoundaryVertices()
{
    VFTriangleMesh& mesh = *m_pMesh;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (mesh.IsBoundaryVertex(vID)) {
            mesh.SetVertexFlag(vID, BoundaryFlagBit);
        } else {
            mesh.ClearVertexFlag(vID, BoundaryFlagBit);
        }
    }
}

bool MeshReducer::IsGroupBoundaryEdge(unsigned eID) const
{
    const VFTriangleMesh& mesh = *m_pMesh;
    unsigned nEdgeV[2];
    unsigned nEdgeT[2];
    mesh.GetEdge(eID, nEdgeV, nEdgeT);
    unsigned tFirst = InvalidID;
    auto Differs = [&](unsigned tID) {
        if (tID == InvalidID || !mesh.IsTriangle(tID)) {
            return false;
        }
        if (tFirst == InvalidID) {
            tFirst = tID;
            return false;
        }
        return mesh.GetTriangleGroup(tID) != mesh.GetTriangleGroup(tFirst) ||
               mesh.GetTriangleSecondaryGroup(tID) != mesh.GetTriangleSecondaryGroup(tFirst);
    };
    if (Differs(nEdgeT[0]) || Differs(nEdgeT[1])) {
        return true;
    }
    if (mesh.IsNonManifold(eID)) {
        // The extra triangles follow the two slots in the full list.
        std::vector<unsigned> vTris;
        mesh.GetEdgeTriangles(eID, vTris);
        for (size_t k = 2; k < vTris.size(); ++k) {
            if (Differs(vTris[k])) {
                return true;
            }
        }
    }
    return false;
}

bool MeshReducer::IsGroupBoundaryVertex(unsigned vID) const
{
    const VFTriangleMesh& mesh = *m_pMesh;
    if (!mesh.IsVertex(vID)) {
        return false;
    }
    // Asked for both ends of every collapse tried: walk the edge list in place.
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxEdges(it);
    for (unsigned eID = mesh.GetNextVtxEdge(it); eID != InvalidID; eID = mesh.GetNextVtxEdge(it)) {
        if (IsGroupBoundaryEdge(eID)) {
            return true;
        }
    }
    return false;
}

bool MeshReducer::IsConstrainedVertex(unsigned vID) const
{
    for (const std::shared_ptr<RefinementConstraint>& pConstraint : m_vConstraints) {
        if (pConstraint && pConstraint->IsConstrainedVertex(vID)) {
            return true;
        }
    }
    return false;
}

// ---- Quadrics and costs ------------------------------------------------------------------

void MeshReducer::ComputeVertexQuadrics()
{
    const VFTriangleMesh& mesh = *m_pMesh;
    // Records of ids already covered keep their stamps; new ones start at 0.
    m_vQuadrics.resize(mesh.GetMaxVertexID());
    std::vector<unsigned> vTris;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        double fSum[10] = {};
        mesh.GetVertexTriangles(vID, vTris, false);
        for (unsigned tID : vTris) {
            Wm4::Vector3d p[3];
            mesh.GetTriVertices(tID, p);
            const Wm4::Vector3d n = TriangleNormal<double>(p[0], p[1], p[2]);
            // A degenerate triangle gives the zero vector and no plane.
            if (std::fabs(n.SquaredLength() - 1.0) > 1e-5) {
                continue;
            }
            const double fPlane[4] = {n.X(), n.Y(), n.Z(), -n.Dot(p[0])};
            for (int r = 0; r < 4; ++r) {
                for (int c = r; c < 4; ++c) {
                    fSum[UpperIndex(r, c)] += fPlane[r] * fPlane[c];
                }
            }
        }
        VertexQuadric& q = m_vQuadrics[vID];
        std::copy(fSum, fSum + 10, q.fMatrix);
    }
}

void MeshReducer::ComputeEdgeCost(unsigned eID, int nCostMode, CollapseCandidate& candidate) const
{
    const VFTriangleMesh& mesh = *m_pMesh;
    unsigned nEdgeV[2];
    mesh.GetEdgeV(eID, nEdgeV);
    candidate.eID = eID;
    candidate.vMin = std::min(nEdgeV[0], nEdgeV[1]);
    candidate.vMax = std::max(nEdgeV[0], nEdgeV[1]);
    const Wm4::Vector3f& pMin = mesh.GetVertexRef(candidate.vMin);
    const Wm4::Vector3f& pMax = mesh.GetVertexRef(candidate.vMax);
    candidate.fLength = (pMax - pMin).Length();
    candidate.vTarget = (pMin + pMax) * 0.5f;
    candidate.nStamp = 0;

    if (nCostMode == 1) {
        candidate.fCost = candidate.fLength;
    } else if (nCostMode == 0) {
        const VertexQuadric& qMin = m_vQuadrics[candidate.vMin];
        const VertexQuadric& qMax = m_vQuadrics[candidate.vMax];
        double Q[10];
        for (int k = 0; k < 10; ++k) {
            Q[k] = qMin.fMatrix[k] + qMax.fMatrix[k];
        }
        const double x[4] = {candidate.vTarget.X(), candidate.vTarget.Y(), candidate.vTarget.Z(), 1.0};
        candidate.fCost = static_cast<float>(QuadricError(Q, x));
        if (candidate.fCost < FlatCostThreshold) {
            candidate.fCost = 0.0f;
        }
        // Unsigned 32-bit sum, as the stamps are counted.
        candidate.nStamp = static_cast<uint32_t>(qMin.nStamp + qMax.nStamp) >> 1;
    } else {
        lgASSERT(false);
        candidate.fCost = candidate.fLength;
    }

    // A position that is not finite would give NaN keys, which break the
    // queue's ordering; such edges go to the far end of the queue instead.
    if (std::isnan(candidate.fLength)) {
        candidate.fLength = std::numeric_limits<float>::infinity();
    }
    if (std::isnan(candidate.fCost)) {
        candidate.fCost = std::numeric_limits<float>::infinity();
    }
}

// ---- The queue ----------------------------------------------------------------------------

void MeshReducer::BuildQueue(int nCostMode)
{
    const VFTriangleMesh& mesh = *m_pMesh;
    m_vQueue.clear();
    m_vQueue.reserve(mesh.GetEdgeCount());
    m_nQueueCollapses = 0;
    m_vVertexMergedAt.assign(mesh.GetMaxVertexID(), 0);
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        QueueEdge(*it, nCostMode);
    }
    m_nCollapseCounter = 1;
}

void MeshReducer::QueueEdge(unsigned eID, int nCostMode)
{
    CollapseCandidate candidate;
    ComputeEdgeCost(eID, nCostMode, candidate);
    m_vQueue.push_back(QueueEntry{candidate.fCost, candidate.fLength, candidate.nStamp, candidate.vMin,
                                  candidate.vMax, candidate.eID, m_nQueueCollapses});
    std::push_heap(m_vQueue.begin(), m_vQueue.end(), ComesAfter);
}

bool MeshReducer::IsStale(const QueueEntry& entry) const
{
    return m_vVertexMergedAt[entry.vMin] > entry.nQueuedAt || m_vVertexMergedAt[entry.vMax] > entry.nQueuedAt;
}

bool MeshReducer::PeekCheapest(float& fCost)
{
    while (!m_vQueue.empty() && IsStale(m_vQueue.front())) {
        std::pop_heap(m_vQueue.begin(), m_vQueue.end(), ComesAfter);
        m_vQueue.pop_back();
    }
    if (m_vQueue.empty()) {
        return false;
    }
    fCost = m_vQueue.front().fCost;
    return true;
}

bool MeshReducer::PopCheapest(QueueEntry& entry)
{
    float fCost = 0.0f;
    if (!PeekCheapest(fCost)) {
        return false;
    }
    std::pop_heap(m_vQueue.begin(), m_vQueue.end(), ComesAfter);
    entry = m_vQueue.back();
    m_vQueue.pop_back();
    return true;
}

void MeshReducer::SweepStaleEntries()
{
    // Live entries are at most one per edge.
    const size_t nLiveBound = m_pMesh->GetEdgeCount();
    if (m_vQueue.size() <= 2 * nLiveBound + 1024) {
        return;
    }
    m_vQueue.erase(std::remove_if(m_vQueue.begin(), m_vQueue.end(),
                                  [this](const QueueEntry& entry) { return IsStale(entry); }),
                   m_vQueue.end());
    std::make_heap(m_vQueue.begin(), m_vQueue.end(), ComesAfter);
}

std::vector<MeshReducer::CollapseCandidate> MeshReducer::QueuedCandidates() const
{
    std::vector<QueueEntry> vLive;
    for (const QueueEntry& entry : m_vQueue) {
        if (!IsStale(entry)) {
            vLive.push_back(entry);
        }
    }
    std::sort(vLive.begin(), vLive.end(), [](const QueueEntry& a, const QueueEntry& b) { return ComesAfter(b, a); });
    std::vector<CollapseCandidate> vCandidates;
    vCandidates.reserve(vLive.size());
    for (const QueueEntry& entry : vLive) {
        CollapseCandidate candidate;
        candidate.eID = entry.eID;
        candidate.vMin = entry.vMin;
        candidate.vMax = entry.vMax;
        candidate.nStamp = entry.nStamp;
        candidate.vTarget = (m_pMesh->GetVertexRef(entry.vMin) + m_pMesh->GetVertexRef(entry.vMax)) * 0.5f;
        candidate.fLength = entry.fLength;
        candidate.fCost = entry.fCost;
        vCandidates.push_back(candidate);
    }
    return vCandidates;
}

// ---- One collapse ------------------------------------------------------------------------------

void MeshReducer::GetCollapsePosition(unsigned vA, unsigned vB, Wm4::Vector3f& vPosition,
                                      Wm4::Vector3f& vNormal) const
{
    const VFTriangleMesh& mesh = *m_pMesh;
    Wm4::Vector3f pA, pB, nA, nB;
    mesh.GetVertex(vA, pA, &nA);
    mesh.GetVertex(vB, pB, &nB);

    // 0: midpoint, 1: vA's place, 2: vB's place.
    int nChoice = 0;
    const bool bA = mesh.IsVertexFlagSet(vA, BoundaryFlagBit);
    const bool bB = mesh.IsVertexFlagSet(vB, BoundaryFlagBit);
    if (bA != bB) {
        nChoice = bA ? 1 : 2;
    } else if (!bA) {
        // Off the boundary a face-group border keeps its place, whether or
        // not the group boundaries are preserved.
        const bool gA = IsGroupBoundaryVertex(vA);
        const bool gB = IsGroupBoundaryVertex(vB);
        if (gA != gB) {
            nChoice = gA ? 1 : 2;
        }
    }

    if (nChoice == 1) {
        vPosition = pA;
        vNormal = nA;
    } else if (nChoice == 2) {
        vPosition = pB;
        vNormal = nB;
    } else {
        vPosition = (pA + pB) * 0.5f;
        vNormal = (nA + nB) * 0.5f;
        vNormal.Normalize();
    }
}

bool MeshReducer::BoundaryTrianglesDegrade(unsigned vA, unsigned vB, const Wm4::Vector3f& vNewPos) const
{
    const VFTriangleMesh& mesh = *m_pMesh;
    if (!mesh.IsBoundaryVertex(vB)) {
        return false;
    }
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(vA, vTris, false);
    for (unsigned tID : vTris) {
        if (!mesh.IsBoundaryTriangle(tID)) {
            continue;
        }
        unsigned nTri[3];
        Wm4::Vector3f p[3];
        mesh.GetTriangle(tID, nTri);
        mesh.GetTriVertices(tID, p);
        const float fOldAspect = TriangleAspectRatio<float>(p[0], p[1], p[2]);
        int nReplaced = 0;
        for (int j = 0; j < 3; ++j) {
            if (nTri[j] == vA || nTri[j] == vB) {
                p[j] = vNewPos;
                ++nReplaced;
            }
        }
        // Triangles holding both ends vanish in the collapse.
        if (nReplaced != 1) {
            continue;
        }
        const float fNewAspect = TriangleAspectRatio<float>(p[0], p[1], p[2]);
        if (fNewAspect > 4.0f * fOldAspect) {
            return true;
        }
        const Wm4::Vector3f n0 = mesh.GetTriNormal(tID);
        if (n0.SquaredLength() < 0.9f) {
            continue;
        }
        const Wm4::Vector3f n1 = TriangleNormal<float>(p[0], p[1], p[2]);
        if (n1.SquaredLength() < 0.9f || n1.Dot(n0) < 0.707f) {
            return true;
        }
    }
    return false;
}

bool MeshReducer::UVLayersBlockCollapse(unsigned tA, unsigned tB, unsigned vA, unsigned vB) const
{
    for (const UVLayerMesh* pLayer : m_vUVLayers) {
        const UVLayerMesh& layer = *pLayer;
        const bool bHasA = tA != InvalidID && layer.IsTriangle(tA);
        const bool bHasB = tB != InvalidID && layer.IsTriangle(tB);
        // A layer without UVs along the edge ends the examination.
        if (!bHasA && !bHasB) {
            return false;
        }
        if (bHasA && bHasB && layer.GetTriangleGroup(tA) != layer.GetTriangleGroup(tB)) {
            return true;
        }
        if (bHasA && UVLayerMeshUtils::SeamBridge(*m_pMesh, layer, tA, vA, vB)) {
            return true;
        }
        if (bHasB && UVLayerMeshUtils::SeamBridge(*m_pMesh, layer, tB, vA, vB)) {
            return true;
        }
        if (bPreserveUVSeams) {
            unsigned u0 = InvalidID;
            unsigned u1 = InvalidID;
            if (!layer.FindSharedEdge(tA, tB, u0, u1)) {
                return true;
            }
            if (layer.IsBoundaryEdge(u0, u1) || layer.IsBoundaryVertex(u0) || layer.IsBoundaryVertex(u1)) {
                return true;
            }
        }
    }
    return false;
}

int MeshReducer::TryCollapseEdge(CollapseRequest& request)
{
    VFTriangleMesh& mesh = *m_pMesh;
    const unsigned vA = request.vA;
    const unsigned vB = request.vB;

    Wm4::Vector3f vPosition, vNormal;
    GetCollapsePosition(vA, vB, vPosition, vNormal);

    if (MeshUtils::CollapseCreatesFlip(mesh, vA, vB, vPosition) ||
        MeshUtils::CollapseCreatesFlip(mesh, vB, vA, vPosition)) {
        return CollapseRefusedGeometry;
    }
    if (bPreserveBoundaries &&
        (BoundaryTrianglesDegrade(vA, vB, vPosition) || BoundaryTrianglesDegrade(vB, vA, vPosition))) {
        return CollapseRefusedGeometry;
    }

    // The tracker hears of the triangles before the remaining tests, so a
    // collapse refused below still leaves them marked (an undo record then
    // merely saves triangles that did not change).
    if (m_pChangeTracker != nullptr) {
        if (vA != InvalidID) {
            m_pChangeTracker->MarkVertexTrianglesModified(vA);
        }
        if (vB != InvalidID) {
            m_pChangeTracker->MarkVertexTrianglesModified(vB);
        }
    }

    if (bPreserveBoundaries && (request.tA == InvalidID || request.tB == InvalidID)) {
        return CollapseRefusedRule;
    }

    // Which end must survive: group borders, then open boundaries, then
    // constraints. Two ends that must both survive cannot collapse.
    unsigned nForceKeepID = InvalidID;
    bool bKeepA = false;
    bool bKeepB = false;
    if (m_bPreserveGroupBoundaries) {
        const bool gA = IsGroupBoundaryVertex(vA);
        const bool gB = IsGroupBoundaryVertex(vB);
        if (gA && !gB) {
            nForceKeepID = vA;
            bKeepA = true;
        } else if (gB && !gA) {
            nForceKeepID = vB;
            bKeepB = true;
        }
    }
    if (bPreserveBoundaries) {
        if (mesh.IsBoundaryVertex(vA)) {
            nForceKeepID = vA;
            bKeepA = true;
        }
        if (mesh.IsBoundaryVertex(vB)) {
            nForceKeepID = vB;
            bKeepB = true;
        }
    }
    const bool cA = IsConstrainedVertex(vA);
    const bool cB = IsConstrainedVertex(vB);
    if (cA && !cB) {
        nForceKeepID = vA;
        bKeepA = true;
    }
    if (cB && !cA) {
        nForceKeepID = vB;
        bKeepB = true;
    }
    if (bKeepA && bKeepB) {
        return CollapseRefusedRule;
    }

    const bool bAllowBoundary = !bPreserveBoundaries;
    VFTriangleMesh::EdgeCollapseInfo info;
    mesh.FillCollapseInfo(request.eID, info, m_bPreserveGroupBoundaries, nForceKeepID);
    info.bAllowBoundary = bAllowBoundary;

    if (UVLayersBlockCollapse(request.tA, request.tB, vA, vB)) {
        return CollapseRefusedRule;
    }
    if (!mesh.CanCollapseEdge(request.eID, &info, bAllowBoundary)) {
        return CollapseRefusedRule;
    }

    // Every layer is asked (and lists its edges) before anything changes.
    std::vector<std::vector<unsigned>> vLayerEdges(m_vUVLayers.size());
    if (m_bHasUVLayers) {
        bool bLayersAgree = true;
        for (size_t i = 0; i < m_vUVLayers.size(); ++i) {
            bLayersAgree = m_vUVLayers[i]->CanCollapseEdge(info, vLayerEdges[i]) && bLayersAgree;
        }
        if (!bLayersAgree) {
            return CollapseRefusedRule;
        }
    }

    unsigned vRemoved = InvalidID;
    unsigned vKept = InvalidID;
    mesh.CollapseEdge(request.eID, &vRemoved, &vKept, bAllowBoundary, &info);
    // The mesh stops short, unchanged, when the collapse would duplicate a
    // triangle; the layers, the constraints and the listeners must then not
    // follow a collapse that did not happen.
    if (vRemoved == InvalidID || mesh.IsVertex(vRemoved)) {
        return CollapseRefusedRule;
    }
    if (nForceKeepID != InvalidID) {
        lgASSERT(vKept == nForceKeepID);
    }

    if (m_bHasUVLayers) {
        for (size_t i = 0; i < m_vUVLayers.size(); ++i) {
            m_vUVLayers[i]->CollapseEdges(info, vLayerEdges[i]);
        }
    }
    mesh.SetVertex(vKept, vPosition, &vNormal);
    for (const std::shared_ptr<RefinementConstraint>& pConstraint : m_vConstraints) {
        if (pConstraint) {
            pConstraint->OnEdgeCollapse(vRemoved, vKept);
        }
    }
    if (bEmitCollapseSignal) {
        VertexCollapsedSignal.Emit(vKept, vRemoved);
    }
    request.vKept = vKept;
    request.vRemoved = vRemoved;
    return CollapseDone;
}

bool MeshReducer::CollapseNextEdge(int nCostMode, float fCostLimit)
{
    VFTriangleMesh& mesh = *m_pMesh;
    auto IsPinned = [&](unsigned vID) {
        return (m_bPreserveGroupBoundaries && IsGroupBoundaryVertex(vID)) ||
               (bPreserveBoundaries && mesh.IsBoundaryVertex(vID));
    };

    QueueEntry candidate;
    while (PopCheapest(candidate)) {
        if (candidate.fCost > fCostLimit) {
            continue;
        }
        // The id the candidate was made with still names the edge unless a
        // collapse freed it; only then is the pair looked up again.
        unsigned eID = candidate.eID;
        unsigned nCandidateV[2] = {InvalidID, InvalidID};
        if (mesh.IsEdge(eID)) {
            mesh.GetEdgeV(eID, nCandidateV);
        }
        if (nCandidateV[0] != candidate.vMin || nCandidateV[1] != candidate.vMax) {
            eID = mesh.FindEdge(candidate.vMin, candidate.vMax);
        }
        if (eID == InvalidID || !mesh.IsEdge(eID)) {
            continue;
        }
        if (mesh.IsNonManifold(eID)) {
            continue;
        }
        if (m_bPreserveGroupBoundaries && IsGroupBoundaryEdge(eID)) {
            continue;
        }
        unsigned nEdgeV[2];
        unsigned nEdgeT[2];
        mesh.GetEdge(eID, nEdgeV, nEdgeT);
        if (IsPinned(nEdgeV[0]) && IsPinned(nEdgeV[1])) {
            continue;
        }
        if (bPreserveBoundaries && (nEdgeT[0] == InvalidID || nEdgeT[1] == InvalidID)) {
            continue;
        }

        CollapseRequest request = MakeRequest(eID, nEdgeV, nEdgeT);

        // A refused candidate stays out until a collapse next to it re-queues it.
        if (TryCollapseEdge(request) != CollapseDone) {
            continue;
        }

        const unsigned vKept = request.vKept;
        if (nCostMode == 0) {
            VertexQuadric& qKept = m_vQuadrics[vKept];
            const VertexQuadric& qRemoved = m_vQuadrics[request.vRemoved];
            for (int k = 0; k < 10; ++k) {
                qKept.fMatrix[k] += qRemoved.fMatrix[k];
            }
            qKept.nStamp = m_nCollapseCounter;
            ++m_nCollapseCounter;
        }

        // Every queued candidate of either end is now stale: the edges of vA
        // and vB were exactly the pairs queued with them. The edges of vKept
        // are exactly the edges to its neighbours.
        ++m_nQueueCollapses;
        m_vVertexMergedAt[request.vA] = m_nQueueCollapses;
        m_vVertexMergedAt[request.vB] = m_nQueueCollapses;
        SweepStaleEntries();
        mesh.GetVertexEdges(vKept, m_vEdgesKept, false);
        for (unsigned eNew : m_vEdgesKept) {
            QueueEdge(eNew, nCostMode);
        }
        return true;
    }
    return false;
}

// ---- Entry points --------------------------------------------------------------------------

void MeshReducer::ReduceToTriangleCount(unsigned nTarget, ProgressMonitor* pMonitor)
{
    if (m_pMesh == nullptr) {
        return;
    }
    VFTriangleMesh& mesh = *m_pMesh;
    if (nTarget >= mesh.GetTriangleCount()) {
        return;
    }

    MarkBoundaryVertices();
    if (m_nCostMode == 0) {
        ComputeVertexQuadrics();
    }
    BuildQueue(m_nCostMode);

    const unsigned nStart = mesh.GetTriangleCount();
    if (nStart <= nTarget) {
        return;
    }
    const std::wstring sText = Translate("%1 tris");
    // Progress and cancellation are looked at whenever the removed count
    // reaches a multiple of 100 or has passed into another hundred since the
    // last look. Collapses remove two triangles, or one on a boundary, so
    // the count can step over every multiple of 100; a test of the multiples
    // alone might then never honour a cancel.
    int nLastHundred = 0;
    int nStall = 0;
    while (true) {
        const unsigned nBefore = mesh.GetTriangleCount();
        CollapseNextEdge(m_nCostMode, NoCostLimit);
        const unsigned nCount = mesh.GetTriangleCount();

        const int nRemoved = static_cast<int>(nStart - nCount);
        if (pMonitor != nullptr && (nRemoved % 100 == 0 || nRemoved / 100 != nLastHundred)) {
            nLastHundred = nRemoved / 100;
            if (pMonitor->IsCancelled()) {
                break;
            }
            pMonitor->SetTextArgs(nCount, 0);
            pMonitor->SetProgress(PerMille(static_cast<double>(nRemoved) / static_cast<double>(nStart - nTarget)),
                                  1000u, sText);
        }

        nStall = (nCount == nBefore) ? nStall + 1 : 0;
        if (nStall >= 100 || nCount <= nTarget) {
            break;
        }
    }
}

void MeshReducer::ReduceToMaxError(float fMaxError, ProgressMonitor* pMonitor)
{
    if (m_pMesh == nullptr || m_nCostMode != 0) {
        return;
    }
    VFTriangleMesh& mesh = *m_pMesh;
    MarkBoundaryVertices();
    ComputeVertexQuadrics();
    BuildQueue(m_nCostMode);

    const std::wstring sText = Translate("%1 tris");
    int nStall = 0;
    unsigned i = 0;
    float fCheapest = 0.0f;
    while (nStall < 50 && PeekCheapest(fCheapest)) {
        if (fCheapest > fMaxError) {
            break;
        }
        const unsigned nBefore = mesh.GetTriangleCount();
        CollapseNextEdge(m_nCostMode, NoCostLimit);
        const unsigned nCount = mesh.GetTriangleCount();

        if (pMonitor != nullptr && i % 1000 == 0) {
            // Polled at the progress points, so a long reduction can be stopped.
            if (pMonitor->IsCancelled()) {
                break;
            }
            if (PeekCheapest(fCheapest)) {
                pMonitor->SetTextArgs(nCount, 0);
                pMonitor->SetProgress(PerMille(static_cast<double>(fCheapest) / fMaxError), 1000u, sText);
            }
        }
        ++i;
        nStall = (nCount == nBefore) ? nStall + 1 : 0;
    }
}

void MeshReducer::ReduceToMinEdgeLength(float fMinLength, ProgressMonitor* pMonitor)
{
    lgASSERT(! m_bPreserveGroupBoundaries);
    lgASSERT(! m_bPreserveSharpEdges);
    if (m_pMesh == nullptr) {
        return;
    }
    VFTriangleMesh& mesh = *m_pMesh;
    MarkBoundaryVertices();

    const unsigned nTotal = mesh.GetTriangleCount();
    const float fMinLengthSqr = fMinLength * fMinLength;
    const std::wstring sText = Translate("Collapsed %1 of %2");
    unsigned c = 0;
    int r = 0;
    while (true) {
        const unsigned nBefore = mesh.GetTriangleCount();
        // Collapses only free edge ids, so this bound covers every live edge.
        const unsigned nEdgeBound = mesh.GetMaxEdgeID();
        for (unsigned eID = 0; eID < nEdgeBound; ++eID) {
            if (!mesh.IsEdge(eID)) {
                continue;
            }
            if (pMonitor != nullptr && pMonitor->IsCancelled()) {
                return;
            }
            if (mesh.IsNonManifold(eID)) {
                DebugPrintf("[MeshReducer::ReduceToMinEdgeLength] Skipping non-manifold edge\n");
                continue;
            }
            unsigned nEdgeV[2];
            unsigned nEdgeT[2];
            mesh.GetEdge(eID, nEdgeV, nEdgeT);
            if (bPreserveBoundaries && (nEdgeT[0] == InvalidID || nEdgeT[1] == InvalidID)) {
                continue;
            }
            const Wm4::Vector3f& pA = mesh.GetVertexRef(nEdgeV[0]);
            const Wm4::Vector3f& pB = mesh.GetVertexRef(nEdgeV[1]);
            if (fMinLengthSqr > (pB - pA).SquaredLength()) {
                CollapseRequest request = MakeRequest(eID, nEdgeV, nEdgeT);
                TryCollapseEdge(request);
                if (c % 100 == 0 && pMonitor != nullptr) {
                    pMonitor->SetTextArgs(c + 1, nTotal);
                    pMonitor->SetProgress(2 * (c + 1), nTotal, sText);
                }
                ++c;
            }
        }
        const unsigned nAfter = mesh.GetTriangleCount();
        DebugPrintf("Round %d - reduced from %d to %d\n", r, static_cast<int>(nBefore), static_cast<int>(nAfter));
        ++r;
        if (nAfter == nBefore) {
            break;
        }
    }
}

}  // namespace xgm

/*
 * Pulls chosen vertex loops and paths of a mesh toward a target and remeshes the triangles around
 * them. Initialize must come first, because adding a loop without a mesh and target records
 * nothing. Each Compute call is one step: per loop it works out new positions, samples UVs in the
 * unmoved triangles and writes the vertices, then it gathers a region around the loops and refines
 * it. Trackers follow the edits and hand back the changed vertex sequences, which are the input of
 * the next Compute and the output of GetResultLoops.
 */
#include "mesh_processing/MeshBoundaryAttach.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>
#include <utility>

#include "base/DebugAssert.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/PlaneSpatialTarget.h"
#include "mesh_processing/AttachBoundarySpanTracker.h"
#include "mesh_processing/MeshRefinement.h"

namespace xgm {

namespace {

// Barycentric coordinates of the point of triangle (a, b, c) nearest to p,
// clamped into the triangle.
Wm4::Vector3f ClampedBarycentric(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& c,
                                 const Wm4::Vector3f& p)
{
    Wm4::Vector3f e0 = b - a, e1 = c - a, d = p - a;
    float d00 = e0.Dot(e0), d01 = e0.Dot(e1), d11 = e1.Dot(e1), d20 = d.Dot(e0), d21 = d.Dot(e1);
    float fDenom = d00 * d11 - d01 * d01;
    // A triangle with almost no area has no usable system to solve, so the centroid weights stand
    // in.
    if (std::fabs(fDenom) < 1e-20f) {
        return Wm4::Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
    }
    float v = (d11 * d20 - d01 * d21) / fDenom;
    float w = (d00 * d21 - d01 * d20) / fDenom;
    float u = 1.0f - v - w;
    // Negative weights are cut to 0 and the rest rescaled to sum to 1: (-0.2, 0.5, 0.7) becomes
    // (0, 0.5, 0.7), then about (0, 0.417, 0.583).
    u = std::max(0.0f, u);
    v = std::max(0.0f, v);
    w = std::max(0.0f, w);
    float s = u + v + w;
    return (s > 0.0f) ? Wm4::Vector3f(u / s, v / s, w / s) : Wm4::Vector3f(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
}

}  // namespace

void MeshBoundaryAttach::Initialize(VFTriangleMesh* pMesh, const std::vector<UVLayerMesh*>& vUVLayers,
                                    PlaneSpatialTarget* pTarget, ISpatialTargetQuery* pProjectionSurface)
{
    m_pMesh = pMesh;
    m_vUVLayers = vUVLayers;
    m_pTarget = pTarget;
    m_pProjectionSurface = pProjectionSurface;
}

void MeshBoundaryAttach::AddRecord(const std::vector<unsigned>& vVertices, bool bClosed)
{
    if (!(m_pMesh && m_pTarget)) {
        lgASSERT(m_pMesh && m_pTarget);
        return;
    }
    LoopRecord loop;
    loop.vGiven = vVertices;
    loop.bClosed = bClosed;
    size_t n = vVertices.size();
    double dSum = 0.0;
    for (size_t i = 0; i < n && n > 1; ++i) {
        Wm4::Vector3f a, b;
        m_pMesh->GetVertex(vVertices[i], a);
        m_pMesh->GetVertex(vVertices[(i + 1) % n], b);
        dSum += (b - a).Length();
    }
    // Measured once, before any move; Setup derives the remesh length from it, so the length does
    // not drift as the curve changes. One vertex or none gives 0.
    loop.fMeanEdgeLength = (n > 0) ? (float)(dSum / (double)n) : 0.0f;
    loop.vCurrent = vVertices;
    loop.vNewPositions.assign(n, Wm4::Vector3f::ZERO);
    m_vLoops.push_back(std::move(loop));
    m_MeshRecords[m_pMesh];
    m_bSetupDone = false;
}

void MeshBoundaryAttach::AddLoop(const std::vector<unsigned>& vVertices)
{
    AddRecord(vVertices, true);
}

void MeshBoundaryAttach::AddPath(const std::vector<unsigned>& vVertices)
{
    AddRecord(vVertices, false);
}

void MeshBoundaryAttach::AddTriangleSet(VFTriangleMesh* pMesh, const std::vector<unsigned>& vTriangles)
{
    // Repeated calls for a mesh merge and duplicates collapse. The set limits the first region
    // computed after Setup; later regions are limited by the remeshed one.
    m_TriangleSets[pMesh].insert(vTriangles.begin(), vTriangles.end());
}

void MeshBoundaryAttach::SetStepParameters(int nMode, float fLength, float fCollapseFactor, float fSmoothingWeight)
{
    m_Params.Set(nMode, fLength, fCollapseFactor, fSmoothingWeight);
}

unsigned MeshBoundaryAttach::GetResultLoops(std::vector<std::vector<unsigned>>& vLoops) const
{
    // Appends without clearing, so the caller passes an empty list to get this object's loops
    // alone. Open paths are included.
    for (const LoopRecord& loop : m_vLoops) {
        vLoops.push_back(loop.vCurrent);
    }
    return (unsigned)m_vLoops.size();
}

void MeshBoundaryAttach::Setup()
{
    for (auto& entry : m_MeshRecords) {
        entry.second.vPreviousRegion.clear();
        entry.second.fEdgeScaleSum = 0.0f;
        entry.second.nLoopCount = 0;
    }
    for (const LoopRecord& loop : m_vLoops) {
        MeshRecord& record = m_MeshRecords[m_pMesh];
        record.nLoopCount += 1;
        // Half the mean edge length is added per loop and RemeshPass divides by the count: means
        // 0.2 and 0.4 give a sum of 0.3 and an average of 0.15.
        record.fEdgeScaleSum += 0.5f * loop.fMeanEdgeLength;
    }
    // The triangle ids saved from the last remesh were cleared above, so the next region must go
    // back to the caller's triangle set.
    m_bRegionsComputed = false;
    m_bSetupDone = true;
}

double MeshBoundaryAttach::MoveStep(LoopRecord& loop, float fT)
{
    double dMax = 0.0;
    loop.vNewPositions.resize(loop.vCurrent.size());
    for (size_t i = 0; i < loop.vCurrent.size(); ++i) {
        Wm4::Vector3f p;
        m_pMesh->GetVertex(loop.vCurrent[i], p);
        Wm4::Vector3f q = p;
        bool bOK = m_pTarget->FindNearestPoint(p, q, nullptr, FLT_MAX);
        lgASSERT(bOK);
        float fNearestSqr = (q - p).SquaredLength();
        lgASSERT(fNearestSqr != std::numeric_limits<float>::max());
        float d = (float)std::sqrt((double)fNearestSqr);
        Wm4::Vector3f u = Wm4::Vector3f::ZERO;
        if (d > 1e-6f) {
            u = (q - p) / d;
        } else {
            d = 0.0f;
        }
        // The factor 0.5 makes fT = 1 cover half the distance and fT = 2 all of it: d = 0.4 with
        // fT = 1 moves 0.2.
        Wm4::Vector3f pNew = p + (0.5f * fT * d) * u;
        if (m_pProjectionSurface != nullptr) {
            Wm4::Vector3f s;
            if (m_pProjectionSurface->FindNearestPoint(pNew, s, nullptr, FLT_MAX)) {
                pNew = s;
            }
        }
        loop.vNewPositions[i] = pNew;
        // Tracks the full distance before the move, not the step taken, so the result tells how
        // far the curve still was from the target.
        dMax = std::max(dMax, (double)d);
    }
    return dMax;
}

bool MeshBoundaryAttach::InterpolateUV(const UVLayerMesh& layer, unsigned v, unsigned e, unsigned tStart,
                                       const Wm4::Vector3f& p, Wm4::Vector3f& uv) const
{
    // The UV at p inside the nearest of the element's triangles around v
    // (starting with tStart), mixed with the clamped barycentric coordinates.
    std::vector<unsigned> vAround;
    m_pMesh->GetVertexTriangles(v, vAround, false);
    float fBest = std::numeric_limits<float>::max();
    bool bFound = false;
    // Put first and compared with a strict less-than below, so tStart wins ties; a second
    // appearance in the list changes nothing.
    vAround.insert(vAround.begin(), tStart);
    for (unsigned g : vAround) {
        if (!layer.IsTriangle(g)) {
            continue;
        }
        unsigned c[3], el[3];
        m_pMesh->GetTriangle(g, c);
        layer.GetTriangle(g, el);
        // Only triangles using the same UV element qualify, which keeps the sample on this side of
        // a UV seam, where one mesh vertex has several elements.
        if (el[0] != e && el[1] != e && el[2] != e) {
            continue;
        }
        Wm4::Vector3f vCorner[3], vUV[3];
        for (int k = 0; k < 3; ++k) {
            m_pMesh->GetVertex(c[k], vCorner[k]);
            layer.GetVertex(el[k], vUV[k]);
        }
        Wm4::Vector3f b = ClampedBarycentric(vCorner[0], vCorner[1], vCorner[2], p);
        Wm4::Vector3f q = b[0] * vCorner[0] + b[1] * vCorner[1] + b[2] * vCorner[2];
        // About zero when p lies in the triangle, otherwise the squared distance to the clamped
        // point, so a position outside all of them still gets a UV from the best match.
        float fDist = (q - p).SquaredLength();
        if (fDist < fBest) {
            fBest = fDist;
            uv = b[0] * vUV[0] + b[1] * vUV[1] + b[2] * vUV[2];
            bFound = true;
        }
    }
    return bFound;
}

void MeshBoundaryAttach::UpdateUVs(const LoopRecord& loop)
{
    if (m_vUVLayers.empty()) {
        return;
    }
    std::map<unsigned, size_t> index;
    for (size_t i = 0; i < loop.vCurrent.size(); ++i) {
        index[loop.vCurrent[i]] = i;
    }
    std::vector<unsigned> vTris, vAround;
    for (unsigned v : loop.vCurrent) {
        vAround.clear();
        m_pMesh->GetVertexTriangles(v, vAround, false);
        vTris.insert(vTris.end(), vAround.begin(), vAround.end());
    }
    std::sort(vTris.begin(), vTris.end());
    vTris.erase(std::unique(vTris.begin(), vTris.end()), vTris.end());
    for (UVLayerMesh* pLayer : m_vUVLayers) {
        std::vector<std::pair<unsigned, Wm4::Vector3f>> vRecords;
        for (unsigned g : vTris) {
            if (!pLayer->IsTriangle(g)) {
                continue;
            }
            unsigned c[3], e[3];
            m_pMesh->GetTriangle(g, c);
            pLayer->GetTriangle(g, e);
            for (int k = 0; k < 3; ++k) {
                auto it = index.find(c[k]);
                if (it == index.end()) {
                    continue;
                }
                Wm4::Vector3f uv;
                if (InterpolateUV(*pLayer, c[k], e[k], g, loop.vNewPositions[it->second], uv)) {
                    // Writes wait until the whole layer is sampled, so the samples read the old
                    // UVs. An element shared by several triangles can be recorded once per
                    // triangle, and the last record stands.
                    vRecords.emplace_back(e[k], Wm4::Vector3f(uv[0], uv[1], 0.0f));
                }
            }
        }
        for (const auto& record : vRecords) {
            pLayer->SetVertex(record.first, record.second);
        }
    }
}

void MeshBoundaryAttach::Compute(float fT)
{
    if (m_pMesh == nullptr || m_pTarget == nullptr) {
        return;
    }
    if (!m_bSetupDone) {
        Setup();
    }
    m_dMaxStep = 0.0;
    // Loops are finished one at a time, so a later loop sees the positions an earlier one has
    // written.
    for (LoopRecord& loop : m_vLoops) {
        m_dMaxStep = std::max(m_dMaxStep, MoveStep(loop, fT));
        // UVs are sampled in the triangles as they are before the move.
        UpdateUVs(loop);
        for (size_t i = 0; i < loop.vCurrent.size(); ++i) {
            m_pMesh->SetVertex(loop.vCurrent[i], loop.vNewPositions[i]);
        }
    }
    ComputeRegions();
    for (auto& entry : m_MeshRecords) {
        RemeshPass(entry.second);
    }
}

void MeshBoundaryAttach::ComputeRegions()
{
    for (auto& entry : m_MeshRecords) {
        MeshRecord& record = entry.second;
        record.vLoopLists.clear();
        record.vClosed.clear();
        record.vLoops.clear();
        record.LoopVertices.clear();
        record.vRegion.clear();
    }
    for (size_t i = 0; i < m_vLoops.size(); ++i) {
        MeshRecord& record = m_MeshRecords[m_pMesh];
        record.vLoopLists.push_back(m_vLoops[i].vCurrent);
        record.vClosed.push_back(m_vLoops[i].bClosed);
        record.vLoops.push_back(i);
        record.LoopVertices.insert(m_vLoops[i].vCurrent.begin(), m_vLoops[i].vCurrent.end());
    }
    for (auto& entry : m_MeshRecords) {
        MeshRecord& record = entry.second;
        MeshIndexUtil::VerticesToTriangles(*entry.first, record.LoopVertices, record.vRegion, &m_vScratch);
        // Three extra rings give the remesher room to spread the change beyond the triangles
        // touching the curve.
        for (int k = 0; k < 3; ++k) {
            MeshIndexUtil::ExpandByOneRings(*entry.first, record.vRegion, &m_vScratch);
        }
        auto itSet = m_TriangleSets.find(entry.first);
        if (itSet != m_TriangleSets.end()) {
            std::set<unsigned> previous(record.vPreviousRegion.begin(), record.vPreviousRegion.end());
            // Remeshing replaces triangles, so the caller's ids only fit the first region after
            // Setup. From then on the region left by the last remesh takes their place, and the
            // area cannot creep outward ring by ring.
            const std::set<unsigned>& keep = m_bRegionsComputed ? previous : itSet->second;
            std::vector<unsigned> vKept;
            for (unsigned tID : record.vRegion) {
                if (keep.count(tID) != 0) {
                    vKept.push_back(tID);
                }
            }
            record.vRegion.swap(vKept);
        }
    }
    m_bRegionsComputed = true;
}

void MeshBoundaryAttach::RemeshPass(MeshRecord& record)
{
    float fR = (record.nLoopCount > 0) ? record.fEdgeScaleSum / (float)record.nLoopCount : 0.0f;
    // Longest allowed edge; the shortest is this times fCollapseFactor. In a mode other than 0, fR
    // = 0.15, fLengthScale = 2 and a factor of 0.4 give the range 0.12 to 0.3.
    float fLength = (m_Params.nMode == 0) ? m_Params.fFixedLength : m_Params.fLengthScale * fR;
    MeshRefinement refine;
    refine.Initialize(m_pMesh, nullptr);
    refine.AddUVLayers(m_vUVLayers);
    refine.SetBoundaryMode(MeshRefinement::BoundaryFree);
    refine.SetROI(record.vRegion, false);
    refine.SetEdgeLengthRange(fLength * m_Params.fCollapseFactor, fLength);
    refine.SetSmoothingAlpha(m_Params.fSmoothingWeight);
    if (m_bConstrainGroupBoundaries) {
        for (unsigned tID : record.vRegion) {
            unsigned t[3];
            m_pMesh->GetTriangle(tID, t);
            for (int k = 0; k < 3; ++k) {
                if (m_pMesh->IsGroupBoundaryEdge(t[k], t[(k + 1) % 3])) {
                    refine.AddConstrainedEdge(t[k], t[(k + 1) % 3]);
                }
            }
        }
    }
    if (m_bKeepOpenBoundaries) {
        for (unsigned tID : record.vRegion) {
            unsigned t[3];
            m_pMesh->GetTriangle(tID, t);
            for (int k = 0; k < 3; ++k) {
                const unsigned a = t[k], b = t[(k + 1) % 3];
                // Edges with both ends on a tracked curve stay free of this constraint so that the
                // curve can be remeshed; the remaining open edges in the region are constrained.
                const bool bOnCurve = record.LoopVertices.count(a) != 0 && record.LoopVertices.count(b) != 0;
                if (!bOnCurve && m_pMesh->IsBoundaryEdge(a, b)) {
                    refine.AddConstrainedEdge(a, b);
                }
            }
        }
    }
    std::vector<std::unique_ptr<AttachBoundarySpanTracker>> vTrackers;
    for (size_t i = 0; i < record.vLoopLists.size(); ++i) {
        // Held by pointer so that a connected tracker keeps its address as the vector grows.
        // Connecting comes before RefineStep, whose edits the trackers have to follow.
        auto pTracker = std::make_unique<AttachBoundarySpanTracker>();
        pTracker->m_bCheck = m_bCheckTrackers;
        pTracker->m_bTrace = m_bTraceTrackers;
        pTracker->Initialize(m_pMesh, record.vLoopLists[i], record.vClosed[i]);
        pTracker->Connect(refine);
        vTrackers.push_back(std::move(pTracker));
    }
    refine.SetEmitEditSignals(true);
    refine.RemoveFins(true);
    refine.RefineStep(nullptr);
    // Ids as they are after remeshing; the projection below and the next ComputeRegions both need
    // these.
    record.vPreviousRegion = refine.GetROI();
    for (auto& pTracker : vTrackers) {
        pTracker->Disconnect();
    }
    // Refinement can leave vertices off the surface, so the region is projected back. A failed
    // query leaves the vertex where it is.
    if (m_pProjectionSurface != nullptr) {
        MeshIndexUtil::TrianglesToVertices(*m_pMesh, record.vPreviousRegion, m_vRegionVertices, &m_vScratch);
        for (unsigned v : m_vRegionVertices) {
            Wm4::Vector3f p, q;
            m_pMesh->GetVertex(v, p);
            if (m_pProjectionSurface->FindNearestPoint(p, q, nullptr, FLT_MAX)) {
                m_pMesh->SetVertex(v, q);
            }
        }
    }
    for (size_t i = 0; i < vTrackers.size(); ++i) {
        LoopRecord& loop = m_vLoops[record.vLoops[i]];
        vTrackers[i]->GetSequence(loop.vCurrent);
        // A curve that had vertices and comes back empty has been lost; the flag records it, and
        // the next step has nothing to move for it.
        if (loop.vCurrent.empty() && !record.vLoopLists[i].empty()) {
            loop.bFailed = true;
        }
        loop.vNewPositions.resize(loop.vCurrent.size());
    }
}

}  // namespace xgm

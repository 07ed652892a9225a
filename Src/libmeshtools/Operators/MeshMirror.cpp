#include "Operators/MeshMirror.h"

#include <algorithm>
#include <chrono>
#include <set>

#include "Operators/PlaneBand.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/MeshChangeSet.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh/surface/PlaneSpatialTarget.h"
#include "mesh_processing/MeshBoundaryAttach.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsRegionRings.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

typedef std::chrono::steady_clock Clock;

double Seconds(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Frame3f PlaneX0()
{
    Frame3f frame(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    frame.SetFromNormal(Wm4::Vector3f(1.0f, 0.0f, 0.0f));
    return frame;
}

// The identity map of group ids (Shift 0).
IDMap SameGroups()
{
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

std::vector<unsigned> LiveTriangles(const VFTriangleMesh& mesh)
{
    std::vector<unsigned> v;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        v.push_back(*it);
    }
    return v;
}

}  // namespace

MeshMirror::MeshMirror() : m_PlaneFrame(PlaneX0()), m_pAttach(std::make_unique<MeshBoundaryAttach>()) {}

MeshMirror::~MeshMirror() { ClearBandLayers(); }

void MeshMirror::ClearBandLayers()
{
    for (UVLayerMesh* pLayer : m_vBandLayers) {
        delete pLayer;
    }
    m_vBandLayers.clear();
}

void MeshMirror::SetSurface(std::shared_ptr<GSurface> pSurface)
{
    m_pSurface = std::move(pSurface);
    m_pProjection.reset();
    if (m_pSurface != nullptr && m_pSurface->GetMesh()->GetVertexCount() > 0) {
        Wm4::AxisAlignedBox3f box;
        m_pSurface->GetMesh()->GetBounds(box);
        m_PlaneFrame.SetOrigin(Wm4::Vector3f(0.0f, 0.5f * (box.Min[1] + box.Max[1]), 0.5f * (box.Min[2] + box.Max[2])));
    }
    m_bValid = false;
}

void MeshMirror::SetProjectionSurface(std::shared_ptr<ISpatialTargetQuery> pProjection)
{
    m_pProjection = std::move(pProjection);
    m_bValid = false;
}

void MeshMirror::SetPlaneFrame(const Frame3f& frame)
{
    m_PlaneFrame = frame;
    m_bValid = false;
}

void MeshMirror::SetQuickAttach(bool bQuick)
{
    m_bQuickAttach = bQuick;
    m_bValid = false;
}

void MeshMirror::SetAttachMode(bool bAttach)
{
    m_bAttach = bAttach;
    m_bValid = false;
}

void MeshMirror::SetEdgeLength(bool bEnable, float fLength)
{
    m_fExplicitEdgeLength = bEnable ? fLength : 0.0f;
    m_bValid = false;
}

const BitSet& MeshMirror::GetAffectedRegion(Wm4::AxisAlignedBox3f& box) const
{
    box = m_RegionBox;
    return m_Removal;
}

// ---- computing the result ----------------------------------------------------------------

bool MeshMirror::Validate()
{
    if (m_bValid) {
        return true;
    }
    DebugPrintf("[MeshMirror::Validate]\n");
    const Clock::time_point start = Clock::now();
    ComputeResult();
    DebugPrintf("  [MeshMirror::Validate] ComputeResult() time: %f\n", Seconds(start));
    DebugPrintf("[MeshMirror::Validate] Total Time: %f\n", Seconds(start));
    return m_bValid;
}

bool MeshMirror::ComputeResult()
{
    m_bValid = false;
    if (m_pSurface == nullptr) {
        return false;
    }
    Clock::time_point start = Clock::now();
    if (!InitializeMirror()) {
        return false;
    }
    DebugPrintf("    [MeshMirror::ComputeResult] InitializeMirror() time: %f\n", Seconds(start));
    start = Clock::now();
    if (!(m_bAttach ? DoAttach() : SnapToPlane())) {
        return false;
    }
    DebugPrintf("    [MeshMirror::ComputeResult] DoAttach() time: %f\n", Seconds(start));
    m_bValid = true;
    return true;
}

bool MeshMirror::InitializeMirror()
{
    m_pAttach = std::make_unique<MeshBoundaryAttach>();
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    PlaneBand band;
    BuildPlaneBand(mesh, m_PlaneFrame, band);
    m_vInnerBand = std::move(band.vInner);
    m_vCutVertices = std::move(band.vCutVertices);
    m_vOuterBand = std::move(band.vOuter);
    // A vertex that is both on the cut and on the band's outside (a band too
    // thin to part them) counts as a cut vertex.
    m_vOuterVertices.clear();
    std::set_difference(band.vOuterVertices.begin(), band.vOuterVertices.end(), m_vCutVertices.begin(),
                        m_vCutVertices.end(), std::back_inserter(m_vOuterVertices));
    m_Removal = std::move(band.removal);
    m_RegionBox = band.bHasBounds ? band.bounds : Wm4::AxisAlignedBox3f();

    std::vector<unsigned> vBand = m_vInnerBand;
    vBand.insert(vBand.end(), m_vOuterBand.begin(), m_vOuterBand.end());
    m_BandMesh.Clear(false);
    m_VertexMap.SetMode(IDMap::Sparse);
    m_TriangleMap.SetMode(IDMap::Sparse);
    MeshUtils::GetSubMesh(mesh, m_BandMesh, vBand, &m_VertexMap, &m_TriangleMap, false);
    ClearBandLayers();
    for (unsigned k = 0; k < m_pSurface->GetUVLayerCount(); ++k) {
        auto pLayer = std::make_unique<UVLayerMesh>();
        if (const UVLayerMesh* pSource = m_pSurface->GetUVLayer(k, false)) {
            UVLayerMeshUtils::GetSubMeshUV(*pSource, *pLayer, vBand, m_TriangleMap, nullptr);
        }
        pLayer->SetBaseMesh(&m_BandMesh);
        m_vBandLayers.push_back(pLayer.release());
    }
    return true;
}

void MeshMirror::FindSeam(std::vector<std::vector<unsigned>>& vLoops, std::vector<std::vector<unsigned>>& vSpans) const
{
    std::vector<unsigned> vCut;
    for (unsigned v : m_vCutVertices) {
        const unsigned b = m_VertexMap.GetNew(v);
        if (b != IDMap::InvalidID && m_BandMesh.IsVertex(b)) {
            vCut.push_back(b);
        }
    }
    std::sort(vCut.begin(), vCut.end());
    vLoops.clear();
    vSpans.clear();
    MeshUtils::GetBoundaryLoopSpans(m_BandMesh, vCut, vSpans, vLoops);
}

bool MeshMirror::DoAttach()
{
    std::vector<std::vector<unsigned>> vLoops, vSpans;
    FindSeam(vLoops, vSpans);

    if (m_fExplicitEdgeLength != 0.0f) {
        m_fEdgeLength = m_fExplicitEdgeLength;
    } else {
        double dSum = 0.0;
        int nCount = 0;
        float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
        for (const auto& v : vLoops) {
            MeshUtils::GetLoopEdgeLengthStatistics(m_BandMesh, v, fMin, fMax, fAverage);
            dSum += fAverage;
            ++nCount;
        }
        for (const auto& v : vSpans) {
            MeshUtils::GetPathEdgeLengthStatistics(m_BandMesh, v, fMin, fMax, fAverage);
            dSum += fAverage;
            ++nCount;
        }
        m_fEdgeLength = nCount > 0 ? 1.5f * static_cast<float>(dSum / nCount) : 0.0f;
    }

    m_pAttach = std::make_unique<MeshBoundaryAttach>();
    m_pPlaneTarget = std::make_unique<PlaneSpatialTarget>(m_PlaneFrame.GetOrigin(), m_PlaneFrame.GetZAxis());
    m_pAttach->Initialize(&m_BandMesh, m_vBandLayers, m_pPlaneTarget.get(), m_pProjection.get());
    for (const auto& v : vLoops) {
        m_pAttach->AddLoop(v);
    }
    for (const auto& v : vSpans) {
        m_pAttach->AddPath(v);
    }
    std::vector<unsigned> vInner;
    for (unsigned tID : m_vInnerBand) {
        const unsigned b = m_TriangleMap.GetNew(tID);
        if (b != IDMap::InvalidID) {
            vInner.push_back(b);
        }
    }
    m_pAttach->AddTriangleSet(&m_BandMesh, vInner);
    DebugPrintf("    [MeshMirror::DoAttach] merging %d loop pairs\n", static_cast<int>(vLoops.size() + vSpans.size()));
    m_pAttach->SetFlag(true);
    // A span ends where the cut meets a border the surface already had: the
    // remesh keeps that border, so the span's ends stay on it.
    m_pAttach->SetKeepOpenBoundaries(true);

    if (!vLoops.empty() || !vSpans.empty()) {
        const int nFullSteps = m_bQuickAttach ? 2 : 5;
        const int nTuneSteps = m_bQuickAttach ? 0 : 5;
        for (int i = 0; i < nFullSteps; ++i) {
            m_pAttach->SetStepParameters(0, m_fEdgeLength, 0.4f, 0.1f);
            m_pAttach->Compute(0.8f);
        }
        DebugPrintf("    [FullStep] final error is %f\n", m_pAttach->GetMaxStep());
        for (int i = 0; i < nTuneSteps; ++i) {
            m_pAttach->SetStepParameters(0, m_fEdgeLength, 0.4f, 0.0f);
            m_pAttach->Compute(0.8f);
        }
    }
    m_vSeamLoops.clear();
    m_pAttach->GetResultLoops(m_vSeamLoops);
    DebugPrintf("    [TuneStep] final error is %f\n", m_pAttach->GetMaxStep());
    // The attach steps leave the seam short of the plane by what the last
    // step did not move: the seam is put onto it, so that it mirrors onto
    // itself.
    SnapSeamToPlane();
    return true;
}

bool MeshMirror::SnapToPlane()
{
    std::vector<std::vector<unsigned>> vLoops, vSpans;
    FindSeam(vLoops, vSpans);
    DebugPrintf("Found %d spans and %d loops\n", static_cast<int>(vSpans.size()), static_cast<int>(vLoops.size()));
    m_vSeamLoops = vLoops;
    m_vSeamLoops.insert(m_vSeamLoops.end(), vSpans.begin(), vSpans.end());
    SnapSeamToPlane();
    return true;
}

void MeshMirror::SnapSeamToPlane()
{
    const Wm4::Vector3f n = m_PlaneFrame.GetZAxis();
    const Wm4::Vector3f o = m_PlaneFrame.GetOrigin();
    for (const auto& v : m_vSeamLoops) {
        for (unsigned b : v) {
            if (m_BandMesh.IsVertex(b)) {
                const Wm4::Vector3f p = m_BandMesh.GetVertexRef(b);
                m_BandMesh.SetVertex(b, p - n * n.Dot(p - o));
            }
        }
    }
}

void MeshMirror::ReflectMesh(VFTriangleMesh& mesh) const
{
    const Wm4::Vector3f n = m_PlaneFrame.GetZAxis();
    const Wm4::Vector3f o = m_PlaneFrame.GetOrigin();
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p, m;
        mesh.GetVertex(*it, p, &m);
        const Wm4::Vector3f q = p - 2.0f * n.Dot(p - o) * n;
        const Wm4::Vector3f r = m - 2.0f * n.Dot(m) * n;
        mesh.SetVertex(*it, q, &r);
    }
    mesh.ReverseOrientation(false);
}

// ---- the change ----------------------------------------------------------------------------

bool MeshMirror::GetChange(const std::shared_ptr<MeshChangeSet>& pChangeSet)
{
    if (pChangeSet == nullptr || m_pSurface == nullptr || !Validate()) {
        return false;
    }
    const Clock::time_point start = Clock::now();
    GSurface& S = *m_pSurface;
    VFTriangleMesh& M = *S.GetMesh();
    const unsigned nLayers = S.GetUVLayerCount();
    const bool bOctree = !S.GetOctree().IsEmpty();

    // Removal of the part below the plane and both bands.
    auto pRemoval = std::make_shared<MeshChange>();
    pRemoval->SetRemovedTriangles(M, m_Removal, nullptr);
    for (unsigned k = 0; k < nLayers; ++k) {
        if (const UVLayerMesh* pLayer = S.GetUVLayer(k, false)) {
            pRemoval->SetRemovedUVTriangles(k, *pLayer, m_Removal);
        }
    }
    pChangeSet->AddChange(pRemoval);
    pRemoval->Apply(S, true, bOctree, false);

    const unsigned g = M.GetNextGroupID();
    m_nGroupOffset = g;
    IDMap sameGroups = SameGroups();

    // F: the rest of the surface, reflected, its groups shifted by g. (Parts
    // that never reach the band are mirrored too; they join nothing.)
    VFTriangleMesh F;
    IDMap A(IDMap::Sparse), At(IDMap::Sparse);
    const std::vector<unsigned> vRest = LiveTriangles(M);
    MeshUtils::GetSubMesh(M, F, vRest, &A, &At, false);
    ReflectMesh(F);
    MeshUtils::OffsetTriangleGroups(F, static_cast<int>(g));
    std::vector<std::unique_ptr<UVLayerMesh>> vFLayers;
    for (unsigned k = 0; k < nLayers; ++k) {
        auto pLayer = std::make_unique<UVLayerMesh>();
        pLayer->SetBaseMesh(&F);
        if (const UVLayerMesh* pSource = S.GetUVLayer(k, false)) {
            UVLayerMeshUtils::GetSubMeshUV(*pSource, *pLayer, vRest, At, nullptr);
        }
        pLayer->ReverseOrientation(false);
        vFLayers.push_back(std::move(pLayer));
    }

    // B': the band reflected, groups shifted by g; its outside welds onto F's.
    VFTriangleMesh Bp;
    IDMap P(IDMap::Shift);
    Bp.CopyWithMaps(m_BandMesh, P, nullptr, false);
    ReflectMesh(Bp);
    MeshUtils::OffsetTriangleGroups(Bp, static_cast<int>(g));
    IDMap C(IDMap::Sparse);
    for (unsigned v : m_vOuterVertices) {
        const unsigned f = A.GetNew(v);
        const unsigned b = m_VertexMap.GetNew(v);
        const unsigned bp = b != IDMap::InvalidID ? P.GetNew(b) : IDMap::InvalidID;
        if (f != IDMap::InvalidID && bp != IDMap::InvalidID && F.IsVertex(f) && Bp.IsVertex(bp)) {
            C.SetMapping(bp, f);
        }
    }
    IDMap Q(IDMap::Sparse), T(IDMap::Sparse);
    F.InsertMeshAtIDs(Bp, Q, &T, &C, &sameGroups, nullptr, false);
    for (unsigned k = 0; k < nLayers && k < m_vBandLayers.size(); ++k) {
        UVLayerMesh copy(*m_vBandLayers[k]);
        copy.ReverseOrientation(false);
        IDMap uvMap(IDMap::Sparse);
        vFLayers[k]->AppendWithIDMaps(copy, T, uvMap, nullptr, &sameGroups);
    }

    // The band itself, its seam welded onto the mirrored seam (a seam vertex
    // lies in the plane: its mirror image is itself).
    std::vector<unsigned> vSeam, vSeamMirrored;
    for (const auto& v : m_vSeamLoops) {
        for (unsigned b : v) {
            const unsigned bp = P.GetNew(b);
            const unsigned q = bp != IDMap::InvalidID ? Q.GetNew(bp) : IDMap::InvalidID;
            if (m_BandMesh.IsVertex(b) && q != IDMap::InvalidID && F.IsVertex(q)) {
                vSeam.push_back(b);
                vSeamMirrored.push_back(q);
            }
        }
    }
    IDMap L(IDMap::Sparse);
    L.SetMappings(vSeam, vSeamMirrored);
    IDMap O(IDMap::Sparse), U(IDMap::Sparse);
    F.InsertMeshAtIDs(m_BandMesh, O, &U, &L, &sameGroups, nullptr, false);
    for (unsigned k = 0; k < nLayers && k < m_vBandLayers.size(); ++k) {
        IDMap uvMap(IDMap::Sparse);
        vFLayers[k]->AppendWithIDMaps(*m_vBandLayers[k], U, uvMap, nullptr, &sameGroups);
    }
    std::set<unsigned> seamInF(vSeamMirrored.begin(), vSeamMirrored.end());
    MeshUtils::EstimateNormals(F, seamInF, 1, false);

    // F into the surface, its outside welded onto the surface's own.
    IDMap D(IDMap::Sparse);
    for (unsigned v : m_vOuterVertices) {
        const unsigned b = m_VertexMap.GetNew(v);
        const unsigned f = b != IDMap::InvalidID ? O.GetNew(b) : IDMap::InvalidID;
        if (f != IDMap::InvalidID && F.IsVertex(f) && M.IsVertex(v)) {
            D.SetMapping(f, v);
        }
    }
    IDMap V(IDMap::Sparse), W(IDMap::Sparse);
    M.InsertMeshAtIDs(F, V, &W, &D, &sameGroups, nullptr, false);
    auto pAddition = std::make_shared<MeshChange>();
    pAddition->SetAddedPart(F, M, V, W);
    for (unsigned k = 0; k < nLayers; ++k) {
        if (UVLayerMesh* pLayer = S.GetUVLayer(k, false)) {
            IDMap uvMap(IDMap::Sparse);
            pLayer->AppendWithIDMaps(*vFLayers[k], W, uvMap, nullptr, &sameGroups);
            pAddition->SetAddedUVTriangles(k, *pLayer);
        }
    }
    if (bOctree) {
        S.GetOctree().InsertMappedTriangles(&F, W);
    }
    pChangeSet->AddChange(pAddition);
    DebugPrintf("[MeshMirror::GetChange] time was %f\n", Seconds(start));
    // The stored bands and maps no longer describe the surface.
    m_bValid = false;
    return true;
}

}  // namespace xgm

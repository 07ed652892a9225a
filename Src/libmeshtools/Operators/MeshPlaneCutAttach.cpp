// The refine-and-attach cut of the plane cut (every cut type but 0, 1 and 4):
// every triangle that reaches behind the plane is removed, a band of
// triangles around the hole is copied into the cut mesh, and the band's open
// boundary is moved onto the plane, by projection or by attach steps that
// refine the band as the boundary moves.

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <iterator>
#include <set>

#include "Core/MeshToolsAssert.h"
#include "Operators/MeshPlaneCut.h"
#include "Operators/MeshPlaneCutRoutines.h"
#include "Operators/PlaneBand.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/PlaneSpatialTarget.h"
#include "mesh_processing/MeshBoundaryAttach.h"
#include "mesh_processing/MeshUtilsRegionRings.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"

namespace xgm {

// Sets up and carries out the cut that bends a band's open border onto the plane. The initialiser
// must run first: it empties the results of an earlier cut and copies both rings of triangles into
// m_refineMesh, with maps from surface ids to cut-mesh ids. DoAttach and ProjectBoundaryToPlane
// then start from that state. Each finds the border through the maps, settles m_fEdgeLength, moves
// the border vertices and leaves the closed curves, oriented along the boundary, in m_Loops. Those
// loops and the maps are what the change stage uses to add caps and to join the band back to the
// surface.
bool MeshPlaneCut::InitializePlaneCut_RefineAttach()
{
    const VFTriangleMesh& mesh = *m_pSurface->GetMesh();
    m_pAttach = std::make_unique<MeshBoundaryAttach>();
    m_ResultLoops.clear();
    m_Loops.clear();
    m_Spans.clear();
    m_LoopEdges.clear();
    m_SecondSideMesh.Clear(false);
    m_SecondSideUV.Clear(false);
    m_SecondSideLoops.clear();
    m_SecondSideSpans.clear();
    m_SecondSideLoopEdges.clear();
    m_nAttachFullSteps = 0;
    m_nAttachTuneSteps = 0;

    // The removed side, the band around it and the outer ring that keeps the
    // band's outside fixed: its front vertices weld the cut back onto the
    // surface.
    PlaneBand band;
    BuildPlaneBand(mesh, m_PlaneFrame, band);
    // The lists are moved out of the local band, so from here on they must be read through the
    // members.
    m_RemovedSide = std::move(band.vRemoved);
    m_Ring = std::move(band.vInner);
    m_RingInner = std::move(band.vCutVertices);
    m_OuterRing = std::move(band.vOuter);
    m_OuterRingInner = std::move(band.vOuterInnerVertices);
    m_OuterRingFront = std::move(band.vOuterVertices);
    m_RemovedTriangles = std::move(band.removal);
    m_CutBounds = band.bHasBounds ? band.bounds : Wm4::AxisAlignedBox3f();

    std::vector<unsigned> vBand;
    // set_union needs both rings in ascending order and yields an ascending list in which a
    // triangle found in both appears once: {2, 5} and {5, 9} give {2, 5, 9}.
    std::set_union(m_Ring.begin(), m_Ring.end(), m_OuterRing.begin(), m_OuterRing.end(), std::back_inserter(vBand));
    m_refineMesh.Clear(false);
    m_refineUV.Clear(false);
    m_RefineVertexMap.SetMode(IDMap::Sparse);
    m_RefineTriangleMap.SetMode(IDMap::Sparse);
    MeshUtils::GetSubMesh(mesh, m_refineMesh, vBand, &m_RefineVertexMap, &m_RefineTriangleMap, false);
    // Only UV layer 0 follows the band. Without a layer m_refineUV stays empty, and DoAttach and
    // the change stage take its zero triangle count to mean that there are no UVs to carry.
    if (m_pSurface->GetUVLayerCount() > 0) {
        if (UVLayerMesh* pLayer = m_pSurface->GetUVLayer(0, false)) {
            UVLayerMeshUtils::GetSubMeshUV(*pLayer, m_refineUV, vBand, m_RefineTriangleMap, nullptr);
        }
    }
    return true;
}

// Sets m_fEdgeLength for the caps and the attach steps. A non-zero request wins outright;
// otherwise it is 1.5 times the average of the curves' mean edge lengths. A curve weighs the same
// however many edges it has: means of 2 and 4 average to 3 and give 4.5.
void MeshPlaneCut::ComputeFillEdgeLength(const std::vector<std::vector<unsigned>>& vLoops,
                                         const std::vector<std::vector<unsigned>>& vSpans)
{
    if (m_fRequestedEdgeLength != 0.0f) {
        m_fEdgeLength = m_fRequestedEdgeLength;
        return;
    }
    double dSum = 0.0;
    int nCount = 0;
    auto Add = [&](const std::vector<unsigned>& v, bool bClosed) {
        ++nCount;
        float fMin = FLT_MAX, fMax = 0.0f;
        double dLength = 0.0;
        int nEdges = 0;
        const size_t n = v.size();
        // A closed curve has an edge from its last vertex back to the first, which the modulo
        // below reaches; an open one does not. Four vertices make four edges in a loop and three
        // in a span.
        const size_t nLast = bClosed ? n : (n > 0 ? n - 1 : 0);
        for (size_t i = 0; i < nLast && n > 1; ++i) {
            const float f = (m_refineMesh.GetVertexRef(v[(i + 1) % n]) - m_refineMesh.GetVertexRef(v[i])).Length();
            fMin = std::min(fMin, f);
            fMax = std::max(fMax, f);
            dLength += f;
            ++nEdges;
        }
        // A zero maximum covers both a curve without edges and one whose vertices all coincide.
        // Returning here also keeps the division below from running with nEdges at zero.
        if (fMax == 0.0f) {
            if (m_nVerbosity > 0) {
                DebugPrintf(bClosed ? "Bad loop!\n" : "Bad span!\n");
            }
            return;
        }
        dSum += dLength / nEdges;
    };
    for (const auto& v : vLoops) {
        Add(v, true);
    }
    for (const auto& v : vSpans) {
        Add(v, false);
    }
    const float fAverage = nCount > 0 ? static_cast<float>(dSum / nCount) : 0.0f;
    // With no usable curve the previous m_fEdgeLength stays in place.
    if (fAverage > 0.0f) {
        m_fEdgeLength = 1.5f * fAverage;
    }
}

namespace {

// The closed loops and open spans of the cut mesh's boundary through the
// ring's inner-border vertices (cut-mesh ids).
void FindBandBoundary(const VFTriangleMesh& cutMesh, const IDMap& vertexMap, const std::vector<unsigned>& vInner,
                      std::vector<std::vector<unsigned>>& vLoops, std::vector<std::vector<unsigned>>& vSpans)
{
    std::vector<unsigned> vMapped;
    for (unsigned v : vInner) {
        // The ids in vInner belong to the surface. Those without a living counterpart in the cut
        // mesh are dropped, so the list can end up shorter than vInner.
        const unsigned c = vertexMap.GetNew(v);
        if (c != IDMap::InvalidID && cutMesh.IsVertex(c)) {
            vMapped.push_back(c);
        }
    }
    std::sort(vMapped.begin(), vMapped.end());
    vLoops.clear();
    vSpans.clear();
    // The call takes spans before loops, the reverse of this function's own parameters. Both have
    // the same type, so a swap would compile unnoticed.
    MeshUtils::GetBoundaryLoopSpans(cutMesh, vMapped, vSpans, vLoops);
}

}  // namespace

// Moves the border in repeated attach steps that may change the band's triangles, then reads the
// resulting loops back from m_pAttach, since the ids found at the start may no longer describe the
// border.
bool MeshPlaneCut::DoAttach()
{
    std::vector<std::vector<unsigned>> vLoops, vSpans;
    FindBandBoundary(m_refineMesh, m_RefineVertexMap, m_RingInner, vLoops, vSpans);
    if (m_nVerbosity > 1) {
        DebugPrintf("Found %d loops and %d spans\n", static_cast<int>(vLoops.size()), static_cast<int>(vSpans.size()));
    }
    ComputeFillEdgeLength(vLoops, vSpans);

    m_pAttach = std::make_unique<MeshBoundaryAttach>();
    // The target is kept in a member because m_pAttach receives only a raw pointer to it and the
    // final snap below queries it again.
    m_pAttachTarget =
        std::make_unique<PlaneSpatialTarget>(m_PlaneFrame.GetOrigin(), m_PlaneFrame.GetZAxis());
    std::vector<UVLayerMesh*> vLayers;
    if (m_refineUV.GetTriangleCount() > 0) {
        vLayers.push_back(&m_refineUV);
    }
    m_pAttach->Initialize(&m_refineMesh, vLayers, m_pAttachTarget.get(), m_pProjectionSurface.get());
    // Loops go in before spans. The copy into m_Loops further down relies on this order when it
    // takes the first vLoops.size() results as the closed ones.
    for (const auto& v : vLoops) {
        m_pAttach->AddLoop(v);
    }
    for (const auto& v : vSpans) {
        m_pAttach->AddPath(v);
    }
    std::vector<unsigned> vRingInCut;
    for (unsigned tID : m_Ring) {
        const unsigned c = m_RefineTriangleMap.GetNew(tID);
        if (c != IDMap::InvalidID) {
            vRingInCut.push_back(c);
        }
    }
    m_pAttach->AddTriangleSet(&m_refineMesh, vRingInCut);
    if (m_nVerbosity > 1) {
        DebugPrintf("    [MeshPlaneCut::DoAttach] merging %d loop pairs\n",
                    static_cast<int>(vLoops.size() + vSpans.size()));
    }
    m_pAttach->SetFlag(true);

    // Fast mode runs two steps in total, the normal mode three full and two tuning steps, five in
    // all.
    const int nFullSteps = m_bFastMode ? 2 : 3;
    const int nTuneSteps = m_bFastMode ? 0 : 2;
    if (!vLoops.empty() || !vSpans.empty()) {
        for (int i = 0; i < nFullSteps; ++i) {
            m_pAttach->SetStepParameters(0, m_fEdgeLength, 0.4f, 0.1f);
            m_pAttach->Compute(0.8f);
            ++m_nAttachFullSteps;
            if (m_nVerbosity > 2) {
                DebugPrintf("      [FullStep] err is %f\n", m_pAttach->GetMaxStep());
            }
        }
        if (m_nVerbosity > 1) {
            DebugPrintf("    [FullStep] final error is %f\n", m_pAttach->GetMaxStep());
        }
        for (int i = 0; i < nTuneSteps; ++i) {
            m_pAttach->SetStepParameters(0, m_fEdgeLength, 0.4f, 0.0f);
            m_pAttach->Compute(0.9f);
            ++m_nAttachTuneSteps;
            if (m_nVerbosity > 2) {
                DebugPrintf("      [TuneStep] err is %f\n", m_pAttach->GetMaxStep());
            }
        }
    }

    m_ResultLoops.clear();
    m_pAttach->GetResultLoops(m_ResultLoops);
    m_Loops.clear();
    for (size_t i = 0; i < vLoops.size() && i < m_ResultLoops.size(); ++i) {
        // Fewer than three vertices enclose no area to cap. Stopping here keeps m_Loops a prefix
        // of m_ResultLoops, so equal indices name the same loop.
        if (m_ResultLoops[i].size() < 3) {
            break;
        }
        m_Loops.push_back(m_ResultLoops[i]);
    }
    // The attach leaves its last step's remainder: the loops lie on the plane.
    for (const auto& v : m_Loops) {
        for (unsigned c : v) {
            if (m_refineMesh.IsVertex(c)) {
                Wm4::Vector3f q;
                m_pAttachTarget->FindNearestPoint(m_refineMesh.GetVertexRef(c), q, nullptr, FLT_MAX);
                m_refineMesh.SetVertex(c, q);
            }
        }
    }
    OrientCurvesAlongBoundary(m_refineMesh, m_Loops);
    if (m_nVerbosity > 1) {
        DebugPrintf("    [TuneStep] final error is %f\n", m_pAttach->GetMaxStep());
    }
    return true;
}

// The variant without refinement: vertices move but the triangles and ids stay as they are, so the
// curves found at the start are also the result.
bool MeshPlaneCut::ProjectBoundaryToPlane()
{
    std::vector<std::vector<unsigned>> vLoops, vSpans;
    FindBandBoundary(m_refineMesh, m_RefineVertexMap, m_RingInner, vLoops, vSpans);
    if (m_nVerbosity > 1) {
        DebugPrintf("Found %d spans and %d loops\n", static_cast<int>(vSpans.size()), static_cast<int>(vLoops.size()));
    }
    // The caps are remeshed to the boundary's own resolution.
    ComputeFillEdgeLength(vLoops, vSpans);
    const Wm4::Vector3f n = m_PlaneFrame.GetZAxis();
    const Wm4::Vector3f o = m_PlaneFrame.GetOrigin();
    std::set<unsigned> moved;
    for (const auto* pList : {&vLoops, &vSpans}) {
        for (const auto& v : *pList) {
            for (unsigned c : v) {
                // Curves can share a vertex; the set lets it through once.
                if (moved.insert(c).second && m_refineMesh.IsVertex(c)) {
                    const Wm4::Vector3f p = m_refineMesh.GetVertexRef(c);
                    // Drops p onto the plane along n, which must have unit length. With o at the
                    // origin and n = (0, 0, 1), p = (3, 4, -2) has a dot product of -2 and lands
                    // on (3, 4, 0).
                    m_refineMesh.SetVertex(c, p - n * n.Dot(p - o));
                }
            }
        }
    }
    // Same order as in DoAttach, loops before spans. The copies are taken before the orientation
    // step, so only m_Loops is reoriented.
    m_ResultLoops = vLoops;
    m_ResultLoops.insert(m_ResultLoops.end(), vSpans.begin(), vSpans.end());
    m_Loops = vLoops;
    OrientCurvesAlongBoundary(m_refineMesh, m_Loops);
    return true;
}

}  // namespace xgm

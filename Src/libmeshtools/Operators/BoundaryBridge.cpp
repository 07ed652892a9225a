#include "Operators/BoundaryBridge.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/SimpleHoleFiller.h"

namespace xgm {

namespace {

float Distance(const VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    const Wm4::Vector3f& pa = mesh.GetVertexRef(a);
    const Wm4::Vector3f& pb = mesh.GetVertexRef(b);
    const double dx = static_cast<double>(pa.X()) - pb.X();
    const double dy = static_cast<double>(pa.Y()) - pb.Y();
    const double dz = static_cast<double>(pa.Z()) - pb.Z();
    return static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
}

// Every edge of the polygon exists afterwards and every edge along a span has
// gained a second triangle: the fill closed the polygon.
bool FillClosedPolygon(const VFTriangleMesh& mesh, const std::vector<unsigned>& vA, const std::vector<unsigned>& vB,
                       const std::vector<unsigned>& vAdded)
{
    if (vAdded.empty()) {
        return false;
    }
    for (const std::vector<unsigned>* pSpan : {&vA, &vB}) {
        for (size_t k = 0; k + 1 < pSpan->size(); ++k) {
            const unsigned eID = mesh.FindEdge((*pSpan)[k], (*pSpan)[k + 1]);
            if (eID == IMesh::InvalidID || mesh.IsBoundaryEdge(eID)) {
                return false;
            }
        }
    }
    const unsigned vGaps[2][2] = {{vA.back(), vB.back()}, {vB.front(), vA.front()}};
    for (const auto& gap : vGaps) {
        if (gap[0] != gap[1] && mesh.FindEdge(gap[0], gap[1]) == IMesh::InvalidID) {
            return false;
        }
    }
    return true;
}

}  // namespace

BoundaryBridge::BoundaryBridge() = default;

BoundaryBridge::~BoundaryBridge() = default;

bool BoundaryBridge::ValidateComponents(std::string& sError)
{
    if (m_vComponents.size() != 2) {
        sError = "You must select two separate regions to create a bridge";
        return false;
    }
    for (const ComponentInfo& component : m_vComponents) {
        if (component.vLoops.size() > 1) {
            sError = "The input regions to a bridge may not have multiple boundary loops";
            return false;
        }
        if (component.vLoops.empty() || !component.vLoops[0].bHasMeshBoundaryEdge) {
            sError = "The input regions to a bridge must contain boundary edges";
            return false;
        }
    }
    return true;
}

bool BoundaryBridge::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    if (nROI == 0) {
        MeshUtils::EstimateNormals(eroi.EditMesh, 1, false);
        return true;
    }
    if (nROI != 1) {
        return false;
    }
    m_FirstToSecondMap = IDMap(m_FirstToSecondMap.GetMode());
    m_vBridgeFaces.clear();
    // Region 0 must have been edited (copied) before: otherwise there is
    // nothing to join.
    if (!BothRegionsReady() || m_vROIs[0].vLoops.empty() || m_vROIs[1].vLoops.empty()) {
        return false;
    }
    const VFTriangleMesh& mesh = Mesh();
    std::vector<Span> vSpans0, vSpans1;
    if (!FindBoundarySpans(mesh, m_vROIs[0].vLoops[0].vLoop, vSpans0) ||
        !FindBoundarySpans(mesh, m_vROIs[1].vLoops[0].vLoop, vSpans1)) {
        return false;
    }
    int iBest1 = -1, iBest2 = -1;
    SelectClosestSpanPair(mesh, vSpans0, vSpans1, iBest1, iBest2);
    if (iBest1 < 0 || iBest2 < 0) {
        return false;
    }

    AppendFirstRegion();
    std::vector<unsigned> vA, vB;
    for (unsigned v : vSpans0[iBest1]) {
        vA.push_back(m_FirstToSecondMap.GetNew(m_vROIs[0].ROIVertexMap.GetNew(v)));
    }
    for (unsigned v : vSpans1[iBest2]) {
        vB.push_back(m_vROIs[1].ROIVertexMap.GetNew(v));
    }
    const bool bFilled =
        BuildBridgeFaces(eroi.EditMesh, vA, vB, m_fRefine, &m_vBridgeFaces, m_vExtROIs[1].nGroupID);
    m_vEditedROIs[0].EditMesh.Clear(false);
    MeshUtils::EstimateNormals(eroi.EditMesh, 1, false);
    if (!bFilled) {
        m_vBridgeFaces.clear();
    }
    return bFilled;
}

bool BoundaryBridge::FindBoundarySpans(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                       std::vector<Span>& vSpans)
{
    const size_t n = vLoop.size();
    if (n < 2) {
        return false;
    }
    std::vector<bool> vMarked(n);
    for (size_t k = 0; k < n; ++k) {
        vMarked[k] = mesh.IsBoundaryEdge(vLoop[k], vLoop[(k + 1) % n]);
    }
    // Every edge may start the walk: a loop whose only interior edge is its
    // last one still has its span.
    const auto itStart = std::find(vMarked.begin(), vMarked.end(), false);
    if (itStart == vMarked.end()) {
        return false;
    }
    const size_t nStart = static_cast<size_t>(itStart - vMarked.begin());
    Span current;
    bool bOpen = false;
    for (size_t j = (nStart + 1) % n; j != nStart; j = (j + 1) % n) {
        if (vMarked[j]) {
            current.push_back(vLoop[j]);
            bOpen = true;
        } else if (bOpen) {
            current.push_back(vLoop[j]);
            vSpans.push_back(current);
            current.clear();
            bOpen = false;
        }
    }
    if (bOpen) {
        current.push_back(vLoop[nStart]);
        vSpans.push_back(current);
    }
    return !vSpans.empty();
}

void BoundaryBridge::SelectClosestSpanPair(const VFTriangleMesh& mesh, const std::vector<Span>& vSpans1,
                                           const std::vector<Span>& vSpans2, int& iBest1, int& iBest2)
{
    iBest1 = iBest2 = -1;
    if (vSpans1.size() == 1 && vSpans2.size() == 1) {
        iBest1 = iBest2 = 0;
        return;
    }
    float fBest = FLT_MAX;
    for (size_t i = 0; i < vSpans1.size(); ++i) {
        for (size_t j = 0; j < vSpans2.size(); ++j) {
            const float s = SpanDistance(mesh, vSpans1[i], vSpans2[j]);
            if (s < fBest) {
                fBest = s;
                iBest1 = static_cast<int>(i);
                iBest2 = static_cast<int>(j);
            }
        }
    }
    fcASSERT_AS(iBest1 != -1 && iBest2 != -1, "iBest1 != -1 && iBest2 != -1");
}

float BoundaryBridge::SpanDistance(const VFTriangleMesh& mesh, const Span& vA, const Span& vB)
{
    const size_t a = vA.size(), b = vB.size();
    if (a < 2 || b < 2) {
        return FLT_MAX;
    }
    const float c = Distance(mesh, vA[0], vB[0]);
    const float f = Distance(mesh, vA[0], vB[b - 1]);
    const float l = Distance(mesh, vA[a - 1], vB[0]);
    const float u = Distance(mesh, vA[a - 1], vB[b - 1]);
    float fSum = (l + f > u + c) ? u + c : l + f;
    for (size_t k = 1; k + 1 < a; ++k) {
        const int i = FindNearestVertex(mesh, vB, mesh.GetVertexRef(vA[k]));
        fSum += Distance(mesh, vA[k], vB[static_cast<size_t>(i)]);
    }
    for (size_t k = 1; k + 1 < b; ++k) {
        const int i = FindNearestVertex(mesh, vA, mesh.GetVertexRef(vB[k]));
        fSum += Distance(mesh, vB[k], vA[static_cast<size_t>(i)]);
    }
    return fSum / static_cast<float>(a + b - 2);
}

int BoundaryBridge::FindNearestVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vList,
                                      const Wm4::Vector3f& p)
{
    int nBest = -1;
    float fBest = FLT_MAX;
    for (size_t k = 0; k < vList.size(); ++k) {
        const float d = (mesh.GetVertexRef(vList[k]) - p).SquaredLength();
        if (nBest < 0 || d < fBest) {
            fBest = d;
            nBest = static_cast<int>(k);
        }
    }
    return nBest;
}

bool BoundaryBridge::BuildBridgeFaces(VFTriangleMesh& mesh, std::vector<unsigned> vA, std::vector<unsigned> vB,
                                      float fRefine, std::vector<unsigned>* pNewFaces, int nGroupID)
{
    if (vA.size() < 2 || vB.size() < 2) {
        return false;
    }
    const size_t a = vA.size(), b = vB.size();
    // B[0] faces A[0]: reversed when the crossed pairing of the ends is cheaper.
    if (Distance(mesh, vA[a - 1], vB[b - 1]) + Distance(mesh, vA[0], vB[0]) >
        Distance(mesh, vB[0], vA[a - 1]) + Distance(mesh, vB[b - 1], vA[0])) {
        std::reverse(vB.begin(), vB.end());
    }
    std::vector<unsigned> vPolygon(vA);
    vPolygon.insert(vPolygon.end(), vB.rbegin(), vB.rend());

    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    SimpleHoleFiller::FillOptions options;
    options.bRefine = false;
    options.nRefineIterations = 10;
    options.fSmoothAlpha = 1.0f;
    options.fEdgeLengthScale = 1.0f;
    options.bProjectToInitialFill = false;
    // The gap sides of the polygon are not edges yet.
    options.bAllowMissingSides = true;
    filler.FillHole(vPolygon, options);
    std::vector<unsigned> vBand;
    filler.GetAddedTriangles(vBand, false);
    if (!FillClosedPolygon(mesh, vA, vB, vBand)) {
        return false;
    }

    if (fRefine > 0.0f) {
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetROI(vBand, false);
        float fLength = 0.0f;
        for (size_t k = 0; k + 1 < a; ++k) {
            fLength += Distance(mesh, vA[k], vA[k + 1]);
        }
        for (size_t k = 0; k + 1 < b; ++k) {
            fLength += Distance(mesh, vB[k], vB[k + 1]);
        }
        const float fMean = fLength / static_cast<float>(a + b - 2);
        const float L = fMean * 1.3f * (1.0f - fRefine) + fMean * 0.5f * fRefine;
        refine.SetCollapseTest(MeshRefinement::CollapseTestPlainLength);
        refine.SetEdgeLengthRange(0.8f * L, 1.3333334f * L);
        refine.SetSmoothingAlpha(1.0f);
        refine.SetBoundaryMode(MeshRefinement::BoundarySplitOnly);
        // The band's border (the spans and the two gap edges) stays as the
        // fill made it, so the spans keep meeting the regions edge for edge.
        refine.SetPreserveROIBoundary(true);
        for (int k = 0; k < 20; ++k) {
            refine.RefineStep(nullptr);
        }
        vBand = refine.GetROI();
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    FaceGroupUtils::SetTrianglesGroup(mesh, vBand, static_cast<unsigned>(nGroupID));
    if (pNewFaces != nullptr) {
        *pNewFaces = vBand;
    }
    return true;
}

}  // namespace xgm

// Keeping UV layers in step with edge splits, flips and collapses of their base
// mesh: the layer side of each edit (members of UVLayerMesh) and the order in
// which an edit of the base mesh and of its layers has to run (UVLayerEditMirror).
//
// Corner j of layer triangle t carries the UV of corner j of base triangle t,
// so a corner position read from a base record names the matching UV vertex.
// Along a seam one base edge has two layer edges, one per side; each side is
// edited on its own, with the triangle ids the base edit used.

#include "mesh/core/UVLayerEditMirror.h"

#include <algorithm>
#include <array>

#include "base/DebugAssert.h"

namespace xgm {

namespace {

bool ValidE(unsigned eID)
{
    return eID != IMesh::InvalidID;
}

// The id the base split gave to the triangle it cut from tID, or InvalidID
// when tID is not one of the split's triangles.
unsigned NewTriangleFor(const VFTriangleMesh::EdgeSplitInfo& split, unsigned tID)
{
    if (tID == IMesh::InvalidID) {
        return IMesh::InvalidID;
    }
    for (size_t i = 0; i < split.origT.size() && i < split.newT.size(); ++i) {
        if (split.origT[i] == tID) {
            return split.newT[i];
        }
    }
    return IMesh::InvalidID;
}

// The layer edge between the UV vertices at two corners of tID, or InvalidID.
unsigned FindCornerEdge(const UVLayerMesh& layer, unsigned tID, unsigned nCorner0, unsigned nCorner1)
{
    const unsigned u0 = layer.GetUVVertex(tID, nCorner0);
    const unsigned u1 = layer.GetUVVertex(tID, nCorner1);
    if (u0 == IMesh::InvalidID || u1 == IMesh::InvalidID || u0 == u1) {
        return IMesh::InvalidID;
    }
    return layer.FindEdge(u0, u1);
}

// The layer edge between the kept and the removed corner of the incident
// triangle at position nPosition of the record (0: T0, 1: T1), or InvalidID.
unsigned IncidentCornerEdge(const UVLayerMesh& layer, const VFTriangleMesh::EdgeCollapseInfo& info, size_t nPosition)
{
    if (nPosition == 0) {
        return FindCornerEdge(layer, info.vIncidentTriangles[0], info.keepInT0, info.eraseInT0);
    }
    if (nPosition == 1) {
        return FindCornerEdge(layer, info.vIncidentTriangles[1], info.keepInT1, info.eraseInT1);
    }
    return IMesh::InvalidID;  // a third triangle of a non-manifold edge has no corners recorded
}

// The triangle of a layer edge with a single triangle.
unsigned OnlyTriangle(const UVLayerMesh& layer, unsigned eID)
{
    unsigned nEdgeV[2];
    unsigned nEdgeT[2];
    layer.GetEdge(eID, nEdgeV, nEdgeT);
    return nEdgeT[0] != IMesh::InvalidID ? nEdgeT[0] : nEdgeT[1];
}

}  // namespace

// ---- The layer side of each edit ------------------------------------------------------

bool UVLayerMesh::SplitEdge(const EdgeSplitInfo& splitInfo, int nCount, const unsigned uvEdges[2],
                            EdgeSplitInfo* pSplitInfo)
{
    if (nCount == 0) {
        return true;  // no UVs along the edge
    }
    if (nCount < 0 || nCount > 2 || uvEdges == nullptr) {
        lgASSERT(false);
        return false;
    }
    // Every split below is given exactly two ids: a layer edge with one
    // triangle uses the first, one with two triangles both. An InvalidID where
    // a triangle needs an id makes the split refuse before changing anything.
    const bool bBaseBoundary = splitInfo.origT.size() < 2 || splitInfo.origT[1] == InvalidID;

    if (nCount == 1 && bBaseBoundary) {
        EdgeSplitInfo localSplits[2];
        if (pSplitInfo == nullptr) {
            pSplitInfo = localSplits;
        }
        const unsigned nNewIDs[2] = {splitInfo.newT.empty() ? InvalidID : splitInfo.newT[0], InvalidID};
        const bool bOK = VFTriangleMesh::SplitEdge(uvEdges[0], &pSplitInfo[0], true, nNewIDs);
        if (bOK) {
            lgASSERT_AS(pSplitInfo[0].newT.size() == 2 && splitInfo.newT[0] == pSplitInfo[0].newT[0] &&
                                    pSplitInfo[0].newT[1] == IMesh::InvalidID,
                                "splitInfo.newT[0] == pSplitInfo[0].newT[0] && pSplitInfo[0].newT[1] == IMesh::InvalidID");
        }
        return bOK;
    }

    if (nCount == 1) {
        if (!IsEdge(uvEdges[0])) {
            lgASSERT(IsEdge(uvEdges[0]));
            return false;
        }
        unsigned nNewIDs[2] = {InvalidID, InvalidID};
        unsigned nEdgeV[2];
        unsigned nEdgeT[2];
        GetEdge(uvEdges[0], nEdgeV, nEdgeT);
        if (IsTriangle(nEdgeT[0]) && IsTriangle(nEdgeT[1])) {
            // Interior in the layer as well: the layer's split cuts its two
            // triangles in ascending order, as the base split did.
            if (IsNonManifold(uvEdges[0])) {
                lgASSERT(! IsNonManifold(uvEdges[0]));
                return false;
            }
            nNewIDs[0] = NewTriangleFor(splitInfo, std::min(nEdgeT[0], nEdgeT[1]));
            nNewIDs[1] = NewTriangleFor(splitInfo, std::max(nEdgeT[0], nEdgeT[1]));
        } else {
            nNewIDs[0] = NewTriangleFor(splitInfo, OnlyTriangle(*this, uvEdges[0]));
        }
        return VFTriangleMesh::SplitEdge(uvEdges[0], pSplitInfo != nullptr ? &pSplitInfo[0] : nullptr, true,
                                         nNewIDs);
    }

    // A seam: each side's layer edge is a boundary edge with one triangle,
    // whose new half takes the id of the base triangle cut from it.
    lgASSERT(IsBoundaryEdge(uvEdges[0]));
    lgASSERT(IsBoundaryEdge(uvEdges[1]));
    bool bAllOK = true;
    for (int k = 0; k < 2; ++k) {
        if (!IsEdge(uvEdges[k])) {
            bAllOK = false;
            continue;
        }
        const unsigned nNewIDs[2] = {NewTriangleFor(splitInfo, OnlyTriangle(*this, uvEdges[k])), InvalidID};
        const bool bOK =
            VFTriangleMesh::SplitEdge(uvEdges[k], pSplitInfo != nullptr ? &pSplitInfo[k] : nullptr, true, nNewIDs);
        bAllOK = bOK && bAllOK;
    }
    return bAllOK;
}

bool UVLayerMesh::FlipEdge(const EdgeNbrhood& flipInfo)
{
    lgASSERT_AS(IsTriangle(flipInfo.tEdge[0]), "IsTriangle( flipInfo.origT[0] )");
    lgASSERT_AS(IsTriangle(flipInfo.tEdge[1]), "IsTriangle( flipInfo.origT[1] )");
    unsigned vA = InvalidID;
    unsigned vB = InvalidID;
    if (!FindSharedEdge(flipInfo.tEdge[0], flipInfo.tEdge[1], vA, vB)) {
        return false;  // a seam in this layer: the two sides cannot swap diagonals
    }
    const unsigned eID = FindEdge(vA, vB);
    lgASSERT(ValidE(eID));
    if (!ValidE(eID)) {
        return false;
    }
    // Both flips keep the two triangle ids and rebuild each triangle from the
    // same corner positions, so the corners keep matching the base triangles.
    return VFTriangleMesh::FlipEdge(eID, nullptr);
}

bool UVLayerMesh::CanCollapseEdge(const EdgeCollapseInfo& collapseInfo, std::vector<unsigned>& uvEdges) const
{
    uvEdges.clear();
    for (size_t i = 0; i + 1 < collapseInfo.vIncidentTriangles.size(); ++i) {
        lgASSERT(collapseInfo.vIncidentTriangles[i] < collapseInfo.vIncidentTriangles[i+1]);
    }

    // Positions in vIncidentTriangles (0: T0, 1: T1) of the triangles this layer has.
    size_t nPresent[2] = {0, 0};
    size_t j = 0;
    for (size_t i = 0; i < collapseInfo.vIncidentTriangles.size(); ++i) {
        if (IsTriangle(collapseInfo.vIncidentTriangles[i])) {
            if (j < 2) {
                nPresent[j] = i;
            }
            ++j;
        }
    }
    lgASSERT(j < 3);
    if (j == 0) {
        return true;  // nothing of the edge in this layer
    }

    auto CanCollapse = [&](unsigned eID) {
        return VFTriangleMesh::CanCollapseEdge(eID, nullptr, collapseInfo.bAllowBoundary);
    };
    auto CornerEdge = [&](size_t nPosition) { return IncidentCornerEdge(*this, collapseInfo, nPosition); };

    if (j >= 2) {
        unsigned vA = InvalidID;
        unsigned vB = InvalidID;
        if (FindSharedEdge(collapseInfo.vIncidentTriangles[nPresent[0]], collapseInfo.vIncidentTriangles[nPresent[1]],
                           vA, vB)) {
            // One layer edge inside a chart.
            const unsigned eID = FindEdge(vA, vB);
            lgASSERT(ValidE(eID));
            if (!CanCollapse(eID)) {
                return false;
            }
            uvEdges.push_back(eID);
            return true;
        }
        // A seam: each side collapses its own layer edge.
        const unsigned eID = CornerEdge(nPresent[0]);
        lgASSERT(ValidE(eID));
        const unsigned eOtherEdgeID = CornerEdge(nPresent[1]);
        lgASSERT(ValidE(eOtherEdgeID));
        if (!CanCollapse(eID) || !CanCollapse(eOtherEdgeID)) {
            return false;
        }
        uvEdges.push_back(eID);
        uvEdges.push_back(eOtherEdgeID);
        return true;
    }

    const unsigned eID = CornerEdge(nPresent[0]);
    lgASSERT(ValidE(eID));
    if (!CanCollapse(eID)) {
        return false;
    }
    uvEdges.push_back(eID);
    return true;
}

void UVLayerMesh::CollapseEdges(const EdgeCollapseInfo& collapseInfo, const std::vector<unsigned>& uvEdges)
{
    // The record's incident triangles and corner pairs pick, in each layer
    // triangle, the UV vertex at the corner of the surviving base vertex; a
    // seam side is matched to its own incident triangle by id.
    for (size_t i = 0; i < uvEdges.size(); ++i) {
        unsigned eID = uvEdges[i];
        if (i > 0) {
            // Where a seam ends inside a chart, the two sides' layer edges end
            // in one UV vertex. When the first side keeps its other end, the
            // collapse re-wires the second side's triangle: its layer edge now
            // joins other UV vertices, under an id of its own, and the listed
            // id may already name another edge. So the edge is looked up
            // again from the corners of the incident triangle that is left.
            size_t nLeft = 0;
            size_t nPosition = 0;
            for (size_t p = 0; p < 2 && p < collapseInfo.vIncidentTriangles.size(); ++p) {
                if (IsTriangle(collapseInfo.vIncidentTriangles[p])) {
                    ++nLeft;
                    nPosition = p;
                }
            }
            if (nLeft == 1) {
                eID = IncidentCornerEdge(*this, collapseInfo, nPosition);
            }
        }
        VFTriangleMesh::CollapseEdge(eID, nullptr, nullptr, collapseInfo.bAllowBoundary, &collapseInfo);
    }
}

// ---- The order of a base edit and its layer edits ------------------------------------------

bool UVLayerEditMirror::SplitEdge(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, unsigned eID,
                                  bool bAllowBoundary, VFTriangleMesh::EdgeSplitInfo* pInfo)
{
    // The layers follow only the edge's two triangle slots: a non-manifold
    // edge's further triangles would be cut in the base mesh alone.
    if (!mesh.IsEdge(eID) || mesh.IsNonManifold(eID)) {
        return false;
    }
    unsigned nEdgeV[2];
    unsigned nEdgeT[2];
    mesh.GetEdge(eID, nEdgeV, nEdgeT);

    // Before the base split: afterwards the edge's triangles no longer hold it.
    std::vector<int> vCounts(vLayers.size(), 0);
    std::vector<std::array<unsigned, 2>> vUVEdges(vLayers.size());
    for (size_t i = 0; i < vLayers.size(); ++i) {
        lgASSERT(vLayers[i]->GetBaseMesh() == &mesh);
        vCounts[i] = vLayers[i]->GetUVEdges(nEdgeT[0], nEdgeT[1], nEdgeV[0], nEdgeV[1], vUVEdges[i].data());
    }

    VFTriangleMesh::EdgeSplitInfo localInfo;
    VFTriangleMesh::EdgeSplitInfo& info = pInfo != nullptr ? *pInfo : localInfo;
    if (!mesh.SplitEdge(eID, &info, bAllowBoundary)) {
        return false;
    }
    bool bAllOK = true;
    for (size_t i = 0; i < vLayers.size(); ++i) {
        VFTriangleMesh::EdgeSplitInfo layerSplits[2];
        const bool bOK = vLayers[i]->SplitEdge(info, vCounts[i], vUVEdges[i].data(), layerSplits);
        lgASSERT(bOK);
        bAllOK = bOK && bAllOK;
    }
    return bAllOK;
}

bool UVLayerEditMirror::CanFlipInLayers(const std::vector<UVLayerMesh*>& vLayers, unsigned t0, unsigned t1)
{
    for (const UVLayerMesh* pLayer : vLayers) {
        const bool bHas0 = pLayer->IsTriangle(t0);
        const bool bHas1 = pLayer->IsTriangle(t1);
        if (!bHas0 && !bHas1) {
            continue;  // the flip does not concern this layer
        }
        // With one triangle only, the layer triangle would keep corners that
        // no longer match its re-wired base triangle.
        unsigned vA = IMesh::InvalidID;
        unsigned vB = IMesh::InvalidID;
        if (bHas0 != bHas1 || !pLayer->FindSharedEdge(t0, t1, vA, vB)) {
            return false;
        }
    }
    return true;
}

bool UVLayerEditMirror::FlipEdge(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, unsigned eID)
{
    if (!mesh.IsEdge(eID)) {
        return false;
    }
    VFTriangleMesh::EdgeNbrhood nbrhood;
    if (!mesh.GetEdgeNbrhood(eID, nbrhood) || !CanFlipInLayers(vLayers, nbrhood.tEdge[0], nbrhood.tEdge[1])) {
        return false;
    }
    if (!mesh.FlipEdge(eID, &nbrhood)) {
        return false;
    }
    bool bAllOK = true;
    for (UVLayerMesh* pLayer : vLayers) {
        if (!pLayer->IsTriangle(nbrhood.tEdge[0]) && !pLayer->IsTriangle(nbrhood.tEdge[1])) {
            continue;
        }
        const bool bOK = pLayer->FlipEdge(nbrhood);
        lgASSERT(bOK);
        bAllOK = bOK && bAllOK;
    }
    return bAllOK;
}

bool UVLayerEditMirror::CollapseEdge(VFTriangleMesh& mesh, const std::vector<UVLayerMesh*>& vLayers, unsigned eID,
                                     const VFTriangleMesh::EdgeCollapseInfo& info)
{
    if (!mesh.IsEdge(eID) || mesh.IsNonManifold(eID)) {
        return false;
    }
    // The layers find their edges through the record's triangles: it must
    // describe this edge.
    unsigned nEdgeV[2];
    unsigned nEdgeT[2];
    mesh.GetEdge(eID, nEdgeV, nEdgeT);
    const bool bRecordMatchesEdge = info.vIncidentTriangles.size() >= 2 &&
                                    info.vIncidentTriangles[0] == std::min(nEdgeT[0], nEdgeT[1]) &&
                                    info.vIncidentTriangles[1] == std::max(nEdgeT[0], nEdgeT[1]);
    lgASSERT(bRecordMatchesEdge);
    if (!bRecordMatchesEdge || !mesh.CanCollapseEdge(eID, &info, info.bAllowBoundary)) {
        return false;
    }

    // Every layer is asked before anything changes.
    std::vector<std::vector<unsigned>> vUVEdges(vLayers.size());
    for (size_t i = 0; i < vLayers.size(); ++i) {
        if (!vLayers[i]->CanCollapseEdge(info, vUVEdges[i])) {
            return false;
        }
    }

    unsigned vRemoved = IMesh::InvalidID;
    unsigned vKept = IMesh::InvalidID;
    mesh.CollapseEdge(eID, &vRemoved, &vKept, info.bAllowBoundary, &info);
    // A collapse that would duplicate a triangle stops short and changes nothing.
    if (vRemoved == IMesh::InvalidID || mesh.IsVertex(vRemoved)) {
        return false;
    }
    for (size_t i = 0; i < vLayers.size(); ++i) {
        vLayers[i]->CollapseEdges(info, vUVEdges[i]);
    }
    return true;
}

}  // namespace xgm

/*
 * Welds the open edges of two regions where they lie close together and draws those left open as
 * blue lines. InitializeEditROI gathers each region's open edges; ApplyEdit for region 1 appends
 * region 0's mesh, finds both edge sets in the combined mesh and hands them to WeldBoundaryEdges.
 * Region 0 must be edited first, because region 1's edit takes over its mesh and then empties it.
 * The edges still open afterwards are kept in m_vOpenEdges, which both preview methods read.
 */
#include "Operators/BoundaryStitcher.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <map>

#include "Core/MeshToolsAssert.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"

namespace xgm {

namespace {

float Distance(const VFTriangleMesh& mesh, unsigned a, unsigned b)
{
    return (mesh.GetVertexRef(a) - mesh.GetVertexRef(b)).Length();
}

// The pair (x, y) disagrees with a weld already planned.
bool Conflicts(const std::map<unsigned, unsigned>& weldMap, unsigned x, unsigned y)
{
    // The map holds each weld in both directions, so a partner already taken is found from either
    // end. With 3 and 9 paired, (3, 9) passes again, while (3, 8) and (4, 9) conflict.
    const auto itX = weldMap.find(x);
    if (itX != weldMap.end() && itX->second != y) {
        return true;
    }
    const auto itY = weldMap.find(y);
    return itY != weldMap.end() && itY->second != x;
}

}  // namespace

BoundaryStitcher::BoundaryStitcher() = default;

BoundaryStitcher::~BoundaryStitcher() = default;

void BoundaryStitcher::SetTolerance(float fTolerance)
{
    // A NaN would pass or fail every distance test depending on how it is
    // written; a negative tolerance welds nothing but coincident ends.
    if (std::isnan(fTolerance)) {
        return;
    }
    // A tolerance of -1 is stored as 0, and the inclusive test in WeldBoundaryEdges still accepts
    // a distance of exactly 0.
    m_fTolerance = std::max(fTolerance, 0.0f);
    InvalidateEdit();
}

void BoundaryStitcher::ResetParameters()
{
    m_fTolerance = DefaultTolerance;
}

// Scales with the shortest open edge of the regions, measured on the ROIMeshes. It relies on the
// edge sets InitializeEditROI fills; without any usable edge the result is 0.
float BoundaryStitcher::CrackTolerance() const
{
    float fShortest = FLT_MAX;
    for (size_t k = 0; k < m_vBoundaryEdges.size() && k < m_vROIs.size(); ++k) {
        const VFTriangleMesh& roiMesh = m_vROIs[k].ROIMesh;
        for (unsigned eID : m_vBoundaryEdges[k]) {
            if (!roiMesh.IsEdge(eID)) {
                continue;
            }
            unsigned v[2];
            roiMesh.GetEdgeV(eID, v);
            const float fLength = Distance(roiMesh, v[0], v[1]);
            // A zero-length edge is passed over, as it would pull the tolerance down to 0. Lengths
            // 0, 0.5 and 2 give CrackToleranceFraction times 0.5.
            if (fLength > 0.0f) {
                fShortest = std::min(fShortest, fLength);
            }
        }
    }
    return fShortest < FLT_MAX ? CrackToleranceFraction * fShortest : 0.0f;
}

void BoundaryStitcher::ResizeROIData(unsigned nCount)
{
    // Cleared first because resizing alone would keep old sets in the slots that remain, and
    // InitializeEditROI only adds to them.
    m_vBoundaryEdges.clear();
    m_vBoundaryEdges.resize(nCount);
}

// Succeeds even when the region has no open edge; its set then stays empty and the weld finds
// nothing to pair.
bool BoundaryStitcher::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    const ROI& roi = m_vROIs[nROI];
    std::set<unsigned>& sEdges = m_vBoundaryEdges[nROI];
    for (const ROILoop& loop : roi.vLoops) {
        ForEachOpenLoopEdge(roi, loop, [&sEdges](unsigned, unsigned eID) { sEdges.insert(eID); });
    }
    return true;
}

// Region 0 only gets its normals here. All the joining happens in the call for region 1.
bool BoundaryStitcher::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    VFTriangleMesh& E = eroi.EditMesh;
    if (nROI == 1) {
        // Map and open edges are reset before the early return, so a refused edit leaves no
        // results of an earlier one behind.
        m_FirstToSecondMap = IDMap(m_FirstToSecondMap.GetMode());
        m_vOpenEdges.clear();
        if (!FirstRegionReady()) {
            return false;
        }
        AppendFirstRegion();
        // Both edge sets as edges of E, found through their vertices (the
        // region meshes keep their vertex ids in the EditMeshes).
        std::set<unsigned> sA, sB;
        for (unsigned k = 0; k < 2; ++k) {
            const VFTriangleMesh& roiMesh = m_vROIs[k].ROIMesh;
            for (unsigned eID : m_vBoundaryEdges[k]) {
                unsigned edgeV[2] = {IMesh::InvalidID, IMesh::InvalidID};
                if (roiMesh.IsEdge(eID)) {
                    roiMesh.GetEdgeV(eID, edgeV);
                }
                if (k == 0) {
                    // Appending gave region 0's vertices new ids in E, whereas region 1's ids
                    // still hold.
                    for (unsigned& v : edgeV) {
                        v = v == IMesh::InvalidID ? v : m_FirstToSecondMap.GetNew(v);
                    }
                }
                fcASSERT_AS(edgeV[0] != IMesh::InvalidID && edgeV[1] != IMesh::InvalidID,
                            "edgeV[0] != IMesh::InvalidID && edgeV[1] != IMesh::InvalidID");
                if (edgeV[0] == IMesh::InvalidID || edgeV[1] == IMesh::InvalidID) {
                    continue;
                }
                const unsigned eNew = E.FindEdge(edgeV[0], edgeV[1]);
                fcASSERT_AS(eNew != IMesh::InvalidID, "eNew != IMesh::InvalidID");
                if (eNew == IMesh::InvalidID) {
                    continue;
                }
                // Region 1's edges go into sA and region 0's into sB. The weld merges the sB
                // vertex into the sA vertex, so region 1's ids are the ones that survive.
                fcASSERT_AS(E.IsBoundaryEdge(eNew), "eroi.EditMesh.IsBoundaryEdge(eNew)");
                (k == 0 ? sB : sA).insert(eNew);
            }
        }
        WeldBoundaryEdges(E, sA, sB, m_fTolerance, &m_vOpenEdges);
        // The triangles now live in E. The mesh may be emptied only after AppendFirstRegion has
        // read it.
        m_vEditedROIs[0].EditMesh.Clear(true);
    }
    // Comes after the weld, so that merged vertices get normals from the triangles of both bands.
    MeshUtils::EstimateNormals(E, 1, false);
    return true;
}

// Plans all welds on the unmerged mesh, then merges, so that no merge shifts the distances of a
// later choice. Edges of sA are served in ascending id order and earlier welds win. The edge ids
// must be valid in the mesh. Open edges are added to the caller's list, while pWelds is
// overwritten.
void BoundaryStitcher::WeldBoundaryEdges(VFTriangleMesh& mesh, const std::set<unsigned>& sA,
                                         const std::set<unsigned>& sB, float fTolerance,
                                         std::vector<unsigned>* pOpenEdges, std::vector<WeldRecord>* pWelds)
{
    std::map<unsigned, unsigned> weldMap;
    std::vector<WeldRecord> vWelds;
    for (unsigned eA : sA) {
        unsigned a[2];
        mesh.GetEdgeV(eA, a);
        float fBestSum = FLT_MAX;
        float fBestMin = FLT_MAX;
        WeldRecord best{eA, IMesh::InvalidID, a[0], IMesh::InvalidID, a[1], IMesh::InvalidID};
        for (unsigned eB : sB) {
            unsigned b[2];
            mesh.GetEdgeV(eB, b);
            const float d00 = Distance(mesh, a[0], b[0]);
            const float d01 = Distance(mesh, a[0], b[1]);
            // Gives a[0] the nearer end of the other edge and a[1] the one left over. With
            // distances 3 to b[0] and 1 to b[1], a[0] pairs with b[1] and a[1] with b[0].
            const bool bStraight = d01 > d00;
            const unsigned p0 = bStraight ? b[0] : b[1];
            const unsigned p1 = bStraight ? b[1] : b[0];
            const float d0 = bStraight ? d00 : d01;
            const float d1 = Distance(mesh, a[1], p1);
            const float fSum = d0 + d1;
            // The sum picks the partner, but the smaller end distance decides whether to weld.
            // Ends 0.1 and 0.9 apart sum to 1.0 and still weld at tolerance 0.2, closing the wide
            // end too. On equal sums the lower edge id stays.
            if (fSum < fBestSum) {
                fBestSum = fSum;
                fBestMin = d1 < d0 ? d1 : d0;
                best.nEdgeB = eB;
                best.b0 = p0;
                best.b1 = p1;
            }
        }
        // One end pair within the tolerance is enough.
        if (best.nEdgeB == IMesh::InvalidID || !(fBestMin <= fTolerance)) {
            continue;
        }
        // One conflicting end drops the whole weld, and the second-best edge is not tried. After
        // (1, 2) is paired with (11, 12), edge (2, 3) may take (12, 13), since both pair 2 with
        // 12, but not (13, 14).
        if (Conflicts(weldMap, best.a0, best.b0) || Conflicts(weldMap, best.a1, best.b1)) {
            continue;
        }
        DebugPrintf("Weld edge %d to %d, pairs [%d,%d] and [%d,%d], mindist %f, sumdist %f\n",
                    static_cast<int>(best.nEdgeA), static_cast<int>(best.nEdgeB), static_cast<int>(best.a0),
                    static_cast<int>(best.b0), static_cast<int>(best.a1), static_cast<int>(best.b1),
                    static_cast<double>(fBestMin), static_cast<double>(fBestSum));
        weldMap[best.a0] = best.b0;
        weldMap[best.b0] = best.a0;
        weldMap[best.a1] = best.b1;
        weldMap[best.b1] = best.a1;
        vWelds.push_back(best);
    }
    // The edges' vertex pairs before the merges: the merges re-create the
    // edges around a merged vertex, so an edge id may afterwards name another
    // edge.
    std::vector<std::array<unsigned, 2>> vPairs;
    for (const std::set<unsigned>* pSet : {&sA, &sB}) {
        for (unsigned eID : *pSet) {
            unsigned v[2];
            mesh.GetEdgeV(eID, v);
            vPairs.push_back({v[0], v[1]});
        }
    }
    std::map<unsigned, unsigned> mergedInto;
    for (const WeldRecord& weld : vWelds) {
        for (const auto& pair : {std::make_pair(weld.a0, weld.b0), std::make_pair(weld.a1, weld.b1)}) {
            // Neighbouring welds share a vertex pair, so the second one finds that vertex already
            // merged and skips it.
            if (pair.first != pair.second && mesh.IsVertex(pair.first) && mesh.IsVertex(pair.second)) {
                mesh.MergeVertices(pair.first, pair.second);
                mergedInto[pair.second] = pair.first;
            }
        }
    }
    if (pOpenEdges != nullptr) {
        // Follows the merges to the vertex that remains. With 12 merged into 2 and 13 into 3, the
        // old edge (12, 13) is looked up as (2, 3).
        auto Survivor = [&mergedInto](unsigned v) {
            for (auto it = mergedInto.find(v); it != mergedInto.end(); it = mergedInto.find(v)) {
                v = it->second;
            }
            return v;
        };
        for (const auto& pair : vPairs) {
            const unsigned eID = mesh.FindEdge(Survivor(pair[0]), Survivor(pair[1]));
            // Both edges of a welded pair now lead to the same edge, which is no longer a boundary
            // edge once a triangle lies on each side. The search keeps an edge that is still open
            // from being listed twice.
            if (eID != IMesh::InvalidID && mesh.IsBoundaryEdge(eID) &&
                std::find(pOpenEdges->begin(), pOpenEdges->end(), eID) == pOpenEdges->end()) {
                pOpenEdges->push_back(eID);
            }
        }
    }
    if (pWelds != nullptr) {
        *pWelds = vWelds;
    }
}

void BoundaryStitcher::GetPreviewGeometry(std::vector<EditPreview>& vPreviews)
{
    BoundaryPairMeshEdit::GetPreviewGeometry(vPreviews);
    // The lines go into region 1's preview, so nothing is added unless the base delivered exactly
    // two.
    if (!ResultReady() || vPreviews.size() != 2 || m_vOpenEdges.empty()) {
        return;
    }
    const VFTriangleMesh& E = m_vEditedROIs[1].EditMesh;
    GeometryBuffer::SegmentList& segments = vPreviews[1].Geometry.AppendLineSegments();
    segments.Color = Wm4::Vector4f(0.0f, 0.0f, 1.0f, 1.0f);
    segments.fWidth = 2.0f;
    for (unsigned eID : m_vOpenEdges) {
        if (E.IsEdge(eID)) {
            unsigned v[2];
            E.GetEdgeV(eID, v);
            segments.vPoints.push_back(E.GetVertexRef(v[0]));
            segments.vPoints.push_back(E.GetVertexRef(v[1]));
        }
    }
}

void BoundaryStitcher::DrawResultPreview()
{
    // Indexed without a test because AppendPreviewMeshes calls this only after ResultReady.
    const VFTriangleMesh& E = m_vEditedROIs[1].EditMesh;
    IGLApi& gl = GL();
    // Saves the enable flags and line state, so the lighting and width changes end with PopAttrib.
    gl.PushAttrib(GL_ENABLE_BIT | GL_LINE_BIT);
    gl.Disable(GL_LIGHTING);
    gl.LineWidth(2.0f);
    gl.Color4f(0.0f, 0.0f, 1.0f, 0.0f);
    gl.Begin(GL_LINES);
    for (unsigned eID : m_vOpenEdges) {
        // An edge is skipped as a whole, since GL_LINES pairs vertices in order and a single
        // missing one would shift all later lines.
        if (!E.IsEdge(eID)) {
            continue;
        }
        unsigned v[2];
        E.GetEdgeV(eID, v);
        for (unsigned vID : v) {
            const Wm4::Vector3f& p = E.GetVertexRef(vID);
            gl.Vertex3f(p.X(), p.Y(), p.Z());
        }
    }
    gl.End();
    gl.PopAttrib();
}

}  // namespace xgm

/*
 * Builds a displaced copy of each selected region and appends it to that region's edit mesh.
 * ResizeROIData makes one ExtractROI per region, InitializeEditROI fills it with ids, edge length,
 * normal and centroid, and ApplyEdit combines these with the stored offset and modes to place the
 * copy. The ids ApplyEdit leaves in vNewTriangles feed GetOutputTriangles and UpdateUVMaterial, so
 * both need it to have run. The setters and InitializeParameters only store values and call
 * InvalidateEdit.
 */
#include "Operators/SurfaceExtractor.h"

#include <cfloat>
#include <cmath>

#include "Core/MeshToolsAssert.h"
#include "Operators/IPreviewMeshSink.h"
#include "base/DebugAssert.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/MaterialUtils.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/UVLayerMeshUtils.h"

namespace xgm {

void SurfaceExtractor::SetOffset(float fOffset)
{
    // A non-finite distance would poison every position; the value is kept.
    if (std::isfinite(fOffset)) {
        m_fOffset = fOffset;
    }
    // Called for a refused value too; none of the setters compares old and new values.
    InvalidateEdit();
}

void SurfaceExtractor::SetDirectionMode(int nMode, const Wm4::Vector3f& vDirection)
{
    m_nDirectionMode = nMode;
    // Kept at the length given, so in mode 3 that length scales the move: (0, 0, 2) with offset
    // 0.5 moves a vertex by 1. No other mode reads it.
    m_vDirection = vDirection;
    InvalidateEdit();
}

void SurfaceExtractor::SetEndMode(int nMode, const Frame3f& endFrame)
{
    m_nEndMode = nMode;
    m_endFrame = endFrame;
    InvalidateEdit();
}

// Averages the lengths InitializeEditROI measured, each region counting once whatever its size, so
// the regions must be set up first.
void SurfaceExtractor::InitializeParameters()
{
    if (!m_vExtractROIs.empty()) {
        double dSum = 0.0;
        for (const ExtractROI& extroi : m_vExtractROIs) {
            dSum += extroi.fMeanEdgeLength;
        }
        m_fMeanEdgeLength = static_cast<float>(dSum / static_cast<double>(m_vExtractROIs.size()));
        // Rounds to thousandths, a fraction up to 0.49 going down: a mean of 0.1234 gives 246.8 -
        // 0.49 = 246.31, ceiling 247, offset 0.247; a mean of 0.1231 gives 245.71 and 0.246.
        m_fOffset = static_cast<float>(std::ceil(2.0 * static_cast<double>(m_fMeanEdgeLength) * 1000.0 - 0.49) / 1000.0);
    }
    m_nDirectionMode = 2;
    m_nEndMode = 0;
    InvalidateEdit();
}

bool SurfaceExtractor::FinalizeEdit(unsigned /*nROI*/)
{
    return true;
}

void SurfaceExtractor::AppendPreviewMeshes(IPreviewMeshSink& sink)
{
    if (!Validate(false)) {
        MultiComponentMeshEdit::AppendPreviewMeshes(sink);
        return;
    }
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        // A region with no entry in either per-region list is shown as unedited instead of being
        // indexed out of range.
        const bool bEdited = m_vROIs[i].bValid && i < m_vEditedROIs.size() && m_vEditedROIs[i].bEdited &&
                             i < m_vExtractROIs.size();
        if (bEdited) {
            sink.AddPreviewMesh(&m_vROIs[i].ROIMesh, 0, 0, true);
            sink.AddPreviewMesh(&m_vExtractROIs[i].extractMesh, 2, 0, true);
        } else {
            sink.AddPreviewMesh(&m_vROIs[i].ROIMesh, 3, 0, true);
        }
    }
}

void SurfaceExtractor::ResizeROIData(unsigned nCount)
{
    // Resizing alone would keep existing entries, with their loops and copies from the earlier
    // regions.
    m_vExtractROIs.clear();
    m_vExtractROIs.resize(nCount);
}

bool SurfaceExtractor::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    ExtractROI& extroi = m_vExtractROIs[nROI];
    const ComponentInfo& component = m_vComponents[nROI];
    const ROI& roi = m_vROIs[nROI];

    // Loops and whether the region is a whole open sheet.
    extroi.vLoops = component.vLoops;
    extroi.vCopyLoops.assign(extroi.vLoops.size(), std::vector<unsigned>());
    // Must come before the loop below rewrites vLoops from surface ids to ROIMesh ids, because the
    // test is about the surface's boundary.
    extroi.bOpenPatch = LoopsAreMeshBoundary(extroi.vLoops);

    extroi.vTriangles = ROITrianglesOf(component, roi);

    // Mean boundary edge length: the last loop's.
    if (extroi.vLoops.empty()) {
        float fMin = 0.0f, fMax = 0.0f;
        MeshUtils::GetEdgeLengthStatistics(roi.ROIMesh, fMin, fMax, extroi.fMeanEdgeLength);
    }
    for (ROILoop& loop : extroi.vLoops) {
        for (unsigned& vID : loop.vLoop) {
            vID = roi.ROIVertexMap.GetNew(vID);
        }
        extroi.fMeanEdgeLength = 0.0f;
        const size_t n = loop.vLoop.size();
        double dSum = 0.0;
        // The modulo adds the closing edge from the last vertex back to the first. An edge with an
        // end missing from ROIMesh adds no length but still counts in n.
        for (size_t j = 0; j < n; ++j) {
            const unsigned a = loop.vLoop[j], b = loop.vLoop[(j + 1) % n];
            if (roi.ROIMesh.IsVertex(a) && roi.ROIMesh.IsVertex(b)) {
                dSum += (roi.ROIMesh.GetVertexRef(a) - roi.ROIMesh.GetVertexRef(b)).Length();
            }
        }
        if (n > 0) {
            extroi.fMeanEdgeLength = static_cast<float>(dSum / static_cast<double>(n));
        }
    }

    // Area-weighted centroid and normal.
    Wm4::Vector3d vCornerSum = Wm4::Vector3d::ZERO, vNormalSum = Wm4::Vector3d::ZERO;
    double dWeight = 0.0;
    for (unsigned tID : extroi.vTriangles) {
        Wm4::Vector3d v[3];
        roi.ROIMesh.GetTriVertices(tID, v);
        Wm4::Vector3d vCross = (v[1] - v[0]).Cross(v[2] - v[0]);
        const double dLength = vCross.Length();
        const double dArea = 0.5 * dLength;
        const Wm4::Vector3d vN = dLength > 0.0 ? vCross / dLength : Wm4::Vector3d::ZERO;
        // Three corners per triangle are summed, hence the weight of 3 x area. For (0,0,0),
        // (3,0,0), (0,3,0) the area is 4.5, the sum (13.5, 13.5, 0) and the weight 13.5, which
        // gives (1, 1, 0).
        vCornerSum += (v[0] + v[1] + v[2]) * dArea;
        vNormalSum += vN * dArea;
        dWeight += 3.0 * dArea;
    }
    const double dNormalLength = vNormalSum.Length();
    vNormalSum = dNormalLength > 1e-12 ? vNormalSum / dNormalLength : Wm4::Vector3d::ZERO;
    // Opposing normals can cancel, as on a closed region, and degenerate triangles add none; the
    // length is then 0 and Z stands in, so mode 2 has a unit direction to use.
    if (std::fabs(vNormalSum.SquaredLength() - 1.0) > 1e-5) {
        vNormalSum = Wm4::Vector3d::UNIT_Z;
    }
    extroi.vNormal = Wm4::Vector3f(static_cast<float>(vNormalSum.X()), static_cast<float>(vNormalSum.Y()),
                                   static_cast<float>(vNormalSum.Z()));
    if (dWeight == 0.0) {
        extroi.vCentroid = Wm4::Vector3f(FLT_MAX, FLT_MAX, FLT_MAX);
    } else {
        const Wm4::Vector3d vC = vCornerSum / dWeight;
        extroi.vCentroid =
            Wm4::Vector3f(static_cast<float>(vC.X()), static_cast<float>(vC.Y()), static_cast<float>(vC.Z()));
    }
    return true;
}

// Only the default case depends on the triangle. In the other modes all triangles at a vertex
// propose the same place, so the averaging in ApplyEdit changes nothing beyond rounding.
Wm4::Vector3f SurfaceExtractor::TriangleDirection(const VFTriangleMesh& mesh, unsigned tID,
                                                  const ExtractROI& extroi) const
{
    switch (m_nDirectionMode) {
    case 2:
        return extroi.vNormal;
    case 3:
        return m_vDirection;
    case 4:
        return Wm4::Vector3f::UNIT_X;
    case 5:
        return Wm4::Vector3f::UNIT_Y;
    case 6:
        return Wm4::Vector3f::UNIT_Z;
    default:
        return mesh.GetTriNormal(tID);
    }
}

void SurfaceExtractor::MoveCorners(Wm4::Vector3f vCorners[3], const Wm4::Vector3f& vDirection,
                                   const ExtractROI& extroi) const
{
    const float fDirLengthSq = vDirection.SquaredLength();
    // A zero direction has no plane to lay the copy on: it is moved (by nothing).
    if (m_nEndMode == 1 && m_nDirectionMode >= 2 && fDirLengthSq > 0.0f) {
        const Wm4::Vector3f vOrigin = extroi.vCentroid + vDirection * m_fOffset;
        for (int j = 0; j < 3; ++j) {
            // Slides the corner along the direction until it meets the plane; dividing by the
            // squared length makes this exact for directions that are not unit length. With
            // direction (0, 0, 2), offset 0.5 and centroid z = 1, the plane is at z = 2; a corner
            // at z = 0 gets t = 2 x 2 / 4 = 1 and lands on 2.
            const float t = (vOrigin - vCorners[j]).Dot(vDirection) / fDirLengthSq;
            vCorners[j] += vDirection * t;
        }
        return;
    }
    for (int j = 0; j < 3; ++j) {
        vCorners[j] += vDirection * m_fOffset;
    }
}

bool SurfaceExtractor::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    ExtractROI& extroi = m_vExtractROIs[nROI];
    VFTriangleMesh& mesh = eroi.EditMesh;

    // End mode 2 is not one the tool offers: it moves like end mode 0.
    if (m_nEndMode == 2) {
        lgDebugBreak();
    }
    // Every corner's move, summed per vertex.
    const unsigned nMaxVertex = mesh.GetMaxVertexID();
    // Scratch indexed by vertex id and shared by all regions, so two regions must not be applied
    // at the same time on one object.
    m_vMovedPositions.assign(nMaxVertex, Wm4::Vector3f::ZERO);
    std::vector<float> vCounts(nMaxVertex, 0.0f);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned tID = *it;
        const Wm4::Vector3f vDirection = TriangleDirection(mesh, tID, extroi);
        Wm4::Vector3f vCorners[3];
        mesh.GetTriVertices(tID, vCorners);
        MoveCorners(vCorners, vDirection, extroi);
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            // Each triangle counts once, whatever its area. With own normals X and Z meeting at a
            // vertex and offset 1, the average move is (0.5, 0, 0.5), about 0.71 long, so the copy
            // lies closer than the offset at creases.
            m_vMovedPositions[pTri[j]] += vCorners[j];
            vCounts[pTri[j]] += 1.0f;
        }
    }

    std::vector<unsigned> vSourceTriangles;
    // Listed before the insertion, after which the mesh's triangles include the copy's as well.
    if (m_bHaveUVs) {
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            vSourceTriangles.push_back(*it);
        }
    }

    // The displaced copy.
    extroi.extractMesh.Clear(false);
    // The steps below use the mesh's vertex and triangle ids on the copy and as keys of the maps,
    // so they rely on both having the same ids.
    extroi.extractMesh.Copy(mesh, false);
    for (unsigned tID : extroi.vTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            const unsigned vID = pTri[j];
            if (vCounts[vID] > 0.0f) {
                // Written to the copy alone; the region's own vertices keep their positions.
                extroi.extractMesh.SetVertex(vID, m_vMovedPositions[vID] / vCounts[vID]);
            }
        }
    }
    if (m_fOffset < 0.0f) {
        extroi.extractMesh.ReverseOrientation(true);
    }

    // Appended as a separate sheet.
    IDMap vertexMap(IDMap::Sparse);
    IDMap triangleMap(IDMap::Sparse);
    mesh.InsertMeshAtIDs(extroi.extractMesh, vertexMap, &triangleMap, nullptr, nullptr, nullptr, false);
    for (size_t k = 0; k < extroi.vLoops.size(); ++k) {
        std::vector<unsigned>& vCopy = extroi.vCopyLoops[k];
        vCopy.clear();
        for (unsigned vID : extroi.vLoops[k].vLoop) {
            // Order is kept: entry j of the copied loop is the counterpart of entry j of the
            // region's loop.
            vCopy.push_back(vertexMap.GetNew(vID));
        }
    }
    extroi.vNewTriangles.clear();
    for (auto it = extroi.extractMesh.TrianglesBegin(); it != extroi.extractMesh.TrianglesEnd(); ++it) {
        extroi.vNewTriangles.push_back(triangleMap.GetNew(*it));
    }
    if (m_bHaveUVs && nROI < m_vUVROIs.size()) {
        UVLayerMesh& uvMesh = m_vUVROIs[nROI].UVEditMesh;
        std::vector<unsigned> vFrom, vTo;
        for (unsigned tID : vSourceTriangles) {
            const unsigned tNew = triangleMap.GetNew(tID);
            // Triangles without UVs are left out, and both lists grow together so that entry i of
            // vFrom matches entry i of vTo.
            if (uvMesh.IsTriangle(tID) && tNew != IMesh::InvalidID) {
                vFrom.push_back(tID);
                vTo.push_back(tNew);
            }
        }
        if (!vFrom.empty()) {
            // A separate source, because the call writes into uvMesh while it reads the triangles
            // to copy.
            const VFTriangleMesh uvSource(static_cast<const VFTriangleMesh&>(uvMesh));
            UVLayerMeshUtils::CopyTrianglesToMesh(uvSource, uvMesh, vFrom, vTo, nullptr, true);
        }
    }
    // Comes after the insertion so that the appended sheet is part of the mesh it works on.
    MeshUtils::EstimateNormals(mesh, 1, false);
    return true;
}

void SurfaceExtractor::GetOutputTriangles(EditROI& /*eroi*/, unsigned nROI, std::vector<unsigned>& vTriangles)
{
    // Replaces whatever the caller's list held.
    vTriangles = m_vExtractROIs[nROI].vNewTriangles;
}

bool SurfaceExtractor::UpdateUVMaterial(unsigned nROI, SurfaceChange* pChange)
{
    const std::shared_ptr<MaterialSet> pSet = m_pSurface->GetMaterialSet(false);
    if (!pSet) {
        // UVs without materials: nothing to crop.
        return true;
    }
    if (pChange != nullptr) {
        // Opened only when there is a change to record into, and closed on both paths below:
        // RevertChange on failure, EndChange on success. Without pChange a failure is only
        // reported, with nothing rolled back here.
        pSet->BeginChange();
    }
    const std::vector<unsigned>& vNew = m_vExtractROIs[nROI].vNewTriangles;
    const std::set<unsigned> sNew(vNew.begin(), vNew.end());
    const bool bOK = MaterialUtils::CopyComponentTextures(m_vUVROIs[nROI].UVEditMesh, pSet, sNew, 2);
    if (!bOK) {
        if (pChange != nullptr) {
            pSet->RevertChange();
        }
        return false;
    }
    if (pChange != nullptr) {
        const std::shared_ptr<MaterialSetChangeList> pList = pSet->EndChange();
        if (pList) {
            pChange->AddChange(std::shared_ptr<MaterialSetChange>(pList));
        }
    }
    return true;
}

}  // namespace xgm

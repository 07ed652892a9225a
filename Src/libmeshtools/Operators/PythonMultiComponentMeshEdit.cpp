/*
 * Offsets each region on its own small mesh. ResizeROIData must run first, because the two later
 * steps index m_vOpROIs by nROI without a range check. InitializeEditROI measures ROIMesh and
 * records ids in its numbering; ApplyEdit then tests EditMesh ids against that record, so both
 * meshes must share vertex ids.
 */
#include "Operators/PythonMultiComponentMeshEdit.h"

#include "Core/MeshToolsAssert.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace xgm {

void PythonMultiComponentMeshEdit::ResizeROIData(unsigned nCount)
{
    // Clearing first gives every slot default values; resize alone would keep records from an
    // earlier run.
    m_vOpROIs.clear();
    m_vOpROIs.resize(nCount);
}

bool PythonMultiComponentMeshEdit::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    OpROI& oproi = m_vOpROIs[nROI];
    const ROI& roi = m_vROIs[nROI];
    oproi.vTriangles.clear();
    for (unsigned tID : m_vComponents[nROI].sTriangles) {
        oproi.vTriangles.insert(roi.ROITriangleMap.GetNew(tID));
    }
    fcASSERT(oproi.vTriangles.find(IMesh::InvalidID) == oproi.vTriangles.end());

    MeshUtils::GetEdgeLengthStatistics(roi.ROIMesh, oproi.fMinEdgeLength, oproi.fMaxEdgeLength,
                                       oproi.fAvgEdgeLength);

    oproi.sBoundaryVertices.clear();
    for (const ROILoop& loop : roi.vLoops) {
        // A loop with no interior edge is skipped, so its vertices move with the rest.
        if (!loop.bHasInteriorEdge) {
            continue;
        }
        for (unsigned vID : loop.vLoop) {
            const unsigned vROI = roi.ROIVertexMap.GetNew(vID);
            // Loop ids belong to the full mesh; a vertex without a counterpart in ROIMesh is left
            // out.
            if (vROI != IMesh::InvalidID) {
                oproi.sBoundaryVertices.insert(vROI);
            }
        }
    }
    return true;
}

bool PythonMultiComponentMeshEdit::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    const OpROI& oproi = m_vOpROIs[nROI];
    VFTriangleMesh& mesh = eroi.EditMesh;
    // Every offset reads the normal stored before any vertex moved; setting a
    // position leaves the normal alone, so id order does not matter.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        if (IsFixedVertex(oproi, vID)) {
            continue;
        }
        Wm4::Vector3f vPosition, vNormal;
        mesh.GetVertex(vID, vPosition, &vNormal);
        mesh.SetVertex(vID, vPosition + vNormal * oproi.fAvgEdgeLength);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return true;
}

}  // namespace xgm

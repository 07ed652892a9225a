#include "Operators/RegionHandle.h"

#include "Core/MeshToolsAssert.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh_processing/FaceGroupUtils.h"
#include "mesh_processing/LoopStitcher.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace xgm {

RegionHandle::RegionHandle() = default;

RegionHandle::~RegionHandle() = default;

bool RegionHandle::ValidateComponents(std::string& sError)
{
    if (m_vComponents.size() != 2) {
        sError = "You must select two separate regions to create a handle";
        return false;
    }
    for (const ComponentInfo& component : m_vComponents) {
        if (component.vLoops.size() != 1) {
            sError = "The input regions to a handle may not have multiple boundary loops";
            return false;
        }
    }
    return true;
}

void RegionHandle::ExpandROI(ComponentInfo& /*component*/, ROI& roi)
{
    MeshIndexUtil::ExpandByOneRings(Mesh(), roi.sTriangles);
}

bool RegionHandle::ApplyEdit(EditROI& eroi, unsigned nROI)
{
    if (nROI > 1 || nROI >= m_vExtROIs.size()) {
        return false;
    }
    VFTriangleMesh& mesh = eroi.EditMesh;
    const ExtendedROI& rec = m_vExtROIs[nROI];
    if (rec.vLoops.empty()) {
        return false;
    }
    // Open the region: its triangles go, its inner vertices with them; the
    // border vertices stay on the ring and form the rim of the opening.
    UVLayerMesh& uvMesh = m_vUVROIs[nROI].UVEditMesh;
    for (unsigned tID : rec.vTriangles) {
        if (mesh.IsTriangle(tID)) {
            mesh.RemoveTriangle(tID);
        }
        // Its carried UV triangle goes with it: the id may be handed out
        // again to a tube triangle.
        if (uvMesh.IsTriangle(tID)) {
            uvMesh.RemoveTriangle(tID);
        }
    }
    if (nROI == 1) {
        m_FirstToSecondMap = IDMap(m_FirstToSecondMap.GetMode());
        m_vTubeFaces.clear();
        if (!BothRegionsReady()) {
            return false;
        }
        AppendFirstRegion();
        std::vector<unsigned> vLoopB;
        for (unsigned v : m_vExtROIs[0].vLoops[0].vLoop) {
            vLoopB.push_back(m_FirstToSecondMap.GetNew(v));
        }
        AppendTubeMesh(mesh, m_vExtROIs[1].vLoops[0].vLoop, vLoopB, m_bFlip, m_fRefine, &m_vTubeFaces,
                       m_vExtROIs[1].nGroupID);
        m_vEditedROIs[0].EditMesh.Clear(false);
        if (m_vTubeFaces.empty()) {
            MeshUtils::EstimateNormals(mesh, 1, false);
            return false;
        }
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
    return true;
}

void RegionHandle::AppendTubeMesh(VFTriangleMesh& mesh, const std::vector<unsigned>& vLoopA,
                                  const std::vector<unsigned>& vLoopB, bool bFlip, float fRefine,
                                  std::vector<unsigned>* pNewFaces, int nGroupID)
{
    LoopStitcher stitcher;
    stitcher.m_bOffsetHalfLoop = bFlip;
    if (!stitcher.Initialize(&mesh, vLoopA, vLoopB) || !stitcher.Compute()) {
        return;
    }
    VFTriangleMesh strip;
    // Strip vertex -> the rim vertex of mesh it stands for.
    IDMap rimMap(IDMap::Sparse);
    rimMap.Initialize(static_cast<unsigned>(vLoopA.size() + vLoopB.size() + 100), mesh.GetMaxVertexID());
    stitcher.BuildStripMesh(&strip, &rimMap, nGroupID);

    IDMap vertexMap(IDMap::Sparse);
    IDMap triangleMap(IDMap::Sparse);
    IDMap groupMap(IDMap::Shift);
    groupMap.SetShift(0);
    mesh.InsertMeshAtIDs(strip, vertexMap, &triangleMap, &rimMap, &groupMap, nullptr, false);
    std::vector<unsigned> vTube;
    for (auto it = strip.TrianglesBegin(); it != strip.TrianglesEnd(); ++it) {
        const unsigned tAppend = triangleMap.GetNew(*it);
        const bool bLive = tAppend != IMesh::InvalidID && mesh.IsTriangle(tAppend);
        fcASSERT_AS(bLive, "tmp.IsTriangle(tID) && mesh.IsTriangle(tAppendID)");
        // An id that fails the check never reaches the new selection.
        if (bLive) {
            vTube.push_back(tAppend);
        }
    }

    // The strip is refined where it stands, with the rings around it: a
    // refinement of the detached strip could join two rim vertices that a
    // ring triangle already joins, which the weld would turn into a
    // non-manifold edge. The rims (the region's border) stay as they are.
    const int nPasses = static_cast<int>(fRefine * 20.0f);
    if (fRefine > 0.0f && !vTube.empty()) {
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetSplitInterpolation(0);
        refine.SetROI(vTube, false);
        refine.SetPreserveROIBoundary(true);
        refine.SetBoundaryMode(MeshRefinement::BoundaryFixed);
        const float L = stitcher.GetAverageEdgeLength();
        refine.SetEdgeLengthRange(0.5f * L, L);
        refine.SetSmoothingAlpha(0.05f);
        for (int k = 0; k < nPasses; ++k) {
            refine.RefineStep(nullptr);
        }
        vTube = refine.GetROI();
        FaceGroupUtils::SetTrianglesGroup(mesh, vTube, static_cast<unsigned>(nGroupID));
    }
    if (pNewFaces != nullptr) {
        pNewFaces->insert(pNewFaces->end(), vTube.begin(), vTube.end());
    }
}

}  // namespace xgm

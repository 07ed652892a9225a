#include "Operators/MultiComponentMeshEdit.h"

#include <algorithm>

#include "Core/MeshToolsAssert.h"
#include "Operators/IPreviewMeshSink.h"
#include "Operators/MeshRefinementWatcher.h"
#include "base/IExectionController.h"
#include "base/ProgressMonitor.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// The UV vertices of the region's layer triangles that a layer triangle
// outside the region also uses: per region triangle, the two corners it
// shares with its first neighbour outside the region. Layer ids.
void FindUVBorderVertices(const UVLayerMesh& layer, const std::set<unsigned>& sTriangles, std::set<unsigned>& sOut)
{
    std::vector<unsigned> vEdgeTris;
    for (unsigned tID : sTriangles) {
        if (!layer.IsTriangle(tID)) {
            continue;
        }
        unsigned nEdges[3];
        if (!layer.GetTriEdges(tID, nEdges)) {
            continue;
        }
        unsigned tOutside = IMesh::InvalidID;
        for (int j = 0; j < 3 && tOutside == IMesh::InvalidID; ++j) {
            if (nEdges[j] == IMesh::InvalidID) {
                continue;
            }
            vEdgeTris.clear();
            layer.GetEdgeTriangles(nEdges[j], vEdgeTris);
            for (unsigned tNbr : vEdgeTris) {
                if (tNbr != tID && tNbr != IMesh::InvalidID && sTriangles.count(tNbr) == 0) {
                    tOutside = tNbr;
                    break;
                }
            }
        }
        if (tOutside == IMesh::InvalidID) {
            continue;
        }
        const unsigned* pTri = layer.GetTriangle(tID);
        const unsigned* pNbr = layer.GetTriangle(tOutside);
        int nFound = 0;
        for (int j = 0; j < 3; ++j) {
            if (pTri[j] == pNbr[0] || pTri[j] == pNbr[1] || pTri[j] == pNbr[2]) {
                sOut.insert(pTri[j]);
                ++nFound;
            }
        }
        fcASSERT(nFound == 2);
    }
}

// The component and loop searches mark triangles and vertices with flag bit 8
// and leave the marks behind. Region bookkeeping must not change the surface
// (its stored form included), so the marks of the triangles of a set and of
// their vertices are put back as they were after each search.
constexpr unsigned kSearchBit = 8;

template <typename Search>
void KeepSearchMarks(VFTriangleMesh& mesh, const std::set<unsigned>& sTriangles, Search search)
{
    std::vector<std::pair<unsigned, bool>> vTriangleMarks, vVertexMarks;
    for (unsigned tID : sTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        vTriangleMarks.emplace_back(tID, mesh.IsTriangleFlagSet(tID, kSearchBit));
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            vVertexMarks.emplace_back(pTri[j], mesh.IsVertexFlagSet(pTri[j], kSearchBit));
        }
    }
    search();
    for (const auto& mark : vTriangleMarks) {
        if (mark.second) {
            mesh.SetTriangleFlag(mark.first, kSearchBit);
        } else {
            mesh.ClearTriangleFlag(mark.first, kSearchBit);
        }
    }
    // A vertex listed twice has the same mark in both entries.
    for (const auto& mark : vVertexMarks) {
        if (mark.second) {
            mesh.SetVertexFlag(mark.first, kSearchBit);
        } else {
            mesh.ClearVertexFlag(mark.first, kSearchBit);
        }
    }
}

}  // namespace

bool MultiComponentMeshEdit::ROI::IsROIBorderEdge(const VFTriangleMesh& mesh, unsigned eID) const
{
    if (!mesh.IsEdge(eID)) {
        return false;
    }
    std::vector<unsigned> vTris;
    mesh.GetEdgeTriangles(eID, vTris);
    for (unsigned tID : vTris) {
        if (tID != IMesh::InvalidID && ROITriangleMap.GetNew(tID) == IMesh::InvalidID) {
            return true;
        }
    }
    return false;
}

MultiComponentMeshEdit::MultiComponentMeshEdit() = default;

MultiComponentMeshEdit::~MultiComponentMeshEdit() = default;

VFTriangleMesh& MultiComponentMeshEdit::Mesh() const
{
    return *m_pSurface->GetMesh();
}

void MultiComponentMeshEdit::Initialize(GSurface* pSurface)
{
    m_pSurface = pSurface;
    m_bROIValid = m_bEditComputed = m_bEditFinalized = false;

    const std::shared_ptr<MaterialSet> pMaterials = pSurface->GetMaterialSet();
    m_bHaveMaterials = pMaterials && pMaterials->HasDiffuseMaps();
    if (RequireMaterialSet() && !m_bHaveMaterials) {
        const std::shared_ptr<MaterialSet> pSet = pSurface->GetMaterialSet(true);
        pSet->BeginChange();
        pSet->AddGeneratedMaterial(true, pSet->GetDefaultTextureSize(), true);
        m_pMaterialChanges = pSet->EndChange();
        m_bHaveMaterials = true;
    }

    const UVLayerMesh* pLayer = pSurface->GetUVLayerCount() > 0 ? pSurface->GetUVLayer(0, false) : nullptr;
    m_bHaveUVs = pLayer != nullptr && pLayer->GetTriangleCount() > 0;
    if (RequireUVLayer() && !m_bHaveUVs) {
        pSurface->GetUVLayer(0, true);
        m_bHaveUVs = true;
    }
    m_nEditTimestamp = 1;
}

bool MultiComponentMeshEdit::SetEditTriangles(const std::set<unsigned>& sTriangles)
{
    m_sEditTriangles = sTriangles;
    m_bEditComputed = m_bEditFinalized = false;
    m_bROIValid = RecomputeROI();
    return m_bROIValid;
}

bool MultiComponentMeshEdit::RecomputeROI()
{
    m_bEditComputed = m_bEditFinalized = false;
    m_vComponentTriangles.clear();
    m_vROIs.clear();
    m_vComponents.clear();
    m_vEditedROIs.clear();
    m_vNonmanifoldLoops.clear();
    m_vRefinementWatchers.clear();
    if (m_pSurface == nullptr) {
        return false;
    }
    VFTriangleMesh& mesh = Mesh();

    // Components: triangles joined across any edge, non-manifold ones included.
    KeepSearchMarks(mesh, m_sEditTriangles,
                    [&]() { MeshUtils::GetConnectedComponents(mesh, m_sEditTriangles, m_vComponentTriangles); });
    const unsigned nCount = static_cast<unsigned>(m_vComponentTriangles.size());
    m_vComponents.resize(nCount);
    for (unsigned a = 0; a < nCount; ++a) {
        ComponentInfo& component = m_vComponents[a];
        component.sTriangles.insert(m_vComponentTriangles[a].begin(), m_vComponentTriangles[a].end());
        KeepSearchMarks(mesh, component.sTriangles,
                        [&]() { MeshUtils::FindROIBoundaryLoops(mesh, component.sTriangles, component.vLoops); });
    }
    if (!ValidateComponents(m_sError)) {
        return false;
    }

    m_vROIs.resize(nCount);
    m_ROIBounds.Clear();
    UVLayerMesh* pLayer = m_pSurface->GetUVLayerCount() > 0 ? m_pSurface->GetUVLayer(0, false) : nullptr;
    const bool bCarryUVs = PreserveUVs() && m_bHaveUVs && pLayer != nullptr;
    for (unsigned a = 0; a < nCount; ++a) {
        ComponentInfo& component = m_vComponents[a];
        ROI& roi = m_vROIs[a];
        roi.bValid = true;
        for (size_t k = 0; k < component.vLoops.size() && roi.bValid; ++k) {
            const ROILoop& loop = component.vLoops[k];
            if (RequireManifoldLoops() && !loop.bManifold &&
                (loop.bHasInteriorEdge || !AllowNonmanifoldMeshBoundaryLoops())) {
                DebugPrintf("[MultiComponentMeshEdit::RecomputeROI] Region %d - loop %d is nonmanifold\n",
                            static_cast<int>(a), static_cast<int>(k));
                roi.bValid = false;
                m_vNonmanifoldLoops.push_back(loop);
            }
            if (!AllowMeshBoundaryEdges() && loop.bHasMeshBoundaryEdge) {
                roi.bValid = false;
            }
            if (!AllowMeshBoundaryVertices() && loop.bTouchesMeshBoundary) {
                roi.bValid = false;
            }
        }
        roi.sTriangles = component.sTriangles;
        roi.ROIVertexMap = IDMap(IDMap::Sparse);
        roi.ROITriangleMap = IDMap(IDMap::Sparse);
        if (roi.bValid) {
            ExpandROI(component, roi);
            roi.vLoops.clear();
            KeepSearchMarks(mesh, roi.sTriangles,
                            [&]() { MeshUtils::FindROIBoundaryLoops(mesh, roi.sTriangles, roi.vLoops); });
        }
        const unsigned nInterior = static_cast<unsigned>(
            std::count_if(roi.vLoops.begin(), roi.vLoops.end(), [](const ROILoop& l) { return l.bHasInteriorEdge; }));
        if (nInterior > 1 &&
            !AllowMultipleLoops(static_cast<unsigned>(roi.vLoops.size()), roi.vLoops.data())) {
            m_vROIs.clear();
            return false;
        }
        if (roi.bValid && RequireDisjointROIs()) {
            for (unsigned b = 0; b < a && roi.bValid; ++b) {
                const std::set<unsigned>& sEarlier = m_vROIs[b].sTriangles;
                for (unsigned tID : roi.sTriangles) {
                    if (sEarlier.count(tID) != 0) {
                        roi.bValid = false;
                        break;
                    }
                }
            }
        }

        const std::vector<unsigned> vTriangles(roi.sTriangles.begin(), roi.sTriangles.end());
        MeshUtils::GetSubMesh(mesh, roi.ROIMesh, vTriangles, &roi.ROIVertexMap, &roi.ROITriangleMap, true);
        roi.UVMesh.Clear(false);
        roi.UVVertexMap = IDMap(IDMap::Sparse);
        roi.sUVBorderVertices.clear();
        if (bCarryUVs) {
            UVLayerMeshUtils::GetSubMeshUV(*pLayer, roi.UVMesh, vTriangles, roi.ROITriangleMap, &roi.UVVertexMap);
            std::set<unsigned> sLayerBorder;
            FindUVBorderVertices(*pLayer, roi.sTriangles, sLayerBorder);
            for (unsigned uID : sLayerBorder) {
                const unsigned uNew = roi.UVVertexMap.GetNew(uID);
                if (uNew != IMesh::InvalidID) {
                    roi.sUVBorderVertices.insert(uNew);
                }
            }
        }
        if (roi.ROIMesh.GetVertexCount() > 0) {
            m_ROIBounds.AddBox(roi.ROIMesh.GetBounds());
        }
    }

    ResizeROIData(nCount);
    m_vEditedROIs.clear();
    m_vEditedROIs.resize(nCount);
    m_vUVROIs.resize(nCount);
    m_vRefinementWatchers.resize(nCount);
    for (unsigned i = 0; i < nCount; ++i) {
        m_vEditedROIs[i].bEdited = m_vROIs[i].bValid && InitializeEditROI(m_vEditedROIs[i], i);
    }
    PostInitializeEditROIs();

    m_ROITriangles.Resize(mesh.GetMaxTriangleID());
    for (size_t t = 0; t < m_ROITriangles.size(); ++t) {
        m_ROITriangles.Set(t, false);
    }
    GetROITriangles(m_ROITriangles);
    return true;
}

bool MultiComponentMeshEdit::Validate(bool bFinalize)
{
    if (m_nCancelState == 1) {
        return false;
    }
    if (!m_bEditComputed) {
        if (!m_bROIValid) {
            m_bROIValid = RecomputeROI();
        }
        if (m_bROIValid) {
            if (m_pExecutionController != nullptr) {
                const bool bCancelable = !bFinalize && IsCancelable();
                m_bEditComputed = m_pExecutionController->ExecuteProgressJob(
                    [this](ProgressMonitor* pMonitor) { return ComputeEdits(pMonitor); }, bCancelable);
            } else {
                m_bEditComputed = ComputeEdits(nullptr);
            }
        }
        ++m_nEditTimestamp;
    }
    if (bFinalize && !m_bEditFinalized) {
        FinalizeEdits();
        m_bEditFinalized = true;
        ++m_nEditTimestamp;
    }
    return m_bEditComputed;
}

void MultiComponentMeshEdit::InvalidateEdit()
{
    m_bEditComputed = m_bEditFinalized = false;
    m_nCancelState = 0;
}

void MultiComponentMeshEdit::InvalidateROI()
{
    m_bROIValid = m_bEditComputed = m_bEditFinalized = false;
    m_nCancelState = 0;
    m_ROIChangedSignal.Emit();
}

bool MultiComponentMeshEdit::ComputeEdits(ProgressMonitor* pMonitor)
{
    if (pMonitor != nullptr) {
        m_pProgress = pMonitor;
    }
    ResetRegionProgress();
    const bool bCarryUVs = PreserveUVs() && m_bHaveUVs;
    m_vRefinementWatchers.resize(m_vROIs.size());
    unsigned nEdited = 0;
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        ROI& roi = m_vROIs[i];
        EditROI& eroi = m_vEditedROIs[i];
        if (!roi.bValid) {
            eroi.bEdited = false;
            continue;
        }
        eroi.EditMesh.Copy(roi.ROIMesh, false);
        eroi.bRenumbered = false;
        eroi.EditToNewMap = IDMap(IDMap::Sparse);
        UVROI& uvroi = m_vUVROIs[i];
        uvroi.UVEditMesh.SetBaseMesh(&eroi.EditMesh);
        if (bCarryUVs) {
            uvroi.UVEditMesh.Copy(roi.UVMesh, false);
            uvroi.bUVRenumbered = false;
            uvroi.UVEditToNewMap = IDMap(IDMap::Sparse);
        }
        // A watcher of an earlier run maps an earlier copy.
        m_vRefinementWatchers[i].reset();
        eroi.bEdited = ApplyEdit(eroi, i);
        if (eroi.bEdited) {
            ++nEdited;
        }
        if (m_nCancelState == 1) {
            // The regions after this one were not edited in this run: their
            // EditMesh holds nothing to show or commit.
            for (unsigned j = i + 1; j < m_vEditedROIs.size(); ++j) {
                m_vEditedROIs[j].bEdited = false;
            }
            m_pProgress = nullptr;
            return false;
        }
    }
    m_pProgress = nullptr;
    return nEdited > 0;
}

void MultiComponentMeshEdit::FinalizeEdits()
{
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        if (!m_vROIs[i].bValid) {
            m_vEditedROIs[i].bEdited = false;
        } else if (m_vEditedROIs[i].bEdited) {
            FinalizeEdit(i);
        }
    }
}

bool MultiComponentMeshEdit::FinalizeEdit(unsigned /*nROI*/)
{
    // A replaced region of a textured surface would get a fresh UV patch and
    // its vertex colours baked here; that needs the planar parameterization
    // and the patch sampler, which the library does not have yet.
    return true;
}

void MultiComponentMeshEdit::ResetRegionProgress()
{
    m_vRegionProgress.assign(m_vROIs.size(), RegionProgress());
}

void MultiComponentMeshEdit::SetRegionProgress(unsigned nROI, int nCurrent, int nMax, const char* pMessage)
{
    if (nROI >= m_vRegionProgress.size()) {
        return;
    }
    RegionProgress& progress = m_vRegionProgress[nROI];
    if (nCurrent < 0) {
        progress.nCurrent = progress.nMax;
    } else {
        progress.nCurrent = nCurrent;
        if (nMax >= 0) {
            progress.nMax = nMax;
        }
    }
    if (m_pProgress == nullptr) {
        return;
    }
    const unsigned nStep = static_cast<unsigned>(std::max(progress.nCurrent, 0));
    const unsigned nSteps = static_cast<unsigned>(std::max(progress.nMax, 0));
    if (pMessage != nullptr) {
        m_pProgress->SetProgress(nStep, nSteps, std::string(pMessage));
    } else {
        m_pProgress->SetProgress(nStep, nSteps);
    }
}

void MultiComponentMeshEdit::SetRegionProgress(unsigned nROI, int nCurrent, int nMax, const std::string& sMessage)
{
    SetRegionProgress(nROI, nCurrent, nMax, sMessage.c_str());
}

bool MultiComponentMeshEdit::IsCancelRequested() const
{
    return m_pProgress != nullptr && m_pProgress->IsCancelled();
}

void MultiComponentMeshEdit::GetPreviewGeometry(std::vector<EditPreview>& vPreviews)
{
    Validate(false);
    vPreviews.clear();
    vPreviews.resize(m_vROIs.size());
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        const bool bEdited = m_vROIs[i].bValid && i < m_vEditedROIs.size() && m_vEditedROIs[i].bEdited;
        vPreviews[i].vMeshes.push_back(bEdited ? &m_vEditedROIs[i].EditMesh : &m_vROIs[i].ROIMesh);
        vPreviews[i].bNotEdited = !bEdited;
    }
    if (vPreviews.empty() || m_pSurface == nullptr) {
        return;
    }
    const VFTriangleMesh& mesh = Mesh();
    for (const ROILoop& loop : m_vNonmanifoldLoops) {
        GeometryBuffer::Polyline& line = vPreviews[0].Geometry.AppendLineLoop();
        line.fWidth = 4.0f;
        line.Color = Wm4::Vector4f(1.0f, 0.0f, loop.bManifold ? 1.0f : 0.0f, 1.0f);
        for (unsigned vID : loop.vLoop) {
            if (mesh.IsVertex(vID)) {
                line.vPoints.push_back(mesh.GetVertexRef(vID));
            }
        }
    }
}

void MultiComponentMeshEdit::AppendPreviewMeshes(IPreviewMeshSink& sink)
{
    Validate(false);
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        const bool bEdited = m_vROIs[i].bValid && i < m_vEditedROIs.size() && m_vEditedROIs[i].bEdited;
        if (bEdited) {
            sink.AddPreviewMesh(&m_vEditedROIs[i].EditMesh, 2, 0, true);
        } else {
            sink.AddPreviewMesh(&m_vROIs[i].ROIMesh, 3, 0, true);
        }
    }
}

void MultiComponentMeshEdit::GetROITriangles(BitSet& vBits) const
{
    fcASSERT(vBits.size() >= Mesh().GetMaxTriangleID());
    for (const ROI& roi : m_vROIs) {
        for (unsigned tID : roi.sTriangles) {
            if (tID < vBits.size()) {
                vBits.Set(tID);
            }
        }
    }
}

bool MultiComponentMeshEdit::IsSetBorderEdge(const std::set<unsigned>& sTris, unsigned eID) const
{
    if (eID == IMesh::InvalidID || m_pSurface == nullptr || !Mesh().IsEdge(eID)) {
        return false;
    }
    std::vector<unsigned> vTris;
    Mesh().GetEdgeTriangles(eID, vTris);
    int nIn = 0;
    for (unsigned tID : vTris) {
        if (tID != IMesh::InvalidID && sTris.count(tID) != 0) {
            ++nIn;
        }
    }
    return nIn == 1;
}

void MultiComponentMeshEdit::SetRefinementWatcher(unsigned nROI, std::unique_ptr<MeshRefinementWatcher> pWatcher)
{
    if (m_vRefinementWatchers.size() <= nROI) {
        m_vRefinementWatchers.resize(nROI + 1);
    }
    m_vRefinementWatchers[nROI] = std::move(pWatcher);
}

MeshRefinementWatcher* MultiComponentMeshEdit::GetRefinementWatcher(unsigned nROI) const
{
    return nROI < m_vRefinementWatchers.size() ? m_vRefinementWatchers[nROI].get() : nullptr;
}

}  // namespace xgm

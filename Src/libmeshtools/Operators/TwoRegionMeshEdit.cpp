#include "Operators/TwoRegionMeshEdit.h"

#include <algorithm>
#include <memory>

#include "Core/MeshToolsAssert.h"
#include "image/Image.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/MaterialUtils.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// A map that keeps every id (shift mode, shift 0).
IDMap IdentityMap()
{
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

}  // namespace

TwoRegionMeshEdit::TwoRegionMeshEdit() = default;

TwoRegionMeshEdit::~TwoRegionMeshEdit() = default;

void TwoRegionMeshEdit::SetRefine(float fRefine)
{
    m_fRefine = std::min(std::max(fRefine, 0.0f), 1.0f);
    InvalidateEdit();
}

void TwoRegionMeshEdit::SetFlip(bool bFlip)
{
    m_bFlip = bFlip;
    InvalidateEdit();
}

void TwoRegionMeshEdit::ResetParameters()
{
    m_fRefine = 0.5f;
    m_bFlip = false;
}

void TwoRegionMeshEdit::ResizeROIData(unsigned nCount)
{
    m_vExtROIs.clear();
    m_vExtROIs.resize(nCount);
}

bool TwoRegionMeshEdit::InitializeEditROI(EditROI& /*eroi*/, unsigned nROI)
{
    const ComponentInfo& component = m_vComponents[nROI];
    const ROI& roi = m_vROIs[nROI];
    ExtendedROI& rec = m_vExtROIs[nROI];
    rec.vLoops = component.vLoops;
    for (unsigned tID : component.sTriangles) {
        rec.vTriangles.insert(roi.ROITriangleMap.GetNew(tID));
    }
    fcASSERT_AS(rec.vTriangles.find(IMesh::InvalidID) == rec.vTriangles.end(),
                "extroi.vTriangles.find(IMesh::InvalidID) == extroi.vTriangles.end()");
    for (ROILoop& loop : rec.vLoops) {
        for (unsigned& v : loop.vLoop) {
            v = roi.ROIVertexMap.GetNew(v);
        }
    }
    // Reserved on the surface itself: every recomputation takes one id per
    // valid region, committed or not.
    rec.nGroupID = static_cast<int>(Mesh().AllocateGroupID());
    return true;
}

bool TwoRegionMeshEdit::BothRegionsReady() const
{
    return m_vROIs.size() == 2 && m_vExtROIs.size() == 2 && m_vEditedROIs.size() == 2 && m_vROIs[0].bValid &&
           m_vROIs[1].bValid && m_vEditedROIs[0].bEdited && !m_vExtROIs[0].vLoops.empty() &&
           !m_vExtROIs[1].vLoops.empty();
}

void TwoRegionMeshEdit::AppendFirstRegion()
{
    m_FirstToSecondMap = IDMap(m_FirstToSecondMap.GetMode());
    m_UVFirstToSecondMap = IDMap(IDMap::Sparse);
    IDMap triangleMap(IDMap::Sparse);
    IDMap groupMap = IdentityMap();
    m_vEditedROIs[1].EditMesh.InsertMeshAtIDs(m_vEditedROIs[0].EditMesh, m_FirstToSecondMap, &triangleMap, nullptr,
                                              &groupMap, nullptr, false);
    if (m_vUVROIs.size() == 2 && m_vUVROIs[0].UVEditMesh.GetTriangleCount() > 0) {
        IDMap uvGroupMap = IdentityMap();
        m_vUVROIs[1].UVEditMesh.AppendWithIDMaps(m_vUVROIs[0].UVEditMesh, triangleMap, m_UVFirstToSecondMap, nullptr,
                                                 &uvGroupMap);
    }
}

IDMap TwoRegionMeshEdit::LoopWeldMap(std::vector<unsigned>& vWelded) const
{
    IDMap weldMap(IDMap::Sparse);
    for (const ROILoop& loop : m_vROIs[0].vLoops) {
        for (unsigned v : loop.vLoop) {
            const unsigned e = m_FirstToSecondMap.GetNew(m_vROIs[0].ROIVertexMap.GetNew(v));
            fcASSERT_AS(e != IMesh::InvalidID, "vToROI2 != IMesh::InvalidID");
            if (e != IMesh::InvalidID) {
                weldMap.SetMapping(e, v);
                vWelded.push_back(e);
            }
        }
    }
    for (const ROILoop& loop : m_vROIs[1].vLoops) {
        for (unsigned v : loop.vLoop) {
            const unsigned e = m_vROIs[1].ROIVertexMap.GetNew(v);
            if (e != IMesh::InvalidID) {
                weldMap.SetMapping(e, v);
                vWelded.push_back(e);
            }
        }
    }
    return weldMap;
}

bool TwoRegionMeshEdit::ComputeReplacementChange(SurfaceChange& change)
{
    if (m_pSurface == nullptr || !Validate(false)) {
        return false;
    }
    // Both regions must be valid and edited, with one loop each, and region
    // 1's edit must hold the join; anything less would cut triangles out of
    // the surface that are never put back.
    if (m_vROIs.size() != 2 || m_vEditedROIs.size() != 2 || !m_vROIs[0].bValid || !m_vROIs[1].bValid ||
        !m_vEditedROIs[0].bEdited || !m_vEditedROIs[1].bEdited || m_vROIs[0].vLoops.empty() ||
        m_vROIs[1].vLoops.empty() || NewFaces().empty()) {
        DebugPrintf("[TwoRegionMeshEdit::ComputeReplacementChange] the two regions were not joined\n");
        return false;
    }
    GSurface& surface = *m_pSurface;
    VFTriangleMesh& mesh = Mesh();
    MeshPolygons* pPolygons = surface.GetPolygons();
    const bool bOctree = !surface.GetOctree().IsEmpty();
    VFTriangleMesh& E = m_vEditedROIs[1].EditMesh;
    UVLayerMesh& UV1 = m_vUVROIs[1].UVEditMesh;
    // While the regions are still in the surface that is sampled.
    AddNewFaceUVs(change);

    // Removed part: both regions, from the mesh and the UV layers.
    auto pChange = std::make_shared<MeshChange>();
    std::vector<unsigned> vRemoved(m_vROIs[0].sTriangles.begin(), m_vROIs[0].sTriangles.end());
    vRemoved.insert(vRemoved.end(), m_vROIs[1].sTriangles.begin(), m_vROIs[1].sTriangles.end());
    pChange->SetRemovedTriangles(mesh, vRemoved, pPolygons);
    UVLayerMesh* pLayer = surface.GetUVLayerCount() > 0 ? surface.GetUVLayer(0, false) : nullptr;
    if (RemoveFromEveryUVLayer()) {
        for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
            if (const UVLayerMesh* pK = surface.GetUVLayer(k, false)) {
                pChange->SetRemovedUVTriangles(k, *pK, vRemoved);
            }
        }
    } else if (pLayer != nullptr) {
        pChange->SetRemovedUVTriangles(*pLayer, vRemoved);
    }
    pChange->Apply(surface, true, bOctree, pPolygons != nullptr);

    // Welding: E's copies of both regions' loop vertices -> the surface
    // vertices themselves (every loop: a strip along a rim also meets the
    // rest of the surface along a second one).
    std::vector<unsigned> vWelded;
    IDMap weldMap = LoopWeldMap(vWelded);

    // Compaction: a densely numbered copy of E (and of its UV triangles), the
    // weld map and the new-face list moved onto its ids.
    std::vector<unsigned>& vNewFaces = NewFaces();
    VFTriangleMesh compactCopy;
    UVLayerMesh uvCompactCopy;
    const VFTriangleMesh* pInsert = &E;
    const UVLayerMesh* pUVInsert = &UV1;
    IDMap uvCompaction = IdentityMap();
    if (CompactBeforeInsert() && !E.IsCompact()) {
        IDMap vertexCompaction(IDMap::Dense);
        IDMap triangleCompaction(IDMap::Dense);
        compactCopy.CopyWithMaps(E, vertexCompaction, &triangleCompaction, true);
        IDMap compactWeld(IDMap::Sparse);
        for (unsigned e : vWelded) {
            const unsigned c = vertexCompaction.GetNew(e);
            if (c != IMesh::InvalidID) {
                compactWeld.SetMapping(c, weldMap.GetNew(e));
            }
        }
        weldMap = compactWeld;
        for (unsigned& tID : vNewFaces) {
            tID = triangleCompaction.GetNew(tID);
        }
        if (pLayer != nullptr && UV1.GetTriangleCount() > 0) {
            uvCompaction = IDMap(IDMap::Dense);
            uvCompactCopy.CopyWithIDMaps(UV1, uvCompaction, triangleCompaction, true);
            pUVInsert = &uvCompactCopy;
        }
        pInsert = &compactCopy;
    }

    // Insertion, groups kept.
    IDMap vertexMap(IDMap::Sparse);
    IDMap triangleMap(IDMap::Sparse);
    IDMap groupMap = IdentityMap();
    mesh.InsertMeshAtIDs(*pInsert, vertexMap, &triangleMap, &weldMap, &groupMap, nullptr, false);
    if (bOctree) {
        surface.GetOctree().InsertMappedTriangles(&mesh, triangleMap);
    }

    // The new selection: the connection's faces, live ids only.
    m_sOutputTriangles.clear();
    for (unsigned f : vNewFaces) {
        const unsigned t = f == IMesh::InvalidID ? IMesh::InvalidID : triangleMap.GetNew(f);
        const bool bLive = f != IMesh::InvalidID && pInsert->IsTriangle(f) && t != IMesh::InvalidID && mesh.IsTriangle(t);
        fcASSERT_AS(bLive, NewFaceCheckText());
        if (bLive) {
            m_sOutputTriangles.insert(t);
        }
    }
    pChange->SetAddedPart(*pInsert, mesh, vertexMap, triangleMap);

    // UV layer 0: the carried UV triangles land at their 3-D triangles' ids.
    // The added part is read back from the layer, so that a redo brings back
    // what the layer holds.
    if (pLayer != nullptr && pUVInsert->GetTriangleCount() > 0) {
        // The regions' UV vertices that UV triangles outside them still use
        // (alive in the layer after the removal) are welded back, so that no
        // seam opens along the regions' borders, corners included.
        IDMap uvWeldMap(IDMap::Sparse);
        for (unsigned k = 0; k < 2; ++k) {
            const ROI& roi = m_vROIs[k];
            for (auto it = roi.UVMesh.VerticesBegin(); it != roi.UVMesh.VerticesEnd(); ++it) {
                const unsigned uID = *it;
                const unsigned uLayer = roi.UVVertexMap.GetOld(uID);
                unsigned uInsert = k == 0 ? m_UVFirstToSecondMap.GetNew(uID) : uID;
                if (uInsert != IMesh::InvalidID) {
                    uInsert = uvCompaction.GetNew(uInsert);
                }
                if (uLayer != IMesh::InvalidID && uInsert != IMesh::InvalidID && pLayer->IsVertex(uLayer) &&
                    pUVInsert->IsVertex(uInsert)) {
                    uvWeldMap.SetMapping(uInsert, uLayer);
                }
            }
        }
        IDMap uvVertexMap(IDMap::Sparse);
        IDMap uvGroupMap = IdentityMap();
        pLayer->AppendWithIDMaps(*pUVInsert, triangleMap, uvVertexMap, &uvWeldMap, &uvGroupMap);
        std::vector<unsigned> vAddedUV;
        for (auto it = pUVInsert->TrianglesBegin(); it != pUVInsert->TrianglesEnd(); ++it) {
            const unsigned tID = triangleMap.GetNew(*it);
            if (tID != IMesh::InvalidID && pLayer->IsTriangle(tID)) {
                vAddedUV.push_back(tID);
            }
        }
        VFTriangleMesh addedUV;
        IDMap addedUVVertexMap(IDMap::Sparse);
        IDMap addedUVTriangleMap(IDMap::Sparse);
        MeshUtils::GetSubMesh(*pLayer, addedUV, vAddedUV, &addedUVVertexMap, &addedUVTriangleMap, false);
        addedUVVertexMap.Invert();
        addedUVTriangleMap.Invert();
        pChange->SetAddedUVPart(addedUV, *pLayer, addedUVVertexMap, addedUVTriangleMap);
    }

    change.AddChange(pChange);
    return !change.GetChanges().empty();
}

void TwoRegionMeshEdit::AddNewFaceUVs(SurfaceChange& change)
{
    GSurface& surface = *m_pSurface;
    const std::shared_ptr<MaterialSet> pSet = surface.GetMaterialSet();
    if (!m_bHaveUVs || surface.GetUVLayerCount() == 0 || !pSet || m_vUVROIs.size() != 2) {
        return;
    }
    VFTriangleMesh& E = m_vEditedROIs[1].EditMesh;
    UVLayerMesh& UV1 = m_vUVROIs[1].UVEditMesh;
    std::vector<unsigned> vFaces;
    for (unsigned f : NewFaces()) {
        if (f != IMesh::InvalidID && E.IsTriangle(f) && !UV1.IsTriangle(f)) {
            vFaces.push_back(f);
        }
    }
    if (vFaces.empty()) {
        return;
    }
    // The new faces flattened into a patch of their own, with the texture the
    // surface shows around them baked for it; without either they keep no UVs.
    VFTriangleMesh patch;
    IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
    MeshUtils::GetSubMesh(E, patch, vFaces, &vertexMap, &triangleMap, true);
    UVLayerMesh patchUVs;
    patchUVs.SetBaseMesh(&patch);
    if (!UVLayerMeshUtils::ComputeLayerUVs(patchUVs, patch, 0, 0)) {
        DebugPrintf("[TwoRegionMeshEdit::AddNewFaceUVs] the new faces could not be flattened\n");
        return;
    }
    std::shared_ptr<Image> pImage;
    MaterialUtils::TransferPatchTexture(surface, patch, patchUVs, pImage);
    if (!pImage) {
        return;
    }
    pSet->BeginChange();
    const MaterialImagePlacement placement = pSet->FindOrAddMaterialForImage(*pImage);
    if (!placement.pMaterial || !placement.pMaterial->DiffuseMap()) {
        pSet->RevertChange();
        return;
    }
    if (const std::shared_ptr<MaterialSetChangeList> pList = pSet->EndChange()) {
        change.AddChange(std::shared_ptr<MaterialSetChange>(pList));
    }
    // The UVs in the layout the texture was baked for (the patch square),
    // moved onto the image's place in its map.
    UVLayerMeshUtils::NormalizeToUnitSquare(patchUVs);
    const Image& map = *placement.pMaterial->DiffuseMap();
    const Wm4::Vector3f vShift(float(placement.x) / float(map.Width()), float(placement.y) / float(map.Height()), 0.0f);
    const float fExtent = MaterialUtils::GetPatchUVExtent();
    IDMap uvVertexMap(IDMap::Sparse);
    for (auto it = patchUVs.VerticesBegin(); it != patchUVs.VerticesEnd(); ++it) {
        uvVertexMap.SetMapping(*it, UV1.AppendVertex(patchUVs.GetVertexRef(*it) * fExtent + vShift));
    }
    const unsigned nMaterial = static_cast<unsigned>(placement.pMaterial->GetID());
    for (auto it = patchUVs.TrianglesBegin(); it != patchUVs.TrianglesEnd(); ++it) {
        const unsigned* q = patchUVs.GetTriangle(*it);
        const unsigned tE = triangleMap.GetOld(*it);
        if (tE != IMesh::InvalidID &&
            UV1.InsertTriangle(tE, uvVertexMap.GetNew(q[0]), uvVertexMap.GetNew(q[1]), uvVertexMap.GetNew(q[2]))) {
            UV1.SetTriangleGroup(tE, nMaterial);
        }
    }
}

bool TwoRegionMeshEdit::ApplyReplacement(GSurface& surface)
{
    if (&surface != m_pSurface) {
        return false;
    }
    SurfaceChange change;
    return ComputeReplacementChange(change);
}

}  // namespace xgm

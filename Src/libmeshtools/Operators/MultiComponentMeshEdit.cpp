#include "Operators/MultiComponentMeshEdit.h"

#include <algorithm>
#include <utility>

#include "Core/MeshToolsAssert.h"
#include "Operators/IPreviewMeshSink.h"
#include "Operators/MeshRefinementWatcher.h"
#include "base/IExectionController.h"
#include "base/ProgressMonitor.h"
#include "image/Image.h"
#include "image/SurfaceUVPatchSampler.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/VertexColorFunction.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/MeshSurfaceFunction.h"
#include "mesh_processing/MeshUtilsComponents.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/RefinementConstraint.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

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

// A list of at least this share of the mesh's triangle ids is a large part of
// the mesh: its bookkeeping walks the mesh's own tables instead of the list.
bool IsLargePart(const VFTriangleMesh& mesh, size_t nTriangles)
{
    return nTriangles >= mesh.GetMaxTriangleID() / 8;
}

// The triangles come as a set or as a list of distinct ids.
template <typename Triangles, typename Search>
void KeepSearchMarks(VFTriangleMesh& mesh, const Triangles& sTriangles, Search search)
{
    if (IsLargePart(mesh, sTriangles.size())) {
        // A large part of the mesh: the marks are read and put back over the
        // mesh's ids, in order, rather than through every corner of every
        // triangle. The searches mark only the set's triangles and their
        // vertices, so every other mark is put back as it was as well.
        std::vector<unsigned> vMarkedTriangles, vMarkedVertices;
        const unsigned nTriangles = mesh.GetMaxTriangleID();
        const unsigned nVertices = mesh.GetMaxVertexID();
        for (unsigned tID = 0; tID < nTriangles; ++tID) {
            if (mesh.IsTriangle(tID) && mesh.IsTriangleFlagSet(tID, kSearchBit)) {
                vMarkedTriangles.push_back(tID);
            }
        }
        for (unsigned vID = 0; vID < nVertices; ++vID) {
            if (mesh.IsVertex(vID) && mesh.IsVertexFlagSet(vID, kSearchBit)) {
                vMarkedVertices.push_back(vID);
            }
        }
        search();
        for (unsigned tID = 0; tID < std::min(nTriangles, mesh.GetMaxTriangleID()); ++tID) {
            if (mesh.IsTriangle(tID)) {
                mesh.ClearTriangleFlag(tID, kSearchBit);
            }
        }
        for (unsigned vID = 0; vID < std::min(nVertices, mesh.GetMaxVertexID()); ++vID) {
            if (mesh.IsVertex(vID)) {
                mesh.ClearVertexFlag(vID, kSearchBit);
            }
        }
        for (unsigned tID : vMarkedTriangles) {
            mesh.SetTriangleFlag(tID, kSearchBit);
        }
        for (unsigned vID : vMarkedVertices) {
            mesh.SetVertexFlag(vID, kSearchBit);
        }
        return;
    }
    // Only the marks that were set are listed (usually none): afterwards every
    // mark of the set's triangles and vertices is cleared and those are set again.
    std::vector<unsigned> vMarkedTriangles, vMarkedVertices;
    for (unsigned tID : sTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        if (mesh.IsTriangleFlagSet(tID, kSearchBit)) {
            vMarkedTriangles.push_back(tID);
        }
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            if (mesh.IsVertexFlagSet(pTri[j], kSearchBit)) {
                vMarkedVertices.push_back(pTri[j]);
            }
        }
    }
    search();
    for (unsigned tID : sTriangles) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        mesh.ClearTriangleFlag(tID, kSearchBit);
        const unsigned* pTri = mesh.GetTriangle(tID);
        for (int j = 0; j < 3; ++j) {
            mesh.ClearVertexFlag(pTri[j], kSearchBit);
        }
    }
    for (unsigned tID : vMarkedTriangles) {
        mesh.SetTriangleFlag(tID, kSearchBit);
    }
    for (unsigned vID : vMarkedVertices) {
        mesh.SetVertexFlag(vID, kSearchBit);
    }
}

// The edge-connected components of a large part of the mesh (distinct live
// ids in increasing order), as GetConnectedComponents finds them: the
// triangles of every edge are joined (union-find over the mesh's edge
// records, extra triangles of non-manifold edges included) instead of
// searching the edge of every triangle side. Components come in increasing
// order of their lowest id, each listing its ids in increasing order. Marks
// nothing on the mesh.
void LargePartComponents(const VFTriangleMesh& mesh, const std::vector<unsigned>& vSorted,
                         std::vector<std::vector<unsigned>>& vComponents)
{
    const unsigned n = mesh.GetMaxTriangleID();
    constexpr unsigned kOutside = IMesh::InvalidID;
    // vRoot[t]: t's parent towards its component's root; kOutside when t is
    // not a live triangle of the list.
    std::vector<unsigned> vRoot(n, kOutside);
    for (unsigned tID : vSorted) {
        if (tID < n && mesh.IsTriangle(tID)) {
            vRoot[tID] = tID;
        }
    }
    auto Find = [&vRoot](unsigned t) {
        unsigned r = t;
        while (vRoot[r] != r) {
            r = vRoot[r];
        }
        while (vRoot[t] != r) {
            const unsigned next = vRoot[t];
            vRoot[t] = r;
            t = next;
        }
        return r;
    };
    // The root is always the lower id, so a component's root is its lowest id.
    auto Join = [&](unsigned a, unsigned b) {
        if (a >= n || b >= n || vRoot[a] == kOutside || vRoot[b] == kOutside) {
            return;
        }
        const unsigned ra = Find(a), rb = Find(b);
        if (ra < rb) {
            vRoot[rb] = ra;
        } else if (rb < ra) {
            vRoot[ra] = rb;
        }
    };
    std::vector<unsigned> vEdgeTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        const unsigned eID = *it;
        if (mesh.IsNonManifold(eID)) {
            mesh.GetEdgeTriangles(eID, vEdgeTris);
            unsigned tPrevious = kOutside;
            for (unsigned tID : vEdgeTris) {
                if (tID >= n || vRoot[tID] == kOutside) {
                    continue;
                }
                if (tPrevious != kOutside) {
                    Join(tPrevious, tID);
                }
                tPrevious = tID;
            }
            continue;
        }
        unsigned nVertices[2], nTris[2];
        mesh.GetEdge(eID, nVertices, nTris);
        if (nTris[0] != kOutside && nTris[1] != kOutside) {
            Join(nTris[0], nTris[1]);
        }
    }
    // The roots in increasing order, one per component; a triangle goes to
    // the component of its root.
    std::vector<unsigned> vRoots;
    for (unsigned tID : vSorted) {
        if (tID < n && vRoot[tID] == tID) {
            vRoots.push_back(tID);
        }
    }
    const size_t nFirst = vComponents.size();
    vComponents.resize(nFirst + vRoots.size());
    if (vRoots.size() == 1) {
        vComponents[nFirst].reserve(vSorted.size());
    }
    for (unsigned tID : vSorted) {
        if (tID >= n || vRoot[tID] == kOutside) {
            continue;
        }
        const unsigned r = Find(tID);
        const size_t k = static_cast<size_t>(std::lower_bound(vRoots.begin(), vRoots.end(), r) - vRoots.begin());
        vComponents[nFirst + k].push_back(tID);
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

bool MultiComponentMeshEdit::LoopsAreMeshBoundary(const std::vector<ROILoop>& vLoops) const
{
    const VFTriangleMesh& mesh = Mesh();
    for (const ROILoop& loop : vLoops) {
        const std::vector<unsigned>& vLoop = loop.vLoop;
        for (size_t j = 0; j < vLoop.size(); ++j) {
            if (!mesh.IsBoundaryEdge(vLoop[j], vLoop[(j + 1) % vLoop.size()])) {
                return false;
            }
        }
    }
    return true;
}

std::set<unsigned> MultiComponentMeshEdit::ROITrianglesOf(const ComponentInfo& component, const ROI& roi)
{
    std::set<unsigned> triangles;
    for (unsigned tID : component.sTriangles) {
        triangles.insert(roi.ROITriangleMap.GetNew(tID));
    }
    fcASSERT(triangles.find(IMesh::InvalidID) == triangles.end());
    return triangles;
}

void MultiComponentMeshEdit::Initialize(GSurface* pSurface)
{
    m_pSurface = pSurface;
    m_bROIValid = m_bEditComputed = m_bEditFinalized = false;

    // What the operator requires and the surface lacks is only noted here: a
    // preview that is cancelled must leave the surface exactly as it was.
    const std::shared_ptr<MaterialSet> pMaterials = pSurface->GetMaterialSet();
    m_bHaveMaterials = pMaterials && pMaterials->HasDiffuseMaps();
    m_bMakeMaterial = RequireMaterialSet() && !m_bHaveMaterials;
    if (m_bMakeMaterial) {
        m_bHaveMaterials = true;
    }

    const UVLayerMesh* pLayer = pSurface->GetUVLayerCount() > 0 ? pSurface->GetUVLayer(0, false) : nullptr;
    m_bHaveUVs = pLayer != nullptr && pLayer->GetTriangleCount() > 0;
    m_bMakeUVLayer = RequireUVLayer() && pSurface->GetUVLayerCount() == 0;
    if (RequireUVLayer()) {
        m_bHaveUVs = true;
    }
    m_nEditTimestamp = 1;
}

bool MultiComponentMeshEdit::SetEditTriangles(const std::set<unsigned>& sTriangles)
{
    return SetEditTriangles(std::set<unsigned>(sTriangles));
}

bool MultiComponentMeshEdit::SetEditTriangles(std::set<unsigned>&& sTriangles)
{
    m_sEditTriangles = std::move(sTriangles);
    m_bEditComputed = m_bEditFinalized = false;
    m_bROIValid = RecomputeROI();
    return m_bROIValid;
}

void MultiComponentMeshEdit::FindComponents(VFTriangleMesh& mesh)
{
    // Components: triangles joined across any edge, non-manifold ones included.
    // The bookkeeping below walks flat lists of the (sorted) ids; the sets
    // are made once each.
    // One walk of the tree: the range constructor would walk it twice (once
    // to count).
    std::vector<unsigned> vEdit;
    vEdit.reserve(m_sEditTriangles.size());
    for (unsigned tID : m_sEditTriangles) {
        vEdit.push_back(tID);
    }
    if (IsLargePart(mesh, vEdit.size())) {
        LargePartComponents(mesh, vEdit, m_vComponentTriangles);
    } else {
        KeepSearchMarks(mesh, vEdit,
                        [&]() { MeshUtils::GetConnectedComponents(mesh, vEdit, m_vComponentTriangles); });
    }
    const unsigned nCount = static_cast<unsigned>(m_vComponentTriangles.size());
    m_vComponents.resize(nCount);
    for (unsigned a = 0; a < nCount; ++a) {
        ComponentInfo& component = m_vComponents[a];
        // The flood lists a component in its own order; kept in increasing
        // order, each id goes in at the end of the tree.
        std::vector<unsigned>& vSorted = m_vComponentTriangles[a];
        if (!std::is_sorted(vSorted.begin(), vSorted.end())) {
            std::sort(vSorted.begin(), vSorted.end());
        }
        if (nCount == 1 && vSorted.size() == m_sEditTriangles.size()) {
            // The whole selection is one component (its ids are distinct
            // selected ones): a copy of the selection's tree.
            component.sTriangles = m_sEditTriangles;
        } else {
            component.sTriangles.insert(vSorted.begin(), vSorted.end());
        }
        KeepSearchMarks(mesh, vSorted,
                        [&]() { MeshUtils::FindROIBoundaryLoops(mesh, vSorted, component.vLoops); });
    }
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

    FindComponents(mesh);
    const unsigned nCount = static_cast<unsigned>(m_vComponentTriangles.size());
    if (!ValidateComponents(m_sError)) {
        return false;
    }

    m_vROIs.resize(nCount);
    m_ROIBounds.Clear();
    BitSet roiBits(mesh.GetMaxTriangleID());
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
        // A region of a small part of a large mesh keeps maps whose memory
        // follows the region; one of a large part (a whole-mesh selection)
        // takes flat tables, which fill and look up far faster.
        const IDMap::MapMode eMapMode =
            roi.sTriangles.size() >= mesh.GetMaxTriangleID() / 8 ? IDMap::Dense : IDMap::Sparse;
        roi.ROIVertexMap = IDMap(eMapMode);
        roi.ROITriangleMap = IDMap(eMapMode);
        // Whether the region is still the component (ExpandROI may grow it):
        // compared once, with the component's sorted list.
        const std::vector<unsigned>& vSorted = m_vComponentTriangles[a];
        bool bUnchanged = true;
        if (roi.bValid) {
            ExpandROI(component, roi);
            bUnchanged = roi.sTriangles.size() == vSorted.size() &&
                         std::equal(vSorted.begin(), vSorted.end(), roi.sTriangles.begin());
            roi.vLoops.clear();
            if (bUnchanged) {
                // Not expanded: its border is the component's, already found.
                roi.vLoops = component.vLoops;
            } else {
                KeepSearchMarks(mesh, roi.sTriangles,
                                [&]() { MeshUtils::FindROIBoundaryLoops(mesh, roi.sTriangles, roi.vLoops); });
            }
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

        // The region's ids in increasing order: the component's sorted list
        // unless the region (or the component) was changed since.
        const bool bListed = bUnchanged;
        std::vector<unsigned> vChanged;
        if (!bListed) {
            vChanged.assign(roi.sTriangles.begin(), roi.sTriangles.end());
        }
        const std::vector<unsigned>& vTriangles = bListed ? vSorted : vChanged;
        for (unsigned tID : vTriangles) {
            if (tID < roiBits.size()) {
                roiBits.Set(tID);
            }
        }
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

    // The bits GetROITriangles would set, gathered from the regions' lists.
    m_ROITriangles = roiBits;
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
    // The regions' edits say anew why one of them fails.
    m_sError.clear();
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

bool MultiComponentMeshEdit::FinalizeEdit(unsigned nROI)
{
    // A replaced region of a surface with UVs that the operator does not carry
    // through the edit gets a fresh UV patch, and its vertex colours become
    // the patch's texture.
    if (GetChangeType() == ReplaceRegions && m_bHaveUVs && !PreserveUVs() &&
        (m_pSurface->GetUVLayerCount() > 0 || m_bMakeUVLayer)) {
        BuildUnitSquareUVROI(nROI);
        BakeVertexColorImage(nROI);
    }
    return true;
}

void MultiComponentMeshEdit::BuildUnitSquareUVROI(unsigned nROI)
{
    EditROI& eroi = m_vEditedROIs[nROI];
    UVROI& uvroi = m_vUVROIs[nROI];
    // A failed flattening keeps what the UV copy held; the steps below still run.
    UVLayerMeshUtils::ComputeLayerUVs(uvroi.UVEditMesh, eroi.EditMesh, -1, 0);
    uvroi.UVEditMesh.SetBaseMesh(&eroi.EditMesh);
    UVLayerMeshUtils::NormalizeToUnitSquare(uvroi.UVEditMesh);

    // The texel density of the UVs around the region, at most the unit square.
    std::set<unsigned> sEdit;
    for (auto it = eroi.EditMesh.TrianglesBegin(); it != eroi.EditMesh.TrianglesEnd(); ++it) {
        sEdit.insert(*it);
    }
    // A layer the edit has yet to make holds no UVs: no density to follow.
    const UVLayerMesh* pLayer = m_pSurface->GetUVLayerCount() > 0 ? m_pSurface->GetUVLayer(0, false) : nullptr;
    const float s0 =
        pLayer != nullptr ? UVLayerMeshUtils::GetAreaScale(Mesh(), *pLayer, m_vComponents[nROI].sTriangles) : 1.0f;
    float s = s0 / UVLayerMeshUtils::GetAreaScale(eroi.EditMesh, uvroi.UVEditMesh, sEdit);
    if (s > 1.0f) {
        fcASSERT(false);
        s = 1.0f;
    }
    // Scaled about the origin, then moved onto it: the baked image's first
    // texel is the one at UV (0, 0), and the change building moves the UVs by
    // the image's place in its map.
    const Wm4::AxisAlignedBox3f box = uvroi.UVEditMesh.GetBounds();
    const Wm4::Vector3f vMin(box.Min[0] * s, box.Min[1] * s, 0.0f);
    for (auto it = uvroi.UVEditMesh.VerticesBegin(); it != uvroi.UVEditMesh.VerticesEnd(); ++it) {
        Wm4::Vector3f& p = uvroi.UVEditMesh.GetVertexRef(*it);
        p = p * s - vMin;
        p.Z() = 0.0f;
    }
    // A new patch: none of its UV vertices stands for one of the layer's.
    uvroi.bUVRenumbered = true;
    uvroi.UVEditToNewMap = IDMap(IDMap::Sparse);
}

void MultiComponentMeshEdit::BakeVertexColorImage(unsigned nROI)
{
    EditROI& eroi = m_vEditedROIs[nROI];
    UVROI& uvroi = m_vUVROIs[nROI];
    const std::shared_ptr<MaterialSet> pSet = m_pSurface->GetMaterialSet(false);
    const unsigned n = pSet ? pSet->GetDefaultTextureSize() : MaterialSet().GetDefaultTextureSize();
    IMeshOctree octree(&eroi.EditMesh);
    octree.GetBounds();
    VertexColorFunction vertexColors(&eroi.EditMesh);
    MeshVtxInterpSurfaceFunction colors;
    colors.SetMesh(&eroi.EditMesh, &octree);
    colors.SetVertexFunction(&vertexColors, false);
    SurfaceUVPatchSampler sampler;
    sampler.SetSource(&eroi.EditMesh, &uvroi.UVEditMesh);
    sampler.SetResolution(n);
    const float fDefaults[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    sampler.SetFunction(&colors, fDefaults);
    sampler.InitializeGrids();
    sampler.EvaluateBatch();
    sampler.SplatBatch();
    std::vector<unsigned char> vBytes;
    int nWidth = 0, nHeight = 0;
    sampler.GetTexture(vBytes, nWidth, nHeight, 4);
    uvroi.pMatImage.reset();
    if (nWidth > 0 && nHeight > 0) {
        uvroi.pMatImage = std::make_shared<Image>();
        uvroi.pMatImage->InitializeFromBuffer(uint32_t(nWidth), uint32_t(nHeight), 4, vBytes.data(),
                                              Image::ChannelOrderRGBA, false);
    }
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

// ---- Steps the refining and reducing edits share ---------------------------------------------

float MultiComponentMeshEdit::RegionAverageEdgeLength(unsigned nROI) const
{
    float fMin = 0.0f, fMax = 0.0f, fAverage = 0.0f;
    m_vROIs[nROI].ROIMesh.GetEdgeLengthStats(fMin, fMax, fAverage);
    return fAverage;
}

void MultiComponentMeshEdit::ConstrainNonManifoldEdges(unsigned nROI, const VFTriangleMesh& editMesh,
                                                       RefinementConstraint& constraint, IDMap& borderMap,
                                                       std::vector<std::pair<unsigned, unsigned>>& vBorderPairs) const
{
    const ROI& roi = m_vROIs[nROI];
    const VFTriangleMesh& surfaceMesh = Mesh();
    for (auto it = surfaceMesh.EdgesBegin(); it != surfaceMesh.EdgesEnd(); ++it) {
        const unsigned eID = *it;
        if (!surfaceMesh.IsNonManifold(eID)) {
            continue;
        }
        unsigned ab[2];
        surfaceMesh.GetEdgeV(eID, ab);
        const unsigned a = roi.ROIVertexMap.GetNew(ab[0]);
        const unsigned b = roi.ROIVertexMap.GetNew(ab[1]);
        if (a == IMesh::InvalidID || b == IMesh::InvalidID) {
            continue;
        }
        fcASSERT(editMesh.IsVertex(a));
        fcASSERT(editMesh.IsVertex(b));
        fcASSERT(editMesh.IsEdge(editMesh.FindEdge(a, b)));
        // Added one by one: a lone non-manifold edge must stay constrained too.
        constraint.AddEdge(a, b);
        if (roi.IsROIBorderEdge(surfaceMesh, eID)) {
            borderMap.SetMapping(ab[0], a);
            borderMap.SetMapping(ab[1], b);
            vBorderPairs.emplace_back(ab[0], ab[1]);
        }
    }
}

MeshRefinementWatcher* MultiComponentMeshEdit::WatchRegionEdits(
    unsigned nROI, VFTriangleMesh& editMesh, const std::vector<std::pair<unsigned, unsigned>>& vBorderPairs,
    const IDMap& borderMap)
{
    VFTriangleMesh& surfaceMesh = Mesh();
    auto pWatcher = std::make_unique<MeshRefinementWatcher>(&surfaceMesh, &editMesh, vBorderPairs, borderMap);
    MeshRefinementWatcher* pWatch = pWatcher.get();
    SetRefinementWatcher(nROI, std::move(pWatcher));
    pWatch->m_pChangeTracker = std::make_shared<MeshChangeTracker>();
    pWatch->m_pChangeTracker->Initialize(&surfaceMesh);
    pWatch->GetListeners().Connect([](MeshRefinementWatcher* pW) { pW->ApplyHistory(); });
    return pWatch;
}

UVLayerMesh* MultiComponentMeshEdit::BindRegionUVLayer(unsigned nROI, VFTriangleMesh& editMesh)
{
    if (!PreserveUVs() || !m_bHaveUVs || nROI >= m_vUVROIs.size()) {
        return nullptr;
    }
    m_vUVROIs[nROI].UVEditMesh.SetBaseMesh(&editMesh);
    return &m_vUVROIs[nROI].UVEditMesh;
}

// ---- Change building: region replacement (cut out, edited copy inserted and
// welded along the interior loops, UV layer 0 carried) or vertex moves -------------


namespace {

// A map that keeps every id (shift mode, shift 0).
IDMap IdentityMap()
{
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

unsigned MapThroughChain(unsigned vID, const std::vector<const IDMap*>& vChain)
{
    for (const IDMap* pMap : vChain) {
        if (vID == IMesh::InvalidID) {
            break;
        }
        vID = pMap->GetNew(vID);
    }
    return vID;
}

UVLayerMesh* LayerZero(GSurface& surface)
{
    return surface.GetUVLayerCount() > 0 ? surface.GetUVLayer(0, false) : nullptr;
}

// The UV layer, material set and generated material that an edit gave a
// surface which had none: forward puts them on again, backward takes them
// off (the edit's other records are undone before this one).
class RequiredLayersChange final : public ISurfaceChangeRecord
{
public:
    RequiredLayersChange(bool bAddedLayer, std::shared_ptr<MaterialSet> pAddedSet,
                         std::shared_ptr<MaterialSetChangeList> pMaterials)
        : m_bAddedLayer(bAddedLayer), m_pAddedSet(std::move(pAddedSet)), m_pMaterials(std::move(pMaterials))
    {
    }

    uint64_t GetMemorySize() const override { return m_pMaterials ? m_pMaterials->GetMemorySize() : 0; }

    void Apply(GSurface& surface, bool bForward, bool /*bUpdateOctree*/) override
    {
        if (bForward) {
            if (m_pAddedSet && !surface.GetMaterialSet()) {
                surface.SetMaterialSet(m_pAddedSet);
            }
            if (m_pMaterials && surface.GetMaterialSet()) {
                m_pMaterials->Apply(*surface.GetMaterialSet(), true);
            }
            if (m_bAddedLayer && surface.GetUVLayerCount() == 0) {
                surface.GetUVLayer(0, true);
            }
            return;
        }
        if (m_bAddedLayer && surface.GetUVLayerCount() == 1) {
            surface.RemoveUVLayers();
        }
        if (m_pMaterials && surface.GetMaterialSet()) {
            m_pMaterials->Apply(*surface.GetMaterialSet(), false);
        }
        if (m_pAddedSet && surface.GetMaterialSet() == m_pAddedSet) {
            surface.SetMaterialSet(nullptr);
        }
    }

    void GetBounds(ChangeBounds& /*bounds*/) const override {}

private:
    bool m_bAddedLayer;
    std::shared_ptr<MaterialSet> m_pAddedSet;
    std::shared_ptr<MaterialSetChangeList> m_pMaterials;
};

/// Inserts a region's edited UV mesh into the UV layer after its triangles
/// went into the mesh (insertTriangleMap), welded to the layer's UV
/// vertices along the region's border, and records the added UV part.
void InsertRegionUVs(UVLayerMesh& layer, const MultiComponentMeshEdit::ROI& roi,
                     const MultiComponentMeshEdit::UVROI& uvroi, bool bIsCompact, const IDMap& triangleCompaction,
                     const IDMap& insertTriangleMap, MeshChange& replace)
{
    const bool bUVCompact = uvroi.UVEditMesh.IsCompact();
    UVLayerMesh uvCompactCopy;
    IDMap uvCompaction = IdentityMap();
    const UVLayerMesh* pUVInsert = &uvroi.UVEditMesh;
    if (!(bIsCompact && bUVCompact)) {
        fcASSERT_AS(!bIsCompact, "! bIsCompact");
        uvCompaction = IDMap(IDMap::Dense);
        uvCompactCopy.CopyWithIDMaps(uvroi.UVEditMesh, uvCompaction, triangleCompaction, true);
        pUVInsert = &uvCompactCopy;
    }
    std::vector<unsigned> vUVBorder;
    for (unsigned uID : roi.sUVBorderVertices) {
        const unsigned uLayer = roi.UVVertexMap.GetOld(uID);
        if (uLayer != IMesh::InvalidID) {
            vUVBorder.push_back(uLayer);
        }
    }
    std::vector<const IDMap*> vUVChain = {&roi.UVVertexMap};
    if (uvroi.bUVRenumbered) {
        vUVChain.push_back(&uvroi.UVEditToNewMap);
    }
    vUVChain.push_back(&uvCompaction);
    IDMap uvWeldMap(IDMap::Sparse);
    MultiComponentMeshEdit::ChainInverseMaps(vUVBorder, vUVChain, uvWeldMap);
    IDMap uvVertexMap(IDMap::Sparse);
    IDMap uvGroupMap = IdentityMap();
    layer.AppendWithIDMaps(*pUVInsert, insertTriangleMap, uvVertexMap, &uvWeldMap, &uvGroupMap);
    // The added UV part is read back from the layer: a welded UV vertex
    // keeps the layer's coordinates, and a redo must bring back those.
    std::vector<unsigned> vAddedUV;
    for (auto it = pUVInsert->TrianglesBegin(); it != pUVInsert->TrianglesEnd(); ++it) {
        const unsigned tID = insertTriangleMap.GetNew(*it);
        if (tID != IMesh::InvalidID && layer.IsTriangle(tID)) {
            vAddedUV.push_back(tID);
        }
    }
    VFTriangleMesh addedUV;
    IDMap addedUVVertexMap(IDMap::Sparse);
    IDMap addedUVTriangleMap(IDMap::Sparse);
    MeshUtils::GetSubMesh(layer, addedUV, vAddedUV, &addedUVVertexMap, &addedUVTriangleMap, false);
    addedUVVertexMap.Invert();
    addedUVTriangleMap.Invert();
    replace.SetAddedUVPart(addedUV, layer, addedUVVertexMap, addedUVTriangleMap);
}

}  // namespace

void MultiComponentMeshEdit::MakeRequiredLayers(SurfaceChange* pChange)
{
    GSurface& surface = *m_pSurface;
    const bool bAddLayer = m_bMakeUVLayer && surface.GetUVLayerCount() == 0;
    std::shared_ptr<MaterialSet> pAddedSet;
    std::shared_ptr<MaterialSetChangeList> pMaterials;
    if (m_bMakeMaterial) {
        const std::shared_ptr<MaterialSet> pExisting = surface.GetMaterialSet();
        if (!(pExisting && pExisting->HasDiffuseMaps())) {
            if (!pExisting) {
                pAddedSet = surface.GetMaterialSet(true);
            }
            const std::shared_ptr<MaterialSet> pSet = surface.GetMaterialSet();
            pSet->BeginChange();
            pSet->AddGeneratedMaterial(true, pSet->GetDefaultTextureSize(), true);
            pMaterials = pSet->EndChange();
        }
    }
    if (bAddLayer) {
        surface.GetUVLayer(0, true);
    }
    if (pChange != nullptr && (bAddLayer || pAddedSet || pMaterials)) {
        pChange->AddChange(std::static_pointer_cast<ISurfaceChangeRecord>(
            std::make_shared<RequiredLayersChange>(bAddLayer, pAddedSet, pMaterials)));
    }
}

bool MultiComponentMeshEdit::ComputeSurfaceChange(SurfaceChange& change)
{
    switch (GetChangeType()) {
    case ReplaceRegions:
        return ComputeReplacementChange(change);
    case MoveVertices:
        return ComputeVertexChange(change);
    default:
        fcASSERT_AS(false, "false");
        return false;
    }
}

bool MultiComponentMeshEdit::ApplyToSurface(GSurface& surface)
{
    switch (GetChangeType()) {
    case ReplaceRegions:
        return ApplyReplacement(surface);
    case MoveVertices:
        return ApplyVertexMoves(surface);
    default:
        fcASSERT_AS(false, "false");
        return false;
    }
}

bool MultiComponentMeshEdit::PrepareChange(SurfaceChange* pChange)
{
    // An edit cancelled while previewing is computed again now; finalizing
    // runs it without a Cancel button.
    m_nCancelState = 0;
    if (m_pSurface == nullptr || !Validate(true)) {
        return false;
    }
    MakeRequiredLayers(pChange);
    if (m_bHaveUVs && !UpdateUVMaterials(pChange)) {
        return false;
    }
    return true;
}

bool MultiComponentMeshEdit::ComputeReplacementChange(SurfaceChange& change)
{
    if (!PrepareChange(&change)) {
        return false;
    }
    m_sOutputTriangles.clear();
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        if (m_vEditedROIs[i].bEdited) {
            ReplaceRegion(i, &change);
        }
    }

    // New normals for the vertices of the output triangles. They are recorded
    // as a vertex change of their own, so that a redo brings back the same
    // normals and an undo the ones the welded border vertices had.
    VFTriangleMesh& mesh = Mesh();
    std::set<unsigned> sVertices;
    for (unsigned tID : m_sOutputTriangles) {
        if (mesh.IsTriangle(tID)) {
            const unsigned* pTri = mesh.GetTriangle(tID);
            sVertices.insert(pTri, pTri + 3);
        }
    }
    if (!sVertices.empty()) {
        std::vector<Wm4::Vector3f> vOldNormals;
        vOldNormals.reserve(sVertices.size());
        for (unsigned vID : sVertices) {
            Wm4::Vector3f vNormal;
            mesh.GetNormal(vID, vNormal);
            vOldNormals.push_back(vNormal);
        }
        MeshUtils::EstimateNormals(mesh, sVertices, 1, false);
        auto pNormals = std::make_shared<VertexChange>();
        pNormals->Reserve(sVertices.size());
        size_t k = 0;
        for (unsigned vID : sVertices) {
            Wm4::Vector3f vPosition, vNormal;
            mesh.GetVertex(vID, vPosition, &vNormal);
            Wm4::Vector4f vColor;
            mesh.GetVertexColor(vID, vColor);
            pNormals->AddVertex(mesh, vID, vPosition, vOldNormals[k++], vColor, vPosition, vNormal, vColor);
        }
        change.AddChange(pNormals);
    }
    return !change.GetChanges().empty();
}

void MultiComponentMeshEdit::ReplaceRegion(unsigned nROI, SurfaceChange* pChange)
{
    ROI& roi = m_vROIs[nROI];
    EditROI& eroi = m_vEditedROIs[nROI];
    UVROI& uvroi = m_vUVROIs[nROI];
    GSurface& surface = *m_pSurface;
    VFTriangleMesh& mesh = Mesh();
    MeshPolygons* pPolygons = surface.GetPolygons();
    const bool bOctree = !surface.GetOctree().IsEmpty();
    UVLayerMesh* pLayer = LayerZero(surface);

    // Removal: the region goes; its loop vertices survive, used outside.
    auto pReplace = std::make_shared<MeshChange>();
    auto pTracked = std::make_shared<MeshChange>();
    if (!KeepROITriangles()) {
        const std::vector<unsigned> vTriangles(roi.sTriangles.begin(), roi.sTriangles.end());
        pReplace->SetRemovedTriangles(mesh, vTriangles, pPolygons);
        if (pLayer != nullptr) {
            pReplace->SetRemovedUVTriangles(*pLayer, vTriangles);
        }
        pReplace->Apply(surface, true, bOctree, pPolygons != nullptr);
    }
    MeshRefinementWatcher* pWatcher = GetRefinementWatcher(nROI);
    // With a watcher the surface edits it replays come after the removal and
    // may take the ids the removal freed: the removal then gets a record of
    // its own ahead of them, and the insertion follows them, so that undo
    // takes the three steps back in reverse order.
    std::shared_ptr<MeshChange> pRemoved;
    if (pWatcher != nullptr) {
        // The tracker was started before the region was removed: it starts
        // again from the surface as the removal left it.
        if (pWatcher->m_pChangeTracker) {
            pWatcher->m_pChangeTracker->BeginTracking(false);
        }
        pWatcher->NotifyListeners();
        if (pWatcher->m_pChangeTracker) {
            pWatcher->m_pChangeTracker->AccumulateChange(*pTracked, false);
        }
        pRemoved = pReplace;
        pReplace = std::make_shared<MeshChange>();
    }

    // The mesh to insert: EditMesh itself when compact, else a compact copy.
    const bool bIsCompact = eroi.EditMesh.IsCompact();
    VFTriangleMesh compactCopy;
    IDMap vertexCompaction = IdentityMap();
    IDMap triangleCompaction = IdentityMap();
    VFTriangleMesh* pInsert = &eroi.EditMesh;
    if (!bIsCompact) {
        vertexCompaction = IDMap(IDMap::Dense);
        triangleCompaction = IDMap(IDMap::Dense);
        compactCopy.CopyWithMaps(eroi.EditMesh, vertexCompaction, &triangleCompaction, true);
        pInsert = &compactCopy;
    }

    // Welding: inserted vertex -> the surviving surface vertex it stands for.
    std::vector<unsigned> vLoopVertices;
    GetInteriorLoopVertices(roi.vLoops, vLoopVertices);
    std::vector<const IDMap*> vChain = {&roi.ROIVertexMap};
    if (eroi.bRenumbered) {
        vChain.push_back(&eroi.EditToNewMap);
    }
    vChain.push_back(&vertexCompaction);
    IDMap weldMap(IDMap::Sparse);
    for (unsigned vID : vLoopVertices) {
        const unsigned vNew = MapThroughChain(vID, vChain);
        if (vNew != IMesh::InvalidID) {
            weldMap.SetMapping(vNew, vID);
        }
    }
    if (RepairDuplicateBorderTriangles()) {
        RemoveDuplicateBorderTriangles(*pInsert, mesh, weldMap);
    }
    // The region's own watcher traces further vertices back to the surface.
    if (pWatcher != nullptr && pInsert->GetVertexCount() > 0) {
        for (unsigned j = 0; j < pInsert->GetMaxVertexID(); ++j) {
            if (!pInsert->IsVertex(j) || weldMap.GetNew(j) != IMesh::InvalidID) {
                continue;
            }
            const unsigned e = bIsCompact ? j : vertexCompaction.GetOld(j);
            const unsigned vOriginalV =
                e == IMesh::InvalidID ? IMesh::InvalidID : pWatcher->m_originalToEdit.GetOld(e);
            if (vOriginalV == IMesh::InvalidID) {
                continue;
            }
            if (mesh.IsVertex(vOriginalV)) {
                fcASSERT_AS(mesh.IsBoundaryVertex(vOriginalV), "m_pSurface->Mesh().IsBoundaryVertex(vOriginalV)");
                weldMap.SetMapping(j, vOriginalV);
            } else {
                DebugPrintf("original vertex not in surface mesh: %u\n", vOriginalV);
                fcASSERT_AS(false, "0");
            }
        }
    }

    // Insertion, groups kept as they are.
    IDMap insertVertexMap(IDMap::Sparse);
    IDMap insertTriangleMap(IDMap::Sparse);
    IDMap groupMap = IdentityMap();
    IDMap group2Map = IdentityMap();
    mesh.InsertMeshAtIDs(*pInsert, insertVertexMap, &insertTriangleMap, &weldMap, &groupMap, &group2Map, false);
    if (bOctree) {
        surface.GetOctree().InsertMappedTriangles(&mesh, insertTriangleMap);
    }
    pReplace->SetAddedPart(*pInsert, mesh, insertVertexMap, insertTriangleMap);

    if (pLayer != nullptr) {
        InsertRegionUVs(*pLayer, roi, uvroi, bIsCompact, triangleCompaction, insertTriangleMap, *pReplace);
    }

    // Output triangles: the ones the operator names, or every inserted one.
    std::vector<unsigned> vOutput;
    if (ReportsOutputTriangles()) {
        std::vector<unsigned> vNamed;
        GetOutputTriangles(eroi, nROI, vNamed);
        for (unsigned tID : vNamed) {
            const unsigned tCompact = triangleCompaction.GetNew(tID);
            vOutput.push_back(tCompact == IMesh::InvalidID ? tCompact : insertTriangleMap.GetNew(tCompact));
        }
    } else {
        for (auto it = pInsert->TrianglesBegin(); it != pInsert->TrianglesEnd(); ++it) {
            vOutput.push_back(insertTriangleMap.GetNew(*it));
        }
    }
    for (unsigned tID : vOutput) {
        if (tID != IMesh::InvalidID && mesh.IsTriangle(tID)) {
            m_sOutputTriangles.insert(tID);
        }
    }

    if (pChange != nullptr) {
        if (pRemoved) {
            pChange->AddChange(pRemoved);
        }
        pChange->AddChange(pTracked);
        pChange->AddChange(pReplace);
    }
}

void MultiComponentMeshEdit::RemoveDuplicateBorderTriangles(VFTriangleMesh& insertMesh, const VFTriangleMesh& surfaceMesh,
                                                            const IDMap& weldMap)
{
    for (int nPass = 0; nPass < 5; ++nPass) {
        std::vector<unsigned> vFlips;
        for (auto it = insertMesh.TrianglesBegin(); it != insertMesh.TrianglesEnd(); ++it) {
            const unsigned* pTri = insertMesh.GetTriangle(*it);
            unsigned nSurface[3];
            bool bAllWelded = true;
            for (int j = 0; j < 3 && bAllWelded; ++j) {
                nSurface[j] = weldMap.GetNew(pTri[j]);
                bAllWelded = nSurface[j] != IMesh::InvalidID && surfaceMesh.IsVertex(nSurface[j]);
            }
            if (!bAllWelded || surfaceMesh.FindTriangle(nSurface[0], nSurface[1], nSurface[2]) == IMesh::InvalidID) {
                continue;
            }
            for (int j = 0; j < 3; ++j) {
                const unsigned eID = insertMesh.FindEdge(pTri[j], pTri[(j + 1) % 3]);
                if (eID != IMesh::InvalidID && !insertMesh.IsBoundaryEdge(eID)) {
                    vFlips.push_back(eID);
                    break;
                }
            }
        }
        unsigned nFlipped = 0;
        for (unsigned eID : vFlips) {
            if (insertMesh.IsEdge(eID) && insertMesh.FlipEdge(eID)) {
                ++nFlipped;
            }
        }
        if (nFlipped == 0) {
            break;
        }
    }
}

bool MultiComponentMeshEdit::ChainInverseMaps(const std::vector<unsigned>& vIDs, const std::vector<const IDMap*>& vChain,
                                              IDMap& out)
{
    for (unsigned vID : vIDs) {
        const unsigned vNew = MapThroughChain(vID, vChain);
        if (vNew != IMesh::InvalidID) {
            out.SetMapping(vNew, vID);
        }
    }
    return true;
}

bool MultiComponentMeshEdit::GetInteriorLoopVertices(const std::vector<ROILoop>& vLoops, std::vector<unsigned>& vVertices)
{
    for (const ROILoop& loop : vLoops) {
        if (loop.bHasInteriorEdge) {
            vVertices.insert(vVertices.end(), loop.vLoop.begin(), loop.vLoop.end());
        }
    }
    return true;
}

bool MultiComponentMeshEdit::UpdateUVMaterials(SurfaceChange* pChange)
{
    if (GetChangeType() == MoveVertices) {
        return true;
    }
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        if (m_vEditedROIs[i].bEdited && !UpdateUVMaterial(i, pChange)) {
            return false;
        }
    }
    return true;
}

bool MultiComponentMeshEdit::UpdateUVMaterial(unsigned nROI, SurfaceChange* pChange)
{
    UVROI& uvroi = m_vUVROIs[nROI];
    if (!uvroi.pMatImage) {
        fcASSERT(uvroi.pMatImage);
        return true;
    }
    const std::shared_ptr<MaterialSet> pSet = m_pSurface->GetMaterialSet(true);
    if (pChange != nullptr) {
        pSet->BeginChange();
    }
    const MaterialImagePlacement placement = pSet->FindOrAddMaterialForImage(*uvroi.pMatImage);
    if (!placement.pMaterial || !placement.pMaterial->DiffuseMap()) {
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
    const Image& diffuse = *placement.pMaterial->DiffuseMap();
    const unsigned nMaterial = static_cast<unsigned>(placement.pMaterial->GetID());
    for (auto it = uvroi.UVEditMesh.TrianglesBegin(); it != uvroi.UVEditMesh.TrianglesEnd(); ++it) {
        uvroi.UVEditMesh.SetTriangleGroup(*it, nMaterial);
    }
    const Wm4::Vector3f vShift(static_cast<float>(placement.x) / static_cast<float>(diffuse.Width()),
                               static_cast<float>(placement.y) / static_cast<float>(diffuse.Height()), 0.0f);
    for (auto it = uvroi.UVEditMesh.VerticesBegin(); it != uvroi.UVEditMesh.VerticesEnd(); ++it) {
        uvroi.UVEditMesh.GetVertexRef(*it) += vShift;
    }
    return true;
}

bool MultiComponentMeshEdit::ComputeVertexChange(SurfaceChange& change)
{
    if (!PrepareChange(&change)) {
        return false;
    }
    GSurface& surface = *m_pSurface;
    VFTriangleMesh& mesh = Mesh();
    IMeshOctree* pOctree = surface.GetOctree().IsEmpty() ? nullptr : &surface.GetOctree();
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        if (!m_vEditedROIs[i].bEdited) {
            continue;
        }
        auto pMove = std::make_shared<VertexChange>();
        pMove->SetFromMesh(mesh, m_vEditedROIs[i].EditMesh, m_vROIs[i].ROIVertexMap);
        pMove->Apply(mesh, true, pOctree);
        change.AddChange(pMove);
    }
    if (HasFollowUpChange()) {
        auto pFollowUp = std::make_shared<SurfaceChange>();
        BuildFollowUpChange(pFollowUp);
        pFollowUp->Apply(surface, true, pOctree != nullptr);
        change.AddChange(pFollowUp);
    }
    return !change.GetChanges().empty();
}

bool MultiComponentMeshEdit::ApplyReplacement(GSurface& surface)
{
    if (!PrepareChange(nullptr)) {
        return false;
    }
    VFTriangleMesh& mesh = *surface.GetMesh();
    bool bAny = false;
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        const ROI& roi = m_vROIs[i];
        const EditROI& eroi = m_vEditedROIs[i];
        if (!eroi.bEdited) {
            continue;
        }
        if (!KeepROITriangles()) {
            for (unsigned tID : roi.sTriangles) {
                if (mesh.IsTriangle(tID)) {
                    mesh.RemoveTriangle(tID);
                }
            }
        }
        std::vector<unsigned> vLoopVertices;
        GetInteriorLoopVertices(roi.vLoops, vLoopVertices);
        IDMap weldMap(IDMap::Sparse);
        for (unsigned vID : vLoopVertices) {
            const unsigned vNew = roi.ROIVertexMap.GetNew(vID);
            if (vNew != IMesh::InvalidID) {
                weldMap.SetMapping(vNew, vID);
            }
        }
        IDMap vertexMap(IDMap::Sparse);
        IDMap triangleMap(IDMap::Sparse);
        IDMap groupMap = IdentityMap();
        IDMap group2Map = IdentityMap();
        mesh.InsertMeshAtIDs(eroi.EditMesh, vertexMap, &triangleMap, &weldMap, &groupMap, &group2Map, false);
        for (unsigned vID : vLoopVertices) {
            if (mesh.IsVertex(vID)) {
                mesh.SetNormal(vID, MeshUtils::EstimateNormal(mesh, vID, 1));
            }
        }
        bAny = true;
    }
    return bAny;
}

bool MultiComponentMeshEdit::ApplyVertexMoves(GSurface& surface)
{
    if (!PrepareChange(nullptr)) {
        return false;
    }
    VFTriangleMesh& mesh = *surface.GetMesh();
    bool bAny = false;
    for (unsigned i = 0; i < m_vROIs.size(); ++i) {
        const EditROI& eroi = m_vEditedROIs[i];
        if (!eroi.bEdited) {
            continue;
        }
        for (unsigned tID : m_vComponents[i].sTriangles) {
            if (!mesh.IsTriangle(tID)) {
                continue;
            }
            const unsigned* pTri = mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                const unsigned e = m_vROIs[i].ROIVertexMap.GetNew(pTri[j]);
                if (e != IMesh::InvalidID && eroi.EditMesh.IsVertex(e)) {
                    Wm4::Vector3f vPosition, vNormal;
                    eroi.EditMesh.GetVertex(e, vPosition, &vNormal);
                    mesh.SetVertex(pTri[j], vPosition, &vNormal);
                }
            }
        }
        bAny = true;
    }
    return bAny;
}

}  // namespace xgm

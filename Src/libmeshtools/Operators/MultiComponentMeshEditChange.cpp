// Region change building of MultiComponentMeshEdit: replacement of the edited
// regions (cut out, edited copy inserted and welded along the interior loops,
// UV layer 0 carried) or vertex moves, as one undoable SurfaceChange.

#include "Operators/MultiComponentMeshEdit.h"

#include "Core/MeshToolsAssert.h"
#include "Operators/MeshRefinementWatcher.h"
#include "image/Image.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/changes/VertexChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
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

// Follows one id through the maps in order and stops at the first map that has no entry for it, so
// the result is InvalidID if any step loses the id. With the chain {40 -> 3, 3 -> 5, 5 -> 4}, id
// 40 comes out as 4. An empty chain returns the id unchanged.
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

// Null when the surface has no UV layer. ReplaceRegion uses that null to leave out its UV work,
// both on removal and on insertion.
UVLayerMesh* LayerZero(GSurface& surface)
{
    return surface.GetUVLayerCount() > 0 ? surface.GetUVLayer(0, false) : nullptr;
}

}  // namespace

// Edits the surface as well as recording: the change objects are applied or filled while the mesh
// is being altered, so on success the surface is already in its new state. GetChangeType returns a
// plain int from a virtual, which is why a default case has to answer with false.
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

// Same choice as ComputeSurfaceChange, but the paths taken here hand PrepareChange a null change,
// so nothing is recorded for undo.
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

// Common first step of the four compute and apply methods. A false result means the caller must
// not touch the mesh. pChange may be null, in which case materials are still assigned but not
// recorded.
bool MultiComponentMeshEdit::PrepareChange(SurfaceChange* pChange)
{
    // An edit cancelled while previewing is computed again now; finalizing
    // runs it without a Cancel button.
    m_nCancelState = 0;
    if (m_pSurface == nullptr || !Validate(true)) {
        return false;
    }
    // This has to come before any region is replaced: it writes material ids and shifted
    // coordinates into each UVEditMesh, and ReplaceRegion then copies that mesh into the layer as
    // it stands.
    if (m_bHaveUVs && !UpdateUVMaterials(pChange)) {
        return false;
    }
    return true;
}

// Replaces the edited regions one by one, in index order, then computes normals once over all of
// them. Waiting until the end matters because a vertex may touch the output of more than one
// region.
bool MultiComponentMeshEdit::ComputeReplacementChange(SurfaceChange& change)
{
    if (!PrepareChange(&change)) {
        return false;
    }
    // ReplaceRegion only adds to this set, so it is emptied here to keep triangle ids of an
    // earlier run out of the normal computation.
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
        // The ids were collected while the mesh was still changing from region to region, so each
        // one is checked again before its corners are read.
        if (mesh.IsTriangle(tID)) {
            const unsigned* pTri = mesh.GetTriangle(tID);
            sVertices.insert(pTri, pTri + 3);
        }
    }
    if (!sVertices.empty()) {
        // The old normals must be read before EstimateNormals overwrites them in the mesh. They
        // are stored in the iteration order of sVertices, and the recording loop below relies on
        // that same order when it steps k.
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
            // Position and colour are passed identically as old and new values, so the normal is
            // the only thing this change alters in either direction.
            pNormals->AddVertex(mesh, vID, vPosition, vOldNormals[k++], vColor, vPosition, vNormal, vColor);
        }
        change.AddChange(pNormals);
    }
    // One edited region is enough for true, since ReplaceRegion adds its changes even when they
    // are empty. Entries that the caller had already put into the change count as well.
    return !change.GetChanges().empty();
}

// Works in a fixed order: remove the region, let the watcher replay, choose the mesh to insert,
// build the weld map, insert, carry the UVs, collect output triangles, and record. Later steps use
// id maps filled by earlier ones, so they can't be swapped freely. pChange may be null; the
// surface is edited all the same.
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
        // The removed part has to be captured while the triangles still exist; the Apply below
        // then takes them out of the surface. When KeepROITriangles is true, this is skipped and
        // pReplace carries just the added part.
        pReplace->SetRemovedTriangles(mesh, vTriangles, pPolygons);
        if (pLayer != nullptr) {
            pReplace->SetRemovedUVTriangles(*pLayer, vTriangles);
        }
        pReplace->Apply(surface, true, bOctree, pPolygons != nullptr);
    }
    MeshRefinementWatcher* pWatcher = GetRefinementWatcher(nROI);
    // The replay runs after the removal and before welding, because the weld step below asks which
    // surface vertices exist and must see the mesh as the replay leaves it. Without a tracker,
    // pTracked stays empty.
    if (pWatcher != nullptr) {
        pWatcher->NotifyListeners();
        if (pWatcher->m_pChangeTracker) {
            pWatcher->m_pChangeTracker->AccumulateChange(*pTracked, false);
        }
    }

    // The mesh to insert: EditMesh itself when compact, else a compact copy.
    const bool bIsCompact = eroi.EditMesh.IsCompact();
    VFTriangleMesh compactCopy;
    // Both maps start as identities so that the code below can send ids through them without
    // asking whether a compact copy was made. They are replaced by real maps only when EditMesh
    // has gaps in its ids.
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
    // The chain leads from a surface vertex to its id in the mesh that is inserted: surface ->
    // ROIMesh, then old -> new EditMesh ids if the edit renumbered, then compaction. For example,
    // surface vertex 40 may be 3 in ROIMesh, 5 after renumbering and 4 after compaction, which
    // gives the weld entry 4 -> 40. A border vertex that the edit dropped gets no entry.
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
    // Must run before insertion, while the duplicates can still be changed inside the separate
    // mesh, and after the loop vertices are in weldMap, which it needs to recognise them.
    if (RepairDuplicateBorderTriangles()) {
        RemoveDuplicateBorderTriangles(*pInsert, mesh, weldMap);
    }
    // The region's own watcher traces further vertices back to the surface.
    if (pWatcher != nullptr && pInsert->GetVertexCount() > 0) {
        for (unsigned j = 0; j < pInsert->GetMaxVertexID(); ++j) {
            // Ids may have gaps, and a weld already found through the border loops takes
            // precedence over the watcher's answer.
            if (!pInsert->IsVertex(j) || weldMap.GetNew(j) != IMesh::InvalidID) {
                continue;
            }
            // The watcher knows EditMesh ids, so a compacted id is first taken back to its
            // EditMesh id, and from there GetOld leads to the surface vertex. Vertices created by
            // the edit have no original and are left unwelded.
            const unsigned e = bIsCompact ? j : vertexCompaction.GetOld(j);
            const unsigned vOriginalV =
                e == IMesh::InvalidID ? IMesh::InvalidID : pWatcher->m_originalToEdit.GetOld(e);
            if (vOriginalV == IMesh::InvalidID) {
                continue;
            }
            // Only a vertex that is still in the surface can be welded to. With the region cut
            // out, such a vertex should lie on the rim of the hole, which the assertion checks. If
            // the vertex is gone, no weld entry is made and the case is logged.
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
    // Fills insertVertexMap and insertTriangleMap with inserted id -> surface id. The octree
    // update, the recorded part, the UV step and the output triangles below all depend on these
    // maps.
    mesh.InsertMeshAtIDs(*pInsert, insertVertexMap, &insertTriangleMap, &weldMap, &groupMap, &group2Map, false);
    if (bOctree) {
        surface.GetOctree().InsertMappedTriangles(&mesh, insertTriangleMap);
    }
    pReplace->SetAddedPart(*pInsert, mesh, insertVertexMap, insertTriangleMap);

    if (pLayer != nullptr) {
        const bool bUVCompact = uvroi.UVEditMesh.IsCompact();
        UVLayerMesh uvCompactCopy;
        IDMap uvCompaction = IdentityMap();
        const UVLayerMesh* pUVInsert = &uvroi.UVEditMesh;
        if (!(bIsCompact && bUVCompact)) {
            fcASSERT_AS(!bIsCompact, "! bIsCompact");
            uvCompaction = IDMap(IDMap::Dense);
            // Passing triangleCompaction gives the UV copy the same triangle ids as compactCopy.
            // That match is needed because insertTriangleMap, which is keyed by the inserted
            // mesh's triangle ids, also places the UV triangles.
            uvCompactCopy.CopyWithIDMaps(uvroi.UVEditMesh, uvCompaction, triangleCompaction, true);
            pUVInsert = &uvCompactCopy;
        }
        std::vector<unsigned> vUVBorder;
        // sUVBorderVertices holds UVMesh ids, while the chain below starts from layer ids, so each
        // one is first taken back with GetOld. If UVMesh vertex 2 came from layer vertex 17, then
        // 17 is what enters the chain, and the weld entry leads back to 17.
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
        ChainInverseMaps(vUVBorder, vUVChain, uvWeldMap);
        IDMap uvVertexMap(IDMap::Sparse);
        IDMap uvGroupMap = IdentityMap();
        // UV triangles go in under the ids their surface triangles received, which keeps layer and
        // mesh addressed by the same triangle id. Welded border vertices reuse the layer's own
        // vertices, so the region stays joined to the UVs around it.
        pLayer->AppendWithIDMaps(*pUVInsert, insertTriangleMap, uvVertexMap, &uvWeldMap, &uvGroupMap);
        // The added UV part is read back from the layer: a welded UV vertex
        // keeps the layer's coordinates, and a redo must bring back those.
        std::vector<unsigned> vAddedUV;
        for (auto it = pUVInsert->TrianglesBegin(); it != pUVInsert->TrianglesEnd(); ++it) {
            const unsigned tID = insertTriangleMap.GetNew(*it);
            if (tID != IMesh::InvalidID && pLayer->IsTriangle(tID)) {
                vAddedUV.push_back(tID);
            }
        }
        VFTriangleMesh addedUV;
        IDMap addedUVVertexMap(IDMap::Sparse);
        IDMap addedUVTriangleMap(IDMap::Sparse);
        MeshUtils::GetSubMesh(*pLayer, addedUV, vAddedUV, &addedUVVertexMap, &addedUVTriangleMap, false);
        // GetSubMesh and SetAddedUVPart take these maps in opposite directions, hence the
        // inversion between the two calls.
        addedUVVertexMap.Invert();
        addedUVTriangleMap.Invert();
        pReplace->SetAddedUVPart(addedUV, *pLayer, addedUVVertexMap, addedUVTriangleMap);
    }

    // Output triangles: the ones the operator names, or every inserted one.
    std::vector<unsigned> vOutput;
    if (ReportsOutputTriangles()) {
        std::vector<unsigned> vNamed;
        GetOutputTriangles(eroi, nROI, vNamed);
        // The operator names triangles by their EditMesh ids. Each goes through compaction and
        // then insertion, for example 12 -> 9 -> 310. An id lost in compaction stays InvalidID and
        // is filtered out below.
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

    // Both changes are added even if one of them is empty, with the tracked edits ahead of the
    // replacement.
    if (pChange != nullptr) {
        pChange->AddChange(pTracked);
        pChange->AddChange(pReplace);
    }
}

// An inserted triangle whose three corners are all welded may coincide with a triangle the surface
// already has. Flipping one of its inner edges gives it a different corner. A flip can produce a
// new duplicate, so the search is repeated, up to five times, and ends early once a pass flips
// nothing.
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
            // The order of the test matters: nSurface is completely filled only if all three
            // corners were welded, so FindTriangle must not be reached otherwise.
            if (!bAllWelded || surfaceMesh.FindTriangle(nSurface[0], nSurface[1], nSurface[2]) == IMesh::InvalidID) {
                continue;
            }
            // Takes the first edge that has a neighbour inside the inserted mesh, since a boundary
            // edge has no second triangle to flip with. A triangle with three boundary edges is
            // left as it is.
            for (int j = 0; j < 3; ++j) {
                const unsigned eID = insertMesh.FindEdge(pTri[j], pTri[(j + 1) % 3]);
                if (eID != IMesh::InvalidID && !insertMesh.IsBoundaryEdge(eID)) {
                    vFlips.push_back(eID);
                    break;
                }
            }
        }
        unsigned nFlipped = 0;
        // Flips are done after the search so that the mesh isn't changed while its triangles are
        // being iterated. Earlier flips in the list may have affected a later entry, hence the
        // IsEdge test.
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

// Ids that don't survive the chain are left out of the result without an error, and the return
// value is true in every case. Existing entries of out are kept, and if two ids end at the same
// result, both are written to the same key.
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

// Appends to vVertices without clearing it. A vertex that lies on two loops is listed twice, which
// does no harm to the callers here, as they write the same weld pair again. Loops without an
// interior edge are left out, so their vertices get no weld entry from this list.
bool MultiComponentMeshEdit::GetInteriorLoopVertices(const std::vector<ROILoop>& vLoops, std::vector<unsigned>& vVertices)
{
    for (const ROILoop& loop : vLoops) {
        if (loop.bHasInteriorEdge) {
            vVertices.insert(vVertices.end(), loop.vLoop.begin(), loop.vLoop.end());
        }
    }
    return true;
}

// Moving vertices leaves the UVs alone, so that mode needs no material work. For replacement, the
// first edited region that can't get a material stops the loop and makes PrepareChange fail.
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

// Finds a place for the region's image in a material, then makes the region's UVs point at it: the
// triangle groups receive the material id and the coordinates are moved to where the image was
// placed.
bool MultiComponentMeshEdit::UpdateUVMaterial(unsigned nROI, SurfaceChange* pChange)
{
    UVROI& uvroi = m_vUVROIs[nROI];
    if (!uvroi.pMatImage) {
        fcASSERT(uvroi.pMatImage);
        return true;
    }
    const std::shared_ptr<MaterialSet> pSet = m_pSurface->GetMaterialSet(true);
    // BeginChange has to be matched on each way out, by RevertChange on failure or EndChange on
    // success. Both are tied to the same pChange test, so without a change to fill no recording is
    // started or ended.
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
        // EndChange may return null, in which case there is nothing to add.
        if (pList) {
            pChange->AddChange(std::shared_ptr<MaterialSetChange>(pList));
        }
    }
    const Image& diffuse = *placement.pMaterial->DiffuseMap();
    const unsigned nMaterial = static_cast<unsigned>(placement.pMaterial->GetID());
    for (auto it = uvroi.UVEditMesh.TrianglesBegin(); it != uvroi.UVEditMesh.TrianglesEnd(); ++it) {
        uvroi.UVEditMesh.SetTriangleGroup(*it, nMaterial);
    }
    // The placement is in pixels and UVs are fractions of the image, so it is divided by the size
    // of the material's diffuse map, not of the region's own image. An image placed at x = 256 in
    // a map 1024 pixels wide shifts u by 0.25.
    const Wm4::Vector3f vShift(static_cast<float>(placement.x) / static_cast<float>(diffuse.Width()),
                               static_cast<float>(placement.y) / static_cast<float>(diffuse.Height()), 0.0f);
    for (auto it = uvroi.UVEditMesh.VerticesBegin(); it != uvroi.UVEditMesh.VerticesEnd(); ++it) {
        uvroi.UVEditMesh.GetVertexRef(*it) += vShift;
    }
    return true;
}

// Keeps the surface's triangles and vertex ids and transfers only vertex data from each EditMesh,
// matched through ROIVertexMap.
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
        // Must come before Apply, while the mesh still holds the values to go back to on undo.
        // Regions are captured and applied in turn, so a later region's record starts from the
        // mesh as the earlier ones left it.
        pMove->SetFromMesh(mesh, m_vEditedROIs[i].EditMesh, m_vROIs[i].ROIVertexMap);
        pMove->Apply(mesh, true, pOctree);
        change.AddChange(pMove);
    }
    // Built after all moves are applied, so it can depend on the moved surface, and added last to
    // keep the recorded order equal to the order of application.
    if (HasFollowUpChange()) {
        auto pFollowUp = std::make_shared<SurfaceChange>();
        BuildFollowUpChange(pFollowUp);
        pFollowUp->Apply(surface, true, pOctree != nullptr);
        change.AddChange(pFollowUp);
    }
    return !change.GetChanges().empty();
}

// Edits the mesh directly instead of going through change objects. The region ids come from
// m_pSurface, so the surface passed in must use the same triangle and vertex ids. Returns false if
// no region was edited.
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
        // The border vertices now join surviving triangles and inserted ones, so their old normals
        // no longer fit and are estimated again from the combined mesh.
        for (unsigned vID : vLoopVertices) {
            if (mesh.IsVertex(vID)) {
                mesh.SetNormal(vID, MeshUtils::EstimateNormal(mesh, vID, 1));
            }
        }
        bAny = true;
    }
    return bAny;
}

// Walks the component's triangles and copies position and normal from the matching EditMesh
// vertex. A vertex shared by several triangles is written several times with the same values.
// Vertices that have no counterpart in EditMesh stay where they are.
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

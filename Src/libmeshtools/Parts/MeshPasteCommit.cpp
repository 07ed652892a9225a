// The mesh paste's commit: the replaced base triangles go, the pasted region
// (the merged mesh, or the band mesh in band mode) comes in their place,
// welded onto the existing rim vertices, with its UV layer and materials.

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "Parts/MeshPaste.h"
#include "Parts/MeshPasteLayers.h"
#include "base/DebugAssert.h"
#include "image/Image.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/MaterialUtils.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsROI.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/SimpleHoleFiller.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

// Turns the validated paste into an undoable edit of the base surface. BuildReplacementRegion
// first assembles the new patch as a separate surface, with its cap, UV layer, materials and
// normals, plus paired lists saying which patch vertex lies on which base vertex. ComputeChange
// then removes the replaced triangles, inserts the patch on those paired vertices and records each
// stage in the change it is given. Ids pass through several maps on the way (part, joined mesh,
// band, patch, base), so each map has to be used with the mesh state it was made for. GetChange
// wraps this for the bound base and drops the binding afterwards.
constexpr unsigned kInvalid = IMesh::InvalidID;

IDMap IdentityMap()
{
    // A shift of 0 hands every id back unchanged, so 7 stays 7.
    IDMap map(IDMap::Shift);
    map.SetShift(0);
    return map;
}

// Follows the id back through every map (GetOld), in list order.
unsigned BackThrough(const std::vector<const IDMap*>& vMaps, unsigned nID)
{
    // In band mode the list holds two maps: source triangle 40 may go back to merged triangle 12
    // and then to part triangle 7. If the first map has no entry, the walk stops there, and the
    // invalid result means that the triangle did not come from the part.
    for (const IDMap* pMap : vMaps) {
        if (nID == kInvalid) {
            return kInvalid;
        }
        nID = pMap->GetOld(nID);
    }
    return nID;
}

}  // namespace

// The material is found again by this name, first in the region's set and later in the base's set,
// where its id can differ.
const char* const MeshPaste::StitchMaterialName = "StitchRegion";

void MeshPaste::ForgetBase()
{
    // The region bits and the vertex maps hold ids of the base as it was before the commit.
    // Dropping the pointers and the validity flags together keeps them from being used on the
    // changed mesh.
    m_pBaseSurface = nullptr;
    m_pBaseMesh = nullptr;
    m_pBasePolygons = nullptr;
    m_pExpMap = nullptr;
    ClearMeshesValid();
}

bool MeshPaste::GetChange(SurfaceChange& change)
{
    bool bDone = false;
    if (m_pBaseSurface != nullptr && Validate()) {
        bDone = ComputeChange(*m_pBaseSurface, change);
    }
    // This must come after ComputeChange, which still validates against the bound base and reads
    // the region data.
    ForgetBase();
    return bDone;
}

// ---- CloseVolume ------------------------------------------------------------------------------

void MeshPaste::CloseVolume(VFTriangleMesh& mesh, const std::vector<const IDMap*>& vMaps)
{
    // 1. The part's triangles; g the group of the last other one.
    std::set<unsigned> part;
    // Stays invalid when every triangle belongs to the part; the cap then keeps the group the
    // filler gave it.
    unsigned g = kInvalid;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        if (BackThrough(vMaps, *it) != kInvalid) {
            part.insert(*it);
        } else {
            g = mesh.GetTriangleGroup(*it);
        }
    }
    // 2. Its loops; d the part's group.
    std::vector<std::vector<unsigned>> vLoops;
    // The search covers the part's triangles alone. In the merged mesh the join lies on the other
    // side of the part's rim, so those edges are no longer a boundary of the whole mesh.
    MeshUtils::FindROIBoundaryLoops(mesh, part, vLoops);
    const unsigned d = part.empty() ? kInvalid : mesh.GetTriangleGroup(*part.begin());
    // A part without a rim (0 loops) or with a further opening (2 loops) is left uncapped, and the
    // commit carries on with the mesh as it is.
    if (vLoops.size() != 1) {
        return;
    }
    // 3. The cap over the part's rim (edges the join already uses twice).
    SimpleHoleFiller filler;
    filler.SetMesh(&mesh);
    SimpleHoleFiller::FillOptions options;
    options.bRefine = true;
    options.nRefineIterations = 5;
    options.fSmoothAlpha = 0.0f;
    options.fEdgeLengthScale = 1.0f;
    options.bProjectToInitialFill = false;
    options.bAllowInteriorLoop = true;
    filler.FillHole(vLoops[0], options);
    std::vector<unsigned> vAdded;
    filler.GetAddedTriangles(vAdded, true);
    for (unsigned tID : vAdded) {
        // The filler's list can name ids that are not triangles of the mesh, and setting a group
        // on those must be avoided.
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        if (g != kInvalid) {
            mesh.SetTriangleGroup(tID, g);
        }
        mesh.SetTriangleSecondaryGroup(tID, d);
    }
}

// ---- BuildReplacementRegion -------------------------------------------------------------------

bool MeshPaste::BuildReplacementRegion(GSurface& region, std::vector<unsigned>& vBaseVertices,
                                       std::vector<unsigned>& vRegionVertices)
{
    vBaseVertices.clear();
    vRegionVertices.clear();
    if (!Validate()) {
        return false;
    }
    UVJoinMesher& join = *m_pJoinMesher;
    const VFTriangleMesh& source = m_bBandMode ? static_cast<const VFTriangleMesh&>(m_BandMesh) : join.GetJoinedMesh();

    // Source triangle -> part triangle, and part triangle -> source triangle.
    std::vector<const IDMap*> vToPart;
    // The order matters: a band triangle goes back to the merged mesh first, and only from there
    // to the part. Without a band the source is the merged mesh itself, and one map is enough.
    if (m_bBandMode) {
        vToPart.push_back(&m_BandMergedTriangleMap);
    }
    vToPart.push_back(&join.GetPasteTriangleMap());
    IDMap partToSource(IDMap::Sparse);
    // Sized by the maximum ids rather than by counts, because ids may have gaps.
    partToSource.Initialize(m_PartMesh.GetMaxTriangleID(), source.GetMaxTriangleID());
    for (auto it = source.BeginTriangles(), itEnd = source.EndTriangles(); it != itEnd; ++it) {
        const unsigned tPart = BackThrough(vToPart, *it);
        if (tPart != kInvalid) {
            partToSource.SetMapping(tPart, *it);
        }
    }

    // 1. The rim pairs.
    std::vector<std::vector<unsigned>> vLoops;
    // The loops are taken from the source before any cap is added, and they give source vertex
    // ids, which stay usable on the copy made below.
    MeshUtils::FindBoundaryLoops(source, vLoops);
    if (m_bBandMode) {
        // The band mesh can have several loops, for instance an opening in the part. Only the one
        // holding the known outer vertex is the seam to the base.
        const std::vector<unsigned>* pOuter = nullptr;
        for (const std::vector<unsigned>& vLoop : vLoops) {
            if (std::find(vLoop.begin(), vLoop.end(), m_nBandOuterVertex) != vLoop.end()) {
                pOuter = &vLoop;
                break;
            }
        }
        if (pOuter == nullptr) {
            return false;
        }
        for (unsigned b : *pOuter) {
            vBaseVertices.push_back(m_BandVertexMap.GetOld(b));
            vRegionVertices.push_back(b);
        }
    } else {
        for (const std::vector<unsigned>& vLoop : vLoops) {
            for (unsigned b : vLoop) {
                // Two steps lead back to the base: joined vertex 310 may be vertex 25 of the
                // region copy, which is base vertex 4021. Boundary vertices that come from the
                // part have no entry in the first map and are skipped, as they have nothing to
                // weld to.
                const unsigned vRegion = join.GetRegionVertexMap().GetOld(b);
                if (vRegion != kInvalid) {
                    vBaseVertices.push_back(m_RegionVertexMap.GetOld(vRegion));
                    vRegionVertices.push_back(b);
                }
            }
        }
    }

    // 2-3. The region's mesh (capped when asked) and its material set. The
    // operator's own meshes stay as they are, so that the preview does not change.
    VFTriangleMesh& mesh = *region.GetMesh();
    // The rim list, vToPart and partToSource all hold source ids and are applied to this copy, so
    // its ids must match the source's until Compact runs.
    mesh.Copy(source, false);
    if (m_bCreateVolume) {
        CloseVolume(mesh, vToPart);
    }
    const std::shared_ptr<MaterialSet> pRegionSet = region.GetMaterialSet(true);
    const std::shared_ptr<Material> pStitch = pRegionSet->CreateMaterial(StitchMaterialName);
    const int nStitch = pStitch ? pStitch->GetID() : 0;
    UVLayerMesh* pLayer = new UVLayerMesh();
    region.AddUVLayer(pLayer);
    // Gives every triangle a starting UV, cap included; the loop below removes those that get
    // better ones.
    if (m_bBandMode) {
        pLayer->BuildFromVertexUVs(mesh, nStitch);
    }

    // 4. The triangles that are not the part's (rebuilt surface, join, cap)
    // parameterised anew with the stitch material; the map's UVs when that fails.
    std::vector<unsigned> vOther;
    // Runs after CloseVolume so that the cap's triangles are collected too.
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        if (BackThrough(vToPart, *it) == kInvalid) {
            vOther.push_back(*it);
        }
    }
    const bool bPartUVs = m_pWorkingPart->GetUVLayerCount() > 0;
    for (auto it = mesh.BeginTriangles(), itEnd = mesh.EndTriangles(); it != itEnd; ++it) {
        const bool bPart = BackThrough(vToPart, *it) != kInvalid;
        // Surface, join and cap triangles are cleared because step 4 adds them again, and part
        // triangles only when step 5 will supply their own UVs. What remains are triangles of a
        // part without UVs, which keep the vertex UVs and the stitch material. The loop walks the
        // mesh, not the layer it removes from.
        if (pLayer->IsTriangle(*it) && (!bPart || bPartUVs)) {
            pLayer->RemoveTriangle(*it);
        }
    }
    if (!vOther.empty()) {
        VFTriangleMesh other;
        IDMap otherVertexMap(IDMap::Sparse), otherTriangleMap(IDMap::Sparse);
        MeshUtils::GetSubMesh(mesh, other, vOther, &otherVertexMap, &otherTriangleMap, false);
        UVLayerMesh otherLayer;
        if (!UVLayerMeshUtils::ComputeLayerUVs(otherLayer, other, nStitch, 2)) {
            otherLayer.BuildFromVertexUVs(other, nStitch);
        }
        // GetSubMesh maps from the full mesh to the submesh, while the append needs the way from
        // the submesh's triangles to the full mesh's. No material map is needed, since the stitch
        // id already belongs to the region's set.
        otherTriangleMap.Invert();
        AppendLayerTriangles(*pLayer, otherLayer, otherTriangleMap, nullptr);
    }

    // 5. The part's own UVs and materials.
    if (bPartUVs) {
        IDMap materialMap(IDMap::Sparse);
        // Without a material set on the part there are no new ids to translate, so its material
        // ids go through as they are. With a set, the pairs returned by the append decide.
        materialMap.m_bPassThrough = true;
        if (const std::shared_ptr<MaterialSet> pPartSet = m_pWorkingPart->GetMaterialSet()) {
            MaterialSet::IDMap mNewIDs;
            pRegionSet->AppendMaterials(*pPartSet, true, &mNewIDs, true);
            materialMap.m_bPassThrough = false;
            for (const auto& entry : mNewIDs) {
                materialMap.SetMapping(static_cast<unsigned>(entry.first), static_cast<unsigned>(entry.second));
            }
        }
        if (const UVLayerMesh* pPartLayer = m_pWorkingPart->GetUVLayer(0, false)) {
            AppendLayerTriangles(*pLayer, *pPartLayer, partToSource, &materialMap);
        }
    }

    // 6-7. Normals, then compaction with the pairs following.
    MeshUtils::EstimateNormals(mesh, 1, false);
    IDMap compactVertices(IDMap::Dense), compactTriangles(IDMap::Dense);
    region.Compact(&compactVertices, &compactTriangles);
    // Compaction renumbers the vertices: a rim entry 12 whose vertex became 9 has to read 9, or
    // the weld would join the wrong vertices. The base list needs no such step, as it holds ids of
    // another mesh.
    for (unsigned& v : vRegionVertices) {
        const unsigned vNew = compactVertices.GetNew(v);
        v = vNew == kInvalid ? v : vNew;
    }
    return true;
}

// ---- ComputeChange ----------------------------------------------------------------------------

bool MeshPaste::ComputeChange(GSurface& surface, SurfaceChange& change)
{
    if (!Validate()) {
        return false;
    }
    GSurface region;
    std::vector<unsigned> vBaseVertices, vRegionVertices;
    // The whole patch is built aside before the base is touched, so a failure up to here needs no
    // rollback.
    if (!BuildReplacementRegion(region, vBaseVertices, vRegionVertices)) {
        return false;
    }
    VFTriangleMesh& mesh = *surface.GetMesh();
    const VFTriangleMesh& regionMesh = *region.GetMesh();
    MeshPolygons* pPolygons = surface.GetPolygons();
    // Read once before the edit, so that removal and insertion treat the octree alike; an empty
    // one is not filled here.
    const bool bOctree = !surface.GetOctree().IsEmpty();
    const unsigned nLayers = surface.GetUVLayerCount();

    // 3. The base's materials are touched only when it has UV layers and a set.
    const std::shared_ptr<MaterialSet> pSet = nLayers > 0 ? surface.GetMaterialSet() : nullptr;
    const std::shared_ptr<MaterialSet> pRegionSet = region.GetMaterialSet();
    UVLayerMesh* pRegionLayer = region.GetUVLayerCount() > 0 ? region.GetUVLayer(0, false) : nullptr;

    // The stitch texture is baked from the base's textures while the replaced
    // triangles are still there to be seen.
    std::shared_ptr<Image> pStitchImage;
    if (pSet && pRegionSet && pRegionLayer != nullptr) {
        const std::shared_ptr<Material> pStitch = pRegionSet->FindMaterial(StitchMaterialName);
        std::vector<unsigned> vStitch;
        for (auto it = pRegionLayer->BeginTriangles(), itEnd = pRegionLayer->EndTriangles(); it != itEnd; ++it) {
            // The layer uses the same triangle ids as the region's mesh, so the ids picked here
            // can cut the patch out of that mesh directly.
            if (pStitch && pRegionLayer->GetTriangleGroup(*it) == static_cast<unsigned>(pStitch->GetID())) {
                vStitch.push_back(*it);
            }
        }
        if (!vStitch.empty()) {
            VFTriangleMesh patch;
            IDMap patchVertexMap(IDMap::Sparse), patchTriangleMap(IDMap::Sparse);
            MeshUtils::GetSubMesh(regionMesh, patch, vStitch, &patchVertexMap, &patchTriangleMap, false);
            UVLayerMesh patchLayer;
            // Here the map is used without inverting it, because the triangles go from the full
            // region into the patch. Both layers use the region's material ids.
            AppendLayerTriangles(patchLayer, *pRegionLayer, patchTriangleMap, nullptr);
            patchLayer.SetBaseMesh(&patch);
            MaterialUtils::TransferPatchTexture(surface, patch, patchLayer, pStitchImage);
        }
    }

    // 4. Removal.
    auto pMeshChange = std::make_shared<MeshChange>();
    // Fetched while the base is still unchanged, because the call validates and the bits hold ids
    // of the old mesh.
    const BitSet& replaced = GetReplacedTriangles();
    std::vector<unsigned> vRemoved;
    for (size_t t = 0; t < replaced.size(); ++t) {
        if (replaced.Get(t) && mesh.IsTriangle(static_cast<unsigned>(t))) {
            vRemoved.push_back(static_cast<unsigned>(t));
        }
    }
    // The triangles and their UVs must be recorded while they still exist; Apply below is what
    // takes them out of the surface.
    pMeshChange->SetRemovedTriangles(mesh, vRemoved, pPolygons);
    if (nLayers > 0) {
        pMeshChange->CaptureUVLayer(surface);
    }
    pMeshChange->Apply(surface, true, bOctree, pPolygons != nullptr);

    // 5. Insertion onto the rim's base vertices.
    IDMap preset(IDMap::Sparse);
    // The target range leaves room for existing and new vertices: with maximum ids of 5000 and 300
    // it is 5300.
    preset.Initialize(regionMesh.GetMaxVertexID(), mesh.GetMaxVertexID() + regionMesh.GetMaxVertexID());
    for (size_t i = 0; i < vBaseVertices.size(); ++i) {
        // Only a base vertex that is still there after the removal can be welded to; a pair
        // without one gets no preset.
        if (vBaseVertices[i] != kInvalid && mesh.IsVertex(vBaseVertices[i])) {
            preset.SetMapping(vRegionVertices[i], vBaseVertices[i]);
        }
    }
    IDMap vertexMap(IDMap::Sparse), triangleMap(IDMap::Sparse);
    // The part's groups were given base groups when the part was set up, so the region's group ids
    // are inserted unchanged.
    IDMap groups = IdentityMap(), groups2 = IdentityMap();
    mesh.InsertMeshAtIDs(regionMesh, vertexMap, &triangleMap, &preset, &groups, &groups2, false);
    if (bOctree) {
        surface.GetOctree().InsertMappedTriangles(&mesh, triangleMap);
    }
    // Recorded after the insertion because it needs the ids the patch received in the base.
    pMeshChange->SetAddedPart(regionMesh, mesh, vertexMap, triangleMap);
    std::vector<unsigned> vInserted;
    for (auto it = regionMesh.BeginTriangles(), itEnd = regionMesh.EndTriangles(); it != itEnd; ++it) {
        const unsigned tID = triangleMap.GetNew(*it);
        if (tID != kInvalid) {
            vInserted.push_back(tID);
        }
    }

    // Opened before the append, so that the added materials, the baked texture and the removal of
    // the stitch material end up in one change.
    if (pSet) {
        pSet->BeginChange();
    }
    // 6. Materials of the region into the base's set.
    IDMap materialMap = IdentityMap();
    if (pSet && pRegionSet) {
        MaterialSet::IDMap mNewIDs;
        pSet->AppendMaterials(*pRegionSet, true, &mNewIDs, true);
        // The identity map serves only when no materials are appended. Otherwise the ids have to
        // follow the base's set: a region material 1 that was added as 6 must appear as 6 in the
        // layers.
        materialMap = IDMap(IDMap::Sparse);
        for (const auto& entry : mNewIDs) {
            materialMap.SetMapping(static_cast<unsigned>(entry.first), static_cast<unsigned>(entry.second));
        }
    }
    // 7. The region's UVs into every layer of the base.
    if (pRegionLayer != nullptr) {
        // Each layer of the base gets the same UVs, so the new triangles are covered in all of
        // them.
        for (unsigned k = 0; k < nLayers; ++k) {
            if (UVLayerMesh* pLayer = surface.GetUVLayer(k, false)) {
                AppendLayerTriangles(*pLayer, *pRegionLayer, triangleMap, &materialMap);
            }
        }
    }
    // 8. The stitch triangles take the baked texture; the stitch material goes
    // once a layer has taken one.
    if (pSet) {
        // Looked up again in the base's set, because the append may have given the material
        // another id than it had in the region.
        const std::shared_ptr<Material> pStitch = pSet->FindMaterial(StitchMaterialName);
        bool bPlaced = false;
        if (pStitch && pStitchImage) {
            for (unsigned k = 0; k < nLayers; ++k) {
                UVLayerMesh* pLayer = surface.GetUVLayer(k, false);
                if (pLayer == nullptr) {
                    continue;
                }
                std::vector<unsigned> vStitch;
                for (unsigned tID : vInserted) {
                    if (pLayer->IsTriangle(tID) &&
                        pLayer->GetTriangleGroup(tID) == static_cast<unsigned>(pStitch->GetID())) {
                        vStitch.push_back(tID);
                    }
                }
                if (!vStitch.empty() && MaterialUtils::PlacePatchTexture(pStitchImage, surface, *pLayer, vStitch)) {
                    bPlaced = true;
                }
            }
        }
        // If no layer took the texture, the material has to stay, since the inserted triangles
        // still refer to it.
        if (bPlaced && pStitch) {
            pSet->RemoveMaterial(pStitch->GetID());
        }
    }
    // Captured after steps 7 and 8, so that the record holds the final UVs and material ids of the
    // inserted triangles.
    if (nLayers > 0) {
        pMeshChange->CaptureAddedUVLayer(surface);
    }

    // 9. The inserted vertices carry the normals estimated over the region
    // (their whole one-rings); the rim vertices keep theirs, so that the
    // recorded change gives back exactly this surface.
    change.AddChange(pMeshChange);
    if (pSet) {
        // EndChange may return nothing, in which case only the mesh change is recorded.
        if (const std::shared_ptr<MaterialSetChangeList> pMaterialChange = pSet->EndChange()) {
            change.AddChange(std::shared_ptr<MaterialSetChange>(pMaterialChange));
        }
    }
    return true;
}

}  // namespace xgm

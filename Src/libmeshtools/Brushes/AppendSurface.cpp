#include "Brushes/AppendSurface.h"

#include <map>
#include <utility>
#include <vector>

#include "Core/MeshToolsAssert.h"
#include "mesh/changes/MaterialSetMadeChange.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/surface/MaterialSetChange.h"
#include "mesh_processing/MeshUtilsSubMesh.h"

namespace fc {

namespace {


// The source mesh as it is appended: the mesh itself when it is compact,
// otherwise a compact copy with the maps from the source's ids.
struct AppendSource
{
    const xgm::VFTriangleMesh* pMesh = nullptr;
    xgm::VFTriangleMesh compactCopy;
    xgm::IDMap vertexMap{xgm::IDMap::Dense};
    xgm::IDMap triangleMap{xgm::IDMap::Dense};
    bool bCompacted = false;
};

void PrepareSource(const xgm::VFTriangleMesh& mesh, AppendSource& source)
{
    if (mesh.IsCompact()) {
        source.pMesh = &mesh;
        return;
    }
    source.compactCopy.CopyWithMaps(mesh, source.vertexMap, &source.triangleMap, true);
    source.pMesh = &source.compactCopy;
    source.bCompacted = true;
}

// Every triangle of the appended mesh, through the append's triangle map.
std::vector<unsigned> AppendedTriangles(const xgm::VFTriangleMesh& appended, const xgm::IDMap& triangleMap)
{
    std::vector<unsigned> vTriangles;
    vTriangles.reserve(appended.GetTriangleCount());
    for (auto it = appended.TrianglesBegin(); it != appended.TrianglesEnd(); ++it) {
        const unsigned tNew = triangleMap.GetNew(*it);
        if (tNew != xgm::IDMap::InvalidID) {
            vTriangles.push_back(tNew);
        }
    }
    return vTriangles;
}

// Appends copies of the source's materials (new ids where ids are taken) and
// gives back the old-to-new ids as a map that leaves other ids as they are.
void AppendMaterials(xgm::GSurface& target, const xgm::GSurface& source,
                     const std::shared_ptr<xgm::SurfaceChange>& pChange, xgm::IDMap& materialMap)
{
    materialMap.SetMode(xgm::IDMap::Sparse);
    materialMap.m_bPassThrough = true;
    const std::shared_ptr<xgm::MaterialSet> pSourceSet = source.GetMaterialSet();
    if (!pSourceSet) {
        return;
    }
    const std::shared_ptr<xgm::MaterialSet> pTargetSet = GetMaterialSetRecorded(target, pChange);
    xgm::MaterialSet::IDMap mNewIDs;
    pTargetSet->BeginChange();
    pTargetSet->AppendMaterials(*pSourceSet, true, &mNewIDs, false);
    const std::shared_ptr<xgm::MaterialSetChangeList> pMaterialChange = pTargetSet->EndChange();
    if (pChange && pMaterialChange) {
        pChange->AddChange(std::shared_ptr<xgm::MaterialSetChange>(pMaterialChange));
    }
    for (const auto& entry : mNewIDs) {
        materialMap.SetMapping(static_cast<unsigned>(entry.first), static_cast<unsigned>(entry.second));
    }
}

// Appends source layer k to target layer k over the appended triangles. The
// added UV triangles are recorded from the target layer, so that a redo
// brings back the material ids they took.
void AppendUVLayer(xgm::UVLayerMesh& targetLayer, const xgm::UVLayerMesh& sourceLayer, unsigned nLayer,
                   const AppendSource& source, const xgm::IDMap& triangleMap, const xgm::IDMap& materialMap,
                   xgm::MeshChange* pUVChange)
{
    const xgm::UVLayerMesh* pFrom = &sourceLayer;
    xgm::UVLayerMesh compactLayer;
    if (source.bCompacted) {
        compactLayer = sourceLayer;
        xgm::IDMap layerVertexMap(xgm::IDMap::Dense);
        compactLayer.CompactWithTriangleMap(layerVertexMap, source.triangleMap, true);
        pFrom = &compactLayer;
    }
    // An empty removed part of the layer's own holds its id range and next
    // material id before the append: undo ends the range there again and puts
    // the counter back, so that the layer's stored form is the one from before.
    if (pUVChange != nullptr) {
        pUVChange->SetRemovedUVTriangles(nLayer, targetLayer, std::vector<unsigned>());
    }
    xgm::IDMap uvVertexMap(xgm::IDMap::Dense);
    targetLayer.AppendWithIDMaps(*pFrom, triangleMap, uvVertexMap, nullptr, &materialMap);
    if (pUVChange == nullptr) {
        return;
    }
    std::vector<unsigned> vAdded;
    for (unsigned tID : AppendedTriangles(*pFrom, triangleMap)) {
        if (targetLayer.IsTriangle(tID)) {
            vAdded.push_back(tID);
        }
    }
    xgm::VFTriangleMesh added;
    xgm::IDMap addedVertexMap(xgm::IDMap::Dense);
    xgm::IDMap addedTriangleMap(xgm::IDMap::Dense);
    MeshUtils::GetSubMesh(targetLayer, added, vAdded, &addedVertexMap, &addedTriangleMap, false);
    addedVertexMap.Invert();
    addedTriangleMap.Invert();
    pUVChange->SetAddedUVPart(nLayer, added, addedVertexMap, addedTriangleMap);
}

}  // namespace

std::shared_ptr<xgm::MaterialSet> GetMaterialSetRecorded(xgm::GSurface& surface,
                                                         const std::shared_ptr<xgm::SurfaceChange>& pChange)
{
    if (std::shared_ptr<xgm::MaterialSet> pSet = surface.GetMaterialSet()) {
        return pSet;
    }
    std::shared_ptr<xgm::MaterialSet> pSet = surface.GetMaterialSet(true);
    if (pChange) {
        pChange->AddChange(
            std::shared_ptr<xgm::ISurfaceChangeRecord>(std::make_shared<xgm::MaterialSetMadeChange>(pSet)));
    }
    return pSet;
}

void AppendSurface(xgm::GSurface& target, const xgm::GSurface& source,
                   const std::shared_ptr<xgm::SurfaceChange>& pChange, bool bAppendMaterialsAndUVs,
                   bool bInsertIntoOctree)
{
    xgm::VFTriangleMesh& targetMesh = *target.GetMesh();
    AppendSource prepared;
    PrepareSource(*source.GetMesh(), prepared);
    const xgm::VFTriangleMesh& appended = *prepared.pMesh;

    xgm::IDMap vertexMap(xgm::IDMap::Dense);
    xgm::IDMap triangleMap(xgm::IDMap::Dense);
    // The id range before the append: its undo ends the range there again, so
    // that the target's stored form is the one from before.
    const unsigned nVertexBound = targetMesh.GetMaxVertexID();
    const unsigned nTriangleBound = targetMesh.GetMaxTriangleID();
    targetMesh.InsertMeshAtIDs(appended, vertexMap, &triangleMap, nullptr, nullptr, nullptr, false);

    if (pChange) {
        auto pMeshChange = std::make_shared<xgm::MeshChange>();
        pMeshChange->SetMeshBounds(nVertexBound, nTriangleBound);
        pMeshChange->SetAddedPart(appended, targetMesh, vertexMap, triangleMap);
        pChange->AddChange(pMeshChange);
    }

    if (bInsertIntoOctree) {
        target.GetOctree().InsertTriangles(AppendedTriangles(appended, triangleMap));
    }

    if (!bAppendMaterialsAndUVs) {
        return;
    }
    xgm::IDMap materialMap(xgm::IDMap::Sparse);
    AppendMaterials(target, source, pChange, materialMap);

    // The source is read only; asking for an existing layer without creating
    // one does not change it.
    xgm::GSurface& sourceLayers = const_cast<xgm::GSurface&>(source);
    const unsigned nLayers = source.GetUVLayerCount();
    fcASSERT_AS(target.GetUVLayerCount() == nLayers, "append.GetNumUVLayers() == surf.GetNumUVLayers()");
    if (target.GetUVLayerCount() != nLayers || nLayers == 0) {
        return;
    }
    std::shared_ptr<xgm::MeshChange> pUVChange = pChange ? std::make_shared<xgm::MeshChange>() : nullptr;
    for (unsigned k = 0; k < nLayers; ++k) {
        xgm::UVLayerMesh* pTargetLayer = target.GetUVLayer(k, false);
        const xgm::UVLayerMesh* pSourceLayer = sourceLayers.GetUVLayer(k, false);
        if (pTargetLayer != nullptr && pSourceLayer != nullptr) {
            AppendUVLayer(*pTargetLayer, *pSourceLayer, k, prepared, triangleMap, materialMap, pUVChange.get());
        }
    }
    if (pUVChange) {
        pChange->AddChange(pUVChange);
    }
}

}  // namespace fc

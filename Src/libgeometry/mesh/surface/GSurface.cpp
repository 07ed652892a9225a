/*
 * Keeps a triangle mesh and the structures that refer to its ids in step while the mesh is copied,
 * compacted, replaced or cut into parts. The copying paths first make sure that the surface has a
 * mesh of its own, then copy the mesh with unchanged ids, and only then bring over the polygon
 * table and UVs, which rely on those ids. Both spatial indices are given the mesh pointer, so code
 * that installs another mesh has to rebind them. The ownership flag decides whether mesh, polygon
 * table and layers are deleted or merely forgotten.
 */
#include "mesh/surface/GSurface.h"

#include "base/BitSet.h"
#include "mesh/surface/GSurfaceTargetWrapper.h"
#include "mesh/core/IDMap.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/surface/PatchTopology.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsCopies.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "mesh_processing/UVLayerMeshUtils.h"

namespace xgm {

UVList::~UVList() = default;
NormalList::~NormalList() = default;

// Members are initialized in declaration order: m_pMesh is declared before both trees, so it is
// already set when they are constructed from it. Keep that order in the class.
GSurface::GSurface()
    : m_pMesh(new VFTriangleMesh()),
      m_pPolygons(new MeshPolygons()),
      m_BVTree(m_pMesh),
      m_Octree(m_pMesh),
      m_bOwnsMesh(true)
{
}

GSurface::GSurface(VFTriangleMesh* pMesh, MeshPolygons* pPolygons, bool bOwnsMesh)
    : m_pMesh(pMesh),
      m_pPolygons(pPolygons),
      m_BVTree(m_pMesh),
      m_Octree(m_pMesh),
      m_bOwnsMesh(bOwnsMesh)
{
}

GSurface::GSurface(const GSurface& other)
    : GSurface()
{
    // The delegated constructor has completed here, so if the copy throws, the destructor still
    // runs and frees the mesh, the table and the layers added so far.
    CopyFrom(other);
}

GSurface::~GSurface()
{
    // Layers go first because they are bound to the mesh that is deleted below.
    ReleaseUVLayers();
    if (m_bOwnsMesh) {
        delete m_pPolygons;
        delete m_pMesh;
    }
}

void GSurface::ReleaseUVLayers()
{
    if (m_bOwnsMesh) {
        for (UVLayerMesh* pLayer : m_vUVLayers) {
            delete pLayer;
        }
    }
    m_vUVLayers.clear();
}

void GSurface::RebindSpatialStructures()
{
    m_BVTree.SetMesh(m_pMesh);
    m_Octree.SetMesh(m_pMesh);
}

void GSurface::Copy(const GSurface& other)
{
    if (&other == this) {
        return;
    }
    // Must come before EnsureOwnsMesh, which sets m_bOwnsMesh: released afterwards, the layers of
    // a wrapping surface would be deleted although they belong to someone else.
    ReleaseUVLayers();
    EnsureOwnsMesh();
    // CopyFrom assigns through m_pPolygons when other has a table, and an earlier copy from a
    // surface without one may have left the pointer null.
    if (m_pPolygons == nullptr && other.m_pPolygons != nullptr) {
        m_pPolygons = new MeshPolygons();
    }
    CopyFrom(other);
}

void GSurface::CopyFrom(const GSurface& other)
{
    EnsureOwnsMesh();
    m_sName = other.m_sName;

    m_pMesh->Clear(true);
    IDMap vertexMap(IDMap::Shift);
    m_pMesh->CopyWithMaps(*other.m_pMesh, vertexMap, nullptr, false);
    RebindSpatialStructures();

    // With the ids unchanged, the identity-map copy of the table is the table
    // itself, polygon ids included.
    if (other.m_pPolygons != nullptr) {
        *m_pPolygons = *other.m_pPolygons;
    } else {
        delete m_pPolygons;
        m_pPolygons = nullptr;
    }
    // The UV copy takes the vertex map of the mesh copy, so it has to follow CopyWithMaps.
    if (other.m_pMesh->HasUVSet(0)) {
        MeshUtils::CopyUVs(*other.m_pMesh, *m_pMesh, 0, 0, vertexMap, false);
    }

    m_UVList = other.m_UVList;
    m_NormalList = other.m_NormalList;

    // Each layer is duplicated, and AddUVLayer binds the duplicate to this surface's mesh instead
    // of other's.
    for (const UVLayerMesh* pLayer : other.m_vUVLayers) {
        AddUVLayer(new UVLayerMesh(*pLayer));
    }
    // Cloned rather than shared, so later edits to the materials of one surface do not show in the
    // other.
    m_pMaterialSet = other.m_pMaterialSet ? other.m_pMaterialSet->Clone() : nullptr;
    m_TagMap = other.m_TagMap;
}

UVLayerMesh* GSurface::GetUVLayer(unsigned nIndex, bool bCreate)
{
    // With one layer present and nIndex 3, the loop appends three layers and stops at size 4, so
    // index 3 exists.
    if (bCreate) {
        while (m_vUVLayers.size() <= nIndex) {
            AddUVLayer(new UVLayerMesh());
        }
    }
    return m_vUVLayers[nIndex];
}

void GSurface::AddUVLayer(UVLayerMesh* pLayer)
{
    pLayer->SetBaseMesh(m_pMesh);
    m_vUVLayers.push_back(pLayer);
}

std::shared_ptr<MaterialSet> GSurface::GetMaterialSet(bool bCreate)
{
    if (!m_pMaterialSet && bCreate) {
        m_pMaterialSet = std::make_shared<MaterialSet>();
    }
    return m_pMaterialSet;
}

bool GSurface::IsTextured() const
{
    return !m_vUVLayers.empty() && m_pMaterialSet && m_pMaterialSet->GetMaterialCount() > 0;
}

void GSurface::Compact(IDMap* pVertexMap, IDMap* pTriangleMap)
{
    IDMap localVertexMap, localTriangleMap;
    IDMap& vertexMap = pVertexMap != nullptr ? *pVertexMap : localVertexMap;
    IDMap& triangleMap = pTriangleMap != nullptr ? *pTriangleMap : localTriangleMap;

    // The mesh goes first because it fills the maps that the layers, the polygon table and the
    // octree are renumbered with. Each layer numbers its own vertices and so gets its own vertex
    // map, but shares the triangle map, which keeps its triangle ids equal to the mesh's.
    if (m_pMesh->Compact(vertexMap, triangleMap, true)) {
        for (UVLayerMesh* pLayer : m_vUVLayers) {
            IDMap layerVertexMap;
            pLayer->CompactWithTriangleMap(layerVertexMap, triangleMap, true);
        }
        if (m_pPolygons != nullptr) {
            m_pPolygons->Remap(vertexMap, triangleMap);
        }
        // The octree keeps its structure and only has its triangle ids translated, while the BV
        // tree is simply rebound.
        m_Octree.RemapTriangles([&triangleMap](unsigned tID) { return triangleMap.GetNew(tID); });
        m_BVTree.SetMesh(m_pMesh);
    }
    if (m_pPolygons != nullptr) {
        m_pPolygons->Validate(*m_pMesh);
    }
}

void GSurface::UpdateSpatialStructures(bool bIncremental, bool bSkipBVTree, bool bCompactOctree)
{
    // bCompactOctree counts only in incremental mode. With bIncremental true and bCompactOctree
    // false the octree is left as it is.
    if (!bIncremental) {
        m_Octree.SetMesh(m_pMesh);
    } else if (bCompactOctree) {
        m_Octree.Compact(false);
    }
    if (!bSkipBVTree) {
        m_BVTree.SetMesh(m_pMesh);
    }
}

void GSurface::EnsureOwnsMesh()
{
    if (m_bOwnsMesh) {
        return;
    }
    // The layers stay with their old base mesh; from now on the surface
    // deletes them with itself, like every layer it owns.
    m_pMesh = new VFTriangleMesh();
    m_pPolygons = new MeshPolygons();
    // Set only after both new objects exist, so the flag never covers the wrapped mesh and table.
    m_bOwnsMesh = true;
    RebindSpatialStructures();
}

void GSurface::CopyMesh(const VFTriangleMesh& mesh, const MeshPolygons& polygons)
{
    EnsureOwnsMesh();
    // The source must not be the mesh this surface already owns, since that one is emptied here
    // before it is read.
    m_pMesh->Clear(true);
    IDMap vertexMap(IDMap::Shift);
    m_pMesh->CopyWithMaps(mesh, vertexMap, nullptr, false);
    RebindSpatialStructures();
    if (m_pPolygons == nullptr) {
        m_pPolygons = new MeshPolygons();
    }
    *m_pPolygons = polygons;
    if (mesh.HasUVSet(0)) {
        MeshUtils::CopyUVs(mesh, *m_pMesh, 0, 0, vertexMap, false);
    }
}

void GSurface::GetSubSurface(GSurface& target, const BitSet& triangles, IDMap& vertexMap, IDMap* pTriangleMap) const
{
    std::vector<unsigned> vTriangles;
    for (size_t i = 0; i < triangles.size(); ++i) {
        if (triangles.Get(i)) {
            vTriangles.push_back(static_cast<unsigned>(i));
        }
    }
    GetSubSurface(target, vTriangles, vertexMap, pTriangleMap);
}

void GSurface::GetSubSurface(GSurface& target, const std::vector<unsigned>& vTriangles, IDMap& vertexMap,
                             IDMap* pTriangleMap) const
{
    IDMap localTriangleMap;
    IDMap& triangleMap = pTriangleMap != nullptr ? *pTriangleMap : localTriangleMap;
    // Fills triangleMap, which the layer loop needs to give each layer part the triangle ids used
    // in target's mesh.
    MeshUtils::GetSubMesh(*m_pMesh, *target.m_pMesh, vTriangles, &vertexMap, &triangleMap, false);

    // Layers the target owns are released, not just dropped.
    target.ReleaseUVLayers();
    // target must be another surface: its layer list was just emptied, and this loop reads the
    // layers of this one. Its lists, materials, tags and polygon table are not touched.
    for (const UVLayerMesh* pLayer : m_vUVLayers) {
        auto* pNewLayer = new UVLayerMesh();
        UVLayerMeshUtils::GetSubMeshUV(*pLayer, *pNewLayer, vTriangles, triangleMap, nullptr);
        target.AddUVLayer(pNewLayer);
    }
}

size_t GSurface::GetMemorySize() const
{
    const size_t nMesh = m_pMesh != nullptr ? m_pMesh->GetMemoryUsage() : 0;
    return nMesh + m_UVList.GetBlockCount() * (m_UVList.GetBlockSize() + 3) * 8 +
           m_NormalList.GetBlockCount() * (m_NormalList.GetBlockSize() + 2) * 12 + 146;
}

std::shared_ptr<PatchTopology> GSurface::GetPatchTopology()
{
    if (!m_pPatchTopology) {
        // shared_from_this throws std::bad_weak_ptr for a surface that no
        // shared pointer holds.
        m_pPatchTopology = std::make_shared<PatchTopology>(shared_from_this());
    }
    return m_pPatchTopology;
}

bool GSurface::HasPatchTopology() const
{
    return m_pPatchTopology && !m_pPatchTopology->IsEmpty();
}

std::shared_ptr<ISpatialTargetQuery> GSurface::MakeTargetQuery()
{
    // The wrapper keeps a plain pointer, so unlike GetPatchTopology this also works for a surface
    // that no shared pointer holds.
    return std::make_shared<GSurfaceTargetWrapper>(this);
}

}  // namespace xgm

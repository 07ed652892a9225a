#pragma once
// The editable surface: one triangle mesh together with what must follow it
// through edits, copies and saves: its polygon table, a bounding-volume tree
// and an octree over its triangles, free-standing UV and normal lists, UV layer
// meshes, a shared material set, an index-to-tag map and, on demand, a
// face-group patch topology.
//
// Ownership: with m_bOwnsMesh set the surface deletes its mesh, polygon table
// and UV layers with itself (and whenever it replaces them); otherwise they
// belong to whoever made the surface, layers added to it included. The
// spatial indices, lists, tag map and shared pointers always belong to it.
//
// The spatial indices are never rebuilt eagerly: edits leave them to be
// rebound (UpdateSpatialStructures, Compact, copies, restores) and they
// rebuild themselves on their next query.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "base/dvector.h"
#include "mesh/core/IndexTagMap.h"
#include "spatial/IMeshBVTree.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class BinarySerializer;
class BitSet;
class ICompressor;
class IDMap;
class ISpatialTargetQuery;
class MaterialSet;
class MeshPolygons;
class PatchTopology;
class UVLayerMesh;
class VFTriangleMesh;

// Texture coordinates kept with a surface (file readers fill it).
class UVList : public dvector<Wm4::Vector2f>
{
public:
    UVList() : dvector<Wm4::Vector2f>(8192) {}
    ~UVList() override;

    // uint32 count, then u, v per entry.
    bool Store(BinarySerializer& s) const;
    // Reads a stored list over this one. A count the remaining bytes cannot
    // hold is refused before anything is allocated. False on a failed read
    // (the list may then hold part of it).
    bool Restore(BinarySerializer& s);
};

// Normals kept with a surface, likewise.
class NormalList : public dvector<Wm4::Vector3f>
{
public:
    NormalList() : dvector<Wm4::Vector3f>(5461) {}
    ~NormalList() override;

    // uint32 count, then x, y, z per entry.
    bool Store(BinarySerializer& s) const;
    bool Restore(BinarySerializer& s);
};

class GSurface : public std::enable_shared_from_this<GSurface>
{
public:
    // Owns a new empty mesh and polygon table.
    GSurface();
    // Wraps (or, with bOwnsMesh, takes) a mesh and a polygon table; pPolygons may be null.
    GSurface(VFTriangleMesh* pMesh, MeshPolygons* pPolygons, bool bOwnsMesh);
    // An owning surface holding a copy of other with the same ids (free slots
    // included); see CopyFrom in GSurface.cpp. The patch topology is not copied.
    GSurface(const GSurface& other);
    GSurface& operator=(const GSurface&) = delete;
    // Makes this surface a copy of other, as the copy constructor does: mesh
    // (same ids), polygons, UV and normal lists, layers (this surface's own
    // are released first), materials and tags; the spatial indices are
    // rebound. Copying a surface onto itself changes nothing.
    void Copy(const GSurface& other);
    virtual ~GSurface();

    // ---- Parts -----------------------------------------------------------------

    VFTriangleMesh* GetMesh() const { return m_pMesh; }
    const std::string& GetName() const { return m_sName; }
    void SetName(const std::string& sName) { m_sName = sName; }
    // May be null.
    MeshPolygons* GetPolygons() const { return m_pPolygons; }
    IMeshBVTree& GetBVTree() { return m_BVTree; }
    IMeshOctree& GetOctree() { return m_Octree; }
    UVList& GetUVList() { return m_UVList; }
    const UVList& GetUVList() const { return m_UVList; }
    NormalList& GetNormalList() { return m_NormalList; }
    const NormalList& GetNormalList() const { return m_NormalList; }
    IndexTagMap& GetTagMap() { return m_TagMap; }
    const IndexTagMap& GetTagMap() const { return m_TagMap; }
    bool OwnsMesh() const { return m_bOwnsMesh; }

    // ---- UV layers (layer i mirrors the triangle ids of the mesh) ---------------------

    unsigned GetUVLayerCount() const { return static_cast<unsigned>(m_vUVLayers.size()); }
    // With bCreate, first appends empty layers bound to the mesh until nIndex
    // exists. Without, nIndex must be below the layer count.
    UVLayerMesh* GetUVLayer(unsigned nIndex, bool bCreate);
    // Appends the layer, binds it to the mesh and takes it into the surface's
    // ownership rules.
    void AddUVLayer(UVLayerMesh* pLayer);
    // Empties the list of UV layers, deleting those the surface owns.
    void RemoveUVLayers() { ReleaseUVLayers(); }

    // ---- Materials -----------------------------------------------------------------

    // May be null.
    std::shared_ptr<MaterialSet> GetMaterialSet() const { return m_pMaterialSet; }
    // With bCreate, first installs an empty set when there is none.
    std::shared_ptr<MaterialSet> GetMaterialSet(bool bCreate);
    void SetMaterialSet(std::shared_ptr<MaterialSet> pMaterialSet) { m_pMaterialSet = std::move(pMaterialSet); }
    // At least one UV layer and a material set with at least one material.
    bool IsTextured() const;

    // ---- Edits ---------------------------------------------------------------------

    // Renumbers the mesh densely (dropping isolated vertices) and brings the
    // layers, the polygon table and the octree along when anything moved; the
    // polygon table is validated in every case. Either map may be null.
    void Compact(IDMap* pVertexMap, IDMap* pTriangleMap);
    // After an edit: bIncremental false rebinds the octree (rebuilt on its next
    // query); otherwise bCompactOctree frees its empty nodes. Unless
    // bSkipBVTree the BV tree is rebound too.
    void UpdateSpatialStructures(bool bIncremental, bool bSkipBVTree, bool bCompactOctree);
    // A wrapping surface gets a new empty mesh and polygon table of its own;
    // the wrapped ones are left to their owner. Existing layers keep their
    // old base mesh.
    void EnsureOwnsMesh();
    // Replaces the mesh by a copy of mesh with the same ids and the polygon
    // table by a copy of polygons (UV set 0 comes along). Name, lists, layers,
    // materials and tags stay.
    void CopyMesh(const VFTriangleMesh& mesh, const MeshPolygons& polygons);
    // Copies the listed triangles into target's mesh (MeshUtils::GetSubMesh)
    // and every layer's part of them into new layers of target with the same
    // triangle ids. target's layers are replaced (released first when target
    // owns its mesh). pTriangleMap may be null.
    void GetSubSurface(GSurface& target, const std::vector<unsigned>& vTriangles, IDMap& vertexMap,
                       IDMap* pTriangleMap) const;
    // The same for the set bits, in increasing order.
    void GetSubSurface(GSurface& target, const BitSet& triangles, IDMap& vertexMap, IDMap* pTriangleMap) const;

    // The mesh's memory + the two lists' blocks + 146 bytes; layers,
    // materials, polygons, spatial indices and tags are not counted.
    size_t GetMemorySize() const;

    // ---- Derived structures ------------------------------------------------------------

    // Made on first request. The surface must be held by a shared pointer:
    // otherwise std::bad_weak_ptr is thrown.
    std::shared_ptr<PatchTopology> GetPatchTopology();
    bool HasPatchTopology() const;
    // A new target query over this surface (which must outlive it).
    std::shared_ptr<ISpatialTargetQuery> MakeTargetQuery();

    // ---- Archive ("FCGS", "GSurf 01.01"), GSurfaceArchive.cpp -----------------------
    //   string "FCGS", string "GSurf 01.01", mesh record, polygon block (an
    //   empty table when the surface has none), UV list, normal list, uint32
    //   layer count + (uint32 index, mesh record) per layer, bool has-materials
    //   + material-set block, tag map.

    // Appends the block. False when the buffer refused a write.
    bool Store(BinarySerializer& s, ICompressor* pImageCodec = nullptr) const;
    // Reads a block written by Store, a "GSurf 01.00" block (no tags) or a
    // version-0 block (mesh, polygons and lists only; also after an unknown
    // version string). The block is outside data and read into scratch parts
    // first: on false the surface and the cursor are exactly as before the
    // call and GetRestoreError tells why. On true the mesh, polygon table,
    // lists and layers are replaced, the material set too from "GSurf 01.00"
    // on, stored tags are added to the tag map, and the spatial indices are
    // rebound. Never throws for bad data.
    bool Restore(BinarySerializer& s, ICompressor* pImageCodec = nullptr);
    const std::string& GetRestoreError() const { return m_sRestoreError; }

private:
    void CopyFrom(const GSurface& other);
    void RebindSpatialStructures();
    // Deletes the layers when the surface owns them, then forgets them.
    void ReleaseUVLayers();
    bool FailRestore(BinarySerializer& s, uint32_t nStart, const std::string& sError);

    std::string m_sName;
    VFTriangleMesh* m_pMesh;
    MeshPolygons* m_pPolygons;
    std::shared_ptr<PatchTopology> m_pPatchTopology;
    IMeshBVTree m_BVTree;
    IMeshOctree m_Octree;
    UVList m_UVList;
    NormalList m_NormalList;
    std::vector<UVLayerMesh*> m_vUVLayers;
    std::shared_ptr<MaterialSet> m_pMaterialSet;
    IndexTagMap m_TagMap;
    bool m_bOwnsMesh;
    std::string m_sRestoreError;
};

}  // namespace xgm

#pragma once
// The undo record of an edit that replaces a region of a surface's mesh
// (deleting, cutting, filling, remeshing or reducing an area, pasting parts,
// booleans): the removed part (the triangles the edit took away, with their
// vertices) and the added part (the triangles it put in their place), each
// with the id every element has in the surface's mesh.
//
// Backward (undo) deletes the added triangles and re-creates the removed ones
// at exactly their old ids; forward (redo) deletes the removed ones again and
// re-creates the added ones at their new ids. Because ids come back exactly,
// every other record of the same history stays applicable. The same is done
// for the triangles of the surface's UV layers when UV parts were captured,
// and the polygon table and the octree follow on request.
//
// Vertices the region shares with the rest of the mesh are never deleted:
// removing the region's triangles only deletes vertices left without any, and
// re-inserting a part overwrites the values of its vertex ids that still exist
// and creates the others.
//
// Calling order of an edit: SetRemovedTriangles (and SetRemovedUVTriangles or
// CaptureUVLayer) before the edit; the edit (directly, or Apply forward on the
// change holding only its removed part); SetAddedPart with the inserted
// sub-mesh and the insertion's id maps (and SetAddedUVPart or
// CaptureAddedUVLayer); then the change goes to the history, which only
// applies it, alternately backward and forward. The change does not check that
// the mesh is in the state the other direction left.

#include <cstdint>
#include <optional>
#include <vector>

#include "mesh/changes/ISurfaceChangeRecord.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/changes/PackedMesh.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

class BitSet;
class GSurface;
class IDMap;
class IMeshOctree;

class MeshChange
{
public:
    // One part of the change.
    struct SubMeshPart
    {
        // The part as a mesh of its own; used only while the change tracker
        // builds the part (then packed with PackRemovedPart), empty otherwise.
        VFTriangleMesh m_Mesh;
        PackedMesh m_Packed;
        // The part is in m_Packed; when clear, m_Mesh holds it.
        bool m_bPacked = false;
        // Entry k: the id in the surface's mesh of the part's triangle (vertex)
        // k, IMesh::InvalidID where the part has no element k.
        std::vector<unsigned> m_vTriangleIDs;
        std::vector<unsigned> m_vVertexIDs;
        // The surface mesh's vertex and triangle id bounds when the removed
        // part was taken (before the edit): an undo trims the free ids the
        // edit's new elements left above them. InvalidID when not known.
        unsigned m_nMeshVertexBound = IMesh::InvalidID;
        unsigned m_nMeshTriangleBound = IMesh::InvalidID;
        // The polygons that held the part's triangles when it was last taken
        // out of the surface (restored with it).
        std::vector<MeshPolygons::Polygon> m_vPolygons;
    };

    // One part of a UV layer: a copy of the layer's triangles with their UV
    // vertices (UV coordinates as positions), and their ids in the layer.
    struct UVSubMeshPart
    {
        UVLayerMesh m_Mesh;
        std::vector<unsigned> m_vTriangleIDs;
        std::vector<unsigned> m_vVertexIDs;
        // The layer's next group id in the state the part belongs to (before
        // the edit for a removed part, after it for an added one), when the
        // layer was given: an application that ends in that state puts it back.
        unsigned m_nLayerNextGroupID = IMesh::InvalidID;
        // The layer's vertex and triangle id bounds in that state: an undo
        // trims the free ids the edit's UV elements left above them.
        unsigned m_nLayerVertexBound = IMesh::InvalidID;
        unsigned m_nLayerTriangleBound = IMesh::InvalidID;
    };

    MeshChange();
    virtual ~MeshChange();

    // ---- Capturing the removed part (before the edit) ------------------------------

    // Extracts the listed triangles (ids that are not triangles are skipped)
    // and stores them as the removed part, with copies of the polygons that
    // hold them when a polygon table is given.
    void SetRemovedTriangles(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                             const MeshPolygons* pPolygons);
    void SetRemovedTriangles(const VFTriangleMesh& mesh, const BitSet& triangles, const MeshPolygons* pPolygons);
    // An extracted sub-mesh with its maps in the direction that
    // MeshUtils::GetSubMesh fills (surface id -> sub-mesh id). Calling it again
    // replaces the part.
    void SetRemovedPart(const VFTriangleMesh& mesh, const VFTriangleMesh& subMesh, const IDMap& vertexMap,
                        const IDMap& triangleMap, const MeshPolygons* pPolygons);

    // ---- Capturing the added part (after the edit) ------------------------------------

    // The inserted sub-mesh (exactly the new triangles and their vertices) and
    // the maps the insertion filled (sub-mesh id -> surface id).
    void SetAddedPart(const VFTriangleMesh& subMesh, const VFTriangleMesh& mesh, const IDMap& vertexMap,
                      const IDMap& triangleMap);

    // ---- Capturing UV-layer parts ---------------------------------------------------------
    //
    // Every UV layer of the surface replays a part when the change is applied.
    // Layer 0's part is the one the forms without a layer index set; a layer
    // k > 0 replays a part of its own once one was given for it (even an empty
    // one: that layer then loses and gets back nothing), and layer 0's part
    // otherwise. Layers with other seams or another vertex numbering than
    // layer 0 therefore need parts of their own.
    //
    // A re-created UV vertex gets back the position, normal, colour and
    // auxiliary values its part holds (the ones the layer vertex had when the
    // part was taken); a UV vertex that still exists only gets its position.

    // The removed UV part, from the listed triangles of one layer. Without a
    // layer index: layer 0's part, and parts given earlier for other layers
    // are dropped, so that every layer replays this one.
    void SetRemovedUVTriangles(const UVLayerMesh& layer, const std::vector<unsigned>& vTriangles);
    void SetRemovedUVTriangles(const UVLayerMesh& layer, const BitSet& triangles);
    void SetRemovedUVTriangles(unsigned nLayer, const UVLayerMesh& layer, const std::vector<unsigned>& vTriangles);
    void SetRemovedUVTriangles(unsigned nLayer, const UVLayerMesh& layer, const BitSet& triangles);
    // An extracted UV sub-mesh (any compact snapshot of the layer's triangles)
    // with its maps (layer id -> sub-mesh id). The layer is not read.
    void SetRemovedUVPart(const UVLayerMesh& layer, const VFTriangleMesh& uvSubMesh, const IDMap& vertexMap,
                          const IDMap& triangleMap);
    void SetRemovedUVPart(unsigned nLayer, const VFTriangleMesh& uvSubMesh, const IDMap& vertexMap,
                          const IDMap& triangleMap);
    // The added UV part: the triangles of the layer that the added part lists
    // (set the added part first).
    void SetAddedUVTriangles(const UVLayerMesh& layer);
    void SetAddedUVTriangles(unsigned nLayer, const UVLayerMesh& layer);
    // A UV sub-mesh with its maps (sub-mesh id -> layer id). The layer is not read.
    void SetAddedUVPart(const VFTriangleMesh& uvSubMesh, const UVLayerMesh& layer, const IDMap& vertexMap,
                        const IDMap& triangleMap);
    void SetAddedUVPart(unsigned nLayer, const VFTriangleMesh& uvSubMesh, const IDMap& vertexMap,
                        const IDMap& triangleMap);
    // The removed part's triangles of every layer of the surface, each layer's
    // into a part of its own. Reports "! m_bHasSubMeshUV" when a UV part was
    // captured before, then captures again. A surface without layers (or
    // without a layer 0) leaves the change as it is.
    void CaptureUVLayer(GSurface& surface);
    // The added part's triangles of the surface's layers, likewise.
    void CaptureAddedUVLayer(GSurface& surface);

    // ---- Applying ---------------------------------------------------------------------------

    // Applies the change to the surface's mesh and, when UV parts were
    // captured, to every UV layer. With bUpdatePolygons the polygon table (if
    // the surface has one) loses the polygons of the triangles taken out and
    // gets back those saved with the triangles put in; with bUpdateOctree the
    // octree follows. pBounds, when given, receives (box of the triangles
    // taken out, box of the triangles put in). The surface's BV tree is
    // cleared (it rebuilds on its next query). An open multiple-insert bracket
    // of the mesh is closed first and opened again afterwards.
    void Apply(GSurface& surface, bool bForward, bool bUpdateOctree, bool bUpdatePolygons,
               ChangeBounds* pBounds = nullptr);
    // The UV parts alone. False when there is nothing to apply (no UV part, no
    // layer) or at a layer entry that is null; true otherwise.
    bool ApplyUVLayers(GSurface& surface, bool bForward);

    // ---- Queries and support for the change tracker -----------------------------------------

    // (box of the removed part's triangles, box of the added part's).
    void GetBounds(ChangeBounds& bounds) const;
    // The object, each part (packed size, or the memory of its mesh while
    // unpacked), 4 bytes per stored id and, with UV parts, their meshes and ids.
    uint64_t GetMemorySize() const;
    bool HasSubMeshUV() const { return m_bHasSubMeshUV; }
    bool HasAddedSubMesh() const { return m_bHasAddedSubMesh; }
    bool HasAddedSubMeshUV() const { return m_bHasAddedSubMeshUV; }
    // The removed part's mesh and id arrays, for the change tracker to fill.
    void GetRemovedPart(VFTriangleMesh*& pMesh, std::vector<unsigned>*& pTriangleIDs,
                        std::vector<unsigned>*& pVertexIDs);
    // Moves the removed part from m_Mesh into m_Packed and releases m_Mesh.
    void PackRemovedPart();
    // The mesh's vertex and triangle id bounds before the edit, for a change
    // built without SetRemovedTriangles: its undo trims the free ids above them.
    void SetMeshBounds(unsigned nVertexBound, unsigned nTriangleBound)
    {
        m_SubMesh.m_nMeshVertexBound = nVertexBound;
        m_SubMesh.m_nMeshTriangleBound = nTriangleBound;
    }

    // A layer's next group id and vertex and triangle id bounds before the
    // edit, for its removed part given without the layer (as the change
    // tracker gives it): undo puts the counter back and trims the free ids
    // the edit's UV elements left above the bounds.
    void SetRemovedUVLayerState(unsigned nLayer, unsigned nNextGroupID, unsigned nVertexBound,
                                unsigned nTriangleBound);

    // Read access to the parts (tests, diagnostics).
    const SubMeshPart& GetRemovedSubMesh() const { return m_SubMesh; }
    const SubMeshPart& GetAddedSubMesh() const { return m_AddedSubMesh; }
    const UVSubMeshPart& GetRemovedSubMeshUV() const { return m_SubMeshUV; }
    const UVSubMeshPart& GetAddedSubMeshUV() const { return m_AddedSubMeshUV; }
    // The UV parts that layer nLayer replays (its own, or layer 0's).
    const UVSubMeshPart& GetRemovedSubMeshUV(unsigned nLayer) const { return RemovedUVPartOf(nLayer); }
    const UVSubMeshPart& GetAddedSubMeshUV(unsigned nLayer) const { return AddedUVPartOf(nLayer); }

private:
    void RemovePart(SubMeshPart& part, VFTriangleMesh& mesh, IMeshOctree* pOctree, MeshPolygons* pPolygons,
                    ChangeBounds* pBounds);
    void InsertPart(const SubMeshPart& part, VFTriangleMesh& mesh, IMeshOctree* pOctree, MeshPolygons* pPolygons,
                    ChangeBounds* pBounds);
    void InsertAddedPart(VFTriangleMesh& mesh, IMeshOctree* pOctree, MeshPolygons* pPolygons,
                         ChangeBounds* pBounds);
    void ReinsertRemovedPart(VFTriangleMesh& mesh, IMeshOctree* pOctree, MeshPolygons* pPolygons,
                             ChangeBounds* pBounds);
    static void RemoveUVPart(const UVSubMeshPart& uvPart, UVLayerMesh& layer);
    static void InsertUVPart(const UVSubMeshPart& uvPart, UVLayerMesh& layer, bool bAddedPart);
    // The UV part that layer nLayer replays.
    const UVSubMeshPart& RemovedUVPartOf(size_t nLayer) const;
    const UVSubMeshPart& AddedUVPartOf(size_t nLayer) const;
    // The part of layer nLayer's own, made (empty) when there is none yet.
    UVSubMeshPart& RemovedUVPartSlot(unsigned nLayer);
    UVSubMeshPart& AddedUVPartSlot(unsigned nLayer);
    void ApplyToUVLayers(GSurface& surface, bool bForward);
    // The UV parts layer nLayer replays, removed and inserted in the order of
    // the direction.
    void ApplyToUVLayer(UVLayerMesh& layer, unsigned nLayer, bool bForward);

    SubMeshPart m_SubMesh;
    SubMeshPart m_AddedSubMesh;
    bool m_bHasAddedSubMesh;
    UVSubMeshPart m_SubMeshUV;
    UVSubMeshPart m_AddedSubMeshUV;
    bool m_bHasSubMeshUV;
    bool m_bHasAddedSubMeshUV;
    // Parts of layers 1, 2, ... of their own (entry k for layer k + 1); a
    // layer without one replays layer 0's part.
    std::vector<std::optional<UVSubMeshPart>> m_vLayerSubMeshUV;
    std::vector<std::optional<UVSubMeshPart>> m_vLayerAddedSubMeshUV;
};

}  // namespace xgm

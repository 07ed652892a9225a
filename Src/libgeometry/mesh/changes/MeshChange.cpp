#include "mesh/changes/MeshChange.h"

#include "base/BitSet.h"
#include "base/DebugAssert.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/IDMap.h"
#include "mesh/detail/VertexFlagWord.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

namespace {

// Re-insertions place elements at given ids inside the mesh's
// multiple-insert brackets. A bracket the caller left open would make our
// Begin fail (and leave the caller's deferred inserts without a free list):
// close it for the length of our work and open it again afterwards.
class InsertBracketPause
{
public:
    explicit InsertBracketPause(VFTriangleMesh& mesh)
        : m_Mesh(mesh),
          m_bVertexOpen(mesh.IsInMultipleVertexInsert()),
          m_bTriangleOpen(mesh.IsInMultipleTriangleInsert())
    {
        lgASSERT(! mesh.IsInMultipleVertexInsert());
        lgASSERT(! mesh.IsInMultipleTriangleInsert());
        if (m_bVertexOpen) {
            m_Mesh.EndMultipleVertexInsert();
        }
        if (m_bTriangleOpen) {
            m_Mesh.EndMultipleTriangleInsert();
        }
    }
    ~InsertBracketPause()
    {
        if (m_bVertexOpen) {
            m_Mesh.BeginMultipleVertexInsert();
        }
        if (m_bTriangleOpen) {
            m_Mesh.BeginMultipleTriangleInsert();
        }
    }
    InsertBracketPause(const InsertBracketPause&) = delete;
    InsertBracketPause& operator=(const InsertBracketPause&) = delete;

private:
    VFTriangleMesh& m_Mesh;
    bool m_bVertexOpen;
    bool m_bTriangleOpen;
};

// Writes a whole flag word through the mesh's bit interface.
void WriteVertexFlags(VFTriangleMesh& mesh, unsigned vID, uint32_t nFlags)
{
    for (unsigned nBit = 0; nBit < 32; ++nBit) {
        const bool bWanted = (nFlags & (1u << nBit)) != 0;
        if (bWanted != mesh.IsVertexFlagSet(vID, nBit)) {
            if (bWanted) {
                mesh.SetVertexFlag(vID, nBit);
            } else {
                mesh.ClearVertexFlag(vID, nBit);
            }
        }
    }
}

// Everything a part keeps of one vertex.
struct PartVertex
{
    Wm4::Vector3f vPosition;
    Wm4::Vector3f vNormal;
    Wm4::Vector4f vColor;
    Wm4::Vector2f vAux;
    uint32_t nFlags = 0;
};

bool ReadPartVertex(const MeshChange::SubMeshPart& part, size_t i, PartVertex& v)
{
    if (part.m_bPacked) {
        if (!part.m_Packed.IsVertex(i)) {
            return false;
        }
        part.m_Packed.GetVertex(i, v.vPosition, &v.vNormal);
        v.vColor = part.m_Packed.GetVertexColor(i);
        v.vAux = part.m_Packed.GetVertexAux(i);
        v.nFlags = part.m_Packed.GetVertexFlags(i);
        return true;
    }
    const unsigned vID = static_cast<unsigned>(i);
    if (i >= part.m_Mesh.GetMaxVertexID() || !part.m_Mesh.IsVertex(vID)) {
        return false;
    }
    part.m_Mesh.GetVertex(vID, v.vPosition, &v.vNormal);
    part.m_Mesh.GetVertexColor(vID, v.vColor);
    v.vAux = part.m_Mesh.GetVertexAux(vID);
    v.nFlags = detail::ReadVertexFlags(part.m_Mesh, vID);
    return true;
}

// Corners (part vertex indices) and groups of part triangle j.
bool ReadPartTriangle(const MeshChange::SubMeshPart& part, size_t j, unsigned nCorners[3], unsigned& nGroup,
                      unsigned& nGroup2)
{
    if (part.m_bPacked) {
        if (!part.m_Packed.IsTriangle(j)) {
            return false;
        }
        part.m_Packed.GetTriangle(j, nCorners);
        nGroup = static_cast<unsigned>(part.m_Packed.GetTriangleGroup(j));
        nGroup2 = static_cast<unsigned>(part.m_Packed.GetTriangleGroup2(j));
        return true;
    }
    const unsigned tID = static_cast<unsigned>(j);
    if (j >= part.m_Mesh.GetMaxTriangleID() || !part.m_Mesh.IsTriangle(tID)) {
        return false;
    }
    part.m_Mesh.GetTriangle(tID, nCorners);
    nGroup = part.m_Mesh.GetTriangleGroup(tID);
    nGroup2 = part.m_Mesh.GetTriangleSecondaryGroup(tID);
    return true;
}

// The surface ids of a part triangle's corners; false when one is missing.
bool MapCorners(const std::vector<unsigned>& vVertexIDs, const unsigned nCorners[3], unsigned nMapped[3])
{
    for (int k = 0; k < 3; ++k) {
        if (nCorners[k] >= vVertexIDs.size() || vVertexIDs[nCorners[k]] == IMesh::InvalidID) {
            return false;
        }
        nMapped[k] = vVertexIDs[nCorners[k]];
    }
    return true;
}

void GrowByTriangle(Wm4::AxisAlignedBox3f& box, const VFTriangleMesh& mesh, unsigned tID)
{
    Wm4::Vector3f vCorners[3];
    mesh.GetTriVertices(tID, vCorners);
    for (const Wm4::Vector3f& v : vCorners) {
        GrowChangeBox(box, v);
    }
}

// Box of the triangles of a part, from its own data.
void GetPartBox(const MeshChange::SubMeshPart& part, Wm4::AxisAlignedBox3f& box)
{
    if (part.m_bPacked) {
        const size_t nVertices = part.m_Packed.GetVertexCount();
        for (size_t j = 0; j < part.m_Packed.GetTriangleCount(); ++j) {
            if (!part.m_Packed.IsTriangle(j)) {
                continue;
            }
            unsigned nCorners[3];
            part.m_Packed.GetTriangle(j, nCorners);
            for (unsigned c : nCorners) {
                if (c < nVertices) {
                    GrowChangeBox(box, part.m_Packed.GetVertex(c));
                }
            }
        }
        return;
    }
    for (auto it = part.m_Mesh.TrianglesBegin(); it != part.m_Mesh.TrianglesEnd(); ++it) {
        GrowByTriangle(box, part.m_Mesh, *it);
    }
}

// Packs an extracted sub-mesh into a part with the surface id of each of its
// elements (maps surface -> sub-mesh when bMapsFromSurface, else sub-mesh ->
// surface) and the surface's current values of the vertices it still has.
// The saved polygons are dropped.
void PackPart(MeshChange::SubMeshPart& part, const VFTriangleMesh& subMesh, const VFTriangleMesh& mesh,
              const IDMap& vertexMap, const IDMap& triangleMap, bool bMapsFromSurface)
{
    part.m_Packed.Initialize(subMesh);
    part.m_bPacked = true;
    part.m_vVertexIDs.assign(subMesh.GetMaxVertexID(), IMesh::InvalidID);
    for (auto it = subMesh.VerticesBegin(); it != subMesh.VerticesEnd(); ++it) {
        const unsigned vID = bMapsFromSurface ? vertexMap.GetOld(*it) : vertexMap.GetNew(*it);
        part.m_vVertexIDs[*it] = vID;
        if (vID != IMesh::InvalidID && mesh.IsVertex(vID)) {
            part.m_Packed.CopyVertex(*it, mesh, vID);
        }
    }
    part.m_vTriangleIDs.assign(subMesh.GetMaxTriangleID(), IMesh::InvalidID);
    for (auto it = subMesh.TrianglesBegin(); it != subMesh.TrianglesEnd(); ++it) {
        part.m_vTriangleIDs[*it] = bMapsFromSurface ? triangleMap.GetOld(*it) : triangleMap.GetNew(*it);
    }
    part.m_vPolygons.clear();
}

// Copies one extracted UV sub-mesh and its ids (entry k: layer id of sub-mesh
// element k, through a map in the direction sub-mesh -> layer).
void StoreUVPart(MeshChange::UVSubMeshPart& part, const VFTriangleMesh& uvSubMesh, const IDMap& vertexMap,
                 const IDMap& triangleMap, bool bMapIsLayerToSub)
{
    part.m_Mesh.Copy(uvSubMesh, false);
    part.m_nLayerNextGroupID = IMesh::InvalidID;
    part.m_nLayerVertexBound = IMesh::InvalidID;
    part.m_nLayerTriangleBound = IMesh::InvalidID;
    part.m_vVertexIDs.assign(uvSubMesh.GetMaxVertexID(), IMesh::InvalidID);
    for (auto it = uvSubMesh.VerticesBegin(); it != uvSubMesh.VerticesEnd(); ++it) {
        part.m_vVertexIDs[*it] = bMapIsLayerToSub ? vertexMap.GetOld(*it) : vertexMap.GetNew(*it);
    }
    part.m_vTriangleIDs.assign(uvSubMesh.GetMaxTriangleID(), IMesh::InvalidID);
    for (auto it = uvSubMesh.TrianglesBegin(); it != uvSubMesh.TrianglesEnd(); ++it) {
        part.m_vTriangleIDs[*it] = bMapIsLayerToSub ? triangleMap.GetOld(*it) : triangleMap.GetNew(*it);
    }
}

uint64_t UVPartMemory(const MeshChange::UVSubMeshPart& part)
{
    return part.m_Mesh.GetMemoryUsage() + 4 * uint64_t(part.m_vTriangleIDs.size() + part.m_vVertexIDs.size());
}

using LayerUVParts = std::vector<std::optional<MeshChange::UVSubMeshPart>>;

// The part layer nLayer replays: its own, else layer 0's.
const MeshChange::UVSubMeshPart& OwnPartOf(const MeshChange::UVSubMeshPart& layer0, const LayerUVParts& vOthers,
                                           size_t nLayer)
{
    if (nLayer >= 1 && nLayer - 1 < vOthers.size() && vOthers[nLayer - 1].has_value()) {
        return *vOthers[nLayer - 1];
    }
    return layer0;
}

// Whether layer nLayer replays a part of its own (a layer without one replays
// layer 0's, whose counter is not the layer's).
bool OwnsUVPart(const MeshChange::UVSubMeshPart& layer0, const MeshChange::UVSubMeshPart& part, size_t nLayer)
{
    return nLayer == 0 || &part != &layer0;
}

// The part of layer nLayer's own, made (empty) when there is none yet.
MeshChange::UVSubMeshPart& PartSlot(MeshChange::UVSubMeshPart& layer0, LayerUVParts& vOthers, unsigned nLayer)
{
    if (nLayer == 0) {
        return layer0;
    }
    if (vOthers.size() < nLayer) {
        vOthers.resize(nLayer);
    }
    std::optional<MeshChange::UVSubMeshPart>& slot = vOthers[nLayer - 1];
    if (!slot.has_value()) {
        slot.emplace();
    }
    return *slot;
}

}  // namespace

MeshChange::MeshChange()
    : m_bHasAddedSubMesh(false), m_bHasSubMeshUV(false), m_bHasAddedSubMeshUV(false)
{
}

MeshChange::~MeshChange() = default;

// ---- Capturing the parts -----------------------------------------------------------------

void MeshChange::SetRemovedTriangles(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles,
                                     const MeshPolygons* pPolygons)
{
    // Ordered maps: their size follows the region, not the mesh.
    VFTriangleMesh subMesh;
    IDMap vertexMap(IDMap::Sparse);
    IDMap triangleMap(IDMap::Sparse);
    MeshUtils::GetSubMesh(mesh, subMesh, vTriangles, &vertexMap, &triangleMap, false);
    SetRemovedPart(mesh, subMesh, vertexMap, triangleMap, pPolygons);
}

void MeshChange::SetRemovedTriangles(const VFTriangleMesh& mesh, const BitSet& triangles,
                                     const MeshPolygons* pPolygons)
{
    VFTriangleMesh subMesh;
    IDMap vertexMap(IDMap::Dense);
    IDMap triangleMap(IDMap::Dense);
    MeshUtils::GetSubMesh(mesh, subMesh, triangles, &vertexMap, &triangleMap, false);
    SetRemovedPart(mesh, subMesh, vertexMap, triangleMap, pPolygons);
}

void MeshChange::SetRemovedPart(const VFTriangleMesh& mesh, const VFTriangleMesh& subMesh, const IDMap& vertexMap,
                                const IDMap& triangleMap, const MeshPolygons* pPolygons)
{
    SubMeshPart& part = m_SubMesh;
    // Extraction copies neither the flag words nor (for shared vertices) is it
    // bound to: the part keeps the surface's own values of its vertices.
    PackPart(part, subMesh, mesh, vertexMap, triangleMap, true);
    part.m_nMeshVertexBound = mesh.GetMaxVertexID();
    part.m_nMeshTriangleBound = mesh.GetMaxTriangleID();
    std::vector<unsigned> vSurfaceTriangles;
    for (unsigned tID : part.m_vTriangleIDs) {
        if (tID != IMesh::InvalidID) {
            vSurfaceTriangles.push_back(tID);
        }
    }
    if (pPolygons != nullptr) {
        pPolygons->GetPolygonsOfTriangles(vSurfaceTriangles, part.m_vPolygons);
    }
}

void MeshChange::SetAddedPart(const VFTriangleMesh& subMesh, const VFTriangleMesh& mesh, const IDMap& vertexMap,
                              const IDMap& triangleMap)
{
    SubMeshPart& part = m_AddedSubMesh;
    // The insertion may have shared existing vertices (keeping their values)
    // or shifted the groups: the values the surface now holds are the ones a
    // redo must bring back.
    PackPart(part, subMesh, mesh, vertexMap, triangleMap, false);
    for (size_t j = 0; j < part.m_vTriangleIDs.size(); ++j) {
        const unsigned tID = part.m_vTriangleIDs[j];
        if (tID != IMesh::InvalidID && mesh.IsTriangle(tID)) {
            part.m_Packed.CopyTriangleGroups(j, mesh, tID);
        }
    }
    m_bHasAddedSubMesh = true;
}

void MeshChange::SetRemovedUVTriangles(const UVLayerMesh& layer, const std::vector<unsigned>& vTriangles)
{
    m_vLayerSubMeshUV.clear();
    SetRemovedUVTriangles(0, layer, vTriangles);
}

void MeshChange::SetRemovedUVTriangles(const UVLayerMesh& layer, const BitSet& triangles)
{
    m_vLayerSubMeshUV.clear();
    SetRemovedUVTriangles(0, layer, triangles);
}

void MeshChange::SetRemovedUVTriangles(unsigned nLayer, const UVLayerMesh& layer,
                                       const std::vector<unsigned>& vTriangles)
{
    UVLayerMesh subMesh;
    IDMap vertexMap(IDMap::Dense);
    IDMap triangleMap(IDMap::Dense);
    MeshUtils::GetSubMesh(layer, subMesh, vTriangles, &vertexMap, &triangleMap, false);
    SetRemovedUVPart(nLayer, subMesh, vertexMap, triangleMap);
    RemovedUVPartSlot(nLayer).m_nLayerNextGroupID = layer.GetNextGroupID();
    RemovedUVPartSlot(nLayer).m_nLayerVertexBound = layer.GetMaxVertexID();
    RemovedUVPartSlot(nLayer).m_nLayerTriangleBound = layer.GetMaxTriangleID();
}

void MeshChange::SetRemovedUVTriangles(unsigned nLayer, const UVLayerMesh& layer, const BitSet& triangles)
{
    UVLayerMesh subMesh;
    IDMap vertexMap(IDMap::Dense);
    IDMap triangleMap(IDMap::Dense);
    MeshUtils::GetSubMesh(layer, subMesh, triangles, &vertexMap, &triangleMap, false);
    SetRemovedUVPart(nLayer, subMesh, vertexMap, triangleMap);
    RemovedUVPartSlot(nLayer).m_nLayerNextGroupID = layer.GetNextGroupID();
    RemovedUVPartSlot(nLayer).m_nLayerVertexBound = layer.GetMaxVertexID();
    RemovedUVPartSlot(nLayer).m_nLayerTriangleBound = layer.GetMaxTriangleID();
}

void MeshChange::SetRemovedUVPart(const UVLayerMesh& layer, const VFTriangleMesh& uvSubMesh,
                                  const IDMap& vertexMap, const IDMap& triangleMap)
{
    // A part given for layer 0 alone replaces whatever the other layers had.
    m_vLayerSubMeshUV.clear();
    SetRemovedUVPart(0, uvSubMesh, vertexMap, triangleMap);
    RemovedUVPartSlot(0).m_nLayerNextGroupID = layer.GetNextGroupID();
    RemovedUVPartSlot(0).m_nLayerVertexBound = layer.GetMaxVertexID();
    RemovedUVPartSlot(0).m_nLayerTriangleBound = layer.GetMaxTriangleID();
}

void MeshChange::SetRemovedUVPart(unsigned nLayer, const VFTriangleMesh& uvSubMesh, const IDMap& vertexMap,
                                  const IDMap& triangleMap)
{
    StoreUVPart(RemovedUVPartSlot(nLayer), uvSubMesh, vertexMap, triangleMap, true);
    m_bHasSubMeshUV = true;
}

void MeshChange::SetRemovedUVLayerState(unsigned nLayer, unsigned nNextGroupID, unsigned nVertexBound,
                                        unsigned nTriangleBound)
{
    UVSubMeshPart& part = RemovedUVPartSlot(nLayer);
    part.m_nLayerNextGroupID = nNextGroupID;
    part.m_nLayerVertexBound = nVertexBound;
    part.m_nLayerTriangleBound = nTriangleBound;
}

void MeshChange::SetAddedUVTriangles(const UVLayerMesh& layer)
{
    m_vLayerAddedSubMeshUV.clear();
    SetAddedUVTriangles(0, layer);
}

void MeshChange::SetAddedUVTriangles(unsigned nLayer, const UVLayerMesh& layer)
{
    UVLayerMesh subMesh;
    IDMap vertexMap(IDMap::Dense);
    IDMap triangleMap(IDMap::Dense);
    MeshUtils::GetSubMesh(layer, subMesh, m_AddedSubMesh.m_vTriangleIDs, &vertexMap, &triangleMap, false);
    vertexMap.Invert();
    triangleMap.Invert();
    SetAddedUVPart(nLayer, subMesh, vertexMap, triangleMap);
    AddedUVPartSlot(nLayer).m_nLayerNextGroupID = layer.GetNextGroupID();
}

void MeshChange::SetAddedUVPart(const VFTriangleMesh& uvSubMesh, const UVLayerMesh& layer,
                                const IDMap& vertexMap, const IDMap& triangleMap)
{
    m_vLayerAddedSubMeshUV.clear();
    SetAddedUVPart(0, uvSubMesh, vertexMap, triangleMap);
    AddedUVPartSlot(0).m_nLayerNextGroupID = layer.GetNextGroupID();
}

void MeshChange::SetAddedUVPart(unsigned nLayer, const VFTriangleMesh& uvSubMesh, const IDMap& vertexMap,
                                const IDMap& triangleMap)
{
    StoreUVPart(AddedUVPartSlot(nLayer), uvSubMesh, vertexMap, triangleMap, false);
    m_bHasSubMeshUV = true;
    m_bHasAddedSubMeshUV = true;
}

void MeshChange::CaptureUVLayer(GSurface& surface)
{
    lgASSERT(! m_bHasSubMeshUV);
    const unsigned nLayers = surface.GetUVLayerCount();
    if (nLayers == 0 || surface.GetUVLayer(0, false) == nullptr) {
        return;
    }
    m_vLayerSubMeshUV.clear();
    for (unsigned k = 0; k < nLayers; ++k) {
        if (const UVLayerMesh* pLayer = surface.GetUVLayer(k, false)) {
            SetRemovedUVTriangles(k, *pLayer, m_SubMesh.m_vTriangleIDs);
        } else {
            // An empty part of its own: no part of another layer fits it.
            RemovedUVPartSlot(k) = UVSubMeshPart();
        }
    }
}

void MeshChange::CaptureAddedUVLayer(GSurface& surface)
{
    const unsigned nLayers = surface.GetUVLayerCount();
    if (nLayers == 0 || surface.GetUVLayer(0, false) == nullptr) {
        return;
    }
    m_vLayerAddedSubMeshUV.clear();
    for (unsigned k = 0; k < nLayers; ++k) {
        if (const UVLayerMesh* pLayer = surface.GetUVLayer(k, false)) {
            SetAddedUVTriangles(k, *pLayer);
        } else {
            AddedUVPartSlot(k) = UVSubMeshPart();
        }
    }
}

// ---- Applying ---------------------------------------------------------------------------

void MeshChange::Apply(GSurface& surface, bool bForward, bool bUpdateOctree, bool bUpdatePolygons,
                       ChangeBounds* pBounds)
{
    VFTriangleMesh* pMesh = surface.GetMesh();
    if (pMesh == nullptr) {
        return;
    }
    VFTriangleMesh& mesh = *pMesh;
    MeshPolygons* pPolygons = bUpdatePolygons ? surface.GetPolygons() : nullptr;
    IMeshOctree* pOctree = bUpdateOctree ? &surface.GetOctree() : nullptr;
    if (pBounds != nullptr) {
        pBounds->SetEmpty();
    }

    if (bForward) {
        RemovePart(m_SubMesh, mesh, pOctree, pPolygons, pBounds);
        if (m_bHasAddedSubMesh) {
            InsertAddedPart(mesh, pOctree, pPolygons, pBounds);
        }
    } else {
        if (m_bHasAddedSubMesh) {
            RemovePart(m_AddedSubMesh, mesh, pOctree, pPolygons, pBounds);
        }
        ReinsertRemovedPart(mesh, pOctree, pPolygons, pBounds);
        // The edit's new elements left free ids above the bounds the mesh had;
        // its stored form is again the one from before the edit.
        if (m_SubMesh.m_nMeshVertexBound != IMesh::InvalidID) {
            mesh.TrimFreeVertexIDs(m_SubMesh.m_nMeshVertexBound);
        }
        if (m_SubMesh.m_nMeshTriangleBound != IMesh::InvalidID) {
            mesh.TrimFreeTriangleIDs(m_SubMesh.m_nMeshTriangleBound);
        }
    }
    // The UV layers follow the triangles of the base mesh; they do not depend
    // on the base mesh's state, so one pass after it does.
    ApplyToUVLayers(surface, bForward);

    // The BV tree holds triangle ids and boxes of the old state.
    surface.GetBVTree().Clear();
}

void MeshChange::ApplyToUVLayers(GSurface& surface, bool bForward)
{
    if (!m_bHasSubMeshUV) {
        return;
    }
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        UVLayerMesh* pLayer = surface.GetUVLayer(k, false);
        if (pLayer == nullptr) {
            continue;
        }
        ApplyToUVLayer(*pLayer, k, bForward);
    }
}

bool MeshChange::ApplyUVLayers(GSurface& surface, bool bForward)
{
    if (!m_bHasSubMeshUV || surface.GetUVLayerCount() == 0) {
        return false;
    }
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        UVLayerMesh* pLayer = surface.GetUVLayer(k, false);
        if (pLayer == nullptr) {
            return false;
        }
        ApplyToUVLayer(*pLayer, k, bForward);
    }
    return true;
}

void MeshChange::ApplyToUVLayer(UVLayerMesh& layer, unsigned nLayer, bool bForward)
{
    if (bForward) {
        RemoveUVPart(RemovedUVPartOf(nLayer), layer);
        if (m_bHasAddedSubMeshUV) {
            InsertUVPart(AddedUVPartOf(nLayer), layer, true);
            if (OwnsUVPart(m_AddedSubMeshUV, AddedUVPartOf(nLayer), nLayer) &&
                AddedUVPartOf(nLayer).m_nLayerNextGroupID != IMesh::InvalidID) {
                layer.RestoreNextGroupID(AddedUVPartOf(nLayer).m_nLayerNextGroupID);
            }
        }
    } else {
        if (m_bHasAddedSubMeshUV) {
            RemoveUVPart(AddedUVPartOf(nLayer), layer);
        }
        InsertUVPart(RemovedUVPartOf(nLayer), layer, false);
        // The edit's material ids raised the counter; the state before it had
        // the lower one (it is part of the layer's stored form).
        if (OwnsUVPart(m_SubMeshUV, RemovedUVPartOf(nLayer), nLayer) &&
            RemovedUVPartOf(nLayer).m_nLayerNextGroupID != IMesh::InvalidID) {
            layer.RestoreNextGroupID(RemovedUVPartOf(nLayer).m_nLayerNextGroupID);
            layer.TrimFreeVertexIDs(RemovedUVPartOf(nLayer).m_nLayerVertexBound);
            layer.TrimFreeTriangleIDs(RemovedUVPartOf(nLayer).m_nLayerTriangleBound);
        }
    }
}

const MeshChange::UVSubMeshPart& MeshChange::RemovedUVPartOf(size_t nLayer) const
{
    return OwnPartOf(m_SubMeshUV, m_vLayerSubMeshUV, nLayer);
}

const MeshChange::UVSubMeshPart& MeshChange::AddedUVPartOf(size_t nLayer) const
{
    return OwnPartOf(m_AddedSubMeshUV, m_vLayerAddedSubMeshUV, nLayer);
}

MeshChange::UVSubMeshPart& MeshChange::RemovedUVPartSlot(unsigned nLayer)
{
    return PartSlot(m_SubMeshUV, m_vLayerSubMeshUV, nLayer);
}

MeshChange::UVSubMeshPart& MeshChange::AddedUVPartSlot(unsigned nLayer)
{
    return PartSlot(m_AddedSubMeshUV, m_vLayerAddedSubMeshUV, nLayer);
}

void MeshChange::RemovePart(SubMeshPart& part, VFTriangleMesh& mesh, IMeshOctree* pOctree, MeshPolygons* pPolygons,
                            ChangeBounds* pBounds)
{
    // The polygons that hold the part's triangles go with them; they are saved
    // now, in the state this application starts from, so that the opposite
    // application puts back exactly what it finds here.
    if (pPolygons != nullptr) {
        std::vector<unsigned> vLive;
        vLive.reserve(part.m_vTriangleIDs.size());
        for (unsigned tID : part.m_vTriangleIDs) {
            if (tID != IMesh::InvalidID && mesh.IsTriangle(tID)) {
                vLive.push_back(tID);
            }
        }
        part.m_vPolygons.clear();
        pPolygons->GetPolygonsOfTriangles(vLive, part.m_vPolygons);
    }

    std::vector<unsigned> vRemoved;
    vRemoved.reserve(part.m_vTriangleIDs.size());
    for (unsigned tID : part.m_vTriangleIDs) {
        if (tID == IMesh::InvalidID) {
            continue;
        }
        if (mesh.IsTriangle(tID)) {
            if (pBounds != nullptr) {
                GrowByTriangle(pBounds->RemovedBox, mesh, tID);
            }
            mesh.RemoveTriangle(tID);
        }
        // Ids that were no triangle go to the octree as well: it ignores
        // triangles it does not hold.
        vRemoved.push_back(tID);
    }
    if (pOctree != nullptr) {
        pOctree->RemoveTriangles(vRemoved);
    }
    if (pPolygons != nullptr) {
        pPolygons->RestorePolygons(part.m_vPolygons, true);
    }
}

void MeshChange::InsertAddedPart(VFTriangleMesh& mesh, IMeshOctree* pOctree, MeshPolygons* pPolygons,
                                 ChangeBounds* pBounds)
{
    InsertPart(m_AddedSubMesh, mesh, pOctree, pPolygons, pBounds);
}

void MeshChange::ReinsertRemovedPart(VFTriangleMesh& mesh, IMeshOctree* pOctree, MeshPolygons* pPolygons,
                                     ChangeBounds* pBounds)
{
    InsertPart(m_SubMesh, mesh, pOctree, pPolygons, pBounds);
}

void MeshChange::InsertPart(const SubMeshPart& part, VFTriangleMesh& mesh, IMeshOctree* pOctree,
                            MeshPolygons* pPolygons, ChangeBounds* pBounds)
{
    InsertBracketPause pause(mesh);

    // Vertices: overwrite the ones that still exist (the region's border),
    // create the others at exactly their ids.
    mesh.BeginMultipleVertexInsert();
    for (size_t i = 0; i < part.m_vVertexIDs.size(); ++i) {
        const unsigned vID = part.m_vVertexIDs[i];
        PartVertex v;
        if (vID == IMesh::InvalidID || !ReadPartVertex(part, i, v)) {
            continue;
        }
        if (mesh.IsVertex(vID)) {
            mesh.SetVertex(vID, v.vPosition, &v.vNormal);
        } else if (!mesh.InsertVertex(vID, v.vPosition, v.vNormal)) {
            continue;
        }
        mesh.SetVertexColor(vID, v.vColor);
        mesh.SetVertexAux(vID, v.vAux);
        WriteVertexFlags(mesh, vID, v.nFlags);
    }
    mesh.EndMultipleVertexInsert();

    std::vector<unsigned> vInserted;
    vInserted.reserve(part.m_vTriangleIDs.size());
    mesh.BeginMultipleTriangleInsert();
    for (size_t j = 0; j < part.m_vTriangleIDs.size(); ++j) {
        const unsigned tID = part.m_vTriangleIDs[j];
        unsigned nCorners[3];
        unsigned nMapped[3];
        unsigned nGroup = 0;
        unsigned nGroup2 = IMesh::InvalidID;
        if (tID == IMesh::InvalidID || !ReadPartTriangle(part, j, nCorners, nGroup, nGroup2) ||
            !MapCorners(part.m_vVertexIDs, nCorners, nMapped)) {
            continue;
        }
        // Refused (without a report) for an id in use. A triangle on the same
        // three vertices as a live one is put back as well: the state the part
        // belongs to held both (an edit can leave two such triangles back to
        // back), or the other one is a triangle that a later record of the
        // same step takes away again.
        mesh.InsertTriangleAllowingTwins(tID, nMapped[0], nMapped[1], nMapped[2]);
        vInserted.push_back(tID);
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        mesh.SetTriangleGroup(tID, nGroup);  // raises the next free group id (unsigned)
        mesh.SetTriangleSecondaryGroup(tID, nGroup2);
        if (pBounds != nullptr) {
            GrowByTriangle(pBounds->ChangedBox, mesh, tID);
        }
    }
    mesh.EndMultipleTriangleInsert();

    if (pPolygons != nullptr && !part.m_vPolygons.empty()) {
        pPolygons->RestorePolygons(part.m_vPolygons, false);
    }
    if (pOctree != nullptr) {
        pOctree->InsertTriangles(vInserted, IMesh::InvalidID);
    }
}

void MeshChange::RemoveUVPart(const UVSubMeshPart& uvPart, UVLayerMesh& layer)
{
    for (unsigned tID : uvPart.m_vTriangleIDs) {
        if (tID != IMesh::InvalidID && layer.IsTriangle(tID)) {
            layer.RemoveTriangle(tID);
        }
    }
}

void MeshChange::InsertUVPart(const UVSubMeshPart& uvPart, UVLayerMesh& layer, bool bAddedPart)
{
    InsertBracketPause pause(layer);
    const VFTriangleMesh& source = uvPart.m_Mesh;

    // A UV vertex that still exists (on the part's border) only gets its UV
    // back; one that is re-created comes back with the normal, colour and
    // auxiliary values the part's copy kept of it.
    layer.BeginMultipleVertexInsert();
    for (size_t i = 0; i < uvPart.m_vVertexIDs.size(); ++i) {
        const unsigned vOldID = uvPart.m_vVertexIDs[i];
        if (!bAddedPart) {
            lgASSERT(vOldID != IMesh::InvalidID);
        }
        const unsigned nSource = static_cast<unsigned>(i);
        if (vOldID == IMesh::InvalidID || !source.IsVertex(nSource)) {
            continue;
        }
        Wm4::Vector3f vUV;
        Wm4::Vector3f vNormal;
        source.GetVertex(nSource, vUV, &vNormal);
        if (layer.IsVertex(vOldID)) {
            layer.SetVertex(vOldID, vUV);
        } else if (layer.InsertVertex(vOldID, vUV, vNormal)) {
            Wm4::Vector4f vColor;
            source.GetVertexColor(nSource, vColor);
            layer.SetVertexColor(vOldID, vColor);
            layer.SetVertexAux(vOldID, source.GetVertexAux(nSource));
        }
    }
    layer.EndMultipleVertexInsert();

    layer.BeginMultipleTriangleInsert();
    for (size_t j = 0; j < uvPart.m_vTriangleIDs.size(); ++j) {
        const unsigned tID = uvPart.m_vTriangleIDs[j];
        const unsigned nSource = static_cast<unsigned>(j);
        if (tID == IMesh::InvalidID || !source.IsTriangle(nSource)) {
            continue;
        }
        unsigned nCorners[3];
        unsigned nMapped[3];
        source.GetTriangle(nSource, nCorners);
        if (!MapCorners(uvPart.m_vVertexIDs, nCorners, nMapped)) {
            continue;
        }
        layer.InsertTriangle(tID, nMapped[0], nMapped[1], nMapped[2]);
        if (layer.IsTriangle(tID)) {
            layer.SetTriangleGroup(tID, source.GetTriangleGroup(nSource));
        }
    }
    layer.EndMultipleTriangleInsert();
}

// ---- Queries ---------------------------------------------------------------------------

void MeshChange::GetBounds(ChangeBounds& bounds) const
{
    bounds.SetEmpty();
    GetPartBox(m_SubMesh, bounds.RemovedBox);
    GetPartBox(m_AddedSubMesh, bounds.ChangedBox);
}

uint64_t MeshChange::GetMemorySize() const
{
    uint64_t nSize = sizeof(MeshChange);
    for (const SubMeshPart* pPart : {&m_SubMesh, &m_AddedSubMesh}) {
        nSize += pPart->m_bPacked ? pPart->m_Packed.GetMemorySize() : uint64_t(pPart->m_Mesh.GetMemoryUsage());
        nSize += 4 * uint64_t(pPart->m_vTriangleIDs.size() + pPart->m_vVertexIDs.size());
    }
    if (m_bHasSubMeshUV) {
        nSize += UVPartMemory(m_SubMeshUV) + UVPartMemory(m_AddedSubMeshUV);
        for (const LayerUVParts* pParts : {&m_vLayerSubMeshUV, &m_vLayerAddedSubMeshUV}) {
            for (const std::optional<UVSubMeshPart>& part : *pParts) {
                nSize += part.has_value() ? UVPartMemory(*part) : 0;
            }
        }
    }
    return nSize;
}

void MeshChange::GetRemovedPart(VFTriangleMesh*& pMesh, std::vector<unsigned>*& pTriangleIDs,
                                std::vector<unsigned>*& pVertexIDs)
{
    pMesh = &m_SubMesh.m_Mesh;
    pTriangleIDs = &m_SubMesh.m_vTriangleIDs;
    pVertexIDs = &m_SubMesh.m_vVertexIDs;
}

void MeshChange::PackRemovedPart()
{
    m_SubMesh.m_Packed.Initialize(m_SubMesh.m_Mesh);
    m_SubMesh.m_bPacked = true;
    m_SubMesh.m_Mesh.Clear(false);
}

}  // namespace xgm

/*
 * Stores vertex states before and after an edit in arrays paired by index and writes one side or
 * the other back to the mesh. Entries come one at a time from AddVertex and AddValues, or all at
 * once from SetFromMesh, which compares an edited copy with its target. Apply first writes the
 * values and only then re-files the affected triangles in the octree. The box is built while
 * recording, because the neighbours' positions are read from the mesh at that moment.
 */
#include "mesh/changes/VertexChange.h"

#include <algorithm>

#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

// 3 + 3 + 4 floats of 4 bytes; GetMemorySize relies on this 40.
static_assert(sizeof(VertexChange::VertexValues) == 40, "a vertex state is ten floats");

VertexChange::VertexChange()
    : m_Bounds(MakeEmptyChangeBox())
{
}

VertexChange::~VertexChange() = default;

void VertexChange::Reserve(size_t n)
{
    m_vVertexIDs.reserve(n);
    m_vOldValues.reserve(n);
    m_vNewValues.reserve(n);
}

void VertexChange::AddVertex(const VFTriangleMesh& mesh, unsigned vID, const Wm4::Vector3f& vOldPosition,
                             const Wm4::Vector3f& vOldNormal, const Wm4::Vector4f& vOldColor,
                             const Wm4::Vector3f& vNewPosition, const Wm4::Vector3f& vNewNormal,
                             const Wm4::Vector4f& vNewColor)
{
    // The three arrays must be equally long at this point, since Apply pairs an id with the values
    // at the same index.
    m_vVertexIDs.push_back(vID);
    m_vOldValues.push_back(VertexValues{vOldPosition, vOldNormal, vOldColor});
    m_vNewValues.push_back(VertexValues{vNewPosition, vNewNormal, vNewColor});
    GrowBounds(mesh, vID, vOldPosition, vNewPosition);
}

void VertexChange::AddValues(unsigned vID, const VertexValues& oldValues, const VertexValues& newValues)
{
    m_vVertexIDs.push_back(vID);
    m_vOldValues.push_back(oldValues);
    m_vNewValues.push_back(newValues);
}

void VertexChange::GrowBounds(const VFTriangleMesh& mesh, unsigned vID, const Wm4::Vector3f& vPosition1,
                              const Wm4::Vector3f& vPosition2)
{
    GrowChangeBox(m_Bounds, vPosition1);
    GrowChangeBox(m_Bounds, vPosition2);
    // The triangles around the vertex change shape too: cover its neighbours.
    if (!mesh.IsVertex(vID)) {
        // The two positions are already in the box; an id that is no vertex merely adds no
        // neighbours.
        return;
    }
    IMesh::VtxNbrIterator it;
    it.vID = vID;
    mesh.BeginVtxEdges(it);
    for (unsigned nNbr = mesh.GetNextVtxNeighbour(it); nNbr != IMesh::InvalidID;
         nNbr = mesh.GetNextVtxNeighbour(it)) {
        GrowChangeBox(m_Bounds, mesh.GetVertexRef(nNbr));
    }
}

void VertexChange::SetFromMesh(const VFTriangleMesh& target, const VFTriangleMesh& source, const IDMap& vertexMap)
{
    m_vVertexIDs.clear();
    // Sized for the case that every source id is used and mapped. Entries are filled densely from
    // index 0, so the tail may stay unused: with an id bound of 10 and 6 mapped vertices there are
    // 6 ids and 10 values on each side.
    m_vOldValues.resize(source.GetMaxVertexID());
    m_vNewValues.resize(source.GetMaxVertexID());
    m_Bounds = MakeEmptyChangeBox();

    size_t k = 0;
    for (auto it = source.VerticesBegin(); it != source.VerticesEnd(); ++it) {
        const unsigned s = *it;
        // The map leads from target to source, so the reverse lookup gives the target's id.
        const unsigned t = vertexMap.GetOld(s);
        // A vertex without a counterpart in the target (a new vertex of the
        // copy) has no state to restore; recording it would make Apply write
        // outside the target's vertices.
        if (t == IMesh::InvalidID || !target.IsVertex(t)) {
            continue;
        }
        VertexValues& newValues = m_vNewValues[k];
        source.GetVertex(s, newValues.vPosition, &newValues.vNormal);
        source.GetVertexColor(s, newValues.vColor);
        VertexValues& oldValues = m_vOldValues[k];
        // The old state is read from the target itself, so this must run before the edited copy is
        // written back to it.
        target.GetVertex(t, oldValues.vPosition, &oldValues.vNormal);
        target.GetVertexColor(t, oldValues.vColor);
        m_vVertexIDs.push_back(t);
        GrowBounds(target, t, oldValues.vPosition, newValues.vPosition);
        // Advances only for a recorded vertex, which keeps k equal to the length of m_vVertexIDs.
        ++k;
    }
}

void VertexChange::Apply(VFTriangleMesh& mesh, bool bForward, IMeshOctree* pOctree)
{
    const std::vector<VertexValues>& vValues = bForward ? m_vNewValues : m_vOldValues;
    // After SetFromMesh the value arrays may be longer than the id list; the surplus entries
    // belong to no vertex.
    const size_t nCount = std::min(m_vVertexIDs.size(), vValues.size());
    for (size_t k = 0; k < nCount; ++k) {
        const unsigned vID = m_vVertexIDs[k];
        // An id that is no vertex (a caller's error) is passed over rather
        // than written into a free or missing slot.
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        mesh.SetVertex(vID, vValues[k].vPosition, &vValues[k].vNormal);
        mesh.SetVertexColor(vID, vValues[k].vColor);
    }
    if (pOctree == nullptr) {
        return;
    }
    std::vector<unsigned> vTriangles;
    // Only a reservation, at eight triangles per vertex: 100 vertices reserve 800 ids, and more
    // still fit.
    vTriangles.reserve(8 * nCount);
    std::vector<unsigned> vVertexTriangles;
    for (size_t k = 0; k < nCount; ++k) {
        if (mesh.GetVertexTriangles(m_vVertexIDs[k], vVertexTriangles, false)) {
            vTriangles.insert(vTriangles.end(), vVertexTriangles.begin(), vVertexTriangles.end());
        }
    }
    // Neighbouring vertices share triangles: if all three corners of triangle 7 were recorded, 7
    // is gathered three times. Sorting brings the repeats together, as std::unique drops only
    // adjacent ones, and each triangle is then removed and inserted once.
    std::sort(vTriangles.begin(), vTriangles.end());
    vTriangles.erase(std::unique(vTriangles.begin(), vTriangles.end()), vTriangles.end());
    pOctree->RemoveTriangles(vTriangles);
    pOctree->InsertTriangles(vTriangles, mesh.GetMaxTriangleID());
}

void VertexChange::GetBounds(ChangeBounds& bounds) const
{
    // No element disappears in this kind of edit, so the removed part is empty.
    bounds.RemovedBox = MakeEmptyChangeBox();
    bounds.ChangedBox = m_Bounds;
}

uint64_t VertexChange::GetMemorySize() const
{
    return 4 * uint64_t(m_vVertexIDs.size()) + 40 * uint64_t(m_vOldValues.size()) +
           40 * uint64_t(m_vNewValues.size());
}

}  // namespace xgm

/*
 * Takes a flat snapshot of a mesh's elements: m_Arrays packs positions, normals, colours and
 * triangles, while m_vAux and m_vVertexFlags run parallel to its vertex entries. Initialize sizes
 * all three to the same vertex bound, so a vertex id works directly as an index. The two copy
 * methods then overwrite single existing entries.
 */
#include "mesh/changes/PackedMesh.h"

#include <utility>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh/detail/VertexFlagWord.h"

namespace xgm {

void PackedMesh::Initialize(const VFTriangleMesh& mesh)
{
    // Ids kept on both sides: entry index == element id.
    m_Arrays.Set(mesh, false, false);
    const size_t nVertexEntries = m_Arrays.GetVertexCount();
    m_vAux.assign(nVertexEntries, Wm4::Vector2f(0.0f, 0.0f));
    m_vVertexFlags.assign(nVertexEntries, 0u);
    // Only live vertices are visited; entries of unused ids keep the zeros assigned above.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const unsigned vID = *it;
        m_vAux[vID] = mesh.GetVertexAux(vID);
        m_vVertexFlags[vID] = detail::ReadVertexFlags(mesh, vID);
    }
}

void PackedMesh::CopyVertex(size_t i, const VFTriangleMesh& mesh, unsigned vID)
{
    mesh.GetVertex(vID, m_Arrays.vVertices[i], &m_Arrays.vNormals[i]);
    mesh.GetVertexColor(vID, m_Arrays.vColors[i]);
    m_vAux[i] = mesh.GetVertexAux(vID);
    m_vVertexFlags[i] = detail::ReadVertexFlags(mesh, vID);
}

void PackedMesh::CopyTriangleGroups(size_t i, const VFTriangleMesh& mesh, unsigned tID)
{
    // The entry's three vertex ids stay as packed.
    m_Arrays.vTriangles[i].nGroupID = mesh.GetTriangleGroup(tID);
    m_Arrays.vTriangles[i].nGroupID2 = mesh.GetTriangleSecondaryGroup(tID);
}

void PackedMesh::Clear()
{
    // Swapping with empty containers frees the storage, whereas clear() would keep a vector's
    // capacity.
    PackedMeshArrays<float> empty;
    std::swap(m_Arrays, empty);
    std::vector<Wm4::Vector2f>().swap(m_vAux);
    std::vector<uint32_t>().swap(m_vVertexFlags);
}

uint64_t PackedMesh::GetMemorySize() const
{
    const uint64_t nVertices = m_Arrays.GetVertexCount();
    const uint64_t nTriangles = m_Arrays.GetTriangleCount();
    // For example, 4 vertex entries and 2 triangles give 160 + 40 + 32 + 16 = 248 bytes.
    return nVertices * (12 + 12 + 16) + nTriangles * 20 + uint64_t(m_vAux.size()) * 8 +
           uint64_t(m_vVertexFlags.size()) * 4;
}

}  // namespace xgm

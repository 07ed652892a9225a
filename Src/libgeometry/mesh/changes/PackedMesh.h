#pragma once
// The element data of a mesh in flat arrays indexed by element id, without
// adjacency: what a region replacement record keeps of each of its parts.
//
// Per vertex entry: position, normal, colour (the packed arrays), plus the two
// auxiliary floats and the flag word, so that a vertex re-created by an undo
// is the vertex that was removed. Per triangle entry: the three vertex ids
// (entry indices equal vertex ids) and both group ids. Entries of ids the
// source mesh does not use have their validity bit clear and are never read.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mesh/core/PackedMeshArrays.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class VFTriangleMesh;

class PackedMesh
{
public:
    using PackedTriangle = PackedMeshArrays<float>::PackedTriangle;

    PackedMesh() = default;

    // Refills every array from the mesh, keeping its ids.
    void Initialize(const VFTriangleMesh& mesh);
    // Drops every entry and the memory behind it.
    void Clear();

    // Entry counts (the source's id bounds).
    size_t GetVertexCount() const { return m_Arrays.GetVertexCount(); }
    size_t GetTriangleCount() const { return m_Arrays.GetTriangleCount(); }
    bool IsVertex(size_t i) const { return m_Arrays.IsVertex(i); }
    bool IsTriangle(size_t i) const { return m_Arrays.IsTriangle(i); }

    // Readers of one entry; no range check.
    void GetVertex(size_t i, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal) const
    {
        m_Arrays.GetVertex(i, vPosition, pNormal);
    }
    const Wm4::Vector3f& GetVertex(size_t i) const { return m_Arrays.vVertices[i]; }
    const Wm4::Vector4f& GetVertexColor(size_t i) const { return m_Arrays.GetVertexColor(i); }
    const Wm4::Vector2f& GetVertexAux(size_t i) const { return m_vAux[i]; }
    uint32_t GetVertexFlags(size_t i) const { return m_vVertexFlags[i]; }
    // Overwrite entry i with the values of element vID (tID) of another mesh:
    // for the owner that packed a copy of a region but holds the region's own
    // mesh as well. Entry i must exist.
    void CopyVertex(size_t i, const VFTriangleMesh& mesh, unsigned vID);
    void CopyTriangleGroups(size_t i, const VFTriangleMesh& mesh, unsigned tID);
    void GetTriangle(size_t i, unsigned nVertices[3]) const
    {
        const PackedTriangle& t = m_Arrays.GetTriangle(i);
        nVertices[0] = t.nVertices[0];
        nVertices[1] = t.nVertices[1];
        nVertices[2] = t.nVertices[2];
    }
    int GetTriangleGroup(size_t i) const { return static_cast<int>(m_Arrays.GetTriangleGroup(i)); }
    int GetTriangleGroup2(size_t i) const { return static_cast<int>(m_Arrays.GetTriangleGroup2(i)); }
    const std::vector<PackedTriangle>& GetTriangles() const { return m_Arrays.vTriangles; }

    // 12 bytes per position entry, 12 per normal, 16 per colour and 20 per
    // triangle, plus 8 per auxiliary pair and 4 per flag word; the bit arrays
    // are not counted.
    uint64_t GetMemorySize() const;

private:
    PackedMeshArrays<float> m_Arrays;
    std::vector<Wm4::Vector2f> m_vAux;
    std::vector<uint32_t> m_vVertexFlags;
};

}  // namespace xgm

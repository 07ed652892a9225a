#pragma once
// A flat copy of a mesh without adjacency: vertex positions, normals and
// colours, triangles with their two group ids, and one validity bit per
// vertex entry and per triangle entry. Undo records keep mesh snapshots in
// this form because it takes a fraction of the memory of the mesh.
//
// Set() either keeps the mesh's ids (entry i holds element i; entries of free
// ids hold no defined values and have their bit clear) or packs the live
// elements densely in ascending id order. Triangle corners always index the
// vertex arrays: when the vertices are packed densely the corners are
// renumbered to match, whatever the triangle setting.
//
// Real is float (the form in use) or double (positions, normals and colours
// in double precision).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/BitSet.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class VFTriangleMesh;

template <class Real>
class PackedMeshArrays
{
public:
    struct PackedTriangle
    {
        uint32_t nVertices[3];  // indices into the vertex arrays
        uint32_t nGroupID;
        uint32_t nGroupID2;     // back group id
    };

    PackedMeshArrays() = default;

    // Replaces the whole content with a copy of the mesh.
    void Set(const VFTriangleMesh& mesh, bool bCompactVertices, bool bCompactTriangles);

    // Entry counts (valid or not) and validity of one entry.
    size_t GetVertexCount() const { return vVertices.size(); }
    size_t GetTriangleCount() const { return vTriangles.size(); }
    bool IsVertex(size_t i) const { return i < vVertexValid.size() && vVertexValid.Get(i); }
    bool IsTriangle(size_t i) const { return i < vTriangleValid.size() && vTriangleValid.Get(i); }

    // Readers of one entry; no range check.
    void GetVertex(size_t i, Wm4::Vector3<Real>& vPosition, Wm4::Vector3<Real>* pNormal = nullptr) const
    {
        vPosition = vVertices[i];
        if (pNormal != nullptr) {
            *pNormal = vNormals[i];
        }
    }
    const Wm4::Vector4<Real>& GetVertexColor(size_t i) const { return vColors[i]; }
    const PackedTriangle& GetTriangle(size_t i) const { return vTriangles[i]; }
    uint32_t GetTriangleGroup(size_t i) const { return vTriangles[i].nGroupID; }
    uint32_t GetTriangleGroup2(size_t i) const { return vTriangles[i].nGroupID2; }

    // Bytes held by the value arrays (entries in use, not capacity); the bit
    // vectors are not counted.
    size_t GetMemorySize() const
    {
        return vVertices.size() * sizeof(Wm4::Vector3<Real>) + vNormals.size() * sizeof(Wm4::Vector3<Real>) +
               vColors.size() * sizeof(Wm4::Vector4<Real>) + vTriangles.size() * sizeof(PackedTriangle);
    }

    std::vector<Wm4::Vector3<Real>> vVertices;
    std::vector<Wm4::Vector3<Real>> vNormals;
    std::vector<Wm4::Vector4<Real>> vColors;  // red, green, blue, alpha
    std::vector<PackedTriangle> vTriangles;
    BitSet vVertexValid;
    BitSet vTriangleValid;
};

extern template class PackedMeshArrays<float>;
extern template class PackedMeshArrays<double>;

}  // namespace xgm

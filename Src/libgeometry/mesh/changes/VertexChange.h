#pragma once
// Undo record of an edit that moves vertices or changes their normals or
// colours without changing which elements exist (sculpting, smoothing,
// deformation): per vertex its values before and after the edit.
//
// The box covers every old and new position and the positions of the
// recorded vertices' neighbours at recording time. Ids are not checked when
// the record is applied: a recorded vertex must exist then.

#include <cstdint>
#include <vector>

#include "mesh/changes/ISurfaceChangeRecord.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {

class IDMap;
class IMeshOctree;
class VFTriangleMesh;

class VertexChange
{
public:
    // Ten floats: position, normal, colour (r, g, b, a).
    struct VertexValues
    {
        Wm4::Vector3f vPosition;
        Wm4::Vector3f vNormal;
        Wm4::Vector4f vColor;
    };

    VertexChange();
    virtual ~VertexChange();

    // Room for n entries in each array.
    void Reserve(size_t n);
    // Appends one vertex with its old and new values and grows the box by both
    // positions and the current positions of the vertex's neighbours.
    void AddVertex(const VFTriangleMesh& mesh, unsigned vID, const Wm4::Vector3f& vOldPosition,
                   const Wm4::Vector3f& vOldNormal, const Wm4::Vector4f& vOldColor, const Wm4::Vector3f& vNewPosition,
                   const Wm4::Vector3f& vNewNormal, const Wm4::Vector4f& vNewColor);
    // Appends one vertex with its old and new values, leaving the box as it
    // is (for records whose box nobody reads, such as a whole-mesh transform's).
    void AddValues(unsigned vID, const VertexValues& oldValues, const VertexValues& newValues);
    // Replaces the content with every vertex of an edited copy of a region:
    // new values from source, old values from target, ids through the
    // extraction's vertex map (target id -> source id). Both value arrays are
    // sized to source's vertex id bound.
    void SetFromMesh(const VFTriangleMesh& target, const VFTriangleMesh& source, const IDMap& vertexMap);
    // Grows the box as AddVertex does, recording nothing.
    void GrowBounds(const VFTriangleMesh& mesh, unsigned vID, const Wm4::Vector3f& vPosition1,
                    const Wm4::Vector3f& vPosition2);

    // Writes the new (forward) or old (backward) values; an id recorded twice
    // takes its later entry. With an octree, the triangles of the recorded
    // vertices are re-filed.
    void Apply(VFTriangleMesh& mesh, bool bForward, IMeshOctree* pOctree);

    // (empty box, m_Bounds).
    void GetBounds(ChangeBounds& bounds) const;
    // 4 bytes per id, 40 per entry of each value array; the object is not counted.
    uint64_t GetMemorySize() const;

    size_t GetVertexCount() const { return m_vVertexIDs.size(); }
    const std::vector<unsigned>& GetVertexIDs() const { return m_vVertexIDs; }
    const Wm4::AxisAlignedBox3f& GetBox() const { return m_Bounds; }

private:
    std::vector<unsigned> m_vVertexIDs;
    std::vector<VertexValues> m_vOldValues;
    std::vector<VertexValues> m_vNewValues;
    Wm4::AxisAlignedBox3f m_Bounds;
};

}  // namespace xgm

#pragma once
// Undo record of reversing the orientation of a set of triangles, or of the
// whole mesh. The operation is its own inverse, so both directions turn the
// same triangles. For listed triangles the first application recomputes the
// normals of their vertices (area weighted) and keeps them with the normals
// they had, so that every later application in either direction puts back
// exactly the normals of the state it returns to; for the whole mesh every
// normal is negated.

#include <cstdint>
#include <set>
#include <vector>

#include "mesh/changes/ISurfaceChangeRecord.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class VFTriangleMesh;

class FlipNormalsChange : public ISurfaceChangeRecord
{
public:
    FlipNormalsChange();

    // 4 bytes per listed triangle, and once applied 28 bytes per vertex of
    // them (its id and its two normals).
    uint64_t GetMemorySize() const override;
    // Both flags are ignored.
    void Apply(GSurface& surface, bool bForward, bool bUpdateOctree) override;
    // Two empty boxes.
    void GetBounds(ChangeBounds& bounds) const override;

    virtual ~FlipNormalsChange();

    // Appends the triangles (set: ascending; vector: in order). An empty list
    // stands for the whole mesh. The mesh is not read.
    void SetTriangles(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles);
    void SetTriangles(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles);
    void Reserve(size_t n);

    const std::vector<unsigned>& GetTriangleIDs() const { return m_vTriangleIDs; }

private:
    std::vector<unsigned> m_vTriangleIDs;
    Wm4::AxisAlignedBox3f m_Bounds;
    // The vertices of the listed triangles, with their normals after a
    // backward and after a forward application; filled by the first one.
    std::vector<unsigned> m_vNormalVertices;
    std::vector<Wm4::Vector3f> m_vNormals[2];
    bool m_bNormalsKept = false;
};

}  // namespace xgm

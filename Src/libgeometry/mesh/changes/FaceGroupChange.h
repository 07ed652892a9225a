#pragma once
// Undo record of new face-group ids for a set of triangles: per triangle its
// group before and after the edit. Triangle ids are not checked when the
// record is applied, and the octree is not involved.

#include <cstdint>
#include <set>
#include <vector>

#include "mesh/changes/ISurfaceChangeRecord.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class VFTriangleMesh;

class FaceGroupChange
{
public:
    struct GroupEntry
    {
        unsigned tID;
        int nOldGroupID;
        int nNewGroupID;
    };

    FaceGroupChange();
    virtual ~FaceGroupChange();

    void Reserve(size_t n);
    // Records (triangle, its current group, nNewGroupID) for each triangle
    // (set: ascending; vector: in order) and grows the box by its corners. The
    // mesh is not changed.
    void AddTriangles(const VFTriangleMesh& mesh, const std::set<unsigned>& triangles, int nNewGroupID);
    void AddTriangles(const VFTriangleMesh& mesh, const std::vector<unsigned>& vTriangles, int nNewGroupID);
    // Records exactly these values and grows the box by the triangle's corners.
    void AddTriangle(const VFTriangleMesh& mesh, unsigned tID, int nOldGroupID, int nNewGroupID);
    // Grows the box by the triangle's corners only.
    void GrowBounds(const VFTriangleMesh& mesh, unsigned tID);

    // Sets every recorded triangle's group to its new (forward) or old
    // (backward) value, in list order, raising the mesh's next group id above
    // it (unsigned comparison: -1 never raises it).
    void Apply(VFTriangleMesh& mesh, bool bForward);

    // (empty box, m_Bounds).
    void GetBounds(ChangeBounds& bounds) const;
    // 12 bytes per entry.
    uint64_t GetMemorySize() const;

    const std::vector<GroupEntry>& GetEntries() const { return m_vEntries; }

private:
    std::vector<GroupEntry> m_vEntries;
    Wm4::AxisAlignedBox3f m_Bounds;
};

}  // namespace xgm

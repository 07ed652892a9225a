#pragma once
// A triangle filter over face groups: rejects the triangles of the excluded
// groups. The overhang tracker installs it on the object's octree while the
// support generator queries it, so that rays and nearest-point searches pass
// through support geometry that is already part of the object's mesh.

#include <set>

#include "base/BitSet.h"
#include "spatial/IMeshSpatialDS.h"

namespace xgm {

class VFTriangleMesh;

class OctreeFaceGroupFilter : public ITriangleFilter
{
public:
    /// The mesh is not owned; no group is excluded.
    explicit OctreeFaceGroupFilter(const VFTriangleMesh* pMesh);
    ~OctreeFaceGroupFilter() override;

    /// False only for a triangle whose group (not IMesh::InvalidID) is excluded.
    bool Accept(unsigned tID) override;
    /// Grows the bit set when needed and sets the group's bit.
    void ExcludeGroup(unsigned nGroupID);
    /// ExcludeGroup for every id, ascending.
    void ExcludeGroups(const std::set<int>& groups);
    bool IsExcluded(unsigned nGroupID) const;

private:
    const VFTriangleMesh* m_pMesh;
    BitSet m_ExcludedGroups;
};

}  // namespace xgm

#pragma once
// The working state of the unify patches tool: copies of the connected
// components of some mesh objects (those of 6 triangles or more), each a
// patch with its own octree, and for their vertices and triangle centroids
// the nearest point on another patch within 0.1 scene units. One step moves
// the boundary vertices a fraction of the way toward their targets, remeshes
// around them and removes boundary triangles that now lie over the other
// patch. Vertex colours show how close each boundary vertex is to its target:
// red at 0, cyan at 0.1, white without a target. Only the copies change.
// UI thread only.

#include <memory>
#include <set>
#include <vector>

#include "mesh/core/IDMap.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class GSurface;
}

namespace fc {

class MeshSO;

class PatchUnifier
{
public:
    /// The nearest point on another patch: IMesh::InvalidID and -1 for none.
    struct Target
    {
        Wm4::Vector3f vPosition = Wm4::Vector3f::ZERO;
        unsigned nTriangle;
        int nPatch = -1;
        Target();
    };

    struct Patch
    {
        std::shared_ptr<MeshSO> pObject;
        xgm::IDMap vertexMap;
        xgm::IDMap triangleMap;
        std::shared_ptr<xgm::GSurface> pSurface;
        /// By vertex id.
        std::vector<Target> vVertexTargets;
        /// By triangle id, for the triangle's centroid.
        std::vector<Target> vTriangleTargets;
        /// The triangles around the vertices the last move took.
        std::set<unsigned> modifiedTriangles;
    };

    /// How far a target may lie, in scene units.
    static constexpr float SearchRadius = 0.1f;

    PatchUnifier();
    ~PatchUnifier();
    PatchUnifier(const PatchUnifier&) = delete;
    PatchUnifier& operator=(const PatchUnifier&) = delete;

    /// Copies each component of the object's mesh with more than 5 triangles
    /// into a patch of its own, in component order.
    void AddObject(const std::shared_ptr<MeshSO>& pObject);
    /// Recomputes the chosen target lists (with bBoundaryOnly only for
    /// boundary vertices and triangles) and the vertex colours from the
    /// vertex targets.
    void ComputeTargets(bool bBoundaryOnly, bool bVertexTargets, bool bTriangleTargets);
    /// The nearest point within fRadius on a patch other than nPatch.
    bool FindNearestOnOtherPatches(const Wm4::Vector3f& p, int nPatch, float fRadius, Target& target);
    /// Every vertex with a target goes the fraction of the way toward it.
    void MoveTowardTargets(float fFraction);
    /// Three refinement passes over the moved triangles and their one-rings.
    void RemeshModified();
    /// Removes the triangles with a target whose corners lie over a triangle
    /// of the other patch that is thin or matches them in size and direction.
    void RemoveOverlaps();

    const std::vector<std::shared_ptr<MeshSO>>& GetObjects() const { return m_vObjects; }
    const std::vector<Patch>& GetPatches() const { return m_vPatches; }

private:
    std::vector<std::shared_ptr<MeshSO>> m_vObjects;
    std::vector<Patch> m_vPatches;
};

}  // namespace fc

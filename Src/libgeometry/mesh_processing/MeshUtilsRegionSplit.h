#pragma once
// Cuts a region of triangles loose from the surrounding surface before it is
// moved away (surface extrusion): every vertex of the region's border loops and
// of its non-manifold edge chains is duplicated, and the region's triangles are
// re-pointed to the duplicates. The surrounding surface keeps the old
// vertices, so the old loops and the rewritten loops are the two rims between
// which the caller builds its side walls.
//
// The object is made for one region of one edit; Split is called once, then
// the caller reads the rewritten chains. Everything passed by reference must
// outlive the object.

#include <set>
#include <utility>
#include <vector>

namespace xgm {
class BitSet;
class IDMap;
class IMesh;
class VFTriangleMesh;
}  // namespace xgm

namespace MeshUtils {

class RegionSplit
{
public:
    // regionCopy: the region's own copy of its part of the mesh (only its
    // vertex bound is read). loopFlags: one bit per border loop, set when the
    // loop has a mesh boundary edge or touches the mesh boundary. vLoops: the
    // region's border loops in mesh vertex ids. The non-manifold edge chains of
    // the region are found here.
    RegionSplit(const xgm::IMesh& regionCopy, const std::set<unsigned>& regionTriangles, const xgm::BitSet& loopFlags,
                xgm::VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vLoops);

    // Splits the region off. False, changing nothing (the map included), when
    // every loop lies on the mesh boundary and there are no chains, when no
    // region triangle is free of a secondary group, when a loop or chain names
    // a vertex that is not live, or when the map is in Shift mode (it could
    // not hold the duplicates). On true, vSplitLoops has one rewritten loop
    // appended per border loop, the rewritten chains are stored here, and the
    // map (pass-through on, emptied first) sends every split vertex to its
    // duplicate and every other id to itself.
    bool Split(std::vector<std::vector<unsigned>>& vSplitLoops, xgm::IDMap& map);

    const std::vector<std::vector<unsigned>>& GetChains() const { return m_vChains; }
    const std::vector<bool>& GetChainClosedFlags() const { return m_vChainClosed; }
    const std::vector<std::vector<std::pair<unsigned, unsigned>>>& GetChainGroups() const { return m_vChainGroups; }
    const std::vector<std::vector<unsigned>>& GetSplitChains() const { return m_vSplitChains; }
    xgm::VFTriangleMesh& GetMesh() const { return m_Mesh; }

private:
    const xgm::IMesh& m_RegionCopy;
    const std::set<unsigned>& m_RegionTriangles;
    const xgm::BitSet& m_LoopFlags;
    xgm::VFTriangleMesh& m_Mesh;
    const std::vector<std::vector<unsigned>>& m_vLoops;
    std::vector<std::vector<unsigned>> m_vChains;
    std::vector<bool> m_vChainClosed;
    std::vector<std::vector<std::pair<unsigned, unsigned>>> m_vChainGroups;
    std::vector<std::vector<unsigned>> m_vSplitChains;
};

}  // namespace MeshUtils

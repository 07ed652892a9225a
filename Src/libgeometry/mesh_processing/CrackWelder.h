#pragma once
// Closes cracks in a surface: places where boundary vertices lie at the same
// position as another vertex. Every boundary vertex is merged into a
// lower-numbered vertex of its grid cell that lies closer than the tolerance
// and whose normal does not point the opposite way (normal dot product not
// below -0.9). The edit can be recorded as an undoable surface change.
//
// The tolerance is FLT_MIN, so only vertices at exactly the same position
// merge; only the vertex's own grid cell (1/128 of the largest side of the
// mesh's box) is searched, which is exact at that tolerance.

#include <memory>
#include <vector>

namespace xgm {

class GSurface;
class SurfaceChange;
class VFTriangleMesh;

class CrackWelder
{
public:
    // The surface is borrowed; its mesh is edited in place.
    explicit CrackWelder(GSurface* pSurface);

    // Welds. With a surface change, appends a mesh change that undoes and
    // redoes the weld (an empty one when nothing merged).
    void WeldCracks(std::shared_ptr<SurfaceChange> pChange);

    // Whether WeldCracks would merge any vertex; the mesh is not touched.
    // Lets a caller tell the user that open edges have nothing to weld
    // before it records an edit.
    bool HasCracksToWeld() const;

    float GetTolerance() const { return m_fTolerance; }

private:
    // The pairings of one run: vMap[v] is the vertex v merges into, for
    // every v of vMapped (in the order they were found, repeats included).
    void FindPairs(const VFTriangleMesh& mesh, std::vector<unsigned>& vMap, std::vector<unsigned>& vMapped) const;

    GSurface* m_pSurface;
    float m_fTolerance;
};

}  // namespace xgm

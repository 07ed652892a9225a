#pragma once
// What the convex decomposition tool shows for one mesh object: every face
// group is a part with the convex hull of its vertices and a centre (the mean
// of those vertices), and each centre gets its Voronoi cell among all the
// centres and one sample per vertex just outside the surface (the vertex
// moved 0.2 scene units along its normal). A part's display surface holds its
// hull followed by its cell; the cells are placed one object width along +X
// beside the object (in place for an object of no width along X).
//
// Compute runs on the calling thread, reporting to a progress monitor when
// given one and stopping (with no parts) when it is cancelled. Hulls of
// coplanar groups and the cells of a flat object (no tetrahedra) come out
// empty. Diagnostic lines go to the debug output only. A decomposition that
// others read (the renderer) is used on the UI thread only; a fresh one may
// be computed on a worker and moved in afterwards.

#include <memory>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {
class GSurface;
class ProgressMonitor;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class MeshSO;

struct ConvexDecompPart
{
    /// The live triangles of the group, ascending.
    std::vector<unsigned> vTriangles;
    /// The sorted, unique vertices of those triangles.
    std::vector<unsigned> vVertices;
    /// The mean position of the vertices.
    Wm4::Vector3f vCentre = Wm4::Vector3f::ZERO;
    /// A second display point, equal to the centre.
    Wm4::Vector3f vMarker = Wm4::Vector3f::ZERO;
    /// The hull, then the cell.
    std::shared_ptr<xgm::GSurface> pSurface;
};

class ConvexDecomposition
{
public:
    ConvexDecomposition();
    ~ConvexDecomposition();
    ConvexDecomposition(const ConvexDecomposition&) = delete;
    ConvexDecomposition& operator=(const ConvexDecomposition&) = delete;
    ConvexDecomposition& operator=(ConvexDecomposition&&) noexcept;

    void SetObject(const std::shared_ptr<MeshSO>& pObject) { m_pObject = pObject; }
    std::shared_ptr<MeshSO> GetObject() const { return m_pObject; }

    /// Rebuilds the parts, the samples and the cells from the object's mesh;
    /// nothing (no parts) without an object or mesh. False, with no parts
    /// and no samples, when the monitor was cancelled.
    bool Compute(xgm::ProgressMonitor* pProgress = nullptr);

    /// One per face group, ascending by group id.
    const std::vector<ConvexDecompPart>& GetParts() const { return m_vParts; }
    /// One per live vertex, in id order.
    const std::vector<Wm4::Vector3f>& GetSamples() const { return m_vSamples; }

    /// The convex hull of the listed vertices of the mesh appended to the
    /// surface's mesh (copied vertices, hull triangles wound outwards, normals
    /// estimated); nothing for vertices that span no volume.
    static void ComputePartHull(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices,
                                xgm::GSurface& surface);
    /// One cell mesh per centre: the Voronoi cell of the centre among the
    /// centres and the samples, as unshared white triangles shifted by fShift
    /// along X. Cells of a point set that spans no volume are empty. False,
    /// with no cells, when the monitor was cancelled.
    static bool ComputeVoronoiCells(const std::vector<Wm4::Vector3f>& vCentres,
                                    const std::vector<Wm4::Vector3f>& vSamples,
                                    std::vector<std::unique_ptr<xgm::VFTriangleMesh>>& vCells, float fShift,
                                    xgm::ProgressMonitor* pProgress = nullptr);

private:
    std::shared_ptr<MeshSO> m_pObject;
    std::vector<ConvexDecompPart> m_vParts;
    std::vector<Wm4::Vector3f> m_vSamples;
};

}  // namespace fc

#pragma once
// Local mesh edits: small operators that change a cut-out region of a mesh in
// the region's UV parameterisation (each region vertex carries its UV in its
// auxiliary pair) and write the result back into the region mesh. The stamp
// tool fills a LocalEditROI, lets the edit shrink the ROI (RestrictROI), cuts
// the region out and calls Apply; a false result leaves the region unchanged.
//
// params[0] scales the edit's normalised polygon into UV units (the stamp
// size); params[1] is the distance along the surface normal by which the
// extrude and hole edits move the vertices they create.
//
// Edits are held by shared pointers and reused for every stamp; only the
// polyline family keeps state between calls (its polygon, bounds, closed flag,
// hole seed and the vertices the last insertion created).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "geometry/Polygon2.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4AxisAlignedBox2.h"
#include "wm4/Wm4Vector2.h"

namespace xgm {

class IMeshOctree;
class ISurfaceProjector;

/// The region record the stamp tool fills and hands to an edit.
struct LocalEditROI
{
    /// The object's mesh; each vertex carries the stamp's UV in its auxiliary pair.
    VFTriangleMesh* pSourceMesh = nullptr;
    /// The octree of the object's surface.
    IMeshOctree* pSourceOctree = nullptr;
    /// The stamp's region of interest (triangles of the source mesh).
    std::vector<unsigned> vROITriangles;
    /// The single boundary loop of the region mesh, in loop order.
    std::vector<unsigned> vRegionBoundaryLoop;
    /// The cut-out region; every vertex carries its UV. Apply replaces it.
    VFTriangleMesh RegionMesh;
    /// The UV layers of the region.
    std::vector<UVLayerMesh> vRegionUVLayers;
    /// Kept for the stamp tool: source vertex -> region vertex, and the loop of
    /// the source around the region. The edits do not read them.
    std::map<unsigned, unsigned> mSourceToRegion;
    std::vector<unsigned> vBaseBoundaryLoop;
};

class LocalMeshEdit
{
public:
    virtual ~LocalMeshEdit() = default;

    virtual std::shared_ptr<LocalMeshEdit> MakeNew() const = 0;
    virtual std::string GetTypeName() const = 0;
    virtual std::string GetDisplayName() const = 0;
    /// The vertices the last successful edit created (only the polyline family
    /// keeps them; the others leave the vector unchanged).
    virtual void GetInsertedVertices(std::vector<unsigned>& vVertices) const { (void)vVertices; }
};

class LocalMeshEditUV : public LocalMeshEdit
{
public:
    /// MakeNewUV as a LocalMeshEdit.
    std::shared_ptr<LocalMeshEdit> MakeNew() const override { return MakeNewUV(); }

    /// A new, default-constructed edit of the same class (nothing copied).
    virtual std::shared_ptr<LocalMeshEditUV> MakeNewUV() const = 0;
    /// Takes the edit's shape from the given mesh (null: the default shape).
    virtual void SetPolygonFromMesh(const VFTriangleMesh* pMesh) { (void)pMesh; }
    /// May shrink roi.vROITriangles before the region is cut out.
    virtual void RestrictROI(LocalEditROI& roi, const float params[2]) { (void)roi, (void)params; }
    /// Edits roi.RegionMesh; false leaves it unchanged.
    virtual bool Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector) = 0;
    /// Appends the face groups the last Apply wrote into the region mesh that
    /// were not there before; none for the edits here.
    virtual void GetNewGroupIDs(std::vector<unsigned>& vGroups) const { (void)vGroups; }
};

/// 40 passes of one-ring averaging, each vertex pulled back onto the source
/// surface; vertices with vertex flag bit 1 (boundary) stay.
class RelaxMeshUV : public LocalMeshEditUV
{
public:
    std::shared_ptr<LocalMeshEditUV> MakeNewUV() const override { return std::make_shared<RelaxMeshUV>(); }
    std::string GetTypeName() const override { return "RelaxMeshUV"; }
    std::string GetDisplayName() const override { return "RelaxMesh"; }
    bool Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector) override;
};

/// Re-triangulates the region in UV space (constrained Delaunay inside its
/// boundary loop); the vertices and their positions are kept.
class DelaunayRetileEditUV : public LocalMeshEditUV
{
public:
    std::shared_ptr<LocalMeshEditUV> MakeNewUV() const override { return std::make_shared<DelaunayRetileEditUV>(); }
    std::string GetTypeName() const override { return "DelaunayRetileEditUV"; }
    std::string GetDisplayName() const override { return "DelaunayRetile"; }
    bool Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector) override;
};

/// Inserts a polygon contour, scaled by params[0], into the region mesh.
class InsertPolyLineEditUV : public LocalMeshEditUV
{
public:
    /// The default circle: 63 points at angles 0, 0.1, ... below 2 pi, closed.
    InsertPolyLineEditUV();

    std::shared_ptr<LocalMeshEditUV> MakeNewUV() const override { return std::make_shared<InsertPolyLineEditUV>(); }
    std::string GetTypeName() const override { return "InsertPolylineEditUV"; }
    std::string GetDisplayName() const override { return "InsertPolyline"; }
    void GetInsertedVertices(std::vector<unsigned>& vVertices) const override { vVertices = m_vInserted; }
    /// The groups the last insertion gave the enclosed triangles, as ids of
    /// the region copy: the copy knows only the groups it holds, so the tool
    /// that stitches it back gives each a fresh group of the mesh.
    void GetNewGroupIDs(std::vector<unsigned>& vGroups) const override { vGroups = m_vNewGroups; }

    /// Null: the default circle. Otherwise the first boundary loop of the mesh
    /// in x and y, made counter-clockwise, mirrored in x, closed and
    /// normalised. A mesh without a boundary loop of at least two vertices
    /// leaves the current polygon.
    void SetPolygonFromMesh(const VFTriangleMesh* pMesh) override;
    /// Keeps the ROI triangles whose UV box overlaps the polygon bounds times params[0].
    void RestrictROI(LocalEditROI& roi, const float params[2]) override;
    bool Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector) override;

    /// Stores the polygon normalised: centred on the origin, larger side 2.
    void SetPolygon(const Polygon2f& polygon, bool bClosed);
    const Polygon2f& GetPolygon() const { return m_Polygon; }
    const Wm4::AxisAlignedBox2f& GetPolygonBounds() const { return m_Bounds; }
    bool IsClosed() const { return m_bClosed; }

protected:
    /// SetPolygon, also giving the centre that was subtracted and the scale applied.
    void SetPolygon(const Polygon2f& polygon, bool bClosed, Wm4::Vector2f& vCenter, float& fScale);
    /// The common re-triangulation of the extrude and hole edits (and, without
    /// polygon, of the re-tile edit).
    static bool Retriangulate(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector,
                              const Polygon2f* pPolygon, bool bClosed, const Wm4::Vector2f* pHoleSeed);
    friend class DelaunayRetileEditUV;

    Polygon2f m_Polygon;
    Wm4::AxisAlignedBox2f m_Bounds;
    bool m_bClosed = true;
    std::vector<unsigned> m_vInserted;
    std::vector<unsigned> m_vNewGroups;
};

/// Cuts a polygonal hole, scaled by params[0], out of the region.
class InsertHoleEditUV : public InsertPolyLineEditUV
{
public:
    std::shared_ptr<LocalMeshEditUV> MakeNewUV() const override { return std::make_shared<InsertHoleEditUV>(); }
    std::string GetTypeName() const override { return "InsertHoleEditUV"; }
    std::string GetDisplayName() const override { return "InsertHole"; }
    /// The polyline behaviour; the hole seed is (0, 0) without a mesh, else
    /// the centroid of the mesh's triangle 0 in x and y, mirrored, centred and
    /// scaled as the polygon is, so that it stays inside the stored polygon.
    void SetPolygonFromMesh(const VFTriangleMesh* pMesh) override;
    bool Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector) override;

    const Wm4::Vector2f& GetHoleSeed() const { return m_vHoleSeed; }

private:
    Wm4::Vector2f m_vHoleSeed = Wm4::Vector2f(0.0f, 0.0f);
};

/// Inserts the polygon contour as new vertices moved by params[1] along the normal.
class ExtrudeEditUV : public InsertPolyLineEditUV
{
public:
    std::shared_ptr<LocalMeshEditUV> MakeNewUV() const override { return std::make_shared<ExtrudeEditUV>(); }
    std::string GetTypeName() const override { return "ExtrudeEditUV"; }
    std::string GetDisplayName() const override { return "Extrude"; }
    bool Apply(LocalEditROI& roi, const float params[2], ISurfaceProjector& projector) override;
};

}  // namespace xgm

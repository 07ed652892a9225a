#pragma once
// Joins a mesh pasted onto a surface with the surface region it replaces.
//
// Both meshes carry UVs in set 0 of one shared parameter space. The region is
// triangulated again in UV space (constrained Delaunay): the region's boundary
// loop and the pasted mesh's boundary loops are constraint edges, the inside of
// each pasted loop is a hole and everything outside the region goes. The ring
// left between them is lifted onto the surface (region vertices keep their
// positions, the loop points are placed by the surface projector) and the
// pasted mesh is inserted so that its boundary vertices weld onto the ring.
//
// A pasted loop that encloses the region's whole boundary leaves nothing of the
// region to join: Compute fails with status NoTrianglesLeft.
//
// Region vertex ids must run densely from 0. Region vertices inside a pasted
// loop stay in the joined mesh as vertices without triangles.
//
// A loop point the projector cannot place (its success flag false, or no
// projector) goes to the nearest point of the region's UV triangles, carried
// onto the region's surface; only when the region has no triangle with UVs
// does Compute fail (status PlacementFailed, the joined mesh left empty).

#include <memory>
#include <vector>

#include "base/BitSet.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/UVSetUVSource.h"
#include "wm4/Wm4Vector2.h"

namespace xgm {

class IMeshUVBVTree;
class ISurfaceProjector;
template <class Real>
class Delaunay2;

class UVJoinMesher
{
public:
    // m_nStatus after Compute.
    static constexpr int NotStarted = 0;
    static constexpr int Triangulating = 1;
    static constexpr int NoTrianglesLeft = 2;
    static constexpr int Done = 3;
    static constexpr int PlacementFailed = 4;

    UVJoinMesher();
    UVJoinMesher(const UVJoinMesher&) = delete;
    UVJoinMesher& operator=(const UVJoinMesher&) = delete;
    virtual ~UVJoinMesher();

    // Stores the region and finds its boundary loops; true when it has exactly one.
    bool SetRegionMesh(VFTriangleMesh* pRegion);
    // Stores the pasted mesh and finds its boundary loops.
    void SetPasteMesh(VFTriangleMesh* pPaste);
    // The pasted mesh's UVs are used as vCentre + (uv - vCentre) * fScale.
    void SetUVTransform(float fScale, const Wm4::Vector2f& vCentre);
    void SetProjector(ISurfaceProjector* pProjector) { m_pProjector = pProjector; }
    // Seeds every pasted loop's hole at this point (triangulation UVs, not scaled).
    void SetHoleSeedPoint(const Wm4::Vector2f& vPoint);
    // The one pasted loop to use, or -1 for all.
    void SetPasteLoop(int nLoop) { m_nPasteLoop = nLoop; }

    // Builds the joined mesh, the maps and the pasted-triangle bits. Virtual so
    // that an owner's tests can count or replace the join.
    virtual bool Compute();
    // Copies the pasted mesh's positions and normals onto the joined mesh;
    // the welded boundary vertices only with bAll.
    void UpdatePastePositions(bool bAll);
    // Places the pasted mesh's vertices that are not welded through the
    // projector at their (scaled) UVs. False, with nothing moved, when one has
    // no UV or cannot be placed.
    bool ReprojectPasteVertices();

    // ---- Results -----------------------------------------------------------------------

    int GetStatus() const { return m_nStatus; }
    const VFTriangleMesh& GetJoinedMesh() const { return m_JoinedMesh; }
    VFTriangleMesh& GetJoinedMesh() { return m_JoinedMesh; }
    const IDMap& GetPasteVertexMap() const { return m_PasteVertexMap; }
    const IDMap& GetPasteTriangleMap() const { return m_PasteTriangleMap; }
    const IDMap& GetLoopVertexMap() const { return m_LoopVertexMap; }
    const IDMap& GetRegionVertexMap() const { return m_RegionVertexMap; }
    const BitSet& GetPastedTriangles() const { return m_PastedTriangles; }
    const std::vector<std::vector<unsigned>>& GetRegionLoops() const { return m_vRegionLoops; }
    const std::vector<std::vector<unsigned>>& GetPasteLoops() const { return m_vPasteLoops; }

private:
    // Point ids given to the triangulation: region vertex + RegionIDBase,
    // pasted loop vertex + paste offset.
    static constexpr unsigned RegionIDBase = 10;

    Wm4::Vector2f ScaledPasteUV(const Wm4::Vector2f& uv) const;
    unsigned PasteOffset() const;
    // Position and normal on the surface at a UV: the projector's answer, or
    // the nearest point of the region's UV triangles when it has none.
    bool PlaceAtUV(const Wm4::Vector2f& uv, Wm4::Vector3f& vPosition, Wm4::Vector3f& vNormal);
    bool PlaceOnRegion(const Wm4::Vector2f& uv, Wm4::Vector3f& vPosition, Wm4::Vector3f& vNormal);
    // The steps of Compute.
    bool AddRegionPoints(Delaunay2<double>& delaunay);
    bool AddPasteLoops(Delaunay2<double>& delaunay);
    // A selected pasted loop encloses every vertex of the region's boundary.
    bool PasteLoopCoversRegion() const;
    bool PlaceJoinedVertices(const Delaunay2<double>& delaunay);
    void InsertPasteMesh(unsigned nRingTriangleBound);
    void ResetResults();

    VFTriangleMesh* m_pRegionMesh;
    VFTriangleMesh* m_pPasteMesh;
    float m_fUVScale;
    Wm4::Vector2f m_vUVCentre;
    std::vector<std::vector<unsigned>> m_vRegionLoops;
    std::vector<std::vector<unsigned>> m_vPasteLoops;
    VFTriangleMesh m_JoinedMesh;
    IDMap m_PasteVertexMap;
    IDMap m_PasteTriangleMap;
    IDMap m_LoopVertexMap;
    IDMap m_RegionVertexMap;
    BitSet m_PastedTriangles;
    ISurfaceProjector* m_pProjector;
    bool m_bUseHoleSeedPoint;
    Wm4::Vector2f m_vHoleSeedPoint;
    int m_nPasteLoop;
    int m_nStatus;
    // Nearest-point search over the region's UV triangles, built on first need.
    UVSetUVSource m_RegionUVSource;
    std::unique_ptr<IMeshUVBVTree> m_pRegionUVTree;
};

}  // namespace xgm

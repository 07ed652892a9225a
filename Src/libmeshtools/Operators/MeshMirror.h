#pragma once
// Makes a surface symmetric about a plane: the part reaching below the plane
// (a vertex strictly below it, against the normal) is removed, what is left
// is reflected to the other side, and the two halves are joined along the
// plane into one surface.
//
// On a fine mesh no triangle is cut: a band of triangles next to the removed
// part (three rings deep, the inner band, plus one ring that keeps the band's
// outside, the outer band) is copied out; its open border towards the removed
// part is pulled onto the plane while the inner band is remeshed around it
// (the boundary attach), or, with the attach mode off, projected onto it; the
// seam's vertices then lie in the plane. A band triangle whose three corners
// all end on the seam lies in the plane and would come back as its own twin:
// it is left out, with its mirror image.
//
// On a coarse mesh (a CAD export of a few large triangles) that band would be
// most of the object and pulling it onto the plane would change its shape:
// where a triangle the plane crosses is long against the mesh (its longest
// edge above a tenth of the box diagonal), where a triangle lies in the
// plane (a box mirrored about its face), or where the band would swallow
// every kept triangle of a part, the triangles the plane crosses are cut
// exactly instead (the exact cut). Their parts above the plane form the band,
// with new vertices on the plane; vertices within 1e-6 of the box diagonal of
// the plane count as on it; triangles lying in the plane are removed (the two
// halves meet there); the kept part and the band are mirrored and welded at
// every vertex on the plane. UV layers are interpolated onto the cut.
//
// Validate computes this result and
// keeps it (the tool's renderer draws the band as the preview); GetChange
// turns it into an undoable change set of two records, a removal and an
// addition, both applied to the surface. The mirrored half gets the kept
// half's face groups shifted by the mesh's next free group id g, and every UV
// layer of the surface is carried.
//
// The plane is a frame: origin on the plane, Z axis the normal; the kept side
// is the one the normal points to, the plane included. Every setter
// invalidates the result. Diagnostics go to the debug output. UI thread only.

#include <memory>
#include <vector>

#include "base/BitSet.h"
#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {

class GSurface;
class ISpatialTargetQuery;
class MeshBoundaryAttach;
class MeshChangeSet;
class PlaneSpatialTarget;
class UVLayerMesh;

class MeshMirror
{
public:
    /// Plane x = 0 (origin (0, 0, 0), normal (1, 0, 0)), attach on, no surface.
    MeshMirror();
    virtual ~MeshMirror();
    MeshMirror(const MeshMirror&) = delete;
    MeshMirror& operator=(const MeshMirror&) = delete;

    /// Stores the surface, empties the projection surface and moves the plane
    /// origin to the centre of the mesh's box with its X coordinate 0.
    void SetSurface(std::shared_ptr<GSurface> pSurface);
    /// What moved seam vertices are projected back onto (may be empty).
    void SetProjectionSurface(std::shared_ptr<ISpatialTargetQuery> pProjection);
    void SetPlaneFrame(const Frame3f& frame);
    const Frame3f& GetPlaneFrame() const { return m_PlaneFrame; }
    /// The short attach schedule (2 full steps, no tuning steps) when set.
    void SetQuickAttach(bool bQuick);
    bool GetQuickAttach() const { return m_bQuickAttach; }
    /// True: the seam is attached to the plane; false: projected onto it.
    void SetAttachMode(bool bAttach);
    bool GetAttachMode() const { return m_bAttach; }
    /// An explicit target edge length when enabled, else automatic.
    void SetEdgeLength(bool bEnable, float fLength);
    void Invalidate() { m_bValid = false; }

    /// Computes the result unless it is valid; whether it is.
    bool Validate();
    bool IsValid() const { return m_bValid; }
    /// The band of the last result (attached or projected).
    const VFTriangleMesh& GetBandMesh() const { return m_BandMesh; }
    /// Every triangle the change removes; the region's bounds go to box.
    const BitSet& GetAffectedRegion(Wm4::AxisAlignedBox3f& box) const;
    /// The band's vertices where it meets the rest of the kept part (surface ids).
    const std::vector<unsigned>& GetOuterVertices() const { return m_vOuterVertices; }
    /// The seam's closed loops and open spans (band-mesh ids).
    const std::vector<std::vector<unsigned>>& GetSeamLoops() const { return m_vSeamLoops; }
    /// The edge length of the last attach.
    float GetEdgeLength() const { return m_fEdgeLength; }
    /// The shift of the mirrored half's face groups in the last change.
    unsigned GetLastGroupOffset() const { return m_nGroupOffset; }
    /// Whether the last result was made by the exact cut (a coarse mesh).
    bool UsesExactCut() const { return m_bExactCut; }
    /// Whether the last result holds any triangle: false when the whole
    /// surface lies below the plane (the change would empty it).
    bool LeavesTriangles() const { return m_bLeavesTriangles; }

    /// Mirrors the surface and appends the removal and the addition to the
    /// set, both applied. The result is brought up to date first (a plane set
    /// after the last Validate, or never validated, is the plane mirrored);
    /// false, with nothing changed, without a surface or when it cannot be
    /// computed.
    bool GetChange(const std::shared_ptr<MeshChangeSet>& pChangeSet);

private:
    bool ComputeResult();
    /// The band path's set-up; false (nothing set up) when the band would
    /// swallow a part of the surface, for the exact cut to take over.
    bool InitializeMirror();
    /// Whether a triangle the plane crosses is long against the mesh, or a
    /// triangle lies in the plane.
    bool NeedsExactCut() const;
    /// The exact cut: the crossing triangles' parts above the plane as the band.
    void InitializeExactCut();
    // Its steps, in order.
    struct ExactCutPiece;
    /// Empties the band, the maps and the seam for the surface's mesh.
    void ClearExactCut(const VFTriangleMesh& mesh);
    /// Marks the removal (and its box) and the kept part's vertices; the
    /// removed triangles with a corner above the plane, which are cut.
    std::vector<unsigned> MarkExactCutRemoval(const VFTriangleMesh& mesh, const std::vector<signed char>& vSide,
                                              BitSet& kept);
    /// The kept vertices on the plane where the removal opens the surface.
    void FindKeptPlaneVertices(const VFTriangleMesh& mesh, const std::vector<signed char>& vSide, const BitSet& kept);
    /// Clips the crossing triangles into the band; the band's pieces.
    std::vector<ExactCutPiece> CutCrossingTriangles(const VFTriangleMesh& mesh, const std::vector<unsigned>& vCrossing,
                                                    const std::vector<double>& vDistance,
                                                    const std::vector<signed char>& vSide, const BitSet& kept);
    /// The surface's UV layers carried onto the band's pieces.
    void CutBandUVLayers(const VFTriangleMesh& mesh, const std::vector<ExactCutPiece>& vPieces,
                         const std::vector<double>& vDistance);
    /// The seam's loops and spans through the band's vertices on the plane.
    void FindExactCutSeam();
    /// Drops the band triangles whose three corners are all on the seam.
    void DropSeamTriangles();
    /// Every band vertex that welds onto its own mirror image.
    std::vector<unsigned> GetSeamVertices() const;
    void FindSeam(std::vector<std::vector<unsigned>>& vLoops, std::vector<std::vector<unsigned>>& vSpans) const;
    bool DoAttach();
    bool SnapToPlane();
    void SnapSeamToPlane();
    /// p - 2 (n . (p - o)) n for positions, m - 2 (n . m) n for normals, and
    /// the winding of every triangle reversed.
    void ReflectMesh(VFTriangleMesh& mesh) const;
    void ClearBandLayers();

    bool m_bQuickAttach = false;
    bool m_bAttach = true;
    std::shared_ptr<GSurface> m_pSurface;
    Frame3f m_PlaneFrame;
    std::shared_ptr<ISpatialTargetQuery> m_pProjection;
    float m_fEdgeLength = 0.0f;
    float m_fExplicitEdgeLength = 0.0f;

    std::vector<unsigned> m_vInnerBand;
    std::vector<unsigned> m_vCutVertices;
    std::vector<unsigned> m_vOuterBand;
    std::vector<unsigned> m_vOuterVertices;
    BitSet m_Removal;
    Wm4::AxisAlignedBox3f m_RegionBox;
    VFTriangleMesh m_BandMesh;
    std::vector<UVLayerMesh*> m_vBandLayers;
    IDMap m_VertexMap;
    IDMap m_TriangleMap;
    bool m_bValid = false;
    std::unique_ptr<MeshBoundaryAttach> m_pAttach;
    std::unique_ptr<PlaneSpatialTarget> m_pPlaneTarget;
    std::vector<std::vector<unsigned>> m_vSeamLoops;
    unsigned m_nGroupOffset = 0;
    bool m_bExactCut = false;
    bool m_bLeavesTriangles = false;
    /// Exact cut: every band vertex on the plane, and the kept part's
    /// vertices on the plane (surface ids), all welded onto their images.
    std::vector<unsigned> m_vSeamVertices;
    std::vector<unsigned> m_vPlaneVertices;
};

}  // namespace xgm

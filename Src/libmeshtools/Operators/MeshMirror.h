#pragma once
// Makes a surface symmetric about a plane: the part reaching below the plane
// (a vertex strictly below it, against the normal) is removed, what is left
// is reflected to the other side, and the two halves are joined along the
// plane into one surface.
//
// No triangle is cut: a band of triangles next to the removed part (three
// rings deep, the inner band, plus one ring that keeps the band's outside,
// the outer band) is copied out; its open border towards the removed part is
// pulled onto the plane while the inner band is remeshed around it (the
// boundary attach), or, with the attach mode off, projected onto it; the
// seam's vertices then lie in the plane. Validate computes this result and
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

    /// Mirrors the surface and appends the removal and the addition to the
    /// set, both applied. The result is brought up to date first (a plane set
    /// after the last Validate, or never validated, is the plane mirrored);
    /// false, with nothing changed, without a surface or when it cannot be
    /// computed.
    bool GetChange(const std::shared_ptr<MeshChangeSet>& pChangeSet);

private:
    bool ComputeResult();
    bool InitializeMirror();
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
};

}  // namespace xgm

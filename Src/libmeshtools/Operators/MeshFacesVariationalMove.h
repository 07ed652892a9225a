#pragma once
// The face variational move operator behind the soft transform tool: the
// selected regions move by one translation, per-axis scale and rotation about a
// pivot frame, and the surface around them follows instead of tearing. Each
// region grows by a transition zone (the face groups that surround a selection
// made of whole groups, or every triangle within a falloff distance over the
// surface); the selection's vertices are pinned to their moved positions, the
// zone's outer border is held, and a deformation solver moves everything in
// between:
//   0  Laplacian editing of the whole region (surface detail kept),
//   1  as-rigid-as-possible,
//   2  a smooth membrane across the zone (the selection's inner vertices land
//      exactly on their moved positions),
//   3  the membrane, then a relaxation of the zone (area-weighted cotangent
//      fairing), which also runs after the optional remeshing of the zone.
// Types 0 and 1 pin the selection softly (weight 100), so its vertices move as
// far as the weighted solve allows.
//
// The vertex lists and the solvers are kept per region across edits: dragging
// the transform only moves constraint targets and reuses the factorised
// system. A type change, a boundary-continuity change, a hold-boundary change
// or new regions (a falloff change) build the solver again, once.
//
// The change is a pure vertex move, or a region replacement when the zone is
// remeshed.

#include <memory>
#include <set>
#include <vector>

#include "Operators/MultiComponentMeshEdit.h"
#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ARAPDeformer.h"
#include "mesh_processing/GraphDistanceSolver.h"
#include "mesh_processing/LaplacianDeformer.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

/// Graph node positions at the triangle centroids of a mesh, indexed by
/// triangle id (dead ids keep the origin).
class MeshFaceVtxSource : public IPositionSource
{
public:
    explicit MeshFaceVtxSource(const VFTriangleMesh& mesh);
    void GetPosition(unsigned nID, Wm4::Vector3f& vPosition, Wm4::Vector3f* pSecond = nullptr) const override;
    unsigned GetMaxID() const override { return GetCount(); }
    unsigned GetCount() const { return static_cast<unsigned>(m_vCentroids.size()); }

private:
    std::vector<Wm4::Vector3f> m_vCentroids;
};

class MeshFacesVariationalMove : public MultiComponentMeshEdit
{
public:
    /// The solvers of one region, made and released together.
    struct DeformerSet
    {
        LaplacianDeformer Laplacian;
        ARAPDeformer ARAP;
        /// The boundary continuity its constraints were set for.
        int nBoundaryContinuity = 0;
    };

    struct TransformROI
    {
        /// The component's selected triangles, ROIMesh (= EditMesh) ids.
        std::set<unsigned> vTriangles;
        /// Their vertices, ascending.
        std::vector<unsigned> vROIVertices;
        /// The component's boundary loops in ROIMesh vertex ids.
        std::vector<ROILoop> vLoops;
        /// Mean edge length of the last loop (of ROIMesh without loops).
        float fLoopEdgeLength = 0.0f;
        Wm4::Vector3f vCentroid = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        Wm4::Vector3f vNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
        /// The region's own pivot frame.
        Frame3f Frame;
        /// The five vertex lists below are current.
        bool bClassified = false;
        std::vector<unsigned> vOutputTriangles;
        /// EditMesh triangles outside vTriangles: the transition zone.
        std::vector<unsigned> vTransitionTriangles;
        /// The selection's vertices, pinned to their moved positions.
        std::vector<unsigned> vMovedVertices;
        /// Held vertices on the zone's border, pinned where they are.
        std::vector<unsigned> vFixedVertices;
        /// One ring around the held vertices.
        std::vector<unsigned> vFixedRingVertices;
        /// One ring around the selection.
        std::vector<unsigned> vMovedRingVertices;
        std::vector<unsigned> vFreeVertices;
        /// The transition triangles on their own (smooth types).
        VFTriangleMesh TransitionMesh;
        /// EditMesh vertex -> TransitionMesh vertex.
        IDMap TransitionMap{IDMap::Sparse};
        bool bTransitionMeshValid = false;
        std::unique_ptr<DeformerSet> pDeformers;
        /// -1 none, 0 Laplacian on EditMesh, 1 as-rigid-as-possible, 2 Laplacian on TransitionMesh.
        int nDeformerKind = -1;
    };

    /// The transform of one region: about Frame, q -> R (scale q) + origin + t.
    struct RegionTransform
    {
        Frame3f Frame;
        Wm4::Vector3f vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
        Wm4::Matrix3f mRotation = Wm4::Matrix3f::IDENTITY;
    };

    /// Falloff distances are kept at or below this.
    static constexpr float MaxFalloffDistance = 99999.0f;
    /// Constraint weights.
    static constexpr float HardWeight = 100.0f;
    static constexpr float SoftWeight = 1.0f;

    MeshFacesVariationalMove();
    ~MeshFacesVariationalMove() override;

    // ---- Parameters --------------------------------------------------------------------

    /// The tool's defaults once the regions are valid (shared frame, scaling
    /// along the pivot frame, Laplacian transition, nothing held or remeshed,
    /// a falloff of ten mean loop edge lengths); the regions are computed again.
    void InitializeParameters();
    /// Also hold the vertices on the surface's own open boundary.
    void SetHoldBoundary(bool bHold);
    /// Always grow the zone by distance, never by face groups.
    void SetFalloffFixed(bool bFixed);
    /// Clamped to [mean loop edge length, MaxFalloffDistance]; a value that is
    /// not a number is ignored.
    void SetFalloffDistance(float fDistance);
    /// 1: also constrain the rings next to the moved and the held vertices.
    void SetBoundaryContinuity(int nContinuity);
    /// 0 Laplacian, 1 as-rigid-as-possible, 2 smooth, 3 smooth then relaxed;
    /// other values leave the regions undeformed.
    void SetTransitionType(int nType);
    /// Remesh the transition zone after the move (the change then replaces the regions).
    void SetRefineMesh(bool bRefine);
    /// 1: scale along the pivot frame's axes; other values: along the world axes.
    void SetPivotFrameMode(int nMode);
    void SetSharedFrame(bool bShared);
    void SetTranslation(const Wm4::Vector3f& vTranslation);
    void SetScale(const Wm4::Vector3f& vScale);
    void SetRotation(const Wm4::Matrix3f& mRotation);

    const Wm4::Vector3f& GetTranslation() const { return m_vTranslation; }
    const Wm4::Vector3f& GetScale() const { return m_vScale; }
    const Wm4::Matrix3f& GetRotation() const { return m_mRotation; }
    bool GetHoldBoundary() const { return m_bHoldBoundary; }
    bool GetFalloffFixed() const { return m_bFalloffFixed; }
    float GetFalloffDistance() const { return m_fFalloffDistance; }
    int GetBoundaryContinuity() const { return m_nBoundaryContinuity; }
    int GetTransitionType() const { return m_nTransitionType; }
    bool GetRefineMesh() const { return m_bRefineMesh; }
    int GetPivotFrameMode() const { return m_nPivotFrameMode; }
    bool GetSharedFrame() const { return m_bSharedFrame; }
    float GetAvgLoopEdgeLength() const { return m_fAvgLoopEdgeLength; }
    const std::vector<TransformROI>& GetTransformROIs() const { return m_vTransformROIs; }
    /// Solver sets made so far (each one is bound and factorised afresh).
    unsigned GetDeformerSetCount() const { return m_nDeformerSetsMade; }

    /// The shared frame, or region 0's frame without a shared frame.
    Frame3f GetPivotFrame() const;
    /// The pivot frame turned by the rotation and moved by the translation.
    Frame3f GetTransformedPivotFrame() const;
    /// The smallest and largest dot(axis, p) over the vertices of the selected
    /// surface triangles (every component with a shared frame, else the first);
    /// the largest double and its negative without any.
    void GetExtentsAlongAxis(const Wm4::Vector3f& vAxis, double& fMin, double& fMax) const;

    /// The transform region nROI moves by; without a shared frame, region 0's
    /// motion carried over to the region's own frame.
    RegionTransform GetRegionTransform(unsigned nROI) const;
    /// p moved by the transform.
    Wm4::Vector3f TransformPoint(const RegionTransform& transform, const Wm4::Vector3f& p) const;

    // ---- Hooks -------------------------------------------------------------------------

    bool FinalizeEdit(unsigned /*nROI*/) override { return true; }
    int GetChangeType() override { return m_bRefineMesh ? ReplaceRegions : MoveVertices; }
    bool AllowMeshBoundaryEdges() override { return true; }
    bool AllowMeshBoundaryVertices() override { return true; }
    bool ReportsOutputTriangles() override { return true; }
    bool PreserveUVs() override { return true; }
    void ExpandROI(ComponentInfo& component, ROI& roi) override;
    void ResizeROIData(unsigned nCount) override;
    bool InitializeEditROI(EditROI& eroi, unsigned nROI) override;
    void PostInitializeEditROIs() override;
    bool ApplyEdit(EditROI& eroi, unsigned nROI) override;
    using MultiComponentMeshEdit::GetOutputTriangles;
    void GetOutputTriangles(EditROI& eroi, unsigned nROI, std::vector<unsigned>& vTriangles) override;
    bool UpdateUVMaterial(unsigned /*nROI*/, SurfaceChange* /*pChange*/) override { return true; }

    // ---- The edit, per region ----------------------------------------------------------

    /// The five vertex lists of region n's EditMesh M.
    virtual void ClassifyVertices(VFTriangleMesh& M, unsigned n);
    virtual bool DeformLaplacian(VFTriangleMesh& M, unsigned n);
    virtual bool DeformARAP(VFTriangleMesh& M, unsigned n);
    virtual bool DeformSmooth(VFTriangleMesh& M, unsigned n);
    virtual bool RelaxTransition(VFTriangleMesh& M, unsigned n);

protected:
    /// Remeshes the transition zone of M towards the loop edge length.
    void RefineTransition(VFTriangleMesh& M, unsigned n, bool bSplitAtMidpoints, int nPasses);
    /// A new solver set for the region, of the given kind.
    DeformerSet& MakeDeformers(TransformROI& troi, int nKind);
    static void ReleaseDeformers(TransformROI& troi);
    /// The region's solvers hold constraints of another boundary continuity.
    bool ContinuityChanged(const TransformROI& troi) const;

    bool m_bHoldBoundary = false;
    bool m_bFalloffFixed = false;
    float m_fFalloffDistance = 0.0f;
    int m_nBoundaryContinuity = 0;
    int m_nTransitionType = 0;
    bool m_bRefineMesh = false;
    float m_fAvgLoopEdgeLength = 0.0f;
    std::vector<TransformROI> m_vTransformROIs;
    int m_nPivotFrameMode = 1;
    bool m_bSharedFrame = true;
    Frame3f m_SharedFrame;
    bool m_bFrameInitialized = false;
    Wm4::Vector3f m_vTranslation = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    Wm4::Vector3f m_vScale = Wm4::Vector3f(1.0f, 1.0f, 1.0f);
    Wm4::Matrix3f m_mRotation = Wm4::Matrix3f::IDENTITY;
    int m_nLastBoundaryContinuity = 0;
    unsigned m_nDeformerSetsMade = 0;
};

}  // namespace xgm

#pragma once
// Remeshing of a region of interest (ROI) of a triangle mesh, in place.
//
// One RefineStep runs one cycle of local edits over the ROI triangles:
//   1. optional removal of degenerate boundary triangles,
//   2. edge splits (edges longer than the maximum length, longest first),
//   3. edge collapses (shortest edge of a triangle below the minimum length,
//      in batches of triangles that share no vertex), then tip collapses
//      (valence-3 vertices replaced by one triangle),
//   4. edge flips (towards better shapes, or towards regular valences; with
//      angle improvement also flips that raise the smallest angle),
//   5. tangential smoothing (a Jacobi step towards one-ring centroids).
// Callers run a fixed number of steps. Every edit keeps the ROI sets current,
// is mirrored into the attached UV layers (triangle ids stay those of the
// base mesh), re-keys the shared constraints, is announced to the change
// tracker before it happens and, when asked, reported through a signal after.
//
// The analysis of the flip, smoothing and tip passes runs as block jobs that
// only read the mesh and nominate; every edit is then applied serially on the
// calling thread in ascending id order, so results do not depend on how many
// workers ran the jobs.
//
// Vertex flag bit 1 (mask 2) is the boundary mark: refreshed at the start of
// each step for the ROI vertices and as vertices join the ROI, read by the
// collapse, flip, smoothing and tip passes. It stays in the mesh, so a mark
// that changes is an edit like the others: the tracker is told first (the
// vertex and its triangles).
//
// The passes live in their own files: MeshRefinement.cpp (binding, ROI,
// settings, the step, constraints), MeshRefinementSplit.cpp,
// MeshRefinementCollapse.cpp, MeshRefinementFlip.cpp,
// MeshRefinementSmooth.cpp and MeshRefinementTipCollapse.cpp.

#include <cfloat>
#include <memory>
#include <set>
#include <utility>
#include <vector>

#include "base/BitSet.h"
#include "base/Signal.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class IFunctionUVToScalar;
class IFunctionXYZToScalar;
class IMeshOctree;
class IParallelJobManager;
class MeshChangeTracker;
class MeshDisplacement;
class ProgressMonitor;
class RefinementConstraint;
class UVLayerMesh;
class VFTriangleMesh;

class MeshRefinement
{
public:
    // Position and normal of a vertex about to be created on an edge.
    struct EdgeVertexData
    {
        Wm4::Vector3f vPosition = Wm4::Vector3f::ZERO;
        Wm4::Vector3f vNormal = Wm4::Vector3f::UNIT_Z;
    };

    // An edge waiting to be split; ordered longest (scaled) first.
    struct SplitCandidate
    {
        unsigned a = 0;
        unsigned b = 0;
        float fKey = 0.0f;
        // Larger key first; equal keys: larger a, then larger b first.
        bool operator<(const SplitCandidate& other) const;
    };

    MeshRefinement();
    virtual ~MeshRefinement();
    MeshRefinement(const MeshRefinement&) = delete;
    MeshRefinement& operator=(const MeshRefinement&) = delete;

    // ---- Edit signals (emitted only while SetEmitEditSignals(true)) ----------------
    Signal<unsigned, unsigned, unsigned> EdgeSplitSignal;               // a, b, vNew
    Signal<unsigned, unsigned> EdgeCollapseSignal;                      // vKept, vRemoved
    Signal<unsigned, unsigned, unsigned, unsigned> EdgeFlipSignal;      // old edge a, b; new edge c, d
    Signal<unsigned, unsigned> TipCollapseSignal;                       // vCenter, tNew
    Signal<unsigned, unsigned, unsigned, unsigned, unsigned> FinRemovedSignal;  // v0, v1, v2, t, neighbour
    Signal<unsigned, unsigned, unsigned, unsigned> DegenerateTriangleSignal;    // v0, v1, v2, t

    // ---- Binding and the region -------------------------------------------------------

    // Binds the mesh and an optional displacement record whose positions are
    // used instead of the mesh's; forgets the UV layers. Call before SetROI.
    void Initialize(VFTriangleMesh* pMesh, MeshDisplacement* pDisplace);
    VFTriangleMesh* Mesh() const { return m_pMesh; }

    // Starts a new region: the ROI triangle and vertex sets, the ROI border
    // vertices, and (with markModified) the tracker told about every triangle.
    void SetROI(const std::vector<unsigned>& vTriangles, bool bMarkModified);
    // The ROI triangles after the last step, ascending.
    const std::vector<unsigned>& GetROI() const;
    // Every triangle the remesher removed, over all steps.
    const std::vector<unsigned>& GetRemovedTriangles() const { return m_vRemovedTriangles; }

    // One cycle of passes over the ROI. pMonitor may be null; a cancelled
    // monitor skips the remaining passes, the split pass (which splits a
    // coarse region into millions of triangles in one step) stops within
    // kSplitsPerPoll splits of the cancel, and the collapse pass (which takes
    // such a region back down) within kCollapsesPerPoll collapses.
    void RefineStep(ProgressMonitor* pMonitor);
    static constexpr unsigned kCollapsesPerPoll = 1024;
    static constexpr unsigned kSplitsPerPoll = 1024;

    // Keeps a triangle octree in step after a step: the removed triangles go
    // out, the ROI triangles are (re)inserted.
    void UpdateSpatialIndex(IMeshOctree* pOctree, bool bResetDisplaced);

    // ---- Settings ------------------------------------------------------------------------

    // Boundary modes: mesh boundaries collapse, split and move like the rest;
    // they stay exactly as they are; or they may be split but never collapsed.
    static constexpr int BoundaryFree = 0;
    static constexpr int BoundaryFixed = 1;
    static constexpr int BoundarySplitOnly = 2;
    // Collapse tests: the shortest edge of a triangle below the minimum length,
    // or that edge only where the collapse keeps the normals around it.
    static constexpr int CollapseTestPlainLength = 0;
    static constexpr int CollapseTestKeepNormals = 1;

    void SetBoundaryMode(int nMode) { m_nBoundaryMode = nMode; }
    int GetBoundaryMode() const { return m_nBoundaryMode; }
    void SetFixedBoundary(bool bFixed) { m_nBoundaryMode = bFixed ? BoundaryFixed : BoundaryFree; }
    void SetPreserveROIBoundary(bool bPreserve)
    {
        m_bPreserveROIBoundary = bPreserve;
        m_bAllowROIGrowth = !bPreserve;
    }
    void SetEmitEditSignals(bool bEmit) { m_bEmitEditSignals = bEmit; }
    void SetEnableFlips(bool bEnable) { m_bEnableFlips = bEnable; }
    void SetFlipMode(int nMode) { m_nFlipMode = nMode; }
    void SetFlipPlanarityTolerance(float fTol) { m_fFlipPlanarityTolerance = fTol; }
    void SetRemoveDegenerateBoundaryTriangles(bool bRemove) { m_bRemoveDegenerateBoundaryTris = bRemove; }
    void SetEnableTipCollapse(bool bEnable) { m_bEnableTipCollapse = bEnable; }
    // Mean-value smoothing and the crease-aware collapse rules together.
    void SetPreserveFeatures(bool bPreserve)
    {
        m_bMeanValueSmoothing = bPreserve;
        m_bCreaseCollapse = bPreserve;
    }
    void SetPreserveGroupBoundaries(bool bPreserve) { m_bPreserveGroupBoundaries = bPreserve; }
    void SetCheckUVEdgesOnCollapse(bool bCheck) { m_bCheckUVEdgesOnCollapse = bCheck; }
    void SetPreventNormalFlips(bool bPrevent) { m_bPreventNormalFlips = bPrevent; }
    void SetSmoothSplitAtBoundaries(bool bSmooth) { m_bSmoothSplitAtBoundaries = bSmooth; }
    void SetCollapseTest(int nTest) { m_nCollapseTest = nTest; }
    void SetSplitInterpolation(int nMode) { m_nSplitInterpolation = nMode; }
    // Off (the default): every step looks at every ROI triangle. On: a step
    // that only splits (no minimum length, flips, smoothing or degenerate
    // removal, the ROI border preserved) and follows such a step with the
    // same maximum length looks only at the triangles the previous step's
    // splits made or changed. Every other triangle's edges were looked at
    // then and nothing they depend on has changed since, so the same edges
    // split in the same order, and a region where a few edges stay long (a
    // fixed border edge far above the length, fanned again on every step)
    // costs a step in proportion to its splits, not to its size. The caller
    // edits neither the mesh nor its positions or edge-scale fields between
    // steps.
    void SetIncrementalSplitSteps(bool bIncremental)
    {
        m_bIncrementalSplitSteps = bIncremental;
        m_bSplitFrontValid = false;
    }
    // Off (the default): every edge longer than the maximum is split. On: a
    // triangle lower over its longest side than a sixteenth of the maximum
    // (a sliver) is split only at that side; its shorter sides stay until a split of
    // the longest side or of a neighbour changes it. Splitting a sliver's
    // short side leaves a sliver on the same long side, and where that side
    // cannot be split (a fixed boundary or ROI border edge) or is itself
    // held by another sliver (the nearly collinear fans beside such an
    // edge), every step fans the strip once more without end; split only at
    // their longest sides, slivers come under the length in a few steps.
    void SetSplitThinTrianglesAtLongestSide(bool bLongest) { m_bSplitThinTrianglesAtLongestSide = bLongest; }
    // How many triangles the last step's split pass looked at.
    size_t GetLastSplitPassTriangleCount() const { return m_nLastSplitPassTriangles; }
    // The edges the split passes have split, over the remesher's life.
    size_t GetSplitsDone() const { return m_nSplitsDone; }
    void SetEdgeLengthRange(float fMin, float fMax)
    {
        m_fMinEdgeLength = fMin;
        m_fMaxEdgeLength = fMax;
    }
    // fLower is not used (callers pass -pi).
    void SetCollapseAngles(float fLower, float fAngle)
    {
        (void)fLower;
        m_fCollapseNormalAngle = fAngle;
    }
    void SetSmoothingAlpha(float fAlpha);
    // Off (the default): smoothing pulls a vertex straight towards its
    // one-ring centroid, which also moves it off a curved surface and shrinks
    // it. On: only the part of that pull within the vertex's tangent plane
    // (the plane across the area-weighted normal of its triangles) is used,
    // and the vertex then goes from that plane back onto the smooth surface
    // that its one-ring's positions and normals describe (the surface the
    // splits place new vertices on), its normal turning with it (a
    // displacement record's normals stay as they are). Vertices
    // slide along the surface; the region remesh wants this. Where the vertex
    // normals disagree with the triangles, the vertex stays in the plane.
    void SetTangentialSmoothing(bool bTangential) { m_bTangentialSmoothing = bTangential; }
    // Off (the default): a collapse may leave edges at the kept vertex longer
    // than the maximum edge length, which the next step's splits cut again,
    // so lengths settle above the range's middle. On: such a collapse is not
    // made (the length compared as the split pass compares it).
    void SetCollapseWithinMaxLength(bool bWithin) { m_bCollapseWithinMaxLength = bWithin; }
    // Off (the default): a tip whose three outer vertices lie on a border no
    // pass may change (the preserved ROI border, a fixed mesh boundary) is
    // replaced by their triangle however thin, and smoothing may pull a
    // vertex onto a straight run of such a border. On: neither is done where
    // it would leave a triangle with two or three corners on that border and
    // an angle below the collapse tests' sliver angle of 15 degrees (narrower
    // than before, for a smoothing move); the border keeps such a sliver for
    // good. The hole filler wants this.
    void SetRefuseBorderSlivers(bool bRefuse) { m_bRefuseBorderSlivers = bRefuse; }
    bool RefuseBorderSlivers() const { return m_bRefuseBorderSlivers; }
    // Off (the default): valence flips are taken unless they make the two
    // triangles far worse in shape, and smoothing pulls towards the mean of
    // the one-ring's vertices. On: a valence flip that would leave the two
    // triangles' smallest angle below 30 degrees and smaller than before is
    // not made; after the valence flips, every work-list triangle may flip the
    // edge across its largest angle when the two triangles there lie within 20
    // degrees of one plane, the new edge bends no further from the surface (by
    // the vertex normals) and either their smallest angle grows or the new
    // edge bends at most 0.3 times as far while that angle stays at 30 degrees
    // or more (or no smaller than before), so edges run along the weaker
    // curvature and the surface lies closer to the input; smoothing then
    // pulls towards the area-weighted mean of the one-ring's triangle
    // centroids. Fewer triangles have small angles, and edge lengths spread
    // less. The region remesh wants this.
    void SetAngleImprovement(bool bImprove) { m_bAngleImprovement = bImprove; }
    void SetEdgeScaleFunctionUV(IFunctionUVToScalar* pFunction)
    {
        m_pEdgeScaleUV = pFunction;
        m_pEdgeScale3D = nullptr;
    }
    void SetEdgeScaleFunction3D(IFunctionXYZToScalar* pFunction)
    {
        m_pEdgeScale3D = pFunction;
        m_pEdgeScaleUV = nullptr;
    }
    void SetEdgeScaleFromVertexAlpha(bool bEnable) { m_bEdgeScaleFromVertexAlpha = bEnable; }
    void SetSmoothingDampingFunctionUV(IFunctionUVToScalar* pFunction)
    {
        m_pDampingUV = pFunction;
        m_pDamping3D = nullptr;
    }
    void SetSmoothingDampingFunction3D(IFunctionXYZToScalar* pFunction)
    {
        m_pDamping3D = pFunction;
        m_pDampingUV = nullptr;
    }
    void SetSmoothingDampingFromVertexAlpha(bool bEnable) { m_bDampingFromVertexAlpha = bEnable; }
    void SetChangeTracker(MeshChangeTracker* pTracker) { m_pChangeTracker = pTracker; }
    void AddUVLayer(UVLayerMesh* pLayer);
    void AddUVLayers(const std::vector<UVLayerMesh*>& vLayers);
    // Runs the analysis jobs; null (the default) runs them on the calling thread.
    void SetJobManager(IParallelJobManager* pManager) { m_pJobManager = pManager; }
    // Triangle insertions and removals are mirrored into this set (null: none).
    void SetExternalROISet(std::set<unsigned>* pSet) { m_pExternalROISet = pSet; }

    // ---- Constraints -----------------------------------------------------------------------

    void AddConstraint(std::shared_ptr<RefinementConstraint> pConstraint);
    // A plain constrained edge of this remesher (not re-keyed by edits).
    void AddConstrainedEdge(unsigned a, unsigned b);
    bool IsConstrainedEdge(unsigned a, unsigned b) const;
    bool IsOnConstrainedEdge(unsigned v) const;
    bool TriangleHasConstrainedEdge(unsigned tID) const;
    // Queries over the shared constraints.
    bool ClaimedByConstraint(unsigned v) const;
    bool IsConstraintCorner(unsigned v) const;
    bool FreeForSmoothSplit(unsigned v) const;
    bool EdgeInConstraints(unsigned a, unsigned b) const;
    // A constraint (no smooth split) over every interior edge whose triangle
    // normals have a dot product below fCosThreshold.
    static std::shared_ptr<RefinementConstraint> BuildCreaseConstraint(const VFTriangleMesh& mesh,
                                                                       float fCosThreshold);
    // Adds a constraint of the face-group border edges of the ROI (or of the
    // whole mesh) and turns mean-value smoothing on.
    void ConstrainBoundaryEdges(bool bROIOnly);

    // Peels triangles that hang on the mesh by at most one edge; callers run
    // it before the steps.
    void RemoveFins(bool bAlways);

    // ---- Per-vertex fields ----------------------------------------------------------------------

    // Edge-length scale at v: vertex alpha, else the UV field at v's UV, else
    // the 3-D field at its position, else 1.
    float EdgeScale(unsigned v) const;
    // Smoothing damping at v: 1 - vertex alpha, else the UV field, else the
    // 3-D field, else 0.
    float SmoothingDamping(unsigned v) const;

    // ---- Passes (one file each) -------------------------------------------------------------
    // Public so that the analysis jobs and tests can drive them.

    // Split.
    void SplitPass();
    bool ShouldSplit(unsigned a, unsigned b, SplitCandidate& out) const;
    // Whether (a, b) is a shorter side of one of its triangles that is lower
    // over its longest side than a sixteenth of the maximum.
    bool IsShortSideOfThinTriangle(unsigned a, unsigned b, const std::vector<unsigned>& vEdgeTris) const;
    // Results of SplitEdge.
    static constexpr int SplitNoLongerAnEdge = 0;
    static constexpr int SplitNoLongerLongEnough = 1;
    static constexpr int SplitRefusedByMesh = 2;
    static constexpr int SplitDone = 3;
    int SplitEdge(const SplitCandidate& candidate);
    // Midpoint vertex of edge a-b: data[0] from the mesh, data[1] from the
    // displacement record (only written when there is one).
    void InterpolateEdgeVertex(unsigned a, unsigned b, EdgeVertexData data[2]) const;

    // Collapse.
    void CollapsePass();
    bool ShouldCollapse(unsigned tID, unsigned& a, unsigned& b) const;
    bool CollapseTestPlain(unsigned tID, unsigned& a, unsigned& b) const;
    bool CollapseTestNormal(unsigned tID, unsigned& a, unsigned& b) const;
    void ConstraintLocks(unsigned a, unsigned b, bool& bLockA, bool& bLockB, bool& bOnConstrainedEdge) const;
    // The steps of CollapseEdge's lock rules.
    bool EnclosedByConstraints(const std::vector<unsigned>& vEdgeTris) const;
    void FindLockedEnds(unsigned va, unsigned vb, const std::vector<unsigned>& vEdgeTris, bool& bLockVa,
                        bool& bLockVb) const;
    void LockConstrainedEnds(unsigned va, unsigned vb, bool& bLockVa, bool& bLockVb) const;
    void LockBorderEnds(unsigned va, unsigned vb, bool& bLockVa, bool& bLockVb) const;
    void LockUVSeamEnds(unsigned va, unsigned vb, const std::vector<unsigned>& vEdgeTris, bool& bLockVa,
                        bool& bLockVb) const;
    float MinNormalCosAfterMove(unsigned vKeep, unsigned vMove) const;
    // Whether moving vMove onto vKeep would turn one of vMove's triangles into
    // a sliver whose three corners are all on a border no pass may change: the
    // preserved ROI border, or a fixed mesh boundary.
    bool CollapseFreezesBorderTriangle(unsigned vKeep, unsigned vMove) const;
    bool OnFrozenBorder(unsigned v) const;
    // A triangle with a corner angle below 15 degrees (the sliver angle of
    // the collapse tests), or a degenerate one.
    static bool IsSliverTriangle(const Wm4::Vector3f p[3]);
    // The cosine of the triangle's smallest corner angle; 1 for a degenerate one.
    static float SmallestAngleCos(const Wm4::Vector3f p[3]);
    // Whether placing v at p would turn one of its triangles whose two other
    // corners are on the frozen border into a sliver narrower than it is now
    // (a vertex pulled onto a straight run of a fixed border).
    bool MoveMakesBorderSliver(unsigned v, const Wm4::Vector3f& p) const;
    // Whether a vertex of the two ends' one-rings would be joined to p by an
    // edge longer than the maximum edge length.
    bool CollapseMakesLongEdge(unsigned va, unsigned vb, const Wm4::Vector3f& p) const;
    void CollapseEdge(unsigned a, unsigned b);
    bool UVCollapseBlocked(const std::vector<unsigned>& vEdgeTriangles, unsigned va, unsigned vb) const;

    // Flip.
    void FlipPass();
    bool FlipCandidate(unsigned tID, unsigned& eID, unsigned opposite[2]) const;
    // The angle flips that follow the valence flips with angle improvement on.
    void AngleFlipPass();
    bool AngleFlipCandidate(unsigned tID, unsigned& eID, unsigned opposite[2]) const;
    // The checks every flip of edge b-c (opposite corners q, r) passes.
    bool FlipAllowed(unsigned b, unsigned c, unsigned eID, const unsigned opposite[2], const Wm4::Vector3d& pb,
                     const Wm4::Vector3d& pc, const Wm4::Vector3d& pq, const Wm4::Vector3d& pr) const;
    bool FlipEdge(unsigned eID, const unsigned opposite[2]);
    float ValenceFlipBenefit(unsigned a, unsigned b, unsigned c, unsigned d) const;
    bool UVFlipBlocked(unsigned t0, unsigned t1) const;

    // Smoothing.
    void SmoothPass();
    // True when placing v at p would make one of its triangles degenerate or
    // turn it over.
    static bool MoveCreatesFlip(const VFTriangleMesh& mesh, unsigned v, const Wm4::Vector3f& p);
    // The same with v's triangles given, as GetVertexTriangles lists them.
    static bool MoveCreatesFlip(const VFTriangleMesh& mesh, unsigned v, const Wm4::Vector3f& p,
                                const std::vector<unsigned>& vTris);
    void UpdateUVsAfterSmoothing(const std::vector<unsigned>& vVertices, const BitSet& fixedBits);

    // Tip collapse and clean-ups.
    void TipCollapsePass();
    // newTri: the triangle that replaces the three around vCenter; vLayerUVs
    // receives three layer vertices per UV layer.
    void ComputeTipTriangle(unsigned vCenter, const unsigned tris[3], unsigned newTri[3],
                            std::vector<unsigned>& vLayerUVs) const;
    void RemoveDegenerateBoundaryTriangles();
    // True when this step runs the split pass alone over a preserved ROI.
    bool IsSplitOnlyStep() const;
    // The work list of an incremental split step: the live ROI triangles of
    // the last split front, ascending, their vertices' boundary marks
    // refreshed.
    void TakeSplitFrontAsWorkList();

    // ---- State the passes share --------------------------------------------------------------

    // Inserts t into the ROI (only while the ROI may grow); true when it was new.
    bool AddTriangleToROI(unsigned tID);
    bool ROICoversMesh() const;
    // Sets or clears the boundary mark of v from the mesh.
    void RefreshBoundaryMark(unsigned v);
    bool HasBoundaryMark(unsigned v) const;
    // Position and normal through the displacement record when there is one.
    void GetVertex(unsigned v, Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal = nullptr) const;
    void GetTriVertices(unsigned tID, Wm4::Vector3f vTri[3]) const;
    // A removed triangle leaves the ROI sets and joins the removed list.
    void OnTriangleRemoved(unsigned tID);
    // The job manager to run analysis jobs with (never null while a pass runs).
    IParallelJobManager* JobManager();

    const std::set<unsigned>& GetROITriangleSet() const { return m_ROITriangles; }
    const std::set<unsigned>& GetROIVertexSet() const { return m_ROIVertices; }
    const std::set<unsigned>& GetROIBoundaryVertexSet() const { return m_ROIBoundaryVertices; }
    const std::vector<unsigned>& GetWorkList() const { return m_vWorkList; }
    const std::vector<UVLayerMesh*>& GetUVLayers() const { return m_vUVLayers; }
    const std::vector<std::shared_ptr<RefinementConstraint>>& GetConstraints() const { return m_vConstraints; }
    MeshDisplacement* Displacement() const { return m_pDisplace; }

    // Settings as the passes read them.
    bool PreserveROIBoundary() const { return m_bPreserveROIBoundary; }
    bool PreserveGroupBoundaries() const { return m_bPreserveGroupBoundaries; }
    bool PreventNormalFlips() const { return m_bPreventNormalFlips; }
    bool MeanValueSmoothing() const { return m_bMeanValueSmoothing; }
    bool TangentialSmoothing() const { return m_bTangentialSmoothing; }
    bool AngleImprovement() const { return m_bAngleImprovement; }
    bool CreaseCollapse() const { return m_bCreaseCollapse; }
    bool HasConstrainedEdges() const { return m_bHasConstrainedEdges; }
    bool HasUVLayers() const { return m_bHasUVLayers; }
    int GetFlipMode() const { return m_nFlipMode; }
    float GetSmoothingAlpha() const { return m_fSmoothingAlpha; }
    float GetMinEdgeLength() const { return m_fMinEdgeLength; }
    float GetMaxEdgeLength() const { return m_fMaxEdgeLength; }
    int GetCollapseTest() const { return m_nCollapseTest; }
    float GetCollapseNormalAngle() const { return m_fCollapseNormalAngle; }

private:
    VFTriangleMesh* m_pMesh;
    MeshDisplacement* m_pDisplace;
    std::vector<UVLayerMesh*> m_vUVLayers;
    bool m_bHasUVLayers;
    MeshChangeTracker* m_pChangeTracker;
    bool m_bEmitEditSignals;
    int m_nBoundaryMode;
    bool m_bPreserveROIBoundary;
    bool m_bAllowROIGrowth;
    bool m_bMeanValueSmoothing;
    bool m_bTangentialSmoothing;
    bool m_bCollapseWithinMaxLength;
    bool m_bRefuseBorderSlivers;
    bool m_bAngleImprovement;
    bool m_bPreserveGroupBoundaries;
    bool m_bCheckUVEdgesOnCollapse;
    bool m_bPreventNormalFlips;
    bool m_bEnableTipCollapse;
    bool m_bSmoothSplitAtBoundaries;
    bool m_bCreaseCollapse;
    int m_nCollapseTest;
    int m_nSplitInterpolation;
    float m_fSmoothingAlpha;
    IFunctionUVToScalar* m_pDampingUV;
    IFunctionXYZToScalar* m_pDamping3D;
    bool m_bDampingFromVertexAlpha;
    IFunctionUVToScalar* m_pEdgeScaleUV;
    IFunctionXYZToScalar* m_pEdgeScale3D;
    bool m_bEdgeScaleFromVertexAlpha;
    std::vector<unsigned> m_vROI;
    bool m_bEnableFlips;
    int m_nFlipMode;
    float m_fFlipPlanarityTolerance;
    float m_fMinEdgeLength;
    float m_fMaxEdgeLength;
    float m_fCollapseNormalAngle;
    bool m_bRemoveDegenerateBoundaryTris;
    float m_fDegenerateAspectRatio;
    // Rebuilt from the ROI set on the first GetROI after a step.
    mutable std::vector<unsigned> m_vResultROI;
    mutable bool m_bResultROIStale = false;
    bool m_bIncrementalSplitSteps = false;
    bool m_bSplitThinTrianglesAtLongestSide = false;
    // The triangles the last split pass made or changed, while it is a
    // valid start for the next step (of the same maximum length).
    bool m_bRecordSplitFront = false;
    bool m_bSplitFrontValid = false;
    // What the front was made under: a step under other settings, or on a
    // mesh of other counts, starts from the whole ROI again.
    struct SplitFrontState
    {
        float fMaxEdgeLength = 0.0f;
        int nBoundaryMode = 0;
        size_t nConstrainedEdges = 0;
        size_t nConstraints = 0;
        size_t nUVLayers = 0;
        const void* pEdgeScaleUV = nullptr;
        const void* pEdgeScale3D = nullptr;
        bool bEdgeScaleFromVertexAlpha = false;
        const void* pDisplace = nullptr;
        unsigned nTriangles = 0;
        unsigned nMaxVertexID = 0;
        unsigned nMaxTriangleID = 0;
        bool operator==(const SplitFrontState& o) const;
    };
    SplitFrontState CurrentSplitFrontState() const;
    SplitFrontState m_SplitFrontState;
    std::vector<unsigned> m_vSplitFront;
    size_t m_nLastSplitPassTriangles = 0;
    size_t m_nSplitsDone = 0;
    std::set<unsigned> m_ROIVertices;
    std::set<unsigned> m_ROITriangles;
    std::set<unsigned>* m_pExternalROISet;
    std::set<unsigned> m_ROIBoundaryVertices;
    bool m_bHasConstrainedEdges;
    std::set<std::pair<unsigned, unsigned>> m_ConstrainedEdges;
    BitSet m_ConstrainedVertices;
    std::vector<std::shared_ptr<RefinementConstraint>> m_vConstraints;
    IParallelJobManager* m_pJobManager;
    std::unique_ptr<IParallelJobManager> m_pLocalJobManager;
    std::vector<unsigned> m_vWorkList;
    // The monitor of the step under way (null outside a step or without one).
    ProgressMonitor* m_pStepMonitor = nullptr;
    std::vector<unsigned> m_vRemovedTriangles;
    std::vector<Wm4::Vector3f> m_vSmoothedPositions;
    // The split pass's edges, sorted and made unique before they are split.
    std::vector<SplitCandidate> m_SplitQueue;
    // Membership of m_ROITriangles by id, for the split pass's many lookups
    // (a tree search each was a fifth of a coarse pair's refinement). Made on
    // the first lookup after the region is set, kept with the set after.
    mutable std::vector<char> m_vROIMarks;
    mutable bool m_bROIMarksValid = false;
    bool InROI(unsigned tID) const;
    void InsertROITriangle(unsigned tID);
    void MarkROITriangle(unsigned tID);
};

}  // namespace xgm

#pragma once
// Union, difference and intersection of two triangle surfaces, the target
// (surface A) and the tool (surface B), by refinement and boundary merging.
//
// Validate copies both inputs into working meshes, refines the copies around
// the triangles that cross the other input, deletes every working triangle
// that crosses the other input, keeps each region next to the cut by whether
// it lies inside or outside the other input, pairs the open cut loops of the
// two working meshes and lets a MeshBoundaryMerge grow the paired loops onto
// each other. A level that fails is retried with 0.75 times the edge length
// and one more refinement pass, at most MaxRefineDepth + 1 levels.
//
// With fast preview on, Validate joins with a short schedule;
// Validate_CompleteFastPreview finishes the same merge. ComputeResultChange
// (fast preview off, change tracking on) appends the tool part to the target
// part, welds the seams and hands out the target's whole edit as one
// MeshChange. The inputs are never modified.
//
// Result states: Outdated (a setter ran) -> Failed (a computation started)
// -> Success (joined), Failed or Cancelled. In Failed and Cancelled, Validate
// returns false without work until a setter runs.
//
// Not thread-safe: one thread at a time. Block jobs inside run on
// m_pJobManager when set. Robust-mode jitter comes from a generator of the
// operator's intersection walks (seeded 311371371 at every walk), so results
// do not depend on the worker count or on anything else drawing numbers.

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "geometry/PolyLoop3.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"

namespace xgm {

class BitSet;
struct CloseCurveBands;
class BorderEdgeCurveSet;
class GSurface;
class IParallelJobManager;
class ISimpleBlockJob;
class IntrCurveTraversal;
class MeshBoundaryMerge;
class MeshChange;
class MeshChangeTracker;
class MeshRefinement;
class ProgressMonitor;

class MeshBoolean
{
public:
    enum OperationType
    {
        Union = 0,
        Difference = 1,
        Intersection = 2
    };

    enum ResultState
    {
        Success = 0,
        Outdated = 1,
        Failed = 2,
        Cancelled = 3
    };

    // FindJoinLoopPairs results.
    enum LoopPairResult
    {
        AllLoopsPaired = 0,
        SomeLoopsUnpaired = 1,
        LoopCountsTooDifferent = 2,
        MatchingFailed = 3
    };

    MeshBoolean();
    virtual ~MeshBoolean();
    MeshBoolean(const MeshBoolean&) = delete;
    MeshBoolean& operator=(const MeshBoolean&) = delete;

    // Runs block jobs; null runs them on the calling thread.
    IParallelJobManager* m_pJobManager = nullptr;
    // Tool material id -> target material id, used when the tool's UV
    // triangles are appended into the target's first UV layer.
    std::map<uint32_t, uint32_t> m_MaterialMap;

    void SetSurfaceA(std::shared_ptr<GSurface> pSurface);
    void SetSurfaceB(std::shared_ptr<GSurface> pSurface);
    void SetOperationType(int nType);
    void SetSolutionType(int nType);
    void SetFastPreview(bool bEnable);
    // True creates the change tracker when there is none; false keeps it.
    void SetTrackChanges(bool bEnable);
    void SetConstrainBoundaries(bool bEnable);
    void SetPreserveGroupBoundaryEdges(bool bEnable);
    void SetUseIntersectionCurves(bool bEnable);
    void SetPreviewIterations(int nIterations);
    void SetPostReduce(bool bEnable);
    void SetMaxRefineDepth(int nDepth);
    void SetMergeRings(int nRings);
    void SetTargetLengthScale(float fScale);
    // The delta (world units) is kept only while robust mode is on.
    void SetRobustMode(bool bEnable, float fDelta);

    // The three steps a tool runs are virtual, so that a tool can be given a
    // stand-in operator.
    // Computes when the state is Outdated; returns whether the loops are joined.
    virtual bool Validate(ProgressMonitor* pMonitor = nullptr);
    // Finishes a fast-preview result (more join and refine steps, optional
    // reduction) and switches fast preview off.
    virtual bool Validate_CompleteFastPreview(ProgressMonitor* pMonitor = nullptr);
    // The target's edit as one change; false with fast preview on, without
    // tracking, when there is no joined result, or when the joined result is
    // not sound (ResultIsSound) at any level left to try (state Failed).
    // The weld, the check, the joins again at finer levels and the change's
    // building stop soon after the monitor (null for none) is cancelled:
    // then nothing is handed out and the state is Cancelled.
    virtual bool ComputeResultChange(MeshChange& change, ProgressMonitor* pMonitor = nullptr);

    // The units of work ComputeResultChange's weld and check have begun over
    // the operator's life: each block of the check's walks, each unit of the
    // crease step and each of the steps between them. A test that cancels counts what begins afterwards.
    uint64_t GetCheckWorkDone() const { return m_nCheckWork.load(std::memory_order_relaxed); }
    // Of those, the units of the weld's crease step (each some hundred edges,
    // vertices or triangles tried), over the operator's life.
    uint64_t GetCreaseWorkDone() const { return m_nCreaseWork; }

    // Whether two triangles of one mesh (their corners and the corners' ids)
    // meet other than along the edge or at the corner they share: through
    // each other, a corner or an edge of one on the other, or folded onto
    // each other about their common edge. Decided exactly on the float
    // corners; a triangle of no area meets nothing here.
    static bool TrianglesCross(const Wm4::Vector3f a[3], const unsigned ia[3], const Wm4::Vector3f b[3],
                               const unsigned ib[3]);
    // The parts of a welded result its crossing test tells apart, by
    // triangle id: a triangle the boolean made or changed, and one lying
    // exactly as a triangle of the target or of the tool does.
    enum ResultPart : unsigned char
    {
        ChangedPart = 0,
        TargetOwnPart = 1,
        ToolOwnPart = 2
    };
    // Whether two live triangles of the mesh cross (TrianglesCross), of
    // every pair but two of one input's own part (vPart by triangle id, ids
    // beyond it changed): a triangle the boolean made or changed against
    // any other, and each input's own triangles against the other's; or
    // whether a changed triangle has no area (then both ids given are its
    // own). The changed triangles and the smaller own part are filed in a
    // tree that the others walk, in blocks on the job manager; a cancel of
    // ComputeResultChange's monitor cuts the walk short (true then: the
    // caller hands nothing out).
    bool ResultCrossesItself(const VFTriangleMesh& mesh, const std::vector<unsigned char>& vPart,
                             unsigned* pCrossing = nullptr) const;
    // Whether the triangle's corners lie on one line (exactly).
    static bool TriangleHasNoArea(const Wm4::Vector3f v[3]);
    // Whether the triangle is flat to the float positions' precision: two
    // corners at one point, or a corner within dHeight of the line through
    // the other two (a needle or a cap).
    static bool TriangleIsFlat(const Wm4::Vector3f v[3], double dHeight);
    // The height below which a triangle of the mesh counts as flat: a
    // millionth of its box's diagonal.
    static double FlatHeight(const VFTriangleMesh& mesh);

    // The vertex positions of every unmatched target and tool loop, in loop order.
    void GetUnmatchedLoops(std::vector<PolyLoop3<float>>& vTargetLoops, std::vector<PolyLoop3<float>>& vToolLoops) const;

    int GetOperationType() const { return m_nOperationType; }
    int GetLastResult() const { return m_eLastResult; }
    int GetValidationCount() const { return m_nValidationCount; }
    const VFTriangleMesh& GetTargetMesh() const { return m_TargetMesh; }
    const VFTriangleMesh& GetToolMesh() const { return m_ToolMesh; }

    // ---- Read access for tests and diagnostics ---------------------------------------------
    float GetTargetEdgeLength() const { return m_fTargetEdgeLength; }
    int GetRefineSteps() const { return m_nRefineSteps; }
    // Whether the crossing triangles were too large for the overlap, so that
    // the level edge follows the overlap instead of the inputs.
    bool GetCoarseInputs() const { return m_bCoarseInputs; }
    bool GetFastPreview() const { return m_bFastPreview; }
    const MeshBoundaryMerge& GetMerge() const { return *m_pMerge; }
    const std::vector<std::vector<unsigned>>& GetTargetLoops() const { return m_TargetLoops; }
    const std::vector<std::vector<unsigned>>& GetToolLoops() const { return m_ToolLoops; }
    const std::vector<unsigned>& GetUnmatchedTargetLoops() const { return m_UnmatchedTargetLoops; }
    const std::vector<unsigned>& GetUnmatchedToolLoops() const { return m_UnmatchedToolLoops; }
    // Join and refine steps run by the last JoinSurfaces, and levels tried by the last computation.
    int GetLastJoinSteps() const { return m_nLastJoinSteps; }
    int GetLastRefineStepsRun() const { return m_nLastMergeRefineSteps; }
    int GetLevelsTried() const { return m_nLevelsTried; }
    // The passes the last post-join reduction ran over the target (0) or the tool (1),
    // before the two with the region's border free.
    int GetLastReducePasses(int nSide) const { return m_nLastReducePasses[nSide & 1]; }
    // Work counters: refinements and contained-triangle removals run so far.
    int GetRefinementCount() const { return m_nRefinementCount; }
    // Over those refinements and both copies: the triangles their split
    // passes looked at, and the triangles of the refined regions they ended with.
    double GetRefineTrianglesLookedAt() const { return m_dRefineTrianglesLookedAt; }
    double GetRefinedRegionTriangles() const { return m_dRefinedRegionTriangles; }
    // The edges the refinements' split passes have split over the operator's
    // life, the pass under way included (read on the computing thread, as
    // from its monitor's polls). A test that cancels counts what comes after.
    uint64_t GetRefineSplitsDone() const;
    // Over the cuts of the unions run so far: the sample points of target
    // triangles in a plane the tool shares that were off the tool's surface,
    // so that the ray-parity inside test decided them.
    size_t GetSharedFaceInsideTests() const { return m_nSharedFaceInsideTests; }
    // Whether the last computation stopped because a level's refinement
    // would make more triangles than the budget allows (at least
    // kMinRefineTriangleBudget, and four times the inputs' triangles).
    bool GetRefineBudgetExceeded() const { return m_bRefineBudgetExceeded; }
    static const unsigned kMinRefineTriangleBudget = 1000000;
    // Whether the last computation stopped because refining once more (a
    // finer level, or a level joined again after its result was refused)
    // would take the triangles refined over the whole computation past
    // kComputationBudgetShare times the level budget or kComputationInputShare
    // times the inputs' triangles, whichever is more, or because the crease
    // steps of its welds had already tried kCreaseBudgetShare times the level
    // budget's count of edges, vertices and triangles, or kCreaseInputShare
    // times the inputs' triangles where that is more (a unit of crease work
    // is kCreaseTriesPerUnit of them).
    bool GetComputationBudgetExceeded() const { return m_bComputationBudgetExceeded; }
    // The finest level the last computation refined (0: none), the levels
    // numbered as the levels tried are: what a budget or the bound above
    // stopped the boolean after.
    int GetFinestLevelRefined() const { return m_nFinestLevelRefined; }
    static constexpr double kComputationBudgetShare = 1.5;
    static constexpr double kComputationInputShare = 24.0;
    static constexpr double kCreaseBudgetShare = 3.0;
    static constexpr double kCreaseInputShare = 64.0;
    static constexpr double kCreaseTriesPerUnit = 256.0;
    // The crease tries a join without the post-join reduction is taken to
    // make per triangle its level refined (both copies): fewer than such
    // joins were measured to make (8 to 18), so that foreseeing them stops
    // a computation only where the bound would surely be passed.
    static constexpr double kUnreducedCreaseTriesPerTriangle = 6.0;
    // Whether the budget stopped the last computation at its first level,
    // whose edge followed the overlap's thinnest extent: the crossing
    // triangles far larger than the overlap is thick, and the overlap a
    // hundred times thinner than it is long or more (a thin rod or slab
    // through a coarse block).
    // A budget passed at a finer level, after levels that were joined and
    // refused (GetResultUnsound, GetJoinFailed), at the inputs' own edge, or
    // at the edge of a crossing small every way (a spike's tip through a
    // dense sphere), is not this.
    bool GetOverlapTooThin() const { return m_bOverlapTooThin; }
    // Whether the last computation failed on closed inputs that only touch
    // (faces, edges or corners laid on each other, no volume in common):
    // their intersection is empty and a difference leaves the target as it
    // is, so there is no result to make.
    bool GetInputsOnlyTouch() const { return m_bInputsOnlyTouch; }
    // Whether the last computation found inputs that coincide: closed ones
    // each lying on the other's surface, facing the same way (a solid and its
    // duplicate, a cube turned onto itself), or an open surface and its
    // duplicate. Their union and intersection are the target as it is,
    // found at once; a difference leaves nothing, so it fails (state Failed).
    bool GetInputsCoincide() const { return m_bInputsCoincide; }
    // Whether the last computation failed on closed inputs that do not meet
    // at all: one lies inside the other without touching it (nested), or
    // they lie apart. There is no cut to join, so the boolean fails.
    bool GetInputsNested() const { return m_bInputsNested; }
    bool GetInputsApart() const { return m_bInputsApart; }
    // Whether the last computation failed because every join it made was
    // unsound: open or pinched where the inputs are closed, crossing
    // itself, holding twin triangles, or of a volume the operation cannot
    // give (see VolumeIsAllowed).
    bool GetResultUnsound() const { return m_bResultUnsound; }
    // Whether the last computation cut the inputs but joined their cut loops
    // at no level (loops left unpaired, nothing kept to join).
    bool GetJoinFailed() const { return m_bJoinFailed; }
    // The joins the last computation made or tried that gave no result, in
    // order, each as "level N[, how it was joined again]: why" (the check
    // that refused the join, or where the pairing or join stopped).
    const std::vector<std::string>& GetRefusedJoins() const { return m_vRefusedJoins; }
    // Whether such a failure (unsound or not joined) was of inputs with faces
    // lying on each other in one plane (coplanar faces facing either way),
    // where the seam runs along the shared plane.
    bool GetFacesInOnePlane() const { return m_bFacesInOnePlane; }
    // The volumes of the closed inputs (0 for an open one), measured when a
    // computation starts.
    double GetTargetVolume() const { return m_dTargetVolume; }
    double GetToolVolume() const { return m_dToolVolume; }
    // Whether a result volume is one the operation allows for closed inputs
    // of the given volumes, within dSlack (absolute): positive, a union
    // no smaller than the larger input and no larger than their sum, a
    // difference no larger than the target and no smaller than the target
    // less the tool, an intersection no larger than the smaller input.
    static bool VolumeIsAllowed(int nOperation, double dTarget, double dTool, double dVolume, double dSlack);
    // Inputs larger than this are found to coincide only when they have the
    // same triangles (a duplicate), not when one is triangulated otherwise.
    static const unsigned kMaxCoincidenceSearchTriangles = 200000;

    // ---- Loop matching (public for its tests) ----------------------------------------------

    // For each loop vertex, the index of the other mesh's loop holding its
    // nearest loop vertex (ties: the earlier loop, then the earlier vertex).
    void FindNearestLoopPerVertex(const VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop,
                                  const VFTriangleMesh& otherMesh,
                                  const std::vector<std::vector<unsigned>>& vOtherLoops, std::vector<unsigned>& vVotes);
    // The loops of both sides that run beside two or more of the other
    // side's in turn, by connected sets (indices into the vote lists).
    static void FindSplitVoteGroups(const std::vector<std::vector<unsigned>>& vVotes1,
                                    const std::vector<std::vector<unsigned>>& vVotes2,
                                    std::vector<std::vector<unsigned>>& vGroups1,
                                    std::vector<std::vector<unsigned>>& vGroups2);
    // Greedy pairing by vote score (votes / sum of the two loop sizes); false
    // when either list is empty or no pair was taken.
    static bool FindBestPairCorrespondences(const std::vector<std::vector<unsigned>>& vTargetVotes,
                                            const std::vector<std::vector<unsigned>>& vToolVotes,
                                            std::vector<std::pair<unsigned, unsigned>>& vPairs);
    // Pairs m_TargetLoops with m_ToolLoops and fills the merge (LoopPairResult).
    int FindJoinLoopPairs();
    // Cuts away the patches of kept triangles left inside the cut band (each
    // with a loop of its own) on a side with more loops than curves. While
    // pinched patches are kept (SetKeepPinchedPatches), only the patches
    // whose every triangle touches their loop are cut away.
    void DropCutIslands();
    // Closes the loops left unpaired on one side, where the other side's
    // piece at a small crossing curve lay wholly within its cut band; true
    // when every such loop was closed.
    bool CapUnpairedLoops(const std::vector<unsigned>& vTargetLoops, const std::vector<unsigned>& vToolLoops);
    // Test access: copies the meshes into the working meshes and sets the cut loops the pairing works on.
    void SetLoopsForMatching(const VFTriangleMesh& targetMesh, const std::vector<std::vector<unsigned>>& vTargetLoops,
                             const VFTriangleMesh& toolMesh, const std::vector<std::vector<unsigned>>& vToolLoops);

protected:
    // Intersection and contained-triangle removal.
    // The cached intersection of the inputs; bWithCurves computes it again
    // when it was found without its segments.
    void ValidateIntersection(bool bWithCurves = false);
    bool InitializeOperation(int nOperationType);
    bool RemoveContainedTriangles(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers, IMeshOctree* pOtherOctree,
                                  const std::set<unsigned>& hitTriangles, std::vector<std::vector<unsigned>>& vLoops,
                                  bool bKeepInside, MeshChangeTracker* pTracker, bool& bKeptNothing,
                                  int nDebrisLimit, bool bKeepSharedFaces = false);

    // The steps of InitializeOperation: the refined working meshes
    // intersected, the target's hits to cut (without the faces it keeps of
    // those it shares with the tool), then the target's and the tool's
    // crossing triangles and unkept regions removed, side by side (the
    // tool's part turned inside out for a difference). bKeptNothing is set
    // when the side's cut kept nothing next to it.
    void IntersectWorkingMeshes(IntrCurveTraversal& intr);
    std::set<unsigned> TargetHitsToCut(int nOperationType, const std::set<unsigned>& hits);
    bool CutWorkingTarget(int nOperationType, const std::set<unsigned>& targetHits, bool& bKeptNothing);
    bool CutWorkingTool(int nOperationType, const std::set<unsigned>& hits, bool& bKeptNothing);
    // The steps of RemoveContainedTriangles: the crossing triangles stripped
    // (their vertices marked), the cut loops made simple by opening every
    // vertex a loop passes twice, the connected region next to each loop,
    // and whether the operation keeps each region.
    struct CutRegions
    {
        std::vector<std::vector<unsigned>> vRegions;
        std::vector<Wm4::Vector3f> vTestPoints;
        std::vector<int> vLoopRegion;
        std::vector<bool> vKeep;
    };
    void StripCrossingTriangles(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                                const std::set<unsigned>& hitTriangles, BitSet& stripped, MeshChangeTracker* pTracker);
    void OpenPinchedCutLoops(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers, BitSet& stripped,
                             std::vector<std::vector<unsigned>>& vCutLoops, MeshChangeTracker* pTracker);
    static void CollectCutRegions(const VFTriangleMesh& mesh, const std::vector<std::vector<unsigned>>& vCutLoops,
                                  CutRegions& regions);
    static void ClassifyCutRegions(const VFTriangleMesh& mesh, IMeshOctree& otherOctree, bool bKeepInside,
                                   bool bKeepSharedFaces, CutRegions& regions);
    // Refinement, joining, reduction.
    void UpdateRefinement(ProgressMonitor* pMonitor);
    bool RefineMeshROI(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers, const std::set<unsigned>& hits,
                       std::vector<unsigned>& vROI, float fMaxLength, int nPasses, MeshChangeTracker* pTracker,
                       ProgressMonitor* pMonitor);
    // Up to nPasses split passes of refine over mesh, until a pass splits
    // nothing; false when cancelled or when the mesh grows past dLimit
    // triangles (the budget is then marked exceeded).
    bool RunSplitPasses(MeshRefinement& refine, const VFTriangleMesh& mesh, int nPasses, double dLimit,
                        ProgressMonitor* pMonitor);
    // The refined region's triangles near the intersection curves (of
    // curves lying close together) split further, from the region's edge
    // down to the level's.
    bool RefineCloseCurveBands(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers, std::set<unsigned>& region,
                               float fRegionEdge, float fEdge, int nPasses, double dLimit,
                               MeshChangeTracker* pTracker, ProgressMonitor* pMonitor);
    bool JoinSurfaces(bool bComplete, ProgressMonitor* pMonitor);
    // Removes the fins of a merged loop: triangles whose apex is a loop
    // vertex that lies on no other triangle.
    static void RemoveLoopFins(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                               std::vector<unsigned>& vLoop, MeshChangeTracker* pTracker);
    // Closes the slits of a merged loop (in the working target): where the
    // loop runs in to a vertex and back out beside itself, the slit's mouth
    // is merged into one vertex, unless vOther (the loop it is welded to)
    // runs into it too.
    void CloseLoopSlits(std::vector<unsigned>& vLoop, const std::vector<unsigned>& vOther, MeshChangeTracker* pTracker);
    // Gives the vertices of loop vFrom that no vertex of vTo pairs with a
    // coincident vertex on vTo (both loops in the working target).
    void AddMissingSeamPartners(const std::vector<unsigned>& vFrom, std::vector<unsigned>& vTo,
                                MeshChangeTracker* pTracker);
    // The steps of UpdateRefinement: both inputs copied into their working
    // meshes at once, each copy refined around its crossing triangles (the
    // target's edit tracked), the working octrees over the refined regions,
    // and the face group borders near the intersection.
    void CopyInputs();
    // Runs side(0) for the target and side(1) for the tool, on two workers
    // at once when asked and a job manager is set, else one after the other.
    void RunBothSides(const std::function<void(int)>& side, bool bAtOnce);
    bool RefineTargetCopy(ProgressMonitor* pMonitor);
    bool RefineToolCopy(ProgressMonitor* pMonitor);
    void BuildWorkingOctrees();
    void ExtractWorkingGroupBorders();
    // The steps of JoinSurfaces: its schedule, the join steps and the merge's refine steps.
    struct JoinSchedule
    {
        int nJoinSteps = 25;
        int nRefineSteps = 25;
        int nMinJoin = 0;
    };
    bool RunJoinSteps(const JoinSchedule& schedule, ProgressMonitor* pMonitor);
    // Both inputs' ray trees made side by side when the join steps to come will ask for them.
    void MakeInputRayTrees();
    bool RunMergeRefineSteps(const JoinSchedule& schedule, ProgressMonitor* pMonitor);
    // The steps of ReduceRefinedRegions: one side's region coarsened, and
    // its vertices projected back onto that side's input.
    void ReduceRefinedSide(int nSide, ProgressMonitor* pMonitor);
    void ProjectOntoInput(VFTriangleMesh& mesh, const std::vector<unsigned>& vVertices, IMeshOctree* pInput,
                          MeshChangeTracker* pTracker);
    // The steps of ComputeResultChange: the tool part appended to the
    // working target at new ids (filling the id maps), the tool's UV layers
    // appended to the target's first, each pair's loops welded into a seam,
    // and the input creases restored over both sides' worked regions.
    void AppendToolPart(std::vector<unsigned>& vVertexMap, std::vector<unsigned>& vTriangleMap);
    void AppendToolUVLayers(const std::vector<unsigned>& vTriangleMap);
    // Empties the tool's working copy (its triangles and layers).
    void ReleaseToolCopy();
    void WeldLoopGroups(const std::vector<unsigned>& vVertexMap, MeshChangeTracker* pTracker);
    void WeldSeams(std::vector<std::vector<unsigned>>& vTargetLoops, const std::vector<std::vector<unsigned>>& vToolLoops,
                   const std::vector<unsigned>& vVertexMap, MeshChangeTracker* pTracker);
    void RestoreJoinCreases(const std::vector<unsigned>& vTriangleMap, MeshChangeTracker* pTracker);
    // Splits the working target's edge a-b at parameter s (from a) and puts
    // the new vertex at vPosition; the UV layers' new corners go to s too.
    bool SplitWorkingEdge(unsigned a, unsigned b, float s, const Wm4::Vector3f& vPosition, bool bAllowBoundary,
                          MeshChangeTracker* pTracker, VFTriangleMesh::EdgeSplitInfo& info);
    // Flips the working target's edge to the other diagonal of its two
    // triangles, in the UV layers too.
    bool FlipWorkingEdge(unsigned eID, MeshChangeTracker* pTracker);
    // Merges vertex vErase of the working target into its neighbour vKeep,
    // which stays where it is, in the UV layers too; false, changing
    // nothing, where the merge would not keep the surface manifold.
    bool MergeWorkingVertex(unsigned vErase, unsigned vKeep, MeshChangeTracker* pTracker);
    // The flat triangles (TriangleIsFlat) the join left in the working
    // target, mended (FlatTriangleMend); a flat triangle an input holds as it
    // is stays.
    void MendFlatTriangles(MeshChangeTracker* pTracker);
    // The corners' positions of a triangle in an order of their own, and
    // those of the inputs' flat triangles.
    using FlatKey = std::array<float, 9>;
    static FlatKey FlatTriangleKey(const Wm4::Vector3f v[3]);
    // Whether live triangle t of the working target is flat and no input
    // holds it as it is; the inputs' flat triangles are listed into
    // pInputFlat the first time one is asked for.
    bool IsFlatJoinTriangle(unsigned t, double dHeight, std::unique_ptr<std::set<FlatKey>>& pInputFlat) const;
    // Splits the region's edges that cut across a sharp edge of the inputs
    // onto that edge (MeshBooleanCreases.cpp).
    void RestoreInputCreases(const std::vector<unsigned>& vRegion, MeshChangeTracker* pTracker);
    void ReduceRefinedRegions(ProgressMonitor* pMonitor);
    // The cancel of ComputeResultChange's monitor, polled by the weld, the
    // check and the change's building: whether the user cancelled; a step
    // of the check begun (counted, its text shown), false when cancelled;
    // and a walk of the check run on the job manager, its blocks counted
    // and skipped once cancelled (false then). A check stopped by a cancel
    // answers as unsound: its caller asks CheckCancelled before anything else.
    bool CheckCancelled() const;
    bool BeginCheckStep() const;
    bool RunCheckWalk(ISimpleBlockJob& job) const;
    // Whether the joined working target is a sound result: no twin
    // triangles, no triangle of no area the join made and no two triangles
    // crossing but where an input crosses itself (ResultCrossesItself); from
    // closed inputs also closed, manifold, of a volume the operation
    // allows (VolumeIsAllowed, within a quarter percent of the inputs'),
    // on the inputs' surfaces (ResultFollowsInputs) and enclosing what the
    // inputs' kept surfaces enclose (ResultMatchesKeptBoundary).
    bool ResultIsSound() const;
    // Whether the joined result of closed inputs lies on the inputs'
    // surfaces (the volume between them under a percent of the result's,
    // the volume it adds or takes away under 0.25 %) and each input's part
    // where the operation keeps it (inside or outside the other, at samples
    // spread over the area). dResultVolume: the result's SignedVolume.
    bool ResultFollowsInputs(double dResultVolume) const;
    // Whether the joined result of closed inputs encloses the volume that
    // the parts of the inputs' surfaces the operation keeps enclose
    // (KeptBoundaryVolume), within half a percent and the measure's error:
    // a kept part of either surface left out, or one the operation drops
    // left in, changes that volume even where the result is closed and
    // lies on the inputs. dResultVolume: the result's SignedVolume.
    bool ResultMatchesKeptBoundary(double dResultVolume) const;
    // The volume bounded by the kept parts of both inputs' surfaces, each
    // crossing triangle's kept share measured on a grid of samples classified
    // against the other input, split finer where it crosses the other so
    // that about dLastParts parts lie along the other surface; dUncertainty
    // is three times the spread their error has. nPass 0 to
    // kKeptBoundaryPasses - 1, coarse to finest: about 2e4, 2e5 and 2e6
    // parts.
    static constexpr int kKeptBoundaryPasses = 3;
    double KeptBoundaryVolume(int nPass, double& dUncertainty) const;
    // The steps of KeptBoundaryVolume: the centre of the inputs' box (the
    // volume terms' origin) and the distance that counts as on a surface
    // (false without a vertex); the triangles of each input that meet the
    // other; and, for each side, the kept share of its meeting triangles
    // (into the volume and the spread of its error) and the kept volume of
    // its parts that meet nothing. Each is false when the user cancelled.
    struct KeptBoundarySide
    {
        int nSide;  // 0 the target, 1 the tool
        const std::set<unsigned>& meets;
        const std::vector<double>& vTerms;  // the volume term of each meeting triangle, in set order
        const Wm4::Vector3d& o;
        double dOnSurface;
        int nMaxDepth;  // the deepest split of a crossing triangle
    };
    bool KeptBoundaryFrame(Wm4::Vector3d& o, double& dOnSurface) const;
    bool FindMeetingTriangles(double dOnSurface, std::set<unsigned> meets[2]) const;
    // Whether the operation keeps the side's surface inside the other input,
    // and the sign its volume counts with (the tool's turned inside out in a
    // difference).
    bool KeptBoundarySideKeepsInside(int nSide) const;
    double KeptBoundarySideSign(int nSide) const;
    bool AddCrossingShares(const KeptBoundarySide& side, double dPartBudget, double dTotalWeight, double& dVolume,
                           double& dSpread) const;
    bool AddUncrossedParts(const KeptBoundarySide& side, double& dVolume) const;
    // The live triangles of the welded result the boolean made or changed:
    // the refined and merged regions of both sides, and every triangle the
    // weld and the crease restoration made (with bWithToolPart, also the
    // whole appended tool part).
    std::vector<unsigned> ChangedResultTriangles(bool bWithToolPart) const;
    // The welded result's triangles by ResultPart: changed are those
    // ChangedResultTriangles (m_bCoarseInputs) lists and every other one
    // whose corners are not where the input triangle it came from (of the
    // same id in the target, the appended one's in the tool) has them.
    std::vector<unsigned char> ResultParts() const;
    // The crossing step of ResultIsSound on the welded result: false (the
    // failure noted) when it crosses itself or the user cancelled.
    bool ResultIsFreeOfCrossings() const;
    // Where one input is closed and the other open (a solid and a sheet
    // crossing it), the number of the welded result's open edges that lie on
    // no boundary edge of the open input: the closed input's part is to stay
    // closed, the result open only along what remains of the sheet's rim.
    unsigned CountOpenEdgesOffOpenRims() const;
    // A flat triangle (TriangleIsFlat) of the welded result that neither
    // input holds as it is, or InvalidID: slicers and the program's own
    // tools trip on them, and the join is to leave none.
    unsigned FindFlatResultTriangle() const;
    // The distance from each triangle's centroid to the nearer input's
    // surface, positive outside (along the normal of the nearest triangle),
    // into that input's list; the farther input's slot holds its distance
    // or 1e30 (also where no nearest point is found); in blocks on the job
    // manager.
    void CentroidDistancesToInputs(const std::vector<unsigned>& vTriangles, std::vector<double>& vToTarget,
                                   std::vector<double>& vToTool) const;
    // The same distance for one point.
    static double SignedDistanceTo(GSurface& input, const Wm4::Vector3f& vPoint);
    // For each sample point of the result (ResultFollowsInputs), -1 where it
    // lies on both inputs or on neither, else 1 where it lies on the side of
    // the other input the operation does not keep it, 0 where it does; in
    // blocks on the job manager.
    void SampleSides(const std::vector<Wm4::Vector3f>& vPoints, double dOnSurface,
                     std::vector<signed char>& vWrong) const;
    // Whether the inputs meet without either reaching into the other.
    bool InputsOnlyTouch() const;
    // Whether a crossing triangle of one input lies in the plane of one of
    // the other's and overlaps it.
    bool InputsShareFacePlanes() const;
    // For each segment of the intersection curves, whether its middle lies
    // on a face of each input where the two faces lie in one plane (faces
    // laid on each other or side by side in one plane): 1 there, 0 elsewhere.
    std::vector<char> SegmentsOnSharedPlanes(const std::vector<Wm4::Segment3f>& vSegments) const;
    // Closed inputs without a crossing triangle: whether one lies inside
    // the other (a vertex of either inside the other).
    bool InputsNested() const;
    // Whether a preview's two working meshes hold a plausible result: their
    // volumes together (the gaps the short join leaves are thin bands) one
    // the operation allows, within a tenth of the smaller input's volume.
    // Catches a kept region dropped or a part turned inside out before the
    // preview is shown.
    bool PreviewIsPlausible() const;
    // The closedness and volumes of the inputs, for the soundness tests. An
    // input open only along hairline slits (FindHairlineSlits) counts as
    // closed: its working copies are welded shut along them.
    void MeasureInputs();
    // The boundary edges of the mesh as pairs lying on each other, when every
    // boundary edge has such a twin running the other way with its ends
    // within a millionth of the mesh's box diagonal of its own (the two
    // sides of a slit of no width, as an exact reading of a file gives where
    // the exporter wrote a seam corner twice with a rounding apart): each
    // entry (a, b, c, d) welds edge c-d onto a-b. Empty otherwise, and for a
    // closed mesh or one with UV layers.
    static std::vector<std::array<unsigned, 4>> FindHairlineSlits(const GSurface& surface);
    // Welds the working copy shut along the slits (the change tracker told,
    // when given); false when a weld was refused.
    static bool CloseHairlineSlits(VFTriangleMesh& mesh, const std::vector<std::array<unsigned, 4>>& vSlits,
                                   MeshChangeTracker* pTracker);
    // The signed volume of a mesh, measured from the centre of its box.
    static double SignedVolume(const VFTriangleMesh& mesh);
    // Inputs that coincide: the test, the
    // result taken without a cut (false for a difference), and its change.
    bool InputsCoincide() const;
    bool TakeCoincidentResult();
    bool TakeCoincidentChange(MeshChange& change);
    // The triangles a level's refinement may add to the two working meshes.
    double RefineTriangleBudget() const;
    // The triangles of both inputs.
    double InputTriangleCount() const;
    // The level being refined passes the budget: holds that reason, and
    // whether the overlap is too thin for the crossing triangles
    // (GetOverlapTooThin).
    void NoteRefineBudgetExceeded();
    // Whether the computation may refine the level once more (bRefines) or,
    // where the level's refinement is taken as kept, join it once more.
    bool WithinComputationBudget(double dEstimate, bool bRefines);
    void NoteRefinedAtEdge(double dTriangles);
    // A level's refinement and cut, kept for the joins again at that level
    // (MeshBooleanKeptLevel.h): whether the level about to be refined is
    // the one kept (nothing is then refined, nor counted as refined), the
    // kept cut copied into the working meshes, and the level just refined
    // noted, then kept once its cut went through.
    bool TakeKeptLevel();
    void RestoreKeptCut();
    void NoteLevelRefined(double dRefined);
    void KeepLevelCut();
    // The steps of ComputeResultChange: the joined working meshes made into
    // one (fins off the merged loops, the tool part appended, the seams
    // welded, the creases restored), and the join made again at the next
    // finer levels when that result is not sound (false when no level is
    // left or none joins). The weld is false when the user cancelled
    // between its steps.
    bool AppendAndWeldResult();
    bool JoinAtFinerLevel();
    // The last level tried, joined again and left without the post-join
    // reduction; whether it joined.
    bool JoinLastLevelUnreduced();
    bool JoinLastLevelUnfolded();
    // Whether the levels at the crossing facets' narrow sides are still to
    // try (ComputeEdgeStatistics measured an edge for them), and the next of
    // them, joined and reduced after the join; whether it joined. Each call
    // tries the next until one joins or none is left.
    bool NarrowSideLevelsLeft();
    bool JoinAtNarrowSides();
    // The last level tried, when its cut dropped patches, joined again with
    // only the patches kept whose triangles do not all touch their loop
    // (pieces of kept surface the crossing curve pinched off, not debris),
    // reduced after the join when asked; whether it joined.
    bool JoinLastLevelKeepingPinchedPatches(bool bReduce);
    // The last level tried, whose result crossed itself, joined again with
    // the merge moving each loop vertex only as far as turns none of its
    // triangles over (the first join steps, moving the loops a whole gap at
    // once, lay the band's thin triangles beside the loops over their
    // neighbours, and the remeshing after them leaves some folded), reduced
    // after the join when asked; whether it joined.
    bool JoinLastLevelWithUprightMoves(bool bReduce);
    // The last level tried, joined again with the setting on (and the
    // reason's record naming the join so), reduced after the join when
    // asked; whether it joined.
    bool JoinLastLevelWith(bool MeshBoolean::*pSetting, const char* pJoinedAgain, bool bReduce);
    // The last level tried, when it capped loops left unpaired on one side
    // that each run beside a paired loop of the other side, joined again
    // with those loops merged as one group with that pair instead
    // (GroupUnpairedLoopsWithNeighbours), reduced after the join when asked;
    // whether it joined.
    bool JoinLastLevelGroupingUnpairedLoops(bool bReduce);

private:
    // The steps of Validate. A computation starts (the state goes to Failed),
    // its inputs are intersected and measured, and then each level refines
    // the working meshes, removes the contained triangles, and pairs and
    // joins the cut loops, until a level joins, the pairing is hopeless or
    // no finer level is left.
    enum LevelOutcome
    {
        LevelJoined,
        LevelRetry,
        LevelHopeless,
        LevelNoRefinement,
        LevelCancelled
    };
    // Seconds spent on the working meshes and on pairing and joining.
    struct LevelTimes
    {
        double dMesh = 0.0;
        double dJoin = 0.0;
    };
    bool StartComputation();
    bool PrepareLevels(ProgressMonitor* pMonitor);
    LevelOutcome RunLevel(int nLevel, ProgressMonitor* pMonitor, LevelTimes& times);
    void RefineLevel(int nLevel, ProgressMonitor* pMonitor, LevelTimes& times);
    void InitializeLevel(int nLevel, ProgressMonitor* pMonitor, LevelTimes& times);
    // True when the loop counts are too far apart for any later level to pair them.
    bool JoinLevel(int nLevel, ProgressMonitor* pMonitor, LevelTimes& times);
    // Sets up the next, finer level; false when none is left.
    bool NextLevel(int nLevel);

    // The steps of FindJoinLoopPairs. What the merge takes with each loop:
    // the working meshes' UV layers and the inputs' layers they came from,
    // the inputs it projects onto, the crossing curves as its seam.
    struct LoopMergeSources
    {
        std::vector<UVLayerMesh*> vTargetLayers, vToolLayers, vTargetSource, vToolSource;
        IMeshSpatialDS* pProject1 = nullptr;
        IMeshSpatialDS* pProject2 = nullptr;
        std::shared_ptr<std::vector<Wm4::Segment3f>> pSeam;
    };
    void PrintLoopCounts() const;
    // A fresh merge (m_pMerge) set up by the operator's settings.
    MeshBoundaryMerge& StartLoopMerge();
    LoopMergeSources GatherLoopMergeSources();
    void AddLoopPairToMerge(const LoopMergeSources& sources, unsigned nTargetLoop, unsigned nToolLoop);
    // Merges the groups of loops whose votes split between several of the
    // other side's, marks them grouped and takes them out of the other
    // loops' votes; true when every loop of both sides was grouped.
    bool MergeSplitVoteGroups(const LoopMergeSources& sources, std::vector<std::vector<unsigned>>& vTargetVotes,
                              std::vector<std::vector<unsigned>>& vToolVotes, std::vector<bool>& vTargetGrouped,
                              std::vector<bool>& vToolGrouped);
    // Appends to m_UnmatchedTargetLoops and m_UnmatchedToolLoops the loops
    // neither grouped nor paired.
    void ListUnpairedLoops(const std::vector<std::pair<unsigned, unsigned>>& vPairs,
                           const std::vector<bool>& vTargetGrouped, const std::vector<bool>& vToolGrouped);
    // Where the loops left unpaired are all on one side and each runs
    // beside a paired loop of the other side (the other side's piece
    // between two close curves lay within its cut band, so one loop of it
    // runs round both), each such paired loop is merged as one group with
    // its partner and the loops left beside it, in place of its pair; true
    // when every loop left was so grouped. With bApply false only whether
    // it would.
    bool GroupUnpairedLoopsWithNeighbours(const LoopMergeSources& sources,
                                          const std::vector<std::vector<unsigned>>& vTargetVotes,
                                          const std::vector<std::vector<unsigned>>& vToolVotes,
                                          std::vector<std::pair<unsigned, unsigned>>& vPairs, bool bApply);

    void Invalidate();
    void ComputeEdgeStatistics();
    void CopyInput(const GSurface& input, VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers);
    static std::vector<UVLayerMesh*> LayerPointers(std::vector<UVLayerMesh>& vLayers);
    static void RemoveTriangles(VFTriangleMesh& mesh, std::vector<UVLayerMesh>& vUVLayers,
                                const std::vector<unsigned>& vTriangles, MeshChangeTracker* pTracker);
    std::shared_ptr<BorderEdgeCurveSet> ExtractGroupBorderEdges(const VFTriangleMesh& mesh,
                                                                const std::set<unsigned>& triangles) const;

    int m_eLastResult = Outdated;
    int m_nValidationCount = 0;
    int m_nOperationType = Union;
    int m_nSolutionType = 1;
    bool m_bFastPreview = true;
    bool m_bConstrainBoundaries = true;
    bool m_bPreserveGroupBoundaryEdges = false;
    bool m_bUseIntersectionCurves = true;
    int m_nPreviewIterations = 2;
    bool m_bPostReduce = false;
    float m_fTargetLengthScale = 1.0f;
    int m_nMergeRings = 2;
    // Set while the finest level is joined the last time, with the merge's
    // remeshing kept from folding triangles over (JoinLastLevelUnfolded).
    bool m_bMergeKeepsOrientation = false;
    // Set while the finest level is joined again without the post-join
    // reduction (JoinLastLevelUnreduced).
    bool m_bJoiningUnreduced = false;
    // Set while a level is joined again with upright loop moves
    // (JoinLastLevelWithUprightMoves).
    bool m_bMergeMovesUpright = false;
    // The first edge of the levels tried last, at the narrow sides of long
    // thin crossing facets (0: none), how many of those levels were tried,
    // and whether they have begun (their levels refine without close-curve
    // bands, joined again or not).
    float m_fNarrowSideEdge = 0.0f;
    int m_nNarrowSideLevelsTried = 0;
    bool m_bNarrowSideLevels = false;
    bool m_bRobustMode = false;
    float m_fRobustModeDelta = 0.0f;

    std::shared_ptr<GSurface> m_pTarget;
    float m_fTargetMinEdge = 0.0f, m_fTargetMaxEdge = 0.0f, m_fTargetAvgEdge = 0.0f;
    std::shared_ptr<GSurface> m_pTool;
    float m_fToolMinEdge = 0.0f, m_fToolMaxEdge = 0.0f, m_fToolAvgEdge = 0.0f;

    int m_nMaxRefineDepth = 3;
    float m_fTargetEdgeLength = 0.0f;
    int m_nRefineSteps = 0;
    bool m_bCoarseInputs = false;
    float m_fFirstLevelEdgeLength = 0.0f;
    bool m_bTrackChanges = false;
    std::unique_ptr<MeshChangeTracker> m_pChangeTracker;

    // The working copies; their octrees over the refined regions live from
    // the refinement to the cut (only the working meshes' intersection reads
    // them, and the cut leaves them stale).
    VFTriangleMesh m_TargetMesh;
    std::unique_ptr<IMeshOctree> m_pTargetOctree;
    std::vector<UVLayerMesh> m_TargetUVLayers;
    VFTriangleMesh m_ToolMesh;
    std::unique_ptr<IMeshOctree> m_pToolOctree;
    std::vector<UVLayerMesh> m_ToolUVLayers;
    std::vector<unsigned> m_TargetROI, m_ToolROI;
    bool m_bRefinementValid = false;

    std::unique_ptr<IntrCurveTraversal> m_pInputIntersection;
    // The input intersection's curves where two lie close together.
    std::shared_ptr<CloseCurveBands> m_pCloseBands;
    IMeshOctree* m_pTargetOctreeInput = nullptr;
    IMeshOctree* m_pToolOctreeInput = nullptr;
    std::vector<std::vector<unsigned>> m_TargetLoops, m_ToolLoops;

    bool m_bOperationInitialized = false;
    bool m_bJoined = false;
    // The last level refined, and its cut once made; the working meshes
    // wait for that cut while m_bKeptLevelTaken holds.
    struct KeptLevel;
    std::unique_ptr<KeptLevel> m_pKeptLevel;
    bool m_bKeptLevelTaken = false;
    // Replaced by a fresh merge at every FindJoinLoopPairs.
    std::unique_ptr<MeshBoundaryMerge> m_pMerge;
    std::shared_ptr<BorderEdgeCurveSet> m_pTargetGroupBorders, m_pToolGroupBorders;
    std::vector<unsigned> m_UnmatchedTargetLoops, m_UnmatchedToolLoops;
    // The patches CapUnpairedLoops made on the working target and tool.
    std::vector<unsigned> m_vTargetCapTriangles, m_vToolCapTriangles;
    int m_nVerbosity = 2;

    int m_nLastJoinSteps = 0;
    int m_nLastMergeRefineSteps = 0;
    int m_nLastReducePasses[2] = {0, 0};
    int m_nLevelsTried = 0;
    int m_nRefinementCount = 0;
    double m_dRefineTrianglesLookedAt = 0.0;
    double m_dRefinedRegionTriangles = 0.0;
    // The splits of the refinements finished, and the one running now.
    uint64_t m_nRefineSplits = 0;
    const MeshRefinement* m_pSplitting = nullptr;
    size_t m_nSharedFaceInsideTests = 0;
    bool m_bRefineBudgetExceeded = false;
    bool m_bComputationBudgetExceeded = false;
    int m_nFinestLevelRefined = 0;
    // The triangles the refinements of the current computation ended with
    // (both copies), and those of each level edge refined in it.
    double m_dComputationRefined = 0.0;
    uint64_t m_nCreaseWorkAtStart = 0;
    // The crease work when the computation last refined, and the most one
    // join's welds have done in it (between two refinements).
    uint64_t m_nCreaseWorkAtRefinement = 0;
    uint64_t m_nLargestJoinCreaseWork = 0;
    std::vector<std::pair<float, double>> m_vRefinedAtEdge;
    bool m_bOverlapTooThin = false;
    // Whether the first level's edge follows the overlap's thinnest extent
    // rather than the crossing triangles' own edge, the overlap a hundred
    // times thinner than it is long or more (ComputeEdgeStatistics).
    bool m_bEdgeFollowsThinOverlap = false;
    bool m_bInputsOnlyTouch = false;
    bool m_bInputsCoincide = false;
    bool m_bInputsNested = false;
    bool m_bInputsApart = false;
    bool m_bResultUnsound = false;
    // Whether DropCutIslands keeps the patches a crossing curve pinched off,
    // and the patches the last one cut away.
    bool m_bKeepPinchedPatches = false;
    int m_nDroppedPatches = 0;
    // Whether FindJoinLoopPairs merges the loops left unpaired on one side
    // with the paired loop they run beside rather than capping them, and
    // whether the last one capped loops it could have so merged.
    bool m_bGroupUnpairedLoops = false;
    bool m_bUnpairedLoopsGroupable = false;
    bool m_bLevelUnsound = false;
    bool m_bJoinFailed = false;
    // Whether a cut of this computation kept no loop on a side whose
    // crossing triangles it stripped: the piece that side keeps lay wholly
    // within them (a corner poking through a face by less than an edge).
    bool m_bCutKeptNothing = false;
    bool m_bFacesInOnePlane = false;
    // GetRefusedJoins; how the level being joined now was joined again
    // (empty for its first join), and why the last check refused a result.
    std::vector<std::string> m_vRefusedJoins;
    std::string m_sJoinedAgain;
    mutable std::string m_sCheckFailure;
    void NoteRefusedJoin(const std::string& sWhy);
    // The worked regions of the last welded result, the triangles of its
    // appended tool part, and those the weld and the crease splits made or
    // changed.
    std::vector<unsigned> m_vResultRegion;
    std::vector<unsigned> m_vAppendedTriangles;
    // For each appended triangle, the id of the tool's triangle it came from.
    std::vector<unsigned> m_vAppendedFrom;
    std::vector<unsigned> m_vSeamTriangles;
    bool m_bClosedInputs = false;
    // Each input's closedness on its own (MeasureInputs).
    bool m_bTargetClosed = false, m_bToolClosed = false;
    // The inputs' hairline slits, welded in each level's working copies.
    std::vector<std::array<unsigned, 4>> m_vTargetSlits, m_vToolSlits;
    // KeptBoundaryVolume of the inputs, coarse to finest, each measured at
    // most once per computation.
    mutable bool m_bKeptBoundaryMeasured[kKeptBoundaryPasses] = {false, false, false};
    mutable double m_dKeptBoundaryVolume[kKeptBoundaryPasses] = {0.0, 0.0, 0.0};
    mutable double m_dKeptBoundaryUncertainty[kKeptBoundaryPasses] = {0.0, 0.0, 0.0};
    // The coarse KeptBoundaryVolume reads only the inputs: it is taken on a
    // thread of its own while the weld works on the result, the job manager
    // shared between the two meanwhile (m_pJobManager lends the weld its
    // share). StartKeptBoundaryAside begins it when it is still to be taken
    // and a job manager was lent; FinishKeptBoundaryAside waits for it and
    // gives m_pJobManager back (nothing when none runs). Every return of
    // ComputeResultChange comes after the finish.
    struct KeptBoundaryAside;
    std::unique_ptr<KeptBoundaryAside> m_pKeptBoundaryAside;
    void StartKeptBoundaryAside();
    void FinishKeptBoundaryAside();
    double m_dTargetVolume = 0.0;
    double m_dToolVolume = 0.0;
    // The monitor of the ComputeResultChange running now (null for none)
    // and the work begun (GetCheckWorkDone).
    ProgressMonitor* m_pCheckMonitor = nullptr;
    mutable std::atomic<uint64_t> m_nCheckWork{0};
    uint64_t m_nCreaseWork = 0;
};

}  // namespace xgm

#pragma once
// The support forest generator: turns the overhang points of an object into
// tree-shaped support posts on a SupportPostGraph.
//
// The generator seeds the graph with three kinds of anchor: tips (contact
// points under overhangs, each with a short tip post below it), object
// terminators (landing points on upward-facing parts of the object) and ground
// terminators (landing points on the build plate). Later stages let every open
// lower end (m_Front) descend until it meets an anchor or another branch.
//
// Every vertical of the generator comes from m_GroundFrame: heights, flat-face
// tests, lean angles and sampling directions are all measured along its Z
// axis, so a scene gives the same forest whichever world axis is up. Its
// origin lies on the ground plane.
//
// Clearance tests and clear-point searches ask the object's octree and build
// their test volumes in m_TestMesh, so one generator runs them on one thread
// at a time. Only the ground visibility job spreads over the job manager.
//
// Angles passed to the clearance searches are in radians; m_fMaxDraftAngle is
// in degrees.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fabrication/SupportPostGraph.h"
#include "geometry/Frame3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshPointSampler.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class GSurface;
class IParallelJobManager;
class ISupportGeometryGenerator;
class ProgressMonitor;
class SupportGenPolicy;
class SurfaceChange;

class SupportForestGenerator
{
public:
    typedef SupportPostGraph::NodeHandle NodeHandle;
    /// A point to support: the point sampler's record (position, triangle and,
    /// for a vertex tip, vertex id; IMesh::InvalidID inside a triangle).
    typedef MeshPointSampler::Sample TipRecord;

    /// Kinds of the segment clearance test.
    enum SegmentKind
    {
        /// Both ends get the post radius.
        PostSegment = 0,
        /// The second point gets the disc radius.
        PostToFootSegment = 1,
        /// A thin cylinder without clearance.
        RodSegment = 2
    };

    /// The defaults below; the policy is a Generic3DPrintPolicy copied from the
    /// standard FDM policy.
    SupportForestGenerator();
    ~SupportForestGenerator();
    SupportForestGenerator(const SupportForestGenerator&) = delete;
    SupportForestGenerator& operator=(const SupportForestGenerator&) = delete;

    // ---- graph and seeding -------------------------------------------------------

    /// Works on the given graph from now on.
    void SetSupportGraph(std::shared_ptr<SupportPostGraph> pGraph);
    std::shared_ptr<SupportPostGraph> GetSupportGraph() const { return m_pGraph; }
    /// Orders m_vTips by height along the up axis, then x, y and z.
    void SortTips();
    /// Seeds the graph (which must exist and be empty) with the tips of
    /// m_vTips (sorted), the object terminators and the ground terminators;
    /// the open lower ends of the tips go into m_Front.
    void InitializeGraph();

    // ---- small shared operations ------------------------------------------------

    /// True with the bed region off; otherwise whether the point lies in the
    /// region's horizontal range at least fClearance from its nearest side.
    bool IsInBedRegion(const Wm4::Vector3f& vPoint, float fClearance) const;
    /// The least horizontal distance of the point to a side of the bed region.
    float BedRegionDistance(const Wm4::Vector3f& vPoint) const;
    /// Saves the clearance and sets a new one (more than 10 saved values are
    /// reported, and the value is still saved).
    void PushTolerance(float fValue);
    /// Restores the last saved clearance (reported, and nothing changes, when
    /// none is saved).
    void PopTolerance();
    /// The position of the graph node nearest to the point when it lies within
    /// 3 post radii; false otherwise.
    bool FindNearbyNodePosition(const Wm4::Vector3f& vPoint, Wm4::Vector3f& vPosition);
    /// Height of the point above the ground plane.
    float HeightAboveGround(const Wm4::Vector3f& vPoint) const;
    /// Whether a triangle around the vertex lies within the limit angle
    /// (degrees) of horizontal, facing up or down.
    bool IsFlatVertex(unsigned vID, float fLimitDegrees) const;
    /// Whether all three vertices of the triangle are flat.
    bool IsFlatTriangle(unsigned tID, float fLimitDegrees) const;

    // ---- clearance tests and clear-point searches ---------------------------------

    /// Whether a post of the kind from a to b would meet the object (or leave
    /// the bed region). A negative clearance stands for m_fClearance.
    bool IsSegmentBlocked(const Wm4::Vector3f& a, const Wm4::Vector3f& b, SegmentKind eKind, float fClearance);
    /// Whether the node may stand at the point: its edges within the growth
    /// cone and, unless bAngleOnly, clear of the object.
    bool CanMoveNodeTo(NodeHandle hNode, const Wm4::Vector3f& vPoint, bool bIgnoreLowerEdge, bool bAngleOnly);
    /// The largest lean from the vertical (radians) of the node's edges with
    /// the node at the point.
    float MaxIncidentEdgeAngle(NodeHandle hNode, const Wm4::Vector3f& vPoint, bool bLowerIsGround);
    /// The non-tip node strictly lower than the point within the downward cone
    /// that is nearest in L1 distance below the limit; None() when there is none.
    NodeHandle FindNearestNodeInCone(const Wm4::Vector3f& vPoint, float fConeAngle, float fMaxDistance);
    /// A clear point one step lower, steered toward the nearest node below (or
    /// the ground frame's origin).
    bool ProbeStep(const Wm4::Vector3f& vPoint, float fStepLength, float fConeAngle, Wm4::Vector3f& vOut);
    /// A better place for a node at the depth of vNodePoint under (bAbove:
    /// over) vTipPoint: the ring point farthest from the object whose nearest
    /// object point lies on the right side. False, with vOut untouched, when
    /// none is found.
    bool FindBestTipOffset(const Wm4::Vector3f& vTipPoint, const Wm4::Vector3f& vNodePoint, float fConeAngle,
                           Wm4::Vector3f& vOut, bool bAbove);
    /// Where the downward cone lines from a and b (half-angle from the up
    /// direction, radians) meet in the vertical plane through both; false
    /// when they do not meet below both points. Coinciding points give their
    /// midpoint.
    static bool ComputeConeJoinPoint(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& vUp,
                                     float fHalfAngle, Wm4::Vector3f& vOut);

    // ---- growth --------------------------------------------------------------------

    /// Lets every open lower end of m_Front descend until it reaches a
    /// terminator, another branch or a join shared with a neighbour: the front
    /// walk, the dangling-tip repair, then recovery of what is still aborted
    /// (by m_nAbortedMode) and the tree numbers.
    void GrowForest();
    /// The front walk: the highest front node first joins a clear merge or
    /// terminator candidate, else steps down, else goes to m_vAborted.
    /// Returns false when cancelled through the progress monitor.
    bool GrowFront();
    /// Retries, at clearance 0 and last failed first, the aborted nodes that
    /// hang straight from a tip; a walk that ends in the air leaves its last
    /// node on m_vAborted.
    void GrowDanglingTips();

    // ---- aborted branch recovery ---------------------------------------------------

    /// Wider cones (up to 80 degrees) at half the clearance, then straight
    /// rays to the ground; leaves in the list the nodes it could not place.
    void HandleAborted_RelaxedTolerances(std::vector<NodeHandle>& vAborted);
    /// Connects every node to a node in a wider cone or straight down to a new
    /// foot, without clearance tests.
    void HandleAborted_IgnoreCollisions(std::vector<NodeHandle>& vAborted);
    /// Removes each node and re-hangs its parents, removing in turn those that
    /// find no carrier; tips stay without edges. Empties the list.
    void HandleAborted_BacktrackThenDelete(std::vector<NodeHandle>& vAborted);
    /// Removes the nodes and everything above them. Empties the list.
    void HandleAborted_Delete(std::vector<NodeHandle>& vAborted);
    /// Casts 96 rays in three cones (1/3, 2/3 and all of the angle, radians)
    /// from the point to the ground plane; the first whose post is clear (or
    /// any, without the test) gives the ground point.
    bool ProbeRelaxedDirection(const Wm4::Vector3f& vPoint, float fConeAngle, bool bTestClearance,
                               Wm4::Vector3f& vGroundPoint);

    // ---- the generation run ---------------------------------------------------------

    /// A full run on the seeded graph: growth, pruning and optimisation,
    /// struts and bracing, then one mesh per path handed to m_pGeometrySink
    /// and recorded in the change.
    void Generate(std::shared_ptr<SurfaceChange> pChange);
    /// One pruning pass (the text names the pass): a single-parent branch
    /// whose drop to a connectable node is clearly shorter than its drop to
    /// its chain's end is cut there and joined straight to that node. True
    /// when a branch was rerouted.
    bool PruneBranches(const std::string& sPassText);
    /// Whether the drop from the node to the target is below 0.7 times its
    /// drop to the chain's end.
    static bool IsWorthRerouting(NodeHandle hNode, NodeHandle hChainEnd, NodeHandle hTarget);
    /// Relaxes the free nodes of the grown forest: m_nOptimizeRounds rounds of
    /// forces toward the object, neighbouring posts and the branches above,
    /// each node then moved a bounded, clear step within the growth cone.
    void OptimizateSupportGraph2();
    /// Turns the direction toward the horizontal centroid of the node's
    /// neighbours when that lies within 30 degrees of it; false otherwise.
    bool ReaimTowardNeighbours(NodeHandle hNode, Wm4::Vector3f& vDirection, bool bLowerIsGround);
    /// Reports (lgASSERT) lower and upper edges leaning 50 degrees or more
    /// with the node at the point; changes nothing.
    void CheckIncidentEdgeAngles(NodeHandle hNode, const Wm4::Vector3f& vPoint, bool bLowerIsGround);
    /// Props heavily loaded nodes (more than m_nStrutThreshold nodes above)
    /// on struts to neighbouring trees, halving their load each time.
    void GenerateStruts();
    /// Braces long posts by horizontal rods to neighbouring posts, near the
    /// ground and every brace spacing up.
    void GenerateBracing();
    /// A node below the given one that a strut or post may join: the best
    /// strut candidate, else a node resting on a terminator, at least 10
    /// degrees away from the node's links and (bTestClearance) clear of the
    /// object. The cone angle is in radians. None() when there is none.
    NodeHandle FindConnectableNode(NodeHandle hNode, float fConeAngle, float fMaxDistance, bool bTestClearance);
    /// The nearest point on another post at the point's height, between the
    /// distances, that a rod from the point reaches clear of the object.
    bool FindBraceTarget(const Wm4::Vector3f& vPoint, float fMinDistance, float fMaxDistance, Wm4::Vector3f& vOut);

    // ---- hand-made supports ------------------------------------------------------------

    /// Takes the sampler's points as the tips of a new run: sorts them, makes
    /// a new empty graph and seeds it.
    void InitializeWithTips(const MeshPointSampler& tipSampler);
    /// A post from P (a surface point, which gets a tip, or a point snapped to
    /// an existing node) straight down to the ground point G.
    bool AddSupportToGround(const Wm4::Vector3f& P, bool bSurfacePoint, const Wm4::Vector3f& G,
                            std::shared_ptr<SurfaceChange> pChange, bool bTestClearance);
    /// A strut from the existing node nearest to P to the forest.
    bool AddBranchFromNode(const Wm4::Vector3f& P, std::shared_ptr<SurfaceChange> pChange);
    /// A tip at the surface point P, joined to the forest.
    bool AddSupportFromSurface(const Wm4::Vector3f& P, std::shared_ptr<SurfaceChange> pChange);
    /// A support between two points, each a surface point (a tip above, a
    /// landing on the object below) or a point snapped to an existing node;
    /// the higher point is the upper end whichever comes first.
    bool AddSupportBetweenPoints(const Wm4::Vector3f& P, bool bPSurface, const Wm4::Vector3f& Q, bool bQSurface,
                                 std::shared_ptr<SurfaceChange> pChange, bool bTestClearance);
    /// A horizontal rod from the existing node nearest to P, at its height
    /// below Q, to the object (bToObject) or to the nearest other post.
    bool AddConnectorRod(const Wm4::Vector3f& P, const Wm4::Vector3f& Q, bool bToObject,
                         std::shared_ptr<SurfaceChange> pChange, bool bTestClearance);

    // ---- support meshes ---------------------------------------------------------------

    /// Hands one closed mesh per path of the graph to m_pGeometrySink, and
    /// writes the id it returns into the path's edges. True when any mesh
    /// was made.
    bool GenerateSupportMeshes(std::shared_ptr<SurfaceChange> pChange);
    /// Appends the tube through the path's nodes (upper end first) to the
    /// mesh: horizontal sections, straight runs reduced to their ends, and a
    /// flared or straight foot at a ground node.
    bool BuildPathMesh(const std::vector<NodeHandle>& vNodes, VFTriangleMesh& mesh);
    /// Appends a capped rod between the points with the end radii.
    void AppendRod(const Wm4::Vector3f& a, const Wm4::Vector3f& b, float ra, float rb, VFTriangleMesh& mesh) const;

    // ---- terminator sampling ----------------------------------------------------

    /// Evenly spaced points on the object's faces within the angle (degrees)
    /// of the up axis.
    void SampleObjectTerminators(std::vector<Wm4::Vector3f>& vPoints, const Wm4::Vector3f& vUpAxis, float fAngle);
    /// A lattice over the ground under the object, keeping the points where a
    /// foot can stand.
    void SampleGroundTerminators(std::vector<Wm4::Vector3f>& vPoints, float fSpacing, const Frame3f& groundFrame);
    /// Whether a foot (disc radius r1, post radius r2, height h) at the ground
    /// point stays clear of the object; the foot volume is built into pMesh
    /// (a temporary mesh when null) only when the object comes near.
    bool IsGroundSampleVisible(const Wm4::Vector3f& vSample, float r1, float r2, float h, VFTriangleMesh* pMesh);

    // ---- data -------------------------------------------------------------------

    ProgressMonitor* m_pProgress;
    IParallelJobManager* m_pJobManager;
    std::shared_ptr<GSurface> m_pSurface;
    ISupportGeometryGenerator* m_pGeometrySink;
    Frame3f m_GroundFrame;
    std::shared_ptr<SupportGenPolicy> m_pPolicy;
    float m_fMillimetre;
    float m_fLayerHeight;
    float m_fPostRadius;
    float m_fTipRadius;
    float m_fTipHeight;
    float m_fDiscRadius;
    float m_fDiscHeight;
    float m_fDiscFlare;
    float m_fClearance;
    float m_fSurfaceSampleDensity;
    int32_t m_nStrutThreshold;
    uint32_t m_nMeshSides;
    int32_t m_nOptimizeRounds;
    bool m_bAllowTopSupport;
    Wm4::AxisAlignedBox3f m_BedRegion;
    bool m_bUseBedRegion;
    int32_t m_nAbortedMode;
    float m_fMaxDraftAngle;
    std::shared_ptr<SupportPostGraph> m_pGraph;
    std::vector<TipRecord> m_vTips;
    std::set<NodeHandle, SupportPostGraph::TopOrder> m_Front;
    std::vector<NodeHandle> m_vAborted;
    std::vector<float> m_vToleranceStack;
    VFTriangleMesh m_ScratchMesh;
    VFTriangleMesh m_TestMesh;

private:
    Wm4::Vector3f UpAxis() const { return m_GroundFrame.GetZAxis(); }
    // Growth cone half-angle in radians: 90 degrees minus the draft angle.
    float GrowthConeAngle() const;
    // The two world axes that span the bed region's horizontal range: those
    // other than the one closest to the up axis.
    void BedAxes(int& nFirst, int& nSecond) const;
    // The seeding stages.
    void AddTipNodes();
    void AddTipNode(const TipRecord& tip);
    void AddObjectTerminators();
    void AddGroundTerminators();
    // Appends an edge that keeps the graph's empty flag and links it.
    void AddLinkedEdge(NodeHandle hUpper, NodeHandle hLower);
    // Builds the test volume of the segment into m_TestMesh.
    void BuildSegmentVolume(const Wm4::Vector3f& a, const Wm4::Vector3f& b, SegmentKind eKind, float ra, float rb,
                            float fClearance);
    // One way to continue a growing node.
    struct JoinCandidate;
    void FindMergeCandidates(NodeHandle hNode, std::vector<JoinCandidate>& vOut);
    void FindTerminatorCandidates(NodeHandle hNode, std::vector<JoinCandidate>& vOut);
    void FindConeCandidates(NodeHandle hNode, std::vector<JoinCandidate>& vOut);
    // Ascending cost, equal cost by the candidate node's ID.
    static void SortCandidates(std::vector<JoinCandidate>& v);
    const JoinCandidate* SelectClearCandidate(NodeHandle hNode, const std::vector<JoinCandidate>& vCandidates,
                                              bool& bDoDirectJoin);
    // The number of nodes added.
    int JoinToCandidate(NodeHandle hNode, const JoinCandidate& candidate, bool bDoDirectJoin);
    bool StepDown(NodeHandle hNode, Wm4::Vector3f& vStep);
    NodeHandle AppendStepNode(NodeHandle hNode, const Wm4::Vector3f& vStep);
    // A foot at the ground point, its attachment a disc height above, and a
    // segmented post from the node down to the attachment.
    void ConnectToGround(NodeHandle hNode, const Wm4::Vector3f& vGroundPoint);
    // Where the ray from the point meets the ground plane; false when it
    // does not descend.
    bool GroundPointAlong(const Wm4::Vector3f& vPoint, const Wm4::Vector3f& vDirection, Wm4::Vector3f& vOut) const;
    // Nodes in the downward cone (degrees), nearest first (equal: lower ID).
    void NodesInConeByDistance(NodeHandle hNode, float fAngleDegrees, float fDistance, bool bObjects, bool bGround,
                               std::vector<NodeHandle>& vOut);
    // Removes every edge naming the node, then the node (also from m_Front).
    void RemoveGrowthNode(NodeHandle hNode);
    // Hand-made supports: the existing node within 10 post radii of the
    // point, or None(); whether the surface point's tip post ends at least a
    // foot height above the ground; a tip node at P with its lower node;
    // the mesh of a node list handed to the sink with its id on the list's
    // edges; a strut from the node to the forest after the prefix nodes.
    NodeHandle SnapToNode(const Wm4::Vector3f& vPoint);
    bool IsTipPointAboveFoot(const Wm4::Vector3f& P) const;
    NodeHandle MakeTip(const Wm4::Vector3f& P, NodeHandle& hLower);
    bool EmitGeometry(const std::vector<NodeHandle>& vNodes, std::shared_ptr<SurfaceChange> pChange);
    bool ConnectNodeToForest(NodeHandle hNode, std::shared_ptr<SurfaceChange> pChange, bool bTestClearance,
                             const std::vector<NodeHandle>& vPrefix);
    // The ring points of FindBestTipOffset around the centre.
    void AppendTipOffsetRing(const Wm4::Vector3f& vCenter, int nRing, float fRadius,
                             std::vector<Wm4::Vector3f>& vPoints) const;
};

}  // namespace xgm

#pragma once
// A support structure as a graph: nodes are points with a radius, edges the
// straight segments between them that become posts, tips, feet, struts and
// braces. The support forest generator builds and edits it, the solid mesher
// turns its edges into a mesh, and the overhang tool walks its node chains,
// moves it with its object and keeps it in scene files (Store / Restore).
//
// The graph is organised as downward chains: every node has at most one next
// node below it (hNext); the nodes that continue down into a node are its
// parents (vParents); a node may also branch to further nodes below
// (vBranches). Heights (fY) are measured along the Z axis of BaseFrame, the
// frame of the build plate. Edges and links are separate structures: AddEdge
// only records a segment, Link and AddBranch only make the chain structure,
// and callers do both.
//
// Node handles are iterators into the node list; they stay valid while other
// nodes come and go, and the list's end (None()) stands for no node. Edge
// handles are iterators into vEdges, valid until vEdges changes.
//
// Stored record (Store / Restore), little-endian, int32 and float 4 bytes,
// bool 1 byte, strings and int32 arrays as BinarySerializer writes them; a
// node is named by its nID and -1 names none:
//   header "SupportPostGraph 1.1" (readers also take "SupportPostGraph 1.0"),
//   BaseFrame as 24 floats (origin, scale, rotation matrix row by row, X, Y
//   and Z axes), bIsEmpty, nNextID, node count N, N node records of 35 bytes
//   (nID, vPosition, fY, fRadius, bIsTip, bIsGround, bIsObject, nTreeID,
//   nSupportedCount), N link records (hNext, vParents, vBranches),
//   TerminatorTops, edge origins, edge targets, edge tags and kinds (1.1 only),
//   vBranchOwners.
//
// The graph has no lock; its holders must not read it while it is edited.

#include <cstdint>
#include <list>
#include <set>
#include <vector>

#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class BinarySerializer;
class MeshTransform;

class SupportPostGraph
{
public:
    struct Node;
    typedef std::list<Node>::iterator NodeHandle;

    struct Node
    {
        int32_t nID = 0;
        /// Position in the object's coordinates.
        Wm4::Vector3f vPosition;
        /// Height of vPosition above the base frame; kept in step by AddNode
        /// and SetNodePosition only.
        float fY = 0.0f;
        float fRadius = 1.0f;
        /// Touches the object from below (the upper end of a tip).
        bool bIsTip = false;
        /// Stands on the build plate (the foot of a post).
        bool bIsGround = false;
        /// Rests on the object's surface.
        bool bIsObject = false;
        /// 1-based tree number from AssignTreeIDs; 0 before.
        int32_t nTreeID = 0;
        /// Number of nodes whose chains lead into this one.
        int32_t nSupportedCount = 0;
        NodeHandle hSelf;
        /// The next node below, or none.
        NodeHandle hNext;
        /// Nodes whose hNext is this node, in the order they were linked.
        std::vector<NodeHandle> vParents;
        /// Further nodes below that this node connects to, in order.
        std::vector<NodeHandle> vBranches;
    };

    /// Face-group id of an edge whose support mesh was not made yet
    /// (IMesh::InvalidID as a signed value).
    static constexpr int32_t InvalidTag = -1;

    struct Edge
    {
        NodeHandle hFrom;
        NodeHandle hTo;
        /// Face group of the support mesh made for the path holding the edge.
        int32_t nTag;
        /// 0 a segment of a post, tip, foot or strut; 1 a brace to the object.
        int32_t nKind;
    };
    typedef std::vector<Edge>::iterator EdgeHandle;

    /// From the upper end downward; vEdges[k] joins vNodes[k] and vNodes[k + 1].
    struct Path
    {
        std::vector<NodeHandle> vNodes;
        std::vector<Edge*> vEdges;
    };
    typedef std::vector<NodeHandle> NodeChain;

    /// Ordered by fY descending, then nID ascending (heights that are not
    /// numbers last).
    struct TopOrder
    {
        bool operator()(const NodeHandle& a, const NodeHandle& b) const;
    };

    /// Default base frame, nothing in it, nNextID 0, bIsEmpty true.
    SupportPostGraph();
    ~SupportPostGraph();
    SupportPostGraph(const SupportPostGraph&) = delete;
    SupportPostGraph& operator=(const SupportPostGraph&) = delete;

    /// The handle that names no node.
    NodeHandle None() { return Nodes.end(); }

    // ---- construction and basic edits ---------------------------------------------

    /// Appends a node with the next ID, its height, the radius, no flags, counts
    /// or links. An x coordinate of magnitude 999999 or more is reported; the
    /// node is still added.
    NodeHandle AddNode(const Wm4::Vector3f& vPosition, float fRadius);
    /// Moves the node and recomputes its height (re-sorting it among the
    /// terminator tops when it is one).
    void SetNodePosition(NodeHandle hNode, const Wm4::Vector3f& vPosition);
    /// Records the segment: the to node's count grows by the from node's count
    /// + 1; a non-initial edge clears bIsEmpty.
    EdgeHandle AddEdge(NodeHandle hFrom, NodeHandle hTo, bool bInitial);
    /// hTo becomes hFrom's next node and hFrom one of hTo's parents (an upward
    /// link is reported).
    void Link(NodeHandle hFrom, NodeHandle hTo);
    /// hTo becomes a branch of hFrom (an upward branch is reported); hTo's
    /// parents are not changed.
    void AddBranch(NodeHandle hFrom, NodeHandle hTo);
    void AddTerminatorTop(NodeHandle hNode);
    /// Removes the node from the tops, the branch owners and the list. Edges
    /// and links naming it are the caller's to remove first; none is ignored.
    void RemoveNode(NodeHandle hNode);
    /// False when no edge joins the nodes. Otherwise, with bUnlink, undoes the
    /// link or branch and the parent entry, then erases the first such edge.
    bool RemoveEdge(NodeHandle hFrom, NodeHandle hTo, bool bUnlink);

    // ---- queries ------------------------------------------------------------------

    /// The first edge with the pair, or vEdges.end().
    EdgeHandle FindEdge(NodeHandle hFrom, NodeHandle hTo);
    /// The nearest node (the first among equals); with bFreeOnly tips, ground
    /// and object nodes are skipped. None when there is no candidate.
    NodeHandle FindNearestNode(const Wm4::Vector3f& vPoint, bool bFreeOnly);
    /// The node unless it has exactly one parent; otherwise the first node down
    /// its chain that has not exactly one parent, or the chain's last node.
    NodeHandle FindChainEnd(NodeHandle hNode);
    /// Whether hTarget is hNode or lies below it through next nodes and branches.
    bool IsBelow(NodeHandle hNode, NodeHandle hTarget);
    /// Appends, in list order, the nodes that may carry a post from the point:
    /// not tips, ground or object nodes only when allowed, not above the point,
    /// within the distance and strictly within the angle (radians) around -Z.
    void CollectCandidatesBelow(const Wm4::Vector3f& vPoint, float fAngle, float fMaxDistance,
                                std::vector<NodeHandle>& vOut, bool bAllowObject, bool bAllowGround);
    /// Free nodes that a post from hNode may join, cheapest first.
    void CollectJoinCandidates(NodeHandle hNode, float fMaxAngle, float fMaxDistance, std::vector<NodeHandle>& vOut);
    /// Appends, in list order, the nodes just above a ground or object node that
    /// lie within the distance of the apex, in front of it along the unit axis
    /// and within the angle around it.
    void CollectTerminatorCandidates(const Wm4::Vector3f& vApex, const Wm4::Vector3f& vAxis, float fAngle,
                                     float fMaxDistance, std::vector<NodeHandle>& vOut);
    /// Where the inner post segments cross the horizontal plane through the
    /// point, for the crossings closer than the radius. Heights are measured
    /// along the unit up axis (world Y unless given).
    void FindPostCrossings(const Wm4::Vector3f& vPoint, std::vector<Wm4::Vector3f>& vOut, float fRadius,
                           const Wm4::Vector3f& vUp = Wm4::Vector3f(0.0f, 1.0f, 0.0f));

    // ---- structure edits ------------------------------------------------------------

    /// Joins the nodes by segments of at most fMaxStep, with new nodes of the
    /// radius in between, linked downward; the nodes from hUpper on go to the
    /// output. A zero or invalid step makes no segment.
    void ConnectSubdivided(NodeHandle hUpper, NodeHandle hLower, float fRadius, float fMaxStep,
                           std::vector<NodeHandle>* pOut = nullptr);
    /// As ConnectSubdivided, with the first segment a branch of hUpper. Takes
    /// half of hUpper's supported count from hUpper and every node down its
    /// chain, and returns that half.
    int ConnectBranch(NodeHandle hUpper, NodeHandle hLower, float fRadius, float fMaxStep,
                      std::vector<NodeHandle>* pOut = nullptr);
    /// Cuts the chain between the nodes; the nodes in between are detached
    /// (and listed) but stay in the list for the caller to remove.
    void CutChain(NodeHandle hUpper, NodeHandle hLower, std::vector<NodeHandle>* pOut = nullptr);
    /// Erases the first edge of every listed pair, then clears the links of the
    /// listed nodes and lists them; the nodes stay in the list.
    void DetachNodes(const std::vector<NodeHandle>& vNodes, const std::vector<Edge>& vDetachEdges,
                     std::vector<NodeHandle>* pOut = nullptr);
    /// Numbers the trees from their ground and object nodes upward.
    void AssignTreeIDs();
    /// Maps the base frame's origin and the node positions; axes, heights and
    /// radii stay as they are.
    void ApplyTransform(const MeshTransform& transform, bool bBackward);

    // ---- output -------------------------------------------------------------------

    /// The structure as paths: chains from the tips (split at junctions when
    /// asked), then the branch paths, then one path per brace.
    void ExtractPaths(std::vector<Path>& vPaths, bool bSplitAtJunctions);
    /// The structure as node chains from the tips, then the branch chains.
    void ExtractNodeChains(std::vector<NodeChain>& vChains);

    /// Appends the stored record (version 1.1).
    void Store(BinarySerializer& serializer) const;
    /// Reads a stored record into this graph, which should be new: it appends.
    /// False for a missing or unknown header (graph unchanged) or a record that
    /// ends early (what was read stays). IDs that name no restored node are
    /// dropped, and nothing is allocated beyond what the record's bytes hold.
    bool Restore(BinarySerializer& serializer);

    // ---- data ---------------------------------------------------------------------

    /// Frame of the build plate: origin on the plate, Z the build direction.
    Frame3f BaseFrame;
    bool bIsEmpty = true;
    int32_t nNextID = 0;
    std::list<Node> Nodes;
    /// Upper nodes of ground and object terminators, where posts may join.
    std::set<NodeHandle, TopOrder> TerminatorTops;
    std::vector<Edge> vEdges;
    /// Nodes that have branches, in the order of their first branch.
    std::vector<NodeHandle> vBranchOwners;

private:
    float HeightOf(const Wm4::Vector3f& vPosition) const;
    // Has a next node or a branch.
    bool ContinuesDown(const Node& node) { return node.hNext != None() || !node.vBranches.empty(); }
    // The steps of a node chain walk are bounded by the node count, so that a
    // cyclic chain (from a damaged record) cannot hold a walk forever.
    size_t WalkLimit() const { return Nodes.size() + 1; }
    void Subdivide(NodeHandle hUpper, NodeHandle hLower, float fRadius, int nSegments, bool bBranchFirst,
                   std::vector<NodeHandle>* pOut);
    bool ReadRecord(BinarySerializer& serializer);
};

}  // namespace xgm

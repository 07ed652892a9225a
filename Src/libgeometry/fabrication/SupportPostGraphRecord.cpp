// The graph's stored record: Store writes version 1.1, Restore reads 1.0 and
// 1.1. Every count and ID comes from outside: nothing is reserved from a
// count (each node is appended only once its bytes have been read), arrays are
// read by the serializer against the bytes that remain, and IDs that name no
// restored node are dropped.

#include <exception>
#include <string>
#include <unordered_map>

#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "fabrication/SupportPostGraph.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

typedef SupportPostGraph::Node Node;
typedef SupportPostGraph::NodeHandle NodeHandle;

const char* const kHeader10 = "SupportPostGraph 1.0";
const char* const kHeader11 = "SupportPostGraph 1.1";

// ---- writing ---------------------------------------------------------------------------------

int32_t IDOf(const NodeHandle& h, const std::list<Node>& nodes)
{
    return h == nodes.end() ? -1 : h->nID;
}

void WriteIDs(BinarySerializer& serializer, const std::vector<NodeHandle>& vNodes, const std::list<Node>& nodes)
{
    std::vector<int32_t> vIDs;
    vIDs.reserve(vNodes.size());
    for (const NodeHandle& h : vNodes) {
        vIDs.push_back(IDOf(h, nodes));
    }
    serializer.WriteVector(vIDs);
}

void WriteVector3(BinarySerializer& serializer, const Wm4::Vector3f& v)
{
    for (int k = 0; k < 3; ++k) {
        serializer.WriteFloat(v[k]);
    }
}

// The 24 floats of the frame in the order they lie in memory: origin, scale,
// rotation matrix row by row, then the X, Y and Z axes.
void WriteFrame(BinarySerializer& serializer, const Frame3f& frame)
{
    WriteVector3(serializer, frame.GetOrigin());
    WriteVector3(serializer, frame.GetScale());
    const Wm4::Matrix3f& mRotation = frame.GetRotation();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            serializer.WriteFloat(mRotation(r, c));
        }
    }
    for (int k = 0; k < 3; ++k) {
        WriteVector3(serializer, frame.GetAxes()[k]);
    }
}

// ---- reading ---------------------------------------------------------------------------------

bool ReadVector3(BinarySerializer& serializer, Wm4::Vector3f& v)
{
    return serializer.ReadFloat(v[0]) && serializer.ReadFloat(v[1]) && serializer.ReadFloat(v[2]);
}

// All 24 floats, or the frame stays as it was.
bool ReadFrame(BinarySerializer& serializer, Frame3f& frame)
{
    Frame3f read;
    Wm4::Matrix3f& mRotation = read.GetRotation();
    bool bOK = ReadVector3(serializer, read.GetOrigin()) && ReadVector3(serializer, read.GetScale());
    for (int r = 0; r < 3 && bOK; ++r) {
        for (int c = 0; c < 3 && bOK; ++c) {
            bOK = serializer.ReadFloat(mRotation(r, c));
        }
    }
    for (int k = 0; k < 3 && bOK; ++k) {
        bOK = ReadVector3(serializer, read.GetAxes()[k]);
    }
    if (bOK) {
        frame = read;
    }
    return bOK;
}

bool ReadNodeRecord(BinarySerializer& serializer, Node& node)
{
    return serializer.ReadInt(node.nID) && ReadVector3(serializer, node.vPosition) && serializer.ReadFloat(node.fY) &&
           serializer.ReadFloat(node.fRadius) && serializer.ReadBool(node.bIsTip) &&
           serializer.ReadBool(node.bIsGround) && serializer.ReadBool(node.bIsObject) &&
           serializer.ReadInt(node.nTreeID) && serializer.ReadInt(node.nSupportedCount);
}

// The restored nodes by ID; a later node with the same ID replaces an earlier one.
class NodeMap
{
public:
    explicit NodeMap(NodeHandle hNone) : m_hNone(hNone) {}

    void Add(NodeHandle h) { m_mNodes[h->nID] = h; }
    // The node of the ID, or none (for -1 and unknown IDs alike).
    NodeHandle Find(int32_t nID) const
    {
        const auto it = m_mNodes.find(nID);
        return it == m_mNodes.end() ? m_hNone : it->second;
    }
    // Appends the nodes of the known IDs.
    void AppendKnown(const std::vector<int32_t>& vIDs, std::vector<NodeHandle>& vOut) const
    {
        for (int32_t nID : vIDs) {
            const NodeHandle h = Find(nID);
            if (h != m_hNone) {
                vOut.push_back(h);
            }
        }
    }

private:
    NodeHandle m_hNone;
    std::unordered_map<int32_t, NodeHandle> m_mNodes;
};

}  // namespace

void SupportPostGraph::Store(BinarySerializer& serializer) const
{
    serializer.WriteString(kHeader11);
    WriteFrame(serializer, BaseFrame);
    serializer.WriteBool(bIsEmpty);
    serializer.WriteInt(nNextID);
    serializer.WriteUInt(static_cast<uint32_t>(Nodes.size()));
    for (const Node& node : Nodes) {
        serializer.WriteInt(node.nID);
        WriteVector3(serializer, node.vPosition);
        serializer.WriteFloat(node.fY);
        serializer.WriteFloat(node.fRadius);
        serializer.WriteBool(node.bIsTip);
        serializer.WriteBool(node.bIsGround);
        serializer.WriteBool(node.bIsObject);
        serializer.WriteInt(node.nTreeID);
        serializer.WriteInt(node.nSupportedCount);
    }
    for (const Node& node : Nodes) {
        serializer.WriteInt(IDOf(node.hNext, Nodes));
        WriteIDs(serializer, node.vParents, Nodes);
        WriteIDs(serializer, node.vBranches, Nodes);
    }
    WriteIDs(serializer, std::vector<NodeHandle>(TerminatorTops.begin(), TerminatorTops.end()), Nodes);

    std::vector<int32_t> vOrigins, vTargets, vTags, vKinds;
    for (const Edge& edge : vEdges) {
        vOrigins.push_back(IDOf(edge.hFrom, Nodes));
        vTargets.push_back(IDOf(edge.hTo, Nodes));
        vTags.push_back(edge.nTag);
        vKinds.push_back(edge.nKind);
    }
    serializer.WriteVector(vOrigins);
    serializer.WriteVector(vTargets);
    serializer.WriteVector(vTags);
    serializer.WriteVector(vKinds);
    WriteIDs(serializer, vBranchOwners, Nodes);
}

bool SupportPostGraph::Restore(BinarySerializer& serializer)
{
    try {
        return ReadRecord(serializer);
    } catch (const BreakToDebugger&) {
        // A strict bounds assertion of the serializer: the record ends early.
        return false;
    }
}

bool SupportPostGraph::ReadRecord(BinarySerializer& serializer)
{
    std::string sHeader;
    bool bHeader = false;
    try {
        bHeader = serializer.ReadString(sHeader);
    } catch (const BreakToDebugger&) {
        bHeader = false;
    }
    if (!bHeader) {
        DebugOutput("[SupportPostGraph::Restore] missing header!\n");
        return false;
    }
    int nVersion = 0;
    if (sHeader == kHeader10) {
        nVersion = 1;
    } else if (sHeader == kHeader11) {
        nVersion = 2;
    } else {
        DebugOutput("[SupportPostGraph::Restore] unknown version!\n");
        return false;
    }

    uint32_t nNodes = 0;
    if (!ReadFrame(serializer, BaseFrame) || !serializer.ReadBool(bIsEmpty) || !serializer.ReadInt(nNextID) ||
        !serializer.ReadUInt(nNodes)) {
        return false;
    }

    // Nodes: each is appended once its whole record has been read, so the
    // count never decides an allocation.
    NodeMap map(None());
    std::vector<NodeHandle> vRestored;
    for (uint32_t i = 0; i < nNodes; ++i) {
        Node node;
        if (!ReadNodeRecord(serializer, node)) {
            return false;
        }
        Nodes.push_back(std::move(node));
        const NodeHandle h = std::prev(Nodes.end());
        h->hSelf = h;
        h->hNext = None();
        map.Add(h);
        vRestored.push_back(h);
    }

    std::vector<int32_t> vIDs;
    for (const NodeHandle& h : vRestored) {
        int32_t nNext = -1;
        if (!serializer.ReadInt(nNext)) {
            return false;
        }
        h->hNext = map.Find(nNext);
        if (!serializer.ReadVector(vIDs)) {
            return false;
        }
        map.AppendKnown(vIDs, h->vParents);
        if (!serializer.ReadVector(vIDs)) {
            return false;
        }
        map.AppendKnown(vIDs, h->vBranches);
    }

    if (!serializer.ReadVector(vIDs)) {
        return false;
    }
    std::vector<NodeHandle> vTops;
    map.AppendKnown(vIDs, vTops);
    TerminatorTops.insert(vTops.begin(), vTops.end());

    std::vector<int32_t> vOrigins, vTargets, vTags, vKinds;
    if (!serializer.ReadVector(vOrigins) || !serializer.ReadVector(vTargets)) {
        return false;
    }
    if (nVersion >= 2 && (!serializer.ReadVector(vTags) || !serializer.ReadVector(vKinds))) {
        return false;
    }
    for (size_t i = 0; i < vOrigins.size(); ++i) {
        const NodeHandle hFrom = map.Find(vOrigins[i]);
        const NodeHandle hTo = i < vTargets.size() ? map.Find(vTargets[i]) : None();
        if (hFrom == None() || hTo == None()) {
            continue;
        }
        const bool bTagged = i < vTags.size() && i < vKinds.size();
        vEdges.push_back(Edge{hFrom, hTo, bTagged ? vTags[i] : InvalidTag, bTagged ? vKinds[i] : 0});
    }

    if (!serializer.ReadVector(vIDs)) {
        return false;
    }
    map.AppendKnown(vIDs, vBranchOwners);
    return true;
}

}  // namespace xgm

#pragma once
// Support of the support post graph tests: a small graph that uses every part
// of the stored record, and a writer of hand-made records in either version
// (the library writes only 1.1).

#include <cstdint>
#include <string>
#include <vector>

#include "base/BinarySerializer.h"
#include "fabrication/SupportPostGraph.h"

namespace supporttest {

typedef xgm::SupportPostGraph::NodeHandle NodeHandle;

// The nodes of the sample graph.
struct SampleGraph
{
    NodeHandle hTip1, hTip2, hJoin, hLow, hGround, hObject, hBranch, hGround2;
};

// Two tips (T1 above T2) join at a post node, which runs down to a terminator
// top and a ground foot, braces to an object node and branches to a second
// post with its own foot. The base frame stands off the origin with its Z axis
// along world Y, so heights are not plain coordinates; every edge has its own
// tag, the brace kind 1, and trees are numbered.
inline SampleGraph BuildSampleGraph(xgm::SupportPostGraph& graph)
{
    graph.BaseFrame = xgm::Frame3f(Wm4::Vector3f(0.5f, -1.0f, 0.25f), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 0, -1),
                                   Wm4::Vector3f(0, 1, 0));
    SampleGraph s;
    s.hTip1 = graph.AddNode(Wm4::Vector3f(0.0f, 10.0f, 0.0f), 0.25f);
    s.hTip2 = graph.AddNode(Wm4::Vector3f(1.0f, 8.0f, 0.0f), 0.25f);
    s.hJoin = graph.AddNode(Wm4::Vector3f(0.5f, 6.0f, 0.0f), 1.5f);
    s.hLow = graph.AddNode(Wm4::Vector3f(0.5f, 3.0f, 0.0f), 1.5f);
    s.hGround = graph.AddNode(Wm4::Vector3f(0.5f, -1.0f, 0.0f), 4.0f);
    s.hObject = graph.AddNode(Wm4::Vector3f(3.0f, 5.0f, 0.0f), 0.5f);
    s.hBranch = graph.AddNode(Wm4::Vector3f(2.0f, 4.0f, 0.0f), 1.0f);
    s.hGround2 = graph.AddNode(Wm4::Vector3f(2.0f, -1.0f, 0.0f), 4.0f);
    s.hTip1->bIsTip = s.hTip2->bIsTip = true;
    s.hGround->bIsGround = s.hGround2->bIsGround = true;
    s.hObject->bIsObject = true;

    graph.AddEdge(s.hTip1, s.hJoin, true);
    graph.AddEdge(s.hTip2, s.hJoin, true);
    graph.AddEdge(s.hJoin, s.hLow, false);
    graph.AddEdge(s.hLow, s.hGround, false);
    graph.AddEdge(s.hJoin, s.hBranch, false);
    graph.AddEdge(s.hBranch, s.hGround2, false);
    graph.AddEdge(s.hJoin, s.hObject, false)->nKind = 1;
    graph.Link(s.hTip1, s.hJoin);
    graph.Link(s.hTip2, s.hJoin);
    graph.Link(s.hJoin, s.hLow);
    graph.Link(s.hLow, s.hGround);
    graph.AddBranch(s.hJoin, s.hBranch);
    graph.Link(s.hBranch, s.hGround2);
    for (size_t k = 0; k < graph.vEdges.size(); ++k) {
        graph.vEdges[k].nTag = static_cast<int32_t>(100 + k);
    }
    graph.AddTerminatorTop(s.hLow);
    graph.AddTerminatorTop(s.hBranch);
    graph.AssignTreeIDs();
    return s;
}

inline std::vector<unsigned char> StoredBytes(const xgm::SupportPostGraph& graph)
{
    xgm::BinarySerializer serializer;
    graph.Store(serializer);
    return serializer.GetBuffer();
}

// One node of a hand-made record, with its link record.
struct RecordNode
{
    int32_t nID;
    float vPosition[3];
    float fY;
    float fRadius;
    bool bIsTip, bIsGround, bIsObject;
    int32_t nTreeID;
    int32_t nSupportedCount;
    int32_t nNext;
    std::vector<int32_t> vParents;
    std::vector<int32_t> vBranches;
};

// A hand-made record; the tag and kind arrays are written only with bTagsAndKinds.
struct HandRecord
{
    std::string sHeader = "SupportPostGraph 1.1";
    float vFrame[24] = {0, 0, 0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool bIsEmpty = false;
    int32_t nNextID = 0;
    std::vector<RecordNode> vNodes;
    std::vector<int32_t> vTops, vOrigins, vTargets, vTags, vKinds, vOwners;
    bool bTagsAndKinds = true;
};

inline void WriteRecord(xgm::BinarySerializer& s, const HandRecord& record)
{
    s.WriteString(record.sHeader);
    for (float f : record.vFrame) {
        s.WriteFloat(f);
    }
    s.WriteBool(record.bIsEmpty);
    s.WriteInt(record.nNextID);
    s.WriteUInt(static_cast<uint32_t>(record.vNodes.size()));
    for (const RecordNode& n : record.vNodes) {
        s.WriteInt(n.nID);
        for (float f : n.vPosition) {
            s.WriteFloat(f);
        }
        s.WriteFloat(n.fY);
        s.WriteFloat(n.fRadius);
        s.WriteBool(n.bIsTip);
        s.WriteBool(n.bIsGround);
        s.WriteBool(n.bIsObject);
        s.WriteInt(n.nTreeID);
        s.WriteInt(n.nSupportedCount);
    }
    for (const RecordNode& n : record.vNodes) {
        s.WriteInt(n.nNext);
        s.WriteVector(n.vParents);
        s.WriteVector(n.vBranches);
    }
    s.WriteVector(record.vTops);
    s.WriteVector(record.vOrigins);
    s.WriteVector(record.vTargets);
    if (record.bTagsAndKinds) {
        s.WriteVector(record.vTags);
        s.WriteVector(record.vKinds);
    }
    s.WriteVector(record.vOwners);
}

// A chain of three nodes 7 -> 8 -> 9 (9 on the ground) with two edges, in the
// given header's layout.
inline HandRecord ChainRecord(const char* pHeader, bool bTagsAndKinds)
{
    HandRecord record;
    record.sHeader = pHeader;
    record.bTagsAndKinds = bTagsAndKinds;
    record.nNextID = 10;
    record.vNodes = {
        {7, {0, 3, 0}, 3, 0.5f, true, false, false, 1, 0, 8, {}, {}},
        {8, {0, 2, 0}, 2, 1.0f, false, false, false, 1, 1, 9, {7}, {}},
        {9, {0, 0, 0}, 0, 2.0f, false, true, false, 1, 2, -1, {8}, {}},
    };
    record.vTops = {8};
    record.vOrigins = {7, 8};
    record.vTargets = {8, 9};
    record.vTags = {41, 42};
    record.vKinds = {0, 1};
    return record;
}

inline std::vector<unsigned char> RecordBytes(const HandRecord& record)
{
    xgm::BinarySerializer s;
    WriteRecord(s, record);
    return s.GetBuffer();
}

}  // namespace supporttest

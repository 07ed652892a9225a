// The support post graph's stored record: its layout, the round trip, the
// older version, and damaged records (unknown IDs, short arrays, truncation,
// counts larger than the bytes behind them).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "SupportGraphTestUtil.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "fabrication/SupportPostGraph.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::SupportPostGraph;
using NodeHandle = SupportPostGraph::NodeHandle;
using supporttest::StoredBytes;

// Handles belong to one graph's node list, so lists from two graphs are compared by ID. The input
// order is kept, and None() must not be among the handles, since each one is dereferenced.
std::vector<int32_t> IDs(const std::vector<NodeHandle>& vNodes)
{
    std::vector<int32_t> vIDs;
    for (const NodeHandle& h : vNodes) {
        vIDs.push_back(h->nID);
    }
    return vIDs;
}

// Walks the nodes in list order, so of two nodes with the same ID it returns the earlier one. An
// absent ID gives None(), which must not be dereferenced.
NodeHandle Find(SupportPostGraph& graph, int32_t nID)
{
    for (NodeHandle h = graph.Nodes.begin(); h != graph.Nodes.end(); ++h) {
        if (h->nID == nID) {
            return h;
        }
    }
    return graph.None();
}

// Writes the cursor after a failed restore as well, which lets the truncation test see how far the
// reading got.
bool RestoreBytes(SupportPostGraph& graph, const std::vector<unsigned char>& vBytes, uint32_t* pCursor = nullptr)
{
    xgm::BinarySerializer s;
    s.SetBuffer(vBytes);
    const bool bRestored = graph.Restore(s);
    if (pCursor != nullptr) {
        *pCursor = s.GetCursor();
    }
    return bRestored;
}

// Reads a T in the host's own byte order; nOffset + sizeof(T) must lie within the vector.
template <class T>
T At(const std::vector<unsigned char>& vBytes, size_t nOffset)
{
    T value;
    // The fields are packed without padding, so an offset such as 25 is not a multiple of four.
    // memcpy copes with that, while reading through a cast pointer would be a misaligned access.
    std::memcpy(&value, &vBytes[nOffset], sizeof(T));
    return value;
}

// Restores the break mode a test changes.
class BreakModeScope
{
public:
    // The initializer runs before the body, so the old mode is saved before the new one replaces
    // it. Without the reset in the destructor the mode would carry over into later tests.
    explicit BreakModeScope(int nMode) : m_nOld(lgGetBreakMode()) { lgSetBreakMode(nMode); }
    ~BreakModeScope() { lgSetBreakMode(m_nOld); }

private:
    int m_nOld;
};

TEST(SupportPostGraphRecordTest, TheRecordIsLaidOutFieldByField)
{
    SupportPostGraph graph;
    supporttest::BuildSampleGraph(graph);
    const std::vector<unsigned char> vBytes = StoredBytes(graph);

    const char* pHeader = "SupportPostGraph 1.1";
    // 20 characters and the terminating null make 21. With the 4 length bytes this puts the frame
    // at 25, and all the fixed offsets below build on it, so another length ends the test here.
    ASSERT_EQ(21u, At<uint32_t>(vBytes, 0));
    EXPECT_EQ(0, std::memcmp(pHeader, &vBytes[4], 21));

    // The frame: 24 floats from byte 25, in memory order.
    const xgm::Frame3f& frame = graph.BaseFrame;
    std::vector<float> vExpected;
    for (int k = 0; k < 3; ++k) {
        vExpected.push_back(frame.GetOrigin()[k]);
    }
    vExpected.insert(vExpected.end(), {1.0f, 1.0f, 1.0f});
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            vExpected.push_back(frame.GetRotation()(r, c));
        }
    }
    for (int a = 0; a < 3; ++a) {
        for (int k = 0; k < 3; ++k) {
            vExpected.push_back(frame.GetAxes()[a][k]);
        }
    }
    for (size_t k = 0; k < 24; ++k) {
        EXPECT_EQ(vExpected[k], At<float>(vBytes, 25 + 4 * k)) << "frame float " << k;
    }
    // Literal values, so that an error shared by the writer and the frame's accessors would still
    // show. Index 13 is 6 + 3 * 2 + 1, after origin and ones; index 20 is 15 + 3 * 1 + 2, the Y
    // axis's third component.
    EXPECT_EQ(-1.0f, At<float>(vBytes, 25 + 4));       // origin y
    EXPECT_EQ(-1.0f, At<float>(vBytes, 25 + 4 * 13));  // row 2 of the matrix: (0, -1, 0)
    EXPECT_EQ(-1.0f, At<float>(vBytes, 25 + 4 * 20));  // the Y axis: (0, 0, -1)

    // 25 + 24 * 4 = 121 ends the frame. The flag takes a single byte, so the next ID and the node
    // count follow at 122 and 126.
    EXPECT_EQ(0, vBytes[121]);  // bIsEmpty
    EXPECT_EQ(8, At<int32_t>(vBytes, 122));
    EXPECT_EQ(8u, At<uint32_t>(vBytes, 126));
    // Node records of 35 bytes: the first tip, then the second node.
    EXPECT_EQ(0, At<int32_t>(vBytes, 130));
    // In a node record the ID takes 4 bytes and the position 12, so 138 holds the position's y.
    // The height at 146 is 11 and not 10 because the frame's origin lies at y = -1.
    EXPECT_EQ(10.0f, At<float>(vBytes, 138));
    EXPECT_EQ(11.0f, At<float>(vBytes, 146));
    EXPECT_EQ(0.25f, At<float>(vBytes, 150));
    EXPECT_EQ((std::vector<unsigned char>{1, 0, 0}), std::vector<unsigned char>(&vBytes[154], &vBytes[157]));
    EXPECT_EQ(1, At<int32_t>(vBytes, 157));
    EXPECT_EQ(0, At<int32_t>(vBytes, 161));
    EXPECT_EQ(1, At<int32_t>(vBytes, 165));
    // The first link record follows the eight nodes: the tip's next node, no parents, no branches.
    const size_t nLinks = 130 + 8 * 35;
    // 130 + 8 * 35 = 410. The links come after the whole node list, so a node can name a next node
    // that is stored later than itself, as the first tip names 2.
    EXPECT_EQ(2, At<int32_t>(vBytes, nLinks));
    EXPECT_EQ(0u, At<uint32_t>(vBytes, nLinks + 4));
    EXPECT_EQ(0u, At<uint32_t>(vBytes, nLinks + 8));
}

TEST(SupportPostGraphRecordTest, StoreRestoreStoreIsByteIdenticalAndKeepsEveryField)
{
    SupportPostGraph graph;
    supporttest::BuildSampleGraph(graph);
    const std::vector<unsigned char> vBytes = StoredBytes(graph);

    SupportPostGraph restored;
    uint32_t nCursor = 0;
    ASSERT_TRUE(RestoreBytes(restored, vBytes, &nCursor));
    EXPECT_EQ(vBytes.size(), nCursor);
    // Equal bytes alone would miss a field that both storing and restoring leave out; the
    // comparison of fields below covers that.
    EXPECT_EQ(vBytes, StoredBytes(restored));

    ASSERT_EQ(graph.Nodes.size(), restored.Nodes.size());
    auto itRestored = restored.Nodes.begin();
    for (const SupportPostGraph::Node& node : graph.Nodes) {
        const SupportPostGraph::Node& copy = *itRestored;
        EXPECT_EQ(node.nID, copy.nID);
        EXPECT_EQ(node.vPosition, copy.vPosition);
        EXPECT_EQ(node.fY, copy.fY);
        EXPECT_EQ(node.fRadius, copy.fRadius);
        EXPECT_EQ(node.bIsTip, copy.bIsTip);
        EXPECT_EQ(node.bIsGround, copy.bIsGround);
        EXPECT_EQ(node.bIsObject, copy.bIsObject);
        EXPECT_EQ(node.nTreeID, copy.nTreeID);
        EXPECT_EQ(node.nSupportedCount, copy.nSupportedCount);
        EXPECT_EQ(itRestored, copy.hSelf);
        // Handles of two graphs cannot be compared and None() cannot be dereferenced, so a missing
        // next node counts as -1 on both sides.
        EXPECT_EQ(node.hNext == graph.None() ? -1 : node.hNext->nID,
                  copy.hNext == restored.None() ? -1 : copy.hNext->nID);
        EXPECT_EQ(IDs(node.vParents), IDs(copy.vParents));
        EXPECT_EQ(IDs(node.vBranches), IDs(copy.vBranches));
        ++itRestored;
    }
    ASSERT_EQ(graph.vEdges.size(), restored.vEdges.size());
    for (size_t k = 0; k < graph.vEdges.size(); ++k) {
        EXPECT_EQ(graph.vEdges[k].hFrom->nID, restored.vEdges[k].hFrom->nID);
        EXPECT_EQ(graph.vEdges[k].hTo->nID, restored.vEdges[k].hTo->nID);
        EXPECT_EQ(graph.vEdges[k].nTag, restored.vEdges[k].nTag);
        EXPECT_EQ(graph.vEdges[k].nKind, restored.vEdges[k].nKind);
    }
    EXPECT_EQ(1, restored.vEdges.back().nKind);  // the brace
    EXPECT_EQ(106, restored.vEdges.back().nTag);
    EXPECT_EQ(IDs(graph.vBranchOwners), IDs(restored.vBranchOwners));
    EXPECT_EQ(2u, restored.TerminatorTops.size());
    EXPECT_FALSE(restored.bIsEmpty);
    // The eight nodes use the IDs 0 to 7. If the next ID were not restored, the new node would
    // repeat one of them.
    EXPECT_EQ(8, restored.AddNode(Wm4::Vector3f(0, 0, 0), 1.0f)->nID);

    // An empty graph too.
    SupportPostGraph empty, emptyCopy;
    ASSERT_TRUE(RestoreBytes(emptyCopy, StoredBytes(empty)));
    EXPECT_EQ(StoredBytes(empty), StoredBytes(emptyCopy));
    EXPECT_TRUE(emptyCopy.bIsEmpty);
}

TEST(SupportPostGraphRecordTest, AVersion10RecordHasNoTagsOrKinds)
{
    SupportPostGraph graph;
    const std::vector<unsigned char> vBytes =
        supporttest::RecordBytes(supporttest::ChainRecord("SupportPostGraph 1.0", false));
    uint32_t nCursor = 0;
    ASSERT_TRUE(RestoreBytes(graph, vBytes, &nCursor));
    // The whole record is used up and nothing beyond it is asked for, so the reader does not look
    // for arrays that this version lacks.
    EXPECT_EQ(vBytes.size(), nCursor);
    ASSERT_EQ(2u, graph.vEdges.size());
    for (const SupportPostGraph::Edge& edge : graph.vEdges) {
        EXPECT_EQ(static_cast<int32_t>(0xFFFFFFFFu), edge.nTag);
        EXPECT_EQ(0, edge.nKind);
    }
    EXPECT_EQ(10, graph.nNextID);
    EXPECT_EQ(Find(graph, 8), Find(graph, 7)->hNext);
    EXPECT_EQ(std::vector<int32_t>{8}, IDs(Find(graph, 9)->vParents));

    // The same record headed 1.1 reads the two arrays.
    SupportPostGraph newer;
    ASSERT_TRUE(RestoreBytes(newer, supporttest::RecordBytes(supporttest::ChainRecord("SupportPostGraph 1.1", true))));
    EXPECT_EQ(42, newer.vEdges[1].nTag);
    EXPECT_EQ(1, newer.vEdges[1].nKind);
}

TEST(SupportPostGraphRecordTest, AnUnknownOrMissingHeaderLeavesTheGraphUnchanged)
{
    SupportPostGraph graph;
    supporttest::BuildSampleGraph(graph);
    const std::vector<unsigned char> vBefore = StoredBytes(graph);

    // The headers are put before the same 1.1 body, so the refusal rests on the header text alone.
    for (const char* pHeader : {"SupportPostGraph 1.2", "SupportPostGraph", ""}) {
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(RestoreBytes(graph, supporttest::RecordBytes(supporttest::ChainRecord(pHeader, true))));
        EXPECT_EQ("[SupportPostGraph::Restore] unknown version!\n", capture.Text()) << pHeader;
        // Restore has to check the header before it clears anything. Comparing stored bytes covers
        // nodes, links and edges at once.
        EXPECT_EQ(vBefore, StoredBytes(graph));
    }
    for (int nMode : {0, 1}) {
        BreakModeScope mode(nMode);
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(RestoreBytes(graph, {}));
        EXPECT_NE(std::string::npos, capture.Text().find("[SupportPostGraph::Restore] missing header!\n"));
        EXPECT_EQ(vBefore, StoredBytes(graph));
    }
}

TEST(SupportPostGraphRecordTest, IDsThatNameNoRestoredNodeAreDropped)
{
    supporttest::HandRecord record = supporttest::ChainRecord("SupportPostGraph 1.1", true);
    record.vNodes[0].nNext = 99;
    record.vNodes[1].vParents = {99, 7, -1};
    record.vNodes[1].vBranches = {9, 55};
    record.vTops = {99, 8, 9};
    // Origins and targets pair up by index: 7-8 and 8-9 name restored nodes, while 99-8 and 8-(-1)
    // do not and are dropped.
    record.vOrigins = {7, 99, 8, 8};
    record.vTargets = {8, 8, -1, 9};
    record.vTags = {1, 2, 3, 4};
    record.vKinds = {0, 0, 0, 1};
    record.vOwners = {55, 8};

    SupportPostGraph graph;
    ASSERT_TRUE(RestoreBytes(graph, supporttest::RecordBytes(record)));
    const NodeHandle h7 = Find(graph, 7), h8 = Find(graph, 8), h9 = Find(graph, 9);
    EXPECT_EQ(graph.None(), h7->hNext);
    EXPECT_EQ(std::vector<int32_t>{7}, IDs(h8->vParents));
    EXPECT_EQ(std::vector<int32_t>{9}, IDs(h8->vBranches));
    EXPECT_EQ(2u, graph.TerminatorTops.size());
    ASSERT_EQ(2u, graph.vEdges.size());
    // The remaining edges keep the tags at their stored index, 1 and 4. Taking tags in the order
    // of the kept edges would give 1 and 2.
    EXPECT_EQ((std::vector<int32_t>{1, 4}), (std::vector<int32_t>{graph.vEdges[0].nTag, graph.vEdges[1].nTag}));
    EXPECT_EQ(h9, graph.vEdges[1].hTo);
    EXPECT_EQ(std::vector<int32_t>{8}, IDs(graph.vBranchOwners));

    // None is written as -1.
    const std::vector<unsigned char> vBytes = StoredBytes(graph);
    // 235 is where the link records begin after three nodes, so this is the next ID of node 7,
    // whose 99 was dropped.
    EXPECT_EQ(-1, At<int32_t>(vBytes, 130 + 3 * 35));
}

TEST(SupportPostGraphRecordTest, ShortTagOrKindArraysGiveTheDefaultsBeyondTheirEnd)
{
    supporttest::HandRecord record = supporttest::ChainRecord("SupportPostGraph 1.1", true);
    record.vTags = {41, 42};
    record.vKinds = {1};
    SupportPostGraph graph;
    ASSERT_TRUE(RestoreBytes(graph, supporttest::RecordBytes(record)));
    ASSERT_EQ(2u, graph.vEdges.size());
    EXPECT_EQ(41, graph.vEdges[0].nTag);
    EXPECT_EQ(1, graph.vEdges[0].nKind);
    // The record does hold a second tag, 42, but no second kind. An edge takes its stored pair
    // where both arrays reach its index, so here the tag falls back to its default together with
    // the kind.
    EXPECT_EQ(SupportPostGraph::InvalidTag, graph.vEdges[1].nTag);
    EXPECT_EQ(0, graph.vEdges[1].nKind);

    // A target array shorter than the origins drops the edges beyond it.
    record.vTargets = {8};
    SupportPostGraph fewer;
    ASSERT_TRUE(RestoreBytes(fewer, supporttest::RecordBytes(record)));
    EXPECT_EQ(1u, fewer.vEdges.size());
}

TEST(SupportPostGraphRecordTest, ALaterNodeWithTheSameIDTakesItsPlaceInTheMap)
{
    supporttest::HandRecord record = supporttest::ChainRecord("SupportPostGraph 1.1", true);
    // The IDs are now 7, 8 and 8. The node list keeps both, while links and edges that name 8
    // resolve to the later one.
    record.vNodes[2].nID = 8;
    record.vNodes[2].nNext = -1;
    record.vOrigins = {7};
    record.vTargets = {8};
    SupportPostGraph graph;
    ASSERT_TRUE(RestoreBytes(graph, supporttest::RecordBytes(record)));
    EXPECT_EQ(3u, graph.Nodes.size());
    EXPECT_EQ(std::prev(graph.Nodes.end()), graph.vEdges[0].hTo);
    EXPECT_EQ(std::prev(graph.Nodes.end()), graph.Nodes.begin()->hNext);
}

class SupportPostGraphDamageTest : public ::testing::TestWithParam<int>
{
protected:
    // The comma operator evaluates from left to right, so the old mode is read before the
    // parameter replaces it.
    void SetUp() override { m_nOldMode = lgGetBreakMode(), lgSetBreakMode(GetParam()); }
    void TearDown() override { lgSetBreakMode(m_nOldMode); }
    int m_nOldMode = 0;
};

TEST_P(SupportPostGraphDamageTest, ARecordCutAtAnyByteIsRefused)
{
    SupportPostGraph sample;
    supporttest::BuildSampleGraph(sample);
    const std::vector<unsigned char> vBytes = StoredBytes(sample);
    for (size_t nLength = 0; nLength < vBytes.size(); ++nLength) {
        SupportPostGraph graph;
        uint32_t nCursor = 0;
        EXPECT_FALSE(RestoreBytes(graph, std::vector<unsigned char>(vBytes.begin(), vBytes.begin() + nLength),
                                  &nCursor))
            << nLength;
        EXPECT_LE(nCursor, nLength);
        // What was read stays and still stores.
        EXPECT_LE(graph.Nodes.size(), sample.Nodes.size());
        // Storing writes every node's next ID, so a node read before its link record must already
        // hold a usable next handle. The bytes themselves are not compared.
        StoredBytes(graph);
    }
}

// Counts and byte counts that claim far more than the record holds.
struct OversizedCase
{
    const char* pName;
    size_t nOffset;  // where the count is written over the sample record
    // Values with the top bit set turn negative if read as int32_t, and sums with them can wrap: a
    // 32-bit cursor of 4 plus 0xFFFFFFFF is 3, so a check written as cursor plus length would let
    // the header case through.
    uint32_t nCount;
};

class SupportPostGraphOversizedTest : public ::testing::TestWithParam<std::tuple<OversizedCase, int>>
{
};

TEST_P(SupportPostGraphOversizedTest, ACountLargerThanTheBytesLeftIsRefused)
{
    const OversizedCase& c = std::get<0>(GetParam());
    BreakModeScope mode(std::get<1>(GetParam()));
    std::vector<unsigned char> vBytes =
        supporttest::RecordBytes(supporttest::ChainRecord("SupportPostGraph 1.1", true));
    std::memcpy(&vBytes[c.nOffset], &c.nCount, 4);
    SupportPostGraph graph;
    EXPECT_FALSE(RestoreBytes(graph, vBytes));
    // A node takes 35 stored bytes, so more nodes than this would mean that some were made from
    // the count alone.
    EXPECT_LE(graph.Nodes.size(), vBytes.size() / 35);
}

// Offsets in the three-node chain record: the node count at 126, the link
// records from 130 + 3 * 35 = 235 (the first node's parent array at 239).
INSTANTIATE_TEST_SUITE_P(
    Counts, SupportPostGraphOversizedTest,
    ::testing::Combine(::testing::Values(OversizedCase{"NodeCount", 126, 0x7FFFFFFFu},
                                         OversizedCase{"NodeCountAllBits", 126, 0xFFFFFFFFu},
                                         OversizedCase{"ParentArray", 239, 0xFFFFFFF0u},
                                         OversizedCase{"HeaderLength", 0, 0xFFFFFFFFu}),
                       ::testing::Values(0, 1)),
    [](const ::testing::TestParamInfo<std::tuple<OversizedCase, int>>& info) {
        // Gives names such as NodeCountMode0. The mode has to be in the name because each case
        // runs under two modes and test names must be unique.
        return std::string(std::get<0>(info.param).pName) + "Mode" + std::to_string(std::get<1>(info.param));
    });

INSTANTIATE_TEST_SUITE_P(BreakModes, SupportPostGraphDamageTest, ::testing::Values(0, 1));

}  // namespace

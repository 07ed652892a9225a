/*
 * Checks how an octree's triangles are divided among vertex buffers: a subtree with fewer
 * triangles than the limit gets one buffer, and triangles held by larger nodes go to a shared
 * buffer that is reported first. The fixture swaps in an appender that writes a single tagged
 * record per triangle, so buffers can be read back as lists of IDs. Tests run a full pass with
 * ValidateBuffers or a partial one with UpdateBuffers, then compare coverage, buffer identity,
 * timestamps and append counts. A changed mesh must be filed in the octree again before a partial
 * pass, since the pass works from the cells. The last tests cover the plain buffer, its manager
 * and the normal appender on their own.
 */
#include "spatial/OctreeFaceDecomposition.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "base/BitSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"
#include "spatial/InternalBufferAppender.h"
#include "spatial/InternalVertex3Buffer.h"
#include "spatial/OctreeFaceDecompositionTraversals.h"
#include "spatial/IMeshOctree.h"

namespace {

using Wm4::Vector3f;
using xgm::IMeshOctree;
using xgm::IVertex3Buffer;
using xgm::OctreeFaceDecomposition;
using Node = IMeshOctree::OctreeNode;

// Writes one record per triangle whose position encodes (triangle id, flag), so
// that the buffers can be read back as triangle lists.
class TaggingAppender : public xgm::IBufferAppender
{
public:
    // With one record per triangle, a buffer's vertex count equals its triangle count, which the
    // tests rely on. IDs up to 511 are exact as floats. A null flag is written like false.
    void AppendTriangle(unsigned tID, IVertex3Buffer* pBuffer, const bool* pFlag) override
    {
        xgm::Vertex3f v;
        v.vPosition = Vector3f(static_cast<float>(tID), (pFlag != nullptr && *pFlag) ? 1.0f : 0.0f, 0.0f);
        pBuffer->AppendVertex(v);
        ++m_nCalls;
    }
    void SetTargetBuffer(IVertex3Buffer* pBuffer) override { m_pTarget = pBuffer; }

    // Counts appended triangles over all passes; differences between two readings measure how much
    // a pass rebuilt.
    int m_nCalls = 0;
    IVertex3Buffer* m_pTarget = nullptr;
};

// Keeps the order of the report, since several tests take element 0 as the shared buffer. The
// pointers are borrowed, and a later pass or a release can make them stale.
struct CollectBuffers : xgm::IProcessBufferCallback
{
    void ProcessBuffer(IVertex3Buffer* pBuffer) override { vBuffers.push_back(pBuffer); }
    std::vector<IVertex3Buffer*> vBuffers;
};

void CollectNodes(const Node* pNode, std::vector<const Node*>& vOut)
{
    if (pNode == nullptr) {
        return;
    }
    vOut.push_back(pNode);
    for (const Node* pChild : pNode->pChildren) {
        CollectNodes(pChild, vOut);
    }
}

// A 16 x 16 grid (512 triangles) under an octree of depth 4, decomposed with the
// tagging appender.
class OctreeFaceDecompositionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meshtest::AddGrid(m_Mesh, 16, 16);
        m_Octree.SetMesh(&m_Mesh);
        // Scale and depth fix the cell sizes, and limits such as 40 are chosen against them;
        // changing either can leave too few node buffers for the reuse tests.
        m_Octree.SetRootScale(1.1f);  // a tight root: cells of 24 to 41 triangles at depth 3
        m_Octree.SetMaxDepth(4);
        m_Octree.Rebuild();
        m_Decomp.Initialize(&m_Mesh, &m_Octree);
        m_pAppender = new TaggingAppender();
        // The heap-made appender is passed with true and not deleted here, whereas a manager
        // living on the stack is passed with false further down. The fixture keeps the pointer to
        // read the call count.
        m_Decomp.SetBufferAppender(m_pAppender, true);
    }

    std::vector<IVertex3Buffer*> Active()
    {
        CollectBuffers collect;
        m_Decomp.ProcessActiveBuffers(collect);
        return collect.vBuffers;
    }

    // Triangle id -> (number of active buffers holding it, flag).
    std::map<unsigned, std::pair<int, bool>> Coverage()
    {
        std::map<unsigned, std::pair<int, bool>> result;
        for (IVertex3Buffer* pBuffer : Active()) {
            for (uint32_t i = 0; i < pBuffer->GetVertexCount(); ++i) {
                xgm::Vertex3f v;
                pBuffer->GetVertex(i, v);
                // A new ID starts at zero, so a triangle found in two buffers ends with a count of
                // 2 and the flag of the record read last.
                auto& entry = result[static_cast<unsigned>(v.vPosition.X())];
                ++entry.first;
                entry.second = v.vPosition.Y() != 0.0f;
            }
        }
        return result;
    }

    ::testing::AssertionResult EachTriangleOnce(unsigned nExpected)
    {
        // The map's size counts distinct IDs, so it reveals missing triangles but not repeated
        // ones. With 512 IDs of which one lies in two buffers, this test passes and the loop below
        // fails.
        const auto coverage = Coverage();
        if (coverage.size() != nExpected) {
            return ::testing::AssertionFailure() << coverage.size() << " triangles in buffers, expected " << nExpected;
        }
        for (const auto& entry : coverage) {
            if (entry.second.first != 1) {
                return ::testing::AssertionFailure() << "triangle " << entry.first << " in " << entry.second.first
                                                     << " buffers";
            }
        }
        return ::testing::AssertionSuccess();
    }

    xgm::VFTriangleMesh m_Mesh;
    IMeshOctree m_Octree;
    // Declared after the mesh and the octree it refers to, so it is destroyed before them.
    OctreeFaceDecomposition m_Decomp;
    TaggingAppender* m_pAppender = nullptr;
};

TEST_F(OctreeFaceDecompositionTest, NothingIsReportedBeforeTheFirstPass)
{
    EXPECT_TRUE(Active().empty());
    EXPECT_FALSE(m_Decomp.AreBuffersValid());
}

TEST_F(OctreeFaceDecompositionTest, AMeshBelowTheLimitGivesTheSharedAndTheRootBuffer)
{
    xgm::DebugOutputCapture capture;
    m_Decomp.ValidateBuffers();
    EXPECT_NE(capture.Text().find("[OctreeFaceDecomposition::ValidateBuffers] have 2 buffers, took "),
              std::string::npos)
        << capture.Text();
    const std::vector<IVertex3Buffer*> active = Active();
    ASSERT_EQ(active.size(), 2u);
    // The root's whole subtree is below the default limit, so its buffer takes all 512 triangles,
    // including those the root holds itself. The shared buffer stays active though empty, hence
    // two buffers.
    EXPECT_EQ(active[0]->GetVertexCount(), 0u);  // the shared buffer comes first
    EXPECT_EQ(active[1]->GetVertexCount(), 512u);
    EXPECT_TRUE(EachTriangleOnce(512));
}

TEST_F(OctreeFaceDecompositionTest, EveryTriangleLiesInExactlyOneBufferForEachLimit)
{
    const Node* pRoot = m_Octree.GetRoot();
    ASSERT_NE(pRoot, nullptr);
    ASSERT_EQ(pRoot->nSubtreeTris, 512u);
    // The values reach both ends: at 1 no subtree with triangles is below the limit, so everything
    // is shared; at 512 the root is just split; at 513 it fits in one buffer.
    for (uint32_t nLimit : {1u, 7u, 32u, 100u, 512u, 513u}) {
        SCOPED_TRACE(nLimit);
        m_Decomp.SetMaxTrianglesPerBuffer(nLimit);
        // No Invalidate is needed here, because a changed limit is enough to make the pass run
        // again.
        m_Decomp.ValidateBuffers();
        EXPECT_TRUE(EachTriangleOnce(512));
        // A node buffer holds one subtree below the limit.
        std::vector<const Node*> nodes;
        CollectNodes(pRoot, nodes);
        size_t nNodeBuffers = 0;
        for (const Node* pNode : nodes) {
            // False means look up only: a node without a buffer gives null instead of having one
            // created, which would spoil the count.
            IVertex3Buffer* pBuffer = m_Decomp.GetBufferManager()->GetBuffer(xgm::NodeBufferKey(pNode), false);
            if (pBuffer != nullptr) {
                ++nNodeBuffers;
                EXPECT_LT(pNode->nSubtreeTris, nLimit);
                EXPECT_EQ(pBuffer->GetVertexCount(), pNode->nSubtreeTris);
            }
        }
        // The one added is the shared buffer, which has no node. A full pass makes each active
        // buffer anew, so the number made must agree as well.
        EXPECT_EQ(nNodeBuffers + 1, Active().size());
        EXPECT_EQ(m_Decomp.GetLastBuffersMade(), static_cast<int>(Active().size()));
    }
}

TEST_F(OctreeFaceDecompositionTest, ANodeAtExactlyTheLimitIsSplitAndKeepsItsOwnTrianglesShared)
{
    m_Decomp.SetMaxTrianglesPerBuffer(512);  // the root's subtree count
    m_Decomp.ValidateBuffers();
    const Node* pRoot = m_Octree.GetRoot();
    EXPECT_EQ(m_Decomp.GetBufferManager()->GetBuffer(xgm::NodeBufferKey(pRoot), false), nullptr);
    const std::vector<IVertex3Buffer*> active = Active();
    ASSERT_FALSE(active.empty());
    // The limit is exclusive: 512 triangles are not below 512, so the root gets no buffer. Only
    // the triangles it holds itself go to the shared buffer; the rest are left to its descendants.
    EXPECT_EQ(active[0]->GetVertexCount(), pRoot->vTriangles.size());
    EXPECT_TRUE(EachTriangleOnce(512));
}

TEST_F(OctreeFaceDecompositionTest, ValidationRunsOnlyWhenInvalid)
{
    m_Decomp.ValidateBuffers();
    const std::vector<IVertex3Buffer*> first = Active();
    const int nCalls = m_pAppender->m_nCalls;
    {
        xgm::DebugOutputCapture capture;
        m_Decomp.ValidateBuffers();
        EXPECT_EQ(capture.Text(), "");
    }
    // An unchanged count shows that nothing was appended, which equal buffer pointers alone would
    // not prove.
    EXPECT_EQ(m_pAppender->m_nCalls, nCalls);
    EXPECT_EQ(Active(), first);

    // An empty set filters nothing out, yet setting it invalidates the buffers. The next pass
    // therefore appends all 512 triangles again, and the count goes from 512 to 1024.
    const xgm::BitSet none(0);
    m_Decomp.SetTriangleFilter(&none, true, false);
    EXPECT_FALSE(m_Decomp.AreBuffersValid());
    m_Decomp.ValidateBuffers();
    EXPECT_EQ(m_pAppender->m_nCalls, 2 * nCalls);
}

TEST_F(OctreeFaceDecompositionTest, AnUpdateAwayFromEveryCellRebuildsOnlyTheSharedBuffer)
{
    m_Decomp.SetMaxTrianglesPerBuffer(40);
    m_Decomp.ValidateBuffers();
    const std::vector<IVertex3Buffer*> before = Active();
    const int nNodeBuffers = static_cast<int>(before.size()) - 1;
    ASSERT_GT(nNodeBuffers, 2);
    std::vector<uint32_t> stamps;
    for (IVertex3Buffer* p : before) {
        stamps.push_back(p->GetTimestamp());
    }

    xgm::DebugOutputCapture capture;
    // The box lies far outside the grid, so no node buffer meets it. Rewriting in place is not
    // switched on here, and the shared buffer is filled again regardless.
    m_Decomp.UpdateBuffers(Wm4::AxisAlignedBox3f(100, 101, 100, 101, 100, 101));
    EXPECT_NE(capture.Text().find("[OctreeFaceDecomposition::UpdateBuffers] updated 1 buffers, skipped " +
                                  std::to_string(nNodeBuffers) + "\n"),
              std::string::npos)
        << capture.Text();
    const std::vector<IVertex3Buffer*> after = Active();
    ASSERT_EQ(after.size(), before.size());
    // Element 0 is skipped on both sides because the shared buffer is the one rebuilt. The order
    // of the others may change, hence a set.
    std::set<IVertex3Buffer*> kept(before.begin() + 1, before.end());
    for (size_t i = 1; i < after.size(); ++i) {
        EXPECT_EQ(kept.count(after[i]), 1u);
    }
    for (size_t i = 1; i < before.size(); ++i) {
        // The same pointer could hold rewritten records, so the timestamp has to be unchanged too.
        EXPECT_EQ(before[i]->GetTimestamp(), stamps[i]);
    }
    EXPECT_TRUE(EachTriangleOnce(512));
}

TEST_F(OctreeFaceDecompositionTest, AnUpdateRebuildsTheCellsItMeetsAndKeepsTheRest)
{
    m_Decomp.SetMaxTrianglesPerBuffer(40);
    m_Decomp.ValidateBuffers();
    const std::vector<IVertex3Buffer*> before = Active();
    std::map<IVertex3Buffer*, uint32_t> stamps;
    for (IVertex3Buffer* p : before) {
        stamps[p] = p->GetTimestamp();
    }
    // Move a corner vertex of the grid and report the box of the change.
    m_Mesh.SetVertex(0, Vector3f(0.0f, 0.0f, 0.5f));
    std::vector<unsigned> vTris;
    m_Mesh.GetVertexTriangles(0, vTris, false);
    // The moved triangles are filed before the update so that the pass sees their new cells. The
    // box reported next spans z from -0.1 to 0.6 and so takes in the corner both at its old height
    // 0 and at its new height 0.5.
    m_Octree.InsertTriangles(vTris);
    m_Decomp.UpdateBuffers(Wm4::AxisAlignedBox3f(-0.1f, 1.1f, -0.1f, 1.1f, -0.1f, 0.6f));
    EXPECT_TRUE(EachTriangleOnce(512));
    int nReused = 0;
    for (IVertex3Buffer* p : Active()) {
        auto it = stamps.find(p);
        // Reuse means the same buffer with the same stamp; a buffer that was released and handed
        // out again, or refilled, fails one of the two.
        if (it != stamps.end() && it->second == p->GetTimestamp()) {
            ++nReused;
        }
    }
    EXPECT_EQ(nReused, m_Decomp.GetLastBuffersReused());
    EXPECT_GT(nReused, 0);
    // The bound is the number of node buffers, so at least one of them must have been rebuilt.
    EXPECT_LT(nReused, static_cast<int>(before.size()) - 1);
}

// A stroke over the grid: boxes that walk across it, come back over cells
// already cut and end with an ordinary update and a full pass. Every triangle
// stays in exactly one buffer whatever the order, and the cells a box meets
// hold buffers under the smaller limit (leaves aside).
TEST_F(OctreeFaceDecompositionTest, UpdatesUnderASmallerLimitKeepEveryTriangleOnceWhereverTheBoxGoes)
{
    struct Step
    {
        float x0, x1, y0, y1;
        // The smaller limit for cells the box meets; 0 leaves the usual limit in force.
        uint32_t nRebuiltMax;
    };
    // The strokes cover a jump to a distant place, the same box twice before a wider one under a
    // tighter limit, a band across the grid followed by an ordinary update, and a return to cells
    // already cut.
    const std::vector<std::vector<Step>> strokes = {
        {{0.10f, 0.15f, 0.10f, 0.15f, 8}, {0.15f, 0.20f, 0.10f, 0.15f, 8}, {0.60f, 0.65f, 0.60f, 0.65f, 8}},
        {{0.40f, 0.45f, 0.40f, 0.45f, 8}, {0.40f, 0.45f, 0.40f, 0.45f, 8}, {0.45f, 0.60f, 0.40f, 0.45f, 4}},
        {{0.00f, 1.00f, 0.48f, 0.52f, 8}, {0.30f, 0.35f, 0.30f, 0.35f, 0}, {0.00f, 1.00f, 0.00f, 1.00f, 8}},
        {{0.20f, 0.25f, 0.70f, 0.75f, 8}, {0.20f, 0.25f, 0.70f, 0.75f, 0}, {0.20f, 0.25f, 0.70f, 0.75f, 8}},
    };
    for (size_t nStroke = 0; nStroke < strokes.size(); ++nStroke) {
        SCOPED_TRACE(nStroke);
        m_Decomp.SetMaxTrianglesPerBuffer(40);
        // Needed because the limit is 40 for each stroke: setting the same value again is not
        // relied on to force a pass, and each stroke should start from uncut cells.
        m_Decomp.Invalidate();
        m_Decomp.ValidateBuffers();
        for (const Step& step : strokes[nStroke]) {
            // Fractions of the grid's 16 x 16 side.
            const Wm4::AxisAlignedBox3f box(16 * step.x0, 16 * step.x1, 16 * step.y0, 16 * step.y1, -0.1f, 0.1f);
            // In the first step 0.10 to 0.15 becomes 1.6 to 2.4 in grid units, less than one grid
            // square wide.
            m_Decomp.UpdateBuffers(box, step.nRebuiltMax);
            ASSERT_TRUE(EachTriangleOnce(512));
            if (step.nRebuiltMax == 0) {
                continue;
            }
            std::vector<const Node*> nodes;
            CollectNodes(m_Octree.GetRoot(), nodes);
            for (const Node* pNode : nodes) {
                IVertex3Buffer* pBuffer = m_Decomp.GetBufferManager()->GetBuffer(xgm::NodeBufferKey(pNode), false);
                // The intervals are closed, so a cell that only touches the box counts as met.
                const bool bMeets = pNode->Bounds.Min[0] <= box.Max[0] && box.Min[0] <= pNode->Bounds.Max[0] &&
                                    pNode->Bounds.Min[1] <= box.Max[1] && box.Min[1] <= pNode->Bounds.Max[1] &&
                                    pNode->Bounds.Min[2] <= box.Max[2] && box.Min[2] <= pNode->Bounds.Max[2];
                // A node without children cannot be divided further, so it may keep a buffer at or
                // above the smaller limit; only inner nodes are held to it.
                if (pBuffer != nullptr && bMeets && pNode->pChildren.Mask() != 0) {
                    EXPECT_LT(pNode->nSubtreeTris, step.nRebuiltMax);
                }
            }
        }
        // An ordinary update over everything and a full pass join the cells again.
        m_Decomp.UpdateBuffers(Wm4::AxisAlignedBox3f(-0.1f, 16.1f, -0.1f, 16.1f, -0.1f, 0.1f));
        EXPECT_TRUE(EachTriangleOnce(512));
        m_Decomp.Invalidate();
        m_Decomp.ValidateBuffers();
        EXPECT_TRUE(EachTriangleOnce(512));
    }
}

// The point of the smaller limit: the same small change made again rebuilds
// fewer triangles than under the usual one.
TEST_F(OctreeFaceDecompositionTest, ARepeatedChangeRebuildsLessUnderTheSmallerLimit)
{
    const Wm4::AxisAlignedBox3f box(6.4f, 6.7f, 6.4f, 6.7f, -0.1f, 0.1f);
    auto rebuiltBySecondUpdate = [&](uint32_t nRebuiltMax) {
        m_Decomp.SetMaxTrianglesPerBuffer(100);
        m_Decomp.Invalidate();
        m_Decomp.ValidateBuffers();
        // The first update is not counted, because it still finds the large buffers of the full
        // pass and has to cut them. The second meets the cells as the first left them, and its
        // appends are the cost of repeating a change.
        m_Decomp.UpdateBuffers(box, nRebuiltMax);
        const int nBefore = m_pAppender->m_nCalls;
        m_Decomp.UpdateBuffers(box, nRebuiltMax);
        return m_pAppender->m_nCalls - nBefore;
    };
    const int nUsual = rebuiltBySecondUpdate(0);
    const int nSmaller = rebuiltBySecondUpdate(12);
    EXPECT_TRUE(EachTriangleOnce(512));
    EXPECT_LT(nSmaller, nUsual);
}

TEST_F(OctreeFaceDecompositionTest, FilteredTrianglesAreLeftOutOrFlagged)
{
    xgm::BitSet set(512);
    for (unsigned t = 0; t < 512; t += 3) {
        set.Set(t);
    }
    // IDs 0, 3, ... 510 make 171 members, so the cases expect 341, 512, 171 and 512 triangles.
    const size_t nInSet = set.CountSet();
    struct Case
    {
        // Triangles whose membership equals bFlagSet are the ones acted on: left out when bKeep is
        // false, otherwise kept and written with their flag raised.
        bool bFlagSet;
        bool bKeep;
        size_t nTaken;
        bool bSetFlagged;  // whether the set's triangles come out flagged (when taken)
    };
    const Case cases[] = {
        {true, false, 512 - nInSet, false},
        {true, true, 512, true},
        {false, false, nInSet, false},
        {false, true, 512, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.bFlagSet << c.bKeep);
        m_Decomp.SetMaxTrianglesPerBuffer(60);
        m_Decomp.SetTriangleFilter(&set, c.bFlagSet, c.bKeep);
        m_Decomp.ValidateBuffers();
        const auto coverage = Coverage();
        EXPECT_EQ(coverage.size(), c.nTaken);
        for (const auto& entry : coverage) {
            EXPECT_EQ(entry.second.first, 1);
            const bool bInSet = set.Get(entry.first);
            if (!c.bKeep) {
                EXPECT_FALSE(entry.second.second);
                // Whatever remains must have the opposite membership: with bFlagSet true only
                // triangles outside the set are left, with false only its members.
                EXPECT_EQ(bInSet, !c.bFlagSet);
            } else {
                EXPECT_EQ(entry.second.second, bInSet == c.bFlagSet);
            }
        }
    }
}

TEST_F(OctreeFaceDecompositionTest, ReleasingANodeReleasesExactlyItsBuffer)
{
    m_Decomp.SetMaxTrianglesPerBuffer(40);
    m_Decomp.ValidateBuffers();
    // Pick a node with a buffer and empty its subtree.
    std::vector<const Node*> nodes;
    CollectNodes(m_Octree.GetRoot(), nodes);
    const Node* pVictim = nullptr;
    // Takes the first node in tree order that has a buffer of its own. The root is excluded so
    // that other buffers remain to be compared.
    for (const Node* p : nodes) {
        if (p != m_Octree.GetRoot() && m_Decomp.GetBufferManager()->GetBuffer(xgm::NodeBufferKey(p), false)) {
            pVictim = p;
            break;
        }
    }
    ASSERT_NE(pVictim, nullptr);
    IVertex3Buffer* pVictimBuffer = m_Decomp.GetBufferManager()->GetBuffer(xgm::NodeBufferKey(pVictim), false);
    std::vector<unsigned> vTris;
    // The IDs must be gathered before the removal empties the subtree; they are also needed to
    // file the triangles again later.
    m_Octree.CollectSubtreeTriangles(pVictim, vTris);
    const size_t nBefore = Active().size();

    m_Octree.RemoveTriangles(vTris);
    // No update pass runs between this and the check: dropping the emptied nodes is what releases
    // the buffer.
    EXPECT_GT(m_Octree.Compact(false), 0);
    const std::vector<IVertex3Buffer*> after = Active();
    EXPECT_EQ(after.size(), nBefore - 1);
    for (IVertex3Buffer* p : after) {
        // Compares addresses only, as the victim's buffer has been released and must not be read.
        EXPECT_NE(p, pVictimBuffer);
    }
    EXPECT_TRUE(EachTriangleOnce(512 - static_cast<unsigned>(vTris.size())));

    // Filed again, the triangles come back with the next pass.
    m_Octree.InsertTriangles(vTris);
    m_Octree.Compact(false);
    // Filing alone does not fill buffers; the full pass has to be forced before the triangles show
    // up again.
    m_Decomp.Invalidate();
    m_Decomp.ValidateBuffers();
    EXPECT_TRUE(EachTriangleOnce(512));
}

TEST_F(OctreeFaceDecompositionTest, ARebuiltOctreeLeavesNoStaleNodeBuffers)
{
    m_Decomp.SetMaxTrianglesPerBuffer(40);
    m_Decomp.ValidateBuffers();
    m_Octree.Rebuild();  // every old node is announced before it is recycled
    // Only the shared buffer outlives the rebuild. The manager's own count is checked too, since a
    // buffer could be inactive and still be held.
    EXPECT_EQ(Active().size(), 1u);
    auto* pManager = dynamic_cast<xgm::InternalVertex3BufferManager*>(m_Decomp.GetBufferManager());
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetBufferCount(), 1u);
    // An update now rebuilds what it meets without reusing recycled addresses.
    m_Decomp.UpdateBuffers(Wm4::AxisAlignedBox3f(-1, 17, -1, 17, -1, 1));
    EXPECT_TRUE(EachTriangleOnce(512));
}

TEST_F(OctreeFaceDecompositionTest, AnEmptyMeshHasNoBuffers)
{
    m_Decomp.SetMaxTrianglesPerBuffer(40);
    m_Decomp.ValidateBuffers();
    ASSERT_GT(Active().size(), 1u);
    m_Mesh.Clear(false);
    // The mesh is set again so that the octree no longer files the cleared triangles. In an empty
    // tree even the shared buffer goes, unlike the empty but active one of a small mesh.
    m_Octree.SetMesh(&m_Mesh);
    m_Decomp.Invalidate();
    xgm::DebugOutputCapture capture;
    m_Decomp.ValidateBuffers();
    EXPECT_TRUE(Active().empty());
    EXPECT_NE(capture.Text().find("have 0 buffers"), std::string::npos) << capture.Text();
    auto* pManager = dynamic_cast<xgm::InternalVertex3BufferManager*>(m_Decomp.GetBufferManager());
    ASSERT_NE(pManager, nullptr);
    EXPECT_EQ(pManager->GetBufferCount(), 0u);
    m_Decomp.UpdateBuffers(Wm4::AxisAlignedBox3f(-1, 1, -1, 1, -1, 1));
    EXPECT_TRUE(Active().empty());
}

TEST_F(OctreeFaceDecompositionTest, AnInstalledManagerReceivesTheBuffers)
{
    m_Decomp.ValidateBuffers();
    xgm::InternalVertex3BufferManager external;
    // Switching managers empties the active list at once, so buffers of the former manager are not
    // reported. The new limit then causes a pass that fills the external one.
    m_Decomp.SetBufferManager(&external, false);
    EXPECT_TRUE(Active().empty());
    m_Decomp.SetMaxTrianglesPerBuffer(100);
    m_Decomp.ValidateBuffers();
    EXPECT_EQ(external.GetBufferCount(), Active().size());
    EXPECT_TRUE(EachTriangleOnce(512));
    m_Decomp.SetOctree(nullptr);  // the decomposition must not outlive its use of 'external'
    m_Decomp.SetBufferManager(nullptr, false);
}

TEST(InternalVertex3BufferTest, RecordsBoundsAndDefaults)
{
    xgm::InternalVertex3BufferManager manager;
    EXPECT_EQ(manager.GetBuffer(7, false), nullptr);
    IVertex3Buffer* pBuffer = manager.GetBuffer(7, true);
    ASSERT_NE(pBuffer, nullptr);
    // Asking again for an existing key returns the same buffer even with creation allowed.
    EXPECT_EQ(manager.GetBuffer(7, true), pBuffer);
    xgm::Vertex3f a;
    a.vPosition = Vector3f(1, -2, 3);
    a.vNormal = Vector3f(0, 1, 0);
    a.vColor = Wm4::Vector4f(0.5f, 0.25f, 1, 1);
    xgm::Vertex3f b = a;
    b.vPosition = Vector3f(-1, 2, 0);
    const xgm::Vertex3f both[2] = {a, b};
    const uint32_t nStamp = pBuffer->GetTimestamp();
    EXPECT_TRUE(pBuffer->AppendVertices(both, 2));
    EXPECT_EQ(pBuffer->GetVertexCount(), 2u);
    xgm::Vertex3f out;
    ASSERT_TRUE(pBuffer->GetVertex(0, out));
    EXPECT_EQ(out.vNormal, Vector3f(0, 1, 0));
    EXPECT_EQ(out.vColor, a.vColor);
    // Valid indices are 0 and 1; one past the end returns false.
    EXPECT_FALSE(pBuffer->GetVertex(2, out));
    const auto& box = static_cast<xgm::InternalVertex3Buffer*>(pBuffer)->GetBounds();
    // The box is taken over both records: the smallest x is -1 and the largest y is 2, both from
    // b.
    EXPECT_EQ(box.Min[0], -1.0f);
    EXPECT_EQ(box.Max[1], 2.0f);
    pBuffer->Clear();
    EXPECT_EQ(pBuffer->GetVertexCount(), 0u);
    EXPECT_NE(pBuffer->GetTimestamp(), nStamp);

    xgm::InternalVertex3Buffer plain;  // normals and colours off
    plain.AppendVertex(a);
    ASSERT_TRUE(plain.GetVertex(0, out));
    // With both attributes off, the given normal (0, 1, 0) and colour are not returned; reading
    // yields the fixed defaults, normal +z and opaque white.
    EXPECT_EQ(out.vNormal, Vector3f(0, 0, 1));
    EXPECT_EQ(out.vColor, Wm4::Vector4f(1, 1, 1, 1));

    EXPECT_TRUE(manager.ReleaseBuffer(7));
    // The key is gone after the first release, so a second one reports false.
    EXPECT_FALSE(manager.ReleaseBuffer(7));
}

TEST(InternalBufferAppenderTest, AppendsTheCornersInVertexOrder)
{
    xgm::VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);
    // Vertex 3 gets a colour of its own because triangle 1 uses it; a corner swapped or given the
    // wrong colour then shows up.
    mesh.SetVertexColor(3, Wm4::Vector4f(1, 0, 0, 1));
    xgm::InternalBufferAppender appender(&mesh);
    xgm::InternalVertex3BufferManager manager;
    IVertex3Buffer* pBuffer = manager.GetBuffer(1, true);
    appender.AppendTriangle(1, pBuffer, nullptr);  // (0, 3, 2)
    ASSERT_EQ(pBuffer->GetVertexCount(), 3u);
    // Corner j of the triangle must be record j of the buffer, so the order, and with it the
    // winding, is checked as well as the values.
    const unsigned* pTri = mesh.GetTriangle(1);
    for (uint32_t j = 0; j < 3; ++j) {
        xgm::Vertex3f v;
        pBuffer->GetVertex(j, v);
        Vector3f p;
        mesh.GetVertex(pTri[j], p);
        EXPECT_EQ(v.vPosition, p);
        Wm4::Vector4f c;
        mesh.GetVertexColor(pTri[j], c);
        EXPECT_EQ(v.vColor, c);
    }
}

}  // namespace

/*
 * Walks two mesh octrees together and marks the triangles of each mesh that cross the other. With
 * a jitter delta, the octree walk calls VisitNodePair and tests triangles as it goes. Otherwise
 * RunInBlocks lists the node pairs first, cuts the list into blocks of similar cost, and has
 * workers test them into bit sets of their own, which are merged at the end. Both routes go
 * through TestTriangle, and End turns the marked bits into the ordered hit sets. Begin has to run
 * before the blocks do, because the workers size their bit sets from the owner's.
 */
#include "Operators/IntrCurveTraversal.h"

#include <algorithm>
#include <unordered_map>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/ParallelJobs.h"

namespace xgm {

namespace {

using OctreeNode = IMeshOctree::OctreeNode;

// Whether pNode lies in the subtree of pTop (two nodes of one octree).
bool InSubtree(const OctreeNode* pNode, const OctreeNode* pTop)
{
    // Cell coordinates double with every level, so shifting by the depth difference gives the
    // ancestor's cell. A node at depth 5 with x cell 13 has 13 >> 2 = 3 at depth 3. Two nodes of
    // equal depth shift by 0, so a node counts as part of its own subtree.
    const int nShift = pNode->nDepth - pTop->nDepth;
    // A shallower node cannot lie below a deeper one, and a negative shift count would be
    // undefined.
    if (nShift < 0) {
        return false;
    }
    return (pNode->nCellX >> nShift) == pTop->nCellX && (pNode->nCellY >> nShift) == pTop->nCellY &&
           (pNode->nCellZ >> nShift) == pTop->nCellZ;
}

// A node pair of the walk and which of its two nodes' triangles are tested
// against the other node's subtree.
struct WalkPair
{
    const OctreeNode* pA = nullptr;
    const OctreeNode* pB = nullptr;
    bool bTestA = false;
    bool bTestB = false;
};

// Lists the walk's node pairs in visiting order. With bSkipRepeats, a node's
// triangles are left out of a pair whose other node lies below the node they
// were last tested against: the walk reaches such a pair by descending the
// other side, so every triangle below it was a candidate already.
class PairLister : public IMeshOctree::IIntersectionTraversal
{
public:
    explicit PairLister(bool bSkipRepeats) : m_bSkipRepeats(bSkipRepeats) {}

    bool VisitNodePair(const OctreeNode* pNodeA, const OctreeNode* pNodeB) override
    {
        WalkPair pair;
        pair.pA = pNodeA;
        pair.pB = pNodeB;
        // Fresh changes the anchor map, so the order of the conditions matters: a node without
        // triangles gets no anchor, and with repeats kept the map is not touched.
        pair.bTestA = !pNodeA->vTriangles.empty() && (!m_bSkipRepeats || Fresh(m_AnchorsA, pNodeA, pNodeB));
        pair.bTestB = !pNodeB->vTriangles.empty() && (!m_bSkipRepeats || Fresh(m_AnchorsB, pNodeB, pNodeA));
        if (pair.bTestA || pair.bTestB) {
            m_vPairs.push_back(pair);
        }
        return true;
    }

    std::vector<WalkPair> m_vPairs;

private:
    // Remembers per node the other node it was last tested against, and answers whether pOther is
    // outside that subtree. Say the anchor is cell (1,0,0) at depth 2: a visit with (2,0,0) at
    // depth 3 gives 2 >> 1 = 1 and is a repeat, while (4,0,0) gives 2, so it is fresh and becomes
    // the new anchor. The anchor stays at the upper node during repeats, so later siblings are
    // still recognised.
    static bool Fresh(std::unordered_map<const OctreeNode*, const OctreeNode*>& anchors, const OctreeNode* pOwn,
                      const OctreeNode* pOther)
    {
        auto it = anchors.find(pOwn);
        if (it == anchors.end()) {
            anchors.emplace(pOwn, pOther);
            return true;
        }
        if (InSubtree(pOther, it->second)) {
            return false;
        }
        it->second = pOther;
        return true;
    }

    bool m_bSkipRepeats;
    std::unordered_map<const OctreeNode*, const OctreeNode*> m_AnchorsA, m_AnchorsB;
};

// Blocks of consecutive walk pairs: each worker marks hits in bit sets of its
// own, each block gathers its segments in a list of its own; Finish ORs the
// bits and joins the lists in block order.
class IntrPairBlocksJob : public ISimpleBlockJob
{
public:
    struct WorkerData : public IBlockData
    {
        // Keeps its default of no retries and no random generator, so the block route never
        // jitters.
        IntrTrisTest test;
        BitSet bits1, bits2;
        std::set<unsigned> hits1, hits2;
        size_t nQueries = 0;
    };

    // The starts end with the total pair count, so n blocks need n + 1 entries.
    unsigned NumBlocks() override { return (unsigned)m_vBlockStarts.size() - 1; }
    void MakeBlockData(std::shared_ptr<IBlockData>& pData) override
    {
        auto pWorker = std::make_shared<WorkerData>();
        // Same size as the owner's bits, so an id lands in the bits or in the overflow set alike
        // for all workers and OrWith joins equal sizes.
        pWorker->bits1 = BitSet(m_pOwner->m_HitBits1.size());
        pWorker->bits2 = BitSet(m_pOwner->m_HitBits2.size());
        pData = pWorker;
    }
    void ProcessBlock(IBlockData* pData, unsigned nBlock) override
    {
        WorkerData& worker = *static_cast<WorkerData*>(pData);
        // The segment list belongs to the block and not to the worker: a worker may take several
        // blocks in whatever order, and the final order must not depend on that.
        worker.test.m_pSegments = m_vSegments.empty() ? nullptr : m_vSegments[nBlock];
        const IntrCurveTraversal& owner = *m_pOwner;
        for (size_t i = m_vBlockStarts[nBlock]; i < m_vBlockStarts[nBlock + 1]; ++i) {
            const WalkPair& pair = (*m_pPairs)[i];
            if (pair.bTestA) {
                for (unsigned tID : pair.pA->vTriangles) {
                    IntrCurveTraversal::TestTriangle(worker.test, owner.m_pMesh1, owner.m_pMesh2, owner.m_pOctree2,
                                                     pair.pB, tID, 0.0, worker.bits1, worker.bits2, worker.hits1,
                                                     worker.hits2, worker.nQueries, m_bMarksOnly);
                }
            }
            if (pair.bTestB) {
                for (unsigned tID : pair.pB->vTriangles) {
                    // The second mesh is now the query, so meshes, bits and sets swap places; the
                    // marks still end up with the mesh they belong to.
                    IntrCurveTraversal::TestTriangle(worker.test, owner.m_pMesh2, owner.m_pMesh1, owner.m_pOctree1,
                                                     pair.pA, tID, 0.0, worker.bits2, worker.bits1, worker.hits2,
                                                     worker.hits1, worker.nQueries, m_bMarksOnly);
                }
            }
        }
    }
    void Finish(std::vector<std::shared_ptr<IBlockData>>& vData) override
    {
        for (const std::shared_ptr<IBlockData>& pData : vData) {
            const WorkerData& worker = *static_cast<const WorkerData*>(pData.get());
            // A union does not depend on which worker found a hit, so the order of vData has no
            // effect on the sets or on the query sum.
            m_pOwner->m_HitBits1.OrWith(worker.bits1);
            m_pOwner->m_HitBits2.OrWith(worker.bits2);
            m_pOwner->m_Hits1.insert(worker.hits1.begin(), worker.hits1.end());
            m_pOwner->m_Hits2.insert(worker.hits2.begin(), worker.hits2.end());
            m_nQueries += worker.nQueries;
        }
        if (m_pOwner->m_pSegments) {
            // Block index order is the walk's order, which makes the joined list independent of
            // scheduling.
            for (const auto& pBlockSegments : m_vSegments) {
                m_pOwner->m_pSegments->insert(m_pOwner->m_pSegments->end(), pBlockSegments->begin(),
                                              pBlockSegments->end());
            }
        }
    }

    IntrCurveTraversal* m_pOwner = nullptr;
    const std::vector<WalkPair>* m_pPairs = nullptr;
    // Block b covers the pairs from entry b up to, but not including, entry b + 1.
    std::vector<size_t> m_vBlockStarts;
    std::vector<std::shared_ptr<std::vector<Wm4::Segment3f>>> m_vSegments;
    // Without segments the walk only marks: pairs of marked triangles are skipped.
    bool m_bMarksOnly = false;
    size_t m_nQueries = 0;
};

// Blocks of about equal numbers of triangles to test.
constexpr size_t kWalkBlocks = 256;

}  // namespace

IntrCurveTraversal::IntrCurveTraversal() = default;
IntrCurveTraversal::~IntrCurveTraversal() = default;

void IntrCurveTraversal::Run(const VFTriangleMesh* pMesh1, IMeshOctree* pOctree1, const VFTriangleMesh* pMesh2,
                             IMeshOctree* pOctree2)
{
    m_pMesh1 = pMesh1;
    m_pMesh2 = pMesh2;
    m_pOctree1 = pOctree1;
    m_pOctree2 = pOctree2;
    m_nTriangleQueries = 0;
    if (m_fRobustDelta > 0.0f) {
        // The jitter draws follow the order of the tests.
        pOctree1->DoIntersectionTraversal(*this, pOctree2);
    } else {
        RunInBlocks();
    }
}

void IntrCurveTraversal::RunInBlocks()
{
    // The same segments in the same order call for the same tests, repeats included.
    PairLister lister(!m_pSegments);
    m_pOctree1->DoIntersectionTraversal(lister, m_pOctree2);
    if (m_pOctree2 == nullptr || m_pOctree1->GetRoot() == nullptr || m_pOctree2->GetRoot() == nullptr) {
        return;
    }
    // Sizes the hit bits that MakeBlockData copies the size of, so it has to come before the job.
    Begin();
    const std::vector<WalkPair>& vPairs = lister.m_vPairs;
    IntrPairBlocksJob job;
    job.m_pOwner = this;
    job.m_pPairs = &vPairs;
    job.m_bMarksOnly = !m_pSegments;
    size_t nTotal = 0;
    std::vector<size_t> vCost(vPairs.size());
    for (size_t i = 0; i < vPairs.size(); ++i) {
        // A pair costs one for the visit plus the triangles it will test; a side that is not
        // tested adds nothing.
        vCost[i] = 1 + (vPairs[i].bTestA ? vPairs[i].pA->vTriangles.size() : 0) +
                   (vPairs[i].bTestB ? vPairs[i].pB->vTriangles.size() : 0);
        nTotal += vCost[i];
    }
    // Rounded up, so there are at most 256 blocks: a total cost of 1000 gives (1000 + 255) / 256 =
    // 4 per block. The lower bound of 1 covers an empty list.
    const size_t nPerBlock = std::max<size_t>(1, (nTotal + kWalkBlocks - 1) / kWalkBlocks);
    job.m_vBlockStarts.push_back(0);
    size_t nInBlock = 0;
    for (size_t i = 0; i < vPairs.size(); ++i) {
        nInBlock += vCost[i];
        // The last pair does not close a block, because the end entry below does and a second one
        // would add an empty block. With a target of 4 and final costs 3, 2, 4, the first two
        // pairs close a block at 5 and the third forms the last block.
        if (nInBlock >= nPerBlock && i + 1 < vPairs.size()) {
            job.m_vBlockStarts.push_back(i + 1);
            nInBlock = 0;
        }
    }
    job.m_vBlockStarts.push_back(vPairs.size());
    if (m_pSegments) {
        for (size_t b = 0; b + 1 < job.m_vBlockStarts.size(); ++b) {
            job.m_vSegments.push_back(std::make_shared<std::vector<Wm4::Segment3f>>());
        }
    }
    // Without pairs the starts are 0 and 0, one block with nothing in it, so the job is skipped;
    // End still runs.
    if (!vPairs.empty()) {
        if (m_pJobManager != nullptr) {
            m_pJobManager->RunJob(&job, nullptr);
        } else {
            TrivialParallelJobManager local;
            local.RunJob(&job, nullptr);
        }
    }
    m_nTriangleQueries = job.m_nQueries;
    End();
}

void IntrCurveTraversal::Begin()
{
    m_Hits1.clear();
    m_Hits2.clear();
    // One bit per id below the mesh's maximum; a missing mesh gets no bits, which sends its ids to
    // the set.
    m_HitBits1 = BitSet(m_pMesh1 != nullptr ? m_pMesh1->GetMaxTriangleID() : 0);
    m_HitBits2 = BitSet(m_pMesh2 != nullptr ? m_pMesh2->GetMaxTriangleID() : 0);
    m_TrisTest.m_pSegments = m_pSegments;
    m_TrisTest.m_pRandom = &m_Random;
    if (m_fRobustDelta > 0.0f) {
        m_Random.Seed(JitterSeed);
        m_TrisTest.m_fJitterDelta = m_fRobustDelta;
        m_TrisTest.m_nRetries = RobustRetries;
    } else {
        // Clears the jitter left by an earlier run of the same object with a delta.
        m_TrisTest.m_fJitterDelta = 0.0f;
        m_TrisTest.m_nRetries = 0;
    }
}

bool IntrCurveTraversal::End()
{
    // Ids past the bits (none for a mesh that did not grow during the walk)
    // went into the sets directly.
    auto fill = [](const BitSet& bits, std::set<unsigned>& hits) {
        for (size_t t = 0; t < bits.size(); ++t) {
            if (bits.Get(t)) {
                // Ids come in ascending order, so the end is normally the right hint and the
                // insertion takes constant time on average.
                hits.insert(hits.end(), (unsigned)t);
            }
        }
    };
    fill(m_HitBits1, m_Hits1);
    fill(m_HitBits2, m_Hits2);
    return true;
}

bool IntrCurveTraversal::VisitNodePair(const IMeshOctree::OctreeNode* pNodeA, const IMeshOctree::OctreeNode* pNodeB)
{
    for (unsigned tID : pNodeA->vTriangles) {
        ProcessTriangle(pNodeA, pNodeB, tID, true);
    }
    for (unsigned tID : pNodeB->vTriangles) {
        ProcessTriangle(pNodeA, pNodeB, tID, false);
    }
    return true;
}

bool IntrCurveTraversal::ProcessTriangle(const IMeshOctree::OctreeNode* pNodeA, const IMeshOctree::OctreeNode* pNodeB,
                                         unsigned tID, bool bFirst)
{
    const double dEnlarge = m_fRobustDelta > 0.0f ? (double)m_fRobustDelta : 0.0;
    if (bFirst) {
        return TestTriangle(m_TrisTest, m_pMesh1, m_pMesh2, m_pOctree2, pNodeB, tID, dEnlarge, m_HitBits1, m_HitBits2,
                            m_Hits1, m_Hits2, m_nTriangleQueries, false);
    }
    // A triangle of the second mesh searches the first octree below node A, with the roles of the
    // bits and sets exchanged.
    return TestTriangle(m_TrisTest, m_pMesh2, m_pMesh1, m_pOctree1, pNodeA, tID, dEnlarge, m_HitBits2, m_HitBits1,
                        m_Hits2, m_Hits1, m_nTriangleQueries, false);
}

bool IntrCurveTraversal::TestTriangle(IntrTrisTest& test, const VFTriangleMesh* pOwn, const VFTriangleMesh* pOther,
                                      IMeshOctree* pOtherOctree, const IMeshOctree::OctreeNode* pStart, unsigned tID,
                                      double dEnlarge, BitSet& ownBits, BitSet& otherBits,
                                      std::set<unsigned>& ownHits, std::set<unsigned>& otherHits,
                                      size_t& nQueries, bool bMarksOnly)
{
    // An id that is no triangle of its mesh is left out before it is counted as a query.
    if (!pOwn->IsTriangle(tID)) {
        return false;
    }
    ++nQueries;
    Wm4::Vector3d vTri[3];
    pOwn->GetTriVertices(tID, vTri);
    // The test object is reused from query to query and reads candidates from this mesh, which
    // changes with the side being tested.
    test.m_pMesh = pOther;
    test.SetQuery(vTri, dEnlarge);
    if (bMarksOnly) {
        test.m_pCandidateMarks = &otherBits;
        // These are the caller's own marks, so a worker skips a pair just when it has marked both
        // triangles itself. Nothing is lost in the merge, since those marks are in its bits.
        test.m_bQueryMarked = tID < ownBits.size() ? ownBits.Get(tID) : ownHits.count(tID) != 0;
    } else {
        test.m_pCandidateMarks = nullptr;
        test.m_bQueryMarked = false;
    }
    pOtherOctree->DoTriangleTraversal(test, pStart);
    if (test.m_vHits.empty()) {
        return false;
    }
    if (tID < ownBits.size()) {
        ownBits.Set(tID);
    } else {
        ownHits.insert(tID);
    }
    // Hits are marked on the other mesh as well, so one test of a pair serves both hit sets.
    for (unsigned u : test.m_vHits) {
        if (u < otherBits.size()) {
            otherBits.Set(u);
        } else {
            otherHits.insert(u);
        }
    }
    return true;
}

}  // namespace xgm

#pragma once
// Pair walk of two mesh octrees that finds the triangles of each mesh that
// intersect a triangle of the other: for every node pair the walk visits,
// each triangle filed in one node is tested against the other node's
// subtree (IntrTrisTest). Optionally gathers the crossing segments.
//
// With a robust delta above 0, query boxes grow by the delta and a missed
// candidate is retried with up to five jittered copies; the jitter generator
// is reseeded with 311371371 at the start of every walk, and the walk visits
// nodes and triangles in a fixed order, so two walks give the same hits.
//
// Without jitter, Run first lists the node pairs the walk visits (a cheap
// walk of boxes) and then tests their triangles in blocks of consecutive
// pairs, on the job manager's workers when one is lent: the hit sets are
// the same, and the segments are gathered per block and joined in the walk's
// order, so the list is the same too, whatever the worker count. Without a
// segment list, a node's triangles are tested against another node's subtree
// only where they were not already tested against an ancestor of it (the
// walk descends one side at a time and visits the other side's node again
// with every child): the same pairs, each tested once from that side; and a
// pair of triangles both marked already is not tested at all.

#include <memory>
#include <set>
#include <vector>

#include "Operators/IntrTrisTest.h"
#include "base/BitSet.h"
#include "platform/LegacyRandom.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Segment3.h"

namespace xgm {

class IParallelJobManager;
class VFTriangleMesh;

class IntrCurveTraversal : public IMeshOctree::IIntersectionTraversal
{
public:
    static constexpr uint32_t JitterSeed = 311371371u;
    static constexpr int RobustRetries = 5;

    IntrCurveTraversal();
    ~IntrCurveTraversal() override;

    void Begin() override;
    bool VisitNodePair(const IMeshOctree::OctreeNode* pNodeA, const IMeshOctree::OctreeNode* pNodeB) override;
    // Fills the hit sets from the hit bits, in ascending order.
    bool End() override;

    // Tests triangle tID (of the first mesh when bFirst) against the other
    // octree below the other node; true when it hit something.
    bool ProcessTriangle(const IMeshOctree::OctreeNode* pNodeA, const IMeshOctree::OctreeNode* pNodeB, unsigned tID,
                         bool bFirst);

    // Binds the meshes and octrees and runs the walk (the first octree's
    // intersection traversal against the second). With a robust delta the
    // walk tests the triangles as it goes, on the calling thread.
    void Run(const VFTriangleMesh* pMesh1, IMeshOctree* pOctree1, const VFTriangleMesh* pMesh2, IMeshOctree* pOctree2);

    const VFTriangleMesh* m_pMesh1 = nullptr;
    const VFTriangleMesh* m_pMesh2 = nullptr;
    IMeshOctree* m_pOctree1 = nullptr;
    IMeshOctree* m_pOctree2 = nullptr;
    // The walk marks the bits (a triangle of a dense overlap crosses many
    // others, and inserting each hit into a tree set was a fifth of a
    // boolean of near-coincident 200k solids); End() fills the sets once.
    std::set<unsigned> m_Hits1, m_Hits2;
    BitSet m_HitBits1, m_HitBits2;
    IntrTrisTest m_TrisTest;
    std::shared_ptr<std::vector<Wm4::Segment3f>> m_pSegments;
    float m_fRobustDelta = 0.0f;
    LegacyRandom m_Random;
    // Runs the blocks of triangle tests; null runs them on the calling thread.
    IParallelJobManager* m_pJobManager = nullptr;
    // Triangle queries the last Run made (one per triangle and node pair it
    // tested), for tests and diagnostics.
    size_t m_nTriangleQueries = 0;

    // One triangle of pOwn tested against the other octree below pStart;
    // marks it and its hits (bits, or the sets for ids past the bits) and
    // counts the query. With bMarksOnly (no segments, no jitter), once the
    // triangle is marked its marked candidates are not tested: the hit sets
    // are the same, only the hit list of the query is shorter.
    static bool TestTriangle(IntrTrisTest& test, const VFTriangleMesh* pOwn, const VFTriangleMesh* pOther,
                             IMeshOctree* pOtherOctree, const IMeshOctree::OctreeNode* pStart, unsigned tID,
                             double dEnlarge, BitSet& ownBits, BitSet& otherBits, std::set<unsigned>& ownHits,
                             std::set<unsigned>& otherHits, size_t& nQueries, bool bMarksOnly);

private:
    void RunInBlocks();
};

}  // namespace xgm

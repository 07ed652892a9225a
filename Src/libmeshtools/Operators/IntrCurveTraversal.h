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

#include <memory>
#include <set>
#include <vector>

#include "Operators/IntrTrisTest.h"
#include "base/BitSet.h"
#include "platform/LegacyRandom.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Segment3.h"

namespace xgm {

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
    // intersection traversal against the second).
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
};

}  // namespace xgm

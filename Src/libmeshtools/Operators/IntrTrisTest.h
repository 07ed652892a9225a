#pragma once
// Triangle walk of one octree with a query triangle: collects the visited
// mesh's triangles that intersect the query (coplanar overlaps included) and,
// when a segment list is attached, the segment where each pair crosses.
//
// With a jitter delta and a retry count, a candidate that the exact test
// misses is tested again (up to the retry count) with each of its nine
// coordinates moved by (r / 32767 - 0.5) x delta, r drawn from the owner's
// legacy generator, three draws per corner in corner order.

#include <memory>
#include <vector>

#include "spatial/IMeshOctree.h"
#include "wm4/Wm4Segment3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

class BitSet;
class LegacyRandom;
class VFTriangleMesh;

class IntrTrisTest : public IMeshOctree::ITriangleTraversal
{
public:
    IntrTrisTest();
    ~IntrTrisTest() override;

    // Empties the hit list.
    void Begin() override;
    bool VisitNode(const IMeshOctree::OctreeNode* /*pNode*/) override { return true; }
    void VisitTriangle(unsigned tID) override;

    // The query triangle (also stored in m_vTriangle) and its box grown by fEnlarge on every side.
    void SetQuery(const Wm4::Vector3d vTriangle[3], double fEnlarge);

    // Whether the two triangles intersect; with pSegment, and when the
    // intersection is a proper segment (two points), the segment in centre form.
    static bool IntersectTrianglePair(const Wm4::Vector3d vQuery[3], const Wm4::Vector3d vCandidate[3],
                                      Wm4::Segment3f* pSegment);

    const VFTriangleMesh* m_pMesh = nullptr;
    Wm4::Vector3d m_vBoxMin, m_vBoxMax;
    std::vector<unsigned> m_vHits;
    std::shared_ptr<std::vector<Wm4::Segment3f>> m_pSegments;
    Wm4::Segment3f m_LastSegment;
    float m_fJitterDelta = 0.0f;
    int m_nRetries = 0;
    LegacyRandom* m_pRandom = nullptr;
    // For a walk that only marks crossing triangles (no segments, no
    // jitter): the marks of the visited mesh's triangles, and whether the
    // query is marked. Once it is (set here at its first hit), a candidate
    // already marked is not tested: the pair would mark nothing new.
    const BitSet* m_pCandidateMarks = nullptr;
    bool m_bQueryMarked = false;
};

}  // namespace xgm

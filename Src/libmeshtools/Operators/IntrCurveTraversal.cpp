#include "Operators/IntrCurveTraversal.h"

#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

IntrCurveTraversal::IntrCurveTraversal() = default;
IntrCurveTraversal::~IntrCurveTraversal() = default;

void IntrCurveTraversal::Run(const VFTriangleMesh* pMesh1, IMeshOctree* pOctree1, const VFTriangleMesh* pMesh2,
                             IMeshOctree* pOctree2)
{
    m_pMesh1 = pMesh1;
    m_pMesh2 = pMesh2;
    m_pOctree1 = pOctree1;
    m_pOctree2 = pOctree2;
    pOctree1->DoIntersectionTraversal(*this, pOctree2);
}

void IntrCurveTraversal::Begin()
{
    m_Hits1.clear();
    m_Hits2.clear();
    m_HitBits1 = BitSet(m_pMesh1 != nullptr ? m_pMesh1->GetMaxTriangleID() : 0);
    m_HitBits2 = BitSet(m_pMesh2 != nullptr ? m_pMesh2->GetMaxTriangleID() : 0);
    m_TrisTest.m_pSegments = m_pSegments;
    m_TrisTest.m_pRandom = &m_Random;
    if (m_fRobustDelta > 0.0f) {
        m_Random.Seed(JitterSeed);
        m_TrisTest.m_fJitterDelta = m_fRobustDelta;
        m_TrisTest.m_nRetries = RobustRetries;
    } else {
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
    const VFTriangleMesh* pOwn = bFirst ? m_pMesh1 : m_pMesh2;
    const VFTriangleMesh* pOther = bFirst ? m_pMesh2 : m_pMesh1;
    IMeshOctree* pOtherOctree = bFirst ? m_pOctree2 : m_pOctree1;
    if (!pOwn->IsTriangle(tID)) {
        return false;
    }
    Wm4::Vector3d vTri[3];
    pOwn->GetTriVertices(tID, vTri);
    m_TrisTest.m_pMesh = pOther;
    m_TrisTest.SetQuery(vTri, m_fRobustDelta > 0.0f ? (double)m_fRobustDelta : 0.0);
    pOtherOctree->DoTriangleTraversal(m_TrisTest, bFirst ? pNodeB : pNodeA);
    if (m_TrisTest.m_vHits.empty()) {
        return false;
    }
    std::set<unsigned>& ownHits = bFirst ? m_Hits1 : m_Hits2;
    std::set<unsigned>& otherHits = bFirst ? m_Hits2 : m_Hits1;
    BitSet& ownBits = bFirst ? m_HitBits1 : m_HitBits2;
    BitSet& otherBits = bFirst ? m_HitBits2 : m_HitBits1;
    if (tID < ownBits.size()) {
        ownBits.Set(tID);
    } else {
        ownHits.insert(tID);
    }
    for (unsigned u : m_TrisTest.m_vHits) {
        if (u < otherBits.size()) {
            otherBits.Set(u);
        } else {
            otherHits.insert(u);
        }
    }
    return true;
}

}  // namespace xgm

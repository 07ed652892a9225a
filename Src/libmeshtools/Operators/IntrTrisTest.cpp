/*
 * Tests one query triangle against the candidates an octree walk hands over. SetQuery stores the
 * triangle and its box, then VisitTriangle rejects by box, skips pairs that would mark nothing
 * new, runs the exact test and, if allowed, retries with jitter. Hits gather in m_vHits, and
 * crossing segments go to the attached list.
 */
#include "Operators/IntrTrisTest.h"

#include <cmath>

#include "base/BitSet.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/LegacyRandom.h"
#include "wm4/Wm4IntrTriangle3Triangle3.h"

namespace xgm {

IntrTrisTest::IntrTrisTest() = default;
IntrTrisTest::~IntrTrisTest() = default;

void IntrTrisTest::Begin()
{
    m_vHits.clear();
}

void IntrTrisTest::SetQuery(const Wm4::Vector3d vTriangle[3], double fEnlarge)
{
    for (int j = 0; j < 3; ++j) {
        m_vTriangle[j] = vTriangle[j];
    }
    for (int k = 0; k < 3; ++k) {
        // Jitter moves a coordinate by at most half the delta, so a box grown by the full delta
        // still admits candidates that a retry could bring into contact.
        m_vBoxMin[k] = std::fmin(vTriangle[0][k], std::fmin(vTriangle[1][k], vTriangle[2][k])) - fEnlarge;
        m_vBoxMax[k] = std::fmax(vTriangle[0][k], std::fmax(vTriangle[1][k], vTriangle[2][k])) + fEnlarge;
    }
}

bool IntrTrisTest::IntersectTrianglePair(const Wm4::Vector3d vQuery[3], const Wm4::Vector3d vCandidate[3],
                                         Wm4::Segment3f* pSegment)
{
    const Wm4::Triangle3d kQuery(vQuery), kCandidate(vCandidate);
    Wm4::IntrTriangle3Triangle3d query(kQuery, kCandidate);
    query.ReportCoplanarIntersections = true;
    const bool bFound = query.Find();
    // Coplanar overlaps and single-point contacts still return true, but leave pSegment as it was.
    if (bFound && pSegment != nullptr && !query.IsCoplanar() && query.GetQuantity() == 2) {
        const Wm4::Vector3d& p0 = query.GetPoint(0);
        const Wm4::Vector3d& p1 = query.GetPoint(1);
        Wm4::Vector3d vDir = p1 - p0;
        const double dLength = vDir.Length();
        // Coincident end points keep a zero direction instead of dividing by zero; their extent of
        // 0 keeps them off the segment list.
        if (dLength > 0.0) {
            vDir /= dLength;
        }
        const Wm4::Vector3d vCenter = (p0 + p1) * 0.5;
        pSegment->Origin = Wm4::Vector3f((float)vCenter[0], (float)vCenter[1], (float)vCenter[2]);
        pSegment->Direction = Wm4::Vector3f((float)vDir[0], (float)vDir[1], (float)vDir[2]);
        pSegment->Extent = (float)(dLength * 0.5);
    }
    return bFound;
}

void IntrTrisTest::VisitTriangle(unsigned tID)
{
    Wm4::Vector3d vCandidate[3];
    m_pMesh->GetTriVertices(tID, vCandidate);
    for (int k = 0; k < 3; ++k) {
        const double dMin = std::fmin(vCandidate[0][k], std::fmin(vCandidate[1][k], vCandidate[2][k]));
        const double dMax = std::fmax(vCandidate[0][k], std::fmax(vCandidate[1][k], vCandidate[2][k]));
        // Strict comparisons, so boxes that merely touch go on to the exact test.
        if (dMin > m_vBoxMax[k] || m_vBoxMin[k] > dMax) {
            return;
        }
    }
    if (m_bQueryMarked && m_pCandidateMarks != nullptr && tID < m_pCandidateMarks->size() &&
        m_pCandidateMarks->Get(tID)) {
        return;
    }
    Wm4::Segment3f* pSegment = m_pSegments ? &m_LastSegment : nullptr;
    // Reset per candidate, since a hit without a proper segment would otherwise add the previous
    // pair's segment again.
    m_LastSegment = Wm4::Segment3f();
    bool bHit = IntersectTrianglePair(m_vTriangle, vCandidate, pSegment);
    for (int nTry = 0; !bHit && nTry < m_nRetries && m_pRandom != nullptr; ++nTry) {
        Wm4::Vector3d vJittered[3];
        for (int j = 0; j < 3; ++j) {
            for (int k = 0; k < 3; ++k) {
                // The draw maps to -0.5 to 0.5: with a delta of 0.01 a coordinate moves by at most
                // 0.005. Each retry starts from the original candidate, so offsets do not add up.
                const double dUnit = (double)m_pRandom->Next() / (double)LegacyRandom::Max;
                vJittered[j][k] = vCandidate[j][k] + (dUnit - 0.5) * (double)m_fJitterDelta;
            }
        }
        bHit = IntersectTrianglePair(m_vTriangle, vJittered, pSegment);
    }
    if (bHit) {
        if (m_pSegments && m_LastSegment.Extent > 0.0f) {
            m_pSegments->push_back(m_LastSegment);
        }
        m_vHits.push_back(tID);
        m_bQueryMarked = m_pCandidateMarks != nullptr;
    }
}

}  // namespace xgm

#pragma once
// The remesher's steps (split, collapse, tip collapse, flip, smooth) on a hole
// patch held in a HolePatchMesh, with the settings the hole filler gives the
// general remesher (MeshRefinement): the whole patch as the region, a fixed
// boundary, the plain collapse test, smoothing factor 1, border slivers
// refused, cubic split points, shape flips. Each step makes the same edits in
// the same order as MeshRefinement::RefineStep does on a VFTriangleMesh, so
// the patch comes out the same; it only saves the general mesh's and the
// general remesher's bookkeeping. Its lists are kept from one patch to the next.
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class HolePatchMesh;

class HolePatchRemesher
{
public:
    void SetEdgeLengthRange(float fMin, float fMax)
    {
        m_fMinEdgeLength = fMin;
        m_fMaxEdgeLength = fMax;
    }
    // One step of the remesher over every triangle of the patch.
    void RefineStep(HolePatchMesh& mesh);

private:
    struct SplitCandidate
    {
        unsigned a = 0;
        unsigned b = 0;
        float fKey = 0.0f;
    };

    void SplitPass();
    bool ShouldSplit(unsigned a, unsigned b, SplitCandidate& out) const;
    void SplitEdge(const SplitCandidate& candidate);
    void CollapsePass();
    bool CollapseTest(unsigned tID, unsigned& a, unsigned& b) const;
    void CollapseEdge(unsigned a, unsigned b);
    bool CollapseFreezesBorderTriangle(unsigned vKeep, unsigned vMove) const;
    void TipCollapsePass();
    void FlipPass();
    bool FlipCandidate(unsigned tID, unsigned& eID) const;
    void SmoothPass();
    bool MoveMakesBorderSliver(unsigned v, const Wm4::Vector3f& p) const;
    void CubicPoint(unsigned a, unsigned b, Wm4::Vector3f& p, Wm4::Vector3f& n) const;

    HolePatchMesh* m_pMesh = nullptr;
    float m_fMinEdgeLength = 0.0f;
    float m_fMaxEdgeLength = 0.0f;
    std::vector<unsigned> m_vWorkList, m_vMerged;
    std::vector<SplitCandidate> m_vQueue;
    std::vector<unsigned> m_vCandidates, m_vBatch, m_vTouched, m_vVertices;
    std::vector<Wm4::Vector3f> m_vSmoothed;
};

}  // namespace xgm

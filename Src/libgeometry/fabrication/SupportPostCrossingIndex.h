#pragma once
// The inner post segments of a support post graph sorted into height slabs,
// so that the crossings of the posts with the horizontal plane through a
// point are found without walking every edge. A query gives exactly what
// SupportPostGraph::FindPostCrossings gives for the graph as it was when the
// index was built: the same crossings, bit for bit, in edge order.
//
// Built once, then read only: several threads may query one index.

#include <cstdint>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace xgm {

class SupportPostGraph;

class SupportPostCrossingIndex
{
public:
    /// Indexes the graph's inner post segments (upper end with parents, lower
    /// end with a next node) with heights along the unit up axis, in slabs of
    /// about the given height (made taller when there would be far more slabs
    /// than segments).
    void Build(SupportPostGraph& graph, const Wm4::Vector3f& vUp, float fSlabHeight);
    /// Appends the crossings closer than the radius to the point.
    void FindPostCrossings(const Wm4::Vector3f& vPoint, std::vector<Wm4::Vector3f>& vOut, float fRadius) const;

private:
    struct Segment
    {
        Wm4::Vector3f vFrom;
        Wm4::Vector3f vTo;
        float fFrom;
        float fTo;
    };
    // The slab of a height; -1 below the first, the slab count above the last.
    int64_t SlabOf(float fHeight) const;

    Wm4::Vector3f m_vUp = Wm4::Vector3f(0.0f, 1.0f, 0.0f);
    float m_fBase = 0.0f;
    float m_fSlabHeight = 1.0f;
    std::vector<Segment> m_vSegments;
    // Segment indices of each slab in edge order: slab k's are
    // m_vEntries[m_vStarts[k] .. m_vStarts[k + 1]).
    std::vector<uint32_t> m_vStarts;
    std::vector<uint32_t> m_vEntries;
};

}  // namespace xgm

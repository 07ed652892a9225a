/*
 * Sorts the inner segments of a post graph into horizontal slabs, so that a query tests just the
 * segments listed for the slab of its point. Build copies the end positions, picks a slab height
 * that bounds memory, then fills one flat index array by counting sort; later edits of the graph
 * need a new Build. SlabOf serves both building and querying, which is what makes a segment turn
 * up in the slab a query looks in.
 */
#include "fabrication/SupportPostCrossingIndex.h"

#include <algorithm>
#include <cmath>

#include "fabrication/SupportPostGraph.h"

namespace xgm {

int64_t SupportPostCrossingIndex::SlabOf(float fHeight) const
{
    const int64_t nSlabs = static_cast<int64_t>(m_vStarts.size()) - 1;
    const float f = std::floor((fHeight - m_fBase) / m_fSlabHeight);
    // The negated comparisons also catch a height that is not a number, and both range tests come
    // before the cast because converting an out-of-range float to an integer is undefined.
    if (!(f >= 0.0f)) {
        return -1;
    }
    if (!(f < static_cast<float>(nSlabs))) {
        return nSlabs;
    }
    return static_cast<int64_t>(f);
}

void SupportPostCrossingIndex::Build(SupportPostGraph& graph, const Wm4::Vector3f& vUp, float fSlabHeight)
{
    m_vUp = vUp;
    m_vSegments.clear();
    m_vStarts.assign(1, 0);
    m_vEntries.clear();
    // The segments a query can meet: those that run downward (or level).
    float fLow = 0.0f, fHigh = 0.0f;
    for (const SupportPostGraph::Edge& edge : graph.vEdges) {
        if (edge.hFrom->vParents.empty() || edge.hTo->hNext == graph.None()) {
            continue;
        }
        Segment s{edge.hFrom->vPosition, edge.hTo->vPosition, 0.0f, 0.0f};
        s.fFrom = s.vFrom.Dot(vUp);
        s.fTo = s.vTo.Dot(vUp);
        // Upward segments could never bracket a point in the query, and a height that is not
        // finite would spoil the range below. Level segments stay.
        if (!(s.fTo <= s.fFrom) || !std::isfinite(s.fFrom) || !std::isfinite(s.fTo)) {
            continue;
        }
        fLow = m_vSegments.empty() ? s.fTo : std::min(fLow, s.fTo);
        fHigh = m_vSegments.empty() ? s.fFrom : std::max(fHigh, s.fFrom);
        m_vSegments.push_back(s);
    }
    if (m_vSegments.empty()) {
        return;
    }
    // Slabs: at most a few per segment over the whole range, and a bounded
    // number of entries (taller slabs when long segments would fill too many).
    const double dRange = static_cast<double>(fHigh) - static_cast<double>(fLow);
    const double dMaxSlabs = 4.0 * static_cast<double>(m_vSegments.size()) + 1.0;
    const double dMaxEntries = 16.0 * static_cast<double>(m_vSegments.size()) + 1024.0;
    double dSlab = (fSlabHeight > 0.0f && std::isfinite(fSlabHeight)) ? fSlabHeight : dRange + 1.0;
    // Ten segments over a height of 100 allow 41 slabs, so a slab is at least about 2.44 high
    // whatever height was asked for.
    dSlab = std::max(dSlab, dRange / dMaxSlabs);
    m_fBase = fLow;
    int64_t nSlabs = 0;
    for (;;) {
        m_fSlabHeight = std::max(static_cast<float>(dSlab), 1e-30f);
        // The extra slabs keep the topmost height inside despite rounding: a range of 10 in slabs
        // of 2.5 gives 6, and the top falls into slab 4.
        nSlabs = static_cast<int64_t>(std::floor(dRange / static_cast<double>(m_fSlabHeight) * (1.0 + 1e-6))) + 2;
        // SlabOf takes the slab count from the size of m_vStarts, so the array is resized before
        // any height is looked up.
        m_vStarts.assign(static_cast<size_t>(nSlabs) + 1, 0);
        double dEntries = 0.0;
        for (const Segment& seg : m_vSegments) {
            dEntries += static_cast<double>(std::min<int64_t>(nSlabs - 1, SlabOf(seg.fFrom)) -
                                            std::max<int64_t>(0, SlabOf(seg.fTo)) + 1);
        }
        // Doubling the height roughly halves the entries of long segments; the test for two slabs
        // ends the loop in any case.
        if (dEntries <= dMaxEntries || nSlabs <= 2) {
            break;
        }
        dSlab = 2.0 * static_cast<double>(m_fSlabHeight);
    }
    // Counts, then the entries of each slab in segment (edge) order.
    const auto range = [&](const Segment& seg, int64_t& s0, int64_t& s1) {
        s0 = std::max<int64_t>(0, SlabOf(seg.fTo));
        s1 = std::min<int64_t>(nSlabs - 1, SlabOf(seg.fFrom));
    };
    for (const Segment& seg : m_vSegments) {
        int64_t s0 = 0, s1 = 0;
        range(seg, s0, s1);
        for (int64_t k = s0; k <= s1; ++k) {
            // Counting one place further on lets the running sum turn counts into starts: 2, 0, 3
            // become 0, 2, 2, 5.
            ++m_vStarts[static_cast<size_t>(k) + 1];
        }
    }
    for (size_t k = 1; k < m_vStarts.size(); ++k) {
        m_vStarts[k] += m_vStarts[k - 1];
    }
    m_vEntries.resize(m_vStarts.back());
    // Write positions advance in a copy, since m_vStarts must keep the slab bounds for queries.
    std::vector<uint32_t> vFill(m_vStarts.begin(), m_vStarts.end() - 1);
    for (uint32_t i = 0; i < m_vSegments.size(); ++i) {
        int64_t s0 = 0, s1 = 0;
        range(m_vSegments[i], s0, s1);
        for (int64_t k = s0; k <= s1; ++k) {
            m_vEntries[vFill[static_cast<size_t>(k)]++] = i;
        }
    }
}

void SupportPostCrossingIndex::FindPostCrossings(const Wm4::Vector3f& vPoint, std::vector<Wm4::Vector3f>& vOut,
                                                 float fRadius) const
{
    if (m_vSegments.empty()) {
        return;
    }
    // Rounding is monotonic, so a segment whose heights bracket the point's
    // lies in the point's slab.
    const float fPoint = vPoint.Dot(m_vUp);
    const int64_t k = SlabOf(fPoint);
    if (k < 0 || k + 1 >= static_cast<int64_t>(m_vStarts.size())) {
        return;
    }
    for (uint32_t n = m_vStarts[static_cast<size_t>(k)]; n < m_vStarts[static_cast<size_t>(k) + 1]; ++n) {
        const Segment& s = m_vSegments[m_vEntries[n]];
        if (!(fPoint <= s.fFrom && fPoint >= s.fTo)) {
            continue;
        }
        Wm4::Vector3f vCrossing;
        // Taking the ends exactly avoids rounding, and a level segment ends here before the
        // division below could be by zero.
        if (fPoint == s.fFrom) {
            vCrossing = s.vFrom;
        } else if (fPoint == s.fTo) {
            vCrossing = s.vTo;
        } else {
            const float t = (s.fFrom - fPoint) / (s.fFrom - s.fTo);
            vCrossing = s.vFrom + (s.vTo - s.vFrom) * t;
        }
        if ((vCrossing - vPoint).Length() < fRadius) {
            vOut.push_back(vCrossing);
        }
    }
}

}  // namespace xgm

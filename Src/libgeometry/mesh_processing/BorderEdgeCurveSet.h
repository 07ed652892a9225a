#pragma once
// Face-group border curves shared between an owner (who fills them from the
// edges between two face groups) and the boundary merge (which snaps border
// vertices onto them). A curve is the polyline of segments between group A
// and group B (A < B); the set maps (A, B) to its curve.

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "wm4/Wm4Segment3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {

struct BorderEdgeCurve
{
    unsigned nGroupA = 0;
    unsigned nGroupB = 0;
    std::vector<Wm4::Segment3f> vSegments;
};

class BorderEdgeCurveSet
{
public:
    // Appends the segment p0-p1 to the curve of (min(a, b), max(a, b)),
    // creating the curve on first use.
    void AddSegment(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, unsigned a, unsigned b);
    // q = the point of the (a, b) curve nearest to p (p itself when there is
    // no such curve). True when a curve with at least one segment was found.
    bool FindNearestPoint(const Wm4::Vector3f& p, unsigned a, unsigned b, Wm4::Vector3f& q) const;

    const std::map<std::pair<unsigned, unsigned>, std::shared_ptr<BorderEdgeCurve>>& Curves() const
    {
        return m_Curves;
    }

private:
    std::map<std::pair<unsigned, unsigned>, std::shared_ptr<BorderEdgeCurve>> m_Curves;
};

// q = the point nearest to p over all segments (a later segment replaces the
// best one only when strictly closer); unchanged when the list is empty.
void FindNearestPointOnSegments(const std::vector<Wm4::Segment3f>& vSegments, const Wm4::Vector3f& p,
                                Wm4::Vector3f& q);

}  // namespace xgm

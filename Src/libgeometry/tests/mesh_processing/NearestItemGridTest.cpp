// The nearest-item grid against a scan of all items in order: the same index
// and the same distance for points near and far, on ties, on loops with
// repeated points, for a point that is not a number and for too few items to
// grid.

#include "mesh_processing/NearestItemGrid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "wm4/Wm4DistVector3Segment3.h"
#include "wm4/Wm4Segment3.h"

namespace {

using V3f = Wm4::Vector3f;
using xgm::NearestItemGrid;

// The scan the grid stands in for: the first item of least distance.
template <class Distance>
long Scan(size_t nItems, Distance&& fDistance, float& fBest)
{
    fBest = std::numeric_limits<float>::max();
    long nBest = -1;
    for (size_t i = 0; i < nItems; ++i) {
        const float f = fDistance(i);
        if (f < fBest) {
            fBest = f;
            nBest = static_cast<long>(i);
        }
    }
    return nBest;
}

struct LoopCase
{
    const char* pName;
    std::vector<V3f> vPoints;
};

// A closed loop of n points on a circle of radius r, tilted, centred at c.
std::vector<V3f> Circle(int n, float r, const V3f& c)
{
    std::vector<V3f> v;
    for (int i = 0; i < n; ++i) {
        const float a = 6.2831853f * float(i) / float(n);
        v.push_back(c + V3f(r * std::cos(a), r * std::sin(a) * 0.8f, r * std::sin(a) * 0.6f));
    }
    return v;
}

std::vector<V3f> Probes(const std::vector<V3f>& vItems, std::mt19937& rng)
{
    std::uniform_real_distribution<float> spread(-3.0f, 3.0f), small(-0.01f, 0.01f);
    std::vector<V3f> v;
    for (int i = 0; i < 300; ++i) {
        v.push_back(V3f(spread(rng), spread(rng), spread(rng)));
    }
    for (size_t i = 0; i < vItems.size(); i += 3) {
        v.push_back(vItems[i]);
        v.push_back(vItems[i] + V3f(small(rng), small(rng), small(rng)));
        if (i + 1 < vItems.size()) {
            v.push_back((vItems[i] + vItems[i + 1]) * 0.5f);  // equally far from two items
        }
    }
    v.push_back(V3f(40.0f, -25.0f, 3.0f));  // far outside the grid
    v.push_back(V3f(0.0f, 0.0f, 0.0f));     // the centre: every item about as near
    return v;
}

TEST(NearestItemGridTest, PointsFindWhatAScanInOrderFinds)
{
    std::vector<V3f> vRepeated = Circle(200, 1.0f, V3f(0.2f, -0.1f, 0.3f));
    for (int i = 0; i < 40; ++i) {
        vRepeated.push_back(vRepeated[size_t(i) * 5]);  // the same points again, later in the list
    }
    std::vector<V3f> vTwoLoops = Circle(150, 1.0f, V3f(0, 0, 0));
    for (const V3f& p : Circle(150, 1.0f, V3f(0, 0, 0.002f))) {
        vTwoLoops.push_back(p);  // a partner loop almost on top of the first
    }
    std::vector<V3f> vLine;
    for (int i = 0; i < 500; ++i) {
        vLine.push_back(V3f(0.004f * float(i), 0.0f, 0.0f));  // a flat, thin box
    }
    const LoopCase cases[] = {
        {"circle of 60", Circle(60, 1.0f, V3f(0, 0, 0))},
        {"circle of 2000", Circle(2000, 1.5f, V3f(1, 2, -1))},
        {"circle with repeated points", vRepeated},
        {"two loops a hair apart", vTwoLoops},
        {"straight run", vLine},
        {"too few to grid", Circle(10, 1.0f, V3f(0, 0, 0))},
    };
    std::mt19937 rng(7);
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(c.pName);
        NearestItemGrid grid;
        grid.Build(c.vPoints, c.vPoints, 0.01f);
        for (const V3f& p : Probes(c.vPoints, rng)) {
            const auto fDistance = [&](size_t i) { return (c.vPoints[i] - p).SquaredLength(); };
            float fScan, fGrid;
            const long nScan = Scan(c.vPoints.size(), fDistance, fScan);
            const long nGrid = grid.Find(p, fDistance, fGrid);
            ASSERT_EQ(nGrid, nScan) << p[0] << " " << p[1] << " " << p[2];
            ASSERT_EQ(fGrid, fScan);
        }
    }
}

TEST(NearestItemGridTest, SegmentsFindWhatAScanInOrderFinds)
{
    const std::vector<V3f> vCorners = Circle(400, 1.0f, V3f(0.5f, 0.0f, -0.25f));
    std::vector<Wm4::Segment3f> vSegments;
    std::vector<V3f> vLow, vHigh;
    for (size_t i = 0; i < vCorners.size(); ++i) {
        const V3f a = vCorners[i], b = vCorners[(i + 1) % vCorners.size()];
        V3f d = b - a;
        const float fLength = d.Normalize();
        vSegments.push_back(Wm4::Segment3f((a + b) * 0.5f, d, fLength * 0.5f));
        const V3f e0 = vSegments.back().Origin - vSegments.back().Extent * d;
        const V3f e1 = vSegments.back().Origin + vSegments.back().Extent * d;
        vLow.emplace_back(std::min(e0[0], e1[0]), std::min(e0[1], e1[1]), std::min(e0[2], e1[2]));
        vHigh.emplace_back(std::max(e0[0], e1[0]), std::max(e0[1], e1[1]), std::max(e0[2], e1[2]));
    }
    NearestItemGrid grid;
    grid.Build(vLow, vHigh, 2.0f * vSegments[0].Extent);
    std::mt19937 rng(11);
    for (const V3f& p : Probes(vCorners, rng)) {
        const auto fDistance = [&](size_t i) {
            Wm4::DistVector3Segment3f dist(p, vSegments[i]);
            dist.Get();
            return (dist.GetClosestPoint1() - p).SquaredLength();
        };
        float fScan, fGrid;
        const long nScan = Scan(vSegments.size(), fDistance, fScan);
        const long nGrid = grid.Find(p, fDistance, fGrid);
        ASSERT_EQ(nGrid, nScan) << p[0] << " " << p[1] << " " << p[2];
        ASSERT_EQ(fGrid, fScan);
    }
}

TEST(NearestItemGridTest, APointThatIsNotANumberFindsNothingAsTheScan)
{
    const std::vector<V3f> vPoints = Circle(100, 1.0f, V3f(0, 0, 0));
    NearestItemGrid grid;
    grid.Build(vPoints, vPoints, 0.05f);
    const V3f p(std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f);
    float fBest;
    EXPECT_EQ(grid.Find(p, [&](size_t i) { return (vPoints[i] - p).SquaredLength(); }, fBest), -1);
    NearestItemGrid empty;
    empty.Build({}, {}, 0.0f);
    EXPECT_EQ(empty.Find(V3f(0, 0, 0), [](size_t) { return 0.0f; }, fBest), -1);
}

}  // namespace

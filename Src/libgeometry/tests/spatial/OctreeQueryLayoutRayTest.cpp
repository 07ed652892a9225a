// The ray test the compact octree copy makes of all children of a node at
// once (four boxes per step, box sides side by side) gives, box for box,
// exactly the node test of the walk over the tree's own nodes: the origin in
// the closed box enters at -infinity, otherwise the single-precision slab
// test decides and gives the entry parameter. Same bits, so that the order
// of the visit and the pruning of a walk over the copy stay those of the
// tree walk also where rays run inside a box's face or start on it.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <vector>

#include "spatial/IMeshOctree.h"
#include "spatial/OctreeQueryLayout.h"
#include "spatial/RaySlabTest.h"

namespace {

using xgm::IMeshOctree;
using xgm::OctreeQueryLayout;
using Box = Wm4::AxisAlignedBox3f;
using V3 = Wm4::Vector3f;
using OctreeNode = IMeshOctree::OctreeNode;
using OctreeRay = IMeshOctree::OctreeRay;

constexpr float kInf = std::numeric_limits<float>::infinity();

// The tree walk's node test.
bool ScalarNodeTest(const Box& box, const OctreeRay& ray, float& fEntry)
{
    bool bInside = true;
    for (int k = 0; k < 3; ++k) {
        bInside = bInside && box.Min[k] <= ray.vOrigin[k] && ray.vOrigin[k] <= box.Max[k];
    }
    if (bInside) {
        fEntry = -kInf;
        return true;
    }
    return xgm::RaySlabTest(box, ray, fEntry);
}

bool SameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof(float)) == 0;
}

// A root whose children, in octant order, have the given boxes (a null
// child where the box list says so); the copy is made of it.
class ChildBoxes
{
public:
    // Children at the first boxes.size() octants, or at every other octant.
    ChildBoxes(const std::vector<Box>& vBoxes, bool bSpread)
    {
        m_Root.Bounds = Box(-100.0f, 100.0f, -100.0f, 100.0f, -100.0f, 100.0f);
        m_vChildren.resize(vBoxes.size());
        for (size_t i = 0; i < vBoxes.size(); ++i) {
            m_vChildren[i].Bounds = vBoxes[i];
            const size_t nOctant = bSpread ? (2 * i) % 8 + (2 * i) / 8 : i;
            m_Root.pChildren[nOctant] = &m_vChildren[i];
        }
        m_pLayout = std::make_unique<OctreeQueryLayout>(&m_Root, vBoxes.size() + 1, 0);
        // The children in octant order, as the copy holds them.
        for (const OctreeNode* pChild : m_Root.pChildren) {
            if (pChild != nullptr) {
                m_vInOrder.push_back(pChild->Bounds);
            }
        }
    }

    // Compares the copy's test of all children with the node test of each.
    void ExpectSameAsNodeTests(const OctreeRay& ray, const char* szWhat) const
    {
        const OctreeQueryLayout::Node root = m_pLayout->GetNode(OctreeQueryLayout::Root);
        ASSERT_EQ(root.nChildCount, m_vInOrder.size());
        float afEntry[8];
        const unsigned nMask = m_pLayout->EnterChildren(root, ray, afEntry);
        for (size_t i = 0; i < m_vInOrder.size(); ++i) {
            float fExpected = 0.0f;
            const bool bExpected = ScalarNodeTest(m_vInOrder[i], ray, fExpected);
            const bool bActual = (nMask >> i & 1u) != 0;
            EXPECT_EQ(bActual, bExpected) << szWhat << ", child " << i;
            if (bActual && bExpected) {
                EXPECT_TRUE(SameBits(afEntry[i], fExpected))
                    << szWhat << ", child " << i << ": entry " << afEntry[i] << " against " << fExpected;
            }
        }
        EXPECT_EQ(nMask >> m_vInOrder.size(), 0u) << szWhat << ": a lane beyond the children";
    }

    const OctreeQueryLayout& Layout() const { return *m_pLayout; }
    const std::vector<Box>& InOrder() const { return m_vInOrder; }

private:
    OctreeNode m_Root;
    std::vector<OctreeNode> m_vChildren;
    std::unique_ptr<OctreeQueryLayout> m_pLayout;
    std::vector<Box> m_vInOrder;
};

// Unit boxes side by side along x, starting at x = 0: box i is [i, i + 1] x [0, 1] x [0, 1].
std::vector<Box> BoxRow(size_t n)
{
    std::vector<Box> v;
    for (size_t i = 0; i < n; ++i) {
        v.emplace_back(static_cast<float>(i), static_cast<float>(i + 1), 0.0f, 1.0f, 0.0f, 1.0f);
    }
    return v;
}

struct RayCase
{
    const char* szName;
    V3 vOrigin;
    V3 vDirection;
};

void PrintTo(const RayCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

class OctreeQueryLayoutRayTest : public ::testing::TestWithParam<RayCase>
{
};

// Rays against rows of 1 to 8 unit boxes (one or two steps of four lanes,
// children packed or spread over the octants).
TEST_P(OctreeQueryLayoutRayTest, EveryChildAsTheNodeTest)
{
    const RayCase& c = GetParam();
    const OctreeRay ray(c.vOrigin, c.vDirection);
    for (size_t n = 1; n <= 8; ++n) {
        for (bool bSpread : {false, true}) {
            if (bSpread && n > 4) {
                continue;
            }
            const ChildBoxes boxes(BoxRow(n), bSpread);
            boxes.ExpectSameAsNodeTests(ray, bSpread ? "spread" : "packed");
        }
    }
}

const RayCase kRayCases[] = {
    {"AlongTheRowFromOutside", V3(-1.0f, 0.5f, 0.5f), V3(1.0f, 0.0f, 0.0f)},
    {"AlongTheRowBackwards", V3(9.0f, 0.25f, 0.75f), V3(-1.0f, 0.0f, 0.0f)},
    {"AwayFromTheRow", V3(-1.0f, 0.5f, 0.5f), V3(-1.0f, 0.0f, 0.0f)},
    // Zero components with the origin in a face plane: (face - origin) * inf is NaN.
    {"InTheBottomFacePlane", V3(-1.0f, 0.5f, 0.0f), V3(1.0f, 0.0f, 0.0f)},
    {"InTheTopAndSideFacePlanes", V3(-1.0f, 1.0f, 1.0f), V3(1.0f, 0.0f, 0.0f)},
    {"DownAlongASharedFace", V3(2.0f, 0.5f, 5.0f), V3(0.0f, 0.0f, -1.0f)},
    {"DownAlongASharedEdge", V3(3.0f, 1.0f, 5.0f), V3(0.0f, 0.0f, -1.0f)},
    {"NegativeZeroComponents", V3(-1.0f, 0.5f, 0.5f), V3(1.0f, -0.0f, -0.0f)},
    {"OutsideAParallelSlab", V3(-1.0f, 1.5f, 0.5f), V3(1.0f, 0.0f, 0.0f)},
    // Origin inside one box, on a shared face, on a corner, on a near face.
    {"FromInsideABox", V3(2.5f, 0.5f, 0.5f), V3(0.3f, 0.8f, -0.52f)},
    {"FromASharedFace", V3(3.0f, 0.5f, 0.5f), V3(-0.6f, 0.0f, 0.8f)},
    {"FromACorner", V3(1.0f, 0.0f, 0.0f), V3(0.0f, 0.6f, 0.8f)},
    {"FromJustBeforeANearFace", V3(std::nextafter(0.0f, -1.0f), 0.5f, 0.5f), V3(1.0f, 0.0f, 0.0f)},
    {"Diagonal", V3(-2.0f, -1.0f, -1.5f), V3(0.8f, 0.36f, 0.48f)},
    {"GrazingTheTopEdges", V3(-1.0f, 1.0f, 1.0f), V3(0.9f, 0.0f, 0.43588989f)},
    {"SteepFromAbove", V3(4.2f, 0.3f, 30.0f), V3(0.01f, 0.0f, -0.99995f)},
};

INSTANTIATE_TEST_SUITE_P(OctreeQueryLayoutRay, OctreeQueryLayoutRayTest, ::testing::ValuesIn(kRayCases),
                         [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.szName); });

// Random boxes (some flat, some a single point, some the empty box the tree
// starts with) against random rays, many of them starting on a box side or
// running along an axis.
TEST(OctreeQueryLayoutRayRandomTest, EveryChildAsTheNodeTest)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    std::uniform_int_distribution<int> pick(0, 7);
    for (int nRound = 0; nRound < 300; ++nRound) {
        const size_t n = 1 + static_cast<size_t>(pick(rng));
        std::vector<Box> vBoxes;
        for (size_t i = 0; i < n; ++i) {
            float a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = coordinate(rng);
                b[k] = pick(rng) == 0 ? a[k] : a[k] + std::fabs(coordinate(rng));
            }
            vBoxes.emplace_back(a[0], b[0], a[1], b[1], a[2], b[2]);
        }
        if (nRound % 10 == 0) {
            vBoxes[0] = Box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        }
        const ChildBoxes boxes(vBoxes, false);
        for (int nRay = 0; nRay < 40; ++nRay) {
            V3 o(coordinate(rng), coordinate(rng), coordinate(rng));
            V3 d(coordinate(rng), coordinate(rng), coordinate(rng));
            const Box& target = vBoxes[static_cast<size_t>(pick(rng)) % n];
            if (nRay % 4 == 1) {
                o[pick(rng) % 3] = pick(rng) < 4 ? target.Min[pick(rng) % 3] : target.Max[pick(rng) % 3];
            }
            if (nRay % 3 == 2) {
                const int nAxis = pick(rng) % 3;
                d = V3(0.0f, 0.0f, 0.0f);
                d[nAxis] = pick(rng) < 4 ? 1.0f : -1.0f;
                o[(nAxis + 1) % 3] = target.Min[(nAxis + 1) % 3];
            }
            boxes.ExpectSameAsNodeTests(OctreeRay(o, d), "random");
        }
    }
}

// The copy keeps each child's box as the tree holds it.
TEST(OctreeQueryLayoutRayRandomTest, ChildBoxesAreTheTreeBoxes)
{
    for (size_t n : {1u, 4u, 5u, 8u}) {
        const ChildBoxes boxes(BoxRow(n), false);
        const OctreeQueryLayout::Node root = boxes.Layout().GetNode(OctreeQueryLayout::Root);
        for (size_t i = 0; i < n; ++i) {
            const Box box = boxes.Layout().GetChildBounds(root, static_cast<uint32_t>(i));
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(box.Min[k], boxes.InOrder()[i].Min[k]);
                EXPECT_EQ(box.Max[k], boxes.InOrder()[i].Max[k]);
            }
        }
    }
}

// The nearest-point walk's key of a child: the squared distance from the
// point to the box in double precision, 0 inside, summed over x, y, z.
double PointBoxDistanceSquared(const Box& box, const V3& p)
{
    double fSum = 0.0;
    for (int k = 0; k < 3; ++k) {
        double d = 0.0;
        if (p[k] < box.Min[k]) {
            d = static_cast<double>(box.Min[k]) - p[k];
        } else if (p[k] > box.Max[k]) {
            d = static_cast<double>(p[k]) - box.Max[k];
        }
        fSum += d * d;
    }
    return fSum;
}

// The copy's distances of all children of a node at once (two boxes a
// step) are, bit for bit, the key the walk over the tree computes per box:
// random boxes (flat ones, points, the empty box) against points inside,
// outside, on sides, far away and not a number, for every child count.
TEST(OctreeQueryLayoutPointTest, ChildDistancesAreThePointBoxDistances)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    std::uniform_int_distribution<int> pick(0, 7);
    for (int nRound = 0; nRound < 300; ++nRound) {
        const size_t n = 1 + static_cast<size_t>(nRound % 8);
        std::vector<Box> vBoxes;
        for (size_t i = 0; i < n; ++i) {
            float a[3], b[3];
            for (int k = 0; k < 3; ++k) {
                a[k] = coordinate(rng);
                b[k] = pick(rng) == 0 ? a[k] : a[k] + std::fabs(coordinate(rng));
            }
            vBoxes.emplace_back(a[0], b[0], a[1], b[1], a[2], b[2]);
        }
        if (nRound % 10 == 0) {
            vBoxes[n - 1] = Box(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
        }
        const ChildBoxes boxes(vBoxes, nRound % 3 == 0 && n <= 4);
        const OctreeQueryLayout::Node root = boxes.Layout().GetNode(OctreeQueryLayout::Root);
        ASSERT_EQ(root.nChildCount, n);
        for (int nPoint = 0; nPoint < 20; ++nPoint) {
            V3 p(coordinate(rng), coordinate(rng), coordinate(rng));
            const Box& target = boxes.InOrder()[static_cast<size_t>(pick(rng)) % n];
            if (nPoint % 4 == 1) {
                p[pick(rng) % 3] = pick(rng) < 4 ? target.Min[pick(rng) % 3] : target.Max[pick(rng) % 3];
            } else if (nPoint % 4 == 2) {
                p *= 1e30f;
            } else if (nPoint == 19) {
                p[pick(rng) % 3] = std::numeric_limits<float>::quiet_NaN();
            }
            double afKey[8];
            boxes.Layout().ChildPointDistancesSquared(root, p, afKey);
            for (size_t i = 0; i < n; ++i) {
                const double fExpected = PointBoxDistanceSquared(boxes.InOrder()[i], p);
                EXPECT_EQ(std::memcmp(&afKey[i], &fExpected, sizeof(double)), 0)
                    << "child " << i << " of " << n << ": " << afKey[i] << " against " << fExpected;
            }
        }
    }
}

}  // namespace

// The ray tree of the octree's query copy: every entry in exactly one leaf
// with its own corners and id, every box holding what lies below it, and the
// depth within what a walk's stack holds, on seeded inputs that push the
// build: stacked copies of one triangle (equal centroids), triangles spaced
// by powers of two (each split of the heuristic cuts one off), a soup, long
// slivers, and a cluster beside a far outlier; and the exact triangle test
// of a leaf's pairs against the one-triangle test, bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "spatial/OctreeRayTree.h"
#include "wm4/Wm4IntrRay3Triangle3.h"

namespace {

using xgm::OctreeRayTree;

struct Corners
{
    std::vector<float> vCorners;
    std::vector<unsigned> vIds;

    void Add(const float a[3], const float b[3], const float c[3])
    {
        vCorners.insert(vCorners.end(), {a[0], a[1], a[2], b[0], b[1], b[2], c[0], c[1], c[2]});
        vIds.push_back(static_cast<unsigned>(7 * vIds.size() + 3));
    }
};

enum class Shape
{
    StackedCopies,
    PowersOfTwo,
    Soup,
    Slivers,
    ClusterAndOutlier,
    DenseSphere,
    Single
};

struct TreeCase
{
    const char* szName;
    Shape eShape;
    unsigned nSeed;
};

void PrintTo(const TreeCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

Corners MakeCorners(const TreeCase& c)
{
    std::mt19937 rng(c.nSeed);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    Corners corners;
    switch (c.eShape) {
        case Shape::StackedCopies: {
            const float a[3] = {0.0f, 0.0f, 0.0f}, b[3] = {1.0f, 0.0f, 0.0f}, d[3] = {0.0f, 1.0f, 0.0f};
            for (int i = 0; i < 5000; ++i) {
                corners.Add(a, b, d);
            }
            break;
        }
        case Shape::PowersOfTwo:
            for (int i = 0; i < 120; ++i) {
                const float x = std::ldexp(1.0f, -i);
                const float a[3] = {x, 0.0f, 0.0f}, b[3] = {x * 1.5f, 0.0f, 0.0f}, d[3] = {x, x * 0.5f, 0.0f};
                corners.Add(a, b, d);
            }
            break;
        case Shape::Soup:
            for (int i = 0; i < 20000; ++i) {
                float p[3][3];
                const float cx = 100.0f * unit(rng), cy = 100.0f * unit(rng), cz = 100.0f * unit(rng);
                for (auto& v : p) {
                    v[0] = cx + unit(rng);
                    v[1] = cy + unit(rng);
                    v[2] = cz + unit(rng);
                }
                corners.Add(p[0], p[1], p[2]);
            }
            break;
        case Shape::Slivers:
            for (int i = 0; i < 3000; ++i) {
                const float y = unit(rng), z = unit(rng);
                const float a[3] = {-50.0f, y, z}, b[3] = {50.0f, y, z}, d[3] = {-50.0f, y + 1e-4f, z};
                corners.Add(a, b, d);
            }
            break;
        case Shape::ClusterAndOutlier: {
            for (int i = 0; i < 4000; ++i) {
                const float a[3] = {unit(rng), unit(rng), unit(rng)};
                const float b[3] = {a[0] + 0.01f, a[1], a[2]}, d[3] = {a[0], a[1] + 0.01f, a[2]};
                corners.Add(a, b, d);
            }
            const float a[3] = {1e7f, 1e7f, 1e7f}, b[3] = {1e7f + 1.0f, 1e7f, 1e7f}, d[3] = {1e7f, 1e7f + 1.0f, 1e7f};
            corners.Add(a, b, d);
            break;
        }
        case Shape::DenseSphere:
            // A UV sphere of 80,000 triangles, as a scan gives the boolean.
            for (int r = 0; r < 200; ++r) {
                for (int k = 0; k < 200; ++k) {
                    const auto at = [](int i, int j, float p[3]) {
                        const float theta = 3.14159265f * i / 200.0f, phi = 6.2831853f * j / 200.0f;
                        p[0] = std::sin(theta) * std::cos(phi);
                        p[1] = std::sin(theta) * std::sin(phi);
                        p[2] = std::cos(theta);
                    };
                    float a[3], b[3], c[3], d[3];
                    at(r, k, a);
                    at(r + 1, k, b);
                    at(r + 1, k + 1, c);
                    at(r, k + 1, d);
                    corners.Add(a, b, c);
                    corners.Add(a, c, d);
                }
            }
            break;
        case Shape::Single: {
            const float a[3] = {0.0f, 0.0f, 0.0f}, b[3] = {1.0f, 0.0f, 0.0f}, d[3] = {0.0f, 1.0f, 0.0f};
            corners.Add(a, b, d);
            break;
        }
    }
    return corners;
}

class OctreeRayTreeTest : public ::testing::TestWithParam<TreeCase>
{
};

// Checks the subtree of child nChild, whose box is afMin / afMax; returns its depth in nodes.
int CheckChild(const OctreeRayTree& tree, const Corners& corners, uint32_t nChild, const float afMin[3],
               const float afMax[3], std::vector<int>& vSeen)
{
    if (OctreeRayTree::IsLeaf(nChild)) {
        const uint32_t nCount = OctreeRayTree::LeafCount(nChild);
        EXPECT_LE(nCount, OctreeRayTree::MaxLeafSize);
        for (uint32_t i = 0; i < nCount; ++i) {
            const OctreeRayTree::Triangle triangle = tree.GetLeafTriangle(nChild, i);
            EXPECT_LT(triangle.nEntry, corners.vIds.size());
            if (triangle.nEntry >= corners.vIds.size()) {
                continue;
            }
            ++vSeen[triangle.nEntry];
            EXPECT_EQ(corners.vIds[triangle.nEntry], triangle.tID);
            EXPECT_EQ(0, std::memcmp(triangle.afCorners, &corners.vCorners[9 * triangle.nEntry], sizeof(triangle.afCorners)));
            for (int j = 0; j < 3; ++j) {
                for (int k = 0; k < 3; ++k) {
                    EXPECT_LE(afMin[k], triangle.afCorners[3 * j + k]);
                    EXPECT_GE(afMax[k], triangle.afCorners[3 * j + k]);
                }
            }
        }
        return 0;
    }
    const OctreeRayTree::Node& node = tree.GetNode(nChild);
    EXPECT_NE(0u, node.nMask);
    int nDepth = 0;
    for (uint32_t i = 0; i < OctreeRayTree::Width; ++i) {
        if ((node.nMask & (1u << i)) == 0) {
            continue;
        }
        float afChildMin[3], afChildMax[3];
        for (int k = 0; k < 3; ++k) {
            afChildMin[k] = node.afMin[k][i];
            afChildMax[k] = node.afMax[k][i];
            EXPECT_LE(afMin[k], afChildMin[k]);
            EXPECT_GE(afMax[k], afChildMax[k]);
        }
        nDepth = std::max(nDepth, CheckChild(tree, corners, node.anChild[i], afChildMin, afChildMax, vSeen));
    }
    return nDepth + 1;
}

TEST_P(OctreeRayTreeTest, HoldsEveryEntryOnceInBoxesThatEncloseIt)
{
    const Corners corners = MakeCorners(GetParam());
    const OctreeRayTree tree(corners.vCorners.data(), corners.vIds.data(), corners.vIds.size());
    ASSERT_FALSE(tree.IsEmpty());
    std::vector<int> vSeen(corners.vIds.size(), 0);
    const float inf = std::numeric_limits<float>::infinity();
    const float afMin[3] = {-inf, -inf, -inf}, afMax[3] = {inf, inf, inf};
    const int nDepth = CheckChild(tree, corners, OctreeRayTree::Root, afMin, afMax, vSeen);
    EXPECT_LE(nDepth, OctreeRayTree::MaxDepth);
    for (size_t e = 0; e < vSeen.size(); ++e) {
        ASSERT_EQ(1, vSeen[e]) << "entry " << e;
    }
}

// The build spread over threads must make the one-thread build's tree,
// node for node and slot for slot: tasks run here in reverse order on one
// thread (a part placed by when it ran would show) and on four threads.
void RunReversed(size_t n, const std::function<void(size_t)>& task)
{
    for (size_t i = n; i-- > 0;) {
        task(i);
    }
}

void RunOnFourThreads(size_t n, const std::function<void(size_t)>& task)
{
    std::atomic<size_t> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&]() {
            for (size_t i = next++; i < n; i = next++) {
                task(i);
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
}

::testing::AssertionResult SameTree(const OctreeRayTree& a, const OctreeRayTree& b)
{
    if (a.GetNodeCount() != b.GetNodeCount()) {
        return ::testing::AssertionFailure() << a.GetNodeCount() << " nodes against " << b.GetNodeCount();
    }
    if (a.HasFiniteCorners() != b.HasFiniteCorners()) {
        return ::testing::AssertionFailure() << "finite corners differ";
    }
    for (uint32_t n = 0; n < a.GetNodeCount(); ++n) {
        const OctreeRayTree::Node& node = a.GetNode(n);
        if (std::memcmp(&node, &b.GetNode(n), sizeof(node)) != 0) {
            return ::testing::AssertionFailure() << "node " << n << " differs";
        }
        for (uint32_t i = 0; i < OctreeRayTree::Width; ++i) {
            if ((node.nMask & (1u << i)) != 0 && OctreeRayTree::IsLeaf(node.anChild[i]) &&
                std::memcmp(a.GetLeafPairs(node.anChild[i]), b.GetLeafPairs(node.anChild[i]),
                            OctreeRayTree::LeafPairCount(node.anChild[i]) * sizeof(OctreeRayTree::TrianglePair)) != 0) {
                return ::testing::AssertionFailure() << "the pairs of child " << i << " of node " << n << " differ";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

TEST_P(OctreeRayTreeTest, ABuildSpreadOverThreadsMakesTheSameTree)
{
    const Corners corners = MakeCorners(GetParam());
    const OctreeRayTree one(corners.vCorners.data(), corners.vIds.data(), corners.vIds.size());
    const xgm::IMeshOctree::BuildParallelFor reversed = RunReversed, threads = RunOnFourThreads;
    const OctreeRayTree spreadReversed(corners.vCorners.data(), corners.vIds.data(), corners.vIds.size(), &reversed);
    const OctreeRayTree spreadThreads(corners.vCorners.data(), corners.vIds.data(), corners.vIds.size(), &threads);
    EXPECT_TRUE(SameTree(one, spreadReversed));
    EXPECT_TRUE(SameTree(one, spreadThreads));
}

TEST(OctreeRayTreeEmptyTest, NoEntriesGiveAnEmptyTree)
{
    const OctreeRayTree tree(nullptr, nullptr, 0);
    EXPECT_TRUE(tree.IsEmpty());
}

const TreeCase kTreeCases[] = {
    {"StackedCopies", Shape::StackedCopies, 1}, {"PowersOfTwo", Shape::PowersOfTwo, 2},
    {"Soup", Shape::Soup, 3},                   {"Slivers", Shape::Slivers, 4},
    {"ClusterAndOutlier", Shape::ClusterAndOutlier, 5}, {"DenseSphere", Shape::DenseSphere, 7},
    {"Single", Shape::Single, 6},
};

INSTANTIATE_TEST_SUITE_P(OctreeRayTree, OctreeRayTreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.szName); });

// ---- The pair test against the one-triangle test, bit for bit ----------------------------
// HitPair must give what Wm4::IntrRay3Triangle3d gives for the same floats:
// whether the triangle is hit and, if so, the very same ray parameter, in
// either lane and beside any partner.

struct RayCase
{
    const char* szName;
    float afCorners[9];
    float afOrigin[3];
    float afDirection[3];
};

void PrintTo(const RayCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

// The one-triangle test: whether it hits, and its parameter.
bool ReferenceHit(const float afCorners[9], const float afOrigin[3], const float afDirection[3], double& dT)
{
    const Wm4::Ray3d ray(Wm4::Vector3d(afOrigin[0], afOrigin[1], afOrigin[2]),
                         Wm4::Vector3d(afDirection[0], afDirection[1], afDirection[2]));
    Wm4::Vector3d v[3];
    for (int c = 0; c < 3; ++c) {
        v[c] = Wm4::Vector3d(afCorners[3 * c], afCorners[3 * c + 1], afCorners[3 * c + 2]);
    }
    Wm4::IntrRay3Triangle3d query(ray, Wm4::Triangle3d(v));
    if (!query.Find()) {
        return false;
    }
    dT = query.GetRayT();
    return true;
}

uint64_t Bits(double d)
{
    uint64_t n;
    std::memcpy(&n, &d, sizeof(n));
    return n;
}

// Tests a in either lane beside b in one pair, both lanes in use, and a alone.
void ExpectPairMatches(const float a[9], const float b[9], const float afOrigin[3], const float afDirection[3])
{
    const Wm4::Vector3f vOrigin(afOrigin[0], afOrigin[1], afOrigin[2]);
    const Wm4::Vector3f vDirection(afDirection[0], afDirection[1], afDirection[2]);
    const xgm::IMeshOctree::OctreeRay ray(vOrigin, vDirection);
    const OctreeRayTree::PairRay pairRay(ray);
    double dRefA = 0.0, dRefB = 0.0;
    const bool bHitA = ReferenceHit(a, afOrigin, afDirection, dRefA);
    const bool bHitB = ReferenceHit(b, afOrigin, afDirection, dRefB);
    for (uint32_t nLane = 0; nLane < 2; ++nLane) {
        OctreeRayTree::TrianglePair pair{};
        for (int c = 0; c < 9; ++c) {
            pair.afCorners[c][nLane] = a[c];
            pair.afCorners[c][1 - nLane] = b[c];
        }
        double adT[2] = {0.0, 0.0};
        const unsigned nHit = OctreeRayTree::HitPair(pair, pairRay, 3u, adT);
        EXPECT_EQ(bHitA, (nHit >> nLane & 1u) != 0) << "lane " << nLane;
        EXPECT_EQ(bHitB, (nHit >> (1 - nLane) & 1u) != 0) << "partner in lane " << 1 - nLane;
        if (bHitA && (nHit >> nLane & 1u) != 0) {
            EXPECT_EQ(Bits(dRefA), Bits(adT[nLane])) << dRefA << " against " << adT[nLane];
        }
        if (bHitB && (nHit >> (1 - nLane) & 1u) != 0) {
            EXPECT_EQ(Bits(dRefB), Bits(adT[1 - nLane]));
        }
    }
    // Each lane alone: the other is not answered, whatever it holds.
    for (uint32_t nLane = 0; nLane < 2; ++nLane) {
        OctreeRayTree::TrianglePair pair{};
        for (int c = 0; c < 9; ++c) {
            pair.afCorners[c][nLane] = a[c];
            pair.afCorners[c][1 - nLane] = b[c];
        }
        double adT[2];
        const unsigned nHit = OctreeRayTree::HitPair(pair, pairRay, 1u << nLane, adT);
        EXPECT_EQ(bHitA ? 1u << nLane : 0u, nHit) << "lane " << nLane << " alone";
        if (bHitA && nHit != 0) {
            EXPECT_EQ(Bits(dRefA), Bits(adT[nLane]));
        }
    }
}

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Triangles as users' meshes have them, and rays at their edges: a corner
// and an edge of a coarse CAD box hit dead on, a ray in the face's plane,
// one nearly in it (the parallel tolerance decides), a zero-area and a
// point triangle, a long thin sliver, coordinates far from the origin, a
// ray starting on the face, a face behind the ray, the back of a face, and
// corners that are not numbers or infinite, as a broken download has them.
const RayCase kRayCases[] = {
    {"BoxCorner", {0, 0, 0, 10, 0, 0, 10, 10, 0}, {10, 10, 5}, {0, 0, -1}},
    {"BoxEdge", {0, 0, 0, 10, 0, 0, 10, 10, 0}, {5, 5, 5}, {0, 0, -1}},
    {"BoxEdgeSkew", {0, 0, 10, 10, 0, 10, 10, 10, 10}, {-3, -3, 0}, {0.5f, 0.5f, 0.70710677f}},
    {"InThePlane", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {-1, 0.25f, 0}, {1, 0, 0}},
    {"NearlyInThePlane", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {-1, 0.25f, 1e-13f}, {1, 0, -1e-13f}},
    {"ZeroArea", {0, 0, 0, 1, 1, 1, 2, 2, 2}, {1, 1, 5}, {0, 0, -1}},
    {"Point", {1, 1, 1, 1, 1, 1, 1, 1, 1}, {1, 1, 5}, {0, 0, -1}},
    {"LongSliver", {-500, 0, 0, 500, 0, 0, -500, 1e-4f, 0}, {0, 2.5e-5f, 3}, {0, 0, -1}},
    {"FarFromOrigin", {1e7f, 1e7f, 1e7f, 1e7f + 2, 1e7f, 1e7f, 1e7f, 1e7f + 2, 1e7f}, {1e7f + 0.5f, 1e7f + 0.5f, 1e7f + 9}, {0, 0, -1}},
    {"StartsOnTheFace", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0.25f, 0.25f, 0}, {0, 0.6f, -0.8f}},
    {"Behind", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0.25f, 0.25f, -1}, {0, 0, -1}},
    {"BackFace", {0, 0, 0, 0, 1, 0, 1, 0, 0}, {0.25f, 0.25f, 1}, {0, 0, -1}},
    {"NaNCorner", {0, 0, 0, kNaN, 0, 0, 0, 1, 0}, {0.25f, 0.25f, 1}, {0, 0, -1}},
    {"InfiniteCorner", {0, 0, 0, kInf, 0, 0, 0, 1, 0}, {0.25f, 0.25f, 1}, {0, 0, -1}},
    {"ZeroDirection", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0.25f, 0.25f, 1}, {0, 0, 0}},
    {"NegativeZeroDirection", {0, 0, 0, 1, 0, 0, 0, 1, 0}, {0.25f, 0.25f, 1}, {-0.0f, -0.0f, -1}},
};

class OctreeRayTreePairTest : public ::testing::TestWithParam<RayCase>
{
};

TEST_P(OctreeRayTreePairTest, GivesTheOneTriangleTestsAnswer)
{
    const RayCase& c = GetParam();
    const float afPartner[9] = {-1, -1, -1, 3, -1, -1, -1, 3, -1};
    ExpectPairMatches(c.afCorners, afPartner, c.afOrigin, c.afDirection);
    ExpectPairMatches(c.afCorners, c.afCorners, c.afOrigin, c.afDirection);
}

INSTANTIATE_TEST_SUITE_P(OctreeRayTree, OctreeRayTreePairTest, ::testing::ValuesIn(kRayCases),
                         [](const ::testing::TestParamInfo<RayCase>& info) { return std::string(info.param.szName); });

// Seeded rays aimed at points about each triangle's edges (barycentrics a
// little beyond 0 and 1, and exactly on them), at triangles from fat to
// sliver, near and far from the origin.
TEST(OctreeRayTreePairRandomTest, GivesTheOneTriangleTestsAnswerOnSeededRays)
{
    for (unsigned nSeed = 1; nSeed <= 8; ++nSeed) {
        SCOPED_TRACE(nSeed);
        std::mt19937 rng(nSeed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        std::uniform_real_distribution<float> signedUnit(-1.0f, 1.0f);
        int nHits = 0;
        for (int i = 0; i < 4000; ++i) {
            const float fScale = std::ldexp(1.0f, static_cast<int>(unit(rng) * 20.0f) - 10);
            const float fOffset = i % 3 == 0 ? 0.0f : 1000.0f * signedUnit(rng);
            const float fThin = i % 4 == 0 ? 1e-4f : 1.0f;
            float afTriangles[2][9];
            for (auto& afTriangle : afTriangles) {
                for (int c = 0; c < 3; ++c) {
                    for (int k = 0; k < 3; ++k) {
                        afTriangle[3 * c + k] = fOffset + fScale * signedUnit(rng) * (c == 2 && k == 1 ? fThin : 1.0f);
                    }
                }
            }
            // A target near triangle 0: barycentrics in [-0.01, 1.01], or on an edge or corner.
            float b1 = 1.02f * unit(rng) - 0.01f, b2 = 1.02f * unit(rng) - 0.01f;
            if (i % 5 == 0) {
                b2 = 1.0f - b1;
            } else if (i % 7 == 0) {
                b1 = static_cast<float>(i % 2);
                b2 = 0.0f;
            }
            const float* a = afTriangles[0];
            float afTarget[3], afOrigin[3], afDirection[3];
            for (int k = 0; k < 3; ++k) {
                afTarget[k] = a[k] + b1 * (a[3 + k] - a[k]) + b2 * (a[6 + k] - a[k]);
                afOrigin[k] = afTarget[k] + fScale * 3.0f * signedUnit(rng);
                afDirection[k] = afTarget[k] - afOrigin[k];
            }
            if (i % 11 == 0) {
                afDirection[i % 3] = 0.0f;
            }
            double dT;
            nHits += ReferenceHit(a, afOrigin, afDirection, dT) ? 1 : 0;
            ExpectPairMatches(afTriangles[0], afTriangles[1], afOrigin, afDirection);
            if (HasFailure()) {
                FAIL() << "ray " << i;
            }
        }
        // The rays hit and miss alike.
        EXPECT_GT(nHits, 1000);
        EXPECT_LT(nHits, 3500);
    }
}

}  // namespace

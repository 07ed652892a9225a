// The ray tree of the octree's query copy: every entry in exactly one leaf
// with its own corners and id, every box holding what lies below it, and the
// depth within what a walk's stack holds, on seeded inputs that push the
// build: stacked copies of one triangle (equal centroids), triangles spaced
// by powers of two (each split of the heuristic cuts one off), a soup, long
// slivers, and a cluster beside a far outlier.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "spatial/OctreeRayTree.h"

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
        const OctreeRayTree::Triangle* pTriangles = tree.GetLeafTriangles(nChild);
        const uint32_t nCount = OctreeRayTree::LeafCount(nChild);
        EXPECT_LE(nCount, OctreeRayTree::MaxLeafSize);
        for (uint32_t i = 0; i < nCount; ++i) {
            const OctreeRayTree::Triangle& triangle = pTriangles[i];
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

TEST(OctreeRayTreeEmptyTest, NoEntriesGiveAnEmptyTree)
{
    const OctreeRayTree tree(nullptr, nullptr, 0);
    EXPECT_TRUE(tree.IsEmpty());
}

const TreeCase kTreeCases[] = {
    {"StackedCopies", Shape::StackedCopies, 1}, {"PowersOfTwo", Shape::PowersOfTwo, 2},
    {"Soup", Shape::Soup, 3},                   {"Slivers", Shape::Slivers, 4},
    {"ClusterAndOutlier", Shape::ClusterAndOutlier, 5}, {"Single", Shape::Single, 6},
};

INSTANTIATE_TEST_SUITE_P(OctreeRayTree, OctreeRayTreeTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.szName); });

}  // namespace

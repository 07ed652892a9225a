// The lazily refined triangle bounding-volume tree: agreement with brute force
// on random meshes, the split rules, ties, the empty and one-triangle trees,
// lists whose entries lie far apart, and node ids beyond 20 bits.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "SpatialQueryTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshBVTree.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4IntrRay3Triangle3.h"

namespace {

using namespace spatialtest;
using xgm::IMesh;
using xgm::IMeshBVTree;
using xgm::VFTriangleMesh;
using BVNode = IMeshBVTree::IMeshBVNode;

constexpr unsigned kNone = IMesh::InvalidID;

// Brute force with the tree's own single-precision primitives.
struct BruteForce
{
    const VFTriangleMesh& mesh;

    // Smallest distance and the first triangle (ascending id) that has it.
    float NearestDistance(const V3& p, unsigned* pID = nullptr) const
    {
        float fBest = FLT_MAX;
        for (unsigned tID : LiveTriangles(mesh)) {
            V3 v[3];
            mesh.GetTriVertices(tID, v);
            Wm4::DistVector3Triangle3f query(p, Wm4::Triangle3f(v));
            const float fDistance = query.Get();
            if (fDistance < fBest) {
                fBest = fDistance;
                if (pID != nullptr) {
                    *pID = tID;
                }
            }
        }
        return fBest;
    }

    // Euclidean distance to the nearest hit, as the tree measures it.
    float HitDistance(const V3& o, const V3& d, unsigned tID) const
    {
        V3 v[3];
        mesh.GetTriVertices(tID, v);
        Wm4::IntrRay3Triangle3f query(Wm4::Ray3f(o, d), Wm4::Triangle3f(v));
        if (!query.Find()) {
            return FLT_MAX;
        }
        const V3 vHit = o + d * query.GetRayT();
        return static_cast<float>(std::sqrt(static_cast<double>((vHit - o).SquaredLength())));
    }

    float NearestHit(const V3& o, const V3& d) const
    {
        float fBest = FLT_MAX;
        for (unsigned tID : LiveTriangles(mesh)) {
            fBest = std::min(fBest, HitDistance(o, d, tID));
        }
        return fBest;
    }
};

// Within fTol relative to the larger magnitude (at least 1), or within fAbs.
::testing::AssertionResult Close(double a, double b, double fTol, double fAbs = 0.0)
{
    if (std::fabs(a - b) <= std::max(fAbs, fTol * std::max(1.0, std::max(std::fabs(a), std::fabs(b))))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a << " vs " << b;
}

// ---- Oracle agreement --------------------------------------------------------------------

struct TreeCase
{
    const char* szName;
    int nKind;  // 0 sphere, 1 soup, 2 grid
    unsigned nSeed;
    bool bExpandFirst;
};

void PrintTo(const TreeCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

class MeshBVTreeOracleTest : public ::testing::TestWithParam<TreeCase>
{
protected:
    void SetUp() override
    {
        m_Rng.seed(GetParam().nSeed);
        switch (GetParam().nKind) {
            case 0:
                AddSphere(m_Mesh, m_Rng, V3(0.0f, 0.2f, -0.1f), 1.0f, 24, 40, 0.05f);
                break;
            case 1:
                AddSoup(m_Mesh, m_Rng, 1500, -1.0f, 1.0f, 0.15f);
                AddSoup(m_Mesh, m_Rng, 10, -1.0f, 1.0f, 0.9f);
                break;
            default:
                AddGrid(m_Mesh, 30, -1.0f, -1.0f, 2.0f);
                break;
        }
        m_Tree.SetMesh(&m_Mesh);
        if (GetParam().bExpandFirst) {
            m_Tree.ExpandAll();
        }
        m_Box = MeshBox(m_Mesh);
    }

    std::mt19937 m_Rng;
    VFTriangleMesh m_Mesh;
    IMeshBVTree m_Tree;
    Wm4::AxisAlignedBox3f m_Box;
};

TEST_P(MeshBVTreeOracleTest, NearestPointAndVertexAgreeWithBruteForce)
{
    const BruteForce brute{m_Mesh};
    const std::vector<unsigned> vTris = LiveTriangles(m_Mesh);
    std::uniform_int_distribution<size_t> pick(0, vTris.size() - 1);
    for (int i = 0; i < 150; ++i) {
        const V3 p = (i % 3 == 0) ? PointOnTriangle(m_Rng, m_Mesh, vTris[pick(m_Rng)]) : PointAround(m_Rng, m_Box, 0.5f);
        V3 vNearest;
        unsigned tID = kNone;
        ASSERT_TRUE(m_Tree.FindNearestPoint(p, vNearest, tID));
        unsigned tBrute = kNone;
        const float fExpected = brute.NearestDistance(p, &tBrute);
        EXPECT_TRUE(Close(m_Tree.GetNearestDistance(), fExpected, 1e-6)) << "point " << i;
        // The single-precision squared distance loses about 3e-4 near zero.
        EXPECT_TRUE(Close((vNearest - p).Length(), fExpected, 1e-5, 5e-4)) << "point " << i;

        // The nearest corner of the nearest triangle.
        unsigned vID = kNone;
        ASSERT_TRUE(m_Tree.FindNearestVertex(p, vID));
        float fCorner = FLT_MAX;
        for (int j = 0; j < 3; ++j) {
            fCorner = std::min(fCorner, (m_Mesh.GetVertexRef(m_Mesh.GetTriangle(tID)[j]) - p).Length());
        }
        EXPECT_EQ(fCorner, (m_Mesh.GetVertexRef(vID) - p).Length());
        EXPECT_EQ(fCorner, m_Tree.GetNearestDistance());
    }
}

TEST_P(MeshBVTreeOracleTest, NearestHitAgreesWithBruteForce)
{
    const BruteForce brute{m_Mesh};
    const std::vector<unsigned> vTris = LiveTriangles(m_Mesh);
    std::uniform_int_distribution<size_t> pick(0, vTris.size() - 1);
    int nHits = 0;
    for (int i = 0; i < 200; ++i) {
        const V3 o = PointAround(m_Rng, m_Box, 0.5f);
        V3 d = (i % 2 == 0) ? PointOnTriangle(m_Rng, m_Mesh, vTris[pick(m_Rng)]) - o : RandomUnit(m_Rng);
        if (i % 7 == 0) {
            d = V3(0.0f, 0.0f, i % 2 == 0 ? -1.0f : 1.0f);
        }
        d.Normalize();
        const float fExpected = brute.NearestHit(o, d);
        V3 vHit(7.0f, 7.0f, 7.0f);
        unsigned tID = kNone;
        const bool bHit = m_Tree.FindRayIntersection(o, d, vHit, tID);
        ASSERT_EQ(fExpected != FLT_MAX, bHit) << "ray " << i;
        if (!bHit) {
            EXPECT_EQ(kNone, tID);
            EXPECT_EQ(V3(7.0f, 7.0f, 7.0f), vHit);
            continue;
        }
        ++nHits;
        EXPECT_EQ(fExpected, brute.HitDistance(o, d, tID)) << "ray " << i;

        // A longer direction gives the same hit (hits are ranked by distance).
        V3 vHit5;
        unsigned tID5 = kNone;
        ASSERT_TRUE(m_Tree.FindRayIntersection(o, d * 5.0f, vHit5, tID5));
        EXPECT_TRUE(Close(brute.HitDistance(o, d, tID5), fExpected, 1e-5)) << "ray " << i;
    }
    EXPECT_GT(nHits, 60);
}

const TreeCase kTreeCases[] = {
    {"Sphere", 0, 51, false},
    {"Soup", 1, 52, false},
    {"Grid", 2, 53, false},
    {"ExpandedSoup", 1, 54, true},
};

INSTANTIATE_TEST_SUITE_P(MeshBVTree, MeshBVTreeOracleTest, ::testing::ValuesIn(kTreeCases),
                         [](const ::testing::TestParamInfo<TreeCase>& info) { return std::string(info.param.szName); });

// ---- Building, splitting and ties ----------------------------------------------------------

std::vector<unsigned> NodeTriangles(const IMeshBVTree& tree, const BVNode* pNode)
{
    std::vector<unsigned> vIDs;
    tree.GetNodeTriangles(pNode, vIDs);
    return vIDs;
}

TEST(MeshBVTreeTest, WithoutTrianglesThereIsNoTreeAndNothingIsFound)
{
    VFTriangleMesh mesh;
    mesh.AppendVertex(V3(1.0f, 2.0f, 3.0f));
    for (VFTriangleMesh* pMesh : {static_cast<VFTriangleMesh*>(nullptr), &mesh}) {
        IMeshBVTree tree(pMesh);
        V3 vOut(7.0f, 7.0f, 7.0f);
        unsigned nID = 77;
        EXPECT_FALSE(tree.FindNearestPoint(V3(0.0f, 0.0f, 0.0f), vOut, nID));
        EXPECT_EQ(FLT_MAX, tree.GetNearestDistance());
        EXPECT_FALSE(tree.FindNearestVertex(V3(0.0f, 0.0f, 0.0f), nID));
        EXPECT_EQ(FLT_MAX, tree.GetNearestDistance());
        EXPECT_FALSE(tree.FindRayIntersection(V3(0.0f, 0.0f, 0.0f), V3(1.0f, 0.0f, 0.0f), vOut, nID));
        EXPECT_EQ(V3(7.0f, 7.0f, 7.0f), vOut);
        EXPECT_EQ(77u, nID);
        const Wm4::AxisAlignedBox3f box = tree.GetBounds();
        EXPECT_EQ(FLT_MAX, box.Min[0]);
        EXPECT_EQ(-FLT_MAX, box.Max[0]);
        EXPECT_TRUE(tree.IsEmpty());
    }
}

TEST(MeshBVTreeTest, ASingleTriangleIsALeafRootThatAnswersQueries)
{
    VFTriangleMesh mesh;
    const unsigned t = AddTriangle(mesh, V3(0.0f, 0.0f, 0.0f), V3(1.0f, 0.0f, 0.0f), V3(0.0f, 1.0f, 0.0f));
    IMeshBVTree tree(&mesh);
    V3 vNearest;
    unsigned tID = kNone;
    ASSERT_TRUE(tree.FindNearestPoint(V3(0.25f, 0.25f, 2.0f), vNearest, tID));
    EXPECT_EQ(t, tID);
    EXPECT_EQ(2.0f, tree.GetNearestDistance());
    EXPECT_TRUE(tree.GetRoot()->IsLeaf());
    EXPECT_EQ(1u, tree.GetNodeCount());
    ASSERT_TRUE(tree.FindRayIntersection(V3(0.25f, 0.25f, 2.0f), V3(0.0f, 0.0f, -1.0f), vNearest, tID));
    EXPECT_EQ(V3(0.25f, 0.25f, 0.0f), vNearest);
    EXPECT_EQ(0.0f, tree.GetBounds().Min[2]);
}

TEST(MeshBVTreeTest, TwoTrianglesSplitIntoTwoLeavesOnTheFirstQuery)
{
    VFTriangleMesh mesh;
    const unsigned t0 = AddTriangle(mesh, V3(0.0f, 0.0f, 0.0f), V3(1.0f, 0.0f, 0.0f), V3(0.0f, 1.0f, 0.0f));
    const unsigned t1 = AddTriangle(mesh, V3(5.0f, 0.0f, 0.0f), V3(6.0f, 0.0f, 0.0f), V3(5.0f, 1.0f, 0.0f));
    IMeshBVTree tree(&mesh);
    EXPECT_EQ(6.0f, tree.GetBounds().Max[0]);
    const BVNode* pRoot = tree.GetRoot();
    ASSERT_FALSE(pRoot->IsLeaf());
    EXPECT_FALSE(pRoot->IsSplit());
    EXPECT_EQ(1u, tree.GetNodeCount());
    V3 vNearest;
    unsigned tID;
    ASSERT_TRUE(tree.FindNearestPoint(V3(5.2f, 0.2f, 1.0f), vNearest, tID));
    EXPECT_EQ(t1, tID);
    ASSERT_TRUE(pRoot->IsSplit());
    EXPECT_EQ(3u, tree.GetNodeCount());
    EXPECT_TRUE(pRoot->m_pLeft->IsLeaf());
    EXPECT_TRUE(pRoot->m_pRight->IsLeaf());
    EXPECT_EQ(t0, pRoot->m_pLeft->GetData());
    EXPECT_EQ(t1, pRoot->m_pRight->GetData());
    EXPECT_EQ(2, pRoot->m_pLeft->m_nID);
    EXPECT_EQ(3, pRoot->m_pRight->m_nID);
    EXPECT_EQ(1.0f, pRoot->m_pLeft->m_Box.Max[0]);

    // A clear forgets everything; the next query rebuilds with ids from 1.
    tree.Clear();
    EXPECT_TRUE(tree.IsEmpty());
    ASSERT_TRUE(tree.FindNearestPoint(V3(0.2f, 0.2f, 1.0f), vNearest, tID));
    EXPECT_EQ(t0, tID);
    EXPECT_EQ(1, tree.GetRoot()->m_nID);
    EXPECT_EQ(3u, tree.GetNodeCount());
}

TEST(MeshBVTreeTest, EqualCentroidsAreSplitAlternatelyAndTiesKeepTheFirstReached)
{
    // Five copies of one triangle: nothing lies strictly below the mean, so
    // entries 1, 3, 5 go to the first child and 2, 4 to the second.
    VFTriangleMesh mesh;
    std::vector<unsigned> vIDs;
    for (int i = 0; i < 5; ++i) {
        vIDs.push_back(AddTriangle(mesh, V3(0.0f, 0.0f, 0.0f), V3(1.0f, 0.0f, 0.0f), V3(0.0f, 1.0f, 0.0f)));
    }
    IMeshBVTree tree(&mesh);
    V3 vNearest;
    unsigned tID;
    ASSERT_TRUE(tree.FindNearestPoint(V3(0.25f, 0.25f, 1.0f), vNearest, tID));
    const BVNode* pRoot = tree.GetRoot();
    EXPECT_EQ((std::vector<unsigned>{vIDs[0], vIDs[2], vIDs[4]}), NodeTriangles(tree, pRoot->m_pLeft));
    EXPECT_EQ((std::vector<unsigned>{vIDs[1], vIDs[3]}), NodeTriangles(tree, pRoot->m_pRight));
    // All at the same distance: the first leaf reached, first child first.
    EXPECT_EQ(vIDs[0], tID);
    ASSERT_TRUE(tree.FindRayIntersection(V3(0.25f, 0.25f, 1.0f), V3(0.0f, 0.0f, -1.0f), vNearest, tID));
    EXPECT_EQ(vIDs[0], tID);
}

// The plain search: first child, then second, replacing only on a strictly
// smaller distance.
void FirstChildFirstSearch(const VFTriangleMesh& mesh, const BVNode* pNode, const V3& p, float& fBest,
                           unsigned& tBest)
{
    V3 vClosest = p;
    for (int k = 0; k < 3; ++k) {
        vClosest[k] = std::max(pNode->m_Box.Min[k], std::min(pNode->m_Box.Max[k], p[k]));
    }
    if (!((vClosest - p).Length() < fBest)) {
        return;
    }
    if (!pNode->IsLeaf()) {
        FirstChildFirstSearch(mesh, pNode->m_pLeft, p, fBest, tBest);
        FirstChildFirstSearch(mesh, pNode->m_pRight, p, fBest, tBest);
        return;
    }
    V3 v[3];
    mesh.GetTriVertices(pNode->GetData(), v);
    Wm4::DistVector3Triangle3f query(p, Wm4::Triangle3f(v));
    if (query.Get() < fBest) {
        fBest = query.Get();
        tBest = pNode->GetData();
    }
}

TEST(MeshBVTreeTest, ATieInTheFirstChildWinsEvenWhenTheSecondChildIsNearer)
{
    // A below the origin and B above it lie at distance 1. C is a sliver whose
    // box reaches within 0.5 of the origin while the sliver itself stays 1.24
    // away. The root splits on z: A alone goes first, B and C second. The
    // second child's box holds the origin, so it is searched first and B found
    // first; A still wins, as it comes first in first-child-first order.
    VFTriangleMesh mesh;
    const unsigned tA = AddTriangle(mesh, V3(-0.5f, -0.5f, -1.0f), V3(0.5f, -0.5f, -1.0f), V3(0.0f, 0.5f, -1.0f));
    const unsigned tB = AddTriangle(mesh, V3(-0.5f, -0.5f, 1.0f), V3(0.5f, -0.5f, 1.0f), V3(0.0f, 0.5f, 1.0f));
    AddTriangle(mesh, V3(0.5f, -3.0f, 4.6f), V3(0.5f, 3.0f, -1.4f), V3(0.5f, 3.0f, -1.3f));
    IMeshBVTree tree(&mesh);
    V3 vNearest;
    unsigned tID = kNone;
    ASSERT_TRUE(tree.FindNearestPoint(V3(0.0f, 0.0f, 0.0f), vNearest, tID));
    const BVNode* pRoot = tree.GetRoot();
    ASSERT_EQ(std::vector<unsigned>{tA}, NodeTriangles(tree, pRoot->m_pLeft));
    ASSERT_EQ(2u, NodeTriangles(tree, pRoot->m_pRight).size());
    EXPECT_EQ(1.0f, tree.GetNearestDistance());
    EXPECT_EQ(tA, tID);
    EXPECT_NE(tB, tID);
}

TEST(MeshBVTreeTest, EqualDistancesGoToTheFirstLeafInFirstChildFirstOrder)
{
    // Unit squares on an integer lattice, in three layers, queried at lattice
    // and half-lattice points: many triangles lie at exactly the same distance.
    VFTriangleMesh mesh;
    for (int z = 0; z < 3; ++z) {
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                const V3 o(static_cast<float>(x), static_cast<float>(y), static_cast<float>(2 * z));
                AddTriangle(mesh, o, o + V3(1.0f, 0.0f, 0.0f), o + V3(1.0f, 1.0f, 0.0f));
                AddTriangle(mesh, o, o + V3(1.0f, 1.0f, 0.0f), o + V3(0.0f, 1.0f, 0.0f));
            }
        }
    }
    IMeshBVTree tree(&mesh);
    tree.ExpandAll();
    int nTies = 0;
    for (int i = 0; i < 300; ++i) {
        const V3 p(0.5f * static_cast<float>(i % 15) - 0.5f, 0.5f * static_cast<float>((i / 15) % 15) - 0.5f,
                   0.5f * static_cast<float>(i % 11) - 0.5f);
        float fExpected = FLT_MAX;
        unsigned tExpected = kNone;
        FirstChildFirstSearch(mesh, tree.GetRoot(), p, fExpected, tExpected);
        V3 vNearest;
        unsigned tID = kNone;
        ASSERT_TRUE(tree.FindNearestPoint(p, vNearest, tID));
        EXPECT_EQ(tExpected, tID) << "point " << i;
        EXPECT_EQ(fExpected, tree.GetNearestDistance());
        unsigned tFirst = kNone;
        BruteForce{mesh}.NearestDistance(p, &tFirst);
        nTies += tFirst != tID ? 1 : 0;
    }
    // The data do hold ties: the winner is often not the lowest id at its distance.
    EXPECT_GT(nTies, 20);
}

// Queries alternating between a deep tree and a shallow one on one thread
// (the search keeps its stack and paths from one query to the next): each
// answer, ties included, is the one a first-child-first search of its own
// tree gives.
TEST(MeshBVTreeTest, QueriesAlternatingBetweenTreesSettleTiesEachInItsOwnTree)
{
    auto Lattice = [](int nSide, int nLayers) {
        VFTriangleMesh mesh;
        for (int z = 0; z < nLayers; ++z) {
            for (int y = 0; y < nSide; ++y) {
                for (int x = 0; x < nSide; ++x) {
                    const V3 o(static_cast<float>(x), static_cast<float>(y), static_cast<float>(2 * z));
                    AddTriangle(mesh, o, o + V3(1.0f, 0.0f, 0.0f), o + V3(1.0f, 1.0f, 0.0f));
                    AddTriangle(mesh, o, o + V3(1.0f, 1.0f, 0.0f), o + V3(0.0f, 1.0f, 0.0f));
                }
            }
        }
        return mesh;
    };
    const VFTriangleMesh deep = Lattice(6, 3), shallow = Lattice(2, 1);
    IMeshBVTree deepTree(&deep), shallowTree(&shallow);
    deepTree.ExpandAll();
    shallowTree.ExpandAll();
    for (int i = 0; i < 200; ++i) {
        const bool bDeep = i % 2 == 0;
        const VFTriangleMesh& mesh = bDeep ? deep : shallow;
        IMeshBVTree& tree = bDeep ? deepTree : shallowTree;
        const V3 p(0.5f * static_cast<float>(i % 7) - 0.5f, 0.5f * static_cast<float>((i / 7) % 7) - 0.5f,
                   0.5f * static_cast<float>(i % 5) - 0.5f);
        float fExpected = FLT_MAX;
        unsigned tExpected = kNone;
        FirstChildFirstSearch(mesh, tree.GetRoot(), p, fExpected, tExpected);
        V3 vNearest;
        unsigned tID = kNone;
        ASSERT_TRUE(tree.FindNearestPoint(p, vNearest, tID));
        EXPECT_EQ(tExpected, tID) << "point " << i;
        EXPECT_EQ(fExpected, tree.GetNearestDistance());
    }
}

// Rays onto the lattice points of three bumpy layers of unit squares meet
// several triangles at exactly the same distance, some of whose boxes reach
// beyond the point towards the origin, so that the ray enters them first. The hit is the first of them in first-child-first leaf
// order, whichever child the ray enters first.
TEST(MeshBVTreeTest, EqualHitDistancesGoToTheFirstLeafInFirstChildFirstOrder)
{
    VFTriangleMesh mesh;
    auto Corner = [](int x, int y, int z) {
        return V3(static_cast<float>(x), static_cast<float>(y),
                  static_cast<float>(2 * z) + 0.0625f * static_cast<float>((x * 7 + y * 3) % 5 - 2));
    };
    for (int z = 0; z < 3; ++z) {
        for (int y = 0; y < 6; ++y) {
            for (int x = 0; x < 6; ++x) {
                AddTriangle(mesh, Corner(x, y, z), Corner(x + 1, y, z), Corner(x + 1, y + 1, z));
                AddTriangle(mesh, Corner(x, y, z), Corner(x + 1, y + 1, z), Corner(x, y + 1, z));
            }
        }
    }
    // The leaf order, from a fully split tree (a lazy tree splits the same way).
    IMeshBVTree expanded(&mesh);
    expanded.ExpandAll();
    std::vector<unsigned> vRank(mesh.GetMaxTriangleID(), kNone);
    unsigned nNext = 0;
    std::vector<const BVNode*> vStack(1, expanded.GetRoot());
    while (!vStack.empty()) {
        const BVNode* pNode = vStack.back();
        vStack.pop_back();
        if (pNode->IsLeaf()) {
            vRank[pNode->GetData()] = nNext++;
        } else {
            vStack.push_back(pNode->m_pRight);
            vStack.push_back(pNode->m_pLeft);
        }
    }

    IMeshBVTree tree(&mesh);
    const BruteForce brute{mesh};
    int nTies = 0;
    for (int i = 0; i < 7 * 7 * 2; ++i) {
        const int x = i % 7, y = (i / 7) % 7;
        const bool bDown = i < 7 * 7;
        const V3 o(static_cast<float>(x), static_cast<float>(y), bDown ? 6.0f : -1.0f);
        const V3 d(0.0f, 0.0f, bDown ? -1.0f : 1.0f);
        const float fNearest = brute.NearestHit(o, d);
        unsigned tExpected = kNone;
        int nAtNearest = 0;
        for (unsigned tID : LiveTriangles(mesh)) {
            if (brute.HitDistance(o, d, tID) == fNearest) {
                ++nAtNearest;
                if (tExpected == kNone || vRank[tID] < vRank[tExpected]) {
                    tExpected = tID;
                }
            }
        }
        nTies += nAtNearest > 1 ? 1 : 0;
        V3 vHit;
        unsigned tID = kNone;
        ASSERT_TRUE(tree.FindRayIntersection(o, d, vHit, tID)) << "ray " << i;
        EXPECT_EQ(tExpected, tID) << "ray " << i;
        EXPECT_EQ(Corner(x, y, bDown ? 2 : 0), vHit) << "ray " << i;
    }
    EXPECT_GT(nTies, 50);
}

TEST(MeshBVTreeTest, SplitAxisIsTheLongestSideWithTiesToXThenZ)
{
    // Four small triangles at the corners of a box; the first child takes the
    // ones below the mean on the chosen axis.
    struct AxisCase
    {
        float dx, dy, dz;
        int nExpectedAxis;
    };
    const AxisCase kCases[] = {{2.0f, 1.0f, 2.0f, 0}, {1.0f, 2.0f, 2.0f, 2}, {1.0f, 2.0f, 1.0f, 1}, {3.0f, 3.0f, 3.0f, 0}};
    for (const AxisCase& c : kCases) {
        VFTriangleMesh mesh;
        const V3 corners[4] = {V3(0.0f, 0.0f, 0.0f), V3(c.dx, c.dy, 0.0f), V3(c.dx, 0.0f, c.dz), V3(0.0f, c.dy, c.dz)};
        std::vector<unsigned> vIDs;
        for (const V3& p : corners) {
            vIDs.push_back(AddTriangle(mesh, p, p + V3(0.01f, 0.0f, 0.0f), p + V3(0.0f, 0.01f, 0.01f)));
        }
        IMeshBVTree tree(&mesh);
        V3 vNearest;
        unsigned tID;
        ASSERT_TRUE(tree.FindNearestPoint(V3(0.0f, 0.0f, 0.0f), vNearest, tID));
        std::vector<unsigned> vExpected;
        for (int i = 0; i < 4; ++i) {
            if (corners[i][c.nExpectedAxis] == 0.0f) {
                vExpected.push_back(vIDs[i]);
            }
        }
        std::vector<unsigned> vFirst = NodeTriangles(tree, tree.GetRoot()->m_pLeft);
        EXPECT_EQ(vExpected, vFirst) << "extents " << c.dx << " " << c.dy << " " << c.dz;
    }
}

TEST(MeshBVTreeTest, NearestVertexKeepsTheLowerCornerOnEqualDistances)
{
    VFTriangleMesh mesh;
    const unsigned t = AddTriangle(mesh, V3(-1.0f, 0.0f, 0.0f), V3(1.0f, 0.0f, 0.0f), V3(0.0f, 3.0f, 0.0f));
    AddTriangle(mesh, V3(10.0f, 0.0f, 0.0f), V3(11.0f, 0.0f, 0.0f), V3(10.0f, 1.0f, 0.0f));
    IMeshBVTree tree(&mesh);
    unsigned vID = kNone;
    ASSERT_TRUE(tree.FindNearestVertex(V3(0.0f, 0.0f, 1.0f), vID));
    EXPECT_EQ(mesh.GetTriangle(t)[0], vID);
    EXPECT_EQ(std::sqrt(2.0f), tree.GetNearestDistance());
}

TEST(MeshBVTreeTest, InsertAndRemoveChangeNothing)
{
    VFTriangleMesh mesh;
    std::mt19937 rng(5);
    AddSoup(mesh, rng, 20, -1.0f, 1.0f, 0.2f);
    IMeshBVTree tree(&mesh);
    const Wm4::AxisAlignedBox3f before = tree.GetBounds();
    tree.RemoveTriangles(LiveTriangles(mesh));
    tree.InsertTriangles(LiveTriangles(mesh));
    EXPECT_EQ(before.Min[0], tree.GetBounds().Min[0]);
    V3 vNearest;
    unsigned tID;
    EXPECT_TRUE(tree.FindNearestPoint(V3(0.0f, 0.0f, 0.0f), vNearest, tID));
}

TEST(MeshBVTreeTest, ListsWhoseEntriesLieFarApartAreWalkedWhole)
{
    // Ids 0-4999 and 10000-14999 lie on the left, 5000-9999 on the right: the
    // left child's list jumps 5001 entries in the middle.
    VFTriangleMesh mesh;
    std::mt19937 rng(6);
    AddSoup(mesh, rng, 5000, -2.0f, -1.0f, 0.02f);
    AddSoup(mesh, rng, 5000, 1.0f, 2.0f, 0.02f);
    AddSoup(mesh, rng, 5000, -2.0f, -1.0f, 0.02f);
    IMeshBVTree tree(&mesh);
    V3 vNearest;
    unsigned tID;
    ASSERT_TRUE(tree.FindNearestPoint(V3(-1.5f, -1.5f, -1.5f), vNearest, tID));
    const std::vector<unsigned> vLeft = NodeTriangles(tree, tree.GetRoot()->m_pLeft);
    ASSERT_EQ(10000u, vLeft.size());
    EXPECT_EQ(4999u, vLeft[4999]);
    EXPECT_EQ(10000u, vLeft[5000]);
    tree.ExpandAll();
    const BruteForce brute{mesh};
    for (int i = 0; i < 30; ++i) {
        const V3 p = RandomPoint(rng, -2.5f, 2.5f);
        ASSERT_TRUE(tree.FindNearestPoint(p, vNearest, tID));
        EXPECT_TRUE(Close(tree.GetNearestDistance(), brute.NearestDistance(p), 1e-6));
    }
    // Every triangle ends in exactly one leaf.
    std::vector<unsigned> vLeaves;
    std::vector<const BVNode*> vStack(1, tree.GetRoot());
    while (!vStack.empty()) {
        const BVNode* pNode = vStack.back();
        vStack.pop_back();
        if (pNode->IsLeaf()) {
            vLeaves.push_back(pNode->GetData());
        } else {
            ASSERT_TRUE(pNode->IsSplit());
            vStack.push_back(pNode->m_pLeft);
            vStack.push_back(pNode->m_pRight);
        }
    }
    std::sort(vLeaves.begin(), vLeaves.end());
    EXPECT_EQ(LiveTriangles(mesh), vLeaves);
}

TEST(MeshBVTreeTest, NodeIdsBeyondTwentyBitsStillTellListsApart)
{
    // Expanding 600k triangles makes about 1.2 million nodes, more ids than 20
    // bits can hold.
    VFTriangleMesh mesh;
    AddGrid(mesh, 548, -1.0f, -1.0f, 2.0f);
    ASSERT_GT(mesh.GetTriangleCount(), 600000u);
    IMeshBVTree tree(&mesh);
    tree.ExpandAll();
    EXPECT_GT(tree.GetNodeCount(), 1u << 20);
    EXPECT_EQ(2 * mesh.GetTriangleCount() - 1, tree.GetNodeCount());
    const BruteForce brute{mesh};
    std::mt19937 rng(7);
    for (int i = 0; i < 5; ++i) {
        const V3 p = RandomPoint(rng, -0.9f, 0.9f);
        V3 vNearest;
        unsigned tID;
        ASSERT_TRUE(tree.FindNearestPoint(p, vNearest, tID));
        EXPECT_TRUE(Close(tree.GetNearestDistance(), brute.NearestDistance(p), 1e-6));
        const V3 o(p[0], p[1], 2.0f), d(0.0f, 0.0f, -1.0f);
        V3 vHit;
        ASSERT_TRUE(tree.FindRayIntersection(o, d, vHit, tID));
        EXPECT_EQ(brute.NearestHit(o, d), brute.HitDistance(o, d, tID));
    }
}

}  // namespace

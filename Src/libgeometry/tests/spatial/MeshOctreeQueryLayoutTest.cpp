// The compact copy the octree's ray and nearest-object queries run over: the
// answers over it are exactly those of the walk over the tree's own nodes
// (ties included), every change of the tree drops it, and threads querying a
// built tree together make it once.

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "SpatialQueryTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"
#include "spatial/IMeshOctreeTraversals.h"

namespace {

using namespace spatialtest;
using xgm::IMesh;
using xgm::IMeshOctree;
using xgm::VFTriangleMesh;
using RayHit = IMeshOctree::RayHit;

bool SameBits(const V3& a, const V3& b)
{
    return std::memcmp(&a, &b, sizeof(V3)) == 0;
}

Wm4::Segment3f SegmentBetween(const V3& a, const V3& b)
{
    V3 d = b - a;
    const float fLength = d.Normalize();
    return Wm4::Segment3f((a + b) * 0.5f, d, fLength * 0.5f);
}

// Every answer of one query of each kind, as written into preset outputs.
struct Answers
{
    bool bFound[8] = {};
    V3 vPoints[10];
    unsigned nIDs[7] = {};
    std::vector<RayHit> vHits;

    bool operator==(const Answers& o) const
    {
        if (std::memcmp(bFound, o.bFound, sizeof(bFound)) != 0 || std::memcmp(nIDs, o.nIDs, sizeof(nIDs)) != 0 ||
            vHits.size() != o.vHits.size()) {
            return false;
        }
        for (int i = 0; i < 10; ++i) {
            if (!SameBits(vPoints[i], o.vPoints[i])) {
                return false;
            }
        }
        for (size_t i = 0; i < vHits.size(); ++i) {
            if (vHits[i].tID != o.vHits[i].tID || !SameBits(vHits[i].vHit, o.vHits[i].vHit)) {
                return false;
            }
        }
        return true;
    }
};

Answers AskEverything(IMeshOctree& octree, const V3& p, const V3& q, const V3& d)
{
    Answers a;
    for (V3& v : a.vPoints) {
        v = V3(7.0f, 7.0f, 7.0f);
    }
    for (unsigned& n : a.nIDs) {
        n = 77;
    }
    const Wm4::Segment3f segment = SegmentBetween(p, q);
    a.bFound[0] = octree.FindRayIntersection(p, d, a.vPoints[0], a.nIDs[0]);
    a.bFound[1] = octree.FindNearestPoint(p, a.vPoints[1], a.nIDs[1]);
    a.bFound[2] = octree.FindNearestVertex(p, a.nIDs[2]);
    a.bFound[3] = octree.FindNearestTriangleToSegment(segment, a.vPoints[2], a.vPoints[3], a.nIDs[3]);
    a.bFound[4] = octree.FindNearestTriangleToTriangle(p, q, p + d * 0.1f, a.vPoints[4], a.vPoints[5], a.nIDs[4]);
    a.bFound[5] = octree.FindNearestEdgeToSegment(segment, a.vPoints[6], a.vPoints[7], a.nIDs[5]);
    a.bFound[6] = octree.FindNearestTriangleToRay(p, d, a.vPoints[8], a.nIDs[6]);
    a.bFound[7] = octree.FindAllRayIntersections(p, d, a.vHits, false);
    return a;
}

// The answers of the walk over the tree's own nodes: a change of the tree
// (removing nothing) drops the copy and restarts the count before each query,
// so the octree never makes one.
Answers AskTreeWalk(IMeshOctree& octree, const V3& p, const V3& q, const V3& d)
{
    octree.RemoveTriangles({});
    Answers a = AskEverything(octree, p, q, d);
    EXPECT_FALSE(octree.HasQueryLayout());
    return a;
}

enum class Shape
{
    Sphere,
    Soup,
    Grid
};

struct LayoutCase
{
    const char* szName;
    Shape eShape;
    // Some triangles moved and re-filed, some removed, and one far away that
    // makes the root grow, before the queries.
    bool bEdited;
};

void PrintTo(const LayoutCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

class MeshOctreeQueryLayoutTest : public ::testing::TestWithParam<LayoutCase>
{
protected:
    void SetUp() override
    {
        m_Rng.seed(11);
        switch (GetParam().eShape) {
            case Shape::Sphere:
                AddSphere(m_Mesh, m_Rng, V3(0.1f, -0.2f, 0.3f), 1.0f, 24, 40, 0.05f);
                break;
            case Shape::Soup:
                AddSoup(m_Mesh, m_Rng, 1500, -1.0f, 1.0f, 0.15f);
                break;
            case Shape::Grid:
                // Axis rays along grid lines and through shared corners tie
                // between triangles of different nodes.
                AddGrid(m_Mesh, 30, -1.0f, -1.0f, 2.0f);
                break;
        }
        for (IMeshOctree* pOctree : {&m_WithLayout, &m_WithoutLayout}) {
            pOctree->SetMesh(&m_Mesh);
            pOctree->Rebuild();
        }
        if (GetParam().bEdited) {
            std::vector<unsigned> vMoved, vRemoved;
            const std::vector<unsigned> vLive = LiveTriangles(m_Mesh);
            for (size_t i = 0; i < vLive.size(); i += 11) {
                vRemoved.push_back(vLive[i]);
            }
            for (unsigned vID = 0; vID < m_Mesh.GetMaxVertexID(); vID += 17) {
                m_Mesh.SetVertex(vID, m_Mesh.GetVertexRef(vID) + RandomPoint(m_Rng, -0.1f, 0.1f));
                std::vector<unsigned> vTris;
                m_Mesh.GetVertexTriangles(vID, vTris, false);
                vMoved.insert(vMoved.end(), vTris.begin(), vTris.end());
            }
            vMoved.push_back(AddTriangle(m_Mesh, V3(30.0f, 1.0f, 0.0f), V3(31.0f, 1.0f, 0.0f), V3(30.0f, 2.0f, 1.0f)));
            for (IMeshOctree* pOctree : {&m_WithLayout, &m_WithoutLayout}) {
                pOctree->InsertTriangles(vMoved);
                pOctree->RemoveTriangles(vRemoved);
            }
        }
        m_WithLayout.BuildQueryLayout();
        m_Box = Wm4::AxisAlignedBox3f(-1.2f, 1.2f, -1.2f, 1.2f, -1.2f, 1.2f);
    }

    // Points around the mesh, every third on a triangle; directions towards
    // the mesh, random, or along an axis.
    void RandomQuery(int i, V3& p, V3& q, V3& d)
    {
        const std::vector<unsigned> vLive = LiveTriangles(m_Mesh);
        std::uniform_int_distribution<size_t> pick(0, vLive.size() - 1);
        p = (i % 3 == 0) ? PointOnTriangle(m_Rng, m_Mesh, vLive[pick(m_Rng)]) : PointAround(m_Rng, m_Box, 0.5f);
        if (GetParam().eShape == Shape::Grid && i % 4 == 1) {
            // On a grid line or corner, straight down onto the grid.
            p = V3(-1.0f + (i % 31) * (2.0f / 30.0f), -1.0f + ((i / 31) % 31) * (2.0f / 30.0f), 0.5f);
        }
        q = p + RandomUnit(m_Rng) * 0.3f;
        if (i % 4 == 1) {
            d = V3(0.0f, 0.0f, -1.0f);
        } else if (i % 2 == 0) {
            d = PointOnTriangle(m_Rng, m_Mesh, vLive[pick(m_Rng)]) - p;
            d.Normalize();
        } else {
            d = RandomUnit(m_Rng);
        }
    }

    std::mt19937 m_Rng;
    VFTriangleMesh m_Mesh;
    IMeshOctree m_WithLayout, m_WithoutLayout;
    Wm4::AxisAlignedBox3f m_Box;
};

TEST_P(MeshOctreeQueryLayoutTest, AnswersAreThoseOfTheTreeWalk)
{
    ASSERT_TRUE(m_WithLayout.HasQueryLayout());
    int nHits = 0;
    for (int i = 0; i < 300; ++i) {
        V3 p, q, d;
        RandomQuery(i, p, q, d);
        const Answers expected = AskTreeWalk(m_WithoutLayout, p, q, d);
        const Answers actual = AskEverything(m_WithLayout, p, q, d);
        ASSERT_TRUE(m_WithLayout.HasQueryLayout());
        EXPECT_TRUE(actual == expected) << "query " << i;
        nHits += expected.bFound[0] ? 1 : 0;
    }
    EXPECT_GT(nHits, 50);
}

const LayoutCase kLayoutCases[] = {
    {"Sphere", Shape::Sphere, false}, {"Soup", Shape::Soup, false}, {"Grid", Shape::Grid, false},
    {"EditedSphere", Shape::Sphere, true}, {"EditedSoup", Shape::Soup, true},
};

INSTANTIATE_TEST_SUITE_P(MeshOctreeQueryLayout, MeshOctreeQueryLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) { return std::string(info.param.szName); });

// ---- Every change drops the copy ------------------------------------------------------------

class NoOpTraversal : public IMeshOctree::ITraversal
{
};

struct ChangeCase
{
    const char* szName;
    // Changes the octree over mesh (whose triangle 0 has been moved by +5 in z
    // and not yet re-filed).
    std::function<void(IMeshOctree&, VFTriangleMesh&)> change;
    // Whether the change re-files triangle 0 at its new place.
    bool bRefilesMoved;
};

class MeshOctreeQueryLayoutChangeTest : public ::testing::TestWithParam<ChangeCase>
{
};

TEST_P(MeshOctreeQueryLayoutChangeTest, DropsTheCopyAndLaterQueriesSeeTheChange)
{
    VFTriangleMesh mesh;
    AddGrid(mesh, 12, 0.0f, 0.0f, 1.0f);
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    octree.BuildQueryLayout();
    ASSERT_TRUE(octree.HasQueryLayout());

    // Lift triangle 0 off the grid; the tree is told by the change under test.
    unsigned nVertices[3];
    mesh.GetTriangle(0, nVertices);
    V3 vCentroid(0.0f, 0.0f, 0.0f);
    for (unsigned vID : nVertices) {
        mesh.SetVertex(vID, mesh.GetVertexRef(vID) + V3(0.0f, 0.0f, 5.0f));
        vCentroid += mesh.GetVertexRef(vID) * (1.0f / 3.0f);
    }
    GetParam().change(octree, mesh);
    EXPECT_FALSE(octree.HasQueryLayout());

    // A ray from below at the lifted triangle's centroid: once the triangle
    // is filed at its new place, only a search that sees the change finds it.
    V3 vHit;
    unsigned tHit = IMesh::InvalidID;
    const V3 vOrigin = vCentroid - V3(0.0f, 0.0f, 1.0f);
    const bool bFound = octree.FindRayIntersection(vOrigin, V3(0.0f, 0.0f, 1.0f), vHit, tHit);
    if (GetParam().bRefilesMoved) {
        ASSERT_TRUE(bFound);
        EXPECT_EQ(0u, tHit);
    }
    // And with a new copy the answers stay the same.
    V3 vHitAgain;
    unsigned tHitAgain = IMesh::InvalidID;
    octree.BuildQueryLayout();
    EXPECT_EQ(bFound, octree.FindRayIntersection(vOrigin, V3(0.0f, 0.0f, 1.0f), vHitAgain, tHitAgain));
    EXPECT_EQ(tHit, tHitAgain);
}

const ChangeCase kChangeCases[] = {
    {"InsertTriangles", [](IMeshOctree& o, VFTriangleMesh&) { o.InsertTriangles(std::vector<unsigned>{0}); }, true},
    {"InsertTriangleSet", [](IMeshOctree& o, VFTriangleMesh&) { o.InsertTriangles(std::set<unsigned>{0}); }, true},
    {"RemoveTriangles", [](IMeshOctree& o, VFTriangleMesh&) { o.RemoveTriangles({5, 6}); }, false},
    {"RemoveThenInsertAndCompact",
     [](IMeshOctree& o, VFTriangleMesh&) {
         o.RemoveTriangles({0});
         o.Compact(false);
         o.InsertTriangle_MaxDepth(0, false);
     },
     true},
    {"InsertAdaptive",
     [](IMeshOctree& o, VFTriangleMesh&) {
         o.RemoveTriangles({0});
         o.BuildQueryLayout();
         o.InsertTriangle_Adaptive(0, false);
     },
     true},
    {"Rebuild", [](IMeshOctree& o, VFTriangleMesh&) { o.Rebuild(); }, true},
    {"SetMesh", [](IMeshOctree& o, VFTriangleMesh& m) { o.SetMesh(&m); }, true},
    {"Clear", [](IMeshOctree& o, VFTriangleMesh&) { o.Clear(); }, true},
    {"RemapTriangles",
     [](IMeshOctree& o, VFTriangleMesh&) { o.RemapTriangles([](unsigned tID) { return tID; }); }, false},
    {"NodeWalk",
     [](IMeshOctree& o, VFTriangleMesh&) {
         NoOpTraversal walk;
         o.DoTraversal(walk);
     },
     false},
};

// A walk that only reads the nodes (a frame's face decomposition) keeps the
// copy: a query on another thread may be reading it at that moment.
TEST(MeshOctreeQueryLayoutUseTest, AWalkThatOnlyReadsKeepsTheCopy)
{
    class ReadingTraversal : public IMeshOctree::ITraversal
    {
    public:
        bool ChangesNodes() const override { return false; }
        void VisitTriangle(unsigned) override { ++nTriangles; }
        int nTriangles = 0;
    } walk;
    VFTriangleMesh mesh;
    AddGrid(mesh, 12, 0.0f, 0.0f, 1.0f);
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    octree.BuildQueryLayout();
    octree.DoTraversal(walk);
    EXPECT_TRUE(octree.HasQueryLayout());
    EXPECT_EQ(walk.nTriangles, int(mesh.GetTriangleCount()));
    NoOpTraversal change;
    octree.DoTraversal(change);
    EXPECT_FALSE(octree.HasQueryLayout());
}

INSTANTIATE_TEST_SUITE_P(MeshOctreeQueryLayout, MeshOctreeQueryLayoutChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.szName); });

TEST(MeshOctreeQueryLayoutUseTest, AnUnchangedTreeMakesTheCopyByItselfAfterEnoughQueries)
{
    VFTriangleMesh mesh;
    std::mt19937 rng(3);
    AddSphere(mesh, rng, V3(0.0f, 0.0f, 0.0f), 1.0f, 20, 30, 0.0f);
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    EXPECT_FALSE(octree.HasQueryLayout());
    V3 vNearest;
    unsigned tID;
    for (int i = 0; i < 1000 && !octree.HasQueryLayout(); ++i) {
        octree.FindNearestPoint(RandomUnit(rng) * 1.5f, vNearest, tID);
    }
    EXPECT_TRUE(octree.HasQueryLayout());
}

// Threads that query a built tree together (as the octree allows once it is
// built) race to make the copy; each answer is the one a single thread gets.
TEST(MeshOctreeQueryLayoutUseTest, ThreadsQueryingABuiltTreeTogetherGetTheSingleThreadAnswers)
{
    VFTriangleMesh mesh;
    std::mt19937 rng(5);
    AddSphere(mesh, rng, V3(0.0f, 0.0f, 0.0f), 1.0f, 30, 40, 0.05f);
    std::vector<V3> vPoints;
    for (int i = 0; i < 400; ++i) {
        vPoints.push_back(RandomUnit(rng) * (0.5f + 0.002f * static_cast<float>(i)));
    }
    IMeshOctree reference(&mesh);
    reference.Rebuild();
    std::vector<unsigned> vExpected(vPoints.size());
    for (size_t i = 0; i < vPoints.size(); ++i) {
        V3 vNearest;
        reference.RemoveTriangles({});  // keeps the reference on the tree walk
        reference.FindNearestPoint(vPoints[i], vNearest, vExpected[i]);
    }

    IMeshOctree shared(&mesh);
    shared.Rebuild();
    std::atomic<int> nWrong{0};
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 4; ++t) {
        vThreads.emplace_back([&, t] {
            for (size_t k = 0; k < vPoints.size(); ++k) {
                const size_t i = (k + 100 * static_cast<size_t>(t)) % vPoints.size();
                V3 vNearest;
                unsigned tID = IMesh::InvalidID;
                if (!shared.FindNearestPoint(vPoints[i], vNearest, tID) || tID != vExpected[i]) {
                    ++nWrong;
                }
            }
        });
    }
    for (std::thread& thread : vThreads) {
        thread.join();
    }
    EXPECT_EQ(0, nWrong.load());
    EXPECT_TRUE(shared.HasQueryLayout());
}

}  // namespace

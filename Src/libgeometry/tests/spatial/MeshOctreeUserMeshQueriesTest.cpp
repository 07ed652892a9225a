// First hits, all hits and nearest points of the mesh octree over its query
// copy (which holds the triangles' corners) on meshes as users bring them: a
// coarse CAD box of 12 triangles, a long thin bar whose sides are slivers, a
// 20k-triangle sphere, a broken download (holes, flipped triangles, a
// second shell through the first, a loose shell apart), a box exported many
// times over itself, and a ball with specks far away. Every answer is
// checked against every triangle, and against the walk over the tree's own
// nodes, for seeded random rays and points and for rays through vertices and
// edges, along axes and in the planes of faces.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "SpatialQueryTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4IntrRay3Triangle3.h"

namespace {

using namespace spatialtest;
using xgm::IMesh;
using xgm::IMeshOctree;
using xgm::VFTriangleMesh;
using RayHit = IMeshOctree::RayHit;

Wm4::Triangle3d TriangleD(const VFTriangleMesh& mesh, unsigned tID)
{
    V3d v[3];
    mesh.GetTriVertices(tID, v);
    return Wm4::Triangle3d(v);
}

float HitParameter(const VFTriangleMesh& mesh, const V3& o, const V3& d, unsigned tID)
{
    Wm4::IntrRay3Triangle3d query(Wm4::Ray3d(ToDouble(o), ToDouble(d)), TriangleD(mesh, tID));
    return query.Find() ? static_cast<float>(query.GetRayT()) : FLT_MAX;
}

double PointDistanceSquared(const VFTriangleMesh& mesh, const V3& p, unsigned tID)
{
    Wm4::DistVector3Triangle3d query(ToDouble(p), TriangleD(mesh, tID));
    return query.GetSquared();
}

// ---- The meshes --------------------------------------------------------------------------

// Two triangles per face of the box [lo, hi], facing out.
void AddBox(VFTriangleMesh& mesh, const V3& lo, const V3& hi)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(V3((i & 1) ? hi[0] : lo[0], (i & 2) ? hi[1] : lo[1], (i & 4) ? hi[2] : lo[2]));
    }
    const int faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

// A bar 40 long and 0.2 thick whose long sides are split only along the
// length: every side triangle is 40 / n by 0.2, its caps are fans.
void AddThinBar(VFTriangleMesh& mesh, int n)
{
    std::vector<unsigned> vRing[4];
    const V3 corners[4] = {V3(0.0f, -0.1f, -0.1f), V3(0.0f, 0.1f, -0.1f), V3(0.0f, 0.1f, 0.1f), V3(0.0f, -0.1f, 0.1f)};
    for (int i = 0; i <= n; ++i) {
        const float x = -20.0f + 40.0f * static_cast<float>(i) / static_cast<float>(n);
        for (int k = 0; k < 4; ++k) {
            vRing[k].push_back(mesh.AppendVertex(corners[k] + V3(x, 0.0f, 0.0f)));
        }
    }
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < 4; ++k) {
            const int l = (k + 1) % 4;
            mesh.AppendTriangle(vRing[k][i], vRing[l][i], vRing[l][i + 1]);
            mesh.AppendTriangle(vRing[k][i], vRing[l][i + 1], vRing[k][i + 1]);
        }
    }
    mesh.AppendTriangle(vRing[0][0], vRing[2][0], vRing[1][0]);
    mesh.AppendTriangle(vRing[0][0], vRing[3][0], vRing[2][0]);
    mesh.AppendTriangle(vRing[0][n], vRing[1][n], vRing[2][n]);
    mesh.AppendTriangle(vRing[0][n], vRing[2][n], vRing[3][n]);
}

// A jittered sphere with a few holes, some triangles turned over, a second
// sphere passing through it and a small closed box apart from both.
void AddBrokenDownload(VFTriangleMesh& mesh, std::mt19937& rng)
{
    AddSphere(mesh, rng, V3(0.0f, 0.0f, 0.0f), 1.0f, 40, 60, 0.02f);
    AddSphere(mesh, rng, V3(0.7f, 0.2f, 0.1f), 0.6f, 20, 30, 0.02f);
    AddBox(mesh, V3(2.0f, 2.0f, 2.0f), V3(2.3f, 2.6f, 2.1f));
    const std::vector<unsigned> vLive = LiveTriangles(mesh);
    for (size_t i = 0; i < vLive.size(); ++i) {
        if (i % 97 == 5 || i % 89 == 3) {
            mesh.RemoveTriangle(vLive[i]);
        } else if (i % 13 == 0) {
            unsigned t[3];
            mesh.GetTriangle(vLive[i], t);
            mesh.RemoveTriangle(vLive[i]);
            if (mesh.IsVertex(t[0]) && mesh.IsVertex(t[1]) && mesh.IsVertex(t[2])) {
                mesh.AppendTriangle(t[0], t[2], t[1]);
            }
        }
    }
}

// A CAD box exported 200 times over itself (every face 200 triangles with
// the same corners, so that every hit is a tie) and a second box through it.
void AddStackedCopies(VFTriangleMesh& mesh)
{
    for (int i = 0; i < 200; ++i) {
        AddBox(mesh, V3(-1.0f, -0.5f, 0.0f), V3(3.0f, 0.5f, 0.25f));
    }
    AddBox(mesh, V3(0.5f, -1.0f, -0.5f), V3(1.0f, 1.0f, 1.0f));
}

// A scan of a part with specks left far from it: a dense jittered ball, a
// small box ten thousand units away and a sliver halfway.
void AddSpecksFarAway(VFTriangleMesh& mesh, std::mt19937& rng)
{
    AddSphere(mesh, rng, V3(0.0f, 0.0f, 0.0f), 1.0f, 60, 80, 0.01f);
    AddBox(mesh, V3(1.0e4f, 1.0e4f, -1.0e4f), V3(1.0e4f + 0.01f, 1.0e4f + 0.02f, -1.0e4f + 0.01f));
    AddTriangle(mesh, V3(5.0e3f, 0.0f, 0.0f), V3(5.0e3f + 30.0f, 0.0f, 0.0f), V3(5.0e3f, 1.0e-3f, 0.0f));
}

enum class UserMesh
{
    CoarseBox,
    ThinBar,
    Sphere20k,
    BrokenDownload,
    StackedCopies,
    SpecksFarAway
};

struct UserMeshCase
{
    const char* szName;
    UserMesh eMesh;
    unsigned nSeed;
};

void PrintTo(const UserMeshCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

class MeshOctreeUserMeshQueriesTest : public ::testing::TestWithParam<UserMeshCase>
{
protected:
    void SetUp() override
    {
        m_Rng.seed(GetParam().nSeed);
        switch (GetParam().eMesh) {
            case UserMesh::CoarseBox:
                AddBox(m_Mesh, V3(-1.0f, -0.5f, 0.0f), V3(3.0f, 0.5f, 0.25f));
                break;
            case UserMesh::ThinBar:
                AddThinBar(m_Mesh, 6);
                break;
            case UserMesh::Sphere20k:
                AddSphere(m_Mesh, m_Rng, V3(0.1f, -0.2f, 0.3f), 1.0f, 100, 100, 0.0f);
                break;
            case UserMesh::BrokenDownload:
                AddBrokenDownload(m_Mesh, m_Rng);
                break;
            case UserMesh::StackedCopies:
                AddStackedCopies(m_Mesh);
                break;
            case UserMesh::SpecksFarAway:
                AddSpecksFarAway(m_Mesh, m_Rng);
                break;
        }
        m_vLive = LiveTriangles(m_Mesh);
        for (IMeshOctree* pOctree : {&m_Copy, &m_Tree}) {
            pOctree->SetMesh(&m_Mesh);
            pOctree->Rebuild();
        }
        m_Copy.BuildQueryLayout();
        m_Box = MeshBox(m_Mesh);
    }

    // Rays of six kinds by i: from around the mesh at a random point of a
    // random triangle; at one of its corners; at a point of one of its edges;
    // along an axis; in the plane of a triangle, from a point of that plane
    // beside it; in a random direction.
    void Ray(int i, V3& o, V3& d)
    {
        std::uniform_int_distribution<size_t> pick(0, m_vLive.size() - 1);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        const unsigned tID = m_vLive[pick(m_Rng)];
        V3 v[3];
        m_Mesh.GetTriVertices(tID, v);
        o = PointAround(m_Rng, m_Box, 0.5f);
        V3 vTarget;
        switch (i % 6) {
            case 0:
                vTarget = PointOnTriangle(m_Rng, m_Mesh, tID);
                break;
            case 1:
                vTarget = v[i % 3];
                break;
            case 2: {
                const float s = unit(m_Rng);
                vTarget = v[i % 3] + (v[(i + 1) % 3] - v[i % 3]) * s;
                break;
            }
            case 3:
                d = V3(0.0f, 0.0f, 0.0f);
                d[(i / 6) % 3] = (i / 18) % 2 == 0 ? 1.0f : -1.0f;
                o = PointOnTriangle(m_Rng, m_Mesh, tID) - d * 5.0f;
                return;
            case 4: {
                // In the triangle's plane: from a point of the plane beside
                // the triangle towards a point of it.
                const V3 vInside = PointOnTriangle(m_Rng, m_Mesh, tID);
                o = vInside + (vInside - v[i % 3]) * 3.0f;
                vTarget = vInside;
                break;
            }
            default:
                d = RandomUnit(m_Rng);
                return;
        }
        d = vTarget - o;
        if (d.Normalize() < 1e-6f) {
            d = V3(0.0f, 0.0f, 1.0f);
        }
    }

    // Points near the surface, at corners and on edges, and around the mesh.
    V3 Point(int i)
    {
        std::uniform_int_distribution<size_t> pick(0, m_vLive.size() - 1);
        const unsigned tID = m_vLive[pick(m_Rng)];
        V3 v[3];
        m_Mesh.GetTriVertices(tID, v);
        const float fSize = (V3(m_Box.Max[0], m_Box.Max[1], m_Box.Max[2]) - V3(m_Box.Min[0], m_Box.Min[1], m_Box.Min[2])).Length();
        switch (i % 4) {
            case 0:
                return PointOnTriangle(m_Rng, m_Mesh, tID) + RandomUnit(m_Rng) * (0.01f * fSize);
            case 1:
                return v[i % 3];
            case 2:
                return (v[0] + v[1]) * 0.5f + RandomUnit(m_Rng) * (0.001f * fSize);
            default:
                return PointAround(m_Rng, m_Box, 0.3f);
        }
    }

    std::mt19937 m_Rng;
    VFTriangleMesh m_Mesh;
    std::vector<unsigned> m_vLive;
    IMeshOctree m_Copy, m_Tree;
    Wm4::AxisAlignedBox3f m_Box;
};

TEST_P(MeshOctreeUserMeshQueriesTest, FirstAndAllHitsAreThoseOfEveryTriangle)
{
    int nHits = 0;
    for (int i = 0; i < 600; ++i) {
        V3 o, d;
        Ray(i, o, d);
        float fExpected = FLT_MAX;
        std::multiset<unsigned> expectedAll;
        for (unsigned tID : m_vLive) {
            const float t = HitParameter(m_Mesh, o, d, tID);
            fExpected = std::min(fExpected, t);
            if (t != FLT_MAX) {
                expectedAll.insert(tID);
            }
        }
        V3 vHit(7.0f, 7.0f, 7.0f);
        unsigned tHit = IMesh::InvalidID;
        const bool bHit = m_Copy.FindRayIntersection(o, d, vHit, tHit);
        ASSERT_TRUE(m_Copy.HasQueryLayout());
        ASSERT_EQ(fExpected != FLT_MAX, bHit) << "ray " << i;
        if (bHit) {
            ++nHits;
            EXPECT_EQ(fExpected, HitParameter(m_Mesh, o, d, tHit)) << "ray " << i;
            EXPECT_EQ(o + d * fExpected, vHit) << "ray " << i;
        }
        std::vector<RayHit> vHits;
        m_Copy.FindAllRayIntersections(o, d, vHits, false);
        std::multiset<unsigned> found;
        for (const RayHit& hit : vHits) {
            found.insert(hit.tID);
        }
        EXPECT_EQ(expectedAll, found) << "ray " << i;

        // The walk over the tree's own nodes gives the very same answers.
        m_Tree.RemoveTriangles({});
        V3 vTreeHit(7.0f, 7.0f, 7.0f);
        unsigned tTreeHit = IMesh::InvalidID;
        EXPECT_EQ(bHit, m_Tree.FindRayIntersection(o, d, vTreeHit, tTreeHit));
        EXPECT_EQ(tHit, tTreeHit) << "ray " << i;
        EXPECT_EQ(0, std::memcmp(&vHit, &vTreeHit, sizeof(V3))) << "ray " << i;
        std::vector<RayHit> vTreeHits;
        m_Tree.FindAllRayIntersections(o, d, vTreeHits, false);
        ASSERT_EQ(vHits.size(), vTreeHits.size()) << "ray " << i;
        for (size_t k = 0; k < vHits.size(); ++k) {
            EXPECT_EQ(vHits[k].tID, vTreeHits[k].tID);
            EXPECT_EQ(0, std::memcmp(&vHits[k].vHit, &vTreeHits[k].vHit, sizeof(V3)));
        }
    }
    EXPECT_GT(nHits, 200);
}

TEST_P(MeshOctreeUserMeshQueriesTest, NearestPointsAreThoseOfEveryTriangle)
{
    for (int i = 0; i < 400; ++i) {
        const V3 p = Point(i);
        double fExpected = DBL_MAX;
        for (unsigned tID : m_vLive) {
            fExpected = std::min(fExpected, PointDistanceSquared(m_Mesh, p, tID));
        }
        V3 vNearest(7.0f, 7.0f, 7.0f);
        unsigned tNearest = IMesh::InvalidID;
        ASSERT_TRUE(m_Copy.FindNearestPoint(p, vNearest, tNearest));
        ASSERT_TRUE(m_Copy.HasQueryLayout());
        EXPECT_EQ(fExpected, PointDistanceSquared(m_Mesh, p, tNearest)) << "point " << i;

        m_Tree.RemoveTriangles({});
        V3 vTreeNearest(7.0f, 7.0f, 7.0f);
        unsigned tTreeNearest = IMesh::InvalidID;
        ASSERT_TRUE(m_Tree.FindNearestPoint(p, vTreeNearest, tTreeNearest));
        EXPECT_EQ(tNearest, tTreeNearest) << "point " << i;
        EXPECT_EQ(0, std::memcmp(&vNearest, &vTreeNearest, sizeof(V3))) << "point " << i;

        // Within a bound below, at and above the distance: found when the
        // distance is smaller, and then the very same answer.
        const float fDistance = std::sqrt(static_cast<float>(fExpected));
        for (const float fBound : {0.5f * fDistance, fDistance, 2.0f * fDistance + 1e-3f}) {
            const bool bExpected = fExpected < static_cast<double>(fBound) * fBound;
            V3 vWithin(7.0f, 7.0f, 7.0f), vTreeWithin(7.0f, 7.0f, 7.0f);
            unsigned tWithin = IMesh::InvalidID, tTreeWithin = IMesh::InvalidID;
            EXPECT_EQ(bExpected, m_Copy.FindNearestPointWithin(p, fBound, vWithin, tWithin)) << "point " << i;
            EXPECT_EQ(bExpected, m_Tree.FindNearestPointWithin(p, fBound, vTreeWithin, tTreeWithin)) << "point " << i;
            if (bExpected) {
                EXPECT_EQ(tNearest, tWithin) << "point " << i;
                EXPECT_EQ(tNearest, tTreeWithin) << "point " << i;
                EXPECT_EQ(0, std::memcmp(&vNearest, &vWithin, sizeof(V3))) << "point " << i;
                EXPECT_EQ(0, std::memcmp(&vNearest, &vTreeWithin, sizeof(V3))) << "point " << i;
            }
        }
    }
}

const UserMeshCase kUserMeshCases[] = {
    {"CoarseBox", UserMesh::CoarseBox, 31},
    {"ThinBar", UserMesh::ThinBar, 32},
    {"Sphere20k", UserMesh::Sphere20k, 33},
    {"BrokenDownload", UserMesh::BrokenDownload, 34},
    {"StackedCopies", UserMesh::StackedCopies, 35},
    {"SpecksFarAway", UserMesh::SpecksFarAway, 36},
};

INSTANTIATE_TEST_SUITE_P(MeshOctreeUserMeshQueries, MeshOctreeUserMeshQueriesTest, ::testing::ValuesIn(kUserMeshCases),
                         [](const ::testing::TestParamInfo<UserMeshCase>& info) { return std::string(info.param.szName); });

// The copy holds the corners as they were when it was made; moving a
// triangle and reporting it (as every owner does) drops the copy, and the
// queries then find the triangle where it now is.
TEST(MeshOctreeUserMeshQueriesCopyTest, AReportedMoveIsSeenThroughANewCopy)
{
    VFTriangleMesh mesh;
    AddBox(mesh, V3(0.0f, 0.0f, 0.0f), V3(1.0f, 1.0f, 1.0f));
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    octree.BuildQueryLayout();
    V3 vHit;
    unsigned tHit = IMesh::InvalidID;
    const V3 o(0.25f, 0.5f, 5.0f), d(0.0f, 0.0f, -1.0f);
    ASSERT_TRUE(octree.FindRayIntersection(o, d, vHit, tHit));
    EXPECT_EQ(1.0f, vHit[2]);
    // Lift the top face by 2.
    std::vector<unsigned> vMoved;
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.GetVertexRef(vID)[2] == 1.0f) {
            mesh.SetVertex(vID, mesh.GetVertexRef(vID) + V3(0.0f, 0.0f, 2.0f));
            std::vector<unsigned> vTris;
            mesh.GetVertexTriangles(vID, vTris, false);
            vMoved.insert(vMoved.end(), vTris.begin(), vTris.end());
        }
    }
    octree.InsertTriangles(vMoved);
    octree.BuildQueryLayout();
    ASSERT_TRUE(octree.HasQueryLayout());
    ASSERT_TRUE(octree.FindRayIntersection(o, d, vHit, tHit));
    EXPECT_EQ(3.0f, vHit[2]);
    V3 vNearest;
    unsigned tNearest = IMesh::InvalidID;
    ASSERT_TRUE(octree.FindNearestPoint(V3(0.5f, 0.5f, 3.5f), vNearest, tNearest));
    EXPECT_EQ(3.0f, vNearest[2]);
}

}  // namespace

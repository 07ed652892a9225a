// Picking of edges and vertices on a surface near a query point.

#include <gtest/gtest.h>

#include <memory>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/SurfacePicking.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using Wm4::Vector3f;
using xgm::IMesh;

// A surface over a 4 x 4 grid of unit cells in the xy plane (vertex (i, j) at
// id 5 j + i), its right half (x > 2) in face group 2.
std::shared_ptr<xgm::GSurface> MakeGridSurface()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    meshtest::AddGrid(mesh, 4, 4);
    for (auto it = mesh.BeginTriangles(); it != mesh.EndTriangles(); ++it) {
        // Centroids lie a third or two thirds into a cell, so none falls on x = 2: the nearest on
        // either side are at 5/3 (group 1) and 7/3 (group 2). The group border is therefore
        // exactly the column of grid edges at x = 2.
        mesh.SetTriangleGroup(*it, mesh.GetTriCentroid(*it).X() > 2.0f ? 2u : 1u);
    }
    // Comes after the last change to the mesh, so that what it builds covers the finished grid.
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// A closed octahedron around the origin.
std::shared_ptr<xgm::GSurface> MakeClosedSurface()
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const Vector3f vCorners[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3f& v : vCorners) {
        mesh.AppendVertex(v);
    }
    // Counter-clockwise seen from outside. Each side occurs once in each direction, such as 0-2 in
    // the first triangle and 2-0 in the fifth, which leaves no boundary edge.
    const unsigned nTris[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& t : nTris) {
        mesh.AppendTriangle(t[0], t[1], t[2]);
    }
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

// The triangle of the grid whose centroid is nearest to p.
unsigned TriangleNear(const xgm::VFTriangleMesh& mesh, const Vector3f& p)
{
    // Stays InvalidID when the mesh has no triangles.
    unsigned tBest = IMesh::InvalidID;
    float fBest = 1e30f;
    for (auto it = mesh.BeginTriangles(); it != mesh.EndTriangles(); ++it) {
        const float f = (mesh.GetTriCentroid(*it) - p).SquaredLength();
        // On an exact tie the triangle met first stays. (1.5, 1.5) is equally far from both
        // centroids of its cell, so a caller passing a cell's centre must accept either half.
        if (f < fBest) {
            fBest = f;
            tBest = *it;
        }
    }
    return tBest;
}

// Allows 1e-5 per component because the points come from float projections onto edges. Stored
// vertex positions and untouched outputs are compared exactly instead.
void ExpectPoint(const Vector3f& actual, const Vector3f& expected)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-5) << "component " << k;
    }
}

TEST(SurfacePicking, NearestBoundaryEdgeGrowsTheSearchByRings)
{
    auto pSurface = MakeGridSurface();
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    // Start in the cell (1..2, 1..2): its own edges are interior, two rings
    // reach the bottom boundary.
    const unsigned tStart = TriangleNear(mesh, Vector3f(1.5f, 1.5f, 0));
    const Vector3f q(1.4f, -0.5f, 0.0f);

    // Marker values that no search on this grid could produce, so a failed call that wrote to its
    // outputs would show.
    Vector3f vNearest(-9, -9, -9);
    unsigned eID = 12345;
    // With 0 rings only the start triangle is searched, and none of its edges is on the boundary.
    EXPECT_FALSE(xgm::FindNearestBoundaryEdge(pSurface, tStart, q, vNearest, &eID, 0));
    EXPECT_EQ(vNearest, Vector3f(-9, -9, -9));
    EXPECT_EQ(eID, 12345u);

    // q projects straight up onto the bottom side between vertices 1 (1, 0) and 2 (2, 0), which
    // gives (1.4, 0) at distance 0.5.
    ASSERT_TRUE(xgm::FindNearestBoundaryEdge(pSurface, tStart, q, vNearest, &eID, 2));
    ExpectPoint(vNearest, Vector3f(1.4f, 0, 0));
    EXPECT_EQ(eID, mesh.FindEdge(1, 2));
    EXPECT_TRUE(mesh.IsBoundaryEdge(eID));

    // Without an id output only the point is written.
    Vector3f vOnly;
    EXPECT_TRUE(xgm::FindNearestBoundaryEdge(pSurface, tStart, q, vOnly, nullptr, 2));
    ExpectPoint(vOnly, Vector3f(1.4f, 0, 0));
}

TEST(SurfacePicking, NearestGroupBoundaryEdge)
{
    auto pSurface = MakeGridSurface();
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const unsigned tStart = TriangleNear(mesh, Vector3f(1.5f, 2.5f, 0));
    Vector3f vNearest;
    unsigned eID = IMesh::InvalidID;
    // The group border runs along x = 2; the mesh boundary at y = 4 is
    // nearer to q but is no group border.
    const Vector3f q(2.3f, 3.8f, 0.0f);
    // q is 0.2 from the side y = 4 but 0.3 from x = 2, so counting mesh boundary edges would give
    // (2.3, 4, 0). The expected edge, 17-22, is one row above the start cell, so the ring is
    // needed to find it.
    ASSERT_TRUE(xgm::FindNearestGroupBoundaryEdge(pSurface, tStart, q, vNearest, &eID, 1));
    ExpectPoint(vNearest, Vector3f(2, 3.8f, 0));
    EXPECT_EQ(eID, mesh.FindEdge(2 + 5 * 3, 2 + 5 * 4));
    EXPECT_TRUE(mesh.IsGroupBoundaryEdge(eID));
}

TEST(SurfacePicking, ClosedSurfaceHasNoBoundaryEdge)
{
    auto pSurface = MakeClosedSurface();
    Vector3f vNearest(-9, -9, -9);
    unsigned eID = 777;
    // Three rings cover the whole octahedron even when counted across edges: the face opposite
    // triangle 0 is three steps away. The search thus ends for lack of triangles, not because it
    // stopped short.
    EXPECT_FALSE(xgm::FindNearestBoundaryEdge(pSurface, 0, Vector3f(2, 2, 2), vNearest, &eID, 3));
    EXPECT_EQ(vNearest, Vector3f(-9, -9, -9));
    EXPECT_EQ(eID, 777u);
    // No face-group borders either: one group.
    EXPECT_FALSE(xgm::FindNearestGroupBoundaryEdge(pSurface, 0, Vector3f(2, 2, 2), vNearest, &eID, 3));
    EXPECT_EQ(eID, 777u);
}

TEST(SurfacePicking, NearestTriangleEdgeAndVertex)
{
    // The spatial structures are not updated here, as both queries are handed triangle 0 directly.
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    mesh.AppendVertex(Vector3f(0, 0, 0));
    mesh.AppendVertex(Vector3f(2, 0, 0));
    mesh.AppendVertex(Vector3f(0, 2, 0));
    mesh.AppendTriangle(0, 1, 2);

    struct Case
    {
        const char* pName;
        Vector3f q;
        Vector3f vEdgePoint;
        // Corners of the expected edge, looked up with FindEdge so that the table does not depend
        // on how edges are numbered.
        unsigned nEdgeA, nEdgeB;
        unsigned nVertex;
    };
    // In the second case corners 1 and 2 tie at squared distance 5 and the earlier corner is
    // expected, matching the rule for sides. The third is a close call: the last side is 1 away,
    // the long side about 1.08.
    const Case cases[] = {
        {"below the first side", {0.5f, -1, 0}, {0.5f, 0, 0}, 0, 1, 0},
        {"beyond the long side", {2, 2, 1}, {1, 1, 0}, 1, 2, 1},
        {"left of the last side", {-1, 1.6f, 0}, {0, 1.6f, 0}, 2, 0, 2},
        // Equally near the first and the last side: the first side wins.
        {"at the shared corner", {-1, -1, 0}, {0, 0, 0}, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        Vector3f vPoint;
        unsigned eID = IMesh::InvalidID;
        xgm::FindNearestTriangleEdge(pSurface, 0, c.q, vPoint, &eID);
        ExpectPoint(vPoint, c.vEdgePoint);
        EXPECT_EQ(eID, mesh.FindEdge(c.nEdgeA, c.nEdgeB));

        Vector3f vPosition;
        unsigned vID = IMesh::InvalidID;
        xgm::FindNearestTriangleVertex(pSurface, 0, c.q, vPosition, &vID);
        EXPECT_EQ(vID, c.nVertex);
        // Exact comparison, since the result has to be the stored position itself.
        EXPECT_EQ(vPosition, mesh.GetVertexRef(c.nVertex));
    }
}

TEST(SurfacePicking, NearestEdgeAndVertexThroughTheOctree)
{
    auto pSurface = MakeGridSurface();
    const xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();

    Vector3f vPoint;
    unsigned eID = IMesh::InvalidID;
    // The grid is flat, so the height 0.5 adds equally to every candidate and the xy distance
    // decides: 0.1 to the side y = 3, about 0.28 to the cell's diagonal.
    xgm::FindNearestEdge(pSurface, Vector3f(3.5f, 2.9f, 0.5f), vPoint, &eID);
    ExpectPoint(vPoint, Vector3f(3.5f, 3, 0));
    EXPECT_EQ(eID, mesh.FindEdge(3 + 5 * 3, 4 + 5 * 3));

    Vector3f vPosition;
    unsigned vID = IMesh::InvalidID;
    // Three units above the grid, much farther than a cell is wide, so the search must not give up
    // at a short range.
    xgm::FindNearestVertex(pSurface, Vector3f(2.8f, 1.1f, 3.0f), vPosition, &vID);
    EXPECT_EQ(vID, 3u + 5u * 1u);
    EXPECT_EQ(vPosition, Vector3f(3, 1, 0));
}

TEST(SurfacePicking, EmptyOrMissingSurfaceWritesNothing)
{
    // These markers are shared by all the calls below and checked once at the end.
    Vector3f vPoint(-9, -9, -9);
    unsigned nID = 55;
    xgm::FindNearestEdge(nullptr, Vector3f(0, 0, 0), vPoint, &nID);
    xgm::FindNearestVertex(nullptr, Vector3f(0, 0, 0), vPoint, &nID);
    EXPECT_FALSE(xgm::FindNearestBoundaryEdge(nullptr, 0, Vector3f(0, 0, 0), vPoint, &nID, 1));

    // Has neither triangles nor updated spatial structures, so the queries must cope with both
    // being absent.
    auto pEmpty = std::make_shared<xgm::GSurface>();
    xgm::FindNearestEdge(pEmpty, Vector3f(0, 0, 0), vPoint, &nID);
    xgm::FindNearestVertex(pEmpty, Vector3f(0, 0, 0), vPoint, &nID);
    EXPECT_EQ(vPoint, Vector3f(-9, -9, -9));
    EXPECT_EQ(nID, 55u);
}

}  // namespace

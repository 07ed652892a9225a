/*
 * Cuts polygons into small flat meshes with xgm::InsertPolygon and checks the result against
 * separate brute-force geometry. Each test builds a mesh whose UVs equal its x and y, so that
 * polygon, UV and position coordinates can be compared directly, then runs the insertion through
 * the Insertion fixture or, when an octree is wanted, by a direct call. The checks then walk the
 * polygon's edges along mesh edges, compare area and Euler number with values taken before the
 * run, and test triangle centroids against the polygon. Random cases use fixed seeds, and anything
 * measured before the insertion must be read first, because the mesh is changed in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <set>

#include "Stamps/InsertPolygon.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;
// What FindEdge gives for two vertices that share no edge; the contour checks compare against it.
constexpr unsigned InvalidID = xgm::IMesh::InvalidID;

// A planar mesh over [x0, x0 + nx h] x [y0, y0 + ny h] with every interior
// vertex moved by up to fJitter cells and the diagonal of each cell chosen by
// the generator; UV = (x, y).
void BuildPlanarMesh(xgm::VFTriangleMesh& mesh, unsigned nx, unsigned ny, float h, float fJitter, std::mt19937& rng,
                     std::vector<unsigned>& vLoop)
{
    // With fJitter 0 the offsets are all 0 and the grid stays regular, which the tests that count
    // on exact vertex positions use.
    std::uniform_real_distribution<float> jitter(-fJitter, fJitter);
    std::bernoulli_distribution diagonal(0.5);
    std::vector<unsigned> ids;
    // Row by row, so grid point (i, j) is ids[j * (nx + 1) + i]; in a 2 x 2 mesh the middle vertex
    // is entry 1 * 3 + 1 = 4.
    for (unsigned j = 0; j <= ny; ++j) {
        for (unsigned i = 0; i <= nx; ++i) {
            float x = static_cast<float>(i) * h, y = static_cast<float>(j) * h;
            // Rim vertices stay put, so the outline remains the exact rectangle and its sides stay
            // straight.
            if (i > 0 && i < nx && j > 0 && j < ny) {
                x += jitter(rng) * h;
                y += jitter(rng) * h;
            }
            const unsigned v = mesh.AppendVertex(Vector3f(x, y, 0.0f));
            mesh.SetVertexAux(v, Vector2f(x, y));
            ids.push_back(v);
        }
    }
    for (unsigned j = 0; j < ny; ++j) {
        for (unsigned i = 0; i < nx; ++i) {
            // a and b are the lower corners of the cell, c and d the upper ones. Both ways of
            // splitting list their triangles counterclockwise, which the sign tests on sampled
            // points further down depend on.
            const unsigned a = ids[j * (nx + 1) + i], b = a + 1;
            const unsigned c = ids[(j + 1) * (nx + 1) + i], d = c + 1;
            if (diagonal(rng)) {
                mesh.AppendTriangle(a, b, d);
                mesh.AppendTriangle(a, d, c);
            } else {
                mesh.AppendTriangle(a, b, c);
                mesh.AppendTriangle(b, d, c);
            }
        }
    }
    // The rim counterclockwise from ids[0]. Each side adds its first corner and leaves its last to
    // the next side, so no vertex comes twice: a 2 x 2 mesh gives entries 0, 1, 2, 5, 8, 7, 6, 3,
    // which is 2 * (nx + ny) = 8.
    vLoop.clear();
    for (unsigned i = 0; i < nx; ++i) vLoop.push_back(ids[i]);
    for (unsigned j = 0; j < ny; ++j) vLoop.push_back(ids[j * (nx + 1) + nx]);
    for (unsigned i = nx; i > 0; --i) vLoop.push_back(ids[ny * (nx + 1) + i]);
    for (unsigned j = ny; j > 0; --j) vLoop.push_back(ids[j * (nx + 1)]);
}

// Even-odd rule: counts the polygon edges crossed by a ray from p towards +x. A vertex exactly at
// p's height counts as below it, so a ray through a vertex is not counted twice where the outline
// passes from one side to the other. Works for either winding; an empty polygon contains nothing.
bool InsidePolygon(const std::vector<Vector2f>& poly, const Vector2f& p)
{
    bool bInside = false;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        // Horizontal edges fail this test, so the division by the height difference is never by
        // zero.
        if ((poly[i].Y() > p.Y()) != (poly[j].Y() > p.Y())) {
            const float x = poly[i].X() + (p.Y() - poly[i].Y()) * (poly[j].X() - poly[i].X()) / (poly[j].Y() - poly[i].Y());
            if (p.X() < x) bInside = !bInside;
        }
    }
    return bInside;
}

// Distance from p to the polygon's boundary.
float BoundaryDistance(const std::vector<Vector2f>& poly, const Vector2f& p)
{
    float fMin = FLT_MAX;
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        const Vector2f d = poly[i] - poly[j];
        // Clamping keeps the nearest point on the segment instead of on its endless line.
        // Consecutive polygon points must differ, or the squared length is zero.
        const float t = std::clamp((p - poly[j]).Dot(d) / d.SquaredLength(), 0.0f, 1.0f);
        fMin = std::min(fMin, (p - (poly[j] + t * d)).Length());
    }
    return fMin;
}

// Sums the 3D areas without sign, so a fold or an overlap raises the total and a hole lowers it.
// Cutting a flat mesh into smaller triangles must leave it unchanged.
double Area(const xgm::VFTriangleMesh& mesh)
{
    double fArea = 0;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        // IDs can have gaps once triangles are removed, so the loop runs to the highest ID and not
        // to the triangle count.
        if (!mesh.IsTriangle(t)) continue;
        const unsigned* v = mesh.GetTriangleVertexIDs(t);
        const Vector3f e1 = mesh.GetVertexRef(v[1]) - mesh.GetVertexRef(v[0]);
        const Vector3f e2 = mesh.GetVertexRef(v[2]) - mesh.GetVertexRef(v[0]);
        fArea += 0.5 * static_cast<double>(e1.Cross(e2).Length());
    }
    return fArea;
}

// Vertices minus edges plus triangles; the unit square of two triangles gives 4 - 5 + 2 = 1.
// Poking a triangle or splitting an interior edge adds 1 vertex, 3 edges and 2 triangles, a
// boundary split adds 1, 2 and 1, so neither changes the number. A tear or a lost triangle would.
long Euler(const xgm::VFTriangleMesh& mesh)
{
    // The counts are made signed before subtracting, since an unsigned difference would wrap when
    // there are more edges than vertices.
    return static_cast<long>(mesh.GetVertexCount()) - static_cast<long>(mesh.GetEdgeCount()) +
           static_cast<long>(mesh.GetTriangleCount());
}

// Taken in UV space, the polygon's own space. Once the contour runs along mesh edges no triangle
// straddles it, so this one point decides the side for the whole triangle.
Vector2f Centroid(const xgm::VFTriangleMesh& mesh, unsigned t)
{
    const unsigned* v = mesh.GetTriangleVertexIDs(t);
    return (mesh.GetVertexAux(v[0]) + mesh.GetVertexAux(v[1]) + mesh.GetVertexAux(v[2])) * (1.0f / 3.0f);
}

// Collects IDs and not just a count, so comparing a mesh with its UV layer also catches triangles
// that were created under different IDs.
std::set<unsigned> LiveTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> tris;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        if (mesh.IsTriangle(t)) tris.insert(t);
    }
    return tris;
}

// Runs the insertion with one UV layer mirroring the mesh.
struct Insertion
{
    // Declared ahead of the layer and so destroyed after it, as the layer is given this mesh's
    // address in Run.
    xgm::VFTriangleMesh mesh;
    xgm::UVLayerMesh layer;
    std::vector<unsigned> vLoop;
    // From the index of a polygon vertex to the mesh vertex that stands for it. A point that could
    // not be placed has no entry, so check the size before using at().
    xgm::PolygonVertexMap vertexMap;
    // Keyed by the polygon edge's two vertex indices in the polygon's direction; holds the mesh
    // vertices between its ends, in order along the edge. An edge that needed no split has no
    // entry.
    xgm::PolygonEdgeSplitMap splits;
    // One group ID for each enclosed region; empty when the contour encloses nothing.
    std::vector<unsigned> vGroups;
    xgm::InsertPolygonReport report;

    // Fill mesh and vLoop first: the layer is built here from the UVs the mesh has at this moment,
    // and only then do both go through the insertion together.
    void Run(const xgm::PlanarPolygon& polygon)
    {
        layer.SetBaseMesh(&mesh);
        layer.BuildFromVertexUVs(mesh, 0);
        std::vector<xgm::UVLayerMesh*> vLayers = {&layer};
        // Success is expected even when a polygon point finds no place, as the non-manifold test
        // shows; whether everything went in has to be read from the report.
        EXPECT_TRUE(xgm::InsertPolygon(mesh, vLayers, nullptr, polygon, vLoop, vertexMap, splits, vGroups, &report));
    }

    // Every triangle whose centroid lies in the polygon is in a region group,
    // every other triangle in none of them. A polygon point within 0.001
    // (barycentric) of an edge moves onto it, so triangles whose centroid is
    // that close to the polygon's boundary may fall on either side.
    ::testing::AssertionResult GroupsFollow(const std::vector<Vector2f>& poly) const
    {
        const std::set<unsigned> regions(vGroups.begin(), vGroups.end());
        for (const unsigned t : LiveTriangles(mesh)) {
            const Vector2f vCentroid = Centroid(mesh, t);
            if (BoundaryDistance(poly, vCentroid) < 2e-3f) {
                continue;
            }
            const bool bInside = InsidePolygon(poly, vCentroid);
            // Fails both ways: for an inside triangle left out of the regions and for an outside
            // triangle taken into one.
            if (bInside != (regions.count(mesh.GetTriangleGroup(t)) != 0)) {
                return ::testing::AssertionFailure() << "triangle " << t << " inside " << bInside << " group "
                                                     << mesh.GetTriangleGroup(t);
            }
        }
        return ::testing::AssertionSuccess();
    }
};

// A polygon star-shaped around the centre: angles in increasing order, one
// per slice of the circle, so that no two consecutive ones are half a turn
// apart (the polygon is then simple).
std::vector<Vector2f> StarPolygon(std::mt19937& rng, bool bConvex, Vector2f vCentre, float fRadius)
{
    // Points on one circle in angular order are convex from three up. With varying radii at least
    // five are used: the widest gap between neighbours is then 1.8 / 5 = 0.36 of a turn, below one
    // half.
    std::uniform_int_distribution<int> count(bConvex ? 3 : 5, 24);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    const int n = count(rng);
    std::vector<Vector2f> poly;
    for (int k = 0; k < n; ++k) {
        // The factor 0.8 leaves at least a fifth of a slice between neighbours, so two points
        // never coincide. For n = 5, k = 1 and a draw of 0.5 the angle is 1.4 / 5 = 0.28 of a
        // turn.
        const float fAngle = (static_cast<float>(k) + 0.8f * unit(rng)) / static_cast<float>(n) * 6.2831853f;
        const float r = bConvex ? fRadius : fRadius * (0.3f + 0.7f * unit(rng));
        poly.push_back(vCentre + r * Vector2f(std::cos(fAngle), std::sin(fAngle)));
    }
    return poly;
}

// Alternates convex and star-shaped polygons over meshes of varying size, and checks for each the
// contour, the preserved surface, the UV layer and the region.
TEST(InsertPolygonTest, RandomPolygonsBecomeClosedContoursAroundOneRegion)
{
    std::mt19937 rng(17);
    std::uniform_int_distribution<unsigned> cells(3, 14);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int nCase = 0; nCase < 200; ++nCase) {
        SCOPED_TRACE(nCase);
        Insertion ins;
        const unsigned nx = cells(rng), ny = cells(rng);
        BuildPlanarMesh(ins.mesh, nx, ny, 1.0f, 0.3f, rng, ins.vLoop);
        const bool bConvex = nCase % 2 == 0;
        // At most 0.45 of the shorter side around the mesh's centre, so the polygon never reaches
        // the rim: with 3 cells the radius is at most 1.35 of the 1.5 available. A complete report
        // can therefore be demanded.
        const float fRadius = 0.45f * static_cast<float>(std::min(nx, ny)) * (0.2f + 0.8f * unit(rng));
        const std::vector<Vector2f> poly =
            StarPolygon(rng, bConvex, Vector2f(0.5f * static_cast<float>(nx), 0.5f * static_cast<float>(ny)), fRadius);
        const double fAreaBefore = Area(ins.mesh);
        const long nEulerBefore = Euler(ins.mesh);
        const unsigned nGroupBefore = ins.mesh.GetNextGroupID();

        ins.Run(xgm::MakeClosedPolygon(poly));

        EXPECT_TRUE(ins.report.IsComplete());
        // The contour: every polygon edge runs along mesh edges from its first
        // vertex through its split vertices to its second.
        ASSERT_EQ(poly.size(), ins.vertexMap.size());
        std::set<unsigned> contourEdges;
        for (size_t i = 0; i < poly.size(); ++i) {
            const size_t j = (i + 1) % poly.size();
            // If edge 2-3 was split at mesh vertices 40 and 41, the chain is the vertex of 2, then
            // 40, 41, then the vertex of 3, and three mesh edges must exist.
            std::vector<unsigned> chain = {ins.vertexMap.at(i)};
            const auto it = ins.splits.find({i, j});
            if (it != ins.splits.end()) chain.insert(chain.end(), it->second.begin(), it->second.end());
            chain.push_back(ins.vertexMap.at(j));
            for (size_t k = 0; k + 1 < chain.size(); ++k) {
                const unsigned e = ins.mesh.FindEdge(chain[k], chain[k + 1]);
                // Stops the test at a missing link, because the ID is used to look up edge ends
                // below.
                ASSERT_NE(InvalidID, e) << "polygon edge " << i << " step " << k;
                contourEdges.insert(e);
            }
        }
        // One closed chain: every contour vertex has two contour edges.
        std::map<unsigned, int> degree;
        // A degree of 1 would be a loose end, 4 a place where the contour touches or crosses
        // itself. The edges are kept in a set, so one walked twice counts once.
        for (const unsigned e : contourEdges) {
            unsigned v[2];
            ins.mesh.GetEdgeV(e, v);
            ++degree[v[0]];
            ++degree[v[1]];
        }
        for (const auto& entry : degree) EXPECT_EQ(2, entry.second) << "vertex " << entry.first;

        // Relative tolerance, since new vertices have rounded float positions and the meshes range
        // from 3 x 3 to 14 x 14.
        EXPECT_NEAR(fAreaBefore, Area(ins.mesh), 1e-4 * fAreaBefore);
        EXPECT_EQ(nEulerBefore, Euler(ins.mesh));
        EXPECT_EQ(LiveTriangles(ins.mesh), LiveTriangles(ins.layer));
        EXPECT_TRUE(ins.layer.CheckConsistency());

        // Regions: one group, and it holds exactly the triangles inside.
        ASSERT_EQ(1u, ins.vGroups.size());
        // The ID that was next before the run, so the region got a fresh group and none was used
        // up in between.
        EXPECT_EQ(nGroupBefore, ins.vGroups[0]);
        EXPECT_TRUE(ins.GroupsFollow(poly));
        // Brute-force sampling: points inside the polygon land in triangles of
        // exactly as many distinct groups as regions were reported.
        std::set<unsigned> sampledGroups;
        for (int s = 0; s < 400; ++s) {
            const Vector2f p(unit(rng) * static_cast<float>(nx), unit(rng) * static_cast<float>(ny));
            if (!InsidePolygon(poly, p)) continue;
            for (const unsigned t : LiveTriangles(ins.mesh)) {
                const unsigned* v = ins.mesh.GetTriangleVertexIDs(t);
                const Vector2f a = ins.mesh.GetVertexAux(v[0]), b = ins.mesh.GetVertexAux(v[1]),
                               c = ins.mesh.GetVertexAux(v[2]);
                // Each value is positive when p lies left of that edge, so all three are positive
                // only inside a counterclockwise triangle. For corners (0, 0), (1, 0), (0, 1) and
                // p = (0.25, 0.25) they are 0.25, 0.5 and 0.25. Points exactly on an edge are
                // passed over, as they belong to no single triangle.
                const float d1 = (b - a).DotPerp(p - a), d2 = (c - b).DotPerp(p - b), d3 = (a - c).DotPerp(p - c);
                if (d1 > 0 && d2 > 0 && d3 > 0) {
                    sampledGroups.insert(ins.mesh.GetTriangleGroup(t));
                    break;
                }
            }
        }
        // A small polygon may be missed by every sample, which proves nothing either way.
        if (!sampledGroups.empty()) {
            EXPECT_EQ(std::set<unsigned>(ins.vGroups.begin(), ins.vGroups.end()), sampledGroups);
        }
    }
}

// Two triangles over the unit square (0, 1, 3) and (0, 3, 2); UV = (x, y).
void UnitSquare(xgm::VFTriangleMesh& mesh, std::vector<unsigned>& vLoop)
{
    // Appended to an empty mesh, so the corners get IDs 0 to 3, which the triangles and the loop
    // below rely on.
    const Vector2f corners[4] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (const Vector2f& c : corners) {
        const unsigned v = mesh.AppendVertex(Vector3f(c.X(), c.Y(), 0));
        mesh.SetVertexAux(v, c);
    }
    mesh.AppendTriangle(0, 1, 3);
    mesh.AppendTriangle(0, 3, 2);
    vLoop = {0, 1, 3, 2};
}

// The number of triangles around the new vertex shows which operation placed it.
TEST(InsertPolygonTest, PointNearAnEdgeSplitsIt)
{
    struct Row
    {
        const char* pName;
        Vector2f p;
        int nTrianglesAroundNewVertex;  // 4: a split interior edge, 2: a split boundary edge, 3: a poke
    };
    // The weights decide. (0.5, 0.5003) has a weight of 0.0003 for the corner opposite the
    // diagonal and (0.5, 0.0002) one of 0.0002 for the corner opposite the bottom side, both under
    // the 0.001 limit; (0.6, 0.3) has 0.4, 0.3 and 0.3.
    const Row rows[] = {
        {"inside", {0.6f, 0.3f}, 3},
        {"near the diagonal", {0.5f, 0.5003f}, 4},
        {"near the boundary", {0.5f, 0.0002f}, 2},
    };
    for (const Row& row : rows) {
        Insertion ins;
        UnitSquare(ins.mesh, ins.vLoop);
        xgm::PlanarPolygon polygon;
        polygon.vVertices = {row.p};
        // An edge from the point to itself, so the single point is all there is to insert.
        polygon.vEdges = {{0, 0}};
        ins.Run(polygon);
        ASSERT_EQ(1u, ins.vertexMap.size()) << row.pName;
        const unsigned v = ins.vertexMap.at(0);
        std::vector<unsigned> vTris;
        ins.mesh.GetVertexTriangles(v, vTris, false);
        EXPECT_EQ(static_cast<size_t>(row.nTrianglesAroundNewVertex), vTris.size()) << row.pName;
        EXPECT_EQ(LiveTriangles(ins.mesh), LiveTriangles(ins.layer)) << row.pName;
        EXPECT_TRUE(ins.layer.CheckConsistency()) << row.pName;
    }
}

TEST(InsertPolygonTest, PointOnAMeshVertexMapsToIt)
{
    std::mt19937 rng(1);
    Insertion ins;
    // Without jitter the middle vertex is exactly (0.5, 0.5) and has ID 4.
    BuildPlanarMesh(ins.mesh, 2, 2, 0.5f, 0.0f, rng, ins.vLoop);
    const unsigned nVertices = ins.mesh.GetVertexCount();
    xgm::PlanarPolygon polygon;
    polygon.vVertices = {{0.5f, 0.5f}};
    polygon.vEdges = {{0, 0}};
    ins.Run(polygon);
    ASSERT_EQ(1u, ins.vertexMap.size());
    EXPECT_EQ(4u, ins.vertexMap.at(0));
    EXPECT_EQ(nVertices, ins.mesh.GetVertexCount());
}

TEST(InsertPolygonTest, PointOnANonManifoldEdgeStaysUnmapped)
{
    Insertion ins;
    UnitSquare(ins.mesh, ins.vLoop);
    // A fin on the diagonal 0-3.
    const unsigned v = ins.mesh.AppendVertex(Vector3f(0.5f, 0.5f, 1.0f));
    // Puts the fin's tip on the line through the diagonal in UV, so the fin has no area there and
    // cannot contain the polygon point itself.
    ins.mesh.SetVertexAux(v, Vector2f(2.0f, 2.0f));
    // The third triangle on edge 0-3 makes it non-manifold. The polygon point is only 0.0002 off
    // that edge in weight, so it would have to split it.
    ins.mesh.AppendTriangle(3, 0, v);
    // Has to exist before the run to catch the warning.
    xgm::DebugOutputCapture capture;
    xgm::PlanarPolygon polygon;
    polygon.vVertices = {{0.5f, 0.5002f}};
    polygon.vEdges = {{0, 0}};
    ins.vLoop.clear();
    ins.Run(polygon);
    EXPECT_TRUE(ins.vertexMap.empty());
    EXPECT_EQ(1u, ins.report.nUnmappedPoints);
    EXPECT_FALSE(ins.report.IsComplete());
    EXPECT_NE(std::string::npos,
              capture.Text().find("WARNING: InsertPolygon: Polygon point not found inside any triangle\n"));
    // Four corners and the fin's tip: the point that failed left no stray vertex behind.
    EXPECT_EQ(5u, ins.mesh.GetVertexCount());
}

TEST(InsertPolygonTest, PolygonEdgeAlongAMeshEdgeJoinsTheContourUnsplit)
{
    Insertion ins;
    UnitSquare(ins.mesh, ins.vLoop);
    // (0.6, 0.3) pokes triangle (0, 1, 3); (0.3, 0.15) then lies on the new
    // edge from the poked vertex to corner 0 and splits it.
    xgm::PlanarPolygon polygon;
    polygon.vVertices = {{0.6f, 0.3f}, {0.3f, 0.15f}};
    polygon.vEdges = {{0, 1}};
    ins.Run(polygon);
    ASSERT_EQ(2u, ins.vertexMap.size());
    EXPECT_NE(InvalidID, ins.mesh.FindEdge(ins.vertexMap.at(0), ins.vertexMap.at(1)));
    // A polygon edge that is already a mesh edge gets no entry at all, not an empty list.
    EXPECT_TRUE(ins.splits.empty());
    EXPECT_EQ(0u, ins.report.nSkippedEdges);
}

// Consecutive polygon edges on one slanted line (a cut loop with a vertex in
// the middle of a straight run): the contour already inserted along the
// first edge must not count as crossed by the second, collinear one.
TEST(InsertPolygonTest, CollinearPolygonEdgesMakeOneUnbrokenContour)
{
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int nCase = 0; nCase < 60; ++nCase) {
        SCOPED_TRACE(nCase);
        // Between 0.6 and 1.1 radians, about 34 to 63 degrees, so the run is never parallel to the
        // grid's rows or columns.
        const float fAngle = 0.6f + 0.5f * unit(rng);
        const Vector2f d(std::cos(fAngle), std::sin(fAngle));
        // The middle vertex lies 1 to 4.5 along a run of 5.9, so it never falls on either end.
        const float fSplit = 1.0f + 3.5f * unit(rng);
        Insertion ins;
        BuildPlanarMesh(ins.mesh, 12, 12, 1.0f, 0.0f, rng, ins.vLoop);
        const Vector2f p0(1.0f + unit(rng), 1.0f + unit(rng));
        const std::vector<Vector2f> poly = {p0, p0 + fSplit * d, p0 + 5.9f * d, Vector2f(9.7f, 2.3f)};
        ins.Run(xgm::MakeClosedPolygon(poly));
        EXPECT_TRUE(ins.report.IsComplete());
        ASSERT_EQ(ins.vertexMap.size(), poly.size());
        for (size_t i = 0; i < poly.size(); ++i) {
            const std::pair<uint64_t, uint64_t> key(i, (i + 1) % poly.size());
            std::vector<unsigned> chain{ins.vertexMap.at(key.first)};
            const auto found = ins.splits.find(key);
            if (found != ins.splits.end()) {
                chain.insert(chain.end(), found->second.begin(), found->second.end());
            }
            chain.push_back(ins.vertexMap.at(key.second));
            for (size_t k = 0; k + 1 < chain.size(); ++k) {
                EXPECT_NE(ins.mesh.FindEdge(chain[k], chain[k + 1]), InvalidID)
                    << "edge " << i << " link " << k << ": " << chain[k] << " " << chain[k + 1];
            }
        }
        ASSERT_EQ(ins.vGroups.size(), 1u);
        EXPECT_TRUE(ins.GroupsFollow(poly));
    }
}

TEST(InsertPolygonTest, LeavingAndReenteringClosesAlongTheShorterBoundarySide)
{
    std::mt19937 rng(3);
    Insertion ins;
    BuildPlanarMesh(ins.mesh, 8, 8, 0.125f, 0.0f, rng, ins.vLoop);
    // The mesh covers the unit square, so only the third point, at x = 1.5, is outside. It stays
    // unmapped, yet the two edges that meet there are still cut as far as the rim and are not
    // counted as skipped.
    const std::vector<Vector2f> poly = {{0.3f, 0.3f}, {0.7f, 0.31f}, {1.5f, 0.52f}, {0.71f, 0.7f}, {0.29f, 0.69f}};
    ins.Run(xgm::MakeClosedPolygon(poly));
    EXPECT_EQ(1u, ins.report.nUnmappedPoints);
    EXPECT_EQ(0u, ins.report.nSkippedEdges);
    EXPECT_FALSE(ins.report.IsComplete());
    // Two boundary splits: where the polygon leaves (last split of edge 1-2)
    // and where it comes back (first split of edge 2-3).
    ASSERT_EQ(1u, ins.splits.count({1, 2}));
    ASSERT_EQ(1u, ins.splits.count({2, 3}));
    // Splits are in the direction of travel: the way out is the last one of its edge, the way in
    // the first one. They lie near y = 0.389 and y = 0.634, so the short way round the rim is
    // about 0.245 against some 3.755 for the other.
    const unsigned vExit = ins.splits.at({1, 2}).back(), vEntry = ins.splits.at({2, 3}).front();
    EXPECT_FLOAT_EQ(1.0f, ins.mesh.GetVertexAux(vExit).X());
    EXPECT_FLOAT_EQ(1.0f, ins.mesh.GetVertexAux(vEntry).X());
    EXPECT_TRUE(ins.mesh.IsBoundaryVertex(vExit));
    EXPECT_TRUE(ins.mesh.IsBoundaryVertex(vEntry));
    // One region: the polygon clipped to the square, so closed along the
    // short stretch of the right side between the two splits.
    ASSERT_EQ(1u, ins.vGroups.size());
    // The unclipped polygon can be used here, because all centroids are inside the square, where
    // it and its clipped form agree.
    EXPECT_TRUE(ins.GroupsFollow(poly));
}

TEST(InsertPolygonTest, OddBoundaryCrossingsAreReported)
{
    std::mt19937 rng(9);
    Insertion ins;
    BuildPlanarMesh(ins.mesh, 6, 6, 1.0f / 6.0f, 0.2f, rng, ins.vLoop);
    xgm::PlanarPolygon polygon;
    // One point inside and one outside, so the edge crosses the rim just once and there is no
    // second crossing to pair it with.
    polygon.vVertices = {{0.2f, 0.3f}, {1.5f, 0.4f}};
    polygon.vEdges = {{0, 1}};
    ::testing::internal::CaptureStderr();
    // Capture has to start before the run and is ended by fetching the text.
    ins.Run(polygon);
    const std::string text = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(std::string::npos, text.find(" @@@@@@@ odd number of boundary edge splits \n"));
    EXPECT_EQ(1u, ins.splits.size());
    // The open contour separates nothing: every triangle stays reachable.
    EXPECT_TRUE(ins.vGroups.empty());
}

TEST(InsertPolygonTest, EnclosedRegionsGetConsecutiveGroups)
{
    std::mt19937 rng(5);
    // Starts at 0, so an empty polygon is covered too and must give no groups.
    for (int k = 0; k <= 3; ++k) {
        Insertion ins;
        BuildPlanarMesh(ins.mesh, 12, 4, 0.25f, 0.2f, rng, ins.vLoop);
        xgm::PlanarPolygon polygon;
        std::vector<std::vector<Vector2f>> squares;
        for (int s = 0; s < k; ++s) {
            // The mesh is 3 wide and 1 high; the squares start at 0.3, 1.3 and 2.3 and are at most
            // 0.52 wide, so they neither touch each other nor reach the rim.
            const float x0 = 0.3f + static_cast<float>(s);
            const std::vector<Vector2f> square = {{x0, 0.3f}, {x0 + 0.5f, 0.31f}, {x0 + 0.52f, 0.7f}, {x0 + 0.01f, 0.71f}};
            const uint64_t nFirst = polygon.vVertices.size();
            for (uint64_t i = 0; i < 4; ++i) {
                polygon.vVertices.push_back(square[i]);
                // Indices are offset by the squares already added, and the modulo closes each one:
                // the second gets 4-5, 5-6, 6-7 and 7-4.
                polygon.vEdges.emplace_back(nFirst + i, nFirst + (i + 1) % 4);
            }
        }
        const unsigned nNext = ins.mesh.GetNextGroupID();
        ins.Run(polygon);
        std::vector<unsigned> expected;
        for (int s = 0; s < k; ++s) expected.push_back(nNext + static_cast<unsigned>(s));
        EXPECT_EQ(expected, ins.vGroups) << k;
    }
}

TEST(InsertPolygonTest, AnOctreeGuidesTheSearchToTheSameResult)
{
    std::mt19937 rng(23);
    for (int nCase = 0; nCase < 10; ++nCase) {
        SCOPED_TRACE(nCase);
        Insertion plain, guided;
        // Copied before either mesh is built, so both get the same jitter and diagonals; only rng
        // goes on to the polygon and the next case.
        std::mt19937 rngCopy = rng;
        BuildPlanarMesh(plain.mesh, 12, 12, 1.0f, 0.3f, rng, plain.vLoop);
        BuildPlanarMesh(guided.mesh, 12, 12, 1.0f, 0.3f, rngCopy, guided.vLoop);
        const std::vector<Vector2f> poly = StarPolygon(rng, nCase % 2 == 0, Vector2f(6, 6), 4.5f);
        plain.Run(xgm::MakeClosedPolygon(poly));

        xgm::IMeshOctree octree(&guided.mesh);
        octree.GetBounds();
        // No layers in this run, so it also covers an insertion into the mesh alone.
        std::vector<xgm::UVLayerMesh*> vLayers;
        xgm::InsertPolygon(guided.mesh, vLayers, &octree, xgm::MakeClosedPolygon(poly), guided.vLoop,
                           guided.vertexMap, guided.splits, guided.vGroups, &guided.report);
        EXPECT_EQ(0u, guided.report.nUnmappedPoints);
        EXPECT_EQ(0u, guided.report.nSkippedEdges);
        EXPECT_EQ(0u, guided.report.nFailedSplits);
        // Counts and region groups are compared, not triangle IDs.
        EXPECT_EQ(plain.mesh.GetTriangleCount(), guided.mesh.GetTriangleCount());
        EXPECT_EQ(plain.vGroups, guided.vGroups);
        EXPECT_TRUE(guided.GroupsFollow(poly));
    }
}

TEST(InsertPolygonTest, HelpersBuildPolygonsAndBounds)
{
    const xgm::PlanarPolygon polygon = xgm::MakeClosedPolygon({{0, 0}, {1, 0}, {0, 1}});
    const std::vector<std::pair<uint64_t, uint64_t>> edges = {{0, 1}, {1, 2}, {2, 0}};
    EXPECT_EQ(edges, polygon.vEdges);
    EXPECT_EQ(Vector3f(2, 3, 0), polygon.frame.FromPlaneUV(Vector2f(2, 3), 2));

    xgm::VFTriangleMesh mesh;
    Wm4::AxisAlignedBox2f box = xgm::ComputeUVBounds(mesh);
    // With no vertices the box is inverted, minimum above maximum, which tells an empty mesh from
    // one with a single point.
    EXPECT_GT(box.Min[0], box.Max[0]);
    std::vector<unsigned> vLoop;
    UnitSquare(mesh, vLoop);
    // Moves only the UV of corner 1 and not its position, so bounds reaching 3 and -1 show that
    // UVs are what is measured.
    mesh.SetVertexAux(1, Vector2f(3, -1));
    box = xgm::ComputeUVBounds(mesh);
    EXPECT_EQ(0.0f, box.Min[0]);
    EXPECT_EQ(3.0f, box.Max[0]);
    EXPECT_EQ(-1.0f, box.Min[1]);
    EXPECT_EQ(1.0f, box.Max[1]);
}

}  // namespace

// The exponential map along a curve: exact plane coordinates on a flat grid,
// arc distances on a cylinder, the distance limit, coincident vertices, the
// order of equal distances, reuse of one map across curves and meshes, and the
// read operations (UVs, frames, enclosed triangles, estimates, smoothing).

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>
#include <set>
#include <vector>

#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "parameterization/MeshCurveExpMap.h"
#include "platform/DebugOutput.h"

namespace {

using Wm4::Vector2d;
using Wm4::Vector2f;
using Wm4::Vector3f;
using xgm::Frame3f;
using xgm::MeshCurveExpMap;
using xgm::VFTriangleMesh;

const double kPi = 3.14159265358979323846;

// An (n + 1) x (n + 1) grid in the XZ plane with spacing h: vertex (i, j) has
// id j (n + 1) + i, position (i h, 0, j h) and the given normal. Quad (i, j)
// holds triangles 2 (j n + i) (corners (i, j), (i+1, j), (i+1, j+1)) and the
// one after it.
struct FlatGrid
{
    unsigned n;
    float h;
    VFTriangleMesh mesh;

    FlatGrid(unsigned nCells, float fSpacing, const Vector3f& vNormal = Vector3f(0, 1, 0)) : n(nCells), h(fSpacing)
    {
        for (unsigned j = 0; j <= n; ++j) {
            for (unsigned i = 0; i <= n; ++i) {
                mesh.AppendVertex(Vector3f(i * h, 0.0f, j * h), &vNormal);
            }
        }
        for (unsigned j = 0; j < n; ++j) {
            for (unsigned i = 0; i < n; ++i) {
                mesh.AppendTriangle(Vertex(i, j), Vertex(i + 1, j), Vertex(i + 1, j + 1));
                mesh.AppendTriangle(Vertex(i, j), Vertex(i + 1, j + 1), Vertex(i, j + 1));
            }
        }
    }
    unsigned Vertex(unsigned i, unsigned j) const { return j * (n + 1) + i; }
    // The first triangle of quad (i, j), which holds the point (i + 2/3, j + 1/3) h.
    unsigned LowerTriangle(unsigned i, unsigned j) const { return 2 * (j * n + i); }
};

struct Curve
{
    std::vector<Frame3f> vFrames;
    std::vector<unsigned> vTriangles;
};

// Samples at (i + 2/3, j + 1/3) h for i from i0 to i1 (stepping by +-1) in row
// j, X along the walking direction, Z = +Y, Y = Z x X.
Curve StraightCurve(const FlatGrid& grid, int i0, int i1, unsigned j)
{
    Curve curve;
    const int nStep = i1 >= i0 ? 1 : -1;
    const Vector3f X(static_cast<float>(nStep), 0, 0), Z(0, 1, 0);
    const Vector3f Y = Z.Cross(X);
    for (int i = i0;; i += nStep) {
        const Vector3f o((i + 2.0f / 3.0f) * grid.h, 0.0f, (j + 1.0f / 3.0f) * grid.h);
        curve.vFrames.emplace_back(o, X, Y, Z);
        curve.vTriangles.push_back(grid.LowerTriangle(static_cast<unsigned>(i), j));
        if (i == i1) {
            break;
        }
    }
    return curve;
}

std::map<unsigned, Vector2f> UVsOf(const MeshCurveExpMap& map)
{
    std::vector<unsigned> vVertices;
    std::vector<Vector2f> vUVs;
    map.GetUVs(vVertices, vUVs);
    std::map<unsigned, Vector2f> uvs;
    for (size_t i = 0; i < vVertices.size(); ++i) {
        uvs[vVertices[i]] = vUVs[i];
    }
    return uvs;
}

std::vector<unsigned> OneRing(const VFTriangleMesh& mesh, unsigned vID)
{
    std::vector<unsigned> vRing;
    mesh.GetVertexOneRing(vID, vRing, false);
    return vRing;
}

TEST(MeshCurveExpMap, FlatGridGetsItsPlaneCoordinates)
{
    FlatGrid grid(20, 0.1f);
    struct Case
    {
        int i0, i1;
        unsigned j;
        float fMaxDistance;
    };
    // Along +X (frame Y = -Z) and along -X (frame Y = +Z): v's sign follows Y.
    const Case cases[] = {{3, 16, 10, 0.5f}, {16, 3, 9, 0.35f}, {8, 8, 4, FLT_MAX}};
    for (const Case& c : cases) {
        const Curve curve = StraightCurve(grid, c.i0, c.i1, c.j);
        MeshCurveExpMap map;
        map.SetSurface(&grid.mesh);
        map.Reset();
        map.Compute(curve.vFrames, curve.vTriangles, c.fMaxDistance);
        const std::map<unsigned, Vector2f> uvs = UVsOf(map);
        ASSERT_GT(uvs.size(), 20u);
        const Vector3f o = curve.vFrames[0].GetOrigin();
        const Vector3f X = curve.vFrames[0].GetAxisX(), Y = curve.vFrames[0].GetAxisY();
        for (const auto& entry : uvs) {
            Vector3f p;
            grid.mesh.GetVertex(entry.first, p);
            EXPECT_NEAR(entry.second[0], (p - o).Dot(X), 1e-4 * grid.h) << "vertex " << entry.first;
            EXPECT_NEAR(entry.second[1], (p - o).Dot(Y), 1e-4 * grid.h) << "vertex " << entry.first;
        }
        // Frames are carried unchanged over the plane.
        std::vector<unsigned> vVertices;
        std::vector<Frame3f> vFrames;
        map.GetVertexFrames(vVertices, vFrames);
        ASSERT_EQ(vVertices.size(), uvs.size());
        for (const Frame3f& f : vFrames) {
            EXPECT_NEAR(f.GetAxisX().Dot(X), 1.0f, 1e-5f);
            EXPECT_NEAR(f.GetAxisY().Dot(Y), 1.0f, 1e-5f);
        }
    }
}

TEST(MeshCurveExpMap, CylinderGivesArcDistanceAcrossTheCurve)
{
    // Radius 1 about the Z axis: 128 vertices around, rings 0.05 apart.
    const unsigned M = 128, K = 40;
    const float dz = 0.05f;
    VFTriangleMesh mesh;
    for (unsigned r = 0; r <= K; ++r) {
        for (unsigned k = 0; k < M; ++k) {
            const double theta = 2.0 * kPi * k / M;
            const Vector3f n(static_cast<float>(std::cos(theta)), static_cast<float>(std::sin(theta)), 0.0f);
            mesh.AppendVertex(Vector3f(n[0], n[1], r * dz), &n);
        }
    }
    std::vector<unsigned> vQuadTriangle;
    for (unsigned r = 0; r < K; ++r) {
        for (unsigned k = 0; k < M; ++k) {
            const unsigned a = r * M + k, b = r * M + (k + 1) % M, c = (r + 1) * M + (k + 1) % M,
                           d = (r + 1) * M + k;
            if (k == 0) {
                vQuadTriangle.push_back(mesh.AppendTriangle(a, b, c));
            } else {
                mesh.AppendTriangle(a, b, c);
            }
            mesh.AppendTriangle(a, c, d);
        }
    }
    // The curve runs up the line at angle 0 through rings 5 to 35.
    Curve curve;
    for (unsigned r = 5; r <= 35; ++r) {
        curve.vFrames.emplace_back(Vector3f(1.0f, 0.0f, r * dz), Vector3f(0, 0, 1), Vector3f(0, -1, 0),
                                   Vector3f(1, 0, 0));
        curve.vTriangles.push_back(vQuadTriangle[r]);
    }
    MeshCurveExpMap map;
    map.SetSurface(&mesh);
    map.Compute(curve.vFrames, curve.vTriangles, FLT_MAX);
    size_t nChecked = 0;
    for (const auto& entry : UVsOf(map)) {
        const unsigned r = entry.first / M, k = entry.first % M;
        double theta = 2.0 * kPi * k / M;
        if (theta > kPi) {
            theta -= 2.0 * kPi;
        }
        if (r < 5 || r > 35 || std::fabs(theta) > kPi / 2 + 1e-9) {
            continue;
        }
        ++nChecked;
        EXPECT_NEAR(std::fabs(entry.second[1]), std::fabs(theta), std::max(0.02 * std::fabs(theta), 1e-5))
            << "ring " << r << " angle " << theta;
        // Y = -world Y: positive angles give negative v.
        if (std::fabs(theta) > 0.1) {
            EXPECT_LT(entry.second[1] * theta, 0.0) << "ring " << r << " angle " << theta;
        }
        EXPECT_NEAR(entry.second[0], (r - 5) * dz, 0.02 * dz * 30) << "ring " << r;
    }
    EXPECT_EQ(nChecked, 31u * 65u);
}

TEST(MeshCurveExpMap, ZeroDistanceCoversOnlyTheCurveTriangles)
{
    FlatGrid grid(12, 1.0f);
    const Curve curve = StraightCurve(grid, 3, 8, 5);
    MeshCurveExpMap map;
    map.SetSurface(&grid.mesh);
    map.Compute(curve.vFrames, curve.vTriangles, 0.0f);

    std::set<unsigned> expected;
    for (unsigned t : curve.vTriangles) {
        const unsigned* pTri = grid.mesh.GetTriangle(t);
        expected.insert(pTri, pTri + 3);
    }
    std::set<unsigned> reached;
    for (const auto& entry : UVsOf(map)) {
        reached.insert(entry.first);
    }
    EXPECT_EQ(reached, expected);
    // A neighbour that received predictions but was never queued: a particle
    // without a valid UV.
    const unsigned vOutside = grid.Vertex(3, 4);
    EXPECT_TRUE(map.HasParticle(vOutside));
    EXPECT_FALSE(map.HasValidUV(vOutside));
    EXPECT_FALSE(map.HasParticle(grid.Vertex(0, 0)));

    // The enclosed triangles are exactly those with three reached corners.
    std::vector<unsigned> vEnclosed;
    map.GetEnclosedTriangles(vEnclosed);
    std::vector<unsigned> vExpected;
    for (auto it = grid.mesh.TrianglesBegin(); it != grid.mesh.TrianglesEnd(); ++it) {
        const unsigned* pTri = grid.mesh.GetTriangle(*it);
        if (reached.count(pTri[0]) && reached.count(pTri[1]) && reached.count(pTri[2])) {
            vExpected.push_back(*it);
        }
    }
    std::sort(vEnclosed.begin(), vEnclosed.end());
    EXPECT_EQ(vEnclosed, vExpected);
    EXPECT_FALSE(vEnclosed.empty());
}

TEST(MeshCurveExpMap, VertexOnASampleTakesItsUVExactly)
{
    FlatGrid grid(10, 0.25f);
    // Samples on vertices (2, 5), (3, 5), (4, 5) exactly; the middle one at a
    // vertex of the quad's first triangle.
    Curve curve;
    const Vector3f X(1, 0, 0), Y(0, 0, -1), Z(0, 1, 0);
    for (unsigned i = 2; i <= 4; ++i) {
        Vector3f p;
        grid.mesh.GetVertex(grid.Vertex(i, 5), p);
        curve.vFrames.emplace_back(p, X, Y, Z);
        curve.vTriangles.push_back(grid.LowerTriangle(i, 5));
    }
    MeshCurveExpMap map;
    map.SetSurface(&grid.mesh);
    map.Compute(curve.vFrames, curve.vTriangles, 1.0f);
    const std::map<unsigned, Vector2f> uvs = UVsOf(map);
    for (unsigned i = 2; i <= 4; ++i) {
        const auto found = uvs.find(grid.Vertex(i, 5));
        ASSERT_NE(found, uvs.end());
        EXPECT_EQ(found->second[0], static_cast<float>((i - 2) * 0.25f));
        EXPECT_EQ(found->second[1], 0.0f);
    }
}

TEST(MeshCurveExpMap, EqualDistancesLeaveInTheOrderTheyCameIn)
{
    // One sample at the circumcentre of triangle A B C (ids 0, 1, 2, all three
    // at sqrt 2). Freezing A takes its active neighbours out and queues them
    // again in A's edge order (C before B). D (id 4) hangs off A and E (id 3)
    // off B, both 1 further: D was queued first, so it leaves first.
    VFTriangleMesh mesh;
    const Vector3f n(0, 1, 0);
    const Vector3f positions[7] = {Vector3f(0, 0, 0), Vector3f(2, 0, 0),  Vector3f(0, 0, 2), Vector3f(3, 0, 0),
                                   Vector3f(-1, 0, 0), Vector3f(0, 0, -5), Vector3f(2, 0, -5)};
    for (const Vector3f& p : positions) {
        mesh.AppendVertex(p, &n);
    }
    const unsigned t = mesh.AppendTriangle(0, 2, 1);
    mesh.AppendTriangle(0, 4, 5);
    mesh.AppendTriangle(1, 6, 3);
    MeshCurveExpMap map;
    map.SetSurface(&mesh);
    map.Compute({Frame3f(Vector3f(1, 0, 1), Vector3f(1, 0, 0), Vector3f(0, 0, -1), Vector3f(0, 1, 0))}, {t},
                FLT_MAX);
    std::vector<unsigned> vOrder;
    std::vector<Vector2f> vUVs;
    map.GetUVs(vOrder, vUVs);
    EXPECT_EQ(vOrder, (std::vector<unsigned>{0, 2, 1, 4, 3, 5, 6}));
    // A single sample seeds UV (0, 0): its own triangle's corners get their
    // offsets in its frame.
    EXPECT_NEAR(vUVs[0][0], -1.0f, 1e-6f);
    EXPECT_NEAR(vUVs[0][1], 1.0f, 1e-6f);
}

TEST(MeshCurveExpMap, RepeatedComputeWithoutResetEqualsAFreshMap)
{
    FlatGrid grid(16, 0.5f);
    const Curve first = StraightCurve(grid, 2, 6, 4);
    const Curve second = StraightCurve(grid, 11, 4, 6);

    MeshCurveExpMap reused;
    reused.SetSurface(&grid.mesh);
    reused.Compute(first.vFrames, first.vTriangles, 0.6f);
    reused.Compute(second.vFrames, second.vTriangles, 1.6f);

    MeshCurveExpMap fresh;
    fresh.SetSurface(&grid.mesh);
    fresh.Compute(second.vFrames, second.vTriangles, 1.6f);

    std::vector<unsigned> vReused, vFresh;
    std::vector<Vector2f> uvReused, uvFresh;
    reused.GetUVs(vReused, uvReused);
    fresh.GetUVs(vFresh, uvFresh);
    EXPECT_EQ(vReused, vFresh);
    EXPECT_EQ(uvReused, uvFresh);
    std::vector<Frame3f> frReused, frFresh;
    reused.GetVertexFrames(vReused, frReused);
    fresh.GetVertexFrames(vFresh, frFresh);
    ASSERT_EQ(frReused.size(), frFresh.size());
    for (size_t i = 0; i < frReused.size(); ++i) {
        EXPECT_EQ(frReused[i].GetAxisX(), frFresh[i].GetAxisX()) << vFresh[i];
        EXPECT_EQ(frReused[i].GetZAxis(), frFresh[i].GetZAxis()) << vFresh[i];
    }
}

TEST(MeshCurveExpMap, ASmallerMeshAfterALargerOneIsSafe)
{
    // Run under the address sanitizer: the id lists of the large mesh must not
    // be walked over the small mesh's table.
    FlatGrid large(30, 0.1f);
    const Curve curve = StraightCurve(large, 5, 25, 15);
    MeshCurveExpMap map;
    map.SetSurface(&large.mesh);
    map.Compute(curve.vFrames, curve.vTriangles, 1.0f);
    ASSERT_GT(UVsOf(map).size(), 300u);

    FlatGrid small(1, 1.0f);
    map.SetSurface(&small.mesh);
    EXPECT_TRUE(UVsOf(map).empty());
    map.Reset();
    const Curve tiny = StraightCurve(small, 0, 0, 0);
    map.Compute(tiny.vFrames, tiny.vTriangles, FLT_MAX);
    EXPECT_EQ(UVsOf(map).size(), 4u);
    map.Reset();
    EXPECT_TRUE(UVsOf(map).empty());
}

TEST(MeshCurveExpMap, MissingNormalsStillGiveFiniteUVs)
{
    // Every stored normal is zero, so the one-ring means have no direction.
    FlatGrid grid(8, 0.5f, Vector3f(0, 0, 0));
    const Curve curve = StraightCurve(grid, 2, 5, 4);
    MeshCurveExpMap map;
    map.SetSurface(&grid.mesh);
    map.Compute(curve.vFrames, curve.vTriangles, FLT_MAX);
    const std::map<unsigned, Vector2f> uvs = UVsOf(map);
    EXPECT_EQ(uvs.size(), grid.mesh.GetVertexCount());
    for (const auto& entry : uvs) {
        EXPECT_TRUE(std::isfinite(entry.second[0]) && std::isfinite(entry.second[1])) << entry.first;
    }
    std::vector<unsigned> vVertices;
    std::vector<Frame3f> vFrames;
    map.GetVertexFrames(vVertices, vFrames);
    for (const Frame3f& f : vFrames) {
        EXPECT_NEAR(f.GetZAxis().Length(), 1.0f, 1e-5f);
    }
}

TEST(MeshCurveExpMap, CopyUVsToMeshLeavesUnreachedVerticesAlone)
{
    FlatGrid grid(10, 1.0f);
    const Curve curve = StraightCurve(grid, 3, 6, 5);
    MeshCurveExpMap map;
    map.SetSurface(&grid.mesh);
    map.Compute(curve.vFrames, curve.vTriangles, 1.5f);
    const std::map<unsigned, Vector2f> uvs = UVsOf(map);

    const Vector2f vUnset(-7, -7);
    VFTriangleMesh direct(grid.mesh), mapped(grid.mesh);
    for (auto it = grid.mesh.VerticesBegin(); it != grid.mesh.VerticesEnd(); ++it) {
        direct.SetVertexAux(*it, vUnset);
        mapped.SetVertexAux(*it, vUnset);
    }
    map.CopyUVsToMesh(direct);
    // Through a map that knows only the even ids, shifted by one.
    xgm::IDMap idMap(xgm::IDMap::Sparse);
    for (auto it = grid.mesh.VerticesBegin(); it != grid.mesh.VerticesEnd(); ++it) {
        if (*it % 2 == 0 && *it + 1 < grid.mesh.GetMaxVertexID()) {
            idMap.SetMapping(*it, *it + 1);
        }
    }
    map.CopyUVsToMesh(mapped, idMap);
    xgm::IMesh::UVSet uvSet;
    map.StoreUVsInMap(uvSet);
    EXPECT_EQ(uvSet.GetEntryCount(), uvs.size());

    for (auto it = grid.mesh.VerticesBegin(); it != grid.mesh.VerticesEnd(); ++it) {
        const unsigned v = *it;
        const auto found = uvs.find(v);
        EXPECT_EQ(direct.GetVertexAux(v), found != uvs.end() ? found->second : vUnset) << v;
        const unsigned vSource = v % 2 == 1 ? v - 1 : xgm::IMesh::InvalidID;
        const auto source = uvs.find(vSource);
        EXPECT_EQ(mapped.GetVertexAux(v), source != uvs.end() ? source->second : vUnset) << v;
    }
}

TEST(MeshCurveExpMap, GetVertexUVEstimatesFromReachedNeighbours)
{
    FlatGrid grid(10, 1.0f);
    const Curve curve = StraightCurve(grid, 3, 6, 5);
    MeshCurveExpMap map;
    map.SetSurface(&grid.mesh);
    map.Compute(curve.vFrames, curve.vTriangles, 0.0f);
    const size_t nReached = UVsOf(map).size();

    // A reached vertex: its own UV, nothing stored.
    const unsigned vReached = grid.Vertex(4, 5);
    ASSERT_TRUE(map.HasValidUV(vReached));
    Vector2f uv;
    ASSERT_TRUE(map.GetVertexUV(vReached, uv, true));
    EXPECT_EQ(uv, UVsOf(map).at(vReached));
    EXPECT_EQ(UVsOf(map).size(), nReached);

    // An unreached neighbour: the weighted mean of its reached neighbours'
    // predictions.
    const unsigned v = grid.Vertex(4, 4);
    ASSERT_FALSE(map.HasValidUV(v));
    Vector2d vSum(0, 0);
    double fWeightSum = 0.0;
    for (unsigned n : OneRing(grid.mesh, v)) {
        Vector2d p;
        double w = 0.0;
        if (map.HasValidUV(n) && map.PredictUV(n, v, p, w)) {
            vSum += p * w;
            fWeightSum += w;
        }
    }
    ASSERT_GT(fWeightSum, 0.0);
    ASSERT_TRUE(map.GetVertexUV(v, uv, false));
    EXPECT_NEAR(uv[0], vSum[0] / fWeightSum, 1e-6);
    EXPECT_NEAR(uv[1], vSum[1] / fWeightSum, 1e-6);
    // On the plane the estimate is the plane coordinate.
    EXPECT_NEAR(uv[0], 4.0f - (3.0f + 2.0f / 3.0f), 1e-5f);
    EXPECT_NEAR(uv[1], (5.0f + 1.0f / 3.0f) - 4.0f, 1e-5f);
    EXPECT_FALSE(map.HasValidUV(v));
    ASSERT_TRUE(map.GetVertexUV(v, uv, true));
    EXPECT_TRUE(map.HasValidUV(v));
    EXPECT_EQ(UVsOf(map).size(), nReached + 1);

    // Far from everything reached: no estimate.
    EXPECT_FALSE(map.GetVertexUV(grid.Vertex(0, 0), uv, true));
    EXPECT_FALSE(map.HasValidUV(grid.Vertex(0, 0)));

    // One more ring: every neighbour of the reached region now has a UV.
    std::set<unsigned> before;
    for (const auto& entry : UVsOf(map)) {
        before.insert(entry.first);
    }
    map.ExtendByOneRing();
    for (unsigned r : before) {
        for (unsigned n : OneRing(grid.mesh, r)) {
            EXPECT_TRUE(map.HasValidUV(n)) << n;
        }
    }
}

TEST(MeshCurveExpMap, SmoothUVsAveragesThePredictionsOfTheOldUVs)
{
    FlatGrid grid(12, 0.5f);
    const Curve curve = StraightCurve(grid, 3, 8, 6);
    MeshCurveExpMap map;
    map.SetSurface(&grid.mesh);
    map.Compute(curve.vFrames, curve.vTriangles, 1.2f);
    const std::map<unsigned, Vector2f> before = UVsOf(map);

    std::map<unsigned, Vector2d> expected;
    std::set<unsigned> interior;
    for (const auto& entry : before) {
        Vector2d vSum(0, 0);
        double fWeightSum = 0.0;
        bool bAllReached = true;
        for (unsigned n : OneRing(grid.mesh, entry.first)) {
            Vector2d p;
            double w = 0.0;
            if (map.HasValidUV(n) && map.PredictUV(entry.first, n, p, w)) {
                vSum += p * w;
                fWeightSum += w;
            } else {
                bAllReached = false;
            }
        }
        ASSERT_GT(fWeightSum, 0.0);
        expected[entry.first] = vSum / fWeightSum;
        if (bAllReached && entry.first % (grid.n + 1) != 0 && entry.first % (grid.n + 1) != grid.n) {
            interior.insert(entry.first);
        }
    }
    map.SmoothUVs();
    const std::map<unsigned, Vector2f> after = UVsOf(map);
    ASSERT_EQ(after.size(), before.size());
    ASSERT_FALSE(interior.empty());
    for (const auto& entry : after) {
        EXPECT_NEAR(entry.second[0], expected[entry.first][0], 1e-5) << entry.first;
        EXPECT_NEAR(entry.second[1], expected[entry.first][1], 1e-5) << entry.first;
        if (interior.count(entry.first) != 0) {
            // A symmetric neighbourhood on the plane keeps the UV.
            EXPECT_NEAR(entry.second[0], before.at(entry.first)[0], 1e-5) << entry.first;
            EXPECT_NEAR(entry.second[1], before.at(entry.first)[1], 1e-5) << entry.first;
        }
    }
}

TEST(MeshCurveExpMap, ASampleOutsideTheMeshIsReportedAndSkipped)
{
    FlatGrid grid(8, 1.0f);
    Curve curve = StraightCurve(grid, 2, 5, 4);
    curve.vTriangles[1] = 999;
    MeshCurveExpMap map;
    map.SetSurface(&grid.mesh);
    xgm::DebugOutputCapture capture;
    map.Compute(curve.vFrames, curve.vTriangles, FLT_MAX);
    EXPECT_NE(capture.Text().find("pVertex->pVtxNeighbours != NULL"), std::string::npos);
    EXPECT_NE(capture.Text().find("pParticle->pVtxNeighbours != NULL"), std::string::npos);
    // The other samples still carry the map, with u the arc length over all samples.
    const std::map<unsigned, Vector2f> uvs = UVsOf(map);
    EXPECT_EQ(uvs.size(), grid.mesh.GetVertexCount());
    Vector3f p;
    grid.mesh.GetVertex(grid.Vertex(6, 4), p);
    EXPECT_NEAR(uvs.at(grid.Vertex(6, 4))[0], p[0] - (2.0f + 2.0f / 3.0f), 1e-4f);

    capture.Clear();
    map.DumpParticles();
    const std::string sDump = capture.Text();
    EXPECT_EQ(sDump.find("[MeshCurveExpMap] m_vParticles state (81 allocated)\n"), 0u);
    EXPECT_NE(sDump.find("   [    0] state Frozen - dist "), std::string::npos);
}

}  // namespace

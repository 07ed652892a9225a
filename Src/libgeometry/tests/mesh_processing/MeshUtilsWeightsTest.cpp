// Mean curvature, mixed Voronoi area, one-ring weights, centroids and
// neighbour-normal averages.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <vector>

#include "MeasuresTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtils.h"

namespace {

using measuretest::AddRegularFan;
using measuretest::VectorsNear;
using Wm4::Vector3f;
using xgm::VFTriangleMesh;

const Vector3f FltMax(FLT_MAX, FLT_MAX, FLT_MAX);

TEST(MeshUtilsMeanCurvature, FlatGridVertexHasNone)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 4, 4);
    const unsigned v = 2 * 5 + 2;
    EXPECT_NEAR(0.0, MeshUtils::GetMeanCurvature(mesh, v, false, 1.0), 1e-9);
    EXPECT_NEAR(0.0f, MeshUtils::GetMeanCurvatureNormal(mesh, v).Length(), 1e-7f);
    // Each of the six triangles around it is a right triangle with legs 1.
    EXPECT_NEAR(1.0, MeshUtils::GetMixedVoronoiArea(mesh, v), 1e-9);
}

TEST(MeshUtilsMeanCurvature, SphereVertexIsCloseToTheInverseRadius)
{
    const float fRadius = 2.0f;
    VFTriangleMesh mesh;
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = fRadius;
    sphere.m_nStacks = 64;
    sphere.m_nSlices = 64;
    sphere.Generate(mesh);
    // The equator ring is ring 32 (ids 31 * 64 .. 32 * 64 - 1): pick one of it.
    const unsigned v = 31 * 64 + 5;
    Vector3f p;
    mesh.GetVertex(v, p);
    ASSERT_NEAR(0.0f, p.Z(), 1e-5f);

    EXPECT_NEAR(1.0 / fRadius, MeshUtils::GetMeanCurvature(mesh, v, true, 1.0), 0.01 / fRadius);
    // The scale multiplies the area.
    EXPECT_NEAR(0.5 / fRadius, MeshUtils::GetMeanCurvature(mesh, v, false, 2.0), 0.01 / fRadius);
    // Normals turned inwards make the signed value negative.
    Vector3f n;
    mesh.GetNormal(v, n);
    mesh.SetNormal(v, -n);
    EXPECT_NEAR(-1.0 / fRadius, MeshUtils::GetMeanCurvature(mesh, v, true, 1.0), 0.01 / fRadius);
    // The mean curvature normal points outwards with length 2H.
    const Vector3f K = MeshUtils::GetMeanCurvatureNormal(mesh, v);
    EXPECT_GT(K.Dot(p), 0.0f);
    EXPECT_NEAR(2.0f / fRadius, K.Length(), 0.02f / fRadius);
}

TEST(MeshUtilsMeanCurvature, IsolatedVertexHasInfiniteCurvature)
{
    VFTriangleMesh mesh;
    const unsigned v = mesh.AppendVertex(Vector3f(0, 0, 0));
    EXPECT_TRUE(std::isinf(MeshUtils::GetMeanCurvature(mesh, v, false, 1.0)));
    const Vector3f K = MeshUtils::GetMeanCurvatureNormal(mesh, v);
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(std::isinf(K[k]) && K[k] > 0.0f);
    }
}

// A single triangle with an obtuse angle: half its area goes to the obtuse
// corner, a quarter to each other corner; a right triangle uses Voronoi parts.
TEST(MeshUtilsMeanCurvature, MixedAreaOfObtuseTriangles)
{
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Vector3f(4, 0, 0));
    const unsigned c = mesh.AppendVertex(Vector3f(1, 0.5f, 0));  // obtuse at c
    mesh.AppendTriangle(a, b, c);
    const double dArea = 0.5 * 4.0 * 0.5;
    EXPECT_NEAR(0.5 * dArea, MeshUtils::GetMixedVoronoiArea(mesh, c), 1e-6);
    EXPECT_NEAR(0.25 * dArea, MeshUtils::GetMixedVoronoiArea(mesh, a), 1e-6);
    EXPECT_NEAR(0.25 * dArea, MeshUtils::GetMixedVoronoiArea(mesh, b), 1e-6);

    VFTriangleMesh right;
    const unsigned r0 = right.AppendVertex(Vector3f(0, 0, 0));
    const unsigned r1 = right.AppendVertex(Vector3f(1, 0, 0));
    const unsigned r2 = right.AppendVertex(Vector3f(0, 1, 0));
    right.AppendTriangle(r0, r1, r2);
    // Voronoi parts of a right isosceles triangle: 1/4 at the right angle,
    // 1/8 at the others.
    EXPECT_NEAR(0.25, MeshUtils::GetMixedVoronoiArea(right, r0), 1e-9);
    EXPECT_NEAR(0.125, MeshUtils::GetMixedVoronoiArea(right, r1), 1e-9);
}

TEST(MeshUtilsWeights, MeanValueWeightsOfARegularRingAreEqual)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rim;
    const unsigned c = AddRegularFan(mesh, 6, &rim, Vector3f(0, 0, 0), 2.0f);
    std::vector<float> vWeights;
    MeshUtils::GetMeanValueWeights(mesh, c, rim, vWeights, false);
    ASSERT_EQ(6u, vWeights.size());
    // tan(30 degrees) on each side of the spoke, over the spoke length 2.
    for (float w : vWeights) {
        EXPECT_NEAR(2.0 * std::tan(measuretest::Pi / 6.0) / 2.0, w, 1e-6);
    }
    MeshUtils::GetMeanValueWeights(mesh, c, rim, vWeights, true);
    for (float w : vWeights) {
        EXPECT_NEAR(1.0 / 6.0, w, 1e-6);
    }
}

TEST(MeshUtilsWeights, MeanValueWeightOfACoincidentNeighbourIsZero)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rim;
    const unsigned c = AddRegularFan(mesh, 6, &rim);
    mesh.SetVertex(rim[2], Vector3f(5e-6f, 0, 0));
    std::vector<float> vWeights;
    MeshUtils::GetMeanValueWeights(mesh, c, rim, vWeights, false);
    EXPECT_EQ(0.0f, vWeights[2]);
    EXPECT_GT(vWeights[0], 0.0f);
}

TEST(MeshUtilsWeights, MeanValueWeightsFallBackToUniform)
{
    struct Case
    {
        const char* name;
        std::vector<unsigned> vNeighbours;
        bool bNormalise;
        float fExpected;
    };
    VFTriangleMesh mesh;
    // A vertex whose only triangle is collapsed onto it: every weight is 0.
    const unsigned v = mesh.AppendVertex(Vector3f(0, 0, 0));
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Vector3f(0, 0, 0));
    mesh.AppendTriangle(v, a, b);
    const Case cases[] = {
        {"all zero", {a, b}, false, 1.0f},
        {"all zero, normalised", {a, b}, true, 0.5f},
        {"no neighbours", {}, true, 0.0f},
    };
    for (const Case& tc : cases) {
        std::vector<float> vWeights(5, -1.0f);
        MeshUtils::GetMeanValueWeights(mesh, v, tc.vNeighbours, vWeights, tc.bNormalise);
        ASSERT_EQ(tc.vNeighbours.size(), vWeights.size()) << tc.name;
        for (float w : vWeights) {
            EXPECT_FLOAT_EQ(tc.fExpected, w) << tc.name;
        }
    }
}

TEST(MeshUtilsWeights, UniformWeightsAndWeightedLaplacian)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rim;
    const unsigned c = AddRegularFan(mesh, 4, &rim);
    std::vector<float> vWeights;
    MeshUtils::GetUniformWeights(mesh, c, rim, vWeights, false);
    EXPECT_EQ(std::vector<float>(4, 1.0f), vWeights);
    MeshUtils::GetUniformWeights(mesh, c, rim, vWeights, true);
    EXPECT_EQ(std::vector<float>(4, 0.25f), vWeights);

    // Centred: the Laplacian vanishes; moved off centre it points back.
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 0), MeshUtils::GetWeightedLaplacian(mesh, c, rim, vWeights), 1e-6f));
    mesh.SetVertex(c, Vector3f(0.5f, 0, 0.25f));
    EXPECT_TRUE(
        VectorsNear(Vector3f(-0.5f, 0, -0.25f), MeshUtils::GetWeightedLaplacian(mesh, c, rim, vWeights), 1e-6f));
}

TEST(MeshUtilsCentroids, RegularRingCentroidsLieAtTheCentre)
{
    VFTriangleMesh mesh;
    const Vector3f vCenter(1, 2, 3);
    const unsigned c = AddRegularFan(mesh, 6, nullptr, vCenter);
    mesh.SetVertex(c, Vector3f(1.3f, 2.2f, 3.5f));  // the centroids ignore the vertex itself
    EXPECT_TRUE(VectorsNear(vCenter, MeshUtils::GetOneRingCentroid(mesh, c), 1e-6f));
    mesh.SetVertex(c, vCenter);
    EXPECT_TRUE(VectorsNear(vCenter, MeshUtils::GetCotangentCentroid(mesh, c), 1e-5f));
    EXPECT_TRUE(VectorsNear(vCenter, MeshUtils::GetMeanValueCentroid(mesh, c), 1e-5f));
}

TEST(MeshUtilsCentroids, FallbacksWithoutNeighbours)
{
    VFTriangleMesh mesh;
    const Vector3f p(4, 5, 6);
    const unsigned iso = mesh.AppendVertex(p);
    EXPECT_TRUE(VectorsNear(FltMax, MeshUtils::GetOneRingCentroid(mesh, iso), 0.0f));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 0), MeshUtils::GetCotangentCentroid(mesh, iso), 0.0f));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 0), MeshUtils::GetMeanValueCentroid(mesh, iso), 0.0f));
    EXPECT_TRUE(VectorsNear(p, MeshUtils::GetBoundaryNeighbourCentroid(mesh, iso, false), 0.0f));
    EXPECT_TRUE(VectorsNear(p, MeshUtils::GetGroupBoundaryNeighbourCentroid(mesh, iso), 0.0f));
}

TEST(MeshUtilsCentroids, BoundaryAndGroupBoundaryNeighbours)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 4, 4);  // vertex (i, j) has id 5 j + i
    const unsigned centre = 12, inner = 6, notANeighbour = 1;
    // The centre's neighbours are all interior: it keeps its own position.
    EXPECT_TRUE(VectorsNear(Vector3f(2, 2, 0), MeshUtils::GetBoundaryNeighbourCentroid(mesh, centre, false), 0.0f));
    // (1, 1) has the boundary neighbours (1, 0), (0, 1) and, across the cell
    // diagonal, (0, 0).
    EXPECT_TRUE(
        VectorsNear(Vector3f(1.0f / 3, 1.0f / 3, 0), MeshUtils::GetBoundaryNeighbourCentroid(mesh, inner, false), 1e-6f));

    // With the flag test, flagged neighbours count whether or not on the boundary.
    mesh.SetVertexFlag(7, 1);
    mesh.SetVertexFlag(notANeighbour, 1);
    EXPECT_TRUE(VectorsNear(Vector3f(2, 1, 0), MeshUtils::GetBoundaryNeighbourCentroid(mesh, centre, true), 0.0f));

    // Groups: triangles of cells with i >= 2 go to group 1, so the column
    // i = 2 is a group boundary; (2, 2) has group-boundary neighbours (2, 1)
    // and (2, 3).
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const Vector3f vCentroid = mesh.GetTriCentroid(*it);
        if (vCentroid.X() > 2.0f) {
            mesh.SetTriangleGroup(*it, 1);
        }
    }
    EXPECT_TRUE(VectorsNear(Vector3f(2, 2, 0), MeshUtils::GetGroupBoundaryNeighbourCentroid(mesh, centre), 1e-6f));
    mesh.SetVertex(centre, Vector3f(2.1f, 2.0f, 0.0f));
    EXPECT_TRUE(VectorsNear(Vector3f(2, 2, 0), MeshUtils::GetGroupBoundaryNeighbourCentroid(mesh, centre), 1e-6f));
}

TEST(MeshUtilsCentroids, DisplacementFormsUseDisplacedPositions)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rim;
    const unsigned c = AddRegularFan(mesh, 4, &rim);
    xgm::MeshDisplacement displace(&mesh);
    mesh.AddVertexAttribute(&displace);
    displace.SetDisplacedPosition(rim[0], Vector3f(1, 0, 4));

    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 1), MeshUtils::GetOneRingCentroid(displace, c), 1e-6f));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 0), MeshUtils::GetOneRingCentroid(mesh, c), 1e-6f));
    // Weights from the mesh (all 1/4), positions displaced.
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 1), MeshUtils::GetMeanValueCentroid(displace, c), 1e-6f));
    // The rim vertices are boundary vertices; the centre has none as neighbour.
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 1), MeshUtils::GetBoundaryNeighbourCentroid(displace, c, false), 1e-6f));
    const unsigned iso = mesh.AppendVertex(Vector3f(9, 9, 9));
    EXPECT_TRUE(VectorsNear(FltMax, MeshUtils::GetOneRingCentroid(displace, iso), 0.0f));
    EXPECT_TRUE(VectorsNear(FltMax, MeshUtils::GetBoundaryNeighbourCentroid(displace, iso, false), 0.0f));
    mesh.RemoveVertexAttribute(&displace);
}

TEST(MeshUtilsNeighbourNormals, AverageBlendAndSequentialUpdate)
{
    VFTriangleMesh mesh;
    const Vector3f nx(1, 0, 0), ny(0, 1, 0), nz(0, 0, 1);
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0), &nx);
    const unsigned b = mesh.AppendVertex(Vector3f(1, 0, 0), &ny);
    const unsigned c = mesh.AppendVertex(Vector3f(0, 1, 0), &nz);
    mesh.AppendTriangle(a, b, c);
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(VectorsNear(Vector3f(0, h, h), MeshUtils::GetAverageNeighbourNormal(mesh, a), 1e-6f));

    struct Case
    {
        float fAlpha;
        Vector3f expected;
    } cases[] = {{1.0f, nx}, {0.0f, Vector3f(0, h, h)}, {0.5f, Vector3f(0.5f, 0.5f * h, 0.5f * h)}};
    for (const Case& tc : cases) {
        EXPECT_TRUE(VectorsNear(tc.expected, MeshUtils::GetBlendedNormal(mesh, a, tc.fAlpha), 1e-6f))
            << "alpha " << tc.fAlpha;
    }
    // Exactly the own normal for alpha 1.
    const Vector3f vOdd(0.3f, 0.1f, 0.2f);
    mesh.SetNormal(b, vOdd);
    EXPECT_EQ(vOdd, MeshUtils::GetBlendedNormal(mesh, b, 1.0f));
    mesh.SetNormal(b, ny);

    // Vertex b already sees a's new normal.
    MeshUtils::SetNormalsToNeighbourAverage(mesh);
    Vector3f vA, vB;
    mesh.GetNormal(a, vA);
    mesh.GetNormal(b, vB);
    EXPECT_TRUE(VectorsNear(Vector3f(0, h, h), vA, 1e-6f));
    Vector3f vExpectedB = Vector3f(0, h, h) + nz;
    vExpectedB.Normalize();
    EXPECT_TRUE(VectorsNear(vExpectedB, vB, 1e-6f));

    // No neighbours, or neighbours whose normals cancel: zero.
    const unsigned iso = mesh.AppendVertex(Vector3f(5, 5, 5));
    EXPECT_TRUE(VectorsNear(Vector3f(0, 0, 0), MeshUtils::GetAverageNeighbourNormal(mesh, iso), 0.0f));
}

}  // namespace

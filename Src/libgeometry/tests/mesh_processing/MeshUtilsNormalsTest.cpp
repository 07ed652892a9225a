// Vertex normal estimates and updates, triangle and interpolated normals,
// Gaussian curvature and cotangent weights.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "MeasuresTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh_processing/MeshUtils.h"

namespace {

using measuretest::AddRegularFan;
using measuretest::Pi;
using measuretest::VectorsNear;
using Wm4::Vector3f;
using xgm::VFTriangleMesh;

const Vector3f UnitZ(0.0f, 0.0f, 1.0f);
const Vector3f Zero(0.0f, 0.0f, 0.0f);

TEST(MeshUtilsNormals, FlatCounterClockwiseFanFacesUpInBothModes)
{
    VFTriangleMesh mesh;
    const unsigned c = AddRegularFan(mesh, 5);
    for (int nMode : {0, 1}) {
        EXPECT_TRUE(VectorsNear(UnitZ, MeshUtils::EstimateNormal(mesh, c, nMode), 1e-6f)) << "mode " << nMode;
    }
}

// One large triangle facing +z and a tiny one facing +y meet at a right angle
// in vertex 0: area weighting follows the large one, plain counting bisects.
TEST(MeshUtilsNormals, AreaWeightingFavoursTheLargeTriangle)
{
    VFTriangleMesh mesh;
    const unsigned v0 = mesh.AppendVertex(Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned a = mesh.AppendVertex(Vector3f(10.0f, 0.0f, 0.0f));
    const unsigned b = mesh.AppendVertex(Vector3f(0.0f, 10.0f, 0.0f));
    const unsigned c = mesh.AppendVertex(Vector3f(0.0f, 0.0f, 0.1f));
    const unsigned d = mesh.AppendVertex(Vector3f(0.1f, 0.0f, 0.0f));
    mesh.AppendTriangle(v0, a, b);
    mesh.AppendTriangle(v0, c, d);

    const Vector3f vArea = MeshUtils::EstimateNormal(mesh, v0, 1);
    EXPECT_NEAR(1.0f, vArea.Z(), 1e-6f);
    EXPECT_NEAR(1e-4f, vArea.Y(), 1e-6f);
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(VectorsNear(Vector3f(0.0f, h, h), MeshUtils::EstimateNormal(mesh, v0, 0), 1e-6f));
    // Unknown modes add nothing.
    EXPECT_TRUE(VectorsNear(Zero, MeshUtils::EstimateNormal(mesh, v0, 2), 0.0f));
}

TEST(MeshUtilsNormals, VertexWithoutUsableTrianglesGetsZeroNormal)
{
    VFTriangleMesh mesh;
    const unsigned iso = mesh.AppendVertex(Vector3f(1.0f, 2.0f, 3.0f));
    // A degenerate triangle (three collinear points) contributes nothing.
    const unsigned a = mesh.AppendVertex(Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = mesh.AppendVertex(Vector3f(1.0f, 0.0f, 0.0f));
    const unsigned c = mesh.AppendVertex(Vector3f(2.0f, 0.0f, 0.0f));
    mesh.AppendTriangle(a, b, c);
    for (int nMode : {0, 1}) {
        EXPECT_TRUE(VectorsNear(Zero, MeshUtils::EstimateNormal(mesh, iso, nMode), 0.0f));
        EXPECT_TRUE(VectorsNear(Zero, MeshUtils::EstimateNormal(mesh, a, nMode), 0.0f));
    }
}

// A 4 x 4 grid with vertex 12 (the middle) lifted, so that vertices have
// different normals; vertex 5 lies on the boundary.
class BentGridNormals : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meshtest::AddGrid(mesh, 4, 4);
        mesh.SetVertex(12, Vector3f(2.0f, 2.0f, 0.5f));
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            mesh.SetNormal(v, Sentinel);
        }
    }

    const Vector3f Sentinel = Vector3f(7.0f, 7.0f, 7.0f);
    VFTriangleMesh mesh;
};

TEST_F(BentGridNormals, ListAndSetFormsFillTheArrayDenselySkippingBoundary)
{
    ASSERT_TRUE(mesh.IsBoundaryVertex(5));
    ASSERT_FALSE(mesh.IsBoundaryVertex(6));
    const Vector3f n6 = MeshUtils::EstimateNormal(mesh, 6, 1);
    const Vector3f n12 = MeshUtils::EstimateNormal(mesh, 12, 1);
    ASSERT_FALSE(VectorsNear(n6, n12, 1e-3f));

    std::vector<Vector3f> vOut(3, Sentinel);
    MeshUtils::EstimateNormals(mesh, std::vector<unsigned>{12, 5, 6}, 1, true, vOut.data());
    EXPECT_TRUE(VectorsNear(n12, vOut[0], 0.0f));
    EXPECT_TRUE(VectorsNear(n6, vOut[1], 0.0f));
    EXPECT_TRUE(VectorsNear(Sentinel, vOut[2], 0.0f));

    // The set goes in ascending order.
    std::vector<Vector3f> vSetOut(3, Sentinel);
    MeshUtils::EstimateNormals(mesh, std::set<unsigned>{12, 5, 6}, 1, true, vSetOut.data());
    EXPECT_TRUE(VectorsNear(n6, vSetOut[0], 0.0f));
    EXPECT_TRUE(VectorsNear(n12, vSetOut[1], 0.0f));
    EXPECT_TRUE(VectorsNear(Sentinel, vSetOut[2], 0.0f));

    // The mesh was not written.
    Vector3f vStored;
    mesh.GetNormal(12, vStored);
    EXPECT_TRUE(VectorsNear(Sentinel, vStored, 0.0f));
}

TEST_F(BentGridNormals, WholeMeshFormIndexesByIdOrWritesTheMesh)
{
    mesh.RemoveVertex(0);  // a free slot below the others
    std::vector<Vector3f> vOut(mesh.GetMaxVertexID(), Sentinel);
    MeshUtils::EstimateNormals(mesh, 0, true, vOut.data());
    EXPECT_TRUE(VectorsNear(Sentinel, vOut[0], 0.0f));
    EXPECT_TRUE(VectorsNear(Sentinel, vOut[5], 0.0f));
    EXPECT_TRUE(VectorsNear(MeshUtils::EstimateNormal(mesh, 12, 0), vOut[12], 0.0f));

    MeshUtils::EstimateNormals(mesh, 1, false);
    for (unsigned v : {5u, 6u, 12u, 24u}) {
        Vector3f vStored;
        mesh.GetNormal(v, vStored);
        EXPECT_TRUE(VectorsNear(MeshUtils::EstimateNormal(mesh, v, 1), vStored, 0.0f)) << "vertex " << v;
    }
}

// The list and set forms write, for every listed vertex, exactly the normal
// EstimateNormal gives it (they share each triangle's term between its
// vertices): on noisy grids with long thin triangles, holes and a shell apart,
// for lists in any order with repeats, small and large, in every mode.
TEST(MeshUtilsNormals, ListFormsGiveEachVertexItsOwnEstimateExactly)
{
    for (unsigned nSeed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(testing::Message() << "seed " << nSeed);
        std::mt19937 rng(nSeed);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        VFTriangleMesh mesh;
        // Columns stretched 40 times their rows: long thin triangles.
        const int nCols = 6 + static_cast<int>(rng() % 40);
        const int nRows = 6 + static_cast<int>(rng() % 40);
        meshtest::AddGrid(mesh, nCols, nRows);
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            Vector3f p;
            mesh.GetVertex(v, p);
            mesh.SetVertex(v, Vector3f(40.0f * p.X() + noise(rng), p.Y() + noise(rng), noise(rng)));
        }
        // Holes, and a coarse shell of its own.
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            if (mesh.IsTriangle(t) && rng() % 9 == 0) {
                mesh.RemoveTriangle(t);
            }
        }
        AddRegularFan(mesh, 3 + static_cast<int>(rng() % 5));
        std::vector<unsigned> vAll;
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            if (mesh.IsVertex(v)) {
                vAll.push_back(v);
            }
        }
        ASSERT_FALSE(vAll.empty());
        for (int nMode : {0, 1, 2}) {
            for (size_t nCount : {size_t(1), size_t(7), vAll.size() / 3, 3 * vAll.size()}) {
                std::vector<unsigned> vList;
                for (size_t i = 0; i < nCount; ++i) {
                    vList.push_back(vAll[rng() % vAll.size()]);
                }
                std::vector<Vector3f> vOut(vList.size(), Zero);
                MeshUtils::EstimateNormals(mesh, vList, nMode, false, vOut.data());
                for (size_t i = 0; i < vList.size(); ++i) {
                    const Vector3f vExpected = MeshUtils::EstimateNormal(mesh, vList[i], nMode);
                    ASSERT_EQ(0, std::memcmp(&vExpected, &vOut[i], sizeof(Vector3f)))
                        << "mode " << nMode << ", vertex " << vList[i];
                }
                const std::set<unsigned> set(vList.begin(), vList.end());
                std::vector<Vector3f> vSetOut(set.size(), Zero);
                MeshUtils::EstimateNormals(mesh, set, nMode, false, vSetOut.data());
                size_t k = 0;
                for (unsigned vID : set) {
                    const Vector3f vExpected = MeshUtils::EstimateNormal(mesh, vID, nMode);
                    ASSERT_EQ(0, std::memcmp(&vExpected, &vSetOut[k++], sizeof(Vector3f)))
                        << "mode " << nMode << ", vertex " << vID;
                }
            }
        }
    }
}

TEST(MeshUtilsNormals, DisplacementFormsReadDisplacedPositionsAndWriteRecords)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rim;
    const unsigned c = AddRegularFan(mesh, 6, &rim);
    xgm::MeshDisplacement displace(&mesh);
    mesh.AddVertexAttribute(&displace);

    // With every record stale the displaced positions are the mesh's.
    EXPECT_TRUE(VectorsNear(MeshUtils::EstimateNormal(mesh, rim[0], 1),
                            MeshUtils::EstimateNormal(mesh, displace, rim[0], 1), 1e-6f));

    // Lift the centre in the displacement only: the rim vertex tilts outwards.
    displace.SetDisplacedPosition(c, Vector3f(0.0f, 0.0f, 1.0f));
    const Vector3f vDisplaced = MeshUtils::EstimateNormal(mesh, displace, rim[0], 1);
    EXPECT_GT(vDisplaced.X(), 0.1f);
    EXPECT_TRUE(VectorsNear(UnitZ, MeshUtils::EstimateNormal(mesh, rim[0], 1), 1e-6f));

    // Without an array the normals go to the records; the mesh keeps its own.
    MeshUtils::EstimateNormals(displace, std::vector<unsigned>{rim[0], c}, 1, false);
    ASSERT_TRUE(displace.IsCurrent(rim[0]));
    EXPECT_TRUE(VectorsNear(vDisplaced, displace.GetDisplacement(rim[0]).vNormal, 0.0f));
    Vector3f vMeshNormal;
    mesh.GetNormal(rim[0], vMeshNormal);
    EXPECT_TRUE(VectorsNear(UnitZ, vMeshNormal, 0.0f));

    // Boundary vertices are skipped by the displacement's mesh.
    std::vector<Vector3f> vOut(2, Zero);
    MeshUtils::EstimateNormals(displace, std::set<unsigned>{c, rim[1]}, 0, true, vOut.data());
    EXPECT_TRUE(VectorsNear(MeshUtils::EstimateNormal(mesh, displace, c, 0), vOut[0], 0.0f));
    EXPECT_TRUE(VectorsNear(Zero, vOut[1], 0.0f));
    mesh.RemoveVertexAttribute(&displace);
}

TEST(MeshUtilsNormals, TriangleNormal)
{
    struct Case
    {
        const char* name;
        Vector3f p[3];
        Vector3f expected;
    } cases[] = {
        {"counter-clockwise in xy", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 0, 1}},
        {"clockwise in xy", {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 0, -1}},
        {"long thin in xz", {{0, 0, 0}, {0, 0, 1000}, {0.001f, 0, 0}}, {0, 1, 0}},
        {"collinear", {{0, 0, 0}, {1, 1, 1}, {2, 2, 2}}, {0, 0, 0}},
    };
    for (const Case& tc : cases) {
        VFTriangleMesh mesh;
        const unsigned a = mesh.AppendVertex(tc.p[0]);
        const unsigned b = mesh.AppendVertex(tc.p[1]);
        const unsigned c = mesh.AppendVertex(tc.p[2]);
        const unsigned t = mesh.AppendTriangle(a, b, c);
        EXPECT_TRUE(VectorsNear(tc.expected, MeshUtils::GetTriNormal(mesh, t), 1e-5f)) << tc.name;
    }
}

TEST(MeshUtilsNormals, InterpolatedNormalBlendsCornerNormals)
{
    VFTriangleMesh mesh;
    const Vector3f nx(1, 0, 0), ny(0, 1, 0), nz(0, 0, 1);
    const unsigned a = mesh.AppendVertex(Vector3f(0, 0, 0), &nx);
    const unsigned b = mesh.AppendVertex(Vector3f(1, 0, 0), &ny);
    const unsigned c = mesh.AppendVertex(Vector3f(0, 1, 0), &nz);
    const unsigned t = mesh.AppendTriangle(a, b, c);
    EXPECT_TRUE(VectorsNear(ny, MeshUtils::GetInterpolatedNormal(mesh, t, Vector3f(1, 0, 0)), 1e-6f));
    const float s = 1.0f / std::sqrt(3.0f);
    EXPECT_TRUE(
        VectorsNear(Vector3f(s, s, s), MeshUtils::GetInterpolatedNormal(mesh, t, Vector3f(1.0f / 3, 1.0f / 3, 0)),
                    1e-6f));
    // Halfway along b-c the blend of (0,1,0) and (0,0,1), renormalised.
    const float h = std::sqrt(0.5f);
    EXPECT_TRUE(VectorsNear(Vector3f(0, h, h), MeshUtils::GetInterpolatedNormal(mesh, t, Vector3f(0.5f, 0.5f, 0)),
                            1e-6f));
}

TEST(MeshUtilsNormals, GaussianCurvatureIsTheAngleDeficit)
{
    VFTriangleMesh flat;
    const unsigned c = AddRegularFan(flat, 6);
    EXPECT_NEAR(0.0, MeshUtils::GetGaussianCurvature(flat, c, false, 1.0), 1e-6);

    // A boundary vertex of a half fan sees pi of angle.
    VFTriangleMesh half;
    const unsigned h = half.AppendVertex(Vector3f(0, 0, 0));
    const unsigned r0 = half.AppendVertex(Vector3f(1, 0, 0));
    const unsigned r1 = half.AppendVertex(Vector3f(0, 1, 0));
    const unsigned r2 = half.AppendVertex(Vector3f(-1, 0, 0));
    half.AppendTriangle(h, r0, r1);
    half.AppendTriangle(h, r1, r2);
    EXPECT_NEAR(Pi, MeshUtils::GetGaussianCurvature(half, h, false, 1.0), 1e-6);

    // The apex of a regular tetrahedron: three 60-degree corners.
    VFTriangleMesh tet;
    const unsigned apex = tet.AppendVertex(Vector3f(0, 0, static_cast<float>(std::sqrt(2.0 / 3.0))));
    std::vector<unsigned> base;
    for (int k = 0; k < 3; ++k) {
        const double a = 2.0 * Pi * k / 3;
        const float r = static_cast<float>(1.0 / std::sqrt(3.0));
        base.push_back(tet.AppendVertex(Vector3f(r * static_cast<float>(std::cos(a)),
                                                 r * static_cast<float>(std::sin(a)), 0.0f)));
    }
    for (int k = 0; k < 3; ++k) {
        tet.AppendTriangle(apex, base[k], base[(k + 1) % 3]);
    }
    EXPECT_NEAR(Pi, MeshUtils::GetGaussianCurvature(tet, apex, false, 1.0), 1e-5);

    // Area-normalised: divided by scale^2 times a third of the triangles' area.
    const double dArea = 3.0 * std::sqrt(3.0) / 4.0;
    EXPECT_NEAR(Pi / (4.0 * dArea / 3.0), MeshUtils::GetGaussianCurvature(tet, apex, true, 2.0), 1e-4);
}

TEST(MeshUtilsNormals, CotangentWeightsOfARegularTriangulation)
{
    VFTriangleMesh mesh;
    std::vector<unsigned> rim;
    const unsigned c = AddRegularFan(mesh, 6, &rim);
    const double dCot60 = 1.0 / std::sqrt(3.0);

    std::vector<float> vWeights;
    MeshUtils::GetCotangentWeights(mesh, c, rim, vWeights, false);
    ASSERT_EQ(6u, vWeights.size());
    for (float w : vWeights) {
        EXPECT_NEAR(dCot60, w, 1e-6);
    }
    MeshUtils::GetCotangentWeights(mesh, c, rim, vWeights, true);
    for (float w : vWeights) {
        EXPECT_NEAR(1.0 / 6.0, w, 1e-6);
    }

    // Along a boundary edge only the one opposite corner counts.
    std::vector<unsigned> vRimNbrs = {c, rim[1]};
    MeshUtils::GetCotangentWeights(mesh, rim[0], vRimNbrs, vWeights, false);
    EXPECT_NEAR(dCot60, vWeights[0], 1e-6);        // interior spoke: two corners
    EXPECT_NEAR(0.5 * dCot60, vWeights[1], 1e-6);  // boundary edge: one corner
}

TEST(MeshUtilsNormals, CotangentWeightOfADegenerateCornerCountsZero)
{
    VFTriangleMesh mesh;
    const unsigned v = mesh.AppendVertex(Vector3f(0, 0, 0));
    const unsigned u = mesh.AppendVertex(Vector3f(1, 0, 0));
    const unsigned o = mesh.AppendVertex(Vector3f(1, 0, 0));  // on top of u
    mesh.AppendTriangle(v, u, o);
    std::vector<float> vWeights;
    MeshUtils::GetCotangentWeights(mesh, v, std::vector<unsigned>{u}, vWeights, false);
    ASSERT_EQ(1u, vWeights.size());
    EXPECT_EQ(0.0f, vWeights[0]);
}

}  // namespace

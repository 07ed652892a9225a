// Edge-length statistics, loop lengths, areas, bounds, closedness and mass
// properties.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <functional>
#include <set>
#include <vector>

#include "MeasuresTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "base/BitSet.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtils.h"

namespace {

using measuretest::AddBox;
using measuretest::Pi;
using Wm4::Vector3d;
using Wm4::Vector3f;
using xgm::VFTriangleMesh;

void MassProperties(const VFTriangleMesh& mesh, const xgm::XForm3d& transform, double& dVolume, Vector3d& vCenter,
                    Wm4::Matrix3d& mInertia)
{
    MeshUtils::ComputeMassProperties(mesh, transform, dVolume, vCenter, mInertia);
}

// Compares entry by entry with an absolute tolerance, so entries expected to be zero are checked
// as strictly as the others. The message names the failing row and column.
void ExpectMatrixNear(const Wm4::Matrix3d& expected, const Wm4::Matrix3d& actual, double dTolerance)
{
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(expected(r, c), actual(r, c), dTolerance) << "entry (" << r << ", " << c << ")";
        }
    }
}

TEST(MeshUtilsMassProperties, UnitCube)
{
    VFTriangleMesh cube;
    AddBox(cube);
    double dVolume = 0.0;
    Vector3d vCenter;
    Wm4::Matrix3d mInertia;
    MassProperties(cube, xgm::XForm3d(), dVolume, vCenter, mInertia);
    EXPECT_NEAR(1.0, dVolume, 1e-12);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(0.5, vCenter[k], 1e-12);
    }
    // The tensor refers to the centre of mass at density 1: 1 * (1 + 1) / 12 = 1/6 on the diagonal
    // and zero elsewhere. Taken about the origin, a corner of this cube, the diagonal would be
    // 2/3.
    ExpectMatrixNear(Wm4::Matrix3d(1.0 / 6.0, 1.0 / 6.0, 1.0 / 6.0), mInertia, 1e-12);

    // Scaled by 2 about the origin: volume 8, centre (1, 1, 1), inertia 2^5 / 6.
    const xgm::XForm3d scale(Vector3d(0, 0, 0), 2.0, Wm4::Matrix3d(false), Vector3d(0, 0, 0));
    // The mass grows by 2^3 and the squared distances by 2^2, so each moment grows by 32. The
    // tolerance is wider here because the entries are larger.
    MassProperties(cube, scale, dVolume, vCenter, mInertia);
    EXPECT_NEAR(8.0, dVolume, 1e-12);
    EXPECT_NEAR(1.0, vCenter.X(), 1e-12);
    ExpectMatrixNear(Wm4::Matrix3d(32.0 / 6.0, 32.0 / 6.0, 32.0 / 6.0), mInertia, 1e-10);
}

// A 1 x 2 x 3 box has distinct principal moments; rotated, its inertia becomes
// R I R^T and its centre moves with the transform.
TEST(MeshUtilsMassProperties, RotatedBoxTransformsItsTensor)
{
    VFTriangleMesh box;
    // The box is centred on the origin, so neither rotation nor scale moves its centre, and the
    // transformed centre must equal the translation.
    AddBox(box, Vector3f(-0.5f, -1.0f, -1.5f), Vector3f(1.0f, 2.0f, 3.0f));
    const double dMass = 6.0;
    // With density 1 the volume 6 serves as the mass. Each moment uses the two sides across its
    // axis, which gives 6.5, 5 and 2.5; distinct values make a swapped axis visible.
    const Wm4::Matrix3d mLocal(dMass * (4.0 + 9.0) / 12.0, dMass * (1.0 + 9.0) / 12.0, dMass * (1.0 + 4.0) / 12.0);

    // The axis lies along no coordinate axis, so the rotation mixes all three moments and fills
    // the off-diagonal entries. A multiple of the identity would not change under R I R^T and
    // would show nothing.
    Vector3d vAxis(1.0, 2.0, 2.0);
    vAxis.Normalize();
    const Wm4::Matrix3d R(vAxis, 0.7);
    const Vector3d vTranslation(3.0, -1.0, 2.0);
    const xgm::XForm3d transform(vTranslation, 1.0, R, Vector3d(0, 0, 0));

    double dVolume = 0.0;
    Vector3d vCenter;
    Wm4::Matrix3d mInertia;
    MassProperties(box, transform, dVolume, vCenter, mInertia);
    EXPECT_NEAR(dMass, dVolume, 1e-9);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(vTranslation[k], vCenter[k], 1e-9);
    }
    ExpectMatrixNear(R * mLocal * R.Transpose(), mInertia, 1e-9);
    // Symmetric by construction.
    EXPECT_EQ(mInertia(0, 1), mInertia(1, 0));
    // Mirrored entries are compared exactly and not within a tolerance, so both must receive the
    // same computed value. Two separate sums could differ in the last bits.
    EXPECT_EQ(mInertia(1, 2), mInertia(2, 1));
    EXPECT_EQ(mInertia(0, 2), mInertia(2, 0));
}

TEST(MeshUtilsMassProperties, InsideOutCubeHasNegativeVolume)
{
    VFTriangleMesh cube;
    AddBox(cube);
    cube.ReverseOrientation(false);
    EXPECT_NEAR(-1.0, measuretest::SignedVolume(cube), 1e-12);
}

TEST(MeshUtilsMassProperties, TessellatedSphereConvergesToTheExactVolume)
{
    const double dRadius = 2.0;
    const double dExact = 4.0 / 3.0 * Pi * dRadius * dRadius * dRadius;
    // Starting from the full volume gives the first pass a bound too: at n = 8 the error must
    // already be below a third of the exact volume.
    double dPreviousError = dExact;
    for (int n : {8, 16, 32, 64}) {
        VFTriangleMesh mesh;
        xgm::SphereGenerator sphere;
        sphere.m_fRadius = static_cast<float>(dRadius);
        sphere.m_nStacks = n;
        sphere.m_nSlices = n;
        sphere.Generate(mesh);
        double dVolume = 0.0;
        Vector3d vCenter;
        Wm4::Matrix3d mInertia;
        MassProperties(mesh, xgm::XForm3d(), dVolume, vCenter, mInertia);
        const double dError = dExact - dVolume;  // inscribed: always below
        EXPECT_GT(dError, 0.0) << n;
        // The error of an inscribed tessellation falls with the square of n, so doubling n divides
        // it by about 4. Asking for a factor of 3 leaves room for the coarse steps and for float
        // positions.
        EXPECT_LT(dError, dPreviousError / 3.0) << n;
        EXPECT_NEAR(0.0, vCenter.Length(), 1e-5) << n;
        dPreviousError = dError;
    }
    // After the loop dPreviousError holds the error at n = 64, so this bounds the finest sphere to
    // within 0.3 percent.
    EXPECT_LT(dPreviousError / dExact, 3e-3);
}

// A unit square of two triangles (sides 1, 1, sqrt 2) with UVs equal to x, y.
class UnitSquare : public ::testing::Test
{
protected:
    // Both triangles contain the diagonal from corner 0 to corner 2, which makes it the only
    // interior edge; the four sides are the boundary. Since the UVs repeat x and y, lengths and
    // areas in UV equal those in space.
    void SetUp() override
    {
        const Vector3f p[4] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (const Vector3f& q : p) {
            v.push_back(mesh.AppendVertex(q));
        }
        t0 = mesh.AppendTriangle(v[0], v[1], v[2]);
        t1 = mesh.AppendTriangle(v[0], v[2], v[3]);
        mesh.AppendUVSet();
        mesh.InitializeUVSet(0);
        for (unsigned k = 0; k < 4; ++k) {
            mesh.SetUV(v[k], 0, Wm4::Vector2f(p[k].X(), p[k].Y()));
            mesh.SetVertexAux(v[k], Wm4::Vector2f(p[k].X(), p[k].Y()));
        }
    }

    VFTriangleMesh mesh;
    std::vector<unsigned> v;
    unsigned t0 = 0, t1 = 0;
};

TEST_F(UnitSquare, AreasInSpaceAndInUV)
{
    EXPECT_DOUBLE_EQ(1.0, MeshUtils::ComputeArea(mesh));
    EXPECT_DOUBLE_EQ(0.5, MeshUtils::ComputeArea(mesh, std::vector<unsigned>{t0}));
    EXPECT_DOUBLE_EQ(1.0, MeshUtils::ComputeUVArea(mesh));
    EXPECT_DOUBLE_EQ(1.0, MeshUtils::ComputeUVArea(mesh, 0));
    // A UV set that does not exist counts as area 0 and is not reported as an error, so a caller
    // cannot tell it from a set whose triangles have no area.
    EXPECT_DOUBLE_EQ(0.0, MeshUtils::ComputeUVArea(mesh, 5));  // no such set

    // A triangle with a corner lacking a UV adds nothing to the set's area.
    const unsigned extra = mesh.AppendVertex(Vector3f(2, 0, 0));
    // The new triangle has area 0.5 in space, which raises the total to 1.5, while its corner
    // without a UV keeps the UV area at 1.
    mesh.AppendTriangle(v[1], extra, v[2]);
    EXPECT_DOUBLE_EQ(1.0, MeshUtils::ComputeUVArea(mesh, 0));
    EXPECT_DOUBLE_EQ(1.5, MeshUtils::ComputeArea(mesh));
}

TEST_F(UnitSquare, LoopLengths)
{
    EXPECT_FLOAT_EQ(4.0f, MeshUtils::GetLoopLength(mesh, v));
    EXPECT_FLOAT_EQ(0.0f, MeshUtils::GetLoopLength(mesh, std::vector<unsigned>{v[0]}));
    // The loop closes back to its first vertex, so two vertices at distance 1 count the edge there
    // and back, giving 2. A single vertex closes onto itself with length 0.
    EXPECT_FLOAT_EQ(2.0f, MeshUtils::GetLoopLength(mesh, std::vector<unsigned>{v[0], v[1]}));
    EXPECT_FLOAT_EQ(4.0f, MeshUtils::GetUVLoopLength(mesh, v, 0));

    const unsigned noUV = mesh.AppendVertex(Vector3f(5, 5, 5));
    // A length cannot be negative, so -1 marks a loop that could not be measured. One vertex
    // without a UV is enough for that, and so is a missing set.
    EXPECT_FLOAT_EQ(-1.0f, MeshUtils::GetUVLoopLength(mesh, std::vector<unsigned>{v[0], v[1], noUV}, 0));
    EXPECT_FLOAT_EQ(-1.0f, MeshUtils::GetUVLoopLength(mesh, v, 3));
}

TEST_F(UnitSquare, EdgeLengthStatistics)
{
    const float r2 = std::sqrt(2.0f);
    xgm::BitSet all(4);
    for (unsigned k = 0; k < 4; ++k) {
        all.Set(v[k]);
    }
    // Holds only the ends of the diagonal. An edge counts when both its ends are in the set, so
    // the four sides, which have one end here, must drop out.
    xgm::BitSet twoCorners(4);
    twoCorners.Set(v[0]);
    twoCorners.Set(v[2]);

    struct Case
    {
        const char* name;
        // Wraps one overload behind a common signature so that one loop can check them all. The
        // lambdas capture the mesh and the bit sets by reference, which is fine because they run
        // within this test.
        std::function<void(float&, float&, float&)> measure;
        // The average shows how edges are counted. Triangle forms count the shared diagonal once
        // per triangle: (4 + 2 * r2) / 6 = (2 + r2) / 3, about 1.138. The vertex set form counts
        // each edge once: (4 + r2) / 5, about 1.083.
        float fMin, fMax, fAverage;
    } cases[] = {
        {"whole mesh", [&](float& a, float& b, float& c) { MeshUtils::GetEdgeLengthStatistics(mesh, a, b, c); }, 1.0f,
         r2, (2.0f + r2) / 3.0f},
        {"triangle set",
         [&](float& a, float& b, float& c) {
             MeshUtils::GetEdgeLengthStatistics(mesh, std::set<unsigned>{t0, t1}, a, b, c);
         },
         1.0f, r2, (2.0f + r2) / 3.0f},
        {"triangle vector",
         [&](float& a, float& b, float& c) {
             MeshUtils::GetEdgeLengthStatistics(mesh, std::vector<unsigned>{t1}, a, b, c);
         },
         1.0f, r2, (2.0f + r2) / 3.0f},
        {"vertex set, all", [&](float& a, float& b, float& c) { MeshUtils::GetEdgeLengthStatistics(mesh, all, a, b, c); },
         1.0f, r2, (4.0f + r2) / 5.0f},
        {"vertex set, diagonal ends",
         [&](float& a, float& b, float& c) { MeshUtils::GetEdgeLengthStatistics(mesh, twoCorners, a, b, c); }, r2, r2,
         r2},
        {"boundary", [&](float& a, float& b, float& c) { MeshUtils::GetBoundaryEdgeLengthStatistics(mesh, a, b, c); },
         1.0f, 1.0f, 1.0f},
        {"loop with a missing edge",
         [&](float& a, float& b, float& c) {
             // 0-2 (the diagonal), 2-1 and 3-0 are edges; 1-3 is not and is skipped.
             MeshUtils::GetLoopEdgeLengthStatistics(mesh, std::vector<unsigned>{v[0], v[2], v[1], v[3]}, a, b, c);
         },
         1.0f, r2, (r2 + 1.0f + 1.0f) / 3.0f},
        {"path", [&](float& a, float& b, float& c) {
             // A path is not closed: only 0-1 and 1-2 count. Treated as a loop it would add the
             // diagonal 2-0 and raise the maximum to r2.
             MeshUtils::GetPathEdgeLengthStatistics(mesh, std::vector<unsigned>{v[0], v[1], v[2]}, a, b, c);
         },
         1.0f, 1.0f, 1.0f},
    };
    for (const Case& tc : cases) {
        // No length is negative, so an output that the call leaves unwritten still holds -1 and
        // fails its comparison.
        float fMin = -1.0f, fMax = -1.0f, fAverage = -1.0f;
        tc.measure(fMin, fMax, fAverage);
        EXPECT_NEAR(tc.fMin, fMin, 1e-6f) << tc.name;
        EXPECT_NEAR(tc.fMax, fMax, 1e-6f) << tc.name;
        EXPECT_NEAR(tc.fAverage, fAverage, 1e-6f) << tc.name;
    }
}

TEST(MeshUtilsEdgeStatistics, ZeroLengthEdgesAndEmptyPopulations)
{
    // Three distinct vertices at one point: every edge has length 0.
    VFTriangleMesh mesh;
    const unsigned a = mesh.AppendVertex(Vector3f(1, 1, 1));
    const unsigned b = mesh.AppendVertex(Vector3f(1, 1, 1));
    const unsigned c = mesh.AppendVertex(Vector3f(1, 1, 1));
    const unsigned t = mesh.AppendTriangle(a, b, c);
    float fMin, fMax, fAverage;
    MeshUtils::GetEdgeLengthStatistics(mesh, fMin, fMax, fAverage);
    EXPECT_EQ(0.0f, fMin);
    // For zero-length edges the whole-mesh form reports FLT_MIN, the smallest positive normal
    // float, as the maximum, while the triangle list and boundary forms below report 0. Code that
    // tests the maximum against 0 has to allow for this.
    EXPECT_EQ(FLT_MIN, fMax);
    MeshUtils::GetEdgeLengthStatistics(mesh, std::vector<unsigned>{t}, fMin, fMax, fAverage);
    EXPECT_EQ(0.0f, fMax);
    MeshUtils::GetBoundaryEdgeLengthStatistics(mesh, fMin, fMax, fAverage);
    EXPECT_EQ(0.0f, fMax);

    // A closed mesh has no boundary edge: start values and a non-number average.
    VFTriangleMesh cube;
    AddBox(cube);
    // With nothing to measure, the minimum stays at FLT_MAX and the maximum at 0, so the minimum
    // exceeds the maximum. A caller has to rule out this case before using the numbers, since a
    // NaN average spreads through later arithmetic.
    MeshUtils::GetBoundaryEdgeLengthStatistics(cube, fMin, fMax, fAverage);
    EXPECT_EQ(FLT_MAX, fMin);
    EXPECT_EQ(0.0f, fMax);
    EXPECT_TRUE(std::isnan(fAverage));
}

TEST(MeshUtilsClosedness, IsClosed)
{
    VFTriangleMesh empty;
    // A mesh without triangles has no boundary edge and so counts as closed. Removing one triangle
    // from the cube opens its three edges, which is enough to make the result false.
    EXPECT_TRUE(MeshUtils::IsClosed(empty));
    VFTriangleMesh cube;
    AddBox(cube);
    EXPECT_TRUE(MeshUtils::IsClosed(cube));
    cube.RemoveTriangle(0);
    EXPECT_FALSE(MeshUtils::IsClosed(cube));
}

// Compares axis by axis within 4 units in the last place, which also works for the FLT_MAX corners
// of an empty box. The name identifies the call, since the tests reuse one box for several
// queries.
void ExpectBox(const Wm4::AxisAlignedBox3f& box, const Vector3f& vMin, const Vector3f& vMax, const char* name)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(vMin[k], box.Min[k]) << name << " min " << k;
        EXPECT_FLOAT_EQ(vMax[k], box.Max[k]) << name << " max " << k;
    }
}

TEST(MeshUtilsBounds, SubsetAndTransformedBoxes)
{
    // Two boxes: the unit cube and a 1-cube at (5, 5, 5); an open grid elsewhere.
    VFTriangleMesh mesh;
    AddBox(mesh);
    const unsigned nSecond = AddBox(mesh, Vector3f(5, 5, 5));
    const unsigned nFirstTriOfSecond = 12;

    Wm4::AxisAlignedBox3f box;
    // Triangles 0 and 12 are the first of each box and lie in its lowest z plane, so the maximum z
    // is 5 and not 6: only the corners of listed triangles count.
    MeshUtils::GetTrianglesBounds(mesh, std::vector<unsigned>{0, nFirstTriOfSecond}, box);
    ExpectBox(box, Vector3f(0, 0, 0), Vector3f(6, 6, 5), "triangle vector");
    MeshUtils::GetTrianglesBounds(mesh, std::set<unsigned>{nFirstTriOfSecond}, box);
    ExpectBox(box, Vector3f(5, 5, 5), Vector3f(6, 6, 5), "triangle set");
    // The second box's ids start at nSecond, and its vertex 6 is the corner opposite the first, at
    // (6, 6, 6).
    MeshUtils::GetVerticesBounds(mesh, std::vector<unsigned>{0, nSecond + 6}, box);
    ExpectBox(box, Vector3f(0, 0, 0), Vector3f(6, 6, 6), "vertex vector");
    MeshUtils::GetVerticesBounds(mesh, std::set<unsigned>{nSecond}, box);
    ExpectBox(box, Vector3f(5, 5, 5), Vector3f(5, 5, 5), "vertex set");
    // An empty set gives an inverted box, with the minimum above the maximum. It replaces the
    // previous result, so an old box cannot be mistaken for the answer.
    MeshUtils::GetVerticesBounds(mesh, std::set<unsigned>{}, box);
    ExpectBox(box, Vector3f(FLT_MAX, FLT_MAX, FLT_MAX), Vector3f(-FLT_MAX, -FLT_MAX, -FLT_MAX), "empty");

    const xgm::XForm3f shift(Vector3f(1, 2, 3), 2.0f, Wm4::Matrix3f(false), Vector3f(0, 0, 0));
    // The scale is applied before the translation: the far corner (6, 6, 6) becomes (12, 12, 12)
    // and then (13, 14, 15).
    MeshUtils::GetTransformedBounds(mesh, shift, box);
    ExpectBox(box, Vector3f(1, 2, 3), Vector3f(13, 14, 15), "transformed");

    // Closed boxes have no boundary: the box is left as it was.
    MeshUtils::GetBoundaryBounds(mesh, box);
    ExpectBox(box, Vector3f(1, 2, 3), Vector3f(13, 14, 15), "no boundary");
}

TEST(MeshUtilsBounds, BoundaryBoxesInSpaceAndInUV)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 3, 2);  // vertices (i, j), i in 0..3, j in 0..2
    const unsigned interior = 1 * 4 + 1;
    // Lifting the interior vertex to z = 9 makes it visible in the result: if it were included,
    // the maximum z would be 9 instead of 0.
    mesh.SetVertex(interior, Vector3f(1, 1, 9));  // interior points do not count
    Wm4::AxisAlignedBox3f box;
    MeshUtils::GetBoundaryBounds(mesh, box);
    ExpectBox(box, Vector3f(0, 0, 0), Vector3f(3, 2, 0), "boundary");

    mesh.AppendUVSet();
    mesh.InitializeUVSet(0);
    mesh.SetUV(0, 0, Wm4::Vector2f(0.5f, 0.25f));
    mesh.SetUV(3, 0, Wm4::Vector2f(-1.0f, 2.0f));
    // Only boundary vertices 0 and 3 have UVs that count. This one belongs to the interior and
    // would push the maximum to 10, and boundary vertices without a UV are skipped.
    mesh.SetUV(interior, 0, Wm4::Vector2f(10.0f, 10.0f));
    // The start values lie above all expected ones, so they show that the box is computed afresh:
    // growing the old box would leave its maximum at 7.
    Wm4::AxisAlignedBox2f uvBox(7, 7, 7, 7);
    MeshUtils::GetBoundaryUVBounds(mesh, 0, uvBox);
    EXPECT_FLOAT_EQ(-1.0f, uvBox.Min[0]);
    EXPECT_FLOAT_EQ(0.25f, uvBox.Min[1]);
    EXPECT_FLOAT_EQ(0.5f, uvBox.Max[0]);
    EXPECT_FLOAT_EQ(2.0f, uvBox.Max[1]);

    Wm4::AxisAlignedBox2f untouched(7, 8, 7, 8);
    MeshUtils::GetBoundaryUVBounds(mesh, 4, untouched);  // no such set
    EXPECT_FLOAT_EQ(7.0f, untouched.Min[0]);
    EXPECT_FLOAT_EQ(8.0f, untouched.Max[1]);
}

}  // namespace

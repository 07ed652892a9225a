// The primitive fitting operator: fits of each primitive type on sampled
// analytic shapes with seeded noise, the sample box choice, the user transform
// (scale about the transform origin, rotation built in for cylinder and sweep
// only, the cylinder refit that keeps a nearly unturned cylinder), single
// primitive mode, the change it commits (primitive added as its own shell and
// made the output, exact undo), and the best-fit sphere of a flat region
// refused with the reason.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

#include "EditTools/FitPrimitiveTransformAdapter.h"
#include "MultiRegionTestUtil.h"
#include "UserModelMeshes.h"
#include "Operators/FitPrimitive.h"
#include "mesh/core/MeshIndexUtil.h"
#include "wm4/Wm4ApprFits3.h"

namespace {

using namespace mrtest;
using xgm::FitPrimitive;

using PointFn = std::function<Wm4::Vector3d(double u, double v)>;

// A grid of nu x nv cells over (u, v) in [0, 1]^2 placed by fn; with bWrapU the
// last column joins the first (a closed tube). Every vertex is moved by up to
// fNoise along each axis, from a seeded generator.
void AddSurface(xgm::VFTriangleMesh& mesh, unsigned nu, unsigned nv, bool bWrapU, const PointFn& fn, double fNoise,
                unsigned nSeed = 7)
{
    // The generator starts afresh from the same seed on each call, so a shape gets the same noise
    // in each run and the tolerances below do not meet a new random case.
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<double> noise(-fNoise, fNoise);
    // A wrapped surface has no column at u = 1, because it would repeat the points of column 0 and
    // leave a seam of doubled vertices. With nu = 128 that is 128 columns instead of 129.
    const unsigned nCols = bWrapU ? nu : nu + 1;
    for (unsigned j = 0; j <= nv; ++j) {
        for (unsigned i = 0; i < nCols; ++i) {
            Wm4::Vector3d p = fn(double(i) / nu, double(j) / nv);
            // Without noise the generator is not touched and the points are the analytic ones,
            // rounded once to float.
            if (fNoise > 0.0) {
                p += Wm4::Vector3d(noise(rng), noise(rng), noise(rng));
            }
            mesh.AppendVertex(Wm4::Vector3f(float(p[0]), float(p[1]), float(p[2])));
        }
    }
    for (unsigned j = 0; j < nv; ++j) {
        for (unsigned i = 0; i < nu; ++i) {
            // Vertices were appended row by row, so row j starts at j * nCols. The modulo matters
            // only when wrapped: with 128 columns, cell 127 takes its right corners from column 0.
            // Unwrapped, i + 1 stays below nCols and is unchanged.
            const unsigned a = j * nCols + i, b = j * nCols + (i + 1) % nCols;
            const unsigned c = a + nCols, d = b + nCols;
            // Both triangles run the same way round and share the diagonal from a to d. Their
            // normal points along the u direction crossed with the v direction, which is outwards
            // for the tube and the hemisphere below, where u turns counter-clockwise and v rises.
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    // Normals come from the triangles, so this has to wait until the last one is in.
    MeshUtils::EstimateNormals(mesh, 1, false);
}

std::set<unsigned> AllTriangles(const xgm::VFTriangleMesh& mesh)
{
    std::set<unsigned> s;
    MeshIndexUtil::GetAllTriangles(mesh, s);
    return s;
}

// Brings an operator to the point where Validate can compute the first fit. The ASSERT_TRUE leaves
// only this helper: a refused selection is recorded as a failure, but the calling test runs on,
// which is why callers assert Validate themselves.
void Start(FitPrimitive& op, xgm::GSurface& surface, const std::set<unsigned>& sel, int nType)
{
    op.Initialize(&surface);
    ASSERT_TRUE(op.SetEditTriangles(sel));
    op.InitializeParameters();
    op.SetPrimitiveType(nType);
}

// Tube of radius 2 along z from 0 to 10 about (1, -1, 0), 128 x 20 cells.
// (The cylinder fit starts from the points' principal line: a tube shorter
// than about 1.7 radii would start across its axis.)
void AddCylinder(xgm::VFTriangleMesh& mesh, double fNoise)
{
    // Gives 21 rows of 128 vertices, 2688 in all, and 5120 triangles. The side is closed by the
    // wrap; both ends stay open.
    AddSurface(mesh, 128, 20, true,
               [](double u, double v) {
                   const double t = 2.0 * M_PI * u;
                   return Wm4::Vector3d(1.0 + 2.0 * std::cos(t), -1.0 + 2.0 * std::sin(t), 10.0 * v);
               },
               fNoise);
}

// Upper hemisphere of radius 3 about (1, 2, 3), pole last.
void AddHemisphere(xgm::VFTriangleMesh& mesh, double fNoise)
{
    AddSurface(mesh, 48, 12, true,
               [](double u, double v) {
                   // The angle runs from about 1.8 to 89.9 degrees, not from 0 to 90. The last row
                   // is therefore a ring of radius about 0.005 with 48 distinct vertices, where a
                   // true pole would collapse them into one point and make triangles without area.
                   // The rim lies at about z = 3.09, slightly above the centre.
                   const double t = 2.0 * M_PI * u, phi = 0.5 * M_PI * (0.02 + 0.98 * v) * 0.999;
                   return Wm4::Vector3d(1.0 + 3.0 * std::cos(phi) * std::cos(t), 2.0 + 3.0 * std::cos(phi) * std::sin(t),
                                        3.0 + 3.0 * std::sin(phi));
               },
               fNoise);
}

// ---- Fits ------------------------------------------------------------------------------------

TEST(FitPrimitiveFits, CylinderOfRadiusTwo)
{
    xgm::GSurface surface;
    AddCylinder(*surface.GetMesh(), 1e-4);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::Cylinder);
    ASSERT_TRUE(op.Validate(false));
    const FitPrimitive::FitROI& f = op.GetFitROIs()[0];
    EXPECT_NEAR(f.fCylinderRadius, 2.0, 2e-3);
    EXPECT_NEAR(f.fCylinderHeight, 10.0, 1e-2);
    const xgm::Frame3f F = op.GetPrimitiveFrame(0);
    // The axis may come out pointing up or down, as both describe the same cylinder, so only its
    // size along z is checked.
    EXPECT_GT(std::fabs(F.GetAxis(2)[2]), 0.9999f);
    EXPECT_NEAR(F.GetOrigin()[0], 1.0f, 1e-3f);
    EXPECT_NEAR(F.GetOrigin()[1], -1.0f, 1e-3f);
    // The frame sits halfway along the fitted height: the tube runs from 0 to 10, so z is 5.
    EXPECT_NEAR(F.GetOrigin()[2], 5.0f, 1e-2f);
    // Two rings of 32 and two cap centres.
    EXPECT_EQ(f.PrimitiveMesh.GetVertexCount(), 66u);
    // The rings lie at the fitted radius.
    for (unsigned vID = 0; vID < f.PrimitiveMesh.GetMaxVertexID(); ++vID) {
        const Wm4::Vector3f d = f.PrimitiveMesh.GetVertexRef(vID) - F.GetOrigin();
        // Takes away the part of d along the axis and keeps the distance from it. A ring vertex at
        // (2, 0, 5) from the origin gives 2, and a cap centre at (0, 0, 5) gives 0, which is why
        // the check below accepts a value near 0 as well.
        const float fRadial = (d - F.GetAxis(2) * d.Dot(F.GetAxis(2))).Length();
        EXPECT_TRUE(fRadial < 1e-3f || std::fabs(fRadial - 2.0f) < 4e-3f) << fRadial;
    }
}

TEST(FitPrimitiveFits, HemisphereFromPlaneIsCentredOnTheProjectedMean)
{
    xgm::GSurface surface;
    AddHemisphere(*surface.GetMesh(), 1e-4);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::SphereFromPlane);
    ASSERT_TRUE(op.Validate(false));
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    // Fetches the samples of region 0 so that the expected centre height and radius can be worked
    // out here from the same points.
    op.CollectFitSamples(0, true, true, vSamples, vMean, vNormal);
    const xgm::Frame3f F = op.GetPrimitiveFrame(0);
    // The best plane is parallel to the rim and the normal points to the pole.
    EXPECT_GT(F.GetAxis(2)[2], 0.9999f);
    EXPECT_NEAR(F.GetOrigin()[0], 1.0f, 1e-3f);
    EXPECT_NEAR(F.GetOrigin()[1], 2.0f, 1e-3f);
    // The height is compared with the sample mean, since it depends on how the points are spread
    // over the dome. For x and y the ring symmetry gives the known centre, 1 and 2.
    EXPECT_NEAR(F.GetOrigin()[2], float(vMean[2]), 1e-3f);
    // Radius: half the diagonal of the sample box.
    const Wm4::Box3d box = FitPrimitive::ComputeSampleBox(vSamples);
    const double fHalfDiagonal = Wm4::Vector3d(box.Extent[0], box.Extent[1], box.Extent[2]).Length();
    const xgm::VFTriangleMesh& mesh = op.GetFitROIs()[0].PrimitiveMesh;
    ASSERT_GT(mesh.GetVertexCount(), 0u);
    // The vertices of a sphere lie equally far from its centre, so one vertex is enough to read
    // the radius.
    EXPECT_NEAR((mesh.GetVertexRef(0) - F.GetOrigin()).Length(), float(fHalfDiagonal), 1e-4f);
}

TEST(FitPrimitiveFits, HemisphereBestFitIsTheLeastSquaresSphere)
{
    xgm::GSurface surface;
    AddHemisphere(*surface.GetMesh(), 1e-4);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::SphereBestFit);
    ASSERT_TRUE(op.Validate(false));
    const xgm::Frame3f F = op.GetPrimitiveFrame(0);
    // The least-squares sphere of the samples (centroids sit a little inside
    // the sphere, the vertices on it), close to the true one.
    std::vector<Wm4::Vector3d> vSamples;
    Wm4::Vector3d vMean, vNormal;
    op.CollectFitSamples(0, true, true, vSamples, vMean, vNormal);
    Wm4::Sphere3d lsq(vMean, 0.0);
    // The reference is computed here with at most 50 iterations. The operator's result is held to
    // it within 1e-5, while the analytic sphere gets 1e-2, because the triangle centroids among
    // the samples pull the fit slightly inwards.
    Wm4::SphereFit3(int(vSamples.size()), vSamples.data(), 50, lsq);
    const xgm::VFTriangleMesh& mesh = op.GetFitROIs()[0].PrimitiveMesh;
    EXPECT_LT((F.GetOrigin() - Wm4::Vector3f(float(lsq.Center[0]), float(lsq.Center[1]), float(lsq.Center[2]))).Length(),
              1e-5f);
    EXPECT_NEAR((mesh.GetVertexRef(0) - F.GetOrigin()).Length(), float(lsq.Radius), 1e-5f);
    EXPECT_LT((F.GetOrigin() - Wm4::Vector3f(1.0f, 2.0f, 3.0f)).Length(), 1e-2f);
    EXPECT_NEAR(lsq.Radius, 3.0, 1e-2);
    EXPECT_EQ(op.GetFitROIs()[0].PrimitiveMesh.GetVertexCount(), 32u * 31u + 2u);
}

TEST(FitPrimitiveFits, FlatCircularPatchGivesDiscOfItsRadius)
{
    xgm::GSurface surface;
    // A disc of radius 4 in the plane through (0, 0, 5) with normal (0, 0.6, 0.8).
    const Wm4::Vector3d X(1, 0, 0), Y(0, 0.8, -0.6), O(0, 0, 5);
    // X and Y have unit length and are perpendicular to each other and to (0, 0.6, 0.8), as 0.8 *
    // 0.6 - 0.6 * 0.8 = 0. The patch is therefore a true circle in that plane and not an ellipse.
    AddSurface(*surface.GetMesh(), 48, 12, true,
               [&](double u, double v) {
                   // The radius goes from 0.05 to exactly 4. Starting above 0 leaves a tiny hole
                   // but keeps the innermost ring from collapsing into one point.
                   const double t = 2.0 * M_PI * u, r = 0.05 + 3.95 * v;
                   return O + X * (r * std::cos(t)) + Y * (r * std::sin(t));
               },
               0.0);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::DiscFromPlane);
    ASSERT_TRUE(op.Validate(false));
    const FitPrimitive::FitROI& f = op.GetFitROIs()[0];
    ASSERT_EQ(f.PrimitiveMesh.GetVertexCount(), 33u);
    const xgm::Frame3f F = f.PrimitiveFrame;
    // A flat patch has two possible normals, so the sign is left open.
    EXPECT_NEAR(std::fabs(F.GetAxis(2).Dot(Wm4::Vector3f(0.0f, 0.6f, 0.8f))), 1.0f, 1e-5f);
    float fMax = 0.0f;
    for (unsigned vID = 0; vID < f.PrimitiveMesh.GetMaxVertexID(); ++vID) {
        // The largest distance is the rim radius; vertices nearer the centre do not disturb it.
        fMax = std::max(fMax, (f.PrimitiveMesh.GetVertexRef(vID) - F.GetOrigin()).Length());
    }
    EXPECT_NEAR(fMax, 4.0f, 1e-4f);
}

TEST(FitPrimitiveFits, SquareIsCentredWithTheLargerHalfExtent)
{
    xgm::GSurface surface;
    // A 6 x 2 flat patch at z = 1.
    AddSurface(*surface.GetMesh(), 12, 4, false,
               [](double u, double v) { return Wm4::Vector3d(-3.0 + 6.0 * u, -1.0 + 2.0 * v, 1.0); }, 0.0);
    // Both types are fitted to the same patch, each with a new operator, so that nothing set for
    // the square reaches the rectangle.
    for (bool bSquare : {true, false}) {
        FitPrimitive op;
        Start(op, surface, AllTriangles(*surface.GetMesh()), bSquare ? FitPrimitive::Square : FitPrimitive::Rectangle);
        ASSERT_TRUE(op.Validate(false));
        const FitPrimitive::FitROI& f = op.GetFitROIs()[0];
        // 121 vertices are an 11 x 11 grid, and its 10 x 10 cells of two triangles make 200,
        // whatever the size of the patch.
        EXPECT_EQ(f.PrimitiveMesh.GetVertexCount(), 121u);
        EXPECT_EQ(f.PrimitiveMesh.GetTriangleCount(), 200u);
        Wm4::AxisAlignedBox3f b = f.PrimitiveMesh.GetBounds();
        EXPECT_NEAR(b.Max[0] - b.Min[0], 6.0f, 1e-4f);
        // The half extents of the patch are 3 and 1. The square uses 3 both ways and grows to 6
        // along y, beyond the patch; the rectangle keeps 2.
        EXPECT_NEAR(b.Max[1] - b.Min[1], bSquare ? 6.0f : 2.0f, 1e-4f);
        EXPECT_NEAR(b.Min[2], 1.0f, 1e-5f);
        EXPECT_NEAR(b.Max[2], 1.0f, 1e-5f);
        EXPECT_NEAR(b.Min[0] + b.Max[0], 0.0f, 1e-4f);
    }
}

TEST(FitPrimitiveFits, ConvexClosedSelectionGivesItsHull)
{
    xgm::GSurface surface;
    xgm::SphereGenerator gen;
    gen.m_fRadius = 2.0f;
    gen.m_nStacks = 8;
    gen.m_nSlices = 12;
    gen.Generate(*surface.GetMesh());
    const unsigned nVertices = surface.GetMesh()->GetVertexCount();
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::ConvexHull);
    ASSERT_TRUE(op.Validate(false));
    const FitPrimitive::FitROI& f = op.GetFitROIs()[0];
    // The vertices of the generated sphere are corners of a convex shape, so the hull must keep
    // each of them and add none.
    EXPECT_EQ(f.PrimitiveMesh.GetVertexCount(), nVertices);
    // A closed triangle mesh without handles satisfies V - E + F = 2, and 3F = 2E since each edge
    // has two triangles. That gives F = 2V - 4: a tetrahedron with 4 vertices has 4 faces.
    EXPECT_EQ(f.PrimitiveMesh.GetTriangleCount(), 2 * nVertices - 4);
    EXPECT_TRUE(MeshIsSound(f.PrimitiveMesh));
    EXPECT_EQ(CountEdges(f.PrimitiveMesh).nBoundaryEdges, 0);
    EXPECT_LT(f.PrimitiveFrame.GetOrigin().Length(), 1e-5f);
}

TEST(FitPrimitiveFits, SweepSpansTheSamplesAlongTheAxis)
{
    xgm::GSurface surface;
    AddCylinder(*surface.GetMesh(), 0.0);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::LinearSweep);
    ASSERT_TRUE(op.Validate(false));
    const FitPrimitive::FitROI& f = op.GetFitROIs()[0];
    ASSERT_GT(f.PrimitiveMesh.GetTriangleCount(), 0u);
    const Wm4::AxisAlignedBox3f b = f.PrimitiveMesh.GetBounds();
    EXPECT_NEAR(b.Min[2], 0.0f, 1e-3f);
    EXPECT_NEAR(b.Max[2], 10.0f, 1e-3f);
    // The width equals the diameter of 4 because columns 0 and 64 of the 128 lie exactly opposite
    // each other along x.
    EXPECT_NEAR(b.Max[0] - b.Min[0], 4.0f, 1e-3f);
    // No rotation has been set here; the flag tells how a sweep treats a rotation, not that there
    // is one.
    EXPECT_TRUE(f.bRotationBaked);
}

TEST(FitPrimitiveFits, SampleBoxIsGaussianAboveFiveThousandSamples)
{
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> d(-1.0, 1.0);
    // One size on each side of the limit: 400 must take the minimum box and 5001 the Gaussian one.
    for (size_t n : {size_t(400), size_t(5001)}) {
        std::vector<Wm4::Vector3d> vSamples;
        for (size_t k = 0; k < n; ++k) {
            // The spreads differ per axis, up to 3, 1 and 0.8, so the box has clearly different
            // extents.
            vSamples.emplace_back(3.0 * d(rng), d(rng), 0.5 * d(rng) + 0.3 * d(rng));
        }
        const Wm4::Box3d box = FitPrimitive::ComputeSampleBox(vSamples);
        const Wm4::Box3d expected = n > FitPrimitive::MaxMinBoxSamples
                                        ? Wm4::ContOrientedBox(int(n), vSamples.data())
                                        : Wm4::ContMinBox(int(n), vSamples.data(), 1e-4);
        for (int k = 0; k < 3; ++k) {
            // The expected box comes from the library routine on the same points, so the values
            // must agree to rounding in the last places and not just roughly.
            EXPECT_DOUBLE_EQ(box.Extent[k], expected.Extent[k]) << n;
            EXPECT_DOUBLE_EQ(box.Center[k], expected.Center[k]) << n;
        }
    }
}

// ---- User transform ----------------------------------------------------------------------------

TEST(FitPrimitiveTransform, ScaleDoublesTheFrameXExtentAboutTheOrigin)
{
    xgm::GSurface surface;
    AddSurface(*surface.GetMesh(), 8, 8, false,
               [](double u, double v) { return Wm4::Vector3d(-2.0 + 4.0 * u, -2.0 + 4.0 * v, 0.0); }, 0.0);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::Square);
    ASSERT_TRUE(op.Validate(false));
    // The scale applies to the axes of the fitted frame, which need not be the world axes. The
    // checks below therefore measure along the frame's own X.
    op.SetPrimitiveScale(0, Wm4::Vector3f(2.0f, 1.0f, 1.0f));
    ASSERT_TRUE(op.Validate(false));
    const FitPrimitive::FitROI& f = op.GetFitROIs()[0];
    const Wm4::Vector3f X = f.PrimitiveFrame.GetAxis(0), o = f.vTransformOrigin;
    xgm::VFTriangleMesh moved;
    op.GetTransformedPrimitive(0, moved);
    // The copy keeps the vertex IDs, so the loop can compare vertex by vertex.
    ASSERT_EQ(moved.GetMaxVertexID(), f.PrimitiveMesh.GetMaxVertexID());
    for (unsigned vID = 0; vID < moved.GetMaxVertexID(); ++vID) {
        const Wm4::Vector3f d0 = f.PrimitiveMesh.GetVertexRef(vID) - o, d1 = moved.GetVertexRef(vID) - o;
        // Each offset from the transform origin is split into its part along X and the rest. The
        // first must double, so 1.5 becomes 3, and the rest must stay as it was. A scale about
        // another point would shift the result and fail here.
        EXPECT_NEAR(d1.Dot(X), 2.0f * d0.Dot(X), 1e-5f);
        EXPECT_NEAR((d1 - X * d1.Dot(X) - (d0 - X * d0.Dot(X))).Length(), 0.0f, 1e-5f);
        Wm4::Vector3f n0, n1;
        f.PrimitiveMesh.GetNormal(vID, n0);
        moved.GetNormal(vID, n1);
        // Compared exactly, since a stretch within the plane of the square does not turn its
        // normals.
        EXPECT_EQ(n0, n1);
    }
    // The edit mesh holds the same transformed primitive after the region.
    const std::vector<unsigned>& vTris = f.vPrimitiveTriangles;
    ASSERT_EQ(vTris.size(), f.PrimitiveMesh.GetTriangleCount());
    const xgm::VFTriangleMesh& edit = op.GetEditedROIs()[0].EditMesh;
    // The region's own triangles are still there; the primitive is added to them and replaces
    // nothing.
    EXPECT_EQ(edit.GetTriangleCount(), op.GetROIs()[0].ROIMesh.GetTriangleCount() + vTris.size());
}

// A rectangle turned a quarter about its normal is refitted along the turned
// axes, so once the turn is applied it covers the patch again.
TEST(FitPrimitiveTransform, TurnedRectangleIsRemeasuredAlongTheTurnedAxes)
{
    xgm::GSurface surface;
    AddSurface(*surface.GetMesh(), 12, 4, false,
               [](double u, double v) { return Wm4::Vector3d(-3.0 + 6.0 * u, -1.0 + 2.0 * v, 1.0); }, 0.0);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::Rectangle);
    ASSERT_TRUE(op.Validate(false));
    const xgm::Frame3f F = op.GetPrimitiveFrame(0);
    // Turns by a quarter about the rectangle's own normal, so it stays in the plane z = 1 and only
    // its two sides change places.
    op.SetPrimitiveRotation(0, Wm4::Matrix3f(F.GetAxis(2), float(M_PI / 2.0)));
    ASSERT_TRUE(op.Validate(false));
    EXPECT_FALSE(op.GetFitROIs()[0].bRotationBaked);
    xgm::VFTriangleMesh shown;
    op.GetTransformedPrimitive(0, shown);
    const Wm4::AxisAlignedBox3f b = shown.GetBounds();
    // Measured along the turned axes, the patch is 6 long on the axis that the quarter turn brings
    // back to world x. Had the first measurements been kept, the shown box would be 2 by 6 instead
    // of 6 by 2.
    EXPECT_NEAR(b.Max[0] - b.Min[0], 6.0f, 1e-4f);
    EXPECT_NEAR(b.Max[1] - b.Min[1], 2.0f, 1e-4f);
    EXPECT_NEAR(b.Max[2], 1.0f, 1e-5f);
}

// One row of the test below: a primitive type by number, and whether its fit is expected to take
// the rotation in.
struct BakeCase
{
    int nType;
    bool bBaked;
};

class FitPrimitiveBake : public ::testing::TestWithParam<BakeCase>
{
};

TEST_P(FitPrimitiveBake, RotationIsBuiltInForCylinderAndSweepOnly)
{
    xgm::GSurface surface;
    AddCylinder(*surface.GetMesh(), 0.0);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), GetParam().nType);
    ASSERT_TRUE(op.Validate(false));
    // 0.02 radians is about 1.1 degrees, small enough for the cylinder to be kept as fitted, yet
    // the flag must still be true for it.
    op.SetPrimitiveRotation(0, Wm4::Matrix3f(Wm4::Vector3f(1.0f, 0.0f, 0.0f), 0.02f));
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(op.GetFitROIs()[0].bRotationBaked, GetParam().bBaked);
}

// The rows run through the type numbers 0 to 7, and only 2 and 6 expect a built-in rotation. A
// change in the numbering of the types has to be followed here.
INSTANTIATE_TEST_SUITE_P(Types, FitPrimitiveBake,
                         ::testing::Values(BakeCase{0, false}, BakeCase{1, false}, BakeCase{2, true},
                                           BakeCase{3, false}, BakeCase{4, false}, BakeCase{5, false},
                                           BakeCase{6, true}, BakeCase{7, false}));

TEST(FitPrimitiveTransform, CylinderTurnedWithinFiveDegreesIsKept)
{
    xgm::GSurface surface;
    AddCylinder(*surface.GetMesh(), 1e-4);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::Cylinder);
    ASSERT_TRUE(op.Validate(false));
    const FitPrimitive::FitROI& f = op.GetFitROIs()[0];
    // A copy, because f refers to the operator's own record and shows the new state after the
    // second Validate.
    const xgm::VFTriangleMesh before = f.PrimitiveMesh;
    // 3 degrees, below the five at which a cylinder would be fitted anew.
    const Wm4::Matrix3f R(Wm4::Vector3f(1.0f, 0.0f, 0.0f), float(3.0 * M_PI / 180.0));
    op.SetPrimitiveRotation(0, R);
    ASSERT_TRUE(op.Validate(false));
    // Same cylinder, rotation kept as set but not applied.
    EXPECT_EQ(GeometryOf(f.PrimitiveMesh), GeometryOf(before));
    EXPECT_EQ(op.GetPrimitiveRotation(0), R);
    xgm::VFTriangleMesh shown;
    // The shown mesh must not be turned either: a cylinder counts its rotation as part of the fit,
    // so applying it here as well would tilt the kept cylinder.
    op.GetTransformedPrimitive(0, shown);
    EXPECT_EQ(GeometryOf(shown), GeometryOf(before));
}

TEST(FitPrimitiveTransform, TypeChangeDiscardsUserTransforms)
{
    xgm::GSurface surface;
    AddCylinder(*surface.GetMesh(), 0.0);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::Square);
    ASSERT_TRUE(op.Validate(false));
    // All three parts are given values other than their defaults, so that each reset can be seen.
    op.SetPrimitiveTranslation(0, Wm4::Vector3f(1.0f, 2.0f, 3.0f));
    op.SetPrimitiveScale(0, Wm4::Vector3f(2.0f, 2.0f, 2.0f));
    op.SetPrimitiveRotation(0, Wm4::Matrix3f(Wm4::Vector3f(0.0f, 0.0f, 1.0f), 0.5f));
    ASSERT_TRUE(op.Validate(false));
    op.SetPrimitiveType(FitPrimitive::SphereBestFit);
    // The type change drops the old fit at once. The transform is read only after the next
    // Validate, so the test does not fix at which of the two steps it is reset.
    EXPECT_FALSE(op.GetFitROIs()[0].bFitted);
    ASSERT_TRUE(op.Validate(false));
    EXPECT_EQ(op.GetPrimitiveTranslation(0), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_EQ(op.GetPrimitiveScale(0), Wm4::Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(op.GetPrimitiveRotation(0), Wm4::Matrix3f::IDENTITY);
}

TEST(FitPrimitiveTransform, TransformedFrameFollowsRotationAndTranslation)
{
    xgm::GSurface surface;
    AddCylinder(*surface.GetMesh(), 0.0);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::DiscFromPlane);
    ASSERT_TRUE(op.Validate(false));
    const Wm4::Matrix3f R(Wm4::Vector3f(0.0f, 1.0f, 0.0f), 0.7f);
    // No Validate follows: the transformed frame has to reflect the new rotation and translation
    // as soon as they are set.
    op.SetPrimitiveRotation(0, R);
    op.SetPrimitiveTranslation(0, Wm4::Vector3f(0.0f, 0.0f, 5.0f));
    const xgm::Frame3f F = op.GetPrimitiveFrame(0), G = op.GetTransformedFrame(0);
    // The origin moves by the translation alone, so the rotation turns about the frame's own
    // origin and does not swing it round the world's.
    EXPECT_LT((G.GetOrigin() - F.GetOrigin() - Wm4::Vector3f(0.0f, 0.0f, 5.0f)).Length(), 1e-5f);
    for (int k = 0; k < 3; ++k) {
        // The rotation is multiplied from the left, so it is given in world axes and not in those
        // of the fitted frame.
        EXPECT_LT((G.GetAxis(k) - R * F.GetAxis(k)).Length(), 1e-5f);
    }
    // The centre remains that of the fit, without the user's translation.
    EXPECT_EQ(op.GetPrimitiveCenter(0), F.GetOrigin());
}

// ---- Regions and the change ----------------------------------------------------------------------

TEST(FitPrimitiveRegions, SinglePrimitiveAttachesToRegionZeroOnly)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 12, 0.0f);
    // Three separate blocks on the diagonal of the grid, far enough apart to become three regions.
    // From the near corner at 1 to the far corner at 11 the selection measures 10, the side
    // expected of the common square.
    const std::set<unsigned> sel = Union(Union(Block(12, 1, 2, 1, 2), Block(12, 5, 6, 5, 6)), Block(12, 9, 10, 9, 10));
    FitPrimitive op;
    Start(op, surface, sel, FitPrimitive::Square);
    ASSERT_EQ(op.GetROIs().size(), 3u);
    EXPECT_EQ(op.GetPrimitiveCount(), 3u);
    op.SetSinglePrimitive(true);
    EXPECT_EQ(op.GetPrimitiveCount(), 1u);
    ASSERT_TRUE(op.Validate(false));
    // One square over all three patches: corner to corner of the selection.
    const Wm4::AxisAlignedBox3f b = op.GetFitROIs()[0].PrimitiveMesh.GetBounds();
    EXPECT_NEAR(b.Max[0] - b.Min[0], 10.0f, 1e-3f);
    // The other two regions must hold exactly their own triangles, without a primitive.
    for (unsigned i = 1; i < 3; ++i) {
        EXPECT_EQ(op.GetEditedROIs()[i].EditMesh.GetTriangleCount(), op.GetROIs()[i].ROIMesh.GetTriangleCount());
        EXPECT_TRUE(op.GetFitROIs()[i].vPrimitiveTriangles.empty());
    }
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    // One square of 200 triangles; a primitive in each region would give 600.
    EXPECT_EQ(op.GetOutputTriangles().size(), 200u);
}

// A selection of two patches, a hemisphere and a flat square beside it, as a
// best-fit sphere: the hemisphere gets its sphere; the square, in one plane,
// none, and the operator says why (its region is left as it was). One sphere
// for both patches together is fitted; so is a sphere from the plane of each.
TEST(FitPrimitiveRegions, BestFitSphereOfAFlatRegionIsRefusedAndTheOthersAreFitted)
{
    xgm::GSurface surface;
    AddHemisphere(*surface.GetMesh(), 0.0);
    usermodels::AddPatch(*surface.GetMesh(), 20.0f, 20.0f, 0.0f, 4.0f, 4, false);
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), FitPrimitive::SphereBestFit);
    ASSERT_EQ(op.GetROIs().size(), 2u);
    ASSERT_TRUE(op.Validate(false));
    // The order of the regions is not assumed. The flat patch is known by its 32 triangles, two
    // for each of 4 x 4 cells, against 1152 for the hemisphere, and the next line confirms the
    // choice.
    const unsigned nFlat = op.GetFitROIs()[0].vTriangles.size() == 32u ? 0u : 1u;
    ASSERT_EQ(op.GetFitROIs()[nFlat].vTriangles.size(), 32u);
    const FitPrimitive::FitROI& curved = op.GetFitROIs()[1 - nFlat];
    const FitPrimitive::FitROI& flat = op.GetFitROIs()[nFlat];
    EXPECT_EQ(curved.PrimitiveMesh.GetVertexCount(), 32u * 31u + 2u);
    EXPECT_TRUE(curved.sRefusal.empty());
    EXPECT_EQ(flat.PrimitiveMesh.GetTriangleCount(), 0u);
    EXPECT_TRUE(flat.vPrimitiveTriangles.empty());
    EXPECT_EQ(op.GetEditedROIs()[nFlat].EditMesh.GetTriangleCount(), op.GetROIs()[nFlat].ROIMesh.GetTriangleCount());
    // A refusal in one region does not make Validate fail; it is reported through this text, which
    // the operator gives for the whole selection.
    EXPECT_EQ(op.GetFitRefusal(), FitPrimitive::NoBestFitSphereText);
    // The frame of the refused record lies in the square's plane z = 0.
    EXPECT_NEAR(flat.PrimitiveFrame.GetOrigin()[2], 0.0f, 1e-5f);

    // Taken together, the two patches no longer lie in one plane, so a best-fit sphere exists and
    // the earlier refusal must be gone.
    op.SetSinglePrimitive(true);
    ASSERT_TRUE(op.Validate(false));
    EXPECT_TRUE(op.GetFitRefusal().empty()) << op.GetFitRefusal();
    EXPECT_GT(op.GetFitROIs()[0].PrimitiveMesh.GetTriangleCount(), 0u);

    // Back to one primitive per region. A sphere from a plane needs only the best plane and the
    // box of the samples, so the flat patch gets one too.
    op.SetSinglePrimitive(false);
    op.SetPrimitiveType(FitPrimitive::SphereFromPlane);
    ASSERT_TRUE(op.Validate(false));
    EXPECT_TRUE(op.GetFitRefusal().empty()) << op.GetFitRefusal();
    for (const FitPrimitive::FitROI& f : op.GetFitROIs()) {
        EXPECT_GT(f.PrimitiveMesh.GetTriangleCount(), 0u);
    }
}

// A convex hull or sweep of faces whose corners span no volume: in one plane
// (a flat patch, one triangle of a coarse box's face), or, seen along the
// sweep's axis, on one line. Such a fit once made open pieces from the flat
// hull's polygon read as triangles, or an empty sweep. Every row's fit is
// either a closed, sound shell of positive volume with no refusal, or no
// primitive with the refusal that accepting shows; the rows known flat are
// refused.
struct DegenerateFitRow
{
    const char* pName;
    int nType;
    std::function<void(xgm::VFTriangleMesh&)> make;
    // Either leaves the outcome open, but not the rules: the row must still give a sound closed
    // shell or a refusal with its text.
    enum { Refused, Made, Either } eExpect;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of the row. A failure
// then names the row instead of printing its raw bytes.
void PrintTo(const DegenerateFitRow& row, std::ostream* pOut) { *pOut << row.pName; }

class FitPrimitiveDegenerate : public ::testing::TestWithParam<DegenerateFitRow>
{
};

TEST_P(FitPrimitiveDegenerate, MakesAClosedShellOrRefusesWithItsReason)
{
    const DegenerateFitRow& row = GetParam();
    xgm::GSurface surface;
    row.make(*surface.GetMesh());
    FitPrimitive op;
    Start(op, surface, AllTriangles(*surface.GetMesh()), row.nType);
    // Puts the whole selection into record 0, so that the checks need to look at one record only,
    // however many regions the shape makes.
    op.SetSinglePrimitive(true);
    ASSERT_TRUE(op.Validate(false));
    const FitPrimitive::FitROI& f = op.GetFitROIs()[0];
    const std::string sRefusal = op.GetFitRefusal();
    // The rows use two types only, so what is not a hull is a sweep. A row of a third type would
    // need its own text here.
    const char* pText = row.nType == FitPrimitive::ConvexHull ? FitPrimitive::NoConvexHullText : FitPrimitive::NoSweepText;
    if (!sRefusal.empty()) {
        EXPECT_NE(row.eExpect, DegenerateFitRow::Made) << sRefusal;
        EXPECT_EQ(sRefusal, pText);
        EXPECT_EQ(f.PrimitiveMesh.GetTriangleCount(), 0u);
        EXPECT_TRUE(f.vPrimitiveTriangles.empty());
        xgm::SurfaceChange change;
        // The return value is not checked; what matters is that a refused fit puts no triangles
        // into the output.
        op.ComputeSurfaceChange(change);
        EXPECT_EQ(op.GetOutputTriangles().size(), 0u);
        return;
    }
    EXPECT_NE(row.eExpect, DegenerateFitRow::Refused) << f.PrimitiveMesh.GetTriangleCount() << " triangles made";
    ASSERT_GT(f.PrimitiveMesh.GetTriangleCount(), 0u);
    EXPECT_TRUE(MeshIsSound(f.PrimitiveMesh));
    EXPECT_EQ(CountEdges(f.PrimitiveMesh).nBoundaryEdges, 0);
    // The sign checks the orientation: a closed shell with its triangles facing inwards would pass
    // the tests above but have a negative volume.
    EXPECT_GT(usermodels::SignedVolume(f.PrimitiveMesh), 0.0);
}

// The twelve-triangle box of a CAD export, 2 x 3 x 1.
void AddCoarseBox(xgm::VFTriangleMesh& mesh)
{
    const float x[2] = {0.0f, 2.0f}, y[2] = {0.0f, 3.0f}, z[2] = {0.0f, 1.0f};
    for (int k = 0; k < 8; ++k) {
        // The bits of k choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. For k = 5,
        // binary 101, that is (2, 0, 1).
        mesh.AppendVertex(Wm4::Vector3f(x[k & 1], y[(k >> 1) & 1], z[(k >> 2) & 1]));
    }
    // Two triangles per face, in the order z = 0, z = 1, y = 0, y = 3, x = 0, x = 2, wound to face
    // outwards. AddBoxTop relies on this order: triangle 2 is the first of the top.
    const unsigned tris[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                  {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : tris) {
        mesh.AppendTriangle(t[0], t[1], t[2]);
    }
    MeshUtils::EstimateNormals(mesh, 1, false);
}

// Only the triangles of one face of the box are kept (its top, z = 1), or
// only the first of them.
void AddBoxTop(xgm::VFTriangleMesh& mesh, bool bOneTriangle)
{
    AddCoarseBox(mesh);
    std::vector<unsigned> vOff;
    for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
        Wm4::Vector3f c[3];
        mesh.GetTriVertices(t, c);
        // The exact comparison holds because the top corners were written as 1.0f and nothing has
        // moved them. Triangles 2 and 3 pass it, and with bOneTriangle only 2 is kept.
        if (!(c[0][2] == 1.0f && c[1][2] == 1.0f && c[2][2] == 1.0f) || (bOneTriangle && t != 2)) {
            vOff.push_back(t);
        }
    }
    // The IDs are gathered first and removed here, so the mesh does not change while it is being
    // walked.
    for (unsigned t : vOff) {
        mesh.RemoveTriangle(t);
    }
}

// The last argument turns pName into the end of the test's name, so each pName must be unique and
// free of spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    FlatOrFull, FitPrimitiveDegenerate,
    ::testing::Values(
        DegenerateFitRow{"HullOfAFlatPatch", FitPrimitive::ConvexHull,
                         [](xgm::VFTriangleMesh& m) { usermodels::AddPatch(m, 0.0f, 0.0f, 0.0f, 4.0f, 4, false); },
                         DegenerateFitRow::Refused},
        DegenerateFitRow{"HullOfTheBoxTop", FitPrimitive::ConvexHull,
                         [](xgm::VFTriangleMesh& m) { AddBoxTop(m, false); }, DegenerateFitRow::Refused},
        DegenerateFitRow{"HullOfOneTriangle", FitPrimitive::ConvexHull,
                         [](xgm::VFTriangleMesh& m) { AddBoxTop(m, true); }, DegenerateFitRow::Refused},
        DegenerateFitRow{"HullOfTheBox", FitPrimitive::ConvexHull, AddCoarseBox, DegenerateFitRow::Made},
        DegenerateFitRow{"HullOfAHemisphere", FitPrimitive::ConvexHull,
                         [](xgm::VFTriangleMesh& m) { AddHemisphere(m, 0.0); }, DegenerateFitRow::Made},
        DegenerateFitRow{"SweepOfAFlatPatch", FitPrimitive::LinearSweep,
                         [](xgm::VFTriangleMesh& m) { usermodels::AddPatch(m, 0.0f, 0.0f, 0.0f, 4.0f, 4, false); },
                         DegenerateFitRow::Either},
        DegenerateFitRow{"SweepOfTheBoxTop", FitPrimitive::LinearSweep,
                         [](xgm::VFTriangleMesh& m) { AddBoxTop(m, false); }, DegenerateFitRow::Either},
        DegenerateFitRow{"SweepOfOneTriangle", FitPrimitive::LinearSweep,
                         [](xgm::VFTriangleMesh& m) { AddBoxTop(m, true); }, DegenerateFitRow::Either},
        DegenerateFitRow{"SweepOfTheBox", FitPrimitive::LinearSweep, AddCoarseBox, DegenerateFitRow::Either},
        DegenerateFitRow{"SweepOfACylinder", FitPrimitive::LinearSweep,
                         [](xgm::VFTriangleMesh& m) { AddCylinder(m, 0.0); }, DegenerateFitRow::Made}),
    [](const ::testing::TestParamInfo<DegenerateFitRow>& info) { return std::string(info.param.pName); });

TEST(FitPrimitiveRegions, CommitAddsTheShellAsTheSelectionAndUndoesExactly)
{
    xgm::GSurface surface;
    AddCylinder(*surface.GetMesh(), 1e-4);
    const unsigned nBefore = surface.GetMesh()->GetTriangleCount();
    // The stored bytes stand for the whole surface, so the comparison after undo also covers what
    // a count of triangles would miss.
    const std::vector<unsigned char> before = StoredBytes(surface);
    FitPrimitive op;
    // The middle rows of the tube.
    const std::set<unsigned> sel =
        SelectWhere(*surface.GetMesh(), [](const Wm4::Vector3f& c) { return c.Z() > 2.0f && c.Z() < 8.0f; });
    // The selected piece is about 6 high, or 3 radii, still long enough for the fit to start along
    // the axis of the tube.
    Start(op, surface, sel, FitPrimitive::Cylinder);
    ASSERT_TRUE(op.Validate(false));
    const unsigned nPrimitive = op.GetFitROIs()[0].PrimitiveMesh.GetTriangleCount();
    EXPECT_NEAR(op.GetFitROIs()[0].fCylinderRadius, 2.0, 0.02);
    EXPECT_GT(std::fabs(op.GetPrimitiveFrame(0).GetAxis(2)[2]), 0.999f);
    xgm::SurfaceChange change;
    ASSERT_TRUE(op.ComputeSurfaceChange(change));
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    // The count grows by exactly the primitive's triangles, so the fitted faces stay in the
    // surface.
    EXPECT_EQ(mesh.GetTriangleCount(), nBefore + nPrimitive);
    EXPECT_EQ(op.GetOutputTriangles().size(), size_t(nPrimitive));
    for (unsigned tID : op.GetOutputTriangles()) {
        // The output IDs must be valid in the surface mesh itself, not in the separate primitive
        // mesh.
        ASSERT_TRUE(mesh.IsTriangle(tID));
    }
    EXPECT_TRUE(MeshIsSound(mesh));
    const std::vector<unsigned char> after = StoredBytes(surface);
    // With false the change is taken back and with true it is made again. The bytes after the
    // commit were saved first, so that the redo has something to be compared with.
    change.Apply(surface, false, true);
    EXPECT_EQ(StoredBytes(surface), before);
    change.Apply(surface, true, true);
    EXPECT_EQ(StoredBytes(surface), after);
}

TEST(FitPrimitiveRegions, DefaultsAreTheMeanEdgeLengthAndTypeZero)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    FitPrimitive op;
    // Starts with a type and a primitive mode that differ from the defaults, so that the call
    // below has something to reset.
    Start(op, surface, Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6)), FitPrimitive::Cylinder);
    op.SetSinglePrimitive(true);
    const float fMean = op.InitializeDefaults();
    // The grid has edges of length 1 and diagonals of about 1.414, so a mean over both lies
    // strictly between these bounds.
    EXPECT_GT(fMean, 1.0f);
    EXPECT_LT(fMean, 1.42f);
    EXPECT_EQ(op.GetPrimitiveType(), 0);
    EXPECT_FALSE(op.GetSinglePrimitive());
}

// ---- The gizmo adapter -------------------------------------------------------------------------

TEST(FitPrimitiveAdapter, PassesPositionsAsTranslationsFromTheFittedCentre)
{
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    FitPrimitive op;
    Start(op, surface, Union(Block(8, 1, 2, 1, 2), Block(8, 5, 6, 5, 6)), FitPrimitive::DiscFromPlane);
    ASSERT_TRUE(op.Validate(false));
    // Bound to the second primitive, so that a call reaching the first one by mistake shows up
    // below.
    fc::FitPrimitiveTransformAdapter adapter(&op, 1);
    const Wm4::Vector3f vCentre = op.GetPrimitiveCenter(1);
    // With no translation set, the position is the fitted centre itself. The adapter speaks in
    // positions and the operator in offsets from that centre.
    EXPECT_EQ(adapter.ITransformable_GetTranslation(), vCentre);
    EXPECT_TRUE(adapter.ITransformable_HasFrame());
    EXPECT_TRUE(adapter.ITransformable_CanScale());

    // A step below the float epsilon (squared) changes nothing and keeps the edit.
    adapter.ITransformable_SetTranslation(vCentre + Wm4::Vector3f(2e-4f, 0.0f, 0.0f));
    // The step of 2e-4 squared is 4e-8, less than the float epsilon of about 1.2e-7, so the
    // computed edit stays valid.
    EXPECT_TRUE(op.IsEditComputed());
    EXPECT_EQ(adapter.ITransformable_GetTranslation(), vCentre);

    adapter.ITransformable_SetTranslation(vCentre + Wm4::Vector3f(0.0f, 0.0f, 2.0f));
    // A real move drops the computed edit, and the next Validate has to build it again.
    EXPECT_FALSE(op.IsEditComputed());
    EXPECT_EQ(op.GetPrimitiveTranslation(1), Wm4::Vector3f(0.0f, 0.0f, 2.0f));
    EXPECT_EQ(op.GetPrimitiveTranslation(0), Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    EXPECT_LT((adapter.ITransformable_GetFrame().GetOrigin() - vCentre - Wm4::Vector3f(0.0f, 0.0f, 2.0f)).Length(),
              1e-6f);
    // The base frame stays at the fitted centre while the current frame has moved by 2 along z.
    EXPECT_EQ(adapter.ITransformable_GetBaseFrame().GetOrigin(), vCentre);

    // The edit must be computed again first; otherwise the check that setting unchanged values
    // keeps it would have nothing to keep.
    ASSERT_TRUE(op.Validate(false));
    adapter.ITransformable_SetScale(Wm4::Vector3f(1.0f, 1.0f, 1.0f));
    adapter.ITransformable_SetRotation(Wm4::Matrix3f::IDENTITY);
    EXPECT_TRUE(op.IsEditComputed());
    adapter.ITransformable_SetScale(Wm4::Vector3f(2.0f, 1.0f, 1.0f));
    EXPECT_EQ(op.GetPrimitiveScale(1), Wm4::Vector3f(2.0f, 1.0f, 1.0f));
    const Wm4::Matrix3f R(Wm4::Vector3f(0.0f, 0.0f, 1.0f), 0.25f);
    adapter.ITransformable_SetRotation(R);
    EXPECT_EQ(op.GetPrimitiveRotation(1), R);

    // A type change refits; the adapter reads the reset transform back.
    op.SetPrimitiveType(FitPrimitive::Square);
    ASSERT_TRUE(op.Validate(false));
    // Comes after Validate, so that the adapter reads the centre of the new fit and not that of
    // the disc.
    adapter.Refresh();
    EXPECT_EQ(adapter.ITransformable_GetRotation(), Wm4::Matrix3f::IDENTITY);
    EXPECT_EQ(adapter.ITransformable_GetScale(), Wm4::Vector3f(1.0f, 1.0f, 1.0f));
    // The translation is back to zero, so the position equals the centre of the new square.
    EXPECT_EQ(adapter.ITransformable_GetTranslation(), op.GetPrimitiveCenter(1));
}

}  // namespace

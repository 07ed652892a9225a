// Planar flattening: set-up, boundary placement, the free-boundary conformal
// map, as-rigid-as-possible, and the UV layer built from the conformal map.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "base/ProgressMonitor.h"
#include "mesh_processing/UVLayerMeshUtils.h"
#include "parameterization/PlanarParameterization.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::PlanarParameterization;
using xgm::VFTriangleMesh;
using Wm4::Vector2f;
using Wm4::Vector3f;

const double kPi = 3.14159265358979;

// Rings of vertices around a centre, mapped through f(radius, angle) -> point;
// the normal is nrm(point). Triangles are counter-clockwise seen from the
// normal side. nIdOffset isolated vertices come first.
void AppendPolarPatch(VFTriangleMesh& mesh, int nRings, int nSegments,
                      const std::function<Vector3f(double, double)>& f,
                      const std::function<Vector3f(const Vector3f&)>& nrm)
{
    // r runs from 0 at the centre to 1 on the outer ring and a is in radians; f alone decides the
    // shape and the true size.
    auto Add = [&](double r, double a) {
        const Vector3f p = f(r, a);
        const Vector3f n = nrm(p);
        return mesh.AppendVertex(p, &n);
    };
    // The centre goes in first, so on an empty mesh it is vertex 0, and ring r (from 1) starts at
    // 1 + (r - 1) * nSegments. Tests use these ids directly: with 12 segments, vertex 20 is in
    // ring 2 at segment 7.
    const unsigned c = Add(0, 0);
    std::vector<std::vector<unsigned>> vRings;
    for (int r = 1; r <= nRings; ++r) {
        std::vector<unsigned> ring;
        for (int s = 0; s < nSegments; ++s) {
            ring.push_back(Add(double(r) / nRings, 2 * kPi * s / nSegments));
        }
        vRings.push_back(ring);
    }
    for (int s = 0; s < nSegments; ++s) {
        // The innermost ring closes to a fan around the centre; the modulo joins the last segment
        // to the first.
        mesh.AppendTriangle(c, vRings[0][s], vRings[0][(s + 1) % nSegments]);
    }
    for (int r = 1; r < nRings; ++r) {
        for (int s = 0; s < nSegments; ++s) {
            const int t = (s + 1) % nSegments;
            // The quad between two rings is split along the diagonal from the inner vertex at s to
            // the outer one at t. Both halves share that winding, which ExpectNoFlips depends on.
            mesh.AppendTriangle(vRings[r - 1][s], vRings[r][s], vRings[r][t]);
            mesh.AppendTriangle(vRings[r - 1][s], vRings[r][t], vRings[r - 1][t]);
        }
    }
}

Vector3f UpNormal(const Vector3f&)
{
    return Vector3f(0, 0, 1);
}

// Four rings of 12 give 49 vertices and 12 + 3 * 24 = 84 triangles. The outer vertices lie exactly
// fRadius from the centre, up to rounding.
void MakeDisc(VFTriangleMesh& mesh, double fRadius = 1.0)
{
    AppendPolarPatch(mesh, 4, 12,
                     [fRadius](double r, double a) {
                         return Vector3f(float(fRadius * r * std::cos(a)), float(fRadius * r * std::sin(a)), 0);
                     },
                     UpNormal);
}

void MakeHemisphere(VFTriangleMesh& mesh)
{
    AppendPolarPatch(mesh, 5, 16,
                     [](double r, double a) {
                         // The ring parameter becomes the angle from the pole, so five rings are
                         // 18 degrees apart and the last one lies on the equator, which is the
                         // single boundary loop.
                         const double phi = r * kPi / 2;
                         return Vector3f(float(std::sin(phi) * std::cos(a)), float(std::sin(phi) * std::sin(a)),
                                         float(std::cos(phi)));
                     },
                     [](const Vector3f& p) {
                         // On a unit sphere around the origin the position is also the normal;
                         // normalising just removes rounding.
                         Vector3f n = p;
                         n.Normalize();
                         return n;
                     });
}

// A patch of a cylinder of radius 1 spanning 120 degrees and height 1.5.
void MakeCylinderPatch(VFTriangleMesh& mesh)
{
    const int nu = 10, nv = 8;
    std::vector<unsigned> ids;
    for (int j = 0; j <= nv; ++j) {
        for (int i = 0; i <= nu; ++i) {
            // Ten steps of 12 degrees. The columns are straight lines along z, so the faceted
            // strip unrolls into the plane without stretching. The length check for
            // as-rigid-as-possible needs that.
            const double a = (2 * kPi / 3) * i / nu;
            const Vector3f p(float(std::cos(a)), float(std::sin(a)), float(1.5 * j / nv));
            const Vector3f n(float(std::cos(a)), float(std::sin(a)), 0);
            ids.push_back(mesh.AppendVertex(p, &n));
        }
    }
    auto Id = [&](int i, int j) { return ids[j * (nu + 1) + i]; };
    for (int j = 0; j < nv; ++j) {
        for (int i = 0; i < nu; ++i) {
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
}

// A closed mesh without any boundary loop, used as the input on which flattening has to fail.
void MakeOctahedron(VFTriangleMesh& mesh)
{
    const Vector3f p[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3f& v : p) {
        mesh.AppendVertex(v, &v);
    }
    const unsigned t[8][3] = {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4},
                              {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}};
    for (const auto& tri : t) {
        mesh.AppendTriangle(tri[0], tri[1], tri[2]);
    }
}

// A unit square split into four triangles around its centre: a boundary loop
// of four edges of length 1.
void MakeSquareFan(VFTriangleMesh& mesh)
{
    const Vector3f n(0, 0, 1);
    const Vector3f p[5] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}};
    for (const Vector3f& v : p) {
        mesh.AppendVertex(v, &n);
    }
    // The corners are vertices 0 to 3 in counter-clockwise order and the centre is 4, so triangle
    // k owns the boundary edge from k to k + 1.
    for (unsigned k = 0; k < 4; ++k) {
        mesh.AppendTriangle(4, k, (k + 1) % 4);
    }
}

// A flat ring between radius 1 and 2. It has two boundary loops, which the single-loop boundary
// modes must refuse.
void MakeAnnulus(VFTriangleMesh& mesh)
{
    const int nSeg = 12;
    const Vector3f n(0, 0, 1);
    std::vector<unsigned> inner, outer;
    for (int s = 0; s < nSeg; ++s) {
        const double a = 2 * kPi * s / nSeg;
        inner.push_back(mesh.AppendVertex(Vector3f(float(std::cos(a)), float(std::sin(a)), 0), &n));
        outer.push_back(mesh.AppendVertex(Vector3f(float(2 * std::cos(a)), float(2 * std::sin(a)), 0), &n));
    }
    for (int s = 0; s < nSeg; ++s) {
        const int t = (s + 1) % nSeg;
        mesh.AppendTriangle(inner[s], outer[s], outer[t]);
        mesh.AppendTriangle(inner[s], outer[t], inner[t]);
    }
}

// Positive for counter-clockwise corners: (0, 0), (1, 0), (0, 1) gives 0.5. Swapping two corners
// changes the sign.
double SignedArea(const Vector2f uv[3])
{
    return 0.5 * double((uv[1] - uv[0]).DotPerp(uv[2] - uv[0]));
}

// Every triangle's UV area has the sign of the first one and none is zero.
void ExpectNoFlips(const PlanarParameterization& param, const VFTriangleMesh& mesh)
{
    // Zero means that no triangle has been seen yet. Taking the sign from the first one accepts a
    // layout that is mirrored as a whole and rejects one that folds over itself.
    int nSign = 0;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        Vector2f uv[3];
        param.GetTriangleUVs(tID, uv);
        const double a = SignedArea(uv);
        ASSERT_NE(a, 0.0) << "triangle " << tID;
        const int s = a > 0 ? 1 : -1;
        if (nSign == 0) {
            nSign = s;
        }
        EXPECT_EQ(s, nSign) << "triangle " << tID << " is flipped";
    }
}

// The longer side of the bounding box must be 1 and its middle the origin. The shorter side is
// free, because fitting keeps the proportions: a box from -0.5 to 0.5 by -0.3 to 0.3 passes.
void ExpectUnitCentred(const PlanarParameterization& param, const VFTriangleMesh& mesh)
{
    float lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        // Free slots and vertices without triangles take no part in the layout, so their UVs must
        // not widen the box.
        if (!mesh.IsVertex(vID) || mesh.GetTriangleCount(vID) == 0) {
            continue;
        }
        Vector2f uv;
        param.GetUV(vID, uv);
        for (int c = 0; c < 2; ++c) {
            lo[c] = std::min(lo[c], uv[c]);
            hi[c] = std::max(hi[c], uv[c]);
        }
    }
    EXPECT_NEAR(std::max(hi[0] - lo[0], hi[1] - lo[1]), 1.0f, 1e-5f);
    EXPECT_NEAR(lo[0] + hi[0], 0.0f, 1e-5f);
    EXPECT_NEAR(lo[1] + hi[1], 0.0f, 1e-5f);
}

struct PatchCase
{
    const char* name;
    void (*make)(VFTriangleMesh&);
};

// Needed for the table below: a default argument is not part of a function's type, so MakeDisc
// itself does not fit a pointer that takes just the mesh.
void MakeUnitDisc(VFTriangleMesh& mesh)
{
    MakeDisc(mesh);
}

// The names become test names, and the as-rigid-as-possible test also compares against
// "hemisphere" to skip its length check.
const PatchCase kPatches[] = {{"disc", MakeUnitDisc}, {"hemisphere", MakeHemisphere}, {"cylinder", MakeCylinderPatch}};

class PlanarPatchTest : public ::testing::TestWithParam<PatchCase>
{
};

// Without constraints from the caller, the first boundary vertex goes to (0, 0) and the boundary
// vertex farthest from it to (1, 0). The test finds that pair on its own and compares.
TEST_P(PlanarPatchTest, ConformalPinsTheDefaultPairAndFitsTheUnitBox)
{
    VFTriangleMesh mesh;
    GetParam().make(mesh);
    PlanarParameterization param;
    // Fitting and centring would move the pinned points away from the coordinates checked below.
    param.m_bScaleToFit = false;
    param.m_bCenter = false;
    param.SetMesh(&mesh);
    ASSERT_EQ(param.GetBoundaryLoops().size(), 1u);
    ASSERT_TRUE(param.Compute());
    const std::vector<unsigned>& loop = param.GetBoundaryLoops()[0].vVertices;
    unsigned nFar = loop[1];
    Vector3f p0;
    mesh.GetVertex(loop[0], p0);
    for (unsigned v : loop) {
        // The strict comparison keeps the earlier vertex when two are equally far.
        if ((param.GetWorkingPosition(v) - p0).SquaredLength() > (param.GetWorkingPosition(nFar) - p0).SquaredLength()) {
            nFar = v;
        }
    }
    Vector2f uv;
    param.GetUV(loop[0], uv);
    EXPECT_NEAR(uv.X(), 0.0f, 1e-5f);
    EXPECT_NEAR(uv.Y(), 0.0f, 1e-5f);
    param.GetUV(nFar, uv);
    EXPECT_NEAR(uv.X(), 1.0f, 1e-5f);
    EXPECT_NEAR(uv.Y(), 0.0f, 1e-5f);
    ExpectNoFlips(param, mesh);

    // Run again with default settings, which scale and centre the result and write it to the mesh.
    PlanarParameterization fitted;
    fitted.SetMesh(&mesh);
    ASSERT_TRUE(fitted.Compute());
    ExpectUnitCentred(fitted, mesh);
    ExpectNoFlips(fitted, mesh);
    // Output mode 0: UV set 0 holds the result.
    ASSERT_TRUE(mesh.HasUVSet(0));
    // Compared without tolerance, since the mesh should hold the very values the solver reports.
    mesh.GetUV(loop[0], 0, uv);
    Vector2f expect;
    fitted.GetUV(loop[0], expect);
    EXPECT_EQ(uv, expect);
}

TEST_P(PlanarPatchTest, ArapIsUnflippedAndPinsVertexZero)
{
    VFTriangleMesh mesh;
    GetParam().make(mesh);
    PlanarParameterization param;
    param.m_bScaleToFit = false;
    param.m_bCenter = false;
    // Mode 2 keeps the result inside the object. The check for UV set 0 further down confirms that
    // the mesh was left alone.
    param.m_nOutputMode = 2;
    param.SetMesh(&mesh);
    param.SetMethod(8);
    ASSERT_TRUE(param.Compute());
    // The iteration has to end within 20 steps, whether or not it has settled.
    EXPECT_LE(param.GetLastARAPStepCount(), 20);
    Vector2f uv;
    param.GetUV(0, uv);
    EXPECT_NEAR(uv.X(), 0.0f, 1e-5f);
    EXPECT_NEAR(uv.Y(), 0.0f, 1e-5f);
    ExpectNoFlips(param, mesh);
    EXPECT_FALSE(mesh.HasUVSet(0));
    // ARAP keeps 3-D lengths: the layout of a developable patch is an isometry.
    if (std::string(GetParam().name) != "hemisphere") {
        for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
            unsigned t[3];
            mesh.GetTriangle(tID, t);
            Vector2f q[3];
            param.GetTriangleUVs(tID, q);
            for (int j = 0; j < 3; ++j) {
                Vector3f a, b;
                mesh.GetVertex(t[j], a);
                mesh.GetVertex(t[(j + 1) % 3], b);
                // The tolerance is wider than elsewhere because these lengths come out of an
                // iteration and not from a single solve.
                EXPECT_NEAR((q[j] - q[(j + 1) % 3]).Length(), (a - b).Length(), 2e-3f);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Patches, PlanarPatchTest, ::testing::ValuesIn(kPatches),
                         [](const ::testing::TestParamInfo<PatchCase>& info) { return std::string(info.param.name); });

// Without a boundary loop there is nothing to open the surface along. A failed run has to leave
// the mesh, the result and the caller's settings as they were.
TEST(PlanarParameterizationTest, ClosedMeshFailsAndLeavesEverything)
{
    VFTriangleMesh mesh;
    MakeOctahedron(mesh);
    for (int nMethod : {7, 8}) {
        PlanarParameterization param;
        param.SetMesh(&mesh);
        EXPECT_TRUE(param.GetBoundaryLoops().empty());
        param.SetMethod(nMethod);
        // Differs from the default of 0, so falling back to the default instead of restoring the
        // caller's value would be noticed.
        param.m_nOutputMode = 1;
        EXPECT_FALSE(param.Compute()) << nMethod;
        EXPECT_TRUE(param.GetUVs().empty());
        EXPECT_FALSE(mesh.HasUVSet(0));
        // The conformal start of method 8 restores method and output mode.
        EXPECT_EQ(param.GetMethod(), nMethod);
        EXPECT_EQ(param.m_nOutputMode, 1);
    }
}

TEST(PlanarParameterizationTest, UserPointConstraintsReplaceTheDefaultPair)
{
    VFTriangleMesh mesh;
    MakeDisc(mesh);
    PlanarParameterization param;
    param.m_bScaleToFit = false;
    param.m_bCenter = false;
    param.m_nOutputMode = 1;
    param.SetMesh(&mesh);
    param.AddPointConstraint(0, Vector2f(2, 3));
    // Vertex 20 lies 0.5 from the centre in the disc while the two targets are 2 apart, so the
    // constraints also fix the scale, here 4, and the rotation.
    param.AddPointConstraint(20, Vector2f(2, 5));
    ASSERT_TRUE(param.Compute());
    Vector2f uv;
    param.GetUV(0, uv);
    EXPECT_NEAR((uv - Vector2f(2, 3)).Length(), 0.0f, 1e-5f);
    param.GetUV(20, uv);
    EXPECT_NEAR((uv - Vector2f(2, 5)).Length(), 0.0f, 1e-5f);
    // Output mode 1 writes each vertex's own UV pair.
    EXPECT_EQ(mesh.GetVertexAux(20), uv);
    // The first boundary vertex is no longer pinned to the origin.
    param.GetUV(param.GetBoundaryLoops()[0].vVertices[0], uv);
    // A flat disc can be mapped by a plain similarity. At scale 4 the boundary vertices lie 4 from
    // (2, 3), which is itself about 3.61 from the origin, so none comes closer to the origin than
    // about 0.39.
    EXPECT_GT(uv.Length(), 0.1f);
}

TEST(PlanarParameterizationTest, DegenerateTriangleAddsNothingInsteadOfNaN)
{
    // B lies on the edge A-C: triangle (A, C, B) has no area.
    VFTriangleMesh mesh;
    const Vector3f n(0, 0, 1);
    const unsigned A = mesh.AppendVertex(Vector3f(0, 0, 0), &n);
    const unsigned B = mesh.AppendVertex(Vector3f(1, 0, 0), &n);
    const unsigned C = mesh.AppendVertex(Vector3f(2, 0, 0), &n);
    const unsigned D = mesh.AppendVertex(Vector3f(1, 1, 0), &n);
    const unsigned E = mesh.AppendVertex(Vector3f(1, -1, 0), &n);
    mesh.AppendTriangle(A, B, D);
    mesh.AppendTriangle(B, C, D);
    mesh.AppendTriangle(A, E, B);
    mesh.AppendTriangle(B, E, C);
    PlanarParameterization param;
    param.SetMesh(&mesh);
    ASSERT_TRUE(param.Compute());
    for (const Vector2f& uv : param.GetUVs()) {
        EXPECT_TRUE(std::isfinite(uv.X()) && std::isfinite(uv.Y()));
    }
}

// Methods 0 to 3 are expected to fail even on this simple mesh with a valid circle. The failure
// must be reported and must not leave a partial result behind.
TEST(PlanarParameterizationTest, FixedBoundaryMethodsPlaceTheBoundaryAndFail)
{
    VFTriangleMesh mesh;
    MakeSquareFan(mesh);
    for (int nMethod : {0, 1, 2, 3}) {
        // Created anew for each method, so the message found below belongs to the run just made.
        xgm::DebugOutputCapture capture;
        PlanarParameterization param;
        param.m_nBoundaryMode = 1;
        param.SetMesh(&mesh);
        param.SetMethod(nMethod);
        EXPECT_FALSE(param.Compute());
        EXPECT_NE(capture.Text().find("Solve_FixBoundary failed in PlanarParameterization::Parameterize_OneRing() !"),
                  std::string::npos)
            << nMethod;
        EXPECT_TRUE(param.GetUVs().empty());
    }
}

// Methods 4 to 6 move the interior alone. The boundary must come out where the circle placement
// put it, which can be compared only with fitting and centring off.
TEST(PlanarParameterizationTest, FixedBoundaryLaplacianHoldsThePlacedCircle)
{
    VFTriangleMesh mesh;
    MakeHemisphere(mesh);
    for (int nMethod : {4, 5, 6}) {
        PlanarParameterization param;
        param.m_bScaleToFit = false;
        param.m_bCenter = false;
        param.m_nBoundaryMode = 1;
        param.SetMesh(&mesh);
        param.SetMethod(nMethod);
        ASSERT_TRUE(param.Compute()) << nMethod;
        const PlanarParameterization::BoundaryLoop& loop = param.GetBoundaryLoops()[0];
        for (size_t k = 0; k < loop.vVertices.size(); ++k) {
            Vector2f uv;
            param.GetUV(loop.vVertices[k], uv);
            EXPECT_NEAR((uv - loop.vUVs[k]).Length(), 0.0f, 1e-5f);
        }
        ExpectNoFlips(param, mesh);
    }
}

TEST(PlanarParameterizationTest, CircleModePlacesEqualEdgesAtQuarterTurns)
{
    VFTriangleMesh mesh;
    MakeSquareFan(mesh);
    PlanarParameterization param;
    param.m_nBoundaryMode = 1;
    param.SetMesh(&mesh);
    ASSERT_TRUE(param.MapBoundary());
    const PlanarParameterization::BoundaryLoop& loop = param.GetBoundaryLoops()[0];
    // The walk starts at the far end of the smallest boundary pair (0, 1).
    EXPECT_EQ(loop.vVertices, (std::vector<unsigned>{1, 2, 3, 0}));
    // The loop's length, 4, becomes the circumference, so R is about 0.637. Each edge takes a
    // quarter of it, which puts the second vertex at 90 degrees, near (0, 0.637).
    const float R = 4.0f / (2 * float(kPi));
    for (int k = 0; k < 4; ++k) {
        const float a = float(kPi / 2) * k;
        EXPECT_NEAR(loop.vUVs[k].X(), R * std::cos(a), 1e-5f) << k;
        EXPECT_NEAR(loop.vUVs[k].Y(), R * std::sin(a), 1e-5f) << k;
    }
}

TEST(PlanarParameterizationTest, SquareModeStartsAtTheLowerLeftCorner)
{
    VFTriangleMesh mesh;
    MakeDisc(mesh);
    PlanarParameterization param;
    param.m_nBoundaryMode = 2;
    param.SetMesh(&mesh);
    ASSERT_TRUE(param.MapBoundary());
    const PlanarParameterization::BoundaryLoop& loop = param.GetBoundaryLoops()[0];
    // The square reaches from -1 to 1 on both axes. Exact comparison works because the first
    // vertex is set on the corner itself.
    EXPECT_EQ(loop.vUVs[0], Vector2f(-1, -1));
    for (const Vector2f& uv : loop.vUVs) {
        // On the square's border.
        EXPECT_NEAR(std::max(std::fabs(uv.X()), std::fabs(uv.Y())), 1.0f, 1e-5f);
    }
}

// Modes 0, 1, 2 and 4 need exactly one loop, so finding two must fail and not silently use one of
// them. Mode 3 goes through a solve and has its own test.
TEST(PlanarParameterizationTest, AnnulusFailsTheSingleLoopModes)
{
    VFTriangleMesh mesh;
    MakeAnnulus(mesh);
    for (int nMode : {0, 1, 2, 4}) {
        PlanarParameterization param;
        param.m_nBoundaryMode = nMode;
        param.SetMesh(&mesh);
        EXPECT_EQ(param.GetBoundaryLoops().size(), 2u);
        EXPECT_FALSE(param.MapBoundary()) << nMode;
    }
}

TEST(PlanarParameterizationTest, BoundaryPlacementIsCachedUntilTheNextMesh)
{
    VFTriangleMesh mesh;
    MakeSquareFan(mesh);
    PlanarParameterization param;
    param.m_nBoundaryMode = 0;
    param.SetMesh(&mesh);
    ASSERT_TRUE(param.MapBoundary());
    // A copy, not a reference, because later calls may rewrite the loop's UVs.
    const std::vector<Vector2f> vFirst = param.GetBoundaryLoops()[0].vUVs;
    // Stretches two boundary edges from length 1 to about 4.24 and 3.74, so a fresh placement has
    // to differ. The second MapBoundary call still returns the old one.
    mesh.SetVertex(1, Vector3f(3, 0, 3));
    ASSERT_TRUE(param.MapBoundary());
    EXPECT_EQ(param.GetBoundaryLoops()[0].vUVs, vFirst);
    // Handing over the same mesh again is enough to drop the cached placement. Code that moves
    // vertices has to do this before it maps again.
    param.SetMesh(&mesh);
    ASSERT_TRUE(param.MapBoundary());
    EXPECT_NE(param.GetBoundaryLoops()[0].vUVs, vFirst);
}

// Mode 3 gets the boundary from a solve of its own, which has nothing to work with on a closed
// mesh. Method 4 needs a placed boundary, so the failure must carry through to Compute.
TEST(PlanarParameterizationTest, NaturalModeFailsWhenItsSolveFails)
{
    VFTriangleMesh mesh;
    MakeOctahedron(mesh);
    PlanarParameterization param;
    param.m_nBoundaryMode = 3;
    param.SetMesh(&mesh);
    EXPECT_FALSE(param.MapBoundary());
    param.SetMethod(4);
    EXPECT_FALSE(param.Compute());
    EXPECT_TRUE(param.GetUVs().empty());
}

TEST(PlanarParameterizationTest, ArapOfFlatUnitDiscTakesNoStep)
{
    // The conformal start, scaled to extent 1, is already rigid for a disc of
    // diameter 1.
    VFTriangleMesh mesh;
    MakeDisc(mesh, 0.5);
    PlanarParameterization param;
    param.SetMesh(&mesh);
    param.SetMethod(8);
    ASSERT_TRUE(param.Compute());
    EXPECT_EQ(param.GetLastARAPStepCount(), 0);

    // A hemisphere cannot be flattened without stretching, so its start layout leaves something
    // for the iteration to improve.
    VFTriangleMesh dome;
    MakeHemisphere(dome);
    PlanarParameterization bent;
    bent.SetMesh(&dome);
    bent.SetMethod(8);
    ASSERT_TRUE(bent.Compute());
    EXPECT_GE(bent.GetLastARAPStepCount(), 1);
}

namespace {

// Counts how often it is asked whether it was cancelled, and answers yes
// from the given question on (0: never).
class PollingMonitor : public xgm::ProgressMonitor
{
public:
    explicit PollingMonitor(int nCancelFrom) : m_nCancelFrom(nCancelFrom) {}
    void SetStepCount(unsigned) override {}
    void SetCurrentStep(unsigned) override {}
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned, unsigned) override {}
    void SetText(const std::string&) override {}
    // The count goes up before the comparison, so questions are numbered from 1. With 2 the first
    // answer is no and all later ones are yes.
    bool IsCancelled() const override { return ++nPolls, m_nCancelFrom != 0 && nPolls >= m_nCancelFrom; }
    // Mutable because IsCancelled is const in the base class and still has to count.
    mutable int nPolls = 0;

private:
    int m_nCancelFrom;
};

}  // namespace

// First a run that is not cancelled counts the questions, then one run per question is cancelled
// exactly there. That covers each point at which the solver can stop.
TEST(PlanarParameterizationTest, ArapStopsBetweenItsSolvesOnceCancelled)
{
    VFTriangleMesh dome;
    MakeHemisphere(dome);
    PollingMonitor watching(0);
    PlanarParameterization full;
    full.SetProgressMonitor(&watching);
    full.SetMesh(&dome);
    full.SetMethod(8);
    ASSERT_TRUE(full.Compute());
    ASSERT_GE(full.GetLastARAPStepCount(), 1);
    // After the start layout, after the factorisation, before every step.
    EXPECT_EQ(watching.nPolls, 2 + full.GetLastARAPStepCount());

    for (int nCancelFrom = 1; nCancelFrom <= watching.nPolls; ++nCancelFrom) {
        SCOPED_TRACE(testing::Message() << "cancelled from question " << nCancelFrom);
        VFTriangleMesh mesh;
        // A fresh mesh for each run, built the same way as the dome, so the question numbers from
        // the first run still apply.
        MakeHemisphere(mesh);
        PollingMonitor stopping(nCancelFrom);
        PlanarParameterization param;
        param.SetProgressMonitor(&stopping);
        param.SetMesh(&mesh);
        param.SetMethod(8);
        EXPECT_FALSE(param.Compute());
        // A larger count would mean that the solver went on working after it had been told to
        // stop.
        EXPECT_EQ(stopping.nPolls, nCancelFrom) << "it stops at once";
        EXPECT_TRUE(param.GetUVs().empty()) << "no result, not even the start layout";
    }
}

// Solves the same surface twice, once with ids from 0 and once behind an isolated vertex and a
// free slot. The results agree only if mesh ids are translated properly to the solver's own
// numbering.
TEST(PlanarParameterizationTest, ArapWithSparseIdsMatchesTheCompactMesh)
{
    VFTriangleMesh compact;
    MakeHemisphere(compact);
    VFTriangleMesh sparse;
    const Vector3f n(0, 0, 1);
    sparse.AppendVertex(Vector3f(5, 5, 5), &n);  // isolated
    const unsigned nGap = sparse.AppendVertex(Vector3f(6, 6, 6), &n);
    // Taken before the surface is copied: ids 0 and 1 are in use, so the offset is 2.
    const unsigned nOffset = sparse.GetMaxVertexID();
    for (unsigned v = 0; v < compact.GetMaxVertexID(); ++v) {
        Vector3f p, nv;
        compact.GetVertex(v, p, &nv);
        sparse.AppendVertex(p, &nv);
    }
    // Removed after the copy, because a slot freed earlier could be reused by an append and would
    // upset the constant offset.
    sparse.RemoveVertex(nGap);  // a free slot
    ASSERT_FALSE(sparse.IsVertex(nGap));
    ASSERT_EQ(sparse.GetMaxVertexID(), nOffset + compact.GetMaxVertexID());
    for (unsigned t = 0; t < compact.GetMaxTriangleID(); ++t) {
        unsigned tri[3];
        compact.GetTriangle(t, tri);
        sparse.AppendTriangle(tri[0] + nOffset, tri[1] + nOffset, tri[2] + nOffset);
    }

    PlanarParameterization a, b;
    a.SetMethod(8);
    b.SetMethod(8);
    a.SetMesh(&compact);
    b.SetMesh(&sparse);
    ASSERT_TRUE(a.Compute());
    ASSERT_TRUE(b.Compute());
    for (unsigned v = 0; v < compact.GetMaxVertexID(); ++v) {
        Vector2f ua, ub;
        a.GetUV(v, ua);
        b.GetUV(v + nOffset, ub);
        // Compared with a tolerance, since a different numbering may change the order of the
        // arithmetic.
        EXPECT_NEAR((ua - ub).Length(), 0.0f, 1e-4f) << v;
    }
    // The isolated vertex gets no record and no UV in the mesh.
    EXPECT_EQ(b.GetRecordCount(), compact.GetVertexCount());
    ASSERT_TRUE(sparse.HasUVSet(0));
    Vector2f uv;
    // The set exists, but vertex 0 has no entry in it, so reading it reports failure and does not
    // return a made-up value.
    EXPECT_FALSE(sparse.GetUV(0, 0, uv));
}

TEST(PlanarParameterizationTest, ArapFailedFactorisationLeavesTheMesh)
{
    // Two constraints on one vertex make the saddle system singular.
    VFTriangleMesh mesh;
    MakeDisc(mesh);
    PlanarParameterization param;
    param.SetMesh(&mesh);
    param.SetMethod(8);
    param.AddPointConstraint(3, Vector2f(0, 0));
    // The repeated vertex alone makes two constraint rows equal, so the matrix is singular
    // whatever the targets are. That the targets differ merely makes the request contradictory as
    // well.
    param.AddPointConstraint(3, Vector2f(1, 0));
    EXPECT_FALSE(param.Compute());
    EXPECT_FALSE(mesh.HasUVSet(0));
    EXPECT_TRUE(param.GetUVs().empty());
}

TEST(PlanarParameterizationTest, ArapFaceConstraintsOverridePointConstraints)
{
    VFTriangleMesh mesh;
    MakeDisc(mesh);
    PlanarParameterization param;
    param.m_bScaleToFit = false;
    param.m_bCenter = false;
    param.SetMesh(&mesh);
    param.SetMethod(8);
    param.AddPointConstraint(30, Vector2f(7, 7));
    // All the weight is on the second corner, so the face constraint acts as a point constraint on
    // tri[1]. Triangle 5 of the disc is (0, 6, 7), which makes that vertex 6.
    const double bary[3] = {0, 1, 0};
    const double target[2] = {-3, 4};
    param.AddFaceConstraint(5, bary, target);
    ASSERT_TRUE(param.Compute());
    unsigned tri[3];
    mesh.GetTriangle(5, tri);
    Vector2f uv;
    param.GetUV(tri[1], uv);
    EXPECT_NEAR((uv - Vector2f(-3, 4)).Length(), 0.0f, 1e-4f);
    param.GetUV(30, uv);
    // Vertex 30 lies 0.5 from vertex 6 in the disc. If lengths are roughly kept it ends near (-3,
    // 4), more than 10 away from its own target, which shows that the point constraint was
    // dropped.
    EXPECT_GT((uv - Vector2f(7, 7)).Length(), 1.0f);
}

TEST(PlanarParameterizationTest, WorkingPositionOfUnknownVertexFallsBackToTheMesh)
{
    VFTriangleMesh mesh;
    MakeDisc(mesh);
    const Vector3f n(0, 0, 1);
    const unsigned nLone = mesh.AppendVertex(Vector3f(9, 8, 7), &n);
    PlanarParameterization param;
    // Has to come before SetMesh, which builds the records with the smoothed positions.
    param.SetPositionSmoothing(true, 0.5f);
    param.SetMesh(&mesh);
    const unsigned nRecords = param.GetRecordCount();
    EXPECT_EQ(param.GetWorkingPosition(nLone), Vector3f(9, 8, 7));
    // Asking for a vertex without a record must not create one, or a mere query would change the
    // size of the system.
    EXPECT_EQ(param.GetRecordCount(), nRecords);
    // Smoothing pulls an interior vertex toward its ring centroid; the centre stays.
    EXPECT_NEAR(param.GetWorkingPosition(0).Length(), 0.0f, 1e-6f);
    // The vertex starts at radius 0.5. Its six neighbours average to a point about 0.46 from the
    // centre, so blending toward it shortens the distance.
    EXPECT_LT(param.GetWorkingPosition(13).Length(), 0.5f);  // first vertex of the second ring
}

TEST(PlanarParameterizationTest, SmoothingAfterSetMeshIsReportedAndKeepsRecords)
{
    VFTriangleMesh mesh;
    MakeHemisphere(mesh);
    PlanarParameterization param;
    param.SetMesh(&mesh);
    xgm::DebugOutputCapture capture;
    param.SetPositionSmoothing(true, 0.5f);
    // The reported text is the condition that did not hold: smoothing may be set only while no
    // mesh is attached.
    EXPECT_NE(capture.Text().find("m_pMesh == NULL"), std::string::npos);
    Vector3f p;
    mesh.GetVertex(20, p);
    // The records were built without smoothing.
    EXPECT_EQ(param.GetWorkingPosition(20), p);
}

// nMode is handed to ComputeLayerUVs; bWritesMesh tells whether that mode is expected to change
// the UV pairs of the source mesh too.
struct LayerCase
{
    int nMode;
    bool bWritesMesh;
};

class ComputeLayerUVsTest : public ::testing::TestWithParam<LayerCase>
{
};

TEST_P(ComputeLayerUVsTest, FillsTheLayerFromTheConformalMap)
{
    VFTriangleMesh mesh;
    MakeHemisphere(mesh);
    xgm::UVLayerMesh layer;
    ASSERT_TRUE(xgm::UVLayerMeshUtils::ComputeLayerUVs(layer, mesh, 3, GetParam().nMode));
    EXPECT_EQ(layer.GetTriangleCount(), mesh.GetTriangleCount());
    PlanarParameterization param;
    param.SetMesh(&mesh);
    // Mode 2 keeps this reference run from writing to the mesh, so the last check sees what
    // ComputeLayerUVs did and nothing else.
    param.m_nOutputMode = 2;
    ASSERT_TRUE(param.Compute());
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        Vector3f w;
        // The layer uses the mesh's vertex ids and carries the UV in the x and y of its vertices.
        layer.GetVertex(v, w);
        Vector2f uv;
        param.GetUV(v, uv);
        EXPECT_NEAR(w.X(), uv.X(), 1e-5f);
        EXPECT_NEAR(w.Y(), uv.Y(), 1e-5f);
    }
    // Vertex 5 is in the first ring, off the centre of the layout, so a written pair is not (0,
    // 0). An untouched pair still is.
    EXPECT_EQ(mesh.GetVertexAux(5) == Vector2f(0, 0), !GetParam().bWritesMesh);
}

INSTANTIATE_TEST_SUITE_P(Modes, ComputeLayerUVsTest, ::testing::Values(LayerCase{1, true}, LayerCase{2, false}));

TEST(ComputeLayerUVsFailureTest, FailedSolveLeavesTheLayer)
{
    VFTriangleMesh closed;
    MakeOctahedron(closed);
    VFTriangleMesh disc;
    MakeDisc(disc);
    xgm::UVLayerMesh layer;
    // Fills the layer first, with the 84 triangles of the disc, so that the failing call has
    // something to damage.
    ASSERT_TRUE(xgm::UVLayerMeshUtils::ComputeLayerUVs(layer, disc, 0, 2));
    const unsigned nTris = layer.GetTriangleCount();
    EXPECT_FALSE(xgm::UVLayerMeshUtils::ComputeLayerUVs(layer, closed, 0, 1));
    // The closed mesh has 8 triangles. Neither that count nor an empty layer may replace the
    // earlier contents.
    EXPECT_EQ(layer.GetTriangleCount(), nTris);
}

}  // namespace

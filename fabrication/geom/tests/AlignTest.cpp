// Rigid alignment by iterated closest points and the symmetry directions.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <regex>
#include <string>

#include "GeomTestUtil.h"
#include "MeshToolsTestUtil.h"
#include "fab/basics/align.h"

namespace {

using namespace geomtest;
using quill::Rotation;
using quill::TriMesh;

// Runs the mesh alignment on pairs of meshes whose relative motion is known and checks the
// rotation, translation, scale, error and printed report. The align helper passes the starting
// rotation in through q, which the call overwrites with its result, and gathers the outputs and
// the captured text in one fit_t. Nearly all cases start from the same lumpy sphere, copied,
// moved, enlarged or matched with an empty mesh. The last test stands apart and checks the fixed
// list of symmetry directions.
struct fit_t
{
    bool converged = false;
    Vec3 t;
    Rotation q;
    double scale = 0;
    double error = 0;
    std::string out;
};

fit_t align(const TriMesh& source, const TriMesh& target, const Rotation& start, double tolerance_deg, int max_iter)
{
    fit_t fit;
    fit.q = start;
    // Google Test allows one stdout capture at a time, so it is opened and closed around this
    // single call.
    testing::internal::CaptureStdout();
    fit.converged =
        quillfab::align_meshes(source, target, fit.t, fit.q, fit.scale, fit.error, tolerance_deg, max_iter);
    fit.out = testing::internal::GetCapturedStdout();
    return fit;
}

TriMesh asymmetric_mesh()
{
    TriMesh mesh;
    // The uneven radius leaves only one pose in which the shape fits itself, so a recovered
    // rotation has one right answer. The centre lies off the origin, which makes the translation
    // depend on the rotation.
    add_lumpy_sphere(mesh, 8, 16, Vec3(0.3, -0.2, 0.5), radius_asymmetric);
    return mesh;
}

TEST(AlignMeshes, ExactCopyFromIdentityConvergesAtOnce)
{
    const TriMesh mesh = asymmetric_mesh();
    const TriMesh copy = mesh;
    const fit_t fit = align(mesh, copy, Rotation(), 1.0, 20);
    EXPECT_TRUE(fit.converged);
    EXPECT_LT(fit.error, 1e-24);
    EXPECT_LT(fit.q.angle(), 1e-9);
    // A quaternion and its negative are the same rotation, so the scalar part may be 1 or -1.
    EXPECT_NEAR(std::fabs(fit.q.s), 1.0, 1e-12);
    ExpectNear(Vec3(), fit.t, 1e-12);
    EXPECT_DOUBLE_EQ(1.0, fit.scale);
    // Matching a vertex to the surface through it leaves rounding residue in
    // the error; every other number prints as an exact value.
    EXPECT_EQ("computed translation: [0,0,0]\n"
              "iter 0, error E, angle diff 0, angle 0\n"
              "iter 1, error E, angle diff 0, angle 0\n"
              "computed rotation: 0 around [1,0,0] in 1 iterations.\n"
              "computed scale: 1\n"
              "final error E\n",
              std::regex_replace(fit.out, std::regex("error:? [0-9.e+-]+"), "error E"));
}

TEST(AlignMeshes, ZeroIterationsNeverReportsConvergence)
{
    const TriMesh mesh = asymmetric_mesh();
    const fit_t fit = align(mesh, mesh, Rotation(), 1.0, 0);
    // The match is already good to 1e-24 at this point, so false reflects the limit of 0 and not a
    // poor fit.
    EXPECT_FALSE(fit.converged);
    EXPECT_NE(std::string::npos, fit.out.find("iter 1,"));
    EXPECT_NE(std::string::npos, fit.out.find(" in 1 iterations.\n"));
    EXPECT_LT(fit.error, 1e-24);
}

TEST(AlignMeshes, PassesAreBoundedByTheIterationLimit)
{
    // At a tolerance no change can stay below, max_iter + 2 passes run and
    // the fit reports failure.
    const TriMesh mesh = asymmetric_mesh();
    TriMesh moved = mesh;
    move_mesh(moved, axis_rotation(Vec3(1, 2, 3), 0.4), Vec3(1, 0, 0));
    const fit_t fit = align(mesh, moved, Rotation(), 0.0, 3);
    EXPECT_FALSE(fit.converged);
    // With a limit of 3 the passes are numbered 0 to 4, five in all: "iter 4" must appear, "iter
    // 5" must not, and the summary counts 5.
    EXPECT_NE(std::string::npos, fit.out.find("iter 4,"));
    EXPECT_EQ(std::string::npos, fit.out.find("iter 5,"));
    EXPECT_NE(std::string::npos, fit.out.find(" in 5 iterations.\n"));
}

TEST(AlignMeshes, RecoversRandomMotions)
{
    const TriMesh mesh = asymmetric_mesh();
    std::mt19937 random(17);
    std::uniform_real_distribution<double> shift(-3, 3);
    for (int i = 0; i < 100; ++i) {
        // Turns stay within 30 degrees because closest-point matching only improves on its start;
        // from a far-off pose it can settle on a wrong fit.
        const Rotation r = random_rotation(random, M_PI / 6);
        const Vec3 t(shift(random), shift(random), shift(random));
        TriMesh moved = mesh;
        move_mesh(moved, r, t);
        // Start from the identity or its negative: both are the same rotation.
        const Rotation start = i % 2 ? Rotation() : Rotation(-1, 0, 0, 0);
        const fit_t fit = align(mesh, moved, start, 1e-6, 300);
        SCOPED_TRACE("motion " + std::to_string(i));
        EXPECT_TRUE(fit.converged);
        EXPECT_LT(rotation_distance(r, fit.q), 1e-6);
        // The bound is wider than that of the rotation, since a small turning error about the
        // origin also shifts the off-centre mesh and so enters t.
        ExpectNear(t, fit.t, 1e-5);
        EXPECT_LT(fit.error, 1e-10);
        EXPECT_NEAR(1.0, fit.scale, 1e-12);
    }
}

TEST(AlignMeshes, ReportsScaleWithoutScalingTheMotion)
{
    const TriMesh mesh = asymmetric_mesh();
    TriMesh big = mesh;
    const Vec3 centre = mesh.centroid();
    // Scaling about the centroid leaves the centroid in place, so only the size differs between
    // the two meshes.
    big.scale(2, centre);
    const fit_t fit = align(mesh, big, Rotation(), 1.0, 20);
    EXPECT_NEAR(2.0, fit.scale, 1e-12);
    EXPECT_NE(std::string::npos, fit.out.find("computed scale: 2\n"));
    // The centroids coincide: t only undoes the turn about the origin.
    ExpectNear(centre - fit.q * centre, fit.t, 1e-12);
    // The motion stays rigid, so the smaller source cannot lie on the doubled target and some
    // error must remain.
    EXPECT_GT(fit.error, 0.0);
}

TEST(AlignMeshes, TargetWithoutFacesGivesNoFiniteError)
{
    const TriMesh mesh = asymmetric_mesh();
    TriMesh empty;
    const fit_t fit = align(mesh, empty, Rotation(), 1.0, 2);
    // Without a surface to match there is no distance to average; infinity and NaN both satisfy
    // this check.
    EXPECT_FALSE(std::isfinite(fit.error));
    EXPECT_FALSE(fit.converged);
}

TEST(SymmetryDirections, AreTheCubeAndDodecahedronCornersInOrder)
{
    const double phi = (1 + std::sqrt(5.0)) / 2;
    const double r3 = std::sqrt(3.0);
    const auto d = quillfab::symmetry_directions();
    ASSERT_EQ(20u, d.size());
    ExpectNear(Vec3(-1, -1, -1) / r3, d[0], 1e-15);
    ExpectNear(Vec3(-1, -1, 1) / r3, d[1], 1e-15);
    // The squares of 1 / phi and phi are about 0.382 and 2.618 and add up to 3, so dividing by the
    // root of 3 gives unit length, as it does for (1, 1, 1).
    ExpectNear(Vec3(0, -1 / phi, -phi) / r3, d[2], 1e-15);
    ExpectNear(Vec3(-1 / phi, -phi, 0) / r3, d[3], 1e-15);
    ExpectNear(Vec3(phi, 0, 1 / phi) / r3, d[19], 1e-15);
    // The corners of a regular dodecahedron: unit length, each with exactly
    // three nearest neighbours at one and the same angle.
    double nearest = 4;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < i; ++j) nearest = std::min(nearest, (d[i] - d[j]).length());
    for (int i = 0; i < 20; ++i) {
        EXPECT_NEAR(1.0, d[i].length(), 1e-15);
        int neighbours = 0;
        // Equal edges differ by rounding once computed, so a neighbour is recognised within 1e-12
        // of the smallest distance.
        for (int j = 0; j < 20; ++j)
            if (j != i && std::fabs((d[i] - d[j]).length() - nearest) < 1e-12) ++neighbours;
        EXPECT_EQ(3, neighbours) << i;
    }
}

}  // namespace

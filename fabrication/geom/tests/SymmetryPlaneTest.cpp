// The global symmetry plane of a mesh: found from scratch and snapped from a
// rough normal.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "GeomTestUtil.h"
#include "MeshToolsTestUtil.h"
#include "fab/mesh/symmetry.h"

namespace {

using namespace geomtest;
using quill::Rotation;
using quill::TriMesh;
using quillfab::plane_t;

// A lumpy sphere symmetric only about the plane through `centre` with normal
// r(1, 0, 0), centred away from the origin so that a plane point read off the
// motion about the origin would miss the plane.
TriMesh mirror_symmetric_mesh(const Rotation& r, const Vec3& centre)
{
    TriMesh mesh;
    add_lumpy_sphere(mesh, 14, 24, Vec3(), radius_mirror_x);
    move_mesh(mesh, r, centre);
    return mesh;
}

// The plane's normal is the expected one up to sign and its point lies on
// the expected plane.
void ExpectPlane(const Vec3& normal, const Vec3& point, const plane_t& plane, double tolerance)
{
    EXPECT_NEAR(1.0, plane.n.length(), 1e-10);
    EXPECT_NEAR(1.0, std::fabs(plane.n.dot(normal)), tolerance) << plane.n;
    EXPECT_NEAR(0.0, (plane.x0 - point).dot(normal), tolerance) << plane.x0;
}

template <class F>
plane_t quietly(F f, std::string* out = nullptr)
{
    testing::internal::CaptureStdout();
    const plane_t plane = f();
    const std::string text = testing::internal::GetCapturedStdout();
    if (out) *out = text;
    return plane;
}

struct FindCase
{
    const char* name;
    Rotation r;
    Vec3 centre;
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindSymmetryPlane : public testing::TestWithParam<FindCase>
{
};

TEST_P(FindSymmetryPlane, FindsTheOnlyPlane)
{
    const FindCase& c = GetParam();
    const TriMesh mesh = mirror_symmetric_mesh(c.r, c.centre);
    std::string out;
    const plane_t plane = quietly([&] { return quillfab::find_global_symmetry_plane(mesh); }, &out);
    ExpectPlane(c.r * Vec3(1, 0, 0), c.centre, plane, 1e-6);
    EXPECT_NE(std::string::npos, out.find("symmetry detection, best error: "));
    EXPECT_NE(std::string::npos, out.find("symmetry detection, final error: "));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FindSymmetryPlane,
    testing::Values(FindCase{"x_equals_c", Rotation(), Vec3(0.75, 2, -1.5)},
                    FindCase{"horizontal", axis_rotation(Vec3(0, 1, 0), -M_PI / 2), Vec3(-1, 0.5, 3)},
                    FindCase{"oblique", axis_rotation(Vec3(1, -2, 0.5), 1.1), Vec3(2, 1, 1)}),
    [](const testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST(SnapSymmetryPlane, ReturnsTheTruePlaneFromANearbyNormal)
{
    const Vec3 centre(0.75, 2, -1.5);
    const TriMesh mesh = mirror_symmetric_mesh(Rotation(), centre);
    for (const Vec3& rough : {Vec3(1, 0.1, -0.05), Vec3(-1, -0.08, 0.12), Vec3(0.97, 0, 0.2)}) {
        const plane_t plane = quietly([&] { return quillfab::snap_global_symmetry_plane(mesh, rough); });
        SCOPED_TRACE(testing::Message() << rough);
        ExpectPlane(Vec3(1, 0, 0), centre, plane, 1e-6);
    }
}

TEST(SnapSymmetryPlane, ZeroNormalStartsAlongX)
{
    const Vec3 centre(0.75, 2, -1.5);
    const TriMesh mesh = mirror_symmetric_mesh(Rotation(), centre);
    std::string out;
    const plane_t from_zero = quietly([&] { return quillfab::snap_global_symmetry_plane(mesh, Vec3()); }, &out);
    const plane_t from_x = quietly([&] { return quillfab::snap_global_symmetry_plane(mesh, Vec3(1, 0, 0)); });
    EXPECT_EQ(from_x.n, from_zero.n);
    EXPECT_EQ(from_x.x0, from_zero.x0);
    ExpectPlane(Vec3(1, 0, 0), centre, from_zero, 1e-9);
    // The trial plane is already the symmetry plane: the first pass settles.
    EXPECT_NE(std::string::npos, out.find(" in 1 iterations.\n"));
}

}  // namespace

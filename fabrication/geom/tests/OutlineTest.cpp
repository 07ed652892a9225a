// Outlines of closed meshes seen along a direction.

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "GeomTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/mesh/mesh_error.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/outline.h"

namespace {

using namespace geomtest;
using quill::TriMesh;
using quillfab::polygon_set_t;

// The axis-aligned cube [lo, lo + size]^3 with current face normals.
void add_box(TriMesh& mesh, const Vec3& lo, const Vec3& size)
{
    // make_cube takes the centre, so half the size is added to the low corner. Repeated calls
    // append further boxes to the same mesh.
    quillfab::make_cube(mesh, lo + size / 2, size, TriMesh::Color(0, 0, 0, 255));
}

// The request has to come first, since it creates the storage that the update fills. Call this
// after the last box is added, or the later faces have no computed normal.
void with_normals(TriMesh& mesh)
{
    mesh.request_face_normals();
    mesh.update_face_normals();
}

// Grows a box around the points of all rings by merging one-point boxes; without any points the
// default box comes back.
box_t<2> box_of(const polygon_set_t& set)
{
    box_t<2> box;
    for (const auto& ring : set)
        for (const Vec2& p : ring) box = box.merge(box_t<2>{p, p});
    return box;
}

struct FrameCase
{
    const char* name;
    Vec3 d;
    Vec3 w;
    Vec2 lo;
    Vec2 hi;
};

// googletest finds this overload by argument-dependent lookup and prints the case name instead of
// the raw bytes.
void PrintTo(const FrameCase& c, std::ostream* os) { *os << c.name; }

class UnitCubeOutline : public testing::TestWithParam<FrameCase>
{
};

TEST_P(UnitCubeOutline, IsOneCounterClockwiseSquare)
{
    const FrameCase& c = GetParam();
    TriMesh cube;
    add_box(cube, Vec3(0, 0, 0), Vec3(1, 1, 1));
    with_normals(cube);
    const polygon_set_t set = quillfab::outline(cube, Vec3(0, 0, 0), c.d, c.w);
    // Has to be an ASSERT: the checks below index the first ring.
    ASSERT_EQ(1u, set.size());
    // Four points mean that neither the diagonals of the triangulated sides nor the cube's far
    // side leave extra vertices.
    EXPECT_EQ(4u, set[0].size());
    EXPECT_NEAR(1.0, quillfab::signed_poly_area(set[0]), 1e-8);
    const box_t<2> box = box_of(set);
    ExpectNear(c.lo, box.min, 1e-8);
    ExpectNear(c.hi, box.max, 1e-8);
}

// The boxes fit a horizontal axis of w cross d and a vertical axis of w. For "along_minus_z" that
// is (0,1,0) x (0,0,-1) = (-1,0,0), so x is mirrored and the square spans -1 to 0.
INSTANTIATE_TEST_SUITE_P(
    Frames, UnitCubeOutline,
    testing::Values(FrameCase{"along_z", Vec3(0, 0, 1), Vec3(0, 1, 0), Vec2(0, 0), Vec2(1, 1)},
                    FrameCase{"along_minus_z", Vec3(0, 0, -1), Vec3(0, 1, 0), Vec2(-1, 0), Vec2(0, 1)},
                    FrameCase{"along_x", Vec3(1, 0, 0), Vec3(0, 0, 1), Vec2(0, 0), Vec2(1, 1)},
                    FrameCase{"up_along_x", Vec3(0, 0, 1), Vec3(1, 0, 0), Vec2(-1, 0), Vec2(0, 1)}),
    [](const testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST(Outline, ZeroUpVectorFlattensTheShadow)
{
    // Both axes become (1, 0, 0): every ring collapses onto a line and goes.
    TriMesh cube;
    add_box(cube, Vec3(0, 0, 0), Vec3(1, 1, 1));
    with_normals(cube);
    EXPECT_TRUE(quillfab::outline(cube, Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 0)).empty());
}

TEST(Outline, SphereSeenFromAboveIsItsEquator)
{
    const int segments = 24;
    TriMesh sphere;
    add_sphere(sphere, 12, segments, 2.0, Vec3(5, -3, 7));
    with_normals(sphere);
    const polygon_set_t set = quillfab::outline(sphere, Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(std::size_t(segments), set[0].size());
    // Area of a regular polygon with n corners on a circle of radius r: n/2 * r^2 * sin(2 pi / n).
    // Here it is 12 * 4 * sin(15 degrees), about 12.42, below the circle's 12.57.
    EXPECT_NEAR(segments / 2.0 * 4 * std::sin(2 * M_PI / segments), quillfab::signed_poly_area(set[0]), 1e-7);
    // The height 7 of the centre drops out when looking along z, which leaves the centre (5, -3).
    for (const Vec2& p : set[0]) EXPECT_NEAR(2.0, (p - Vec2(5, -3)).length(), 1e-7);
}

TEST(Outline, OverlappingShadowsAreUnited)
{
    // Two boxes at different heights whose shadows overlap in [0.5, 1] x [0, 1],
    // and a third whose shadow lies inside the first.
    TriMesh mesh;
    add_box(mesh, Vec3(0, 0, 0), Vec3(1, 1, 1));
    add_box(mesh, Vec3(0.5, 0, 2), Vec3(1, 1, 1));
    add_box(mesh, Vec3(0.2, 0.2, -3), Vec3(0.3, 0.3, 1));
    with_normals(mesh);
    const polygon_set_t set = quillfab::outline(mesh, Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    ASSERT_EQ(1u, set.size());
    // 1 + 1 - 0.5 for the two overlapping squares; the third box adds nothing.
    EXPECT_NEAR(1.5, quillfab::signed_poly_area(set), 1e-7);
}

TEST(Outline, EnclosedGapsAreFilled)
{
    // A square frame of four bars, the side bars raised and overlapping the
    // others in the shadow: 3 x 3 around a 1 x 1 gap. Only counter-clockwise
    // rings survive the clean-up, so the outline is the whole square.
    TriMesh mesh;
    add_box(mesh, Vec3(0, 0, 0), Vec3(3, 1, 1));
    add_box(mesh, Vec3(0, 2, 0), Vec3(3, 1, 1));
    add_box(mesh, Vec3(0, 0.5, 2), Vec3(1, 2, 1));
    add_box(mesh, Vec3(2, 0.5, 2), Vec3(1, 2, 1));
    with_normals(mesh);
    const polygon_set_t set = quillfab::outline(mesh, Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    ASSERT_EQ(1u, set.size());
    // An outline that kept the gap would have an area of 9 - 1 = 8.
    EXPECT_NEAR(9.0, quillfab::signed_poly_area(set[0]), 1e-7);
}

// Two equal boxes, one with face normals and one without, must give exactly the same rings. The
// mesh without normals must also come back without them, so whatever the outline needs may not
// stay on the caller's mesh.
TEST(Outline, ComputesNormalsTheMeshDoesNotCarry)
{
    TriMesh with, without;
    add_box(with, Vec3(1, 2, 3), Vec3(2, 1, 0.5));
    add_box(without, Vec3(1, 2, 3), Vec3(2, 1, 0.5));
    with_normals(with);
    const polygon_set_t a = quillfab::outline(with, Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    const polygon_set_t b = quillfab::outline(without, Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
    EXPECT_FALSE(without.has_face_normals());
    EXPECT_EQ(a, b);
    EXPECT_NEAR(2.0, quillfab::signed_poly_area(b), 1e-7);
}

TEST(Outline, OpenMeshIsRefused)
{
    TriMesh cube;
    add_box(cube, Vec3(0, 0, 0), Vec3(1, 1, 1));
    with_normals(cube);
    // Taking out any one of the 12 triangles opens the surface along three edges. The false keeps
    // vertices that lose their last face, and the garbage collection then really removes the
    // marked face.
    cube.delete_face(OpenMesh::FaceHandle(5), false);
    cube.garbage_collection();
    try {
        quillfab::outline(cube, Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0));
        FAIL() << "no error";
    } catch (const quillfab::nonclosed_error& e) {
        EXPECT_STREQ("cannot compute outline of non-closed mesh", e.what());
    }
}

}  // namespace

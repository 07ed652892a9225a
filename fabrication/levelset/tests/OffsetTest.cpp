// Mesh offsets and hollowing through level sets, on closed meshes as CAD
// exports and scans bring them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ShapeSupport.h"
#include "quill/implicit_offset.h"

namespace {

using levelset_test::Shape;
using levelset_test::TV;
using quill::TriMesh;

quill::Ref<TriMesh> mesh_of(const Shape& s)
{
    return quill::make_ref<TriMesh>(*s.topology, s.X);
}

double max_radius_error(const TriMesh& mesh, double radius)
{
    double worst = 0;
    for (const TV& p : mesh.X()) worst = std::max(worst, std::fabs(p.length() - radius));
    return worst;
}

TEST(OffsetImplicit, SphereRadiusGrowsByTheDistanceWithinHalfACell)
{
    const auto sphere = mesh_of(levelset_test::sphere(100, 200, TV(0, 0, 0), 1));
    struct Case
    {
        double distance;
        double spacing;
    };
    const Case cases[] = {{0.25, 0.05}, {-0.3, 0.05}, {0.6, 0.1}};
    for (const Case& c : cases) {
        const auto offset = quill::offset_implicit(*sphere, c.distance, c.spacing);
        EXPECT_GT(offset->n_faces(), 100u);
        EXPECT_FALSE(offset->has_boundary());
        EXPECT_LT(max_radius_error(*offset, 1 + c.distance), 0.5 * c.spacing) << c.distance;
    }
    // The resolution form: spacing = diagonal / resolution.
    const double diagonal = (sphere->bounding_box().max - sphere->bounding_box().min).length();
    const auto by_resolution = quill::offset_implicit(*sphere, 0.2, 40);
    EXPECT_LT(max_radius_error(*by_resolution, 1.2), 0.5 * diagonal / 40);
    EXPECT_EQ(quill::offset_implicit(TriMesh(), 0.2, 40)->n_faces(), 0u);
    EXPECT_THROW(quill::offset_implicit(*sphere, 0.2, 0), quill::debug::assertion_error);
    EXPECT_THROW(quill::offset_implicit(*sphere, 0.2, -0.1), quill::debug::assertion_error);
}

// A 12-triangle cube: the cavity is the cube shrunk by the wall.
TEST(Hollow, CubeKeepsAWallOfTheAskedThickness)
{
    const auto cube = mesh_of(levelset_test::box(TV(-1, -1, -1), TV(1, 1, 1)));
    const double wall = 0.3, spacing = 0.05;
    const auto shell = quill::hollow(*cube, wall, spacing);
    // The cube itself comes first, unchanged.
    for (int i = 0; i < 8; ++i) EXPECT_EQ(shell->X()[i], cube->X()[i]);
    EXPECT_FALSE(shell->has_boundary());
    double nearest = 10, farthest = 0;
    for (size_t i = 8; i < shell->n_vertices(); ++i) {
        const TV p = shell->X()[int(i)];
        const double depth = 1 - std::max(std::fabs(p[0]), std::max(std::fabs(p[1]), std::fabs(p[2])));
        nearest = std::min(nearest, depth);
        farthest = std::max(farthest, depth);
    }
    EXPECT_NEAR(nearest, wall, spacing);
    EXPECT_NEAR(farthest, wall, spacing);
    const double inner = 2 * (1 - wall);
    EXPECT_NEAR(shell->volume(), 8 - inner * inner * inner, 0.02 * (8 - inner * inner * inner));
}

TEST(Hollow, ThinSolidHasNoCavityAndBadInputIsRefused)
{
    const auto plate = mesh_of(levelset_test::box(TV(-1, -1, -0.1), TV(1, 1, 0.1)));
    const auto shell = quill::hollow(*plate, 0.15, 0.05);
    EXPECT_EQ(shell->n_faces(), plate->n_faces());
    TriMesh inside_out = *plate;
    inside_out.invert();
    EXPECT_THROW(quill::hollow(inside_out, 0.05, 0.05), quill::debug::assertion_error);
    EXPECT_THROW(quill::hollow(*plate, 0, 0.05), quill::debug::assertion_error);
    EXPECT_THROW(quill::hollow(*plate, 0.05, 0), quill::debug::assertion_error);
}

}  // namespace

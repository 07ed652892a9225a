// Contouring: closed, manifold surfaces of the right genus and size.

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "ShapeSupport.h"
#include "quill/Contour.h"
#include "quill/Rasterize.h"

namespace {

using levelset_test::Shape;
using levelset_test::TV;

struct ContourCase
{
    const char* name;
    Shape shape;
    int euler;
    double volume;
    quill::ContourMesh (*contour)(const quill::SparseGrid<3>&, quill::RawArray<const float>);
};

TEST(Contour, SpheresAndToriAreClosedManifoldsOfTheirGenus)
{
    const double R = 1, r = 0.35;
    const Shape sphere = levelset_test::sphere(80, 160, TV(0.003, 0.001, -0.002), 1);
    const Shape torus = levelset_test::torus(160, 60, R, r, TV(0.002, -0.001, 0.004));
    const double sphere_volume = 4.0 / 3.0 * M_PI, torus_volume = 2 * M_PI * M_PI * R * r * r;
    const ContourCase cases[] = {
        {"sphere, dual", sphere, 2, sphere_volume, &quill::dualcontour},
        {"sphere, marching", sphere, 2, sphere_volume, &quill::marching_cubes},
        {"torus, dual", torus, 0, torus_volume, &quill::dualcontour},
        {"torus, marching", torus, 0, torus_volume, &quill::marching_cubes},
    };
    for (const double dx : {0.04, 0.11}) {
        for (const ContourCase& c : cases) {
            const auto ls = quill::rasterize(*c.shape.topology, c.shape.X, dx, true, false, -1);
            const auto mesh = c.contour(*ls->grid, ls->values);
            const auto check = levelset_test::check_surface(mesh);
            EXPECT_GT(check.triangles, 100) << c.name;
            EXPECT_TRUE(check.closed) << c.name << " dx " << dx;
            EXPECT_TRUE(check.manifold) << c.name << " dx " << dx;
            EXPECT_EQ(check.euler, c.euler) << c.name << " dx " << dx;
            EXPECT_NEAR(check.volume, c.volume, (dx < 0.05 ? 0.01 : 0.05) * c.volume) << c.name << " dx " << dx;
        }
    }
}

TEST(Contour, SphereContourLiesOnTheSphere)
{
    const double dx = 0.05;
    const Shape s = levelset_test::sphere(100, 200, TV(0, 0, 0), 1);
    const auto ls = quill::rasterize(*s.topology, s.X, dx, true, false, -1);
    EXPECT_LT(levelset_test::max_sphere_error(quill::marching_cubes(*ls->grid, ls->values), TV(0, 0, 0), 1), 0.1 * dx);
    EXPECT_LT(levelset_test::max_sphere_error(quill::dualcontour(*ls->grid, ls->values), TV(0, 0, 0), 1), 0.25 * dx);
}

// Noise at the scale of a cell makes every sign case, saddles on faces
// included: marching cubes stays closed and manifold (a fan from a corner
// of a loop that crosses a face twice would put a diagonal in that face,
// where the neighbour's fan puts it too). Dual contouring pinches there.
TEST(Contour, NoisyValuesKeepMarchingCubesClosedAndManifold)
{
    std::vector<quill::Vector<int, 3>> keys;
    for (int z = 0; z < 12; z += 4)
        for (int y = 0; y < 12; y += 4)
            for (int x = 0; x < 12; x += 4) keys.emplace_back(x, y, z);
    const auto grid = quill::make_sparse_grid(1.0, keys);
    for (unsigned seed = 0; seed < 40; ++seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> noise(-1, 1);
        quill::Array<float> values(grid->cells());
        for (int i = 0; i < grid->cells(); ++i) {
            const auto c = grid->cell(i);
            const bool rim = c[0] == 0 || c[1] == 0 || c[2] == 0 || c[0] == 11 || c[1] == 11 || c[2] == 11;
            values[i] = rim ? 1.0f : noise(random) + 0.3f;
        }
        const auto marching = levelset_test::check_surface(quill::marching_cubes(*grid, values));
        EXPECT_TRUE(marching.closed) << seed;
        EXPECT_TRUE(marching.manifold) << seed;
        EXPECT_GT(marching.triangles, 100);
        EXPECT_GT(levelset_test::check_surface(quill::dualcontour(*grid, values)).triangles, 100);
    }
}

// Values that are +-infinity, not numbers or missing: no crossing is made up.
TEST(Contour, OddValuesLeaveCubesOutOrCountAsFar)
{
    const auto grid = quill::make_sparse_grid(1.0, {{0, 0, 0}});
    quill::Array<float> values(64);
    for (int i = 0; i < 64; ++i) values[i] = grid->cell(i)[0] < 2 ? -INFINITY : INFINITY;
    const auto check = levelset_test::check_surface(quill::marching_cubes(*grid, values));
    EXPECT_EQ(check.triangles, 18);  // the 3 x 3 cubes across x = 1.5, two each
    const auto mesh = quill::marching_cubes(*grid, values);
    for (const TV& p : std::get<1>(mesh)) EXPECT_EQ(p[0], 1.5);
    values[5] = NAN;
    EXPECT_LT(levelset_test::check_surface(quill::dualcontour(*grid, values)).triangles, 18);
    const quill::Array<float> empty;
    const auto nothing = quill::dualcontour(*quill::make_sparse_grid(1.0, {}), empty);
    EXPECT_EQ(std::get<0>(nothing)->elements.size(), 0);
}

}  // namespace

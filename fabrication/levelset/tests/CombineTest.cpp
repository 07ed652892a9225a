// Combining level sets cell by cell, and telling inside from outside with
// block trees.

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "ShapeSupport.h"
#include "quill/BlockTree.h"
#include "quill/Contour.h"
#include "quill/Rasterize.h"

namespace {

using levelset_test::Shape;
using levelset_test::TV;
using quill::BlockTree;
using quill::Levelset;

const double kPi = 3.14159265358979323846;

// Two unit spheres with centres 1.2 apart.
struct TwoSpheres
{
    Shape a = levelset_test::sphere(120, 240, TV(-0.6, 0.01, 0.02), 1);
    Shape b = levelset_test::sphere(120, 240, TV(0.6, 0.01, 0.02), 1);
    double lens = 2 * kPi / 3 * (1 - 0.6) * (1 - 0.6) * (2 + 0.6);  // two caps of height 0.4
    double both = 2 * 4.0 / 3.0 * kPi;
};

// Both spheres on one grid: the grid of the pair, then each sphere on it.
TEST(LevelsetOperation, UnionAndLensOfTwoSpheresOnOneGrid)
{
    const TwoSpheres two;
    const double dx = 0.03;
    const Shape pair = levelset_test::joined(two.a, two.b);
    const auto grid_ls = quill::rasterize(*pair.topology, pair.X, dx, true, false, -1);
    const quill::Ptr<const quill::SparseGrid<3>> grid = grid_ls->grid;
    const quill::Ref<const Levelset<3>> a = quill::rasterize(*two.a.topology, two.a.X, dx, true, false, -1, grid);
    const quill::Ref<const Levelset<3>> b = quill::rasterize(*two.b.topology, two.b.X, dx, true, false, -1, grid);
    ASSERT_EQ(a->grid.get(), b->grid.get());

    const auto united = quill::levelset_operation({a, b}, {quill::block_tree(*a), quill::block_tree(*b)}, quill::op_union);
    EXPECT_EQ(united->grid.get(), a->grid.get());
    const auto u = levelset_test::check_surface(quill::dualcontour(*united->grid, united->values));
    EXPECT_TRUE(u.closed && u.manifold);
    EXPECT_EQ(u.euler, 2);
    EXPECT_NEAR(u.volume, two.both - two.lens, 0.01 * (two.both - two.lens));

    const auto lens = quill::intersect_levelsets({a, b});
    const auto l = levelset_test::check_surface(quill::dualcontour(*lens->grid, lens->values));
    EXPECT_TRUE(l.closed && l.manifold);
    EXPECT_EQ(l.euler, 2);
    EXPECT_NEAR(l.volume, two.lens, 0.01 * two.lens);
}

// Level sets on grids of their own: missing blocks come from the trees.
TEST(LevelsetOperation, GridsOfTheirOwnCombineOverAllTheirBlocks)
{
    const TwoSpheres two;
    const double dx = 0.04;
    const quill::Ref<const Levelset<3>> a = quill::rasterize(*two.a.topology, two.a.X, dx, true, false, -1);
    const quill::Ref<const Levelset<3>> b = quill::rasterize(*two.b.topology, two.b.X, dx, true, false, -1);
    const auto united = quill::levelset_operation({a, b}, {quill::block_tree(*a), quill::block_tree(*b)}, quill::op_union);
    EXPECT_GT(united->grid->blocks(), a->grid->blocks());
    // The first level set's blocks come first, in its order.
    for (int k = 0; k < a->grid->blocks(); ++k) ASSERT_EQ(united->grid->block(k), a->grid->block(k));
    const auto u = levelset_test::check_surface(quill::marching_cubes(*united->grid, united->values));
    EXPECT_TRUE(u.closed && u.manifold);
    EXPECT_NEAR(u.volume, two.both - two.lens, 0.01 * (two.both - two.lens));
    const auto lens = quill::intersect_levelsets({a, b});
    const auto l = levelset_test::check_surface(quill::marching_cubes(*lens->grid, lens->values));
    EXPECT_TRUE(l.closed && l.manifold);
    EXPECT_NEAR(l.volume, two.lens, 0.02 * two.lens);

    const quill::Ref<const Levelset<3>> coarse = quill::rasterize(*two.a.topology, two.a.X, 2 * dx, true, false, -1);
    EXPECT_THROW(quill::levelset_operation({a, coarse}, {quill::block_tree(*a), quill::block_tree(*coarse)}, quill::op_union),
                 quill::debug::assertion_error);
}

TEST(BlockTree, PointOutsideAgreesWithTheSphereOnAThousandPoints)
{
    const double dx = 0.05, r = 1;
    const Shape s = levelset_test::sphere(120, 240, TV(0, 0, 0), r);
    const auto ls = quill::rasterize(*s.topology, s.X, dx, true, false, -1);
    const auto tree = quill::block_tree(*ls);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> coordinate(-1.6, 1.6);
    int inside = 0, far = 0;
    for (int n = 0; n < 1000; ++n) {
        const TV p(coordinate(random), coordinate(random), coordinate(random));
        const double d = p.length() - r;
        if (std::fabs(d) < 1e-3) continue;  // the mesh is a polyhedron
        ASSERT_EQ(tree->point_outside(p, ls->values), d > 0) << p;
        inside += d < 0;
        far += std::fabs(d) > 0.2;
    }
    EXPECT_GT(inside, 50);
    EXPECT_GT(far, 500);  // most points lie in no block
}

// A hollow ball (two nested spheres, the inner facing in): the cavity is
// outside, the wall inside, and far points outside.
TEST(BlockTree, EmptyCubesTakeTheSignOfTheCellsBesideThem)
{
    const double dx = 0.05;
    const Shape outer = levelset_test::sphere(80, 160, TV(0, 0, 0), 1);
    Shape inner = levelset_test::sphere(80, 160, TV(0, 0, 0), 0.5);
    quill::Array<quill::Vector<int, 3>> flipped;
    for (const auto& t : inner.topology->elements) flipped.append(quill::Vector<int, 3>(t[0], t[2], t[1]));
    inner.topology = quill::make_ref<quill::TriangleMesh>(flipped);
    const Shape ball = levelset_test::joined(outer, inner);
    const auto ls = quill::rasterize(*ball.topology, ball.X, dx, true, false, -1);
    const auto tree = quill::make_ref<BlockTree<3>>(ls->grid);
    // Before the signs are known every empty cube counts as outside.
    EXPECT_TRUE(tree->point_outside(TV(0, 0.75, 0), ls->values));
    tree->compute_signs(ls->values);
    struct Case
    {
        TV point;
        bool outside;
    };
    const Case cases[] = {{{0, 0, 0}, true},  {{0.1, 0, 0}, true},  {{0, 0.75, 0}, false}, {{0.7, 0, 0.1}, false},
                          {{0, 0, -0.8}, false}, {{3, 0, 0}, true},  {{1.5, 1.5, 1.5}, true}, {{-100, 0, 1e9}, true}};
    for (const Case& c : cases) EXPECT_EQ(tree->point_outside(c.point, ls->values), c.outside) << c.point;
}

}  // namespace

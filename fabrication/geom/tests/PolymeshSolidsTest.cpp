// Contacts between polymeshes and the solid left when parts are taken out.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "fab/plate/polymesh.h"

using quillfab::polymesh_t;
using V3 = quill::Vector<double, 3>;
using Faces = std::vector<std::vector<std::vector<int>>>;

namespace {

boost::shared_ptr<polymesh_t> box(const V3& lo, const V3& size)
{
    std::vector<V3> p;
    for (int k = 0; k < 8; ++k) {
        // Corners 0 to 3 go counter-clockwise round the bottom from lo, and 4 to 7 repeat them at
        // the top; k = 6 gives (1, 1, 1).
        const V3 corner((k == 1 || k == 2 || k == 5 || k == 6) ? 1 : 0, (k == 2 || k == 3 || k == 6 || k == 7) ? 1 : 0,
                        k >= 4 ? 1 : 0);
        p.push_back(lo + V3(corner[0] * size[0], corner[1] * size[1], corner[2] * size[2]));
    }
    // Each face is listed counter-clockwise as seen from outside, so the normals point outward and
    // the volume is positive.
    const Faces f = {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}};
    return boost::make_shared<polymesh_t>(p, f);
}

}  // namespace

TEST(PolymeshSolidsTest, ContactsOfNeighbouringBoxes)
{
    struct Case
    {
        const char* name;
        V3 offset;
        std::size_t pairs;
    };
    const Case cases[] = {
        {"side by side", V3(1, 0, 0), 1},
        {"side by side, shifted half", V3(1, 0.5, 0.25), 1},
        {"a gap below the tolerance", V3(1 + 1e-6, 0, 0), 1},
        {"a clear gap", V3(1.1, 0, 0), 0},
        {"sharing an edge only", V3(1, 1, 0), 0},
        {"on top", V3(0, 0, 1), 1},
    };
    const auto a = box(V3(0, 0, 0), V3(1, 1, 1));
    for (const Case& c : cases) {
        const auto b = box(c.offset, V3(1, 1, 1));
        // The tolerance 1e-4 bridges the gap of 1e-6 but not the one of 0.1. Boxes that share just
        // an edge have touching planes but no common area, hence no pair.
        const auto pairs = a->contacts(*b, 1e-4);
        EXPECT_EQ(pairs.size(), c.pairs) << c.name;
        // Faces in contact look at each other, so their unit normals are opposite and the dot
        // product is -1.
        for (const auto& p : pairs) EXPECT_NEAR(p.first->plane.n.dot(p.second->plane.n), -1, 1e-9) << c.name;
    }
}

TEST(PolymeshSolidsTest, NoPartsGivesTheSameMesh)
{
    const auto solid = box(V3(0, 0, 0), V3(2, 2, 2));
    // With nothing to subtract the result is the input object itself, not a copy, so a change
    // through one pointer shows through the other.
    EXPECT_EQ(quillfab::subtract_parts(solid, {}).get(), solid.get());
    EXPECT_NEAR(quillfab::subtracted_volume(solid, {}), 8.0, 1e-12);
}

TEST(PolymeshSolidsTest, InnerBoxIsTakenOutLessTheGrownLayer)
{
    const auto solid = box(V3(0, 0, 0), V3(4, 4, 4));
    solid->id = 7;
    const auto part = box(V3(1, 1, 1), V3(2, 2, 2));
    const double V = 64, v = 8;
    const double d = 1e-4 * 4;
    // Growing the part by at most d takes out a layer thinner than its area
    // times d, and more than nothing.
    const double layer = 24 * d;
    const double left = quillfab::subtracted_volume(solid, {part});
    EXPECT_LT(left, V - v - 0.1 * layer);
    EXPECT_GT(left, V - v - layer);
    const auto out = quillfab::subtract_parts(solid, {part});
    ASSERT_TRUE(out);
    EXPECT_NE(out.get(), solid.get());
    EXPECT_EQ(out->id, 7);
    EXPECT_EQ(out->invariant_fault(), "");
    // Six outer sides plus the six walls of the enclosed cavity.
    EXPECT_EQ(out->faces.size(), 12u);
    EXPECT_NEAR(out->volume(), left, 1e-6);
    // The solid and the part are left as they were.
    EXPECT_NEAR(solid->volume(), V, 1e-12);
    EXPECT_NEAR(part->volume(), v, 1e-12);
}

TEST(PolymeshSolidsTest, CloneIsDeepWithAFreshGenerator)
{
    const auto solid = box(V3(0, 0, 0), V3(2, 1, 1));
    solid->id = 3;
    solid->triangulate(false);  // advances the generator, fills the cache
    const auto copy = quillfab::clone_polymesh(solid);
    EXPECT_EQ(copy->id, 3);
    EXPECT_EQ(copy->invariant_fault(), "");
    EXPECT_EQ(copy->points.size(), 8u);
    std::mt19937 fresh(683);
    // Drawing from a copy leaves the clone's own generator where it was.
    std::mt19937 g = copy->random;
    EXPECT_EQ(g(), fresh());
    // Flipping turns the clone inside out and negates its volume; the solid keeps +2, which shows
    // that the two share no faces.
    copy->flip();
    EXPECT_NEAR(copy->volume(), -2.0, 1e-12);
    EXPECT_NEAR(solid->volume(), 2.0, 1e-12);
}

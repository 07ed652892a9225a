// The voxel puzzle's searches: order maps, the greedy filling of a region with
// pieces, and the assembly order in which every piece can be lowered into
// place.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include <boost/make_shared.hpp>
#include <boost/random/mersenne_twister.hpp>
#include <boost/random/uniform_int_distribution.hpp>

#include "fab/tetris/tetris_fill.h"
#include "quill/Debug.h"

namespace {

using namespace quillfab::tetris;
using quillfab::cell_set_t;
using quillfab::cell_t;

shape_t Block(int nx, int ny, int nz, cell_t at = cell_t(0, 0, 0))
{
    shape_t s;
    for (int x = 0; x < nx; ++x)
        for (int y = 0; y < ny; ++y)
            for (int z = 0; z < nz; ++z) s.cells.insert(at + cell_t(x, y, z));
    return s;
}

// About two thirds of the cells of an nx x ny x nz box, drawn with the seed.
shape_t RandomRegion(unsigned seed, int nx, int ny, int nz)
{
    boost::random::mt19937 engine(seed);
    boost::random::uniform_int_distribution<int> coin(0, 2);
    shape_t s;
    for (int x = 0; x < nx; ++x)
        for (int y = 0; y < ny; ++y)
            for (int z = 0; z < nz; ++z)
                if (coin(engine)) s.cells.insert(cell_t(x, y, z));
    return s;
}

const part_list& AllOrientations()
{
    static const part_list parts = transform_parts(standard_parts(1), true);
    return parts;
}

cell_set_t PlacedCells(const part_list& parts, const instance_t& instance)
{
    return translated(parts[instance.part]->cells, instance.position).cells;
}

TEST(TetrisFill, OrderMaps)
{
    const shape_t cube = Block(3, 3, 3);
    const order_map_t layers = outside_in(cube);
    ASSERT_EQ(layers.size(), 27u);
    int outer = 0;
    for (const auto& entry : layers) {
        if (entry.first == cell_t(1, 1, 1))
            EXPECT_EQ(entry.second, 1);
        else
            outer += entry.second == 0;
    }
    EXPECT_EQ(outer, 26);
    EXPECT_EQ(outside_in(Block(1, 1, 1)).at(cell_t(0, 0, 0)), 0);
    // A 5 x 5 x 5 block has three layers; its centre is two face steps in.
    EXPECT_EQ(outside_in(Block(5, 5, 5)).at(cell_t(2, 2, 2)), 2);
    EXPECT_EQ(outside_in(Block(5, 5, 5)).at(cell_t(1, 2, 2)), 1);

    const order_map_t up = directional_order(Block(2, 2, 3, cell_t(-1, 4, -1)), cell_t(0, 0, 1));
    for (const auto& entry : up) EXPECT_EQ(entry.second, entry.first[2]);
    EXPECT_EQ(directional_order(Block(1, 1, 1, cell_t(2, 3, 4)), cell_t(1, -2, 3)).at(cell_t(2, 3, 4)), 2 - 6 + 12);
}

TEST(TetrisFill, SmallRegionsTakeTheOnePieceThatFits)
{
    const part_list& all = AllOrientations();
    const part_list tetrominoes = transform_parts(standard_parts(4), true);
    struct Case
    {
        const char* name;
        shape_t region;
        const part_list* parts;
        int kind;  // of the single piece placed; -1 for none
        int left;  // cells left uncovered
    };
    const Case cases[] = {
        {"4 x 1 x 1", Block(4, 1, 1), &all, 0, 0},
        {"1 x 4 x 1", Block(1, 4, 1), &all, 0, 0},
        {"2 x 2 x 1", Block(2, 2, 1), &all, 2, 0},
        {"one cell", Block(1, 1, 1), &all, 8, 0},
        {"one cell, tetrominoes only", Block(1, 1, 1), &tetrominoes, -1, 1},
        {"empty", shape_t(), &all, -1, 0},
    };
    for (const Case& c : cases)
        for (int seed : {0, 1, 17381, 43145, 99999}) {
            shape_t region = c.region;
            const std::vector<instance_t> placed =
                fill(region, directional_order(c.region, cell_t(0, 0, 1)), *c.parts, seed);
            EXPECT_EQ(region.size(), c.left) << c.name << " seed " << seed;
            if (c.kind < 0) {
                EXPECT_TRUE(placed.empty()) << c.name;
                continue;
            }
            ASSERT_EQ(placed.size(), 1u) << c.name << " seed " << seed;
            EXPECT_EQ((*c.parts)[placed[0].part]->kind, c.kind) << c.name;
            EXPECT_EQ(PlacedCells(*c.parts, placed[0]), c.region.cells) << c.name << " seed " << seed;
        }
}

TEST(TetrisFill, NoCountsLeftPlacesNothing)
{
    const shape_t block = Block(3, 2, 2);
    shape_t region = block;
    std::vector<int> counts(9, 0);
    EXPECT_TRUE(fill(region, directional_order(block, cell_t(0, 0, 1)), AllOrientations(), counts, 5).empty());
    EXPECT_EQ(region.cells, block.cells);
    // Two dominoes and nothing else for a 2 x 2 x 1 block: both are used up.
    shape_t square = Block(2, 2, 1);
    std::vector<int> dominoes_only = {0, 0, 0, 0, 0, 0, 0, 2, 0};
    const std::vector<instance_t> placed =
        fill(square, directional_order(square, cell_t(0, 1, 0)), AllOrientations(), dominoes_only, 3);
    EXPECT_EQ(placed.size(), 2u);
    EXPECT_EQ(square.size(), 0);
    EXPECT_EQ(dominoes_only[7], 0);
}

// Placed pieces are disjoint, lie inside the region and are orientations of
// the list; covered and uncovered cells make up the region; equal seeds give
// equal results.
TEST(TetrisFill, RandomRegionsAreCoveredByDisjointPieces)
{
    const part_list& all = AllOrientations();
    const part_list tetrominoes = transform_parts(standard_parts(4), true);
    for (unsigned seed = 1; seed <= 24; ++seed) {
        const shape_t region = RandomRegion(seed, 6, 5, 4);
        for (const part_list* parts : {&all, &tetrominoes})
            for (bool layered : {false, true}) {
                const order_map_t order =
                    layered ? outside_in(region) : directional_order(region, cell_t(0, 0, 1));
                shape_t left = region;
                const std::vector<instance_t> placed = fill(left, order, *parts, static_cast<int>(seed));
                cell_set_t covered;
                for (const instance_t& p : placed) {
                    ASSERT_GE(p.part, 0);
                    ASSERT_LT(p.part, static_cast<int>(parts->size()));
                    for (const cell_t& c : PlacedCells(*parts, p)) {
                        EXPECT_TRUE(region.cells.count(c)) << "seed " << seed;
                        EXPECT_TRUE(covered.insert(c).second) << "seed " << seed << ": pieces overlap";
                        EXPECT_FALSE(left.cells.count(c)) << "seed " << seed;
                    }
                }
                EXPECT_EQ(static_cast<int>(covered.size()) + left.size(), region.size()) << "seed " << seed;
                if (parts == &all) EXPECT_EQ(left.size(), 0) << "seed " << seed << ": the monomino covers any cell";

                shape_t again = region;
                const std::vector<instance_t> repeat = fill(again, order, *parts, static_cast<int>(seed));
                ASSERT_EQ(repeat.size(), placed.size());
                for (size_t k = 0; k < placed.size(); ++k) {
                    EXPECT_EQ(repeat[k].part, placed[k].part);
                    EXPECT_EQ(repeat[k].position, placed[k].position);
                }
            }
    }
}

TEST(TetrisOrder, StackedPiecesComeOutLowerFirst)
{
    const part_list parts = {boost::make_shared<part_t>(standard_parts(1)[7]->cells, 7, 2, 0)};  // domino along x
    const instance_t lower{0, cell_t(0, 0, 0)}, upper{0, cell_t(0, 0, 1)};
    for (const std::vector<instance_t>& input :
         {std::vector<instance_t>{lower, upper}, std::vector<instance_t>{upper, lower}}) {
        const std::vector<instance_t> order = reorder(parts, input, 43145);
        ASSERT_EQ(order.size(), 2u);
        EXPECT_EQ(order[0].position, lower.position);
        EXPECT_EQ(order[1].position, upper.position);
    }
    const std::vector<instance_t> single = reorder(parts, {instance_t{0, cell_t(3, 4, 5)}}, 1);
    ASSERT_EQ(single.size(), 1u);
    EXPECT_EQ(single[0].position, cell_t(3, 4, 5));
    EXPECT_TRUE(reorder(parts, {}, 1).empty());
}

TEST(TetrisOrder, LiftingTest)
{
    const part_t column(cell_set_t{{0, 0, 0}, {0, 0, 1}}, 7, 2, 0);
    const cell_set_t occupied = {{0, 0, 4}, {0, 0, 0}, {0, 0, 1}};
    struct Case
    {
        int low;
        cell_t position;
        bool liftable;
    };
    const Case cases[] = {
        {5, cell_t(0, 0, 5), true},   // lowest cell at low: nothing is tested
        {3, cell_t(0, 0, 5), true},   // above low, though (0,0,6) may be anything
        {1, cell_t(0, 0, 0), true},   // only its own cell (0,0,1) lies above up to z 2
        {2, cell_t(0, 0, 0), true},   // the column up to z 3 is free
        {3, cell_t(0, 0, 0), false},  // (0,0,4) lies in the way
        {9, cell_t(1, 0, 0), true},   // nothing above in its column
    };
    for (const Case& c : cases)
        EXPECT_EQ(can_lift(occupied, c.low, column, c.position), c.liftable) << c.low << " " << c.position;
}

// Whether the pieces can be taken off in the reverse of the order, each
// moving straight up past every piece still in place.
std::string FirstBlocked(const part_list& parts, const std::vector<instance_t>& order)
{
    for (size_t k = order.size(); k-- > 0;) {
        const cell_set_t mine = PlacedCells(parts, order[k]);
        for (size_t j = 0; j < k; ++j)
            for (const cell_t& other : PlacedCells(parts, order[j]))
                for (const cell_t& c : mine)
                    if (other[0] == c[0] && other[1] == c[1] && other[2] > c[2])
                        return "piece " + std::to_string(k) + " is held by piece " + std::to_string(j);
    }
    return "";
}

TEST(TetrisOrder, RandomFillsComeApartInTheReverseOrder)
{
    const part_list& all = AllOrientations();
    for (unsigned seed = 1; seed <= 24; ++seed) {
        const shape_t region = RandomRegion(seed, 6, 5, 4);
        for (bool layered : {false, true}) {
            shape_t left = region;
            const order_map_t order = layered ? outside_in(region) : directional_order(region, cell_t(0, 0, 1));
            const std::vector<instance_t> placed = fill(left, order, all, 17381);
            const std::vector<instance_t> assembly = reorder(all, placed, 43145);
            ASSERT_EQ(assembly.size(), placed.size()) << "seed " << seed;
            EXPECT_EQ(FirstBlocked(all, assembly), "") << "seed " << seed << (layered ? " outside in" : " bottom up");
        }
    }
}

// A cell resting on the foot of a standing L while a lower piece elsewhere
// sets the lowest top layer: the L may go only after the cell on its foot.
TEST(TetrisOrder, APieceOnAnotherOnesFootComesAfterIt)
{
    const part_list parts = {
        boost::make_shared<part_t>(cell_set_t{{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {1, 0, 0}}, 1, 0, 0),
        boost::make_shared<part_t>(cell_set_t{{0, 0, 0}}, 8, 3, 0)};
    const instance_t standing{0, cell_t(0, 0, 0)}, on_foot{1, cell_t(1, 0, 1)}, aside{1, cell_t(5, 0, 0)};
    for (int seed : {1, 43145}) {
        const std::vector<instance_t> order = reorder(parts, {standing, on_foot, aside}, seed);
        ASSERT_EQ(order.size(), 3u);
        EXPECT_EQ(FirstBlocked(parts, order), "") << seed;
        size_t at_standing = 3, at_foot = 3;
        for (size_t k = 0; k < order.size(); ++k) {
            if (order[k].part == 0) at_standing = k;
            if (order[k].position == on_foot.position) at_foot = k;
        }
        EXPECT_LT(at_standing, at_foot) << seed;
    }
}

TEST(TetrisOrder, InterlockedPiecesAreReported)
{
    // Two pieces that together fill a 2 x 2 x 2 cube, each with a cell of the
    // other straight above one of its own.
    const part_list parts = {
        boost::make_shared<part_t>(cell_set_t{{0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {1, 1, 1}}, 1, 0, 0),
        boost::make_shared<part_t>(cell_set_t{{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {1, 1, 0}}, 1, 0, 0)};
    const std::vector<instance_t> placed = {{0, cell_t(0, 0, 0)}, {1, cell_t(0, 0, 0)}};
    try {
        reorder(parts, placed, 43145);
        FAIL() << "interlocked pieces were ordered";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ(e.function(), "quillfab::tetris::reorder");
        EXPECT_EQ(e.condition(), "found");
    }
}

}  // namespace

// The voxel puzzle's pieces: the standard table, their orientations under the
// cube's symmetries, comparison up to translation, boxes, footprints, flat
// pieces with their anchors, and colours.
#include <gtest/gtest.h>

#include <set>
#include <boost/make_shared.hpp>
#include <vector>

#include "fab/common/wheel_color.h"
#include "fab/tetris/tetris_parts.h"

namespace {

using namespace quillfab::tetris;
using quillfab::cell_set_t;
using quillfab::cell_t;

cell_set_t Cells(std::initializer_list<cell_t> cells) { return cell_set_t(cells.begin(), cells.end()); }

// One slot for each kind from 0 to 8. A kind outside that range makes at() throw instead of
// writing past the vector.
std::vector<int> CountsPerKind(const part_list& parts)
{
    std::vector<int> counts(9, 0);
    for (const part_ptr& p : parts) ++counts.at(p->kind);
    return counts;
}

// Flat means lying in the plane z = 0, so a straight piece along x counts and the same piece along
// z does not. A part without cells would count as flat, because the loop has nothing to reject.
int FlatCount(const part_list& parts)
{
    int n = 0;
    for (const part_ptr& p : parts) {
        bool flat = true;
        for (const cell_t& c : p->cells) flat = flat && c[2] == 0;
        n += flat;
    }
    return n;
}

TEST(TetrisParts, StandardPiecesByLeastCellCount)
{
    struct Case
    {
        int min_cells;
        std::vector<int> kinds;
    };
    // A minimum at or below 1 gives the whole table, negative values included, and 5 is above the
    // largest piece, so the list is empty. The kinds run from large pieces to small, which means a
    // higher minimum just cuts off the end of the table.
    const Case cases[] = {{-3, {0, 1, 2, 3, 4, 5, 6, 7, 8}}, {1, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
                          {2, {0, 1, 2, 3, 4, 5, 6, 7}},     {3, {0, 1, 2, 3, 4, 5, 6}},
                          {4, {0, 1, 2, 3, 4}},              {5, {}}};
    for (const Case& c : cases) {
        const part_list parts = standard_parts(c.min_cells);
        std::vector<int> kinds;
        for (const part_ptr& p : parts) {
            kinds.push_back(p->kind);
            // Rank grows as pieces shrink: 0 for the four-cell pieces, 4 - 2 = 2 for the domino
            // and 3 for the single cell.
            EXPECT_EQ(p->rank, 4 - p->size()) << c.min_cells;
            EXPECT_EQ(p->orientation, 0);
            EXPECT_GE(p->size(), c.min_cells);
        }
        EXPECT_EQ(kinds, c.kinds) << c.min_cells;
    }
    const part_list all = standard_parts(1);
    const int sizes[9] = {4, 4, 4, 4, 4, 3, 3, 2, 1};
    // With minimum 1 a piece's index equals its kind. The tests below rely on this when they look
    // a piece up as standard_parts(1)[kind].
    for (int k = 0; k < 9; ++k) EXPECT_EQ(all[k]->size(), sizes[k]) << k;
    EXPECT_EQ(all[2]->cells, Cells({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}));
}

TEST(TetrisParts, OrientationsOfTheStandardPieces)
{
    // The four-cell kinds add up to 3 + 24 + 3 + 12 + 12 = 54 and the smaller ones to 3 + 12 + 3 +
    // 1 = 19, together 73. The L reaches all 24 rotations because no turn maps it onto itself,
    // while a straight piece differs only by its axis.
    const std::vector<int> per_kind = {3, 24, 3, 12, 12, 3, 12, 3, 1};
    // Reflections add nothing: these pieces are all planar, so a mirror image can also be reached
    // by a rotation through space. A non-planar piece in the table could break this equality.
    for (bool reflections : {false, true}) {
        const part_list all = transform_parts(standard_parts(1), reflections);
        EXPECT_EQ(all.size(), 73u) << reflections;
        EXPECT_EQ(CountsPerKind(all), per_kind) << reflections;
        // By kind the flat orientations are 2, 8, 1, 4 and 4 for the tetrominoes, which makes the
        // 19 below, then 2, 4, 2 and 1 for the smaller pieces.
        EXPECT_EQ(FlatCount(all), 28) << reflections;
        const part_list tetrominoes = transform_parts(standard_parts(4), reflections);
        EXPECT_EQ(tetrominoes.size(), 54u);
        EXPECT_EQ(FlatCount(tetrominoes), 19);
        // No two results have the same shape; each keeps its standard piece's
        // kind, rank and size.
        for (size_t i = 0; i < all.size(); ++i) {
            EXPECT_EQ(all[i]->rank, standard_parts(1)[all[i]->kind]->rank);
            EXPECT_EQ(all[i]->size(), standard_parts(1)[all[i]->kind]->size());
            for (size_t j = i + 1; j < all.size(); ++j)
                EXPECT_FALSE(same_up_to_translation(all[i]->cells, all[j]->cells)) << i << " " << j;
        }
    }
    // The first orientation of each kind is the standard piece itself.
    const part_list all = transform_parts(standard_parts(1), true);
    EXPECT_EQ(all[0]->orientation, 0);
    EXPECT_EQ(all[0]->cells, standard_parts(1)[0]->cells);
    // The monomino has one orientation, the domino three (along x, y, z).
    EXPECT_EQ(transform_parts(part_list{standard_parts(1)[8]}, true).size(), 1u);
    const part_list dominoes = transform_parts(part_list{standard_parts(1)[7]}, true);
    ASSERT_EQ(dominoes.size(), 3u);
    std::set<int> axes;
    for (const part_ptr& d : dominoes) {
        // Both corners of the box are cells of the piece's extent, so max and min differ just
        // along the axis the domino spans. Three dominoes yielding three axes means one lies along
        // each.
        const int_box_t box = bounding_box(d->cells);
        for (int a = 0; a < 3; ++a)
            if (box.max[a] != box.min[a]) axes.insert(a);
    }
    EXPECT_EQ(axes, std::set<int>({0, 1, 2}));
}

TEST(TetrisParts, ComparisonUpToTranslation)
{
    const cell_set_t L = standard_parts(1)[1]->cells;
    const cell_set_t T = standard_parts(1)[4]->cells;
    struct Case
    {
        cell_set_t a, b;
        bool same;
    };
    const Case cases[] = {
        {L, L, true},
        {L, translated(L, cell_t(5, -3, 7)).cells, true},
        {L, T, false},  // both four cells in a 3 x 2 box
        {Cells({{0, 0, 0}, {1, 0, 0}}), Cells({{0, 0, 0}, {0, 1, 0}}), false},
        {Cells({{0, 0, 0}}), Cells({{0, 0, 0}, {1, 0, 0}}), false},
        {Cells({}), Cells({}), true},
        {Cells({}), Cells({{0, 0, 0}}), false},
    };
    // Both argument orders are tried because a one-sided check could pass by accident: the single
    // cell is contained in the domino, but the domino is not contained in the single cell.
    for (size_t k = 0; k < sizeof(cases) / sizeof(cases[0]); ++k) {
        EXPECT_EQ(same_up_to_translation(cases[k].a, cases[k].b), cases[k].same) << k;
        EXPECT_EQ(same_up_to_translation(cases[k].b, cases[k].a), cases[k].same) << k;
    }
}

TEST(TetrisParts, BoxesTranslationAndFootprints)
{
    EXPECT_TRUE(bounding_box(Cells({})).empty());
    // Minimum and maximum are taken axis by axis, so a corner need not be a cell of the set. Here
    // min takes x and z from the second cell and y from the first.
    const int_box_t box = bounding_box(Cells({{1, -2, 3}, {-4, 5, 0}}));
    EXPECT_FALSE(box.empty());
    EXPECT_EQ(box.min, cell_t(-4, -2, 0));
    EXPECT_EQ(box.max, cell_t(1, 5, 3));
    EXPECT_EQ(translated(Cells({{1, 2, 3}}), cell_t(-1, 0, 2)).cells, Cells({{0, 2, 5}}));
    // The box spanned by (0,0,0) and (2,1,0) has six cells.
    EXPECT_EQ(footprint(Cells({{2, 1, 0}}), cell_t(0, 0, 0)).size(), 6);
    const cell_set_t skew = standard_parts(1)[3]->cells;  // (0,0) (1,0) (1,1) (2,1)
    // The box from the anchor (1,0,0) to (2,1,0) brings in (2,0,0), while (0,1,0) stays out
    // because no box from this anchor reaches it. Anchored at (0,0,0) instead, the box to (2,1,0)
    // takes in both and gives six cells.
    EXPECT_EQ(footprint(skew, cell_t(1, 0, 0)).cells, Cells({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {2, 1, 0}, {2, 0, 0}}));
    EXPECT_EQ(footprint(skew, cell_t(0, 0, 0)).size(), 6);
}

TEST(TetrisParts, FlatPiecesAndTheirAnchors)
{
    const part_list all = transform_parts(standard_parts(1), true);
    part_list flat = make_flat_parts(all);
    ASSERT_EQ(flat.size(), 28u);
    for (const part_ptr& p : flat)
        for (const part_ptr& q : all) EXPECT_NE(p.get(), q.get()) << "flat pieces are new objects";
    // This call also shifts the pieces in place until their anchors sit at the origin, and returns
    // the footprints in the same order. Flat pieces sharing objects with the oriented list would
    // therefore move that list's pieces too.
    const part_list footprints = anchor_parts(flat);
    ASSERT_EQ(footprints.size(), flat.size());
    for (size_t i = 0; i < flat.size(); ++i) {
        const part_t& piece = *flat[i];
        EXPECT_TRUE(piece.cells.count(cell_t(0, 0, 0))) << i << ": the anchor is the origin";
        EXPECT_EQ(footprints[i]->kind, piece.kind);
        for (const cell_t& c : piece.cells) EXPECT_TRUE(footprints[i]->cells.count(c)) << i;
        if (piece.kind == 3) {
            EXPECT_EQ(footprints[i]->size(), 5) << i;
            // The extra cell makes a 2 x 2 square with the anchor.
            const int_box_t box = bounding_box(footprints[i]->cells);
            // Corners are inclusive, hence the + 1 for a side length. Five footprint cells in a
            // box of six leave one corner free.
            EXPECT_EQ((box.max[0] - box.min[0] + 1) * (box.max[1] - box.min[1] + 1), 6) << i;
        } else {
            // In the other kinds the box between the anchor and a cell stays inside the piece, so
            // the footprint adds nothing.
            EXPECT_EQ(footprints[i]->cells, piece.cells) << i << " kind " << piece.kind;
        }
    }
    // The standard L's anchor is its corner cell, the T's the middle of its bar.
    part_list L_and_T = {boost::make_shared<part_t>(*standard_parts(1)[1]),
                         boost::make_shared<part_t>(*standard_parts(1)[4])};
    // The returned footprints are dropped here; the shift of the pieces themselves is what the
    // next lines check.
    anchor_parts(L_and_T);
    EXPECT_EQ(L_and_T[0]->cells, Cells({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 1, 0}}));
    EXPECT_EQ(L_and_T[1]->cells, Cells({{-1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}}));
}

TEST(TetrisParts, ColoursByKind)
{
    // A minimum of 4 leaves kinds 0 to 4, which is where the 5 passed to the colour wheel below
    // comes from.
    const part_list tetrominoes = transform_parts(standard_parts(4), true);
    const std::vector<quill::Vector<double, 3>> colors = part_colors(tetrominoes);
    ASSERT_EQ(colors.size(), tetrominoes.size());
    for (size_t i = 0; i < colors.size(); ++i)
        EXPECT_EQ(colors[i], quillfab::wheel_color(tetrominoes[i]->kind, 5)) << i;
    // Components are copied into a std::vector because a std::set needs an ordering. The 54
    // oriented pieces collapse to five entries, since orientations of one kind share a colour.
    std::set<std::vector<double>> distinct;
    for (const auto& c : colors) distinct.insert({c[0], c[1], c[2]});
    EXPECT_EQ(distinct.size(), 5u);
    EXPECT_TRUE(part_colors(part_list()).empty());
}

}  // namespace

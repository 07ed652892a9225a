// Splitting oversize parts into page-sized pieces with dovetail connectors:
// the grid, the refusals, pieces that tile the part with kerf 0 (coarse
// boxes, long thin strips, a frame with a hole, a U whose cut crosses
// material twice), tabs in their sockets, labels naming the neighbour, and
// connector placement.

#include "fab/slicer/split_part.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "SlicerJoineryTestUtil.h"
#include "fab/polygon/boolean.h"
#include "fab/polygon/polygon.h"

using namespace quillfab;
using namespace joinerytest;

namespace {

boost::shared_ptr<part_t> Named(const std::string& name, const ring_t& outer, const std::vector<ring_t>& holes = {})
{
    boost::shared_ptr<part_t> part = make_part(outer, holes);
    part->name = name;
    return part;
}

std::string Refusal(const boost::shared_ptr<part_t>& part, const Vec2& page)
{
    try {
        slicer::split_part(part, page, 0.5, 0);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

TEST(SplitPart, TenByThreeOnFourByFourPagesBecomesThreePieces)
{
    const auto part = Named("P", rect(0, 0, 10, 3));
    const part_list_t pieces = slicer::split_part(part, Vec2(4, 4), 0.5, 0.002);
    ASSERT_EQ(pieces.size(), 3u);
    const char* names[] = {"P:1", "P:2", "P:3"};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_EQ(pieces[k]->name, names[k]);
        EXPECT_EQ(pieces[k]->parent, part);
        const Vec2 e = part_extent(*pieces[k]);
        EXPECT_LE(e[0], 4.0);
        EXPECT_LE(e[1], 4.0);
    }
    // The cuts at 10/3 and 20/3 (less the connector room): 3.1667 and 6.3333.
    EXPECT_TRUE(polygon_inside(pieces[0]->polygons, Vec2(3.1, 0.2)));
    EXPECT_TRUE(polygon_inside(pieces[1]->polygons, Vec2(3.2, 0.2)));
    EXPECT_TRUE(polygon_inside(pieces[1]->polygons, Vec2(6.3, 0.2)));
    EXPECT_TRUE(polygon_inside(pieces[2]->polygons, Vec2(6.4, 0.2)));
    // Each tab and socket is labelled with the neighbour's name: the middle
    // piece names both of its neighbours.
    EXPECT_FALSE(pieces[0]->labels.empty());
    EXPECT_GT(pieces[1]->labels.size(), pieces[0]->labels.size());
}

TEST(SplitPart, PartThatFitsComesBackUnchanged)
{
    const auto part = Named("Q", rect(0, 0, 4, 4));
    const part_list_t pieces = slicer::split_part(part, Vec2(4, 4), 0.5, 0.002);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0], part);
    EXPECT_EQ(pieces[0]->name, "Q");
}

TEST(SplitPart, RefusesGridsWithoutCellsOrTooManyCells)
{
    EXPECT_EQ(Refusal(Named("p", rect(0, 0, 0.3, 10)), Vec2(4, 4)), "refusing to chop part 'p' into 0 by 3 grid");
    EXPECT_EQ(Refusal(Named("wide", rect(0, 0, 400, 1)), Vec2(4, 4)),
              "refusing to chop part 'wide' into 115 by 1 grid");
    // A page narrower than the connectors: no positive count.
    EXPECT_EQ(Refusal(Named("q", rect(0, 0, 3, 10)), Vec2(0.5, 20)), "refusing to chop part 'q' into -499 by 1 grid");
}

struct TileCase
{
    const char* name;
    ring_t outer;
    std::vector<ring_t> holes;
    Vec2 page;
    size_t min_pieces;
};

class SplitTiles : public testing::TestWithParam<TileCase>
{
};

// With kerf 0 the pieces cover the part exactly once: their areas sum to the
// part's, no two overlap, every tab sits in its socket (otherwise the pieces
// would overlap or leave a gap), and each fits on the page. "Exactly" is up
// to the Boolean operations' jitter, which moves every vertex by up to 1e-9
// of their inputs' extent L (a little more than the part): two pieces can
// overlap or part along their shared lines by that much. That is 1e-9 of the
// area for a coarse box, and some 5e-9 for a strip 37 times longer than wide.
TEST_P(SplitTiles, PiecesTileThePartWithKerfZero)
{
    const TileCase c = GetParam();
    const auto part = Named("T", c.outer, c.holes);
    const double area = poly_area(part->polygons);
    const Vec2 extent = part_extent(*part);
    const double L = 1.1 * std::max(extent[0], extent[1]) + 2 * 0.5;
    const part_list_t pieces = slicer::split_part(part, c.page, 0.5, 0);
    ASSERT_GE(pieces.size(), c.min_pieces) << c.name;
    double sum = 0, perimeter = 0;
    for (const auto& piece : pieces) perimeter += polygon_perimeter(piece->polygons);
    const double jitter = 2 * 1e-9 * L * perimeter;
    bool any_tab = false;
    part_t::ring_list_t all;
    for (size_t k = 0; k < pieces.size(); ++k) {
        sum += poly_area(pieces[k]->polygons);
        const Vec2 e = part_extent(*pieces[k]);
        EXPECT_LE(e[0], c.page[0] + 1e-9) << c.name << " " << k;
        EXPECT_LE(e[1], c.page[1] + 1e-9) << c.name << " " << k;
        any_tab |= pieces[k]->polygons[0].size() > 4;
        all.insert(all.end(), pieces[k]->polygons.begin(), pieces[k]->polygons.end());
        for (size_t l = k + 1; l < pieces.size(); ++l)
            EXPECT_LT(poly_area(polygon_intersection(pieces[k]->polygons, pieces[l]->polygons)), jitter)
                << c.name << " " << k << " " << l;
    }
    EXPECT_NEAR(sum, area, std::min(jitter, 1e-8 * area)) << c.name;
    EXPECT_LT(poly_area(polygon_difference(part->polygons, polygon_union(all))), jitter) << c.name;
    EXPECT_TRUE(any_tab) << c.name;
}

const ring_t kU{Vec2(0, 0), Vec2(10, 0), Vec2(10, 6), Vec2(7, 6), Vec2(7, 2), Vec2(3, 2), Vec2(3, 6), Vec2(0, 6)};

INSTANTIATE_TEST_SUITE_P(
    Parts, SplitTiles,
    testing::Values(TileCase{"coarse box", rect(0, 0, 10, 3), {}, Vec2(4, 4), 3},
                    TileCase{"long thin strip", rect(0, 0, 30, 0.8), {}, Vec2(4, 4), 9},
                    TileCase{"frame with a hole", rect(0, 0, 10, 10), {rect(2, 2, 8, 8, true)}, Vec2(4, 4), 8},
                    // The horizontal cut at y = 3 crosses both arms.
                    TileCase{"U", kU, {}, Vec2(4, 4), 5},
                    TileCase{"slanted", {Vec2(0, 0), Vec2(9, 1), Vec2(10, 4), Vec2(1, 3)}, {}, Vec2(4, 4), 3}));

// The cutter takes half the kerf from each side of a cut line, so every
// piece reaches half the kerf past its cuts, tabs and sockets.
TEST(SplitPart, KerfGrowsEveryPieceByHalfTheKerfAlongTheCuts)
{
    const auto part = Named("K", rect(0, 0, 10, 3));
    const part_list_t pieces = slicer::split_part(part, Vec2(4, 4), 0.5, 0.02);
    ASSERT_EQ(pieces.size(), 3u);
    double sum = 0;
    for (const auto& piece : pieces) sum += poly_area(piece->polygons);
    // Two cuts of length 3, each piece side growing by 0.01, plus the tabs'
    // and sockets' longer outlines.
    EXPECT_GT(sum, 30 + 2 * 2 * 3 * 0.01);
    EXPECT_LT(sum, 30 + 2 * 2 * 3 * 0.01 * 2);
    // Outside the part nothing grows (beyond the Booleans' jitter).
    for (const auto& piece : pieces) {
        EXPECT_GE(piece->box.min[1], -1e-7);
        EXPECT_LE(piece->box.max[1], 3 + 1e-7);
    }
}

TEST(SplitPart, EtchedLinesGoWithThePieceTheyLieIn)
{
    const auto part = Named("E", rect(0, 0, 10, 3));
    part->add_raw_label({Vec2(1, 1), Vec2(2, 1)}, part_t::color_t(1.0, 1.0, 0.0));
    part->add_raw_label({Vec2(8, 1), Vec2(9, 1)}, part_t::color_t(1.0, 1.0, 0.0));
    const part_list_t pieces = slicer::split_part(part, Vec2(4, 4), 0.5, 0);
    ASSERT_EQ(pieces.size(), 3u);
    const part_t::color_t yellow(1.0, 1.0, 0.0);
    auto yellow_lines = [&](const part_t& p) { return std::count(p.label_colors.begin(), p.label_colors.end(), yellow); };
    EXPECT_EQ(yellow_lines(*pieces[0]), 1);
    EXPECT_EQ(yellow_lines(*pieces[1]), 0);
    EXPECT_EQ(yellow_lines(*pieces[2]), 1);
}

TEST(PartContaining, PointInNoPieceThrows)
{
    const part_list_t parts{make_part(rect(0, 0, 1, 1)), make_part(rect(2, 0, 3, 1))};
    EXPECT_EQ(slicer::part_containing(parts, Vec2(2.5, 0.5)), parts[1]);
    try {
        slicer::part_containing(parts, Vec2(1.5, 0.5));
        FAIL() << "no throw";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "part_containing: no part found");
    }
}

TEST(PlaceConnector, FitsInTheSpanAndRecordsItsBox)
{
    const auto tree = polygon_tree({rect(0, 0, 10, 3)});
    std::vector<box_t<2>> occupied;
    const slicer::connector_t c = slicer::place_connector(*tree, occupied, Vec2(5, 0), Vec2(5, 3), 0, 0.5);
    EXPECT_GT(c.size, 0);
    EXPECT_LE(c.size, 0.5);
    EXPECT_EQ(c.direction, Vec2(1, 0));
    EXPECT_EQ(c.position[0], 5);
    ASSERT_EQ(occupied.size(), 1u);
    EXPECT_NEAR(occupied[0].max[0], 5 + 1.1 * c.size, 1e-12);
    const part_t::ring_t shape = slicer::connector_shape(c);
    ASSERT_EQ(shape.size(), 6u);
    EXPECT_GT(signed_poly_area(shape), 0);
}

// Nothing fits a span of no length; no box is recorded for it, so that later
// connectors near the origin keep their room.
TEST(PlaceConnector, NoConnectorRecordsNoBox)
{
    const auto tree = polygon_tree({rect(0, 0, 10, 3)});
    std::vector<box_t<2>> occupied;
    const slicer::connector_t none = slicer::place_connector(*tree, occupied, Vec2(5, 1), Vec2(5, 1), 0, 0.5);
    EXPECT_EQ(none.size, 0);
    EXPECT_TRUE(occupied.empty());
}

}  // namespace

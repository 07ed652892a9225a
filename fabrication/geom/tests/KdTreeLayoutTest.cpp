// The packing tree of a page and the k-d tree page layout.

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <string>

#include "PolygonTestUtil.h"
#include "fab/cutting/kd_tree.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/part.h"

namespace {

using polytest::rectangle;
using polytest::Vec2;
using quillfab::kd_tree_t;
using quillfab::part_t;
using tree_ptr = kd_tree_t::ptr_t;
using Vec3 = quill::Vector<double, 3>;

Vec3 Vec3Blue() { return Vec3(0.0, 0.0, 1.0); }
Vec3 Vec3Green() { return Vec3(0.0, 1.0, 0.0); }

// The outline starts at (3, -2), not at the origin, so the positions the tests expect are those of
// the box minimum on the page and not offsets from the part's own coordinates.
boost::shared_ptr<part_t> box_part(double w, double h, const std::string& name = "", const std::string& group = "")
{
    boost::shared_ptr<part_t> part(new part_t(0, 0));
    part->install_polygon(rectangle(Vec2(3, -2), Vec2(3 + w, -2 + h)), Vec3Blue(), 0);
    part->name = name;
    part->layout_group = group;
    return part;
}

tree_ptr free_leaf(double w, double h) { return tree_ptr(new kd_tree_t(Vec2(w, h))); }

TEST(KdTree, SplitLeafTakesTheCutLeavingTheLargerFreeRectangle)
{
    struct Case
    {
        const char* name;
        Vec2 leaf, part;
        int axis;
        double split;
        Vec2 part_at;  // where collect puts the part's box minimum
        Vec2 free_a, free_b;  // the two free leaves, in tree order
        Vec2 root_free;
    };
    // The sums below weigh the largest free rectangle left by a cut across x against that of a cut
    // across y. In the exact fit both are 0 and the tie goes to y; the empty strips 0 x 3 and 4 x
    // 0 still count as free leaves.
    const Case cases[] = {
        // max(5*4, 6*8) = 48 against max(6*3, 10*5) = 50: across y.
        {"4 x 3 in 10 x 8", Vec2(10, 8), Vec2(4, 3), 1, 3, Vec2(0, 0), Vec2(6, 3), Vec2(10, 5), Vec2(10, 5)},
        // max(1*2, 8*8) = 64 against max(8*7, 10*1) = 56: across x, part on top of its column.
        {"2 x 7 in 10 x 8", Vec2(10, 8), Vec2(2, 7), 0, 2, Vec2(0, 1), Vec2(2, 1), Vec2(8, 8), Vec2(8, 8)},
        {"exact fit", Vec2(4, 3), Vec2(4, 3), 1, 3, Vec2(0, 0), Vec2(0, 3), Vec2(4, 0), Vec2(4, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const tree_ptr root = kd_tree_t::insert(free_leaf(c.leaf[0], c.leaf[1]), box_part(c.part[0], c.part[1]),
                                                Vec2(0, 0));
        EXPECT_EQ(root->axis, c.axis);
        EXPECT_EQ(root->split_offset, c.split);
        EXPECT_EQ(root->size, c.leaf);
        // The free size is that of one leaf, not the largest width paired with the largest height:
        // the exact fit has leaves of 0 x 3 and 4 x 0 and expects 4 x 0, not 4 x 3.
        EXPECT_EQ(root->free_size, c.root_free);
        std::vector<Vec2> free_leaves;
        // A std::function, so that the lambda can call itself by name. Visiting first before
        // second gives the order of free_a and free_b.
        std::function<void(const tree_ptr&)> walk = [&](const tree_ptr& n) {
            if (n->is_free_leaf()) free_leaves.push_back(n->size);
            if (n->first) {
                walk(n->first);
                walk(n->second);
            }
        };
        walk(root);
        EXPECT_EQ(free_leaves, (std::vector<Vec2>{c.free_a, c.free_b}));
        quillfab::layout_page_t placed;
        root->collect(placed, Vec2(0, 0));
        ASSERT_EQ(placed.size(), 1u);
        EXPECT_EQ(Vec2(placed[0].x, placed[0].y), c.part_at);
        EXPECT_EQ(placed[0].angle, 0);
        EXPECT_TRUE(placed[0].overlaps.empty());
    }
}

TEST(KdTree, BestLeafIsNoLargerOnEitherAxis)
{
    struct Case
    {
        const char* name;
        Vec2 first, second;
        bool second_wins;
    };
    const Case cases[] = {
        {"neither smaller in both: the first visited stays", Vec2(5, 5), Vec2(4, 6), false},
        {"equal sizes: the last visited wins", Vec2(5, 5), Vec2(5, 5), true},
        {"second smaller in both", Vec2(5, 5), Vec2(3, 4), true},
        {"second too small for the part", Vec2(5, 5), Vec2(1.5, 9), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tree_ptr root(new kd_tree_t(0, c.first[0], free_leaf(c.first[0], c.first[1]),
                                    free_leaf(c.second[0], c.second[1])));
        const boost::shared_ptr<part_t> part = box_part(1, 1);
        // Starts larger than both leaves, because a leaf replaces the best so far when it is no
        // larger on either axis: 5 x 5 after 5 x 5 wins, 4 x 6 after 5 x 5 does not.
        Vec2 best(1e8, 1e8);
        tree_ptr best_node;
        tree_ptr* best_slot = nullptr;
        // The margin of 0.5 on both sides makes the 1 x 1 part need a 2 x 2 cell, so the leaf 1.5
        // wide cannot take it.
        kd_tree_t::find_best_leaf(root, &root, *part, Vec2(0.5, 0.5), best, best_node, best_slot);
        ASSERT_TRUE(best_node);
        EXPECT_EQ(best_node, c.second_wins ? root->second : root->first);
        // The slot is the address of the parent's own pointer, so a write through it changes the
        // tree itself.
        EXPECT_EQ(best_slot, c.second_wins ? &root->second : &root->first);
        EXPECT_EQ(best, best_node->size);
    }
}

/// LC_NUMERIC set to a decimal-comma locale while it lives, where one exists.
class comma_numbers_t
{
public:
    // With a null name setlocale only reports the current setting. The text is copied because a
    // later call may overwrite it.
    comma_numbers_t() : m_previous(setlocale(LC_NUMERIC, nullptr))
    {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE"})
            if (setlocale(LC_NUMERIC, name)) break;
    }
    // Runs on an early return from a failed ASSERT too, so the process-wide setting does not leak
    // into later tests.
    ~comma_numbers_t() { setlocale(LC_NUMERIC, m_previous.c_str()); }

private:
    std::string m_previous;
};

TEST(KdTree, PartThatFitsNowhereIsReportedAndLeftOut)
{
    const comma_numbers_t comma_numbers;  // the dump is written with decimal points whatever the locale
    // The big part fills the page and leaves free strips of 0 x 8 and 10 x 0, so no leaf can hold
    // the 1 x 1 part.
    tree_ptr root = kd_tree_t::insert(free_leaf(10, 8), box_part(10, 8, "big"), Vec2(0, 0));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const tree_ptr again = kd_tree_t::insert(root, box_part(1, 1, "small"), Vec2(0, 0));
    // Both captures end before the first check, so that a failure message is printed and not
    // swallowed.
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(again, root);
    EXPECT_EQ(out, "can't find split point");
    // After the BAD line comes one line per node, indented by depth. A split gives its size, free
    // size, offset, axis and origin; a free leaf has no offset or axis, and a part leaf shows its
    // name and size. The root's 10 x 0 is the free size of its second child.
    EXPECT_EQ(err,
              "BAD [1.000000,1.000000] [1.000000,1.000000] L 0 G 0\n"
              "[10.000000,8.000000] [10.000000,0.000000] 8.000000 ON Y AT [0.000000,0.000000]\n"
              "  [10.000000,8.000000] [0.000000,8.000000] 10.000000 ON X AT [0.000000,0.000000]\n"
              "    PART big [10.000000,8.000000] AT [0.000000,0.000000]\n"
              "    [0.000000,8.000000] [0.000000,8.000000] AT [10.000000,0.000000]\n"
              "  [10.000000,0.000000] [10.000000,0.000000] AT [0.000000,8.000000]\n");
    quillfab::layout_page_t placed;
    root->collect(placed, Vec2(0, 0));
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0].part->name, "big");

    // A part of no extent with no margin "fits" the part leaf's free size of
    // 0 x 0; it must be refused there, not followed into a leaf without children.
    boost::shared_ptr<part_t> nothing(new part_t(0, 0));
    tree_ptr leaf_root(new kd_tree_t(box_part(2, 2), Vec2(0, 0)));
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    EXPECT_EQ(kd_tree_t::insert(leaf_root, nothing, Vec2(0, 0)), leaf_root);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't find split point");
    // Fetched to end the capture; this dump is not compared.
    testing::internal::GetCapturedStderr();
}

TEST(KdTree, InsertGoesDownIntoTheChildThatHoldsThePart)
{
    // Three parts: collect gives each at its cell origin plus the margin.
    const Vec2 margin(0.5, 0.25);
    tree_ptr root = free_leaf(10, 10);
    root = kd_tree_t::insert(root, box_part(4, 3, "a"), margin);
    // With its margins b needs 3 x 2.5. In the free 5 x 3.5 a cut across x leaves 2 x 3.5 = 7 as
    // its largest rectangle, against 5 across y, so b sits above a strip 1 high, at y = 1 + 0.25.
    root = kd_tree_t::insert(root, box_part(2, 2, "b"), margin);
    root = kd_tree_t::insert(root, box_part(8, 1, "c"), margin);
    quillfab::layout_page_t placed;
    root->collect(placed, Vec2(100, 200));
    ASSERT_EQ(placed.size(), 3u);
    std::map<std::string, Vec2> at;
    for (const quillfab::LayoutInfo& p : placed) at[p.part->name] = Vec2(p.x, p.y);
    // a: bottom left of the page (cut across y at 3.5); b: the free 5 x 3.5
    // right of a has the smaller free rectangle, and b goes on top of a
    // column there; c only fits the free 10 x 6.5 above.
    EXPECT_EQ(at["a"], Vec2(100.5, 200.25));
    EXPECT_EQ(at["b"], Vec2(105.5, 201.25));
    EXPECT_EQ(at["c"], Vec2(100.5, 203.75));
}

/// Whether the placed boxes, grown by half the spacing, overlap.
bool cells_overlap(const quillfab::LayoutInfo& a, const quillfab::LayoutInfo& b, double spacing)
{
    const Vec2 ea = quillfab::part_extent(*a.part), eb = quillfab::part_extent(*b.part);
    for (int i = 0; i < 2; ++i) {
        const double a0 = (i ? a.y : a.x), b0 = (i ? b.y : b.x);
        // A gap on one axis is enough. Positions are the parts' own minimums, so the margins of
        // both cells lie between them: with spacing 0.5, a part 1 wide at x = 0.5 lets the next
        // start at 2.5. The 1e-9 lets cells that touch count as apart despite rounding.
        if (a0 + ea[i] + 2 * spacing <= b0 + 1e-9 || b0 + eb[i] + 2 * spacing <= a0 + 1e-9) return false;
    }
    return true;
}

TEST(KdTreeLayout, SmallCases)
{
    EXPECT_TRUE(quillfab::layout_parts_kdtree({}, Vec2(10, 10), 0.5).empty());
    EXPECT_TRUE(quillfab::layout_coverage({}, Vec2(10, 10)).empty());

    const quillfab::layout_t two = quillfab::layout_parts_kdtree({box_part(1, 1), box_part(1, 1)}, Vec2(10, 10), 0.5);
    ASSERT_EQ(two.size(), 1u);
    ASSERT_EQ(two[0].size(), 2u);
    for (const quillfab::LayoutInfo& p : two[0]) {
        EXPECT_GE(p.x, 0.5);
        EXPECT_GE(p.y, 0.5);
        EXPECT_LE(p.x + 1, 9.5);
        EXPECT_LE(p.y + 1, 9.5);
    }
    // The larger distance between the minimums, less the part size of 1, is the clear space on the
    // axis that separates the parts. Each part brings a margin of 0.5, hence at least 1.
    const double gap = std::max(std::fabs(two[0][0].x - two[0][1].x), std::fabs(two[0][0].y - two[0][1].y)) - 1;
    EXPECT_GE(gap, 1.0);

    // Groups never share a page, however small their parts.
    const quillfab::layout_t grouped = quillfab::layout_parts_kdtree(
        {box_part(1, 1, "a1", "A"), box_part(1, 1, "b1", "B"), box_part(1, 1, "a2", "A")}, Vec2(10, 10), 0.5);
    ASSERT_EQ(grouped.size(), 2u);
    for (const quillfab::layout_page_t& page : grouped)
        for (const quillfab::LayoutInfo& p : page) EXPECT_EQ(p.part->layout_group, page[0].part->layout_group);

    // A part larger than the page gets a page of its own, sticking out.
    const quillfab::layout_t oversize =
        quillfab::layout_parts_kdtree({box_part(2, 2, "small"), box_part(14, 3, "wide")}, Vec2(10, 10), 0.5);
    // The wide part sits on top of a 15-wide column; the free rectangle below
    // it keeps that width, and the small part goes on top of a column there.
    ASSERT_EQ(oversize.size(), 1u);
    ASSERT_EQ(oversize[0].size(), 2u);
    EXPECT_EQ(oversize[0][0].part->name, "small");
    // The small part's 3 x 3 cell goes into the free 15 x 6: a cut across x leaves 12 x 6 = 72
    // against 15 x 3 = 45, so y = 6 - 3 + 0.5.
    EXPECT_EQ(Vec2(oversize[0][0].x, oversize[0][0].y), Vec2(0.5, 3.5));
    EXPECT_EQ(oversize[0][1].part->name, "wide");
    EXPECT_EQ(Vec2(oversize[0][1].x, oversize[0][1].y), Vec2(0.5, 6.5));
    // Two oversized parts get a page each.
    EXPECT_EQ(quillfab::layout_parts_kdtree({box_part(14, 9), box_part(12, 9)}, Vec2(10, 10), 0.5).size(), 2u);
}

TEST(KdTreeLayout, CoverageCountsHolesOut)
{
    boost::shared_ptr<part_t> holed(new part_t(0, 0));
    holed->install_polygon(rectangle(Vec2(0, 0), Vec2(5, 5)), Vec3Blue(), 0);
    holed->install_polygon(polytest::reversed(rectangle(Vec2(1, 1), Vec2(2, 2))), Vec3Green(), 0);
    const quillfab::layout_t layout = quillfab::layout_parts_kdtree({holed, box_part(10, 10)}, Vec2(10, 10), 0);
    ASSERT_EQ(layout.size(), 2u);
    const std::vector<double> coverage = quillfab::layout_coverage(layout, Vec2(10, 10));
    ASSERT_EQ(coverage.size(), 2u);
    EXPECT_DOUBLE_EQ(coverage[0], 1.0);
    // The outline less its hole covers (25 - 1) / 100 of the page. The 10 x 10 part comes first in
    // the layout although it is listed second.
    EXPECT_DOUBLE_EQ(coverage[1], 0.24);
}

TEST(KdTreeLayout, RandomPartsArePlacedOnceApartAndOnTheirPages)
{
    // A fixed seed repeats the same rounds on every run, though another standard library may draw
    // other sizes from it.
    std::mt19937 random(20261217);
    for (int round = 0; round < 20; ++round) {
        const double spacing = std::uniform_real_distribution<double>(0, 0.5)(random);
        // Sides of at least 8 let every part fit a page, since a cell is at most 7 + 2 * 0.5 = 8
        // wide or high. Larger parts or smaller pages would break the upper bounds checked below.
        const Vec2 page(std::uniform_real_distribution<double>(8, 30)(random),
                        std::uniform_real_distribution<double>(8, 30)(random));
        quillfab::part_list_t parts;
        const int n = std::uniform_int_distribution<int>(1, 60)(random);
        for (int i = 0; i < n; ++i)
            parts.push_back(box_part(std::uniform_real_distribution<double>(0.2, 7)(random),
                                     std::uniform_real_distribution<double>(0.2, 7)(random), std::to_string(i),
                                     i % 3 == 0 ? "x" : ""));
        const quillfab::layout_t layout = quillfab::layout_parts_kdtree(parts, page, spacing);
        std::map<const part_t*, int> seen;
        for (const quillfab::layout_page_t& pg : layout) {
            ASSERT_FALSE(pg.empty());
            for (size_t i = 0; i < pg.size(); ++i) {
                ++seen[pg[i].part.get()];
                const Vec2 e = quillfab::part_extent(*pg[i].part);
                EXPECT_GE(pg[i].x, spacing - 1e-9);
                EXPECT_GE(pg[i].y, spacing - 1e-9);
                EXPECT_LE(pg[i].x + e[0] + spacing, page[0] + 1e-9);
                EXPECT_LE(pg[i].y + e[1] + spacing, page[1] + 1e-9);
                EXPECT_EQ(pg[i].part->layout_group, pg[0].part->layout_group);
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(cells_overlap(pg[i], pg[j], spacing))
                        << "round " << round << " parts " << pg[i].part->name << " and " << pg[j].part->name;
            }
        }
        // A lost part makes the map smaller than the list; one placed twice shows up as a count of
        // 2 in the next check.
        EXPECT_EQ(seen.size(), parts.size()) << "round " << round;
        for (const auto& s : seen) EXPECT_EQ(s.second, 1);
    }
}

}  // namespace

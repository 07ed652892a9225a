// Bounding-box trees: storage, construction orders, updates and assignment.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "fab/basics/abb_tree.h"
#include "fab/basics/block_array.h"
#include "quill/Debug.h"

namespace {

using namespace geomtest;
using quillfab::abb_tree_t;
using PointTree3 = abb_tree_t<3, 0>;
using PointLeaf3 = quillfab::abb_leaf_t<3, 0>;

// ---- Independent views of a tree ------------------------------------------------------------

template <int d>
box_t<d> BoxOf(const quill::Vector<double, d>& p)
{
    return {p, p};
}

template <int d>
box_t<d> BoxOf(const segment_t<d>& s)
{
    box_t<d> b;
    for (int i = 0; i < d; ++i) {
        b.min[i] = std::min(s.p0[i], s.p1[i]);
        b.max[i] = std::max(s.p0[i], s.p1[i]);
    }
    return b;
}

box_t<3> BoxOf(const triangle_t<3>& t)
{
    box_t<3> b;
    for (int i = 0; i < 3; ++i) {
        b.min[i] = std::min({t.p0[i], t.p1[i], t.p2[i]});
        b.max[i] = std::max({t.p0[i], t.p1[i], t.p2[i]});
    }
    return b;
}

// The input indices of the leaves in storage order.
template <int d, int k>
std::vector<int> LeafOrder(const abb_tree_t<d, k>& tree)
{
    std::vector<int> ids;
    for (uint64_t i = 0; i < tree.leaves.size(); ++i) ids.push_back(tree.leaves[i].id);
    return ids;
}

// Checks everything a built tree promises: one leaf per primitive holding
// its id, its copy and its box; n - 1 internal nodes in post-order (right
// subtree, left subtree, node), the root last; every node's box the union of
// the boxes of the contiguous stretch of leaves below it, left part first.
template <int d, int k>
class StructureCheck
{
public:
    using Tree = abb_tree_t<d, k>;

    explicit StructureCheck(const Tree& tree) : m_tree(tree) {}

    void Run(const std::vector<typename Tree::primitive_type>& input)
    {
        const Tree& tree = m_tree;
        const uint64_t n = input.size();
        ASSERT_EQ(n, tree.leaves.size());
        if (n == 0) {
            EXPECT_EQ(nullptr, tree.root);
            EXPECT_EQ(0u, tree.nonleaves.size());
            EXPECT_TRUE(IsEmptyBox(tree.box()));
            return;
        }
        ASSERT_EQ(n - 1, tree.nonleaves.size());
        std::vector<bool> seen(n, false);
        for (uint64_t i = 0; i < n; ++i) {
            const auto& leaf = tree.leaves[i];
            ASSERT_GE(leaf.id, 0);
            ASSERT_LT(uint64_t(leaf.id), n);
            ASSERT_FALSE(seen[leaf.id]) << "id " << leaf.id << " twice";
            seen[leaf.id] = true;
            ExpectBoxEq(BoxOf(input[leaf.id]), leaf.bbox);
            EXPECT_TRUE(SamePrimitive(input[leaf.id], leaf.primitive));
            m_leaf_position[&leaf] = i;
        }
        for (uint64_t i = 0; i + 1 < n; ++i) m_node_position[&tree.nonleaves[i]] = i;
        const void* expected_root = n == 1 ? static_cast<const void*>(&tree.leaves[0]) : &tree.nonleaves[n - 2];
        EXPECT_EQ(expected_root, tree.root);

        uint64_t next_node = 0;
        const std::pair<uint64_t, uint64_t> range = Visit(tree.root, next_node);
        EXPECT_EQ(0u, range.first);
        EXPECT_EQ(n, range.second);
        EXPECT_EQ(n - 1, next_node);
        ExpectBoxEq(tree.root->bbox, tree.box());
    }

private:
    static bool SamePrimitive(const quill::Vector<double, d>& a, const quill::Vector<double, d>& b) { return a == b; }
    static bool SamePrimitive(const segment_t<d>& a, const segment_t<d>& b) { return a.p0 == b.p0 && a.p1 == b.p1; }
    static bool SamePrimitive(const triangle_t<3>& a, const triangle_t<3>& b)
    {
        return a.p0 == b.p0 && a.p1 == b.p1 && a.p2 == b.p2;
    }

    // Returns the stretch of leaf positions below r; numbers nodes in
    // post-order (right, left, self) and compares with their storage.
    std::pair<uint64_t, uint64_t> Visit(const quillfab::abb_record_t<d>* r, uint64_t& next_node)
    {
        if (r->id >= 0) {
            const uint64_t i = m_leaf_position.at(r);
            return {i, i + 1};
        }
        EXPECT_EQ(-1, r->id);
        const auto* node = static_cast<const quillfab::abb_node_t<d>*>(r);
        const std::pair<uint64_t, uint64_t> right = Visit(node->right, next_node);
        const std::pair<uint64_t, uint64_t> left = Visit(node->left, next_node);
        EXPECT_EQ(left.second, right.first) << "the left stretch does not end where the right one starts";
        EXPECT_EQ(next_node, m_node_position.at(r)) << "not in post-order";
        ++next_node;
        box_t<d> expected;
        for (uint64_t i = left.first; i < right.second; ++i) expected = expected.merge(m_tree.leaves[i].bbox);
        ExpectBoxEq(expected, r->bbox);
        return {left.first, right.second};
    }

    const Tree& m_tree;
    std::map<const void*, uint64_t> m_leaf_position;
    std::map<const void*, uint64_t> m_node_position;
};

template <int d, int k>
void CheckStructure(const abb_tree_t<d, k>& tree, const std::vector<typename abb_tree_t<d, k>::primitive_type>& input)
{
    StructureCheck<d, k>(tree).Run(input);
}

const quillfab::abb_node_t<2>& Node(const quillfab::abb_record_t<2>* r)
{
    EXPECT_EQ(-1, r->id);
    return *static_cast<const quillfab::abb_node_t<2>*>(r);
}

// ---- Block arrays ---------------------------------------------------------------------------

struct Record
{
    int32_t id;
    double payload[15];
};

TEST(BlockArrayTest, ElementsNeverMove)
{
    const uint64_t n = 3 * quillfab::block_array_t<Record>::block_size;
    quillfab::block_array_t<Record> grown;
    std::vector<const Record*> addresses;
    for (uint64_t i = 0; i < n; ++i) {
        grown.push_back(Record{int32_t(i), {double(i)}});
        addresses.push_back(&grown[i]);
    }
    ASSERT_EQ(n, grown.size());
    for (uint64_t i = 0; i < n; ++i) {
        ASSERT_EQ(addresses[i], &grown[i]) << i;
        ASSERT_EQ(int32_t(i), grown[i].id);
    }

    // Reserved to the final size, partial last block included.
    quillfab::block_array_t<Record> reserved;
    reserved.reserve(n + 5);
    addresses.clear();
    for (uint64_t i = 0; i < n + 5; ++i) {
        reserved.push_back(Record{int32_t(i), {}});
        addresses.push_back(&reserved[i]);
    }
    for (uint64_t i = 0; i < n + 5; ++i) ASSERT_EQ(addresses[i], &reserved[i]) << i;
    EXPECT_EQ(int32_t(n + 4), reserved.back().id);

    reserved.clear();
    EXPECT_EQ(0u, reserved.size());
    reserved.push_back(Record{7, {}});
    EXPECT_EQ(7, reserved[0].id);
}

// A tree over more than three full blocks of leaves: every child pointer and
// every leaf pointer a query hands out still points into the arrays after the
// build, at the leaf's storage position.
TEST(BlockArrayTest, TreeOverSeveralBlocksKeepsItsPointers)
{
    const uint64_t n = 3 * quillfab::block_array_t<PointLeaf3>::block_size + 3;
    Scatter scatter(9);
    std::vector<Vec3> points;
    points.reserve(n);
    for (uint64_t i = 0; i < n; ++i) points.push_back(scatter.point<3>());
    const PointTree3 tree(points);
    ASSERT_EQ(n, tree.leaves.size());
    ASSERT_EQ(n - 1, tree.nonleaves.size());

    // Left before right meets the leaves at their storage addresses in order.
    uint64_t next = 0;
    std::vector<const quillfab::abb_record_t<3>*> stack = {tree.root};
    while (!stack.empty()) {
        const quillfab::abb_record_t<3>* r = stack.back();
        stack.pop_back();
        if (r->id >= 0) {
            ASSERT_LT(next, n);
            ASSERT_EQ(static_cast<const void*>(&tree.leaves[next]), static_cast<const void*>(r)) << next;
            ++next;
            continue;
        }
        const auto* node = static_cast<const quillfab::abb_node_t<3>*>(r);
        stack.push_back(node->right);
        stack.push_back(node->left);
    }
    EXPECT_EQ(n, next);

    std::vector<const PointLeaf3*> all;
    tree.intersect_box(tree.box(), all);
    ASSERT_EQ(n, all.size());
    for (uint64_t i = 0; i < n; i += 4099) EXPECT_EQ(&tree.leaves[i], all[i]) << i;
    for (uint64_t i = 0; i < n; i += 65537) {
        const PointLeaf3* found = tree.closest(points[i], 1e-9);
        ASSERT_NE(nullptr, found);
        EXPECT_EQ(points[i], found->primitive);
    }
}

// ---- Construction ---------------------------------------------------------------------------

TEST(AbbTreeBuildTest, GoldenLeafOrders)
{
    // Centre box 2 wide in x, 5 in y: the root splits on y at 2.5.
    const std::vector<Vec2> three = {Vec2(0, 0), Vec2(2, 0), Vec2(1, 5)};
    const abb_tree_t<2, 0> tree(three);
    CheckStructure(tree, three);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), LeafOrder(tree));
    const auto& root = Node(tree.root);
    EXPECT_EQ(2, root.right->id);
    const auto& left = Node(root.left);
    EXPECT_EQ(0, left.left->id);
    EXPECT_EQ(1, left.right->id);
    ExpectBoxEq(box_t<2>{Vec2(0, 0), Vec2(2, 5)}, root.bbox);
    ExpectBoxEq(box_t<2>{Vec2(0, 0), Vec2(2, 0)}, left.bbox);

    // The two-ended partition swaps the first leaf that fails with the last
    // one that passes: 5 and 1 trade places, then 1 and 0 below.
    const std::vector<Vec2> row = {Vec2(5, 0), Vec2(0, 0), Vec2(4, 0), Vec2(1, 0)};
    const abb_tree_t<2, 0> swapped(row);
    CheckStructure(swapped, row);
    EXPECT_EQ((std::vector<int>{1, 3, 2, 0}), LeafOrder(swapped));

    // A centre exactly on the split value goes right.
    const std::vector<Vec2> even = {Vec2(0, 0), Vec2(1, 0), Vec2(2, 0)};
    const abb_tree_t<2, 0> split(even);
    EXPECT_EQ(0, Node(split.root).left->id);
    EXPECT_EQ(1, Node(Node(split.root).right).left->id);

    // Segments go by the centres of their boxes.
    const std::vector<segment_t<2>> segments = {{Vec2(0, 0), Vec2(4, 4)}, {Vec2(3, 3), Vec2(3, 1)},
                                                {Vec2(-1, 0), Vec2(0, -1)}};
    const abb_tree_t<2, 1> segment_tree(segments);
    CheckStructure(segment_tree, segments);
    EXPECT_EQ((std::vector<int>{2, 0, 1}), LeafOrder(segment_tree));
}

TEST(AbbTreeBuildTest, SmallAndDegenerateInputs)
{
    const abb_tree_t<3, 2> empty(std::vector<triangle_t<3>>{});
    CheckStructure(empty, {});
    EXPECT_TRUE(IsEmptyBox(empty.box()));

    const std::vector<Vec3> one = {Vec3(1, 2, 3)};
    const abb_tree_t<3, 0> single(one);
    CheckStructure(single, one);
    EXPECT_EQ(&single.leaves[0], single.root);

    // Two primitives: the smaller centre on the split axis goes left.
    const std::vector<Vec2> two = {Vec2(3, 0), Vec2(1, 1)};
    const abb_tree_t<2, 0> pair(two);
    EXPECT_EQ(1, Node(pair.root).left->id);
    EXPECT_EQ(0, Node(pair.root).right->id);
    // Equal centres: split by index, the first one left.
    const std::vector<Vec2> same = {Vec2(1, 1), Vec2(1, 1)};
    const abb_tree_t<2, 0> twins(same);
    EXPECT_EQ(0, Node(twins.root).left->id);

    // n equal points: balanced by index, input order kept, one distinct point.
    for (int n : {2, 5, 17, 1000}) {
        const std::vector<Vec3> points(n, Vec3(0.5, -2, 7));
        const abb_tree_t<3, 0> tree(points);
        CheckStructure(tree, points);
        std::vector<int> in_order(n);
        std::iota(in_order.begin(), in_order.end(), 0);
        EXPECT_EQ(in_order, LeafOrder(tree)) << n;
        EXPECT_EQ(1u, tree.GetNumberOfUniquePointLeaves()) << n;
        // The left child of the root holds the first n / 2 leaves.
        const auto* root = static_cast<const quillfab::abb_node_t<3>*>(tree.root);
        if (n / 2 == 1) {
            EXPECT_EQ(0, root->left->id);
        } else {
            const auto* left = static_cast<const quillfab::abb_node_t<3>*>(root->left);
            EXPECT_EQ(&tree.nonleaves[n - 3], left);  // the node built just before the root
        }
    }

    // NaN coordinates are not rejected; the build still ends.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Vec3> with_nan = {Vec3(0, 0, 0), Vec3(nan, 1, 1), Vec3(2, nan, 0), Vec3(1, 1, 1)};
    const abb_tree_t<3, 0> odd(with_nan);
    EXPECT_EQ(4u, odd.leaves.size());
    EXPECT_EQ(3u, odd.nonleaves.size());
}

TEST(AbbTreeBuildTest, RandomInputsOfEveryInstance)
{
    Scatter scatter(1);
    for (int n : {3, 10, 1000, 20000}) {
        SCOPED_TRACE(n);
        const std::vector<Vec2> points2 = scatter.points<2>(n);
        CheckStructure(abb_tree_t<2, 0>(points2), points2);
        const std::vector<segment_t<2>> segments2 = scatter.segments<2>(n);
        CheckStructure(abb_tree_t<2, 1>(segments2), segments2);
        const std::vector<Vec3> points3 = scatter.points<3>(n);
        CheckStructure(abb_tree_t<3, 0>(points3), points3);
        const std::vector<segment_t<3>> segments3 = scatter.segments<3>(n);
        CheckStructure(abb_tree_t<3, 1>(segments3), segments3);
        const std::vector<triangle_t<3>> triangles = scatter.triangles(n);
        CheckStructure(abb_tree_t<3, 2>(triangles), triangles);
    }
}

// A tree whose triangles are made on demand is the tree of the same
// triangles in a vector: a coarse box, long thin triangles, coincident
// centres, one triangle and none.
triangle_t<3> ListedTriangle(const void* context, int32_t i)
{
    return (*static_cast<const std::vector<triangle_t<3>>*>(context))[static_cast<size_t>(i)];
}

TEST(AbbTreeBuildTest, ATreeOfTrianglesMadeOnDemandIsTheTreeOfTheirList)
{
    Scatter scatter(9);
    std::vector<triangle_t<3>> box;
    const Vec3 c[8] = {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(1, 1, 0),
                       Vec3(0, 0, 1), Vec3(1, 0, 1), Vec3(0, 1, 1), Vec3(1, 1, 1)};
    const int sides[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                              {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    for (const auto& t : sides) box.push_back({c[t[0]], c[t[1]], c[t[2]]});
    std::vector<triangle_t<3>> slivers;
    for (int i = 0; i < 50; ++i)
        slivers.push_back({Vec3(0, 0, i * 1e-3), Vec3(100, 0, i * 1e-3), Vec3(50, 1e-6, i * 1e-3)});
    const std::vector<triangle_t<3>> same_centre(7, triangle_t<3>{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)});
    const std::vector<std::pair<const char*, std::vector<triangle_t<3>>>> cases = {
        {"box", box},
        {"slivers", slivers},
        {"coincident centres", same_centre},
        {"scatter", scatter.triangles(2000)},
        {"one", {box.front()}},
        {"none", {}},
    };
    for (const auto& [name, triangles] : cases) {
        SCOPED_TRACE(name);
        const abb_tree_t<3, 2> listed(triangles);
        const abb_tree_t<3, 2> made(static_cast<int64_t>(triangles.size()), &ListedTriangle, &triangles);
        CheckStructure(made, triangles);
        EXPECT_EQ(LeafOrder(listed), LeafOrder(made));
        for (uint64_t i = 0; i < made.nonleaves.size(); ++i) ExpectBoxEq(listed.nonleaves[i].bbox, made.nonleaves[i].bbox);
    }
    EXPECT_THROW((abb_tree_t<3, 2>(-1, &ListedTriangle, &box)), std::length_error);
}

// The leaf order the build's rule gives, taken the plain way: per range the
// box of its centres by a scan, the middle of its longest side, the
// two-ended partition, the middle index when every centre falls on one
// side; the right part is built before the left (which does not change the
// order). For points: a centre is the point.
void ReferenceOrder(std::vector<std::pair<Vec3, int>>& items, int a, int b)
{
    if (b - a < 2) return;
    double lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
        lo[i] = std::numeric_limits<double>::infinity();
        hi[i] = -std::numeric_limits<double>::infinity();
    }
    for (int j = a; j < b; ++j)
        for (int i = 0; i < 3; ++i) {
            const double c = items[j].first[i] * 2;
            if (c < lo[i]) lo[i] = c;
            if (c > hi[i]) hi[i] = c;
        }
    box_t<3> centres;
    for (int i = 0; i < 3; ++i) {
        if (lo[i] != centres.min[i] * 2) centres.min[i] = lo[i] * 0.5;
        if (hi[i] != centres.max[i] * 2) centres.max[i] = hi[i] * 0.5;
    }
    Vec3 extent = centres.max - centres.min;
    for (int i = 0; i < 3; ++i)
        if (centres.min[i] > centres.max[i]) extent = Vec3();
    const int axis = extent[0] < extent[2] ? (extent[2] <= extent[1] ? 1 : 2) : (extent[0] >= extent[1] ? 0 : 1);
    const double s = 2 * ((centres.min[axis] + centres.max[axis]) * 0.5);
    auto below = [&](int i) { return items[i].first[axis] * 2 < s; };
    int f = a, l = b;
    for (;;) {
        while (f != l && below(f)) ++f;
        if (f == l) break;
        --l;
        while (l != f && !below(l)) --l;
        if (l == f) break;
        std::swap(items[f], items[l]);
        ++f;
    }
    int t = f;
    if (t == a || t == b) t = (a + b) / 2;
    ReferenceOrder(items, t, b);
    ReferenceOrder(items, a, t);
}

// Point trees on inputs whose centres tie on split values, coincide in
// runs, carry signed zeros and lie on grids: the leaf order is the rule's.
TEST(AbbTreeBuildTest, LeafOrderIsTheRulesOnTiesAndGrids)
{
    Scatter scatter(21);
    std::vector<Vec3> grid, zeros, runs, mixed;
    for (int x = 0; x < 12; ++x)
        for (int y = 0; y < 9; ++y)
            for (int z = 0; z < 4; ++z) grid.push_back(Vec3(x, 0.5 * y, 2 * z));
    for (int i = 0; i < 300; ++i)
        zeros.push_back(Vec3(i % 3 == 0 ? -0.0 : 0.0, (i % 5) - 2.0, i % 2 == 0 ? 0.0 : -0.0));
    for (int i = 0; i < 500; ++i) runs.push_back(Vec3(i / 37, (i / 37) % 2, 1.0));
    mixed = scatter.points<3>(3000);
    for (int i = 0; i < 400; ++i) mixed.push_back(grid[static_cast<size_t>(i) % grid.size()]);
    const std::vector<std::pair<const char*, std::vector<Vec3>>> cases = {
        {"grid", grid}, {"signed zeros", zeros}, {"runs of equal points", runs}, {"scatter and grid", mixed}};
    for (const auto& [name, points] : cases) {
        SCOPED_TRACE(name);
        std::vector<std::pair<Vec3, int>> items;
        for (size_t i = 0; i < points.size(); ++i) items.emplace_back(points[i], static_cast<int>(i));
        ReferenceOrder(items, 0, static_cast<int>(items.size()));
        std::vector<int> expected;
        for (const auto& item : items) expected.push_back(item.second);
        const abb_tree_t<3, 0> tree(points);
        CheckStructure(tree, points);
        EXPECT_EQ(expected, LeafOrder(tree));
    }
}

TEST(AbbTreeBuildTest, UniquePointCount)
{
    Scatter scatter(2);
    std::vector<Vec3> points;
    for (int i = 0; i < 1000; ++i) {
        const Vec3 p = scatter.point<3>();
        points.push_back(p);
        points.push_back(p);
        points.push_back(p + Vec3(1e-13, 0, 0));  // within 1e-12 counts as the same
    }
    std::reverse(points.begin(), points.end());
    EXPECT_EQ(1000u, PointTree3(points).GetNumberOfUniquePointLeaves());
    EXPECT_EQ(0u, PointTree3(std::vector<Vec3>{}).GetNumberOfUniquePointLeaves());
    EXPECT_EQ(2u, PointTree3(std::vector<Vec3>{Vec3(0, 0, 0), Vec3(1e-11, 0, 0)}).GetNumberOfUniquePointLeaves());
}

// ---- Updates --------------------------------------------------------------------------------

TEST(AbbTreeBuildTest, AdjustPrimitiveGrowsThePathOnly)
{
    Scatter scatter(4);
    std::vector<Vec3> points;
    for (int i = 0; i < 500; ++i) points.push_back(scatter.point<3>());
    abb_tree_t<3, 0> tree(points);
    const Vec3 far(100, -50, 20);
    tree.adjust_primitive(123, points[123], far);

    // Every box from the root to the leaf holds both positions.
    std::vector<const quillfab::abb_record_t<3>*> path;
    const quillfab::abb_record_t<3>* r = tree.root;
    while (r->id < 0) {
        path.push_back(r);
        const auto* node = static_cast<const quillfab::abb_node_t<3>*>(r);
        r = node->left->bbox.contains(BoxOf(points[123])) && node->left->bbox.contains(BoxOf(far)) ? node->left
                                                                                                  : node->right;
    }
    path.push_back(r);
    ASSERT_EQ(123, r->id);
    for (const auto* record : path) {
        EXPECT_TRUE(record->bbox.contains(BoxOf(points[123])));
        EXPECT_TRUE(record->bbox.contains(BoxOf(far)));
    }
    EXPECT_EQ(far, static_cast<const PointLeaf3*>(r)->primitive);

    // The leaf is found again through either geometry, and queries see it.
    const Vec3 back = points[123] + Vec3(0.1, 0, 0);
    tree.adjust_primitive(123, points[123], back);
    tree.adjust_primitive(123, far, points[123]);
    EXPECT_EQ(123, tree.closest(points[123], 1e-9)->id);

    // Segments and triangles too.
    std::vector<triangle_t<3>> triangles = scatter.triangles(200);
    abb_tree_t<3, 2> triangle_tree(triangles);
    const triangle_t<3> moved{Vec3(50, 50, 50), Vec3(51, 50, 50), Vec3(50, 51, 50)};
    triangle_tree.adjust_primitive(7, triangles[7], moved);
    EXPECT_EQ(7, triangle_tree.closest(Vec3(50.2, 50.2, 50), 1e-9)->id);
    EXPECT_TRUE(triangle_tree.box().contains(BoxOf(moved)));
}

TEST(AbbTreeBuildTest, AdjustPrimitiveReportsBadArguments)
{
    const std::vector<segment_t<3>> segments = {{Vec3(0, 0, 0), Vec3(1, 0, 0)}, {Vec3(5, 5, 5), Vec3(6, 5, 5)},
                                                {Vec3(2, 2, 0), Vec3(2, 3, 0)}};
    abb_tree_t<3, 1> tree(segments);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char* label;
        int id;
        segment_t<3> old, geo;
        const char* condition;
    };
    const Case cases[] = {
        {"NaN in the new geometry", 0, segments[0], {Vec3(0, nan, 0), Vec3(1, 0, 0)}, "!isnan(geo)"},
        {"id not in the tree", 3, segments[0], segments[0], "found && path.back()->id == i"},
        {"old box not inside the leaf's box", 1, segments[0], segments[1], "found && path.back()->id == i"},
    };
    for (const Case& c : cases) {
        try {
            tree.adjust_primitive(c.id, c.old, c.geo);
            ADD_FAILURE() << c.label << ": nothing reported";
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ("quillfab::abb_tree_t<3,1>::adjust_primitive", e.function()) << c.label;
            EXPECT_EQ(c.condition, e.condition()) << c.label;
        }
    }
    // Nothing was changed by the refused calls.
    CheckStructure(tree, segments);
}

TEST(AbbTreeBuildTest, AssignmentRebuildsFromTheInputOrder)
{
    Scatter scatter(6);
    const std::vector<Vec2> a = scatter.points<2>(300);
    const std::vector<Vec2> b = scatter.points<2>(40);
    abb_tree_t<2, 0> tree(a);
    const std::vector<int> order = LeafOrder(tree);
    const void* root = tree.root;
    const abb_tree_t<2, 0>& same = tree;
    tree = same;
    EXPECT_EQ(order, LeafOrder(tree));
    EXPECT_EQ(root, tree.root);

    const abb_tree_t<2, 0> other(b);
    tree = other;
    CheckStructure(tree, b);
    EXPECT_EQ(LeafOrder(abb_tree_t<2, 0>(b)), LeafOrder(tree));

    tree = abb_tree_t<2, 0>(std::vector<Vec2>{});
    CheckStructure(tree, {});

    abb_tree_t<3, 0> points(scatter.points<3>(100));
    points.clear();
    CheckStructure(points, {});
    EXPECT_EQ(nullptr, points.closest(Vec3(), std::numeric_limits<double>::infinity()));
}

}  // namespace

// Interval sets: the Boolean operations as one table of cases, with the
// touching-ends rule, thickening and negation, and the round trip through
// points on a line.

#include "fab/basics/intervals.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quill/Debug.h"

using namespace quillfab;

namespace {

using set = std::vector<std::pair<double, double>>;

// Copies the pairs in the order given, without sorting or merging, so a case can feed the
// operations unsorted, overlapping or zero-length input such as {3, 3}.
intervals_t Make(const set& s)
{
    intervals_t result;
    for (const auto& i : s) result.emplace_back(i.first, i.second);
    return result;
}

// Turns a result back into plain pairs, which compare with == against the table's literals.
set Pairs(const intervals_t& s)
{
    set result;
    for (const interval_t& i : s) result.emplace_back(i.min, i.max);
    return result;
}

enum class Op { Union, UnionOne, Intersection, Difference, Thicken, Negate };

struct IntervalCase
{
    const char* name;
    Op op;
    set a;
    // The second operand of Union, Intersection and Difference; rows for the other operations
    // leave it empty.
    set b;
    // Read by Thicken alone, where a negative value shrinks; the other rows put 0 here.
    double d;
    set expected;
};

class IntervalsTest : public testing::TestWithParam<IntervalCase>
{
};

TEST_P(IntervalsTest, GivesTheNormalisedSet)
{
    const IntervalCase& c = GetParam();
    const intervals_t a = Make(c.a), b = Make(c.b);
    intervals_t result;
    switch (c.op) {
    case Op::Union: result = intervals_union(a, b); break;
    case Op::UnionOne: result = intervals_union(a); break;
    case Op::Intersection: result = intervals_intersection(a, b); break;
    case Op::Difference: result = intervals_difference(a, b); break;
    case Op::Thicken: result = intervals_thicken(a, c.d); break;
    case Op::Negate: result = intervals_negate(a); break;
    }
    // Ends are compared exactly and in order, so a result with the right intervals in another
    // order fails.
    EXPECT_EQ(c.expected, Pairs(result));
}

// Thickening {0, 1} and {2, 3} by 0.5 makes both end at 1.5, which is touching and stays two
// intervals; by 0.6 they overlap from 1.4 to 1.6 and merge. Shrinking {0, 1} by 0.5 leaves a
// single point, dropped like any zero-length interval. Negation swaps the ends and reverses the
// order. The last argument turns the name field into the test name, so names must be unique and
// hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, IntervalsTest,
    testing::Values(
        IntervalCase{"touching_union_stays_apart", Op::Union, {{0, 1}}, {{1, 2}}, 0, {{0, 1}, {1, 2}}},
        IntervalCase{"overlapping_union_merges", Op::Union, {{0, 1.5}}, {{1, 2}}, 0, {{0, 2}}},
        IntervalCase{"union_sorts", Op::Union, {{5, 6}, {0, 1}}, {{2, 3}}, 0, {{0, 1}, {2, 3}, {5, 6}}},
        IntervalCase{"union_with_empty", Op::Union, {}, {{2, 3}}, 0, {{2, 3}}},
        IntervalCase{"one_set_drops_zero_length", Op::UnionOne, {{3, 3}}, {}, 0, {}},
        IntervalCase{"one_set_merges_chain", Op::UnionOne, {{2, 3}, {0, 1}, {0.5, 2.5}}, {}, 0, {{0, 3}}},
        IntervalCase{"one_set_nested", Op::UnionOne, {{0, 10}, {2, 3}, {4, 5}}, {}, 0, {{0, 10}}},
        IntervalCase{"touching_intersection_is_empty", Op::Intersection, {{0, 1}}, {{1, 2}}, 0, {}},
        IntervalCase{"overlap_intersection", Op::Intersection, {{0, 2}}, {{1, 3}}, 0, {{1, 2}}},
        IntervalCase{"intersection_many", Op::Intersection, {{0, 2}, {3, 6}}, {{1, 4}, {5, 9}}, 0,
                     {{1, 2}, {3, 4}, {5, 6}}},
        IntervalCase{"difference_splits", Op::Difference, {{0, 10}}, {{2, 3}}, 0, {{0, 2}, {3, 10}}},
        IntervalCase{"difference_at_start", Op::Difference, {{0, 10}}, {{0, 3}}, 0, {{3, 10}}},
        IntervalCase{"difference_at_end", Op::Difference, {{0, 10}}, {{8, 12}}, 0, {{0, 8}}},
        IntervalCase{"difference_with_empty", Op::Difference, {{0, 1}, {2, 3}}, {}, 0, {{0, 1}, {2, 3}}},
        IntervalCase{"empty_difference", Op::Difference, {}, {{0, 1}}, 0, {}},
        IntervalCase{"difference_everything", Op::Difference, {{1, 2}, {4, 5}}, {{0, 6}}, 0, {}},
        IntervalCase{"difference_beyond_a", Op::Difference, {{0, 1}}, {{-5, -4}, {3, 4}}, 0, {{0, 1}}},
        IntervalCase{"thicken_merges", Op::Thicken, {{0, 1}, {2, 3}}, {}, 0.6, {{-0.6, 3.6}}},
        IntervalCase{"thicken_to_touching", Op::Thicken, {{0, 1}, {2, 3}}, {}, 0.5, {{-0.5, 1.5}, {1.5, 3.5}}},
        IntervalCase{"shrink_away", Op::Thicken, {{0, 1}}, {}, -0.6, {}},
        IntervalCase{"shrink_to_a_point", Op::Thicken, {{0, 1}}, {}, -0.5, {}},
        IntervalCase{"shrink", Op::Thicken, {{0, 1}}, {}, -0.25, {{0.25, 0.75}}},
        IntervalCase{"negate", Op::Negate, {{1, 2}, {3, 5}}, {}, 0, {{-5, -3}, {-2, -1}}},
        IntervalCase{"negate_empty", Op::Negate, {}, {}, 0, {}}),
    [](const testing::TestParamInfo<IntervalCase>& info) { return std::string(info.param.name); });

TEST(IntervalsTest, LengthSumsTheIntervals)
{
    EXPECT_EQ(3.0, intervals_length(Make({{0, 1}, {2, 4}})));
    EXPECT_EQ(0.0, intervals_length({}));
}

TEST(IntervalsTest, PointsOnALinePairIntoIntervalsAndBack)
{
    using v2 = quill::Vector<double, 2>;
    const v2 origin(1.0, 1.0), direction(2.0, 0.0);
    // parameters 3, 1, 4, 2 along an unnormalised direction
    const std::vector<v2> points = {v2(2.5, 7.0), v2(1.5, -3.0), v2(3.0, 1.0), v2(2.0, 0.0)};
    // A parameter is the dot product of (point - origin) with the direction, not divided by the
    // squared length 4: x = 2.5 gives 1.5 * 2 = 3. The y values drop out because the direction has
    // none. The sorted parameters then pair up as 1 with 2 and 3 with 4.
    const intervals_t intervals = points_to_intervals(points, origin, direction);
    EXPECT_EQ((set{{1, 2}, {3, 4}}), Pairs(intervals));

    // The way back is origin + t * direction, so t = 1 gives x = 3 and not the 1.5 it came from.
    // With a direction of length 2 the offsets grow by 4; the original points would return only
    // for a unit direction, and then only those on the line.
    const std::vector<v2> back = intervals_to_points(intervals, origin, direction);
    ASSERT_EQ(4u, back.size());
    const double expected_x[] = {3.0, 5.0, 7.0, 9.0};
    for (size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(expected_x[i], back[i][0]);
        EXPECT_EQ(1.0, back[i][1]);
    }
}

TEST(IntervalsTest, AnOddPointCountFailsThePrecondition)
{
    using v2 = quill::Vector<double, 2>;
    try {
        // Points pair up two by two, so three leave one over.
        points_to_intervals({v2(0, 0), v2(1, 0), v2(2, 0)}, v2(0, 0), v2(1, 0));
        ADD_FAILURE() << "accepted";
    } catch (const quill::debug::assertion_error& e) {
        // The condition is matched as source text, so rewording the check in points_to_intervals
        // means changing this string too.
        EXPECT_EQ("!(points.size() & 1)", e.condition());
        EXPECT_EQ("quillfab::points_to_intervals", e.function());
    }
}

}  // namespace

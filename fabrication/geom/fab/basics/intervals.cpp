/*
 * Works on sets of intervals by sweeping their boundaries from left to right and counting how many
 * intervals cover the current position. Union and intersection are that sweep at different levels,
 * difference intersects with a complement, and thickening ends in a union that restores order and
 * merges overlaps. The remaining functions mirror or measure a set, or convert it to and from
 * points along a line.
 */
#include "fab/basics/intervals.h"

#include <algorithm>
#include <utility>

#include "quill/Debug.h"

namespace quillfab {

namespace {

// A boundary: its position and +1 where an interval starts, -1 where one
// ends; at one position ends come before starts, so touching intervals stay
// apart.
using event_t = std::pair<double, int>;

std::vector<event_t> sorted_events(const intervals_t& a, const intervals_t& b)
{
    std::vector<event_t> events;
    events.reserve(2 * (a.size() + b.size()));
    for (const intervals_t* set : {&a, &b}) {
        for (const interval_t& i : *set) {
            events.emplace_back(i.min, +1);
            events.emplace_back(i.max, -1);
        }
    }
    // Pairs compare by position, then by sign, which puts -1 before +1. An isolated interval [2,
    // 2] therefore closes before it opens, and a union drops it.
    std::sort(events.begin(), events.end());
    return events;
}

// Whether the event opens or closes an output interval at this depth.
bool is_output_boundary(const event_t& event, int depth)
{
    // The depth is offset by -level, so 0 means that one more start reaches the wanted cover, and
    // 1 that the next end loses it.
    return (event.second > 0 && depth == 0) || (event.second < 0 && depth == 1);
}

}  // namespace

// Runs the same sweep twice, first to count the output boundaries and size the result, then to
// fill it. For [0, 4] and [2, 6] at level 1 the depth starts at -1, the start at 2 finds depth 0
// and opens, and the end at 4 finds depth 1 and closes, giving [2, 4].
intervals_t intervals_csg(const intervals_t& a, const intervals_t& b, int level)
{
    const std::vector<event_t> events = sorted_events(a, b);
    const int depth_contour = level;

    int count = 0;
    int depth = -depth_contour;
    for (const event_t& event : events) {
        if (is_output_boundary(event, depth)) ++count;
        depth += event.second;
    }
    // Openings and closings alternate, so an odd count would leave an interval without its end.
    QUILL_ASSERT("quillfab::intervals_csg", !(count & 1));
    QUILL_ASSERT("quillfab::intervals_csg", depth == -depth_contour);

    intervals_t result(static_cast<size_t>(count / 2));
    count = 0;
    depth = -depth_contour;
    for (const event_t& event : events) {
        if (is_output_boundary(event, depth)) {
            interval_t& target = result[static_cast<size_t>(count / 2)];
            (count & 1 ? target.max : target.min) = event.first;
            ++count;
        }
        depth += event.second;
    }
    QUILL_ASSERT("quillfab::intervals_csg", count == 2*(int)result.size());
    return result;
}

intervals_t intervals_union(const intervals_t& a, const intervals_t& b)
{
    return intervals_csg(a, b, 0);
}

intervals_t intervals_union(const intervals_t& a)
{
    return intervals_csg(a, intervals_t(), 0);
}

intervals_t intervals_intersection(const intervals_t& a, const intervals_t& b)
{
    // Depth does not tell the two sets apart, so overlaps within one operand count as well: [0, 3]
    // and [1, 2] both in a would yield [1, 2] even with b empty.
    return intervals_csg(a, b, 1);
}

intervals_t intervals_difference(const intervals_t& a, const intervals_t& b)
{
    // Needed before front() and back(), which are undefined on an empty vector.
    if (a.empty()) return intervals_t();
    const double first = a.front().min;
    const double last = a.back().max;
    const double span = last - first;
    // The complement of b, padded beyond both ends of a.
    intervals_t complement(b.size() + 1);
    complement.front().min = first - span;
    for (size_t i = 0; i < b.size(); ++i) {
        complement[i].max = b[i].min;
        complement[i + 1].min = b[i].max;
    }
    complement.back().max = last + span;
    return intervals_intersection(a, complement);
}

intervals_t intervals_thicken(const intervals_t& a, double d)
{
    intervals_t widened(a);
    for (interval_t& i : widened) {
        i.min -= d;
        i.max += d;
    }
    // Widening can make neighbours overlap: [0, 1] and [2, 3] with d = 1 merge into [-1, 4].
    // Narrowing [0, 1] by 1 gives the inverted [1, 0], whose end sorts before its start, so the
    // sweep drops it.
    return intervals_union(widened);
}

intervals_t intervals_negate(const intervals_t& a)
{
    intervals_t result(a.size());
    for (size_t i = 0; i < a.size(); ++i) {
        // Mirroring swaps the ends and reverses the order, so filling from the back keeps a sorted
        // set sorted: [1, 2], [4, 5] becomes [-5, -4], [-2, -1].
        result[a.size() - 1 - i] = interval_t(-a[i].max, -a[i].min);
    }
    return result;
}

double intervals_length(const intervals_t& a)
{
    double length = 0;
    // Overlapping intervals would be counted twice, so the set should be normalised first.
    for (const interval_t& i : a) length += i.max - i.min;
    return length;
}

intervals_t points_to_intervals(const std::vector<quill::Vector<double, 2>>& points,
                                const quill::Vector<double, 2>& origin, const quill::Vector<double, 2>& direction)
{
    QUILL_ASSERT("quillfab::points_to_intervals", !(points.size() & 1));
    std::vector<double> t;
    t.reserve(points.size());
    // The parameter scales with the length of direction, so intervals_to_points undoes this only
    // for a unit direction and points on the line.
    for (const quill::Vector<double, 2>& p : points) t.push_back((p - origin).dot(direction));
    std::sort(t.begin(), t.end());
    intervals_t result(t.size() / 2);
    for (size_t i = 0; i < result.size(); ++i) result[i] = interval_t(t[2 * i], t[2 * i + 1]);
    return result;
}

std::vector<quill::Vector<double, 2>> intervals_to_points(const intervals_t& a, const quill::Vector<double, 2>& origin,
                                                          const quill::Vector<double, 2>& direction)
{
    std::vector<quill::Vector<double, 2>> points;
    points.reserve(2 * a.size());
    for (const interval_t& i : a) {
        points.push_back(origin + direction * i.min);
        points.push_back(origin + direction * i.max);
    }
    return points;
}

}  // namespace quillfab

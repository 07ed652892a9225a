/*
 * Joins loose segments into rings or open lines, in two ways. The undirected way pairs segment
 * ends with their mutually nearest neighbours, then walks from segment to segment across the
 * pairs, reversing segments where needed. The directed way links the end of each segment to the
 * start of another, preferring the sharpest right turn where several starts lie close. In both, a
 * work stack holds what still has to be searched, and a better link sends the one it displaces
 * back to the stack. The walks may begin only once that stack is empty.
 */
#include "fab/polygon/chain.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <stdexcept>

#include "fab/basics/abb_tree.h"
#include "fab/polygon/detail/check.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

const char* const pairing_message =
    "lines_to_polygons: failed to pair up points; input mesh must be nonmanifold or have a boundary";
const char* const parity_pairing_message =
    "lines_to_polygons_parity: failed to pair up points; input mesh must be nonmanifold or have a boundary";

/// Stands for "no match yet" in the end-point matching.
const double no_distance = 1e30;
/// The link score of a segment without successor (worse than any turn).
const double no_turn = 10;

template <int d>
double largest_side(const box_t<d>& box)
{
    double side = 0;
    // Axes on which the box is empty (min above max) are skipped, so an empty box has size 0.
    for (int a = 0; a < d; ++a)
        if (box.min[a] <= box.max[a]) side = std::max(side, box.max[a] - box.min[a]);
    return side;
}

template <int d>
box_t<d> cube_around(const quill::Vector<double, d>& p, double r)
{
    return box_t<d>{p - quill::Vector<double, d>(r), p + quill::Vector<double, d>(r)};
}

/// The end points of the segments in a point tree, and the mutual
/// nearest-neighbour matching of them: a point takes a partner only when it
/// is nearer than both points' current partners, and the partners it
/// displaces go back on the work stack.
template <int d>
class end_point_matcher
{
public:
    using point_type = quill::Vector<double, d>;

    // Segment s owns end points 2s and 2s + 1, so k ^ 1 is the other end of k's segment and k / 2
    // is the segment itself. The matching and the walks rely on this numbering.
    explicit end_point_matcher(const std::vector<segment_t<d>>& segments)
        : points(end_points(segments)), tree(points), partner(points.size(), -1), best(points.size(), no_distance)
    {
        for (int k = 0; k < static_cast<int>(points.size()); ++k) stack.push_back(k);
    }

    /// The end points whose partner[k] is given (>= 0) are paired at distance
    /// 0 as they stand; only the others go into the tree and on the stack.
    end_point_matcher(const std::vector<segment_t<d>>& segments, const std::vector<int>& known)
        : points(end_points(segments)),
          tree(unknown_points(points, known, unknown)),
          partner(known),
          best(points.size(), no_distance)
    {
        // No squared distance is below 0, so a pair given by the caller can never be displaced in
        // scan.
        for (int k = 0; k < static_cast<int>(points.size()); ++k)
            if (partner[k] >= 0) best[k] = 0;
        stack.assign(unknown.rbegin(), unknown.rend());
        // The search radii follow the size of the whole cloud, as when every
        // point is in the tree.
        box_t<d> all;
        for (const point_type& p : points)
            for (int a = 0; a < d; ++a) {
                all.min[a] = std::min(all.min[a], p[a]);
                all.max[a] = std::max(all.max[a], p[a]);
            }
        cloud_size = largest_side(all);
    }

    double size() const { return cloud_size >= 0 ? cloud_size : largest_side(tree.box()); }

    /// One scan of the cube of half-side r around end point k.
    void scan(int k, double r)
    {
        found.clear();
        tree.intersect_box(cube_around(points[k], r), found);
        for (const auto* found_leaf : found) {
            // Leaf ids count the points handed to the tree. When some ends were paired beforehand,
            // they must be translated back to end point numbers.
            const int l = unknown.empty() ? found_leaf->id : unknown[found_leaf->id];
            // This skips k itself and the other end of its segment, so a short segment cannot
            // close on itself.
            if (l / 2 == k / 2) continue;
            const double m = (points[l] - points[k]).squared_length();
            // The new pair must be strictly nearer for both ends. If k's partner is at squared
            // distance 4 and l's at 9, a value of 1 displaces both, while 4 changes nothing.
            // Because ties never displace, two equally near candidates cannot keep evicting each
            // other.
            if (m < best[k] && m < best[l]) {
                release(partner[k]);
                release(partner[l]);
                partner[k] = l;
                partner[l] = k;
                best[k] = best[l] = m;
            }
        }
    }

    // The order of these members matters: points is initialised first, and the tree's initialiser
    // fills unknown by reference, so unknown must already be constructed by then.
    std::vector<point_type> points;
    /// The end points in the tree, by leaf id, when not all of them are.
    std::vector<int> unknown;
    abb_tree_t<d, 0> tree;
    std::vector<int> partner;
    std::vector<double> best;
    std::vector<int> stack;

private:
    static std::vector<point_type> unknown_points(const std::vector<point_type>& points, const std::vector<int>& known,
                                                  std::vector<int>& unknown)
    {
        std::vector<point_type> result;
        for (int k = 0; k < static_cast<int>(points.size()); ++k)
            if (known[k] < 0) {
                unknown.push_back(k);
                result.push_back(points[k]);
            }
        return result;
    }

    // A negative value means that all end points are in the tree, and size() takes the tree's box
    // instead.
    double cloud_size = -1;

    static std::vector<point_type> end_points(const std::vector<segment_t<d>>& segments)
    {
        std::vector<point_type> result;
        result.reserve(2 * segments.size());
        for (const segment_t<d>& s : segments) {
            result.push_back(s.p0);
            result.push_back(s.p1);
        }
        return result;
    }

    // An end without a partner is passed as -1 and ignored. Otherwise the end forgets its match
    // and is searched again, which keeps each end either matched or on the stack.
    void release(int k)
    {
        if (k < 0) return;
        partner[k] = -1;
        best[k] = no_distance;
        stack.push_back(k);
    }

    std::vector<const abb_leaf_t<d, 0>*> found;
};

double cross(const quill::Vector<double, 2>& a, const quill::Vector<double, 2>& b)
{
    return a[0] * b[1] - a[1] * b[0];
}

std::ostream& write_segment(std::ostream& os, const segment_t<2>& s)
{
    return os << '[' << s.p0 << ',' << s.p1 << ']';
}

void write_parity_diagnostics(const std::vector<segment_t<2>>& segments, int failed, double r0, double dmax)
{
    std::cerr << "failed to find match for segment ";
    write_segment(std::cerr, segments[failed]) << '\n';
    std::cerr << "problem in lines_to_polygons_parity, segments: [";
    for (size_t i = 0; i < segments.size(); ++i) {
        if (i) std::cerr << ", ";
        write_segment(std::cerr, segments[i]);
    }
    std::cerr << "]\n";
    std::cerr << "eps " << r0 << " max_dim " << dmax << '\n';
}

}  // namespace

namespace {

template <int d>
std::vector<std::vector<quill::Vector<double, d>>> chain_closed(end_point_matcher<d>& m)
{
    std::vector<std::vector<quill::Vector<double, d>>> rings;
    const double c = m.size();
    while (!m.stack.empty()) {
        const int k = m.stack.back();
        m.stack.pop_back();
        if (c > c * 1e-6) {
            // The half-side starts at a millionth of the cloud's size and doubles until k has a
            // partner. For c = 1 the last scan uses about 0.524, the twentieth radius, since
            // doubling again would pass c. An end that was matched while waiting on the stack
            // still gets the first scan, which may find it a nearer partner.
            for (double r = c * 1e-6;; r *= 2) {
                m.scan(k, r);
                if (m.partner[k] >= 0 || !(2 * r < c)) break;
            }
        }
        if (m.partner[k] < 0) throw std::runtime_error(pairing_message);
    }

    const int count = static_cast<int>(m.points.size());
    std::vector<bool> visited(count, false);
    for (int start = 0; start < count; ++start) {
        if (visited[start]) continue;
        // Each walk marks both ends of the segments it crosses, so the lowest unvisited end is the
        // first end of its segment.
        POLYGON_CHECK("quillfab::lines_to_polygons", (start & 1) == 0, "(start&1)==0");
        std::vector<quill::Vector<double, d>> ring(1, m.points[start]);
        visited[start] = true;
        for (int j = start;;) {
            visited[j ^ 1] = true;
            // j is the end where the walk enters a segment, j ^ 1 the end where it leaves. For
            // segments AB, CB, CA the walk goes 0, 1 to 3, 2 to 4, 5 back to 0 and yields A, B, C,
            // crossing CB backwards. Of two matched ends only the entered one is stored, so small
            // gaps vanish.
            j = m.partner[j ^ 1];
            POLYGON_CHECK("quillfab::lines_to_polygons", j >= 0, "matches[start] >= 0");
            visited[j] = true;
            if (j == start) break;
            ring.push_back(m.points[j]);
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

}  // namespace

template <int d>
std::vector<std::vector<quill::Vector<double, d>>> lines_to_polygons(const std::vector<segment_t<d>>& segments)
{
    if (segments.empty()) return {};
    end_point_matcher<d> m(segments);
    return chain_closed(m);
}

std::vector<std::vector<quill::Vector<double, 2>>> lines_to_polygons(const std::vector<segment_t<2>>& segments,
                                                                     const std::vector<int>& joined)
{
    if (segments.empty()) return {};
    // joined holds one entry per end point, its partner's number or a negative value. Given pairs
    // must be mutual, because the ring walk returns to its start only if they are.
    QUILL_ASSERT("quillfab::lines_to_polygons", joined.size() == 2 * segments.size());
    end_point_matcher<2> m(segments, joined);
    return chain_closed(m);
}

template <int d>
std::vector<std::vector<quill::Vector<double, d>>> lines_to_open_polygons(const std::vector<segment_t<d>>& segments,
                                                                          double tolerance)
{
    std::vector<std::vector<quill::Vector<double, d>>> lines;
    if (segments.empty()) return lines;
    end_point_matcher<d> m(segments);
    // One fixed radius replaces the growing search, and an end that finds nothing stays unmatched
    // and becomes the end of a line. With size 100 and tolerance 1e-3 the half-side is 0.1.
    const double r = tolerance * m.size();
    while (!m.stack.empty()) {
        const int k = m.stack.back();
        m.stack.pop_back();
        m.scan(k, r);
    }

    const int count = static_cast<int>(m.points.size());
    std::vector<bool> visited(count, false);
    for (int k = 0; k < count; ++k) {
        if (visited[k]) continue;
        std::vector<quill::Vector<double, d>> line(1, m.points[k]);
        visited[k] = true;
        bool open = false;
        for (int j = k;;) {
            j ^= 1;
            visited[j] = true;
            line.push_back(m.points[j]);
            const int next = m.partner[j];
            if (next < 0) {
                open = true;
                break;
            }
            visited[next] = true;
            // The end matched to k has just been stored, so a closed line finishes with a point
            // near its first one, unlike the rings of lines_to_polygons.
            if (next == k) break;
            j = next;
        }
        if (open) {
            // The walk may have started in the middle of an open line. Reversing puts k last, so
            // the part on its other side can be appended: for BC, AB, CD the first pass gives B,
            // C, D, and the result is D, C, B, A.
            std::reverse(line.begin(), line.end());
            for (int e = m.partner[k]; e >= 0; e = m.partner[e ^ 1]) {
                visited[e] = visited[e ^ 1] = true;
                line.push_back(m.points[e ^ 1]);
            }
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<std::vector<quill::Vector<double, 2>>> lines_to_polygons_parity(const std::vector<segment_t<2>>& segments,
                                                                            double tolerance)
{
    using Vec2 = quill::Vector<double, 2>;
    std::vector<std::vector<Vec2>> rings;
    if (segments.empty()) return rings;
    const int n = static_cast<int>(segments.size());

    double shortest = std::numeric_limits<double>::infinity();
    std::vector<Vec2> starts;
    std::vector<Vec2> directions;
    starts.reserve(n);
    directions.reserve(n);
    for (const segment_t<2>& s : segments) {
        shortest = std::min(shortest, (s.p1 - s.p0).length());
        starts.push_back(s.p0);
        directions.push_back((s.p1 - s.p0).unit_vector());
    }
    const abb_tree_t<2, 0> tree(starts);
    // The search starts at no more than half the shortest segment. With shortest 1, box size 10
    // and tolerance 1e-3, r0 is 0.01, dmax about 0.577, and the radii run 0.01, 0.02 and so on to
    // 0.32.
    const double r0 = std::min(shortest / 2, tolerance * largest_side(tree.box()));
    const double dmax = shortest / std::sqrt(3.0);

    std::vector<int> successor(n, -1);
    std::vector<int> predecessor(n, -1);
    std::vector<double> score(n, no_turn);
    std::vector<int> stack;
    for (int i = 0; i < n; ++i) stack.push_back(i);
    std::vector<const abb_leaf_t<2, 0>*> found;
    while (!stack.empty()) {
        const int f = stack.back();
        stack.pop_back();
        // A radius of 0 would never grow by doubling. It arises from a zero-length segment, among
        // others, and then the search is skipped and the call throws.
        if (r0 != 0 && r0 <= dmax) {
            for (double r = r0; r <= dmax; r *= 2) {
                found.clear();
                tree.intersect_box(cube_around(segments[f].p1, r), found);
                double best = no_turn;
                int choice = -1;
                for (const auto* leaf : found) {
                    const int k = leaf->id;
                    if (k == f) continue;
                    double s = directions[f].dot(directions[k]);
                    // The score grows from right to left: -1 for turning straight back, 0 for a
                    // right angle to the right, 1 for straight on, 2 for a right angle to the
                    // left. The smallest score wins.
                    if (cross(directions[f], directions[k]) > 0) s = 2 - s;
                    const double h = predecessor[k] >= 0 ? score[predecessor[k]] : no_turn;
                    // The candidate must also beat the segment that currently holds this start, so
                    // a start changes hands only for a strictly better turn.
                    if (s < best && s < h) {
                        choice = k;
                        best = s;
                    }
                }
                if (choice >= 0) {
                    if (successor[f] >= 0) predecessor[successor[f]] = -1;
                    const int displaced = predecessor[choice];
                    if (displaced >= 0) {
                        successor[displaced] = -1;
                        score[displaced] = no_turn;
                        stack.push_back(displaced);
                    }
                    successor[f] = choice;
                    predecessor[choice] = f;
                    score[f] = best;
                    // The first radius that yields a link ends the search, even if a sharper right
                    // turn lies farther out.
                    break;
                }
            }
        }
        if (successor[f] < 0) {
            write_parity_diagnostics(segments, f, r0, dmax);
            throw std::runtime_error(parity_pairing_message);
        }
    }

    std::vector<bool> visited(n, false);
    for (int start = 0; start < n; ++start) {
        if (visited[start]) continue;
        POLYGON_CHECK("quillfab::lines_to_polygons_parity", successor[start] >= 0, "matches[start] >= 0");
        // Only start points enter the ring; the end of each segment is replaced by the start of
        // its successor.
        std::vector<Vec2> ring(1, starts[start]);
        visited[start] = true;
        for (int j = successor[start]; j != start; j = successor[j]) {
            // Successors form a permutation: a walk that met a visited
            // segment other than its start would be a broken matching.
            POLYGON_CHECK("quillfab::lines_to_polygons_parity", j >= 0 && !visited[j], "matches[start] >= 0");
            visited[j] = true;
            ring.push_back(starts[j]);
        }
        rings.push_back(std::move(ring));
    }
    return rings;
}

// The template bodies live in this source file, so other sources can link only against the
// dimensions instantiated here, 2 and 3.
template std::vector<std::vector<quill::Vector<double, 2>>> lines_to_polygons<2>(const std::vector<segment_t<2>>&);
template std::vector<std::vector<quill::Vector<double, 3>>> lines_to_polygons<3>(const std::vector<segment_t<3>>&);
template std::vector<std::vector<quill::Vector<double, 2>>> lines_to_open_polygons<2>(
    const std::vector<segment_t<2>>&, double);
template std::vector<std::vector<quill::Vector<double, 3>>> lines_to_open_polygons<3>(
    const std::vector<segment_t<3>>&, double);

}  // namespace quillfab

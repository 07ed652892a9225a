#include "fab/polygon/offset.h"

#include <algorithm>
#include <cmath>

#include "fab/common/mat.h"
#include "fab/basics/error.h"
#include "fab/polygon/detail/check.h"
#include "quill/Debug.h"

namespace quillfab {

namespace {

using Vec2 = quill::Vector<double, 2>;

/// The smallest cross product of unit directions for which a miter is
/// computed; also the normal difference below which lines run on together,
/// and the residual allowed where two lines meet.
const double small = 1e-6;

/// The squared normal difference below which two lines run on together.
const double parallel = small * small;

double cross(const Vec2& a, const Vec2& b)
{
    return a[0] * b[1] - a[1] * b[0];
}

Vec2 miter_offset(const Vec2& d1, const Vec2& d2, double d)
{
    const double c = cross(d1, d2);
    if (std::fabs(c) > small) return (d / c) * (d1 - d2);
    return (d / 2) * Vec2(d1[1] + d2[1], -(d1[0] + d2[0]));
}

/// The miter offsets of every vertex of the closed ring.
std::vector<Vec2> miter_offsets(const polygon_t& poly, double d)
{
    const int n = static_cast<int>(poly.size());
    std::vector<Vec2> offsets(n);
    for (int i = 0; i < n; ++i) {
        const Vec2& prev = poly[i == 0 ? n - 1 : i - 1];
        const Vec2& next = poly[(i + 1) % n];
        offsets[i] = miter_offset((poly[i] - prev).unit_vector(), (next - poly[i]).unit_vector(), d);
    }
    return offsets;
}

/// The point where two offset lines meet. Lines running back on each other (a
/// 180 degree spike) have no meeting point and throw degeneracy_error.
Vec2 intersect(const offset_line_t& a, const offset_line_t& b)
{
    if (a.normal.dot(b.normal) < 0 && std::fabs(cross(a.normal, b.normal)) <= small)
        throw degeneracy_error(
            "polygon_offset: consecutive edges run back on each other (a 180 degree spike); the offset has no "
            "corner there");
    const mat_t<2, 2, double> m(a.normal[0], a.normal[1], b.normal[0], b.normal[1]);
    const mat_t<2, 2, double> inv = m.inv();
    const Vec2 x(inv(0, 0) * a.dot + inv(0, 1) * b.dot, inv(1, 0) * a.dot + inv(1, 1) * b.dot);
    POLYGON_CHECK("quillfab::{anonymous}::intersect", std::fabs(a.normal.dot(x) - a.dot) < small,
                  "abs(dot(a.normal,x)-a.dot) < 1e-6");
    POLYGON_CHECK("quillfab::{anonymous}::intersect", std::fabs(b.normal.dot(x) - b.dot) < small,
                  "abs(dot(b.normal,x)-b.dot) < 1e-6");
    return x;
}

/// The winding number of the closed ring about q.
int winding_number(const polygon_t& ring, const Vec2& q)
{
    int w = 0;
    const size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        const Vec2& a = ring[i];
        const Vec2& b = ring[(i + 1) % n];
        const double side = cross(b - a, q - a);
        if (a[1] <= q[1]) {
            if (b[1] > q[1] && side > 0) ++w;
        } else if (b[1] <= q[1] && side < 0) {
            --w;
        }
    }
    return w;
}

/// Whether the segments a-b and c-e cross at a point inside both.
bool segments_cross(const Vec2& a, const Vec2& b, const Vec2& c, const Vec2& e)
{
    const double d1 = cross(b - a, c - a), d2 = cross(b - a, e - a);
    const double d3 = cross(e - c, a - c), d4 = cross(e - c, b - c);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

/// The edge lines of a ring in a cyclic doubly linked list, dropped in place.
class offset_lines
{
public:
    offset_lines(const polygon_t& poly, double d) : poly(poly), d(d)
    {
        const int n = static_cast<int>(poly.size());
        for (int i = 0; i < n; ++i) {
            const int before = i == 0 ? n - 1 : i - 1;
            const Vec2& a = poly[before];
            const Vec2& b = poly[i];
            const Vec2 e = b - a;
            const double len = e.length();
            offset_line_t line;
            line.normal = len > 0 ? Vec2(e[1], -e[0]) / len : Vec2(1.0, 0.0);
            line.dot = line.normal.dot(a) + d;
            lines.push_back(line);
            prev.push_back(before);
            next.push_back((i + 1) % n);
            start.push_back(before);
            end.push_back(i);
        }
        count = n;
    }

    /// Walks from the first line to the last, dropping the lines that leave
    /// no edge of their own, and walks again until a walk drops nothing:
    /// dropping a line makes its neighbours meet, and an edge between them
    /// can collapse only then.
    void drop_collapsed()
    {
        while (drop_collapsed_once()) {
        }
    }

    /// One walk from the first line to the last; whether it dropped a line.
    bool drop_collapsed_once()
    {
        bool dropped = false;
        for (int l = 0; l < static_cast<int>(lines.size()) && count >= 3; ++l) {
            if (removed(l)) continue;
            const offset_line_t& L = lines[l];
            const offset_line_t& P = lines[prev[l]];
            const offset_line_t& N = lines[next[l]];
            bool drop = false;
            // A line running on with its neighbour merges into it, which
            // then spans both edges. Only lines within 1e-6 of each other's
            // direction count: further apart they still meet accurately, and
            // merging them would tilt an edge whose far corner may lie a long
            // miter away.
            if ((N.normal - L.normal).squared_length() < parallel) {
                drop = true;
                start[next[l]] = start[l];
            } else if ((L.normal - P.normal).squared_length() < parallel) {
                drop = true;
                end[prev[l]] = end[l];
            } else if (!sharp(P, L) && !sharp(L, N) && P.normal.dot(N.normal) >= 0) {
                // An edge is tested for collapse only between blunt corners
                // whose neighbours, once it is gone, meet at a blunt corner as
                // well. A sharp corner keeps both its lines: its moved edges
                // overlap far back from the vertex, and an edge that reverses
                // beside it belongs to the outline all the same.
                const Vec2 x1 = intersect(P, L);
                const Vec2 x2 = intersect(L, N);
                drop = (x2 - x1).dot(Vec2(-L.normal[1], L.normal[0])) <= 0;
            }
            if (drop) {
                unlink(l);
                dropped = true;
            }
        }
        return dropped;
    }

    /// One vertex per remaining line, where it meets its predecessor,
    /// starting with the last and the first line; empty below three lines.
    ///
    /// At a sharp corner the moved edges overlap back from the ring's vertex.
    /// The corner region between their meeting point and the vertex lies
    /// outside a ring moved in and inside a ring moved out, and the meeting
    /// points wind around it accordingly, unless another part of the result
    /// winds around the region or reaches into it (a reversed edge beside a
    /// spike, a long miter across the ring). Such a corner is joined through
    /// the ring's vertex instead (the end of the first moved edge, the
    /// vertex, the start of the second): a loop that winds once more over the
    /// region in the direction of the move, so that a union leaves the region
    /// out, or takes it in, as the moved edges say.
    polygon_t vertices() const
    {
        polygon_t result;
        if (count < 3) return result;
        std::vector<int> order;
        int first = 0;
        while (removed(first)) ++first;
        int l = first;
        do {
            order.push_back(l);
            l = next[l];
        } while (l != first);
        polygon_t meeting;
        for (int line : order) meeting.push_back(intersect(lines[prev[line]], lines[line]));
        // The winding about an undisturbed corner region: 0 where the ring's
        // region shrinks, the ring's own (1 counter-clockwise, -1 clockwise)
        // where it grows.
        const int orientation = signed_poly_area(poly) < 0 ? -1 : 1;
        const int undisturbed = orientation * d > 0 ? orientation : 0;
        for (size_t i = 0; i < meeting.size(); ++i) {
            const int k = prev[order[i]];
            const offset_line_t& a = lines[k];
            const offset_line_t& b = lines[order[i]];
            if (sharp(a, b) && end[k] == start[order[i]]) {
                const Vec2& corner = poly[size_t(end[k])];
                const polygon_t region{meeting[i], corner + d * a.normal, corner, corner + d * b.normal};
                if (disturbed(meeting, i, region, undisturbed)) {
                    result.insert(result.end(), region.begin() + 1, region.end());
                    continue;
                }
            }
            result.push_back(meeting[i]);
        }
        return result;
    }

private:
    bool removed(int l) const { return next[l] < 0; }

    /// Whether the ring of meeting points winds otherwise than undisturbed
    /// about the corner region of its vertex i (a convex quadrilateral), or
    /// has another vertex inside it or an edge across its sides.
    static bool disturbed(const polygon_t& meeting, size_t i, const polygon_t& region, int undisturbed)
    {
        if (winding_number(meeting, (region[0] + region[2]) / 2) != undisturbed) return true;
        const size_t m = meeting.size(), k = region.size();
        const double turn = cross(region[1] - region[0], region[2] - region[0]) > 0 ? 1 : -1;
        for (size_t j = 0; j < m; ++j) {
            if (j == i) continue;
            bool inside = true;
            for (size_t t = 0; t < k && inside; ++t)
                inside = turn * cross(region[(t + 1) % k] - region[t], meeting[j] - region[t]) > 0;
            if (inside) return true;
            if ((j + 1) % m == i) continue;
            for (size_t t = 0; t < k; ++t)
                if (segments_cross(meeting[j], meeting[(j + 1) % m], region[t], region[(t + 1) % k])) return true;
        }
        return false;
    }

    /// Whether the corner from line a to line b turns more than a right
    /// angle with its moved edges overlapping (a convex corner moved
    /// inwards, a concave one moved outwards). A complete reversal is no
    /// corner (see intersect).
    bool sharp(const offset_line_t& a, const offset_line_t& b) const
    {
        const double c = cross(a.normal, b.normal);
        return c * d < 0 && std::fabs(c) > small && a.normal.dot(b.normal) < -small;
    }

    void unlink(int l)
    {
        next[prev[l]] = next[l];
        prev[next[l]] = prev[l];
        next[l] = prev[l] = -1;
        --count;
    }

    const polygon_t& poly;
    const double d;
    std::vector<offset_line_t> lines;
    std::vector<int> prev;
    std::vector<int> next;
    /// The ring's vertices where each line's edge, with the lines merged
    /// into it, starts and ends.
    std::vector<int> start;
    std::vector<int> end;
    int count = 0;
};

}  // namespace

polygon_t polygon_offset(const polygon_t& poly, double d, bool robust)
{
    if (robust) {
        const size_t n = poly.size();
        QUILL_ASSERT("quillfab::polygon_offset", n >= 3);
        offset_lines lines(poly, d);
        lines.drop_collapsed();
        return lines.vertices();
    }
    const std::vector<Vec2> offsets = miter_offsets(poly, d);
    polygon_t result(poly);
    for (size_t i = 0; i < result.size(); ++i) result[i] += offsets[i];
    return result;
}

polygon_set_t polygon_offset(const polygon_set_t& polys, double d, bool robust)
{
    polygon_set_t result;
    for (const polygon_t& poly : polys) {
        polygon_t offset = polygon_offset(poly, d, robust);
        if (!offset.empty()) result.push_back(std::move(offset));
    }
    return result;
}

polygon_t clamped_polygon_offset(const polygon_t& poly, double d, double limit)
{
    const double longest = std::fabs(d) * std::max(limit, std::sqrt(2.0));
    const std::vector<Vec2> offsets = miter_offsets(poly, d);
    polygon_t result(poly);
    for (size_t i = 0; i < result.size(); ++i) {
        const double len = offsets[i].length();
        result[i] += len > longest ? offsets[i] * (longest / len) : offsets[i];
    }
    return result;
}

polygon_set_t clamped_polygon_offset(const polygon_set_t& polys, double d, double limit)
{
    polygon_set_t result;
    for (const polygon_t& poly : polys) {
        polygon_t offset = clamped_polygon_offset(poly, d, limit);
        if (!offset.empty()) result.push_back(std::move(offset));
    }
    return result;
}

polygon_t open_polygon_offset(const polygon_t& polyline, double d)
{
    const size_t n = polyline.size();
    QUILL_ASSERT("quillfab::open_polygon_offset", n >= 2);
    auto right = [d](const Vec2& u) { return d * Vec2(u[1], -u[0]); };
    polygon_t result(polyline);
    result[0] += right((polyline[1] - polyline[0]).unit_vector());
    result[n - 1] += right((polyline[n - 1] - polyline[n - 2]).unit_vector());
    for (size_t i = 1; i + 1 < n; ++i)
        result[i] += miter_offset((polyline[i] - polyline[i - 1]).unit_vector(),
                                  (polyline[i + 1] - polyline[i]).unit_vector(), d);
    return result;
}

}  // namespace quillfab

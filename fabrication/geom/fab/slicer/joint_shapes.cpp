/*
 * Builds the outlines cut for joints, with optional round reliefs at clockwise corners. The two
 * hole functions lay out a clockwise ring and pass it to write_hole, which lets add_corner_reliefs
 * write it, or copies it unchanged when the radius is practically 0. Ring and output must be
 * different vectors, as the output grows while the ring is read.
 */
#include "fab/slicer/joint_shapes.h"

#include <cmath>

namespace quillfab {
namespace slicer {

namespace {

using vec2 = quill::Vector<double, 2>;

// The unit direction from a to b; (1, 0) for coincident points.
vec2 direction(const vec2& a, const vec2& b)
{
    const vec2 d = b - a;
    const double length = d.length();
    if (length == 0) return vec2(1.0, 0.0);
    return d * (1 / length);
}

// Without reliefs the ring as it is, else through add_corner_reliefs.
void write_hole(const ring_t& ring, double r, ring_t& out)
{
    if (!add_corner_reliefs(ring, out, r)) out.insert(out.end(), ring.begin(), ring.end());
}

}  // namespace

void append_arc(const vec2& centre, vec2 start, int n, double angle, ring_t& out)
{
    // n must be above 0. Sine and cosine are worked out once, and the start vector is turned step
    // by step.
    const double step = angle / n;
    const double c = std::cos(step), s = std::sin(step);
    out.push_back(centre + start);
    for (int k = 0; k < n; ++k) {
        start = vec2(start[0] * c - start[1] * s, start[0] * s + start[1] * c);
        out.push_back(centre + start);
    }
}

bool add_corner_reliefs(const ring_t& ring, ring_t& out, double r)
{
    if (std::abs(r) < 1e-6) return false;
    const size_t n = ring.size();
    const double h = r * std::sqrt(2.0) / 2;
    for (size_t k = 0; k < n; ++k) {
        const vec2& v = ring[k];
        const vec2 in = direction(ring[(k + n - 1) % n], v);
        const vec2 leave = direction(v, ring[(k + 1) % n]);
        // A negative cross product means a clockwise turn. At a right angle the arc has radius r
        // and its middle point is the corner itself; with r = 1, h is about 0.707 and the arc
        // begins about 1.414 before the corner.
        if (in[0] * leave[1] - in[1] * leave[0] < 0)
            append_arc(v + (leave - in) * h, -(leave + in) * h, 8, -M_PI, out);
        else
            out.push_back(v);
    }
    return true;
}

void rectangle_hole(const vec2& p, double a, double b, double r, ring_t& out)
{
    const double x = a / 2, y = b / 2;
    write_hole({p + vec2(x, -y), p + vec2(-x, -y), p + vec2(-x, y), p + vec2(x, y)}, r, out);
}

void cross_hole(const vec2& p, double a, double b, double r, ring_t& out)
{
    const double A = a / 2, B = b / 2;
    // Needs a > b. At (B, -B) the path turns counter-clockwise and the corner stays sharp; at (B,
    // -A) it turns clockwise and gets a relief.
    const ring_t ring{p + vec2(B, -B),  p + vec2(B, -A), p + vec2(-B, -A), p + vec2(-B, -B),
                      p + vec2(-A, -B), p + vec2(-A, B), p + vec2(-B, B),  p + vec2(-B, A),
                      p + vec2(B, A),   p + vec2(B, B),  p + vec2(A, B),   p + vec2(A, -B)};
    write_hole(ring, r, out);
}

}  // namespace slicer
}  // namespace quillfab

/*
 * Builds test inputs: cube_soup and rectangle_edges compute repeatable shapes, while the Scatter
 * methods mix random primitives with awkward ones such as duplicates, tight clusters and slivers.
 * The shapes keep shared corners identical, so neighbours can be matched by plain comparison. The
 * Scatter methods draw from the object's one generator, so what a call returns depends on the
 * calls made before it, and one added draw shifts the values that follow.
 */
#include "GeomTestUtil.h"

namespace geomtest {

std::vector<triangle_t<3>> cube_soup(int n, const Vec3& origin, double size)
{
    // Per face: the corner the grid starts from and the two grid directions,
    // ordered so that u x v points out of the cube.
    struct Face
    {
        Vec3 o, u, v;
    };
    const Face faces[6] = {
        {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0)}, {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)}, {Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)},
        {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)}, {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
    };
    // Every coordinate is origin + size * (0, 1 or i / n), computed the same
    // way on every face.
    auto at = [&](const Face& f, int i, int j) {
        const double a = double(i) / n;
        const double b = double(j) / n;
        Vec3 p;
        for (int c = 0; c < 3; ++c) {
            // o is 1 only on an axis that neither u nor v runs along, so unit stays within 0 to 1.
            // At i == n the quotient is exactly 1, the same value a neighbouring face gets from o.
            const double unit = f.o[c] + (f.u[c] != 0 ? a : 0) + (f.v[c] != 0 ? b : 0);
            p[c] = origin[c] + size * unit;
        }
        return p;
    };
    std::vector<triangle_t<3>> soup;
    for (const Face& f : faces)
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                // The corners go round the square in the sense of u x v, and both triangles keep
                // that turn, so both face outward.
                const Vec3 a = at(f, i, j), b = at(f, i + 1, j), c = at(f, i + 1, j + 1), d = at(f, i, j + 1);
                soup.push_back({a, b, c});
                soup.push_back({a, c, d});
            }
    return soup;
}

std::vector<segment_t<2>> rectangle_edges(const Vec2& lo, const Vec2& hi, int n)
{
    const Vec2 corners[4] = {lo, Vec2(hi[0], lo[1]), hi, Vec2(lo[0], hi[1])};
    std::vector<segment_t<2>> edges;
    for (int side = 0; side < 4; ++side) {
        const Vec2 a = corners[side];
        const Vec2 b = corners[(side + 1) % 4];
        for (int i = 0; i < n; ++i) {
            // The ends of a side take the corner itself, as interpolation could round it off and
            // open the outline.
            const Vec2 from = i == 0 ? a : a + (double(i) / n) * (b - a);
            const Vec2 to = i + 1 == n ? b : a + (double(i + 1) / n) * (b - a);
            edges.push_back({from, to});
        }
    }
    return edges;
}

template <int d>
std::vector<quill::Vector<double, d>> Scatter::points(int n)
{
    std::vector<quill::Vector<double, d>> result;
    quill::Vector<double, d> centre = point<d>();
    for (int i = 0; i < n; ++i) {
        // Of ten points, 0 to 3, 8 and 9 are uniform, 4 to 6 lie within 1e-3 per axis of a centre
        // drawn at 4, and 7 repeats an earlier point exactly.
        const int kind = i % 10;
        if (kind == 7 && !result.empty()) {
            result.push_back(result[static_cast<size_t>(uniform(0, double(result.size())))]);
        } else if (kind >= 4 && kind <= 6) {
            if (kind == 4) centre = point<d>();
            quill::Vector<double, d> p = centre;
            for (int c = 0; c < d; ++c) p[c] += uniform(-1e-3, 1e-3);
            result.push_back(p);
        } else {
            result.push_back(point<d>());
        }
    }
    return result;
}

template <int d>
std::vector<segment_t<d>> Scatter::segments(int n)
{
    std::vector<segment_t<d>> result;
    for (int i = 0; i < n; ++i) {
        const quill::Vector<double, d> a = point<d>();
        quill::Vector<double, d> offset;
        const double reach = i % 50 == 0 ? 6 : 0.7;
        for (int c = 0; c < d; ++c) offset[c] = uniform(-reach, reach);
        result.push_back({a, a + offset});
    }
    return result;
}

std::vector<triangle_t<3>> Scatter::triangles(int n)
{
    std::vector<triangle_t<3>> result;
    for (int i = 0; i < n; ++i) {
        const Vec3 a = point<3>();
        const double reach = i % 50 == 0 ? 5 : 0.8;
        const Vec3 b = a + point<3>(-reach, reach);
        Vec3 c = a + point<3>(-reach, reach);
        if (i % 37 == 0) c = a + 0.5 * (b - a) + point<3>(-1e-7, 1e-7);  // a sliver
        result.push_back({a, b, c});
    }
    return result;
}

// The template bodies live here, so another dimension needs its own line or its callers fail to
// link.
template std::vector<Vec2> Scatter::points<2>(int);
template std::vector<Vec3> Scatter::points<3>(int);
template std::vector<segment_t<2>> Scatter::segments<2>(int);
template std::vector<segment_t<3>> Scatter::segments<3>(int);

}  // namespace geomtest

/*
 * Builds small triangle shapes from formulas and measures contour meshes, so that tests can
 * compare results with known counts, volumes and distances. The shape builders fill a point array
 * first, then a list of index triples into it, and make_shape wraps the triples in a new topology.
 * Functions that edit a shape return another Shape, so calls can be nested. The checks keep
 * nothing between calls.
 */
#include "ShapeSupport.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "quill/TriMesh.h"

namespace levelset_test {

namespace {

using Tri = quill::Vector<int, 3>;
const double kPi = 3.14159265358979323846;

Shape make_shape(const quill::Array<Tri>& triangles, const quill::Array<TV>& X)
{
    return Shape{quill::make_ref<quill::TriangleMesh>(triangles), X};
}

}  // namespace

// Points are stored as north pole, rings - 1 rings going south, then south pole, and the index
// arithmetic depends on that order. rings must be at least 2, because both caps need a ring
// between the poles.
Shape sphere(int rings, int segments, const TV& centre, double radius)
{
    quill::Array<TV> X;
    quill::Array<Tri> T;
    X.append(centre + TV(0, 0, radius));
    for (int i = 1; i < rings; ++i) {
        const double theta = kPi * i / rings;
        for (int j = 0; j < segments; ++j) {
            const double phi = 2 * kPi * j / segments;
            X.append(centre + radius * TV(std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)));
        }
    }
    const int south = X.append(centre + TV(0, 0, -radius));
    // The modulo closes each ring without a duplicate seam point. With 8 segments, at(2, 8) is 1 +
    // 8 + 0 = 9, the same point as at(2, 0).
    const auto at = [&](int ring, int j) { return 1 + (ring - 1) * segments + (j % segments); };
    for (int j = 0; j < segments; ++j) T.append(Tri(0, at(1, j), at(1, j + 1)));
    for (int i = 1; i + 1 < rings; ++i)
        for (int j = 0; j < segments; ++j) {
            T.append(Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            T.append(Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    for (int j = 0; j < segments; ++j) T.append(Tri(south, at(rings - 1, j + 1), at(rings - 1, j)));
    return make_shape(T, X);
}

Shape torus(int major, int minor, double R, double r, const TV& centre)
{
    quill::Array<TV> X;
    quill::Array<Tri> T;
    for (int i = 0; i < major; ++i) {
        const double u = 2 * kPi * i / major;
        for (int j = 0; j < minor; ++j) {
            const double v = 2 * kPi * j / minor;
            X.append(centre + TV((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v)));
        }
    }
    // Both indices wrap, so the surface closes both ways: for 3 x 4, at(3, 4) is point 0 again.
    const auto at = [&](int i, int j) { return (i % major) * minor + (j % minor); };
    for (int i = 0; i < major; ++i)
        for (int j = 0; j < minor; ++j) {
            T.append(Tri(at(i, j), at(i + 1, j), at(i + 1, j + 1)));
            T.append(Tri(at(i, j), at(i + 1, j + 1), at(i, j + 1)));
        }
    return make_shape(T, X);
}

Shape box(const TV& lo, const TV& hi)
{
    quill::Array<TV> X;
    // Bit 0 of k picks x, bit 1 y and bit 2 z, so corner 5 is (hi, lo, hi). The triangle table
    // relies on this numbering and on lo being below hi on each axis.
    for (int k = 0; k < 8; ++k) X.append(TV(k & 1 ? hi[0] : lo[0], k & 2 ? hi[1] : lo[1], k & 4 ? hi[2] : lo[2]));
    const quill::Array<Tri> T = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                 {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
    return make_shape(T, X);
}

// The triangles keep their index order, so a map that mirrors the points turns the faces inside
// out.
Shape mapped(const Shape& shape, const std::function<TV(const TV&)>& map)
{
    quill::Array<TV> X(shape.X.size());
    for (int i = 0; i < X.size(); ++i) X[i] = map(shape.X[i]);
    return Shape{shape.topology, X};
}

// Points that lose their triangles stay in X, so the remaining indices need no renumbering.
Shape without(const Shape& shape, const std::function<bool(const TV&)>& drop)
{
    quill::Array<Tri> T;
    for (const Tri& t : shape.topology->elements)
        if (!drop((shape.X[t[0]] + shape.X[t[1]] + shape.X[t[2]]) / 3.0)) T.append(t);
    return make_shape(T, shape.X);
}

Shape joined(const Shape& a, const Shape& b)
{
    quill::Array<TV> X = a.X.copy();
    for (const TV& p : b.X) X.append(p);
    quill::Array<Tri> T = a.topology->elements.copy();
    // The offset is the index of b's first point: with 8 points in a, (0, 2, 1) becomes (8, 10,
    // 9). Points that coincide are not merged.
    for (const Tri& t : b.topology->elements) T.append(t + Tri(a.X.size(), a.X.size(), a.X.size()));
    return make_shape(T, X);
}

SurfaceCheck check_surface(const quill::ContourMesh& mesh)
{
    SurfaceCheck c;
    const auto& topology = *std::get<0>(mesh);
    const auto& X = std::get<1>(mesh);
    c.triangles = topology.elements.size();
    // Directed edges: each must appear once, with its reverse once.
    std::map<std::pair<int, int>, int> directed;
    std::vector<std::vector<int>> around(static_cast<size_t>(X.size()));
    for (int t = 0; t < c.triangles; ++t) {
        const Tri& e = topology.elements[t];
        for (int k = 0; k < 3; ++k) {
            ++directed[{e[k], e[(k + 1) % 3]}];
            around[static_cast<size_t>(e[k])].push_back(t);
        }
        // Signed volume of the tetrahedron from the origin to this triangle. For a closed surface
        // the sum does not depend on where the origin lies.
        c.volume += X[e[0]].dot(X[e[1]].cross(X[e[2]])) / 6;
    }
    c.closed = true;
    int edges = 0;
    for (const auto& d : directed) {
        if (d.second != 1) c.closed = false;
        const auto back = directed.find({d.first.second, d.first.first});
        if (back == directed.end() || back->second != 1) c.closed = false;
        // A closed surface has each edge once in each direction, so counting the ascending one
        // counts it once.
        if (d.first.first < d.first.second) ++edges;
    }
    // A vertex is manifold when walking from one of its triangles across
    // shared edges reaches all of them.
    c.manifold = c.closed;
    for (size_t v = 0; v < around.size() && c.manifold; ++v) {
        const auto& fan = around[v];
        if (fan.empty()) continue;
        std::vector<bool> seen(fan.size(), false);
        std::vector<size_t> stack = {0};
        seen[0] = true;
        size_t reached = 1;
        while (!stack.empty()) {
            const Tri& a = topology.elements[fan[stack.back()]];
            stack.pop_back();
            for (size_t k = 0; k < fan.size(); ++k) {
                if (seen[k]) continue;
                const Tri& b = topology.elements[fan[k]];
                int shared = 0;
                for (int i = 0; i < 3; ++i)
                    for (int j = 0; j < 3; ++j) shared += a[i] == b[j];
                // Both triangles already contain v, so a second common vertex means a shared edge.
                // Two boxes meeting at one vertex pass the edge test, but the walk stays within
                // one box's triangles.
                if (shared >= 2) {
                    seen[k] = true;
                    ++reached;
                    stack.push_back(k);
                }
            }
        }
        if (reached != fan.size()) c.manifold = false;
    }
    // A box gives 8 - 18 + 12 = 2, a torus 0.
    c.euler = X.size() - edges + c.triangles;
    return c;
}

// Sorting the two ends puts both directions of an edge under one key. Points are listed per edge,
// so a lone triangle gives six, each corner twice.
std::vector<TV> boundary_points(const quill::ContourMesh& mesh)
{
    std::map<std::pair<int, int>, int> edges;
    for (const Tri& e : std::get<0>(mesh)->elements)
        for (int k = 0; k < 3; ++k) ++edges[std::minmax(e[k], e[(k + 1) % 3])];
    std::vector<TV> points;
    for (const auto& e : edges)
        if (e.second == 1) {
            points.push_back(std::get<1>(mesh)[e.first.first]);
            points.push_back(std::get<1>(mesh)[e.first.second]);
        }
    return points;
}

double max_sphere_error(const quill::ContourMesh& mesh, const TV& centre, double radius)
{
    double worst = 0;
    for (const TV& p : std::get<1>(mesh)) worst = std::max(worst, std::fabs((p - centre).length() - radius));
    return worst;
}

}  // namespace levelset_test

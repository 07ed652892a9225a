#pragma once
// Inputs built in code for the quillfab_geom tests: closed cubes as triangle
// soups, random primitives, and the equality checks the tests share.

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "ExpectNear.h"
#include "fab/basics/box.h"
#include "fab/basics/segment.h"
#include "fab/basics/triangle.h"

namespace geomtest {

using Vec2 = quill::Vector<double, 2>;
using Vec3 = quill::Vector<double, 3>;
using quillfab::box_t;
using quillfab::segment_t;
using quillfab::triangle_t;

/// The surface of the cube origin + [0, size]^3, each face cut into n x n
/// squares of two triangles, all facing outward. Vertices shared between
/// faces have identical coordinates.
std::vector<triangle_t<3>> cube_soup(int n = 1, const Vec3& origin = Vec3(), double size = 1);

/// The edges of the axis-aligned rectangle lo - hi, counter-clockwise, each
/// side cut into n pieces.
std::vector<segment_t<2>> rectangle_edges(const Vec2& lo, const Vec2& hi, int n = 1);

/// A fixed-seed source of random primitives scattered over [0, 10]^d, some
/// of them in tight clusters and some repeated exactly.
class Scatter
{
public:
    explicit Scatter(unsigned seed) : m_random(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }

    template <int d>
    quill::Vector<double, d> point(double lo = 0, double hi = 10)
    {
        quill::Vector<double, d> p;
        for (int i = 0; i < d; ++i) p[i] = uniform(lo, hi);
        return p;
    }

    /// n points: uniform, clustered and repeated ones mixed.
    template <int d>
    std::vector<quill::Vector<double, d>> points(int n);

    /// n segments of lengths up to about 1 (a few far longer).
    template <int d>
    std::vector<segment_t<d>> segments(int n);

    /// n triangles of sizes up to about 1 (a few far larger or slivers).
    std::vector<triangle_t<3>> triangles(int n);

private:
    std::mt19937 m_random;
};

using quilltest::ExpectNear;

template <int d>
void ExpectBoxEq(const box_t<d>& expected, const box_t<d>& actual)
{
    for (int i = 0; i < d; ++i) {
        EXPECT_EQ(expected.min[i], actual.min[i]) << "min " << i;
        EXPECT_EQ(expected.max[i], actual.max[i]) << "max " << i;
    }
}

template <int d>
bool IsEmptyBox(const box_t<d>& box)
{
    for (int i = 0; i < d; ++i)
        if (box.min[i] != std::numeric_limits<double>::max() || box.max[i] != -std::numeric_limits<double>::max())
            return false;
    return true;
}

}  // namespace geomtest

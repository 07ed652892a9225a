#pragma once
// Rings built in code for the polygon library tests, random ring generators
// with fixed seeds, and the checks the tests share.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fab/polygon/polygon.h"

namespace polytest {

using Vec2 = quill::Vector<double, 2>;
using quillfab::polygon_set_t;
using quillfab::polygon_t;

/// The axis-aligned rectangle lo - hi, counter-clockwise from lo.
polygon_t rectangle(const Vec2& lo, const Vec2& hi);

/// The ring in reverse order.
polygon_t reversed(const polygon_t& ring);

/// Random counter-clockwise simple rings of a few kinds.
class RingSource
{
public:
    explicit RingSource(unsigned seed) : m_random(seed) {}

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(m_random); }
    int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(m_random); }

    /// An x-monotone ring of n points (a lower and an upper chain) in the box.
    polygon_t monotone(int n, const Vec2& lo, const Vec2& hi);
    /// A ring of n points star-shaped about the centre, radii in [r/4, r].
    polygon_t star(int n, const Vec2& centre, double r);
    /// A staircase of n columns on a grid of unit cells at the corner lo: every
    /// coordinate is an integer plus lo, so rings made alike share lines.
    polygon_t orthogonal(int n, const Vec2& lo, int height);
    /// One of the three kinds, at random, within about [0, size]^2.
    polygon_t any(double size);

private:
    std::mt19937 m_random;
};

/// Checks that every ring of the result runs with the region it bounds on
/// its left: a ring inside an even number of others (outer boundary) is
/// counter-clockwise, one inside an odd number (hole) clockwise. Rings are
/// probed at their vertex farthest from the other rings; slivers of area
/// below 1e-7 size^2 are not checked.
::testing::AssertionResult properly_oriented(const polygon_set_t& result, double size);

/// Whether a and b hold the same points at the same places, bit for bit.
bool identical(const polygon_set_t& a, const polygon_set_t& b);

}  // namespace polytest

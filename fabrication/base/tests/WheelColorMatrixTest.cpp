/*
 * Checks the mapping from numbers to wheel colours and the inversion of small square matrices.
 * Colours are compared with known points, counted for distinctness and matched against a second
 * random engine. Inverses are compared with known results or multiplied back to the identity, and
 * singular input must raise an assertion whose condition text is checked.
 */
#include "fab/common/mat.h"
#include "fab/common/wheel_color.h"

#include <cmath>
#include <set>
#include <tuple>

#include <gtest/gtest.h>

#include "ExpectNear.h"
#include "quill/Debug.h"

using namespace quillfab;
using rgb = quill::Vector<double, 3>;

namespace {

// The tolerance is absolute, which suits the small entries used here but would be strict for large
// ones.
template <int N>
void expect_matrix_near(const mat_t<N, N, double>& a, const mat_t<N, N, double>& b)
{
    for (int i = 0; i < N; ++i)
        for (int j = 0; j < N; ++j)
            EXPECT_NEAR(a(i, j), b(i, j), 1e-12) << i << "," << j;
}

// Returns the text of the failed condition, so a test can tell which check refused the matrix;
// "accepted" means inv returned normally.
template <class M>
std::string refusal_condition(const M& m)
{
    try {
        m.inv();
    } catch (const quill::debug::assertion_error& e) {
        return e.condition();
    }
    return "accepted";
}

}  // namespace

TEST(WheelColor, SamplesOfTheWheel)
{
    // The wheel repeats with period 1: -0.25 matches 0.75, and 2.5 matches 0.5. 1/12 is halfway
    // from red to yellow, hence green 0.5.
    const struct {
        double t;
        rgb colour;
    } cases[] = {
        {0.0, {1, 0, 0}},     {1.0, {1, 0, 0}},  {1.0 / 6, {1, 1, 0}}, {0.5, {0, 1, 1}},
        {-0.25, {0.5, 0, 1}}, {0.75, {0.5, 0, 1}}, {2.5, {0, 1, 1}},   {1.0 / 3, {0, 1, 0}},
        {1.0 / 12, {1, 0.5, 0}}, {11.0 / 12, {1, 0, 0.5}},
    };
    for (const auto& c : cases)
        quilltest::ExpectNear(c.colour, wheel_color(c.t), 1e-12, std::to_string(c.t));
}

TEST(WheelColor, ItemsGetDistinctHues)
{
    quilltest::ExpectNear(rgb(0, 1, 1), wheel_color(3, 6), 1e-12, "3 of 6");
    for (int n : {1, 5, 7, 48}) {
        // Exact comparison in a set: a repeated colour would make it smaller than n.
        std::set<std::tuple<double, double, double>> seen;
        for (int i = 0; i < n; ++i) {
            const rgb c = wheel_color(i, n);
            seen.emplace(c[0], c[1], c[2]);
        }
        EXPECT_EQ(static_cast<int>(seen.size()), n) << n;
    }
}

TEST(WheelColor, RandomColourIsHalfTheEngineOutput)
{
    // Equal seeds keep the three engines in step only while each is drawn from once per round.
    boost::random::mt19937 a(1234), b(1234), reference(1234);
    for (int i = 0; i < 20; ++i) {
        const double expected = static_cast<double>(reference() / 2) / 2147483647.0;
        const rgb c = random_wheel_color(a);
        EXPECT_EQ(c, wheel_color(expected)) << i;
        EXPECT_EQ(random_wheel_color(b), c);
    }
}

TEST(MatrixInverse, TwoByTwo)
{
    using m2 = mat_t<2, 2, double>;
    expect_matrix_near(m2::identity().inv(), m2::identity());
    const m2 diag(2, 0, 0, 4);
    expect_matrix_near(diag.inv(), m2(0.5, 0, 0, 0.25));
    EXPECT_EQ(diag, m2(2, 0, 0, 4));
    // The determinant is 3 * 5 - 1 * (-2) = 17, so an inverse exists.
    const m2 general(3, 1, -2, 5);
    expect_matrix_near(general * general.inv(), m2::identity());
    EXPECT_EQ(refusal_condition(m2(1, 2, 2, 4)), "d");
    EXPECT_EQ(refusal_condition(m2()), "d");
}

TEST(MatrixInverse, ThreeByThree)
{
    using m3 = mat_t<3, 3, double>;
    const double c = std::cos(0.7), s = std::sin(0.7);
    const m3 rot(c, -s, 0, s, c, 0, 0, 0, 1);
    expect_matrix_near(rot.inv(), m3(c, s, 0, -s, c, 0, 0, 0, 1));
    const m3 general(2, 1, 0, -1, 3, 4, 0.5, 0, 1);
    expect_matrix_near(general.inv() * general, m3::identity());
    expect_matrix_near(general * general.inv(), m3::identity());
    // Rows one and three are equal; in the next case row two is twice row one. Both determinants
    // are zero.
    EXPECT_EQ(refusal_condition(m3(1, 2, 3, 4, 5, 6, 1, 2, 3)), "determinant");
    EXPECT_EQ(refusal_condition(m3(1, 2, 3, 2, 4, 6, 0, 0, 1)), "determinant");
}

// Running programs: the meaning of every operation, truth values, NaNs, the
// noise behind rand() to the last digit and the lookup behind tex().

#include "quill/amf_format/Expression.h"
#include "quill/amf_format/Texture.h"
#include "quill/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

using quill::AMFExpression;

// A fresh, empty map on each call, so no test sees another's textures.
quill::Ref<quill::AMFTextures> no_textures() { return quill::make_ref<quill::AMFTextures>(); }

// Compiles and runs a formula in one go, with u, v and w at zero. The temporary texture map lives
// until evaluate has returned.
double eval(const char* text, double x = 0, double y = 0, double z = 0)
{
    return AMFExpression(std::string(text)).evaluate(x, y, z, 0, 0, 0, *no_textures());
}

struct EvalCase
{
    const char* text;
    // Only x varies between cases; the test fixes y at 2 and z at 3.
    double x;
    double expected;  // NaN: the result is a NaN
};

class EvaluateTable : public testing::TestWithParam<EvalCase>
{
};

TEST_P(EvaluateTable, GivesTheOperationsResult)
{
    const EvalCase& c = GetParam();
    const double r = eval(c.text, c.x, 2, 3);
    // A NaN is unequal even to itself, so it needs its own check. The other results are compared
    // exactly, without a tolerance.
    if (std::isnan(c.expected)) {
        EXPECT_TRUE(std::isnan(r)) << c.text << " gave " << r;
    } else {
        EXPECT_EQ(r, c.expected) << c.text;
    }
}

const double NaN = std::nan("");

// Some results differ from common habits. Minus binds tighter than the power, so -2^2 is 4, while
// 2^3^2 groups from the right as 2^9 = 512. A NaN counts as true, so "2 and 0/0" is 1. max and min
// keep their first argument unless the second compares better, which a NaN never does: max(0/0, 1)
// is a NaN but max(1, 0/0) is 1. mod takes the sign of its first argument.
INSTANTIATE_TEST_SUITE_P(
    Formulas, EvaluateTable,
    testing::Values(
        EvalCase{"x*0.5+0.25", 1, 0.75}, EvalCase{"x>0.5", 1, 1}, EvalCase{"x>0.5", 0.5, 0}, EvalCase{"!0", 0, 1},
        EvalCase{"!2", 0, 0}, EvalCase{"!(0/0)", 0, 0}, EvalCase{"0/0 or 0", 0, 1}, EvalCase{"0/0 = 0/0", 0, 0},
        EvalCase{"0/0 != 0/0", 0, 1}, EvalCase{"0 = -0", 0, 1}, EvalCase{"!(-0)", 0, 1},
        EvalCase{"max(0/0, 1)", 0, NaN}, EvalCase{"max(1, 0/0)", 0, 1}, EvalCase{"min(2, 2)", 0, 2},
        EvalCase{"min(1, 0/0)", 0, 1}, EvalCase{"mod(-7, 3)", 0, -1}, EvalCase{"mod(7, 0)", 0, NaN},
        EvalCase{"-2^2", 0, 4}, EvalCase{"2^3^2", 0, 512}, EvalCase{"1/0 > 1e308", 0, 1},
        EvalCase{"0/0 < 1", 0, 0}, EvalCase{"0/0 >= 0/0", 0, 0}, EvalCase{"1 xor 1", 0, 0},
        EvalCase{"1 xor 0", 0, 1}, EvalCase{"2 and 0/0", 0, 1}, EvalCase{"x and 0", 1, 0},
        EvalCase{"abs(-x)", 3, 3}, EvalCase{"floor(-x)", 1.5, -2}, EvalCase{"ceil(x)", 1.5, 2},
        EvalCase{"sqrt(-1)", 0, NaN}, EvalCase{"ln(exp(x))", 2, 2}, EvalCase{"log10(1000)", 0, 3},
        EvalCase{"x+y*z", 1, 7}, EvalCase{"x-y-z", 10, 5}, EvalCase{"7", 100, 7}));

TEST(ExpressionEvaluation, APositionLeavesUVAndWAtZero)
{
    const auto textures = no_textures();
    auto texture = quill::make_ref<quill::AMFTexture>(1, 2, 1, 1, "grayscale", false);
    // Two texels of one byte each. With u at 0 the lookup reads the first, 0x40, which gives 64 /
    // 255.
    texture->data = std::string("\x40\xff", 2);
    textures->emplace(1, texture);
    const AMFExpression e{std::string("tex(1,u,v) + x + u + w")};
    // If x were also passed as u, the sum would gain another 0.5 and the lookup could land on the
    // second texel.
    EXPECT_DOUBLE_EQ(e.evaluate(quill::Vector<double, 3>(0.5, 7, 8), *textures), 0x40 / 255.0 + 0.5);
}

TEST(ExpressionEvaluation, TexRoundsItsIdAndAMissingIdIsAKeyError)
{
    const auto textures = no_textures();
    auto one = quill::make_ref<quill::AMFTexture>(1, 1, 1, 1, "grayscale", false);
    one->data = std::string(1, '\xff');
    textures->emplace(1, one);
    const AMFExpression e{std::string("tex(x,0,0)")};
    EXPECT_EQ(e.evaluate(0.6, 0, 0, 0, 0, 0, *textures), 1.0);  // 0.6 + 0.5 truncates to 1
    EXPECT_EQ(e.evaluate(1.4, 0, 0, 0, 0, 0, *textures), 1.0);
    try {
        e.evaluate(7, 0, 0, 0, 0, 0, *textures);
        FAIL() << "tex() of a missing id evaluated";
    } catch (const quill::KeyError& error) {
        EXPECT_STREQ(error.what(), "tex() references unknown texture id 7");
    }
    // -1.7 + 0.5 = -1.2, which truncates to -1. A plain -0.7 would give -0.2 and so id 0.
    EXPECT_THROW(e.evaluate(-0.7 - 1, 0, 0, 0, 0, 0, *textures), quill::KeyError);  // rounds to -1
    // Converting a NaN to an integer is undefined in C++, so it has to be caught before the
    // lookup.
    EXPECT_THROW(e.evaluate(NaN, 0, 0, 0, 0, 0, *textures), quill::KeyError);        // no id at all
}

TEST(HashNoise, ReferenceValuesToTheLastDigit)
{
    EXPECT_EQ(quill::amf::hash_noise(0, 0, 0, 0), 0.5460535223935855);
    EXPECT_EQ(quill::amf::hash_noise(1, 2, 0, 0), 0.15061996997115668);
    EXPECT_EQ(quill::amf::hash_noise(1, 2, 3, 0), 0.5671360358984991);
    EXPECT_EQ(quill::amf::hash_noise(1, 2, 3, 1), 0.2883554143571191);
    EXPECT_EQ(quill::amf::hash_noise(1, 2, 3, -9), 0.46637043949830587);
    // Low step counts meet a floor: -9 and -100 give the same value.
    EXPECT_EQ(quill::amf::hash_noise(1, 2, 3, -100), 0.46637043949830587);
    // Through the language: rand's step count is d + 0.5 truncated.
    EXPECT_EQ(eval("rand(0,0)"), 0.5460535223935855);
    EXPECT_EQ(eval("rand(1,2,3)"), 0.5671360358984991);
    // 0.5 + 0.5 truncates to one step, the same value as the direct call with 1 above. 0.4 + 0.5 =
    // 0.9 truncates to none.
    EXPECT_EQ(eval("rand(1,2,3,0.5)"), 0.2883554143571191);
    EXPECT_EQ(eval("rand(1,2,3,0.4)"), eval("rand(1,2,3)"));
}

TEST(HashNoise, PointsThatRoundToTheSameSinglePrecisionValuesShareTheirNoise)
{
    const double a = 0.1;
    const double b = std::nextafter(0.1, 1.0);  // same float, different double
    ASSERT_NE(a, b);
    EXPECT_EQ(quill::amf::hash_noise(a, 2, 3, 0), quill::amf::hash_noise(b, 2, 3, 0));
    // A difference of 1e-7 is well above the spacing of floats near 0.1, so these two stay apart
    // and get different noise.
    EXPECT_NE(quill::amf::hash_noise(0.1, 2, 3, 0), quill::amf::hash_noise(0.1000001, 2, 3, 0));
}

// The generator run step by step as defined, to check the many-step path.
double noise_by_steps(double a, double b, double c, long long k)
{
    // The noise starts from the bit pattern of the single-precision value. memcpy reads those bits
    // without breaking the aliasing rules.
    auto bits = [](double v) {
        const float f = static_cast<float>(v);
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    // Unsigned arithmetic wraps at 32 bits by definition, and the mask then clears the top bit.
    auto L = [](uint32_t t) { return (t * 1664525u + 1013904223u) & 0x7FFFFFFFu; };
    const uint32_t A = L(bits(a)), B = L(bits(b)), C = L(bits(c));
    // The order of these lines matters, as each value feeds the next; the three states end up
    // depending on all three coordinates.
    const uint32_t e = L(C ^ A), f = L(B ^ e), d = L(C ^ f);
    uint32_t s1 = L(d ^ e), s2 = L(f ^ s1), s3 = L(d ^ s2);
    for (long long i = 0; i < k; ++i) {
        // Each update is made of shifts, masks and xor only, so it is linear in the bits. That is
        // why many steps can be combined into one jump instead of being run singly.
        s1 = ((s1 & 0xFFFFFFFEu) << 12) ^ (((s1 << 13) ^ s1) >> 19);
        s2 = ((s2 & 0xFFFFFFF8u) << 4) ^ (((s2 << 2) ^ s2) >> 25);
        s3 = ((s3 & 0xFFFFFFF0u) << 17) ^ (((s3 << 3) ^ s3) >> 11);
    }
    // The divisor is the largest 32-bit value, so the result lies between 0 and 1 with both ends
    // possible.
    return (s1 ^ s2 ^ s3) / 4294967295.0;
}

TEST(HashNoise, LargeStepCountsGiveTheSameValuesAsSteppingAndStayCheap)
{
    // With the ten extra steps, the first three counts come to 4095, 4096 and 4097, on either side
    // of a power of two. The larger ones go far beyond it.
    for (const int steps : {4085, 4086, 4087, 10000, 123457}) {
        EXPECT_EQ(quill::amf::hash_noise(0.25, -3, 7, steps), noise_by_steps(0.25, -3, 7, steps + 10)) << steps;
    }
    // A step count from a formula such as rand(x,y,z,1e9) returns at once.
    const double far = quill::amf::hash_noise(1, 2, 3, 2147483647);
    EXPECT_GE(far, 0.0);
    EXPECT_LE(far, 1.0);
    EXPECT_EQ(eval("rand(1,2,3,1e30)"), far);  // beyond the range: its nearest end
    EXPECT_EQ(eval("rand(1,2,3,0/0)"), eval("rand(1,2,3)"));  // NaN: step count 0
}

}  // namespace

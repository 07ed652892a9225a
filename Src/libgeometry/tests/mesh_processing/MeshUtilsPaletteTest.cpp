// Face-group colour palette, HSV conversion and the mass-property subexpressions.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "mesh_processing/MeshUtils.h"
#include "platform/LegacyRandom.h"

namespace {

using Colors = std::vector<Wm4::Vector4f>;

// Compares all four channels, alpha included. The checks are non-fatal, so one call can report
// several wrong channels, and a tolerance of 0 demands exact equality.
void ExpectColor(const Wm4::Vector4f& expected, const Wm4::Vector4f& actual, float fTolerance = 1e-6f)
{
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(expected[i], actual[i], fTolerance) << "channel " << i;
    }
}

TEST(MeshUtilsPalette, StartsFromTheLegacyGeneratorsFirstValue)
{
    // Pins the seed and its first value. The palette test below starts its hue from the same 6558
    // / 32767, so a changed generator fails here as well as there.
    xgm::LegacyRandom random(66600049u);
    EXPECT_EQ(6558, random.Next());
    EXPECT_FLOAT_EQ(0.20014039f, 6558.0f / 32767.0f);
}

TEST(MeshUtilsPalette, FirstColoursAreTheGoldenRatioWalk)
{
    Colors vColors;
    MeshUtils::GenerateColorPalette(vColors, 3);
    ASSERT_EQ(3u, vColors.size());
    // The hue steps before it is used: 0.20014 + 0.618034 = 0.81817, or 294.5 degrees. That lies
    // between blue and magenta, so blue holds the value 0.9, green the minimum 0.54, and red is
    // 0.867. The next sum, 1.43621, wraps to 0.43621, or 157.0 degrees.
    ExpectColor(Wm4::Vector4f(0.867f, 0.540f, 0.900f, 1.0f), vColors[0], 1e-3f);
    ExpectColor(Wm4::Vector4f(0.540f, 0.900f, 0.762f, 1.0f), vColors[1], 1e-3f);
    ExpectColor(Wm4::Vector4f(0.900f, 0.657f, 0.540f, 1.0f), vColors[2], 1e-3f);

    // Entry k is the HSV colour of hue fmod(h0 + k * step) computed step by
    // step in single precision.
    float fHue = 6558.0f / 32767.0f;
    Colors v53;
    MeshUtils::GenerateColorPalette(v53, 53);
    ASSERT_EQ(53u, v53.size());
    for (const Wm4::Vector4f& c : v53) {
        // Tolerance 0 works only if this repeats the same float operations in the same order. A
        // closed form such as h0 + k * step would round differently.
        fHue = std::fmod(fHue + 0.618034f, 1.0f);
        ExpectColor(MeshUtils::HSVToRGB(fHue * 360.0f, 0.4f, 0.9f), c, 0.0f);
        // Pastel: value 0.9, saturation 0.4 put every channel in [0.54, 0.9].
        for (int i = 0; i < 3; ++i) {
            // The smallest channel of an HSV colour is value * (1 - saturation) = 0.9 * 0.6 =
            // 0.54, and the largest is the value itself.
            EXPECT_GE(c[i], 0.54f - 1e-6f);
            EXPECT_LE(c[i], 0.9f + 1e-6f);
        }
    }
}

TEST(MeshUtilsPalette, PaletteDependsOnlyOnTheCountAndAppends)
{
    // One list starts empty and the other holds an entry, so equal colours at i and i + 1 show
    // that existing content is kept and does not influence the new colours.
    Colors vA, vB = {Wm4::Vector4f(0, 0, 0, 0)};
    MeshUtils::GenerateColorPalette(vA, 7);
    MeshUtils::GenerateColorPalette(vB, 7);
    ASSERT_EQ(8u, vB.size());
    for (size_t i = 0; i < vA.size(); ++i) {
        EXPECT_EQ(vA[i], vB[i + 1]);
    }
    Colors vNone;
    MeshUtils::GenerateColorPalette(vNone, 0);
    // A negative count adds nothing, just like zero.
    MeshUtils::GenerateColorPalette(vNone, -3);
    EXPECT_TRUE(vNone.empty());
}

TEST(MeshUtilsPalette, HSVToRGBSectors)
{
    struct Case
    {
        float h, s, v;
        Wm4::Vector4f expected;
    };
    // Multiples of 60 sit on sector borders, and the odd multiples of 30 sit mid-sector, where one
    // channel is halfway. Saturation 0 gives grey whatever the hue. A value of 2 with saturation
    // 0.5 would give channels 2, 1 and 1, so clamping turns it white. A NaN hue must still give a
    // defined colour, the red of hue 0.
    const std::vector<Case> vCases = {
        {0, 0.4f, 0.9f, {0.9f, 0.54f, 0.54f, 1}},
        {360, 0.4f, 0.9f, {0.9f, 0.54f, 0.54f, 1}},
        {720, 0.4f, 0.9f, {0.9f, 0.54f, 0.54f, 1}},  // 360 or more counts as 0
        {120, 1, 1, {0, 1, 0, 1}},
        {60, 1, 1, {1, 1, 0, 1}},
        {180, 1, 1, {0, 1, 1, 1}},
        {240, 1, 1, {0, 0, 1, 1}},
        {300, 1, 1, {1, 0, 1, 1}},
        {30, 1, 1, {1, 0.5f, 0, 1}},
        {90, 1, 1, {0.5f, 1, 0, 1}},
        {150, 1, 1, {0, 1, 0.5f, 1}},
        {210, 1, 1, {0, 0.5f, 1, 1}},
        {270, 1, 1, {0.5f, 0, 1, 1}},
        {330, 1, 1, {1, 0, 0.5f, 1}},
        {200, 0, 0.25f, {0.25f, 0.25f, 0.25f, 1}},
        {0, 0.5f, 2.0f, {1, 1, 1, 1}},    // channels clamped
        {-120, 1, 1, {0, 0, 1, 1}},       // negative hues wrap
        {-360, 1, 1, {1, 0, 0, 1}},
        {359.99997f, 1, 1, {1, 0, 0, 1}},  // rounds into sector 6: hue 0 again
        {std::numeric_limits<float>::quiet_NaN(), 1, 1, {1, 0, 0, 1}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(::testing::Message() << "hue " << c.h);
        ExpectColor(c.expected, MeshUtils::HSVToRGB(c.h, c.s, c.v), 1e-5f);
    }
}

TEST(MeshUtilsPalette, MassPropertySubexpressions)
{
    double f1 = 0, f2 = 0, f3 = 0, g0 = 0, g1 = 0, g2 = 0;
    // By hand: f1 = 1 + 2 + 3, f2 = 1 + 2 + 3 + 4 + 6 + 9 = 25, and g0 = 1 * 1 + 1 * 6 + 25 = 32.
    MeshUtils::MassPropertySubexpressions(1, 2, 3, f1, f2, f3, g0, g1, g2);
    EXPECT_EQ(6.0, f1);
    EXPECT_EQ(25.0, f2);
    EXPECT_EQ(90.0, f3);
    EXPECT_EQ(32.0, g0);
    EXPECT_EQ(41.0, g1);
    EXPECT_EQ(52.0, g2);

    // The terms are the complete homogeneous polynomials of degree 1, 2, 3
    // (and g_i = w_i^2 + w_i f1 + f2), symmetric in the three inputs.
    std::mt19937 random(3);
    std::uniform_real_distribution<double> coordinate(-2.0, 2.0);
    for (int nTrial = 0; nTrial < 20; ++nTrial) {
        const double w[3] = {coordinate(random), coordinate(random), coordinate(random)};
        MeshUtils::MassPropertySubexpressions(w[0], w[1], w[2], f1, f2, f3, g0, g1, g2);
        double e1 = 0, e2 = 0, e3 = 0;
        for (int i = 0; i < 3; ++i) {
            e1 += w[i];
            // Starting j at i and k at j takes each product once regardless of factor order, which
            // gives 3, 6 and 10 terms for the three degrees.
            for (int j = i; j < 3; ++j) {
                e2 += w[i] * w[j];
                for (int k = j; k < 3; ++k) {
                    e3 += w[i] * w[j] * w[k];
                }
            }
        }
        EXPECT_NEAR(e1, f1, 1e-12);
        EXPECT_NEAR(e2, f2, 1e-12);
        EXPECT_NEAR(e3, f3, 1e-12);
        const double g[3] = {g0, g1, g2};
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(w[i] * w[i] + w[i] * e1 + e2, g[i], 1e-12);
        }
    }
}

}  // namespace

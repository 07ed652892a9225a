/*
 * Generates display colours by stepping a hue and converting it from HSV, and evaluates the
 * polynomial terms used for mass-property integrals; the two parts share nothing.
 */
#include "mesh_processing/MeshUtilsPalette.h"

#include <cmath>

#include "platform/LegacyRandom.h"

namespace {

// Seed of the palette's start hue; with the legacy generator its first value
// is 6558, so the first hue step starts from 6558 / 32767.
constexpr uint32_t PaletteSeed = 66600049u;
// Golden-ratio conjugate: consecutive hues land far apart and never repeat.
constexpr float HueStep = 0.618034f;
constexpr float PaletteSaturation = 0.4f;
constexpr float PaletteValue = 0.9f;

float Clamp01(float f)
{
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

}  // namespace

namespace MeshUtils {

void GenerateColorPalette(std::vector<Wm4::Vector4f>& vColors, int nCount)
{
    xgm::LegacyRandom random(PaletteSeed);
    float fHue = static_cast<float>(random.Next()) / static_cast<float>(xgm::LegacyRandom::Max);
    for (int i = 0; i < nCount; ++i) {
        // The start hue, about 0.2001, is not itself emitted: the first colour has hue 0.8182
        // (294.5 degrees), and the next wraps from 1.4362 to 0.4362 (157 degrees).
        fHue = std::fmod(fHue + HueStep, 1.0f);
        vColors.push_back(HSVToRGB(fHue * 360.0f, PaletteSaturation, PaletteValue));
    }
}

Wm4::Vector4f HSVToRGB(float fHue, float fSaturation, float fValue)
{
    if (!std::isfinite(fHue) || fHue >= 360.0f) {
        fHue = 0.0f;
    } else if (fHue < 0.0f) {
        fHue = std::fmod(fHue, 360.0f) + 360.0f;
        if (fHue >= 360.0f) {
            fHue = 0.0f;
        }
    }
    const float a = static_cast<float>(static_cast<double>(fHue) / 60.0);
    int nSector = static_cast<int>(a);
    // Taken before sector 6 is folded back to 0, so that a = 6 gives f = 0. Hue 210 has a = 3.5,
    // so sector 3 with f = 0.5, which at saturation 0.4 and value 0.9 yields (0.54, 0.72, 0.9).
    const float f = a - static_cast<float>(nSector);
    // Just below 360 the division can round up to 6: that is hue 0 again.
    if (nSector >= 6) {
        nSector = 0;
    }
    const float s = fSaturation;
    const float v = fValue;
    const float p = v * (1.0f - s);
    const float q = v * (1.0f - f * s);
    const float t = v * (1.0f - (1.0f - f) * s);

    float r = v, g = t, b = p;
    switch (nSector) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
    }
    return Wm4::Vector4f(Clamp01(r), Clamp01(g), Clamp01(b), 1.0f);
}

// Corners 1, 2, 3 give f1 = 6, f2 = 7 + 3 * 6 = 25, f3 = 15 + 3 * 25 = 90 and g0, g1, g2 = 32, 41,
// 52. No output may alias an input, as f1 is written before the inputs are last read.
void MassPropertySubexpressions(const double& w0, const double& w1, const double& w2, double& f1, double& f2,
                                double& f3, double& g0, double& g1, double& g2)
{
    const double s = w0 + w1;
    f1 = s + w2;
    const double w0sq = w0 * w0;
    const double m = w0sq + w1 * s;
    f2 = m + w2 * f1;
    f3 = (w0 * w0sq + w1 * m) + w2 * f2;
    g0 = (w0 + f1) * w0 + f2;
    g1 = (w1 + f1) * w1 + f2;
    g2 = (w2 + f1) * w2 + f2;
}

}  // namespace MeshUtils

/*
 * Turns triangle shape, curvature, position or normal into colours without keeping any state. The
 * measuring functions AspectRatio and CornerAngles yield numbers, which the matching colour
 * functions map to a weight and hand to Blend; position and normal go straight into the colour
 * channels. Degenerate input is dealt with at the step where it would otherwise spoil the result.
 */
#include "libgui/renderers/analysis/MeshQueryColorMaps.h"

#include <algorithm>
#include <cmath>

namespace fc {
namespace MeshQueryColors {

const Wm4::Vector4f White(0.97f, 0.97f, 0.97f, 1.0f);
const Wm4::Vector4f Red(0.83f, 0.07f, 0.07f, 1.0f);
const Wm4::Vector4f Magenta(0.82353f, 0.0f, 0.82353f, 1.0f);
const Wm4::Vector4f Yellow(0.87451f, 0.87451f, 0.164706f, 1.0f);
const Wm4::Vector4f Green(0.058824f, 0.52549f, 0.082353f, 1.0f);
const Wm4::Vector4f LightBlue(0.6f, 0.6588f, 0.9255f, 1.0f);
const Wm4::Vector4f Orange(0.87451f, 0.486275f, 0.0f, 1.0f);

namespace {

// The argument order matters: std::max(0.0, t) returns 0 for a NaN, and infinities end at 0 or 1.
float Clamp01(double t) { return static_cast<float>(std::min(1.0, std::max(0.0, t))); }

}  // namespace

Wm4::Vector4f Blend(const Wm4::Vector4f& a, const Wm4::Vector4f& b, float t)
{
    return Wm4::Vector4f((1.0f - t) * a[0] + t * b[0], (1.0f - t) * a[1] + t * b[1], (1.0f - t) * a[2] + t * b[2],
                         1.0f);
}

double AspectRatio(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, const Wm4::Vector3f& p2)
{
    auto len = [](const Wm4::Vector3f& u, const Wm4::Vector3f& v) {
        const double dx = double(u[0]) - v[0], dy = double(u[1]) - v[1], dz = double(u[2]) - v[2];
        return std::sqrt(dx * dx + dy * dy + dz * dz);
    };
    const double a = len(p0, p1), b = len(p1, p2), c = len(p2, p0);
    const double s = 0.5 * (a + b + c);
    // An equilateral triangle gives 1, and sides 3, 4, 5 give 60 / 48 = 1.25. Collinear corners
    // make a factor of the divisor zero.
    return a * b * c / (8.0 * (s - a) * (s - b) * (s - c));
}

Wm4::Vector4f AspectRatioColor(double q, float fMaxAspectRatio)
{
    // A degenerate triangle gives an infinite or undefined q: the worst colour.
    if (!(q == q)) {
        return Red;
    }
    // With a maximum of 3, q = 1.25 gives a weight of 0.125, still nearly white. An infinite q
    // clamps to 1 and so is red as well. The maximum must be above 1.
    return Blend(White, Red, Clamp01((q - 1.0) / (double(fMaxAspectRatio) - 1.0)));
}

void CornerAngles(const Wm4::Vector3f& p0, const Wm4::Vector3f& p1, const Wm4::Vector3f& p2, float vAngles[3])
{
    const Wm4::Vector3f p[3] = {p0, p1, p2};
    for (int i = 0; i < 3; ++i) {
        Wm4::Vector3f a = p[(i + 2) % 3] - p[i];
        Wm4::Vector3f b = p[(i + 1) % 3] - p[i];
        a.Normalize();
        b.Normalize();
        // Rounding can push the dot product of two unit vectors slightly past 1, where acos would
        // return NaN, hence the clamp.
        vAngles[i] = static_cast<float>(std::acos(std::min(1.0, std::max(-1.0, double(a.Dot(b))))) * 180.0 / M_PI);
    }
}

Wm4::Vector4f InteriorAngleColor(float amin, float amax, float lo, float hi)
{
    // Written as negations so that an angle exactly on its threshold counts as past it.
    const bool bSmall = !(amin > lo);
    const bool bLarge = !(amax < hi);
    if (!bSmall && !bLarge) {
        return White;
    }
    // For hi = 165, an angle of 172.5 gives 0.5 + 0.5 * 7.5 / 15 = 0.75. The weight is 1 at the
    // threshold and 0.5 at 180.
    const float fLarge = 0.5f + 0.5f * (180.0f - amax) / (180.0f - hi);
    const float fSmall = 0.5f + 0.5f * amin / lo;
    if (!bSmall) {
        return Blend(White, Magenta, fLarge);
    }
    if (!bLarge) {
        return Blend(White, Red, fSmall);
    }
    // When both extremes are out of range, red wins over magenta, with the stronger of the two
    // weights.
    return Blend(White, Red, std::max(fSmall, fLarge));
}

Wm4::Vector4f CurvatureColor(double k, double lo, double hi)
{
    // For lo = 1 and hi = 3, k = -2 gives t = 0.5, which is pure yellow; k = 1.5 gives 0.25,
    // halfway from white to green. The two limits must differ.
    const double t = Clamp01((std::fabs(k) - lo) / (hi - lo));
    const Wm4::Vector4f& S = White;
    const Wm4::Vector4f& C = k < 0.0 ? Yellow : Green;
    const Wm4::Vector4f& E = k < 0.0 ? Red : LightBlue;
    if (t < 0.5) {
        return Blend(S, C, static_cast<float>(2.0 * t));
    }
    return Blend(C, E, static_cast<float>(2.0 * (t - 0.5)));
}

Wm4::Vector4f PositionColor(const Wm4::Vector3f& p, const Wm4::AxisAlignedBox3f& box)
{
    Wm4::Vector4f c(0.5f, 0.5f, 0.5f, 1.0f);
    for (int k = 0; k < 3; ++k) {
        const double fExtent = double(box.Max[k]) - double(box.Min[k]);
        // A box from 2 to 6 maps 3 to 0.25. An inverted or infinite extent keeps the 0.5 as well.
        if (fExtent > 0.0 && std::isfinite(fExtent)) {
            c[k] = Clamp01((double(p[k]) - box.Min[k]) / fExtent);
        }
    }
    return c;
}

Wm4::Vector4f NormalColor(const Wm4::Vector3f& n)
{
    // Opposite normals share a colour: (0, 0, 1) and (0, 0, -1) are both blue.
    return Wm4::Vector4f(std::fabs(n[0]), std::fabs(n[1]), std::fabs(n[2]), 1.0f);
}

}  // namespace MeshQueryColors
}  // namespace fc

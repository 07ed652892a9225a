/*
 * Evaluates a colour as four independent channel expressions, and converts and composites plain
 * RGBA vectors. Alpha comes last and colours are not premultiplied by it. Nothing here clamps, so
 * values outside 0..1 pass on to the next step.
 */
#include "quill/amf_format/Color.h"

#include <cmath>
#include <cstdint>

namespace quill {

AMFColor::AMFColor(const OVec<unsigned char, 4>& c) : r(c[0] / 255.0), g(c[1] / 255.0), b(c[2] / 255.0), a(c[3] / 255.0)
{
}

Vector<double, 4> AMFColor::evaluate(const Vector<double, 3>& point, const AMFTextures& textures) const
{
    return evaluate(point[0], point[1], point[2], 0.0, 0.0, 0.0, textures);
}

Vector<double, 4> AMFColor::evaluate(double x, double y, double z, double u, double v, double w,
                                     const AMFTextures& textures) const
{
    return Vector<double, 4>(r.evaluate(x, y, z, u, v, w, textures), g.evaluate(x, y, z, u, v, w, textures),
                             b.evaluate(x, y, z, u, v, w, textures), a.evaluate(x, y, z, u, v, w, textures));
}

Vector<double, 4> AMFColor::blend(const Vector<double, 4>& under, const Vector<double, 4>& over)
{
    const double au = under[3];
    const double ao = over[3];
    // The uncovered shares multiply: alphas 0.5 and 0.5 give 1 - 0.5 * 0.5 = 0.75. Zero is handled
    // apart because the colours below are divided by this value.
    const double alpha = 1 - (1 - au) * (1 - ao);
    if (alpha == 0) {
        return Vector<double, 4>(0.0, 0.0, 0.0, 0.0);
    }
    Vector<double, 4> out;
    for (int i = 0; i < 3; ++i) {
        out[i] = (au * under[i] * (1 - ao) + ao * over[i]) / alpha;
    }
    out[3] = alpha;
    return out;
}

Vector<double, 4> AMFColor::from_color(const OVec<unsigned char, 4>& c)
{
    const double scale = 0.00392156862745098;
    return Vector<double, 4>(c[0] * scale, c[1] * scale, c[2] * scale, c[3] * scale);
}

OVec<unsigned char, 4> AMFColor::to_color(const Vector<double, 4>& c)
{
    OVec<unsigned char, 4> out;
    for (int i = 0; i < 4; ++i) {
        const double scaled = c[i] * 255;
        // Truncation to a 64-bit integer, low byte kept; values the integer
        // cannot hold (NaN, beyond +-2^63) give 0 rather than an undefined
        // conversion.
        const bool representable = std::fabs(scaled) < 9.2e18;
        const int64_t whole = representable ? static_cast<int64_t>(scaled) : 0;
        // The step through uint64_t makes negative values wrap in a defined way: -0.01 scales to
        // -2.55, truncates to -2 and ends as 254, while 1.01 becomes 257 and then 1.
        out[i] = static_cast<unsigned char>(static_cast<uint64_t>(whole) & 0xFFu);
    }
    return out;
}

}  // namespace quill

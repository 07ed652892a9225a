/*
 * Checks texture sizes on construction and turns continuous coordinates into a blend of
 * neighbouring bytes. sample() scales the coordinates to the grid and reads through texel(), which
 * chooses between wrapping and zero and bounds the byte access, so sample() may ask for a
 * neighbour past the last texel.
 */
#include "quill/amf_format/Texture.h"

#include "quill/Error.h"
#include "quill/Format.h"

#include <cmath>

namespace quill {

QUILL_DEFINE_TYPE(AMFTexture, "quill::AMFTexture");
QUILL_DEFINE_TYPE(AMFTextures, "quill::AMFTextures");

AMFTexture::AMFTexture(int id_, int width_, int height_, int depth_, const std::string& type_, bool tiled_)
    : id(id_), width(width_), height(height_), depth(depth_), type(type_), tiled(tiled_)
{
    const int smallest = tiled ? 1 : 0;
    if (width < smallest || height < smallest || depth < smallest) {
        throw ValueError(format_helper("texture %d: a %s texture of %d x %d x %d texels", id, tiled ? "tiled" : "flat",
                                       width, height, depth));
    }
}

AMFTexture::AMFTexture(const AMFTexture& other) = default;

namespace {

// i modulo n, in 0..n-1 for negative i too.
inline int wrap(int i, int n)
{
    // The remainder takes the sign of i: -1 % 4 is -1, which becomes 3.
    const int r = i % n;
    return r < 0 ? r + n : r;
}

}  // namespace

double AMFTexture::texel(int x, int y, int z) const
{
    if (width <= 0 || height <= 0 || depth <= 0) {
        return 0.0;  // no texels (a tiled one cannot be made so, but the fields are open)
    }
    if (tiled) {
        x = wrap(x, width);
        y = wrap(y, height);
        z = wrap(z, depth);
    } else if (x < 0 || x >= width || y < 0 || y >= height || z < 0 || z >= depth) {
        return 0.0;
    }
    // Widened to size_t before multiplying, so large sizes do not overflow int. In a 4 x 3 x 1
    // texture, (1, 2, 0) is byte 1 + 4 * 2 = 9.
    const size_t at = static_cast<size_t>(x) + static_cast<size_t>(width) * (static_cast<size_t>(y) +
                                                                              static_cast<size_t>(height) * z);
    return at < data.size() ? static_cast<unsigned char>(data[at]) / 255.0 : 0.0;
}

double AMFTexture::sample(double u, double v, double w) const
{
    // NaN compares false with everything, so it would pass the range tests below and reach the
    // casts to int, which are undefined for it.
    if (!std::isfinite(u) || !std::isfinite(v) || !std::isfinite(w)) {
        return 0.0;
    }
    if (!tiled && (u < 0 || u > 1 || v < 0 || v > 1 || w < 0 || w > 1)) {
        return 0.0;
    }
    const double fu = (width - 1) * u;
    const double fv = (height - 1) * v;
    const double fw = (depth - 1) * w;
    // Tiled coordinates far out wrap; beyond the integers' range they have no
    // texel left to tell apart.
    constexpr double reach = 1e9;
    if (std::fabs(fu) > reach || std::fabs(fv) > reach || std::fabs(fw) > reach) {
        return 0.0;
    }
    // Width 5 and u = 0.375 give fu = 1.5: texels 1 and 2, half each. At u = 1 the next texel lies
    // outside an untiled grid but has weight 0.
    const int X = static_cast<int>(std::floor(fu));
    const int Y = static_cast<int>(std::floor(fv));
    const int Z = static_cast<int>(std::floor(fw));
    const double ax = fu - X;
    const double ay = fv - Y;
    const double az = depth < 2 ? 0.0 : fw - Z;
    double sum = 0.0;
    for (int k = 0; k < 2; ++k) {
        const double wz = k == 0 ? 1 - az : az;
        if (wz == 0.0) {
            continue;
        }
        for (int j = 0; j < 2; ++j) {
            const double wy = j == 0 ? 1 - ay : ay;
            for (int i = 0; i < 2; ++i) {
                const double wx = i == 0 ? 1 - ax : ax;
                sum += texel(X + i, Y + j, Z + k) * wx * wy * wz;
            }
        }
    }
    return sum;
}

}  // namespace quill

// Running AMF expression programs, and the noise and texture lookup behind
// rand() and tex().

#include "quill/amf_format/Expression.h"
#include "quill/amf_format/Texture.h"

#include "ExpressionWords.h"

#include "quill/Error.h"
#include "quill/Format.h"

#include <cmath>
#include <cstring>
#include <memory>

namespace quill {
namespace amf {

namespace {

inline double truth(bool b) { return b ? 1.0 : 0.0; }
inline bool is_true(double a) { return a != 0.0; }  // every NaN is true, -0 false

inline uint32_t lcg(uint32_t t) { return (t * 1664525u + 1013904223u) & 0x7FFFFFFFu; }

inline uint32_t float_bits(double a)
{
    const float f = static_cast<float>(a);
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

// The three components of the combined Tausworthe generator (taus88), one step.
inline uint32_t taus1(uint32_t s) { return ((s & 0xFFFFFFFEu) << 12) ^ (((s << 13) ^ s) >> 19); }
inline uint32_t taus2(uint32_t s) { return ((s & 0xFFFFFFF8u) << 4) ^ (((s << 2) ^ s) >> 25); }
inline uint32_t taus3(uint32_t s) { return ((s & 0xFFFFFFF0u) << 17) ^ (((s << 3) ^ s) >> 11); }

// Each component's step is linear over the bits, so many steps can be taken at
// once with powers of its 32x32 bit matrix: a step count from a formula such as
// rand(x,y,z,1e9) then costs a few thousand operations instead of a billion.
struct BitMatrix
{
    uint32_t column[32];  // column j: the image of bit j

    uint32_t apply(uint32_t s) const
    {
        uint32_t r = 0;
        for (int j = 0; j < 32; ++j) {
            if ((s >> j) & 1u) {
                r ^= column[j];
            }
        }
        return r;
    }

    BitMatrix after(const BitMatrix& first) const  // this * first
    {
        BitMatrix m;
        for (int j = 0; j < 32; ++j) {
            m.column[j] = apply(first.column[j]);
        }
        return m;
    }

    template <class Step>
    static BitMatrix of(Step step)
    {
        BitMatrix m;
        for (int j = 0; j < 32; ++j) {
            m.column[j] = step(1u << j);
        }
        return m;
    }
};

template <class Step>
uint32_t jump(uint32_t s, uint64_t steps, Step step)
{
    BitMatrix power = BitMatrix::of(step);
    for (; steps != 0; steps >>= 1) {
        if (steps & 1u) {
            s = power.apply(s);
        }
        if (steps > 1) {
            power = power.after(power);
        }
    }
    return s;
}

constexpr uint64_t steps_by_loop = 4096;

}  // namespace

double hash_noise(double a, double b, double c, int32_t steps)
{
    const uint32_t A = lcg(float_bits(a));
    const uint32_t B = lcg(float_bits(b));
    const uint32_t C = lcg(float_bits(c));
    const uint32_t e = lcg(C ^ A);
    const uint32_t f = lcg(B ^ e);
    const uint32_t d = lcg(C ^ f);
    uint32_t s1 = lcg(d ^ e);
    uint32_t s2 = lcg(f ^ s1);
    uint32_t s3 = lcg(d ^ s2);
    const uint64_t k = steps >= -9 ? static_cast<uint64_t>(static_cast<int64_t>(steps) + 10) : 1;
    if (k <= steps_by_loop) {
        for (uint64_t i = 0; i < k; ++i) {
            s1 = taus1(s1);
            s2 = taus2(s2);
            s3 = taus3(s3);
        }
    } else {
        s1 = jump(s1, k, taus1);
        s2 = jump(s2, k, taus2);
        s3 = jump(s3, k, taus3);
    }
    return static_cast<double>(s1 ^ s2 ^ s3) / 4294967295.0;
}

double texture_lookup(double id, double u, double v, double w, const AMFTextures& textures)
{
    const int32_t key = truncate_to_int32(id + 0.5);
    const auto found = textures.find(key);
    if (found == textures.end()) {
        throw KeyError(format_helper("tex() references unknown texture id %d", key));
    }
    return found->second->sample(u, v, w);
}

namespace {

// The stack lives in the evaluating call's frame; only a formula deeper than
// this (thousands of nested operands) takes one from the heap.
constexpr int32_t frame_stack = 256;

// Runs the program on the stack at `base`, which holds the program's stack
// need.
double run_on(const uint64_t* word, const uint64_t* end, double* base, const double (&in)[6],
              const AMFTextures& textures)
{
    double* top = base;  // one past the top value
    for (; word != end; ++word) {
        if (!is_op_word(*word)) {
            *top++ = constant_value(*word);
            continue;
        }
        const unsigned code = op_code(*word);
        if (code >= op_x) {
            *top++ = in[code - op_x];
            continue;
        }
        const int arity = op_arity[code];
        double* a = top - arity;  // the operands in written order: a[0], a[1], ...
        double r;
        switch (code) {
        case op_not: r = truth(!is_true(a[0])); break;
        case op_or: r = truth(is_true(a[0]) || is_true(a[1])); break;
        case op_xor: r = truth(is_true(a[0]) != is_true(a[1])); break;
        case op_and: r = truth(is_true(a[0]) && is_true(a[1])); break;
        case op_eq: r = truth(a[0] == a[1]); break;
        case op_ne: r = truth(!(a[0] == a[1])); break;
        case op_lt: r = truth(a[0] < a[1]); break;
        case op_le: r = truth(a[0] <= a[1]); break;
        case op_gt: r = truth(a[0] > a[1]); break;
        case op_ge: r = truth(a[0] >= a[1]); break;
        case op_add: r = a[0] + a[1]; break;
        case op_sub: r = a[0] - a[1]; break;
        case op_mul: r = a[0] * a[1]; break;
        case op_div: r = a[0] / a[1]; break;
        case op_pow: r = std::pow(a[0], a[1]); break;
        case op_neg: r = -a[0]; break;
        case op_mod: r = std::fmod(a[0], a[1]); break;
        case op_sin: r = std::sin(a[0]); break;
        case op_cos: r = std::cos(a[0]); break;
        case op_tan: r = std::tan(a[0]); break;
        case op_asin: r = std::asin(a[0]); break;
        case op_acos: r = std::acos(a[0]); break;
        case op_atan: r = std::atan(a[0]); break;
        case op_floor: r = std::floor(a[0]); break;
        case op_ceil: r = std::ceil(a[0]); break;
        case op_sqrt: r = std::sqrt(a[0]); break;
        case op_ln: r = std::log(a[0]); break;
        case op_log10: r = std::log10(a[0]); break;
        case op_exp: r = std::exp(a[0]); break;
        case op_abs: r = std::fabs(a[0]); break;
        case op_max: r = a[1] > a[0] ? a[1] : a[0]; break;
        case op_min: r = a[1] < a[0] ? a[1] : a[0]; break;
        case op_rand2: r = hash_noise(a[0], a[1], 0.0, 0); break;
        case op_rand3: r = hash_noise(a[0], a[1], a[2], 0); break;
        case op_rand4: r = hash_noise(a[0], a[1], a[2], truncate_to_int32(a[3] + 0.5)); break;
        case op_tex3: r = texture_lookup(a[0], a[1], a[2], 0.0, textures); break;
        case op_tex4: r = texture_lookup(a[0], a[1], a[2], a[3], textures); break;
        default: r = std::nan(""); break;  // not reached: constructors build known codes only
        }
        top = a;
        *top++ = r;
    }
    return top[-1];
}

double run(const std::vector<uint64_t>& program, int32_t stackSize, const double (&in)[6],
           const AMFTextures& textures)
{
    const uint64_t* begin = program.data();
    const uint64_t* end = begin + program.size();
    if (stackSize <= frame_stack) {
        double frame[frame_stack];
        return run_on(begin, end, frame, in, textures);
    }
    const std::unique_ptr<double[]> deep(new double[static_cast<size_t>(stackSize)]);
    return run_on(begin, end, deep.get(), in, textures);
}

}  // namespace
}  // namespace amf

double AMFExpression::evaluate(double x, double y, double z, double u, double v, double w,
                               const AMFTextures& textures) const
{
    const double in[6] = {x, y, z, u, v, w};
    return amf::run(program, stack_size, in, textures);
}

double AMFExpression::evaluate(const Vector<double, 3>& position, const AMFTextures& textures) const
{
    return evaluate(position[0], position[1], position[2], 0.0, 0.0, 0.0, textures);
}

}  // namespace quill

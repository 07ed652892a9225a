#pragma once
// The word format and operation table of quill::AMFExpression programs, shared
// by the compiler, the printer, the texture-offset copy and the evaluator.

#include <cstdint>
#include <cstring>

namespace quill {
namespace amf {

enum Op : uint16_t {
    op_not = 0,
    op_or,
    op_xor,
    op_and,
    op_eq,
    op_ne,
    op_lt,
    op_le,
    op_gt,
    op_ge,
    op_add,
    op_sub,
    op_mul,
    op_div,
    op_pow,
    op_neg,
    op_mod,
    op_sin,
    op_cos,
    op_tan,
    op_asin,
    op_acos,
    op_atan,
    op_floor,
    op_ceil,
    op_sqrt,
    op_ln,
    op_log10,
    op_exp,
    op_abs,
    op_max,
    op_min,
    op_rand2,
    op_rand3,
    op_rand4,
    op_tex3,
    op_tex4,
    op_x,
    op_y,
    op_z,
    op_u,
    op_v,
    op_w,
    op_count
};

constexpr uint64_t op_word_base = 0xFFF0000000000000ull;

inline bool is_op_word(uint64_t word) { return (word >> 52) == 0xFFFu; }
inline unsigned op_code(uint64_t word) { return static_cast<unsigned>(word & 0xFFFFu); }
inline uint64_t op_word(unsigned code) { return op_word_base + code; }

inline uint64_t constant_word(double value)
{
    uint64_t word;
    std::memcpy(&word, &value, sizeof word);
    return word;
}

inline double constant_value(uint64_t word)
{
    double value;
    std::memcpy(&value, &word, sizeof value);
    return value;
}

/// Operands of each operation code, 0 to op_count-1.
extern const int op_arity[op_count];

/// The stack need of a program: the largest prefix sum of the words' stack
/// effects (+1 for a constant, 1 - arity for an operation).
int32_t program_stack_size(const uint64_t* words, size_t count);

/// A double converted to a 32-bit integer by truncation toward zero, as the
/// language converts rand()'s step count and tex()'s id; a NaN gives 0 and a
/// value beyond the range its nearest end, so that every input has one result.
int32_t truncate_to_int32(double value);

}  // namespace amf
}  // namespace quill

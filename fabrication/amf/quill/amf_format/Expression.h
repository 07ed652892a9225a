#pragma once
// quill::AMFExpression: a colour channel or a composite weight of an AMF
// document, either a plain number or a formula such as "x*0.5+0.25" or
// "tex(1,u,v)". A formula is compiled once, when the value is built from text,
// into a postfix program of 64-bit words: a word whose twelve top bits are all
// set is an operation (0xFFF0000000000000 plus its code), any other word is a
// double constant with exactly that bit pattern. Running the program needs
// only a stack of `stack_size` values and allocates nothing.

#include "quill/Vector.h"
#include "quill/amf_format/ParseError.h"

#include <cstdint>
#include <string>
#include <vector>

namespace quill {

class AMFTextures;

class AMFExpression
{
public:
    /// The plain number `value`. The word format has no room for -infinity or
    /// a NaN with its sign bit set (their bit patterns are operation words):
    /// both throw quill::ValueError.
    AMFExpression(double value = 0);

    /// Compiles `text`; malformed text throws quill::ParseError
    /// "error in expression '<text>' <parser's message>".
    explicit AMFExpression(const std::string& text);

    AMFExpression(const AMFExpression& other) = default;
    AMFExpression& operator=(const AMFExpression& other) = default;

    /// Turns the value into the plain number `value` (the same values are
    /// refused as by the constructor).
    AMFExpression& operator=(double value);

    /// Runs the program at (x, y, z) with the further inputs (u, v, w);
    /// tex() samples the table. A tex() of an id the table lacks throws
    /// quill::KeyError "tex() references unknown texture id <id>".
    double evaluate(double x, double y, double z, double u, double v, double w, const AMFTextures& textures) const;
    /// The same at a position, with u, v and w 0.
    double evaluate(const Vector<double, 3>& position, const AMFTextures& textures) const;

    /// A copy whose every texture sample reads texture `offset` + its id, for
    /// merging one document's textures into another's under new ids:
    /// "tex(1,u,v)" becomes "tex(5+1,u,v)" with offset 5. Nested samples, the
    /// id included, are rewritten too.
    AMFExpression with_texture_offset(int offset) const;

    std::vector<uint64_t> program;
    int32_t stack_size = 1;
};

/// The expression as text of the formula language; constants keep six
/// significant digits.
std::string str(const AMFExpression& expression);

namespace amf {

/// Parses `text` (up to its first NUL byte) and appends its postfix program to
/// `expression.program`. A syntax error throws the message text as a
/// std::string; a scanner failure throws quill::ParseError
/// "expressing lexing failed: ...". Stray bytes are echoed to standard output.
void parse_expression(const std::string& text, AMFExpression& expression);

/// The noise behind rand(): a value in [0, 1] that depends only on the
/// single-precision values of a, b and c and on the step count.
double hash_noise(double a, double b, double c, int32_t steps);

/// The sample behind tex(): texture id + 0.5 (truncated) of the table at
/// (u, v, w); an id not in the table throws quill::KeyError.
double texture_lookup(double id, double u, double v, double w, const AMFTextures& textures);

}  // namespace amf
}  // namespace quill

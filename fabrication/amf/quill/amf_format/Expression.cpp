#include "quill/amf_format/Expression.h"

#include "ExpressionWords.h"

#include "quill/Debug.h"
#include "quill/Error.h"
#include "quill/Format.h"

#include <array>
#include <cmath>
#include <limits>

namespace quill {

ParseError::ParseError(const std::string& message) : std::runtime_error(message) {}

namespace amf {

const int op_arity[op_count] = {
    1, 2, 2, 2, 2, 2, 2, 2, 2, 2,  // not, or, xor, and, =, !=, <, <=, >, >=
    2, 2, 2, 2, 2, 1, 2,           // + - * / ^, negate, mod
    1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,  // sin .. abs
    2, 2, 2, 3, 4, 3, 4,           // max, min, rand of 2, 3, 4, tex of 3, 4
    0, 0, 0, 0, 0, 0,              // x y z u v w
};

int32_t program_stack_size(const uint64_t* words, size_t count)
{
    int64_t depth = 0;
    int64_t deepest = 0;
    for (size_t i = 0; i < count; ++i) {
        if (is_op_word(words[i])) {
            const unsigned code = op_code(words[i]);
            depth += 1 - (code < op_count ? op_arity[code] : 0);
        } else {
            ++depth;
        }
        deepest = std::max(deepest, depth);
    }
    return static_cast<int32_t>(std::min<int64_t>(deepest, std::numeric_limits<int32_t>::max()));
}

int32_t truncate_to_int32(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<int32_t>::min();
    }
    return static_cast<int32_t>(value);
}

namespace {

uint64_t checked_constant(double value)
{
    const uint64_t word = constant_word(value);
    if (is_op_word(word)) {
        // -infinity and NaNs with the sign bit set share their bit patterns
        // with operation words: stored, they would run as operations.
        throw ValueError(format_helper("an AMF expression cannot hold the constant %g", value));
    }
    return word;
}

// The operand trees of a program: for each word, the index of the root word
// of each of its operands (an operation has at most four). Built in one
// forward pass, so that printing and rewriting need no recursion however deep
// or long the formula is.
class OperandTrees
{
public:
    explicit OperandTrees(const std::vector<uint64_t>& program, const char* function)
        : m_operands(program.size())
    {
        std::vector<size_t> roots;  // the tree roots on the stack, in written order
        for (size_t i = 0; i < program.size(); ++i) {
            const int arity = arity_of(program[i], function);
            if (static_cast<int>(roots.size()) < arity) {
                QUILL_FATAL_ERROR(function, "an operation finds too few operands");
            }
            for (int k = 0; k < arity; ++k) {
                m_operands[i][k] = roots[roots.size() - arity + k];
            }
            roots.resize(roots.size() - arity);
            roots.push_back(i);
        }
        if (roots.size() != 1) {
            QUILL_FATAL_ERROR(function, "a program does not leave exactly one value");
        }
    }

    static int arity_of(uint64_t word, const char* function)
    {
        if (!is_op_word(word)) {
            return 0;
        }
        const unsigned code = op_code(word);
        if (code >= op_count) {
            QUILL_FATAL_ERROR(function, format_helper("unknown operation code %u", code));
        }
        return op_arity[code];
    }

    /// The index of operand k of word i.
    size_t operand(size_t i, int k) const { return m_operands[i][k]; }

private:
    std::vector<std::array<size_t, 4>> m_operands;
};

// One step of an explicit walk over the operand trees: visit a word's tree,
// or write a word (a literal one or one of the program's).
struct WalkStep
{
    enum Kind { visit, write } kind;
    size_t index;   // the word visited
    uint64_t word;  // the word written
};

// Printing: each operation's text and level, and the level above which an
// operand on each side is put in parentheses (-1: no such side; 99: never).
struct PrintForm
{
    const char* text;  // operator text, or the function's name
    int level;
    int leftLimit;
    int rightLimit;
};

const PrintForm& print_form(unsigned code)
{
    static const PrintForm forms[op_count] = {
        {"!", 10, -1, 99},     {" or ", 9, 9, 9},    {" xor ", 8, 8, 8},  {" and ", 7, 7, 7},
        {"=", 6, 6, 5},        {"!=", 6, 6, 5},      {"<", 6, 6, 5},      {"<=", 6, 6, 5},
        {">", 6, 6, 5},        {">=", 6, 6, 5},      {"+", 5, 5, 4},      {"-", 5, 5, 4},
        {"*", 4, 4, 3},        {"/", 4, 4, 3},       {"^", 3, 2, 3},      {"-", 2, -1, 2},
        {"mod", 0, 0, 0},      {"sin", 0, 0, 0},     {"cos", 0, 0, 0},    {"tan", 0, 0, 0},
        {"asin", 0, 0, 0},     {"acos", 0, 0, 0},    {"atan", 0, 0, 0},   {"floor", 0, 0, 0},
        {"ceil", 0, 0, 0},     {"sqrt", 0, 0, 0},    {"ln", 0, 0, 0},     {"log10", 0, 0, 0},
        {"exp", 0, 0, 0},      {"abs", 0, 0, 0},     {"max", 0, 0, 0},    {"min", 0, 0, 0},
        {"rand", 0, 0, 0},     {"rand", 0, 0, 0},    {"rand", 0, 0, 0},   {"tex", 0, 0, 0},
        {"tex", 0, 0, 0},      {"x", 0, 0, 0},       {"y", 0, 0, 0},      {"z", 0, 0, 0},
        {"u", 0, 0, 0},        {"v", 0, 0, 0},       {"w", 0, 0, 0},
    };
    return forms[code];
}

bool is_function(unsigned code) { return code >= op_mod && code <= op_tex4; }
bool is_variable(unsigned code) { return code >= op_x; }
bool is_prefix(unsigned code) { return code == op_not || code == op_neg; }

}  // namespace
}  // namespace amf

AMFExpression::AMFExpression(double value) : program{amf::checked_constant(value)}, stack_size(1) {}

AMFExpression::AMFExpression(const std::string& text) : stack_size(0)
{
    try {
        amf::parse_expression(text, *this);
    } catch (const std::string& message) {
        throw ParseError(format_helper("error in expression '%s' %s", text.c_str(), message.c_str()));
    }
    stack_size = amf::program_stack_size(program.data(), program.size());
}

AMFExpression& AMFExpression::operator=(double value)
{
    const uint64_t word = amf::checked_constant(value);
    program.assign(1, word);
    stack_size = 1;
    return *this;
}

AMFExpression AMFExpression::with_texture_offset(int offset) const
{
    using namespace amf;
    static const char* const function = "quill::AMFExpression::with_texture_offset";
    const OperandTrees trees(program, function);
    AMFExpression copy;
    copy.program.clear();
    copy.program.reserve(program.size() + 8);

    // The program in written order, each tex(id, ...) written as
    // tex(offset+id, ...): offset, the id's words, add, the coordinates, the
    // sample. Steps are pushed in reverse of the order they run.
    std::vector<WalkStep> steps{{WalkStep::visit, program.size() - 1, 0}};
    while (!steps.empty()) {
        const WalkStep step = steps.back();
        steps.pop_back();
        if (step.kind == WalkStep::write) {
            copy.program.push_back(step.word);
            continue;
        }
        const uint64_t word = program[step.index];
        const int arity = OperandTrees::arity_of(word, function);
        const bool sample = arity > 0 && (op_code(word) == op_tex3 || op_code(word) == op_tex4);
        steps.push_back({WalkStep::write, 0, word});
        for (int k = arity - 1; k >= (sample ? 1 : 0); --k) {
            steps.push_back({WalkStep::visit, trees.operand(step.index, k), 0});
        }
        if (sample) {
            steps.push_back({WalkStep::write, 0, op_word(op_add)});
            steps.push_back({WalkStep::visit, trees.operand(step.index, 0), 0});
            steps.push_back({WalkStep::write, 0, constant_word(static_cast<double>(offset))});
        }
    }
    copy.stack_size = program_stack_size(copy.program.data(), copy.program.size());
    return copy;
}

std::string str(const AMFExpression& expression)
{
    using namespace amf;
    static const char* const function = "quill::str";
    const std::vector<uint64_t>& program = expression.program;
    const OperandTrees trees(program, function);

    // Each word's level, in one forward pass (operands come before their
    // operation).
    std::vector<int8_t> level(program.size(), 0);
    for (size_t i = 0; i < program.size(); ++i) {
        if (is_op_word(program[i])) {
            level[i] = static_cast<int8_t>(print_form(op_code(program[i])).level);
        }
    }

    // Text pieces in written order, from an explicit walk. A piece is a
    // literal text or a word's tree; parentheses go round an operand whose
    // level is above its side's limit.
    struct Piece
    {
        const char* text;  // null: visit `index`
        size_t index;
    };
    std::string out;
    std::vector<Piece> pieces{{nullptr, program.size() - 1}};
    auto push_operand = [&](size_t operand, int limit) {
        const bool wrap = level[operand] > limit;
        if (wrap) {
            pieces.push_back({")", 0});
        }
        pieces.push_back({nullptr, operand});
        if (wrap) {
            pieces.push_back({"(", 0});
        }
    };
    while (!pieces.empty()) {
        const Piece piece = pieces.back();
        pieces.pop_back();
        if (piece.text != nullptr) {
            out += piece.text;
            continue;
        }
        const uint64_t word = program[piece.index];
        if (!is_op_word(word)) {
            out += format_helper("%g", constant_value(word));
            continue;
        }
        const unsigned code = op_code(word);
        const PrintForm& form = print_form(code);
        if (is_variable(code)) {
            out += form.text;
        } else if (is_function(code)) {
            const int arity = op_arity[code];
            pieces.push_back({")", 0});
            for (int k = arity - 1; k >= 0; --k) {
                pieces.push_back({nullptr, trees.operand(piece.index, k)});
                if (k > 0) {
                    pieces.push_back({",", 0});
                }
            }
            pieces.push_back({"(", 0});
            pieces.push_back({form.text, 0});
        } else if (is_prefix(code)) {
            push_operand(trees.operand(piece.index, 0), form.rightLimit);
            pieces.push_back({form.text, 0});
        } else {
            push_operand(trees.operand(piece.index, 1), form.rightLimit);
            pieces.push_back({form.text, 0});
            push_operand(trees.operand(piece.index, 0), form.leftLimit);
        }
    }
    return out;
}

}  // namespace quill

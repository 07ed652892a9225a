// Compiling formulas into programs, printing them back and the texture-offset
// copy.

#include "quill/amf_format/Expression.h"
#include "quill/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using quill::AMFExpression;

// A program as readable words: numbers as written by %g, operations by name.
std::string words(const AMFExpression& e)
{
    // The low 16 bits of an operation word index this table, so its order must follow the
    // operation codes: 10 is "+", 37 is "x". A new code needs its name at its own position and the
    // 43 below raised.
    static const char* const names[] = {"not", "or", "xor", "and", "=", "!=", "<", "<=", ">", ">=", "+",
                                        "-", "*", "/", "^", "neg", "mod", "sin", "cos", "tan", "asin", "acos",
                                        "atan", "floor", "ceil", "sqrt", "ln", "log10", "exp", "abs", "max", "min",
                                        "rand2", "rand3", "rand4", "tex3", "tex4", "x", "y", "z", "u", "v", "w"};
    std::string out;
    for (const uint64_t w : e.program) {
        if (!out.empty()) {
            out += ' ';
        }
        // Twelve leading one bits mark an operation. Read as a double they would be minus infinity
        // or a NaN with its sign set, so finite constants of either sign reach the other branch.
        if ((w >> 52) == 0xFFF) {
            const unsigned code = w & 0xFFFF;
            out += code < 43 ? names[code] : "?";
        } else {
            double d;
            std::memcpy(&d, &w, sizeof d);
            char buf[32];
            std::snprintf(buf, sizeof buf, "%g", d);
            out += buf;
        }
    }
    return out;
}

struct CompileCase
{
    const char* text;
    const char* program;
    // Most values on the stack at once: "1+2*3" pushes 1, 2 and 3 before its first operation and
    // needs 3, while "x*2+1" folds x and 2 first and needs 2.
    int stackSize;
};

class CompileTable : public testing::TestWithParam<CompileCase>
{
};

TEST_P(CompileTable, GivesThePostfixProgramAndItsStackNeed)
{
    const CompileCase& c = GetParam();
    const AMFExpression e{std::string(c.text)};
    EXPECT_EQ(words(e), c.program) << c.text;
    EXPECT_EQ(e.stack_size, c.stackSize) << c.text;
}

// The rows pin ranks and grouping. Unary minus binds tighter than ^, so "-2^2" squares -2; ^
// groups to the right, "-" and "<" to the left, and "and" binds tighter than "or". A "!" takes in
// what follows it as far as it can: "!x + 1" negates x+1, and "x and !y or z" negates (y or z).
INSTANTIATE_TEST_SUITE_P(
    Formulas, CompileTable,
    testing::Values(CompileCase{"x*2+1", "x 2 * 1 +", 2}, CompileCase{"1+2*3", "1 2 3 * +", 3},
                    CompileCase{"1-2-3", "1 2 - 3 -", 2}, CompileCase{"-2^2", "2 neg 2 ^", 2},
                    CompileCase{"2^-3^2", "2 3 neg 2 ^ ^", 3}, CompileCase{"2^3^4", "2 3 4 ^ ^", 3},
                    CompileCase{"!x or y", "x y or not", 2}, CompileCase{"!x + 1", "x 1 + not", 2},
                    CompileCase{"x = !y or z", "x y z or not =", 3},
                    CompileCase{"x and !y or z", "x y z or not and", 3},
                    CompileCase{"x or y and z", "x y z and or", 3}, CompileCase{"x < y < z", "x y < z <", 2},
                    CompileCase{"-x*y", "x neg y *", 2}, CompileCase{"x--y", "x y neg -", 2},
                    CompileCase{"tex(1,u,v)", "1 u v tex3", 3}, CompileCase{"tex(1,u,v,w)", "1 u v w tex4", 4},
                    CompileCase{"rand(x,y,z,3)", "x y z 3 rand4", 4}, CompileCase{"rand(x,y)", "x y rand2", 2},
                    CompileCase{"mod(x,2)", "x 2 mod", 2}, CompileCase{"log10(x)", "x log10", 1},
                    CompileCase{"0.1234567", "0.123457", 1}, CompileCase{"1.5e-3", "0.0015", 1},
                    CompileCase{"1E+5", "100000", 1}, CompileCase{"007", "7", 1}, CompileCase{".5", "0.5", 1},
                    CompileCase{"1.", "1", 1}, CompileCase{"1e-007", "1e-07", 1},
                    CompileCase{"\t x \r\v\f", "x", 1}, CompileCase{"1#+2", "1 2 +", 2},
                    CompileCase{"abs(sin(x)) >= 0.5 xor u != v", "x sin abs 0.5 >= u v != xor", 3}));

struct PrintCase
{
    const char* text;
    const char* printed;
};

class PrintTable : public testing::TestWithParam<PrintCase>
{
};

TEST_P(PrintTable, PrintsWithTheFewestParenthesesThatKeepTheProgram)
{
    const PrintCase& c = GetParam();
    const AMFExpression e{std::string(c.text)};
    EXPECT_EQ(quill::str(e), c.printed) << c.text;
    // What is printed compiles to the same program (its constants here have
    // at most six significant digits).
    if (std::string(c.text).find("0.1234567") == std::string::npos) {
        EXPECT_EQ(AMFExpression(quill::str(e)).program, e.program) << c.text;
    }
}

// Parentheses stay where dropping them would regroup: "x-(y-z)" must not turn into (x-y)-z.
// "(-x)^y" loses them because unary minus already binds tighter than ^; "(!x) or y" keeps them
// because a bare "!" would take in the "or" as well.
INSTANTIATE_TEST_SUITE_P(
    Formulas, PrintTable,
    testing::Values(PrintCase{"(1+2)*3", "(1+2)*3"}, PrintCase{"x - (y - z)", "x-(y-z)"},
                    PrintCase{"(2^3)^4", "(2^3)^4"}, PrintCase{"2^3^4", "2^3^4"}, PrintCase{"(-x)^y", "-x^y"},
                    PrintCase{"-(x^2)", "-(x^2)"}, PrintCase{"(!x) or y", "(!x) or y"},
                    PrintCase{"!x or y", "!x or y"}, PrintCase{"x = y", "x=y"}, PrintCase{"1.0/3", "1/3"},
                    PrintCase{"max(x+1, y*2)", "max(x+1,y*2)"}, PrintCase{"0.1234567", "0.123457"},
                    PrintCase{"x*(y/z)", "x*(y/z)"}, PrintCase{"(x<y)<z", "x<y<z"}, PrintCase{"x<(y<z)", "x<(y<z)"},
                    PrintCase{"x+(y<z)", "x+(y<z)"}, PrintCase{"x and (y or z)", "x and (y or z)"},
                    PrintCase{"tex(1, u, v, w)", "tex(1,u,v,w)"}, PrintCase{"rand(x, y, z, 2)", "rand(x,y,z,2)"},
                    PrintCase{"--x", "--x"}, PrintCase{"-(-x)", "--x"}, PrintCase{"!!x", "!!x"},
                    PrintCase{"2^-x", "2^-x"}, PrintCase{"1e20", "1e+20"}));

TEST(ExpressionPrinting, AnOrOfAnOrOnTheRightLosesItsParenthesesAndKeepsItsValue)
{
    const AMFExpression e{std::string("x or (y or z)")};
    // PrintTable would also demand the same program after recompiling; here the text alone is
    // checked. Regrouping a chain of "or" cannot change its value.
    EXPECT_EQ(quill::str(e), "x or y or z");
}

TEST(ExpressionValues, DefaultsAssignmentsAndCopies)
{
    const AMFExpression zero;
    EXPECT_EQ(quill::str(zero), "0");
    EXPECT_EQ(zero.stack_size, 1);
    ASSERT_EQ(zero.program.size(), 1u);

    AMFExpression e{std::string("x*2+1")};
    AMFExpression copy;
    copy = e;
    EXPECT_EQ(copy.stack_size, 2);
    EXPECT_EQ(copy.program, e.program);
    // Assigning a number has to replace the stack need along with the program: it drops from 2 to
    // 1.
    copy = 0.25;
    EXPECT_EQ(copy.stack_size, 1);
    EXPECT_EQ(quill::str(copy), "0.25");
    EXPECT_EQ(quill::str(AMFExpression(-3.5)), "-3.5");  // a negative constant, only through a double
}

TEST(ExpressionValues, ConstantsWhoseBitsReadAsOperationsAreRefused)
{
    const double inf = std::numeric_limits<double>::infinity();
    // Minus infinity is 0xFFF0000000000000, whose top twelve bits are the operation mark, so as a
    // constant it would be taken for an operation. Positive infinity begins with 0x7FF and cannot
    // be confused.
    EXPECT_THROW(AMFExpression{-inf}, quill::ValueError);
    EXPECT_THROW(AMFExpression{-std::nan("")}, quill::ValueError);
    AMFExpression e(1.0);
    // The refusal has to come before the old program is touched.
    EXPECT_THROW(e = -inf, quill::ValueError);
    EXPECT_EQ(quill::str(e), "1");  // left as it was
    EXPECT_NO_THROW(AMFExpression{inf});
    EXPECT_NO_THROW(AMFExpression{std::nan("")});
}

struct OffsetCase
{
    const char* text;
    int offset;
    const char* printed;
    int stackSize;
};

class TextureOffsetTable : public testing::TestWithParam<OffsetCase>
{
};

TEST_P(TextureOffsetTable, ShiftsEverySamplesId)
{
    const OffsetCase& c = GetParam();
    const AMFExpression e{std::string(c.text)};
    const AMFExpression shifted = e.with_texture_offset(c.offset);
    EXPECT_EQ(quill::str(shifted), c.printed);
    EXPECT_EQ(shifted.stack_size, c.stackSize);
    EXPECT_EQ(quill::str(e), quill::str(AMFExpression(std::string(c.text))));  // the source is unchanged
}

// The offset is pushed before the id and added to it, even when it is 0. In "tex(tex(2,u,v),u,v)"
// the outer 3 waits on the stack while the inner sample holds its id, u and v, so the need grows
// from 3 to 4. A formula without samples comes out as it was.
INSTANTIATE_TEST_SUITE_P(Formulas, TextureOffsetTable,
                         testing::Values(OffsetCase{"tex(1,u,v)", 5, "tex(5+1,u,v)", 3},
                                         OffsetCase{"tex(1,u,v)", 0, "tex(0+1,u,v)", 3},
                                         OffsetCase{"tex(tex(2,u,v),u,v)", 3, "tex(3+tex(3+2,u,v),u,v)", 4},
                                         OffsetCase{"tex(1,tex(2,u,v),v,w)*x", 1, "tex(1+1,tex(1+2,u,v),v,w)*x", 4},
                                         OffsetCase{"x*0.5+0.25", 7, "x*0.5+0.25", 2},
                                         OffsetCase{"tex(1,u,v)", -2, "tex(-2+1,u,v)", 3}));

TEST(ExpressionLongFormulas, AMillionTermChainCompilesPrintsAndShiftsWithoutDeepRecursion)
{
    // Left grouping puts the first term about a million levels down, so code that called itself
    // once per level would exhaust the call stack.
    const int terms = 1000000;
    std::string text = "tex(1,u,v)";
    text.reserve(terms * 2 + 16);
    for (int i = 1; i < terms; ++i) {
        text += "+x";
    }
    const AMFExpression e{text};
    // The sample is 4 words and each "+x" adds two: 2,000,002 words.
    EXPECT_EQ(e.program.size(), 4u + 2u * (terms - 1));
    EXPECT_EQ(e.stack_size, 3);
    EXPECT_EQ(quill::str(e), text);
    const AMFExpression shifted = e.with_texture_offset(2);
    EXPECT_EQ(quill::str(shifted), "tex(2+1,u,v)" + text.substr(10));
}

TEST(ExpressionLongFormulas, ADeeplyNestedFormulaPrintsAndShiftsWithoutDeepRecursion)
{
    // tex(tex(tex(...,u,v),u,v),u,v) 100,000 deep, built as a program (the
    // parser's own stacks are not what is tested here).
    const int depth = 100000;
    AMFExpression e{std::string("tex(1,u,v)")};
    // A copy is needed because a vector's own range may not be inserted into itself.
    const std::vector<uint64_t> tail(e.program.begin() + 1, e.program.end());  // u v tex3
    for (int i = 1; i < depth; ++i) {
        e.program.insert(e.program.end(), tail.begin(), tail.end());
    }
    // Editing the program directly leaves the stack need to be set by hand: the result so far
    // takes one place, u and v two more.
    e.stack_size = 3;
    const std::string printed = quill::str(e);
    // "tex(" is 4 characters and ",u,v)" 5 at each level, around a single "1": 900,001.
    EXPECT_EQ(printed.size(), 4u * depth + 1u + 5u * depth);
    // With the 100,000 offsets down, the innermost 1 makes depth + 1 values; the first "+" folds
    // them to depth, and u and v then bring the peak to depth + 2.
    const AMFExpression shifted = e.with_texture_offset(1);
    EXPECT_EQ(shifted.program.size(), e.program.size() + 2u * depth);
    // Every level's offset waits on the stack under its id's tree.
    EXPECT_EQ(shifted.stack_size, depth + 2);
}

}  // namespace

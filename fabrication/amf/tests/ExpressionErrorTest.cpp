// Malformed formulas: each fails with its exact message, which names the
// column after the last good token and the tokens that could have come next.

#include "quill/amf_format/Expression.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct ErrorCase
{
    // A std::string and not a plain pointer, because the last case has a zero byte in the middle
    // that has to reach the parser.
    std::string text;
    const char* message;  // after "error in expression '<text>' "
};

// Gives the message of the ParseError, or a marker when the text compiles. The marker can't equal
// an expected message, as those begin with "error in expression". Exceptions of other types pass
// through and fail the test.
std::string failure_of(const std::string& text)
{
    try {
        const quill::AMFExpression e{text};
    } catch (const quill::ParseError& error) {
        return error.what();
    }
    return "(compiled)";
}

// Adds nothing of its own; it only gives the test access to its case through GetParam.
class ErrorTable : public testing::TestWithParam<ErrorCase>
{
};

TEST_P(ErrorTable, FailsWithTheParsersMessage)
{
    const ErrorCase& c = GetParam();
    // The parser echoes bytes it doesn't know to standard output, as with "x # y", so the output
    // is captured to keep the test log readable.
    testing::internal::CaptureStdout();
    const std::string failure = failure_of(c.text);
    testing::internal::GetCapturedStdout();
    // The message quotes the text only up to its first zero byte, so "x+\0y" appears as "x+".
    // Without a zero byte find returns npos and substr takes everything. The expected parts begin
    // with a space of their own, so two spaces follow the closing quote.
    EXPECT_EQ(failure, "error in expression '" + c.text.substr(0, c.text.find('\0')) + "' " + c.message);
}

// Columns count from 1 and point just past the last accepted token. In "sin x" that is column 4,
// although the x stands in column 5, and blanks alone leave it at 1. At the end of input, "x +"
// gives 3 + 1 = 4. The table also fixes argument counts: max needs two, tex three or four, rand
// two to four, so "rand(1,2,3,4,5)" fails at its fourth comma, column 13. Words are
// case-sensitive, mod is called like a function, and xor stands only between operands.
INSTANTIATE_TEST_SUITE_P(
    Formulas, ErrorTable,
    testing::Values(
        ErrorCase{"", " at column 1: syntax error, unexpected end of file"},
        ErrorCase{"   ", " at column 1: syntax error, unexpected end of file"},
        ErrorCase{"x +", " at column 4: syntax error, unexpected end of file"},
        ErrorCase{"sin x", " at column 4: syntax error, unexpected 'x', expecting '('"},
        ErrorCase{"xy", " at column 1: syntax error, unexpected error"},
        ErrorCase{"max(x)", " at column 6: syntax error, unexpected ')'"},
        ErrorCase{"x # y", " at column 2: syntax error, unexpected 'y'"},
        ErrorCase{"(x", " at column 3: syntax error, unexpected end of file"},
        ErrorCase{"x)", " at column 2: syntax error, unexpected ')'"},
        ErrorCase{"1 2", " at column 2: syntax error, unexpected number"},
        ErrorCase{"5 mod 2", " at column 2: syntax error, unexpected mod"},
        ErrorCase{"xor(1,2)", " at column 1: syntax error, unexpected xor"},
        ErrorCase{"1e5e5", " at column 4: syntax error, unexpected error"},
        ErrorCase{"x\ny", " at column 2: syntax error, unexpected 'y'"},
        ErrorCase{"log(x)", " at column 1: syntax error, unexpected error"},
        ErrorCase{"x1", " at column 2: syntax error, unexpected number"},
        ErrorCase{"log10x", " at column 6: syntax error, unexpected 'x', expecting '('"},
        ErrorCase{"1e", " at column 2: syntax error, unexpected error"},
        ErrorCase{".e5", " at column 1: syntax error, unexpected error"},
        ErrorCase{"+x", " at column 1: syntax error, unexpected '+'"},
        ErrorCase{"x == y", " at column 4: syntax error, unexpected '='"},
        ErrorCase{"rand(x)", " at column 7: syntax error, unexpected ')'"},
        ErrorCase{"tex(1,u)", " at column 8: syntax error, unexpected ')'"},
        ErrorCase{"tex(1,u,v,w,x)", " at column 12: syntax error, unexpected ','"},
        ErrorCase{"rand(1,2,3,4,5)", " at column 13: syntax error, unexpected ','"},
        ErrorCase{"Sin(x)", " at column 1: syntax error, unexpected error"},
        ErrorCase{"sinh(x)", " at column 1: syntax error, unexpected error"},
        ErrorCase{"a_b", " at column 1: syntax error, unexpected error"},
        ErrorCase{"x.y", " at column 1: syntax error, unexpected error"},
        ErrorCase{".", " at column 1: syntax error, unexpected error"},
        ErrorCase{"x < = y", " at column 4: syntax error, unexpected '='"},
        ErrorCase{"()", " at column 2: syntax error, unexpected ')'"},
        ErrorCase{"max(x,)", " at column 7: syntax error, unexpected ')'"},
        ErrorCase{"sin()", " at column 5: syntax error, unexpected ')'"},
        ErrorCase{"x,y", " at column 2: syntax error, unexpected ','"},
        ErrorCase{"not x", " at column 1: syntax error, unexpected error"},
        ErrorCase{"x y", " at column 2: syntax error, unexpected 'y'"},
        ErrorCase{"x*", " at column 3: syntax error, unexpected end of file"},
        ErrorCase{"mod 2", " at column 4: syntax error, unexpected number, expecting '('"},
        ErrorCase{"sin(x", " at column 6: syntax error, unexpected end of file"},
        ErrorCase{"max(x y)", " at column 6: syntax error, unexpected 'y'"},
        ErrorCase{"X", " at column 1: syntax error, unexpected error"},
        ErrorCase{std::string("x+\0y", 4), " at column 3: syntax error, unexpected end of file"}));

TEST(ExpressionErrors, StrayBytesAreEchoedAndSkipped)
{
    testing::internal::CaptureStdout();
    const std::string failure = failure_of("x # y");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "#");
    // Skipping the # leaves "x  y", two operands with no operator, so the text still fails; the
    // stray byte itself is not the error.
    EXPECT_NE(failure, "(compiled)");

    testing::internal::CaptureStdout();
    // Without the two stray bytes this reads 1+2 and compiles. The echo shows them in the order
    // they were met, and str shows that they left no trace in the program.
    const quill::AMFExpression e{std::string("1#+2$")};
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "#$");
    EXPECT_EQ(quill::str(e), "1+2");
}

// Callers may catch either type, so ParseError has to remain a kind of std::runtime_error. The
// constructor itself throws, so a failed compile leaves no expression object behind.
TEST(ExpressionErrors, AFailedCompileIsAParseErrorAndARuntimeError)
{
    EXPECT_THROW(quill::AMFExpression{std::string("x +")}, quill::ParseError);
    EXPECT_THROW(quill::AMFExpression{std::string("x +")}, std::runtime_error);
}

}  // namespace

// Console messages go to their stream as written; processor time and memory
// follow what the process does; words wrap into columns as a table of cases.

#include "fab/common/console.h"

#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace quillfab;

namespace {

TEST(ConsoleTest, MessagesAddNoLineEndAndReachTheirStream)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    post("%s", "a");
    post("b%d", 1);
    uerror("stl_parser: Unable to open %s for reading\n", "x.stl");
    debug("PART %s [%.1f]", "p", 0.5);
    debug("%c", '!');
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("ab1stl_parser: Unable to open x.stl for reading\n", out);
    EXPECT_EQ("PART p [0.5]!", err);
}

TEST(ConsoleTest, TheBacktraceWarningIsOneLineOnStandardError)
{
    testing::internal::CaptureStderr();
    print_backtrace();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ("Warning: print_backtrace() not implemented on linux\n", err);
}

// Work done in user mode shows in the processor time; memory touched shows
// in the resident size.
TEST(ConsoleTest, ProcessorTimeAndMemoryFollowTheProcess)
{
    const double start = get_cpu_time();
    volatile double sink = 0.0;
    while (get_cpu_time() - start < 0.05) {
        for (int i = 0; i < 100000; ++i) sink = sink + i * 0.5;
    }
    EXPECT_GE(get_cpu_time() - start, 0.05);
    EXPECT_LT(get_cpu_time() - start, 5.0);

    const uint64_t before = get_mem_size();
    EXPECT_GT(before, 0u);
    const size_t bytes = 64u << 20;
    std::vector<char> block(bytes, 1);
    const uint64_t after = get_mem_size();
    EXPECT_GE(after, before + bytes / 2) << "resident size did not grow with 64 MiB touched";
    EXPECT_EQ(1, block[bytes - 1]);
}

struct WrapCase
{
    int width;
    const char* text;
    const char* wrapped;
};

class WrapTest : public testing::TestWithParam<WrapCase>
{
};

TEST_P(WrapTest, WordsBreakIntoColumns)
{
    const WrapCase& c = GetParam();
    EXPECT_EQ(c.wrapped, wrap(c.width, c.text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WrapTest,
    testing::Values(WrapCase{8, "hello world", "hello\nworld"},            //
                    WrapCase{20, "hello world", "hello world"},            //
                    WrapCase{11, "hello world", "hello world"},            // exactly the width
                    WrapCase{10, "hello world", "hello\nworld"},           //
                    WrapCase{20, "   hello world  ", "hello world"},       // ends dropped
                    WrapCase{5, "  hello  ", "hello"},                     //
                    WrapCase{8, "abc  def", "abc  def"},                   // both blanks kept
                    WrapCase{7, "abc  def", "abc\ndef"},                   //
                    WrapCase{9, "ab\tcd\nef gh", "ab\tcd\nef\ngh"},        // tabs and line ends count
                    WrapCase{5, "a b c d e f", "a b c\nd e f"},            //
                    WrapCase{3, "", ""},                                   //
                    WrapCase{3, "    ", ""},                               //
                    WrapCase{4, "four", "four"}));

TEST(WrapTest, AWordLongerThanTheWidthThrows)
{
    for (const char* text : {"four", "ok four", "  four  "}) {
        SCOPED_TRACE(text);
        try {
            wrap(3, text);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("wrap: token is too large for a single column", e.what());
        }
    }
}

}  // namespace

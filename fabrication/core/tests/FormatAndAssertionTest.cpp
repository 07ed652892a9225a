// The core formatter and the core assertion routine.

#include <gtest/gtest.h>

#include <clocale>
#include <stdexcept>
#include <string>
#include <vector>

#include "quill/Debug.h"
#include "quill/Format.h"

namespace {

TEST(FormatHelperTest, TheConversionsTheLibrariesUse)
{
    // The size_t cast matches %zu, which would otherwise read an argument of the wrong type. At 17
    // significant digits 0.1 prints the nearest double, hence the trailing 1.
    EXPECT_EQ("a 'x' -3 0.5 12 0.10000000000000001",
              quill::format_helper("a '%s' %d %g %zu %.17g", "x", -3, 0.5, size_t(12), 0.1));
    EXPECT_EQ("", quill::format_helper("%s", ""));
}

TEST(FormatHelperTest, ReturnsTextsOfAnyLengthWhole)
{
    // The body lengths lie just below and at 512 and 4096, with one far beyond. The format adds
    // four characters, <, |, 7 and >, so 511 gives 515.
    for (size_t n : {size_t(511), size_t(512), size_t(4095), size_t(4096), size_t(100000)}) {
        const std::string body(n, 'q');
        const std::string text = quill::format_helper("<%s|%d>", body.c_str(), 7);
        ASSERT_EQ(n + 4, text.size());
        EXPECT_EQ("<" + body + "|7>", text);
    }
}

TEST(FormatHelperTest, WritesNumbersInTheCLocaleUnderAUserLocale)
{
    // Copied into a string because a later setlocale call may overwrite the text that the returned
    // pointer refers to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8") && !std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "de_DE.UTF-8 is not installed";
    char probe[16];
    // Shows that the decimal comma is really in force. Without it, the check on the formatter
    // would prove nothing.
    std::snprintf(probe, sizeof probe, "%g", 0.5);
    const std::string text = quill::format_helper("%g %.17g", 0.5, 1.25);
    // Restored before the assertions, since a failing ASSERT_EQ returns from the test and would
    // leave the locale changed for later ones.
    std::setlocale(LC_ALL, previous.c_str());
    ASSERT_EQ("0,5", std::string(probe)) << "the locale does not use a decimal comma";
    EXPECT_EQ("0.5 1.25", text);
}

// The next test finds the QUILL_ASSERT line as __LINE__ - 5, so adding or removing a line between
// the two breaks its line check.
void CheckedStep(int x)
{
    QUILL_ASSERT("quillfab::checked_step", x > 1 && x < 10);
}

TEST(AssertionTest, AFailedCheckIsALogicErrorNamingFunctionFileLineAndCondition)
{
    const int line = __LINE__ - 5;  // the QUILL_ASSERT line above
    try {
        CheckedStep(0);
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        // Catching the base class proves the inheritance. The pointer form of the cast gives null
        // on a mismatch, which the assertion stops on before a is used.
        const auto* a = dynamic_cast<const quill::debug::assertion_error*>(&e);
        ASSERT_NE(nullptr, a);
        EXPECT_EQ("quillfab::checked_step", a->function());
        EXPECT_EQ(__FILE__, a->file());
        EXPECT_EQ(line, a->line());
        EXPECT_EQ("x > 1 && x < 10", a->condition());
        EXPECT_EQ("", a->message());
        const std::string what = e.what();
        for (const std::string& part : {std::string("quillfab::checked_step"), std::string(__FILE__),
                                        std::to_string(line), std::string("x > 1 && x < 10")})
            EXPECT_NE(std::string::npos, what.find(part)) << what;
    }
}

TEST(AssertionTest, AHoldingCheckDoesNothingAndEvaluatesOnce)
{
    int calls = 0;
    // A macro that evaluated its condition twice would leave calls at 2.
    auto count = [&calls] { return ++calls; };
    QUILL_ASSERT("f", count() == 1);
    EXPECT_EQ(1, calls);
    EXPECT_NO_THROW(CheckedStep(5));
}

TEST(AssertionTest, TheRoutineTakesAMessageAndNullTexts)
{
    try {
        quill::debug::assertion_failed("f", "a/b.cpp", 9, "n > 0", "no faces");
        FAIL() << "no exception";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ("no faces", e.message());
        EXPECT_EQ("assertion failed in f [a/b.cpp:9]: n > 0 (no faces)", std::string(e.what()));
    }
    try {
        // Null function and condition texts read back as empty strings.
        quill::debug::assertion_failed(nullptr, nullptr, 0, nullptr, nullptr);
        FAIL() << "no exception";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ("", e.function());
        EXPECT_EQ("", e.condition());
    }
}

}  // namespace

namespace {

// The handler is a plain function pointer and cannot capture, so messages are collected in a
// global that the test clears first.
std::vector<std::string> g_warnings;

void keep_warning(const std::string& message, const char* function, const char* file, int line)
{
    // File and line are reduced to "file" and 1, so the expected text does not change with the
    // path or when lines move. Both function and file must be non-null here.
    g_warnings.push_back(message + "|" + function + "|" + (std::string(file).empty() ? "" : "file") + "|" +
                         std::to_string(line > 0));
}

TEST(Warning, ReturnsAndGoesToTheHandlerWhenOneIsSet)
{
    g_warnings.clear();
    const quill::debug::WarningHandler before = quill::debug::set_warning_handler(&keep_warning);
    quill::debug::warning("Open or nonmanifold polygon detected", "quill::get_polygon_elements", __FILE__, __LINE__);
    // Put back before the first ASSERT_EQ, which could leave the test early, and so that the
    // second warning goes to standard error.
    quill::debug::set_warning_handler(before);
    ASSERT_EQ(g_warnings.size(), 1u);
    EXPECT_EQ(g_warnings[0], "Open or nonmanifold polygon detected|quill::get_polygon_elements|file|1");
    testing::internal::CaptureStderr();
    quill::debug::warning("to standard error", "f", "x.cpp", 12);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARNING: to standard error (f, x.cpp:12)\n");
}

}  // namespace

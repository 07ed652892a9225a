// Assertion handler, the two assertion forms and the break switches.

#include <gtest/gtest.h>

#include <string>

#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"

namespace {

// Restores the process-wide switches after each test.
class DebugAssertTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The switches belong to the whole process, so a test that changes them would otherwise
        // affect the tests that run after it.
        m_nBreakMode = lgGetBreakMode();
        m_nBreakOnAssert = lgGetBreakOnAssert();
    }
    void TearDown() override
    {
        lgSetBreakMode(m_nBreakMode);
        lgSetBreakOnAssert(m_nBreakOnAssert);
    }

    int m_nBreakMode = 0;
    int m_nBreakOnAssert = 0;
};

// Counts its own calls, so an assertion macro that evaluated its condition twice, or not at all,
// would be noticed.
int CountCalls(int& nCalls)
{
    ++nCalls;
    return 1;
}

TEST_F(DebugAssertTest, HandlerWritesTheExactLineAndReturnsOne)
{
    xgm::DebugOutputCapture capture;
    // The parentheses around the name keep the function-like macro from expanding, so the handler
    // function itself is called with a chosen file and line.
    EXPECT_EQ(1, (lgASSERT)("f.cpp", 12, "x > 0"));
    EXPECT_EQ("lgASSERT FAILED - [f.cpp:12] - x > 0\n", capture.Text());
}

TEST_F(DebugAssertTest, HandlerCutsOverlongLinesAtTheBuffer)
{
    xgm::DebugOutputCapture capture;
    const std::string sLong(3000, 'x');
    (lgASSERT)("f.cpp", 1, sLong.c_str());
    // 1023 characters are a 1024-byte buffer less its terminating zero. The message alone has
    // 3000, so the tail of the line is dropped.
    EXPECT_EQ(1023u, capture.Text().size());
}

TEST_F(DebugAssertTest, HoldingConditionPrintsNothingAndEvaluatesOnce)
{
    xgm::DebugOutputCapture capture;
    int nCalls = 0;
    lgASSERT(CountCalls(nCalls) == 1);
    lgASSERT_STRICT(CountCalls(nCalls) == 1);
    EXPECT_EQ(2, nCalls);
    EXPECT_EQ("", capture.Text());
}

TEST_F(DebugAssertTest, MacroReportsFileLineAndConditionText)
{
    xgm::DebugOutputCapture capture;
    const int nValue = 0;
    // The assertion has to stay on the very next line, because the expected number is this line's
    // number plus one.
    const int nLine = __LINE__ + 1;
    lgASSERT(nValue > 2);
    const std::string sExpected = std::string("lgASSERT FAILED - [") + __FILE__ + ":" + std::to_string(nLine) +
                                  "] - nValue > 2\n";
    EXPECT_EQ(sExpected, capture.Text());
}

TEST_F(DebugAssertTest, OrdinaryFormNeverThrows)
{
    xgm::DebugOutputCapture capture;
    for (int nMode : {0, 1, 2}) {
        lgSetBreakMode(nMode);
        EXPECT_NO_THROW(lgASSERT(1 == 2));
    }
}

TEST_F(DebugAssertTest, StrictFormThrowsOnlyWithBreakModeOne)
{
    xgm::DebugOutputCapture capture;
    struct Case { int nMode; bool bThrows; };
    for (const Case& c : {Case{0, false}, Case{1, true}, Case{2, false}, Case{-1, false}}) {
        // Mode 1 alone throws. Modes 2 and -1 show that the test is for that value and not for any
        // non-zero one.
        lgSetBreakMode(c.nMode);
        bool bThrown = false;
        bool bContinued = false;
        try {
            lgASSERT_STRICT(1 == 2);
            // Reached only if the strict form returns, so the two flags must come out as
            // opposites.
            bContinued = true;
        } catch (const std::exception& e) {
            bThrown = true;
            EXPECT_STREQ("lgBreakToDebugger", e.what());
        }
        EXPECT_EQ(c.bThrows, bThrown) << "break mode " << c.nMode;
        EXPECT_EQ(!c.bThrows, bContinued) << "break mode " << c.nMode;
    }
    // The line is printed before the break step, whatever the mode.
    EXPECT_NE(std::string::npos, capture.Text().find("] - 1 == 2\n"));
}

TEST_F(DebugAssertTest, StrictThrowIsCatchableAsTheLibraryType)
{
    xgm::DebugOutputCapture capture;
    lgSetBreakMode(1);
    EXPECT_THROW(lgASSERT_STRICT(false), xgm::BreakToDebugger);
}

TEST_F(DebugAssertTest, BreakOnAssertWithoutDebuggerDoesNotStopTheProcess)
{
    xgm::DebugOutputCapture capture;
    lgSetBreakOnAssert(1);
    // Mode 0 keeps the strict form from throwing, so the break-on-assert switch is tested by
    // itself.
    lgSetBreakMode(0);
    lgASSERT(false);
    lgASSERT_STRICT(false);
    // Getting this far is the result: a stopped process would never report success.
    SUCCEED();
}

}  // namespace

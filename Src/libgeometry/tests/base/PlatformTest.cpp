// Platform stand-ins: the debug-output sink, the debugger trap and the
// Windows-sequence random generator.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/DebugOutput.h"
#include "platform/DebuggerBreak.h"
#include "platform/LegacyRandom.h"

namespace {

TEST(PlatformDebugOutput, CaptureSeesTextAndRestoresPreviousHandler)
{
    std::string sOuter;
    // The call hands back the handler it replaces, kept here to be put back at the end. The lambda
    // holds sOuter by reference, so it must not stay installed once the test returns.
    xgm::DebugOutputHandler previous = xgm::SetDebugOutputHandler([&sOuter](const char* p) { sOuter += p; });
    {
        // The inner scope matters: when the capture goes, the lambda is the handler again, so
        // "outer" lands in sOuter and "inner 7-x" does not.
        xgm::DebugOutputCapture capture;
        xgm::DebugOutput("inner ");
        xgm::DebugPrintf("%d-%s\n", 7, "x");
        EXPECT_EQ("inner 7-x\n", capture.Text());
        capture.Clear();
        EXPECT_EQ("", capture.Text());
    }
    xgm::DebugOutput("outer");
    EXPECT_EQ("outer", sOuter);
    xgm::SetDebugOutputHandler(std::move(previous));
}

TEST(PlatformDebugOutput, PrintfCutsAt1023Characters)
{
    xgm::DebugOutputCapture capture;
    const std::string sLong(2000, 'a');
    xgm::DebugPrintf("%s", sLong.c_str());
    EXPECT_EQ(1023u, capture.Text().size());
}

TEST(PlatformDebugOutput, ConcurrentWritersLoseNothing)
{
    xgm::DebugOutputCapture capture;
    std::vector<std::thread> vThreads;
    for (int t = 0; t < 4; ++t) {
        vThreads.emplace_back([] {
            for (int i = 0; i < 250; ++i) xgm::DebugOutput("x");
        });
    }
    // The writers must be done before the text is read. Four threads of 250 single characters give
    // 1000, so one lost append shows in the size.
    for (std::thread& thread : vThreads) thread.join();
    EXPECT_EQ(1000u, capture.Text().size());
}

TEST(PlatformDebugOutput, CallingThreadCaptureDropsOtherThreadsText)
{
    xgm::DebugOutputCapture capture(xgm::DebugOutputCapture::Threads::CallingThread);
    xgm::DebugOutput("mine ");
    std::thread other([] { xgm::DebugOutput("  [SomeLoader] Thread Starting...\n"); });
    // Joining first makes sure the other thread has written its line by the time the text is
    // compared.
    other.join();
    xgm::DebugPrintf("%s\n", "again");
    EXPECT_EQ("mine again\n", capture.Text());
    capture.Clear();
    EXPECT_EQ("", capture.Text());
}

TEST(PlatformDebuggerBreak, HarmlessWithoutDebugger)
{
    // Under a debugger the trap would stop the run. Without one the test passes if control comes
    // back from the call.
    if (xgm::IsDebuggerAttached()) {
        GTEST_SKIP() << "running under a debugger";
    }
    xgm::BreakIntoDebugger();
    SUCCEED();
}

TEST(PlatformLegacyRandom, FollowsTheWindowsSequence)
{
    xgm::LegacyRandom random(66600049);
    EXPECT_EQ(6558, random.Next());

    // Seed 1 is the C runtime's default: 41, 18467, 6334, 26500, 19169.
    xgm::LegacyRandom defaultSeeded;
    for (int nExpected : {41, 18467, 6334, 26500, 19169}) {
        EXPECT_EQ(nExpected, defaultSeeded.Next());
    }
}

TEST(PlatformLegacyRandom, StaysWithinFifteenBitsAndReseeds)
{
    xgm::LegacyRandom random(12345);
    std::vector<int> vFirst;
    for (int i = 0; i < 10000; ++i) {
        const int n = random.Next();
        ASSERT_GE(n, 0);
        ASSERT_LE(n, xgm::LegacyRandom::Max);
        // The first five numbers are kept and must come again after Seed(12345): seeding restarts
        // the sequence wherever it stood.
        if (i < 5) vFirst.push_back(n);
    }
    random.Seed(12345);
    for (int n : vFirst) EXPECT_EQ(n, random.Next());
    EXPECT_LE(random.NextUnit(), 1.0);
}

}  // namespace

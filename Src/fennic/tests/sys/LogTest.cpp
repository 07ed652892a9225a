// The log: one newline per line in every output, the file only once enabled,
// bounded formatting, outside text never read as a format, and the OpenGL
// error lines.

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <QFileInfo>
#include <QString>

#include <cstdio>

#include <thread>
#include <vector>

#include "FennicTestUtil.h"
#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"
#include "platform/GLApi.h"
#include "platform/GLRecorder.h"
#include "sys/fcLog.h"

using fc::test::ReadTextFile;
using fc::test::TemporaryRoot;

namespace {

// Sends lines through fcLog and compares what reaches the debugger, the history, stderr and the
// log file. The history belongs to the whole process and grows from test to test, so the tests
// either note its size first and read only what was added, or search it for a text of their own.
// Capture does this for one logging call with the file enabled, and ExpectEverywhere holds all
// four results against one text.
std::string History()
{
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    return sHistory;
}

// What one logging call added to each output.
struct Outputs
{
    std::string sDebugger;
    std::string sHistory;
    std::string sStderr;
    std::string sFile;
};

// Runs the logging with the file enabled at a new path and collects what
// reached every output.
template <class Log>
Outputs Capture(const Log& log)
{
    static int s_nFile = 0;
    const QString sPath = TemporaryRoot() + QStringLiteral("/root/log_%1.txt").arg(++s_nFile);
    fcLog::SetPath(sPath.toStdWString());
    fcLog::Enable();
    const size_t nHistoryBefore = History().size();
    Outputs outputs;
    {
        xgm::DebugOutputCapture debugger;
        testing::internal::CaptureStderr();
        log();
        outputs.sStderr = testing::internal::GetCapturedStderr();
        outputs.sDebugger = debugger.Text();
    }
    outputs.sHistory = History().substr(nHistoryBefore);
    fcLog::Disable();
    // The file is read after Disable has closed it, so that no text is still waiting in a buffer.
    outputs.sFile = ReadTextFile(sPath);
    return outputs;
}

void ExpectEverywhere(const Outputs& outputs, const std::string& sExpected, const char* pWhat)
{
    EXPECT_EQ(outputs.sDebugger, sExpected) << pWhat;
    EXPECT_EQ(outputs.sHistory, sExpected) << pWhat;
    EXPECT_EQ(outputs.sStderr, sExpected) << pWhat;
    EXPECT_EQ(outputs.sFile, sExpected) << pWhat;
}

}  // namespace

TEST(LogTest, EveryOutputGetsExactlyOneNewlinePerLine)
{
    struct Case
    {
        const char* pWhat;
        // A plain function pointer is enough, as the lambdas in the table capture nothing. Tests
        // whose lambdas use local variables hand them straight to Capture, which takes any
        // callable.
        void (*log)();
        std::string sExpected;
    };
    const Case cases[] = {
        {"Printf without newline", [] { fcLog::Printf("abc"); }, "abc\n"},
        {"Printf with newline", [] { fcLog::Printf("abc\n"); }, "abc\n"},
        {"Print without newline", [] { fcLog::Print("abc"); }, "abc\n"},
        {"Print with newline", [] { fcLog::Print(std::string("abc\n")); }, "abc\n"},
        {"formatted", [] { fcLog::Printf("[%s] %d of %u", "Tool", -3, 7u); }, "[Tool] -3 of 7\n"},
        {"empty text", [] { fcLog::Print(""); }, "\n"},
    };
    for (const Case& c : cases) {
        ExpectEverywhere(Capture(c.log), c.sExpected, c.pWhat);
    }
}

TEST(LogTest, OutsideTextIsNeverReadAsAFormat)
{
    // Read as a format, this text would make %s fetch an argument nobody passed and %n write to
    // memory. It must come out letter for letter, both as a ready text and as the argument of a
    // %s.
    const std::string sOutside = "file %s%n%x 100%.obj";
    ExpectEverywhere(Capture([&] { fcLog::Print(sOutside); }), sOutside + "\n", "Print");
    ExpectEverywhere(Capture([&] { fcLog::Printf("[Import] %s", sOutside.c_str()); }), "[Import] " + sOutside + "\n",
                     "Printf argument");
}

TEST(LogTest, LongLinesAreWrittenWithoutOverrun)
{
    // 5000 characters are far more than a formatted line can hold. The newline is added after the
    // cut, so the formatted line ends up 1023 + 1 = 1024 characters long.
    const std::string sLong(5000, 'x');
    // A formatted line is cut to the 1023 characters of its buffer.
    ExpectEverywhere(Capture([&] { fcLog::Printf("%s", sLong.c_str()); }), std::string(1023, 'x') + "\n",
                     "formatted");
    // A ready text is written whole.
    ExpectEverywhere(Capture([&] { fcLog::Print(sLong); }), sLong + "\n", "ready text");
}

TEST(LogTest, LinesBeforeEnableReachTheHistoryButNotTheFile)
{
    const QString sPath = TemporaryRoot() + QStringLiteral("/root/FENNIC_LOG.txt");
    // The old content must be gone at the end: Enable starts the file anew on its first opening.
    fc::test::WriteTextFile(sPath, "left from the last run\n");
    fcLog::Printf("[early line]");
    fcLog::SetPath(sPath.toStdWString());
    fcLog::Enable();
    fcLog::Printf("[Begin Log]\n");
    fcLog::Printf("[after begin]");
    fcLog::Enable();  // a second Enable keeps the open file
    fcLog::Printf("[after second enable]");
    fcLog::Disable();
    fcLog::Disable();  // nothing to do
    fcLog::Printf("[after disable]");

    EXPECT_EQ(ReadTextFile(sPath), "[Begin Log]\n[after begin]\n[after second enable]\n");
    const std::string sHistory = History();
    const size_t nEarly = sHistory.find("[early line]\n");
    ASSERT_NE(nEarly, std::string::npos);
    // Comparing from the early line to the very end shows that the history has no gaps while the
    // file is closed, and that Enable and Disable add no lines of their own.
    EXPECT_EQ(sHistory.substr(nEarly),
              "[early line]\n[Begin Log]\n[after begin]\n[after second enable]\n[after disable]\n");
}

TEST(LogTest, AFileThatCannotBeOpenedLeavesTheLogDisabled)
{
    fcLog::SetPath((TemporaryRoot() + QStringLiteral("/no/such/folder/log.txt")).toStdWString());
    // The missing parent folders are not made, so opening fails. That is no error for the caller:
    // the log stays disabled and lines still go to the history.
    fcLog::Enable();
    EXPECT_FALSE(fcLog::IsEnabled());
    fcLog::Printf("still logged");
    EXPECT_NE(History().find("still logged\n"), std::string::npos);
}

TEST(LogTest, ChangingThePathOfAnOpenFileIsRefused)
{
    const QString sFirst = TemporaryRoot() + QStringLiteral("/root/first.txt");
    const QString sSecond = TemporaryRoot() + QStringLiteral("/root/second.txt");
    const int nBreakMode = lgGetBreakMode();
    // In this mode the refusal arrives as a BreakToDebugger exception, which the test can catch.
    // The mode outlives the test, so the old value is kept and put back.
    lgSetBreakMode(1);
    fcLog::SetPath(sFirst.toStdWString());
    fcLog::Enable();
    EXPECT_THROW(fcLog::SetPath(sSecond.toStdWString()), xgm::BreakToDebugger);
    fcLog::Disable();
    lgSetBreakMode(nBreakMode);

    fcLog::Enable();  // the first path is still the path
    fcLog::Printf("reopened");
    fcLog::Disable();
    EXPECT_EQ(ReadTextFile(sFirst), "reopened\n");
    EXPECT_FALSE(QFileInfo::exists(sSecond));
}

TEST(LogTest, PendingOpenGLErrorsAreLoggedAtMostTwentyAtATime)
{
    xgm::GLRecorder recorder;
    // OpenGL calls go to the recorder while this object lives, so errors can be queued without a
    // real context.
    xgm::ScopedGLApi useRecorder(recorder);

    size_t nBefore = History().size();
    // With the second argument true, a check that finds nothing logs nothing. With false, as in
    // the next call, it writes the "checking" line even without errors.
    EXPECT_FALSE(LogGLErrors("x", true, false));
    EXPECT_EQ(History().size(), nBefore);

    EXPECT_FALSE(LogGLErrors("frame", false, false));
    EXPECT_EQ(History().substr(nBefore), "frame checking for OpenGL errors\n");

    // 25 errors are queued against a limit of 20, so the call logs 20 error lines and one closing
    // line, and five errors go unlogged.
    for (int i = 0; i < 25; ++i) {
        recorder.QueueError(GL_INVALID_ENUM);
    }
    nBefore = History().size();
    EXPECT_TRUE(LogGLErrors("x", true, false));
    std::string sExpected;
    for (int i = 0; i < 20; ++i) {
        sExpected += std::string("[OPENGL ERROR] ") + recorder.ErrorString(GL_INVALID_ENUM) + "\n";
    }
    sExpected += "x OpenGL errors found\n";
    EXPECT_EQ(History().substr(nBefore), sExpected);
}

TEST(LogTest, LinesFromManyThreadsStayWhole)
{
    const int nThreads = 4;
    const int nLines = 200;
    const size_t nBefore = History().size();
    testing::internal::CaptureStderr();
    std::vector<std::thread> vThreads;
    for (int t = 0; t < nThreads; ++t) {
        vThreads.emplace_back([t] {
            for (int i = 0; i < nLines; ++i) {
                fcLog::Printf("[thread %d] line %03d", t, i);
            }
        });
    }
    for (std::thread& thread : vThreads) {
        thread.join();
    }
    testing::internal::GetCapturedStderr();
    const std::string sAdded = History().substr(nBefore);
    // Holds the line number expected next from each thread. The threads may mix in any way, but
    // each one has to count from 0 to 199 without a gap.
    std::vector<int> vNext(nThreads, 0);
    size_t nStart = 0;
    int nCount = 0;
    while (nStart < sAdded.size()) {
        const size_t nEnd = sAdded.find('\n', nStart);
        ASSERT_NE(nEnd, std::string::npos);
        int t = -1, i = -1;
        // A torn line would not begin with this pattern. The padded number is read as decimal, so
        // "007" gives 7.
        ASSERT_EQ(std::sscanf(sAdded.c_str() + nStart, "[thread %d] line %d", &t, &i), 2);
        // Whole lines are all 19 characters long, so two lines run together would show here. This
        // holds only while the thread number has one digit and the line number at most three.
        ASSERT_EQ(nEnd - nStart, std::string("[thread 0] line 000").size());
        EXPECT_EQ(i, vNext[t]++);  // each thread's lines in its order
        nStart = nEnd + 1;
        ++nCount;
    }
    EXPECT_EQ(nCount, nThreads * nLines);
}

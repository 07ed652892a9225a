// The usage-analytics client against a fake event log on 127.0.0.1: what a
// batch looks like, when batches leave, what a failed post or sending
// switched off does, the time limit of a post, the pauses of a worker that
// may not send, holding everything until the usage-data notice has been
// closed, and the command data's texts.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <chrono>
#include <future>
#include <memory>
#include <regex>
#include <thread>

#include "ThreadedHttpServer.h"
#include "platform/DebugOutput.h"
#include "sys/Config.h"
#include "sys/SettingsLock.h"
#include "sys/startup/Startup.h"
#include "sys/analytics/gaEventCommand.h"
#include "sys/analytics/gaManager.h"
#include "sys/fcLog.h"

namespace {

using fc::test::ThreadedHttpServer;
using kelGA::gaManager;
using Clock = std::chrono::steady_clock;

std::string LogSoFar()
{
    std::string sHistory;
    fcLog::GetHistory(sHistory);
    return sHistory;
}

QJsonArray Batch(const ThreadedHttpServer::Request& request)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(request.sBody, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << request.sBody.toStdString();
    return document.array();
}

QStringList Commands(const QJsonArray& batch)
{
    QStringList vCommands;
    for (const QJsonValue& value : batch) {
        vCommands << value.toObject().value(QStringLiteral("command")).toString();
    }
    return vCommands;
}

// A waiter that lets no real time pass: it notes each wait and goes on at
// once, as if the time had gone by; past the limit of scripted time it waits
// (really) only for its predicate, so that the worker rests until stopped.
class ScriptedClock
{
public:
    explicit ScriptedClock(std::chrono::milliseconds limit = std::chrono::hours(1)) : m_Limit(limit) {}

    gaManager::Waiter Waiter()
    {
        return [this](std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                      std::chrono::milliseconds duration, const std::function<bool()>& wakeWhen) {
            {
                std::lock_guard<std::mutex> guard(m_Mutex);
                if (m_Elapsed >= m_Limit) {
                    m_Parked = true;
                } else {
                    m_vWaits.push_back(duration);
                    m_Elapsed += duration;
                }
            }
            m_Changed.notify_all();
            if (m_Parked) {
                condition.wait(lock, wakeWhen);
            }
        };
    }
    // Waits (bounded) until the scripted time has reached the limit.
    bool WaitUntilParked()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_Parked; });
    }
    bool WaitForWaits(size_t n)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        return m_Changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_vWaits.size() >= n; });
    }
    std::vector<std::chrono::milliseconds> Waits()
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_vWaits;
    }

private:
    std::chrono::milliseconds m_Limit;
    std::mutex m_Mutex;
    std::condition_variable m_Changed;
    std::vector<std::chrono::milliseconds> m_vWaits;
    std::chrono::milliseconds m_Elapsed{0};
    bool m_Parked = false;
};

class AnalyticsClientTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        if (QCoreApplication::instance() == nullptr) {
            static int s_nArgs = 1;
            static char s_Name[] = "fennic_analytics_tests";
            static char* s_Args[] = {s_Name, nullptr};
            new QCoreApplication(s_nArgs, s_Args);
        }
    }

    // A client of the program's kind, posting to the server.
    std::unique_ptr<gaManager> MakeClient(const ThreadedHttpServer& server, ScriptedClock* pClock = nullptr)
    {
        {
            const std::unique_ptr<QSettings> pSettings = fc::OpenApplicationSettings();
            pSettings->setValue(QStringLiteral("OnlineServices/EventLogUrl"), server.Url());
        }
        auto pClient = std::make_unique<gaManager>();
        fc::ConfigureAnalyticsClient(*pClient);
        pClient->SetNetworkCheck([] { return true; });  // loopback only here
        if (pClock != nullptr) {
            pClient->SetWaiter(pClock->Waiter());
        }
        return pClient;
    }

    void TearDown() override { Config::GetInstance()->SetCollectingAnalyticsData(true); }

    ScriptedClock m_Clock;
};

TEST_F(AnalyticsClientTest, ABatchIsOneJsonArrayWithTheApplicationCodeInBodyAndHeader)
{
    ThreadedHttpServer server;
    ASSERT_TRUE(server.IsListening());
    auto pClient = MakeClient(server, &m_Clock);
    EXPECT_EQ(pClient->GetEndpoint(), (server.Url("/Event/v1/Log")).toStdString());
    pClient->OnAppOpened("Fennic started");
    pClient->Start("QX7TR4", "/nowhere/fennic.db");
    ASSERT_TRUE(server.WaitForRequests(1));
    pClient->Stop();

    const ThreadedHttpServer::Request request = server.Requests()[0];
    EXPECT_EQ(request.sMethod, "POST");
    EXPECT_EQ(request.sPath, "/Event/v1/Log");
    EXPECT_EQ(request.Header("X-AFC"), "QX7TR4");
    EXPECT_EQ(request.Header("Content-Type"), "application/json");
    EXPECT_EQ(request.Header("Cache-Control"), "no-cache");
    EXPECT_EQ(request.Header("Content-Length").toInt(), request.sBody.size());
    const std::string sBody = request.sBody.toStdString();
    EXPECT_EQ(sBody.rfind("[{\"afc\":\"QX7TR4\",\"sub_system\":\"FC\",\"event_type\":\"app.open\",\"timestamp\":\"", 0), 0u)
        << sBody;
    EXPECT_NE(sBody.find("\",\"uid\":\"" + pClient->GetUID() + "\",\"version\":\"11.0.544\"}]"), std::string::npos)
        << sBody;
    EXPECT_EQ(sBody.find_first_of(" \n"), std::string::npos);
    EXPECT_EQ(Batch(request).size(), 1);
}

TEST_F(AnalyticsClientTest, TheFirstBatchLeavesAfterTwoSecondsWithItsThreeLogLinesAndLaterOnesAtOnce)
{
    ThreadedHttpServer server;
    auto pClient = MakeClient(server);  // the real clock
    const size_t nLogStart = LogSoFar().size();
    pClient->OnCommand("Fennic.Undo");
    const Clock::time_point start = Clock::now();
    pClient->Start("QX7TR4", "");
    ASSERT_TRUE(server.WaitForRequests(1));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(2000));
    pClient->OnCommand("Fennic.Redo");
    ASSERT_TRUE(server.WaitForRequests(2));
    pClient->Stop();

    const std::string sLog = LogSoFar().substr(nLogStart);
    const size_t nMade = sLog.find("[gaManager] creating NAM\n");
    const size_t nSetUp = sLog.find("[gaManager] setting up first message\n");
    const size_t nPosting = sLog.find("[gaManager] posting...\n");
    const size_t nSuccess = sLog.find("[gaManager] success!\n");
    ASSERT_NE(nSuccess, std::string::npos) << sLog;
    EXPECT_LT(nMade, nSetUp);
    EXPECT_LT(nSetUp, nPosting);
    EXPECT_LT(nPosting, nSuccess);
    // Once only.
    EXPECT_EQ(sLog.find("[gaManager] posting...", nPosting + 1), std::string::npos);
    EXPECT_EQ(Commands(Batch(server.Requests()[1])), QStringList{QStringLiteral("Fennic.Redo")});
}

TEST_F(AnalyticsClientTest, EventsMadeDuringAPostGoTogetherInTheNextBatchInOrder)
{
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    ThreadedHttpServer server([released](const ThreadedHttpServer::Request&) {
        released.wait();  // the first post hangs until the test lets it go
        return std::make_pair(200, QByteArray());
    });
    auto pClient = MakeClient(server, &m_Clock);
    pClient->OnCommand("Fennic.First");
    pClient->Start("QX7TR4", "");
    ASSERT_TRUE(server.WaitForRequests(1));
    QStringList vSent;
    for (int i = 0; i < 10; ++i) {
        vSent << QStringLiteral("Fennic.Test.%1").arg(i);
        kelGA::CMD_PARAMS params{{"index", i}};
        pClient->OnCommandWithParams(vSent.last().toStdString(), params);
    }
    release.set_value();
    ASSERT_TRUE(server.WaitForRequests(2));
    pClient->Stop();
    const std::vector<ThreadedHttpServer::Request> vRequests = server.Requests();
    ASSERT_EQ(vRequests.size(), 2u);
    EXPECT_EQ(Commands(Batch(vRequests[0])), QStringList{QStringLiteral("Fennic.First")});
    EXPECT_EQ(Commands(Batch(vRequests[1])), vSent);
}

TEST_F(AnalyticsClientTest, AFailedPostDropsItsBatchAndLogsTheCodeAndBody)
{
    std::atomic<int> nAnswered{0};
    ThreadedHttpServer server([&nAnswered](const ThreadedHttpServer::Request&) {
        return nAnswered++ == 0 ? std::make_pair(500, QByteArray("the log is full")) : std::make_pair(200, QByteArray());
    });
    auto pClient = MakeClient(server, &m_Clock);
    const size_t nLogStart = LogSoFar().size();
    pClient->OnCommand("Fennic.Lost");
    pClient->Start("QX7TR4", "");
    ASSERT_TRUE(server.WaitForRequests(1));
    pClient->OnCommand("Fennic.Later");
    ASSERT_TRUE(server.WaitForRequests(2));
    pClient->Stop();
    EXPECT_EQ(Commands(Batch(server.Requests()[1])), QStringList{QStringLiteral("Fennic.Later")});
    EXPECT_NE(LogSoFar().find("[gaManager::onEventQueueUpdated] got return code 500, message the log is full", nLogStart),
              std::string::npos);
    EXPECT_EQ(pClient->GetQueue().Size(), 0u);
}

// After each post the client asks whether the reply had finished when the
// post's wait ended; a reply still running is reported through the assertion
// routine under the client's own source and the expression, and the client
// goes on posting. The program's check (the request layer's) holds after an
// answered post, so nothing is reported then.
TEST_F(AnalyticsClientTest, AReplyNotFinishedAfterThePostIsAssertedAndThePassesGoOn)
{
    const std::string sAssertion = "lgASSERT FAILED - [GA\\impl\\gaManager:";
    const std::string sExpression = "] - pReply->isFinished()\n";
    struct Case
    {
        const char* pName;
        bool bReplaceCheck;  // false: the program's own check
        size_t nExpected;    // assertion lines over two posts
    };
    for (const Case& c : {Case{"first reply unfinished", true, 1u}, Case{"program's check", false, 0u}}) {
        SCOPED_TRACE(c.pName);
        ThreadedHttpServer server([](const ThreadedHttpServer::Request&) { return std::make_pair(200, QByteArray()); });
        auto pClient = MakeClient(server, &m_Clock);
        std::atomic<int> nChecks{0};
        if (c.bReplaceCheck) {
            pClient->SetReplyFinishedCheck([&nChecks] { return nChecks++ != 0; });
        }
        xgm::DebugOutputCapture capture;
        pClient->OnCommand("Fennic.First");
        pClient->Start("QX7TR4", "");
        ASSERT_TRUE(server.WaitForRequests(1));
        pClient->OnCommand("Fennic.Second");
        ASSERT_TRUE(server.WaitForRequests(2));
        pClient->Stop();
        EXPECT_EQ(Commands(Batch(server.Requests()[1])), QStringList{QStringLiteral("Fennic.Second")});
        const std::string sText = capture.Text();
        size_t nFound = 0;
        for (size_t at = sText.find(sAssertion); at != std::string::npos; at = sText.find(sAssertion, at + 1)) {
            EXPECT_NE(sText.find(sExpression, at), std::string::npos) << sText;
            ++nFound;
        }
        EXPECT_EQ(nFound, c.nExpected) << sText;
        if (c.bReplaceCheck) {
            EXPECT_EQ(nChecks.load(), 2);
        }
    }
}

TEST_F(AnalyticsClientTest, WithSendingSwitchedOffNothingIsPostedAndEventsStayQueued)
{
    ThreadedHttpServer server;
    auto pClient = MakeClient(server, &m_Clock);
    Config::GetInstance()->SetCollectingAnalyticsData(false);
    pClient->OnAppOpened("");
    pClient->OnCommand("Fennic.Undo");
    pClient->Start("QX7TR4", "");
    // Several passes have come and gone.
    ASSERT_TRUE(m_Clock.WaitForWaits(4));
    pClient->OnCommand("Fennic.Redo");
    pClient->Stop();
    EXPECT_TRUE(server.Requests().empty());
    EXPECT_EQ(pClient->GetQueue().Size(), 3u);
}

// Without sending or without a network, passes leave the queue as it was:
// the worker pauses, longer each time, instead of asking again at once.
TEST_F(AnalyticsClientTest, AWorkerThatMayNotSendPausesInsteadOfSpinning)
{
    struct Case
    {
        const char* pName;
        bool bSending;
        bool bNetwork;
    };
    for (const Case& c : {Case{"sending off", false, true}, Case{"no network", true, false}}) {
        SCOPED_TRACE(c.pName);
        ThreadedHttpServer server;
        ScriptedClock clock;
        auto pClient = MakeClient(server, &clock);
        pClient->SetSendingCheck([&c] { return c.bSending; });
        pClient->SetNetworkCheck([&c] { return c.bNetwork; });
        pClient->OnCommand("Fennic.Undo");
        pClient->Start("QX7TR4", "");
        ASSERT_TRUE(clock.WaitUntilParked());
        pClient->Stop();
        const std::vector<std::chrono::milliseconds> vWaits = clock.Waits();
        // An hour of scripted time took a few dozen waits, none short.
        EXPECT_LE(vWaits.size(), 150u);
        for (const std::chrono::milliseconds wait : vWaits) {
            EXPECT_GE(wait, gaManager::kFirstPause);
            EXPECT_LE(wait, gaManager::kLongestPause);
        }
        EXPECT_TRUE(server.Requests().empty());
    }
}

TEST_F(AnalyticsClientTest, StopReturnsWithinThePostsTimeLimitAgainstAServerThatNeverAnswers)
{
    ThreadedHttpServer server([](const ThreadedHttpServer::Request&) { return std::make_pair(-1, QByteArray()); });
    auto pClient = MakeClient(server, &m_Clock);
    pClient->SetPostTimeLimit(2000);
    const size_t nLogStart = LogSoFar().size();
    pClient->OnAppOpened("");
    pClient->Start("QX7TR4", "");
    ASSERT_TRUE(server.WaitForRequests(1));
    pClient->OnAppClosed("");
    const Clock::time_point start = Clock::now();
    pClient->Stop();
    // Within the limit of the post under way (the closing post is not tried
    // against a server that did not answer), with room for a loaded machine;
    // without a limit it would never return.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(3500));
    EXPECT_EQ(server.Requests().size(), 1u);
    EXPECT_FALSE(pClient->IsRunning());
    EXPECT_NE(LogSoFar().find("got return code 0", nLogStart), std::string::npos);
}

TEST_F(AnalyticsClientTest, StopEndsAnIdleWorkerAndPostsWhatIsQueuedFirst)
{
    ThreadedHttpServer server;
    auto pClient = MakeClient(server, &m_Clock);
    pClient->Start("QX7TR4", "");
    pClient->Stop();
    EXPECT_FALSE(pClient->IsRunning());
    EXPECT_TRUE(server.Requests().empty());

    // The closing event goes out before Stop returns, also during the first
    // batch's wait of the real clock.
    auto pSecond = MakeClient(server);
    pSecond->Start("QX7TR4", "");
    pSecond->OnAppClosed("Fennic exited");
    pSecond->Stop();
    ASSERT_EQ(server.Requests().size(), 1u);
    EXPECT_EQ(Batch(server.Requests()[0])[0].toObject().value(QStringLiteral("event_type")).toString(),
              QStringLiteral("app.close"));
    // Events after the stop stay queued.
    pSecond->OnCommand("Fennic.Undo");
    EXPECT_EQ(pSecond->GetQueue().Size(), 1u);
}

// Lets each pause of the worker last a short real while (or less, when
// woken) and counts them, so that a test sees passes come and go.
class CountingPauses
{
public:
    gaManager::Waiter Waiter()
    {
        return [this](std::unique_lock<std::mutex>& lock, std::condition_variable& condition,
                      std::chrono::milliseconds duration, const std::function<bool()>& wakeWhen) {
            ++m_nPauses;
            condition.wait_for(lock, std::min(duration, std::chrono::milliseconds(20)), wakeWhen);
        };
    }
    // Waits (bounded) until n more pauses have begun.
    bool WaitForMore(int n)
    {
        const int nTarget = m_nPauses + n;
        const Clock::time_point end = Clock::now() + std::chrono::seconds(20);
        while (m_nPauses < nTarget && Clock::now() < end) {
            std::this_thread::yield();
        }
        return m_nPauses >= nTarget;
    }

private:
    std::atomic<int> m_nPauses{0};
};

// A first start: the events of start-up wait until the user has closed the
// usage-data notice. Then they go out, or, when collection is off by then,
// they are dropped and nothing is ever sent.
TEST_F(AnalyticsClientTest, NothingLeavesBeforeTheNoticeIsClosedThenItGoesOrIsDropped)
{
    for (const bool bCollecting : {true, false}) {
        SCOPED_TRACE(bCollecting ? "collecting" : "collection off");
        ThreadedHttpServer server;
        CountingPauses pauses;
        auto pClient = MakeClient(server);
        pClient->SetWaiter(pauses.Waiter());
        pClient->HoldUntilNoticeClosed();
        pClient->OnAppOpened("Fennic started");
        pClient->Start("QX7TR4", "");
        pClient->OnCommand("Fennic.AppOpen");
        // Several passes came and went while the notice was open.
        ASSERT_TRUE(pauses.WaitForMore(5));
        EXPECT_TRUE(server.Requests().empty());
        EXPECT_EQ(pClient->GetQueue().Size(), 2u);

        Config::GetInstance()->SetCollectingAnalyticsData(bCollecting);
        pClient->NoticeClosed();
        if (bCollecting) {
            ASSERT_TRUE(server.WaitForRequests(1));
            EXPECT_EQ(Batch(server.Requests()[0]).size(), 2);
        } else {
            EXPECT_EQ(pClient->GetQueue().Size(), 0u);
        }
        pClient->Stop();
        EXPECT_EQ(server.Requests().size(), bCollecting ? 1u : 0u);
        Config::GetInstance()->SetCollectingAnalyticsData(true);
    }
}

// A start that ends before the notice was closed (no OpenGL): its last post
// sends nothing either.
TEST_F(AnalyticsClientTest, AStopWhileHeldForTheNoticeSendsNothing)
{
    ThreadedHttpServer server;
    auto pClient = MakeClient(server, &m_Clock);
    pClient->HoldUntilNoticeClosed();
    pClient->OnAppOpened("");
    pClient->Start("QX7TR4", "");
    pClient->OnAppClosed("Fennic exited");
    pClient->Stop();
    EXPECT_TRUE(server.Requests().empty());
}

// The first post's log line says how it went: success only when the event
// log took the batch.
TEST_F(AnalyticsClientTest, TheFirstPostsLogLineSaysFailureUnlessTheLogTookTheBatch)
{
    const struct
    {
        int nStatus;  // -1: never answered
        const char* pLine;
    } kCases[] = {{200, "[gaManager] success!"}, {500, "[gaManager] failed!"}, {-1, "[gaManager] failed!"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.nStatus);
        const int nStatus = c.nStatus;
        ThreadedHttpServer server(
            [nStatus](const ThreadedHttpServer::Request&) { return std::make_pair(nStatus, QByteArray("no")); });
        ScriptedClock clock;
        auto pClient = MakeClient(server, &clock);
        pClient->SetPostTimeLimit(300);
        const size_t nLogStart = LogSoFar().size();
        pClient->OnAppOpened("");
        pClient->Start("QX7TR4", "");
        ASSERT_TRUE(server.WaitForRequests(1));
        pClient->Stop();
        const std::string sLog = LogSoFar().substr(nLogStart);
        EXPECT_NE(sLog.find(std::string(c.pLine) + "\n"), std::string::npos) << sLog;
        if (nStatus != 200) {
            EXPECT_EQ(sLog.find("success!"), std::string::npos) << sLog;
        }
    }
}

TEST(AnalyticsCommandDataTest, ValuesBecomeTextByTheirType)
{
    struct Case
    {
        kelGA::CommandValue value;
        const char* pText;  // null: dropped
    };
    const Case vCases[] = {
        {0.5, "0.5"},
        {true, "1"},
        {false, "0"},
        {2.0, "2"},
        {1234567.0, "1.23457e+06"},
        {0.1, "0.1"},
        {2.5f, "2.5"},
        {42, "42"},
        {-7, "-7"},
        {std::string("MakerBot"), "MakerBot"},
        {"Shapeways", "Shapeways"},
        {std::uint64_t(1000000), nullptr},
    };
    for (const Case& c : vCases) {
        std::string sText;
        const bool bSent = gaManager::ParameterText(c.value, sText);
        EXPECT_EQ(bSent, c.pText != nullptr) << (c.pText != nullptr ? c.pText : "(dropped)");
        if (c.pText != nullptr) {
            EXPECT_EQ(sText, c.pText);
        }
    }
}

TEST(AnalyticsCommandDataTest, ACommandKeepsItsSentPairsInOrderAndDropsCounts)
{
    gaManager client;
    client.OnCommandWithParams("Fennic.PRX.Windows8.DirectPrint", {{"Default Supports", true},
                                                                    {"printer_name", "Lanthorn"},
                                                                    {"Vertices", std::uint64_t(8)},
                                                                    {"Triangles", std::uint64_t(12)},
                                                                    {"objects", 0.5}});
    const kelGA::gaEventQueue::Batch vBatch = client.GetQueue().TakeAll();
    ASSERT_EQ(vBatch.size(), 1u);
    const auto* pCommand = dynamic_cast<const kelGA::gaEventCommand*>(vBatch[0].get());
    ASSERT_NE(pCommand, nullptr);
    EXPECT_EQ(pCommand->GetData(),
              (kelGA::gaEventCommand::Data{{"Default Supports", "1"}, {"printer_name", "Lanthorn"}, {"objects", "0.5"}}));
    EXPECT_EQ(pCommand->GetUid(), client.GetUID());
}

TEST(AnalyticsCommandDataTest, EachClientHasANewRunIdentifierOf32HexDigits)
{
    gaManager first;
    gaManager second;
    for (const gaManager* pClient : {&first, &second}) {
        EXPECT_TRUE(std::regex_match(pClient->GetUID(), std::regex("[0-9a-f]{32}"))) << pClient->GetUID();
    }
    EXPECT_NE(first.GetUID(), second.GetUID());
}

}  // namespace

/*
 * Turns usage signals into queued events and posts them in batches from one worker thread. The
 * handlers push to m_Queue; Run waits for events and calls onEventQueueUpdated, which leaves the
 * queue as it is, finds it empty, or takes everything and posts it as one JSON array. The
 * replaceable checks and the poster must be set before Start, since the worker reads them without
 * a lock. Stop cuts pauses short and joins the worker; a stopped client cannot be started again.
 */
#include "sys/analytics/gaManager.h"

#include <QNetworkInterface>
#include <QUuid>

#include <algorithm>
#include <sstream>

#include "base/DebugAssert.h"
#include "sys/analytics/gaEventApp.h"
#include "sys/analytics/gaEventCommand.h"
#include "sys/analytics/gaEventInfo.h"
#include "sys/fcLog.h"

namespace kelGA {

constexpr std::chrono::milliseconds gaManager::kFirstPause;
constexpr std::chrono::milliseconds gaManager::kLongestPause;
constexpr std::chrono::milliseconds gaManager::kFirstPostDelay;

namespace {

std::string NewRunIdentifier()
{
    return QUuid::createUuid().toString(QUuid::Id128).toLower().toStdString();
}

}  // namespace

// The client is never deleted, so its destructor does not run at exit: the last post depends on a
// call to Stop.
gaManager* gaManager::Instance()
{
    static gaManager* s_pManager = new gaManager;
    return s_pManager;
}

gaManager::gaManager() : m_sUid(NewRunIdentifier())
{
    fcLog::Print("[Begin GA with uid = " + m_sUid + "]\n");
}

gaManager::~gaManager()
{
    // Joining first means the worker no longer uses the queue or any other member while they are
    // destroyed.
    Stop();
    m_Queue.Clear();
}

void gaManager::Start(std::string sAFC, std::string sQueueFile)
{
    if (m_Thread.joinable() || m_bStop) {
        return;
    }
    m_sAFC = std::move(sAFC);
    m_sQueueFile = std::move(sQueueFile);
    m_Thread = std::thread([this] { Run(); });
}

void gaManager::Stop()
{
    m_bStop = true;
    m_Queue.WakeAll();
    if (m_Thread.joinable()) {
        m_Thread.join();
    }
}

void gaManager::NoticeClosed()
{
    if (!m_bNoticePending.exchange(false)) {
        return;
    }
    if (m_SendingCheck && !m_SendingCheck()) {
        // The user has seen the notice and collection is off: what was made
        // before never leaves.
        const size_t nDropped = m_Queue.TakeAll().size();
        fcLog::Printf("[gaManager] usage data collection is off: %u queued events dropped\n",
                      static_cast<unsigned>(nDropped));
    }
    // A pass that found the notice pending puts the worker in Pause, where a bare wake is not
    // enough. This flag ends that pause, which could otherwise last up to a minute.
    m_bWake = true;
    m_Queue.WakeAll();
}

void gaManager::OnAppOpened(const std::string&)
{
    m_Queue.Push(std::make_unique<gaEventApp>(gaEvent::kAppOpened, m_sUid));
}

void gaManager::OnAppClosed(const std::string&)
{
    m_Queue.Push(std::make_unique<gaEventApp>(gaEvent::kAppClosed, m_sUid));
}

void gaManager::OnAppCrashed(const std::string&)
{
    m_Queue.Push(std::make_unique<gaEventApp>(gaEvent::kAppCrashed, m_sUid));
}

void gaManager::OnCommand(const std::string& sCommand)
{
    m_Queue.Push(std::make_unique<gaEventCommand>(sCommand, gaEventCommand::Data(), m_sUid));
}

void gaManager::OnInfo(const std::string& sCommand, const std::string& sInfo)
{
    m_Queue.Push(std::make_unique<gaEventInfo>(sCommand, sInfo, m_sUid));
}

void gaManager::OnCommandWithParams(const std::string& sCommand, const CMD_PARAMS& vParameters)
{
    gaEventCommand::Data vData;
    // A value whose type ParameterText refuses is left out; the others keep their order and the
    // command is still queued.
    for (const auto& parameter : vParameters) {
        std::string sText;
        if (ParameterText(parameter.second, sText)) {
            vData.emplace_back(parameter.first, std::move(sText));
        }
    }
    m_Queue.Push(std::make_unique<gaEventCommand>(sCommand, std::move(vData), m_sUid));
}

bool gaManager::ParameterText(const CommandValue& value, std::string& sText)
{
    if (const std::string* pText = value.Get<std::string>()) {
        sText = *pText;
        return true;
    }
    std::ostringstream stream;
    // The classic locale keeps the text independent of the user's settings: the decimal sign is a
    // point and digits are not grouped. The double 1234567 becomes 1.23457e+06, the int stays
    // 1234567.
    stream.imbue(std::locale::classic());
    if (const double* pDouble = value.Get<double>()) {
        stream << *pDouble;
    } else if (const float* pFloat = value.Get<float>()) {
        stream << *pFloat;
    } else if (const int* pInt = value.Get<int>()) {
        stream << *pInt;
    } else if (const bool* pBool = value.Get<bool>()) {
        stream << (*pBool ? 1 : 0);
    } else {
        return false;
    }
    sText = stream.str();
    return true;
}

bool gaManager::IsNetworkUp()
{
    for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
        const QNetworkInterface::InterfaceFlags flags = iface.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack) && !iface.addressEntries().isEmpty()) {
            return true;
        }
    }
    return false;
}

void gaManager::Pause(std::chrono::milliseconds duration)
{
    std::unique_lock<std::mutex> lock(m_Queue.GetMutex());
    // The predicate turns away wakes caused by a push, so new events do not shorten a pause. A
    // flag set beforehand ends the wait at once.
    const std::function<bool()> wake = [this] { return m_bStop.load() || m_bWake.load(); };
    if (m_Waiter) {
        m_Waiter(lock, m_Queue.GetCondition(), duration, wake);
    } else {
        m_Queue.GetCondition().wait_for(lock, duration, wake);
    }
    m_bWake = false;
}

void gaManager::Run()
{
    std::chrono::milliseconds pause = kFirstPause;
    for (;;) {
        m_Queue.WaitForEvents(m_bStop);
        // A stop still lets one pass post what is queued (the closing event).
        const bool bStopping = m_bStop;
        const PassResult result = onEventQueueUpdated();
        // The flag was read before the pass. A stop that arrives during the pass leaves bStopping
        // false, so the loop goes round once more and events queued meanwhile still get their
        // pass.
        if (bStopping) {
            break;
        }
        if (result == PassResult::Held) {
            Pause(pause);
            // Held passes in a row wait 1, 2, 4, 8, 16, 32 and then 60 seconds. Without the pause
            // the loop would spin, because WaitForEvents returns at once while events remain
            // queued.
            pause = std::min(pause * 2, kLongestPause);
        } else {
            pause = kFirstPause;
        }
    }
}

std::string gaManager::Body(const gaEventQueue::Batch& vBatch) const
{
    std::string sBody = "[";
    for (size_t i = 0; i < vBatch.size(); ++i) {
        if (i > 0) {
            sBody += ',';
        }
        // The braces are added here, so ToJSON must give bare members. Two events give
        // [{...},{...}]; an empty batch gives [].
        sBody += "{\"afc\":" + gaEvent::JsonString(m_sAFC) + ",\"sub_system\":\"FC\"," + vBatch[i]->ToJSON() + '}';
    }
    sBody += ']';
    return sBody;
}

gaManager::PassResult gaManager::onEventQueueUpdated()
{
    if (m_bNoticePending) {
        return PassResult::Held;
    }
    if (m_SendingCheck && !m_SendingCheck()) {
        return PassResult::Held;
    }
    if (m_Queue.Size() == 0) {
        return PassResult::Empty;
    }
    // Events pushed during this delay join the first batch, since TakeAll runs after it. The flag
    // stays set until a post is made, so a pass held for lack of a network waits here again next
    // time.
    if (m_bFirstPost && !m_bStop) {
        Pause(kFirstPostDelay);
    }
    if (!(m_NetworkCheck ? m_NetworkCheck() : IsNetworkUp())) {
        return PassResult::Held;
    }
    // After a post the server never answered, the last post of a stop would
    // only wait out the time limit a second time.
    if (m_bStop && m_bLastPostUnanswered) {
        return PassResult::Held;
    }
    std::lock_guard<std::mutex> lock(m_mutexNetwork);
    if (!m_bPosterUsed) {
        fcLog::Print("[gaManager] creating NAM");
        m_bPosterUsed = true;
    }
    // From here the events have left the queue and are not put back: whatever the status, they are
    // destroyed after one attempt and the pass counts as Posted. Every reason to hold must
    // therefore be tested above.
    gaEventQueue::Batch vBatch = m_Queue.TakeAll();
    const std::string sBody = Body(vBatch);
    if (m_bFirstPost) {
        fcLog::Print("[gaManager] setting up first message");
    }
    const Headers vHeaders = {{"X-AFC", m_sAFC},
                              {"Content-Type", "application/json"},
                              {"Cache-Control", "no-cache"},
                              {"Content-Length", std::to_string(sBody.size())}};
    if (m_bFirstPost) {
        fcLog::Print("[gaManager] posting...");
    }
    std::string sReply;
    const int nStatus = m_Poster ? m_Poster(m_sEndpoint, vHeaders, sBody, m_nPostTimeLimitMs, sReply) : 0;
    if (m_Poster && m_ReplyFinishedCheck && !m_ReplyFinishedCheck()) {
        (lgASSERT)("GA\\impl\\gaManager", __LINE__, "pReply->isFinished()");
    }
    if (m_bFirstPost) {
        // Only an accepted post is a success; the line below gives the code.
        fcLog::Print(nStatus == 200 ? "[gaManager] success!" : "[gaManager] failed!");
        m_bFirstPost = false;
    }
    vBatch.clear();
    // Status 0 means no answer, which is also the result without a poster. A 500 is an answer, so
    // a stop after it still makes its last post.
    m_bLastPostUnanswered = nStatus == 0;
    if (nStatus != 200) {
        fcLog::Printf("[gaManager::onEventQueueUpdated] got return code %d, message %s\n", nStatus, sReply.c_str());
    }
    return PassResult::Posted;
}

}  // namespace kelGA

#include "Controller.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "Attribute.h"
#include "AttributeList.h"
#include "Metadata.h"
#include "StreamWriter.h"
#include "String.h"
#include "Variant.h"
#include "Waypoint.h"

namespace Vorlog {

namespace {

std::string ProcessIdHeader(std::uint64_t nProcessId)
{
    char sLine[64];
    std::snprintf(sLine, sizeof(sLine), "process-id:%llu\n", static_cast<unsigned long long>(nProcessId));
    return sLine;
}

std::string Header(const char* pKey, const char* pValue)
{
    return std::string(pKey) + ":" + pValue + "\n";
}

}  // namespace

Controller::Controller() = default;

Controller::~Controller()
{
    freeRegistration();
}

void Controller::freeRegistration()
{
    if (m_pRegistration != nullptr) {
        m_pRegistration->destroy();
        m_pRegistration = nullptr;
    }
}

Error Controller::initialize()
{
    if (m_bInitialized) {
        return Ok;
    }
    m_nReceipt = 0;
    m_bReady = false;
    const Error result = openTransport();
    if (result != Ok) {
        closeTransport();
        return result;
    }
    m_bInitialized = true;
    return Ok;
}

Error Controller::uninitialize()
{
    freeRegistration();
    if (!m_bInitialized) {
        return NotInitialized;
    }
    m_bReady = false;
    m_bInitialized = false;
    sendFrame("DISCONNECT");
    m_Pending.clear();
    return closeTransport();
}

Error Controller::addObserver(FacadeObserver* pObserver)
{
    if (!m_bInitialized) {
        return NotInitialized;
    }
    if (pObserver == nullptr) {
        return InvalidArgument;
    }
    std::lock_guard<std::mutex> lock(m_ObserverMutex);
    m_Observers.insert(pObserver);
    return Ok;
}

Error Controller::removeObserver(FacadeObserver* pObserver)
{
    if (!m_bInitialized) {
        return NotInitialized;
    }
    if (pObserver == nullptr) {
        return InvalidArgument;
    }
    std::lock_guard<std::mutex> lock(m_ObserverMutex);
    m_Observers.erase(pObserver);
    return Ok;
}

Error Controller::sendFrame(const char* pVerb, const std::string& headers, const char* pBody)
{
    std::string frame;
    try {
        std::size_t nEstimate = std::strlen(pVerb) + 64 + headers.size();
        if (pBody != nullptr) {
            nEstimate += std::strlen(pBody) + 1;
        }
        frame.reserve(nEstimate);
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    ++m_nReceipt;
    char sLead[96];
    std::snprintf(sLead, sizeof(sLead), "\nreceipt:%lu\n", static_cast<unsigned long>(m_nReceipt));
    frame.append(pVerb).append(sLead).append(headers);
    if (pBody != nullptr) {
        frame.append("\n").append(pBody);
    }
    const Error result = writeFrame(frame);
    if (result != Ok) {
        keepPending(std::move(frame));
    }
    return result;
}

void Controller::keepPending(std::string frame)
{
    // A recorder that stays away must not make the host's memory grow
    // without bound: the oldest frames give way.
    while (m_Pending.size() >= kMaxPendingFrames) {
        m_Pending.pop_front();
    }
    m_Pending.push_back(std::move(frame));
}

Error Controller::sendAction(const char* pName)
{
    const Error result = ensureConnected();
    if (result != Ok) {
        return result;
    }
    return sendFrame("SEND", Header("action", pName));
}

Error Controller::sendActionWithProcessId(const char* pName)
{
    const Error result = ensureConnected();
    if (result != Ok) {
        return result;
    }
    return sendFrame("SEND", Header("action", pName) + ProcessIdHeader(processId()));
}

void Controller::onConnected()
{
    const std::string processLine = ProcessIdHeader(processId());
    std::deque<std::string> earlier;
    earlier.swap(m_Pending);
    if (sendFrame("CONNECT", processLine) == Ok && sendFrame("SUBSCRIBE") == Ok &&
        sendFrame("SEND", Header("query", "recording-state")) == Ok && m_pRegistration != nullptr) {
        m_pRegistration->setTime(m_bInitialized ? tickCount() : 0);
        reportWaypoint(m_pRegistration);
    }
    for (const std::string& frame : earlier) {
        writeFrame(frame);
    }
}

void Controller::onMessage(const std::string& message)
{
    static const char kState[] = "recording-state:";
    std::size_t nStart = 0;
    while (nStart <= message.size()) {
        std::size_t nEnd = message.find_first_of("\r\n", nStart);
        if (nEnd == std::string::npos) {
            nEnd = message.size();
        }
        const std::string line = message.substr(nStart, nEnd - nStart);
        nStart = nEnd + 1;
        if (line.empty()) {
            continue;
        }
        // "receipt-id:" answers are not read: a frame counts as sent when
        // its write succeeded.
        const std::size_t nState = line.find(kState);
        if (nState == std::string::npos) {
            continue;
        }
        const std::string word = line.substr(nState + sizeof(kState) - 1);
        if (word == "ready") {
            m_bReady = true;
            m_bRecording = false;
            m_bPaused = false;
        } else if (word == "started") {
            m_bReady = false;
            m_bRecording = true;
            m_bPaused = false;
            notify(Notice::Started);
        } else if (word == "paused") {
            m_bReady = false;
            m_bRecording = true;
            m_bPaused = true;
            notify(Notice::Paused);
        } else if (word == "resumed") {
            m_bReady = false;
            m_bRecording = true;
            m_bPaused = false;
            notify(Notice::Resumed);
        } else if (word == "stopped") {
            m_bReady = false;
            m_bRecording = false;
            m_bPaused = false;
            notify(Notice::Stopped);
        }
    }
}

void Controller::onDisconnected()
{
    if (m_bRecording) {
        m_bRecording = false;
        m_bPaused = false;
        notify(Notice::Stopped);
    }
}

void Controller::notify(Notice eNotice)
{
    // Observers called on a copy: one that adds or removes observers does
    // not change who hears of this change.
    std::set<FacadeObserver*> observers;
    {
        std::lock_guard<std::mutex> lock(m_ObserverMutex);
        observers = m_Observers;
    }
    for (FacadeObserver* pObserver : observers) {
        switch (eNotice) {
        case Notice::Started:
            pObserver->captureStarted();
            break;
        case Notice::Paused:
            pObserver->capturePaused();
            break;
        case Notice::Resumed:
            pObserver->captureResumed();
            break;
        case Notice::Stopped:
            pObserver->captureStopped();
            break;
        }
    }
}

Error Controller::reportWaypoint(Waypoint* pWaypoint)
{
    if (!m_bInitialized) {
        return NotInitialized;
    }
    if (pWaypoint == nullptr) {
        return InvalidArgument;
    }
    if (pWaypoint->category() == Metadata::toString(Metadata::CategoryProducts)) {
        static const wchar_t kCommandLine[] = L"ProductCommandLine";
        if (pWaypoint->attributes() == nullptr || pWaypoint->attributes()->find(String(kCommandLine)) == nullptr) {
            pWaypoint->addAttribute(String(kCommandLine), Variant(commandLine()));
        }
        if (pWaypoint != m_pRegistration) {
            freeRegistration();
            m_pRegistration = pWaypoint->clone();
        }
    }
    StreamWriter writer;
    const Error written = writer.writeWaypoint(pWaypoint);
    if (written != Ok) {
        return written;
    }
    return sendFrame("SEND", "report:waypoint\n", writer.output());
}

Error Controller::startRecording()
{
    return m_bInitialized ? sendActionWithProcessId("start-recording") : NotInitialized;
}

Error Controller::stopRecording()
{
    return m_bInitialized ? sendAction("stop-recording") : NotInitialized;
}

Error Controller::pauseRecording()
{
    return m_bInitialized ? sendAction("pause-recording") : NotInitialized;
}

Error Controller::resumeRecording()
{
    return m_bInitialized ? sendAction("resume-recording") : NotInitialized;
}

Error Controller::showRecorder()
{
    return m_bInitialized ? sendActionWithProcessId("show-window") : openAddress(siteAddress() + "/Utility/Download");
}

Error Controller::openFAQ()
{
    return m_bInitialized ? sendAction("open-FAQ") : openAddress(siteAddress() + "/FAQ");
}

Error Controller::openWebsite()
{
    return m_bInitialized ? sendAction("open-website") : openAddress(siteAddress() + "/");
}

std::uint64_t Controller::currentTime()
{
    return m_bInitialized ? tickCount() : 0;
}

std::uint32_t Controller::elapsedTimeSince(std::uint64_t nTick)
{
    return m_bInitialized ? static_cast<std::uint32_t>(elapsedBetween(tickCount(), nTick)) : 0;
}

std::uint64_t Controller::elapsedBetween(std::uint64_t nNow, std::uint64_t nThen)
{
    while (nNow < nThen && nThen - nNow > 0x7FFFFFFFull) {
        nNow += 0x100000000ull;
    }
    return nNow - nThen;
}

}  // namespace Vorlog

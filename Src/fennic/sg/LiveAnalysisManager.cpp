/*
 * Owns the analyses, one for each type, and the low-priority thread that updates them. In each
 * round the thread locks its weak reference to the manager, collects the analyses that need an
 * update, and runs them with no manager lock held. An update signal is passed on as the manager's
 * own changed signal. m_Lock guards the map and is held while analyses are set up, polled and
 * drawn, so code called from there must not re-enter a method that takes it.
 */
#include "sg/LiveAnalysisManager.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>

#include "Core/ActionHistory.h"
#include "Core/MeshToolsContext.h"
#include "SceneGraph/Scene.h"
#include "base/DebugAssert.h"
#include "sg/BackgroundSimulation.h"
#include "sg/LiveAnalysis.h"
#include "sg/StabilityLiveAnalysis.h"
#include "sys/fcLog.h"

namespace fc {

// The thread that keeps the analyses current. Every pause ends early when the
// thread is asked to quit.
class LiveAnalysisManagerBackgroundThread : public QThread
{
public:
    LiveAnalysisManagerBackgroundThread() = default;
    ~LiveAnalysisManagerBackgroundThread() override
    {
        // The quit request must precede the wait, or the loop would go on and the wait would not
        // end.
        RequestQuit();
        wait();
        // The thread's last step released this mutex: taking it once more
        // orders everything the thread did before this object goes (the wait
        // above does too, but inside Qt, out of the thread checker's sight).
        std::lock_guard<std::mutex> lock(m_Mutex);
    }

    void SetManager(const std::weak_ptr<LiveAnalysisManager>& pManager, unsigned nStartDelayMs)
    {
        m_pManager = pManager;
        m_nStartDelayMs = nStartDelayMs;
    }

    void RequestQuit()
    {
        // Setting the flag under the mutex closes the gap between the test in Pause and its sleep,
        // where a notification would otherwise be lost.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_bQuit = true;
        m_Wake.notify_all();
    }

protected:
    void run() override
    {
        // Set from inside the run, this replaces the priority that was passed to start.
        setPriority(QThread::LowPriority);
        if (Pause(m_nStartDelayMs)) {
            return;
        }
        fcLog::Printf("  [LiveAnalysisThread] Thread Starting...");
        for (;;) {
            unsigned nSleepMs = 1000;
            std::vector<std::shared_ptr<LiveAnalysis>> vDirty;
            // The strong reference lasts for the collecting only, so the thread does not keep the
            // manager alive during updates or pauses. It may turn out to be the last one, and then
            // the manager is destroyed on this thread.
            if (std::shared_ptr<LiveAnalysisManager> pManager = m_pManager.lock()) {
                vDirty = pManager->CollectStaleAnalyses();
            }
            for (const std::shared_ptr<LiveAnalysis>& pAnalysis : vDirty) {
                pAnalysis->UpdateInBackgroundThread();
                // The shortest interval among the updated analyses sets the pause: with the
                // simulation active it is min(1000, 1) = 1 ms, with nothing stale it stays 1000
                // ms.
                nSleepMs = std::min(nSleepMs, pAnalysis->GetUpdateIntervalMs());
            }
            // Releases the analyses before the pause, so one that was removed meanwhile is not
            // kept alive until the next round.
            vDirty.clear();
            if (Pause(nSleepMs)) {
                return;
            }
        }
    }

private:
    // Waits the time or until asked to quit; true when asked to quit.
    bool Pause(unsigned nMilliseconds)
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        // The predicate is tested before sleeping and after each wake-up, so an earlier quit
        // request returns at once and a spurious wake-up does not shorten the pause.
        return m_Wake.wait_for(lock, std::chrono::milliseconds(nMilliseconds), [this] { return m_bQuit; });
    }

    std::weak_ptr<LiveAnalysisManager> m_pManager;
    unsigned m_nStartDelayMs = 5000;
    std::mutex m_Mutex;
    std::condition_variable m_Wake;
    bool m_bQuit = false;
};

namespace {

std::atomic<unsigned> g_nDefaultStartDelayMs{5000};

std::shared_ptr<LiveAnalysis> MakeAnalysis(int nType)
{
    switch (nType) {
    case 1:
        return std::make_shared<StabilityLiveAnalysis>();
    case 2:
        return std::make_shared<BackgroundSimulation>();
    default:
        return nullptr;
    }
}

}  // namespace

LiveAnalysisManager::LiveAnalysisManager(const std::shared_ptr<MeshToolsContext>& pContext)
    : m_nStartDelayMs(g_nDefaultStartDelayMs), m_pContext(pContext), m_pThread(new LiveAnalysisManagerBackgroundThread())
{
}

// Read once in the constructor, so managers that already exist keep their delay.
void LiveAnalysisManager::SetDefaultStartDelayMs(unsigned nMilliseconds) { g_nDefaultStartDelayMs = nMilliseconds; }

LiveAnalysisManager::~LiveAnalysisManager()
{
    if (QThread::currentThread() == m_pThread.get()) {
        // The thread dropped the last reference while collecting: it cannot
        // wait for itself, so it ends its run and is deleted afterwards.
        LiveAnalysisManagerBackgroundThread* pThread = m_pThread.release();
        pThread->RequestQuit();
        // Connecting after the quit request misses nothing: this code runs on the thread itself,
        // which cannot finish before it returns from here.
        QObject::connect(pThread, &QThread::finished, pThread, &QObject::deleteLater);
    } else {
        // Deleting the thread object waits for the run to end, including an update in progress.
        m_pThread.reset();
    }
    for (auto& entry : m_Analyses) {
        // The connected callbacks hold a plain pointer to this manager, and an analysis may
        // outlive it through another reference, so they must be cut here.
        entry.second.updated.Disconnect();
    }
}

void LiveAnalysisManager::AddAnalysis(int nType)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    // A second request for the same type keeps the existing analysis and its state.
    if (m_Analyses.count(nType) != 0) {
        return;
    }
    std::shared_ptr<LiveAnalysis> pAnalysis = MakeAnalysis(nType);
    if (pAnalysis == nullptr) {
        return;
    }
    pAnalysis->SetManager(weak_from_this());
    std::vector<std::shared_ptr<SceneObject>> vSelected;
    if (m_pContext && m_pContext->GetScene()) {
        vSelected = m_pContext->GetScene()->GetSelection();
    }
    // The analysis needs its manager before this call, since the simulation reaches the tool
    // manager through it.
    pAnalysis->SetSelection(vSelected);
    Entry& entry = m_Analyses[nType];
    entry.pAnalysis = pAnalysis;
    entry.updated = pAnalysis->GetUpdatedSignal().Connect([this] { m_AnalysisChanged.Emit(); });
}

bool LiveAnalysisManager::HasAnalysis(int nType)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Analyses.count(nType) != 0;
}

void LiveAnalysisManager::RemoveAnalysis(int nType)
{
    std::shared_ptr<LiveAnalysis> pAnalysis;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        auto it = m_Analyses.find(nType);
        if (it == m_Analyses.end()) {
            return;
        }
        // This reference keeps the analysis alive past the erase, so OnRemoved can run after the
        // lock is released.
        pAnalysis = it->second.pAnalysis;
        it->second.updated.Disconnect();
        m_Analyses.erase(it);
    }
    pAnalysis->OnRemoved();
}

void LiveAnalysisManager::RemoveAllAnalyses()
{
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& entry : m_Analyses) {
        entry.second.updated.Disconnect();
        entry.second.pAnalysis->OnRemoved();
    }
    m_Analyses.clear();
}

std::shared_ptr<LiveAnalysis> LiveAnalysisManager::GetAnalysis(int nType)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    auto it = m_Analyses.find(nType);
    return it == m_Analyses.end() ? nullptr : it->second.pAnalysis;
}

std::vector<std::shared_ptr<LiveAnalysis>> LiveAnalysisManager::CollectStaleAnalyses()
{
    std::vector<std::shared_ptr<LiveAnalysis>> vDirty;
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& entry : m_Analyses) {
        // NeedsUpdate runs under the lock and should be quick; the slow work is done later on the
        // returned references, so adding, removing and drawing need not wait for it.
        if (entry.second.pAnalysis->NeedsUpdate()) {
            vDirty.push_back(entry.second.pAnalysis);
        }
    }
    return vDirty;
}

void LiveAnalysisManager::SetCamera(const std::shared_ptr<xgm::Camera>& pCamera)
{
    // The camera has its own mutex, so an analysis can ask for it while being drawn under m_Lock.
    std::lock_guard<std::mutex> lock(m_CameraMutex);
    m_pCamera = pCamera;
}

std::shared_ptr<xgm::Camera> LiveAnalysisManager::GetCamera() const
{
    std::lock_guard<std::mutex> lock(m_CameraMutex);
    return m_pCamera;
}

void LiveAnalysisManager::StartBackgroundThread()
{
    if (m_bRunning || m_pThread == nullptr) {
        return;
    }
    // The weak pointer is valid only once a shared pointer owns the manager, so this cannot be
    // called from the constructor; the thread would find no manager and collect nothing.
    m_pThread->SetManager(weak_from_this(), m_nStartDelayMs);
    m_pThread->start(QThread::currentThread()->priority());
    m_bRunning = true;
}

void LiveAnalysisManager::RenderAnalyses(Renderer* pRenderer)
{
    // Holding the lock keeps the map unchanged while it is walked.
    std::lock_guard<std::mutex> lock(m_Lock);
    for (auto& entry : m_Analyses) {
        entry.second.pAnalysis->Render(pRenderer);
    }
}

std::shared_ptr<ActionHistory> LiveAnalysisManager::GetActionHistory() const
{
    return m_pContext ? m_pContext->GetActionHistory() : nullptr;
}

bool LiveAnalysisManager::IsInUndoRedo() const
{
    const std::shared_ptr<ActionHistory> pHistory = GetActionHistory();
    return pHistory != nullptr && pHistory->IsInUndoRedo();
}

}  // namespace fc

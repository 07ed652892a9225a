#pragma once
// The live analyses of one scene context, at most one per type (1 stability,
// 2 background simulation; other types are ignored by every operation), and
// the low-priority background thread that keeps them current.
//
// The thread waits a start delay (5 s by default), then passes over the
// analyses again and again: under the manager's lock it collects those that
// need an update (ascending type), updates them without the lock, and pauses
// for the shortest update interval among them (1000 ms when none). The thread
// reaches the manager only through a weak reference while it collects; the
// destructor stops it and waits for it, without holding the lock.
//
// The UI thread adds, removes, renders and sets the camera.

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Signal.h"

namespace xgm {
class Camera;
}  // namespace xgm

namespace fc {

class ActionHistory;
class LiveAnalysis;
class LiveAnalysisManagerBackgroundThread;
class MeshToolsContext;
class Renderer;

class LiveAnalysisManager : public std::enable_shared_from_this<LiveAnalysisManager>
{
public:
    typedef xgm::Signal<> AnalysisChangedSignal;

    explicit LiveAnalysisManager(const std::shared_ptr<MeshToolsContext>& pContext);
    virtual ~LiveAnalysisManager();
    LiveAnalysisManager(const LiveAnalysisManager&) = delete;
    LiveAnalysisManager& operator=(const LiveAnalysisManager&) = delete;

    /// Creates the analysis of the type when there is none, hands it the
    /// scene's selection and forwards its updates to AnalysisChanged.
    virtual void AddAnalysis(int nType);
    virtual bool HasAnalysis(int nType);
    /// Takes the analysis out, then calls its OnRemoved outside the lock.
    virtual void RemoveAnalysis(int nType);

    void SetCamera(const std::shared_ptr<xgm::Camera>& pCamera);
    std::shared_ptr<xgm::Camera> GetCamera() const;

    /// Starts the thread once; the manager must be held by a shared pointer.
    void StartBackgroundThread();
    bool IsRunning() const { return m_bRunning; }
    /// The pause before the thread's first pass; set before starting it.
    void SetStartDelayMs(unsigned nMilliseconds) { m_nStartDelayMs = nMilliseconds; }
    unsigned GetStartDelayMs() const { return m_nStartDelayMs; }
    /// The start delay of managers made from now on (5000 ms until set): lets
    /// a test that starts the whole program have the first pass early.
    static void SetDefaultStartDelayMs(unsigned nMilliseconds);

    /// Renders every analysis in ascending type order, under the lock.
    void RenderAnalyses(Renderer* pRenderer);
    /// OnRemoved on every analysis in ascending type order, then none is left.
    void RemoveAllAnalyses();

    /// The analysis of the type, empty when there is none.
    std::shared_ptr<LiveAnalysis> GetAnalysis(int nType);
    /// Every analysis that needs an update, in ascending type order.
    std::vector<std::shared_ptr<LiveAnalysis>> CollectStaleAnalyses();

    std::shared_ptr<MeshToolsContext> GetContext() const { return m_pContext; }
    std::shared_ptr<ActionHistory> GetActionHistory() const;
    bool IsInUndoRedo() const;

    AnalysisChangedSignal& GetAnalysisChangedSignal() { return m_AnalysisChanged; }

private:
    struct Entry
    {
        std::shared_ptr<LiveAnalysis> pAnalysis;
        xgm::SignalConnection updated;
    };

    AnalysisChangedSignal m_AnalysisChanged;
    bool m_bRunning = false;
    unsigned m_nStartDelayMs;
    std::shared_ptr<MeshToolsContext> m_pContext;
    mutable std::mutex m_CameraMutex;
    std::shared_ptr<xgm::Camera> m_pCamera;
    std::mutex m_Lock;
    std::map<int, Entry> m_Analyses;
    std::unique_ptr<LiveAnalysisManagerBackgroundThread> m_pThread;
};

}  // namespace fc

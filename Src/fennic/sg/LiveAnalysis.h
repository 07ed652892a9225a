#pragma once
// A computation about the scene that keeps itself current while the user
// works: it answers NeedsUpdate when its input has changed, the live-analysis
// manager's background thread then calls UpdateInBackgroundThread, and the 3D
// view draws the result with Render on the UI thread. An analysis emits
// Updated when an update has finished.
//
// SetSelection, Render, OnRemoved and the observer list belong to the UI
// thread; NeedsUpdate, UpdateInBackgroundThread and RequestStop may be called
// from the background thread, so each analysis guards its own data.

#include <memory>
#include <mutex>
#include <vector>

#include "base/Signal.h"

namespace fc {

class LiveAnalysisManager;
class Renderer;
class SceneObject;

class LiveAnalysis : public std::enable_shared_from_this<LiveAnalysis>
{
public:
    typedef xgm::Signal<> UpdatedSignal;

    LiveAnalysis() = default;
    virtual ~LiveAnalysis();
    LiveAnalysis(const LiveAnalysis&) = delete;
    LiveAnalysis& operator=(const LiveAnalysis&) = delete;

    /// 0 here; each analysis answers its own type (1 stability, 2 simulation).
    virtual int GetType() const;
    virtual void SetManager(const std::weak_ptr<LiveAnalysisManager>& pManager);
    /// Called on the UI thread once the manager has let go of the analysis.
    virtual void OnRemoved();
    /// The longest pause the background thread may take before the next pass.
    virtual unsigned GetUpdateIntervalMs() const;
    virtual bool NeedsUpdate() = 0;
    virtual void UpdateInBackgroundThread() = 0;
    /// Asks a running update to stop at its next check.
    virtual void RequestStop() = 0;
    virtual void Render(Renderer* pRenderer);

    virtual void AddObserver(const std::weak_ptr<void>& pObserver);
    /// Removes every entry that refers to the same object.
    virtual void RemoveObserver(const std::weak_ptr<void>& pObserver);
    virtual void ClearObservers();
    virtual std::vector<std::weak_ptr<void>> GetObservers() const;

    /// The scene's selected objects, whenever the analysis is added.
    virtual void SetSelection(const std::vector<std::shared_ptr<SceneObject>>& vSelected);

    UpdatedSignal& GetUpdatedSignal() { return m_Updated; }
    std::shared_ptr<LiveAnalysisManager> GetManager() const { return m_pManager.lock(); }

protected:
    void EmitUpdated() { m_Updated.Emit(); }

private:
    UpdatedSignal m_Updated;
    std::weak_ptr<LiveAnalysisManager> m_pManager;
    std::vector<std::weak_ptr<void>> m_vObservers;
};

}  // namespace fc

#pragma once
// The background hair simulation (type 2): while the Hair tool is on top with
// one mesh object selected, the live-analysis thread steps the tool's hair
// patch once a pass (every millisecond), the hair follows the object while the
// transform tool moves it, and the view draws the hair in green whenever the
// Hair tool is not the one drawing it.
//
// SetSelection is the only operation that starts a simulation; it stops when
// SetSelection runs again, or at the first pass after the Hair tool has been
// accepted or has left the tool stack (cancelled): a patch whose tool is gone
// is neither stepped nor drawn any more.
//
// Threads: the patch is stepped only on the live-analysis thread; the UI
// thread updates its roots when the mesh changes and draws it, both relying
// on the patch's own guard (the tool manager's execution lock). The
// background pass reads no tool: what it needs of them (the top tool's type,
// the transform tool's pending transform, the Hair tool's surface option and
// whether the Hair tool is done) is copied on the UI thread whenever the tool
// stack or a stacked tool changes, under the analysis's mutex. A patch call is
// never made while that mutex is held.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "base/Signal.h"
#include "geometry/XForm3.h"
#include "sg/LiveAnalysis.h"

namespace xgm {
class HairPatch;
}  // namespace xgm

namespace fc {

class MeshSO;
class ToolManager;

class BackgroundSimulation : public LiveAnalysis
{
public:
    BackgroundSimulation();
    ~BackgroundSimulation() override;

    int GetType() const override;
    /// 1: while active the thread passes every millisecond.
    unsigned GetUpdateIntervalMs() const override;
    /// The active flag.
    bool NeedsUpdate() override;
    /// One simulation pass: the patch follows the transform tool's move, takes
    /// one step, and the updated signal is emitted once.
    void UpdateInBackgroundThread() override;
    /// A pass is one step: there is nothing to stop early.
    void RequestStop() override;
    /// Nothing while the Hair tool is on top (its renderer draws the hair);
    /// otherwise the patch's curves as green lines, lighting off, width 2.
    void Render(Renderer* pRenderer) override;
    /// Clears the patch's simulation state and lets go of the tools' signals.
    void OnRemoved() override;
    /// Detaches from the previous target, then simulates the Hair tool's patch
    /// when the selection is one mesh object and the Hair tool is on top.
    void SetSelection(const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;

    std::shared_ptr<MeshSO> GetTarget() const;
    std::shared_ptr<xgm::HairPatch> GetHairPatch() const;
    /// Steps taken since construction (every pass that stepped a patch).
    uint64_t GetStepCount() const { return m_nSteps; }

private:
    // What a pass needs of the tools, copied on the UI thread.
    struct ToolState
    {
        int nTopToolType = 0;
        // The Hair tool that owns the patch was accepted or left the stack.
        bool bHairToolDone = false;
        // The transform tool is on top: its pending transform.
        bool bHasFrame = false;
        xgm::XForm3d Frame;
        // The Hair tool's surface option, as last read while it was on top.
        bool bObjectCollision = true;
    };

    std::shared_ptr<ToolManager> FindToolManager() const;
    void Detach();
    void CopyToolState();
    void OnMeshChanged();

    mutable std::mutex m_Mutex;
    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<xgm::HairPatch> m_pHairPatch;
    ToolState m_ToolState;
    std::atomic<bool> m_bActive{false};
    std::atomic<uint64_t> m_nSteps{0};
    xgm::ScopedSignalConnection m_MeshChanged;
    xgm::ScopedSignalConnection m_StackChanged;
    xgm::ScopedSignalConnection m_ToolChanged;
};

}  // namespace fc

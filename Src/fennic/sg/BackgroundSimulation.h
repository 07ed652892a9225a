#pragma once
// The simulation analysis (type 2): a placeholder that the 3D view adds while
// a mode runs that simulates in the background. It asks for a pass every
// millisecond while it is stale; one update makes it current and announces it.

#include <atomic>

#include "sg/LiveAnalysis.h"

namespace fc {

class BackgroundSimulation : public LiveAnalysis
{
public:
    BackgroundSimulation();
    ~BackgroundSimulation() override;

    int GetType() const override;
    unsigned GetUpdateIntervalMs() const override;
    bool NeedsUpdate() override;
    void UpdateInBackgroundThread() override;
    void RequestStop() override;
    /// Makes it stale again.
    void SetSelection(const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;

private:
    std::atomic<bool> m_bStale{true};
};

}  // namespace fc

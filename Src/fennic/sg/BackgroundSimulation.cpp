#include "sg/BackgroundSimulation.h"

namespace fc {

BackgroundSimulation::BackgroundSimulation() = default;

BackgroundSimulation::~BackgroundSimulation() = default;

int BackgroundSimulation::GetType() const { return 2; }

unsigned BackgroundSimulation::GetUpdateIntervalMs() const { return 1; }

bool BackgroundSimulation::NeedsUpdate() { return m_bStale; }

void BackgroundSimulation::UpdateInBackgroundThread()
{
    if (m_bStale.exchange(false)) {
        EmitUpdated();
    }
}

void BackgroundSimulation::RequestStop() {}

void BackgroundSimulation::SetSelection(const std::vector<std::shared_ptr<SceneObject>>&) { m_bStale = true; }

}  // namespace fc

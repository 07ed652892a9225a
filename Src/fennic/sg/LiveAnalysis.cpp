/*
 * Default behaviour for analyses: type 0, a pause of one second, and empty handlers for selection,
 * drawing and removal, so that an analysis overrides what it needs. The observer list holds weak
 * pointers and keeps no observer alive.
 */
#include "sg/LiveAnalysis.h"

#include <algorithm>

namespace fc {

LiveAnalysis::~LiveAnalysis() = default;

int LiveAnalysis::GetType() const { return 0; }

void LiveAnalysis::SetManager(const std::weak_ptr<LiveAnalysisManager>& pManager) { m_pManager = pManager; }

void LiveAnalysis::OnRemoved() {}

unsigned LiveAnalysis::GetUpdateIntervalMs() const { return 1000; }

void LiveAnalysis::Render(Renderer*) {}

// Duplicates are kept; RemoveObserver takes them all out at once.
void LiveAnalysis::AddObserver(const std::weak_ptr<void>& pObserver) { m_vObservers.push_back(pObserver); }

void LiveAnalysis::RemoveObserver(const std::weak_ptr<void>& pObserver)
{
    // Owner order compares the control blocks, so expired entries of the
    // same object are found too.
    m_vObservers.erase(std::remove_if(m_vObservers.begin(), m_vObservers.end(),
                                      [&](const std::weak_ptr<void>& p) {
                                          // Neither pointer ordered before the other means the
                                          // same owner; an empty argument likewise matches the
                                          // empty entries.
                                          return !p.owner_before(pObserver) && !pObserver.owner_before(p);
                                      }),
                       m_vObservers.end());
}

void LiveAnalysis::ClearObservers() { m_vObservers.clear(); }

std::vector<std::weak_ptr<void>> LiveAnalysis::GetObservers() const { return m_vObservers; }

void LiveAnalysis::SetSelection(const std::vector<std::shared_ptr<SceneObject>>&) {}

}  // namespace fc

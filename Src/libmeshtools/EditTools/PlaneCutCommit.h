#pragma once
// Writing a plane cut into its mesh object as one undoable change, shared by
// the tools that own an xgm::MeshPlaneCut: inside an external change of the
// object, the operator's full-quality change (fast mode off) is made; its new
// face-group ids go to the tool manager and the object records the change.
// A cut that cannot be computed, or whose result could not be saved and read
// again (vertices that are not finite, two triangles on the same three
// vertices), is taken back, nothing is recorded, and the tool reports the
// error code given.
//
// NotifyPlaneCutGroup tells a plane-cut tool's renderers, panels and
// listeners that a parameter group changed: the tool's changed signal (the
// cut changes with every parameter), then the group's own signal, the
// parameter set's panels and the tool's listeners.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "base/Signal.h"

namespace xgm {
class MeshPlaneCut;
class SurfaceChange;
}  // namespace xgm

namespace fc {

class MeshSO;
class Tool;

/// Fills the change; false when the cut cannot be computed.
typedef std::function<bool(const std::shared_ptr<xgm::SurfaceChange>& pChange, bool* pbUVChanged,
                           std::vector<std::pair<int, int>>* pNewGroups)>
    PlaneCutChangeMaker;

/// The change written, or empty when nothing was (the error is reported then).
std::shared_ptr<xgm::SurfaceChange> CommitPlaneCut(Tool& tool, MeshSO& target, xgm::MeshPlaneCut& op,
                                                   const PlaneCutChangeMaker& makeChange, unsigned int nErrorCode);

/// pGroup is "ISurfaceCut" or "ITransformable".
void NotifyPlaneCutGroup(Tool& tool, xgm::Signal<>& surfaceCutChanged, xgm::Signal<>& transformableChanged,
                         const char* pGroup);

}  // namespace fc

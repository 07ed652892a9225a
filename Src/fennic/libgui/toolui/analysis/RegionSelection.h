#pragma once
// What a click on an analysis tool's region marker does: the region's
// triangles become the target's face selection and the tool ends. The switch
// is queued until the click has returned (the marker's widget goes with the
// tool), and it is dropped when the tool is no longer the active one by then.

#include <memory>
#include <vector>

namespace fc {

class MeshSO;
class Tool;
class ToolManager;

/// Queues the selection of the triangles on pTarget as the active tool's
/// last sequence action, then its accept; runs at once without an
/// application object.
void SelectRegionAfterClick(const std::weak_ptr<ToolManager>& pManager, const std::weak_ptr<Tool>& pTool,
                            const std::shared_ptr<MeshSO>& pTarget, const std::vector<unsigned>& vTriangles);

}  // namespace fc

/*
 * Creates the inspector's defect tracker once, at construction, so it exists before a target is
 * set, and answers every repair request with false.
 */
#include "AnalysisTools/InspectorTool.h"

#include "SceneGraph/MeshSO.h"
#include "mesh_processing/MeshDefect.h"
#include "mesh_processing/MeshDefectTracker.h"

namespace fc {

InspectorTool::InspectorTool() : m_pTracker(std::make_shared<xgm::MeshDefectTracker>()) {}

InspectorTool::~InspectorTool() = default;

int InspectorTool::GetType() const { return 36; }

bool InspectorTool::RepairDefect(const std::shared_ptr<xgm::MeshDefect>&)
{
    return false;
}

}  // namespace fc

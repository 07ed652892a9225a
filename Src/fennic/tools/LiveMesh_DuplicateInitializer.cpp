/*
 * Adjusts a duplicate tool before it activates; a null tool, another kind of tool or a target list
 * other than one live mesh passes through unchanged, and activation continues.
 */
#include "tools/LiveMesh_DuplicateInitializer.h"

#include "EditTools/DuplicateSOTool.h"
#include "sg/LiveMeshSO.h"

namespace fc {

int32_t LiveMesh_DuplicateInitializer::OnBeforeActivate(const std::shared_ptr<Tool>& pTool)
{
    const auto pDuplicate = std::dynamic_pointer_cast<DuplicateSOTool>(pTool);
    if (pDuplicate != nullptr && pDuplicate->GetTargets().size() == 1 &&
        std::dynamic_pointer_cast<LiveMeshSO>(pDuplicate->GetTargets().front()) != nullptr) {
        pDuplicate->SetSelectDuplicate(false);
        pDuplicate->SetNameSuffix("snapshot");
    }
    return Continue;
}

}  // namespace fc

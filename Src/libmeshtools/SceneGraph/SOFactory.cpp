/*
 * Turns a stored class name into a new, default-constructed object by comparing it with the known
 * names in turn; a class needs its own branch here before it can be read back.
 */
#include "SceneGraph/SOFactory.h"

#include "SceneGraph/MeshSO.h"
#include "SceneGraph/PivotSO.h"
#include "base/DebugAssert.h"
#include "platform/DebugOutput.h"

namespace fc {

std::shared_ptr<SceneObject> SOFactory::Make(const std::string& sClassName)
{
    if (sClassName == "MeshSO") {
        return std::make_shared<MeshSO>();
    }
    if (sClassName == "PivotSO") {
        return std::make_shared<PivotSO>();
    }
    if (sClassName == "NonManifoldMeshSO") {
        return std::make_shared<NonManifoldMeshSO>();
    }
    xgm::DebugPrintf("[SOFactory::Make] unknown class name %s\n", sClassName.c_str());
    lgDebugBreak();
    return nullptr;
}

}  // namespace fc

/*
 * Each hook casts the tool it is handed to the one kind its class knows, writes a single setting
 * into it and returns Continue whether or not the cast matched. The after-activation hooks run the
 * before-activation code again, so a change to the setting is made in one place.
 */
#include "qtui/mainwindow/MainWindowToolInitializers.h"

#include "EditTools/CreateFaceGroupTool.h"
#include "EditTools/IBoolean.h"

namespace fc {

int32_t BooleanInitializer::OnBeforeActivate(const std::shared_ptr<Tool>& pTool)
{
    if (const auto pBoolean = std::dynamic_pointer_cast<IBoolean>(pTool)) {
        pBoolean->SetOperationType(m_nOperation);
    }
    return Continue;
}

int32_t BooleanInitializer::OnAfterActivate(const std::shared_ptr<Tool>& pTool) { return OnBeforeActivate(pTool); }

int32_t SetClearGroupTool_Initializer::OnBeforeActivate(const std::shared_ptr<Tool>& pTool)
{
    if (const auto pGroupTool = std::dynamic_pointer_cast<CreateFaceGroupTool>(pTool)) {
        pGroupTool->SetGroupID(0);
    }
    return Continue;
}

int32_t SetClearGroupTool_Initializer::OnAfterActivate(const std::shared_ptr<Tool>& pTool)
{
    return OnBeforeActivate(pTool);
}

}  // namespace fc

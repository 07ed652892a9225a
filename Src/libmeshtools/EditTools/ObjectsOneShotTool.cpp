/*
 * Holds a list of scene objects by pushing the tool onto each one's owner stack, and lets go by
 * popping it. SetTargets takes the hold; Shutdown, the destructor or a new SetTargets ends it
 * through one shared release function.
 */
#include "EditTools/ObjectsOneShotTool.h"

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ToolShell.h"
#include "SceneGraph/SceneObject.h"

namespace fc {

ObjectsOneShotTool::~ObjectsOneShotTool() { ReleaseTargets(); }

bool ObjectsOneShotTool::IsInteractive() const { return false; }

bool ObjectsOneShotTool::Activate()
{
    Tool::Activate();
    ToolShell::PushActivationChange(*this, [this] { return MakeActivationNode(true); });
    return true;
}

bool ObjectsOneShotTool::Deactivate()
{
    Tool::Deactivate();
    ToolShell::PushActivationChange(*this, [this] { return MakeActivationNode(false); });
    return true;
}

void ObjectsOneShotTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTargets();
}

int ObjectsOneShotTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int ObjectsOneShotTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void ObjectsOneShotTool::ApplyAsyncParameterChange(bool) {}

void ObjectsOneShotTool::SetTargets(const ObjectList& vTargets)
{
    // Has to come before the list is replaced, since the pops go through the old list.
    ReleaseTargets();
    m_vTargets = vTargets;
    for (const std::shared_ptr<SceneObject>& pObject : m_vTargets) {
        if (pObject != nullptr) {
            pObject->PushOwner(this);
        }
    }
    m_bHoldsTargets = true;
}

void ObjectsOneShotTool::ReleaseTargets()
{
    if (!m_bHoldsTargets) {
        return;
    }
    for (const std::shared_ptr<SceneObject>& pObject : m_vTargets) {
        if (pObject != nullptr) {
            pObject->PopOwner();
        }
    }
    // Only the flag is cleared: a second release does nothing, while the list stays filled for an
    // Apply that follows Shutdown.
    m_bHoldsTargets = false;
}

}  // namespace fc

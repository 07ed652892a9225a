#pragma once
// What the one-shot tools on whole objects (combine, duplicate, separate
// shells) share: they hold the objects the builder handed them (their owner
// stacks, from SetTargets until Shutdown), are applied by the tool manager
// right after activation (accept 8, cancel 4, a pending parameter change
// flushed first) and record an activation node at activation and at
// deactivation. Apply runs after Shutdown and still has the objects.

#include <memory>
#include <vector>

#include "Core/Tool.h"

namespace fc {

class ActivationChangedHistoryNode;
class SceneObject;

class ObjectsOneShotTool : public Tool
{
public:
    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;

    /// Gives up the hold on the objects when Shutdown has not.
    ~ObjectsOneShotTool() override;

    /// False: applied right after activation.
    bool IsInteractive() const override;
    /// Base Activate, then the "Activated" node.
    bool Activate() override;
    /// Base Deactivate, then the "Deactivated" node.
    bool Deactivate() override;
    /// Base Shutdown, then PopOwner on every object (once).
    void Shutdown() override;
    /// Flushes a pending parameter change; 8.
    int GetAcceptAction() override;
    /// Flushes a pending parameter change; 4.
    int GetCancelAction() override;
    /// Nothing: these tools have no parameters.
    void ApplyAsyncParameterChange(bool bApply) override;

    /// Stores the objects and pushes the tool onto each one's owner stack
    /// (giving up earlier ones); the builder calls it.
    void SetTargets(const ObjectList& vTargets);
    const ObjectList& GetTargets() const { return m_vTargets; }

protected:
    virtual std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const = 0;

private:
    void ReleaseTargets();

    ObjectList m_vTargets;
    bool m_bHoldsTargets = false;
};

}  // namespace fc

#pragma once
// What the one-shot tools on a face selection (discard, flip normals) share:
// they hold one mesh object and the triangles the face selection handed them
// (before activation, through FromFaceSelectionTool_Initializer), are applied
// by the tool manager right after activation (accept 8, cancel 4), and record
// an activation node with a copy of their triangles at activation and at
// deactivation.
//
// The accept runs Deactivate, Shutdown and only then Apply: Shutdown gives up
// the hold on the object (SceneObject::PopOwner) but keeps the reference and
// the triangles, which Apply still uses.

#include <memory>
#include <set>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/Tool.h"

namespace fc {

class ActivationChangedHistoryNode;

class SelectedAreaOneShotTool : public Tool, public ISelectedAreaManipulationTool
{
public:
    SelectedAreaOneShotTool();
    /// Gives up the hold on the object when Shutdown has not.
    ~SelectedAreaOneShotTool() override;

    /// False: applied right after activation.
    bool IsInteractive() const override;
    /// Base Activate, then the "Activated" node.
    bool Activate() override;
    /// Base Deactivate, then the "Deactivated" node.
    bool Deactivate() override;
    /// Base Shutdown, then PopOwner on the target (once).
    void Shutdown() override;
    /// 8.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;

    /// Stores the object and pushes the tool onto its owner stack; the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);

    // ---- ISelectedAreaManipulationTool ---------------------------------------------------
    std::shared_ptr<MeshSO> GetTargetSO() override;
    /// A copy of the set (nothing when it is the tool's own).
    void SetSelectedTriangles(const std::set<int>& sTriangles) override;
    std::set<int>& GetSelectedTriangles() override;

protected:
    /// The tool's own activation node holding a copy of the triangles.
    virtual std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const = 0;
    /// The selected ids that are triangles of the target's mesh, ascending.
    std::set<unsigned> GetValidTriangles() const;
    const std::set<int>& SelectedTriangles() const { return m_SelectedTriangles; }

private:
    void PushActivationChange(bool bActivated);

    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsTarget = false;
    std::set<int> m_SelectedTriangles;
};

}  // namespace fc

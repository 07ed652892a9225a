#pragma once
// Generate face groups (tool type 51, "GenerateFaceGroups"): splits every
// triangle of one mesh object into groups of nearly coplanar triangles with
// an xgm::FaceGroupGenerator, previewed while the user changes the mode, the
// angle threshold and the small-group threshold, and written when the user
// accepts (8) as one undoable surface change. Cancel (4) writes nothing.
//
// The parameters "mode", "angleThreshold" (degrees, clamped to [0, 90]) and
// "smallGroupThreshold" (values below 1 become 0) form the group
// "IFaceGroupGenerator". Every activation makes a new generator with the
// defaults 0, 10 and 0. A setter does nothing while the tool is inactive or
// for the current value; otherwise it opens the parameter edit, hands the
// value to the generator (which drops its result) and notifies: the changed
// signal (the preview renderer listens), the group's panels, the listeners.
// Each ended interaction that changed a value is one undo step.
//
// The generator computes on demand, when the frame's update step
// (PreRenderUpdate) readies the preview or Apply asks for the groups; it
// takes its group ids from the target's mesh. UI thread only.

#include <memory>
#include <string>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "base/Signal.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class FaceGroupGenerator;
class VFTriangleMesh;
}

namespace fc {

class MeshSO;

class GenerateFaceGroupsTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::GenerateFaceGroups;
    static constexpr const char* ParameterGroup = "IFaceGroupGenerator";
    /// The keys of the parameters.
    static constexpr const char* kMode = "mode";
    static constexpr const char* kAngleThreshold = "angleThreshold";
    static constexpr const char* kSmallGroupThreshold = "smallGroupThreshold";

    /// Registers the three parameters and the group with its handlers.
    GenerateFaceGroupsTool();
    ~GenerateFaceGroupsTool() override;

    /// 51.
    int GetType() const override;
    /// "GenerateFaceGroups".
    std::string GetTypeName() const override;
    /// Base activation, a new generator on the target's surface with the
    /// defaults, copied into the tool, notification, the "Activated" node.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// Base shutdown, then gives the target back (once) and drops the preview.
    void Shutdown() override;
    /// 8.
    int GetAcceptAction() override;
    /// 4.
    int GetCancelAction() override;
    /// Writes the current groups (computed first when needed) into the target
    /// as one surface change; an empty change when there are none.
    void Apply() override;
    /// Base update, then, while the preview is out of date, the grouping is
    /// asked for and written into the preview copy of the target's mesh (the
    /// copy is taken again only when the triangle count changed, or when the
    /// grouping names a triangle the copy lacks). The target is not written.
    void PreRenderUpdate() override;
    /// The copy of the target's mesh carrying the grouping of the last update
    /// step; the renderer draws it.
    const xgm::VFTriangleMesh& GetPreviewMesh() const { return *m_pPreviewMesh; }
    /// Whether the last update step grouped the copy since the last change of
    /// the parameters.
    bool IsPreviewValid() const { return m_bPreviewValid; }

    virtual int GetMode() const;
    virtual void SetMode(int nMode);
    /// True.
    virtual bool SupportsAngleThreshold() const;
    virtual float GetAngleThreshold() const;
    virtual void SetAngleThreshold(float fDegrees);
    virtual int GetSmallGroupThreshold() const;
    virtual void SetSmallGroupThreshold(int nCount);
    /// The group's checkpoint: when updated and a value changed, one values
    /// node and an interaction guard.
    virtual void NotifyPotentialStateCheckpoint();
    /// The group's reset: while active, the generator's defaults, copied into
    /// the tool, notified.
    virtual void ResetToDefaults();
    virtual int GetModeAsInt();
    virtual void SetModeAsInt(int nMode);
    virtual std::shared_ptr<MeshSO> GetTargetSO();

    /// Stores the object and pushes the tool onto its owner stack; the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    /// The generator of the current activation (none before the first); the
    /// preview reads its groups.
    xgm::FaceGroupGenerator* GetGenerator() const { return m_pGenerator.get(); }

    /// Emitted whenever a parameter or the result changes.
    xgm::Signal<> m_ChangedSignal;

private:
    void CopyGeneratorValues();
    void UpdatePreview();
    void NotifyParametersChanged();
    void PushActivationChange(bool bActivated);
    void ReleaseTarget();

    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsTarget = false;
    std::unique_ptr<xgm::FaceGroupGenerator> m_pGenerator;
    std::unique_ptr<xgm::VFTriangleMesh> m_pPreviewMesh;
    bool m_bPreviewValid = false;
    int m_nMode = 0;
    float m_fAngleThreshold = 10.0f;
    int m_nSmallGroupThreshold = 0;
};

/// Builds the tool on the one selected object, a mesh object, while no tool
/// is active.
class GenerateFaceGroupsToolBuilder : public ShellToolBuilder
{
public:
    GenerateFaceGroupsToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[GenerateFaceGroupsTool - ActivationChanged (Activated)]" / "(Deactivated)".
class GenerateFaceGroupsActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit GenerateFaceGroupsActivationChangedHistoryNode(bool bActivated);
};

#pragma once
// Attract To Target (tool type 26, "AttractToTarget"): pulls the selected
// regions of one mesh object onto the scene's projection target, remeshing
// them on the way when refinement is on (xgm::AttractToTarget), previewed
// live and committed as one undoable change on accept.
//
// Parameters (group "IAttractToTarget"): "density", "smooth", "offset"
// (scene units) and "offsetWorld", "normalThreshold", "enableRefinement",
// "preserveGroups", "preserveBoundary", "findSharpEdges". Every activation
// resets them to the operator's defaults; setters are ignored while the tool
// is inactive and for the current value. Without a projection target the
// activation fails without a message.

#include <memory>
#include <set>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/RegionOperatorTool.h"
#include "EditTools/IAttractToTarget.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class AttractToTarget;
}

namespace fc {

class AttractToTargetTool : public RegionOperatorTool, public IAttractToTarget
{
public:
    static constexpr int TypeID = ToolTypeId::AttractToTarget;

    AttractToTargetTool();
    ~AttractToTargetTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    // ---- FaceSelectionEditTool ---------------------------------------------------------
    /// The operator's output triangles; without refinement, the selected ones.
    void GetResultTriangles(std::set<int>& sResult) override;
    bool InitializeEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;

    /// The offset in world units, and its setter.
    virtual float GetOffsetWorld();
    virtual void SetOffsetWorld(float fOffset);

    // ---- IAttractToTarget ----------------------------------------------------------------
    float GetDensity() override { return m_fDensity; }
    void SetDensity(float fDensity) override;
    float GetSmooth() override { return m_fSmooth; }
    void SetSmooth(float fSmooth) override;
    float GetOffset() override { return m_fOffset; }
    void SetOffset(float fOffset) override;
    bool GetEnableRefinement() override { return m_bEnableRefinement; }
    void SetEnableRefinement(bool bEnable) override;
    float GetNormalThreshold() override { return m_fNormalThreshold; }
    void SetNormalThreshold(float fThreshold) override;
    bool GetPreserveBoundary() override { return m_bPreserveBoundary; }
    void SetPreserveBoundary(bool bPreserve) override;
    bool GetPreserveGroups() override { return m_bPreserveGroups; }
    void SetPreserveGroups(bool bPreserve) override;
    bool GetFindSharpEdges() override { return m_bFindSharpEdges; }
    void SetFindSharpEdges(bool bFind) override;
    void NotifyPotentialStateCheckpoint() override;
    void ResetToDefaults() override;

    xgm::AttractToTarget* GetAttractor() { return m_pAttractor; }

protected:
    /// A shell that would fold onto one patch of the target from both sides
    /// (it lies mostly beside the target) is refused with its reason.
    std::string EditFailureReason() override;

private:
    void ResetOperatorParameters() override;
    void NotifyParametersChanged() override;

    xgm::AttractToTarget* const m_pAttractor;
    float m_fDensity = 0.5f;
    float m_fSmooth = 0.2f;
    float m_fOffset = 0.0f;
    bool m_bEnableRefinement = true;
    float m_fNormalThreshold = 0.5f;
    bool m_bPreserveGroups = false;
    bool m_bPreserveBoundary = true;
    bool m_bFindSharpEdges = false;
};

/// Builds the attract tool on the one mesh object selected while the face
/// selection holds triangles and the scene has a projection target.
class AttractToTargetToolBuilder : public ShellToolBuilder
{
public:
    AttractToTargetToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

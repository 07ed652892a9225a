#pragma once
// The strength analysis tool (tool type 61): shows where one mesh object
// would break first. Bound to its target, it hands the object's surface to a
// strength analysis; the analysis runs lazily, the first time the renderer
// asks for it, behind the tool manager's progress window, and the tool then
// paints every vertex with the strength colours near weak sections fading to
// light green elsewhere. The one parameter, "showSections", decides whether
// the weak sections' contours are drawn. The tool changes no geometry; its
// lasting effect on the scene is the vertex colours, which the renderer puts
// back when the tool ends.

#include <memory>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {
class MeshStrengthAnalysis;
class ProgressMonitor;
}  // namespace xgm

namespace fc {

class MeshSO;

class StrengthTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::Strength;
    /// The group of the parameters.
    static constexpr const char* ParameterGroup = "IStrengthAnalysis";
    /// The key of the parameter.
    static constexpr const char* kShowSections = "showSections";

    StrengthTool();
    ~StrengthTool() override;

    xgm::Signal<> stateChanged;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override;
    bool IsTransient() const override;
    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void Shutdown() override;
    /// 8 and 4, after a pending parameter change is flushed.
    int GetAcceptAction() override;
    int GetCancelAction() override;
    void Apply() override {}
    void ApplyAsyncParameterChange(bool bApply) override;

    bool GetShowSections() const { return m_bShowSections; }
    void SetShowSections(bool bShow);

    /// Pushes the tool on the object's owner stack and gives its surface to
    /// the analysis (in millimetres). Builder only.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTarget() const { return m_pTarget; }
    const Wm4::AxisAlignedBox3f& GetTargetBounds() const { return m_TargetBounds; }

    /// Runs the analysis once for the target: through the tool manager's
    /// progress job with bThroughExecutor, else directly. False when it had
    /// already run (or there is no target).
    bool EnsureComputed(bool bThroughExecutor);
    bool IsComputed() const { return m_bComputed; }
    /// The analysis, computed first.
    std::shared_ptr<xgm::MeshStrengthAnalysis> GetAnalysis();
    /// The analysis as it stands, without computing.
    const std::shared_ptr<xgm::MeshStrengthAnalysis>& PeekAnalysis() const { return m_pAnalysis; }
    /// Computes when needed, then colours the target's vertices.
    void ComputeAndColour();
    /// The badness gradient on the target's vertices: strength colours near
    /// weak sections, (0.8, 1, 0.8, 1) beyond the smoothing radius.
    void SetVertexColorsBadnessGradient(xgm::ProgressMonitor* pMonitor);

protected:
    /// The parameters are left to a subclass (panel tests register their own).
    struct NoParameters
    {
    };
    explicit StrengthTool(NoParameters);

private:
    void CommitValuesChange();
    void OnEndOfEdit();
    void OnStartOfEdit();

    std::shared_ptr<MeshSO> m_pTarget;
    Wm4::AxisAlignedBox3f m_TargetBounds;
    bool m_bShowSections = false;
    std::shared_ptr<xgm::MeshStrengthAnalysis> m_pAnalysis;
    bool m_bComputed = false;
    bool m_bOwnerPushed = false;
};

class StrengthToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc

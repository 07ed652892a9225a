#pragma once
// The slice analysis tool (tool type 62, "Slice"): shows one mesh object as
// it would be built layer by layer. It owns a slice analysis bound to the
// object's surface and exposes the slice height ("sliceHeight") and the
// minimum feature size ("minFeatureSize"), in world units, as the
// parameters of group "ISliceAnalysis". The height is kept within
// [H x s / 100000, H x s] (H the object's height, s the scene-to-world
// scale), the feature size within [1e-4, 100 x slice height].
//
// The analysis runs lazily, when the renderer first asks for it after a
// change, behind the tool manager's progress window; cancelling it keeps
// the slices it finished and asks again only after a parameter changes.
// The tool changes no geometry; the object's vertex colours are saved at
// activation and put back at deactivation (the ids that existed both times:
// a vertex added meanwhile keeps its colour). UI thread.

#include <memory>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {
class MeshSliceAnalysis;
}

namespace fc {

class MeshSO;

class SliceAnalysisTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::SliceAnalysis;
    /// The group of the parameters.
    static constexpr const char* ParameterGroup = "ISliceAnalysis";
    /// The keys of the parameters.
    static constexpr const char* kSliceHeight = "sliceHeight";
    static constexpr const char* kMinFeatureSize = "minFeatureSize";

    SliceAnalysisTool();
    ~SliceAnalysisTool() override;

    /// Emitted by every change of the parameters or the result.
    xgm::Signal<> m_ChangedSignal;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override;
    bool IsTransient() const override;
    /// Base activation, the defaults, a parameter snapshot (unless undoing),
    /// the change notices and the saved vertex colours.
    bool Activate() override;
    /// Base deactivation, then the saved vertex colours come back.
    bool Deactivate() override;
    void Update() override;
    void Shutdown() override;
    int GetAcceptAction() override;
    int GetCancelAction() override;
    void Apply() override {}
    void ApplyAsyncParameterChange(bool bApply) override;

    float GetSliceHeight() const { return m_fSliceHeight; }
    void SetSliceHeight(float fHeight);
    float GetMinFeatureSize() const { return m_fMinFeatureSize; }
    void SetMinFeatureSize(float fSize);
    /// Group checkpoint: one undo step when the tool was updated and a value changed.
    void CommitParameters();
    /// Group reset: the defaults, while active.
    void ResetParameters();
    void ResetToDefaults();

    /// Runs what is invalid of the analysis, behind the progress window when
    /// the manager has one. False when it was cancelled.
    bool Compute();
    /// The analysis, computed first when bRecompute (and not cancelled since
    /// the last change); null without a target.
    std::shared_ptr<xgm::MeshSliceAnalysis> GetSliceSet(bool bRecompute);

    /// Pushes the tool on the object's owner stack, binds the analysis to
    /// its surface and keeps its mesh's bounds. Builder only.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTarget() const { return m_pTarget; }
    const Wm4::AxisAlignedBox3f& GetTargetBounds() const { return m_Bounds; }

    void SaveVertexColours();
    void RestoreVertexColours();
    size_t GetSavedColourCount() const { return m_vSavedColours.size(); }

protected:
    /// The parameters are left to a subclass (panel tests register their own).
    struct NoParameters
    {
    };
    explicit SliceAnalysisTool(NoParameters);

private:
    void NotifyChanged();
    double SceneToWorldScale() const;

    std::shared_ptr<MeshSO> m_pTarget;
    Wm4::AxisAlignedBox3f m_Bounds;
    float m_fSliceHeight = 1.0f;
    float m_fMinFeatureSize = 0.0f;
    std::shared_ptr<xgm::MeshSliceAnalysis> m_pAnalysis;
    std::vector<Wm4::Vector4f> m_vSavedColours;
    bool m_bColoursSaved = false;
    bool m_bOwnerPushed = false;
    bool m_bCancelled = false;
};

/// One selected plain mesh object (no pivot, not non-manifold), with no tool
/// or a transient one active and no faces selected. No Accept/Cancel.
class SliceAnalysisToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc

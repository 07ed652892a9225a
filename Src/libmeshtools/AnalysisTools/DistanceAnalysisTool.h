#pragma once
// What the deviation tool (66) and the clearance tool (67) share: two mesh
// objects, the first judged against the second by one deviation analysis
// (xgm::MeshDeviationAnalysis) in the twin's mode; the user's threshold in
// scene units ("maxDeviation" / "minClearance", with a world-unit twin) and
// the two-sided switch ("symmetric") as parameters of the twin's group.
//
// The analysis is recomputed lazily: activation, a changed "symmetric", a
// reset and a checkpoint after which the analysis holds another threshold
// mark it out of date, and UpdateAnalysis (the renderer calls it before each
// draw) runs it through the tool manager's guarded executor, behind the
// progress window with its Cancel. The results-changed signal is sent from
// the calling (user-interface) thread once the executor returned, so region
// lists and colours are rebuilt there. A cancelled run leaves no defects and
// no colours until the next change of a parameter asks again.
//
// Threshold edits during a drag are kept in the tool and reach the analysis
// at the next checkpoint. The tool changes no geometry; its history entries
// are the parameter set's values-changed nodes and the interaction guards of
// checkpoints. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "base/Signal.h"

namespace xgm {
class MeshDeviationAnalysis;
}

namespace fc {

class MeshSO;
class SceneObject;

class DistanceAnalysisTool : public Tool
{
public:
    /// The key of the switch that measures both ways, shared by the twins.
    static constexpr const char* kSymmetric = "symmetric";
    /// What tells the twins apart.
    struct Kind
    {
        int nType;
        const char* pTypeName;
        const char* pThreshold;       // parameter in scene units
        const char* pThresholdWorld;  // the same in world units
        const char* pGroup;
        int nMode;  // of the analysis: 0 deviation, 1 clearance
    };

    explicit DistanceAnalysisTool(const Kind& kind);
    ~DistanceAnalysisTool() override;

    /// Every change of a parameter, also while it is dragged.
    xgm::Signal<> m_ParametersChangedSignal;
    /// A committed edit (a checkpoint that recorded a change).
    xgm::Signal<> m_StateCheckpointSignal;

    int GetType() const override { return m_Kind.nType; }
    std::string GetTypeName() const override { return m_Kind.pTypeName; }
    bool IsTransient() const override { return true; }
    /// Job manager and defaults (1 mm, one-sided) to the analysis, which is then out of date.
    bool Activate() override;
    bool Deactivate() override;
    /// Hands both objects back.
    void Shutdown() override;
    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }
    void Apply() override {}

    /// Pushes the tool as owner of both objects and initialises the analysis
    /// with their surfaces. Builder only.
    void SetObjects(const std::shared_ptr<MeshSO>& pFirst, const std::shared_ptr<MeshSO>& pSecond);
    const std::shared_ptr<MeshSO>& GetFirstSO() const { return m_pFirst; }
    const std::shared_ptr<MeshSO>& GetSecondSO() const { return m_pSecond; }
    const std::shared_ptr<xgm::MeshDeviationAnalysis>& GetAnalysis() const { return m_pAnalysis; }
    /// False while a recomputation is pending.
    bool IsAnalysisCurrent() const { return !m_bAnalysisOutOfDate; }
    /// Recomputes when out of date (see the file comment). Nothing while a
    /// computation runs (a frame drawn by the progress window's event loop).
    void UpdateAnalysis();
    /// A computation is under way on the executor: the analysis's distances
    /// and defects must not be read until it returns.
    bool IsAnalysisRunning() const { return m_bAnalysisRunning; }

    float GetThreshold() const { return m_fThreshold; }
    /// Only while active and for another value: one edit, no recomputation yet.
    void SetThreshold(float f);
    float GetThresholdWorld() const;
    void SetThresholdWorld(float f);
    bool GetSymmetric() const { return m_bSymmetric; }
    void SetSymmetric(bool b);
    /// The group's checkpoint: commits the edit and brings the analysis's threshold along.
    void NotifyPotentialStateCheckpoint();
    /// The group's reset: 1 mm and one-sided, while active.
    void ResetToDefaults();

private:
    void ReadAnalysisDefaults();
    void NotifyParametersChanged();
    float AnalysisThreshold() const;

    Kind m_Kind;
    std::shared_ptr<MeshSO> m_pFirst;
    std::shared_ptr<MeshSO> m_pSecond;
    bool m_bFirstOwned = false;
    bool m_bSecondOwned = false;
    float m_fThreshold = 0.0f;
    bool m_bSymmetric = false;
    std::shared_ptr<xgm::MeshDeviationAnalysis> m_pAnalysis;
    bool m_bAnalysisOutOfDate = false;
    bool m_bAnalysisRunning = false;
};

/// Builds a twin for exactly two selected mesh objects, the first judged.
class DistanceAnalysisToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    /// Two selected objects, both meshes; no tool active, or a transient one;
    /// no selection held by the active tool.
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;

protected:
    virtual std::shared_ptr<DistanceAnalysisTool> MakeTool() const = 0;
};

}  // namespace fc

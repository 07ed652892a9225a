#pragma once
// Reduce (tool type 13, "Reduce"): lowers the triangle count of the selected
// area of one mesh object with a region reducer (xgm::SurfaceReducer),
// previewed live and committed as one undoable change on accept; the face
// selection comes back with the reduced triangles.
//
// Parameters (group "IReduce"): "goalType" (0 percentage, 1 budget per
// region, 2 maximum deviation), "percentage" (the fraction of each region's
// triangles removed), "triangleCount" (clamped to [1, largest triangle id - 1]),
// "maxDeviation" (scene units) and "maxDeviationWorld", "reduceMetric" (0
// uniform, 1 shape preserving) and its flag form "adaptive", "smooth",
// "normalThreshold", "preserveGroups", "preserveBoundary". Every activation
// resets them to the tool's defaults (the deviation to half the regions'
// mean edge length); setters are ignored while the tool is inactive and for
// the current value.

#include <memory>
#include <set>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/RegionOperatorTool.h"
#include "EditTools/IReduce.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class SurfaceReducer;
}

namespace fc {

class ReduceTool : public RegionOperatorTool, public IReduce
{
public:
    static constexpr int TypeID = ToolTypeId::Reduce;

    ReduceTool();
    ~ReduceTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    // ---- FaceSelectionEditTool ---------------------------------------------------------
    bool InitializeEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;

    // ---- IReduce -----------------------------------------------------------------------
    int GetGoalType() override { return m_nGoalType; }
    void SetGoalType(int nGoalType) override;
    float GetPercentage() override { return m_fPercentage; }
    void SetPercentage(float fPercentage) override;
    int GetTriangleCount() override { return m_nTriangleCount; }
    void SetTriangleCount(int nCount) override;
    float GetMaxDeviation() override { return m_fMaxDeviation; }
    void SetMaxDeviation(float fDeviation) override;
    int GetReduceMetric() override { return m_nReduceMetric; }
    void SetReduceMetric(int nMetric) override;
    float GetSmooth() override { return m_fSmooth; }
    void SetSmooth(float fSmooth) override;
    float GetNormalThreshold() override { return m_fNormalThreshold; }
    void SetNormalThreshold(float fThreshold) override;
    bool GetPreserveBoundary() override { return m_bPreserveBoundary; }
    void SetPreserveBoundary(bool bPreserve) override;
    bool GetPreserveGroups() override { return m_bPreserveGroups; }
    void SetPreserveGroups(bool bPreserve) override;
    void NotifyPotentialStateCheckpoint() override;
    void ResetToDefaults() override;

    /// The deviation in world units, and its setter.
    float GetMaxDeviationWorld();
    void SetMaxDeviationWorld(float fDeviation);

    xgm::SurfaceReducer* GetReducer() { return m_pReducer; }

private:
    /// The operator's parameters to the defaults, then every copy read back.
    void ResetOperatorParameters() override;
    void ReadBackParameters();
    void NotifyParametersChanged() override;
    int ClampTriangleCount(int nCount) const;

    xgm::SurfaceReducer* const m_pReducer;
    int m_nGoalType = 0;
    float m_fPercentage = 0.5f;
    int m_nTriangleCount = 1000;
    float m_fMaxDeviation = 0.0f;
    float m_fSmooth = 0.05f;
    int m_nReduceMetric = 1;
    float m_fNormalThreshold = 0.5f;
    bool m_bPreserveGroups = false;
    bool m_bPreserveBoundary = true;
};

/// Builds the reduce tool on the one mesh object selected while the face
/// selection holds triangles.
class ReduceToolBuilder : public ShellToolBuilder
{
public:
    ReduceToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

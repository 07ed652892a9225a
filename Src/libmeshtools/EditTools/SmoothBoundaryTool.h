#pragma once
// Smooth Boundary (tool type 5, "SmoothBoundary"): smooths the border loops of
// the selected regions of one mesh object and a band around them
// (xgm::EdgeLoopSmoother), optionally onto the scene's projection target,
// while single loop vertices may be pinned to positions the user drags (the
// vertex-constraint add-on; its UI places the handles). Committed as one
// undoable change on accept; the face selection comes back as it was.
//
// Parameters (group "ISmoothBoundary"), reset at every activation:
// "smoothness" 0.5, "preserveShape" 0.5, "iterations" 30 (the smoother keeps
// [1, 1000] and reads a negative count as 1000), "expandLoops" 2,
// "preserveBoundary" false, "preserveGroupBorders" true, "projectToTarget"
// false. Setters are ignored while the tool is inactive and for the current
// value; the fields keep the values as given.

#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "EditTools/ISmoothBoundary.h"
#include "EditTools/RegionOperatorEditTool.h"
#include "EditTools/VertexConstraintToolAddOn.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class EdgeLoopSmoother;
}

namespace fc {

class SmoothBoundaryTool : public RegionOperatorEditTool, public ISmoothBoundary, public VertexConstraintToolAddOn
{
public:
    static constexpr int TypeID = ToolTypeId::SmoothBoundary;
    static constexpr const char* ParameterGroup = "ISmoothBoundary";
    static constexpr const char* kSmoothness = "smoothness";

    SmoothBoundaryTool();
    ~SmoothBoundaryTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;

    bool InitializeEdit() override;
    std::shared_ptr<ToolHistoryNode> MakeActivationChangedHistoryNode(bool bActivated) override;
    /// The base step, then a snapshot of the constraints (no guard), so that
    /// undoing past the tool's end gives them back.
    void OnBeforeDeactivate() override;

    // ---- ISmoothBoundary ---------------------------------------------------------------
    float GetSmoothness() override { return m_fSmoothness; }
    void SetSmoothness(float fSmoothness) override;
    float GetPreserveShape() override { return m_fPreserveShape; }
    void SetPreserveShape(float fPreserveShape) override;
    int GetIterations() override { return m_nIterations; }
    void SetIterations(int nIterations) override;
    int GetExpandLoops() override { return m_nExpandLoops; }
    void SetExpandLoops(int nExpandLoops) override;
    bool GetPreserveBoundary() override { return m_bPreserveBoundary; }
    void SetPreserveBoundary(bool bPreserve) override;
    bool GetPreserveGroupBorders() override { return m_bPreserveGroupBorders; }
    void SetPreserveGroupBorders(bool bPreserve) override;
    bool GetProjectToTarget() override { return m_bProjectToTarget; }
    void SetProjectToTarget(bool bProject) override;
    void NotifyPotentialStateCheckpoint() override;
    void ResetToDefaults() override;

    // ---- VertexConstraintToolAddOn -------------------------------------------------------
    std::shared_ptr<Tool> GetConstraintTool() override;
    unsigned FindConstraintVertex(const Wm4::Vector3f& vPoint, float fRadius) override;
    bool AddVertexConstraint(unsigned vID, const Wm4::Vector3f& vPosition) override;
    bool RemoveVertexConstraint(unsigned vID) override;
    bool MoveVertexConstraint(unsigned vID, const Wm4::Vector3f& vPosition) override;
    bool GetVertexConstraint(unsigned vID, xgm::Frame3f& frame) override;

    xgm::EdgeLoopSmoother* GetSmoother() const { return m_pSmoother.get(); }

protected:
    xgm::MultiComponentMeshEdit* EditOperator() const override;
    const char* SourceName() const override;

private:
    void ReadBackParameters();
    void NotifyParametersChanged();
    template <class T, class Store>
    void ChangeParameter(T& field, const T& value, Store store);

    std::unique_ptr<xgm::EdgeLoopSmoother> m_pSmoother;
    float m_fSmoothness = 0.5f;
    float m_fPreserveShape = 0.5f;
    int m_nIterations = 30;
    int m_nExpandLoops = 2;
    bool m_bPreserveBoundary = false;
    bool m_bPreserveGroupBorders = true;
    bool m_bProjectToTarget = false;
};

/// Builds the smooth boundary tool on the one object selected while the face
/// selection holds triangles.
class SmoothBoundaryToolBuilder : public ShellToolBuilder
{
public:
    SmoothBoundaryToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

#pragma once
// Smooth (tool type 22, "Smooth"): smooths the triangles the user selected on
// one mesh object. The face selection hands its triangles over before
// activation; the tool copies them into a region mesh of its smoother
// (xgm::ThinPlateRegionSmoother), which solves a thin-plate deformation with
// the region's border and a few rings inside it held in place. The renderer
// draws the smoothed region while the user changes the values; accept (8)
// writes the new positions into the object as one undoable vertex change,
// cancel (4) leaves the object as it was.
//
// Parameters (group "ISmoother"):
//   "smoothType"       0 "Shape Preserving" (cotangent weights over mixed
//                      Voronoi areas, inner vertices held softly), 1 "Uniform
//                      Triangles" (uniform weights, no areas, held), 2 "Max
//                      Smoothness" (cotangent and areas, only the border and
//                      the rings held); any other value acts as 0 but reads
//                      back as given. Kept across activations of one tool.
//   "smooth"           clamped to [-2, 1]: 1 removes the region's detail, 0
//                      keeps the shape, negative values exaggerate it.
//   "scale"            clamped to [0.0001, 1000000]: divides the weight that
//                      holds the inner vertices (smaller holds stronger).
//   "constraintRings"  clamped to [1, 100].
// Each activation starts with smooth 1, scale 4 and 3 rings. A setter does
// nothing while the tool is inactive or for the current value. The result is
// computed only when the renderer or the accept asks for it, at most once per
// change; a smooth or scale change keeps the smoother's weights and system
// matrix. UI thread only.

#include <memory>
#include <set>
#include <string>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/ISmoother.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class ThinPlateRegionSmoother;
class VertexChange;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class SmoothTool : public Tool, public ISmoother, public ISelectedAreaManipulationTool
{
public:
    static constexpr int TypeID = ToolTypeId::Smooth;
    static constexpr const char* ParameterGroup = "ISmoother";
    static constexpr const char* kScale = "scale";
    static constexpr float MinSmooth = -2.0f;
    static constexpr float MaxSmooth = 1.0f;
    static constexpr float MinScale = 0.0001f;
    static constexpr float MaxScale = 1000000.0f;
    static constexpr int MinConstraintRings = 1;
    static constexpr int MaxConstraintRings = 100;
    /// The fatal error reported when the result cannot be made at accept.
    static constexpr unsigned int ResultError = 100;

    /// A smoother, no target, no triangles, no result; the four parameters
    /// and the group with its handlers.
    SmoothTool();
    ~SmoothTool() override;

    /// 22.
    int GetType() const override;
    /// "Smooth".
    std::string GetTypeName() const override;
    /// Base activation; the smoother bound to the target's surface and
    /// initialised from the selected triangles; its values (and the type
    /// derived from its switches) copied into the tool; notification; the
    /// values snapshot; the "Activated" node. The smoother's answer.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// Commits a pending parameter edit, then base Update.
    void Update() override;
    /// Records the values the tool leaves with.
    void OnBeforeDeactivate() override;
    /// Base shutdown, then gives the target back (once).
    void Shutdown() override;
    /// Computes the change (when needed): 8; when it cannot be made, fatal
    /// error 100 and 16.
    int GetAcceptAction() override;
    /// Flushes a pending asynchronous change; 4.
    int GetCancelAction() override;
    /// Hands the accepted change to the object.
    void Apply() override;
    /// Ends the values change and, when a value changed, one undo step.
    void ApplyAsyncParameterChange(bool bApply) override;

    // ---- ISmoother --------------------------------------------------------------------------
    bool HasSmoothType() const override;
    bool CanSetSmoothType() const override;
    int GetSmoothType() const override;
    void SetSmoothType(int nType) override;
    bool SupportsSmooth() const override;
    float GetSmooth() const override;
    void SetSmooth(float fSmooth) override;
    bool SupportsScale() const override;
    float GetScale() const override;
    void SetScale(float fScale) override;
    bool SupportsConstraintRings() const override;
    int GetConstraintRings() const override;
    void SetConstraintRings(int nRings) override;
    /// When updated and a value changed: one values node and an interaction guard.
    void NotifyPotentialStateCheckpoint() override;
    /// While active: the smoother's defaults (the type kept), copied back, notified.
    void ResetToDefaults() override;

    // ---- ISelectedAreaManipulationTool -----------------------------------------------------
    std::shared_ptr<MeshSO> GetTargetSO() override;
    /// A copy of the set (nothing when it is the tool's own).
    void SetSelectedTriangles(const std::set<int>& sTriangles) override;
    std::set<int>& GetSelectedTriangles() override;

    /// Stores the object and pushes the tool onto its owner stack; the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);

    /// The smoother; its region and region mesh are the smoothing state the
    /// renderer reads.
    xgm::ThinPlateRegionSmoother& GetSmoother() { return *m_pSmoother; }
    /// The smoothed region, computed first when a value changed since the last
    /// computation.
    const xgm::VFTriangleMesh& GetSmoothedRegionMesh();
    /// The change made by the last accept; none before.
    std::shared_ptr<xgm::VertexChange> GetResult() const { return m_pResult; }

private:
    void CopySmootherValues();
    void NotifyParametersChanged();
    void PushActivationChange(bool bActivated);
    void ReleaseTarget();
    bool CommitParameterEdit();

    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsTarget = false;
    std::set<int> m_SelectedTriangles;
    std::unique_ptr<xgm::ThinPlateRegionSmoother> m_pSmoother;
    int m_nSmoothType = 0;
    float m_fSmooth = 1.0f;
    float m_fScale = 4.0f;
    int m_nConstraintRings = 3;
    std::shared_ptr<xgm::VertexChange> m_pResult;
};

/// Builds the tool on the one selected mesh object while the face selection
/// holds triangles.
class SmoothToolBuilder : public ShellToolBuilder
{
public:
    SmoothToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[SmoothTool - ActivationChanged (Activated)]" / "(Deactivated)"; gives a
/// smooth tool its triangles back on undo and redo.
class SmoothActivationChangedHistoryNode : public fc::SelectedAreaActivationChangedHistoryNode<fc::SmoothTool>
{
public:
    SmoothActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles);
};

#pragma once
// The print orientation tool (tool type 64, "Orientation"): proposes print
// orientations for one mesh object with its optimiser, numbered best first
// ("selectedOrientation"), turns the preview so that the selected proposal's
// up direction points along +Y, and on Accept turns the object's mesh and
// local frame by that rotation about the centre of the object's bounds taken
// at activation (a transform node and a frame node). The rotation is offered
// through the transform interface, so the manipulator and the transform panel
// show and edit it.
//
// Parameters: "origin", "translation", "scale", "rotation" (group
// "ITransformable"); "overhangAngleDeg" (stored as given, the search clamps
// it to 0 ... 90), "strengthWeight", "supportVolumeWeight",
// "supportSurfaceAreaWeight" (0 ... 100) and "selectedOrientation" (group
// "IPrintOrientation"). Setters act only while the tool is active.
//
// The search runs through the tool manager's progress executor and can be
// cancelled; a cancelled search leaves no proposal and the preview unturned.
// UI thread only, except the search itself.

#include <memory>
#include <string>

#include "Core/ITransformable.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class OrientationOptimization;
}

namespace fc {

class MeshSO;

class OrientationTool : public Tool, public ITransformable
{
public:
    /// Makes the optimiser and registers the parameters; no target, rotation
    /// zero, no selection (-1).
    OrientationTool();
    ~OrientationTool() override;

    static constexpr int TypeID = ToolTypeId::Orientation;
    /// The group of the parameters and their keys.
    static constexpr const char* ParameterGroup = "IPrintOrientation";
    static constexpr const char* kOverhangAngleDeg = "overhangAngleDeg";
    static constexpr const char* kStrengthWeight = "strengthWeight";
    static constexpr const char* kSupportVolumeWeight = "supportVolumeWeight";
    static constexpr const char* kSupportSurfaceAreaWeight = "supportSurfaceAreaWeight";
    static constexpr const char* kSelectedOrientation = "selectedOrientation";

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override;
    /// Base activation, the activation node, the optimiser's defaults, the
    /// bounds centre as pivot and frame origin, rotation identity, snapshot.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// Commits a pending edit, then the base update.
    void Update() override;
    /// Records the current values as one node.
    void OnBeforeDeactivate() override;
    /// Base shutdown, then the tool leaves the target's owner stack.
    void Shutdown() override;
    /// A pending asynchronous change is applied first; then apply and close (8).
    int GetAcceptAction() override;
    /// A pending asynchronous change is applied first; then close (4).
    int GetCancelAction() override;
    /// Turns the target's mesh and frame by the rotation about the pivot.
    void Apply() override;
    /// A values node and an interaction guard when a value changed since the snapshot.
    void ApplyAsyncParameterChange(bool bApply) override;

    /// Stores the object, goes onto its owner stack and hands its surface to
    /// the optimiser.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }
    std::shared_ptr<xgm::OrientationOptimization> GetOptimizer() const { return m_pOptimizer; }

    virtual float GetOverhangAngleDeg() const { return m_fOverhangAngleDeg; }
    virtual void SetOverhangAngleDeg(float fDegrees);
    virtual float GetStrengthWeight() const { return m_fStrengthWeight; }
    virtual void SetStrengthWeight(float fWeight);
    virtual float GetSupportVolumeWeight() const { return m_fSupportVolumeWeight; }
    virtual void SetSupportVolumeWeight(float fWeight);
    virtual float GetSupportSurfaceAreaWeight() const { return m_fSupportSurfaceAreaWeight; }
    virtual void SetSupportSurfaceAreaWeight(float fWeight);
    /// Index into the optimiser's list; -1 while none is applied.
    virtual int GetSelectedOrientation() const { return m_nSelectedOrientation; }
    /// Selects proposal nIndex (negative: 0) and turns the preview to it; an
    /// index at or past the list's end, or no valid list, changes nothing.
    virtual void SetSelectedOrientation(int nIndex);
    /// Checkpoint handler of "IPrintOrientation".
    virtual void CheckpointPrintOrientation();
    /// Reset handler of "IPrintOrientation": the optimiser's defaults.
    virtual void ResetPrintOrientation();
    /// Hands the four parameters to the optimiser, runs its search through
    /// the tool manager's progress executor and selects proposal 0.
    virtual void ComputeOrientations();

    /// Rotation by the current rotation about the pivot, scale 1, translation
    /// centre - pivot (zero while the tool only turns the object).
    xgm::XForm3f GetCurrentTransform() const;
    const Wm4::Vector3f& GetCenter() const { return m_vCenter; }

    /// Emitted by every change of the "IPrintOrientation" values.
    xgm::Signal<> m_PrintOrientationChanged;
    /// Emitted after every ComputeOrientations.
    xgm::Signal<> m_OrientationsComputed;

    // ---- ITransformable -------------------------------------------------------------------
    /// The bounds centre; the origin cannot be moved.
    Wm4::Vector3f ITransformable_GetOrigin() override;
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetTranslation() override;
    /// False: the tool only turns the object.
    bool ITransformable_CanScale() override;
    Wm4::Vector3f ITransformable_GetScale() override;
    void ITransformable_SetScale(const Wm4::Vector3f& vScale) override;
    Wm4::Matrix3f ITransformable_GetRotation() override;
    /// While active and bit-different: one edit, the new rotation (the
    /// selection index is not changed).
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override;
    /// The bounds centre with the world axes.
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    /// The base frame turned by the rotation.
    xgm::Frame3f ITransformable_GetFrame() override;
    /// As the checkpoint of "ITransformable".
    void ITransformable_EndInteraction() override;

protected:
    /// Turns the preview to the selected proposal.
    void ApplySelectedOrientation();
    void NotifyPrintOrientationChanged();
    void NotifyTransformChanged();

    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<xgm::OrientationOptimization> m_pOptimizer;
    xgm::Frame3f m_LocalFrame;
    Wm4::Vector3f m_vCenter{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vPivot{0.0f, 0.0f, 0.0f};
    Wm4::Matrix3f m_mRotation{Wm4::Matrix3f::ZERO};
    float m_fOverhangAngleDeg = 45.0f;
    float m_fStrengthWeight = 0.0f;
    float m_fSupportVolumeWeight = 1.0f;
    float m_fSupportSurfaceAreaWeight = 0.0f;
    int m_nSelectedOrientation = -1;

private:
    void RegisterParameters();
    void RecordActivation(bool bActivated);
    void CheckpointTransform();
    void ResetTransform();
    template <class T>
    void SetPrintValue(T& field, T value);
    bool m_bOwnerPushed = false;
};

/// Builds the tool when exactly one object is selected, no tool is active
/// and the object is a mesh object.
class OrientationToolBuilder : public ShellToolBuilder
{
public:
    OrientationToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

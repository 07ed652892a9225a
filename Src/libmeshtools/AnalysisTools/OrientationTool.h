#pragma once
// The print orientation tool (tool type 64, "Orientation"), first form: what
// its property panel, its UI and its renderer use. It holds the object to
// orient, the optimiser that proposes orientations, the centre of the
// object's bounds taken at activation, the rotation previewed about it and the
// index of the selected proposal. The search (ComputeOrientations), the
// selection (SetSelectedOrientation), activation, the transform interface and
// applying the rotation come with the tool's work; until then the two virtual
// operations do nothing and a subclass fills the fields.
//
// UI thread only.

#include <memory>
#include <string>

#include "Core/Tool.h"
#include "geometry/XForm3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class OrientationOptimization;
}

namespace fc {

class MeshSO;

class OrientationTool : public Tool
{
public:
    /// Makes the optimiser; no target, rotation zero, no selection (-1).
    OrientationTool();
    ~OrientationTool() override;

    static constexpr int TypeID = ToolTypeId::Orientation;

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override;
    /// A pending asynchronous change is applied first; then apply and close (8).
    int GetAcceptAction() override;
    /// A pending asynchronous change is applied first; then close (4).
    int GetCancelAction() override;

    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }
    std::shared_ptr<xgm::OrientationOptimization> GetOptimizer() const { return m_pOptimizer; }

    /// Index into the optimiser's list; -1 while none is applied.
    virtual int GetSelectedOrientation() const { return m_nSelectedOrientation; }
    /// Selects proposal nIndex and turns the preview to it. Nothing in the first form.
    virtual void SetSelectedOrientation(int nIndex);
    /// Hands the analysis parameters to the optimiser and runs its search
    /// through the tool manager's executor. Nothing in the first form.
    virtual void ComputeOrientations();

    /// Rotation by the current rotation about the pivot, scale 1, translation
    /// centre - pivot (zero while the tool only turns the object).
    xgm::XForm3f GetCurrentTransform() const;

protected:
    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<xgm::OrientationOptimization> m_pOptimizer;
    Wm4::Vector3f m_vCenter{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vPivot{0.0f, 0.0f, 0.0f};
    Wm4::Matrix3f m_mRotation{Wm4::Matrix3f::ZERO};
    int m_nSelectedOrientation = -1;
};

}  // namespace fc

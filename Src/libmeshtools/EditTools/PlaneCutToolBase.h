#pragma once
// What the two plane cuts share (the face-selection cut and the whole-object
// cut): the xgm::MeshPlaneCut they own, the plane the user places with the
// gizmo or the panel (ITransformable: the base frame turned by "rotation",
// its Z axis the normal, pointing into the kept side), the cut and fill
// types (ISurfaceCut; out-of-range types are kept as given and reach the
// operator as 0, writes of "hardEdge" are ignored) and the change a cut last
// wrote. Setters do nothing while the tool is inactive; origin moves shorter
// than about 0.000345 and a rotation equal bit for bit to the current one
// are ignored. Each change tells the renderers, panels and listeners of its
// group.
//
// ToolBase is the tool's own base class (Tool or FaceSelectionEditTool); the
// two forms are compiled once, in PlaneCutToolBase.cpp.

#include <memory>

#include "Core/ITransformable.h"
#include "EditTools/ISurfaceCut.h"
#include "EditTools/PlaneFramePlacement.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class MeshPlaneCut;
class SurfaceChange;
}  // namespace xgm

namespace fc {

template <class ToolBase>
class PlaneCutToolBase : public ToolBase, public ITransformable, public ISurfaceCut
{
public:
    PlaneCutToolBase();
    ~PlaneCutToolBase() override;

    /// The frame's update step: the cut and its caps brought up to date for
    /// the renderer (a cut that cannot be computed is reported, and what the
    /// operator holds is drawn).
    void PreRenderUpdate() override;

    // ---- ISurfaceCut --------------------------------------------------------------------
    int GetCutType() override { return m_nCutType; }
    void SetCutType(int nType) override;
    int GetFillType() override { return m_nFillType; }
    void SetFillType(int nType) override;
    void SetHardEdge(bool bHard) override;
    void NotifyPotentialStateCheckpoint() override;

    // ---- ITransformable -----------------------------------------------------------------
    Wm4::Vector3f ITransformable_GetOrigin() override { return m_Plane.GetOrigin(); }
    void ITransformable_SetOrigin(const Wm4::Vector3f& vOrigin) override;
    Wm4::Vector3f ITransformable_GetTranslation() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    bool ITransformable_CanScale() override { return false; }
    Wm4::Vector3f ITransformable_GetScale() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_Plane.GetRotation(); }
    void ITransformable_SetRotation(const Wm4::Matrix3f& mRotation) override;
    bool ITransformable_HasFrame() override { return true; }
    /// The frame at (0, 0, 0) whose Z axis is (0, 1, 0).
    xgm::Frame3f ITransformable_GetBaseFrame() override;
    /// The operator's plane frame.
    xgm::Frame3f ITransformable_GetFrame() override;
    void ITransformable_EndInteraction() override;

    /// The plane normal: the Z axis of the current frame.
    Wm4::Vector3f GetNormal();
    /// Turns the plane so that its normal is n (the rotation from (0, 1, 0) onto n).
    void SetNormal(const Wm4::Vector3f& n);
    /// "origin" in world coordinates (the tool manager's coordinate transform).
    Wm4::Vector3f GetOriginWorld();
    void SetOriginWorld(const Wm4::Vector3f& vWorld);

    std::shared_ptr<xgm::SurfaceChange> GetLastChange() const { return m_pLastChange; }
    xgm::Signal<>& GetTransformableChangedSignal() { return m_TransformableChangedSignal; }

protected:
    /// "cutType" and "fillType", in that order.
    void AddCutTypeParameters();
    /// "origin", "originWorld", "normal" and "rotation", then their group.
    void AddPlaneParameters();
    /// The plane through vCentre with normal (0, 1, 0) and the identity
    /// rotation; the cut and fill types read back from the operator.
    void StartPlane(const Wm4::Vector3f& vCentre);
    /// pGroup is "ISurfaceCut" or "ITransformable".
    void NotifyGroup(const char* pGroup);

    std::unique_ptr<xgm::MeshPlaneCut> m_pOperator;
    int m_nCutType = 0;
    int m_nFillType = 3;
    PlaneFramePlacement m_Plane{Wm4::Vector3f(0.0f, 1.0f, 0.0f)};
    std::shared_ptr<xgm::SurfaceChange> m_pLastChange;

private:
    /// The plane goes to the operator.
    void UpdatePlane();

    xgm::Signal<> m_TransformableChangedSignal;
};

}  // namespace fc

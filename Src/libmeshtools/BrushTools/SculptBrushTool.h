#pragma once
// The common part of the two sculpting brushes, the surface brush and the
// volume brush: what they keep alike on top of BrushTool.
//
// - The primary and secondary settings records; the active one is the
//   secondary's while the secondary brush is in use.
// - The refinement values of the active record ("IMeshRefinement"; the
//   setters act at any time, clamp to [0, 1] keeping NaN, and announce only a
//   change) and the filter flags of the shared brush settings
//   ("IBrushFilterProp"; the setters act only while the tool is active and
//   the flag changes).
// - The symmetry plane ("ITransformable"): a frame whose Z axis, world X at
//   rest, is the plane's normal, turned by the plane's rotation about its
//   origin; every move is stored in the shared brush settings and redraws
//   the view whole. It cannot be scaled or translated.
//
// Each change stores the active record in the shared settings under the
// active operation, so that the next brush tool starts where this one
// stopped. The concrete tools give the shared settings, their brush change
// signal, the reset of the refinement defaults, the origin and rotation
// tests of their plane setters, and everything else.
//
// UI thread only.

#include "BrushTools/BrushTool.h"
#include "BrushTools/IBrushFilterProp.h"
#include "BrushTools/IMeshRefinement.h"
#include "Brushes/BrushSettings.h"
#include "Core/ITransformable.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Matrix3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class BrushSettingsManager;
class ToolParameterSet;

class SculptBrushTool : public BrushTool, public IMeshRefinement, public IBrushFilterProp, public ITransformable
{
public:
    ~SculptBrushTool() override;

    bool IsSecondaryBrushActive() override { return m_bSecondary; }

    // ---- IMeshRefinement ---------------------------------------------------------------

    bool SupportsAdaptiveRefinement() override { return true; }
    bool IsMeshRefinementAvailable() override { return true; }
    bool HasEnableRefinement() override { return true; }
    bool GetEnableRefinement() override { return ActiveSettings().bRefine; }
    void SetEnableRefinement(bool bEnable) override;
    bool HasRefine() override { return true; }
    float GetRefine() override { return ActiveSettings().fRefinement; }
    void SetRefine(float fRefine) override;
    bool HasReduce() override { return true; }
    float GetReduce() override { return ActiveSettings().fReduce; }
    void SetReduce(float fReduce) override;
    bool HasRefineSmooth() override { return true; }
    float GetRefineSmooth() override { return ActiveSettings().fRefineSmoothing; }
    void SetRefineSmooth(float fSmooth) override;
    bool HasRefineAdaptive() override { return true; }
    float GetRefineAdaptive() override { return ActiveSettings().fRefineAdaptivity; }
    void SetRefineAdaptive(float fAdaptive) override;

    // ---- IBrushFilterProp --------------------------------------------------------------

    bool IsBrushFilterAvailable() override { return true; }
    bool HasRestrictToGroup() override { return true; }
    bool GetRestrictToGroup() override;
    void SetRestrictToGroup(bool bRestrict) override;
    bool HasRestrictToExterior() override { return true; }
    bool GetRestrictToExterior() override;
    void SetRestrictToExterior(bool bRestrict) override;
    bool HasHoldBoundary() override { return true; }
    bool GetHoldBoundary() override;
    void SetHoldBoundary(bool bHold) override;
    bool HasPreserveGroups() override { return true; }
    bool GetPreserveGroups() override;
    void SetPreserveGroups(bool bPreserve) override;

    // ---- ITransformable (the symmetry plane) ------------------------------------------

    Wm4::Vector3f ITransformable_GetOrigin() override { return m_vPlaneOrigin; }
    Wm4::Vector3f ITransformable_GetTranslation() override { return Wm4::Vector3f(0.0f, 0.0f, 0.0f); }
    bool ITransformable_CanScale() override { return false; }
    void ITransformable_SetScale(const Wm4::Vector3f&) override {}
    Wm4::Matrix3f ITransformable_GetRotation() override { return m_mPlaneRotation; }
    bool ITransformable_HasFrame() override { return true; }
    xgm::Frame3f ITransformable_GetBaseFrame() override { return ReferenceFrame(); }
    xgm::Frame3f ITransformable_GetFrame() override { return m_PlaneFrame; }

    /// Back to the unturned plane through the centre of the target's bounding box.
    void ResetSymmetryPlane();

protected:
    /// The plane at rest.
    SculptBrushTool();

    /// The brush settings the tool reads and writes.
    virtual BrushSettingsManager* Shared() const = 0;
    /// Emits the change signal of the tool's brush interface.
    virtual void EmitBrushChanged() = 0;

    xgm::BrushSettings& ActiveSettings() { return m_bSecondary ? m_SecondarySettings : m_PrimarySettings; }
    /// Stores the active record, announces the brush and the filter values
    /// and tells the listeners.
    void NotifyBrushChanged();
    /// Stores the active record and announces the refinement values.
    void NotifyRefinementChanged();
    void SetRefinementValue(float& fField, float fValue);
    void SetFilterFlag(bool (BrushSettingsManager::*getter)() const, void (BrushSettingsManager::*setter)(bool),
                       bool bValue);
    /// Registers the refinement values and their group.
    void AddRefinementParameters(ToolParameterSet& parameters);

    /// The plane at rest: through the origin, its Z axis along world X.
    static xgm::Frame3f ReferenceFrame();
    /// The rotation (axis-angle) turning unit a onto unit b; identity when
    /// they are parallel, a half turn about a perpendicular axis when opposite.
    static Wm4::Matrix3f RotationBetween(Wm4::Vector3f a, Wm4::Vector3f b);
    /// Puts the plane at the origin with the rotation, stores and announces
    /// it; the setters decide beforehand whether anything changed.
    void MovePlane(const Wm4::Vector3f& vOrigin, const Wm4::Matrix3f& mRotation);
    /// Brings the frame and the plane equation up to the base frame, the
    /// origin and the rotation.
    void UpdatePlane();
    /// Writes the origin, the frame and the rotation into the shared settings.
    void StorePlane();
    Wm4::Vector3f Reflect(const Wm4::Vector3f& vPoint) const;
    Wm4::Vector3f ReflectVector(const Wm4::Vector3f& vVector) const;

    xgm::BrushSettings m_PrimarySettings;
    xgm::BrushSettings m_SecondarySettings;
    bool m_bSecondary = false;

    Wm4::Vector3f m_vPlaneOrigin = Wm4::Vector3f(0.0f, 0.0f, 0.0f);
    xgm::Frame3f m_PlaneBaseFrame;
    Wm4::Matrix3f m_mPlaneRotation = Wm4::Matrix3f::IDENTITY;
    xgm::Frame3f m_PlaneFrame;
    /// The plane equation n . p = c of the current frame.
    Wm4::Vector3f m_vPlaneNormal = Wm4::Vector3f(1.0f, 0.0f, 0.0f);
    float m_fPlaneConstant = 0.0f;
};

}  // namespace fc

#pragma once
// The measuring tool (tool type 60, "Measure"): measures the selected objects
// at points picked in the 3D view and changes nothing in the scene.
//
// Measure modes: 0 MinInterior / 1 MinExterior (nearest surface hit going
// into / out of the material from the first point), 2 MaxInterior /
// 3 MaxExterior (farthest such hit), 4 PointToPoint (a second picked point),
// 5 PointCoord (the first point's coordinates), 6 FitCylinder (the radius of
// a cylinder fitted through at least 50 picked points). The directions the
// first four go along: 0 the surface normal, 1-3 the X, Y or Z axis, turned
// to point into the material for interior modes and out of it for exterior
// ones. Snap modes: 0 none, 1 nearest corner of the hit triangle, 2 nearest
// point on its sides, 3 nearest point on a face-group border near the hit.
//
// Picks and mode changes only drop the cached result; the getters compute
// it on demand, each pick a few octree queries on the targets. While range
// tracking is on, the smallest and largest value since the last reset are
// kept. A reset also starts a new cylinder once the collected points have
// given one, so that a cylinder is never fitted to an earlier one's points.
//
// Distances are in scene units. The snap mode ("snapMode", group "IMeasure")
// is the only parameter and its changes leave no undo step. UI thread only.

#include <memory>
#include <vector>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class SceneObject;

class MeasuringTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::Measuring;
    /// The group of the parameters.
    static constexpr const char* ParameterGroup = "IMeasure";
    /// The key of the parameter.
    static constexpr const char* kSnapMode = "snapMode";
    /// Points a cylinder fit needs.
    static constexpr size_t MinCylinderPoints = 50;

    enum MeasureMode
    {
        MinInterior = 0,
        MinExterior = 1,
        MaxInterior = 2,
        MaxExterior = 3,
        PointToPoint = 4,
        PointCoord = 5,
        FitCylinder = 6
    };
    enum MeasureDirectionMode
    {
        Normal = 0,
        AxisX = 1,
        AxisY = 2,
        AxisZ = 3
    };

    MeasuringTool();
    ~MeasuringTool() override;

    /// Emitted when the measure, direction or snap mode changes.
    xgm::Signal<> m_ChangeSignal;

    int GetType() const override;
    std::string GetTypeName() const override;
    bool IsTransient() const override;
    /// Base activation, the "Activated" node, then all modes 0 and no points.
    bool Activate() override;
    bool Deactivate() override;
    int GetAcceptAction() override;
    int GetCancelAction() override;
    /// Nothing: measuring changes no object.
    void Apply() override;

    /// The "IMeasure" group's handlers; both do nothing.
    virtual void NotifyPotentialStateCheckpoint();
    virtual void ResetToDefaults();

    // ---- binding --------------------------------------------------------------------------
    void SetTargets(const std::vector<std::shared_ptr<SceneObject>>& vTargets) { m_vTargets = vTargets; }
    const std::vector<std::shared_ptr<SceneObject>>& GetTargets() const { return m_vTargets; }

    // ---- modes ----------------------------------------------------------------------------
    int GetMeasureMode() const { return m_nMeasureMode; }
    int GetDirectionMode() const { return m_nDirectionMode; }
    int GetMeasureDirectionMode() const { return m_nDirectionMode; }
    int GetSnapMode() const { return m_nSnapMode; }
    void SetMeasureMode(int nMode);
    void SetDirectionMode(int nMode);
    void SetMeasureDirectionMode(int nMode) { SetDirectionMode(nMode); }
    void SetSnapMode(int nMode);

    /// Range tracking on or off; with bReset the range starts empty and, when
    /// the collected points already gave a cylinder, a new one starts.
    void SetAccumulate(bool bAccumulate, bool bReset);
    void BeginRangeTracking(bool bTracking, bool bReset) { SetAccumulate(bTracking, bReset); }
    bool IsAccumulating() const { return m_bAccumulate; }
    bool IsRangeTracking() const { return m_bAccumulate; }

    // ---- picks ----------------------------------------------------------------------------
    /// The nearest target hit by the ray (snapped); in FitCylinder the point
    /// is also collected. A miss leaves no first point.
    void PickFirstPoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    void SetFirstFrame(const xgm::Frame3f& frame);
    /// Only in PointToPoint.
    void PickSecondPoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection);
    void SetSecondFrame(const xgm::Frame3f& frame);

    // ---- results --------------------------------------------------------------------------
    bool IsMeasurementValid();
    bool HasMeasurement() { return IsMeasurementValid(); }
    /// The value, or -1 without one.
    float GetValue();
    float GetMeasurement() { return GetValue(); }
    /// While tracking: the smallest value since the reset (the value while
    /// there is none); otherwise the value, or -1 without one.
    float GetMinValue();
    float GetMaxValue();
    float GetRangeMinimum() { return GetMinValue(); }
    float GetRangeMaximum() { return GetMaxValue(); }
    const xgm::Frame3f& GetFirstFrame() const { return m_FirstFrame; }
    bool IsFirstValid() const { return m_bFirstValid; }
    /// The measured end; the identity frame at the origin without one.
    xgm::Frame3f GetSecondFrame();
    const Wm4::Vector3f& GetPointCoordinate() const { return m_vPointCoordinate; }
    const std::vector<Wm4::Vector3d>& GetFitSamplePoints() const { return m_vCylinderPoints; }
    /// The stored fit, not computed here.
    void GetCylinderFit(Wm4::Vector3d& vCenter, Wm4::Vector3d& vAxis, double& fRadius, double& fHeight) const;
    void GetFittedCylinder(Wm4::Vector3d& vCenter, Wm4::Vector3d& vAxis, double& fRadius, double& fHeight) const
    {
        GetCylinderFit(vCenter, vAxis, fRadius, fHeight);
    }

    // ---- surface queries ------------------------------------------------------------------
    /// The nearest hit over all targets, snapped by nSnapMode on a mesh and,
    /// with bAlign, its Z axis along the snapped element's normal.
    bool FindNearestRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bAlign,
                           int nSnapMode, xgm::Frame3f& frame);
    /// The farthest hit of the ray over all mesh targets.
    bool FindFarthestRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bAlign,
                            xgm::Frame3f& frame);
    /// The nearest surface point of the mesh targets, Z along its triangle's
    /// normal; the point itself when there is none.
    xgm::Frame3f FindNearestSurfacePoint(const Wm4::Vector3f& vPoint);

private:
    void RegisterParameters();
    void PushActivationChange(bool bActivated);
    bool ComputeSecondPoint();
    bool ComputeMeasurement();
    void UpdateExtremes();

    std::vector<std::shared_ptr<SceneObject>> m_vTargets;
    int m_nMeasureMode = MinInterior;
    int m_nDirectionMode = Normal;
    xgm::Frame3f m_FirstFrame;
    bool m_bFirstValid = false;
    xgm::Frame3f m_SecondFrame;
    bool m_bSecondValid = false;
    bool m_bMeasurementValid = false;
    bool m_bAccumulate = false;
    float m_fValue = -1.0f;
    float m_fMinValue;
    float m_fMaxValue;
    Wm4::Vector3f m_vPointCoordinate{0.0f, 0.0f, 0.0f};
    std::vector<Wm4::Vector3d> m_vCylinderPoints;
    bool m_bCylinderFitted = false;
    Wm4::Vector3d m_vCylinderCenter{0.0, 0.0, 0.0};
    Wm4::Vector3d m_vCylinderAxis{0.0, 0.0, 1.0};
    double m_fCylinderRadius = 0.0;
    double m_fCylinderHeight = 0.0;
    int m_nSnapMode = 0;
};

/// Builds the measuring tool for the objects handed over, unless a tool that
/// is not transient is active or the active tool holds a selection. No
/// Accept/Cancel.
class MeasuringToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc

/// "[MeasuringTool - ActivationChanged (Activated)]" / "(Deactivated)"; applying it does nothing.
class MeasuringToolActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit MeasuringToolActivationChangedHistoryNode(bool bActivated);
};

#pragma once
// Add Tube (tool type 52, "CurveHandle"): lays a tube along a curve between
// two points on one mesh object's surface and, on accept, unites it with the
// object or subtracts it (Boolean), appends its triangles (Append) or makes it
// an object of its own (New Object, "<name> (tube)", unselected).
//
// The points are the surface points of the add-on. When the tool first
// updates it places two of them, on the surface points nearest the two
// opposite corners of the object's box, without undo entries; the UI drags
// them, one undo step per drag. The curve between the first two points is
// built by the tool's xgm::CurveHandle:
//   curveType 0 "Line (Outside)", 1 "Line (Inside)": a straight line, or with
//     a direction constraint (1..3 the X, Y, Z axis, 4 the first point's
//     normal) the line from the first point along it, as long as the second
//     point lies along it;
//   2 "Spline (Outside)", 3 "Spline (Inside)": a Bezier arc leaving along
//     (against) the normals, with the tangent length factor;
//   4 "AutoRoute Minimal", 5 "AutoRoute Smooth": a route through the
//     interior, tightened or relaxed as an elastic rod.
// Types 0 and 2 unite the tube with the object, the others subtract it.
//
// The curve is rebuilt only when a point moved or the type, direction or
// tangent factor changed; radii, clearance, length scale and iterations only
// make the curve handle relax it again. Setters do nothing while the tool is
// inactive or for the current value (after clamping); "operationType" only
// stores its value. A boolean that does not succeed at accept is reported
// (fatal error BooleanError) and the tool stays open: it is never replaced by
// an append. UI thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/SurfacePointToolAddOn.h"
#include "base/Signal.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class CurveHandle;
class GSurface;
class MeshBoolean;
class MeshChange;
}  // namespace xgm

namespace fc {

class MeshSO;

class CurveHandleTool : public Tool, public SurfacePointToolAddOn
{
public:
    static constexpr int TypeID = ToolTypeId::CurveHandle;
    static constexpr const char* ParameterGroup = "ICurveHandle";
    /// The keys of the parameters.
    static constexpr const char* kCurveType = "curveType";
    static constexpr const char* kOperationType = "operationType";
    static constexpr const char* kDirectionConstraint = "directionConstraint";
    static constexpr const char* kStartRadius = "startRadius";
    static constexpr const char* kStartRadiusWorld = "startRadiusWorld";
    static constexpr const char* kEndRadius = "endRadius";
    static constexpr const char* kEndRadiusWorld = "endRadiusWorld";
    static constexpr const char* kStartTanLenFactor = "startTanLenFactor";
    static constexpr const char* kLengthScale = "lengthScale";
    static constexpr const char* kCollisionRadius = "collisionRadius";
    static constexpr const char* kCollisionRadiusWorld = "collisionRadiusWorld";
    static constexpr const char* kSolveIterations = "solveIterations";
    /// Reported at accept when the tube cannot be combined with the object.
    static constexpr unsigned int BooleanError = 152;

    static constexpr float MinStartRadius = 0.00001f;
    static constexpr float MaxRadius = 1000.0f;
    static constexpr float MinTangentFactor = 0.0001f;
    static constexpr float MaxTangentFactor = 2.0f;
    static constexpr float MinLengthScale = 0.1f;
    static constexpr float MaxLengthScale = 10.0f;
    static constexpr int MinSolveIterations = 1;
    static constexpr int MaxSolveIterations = 5000;

    enum CurveType : int
    {
        LineOutside = 0,
        LineInside = 1,
        SplineOutside = 2,
        SplineInside = 3,
        AutoRouteMinimal = 4,
        AutoRouteSmooth = 5
    };
    enum OperationType : int
    {
        BooleanOperation = 0,
        AppendOperation = 1,
        NewObjectOperation = 2
    };

    /// The curve handle; the parameters in the group "ICurveHandle".
    CurveHandleTool();
    ~CurveHandleTool() override;

    /// 52.
    int GetType() const override;
    /// "CurveHandle".
    std::string GetTypeName() const override;
    /// Base activation, the activation node, the curve handle bound to the
    /// target's surface with its millimetre defaults copied into the tool,
    /// the values snapshot, notification; true.
    bool Activate() override;
    bool Deactivate() override;
    /// Places the two initial points (when the tool has none), then commits a
    /// pending parameter edit and updates the base.
    void Update() override;
    /// The frame's update step: the curve brought up to date (UpdateCurve)
    /// before the renderer draws it.
    void PreRenderUpdate() override;
    /// Records the current values and points.
    void OnBeforeDeactivate() override;
    /// Base shutdown, then gives the target back (once).
    void Shutdown() override;
    /// The curve brought up to date; for Boolean the result computed first.
    /// 8, or fatal error BooleanError and 2 when the boolean fails.
    int GetAcceptAction() override;
    /// Flushes a pending asynchronous change; 4.
    int GetCancelAction() override;
    void Apply() override;
    /// Ends the values change and, when a value changed, one undo step.
    void ApplyAsyncParameterChange(bool bApply) override;

    virtual std::shared_ptr<MeshSO> GetTargetSO();
    /// Builds the curve from the first two points when it is out of date,
    /// then lets the curve handle relax it when something changed.
    virtual void UpdateCurve();
    virtual int GetCurveType();
    virtual void SetCurveType(int nType);
    virtual int GetOperationType();
    virtual void SetOperationType(int nType);
    virtual int GetDirectionConstraint();
    virtual void SetDirectionConstraint(int nConstraint);
    virtual float GetStartRadius();
    virtual void SetStartRadius(float fRadius);
    virtual float GetEndRadius();
    virtual void SetEndRadius(float fRadius);
    virtual float GetStartTanLenFactor();
    virtual void SetStartTanLenFactor(float fFactor);
    virtual float GetCollisionRadius();
    virtual void SetCollisionRadius(float fRadius);
    virtual float GetLengthScale();
    virtual void SetLengthScale(float fScale);
    virtual int GetSolveIterations();
    virtual void SetSolveIterations(int nIterations);
    virtual void NotifyPotentialStateCheckpoint();
    /// Nothing: the tube's values have no defaults to go back to.
    virtual void ResetToDefaults();
    virtual int GetCurveTypeAsInt();
    virtual void SetCurveTypeAsInt(int nType);
    virtual int GetOperationTypeAsInt();
    virtual void SetOperationTypeAsInt(int nType);
    virtual int GetDirectionConstraintAsInt();
    virtual void SetDirectionConstraintAsInt(int nConstraint);
    virtual float GetStartRadiusWorld();
    virtual void SetStartRadiusWorld(float fRadius);
    virtual float GetEndRadiusWorld();
    virtual void SetEndRadiusWorld(float fRadius);
    virtual float GetCollisionRadiusWorld();
    virtual void SetCollisionRadiusWorld(float fRadius);

    // ---- surface-point hooks ------------------------------------------------------------------
    std::shared_ptr<Tool> GetTool() override;
    /// Appends the point to the tool's list; true.
    bool OnAddPoint(uint32_t nID, const SurfacePoint& point) override;
    /// Removes the point from the list; true when it was there.
    bool OnRemovePoint(uint32_t nID) override;
    /// Takes the point's new place (snapped) and marks the curve out of date.
    bool OnMovePoint(uint32_t nID, const SurfacePoint& point) override;
    /// Snaps onto the nearest point of the target's surface, Z along the
    /// normal interpolated there; false when there is none.
    bool ValidatePoint(SurfacePoint& point) override;

    /// Stores the object and pushes the tool onto its owner stack; the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    xgm::CurveHandle& GetCurveHandle() { return *m_pCurveHandle; }
    /// The tool's copy of the points, in the order they were added.
    const std::vector<PointEntry>& GetPointList() const { return m_vPoints; }
    bool IsCurveValid() const { return m_bCurveValid; }
    /// The change a successful boolean accept hands to the object.
    std::shared_ptr<xgm::MeshChange> GetBooleanResult() const { return m_pBooleanResult; }
    /// The tube along the current curve, closed and facing outwards.
    std::shared_ptr<xgm::GSurface> MakeTubeSurface();

    /// Emitted on every change of the tool's values.
    xgm::Signal<> m_CurveHandleChangedSignal;

protected:
    /// The boolean of object and tube; tests replace it.
    virtual std::unique_ptr<xgm::MeshBoolean> MakeBoolean();

private:
    void NotifyParametersChanged();
    void PushActivationChange(bool bActivated);
    void ReleaseTarget();
    void PlaceInitialPoints();
    void BuildCurve();
    bool ComputeBooleanResult();
    void AddTubeObject();
    void AppendTube();
    float MillimetersToScene(float f) const;
    double SceneToWorldScale() const;
    double WorldToSceneScale() const;

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
    std::shared_ptr<xgm::CurveHandle> m_pCurveHandle;
    std::vector<PointEntry> m_vPoints;
    int m_nCurveType = SplineInside;
    int m_nOperationType = BooleanOperation;
    int m_nDirectionConstraint = 0;
    float m_fStartRadius = 1.5f;
    float m_fEndRadius = 0.0f;
    float m_fStartTanLenFactor = 0.25f;
    float m_fCollisionRadius = 2.0f;
    float m_fLengthScale = 0.6f;
    int m_nSolveIterations = 100;
    bool m_bCurveValid = false;
    std::shared_ptr<xgm::MeshChange> m_pBooleanResult;
};

/// Builds the tool on exactly one selected mesh object while no tool runs.
class CurveHandleToolBuilder : public ShellToolBuilder
{
public:
    CurveHandleToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[CurveHandleTool - ActivationChanged (Activated)]" / "(Deactivated)".
class CurveHandleActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit CurveHandleActivationChangedHistoryNode(bool bActivated);
};

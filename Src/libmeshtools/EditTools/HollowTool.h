#pragma once
// The hollow tool (tool type 49, "Hollow"): gives one closed mesh object an
// inner shell at a wall thickness, for printing with less material, and
// drills escape holes through the wall so that resin or powder can leave.
//
// The inner shell is the make-solid operator's hollow result (solid type 2,
// a negative offset of the wall thickness), computed on demand through the
// tool manager's guarded executor. Setting edits change only the tool's
// fields: the panel's update action (PushSettingsToOperator) hands them to
// the operator, and every recomputation of the shell drops all holes.
//
// The holes are the surface points of the add-on, placed on the inner shell
// by the UI (double click), by AutoGenerateHoles (at the bottom of each
// cavity) or through undo; each point's hole is the ray from the point along
// the shell normal to the object's surface. Accept adds the shell, turned
// inside out, to the object as one undo step, then subtracts one tapered
// tube per hole that reaches the outside, one undo step each. A hole whose
// boolean fails is skipped; the others are still cut and the failed ones are
// reported in one warning (WarningHolesNotDrilled, GetFailedHoles).
//
// A hole radius plus taper of MinHoleSize or less places and drills nothing.
// UI thread only, apart from the operator's jobs.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "EditTools/SurfacePointToolAddOn.h"
#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class GSurface;
class IParallelJobManager;
class MakeSolid;
class MeshBoolean;
}  // namespace xgm

namespace fc {

class MeshSO;

class HollowTool : public Tool, public SurfacePointToolAddOn
{
public:
    static constexpr int TypeID = ToolTypeId::Hollow;
    /// The parameter group of the hollowing settings.
    static constexpr const char* ParameterGroup = "IHollow";
    /// The keys of its parameters.
    static constexpr const char* kHollowType = "hollowType";
    static constexpr const char* kSolidResolution = "solidResolution";
    static constexpr const char* kMeshResolution = "meshResolution";
    static constexpr const char* kOffsetDistance = "offsetDistance";
    static constexpr const char* kOffsetDistanceWorld = "offsetDistanceWorld";
    static constexpr const char* kHoleRadiusWorld = "holeRadiusWorld";
    static constexpr const char* kHoleTaperWorld = "holeTaperWorld";
    static constexpr const char* kHolesPerComponent = "holesPerComponent";
    /// Reported after accept when some holes could not be drilled.
    static constexpr unsigned int WarningHolesNotDrilled = 1049;
    /// Reported by accept when there is no inner shell to add (the wall is
    /// too thick for the object, or the shell could not be made): nothing is
    /// changed and the tool stays open.
    static constexpr unsigned int WarningNoInnerShell = 1050;
    /// Scene units; a hole radius plus taper at or below it is no hole.
    static constexpr float MinHoleSize = 1e-4f;

    /// One escape hole.
    class Hole
    {
    public:
        uint32_t nID = 0;
        /// On the inner shell; Z is the shell normal, towards the outer surface.
        xgm::Frame3f innerFrame;
        uint32_t tID = xgm::IMesh::InvalidID;
        /// The ray from the inner point along its Z axis hit the object.
        bool bThrough = false;
        /// Where the hole leaves the object; Z is the object's normal there.
        xgm::Frame3f outerFrame;
        uint32_t tOnSurf = xgm::IMesh::InvalidID;
        /// The tube to subtract; empty until built.
        std::shared_ptr<xgm::GSurface> pCutter;

        /// Replaces the cutter by a capped tube of radius fOuterRadius from
        /// beyond the outer surface to the outer point, narrowing or widening
        /// to fInnerRadius at the inner point and keeping it into the cavity.
        /// Coarse: one segment per section (for drawing).
        void BuildCutter(xgm::GSurface& outer, xgm::GSurface& inner, float fInnerRadius, float fOuterRadius,
                         bool bCoarse, float e0);
    };
    typedef std::vector<std::shared_ptr<Hole>> HoleList;

    /// Registers the parameters and the group "IHollow".
    HollowTool();
    ~HollowTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    bool IsInteractive() const override;
    bool IsTransient() const override;
    /// Base activation, the operator on the target with sizes from its bounds,
    /// the "Activated" node.
    bool Activate() override;
    bool Deactivate() override;
    /// The frame's update step: the inner shell (GetResult) and the missing
    /// coarse tubes of the holes that reach the outside, before the renderer
    /// draws them.
    void PreRenderUpdate() override;
    /// Records the values and releases the points, so that undoing past the
    /// tool's end brings the holes back.
    void OnBeforeDeactivate() override;
    void Shutdown() override;
    int GetAcceptAction() override;
    int GetCancelAction() override;
    /// Adds the inner shell inside out, then cuts the holes.
    void Apply() override;

    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetMeshSO() const { return m_pTarget; }
    xgm::MakeSolid* GetSolidOperator() const { return m_pMakeSolid.get(); }
    const HoleList& GetHoles() const { return m_vHoles; }
    /// Ids of the holes the last accept could not drill.
    const std::vector<uint32_t>& GetFailedHoles() const { return m_vFailedHoles; }

    /// The inner shell, recomputed (dropping all holes) when the operator is
    /// out of date; empty when the operator fails.
    std::shared_ptr<xgm::GSurface> GetResult();
    /// The panel's update action: the settings reach the operator and a
    /// failed computation may run again.
    virtual void PushSettingsToOperator();
    /// Ray against the inner shell: a frame at the hit with the triangle
    /// normal as Z axis, and the triangle.
    virtual bool FindRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, xgm::Frame3f& frame,
                            uint32_t& tID);
    /// Replaces all holes by up to holes-per-component holes at the bottom of
    /// each cavity, spread apart over it.
    void AutoGenerateHoles();

    // What the panel's actions have to act on (nothing is computed here).
    /// The settings differ from those of the inner shell computed or being
    /// computed, or its last computation was stopped by the user: the update
    /// action would change what is shown.
    bool HasSettingsToPush() const;
    /// The inner shell is known to be empty or its computation failed:
    /// there is nothing to place holes on until the settings change.
    bool HasNoInnerShell() const;
    /// Builds the missing cutters of the holes that reach the outside.
    void BuildHoleCutters(bool bCoarse);
    void ClearHoleCutters();

    // ---- "IHollow" ------------------------------------------------------------------------------
    virtual int GetSolidResolution();
    virtual void SetSolidResolution(int nResolution);
    virtual int GetMeshResolution();
    virtual void SetMeshResolution(int nResolution);
    virtual int GetHollowType();
    virtual void SetHollowType(int nType);
    /// The wall thickness, scene units.
    virtual float GetOffsetDistance();
    virtual void SetOffsetDistance(float fDistance);
    virtual float GetOffsetDistanceWorld();
    virtual void SetOffsetDistanceWorld(float fDistance);
    virtual float GetHoleRadiusWorld();
    /// Raises the taper to -0.4 times the radius when it lies below.
    virtual void SetHoleRadiusWorld(float fRadius);
    virtual float GetHoleTaperWorld();
    /// Clamped to [-0.4 x radius, 100].
    virtual void SetHoleTaperWorld(float fTaper);
    virtual int GetHolesPerComponent();
    virtual void SetHolesPerComponent(int nHoles);
    virtual void OnStateCheckpoint();
    virtual void OnResetToDefaults();

    // ---- surface-point hooks ------------------------------------------------------------------
    std::shared_ptr<Tool> GetTool() override;
    bool OnAddPoint(uint32_t nID, const SurfacePoint& point) override;
    bool OnRemovePoint(uint32_t nID) override;
    bool OnMovePoint(uint32_t nID, const SurfacePoint& point) override;
    /// Snaps onto the nearest point of the inner shell, Z along its normal.
    bool ValidatePoint(SurfacePoint& point) override;

    /// The largest height above the frame's base plane of the triangle
    /// centroids reached from tSeed within the cylinder of the radius around
    /// the frame's Z axis (and no higher than half the radius); 0 when none.
    static float ComputeMaxCylinderHeight(xgm::GSurface& surface, const xgm::Frame3f& frame, unsigned tSeed,
                                          float fRadius, std::vector<unsigned>& vTriangles);
    /// The vertex of the surface farthest along it from every placed point;
    /// IMesh::InvalidID when there is none.
    static unsigned FindFurthestVertex(xgm::GSurface& surface, const std::vector<Wm4::Vector3f>& vPlaced);

    xgm::Signal<> m_ParametersChangedSignal;

protected:
    /// The boolean that drills one hole; tests replace it.
    virtual std::unique_ptr<xgm::MeshBoolean> MakeHoleBoolean();

private:
    void RegisterParameters();
    void NotifyParametersChanged();
    void PushActivationChange(bool bActivated);
    void ReleaseTarget();
    void HandSettingsToOperator();
    void UpdateHole(Hole& hole);
    std::shared_ptr<Hole> FindHole(uint32_t nID) const;
    void CutHoles();
    bool PlacePoint(const Wm4::Vector3f& vPosition);
    float HoleSizeScene() const;
    float MillimetersToScene(float f) const;
    float WorldToScene(float f) const;

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
    std::shared_ptr<xgm::MakeSolid> m_pMakeSolid;
    /// The last computation stopped because the user pressed Cancel in the
    /// progress display.
    bool m_bStoppedByUser = false;
    // Keeps the operator's job manager alive while the operator may use it.
    std::shared_ptr<xgm::IParallelJobManager> m_pJobManager;
    HoleList m_vHoles;
    int m_nHollowType = 1;
    int m_nSolidResolution = 128;
    int m_nMeshResolution = 128;
    float m_fOffsetDistance = 0.0f;
    float m_fHoleRadius = 1.5f;
    float m_fHoleTaper = 0.0f;
    bool m_bHolesMarked = false;
    int m_nHolesPerComponent = 2;
    std::vector<uint32_t> m_vFailedHoles;
};

/// Builds the tool on exactly one selected mesh object while no tool runs.
class HollowToolBuilder : public ShellToolBuilder
{
public:
    HollowToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[HollowTool - ActivationChanged (Activated)]" / "(Deactivated)".
class HollowActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit HollowActivationChangedHistoryNode(bool bActivated);
};

#pragma once
// Grow Hair (tool type 53, "Hair"): grows hair on the triangles the user
// selected on one mesh object. The face selection hands its triangles over
// before activation; activation makes a hair patch (xgm::HairPatch) on the
// object's surface and region, with the tool manager's lock as the patch's
// execution lock, and copies the patch's defaults into the tool. The tool's
// UI plants guides and brushes their lengths, its renderer draws the hair;
// accept (8) turns every hair into a tube and Apply adds the tubes as a new,
// selected object beside the unchanged target, one undo step. The tubes are
// built through the tool manager's progress executor; stopping them there
// keeps the tool open (2) with nothing added. Cancel (4) adds nothing.
//
// Parameters (group "IHairPatch"), each relayed to the patch unless noted:
//   "density" [0, 1], "curvePoints" [2, 100] (taken as unsigned: a negative
//   value becomes 100), "length", "curlPitch", "curlRadius" [0, 9999],
//   "objectCollision" (not relayed), "hairStiffness", "tipStiffness" [0, 1],
//   "gravityStrength" and "gravityDir" (the patch gets direction times
//   strength; the direction is stored as given), "fillHairDensity" [0, 10]
//   (taken as unsigned), "baseRadius" and "tipRadius" [0.1, 3] in tube units
//   (used at accept), "showTubes" (read by the renderer) and the read-only
//   "hairCount". Setters do nothing while the tool is inactive or for the
//   current value, except "showTubes", which always notifies.
// UI thread only; the patch guards what a background simulation shares.

#include <memory>
#include <set>
#include <string>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "base/Signal.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class GSurface;
class HairPatch;
}  // namespace xgm

namespace fc {

class HairTool : public Tool, public ISelectedAreaManipulationTool
{
public:
    static constexpr int TypeID = ToolTypeId::Hair;
    static constexpr const char* ParameterGroup = "IHairPatch";
    /// The keys of the parameters above.
    static constexpr const char* kDensity = "density";
    static constexpr const char* kCurvePoints = "curvePoints";
    static constexpr const char* kLength = "length";
    static constexpr const char* kCurlPitch = "curlPitch";
    static constexpr const char* kCurlRadius = "curlRadius";
    static constexpr const char* kObjectCollision = "objectCollision";
    static constexpr const char* kHairStiffness = "hairStiffness";
    static constexpr const char* kTipStiffness = "tipStiffness";
    static constexpr const char* kGravityStrength = "gravityStrength";
    static constexpr const char* kGravityDir = "gravityDir";
    static constexpr const char* kFillHairDensity = "fillHairDensity";
    static constexpr const char* kBaseRadius = "baseRadius";
    static constexpr const char* kTipRadius = "tipRadius";
    static constexpr const char* kShowTubes = "showTubes";
    static constexpr const char* kHairCount = "hairCount";
    static constexpr float MaxShapeValue = 9999.0f;
    static constexpr unsigned MaxFillHairDensity = 10;
    static constexpr float MinTubeRadius = 0.1f;
    static constexpr float MaxTubeRadius = 3.0f;

    HairTool();
    ~HairTool() override;

    /// 53.
    int GetType() const override;
    /// "Hair".
    std::string GetTypeName() const override;
    /// Base activation and the "Activated" node; a new patch on the target's
    /// surface and the selected triangles, at its defaults, copied into the
    /// tool; the values snapshot; notification. True.
    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void Shutdown() override;
    /// Builds every hair as a tube into the result surface through the
    /// progress executor; 8. Stopped by the user there: no result, not
    /// accepted, and the tool stays active (2).
    int GetAcceptAction() override;
    /// Flushes a pending asynchronous change; 4.
    int GetCancelAction() override;
    /// Adds the result as a new, selected object.
    void Apply() override;
    void ApplyAsyncParameterChange(bool bApply) override;

    virtual bool HasCurvePoints() { return true; }
    virtual bool CanSetCurvePoints() { return true; }
    virtual int GetCurvePoints();
    virtual void SetCurvePoints(int nPoints);
    virtual bool SupportsDensity() { return true; }
    virtual float GetDensity();
    virtual void SetDensity(float fDensity);
    virtual bool SupportsLength() { return true; }
    virtual float GetLength();
    virtual void SetLength(float fLength);
    virtual bool SupportsCurlPitch() { return true; }
    virtual float GetCurlPitch();
    virtual void SetCurlPitch(float fPitch);
    virtual bool SupportsCurlRadius() { return true; }
    virtual float GetCurlRadius();
    virtual void SetCurlRadius(float fRadius);
    virtual bool SupportsHairStiffness() { return true; }
    virtual float GetHairStiffness();
    virtual void SetHairStiffness(float fStiffness);
    virtual bool SupportsTipStiffness() { return true; }
    virtual float GetTipStiffness();
    virtual void SetTipStiffness(float fStiffness);
    virtual bool SupportsGravityDir() { return true; }
    virtual Wm4::Vector3f GetGravityDir();
    virtual void SetGravityDir(const Wm4::Vector3f& vDirection);
    virtual bool SupportsGravityStrength() { return true; }
    virtual float GetGravityStrength();
    virtual void SetGravityStrength(float fStrength);
    virtual bool SupportsBaseRadius() { return true; }
    virtual float GetBaseRadius();
    virtual void SetBaseRadius(float fRadius);
    virtual bool SupportsTipRadius() { return true; }
    virtual float GetTipRadius();
    virtual void SetTipRadius(float fRadius);
    virtual bool SupportsObjectCollision() { return true; }
    virtual bool GetObjectCollision();
    virtual void SetObjectCollision(bool bCollide);
    virtual bool SupportsFillHairDensity() { return true; }
    virtual int GetFillHairDensity();
    virtual void SetFillHairDensity(int nDensity);
    virtual bool GetShowTubes();
    virtual void SetShowTubes(bool bShow);
    /// The patch's guides while active, else 0.
    virtual int GetHairCount();
    /// Read only: does nothing.
    virtual void SetHairCount(int nCount);
    virtual void NotifyPotentialStateCheckpoint();
    /// While active: the patch's defaults copied back; base radius 1, tip
    /// radius 0.2, object collision on (show tubes kept).
    virtual void ResetToDefaults();

    // ---- ISelectedAreaManipulationTool -----------------------------------------------------
    std::shared_ptr<MeshSO> GetTargetSO() override;
    void SetSelectedTriangles(const std::set<int>& sTriangles) override;
    std::set<int>& GetSelectedTriangles() override;

    /// Stores the object and pushes the tool onto its owner stack; the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);

    /// Null until the first activation.
    std::shared_ptr<xgm::HairPatch> GetHairPatch() const { return m_pHairPatch; }
    /// The patch's guide spacing, the unit of the tube radii (0 without a patch).
    float GetTubeUnit() const;
    /// Set at accept once the result is built.
    bool IsAccepted() const { return m_bAccepted; }
    std::shared_ptr<xgm::GSurface> GetResultSurface() const { return m_pResultSurface; }
    xgm::Signal<>& GetChangedSignal() { return m_ChangedSignal; }

private:
    void CopyPatchValues();
    void RelayGravity();
    void NotifyParametersChanged();
    void PushActivationChange(bool bActivated);
    void ReleaseTarget();

    xgm::Signal<> m_ChangedSignal;
    std::shared_ptr<MeshSO> m_pTargetSO;
    bool m_bHoldsTarget = false;
    std::set<int> m_SelectedTriangles;
    unsigned m_nCurvePoints = 25;
    float m_fDensity = 0.5f;
    float m_fLength = 0.0f;
    float m_fCurlPitch = 1.0f;
    float m_fCurlRadius = 0.0f;
    Wm4::Vector3f m_vGravityDir{0.0f, -1.0f, 0.0f};
    float m_fGravityStrength = 0.001f;
    float m_fHairStiffness = 0.1f;
    float m_fTipStiffness = 0.1f;
    float m_fBaseRadius = 1.0f;
    float m_fTipRadius = 0.5f;
    bool m_bObjectCollision = true;
    unsigned m_nFillHairDensity = 0;
    bool m_bShowTubes = false;
    std::shared_ptr<xgm::HairPatch> m_pHairPatch;
    std::shared_ptr<xgm::GSurface> m_pResultSurface;
    bool m_bAccepted = false;
};

/// Builds the tool on the one selected mesh object while the face selection
/// holds triangles.
class HairToolBuilder : public ShellToolBuilder
{
public:
    HairToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[HairTool - ActivationChanged (Activated)]" / "(Deactivated)"; gives a
/// hair tool its triangles back on undo and redo.
class HairToolActivationChangedHistoryNode : public fc::SelectedAreaActivationChangedHistoryNode<fc::HairTool>
{
public:
    HairToolActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles);
};

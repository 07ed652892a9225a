#pragma once
// The stability analysis tool (tool type 58, "Stability"): where one mesh
// object rests on the print bed and what its mass properties are. It finds
// the vertices within the contact tolerance of the object's lowest height,
// the convex support polygon they span in that plane, and the object's
// volume, surface area and centre of mass. The tool changes nothing in the
// scene; the mass-properties widget, the stability bar and the property
// panel read the results below.
//
// Spaces: the floor frame, the support polygon and the tolerance are in the
// scene coordinates of the mesh (Y up); volume, area and centre of mass in
// world units (the mesh mapped by the inverse of the scene's world-to-scene
// transform). Both results are computed lazily, at most once per change:
// the contacts when the tolerance changes, the mass properties once per
// binding. The parameter "contactTolerance" (group "IStabilityAnalysis")
// lies within [height x 0.0001, height x 0.01] of the object's mesh, except
// after a reset, which stores 0.005 scene units as it is. UI thread.

#include <memory>
#include <vector>

#include "AnalysisTools/IStabilityAnalysis.h"
#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class MeshSO;

class StabilityTool : public Tool, public IStabilityAnalysis
{
public:
    /// 58.
    static constexpr int TypeID = ToolTypeId::Stability;

    StabilityTool();
    ~StabilityTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    bool IsTransient() const override;
    /// Base activation; the tolerance becomes height x 0.005; a parameter
    /// snapshot unless undoing; the change notices.
    bool Activate() override;
    bool Deactivate() override;
    void Update() override;
    void Shutdown() override;
    int GetAcceptAction() override;
    int GetCancelAction() override;
    void Apply() override {}
    void ApplyAsyncParameterChange(bool bApply) override;

    /// Binds the object: pushes the tool on its owner stack (the previous
    /// object's is popped), keeps its mesh's bounds and the tolerance range,
    /// and drops both results.
    void SetTargetObject(const std::shared_ptr<MeshSO>& pObject);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }

    float GetMinContactTolerance() const { return m_fMinContactTolerance; }
    float GetMaxContactTolerance() const { return m_fMaxContactTolerance; }

    float GetContactTolerance() const override { return m_fContactTolerance; }
    /// Clamped to the range; an equal value changes and records nothing.
    void SetContactTolerance(float fTolerance) override;
    void NotifyPotentialStateCheckpoint() override;
    void ResetToDefaults() override;

    /// The analysed object (the target).
    virtual std::shared_ptr<MeshSO> GetSceneObject() const { return m_pTarget; }
    /// World units cubed.
    virtual double GetVolume();
    /// World units squared.
    virtual double GetSurfaceArea();
    /// World coordinates.
    virtual Wm4::Vector3d GetCenterOfMass();
    /// The floor plane in scene coordinates, its normal along the frame's Z axis.
    virtual xgm::Frame3f GetBaseFrame();
    xgm::Frame3f GetBasePlaneFrame() { return GetBaseFrame(); }
    /// Points in the floor frame's plane coordinates (about Z): the convex
    /// hull counter-clockwise, or every contact in id order when there are
    /// fewer than four or they span no area.
    virtual std::vector<Wm4::Vector2f> GetSupportPolygon();
    /// The contact vertices in id order.
    const std::vector<unsigned>& GetContactVertices();

    bool AreContactsValid() const { return m_bContactsValid; }
    bool AreMassPropertiesValid() const { return m_bMassPropertiesValid; }

protected:
    /// The parameters are left to a subclass (panel tests register their own).
    struct NoParameters
    {
    };
    explicit StabilityTool(NoParameters);

    void ComputeContacts();
    void ComputeMassProperties();
    void NotifyAnalysisChanged();

    std::shared_ptr<MeshSO> m_pTarget;
    Wm4::AxisAlignedBox3f m_Bounds;
    float m_fHeight = 0.0f;
    float m_fMinContactTolerance = 0.0f;
    float m_fMaxContactTolerance = 0.0f;
    float m_fContactTolerance = 0.005f;
    double m_dVolume = 0.0;
    double m_dSurfaceArea = 0.0;
    Wm4::Vector3d m_vCenterOfMass{0.0, 0.0, 0.0};
    bool m_bMassPropertiesValid = false;
    std::vector<unsigned> m_vContactVertices;
    xgm::Frame3f m_BaseFrame;
    std::vector<Wm4::Vector2f> m_vSupportPolygon;
    bool m_bContactsValid = false;
    bool m_bOwnerPushed = false;
};

/// One selected object, a mesh object for Build; no tool or a transient one
/// active, and no faces selected. No Accept/Cancel.
class StabilityToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return false; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc

#pragma once
// The stability analysis tool (tool type 58), first form: the object it
// analyses, the contact-tolerance range its property panel offers, and the
// results the mass-properties widget reads. Giving it an object sets the
// range from that object's mesh (ComputeContactToleranceRange).
//
// The results are in two spaces: the centre of mass in world coordinates
// (the mesh mapped by the inverse of the scene transform), the floor frame
// and the support polygon in the scene coordinates of the mesh. Until the
// analysis comes with the tool's work, they keep what a subclass stores: the
// origin, an identity frame and no support polygon.

#include <memory>
#include <vector>

#include "AnalysisTools/IStabilityAnalysis.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "geometry/Frame3.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class MeshSO;

class StabilityTool : public Tool, public IStabilityAnalysis
{
public:
    /// 58.
    static constexpr int TypeID = ToolTypeId::Stability;

    int GetType() const override;

    void SetTargetObject(const std::shared_ptr<MeshSO>& pObject);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }

    float GetMinContactTolerance() const { return m_fMinContactTolerance; }
    float GetMaxContactTolerance() const { return m_fMaxContactTolerance; }

    /// The analysed object (the target).
    virtual std::shared_ptr<MeshSO> GetSceneObject() const { return m_pTarget; }
    /// World coordinates.
    virtual Wm4::Vector3d GetCenterOfMass() { return m_vCenterOfMass; }
    /// The floor plane in scene coordinates, its normal along the frame's Z axis.
    virtual xgm::Frame3f GetBaseFrame() { return m_BaseFrame; }
    /// Points in the floor frame's plane coordinates (about Z), in order.
    virtual std::vector<Wm4::Vector2f> GetSupportPolygon() { return m_vSupportPolygon; }
    float GetContactTolerance() const override { return m_fContactTolerance; }

protected:
    std::shared_ptr<MeshSO> m_pTarget;
    float m_fMinContactTolerance = 0.0f;
    float m_fMaxContactTolerance = 0.0f;
    float m_fContactTolerance = 0.005f;
    Wm4::Vector3d m_vCenterOfMass{0.0, 0.0, 0.0};
    xgm::Frame3f m_BaseFrame;
    std::vector<Wm4::Vector2f> m_vSupportPolygon;
};

}  // namespace fc

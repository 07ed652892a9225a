#pragma once
// Stand-ins of the analysis tools that the inspector, regions and
// mass-properties widgets read: defects with a kind and a spot, a defect
// tracker whose list a test sets (with or without the change signal), an
// inspector tool that logs repair requests and answers as told, a regions
// source with coloured, layered regions, and a stability tool whose centre of
// mass, floor frame, support polygon and tolerance a test sets.

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "AnalysisTools/StabilityTool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/InspectorTool.h"
#include "Operators/MeshDefectTracker.h"
#include "SceneGraph/MeshSO.h"
#include "libgui/widgets/IRegionsSource.h"

namespace fc {
namespace test {

class FakeDefect final : public xgm::MeshDefect
{
public:
    FakeDefect(int nType, const Wm4::Vector3f& vSpot) : m_nType(nType), m_vSpot(vSpot) {}
    int GetType() const override { return m_nType; }
    void Draw(xgm::GeometryBuffer&) const override {}
    Wm4::Vector3f& GetLocation(Wm4::Vector3f& vPosition, Wm4::Vector3f* pNormal) const override
    {
        if (pNormal != nullptr) {
            *pNormal = Wm4::Vector3f(0.0f, 0.0f, 1.0f);
        }
        vPosition = m_vSpot;
        return vPosition;
    }
    void GetTriangles(std::vector<unsigned>& vTriangles) const override
    {
        vTriangles.insert(vTriangles.end(), m_vTriangles.begin(), m_vTriangles.end());
    }
    bool Repair(const std::shared_ptr<xgm::SurfaceChange>&) override { return false; }

    int m_nType;
    Wm4::Vector3f m_vSpot;
    std::vector<unsigned> m_vTriangles;
};

class FakeDefectTracker final : public xgm::MeshDefectTracker
{
public:
    /// Replaces the list without a signal.
    void SetDefects(const std::vector<std::shared_ptr<xgm::MeshDefect>>& v) { m_listDefects.assign(v.begin(), v.end()); }
    /// Replaces the list and signals the change, as a new search does.
    void Recompute(const std::vector<std::shared_ptr<xgm::MeshDefect>>& v)
    {
        m_listDefects.assign(v.begin(), v.end());
        m_sigDefectsChanged.Emit();
    }
};

/// Repairs succeed or fail as told; a success runs the repair function (which
/// may change the mesh) and drops the defect from the list without a signal.
class FakeInspectorTool : public InspectorTool
{
public:
    FakeInspectorTool(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<FakeDefectTracker>& pTracker)
        : m_pFakeTracker(pTracker)
    {
        m_pTargetSO = pTarget;
        m_pDefectTracker = pTracker;
    }
    int GetType() const override { return m_nType; }
    /// Not the real tool's name: the inspector's renderer, registered under
    /// that, needs a target in the scene, which these tests do without.
    std::string GetTypeName() const override { return "FakeInspector"; }
    /// Keeps the list the test set: no search on activation.
    bool Activate() override { return Tool::Activate(); }
    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }

    bool RepairDefect(const std::shared_ptr<xgm::MeshDefect>& pDefect) override
    {
        m_vRepairRequests.push_back(pDefect);
        if (!m_bRepairSucceeds) {
            return false;
        }
        if (m_fnRepair) {
            m_fnRepair();
        }
        return true;
    }

    std::shared_ptr<FakeDefectTracker> m_pFakeTracker;
    /// The id it is registered under.
    int m_nType = ToolTypeId::Inspector;
    bool m_bRepairSucceeds = false;
    std::function<void()> m_fnRepair;
    std::vector<std::shared_ptr<xgm::MeshDefect>> m_vRepairRequests;
};

class FakeRegion final : public IRegionOfInterest
{
public:
    FakeRegion(const Wm4::Vector3f& vSpot, int nLayer, const xgm::GeometrySet::Color& colour)
        : m_vSpot(vSpot), m_nLayer(nLayer), m_Colour(colour)
    {
    }
    Wm4::Vector3f m_vSpot;
    int m_nLayer;
    xgm::GeometrySet::Color m_Colour;
};

class FakeRegionsSource final : public IRegionsSource
{
public:
    void GetRegions(std::list<std::shared_ptr<IRegionOfInterest>>& lRegions) override
    {
        ++m_nGetRegionsCalls;
        lRegions.assign(m_vRegions.begin(), m_vRegions.end());
    }
    xgm::GeometrySet::Color GetRegionColour(const std::shared_ptr<IRegionOfInterest>& p) override
    {
        return Region(p).m_Colour;
    }
    Wm4::Vector3f GetRegionLocation(const std::shared_ptr<IRegionOfInterest>& p) override { return Region(p).m_vSpot; }
    int GetRegionLayer(const std::shared_ptr<IRegionOfInterest>& p) override { return Region(p).m_nLayer; }
    bool RepairRegion(const std::shared_ptr<IRegionOfInterest>&) override
    {
        ++m_nRepairCalls;
        return false;
    }

    /// Replaces the list and signals the change.
    void Change(const std::vector<std::shared_ptr<FakeRegion>>& v)
    {
        m_vRegions = v;
        m_signalRegionsChanged.Emit();
    }

    std::vector<std::shared_ptr<FakeRegion>> m_vRegions;
    int m_nGetRegionsCalls = 0;
    int m_nRepairCalls = 0;

private:
    static const FakeRegion& Region(const std::shared_ptr<IRegionOfInterest>& p)
    {
        return static_cast<const FakeRegion&>(*p);
    }
};

/// Results as set; Change() signals a parameter change as the tool does.
class FakeStabilityTool : public StabilityTool
{
public:
    int GetType() const override { return m_nType; }
    /// Not the real tool's name: the inspector's renderer, registered under
    /// that, needs a target in the scene, which these tests do without.
    std::string GetTypeName() const override { return "FakeInspector"; }
    /// Keeps the list the test set: no search on activation.
    bool Activate() override { return Tool::Activate(); }
    int GetAcceptAction() override { return ToolActionApply; }
    int GetCancelAction() override { return ToolActionClose; }

    Wm4::Vector3d GetCenterOfMass() override
    {
        ++m_nCentreCalls;
        return m_vCenterOfMass;
    }

    void SetTarget(const std::shared_ptr<MeshSO>& pObject) { m_pTarget = pObject; }
    // What the test sets stands for a computed result.
    void SetCentre(const Wm4::Vector3d& v)
    {
        m_vCenterOfMass = v;
        m_bMassPropertiesValid = true;
    }
    void SetBase(const xgm::Frame3f& frame)
    {
        m_BaseFrame = frame;
        m_bContactsValid = true;
    }
    void SetSupport(const std::vector<Wm4::Vector2f>& v)
    {
        m_vSupportPolygon = v;
        m_bContactsValid = true;
    }
    void SetTolerance(float f) { m_fContactTolerance = f; }
    void Change() { m_StabilityChangedSignal.Emit(); }

    /// The id it is registered under.
    int m_nType = ToolTypeId::Stability;
    int m_nCentreCalls = 0;
};

}  // namespace test
}  // namespace fc

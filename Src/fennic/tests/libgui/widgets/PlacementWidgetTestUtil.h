#pragma once
// Stand-ins of the placement tools that the on-surface and drop gizmos drive:
// a decal tool that keeps a frame, rotation and scale and records each
// finished edit for its own undo, and drop interfaces that log their calls
// into the same list, so that tests can check the order of end calls; and a
// fixture with the target (a box whose top face is z = 0 over -1..1) seen
// from above by an orthographic camera of 0.01 units per pixel (400 x 400
// pixels over -2..2, +X right and +Y up on screen).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EditTools/IDecal.h"
#include "EditTools/IDragDrop.h"
#include "EditTools/IDragDropSolid.h"
#include "SceneGraph/Camera.h"
#include "SceneGraph/MeshSO.h"
#include "SceneTestUtil.h"
#include "geometry/Frame3.h"
#include "mesh/surface/GSurface.h"
#include "core/InputEvent.h"
#include "tools/GeometrySet.h"

namespace fc {
namespace test {

using CallLog = std::vector<std::string>;

class FakeDecalTool : public IDecal
{
public:
    struct State
    {
        xgm::Frame3f frame;
        float fRotation = 0.0f;
        float fScale = 1.0f;
    };

    explicit FakeDecalTool(std::shared_ptr<CallLog> pLog) : m_pLog(std::move(pLog)) {}

    xgm::Frame3f GetFrame() override { return m_Now.frame; }
    void SetFrame(const xgm::Frame3f& frame) override
    {
        m_pLog->push_back("Decal::SetFrame");
        if (frame.GetOrigin() != m_Now.frame.GetOrigin()) {
            m_Now.frame = frame;
        }
    }
    float GetRotation() override { return m_Now.fRotation; }
    void SetRotation(float fAngle) override
    {
        m_pLog->push_back("Decal::SetRotation");
        m_Now.fRotation = fAngle;
    }
    float GetScale() override { return m_Now.fScale; }
    void SetScale(float fScale) override
    {
        m_pLog->push_back("Decal::SetScale");
        m_Now.fScale = fScale < 0.0001f ? 0.0001f : fScale;
    }
    /// Records the edit since the last one, when anything changed.
    void EndEdit() override
    {
        m_pLog->push_back("Decal::EndEdit");
        if (!Same(m_Now, m_Committed)) {
            m_vUndo.push_back(m_Committed);
            m_Committed = m_Now;
        }
    }
    bool Undo()
    {
        if (m_vUndo.empty()) {
            return false;
        }
        m_Now = m_Committed = m_vUndo.back();
        m_vUndo.pop_back();
        return true;
    }
    /// Places the item without recording.
    void Place(const State& state) { m_Now = m_Committed = state; }

    static bool Same(const State& a, const State& b)
    {
        return a.frame.GetOrigin() == b.frame.GetOrigin() && a.frame.GetRotation() == b.frame.GetRotation() &&
               a.fRotation == b.fRotation && a.fScale == b.fScale;
    }

    std::shared_ptr<CallLog> m_pLog;
    State m_Now;
    State m_Committed;
    std::vector<State> m_vUndo;
};

class FakeDragDrop : public IDragDrop
{
public:
    explicit FakeDragDrop(std::shared_ptr<CallLog> pLog) : m_pLog(std::move(pLog)) {}
    void SetOrientation(float fTilt, float fHeading, float fTwist) override
    {
        m_pLog->push_back("DragDrop::SetOrientation");
        m_vOrientations.push_back({fTilt, fHeading, fTwist});
    }
    void EndOrientationEdit() override { m_pLog->push_back("DragDrop::EndOrientationEdit"); }

    std::shared_ptr<CallLog> m_pLog;
    std::vector<std::vector<float>> m_vOrientations;
};

class FakeDragDropSolid : public IDragDropSolid
{
public:
    explicit FakeDragDropSolid(std::shared_ptr<CallLog> pLog) : m_pLog(std::move(pLog)) {}
    void EndEdit() override { m_pLog->push_back("DragDropSolid::EndEdit"); }

    std::shared_ptr<CallLog> m_pLog;
};

inline int CountCalls(const CallLog& log, const std::string& sCall)
{
    int n = 0;
    for (const std::string& s : log) {
        n += s == sCall ? 1 : 0;
    }
    return n;
}

/// The calls whose name ends an edit, in order.
inline CallLog EndCalls(const CallLog& log)
{
    CallLog v;
    for (const std::string& s : log) {
        if (s.find("End") != std::string::npos) {
            v.push_back(s);
        }
    }
    return v;
}

class PlacementWidgetTest : public ::testing::Test
{
protected:
    static constexpr int kSize = 400;
    /// The centre of pixel (200, 200): whole-pixel offsets from it are exact.
    static Wm4::Vector3f Centre() { return Wm4::Vector3f(0.005f, -0.005f, 0.0f); }

    void SetUp() override
    {
        m_pCamera = std::make_shared<xgm::Camera>();
        m_pCamera->SetViewport(0, 0, kSize, kSize);
        m_pCamera->SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
        m_pCamera->SetPerspectiveEnabled(false);
        m_pCamera->SetOrthographicBase(-1.0f, 1.0f, 1.0f, -1.0f);
        const Wm4::Vector3f z(0, 0, -1), y(0, 1, 0);
        m_pCamera->SetFrameImmediate(z * -10.0f, y.Cross(z), y, z);
        auto pSurface = MakeBoxSurface(Wm4::Vector3f(-1.0f, -1.0f, -0.5f), Wm4::Vector3f(1.0f, 1.0f, 0.0f));
        pSurface->UpdateSpatialStructures(false, false, false);
        m_pTarget = std::make_shared<MeshSO>();
        m_pTarget->SetSurface(pSurface);
        m_pLog = std::make_shared<CallLog>();
        m_pDecal = std::make_shared<FakeDecalTool>(m_pLog);
        FakeDecalTool::State state;
        state.frame = xgm::Frame3f(Centre());
        m_pDecal->Place(state);
    }

    /// The pixel (rows from the top) whose centre sees the point.
    Wm4::Vector2f ToPixel(const Wm4::Vector3f& p) const
    {
        Wm4::Vector2f vScreen;
        m_pCamera->WorldToScreen(p, vScreen);
        return Wm4::Vector2f(std::floor(vScreen[0]), std::floor(static_cast<float>(kSize) - vScreen[1]));
    }
    /// The pixel dx right and dy up of the item's centre pixel.
    static Wm4::Vector2f Offset(float dx, float dy) { return Wm4::Vector2f(200.0f + dx, 200.0f - dy); }

    static MouseEvent Event(const Wm4::Vector2f& vPixel, const Wm4::Vector2f& vPrevious)
    {
        MouseEvent event(vPixel[0], vPixel[1]);
        event.vPrevPosition = vPrevious;
        event.bLeft = true;
        return event;
    }

    std::shared_ptr<xgm::Camera> m_pCamera;
    std::shared_ptr<MeshSO> m_pTarget;
    std::shared_ptr<CallLog> m_pLog;
    std::shared_ptr<FakeDecalTool> m_pDecal;
};

/// Every id that a pickable primitive of the set carries.
inline std::vector<int> PickIds(const xgm::GeometrySet& set)
{
    std::vector<int> v;
    auto add = [&v](int n) {
        if (n != 0 && std::find(v.begin(), v.end(), n) == v.end()) v.push_back(n);
    };
    for (const auto& t : set.GetTriangles()) add(t.nID);
    for (const auto& q : set.GetQuads()) add(q.nID);
    for (const auto& f : set.GetFans()) add(f.nID);
    for (const auto& s : set.GetStrips()) add(s.nID);
    std::sort(v.begin(), v.end());
    return v;
}

}  // namespace test
}  // namespace fc

#pragma once
// A scene with its action history, a log of what the scene and its objects
// announce, and small mesh objects to put in it.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Core/ActionHistory.h"
#include "Core/HistoryActionTargets.h"
#include "Core/HistoryNode.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHistoryNodes.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace fc {
namespace test {

/// Walks a seeded driver's history back to its start and forward to its end,
/// one interaction at a time; after every step the driver compares the state
/// with the snapshot it took when that interaction was recorded.
class HistoryReplayWalk
{
public:
    virtual ~HistoryReplayWalk() = default;

    void Undo()
    {
        History().Undo(false);
        Check("undo");
    }

    void Redo()
    {
        History().Redo(false);
        Check("redo");
    }

    void UndoAllAndRedoAll()
    {
        while (History().CanUndo()) {
            Undo();
            ASSERT_FALSE(::testing::Test::HasFailure());
        }
        while (History().CanRedo()) {
            Redo();
            ASSERT_FALSE(::testing::Test::HasFailure());
        }
        EXPECT_EQ(History().GetSize() - 1, History().GetPosition());
    }

protected:
    virtual ActionHistory& History() = 0;
    virtual void Check(const char* pWhere) = 0;
};

/// A tool manager without tools.
class NoTools : public IToolActionTarget
{
public:
    bool HasActiveTool() override { return false; }
    int32_t GetActiveToolType() override { return 0; }
    bool IsActiveToolTransient() override { return false; }
    void UndoToolAction(const std::shared_ptr<HistoryNode>&) override {}
    void RedoToolAction(const std::shared_ptr<HistoryNode>&) override {}
};

/// A closed box (8 vertices, 12 triangles facing outward) in a new surface.
inline std::shared_ptr<xgm::GSurface> MakeBoxSurface(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    for (int i = 0; i < 8; ++i) {
        mesh.AppendVertex(Wm4::Vector3f((i & 1) ? vMax.X() : vMin.X(), (i & 2) ? vMax.Y() : vMin.Y(),
                                        (i & 4) ? vMax.Z() : vMin.Z()));
    }
    const unsigned faces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : faces) {
        mesh.AppendTriangle(f[0], f[1], f[2]);
        mesh.AppendTriangle(f[0], f[2], f[3]);
    }
    return pSurface;
}

/// Frees slots for 3 nTriangles vertices and nTriangles triangles above the
/// mesh's elements, so that elements added later take ids below the tables'
/// bounds. The mesh record stores the bounds, which removing elements never
/// lowers: undoing an addition gives back the same record only when the
/// addition did not raise them.
inline void AddFreeSlots(xgm::VFTriangleMesh& mesh, unsigned nTriangles)
{
    std::vector<unsigned> vSpare;
    for (unsigned k = 0; k < nTriangles; ++k) {
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(100.0f, float(k), 0.0f));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(101.0f, float(k), 0.0f));
        const unsigned c = mesh.AppendVertex(Wm4::Vector3f(100.0f, float(k) + 1.0f, 0.0f));
        vSpare.push_back(mesh.AppendTriangle(a, b, c));
    }
    for (unsigned t : vSpare) {
        mesh.RemoveTriangle(t);
    }
}

/// A mesh object: the upper half of the sphere of radius r about the origin,
/// open along the equator, nRings rings of nSegments quads below a pole
/// fan, wound outwards.
inline std::shared_ptr<MeshSO> MakeHemisphereObject(float r, int nRings, int nSegments)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    const double dPi = 3.14159265358979323846;
    const unsigned nPole = mesh.AppendVertex(Wm4::Vector3f(0, 0, r));
    std::vector<std::vector<unsigned>> vRings;
    for (int k = 1; k <= nRings; ++k) {
        const double dPolar = 0.5 * dPi * k / nRings;
        std::vector<unsigned> vRing;
        for (int i = 0; i < nSegments; ++i) {
            const double dAround = 2.0 * dPi * i / nSegments;
            vRing.push_back(mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(r * std::sin(dPolar) * std::cos(dAround)),
                                                            static_cast<float>(r * std::sin(dPolar) * std::sin(dAround)),
                                                            static_cast<float>(r * std::cos(dPolar)))));
        }
        vRings.push_back(vRing);
    }
    for (int i = 0; i < nSegments; ++i) {
        const int j = (i + 1) % nSegments;
        mesh.AppendTriangle(nPole, vRings[0][i], vRings[0][j]);
        for (int k = 0; k + 1 < nRings; ++k) {
            const unsigned a = vRings[k][i], b = vRings[k][j], c = vRings[k + 1][i], d = vRings[k + 1][j];
            mesh.AppendTriangle(a, c, d);
            mesh.AppendTriangle(a, d, b);
        }
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

/// A mesh object holding a box (installed with SetSurface, outside any scene).
inline std::shared_ptr<MeshSO> MakeBoxObject(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(MakeBoxSurface(vMin, vMax));
    return pObject;
}

/// A scene node that runs a function when it is applied, to act while the
/// history undoes or redoes.
class ProbeNode : public SceneHistoryNode
{
public:
    explicit ProbeNode(std::function<void()> fn) : m_Fn(std::move(fn)) {}
    std::string Describe() const override { return "[Probe]"; }
    void Apply(const std::shared_ptr<Scene>&, bool) override { m_Fn(); }

private:
    std::function<void()> m_Fn;
};

/// A scene with a history, and a log of the scene's announcements.
struct SceneRig : public Scene::IListener
{
    SceneRig()
    {
        pScene->SetActionHistory(pHistory);
        pScene->AddListener(this);
        pScene->GetSelectionSignal().Connect([this] { Log("selection"); });
        pScene->GetSettingsSignal().Connect([this] { Log("settings"); });
        pScene->GetProjectionTargetSignal().Connect([this] { Log("target"); });
    }
    ~SceneRig() override { pScene->RemoveListener(this); }

    void OnSceneCleared() override { Log("cleared"); }
    void OnSceneObjectChanged(const std::shared_ptr<SceneObject>&, SOChangedFlagSet flags) override
    {
        Log("object " + std::to_string(flags));
    }
    void Log(const std::string& s) { vLog.push_back(s); }

    /// Descriptions of the history entries from nFirst on.
    std::vector<std::string> EntriesFrom(uint32_t nFirst) const
    {
        std::vector<std::string> v;
        for (uint32_t i = nFirst; i < pHistory->GetSize(); ++i) {
            v.push_back(pHistory->GetEntry(i)->GetNode()->Describe());
        }
        return v;
    }

    std::shared_ptr<MeshSO> AddBox(const Wm4::Vector3f& vMin = Wm4::Vector3f(0, 0, 0),
                                   const Wm4::Vector3f& vMax = Wm4::Vector3f(1, 1, 1), bool bSelect = false)
    {
        auto pObject = MakeBoxObject(vMin, vMax);
        pScene->AddSceneObject(pObject, bSelect);
        vBoxes.push_back(pObject);
        return pObject;
    }
    void Guard() { pHistory->PushInteractionGuard(); }

    std::shared_ptr<Scene> pScene = std::make_shared<Scene>();
    std::shared_ptr<NoTools> pTools = std::make_shared<NoTools>();
    std::shared_ptr<ActionHistory> pHistory = std::make_shared<ActionHistory>(pTools, pScene);
    std::vector<std::string> vLog;
    /// The boxes AddBox made, in order.
    std::vector<std::shared_ptr<MeshSO>> vBoxes;
};

}  // namespace test
}  // namespace fc

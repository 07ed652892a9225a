#pragma once
// The test kit of the edit and object tools: a real tools context (scene,
// tool manager, action history) with a recording error handler and a
// synchronous executor that counts what it runs, the face-selection tool's
// builder, procedural fixtures (a box, a grid with two UV layers, polygons,
// two group ids per triangle and a material), a hash of the scene that undo
// must bring back exactly, and a sample tool that follows the shell to the
// letter (parameters in a group, defaults on every activation, checkpoint,
// reset, an operator computed on demand, configurable accept code).

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "ChangeTestUtil.h"
#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "Core/StandardToolInitializers.h"
#include "Core/ToolShell.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/DiscardTool.h"
#include "EditTools/FlipNormalsTool.h"
#include "ManagerTestUtil.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneTestUtil.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "base/BinarySerializer.h"
#include "mesh/changes/FlipNormalsChange.h"
#include "mesh/changes/SurfaceChange.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"

namespace fc {
namespace test {

// ---- fixtures ------------------------------------------------------------------------------

/// A mesh object on the n x n sample grid: two group ids per triangle, two UV
/// layers with different seams, colours, a material.
inline std::shared_ptr<MeshSO> MakeGridObject(unsigned n)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    changetest::BuildSampleSurface(*pSurface, n);
    pSurface->GetMaterialSet(true);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

/// A mesh object: the axis-aligned box from lo to hi, each face an n x n
/// grid, wound outwards.
inline std::shared_ptr<MeshSO> MakeGridBoxObject(const Wm4::Vector3f& lo, const Wm4::Vector3f& hi, int n)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::map<std::tuple<int, int, int>, unsigned> ids;
    auto vertex = [&](int i, int j, int k) {
        const auto key = std::make_tuple(i, j, k);
        const auto it = ids.find(key);
        if (it != ids.end()) {
            return it->second;
        }
        const int c[3] = {i, j, k};
        Wm4::Vector3f p;
        for (int a = 0; a < 3; ++a) {
            p[a] = lo[a] + (hi[a] - lo[a]) * static_cast<float>(c[a]) / static_cast<float>(n);
        }
        return ids[key] = mesh.AppendVertex(p);
    };
    for (int a = 0; a < 3; ++a) {
        const int u = (a + 1) % 3, w = (a + 2) % 3;
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < n; ++i) {
                for (int j = 0; j < n; ++j) {
                    unsigned q[4];
                    const int corners[4][2] = {{i, j}, {i + 1, j}, {i + 1, j + 1}, {i, j + 1}};
                    for (int c = 0; c < 4; ++c) {
                        int g[3];
                        g[a] = side * n;
                        g[u] = corners[c][0];
                        g[w] = corners[c][1];
                        q[c] = vertex(g[0], g[1], g[2]);
                    }
                    if (side == 1) {
                        mesh.AppendTriangle(q[0], q[1], q[2]);
                        mesh.AppendTriangle(q[0], q[2], q[3]);
                    } else {
                        mesh.AppendTriangle(q[0], q[2], q[1]);
                        mesh.AppendTriangle(q[0], q[3], q[2]);
                    }
                }
            }
        }
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

/// The enclosed volume of a closed mesh.
inline double SignedVolume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* v = mesh.GetTriangle(*it);
        Wm4::Vector3f a, b, c;
        mesh.GetVertex(v[0], a);
        mesh.GetVertex(v[1], b);
        mesh.GetVertex(v[2], c);
        dVolume += (double(a[0]) * (double(b[1]) * c[2] - double(b[2]) * c[1]) -
                    double(a[1]) * (double(b[0]) * c[2] - double(b[2]) * c[0]) +
                    double(a[2]) * (double(b[0]) * c[1] - double(b[1]) * c[0])) /
                   6.0;
    }
    return dVolume;
}

/// Every triangle as its three corners, starting at the least and keeping the
/// winding: the mesh's shape whatever its ids.
inline std::multiset<std::array<float, 9>> TriangleCorners(const xgm::VFTriangleMesh& mesh)
{
    std::multiset<std::array<float, 9>> corners;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        auto key = [&](int k) { return std::array<float, 3>{p[k].X(), p[k].Y(), p[k].Z()}; };
        int nFirst = 0;
        for (int k = 1; k < 3; ++k) {
            if (key(k) < key(nFirst)) {
                nFirst = k;
            }
        }
        std::array<float, 9> a;
        for (int k = 0; k < 3; ++k) {
            const std::array<float, 3> c = key((nFirst + k) % 3);
            std::copy(c.begin(), c.end(), a.begin() + 3 * k);
        }
        corners.insert(a);
    }
    return corners;
}

/// std::hash of the bytes as one string, without building the string (a
/// copy of a million-triangle mesh's bytes, element by element in the
/// unoptimised test code, took longer than storing the mesh).
inline size_t BytesHash(const std::vector<unsigned char>& vBytes)
{
    return std::hash<std::string_view>()(std::string_view(reinterpret_cast<const char*>(vBytes.data()), vBytes.size()));
}

/// A hash-like text of everything undo must bring back: per object in scene
/// order its id, mesh bytes (positions, normals, colours, both group ids),
/// polygons, every UV layer and the material set.
inline std::string SceneState(const Scene& scene)
{
    std::ostringstream out;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        out << "#" << pObject->GetID() << ":";
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        if (pMesh == nullptr || pMesh->GetSurface() == nullptr) {
            continue;
        }
        xgm::GSurface& surface = *pMesh->GetSurface();
        const changetest::Snapshot snap = changetest::TakeSnapshot(surface);
        out << BytesHash(snap.mesh) << "/" << BytesHash(snap.polygons);
        for (const std::string& sLayer : snap.layers) {
            out << "/" << std::hash<std::string>()(sLayer);
        }
        if (const auto pMaterials = surface.GetMaterialSet()) {
            xgm::BinarySerializer s;
            pMaterials->Store(s, nullptr);
            const auto& bytes = s.GetBuffer();
            out << "/m" << BytesHash(bytes);
        }
        out << ";";
    }
    return out.str();
}

/// Per object id, a hash-like text of what the object holds: every live
/// vertex (id, position, normal, colour), every live triangle (id, corners,
/// both group ids), every UV layer and the material set. Unlike SceneState it
/// leaves out the mesh tables' id bounds, which stay where they were when
/// undo takes appended elements out again, and it does not depend on the
/// order of the scene's objects.
inline std::map<int32_t, std::string> ObjectContentStates(const Scene& scene)
{
    std::map<int32_t, std::string> states;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        std::ostringstream out;
        if (pMesh != nullptr && pMesh->GetSurface() != nullptr) {
            xgm::GSurface& surface = *pMesh->GetSurface();
            const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
            std::string sBytes;
            auto add = [&sBytes](const void* p, size_t n) { sBytes.append(static_cast<const char*>(p), n); };
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                Wm4::Vector3f p, n;
                Wm4::Vector4f c;
                mesh.GetVertex(*it, p, &n);
                mesh.GetVertexColor(*it, c);
                const unsigned v = *it;
                add(&v, sizeof(v));
                add(&p, sizeof(p));
                add(&n, sizeof(n));
                add(&c, sizeof(c));
            }
            for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
                const unsigned t[6] = {*it,
                                       mesh.GetTriangle(*it)[0],
                                       mesh.GetTriangle(*it)[1],
                                       mesh.GetTriangle(*it)[2],
                                       mesh.GetTriangleGroup(*it),
                                       mesh.GetTriangleSecondaryGroup(*it)};
                add(t, sizeof(t));
            }
            out << std::hash<std::string>()(sBytes);
            for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
                out << "/" << std::hash<std::string>()(changetest::LayerSignature(*surface.GetUVLayer(k, false)));
            }
            if (const auto pMaterials = surface.GetMaterialSet()) {
                xgm::BinarySerializer s;
                pMaterials->Store(s, nullptr);
                const auto& bytes = s.GetBuffer();
                out << "/m" << BytesHash(bytes);
            }
        }
        states[pObject->GetID()] = out.str();
    }
    return states;
}

// ---- the executor ------------------------------------------------------------------------------

/// Runs every guarded function at once on the calling thread and counts them.
class CountingExecutor : public ToolManager::IProgressTrackingExecutor
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override
    {
        ++nRuns;
        return function();
    }
    void ExecuteFunction(std::function<void()> function, bool) override
    {
        ++nRuns;
        function();
    }
    int nRuns = 0;
};

// ---- the sample tool ----------------------------------------------------------------------------

/// An operator whose result is valid until an input changes; validation
/// fails when told to.
struct SampleOperator
{
    void SetRadius(float f)
    {
        if (f != fRadius) {
            fRadius = f;
            bValid = false;
        }
    }
    void SetCount(int n)
    {
        if (n != nCount) {
            nCount = n;
            bValid = false;
        }
    }
    bool Validate()
    {
        ++nValidations;
        bValid = !bFail;
        return bValid;
    }
    float fRadius = 0.0f;
    int nCount = 0;
    bool bValid = false;
    bool bFail = false;
    int nValidations = 0;
};

class SampleShellTool;

class SampleActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    explicit SampleActivationChangedHistoryNode(bool bActivated)
        : ActivationChangedHistoryNode("SampleShellTool", bActivated)
    {
    }
};

/// Parameters "radius" (float, clamped to [0.1, 10], default 1), "count"
/// (int, a negative one stored as 0, default 3) and "smooth" (bool, default
/// true) in the group "ISample"; the first two are handed to the operator at
/// once. Accept computes the result on demand: 8 (or m_nAcceptCode) when it
/// is valid, else fatal error 100 and 16. Apply flips the target's first
/// triangle. Logs "deactivate", "shutdown", "apply".
class SampleShellTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::Hollow;  // under the hollow tool's row

    SampleShellTool()
    {
        ToolParameterSet& parameters = *GetParameterSet();
        parameters.AddFloatParameter(ToolFloatParameter(
            "radius", [this] { return GetRadius(); }, [this](float f) { SetRadius(f); }));
        parameters.AddIntParameter(
            ToolIntParameter("count", [this] { return GetCount(); }, [this](int n) { SetCount(n); }));
        parameters.AddBooleanParameter(
            ToolBooleanParameter("smooth", [this] { return GetSmooth(); }, [this](bool b) { SetSmooth(b); }));
        ToolShell::AddGroup(
            *this, "ISample", [this] { ToolShell::OnStateCheckpoint(*this); },
            [this] { ToolShell::ResetToDefaults(*this, [this] { SetDefaults(); }, [this] { NotifyParametersChanged(); }); });
    }

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override { return "Sample"; }
    bool Activate() override
    {
        Tool::Activate();
        m_Operator = SampleOperator();
        m_Operator.bFail = m_bFailNextOperator;
        SetDefaults();
        NotifyParametersChanged();
        ToolShell::BeginActivationSnapshot(*this);
        ToolShell::PushActivationChange(*this, [] { return std::make_shared<SampleActivationChangedHistoryNode>(true); });
        return true;
    }
    bool Deactivate() override
    {
        Log("deactivate");
        Tool::Deactivate();
        ToolShell::PushActivationChange(*this, [] { return std::make_shared<SampleActivationChangedHistoryNode>(false); });
        return true;
    }
    void Shutdown() override
    {
        Log("shutdown");
        Tool::Shutdown();
        for (const auto& pTarget : m_vTargets) {
            pTarget->PopOwner();
        }
        m_bShutDown = true;
    }
    int GetAcceptAction() override
    {
        if (!GetResult()) {
            ReportFatalError(100);
            return ToolActionCancelAll;
        }
        return m_nAcceptCode;
    }
    int GetCancelAction() override { return ToolActionClose; }
    void Apply() override
    {
        Log(m_bShutDown ? "apply" : "apply before shutdown");
        if (m_vTargets.empty()) {
            return;
        }
        auto pTarget = std::dynamic_pointer_cast<MeshSO>(m_vTargets.front());
        auto pFlip = std::make_shared<xgm::FlipNormalsChange>();
        pFlip->SetTriangles(*pTarget->GetSurface()->GetMesh(), std::set<unsigned>{0u});
        auto pChange = std::make_shared<xgm::SurfaceChange>();
        pChange->AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(pFlip));
        pTarget->ApplySurfaceChange(pChange);
    }

    void SetTargets(const std::vector<std::shared_ptr<SceneObject>>& vTargets)
    {
        m_vTargets = vTargets;
        for (const auto& pTarget : m_vTargets) {
            pTarget->PushOwner(this);
        }
    }

    float GetRadius() const { return m_fRadius; }
    int GetCount() const { return m_nCount; }
    bool GetSmooth() const { return m_bSmooth; }
    void SetRadius(float f)
    {
        f = f < 0.1f ? 0.1f : (f > 10.0f ? 10.0f : f);
        ToolShell::SetParameter(*this, m_fRadius, f, [&] {
            m_Operator.SetRadius(f);
            NotifyParametersChanged();
        });
    }
    void SetCount(int n)
    {
        n = n < 0 ? 0 : n;
        ToolShell::SetParameter(*this, m_nCount, n, [&] {
            m_Operator.SetCount(n);
            NotifyParametersChanged();
        });
    }
    void SetSmooth(bool b) { ToolShell::SetParameter(*this, m_bSmooth, b, [&] { NotifyParametersChanged(); }); }

    /// The operator's result, computed through the executor when not valid.
    bool GetResult()
    {
        if (m_Operator.bValid) {
            return true;
        }
        return ToolShell::ComputeOnDemand(*this, [this] { return m_Operator.Validate(); });
    }

    xgm::Signal<> m_ParametersChanged;
    SampleOperator m_Operator;
    int m_nAcceptCode = ToolActionApply;
    bool m_bFailNextOperator = false;
    std::vector<std::string>* m_pLog = nullptr;

private:
    void SetDefaults()
    {
        m_fRadius = 1.0f;
        m_nCount = 3;
        m_bSmooth = true;
        m_Operator.SetRadius(m_fRadius);
        m_Operator.SetCount(m_nCount);
    }
    void NotifyParametersChanged() { ToolShell::NotifyParametersChanged(*this, m_ParametersChanged, "ISample"); }
    void Log(const char* p)
    {
        if (m_pLog != nullptr) {
            m_pLog->push_back(p);
        }
    }

    std::vector<std::shared_ptr<SceneObject>> m_vTargets;
    float m_fRadius = 1.0f;
    int m_nCount = 3;
    bool m_bSmooth = true;
    bool m_bShutDown = false;
};

/// Builds the sample tool under the hollow tool's rules (one mesh object
/// selected, no tool active); configures each new tool with m_Configure.
class SampleShellToolBuilder : public ShellToolBuilder
{
public:
    SampleShellToolBuilder() : ShellToolBuilder(SampleShellTool::TypeID) {}
    std::function<void(SampleShellTool&)> m_Configure;
    std::shared_ptr<SampleShellTool> m_pLast;

protected:
    std::shared_ptr<Tool> MakeTool() override
    {
        m_pLast = std::make_shared<SampleShellTool>();
        if (m_Configure) {
            m_Configure(*m_pLast);
        }
        return m_pLast;
    }
    void BindTargets(Tool& tool, const ObjectList& vTargets) override
    {
        static_cast<SampleShellTool&>(tool).SetTargets(vTargets);
    }
};

// ---- the rig ------------------------------------------------------------------------------------

/// A tools context with the face-selection builder, the real discard and
/// flip-normals builders and the sample tool's builder registered, the
/// counting executor installed, the errors recorded and the debug output
/// captured (a test expects no assertion report unless it asks for one).
struct ShellRig : ManagerRig
{
    /// The assertion reports written since the rig was made.
    std::string AssertionReports() const
    {
        std::istringstream lines(capture.Text());
        std::string sLine, sReports;
        while (std::getline(lines, sLine)) {
            if (sLine.find("ASSERT FAILED") != std::string::npos) {
                sReports += sLine + "\n";
            }
        }
        return sReports;
    }

    xgm::DebugOutputCapture capture;

    ShellRig()
    {
        pManager->SetProgressTrackingExecutor(&executor);
        RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
        RegisterBuilder(DiscardTool::TypeID, std::make_shared<DiscardToolBuilder>());
        RegisterBuilder(FlipNormalsTool::TypeID, std::make_shared<FlipNormalsToolBuilder>());
        pSampleBuilder = std::make_shared<SampleShellToolBuilder>();
        RegisterBuilder(SampleShellTool::TypeID, pSampleBuilder);
    }
    ~ShellRig() { pManager->SetProgressTrackingExecutor(nullptr); }

    void RegisterBuilder(int nType, const std::shared_ptr<ToolBuilder>& pBuilder)
    {
        pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(nType));
        pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(nType), pBuilder);
    }

    /// Adds the object to the scene and makes it the only selected one, as
    /// one undo step.
    std::shared_ptr<MeshSO> AddSelected(const std::shared_ptr<MeshSO>& pObject)
    {
        pScene->AddSceneObject(pObject, false);
        pScene->ClearSelection();
        pScene->SelectObject(pObject, false, false);
        pHistory->PushInteractionGuard();
        return pObject;
    }

    /// Starts face selection on the selection and selects the triangles, as
    /// one undo step.
    std::shared_ptr<FaceSelectionTool> SelectFaces(const std::set<unsigned>& triangles)
    {
        auto pTool = std::dynamic_pointer_cast<FaceSelectionTool>(
            pManager->ActivateTool(FaceSelectionTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
        if (pTool != nullptr) {
            pTool->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
            pHistory->PushInteractionGuard();
        }
        return pTool;
    }

    /// Starts a one-shot tool on the face selection as the window does.
    std::shared_ptr<Tool> StartOnFaces(int nType, const std::shared_ptr<FaceSelectionTool>& pSelection)
    {
        FromFaceSelectionTool_Initializer initializer(pSelection);
        return pManager->ActivateTool(static_cast<unsigned int>(nType), pScene->GetSelection(), &initializer, nullptr,
                                      false);
    }

    std::shared_ptr<SampleShellTool> StartSample(std::vector<std::string>* pLog = nullptr)
    {
        pSampleBuilder->m_Configure = [pLog](SampleShellTool& tool) { tool.m_pLog = pLog; };
        return std::dynamic_pointer_cast<SampleShellTool>(
            pManager->ActivateTool(SampleShellTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    }

    CountingExecutor executor;
    std::shared_ptr<SampleShellToolBuilder> pSampleBuilder;
};

}  // namespace test
}  // namespace fc

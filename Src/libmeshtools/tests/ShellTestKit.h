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
std::shared_ptr<MeshSO> MakeGridObject(unsigned n);

/// A mesh object: the axis-aligned box from lo to hi, each face an n x n
/// grid, wound outwards.
std::shared_ptr<MeshSO> MakeGridBoxObject(const Wm4::Vector3f& lo, const Wm4::Vector3f& hi, int n);

/// The enclosed volume of a closed mesh.
double SignedVolume(const xgm::VFTriangleMesh& mesh);

/// Every triangle as its three corners, starting at the least and keeping the
/// winding: the mesh's shape whatever its ids.
std::multiset<std::array<float, 9>> TriangleCorners(const xgm::VFTriangleMesh& mesh);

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
std::string SceneState(const Scene& scene);

/// Per object id, a hash-like text of what the object holds: every live
/// vertex (id, position, normal, colour), every live triangle (id, corners,
/// both group ids), every UV layer and the material set. Unlike SceneState it
/// leaves out the mesh tables' id bounds, which stay where they were when
/// undo takes appended elements out again, and it does not depend on the
/// order of the scene's objects.
std::map<int32_t, std::string> ObjectContentStates(const Scene& scene);

// ---- the executor ------------------------------------------------------------------------------

/// Runs every guarded function at once on the calling thread and counts them.
class CountingExecutor : public ToolManager::IProgressTrackingExecutor
{
public:
    bool ExecuteBoolFunction(std::function<bool()> function, bool) override;
    void ExecuteFunction(std::function<void()> function, bool) override;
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

    SampleShellTool();

    int GetType() const override { return TypeID; }
    std::string GetTypeName() const override { return "Sample"; }
    bool Activate() override;
    bool Deactivate() override;
    void Shutdown() override;
    int GetAcceptAction() override;
    int GetCancelAction() override { return ToolActionClose; }
    void Apply() override;

    void SetTargets(const std::vector<std::shared_ptr<SceneObject>>& vTargets);

    float GetRadius() const { return m_fRadius; }
    int GetCount() const { return m_nCount; }
    bool GetSmooth() const { return m_bSmooth; }
    void SetRadius(float f);
    void SetCount(int n);
    void SetSmooth(bool b);

    /// The operator's result, computed through the executor when not valid.
    bool GetResult();

    xgm::Signal<> m_ParametersChanged;
    SampleOperator m_Operator;
    int m_nAcceptCode = ToolActionApply;
    bool m_bFailNextOperator = false;
    std::vector<std::string>* m_pLog = nullptr;

private:
    void SetDefaults();
    void NotifyParametersChanged();
    void Log(const char* p);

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
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

// ---- the rig ------------------------------------------------------------------------------------

/// A tools context with the face-selection builder, the real discard and
/// flip-normals builders and the sample tool's builder registered, the
/// counting executor installed, the errors recorded and the debug output
/// captured (a test expects no assertion report unless it asks for one).
struct ShellRig : ManagerRig
{
    /// The assertion reports written since the rig was made.
    std::string AssertionReports() const;

    xgm::DebugOutputCapture capture;

    ShellRig();
    ~ShellRig();

    void RegisterBuilder(int nType, const std::shared_ptr<ToolBuilder>& pBuilder);

    /// Adds the object to the scene and makes it the only selected one, as
    /// one undo step.
    std::shared_ptr<MeshSO> AddSelected(const std::shared_ptr<MeshSO>& pObject);

    /// Starts face selection on the selection and selects the triangles, as
    /// one undo step.
    std::shared_ptr<FaceSelectionTool> SelectFaces(const std::set<unsigned>& triangles);

    /// Starts a one-shot tool on the face selection as the window does.
    std::shared_ptr<Tool> StartOnFaces(int nType, const std::shared_ptr<FaceSelectionTool>& pSelection);

    std::shared_ptr<SampleShellTool> StartSample(std::vector<std::string>* pLog = nullptr);

    CountingExecutor executor;
    std::shared_ptr<SampleShellToolBuilder> pSampleBuilder;
};

}  // namespace test
}  // namespace fc

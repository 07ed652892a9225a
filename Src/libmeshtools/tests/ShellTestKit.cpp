// The test kit's fixtures, hashes, executor, sample tool and rig, compiled
// once into fc_tool_test_kit for every program that includes ShellTestKit.h.

#include "ShellTestKit.h"

namespace fc {
namespace test {

std::shared_ptr<MeshSO> MakeGridObject(unsigned n)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    changetest::BuildSampleSurface(*pSurface, n);
    pSurface->GetMaterialSet(true);
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}
// Walks the six faces as n x n cells and shares corners between cells and faces, so the surface is
// closed and SignedVolume applies to it. With n = 1 it makes 8 vertices and 12 triangles, with n =
// 2 it makes 26 and 48. An n of 0 gives an empty mesh.
std::shared_ptr<MeshSO> MakeGridBoxObject(const Wm4::Vector3f& lo, const Wm4::Vector3f& hi, int n)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    std::map<std::tuple<int, int, int>, unsigned> ids;
    // Looks a point up by its integer grid coordinates, not its position, so an edge point reached
    // from two faces is one vertex and the faces stay joined.
    auto vertex = [&](int i, int j, int k) {
        const auto key = std::make_tuple(i, j, k);
        const auto it = ids.find(key);
        if (it != ids.end()) {
            return it->second;
        }
        const int c[3] = {i, j, k};
        Wm4::Vector3f p;
        for (int a = 0; a < 3; ++a) {
            // With lo 0, hi 4 and n 2, grid steps 0, 1 and 2 land on 0, 2 and 4.
            p[a] = lo[a] + (hi[a] - lo[a]) * static_cast<float>(c[a]) / static_cast<float>(n);
        }
        return ids[key] = mesh.AppendVertex(p);
    };
    for (int a = 0; a < 3; ++a) {
        // The two in-face axes follow a in cyclic order (a = 1 gives u = 2, w = 0), so u cross w
        // points along +a. The winding below relies on this.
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
                    // On the far side the corners run along u, then w, which faces +a and so
                    // outwards. On the near side outwards is -a, so the last two corners of both
                    // triangles are swapped.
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
// Adds up the signed tetrahedra that the triangles span with the origin, a . (b x c) / 6 each. For
// the unit box with a corner at the origin, the faces through the origin add 0 and the six other
// triangles 1/6 each, giving 1. Inward winding makes the result negative.
double SignedVolume(const xgm::VFTriangleMesh& mesh)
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
std::multiset<std::array<float, 9>> TriangleCorners(const xgm::VFTriangleMesh& mesh)
{
    std::multiset<std::array<float, 9>> corners;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3f p[3];
        mesh.GetTriVertices(*it, p);
        auto key = [&](int k) { return std::array<float, 3>{p[k].X(), p[k].Y(), p[k].Z()}; };
        int nFirst = 0;
        for (int k = 1; k < 3; ++k) {
            // Finds the lexicographically least corner. For (1,0,0), (0,0,0), (0,1,0) that is
            // index 1, so the triangle is stored as (0,0,0), (0,1,0), (1,0,0).
            if (key(k) < key(nFirst)) {
                nFirst = k;
            }
        }
        std::array<float, 9> a;
        for (int k = 0; k < 3; ++k) {
            // Rotates instead of sorting, because sorting would make a flipped triangle equal to
            // the unflipped one.
            const std::array<float, 3> c = key((nFirst + k) % 3);
            std::copy(c.begin(), c.end(), a.begin() + 3 * k);
        }
        corners.insert(a);
    }
    return corners;
}
// std::hash need only repeat within one run of a program, so compare these texts inside a test and
// do not store them as expected values.
std::string SceneState(const Scene& scene)
{
    std::ostringstream out;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        out << "#" << pObject->GetID() << ":";
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        // An object without a mesh surface adds only its id, so its coming or going still shows.
        if (pMesh == nullptr || pMesh->GetSurface() == nullptr) {
            continue;
        }
        xgm::GSurface& surface = *pMesh->GetSurface();
        const changetest::Snapshot snap = changetest::TakeSnapshot(surface);
        out << BytesHash(snap.mesh) << "/" << BytesHash(snap.polygons);
        for (const std::string& sLayer : snap.layers) {
            out << "/" << std::hash<std::string>()(sLayer);
        }
        // The "m" marks the material hash, so a material cannot be mistaken for one more layer.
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
std::map<int32_t, std::string> ObjectContentStates(const Scene& scene)
{
    std::map<int32_t, std::string> states;
    for (const std::shared_ptr<SceneObject>& pObject : scene.GetObjects()) {
        const auto pMesh = std::dynamic_pointer_cast<MeshSO>(pObject);
        std::ostringstream out;
        if (pMesh != nullptr && pMesh->GetSurface() != nullptr) {
            xgm::GSurface& surface = *pMesh->GetSurface();
            const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
            // Gathers the raw bytes of the live elements and hashes them once at the end. Ids go
            // in beside the values, so the same shape under other ids gives another hash.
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
        // An object with no surface keeps an entry with an empty text, so it differs from one that
        // was removed.
        states[pObject->GetID()] = out.str();
    }
    return states;
}
bool CountingExecutor::ExecuteBoolFunction(std::function<bool()> function, bool)
{
    // Counts before the call, so a function that throws still counts, and one that runs another
    // through this executor makes two.
    ++nRuns;
    return function();
}

void CountingExecutor::ExecuteFunction(std::function<void()> function, bool)
{
    ++nRuns;
    function();
}

// The table is bound to the public getters and setters, so a write through it is clamped just like
// a direct call. The lambdas hold this and are valid only as long as the tool lives.
SampleShellTool::SampleShellTool()
{
    ToolParameterSet& parameters = *GetParameterSet();
    parameters.AddFloatParameter(ToolFloatParameter(
        "radius", [this] { return GetRadius(); }, [this](float f) { SetRadius(f); }));
    parameters.AddIntParameter(ToolIntParameter(
        "count", [this] { return GetCount(); }, [this](int n) { SetCount(n); }));
    parameters.AddBooleanParameter(ToolBooleanParameter(
        "smooth", [this] { return GetSmooth(); }, [this](bool b) { SetSmooth(b); }));
    ToolShell::AddGroup(
        *this, "ISample", [this] { ToolShell::OnStateCheckpoint(*this); },
        [this] {
            ToolShell::ResetToDefaults(
                *this, [this] { SetDefaults(); }, [this] { NotifyParametersChanged(); });
        });
}

bool SampleShellTool::Activate()
{
    Tool::Activate();
    // A fresh operator drops any result and validation count left from an earlier activation.
    m_Operator = SampleOperator();
    // Read only here: setting m_bFailNextOperator on a running tool does nothing until the next
    // activation. The builder's m_Configure runs early enough.
    m_Operator.bFail = m_bFailNextOperator;
    SetDefaults();
    NotifyParametersChanged();
    // Follows SetDefaults, so the snapshot starts from the default values and not from what an
    // earlier activation left.
    ToolShell::BeginActivationSnapshot(*this);
    ToolShell::PushActivationChange(*this, [] { return std::make_shared<SampleActivationChangedHistoryNode>(true); });
    return true;
}

bool SampleShellTool::Deactivate()
{
    Log("deactivate");
    Tool::Deactivate();
    ToolShell::PushActivationChange(*this, [] { return std::make_shared<SampleActivationChangedHistoryNode>(false); });
    return true;
}

void SampleShellTool::Shutdown()
{
    Log("shutdown");
    Tool::Shutdown();
    // Pops once for each push in SetTargets. The list itself is kept, because Apply still reads it
    // after shutdown.
    for (const auto& pTarget : m_vTargets) {
        pTarget->PopOwner();
    }
    m_bShutDown = true;
}

int SampleShellTool::GetAcceptAction()
{
    // Asks for the result before looking at m_nAcceptCode, so a configured code cannot hide a
    // failed validation.
    if (!GetResult()) {
        ReportFatalError(100);
        return ToolActionCancelAll;
    }
    return m_nAcceptCode;
}

void SampleShellTool::Apply()
{
    // The text tells a test whether Shutdown had already run. It is logged even when there are no
    // targets to change.
    Log(m_bShutDown ? "apply" : "apply before shutdown");
    if (m_vTargets.empty()) {
        return;
    }
    auto pTarget = std::dynamic_pointer_cast<MeshSO>(m_vTargets.front());
    auto pFlip = std::make_shared<xgm::FlipNormalsChange>();
    // Needs a target whose mesh has a triangle with id 0.
    pFlip->SetTriangles(*pTarget->GetSurface()->GetMesh(), std::set<unsigned>{0u});
    auto pChange = std::make_shared<xgm::SurfaceChange>();
    pChange->AddChange(std::shared_ptr<xgm::ISurfaceChangeRecord>(pFlip));
    pTarget->ApplySurfaceChange(pChange);
}

void SampleShellTool::SetTargets(const std::vector<std::shared_ptr<SceneObject>>& vTargets)
{
    m_vTargets = vTargets;
    for (const auto& pTarget : m_vTargets) {
        pTarget->PushOwner(this);
    }
}

void SampleShellTool::SetRadius(float f)
{
    // Clamps before storing, so the field and the operator hold the same number: 0.05 becomes 0.1
    // and 12 becomes 10.
    f = f < 0.1f ? 0.1f : (f > 10.0f ? 10.0f : f);
    ToolShell::SetParameter(*this, m_fRadius, f, [&] {
        m_Operator.SetRadius(f);
        NotifyParametersChanged();
    });
}

void SampleShellTool::SetCount(int n)
{
    n = n < 0 ? 0 : n;
    ToolShell::SetParameter(*this, m_nCount, n, [&] {
        m_Operator.SetCount(n);
        NotifyParametersChanged();
    });
}

bool SampleShellTool::GetResult()
{
    // A valid result returns without a run of the executor. A failed validation leaves bValid
    // false, so the next call tries again.
    if (m_Operator.bValid) {
        return true;
    }
    return ToolShell::ComputeOnDemand(*this, [this] { return m_Operator.Validate(); });
}

// Writes the fields directly and notifies nobody; Activate and the reset callback do that
// afterwards. On a fresh operator, which holds 0 and 0, the values 1 and 3 count as changes; on a
// reset with both already at their defaults a valid result stays valid.
void SampleShellTool::SetDefaults()
{
    m_fRadius = 1.0f;
    m_nCount = 3;
    m_bSmooth = true;
    m_Operator.SetRadius(m_fRadius);
    m_Operator.SetCount(m_nCount);
}

void SampleShellTool::Log(const char* p)
{
    if (m_pLog != nullptr) {
        m_pLog->push_back(p);
    }
}

std::shared_ptr<Tool> SampleShellToolBuilder::MakeTool()
{
    // Keeps a reference, so a test can still look at the tool after the manager has let go of it,
    // until the next one is built.
    m_pLast = std::make_shared<SampleShellTool>();
    if (m_Configure) {
        m_Configure(*m_pLast);
    }
    return m_pLast;
}

void SampleShellToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The cast is unchecked and relies on the tool having come from MakeTool.
    static_cast<SampleShellTool&>(tool).SetTargets(vTargets);
}

// Filters the captured text line by line; an empty string means that no assertion was reported.
std::string ShellRig::AssertionReports() const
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

ShellRig::ShellRig()
{
    // The manager gets the address of a member, which is why the destructor has to take it back.
    pManager->SetProgressTrackingExecutor(&executor);
    RegisterBuilder(FaceSelectionTool::TypeID, std::make_shared<SelectionToolBuilder>());
    RegisterBuilder(DiscardTool::TypeID, std::make_shared<DiscardToolBuilder>());
    RegisterBuilder(FlipNormalsTool::TypeID, std::make_shared<FlipNormalsToolBuilder>());
    pSampleBuilder = std::make_shared<SampleShellToolBuilder>();
    RegisterBuilder(SampleShellTool::TypeID, pSampleBuilder);
}

void ShellRig::RegisterBuilder(int nType, const std::shared_ptr<ToolBuilder>& pBuilder)
{
    pManager->GetToolRegistry()->ReserveID(static_cast<unsigned int>(nType));
    pManager->GetToolRegistry()->RegisterBuilder(static_cast<unsigned int>(nType), pBuilder);
}

std::shared_ptr<MeshSO> ShellRig::AddSelected(const std::shared_ptr<MeshSO>& pObject)
{
    pScene->AddSceneObject(pObject, false);
    pScene->ClearSelection();
    pScene->SelectObject(pObject, false, false);
    // Comes last, so the scene calls above fall into one undo step and whatever follows starts
    // another.
    pHistory->PushInteractionGuard();
    return pObject;
}

std::shared_ptr<FaceSelectionTool> ShellRig::SelectFaces(const std::set<unsigned>& triangles)
{
    // Null when no face-selection tool was started; then nothing is selected and no guard is
    // pushed.
    auto pTool = std::dynamic_pointer_cast<FaceSelectionTool>(
        pManager->ActivateTool(FaceSelectionTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
    if (pTool != nullptr) {
        pTool->SetSelection(triangles, true, FaceSelectionTool::ReplaceSelection);
        pHistory->PushInteractionGuard();
    }
    return pTool;
}

std::shared_ptr<Tool> ShellRig::StartOnFaces(int nType, const std::shared_ptr<FaceSelectionTool>& pSelection)
{
    // Lives on the stack, so it is there for the tool only during the ActivateTool call.
    FromFaceSelectionTool_Initializer initializer(pSelection);
    return pManager->ActivateTool(static_cast<unsigned int>(nType), pScene->GetSelection(), &initializer, nullptr,
                                  false);
}

std::shared_ptr<SampleShellTool> ShellRig::StartSample(std::vector<std::string>* pLog)
{
    // Replaces any m_Configure a test has set before, and stays in place for tools built later.
    // The tool keeps the bare pointer, so the log must outlive it; null turns logging off.
    pSampleBuilder->m_Configure = [pLog](SampleShellTool& tool) { tool.m_pLog = pLog; };
    return std::dynamic_pointer_cast<SampleShellTool>(
        pManager->ActivateTool(SampleShellTool::TypeID, pScene->GetSelection(), nullptr, nullptr, false));
}

void SampleShellTool::SetSmooth(bool b)
{
    // The operator does not take this value, so its result stays valid and nothing is recomputed.
    ToolShell::SetParameter(*this, m_bSmooth, b, [&] { NotifyParametersChanged(); });
}

void SampleShellTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_ParametersChanged, "ISample");
}

ShellRig::~ShellRig()
{
    // Members are destroyed before the base, so without this the manager in ManagerRig would be
    // left pointing at a dead executor.
    pManager->SetProgressTrackingExecutor(nullptr);
}

}  // namespace test
}  // namespace fc

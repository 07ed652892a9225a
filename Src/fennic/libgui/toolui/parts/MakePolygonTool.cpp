/*
 * Copies the selected mesh region, flattens the copy into z = 0 and emits it as a polygon part.
 * Activate fills m_WorkingMesh, checks its boundary and runs one of two flatteners; each ends in
 * FinishFlattening on success, so loops and bounds describe the flat mesh. m_bFlattened carries
 * the outcome to Apply, which emits only when it is set. Target and selection must be in place
 * before Activate. m_bHoldsTarget pairs each PushOwner on the target with one PopOwner across
 * SetTarget, Shutdown and the destructor.
 */
#include "libgui/toolui/parts/MakePolygonTool.h"

#include <cmath>
#include <utility>
#include <vector>

#include "Core/MeshToolsAssert.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsBoundaryLoops.h"
#include "mesh_processing/MeshUtilsEdits.h"
#include "mesh_processing/MeshUtilsSubMesh.h"
#include "parameterization/PlanarParameterization.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4ApprPlaneFit3.h"

namespace fc {

namespace {

const float g_fDegToRad = 3.14159265358979f / 180.0f;

// The number of boundary edges at the vertex.
int BoundaryEdgeCount(const xgm::VFTriangleMesh& mesh, unsigned vID)
{
    std::vector<unsigned> vEdges;
    mesh.GetVertexEdges(vID, vEdges, false);
    int n = 0;
    for (unsigned eID : vEdges) {
        if (mesh.IsBoundaryEdge(eID)) {
            ++n;
        }
    }
    return n;
}

}  // namespace

MakePolygonTool::MakePolygonTool()
{
    // GetBounds returns this zero box until a first flattening finishes.
    m_Bounds = Wm4::AxisAlignedBox3f(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
}

MakePolygonTool::~MakePolygonTool()
{
    // Covers a tool destroyed without Shutdown; after Shutdown the flag is false and nothing is
    // popped twice.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
}

int MakePolygonTool::GetType() const { return TypeID; }

std::string MakePolygonTool::GetTypeName() const { return "MakePolygon"; }

bool MakePolygonTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);

    // Results of an earlier activation go first, so a refusal below leaves m_bFlattened false and
    // Apply emits nothing.
    m_bFlattened = false;
    m_vBoundaryLoops.clear();
    m_WorkingMesh.Clear(false);
    if (m_pTargetSO == nullptr || m_pTargetSO->GetSurface() == nullptr) {
        return false;
    }
    const xgm::VFTriangleMesh& source = *m_pTargetSO->GetSurface()->GetMesh();
    std::vector<unsigned> vTriangles;
    for (int t : m_SelectedTriangles) {
        // The selection holds signed ids: a negative one is dropped before the cast, where -1
        // would become a huge index, and ids that are no triangle of the mesh are skipped.
        if (t >= 0 && source.IsTriangle(static_cast<unsigned>(t))) {
            vTriangles.push_back(static_cast<unsigned>(t));
        }
    }
    MeshUtils::GetSubMesh(source, m_WorkingMesh, vTriangles, nullptr, nullptr, false);

    std::vector<std::vector<unsigned>> vLoops;
    MeshUtils::FindBoundaryLoops(m_WorkingMesh, vLoops);
    xgm::DebugPrintf("Found %d loops\n", static_cast<int>(vLoops.size()));
    for (const std::vector<unsigned>& vLoop : vLoops) {
        for (unsigned vID : vLoop) {
            // A vertex on a simple rim has two boundary edges. Two triangles touching only at a
            // corner give that corner four, so the outline would pass through it twice.
            if (BoundaryEdgeCount(m_WorkingMesh, vID) >= 3) {
                return false;
            }
        }
    }
    // No loop means a closed surface or nothing selected; several mean holes or separate pieces. A
    // ring of triangles has two, an inner and an outer one, and is refused.
    if (vLoops.size() != 1) {
        return false;
    }
    // Every method value other than 1 selects the projection, which has no failing path; only the
    // parameterisation can leave the flag false.
    m_bFlattened = (m_nFlattenMethod == 1) ? FlattenByParameterization() : FlattenByProjection();
    return true;
}

bool MakePolygonTool::FlattenByProjection()
{
    // Each vertex counts once in the fit, whatever the size of its triangles, so finely meshed
    // areas weigh more.
    std::vector<Wm4::Vector3d> vPoints;
    for (auto it = m_WorkingMesh.VerticesBegin(); it != m_WorkingMesh.VerticesEnd(); ++it) {
        Wm4::Vector3d p;
        m_WorkingMesh.GetVertex(*it, p);
        vPoints.push_back(p);
    }
    Wm4::Vector3d vFit = Wm4::OrthogonalPlaneFit3<double>(static_cast<int>(vPoints.size()), vPoints.data()).Normal;
    vFit.Normalize();
    const Wm4::Vector3f N(static_cast<float>(vFit.X()), static_cast<float>(vFit.Y()), static_cast<float>(vFit.Z()));

    xgm::Frame3f F(Wm4::Vector3f::ZERO);
    F.AlignZAxis(N);
    // cos(1 degree) is about 0.99985, and both signs are tested because a fitted normal may point
    // either way. N = (0.01, 0, 0.99995) is 0.6 degrees off Z and snaps; (0.02, 0, 0.9998) is 1.1
    // degrees off and keeps the fitted frame.
    const float c = std::cos(1.0f * g_fDegToRad);
    const Wm4::Vector3f X = Wm4::Vector3f::UNIT_X, Y = Wm4::Vector3f::UNIT_Y, Z = Wm4::Vector3f::UNIT_Z;
    auto near = [&](const Wm4::Vector3f& axis) { return N.Dot(axis) > c || N.Dot(-axis) > c; };
    if (near(X)) {
        // In the snapped frames the in-plane axes are world axes too, so the outline is not turned
        // against the world. A normal near -X also lands here and gets the +X frame.
        F = xgm::Frame3f(Wm4::Vector3f::ZERO, Y, Z, X);
    } else if (near(Y)) {
        F = xgm::Frame3f(Wm4::Vector3f::ZERO, X, Z, Y);
    } else if (near(Z)) {
        F = xgm::Frame3f(Wm4::Vector3f::ZERO, X, Y, Z);
    }
    m_FlattenFrame = F;

    const Wm4::Vector3f vNormal = F.GetZAxis();
    double fSumU = 0.0, fSumV = 0.0;
    unsigned nCount = 0;
    for (auto it = m_WorkingMesh.VerticesBegin(); it != m_WorkingMesh.VerticesEnd(); ++it) {
        Wm4::Vector3f p;
        m_WorkingMesh.GetVertex(*it, p);
        const Wm4::Vector2f uv = F.ToPlaneUV(p, 2);
        // The height along the frame's Z axis is lost here; the source mesh is untouched because
        // only the copy is written.
        m_WorkingMesh.SetVertex(*it, Wm4::Vector3f(uv.X(), uv.Y(), 0.0f), &vNormal);
        fSumU += uv.X();
        fSumV += uv.Y();
        ++nCount;
    }
    if (nCount > 0) {
        // Centres on the mean of the vertices, not on the box: u values 0, 0 and 3 have mean 1 and
        // become -1, -1 and 2, while the box centre would be 1.5.
        MeshUtils::Translate(m_WorkingMesh, Wm4::Vector3f(static_cast<float>(-fSumU / nCount),
                                                          static_cast<float>(-fSumV / nCount), 0.0f));
    }
    FinishFlattening();
    return true;
}

bool MakePolygonTool::FlattenByParameterization()
{
    // The free-boundary conformal map, boundary mode 3, written into each
    // vertex's own UV pair; the mesh is only moved when every vertex got a
    // finite UV.
    xgm::PlanarParameterization param;
    param.SetMesh(&m_WorkingMesh);
    param.SetMethod(7);
    param.m_nBoundaryMode = 3;
    param.m_nOutputMode = 1;
    // Both failure returns come before FinishFlattening, so m_vBoundaryLoops stays empty, as
    // Activate left it.
    if (!param.Compute()) {
        xgm::DebugPrintf("[MakePolygonTool] planar parameterisation failed\n");
        return false;
    }
    std::vector<std::pair<unsigned, Wm4::Vector2f>> vUVs;
    for (auto it = m_WorkingMesh.VerticesBegin(); it != m_WorkingMesh.VerticesEnd(); ++it) {
        Wm4::Vector2f uv;
        if (!param.GetUV(*it, uv) || !std::isfinite(uv.X()) || !std::isfinite(uv.Y())) {
            xgm::DebugPrintf("[MakePolygonTool] planar parameterisation left a vertex without a UV\n");
            return false;
        }
        vUVs.emplace_back(*it, uv);
    }
    const Wm4::Vector3f vNormal(0.0f, 1.0f, 0.0f);
    for (const auto& vertexUV : vUVs) {
        m_WorkingMesh.SetVertex(vertexUV.first, Wm4::Vector3f(vertexUV.second.X(), vertexUV.second.Y(), 0.0f),
                                &vNormal);
    }
    // Here the box is centred: bounds from (0, 0) to (4, 2) give a shift of (-2, -1, 0), and z
    // stays 0.
    MeshUtils::Translate(m_WorkingMesh, -xgm::BoxCenter(m_WorkingMesh.GetBounds()));
    FinishFlattening();
    return true;
}

// Must run after the last move of the vertices, since the bounds are read from their positions.
// The loops are searched again because Activate keeps its own result in a local.
void MakePolygonTool::FinishFlattening()
{
    m_vBoundaryLoops.clear();
    MeshUtils::FindBoundaryLoops(m_WorkingMesh, m_vBoundaryLoops);
    m_Bounds = m_WorkingMesh.GetBounds();
}

// The working mesh and m_bFlattened are left as they are, because Accept calls Apply after this
// and Shutdown.
bool MakePolygonTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void MakePolygonTool::Shutdown()
{
    Tool::Shutdown();
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    // Only the hold is given up; m_pTargetSO stays set, as Apply still reads the file name from
    // it.
    m_bHoldsTarget = false;
}

void MakePolygonTool::Update()
{
    // Without this test, an update during undo or redo would record a new node while history is
    // being replayed.
    if (!IsInUndoRedo()) {
        ForwardHistoryNode(std::make_shared<PolygonMakerParamsChangedHistoryNode>());
    }
    Tool::Update();
}

int MakePolygonTool::GetAcceptAction() { return ToolActionApply; }

int MakePolygonTool::GetCancelAction() { return ToolActionClose; }

void MakePolygonTool::Apply()
{
    // A region that was never flattened is no stamp shape: nothing is handed
    // to the library rather than a 3-D copy of the selection.
    if (!m_bFlattened) {
        xgm::DebugPrintf("[MakePolygonTool] nothing flattened, no polygon made\n");
        return;
    }
    // Listeners get a reference to this member, which the next Apply overwrites, so one that keeps
    // the part needs its own copy.
    m_PolygonPart = xgm::PolygonPart(m_WorkingMesh);
    const std::string sFilename = (m_pTargetSO != nullptr) ? m_pTargetSO->GetFilename() : std::string();
    m_PolygonMade.Emit(m_PolygonPart, sFilename);
}

void MakePolygonTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // The old hold is released before the new one is taken, so setting the same object twice still
    // leaves one push. A null target leaves no hold, and Activate then returns false.
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    m_pTargetSO = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
}

void MakePolygonTool::SetSelectedTriangles(const std::set<int>& sTriangles)
{
    // GetSelectedTriangles hands out this very set, so a caller may pass it straight back; copying
    // is then pointless.
    if (&sTriangles != &m_SelectedTriangles) {
        m_SelectedTriangles = sTriangles;
    }
}

void MakePolygonTool::SetFlattenMethod(int nMethod)
{
    if (nMethod != m_nFlattenMethod) {
        m_nFlattenMethod = nMethod;
    }
}

void MakePolygonTool::PushActivationChange(bool bActivated)
{
    // The callback captures bActivated by reference, so it may only be run during this call.
    ToolShell::PushActivationChange(*this, [&] {
        return std::make_shared<PolygonMakerActivationChangedHistoryNode>(bActivated, m_SelectedTriangles);
    });
}

MakePolygonToolBuilder::MakePolygonToolBuilder() : ShellToolBuilder(MakePolygonTool::TypeID) {}

std::shared_ptr<Tool> MakePolygonToolBuilder::MakeTool() { return std::make_shared<MakePolygonTool>(); }

void MakePolygonToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // vTargets must hold at least one object, and tool must come from MakeTool for the static_cast
    // to hold. A first object that is no MeshSO becomes a null target.
    static_cast<MakePolygonTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

PolygonMakerActivationChangedHistoryNode::PolygonMakerActivationChangedHistoryNode(bool bActivated,
                                                                                   const std::set<int>& sTriangles)
    : fc::SelectedAreaActivationChangedHistoryNode<fc::MakePolygonTool>("MakePolygonTool", bActivated, sTriangles)
{
}

int32_t PolygonMakerParamsChangedHistoryNode::GetType() const { return 0; }

std::string PolygonMakerParamsChangedHistoryNode::Describe() const { return "[MakePolygonTool - ParamsChanged]"; }

// The direction flag is ignored, as there is no state to restore either way. A null tool fails the
// check as well.
void PolygonMakerParamsChangedHistoryNode::Apply(const std::shared_ptr<fc::Tool>& pTool, bool)
{
    fcASSERT_AS(std::dynamic_pointer_cast<fc::MakePolygonTool>(pTool) != nullptr, "pTool");
}

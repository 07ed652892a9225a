/*
 * Answers what lies nearest to a picked point on one mesh. PickQueryPoint turns a ray into a
 * snapped frame, while SetQueryFrame takes a frame as given; both clear the old results and call
 * RunQuery, which searches the octree from the frame's origin. The getters read the fields
 * RunQuery filled, except the two curvatures, which are computed from the mesh at each read. The
 * mode and range setters do nothing while the tool is inactive and publish through NotifyChanged.
 * The builder puts the tool on the target's owner stack and Shutdown takes it off.
 */
#include "AnalysisTools/MeshQueryTool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Core/ToolManager.h"
#include "Core/ToolParameter.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "geometry/VectorUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/MeshUtilsWeights.h"
#include "spatial/IMeshOctree.h"

namespace fc {

namespace {

const char* const kGroup = MeshQueryTool::ParameterGroup;

// Yields null when the object is missing or has no surface, so callers need a single test before
// they touch the mesh. The pointer is not owning; the methods here fetch it again instead of
// keeping it.
xgm::VFTriangleMesh* MeshOf(const std::shared_ptr<MeshSO>& pSO)
{
    if (pSO == nullptr || pSO->GetSurface() == nullptr) {
        return nullptr;
    }
    return pSO->GetSurface()->GetMesh();
}

// Projects p onto the line through a and b and clamps t to 0..1, so the result stays on the
// segment. With a = (0,0,0), b = (4,0,0) and p = (5,2,0), t is 20/16 = 1.25, clamped to 1, which
// gives b. If a and b coincide, t is 0 without a division and a is returned.
Wm4::Vector3f NearestOnSegment(const Wm4::Vector3f& a, const Wm4::Vector3f& b, const Wm4::Vector3f& p)
{
    const Wm4::Vector3f d = b - a;
    const float fLen2 = d.SquaredLength();
    const float t = fLen2 > 0.0f ? std::min(1.0f, std::max(0.0f, (p - a).Dot(d) / fLen2)) : 0.0f;
    return a + t * d;
}

// The nearest corner of the triangle to p.
unsigned SnapToTriangleVertex(const xgm::VFTriangleMesh& mesh, unsigned tID, const Wm4::Vector3f& p,
                              Wm4::Vector3f& vSnapped)
{
    unsigned nv[3];
    mesh.GetTriangle(tID, nv);
    unsigned nBest = nv[0];
    float fBest = FLT_MAX;
    for (unsigned v : nv) {
        Wm4::Vector3f q;
        mesh.GetVertex(v, q);
        const float f = (q - p).SquaredLength();
        // Strictly less, so of two equally near corners the first one in the triangle's order
        // wins.
        if (f < fBest) {
            fBest = f;
            nBest = v;
            vSnapped = q;
        }
    }
    return nBest;
}

// The nearest point on the nearest side of the triangle; its edge id.
unsigned SnapToTriangleEdge(const xgm::VFTriangleMesh& mesh, unsigned tID, const Wm4::Vector3f& p,
                            Wm4::Vector3f& vSnapped)
{
    unsigned nv[3];
    mesh.GetTriangle(tID, nv);
    unsigned nBest = MeshQueryTool::InvalidID;
    float fBest = FLT_MAX;
    for (int k = 0; k < 3; ++k) {
        Wm4::Vector3f a, b;
        mesh.GetVertex(nv[k], a);
        mesh.GetVertex(nv[(k + 1) % 3], b);
        const Wm4::Vector3f q = NearestOnSegment(a, b, p);
        const float f = (q - p).SquaredLength();
        if (f < fBest) {
            fBest = f;
            vSnapped = q;
            nBest = mesh.FindEdge(nv[k], nv[(k + 1) % 3]);
        }
    }
    return nBest;
}

// Adds the normals of the triangles at the edge and rescales the sum to unit length, so (0,0,1)
// and (1,0,0) give about (0.71,0,0.71).
Wm4::Vector3f EdgeNormal(const xgm::VFTriangleMesh& mesh, unsigned eID)
{
    std::vector<unsigned> vTris;
    mesh.GetEdgeTriangles(eID, vTris);
    Wm4::Vector3f n = Wm4::Vector3f::ZERO;
    // At most two entries are read, and one holding InvalidID is skipped, so the empty side of a
    // border edge does not reach GetTriNormal.
    for (size_t k = 0; k < vTris.size() && k < 2; ++k) {
        if (vTris[k] != MeshQueryTool::InvalidID) {
            n += mesh.GetTriNormal(vTris[k]);
        }
    }
    n.Normalize();
    return n;
}

}  // namespace

MeshQueryTool::MeshQueryTool() { RegisterParameters(); }

MeshQueryTool::~MeshQueryTool() = default;

// Binds the keys to live getters, so a read sees the current value. Writes to settings run through
// the public setters with their checks; writes to results end in the two ignore lambdas, which
// makes those keys read-only.
void MeshQueryTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    auto ignoreInt = [](int) {};
    auto ignoreFloat = [](float) {};
    set.AddIntParameter(ToolIntParameter(
        MeshQueryTool::kSnapMode, [this] { return m_nSnapMode; }, [this](int v) { SetSnapMode(v); }));
    set.AddIntParameter(ToolIntParameter(
        MeshQueryTool::kColorMode, [this] { return m_nColorMode; }, [this](int v) { SetColorMode(v); }));
    // InvalidID has all 32 bits set, so the cast to int shows an unset id as -1.
    set.AddIntParameter(ToolIntParameter(
        MeshQueryTool::kVertexID, [this] { return static_cast<int>(m_nVertexID); }, ignoreInt));
    set.AddIntParameter(ToolIntParameter(
        MeshQueryTool::kEdgeID, [this] { return static_cast<int>(m_nEdgeID); }, ignoreInt));
    set.AddIntParameter(ToolIntParameter(
        MeshQueryTool::kTriangleID, [this] { return static_cast<int>(m_nTriangleID); }, ignoreInt));
    set.AddIntParameter(ToolIntParameter(
        MeshQueryTool::kGroupID, [this] { return static_cast<int>(m_nGroupID); }, ignoreInt));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kTriAspectRatio, [this] { return m_fTriAspectRatio; }, ignoreFloat));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kTriMinAngle, [this] { return m_fTriMinAngle; }, ignoreFloat));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kTriMaxAngle, [this] { return m_fTriMaxAngle; }, ignoreFloat));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kVertexGaussCurvature, [this] { return GetVertexGaussCurvature(); }, ignoreFloat));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kVertexMeanCurvature, [this] { return GetVertexMeanCurvature(); }, ignoreFloat));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kColorMinInteriorAngle, [this] { return m_fColorMinInteriorAngle; },
        [this](float f) { SetColorMinInteriorAngle(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kColorMaxInteriorAngle, [this] { return m_fColorMaxInteriorAngle; },
        [this](float f) { SetColorMaxInteriorAngle(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kColorMinCurvature, [this] { return m_fColorMinCurvature; },
        [this](float f) { SetColorMinCurvature(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kColorMaxCurvature, [this] { return m_fColorMaxCurvature; },
        [this](float f) { SetColorMaxCurvature(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        MeshQueryTool::kColorInvalidRange, [] { return 0.0f; }, ignoreFloat));
    ToolShell::AddGroup(
        *this, kGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

int MeshQueryTool::GetType() const { return TypeID; }

std::string MeshQueryTool::GetTypeName() const { return "Query"; }

bool MeshQueryTool::IsTransient() const { return true; }

bool MeshQueryTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    // Defaults go straight to the fields, as the setters would open a parameter edit and send
    // signals for the values that differ. The target is left alone, so one bound beforehand stays.
    m_nColorMode = 1;
    m_bQueryValid = false;
    m_fColorMinInteriorAngle = DefaultMinInteriorAngle;
    m_fColorMaxInteriorAngle = DefaultMaxInteriorAngle;
    m_fColorMinCurvature = DefaultMinCurvature;
    m_fColorMaxCurvature = DefaultMaxCurvature;
    m_nSnapMode = 0;
    ResetResults();
    return true;
}

bool MeshQueryTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void MeshQueryTool::Shutdown()
{
    Tool::Shutdown();
    // The flag is cleared with the pop, so a second Shutdown, or one on a tool that was never
    // marked, pops nothing.
    if (m_pTarget != nullptr && m_bOwnerPushed) {
        m_pTarget->PopOwner();
        m_bOwnerPushed = false;
    }
}

int MeshQueryTool::GetAcceptAction() { return ToolActionApply; }

int MeshQueryTool::GetCancelAction() { return ToolActionClose; }

void MeshQueryTool::Apply() {}

void MeshQueryTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<MeshQueryToolActivationChangedHistoryNode>(bActivated); });
}

void MeshQueryTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

// Restores the four ranges within one edit and one notification, which calling the setters would
// split up. Colour mode and snap mode keep their values.
void MeshQueryTool::ResetToDefaults()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    m_fColorMinInteriorAngle = DefaultMinInteriorAngle;
    m_fColorMaxInteriorAngle = DefaultMaxInteriorAngle;
    m_fColorMinCurvature = DefaultMinCurvature;
    m_fColorMaxCurvature = DefaultMaxCurvature;
    NotifyChanged();
    m_ColorSignal.Emit();
}

// Common end of the setters, the reset and RunQuery. Colour edits pass through here too, so
// m_QuerySignal fires for them as well, before m_ColorSignal.
void MeshQueryTool::NotifyChanged()
{
    GetParameterSet()->NotifyGroupChanged(kGroup);
    NotifyListeners();
    m_QuerySignal.Emit();
}

// ---- setters ------------------------------------------------------------------------

void MeshQueryTool::SetSnapMode(int nMode)
{
    // No range check is made: FindQueryRayHit treats values other than 1 and 2 as no snapping. A
    // new mode counts from the next pick on; the stored query is not run again.
    if (!IsActive() || nMode == m_nSnapMode) {
        return;
    }
    BeginParameterEdit();
    m_nSnapMode = nMode;
    NotifyChanged();
}

void MeshQueryTool::SetColorMode(int nMode)
{
    if (!IsActive() || nMode == m_nColorMode) {
        return;
    }
    BeginParameterEdit();
    m_nColorMode = nMode;
    NotifyChanged();
    m_ColorSignal.Emit();
}

// Shared body of the four range setters, with fField the member to change. The order matters: the
// edit opens while the old value still stands, so its snapshot can restore it, and the colour
// listeners are told last.
void MeshQueryTool::SetColorValue(float& fField, float fValue)
{
    if (!IsActive() || fValue == fField) {
        return;
    }
    BeginParameterEdit();
    fField = fValue;
    NotifyChanged();
    m_ColorSignal.Emit();
}

void MeshQueryTool::SetColorMinInteriorAngle(float f) { SetColorValue(m_fColorMinInteriorAngle, f); }
void MeshQueryTool::SetColorMaxInteriorAngle(float f) { SetColorValue(m_fColorMaxInteriorAngle, f); }
void MeshQueryTool::SetColorMinCurvature(float f) { SetColorValue(m_fColorMinCurvature, f); }
void MeshQueryTool::SetColorMaxCurvature(float f) { SetColorValue(m_fColorMaxCurvature, f); }

void MeshQueryTool::GetInteriorAngleRange(float& fMin, float& fMax) const
{
    fMin = m_fColorMinInteriorAngle;
    fMax = m_fColorMaxInteriorAngle;
}

void MeshQueryTool::GetCurvatureRange(float& fMin, float& fMax) const
{
    fMin = m_fColorMinCurvature;
    fMax = m_fColorMaxCurvature;
}

// ---- results ------------------------------------------------------------------------

double MeshQueryTool::GetSceneToWorldScale() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->GetSceneToWorldScale() : 1.0;
}

// Tests the stored id against the mesh at each read, since the mesh can change after the query.
// The scale is also read anew, so the result follows the manager's current value.
float MeshQueryTool::GetVertexGaussCurvature() const
{
    const xgm::VFTriangleMesh* pMesh = MeshOf(m_pTarget);
    if (m_nVertexID == InvalidID || pMesh == nullptr || !pMesh->IsVertex(m_nVertexID)) {
        return NoCurvature;
    }
    return static_cast<float>(MeshUtils::GetGaussianCurvature(*pMesh, m_nVertexID, true, GetSceneToWorldScale()));
}

float MeshQueryTool::GetVertexMeanCurvature() const
{
    const xgm::VFTriangleMesh* pMesh = MeshOf(m_pTarget);
    if (m_nVertexID == InvalidID || pMesh == nullptr || !pMesh->IsVertex(m_nVertexID)) {
        return NoCurvature;
    }
    return static_cast<float>(MeshUtils::GetMeanCurvature(*pMesh, m_nVertexID, true, GetSceneToWorldScale()));
}

// The flag alone is not enough: a query may be valid yet have found no triangle, and the mesh may
// have lost the stored triangle since.
bool MeshQueryTool::HasQueryResult() const
{
    const xgm::VFTriangleMesh* pMesh = MeshOf(m_pTarget);
    return m_bQueryValid && m_nTriangleID != InvalidID && pMesh != nullptr && pMesh->IsTriangle(m_nTriangleID);
}

bool MeshQueryTool::GetQueryTriangle(Wm4::Vector3f vCorners[3]) const
{
    if (!HasQueryResult()) {
        return false;
    }
    const xgm::VFTriangleMesh* pMesh = MeshOf(m_pTarget);
    unsigned nv[3];
    pMesh->GetTriangle(m_nTriangleID, nv);
    for (int k = 0; k < 3; ++k) {
        pMesh->GetVertex(nv[k], vCorners[k]);
    }
    return true;
}

// Leaves m_vVertexPosition and m_vEdgePoint as they were, so these mean something only while the
// vertex or edge id is set. m_bQueryValid is left to the caller.
void MeshQueryTool::ResetResults()
{
    m_nVertexID = m_nTriangleID = m_nEdgeID = m_nGroupID = InvalidID;
    m_fTriAspectRatio = m_fTriMaxAngle = m_fTriMinAngle = 0.0f;
}

bool MeshQueryTool::FindQueryRayHit(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection, bool bAlign,
                                    int nSnapMode, xgm::Frame3f& frame)
{
    // Reset first, so that on a miss the caller gets a default frame and not an older one.
    frame = xgm::Frame3f();
    xgm::VFTriangleMesh* pMesh = MeshOf(m_pTarget);
    if (pMesh == nullptr) {
        return false;
    }
    Wm4::Vector3f vHit;
    unsigned tHit = InvalidID;
    if (!m_pTarget->GetSurface()->GetOctree().FindRayIntersection(vOrigin, vDirection, vHit, tHit) ||
        !pMesh->IsTriangle(tHit)) {
        return false;
    }
    // The unsnapped hit and the face normal serve as defaults: mode 0 keeps both, and an edge snap
    // that finds no edge id keeps the normal.
    Wm4::Vector3f vPoint = vHit;
    Wm4::Vector3f vNormal = pMesh->GetTriNormal(tHit);
    if (nSnapMode == 1) {
        const unsigned v = SnapToTriangleVertex(*pMesh, tHit, vHit, vPoint);
        pMesh->GetNormal(v, vNormal);
    } else if (nSnapMode == 2) {
        const unsigned e = SnapToTriangleEdge(*pMesh, tHit, vHit, vPoint);
        if (e != InvalidID) {
            vNormal = EdgeNormal(*pMesh, e);
        }
    }
    frame.SetOrigin(vPoint);
    if (bAlign) {
        frame.AlignZAxis(vNormal);
    }
    return true;
}

void MeshQueryTool::PickQueryPoint(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection)
{
    xgm::Frame3f frame;
    if (FindQueryRayHit(vOrigin, vDirection, true, m_nSnapMode, frame)) {
        m_QueryFrame = frame;
        m_bQueryValid = true;
        // Must come before RunQuery, which writes only what it finds: an id or measure it cannot
        // determine would otherwise stay from the last pick.
        ResetResults();
        RunQuery();
    } else {
        m_bQueryValid = false;
        ResetResults();
    }
}

void MeshQueryTool::SetQueryFrame(const xgm::Frame3f& frame)
{
    m_QueryFrame = frame;
    m_bQueryValid = true;
    ResetResults();
    RunQuery();
}

// Triangle and vertex are searched separately, so the nearest vertex need not be a corner of the
// nearest triangle. The edge is taken from that triangle, and edge and measures are skipped when
// none was found.
void MeshQueryTool::RunQuery()
{
    xgm::VFTriangleMesh* pMesh = MeshOf(m_pTarget);
    if (pMesh == nullptr) {
        NotifyChanged();
        return;
    }
    xgm::IMeshOctree& octree = m_pTarget->GetSurface()->GetOctree();
    const Wm4::Vector3f p = m_QueryFrame.GetOrigin();
    Wm4::Vector3f vNearest;
    unsigned tID = InvalidID;
    if (octree.FindNearestPoint(p, vNearest, tID) && pMesh->IsTriangle(tID)) {
        m_nTriangleID = tID;
        m_nGroupID = pMesh->GetTriangleGroup(tID);
    }
    unsigned vID = InvalidID;
    if (octree.FindNearestVertex(p, vID) && pMesh->IsVertex(vID)) {
        m_nVertexID = vID;
        pMesh->GetVertex(vID, m_vVertexPosition);
    }
    if (m_nTriangleID != InvalidID) {
        m_nEdgeID = SnapToTriangleEdge(*pMesh, m_nTriangleID, p, m_vEdgePoint);
        Wm4::Vector3f c[3];
        unsigned nv[3];
        pMesh->GetTriangle(m_nTriangleID, nv);
        for (int k = 0; k < 3; ++k) {
            pMesh->GetVertex(nv[k], c[k]);
        }
        m_fTriAspectRatio = static_cast<float>(xgm::TriangleAspectRatio<double>(
            Wm4::Vector3d(c[0][0], c[0][1], c[0][2]), Wm4::Vector3d(c[1][0], c[1][1], c[1][2]),
            Wm4::Vector3d(c[2][0], c[2][1], c[2][2])));
        float fMax = -FLT_MAX;
        float fMin = FLT_MAX;
        // The angle at corner i lies between the unit vectors to the other two corners. For
        // (0,0,0), (1,0,0), (0,1,0) the passes give 90, 45 and 45 degrees, so the maximum ends at
        // 90 and the minimum at 45.
        for (int i = 0; i < 3; ++i) {
            Wm4::Vector3f a = c[(i + 1) % 3] - c[i];
            Wm4::Vector3f b = c[(i + 2) % 3] - c[i];
            a.Normalize();
            b.Normalize();
            // Rounding can push the dot product of two unit vectors slightly past 1, where acos
            // returns NaN; the clamp prevents that.
            const float fAngle = std::acos(std::min(1.0f, std::max(-1.0f, a.Dot(b)))) * 180.0f / 3.14159265358979f;
            fMax = std::max(fMax, fAngle);
            fMin = std::min(fMin, fAngle);
        }
        m_fTriMaxAngle = fMax;
        m_fTriMinAngle = fMin;
    }
    NotifyChanged();
}

// ---- builder ------------------------------------------------------------------------

bool MeshQueryToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    const bool bToolActive = (s.stateFlags & S::ToolActive) != 0;
    const bool bTransient = (s.stateFlags & S::ToolTransient) != 0;
    // A transient active tool may be replaced, another one blocks the build: with one object and
    // no face selection, ToolActive alone gives false, ToolActive with ToolTransient gives true.
    return s.selectedCount == 1 && (!bToolActive || bTransient) && (s.stateFlags & S::HasSelection) == 0;
}

void MeshQueryToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                 const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // Cleared first, so an empty selection or an object that is no mesh leaves the caller with
    // null.
    pTool.reset();
    if (vSelected.empty()) {
        return;
    }
    const std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(vSelected.front());
    if (pMesh == nullptr) {
        return;
    }
    auto pQuery = std::make_shared<MeshQueryTool>();
    pQuery->SetToolManager(pManager);
    // Shutdown pops this entry only because MarkOwnerPushed sets the flag, so push and mark belong
    // together. SetTarget itself does not touch the stack.
    pMesh->PushOwner(pQuery.get());
    pQuery->SetTarget(pMesh);
    pQuery->MarkOwnerPushed();
    pTool = pQuery;
}

}  // namespace fc

MeshQueryToolActivationChangedHistoryNode::MeshQueryToolActivationChangedHistoryNode(bool bActivated)
    : fc::ActivationChangedHistoryNode("MeshQueryTool", bActivated)
{
}

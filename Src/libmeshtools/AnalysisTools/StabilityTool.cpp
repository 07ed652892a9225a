/*
 * Works out how a mesh object rests on its lowest points, along with its volume, area and centre
 * of mass. Two caches are filled on demand by the getters: contacts, base frame and support
 * polygon depend on the contact tolerance, while the mass properties do not. Changing the
 * tolerance therefore invalidates only the contacts, and a new target invalidates both. The
 * builder sets the manager and target before activation, which derives the starting tolerance from
 * the object's height.
 */
#include "AnalysisTools/StabilityTool.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "AnalysisTools/ContactToleranceRange.h"
#include "Core/ToolManager.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "geometry/XForm3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4ConvexHull2.h"

namespace fc {

namespace {

const char* const kGroup = IStabilityAnalysis::GetParameterGroupName();
constexpr float HullEpsilon = 0.0001f;
// A fraction of the object's height, whereas ResetTolerance is an absolute length.
constexpr float ActivationToleranceFactor = 0.005f;
constexpr float ResetTolerance = 0.005f;

xgm::VFTriangleMesh* TargetMesh(const std::shared_ptr<MeshSO>& pTarget)
{
    // Yields null when the object, its surface or its mesh is absent, so callers need just one
    // check.
    return pTarget != nullptr && pTarget->GetSurface() != nullptr ? pTarget->GetSurface()->GetMesh() : nullptr;
}

}  // namespace

StabilityTool::StabilityTool(NoParameters)
{
    m_Bounds = Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
}

StabilityTool::StabilityTool() : StabilityTool(NoParameters{})
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        IStabilityAnalysis::kContactTolerance, [this] { return GetContactTolerance(); },
        [this](float f) { SetContactTolerance(f); }));
    set.AddGroup(kGroup);
    set.SetGroupHandlers(
        kGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

StabilityTool::~StabilityTool() = default;

int StabilityTool::GetType() const { return TypeID; }

std::string StabilityTool::GetTypeName() const { return "Stability"; }

bool StabilityTool::IsTransient() const { return true; }

bool StabilityTool::Activate()
{
    Tool::Activate();
    // Half a percent of the height: an object 40 high starts at 0.2. It is assigned directly, so
    // no parameter edit begins, and it precedes the snapshot so that it becomes the baseline.
    m_fContactTolerance = m_fHeight * ActivationToleranceFactor;
    m_bContactsValid = false;
    if (!IsInUndoRedo()) {
        GetParameterSet()->BeginValuesChange();
    }
    NotifyAnalysisChanged();
    return true;
}

bool StabilityTool::Deactivate()
{
    Tool::Deactivate();
    return true;
}

void StabilityTool::Update()
{
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void StabilityTool::Shutdown()
{
    Tool::Shutdown();
    // Pops only what SetTargetObject pushed, and only once, so repeated shutdowns leave the owner
    // stack balanced.
    if (m_pTarget != nullptr && m_bOwnerPushed) {
        m_pTarget->PopOwner();
        m_bOwnerPushed = false;
    }
}

int StabilityTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int StabilityTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void StabilityTool::ApplyAsyncParameterChange(bool)
{
    ToolParameterSet& set = *GetParameterSet();
    // The argument is ignored. The order of the tests matters: without a changed value the
    // snapshot is not ended and stays open for the next edit.
    if (set.HasValueChangedSinceSnapshot() && set.EndValuesChange()) {
        PushInteractionGuard();
    }
}

void StabilityTool::SetTargetObject(const std::shared_ptr<MeshSO>& pObject)
{
    // The old target is released before the new one is claimed, so replacing a target, or passing
    // the same one again, leaves a single push. A null object simply detaches the tool.
    if (m_pTarget != nullptr && m_bOwnerPushed) {
        m_pTarget->PopOwner();
        m_bOwnerPushed = false;
    }
    if (pObject != nullptr) {
        pObject->PushOwner(this);
        m_bOwnerPushed = true;
    }
    m_pTarget = pObject;
    const xgm::VFTriangleMesh* pMesh = TargetMesh(pObject);
    // A missing or empty mesh gets a zero box instead of the bounds of no vertices.
    m_Bounds = pMesh != nullptr && pMesh->GetVertexCount() > 0 ? pMesh->GetBounds()
                                                               : Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0);
    // The limits belong to this object and are used by SetContactTolerance, so they have to be
    // refreshed with each target.
    const ContactToleranceRange range = ComputeContactToleranceRange(pObject);
    m_fHeight = range.fHeight;
    m_fMinContactTolerance = range.fMin;
    m_fMaxContactTolerance = range.fMax;
    m_bMassPropertiesValid = false;
    m_bContactsValid = false;
    m_dVolume = 0.0;
}

void StabilityTool::SetContactTolerance(float fTolerance)
{
    // Clamping comes before the comparison, so pushing against a limit is no change. With a range
    // of 0.01 to 2, a request for 5 stores 2, and a second request for 5 returns without opening
    // another edit.
    const float fClamped = std::min(std::max(fTolerance, m_fMinContactTolerance), m_fMaxContactTolerance);
    if (fClamped == m_fContactTolerance) {
        return;
    }
    // Begun before the member is overwritten, so the edit starts from the old tolerance.
    BeginParameterEdit();
    m_bContactsValid = false;
    m_fContactTolerance = fClamped;
    NotifyAnalysisChanged();
}

void StabilityTool::NotifyPotentialStateCheckpoint()
{
    // Requires an updated tool; the guard is pushed only when ending the edit reports success.
    if (IsUpdated() && GetParameterSet()->EndValuesChange()) {
        PushInteractionGuard();
    }
}

void StabilityTool::ResetToDefaults()
{
    if (!IsActive()) {
        return;
    }
    BeginParameterEdit();
    // Neither scaled by the height nor clamped, as the panel's reset has always done.
    m_fContactTolerance = ResetTolerance;
    m_bContactsValid = false;
    NotifyAnalysisChanged();
}

void StabilityTool::NotifyAnalysisChanged()
{
    m_StabilityChangedSignal.Emit();
    GetParameterSet()->NotifyGroupChanged(kGroup);
    NotifyListeners();
}

double StabilityTool::GetVolume()
{
    ComputeMassProperties();
    return m_dVolume;
}

double StabilityTool::GetSurfaceArea()
{
    ComputeMassProperties();
    return m_dSurfaceArea;
}

Wm4::Vector3d StabilityTool::GetCenterOfMass()
{
    ComputeMassProperties();
    return m_vCenterOfMass;
}

xgm::Frame3f StabilityTool::GetBaseFrame()
{
    ComputeContacts();
    return m_BaseFrame;
}

std::vector<Wm4::Vector2f> StabilityTool::GetSupportPolygon()
{
    ComputeContacts();
    return m_vSupportPolygon;
}

const std::vector<unsigned>& StabilityTool::GetContactVertices()
{
    // The returned reference is to the cache itself, which a recompute clears and refills, so copy
    // the list to keep it across a tolerance change.
    ComputeContacts();
    return m_vContactVertices;
}

void StabilityTool::ComputeContacts()
{
    const xgm::VFTriangleMesh* pMesh = TargetMesh(m_pTarget);
    // A tool without an object (the registered prototype) is never analysed.
    if (m_bContactsValid || m_pTarget == nullptr) {
        return;
    }
    m_vContactVertices.clear();
    m_vSupportPolygon.clear();
    float fMinY = FLT_MAX;
    if (pMesh != nullptr) {
        Wm4::Vector3f p;
        // The lowest height must be known before any vertex can be tested against it, hence two
        // passes. Ids run up to the maximum id and may have gaps, so each one is checked first.
        for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
            if (pMesh->IsVertex(v)) {
                pMesh->GetVertex(v, p);
                fMinY = std::min(fMinY, p.Y());
            }
        }
        for (unsigned v = 0; v < pMesh->GetMaxVertexID(); ++v) {
            if (pMesh->IsVertex(v)) {
                pMesh->GetVertex(v, p);
                // Heights are compared along Y in the mesh's own coordinates, and the bound is
                // strict. With a lowest point at 2 and a tolerance of 0.25, a vertex at 2.125 is a
                // contact and one at 2.25 is not; a tolerance of zero finds none.
                if (std::fabs(double(p.Y()) - double(fMinY)) < double(m_fContactTolerance)) {
                    m_vContactVertices.push_back(v);
                }
            }
        }
    }
    xgm::DebugPrintf("Found %d contact verts\n", int(m_vContactVertices.size()));

    // Without contacts the origin falls back to height 0, which keeps the FLT_MAX start value out
    // of the frame.
    m_BaseFrame = xgm::Frame3f(Wm4::Vector3f(0.0f, pMesh != nullptr && !m_vContactVertices.empty() ? fMinY : 0.0f, 0.0f));
    // Turning the frame's Z axis to the up direction makes its plane horizontal, so the projection
    // below drops the height and keeps the footprint.
    m_BaseFrame.AlignZAxis(Wm4::Vector3f(0.0f, 1.0f, 0.0f));
    std::vector<Wm4::Vector2f> vProjected;
    vProjected.reserve(m_vContactVertices.size());
    for (unsigned v : m_vContactVertices) {
        Wm4::Vector3f p;
        pMesh->GetVertex(v, p);
        vProjected.push_back(m_BaseFrame.ToPlaneUV(p, 2));
    }
    bool bHull = false;
    // Three points or fewer need no hull. For a square of contacts with one in the middle, the
    // hull keeps the four corners.
    if (vProjected.size() >= 4) {
        const Wm4::ConvexHull2<float> hull(vProjected, HullEpsilon);
        // Contacts along one line give a lower dimension and no polygon, so the projected points
        // are then used as they are.
        if (hull.GetDimension() == 2) {
            for (int i : hull.GetIndices()) {
                m_vSupportPolygon.push_back(vProjected[size_t(i)]);
            }
            bHull = true;
        }
    }
    if (!bHull) {
        m_vSupportPolygon = vProjected;
    }
    // Set even when there is no mesh or no contact, so an empty result is not searched for again
    // on every call.
    m_bContactsValid = true;
}

void StabilityTool::ComputeMassProperties()
{
    if (m_bMassPropertiesValid || m_pTarget == nullptr) {
        return;
    }
    const xgm::VFTriangleMesh* pMesh = TargetMesh(m_pTarget);
    xgm::XForm3d sceneTransform;
    if (const auto pScene = std::dynamic_pointer_cast<Scene>(m_pTarget->GetScene())) {
        sceneTransform = pScene->GetSceneTransform();
    }
    // The scene transform leads from world to scene, so its inverse turns mesh measures into world
    // units.
    const xgm::XForm3d toWorld = sceneTransform.GetInverse();
    m_dVolume = 0.0;
    m_dSurfaceArea = 0.0;
    m_vCenterOfMass = Wm4::Vector3d(0.0, 0.0, 0.0);
    if (pMesh != nullptr) {
        Wm4::Matrix3d mInertia;
        MeshUtils::ComputeMassProperties(*pMesh, toWorld, m_dVolume, m_vCenterOfMass, mInertia);
        // Recovers the uniform scale from the length of a transformed diagonal, which rotation
        // does not alter. At a scale of 2 the vector (1,1,1) becomes 3.464 long, divided by 1.732
        // gives 2, and the area grows by 4.
        const double s = toWorld.TransformVector(Wm4::Vector3d(1.0, 1.0, 1.0)).Length() / std::sqrt(3.0);
        m_dSurfaceArea = MeshUtils::ComputeArea(*pMesh) * s * s;
    }
    m_bMassPropertiesValid = true;
}

// ---- builder ---------------------------------------------------------------------------------------

bool StabilityToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    // Checks only the number of objects; their type is settled by the cast in Build.
    if (s.selectedCount != 1) {
        return false;
    }
    if ((s.stateFlags & S::ToolActive) != 0 && (s.stateFlags & S::ToolTransient) == 0) {
        return false;
    }
    return (s.stateFlags & S::HasSelection) == 0;
}

void StabilityToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                                 const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    pTool.reset();
    if (vSelected.size() != 1) {
        return;
    }
    const std::shared_ptr<MeshSO> pMesh = std::dynamic_pointer_cast<MeshSO>(vSelected.front());
    // Any other kind of object leaves pTool empty, so callers must expect a null tool.
    if (pMesh == nullptr) {
        return;
    }
    auto pStability = std::make_shared<StabilityTool>();
    pStability->SetToolManager(pManager);
    // Takes ownership of the object and loads its height and limits, which Activate needs for the
    // starting tolerance.
    pStability->SetTargetObject(pMesh);
    pTool = pStability;
}

}  // namespace fc

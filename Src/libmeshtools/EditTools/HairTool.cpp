/*
 * Runs an interactive session around one hair patch, from picking the target to adding the
 * finished tubes to the scene. Activation builds the patch from the target's surface and the
 * selected triangles, then copies the patch's values into the members that the getters return. A
 * shape setter limits its input, stores it and relays it to the patch, while the tube radii,
 * collision and display switches stay in the tool. Accepting builds a result surface, and Apply
 * adds nothing unless that surface exists, so accept has to come first. The target must be set
 * before activation and is given back once, on shutdown or destruction.
 */
#include "EditTools/HairTool.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Operators/HairPatch.h"
#include "base/IExectionController.h"
#include "base/ProgressMonitor.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "base/TranslationProvider.h"

namespace fc {

namespace {

// NaN is no value: the setters ignore it.
bool IsNumber(float f) { return f == f; }

// NaN passes through unchanged, because its comparisons inside max and min are false; callers
// therefore test with IsNumber first. Infinity passes that test and ends at a limit.
float Clamp(float f, float fMin, float fMax) { return std::min(std::max(f, fMin), fMax); }

// The tool manager's lock as the patch takes it, without the patch keeping
// the manager alive (the manager holds the tool, the tool the patch).
class ManagerLock : public xgm::IExectionController
{
public:
    // An empty pointer is accepted: every method then takes its path without a manager.
    explicit ManagerLock(std::weak_ptr<ToolManager> pManager) : m_pManager(std::move(pManager)) {}

    bool ExecuteBoolFunction(std::function<bool()> function, bool bFlag) override
    {
        // The shared pointer taken here keeps the manager alive until the call returns. With no
        // manager left the function still runs, just without the lock, so the patch's work is not
        // dropped and its result still reaches the caller.
        const std::shared_ptr<ToolManager> p = m_pManager.lock();
        return p != nullptr ? p->ExecuteBoolFunction(std::move(function), bFlag) : function();
    }
    void ExecuteFunction(std::function<void()> function, bool bFlag) override
    {
        if (const std::shared_ptr<ToolManager> p = m_pManager.lock()) {
            p->ExecuteFunction(std::move(function), bFlag);
        } else {
            function();
        }
    }
    void LockContext() override
    {
        // Without a manager there is nothing to lock, so this and UnlockContext do nothing.
        if (const std::shared_ptr<ToolManager> p = m_pManager.lock()) {
            p->LockContext();
        }
    }
    void UnlockContext() override
    {
        if (const std::shared_ptr<ToolManager> p = m_pManager.lock()) {
            p->UnlockContext();
        }
    }

private:
    std::weak_ptr<ToolManager> m_pManager;
};

}  // namespace

HairTool::HairTool()
{
    // The accessors capture the bare tool pointer, so they may only be called while the tool
    // lives. They go through the public virtual getters and setters, so a value arriving through
    // the parameter set meets the same limits, activity test and notification as a direct call.
    ToolParameterSet& set = *GetParameterSet();
    set.AddFloatParameter(ToolFloatParameter(
        HairTool::kDensity, [this] { return GetDensity(); }, [this](float f) { SetDensity(f); }));
    set.AddIntParameter(ToolIntParameter(
        HairTool::kCurvePoints, [this] { return GetCurvePoints(); }, [this](int n) { SetCurvePoints(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        HairTool::kLength, [this] { return GetLength(); }, [this](float f) { SetLength(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        HairTool::kCurlPitch, [this] { return GetCurlPitch(); }, [this](float f) { SetCurlPitch(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        HairTool::kCurlRadius, [this] { return GetCurlRadius(); }, [this](float f) { SetCurlRadius(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        HairTool::kObjectCollision, [this] { return GetObjectCollision(); },
        [this](bool b) { SetObjectCollision(b); }));
    set.AddFloatParameter(ToolFloatParameter(
        HairTool::kHairStiffness, [this] { return GetHairStiffness(); }, [this](float f) { SetHairStiffness(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        HairTool::kTipStiffness, [this] { return GetTipStiffness(); }, [this](float f) { SetTipStiffness(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        HairTool::kGravityStrength, [this] { return GetGravityStrength(); },
        [this](float f) { SetGravityStrength(f); }));
    set.AddVector3fParameter(ToolVector3fParameter(
        HairTool::kGravityDir, [this] { return GetGravityDir(); },
        [this](const Wm4::Vector3f& v) { SetGravityDir(v); }));
    set.AddIntParameter(ToolIntParameter(
        HairTool::kFillHairDensity, [this] { return GetFillHairDensity(); }, [this](int n) { SetFillHairDensity(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        HairTool::kBaseRadius, [this] { return GetBaseRadius(); }, [this](float f) { SetBaseRadius(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        HairTool::kTipRadius, [this] { return GetTipRadius(); }, [this](float f) { SetTipRadius(f); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        HairTool::kShowTubes, [this] { return GetShowTubes(); }, [this](bool b) { SetShowTubes(b); }));
    // The count is derived from the patch. Its setter is empty, so writing this parameter leaves
    // the guides alone.
    set.AddIntParameter(ToolIntParameter(
        HairTool::kHairCount, [this] { return GetHairCount(); }, [this](int n) { SetHairCount(n); }));
    ToolShell::AddGroup(
        *this, ParameterGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

// Covers a tool destroyed without Shutdown; after a Shutdown the hold flag is already down and
// nothing is popped twice.
HairTool::~HairTool() { ReleaseTarget(); }

int HairTool::GetType() const { return TypeID; }

std::string HairTool::GetTypeName() const { return "Hair"; }

bool HairTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    // A new patch for each activation, so guides from an earlier one do not carry over. It
    // receives surface and region before Initialize, and CopyPatchValues must follow Initialize to
    // pick up the values that it leaves.
    m_pHairPatch = std::make_shared<xgm::HairPatch>(std::make_shared<ManagerLock>(GetToolManager()));
    m_pHairPatch->SetSurface(m_pTargetSO != nullptr ? m_pTargetSO->GetSurface() : nullptr);
    // Triangles set after this point do not reach the patch, since the region is handed over only
    // here. A false result does not stop the setup; it is just returned at the end.
    const bool bInitialized = m_pHairPatch->SetROI(m_SelectedTriangles);
    m_pHairPatch->Initialize();
    CopyPatchValues();
    m_fBaseRadius = 1.0f;
    m_fTipRadius = 0.5f;
    m_bObjectCollision = true;
    m_bShowTubes = false;
    m_bAccepted = false;
    // Drops the tubes of an earlier accept, so that Apply cannot add them again in this session.
    m_pResultSurface.reset();
    // Taken after all members have their starting values, because ApplyAsyncParameterChange later
    // asks whether anything differs from the snapshot.
    ToolShell::BeginActivationSnapshot(*this);
    NotifyParametersChanged();
    return bInitialized;
}

bool HairTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void HairTool::Update()
{
    // Closes a finished value edit before the base class does its update.
    ApplyAsyncParameterChange(true);
    Tool::Update();
}

void HairTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

int HairTool::GetAcceptAction()
{
    // Settles pending parameter edits first, so that the radii read below are final.
    FlushAsyncParameterChange(true);
    m_bAccepted = true;
    auto pResult = std::make_shared<xgm::GSurface>();
    if (m_pHairPatch != nullptr) {
        // The worker's function owns a reference to the patch and to the result, and gets the
        // scaled radii by value, so it reads no member of the tool while it runs.
        const std::shared_ptr<xgm::HairPatch> pPatch = m_pHairPatch;
        const float u = GetTubeUnit();
        // Radii are stored in units of the guide spacing. With a spacing of 0.2, a base radius of
        // 1 gives tubes 0.2 wide at the root, measured as radius, and a tip radius of 0.5 gives
        // 0.1.
        const float fBase = m_fBaseRadius * u, fTip = m_fTipRadius * u;
        // The tubes of a dense patch take a while: built on the progress
        // window's worker, with the spatial structures, and stopped by its Cancel.
        const bool bBuilt =
            ToolShell::ComputeWithProgress(*this, [pPatch, pResult, fBase, fTip](xgm::ProgressMonitor* pMonitor) {
                if (!pPatch->AppendTubeMeshes(*pResult->GetMesh(), fBase, fTip, pMonitor)) {
                    return false;
                }
                pResult->UpdateSpatialStructures(false, false, false);
                // Cancel may come while the spatial structures are being built, after the tubes
                // are complete, so it is checked once more here. The monitor may be null, which
                // counts as not cancelled.
                return pMonitor == nullptr || !pMonitor->IsCancelled();
            });
        if (!bBuilt) {
            // The flag was raised before the build, so a stopped build has to lower it again.
            // Dropping the surface as well leaves Apply with nothing to add.
            m_bAccepted = false;
            m_pResultSurface.reset();
            return ToolActionStayActive;
        }
    } else {
        // Without a patch the result is an empty surface, and accepting still succeeds.
        pResult->UpdateSpatialStructures(false, false, false);
    }
    m_pResultSurface = pResult;
    return ToolActionApply;
}

int HairTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void HairTool::Apply()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    // Leaves before touching the selection or the history when there is no scene or no accepted
    // result.
    if (pScene == nullptr || m_pResultSurface == nullptr) {
        return;
    }
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(m_pResultSurface);
    // The new object takes the scene's transform as its file transform.
    pObject->SetFileTransform(pScene->GetSceneTransform(), false);
    pScene->ClearSelection();
    pScene->AddSceneObject(pObject, true);
    pManager->AddNewObjectID(pObject);
    if (m_pTargetSO != nullptr) {
        // A target named "Head" gives "Head (hair)", with the word in brackets translated, and
        // MakeUniqueName then settles clashes with names already in the scene.
        const std::wstring sName = m_pTargetSO->GetName() + L" (" + xgm::Translate(std::string("hair")) + L")";
        pScene->SetObjectName(pObject, pScene->MakeUniqueName(sName), true);
    }
    // Comes last, so the added object and its name belong to the step that the guard closes.
    PushInteractionGuard();
}

void HairTool::ApplyAsyncParameterChange(bool)
{
    ToolParameterSet& set = *GetParameterSet();
    // An edit that ended at its old values is discarded and leaves no undo step. Otherwise the
    // edit is closed, and the guard is pushed only if EndValuesChange reports success.
    if (!set.HasValueChangedSinceSnapshot()) {
        set.DiscardValuesChange();
        return;
    }
    if (set.EndValuesChange()) {
        PushInteractionGuard();
    }
}

// ---- values relayed to the patch -----------------------------------------------------------

int HairTool::GetCurvePoints() { return static_cast<int>(m_nCurvePoints); }

// The bounds apply after the conversion to unsigned: 0 and 1 become 2, 250 becomes 100, and -1
// turns into 4294967295 and so also ends at 100.
void HairTool::SetCurvePoints(int nPoints)
{
    // Taken as unsigned: a negative count is a huge one.
    const unsigned n = std::min(std::max(static_cast<unsigned>(nPoints), 2u), 100u);
    ToolShell::SetParameter(*this, m_nCurvePoints, n, [this] {
        m_pHairPatch->SetCurvePoints(static_cast<int>(m_nCurvePoints));
        NotifyParametersChanged();
    });
}

float HairTool::GetDensity() { return m_fDensity; }

// Pattern for the relayed values: reject NaN, clamp, then let SetParameter decide whether this is
// a change. The callback reads the member and not the argument, so it depends on the value being
// stored before it runs. It also uses the patch unchecked, which holds because Activate creates
// one. For example, 1.7 is stored and relayed as 1.
void HairTool::SetDensity(float fDensity)
{
    if (!IsNumber(fDensity)) {
        return;
    }
    ToolShell::SetParameter(*this, m_fDensity, Clamp(fDensity, 0.0f, 1.0f), [this] {
        m_pHairPatch->SetDensity(m_fDensity);
        NotifyParametersChanged();
    });
}

float HairTool::GetLength() { return m_fLength; }

void HairTool::SetLength(float fLength)
{
    if (!IsNumber(fLength)) {
        return;
    }
    ToolShell::SetParameter(*this, m_fLength, Clamp(fLength, 0.0f, MaxShapeValue), [this] {
        m_pHairPatch->SetLength(m_fLength);
        NotifyParametersChanged();
    });
}

float HairTool::GetCurlPitch() { return m_fCurlPitch; }

void HairTool::SetCurlPitch(float fPitch)
{
    if (!IsNumber(fPitch)) {
        return;
    }
    ToolShell::SetParameter(*this, m_fCurlPitch, Clamp(fPitch, 0.0f, MaxShapeValue), [this] {
        m_pHairPatch->SetCurlPitch(m_fCurlPitch);
        NotifyParametersChanged();
    });
}

float HairTool::GetCurlRadius() { return m_fCurlRadius; }

void HairTool::SetCurlRadius(float fRadius)
{
    if (!IsNumber(fRadius)) {
        return;
    }
    ToolShell::SetParameter(*this, m_fCurlRadius, Clamp(fRadius, 0.0f, MaxShapeValue), [this] {
        m_pHairPatch->SetCurlRadius(m_fCurlRadius);
        NotifyParametersChanged();
    });
}

float HairTool::GetHairStiffness() { return m_fHairStiffness; }

void HairTool::SetHairStiffness(float fStiffness)
{
    if (!IsNumber(fStiffness)) {
        return;
    }
    ToolShell::SetParameter(*this, m_fHairStiffness, Clamp(fStiffness, 0.0f, 1.0f), [this] {
        m_pHairPatch->SetHairStiffness(m_fHairStiffness);
        NotifyParametersChanged();
    });
}

float HairTool::GetTipStiffness() { return m_fTipStiffness; }

void HairTool::SetTipStiffness(float fStiffness)
{
    if (!IsNumber(fStiffness)) {
        return;
    }
    ToolShell::SetParameter(*this, m_fTipStiffness, Clamp(fStiffness, 0.0f, 1.0f), [this] {
        m_pHairPatch->SetTipStiffness(m_fTipStiffness);
        NotifyParametersChanged();
    });
}

Wm4::Vector3f HairTool::GetGravityDir() { return m_vGravityDir; }

// The vector is neither normalized nor limited, so its length scales the gravity that the patch
// receives.
void HairTool::SetGravityDir(const Wm4::Vector3f& vDirection)
{
    ToolShell::SetParameter(*this, m_vGravityDir, vDirection, [this] {
        RelayGravity();
        NotifyParametersChanged();
    });
}

float HairTool::GetGravityStrength() { return m_fGravityStrength; }

void HairTool::SetGravityStrength(float fStrength)
{
    if (!IsNumber(fStrength)) {
        return;
    }
    // There is no range here. A negative strength reverses the pull: direction (0, -1, 0) with
    // strength -0.5 relays (0, 0.5, 0).
    ToolShell::SetParameter(*this, m_fGravityStrength, fStrength, [this] {
        RelayGravity();
        NotifyParametersChanged();
    });
}

int HairTool::GetFillHairDensity() { return static_cast<int>(m_nFillHairDensity); }

void HairTool::SetFillHairDensity(int nDensity)
{
    // Only an upper bound is needed, as an unsigned value cannot fall below 0. An input of -1
    // wraps to a huge number and is stored as 10.
    const unsigned n = std::min(static_cast<unsigned>(nDensity), MaxFillHairDensity);
    ToolShell::SetParameter(*this, m_nFillHairDensity, n, [this] {
        m_pHairPatch->SetFillHairDensity(static_cast<int>(m_nFillHairDensity));
        NotifyParametersChanged();
    });
}

// ---- values of the tool's own ----------------------------------------------------------------

float HairTool::GetBaseRadius() { return m_fBaseRadius; }

// The patch knows nothing of the tube radii, which are first used at accept, so this setter tests
// for activity itself and only notifies. The comparison follows the clamp: with 3 stored, a
// request for 5 becomes 3 and counts as no change.
void HairTool::SetBaseRadius(float fRadius)
{
    if (!IsActive() || !IsNumber(fRadius)) {
        return;
    }
    const float f = Clamp(fRadius, MinTubeRadius, MaxTubeRadius);
    if (f != m_fBaseRadius) {
        m_fBaseRadius = f;
        NotifyParametersChanged();
    }
}

float HairTool::GetTipRadius() { return m_fTipRadius; }

void HairTool::SetTipRadius(float fRadius)
{
    if (!IsActive() || !IsNumber(fRadius)) {
        return;
    }
    const float f = Clamp(fRadius, MinTubeRadius, MaxTubeRadius);
    if (f != m_fTipRadius) {
        m_fTipRadius = f;
        NotifyParametersChanged();
    }
}

bool HairTool::GetObjectCollision() { return m_bObjectCollision; }

void HairTool::SetObjectCollision(bool bCollide)
{
    if (IsActive() && bCollide != m_bObjectCollision) {
        m_bObjectCollision = bCollide;
        NotifyParametersChanged();
    }
}

bool HairTool::GetShowTubes() { return m_bShowTubes; }

void HairTool::SetShowTubes(bool bShow)
{
    if (!IsActive()) {
        return;
    }
    m_bShowTubes = bShow;
    NotifyParametersChanged();
}

// The patch outlives deactivation, so the activity test is what makes the count 0 afterwards.
int HairTool::GetHairCount() { return IsActive() && m_pHairPatch != nullptr ? m_pHairPatch->GetGuideCount() : 0; }

void HairTool::SetHairCount(int) {}

void HairTool::NotifyPotentialStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void HairTool::ResetToDefaults()
{
    // The first function restores the values, the second announces them. Initialize must run
    // before CopyPatchValues, or the members would keep the edited values.
    ToolShell::ResetToDefaults(
        *this,
        [this] {
            m_pHairPatch->Initialize();
            CopyPatchValues();
            m_fBaseRadius = 1.0f;
            m_fTipRadius = 0.2f;
            m_bObjectCollision = true;
        },
        [this] { NotifyParametersChanged(); });
}

// ---- ISelectedAreaManipulationTool -----------------------------------------------------------

std::shared_ptr<MeshSO> HairTool::GetTargetSO() { return m_pTargetSO; }

void HairTool::SetSelectedTriangles(const std::set<int>& sTriangles)
{
    // GetSelectedTriangles returns the member itself, so a caller may hand the same set back; the
    // copy is then skipped.
    if (&sTriangles != &m_SelectedTriangles) {
        m_SelectedTriangles = sTriangles;
    }
}

std::set<int>& HairTool::GetSelectedTriangles() { return m_SelectedTriangles; }

// ---- helpers --------------------------------------------------------------------------------

float HairTool::GetTubeUnit() const { return m_pHairPatch != nullptr ? m_pHairPatch->GetGuideSpacing() : 0.0f; }

void HairTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // Gives up the previous object before taking the next, which keeps each push matched by one
    // pop. A null target is stored but not held.
    ReleaseTarget();
    m_pTargetSO = pTarget;
    m_bHoldsTarget = pTarget != nullptr;
    if (m_bHoldsTarget) {
        pTarget->PushOwner(this);
    }
}

void HairTool::ReleaseTarget()
{
    if (m_bHoldsTarget && m_pTargetSO != nullptr) {
        m_pTargetSO->PopOwner();
    }
    // Only the hold ends here. The pointer stays, so GetTargetSO still returns the object
    // afterwards.
    m_bHoldsTarget = false;
}

void HairTool::CopyPatchValues()
{
    const xgm::HairPatch& patch = *m_pHairPatch;
    m_nCurvePoints = static_cast<unsigned>(patch.GetCurvePoints());
    m_fDensity = patch.GetDensity();
    m_fLength = patch.GetLength();
    m_fCurlPitch = patch.GetCurlPitch();
    m_fCurlRadius = patch.GetCurlRadius();
    m_fHairStiffness = patch.GetHairStiffness();
    m_fTipStiffness = patch.GetTipStiffness();
    // A negative value is raised to 0 before the cast, which would otherwise turn it into a huge
    // count.
    m_nFillHairDensity = static_cast<unsigned>(std::max(patch.GetFillHairDensity(), 0));
    const Wm4::Vector3f vGravity = patch.GetGravity();
    const float fStrength = vGravity.Length();
    // Splits the patch's vector into a unit direction and a length: (0, -0.002, 0) gives (0, -1,
    // 0) and 0.002. A vector too short to divide by reliably becomes zero in both parts, and then
    // a new strength alone has no effect until a direction is set.
    if (fStrength > 0.000001f) {
        m_vGravityDir = vGravity / fStrength;
        m_fGravityStrength = fStrength;
    } else {
        m_vGravityDir = Wm4::Vector3f::ZERO;
        m_fGravityStrength = 0.0f;
    }
}

// The product does not keep the split: (0, -2, 0) with 0.5 and (0, -1, 0) with 1 relay the same
// vector. The patch's gravity is therefore read back only on activation and reset, not after each
// edit.
void HairTool::RelayGravity() { m_pHairPatch->SetGravity(m_vGravityDir * m_fGravityStrength); }

void HairTool::NotifyParametersChanged()
{
    ToolShell::NotifyParametersChanged(*this, m_ChangedSignal, ParameterGroup);
}

void HairTool::PushActivationChange(bool bActivated)
{
    // The node gets its own copy of the triangles, so later changes to the selection do not alter
    // what undo and redo restore.
    std::set<int> triangles = m_SelectedTriangles;
    ToolShell::PushActivationChange(*this, [bActivated, triangles] {
        return std::make_shared<HairToolActivationChangedHistoryNode>(bActivated, triangles);
    });
}

HairToolBuilder::HairToolBuilder() : ShellToolBuilder(HairTool::TypeID) {}

std::shared_ptr<Tool> HairToolBuilder::MakeTool() { return std::make_shared<HairTool>(); }

void HairToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The cast relies on MakeTool having made the tool, and front() on a list that is not empty.
    // An object that is no mesh gives a null target.
    static_cast<HairTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

HairToolActivationChangedHistoryNode::HairToolActivationChangedHistoryNode(bool bActivated,
                                                                           const std::set<int>& sTriangles)
    : fc::SelectedAreaActivationChangedHistoryNode<fc::HairTool>("HairTool", bActivated, sTriangles)
{
}

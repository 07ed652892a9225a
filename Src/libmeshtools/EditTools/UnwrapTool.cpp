/*
 * Flattens the surface of one mesh object piece by piece and adds the pieces to the scene on
 * accept. SetTarget makes the unwrapper and has to run before Activate, which resets it and copies
 * its packing sizes into the fields. From then on a setter writes its field, passes the value to
 * the unwrapper and notifies, which also clears the stop flag. PreRenderUpdate and GetUnwrapper
 * then compute again if the unwrapper is no longer valid. GetAcceptAction forces a last attempt,
 * and Apply turns the resulting elements into objects. CommitIfChanged, run from Update, closes
 * pending parameter edits into the history.
 */
#include "EditTools/UnwrapTool.h"

#include <cmath>
#include <cwchar>

#include "Core/ActionHistory.h"
#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ToolManager.h"
#include "Core/ToolParameterSet.h"
#include "Core/ToolShell.h"
#include "Operators/SurfaceUnwrapper.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "geometry/Frame3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace fc {

namespace {

const char* const kGroup = IUnwrap::GetParameterGroupName();

bool SameValue(int a, int b) { return a == b; }
// NaN counts as different from every value, itself included, so storing one is treated as a
// change.
bool SameValue(float a, float b) { return a == b && !std::isnan(a) && !std::isnan(b); }

}  // namespace

UnwrapTool::UnwrapTool()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        IUnwrap::kElementMode, [this] { return GetElementMode(); }, [this](int n) { SetElementMode(n); }));
    set.AddIntParameter(ToolIntParameter(
        IUnwrap::kAlgorithm, [this] { return GetAlgorithm(); }, [this](int n) { SetAlgorithm(n); }));
    set.AddIntParameter(ToolIntParameter(
        IUnwrap::kPackingMode, [this] { return GetPackingMode(); }, [this](int n) { SetPackingMode(n); }));
    set.AddFloatParameter(ToolFloatParameter(
        IUnwrap::kPackingWidth, [this] { return GetPackingWidth(); }, [this](float f) { SetPackingWidth(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IUnwrap::kPackingHeight, [this] { return GetPackingHeight(); }, [this](float f) { SetPackingHeight(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        IUnwrap::kPackingBorder, [this] { return GetPackingBorder(); }, [this](float f) { SetPackingBorder(f); }));
    set.AddGroup(kGroup);
    set.SetGroupHandlers(
        kGroup, [this] { CommitParameterChanges(); }, [this] { ResetParameters(); });
}

UnwrapTool::~UnwrapTool()
{
    // Shutdown clears the flag when it pops the owner, so the stack is popped once when both run,
    // and still popped when the tool is destroyed without a Shutdown.
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
}

int UnwrapTool::GetType() const { return TypeID; }

std::string UnwrapTool::GetTypeName() const { return "Unwrap"; }

bool UnwrapTool::Activate()
{
    Tool::Activate();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The job manager is handed over before the notification below, so it is in place when a
    // listener reacts by asking for the unwrap.
    if (m_pUnwrapper != nullptr && pManager != nullptr) {
        m_pUnwrapper->SetJobManager(pManager->GetJobManager());
    }
    ResetToolParameters();
    // The snapshot begins after the reset, so that the default values do not count as an edit by
    // the user.
    ToolShell::BeginActivationSnapshot(*this);
    NotifyParametersChanged();
    PushActivationChange(true);
    return true;
}

bool UnwrapTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void UnwrapTool::Update()
{
    CommitIfChanged();
    Tool::Update();
}

void UnwrapTool::OnBeforeDeactivate()
{
    // The values as they stand, so that undoing into the tool finds them.
    ToolParameterSet& set = *GetParameterSet();
    set.BeginValuesChange();
    set.EndValuesChange();
}

void UnwrapTool::Shutdown()
{
    Tool::Shutdown();
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
        m_bHoldsTarget = false;
    }
}

int UnwrapTool::GetAcceptAction()
{
    // Accept may come before any frame computed the unwrap, or after the user
    // stopped it: it is computed now. Stopped again, nothing is written and
    // the tool stays open.
    return ComputeUnwrap(true) ? ToolActionApply : ToolActionStayActive;
}

int UnwrapTool::GetCancelAction() { return ToolActionClose; }

// The argument is ignored: pending changes are committed whether it is true or false.
void UnwrapTool::ApplyAsyncParameterChange(bool) { CommitIfChanged(); }

void UnwrapTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    ComputeUnwrap(false);
}

bool UnwrapTool::ComputeUnwrap(bool bAfterStop)
{
    if (m_pUnwrapper == nullptr) {
        return false;
    }
    // A finished unwrap is returned before the flags are looked at, so drawing frame after frame
    // starts no further job.
    if (m_pUnwrapper->IsValid()) {
        return true;
    }
    // A frame drawn while the progress window runs finds the unwrap busy.
    if (m_bComputing || (m_bStoppedByUser && !bAfterStop)) {
        return false;
    }
    m_bComputing = true;
    // A job that fails or throws is not started again on every frame either.
    m_bStoppedByUser = true;
    // The job works through this raw pointer, so m_pUnwrapper must not be replaced while it runs.
    xgm::SurfaceUnwrapper* pUnwrapper = m_pUnwrapper.get();
    bool bDone = false;
    try {
        bDone = ToolShell::ComputeWithProgress(
            *this, [pUnwrapper](xgm::ProgressMonitor* pMonitor) { return pUnwrapper->Validate(pMonitor); });
    } catch (...) {
        // The busy flag has to be cleared on this path too, or later calls would return false for
        // good. The stop flag stays set, so the next frame does not run into the same exception.
        m_bComputing = false;
        throw;
    }
    m_bComputing = false;
    // Success needs both the job's answer and a valid unwrapper. If the job reports true but the
    // unwrapper is not valid, the flag stays set and frames do not retry.
    m_bStoppedByUser = !bDone || !m_pUnwrapper->IsValid();
    return !m_bStoppedByUser;
}

void UnwrapTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    if (pTarget == nullptr) {
        return;
    }
    pTarget->PushOwner(this);
    // Records that one PopOwner is owed for the PushOwner above; Shutdown or the destructor pays
    // it back.
    m_bHoldsTarget = true;
    m_pTarget = pTarget;
    m_pUnwrapper = std::make_shared<xgm::SurfaceUnwrapper>();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // Without a manager the unwrapper gets the origin (0, 0, 0) and a scale of 1; otherwise the
    // scale is the length of one millimetre in scene units.
    Wm4::Vector3f vOrigin(0.0f, 0.0f, 0.0f);
    float fScale = 1.0f;
    if (pManager != nullptr) {
        const Wm4::Vector3d o = pManager->GetWorldOriginInScene();
        vOrigin = Wm4::Vector3f(static_cast<float>(o.X()), static_cast<float>(o.Y()), static_cast<float>(o.Z()));
        fScale = pManager->MillimetersToScene(1.0f);
    }
    m_pUnwrapper->Initialize(pTarget->GetSurface().get(), vOrigin, fScale);
}

std::shared_ptr<xgm::SurfaceUnwrapper> UnwrapTool::GetUnwrapper()
{
    ComputeUnwrap(false);
    // The elements may be half built while the job runs, so callers get null then and have to
    // check for it. After a stop they get an unwrapper that is not valid.
    return m_bComputing ? nullptr : m_pUnwrapper;
}

void UnwrapTool::Apply()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pScene == nullptr || m_pTarget == nullptr) {
        return;
    }
    // GetAcceptAction computed the unwrap; an incomplete one adds nothing.
    const std::shared_ptr<xgm::SurfaceUnwrapper> pUnwrapper = m_pUnwrapper;
    // The counter runs on across all elements and over refused names. If "Unwrap 1" and "Unwrap 3"
    // are taken, two elements try 1, 2 and then 3, 4, and end up as "Unwrap 2" and "Unwrap 4".
    int c = 1;
    if (pUnwrapper != nullptr && pUnwrapper->IsValid()) {
        for (const xgm::SurfaceUnwrapper::UnwrapElement& element : pUnwrapper->GetElements()) {
            // An element that could not be flattened is left out and uses up no number.
            if (!element.bUnwrapped) {
                continue;
            }
            auto pObject = std::make_shared<MeshSO>();
            pObject->SetSurface(element.pSurface);
            pObject->SetFileTransform(m_pTarget->GetFileTransform(), false);
            // The object's frame goes to the centre of its bounds: with x running from 2 to 6 the
            // origin gets x = 0.5 * (2 + 6) = 4.
            const Wm4::AxisAlignedBox3f box = element.pSurface->GetMesh()->GetBounds();
            pObject->SetFrame(xgm::Frame3f(Wm4::Vector3f(0.5f * (box.Min[0] + box.Max[0]),
                                                         0.5f * (box.Min[1] + box.Max[1]),
                                                         0.5f * (box.Min[2] + box.Max[2]))),
                              true);
            pObject->SetFilename("no_file");
            pScene->AddSceneObject(pObject, false);
            pManager->AddNewObjectID(pObject);
            bool bNamed = false;
            // The object is already in the scene here; each refused name leads to a try with the
            // next number.
            while (!bNamed) {
                wchar_t sName[64];
                std::swprintf(sName, 64, L"Unwrap %d", c++);
                bNamed = pScene->SetObjectName(pObject, sName, true);
            }
        }
    }
    // The guard follows the whole loop, so that the added objects belong to one interaction. It is
    // pushed even when no element was added.
    if (const std::shared_ptr<ActionHistory> pHistory = pManager->GetActionHistory()) {
        pHistory->PushInteractionGuard();
    }
}

// ---- parameters ----------------------------------------------------------------------------

float UnwrapTool::ToMillimeters(float fWorld) const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // With no manager there is no scale to apply, so the number passes through unchanged; ToWorld
    // does the same, which keeps the two consistent.
    return pManager != nullptr ? pManager->WorldToMillimeters(fWorld) : fWorld;
}

float UnwrapTool::ToWorld(float fMillimeters) const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    return pManager != nullptr ? pManager->MillimetersToWorld(fMillimeters) : fMillimeters;
}

// Checks, opens the edit and writes the field, in that order, so that the edit begins while the
// old value still stands. A true result also guarantees that m_pUnwrapper is set, which the
// setters rely on when they use it unchecked.
template <class T>
bool UnwrapTool::Store(T& field, const T& value)
{
    if (!IsActive() || SameValue(field, value) || m_pUnwrapper == nullptr) {
        return false;
    }
    BeginParameterEdit();
    field = value;
    return true;
}

void UnwrapTool::SetElementMode(int nMode)
{
    if (Store(m_nElementMode, nMode)) {
        m_pUnwrapper->SetElementMode(nMode);
        NotifyParametersChanged();
    }
}

void UnwrapTool::SetAlgorithm(int nAlgorithm)
{
    if (Store(m_nAlgorithm, nAlgorithm)) {
        m_pUnwrapper->SetAlgorithm(nAlgorithm);
        NotifyParametersChanged();
    }
}

void UnwrapTool::SetPackingMode(int nMode)
{
    if (Store(m_nPackingMode, nMode)) {
        m_pUnwrapper->SetPackingMode(nMode);
        NotifyParametersChanged();
    }
}

void UnwrapTool::SetPackingWidth(float fWidth)
{
    if (Store(m_fPackingWidth, fWidth)) {
        // The field keeps world units and only the unwrapper sees millimetres. If a world unit is
        // 10 mm, a width of 20 is stored as 20 and passed on as 200.
        m_pUnwrapper->SetWidth(ToMillimeters(fWidth));
        NotifyParametersChanged();
    }
}

void UnwrapTool::SetPackingHeight(float fHeight)
{
    if (Store(m_fPackingHeight, fHeight)) {
        m_pUnwrapper->SetHeight(ToMillimeters(fHeight));
        NotifyParametersChanged();
    }
}

void UnwrapTool::SetPackingBorder(float fBorder)
{
    if (Store(m_fPackingBorder, fBorder)) {
        m_pUnwrapper->SetBorder(ToMillimeters(fBorder));
        NotifyParametersChanged();
    }
}

bool UnwrapTool::CommitIfChanged()
{
    ToolParameterSet& set = *GetParameterSet();
    if (!set.HasValueChangedSinceSnapshot()) {
        return false;
    }
    // The guard below is pushed only if ending the change succeeded, so a call with nothing to
    // record leaves no empty step.
    if (!set.EndValuesChange()) {
        return false;
    }
    PushInteractionGuard();
    return true;
}

void UnwrapTool::CommitParameterChanges()
{
    // While the tool is not in the updated state the change stays pending, and a later Update can
    // commit it.
    if (IsUpdated()) {
        CommitIfChanged();
    }
}

void UnwrapTool::ResetParameters()
{
    if (!IsActive()) {
        return;
    }
    // One edit is opened for all six values and one notification follows, so the reset is a single
    // change rather than six.
    BeginParameterEdit();
    ResetToolParameters();
    NotifyParametersChanged();
}

void UnwrapTool::ResetToolParameters()
{
    // The fields are written directly, because the setters do nothing while the tool is inactive
    // or the value is the same, and would notify one by one.
    m_nElementMode = 1;
    m_nAlgorithm = 0;
    m_nPackingMode = 2;
    if (m_pUnwrapper == nullptr) {
        return;
    }
    m_pUnwrapper->Reset();
    m_pUnwrapper->SetElementMode(m_nElementMode);
    m_pUnwrapper->SetAlgorithm(m_nAlgorithm);
    m_pUnwrapper->SetPackingMode(m_nPackingMode);
    // The packing sizes come from the unwrapper after its Reset, converted from millimetres, so
    // its defaults are defined in one place. Without an unwrapper the early return above leaves
    // the three fields as they were.
    m_fPackingBorder = ToWorld(m_pUnwrapper->GetBorder());
    m_fPackingWidth = ToWorld(m_pUnwrapper->GetWidth());
    m_fPackingHeight = ToWorld(m_pUnwrapper->GetHeight());
}

void UnwrapTool::NotifyParametersChanged()
{
    // A change is asked for: the unwrap is computed again, even after a stop.
    m_bStoppedByUser = false;
    ToolShell::NotifyParametersChanged(*this, m_UnwrapChangedSignal, kGroup);
}

void UnwrapTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<ActivationChangedHistoryNode>("UnwrapTool", bActivated); });
}

// ---- Builder -------------------------------------------------------------------------------

UnwrapToolBuilder::UnwrapToolBuilder() : ShellToolBuilder(UnwrapTool::TypeID) {}

std::shared_ptr<Tool> UnwrapToolBuilder::MakeTool() { return std::make_shared<UnwrapTool>(); }

void UnwrapToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The static cast holds because MakeTool makes an UnwrapTool. The list must not be empty; a
    // first object that is no mesh becomes null, which SetTarget ignores, leaving the tool without
    // an unwrapper.
    static_cast<UnwrapTool&>(tool).SetTarget(std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

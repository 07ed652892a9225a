/*
 * Lets the user choose settings for each inner surface of a mesh and builds a new scene object
 * from the result. The settings live in the operator, keyed by surface, and the tool's parameters
 * are a window onto the surface picked at the moment. Changing a setting marks the result out of
 * date, and the next GetResult, at the latest before rendering, computes it again. Activate
 * creates the operator, so the target has to be set before it. Accepting asks for a valid result
 * first, and Apply then adds the new object.
 */
#include "CreationTools/CreateInteriorSurfaceTool.h"

#include "Core/ToolManager.h"
#include "Core/ToolShell.h"
#include "Core/ToolStateChange.h"
#include "CreationTools/DerivedObjectSteps.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "mesh/surface/GSurface.h"

namespace fc {

namespace {

// A pick of the current surface, undone by picking the old one again.
class CurrentSurfaceChange : public ToolStateChange
{
public:
    CurrentSurfaceChange(int nOld, int nNew) : m_nOld(nOld), m_nNew(nNew) {}
    bool Apply(const std::shared_ptr<Tool>& pTool) override { return Set(pTool, m_nNew); }
    bool Revert(const std::shared_ptr<Tool>& pTool) override { return Set(pTool, m_nOld); }
    std::string Describe() const override { return "[CreateInteriorSurfaceTool - CurrentSurfaceChanged]"; }

private:
    // Shared by both directions. A null tool or one of another class fails the cast and gives
    // false.
    static bool Set(const std::shared_ptr<Tool>& pTool, int nIndex)
    {
        const auto pInterior = std::dynamic_pointer_cast<CreateInteriorSurfaceTool>(pTool);
        if (pInterior == nullptr) {
            return false;
        }
        // SetCurrentSurfaceIndex would record a further change while the history is replaying this
        // one, so the restoring call is used.
        pInterior->RestoreCurrentSurfaceIndex(nIndex);
        return true;
    }

    int m_nOld;
    int m_nNew;
};

}  // namespace

CreateInteriorSurfaceTool::CreateInteriorSurfaceTool() { RegisterParameters(); }

// Ends the hold on the target if Shutdown has not done so already.
CreateInteriorSurfaceTool::~CreateInteriorSurfaceTool() { ReleaseTarget(); }

// The parameters store no values: each reads and writes through the tool, so what a panel or a
// snapshot sees depends on the surface that is current at that time. Without one they read 0 or
// false, and writing does nothing. The callbacks capture this and are valid only as long as the
// tool lives.
void CreateInteriorSurfaceTool::RegisterParameters()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddIntParameter(ToolIntParameter(
        CreateInteriorSurfaceTool::kMode, [this] { return GetMode(); }, [this](int n) { SetMode(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        CreateInteriorSurfaceTool::kRemesh, [this] { return GetRemesh(); }, [this](bool b) { SetRemesh(b); }));
    set.AddIntParameter(ToolIntParameter(
        CreateInteriorSurfaceTool::kRefineIters, [this] { return GetRefineIters(); },
        [this](int n) { SetRefineIters(n); }));
    set.AddBooleanParameter(ToolBooleanParameter(
        CreateInteriorSurfaceTool::kProjectToFlat, [this] { return GetProjectToFlat(); },
        [this](bool b) { SetProjectToFlat(b); }));
    set.AddFloatParameter(ToolFloatParameter(
        CreateInteriorSurfaceTool::kPostSmoothAlpha, [this] { return GetPostSmoothAlpha(); },
        [this](float f) { SetPostSmoothAlpha(f); }));
    set.AddFloatParameter(ToolFloatParameter(
        CreateInteriorSurfaceTool::kOffsetDistance, [this] { return GetOffsetDistance(); },
        [this](float f) { SetOffsetDistance(f); }));
    // A second view of the same stored distance in world units; a change through either parameter
    // shows in both.
    set.AddFloatParameter(ToolFloatParameter(
        CreateInteriorSurfaceTool::kOffsetDistanceWorld, [this] { return GetOffsetDistanceWorld(); },
        [this](float f) { SetOffsetDistanceWorld(f); }));
    ToolShell::AddGroup(
        *this, ParameterGroup, [this] { OnStateCheckpoint(); }, [this] { OnResetToDefaults(); });
}

int CreateInteriorSurfaceTool::GetType() const { return TypeID; }

std::string CreateInteriorSurfaceTool::GetTypeName() const { return "GenerateComplex"; }

bool CreateInteriorSurfaceTool::Activate()
{
    Tool::Activate();
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The length of one millimetre in scene units; without a manager the two units count as equal.
    const float fMillimeter = pManager != nullptr ? pManager->MillimetersToScene(1.0f) : 1.0f;
    m_pOperator = std::make_shared<xgm::CreateInteriorSurface>();
    // The operator gets a bare pointer to the surface, or null without a target.
    m_pOperator->Initialize(m_pTarget != nullptr ? m_pTarget->GetSurface().get() : nullptr, fMillimeter);
    // No surface is picked yet. As -1 differs from index 0, a first pick of surface 0 is not taken
    // for a repeat.
    m_nCurrentSurfaceIndex = -1;
    return true;
}

void CreateInteriorSurfaceTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseTarget();
}

int CreateInteriorSurfaceTool::GetAcceptAction()
{
    // May run the computation if the result is out of date, so accepting can take a while.
    if (GetResult() == nullptr) {
        ReportFatalError(ErrorNoResult);
        return ToolActionCancelAll;
    }
    return ToolActionApply;
}

int CreateInteriorSurfaceTool::GetCancelAction() { return ToolActionClose; }

// Nothing to do here: the setters mark the result out of date and GetResult recomputes it.
void CreateInteriorSurfaceTool::ApplyAsyncParameterChange(bool) {}

void CreateInteriorSurfaceTool::Apply()
{
    const std::shared_ptr<xgm::GSurface> pComplex =
        m_pOperator != nullptr ? m_pOperator->MakeResultSurface() : nullptr;
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    // Tested before the scene is touched, so a missing part leaves visibility and selection as
    // they were.
    if (pComplex == nullptr || pScene == nullptr || m_pTarget == nullptr) {
        return;
    }
    auto pObject = std::make_shared<NonManifoldMeshSO>();
    // Has to come before the new object is added, because adding it changes the selection this
    // call works on.
    DerivedObjectSteps::ToggleSelectionVisibility(*pScene);
    // The new object is the one selected: with the source hidden, an empty
    // selection would leave the user nothing to export or edit.
    DerivedObjectSteps::AddDerivedObject(*pManager, *pScene, *m_pTarget, pObject, pComplex, L" (complex)", true,
                                         false);
    PushInteractionGuard();
}

void CreateInteriorSurfaceTool::SetTargetObject(const std::shared_ptr<MeshSO>& pTarget)
{
    // The old target is let go before the new one is stored, since ReleaseTarget works on
    // m_pTarget. Passing the same object again pops and pushes its owner once.
    ReleaseTarget();
    m_pTarget = pTarget;
    if (m_pTarget != nullptr) {
        m_pTarget->PushOwner(this);
        m_bHoldsTarget = true;
    }
}

void CreateInteriorSurfaceTool::ReleaseTarget()
{
    // The flag pairs each PushOwner with one PopOwner: when Shutdown and later the destructor both
    // call this, the second call does nothing. m_pTarget itself stays set.
    if (m_bHoldsTarget && m_pTarget != nullptr) {
        m_pTarget->PopOwner();
    }
    m_bHoldsTarget = false;
}

// ---- parameters of the current surface ---------------------------------------------------------

CreateInteriorSurfaceTool::SurfaceKey CreateInteriorSurfaceTool::CurrentKey() const
{
    // The operator's own selection decides which surface is meant, not m_nCurrentSurfaceIndex;
    // RestoreCurrentSurfaceIndex sets both together.
    return m_pOperator != nullptr ? m_pOperator->GetSelectedBoundary() : SurfaceKey();
}

bool CreateInteriorSurfaceTool::HasCurrentSurface() const
{
    // The validity of the key matters as well: an active tool with an operator still has no
    // current surface until a valid boundary is selected.
    return IsActive() && m_pOperator != nullptr && CurrentKey().IsValid();
}

int CreateInteriorSurfaceTool::GetCurrentMode() const
{
    return HasCurrentSurface() ? m_pOperator->GetSurfaceType(CurrentKey()) : 0;
}

// Common body of the setters that take a getter and setter pair of the operator. The two member
// pointers must belong to the same option, otherwise the comparison looks at one value and the
// store changes another. The comparison is exact, also for floats: setting 0.5 where 0.5 is stored
// returns before any snapshot is opened or result discarded, while the slightest difference counts
// as an edit.
template <class T>
void CreateInteriorSurfaceTool::SetOption(T (xgm::CreateInteriorSurface::*get)(const SurfaceKey&) const,
                                          void (xgm::CreateInteriorSurface::*set)(const SurfaceKey&, T), T value)
{
    if (!HasCurrentSurface()) {
        return;
    }
    const SurfaceKey key = CurrentKey();
    if (((*m_pOperator).*get)(key) == value) {
        return;
    }
    // Opens the snapshot while the operator still holds the old value; after the store it would
    // contain the new one and no difference would be found.
    BeginParameterEdit();
    ((*m_pOperator).*set)(key, value);
    // Comes before the notification, so that a listener asking for the result does not get the
    // outdated one.
    MarkOutOfDate();
    NotifyParametersChanged();
}

int CreateInteriorSurfaceTool::GetMode() const { return GetCurrentMode(); }

void CreateInteriorSurfaceTool::SetMode(int nMode)
{
    if (!HasCurrentSurface()) {
        return;
    }
    m_pOperator->SetSurfaceType(CurrentKey(), nMode);
    MarkOutOfDate();
    NotifyParametersChanged();
}

bool CreateInteriorSurfaceTool::GetRemesh() const
{
    return HasCurrentSurface() && m_pOperator->GetRemesh(CurrentKey());
}

void CreateInteriorSurfaceTool::SetRemesh(bool bRemesh)
{
    SetOption(&xgm::CreateInteriorSurface::GetRemesh, &xgm::CreateInteriorSurface::SetRemesh, bRemesh);
}

int CreateInteriorSurfaceTool::GetRefineIters() const
{
    return HasCurrentSurface() ? m_pOperator->GetRefineIterations(CurrentKey()) : 0;
}

void CreateInteriorSurfaceTool::SetRefineIters(int nIterations)
{
    SetOption(&xgm::CreateInteriorSurface::GetRefineIterations, &xgm::CreateInteriorSurface::SetRefineIterations,
              nIterations);
}

bool CreateInteriorSurfaceTool::GetProjectToFlat() const
{
    return HasCurrentSurface() && m_pOperator->GetProjectToFlat(CurrentKey());
}

void CreateInteriorSurfaceTool::SetProjectToFlat(bool bProject)
{
    SetOption(&xgm::CreateInteriorSurface::GetProjectToFlat, &xgm::CreateInteriorSurface::SetProjectToFlat, bProject);
}

float CreateInteriorSurfaceTool::GetPostSmoothAlpha() const
{
    return HasCurrentSurface() ? m_pOperator->GetPostSmoothAlpha(CurrentKey()) : 0.0f;
}

void CreateInteriorSurfaceTool::SetPostSmoothAlpha(float fAlpha)
{
    SetOption(&xgm::CreateInteriorSurface::GetPostSmoothAlpha, &xgm::CreateInteriorSurface::SetPostSmoothAlpha,
              fAlpha);
}

float CreateInteriorSurfaceTool::GetOffsetDistance() const
{
    return HasCurrentSurface() ? m_pOperator->GetOffsetDistance(CurrentKey()) : 0.0f;
}

void CreateInteriorSurfaceTool::SetOffsetDistance(float fDistance)
{
    SetOption(&xgm::CreateInteriorSurface::GetOffsetDistance, &xgm::CreateInteriorSurface::SetOffsetDistance,
              fDistance);
}

float CreateInteriorSurfaceTool::GetOffsetDistanceWorld() const
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const float fDistance = GetOffsetDistance();
    return pManager != nullptr ? pManager->SceneToWorld(fDistance) : fDistance;
}

void CreateInteriorSurfaceTool::SetOffsetDistanceWorld(float fDistance)
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    // The conversion comes first, so SetOption compares and stores scene units. If one scene unit
    // were 10 world units, 25 would be stored as 2.5 and read back as 25.
    SetOffsetDistance(pManager != nullptr ? pManager->WorldToScene(fDistance) : fDistance);
}

int CreateInteriorSurfaceTool::GetCurrentSurfaceIndex() const { return m_nCurrentSurfaceIndex; }

void CreateInteriorSurfaceTool::SetCurrentSurfaceIndex(int nIndex)
{
    // Picking the current surface again must not close an open edit or add an undo step.
    if (!IsActive() || m_pOperator == nullptr || nIndex == m_nCurrentSurfaceIndex) {
        return;
    }
    // An edit of the old surface still open is closed first. The parameters
    // read the current surface, so a snapshot taken before the switch would
    // record the switch itself as a change of values, and undoing it would
    // write the old surface's values (or zeros) into the new one: the
    // snapshot BeginParameterEdit opens is dropped once the switch is made.
    ToolShell::OnStateCheckpoint(*this);
    BeginParameterEdit();
    // Read before the next call overwrites it. A first pick of surface 2 records -1 as old and 2
    // as new, so undo returns to the state without a pick.
    const int nOld = m_nCurrentSurfaceIndex;
    RestoreCurrentSurfaceIndex(nIndex);
    GetParameterSet()->DiscardValuesChange();
    // The pick itself is one undo step, so that undoing an earlier edit
    // finds the surface it was made on current again.
    if (GetToolManager() != nullptr) {
        PushToolStateChange(std::make_shared<CurrentSurfaceChange>(nOld, nIndex), true);
    }
}

// Switches the surface without recording anything, for undo and redo as well as for the recorded
// pick above. It does not ask whether the tool is active.
void CreateInteriorSurfaceTool::RestoreCurrentSurfaceIndex(int nIndex)
{
    if (m_pOperator == nullptr) {
        return;
    }
    m_nCurrentSurfaceIndex = nIndex;
    // The boundary must be selected before the notification, because listeners that read the
    // parameters then get the values of the new surface.
    m_pOperator->SetSelectedBoundary(m_pOperator->GetBoundaryID(nIndex));
    NotifyParametersChanged();
}

void CreateInteriorSurfaceTool::OnStateCheckpoint() { ToolShell::OnStateCheckpoint(*this); }

void CreateInteriorSurfaceTool::OnResetToDefaults()
{
    ToolShell::ResetToDefaults(
        *this, [] {}, [this] { NotifyParametersChanged(); });
}

void CreateInteriorSurfaceTool::NotifyParametersChanged()
{
    // Performs the last two steps of ToolShell::NotifyParametersChanged in the same order, without
    // emitting a signal of a group.
    GetParameterSet()->NotifyGroupChanged(ParameterGroup);
    NotifyListeners();
}

void CreateInteriorSurfaceTool::MarkOutOfDate()
{
    // Both calls are needed: GetResult does not compute while the aborted mark is set, so after a
    // cancelled run invalidating alone would never start a new one. Callers must have made sure
    // that the operator exists.
    m_pOperator->Invalidate();
    m_pOperator->ClearAborted();
}

// ---- surfaces ------------------------------------------------------------------------------------

const CreateInteriorSurfaceTool::SurfaceMap* CreateInteriorSurfaceTool::GetResult()
{
    if (m_pOperator == nullptr) {
        return nullptr;
    }
    // The aborted mark keeps a cancelled computation from starting again at every PreRenderUpdate;
    // it stays until a setting changes.
    if (!m_pOperator->IsValid() && !m_pOperator->IsAborted()) {
        xgm::CreateInteriorSurface* pOperator = m_pOperator.get();
        ToolShell::ComputeOnDemand(*this, [pOperator] { return pOperator->Compute(nullptr); });
    }
    // The answer of the run is not used; the operator's own state decides. A failed or cancelled
    // run therefore gives null.
    return m_pOperator->IsValid() ? m_pOperator->GetSurfaces(nullptr) : nullptr;
}

const CreateInteriorSurfaceTool::SurfaceMap* CreateInteriorSurfaceTool::GetPreview() const
{
    // Starts no computation, unlike GetResult, so it can be called from const code and may give
    // null.
    return m_pOperator != nullptr ? m_pOperator->GetComputedSurfaces() : nullptr;
}

void CreateInteriorSurfaceTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    // Called for its effect: the surfaces are up to date before drawing, and the returned map is
    // not needed.
    GetResult();
}

const CreateInteriorSurfaceTool::SurfaceMap* CreateInteriorSurfaceTool::AutoGenerate()
{
    if (!IsActive() || m_pOperator == nullptr) {
        return nullptr;
    }
    // The operator makes its choices first; only then is the old result dropped, the panels told
    // and the new result computed. The returned map is null when that computation fails or is
    // cancelled.
    m_pOperator->AutoGenerate();
    MarkOutOfDate();
    NotifyParametersChanged();
    return GetResult();
}

int CreateInteriorSurfaceTool::GetSurfaceMode(const SurfaceKey& key) const
{
    return m_pOperator != nullptr ? m_pOperator->GetSurfaceType(key) : 0;
}

int CreateInteriorSurfaceTool::GetSurfaceIndex(const SurfaceKey& key) const
{
    // Without an operator the answer is -1, the same number that stands for no pick.
    return m_pOperator != nullptr ? m_pOperator->GetBoundaryIndex(key) : -1;
}

void CreateInteriorSurfaceTool::SetSurfaceMode(const SurfaceKey& key, int nMode)
{
    // Works on the surface of the given key, which need not be the current one. An unchanged mode
    // keeps the computed result.
    if (m_pOperator == nullptr || m_pOperator->GetSurfaceType(key) == nMode) {
        return;
    }
    m_pOperator->SetSurfaceType(key, nMode);
    MarkOutOfDate();
    NotifyParametersChanged();
}

void CreateInteriorSurfaceTool::SetSurfaceModes(const std::map<SurfaceKey, int>& modes)
{
    if (m_pOperator == nullptr) {
        return;
    }
    // All modes are stored before the result is marked and listeners are told, so a map of ten
    // surfaces causes one notification and not ten.
    for (const auto& entry : modes) {
        m_pOperator->SetSurfaceType(entry.first, entry.second);
    }
    MarkOutOfDate();
    NotifyParametersChanged();
}

// ---- builder -------------------------------------------------------------------------------------

CreateInteriorSurfaceToolBuilder::CreateInteriorSurfaceToolBuilder() : ShellToolBuilder(CreateInteriorSurfaceTool::TypeID)
{
}

std::shared_ptr<Tool> CreateInteriorSurfaceToolBuilder::MakeTool() { return std::make_shared<CreateInteriorSurfaceTool>(); }

void CreateInteriorSurfaceToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The static cast holds because MakeTool creates exactly this class. Only the first object is
    // used; an empty list or a first object that is no MeshSO gives a null target, which
    // SetTargetObject and Activate accept.
    static_cast<CreateInteriorSurfaceTool&>(tool).SetTargetObject(
        vTargets.empty() ? nullptr : std::dynamic_pointer_cast<MeshSO>(vTargets.front()));
}

}  // namespace fc

/*
 * Runs an interactive front end over a PatchUnifier. The builder hands over mesh objects through
 * AddObject, Activate passes them to the unifier and computes the first targets, and each Iterate
 * then runs one full step and signals the change. The objects stay marked as owned by the tool
 * until ReleaseObjects, reached from Shutdown or the destructor. Steps leave no history of their
 * own: the nodes pushed here only mark activation and parameter changes.
 */
#include "tools/UnifyPatchesTool.h"

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/HistoryNode.h"
#include "Core/MeshToolsAssert.h"
#include "Core/ToolShell.h"
#include "SceneGraph/MeshSO.h"
#include "tools/PatchUnifier.h"

namespace fc {

namespace {

// How far one step moves a vertex toward its target.
constexpr float kStepFraction = 0.1f;

/// "[UnifyPatchesTool - ActivationChanged (Activated)]" / "(Deactivated)".
class UnifyPatchesActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    explicit UnifyPatchesActivationChangedHistoryNode(bool bActivated)
        : ActivationChangedHistoryNode("UnifyPatchesTool", bActivated)
    {
    }
};

/// "[UnifyPatchesTool - ParamsChanged]": marks a step and restores nothing;
/// its type is 0 (an interaction guard) or 1.
class UnifyPatchesParamsChangedHistoryNode : public ToolHistoryNode
{
public:
    explicit UnifyPatchesParamsChangedHistoryNode(int32_t nType) : m_nType(nType) {}
    int32_t GetType() const override { return m_nType; }
    std::string Describe() const override { return "[UnifyPatchesTool - ParamsChanged]"; }
    void Apply(const std::shared_ptr<Tool>& pTool, bool) override
    {
        // Replaying the node only checks that it reached a tool of the right class; the direction
        // flag is ignored.
        fcASSERT_AS(std::dynamic_pointer_cast<UnifyPatchesTool>(pTool) != nullptr, "pTool");
    }

private:
    int32_t m_nType;
};

}  // namespace

UnifyPatchesTool::UnifyPatchesTool() : m_pUnifier(std::make_unique<PatchUnifier>()) {}

// Covers a tool destroyed without Shutdown. After Shutdown the flag is already false, so no owner
// entry is popped twice.
UnifyPatchesTool::~UnifyPatchesTool() { ReleaseObjects(); }

int UnifyPatchesTool::GetType() const { return TypeID; }

std::string UnifyPatchesTool::GetTypeName() const { return "UnifyPatches"; }

bool UnifyPatchesTool::Activate()
{
    Tool::Activate();
    PushActivationChange(true);
    // The unifier learns of objects only here, so one added after activation takes no part in the
    // steps.
    for (const std::shared_ptr<MeshSO>& pObject : m_vObjects) {
        m_pUnifier->AddObject(pObject);
    }
    m_pUnifier->ComputeTargets(true, true, true);
    return true;
}

bool UnifyPatchesTool::Deactivate()
{
    Tool::Deactivate();
    PushActivationChange(false);
    return true;
}

void UnifyPatchesTool::Update()
{
    PushParamsChange(true);
    Tool::Update();
}

void UnifyPatchesTool::Shutdown()
{
    Tool::Shutdown();
    ReleaseObjects();
}

int UnifyPatchesTool::GetAcceptAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionApply;
}

int UnifyPatchesTool::GetCancelAction()
{
    FlushAsyncParameterChange(true);
    return ToolActionClose;
}

void UnifyPatchesTool::Apply() {}

void UnifyPatchesTool::ApplyAsyncParameterChange(bool bApply) { PushParamsChange(bApply); }

void UnifyPatchesTool::Iterate()
{
    // The previous step ended by removing overlaps after its last target computation, so targets
    // are computed afresh before anything moves.
    m_pUnifier->ComputeTargets(true, true, false);
    // With a fixed target, a vertex 1 unit away is 0.9 away after one step and 0.81 after two.
    m_pUnifier->MoveTowardTargets(kStepFraction);
    m_pUnifier->RemeshModified();
    m_pUnifier->ComputeTargets(true, false, true);
    m_pUnifier->RemoveOverlaps();
    // The lock yields null when no shared_ptr owns the tool; the step is still done, but nobody is
    // signalled.
    if (const std::shared_ptr<Tool> pSelf = weak_from_this().lock()) {
        m_ToolChangedSignal.Emit(pSelf);
    }
}

void UnifyPatchesTool::AddObject(const std::shared_ptr<MeshSO>& pObject)
{
    if (pObject == nullptr) {
        return;
    }
    pObject->PushOwner(this);
    m_bHoldsObjects = true;
    m_vObjects.push_back(pObject);
}

void UnifyPatchesTool::ReleaseObjects()
{
    if (m_bHoldsObjects) {
        // One pop per list entry matches the one push in AddObject, including for an object added
        // twice. The list itself is kept, so GetObjects still returns the objects afterwards.
        for (const std::shared_ptr<MeshSO>& pObject : m_vObjects) {
            pObject->PopOwner();
        }
    }
    m_bHoldsObjects = false;
}

void UnifyPatchesTool::PushActivationChange(bool bActivated)
{
    ToolShell::PushActivationChange(
        *this, [bActivated] { return std::make_shared<UnifyPatchesActivationChangedHistoryNode>(bActivated); });
}

void UnifyPatchesTool::PushParamsChange(bool bGuard)
{
    // Replaying history must not record new nodes, so nothing is pushed during undo or redo.
    if (!IsInUndoRedo()) {
        ForwardHistoryNode(std::make_shared<UnifyPatchesParamsChangedHistoryNode>(bGuard ? 0 : 1));
    }
}

UnifyPatchesToolBuilder::UnifyPatchesToolBuilder() : ShellToolBuilder(UnifyPatchesTool::TypeID) {}

std::shared_ptr<Tool> UnifyPatchesToolBuilder::MakeTool() { return std::make_shared<UnifyPatchesTool>(); }

void UnifyPatchesToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    auto& unify = static_cast<UnifyPatchesTool&>(tool);
    for (const std::shared_ptr<SceneObject>& pTarget : vTargets) {
        // A target that is not a mesh casts to null, which AddObject drops.
        unify.AddObject(std::dynamic_pointer_cast<MeshSO>(pTarget));
    }
}

}  // namespace fc

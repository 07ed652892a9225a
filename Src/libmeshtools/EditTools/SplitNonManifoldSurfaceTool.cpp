/*
 * Runs a split operator over one object's surface and turns the resulting pieces into scene
 * objects. The builder binds the manager and the target first, then activation creates the
 * operator; before that, both piece getters answer with an empty list. The render update and Apply
 * share this one operator, so the preview and the result come from the same split. Apply needs
 * both a scene and a target and otherwise leaves everything as it was.
 */
#include "EditTools/SplitNonManifoldSurfaceTool.h"

#include <utility>

#include "Core/ActionHistory.h"
#include "Core/HistoryNode.h"
#include "Core/ToolManager.h"
#include "EditTools/ObjectSplitSteps.h"
#include "Operators/SplitNonManifoldSurface.h"
#include "SceneGraph/MeshSO.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneHistoryNodes.h"

namespace fc {

namespace {

// The visibility the selection had before and after the toggle, by object ID.
class SplitVisibilityChangedNode : public SceneHistoryNode
{
public:
    // Objects are named by ID and not by pointer, so the node keeps no object alive and replay
    // looks each one up afresh.
    struct Entry
    {
        int32_t nID;
        bool bBefore;
        bool bAfter;
    };
    explicit SplitVisibilityChangedNode(std::vector<Entry> vEntries) : m_vEntries(std::move(vEntries)) {}
    std::string Describe() const override { return "[SplitNonManifoldSurfaceTool - Visibility Changed]"; }
    void Apply(const std::shared_ptr<Scene>& pScene, bool bRedo) override
    {
        for (const Entry& entry : m_vEntries) {
            // An ID the scene no longer knows is skipped, and the remaining entries are still
            // applied.
            if (const std::shared_ptr<SceneObject> pObject = pScene->FindObjectByID(entry.nID)) {
                // The stored state is set outright instead of toggled, so the current visibility
                // does not matter: an entry {5, true, false} hides object 5 on redo and shows it
                // on undo.
                pObject->SetVisible(bRedo ? entry.bAfter : entry.bBefore);
            }
        }
    }

private:
    std::vector<Entry> m_vEntries;
};

}  // namespace

const std::vector<std::shared_ptr<xgm::GSurface>>& SplitNonManifoldSurfaceTool::GetPieces()
{
    // The function returns a reference, so the case without an operator needs a list that outlives
    // the call.
    static const std::vector<std::shared_ptr<xgm::GSurface>> s_None;
    return m_pSplitter != nullptr ? m_pSplitter->GetPieces() : s_None;
}

const std::vector<std::shared_ptr<xgm::GSurface>>& SplitNonManifoldSurfaceTool::GetPreviewPieces() const
{
    static const std::vector<std::shared_ptr<xgm::GSurface>> s_None;
    // Reads only what Compute has already produced, which is why this getter can be const and
    // never starts a split.
    return m_pSplitter != nullptr ? m_pSplitter->GetComputedPieces() : s_None;
}

void SplitNonManifoldSurfaceTool::PreRenderUpdate()
{
    Tool::PreRenderUpdate();
    // The operator is null until Activate has run. This call fills the list that GetPreviewPieces
    // returns.
    if (m_pSplitter != nullptr) {
        m_pSplitter->Compute();
    }
}

SplitNonManifoldSurfaceTool::SplitNonManifoldSurfaceTool()
{
    ToolParameterSet& set = *GetParameterSet();
    set.AddGroup(ParameterGroup);
    // The lambdas capture this and make virtual calls when invoked, so a subclass override is
    // reached even though the handlers are registered in this constructor.
    set.SetGroupHandlers(
        ParameterGroup, [this] { NotifyPotentialStateCheckpoint(); }, [this] { ResetToDefaults(); });
}

SplitNonManifoldSurfaceTool::~SplitNonManifoldSurfaceTool() = default;

int SplitNonManifoldSurfaceTool::GetType() const { return TypeID; }

std::string SplitNonManifoldSurfaceTool::GetTypeName() const { return "Split non-manifold surface"; }

bool SplitNonManifoldSurfaceTool::Activate()
{
    Tool::Activate();
    // A new operator for each activation drops the pieces of an earlier one. Without a target it
    // exists but has no surface set.
    m_pSplitter = std::make_shared<xgm::SplitNonManifoldSurface>();
    if (m_pTargetSO != nullptr) {
        m_pSplitter->SetSurface(m_pTargetSO->GetSurface().get());
    }
    return true;
}

void SplitNonManifoldSurfaceTool::Shutdown()
{
    Tool::Shutdown();
    // The flag pairs this pop with the push in SetTarget, and clearing it makes a second Shutdown
    // pop nothing. The target pointer is kept, so GetSourceSO still answers afterwards.
    if (m_pTargetSO != nullptr && m_bOwnerPushed) {
        m_pTargetSO->PopOwner();
        m_bOwnerPushed = false;
    }
}

int SplitNonManifoldSurfaceTool::GetAcceptAction() { return ToolActionApply; }

int SplitNonManifoldSurfaceTool::GetCancelAction() { return ToolActionClose; }

void SplitNonManifoldSurfaceTool::SetTarget(const std::shared_ptr<MeshSO>& pTarget)
{
    // A null target is ignored, and one bound earlier stays in place.
    if (pTarget == nullptr) {
        return;
    }
    pTarget->PushOwner(this);
    m_bOwnerPushed = true;
    m_pTargetSO = pTarget;
}

void SplitNonManifoldSurfaceTool::Apply()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pScene == nullptr || m_pTargetSO == nullptr) {
        return;
    }
    // pManager needs no test of its own here: a non-null pScene can only have come from a non-null
    // manager.
    const std::shared_ptr<ActionHistory> pHistory = pManager->GetActionHistory();

    // The toggle records nothing itself: its node lets undo show the target again.
    std::vector<SplitVisibilityChangedNode::Entry> vVisibility;
    // Has to run before the toggle, while the old visibility can still be read. The false is only
    // a filler that the loop after the toggle overwrites.
    for (const std::shared_ptr<SceneObject>& pObject : pScene->GetSelection()) {
        vVisibility.push_back({pObject->GetID(), pObject->IsVisible(), false});
    }
    pScene->ToggleSelectionVisibility();
    // The new state is read back from the scene instead of being taken as the opposite of bBefore,
    // so redo restores what the toggle really did. An object that is no longer found is recorded
    // as hidden.
    for (SplitVisibilityChangedNode::Entry& entry : vVisibility) {
        const std::shared_ptr<SceneObject> pObject = pScene->FindObjectByID(entry.nID);
        entry.bAfter = pObject != nullptr && pObject->IsVisible();
    }
    // An empty selection pushes no node. The entries are moved into the node, so vVisibility must
    // not be read after this.
    if (pHistory != nullptr && !vVisibility.empty()) {
        pHistory->PushActionNode(std::make_shared<ActionHistoryNode>(
            SceneAction, std::make_shared<SplitVisibilityChangedNode>(std::move(vVisibility))));
    }
    pScene->ClearSelection();

    // This may be where the split happens, if no render update came first. The reference can point
    // into the operator's own list, so m_pSplitter must not be replaced while the loop runs.
    const std::vector<std::shared_ptr<xgm::GSurface>>& vPieces = GetPieces();
    const std::wstring sName = m_pTargetSO->GetName();
    for (size_t i = 0; i < vPieces.size(); ++i) {
        auto pObject = std::make_shared<MeshSO>();
        pObject->SetSurface(vPieces[i]);
        PutFrameAtBoundsCentre(*pObject);
        pObject->SetFileTransform(pScene->GetSceneTransform(), false);
        pObject->SetFilename(m_pTargetSO->GetFilename());
        pScene->AddSceneObject(pObject, false);
        pManager->AddNewObjectID(pObject);
        pScene->SelectObject(pObject, false, true);
        // Numbering starts at 0: three pieces of "Part" ask for "Part (split 0)", "Part (split 1)"
        // and "Part (split 2)" before the scene makes the names unique.
        const std::wstring sPieceName = sName + L" (split " + std::to_wstring(i) + L")";
        pScene->SetObjectName(pObject, pScene->MakeUniqueName(sPieceName), false);
    }
    if (pHistory != nullptr) {
        pHistory->PushInteractionGuard();
    }
}

bool SplitNonManifoldSurfaceToolBuilder::CanBuild(const ToolSelectionSummary& s)
{
    using S = ToolSelectionSummary;
    // Both counts are needed, since nonManifoldCount == 1 alone would also accept such a mesh
    // selected together with other objects.
    return s.selectedCount == 1 && s.nonManifoldCount == 1 && (s.stateFlags & S::ToolActive) == 0 &&
           (s.stateFlags & S::HasSelection) == 0;
}

void SplitNonManifoldSurfaceToolBuilder::Build(std::shared_ptr<Tool>& pTool,
                                               const std::shared_ptr<ToolManager>& pManager,
                                               const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    // Cleared first, so that each early return hands the caller a null tool and not whatever the
    // pointer held before.
    pTool.reset();
    if (vSelected.size() != 1) {
        return;
    }
    // CanBuild sees only counts and flags, so the type is tested here on the object itself.
    const auto pObject = std::dynamic_pointer_cast<NonManifoldMeshSO>(vSelected.front());
    if (pObject == nullptr) {
        return;
    }
    auto pSplit = std::make_shared<SplitNonManifoldSurfaceTool>();
    pSplit->SetToolManager(pManager);
    pSplit->SetTarget(pObject);
    pTool = pSplit;
}

}  // namespace fc

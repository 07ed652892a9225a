/*
 * Clones each target into the scene in two passes. The first pass adds, registers and names one
 * copy per target, filling a map from source to copy; the second uses that map to hang copied
 * pivots on the copies of the objects their sources were linked to. Names are worked out against
 * the live scene, so each copy has to be added and named before the next one is named.
 */
#include "EditTools/DuplicateSOTool.h"

#include <map>
#include <utility>

#include "Core/ToolManager.h"
#include "EditTools/CombineTool.h"
#include "SceneGraph/PivotSO.h"
#include "SceneGraph/Scene.h"

namespace fc {

int DuplicateSOTool::GetType() const { return TypeID; }

std::string DuplicateSOTool::GetTypeName() const { return "DuplicateSO"; }

// Traced for the word "copy": "X" with no "X (copy" in the scene returns "X (copy)". Once that is
// taken, the cut is 2, the stem "X" and the first candidate "X (copy 1)". "X (copy 3)" also has
// its cut at 2, so it counts again from 1 instead of nesting a second suffix.
std::wstring DuplicateSOTool::MakeCopyName(const Scene& scene, const std::wstring& sName, const std::wstring& sWord)
{
    // Step 1: a copy word already in the name, searched from the end.
    size_t nCut = sName.rfind(L"(" + sWord);
    if (nCut == std::wstring::npos) {
        // Step 2: the plain word while no name carries it after this one.
        Scene::ObjectList vFound;
        scene.FindObjectsByNameSubstring(sName + L" (" + sWord, vFound);
        if (vFound.empty()) {
            return scene.MakeUniqueName(sName + L" (" + sWord + L")");
        }
        // Stands where the parenthesis would be after a space, so that dropping one character
        // below gives back the whole name.
        nCut = sName.size() + 1;
    }
    // Step 3: the first free number. The cut drops the space before the
    // parenthesis; a name that starts with it has no stem at all.
    const std::wstring sStem = nCut > 0 ? sName.substr(0, nCut - 1) : std::wstring();
    // A source named "(copy)" has an empty stem and becomes "(copy 1)", without a leading space.
    const std::wstring sOpen = sStem.empty() ? L"(" : L" (";
    std::wstring sCandidate;
    // Counting restarts at 1 on each call, so a number freed by a deleted or renamed object is
    // used again.
    for (unsigned u = 1;; ++u) {
        sCandidate = sStem + sOpen + sWord + L" " + std::to_wstring(u) + L")";
        if (scene.FindObjectByName(sCandidate) == nullptr) {
            break;
        }
    }
    // Step 4.
    return scene.MakeUniqueName(sCandidate);
}

void DuplicateSOTool::Apply()
{
    const std::shared_ptr<ToolManager> pManager = GetToolManager();
    const std::shared_ptr<Scene> pScene = pManager != nullptr ? pManager->GetScene() : nullptr;
    if (pScene == nullptr || GetTargets().empty()) {
        return;
    }
    const std::wstring sWord(m_sNameSuffix.begin(), m_sNameSuffix.end());
    // Cleared once, ahead of the loop; clearing per copy would leave just the last one selected.
    if (m_bSelectDuplicate) {
        pScene->ClearSelection();
    }
    std::map<const SceneObject*, std::shared_ptr<SceneObject>> copies;
    std::vector<std::pair<std::shared_ptr<PivotSO>, std::shared_ptr<PivotSO>>> vPivotPairs;
    for (const std::shared_ptr<SceneObject>& pSource : GetTargets()) {
        if (pSource == nullptr) {
            continue;
        }
        // A source that yields no clone is skipped and gets no map entry, so a pivot linked to it
        // finds no copy to follow.
        const std::shared_ptr<SceneObject> pCopy = pSource->Clone();
        if (pCopy == nullptr) {
            continue;
        }
        copies[pSource.get()] = pCopy;
        pScene->AddSceneObject(pCopy, m_bSelectDuplicate);
        pManager->AddNewObjectID(pCopy);
        pScene->SetObjectName(pCopy, MakeCopyName(*pScene, pSource->GetName(), sWord), false);
        const auto pSourcePivot = std::dynamic_pointer_cast<PivotSO>(pSource);
        if (pSourcePivot != nullptr && pSourcePivot->GetLinkedSO() != nullptr) {
            // Put off until the loop is done, because the linked object may come later in the
            // target list and have no copy yet.
            vPivotPairs.emplace_back(pSourcePivot, std::dynamic_pointer_cast<PivotSO>(pCopy));
        }
    }
    // Copied pivots follow the copies of the objects their sources follow.
    for (const auto& pair : vPivotPairs) {
        const auto it = copies.find(pair.first->GetLinkedSO().get());
        if (it == copies.end() || pair.second == nullptr) {
            continue;
        }
        if (const auto pParent = std::dynamic_pointer_cast<TransformableSceneObject>(it->second)) {
            pair.second->SetParentSO(pParent);
        }
    }
    PushInteractionGuard();
}

std::shared_ptr<ActivationChangedHistoryNode> DuplicateSOTool::MakeActivationNode(bool bActivated) const
{
    return std::make_shared<CombineActivationChangedHistoryNode>(bActivated);
}

DuplicateSOToolBuilder::DuplicateSOToolBuilder() : ShellToolBuilder(DuplicateSOTool::TypeID) {}

std::shared_ptr<Tool> DuplicateSOToolBuilder::MakeTool() { return std::make_shared<DuplicateSOTool>(); }

void DuplicateSOToolBuilder::BindTargets(Tool& tool, const ObjectList& vTargets)
{
    // The unchecked cast relies on the tool having come from MakeTool above.
    static_cast<DuplicateSOTool&>(tool).SetTargets(vTargets);
}

}  // namespace fc

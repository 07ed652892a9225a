/*
 * Applies one rule row, looked up once at construction, to every decision of the builder; derived
 * builders supply only MakeTool and BindTargets.
 */
#include "Core/ShellToolBuilder.h"

#include "Core/MeshToolsAssert.h"
#include "Core/Tool.h"
#include "Core/ToolBuilderRules.h"

namespace fc {

ShellToolBuilder::ShellToolBuilder(unsigned int nType) : m_nType(nType), m_pRule(ToolBuilderRules::Find(nType))
{
    fcASSERT(m_pRule != nullptr);
}

// Without a row this answers true although CanBuild answers false.
bool ShellToolBuilder::UsesAcceptCancel() { return m_pRule == nullptr || m_pRule->bUsesAcceptCancel; }

bool ShellToolBuilder::CanBuild(const ToolSelectionSummary& summary)
{
    return m_pRule != nullptr && m_pRule->canBuild(summary);
}

void ShellToolBuilder::Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
                             const std::vector<std::shared_ptr<SceneObject>>& vSelected)
{
    ObjectList vTargets;
    if (m_pRule == nullptr || !m_pRule->pickTargets(vSelected, vTargets)) {
        return;
    }
    std::shared_ptr<Tool> pNew = MakeTool();
    if (pNew == nullptr) {
        return;
    }
    // Set before BindTargets, so the tool can already reach its manager there. pTool is written
    // last: each early return leaves the caller's pointer as it was.
    pNew->SetToolManager(pManager);
    BindTargets(*pNew, vTargets);
    pTool = pNew;
}

}  // namespace fc

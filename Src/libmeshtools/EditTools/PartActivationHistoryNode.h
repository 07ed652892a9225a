#pragma once
// The activation node of a tool that places a library part: it keeps a copy
// of the part and its owner, so that a tool rebuilt by undo or redo gets the
// part back (the tool's SetPart) when the node is applied, in either
// direction. Type 1: it closes no interaction.

#include <memory>
#include <string>

#include "Core/HistoryNode.h"
#include "Parts/MeshPart.h"

namespace fc {

template <class ToolT>
class PartActivationHistoryNode : public ToolHistoryNode
{
public:
    PartActivationHistoryNode(const xgm::MeshPart& part, const std::shared_ptr<void>& pOwner, bool bActivated)
        : m_Part(part), m_pOwner(pOwner), m_bActivated(bActivated)
    {
    }
    int32_t GetType() const override { return 1; }
    void Apply(const std::shared_ptr<Tool>& pTool, bool) override
    {
        if (ToolT* pPartTool = dynamic_cast<ToolT*>(pTool.get())) {
            pPartTool->SetPart(m_Part, m_pOwner);
        }
    }

protected:
    /// "[<tool name> - ActivationChanged (Activated)]" or "(Deactivated)".
    std::string DescribeFor(const char* pToolName) const
    {
        return std::string("[") + pToolName + " - ActivationChanged (" + (m_bActivated ? "Activated" : "Deactivated") +
               ")]";
    }

private:
    xgm::MeshPart m_Part;
    std::shared_ptr<void> m_pOwner;
    bool m_bActivated;
};

}  // namespace fc

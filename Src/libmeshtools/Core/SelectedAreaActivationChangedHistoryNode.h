#pragma once
// The activation node of a tool that edits a selected area: besides the
// activation flag it keeps a copy of the tool's selected triangles, in
// ascending order. Applied (undo and redo alike) to a tool of its own tool
// class it gives that tool back those triangles; any other tool is left as
// it is.

#include <memory>
#include <set>
#include <vector>

#include "Core/ActivationChangedHistoryNode.h"

namespace fc {

template <class TTool>
class SelectedAreaActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    SelectedAreaActivationChangedHistoryNode(const char* pToolClass, bool bActivated,
                                             const std::set<int>& sTriangles)
        : ActivationChangedHistoryNode(pToolClass, bActivated), m_vTriangles(sTriangles.begin(), sTriangles.end())
    {
    }

    void Apply(const std::shared_ptr<Tool>& pTool, bool) override
    {
        if (const std::shared_ptr<TTool> pOwn = std::dynamic_pointer_cast<TTool>(pTool)) {
            pOwn->SetSelectedTriangles(std::set<int>(m_vTriangles.begin(), m_vTriangles.end()));
        }
    }

    const std::vector<int>& GetTriangles() const { return m_vTriangles; }

private:
    std::vector<int> m_vTriangles;
};

}  // namespace fc

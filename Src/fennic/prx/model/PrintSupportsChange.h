#pragma once
// One undoable change of the supports the print tool keeps for an object:
// undo puts the object's earlier supports (or none) back, redo the new ones.

#include <memory>
#include <string>

#include "Core/ToolStateChange.h"

namespace fc {
class IStorableElement;
class MeshSO;
}  // namespace fc
namespace xgm {
class GSurface;
}

namespace prx {

class PrintSupportsChange : public fc::ToolStateChange
{
public:
    struct Supports
    {
        std::shared_ptr<xgm::GSurface> pSurface;  ///< null: no supports
        std::shared_ptr<fc::IStorableElement> pGraph;
    };
    PrintSupportsChange(std::shared_ptr<fc::MeshSO> pObject, Supports before, Supports after);

    bool Apply(const std::shared_ptr<fc::Tool>& pTool) override;
    bool Revert(const std::shared_ptr<fc::Tool>& pTool) override;
    /// "[PrintSupportsChange]"
    std::string Describe() const override;

private:
    bool Put(const std::shared_ptr<fc::Tool>& pTool, const Supports& supports) const;

    std::shared_ptr<fc::MeshSO> m_pObject;
    Supports m_Before;
    Supports m_After;
};

}  // namespace prx

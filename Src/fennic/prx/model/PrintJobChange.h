#pragma once
// One repair, hollow/thicken or supports run's change of what the print tool
// keeps for its objects: each object's repaired, hollowed and thickened marks
// with their values, the surface kept from before its hollowing or
// thickening, and its supports. Undo puts each object's earlier state back,
// redo the later one; the objects' new surfaces are scene changes of their
// own in the same undo step. A saved placement is not part of it: the
// object keeps the one it has when the change is applied.

#include <memory>
#include <string>
#include <vector>

#include "Core/ToolStateChange.h"
#include "prx/model/PrintObjectStatus.h"
#include "prx/model/PrintSupportsChange.h"

namespace fc {
class MeshSO;
}
namespace xgm {
class GSurface;
}

namespace prx {

/// What a print run may change of one object in the print tool.
struct PrintObjectState
{
    PrintObjectStatus status;  ///< the marks and values; the saved placement is not used
    std::shared_ptr<xgm::GSurface> pKept;  ///< null: none kept
    PrintSupportsChange::Supports supports;

    bool operator==(const PrintObjectState& other) const;
    bool operator!=(const PrintObjectState& other) const { return !(*this == other); }
};

class PrintJobChange : public fc::ToolStateChange
{
public:
    /// Keeps the object's two states when they differ.
    void Add(std::shared_ptr<fc::MeshSO> pObject, PrintObjectState before, PrintObjectState after);
    bool IsEmpty() const { return m_vEntries.empty(); }

    bool Apply(const std::shared_ptr<fc::Tool>& pTool) override;
    bool Revert(const std::shared_ptr<fc::Tool>& pTool) override;
    /// "[PrintJobChange]"
    std::string Describe() const override;

private:
    struct Entry
    {
        std::shared_ptr<fc::MeshSO> pObject;
        PrintObjectState before;
        PrintObjectState after;
    };
    bool Put(const std::shared_ptr<fc::Tool>& pTool, bool bAfter) const;

    std::vector<Entry> m_vEntries;
};

}  // namespace prx

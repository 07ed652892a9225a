#pragma once
// When the edit and object tools can start, and which objects they get: one
// row per tool type, read by every builder of those tools (ShellToolBuilder).
//
// A row's test judges the selection summary (ToolBuilder::CanBuild); its
// target picker then checks the selected objects themselves, in selection
// order, and gives the objects the tool takes over, or refuses. A summary can
// pass the test while the objects do not fit (the make-solid tool with one
// mesh and one pivot selected): then no tool is made.

#include <cstddef>
#include <memory>
#include <vector>

namespace fc {

class SceneObject;
struct ToolSelectionSummary;

struct ToolBuilderRule
{
    typedef std::vector<std::shared_ptr<SceneObject>> ObjectList;

    unsigned int nType;
    /// What the builder answers to ToolBuilder::UsesAcceptCancel.
    bool bUsesAcceptCancel;
    bool (*canBuild)(const ToolSelectionSummary& summary);
    /// False when the selected objects do not fit; else vTargets holds the
    /// objects the tool takes over (possibly none, for tools that take none).
    bool (*pickTargets)(const ObjectList& vSelected, ObjectList& vTargets);
};

class ToolBuilderRules
{
public:
    /// The row of the tool type; null for a type without one.
    static const ToolBuilderRule* Find(unsigned int nType);
    /// Every row, ascending by type id.
    static const ToolBuilderRule* GetRows(size_t& nCount);
};

}  // namespace fc

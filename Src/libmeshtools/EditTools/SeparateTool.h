#pragma once
// Separate (tool type 41, "Separate"): moves the triangles selected on one
// mesh object into a new mesh object. One-shot: applied right after
// activation, one undo step.
//
// The new object holds the triangles at the positions they had, with the
// source's UV layers and copies of only the materials they use (ids kept),
// the source's file transform (not applied) and the file name "no_file"; it
// becomes the only selected object and is named after the source with
// " (part)", made unique in the scene ("Bunny (part)", "Bunny (part) (1)").
// The triangles leave the source as Discard removes them. Selected ids that
// are no triangles of the mesh are ignored; nothing valid changes nothing.

#include <memory>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/SelectedAreaOneShotTool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class SeparateTool : public SelectedAreaOneShotTool
{
public:
    static constexpr int TypeID = ToolTypeId::Separate;

    int GetType() const override;
    std::string GetTypeName() const override;
    void Apply() override;

protected:
    std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const override;
};

/// Builds the separate tool on the one mesh object selected while the face
/// selection holds triangles.
class SeparateToolBuilder : public ShellToolBuilder
{
public:
    SeparateToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[SeparateTool - ActivationChanged (Activated)]" / "(Deactivated)".
class SeparateActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit SeparateActivationChangedHistoryNode(bool bActivated);
};

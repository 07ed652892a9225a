#pragma once
// Create face group (tool type 50, "CreateFaceGroup"): gives the triangles
// selected on one mesh object one face group. One-shot: applied right after
// activation, one undo step.
//
// The group is a new one while the group id is xgm::IMesh::InvalidID (after
// construction): Apply then takes the mesh's next free group id and advances
// the counter by one. The clear-face-group command sets the id to 0 before
// activation, and Apply writes 0 without touching the counter. Either way
// the group goes into the object as one FaceGroupChange in a SurfaceChange
// (undo gives every triangle its old group back), and the id, 0 included, is
// reported to the tool manager's list of new groups. Selected ids that are
// no triangles of the mesh are ignored; with none left nothing is written.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/SelectedAreaActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/SelectedAreaOneShotTool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class CreateFaceGroupTool : public SelectedAreaOneShotTool
{
public:
    static constexpr int TypeID = ToolTypeId::CreateFaceGroup;

    CreateFaceGroupTool();

    /// 50.
    int GetType() const override;
    /// "CreateFaceGroup".
    std::string GetTypeName() const override;
    void Apply() override;

    uint32_t GetGroupID() const { return m_nGroupID; }
    void SetGroupID(uint32_t nGroupID) { m_nGroupID = nGroupID; }

protected:
    std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const override;

private:
    uint32_t m_nGroupID;
};

/// Builds the tool on the one mesh object selected while the face selection
/// holds triangles.
class CreateFaceGroupToolBuilder : public ShellToolBuilder
{
public:
    CreateFaceGroupToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[CreateFaceGroupTool - ActivationChanged (Activated)]" / "(Deactivated)".
class CreateFaceGroupActivationChangedHistoryNode
    : public fc::SelectedAreaActivationChangedHistoryNode<fc::CreateFaceGroupTool>
{
public:
    CreateFaceGroupActivationChangedHistoryNode(bool bActivated, const std::set<int>& sTriangles);
};

#pragma once
// The create-pivot tool (type 506, "CreatePivot"): the oriented element tool
// whose element is a pivot. Each drop adds one pivot named "Pivot" with a
// running number at the preview frame (two, mirrored, when symmetric), linked
// to the object it was placed on when "linkToTarget" is set, as one undo
// step. The tool is transient: it leaves no deactivation step and stays until
// another tool starts; pivots already dropped stay. UI thread only.

#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "CreationTools/CreateOrientedElementTool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class CreatePivotTool : public CreateOrientedElementTool
{
public:
    static constexpr int TypeID = ToolTypeId::CreatePivot;
    /// The key of the link switch, in the element group.
    static constexpr const char* kLinkToTarget = "linkToTarget";

    /// The base's parameters, then "linkToTarget".
    CreatePivotTool();
    ~CreatePivotTool() override;

    /// 506.
    int GetType() const override;
    /// "CreatePivot".
    std::string GetTypeName() const override;
    /// True.
    bool IsTransient() const override;
    /// linkToTarget off, then the base activation.
    bool Activate() override;
    /// A new pivot at the frame, added to the scene unselected, recorded as new
    /// by the tool manager, named by the scene's numbered "Pivot" name and
    /// linked to the target when linkToTarget is set and it is transformable.
    void CreateElement(const xgm::Frame3f& frame, const std::shared_ptr<SceneObject>& pTarget) override;
    /// linkToTarget off.
    void ResetSubclassParameters() override;

    virtual bool GetLinkToTarget();
    /// Nothing while inactive or unchanged; else an edit closed at the checkpoint.
    virtual void SetLinkToTarget(bool bLink);

private:
    bool m_bLinkToTarget = false;
};

/// Builds the create-pivot tool on the selected transformable objects other
/// than pivots (possibly none), without Accept and Cancel.
class CreatePivotToolBuilder : public ShellToolBuilder
{
public:
    CreatePivotToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

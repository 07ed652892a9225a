#pragma once
// Duplicate (tool type 42, "DuplicateSO"): adds a copy of each of its target
// objects to the scene. One-shot: applied right after activation, one undo
// step; its activation steps are recorded as combine-tool nodes.
//
// Each copy is a clone of its source, added to the scene (selected, after the
// selection was cleared, while the select-copies flag is set), reported to
// the tool manager as new and named after the source with the copy word:
// "X" gives "X (copy)", and "X (copy 1)", "X (copy 2)", ... once that name
// is taken; "X (copy)" or "X (copy 3)" gives the first free "X (copy n)". A
// copied pivot that followed an object copied in the same run follows that
// object's copy.

#include <memory>
#include <string>
#include <vector>

#include "Core/ShellToolBuilder.h"
#include "EditTools/ObjectsOneShotTool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class Scene;
class SceneObject;

class DuplicateSOTool : public ObjectsOneShotTool
{
public:
    static constexpr int TypeID = ToolTypeId::Duplicate;

    /// 42.
    int GetType() const override;
    /// "DuplicateSO".
    std::string GetTypeName() const override;
    void Apply() override;

    /// True by default.
    bool GetSelectDuplicate() const { return m_bSelectDuplicate; }
    void SetSelectDuplicate(bool bSelect) { m_bSelectDuplicate = bSelect; }
    /// "copy" by default.
    const std::string& GetNameSuffix() const { return m_sNameSuffix; }
    void SetNameSuffix(const std::string& sSuffix) { m_sNameSuffix = sSuffix; }

    /// The name a copy of an object named sName gets in the scene, with the
    /// copy word sWord (already unique there).
    static std::wstring MakeCopyName(const Scene& scene, const std::wstring& sName, const std::wstring& sWord);

protected:
    std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const override;

private:
    bool m_bSelectDuplicate = true;
    std::string m_sNameSuffix = "copy";
};

/// Builds the tool on every selected object (in selection order) while no
/// tool is active.
class DuplicateSOToolBuilder : public ShellToolBuilder
{
public:
    DuplicateSOToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

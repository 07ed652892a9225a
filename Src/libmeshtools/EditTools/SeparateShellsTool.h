#pragma once
// Separate shells (tool type 46, "SeparateShells"): splits one mesh object
// into its edge-connected shells. One-shot: applied right after activation,
// one undo step.
//
// Accept finds the shells of the target's mesh. Apply keeps the shell with
// the largest area in the target, which is renamed "<name> (shell 1)", and
// moves every other shell, largest first, into a new object named
// "<name> (shell k)" with the target's UV layers, the materials the shell
// uses (ids kept), file transform and file name; the last one made is the
// selected object. An object already named "... (shell k)" gives
// "... (shell k_1)", "... (shell k_2)", .... The moved triangles leave the
// target in one mesh change, and the pivots linked to the target follow the
// nearest of the resulting objects (the target when none can be reached). A
// mesh of one shell is left as it is.

#include <memory>
#include <string>
#include <vector>

#include "Core/ActivationChangedHistoryNode.h"
#include "Core/ShellToolBuilder.h"
#include "EditTools/ObjectsOneShotTool.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class GSurface;
class ProgressMonitor;
}  // namespace xgm

namespace fc {

class MeshSO;

class SeparateShellsTool : public ObjectsOneShotTool
{
public:
    static constexpr int TypeID = ToolTypeId::SeparateShells;

    int GetType() const override;
    std::string GetTypeName() const override;
    /// Finds the shells of the target's mesh and copies every shell but the
    /// largest into a surface of its own, under the progress display; 8, or
    /// 2 when the user cancelled there (nothing is changed then).
    int GetAcceptAction() override;
    void Apply() override;

    /// Keeps the list and holds it; its first object is the target.
    void SetObjects(const ObjectList& vObjects);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTarget; }
    /// The shells found at accept (triangle ids per shell).
    const std::vector<std::vector<unsigned>>& GetComponents() const { return m_vComponents; }
    /// Whether the last accept searched the whole mesh and found at most one
    /// shell, so that Apply left everything as it was (false when the user
    /// stopped the search).
    bool FoundNothingToSeparate() const { return m_bSearched && m_vComponents.size() <= 1; }

    /// The k-th name (k from 1) of the shells of an object named sName,
    /// before it is made unique.
    static std::wstring MakeShellName(const std::wstring& sName, int k);

protected:
    std::shared_ptr<ActivationChangedHistoryNode> MakeActivationNode(bool bActivated) const override;

private:
    /// Whether the user stopped the last search in the progress display.
    bool FindShells(xgm::ProgressMonitor* pMonitor);

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bSearched = false;
    std::vector<std::vector<unsigned>> m_vComponents;
    /// The shells by area, largest first (indices into m_vComponents), and
    /// the copies of all but the first, made at accept.
    std::vector<size_t> m_vOrder;
    std::vector<std::shared_ptr<xgm::GSurface>> m_vCopies;
};

/// Builds the tool when exactly one object, a mesh object, is selected (an
/// active tool does not matter).
class SeparateShellsToolBuilder : public ShellToolBuilder
{
public:
    SeparateShellsToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

/// "[SeparateShellsTool - ActivationChanged (Activated)]" / "(Deactivated)".
class SeparateShellsActivationChangedHistoryNode : public fc::ActivationChangedHistoryNode
{
public:
    explicit SeparateShellsActivationChangedHistoryNode(bool bActivated);
};

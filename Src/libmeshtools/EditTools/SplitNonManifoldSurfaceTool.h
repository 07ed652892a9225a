#pragma once
// Split non-manifold surface (tool type 73, "Split non-manifold surface"):
// turns one selected non-manifold mesh object into separate mesh objects, one
// per piece of the split-non-manifold-surface operator (each closed face
// group, then each edge-connected part of what is left). One-shot: applied
// right after activation.
//
// Apply toggles the selection's visibility (the usual visible target is
// hidden) and clears the selection, then adds one object per piece named
// "<name> (split i)" (made unique with the scene's " (n)" rule), with the
// scene's transform as file transform and the target's file name, each
// selected alone in turn, so that the last one stays selected; an
// interaction guard follows. The visibility change is recorded too, so that
// undo shows the target again. The target stays in the scene.

#include <memory>
#include <string>
#include <vector>

#include "Core/Tool.h"
#include "Core/ToolBuilder.h"
#include "Core/ToolTypeIds.h"

namespace xgm {
class GSurface;
class SplitNonManifoldSurface;
}  // namespace xgm

namespace fc {

class MeshSO;

class SplitNonManifoldSurfaceTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::SplitNonManifoldSurface;
    static constexpr const char* ParameterGroup = "SplitNonManifoldSurface";

    /// The parameter group, no parameters.
    SplitNonManifoldSurfaceTool();
    ~SplitNonManifoldSurfaceTool() override;

    int GetType() const override;
    std::string GetTypeName() const override;
    /// False: applied right after activation.
    bool IsInteractive() const override { return false; }
    /// A new operator on the target's surface.
    bool Activate() override;
    /// Then leaves the target's owner stack.
    void Shutdown() override;
    int GetAcceptAction() override;
    int GetCancelAction() override;
    void Apply() override;
    /// Base update, then the pieces are split (once) for the preview.
    void PreRenderUpdate() override;

    /// Joins the object's owner stack and keeps it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetSourceSO() const { return m_pTargetSO; }
    /// The operator's pieces, split on first use; empty before activation.
    const std::vector<std::shared_ptr<xgm::GSurface>>& GetPieces();
    /// The same list.
    const std::vector<std::shared_ptr<xgm::GSurface>>& GetResultSurfaces() { return GetPieces(); }
    /// The pieces the update step split, without computing; the renderer
    /// reads them. Empty before the first update.
    const std::vector<std::shared_ptr<xgm::GSurface>>& GetPreviewPieces() const;

protected:
    /// The group's two handlers; nothing.
    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

private:
    std::shared_ptr<MeshSO> m_pTargetSO;
    std::shared_ptr<xgm::SplitNonManifoldSurface> m_pSplitter;
    bool m_bOwnerPushed = false;
};

/// Builds the tool for exactly one selected object that is a non-manifold
/// mesh object, while no tool is active and none holds a selection.
class SplitNonManifoldSurfaceToolBuilder : public ToolBuilder
{
public:
    bool UsesAcceptCancel() override { return true; }
    bool CanBuild(const ToolSelectionSummary& summary) override;
    void Build(std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager,
               const std::vector<std::shared_ptr<SceneObject>>& vSelected) override;
};

}  // namespace fc

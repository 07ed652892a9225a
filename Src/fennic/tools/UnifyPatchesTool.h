#pragma once
// The unify patches test tool (type 502, "UnifyPatches"): pulls separate
// surface patches of the selected mesh objects together along their
// boundaries, on copies (PatchUnifier). Activation copies the components of 6
// triangles or more and colours the boundary vertices by their distance to
// another patch; each Iterate (the S key) moves boundary vertices a tenth of
// the way toward the other patch, remeshes there and removes boundary
// triangles that now duplicate it. The tool has no parameters and changes
// nothing in the scene: accept (8) and cancel (4) leave every object as it
// was, and the copies go with the tool. Steps run on the UI thread. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class MeshSO;
class PatchUnifier;

class UnifyPatchesTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::UnifyPatches;

    UnifyPatchesTool();
    ~UnifyPatchesTool() override;

    /// 502.
    int GetType() const override;
    /// "UnifyPatches".
    std::string GetTypeName() const override;
    /// Base activation, the "Activated" node, the patches copied, every target
    /// and the colours computed.
    bool Activate() override;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// A params node of type 0 (an interaction guard) unless undo or redo runs, then the base update.
    void Update() override;
    /// Base shutdown, then the objects' owner entries are released.
    void Shutdown() override;
    /// Flushes a pending asynchronous change; 8.
    int GetAcceptAction() override;
    /// Flushes a pending asynchronous change; 4.
    int GetCancelAction() override;
    /// Nothing.
    void Apply() override;
    /// A params node: type 0 with bApply, 1 without.
    void ApplyAsyncParameterChange(bool bApply) override;

    /// One unification step on the copies.
    void Iterate();

    /// The builder's hand-over: the tool goes on top of each object's owner stack.
    void AddObject(const std::shared_ptr<MeshSO>& pObject);
    const std::vector<std::shared_ptr<MeshSO>>& GetObjects() const { return m_vObjects; }
    const PatchUnifier& GetUnifier() const { return *m_pUnifier; }

private:
    void PushActivationChange(bool bActivated);
    void PushParamsChange(bool bGuard);
    void ReleaseObjects();

    std::vector<std::shared_ptr<MeshSO>> m_vObjects;
    bool m_bHoldsObjects = false;
    std::unique_ptr<PatchUnifier> m_pUnifier;
};

/// Builds the tool on the mesh objects among a non-empty selection; with
/// Accept and Cancel.
class UnifyPatchesToolBuilder : public ShellToolBuilder
{
public:
    UnifyPatchesToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

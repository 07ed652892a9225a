#pragma once
// The convex decomposition tool (type 503, "ConvexHull"): a viewing tool for
// one mesh object. Activation treats every face group as a part and computes
// the parts' convex hulls, centres and Voronoi cells (ConvexDecomposition):
// synchronously for a mesh of a few thousand vertices; a larger one (a scan)
// is computed right after activation, when the UI asks (ComputePending),
// behind the tool manager's progress display, whose Cancel leaves the tool
// open with nothing computed. The renderer shows them beside the object. The tool has no
// parameters and changes nothing in the scene: accept (8) and cancel (4)
// leave the object as it was, and the tool's history holds only its own
// "[ConvexDecompTool - ...]" nodes. UI thread only.

#include <memory>
#include <string>

#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class ConvexDecomposition;
class MeshSO;

class ConvexDecompTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::ConvexDecomposition;

    ConvexDecompTool();
    ~ConvexDecompTool() override;

    /// 503.
    int GetType() const override;
    /// "ConvexHull".
    std::string GetTypeName() const override;
    /// Base activation, the "Activated" node, then the decomposition of the
    /// target, left pending for a mesh of more than SynchronousVertexLimit
    /// vertices.
    bool Activate() override;
    /// A pending decomposition, computed on a fresh ConvexDecomposition
    /// through the tool manager's progress display (at once without a
    /// manager) and moved in when it finished; nothing is pending afterwards,
    /// whether it finished or was cancelled. False when it was cancelled.
    bool ComputePending();
    bool IsComputePending() const { return m_bComputePending; }
    /// Up to this many vertices the decomposition runs during activation
    /// (a few tenths of a second at most).
    static constexpr unsigned SynchronousVertexLimit = 20000;
    /// Base deactivation, then the "Deactivated" node.
    bool Deactivate() override;
    /// A params node of type 0 (an interaction guard) unless undo or redo runs, then the base update.
    void Update() override;
    /// Base shutdown, then the target's owner entry is released.
    void Shutdown() override;
    /// Flushes a pending asynchronous change; 8.
    int GetAcceptAction() override;
    /// Flushes a pending asynchronous change; 4.
    int GetCancelAction() override;
    /// Nothing.
    void Apply() override;
    /// A params node: type 0 with bApply, 1 without.
    void ApplyAsyncParameterChange(bool bApply) override;

    /// The builder's hand-over: the tool goes on top of the object's owner stack.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTarget() const { return m_pTarget; }
    const ConvexDecomposition& GetDecomposition() const { return *m_pDecomposition; }

private:
    void PushActivationChange(bool bActivated);
    void PushParamsChange(bool bGuard);
    void ReleaseTarget();

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
    bool m_bComputePending = false;
    std::unique_ptr<ConvexDecomposition> m_pDecomposition;
};

/// Builds the tool when exactly one object is selected, on the first mesh
/// object among the selection; with Accept and Cancel.
class ConvexDecompToolBuilder : public ShellToolBuilder
{
public:
    ConvexDecompToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

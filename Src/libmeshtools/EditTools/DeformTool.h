#pragma once
// Warp (tool type 23, "Deform"): bends the selected region of one mesh
// object with vertex handles.
//
// Activation copies the selected triangles into a DeformToolRegion (refused,
// and the tool taken down, when they are not one connected piece). Each
// handle sits on a vertex of the copy and is a position constraint of weight
// 10 of the copy's Laplacian deformer; the copy's boundary is held with
// weight 1.0 (a whole-mesh region: 0.0001), the rest of the object is not
// touched. The view's UI turns clicks into ToggleHandleAt (add or remove the
// handle at the picked vertex, or at the region vertex nearest to a pivot's
// origin) and drags into BeginHandleDrag / DragHandleTo / CommitHandleMove;
// every add, remove and completed move is one undo step (a drag that ends
// where it began leaves none). Leaving the tool records every handle as one
// composite change whose undo puts them back.
//
// UpdateDeformation re-solves the copy for a frame after a handle changed
// (the factorisation is kept until a constraint weight or the set of
// constrained vertices changes); other frames reuse the solved copy. Accept bakes the solved copy into one vertex change (8) that
// Apply hands to the object, so one undo restores the mesh; a bake that fails
// reports fatal error BakeFailedError and answers 16 with the mesh unchanged.
// Cancel answers 4; the mesh was never changed.
//
// Wheel and key input: a wheel step over the tool is consumed; after an arrow
// key (codes 1 to 4) every key is consumed until a flush (mouse press, wheel,
// camera change, accept, cancel), which records a guard node. UI thread only.

#include <map>
#include <memory>
#include <set>
#include <string>

#include "Core/ISelectedAreaManipulationTool.h"
#include "Core/ShellToolBuilder.h"
#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/IDeformer.h"
#include "base/Signal.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class VertexChange;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

class DeformToolRegion;
class MeshSO;

class DeformTool : public Tool, public IDeformer, public ISelectedAreaManipulationTool
{
public:
    static constexpr int TypeID = ToolTypeId::Deform;
    static constexpr unsigned int BakeFailedError = 100;
    static constexpr float HandleWeight = 10.0f;
    /// A drag shorter than this (squared) records no move.
    static constexpr float MinSquaredMove = 1e-7f;

    struct Handle
    {
        Wm4::Vector3f vPosition;
        Wm4::Vector3f vDragStart;  ///< position when the current drag began
        Wm4::Vector3f vDragLast;   ///< last position the drag reached
    };
    typedef xgm::Signal<int> HandleSignal;

    DeformTool();
    ~DeformTool() override;

    /// 23.
    int GetType() const override;
    /// "Deform".
    std::string GetTypeName() const override;
    /// Base activation, the activation node (outside undo and redo), the
    /// region from the target's surface and the selected triangles, the
    /// deformer-changed signal; false when the region is refused.
    bool Activate() override;
    /// Base deactivation and the "Deactivated" node.
    bool Deactivate() override;
    /// A guard node unless undo or redo runs, then the base update.
    void Update() override;
    /// Records every handle as one composite change (no guard).
    void OnBeforeDeactivate() override;
    /// Base shutdown, then gives up the hold on the target (once).
    void Shutdown() override;
    /// Flushes the input flags and bakes the solved region: 8, or fatal error
    /// BakeFailedError and 16.
    int GetAcceptAction() override;
    /// Flushes the input flags; 4.
    int GetCancelAction() override;
    /// Applies the baked change to the target and records it.
    void Apply() override;
    /// Flushes the wheel and key flags.
    void OnCameraChanged() override;

    // ---- IDeformer -------------------------------------------------------------------
    bool IsDeformerAvailable() override { return true; }
    bool HasDeformerSettings() override { return true; }
    int GetDeformerValue() override { return 0; }
    void SetDeformerValue(int nValue) override;
    void OnDeformerCheckpoint() override;

    // ---- ISelectedAreaManipulationTool ---------------------------------------------
    /// Stores the object and pushes the tool onto its owner stack; the builder calls it.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetSO() override { return m_pTarget; }
    void SetSelectedTriangles(const std::set<int>& sTriangles) override;
    std::set<int>& GetSelectedTriangles() override { return m_SelectedTriangles; }

    // ---- handles -----------------------------------------------------------------------
    /// Adds a handle on region vertex vID at the position; false when it has
    /// one or the vertex is not in the region.
    bool AddHandle(int vID, const Wm4::Vector3f& vPosition);
    /// Removes it (its constraint keeps weight 0); false when there is none.
    bool RemoveHandle(int vID);
    /// Moves it without recording; false when there is none.
    bool SetHandlePosition(int vID, const Wm4::Vector3f& vPosition);
    bool HasHandle(int vID) const { return m_Handles.count(vID) != 0; }
    const std::map<int, Handle>& GetHandles() const { return m_Handles; }

    /// Picks the vertex (the region vertex nearest to *pPivotOrigin when
    /// given, else the corner nearest to the ray's hit on the deformed copy)
    /// and adds or removes its handle as one undo step. False when nothing
    /// was picked or changed.
    bool ToggleHandleAt(const Wm4::Vector3f& vOrigin, const Wm4::Vector3f& vDirection,
                        const Wm4::Vector3f* pPivotOrigin);
    /// Starts a drag of the handle; false when there is none.
    bool BeginHandleDrag(int vID);
    /// Moves the dragged handle; false when there is none.
    bool DragHandleTo(int vID, const Wm4::Vector3f& vPosition);
    /// Ends the drag: one undo step when it moved at least MinSquaredMove
    /// (squared); answers whether one was recorded.
    bool CommitHandleMove(int vID);
    /// One composite change holding every handle (mode 2), pushed without
    /// applying.
    void RecordAllHandles(bool bPushGuard);

    // ---- wheel and keys ----------------------------------------------------------------
    /// Records a guard node when a looked-at flag is set, then clears those flags.
    void FlushInput(bool bWheel, bool bKey);
    /// Flushes the key flag; consumed (true) when the tool has a target.
    bool OnWheel();
    /// Flushes the wheel flag; an arrow key (1 to 4) sets the key flag; while
    /// it is set every key is consumed (true).
    bool OnKey(int nKeyCode);
    bool IsWheelPending() const { return m_bWheelPending; }
    bool IsKeyPending() const { return m_bKeyPending; }

    // ---- the deformed copy -------------------------------------------------------------
    /// The copy, solved again when a handle changed since the last solve.
    const xgm::VFTriangleMesh& UpdateDeformation();
    const xgm::VFTriangleMesh& CurrentDeformedMesh() const;
    DeformToolRegion& GetRegion() { return *m_pRegion; }
    std::shared_ptr<xgm::VertexChange> GetBakedChange() const { return m_pBakedChange; }

    /// Emitted after a handle was added, removed or moved (its vertex id).
    HandleSignal m_HandleAddedSignal;
    HandleSignal m_HandleRemovedSignal;
    HandleSignal m_HandleMovedSignal;

protected:
    /// Fills the change from the solved region; tests replace it.
    virtual bool BakeToVertexChange(xgm::VertexChange& change);

private:
    void PushActivationChange(bool bActivated);
    void PushGuardNode();
    void ReleaseTarget();
    void Changed();

    std::shared_ptr<MeshSO> m_pTarget;
    bool m_bHoldsTarget = false;
    std::set<int> m_SelectedTriangles;
    std::unique_ptr<DeformToolRegion> m_pRegion;
    std::map<int, Handle> m_Handles;
    bool m_bCheckpointPending = false;
    std::shared_ptr<xgm::VertexChange> m_pBakedChange;
    bool m_bWheelPending = false;
    bool m_bKeyPending = false;
    bool m_bDeformationDirty = true;
};

/// Builds Warp on the one mesh object selected while the face selection holds triangles.
class DeformToolBuilder : public ShellToolBuilder
{
public:
    DeformToolBuilder();

protected:
    std::shared_ptr<Tool> MakeTool() override;
    void BindTargets(Tool& tool, const ObjectList& vTargets) override;
};

}  // namespace fc

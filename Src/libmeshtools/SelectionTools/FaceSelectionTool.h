#pragma once
// The tool with which the user selects triangles of one mesh object (tool
// type 2). Its selected area seeds the tools that edit an area of a mesh:
// while it runs, starting such a tool hands them its triangles
// (FromFaceSelectionTool_Initializer), and accepting that tool brings the face
// selection back with the tool's resulting area (RestoreSelectionSequenceAction).
//
// So far it holds what those hand-overs and the main window's commands need:
// the target object, the selection over the target's mesh with its set,
// invert and boundary operations, the record of each change in the history,
// and the input mode the main window switches. Painting, lassos, curves,
// growth and the selection filter come with the tool's input handling.
//
// Each operation that changes the selection takes a record flag: with it the
// change becomes one undo step (an interactive selection-change node);
// without it only the selection-changed signal is emitted. Listeners are
// told either way. A selection-change node holds the selection as last
// recorded and as it is now: undo puts back the first, redo the second, so
// that undoing a recorded change also takes back the unrecorded changes
// made since the record before it.

#include <memory>
#include <set>
#include <string>

#include "Core/ISelection.h"
#include "Core/Tool.h"

namespace xgm {
class SurfaceAreaSelection;
}

namespace fc {

class MeshSO;

class FaceSelectionTool : public Tool, public ISelection
{
public:
    /// Tool type id of the face-selection tool.
    static const int TypeID = 2;

    /// What SetSelection does with the given triangles; any other value replaces.
    enum SelectionMode
    {
        ReplaceSelection = 0,
        AddToSelection = 1,
        RemoveFromSelection = 2
    };

    /// What a left-button press starts (m_eSelectMode).
    enum SelectInputMode
    {
        CurveOrLassoInput = 0,
        LassoInput = 1,
        PaintInput = 3
    };

    FaceSelectionTool();
    ~FaceSelectionTool() override;

    // ---- Tool -------------------------------------------------------------------

    /// 2.
    int GetType() const override;
    /// "Selection".
    std::string GetTypeName() const override;
    /// Binds the selection to the target's mesh on the first activation.
    bool Activate() override;
    /// Records the selection as it is (a silent node), so that the history
    /// holds the selection the tool started with.
    void Update() override;
    /// Records the selection as the tool leaves (a silent node).
    void OnBeforeDeactivate() override;
    /// 2: the tool stays active.
    int GetAcceptAction() override;
    /// 4: the tool is popped.
    int GetCancelAction() override;
    /// Nothing: the tool opens no asynchronous change.
    void ApplyAsyncParameterChange(bool bApply) override;

    // ---- ISelection -------------------------------------------------------------

    /// At least one triangle is selected.
    bool HasSelection() override;

    // ---- target and selection ---------------------------------------------------------

    /// The object whose triangles are selected; set once, by the builder.
    void SetTarget(const std::shared_ptr<MeshSO>& pTarget);
    std::shared_ptr<MeshSO> GetTargetObject() const { return m_pTargetSO; }
    /// The selected triangle ids, ascending (empty before the first activation).
    std::set<unsigned> GetSelectedTriangles() const;

    /// Applies the set: AddToSelection adds the live triangles, RemoveFromSelection
    /// removes, any other mode replaces the selection.
    void SetSelection(const std::set<unsigned>& triangles, bool bRecord, int nMode);
    /// Inverts over the whole mesh, or with bConnected only within the largest
    /// unselected region that touches the selection. An empty selection stays.
    void InvertSelection(bool bConnected, bool bRecord);
    /// Fills notches and removes fins of the selection's border; records or
    /// signals only when the selection changed.
    void OptimizeSelectionBoundary(bool bRecord);
    /// Replaces the selection without recording (undo and redo of a
    /// selection-change node), then signals and tells the listeners.
    void RestoreSelection(const std::set<unsigned>& triangles);

    /// Records the change since the last record: an interactive node is one
    /// undo step, a silent one is passed over by undo. Nothing while undo or
    /// redo runs.
    void RecordSelectionChange(bool bInteractive);

    /// What a left-button press starts; the main window switches it.
    int m_eSelectMode = PaintInput;

private:
    // Ends every change: record, or only signal; then the listeners.
    void FinishChange(bool bRecord);

    std::unique_ptr<xgm::SurfaceAreaSelection> m_pSelection;
    std::shared_ptr<MeshSO> m_pTargetSO;
    // The selection as the last record (or undo or redo) left it.
    std::set<unsigned> m_RecordedSelection;
};

}  // namespace fc

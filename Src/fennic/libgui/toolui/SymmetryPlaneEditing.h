#pragma once
// The symmetry-plane editing that the brush tool UIs share. While the brush
// settings report that the custom plane is edited, a brush UI shows a
// transform gizmo on the tool's plane (its ITransformable) and lets a click
// on a pivot snap the plane to the pivot; the brush itself takes no input.
//
// The gizmo is made on the first show and dropped by Hide; the pivot add-on
// is made on the first show and kept, remapping the pivot's axes when asked
// at construction. Upper-case A ends the editing through
// the UI manager. UI thread only.

#include <functional>
#include <memory>

#include "libgui/toolui/InteractionHandler.h"

namespace xgm {
class ISpatialFrame;
}  // namespace xgm

namespace fc {

class ITransformable;
class MouseEvent;
class ToolUI;
class ToolUIPivotHitAddOn;
class TransformManipWidget;

class SymmetryPlaneEditing
{
public:
    SymmetryPlaneEditing();
    /// With bRemapPivotAxes the pivot add-on remaps the snapped frame's axes.
    explicit SymmetryPlaneEditing(bool bRemapPivotAxes);
    ~SymmetryPlaneEditing();
    SymmetryPlaneEditing(const SymmetryPlaneEditing&) = delete;
    SymmetryPlaneEditing& operator=(const SymmetryPlaneEditing&) = delete;

    /// Whether the UI's tool manager's brush settings say the plane is edited.
    static bool IsEditing(const ToolUI& ui);
    /// Ends the editing: the UI manager's accept when there is one, else the
    /// brush settings' flag.
    static void AcceptPlane(const ToolUI& ui);

    /// Makes the pivot add-on if needed, and the gizmo (with the factory) when
    /// the UI's widget set does not hold it.
    void Show(ToolUI& ui, const std::function<std::shared_ptr<TransformManipWidget>()>& makeWidget);
    /// Empties the UI's widget set and drops the gizmo.
    void Hide(ToolUI& ui);
    /// A gizmo on the target: rotation snapping, the tool manager's coordinate
    /// transform, the scene grid as snap step, the frame source and frame mode 1.
    static std::shared_ptr<TransformManipWidget> MakeWidget(const ToolUI& ui,
                                                            const std::shared_ptr<ITransformable>& pTarget,
                                                            const std::shared_ptr<xgm::ISpatialFrame>& pFrameSource);

    // ---- input while editing: baseResult is the ToolUI base answer -------------------------

    InteractionResult OnMouseDown(ToolUI& ui, const MouseEvent& event, const InteractionResult& baseResult);
    InteractionResult OnMouseDrag(const InteractionResult& baseResult) const;
    InteractionResult OnMouseUp(ToolUI& ui, const MouseEvent& event, const std::shared_ptr<ITransformable>& pTarget,
                                const InteractionResult& baseResult);
    /// Unmarks the pivot the add-on last snapped to.
    void ReleasePivot();

    std::shared_ptr<TransformManipWidget> GetWidget() const { return m_pWidget; }
    std::shared_ptr<ToolUIPivotHitAddOn> GetPivotAddOn() const { return m_pPivotAddOn; }

private:
    std::shared_ptr<TransformManipWidget> m_pWidget;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pPivotAddOn;
    bool m_bRemapPivotAxes = false;
};

}  // namespace fc

#pragma once
// The user interface shared by the plane-cut and mirror tools, whose plane is
// the tool's frame (origin on the plane, Z the normal), read and written
// through the tool's ITransformable only. The plane is placed
//   - with the transform gizmo (always in the plane's own frame);
//   - with a flip handle beside the origin (a DirectionOffsetManipWidget
//     showing only its flip arrow) that turns the plane half a turn, so the
//     cut or the mirror keeps the other side;
//   - with a screen line: a press no widget takes, a drag across the object
//     and the release fit the plane to contain the drawn line and the viewing
//     direction, through the mean of the surface points under the line;
//   - by clicking a pivot, which snaps the plane's frame to it (the mirror
//     tool remaps the pivot's axes: Z = -pivot X, X = -pivot Y, Y = pivot Z).
// Every press that no widget takes is captured: a click on empty space in
// this tool does not select. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class DirectionOffsetManipWidget;
class MeshSO;
class ITransformable;
class PlaneFrameToolUI;
class ToolUIPivotHitAddOn;
class TransformManipWidget;

/// The gizmo's frame source: the bound tool's frame.
class PlaneFrameToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit PlaneFrameToolUI_TransformFrame(std::shared_ptr<PlaneFrameToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<PlaneFrameToolUI> m_pUI;
};

class PlaneFrameToolUI : public ToolUI
{
public:
    enum DragState
    {
        Idle = 0,
        ScreenLine = 1,
        PivotPress = 2
    };

    /// bRemapPivotAxes: the pivot add-on's axis-remap flag; pAssertSource: the
    /// source named when a tool of the wrong kind is bound.
    PlaneFrameToolUI(bool bRemapPivotAxes, const char* pAssertSource);
    ~PlaneFrameToolUI() override;

    /// Keeps the tool when AcceptTool takes it and it has a frame (another kind
    /// of tool is reported and the UI stays without one), puts the gizmo and
    /// then the flip handle in the widget set.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Drops the widgets and unmarks the snapped pivot.
    void Shutdown() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;

    virtual std::shared_ptr<TransformManipWidget> CreateTransformWidget();
    virtual std::shared_ptr<DirectionOffsetManipWidget> CreateSideWidget();

    /// Fits the plane to the line from line start to line end (see the file
    /// comment); nothing changes when the line crosses the surface fewer than
    /// twice at every sampling density.
    void FitPlaneToScreenLine();

protected:
    /// Keeps the tool's own interface; false when the tool is of another kind.
    virtual bool AcceptTool(const std::shared_ptr<Tool>& pTool) = 0;
    /// The mesh object the plane cuts or mirrors; empty when there is none.
    virtual std::shared_ptr<MeshSO> GetPlaneTargetObject() = 0;

public:
    // ---- state for the renderer and tests -------------------------------------------
    /// The sample counts tried in turn.
    static constexpr int kSampleCounts[4] = {25, 100, 400, 1600};
    int GetDragState() const { return m_nDragState; }
    Wm4::Vector2f GetLineStart() const { return m_vLineStart; }
    Wm4::Vector2f GetLineEnd() const { return m_vLineEnd; }
    std::shared_ptr<ITransformable> GetTransformable() const { return m_pTransformable; }
    std::shared_ptr<TransformManipWidget> GetTransformWidget() const { return m_pTransformWidget; }
    std::shared_ptr<DirectionOffsetManipWidget> GetSideWidget() const { return m_pSideWidget; }
    /// The sample count of the last fit attempt that hit twice (0 when none did).
    int GetLastSampleCount() const { return m_nLastSampleCount; }

private:
    bool m_bRemapPivotAxes;
    const char* m_pAssertSource;
    std::shared_ptr<ITransformable> m_pTransformable;
    int m_nDragState = Idle;
    Wm4::Vector3f m_vPressRayOrigin{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vPressRayDirection{0.0f, 0.0f, 1.0f};
    Wm4::Vector3f m_vCurrentRayOrigin{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vCurrentRayDirection{0.0f, 0.0f, 1.0f};
    Wm4::Vector2f m_vLineStart{0.0f, 0.0f};
    Wm4::Vector2f m_vLineEnd{0.0f, 0.0f};
    std::shared_ptr<TransformManipWidget> m_pTransformWidget;
    std::shared_ptr<DirectionOffsetManipWidget> m_pSideWidget;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pPivotAddOn;
    int m_nLastSampleCount = 0;
};

}  // namespace fc

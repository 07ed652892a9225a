#pragma once
// The user interface of the plane-cut tool. The cut plane is the tool's frame
// (origin on the plane, Z the normal), read and written through the tool's
// ITransformable only. The plane is placed
//   - with the transform gizmo (always in the plane's own frame);
//   - with a flip handle beside the origin (a DirectionOffsetManipWidget
//     showing only its flip arrow) that turns the plane half a turn, so the
//     cut keeps the other side;
//   - with a screen line: a press no widget takes, a drag across the object
//     and the release fit the plane to contain the drawn line and the viewing
//     direction, through the mean of the surface points under the line;
//   - by clicking a pivot, which snaps the plane's frame to it.
// Every press that no widget takes is captured: a click on empty space in
// this tool does not select. UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class DirectionOffsetManipWidget;
class ISimpleCut;
class ITransformable;
class SimpleCutSOToolUI;
class ToolUIPivotHitAddOn;
class TransformManipWidget;

/// The gizmo's frame source: the bound tool's frame.
class SimpleCutSOToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit SimpleCutSOToolUI_TransformFrame(std::shared_ptr<SimpleCutSOToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<SimpleCutSOToolUI> m_pUI;
};

class SimpleCutSOToolUI : public ToolUI
{
public:
    enum DragState
    {
        Idle = 0,
        ScreenLine = 1,
        PivotPress = 2
    };

    SimpleCutSOToolUI();
    ~SimpleCutSOToolUI() override;

    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the plane-cut tool (another kind of tool is reported and the UI
    /// stays without one), puts the gizmo and then the flip handle in the widget set.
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
    std::shared_ptr<ISimpleCut> m_pTool;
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

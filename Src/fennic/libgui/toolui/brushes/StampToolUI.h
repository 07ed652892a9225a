#pragma once
// The tool UI of the stamp tool: a left press on the surface places the stamp
// (a press on a pivot places it at the pivot's screen position) and starts
// the drag, dragging sizes and turns it, the release applies it. The wheel
// (with or without Ctrl) and "]" / "[" change the size by 1.1; other keys go
// on to the next handler. A dimension gizmo shows the stamp's size while the
// tool reports a validated stamp; the gizmo only reads.
//
// UI thread only.

#include <memory>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/IDimensionSource.h"

namespace fc {

class DimensionManipWidget;
class StampTool;
class StampToolUI;
class ToolUIPivotHitAddOn;

/// What the size gizmo shows: a copy of the stamp's frame and size, renewed
/// at every change the tool announces. Requests to set either are reported
/// and change nothing of the stamp.
class StampToolUI_DimensionSource : public IDimensionSource
{
public:
    explicit StampToolUI_DimensionSource(const std::shared_ptr<StampToolUI>& pUI) : m_pUI(pUI) {}

    xgm::Frame3f GetFrame() override { return m_Frame; }
    /// Reported ("false"); nothing changes.
    void SetFrame(const xgm::Frame3f& frame) override;
    int GetDimensionType() override { return LengthAlongX; }
    double GetDimension() override { return m_fDimension; }
    /// Reported ("false"); only this copy takes the value, the stamp keeps its size.
    void SetDimension(double fValue) override;
    /// While the tool has a validated stamp.
    bool IsVisible() override;

    void CopyFrom(const xgm::Frame3f& frame, double fDimension)
    {
        m_Frame = frame;
        m_fDimension = fDimension;
    }

private:
    std::weak_ptr<StampToolUI> m_pUI;
    xgm::Frame3f m_Frame;
    double m_fDimension = 0.0;
};

class StampToolUI : public ToolUI
{
public:
    StampToolUI();
    ~StampToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    InteractionResult OnMouseHeld(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the tool as a stamp tool (another kind is reported, "m_pTool"),
    /// follows its changes and adds the size gizmo and the pivot helper.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    void Shutdown() override;

    virtual std::shared_ptr<DimensionManipWidget> CreateDimensionWidget();
    /// Copies the stamp's frame and size into the gizmo's source.
    void OnStampChanged();

    const std::shared_ptr<StampTool>& GetBoundTool() const { return m_pTool; }
    const std::shared_ptr<StampToolUI_DimensionSource>& GetDimensionSource() const { return m_pDimensionSource; }
    const std::shared_ptr<DimensionManipWidget>& GetDimensionWidget() const { return m_pDimensionWidget; }

private:
    std::shared_ptr<StampTool> m_pTool;
    std::shared_ptr<StampToolUI_DimensionSource> m_pDimensionSource;
    std::shared_ptr<DimensionManipWidget> m_pDimensionWidget;
    std::unique_ptr<ToolUIPivotHitAddOn> m_pPivotAddOn;
    xgm::ScopedSignalConnection m_StampConnection;
};

}  // namespace fc

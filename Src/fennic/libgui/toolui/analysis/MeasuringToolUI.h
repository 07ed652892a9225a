#pragma once
// The measuring tool's UI. A plain left press, and the drag after it, pick
// the first point (a pivot under the pointer gives its frame, else the
// surface is hit-tested); in PointToPoint a right press, or a left press
// with Shift or Ctrl, picks the second point. Every press starts range
// tracking afresh, so the dimension widget shows the lowest and highest
// value of the drag beside the value.
//
// Keys: Left/Right step the direction mode, Up/Down the measure mode (no
// wrap-around), Q cycles the snap mode; every key is handled. Copy puts the
// value on the clipboard in world units ("%f"), or the point's world
// coordinates ("%f %f %f") in PointCoord. The three modes are kept in the
// settings section "MEASURING_TOOL" (version 205). UI thread.

#include <memory>

#include "libgui/toolui/ToolUI.h"
#include "wm4/Wm4Vector2.h"

namespace fc {

class DimensionManipWidget;
class MeasuringTool;
class MeasuringToolUI_DimensionSource;
class ToolUIPivotHitAddOn;

class MeasuringToolUI : public ToolUI
{
public:
    static constexpr int SettingsVersion = 205;
    /// The settings keys of the measure and direction modes (the snap mode's
    /// is the tool's parameter key, MeasuringTool::kSnapMode).
    static constexpr const char* kMeasureMode = "measureMode";
    static constexpr const char* kDirectionMode = "directionMode";

    MeasuringToolUI();
    ~MeasuringToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Binds; another kind of tool is reported ("m_pTool"). Makes the
    /// dimension widget, its source and the two pivot add-ons.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Unless undo or redo runs: the stored modes go to the tool.
    void RestoreSettings() override;
    /// Unless undo or redo runs: stores the modes; then the base shutdown,
    /// the widget goes and no pivot stays marked.
    void Shutdown() override;
    /// Not handled without a measurement.
    InteractionResult OnCopy(const std::shared_ptr<GenericClipboard>& pClipboard) override;
    virtual std::shared_ptr<DimensionManipWidget> CreateDimensionWidget();

    /// Copies the tool's frames and values into the dimension source.
    void UpdateDimensionSource();
    void PickFirstPoint(const Wm4::Vector2f& vScreen);
    void PickSecondPoint(const Wm4::Vector2f& vScreen);
    /// The clipboard text of the current measurement; empty without one.
    std::string GetCopyText();

    std::shared_ptr<MeasuringTool> GetMeasuringTool() const { return m_pTool; }
    std::shared_ptr<DimensionManipWidget> GetDimensionWidget() const { return m_pDimensionWidget; }
    std::shared_ptr<MeasuringToolUI_DimensionSource> GetDimensionSource() const { return m_pDimensionSource; }
    bool IsDragging() const { return m_bDragging; }

private:
    void PickPoint(const Wm4::Vector2f& vScreen, bool bFirst);

    std::shared_ptr<MeasuringTool> m_pTool;
    std::shared_ptr<MeasuringToolUI_DimensionSource> m_pDimensionSource;
    std::shared_ptr<DimensionManipWidget> m_pDimensionWidget;
    bool m_bDragging = false;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pFirstPointPivotHit;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pSecondPointPivotHit;
};

}  // namespace fc

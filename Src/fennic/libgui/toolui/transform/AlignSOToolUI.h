#pragma once
// The user interface of the align-objects tool (AlignSOTool): it sets the
// tool's source and target frames from clicks in the 3D view and puts a
// gizmo and an offset arrow on the target frame.
//
// A plain left click sets the source, a left click with Shift or Ctrl, or a
// right click, the target. What a click does depends on the side's type: a
// surface point picks the frame under the cursor (source: the tool's
// objects; target: every other object), a scribble collects the surface
// frames under the drag and fits one frame to them at the release, the
// ground plane (target only) takes the point of the world's ground plane
// under the cursor, and a click on a pivot switches the side to Pivot and
// takes the pivot's frame (a second click on the same pivot cycles its
// axes). Base and centre point sources leave the click to the scene.
// Frames picked on a surface carry the normal in their Y axis.
//
// Keys: "D" adds copies of the objects at their aligned place ("A (copy)"
// gives "A (copy 1)", ...), "Q" toggles the transform mode. The source type,
// target type and transform mode are kept in the tool's settings section
// (version 205). AlignSOToolRenderer draws the scribble in progress. UI
// thread only.

#include <memory>
#include <string>
#include <vector>

#include "geometry/Frame3.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"
#include "wm4/Wm4Vector2.h"

namespace fc {

class AlignSOTool;
class AlignSOToolUI;
class DirectionOffsetManipWidget;
class ToolUIPivotHitAddOn;
class TransformManipWidget;
struct SceneHitInfo;

/// The gizmo's frame source: the tool's adjusted target frame.
class AlignSOToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit AlignSOToolUI_TransformFrame(std::shared_ptr<AlignSOToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<AlignSOToolUI> m_pUI;
};

class AlignSOToolUI : public ToolUI
{
public:
    enum DragState
    {
        None = 0,
        SourcePoint = 1,
        TargetPoint = 2,
        TargetGroundPlane = 3,
        SourceScribble = 4,
        TargetScribble = 5,
        SourcePivot = 6,
        TargetPivot = 7
    };

    /// The version of the settings this UI writes, and the keys of its section.
    static constexpr int SettingsVersion = 205;
    static constexpr const char* kSourceType = "SourceType";
    static constexpr const char* kTargetType = "TargetType";
    static constexpr const char* kTransformMode = "TransformMode";

    AlignSOToolUI();
    ~AlignSOToolUI() override;

    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the align tool (another kind is reported), adds the gizmo and the
    /// offset arrow and makes the two pivot helpers.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Source type, target type and transform mode of the last use (not during undo or redo).
    void RestoreSettings() override;
    /// Keeps the settings (not during undo or redo), drops the widgets and
    /// unmarks the pivots in use.
    void Shutdown() override;
    virtual std::shared_ptr<TransformManipWidget> CreateTransformWidget();
    virtual std::shared_ptr<DirectionOffsetManipWidget> CreateOffsetWidget();

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    /// True: the second click of a double click does nothing.
    bool WantsDoubleClick() override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    /// "D" and "Q"/"q" while the tool is active.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    // ---- picking -----------------------------------------------------------------------------

    /// The nearest visible candidate under the event (source side: the tool's
    /// objects; target side: the scene's other objects); on a mesh triangle
    /// the hit frame's Z axis follows the triangle's normal. False on a miss.
    bool PickSurfaceFrame(const MouseEvent& event, SceneHitInfo& hit, bool bSource);
    /// The point of the ground plane (through the world origin, normal world
    /// Y) under the event, with the world axes; the origin when the ray runs
    /// along the plane. Always true.
    bool PickGroundPlaneFrame(const MouseEvent& event, xgm::Frame3f& frame);

    // ---- scribble frames (Z-up surface frames in, a Z-up frame out) ------------------------

    /// Z along the normalised sum of the frames' Z axes, origin at their mean.
    static xgm::Frame3f AverageScribbleFrame(const std::vector<xgm::Frame3f>& vFrames, const xgm::Frame3f& base);
    /// Z along the least-squares plane's normal (on the side of the summed Z
    /// axes when nearly parallel to it), origin at the mean.
    static xgm::Frame3f FitScribbleFrame(const std::vector<xgm::Frame3f>& vFrames, const xgm::Frame3f& base);
    /// X along the longer side of the smallest rectangle round the origins
    /// projected onto the frame's plane, Y = Z x X; Z and the origin stay.
    static xgm::Frame3f OrientFrameToPointSpread(const xgm::Frame3f& frame, const std::vector<xgm::Frame3f>& vFrames);

    // ---- state for the renderer and tests --------------------------------------------------------

    std::shared_ptr<AlignSOTool> GetAlignTool() const { return m_pTool; }
    int GetDragState() const { return m_eDragState; }
    bool HoldsInput() const { return m_bHoldsInput; }
    const std::vector<Wm4::Vector2f>& GetScribblePoints() const { return m_vScribblePoints; }
    const std::vector<xgm::Frame3f>& GetScribbleFrames() const { return m_vScribbleFrames; }
    std::shared_ptr<TransformManipWidget> GetTransformWidget() const { return m_pTransformWidget; }
    std::shared_ptr<DirectionOffsetManipWidget> GetOffsetWidget() const { return m_pOffsetWidget; }

private:
    InteractionResult PressSource(const MouseEvent& event);
    InteractionResult PressTarget(const MouseEvent& event);
    /// Picks a surface point and hands it to the side; false on a miss.
    bool PickPoint(const MouseEvent& event, bool bSource);
    void AddScribbleHit(const MouseEvent& event, bool bSource);
    void FinishScribble(bool bSource);
    void FinishPivot(const MouseEvent& event, bool bSource);
    void DuplicateObjects();
    InteractionResult Capture();

    std::shared_ptr<AlignSOTool> m_pTool;
    int m_eDragState = None;
    bool m_bHoldsInput = false;
    xgm::Frame3f m_SourcePickFrame;
    xgm::Frame3f m_TargetPickFrame;
    std::vector<Wm4::Vector2f> m_vScribblePoints;
    std::vector<xgm::Frame3f> m_vScribbleFrames;
    std::shared_ptr<TransformManipWidget> m_pTransformWidget;
    std::shared_ptr<DirectionOffsetManipWidget> m_pOffsetWidget;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pSourcePivotAddOn;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pTargetPivotAddOn;
};

}  // namespace fc

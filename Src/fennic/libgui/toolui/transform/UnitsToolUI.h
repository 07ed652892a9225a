#pragma once
// The units tool's UI. In the 3D view the user
//   - drags across a surface to make a dimension from the press point to the
//     last drag point (a release within 5 pixels of the press makes none);
//     either end snaps to a pivot under the pointer, the end never to the
//     start's own pivot;
//   - presses a dimension's end handle (when nothing of the surface is nearer
//     along the ray) to make it active, and drags to move that end; the press
//     itself is passed on;
//   - presses Delete or X to delete the active dimension;
//   - resizes the box drawn around the visible meshes, which rescales the
//     scene once, at the end of the drag, as one undo step.
// Every change goes through the units tool's operations. Modes: 0 idle, 1
// making a dimension, 2 moving an end point. UI thread only.

#include <memory>

#include "Core/ToolManager.h"
#include "SceneGraph/Scene.h"
#include "geometry/Frame3.h"
#include "geometry/XForm3.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/IBox.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class BoxManipWidget;
class Dimension;
class DimensionSetWidget;
class ToolUIPivotHitAddOn;
class UnitsTool;
class UnitsToolUI;

/// The box the box gizmo shows: the visible meshes' bounds (scene
/// coordinates) when the UI was bound, in the identity frame. Its frame
/// cannot be set.
class UnitsToolUI_Box : public xgm::IBox
{
public:
    UnitsToolUI_Box(const std::shared_ptr<UnitsToolUI>& pUI, const xgm::Frame3f& frame,
                    const Wm4::AxisAlignedBox3f& box);
    xgm::Frame3f GetFrame() override { return m_Frame; }
    /// An internal error: reported, and nothing changes.
    void SetFrame(const xgm::Frame3f& frame) override;
    Wm4::AxisAlignedBox3f GetBox() override { return m_Box; }
    void SetBox(const Wm4::AxisAlignedBox3f& box) override { m_Box = box; }

private:
    std::weak_ptr<UnitsToolUI> m_pUI;
    xgm::Frame3f m_Frame;
    Wm4::AxisAlignedBox3f m_Box;
};

/// Admits every object that is not a pivot.
class UnitsTool_PivotSOFilter : public Scene::SOFilter
{
public:
    bool Accept(const std::shared_ptr<SceneObject>& pObject) override;
};

class UnitsToolUI : public ToolUI
{
public:
    enum Mode
    {
        Idle = 0,
        MakingDimension = 1,
        MovingEndPoint = 2
    };
    /// The release must lie more than this many pixels from the press to make a dimension.
    static constexpr float MinDimensionDragPixels = 5.0f;

    UnitsToolUI();
    ~UnitsToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    /// Applies a pending asynchronous change of another id; never handled.
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    /// Delete or X with an active dimension removes it (handled).
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Base binding, the tool (another kind is reported as "m_pTool"), mode 0,
    /// the pivot helpers, the box widget and then the dimension widget.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Base shutdown, the widgets dropped, no pivot left marked.
    void Shutdown() override;

    virtual std::shared_ptr<BoxManipWidget> CreateBoxWidget();
    std::shared_ptr<DimensionSetWidget> CreateDimensionWidget();

    // ---- the box gizmo's handlers --------------------------------------------------
    /// Keeps the scene transform and the visible meshes' extents.
    void OnBoxDragBegin();
    /// Scales the kept transform so that world lengths become (L + d) / L
    /// times those at the drag's start, L the kept extents' length; a drag
    /// that shrinks the box to nothing (L + d <= 1e-6 L) or a box without
    /// extent is ignored.
    void OnBoxDragScale(float fLength);
    /// "worldX" from the new size's x (scene units) and a checkpoint.
    void OnBoxSizeEntered(const Wm4::Vector3f& vSize);

    // ---- state for the renderer and tests ---------------------------------------------
    std::shared_ptr<UnitsTool> GetUnitsTool() const { return m_pTool; }
    std::shared_ptr<BoxManipWidget> GetBoxWidget() const { return m_pBoxWidget; }
    std::shared_ptr<DimensionSetWidget> GetDimensionWidget() const { return m_pDimensionWidget; }
    int GetMode() const { return m_nMode; }
    const xgm::Frame3f& GetStartFrame() const { return m_StartFrame; }
    const xgm::Frame3f& GetCurrentFrame() const { return m_CurrentFrame; }
    std::shared_ptr<Dimension> GetPickedDimension() const { return m_pPickedDimension; }
    int GetPickedEndPoint() const { return m_nPickedEndPoint; }

private:
    void ClearPivotHighlights();

    std::shared_ptr<UnitsTool> m_pTool;
    std::shared_ptr<BoxManipWidget> m_pBoxWidget;
    std::shared_ptr<DimensionSetWidget> m_pDimensionWidget;
    xgm::XForm3d m_SavedTransform;
    Wm4::Vector3f m_vSavedSize{0.0f, 0.0f, 0.0f};
    int m_nMode = Idle;
    Wm4::Vector2f m_vPressPosition{0.0f, 0.0f};
    xgm::Frame3f m_StartFrame;
    xgm::Frame3f m_CurrentFrame;
    std::shared_ptr<Dimension> m_pPickedDimension;
    int m_nPickedEndPoint = -1;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pStartPivotAddOn;
    std::shared_ptr<ToolUIPivotHitAddOn> m_pEndPivotAddOn;
};

}  // namespace fc

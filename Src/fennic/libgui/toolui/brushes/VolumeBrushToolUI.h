#pragma once
// The tool UI of the volume brush: pointer, pen, wheel and keys become
// stroke calls and setting changes on the tool.
//
//   left press on the mesh      begins a stroke (Shift: secondary brush, Ctrl: inverted)
//   left drag                   one stroke sample, smoothed by "lazyness"
//   left held still             with "continuous", one more sample every 10 ms
//   right drag                  strength + 0.002 per pixel right or up
//   wheel                       size x 1.1 / x 0.9090909; with Ctrl strength +-0.02
//   ] / [                       size x 1.1 / / 1.1
//   Left, D, d / Right, F, f    previous / next brush of the brush controller
//   R r, S, B b, G g, E e       toggle "enableRefinement", "symmetric" (upper
//                               case only), "holdBoundary", "preserveGroups",
//                               "restrictToGroup"
//   A, a                        attraction to the target off, or back on
//   P, p                        take the mesh colour under the brush as the
//                               paint colour; the key still goes on
//
// While the custom symmetry plane is edited the brush takes no input: the
// plane's gizmo and a click on a pivot move the plane, and upper-case A ends
// the editing.

#include <memory>

#include "libgui/toolui/SymmetryPlaneEditing.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"
#include "wm4/Wm4Vector2.h"

namespace fc {

class ToolUIPivotHitAddOn;
class TransformManipWidget;
class VolumeBrushTool;
class VolumeBrushToolUI;

/// The gizmo's frame source: the bound tool's symmetry-plane frame.
class VolumeBrushToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit VolumeBrushToolUI_TransformFrame(std::shared_ptr<VolumeBrushToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<VolumeBrushToolUI> m_pUI;
};

class VolumeBrushToolUI : public ToolUI
{
public:
    /// Selects the neighbouring entry of the primary (true) or secondary brush list.
    class IBrushController
    {
    public:
        virtual ~IBrushController() = default;
        virtual void SelectNextBrush(bool bPrimary) = 0;
        virtual void SelectPreviousBrush(bool bPrimary) = 0;
    };

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    InteractionResult OnMouseHeld(const MouseEvent& event) override;
    /// A drag sample at the event (lazy-smoothed), handed to the tool.
    InteractionResult AddStrokeSample(const MouseEvent& event);
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the tool as a volume brush (another kind is reported as
    /// "m_pTool"), clears the Shift state and the brush controller.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Remembers the tool's attract strength for the A key.
    void RestoreSettings() override;
    /// Releases the snapped pivot, then hides the plane gizmo.
    void Shutdown() override;

    virtual void ShowSymmetryPlaneWidget();
    virtual void HideSymmetryPlaneWidget();
    virtual std::shared_ptr<TransformManipWidget> CreateSymmetryPlaneWidget();

    /// Not owned; null after every bind.
    void SetBrushController(IBrushController* pController) { m_pBrushController = pController; }
    IBrushController* GetBrushController() const { return m_pBrushController; }
    bool IsEditingSymmetryPlane() const { return SymmetryPlaneEditing::IsEditing(*this); }

    const std::shared_ptr<VolumeBrushTool>& GetBoundTool() const { return m_pTool; }
    Wm4::Vector2f GetLastPosition() const { return m_vLastPosition; }
    float GetStoredAttractStrength() const { return m_fStoredAttract; }
    std::shared_ptr<TransformManipWidget> GetPlaneWidget() const { return m_PlaneEditing.GetWidget(); }

private:
    bool RayThrough(const Wm4::Vector2f& vPoint, const MouseEvent& event, Wm4::Vector3f& vOrigin,
                    Wm4::Vector3f& vDirection) const;
    void ToggleParameter(const char* pName);
    void ToggleAttract();
    void PickColor();

    std::shared_ptr<VolumeBrushTool> m_pTool;
    IBrushController* m_pBrushController = nullptr;
    Wm4::Vector2f m_vLastPosition = Wm4::Vector2f(0.0f, 0.0f);
    float m_fStoredAttract = 0.0f;
    bool m_bShiftHeld = false;
    SymmetryPlaneEditing m_PlaneEditing;
};

}  // namespace fc

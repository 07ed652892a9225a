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
// the editing (SculptBrushToolUI).

#include <memory>

#include "libgui/toolui/brushes/SculptBrushToolUI.h"
#include "wm4/Wm4Vector2.h"

namespace fc {

class VolumeBrushTool;

class VolumeBrushToolUI : public SculptBrushToolUI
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

    /// A drag sample at the event (lazy-smoothed), handed to the tool.
    InteractionResult AddStrokeSample(const MouseEvent& event);
    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the tool as a volume brush (another kind is reported as
    /// "m_pTool"), clears the Shift state and the brush controller.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Remembers the tool's attract strength for the A key.
    void RestoreSettings() override;
    void Shutdown() override;

    /// Not owned; null after every bind.
    void SetBrushController(IBrushController* pController) { m_pBrushController = pController; }
    IBrushController* GetBrushController() const { return m_pBrushController; }

    const std::shared_ptr<VolumeBrushTool>& GetBoundTool() const { return m_pTool; }
    Wm4::Vector2f GetLastPosition() const { return m_vLastPosition; }
    float GetStoredAttractStrength() const { return m_fStoredAttract; }

private:
    InteractionResult OnBrushMouseDown(const MouseEvent& event) override;
    InteractionResult OnBrushMouseDrag(const MouseEvent& event) override;
    InteractionResult OnBrushMouseUp(const MouseEvent& event) override;
    InteractionResult OnBrushMouseMove(const MouseEvent& event) override;
    InteractionResult OnBrushMouseHeld(const MouseEvent& event) override;
    InteractionResult OnBrushMouseWheel(const SlideEvent& event) override;
    InteractionResult OnBrushKeyEvent(const KeyEvent& event) override;
    bool RayThrough(const Wm4::Vector2f& vPoint, const MouseEvent& event, Wm4::Vector3f& vOrigin,
                    Wm4::Vector3f& vDirection) const;
    void ToggleAttract();
    void PickColor();

    std::shared_ptr<VolumeBrushTool> m_pTool;
    IBrushController* m_pBrushController = nullptr;
    Wm4::Vector2f m_vLastPosition = Wm4::Vector2f(0.0f, 0.0f);
    float m_fStoredAttract = 0.0f;
    bool m_bShiftHeld = false;
};

}  // namespace fc

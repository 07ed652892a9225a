#pragma once
// The common part of the tool UIs of the two sculpting brushes (the surface
// brush and the volume brush):
//
// - While the custom symmetry plane is edited the brush takes no input: the
//   plane's gizmo and a click on a pivot move the plane, and upper-case A
//   ends the editing. Otherwise every input goes to the concrete UI's
//   handler (OnBrush...), which passes it to a tool that handles input
//   itself (the surface brush); nothing at all while no tool of the UI's
//   kind is bound.
// - The keys both brushes share:
//
//     ]  / [      brush size x 1.1 / / 1.1
//     R, r        toggle "enableRefinement"
//     B, b        toggle "holdBoundary"
//     G, g        toggle "preserveGroups"
//     E, e        toggle "restrictToGroup"
//
// - Picking the paint colour from the mesh under the brush, and the gizmo of
//   the symmetry plane.

#include <memory>

#include "Core/MeshToolsAssert.h"
#include "libgui/toolui/SymmetryPlaneEditing.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class SculptBrushTool;
class SculptBrushToolUI;
class TransformManipWidget;

/// The gizmo's frame source: the bound tool's symmetry-plane frame.
class SculptBrushToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit SculptBrushToolUI_TransformFrame(std::shared_ptr<SculptBrushToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<SculptBrushToolUI> m_pUI;
};

class SculptBrushToolUI : public ToolUI
{
public:
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    InteractionResult OnMouseHeld(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    /// Releases the snapped pivot, then hides the plane gizmo.
    void Shutdown() override;

    virtual void ShowSymmetryPlaneWidget();
    virtual void HideSymmetryPlaneWidget();
    virtual std::shared_ptr<TransformManipWidget> CreateSymmetryPlaneWidget();
    bool IsEditingSymmetryPlane() const { return SymmetryPlaneEditing::IsEditing(*this); }

    /// The bound tool; null while none of the UI's kind is bound.
    const std::shared_ptr<SculptBrushTool>& GetSculptTool() const { return m_pSculptTool; }
    std::shared_ptr<TransformManipWidget> GetPlaneWidget() const { return m_PlaneEditing.GetWidget(); }

    /// The wheel's brush change: the size x 1.1 / x 0.9090909, with Ctrl the
    /// strength +-0.02.
    static InteractionResult WheelBrush(SculptBrushTool& tool, const SlideEvent& event);

protected:
    /// Binds the UI (ToolUI::BindToTool) and keeps the tool as one of the
    /// UI's kind; another kind is reported and leaves both null.
    template <class TTool>
    void BindSculptTool(std::shared_ptr<TTool>& pTyped, const std::shared_ptr<Tool>& pTool,
                        const std::shared_ptr<ToolManager>& pManager)
    {
        ToolUI::BindToTool(pTool, pManager);
        pTyped = std::dynamic_pointer_cast<TTool>(pTool);
        fcASSERT_AS(pTyped != nullptr, "m_pTool");
        m_pSculptTool = pTyped;
    }

    // The concrete UI's handling of the input, with a tool bound and the
    // plane not edited; here a tool that handles input itself has it.
    virtual InteractionResult OnBrushMouseDown(const MouseEvent& event);
    virtual InteractionResult OnBrushMouseDrag(const MouseEvent& event);
    virtual InteractionResult OnBrushMouseUp(const MouseEvent& event);
    virtual InteractionResult OnBrushMouseMove(const MouseEvent& event);
    virtual InteractionResult OnBrushMouseHeld(const MouseEvent& event);
    virtual InteractionResult OnBrushMouseWheel(const SlideEvent& event);
    virtual InteractionResult OnBrushKeyEvent(const KeyEvent& event);

    /// The keys both brushes share (see above); false for any other.
    bool HandleSharedKey(char cCharacter);
    /// Flips the tool's boolean parameter of that key.
    void ToggleParameter(const char* pName);
    /// The mesh colour nearest the point becomes the paint colour.
    void PickColorAt(const Wm4::Vector3f& vAt);

private:
    /// Hands the event to the bound tool when it handles input itself.
    template <class TEvent>
    InteractionResult PassToTool(InteractionResult (InteractionHandler::*handle)(const TEvent&), const TEvent& event);

    std::shared_ptr<SculptBrushTool> m_pSculptTool;
    SymmetryPlaneEditing m_PlaneEditing;
};

}  // namespace fc

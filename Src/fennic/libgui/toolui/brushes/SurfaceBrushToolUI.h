#pragma once
// The tool UI of the surface brush: pointer, wheel and most keys go straight
// to the tool, which handles its own strokes; the UI adds the keys that
// switch the brush options and pick the paint colour from the mesh:
//
//   ]  / [      brush size x 1.1 / / 1.1
//   R, r        toggle "enableRefinement"
//   S           toggle symmetry (a lower-case s goes to the tool)
//   B, b        toggle "holdBoundary"
//   G, g        toggle "preserveGroups"
//   E, e        toggle "restrictToGroup"
//   P, p        take the mesh colour under the brush as the paint colour
//
// Every other key goes to the tool, whose answer is returned.
//
// While the custom symmetry plane is edited nothing reaches the tool: the
// plane's gizmo and a click on a pivot move the plane, and upper-case A ends
// the editing (as in the volume brush UI).

#include "libgui/toolui/SymmetryPlaneEditing.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"

namespace fc {

class SurfaceBrushTool;
class SurfaceBrushToolUI;
class TransformManipWidget;

/// The gizmo's frame source: the bound tool's symmetry-plane frame.
class SurfaceBrushToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit SurfaceBrushToolUI_TransformFrame(std::shared_ptr<SurfaceBrushToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<SurfaceBrushToolUI> m_pUI;
};

class SurfaceBrushToolUI : public ToolUI
{
public:
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    InteractionResult OnMouseHeld(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the tool as a surface brush (another kind of tool is reported
    /// and the UI then passes nothing on).
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Releases the snapped pivot, then hides the plane gizmo.
    void Shutdown() override;

    virtual void ShowSymmetryPlaneWidget();
    virtual void HideSymmetryPlaneWidget();
    virtual std::shared_ptr<TransformManipWidget> CreateSymmetryPlaneWidget();
    bool IsEditingSymmetryPlane() const { return SymmetryPlaneEditing::IsEditing(*this); }

    const std::shared_ptr<SurfaceBrushTool>& GetBoundTool() const { return m_pTool; }
    std::shared_ptr<TransformManipWidget> GetPlaneWidget() const { return m_PlaneEditing.GetWidget(); }

private:
    void ToggleParameter(const char* pName);
    void PickColor();

    std::shared_ptr<SurfaceBrushTool> m_pTool;
    SymmetryPlaneEditing m_PlaneEditing;
};

}  // namespace fc

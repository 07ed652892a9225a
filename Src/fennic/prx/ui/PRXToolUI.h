#pragma once
// The print tool's user interface. The print context's menus and panel drive
// the tool; the UI holds the bound print tool, shows and hides the transform
// gizmo that edits the tool's pending transform (moves, turns and scales call
// the tool's SetPosition, SetRotation and SetScale, and the gizmo stands at
// the tool's current frame), and owns the mass-properties widget of the
// stability analysis. A double-click release in the view is always taken,
// so that no other handler acts on it while the tool is active.
//
// The gizmo is hidden after binding; ShowTransformWidget makes a new one each
// time, HideTransformWidget empties the whole widget set (a mass-properties
// widget too). UI thread only.

#include <memory>

#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"

namespace fc {
class TransformManipWidget;
}

namespace prx {

class PRXMassPropsWidget;
class PRXTool;
class PRXToolUI;

/// The gizmo's frame source: the bound print tool's current frame.
class PRXToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit PRXToolUI_TransformFrame(std::shared_ptr<PRXToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<PRXToolUI> m_pUI;
};

class PRXToolUI : public fc::ToolUI
{
public:
    PRXToolUI();
    ~PRXToolUI() override;

    std::shared_ptr<fc::ToolUI> Clone() override;
    /// Binds; a tool that is not a print tool is reported ("m_pTool") and
    /// leaves the UI without one.
    void BindToTool(const std::shared_ptr<fc::Tool>& pTool, const std::shared_ptr<fc::ToolManager>& pManager) override;

    /// Detaches and empties the widget set (the gizmo's frame source holds the UI).
    void Shutdown() override;

    fc::InteractionResult OnMouseMove(const fc::MouseEvent& event) override;
    bool WantsDoubleClick() override { return false; }
    /// Always handled.
    fc::InteractionResult OnMouseDoubleClickUp(const fc::MouseEvent& event) override;

    /// Makes a gizmo and adds it to the widget set.
    void ShowTransformWidget();
    /// Removes every widget of the set (the gizmo and any mass-properties widget).
    void HideTransformWidget();
    /// A gizmo set up for the print tool, not shown: every part but the YZ and
    /// XY triangles, rotation snapping, the tool manager's coordinate transform,
    /// the scene's grid increment as snap step, frame mode 0, the tool as target.
    std::shared_ptr<fc::TransformManipWidget> CreateTransformWidget();
    /// Makes a mass-properties widget for the stability analysis, binds it to
    /// the print tool and adds it to the widget set in place of the one an
    /// earlier analysis made.
    void ShowMassPropertiesWidget();

    bool IsTransformShown() const { return m_bTransformShown; }
    std::shared_ptr<fc::TransformManipWidget> GetTransformWidget() const { return m_pTransformWidget; }
    std::shared_ptr<PRXMassPropsWidget> GetMassPropsWidget() const { return m_pMassPropsWidget; }
    std::shared_ptr<PRXTool> GetPrintTool() const { return m_pTool; }

private:
    std::shared_ptr<PRXTool> m_pTool;
    std::shared_ptr<fc::TransformManipWidget> m_pTransformWidget;
    bool m_bTransformShown = false;
    std::shared_ptr<PRXMassPropsWidget> m_pMassPropsWidget;
};

}  // namespace prx

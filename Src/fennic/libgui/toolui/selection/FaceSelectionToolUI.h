#pragma once
// The tool UI of the face selection tool: turns 3D-view input into the tool's
// gestures.
//
//   left press on the target        paint stroke (Shift or Ctrl at the press
//                                   removes); in lasso mode with nothing
//                                   selected, a curve drawn on the surface:
//                                   a loop selects its inside and leaves the
//                                   view; the tip says why when it did not
//                                   (ends apart, or round no face)
//   left press off the target       freehand lasso; a release within the
//                                   lasso spacing of the press turns it into
//                                   a polygon of clicks, closed by a click
//                                   within 25 px of its first point
//   lasso mode                      nothing selected: replace; Shift adds,
//                                   Ctrl removes
//   right drag                      grow by geodesic distance (0.02 a pixel)
//                                   or flood by crease angle (0.025) or
//                                   colour (0.005), dragging right or up grows
//   Ctrl + wheel                    grow by 0.2 a notch, one asynchronous change
//   wheel, ] and [                  brush size x 1.1 or / 1.1
//   double click on the target      along the open boundary under the brush,
//                                   or the face group (colour mode 1, no
//                                   Shift) or the region under it
//   double click on another mesh    the target's triangles inside it
//
// While the custom symmetry plane is edited (the renderer switches the mode
// each frame from the brush settings) the selection takes no input: a
// transform gizmo moves the tool's plane, a click on a pivot snaps the plane
// to it, and upper-case A ends the editing.
//
// The brush type persists as "BrushAreaType" in the tool's settings section.
// UI thread only.

#include <memory>

#include "geometry/Frame3.h"
#include "base/Signal.h"
#include "libgui/toolui/SymmetryPlaneEditing.h"
#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/SpatialLocation.h"
#include "wm4/Wm4Vector2.h"

namespace fc {

class FaceSelectionTool;
class FaceSelectionToolUI;
class TransformManipWidget;
struct SceneHitInfo;

/// The gizmo's frame source: the bound tool's symmetry-plane frame.
class FaceSelectionToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit FaceSelectionToolUI_TransformFrame(std::shared_ptr<FaceSelectionToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<FaceSelectionToolUI> m_pUI;
};

class FaceSelectionToolUI : public ToolUI
{
public:
    /// The key of the brush type in its settings section.
    static constexpr const char* kBrushAreaType = "BrushAreaType";

    /// The gesture in progress.
    enum FaceSelectionUIState
    {
        Idle = 0,
        PaintStroke = 1,
        SurfaceCurve = 2,
        LassoDrag = 3,
        PolygonLasso = 4,
        GeodesicGrow = 5,
        ExpandContract = 6,
        SymmetryPlaneEdit = 7
    };

    FaceSelectionToolUI();
    ~FaceSelectionToolUI() override;

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    bool WantsDoubleClick() override { return true; }
    InteractionResult OnMouseDoubleClick(const MouseEvent& event) override;
    InteractionResult OnMouseDoubleClickUp(const MouseEvent& event) override;
    InteractionResult OnMouseWheel(const SlideEvent& event) override;
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    std::shared_ptr<ToolUI> Clone() override;
    /// Binds, then follows the brush settings' symmetry-plane editing: enters
    /// it at once when it is on, and enters or leaves it whenever it changes.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Reads "BrushAreaType"; a missing value leaves the tool's brush type.
    void RestoreSettings() override;
    /// Writes "BrushAreaType", releases the snapped pivot, the base
    /// shutdown, then leaves the symmetry-plane editing.
    void Shutdown() override;

    /// Enters the symmetry-plane editing: the pivot add-on (axes remapped) and
    /// the gizmo in the widget set, made when missing.
    virtual void BeginSymmetryPlaneEdit();
    /// Back to Idle with the widget set emptied and the gizmo dropped; nothing
    /// when neither editing nor holding a gizmo.
    virtual void EndSymmetryPlaneEdit();
    virtual std::shared_ptr<TransformManipWidget> CreateTransformWidget();

    int GetState() const { return m_eState; }
    const std::shared_ptr<FaceSelectionTool>& GetBoundTool() const { return m_pTool; }
    std::shared_ptr<TransformManipWidget> GetTransformWidget() const { return m_PlaneEditing.GetWidget(); }
    std::shared_ptr<ToolUIPivotHitAddOn> GetPivotAddOn() const { return m_PlaneEditing.GetPivotAddOn(); }
    /// Applies to the bound tool's selection, by the mode, the triangles of
    /// its target whose three corners lie inside the mesh object (or inside
    /// its mirror image with symmetry on); recorded. Nothing for an object
    /// that is not a mesh.
    void SelectTrianglesInsideHitObject(const std::shared_ptr<class SceneObject>& pObject, int nMode);

private:
    bool FindTargetHit(const MouseEvent& event, bool bPrevious, xgm::Frame3f& frame, unsigned& nTriangle) const;
    int LassoMode(const MouseEvent& event) const;
    void StartLasso(const Wm4::Vector2f& vPosition);
    void FlushAsyncChange();
    // The tip for a surface curve that ended without selecting.
    void TellCurveOutcome();

    std::shared_ptr<FaceSelectionTool> m_pTool;
    int m_eState = Idle;
    bool m_bDoubleClickPending = false;
    Wm4::Vector2f m_vDragStart{0.0f, 0.0f};
    float m_fStartAmount = 0.0f;
    float m_fWheelSum = 0.0f;
    Wm4::Vector2f m_vLastPoint{0.0f, 0.0f};
    float m_fLassoSpacing = 2.0f;
    // Modifiers held at the press that started the gesture.
    bool m_bPressShift = false;
    bool m_bPressCtrl = false;
    // The history position right after the stroke of the last press was
    // recorded: a double click undoes that stroke only while nothing came
    // after it (a press that starts no stroke clears it).
    bool m_bStrokeRecorded = false;
    unsigned m_nStrokePosition = 0;
    // The gizmo and pivot add-on of the symmetry-plane editing.
    SymmetryPlaneEditing m_PlaneEditing{true};
    // Follows the brush settings' symmetry-plane editing while bound.
    xgm::ScopedSignalConnection m_PlaneEditingConnection;
};

}  // namespace fc

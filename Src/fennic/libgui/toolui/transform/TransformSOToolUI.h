#pragma once
// The user interface of the transform tool (TransformSOTool): one transform
// gizmo on the group of objects the tool moves, turns and scales.
//
// The gizmo reads its frame from the tool's current frame and writes its drags
// straight into the tool through ITransformable; the tool only previews the
// transform until it is accepted (TransformSOToolRenderer draws the preview).
// The UI also
//   - tells the gizmo which parts apply (a group without meshes loses the
//     scale squares and the pickable centre cube);
//   - keeps the frame type and the translate snap unit between uses of the
//     tool, in the running program's Config only;
//   - snaps the transform centre onto a clicked pivot while the transform is a
//     pure translation (the gizmo jumps to the pivot, the objects stay);
//   - duplicates the objects at their previewed place with the D key
//     ("Bunny" gives "Bunny (copy)", then "Bunny (copy 1)", ...);
//   - gives the tool's property panel the group's previewed dimensions and
//     the gizmo's snap settings.
//
// Mesh groups of more than 100000 vertices are large: their world extents are
// not rescanned while a rotation arc is dragged in world frame mode, and the
// panel is told to ask again when the arc is released. UI thread only.

#include <memory>
#include <string>
#include <vector>

#include "libgui/toolui/ToolUI.h"
#include "libgui/widgets/IDimensionable.h"
#include "libgui/widgets/SpatialLocation.h"
#include "wm4/Wm4Matrix3.h"

namespace xgm {
class GSurface;
}

namespace fc {

class PivotSO;
class TransformManipWidget;
class TransformSOTool;
class TransformSOToolUI;

/// The extents of the tool's meshes, read from every live vertex.
class TransformSOToolUI_Dimension : public xgm::IDimensionable
{
public:
    explicit TransformSOToolUI_Dimension(std::vector<std::shared_ptr<xgm::GSurface>> vSurfaces);
    /// Smallest and largest P . D over every live vertex P, in double precision;
    /// (largest double, -largest double) without vertices.
    void GetRange(const Wm4::Vector3f& vDirection, double& fMin, double& fMax) override;

private:
    std::vector<std::shared_ptr<xgm::GSurface>> m_vSurfaces;
};

/// The gizmo's frame source: the tool's current frame.
class TransformSOToolUI_TransformFrame : public xgm::ISpatialFrame
{
public:
    explicit TransformSOToolUI_TransformFrame(std::shared_ptr<TransformSOToolUI> pUI);
    xgm::Frame3f GetFrame() override;

private:
    std::shared_ptr<TransformSOToolUI> m_pUI;
};

class TransformSOToolUI : public ToolUI
{
public:
    /// Vertex count above which a group is large.
    static constexpr unsigned kLargeSelectionVertices = 100000;

    TransformSOToolUI();
    ~TransformSOToolUI() override;

    // ---- life cycle ----------------------------------------------------------------------

    /// A new, unbound UI.
    std::shared_ptr<ToolUI> Clone() override;
    /// Keeps the transform tool (a tool of another kind is reported and the UI
    /// stays without one), measures the group and puts the gizmo in the widget set.
    void BindToTool(const std::shared_ptr<Tool>& pTool, const std::shared_ptr<ToolManager>& pManager) override;
    /// Takes back the frame type and snap unit of the last use (not during undo or redo).
    void RestoreSettings() override;
    /// Keeps the frame type and snap unit, drops the gizmo and unmarks the active pivot.
    void Shutdown() override;
    /// The gizmo, set up for the bound tool.
    virtual std::shared_ptr<TransformManipWidget> CreateTransformWidget();

    // ---- input -----------------------------------------------------------------------------

    /// The gizmo first; else, during a pure translation, a press on a pivot.
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    /// Completes a pivot click: a release over the pressed pivot snaps to it.
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    InteractionResult OnMouseMove(const MouseEvent& event) override;
    /// "D" duplicates the objects at their previewed place; other keys go to the base.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;

    // ---- the property panel's operations -----------------------------------------------

    /// The group's previewed size along axis 0..2 (0 without meshes), in world
    /// units when bInWorldUnits.
    double GetWorldDimension(int iDimension, bool bInWorldUnits);
    bool CanChangeFrame();
    bool IsSnappingEnabled() const;
    bool IsAbsoluteSnappingEnabled() const;
    void SetSnappingEnabled(bool bEnable);
    void SetAbsoluteSnapping(bool bEnable);
    /// The gizmo's snap unit divided by its translate snap ticks.
    double GetSnapStepSize() const;
    /// A step that divides the unit at least four times only changes the
    /// ticks; any other step in [0.01, 100] becomes a fifth of a new unit.
    void SetSnapStepSize(double fStep);

    // ---- state for the renderer, the panel and tests ----------------------------------------

    std::shared_ptr<TransformSOTool> GetTransformTool() const { return m_pTool; }
    std::shared_ptr<TransformManipWidget> GetTransformWidget() const { return m_pTransformWidget; }
    bool IsLargeSelection() const { return m_bLargeSelection; }
    bool IsInteracting() const { return m_bInteracting; }
    bool HasDimensionSource() const { return m_pDimension != nullptr; }
    std::shared_ptr<PivotSO> GetActivePivot() const { return m_pActivePivot; }
    /// The name a copy of an object named sName gets before the scene makes it
    /// unique: "Bunny" gives "Bunny (copy)"; "Bunny (copy)" gives the first
    /// free of "Bunny (copy 1)", "Bunny (copy 2)", ...
    static std::wstring MakeCopyName(const std::shared_ptr<Scene>& pScene, const std::wstring& sName,
                                     const std::wstring& sMarker);

private:
    void OnWidgetSnapSettingsChanged(int nCode);
    void OnWidgetHandleReleased(int nPart);
    void NotifyPanel();
    std::shared_ptr<PivotSO> FindPivotUnderCursor(const MouseEvent& event);
    /// The rotation is bitwise the identity and the scale bitwise (1, 1, 1).
    bool IsPureTranslation();
    void SnapToPivot(const std::shared_ptr<PivotSO>& pPivot);
    void DuplicateObjects();

    std::shared_ptr<TransformSOTool> m_pTool;
    bool m_bInteracting = false;
    bool m_bLargeSelection = false;
    std::shared_ptr<TransformSOToolUI_Dimension> m_pDimension;
    Wm4::Matrix3f m_mLocalRotationCache = Wm4::Matrix3f::ZERO;
    double m_vLocalExtents[3] = {-1.0, 0.0, 0.0};
    Wm4::Matrix3f m_mWorldRotationCache = Wm4::Matrix3f::ZERO;
    double m_vWorldExtents[3] = {-1.0, 0.0, 0.0};
    std::shared_ptr<TransformManipWidget> m_pTransformWidget;
    std::shared_ptr<PivotSO> m_pPressedPivot;
    std::shared_ptr<PivotSO> m_pActivePivot;
};

}  // namespace fc

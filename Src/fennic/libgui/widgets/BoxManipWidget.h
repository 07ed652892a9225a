#pragma once
// The units tool's box gizmo: the twelve edges of an oriented box, a
// dimension label per box axis showing the box size in world units, and a
// small snapping panel (snapping "S", absolute snapping "A", the increment
// and two arrows that make it finer or coarser).
//
// Dragging a label's pointers resizes the box uniformly so that the dragged
// size follows the pointer along the label, snapped to step / ticks while
// snapping is on. The widget never changes the box: it emits the size at the
// press (SizeBeginSignal) and the new size at the release (SizeEndSignal),
// both in local (scene) units, and the tool applies it. The panel's buttons
// act on release wherever the release happens; the arrow keys step the tick
// count through 1, 2, 4, 5, 10, 20, 100 (Left and Down finer).
//
// Two coordinate spaces: local coordinates, in which the box lives, and world
// units, in which labels and snap steps are counted; the coordinate transform
// maps world to local (MapPoint, MapVector) and back (UnmapPoint, UnmapVector)
// and must scale uniformly.
//
// The geometry is rebuilt at every overlay draw and picked at the next press.
// UI thread only.

#include <memory>

#include "base/Signal.h"
#include "geometry/Frame3.h"
#include "geometry/ICoordinateXForm3.h"
#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class IBox;
}

namespace fc {

class BoxManipWidget : public Widget
{
public:
    enum HandleID
    {
        NoHandle = 0,
        XLabel = 1,
        YLabel = 2,
        ZLabel = 3,
        SnapButton = 4,
        AbsoluteButton = 5,
        CoarserButton = 6,
        FinerButton = 7
    };

    BoxManipWidget();
    ~BoxManipWidget() override;

    // Declared for the tool UI to connect to; never emitted.
    xgm::Signal<float> ScaleBeginSignal;
    xgm::Signal<float> ScaleChangeSignal;
    xgm::Signal<float> ScaleEndSignal;
    /// The box size (local units) when a label drag starts.
    xgm::Signal<Wm4::Vector3f> SizeBeginSignal;
    /// Declared; never emitted.
    xgm::Signal<Wm4::Vector3f> SizeChangeSignal;
    /// The new box size (local units) when a label drag ends.
    xgm::Signal<Wm4::Vector3f> SizeEndSignal;

    // ---- configuration --------------------------------------------------------------

    /// A transform that does not scale uniformly is reported and used.
    void SetTransformFrame(const std::shared_ptr<xgm::ICoordinateXForm3f>& pTransform);
    /// The snap step in world units.
    void SetSnapStep(float fWorldStep);
    /// Stores the switch in the configuration too.
    void SetSnappingEnabled(bool bEnable);
    /// Clamps to 1..100 and stores the count in the configuration too.
    void SetSnapTicks(int nTicks);
    virtual void SetBox(const std::shared_ptr<xgm::IBox>& pBox);

    /// The tick count the finer (bFiner) or coarser button would set: the
    /// neighbour in the list, the ends staying; a count off the list stays.
    static int StepTicks(int nTicks, bool bFiner);
    /// |value| rounded to the nearest multiple of step / ticks (halves up),
    /// with the sign of value.
    static float SnapToIncrement(float fValue, int nTicks, float fStep);

    // ---- input and drawing ---------------------------------------------------------------

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    /// The four arrow keys step the ticks (handled); anything else is not handled.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    void Render(Renderer* pRenderer) override;
    void RenderOverlay(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    bool HitTest(float x, float y, float& fDistance) override;

    virtual void UpdateGeometry();
    virtual void BeginDrag(const MouseEvent& event);
    virtual void UpdateDrag(const MouseEvent& event);
    virtual void EndDrag(const MouseEvent& event);

    /// The id of the handle under the screen point (rows from the top), 0 when none.
    int PickHandle(const Wm4::Vector2f& vScreen);

    // ---- state for the tool UI and tests ---------------------------------------------------

    int GetActiveHandle() const { return m_nActiveHandle; }
    bool GetSnappingEnabled() const { return m_bSnapping; }
    bool GetAbsoluteSnapping() const { return m_bAbsoluteSnapping; }
    int GetSnapTicks() const { return m_nSnapTicks; }
    float GetSnapStep() const { return m_fSnapStep; }
    const xgm::GeometrySet& GetGeometry() const { return m_geometry; }
    /// The X, Y or Z label's frame of the last build; its X axis is the drag direction.
    const xgm::Frame3f& GetLabelFrame(int nAxis) const { return m_labelFrames[nAxis]; }
    /// The size the running (or last) drag computed, local units.
    const Wm4::Vector3f& GetNewSize() const { return m_vNewSize; }
    /// World length of one pixel at the box (last build).
    float GetPixelSize() const { return m_fPixelSize; }

private:
    bool GetPixelRay(const Wm4::Vector2f& vScreen, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection) const;
    /// Local length per world length along a diagonal.
    float LocalPerWorld() const;
    void AppendEdges(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax);
    void AppendLabels(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax, const Wm4::Vector3f& vShownSize);
    void AppendLabel(int nID, const xgm::Frame3f& frame, float h, const std::string& text,
                     const xgm::GeometrySet::Color& color);
    void AppendSnapPanel(const Wm4::Vector3f& vMin, const Wm4::Vector3f& vMax, const xgm::Frame3f& billboard);
    void SetTicksAndStore(int nTicks);

    std::shared_ptr<xgm::IBox> m_pBox;
    std::shared_ptr<xgm::ICoordinateXForm3f> m_pTransform;
    xgm::Frame3f m_frame;
    xgm::Frame3f m_pressFrame;
    xgm::GeometrySet m_geometry;
    float m_fPixelSize = 0.0f;
    int m_nActiveHandle = NoHandle;
    bool m_bSnapping = false;
    bool m_bAbsoluteSnapping = true;
    float m_fSnapStep = 1.0f;
    int m_nSnapTicks = 4;
    xgm::Frame3f m_labelFrames[3];
    Wm4::Vector3f m_vStartSize{0.0f, 0.0f, 0.0f};
    Wm4::Vector3f m_vStartSizeWorld{0.0f, 0.0f, 0.0f};
    xgm::Frame3f m_dragFrame;
    Wm4::Vector3f m_vNewSize{0.0f, 0.0f, 0.0f};
    float m_fSnappedStart = 0.0f;
    float m_fDragStep = 1.0f;
};

}  // namespace fc

#pragma once
// Two flat arrows along one axis of a tool's frame, drawn beside the tool's
// origin (or at a location the tool UI supplies):
//  - the offset arrow (id 1) points along the axis; dragging it slides the
//    tool's frame along that axis, the grabbed point staying under the cursor;
//  - the flip arrow (id 2) points the other way; a click on it (press and
//    release both on the arrow) turns the tool's frame half a turn about the
//    axis two places after the chosen one, which reverses the chosen axis.
// Each arrow is shown only while its option flag is set; the cut and mirror
// tool UIs show only the flip arrow, so the widget is their "reverse the
// plane" button. Arrows seen (nearly) edge-on fade out and cannot be picked.
//
// The geometry is rebuilt before each on-top draw and picked on the next
// press. UI thread only.

#include <memory>

#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4Vector2.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
class ISpatialLocation;
}

namespace fc {

class ITransformable;

class DirectionOffsetManipWidget : public Widget
{
public:
    enum HandleID
    {
        NoHandle = 0,
        OffsetArrow = 1,
        FlipArrow = 2
    };

    DirectionOffsetManipWidget();
    ~DirectionOffsetManipWidget() override;

    void SetOptionFlags(bool bShowOffsetArrow, bool bShowFlipArrow);

    InteractionResult OnMouseDown(const MouseEvent& event) override;
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    /// Claims Shift presses and releases while an arrow is held; nothing else.
    InteractionResult OnKeyEvent(const KeyEvent& event) override;
    void Render(Renderer* pRenderer) override;
    void RenderOnTop(Renderer* pRenderer) override;
    bool HitTest(float x, float y, float& fDistance) override;

    /// The target should have a frame; one without is reported and used with
    /// the identity frame.
    virtual void SetTarget(const std::shared_ptr<ITransformable>& pTarget);
    /// Where the arrows sit; empty = the target's origin.
    virtual void SetLocation(const std::shared_ptr<xgm::ISpatialLocation>& pLocation);
    /// 0, 1, 2 = the target frame's X, Y, Z axis (2 by default).
    virtual void SetAxisIndex(int nAxis);
    virtual void UpdateGeometry();
    virtual bool ShowOffsetArrow() const { return m_bShowOffsetArrow; }
    virtual bool ShowFlipArrow() const { return m_bShowFlipArrow; }
    virtual void BeginDrag(const MouseEvent& event);
    virtual void UpdateDrag(const MouseEvent& event);
    virtual void EndDrag(const MouseEvent& event);

    /// The id of the arrow under the screen point (rows from the top), 0 when none.
    int PickHandle(const Wm4::Vector2f& vScreen);
    /// The half turn that reverses the chosen axis, applied to the target.
    void FlipDirection();
    /// One step of the offset drag; bStart takes the grab offset.
    void DragOffset(const Wm4::Vector2f& vScreen, bool bStart);

    // ---- state for the tool UI and tests ---------------------------------------------
    int GetActiveHandle() const { return m_nActiveHandle; }
    int GetAxisIndex() const { return m_nAxis; }
    const xgm::GeometrySet& GetGeometry() const { return m_geometry; }
    /// World length of one pixel at the arrow base (last build).
    float GetPixelSize() const { return m_fPixelSize; }

private:
    xgm::Frame3f TargetFrame() const;
    bool GetPixelRay(const Wm4::Vector2f& vScreen, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection) const;

    std::shared_ptr<ITransformable> m_pTarget;
    std::shared_ptr<xgm::ISpatialLocation> m_pLocation;
    xgm::GeometrySet m_geometry;
    float m_fPixelSize = 0.0f;
    int m_nActiveHandle = NoHandle;
    int m_nAxis = 2;
    bool m_bShowOffsetArrow = true;
    bool m_bShowFlipArrow = true;
    Wm4::Vector3f m_vGrabOffset{0.0f, 0.0f, 0.0f};
};

}  // namespace fc

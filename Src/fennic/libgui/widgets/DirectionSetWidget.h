#pragma once
// The candidate print orientations of an orientation tool as a fan of flat
// arrows around the tool's object, one per candidate, each pointing along the
// candidate's direction. An arrow's length and colour follow the candidate's
// score within the list (short and pink for the lowest, long and white for
// the highest); a small bar chart beside it shows strength (red), support
// volume (green) and support area (blue) at 50 pixels per unit. The selected
// candidate is opaque with a blue border and labelled bars; the others are
// half transparent.
//
// A click (press and release on the same candidate's arrow or bars) selects
// that candidate in the tool. The geometry is built in the object's own
// coordinates at every overlay pass and drawn under the tool's rotation about
// its origin, so picks map the pointer ray back through the inverse of the
// tool's transform. Nothing is drawn and every press passes through while the
// tool has no candidates. UI thread only.

#include <memory>

#include "libgui/widgets/Widget.h"
#include "tools/GeometrySet.h"
#include "wm4/Wm4AxisAlignedBox3.h"
#include "wm4/Wm4Vector2.h"

namespace fc {

class OrientationTool;

class DirectionSetWidget : public Widget
{
public:
    DirectionSetWidget();
    ~DirectionSetWidget() override;

    /// Picks the candidate under the press; not handled over nothing,
    /// otherwise a capture.
    InteractionResult OnMouseDown(const MouseEvent& event) override;
    /// Handled; nothing moves.
    InteractionResult OnMouseDrag(const MouseEvent& event) override;
    /// Selects the candidate when the release hits the one pressed; handled.
    InteractionResult OnMouseUp(const MouseEvent& event) override;
    /// Nothing: the widget draws in the overlay pass.
    void Render(Renderer* pRenderer) override;
    /// Builds the geometry and draws it under the tool's rotation.
    void RenderOverlay(Renderer* pRenderer) override;
    bool HitTest(float x, float y, float& fDistance) override;

    /// Keeps the tool and takes the bounds of its target object's mesh.
    virtual void SetTool(const std::shared_ptr<OrientationTool>& pTool);

    /// The candidate's pick id (index + 1) under the screen point (rows from
    /// the top), 0 when none.
    int PickOrientation(const Wm4::Vector2f& vScreen);
    /// Rebuilds the geometry from the camera and the tool's candidates.
    void BuildGeometry();

    // ---- state for the tool UI and tests ---------------------------------------------
    std::shared_ptr<OrientationTool> GetTool() const { return m_pTool; }
    const xgm::GeometrySet& GetGeometry() const { return m_geometry; }
    const Wm4::AxisAlignedBox3f& GetObjectBounds() const { return m_ObjectBounds; }
    int GetPressedID() const { return m_nPressedID; }

private:
    // The pixel ray mapped into the object's own coordinates; false without one.
    bool GetObjectRay(const Wm4::Vector2f& vScreen, Wm4::Vector3f& vOrigin, Wm4::Vector3f& vDirection) const;

    std::shared_ptr<OrientationTool> m_pTool;
    Wm4::AxisAlignedBox3f m_ObjectBounds{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    xgm::GeometrySet m_geometry;
    int m_nPressedID = 0;
};

}  // namespace fc

#pragma once
// The drop tool's gizmo: the on-surface gizmo's move, rotate and scale
// handles and the mode button; in orientation mode the tilt cone, which
// points the part's axis in any direction over a sphere of 50 pixels, and the
// twist flag, which turns the part about its axis (not wrapped, drawn from +Y
// counter-clockwise with a pie; a negative twist as t + 2 pi). Every tilt or
// twist step sends (tilt, heading, twist) to fc::IDragDrop::SetOrientation:
// tilt = acos(y) - pi/2 and heading = pi/2 - atan2(z, x) of the unit tilt
// direction (x, y, z) in the part's frame, so the resting direction (0, 0, 1)
// gives (0, 0). Drags end with fc::IDecal::EndEdit, then
// fc::IDragDrop::EndOrientationEdit. UI thread only.

#include <memory>

#include "libgui/widgets/DragDropManipWidgetBase.h"

namespace fc {

class IDragDrop;

class DragDropManipWidget : public DragDropManipWidgetBase
{
public:
    DragDropManipWidget();
    ~DragDropManipWidget() override;

    /// Stores the drop interface, resets the orientation values and sets the
    /// target and the decal interface. Called once after the camera is set;
    /// a second call restarts the orientation values.
    virtual void Configure(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<IDecal>& pDecal,
                           const std::shared_ptr<IDragDrop>& pDragDrop);

protected:
    bool HasTwistHandle() const override { return true; }
    void OnOrientationChanged() override;
    void EndDropEdit() override;

private:
    std::shared_ptr<IDragDrop> m_pDragDrop;
};

}  // namespace fc

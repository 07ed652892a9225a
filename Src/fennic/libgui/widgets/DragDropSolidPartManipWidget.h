#pragma once
// The solid-part drop tool's gizmo: the on-surface gizmo's move, rotate and
// scale handles and the mode button; in orientation mode the tilt cone, which
// follows the cursor over its sphere but is passed to no tool operation (the
// tool takes no orientation), and no twist flag. Drags end with
// fc::IDecal::EndEdit, then fc::IDragDropSolid::EndEdit. UI thread only.

#include <memory>

#include "libgui/widgets/DragDropManipWidgetBase.h"

namespace fc {

class IDragDropSolid;

class DragDropSolidPartManipWidget : public DragDropManipWidgetBase
{
public:
    DragDropSolidPartManipWidget();
    ~DragDropSolidPartManipWidget() override;

    /// Stores the drop interface, resets the orientation values and sets the
    /// target and the decal interface.
    virtual void Configure(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<IDecal>& pDecal,
                           const std::shared_ptr<IDragDropSolid>& pDragDrop);

protected:
    bool HasTwistHandle() const override { return false; }
    void OnOrientationChanged() override {}
    void EndDropEdit() override;

private:
    std::shared_ptr<IDragDropSolid> m_pDragDrop;
};

}  // namespace fc

/*
 * Tells the IDragDropSolid stored by Configure when a drag ends, and nothing else; without one the
 * end is dropped.
 */
#include "libgui/widgets/DragDropSolidPartManipWidget.h"

#include "EditTools/IDragDropSolid.h"

namespace fc {

DragDropSolidPartManipWidget::DragDropSolidPartManipWidget() = default;

DragDropSolidPartManipWidget::~DragDropSolidPartManipWidget()
{
    m_pDragDrop.reset();
}

void DragDropSolidPartManipWidget::Configure(const std::shared_ptr<MeshSO>& pTarget,
                                             const std::shared_ptr<IDecal>& pDecal,
                                             const std::shared_ptr<IDragDropSolid>& pDragDrop)
{
    m_pDragDrop = pDragDrop;
    // Puts the cone back to rest, so a second Configure does not show the last tilt.
    ResetOrientation();
    SetTarget(pTarget, pDecal);
}

void DragDropSolidPartManipWidget::EndDropEdit()
{
    if (m_pDragDrop != nullptr) {
        m_pDragDrop->EndEdit();
    }
}

}  // namespace fc

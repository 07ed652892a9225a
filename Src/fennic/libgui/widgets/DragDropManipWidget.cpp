/*
 * Passes the base gizmo's orientation steps and drag ends on to the IDragDrop that Configure
 * stored; without one both are dropped.
 */
#include "libgui/widgets/DragDropManipWidget.h"

#include "EditTools/IDragDrop.h"

namespace fc {

DragDropManipWidget::DragDropManipWidget() = default;

DragDropManipWidget::~DragDropManipWidget()
{
    m_pDragDrop.reset();
}

void DragDropManipWidget::Configure(const std::shared_ptr<MeshSO>& pTarget, const std::shared_ptr<IDecal>& pDecal,
                                    const std::shared_ptr<IDragDrop>& pDragDrop)
{
    m_pDragDrop = pDragDrop;
    // Nothing is sent here: the interface first gets angles at the next tilt or twist step.
    ResetOrientation();
    SetTarget(pTarget, pDecal);
}

void DragDropManipWidget::OnOrientationChanged()
{
    if (m_pDragDrop != nullptr) {
        m_pDragDrop->SetOrientation(m_fTilt, m_fHeading, m_fTwist);
    }
}

void DragDropManipWidget::EndDropEdit()
{
    if (m_pDragDrop != nullptr) {
        m_pDragDrop->EndOrientationEdit();
    }
}

}  // namespace fc

/*
 * Passes the shader list's button, menu and drags on to the shader library and the shared list
 * helpers. Imports go straight to the library, discards go through the model with the selected
 * indexes, and both do nothing without a QShaderLibraryListModel. Scrolling decides whether the
 * add button shows.
 */
#include "qtui/librarylists/QShaderLibraryListView.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>

#include <memory>

#include "libraries/ShaderLibrary.h"
#include "qtui/librarylists/LibraryListViewSupport.h"
#include "qtui/librarylists/QShaderLibraryListModel.h"

namespace fc {

QShaderLibraryListView::QShaderLibraryListView(QWidget* pParent) : QListView(pParent)
{
    m_pAddButton = MakeLibraryAddButton(this);
    // The import starts on pressed, when the mouse button goes down, and does not wait for the
    // release.
    connect(m_pAddButton, &QPushButton::pressed, this, &QShaderLibraryListView::import_Shader);
}

void QShaderLibraryListView::discard_Shader()
{
    auto* pModel = qobject_cast<QShaderLibraryListModel*>(model());
    if (pModel != nullptr && selectionModel() != nullptr) {
        pModel->DiscardItem(selectionModel()->selectedIndexes());
    }
}

void QShaderLibraryListView::import_Shader()
{
    auto* pModel = qobject_cast<QShaderLibraryListModel*>(model());
    const std::shared_ptr<ShaderLibrary> pLibrary = pModel != nullptr ? pModel->GetLibrary() : nullptr;
    if (pLibrary != nullptr) {
        pLibrary->Import();
    }
}

void QShaderLibraryListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    std::unique_ptr<QMenu> pMenu(NewLibraryListMenu());
    pMenu->addAction(tr("Discard Shader"), this, SLOT(discard_Shader()), QKeySequence());
    // The global position is used as it is, without the 3D view's offset that the part and stamp
    // lists add.
    pMenu->exec(pEvent->globalPos());
}

void QShaderLibraryListView::startDrag(Qt::DropActions eSupportedActions)
{
    StartLibraryListDrag(this, eSupportedActions, 128);
}

void QShaderLibraryListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    ShowAddButtonAtTop(this, m_pAddButton);
}

}  // namespace fc

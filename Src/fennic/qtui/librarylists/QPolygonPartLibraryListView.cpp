/*
 * Makes the current row of the stamp list the default polygon part of the brush settings, and
 * passes discards, imports and drags on. The selection model drives selectedTextureChanged, but
 * only after ConnectSelectionModel has been called. The model supplies both the row's identifier
 * and the library in which it is looked up.
 */
#include "qtui/librarylists/QPolygonPartLibraryListView.h"

#include <QContextMenuEvent>
#include <QItemSelectionModel>
#include <QMenu>

#include <memory>

#include "libraries/PersistentBrushSettingsManager.h"
#include "libraries/PolygonLibrary.h"
#include "qtui/librarylists/LibraryListViewSupport.h"
#include "qtui/librarylists/QPolygonPartLibraryListModel.h"

namespace fc {

QPolygonPartLibraryListView::QPolygonPartLibraryListView(QWidget* pParent) : QListView(pParent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void QPolygonPartLibraryListView::ConnectSelectionModel()
{
    // A view has no selection model until it is given a model, so a call before setModel connects
    // nothing.
    if (selectionModel() == nullptr) {
        return;
    }
    connect(selectionModel(), SIGNAL(currentChanged(const QModelIndex&, const QModelIndex&)), this,
            SLOT(selectedTextureChanged(const QModelIndex&, const QModelIndex&)));
}

void QPolygonPartLibraryListView::discard_PolygonPart()
{
    auto* pModel = qobject_cast<QPolygonPartLibraryListModel*>(model());
    if (pModel != nullptr && selectionModel() != nullptr) {
        pModel->DiscardItem(selectionModel()->selectedIndexes());
    }
}

void QPolygonPartLibraryListView::import_PolygonPart()
{
    auto* pModel = qobject_cast<QPolygonPartLibraryListModel*>(model());
    const std::shared_ptr<PolygonLibrary> pLibrary = pModel != nullptr ? pModel->GetLibrary() : nullptr;
    if (pLibrary != nullptr) {
        pLibrary->Import();
    }
}

// No mouse button is checked here, unlike in the stencil list: a current row moved by keyboard or
// by code sets the stamp as well.
void QPolygonPartLibraryListView::selectedTextureChanged(const QModelIndex& current, const QModelIndex&)
{
    auto* pModel = qobject_cast<QPolygonPartLibraryListModel*>(model());
    const std::shared_ptr<PolygonLibrary> pLibrary = pModel != nullptr ? pModel->GetLibrary() : nullptr;
    if (pLibrary == nullptr) {
        return;
    }
    // The identifier gives the library's handle and the handle gives the part. When no part is
    // found, the previous default stays in place.
    const std::shared_ptr<PolygonLibraryPart> pPart = pLibrary->GetPart(pLibrary->FindPart(pModel->GetItemName(current)));
    if (pPart != nullptr) {
        PersistentBrushSettingsManager::GetInstance()->SetDefaultPolygonPart(pPart);
    }
}

void QPolygonPartLibraryListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    std::unique_ptr<QMenu> pMenu(NewLibraryListMenu());
    pMenu->addAction(tr("Discard Stamp"), this, SLOT(discard_PolygonPart()), QKeySequence());
    // exec returns only when the menu has closed, so the local menu outlives the choice made in
    // it.
    pMenu->exec(pEvent->globalPos() + MapFromGraphicsView(QPoint(0, 0)));
}

void QPolygonPartLibraryListView::startDrag(Qt::DropActions eSupportedActions)
{
    StartLibraryListDrag(this, eSupportedActions, 64);
}

}  // namespace fc

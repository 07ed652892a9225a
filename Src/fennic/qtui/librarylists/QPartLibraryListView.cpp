/*
 * Connects the part list's menu and drags to the current part library and the shared list helpers.
 * Both menu actions work on the selection as it stands when they are chosen, and the discard goes
 * through the model.
 */
#include "qtui/librarylists/QPartLibraryListView.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QItemSelectionModel>
#include <QMenu>

#include <memory>

#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"
#include "qtui/librarylists/LibraryListViewSupport.h"
#include "qtui/librarylists/QPartLibraryListModel.h"

namespace fc {

QPartLibraryListView::QPartLibraryListView(QWidget* pParent) : QListView(pParent)
{
    viewport()->setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background-color: transparent;"));
}

void QPartLibraryListView::discard_part()
{
    auto* pModel = qobject_cast<QPartLibraryListModel*>(model());
    if (pModel != nullptr && selectionModel() != nullptr) {
        pModel->DiscardItem(selectionModel()->selectedIndexes());
    }
}

void QPartLibraryListView::copy_path_to_clipboard()
{
    QString sPath;
    if (FirstSelectedIdentifier(this, sPath)) {
        // On Windows "C:\parts\ear.obj" is copied as "C:/parts/ear.obj"; on other platforms the
        // path stays as it is.
        QApplication::clipboard()->setText(QDir::fromNativeSeparators(sPath), QClipboard::Clipboard);
    }
}

void QPartLibraryListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // The menu is built anew for each request because its entries depend on the library current at
    // that moment. It has no parent, so the unique_ptr frees it after exec returns.
    std::unique_ptr<QMenu> pMenu(NewLibraryListMenu());
    const std::shared_ptr<PartLibrary> pCurrent = LibraryManager::GetInstance()->GetCurrentPartLibrary();
    if (pCurrent != nullptr && pCurrent->GetLibraryType() != 0) {
        pMenu->addAction(tr("Discard Part"), this, SLOT(discard_part()), QKeySequence());
    }
    pMenu->addAction(tr("Copy Path to Clipboard"), this, SLOT(copy_path_to_clipboard()), QKeySequence());
    // The event's position is already global, so only the 3D view's offset is added; without a 3D
    // view that is (0, 0).
    pMenu->exec(pEvent->globalPos() + MapFromGraphicsView(QPoint(0, 0)));
}

void QPartLibraryListView::startDrag(Qt::DropActions eSupportedActions)
{
    StartLibraryListDrag(this, eSupportedActions, 64);
}

}  // namespace fc

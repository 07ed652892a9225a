/*
 * Holds what the library list views share: the add button, the context menu, drag start and access
 * to the selection. The functions keep no state and work on the view they are given.
 */
#include "qtui/librarylists/LibraryListViewSupport.h"

#include <QDrag>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>

#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/SinglePaneGraphicsView.h"
#include "sys/UIStyle.h"

namespace fc {

// A child of the view itself, not of its viewport, so it stays put while the rows scroll;
// ShowAddButtonAtTop therefore has to be called on scrolling.
QPushButton* MakeLibraryAddButton(QListView* pView)
{
    auto* pButton = new QPushButton(pView);
    pButton->setFixedSize(68, 68);
    pButton->move(3, 2);
    pButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: #6b6864; text-align: bottom; padding-bottom: 4px; "
        "border-image: url(:/add_stencil.png); background-image: url(:/tool-background-normal.png); }"
        "QPushButton:hover { border-image: url(:/add_stencil_active.png); "
        "background-image: url(:/tool-background-normal.png); background-repeat: no-repeat; "
        "background-position: center; }"));
    return pButton;
}

void ShowAddButtonAtTop(QListView* pView, QPushButton* pButton)
{
    if (pButton == nullptr) {
        return;
    }
    pButton->setVisible(pView->verticalScrollBar()->value() == 0);
}

// The menu has no parent, so the caller must delete it.
QMenu* NewLibraryListMenu()
{
    auto* pMenu = new QMenu(nullptr);
    const UIStyle* pStyle = UIStyle::GetInstance();
    pMenu->setFont(pStyle->GetFont());
    pMenu->setStyleSheet(pStyle->GetMenuStyle());
    return pMenu;
}

// Without a main window or graphics view the point comes back unmapped.
QPoint MapFromGraphicsView(const QPoint& point)
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    QWidget* pView = pWindow != nullptr ? pWindow->GetGraphicsView() : nullptr;
    return pView != nullptr ? pView->mapToGlobal(point) : point;
}

void StartLibraryListDrag(QListView* pView, Qt::DropActions eActions, int nExtent)
{
    if (pView->model() == nullptr || pView->selectionModel() == nullptr) {
        return;
    }
    const QModelIndexList vIndexes = pView->selectionModel()->selectedIndexes();
    if (vIndexes.isEmpty()) {
        return;
    }
    // The drag takes ownership of the mime data and is itself disposed of by Qt. The data covers
    // the whole selection, the picture only its first entry; an nExtent of 64 puts the hot spot at
    // its centre, 32, 32.
    auto* pDrag = new QDrag(pView);
    pDrag->setMimeData(pView->model()->mimeData(vIndexes));
    const QIcon icon = vIndexes.front().data(Qt::DecorationRole).value<QIcon>();
    pDrag->setPixmap(icon.pixmap(nExtent, QIcon::Normal, QIcon::Off));
    pDrag->setHotSpot(QPoint(nExtent / 2, nExtent / 2));
    // Rows never leave the list after a drag: the result is not used.
    pDrag->exec(eActions, Qt::CopyAction);
}

// On false sText keeps its former value, so the result has to be checked.
bool FirstSelectedIdentifier(QListView* pView, QString& sText)
{
    if (pView->selectionModel() == nullptr) {
        return false;
    }
    const QModelIndexList vIndexes = pView->selectionModel()->selectedIndexes();
    if (vIndexes.isEmpty()) {
        return false;
    }
    sText = vIndexes.front().data(Qt::UserRole).toString();
    return true;
}

}  // namespace fc

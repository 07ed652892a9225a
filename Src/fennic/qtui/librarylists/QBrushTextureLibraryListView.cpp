/*
 * Turns clicks, the add button and the context menu of the stencil list into calls on the
 * brush-texture library and the brush settings. The handlers fetch the model afresh through a
 * qobject_cast of model() and leave the library alone when there is none. A click travels from the
 * selection model's currentChanged to selectedTextureChanged, which sets the brush first and
 * announces the texture second. InitializeSelection has to follow setModel, since a new model
 * brings a new selection model and the connection belongs to the old one.
 */
#include "qtui/librarylists/QBrushTextureLibraryListView.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPushButton>

#include "libraries/PersistentBrushSettingsManager.h"
#include "libraries/BrushTextureLibrary.h"
#include "qtui/librarylists/LibraryListViewSupport.h"
#include "qtui/librarylists/QBrushTextureLibraryListModel.h"
#include "sys/UIStyle.h"

namespace fc {

QBrushTextureLibraryListView::QBrushTextureLibraryListView(QWidget* pParent) : QListView(pParent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    m_pAddButton = MakeLibraryAddButton(this);
    connect(m_pAddButton, &QPushButton::pressed, this, &QBrushTextureLibraryListView::import_BrushTexture);
}

QBrushTextureLibraryListView::~QBrushTextureLibraryListView()
{
    // The menu is made without a parent, so Qt's cleanup of child objects does not reach it. The
    // pointer is still null, and the delete does nothing, if the menu was never opened.
    delete m_pContextMenu;
}

void QBrushTextureLibraryListView::InitializeSelection()
{
    if (model() == nullptr) {
        return;
    }
    // Row 0 becomes current before the connection is made, so this first change does not reach
    // selectedTextureChanged.
    setCurrentIndex(model()->index(0, 0));
    connect(selectionModel(), SIGNAL(currentChanged(const QModelIndex&, const QModelIndex&)), this,
            SLOT(selectedTextureChanged(const QModelIndex&, const QModelIndex&)));
}

void QBrushTextureLibraryListView::SelectTextureImage(const std::shared_ptr<xgm::Image>& pImage)
{
    auto* pModel = qobject_cast<QBrushTextureLibraryListModel*>(model());
    if (pModel == nullptr) {
        return;
    }
    const QModelIndex index = pModel->FindImageRow(pImage);
    if (index.isValid()) {
        setCurrentIndex(index);
    }
}

void QBrushTextureLibraryListView::discard_BrushTexture()
{
    auto* pModel = qobject_cast<QBrushTextureLibraryListModel*>(model());
    if (pModel != nullptr && selectionModel() != nullptr) {
        pModel->DiscardItem(selectionModel()->selectedIndexes());
    }
}

void QBrushTextureLibraryListView::import_BrushTexture()
{
    // The null texture goes out before the import, and also when there is no library, so listeners
    // have to accept a null pointer.
    m_TextureSelectedSignal(std::shared_ptr<BrushTexture>());
    auto* pModel = qobject_cast<QBrushTextureLibraryListModel*>(model());
    const std::shared_ptr<BrushTextureLibrary> pLibrary = pModel != nullptr ? pModel->GetLibrary() : nullptr;
    if (pLibrary != nullptr) {
        pLibrary->ImportTexture();
    }
}

void QBrushTextureLibraryListView::selectedTextureChanged(const QModelIndex& current, const QModelIndex&)
{
    // Only a click: the keyboard and SelectTextureImage move the current row
    // without touching the brush.
    if (!(QApplication::mouseButtons() & Qt::LeftButton)) {
        return;
    }
    auto* pModel = qobject_cast<QBrushTextureLibraryListModel*>(model());
    const std::shared_ptr<BrushTextureLibrary> pLibrary = pModel != nullptr ? pModel->GetLibrary() : nullptr;
    if (pLibrary == nullptr) {
        return;
    }
    // The lookup goes from the row's identifier to the library's handle and from there to the
    // texture. A null texture ends the call with the brush and the listeners untouched.
    const std::shared_ptr<BrushTexture> pTexture =
        pLibrary->GetTexture(pLibrary->FindTexture(pModel->GetItemName(current)));
    if (pTexture == nullptr) {
        return;
    }
    PersistentBrushSettingsManager::GetInstance()->SetPrimaryBrushTexture(pTexture->GetImage());
    m_TextureSelectedSignal(pTexture);
}

void QBrushTextureLibraryListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    if (m_pContextMenu == nullptr) {
        m_pContextMenu = new QMenu(nullptr);
        m_pContextMenu->setAttribute(Qt::WA_ShowWithoutActivating);
        m_pContextMenu->setStyleSheet(UIStyle::GetInstance()->GetMenuStyle());
        m_pContextMenu->addAction(tr("Discard Stencil"), this, SLOT(discard_BrushTexture()), QKeySequence());
        m_pContextMenu->setFont(UIStyle::GetInstance()->GetFont());
    }
    // exec takes a screen position, so the mapped event position is moved by the view's own
    // origin. Without a 3D view, a click at (10, 20) in a view whose origin is at (300, 400) opens
    // the menu at (310, 420).
    m_pContextMenu->exec(MapFromGraphicsView(pEvent->pos()) + mapToGlobal(QPoint(0, 0)));
}

void QBrushTextureLibraryListView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    ShowAddButtonAtTop(this, m_pAddButton);
}

}  // namespace fc

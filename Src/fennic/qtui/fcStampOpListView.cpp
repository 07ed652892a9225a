/*
 * Offers three UV mesh edits as a list of pictures and signals the edit whose row is clicked.
 * InitializeOperations fills the model, which must be set on the view beforehand, makes row 0
 * current and connects clicks to itemChanged. SelectOperation goes the other way, moving the
 * current row to an edit's type without signalling.
 */
#include "qtui/fcStampOpListView.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QIcon>

#include "Stamps/LocalMeshEdit.h"
#include "qtui/IconListRows.h"

// ---- StampOpListModel -------------------------------------------------------------------------------

StampOpListModel::StampOpListModel(QObject* pParent) : IconListModel(pParent) {}

StampOpListModel::~StampOpListModel() = default;

QVariant StampOpListModel::data(const QModelIndex& index, int nRole) const
{
    if (!IsRow(index)) {
        return QVariant();
    }
    const Row& row = RowAt(index);
    switch (nRole) {
    case Qt::DecorationRole:
        return QIcon(row.pixmap);
    case Qt::UserRole + 1:
        return row.pixmap;
    case Qt::ToolTipRole: {
        // StampTooltipKey returns an entry of its static table, so pKey stays valid after the
        // temporary name is gone. An unknown name gives an empty key and no tool tip.
        const char* pKey = fc::StampTooltipKey(row.pItem->GetDisplayName().c_str());
        if (*pKey == '\0') {
            return QVariant();
        }
        return QCoreApplication::translate("QObject", pKey);
    }
    default:
        return QVariant();
    }
}

QModelIndex StampOpListModel::FindOperation(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit) const
{
    if (pEdit == nullptr) {
        return QModelIndex();
    }
    return FindRow(pEdit->GetTypeName(), [](const xgm::LocalMeshEdit& edit) { return edit.GetTypeName(); });
}

void StampOpListModel::AddOperations()
{
    const std::vector<std::shared_ptr<xgm::LocalMeshEdit>> vEdits = {std::make_shared<xgm::InsertPolyLineEditUV>(),
                                                                    std::make_shared<xgm::InsertHoleEditUV>(),
                                                                    std::make_shared<xgm::DelaunayRetileEditUV>()};
    // Pairs with vEdits by position, so a new edit needs its pixmap at the same place. The names
    // are complete resource paths with the .png suffix, as each row holds one plain pixmap.
    const char* const kPixmaps[] = {":/stamp_createFace.png", ":/stamp_createHole.png", ":/heal1.png"};
    std::vector<Row> vRows(vEdits.size());
    for (size_t i = 0; i < vEdits.size(); ++i) {
        vRows[i].pItem = vEdits[i];
        vRows[i].pixmap = QPixmap(QLatin1String(kPixmaps[i]));
    }
    AppendRows(std::move(vRows));
}

// ---- StampOpListView --------------------------------------------------------------------------------

StampOpListView::StampOpListView(QWidget* pParent) : QListView(pParent) {}

StampOpListView::~StampOpListView() = default;

StampOpListModel* StampOpListView::OperationModel() const { return qobject_cast<StampOpListModel*>(model()); }

// Meant to run once: a repeated call would connect clicked a second time and signal each click
// twice.
void StampOpListView::InitializeOperations()
{
    StampOpListModel* pModel = OperationModel();
    if (pModel == nullptr) {
        return;
    }
    pModel->AddOperations();
    setCurrentIndex(pModel->index(0, 0));
    connect(this, &QAbstractItemView::clicked, this, &StampOpListView::itemChanged);
}

void StampOpListView::itemChanged(const QModelIndex& index)
{
    if (const auto pEdit = fc::ClickedItem<StampOpListModel, xgm::LocalMeshEdit>(*this, index)) {
        m_OperationSelectedSignal(pEdit);
    }
}

void StampOpListView::SelectOperation(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit)
{
    StampOpListModel* pModel = OperationModel();
    if (pModel == nullptr) {
        return;
    }
    // A null edit yields an invalid index here, so the current row stays as it was.
    const QModelIndex row = pModel->FindOperation(pEdit);
    if (row.isValid()) {
        setCurrentIndex(row);
    }
}

void StampOpListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    pEvent->accept();
}

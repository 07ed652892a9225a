#include "qtui/fcStampOpListView.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QIcon>

#include "Stamps/LocalMeshEdit.h"
#include "qtui/IconListRows.h"

// ---- StampOpListModel -------------------------------------------------------------------------------

StampOpListModel::StampOpListModel(QObject* pParent) : QAbstractListModel(pParent) {}

StampOpListModel::~StampOpListModel() = default;

bool StampOpListModel::IsRow(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() >= 0 &&
           static_cast<size_t>(index.row()) < m_vItems.size();
}

int StampOpListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vItems.size());
}

QVariant StampOpListModel::data(const QModelIndex& index, int nRole) const
{
    if (!IsRow(index)) {
        return QVariant();
    }
    const StampOpInfo& row = *m_vItems[static_cast<size_t>(index.row())];
    switch (nRole) {
    case Qt::DecorationRole:
        return QIcon(row.m_pixmap);
    case Qt::UserRole + 1:
        return row.m_pixmap;
    case Qt::ToolTipRole: {
        const char* pKey = fc::StampTooltipKey(row.m_pEdit->GetDisplayName().c_str());
        if (*pKey == '\0') {
            return QVariant();
        }
        return QCoreApplication::translate("QObject", pKey);
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags StampOpListModel::flags(const QModelIndex& index) const
{
    return IsRow(index) ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled) : Qt::NoItemFlags;
}

bool StampOpListModel::removeRows(int nRow, int nCount, const QModelIndex& parent)
{
    int nFirst = 0;
    int nLast = 0;
    if (parent.isValid() || !fc::ClampRemovedRows(nRow, nCount, static_cast<int>(m_vItems.size()), nFirst, nLast)) {
        return false;
    }
    if (nFirst > nLast) {
        // A count of 0 or less from a row inside the list: nothing to remove.
        return true;
    }
    beginRemoveRows(QModelIndex(), nFirst, nLast);
    m_vItems.erase(m_vItems.begin() + nFirst, m_vItems.begin() + nLast + 1);
    endRemoveRows();
    return true;
}

QModelIndex StampOpListModel::FindOperation(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit) const
{
    if (pEdit == nullptr) {
        return QModelIndex();
    }
    const std::string sName = pEdit->GetTypeName();
    for (size_t i = 0; i < m_vItems.size(); ++i) {
        if (m_vItems[i]->m_pEdit->GetTypeName() == sName) {
            return index(static_cast<int>(i), 0);
        }
    }
    return QModelIndex();
}

boost::any StampOpListModel::GetItemData(const QModelIndex& index) const
{
    if (!IsRow(index)) {
        return boost::any();
    }
    return boost::any(m_vItems[static_cast<size_t>(index.row())]->m_pEdit);
}

void StampOpListModel::AddOperations()
{
    const std::vector<std::shared_ptr<xgm::LocalMeshEdit>> vEdits = {std::make_shared<xgm::InsertPolyLineEditUV>(),
                                                                    std::make_shared<xgm::InsertHoleEditUV>(),
                                                                    std::make_shared<xgm::DelaunayRetileEditUV>()};
    const char* const kPixmaps[] = {":/stamp_createFace.png", ":/stamp_createHole.png", ":/heal1.png"};
    const int nFirst = static_cast<int>(m_vItems.size());
    beginInsertRows(QModelIndex(), nFirst, nFirst + static_cast<int>(vEdits.size()) - 1);
    for (size_t i = 0; i < vEdits.size(); ++i) {
        auto pRow = std::make_shared<StampOpInfo>();
        pRow->m_pEdit = vEdits[i];
        pRow->m_pixmap = QPixmap(QLatin1String(kPixmaps[i]));
        m_vItems.push_back(pRow);
    }
    endInsertRows();
}

// ---- StampOpListView --------------------------------------------------------------------------------

StampOpListView::StampOpListView(QWidget* pParent) : QListView(pParent) {}

StampOpListView::~StampOpListView() = default;

StampOpListModel* StampOpListView::OperationModel() const { return qobject_cast<StampOpListModel*>(model()); }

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
    StampOpListModel* pModel = OperationModel();
    if (pModel == nullptr) {
        return;
    }
    const boost::any item = pModel->GetItemData(index);
    if (!item.empty()) {
        m_OperationSelectedSignal(boost::any_cast<std::shared_ptr<xgm::LocalMeshEdit>>(item));
    }
}

void StampOpListView::SelectOperation(const std::shared_ptr<xgm::LocalMeshEdit>& pEdit)
{
    StampOpListModel* pModel = OperationModel();
    if (pModel == nullptr) {
        return;
    }
    const QModelIndex row = pModel->FindOperation(pEdit);
    if (row.isValid()) {
        setCurrentIndex(row);
    }
}

void StampOpListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    pEvent->accept();
}

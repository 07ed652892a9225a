#include "qtui/fcStampTypeListView.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QPixmap>

#include <cstring>

#include "geometry/FalloffStamps.h"
#include "geometry/Stamp.h"
#include "qtui/IconListRows.h"

namespace fc {

const char* StampTooltipKey(const char* pName)
{
    static const char* const kKeys[] = {"Constant",         "BumpW",         "FlatBumpW",           "BumpC",
                                        "SuctionCup",       "Linear",        "Spike",               "Bubble",
                                        "TransformedStamp", "MirroredStamp", "MultiTransformStamp", "RelaxMesh",
                                        "DelaunayRetile",   "InsertPolyline", "InsertHole",         "Extrude",
                                        "TexturedStamp"};
    for (const char* pKey : kKeys) {
        if (std::strcmp(pKey, pName) == 0) {
            return pKey;
        }
    }
    return "";
}

}  // namespace fc

// ---- StampTypeListModel -----------------------------------------------------------------------------

StampTypeListModel::StampTypeListModel(QObject* pParent) : QAbstractListModel(pParent) {}

StampTypeListModel::~StampTypeListModel() = default;

bool StampTypeListModel::IsRow(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() >= 0 &&
           static_cast<size_t>(index.row()) < m_vItems.size();
}

int StampTypeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vItems.size());
}

QVariant StampTypeListModel::data(const QModelIndex& index, int nRole) const
{
    if (!IsRow(index)) {
        return QVariant();
    }
    const StampInfo& row = *m_vItems[static_cast<size_t>(index.row())];
    switch (nRole) {
    case Qt::DecorationRole:
    case Qt::UserRole + 1:
        return row.m_icon;
    case Qt::ToolTipRole: {
        const char* pKey = fc::StampTooltipKey(row.m_pStamp->GetDisplayName().c_str());
        if (*pKey == '\0') {
            return QVariant();
        }
        return QCoreApplication::translate("QObject", pKey);
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags StampTypeListModel::flags(const QModelIndex& index) const
{
    return IsRow(index) ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled) : Qt::NoItemFlags;
}

bool StampTypeListModel::removeRows(int nRow, int nCount, const QModelIndex& parent)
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

QModelIndex StampTypeListModel::FindStamp(const std::shared_ptr<xgm::Stamp>& pStamp) const
{
    if (pStamp == nullptr) {
        return QModelIndex();
    }
    const std::string sName = pStamp->GetTypeName();
    for (size_t i = 0; i < m_vItems.size(); ++i) {
        if (m_vItems[i]->m_pStamp->GetTypeName() == sName) {
            return index(static_cast<int>(i), 0);
        }
    }
    return QModelIndex();
}

boost::any StampTypeListModel::GetItemData(const QModelIndex& index) const
{
    if (!IsRow(index)) {
        return boost::any();
    }
    return boost::any(m_vItems[static_cast<size_t>(index.row())]->m_pStamp);
}

void StampTypeListModel::AppendRows(const std::vector<std::shared_ptr<xgm::Stamp>>& vStamps,
                                    const std::vector<const char*>& vBases)
{
    const int nFirst = static_cast<int>(m_vItems.size());
    beginInsertRows(QModelIndex(), nFirst, nFirst + static_cast<int>(vStamps.size()) - 1);
    for (size_t i = 0; i < vStamps.size(); ++i) {
        auto pRow = std::make_shared<StampInfo>();
        pRow->m_pStamp = vStamps[i];
        const QString sBase = QLatin1String(vBases[i]);
        pRow->m_icon.addPixmap(QPixmap(sBase + QStringLiteral(".png")), QIcon::Normal, QIcon::Off);
        pRow->m_icon.addPixmap(QPixmap(sBase + QStringLiteral("_active.png")), QIcon::Selected, QIcon::Off);
        m_vItems.push_back(pRow);
    }
    endInsertRows();
}

void StampTypeListModel::AddUVStamps()
{
    AppendRows({std::make_shared<xgm::ConstantStampUV>(1.0f, 1.0f), std::make_shared<xgm::WyvillDiscStampUV>(1.0f, 0.4f),
                std::make_shared<xgm::WyvillPointStampUV>(1.0f), std::make_shared<xgm::HemisphereStampUV>(1.0f)},
               {":/stamp_flat", ":/stamp_disc", ":/stamp_bump", ":/stamp_hemisphere"});
}

void StampTypeListModel::Add3DStamps()
{
    AppendRows({std::make_shared<xgm::WyvillDiscStamp3D>(1.0f, 0.3f), std::make_shared<xgm::CosineStamp3D>(1.0f),
                std::make_shared<xgm::HemisphereStamp3D>(1.0f), std::make_shared<xgm::LinearStamp3D>(1.0f),
                std::make_shared<xgm::SpikeStamp3D>(1.0f)},
               {":/stamp_disc", ":/stamp_bump", ":/stamp_hemisphere", ":/stamp_linear", ":/stamp_spike"});
}

// ---- StampTypeListView ------------------------------------------------------------------------------

StampTypeListView::StampTypeListView(QWidget* pParent) : QListView(pParent) {}

StampTypeListView::~StampTypeListView() = default;

StampTypeListModel* StampTypeListView::StampModel() const { return qobject_cast<StampTypeListModel*>(model()); }

void StampTypeListView::Initialize(void (StampTypeListModel::*fill)())
{
    StampTypeListModel* pModel = StampModel();
    if (pModel == nullptr) {
        return;
    }
    (pModel->*fill)();
    setCurrentIndex(pModel->index(0, 0));
    connect(this, &QAbstractItemView::clicked, this, &StampTypeListView::itemChanged);
}

void StampTypeListView::InitializeUVStamps() { Initialize(&StampTypeListModel::AddUVStamps); }

void StampTypeListView::Initialize3DStamps() { Initialize(&StampTypeListModel::Add3DStamps); }

void StampTypeListView::itemChanged(const QModelIndex& index)
{
    StampTypeListModel* pModel = StampModel();
    if (pModel == nullptr) {
        return;
    }
    const boost::any item = pModel->GetItemData(index);
    if (!item.empty()) {
        m_StampSelectedSignal(boost::any_cast<std::shared_ptr<xgm::Stamp>>(item));
    }
}

void StampTypeListView::SelectStamp(const std::shared_ptr<xgm::Stamp>& pStamp)
{
    StampTypeListModel* pModel = StampModel();
    if (pModel == nullptr) {
        return;
    }
    const QModelIndex row = pModel->FindStamp(pStamp);
    if (row.isValid()) {
        setCurrentIndex(row);
    }
}

void StampTypeListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // No commands of its own.
    pEvent->accept();
}

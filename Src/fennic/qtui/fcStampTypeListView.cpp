/*
 * Shows falloff stamps as icon lists and maps stamp names to tool tip keys, a lookup the list of
 * mesh edits uses as well. Initialize runs the chosen filler on the view's model, makes row 0
 * current and connects clicks; itemChanged then signals the clicked row's stamp. SelectStamp just
 * moves the current row, so a stamp chosen elsewhere can be shown without a signal coming back.
 */
#include "qtui/fcStampTypeListView.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QPixmap>

#include <cstring>

#include "geometry/FalloffStamps.h"
#include "geometry/Stamp.h"
#include "qtui/IconListRows.h"

namespace fc {

// Returns the table's own string, not pName, so the result outlives the caller's buffer. The match
// is exact and case-sensitive: Spike returns Spike, while spike returns the empty string. The
// result is never null, so callers can test its first character directly; pName must not be null,
// as strcmp reads it.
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

StampTypeListModel::StampTypeListModel(QObject* pParent) : IconListModel(pParent) {}

StampTypeListModel::~StampTypeListModel() = default;

QVariant StampTypeListModel::data(const QModelIndex& index, int nRole) const
{
    if (!IsRow(index)) {
        return QVariant();
    }
    const Row& row = RowAt(index);
    switch (nRole) {
    case Qt::DecorationRole:
    case Qt::UserRole + 1:
        return row.icon;
    case Qt::ToolTipRole: {
        // A name outside the table gives no tool tip, so the display name of a new stamp has to be
        // added to kKeys.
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

QModelIndex StampTypeListModel::FindStamp(const std::shared_ptr<xgm::Stamp>& pStamp) const
{
    if (pStamp == nullptr) {
        return QModelIndex();
    }
    return FindRow(pStamp->GetTypeName(), [](const xgm::Stamp& stamp) { return stamp.GetTypeName(); });
}

// Row i takes stamp i and icon base i. The lengths are not compared, so vBases needs an entry for
// each stamp.
void StampTypeListModel::AppendStamps(const std::vector<std::shared_ptr<xgm::Stamp>>& vStamps,
                                      const std::vector<const char*>& vBases)
{
    std::vector<Row> vRows(vStamps.size());
    for (size_t i = 0; i < vStamps.size(); ++i) {
        vRows[i].pItem = vStamps[i];
        vRows[i].icon = IconPair(vBases[i]);
    }
    AppendRows(std::move(vRows));
}

void StampTypeListModel::AddUVStamps()
{
    AppendStamps({std::make_shared<xgm::ConstantStampUV>(1.0f, 1.0f),
                  std::make_shared<xgm::WyvillDiscStampUV>(1.0f, 0.4f), std::make_shared<xgm::WyvillPointStampUV>(1.0f),
                  std::make_shared<xgm::HemisphereStampUV>(1.0f)},
                 {":/stamp_flat", ":/stamp_disc", ":/stamp_bump", ":/stamp_hemisphere"});
}

void StampTypeListModel::Add3DStamps()
{
    // CosineStamp3D takes the bump icon, which the UV list gives to WyvillPointStampUV.
    AppendStamps({std::make_shared<xgm::WyvillDiscStamp3D>(1.0f, 0.3f), std::make_shared<xgm::CosineStamp3D>(1.0f),
                  std::make_shared<xgm::HemisphereStamp3D>(1.0f), std::make_shared<xgm::LinearStamp3D>(1.0f),
                  std::make_shared<xgm::SpikeStamp3D>(1.0f)},
                 {":/stamp_disc", ":/stamp_bump", ":/stamp_hemisphere", ":/stamp_linear", ":/stamp_spike"});
}

// ---- StampTypeListView ------------------------------------------------------------------------------

StampTypeListView::StampTypeListView(QWidget* pParent) : QListView(pParent) {}

StampTypeListView::~StampTypeListView() = default;

StampTypeListModel* StampTypeListView::StampModel() const { return qobject_cast<StampTypeListModel*>(model()); }

// Takes the filler as a member pointer so that both public entry points share one order: model
// check, fill, current row, connect. One call per view, since a second would double the click
// connection.
void StampTypeListView::Initialize(void (StampTypeListModel::*fill)())
{
    StampTypeListModel* pModel = StampModel();
    if (pModel == nullptr) {
        return;
    }
    (pModel->*fill)();
    // Comes after the fill, because an empty model has no row 0.
    setCurrentIndex(pModel->index(0, 0));
    connect(this, &QAbstractItemView::clicked, this, &StampTypeListView::itemChanged);
}

void StampTypeListView::InitializeUVStamps() { Initialize(&StampTypeListModel::AddUVStamps); }

void StampTypeListView::Initialize3DStamps() { Initialize(&StampTypeListModel::Add3DStamps); }

void StampTypeListView::itemChanged(const QModelIndex& index)
{
    // A click that yields no stamp ends here, without a signal.
    if (const auto pStamp = fc::ClickedItem<StampTypeListModel, xgm::Stamp>(*this, index)) {
        m_StampSelectedSignal(pStamp);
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

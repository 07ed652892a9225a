/*
 * Fills two parallel icon lists from fixed tables of mode numbers and icon base paths, and turns
 * clicks on them into mode numbers. A view's Initialize call makes its model append the table's
 * rows, selects the first and connects clicks; a click then runs through itemChanged, which asks
 * the model for the row's mode and emits it through the view's signal. The model must be set on
 * the view before that call. Moving the selection from code emits no mode, because only the
 * clicked signal is connected.
 */
#include "qtui/MeasuringModeLists.h"

#include <QPixmap>

#include "base/DebugAssert.h"

namespace {

const char* const kSource = "Src/fennic/qtui/MeasuringConfigBar";

struct ModeIcon
{
    int nMode;
    const char* pBase;
};

// Table order sets row order, and nMode is the number a click reports. Lookups compare nMode
// rather than the row, so the two need not coincide as they do here.
const ModeIcon kMeasureOperations[] = {
    {0, ":/measure_minInterior"}, {1, ":/measure_minExterior"},   {2, ":/measure_maxInterior"},
    {3, ":/measure_maxExterior"}, {4, ":/measure_pointToPoint"}, {5, ":/measure_pointCoord"},
    {6, ":/measure_fitCylinder"},
};

const ModeIcon kDirections[] = {
    {0, ":/measure_normal"}, {1, ":/measure_axisX"}, {2, ":/measure_axisY"}, {3, ":/measure_axisZ"}};

// Gate for each access to m_vItems by index. The model check rejects an index of another model
// whose row number happens to fit here. With 7 rows, row 6 passes and row 7 does not; an empty
// list lets nothing through.
bool IsRow(const QAbstractListModel& model, const QModelIndex& index, size_t nRows)
{
    return index.isValid() && index.model() == &model && index.row() >= 0 && static_cast<size_t>(index.row()) < nRows;
}

// N is deduced from the array, so a longer table needs no change here. Each call builds new row
// objects.
template <size_t N>
std::vector<std::shared_ptr<MeasuringModeRow>> MakeRows(const ModeIcon (&table)[N])
{
    std::vector<std::shared_ptr<MeasuringModeRow>> vRows;
    for (const ModeIcon& row : table) {
        auto pRow = std::make_shared<MeasuringModeRow>();
        pRow->m_nMode = row.nMode;
        const QString sBase = QLatin1String(row.pBase);
        // One icon carries both pictures, and Qt takes the Selected one when the row is drawn
        // selected. The base ":/measure_axisX" gives ":/measure_axisX.png" and
        // ":/measure_axisX_active.png".
        pRow->m_Icon.addPixmap(QPixmap(sBase + QStringLiteral(".png")), QIcon::Normal, QIcon::Off);
        pRow->m_Icon.addPixmap(QPixmap(sBase + QStringLiteral("_active.png")), QIcon::Selected, QIcon::Off);
        vRows.push_back(pRow);
    }
    return vRows;
}

QVariant RowData(const MeasuringModeRow& row, int nRole)
{
    // Qt's delegate asks for DecorationRole; the second role hands out the same icon.
    // Qt::DisplayRole falls through to the invalid QVariant, which is why rows show no text.
    if (nRole == Qt::DecorationRole || nRole == Qt::UserRole + 1) {
        return row.m_Icon;
    }
    return QVariant();
}

// Linear scan by mode, where the first match wins. Among the directions mode 3 gives row 3, and
// mode 9 gives an invalid index.
QModelIndex FindMode(const QAbstractListModel& model, const std::vector<std::shared_ptr<MeasuringModeRow>>& vItems,
                     int nMode)
{
    for (size_t i = 0; i < vItems.size(); ++i) {
        if (vItems[i]->m_nMode == nMode) {
            return model.index(static_cast<int>(i), 0);
        }
    }
    return QModelIndex();
}

}  // namespace

// ---- measure operations -------------------------------------------------------------------

MeasureOperationTypeListModel::MeasureOperationTypeListModel(QObject* pParent) : QAbstractListModel(pParent) {}

MeasureOperationTypeListModel::~MeasureOperationTypeListModel() { m_vItems.clear(); }

int MeasureOperationTypeListModel::rowCount(const QModelIndex& parent) const
{
    // A valid parent is itself a row, and rows have no children; returning 0 for it keeps the list
    // flat.
    return parent.isValid() ? 0 : static_cast<int>(m_vItems.size());
}

QVariant MeasureOperationTypeListModel::data(const QModelIndex& index, int nRole) const
{
    return IsRow(*this, index, m_vItems.size()) ? RowData(*m_vItems[static_cast<size_t>(index.row())], nRole)
                                                 : QVariant();
}

Qt::ItemFlags MeasureOperationTypeListModel::flags(const QModelIndex& index) const
{
    return IsRow(*this, index, m_vItems.size()) ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled) : Qt::NoItemFlags;
}

bool MeasureOperationTypeListModel::removeRows(int, int, const QModelIndex&)
{
    (lgASSERT)(kSource, __LINE__, "false");
    // False tells Qt that no row went away, so no remove notification is due.
    return false;
}

QModelIndex MeasureOperationTypeListModel::FindIndexForMode(int nMode) const { return FindMode(*this, m_vItems, nMode); }

boost::any MeasureOperationTypeListModel::GetItemData(const QModelIndex& index) const
{
    // Mode 0 is a real mode, so "not a row" has to be an empty any instead of a number. The
    // content must stay exactly int, or the any_cast<int> in itemChanged throws.
    return IsRow(*this, index, m_vItems.size()) ? boost::any(m_vItems[static_cast<size_t>(index.row())]->m_nMode)
                                                 : boost::any();
}

void MeasureOperationTypeListModel::AddMeasureOperations()
{
    const std::vector<std::shared_ptr<MeasuringModeRow>> vRows = MakeRows(kMeasureOperations);
    const int nFirst = static_cast<int>(m_vItems.size());
    // The last row is inclusive: 7 rows added to an empty list announce 0 to 6, and a second call
    // would announce 7 to 13. The vector may change only between the begin and end calls, or
    // attached views lose track of the rows.
    beginInsertRows(QModelIndex(), nFirst, nFirst + static_cast<int>(vRows.size()) - 1);
    m_vItems.insert(m_vItems.end(), vRows.begin(), vRows.end());
    endInsertRows();
}

// ---- directions ---------------------------------------------------------------------------

DirectionTypeListModel::DirectionTypeListModel(QObject* pParent) : QAbstractListModel(pParent) {}

DirectionTypeListModel::~DirectionTypeListModel() { m_vItems.clear(); }

int DirectionTypeListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vItems.size());
}

QVariant DirectionTypeListModel::data(const QModelIndex& index, int nRole) const
{
    return IsRow(*this, index, m_vItems.size()) ? RowData(*m_vItems[static_cast<size_t>(index.row())], nRole)
                                                 : QVariant();
}

Qt::ItemFlags DirectionTypeListModel::flags(const QModelIndex& index) const
{
    // Rows can be selected but not edited or dragged; an index that fails IsRow gets no flags at
    // all.
    return IsRow(*this, index, m_vItems.size()) ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled) : Qt::NoItemFlags;
}

bool DirectionTypeListModel::removeRows(int, int, const QModelIndex&)
{
    (lgASSERT)(kSource, __LINE__, "false");
    return false;
}

QModelIndex DirectionTypeListModel::FindIndexForMode(int nMode) const { return FindMode(*this, m_vItems, nMode); }

boost::any DirectionTypeListModel::GetItemData(const QModelIndex& index) const
{
    return IsRow(*this, index, m_vItems.size()) ? boost::any(m_vItems[static_cast<size_t>(index.row())]->m_nMode)
                                                 : boost::any();
}

void DirectionTypeListModel::AddDirectionTypes()
{
    // Rows are appended without clearing, so a second call would list each direction twice.
    const std::vector<std::shared_ptr<MeasuringModeRow>> vRows = MakeRows(kDirections);
    const int nFirst = static_cast<int>(m_vItems.size());
    // Four rows added to an empty list announce 0 to 3.
    beginInsertRows(QModelIndex(), nFirst, nFirst + static_cast<int>(vRows.size()) - 1);
    m_vItems.insert(m_vItems.end(), vRows.begin(), vRows.end());
    endInsertRows();
}

// ---- views --------------------------------------------------------------------------------

MeasureOperationTypeListView::MeasureOperationTypeListView(QWidget* pParent) : QListView(pParent) {}

MeasureOperationTypeListView::~MeasureOperationTypeListView() = default;

// Meant to run once per view: each call appends the rows again and adds another connection, after
// which one click would emit the mode twice.
void MeasureOperationTypeListView::InitializeMeasureOperations()
{
    auto* pModel = qobject_cast<MeasureOperationTypeListModel*>(model());
    if (pModel == nullptr) {
        return;
    }
    pModel->AddMeasureOperations();
    // Has to follow the append, since index(0, 0) is invalid while the model is empty.
    setCurrentIndex(pModel->index(0, 0));
    connect(this, &QListView::clicked, this, &MeasureOperationTypeListView::itemChanged);
}

void MeasureOperationTypeListView::itemChanged(const QModelIndex& index)
{
    const auto* pModel = qobject_cast<const MeasureOperationTypeListModel*>(model());
    if (pModel == nullptr) {
        return;
    }
    const boost::any mode = pModel->GetItemData(index);
    if (!mode.empty()) {
        // The connected handlers run before this call returns.
        m_MeasureOpSelectedSignal(boost::any_cast<int>(mode));
    }
}

DirectionTypeListView::DirectionTypeListView(QWidget* pParent) : QListView(pParent) {}

DirectionTypeListView::~DirectionTypeListView() = default;

void DirectionTypeListView::InitializeDirectionTypes()
{
    auto* pModel = qobject_cast<DirectionTypeListModel*>(model());
    if (pModel == nullptr) {
        return;
    }
    pModel->AddDirectionTypes();
    // Only moves the highlight; no direction is announced until a click.
    setCurrentIndex(pModel->index(0, 0));
    connect(this, &QListView::clicked, this, &DirectionTypeListView::itemChanged);
}

void DirectionTypeListView::itemChanged(const QModelIndex& index)
{
    const auto* pModel = qobject_cast<const DirectionTypeListModel*>(model());
    if (pModel == nullptr) {
        return;
    }
    // Empty for an index that is not a row of this model, in which case nothing is emitted.
    const boost::any mode = pModel->GetItemData(index);
    if (!mode.empty()) {
        m_DirectionTypeSelectedSignal(boost::any_cast<int>(mode));
    }
}

/*
 * Fills models with brush operations and their icons, turns clicks and steps into
 * m_BrushSelectedSignal, and keeps the history that steps can walk. A view needs its model set
 * first; one Initialize call then fills it and connects clicks. A click goes through itemChanged,
 * which pushes the operation into the attached history before signalling it. Step moves along that
 * history or by row and signals without pushing, so walking back keeps the entries ahead. The
 * history pointer is optional and not owned.
 */
#include "qtui/fcBrushTypeListView.h"

#include <QCoreApplication>
#include <QContextMenuEvent>
#include <QPixmap>
#include <QSize>

#include "Brushes/BrushOperation.h"
#include "Brushes/ColorBrushOps.h"
#include "Brushes/GeometryBrushOps3D.h"
#include "Brushes/StandardBrushOps3D.h"
#include "Brushes/StandardBrushOpsUV.h"
#include "qtui/IconListRows.h"
#include "sys/Config.h"

namespace {

using OperationList = std::vector<std::shared_ptr<xgm::BrushOperation>>;

// Looks the display name up in the fc::MainWindow context of the translation catalogue, so a new
// name needs its entry there; Qt hands back the source text when it finds none.
QString TranslatedName(const xgm::BrushOperation& operation)
{
    const std::string sName = operation.GetDisplayName();
    return QCoreApplication::translate("fc::MainWindow", sName.c_str());
}

bool IsJapaneseInterface()
{
    const Config* pConfig = Config::GetInstance();
    return pConfig != nullptr && pConfig->GetLocale() == QLatin1String("ja_JP");
}

}  // namespace

// ---- BrushHistory -----------------------------------------------------------------------------------

BrushHistory* BrushHistory::GetInstance()
{
    static BrushHistory* s_pHistory = new BrushHistory();
    return s_pHistory;
}

// Leaves m_nCurrent on the last entry after an insertion. With entries A, B, C and current index
// 0, pushing D cuts the list to A, appends D and sets the index to 1.
void BrushHistory::Push(const std::shared_ptr<xgm::BrushOperation>& pOperation)
{
    if (pOperation == nullptr) {
        return;
    }
    // An empty list has size 0, which cannot equal index + 1, so back() is not reached then. Names
    // are compared rather than pointers, so another instance with the same name also counts as a
    // repeat.
    if (m_vOperations.size() == static_cast<size_t>(m_nCurrent) + 1 &&
        m_vOperations.back()->GetDisplayName() == pOperation->GetDisplayName()) {
        return;
    }
    if (!m_vOperations.empty() && static_cast<size_t>(m_nCurrent) + 1 < m_vOperations.size()) {
        m_vOperations.resize(static_cast<size_t>(m_nCurrent) + 1);
    }
    m_vOperations.push_back(pOperation);
    m_nCurrent = static_cast<uint32_t>(m_vOperations.size() - 1);
}

// Null when the index is 0, which covers the empty list too; without that test the unsigned index
// would wrap round. From index 2 it returns entry 1 and leaves the later entries for StepForward.
std::shared_ptr<xgm::BrushOperation> BrushHistory::StepBack()
{
    if (!CanStepBack()) {
        return nullptr;
    }
    --m_nCurrent;
    return m_vOperations[m_nCurrent];
}

std::shared_ptr<xgm::BrushOperation> BrushHistory::StepForward()
{
    if (!CanStepForward()) {
        return nullptr;
    }
    ++m_nCurrent;
    return m_vOperations[m_nCurrent];
}

void BrushHistory::Clear()
{
    m_vOperations.clear();
    // The index must go back with the entries: left at 2, it would make CanStepBack true, and
    // StepBack would read from an empty vector.
    m_nCurrent = 0;
}

// ---- BrushTypeListModel -----------------------------------------------------------------------------

BrushTypeListModel::BrushTypeListModel(QObject* pParent) : IconListModel(pParent) {}

BrushTypeListModel::~BrushTypeListModel() = default;

QVariant BrushTypeListModel::data(const QModelIndex& index, int nRole) const
{
    if (!IsRow(index)) {
        return QVariant();
    }
    const Row& row = RowAt(index);
    switch (nRole) {
    case Qt::DisplayRole:
        return IsJapaneseInterface() ? QString() : TranslatedName(*row.pItem);
    case Qt::ToolTipRole:
        return TranslatedName(*row.pItem);
    case Qt::DecorationRole:
    case Qt::UserRole + 1:
        return row.icon;
    case Qt::SizeHintRole:
        return QSize(72, 80);
    default:
        return QVariant();
    }
}

QModelIndex BrushTypeListModel::FindBrushByClassName(const std::string& sClassName) const
{
    return FindRow(sClassName, [](const xgm::BrushOperation& operation) { return operation.GetClassName(); });
}

QModelIndex BrushTypeListModel::FindBrush(const std::shared_ptr<xgm::BrushOperation>& pOperation) const
{
    if (pOperation == nullptr) {
        return QModelIndex();
    }
    return FindBrushByClassName(pOperation->GetClassName());
}

// Joins the two lists by position, so they need the same length and order: icon i belongs to
// operation i, and a missing icon name would make vIconBases[i] read past the end. The rows share
// the given operations.
void BrushTypeListModel::AppendBrushes(const OperationList& vOperations, const std::vector<const char*>& vIconBases)
{
    std::vector<Row> vRows(vOperations.size());
    for (size_t i = 0; i < vOperations.size(); ++i) {
        vRows[i].pItem = vOperations[i];
        vRows[i].icon = IconPair(vIconBases[i]);
    }
    AppendRows(std::move(vRows));
}

void BrushTypeListModel::AddVolumeBrushes()
{
    AppendBrushes({std::make_shared<xgm::TranslateOp3D>(), std::make_shared<xgm::DrawOp3D>(),
                   std::make_shared<xgm::Draw2Op3D>(-1.0f), std::make_shared<xgm::FlattenOp3D>(),
                   std::make_shared<xgm::InflateOp3D>(), std::make_shared<xgm::PinchOp3D>(0),
                   std::make_shared<xgm::MoveOp3D>(), std::make_shared<xgm::SpikesOp3D>(),
                   std::make_shared<xgm::PaintVertexOp3D>(), std::make_shared<xgm::AttractOp3D>(),
                   std::make_shared<xgm::SmoothInflateOp3D>(), std::make_shared<xgm::SmoothOp3D>(),
                   std::make_shared<xgm::RobustSmoothOp3D>()},
                  {":/brush3D_drag", ":/brush3D_draw", ":/brush3D_draw2", ":/brush3D_flatten", ":/brush3D_inflate",
                   ":/brush3D_pinch", ":/brush3D_move", ":/brush3D_spikes", ":/brush3D_paint", ":/brush3D_attract",
                   ":/brush3D_bubble", ":/brush3D_smooth", ":/brush3D_robustsmooth"});
}

void BrushTypeListModel::AddVolumeSecondaryBrushes()
{
    AppendBrushes({std::make_shared<xgm::SmoothInflateOp3D>(), std::make_shared<xgm::SmoothOp3D>(),
                   std::make_shared<xgm::RobustSmoothOp3D>()},
                  {":/brush3D_bubble", ":/brush3D_smooth", ":/brush3D_robustsmooth"});
}

void BrushTypeListModel::AddVolumeMeshBrushes()
{
    AppendBrushes({std::make_shared<xgm::RefineOp3D>(), std::make_shared<xgm::ReduceOp3D>(),
                   std::make_shared<xgm::NonUniformReduceOp3D>(), std::make_shared<xgm::ZipperEdgeOp3D>()},
                  {":/brush3D_meshRefine", ":/brush3D_meshReduce", ":/brush3D_meshReduceNonuniform",
                   ":/brush3D_zipper"});
}

void BrushTypeListModel::AddSurfaceBrushes()
{
    AppendBrushes({std::make_shared<xgm::DrawOpUV>(), std::make_shared<xgm::Draw2OpUV>(-1.0f),
                   std::make_shared<xgm::Draw2DisplacedLayeredOpUV>(), std::make_shared<xgm::Draw2DisplacedMaxOpUV>(),
                   std::make_shared<xgm::InflateOpUV>(), std::make_shared<xgm::PaintVertexOpUV>(),
                   std::make_shared<xgm::SmoothColorOpUV>(), std::make_shared<xgm::SmoothInflateOpUV>(),
                   std::make_shared<xgm::SmoothOpUV>()},
                  {":/brush3D_draw", ":/brush3D_draw2", ":/brush3D_draw3", ":/brush3D_drawmax", ":/brush3D_inflate",
                   ":/brush3D_paint", ":/brush3D_blur", ":/brush3D_bubble", ":/brush3D_smooth"});
}

void BrushTypeListModel::AddSurfaceSecondaryBrushes()
{
    AppendBrushes({std::make_shared<xgm::SmoothInflateOpUV>(), std::make_shared<xgm::SmoothOpUV>()},
                  {":/brush3D_bubble", ":/brush3D_smooth"});
}

// ---- BrushTypeListView ------------------------------------------------------------------------------

BrushTypeListView::BrushTypeListView(QWidget* pParent) : QListView(pParent) {}

BrushTypeListView::~BrushTypeListView() = default;

BrushTypeListModel* BrushTypeListView::BrushModel() const { return qobject_cast<BrushTypeListModel*>(model()); }

// Call it once per view: each call connects clicked again, and a second connection would run
// itemChanged twice for one click.
void BrushTypeListView::InitializeVolumeBrushes(int nKind)
{
    BrushTypeListModel* pModel = BrushModel();
    if (pModel == nullptr) {
        return;
    }
    if (nKind == 2) {
        pModel->AddVolumeMeshBrushes();
    } else if (nKind == 1) {
        pModel->AddVolumeSecondaryBrushes();
    } else {
        pModel->AddVolumeBrushes();
    }
    // Comes after the fill, which creates row 0. The slot listens to clicked, which
    // setCurrentIndex does not emit, so this selection is neither recorded nor signalled.
    setCurrentIndex(pModel->index(0, 0));
    connect(this, &QAbstractItemView::clicked, this, &BrushTypeListView::itemChanged);
}

// Kind 2 has no list of its own here and gives the main surface brushes, unlike in
// InitializeVolumeBrushes.
void BrushTypeListView::InitializeSurfaceBrushes(int nKind)
{
    BrushTypeListModel* pModel = BrushModel();
    if (pModel == nullptr) {
        return;
    }
    if (nKind == 1) {
        pModel->AddSurfaceSecondaryBrushes();
    } else {
        pModel->AddSurfaceBrushes();
    }
    setCurrentIndex(pModel->index(0, 0));
    connect(this, &QAbstractItemView::clicked, this, &BrushTypeListView::itemChanged);
}

void BrushTypeListView::itemChanged(const QModelIndex& index)
{
    const auto pOperation = fc::ClickedItem<BrushTypeListModel, xgm::BrushOperation>(*this, index);
    if (pOperation == nullptr) {
        return;
    }
    if (m_pBrushHistory != nullptr) {
        // Recorded before the signal, so a listener that reads the history already finds this
        // brush current.
        m_pBrushHistory->Push(pOperation);
    }
    m_BrushSelectedSignal(pOperation);
}

// A null operation finds no row, is ignored by Push and gives false.
bool BrushTypeListView::SelectBrush(const std::shared_ptr<xgm::BrushOperation>& pOperation)
{
    BrushTypeListModel* pModel = BrushModel();
    if (pModel == nullptr) {
        return false;
    }
    const QModelIndex row = pModel->FindBrush(pOperation);
    if (row.isValid()) {
        setCurrentIndex(row);
        return true;
    }
    if (m_pBrushHistory != nullptr) {
        m_pBrushHistory->Push(pOperation);
    }
    return false;
}

// Moves by nDelta, which is +1 or -1 from the two public callers. With bUseHistory and no history
// attached it stops rather than falling back to rows.
void BrushTypeListView::Step(int nDelta, bool bUseHistory)
{
    BrushTypeListModel* pModel = BrushModel();
    if (pModel == nullptr) {
        return;
    }
    if (bUseHistory) {
        if (m_pBrushHistory == nullptr) {
            return;
        }
        const bool bCan = nDelta > 0 ? m_pBrushHistory->CanStepForward() : m_pBrushHistory->CanStepBack();
        if (!bCan) {
            return;
        }
        const std::shared_ptr<xgm::BrushOperation> pEntry =
            nDelta > 0 ? m_pBrushHistory->StepForward() : m_pBrushHistory->StepBack();
        // The entry from the history is what gets signalled, not the row's own operation, which
        // may be another instance of the same class.
        const QModelIndex row = pModel->FindBrush(pEntry);
        if (row.isValid()) {
            setCurrentIndex(row);
            m_BrushSelectedSignal(pEntry);
        }
        return;
    }
    const QModelIndexList vSelected = selectedIndexes();
    // With row 3 selected, -1 gives row 2. With nothing selected the count starts at row 0, so +1
    // gives row 1 and -1 asks for row -1, which is no valid index; the ends do not wrap.
    const QModelIndex start = vSelected.isEmpty() ? pModel->index(0, 0) : vSelected.first();
    const QModelIndex target = pModel->index(start.row() + nDelta, start.column());
    if (!target.isValid()) {
        return;
    }
    setCurrentIndex(target);
    // any_cast needs the exact stored type, so the model must hand out a shared_ptr to
    // xgm::BrushOperation itself, not to a derived class; another type would throw.
    const boost::any item = pModel->GetItemData(target);
    if (!item.empty()) {
        m_BrushSelectedSignal(boost::any_cast<std::shared_ptr<xgm::BrushOperation>>(item));
    }
}

void BrushTypeListView::SelectNextBrush(bool bUseHistory) { Step(+1, bUseHistory); }

void BrushTypeListView::SelectPreviousBrush(bool bUseHistory) { Step(-1, bUseHistory); }

void BrushTypeListView::contextMenuEvent(QContextMenuEvent* pEvent)
{
    // The list offers no commands of its own; the request ends here.
    pEvent->accept();
}

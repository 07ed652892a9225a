/*
 * Lists the scene's objects as rows and keeps rows and scene in step both ways. Scene signals add,
 * remove or rename rows and end in SyncSelectionFromScene, while presses on rows go through
 * PressRow and listItemSelectionChanged into the scene's selection. m_bUpdating is set while the
 * browser changes the scene or the rows itself, so that the signals this raises are not handled
 * halfway. m_vRows and the list's layout hold the rows in the same order, which MakeRowPartsInView
 * relies on to find rows by scroll position. The remaining code places, drags, shows and hides the
 * browser.
 */
#include "qtui/panels/QSceneGraphWidget.h"

#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_set>

#include "Core/ActionHistory.h"
#include "CreationTools/DerivedObjectSteps.h"
#include "SceneGraph/Scene.h"
#include "SceneGraph/SceneObject.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/UIManager.h"
#include "qtui/dialogs/fcAppOpenDialog.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/panels/QObjectItemWidget.h"
#include "qtui/panels/QSceneGraphUtilWidget.h"
#include "sys/UIStyle.h"
#include "qtui/view/SinglePaneGraphicsView.h"

namespace fc {

namespace {

const char* const ScrollAreaStyle =
    "QWidget { border : none; background-color : #ffffff; color:#6b6864;}QScrollBar:vertical  {background-color: "
    "transparent; width: 10px; }QScrollBar::add-line:vertical { width: 0px;  height: 0px;}QScrollBar::sub-line:"
    "vertical { width: 0px;  height: 0px;}QScrollBar::add-page:vertical {background-color: transparent; "
    "background: none;}QScrollBar::sub-page:vertical {background-color: transparent; background: none;}"
    "QScrollBar::handle:vertical {background: #afa19d; border-radius: 5px; min-height: 10px; }QScrollBar:"
    "horizontal {background-color: transparent; height: 10px; }QScrollBar::add-line:horizontal { width: 0px;  "
    "height: 0px;}QScrollBar::sub-line:horizontal { width: 0px;  height: 0px;}QScrollBar::add-page:horizontal "
    "{background-color: transparent; background: none;}QScrollBar::sub-page:horizontal {background-color: "
    "transparent; background: none;}QScrollBar::handle:horizontal {background: #afa19d; border-radius: 5px; "
    "min-width: 10px; }";

// The row kind of an object's type name; -1 for a kind never listed.
int RowKindOf(const std::string& sType)
{
    if (sType == "MeshSO") {
        return QObjectItemWidget::KindMesh;
    }
    if (sType == "StaticReferenceMeshSO") {
        return QObjectItemWidget::KindStaticReference;
    }
    if (sType == "LiveMeshSO") {
        return QObjectItemWidget::KindLiveMesh;
    }
    if (sType == "PivotSO") {
        return QObjectItemWidget::KindPivot;
    }
    if (sType == "NonManifoldMeshSO") {
        return QObjectItemWidget::KindNonManifold;
    }
    // AcceptsObject refuses a negative kind, so such an object gets no row whatever the filters
    // say.
    return -1;
}

// The @ is only a placeholder, and each one is replaced by the base name: "show_meshes" gives
// :/show_meshes2x.png, :/show_meshes_checked2x.png and :/show_meshes_hover2x.png.
QString FilterStyle(const QString& sBase)
{
    return QStringLiteral("QToolButton { background-color: transparent;  border-image: url(:/@2x.png) 0 0 0 0 "
                          "stretch stretch; } QToolButton:checked { background-color: transparent;  border-image: "
                          "url(:/@_checked2x.png) 0 0 0 0 stretch stretch; } QToolButton:hover { "
                          "background-color: transparent;  border-image: url(:/@_hover2x.png) 0 0 0 0 stretch "
                          "stretch; }")
        .replace(QLatin1Char('@'), sBase);
}

// Works as FilterStyle does but has no checked image, since the action buttons are not checkable.
QString ActionStyle(const QString& sBase)
{
    return QStringLiteral("QPushButton { background-color: transparent;  border-image: url(:/@2x.png) 0 0 0 0 "
                          "stretch stretch; } QPushButton:hover { border-image: url(:/@_hover2x.png) 0 0 0 0 "
                          "stretch stretch; }")
        .replace(QLatin1Char('@'), sBase);
}

// Deletes rows that left the list, from the event loop: it is deleted later
// itself, and its going deletes them. Each row deleted makes the list's
// layout search its items for it, so the layout is emptied for the moment and
// filled again in the same order: deleted one by one beside the many rows
// listed since, a list of many thousand rows took minutes to go.
class RowSweeper : public QObject
{
public:
    // The rows are held through QPointer, so one deleted by other means before the sweep reads as
    // null here.
    RowSweeper(QObject* pOwner, QWidget* pList, const std::vector<QWidget*>& vRows)
        : QObject(pOwner), m_pList(pList), m_vRows(vRows.begin(), vRows.end())
    {
    }
    ~RowSweeper() override
    {
        // The list may be gone before the sweeper is; then there is no layout to empty and the
        // rows still held are deleted directly.
        QLayout* pLayout = m_pList != nullptr ? m_pList->layout() : nullptr;
        std::vector<QLayoutItem*> vListed;
        if (pLayout != nullptr) {
            while (QLayoutItem* pItem = pLayout->takeAt(0)) {
                vListed.push_back(pItem);
            }
        }
        for (const QPointer<QWidget>& pRow : m_vRows) {
            delete pRow.data();
        }
        // Putting back the same layout items, not new ones, in the order they were taken keeps the
        // layout matched to m_vRows.
        for (QLayoutItem* pItem : vListed) {
            pLayout->addItem(pItem);
        }
    }

private:
    QPointer<QWidget> m_pList;
    std::vector<QPointer<QWidget>> m_vRows;
};

}  // namespace

QSceneGraphWidget::QSceneGraphWidget(bool bHideTargetButtons, QWidget* pParent, int nListMargin)
    : QWidget(pParent), m_bHideTargetButtons(bHideTargetButtons)
{
    setObjectName(QStringLiteral("ObjectBrowser"));
    setStyleSheet(QStringLiteral(
        "QWidget#ObjectBrowser { background-color: #ede8e4; color : #6b6864; border : 1px solid #96938f; }"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    m_pTitleLabel = new QLabel(tr("Object Browser"), this);
    QFont titleFont = UIStyle::GetInstance() != nullptr ? UIStyle::GetInstance()->GetTinyFont() : QFont();
    titleFont.setBold(true);
    m_pTitleLabel->setFont(titleFont);
    m_pTitleLabel->setStyleSheet(QStringLiteral("QLabel{ background-color: #ede8e4; color : #6b6864; }"));

    m_pCloseButton = new QPushButton(this);
    m_pCloseButton->setFixedSize(12, 12);
    m_pCloseButton->setCheckable(true);
    m_pCloseButton->setFlat(true);
    m_pCloseButton->setStyleSheet(QStringLiteral(
        "QPushButton { background-color: transparent;  border-image: url(:/close.png) 0 0 0 0 stretch stretch; } "
        "QPushButton:hover { border-image: url(:/close_hover.png) 0 0 0 0 stretch stretch; }"));
    connect(m_pCloseButton, &QPushButton::pressed, this, &QSceneGraphWidget::onCloseButtonPressed);

    m_pTitleBar = new QWidget(this);
    m_pTitleBar->setFixedHeight(26);
    auto* pTitleLayout = new QHBoxLayout(m_pTitleBar);
    pTitleLayout->setContentsMargins(10, 0, 10, 0);
    pTitleLayout->setSpacing(0);
    pTitleLayout->addWidget(m_pTitleLabel, 0, Qt::AlignLeft);
    pTitleLayout->addWidget(m_pCloseButton, 0, Qt::AlignRight);

    auto* pMainLayout = new QVBoxLayout(this);
    pMainLayout->setSpacing(0);
    pMainLayout->setContentsMargins(0, 0, 0, 0);
    pMainLayout->addWidget(m_pTitleBar);

    auto* pListRow = new QHBoxLayout;
    pListRow->setSpacing(0);
    pListRow->setContentsMargins(nListMargin, 2, nListMargin, 2);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("scrollarea"));
    m_pScrollArea->setFocusPolicy(Qt::NoFocus);
    m_pScrollArea->setWidgetResizable(true);
    m_pScrollArea->setStyleSheet(QLatin1String(ScrollAreaStyle));
    // Made without a parent; setWidget below hands it to the scroll area, which owns it from then
    // on.
    m_pListWidget = new QWidget;
    m_pListWidget->setObjectName(QStringLiteral("scrollWidget"));
    m_pListWidget->setFocusPolicy(Qt::NoFocus);
    m_pListWidget->setAttribute(Qt::WA_MacShowFocusRect, false);
    m_pListWidget->setAttribute(Qt::WA_ShowWithoutActivating, true);
    auto* pListLayout = new QVBoxLayout(m_pListWidget);
    pListLayout->setContentsMargins(0, 0, 0, 0);
    pListLayout->setSpacing(0);
    // Aligned to the top, a short list leaves its free space below the rows. MakeRowPartsInView
    // counts on the first row starting at the very top.
    pListLayout->setAlignment(Qt::AlignTop);
    m_pScrollArea->setWidget(m_pListWidget);
    pListRow->addWidget(m_pScrollArea);
    // Rows come into view by scrolling, by a longer or shorter list and by a
    // taller view.
    const QScrollBar* pScrollBar = m_pScrollArea->verticalScrollBar();
    connect(pScrollBar, &QScrollBar::valueChanged, this, [this] { MakeRowPartsInView(); });
    connect(pScrollBar, &QScrollBar::rangeChanged, this, [this] { MakeRowPartsInView(); });
    // A taller viewport can uncover rows without moving the scroll bar; eventFilter catches that
    // case.
    m_pScrollArea->viewport()->installEventFilter(this);

    m_pFilterBox = new QWidget(this);
    m_pFilterBox->setFixedSize(37, 26);
    auto* pFilterLayout = new QHBoxLayout(m_pFilterBox);
    pFilterLayout->setContentsMargins(0, 6, 4, 6);
    pFilterLayout->setSpacing(5);
    // The button's checked state is set in here, before the toggled signals are connected below,
    // so building the filters does not run the slots and their rebuilds.
    const auto makeFilter = [this, pFilterLayout](bool bChecked, const QString& sTip, const QString& sImage) {
        auto* pButton = new QToolButton(this);
        pButton->setFixedSize(14, 14);
        pButton->setCheckable(true);
        pButton->setAutoRaise(true);
        pButton->setChecked(bChecked);
        pButton->setToolTip(sTip);
        pButton->setStyleSheet(FilterStyle(sImage));
        pFilterLayout->addWidget(pButton, 0, Qt::AlignLeft);
        return pButton;
    };
    m_pMeshesButton = makeFilter(m_bShowMeshes, tr("Hide/Show Meshes"), QStringLiteral("show_meshes"));
    m_pPivotsButton = makeFilter(m_bShowPivots, tr("Hide/Show Pivots"), QStringLiteral("show_pivots"));
    connect(m_pMeshesButton, &QToolButton::toggled, this, &QSceneGraphWidget::onToggleMeshesVisibility);
    connect(m_pPivotsButton, &QToolButton::toggled, this, &QSceneGraphWidget::onTogglePivotsVisibility);

    m_pActionBox = new QWidget(this);
    m_pActionBox->setFixedSize(47, 26);
    auto* pActionLayout = new QHBoxLayout(m_pActionBox);
    pActionLayout->setContentsMargins(0, 6, 4, 6);
    pActionLayout->setSpacing(15);
    const auto makeAction = [this, pActionLayout](const QString& sTip, const QString& sImage) {
        auto* pButton = new QPushButton(this);
        pButton->setFixedSize(14, 14);
        pButton->setFlat(true);
        pButton->setToolTip(sTip);
        pButton->setStyleSheet(ActionStyle(sImage));
        pActionLayout->addWidget(pButton, 0, Qt::AlignRight);
        return pButton;
    };
    m_pDuplicateButton = makeAction(tr("Duplicate"), QStringLiteral("objbduplicate"));
    m_pDeleteButton = makeAction(tr("Delete"), QStringLiteral("trash"));
    connect(m_pDuplicateButton, &QPushButton::pressed, this, &QSceneGraphWidget::onDupClicked);
    connect(m_pDeleteButton, &QPushButton::pressed, this, &QSceneGraphWidget::onDeleteClicked);

    // The browser is both the widget the grip resizes and the grip's parent.
    m_pResizeGrip = new QSceneGraphUtilWidget(this, this);
    m_pResizeGrip->setFixedSize(12, 12);
    m_pResizeGrip->setStyleSheet(QStringLiteral(
        "QWidget { background-color: transparent;  border-image: url(:/resize_objs_bwsr_normal.png) 0 0 0 0 "
        "stretch stretch; } QWidget:hover { border-image: url(:/resize_objs_bwsr.png) 0 0 0 0 stretch stretch; }"));

    auto* pBottomRow = new QHBoxLayout;
    pBottomRow->setContentsMargins(0, 0, 0, 0);
    pBottomRow->setSpacing(0);
    pBottomRow->setAlignment(Qt::AlignRight);
    pBottomRow->addSpacerItem(new QSpacerItem(10, 1));
    pBottomRow->addWidget(m_pFilterBox, 0, Qt::AlignLeft);
    pBottomRow->addSpacerItem(new QSpacerItem(25, 1, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pBottomRow->addWidget(m_pActionBox, 0, Qt::AlignRight | Qt::AlignHCenter);
    pBottomRow->addWidget(m_pResizeGrip, 0, Qt::AlignRight | Qt::AlignBottom);
    pMainLayout->addLayout(pListRow);
    pMainLayout->addLayout(pBottomRow);

    // This minimum is also the limit the resize grip reads while it is dragged.
    setMinimumSize(MinimumWidth, MinimumHeight);
    pMainLayout->activate();
    resize(MinimumWidth, MinimumHeight);
    // Hidden until shown.
    hide();
}

QSceneGraphWidget::~QSceneGraphWidget()
{
    // The connected handlers capture this, so they are cut before anything else of the browser
    // goes.
    DisconnectScene();
    // The rows are gone before the scroll area: nothing may ask for them
    // while it goes.
    m_pScrollArea->verticalScrollBar()->disconnect(this);
    m_pScrollArea->viewport()->removeEventFilter(this);
}

void QSceneGraphWidget::DisconnectScene()
{
    for (xgm::SignalConnection& connection : m_vConnections) {
        connection.Disconnect();
    }
    m_vConnections.clear();
}

// Moves the browser to another scene, or to none when pScene is null. The old connections are cut
// first, so a signal of the former scene can no longer reach the rows. The rows are built before
// the selection is read, since the sync only marks rows that exist.
void QSceneGraphWidget::SetScene(const std::shared_ptr<Scene>& pScene)
{
    DisconnectScene();
    m_pScene = pScene;
    if (pScene != nullptr) {
        m_vConnections.push_back(pScene->GetSelectionSignal().Connect([this] { SyncSelectionFromScene(); }));
        m_vConnections.push_back(pScene->GetObjectChangedSignal().Connect(
            [this](std::shared_ptr<SceneObject> pObject, SOChangedFlagSet nFlags) {
                OnSceneObjectChanged(pObject, nFlags);
            }));
        m_vConnections.push_back(pScene->GetSceneClearedSignal().Connect([this] { OnSceneReset(); }));
    }
    // Rows of the previous scene would act on objects of another scene.
    m_pRenamingRow = nullptr;
    RebuildRows();
    SyncSelectionFromScene();
}

// Pivots follow their own filter. The other four listed kinds, static references, live meshes and
// non-manifold meshes included, share the mesh filter.
bool QSceneGraphWidget::AcceptsObject(const std::shared_ptr<SceneObject>& pObject) const
{
    const int nKind = RowKindOf(pObject->GetTypeName());
    if (nKind == QObjectItemWidget::KindPivot) {
        return m_bShowPivots;
    }
    return nKind >= 0 && m_bShowMeshes;
}

QString QSceneGraphWidget::FormatRowName(const std::shared_ptr<SceneObject>& pObject)
{
    QString sName = QString::fromStdWString(pObject->GetName());
    // In this context a name of 17 characters or more is cut to its first 16 and three dots: 16
    // characters stay whole, while 17 are shown as 16 plus the dots. The object's own name is not
    // touched.
    if (IsPrxContextCurrent() && sName.size() >= 17) {
        sName = sName.left(16) + QStringLiteral("...");
    }
    return sName;
}

void QSceneGraphWidget::AppendRow(const std::shared_ptr<SceneObject>& pObject)
{
    // Made in the list, the row's buttons take their style once, not again
    // when the row moves into the list.
    auto* pRow = new QObjectItemWidget(FormatRowName(pObject), pObject, !m_bHideTargetButtons, m_pListWidget);
    pRow->SetBrowser(this);
    const int nKind = RowKindOf(pObject->GetTypeName());
    // KindMesh is 0 and is what a new row starts with, so only the other kinds need setting.
    if (nKind > 0) {
        pRow->SetObjectKind(nKind);
    }
    pRow->SetTargetChecked(m_pScene != nullptr && m_pScene->GetTargetSO() == pObject);
    m_pListWidget->layout()->addWidget(pRow);
    // The entry shares ownership of the object, while the row widget refers to it weakly; the
    // object therefore lives at least as long as its entry here.
    m_vRows.push_back(Row{pObject, pRow});
}

// Throws away all rows and lists the accepted objects afresh in the scene's order. The selected
// look is lost with the old rows, so callers follow up with SyncSelectionFromScene. Without a
// scene the list is left empty.
void QSceneGraphWidget::RebuildRows()
{
    QLayout* pLayout = m_pListWidget->layout();
    std::vector<QWidget*> vOldRows;
    vOldRows.reserve(m_vRows.size());
    while (QLayoutItem* pItem = pLayout->takeAt(0)) {
        if (QWidget* pWidget = pItem->widget()) {
            vOldRows.push_back(pWidget);
        }
        // takeAt hands over the layout item, and deleting it does not delete the row widget it
        // refers to.
        delete pItem;
    }
    // The old rows stay children of the list until the sweep, so they are hidden at once to keep
    // them out of sight beside the new ones. Deleting them from the event loop also means that a
    // row whose own event led here is still alive when its handler returns.
    for (QWidget* pWidget : vOldRows) {
        pWidget->hide();
    }
    if (!vOldRows.empty()) {
        (new RowSweeper(this, m_pListWidget, vOldRows))->deleteLater();
    }
    // These lists and the rename pointer refer to the old rows and must not outlive them.
    m_vRows.clear();
    m_vSelectedRows.clear();
    m_pRenamingRow = nullptr;
    if (m_pScene == nullptr) {
        return;
    }
    // A row shown in a visible list lays the whole list out again; the rows
    // are shown while the list is hidden, and the list is laid out once when
    // it shows again.
    const bool bListShown = !m_pListWidget->isHidden();
    if (bListShown) {
        m_pListWidget->hide();
    }
    for (const std::shared_ptr<SceneObject>& pObject : m_pScene->GetObjects()) {
        if (AcceptsObject(pObject)) {
            AppendRow(pObject);
            m_vRows.back().pWidget->show();
        }
    }
    if (bListShown) {
        m_pListWidget->show();
    }
    MakeRowPartsInView();
}

// Has the rows in view, and eight more above and below, make their label and buttons; the others
// stay bare until they are scrolled near. Calling it again is cheap, because a row makes its parts
// only once.
void QSceneGraphWidget::MakeRowPartsInView()
{
    // Rows are laid out top down, one row height apart, from the list's top.
    constexpr int nRowsBeyondView = 8;
    const int nCount = GetRowCount();
    if (nCount == 0) {
        return;
    }
    const int nTop = std::max(m_pScrollArea->verticalScrollBar()->value(), 0);
    const int nBottom = nTop + std::max(m_pScrollArea->viewport()->height(), 0);
    // Worked through with rows 20 pixels high: scrolled to 400 with a viewport 200 high, the view
    // spans 400 to 600, that is rows 20 to 30, and the margin widens this to 12 to 38. Both ends
    // are clamped to the rows that exist.
    const int nFirst = std::max(nTop / QObjectItemWidget::Height - nRowsBeyondView, 0);
    const int nLast = std::min(nBottom / QObjectItemWidget::Height + nRowsBeyondView, nCount - 1);
    // Each part shown in a shown row lays out its ancestors, the whole list
    // among them: the list's layout waits until all rows have their parts and
    // lays the list out once, from the event loop. The rows keep their places
    // meanwhile (each has its fixed height).
    QLayout* pListLayout = m_pListWidget->layout();
    const bool bWasEnabled = pListLayout->isEnabled();
    pListLayout->setEnabled(false);
    for (int i = nFirst; i <= nLast; ++i) {
        m_vRows[i].pWidget->MakeParts();
    }
    // The earlier state is put back instead of plain true, so a layout that was already disabled
    // on entry stays so.
    pListLayout->setEnabled(bWasEnabled);
}

bool QSceneGraphWidget::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pScrollArea->viewport() && pEvent->type() == QEvent::Resize) {
        MakeRowPartsInView();
    }
    // The event is only observed; the base class's answer lets the viewport handle its resize as
    // usual.
    return QWidget::eventFilter(pWatched, pEvent);
}

// Common ending for changes to the list. The list takes its new height before the rows in view are
// worked out, and a pending rename is dropped because its row may be among those that left.
void QSceneGraphWidget::AfterRowsChanged()
{
    m_pListWidget->adjustSize();
    m_pRenamingRow = nullptr;
    SyncSelectionFromScene();
    MakeRowPartsInView();
}

// While held, object changes and selection syncs are ignored, so a large batch of scene changes
// costs one rebuild at release and not one update per object. Holds do not nest: a single
// ReleaseRows ends them however often HoldRows was called.
void QSceneGraphWidget::HoldRows() { m_bHeld = true; }

void QSceneGraphWidget::ReleaseRows()
{
    if (!m_bHeld) {
        return;
    }
    // The flag is cleared before the rebuild, because SyncSelectionFromScene does nothing while it
    // is set.
    m_bHeld = false;
    RebuildRows();
    AfterRowsChanged();
}

// Updates the list for one changed object. The flags are tried in the order added, removed,
// changed, and only the first that matches is acted on; a change with none of the three rebuilds
// all rows. Objects the filters refuse are ignored, as they have no row.
void QSceneGraphWidget::OnSceneObjectChanged(const std::shared_ptr<SceneObject>& pObject, uint32_t nFlags)
{
    if (m_bUpdating || m_bHeld || pObject == nullptr || !AcceptsObject(pObject)) {
        return;
    }
    const auto found = std::find_if(m_vRows.begin(), m_vRows.end(),
                                    [&pObject](const Row& row) { return row.pObject == pObject; });
    if (nFlags & SOAdded) {
        // An object reported as added twice keeps its single row.
        if (found != m_vRows.end()) {
            return;
        }
        AppendRow(pObject);
    } else if (nFlags & SORemoved) {
        if (found != m_vRows.end()) {
            // The widget pointer is copied out first, since erasing the entry invalidates the
            // iterator. The row also leaves the selected list and the pending rename before it is
            // deleted, so neither is left pointing at it. It must leave m_vRows and the layout
            // together to keep their positions equal.
            QObjectItemWidget* pWidget = found->pWidget;
            RemoveSelectedRow(pWidget);
            m_vRows.erase(found);
            m_pListWidget->layout()->removeWidget(pWidget);
            pWidget->hide();
            pWidget->deleteLater();
        }
    } else if (nFlags & SOChanged) {
        if (found != m_vRows.end()) {
            if (found->pWidget == nullptr) {
                qCritical("assertion failed: objectNode");
                return;
            }
            found->pWidget->SetName(FormatRowName(pObject));
        }
    } else {
        RebuildRows();
    }
    AfterRowsChanged();
}

void QSceneGraphWidget::OnSceneReset()
{
    RebuildRows();
    AfterRowsChanged();
}

// Makes the rows show the scene's selection; the scene is the authority here. The selected list is
// emptied first, and each row given SetSelected(true) enters itself again. m_bUpdating keeps this
// from starting over through signals raised on the way.
void QSceneGraphWidget::SyncSelectionFromScene()
{
    if (m_bUpdating || m_bHeld) {
        return;
    }
    m_bUpdating = true;
    m_vSelectedRows.clear();
    // Collecting the selection in a set makes the test for each row a single lookup, which matters
    // when both the list and the selection are long.
    std::unordered_set<const SceneObject*> selected;
    if (m_pScene != nullptr) {
        for (const std::shared_ptr<SceneObject>& pObject : m_pScene->GetSelection()) {
            selected.insert(pObject.get());
        }
    }
    for (const Row& row : m_vRows) {
        row.pWidget->SetSelected(selected.count(row.pObject.get()) != 0);
        if (!row.pObject->IsVisible() && !row.pWidget->IsVisibilityChecked()) {
            row.pWidget->SetVisibilityChecked(true);
        }
    }
    m_bUpdating = false;
}

void QSceneGraphWidget::AddSelectedRow(QObjectItemWidget* pRow) { m_vSelectedRows.push_back(pRow); }

void QSceneGraphWidget::RemoveSelectedRow(QObjectItemWidget* pRow)
{
    // A range press can enter a row twice until the next sync, so every occurrence is taken out,
    // not just the first.
    m_vSelectedRows.erase(std::remove(m_vSelectedRows.begin(), m_vSelectedRows.end(), pRow), m_vSelectedRows.end());
    if (m_pRenamingRow == pRow) {
        m_pRenamingRow = nullptr;
    }
}

int QSceneGraphWidget::IndexOfRow(const QObjectItemWidget* pRow) const
{
    for (size_t i = 0; i < m_vRows.size(); ++i) {
        if (m_vRows[i].pWidget == pRow) {
            return static_cast<int>(i);
        }
    }
    // Callers take -1 to mean the row is no longer listed, as for a row that was replaced by a
    // rebuild.
    return -1;
}

QObjectItemWidget* QSceneGraphWidget::GetLayoutRow(int i) const
{
    QLayoutItem* pItem = m_pListWidget->layout()->itemAt(i);
    // Gives null both for an index outside the layout and for an item that is not an object row.
    return pItem != nullptr ? qobject_cast<QObjectItemWidget*>(pItem->widget()) : nullptr;
}

int QSceneGraphWidget::GetLayoutRowCount() const { return m_pListWidget->layout()->count(); }

// isVisibleTo asks whether the button would show if the browser did, so the answer does not depend
// on the browser being on screen.
bool QSceneGraphWidget::IsCloseButtonVisible() const { return m_pCloseButton->isVisibleTo(this); }

// Applies a mouse press to the selection. Shift alone extends it to the pressed row, Ctrl alone
// adds the row, and any other modifiers, Ctrl with Shift included, select just this row. A Ctrl
// press on a row already selected leaves it selected. The rows are marked first and the result is
// then handed to the scene.
void QSceneGraphWidget::PressRow(QObjectItemWidget* pRow, Qt::KeyboardModifiers modifiers)
{
    if (modifiers == Qt::ShiftModifier) {
        SelectRangeTo(pRow);
        listItemSelectionChanged();
        return;
    }
    for (const Row& row : m_vRows) {
        QObjectItemWidget* pWidget = row.pWidget;
        if (pWidget == pRow) {
            if (!pWidget->IsSelected()) {
                // MarkSelected changes only the look, so the selected list is kept up by hand
                // here.
                pWidget->MarkSelected();
                m_vSelectedRows.push_back(pWidget);
            }
        } else if (pWidget->IsSelected() && modifiers != Qt::ControlModifier) {
            pWidget->MarkUnselected();
            m_vSelectedRows.erase(std::remove(m_vSelectedRows.begin(), m_vSelectedRows.end(), pWidget),
                                  m_vSelectedRows.end());
        }
    }
    listItemSelectionChanged();
}

// Selects the rows between the pressed one (a) and the last selected one in list order (b),
// leaving earlier selections as they are. With row 2 selected, a press on row 5 adds 3 to 5; with
// row 7 selected, a press on row 4 adds 4 to 6. With nothing selected b stays -1, so a press on
// row 3 selects 0 to 3.
void QSceneGraphWidget::SelectRangeTo(QObjectItemWidget* pRow)
{
    const int a = IndexOfRow(pRow);
    if (a < 0) {
        return;
    }
    int b = -1;
    for (int i = 0; i < GetRowCount(); ++i) {
        if (m_vRows[i].pWidget->IsSelected()) {
            b = i;
        }
    }
    const int nFirst = b < a ? b + 1 : a;
    const int nEnd = b < a ? a + 1 : b;
    for (int i = nFirst; i < nEnd; ++i) {
        QObjectItemWidget* pWidget = m_vRows[i].pWidget;
        pWidget->MarkSelected();
        m_vSelectedRows.push_back(pWidget);
    }
}

// Carries the rows' selection into the scene, then reads the scene's answer back into the rows, so
// that both agree even if the scene did not take every object.
void QSceneGraphWidget::listItemSelectionChanged()
{
    if (m_bUpdating) {
        return;
    }
    // With no row selected the scene is not cleared; the rows go back to showing what it has
    // selected.
    if (m_vSelectedRows.empty() || m_pScene == nullptr) {
        SyncSelectionFromScene();
        return;
    }
    // Clearing and selecting raise selection signals one by one. Handled at once, the first would
    // reset the rows to a half-built selection, so they are ignored until the sync at the end.
    m_bUpdating = true;
    const std::shared_ptr<SceneObject> pTarget = m_pScene->GetTargetSO();
    std::vector<std::shared_ptr<SceneObject>> vCollected;
    for (QObjectItemWidget* pRow : m_vSelectedRows) {
        std::shared_ptr<SceneObject> pObject = pRow->GetSceneObject();
        // The target object is left out. If it was the only row selected, nothing is collected,
        // the scene's selection stays as it was, and the final sync takes the mark off the row
        // again unless the scene has it selected.
        if (pObject != nullptr && pObject != pTarget) {
            vCollected.push_back(std::move(pObject));
        }
    }
    if (!vCollected.empty()) {
        m_pScene->ClearSelection();
        for (const std::shared_ptr<SceneObject>& pObject : vCollected) {
            m_pScene->SelectObject(pObject, false, false);
        }
    }
    m_bUpdating = false;
    SyncSelectionFromScene();
}

void QSceneGraphWidget::RenameObject(QObjectItemWidget* pRow, const QString& sName)
{
    const int nIndex = IndexOfRow(pRow);
    if (nIndex < 0 || m_pScene == nullptr) {
        return;
    }
    const std::shared_ptr<SceneObject> pObject = m_vRows[nIndex].pObject;
    m_bUpdating = true;
    // An unchanged name never reaches the scene and so leaves no undo step.
    const bool bRenamed = pObject->GetName() != sName.toStdWString() &&
                          m_pScene->SetObjectName(pObject, sName.toStdWString(), true);
    m_bUpdating = false;
    // The scene's change signal was ignored above, so the row is updated here. It takes the name
    // from the object, not from sName, so a refused rename puts the old name back in the row.
    pRow->SetName(FormatRowName(pObject));
    if (bRenamed) {
        CloseUndoStep();
    }
}

void QSceneGraphWidget::CloseUndoStep()
{
    // The browser's own changes are undo steps of their own: nothing the
    // user does next is undone with them.
    MainWindow* pWindow = MainWindow::PeekInstance();
    const std::shared_ptr<SceneUIContext> pContext = pWindow != nullptr ? pWindow->GetSceneUIContext() : nullptr;
    // The guard goes into the history of the window's current context, so it is pushed only when
    // that context works on the same scene as this browser.
    if (pContext != nullptr && pContext->GetScene() == m_pScene && pContext->GetActionHistory() != nullptr) {
        pContext->GetActionHistory()->PushInteractionGuard();
    }
}

// Flips one object between shown and hidden, records the step for undo and brings the row's eye
// button and the window up to date. The row's object may be gone or no longer in the scene, and
// both cases end without a change to the scene.
void QSceneGraphWidget::ToggleObjectVisibility(QObjectItemWidget* pRow)
{
    const std::shared_ptr<SceneObject> pObject = pRow->GetSceneObject();
    if (pObject == nullptr || m_pScene == nullptr) {
        return;
    }
    const Scene::ObjectList& vObjects = m_pScene->GetObjects();
    if (std::find(vObjects.begin(), vObjects.end(), pObject) == vObjects.end()) {
        // A stale row: keep its button as the object is.
        pRow->SetVisibilityChecked(!pObject->IsVisible());
        return;
    }
    m_bUpdating = true;
    const bool bWasVisible = pObject->IsVisible();
    if (bWasVisible) {
        m_pScene->HideObject(pObject);
    } else {
        m_pScene->ShowObject(pObject);
    }
    // While an undo or redo is running no new step is recorded. Otherwise the entry keeps the
    // visibility before and after, so the step can be taken in both directions.
    if (!m_pScene->IsInUndoRedo()) {
        m_pScene->PushObjectHistory(std::make_shared<SOVisibilityChangedNode>(
            std::vector<SOVisibilityChangedNode::Entry>{{pObject, bWasVisible, pObject->IsVisible()}}));
    }
    // Read back from the object, because a checked eye button means hidden and has to match what
    // the scene really did.
    pRow->SetVisibilityChecked(!pObject->IsVisible());
    m_bUpdating = false;
    CloseUndoStep();
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow != nullptr && !pWindow->IsPrxContextCurrent()) {
        UIManager::GetInstance()->updateActionBarForActiveSelection();
    }
    if (pWindow != nullptr) {
        pWindow->OnObjectShownOrHidden();
        pWindow->Invalidate3DView();
    }
}

// Only passes the request on: the window decides which object becomes the target, and no button is
// changed here.
void QSceneGraphWidget::SetTargetFromRow(bool bChecked)
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow == nullptr) {
        return;
    }
    if (bChecked) {
        pWindow->OnSetTargetSurface();
    } else {
        pWindow->OnClearTargetSurface();
    }
}

void QSceneGraphWidget::SyncTargetChecks()
{
    const std::shared_ptr<SceneObject> pTarget = m_pScene != nullptr ? m_pScene->GetTargetSO() : nullptr;
    for (const Row& row : m_vRows) {
        // The null test keeps all target buttons unchecked when there is no target.
        row.pWidget->SetTargetChecked(pTarget != nullptr && row.pObject == pTarget);
    }
}

// Sets the eye buttons in both directions, checked for a hidden object and unchecked for a visible
// one.
void QSceneGraphWidget::SyncVisibilityChecks()
{
    for (const Row& row : m_vRows) {
        row.pWidget->SetVisibilityChecked(!row.pObject->IsVisible());
    }
}

// With bShowAll the eye buttons are merely unchecked, and this method does not show the objects
// itself. Otherwise the selected rows' buttons are flipped first and the window is then told to
// change the objects, so buttons and objects move together.
void QSceneGraphWidget::onObjectsToggleVisibility(bool bShowAll)
{
    if (m_vRows.empty()) {
        return;
    }
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (bShowAll) {
        for (const Row& row : m_vRows) {
            row.pWidget->SetVisibilityChecked(false);
        }
    } else {
        for (QObjectItemWidget* pRow : m_vSelectedRows) {
            pRow->ToggleVisibilityButton();
        }
        if (pWindow != nullptr) {
            pWindow->OnToggleVisibility();
        }
    }
    if (pWindow != nullptr && !pWindow->IsPrxContextCurrent()) {
        UIManager::GetInstance()->updateActionBarForActiveSelection();
    }
}

void QSceneGraphWidget::onDeleteClicked()
{
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow == nullptr) {
        return;
    }
    pWindow->OnBeginDeleteSelectedObjects();
    const std::shared_ptr<SceneUIContext> pContext = pWindow->GetSceneUIContext();
    // The rest runs only if the scene has no objects left after the delete request: the window
    // goes back to its empty state, a browser that is open is closed, and the open dialog shows
    // its overview.
    if (pContext == nullptr || !pContext->GetScene()->GetObjects().empty()) {
        return;
    }
    pWindow->InitializeUI(false);
    UIManager::GetInstance()->DisableActionBar();
    if (m_fMinimizeWidget == 1.0f) {
        pWindow->OnToggleObjectBrowser();
    }
    if (fcAppOpenDialog* pDialog = fcAppOpenDialog::GetInstance()) {
        pDialog->ShowOverView(true);
    }
}

void QSceneGraphWidget::onDupClicked()
{
    // With no row listed, as when both filters are off, there is nothing to duplicate from here.
    if (m_vRows.empty()) {
        return;
    }
    if (MainWindow* pWindow = MainWindow::PeekInstance()) {
        pWindow->OnBeginDuplicate();
    }
}

void QSceneGraphWidget::onToggleMeshesVisibility(bool bShow)
{
    if (bShow == m_bShowMeshes) {
        return;
    }
    m_bShowMeshes = bShow;
    // The scene's selection is untouched by the filter, so after the rebuild the sync marks again
    // those selected objects that are still listed.
    RebuildRows();
    SyncSelectionFromScene();
}

void QSceneGraphWidget::onTogglePivotsVisibility(bool bShow)
{
    if (bShow == m_bShowPivots) {
        return;
    }
    m_bShowPivots = bShow;
    RebuildRows();
    SyncSelectionFromScene();
}

// Called with the parent's size. The first call puts the browser 50 pixels in from the
// bottom-right corner: a 200 by 300 browser in a 1000 by 800 parent goes to (750, 450). Later
// calls move it in proportion through setMinimizeWidget, which skips the move on the first call
// because m_bPlaced is still false.
void QSceneGraphWidget::OnUpdatePosition(const QSize& size)
{
    m_ParentSize = size;
    setMinimizeWidget(m_fMinimizeWidget, true);
    if (!m_bPlaced) {
        m_nPositionX = static_cast<int>(static_cast<float>(size.width() - width() - 50));
        m_nPositionY = static_cast<int>(static_cast<float>(size.height() - height() - 50));
        move(m_nPositionX, m_nPositionY);
        m_PlacedParentSize = size;
        m_bPlaced = true;
    }
}

// Shows the browser for a value of exactly 1 and hides it for any other. Asked to reposition, it
// scales the position with the parent, but only when showing; while hidden, m_PlacedParentSize
// keeps the old size, so the next move covers the whole change at once.
void QSceneGraphWidget::setMinimizeWidget(float fValue, bool bReposition)
{
    if (fValue == 1.0f) {
        if (bReposition && m_bPlaced && m_ParentSize.isValid()) {
            if (m_PlacedParentSize.width() > 0 && m_PlacedParentSize.height() > 0) {
                // At x 600 in a parent 1000 wide, growth to 1500 gives 1500 * 600 / 1000 = 900.
                // Multiplying before dividing matters in integers, as 1500 / 1000 alone would be
                // cut to 1.
                m_nPositionX = m_ParentSize.width() * m_nPositionX / m_PlacedParentSize.width();
                m_nPositionY = m_ParentSize.height() * m_nPositionY / m_PlacedParentSize.height();
            } else {
                // Placed against an empty parent: nothing to scale from, so
                // place it again by the corner rule.
                m_nPositionX = m_ParentSize.width() - width() - 50;
                m_nPositionY = m_ParentSize.height() - height() - 50;
            }
            move(m_nPositionX, m_nPositionY);
            // The new size becomes the base of the next scaling; without this the same growth
            // would be applied again on the next call.
            m_PlacedParentSize = m_ParentSize;
        }
        show();
    } else {
        hide();
    }
    m_fMinimizeWidget = fValue;
    m_bShown = fValue == 1.0f;
}

// Flips between shown and hidden without moving the browser. m_bShown and m_fMinimizeWidget change
// together, as OnUpdatePosition passes the latter back in and would otherwise undo the toggle.
void QSceneGraphWidget::toggleMinimize()
{
    if (m_bShown) {
        hide();
        m_fMinimizeWidget = 0.0f;
        m_bShown = false;
    } else {
        show();
        m_fMinimizeWidget = 1.0f;
        m_bShown = true;
    }
}

void QSceneGraphWidget::onCloseButtonPressed()
{
    emit close();
    // A listener to close() may already have hidden the browser; without this test the toggle
    // would open it again.
    if (m_bShown) {
        toggleMinimize();
    }
}

void QSceneGraphWidget::mousePressEvent(QMouseEvent* pEvent)
{
    // The grab point inside the browser, which mouseMoveEvent subtracts so that this point stays
    // under the cursor.
    m_nPressX = pEvent->pos().x();
    m_nPressY = pEvent->pos().y();
}

void QSceneGraphWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_nPressX = 0;
    m_nPressY = 0;
}

void QSceneGraphWidget::mouseMoveEvent(QMouseEvent* pEvent)
{
    // The browser can be dragged only while its close button is part of the layout.
    if (!IsCloseButtonVisible()) {
        return;
    }
    MainWindow* pWindow = MainWindow::PeekInstance();
    if (pWindow == nullptr || pWindow->GetGraphicsView() == nullptr) {
        return;
    }
    const QRectF rect = pWindow->GetGraphicsView()->sceneRect();
    const int nPanel = UIStyle::GetInstance() != nullptr ? UIStyle::GetInstance()->GetPropertiesPanelInnerWidth() : 0;
    const int nX = pEvent->globalPos().x() - m_nPressX;
    const int nY = pEvent->globalPos().y() - m_nPressY;
    // On the left, the room of the properties panel plus 5 pixels is kept free as well.
    const bool bFitsX = rect.left() + nPanel + 5 <= nX && nX + width() <= rect.right();
    const bool bFitsY = rect.top() <= nY && nY + height() <= rect.bottom();
    // The axes are judged apart: one that would leave the area keeps its last position while the
    // other still follows, so the browser slides along an edge instead of stopping there.
    if (!bFitsX && !bFitsY) {
        return;
    }
    if (bFitsX) {
        m_nPositionX = nX;
    }
    if (bFitsY) {
        m_nPositionY = nY;
    }
    move(m_nPositionX, m_nPositionY);
}

void QSceneGraphWidget::paintEvent(QPaintEvent*)
{
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    // Draws the background and border of the browser's style sheet, which a QWidget subclass with
    // its own paintEvent has to do itself.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

}  // namespace fc

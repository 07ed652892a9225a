/*
 * Builds the online gallery pane, loads asset tiles a page at a time and divides the canvas
 * between side bar, grid and detail view. SetCategory and the scroll bar's valueChanged signal
 * both lead to LoadPage, which turns a search's records into tiles, files them under the current
 * category and adds them to the flow layout. A tile's click signal returns through
 * OnButtonClicked, which hands its asset to the detail view. The load mutex is held during a
 * search, so a slot entered again from the search's event loop cannot start a second one.
 */
#include "qtui/gallery/QGalleryWidget.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>

#include <algorithm>
#include <utility>

#include "qtui/dialogs/QMarketplaceManager.h"
#include "qtui/gallery/QGalleryAssetView.h"
#include "qtui/gallery/QGalleryPropertiesView.h"
#include "qtui/mainwindow/MainWindow.h"
#include "qtui/view/GraphicsViewScene3D.h"
#include "qtui/widgets/FlowLayout.h"
#include "sys/UIStyle.h"

namespace {

// The narrowest canvas laid out wide, and the width of a grid column.
const int kWideCanvas = 1032;
const int kTileColumn = 230;

}  // namespace

QGalleryWidget::QGalleryWidget(QWidget* pParent) : QWidget(pParent)
{
    const UIStyle* pStyle = UIStyle::GetInstance();
    setWindowFlags(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setObjectName(QStringLiteral("GalleryWidget"));
    // The rule names the object, so the grey background stays on the pane and does not spread to
    // its child widgets.
    setStyleSheet(QStringLiteral("QWidget#GalleryWidget {background-color: lightgrey; border : none;}") +
                  pStyle->GetPanelWidgetStyle());

    auto* pRow = new QHBoxLayout(this);
    pRow->setSpacing(0);
    pRow->setContentsMargins(0, 0, 0, 0);
    // The parts start without a parent; adding them to the row layout below makes them children of
    // the pane, which then deletes them.
    m_pPropertiesView = new QGalleryPropertiesView(this, nullptr);
    m_pAssetView = new QGalleryAssetView(this, nullptr);

    m_pScrollArea = new QScrollArea;
    m_pScrollArea->setStyleSheet(
        pStyle->GetPanelWidgetStyle() +
        QStringLiteral("QScrollBar:vertical  {background: transparent; width: 10px; }"
                       "QScrollBar::add-line:vertical { width: 0px;  height: 0px;}"
                       "QScrollBar::sub-line:vertical { width: 0px;  height: 0px;}"
                       "QScrollBar::handle:vertical {background: #afa19d; border-radius: 5px; min-height: 100px; }"));
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setWidgetResizable(true);
    auto* pContent = new QWidget;
    pContent->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_pFlowLayout = new FlowLayout(pContent, -1, -1, -1);
    m_pScrollArea->setWidget(pContent);

    pRow->addWidget(m_pPropertiesView, 0, Qt::AlignLeft);
    pRow->addWidget(m_pScrollArea, 0, Qt::AlignLeft);
    pRow->addWidget(m_pAssetView);

    // The cast picks the overload of repaint that takes no arguments; the bare address would be
    // ambiguous.
    connect(kelGA::QMarketplaceManager::GetInstance(), &kelGA::QMarketplaceManager::signalThumbnailDownloaded, this,
            static_cast<void (QWidget::*)()>(&QWidget::repaint));
    // Every way of reaching the grid's end counts: a drag, the wheel or keys.
    connect(m_pScrollArea->verticalScrollBar(), &QScrollBar::valueChanged, this, &QGalleryWidget::loadNextPage);
}

QWidget* QGalleryWidget::GetContentWidget() const
{
    return m_pScrollArea->widget();
}

// Returns a copy, so a caller's loop is not upset when tiles join the category meanwhile. An
// unknown category gives an empty list and gains no map entry.
std::vector<QGalleryPaneAsset*> QGalleryWidget::GetTiles(int nCategory) const
{
    const auto found = m_mCategoryPanes.find(nCategory);
    return found != m_mCategoryPanes.end() ? found->second : std::vector<QGalleryPaneAsset*>();
}

int QGalleryWidget::GetLoadedPages(int nCategory) const
{
    const auto found = m_mLoadedPages.find(nCategory);
    return found != m_mLoadedPages.end() ? found->second : 0;
}

bool QGalleryWidget::LoadPage(int nPage)
{
    std::vector<kelGA::AssetInformationPtr> vAssets;
    const bool bArrived = kelGA::QMarketplaceManager::GetInstance()->SearchAssets(m_nCategory, vAssets, nPage);
    std::vector<QGalleryPaneAsset*>& vTiles = m_mCategoryPanes[m_nCategory];
    // Records read before a reply broke off are shown all the same.
    for (const kelGA::AssetInformationPtr& pAsset : vAssets) {
        auto* pTile = new QGalleryPaneAsset(pAsset, this, nullptr);
        vTiles.push_back(pTile);
        m_pFlowLayout->addWidget(pTile);
        connect(pTile, &QGalleryPaneAsset::onButtonClicked, this, &QGalleryWidget::OnButtonClicked);
    }
    // With two pages loaded, a failed third leaves the count at 2, so loadNextPage asks for page 2
    // + 1 = 3 again.
    if (bArrived) {
        m_mLoadedPages[m_nCategory] = nPage;
    }
    return bArrived;
}

// The lock is only tried, not waited for: its holder would be a search further up the same
// thread's call stack, and blocking here would keep that search from ever returning.
void QGalleryWidget::SetCategory(int nCategory)
{
    m_nCategory = nCategory;
    // A category whose first page never arrived asks for it again.
    if (GetLoadedPages(nCategory) == 0 && m_loadMutex.tryLock()) {
        LoadPage(1);
        m_loadMutex.unlock();
    }
    const std::vector<QGalleryPaneAsset*> vTiles = GetTiles(nCategory);
    if (!vTiles.empty()) {
        vTiles.front()->onClick(false);
    }
    GetContentWidget()->adjustSize();
}

void QGalleryWidget::loadNextPage()
{
    const QScrollBar* pBar = m_pScrollArea->verticalScrollBar();
    // With a maximum of 900, values below 800 return here. When the whole grid fits, the maximum
    // is 0 and the test lets the call through.
    if (pBar->value() < pBar->maximum() - 100) {
        return;
    }
    // Scrolls while a page is on its way are dropped, not queued.
    if (!m_loadMutex.tryLock()) {
        return;
    }
    qDebug() << "reached end. loading more assets";
    LoadPage(GetLoadedPages(m_nCategory) + 1);
    // Done while the lock is still held, so a scroll-bar change caused by the new size is dropped
    // instead of asking for another page.
    GetContentWidget()->adjustSize();
    m_loadMutex.unlock();
}

// The height is the pane's own, so the pane must have its new size before this is asked.
QSize QGalleryWidget::GetPropertiesViewSize(int nType) const
{
    return QSize(nType == 0 ? 74 : 240, height());
}

// Gives the detail view what the grid and the side bar (74 for type 1, 240 for type 2) leave, with
// a lower limit of 300 or 552. A canvas of 1300 with a grid of 460 gives type 2 a width of 1300 -
// 460 - 240 = 600. The scroll area's current width enters the sum, so it must be sized first.
QSize QGalleryWidget::GetAssetViewSize(int nType, const QSize& canvas) const
{
    const int nGrid = m_pScrollArea->width();
    if (nType == 1) {
        return QSize(std::max(300, canvas.width() - nGrid - 74), height());
    }
    if (nType == 2) {
        return QSize(std::max(552, canvas.width() - nGrid - 240), height());
    }
    return QSize(0, 0);
}

void QGalleryWidget::resizeForCanvas(const QSize& canvas)
{
    // Fixed, not resized: the parts fixed for a taller canvas would keep the
    // pane from shrinking with it.
    setFixedSize(canvas);
    m_pPropertiesView->SetViewType(1);
    if (canvas.width() >= kWideCanvas) {
        // The 792 is the side bar's 240 plus the detail view's least width of 552; integer
        // division cuts the rest to whole columns. A canvas of 1300 leaves 508, hence two columns
        // or 460 pixels; one of 1032 leaves 240, hence one column.
        m_pScrollArea->setFixedSize((canvas.width() - 792) / kTileColumn * kTileColumn, canvas.height());
        resizePaneAssets(QGalleryPaneAsset::Wide);
        m_pAssetView->SetViewType(2, canvas);
    } else {
        // Here the grid takes all the width beside the side bar; for type 0 GetAssetViewSize
        // returns an empty size.
        m_pScrollArea->setFixedSize(canvas.width() - 240, height());
        resizePaneAssets(QGalleryPaneAsset::Narrow);
        m_pAssetView->SetViewType(0, canvas);
    }
    // Leaves room for the vertical scroll bar, 10 pixels wide in the style sheet; with the
    // horizontal bar off, anything wider could not be scrolled to by a bar.
    GetContentWidget()->setFixedWidth(m_pScrollArea->width() - 10);
    if (fc::MainWindow* pWindow = fc::MainWindow::PeekInstance()) {
        if (fc::GraphicsViewScene3D* pScene = pWindow->GetGraphicsViewScene()) {
            pScene->InvalidateView(false);
        }
    }
    adjustSize();
}

void QGalleryWidget::resizePaneAssets(QGalleryPaneAsset::ViewType eType)
{
    for (QGalleryPaneAsset* pTile : GetTiles(m_nCategory)) {
        pTile->ApplyViewType(eType);
    }
}

void QGalleryWidget::OnButtonClicked(QGalleryPaneAsset* pTile)
{
    m_pAssetView->SetAsset(pTile->GetAsset());
}

void QGalleryWidget::PaintBackground(QWidget* pWidget, QPainter& painter)
{
    QStyleOption option;
    option.initFrom(pWidget);
    pWidget->style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, pWidget);
}

void QGalleryWidget::DrawAssetImages(QPainter& painter, const kelGA::AssetInformation& asset, const QRect& thumbnail,
                                     const QRect& avatar)
{
    // Read afresh on every paint: a download may have stored a file since.
    for (const auto& image :
         {std::make_pair(asset.GetThumbnailPath(), thumbnail), std::make_pair(asset.GetArtistAvatarPath(), avatar)}) {
        const QImage picture(image.first);
        if (!picture.isNull()) {
            // The aspect ratio is ignored so that the picture fills its rectangle exactly; one of
            // another shape is stretched.
            painter.drawImage(image.second.topLeft(),
                              picture.scaled(image.second.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
        }
    }
}

// The labels must come in the order of the icon names below. The icons become children of pParent,
// while the returned layout has no parent yet and is the caller's to place.
QHBoxLayout* QGalleryWidget::CountsRow(QWidget* pParent, QLabel* const (&vCounts)[3], int nIconSize, int nEdge,
                                       int nGap)
{
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(0);
    pRow->setContentsMargins(0, 0, 0, 0);
    const char* const icons[] = {"makerplace_likes", "makerplace_downloads", "makerplace_comments"};
    pRow->addSpacing(nEdge);
    for (int i = 0; i < 3; ++i) {
        auto* pIcon = new QLabel(pParent);
        pIcon->setFixedSize(nIconSize, nIconSize);
        pIcon->setStyleSheet(QStringLiteral("background-color : transparent; border-image: url(:/%1.png);")
                                 .arg(QLatin1String(icons[i])));
        pRow->addWidget(vCounts[i]);
        pRow->addWidget(pIcon);
        // An nEdge of 8 and an nGap of 12 give the spacings 8, 12, 12, 8.
        pRow->addSpacing(i < 2 ? nGap : nEdge);
    }
    return pRow;
}

void QGalleryWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    PaintBackground(this, painter);
}

/*
 * Lays out the gallery's detail column once and then refills it for each chosen asset. SetAsset
 * keeps the record, copies its texts into the labels and repaints; paintEvent reads the same
 * record and draws the two pictures itself, since the image and avatar labels only hold space for
 * them. Qt paints children after their parent, so those transparent labels let the pictures show
 * through. The margins and sizes in the constructor and the rectangles in paintEvent therefore
 * have to change together.
 */
#include "qtui/gallery/QGalleryAssetView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "qtui/gallery/QGalleryWidget.h"
#include "sys/UIStyle.h"

namespace {

// Works on a local copy of the shared UI font, so changing the pixel size here leaves the rest of
// the interface alone.
QFont DetailFont(int nPixelSize)
{
    QFont font = UIStyle::GetInstance()->GetFont();
    font.setPixelSize(nPixelSize);
    return font;
}

QLabel* DetailLabel(QWidget* pParent, const QString& sText, int nPixelSize)
{
    auto* pLabel = new QLabel(sText, pParent);
    pLabel->setFont(DetailFont(nPixelSize));
    pLabel->setStyleSheet(QStringLiteral("background-color : transparent;"));
    return pLabel;
}

// Reserves a square in the layout and never gets a pixmap: the picture is painted by the pane
// beneath it, which is why the background must stay transparent.
QLabel* Placeholder(QWidget* pParent, int nSize)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setFixedSize(nSize, nSize);
    pLabel->setStyleSheet(QStringLiteral("background-color : transparent;"));
    return pLabel;
}

}  // namespace

QGalleryAssetView::QGalleryAssetView(QGalleryWidget* pGallery, QWidget* pParent)
    : QWidget(pParent), m_pGallery(pGallery)
{
    setObjectName(QStringLiteral("gallery"));
    setStyleSheet(UIStyle::GetInstance()->GetPanelWidgetStyle());
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // 552 is the 512 pixel picture plus the 20 pixel margin on either side. It holds until
    // SetViewType fixes both dimensions.
    setFixedWidth(552);

    auto* pColumn = new QVBoxLayout(this);
    pColumn->setSpacing(0);
    // The left and top margins put the picture's placeholder at (20, 20), the corner that
    // paintEvent has written into its rectangle.
    pColumn->setContentsMargins(20, 20, 20, 20);
    pColumn->setAlignment(Qt::AlignTop);
    m_pImageLabel = Placeholder(this, 512);
    pColumn->addWidget(m_pImageLabel);
    pColumn->addSpacerItem(new QSpacerItem(100, 30));

    auto* pArtistRow = new QHBoxLayout;
    pArtistRow->setSpacing(0);
    pArtistRow->setContentsMargins(0, 0, 0, 0);
    pArtistRow->setAlignment(Qt::AlignLeft);
    // The avatar may move with the layout, because paintEvent asks this label for its position;
    // only the size of 64 is repeated there.
    m_pAvatarLabel = Placeholder(this, 64);
    pArtistRow->addWidget(m_pAvatarLabel);
    auto* pNames = new QVBoxLayout;
    pNames->setSpacing(5);
    pNames->setContentsMargins(10, 10, 10, 10);
    pNames->setAlignment(Qt::AlignTop);
    m_pTitleLabel = DetailLabel(this, QString(), 18);
    m_pTitleLabel->setMaximumSize(300, 40);
    m_pArtistLabel = DetailLabel(this, QStringLiteral("Halvard"), 16);
    m_pArtistLabel->setMaximumSize(300, 40);
    pNames->addWidget(m_pTitleLabel);
    pNames->addWidget(m_pArtistLabel);
    pArtistRow->addLayout(pNames);
    pColumn->addLayout(pArtistRow);
    pColumn->addSpacerItem(new QSpacerItem(100, 20));

    auto* pStatistics = new QWidget(this);
    pStatistics->setFixedSize(512, 64);
    pStatistics->setStyleSheet(QStringLiteral("background-color : white;"));
    auto countLabel = [pStatistics] {
        QLabel* pLabel = DetailLabel(pStatistics, QStringLiteral("0"), 16);
        pLabel->setFixedSize(16, 16);
        return pLabel;
    };
    m_pFavoritesLabel = countLabel();
    m_pDownloadsLabel = countLabel();
    m_pCommentsLabel = countLabel();
    // CountsRow gets the labels without names, so the order carries the meaning: favourites,
    // downloads, comments, as in the gallery tiles.
    QLabel* const vCounts[3] = {m_pFavoritesLabel, m_pDownloadsLabel, m_pCommentsLabel};
    pStatistics->setLayout(QGalleryWidget::CountsRow(pStatistics, vCounts, 50, 40, 80));
    pColumn->addWidget(pStatistics);
    pColumn->addSpacerItem(new QSpacerItem(100, 30));

    auto* pImportBar = new QWidget(this);
    pImportBar->setObjectName(QStringLiteral("importWidget"));
    pImportBar->setFixedSize(512, 64);
    // The selector by object name keeps this style on the bar itself; a bare declaration would
    // also reach the buttons inside it.
    pImportBar->setStyleSheet(QStringLiteral("QWidget#importWidget {background-color : transparent;}"));
    auto* pButtons = new QHBoxLayout(pImportBar);
    pButtons->setSpacing(10);
    pButtons->setContentsMargins(0, 0, 0, 0);
    pButtons->setAlignment(Qt::AlignRight);
    auto* pBookmark = new QPushButton(pImportBar);
    pBookmark->setFlat(true);
    pBookmark->setFixedSize(50, 50);
    pBookmark->setStyleSheet(
        QStringLiteral("QPushButton { border-image : url(:/makerplace_bookmark.png); background-color : white; } "
                       "QPushButton:hover { background-color : lightgrey; }"));
    // Makes the layout place the button by its full widget rectangle instead of the style's
    // adjusted one, so spacing does not vary with the platform.
    pBookmark->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    m_pImportButton = new QPushButton(tr("Import"), pImportBar);
    m_pImportButton->setFont(DetailFont(16));
    m_pImportButton->setFlat(true);
    m_pImportButton->setFixedSize(100, 50);
    m_pImportButton->setStyleSheet(
        QStringLiteral("QPushButton { border: 1px solid lightgrey; background-color : white; } "
                       "QPushButton:hover { background-color : lightgrey; } "));
    m_pImportButton->setAttribute(Qt::WA_LayoutUsesWidgetRect);
    pButtons->addWidget(pBookmark);
    pButtons->addWidget(m_pImportButton);
    pColumn->addWidget(pImportBar);

    connect(m_pImportButton, &QPushButton::released, this, &QGalleryAssetView::onClick);
}

// A null asset is accepted: the labels keep their texts, and paintEvent then draws the background
// alone.
void QGalleryAssetView::SetAsset(kelGA::AssetInformationPtr pAsset)
{
    m_pAsset = std::move(pAsset);
    m_pImageLabel->show();
    m_pImportButton->show();
    if (m_pAsset != nullptr) {
        m_pTitleLabel->setText(m_pAsset->GetName());
        m_pArtistLabel->setText(m_pAsset->GetArtistName());
        m_pFavoritesLabel->setText(m_pAsset->GetFavoriteCount());
        m_pDownloadsLabel->setText(m_pAsset->GetDownloadCount());
        m_pCommentsLabel->setText(m_pAsset->GetCommentCount());
    }
    m_pTitleLabel->show();
    adjustSize();
    // The pictures belong to no label, so new label texts alone would not bring them up to date;
    // the whole pane is painted again at once.
    repaint();
}

// Needs a non-null gallery, which works out the size from both arguments.
void QGalleryAssetView::SetViewType(int nType, const QSize& canvas)
{
    setFixedSize(m_pGallery->GetAssetViewSize(nType, canvas));
}

void QGalleryAssetView::onClick()
{
    // Importing from the gallery is not offered yet: the open dialog does it.
}

void QGalleryAssetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QGalleryWidget::PaintBackground(this, painter);
    if (m_pAsset != nullptr) {
        // The avatar label was created with this pane as parent, so its position is already in the
        // painter's coordinates despite the nested layouts.
        QGalleryWidget::DrawAssetImages(painter, *m_pAsset, QRect(20, 20, 512, 512),
                                        QRect(m_pAvatarLabel->pos(), QSize(64, 64)));
    }
}

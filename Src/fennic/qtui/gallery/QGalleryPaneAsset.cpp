/*
 * Builds one fixed-size gallery tile from an asset record, which must not be null because the
 * constructor and paintEvent both dereference it. Names and counts are copied into labels once, at
 * construction, while the pictures are drawn from the record at each paint. A click runs through
 * onClick and leaves as onButtonClicked carrying the tile itself, so one receiver can serve many
 * tiles.
 */
#include "qtui/gallery/QGalleryPaneAsset.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "qtui/gallery/QGalleryWidget.h"
#include "sys/UIStyle.h"

namespace {

const char* const kTransparent = "background-color : transparent;";

QLabel* TileLabel(QWidget* pParent, int nWidth, int nHeight)
{
    auto* pLabel = new QLabel(pParent);
    pLabel->setFixedSize(nWidth, nHeight);
    pLabel->setStyleSheet(QLatin1String(kTransparent));
    return pLabel;
}

// A name label: at most 100 x 20, the text cut with an ellipsis at 100
// pixels of its own font.
QLabel* NameLabel(QWidget* pParent, const QString& sText, int nPixelSize)
{
    auto* pLabel = new QLabel(pParent);
    QFont font = UIStyle::GetInstance()->GetFont();
    font.setPixelSize(nPixelSize);
    pLabel->setFont(font);
    pLabel->setMaximumSize(100, 20);
    pLabel->setStyleSheet(QLatin1String(kTransparent));
    // The font has to be set before this line, as the text is measured with the label's own
    // metrics; 100 repeats the maximum width above.
    pLabel->setText(pLabel->fontMetrics().elidedText(sText, Qt::ElideRight, 100));
    return pLabel;
}

}  // namespace

QGalleryPaneAsset::QGalleryPaneAsset(kelGA::AssetInformationPtr pAsset, QGalleryWidget* pGallery, QWidget* pParent)
    : QPushButton(pParent), m_pGallery(pGallery), m_pAsset(std::move(pAsset))
{
    setFixedSize(200, 250);
    setFlat(true);
    setCheckable(true);
    // Exclusion works among buttons with the same parent, so tiles that compete must be siblings.
    // Clicking the checked tile does not uncheck it.
    setAutoExclusive(true);
    setFont(UIStyle::GetInstance()->GetTinyFont());
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
    setStyleSheet(
        QStringLiteral("QPushButton { color : #6b6864; background-color: white; }"
                       "QPushButton:hover { border: 1px solid green;}"
                       "QPushButton:checked { border: 1px solid blue; }"));

    auto* pColumn = new QVBoxLayout(this);
    pColumn->setSpacing(10);
    pColumn->setContentsMargins(10, 10, 10, 10);
    pColumn->setAlignment(Qt::AlignTop);
    m_pThumbnailLabel = TileLabel(this, 128, 128);
    // Centred between the margins, the label starts at x = 10 + (180 - 128) / 2 = 36 and y = 10,
    // the corner paintEvent uses for the thumbnail.
    pColumn->addWidget(m_pThumbnailLabel, 0, Qt::AlignHCenter);

    auto* pArtistRow = new QHBoxLayout;
    pArtistRow->setSpacing(0);
    pArtistRow->setContentsMargins(0, 0, 0, 0);
    m_pAvatarLabel = TileLabel(this, 32, 32);
    pArtistRow->addWidget(m_pAvatarLabel);
    auto* pNames = new QVBoxLayout;
    pNames->setSpacing(5);
    pNames->setContentsMargins(10, 10, 10, 10);
    pNames->setAlignment(Qt::AlignTop);
    // Read through the member: the parameter was already moved from in the initialiser list.
    m_pNameLabel = NameLabel(this, m_pAsset->GetName(), 14);
    m_pArtistLabel = NameLabel(this, m_pAsset->GetArtistName(), 12);
    pNames->addWidget(m_pNameLabel);
    pNames->addWidget(m_pArtistLabel);
    pArtistRow->addLayout(pNames);
    pColumn->addLayout(pArtistRow);

    auto* pLine = new QFrame(this);
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFixedSize(180, 1);
    pLine->setStyleSheet(QStringLiteral("background-color : lightgrey; border : none;"));
    pColumn->addWidget(pLine, 0, Qt::AlignHCenter);

    m_pFavoritesLabel = TileLabel(this, 16, 16);
    m_pDownloadsLabel = TileLabel(this, 16, 16);
    m_pCommentsLabel = TileLabel(this, 16, 16);
    m_pFavoritesLabel->setText(m_pAsset->GetFavoriteCount());
    m_pDownloadsLabel->setText(m_pAsset->GetDownloadCount());
    m_pCommentsLabel->setText(m_pAsset->GetCommentCount());
    QLabel* const vCounts[3] = {m_pFavoritesLabel, m_pDownloadsLabel, m_pCommentsLabel};
    QHBoxLayout* pCounts = QGalleryWidget::CountsRow(this, vCounts, 20, 10, 30);
    pColumn->addLayout(pCounts);

    connect(this, &QPushButton::clicked, this, &QGalleryPaneAsset::onClick);
}

// The type is ignored, and adjustSize cannot leave 200 x 250 because the constructor fixed both
// dimensions.
void QGalleryPaneAsset::ApplyViewType(ViewType)
{
    adjustSize();
}

// Reached through clicked, which setChecked does not emit, so selecting a tile from code is not
// announced. Clicking the chosen tile again is.
void QGalleryPaneAsset::onClick(bool)
{
    emit onButtonClicked(this);
}

void QGalleryPaneAsset::paintEvent(QPaintEvent* pEvent)
{
    {
        // The inner scope ends this painter before the base class opens its own; a widget can have
        // only one active painter at a time.
        QPainter background(this);
        QGalleryWidget::PaintBackground(this, background);
    }
    QPushButton::paintEvent(pEvent);
    QPainter painter(this);
    // Drawn after the button, whose own background would otherwise cover the pictures.
    QGalleryWidget::DrawAssetImages(painter, *m_pAsset, QRect(36, 10, 128, 128),
                                    QRect(m_pAvatarLabel->pos(), QSize(32, 32)));
}

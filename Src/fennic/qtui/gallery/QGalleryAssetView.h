#pragma once
// The gallery pane's detail view of the chosen asset: its picture, the
// artist's avatar, title and artist (cut at 300 pixels), the counts, and a
// bookmark and an Import button, which do nothing yet. Shows no asset until
// a tile was chosen, then keeps the last one. UI thread only.

#include <QWidget>

#include "qtui/dialogs/AssetInformation.h"

class QGalleryWidget;
class QLabel;
class QPushButton;

class QGalleryAssetView : public QWidget
{
    Q_OBJECT
public:
    QGalleryAssetView(QGalleryWidget* pGallery, QWidget* pParent);

    void SetAsset(kelGA::AssetInformationPtr pAsset);
    kelGA::AssetInformationPtr GetAsset() const { return m_pAsset; }
    // Fixed to the gallery's detail size for the type and canvas.
    void SetViewType(int nType, const QSize& canvas);

    QLabel* GetTitleLabel() const { return m_pTitleLabel; }
    QLabel* GetArtistLabel() const { return m_pArtistLabel; }
    QPushButton* GetImportButton() const { return m_pImportButton; }

public slots:
    void onClick();

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QGalleryWidget* m_pGallery;
    kelGA::AssetInformationPtr m_pAsset;
    QLabel* m_pImageLabel = nullptr;
    QLabel* m_pAvatarLabel = nullptr;
    QLabel* m_pTitleLabel = nullptr;
    QLabel* m_pArtistLabel = nullptr;
    QLabel* m_pFavoritesLabel = nullptr;
    QLabel* m_pDownloadsLabel = nullptr;
    QLabel* m_pCommentsLabel = nullptr;
    QPushButton* m_pImportButton = nullptr;
};

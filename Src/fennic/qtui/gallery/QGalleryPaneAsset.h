#pragma once
// One asset's tile in the gallery pane: its thumbnail, the artist's avatar,
// the name and artist (cut with an ellipsis at 100 pixels) and the favourite,
// download and comment counts. Checkable and auto-exclusive, so one tile at
// a time is the chosen one. The images are read from the record's paths on
// every paint: the built-in pictures until a download has stored the real
// ones. UI thread only.

#include <QPushButton>

#include "qtui/dialogs/AssetInformation.h"

class QGalleryWidget;
class QLabel;

class QGalleryPaneAsset : public QPushButton
{
    Q_OBJECT
public:
    // 0 for a narrow canvas, 1 for a wide one.
    enum ViewType
    {
        Narrow = 0,
        Wide = 1
    };

    QGalleryPaneAsset(kelGA::AssetInformationPtr pAsset, QGalleryWidget* pGallery, QWidget* pParent);

    kelGA::AssetInformationPtr GetAsset() const { return m_pAsset; }
    // The tile looks the same for both types.
    void ApplyViewType(ViewType eType);

    QLabel* GetNameLabel() const { return m_pNameLabel; }
    QLabel* GetArtistLabel() const { return m_pArtistLabel; }
    QLabel* GetAvatarLabel() const { return m_pAvatarLabel; }

signals:
    void onButtonClicked(QGalleryPaneAsset* pTile);

public slots:
    void onClick(bool bChecked);

protected:
    void paintEvent(QPaintEvent* pEvent) override;

private:
    QGalleryWidget* m_pGallery;
    kelGA::AssetInformationPtr m_pAsset;
    QLabel* m_pThumbnailLabel = nullptr;
    QLabel* m_pAvatarLabel = nullptr;
    QLabel* m_pNameLabel = nullptr;
    QLabel* m_pArtistLabel = nullptr;
    QLabel* m_pFavoritesLabel = nullptr;
    QLabel* m_pDownloadsLabel = nullptr;
    QLabel* m_pCommentsLabel = nullptr;
};

#pragma once
// One online asset as a tile of an icon-mode list (170 x 170 grid): the
// asset's data in item data roles, and its thumbnail fetched on demand by a
// download helper of its own. A tile deleted while its thumbnail is on the
// way unlinks the helper, whose late reply then touches nothing.

#include <QListWidgetItem>

class QPixmap;

namespace kelGA {

class AssetIconDownloadHelper;

class QTAssetListWidgetItem : public QListWidgetItem
{
public:
    /// The tile's item type: the first user type.
    static constexpr int kType = QListWidgetItem::UserType;

    /// The data roles of a tile (0 and 1 are Qt's display and decoration).
    /// The numbers are those the tiles have always had, from the first user
    /// role of the Qt they were made with (32), not this Qt's.
    enum AssetRole
    {
        AssetRole_Name = Qt::DisplayRole,
        AssetRole_AssetId = 33,
        AssetRole_Source,                      // 1 gallery, 0 My Projects
        AssetRole_ThumbnailUrl,
        AssetRole_Shared,
        AssetRole_Featured,
        AssetRole_Premium,
        AssetRole_ArtistId,  // 39
    };

    explicit QTAssetListWidgetItem(QListWidget* pList);
    ~QTAssetListWidgetItem() override;

    /// Starts fetching the thumbnail of role 35 unless the tile has a
    /// picture already.
    void StartIconDownload();
    /// Scales the picture to fit 320 x 320 (aspect kept) into the decoration
    /// role and lets the helper go.
    void SetIcon(const QPixmap& pixmap);

    /// The helper whose download is pending, or null.
    AssetIconDownloadHelper* PendingHelper() const { return m_pIconHelper; }
    /// The helper's end: it no longer works for this tile.
    void ForgetHelper() { m_pIconHelper = nullptr; }

private:
    AssetIconDownloadHelper* m_pIconHelper = nullptr;
};

}  // namespace kelGA

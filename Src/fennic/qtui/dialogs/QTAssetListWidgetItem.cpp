/*
 * Ties a list tile to its download helper: the helper is made when a picture is wanted and
 * released when the picture arrives or the tile goes.
 */
#include "qtui/dialogs/QTAssetListWidgetItem.h"

#include <QPixmap>

#include "qtui/dialogs/AssetIconDownloadHelper.h"

namespace kelGA {

QTAssetListWidgetItem::QTAssetListWidgetItem(QListWidget* pList) : QListWidgetItem(pList, kType) {}

QTAssetListWidgetItem::~QTAssetListWidgetItem()
{
    if (m_pIconHelper != nullptr) {
        // The helper lives on until the event loop deletes it, so it must forget this tile first.
        m_pIconHelper->ForgetItem();
        m_pIconHelper->deleteLater();
        m_pIconHelper = nullptr;
    }
}

void QTAssetListWidgetItem::StartIconDownload()
{
    if (!data(Qt::DecorationRole).value<QPixmap>().isNull()) {
        return;
    }
    m_pIconHelper = new AssetIconDownloadHelper(this);
    m_pIconHelper->StartDownload(data(AssetRole_ThumbnailUrl).toString());
}

void QTAssetListWidgetItem::SetIcon(const QPixmap& pixmap)
{
    setData(Qt::DecorationRole, pixmap.scaled(320, 320, Qt::KeepAspectRatio, Qt::FastTransformation));
    if (m_pIconHelper != nullptr) {
        m_pIconHelper->deleteLater();
        m_pIconHelper = nullptr;
    }
}

}  // namespace kelGA

/*
 * Adds two lookups to the shared list model: from an index to the row's identifier, and from an
 * image back to the row that shows it.
 */
#include "qtui/librarylists/QBrushTextureLibraryListModel.h"

namespace fc {

QBrushTextureLibraryListModel::QBrushTextureLibraryListModel(QObject* pParent) : LibraryListModel<BrushTextureListTraits>(pParent)
{
}

QString QBrushTextureLibraryListModel::GetItemName(const QModelIndex& index) const
{
    return data(index, Qt::UserRole).toString();
}

QModelIndex QBrushTextureLibraryListModel::FindImageRow(const std::shared_ptr<xgm::Image>& pImage) const
{
    if (m_pLibrary == nullptr) {
        return QModelIndex();
    }
    // Images are compared by pointer, so an equal copy of an image is not found.
    for (size_t i = 0; i < m_vRows.size(); ++i) {
        const std::shared_ptr<BrushTexture> pTexture = m_pLibrary->GetTexture(m_vRows[i]->hItem);
        if (pTexture != nullptr && pTexture->GetImage() == pImage) {
            return index(static_cast<int>(i), 0);
        }
    }
    return QModelIndex();
}

}  // namespace fc

/*
 * Reads a row's identifier from the model's UserRole data, the key by which the library finds the
 * part.
 */
#include "qtui/librarylists/QPolygonPartLibraryListModel.h"

namespace fc {

QPolygonPartLibraryListModel::QPolygonPartLibraryListModel(QObject* pParent) : LibraryListModel<PolygonPartListTraits>(pParent)
{
}

QString QPolygonPartLibraryListModel::GetItemName(const QModelIndex& index) const
{
    return data(index, Qt::UserRole).toString();
}

}  // namespace fc

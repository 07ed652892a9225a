/*
 * Judges a drop on the part list by the first string of its payload and leaves the rows and the
 * library alone.
 */
#include "qtui/librarylists/QPartLibraryListModel.h"

#include <QDataStream>
#include <QMimeData>

namespace fc {

QPartLibraryListModel::QPartLibraryListModel(QObject* pParent) : LibraryListModel<PartListTraits>(pParent)
{
}

bool QPartLibraryListModel::dropMimeData(const QMimeData* pData, Qt::DropAction eAction, int, int nColumn,
                                         const QModelIndex&)
{
    const QString sFormat = QString::fromLatin1(PartListTraits::Format);
    if (pData == nullptr || !pData->hasFormat(sFormat)) {
        return false;
    }
    if (eAction == Qt::IgnoreAction) {
        return true;
    }
    // Qt passes column -1 for a drop directly on an item, so -1 and 0 go on and 1 is refused.
    if (nColumn > 0) {
        return false;
    }
    const QByteArray bytes = pData->data(sFormat);
    QDataStream stream(bytes);
    // The version fixes how the string is decoded, whichever Qt runs the program; the side that
    // writes the payload has to use the same one.
    stream.setVersion(QDataStream::Qt_4_8);
    if (stream.atEnd()) {
        return false;
    }
    QString sFirst;
    stream >> sFirst;
    if (stream.status() != QDataStream::Ok) {
        return false;
    }
    return sFirst != QLatin1String("ACTIVE PART DROPPED FROM DRAG TOOL");
}

}  // namespace fc

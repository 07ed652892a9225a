#pragma once
// The list model shared by the four library lists (brush textures, parts,
// stamp polygons, shaders). A row holds a handle to a library entry and the
// entry's icon pixmap, made once when the row is made. Binding lists the
// library's entries; the library's added notification inserts a row at the
// announced place (clamped to the row count, so a row past the end is never
// made), and its removal notification drops the entry's row, so a model never
// keeps the handle of an entry that another list discarded. The connections
// end with the model. Roles: Qt::DecorationRole the icon, Qt::UserRole the
// entry's identifier (the text the library's find operation takes),
// Qt::UserRole + 1 the pixmap. Drag data: the identifiers of the valid
// indexes written as QStrings into a QDataStream (Qt 4.8 format) under the
// kind's format, with the last index's pixmap as image data.
//
// The kind's library calls sit in a traits class (LibraryListTraits.h gives
// the four); the model is instantiated for those four only. UI thread only.

#include <QAbstractListModel>
#include <QPixmap>

#include <boost/signals2/connection.hpp>

#include <memory>
#include <vector>

namespace fc {

template <class Traits>
class LibraryListModel : public QAbstractListModel
{
public:
    using Library = typename Traits::Library;
    using Handle = typename Traits::Handle;

    struct RowInfo
    {
        Handle hItem;
        QPixmap icon;
    };

    explicit LibraryListModel(QObject* pParent);
    ~LibraryListModel() override;

    // Binds the model once: lists the library's entries and follows its
    // notifications from then on.
    void SetLibrary(std::shared_ptr<Library> pLibrary);
    void OnLibraryItemAdded(Handle hItem, int nRow);
    void OnLibraryItemRemoved(Handle hItem);
    // Discards the entry of the first index from the library (its files go
    // too); the library's removal notification drops its row here and in
    // every other list bound to the library. An empty list does nothing.
    void DiscardItem(const QModelIndexList& vIndexes);
    std::shared_ptr<Library> GetLibrary() const { return m_pLibrary; }
    // The row's handle; false for an index without a row.
    bool GetHandle(const QModelIndex& index, Handle& hItem) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int nRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& vIndexes) const override;
    Qt::DropActions supportedDropActions() const override;
    // Drops model rows only; the library keeps its entries.
    bool removeRows(int nRow, int nCount, const QModelIndex& parent = QModelIndex()) override;

protected:
    std::shared_ptr<RowInfo> MakeRow(Handle hItem) const;

    std::shared_ptr<Library> m_pLibrary;
    std::vector<std::shared_ptr<RowInfo>> m_vRows;
    boost::signals2::scoped_connection m_AddedConnection;
    boost::signals2::scoped_connection m_RemovedConnection;
};

}  // namespace fc

/*
 * Implements the library calls of the four list kinds and the one list model that runs on them.
 * SetLibrary fills the rows from the library and then connects to its notifications; from there on
 * additions and removals arrive through the two OnLibraryItem methods. DiscardItem does not touch
 * the rows itself but lets the library's removal notification do so. Each change to the rows is
 * bracketed by Qt's begin and end calls, which attached views need to stay in step.
 */
#include "qtui/librarylists/LibraryListModel.h"

#include <QDataStream>
#include <QIcon>
#include <QMimeData>

#include <algorithm>

#include "image/Image.h"
#include "qtui/librarylists/LibraryListIcon.h"
#include "qtui/librarylists/LibraryListTraits.h"

namespace fc {

// ---- the four kinds ----------------------------------------------------------------------------

const char* const BrushTextureListTraits::Format = "text/x-fennic-BrushTexture-identifier";
const char* const PartListTraits::Format = "text/x-fennic-part-identifier";
const char* const PolygonPartListTraits::Format = "text/x-fennic-PolygonPart-identifier";
const char* const ShaderListTraits::Format = "text/x-fennic-Shader-identifier";

std::vector<BrushTextureListTraits::Handle> BrushTextureListTraits::Handles(Library& library)
{
    return library.GetHandles();
}
std::vector<PartListTraits::Handle> PartListTraits::Handles(Library& library)
{
    std::vector<Handle> vHandles;
    library.GetParts(vHandles, true);
    return vHandles;
}
std::vector<PolygonPartListTraits::Handle> PolygonPartListTraits::Handles(Library& library)
{
    return library.GetHandles();
}
std::vector<ShaderListTraits::Handle> ShaderListTraits::Handles(Library& library)
{
    return library.GetHandles();
}

QPixmap BrushTextureListTraits::Icon(Library& library, Handle hItem)
{
    return MakeLibraryListIcon(library.GetIcon(hItem));
}
// The part type is read through the handle, so the entry must still be in the library; the badge
// tells type 0 from the others.
QPixmap PartListTraits::Icon(Library& library, Handle hItem)
{
    return AddPartOverlay(MakeLibraryListIcon(library.GetPartIcon(hItem)), (*hItem)->m_Part.m_nPartType);
}
QPixmap PolygonPartListTraits::Icon(Library& library, Handle hItem)
{
    return MakeLibraryListIcon(library.GetIcon(hItem));
}
QPixmap ShaderListTraits::Icon(Library& library, Handle hItem)
{
    return MakeLibraryListIcon(library.GetIcon(hItem));
}

// The handle is dereferenced to reach the entry, so an identifier can be asked for only while the
// entry exists.
QString BrushTextureListTraits::Identifier(const Handle& hItem)
{
    return (*hItem)->GetName();
}
// Parts are identified by their path, the other three kinds by name.
QString PartListTraits::Identifier(const Handle& hItem)
{
    return (*hItem)->m_sPath;
}
QString PolygonPartListTraits::Identifier(const Handle& hItem)
{
    return (*hItem)->GetName();
}
QString ShaderListTraits::Identifier(const Handle& hItem)
{
    return (*hItem)->GetName();
}

// Each Discard calls its library's own removal operation. The handle must not be used after the
// call.
void BrushTextureListTraits::Discard(Library& library, Handle hItem)
{
    library.DiscardTexture(hItem);
}
void PartListTraits::Discard(Library& library, Handle hItem)
{
    library.RemovePart(hItem);
}
void PolygonPartListTraits::Discard(Library& library, Handle hItem)
{
    library.Discard(hItem);
}
void ShaderListTraits::Discard(Library& library, Handle hItem)
{
    library.Discard(hItem);
}

namespace {

// Shared by the kinds whose rows can be dragged; brush-texture rows can be selected but not
// dragged.
const Qt::ItemFlags kDraggableRow = Qt::ItemIsSelectable | Qt::ItemIsDragEnabled | Qt::ItemIsEnabled;

}  // namespace

// Row 0 of the brush-texture and shader lists lies under the add button.
Qt::ItemFlags BrushTextureListTraits::RowFlags(int nRow)
{
    return nRow == 0 ? Qt::NoItemFlags : Qt::ItemFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
}
Qt::ItemFlags PartListTraits::RowFlags(int)
{
    return kDraggableRow;
}
Qt::ItemFlags PolygonPartListTraits::RowFlags(int)
{
    return kDraggableRow;
}
Qt::ItemFlags ShaderListTraits::RowFlags(int nRow)
{
    return nRow == 0 ? Qt::NoItemFlags : kDraggableRow;
}

// The returned connection does not end by itself when it goes out of scope; the model keeps it in
// a scoped_connection, which does.
boost::signals2::connection BrushTextureListTraits::ConnectAdded(Library& library,
                                                                 std::function<void(Handle, int)> slot)
{
    return library.ItemAdded.connect(std::move(slot));
}
boost::signals2::connection PartListTraits::ConnectAdded(Library& library, std::function<void(Handle, int)> slot)
{
    return library.m_PartAdded.connect(std::move(slot));
}
boost::signals2::connection PolygonPartListTraits::ConnectAdded(Library& library,
                                                                std::function<void(Handle, int)> slot)
{
    return library.ItemAdded.connect(std::move(slot));
}
boost::signals2::connection ShaderListTraits::ConnectAdded(Library& library, std::function<void(Handle, int)> slot)
{
    return library.ItemAdded.connect(std::move(slot));
}

boost::signals2::connection BrushTextureListTraits::ConnectRemoved(Library& library, std::function<void(Handle)> slot)
{
    return library.ItemRemoved.connect(std::move(slot));
}
boost::signals2::connection PartListTraits::ConnectRemoved(Library& library, std::function<void(Handle)> slot)
{
    return library.m_PartRemoved.connect(std::move(slot));
}
boost::signals2::connection PolygonPartListTraits::ConnectRemoved(Library& library, std::function<void(Handle)> slot)
{
    return library.ItemRemoved.connect(std::move(slot));
}
boost::signals2::connection ShaderListTraits::ConnectRemoved(Library& library, std::function<void(Handle)> slot)
{
    return library.ItemRemoved.connect(std::move(slot));
}

// ---- the model ---------------------------------------------------------------------------------

template <class Traits>
LibraryListModel<Traits>::LibraryListModel(QObject* pParent) : QAbstractListModel(pParent)
{
}

// Members go in reverse order of declaration, so both connections are cut before the rows and the
// library pointer are released, and no notification reaches a half-destroyed model.
template <class Traits>
LibraryListModel<Traits>::~LibraryListModel() = default;

// Needs a bound library, as m_pLibrary is dereferenced unchecked; the callers see to that.
template <class Traits>
std::shared_ptr<typename LibraryListModel<Traits>::RowInfo> LibraryListModel<Traits>::MakeRow(Handle hItem) const
{
    auto pRow = std::make_shared<RowInfo>(RowInfo{hItem, QPixmap()});
    pRow->icon = Traits::Icon(*m_pLibrary, hItem);
    return pRow;
}

// A null library is ignored, and so is a second one: rows and connections stay with the first.
template <class Traits>
void LibraryListModel<Traits>::SetLibrary(std::shared_ptr<Library> pLibrary)
{
    if (pLibrary == nullptr || m_pLibrary != nullptr) {
        return;
    }
    m_pLibrary = std::move(pLibrary);
    const std::vector<Handle> vHandles = Traits::Handles(*m_pLibrary);
    if (!vHandles.empty()) {
        // Qt takes the last row inclusively, so three handles announce rows 0 to 2. An empty
        // library skips the step, as its last row would be -1.
        beginInsertRows(QModelIndex(), 0, static_cast<int>(vHandles.size()) - 1);
        for (const Handle& hItem : vHandles) {
            m_vRows.push_back(MakeRow(hItem));
        }
        endInsertRows();
    }
    // Connected after the rows are in, so an announced row number is measured against the full
    // list. The slots capture this, which the scoped connections make sound by ending with the
    // model.
    m_AddedConnection = Traits::ConnectAdded(*m_pLibrary, [this](Handle hItem, int nRow) {
        OnLibraryItemAdded(hItem, nRow);
    });
    m_RemovedConnection = Traits::ConnectRemoved(*m_pLibrary, [this](Handle hItem) { OnLibraryItemRemoved(hItem); });
}

// With three rows, an announced row 7 becomes 3 and row -1 becomes 0, both valid insert positions.
template <class Traits>
void LibraryListModel<Traits>::OnLibraryItemAdded(Handle hItem, int nRow)
{
    if (m_pLibrary == nullptr) {
        return;
    }
    // A row past the end (a list with fewer rows than the library announces)
    // goes to the end; a negative one to the front.
    nRow = std::max(0, std::min(nRow, static_cast<int>(m_vRows.size())));
    // Made before the insertion is announced, so loading the icon does not happen between the
    // begin and end calls.
    std::shared_ptr<RowInfo> pRow = MakeRow(hItem);
    beginInsertRows(QModelIndex(), nRow, nRow);
    m_vRows.insert(m_vRows.begin() + nRow, std::move(pRow));
    endInsertRows();
}

// Walks from the end so that erasing a row does not shift those still to be checked, and goes on
// after a match so that no row keeps the handle. A handle without a row, perhaps dropped earlier
// by removeRows, changes nothing.
template <class Traits>
void LibraryListModel<Traits>::OnLibraryItemRemoved(Handle hItem)
{
    for (int nRow = static_cast<int>(m_vRows.size()) - 1; nRow >= 0; --nRow) {
        if (m_vRows[static_cast<size_t>(nRow)]->hItem == hItem) {
            beginRemoveRows(QModelIndex(), nRow, nRow);
            m_vRows.erase(m_vRows.begin() + nRow);
            endRemoveRows();
        }
    }
}

template <class Traits>
void LibraryListModel<Traits>::DiscardItem(const QModelIndexList& vIndexes)
{
    if (vIndexes.isEmpty() || m_pLibrary == nullptr) {
        return;
    }
    // A copy of the handle, because the removal notification erases the row that holds it while
    // Discard is still running.
    Handle hItem;
    if (!GetHandle(vIndexes.front(), hItem)) {
        return;
    }
    // Keeps the library (and with it the entry's list) alive through the call.
    const std::shared_ptr<Library> pLibrary = m_pLibrary;
    Traits::Discard(*pLibrary, hItem);
}

// An index of another model, such as a proxy, is refused even if its row number would fit. On
// false hItem is left unchanged.
template <class Traits>
bool LibraryListModel<Traits>::GetHandle(const QModelIndex& index, Handle& hItem) const
{
    if (!index.isValid() || index.model() != this || index.row() < 0 ||
        index.row() >= static_cast<int>(m_vRows.size())) {
        return false;
    }
    hItem = m_vRows[static_cast<size_t>(index.row())]->hItem;
    return true;
}

// The list is flat: a valid parent is a row, and rows have no children.
template <class Traits>
int LibraryListModel<Traits>::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_vRows.size());
}

template <class Traits>
QVariant LibraryListModel<Traits>::data(const QModelIndex& index, int nRole) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= static_cast<int>(m_vRows.size())) {
        return QVariant();
    }
    const RowInfo& row = *m_vRows[static_cast<size_t>(index.row())];
    switch (nRole) {
    case Qt::DecorationRole:
        return QIcon(row.icon);
    case Qt::UserRole:
        return Traits::Identifier(row.hItem);
    case Qt::UserRole + 1:
        return row.icon;
    // The display role lands here too, so views get no text for a row.
    default:
        return QVariant();
    }
}

// An invalid index stands for the area outside the rows, and only there is a drop allowed; the
// rows' own flags do not include it.
template <class Traits>
Qt::ItemFlags LibraryListModel<Traits>::flags(const QModelIndex& index) const
{
    if (!index.isValid()) {
        return Qt::ItemIsDropEnabled;
    }
    return Traits::RowFlags(index.row());
}

template <class Traits>
QStringList LibraryListModel<Traits>::mimeTypes() const
{
    return QStringList(QString::fromLatin1(Traits::Format));
}

// The caller owns the returned object. With no valid index it still carries the format, with empty
// bytes and a null pixmap.
template <class Traits>
QMimeData* LibraryListModel<Traits>::mimeData(const QModelIndexList& vIndexes) const
{
    auto* pData = new QMimeData();
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    // Set before the first write, so that a reader using the same version decodes the strings
    // alike. Each is a 4-byte length followed by UTF-16 text: "ab" takes 4 + 4 = 8 bytes.
    stream.setVersion(QDataStream::Qt_4_8);
    QPixmap pixmap;
    for (const QModelIndex& index : vIndexes) {
        if (!index.isValid()) {
            continue;
        }
        const QString sText = data(index, Qt::UserRole).toString();
        pixmap = qvariant_cast<QPixmap>(data(index, Qt::UserRole + 1));
        stream << sText;
    }
    pData->setData(QString::fromLatin1(Traits::Format), bytes);
    pData->setImageData(pixmap);
    return pData;
}

template <class Traits>
Qt::DropActions LibraryListModel<Traits>::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

// The range is cut to the rows that exist. With ten rows, row 8 and count 5 remove rows 8 and 9;
// row -2 and count 5 remove rows 0 to 2. A count of 0 leaves the last row before the first and
// returns false.
template <class Traits>
bool LibraryListModel<Traits>::removeRows(int nRow, int nCount, const QModelIndex& parent)
{
    const int nRows = static_cast<int>(m_vRows.size());
    if (parent.isValid() || nRow >= nRows || nRow + nCount <= 0) {
        return false;
    }
    const int nFirst = std::max(nRow, 0);
    const int nLast = std::min(nRow + nCount - 1, nRows - 1);
    if (nLast < nFirst) {
        return false;
    }
    beginRemoveRows(parent, nFirst, nLast);
    // The end of erase is exclusive, unlike nLast, hence the + 1.
    m_vRows.erase(m_vRows.begin() + nFirst, m_vRows.begin() + nLast + 1);
    endRemoveRows();
    return true;
}

// The member bodies are in this source file, so other sources can link only against the kinds
// instantiated here; a further kind needs its own line.
template class LibraryListModel<BrushTextureListTraits>;
template class LibraryListModel<PartListTraits>;
template class LibraryListModel<PolygonPartListTraits>;
template class LibraryListModel<ShaderListTraits>;

}  // namespace fc

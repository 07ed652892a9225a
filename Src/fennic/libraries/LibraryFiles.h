#pragma once
// What the folder-backed asset libraries share: the order in which a folder's
// files are queued, the free name an imported file is copied to, and the
// pictures they read and keep (QImage only, so any thread may use them); and,
// for the UI thread, the import copy and the handle lookups over their lists.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "base/DebugAssert.h"

class QImage;

namespace xgm {
class Image;
}

namespace fc {

/// Holds the calling thread's numeric locale at "C" for its lifetime, so that
/// the numbers of text files are written the same in every user locale.
class ScopedCNumericLocale
{
public:
    ScopedCNumericLocale();
    ~ScopedCNumericLocale();
    ScopedCNumericLocale(const ScopedCNumericLocale&) = delete;
    ScopedCNumericLocale& operator=(const ScopedCNumericLocale&) = delete;

private:
    std::string m_sPrevious;
};

/// True when a comes before b: the names are compared one UTF-16 unit at a
/// time, each lower-cased, and the first differing unit decides; a name that
/// is a prefix of the other comes first.
bool CompareLibraryNames(const QString& a, const QString& b);
/// Sorts the names ascending by CompareLibraryNames (stable), then reverses
/// them, so that they are queued in descending order.
void SortLibraryNamesDescending(QStringList& vNames);
/// sPath with "/" appended unless it already ends in one.
QString WithTrailingSlash(const QString& sPath);
/// The target an imported file is copied to: folder + the source's file name,
/// or while that exists folder + "<base>_<n>.<suffix>" (base up to the first
/// dot, suffix after the last) for n = 1, 2, ...
QString FreeImportTarget(const QString& sFolder, const QString& sSourcePath);

/// Decodes the picture file (a ":/" resource as well) as 32-bit ARGB. False,
/// picture untouched, when it cannot be decoded or claims a size beyond the
/// image reader's limits.
bool ReadLibraryPicture(const QString& sPath, QImage& picture);
/// The 32-bit ARGB picture as a four-channel R, G, B, A image, rows in Qt's
/// order (top-down); Image::Flip makes them bottom-up.
std::shared_ptr<xgm::Image> ImageFromPicture(const QImage& picture);
/// The picture scaled to nSize x nSize, aspect ratio ignored, fast transform.
QImage ScaledIconPicture(const QImage& picture, int nSize);

/// Copies a file into the library folder (UI thread): with sPathArgument
/// empty, asks for it with an open-file dialog (sDialogTitle, sFilter). The
/// free target it was copied to, or empty when nothing was chosen, there is
/// no folder, the source is not a regular file, or the copy failed.
QString CopyIntoLibraryFolder(const QString& sFolder, const QString& sPathArgument, const QString& sDialogTitle,
                              const QString& sFilter);

/// A folder library's entries, newest first; handles are const iterators.
template <class Item>
using LibraryItemList = std::list<std::shared_ptr<Item>>;

/// Appends the entries a loader has read, announcing each with its row.
template <class Item, class Added>
void AppendLoadedItems(LibraryItemList<Item>& items, std::vector<std::shared_ptr<Item>> vLoaded, Added& added)
{
    for (std::shared_ptr<Item>& pItem : vLoaded) {
        items.push_back(std::move(pItem));
        added(std::prev(items.cend()), static_cast<int>(items.size()) - 1);
    }
}

/// Takes the entry out of the list (found by identity), announcing it
/// through removed just before the erase; nothing when it is not there.
template <class Item, class Removed>
void RemoveLibraryItem(LibraryItemList<Item>& items, const std::shared_ptr<Item>& pItem, Removed& removed)
{
    const auto it = std::find(items.begin(), items.end(), pItem);
    if (it != items.end()) {
        removed(typename LibraryItemList<Item>::const_iterator(it));
        items.erase(it);
    }
}

/// The first entry named sName, or the end handle.
template <class Item>
typename LibraryItemList<Item>::const_iterator FindLibraryItem(const LibraryItemList<Item>& items,
                                                               const QString& sName)
{
    return std::find_if(items.cbegin(), items.cend(),
                        [&sName](const std::shared_ptr<Item>& pItem) { return pItem->GetName() == sName; });
}

/// The entry behind the handle, or null for the end handle.
template <class Item>
std::shared_ptr<Item> LibraryItemAt(const LibraryItemList<Item>& items,
                                    typename LibraryItemList<Item>::const_iterator hItem)
{
    return hItem == items.cend() ? nullptr : *hItem;
}

/// The icon of the entry behind the handle (every entry has one), or null for
/// the end handle.
template <class Item>
std::shared_ptr<xgm::Image> LibraryIconAt(const LibraryItemList<Item>& items,
                                          typename LibraryItemList<Item>::const_iterator hItem)
{
    if (hItem == items.cend()) {
        return nullptr;
    }
    lgASSERT_AS((*hItem)->GetIcon() != nullptr, "(*handle)->GetIcon() != NULL");
    return (*hItem)->GetIcon();
}

/// A handle to every entry, in list order.
template <class Item>
std::vector<typename LibraryItemList<Item>::const_iterator> LibraryHandles(const LibraryItemList<Item>& items)
{
    std::vector<typename LibraryItemList<Item>::const_iterator> vHandles;
    for (auto it = items.cbegin(); it != items.cend(); ++it) {
        vHandles.push_back(it);
    }
    return vHandles;
}

}  // namespace fc

#pragma once
// The shader library: the surface shading modes the user can choose for the
// 3D view. Its entries are the built-in programs, which the renderer knows
// by keyword, and light images drawn through the light-image program.
//
// Initialize of an existing folder lists, front to back: the placeholder
// "//OVERHANG" shown under a list view's import button (white icon, a path
// naming no file), the built-in light image "//KEL_GLOSSY", then "//PHONG",
// "//TEXTURED_UNLIT", "//TEXTURED", "//XRAY", "//UVCHECKER" and "//OVERHANG";
// every file of the folder is queued for the loader thread, which decodes the
// light images in descending name order, and the UI thread appends them
// (MergeLoaded, a UI-thread job). Entries put at the front are announced at
// row 1 (right after the placeholder), appended ones at their own row.
//
// Everything but the loader runs on the UI thread; the loader is stopped
// (flag, wake, wait) when the library is destroyed.

#include <QString>

#include <boost/signals2/signal.hpp>

#include <list>
#include <memory>
#include <vector>

#include "sg/ShaderLibraryItem.h"

class QImage;

namespace xgm {
class Image;
}

namespace fc {

template <class Request, class Item> class LibraryLoader;
using ShaderLibraryLoader = LibraryLoader<QString, ShaderLibraryItem>;

class ShaderLibrary
{
public:
    using ItemList = std::list<std::shared_ptr<ShaderLibraryItem>>;
    using ItemHandle = ItemList::const_iterator;

    /// Side of the icons.
    static constexpr int IconSize = 64;

    /// Starts the loader thread.
    ShaderLibrary();
    /// Stops the loader thread, then releases the entries.
    ~ShaderLibrary();
    ShaderLibrary(const ShaderLibrary&) = delete;
    ShaderLibrary& operator=(const ShaderLibrary&) = delete;

    /// Drops every entry; for an existing folder adds the built-in entries and
    /// queues the folder's files. False for a missing folder (nothing else
    /// happens) and, after "Folder Read Error", for one that cannot be listed.
    bool Initialize(const QString& sFolder);
    /// Puts a program entry with its 64 x 64 icon at the front (row 1).
    ItemHandle AddShader(const QString& sName, const QString& sPath, std::shared_ptr<xgm::Image> pIcon);
    /// Copies the image file (asked for when sPath is empty) into the folder
    /// under a free name and adds it at the front (row 1); "Import Failed"
    /// when the copy cannot be decoded (the copy stays). Nothing without a
    /// folder or when the copy fails.
    void Import(const QString& sPath = QString());
    /// Drops the entry; a light image's file is deleted as well (a resource
    /// or a missing file is left alone). Emits nothing.
    void Discard(ItemHandle hItem);
    /// The first entry, front to back, of exactly that name; the end when none.
    ItemHandle FindShader(const QString& sName) const;
    bool IsValidShader(ItemHandle hItem) const { return hItem != m_Items.end(); }
    ItemHandle EndHandle() const { return m_Items.end(); }
    std::shared_ptr<ShaderLibraryItem> GetShader(ItemHandle hItem) const;
    std::vector<ItemHandle> GetHandles() const;
    std::shared_ptr<xgm::Image> GetIcon(ItemHandle hItem) const;
    /// A new light image (not added) from the first file of the folder, in
    /// name order, whose name contains sText and that loads; null when none.
    std::shared_ptr<ShaderLibraryItem> FindAndLoadItem(const QString& sText) const;
    const QString& GetFolder() const { return m_sFolder; }
    ShaderLibraryLoader& GetLoader() { return *m_pLoader; }

    /// Appends the loader's finished entries (UI thread).
    void MergeLoaded();

    /// Reads the image file into item as a light image: name (up to the first
    /// "."), path, the picture as RGBA with rows bottom-up and the 64 x 64
    /// icon with rows top-down. False, the item unchanged, when it cannot be
    /// decoded. Any thread.
    static bool LoadLightImage(const QString& sPath, ShaderLibraryItem& item);

    boost::signals2::signal<void(ItemHandle, int)> ItemAdded;
    // Sent for an entry about to leave the list (its handle still valid), so
    // that every list showing it drops its row first. The library's design has
    // removal emit nothing and the list that discards an entry remove its own
    // row; but a handle is an iterator into the list, so any other list or
    // view still showing the entry would keep a dangling handle. This signal
    // lets every one of them drop the row before the entry goes.
    boost::signals2::signal<void(ItemHandle)> ItemRemoved;

private:
    void PushFront(std::shared_ptr<ShaderLibraryItem> pItem);

    QString m_sFolder;
    std::unique_ptr<ShaderLibraryLoader> m_pLoader;
    ItemList m_Items;
};

}  // namespace fc

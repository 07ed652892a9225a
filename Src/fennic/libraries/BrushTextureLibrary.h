#pragma once
// The brush-texture library: the stencil images of the sculpting brushes.
// Its entries are two built-in ones ("//DUMMY", the placeholder under a list
// view's import button, and "//SOLID") followed by the images of one folder,
// which the library's loader thread decodes and iconises in descending name
// order; finished entries are appended on the UI thread (MergeLoaded, a
// UI-thread job) and announced through ItemAdded. Imported images are copied
// into the folder under a free name and put at the front.
//
// Everything but the loader runs on the UI thread; the loader is stopped
// (flag, wake, wait) when the library is destroyed.

#include <QString>

#include <boost/signals2/signal.hpp>

#include <list>
#include <memory>
#include <vector>

#include "libraries/BrushTexture.h"

class QImage;

namespace xgm {
class Image;
}

namespace fc {

template <class Request, class Item> class LibraryLoader;
using BrushTextureLibraryLoader = LibraryLoader<QString, BrushTexture>;

class BrushTextureLibrary
{
public:
    using TextureList = std::list<std::shared_ptr<BrushTexture>>;
    using TextureHandle = TextureList::const_iterator;

    /// Side of the icons.
    static constexpr int IconSize = 64;

    /// Starts the loader thread.
    BrushTextureLibrary();
    /// Stops the loader thread, then releases the entries.
    ~BrushTextureLibrary();
    BrushTextureLibrary(const BrushTextureLibrary&) = delete;
    BrushTextureLibrary& operator=(const BrushTextureLibrary&) = delete;

    /// Drops every entry; for an existing folder adds the built-in entries and
    /// queues the folder's files. False for a missing folder (nothing else
    /// happens) and, after "Folder Read Error", for one that cannot be listed.
    bool Initialize(const QString& sFolder);
    /// Puts a new entry at the front and announces it at row 1.
    TextureHandle AddTexture(const QString& sName, const QString& sPath, std::shared_ptr<xgm::Image> pImage,
                             std::shared_ptr<xgm::Image> pIcon);
    /// Copies the image file (asked for when sPath is empty) into the folder
    /// under a free name and adds it at the front; "Import Failed" when the
    /// copy cannot be decoded (the copy stays). Nothing without a folder.
    void ImportTexture(const QString& sPath = QString());
    /// Deletes the entry's file (a failure is ignored) and drops the entry;
    /// emits nothing.
    void DiscardTexture(TextureHandle hTexture);
    TextureHandle FindTexture(const QString& sName) const;
    bool IsValidTexture(TextureHandle hTexture) const { return hTexture != m_Entries.end(); }
    TextureHandle EndHandle() const { return m_Entries.end(); }
    std::shared_ptr<BrushTexture> GetTexture(TextureHandle hTexture) const;
    std::vector<TextureHandle> GetHandles() const;
    std::shared_ptr<xgm::Image> GetIcon(TextureHandle hTexture) const;
    /// A new entry (not added) from the first file of the folder whose name
    /// contains sText and that loads; null when none does.
    std::shared_ptr<BrushTexture> FindAndLoadTexture(const QString& sText) const;
    const QString& GetFolder() const { return m_sFolder; }
    BrushTextureLibraryLoader& GetLoader() { return *m_pLoader; }

    /// Appends the loader's finished entries (UI thread).
    void MergeLoaded();

    /// Reads the image file into entry: name (up to the first "."), path,
    /// the picture as RGBA with rows bottom-up and the 64 x 64 icon with rows
    /// top-down. False, the entry unchanged, when it cannot be decoded.
    static bool LoadBrushTexture(const QString& sPath, BrushTexture& entry);
    /// True when a comes before b, letter case ignored, a prefix first.
    static bool CompareNamesNoCase(const QString& a, const QString& b);

    boost::signals2::signal<void(TextureHandle, int)> ItemAdded;
    // Sent for an entry about to leave the list (its handle still valid), so
    // that every list showing it drops its row first. The library's design has
    // removal emit nothing and the list that discards an entry remove its own
    // row; but a handle is an iterator into the list, so any other list or
    // view still showing the entry would keep a dangling handle. This signal
    // lets every one of them drop the row before the entry goes.
    boost::signals2::signal<void(TextureHandle)> ItemRemoved;

private:
    void AddBuiltIn(const QString& sName, const QImage& picture);

    QString m_sFolder;
    std::unique_ptr<BrushTextureLibraryLoader> m_pLoader;
    TextureList m_Entries;
};

}  // namespace fc

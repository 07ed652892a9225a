#pragma once
// The polygon library: the flat shapes the stamp tools press into a surface.
// Its entries are the built-in disc "//DISC64", shapes made by the make-
// polygon tool (written into the folder), ".obj" files imported into the
// folder, and the folder's ".obj" files, which the loader thread reads,
// checks and iconises in descending name order and the UI thread appends
// (MergeLoaded, a UI-thread job). Entries put at the front are announced at
// row 0, appended ones at their own row.
//
// A part read from a file has exactly one boundary loop, lies flat along one
// axis (its thinnest box side at most a tenth of its largest), and is turned
// so that the thin axis is Z, centred at the origin and scaled to a largest
// side of 1. Its 100 x 100 icon shows the triangles filled in one colour,
// 82 pixels across, on a transparent ground.
//
// Everything but the loader runs on the UI thread; the loader is stopped
// (flag, wake, wait) when the library is destroyed.

#include <QString>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "libraries/PolygonLibraryPart.h"

namespace xgm {
class Image;
class VFTriangleMesh;
}  // namespace xgm

namespace fc {

template <class Request, class Item> class LibraryLoader;
using PolygonLibraryLoader = LibraryLoader<QString, PolygonLibraryPart>;

class PolygonLibrary
{
public:
    using PartList = std::list<std::shared_ptr<PolygonLibraryPart>>;
    using PartHandle = PartList::const_iterator;

    /// Side of the icons.
    static constexpr int IconSize = 100;

    /// Starts the loader thread.
    PolygonLibrary();
    /// Stops the loader thread, then releases the entries.
    ~PolygonLibrary();
    PolygonLibrary(const PolygonLibrary&) = delete;
    PolygonLibrary& operator=(const PolygonLibrary&) = delete;

    /// Drops every entry; for an existing folder adds the built-in disc and
    /// queues the folder's files whose suffix is exactly "obj". False for a
    /// missing folder (nothing else happens) and, after "Folder Read Error",
    /// for one that cannot be listed.
    bool Initialize(const QString& sFolder);
    /// Puts a new entry with its 100 x 100 icon at the front (row 0).
    PartHandle AddPart(const QString& sName, const QString& sPath, const xgm::VFTriangleMesh& mesh,
                       std::shared_ptr<xgm::Image> pIcon);
    /// Stores a shape the make-polygon tool finished: writes it as
    /// "<seconds>_<base>.obj" into the folder (base: the hint's file base
    /// name, "__generated" without hint; "<seconds>_<base>_<n>.obj" when that
    /// name is taken) and puts it at the front (row 0). When no file can be
    /// written the user is told ("Save Failed") and nothing is added: the
    /// end handle.
    PartHandle AddGeneratedPart(const xgm::VFTriangleMesh& polygon, const std::string& sNameHint);
    /// Copies the ".obj" file (asked for when sPath is empty) into the folder
    /// under a free name and adds it at the front (row 0). A file that is not
    /// a polygon gives "Import Failed" with the reason and its copy is
    /// deleted. Nothing without a folder or when the copy fails.
    void Import(const QString& sPath = QString());
    /// Deletes the entry's file (a failure is ignored) and drops the entry;
    /// emits nothing.
    void Discard(PartHandle hPart);
    /// The first entry, front to back, of exactly that name; the end when none.
    PartHandle FindPart(const QString& sName) const;
    bool IsValidPart(PartHandle hPart) const { return hPart != m_Parts.end(); }
    PartHandle EndHandle() const { return m_Parts.end(); }
    std::shared_ptr<PolygonLibraryPart> GetPart(PartHandle hPart) const;
    std::vector<PartHandle> GetHandles() const;
    std::shared_ptr<xgm::Image> GetIcon(PartHandle hPart) const;
    const QString& GetFolder() const { return m_sFolder; }
    PolygonLibraryLoader& GetLoader() { return *m_pLoader; }

    /// Appends the loader's finished parts (UI thread).
    void MergeLoaded();

    /// The seconds-since-1970 clock of generated names (tests fix it).
    void SetClock(std::function<int32_t()> clock) { m_Clock = std::move(clock); }

    /// Reads and checks the ".obj" file (a ":/" resource as well) into part:
    /// name (up to the first "."), path, the normalised mesh and its icon.
    /// False with the reason in sError, the part unchanged, when the file is
    /// no mesh or the mesh is not a flat polygon with one boundary loop. Any
    /// thread.
    static bool LoadPart(const QString& sPath, PolygonLibraryPart& part, QString& sError);
    /// The 100 x 100 icon of a flat mesh (R, G, B, A, rows top-down): the
    /// triangles of its unit-size copy filled in (185, 231, 155) at
    /// (50 + 82 x, 50 + 82 y), transparent elsewhere. Any thread.
    static std::shared_ptr<xgm::Image> MakePolygonIcon(const xgm::VFTriangleMesh& mesh);
    /// Writes the part's mesh as OBJ to sPath in the C numeric locale; true
    /// when the file was written.
    static bool WritePartMesh(const PolygonLibraryPart& part, const QString& sPath);

    boost::signals2::signal<void(PartHandle, int)> ItemAdded;
    // Sent for an entry about to leave the list (its handle still valid), so
    // that every list showing it drops its row first. The library's design has
    // removal emit nothing and the list that discards an entry remove its own
    // row; but a handle is an iterator into the list, so any other list or
    // view still showing the entry would keep a dangling handle. This signal
    // lets every one of them drop the row before the entry goes.
    boost::signals2::signal<void(PartHandle)> ItemRemoved;

private:
    void PushFront(std::shared_ptr<PolygonLibraryPart> pPart);

    QString m_sFolder;
    std::unique_ptr<PolygonLibraryLoader> m_pLoader;
    PartList m_Parts;
    std::function<int32_t()> m_Clock;
};

}  // namespace fc

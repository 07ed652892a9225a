#pragma once
// A library of reusable mesh parts kept as part-file triples in a folder
// tree: the mesh "name.obj", its description "name.obj.prt" and its icon
// "name.obj.png". Initialize scans the library folder and its sub-folders
// and queues every ".obj" file for the library's loader thread, which reads
// the triple and makes the 100 x 100 icon; the UI thread takes the loaded
// parts back (ProcessLoadedParts, a UI-thread job) and announces those of the
// current folder through m_PartAdded. AddPart writes a new triple into the
// current folder under a free, time-stamped name.
//
// Everything but the loader runs on the UI thread. The loader is stopped
// (flag, wake, wait) when the library is destroyed.
//
// The ".prt" description is an XML record document with the records
// "PartInfo" (PartType, PartFrame, PartUnits, FixedSizeHint,
// AppendOperationPreference) and "Boundary" (BoundaryType, BoundaryLoopIndex,
// BoundarySize, BoundaryLoop, BoundaryUV, BoundaryNormal), written in that
// order in the C locale. Reading is lenient about missing keys (they keep the
// part's defaults) but marks the boundary invalid unless it is complete and
// consistent with the mesh: a loop of at least one vertex id, every id below
// the mesh's vertex count, and UV and normal lists that are either empty or
// exactly one entry per loop vertex.

#include <QString>

#include <boost/signals2/signal.hpp>

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <list>
#include <memory>
#include <utility>
#include <vector>

#include "Parts/MeshPart.h"
#include "wm4/Wm4AxisAlignedBox3.h"

namespace xgm {
class Image;
class Serializer;
}  // namespace xgm

namespace fc {

template <class Request, class Item> class LibraryLoader;

class PartLibrary
{
public:
    struct Part
    {
        QString m_sPath;        // the mesh file; the key of FindPart
        QString m_sFolderPath;  // the folder holding the files
        xgm::MeshPart m_Part;
        Wm4::AxisAlignedBox3f m_Bounds;
        std::shared_ptr<xgm::Image> m_pIcon;  // the 100 x 100 library icon
        bool m_bBoundaryValid = false;
    };
    struct PartFolder
    {
        QString m_sName;
        QString m_sPath;
    };

    using PartList = std::list<std::shared_ptr<Part>>;
    using FolderList = std::list<std::shared_ptr<PartFolder>>;
    using PartHandle = PartList::iterator;
    using FolderHandle = FolderList::iterator;
    using Loader = LibraryLoader<std::pair<QString, QString>, Part>;

    /// Size of the library icons.
    static constexpr int IconSize = 100;

    /// Starts the loader thread.
    PartLibrary();
    /// Stops the loader thread, then releases parts and folders.
    ~PartLibrary();
    PartLibrary(const PartLibrary&) = delete;
    PartLibrary& operator=(const PartLibrary&) = delete;

    /// Type 0 is the default library ("default"), any other the user library
    /// ("user", made when missing) inside sPartsPath (default: the
    /// application's parts folder). Scans the folders and queues the parts.
    /// False, after "Folder Read Error", when a folder cannot be listed, and
    /// when the user library's folder cannot be made.
    bool Initialize(int nLibraryType, const QString& sPartsPath = QString());

    FolderHandle AppendFolder(const QString& sName, const QString& sPath);
    /// Writes the part into the current folder under "<secs>_<nnnnn>_<base>.obj"
    /// and inserts it at the front (announced at row 0). The end handle, with
    /// nothing written, when the folder cannot be made or all 999 names of
    /// this second are taken.
    PartHandle AddPart(const xgm::MeshPart& part, const std::string& sName);
    /// Reads the triple at sMeshPath and adds a copy as AddPart does.
    PartHandle ImportPart(const QString& sMeshPath);
    /// Deletes the three files and the part; emits nothing.
    void RemovePart(PartHandle hPart);
    PartHandle FindPart(const QString& sMeshPath);
    bool IsValidPart(PartHandle hPart) const { return hPart != m_Parts.end(); }
    PartHandle EndHandle() { return m_Parts.end(); }
    void GetParts(std::vector<PartHandle>& vParts, bool bCurrentFolderOnly);
    void GetFolders(std::vector<FolderHandle>& vFolders);
    bool GetPart(PartHandle hPart, xgm::MeshPart& part) const;
    std::shared_ptr<xgm::Image> GetPartIcon(PartHandle hPart);
    void SetCurrentFolder(const QString& sFolder) { m_sCurrentFolder = sFolder; }
    const QString& GetCurrentFolder() const { return m_sCurrentFolder; }
    int GetLibraryType() const { return m_nLibraryType; }
    const QString& GetRootPath() const { return m_sRootPath; }
    Loader& GetLoader() { return *m_pLoader; }

    /// Takes the loader's finished parts into the list (UI thread).
    void ProcessLoadedParts();

    /// The seconds-since-1970 clock of AddPart's names (tests fix it).
    void SetClock(std::function<int32_t()> clock) { m_Clock = std::move(clock); }

    /// The image (four channels, stored rows) scaled down to fit nSize x nSize
    /// keeping its aspect ratio and centred on a transparent nSize x nSize
    /// image. Null for a null, empty or not four-channel image.
    static std::shared_ptr<xgm::Image> MakeIcon(int nSize, const std::shared_ptr<xgm::Image>& pImage);

    /// Reads the triple at objPath into part (which arrives default-made):
    /// false when the mesh cannot be read or has no vertices or triangles.
    static bool ReadPartFiles(const QString& objPath, xgm::MeshPart& part, Wm4::AxisAlignedBox3f& outBounds,
                              bool& bBoundaryValid);
    /// Applies a ".prt" document (already read into serializer) to part, whose
    /// surface is already set; bBoundaryValid is cleared when the boundary is
    /// incomplete or inconsistent with the mesh.
    static void ReadPartDescription(const xgm::Serializer& serializer, xgm::MeshPart& part, bool& bBoundaryValid);
    /// Builds the ".prt" document of part.
    static void BuildPartDescription(const xgm::MeshPart& part, xgm::Serializer& serializer);
    /// Writes the triple; true when the mesh and the description were written.
    static bool WritePartFiles(const Part& part, const QString& objPath);

    boost::signals2::signal<void(PartHandle, int)> m_PartAdded;
    // Sent for an entry about to leave the list (its handle still valid), so
    // that every list showing it drops its row first.
    boost::signals2::signal<void(PartHandle)> m_PartRemoved;
    boost::signals2::signal<void(FolderHandle, int)> m_FolderAdded;

private:
    std::shared_ptr<Part> LoadPart(const std::pair<QString, QString>& request);

    QString m_sRootPath;
    std::unique_ptr<Loader> m_pLoader;
    int m_nLibraryType = 0;
    QString m_sCurrentFolder;
    PartList m_Parts;
    FolderList m_Folders;
    std::function<int32_t()> m_Clock;
};

}  // namespace fc

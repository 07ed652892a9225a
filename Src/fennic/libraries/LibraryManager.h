#pragma once
// The process-wide owner of the asset libraries: two part libraries (the
// default one, then the user one), one shader, one brush-texture and one
// polygon library, each with the index of the current library of its kind.
//
// The main window calls InitializeFromPath once at start-up with the
// libraries folder; until then, and when that folder is missing or cannot be
// read, there is no library and every current-library getter answers an
// empty pointer, which callers check. Libraries are never removed; each runs
// its loader thread until StopLoaders (at shut-down) or the process ends.
// UI thread only.

#include <QString>

#include <memory>
#include <vector>

namespace fc {

class BrushTextureLibrary;
class PartLibrary;
class PolygonLibrary;
class ShaderLibrary;

class LibraryManager
{
public:
    /// The program's manager, made on the first call, never destroyed.
    static LibraryManager* GetInstance();

    /// No libraries, every index -1.
    LibraryManager();
    ~LibraryManager();
    LibraryManager(const LibraryManager&) = delete;
    LibraryManager& operator=(const LibraryManager&) = delete;

    /// Makes and registers every library and makes the first of each kind
    /// current. The library folders are those the application's folder tree
    /// names below its libraries folder. A missing libraries folder gives
    /// "Folder Not Found", an unreadable one "Folder Read Error", and no
    /// library is made.
    void InitializeFromPath(const QString& sLibrariesPath);

    /// The current library of each kind; empty when there is none.
    std::shared_ptr<PartLibrary> GetCurrentPartLibrary() const;
    std::shared_ptr<ShaderLibrary> GetCurrentShaderLibrary() const;
    std::shared_ptr<BrushTextureLibrary> GetCurrentBrushTextureLibrary() const;
    std::shared_ptr<PolygonLibrary> GetCurrentPolygonLibrary() const;

    /// Makes the library current when the manager holds it (first match in
    /// list order); any other library changes nothing.
    void SetCurrentPartLibrary(const std::shared_ptr<PartLibrary>& pLibrary);
    /// The part libraries in creation order: default first, user second.
    std::vector<std::shared_ptr<PartLibrary>> GetPartLibraries() const { return m_vPartLibraries; }

    /// Stops every library's loader thread (flag, wake, wait); the libraries
    /// keep their entries. Used at shut-down.
    void StopLoaders();

private:
    std::vector<std::shared_ptr<PartLibrary>> m_vPartLibraries;
    int m_nCurrentPartLibrary = -1;
    std::vector<std::shared_ptr<ShaderLibrary>> m_vShaderLibraries;
    int m_nCurrentShaderLibrary = -1;
    std::vector<std::shared_ptr<BrushTextureLibrary>> m_vBrushTextureLibraries;
    int m_nCurrentBrushTextureLibrary = -1;
    std::vector<std::shared_ptr<PolygonLibrary>> m_vPolygonLibraries;
    int m_nCurrentPolygonLibrary = -1;
};

}  // namespace fc

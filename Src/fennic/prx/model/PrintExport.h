#pragma once
// Files for printing: the folder the back end works in while it writes them,
// the name of the file with all objects in one, and the print menu's export
// of the modelling scene's mesh objects.

#include <memory>
#include <string>

class QString;
class QTemporaryDir;
class QWidget;

namespace fc {
class Scene;
class ToolManager;
}  // namespace fc

namespace prx {

/// Scene coordinates of the manager's scene times this are millimetres (1
/// without a manager).
float GetMillimetreScale(const fc::ToolManager* pManager);

/// A new random UUID as 32 hexadecimal digits (no braces or hyphens).
QString MakeTempFolderName();

/// The path's stem + "_combined" + its extension, in the same folder.
std::string CombinedFileName(const std::string& sPath);

/// A fresh folder under the system's temporary folder, named after a new
/// UUID, readable by this user alone, removed with everything in it when
/// the object goes.
class PrivateWorkFolder
{
public:
    PrivateWorkFolder();
    ~PrivateWorkFolder();
    PrivateWorkFolder(const PrivateWorkFolder&) = delete;
    PrivateWorkFolder& operator=(const PrivateWorkFolder&) = delete;

    bool IsValid() const;
    /// The folder, with a closing "/" (UTF-8).
    std::string Path() const;

private:
    std::unique_ptr<QTemporaryDir> m_pFolder;
};

/// Asks for a file ("Export Mesh", STL, and THING too on a printer whose
/// software takes it), starting in the main window's last save folder, and
/// writes the scene's mesh objects there through the back end (fScale:
/// scene coordinates to millimetres); with the STL filter and two objects
/// or more, also all of them in one file. A scene without mesh objects, or
/// a file not written, is told in a message box over pParent.
void ExportSceneMeshes(QWidget* pParent, const fc::Scene& scene, float fScale);

}  // namespace prx

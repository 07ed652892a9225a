#pragma once
// The parts-folder import: the saved library parts of a chosen folder (a
// mesh file with its ".png" icon and ".prt" settings, found by the ".prt"
// file directly in the folder or in its immediate sub-folders) are imported
// into the current part library.
//
// The part libraries are reached through PartLibraryServices; until they
// exist the installed services have no library that imports anything.

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

namespace fc {

class FileCommandHost;

/// What the import uses of one part library.
class IPartLibrary
{
public:
    virtual ~IPartLibrary() = default;
    /// Reads the mesh file and its companions path + ".png" and path +
    /// ".prt" and adds the part to the library.
    virtual void ImportPart(const QString& sMeshPath) = 0;
    /// Whether the last import produced a part.
    virtual bool IsValidPart() const = 0;
};

/// What the import uses of the library manager.
class PartLibraryServices
{
public:
    virtual ~PartLibraryServices() = default;
    /// The current part library; null when there is none.
    virtual std::shared_ptr<IPartLibrary> GetCurrentPartLibrary() = 0;

    /// The installed services (by default: a library that imports nothing).
    static PartLibraryServices& Get();
    /// Installs the services (not owned; null restores the default) and
    /// answers the previous ones.
    static PartLibraryServices* Install(PartLibraryServices* pServices);
};

class PartsFolderImporter
{
public:
    explicit PartsFolderImporter(FileCommandHost& host);

    /// The command: a folder dialog "Select Parts Folder", then the import
    /// with "No Parts!" or "No Valid Parts!" when nothing was imported.
    void ImportPartsFolderCommand();
    /// Imports the parts of the folder; the number of valid parts made, -1
    /// when the folder holds no part.
    int ImportPartsFolder(const QString& sFolder);

    /// The ".prt" candidates (folder, file name): first those directly in the
    /// folder, then those of each sub-folder in descending name order,
    /// compared without case.
    static std::vector<std::pair<QString, QString>> FindPartFiles(const QString& sFolder);

private:
    FileCommandHost& m_Host;
};

}  // namespace fc

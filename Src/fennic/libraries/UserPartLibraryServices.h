#pragma once
// The part library behind File > Import Parts Folder: the user library
// (folder "user" in the application's parts folder), made and initialised
// when the main window sets up its UI, so that its parts load in the
// background at start-up, and installed as the import's current library for
// as long as this object lives. Its destruction stops the library's loader.

#include <memory>

#include "qtui/files/PartsFolderImporter.h"

namespace fc {

class PartLibrary;

// The import's view of one part library.
class PartLibraryImport : public IPartLibrary
{
public:
    explicit PartLibraryImport(std::shared_ptr<PartLibrary> pLibrary) : m_pLibrary(std::move(pLibrary)) {}
    void ImportPart(const QString& sMeshPath) override;
    bool IsValidPart() const override { return m_bLastValid; }
    const std::shared_ptr<PartLibrary>& GetLibrary() const { return m_pLibrary; }

private:
    std::shared_ptr<PartLibrary> m_pLibrary;
    bool m_bLastValid = false;
};

class UserPartLibraryServices : public PartLibraryServices
{
public:
    /// Makes and initialises the user library and installs itself.
    UserPartLibraryServices();
    /// Restores the services installed before.
    ~UserPartLibraryServices() override;
    UserPartLibraryServices(const UserPartLibraryServices&) = delete;
    UserPartLibraryServices& operator=(const UserPartLibraryServices&) = delete;

    std::shared_ptr<IPartLibrary> GetCurrentPartLibrary() override { return m_pImport; }
    const std::shared_ptr<PartLibrary>& GetUserLibrary() const { return m_pImport->GetLibrary(); }

private:
    std::shared_ptr<PartLibraryImport> m_pImport;
    PartLibraryServices* m_pPrevious = nullptr;
};

}  // namespace fc

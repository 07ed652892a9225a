#pragma once
// The part libraries as File > Import Parts Folder reaches them: the library
// manager's current part library, installed as the import's services for as
// long as this object lives. Without a current library (before the manager
// made its libraries, or when that failed) nothing is imported.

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

class CurrentPartLibraryServices : public PartLibraryServices
{
public:
    /// Installs itself.
    CurrentPartLibraryServices();
    /// Restores the services installed before.
    ~CurrentPartLibraryServices() override;
    CurrentPartLibraryServices(const CurrentPartLibraryServices&) = delete;
    CurrentPartLibraryServices& operator=(const CurrentPartLibraryServices&) = delete;

    /// The manager's current part library; null when there is none.
    std::shared_ptr<IPartLibrary> GetCurrentPartLibrary() override;

private:
    PartLibraryServices* m_pPrevious = nullptr;
};

}  // namespace fc

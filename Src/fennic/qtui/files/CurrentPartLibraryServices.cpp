/*
 * Wraps the library manager's current library so that each imported mesh leaves its validity
 * behind for the importer to ask about.
 */
#include "qtui/files/CurrentPartLibraryServices.h"

#include "libraries/LibraryManager.h"
#include "libraries/PartLibrary.h"

namespace fc {

void PartLibraryImport::ImportPart(const QString& sMeshPath)
{
    // Overwrites the previous result, so IsValidPart must be asked before the next import.
    m_bLastValid = m_pLibrary->IsValidPart(m_pLibrary->ImportPart(sMeshPath));
}

CurrentPartLibraryServices::CurrentPartLibraryServices() : m_pPrevious(PartLibraryServices::Install(this)) {}

CurrentPartLibraryServices::~CurrentPartLibraryServices()
{
    PartLibraryServices::Install(m_pPrevious);
}

std::shared_ptr<IPartLibrary> CurrentPartLibraryServices::GetCurrentPartLibrary()
{
    // Looked up on every call, so a changed current library is picked up.
    std::shared_ptr<PartLibrary> pLibrary = LibraryManager::GetInstance()->GetCurrentPartLibrary();
    if (pLibrary == nullptr) {
        return nullptr;
    }
    return std::make_shared<PartLibraryImport>(std::move(pLibrary));
}

}  // namespace fc

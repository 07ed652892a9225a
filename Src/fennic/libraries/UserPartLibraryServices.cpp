/*
 * Creates the user part library, sends imports to it and remembers whether the latest one gave a
 * valid part.
 */
#include "libraries/UserPartLibraryServices.h"

#include "libraries/PartLibrary.h"
#include "sys/fcLog.h"

namespace fc {

void PartLibraryImport::ImportPart(const QString& sMeshPath)
{
    m_bLastValid = m_pLibrary->IsValidPart(m_pLibrary->ImportPart(sMeshPath));
}

UserPartLibraryServices::UserPartLibraryServices()
    : m_pImport(std::make_shared<PartLibraryImport>(std::make_shared<PartLibrary>()))
{
    if (!m_pImport->GetLibrary()->Initialize(1)) {
        fcLog::Print("[UserPartLibraryServices] the user part library could not be initialised");
    }
    // Installed last, once m_pImport is set, and even when initialisation failed; the destructor
    // puts m_pPrevious back.
    m_pPrevious = PartLibraryServices::Install(this);
}

UserPartLibraryServices::~UserPartLibraryServices()
{
    PartLibraryServices::Install(m_pPrevious);
}

}  // namespace fc

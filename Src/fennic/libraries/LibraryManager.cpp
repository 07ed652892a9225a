/*
 * Owns the application's asset libraries, one vector per kind, with an index into each that marks
 * the current one. InitializeFromPath creates and fills them; until it has succeeded, the getters
 * break into the debugger and return null. The getters hand out shared pointers, so a caller can
 * keep a library in use independently of the manager. StopLoaders ends the background threads and
 * leaves the libraries and their entries in place.
 */
#include "libraries/LibraryManager.h"

#include <QCoreApplication>
#include <QStringList>

#include "base/DebugAssert.h"
#include "libraries/BrushTextureLibrary.h"
#include "libraries/LibraryLoader.h"
#include "libraries/PartLibrary.h"
#include "libraries/PolygonLibrary.h"
#include "libraries/ShaderLibrary.h"
#include "platform/DebugOutput.h"
#include "sys/AbstractUI.h"
#include "sys/fcLog.h"

namespace fc {

namespace {

QString Tr(const char* pText)
{
    return QCoreApplication::translate("LibraryManager", pText);
}

// The current library of a kind; empty, after the assertion break, when the
// index names none (before initialisation or after it failed).
template <class Library>
std::shared_ptr<Library> CurrentOf(const std::vector<std::shared_ptr<Library>>& vLibraries, int nCurrent)
{
    // The size is cast to int so that a negative index is compared as a signed number. With two
    // libraries, 0 and 1 are valid, while -1 and 2 give null, which callers have to expect.
    if (nCurrent < 0 || nCurrent >= static_cast<int>(vLibraries.size())) {
        lgDebugBreak();
        return nullptr;
    }
    return vLibraries[static_cast<size_t>(nCurrent)];
}

}  // namespace

LibraryManager* LibraryManager::GetInstance()
{
    // Held by a pointer that is not deleted here, so program exit does not run the libraries'
    // destructors. The loader threads therefore need StopLoaders to end in order.
    static LibraryManager* s_pInstance = new LibraryManager();
    return s_pInstance;
}

LibraryManager::LibraryManager() = default;

LibraryManager::~LibraryManager() = default;

void LibraryManager::InitializeFromPath(const QString& sLibrariesPath)
{
    fcLog::Printf("[LibraryManager::InitializeFromPath] path %s", sLibrariesPath.toLocal8Bit().constData());
    // Both early returns come before any library is created, so a failure leaves the vectors and
    // the current indices untouched.
    if (!xgm::AbstractUI::DirectoryExists(sLibrariesPath)) {
        xgm::AbstractUI::ShowMessageBox(
            false, Tr("[LibraryManager::InitializeFromPath] cannot find folder") + sLibrariesPath,
            Tr("Folder Not Found"));
        return;
    }
    QStringList vFolders;
    if (!xgm::AbstractUI::ListFolderContents(sLibrariesPath, vFolders, QString(), true)) {
        xgm::AbstractUI::ShowMessageBox(
            false, Tr("[LibraryManager::InitializeFromPath] read libraries folder ") + sLibrariesPath,
            Tr("Folder Read Error"));
        return;
    }
    // The folder names found are only logged; they do not decide which libraries are created
    // below.
    for (const QString& sFolder : vFolders) {
        xgm::DebugPrintf("Found library %s\n", sFolder.toUtf8().constData());
    }

    // The set of libraries is fixed; each finds its own folder below the
    // application's libraries folder and reports its own failures.
    auto pDefaultParts = std::make_shared<PartLibrary>();
    // The result of Initialize is not looked at, here or for the other kinds: a library whose
    // folder is missing is still added. Its getter then returns a library without entries from
    // that folder instead of null.
    pDefaultParts->Initialize(0);
    m_vPartLibraries.push_back(pDefaultParts);
    m_nCurrentPartLibrary = 0;
    auto pUserParts = std::make_shared<PartLibrary>();
    pUserParts->Initialize(1);
    // Takes index 1, behind the library made above. Index 0 stays current until
    // SetCurrentPartLibrary chooses another.
    m_vPartLibraries.push_back(pUserParts);

    auto pShaders = std::make_shared<ShaderLibrary>();
    pShaders->Initialize(xgm::AbstractUI::GetDefaultShadersPath());
    m_vShaderLibraries.push_back(pShaders);
    m_nCurrentShaderLibrary = 0;

    auto pBrushTextures = std::make_shared<BrushTextureLibrary>();
    pBrushTextures->Initialize(xgm::AbstractUI::GetDefaultBrushTexturesPath());
    m_vBrushTextureLibraries.push_back(pBrushTextures);
    m_nCurrentBrushTextureLibrary = 0;

    auto pPolygons = std::make_shared<PolygonLibrary>();
    pPolygons->Initialize(xgm::AbstractUI::GetDefaultPolygonsPath());
    m_vPolygonLibraries.push_back(pPolygons);
    m_nCurrentPolygonLibrary = 0;
}

std::shared_ptr<PartLibrary> LibraryManager::GetCurrentPartLibrary() const
{
    return CurrentOf(m_vPartLibraries, m_nCurrentPartLibrary);
}

std::shared_ptr<ShaderLibrary> LibraryManager::GetCurrentShaderLibrary() const
{
    return CurrentOf(m_vShaderLibraries, m_nCurrentShaderLibrary);
}

std::shared_ptr<BrushTextureLibrary> LibraryManager::GetCurrentBrushTextureLibrary() const
{
    return CurrentOf(m_vBrushTextureLibraries, m_nCurrentBrushTextureLibrary);
}

std::shared_ptr<PolygonLibrary> LibraryManager::GetCurrentPolygonLibrary() const
{
    return CurrentOf(m_vPolygonLibraries, m_nCurrentPolygonLibrary);
}

// Compares by identity, not by content. Passing the second library added sets the index to 1; a
// null pointer or a library the manager does not hold leaves the current one unchanged.
void LibraryManager::SetCurrentPartLibrary(const std::shared_ptr<PartLibrary>& pLibrary)
{
    for (size_t i = 0; i < m_vPartLibraries.size(); ++i) {
        if (m_vPartLibraries[i] == pLibrary) {
            m_nCurrentPartLibrary = static_cast<int>(i);
            return;
        }
    }
}

// Call on the UI thread. The loaders are stopped one after another, and each Stop waits for the
// request its thread is working on, so the waiting times add up. Requests still queued are not
// loaded, and merge jobs already posted do nothing. Stop may be called again, so a library
// destroyed later can stop its loader once more without effect.
void LibraryManager::StopLoaders()
{
    for (const auto& pLibrary : m_vPartLibraries) {
        pLibrary->GetLoader().Stop();
    }
    for (const auto& pLibrary : m_vShaderLibraries) {
        pLibrary->GetLoader().Stop();
    }
    for (const auto& pLibrary : m_vBrushTextureLibraries) {
        pLibrary->GetLoader().Stop();
    }
    for (const auto& pLibrary : m_vPolygonLibraries) {
        pLibrary->GetLoader().Stop();
    }
}

}  // namespace fc

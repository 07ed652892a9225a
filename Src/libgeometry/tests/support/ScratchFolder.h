#pragma once
// The one scratch-folder helper of the library's tests and fuzz targets: a
// fresh folder under the system's temporary folder (TMPDIR, else /tmp),
// removed with everything in it when the object goes. Should the folder not
// be made, paths fall back to the temporary folder itself, which is never
// removed.

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

class ScratchFolder
{
public:
    explicit ScratchFolder(const std::string& sPrefix)
    {
        const char* pTmp = std::getenv("TMPDIR");
        m_sRoot = pTmp != nullptr && *pTmp != '\0' ? pTmp : "/tmp";
        const std::string sTemplate = m_sRoot + "/" + sPrefix + "_XXXXXX";
        std::vector<char> buf(sTemplate.begin(), sTemplate.end());
        buf.push_back('\0');
        const char* pMade = mkdtemp(buf.data());
        m_sPath = pMade != nullptr ? pMade : m_sRoot;
    }
    ~ScratchFolder()
    {
        if (m_sPath != m_sRoot) {
            std::error_code error;
            std::filesystem::remove_all(m_sPath, error);
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& Path() const { return m_sPath; }
    // The path of a file or folder inside the scratch folder.
    std::string File(const std::string& sName) const { return m_sPath + "/" + sName; }

private:
    std::string m_sRoot;
    std::string m_sPath;
};

}  // namespace testsupport

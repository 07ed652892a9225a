#include "Core/MeshToolsAssert.h"

#include <cstring>

namespace fc {

std::string AssertSourceName(const char* pFile)
{
    if (pFile == nullptr) {
        return std::string();
    }
    std::string sPath(pFile);
    // Only whole path components count: "/Src/" inside the path, or "Src/" at its start.
    const size_t nInner = sPath.rfind("/Src/");
    if (nInner != std::string::npos) {
        sPath.erase(0, nInner + 1);
    }
    const size_t nSlash = sPath.rfind('/');
    const size_t nDot = sPath.rfind('.');
    if (nDot != std::string::npos && (nSlash == std::string::npos || nDot > nSlash)) {
        sPath.erase(nDot);
    }
    return sPath;
}

}  // namespace fc

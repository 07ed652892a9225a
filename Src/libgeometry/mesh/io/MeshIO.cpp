/*
 * Works out a mesh file's base name and format code from its path, and keeps the warnings gathered
 * while the file is handled. The constructor runs DetectFormat, which splits the file name at its
 * last dot and looks the extension up in a fixed table. Read and Write only return false here, so
 * a derived class has to override them to do any work.
 */
#include "mesh/io/MeshIO.h"

#include <cstddef>

#include "mesh/surface/MaterialSet.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

// Extensions in format-code order; the first match gives the code.
const char* const kExtensions[] = {".obj", ".off", ".stl", ".dae", ".ply", ".amf", ".wrl", ".smesh", ".asc"};

// Indexed by the MeshUnits value, so the order must follow that enum.
const char* const kUnitTexts[] = {"", "centimeter", "inch", "millimeter"};

// The file-name part of a path: after its last separator ('/' or '\').
size_t FileNameStart(const std::wstring& sPath)
{
    const size_t nSep = sPath.find_last_of(L"/\\");
    // A path that ends in a separator gives its full length, hence an empty file name.
    return nSep == std::wstring::npos ? 0 : nSep + 1;
}

// "." and ".." are names, not extensions.
bool IsDotName(const std::wstring& sName)
{
    return sName == L"." || sName == L"..";
}

wchar_t UpperAscii(wchar_t c)
{
    return (c >= L'a' && c <= L'z') ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

// Case-insensitive for ASCII letters only, so that the result does not depend
// on the user's locale; the known extensions are plain ASCII.
bool ExtensionEquals(const std::wstring& sExtension, const char* pKnown)
{
    size_t i = 0;
    for (; pKnown[i] != '\0'; ++i) {
        if (i >= sExtension.size()) {
            return false;
        }
        if (UpperAscii(sExtension[i]) != UpperAscii(static_cast<wchar_t>(pKnown[i]))) {
            return false;
        }
    }
    // Both texts must end together: ".stlx" matches all of ".stl" but stops at 4 of 5 characters
    // and is refused.
    return i == sExtension.size();
}

}  // namespace

const char* GetMeshUnitsText(MeshUnits eUnits)
{
    const int32_t n = static_cast<int32_t>(eUnits);
    return (n >= 0 && n < 4) ? kUnitTexts[n] : "";
}

MeshIO::MeshIO(const std::wstring& sPath)
    : m_sPath(sPath), m_eFormat(MeshFormat::Unknown), m_bBinary(0), m_eUnits(MeshUnits::Millimeter),
      m_pProgress(nullptr)
{
    DetectFormat();
}

MeshIO::~MeshIO() = default;

void MeshIO::AddWarning(const std::string& sWarning)
{
    DebugPrintf("Mesh file warning: %s\n", sWarning.c_str());
    m_vWarnings.push_back(sWarning);
    // Grows in step with m_vWarnings; AddMaterialFileWarning relies on this when it flips the last
    // flag.
    m_vMaterialFileWarnings.push_back(false);
}

void MeshIO::AddMaterialFileWarning(const std::string& sWarning)
{
    AddWarning(sWarning);
    m_vMaterialFileWarnings.back() = true;
}

bool MeshIO::Read()
{
    return false;
}

bool MeshIO::Write()
{
    return false;
}

void MeshIO::DetectFormat()
{
    const std::wstring sName = m_sPath.substr(FileNameStart(m_sPath));
    const size_t nDot = sName.rfind(L'.');
    std::wstring sExtension;
    if (nDot == std::wstring::npos || IsDotName(sName)) {
        m_sBaseName = sName;
    } else {
        m_sBaseName = sName.substr(0, nDot);
        // The dot stays with the extension, as in the table: "part.v2.STL" gives "part.v2" and
        // ".STL", code 2.
        sExtension = sName.substr(nDot);
    }
    m_bBinary = 0;
    m_eUnits = MeshUnits::Millimeter;
    m_eFormat = MeshFormat::Unknown;
    // The bound must equal the length of kExtensions; without a match the format stays Unknown.
    for (int32_t nCode = 0; nCode < 9; ++nCode) {
        if (ExtensionEquals(sExtension, kExtensions[nCode])) {
            m_eFormat = static_cast<MeshFormat>(nCode);
            break;
        }
    }
}

}  // namespace xgm

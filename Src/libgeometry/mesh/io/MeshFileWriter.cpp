/*
 * Collects the objects and transforms to export, then Write picks the format writer by m_eFormat.
 * Such a writer gets its file from OpenOutputFile, which keeps the AtomicFileWriter in m_pOutput,
 * and ends with FinishFile, which commits or discards it. Whatever is left in m_pOutput after an
 * early stop is dropped by Write itself. The helpers for numbers, names and transforms keep no
 * state of their own, apart from one shared C locale.
 */
#include "mesh/io/MeshFileWriter.h"

#include <clocale>
#include <cstring>
#include <locale.h>

#include "base/AtomicFileWriter.h"
#include "base/TranslationProvider.h"
#include "geometry/VectorUtil.h"
#include "mesh/surface/GSurface.h"

namespace xgm {

namespace {

// The C locale, made once, for number formatting independent of the process
// locale (uselocale switches only the calling thread).
locale_t CLocale()
{
    // A function-local static is initialised once even when threads race here. newlocale can fail
    // and give null, which FormatFloat has to handle.
    static locale_t s_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return s_locale;
}

std::string DefaultObjectName(size_t nPosition)
{
    return "Object" + std::to_string(nPosition);
}

}  // namespace

MeshFileWriter::MeshFileWriter(const std::wstring& sPath)
    : MeshIO(sPath), m_eOBJUVMode(None), m_bWriteVertexColors(false), m_bWriteGroupTags(false),
      m_bWriteGroupNames(false), m_bWriteAlpha(1), m_bKeepVertexIDs(false)
{
}

MeshFileWriter::~MeshFileWriter() = default;

void MeshFileWriter::AddObject(GSurface* pSurface, const std::string* pName)
{
    MeshWriteObject object;
    object.name = (pName != nullptr) ? *pName : DefaultObjectName(m_vObjects.size() + 1);
    object.surface = pSurface;
    // The mesh pointer is taken now, not when writing. A null surface still adds an entry, so
    // NumObjects and later default names count it.
    object.mesh = (pSurface != nullptr) ? pSurface->GetMesh() : nullptr;
    m_vObjects.push_back(object);
}

void MeshFileWriter::AddMesh(VFTriangleMesh* pMesh, const std::string* pName)
{
    MeshWriteObject object;
    object.name = (pName != nullptr) ? *pName : DefaultObjectName(m_vObjects.size() + 1);
    object.mesh = pMesh;
    m_vObjects.push_back(object);
}

void MeshFileWriter::SetTransform(const XForm3d& t)
{
    m_vTransforms.clear();
    m_vTransforms.push_back(t);
}

void MeshFileWriter::AddTransform(const XForm3d& t)
{
    m_vTransforms.push_back(t);
}

bool MeshFileWriter::Write()
{
    bool bWritten = false;
    switch (m_eFormat) {
    case MeshFormat::OBJ:
        bWritten = WriteOBJ();
        break;
    case MeshFormat::STL:
        bWritten = WriteSTL();
        break;
    case MeshFormat::COLLADA:
        bWritten = WriteCOLLADA();
        break;
    case MeshFormat::PLY:
        bWritten = WritePLY();
        break;
    case MeshFormat::AMF:
        bWritten = WriteAMF();
        break;
    case MeshFormat::VRML:
        bWritten = WriteVRML();
        break;
    case MeshFormat::SMESH:
        bWritten = WriteSMESH();
        break;
    default:
        m_sError = "Unrecognized format";
        break;
    }
    // A file that was not put in place is removed; the old one stays.
    m_pOutput.reset();
    return bWritten;
}

std::string MeshFileWriter::FormatFloat(double fValue, int nPrecision)
{
    char buffer[64];
    const locale_t cLocale = CLocale();
    locale_t previous = static_cast<locale_t>(nullptr);
    // Without a C locale the thread keeps its own, and the decimal sign then follows that locale.
    if (cLocale != static_cast<locale_t>(nullptr)) {
        previous = uselocale(cLocale);
    }
    const int n = std::snprintf(buffer, sizeof(buffer), "%.*g", nPrecision, fValue);
    // uselocale returned the thread's earlier setting, so restoring it leaves the caller's locale
    // as it was.
    if (previous != static_cast<locale_t>(nullptr)) {
        uselocale(previous);
    }
    if (n < 0) {
        return std::string("0");
    }
    // snprintf returns the length the full text needs, which can exceed the buffer; at most 63
    // characters were stored before the terminating zero.
    return std::string(buffer, static_cast<size_t>(n) < sizeof(buffer) ? static_cast<size_t>(n) : sizeof(buffer) - 1);
}

Wm4::Vector3f MeshFileWriter::ApplyExportTransforms(const Wm4::Vector3f& vPoint) const
{
    if (m_vTransforms.empty()) {
        return vPoint;
    }
    // The whole chain runs in double and is rounded to float once at the end, so a long transform
    // list does not add a float rounding per step.
    Wm4::Vector3d v = ToDouble(vPoint);
    for (const XForm3d& t : m_vTransforms) {
        v = t.TransformPoint(v);
    }
    return ToFloat(v);
}

Wm4::Vector3f MeshFileWriter::ApplyExportNormalTransforms(const Wm4::Vector3f& vNormal) const
{
    if (m_vTransforms.empty()) {
        return vNormal;
    }
    Wm4::Vector3d v = ToDouble(vNormal);
    for (const XForm3d& t : m_vTransforms) {
        v = t.TransformNormal(v);
    }
    // The result is not brought back to unit length here.
    return ToFloat(v);
}

std::FILE* MeshFileWriter::OpenOutputFile()
{
    m_pOutput = OpenForWriting(m_sPath);
    // OpenForWriting has already opened the file to find out whether it can; this call fetches the
    // FILE pointer for the format writer.
    std::FILE* pFile = m_pOutput ? m_pOutput->Open() : nullptr;
    if (pFile == nullptr) {
        m_sError = "Cannot open file";
    }
    return pFile;
}

std::unique_ptr<AtomicFileWriter> MeshFileWriter::OpenForWriting(const std::wstring& sPath)
{
    std::string sNarrow;
    try {
        sNarrow = WideToUTF8(sPath);
    } catch (const std::exception&) {
        // A path that cannot be converted ends like any other path that cannot be opened: null, no
        // exception.
        return nullptr;
    }
    if (sNarrow.empty()) {
        return nullptr;
    }
    auto pWriter = std::make_unique<AtomicFileWriter>(sNarrow);
    if (pWriter->Open() == nullptr) {
        return nullptr;
    }
    return pWriter;
}

bool MeshFileWriter::FinishFile(std::FILE* pFile)
{
    // The error flag of a stdio stream stays set after a failed write, so one test here covers
    // every write before it.
    const bool bWriteFailed = pFile == nullptr || std::ferror(pFile) != 0;
    bool bCommitted = false;
    if (m_pOutput && bWriteFailed) {
        // Nothing is put in place; finishing the file finds the system's
        // reason (a full disk) for the message.
        m_pOutput->Finish();
        m_pOutput->Discard();
    } else if (m_pOutput) {
        bCommitted = m_pOutput->Commit();
    }
    // Read before the reset below, which destroys the writer holding the number.
    const int nError = m_pOutput ? m_pOutput->GetErrorNumber() : 0;
    m_pOutput.reset();
    if (!bCommitted) {
        m_sError = "Error writing file";
        if (nError != 0) {
            char buffer[256];
            // This is the GNU strerror_r, which returns the message and may leave the buffer
            // unused, so the returned pointer is what gets appended.
            m_sError += std::string(": ") + strerror_r(nError, buffer, sizeof(buffer));
        }
        return false;
    }
    m_sError = "no error";
    return true;
}

std::string MeshFileWriter::QuoteName(const std::string& sName, bool bAlways)
{
    if (!bAlways && sName.find(' ') == std::string::npos) {
        return sName;
    }
    return "\"" + sName + "\"";
}

std::string MeshFileWriter::NarrowText(const std::wstring& sText)
{
    try {
        return WideToUTF8(sText);
    } catch (const std::exception&) {
        // Not well-formed text: keep the ASCII characters, so that a name is
        // still written.
        std::string sOut;
        for (wchar_t c : sText) {
            // One output character per wide character: "caf", an e with acute accent and a lone
            // surrogate give "caf__". The test c > 0 also replaces zero characters and, where
            // wchar_t is signed, negative values.
            sOut.push_back((c > 0 && c < 0x80) ? static_cast<char>(c) : '_');
        }
        return sOut;
    }
}

}  // namespace xgm

// The STL reader (ASCII and binary) and the shared number parser of the text
// readers.
//
// An STL file carries a triangle soup per solid: every facet repeats its
// corners. Each solid is collected as an STLSoup, joined into a mesh by the
// reader's weld strategy and, unless nothing is welded, cleaned up
// (CleanupSTL). Everything read is outside data: counts are checked against
// the bytes the file really holds before anything is allocated for them, and
// every failure leaves a text in m_sError.

#include "mesh/io/MeshFileReader.h"
#include "mesh/detail/MeshFileReaderCommon.h"

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <locale.h>
#include <memory>
#include <new>
#include <sys/stat.h>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "base/TranslationProvider.h"
#include "mesh/surface/GSurface.h"
#include "mesh/io/STLCleanup.h"
#include "mesh/io/STLMeshBuilder.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

using namespace detail;

namespace {

const char* const kBuildFailed = "Error generating STL mesh";
const char* const kTruncated = "STL file is truncated";
const char* const kNoFacets = "STL file has a solid without facets";
const char* const kBadCoordinate = "STL file holds a coordinate that is not a finite number";

const size_t kHeaderSize = 80;
const size_t kFacetSize = 50;
// Longest ASCII line: 1023 characters and the line end.
const size_t kMaxLine = 1023;

// ---- Binary fields ------------------------------------------------------------------------

uint32_t ReadUInt32LE(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

float ReadFloatLE(const unsigned char* p)
{
    const uint32_t nBits = ReadUInt32LE(p);
    float f;
    std::memcpy(&f, &nBits, sizeof(f));
    return f;
}

// ---- ASCII lines ----------------------------------------------------------------------------

enum class LineStatus
{
    Line,     // a line was read
    End,      // nothing left
    TooLong   // a line of more than kMaxLine characters: reading stops
};

// Reads one line (without its '\n') into sLine.
LineStatus ReadLine(FILE* pFile, std::string& sLine)
{
    sLine.clear();
    while (true) {
        const int c = getc_unlocked(pFile);
        if (c == EOF) {
            return sLine.empty() ? LineStatus::End : LineStatus::Line;
        }
        if (c == '\n') {
            return LineStatus::Line;
        }
        if (sLine.size() >= kMaxLine) {
            return LineStatus::TooLong;
        }
        sLine.push_back(static_cast<char>(c));
    }
}

bool IsSeparator(char c)
{
    return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

// The first (up to) four words of the line; returns the number of words,
// counting all of them.
size_t SplitWords(const std::string& sLine, std::string vWords[4])
{
    size_t nWords = 0;
    size_t i = 0;
    const size_t n = sLine.size();
    while (i < n) {
        while (i < n && IsSeparator(sLine[i])) {
            ++i;
        }
        if (i >= n) {
            break;
        }
        const size_t nStart = i;
        while (i < n && !IsSeparator(sLine[i])) {
            ++i;
        }
        if (nWords < 4) {
            vWords[nWords].assign(sLine, nStart, i - nStart);
        }
        ++nWords;
    }
    return nWords;
}

bool IsFinitePoint(const Wm4::Vector3d& p)
{
    return std::isfinite(p[0]) && std::isfinite(p[1]) && std::isfinite(p[2]);
}

// Shortest and summed edge length over the edges longer than the tolerance.
struct EdgeStats
{
    double dShortest = DBL_MAX;
    double dSum = 0.0;

    void Add(double dLength, double dTolerance)
    {
        if (dLength > dTolerance) {
            dShortest = std::min(dShortest, dLength);
            dSum += dLength;
        }
    }
    bool Measured() const { return dShortest != DBL_MAX; }
};

// The C locale for number conversion, made once.
locale_t CNumericLocale()
{
    static const locale_t s_Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_Locale;
}

double ConvertC(const char* pText)
{
    const locale_t loc = CNumericLocale();
    if (loc == static_cast<locale_t>(0)) {
        return std::atof(pText);
    }
    return strtod_l(pText, nullptr, loc);
}

}  // namespace

double ParseNumber(const char* pText)
{
    if (pText == nullptr) {
        return 0.0;
    }
    char copy[2048];
    size_t n = 0;
    size_t nCommas = 0;
    size_t nDots = 0;
    size_t nLastComma = 0;
    size_t nLastDot = 0;
    for (; n < sizeof(copy) - 1 && pText[n] != '\0'; ++n) {
        copy[n] = pText[n];
        if (copy[n] == ',') {
            ++nCommas;
            nLastComma = n;
        } else if (copy[n] == '.') {
            ++nDots;
            nLastDot = n;
        }
    }
    copy[n] = '\0';

    if (nCommas == 0 && nDots <= 1) {
        return ConvertC(copy);
    }
    if (nCommas == 1 && nDots == 0) {
        copy[nLastComma] = '.';
        return ConvertC(copy);
    }
    char cDecimal;
    if (nCommas == 1 && nDots == 1) {
        cDecimal = nLastComma > nLastDot ? ',' : '.';
    } else if (nDots >= 2 && nCommas <= 1) {
        cDecimal = ',';
    } else {
        cDecimal = '.';
    }
    char cleaned[2048];
    size_t m = 0;
    for (size_t i = 0; i < n; ++i) {
        const char c = copy[i];
        if (c == ',' || c == '.') {
            if (c == cDecimal) {
                cleaned[m++] = '.';
            }
            continue;
        }
        cleaned[m++] = c;
    }
    cleaned[m] = '\0';
    return ConvertC(cleaned);
}

bool MeshFileReader::Read_STL()
{
    try {
        FilePtr pFile = OpenInputFile(m_sPath, m_sError);
        if (!pFile) {
            return false;
        }
        char header[kHeaderSize + 1];
        std::memset(header, 0, sizeof(header));
        const size_t nRead = std::fread(header, 1, kHeaderSize, pFile.get());
        (void)nRead;  // bytes past the end of a short file stay zero
        pFile.reset();

        size_t p = 0;
        while (p < 10 && header[p] == ' ') {
            ++p;
        }
        char word[6];
        std::memcpy(word, header + p, 5);
        word[5] = '\0';
        DebugPrintf("STL header is %s\n", header);
        DebugPrintf("STR IS %s\n", word);

        if (std::memcmp(word, "solid", 5) == 0 || std::memcmp(word, "SOLID", 5) == 0) {
            m_bBinary = 0;
            return Read_STL_ASCII();
        }
        m_bBinary = 1;
        return Read_STL_BINARY();
    } catch (const std::bad_alloc&) {
        m_sError = "Not enough memory to read the STL file";
    } catch (const std::exception& e) {
        m_sError = std::string("Error reading STL file: ") + e.what();
    }
    return false;
}

bool MeshFileReader::Read_STL_ASCII()
{
    FilePtr pFile = OpenInputFile(m_sPath, m_sError);
    if (!pFile) {
        return false;
    }
    if (m_pProgress != nullptr) {
        m_pProgress->SetMaximum(ClampToUnsigned(FileSize(pFile.get())));
        m_pProgress->SetValue(0);
    }
    ReportText(m_pProgress, "Parsing STL");

    std::vector<std::unique_ptr<STLSoup>> vSoups;
    STLSoup* pSoup = nullptr;
    std::vector<uint32_t> vCorners;
    bool bInSolid = false;
    bool bInFacet = false;
    bool bInLoop = false;
    unsigned nCornersRead = 0;
    unsigned nLoopsRead = 0;
    uint64_t nLines = 0;
    EdgeStats stats;
    std::string sLine;
    std::string vWords[4];

    LineStatus status;
    while ((status = ReadLine(pFile.get(), sLine)) == LineStatus::Line) {
        ++nLines;
        const size_t nWords = SplitWords(sLine, vWords);
        if (nWords > 0) {
            const std::string& sKey = vWords[0];
            if (sKey == "solid") {
                bInSolid = true;
                vSoups.emplace_back(new STLSoup());
                pSoup = vSoups.back().get();
                vCorners.clear();
            } else if (sKey == "endsolid") {
                if (!bInSolid) {
                    DebugPrintf("MeshIO::Read_STL() got endsolid without being in solid!\n");
                }
                bInSolid = false;
            } else if (sKey == "facet") {
                bInFacet = true;
                if (!bInSolid) {
                    DebugPrintf("MeshIO::Read_STL() got facet without being in solid!\n");
                }
            } else if (sKey == "endfacet") {
                if (!bInFacet) {
                    DebugPrintf("MeshIO::Read_STL() got endfacet without starting facet!\n");
                }
                bInFacet = false;
            } else if (sKey == "outer" && nWords >= 2 && vWords[1] == "loop") {
                if (bInLoop) {
                    DebugPrintf("MeshIO::Read_STL() got outer loop while already in loop!\n");
                }
                bInLoop = true;
                vCorners.clear();
            } else if (sKey == "vertex" && nWords >= 4 && pSoup != nullptr) {
                if (!bInLoop) {
                    DebugPrintf("MeshIO::Read_STL() got vertex when not in loop!\n");
                }
                const Wm4::Vector3d point(ParseNumber(vWords[1].c_str()), ParseNumber(vWords[2].c_str()),
                                          ParseNumber(vWords[3].c_str()));
                if (!IsFinitePoint(point)) {
                    m_sError = kBadCoordinate;
                    return false;
                }
                vCorners.push_back(static_cast<uint32_t>(pSoup->vertices.size()));
                pSoup->vertices.push_back(point);
                ++nCornersRead;
            } else if (sKey == "endloop" && pSoup != nullptr) {
                if (!bInLoop) {
                    DebugPrintf("MeshIO::Read_STL() got endloop when not in loop!\n");
                }
                bInLoop = false;
                for (size_t k = 1; k + 1 < vCorners.size(); ++k) {
                    STLSoupTriangle tri;
                    tri.indices[0] = vCorners[0];
                    tri.indices[1] = vCorners[k];
                    tri.indices[2] = vCorners[k + 1];
                    pSoup->triangles.push_back(tri);
                }
                if (vCorners.size() >= 3) {
                    const Wm4::Vector3d& p0 = pSoup->vertices[vCorners[0]];
                    const Wm4::Vector3d& p1 = pSoup->vertices[vCorners[1]];
                    const Wm4::Vector3d& p2 = pSoup->vertices[vCorners[2]];
                    stats.Add((p1 - p0).Length(), m_dWeldTolerance);
                    stats.Add((p2 - p1).Length(), m_dWeldTolerance);
                    stats.Add((p0 - p2).Length(), m_dWeldTolerance);
                }
                ++nLoopsRead;
            }
        }
        if (nLines % 1000 == 0) {
            ReportCounts(m_pProgress, nCornersRead, nLoopsRead, "Parsing STL (%1 vertices, %2 faces)",
                         static_cast<uint64_t>(std::max<long>(0, std::ftell(pFile.get()))));
        }
    }
    if (status == LineStatus::TooLong) {
        DebugPrintf("[Read_STL_ASCII] line %llu is too long; reading stops there\n",
                    static_cast<unsigned long long>(nLines + 1));
    }
    pFile.reset();

    if (vSoups.empty() || vSoups[0]->triangles.empty() || vSoups[0]->vertices.empty()) {
        // Not ASCII after all (a binary header that starts with "solid").
        m_vResults.clear();
        return Read_STL_BINARY();
    }

    ReportText(m_pProgress, "Generating Mesh...");
    // When no edge is longer than the tolerance there is no edge length to go
    // by: weld at the tolerance itself rather than at a tenth of the largest
    // double, which would merge every pair of corners sharing a grid cell.
    const double dWeldDistance =
        stats.Measured() ? std::max(m_dWeldTolerance, stats.dShortest / 10.0) : m_dWeldTolerance;
    size_t nTriangles = 0;
    for (std::unique_ptr<STLSoup>& pEach : vSoups) {
        nTriangles += pEach->triangles.size();
        VFTriangleMesh& mesh = AppendSTLResult();
        if (!BuildSTLMesh(*pEach, mesh, dWeldDistance, false)) {
            m_sError = kBuildFailed;
            return false;
        }
        pEach.reset();
    }
    DebugPrintf("[Read_STL_ASCII] min edge len %f   avg %f\n", stats.dShortest,
                stats.dSum / (3.0 * static_cast<double>(nTriangles)));
    return true;
}

bool MeshFileReader::Read_STL_BINARY()
{
    FilePtr pFile = OpenInputFile(m_sPath, m_sError);
    if (!pFile) {
        return false;
    }
    const uint64_t nFileSize = FileSize(pFile.get());
    if (m_pProgress != nullptr) {
        m_pProgress->SetMaximum(ClampToUnsigned(nFileSize));
        m_pProgress->SetValue(0);
    }

    unsigned char header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, pFile.get()) != kHeaderSize) {
        m_sError = kTruncated;
        return false;
    }
    uint64_t nPos = kHeaderSize;
    bool bAnySolid = false;
    // Facets are read in batches of this many records.
    const size_t kBatch = 4096;
    std::vector<unsigned char> vBuffer(kBatch * kFacetSize);

    while (nPos < nFileSize) {
        const uint64_t nRemaining = nFileSize - nPos;
        // A remainder that cannot hold a count and one facet after a complete
        // solid is padding some exporters add, not another solid.
        if (bAnySolid && nRemaining < 4 + kFacetSize) {
            DebugPrintf("[Read_STL_BINARY] ignoring %llu trailing bytes\n", static_cast<unsigned long long>(nRemaining));
            break;
        }
        const uint64_t nSolidStart = nPos;
        unsigned char countBytes[4];
        if (nRemaining < 4 || std::fread(countBytes, 1, 4, pFile.get()) != 4) {
            m_sError = kTruncated;
            return false;
        }
        nPos += 4;
        const uint32_t nFacets = ReadUInt32LE(countBytes);
        if (nFacets == 0) {
            m_sError = kNoFacets;
            return false;
        }
        if (static_cast<uint64_t>(nFacets) > (nFileSize - nPos) / kFacetSize) {
            m_sError = kTruncated;
            return false;
        }

        ReportText(m_pProgress, "Reading Triangles");
        STLSoup soup;
        soup.vertices.reserve(static_cast<size_t>(nFacets) * 3);
        soup.triangles.reserve(nFacets);
        EdgeStats stats;
        bool bColours = false;
        for (uint32_t nDone = 0; nDone < nFacets;) {
            const size_t nThisBatch = std::min<size_t>(kBatch, nFacets - nDone);
            if (std::fread(vBuffer.data(), kFacetSize, nThisBatch, pFile.get()) != nThisBatch) {
                m_sError = kTruncated;
                return false;
            }
            for (size_t b = 0; b < nThisBatch; ++b, ++nDone) {
                const unsigned char* pRecord = vBuffer.data() + b * kFacetSize;
                Wm4::Vector3f corners[3];
                for (int k = 0; k < 3; ++k) {
                    const unsigned char* pCorner = pRecord + 12 + 12 * k;
                    corners[k] = Wm4::Vector3f(ReadFloatLE(pCorner), ReadFloatLE(pCorner + 4), ReadFloatLE(pCorner + 8));
                }
                STLSoupTriangle tri;
                const uint32_t nFirst = static_cast<uint32_t>(soup.vertices.size());
                for (int k = 0; k < 3; ++k) {
                    const Wm4::Vector3d point(corners[k][0], corners[k][1], corners[k][2]);
                    if (!IsFinitePoint(point)) {
                        m_sError = kBadCoordinate;
                        return false;
                    }
                    soup.vertices.push_back(point);
                    tri.indices[k] = nFirst + static_cast<uint32_t>(k);
                }
                const unsigned nAttribute = static_cast<unsigned>(pRecord[48]) | (static_cast<unsigned>(pRecord[49]) << 8);
                if (nAttribute & 0x8000u) {
                    tri.colour = Wm4::Vector4f(static_cast<float>((nAttribute >> 10) & 31u) / 31.0f,
                                               static_cast<float>((nAttribute >> 5) & 31u) / 31.0f,
                                               static_cast<float>(nAttribute & 31u) / 31.0f, 1.0f);
                    bColours = true;
                }
                soup.triangles.push_back(tri);
                stats.Add(static_cast<float>((corners[1] - corners[0]).Length()), m_dWeldTolerance);
                stats.Add(static_cast<float>((corners[2] - corners[1]).Length()), m_dWeldTolerance);
                stats.Add(static_cast<float>((corners[0] - corners[2]).Length()), m_dWeldTolerance);
                if (nDone % 1000 == 0) {
                    ReportCounts(m_pProgress, nDone, nFacets, "Read %1 of %2 faces",
                                 nPos + static_cast<uint64_t>(nDone + 1) * kFacetSize - nSolidStart);
                }
            }
        }
        nPos += static_cast<uint64_t>(nFacets) * kFacetSize;
        DebugPrintf("[Read_STL_BINARY] min edge len %f   avg %f\n", stats.dShortest,
                    stats.dSum / (3.0 * static_cast<double>(soup.triangles.size())));

        const double dWeldDistance = std::min(m_dWeldTolerance, stats.dShortest / 10.0);
        ReportText(m_pProgress, "Generating Mesh...");
        VFTriangleMesh& mesh = AppendSTLResult();
        if (!BuildSTLMesh(soup, mesh, dWeldDistance, bColours)) {
            m_sError = kBuildFailed;
            return false;
        }
        bAnySolid = true;
    }
    if (!bAnySolid) {
        // A header and nothing else.
        m_sError = kTruncated;
        return false;
    }
    return true;
}

VFTriangleMesh& MeshFileReader::AppendSTLResult()
{
    MeshReadResult result;
    result.surface = std::make_shared<GSurface>();
    m_vResults.push_back(result);
    VFTriangleMesh& mesh = *result.surface->GetMesh();
    mesh.Clear(false);
    return mesh;
}

bool MeshFileReader::BuildSTLMesh(const STLSoup& soup, VFTriangleMesh& mesh, double dWeldDistance, bool bColours)
{
    const double dWeld2 = dWeldDistance * dWeldDistance;
    bool bOK = true;
    switch (m_eSTLWeldStrategy) {
    case NoWelding:
        bOK = soup.BuildMesh(mesh, false, bColours);
        break;
    case MergeVertices:
        bOK = soup.BuildMesh(mesh, true, bColours);
        break;
    case RegionGrowing:
        bOK = soup.BuildMeshRegionGrowing(mesh, dWeld2, bColours);
        break;
    default:
        lgASSERT(m_eSTLWeldStrategy == Adaptive);
        bOK = soup.BuildMesh(mesh, true, bColours);
        if (bOK) {
            const unsigned nOpen = mesh.CountOpenEdges();
            if (nOpen > 0) {
                mesh.Clear(true);
                bOK = soup.BuildMeshRegionGrowing(mesh, dWeld2, bColours);
                if (bOK && mesh.CountOpenEdges() > nOpen) {
                    mesh.Clear(true);
                    bOK = soup.BuildMesh(mesh, true, bColours);
                }
            }
        }
        break;
    }
    if (!bOK) {
        return false;
    }
    if (m_eSTLWeldStrategy != NoWelding) {
        CleanupSTL(mesh);
    }
    return true;
}

}  // namespace xgm

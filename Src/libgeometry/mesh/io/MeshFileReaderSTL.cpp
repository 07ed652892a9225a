// The STL reader (ASCII and binary) and the shared number parser of the text
// readers.
//
// An STL file carries a triangle soup per solid: every facet repeats its
// corners. Each solid is collected as an STLSoup, joined into a mesh by the
// reader's weld strategy and, unless nothing is welded, cleaned up
// (CleanupSTL). Everything read is outside data: counts are checked against
// the bytes the file really holds before anything is allocated for them.
//
// Where part of a file is sound, the sound part is read and the rest reported
// through the reader's warnings: a facet with a coordinate that is not a
// finite number (NaN, infinite, or beyond the float range) is left out, a
// truncated binary file gives its complete facets, bytes after the last
// complete binary solid are ignored, and an ASCII facet whose "endloop" is
// missing ends at the next keyword. Lines of any length are read; keywords
// are matched in any case ("SOLID", "Facet"). A failure leaves a text in
// m_sError.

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
#include <string>

#include "base/DebugAssert.h"
#include "base/ProgressMonitor.h"
#include "base/TranslationProvider.h"
#include "mesh/surface/GSurface.h"
#include "mesh/io/STLCleanup.h"
#include "mesh/io/STLMeshBuilder.h"
#include "mesh/io/STLMeshWelder.h"
#include "mesh/io/STLWeldedSoup.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

using namespace detail;

namespace {

const char* const kBuildFailed = "Error generating STL mesh";
const char* const kTruncated = "STL file is truncated";
const char* const kEmpty = "STL file is empty";
const char* const kNoFacets = "STL file has a solid without facets";
const char* const kNoFiniteFacets = "STL file holds no facet whose coordinates are finite numbers";
const char* const kNoCompleteFacets = "STL file holds no complete facet";
const char* const kText = "The file holds text that is not an STL solid (it does not start with \"solid\")";

const size_t kHeaderSize = 80;
const size_t kFacetSize = 50;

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

// True when the file holds a binary layout: a header, a facet count above 0
// and at least that many whole facet records.
bool HasBinaryLayout(FILE* pFile)
{
    const uint64_t nSize = FileSize(pFile);
    unsigned char countBytes[4];
    if (nSize < kHeaderSize + 4 || std::fseek(pFile, kHeaderSize, SEEK_SET) != 0 ||
        std::fread(countBytes, 1, 4, pFile) != 4) {
        return false;
    }
    const uint64_t nFacets = ReadUInt32LE(countBytes);
    return nFacets > 0 && nFacets <= (nSize - kHeaderSize - 4) / kFacetSize;
}

// ---- ASCII lines ----------------------------------------------------------------------------

bool IsSeparator(int c)
{
    return c == '\r' || c == '\n' || c == '\t' || c == ' ';
}

// Reads one line, keeping its first four words whole and counting all of
// them (nWords). False at the end of the file.
bool ReadLineWords(FILE* pFile, std::string vWords[4], size_t& nWords)
{
    nWords = 0;
    int c = getc_unlocked(pFile);
    if (c == EOF) {
        return false;
    }
    bool bInWord = false;
    while (c != EOF && c != '\n') {
        if (IsSeparator(c)) {
            bInWord = false;
        } else {
            if (!bInWord) {
                bInWord = true;
                if (nWords < 4) {
                    vWords[nWords].clear();
                }
                ++nWords;
            }
            if (nWords <= 4) {
                vWords[nWords - 1].push_back(static_cast<char>(c));
            }
        }
        c = getc_unlocked(pFile);
    }
    return true;
}

// Keywords match in any case: files written with "SOLID" and "FACET" exist.
bool IsKeyword(const std::string& sWord, const char* pKeyword)
{
    size_t i = 0;
    for (; pKeyword[i] != '\0'; ++i) {
        if (i >= sWord.size()) {
            return false;
        }
        const char c = sWord[i];
        const char cLower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (cLower != pKeyword[i]) {
            return false;
        }
    }
    return i == sWord.size();
}

// A coordinate as the mesh stores it, in single precision: values beyond the
// float range are not finite there.
bool IsFinitePoint(const Wm4::Vector3d& p)
{
    return std::isfinite(static_cast<float>(p[0])) && std::isfinite(static_cast<float>(p[1])) &&
           std::isfinite(static_cast<float>(p[2]));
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

// The ASCII text, line by line, as one soup per solid.
class STLTextParser
{
public:
    explicit STLTextParser(double dWeldTolerance) : m_dWeldTolerance(dWeldTolerance) {}

    // One line, by its first (up to) four words and the number of words.
    void Line(const std::string vWords[4], size_t nWords);
    // Ends a facet left open by the end of the file.
    void Finish() { ClosePendingLoop(); }

    std::vector<std::unique_ptr<STLSoup>>& Soups() { return m_vSoups; }
    bool HasTriangles() const;
    // Whether any facet, loop or corner keyword was met: then the file is
    // ASCII, whatever became of its facets.
    bool SawFacets() const { return m_bSawFacets; }
    unsigned CornersRead() const { return m_nCornersRead; }
    unsigned LoopsRead() const { return m_nLoopsRead; }
    unsigned LoopsWithoutEnd() const { return m_nLoopsWithoutEnd; }
    unsigned FacetsSkipped() const { return m_nFacetsSkipped; }
    const EdgeStats& Stats() const { return m_Stats; }

private:
    void StartSolid();
    void EndSolid();
    void StartFacet();
    void EndFacet();
    void StartLoop();
    void AddCorner(const std::string vWords[4]);
    void EndLoop();
    // A loop still open when another keyword comes: its "endloop" is missing.
    void ClosePendingLoop();
    // The loop's corners become a fan of triangles, or, with a corner that is
    // not finite, the whole facet is left out.
    void BuildLoop();

    double m_dWeldTolerance;
    std::vector<std::unique_ptr<STLSoup>> m_vSoups;
    STLSoup* m_pSoup = nullptr;
    std::vector<uint32_t> m_vCorners;
    bool m_bInSolid = false;
    bool m_bInFacet = false;
    bool m_bInLoop = false;
    bool m_bLoopBad = false;
    bool m_bSawFacets = false;
    unsigned m_nCornersRead = 0;
    unsigned m_nLoopsRead = 0;
    unsigned m_nLoopsWithoutEnd = 0;
    unsigned m_nFacetsSkipped = 0;
    EdgeStats m_Stats;
};

void STLTextParser::Line(const std::string vWords[4], size_t nWords)
{
    if (nWords == 0) {
        return;
    }
    const std::string& sKey = vWords[0];
    if (IsKeyword(sKey, "solid")) {
        StartSolid();
    } else if (IsKeyword(sKey, "endsolid")) {
        EndSolid();
    } else if (IsKeyword(sKey, "facet")) {
        StartFacet();
    } else if (IsKeyword(sKey, "endfacet")) {
        EndFacet();
    } else if (IsKeyword(sKey, "outer") && nWords >= 2 && IsKeyword(vWords[1], "loop")) {
        StartLoop();
    } else if (IsKeyword(sKey, "vertex") && nWords >= 4 && m_pSoup != nullptr) {
        AddCorner(vWords);
    } else if (IsKeyword(sKey, "endloop") && m_pSoup != nullptr) {
        EndLoop();
    }
}

bool STLTextParser::HasTriangles() const
{
    for (const std::unique_ptr<STLSoup>& pSoup : m_vSoups) {
        if (!pSoup->triangles.empty()) {
            return true;
        }
    }
    return false;
}

void STLTextParser::StartSolid()
{
    ClosePendingLoop();
    m_bInSolid = true;
    m_vSoups.emplace_back(new STLSoup());
    m_pSoup = m_vSoups.back().get();
    m_vCorners.clear();
}

void STLTextParser::EndSolid()
{
    ClosePendingLoop();
    if (!m_bInSolid) {
        DebugPrintf("MeshIO::Read_STL() got endsolid without being in solid!\n");
    }
    m_bInSolid = false;
}

void STLTextParser::StartFacet()
{
    ClosePendingLoop();
    m_bSawFacets = true;
    m_bInFacet = true;
    if (!m_bInSolid) {
        DebugPrintf("MeshIO::Read_STL() got facet without being in solid!\n");
    }
}

void STLTextParser::EndFacet()
{
    ClosePendingLoop();
    if (!m_bInFacet) {
        DebugPrintf("MeshIO::Read_STL() got endfacet without starting facet!\n");
    }
    m_bInFacet = false;
}

void STLTextParser::StartLoop()
{
    m_bSawFacets = true;
    if (m_bInLoop) {
        DebugPrintf("MeshIO::Read_STL() got outer loop while already in loop!\n");
        ClosePendingLoop();
    }
    m_bInLoop = true;
    m_bLoopBad = false;
    m_vCorners.clear();
}

void STLTextParser::AddCorner(const std::string vWords[4])
{
    m_bSawFacets = true;
    if (!m_bInLoop) {
        DebugPrintf("MeshIO::Read_STL() got vertex when not in loop!\n");
    }
    ++m_nCornersRead;
    const Wm4::Vector3d point(ParseNumber(vWords[1].c_str()), ParseNumber(vWords[2].c_str()),
                              ParseNumber(vWords[3].c_str()));
    if (!IsFinitePoint(point)) {
        m_bLoopBad = true;
        return;
    }
    m_vCorners.push_back(static_cast<uint32_t>(m_pSoup->vertices.size()));
    m_pSoup->vertices.push_back(point);
}

void STLTextParser::EndLoop()
{
    m_bSawFacets = true;
    if (!m_bInLoop) {
        DebugPrintf("MeshIO::Read_STL() got endloop when not in loop!\n");
    }
    m_bInLoop = false;
    BuildLoop();
}

void STLTextParser::ClosePendingLoop()
{
    if (!m_bInLoop) {
        return;
    }
    m_bInLoop = false;
    if (m_pSoup == nullptr || (m_vCorners.empty() && !m_bLoopBad)) {
        m_vCorners.clear();
        return;
    }
    ++m_nLoopsWithoutEnd;
    BuildLoop();
}

void STLTextParser::BuildLoop()
{
    ++m_nLoopsRead;
    if (m_bLoopBad) {
        // The facet's other corners are the soup's last vertices; they go too.
        if (!m_vCorners.empty()) {
            m_pSoup->vertices.resize(m_vCorners.front());
        }
        ++m_nFacetsSkipped;
        m_bLoopBad = false;
        m_vCorners.clear();
        return;
    }
    for (size_t k = 1; k + 1 < m_vCorners.size(); ++k) {
        STLSoupTriangle tri;
        tri.indices[0] = m_vCorners[0];
        tri.indices[1] = m_vCorners[k];
        tri.indices[2] = m_vCorners[k + 1];
        m_pSoup->triangles.push_back(tri);
    }
    if (m_vCorners.size() >= 3) {
        const Wm4::Vector3d& p0 = m_pSoup->vertices[m_vCorners[0]];
        const Wm4::Vector3d& p1 = m_pSoup->vertices[m_vCorners[1]];
        const Wm4::Vector3d& p2 = m_pSoup->vertices[m_vCorners[2]];
        m_Stats.Add((p1 - p0).Length(), m_dWeldTolerance);
        m_Stats.Add((p2 - p1).Length(), m_dWeldTolerance);
        m_Stats.Add((p0 - p2).Length(), m_dWeldTolerance);
    }
    m_vCorners.clear();
}

// Reads one binary facet record into the soup or welder; false, adding
// nothing, when a corner is not a finite number.
template <class FacetSink>
bool AddBinaryFacet(const unsigned char* pRecord, FacetSink& soup, EdgeStats& stats, double dWeldTolerance,
                    bool& bColours)
{
    Wm4::Vector3f corners[3];
    for (int k = 0; k < 3; ++k) {
        const unsigned char* pCorner = pRecord + 12 + 12 * k;
        corners[k] = Wm4::Vector3f(ReadFloatLE(pCorner), ReadFloatLE(pCorner + 4), ReadFloatLE(pCorner + 8));
        if (!std::isfinite(corners[k][0]) || !std::isfinite(corners[k][1]) || !std::isfinite(corners[k][2])) {
            return false;
        }
    }
    const unsigned nAttribute = static_cast<unsigned>(pRecord[48]) | (static_cast<unsigned>(pRecord[49]) << 8);
    if (nAttribute & 0x8000u) {
        const Wm4::Vector4f colour(static_cast<float>((nAttribute >> 10) & 31u) / 31.0f,
                                   static_cast<float>((nAttribute >> 5) & 31u) / 31.0f,
                                   static_cast<float>(nAttribute & 31u) / 31.0f, 1.0f);
        soup.AddFacet(corners, &colour);
        bColours = true;
    } else {
        soup.AddFacet(corners, nullptr);
    }
    stats.Add(static_cast<float>((corners[1] - corners[0]).Length()), dWeldTolerance);
    stats.Add(static_cast<float>((corners[2] - corners[1]).Length()), dWeldTolerance);
    stats.Add(static_cast<float>((corners[0] - corners[2]).Length()), dWeldTolerance);
    return true;
}

// Whether the bytes read as text: printable ASCII, text whitespace (tab,
// line feed, vertical tab, form feed, carriage return) and whole UTF-8
// sequences of other characters (one cut off by the end of the bytes counts).
// The float fields and small counts of a binary STL hold bytes no text has.
bool LooksLikeText(const unsigned char* p, size_t n)
{
    for (size_t i = 0; i < n;) {
        const unsigned char c = p[i];
        if ((c >= 0x20 && c < 0x7F) || (c >= '\t' && c <= '\r')) {
            ++i;
            continue;
        }
        size_t nFollow = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            nFollow = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            nFollow = 2;
        } else if (c >= 0xF0 && c <= 0xF4) {
            nFollow = 3;
        } else {
            return false;
        }
        for (size_t k = 1; k <= nFollow && i + k < n; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) {
                return false;
            }
        }
        i += nFollow + 1;
    }
    return true;
}

// Whether the file's first bytes (up to the 84 of a binary header and facet
// count) read as text; the read position is left at the start.
bool StartsAsText(FILE* pFile)
{
    unsigned char bytes[84];
    if (std::fseek(pFile, 0, SEEK_SET) != 0) {
        return false;
    }
    const size_t nRead = std::fread(bytes, 1, sizeof(bytes), pFile);
    std::fseek(pFile, 0, SEEK_SET);
    return nRead > 0 && LooksLikeText(bytes, nRead);
}

// Whether a binary header and its facet count read as text.
bool HeaderIsText(const unsigned char header[80], const unsigned char countBytes[4])
{
    unsigned char bytes[84];
    std::memcpy(bytes, header, 80);
    std::memcpy(bytes + 80, countBytes, 4);
    return LooksLikeText(bytes, sizeof(bytes));
}

// True when every byte from the current position to the end is zero.
bool RestIsZero(FILE* pFile)
{
    int c;
    while ((c = getc_unlocked(pFile)) != EOF) {
        if (c != 0) {
            return false;
        }
    }
    return true;
}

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

// Joins a solid's corners by the strategy: buildMerged builds the exact merge,
// buildSoup(bMerge) and buildGrown(dWeld2) work on the whole soup. bClosed
// tells whether the mesh built was counted without any open edge.
template <class MergedFn, class SoupFn, class GrownFn>
bool BuildByStrategy(MeshFileReader::STLWeldStrategy eStrategy, VFTriangleMesh& mesh, double dWeld2,
                     MergedFn buildMerged, SoupFn buildUnmerged, GrownFn buildGrown, bool& bClosed)
{
    bClosed = false;
    switch (eStrategy) {
    case MeshFileReader::NoWelding:
        return buildUnmerged();
    case MeshFileReader::MergeVertices:
        return buildMerged();
    case MeshFileReader::RegionGrowing:
        return buildGrown(dWeld2);
    default:
        break;
    }
    lgASSERT(eStrategy == MeshFileReader::Adaptive);
    if (!buildMerged()) {
        return false;
    }
    const unsigned nOpen = mesh.CountOpenEdges();
    if (nOpen == 0) {
        bClosed = true;
        return true;
    }
    mesh.Clear(true);
    if (!buildGrown(dWeld2)) {
        return false;
    }
    if (mesh.CountOpenEdges() > nOpen) {
        mesh.Clear(true);
        return buildMerged();
    }
    return true;
}


// BuildByStrategy, then the clean-up unless nothing was welded.
template <class MergedFn, class SoupFn, class GrownFn>
bool BuildAndCleanUp(MeshFileReader::STLWeldStrategy eStrategy, VFTriangleMesh& mesh, double dWeld2,
                     MergedFn buildMerged, SoupFn buildUnmerged, GrownFn buildGrown)
{
    bool bClosed = false;
    if (!BuildByStrategy(eStrategy, mesh, dWeld2, buildMerged, buildUnmerged, buildGrown, bClosed)) {
        return false;
    }
    if (eStrategy != MeshFileReader::NoWelding) {
        if (bClosed) {
            CleanupClosedSTL(mesh);
        } else {
            CleanupSTL(mesh);
        }
    }
    return true;
}

// Reads nFacets binary facet records from the file's position into the soup
// or welder, in batches through vBuffer; facets left out are counted in
// nSkipped, and reportFacet(i) is called after facet i. False when the file
// ends early.
template <class FacetSink, class ReportFn>
bool ReadFacetRecords(FILE* pFile, uint32_t nFacets, std::vector<unsigned char>& vBuffer, FacetSink& sink,
                      EdgeStats& stats, double dWeldTolerance, bool& bColours, unsigned& nSkipped,
                      ReportFn reportFacet)
{
    const size_t nBatch = vBuffer.size() / kFacetSize;
    for (uint32_t nDone = 0; nDone < nFacets;) {
        const size_t nThisBatch = std::min<size_t>(nBatch, nFacets - nDone);
        if (std::fread(vBuffer.data(), kFacetSize, nThisBatch, pFile) != nThisBatch) {
            return false;
        }
        for (size_t b = 0; b < nThisBatch; ++b, ++nDone) {
            if (!AddBinaryFacet(vBuffer.data() + b * kFacetSize, sink, stats, dWeldTolerance, bColours)) {
                ++nSkipped;
            }
            reportFacet(nDone);
        }
    }
    return true;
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

        size_t p = 0;
        while (p < 10 && header[p] == ' ') {
            ++p;
        }
        char word[6];
        std::memcpy(word, header + p, 5);
        word[5] = '\0';
        DebugPrintf("STL header is %s\n", header);
        DebugPrintf("STR IS %s\n", word);

        bool bText = std::memcmp(word, "solid", 5) == 0 || std::memcmp(word, "SOLID", 5) == 0;
        if (!bText) {
            // Text files may also begin with blank lines or deeper
            // indentation, or write the keyword in mixed case ("Solid"):
            // such a file is text when it has no binary layout.
            size_t q = 0;
            while (q + 5 < kHeaderSize && IsSeparator(header[q])) {
                ++q;
            }
            char first[6];
            std::memcpy(first, header + q, 5);
            first[5] = '\0';
            bText = IsKeyword(first, "solid") && (IsSeparator(header[q + 5]) || header[q + 5] == '\0') &&
                    !HasBinaryLayout(pFile.get());
        }
        pFile.reset();

        if (bText) {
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
    ReportRange(m_pProgress, pFile.get());
    ReportText(m_pProgress, "Parsing STL");

    STLTextParser parser(m_dWeldTolerance);
    uint64_t nLines = 0;
    std::string vWords[4];
    size_t nWords = 0;
    while (ReadLineWords(pFile.get(), vWords, nWords)) {
        ++nLines;
        parser.Line(vWords, nWords);
        if (nLines % 1000 == 0) {
            ReportCounts(m_pProgress, parser.CornersRead(), parser.LoopsRead(), "Parsing STL (%1 vertices, %2 faces)",
                         FilePosition(pFile.get()));
        }
    }
    parser.Finish();

    if (!parser.HasTriangles()) {
        // A binary file whose header starts with "solid" has no ASCII facets:
        // it is read as binary when its layout says so, or when its bytes are
        // not text (the binary reader then says what is wrong with it).
        if (!parser.SawFacets() && (HasBinaryLayout(pFile.get()) || !StartsAsText(pFile.get()))) {
            pFile.reset();
            m_vResults.clear();
            return Read_STL_BINARY();
        }
        m_sError = parser.FacetsSkipped() > 0 ? kNoFiniteFacets : parser.SawFacets() ? kNoCompleteFacets : kNoFacets;
        return false;
    }
    pFile.reset();
    if (parser.LoopsWithoutEnd() > 0) {
        AddWarning("Read " + std::to_string(parser.LoopsWithoutEnd()) +
                   " STL facets whose \"endloop\" line is missing");
    }
    if (parser.FacetsSkipped() > 0) {
        AddWarning("Left out " + std::to_string(parser.FacetsSkipped()) +
                   " STL facets whose coordinates are not finite numbers");
    }

    ReportText(m_pProgress, "Generating Mesh...");
    // When no edge is longer than the tolerance there is no edge length to go
    // by: weld at the tolerance itself rather than at a tenth of the largest
    // double, which would merge every pair of corners sharing a grid cell.
    const EdgeStats& stats = parser.Stats();
    const double dWeldDistance =
        stats.Measured() ? std::max(m_dWeldTolerance, stats.dShortest / 10.0) : m_dWeldTolerance;
    size_t nTriangles = 0;
    for (std::unique_ptr<STLSoup>& pSoup : parser.Soups()) {
        // A solid without facets gives no surface.
        if (pSoup->triangles.empty()) {
            continue;
        }
        nTriangles += pSoup->triangles.size();
        VFTriangleMesh& mesh = AppendSTLResult();
        if (!BuildSTLMesh(*pSoup, mesh, dWeldDistance, false)) {
            m_sError = kBuildFailed;
            return false;
        }
        pSoup.reset();
    }
    DebugPrintf("[Read_STL_ASCII] min edge len %f   avg %f\n", stats.dShortest,
                stats.dSum / (3.0 * static_cast<double>(nTriangles)));
    return true;
}

bool MeshFileReader::Read_STL_BINARY_Solid(FILE* pFile, uint32_t nFacets, uint64_t nSolidStart, uint64_t nFacetStart,
                                           uint64_t nPos, std::vector<unsigned char>& vBuffer, unsigned& nSkipped)
{
    ReportText(m_pProgress, "Reading Triangles");
    EdgeStats stats;
    bool bColours = false;
    auto reportFacet = [&](uint32_t nDone) {
        if (nDone % 1000 == 0) {
            ReportCounts(m_pProgress, nDone, nFacets, "Read %1 of %2 faces",
                         nFacetStart + static_cast<uint64_t>(nDone + 1) * kFacetSize - nSolidStart);
        }
    };
    // The strategies that start with the exact merge build it while the
    // facets are read; the others keep the solid's soup.
    const bool bMergeWhileReading = m_eSTLWeldStrategy != NoWelding && m_eSTLWeldStrategy != RegionGrowing;
    if (!bMergeWhileReading) {
        STLWeldedSoup soup;
        soup.Reserve(nFacets);
        if (!ReadFacetRecords(pFile, nFacets, vBuffer, soup, stats, m_dWeldTolerance, bColours, nSkipped,
                              reportFacet)) {
            m_sError = kTruncated;  // the file shrank while it was read
            return false;
        }
        soup.FinishAdding();
        if (soup.FacetCount() == 0) {
            return true;  // every facet of the solid was left out
        }
        DebugPrintf("[Read_STL_BINARY] min edge len %f   avg %f\n", stats.dShortest,
                    stats.dSum / (3.0 * static_cast<double>(soup.FacetCount())));
        const double dWeldDistance = std::min(m_dWeldTolerance, stats.dShortest / 10.0);
        ReportText(m_pProgress, "Generating Mesh...");
        if (!BuildSTLMesh(soup, AppendSTLResult(), dWeldDistance, bColours)) {
            m_sError = kBuildFailed;
            return false;
        }
        return true;
    }

    VFTriangleMesh& mesh = AppendSTLResult();
    STLMeshWelder welder(mesh, nFacets);
    if (!ReadFacetRecords(pFile, nFacets, vBuffer, welder, stats, m_dWeldTolerance, bColours, nSkipped, reportFacet)) {
        m_sError = kTruncated;  // the file shrank while it was read
        return false;
    }
    welder.Finish();
    const size_t nFacetsRead = welder.FacetCount();
    if (nFacetsRead == 0) {
        m_vResults.pop_back();  // every facet of the solid was left out
        return true;
    }
    DebugPrintf("[Read_STL_BINARY] min edge len %f   avg %f\n", stats.dShortest,
                stats.dSum / (3.0 * static_cast<double>(nFacetsRead)));
    const double dWeldDistance = std::min(m_dWeldTolerance, stats.dShortest / 10.0);
    ReportText(m_pProgress, "Generating Mesh...");

    // A strategy that goes beyond the exact merge (the adaptive one, when
    // the merge leaves open edges) needs the whole soup: the solid is read
    // again for it, and must hold the same facets.
    STLWeldedSoup soup;
    bool bSoupRead = false;
    bool bSoupReadFailed = false;
    auto readSoup = [&]() -> const STLWeldedSoup* {
        if (!bSoupRead) {
            bSoupRead = true;
            EdgeStats unusedStats;
            bool bUnusedColours = false;
            unsigned nUnusedSkipped = 0;
            soup.Reserve(nFacets);
            bSoupReadFailed = std::fseek(pFile, static_cast<long>(nFacetStart), SEEK_SET) != 0 ||
                              !ReadFacetRecords(pFile, nFacets, vBuffer, soup, unusedStats, m_dWeldTolerance,
                                                bUnusedColours, nUnusedSkipped, [](uint32_t) {}) ||
                              soup.FacetCount() != nFacetsRead ||
                              std::fseek(pFile, static_cast<long>(nPos), SEEK_SET) != 0;
            soup.FinishAdding();
        }
        return bSoupReadFailed ? nullptr : &soup;
    };
    bool bMergeBuilt = true;
    const bool bOK = BuildAndCleanUp(
        m_eSTLWeldStrategy, mesh, dWeldDistance * dWeldDistance,
        [&] {
            if (bMergeBuilt) {
                bMergeBuilt = false;
                return true;
            }
            const STLWeldedSoup* pSoup = readSoup();
            return pSoup != nullptr && pSoup->BuildMesh(mesh, bColours);
        },
        [&] {
            const STLWeldedSoup* pSoup = readSoup();
            return pSoup != nullptr && pSoup->Expand().BuildMesh(mesh, false, bColours);
        },
        [&](double dWeld2) {
            const STLWeldedSoup* pSoup = readSoup();
            return pSoup != nullptr && pSoup->Expand().BuildMeshRegionGrowing(mesh, dWeld2, bColours);
        });
    if (!bOK) {
        m_sError = bSoupReadFailed ? kTruncated : kBuildFailed;
        return false;
    }
    return true;
}

bool MeshFileReader::Read_STL_BINARY()
{
    FilePtr pFile = OpenInputFile(m_sPath, m_sError);
    if (!pFile) {
        return false;
    }
    const uint64_t nFileSize = FileSize(pFile.get());
    ReportRange(m_pProgress, pFile.get());
    if (nFileSize == 0) {
        m_sError = kEmpty;
        return false;
    }
    // A file of text here is not a text STL either (the text reader passes
    // only files that are binary after all). Shorter than a header, it is
    // no binary STL; a header alone may be one cut short.
    if (nFileSize < kHeaderSize + 4) {
        m_sError = nFileSize < kHeaderSize && StartsAsText(pFile.get())
                       ? std::string(kText) + ", nor a binary STL (its " + std::to_string(nFileSize) +
                             " bytes are fewer than the 84 of a binary STL's header and facet count)"
                       : std::string(kTruncated) + ": it ends after " + std::to_string(nFileSize) +
                             " bytes, inside the 84 bytes of the header and facet count";
        return false;
    }

    unsigned char header[kHeaderSize];
    if (std::fread(header, 1, kHeaderSize, pFile.get()) != kHeaderSize) {
        m_sError = kTruncated;
        return false;
    }
    uint64_t nPos = kHeaderSize;
    bool bAnySolid = false;
    bool bTruncated = false;  // the part of a facet after the last whole one ends the file
    unsigned nSkipped = 0;
    // Facets are read in batches of this many records.
    const size_t kBatch = 4096;
    std::vector<unsigned char> vBuffer(kBatch * kFacetSize);

    while (nPos < nFileSize && !bTruncated) {
        const uint64_t nRemaining = nFileSize - nPos;
        const uint64_t nSolidStart = nPos;
        unsigned char countBytes[4];
        if (nRemaining < 4 || std::fread(countBytes, 1, 4, pFile.get()) != 4) {
            if (!bAnySolid) {
                m_sError = kTruncated;
                return false;
            }
            break;  // a few bytes of padding after the last solid
        }
        const uint64_t nWhole = (nRemaining - 4) / kFacetSize;
        uint32_t nFacets = ReadUInt32LE(countBytes);
        if (!bAnySolid && nFacets != nWhole && HeaderIsText(header, countBytes)) {
            // A text file given an STL name: its count is text too and
            // disagrees with the size, and its "facets" would be letters.
            m_sError = std::string(kText) + ", nor a binary STL (its header would count " + std::to_string(nFacets) +
                       " facets; its " + std::to_string(nFileSize) + " bytes hold " + std::to_string(nWhole) + ")";
            return false;
        }
        if (!bAnySolid && static_cast<uint64_t>(nFacets) > (nFileSize / kFacetSize) * 5) {
            // Far more facets than the file could hold even five times over:
            // the count is not to be believed, nor is what follows it.
            m_sError = "STL file is damaged: its header counts " + std::to_string(nFacets) +
                       " facets, but the file holds " + std::to_string(nWhole);
            return false;
        }
        if (bAnySolid && (nFacets == 0 || nFacets > nWhole)) {
            // Not a further solid: padding or other bytes some exporters add.
            if (!RestIsZero(pFile.get())) {
                AddWarning("Ignored " + std::to_string(nRemaining) + " bytes after the last STL solid");
            }
            break;
        }
        if (nFacets == 0) {
            if (nWhole == 0) {
                m_sError = kNoFacets;
                return false;
            }
            // Some exporters leave the count at 0: the facets the file holds count.
            AddWarning("STL facet count is 0; read the " + std::to_string(nWhole) + " facets the file holds");
            nFacets = static_cast<uint32_t>(std::min<uint64_t>(nWhole, UINT32_MAX));
        } else if (nFacets > nWhole) {
            if (nWhole == 0) {
                m_sError = std::string(kTruncated) + ": read 0 of " + std::to_string(nFacets) + " facets";
                return false;
            }
            AddWarning("STL file is truncated: read " + std::to_string(nWhole) + " of " + std::to_string(nFacets) +
                       " facets");
            nFacets = static_cast<uint32_t>(nWhole);
            bTruncated = true;
        }
        nPos += 4;
        const uint64_t nFacetStart = nPos;
        nPos += static_cast<uint64_t>(nFacets) * kFacetSize;
        bAnySolid = true;

        if (!Read_STL_BINARY_Solid(pFile.get(), nFacets, nSolidStart, nFacetStart, nPos, vBuffer, nSkipped)) {
            return false;
        }
    }
    if (!bAnySolid) {
        m_sError = kTruncated;  // a header and nothing else
        return false;
    }
    if (nSkipped > 0) {
        if (m_vResults.empty()) {
            m_sError = kNoFiniteFacets;
            return false;
        }
        AddWarning("Left out " + std::to_string(nSkipped) + " STL facets whose coordinates are not finite numbers");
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
    return BuildAndCleanUp(
        m_eSTLWeldStrategy, mesh, dWeldDistance * dWeldDistance,
        [&] { return soup.BuildMesh(mesh, true, bColours); }, [&] { return soup.BuildMesh(mesh, false, bColours); },
        [&](double dWeld2) { return soup.BuildMeshRegionGrowing(mesh, dWeld2, bColours); });
}

bool MeshFileReader::BuildSTLMesh(const STLWeldedSoup& soup, VFTriangleMesh& mesh, double dWeldDistance,
                                  bool bColours)
{
    // The whole soup is made only for the strategies that need every corner.
    return BuildAndCleanUp(
        m_eSTLWeldStrategy, mesh, dWeldDistance * dWeldDistance, [&] { return soup.BuildMesh(mesh, bColours); },
        [&] { return soup.Expand().BuildMesh(mesh, false, bColours); },
        [&](double dWeld2) { return soup.Expand().BuildMeshRegionGrowing(mesh, dWeld2, bColours); });
}

}  // namespace xgm

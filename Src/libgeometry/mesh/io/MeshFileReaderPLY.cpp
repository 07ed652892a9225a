// The PLY reader (Stanford polygon format), ASCII and binary little-endian.
//
// The header is read line by line; every property of the vertex and face
// elements is kept in declaration order, so that the body is read the way the
// header lays it out: properties we do not use are skipped by their size (or
// by their word, in ASCII), whatever their position. Every scalar type of the
// format, in both spellings ("char" or "int8", "uchar" or "uint8", "short" or
// "int16", "ushort" or "uint16", "int" or "int32", "uint" or "uint32", "float"
// or "float32", "double" or "float64"), stands wherever a type stands:
// positions, normals and colours of any type are read (integer colours other
// than bytes are scaled from their type's range), and list counts and indices
// take any integer type, signed types read with their sign. Faces become
// triangle fans, and ASCII polygons of more than three corners also become
// polygon records of the surface. Counts come from the file: they are checked
// against what the file holds before anything is sized by them. A file with
// fewer vertex or face records than its header declares keeps the records it
// holds, with a warning that names the element and both counts; blank lines
// of an ASCII body are no records. A file whose vertex records end early
// has none of its faces and is refused, as is a header declaring more records
// than the file's bytes could hold at their smallest (a 2^31-vertex claim on
// a file of a few hundred bytes): both errors give the counts. Lines of any
// length are read.

#include "mesh/io/MeshFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/ProgressMonitor.h"
#include "mesh/surface/GSurface.h"
#include "mesh/detail/MeshFileReaderCommon.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"

namespace xgm {

namespace {

using detail::FilePtr;

const char* const kNoEndHeader = "header did not terminate";
const char* const kUnknownFormat = "unknown PLY format (not ascii 1.0 or binary_little_endian 1.0)";
const char* const kFaceType = "face property has unknown type";
const char* const kPositionType = "position property has unknown type";
const char* const kNormalType = "normal property has unknown type";
const char* const kColourType = "color property has unknown type";
const char* const kNoPosition = "no vertex position properties";
const char* const kInvalidVertex = "invalid vertex record";
const char* const kBadCount = "invalid element count";
const char* const kBadOrder = "unsupported PLY element order (vertex and face elements must come first)";
const char* const kVertexType = "vertex property has unknown type";
const char* const kTruncated = "PLY file is truncated";
const char* const kNonFinite = "PLY file holds a coordinate that is not a finite number";

// Recognised vertex properties, in slot order.
enum VertexSlot
{
    SlotX, SlotY, SlotZ, SlotNX, SlotNY, SlotNZ, SlotRed, SlotGreen, SlotBlue, SlotAlpha, SlotCount
};
const char* const kSlotNames[SlotCount] = {"x", "y", "z", "nx", "ny", "nz", "red", "green", "blue", "alpha"};

// Scalar types, each with its two names in PLY headers.
enum class ScalarType
{
    Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64, Unknown
};

ScalarType ScalarTypeOf(const std::string& sType)
{
    static const struct
    {
        const char* pName;
        const char* pSizedName;
        ScalarType eType;
    } kTypes[] = {{"char", "int8", ScalarType::Int8},       {"uchar", "uint8", ScalarType::UInt8},
                  {"short", "int16", ScalarType::Int16},    {"ushort", "uint16", ScalarType::UInt16},
                  {"int", "int32", ScalarType::Int32},      {"uint", "uint32", ScalarType::UInt32},
                  {"float", "float32", ScalarType::Float32}, {"double", "float64", ScalarType::Float64}};
    for (const auto& t : kTypes) {
        if (sType == t.pName || sType == t.pSizedName) {
            return t.eType;
        }
    }
    return ScalarType::Unknown;
}

// Byte size of a scalar type; 0 for a type PLY does not define.
unsigned ScalarTypeSize(ScalarType eType)
{
    switch (eType) {
    case ScalarType::Int8:
    case ScalarType::UInt8:
        return 1;
    case ScalarType::Int16:
    case ScalarType::UInt16:
        return 2;
    case ScalarType::Int32:
    case ScalarType::UInt32:
    case ScalarType::Float32:
        return 4;
    case ScalarType::Float64:
        return 8;
    default:
        return 0;
    }
}

unsigned ScalarTypeSize(const std::string& sType)
{
    return ScalarTypeSize(ScalarTypeOf(sType));
}

bool IsFloatType(ScalarType eType)
{
    return eType == ScalarType::Float32 || eType == ScalarType::Float64;
}

// Integer types (lists count and index with them; a float count has no meaning).
bool IsIntegerType(ScalarType eType)
{
    return eType != ScalarType::Unknown && !IsFloatType(eType);
}

bool IsIntegerType(const std::string& sType)
{
    return IsIntegerType(ScalarTypeOf(sType));
}

// Types of a face's vertex-index list: any integer type, in either spelling.
bool PLYListTypeKnown(const std::string& sType)
{
    return IsIntegerType(sType);
}

bool IsSignedType(ScalarType eType)
{
    return eType == ScalarType::Int8 || eType == ScalarType::Int16 || eType == ScalarType::Int32;
}

// The largest value of an integer type.
double IntegerTypeMax(ScalarType eType)
{
    switch (eType) {
    case ScalarType::Int8:
        return 127.0;
    case ScalarType::UInt8:
        return 255.0;
    case ScalarType::Int16:
        return 32767.0;
    case ScalarType::UInt16:
        return 65535.0;
    case ScalarType::Int32:
        return 2147483647.0;
    default:
        return 4294967295.0;
    }
}

float ByteToUnit(unsigned nValue)
{
    return static_cast<float>(nValue % 256u) / 255.0f;
}

struct Property
{
    std::string sName;
    bool bList = false;
    std::string sType;       // scalar type, or the item type of a list
    std::string sCountType;  // lists only
};

struct Element
{
    std::string sName;
    int64_t nCount = 0;
    std::vector<Property> vProperties;
};

// Header words: runs of spaces and tabs separate, so that leading, trailing
// and repeated blanks (and the carriage return of a CR LF line end) make no
// words; a blank line has none.
void SplitHeaderWords(const std::string& sLine, std::vector<std::string>& vWords)
{
    vWords.clear();
    size_t i = 0;
    const size_t n = sLine.size();
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    while (i < n) {
        while (i < n && isBlank(sLine[i])) {
            ++i;
        }
        const size_t nStart = i;
        while (i < n && !isBlank(sLine[i])) {
            ++i;
        }
        if (i > nStart) {
            vWords.emplace_back(sLine, nStart, i - nStart);
        }
    }
}

// Body words: runs of white space separate, so leading, trailing and repeated
// blanks (and the carriage return of a CR LF line end) make no words.
void SplitBodyWords(const char* pLine, std::vector<const char*>& vWords, std::string& sStorage)
{
    sStorage.assign(pLine);
    vWords.clear();
    char* p = &sStorage[0];
    while (*p != '\0') {
        while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\v' || *p == '\f') {
            *p++ = '\0';
        }
        if (*p == '\0') {
            break;
        }
        vWords.push_back(p);
        while (*p != '\0' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\v' && *p != '\f') {
            ++p;
        }
    }
}

// One line without its line feed; false at the end of the file.
bool ReadLine(FILE* pFile, std::string& sLine)
{
    sLine.clear();
    int c = getc_unlocked(pFile);
    if (c == EOF) {
        return false;
    }
    while (c != EOF && c != '\n') {
        sLine.push_back(static_cast<char>(c));
        c = getc_unlocked(pFile);
    }
    return true;
}

uint64_t ReadUnsignedLE(const unsigned char* p, unsigned nSize)
{
    uint64_t n = 0;
    for (unsigned i = 0; i < nSize; ++i) {
        n |= static_cast<uint64_t>(p[i]) << (8 * i);
    }
    return n;
}

float ReadFloat32LE(const unsigned char* p)
{
    const uint32_t nBits = static_cast<uint32_t>(ReadUnsignedLE(p, 4));
    float f;
    std::memcpy(&f, &nBits, sizeof(f));
    return f;
}

double ReadFloat64LE(const unsigned char* p)
{
    const uint64_t nBits = ReadUnsignedLE(p, 8);
    double d;
    std::memcpy(&d, &nBits, sizeof(d));
    return d;
}

// A little-endian integer of the type (signed types sign-extended).
int64_t ReadIntegerLE(const unsigned char* p, ScalarType eType)
{
    const unsigned nSize = ScalarTypeSize(eType);
    const uint64_t n = ReadUnsignedLE(p, nSize);
    if (IsSignedType(eType) && nSize < 8 && (n >> (8 * nSize - 1)) != 0) {
        return static_cast<int64_t>(n) - (int64_t(1) << (8 * nSize));
    }
    return static_cast<int64_t>(n);
}

// A little-endian value of the type, as a double.
double ReadScalarLE(const unsigned char* p, ScalarType eType)
{
    switch (eType) {
    case ScalarType::Int8:
        return static_cast<int8_t>(p[0]);
    case ScalarType::UInt8:
        return p[0];
    case ScalarType::Int16:
        return static_cast<int16_t>(ReadUnsignedLE(p, 2));
    case ScalarType::UInt16:
        return static_cast<double>(ReadUnsignedLE(p, 2));
    case ScalarType::Int32:
        return static_cast<int32_t>(ReadUnsignedLE(p, 4));
    case ScalarType::UInt32:
        return static_cast<double>(ReadUnsignedLE(p, 4));
    case ScalarType::Float32:
        return ReadFloat32LE(p);
    case ScalarType::Float64:
        return ReadFloat64LE(p);
    default:
        return 0.0;
    }
}

// A colour component: bytes are scaled from 0..255, other integers from 0 to
// their type's largest value (clamped to 0..1), floats taken as they are (one
// that is not finite counts as full).
float ColourComponent(double dValue, ScalarType eType)
{
    if (eType == ScalarType::UInt8) {
        return ByteToUnit(static_cast<unsigned>(dValue));
    }
    if (IsIntegerType(eType)) {
        return static_cast<float>(std::min(1.0, std::max(0.0, dValue / IntegerTypeMax(eType))));
    }
    const float f = static_cast<float>(dValue);
    return std::isfinite(f) ? f : 1.0f;
}

bool IsFinite(const Wm4::Vector3f& v)
{
    return std::isfinite(v[0]) && std::isfinite(v[1]) && std::isfinite(v[2]);
}

// True when every index is a vertex of the mesh and none repeats.
bool IsValidFace(const VFTriangleMesh& mesh, const std::vector<unsigned>& vIndices)
{
    for (unsigned v : vIndices) {
        if (!mesh.IsVertex(v)) {
            return false;
        }
    }
    if (vIndices.size() <= 16) {
        for (size_t i = 0; i < vIndices.size(); ++i) {
            for (size_t j = i + 1; j < vIndices.size(); ++j) {
                if (vIndices[i] == vIndices[j]) {
                    return false;
                }
            }
        }
        return true;
    }
    std::vector<unsigned> vSorted(vIndices);
    std::sort(vSorted.begin(), vSorted.end());
    return std::adjacent_find(vSorted.begin(), vSorted.end()) == vSorted.end();
}

// The header as read.
struct Header
{
    bool bAscii = false;
    bool bBinary = false;
    std::vector<Element> vElements;
    int nVertexElement = -1;
    int nFaceElement = -1;
    bool bDuplicateElement = false;
    // Property index within the vertex element per slot, -1 when not declared.
    int slots[SlotCount] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // Every declared position, normal and colour property has a type of the format.
    bool bPositionsKnown = true;
    bool bNormalsKnown = true;
    bool bColoursKnown = true;
    // Type of each declared slot (ScalarType::Unknown when not declared).
    ScalarType slotTypes[SlotCount] = {ScalarType::Unknown, ScalarType::Unknown, ScalarType::Unknown,
                                       ScalarType::Unknown, ScalarType::Unknown, ScalarType::Unknown,
                                       ScalarType::Unknown, ScalarType::Unknown, ScalarType::Unknown,
                                       ScalarType::Unknown};
    // Property index of the vertex-index list in the face element, -1 when none is usable.
    int nIndexList = -1;
    // Property index of the texture-coordinate list in the face element, -1 when absent.
    int nTexCoordList = -1;

    int64_t VertexCount() const { return nVertexElement >= 0 ? vElements[nVertexElement].nCount : 0; }
    int64_t FaceCount() const { return nFaceElement >= 0 ? vElements[nFaceElement].nCount : 0; }
    bool Has(VertexSlot s) const { return slots[s] >= 0; }

    void ApplyLine(const std::vector<std::string>& vWords);
};

void Header::ApplyLine(const std::vector<std::string>& vWords)
{
    const std::string& sFirst = vWords[0];
    if (sFirst == "format" && vWords.size() >= 2) {
        if (vWords[1] == "ascii") {
            bAscii = true;
        } else if (vWords[1] == "binary_little_endian") {
            bBinary = true;
        }
    } else if (sFirst == "element" && vWords.size() >= 3) {
        Element element;
        element.sName = vWords[1];
        element.nCount = detail::ParseInteger(vWords[2].c_str());
        vElements.push_back(element);
        const int nIndex = static_cast<int>(vElements.size()) - 1;
        if (element.sName == "vertex") {
            bDuplicateElement = bDuplicateElement || nVertexElement >= 0;
            nVertexElement = nIndex;
        } else if (element.sName == "face") {
            bDuplicateElement = bDuplicateElement || nFaceElement >= 0;
            nFaceElement = nIndex;
        }
    } else if (sFirst == "property" && !vElements.empty()) {
        Element& element = vElements.back();
        const int nIndex = static_cast<int>(element.vProperties.size());
        Property prop;
        if (vWords.size() >= 5 && vWords[1] == "list") {
            prop.bList = true;
            prop.sCountType = vWords[2];
            prop.sType = vWords[3];
            prop.sName = vWords[4];
        } else if (vWords.size() >= 3) {
            prop.sType = vWords[1];
            prop.sName = vWords[2];
        } else {
            return;
        }
        element.vProperties.push_back(prop);
        const bool bInVertex = static_cast<int>(vElements.size()) - 1 == nVertexElement;
        const bool bInFace = static_cast<int>(vElements.size()) - 1 == nFaceElement;
        if (bInVertex && !prop.bList && vWords.size() == 3) {
            for (int s = 0; s < SlotCount; ++s) {
                if (prop.sName != kSlotNames[s]) {
                    continue;
                }
                slots[s] = nIndex;
                const ScalarType eType = ScalarTypeOf(prop.sType);
                slotTypes[s] = eType;
                const bool bKnown = eType != ScalarType::Unknown;
                if (s <= SlotZ) {
                    bPositionsKnown = bPositionsKnown && bKnown;
                } else if (s <= SlotNZ) {
                    bNormalsKnown = bNormalsKnown && bKnown;
                } else {
                    bColoursKnown = bColoursKnown && bKnown;
                }
            }
        } else if (bInFace && prop.bList && vWords.size() == 5) {
            if (prop.sName == "vertex_indices" || prop.sName == "vertex_index") {
                if (PLYListTypeKnown(prop.sCountType) && PLYListTypeKnown(prop.sType)) {
                    nIndexList = nIndex;
                }
            } else if (prop.sName == "texcoord") {
                if (IsIntegerType(prop.sCountType) && IsFloatType(ScalarTypeOf(prop.sType))) {
                    nTexCoordList = nIndex;
                }
            }
        }
    }
}

class PLYReader
{
public:
    PLYReader(FILE* pFile, VFTriangleMesh& mesh, MeshPolygons* pPolygons, ProgressMonitor* pProgress,
              std::string& sError)
        : m_pFile(pFile), m_Mesh(mesh), m_pPolygons(pPolygons), m_pProgress(pProgress), m_sError(sError)
    {
    }

    bool Read();
    // What a successful read left out (faces of a truncated file).
    const std::vector<std::string>& Warnings() const { return m_vWarnings; }

private:
    bool Fail(const std::string& sText)
    {
        m_sError = sText;
        return false;
    }
    // The vertex records end before the declared count: the faces, which
    // follow them, are not in the file, and no surface is made.
    bool FailVertexTruncated(uint64_t nRead)
    {
        return Fail(std::string(kTruncated) + ": read " + std::to_string(nRead) + " of " +
                    std::to_string(m_Header.VertexCount()) + " vertices, and none of its " +
                    std::to_string(m_Header.FaceCount()) + " faces");
    }
    // The file holds nRead of the declared records of an element ("vertices"
    // or "faces"): those are kept.
    void WarnTruncated(const char* pElements, uint64_t nRead, int64_t nDeclared)
    {
        m_vWarnings.push_back(std::string(kTruncated) + ": read " + std::to_string(nRead) + " of " +
                              std::to_string(nDeclared) + " " + pElements);
    }
    // Face record nRead claims a negative number of list items: the records
    // after it cannot be placed, the faces before are kept.
    void WarnDamagedFace(uint64_t nRead)
    {
        m_vWarnings.push_back("PLY face record " + std::to_string(nRead) +
                              " has a negative list count: read " + std::to_string(nRead) + " of " +
                              std::to_string(m_Header.FaceCount()) + " faces");
    }
    bool ReadHeader();
    bool CheckHeader();
    // The declared vertex and face records, each at its smallest, fit in the
    // bytes after the header; otherwise the header is refused with its counts
    // (unless not one vertex record fits: then the file is merely truncated).
    bool CheckCapacity();
    bool ReadAsciiBody();
    bool ReadBinaryBody();
    // Appends the face (fans; with bPolygon a polygon record for more than
    // three corners); false when it is not valid.
    bool AddFace(const std::vector<unsigned>& vIndices, bool bPolygon);
    // Progress is the file position, so that it runs up to the range (the file size).
    uint64_t BytesRead() const { return detail::FilePosition(m_pFile); }

    FILE* m_pFile;
    VFTriangleMesh& m_Mesh;
    MeshPolygons* m_pPolygons;
    ProgressMonitor* m_pProgress;
    std::string& m_sError;
    std::vector<std::string> m_vWarnings;
    Header m_Header;
    uint64_t m_nBodyStart = 0;
    unsigned m_nVertices = 0;
    unsigned m_nFaces = 0;
    // Face records left out: fewer than three corners, a repeated corner or
    // a vertex the file does not have.
    unsigned m_nDroppedFaces = 0;
};

bool PLYReader::Read()
{
    if (!ReadHeader() || !CheckHeader()) {
        return false;
    }
    m_nBodyStart = detail::FilePosition(m_pFile);
    if (!CheckCapacity()) {
        return false;
    }
    if (!(m_Header.bAscii ? ReadAsciiBody() : ReadBinaryBody())) {
        return false;
    }
    if (m_nDroppedFaces > 0) {
        m_vWarnings.push_back("Left out " + std::to_string(m_nDroppedFaces) + " of " +
                              std::to_string(m_Header.FaceCount()) +
                              " PLY faces that have fewer than three corners, repeat a corner or name a vertex the"
                              " file does not have");
    }
    return true;
}

bool PLYReader::ReadHeader()
{
    std::string sLine;
    std::vector<std::string> vWords;
    while (true) {
        if (!ReadLine(m_pFile, sLine)) {
            return Fail(kNoEndHeader);
        }
        SplitHeaderWords(sLine, vWords);
        if (vWords.empty()) {
            continue;
        }
        if (vWords[0] == "end_header") {
            return true;
        }
        m_Header.ApplyLine(vWords);
    }
}

bool PLYReader::CheckHeader()
{
    const Header& h = m_Header;
    if (!h.bAscii && !h.bBinary) {
        return Fail(kUnknownFormat);
    }
    if (h.nIndexList < 0) {
        return Fail(kFaceType);
    }
    if (!h.bPositionsKnown) {
        return Fail(kPositionType);
    }
    if (!h.bNormalsKnown) {
        return Fail(kNormalType);
    }
    if (!h.bColoursKnown) {
        return Fail(kColourType);
    }
    if (!h.Has(SlotX) || !h.Has(SlotY) || !h.Has(SlotZ)) {
        return Fail(kNoPosition);
    }
    // The body is read as the vertex records followed by the face records:
    // records of other elements before or between them cannot be placed.
    if (h.bDuplicateElement || h.nVertexElement < 0 || h.nVertexElement > h.nFaceElement) {
        return Fail(kBadOrder);
    }
    for (size_t i = 0; i < h.vElements.size(); ++i) {
        const Element& element = h.vElements[i];
        if (element.nCount < 0 || element.nCount > 0xFFFFFFFFll) {
            return Fail(kBadCount);
        }
        if (static_cast<int>(i) < h.nFaceElement && static_cast<int>(i) != h.nVertexElement && element.nCount != 0) {
            return Fail(kBadOrder);
        }
    }
    // Lists in the vertex record, and scalars whose size is unknown, would
    // leave the place of the following values unknown.
    for (const Property& prop : h.vElements[h.nVertexElement].vProperties) {
        if (prop.bList || (h.bBinary && !h.bAscii && ScalarTypeSize(prop.sType) == 0)) {
            return Fail(kVertexType);
        }
    }
    for (const Property& prop : h.vElements[h.nFaceElement].vProperties) {
        if (prop.bList && !IsIntegerType(prop.sCountType)) {
            return Fail(kFaceType);
        }
        if (h.bBinary && !h.bAscii && ScalarTypeSize(prop.sType) == 0) {
            return Fail(kFaceType);
        }
    }
    return true;
}

bool PLYReader::CheckCapacity()
{
    const Header& h = m_Header;
    // A record's smallest size: in ASCII a one-digit word and a blank or line
    // end per property, in binary the scalars' sizes with empty lists.
    auto smallestRecord = [&h](const Element& element) {
        uint64_t n = 0;
        for (const Property& prop : element.vProperties) {
            n += h.bAscii ? 2 : ScalarTypeSize(prop.bList ? prop.sCountType : prop.sType);
        }
        return n;
    };
    const uint64_t nFileSize = detail::FileSize(m_pFile);
    const uint64_t nBody = nFileSize - std::min(nFileSize, m_nBodyStart);
    // The last line of an ASCII file may lack its line end.
    const uint64_t nSlack = h.bAscii ? 1 : 0;
    const uint64_t nVertexRecord = smallestRecord(h.vElements[h.nVertexElement]);
    const uint64_t nFaceRecord = smallestRecord(h.vElements[h.nFaceElement]);
    if (h.VertexCount() > 0 && nBody + nSlack < nVertexRecord) {
        return true;  // the body reader reports the truncation
    }
    // Counts are below 2^32 and record sizes far below 2^31 for any header a
    // reader gets through, but the products are taken in long double anyway.
    const long double fNeeded = static_cast<long double>(h.VertexCount()) * nVertexRecord +
                                static_cast<long double>(h.FaceCount()) * nFaceRecord;
    if (fNeeded <= static_cast<long double>(nBody + nSlack)) {
        return true;
    }
    return Fail("PLY header declares " + std::to_string(h.VertexCount()) + " vertices and " +
                std::to_string(h.FaceCount()) + " faces, more than the " + std::to_string(nBody) +
                " bytes after it can hold");
}

bool PLYReader::AddFace(const std::vector<unsigned>& vIndices, bool bPolygon)
{
    if (!IsValidFace(m_Mesh, vIndices)) {
        return false;
    }
    const size_t n = vIndices.size();
    if (n == 3) {
        m_Mesh.AppendTriangle(vIndices[0], vIndices[1], vIndices[2]);
        return true;
    }
    const int pid = (bPolygon && m_pPolygons != nullptr) ? m_pPolygons->AddPolygon() : MeshPolygons::InvalidID;
    for (size_t k = 1; k + 1 < n; ++k) {
        const unsigned t = m_Mesh.AppendTriangle(vIndices[0], vIndices[k], vIndices[k + 1]);
        // A fan triangle the mesh refuses (it exists already) joins no polygon.
        if (pid != MeshPolygons::InvalidID && t != VFTriangleMesh::InvalidID) {
            m_pPolygons->AddTriangle(pid, t);
        }
    }
    if (pid != MeshPolygons::InvalidID) {
        m_pPolygons->SetPolygon(pid, vIndices);
    }
    return true;
}

bool PLYReader::ReadAsciiBody()
{
    const Header& h = m_Header;
    const Element& vertexElement = h.vElements[h.nVertexElement];
    const Element& faceElement = h.vElements[h.nFaceElement];
    const size_t nVertexWords = vertexElement.vProperties.size();
    const bool bNormals = h.Has(SlotNX) && h.Has(SlotNY) && h.Has(SlotNZ);
    const bool bColours = h.Has(SlotRed) && h.Has(SlotGreen) && h.Has(SlotBlue);

    std::string sLine;
    std::string sStorage;
    std::vector<const char*> vWords;
    uint64_t nLines = 0;
    for (int64_t i = 0; i < h.VertexCount();) {
        if (!ReadLine(m_pFile, sLine)) {
            // Faces cannot name vertices the file does not hold.
            return FailVertexTruncated(static_cast<uint64_t>(i));
        }
        ++nLines;
        SplitBodyWords(sLine.c_str(), vWords, sStorage);
        if (vWords.empty()) {
            continue;
        }
        ++i;
        if (vWords.size() < nVertexWords) {
            return Fail(kInvalidVertex);
        }
        auto number = [&](VertexSlot s) { return static_cast<float>(ParseNumber(vWords[h.slots[s]])); };
        auto colour = [&](VertexSlot s) {
            const ScalarType eType = h.slotTypes[s];
            const char* pWord = vWords[h.slots[s]];
            return eType == ScalarType::UInt8 ? ByteToUnit(static_cast<unsigned>(detail::ParseInteger(pWord)))
                                              : ColourComponent(ParseNumber(pWord), eType);
        };
        const Wm4::Vector3f vPosition(number(SlotX), number(SlotY), number(SlotZ));
        if (!IsFinite(vPosition)) {
            return Fail(kNonFinite);
        }
        Wm4::Vector3f vNormal(0.0f, 0.0f, 1.0f);
        if (bNormals) {
            const Wm4::Vector3f vRead(number(SlotNX), number(SlotNY), number(SlotNZ));
            if (IsFinite(vRead)) {
                vNormal = vRead;
            }
        }
        Wm4::Vector4f vColour(1.0f, 1.0f, 1.0f, 1.0f);
        if (bColours) {
            vColour = Wm4::Vector4f(colour(SlotRed), colour(SlotGreen), colour(SlotBlue), 1.0f);
        }
        const unsigned vID = m_Mesh.AppendVertex(vPosition, &vNormal);
        m_Mesh.SetVertexColor(vID, vColour);
        ++m_nVertices;
        if (nLines % 1000 == 0) {
            detail::ReportCounts(m_pProgress, m_nVertices, 0, "Parsing ascii PLY (%1 vertices, %2 faces)",
                                     BytesRead());
        }
    }

    std::vector<unsigned> vIndices;
    for (int64_t i = 0; i < h.FaceCount();) {
        if (!ReadLine(m_pFile, sLine)) {
            WarnTruncated("faces", static_cast<uint64_t>(i), h.FaceCount());
            break;
        }
        ++nLines;
        SplitBodyWords(sLine.c_str(), vWords, sStorage);
        if (vWords.empty()) {
            continue;
        }
        ++i;
        // Walk the face properties in declaration order over the words.
        size_t nWord = 0;
        bool bFound = false;
        bool bComplete = true;
        vIndices.clear();
        for (size_t p = 0; p < faceElement.vProperties.size() && bComplete; ++p) {
            const Property& prop = faceElement.vProperties[p];
            if (!prop.bList) {
                bComplete = ++nWord <= vWords.size();
                continue;
            }
            if (nWord >= vWords.size()) {
                bComplete = false;
                break;
            }
            const int64_t n = detail::ParseInteger(vWords[nWord++]);
            if (n < 0 || static_cast<uint64_t>(n) > vWords.size() - nWord) {
                bComplete = false;
                break;
            }
            if (static_cast<int>(p) == h.nIndexList) {
                for (int64_t k = 0; k < n; ++k) {
                    vIndices.push_back(detail::ToIndex(detail::ParseInteger(vWords[nWord + k])));
                }
                bFound = true;
            }
            nWord += static_cast<size_t>(n);
        }
        if (!bFound) {
            continue;
        }
        if (vIndices.size() < 3) {
            std::fprintf(stderr, "face has less than 3 vertices\n");
            ++m_nDroppedFaces;
            continue;
        }
        if (!AddFace(vIndices, true)) {
            ++m_nDroppedFaces;
            continue;
        }
        ++m_nFaces;
        if (nLines % 1000 == 0) {
            detail::ReportCounts(m_pProgress, m_nVertices, m_nFaces, "Parsing ascii PLY (%1 vertices, %2 faces)",
                                     BytesRead());
        }
    }
    return true;
}

bool PLYReader::ReadBinaryBody()
{
    const Header& h = m_Header;
    const Element& vertexElement = h.vElements[h.nVertexElement];
    const Element& faceElement = h.vElements[h.nFaceElement];
    const bool bNormals = h.Has(SlotNX) && h.Has(SlotNY) && h.Has(SlotNZ);
    const bool bColours = h.Has(SlotRed) && h.Has(SlotGreen) && h.Has(SlotBlue);
    const uint64_t nFileSize = detail::FileSize(m_pFile);

    // Offsets of the vertex properties in their record.
    std::vector<size_t> vOffsets;
    size_t nRecordSize = 0;
    for (const Property& prop : vertexElement.vProperties) {
        vOffsets.push_back(nRecordSize);
        nRecordSize += ScalarTypeSize(prop.sType);
    }
    // Only the whole records the file holds are read.
    const uint64_t nWholeRecords =
        nRecordSize == 0 ? 0 : (nFileSize - std::min(nFileSize, m_nBodyStart)) / nRecordSize;
    const uint64_t nVertexCount = std::min(static_cast<uint64_t>(h.VertexCount()), nWholeRecords);
    if (nVertexCount == 0 && h.VertexCount() > 0) {
        return FailVertexTruncated(0);
    }

    std::vector<unsigned char> vRecord(nRecordSize);
    for (uint64_t i = 0; i < nVertexCount; ++i) {
        if (std::fread(vRecord.data(), 1, nRecordSize, m_pFile) != nRecordSize) {
            return FailVertexTruncated(i);  // the file shrank while it was read
        }
        const unsigned char* pRecord = vRecord.data();
        auto value = [&](VertexSlot s) -> const unsigned char* { return pRecord + vOffsets[h.slots[s]]; };
        auto scalar = [&](VertexSlot s) { return ReadScalarLE(value(s), h.slotTypes[s]); };
        auto colour = [&](VertexSlot s) { return ColourComponent(scalar(s), h.slotTypes[s]); };
        const Wm4::Vector3f vPosition(static_cast<float>(scalar(SlotX)), static_cast<float>(scalar(SlotY)),
                                      static_cast<float>(scalar(SlotZ)));
        if (!IsFinite(vPosition)) {
            return Fail(kNonFinite);
        }
        Wm4::Vector3f vNormal(0.0f, 0.0f, 1.0f);
        if (bNormals) {
            const Wm4::Vector3f vRead(static_cast<float>(scalar(SlotNX)), static_cast<float>(scalar(SlotNY)),
                                      static_cast<float>(scalar(SlotNZ)));
            if (IsFinite(vRead)) {
                vNormal = vRead;
            }
        }
        Wm4::Vector4f vColour(1.0f, 1.0f, 1.0f, 1.0f);
        if (bColours) {
            const float fAlpha = h.Has(SlotAlpha) ? colour(SlotAlpha) : 1.0f;
            vColour = Wm4::Vector4f(colour(SlotRed), colour(SlotGreen), colour(SlotBlue), fAlpha);
        }
        const unsigned vID = m_Mesh.AppendVertex(vPosition, &vNormal);
        m_Mesh.SetVertexColor(vID, vColour);
        ++m_nVertices;
        if (i % 1000 == 0) {
            detail::ReportCounts(m_pProgress, m_nVertices, 0, "Parsing binary PLY (%1 vertices, %2 faces)",
                                     BytesRead());
        }
    }
    if (nVertexCount < static_cast<uint64_t>(h.VertexCount())) {
        return FailVertexTruncated(nVertexCount);
    }

    std::vector<unsigned> vIndices;
    std::vector<unsigned char> vBytes;
    uint64_t nPos = m_nBodyStart + nVertexCount * nRecordSize;
    // Reads n bytes into vBytes, checked against the file size before the
    // buffer is sized for them.
    auto readBytes = [&](uint64_t n) -> bool {
        if (n > nFileSize - std::min(nFileSize, nPos)) {
            return false;
        }
        vBytes.resize(static_cast<size_t>(n));
        if (n != 0 && std::fread(vBytes.data(), 1, static_cast<size_t>(n), m_pFile) != n) {
            return false;
        }
        nPos += n;
        return true;
    };
    const uint64_t nFaceCount = static_cast<uint64_t>(h.FaceCount());
    for (uint64_t i = 0; i < nFaceCount; ++i) {
        vIndices.clear();
        int64_t nTexValues = -1;
        for (size_t p = 0; p < faceElement.vProperties.size(); ++p) {
            const Property& prop = faceElement.vProperties[p];
            const unsigned nItemSize = ScalarTypeSize(prop.sType);
            if (!prop.bList) {
                if (!readBytes(nItemSize)) {
                    WarnTruncated("faces", i, h.FaceCount());
                    return true;
                }
                continue;
            }
            const ScalarType eCountType = ScalarTypeOf(prop.sCountType);
            if (!readBytes(ScalarTypeSize(eCountType))) {
                WarnTruncated("faces", i, h.FaceCount());
                return true;
            }
            const int64_t nCount = ReadIntegerLE(vBytes.data(), eCountType);
            if (nCount < 0) {
                WarnDamagedFace(i);
                return true;
            }
            const uint64_t n = static_cast<uint64_t>(nCount);
            if (!readBytes(n * nItemSize)) {
                WarnTruncated("faces", i, h.FaceCount());
                return true;
            }
            if (static_cast<int>(p) == h.nIndexList) {
                // A negative index names no vertex: the face is skipped.
                const ScalarType eIndexType = ScalarTypeOf(prop.sType);
                vIndices.resize(static_cast<size_t>(n));
                for (uint64_t k = 0; k < n; ++k) {
                    vIndices[k] = detail::ToIndex(ReadIntegerLE(vBytes.data() + k * nItemSize, eIndexType));
                }
            } else if (static_cast<int>(p) == h.nTexCoordList) {
                nTexValues = static_cast<int64_t>(n);
            }
        }
        if (vIndices.size() < 3) {
            std::fprintf(stderr, "face has less than 3 vertices\n");
            ++m_nDroppedFaces;
            continue;
        }
        if (nTexValues >= 0 && static_cast<uint64_t>(nTexValues) != 2 * vIndices.size()) {
            std::fprintf(stderr, "face %llu has %lld texture coordinate values for %zu corners\n",
                         static_cast<unsigned long long>(i), static_cast<long long>(nTexValues), vIndices.size());
            ++m_nDroppedFaces;
            continue;
        }
        if (!AddFace(vIndices, false)) {
            ++m_nDroppedFaces;
            continue;
        }
        ++m_nFaces;
        if (i % 1000 == 0) {
            detail::ReportCounts(m_pProgress, m_nVertices, m_nFaces, "Parsing binary PLY (%1 vertices, %2 faces)",
                                     BytesRead());
        }
    }
    return true;
}

}  // namespace

bool MeshFileReader::Read_PLY()
{
    try {
        MeshReadResult result;
        result.surface = std::make_shared<GSurface>();
        m_vResults.push_back(result);
        VFTriangleMesh& mesh = *result.surface->GetMesh();
        mesh.Clear(false);

        FilePtr pFile = detail::OpenInputFile(m_sPath, m_sError);
        detail::ReportRange(m_pProgress, pFile.get());
        if (!pFile) {
            return false;
        }
        detail::ReportText(m_pProgress, "Parsing PLY");
        PLYReader reader(pFile.get(), mesh, result.surface->GetPolygons(), m_pProgress, m_sError);
        if (!reader.Read()) {
            return false;
        }
        for (const std::string& sWarning : reader.Warnings()) {
            AddWarning(sWarning);
        }
        return true;
    } catch (const std::bad_alloc&) {
        m_sError = "Not enough memory to read the PLY file";
    } catch (const std::exception& e) {
        m_sError = std::string("Error reading PLY file: ") + e.what();
    }
    return false;
}

}  // namespace xgm

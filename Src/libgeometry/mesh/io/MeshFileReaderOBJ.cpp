// The Wavefront OBJ reader and its MTL material files.
//
// The OBJ text is read line by line into a ParsedMesh (vertices with optional
// colours, normals, texture coordinates, faces of any corner count, groups,
// material libraries and material selection, plus the "# fc_gid <n>" tag that
// carries face-group numbers through our own writer) and then built into one
// surface per object. All other commands are skipped. Lines and tokens of any
// length are read whole (they cost memory in proportion to the file's bytes);
// a face corner's fields are integers and are cut to 63 characters.
//
// Names inside the file (material libraries, texture maps) are outside input:
// one that leaves the OBJ's folder (an absolute path, or ".." above it) is
// refused with a warning, and only regular files are opened (a pipe, a device
// or a folder is refused with a warning that says which it is).

#include "mesh/io/MeshFileReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/RegularFile.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/detail/MeshFileReaderCommon.h"
#include "mesh/io/OBJParse.h"
#include "mesh/io/ParsedMesh.h"
#include "platform/DebugOutput.h"

namespace xgm {

namespace {

using detail::FilePtr;

// A field of a face corner holds at most kFieldChars characters (an index
// needs at most 20).
const size_t kFieldChars = 63;

const uint32_t kInvalid = ParsedMesh::InvalidIndex;

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Skips white space; at the end of the line returns null and leaves the token
// as it was; otherwise copies the token into sToken and returns the position
// after it.
const char* NextToken(const char* pPos, std::string& sToken)
{
    if (pPos == nullptr) {
        return nullptr;
    }
    while (*pPos != '\0' && IsSpace(*pPos)) {
        ++pPos;
    }
    if (*pPos == '\0') {
        return nullptr;
    }
    const char* pStart = pPos;
    while (*pPos != '\0' && !IsSpace(*pPos)) {
        ++pPos;
    }
    sToken.assign(pStart, static_cast<size_t>(pPos - pStart));
    return pPos;
}

std::string TrimSpaces(const std::string& s)
{
    size_t nStart = 0;
    size_t nEnd = s.size();
    while (nStart < nEnd && IsSpace(s[nStart])) {
        ++nStart;
    }
    while (nEnd > nStart && IsSpace(s[nEnd - 1])) {
        --nEnd;
    }
    return s.substr(nStart, nEnd - nStart);
}

std::string StripQuotes(const std::string& s)
{
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

// Reads up to the next line feed (not stored); false when nothing is left.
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

// A line that ends in a backslash goes on in the next one: the backslash
// (with any blanks and carriage return after it) becomes a space and true is
// returned. Comment lines never go on.
bool ContinuesOnNextLine(std::string& sLine)
{
    size_t nEnd = sLine.size();
    while (nEnd > 0 && IsSpace(sLine[nEnd - 1])) {
        --nEnd;
    }
    if (nEnd == 0 || sLine[nEnd - 1] != '\\') {
        return false;
    }
    const size_t nFirst = sLine.find_first_not_of(" \t\r\v\f");
    if (nFirst != std::string::npos && sLine[nFirst] == '#') {
        return false;
    }
    sLine.resize(nEnd);
    sLine.back() = ' ';
    return true;
}

// A number of the file as single precision, as it is stored: values beyond
// the float range become infinite and count as not finite, like NaN.
float ToStoredFloat(double dValue)
{
    return static_cast<float>(dValue);
}

// Reads the numbers after the command token, as stored floats; missing
// numbers stay as given. Returns how many were present.
int ReadNumbers(const char* pPos, std::string& sToken, float* pValues, int nMax)
{
    int n = 0;
    while (n < nMax) {
        pPos = NextToken(pPos, sToken);
        if (pPos == nullptr) {
            break;
        }
        pValues[n++] = ToStoredFloat(ParseNumber(sToken.c_str()));
    }
    return n;
}

bool AllFinite(const float* pValues, int n)
{
    for (int i = 0; i < n; ++i) {
        if (!std::isfinite(pValues[i])) {
            return false;
        }
    }
    return true;
}

// True when every index is below nVertexCount and none occurs twice.
bool IsValidFace(const std::vector<uint32_t>& vVertices, size_t nVertexCount)
{
    for (uint32_t v : vVertices) {
        if (v >= nVertexCount) {
            return false;
        }
    }
    if (vVertices.size() <= 16) {
        for (size_t i = 0; i < vVertices.size(); ++i) {
            for (size_t j = i + 1; j < vVertices.size(); ++j) {
                if (vVertices[i] == vVertices[j]) {
                    return false;
                }
            }
        }
        return true;
    }
    // Long corner lists (a line may hold thousands) are checked by sorting.
    std::vector<uint32_t> vSorted(vVertices);
    std::sort(vSorted.begin(), vSorted.end());
    return std::adjacent_find(vSorted.begin(), vSorted.end()) == vSorted.end();
}

// A vertex, texture or normal field: negative values count back from the
// records read so far, positive ones are 1-based; 0 and anything out of range
// give kInvalid.
uint32_t ResolveIndex(const char* pField, size_t nCount)
{
    const int64_t i = detail::ParseInteger(pField);
    if (i < 0) {
        return detail::ToIndex(static_cast<int64_t>(nCount) + i);
    }
    return detail::ToIndex(i - 1);
}

// Splits a face corner at '/' into up to three fields of at most kFieldChars
// characters each and returns the number of fields ('/' count + 1).
int SplitCorner(const char* pCorner, char fields[3][kFieldChars + 1])
{
    int nFields = 1;
    size_t nLength[3] = {0, 0, 0};
    for (const char* p = pCorner; *p != '\0'; ++p) {
        if (*p == '/') {
            ++nFields;
            continue;
        }
        const int k = nFields - 1;
        if (k < 3 && nLength[k] < kFieldChars) {
            fields[k][nLength[k]++] = *p;
        }
    }
    for (int k = 0; k < 3; ++k) {
        fields[k][nLength[k]] = '\0';
    }
    return nFields;
}

const char* const kNonFinite = "OBJ file holds a coordinate that is not a finite number";

// The state of one OBJ read.
class OBJParser
{
public:
    OBJParser(ParsedMesh& mesh, const std::string& sOBJPath, std::string& sError, MaterialSet& materials,
              bool bGroupsAsFaceGroups)
        : m_Mesh(mesh), m_sOBJFolder(detail::FolderOf(sOBJPath)), m_sError(sError), m_Materials(materials),
          m_bGroupsAsFaceGroups(bGroupsAsFaceGroups)
    {
        m_Mesh.objects.emplace_back(new ParsedObject());
        m_pCurrent = m_Mesh.objects.back().get();
        m_mapObjects.emplace(std::string(), m_pCurrent);
        for (const std::shared_ptr<Material>& pMaterial : m_Materials.GetMaterials()) {
            m_mapMaterials.emplace(pMaterial->GetName(), pMaterial);
        }
    }

    unsigned VertexLines() const { return m_nVertexLines; }
    unsigned FaceLines() const { return m_nFaceLines; }
    // Face lines left out: fewer than two corners, a repeated corner, or a
    // vertex the file does not have.
    unsigned DroppedFaces() const { return m_nDroppedFaces; }
    bool Failed() const { return m_bFailed; }
    // What the read left out (refused or missing material files and textures).
    const std::vector<std::string>& Warnings() const { return m_vWarnings; }

    // One line without its line feed; false when it was a rejected face (such
    // lines give no progress report).
    bool ParseLine(const char* pLine);

    bool ReadMTL(const std::string& sName);

private:
    const char* Token() const { return m_sToken.c_str(); }
    void ReadMaterialLine(const std::string& sWord, const std::string& sRest, std::shared_ptr<Material>& pCurrent);
    bool ParseFace(const char* pPos);
    void ParseVertex(const char* pPos, char cSecond, const char* pLine);
    void ParseGroup(const char* pPos);
    void ParseMaterialLibrary(const char* pPos);
    void ParseUseMaterial(const char* pPos);
    void ParseComment(const char* pPos);

    ParsedMesh& m_Mesh;
    std::string m_sOBJFolder;
    std::string& m_sError;
    MaterialSet& m_Materials;
    bool m_bGroupsAsFaceGroups;
    std::string m_sToken;
    std::vector<std::string> m_vWarnings;
    ParsedObject* m_pCurrent = nullptr;
    // First object of each name, for the group lookup.
    std::unordered_map<std::string, ParsedObject*> m_mapObjects;
    // The materials by name (the first of each name), so that material
    // libraries and face runs cost the same however many materials there are.
    std::unordered_map<std::string, std::shared_ptr<Material>> m_mapMaterials;
    // The material libraries read, by path: each is read once however often
    // the file names it.
    std::unordered_set<std::string> m_setLibraries;
    int32_t m_nMaterialID = -1;
    int32_t m_nGroupID = 0;
    int32_t m_nNextGroupID = 0;
    unsigned m_nVertexLines = 0;
    unsigned m_nFaceLines = 0;
    unsigned m_nDroppedFaces = 0;
    bool m_bFailed = false;
    // A vertex or face line without its comment.
    std::string m_sUncommented;
    // Scratch of ParseFace.
    std::vector<uint32_t> m_vVertices;
    std::vector<uint32_t> m_vNormals;
    std::vector<uint32_t> m_vTexCoords;
};

bool OBJParser::ParseLine(const char* pLine)
{
    const char* pPos = NextToken(pLine, m_sToken);
    if (pPos == nullptr) {
        return true;
    }
    const char cFirst = Token()[0];
    const char cSecond = Token()[1];
    // On a vertex or face line a '#' starts a comment that runs to the end of
    // the line ("f 1 2 3 # top"); names (groups, materials) keep theirs.
    if ((cFirst == 'v' || cFirst == 'f') && std::strchr(pPos, '#') != nullptr) {
        m_sUncommented.assign(pPos, std::strchr(pPos, '#'));
        pPos = m_sUncommented.c_str();
    }
    switch (cFirst) {
    case '#':
        ParseComment(pPos);
        return true;
    case 'f':
        return ParseFace(pPos);
    case 'g':
        ParseGroup(pPos);
        return true;
    case 'm':
        ParseMaterialLibrary(pPos);
        return true;
    case 'u':
        ParseUseMaterial(pPos);
        return true;
    case 'v':
        ParseVertex(pPos, cSecond, pLine);
        return true;
    default:
        return true;
    }
}

void OBJParser::ParseComment(const char* pPos)
{
    pPos = NextToken(pPos, m_sToken);
    if (pPos == nullptr || m_sToken != "fc_gid") {
        return;
    }
    if (NextToken(pPos, m_sToken) != nullptr) {
        const int64_t n = detail::ParseInteger(Token());
        m_nGroupID = static_cast<int32_t>(std::max<int64_t>(INT32_MIN, std::min<int64_t>(INT32_MAX, n)));
    }
}

void OBJParser::ParseGroup(const char* pPos)
{
    // A "g" line without a name names no group: nothing changes.
    if (NextToken(pPos, m_sToken) == nullptr) {
        return;
    }
    const std::string sName(m_sToken);
    ParsedObject* pObject = nullptr;
    const auto it = m_mapObjects.find(sName);
    if (it != m_mapObjects.end()) {
        pObject = it->second;
    } else {
        m_Mesh.objects.emplace_back(new ParsedObject());
        pObject = m_Mesh.objects.back().get();
        pObject->name = sName;
        pObject->groupId = m_nNextGroupID++;
        m_mapObjects.emplace(sName, pObject);
    }
    m_nGroupID = pObject->groupId;
    if (!m_bGroupsAsFaceGroups) {
        m_pCurrent = pObject;
    }
}

void OBJParser::ParseMaterialLibrary(const char* pPos)
{
    while (*pPos != '\0' && IsSpace(*pPos)) {
        ++pPos;
    }
    if (*pPos == '\0') {
        return;  // no name
    }
    std::string sName(pPos);
    if (sName[0] == '"') {
        // The token starting with the quote: when it does not end with one,
        // the name runs through the next quote on the line.
        size_t nTokenEnd = 0;
        while (nTokenEnd < sName.size() && !IsSpace(sName[nTokenEnd])) {
            ++nTokenEnd;
        }
        if (nTokenEnd < 2 || sName[nTokenEnd - 1] != '"') {
            const size_t nQuote = sName.find('"', nTokenEnd);
            if (nQuote != std::string::npos) {
                sName = sName.substr(0, nQuote + 1);
            }
        }
    }
    // Trailing white space is never part of a file name here.
    while (!sName.empty() && IsSpace(sName.back())) {
        sName.pop_back();
    }
    ReadMTL(StripQuotes(sName));
}

void OBJParser::ParseUseMaterial(const char* pPos)
{
    // A selection line without a name selects nothing: the material stays.
    if (NextToken(pPos, m_sToken) == nullptr) {
        return;
    }
    const auto it = m_mapMaterials.find(Token());
    if (it != m_mapMaterials.end()) {
        m_nMaterialID = it->second->GetID();
    } else {
        DebugPrintf("Failed to find material %s\n", Token());
        m_nMaterialID = -1;
    }
}

void OBJParser::ParseVertex(const char* pPos, char cSecond, const char* pLine)
{
    ++m_nVertexLines;
    // Missing numbers read as 0 so that every vertex line keeps its index.
    float values[6] = {0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
    if (cSecond == '\0') {
        const int n = ReadNumbers(pPos, m_sToken, values, 6);
        // Faces name vertices by their place in the file, so a vertex cannot
        // be left out: the read fails.
        if (!AllFinite(values, 3)) {
            m_sError = kNonFinite;
            m_bFailed = true;
            return;
        }
        ParsedVertex vertex;
        vertex.position = Wm4::Vector3f(values[0], values[1], values[2]);
        if (n == 6 && AllFinite(values + 3, 3)) {
            vertex.colour = Wm4::Vector4f(values[3], values[4], values[5], 1.0f);
        }
        m_Mesh.vertices.push_back(vertex);
    } else if (cSecond == 'n') {
        ReadNumbers(pPos, m_sToken, values, 3);
        Wm4::Vector3f vNormal(0.0f, 0.0f, 0.0f);
        if (AllFinite(values, 3)) {
            const double x = values[0];
            const double y = values[1];
            const double z = values[2];
            const double dLength = std::sqrt(x * x + y * y + z * z);
            if (dLength > 1e-6 && std::isfinite(dLength)) {
                vNormal = Wm4::Vector3f(static_cast<float>(x / dLength), static_cast<float>(y / dLength),
                                        static_cast<float>(z / dLength));
            }
        }
        m_Mesh.normals.push_back(vNormal);
    } else if (cSecond == 't') {
        ReadNumbers(pPos, m_sToken, values, 2);
        const float u = std::isfinite(values[0]) ? values[0] : 0.0f;
        const float v = std::isfinite(values[1]) ? values[1] : 0.0f;
        m_Mesh.texcoords.push_back(Wm4::Vector3f(u, v, 0.0f));
    } else {
        std::fprintf(stderr, "Got unknown OBJ command %s\n", pLine);
    }
}

bool OBJParser::ParseFace(const char* pPos)
{
    ++m_nFaceLines;
    m_vVertices.clear();
    m_vNormals.clear();
    m_vTexCoords.clear();
    char fields[3][kFieldChars + 1];
    while ((pPos = NextToken(pPos, m_sToken)) != nullptr) {
        const int nFields = SplitCorner(Token(), fields);
        // Vertices, like texture coordinates and normals, may be named
        // relative to the end of what was read so far (f -3 -2 -1).
        const uint32_t nVertex = ResolveIndex(fields[0], m_Mesh.vertices.size());
        uint32_t nNormal = kInvalid;
        uint32_t nTexCoord = kInvalid;
        if (nFields == 2) {
            nTexCoord = ResolveIndex(fields[1], m_Mesh.texcoords.size());
        } else if (nFields == 3) {
            if (fields[1][0] != '\0') {
                nTexCoord = ResolveIndex(fields[1], m_Mesh.texcoords.size());
            }
            if (fields[2][0] != '\0') {
                nNormal = ResolveIndex(fields[2], m_Mesh.normals.size());
            }
        }
        m_vVertices.push_back(nVertex);
        m_vNormals.push_back(nNormal);
        m_vTexCoords.push_back(nTexCoord);
    }
    if (m_vVertices.size() < 2) {
        std::fprintf(stderr, "face has less than 2 vertices\n");
        ++m_nDroppedFaces;
        return false;
    }
    if (!IsValidFace(m_vVertices, m_Mesh.vertices.size())) {
        ++m_nDroppedFaces;
        return false;
    }
    if (m_vVertices.size() == 3) {
        ParsedTriangle tri;
        for (int k = 0; k < 3; ++k) {
            tri.vertex[k] = m_vVertices[k];
            tri.normal[k] = m_vNormals[k];
            tri.texcoord[k] = m_vTexCoords[k];
        }
        tri.materialId = m_nMaterialID;
        tri.groupId = m_nGroupID;
        m_pCurrent->triangles.push_back(tri);
    } else {
        ParsedPolygon poly;
        poly.vertices = m_vVertices;
        poly.normals = m_vNormals;
        poly.texcoords = m_vTexCoords;
        poly.materialId = m_nMaterialID;
        poly.groupId = m_nGroupID;
        m_pCurrent->polygons.push_back(std::move(poly));
    }
    return true;
}

// Reads one white-space-delimited word; false at the end of the file.
bool ReadWord(FILE* pFile, std::string& sWord)
{
    sWord.clear();
    int c = getc_unlocked(pFile);
    while (c != EOF && IsSpace(static_cast<char>(c))) {
        c = getc_unlocked(pFile);
    }
    if (c == EOF) {
        return false;
    }
    while (c != EOF && !IsSpace(static_cast<char>(c))) {
        sWord.push_back(static_cast<char>(c));
        c = getc_unlocked(pFile);
    }
    if (c != EOF) {
        ungetc(c, pFile);
    }
    return true;
}

// The rest of the current line (line feed consumed, not stored).
void ReadRestOfLine(FILE* pFile, std::string& sRest)
{
    sRest.clear();
    int c;
    while ((c = getc_unlocked(pFile)) != EOF && c != '\n') {
        sRest.push_back(static_cast<char>(c));
    }
}

bool OBJParser::ReadMTL(const std::string& sName)
{
    std::string sPath;
    if (!detail::ResolveInsideFolder(m_sOBJFolder, sName, sPath)) {
        DebugPrintf("Refusing material file %s outside the model's folder\n", sName.c_str());
        m_vWarnings.push_back("Material file \"" + sName + "\" lies outside the model's folder and was not read");
        return false;
    }
    if (!m_setLibraries.insert(sPath).second) {
        return true;  // read already: its materials are known
    }
    FilePtr pFile = detail::OpenForReading(sPath);
    if (!pFile) {
        // A pipe, a device or a folder is never opened; the user is told what it is.
        const std::string sKind = NonRegularFileKind(sPath);
        m_sError = sKind.empty() ? "Cannot open material file " + sName
                                 : "Material file \"" + sName + "\" is " + sKind + ", not a file, and was not read";
        DebugPrintf("%s\n", m_sError.c_str());
        m_vWarnings.push_back(m_sError);
        return false;
    }
    std::shared_ptr<Material> pCurrent;
    std::string sWord;
    std::string sRest;
    while (ReadWord(pFile.get(), sWord)) {
        ReadRestOfLine(pFile.get(), sRest);
        ReadMaterialLine(sWord, sRest, pCurrent);
    }
    return true;
}

void OBJParser::ReadMaterialLine(const std::string& sWord, const std::string& sRest,
                                 std::shared_ptr<Material>& pCurrent)
{
    if (sWord == "newmtl") {
        std::string sName;
        NextToken(sRest.c_str(), sName);
        std::shared_ptr<Material>& pNamed = m_mapMaterials[sName];
        if (!pNamed) {
            pNamed = m_Materials.CreateMaterialWithNewName(sName);
        }
        pCurrent = pNamed;
        DebugPrintf("Reading material %s\n", sName.c_str());
        return;
    }
    if (sWord != "map_Kd" || !pCurrent) {
        return;  // every other statement, and a map before any material
    }
    const std::string sMapName = StripQuotes(TrimSpaces(sRest));
    std::string sMapPath = m_sOBJFolder;
    if (!sMapName.empty() && !detail::ResolveInsideFolder(m_sOBJFolder, sMapName, sMapPath)) {
        DebugPrintf("Refusing diffuse map %s outside the model's folder\n", sMapName.c_str());
        m_vWarnings.push_back("Texture \"" + sMapName + "\" of material \"" + pCurrent->GetName() +
                              "\" lies outside the model's folder and was not used");
        return;
    }
    const std::string sKind = sMapName.empty() ? std::string() : NonRegularFileKind(sMapPath);
    if (!sKind.empty()) {
        DebugPrintf("Refusing diffuse map %s: %s\n", sMapName.c_str(), sKind.c_str());
        m_vWarnings.push_back("Texture \"" + sMapName + "\" of material \"" + pCurrent->GetName() + "\" is " + sKind +
                              ", not a file, and was not used");
        return;
    }
    pCurrent->SetTexturePath(sMapPath);
    DebugPrintf("path for material diffuse map is %s\n", sMapPath.c_str());
}

}  // namespace

void ParseOBJText(const std::string& sText, ParsedMesh& mesh, bool bGroupsAsFaceGroups)
{
    std::string sError;
    MaterialSet materials;
    OBJParser parser(mesh, std::string(), sError, materials, bGroupsAsFaceGroups);
    std::string sLine;
    size_t nStart = 0;
    while (nStart < sText.size() && !parser.Failed()) {
        sLine.clear();
        bool bContinued = true;
        while (bContinued && nStart < sText.size()) {
            size_t nEnd = sText.find('\n', nStart);
            if (nEnd == std::string::npos) {
                nEnd = sText.size();
            }
            sLine.append(sText, nStart, nEnd - nStart);
            nStart = nEnd + 1;
            bContinued = ContinuesOnNextLine(sLine);
        }
        if (!sLine.empty() && sLine.back() == '\r') {
            sLine.pop_back();
        }
        if (!sLine.empty()) {
            parser.ParseLine(sLine.c_str());
        }
    }
}

bool MeshFileReader::Read_OBJ()
{
    try {
        FilePtr pFile = detail::OpenInputFile(m_sPath, m_sError);
        if (!pFile) {
            return false;
        }
        detail::ReportRange(m_pProgress, pFile.get());
        std::string sNarrowPath;
        detail::NarrowPath(m_sPath, sNarrowPath);

        m_pMaterials = std::make_shared<MaterialSet>();
        ParsedMesh parsed;
        OBJParser parser(parsed, sNarrowPath, m_sError, *m_pMaterials, m_bReadGroupsAsFaceGroups);
        const uint64_t nStart = detail::FilePosition(pFile.get());
        detail::ReportText(m_pProgress, "Parsing OBJ");

        std::string sLine;
        std::string sNext;
        uint64_t nLine = 0;
        while (ReadLine(pFile.get(), sLine)) {
            ++nLine;
            while (ContinuesOnNextLine(sLine) && ReadLine(pFile.get(), sNext)) {
                ++nLine;
                sLine += sNext;
            }
            if (sLine.empty() || sLine[0] == '\r') {
                continue;
            }
            if (sLine.back() == '\r') {
                sLine.pop_back();
            }
            const bool bCounted = parser.ParseLine(sLine.c_str());
            if (parser.Failed()) {
                return false;
            }
            if (bCounted && m_pProgress != nullptr && nLine % 1000 == 0) {
                detail::ReportCounts(m_pProgress, parser.VertexLines(), parser.FaceLines(),
                                     "Parsing OBJ (%1 vertices, %2 faces)",
                                     detail::FilePosition(pFile.get()) - nStart);
            }
        }
        pFile.reset();

        // The parser's own warnings are all about material libraries and
        // textures: the faces are read whole all the same.
        for (const std::string& sWarning : parser.Warnings()) {
            AddMaterialFileWarning(sWarning);
        }
        if (parser.DroppedFaces() > 0) {
            AddWarning("Left out " + std::to_string(parser.DroppedFaces()) + " of " +
                       std::to_string(parser.FaceLines()) +
                       " OBJ faces that have fewer than two corners, repeat a corner or name a vertex the file"
                       " does not have");
        }

        std::vector<std::shared_ptr<GSurface>> vSurfaces;
        parsed.BuildSurfaces(vSurfaces, m_pMaterials, true);
        if (vSurfaces.empty()) {
            m_sError = "OBJ file holds no usable face";
            return false;
        }
        m_vResults.resize(vSurfaces.size());
        for (size_t i = 0; i < vSurfaces.size(); ++i) {
            m_vResults[i].surface = vSurfaces[i];
        }
        return true;
    } catch (const std::bad_alloc&) {
        m_sError = "Not enough memory to read the OBJ file";
    } catch (const std::exception& e) {
        m_sError = std::string("Error reading OBJ file: ") + e.what();
    }
    return false;
}

}  // namespace xgm

// The mesh's minimal OBJ text reader and writer (in-memory exchange; the file
// layer has the full OBJ reader with groups and materials).
//
// The reader takes outside text: every index is checked against what was read
// before it, every number must parse, and the first fault ends the reading
// with an empty mesh and a message, never with a half-read mesh reported as
// complete.

#include "mesh/core/VFTriangleMesh.h"

#include <charconv>
#include <iostream>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include "base/DebugAssert.h"

namespace xgm {

namespace {

// One face corner: 1-based indices, 0 where the corner gives none.
struct ObjCorner
{
    long long nVertex = 0;
    long long nTexture = 0;
    long long nNormal = 0;
};

// A positive decimal index (digits only). Negative (relative) indices are not
// supported and fail like any other malformed index.
bool ParseIndex(const std::string& sText, long long& nIndex)
{
    if (sText.empty()) {
        return false;
    }
    for (const char c : sText) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    const char* pEnd = sText.data() + sText.size();
    const std::from_chars_result result = std::from_chars(sText.data(), pEnd, nIndex);
    return result.ec == std::errc() && result.ptr == pEnd;
}

// "a", "a/t", "a//n" or "a/t/n".
bool ParseCorner(const std::string& sToken, ObjCorner& corner)
{
    std::vector<std::string> vParts(1);
    for (const char c : sToken) {
        if (c == '/') {
            vParts.emplace_back();
        } else {
            vParts.back().push_back(c);
        }
    }
    if (vParts.size() > 3 || !ParseIndex(vParts[0], corner.nVertex)) {
        return false;
    }
    if (vParts.size() >= 2 && !vParts[1].empty() && !ParseIndex(vParts[1], corner.nTexture)) {
        return false;
    }
    if (vParts.size() == 2 && vParts[1].empty()) {
        return false;  // "a/" names nothing
    }
    if (vParts.size() == 3 && !ParseIndex(vParts[2], corner.nNormal)) {
        return false;
    }
    return true;
}

bool InRange(long long nIndex, size_t nCount)
{
    return nIndex >= 1 && static_cast<unsigned long long>(nIndex) <= nCount;
}

class ObjTextReader
{
public:
    explicit ObjTextReader(VFTriangleMesh& mesh) : m_Mesh(mesh) {}

    // One line of text; false with m_sError set on a fault.
    bool ReadLine(const std::string& sLine);
    // The point-cloud step after the last line.
    void Finish();

    const std::string& GetError() const { return m_sError; }

private:
    bool Fail(const std::string& sError)
    {
        m_sError = sError;
        return false;
    }
    bool ReadFace(std::istringstream& in);
    void PrepareUVSet();

    VFTriangleMesh& m_Mesh;
    std::vector<unsigned> m_vVertexIDs;  // ids of the "v" lines in order
    std::vector<Wm4::Vector3f> m_vNormals;
    std::vector<Wm4::Vector2f> m_vUVs;
    bool m_bUVSetPrepared = false;
    std::string m_sError;
};

bool ObjTextReader::ReadLine(const std::string& sLine)
{
    std::istringstream in(sLine);
    in.imbue(std::locale::classic());
    std::string sKeyword;
    if (!(in >> sKeyword)) {
        return true;  // blank line
    }
    if (sKeyword == "v") {
        Wm4::Vector3f v;
        if (!(in >> v[0] >> v[1] >> v[2])) {
            return Fail("malformed vertex position");
        }
        m_vVertexIDs.push_back(m_Mesh.AppendVertex(v));
    } else if (sKeyword == "vn") {
        Wm4::Vector3f n;
        if (!(in >> n[0] >> n[1] >> n[2])) {
            return Fail("malformed normal");
        }
        n.Normalize();
        m_vNormals.push_back(n);
    } else if (sKeyword == "vt") {
        Wm4::Vector2f uv;
        if (!(in >> uv[0] >> uv[1])) {
            return Fail("malformed texture coordinate");
        }
        if (m_bUVSetPrepared) {
            // Coordinates are expected before the faces that use them.
            lgDebugBreak();
        }
        m_vUVs.push_back(uv);
    } else if (sKeyword[0] == 'v') {
        std::cerr << "Got unknown OBJ command " << sKeyword << "\n";
    } else if (sKeyword == "f") {
        return ReadFace(in);
    }
    // Any other keyword (comments, groups, objects, materials): skipped.
    return true;
}

bool ObjTextReader::ReadFace(std::istringstream& in)
{
    std::vector<std::string> vTokens;
    std::string sToken;
    while (in >> sToken) {
        vTokens.push_back(sToken);
    }
    if (vTokens.size() != 3) {
        return Fail("a face needs exactly three corners, found " + std::to_string(vTokens.size()));
    }
    ObjCorner corners[3];
    for (int j = 0; j < 3; ++j) {
        if (!ParseCorner(vTokens[j], corners[j])) {
            return Fail("malformed face corner '" + vTokens[j] + "'");
        }
        if (!InRange(corners[j].nVertex, m_vVertexIDs.size())) {
            return Fail("vertex index " + std::to_string(corners[j].nVertex) + " out of range");
        }
        if (corners[j].nTexture != 0 && !InRange(corners[j].nTexture, m_vUVs.size())) {
            return Fail("texture coordinate index " + std::to_string(corners[j].nTexture) + " out of range");
        }
        if (corners[j].nNormal != 0 && !InRange(corners[j].nNormal, m_vNormals.size())) {
            return Fail("normal index " + std::to_string(corners[j].nNormal) + " out of range");
        }
    }
    const bool bTextured = corners[0].nTexture != 0, bWithNormals = corners[0].nNormal != 0;
    for (int j = 1; j < 3; ++j) {
        if ((corners[j].nTexture != 0) != bTextured || (corners[j].nNormal != 0) != bWithNormals) {
            return Fail("face corners mix index forms");
        }
    }
    unsigned nVertices[3];
    for (int j = 0; j < 3; ++j) {
        nVertices[j] = m_vVertexIDs[static_cast<size_t>(corners[j].nVertex - 1)];
    }
    if (nVertices[0] == nVertices[1] || nVertices[0] == nVertices[2] || nVertices[1] == nVertices[2]) {
        return Fail("face repeats a vertex");
    }
    if (m_Mesh.AppendTriangle(nVertices[0], nVertices[1], nVertices[2]) == IMesh::InvalidID) {
        return Fail("face could not be added");
    }
    if (bWithNormals) {
        for (int j = 0; j < 3; ++j) {
            m_Mesh.SetNormal(nVertices[j], m_vNormals[static_cast<size_t>(corners[j].nNormal - 1)]);
        }
    }
    if (bTextured) {
        PrepareUVSet();
        for (int j = 0; j < 3; ++j) {
            m_Mesh.SetUVAndGrow(nVertices[j], 0, m_vUVs[static_cast<size_t>(corners[j].nTexture - 1)]);
        }
    }
    return true;
}

void ObjTextReader::PrepareUVSet()
{
    if (m_bUVSetPrepared) {
        return;
    }
    // Clear keeps the mesh's UV sets (emptied); reuse set 0 when it is there.
    if (!m_Mesh.HasUVSet(0)) {
        m_Mesh.AppendUVSet();
    }
    m_Mesh.InitializeUVSet(0);
    m_bUVSetPrepared = true;
}

void ObjTextReader::Finish()
{
    if (m_Mesh.GetTriangleCount() != 0 || m_vVertexIDs.empty()) {
        return;
    }
    // A point cloud: per-vertex normals and coordinates given in vertex order.
    if (m_vNormals.size() == m_vVertexIDs.size()) {
        for (size_t i = 0; i < m_vVertexIDs.size(); ++i) {
            m_Mesh.SetNormal(m_vVertexIDs[i], m_vNormals[i]);
        }
    }
    if (m_vUVs.size() == m_vVertexIDs.size()) {
        PrepareUVSet();
        for (size_t i = 0; i < m_vVertexIDs.size(); ++i) {
            m_Mesh.SetUVAndGrow(m_vVertexIDs[i], 0, m_vUVs[i]);
        }
    }
}

// Restores a stream's locale when it goes out of scope.
class ScopedClassicLocale
{
public:
    explicit ScopedClassicLocale(std::ios& stream) : m_Stream(stream), m_Previous(stream.imbue(std::locale::classic()))
    {
    }
    ~ScopedClassicLocale() { m_Stream.imbue(m_Previous); }
    ScopedClassicLocale(const ScopedClassicLocale&) = delete;
    ScopedClassicLocale& operator=(const ScopedClassicLocale&) = delete;

private:
    std::ios& m_Stream;
    std::locale m_Previous;
};

}  // namespace

bool VFTriangleMesh::ReadOBJ(std::istream& in, std::string* pError)
{
    Clear(false);
    if (in.fail()) {
        if (pError != nullptr) {
            *pError = "the input stream is in a failed state";
        }
        return false;
    }
    ObjTextReader reader(*this);
    std::string sLine;
    unsigned nLine = 0;
    while (std::getline(in, sLine)) {
        ++nLine;
        if (!sLine.empty() && sLine.back() == '\r') {
            sLine.pop_back();
        }
        if (!reader.ReadLine(sLine)) {
            Clear(false);
            if (pError != nullptr) {
                *pError = "line " + std::to_string(nLine) + ": " + reader.GetError();
            }
            return false;
        }
    }
    if (in.bad()) {
        Clear(false);
        if (pError != nullptr) {
            *pError = "reading the input stream failed after line " + std::to_string(nLine);
        }
        return false;
    }
    reader.Finish();
    if (pError != nullptr) {
        pError->clear();
    }
    return true;
}

bool VFTriangleMesh::WriteOBJ(std::ostream& out, std::string& errorMessage)
{
    if (out.fail()) {
        errorMessage = "the output stream is in a failed state";
        return false;
    }
    const bool bHasUV = HasUVSet(0);
    if (bHasUV) {
        // One index serves position, normal and UV of a corner, so every
        // vertex needs a UV line; those without one get (10, 10).
        for (IVtxIterator it = BeginVertices(), itEnd = EndVertices(); it != itEnd; ++it) {
            Wm4::Vector2f uv;
            if (!GetUV(*it, 0, uv)) {
                SetUVAndGrow(*it, 0, Wm4::Vector2f(10.0f, 10.0f));
            }
        }
    }

    ScopedClassicLocale classic(out);
    std::vector<unsigned> vOutputIndex(GetMaxVertexID(), InvalidID);
    unsigned nNext = 0;
    for (IVtxIterator it = BeginVertices(), itEnd = EndVertices(); it != itEnd; ++it) {
        const Vertex& vertex = m_vVertices[*it];
        vOutputIndex[*it] = nNext++;
        out << "v " << vertex.vPosition[0] << " " << vertex.vPosition[1] << " " << vertex.vPosition[2] << "\n";
        out << "vn " << vertex.vNormal[0] << " " << vertex.vNormal[1] << " " << vertex.vNormal[2] << "\n";
        if (bHasUV) {
            Wm4::Vector2f uv;
            GetUV(*it, 0, uv);
            out << "vt " << uv[0] << " " << uv[1] << "\n";
        }
    }
    for (ITriIterator it = BeginTriangles(), itEnd = EndTriangles(); it != itEnd; ++it) {
        const unsigned* pCorners = m_vTriangles[*it].nVertices;
        out << "f";
        for (int j = 0; j < 3; ++j) {
            const unsigned nIndex = vOutputIndex[pCorners[j]] + 1;
            if (bHasUV) {
                out << " " << nIndex << "/" << nIndex << "/" << nIndex;
            } else {
                out << " " << nIndex << "//" << nIndex;
            }
        }
        out << "\n";
    }
    if (out.fail()) {
        errorMessage = "writing to the output stream failed";
        return false;
    }
    errorMessage = "no error";
    return true;
}

}  // namespace xgm

// The OFF reader (Object File Format, plain variant): the keyword "OFF",
// vertex, face and edge counts, the vertex coordinates and the
// faces as vertex-index lists, all as white-space separated values; a '#'
// starts a comment that runs to the end of its line. Every face becomes a
// polygon record and a fan of triangles; vertex normals are estimated at the
// end. Values are read in the C locale. Every failure says why: a value that
// is not a number (or a coordinate that is not finite in single precision),
// a negative count, the end of the file before the counts are met, or a face
// naming a vertex the file does not have.

#include "mesh/io/MeshFileReader.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <locale.h>
#include <new>
#include <string>
#include <vector>

#include "mesh/surface/GSurface.h"
#include "mesh/detail/MeshFileReaderCommon.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"

namespace xgm {

namespace {

// Longer values are read whole but kept only this long (no number is this long).
const size_t kMaxValue = 255;

bool IsSpace(int c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

locale_t CLocale()
{
    static const locale_t s_Locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return s_Locale;
}

// The values of the file one at a time. Once a read fails, every later read
// fails too, like a failed stream.
class ValueStream
{
public:
    explicit ValueStream(FILE* pFile) : m_pFile(pFile) {}

    bool Failed() const { return m_bFailed; }

    bool Word(std::string& sWord)
    {
        sWord.clear();
        if (m_bFailed) {
            return false;
        }
        int c = getc_unlocked(m_pFile);
        while (c != EOF && (IsSpace(c) || c == '#')) {
            if (c == '#') {
                SkipComment();
            }
            c = getc_unlocked(m_pFile);
        }
        if (c == EOF) {
            m_bFailed = true;
            return false;
        }
        bool bTooLong = false;
        while (c != EOF && !IsSpace(c)) {
            if (c == '#') {
                SkipComment();  // a comment right after a value ends it
                break;
            }
            if (sWord.size() < kMaxValue) {
                sWord.push_back(static_cast<char>(c));
            } else {
                bTooLong = true;
            }
            c = getc_unlocked(m_pFile);
        }
        if (bTooLong) {
            m_bFailed = true;
            return false;
        }
        return true;
    }

    bool Integer(int& n)
    {
        std::string sWord;
        if (!Word(sWord)) {
            return false;
        }
        char* pEnd = nullptr;
        errno = 0;
        const long long nValue = std::strtoll(sWord.c_str(), &pEnd, 10);
        if (pEnd == sWord.c_str() || *pEnd != '\0' || errno == ERANGE || nValue < INT32_MIN || nValue > INT32_MAX) {
            m_bFailed = true;
            return false;
        }
        n = static_cast<int>(nValue);
        return true;
    }

    // False for a value that is not a number; bFinite tells whether it is a
    // finite single-precision number.
    bool Float(float& f, bool& bFinite)
    {
        std::string sWord;
        if (!Word(sWord)) {
            return false;
        }
        char* pEnd = nullptr;
        const locale_t loc = CLocale();
        const double d = loc != static_cast<locale_t>(0) ? strtod_l(sWord.c_str(), &pEnd, loc)
                                                         : std::strtod(sWord.c_str(), &pEnd);
        if (pEnd == sWord.c_str() || *pEnd != '\0') {
            m_bFailed = true;
            return false;
        }
        f = static_cast<float>(d);
        bFinite = std::isfinite(f);
        return true;
    }

private:
    // A '#' starts a comment that runs to the end of its line.
    void SkipComment()
    {
        int c = getc_unlocked(m_pFile);
        while (c != EOF && c != '\n') {
            c = getc_unlocked(m_pFile);
        }
    }

    FILE* m_pFile;
    bool m_bFailed = false;
};

bool HasRepeat(const std::vector<unsigned>& v)
{
    if (v.size() <= 16) {
        for (size_t i = 0; i < v.size(); ++i) {
            for (size_t j = i + 1; j < v.size(); ++j) {
                if (v[i] == v[j]) {
                    return true;
                }
            }
        }
        return false;
    }
    // Faces of many corners are checked by sorting.
    std::vector<unsigned> vSorted(v);
    std::sort(vSorted.begin(), vSorted.end());
    return std::adjacent_find(vSorted.begin(), vSorted.end()) != vSorted.end();
}

const char* const kNotOFF = "not an OFF file: it does not begin with the keyword OFF";
const char* const kShort = "OFF file ends before all its values, or holds a value that is not a number";
const char* const kNegativeCount = "OFF file has a negative vertex or face count";
const char* const kNegativeCorners = "OFF file has a face with a negative corner count";
const char* const kNonFinite = "OFF file holds a coordinate that is not a finite number";
const char* const kBadIndex = "OFF file has a face naming a vertex the file does not have";

// Reads the body into the mesh and the polygon table, counting the faces
// left out in nDropped; null on success, else the reason it failed.
const char* ReadOFFBody(FILE* pFile, VFTriangleMesh& mesh, MeshPolygons& polygons, unsigned& nDropped)
{
    ValueStream in(pFile);
    std::string sKeyword;
    if (!in.Word(sKeyword) || sKeyword != "OFF") {
        return kNotOFF;
    }
    int nVertices = 0;
    int nFaces = 0;
    int nEdges = 0;
    if (!in.Integer(nVertices) || !in.Integer(nFaces) || !in.Integer(nEdges)) {
        return kShort;
    }
    if (nVertices < 0 || nFaces < 0) {
        return kNegativeCount;
    }
    const Wm4::Vector4f vWhite(1.0f, 1.0f, 1.0f, 1.0f);
    for (int i = 0; i < nVertices; ++i) {
        float xyz[3] = {0.0f, 0.0f, 0.0f};
        for (float& f : xyz) {
            bool bFinite = true;
            if (!in.Float(f, bFinite)) {
                return kShort;
            }
            if (!bFinite) {
                return kNonFinite;
            }
        }
        const unsigned vID = mesh.AppendVertex(Wm4::Vector3f(xyz[0], xyz[1], xyz[2]));
        mesh.SetVertexColor(vID, vWhite);
    }
    std::vector<unsigned> vIndices;
    for (int i = 0; i < nFaces; ++i) {
        int n = 0;
        if (!in.Integer(n)) {
            return kShort;
        }
        if (n < 0) {
            return kNegativeCorners;
        }
        vIndices.clear();
        for (int k = 0; k < n; ++k) {
            int nIndex = 0;
            if (!in.Integer(nIndex)) {
                return kShort;
            }
            vIndices.push_back(nIndex < 0 ? VFTriangleMesh::InvalidID : static_cast<unsigned>(nIndex));
        }
        for (unsigned v : vIndices) {
            if (!mesh.IsVertex(v)) {
                return kBadIndex;
            }
        }
        if (HasRepeat(vIndices)) {
            ++nDropped;
            continue;
        }
        const int pid = polygons.AddPolygon();
        if (pid == MeshPolygons::InvalidID) {
            return "OFF file has more faces than a polygon table holds";
        }
        for (size_t k = 1; k + 1 < vIndices.size(); ++k) {
            const unsigned t = mesh.AppendTriangle(vIndices[0], vIndices[k], vIndices[k + 1]);
            // The mesh refuses a triangle that exists already; it joins no polygon.
            if (t != VFTriangleMesh::InvalidID) {
                polygons.AddTriangle(pid, t);
            }
        }
        polygons.SetPolygon(pid, vIndices);
    }
    return nullptr;
}

}  // namespace

bool MeshFileReader::Read_OFF()
{
    try {
        MeshReadResult result;
        result.surface = std::make_shared<GSurface>();
        m_vResults.push_back(result);
        VFTriangleMesh& mesh = *result.surface->GetMesh();
        mesh.Clear(false);

        detail::FilePtr pFile = detail::OpenInputFile(m_sPath, m_sError);
        if (!pFile) {
            return false;
        }
        MeshPolygons* pPolygons = result.surface->GetPolygons();
        MeshPolygons scratch;
        unsigned nDropped = 0;
        if (const char* pFailure =
                ReadOFFBody(pFile.get(), mesh, pPolygons != nullptr ? *pPolygons : scratch, nDropped)) {
            m_sError = pFailure;
            return false;
        }
        if (nDropped > 0) {
            AddWarning("Left out " + std::to_string(nDropped) + " OFF faces that repeat a corner");
        }
        pFile.reset();
        MeshUtils::EstimateNormals(mesh, 1, false);
        return true;
    } catch (const std::bad_alloc&) {
        m_sError = "Not enough memory to read the OFF file";
    } catch (const std::exception& e) {
        m_sError = std::string("Error reading OFF file: ") + e.what();
    }
    return false;
}

}  // namespace xgm

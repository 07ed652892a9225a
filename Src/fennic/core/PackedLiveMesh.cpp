/*
 * Moves a triangle mesh to and from a byte stream by way of a record of flat arrays. Outgoing data
 * goes from PackLiveMesh into the record and on through WritePackedLiveMesh, which the file
 * variant wraps in a temporary file and a rename. Incoming data passes through ReadPackedLiveMesh,
 * where a reader with a byte budget fills the record in file order, and UnpackLiveMesh then
 * appends it to a mesh. CheckRecord is shared by writing, reading and unpacking, and the index
 * loops after it rely on what it has established.
 */
#include "core/PackedLiveMesh.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <sstream>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "platform/DebugOutput.h"

// Values are copied byte for byte without swapping, so a big-endian build would exchange files its
// peers misread.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "the packed live-mesh file is read and written as raw little-endian arrays");

namespace fc {

namespace {

// Area-weighted vertex normals, as the mesh utilities number the modes.
const int kAreaWeightedNormals = 1;

// Returns false so that a check can report and leave in one statement. A null pError loses only
// the stored text; the log line still appears.
bool Fail(std::string* pError, const std::string& sText)
{
    xgm::DebugPrintf("[PackedLiveMesh] %s\n", sText.c_str());
    if (pError != nullptr) {
        *pError = sText;
    }
    return false;
}

// Reads the layout from a seekable stream, checking every count against the
// bytes left before allocating for it.
class PackedReader
{
public:
    // nRemaining must be the byte count from the stream's position to its end; it is the budget
    // that later reads are charged to.
    PackedReader(std::istream& in, uint64_t nRemaining) : m_In(in), m_nRemaining(nRemaining) {}

    // Copies raw bytes into the object, so T must be a plain type exactly as wide as the field in
    // the file.
    template <class T>
    bool ReadValue(T& value)
    {
        return ReadBytes(&value, sizeof(T));
    }

    // A new array of nCount x nWidth values, or false when the bytes are not there.
    template <class T>
    bool ReadArray(std::unique_ptr<T[]>& pArray, uint64_t nCount, uint64_t nWidth)
    {
        // Formed in 64 bits: a count of 4294967295 with 3 values of 4 bytes gives 51539607540
        // bytes, which 32 bits would wrap to a smaller number that could pass the test below.
        const uint64_t nBytes = nCount * nWidth * sizeof(T);
        if (nBytes > m_nRemaining) {
            return false;
        }
        // Allocated only after the test, so a header claiming a billion vertices in a 100-byte
        // file is refused without reserving memory. A count of 0 gives a non-null array of length
        // zero.
        pArray.reset(new T[static_cast<size_t>(nCount * nWidth)]);
        return ReadBytes(pArray.get(), nBytes);
    }

private:
    bool ReadBytes(void* pTarget, uint64_t nBytes)
    {
        if (nBytes > m_nRemaining) {
            return false;
        }
        m_In.read(static_cast<char*>(pTarget), static_cast<std::streamsize>(nBytes));
        // The stream may deliver less than was measured, and gcount is what reveals a short read.
        if (static_cast<uint64_t>(m_In.gcount()) != nBytes) {
            return false;
        }
        m_nRemaining -= nBytes;
        return true;
    }

    std::istream& m_In;
    uint64_t m_nRemaining;
};

// Bytes from the current position to the end, or false for a stream that
// cannot tell (it is then read into memory first).
bool RemainingBytes(std::istream& in, uint64_t& nRemaining)
{
    // The position is -1 for a stream that cannot seek and also for one that has already failed.
    const std::istream::pos_type start = in.tellg();
    if (start == std::istream::pos_type(-1)) {
        return false;
    }
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    // Returns to where the caller left the stream, since the layout may begin partway into it.
    in.seekg(start);
    if (end == std::istream::pos_type(-1) || !in) {
        // Drops the error bits a failed seek has set, so that the caller gets back a usable
        // stream.
        in.clear();
        return false;
    }
    nRemaining = static_cast<uint64_t>(end - start);
    return true;
}

// Each count is read before the arrays it sizes. A failure can leave the record partly filled, and
// the caller then frees the arrays. Index and group values are not examined here but in
// CheckRecord.
bool ReadLayout(PackedReader& reader, PackedLiveMesh& record, std::string* pError)
{
    if (!reader.ReadValue(record.nVersion)) {
        return Fail(pError, "the file is too short for its header");
    }
    xgm::DebugPrintf("[ReadPackedLiveMesh] version %d\n", record.nVersion);
    if (record.nVersion != 1) {
        return Fail(pError, "unsupported version " + std::to_string(record.nVersion));
    }
    record.nVertices = 0;
    if (!reader.ReadValue(record.nVertices) || !reader.ReadValue(record.nVertexFlags)) {
        return Fail(pError, "the file is too short for its header");
    }
    if (record.nVertices == 0) {
        return Fail(pError, "the file holds no vertices");
    }
    xgm::DebugPrintf("[ReadPackedLiveMesh] header says %u vertices, flags %x...\n", record.nVertices,
                     record.nVertexFlags);

    const uint64_t n = record.nVertices;
    if (!reader.ReadArray(record.pVertices, n, 3)) {
        return Fail(pError, "the file ends inside the vertex positions");
    }
    // An optional array takes up bytes only when its flag is set; otherwise its pointer stays null
    // and the next bytes belong to the next section. With flags 0x14, the 3n normals are followed
    // directly by the 2n texture coordinates.
    if ((record.nVertexFlags & PackedLiveMesh::VertexNormals) && !reader.ReadArray(record.pNormals, n, 3)) {
        return Fail(pError, "the file ends inside the vertex normals");
    }
    if ((record.nVertexFlags & PackedLiveMesh::VertexColors) && !reader.ReadArray(record.pColors, n, 3)) {
        return Fail(pError, "the file ends inside the vertex colours");
    }
    if ((record.nVertexFlags & PackedLiveMesh::VertexUVs) && !reader.ReadArray(record.pUVs, n, 2)) {
        return Fail(pError, "the file ends inside the texture coordinates");
    }

    // This header is required even when no triangles follow: a single bare vertex makes a file of
    // 12 header bytes, 12 position bytes and 8 bytes here, 32 in all.
    if (!reader.ReadValue(record.nTriangles) || !reader.ReadValue(record.nTriangleFlags)) {
        return Fail(pError, "the file ends before the triangle header");
    }
    xgm::DebugPrintf("[ReadPackedLiveMesh] header says %u triangles, flags %x...\n", record.nTriangles,
                     record.nTriangleFlags);
    const uint64_t t = record.nTriangles;
    if (!reader.ReadArray(record.pTriangles, t, 3)) {
        return Fail(pError, "the file ends inside the triangles");
    }
    if ((record.nTriangleFlags & PackedLiveMesh::TriangleGroups) && !reader.ReadArray(record.pGroups, t, 1)) {
        return Fail(pError, "the file ends inside the face groups");
    }
    return true;
}

// The checks a record must pass before a mesh is built from it: every flagged
// array present, every triangle on three distinct vertices below the count,
// every group at least -1 (the mesh's "no group").
bool CheckRecord(const PackedLiveMesh& record, std::string* pError)
{
    const uint32_t n = record.nVertices;
    // The pointer tests come before the triangle loop, which dereferences the arrays. A null array
    // is accepted when its count is 0.
    if (n > 0 && record.pVertices == nullptr) {
        return Fail(pError, "the record has no vertex positions");
    }
    if ((record.nVertexFlags & PackedLiveMesh::VertexNormals) && n > 0 && record.pNormals == nullptr) {
        return Fail(pError, "the record says it has normals but has none");
    }
    if ((record.nVertexFlags & PackedLiveMesh::VertexColors) && n > 0 && record.pColors == nullptr) {
        return Fail(pError, "the record says it has colours but has none");
    }
    if ((record.nVertexFlags & PackedLiveMesh::VertexUVs) && n > 0 && record.pUVs == nullptr) {
        return Fail(pError, "the record says it has texture coordinates but has none");
    }
    const uint32_t t = record.nTriangles;
    if (t > 0 && record.pTriangles == nullptr) {
        return Fail(pError, "the record has no triangles");
    }
    if ((record.nTriangleFlags & PackedLiveMesh::TriangleGroups) && t > 0 && record.pGroups == nullptr) {
        return Fail(pError, "the record says it has face groups but has none");
    }
    for (uint32_t k = 0; k < t; ++k) {
        // The index is widened first because 3 * k would wrap in 32 bits from k = 1431655766 on.
        const uint32_t* pTri = &record.pTriangles[3 * static_cast<size_t>(k)];
        // With n = 4 the indices 0 to 3 pass and 4 is refused. UnpackLiveMesh uses them to index
        // its id table without another test.
        if (pTri[0] >= n || pTri[1] >= n || pTri[2] >= n) {
            return Fail(pError, "triangle " + std::to_string(k) + " names a vertex beyond the " +
                                    std::to_string(n) + " vertices");
        }
        if (pTri[0] == pTri[1] || pTri[1] == pTri[2] || pTri[0] == pTri[2]) {
            return Fail(pError, "triangle " + std::to_string(k) + " names a vertex twice");
        }
        if ((record.nTriangleFlags & PackedLiveMesh::TriangleGroups) && record.pGroups[k] < -1) {
            return Fail(pError, "triangle " + std::to_string(k) + " has the invalid face group " +
                                    std::to_string(record.pGroups[k]));
        }
    }
    return true;
}

// Transforms work in double precision while the record holds floats, so results are rounded back
// here.
Wm4::Vector3f ToFloat(const Wm4::Vector3d& v)
{
    return Wm4::Vector3f(static_cast<float>(v.X()), static_cast<float>(v.Y()), static_cast<float>(v.Z()));
}

Wm4::Vector3d ToDouble(const Wm4::Vector3f& v)
{
    return Wm4::Vector3d(v.X(), v.Y(), v.Z());
}

// nValues counts single numbers, not vertices: 3n for positions. A failed write is not reported
// here; it stays in the stream's state, which WritePackedLiveMesh tests once at the end.
template <class T>
void WriteArray(std::ostream& out, const T* pArray, uint64_t nValues)
{
    out.write(reinterpret_cast<const char*>(pArray), static_cast<std::streamsize>(nValues * sizeof(T)));
}

template <class T>
void WriteValue(std::ostream& out, const T& value)
{
    out.write(reinterpret_cast<const char*>(&value), sizeof(T));
}

}  // namespace

// Because the counts stay, a freed record that had vertices is refused by CheckRecord until it is
// filled again.
void PackedLiveMesh::FreeArrays()
{
    pVertices.reset();
    pNormals.reset();
    pColors.reset();
    pUVs.reset();
    pTriangles.reset();
    pGroups.reset();
}

// Vertices and triangles are numbered densely in ascending id order: the
// numbering a compacted copy of the mesh would have, without copying it.
void PackLiveMesh(const xgm::VFTriangleMesh& mesh, PackedLiveMesh& record, const xgm::XForm3d* pTransform)
{
    // This also drops texture coordinates from an earlier use, which nothing below would replace.
    record.FreeArrays();
    const unsigned nMaxVertexID = mesh.GetMaxVertexID();
    // Maps a mesh vertex id to its place in the packed arrays. Removed vertices leave gaps in the
    // ids: live ids 0, 2 and 5 become 0, 1 and 2, so the triangle (0, 5, 2) is stored as (0, 2,
    // 1).
    std::vector<uint32_t> vDenseIndex(nMaxVertexID, 0);
    const uint32_t n = mesh.GetVertexCount();
    record.nVertices = n;
    record.nVertexFlags = PackedLiveMesh::VertexNormals | PackedLiveMesh::VertexColors;
    record.pVertices.reset(new float[3 * static_cast<size_t>(n)]);
    record.pNormals.reset(new float[3 * static_cast<size_t>(n)]);
    record.pColors.reset(new float[3 * static_cast<size_t>(n)]);
    uint32_t i = 0;
    // The test i < n ends the scan once the counted vertices are found and keeps the writes inside
    // arrays sized by that count.
    for (unsigned vID = 0; vID < nMaxVertexID && i < n; ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        vDenseIndex[vID] = i;
        Wm4::Vector3f vPosition, vNormal;
        mesh.GetVertex(vID, vPosition, &vNormal);
        if (pTransform != nullptr) {
            vPosition = ToFloat(pTransform->TransformPoint(ToDouble(vPosition)));
            vNormal = ToFloat(pTransform->TransformNormal(ToDouble(vNormal)));
        }
        Wm4::Vector4f vColor;
        // The fourth component is dropped, as the record keeps three per vertex; unpacking puts 1
        // in its place.
        mesh.GetVertexColor(vID, vColor);
        for (int j = 0; j < 3; ++j) {
            record.pVertices[3 * size_t(i) + j] = vPosition[j];
            record.pNormals[3 * size_t(i) + j] = vNormal[j];
            record.pColors[3 * size_t(i) + j] = vColor[j];
        }
        ++i;
    }

    // Triangles have to follow the vertex loop, because their corners are translated through
    // vDenseIndex, which is complete only now.
    const uint32_t t = mesh.GetTriangleCount();
    record.nTriangles = t;
    record.nTriangleFlags = PackedLiveMesh::TriangleGroups;
    record.pTriangles.reset(new uint32_t[3 * static_cast<size_t>(t)]);
    record.pGroups.reset(new int32_t[t]);
    uint32_t k = 0;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID() && k < t; ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        unsigned nCorners[3];
        mesh.GetTriangle(tID, nCorners);
        for (int j = 0; j < 3; ++j) {
            record.pTriangles[3 * size_t(k) + j] = vDenseIndex[nCorners[j]];
        }
        record.pGroups[k] = static_cast<int32_t>(mesh.GetTriangleGroup(tID));
        ++k;
    }
}

// Later steps address vertices through the ids the mesh handed out, so the mesh may already have
// contents. If AppendVertex answers 10, 11 and 12, the triangle (0, 2, 1) is appended as (10, 12,
// 11).
bool UnpackLiveMesh(const PackedLiveMesh& record, xgm::VFTriangleMesh& mesh, const xgm::XForm3d* pTransform,
                    std::string* pError)
{
    // A record with neither vertices nor positions succeeds and adds nothing. One whose arrays
    // were freed while its count is still set goes on to CheckRecord and is refused.
    if (record.pVertices == nullptr && record.nVertices == 0) {
        return true;
    }
    // The whole record is checked before the first append, since nothing below takes vertices out
    // again if a bad triangle turns up halfway.
    if (!CheckRecord(record, pError)) {
        return false;
    }
    const uint32_t n = record.nVertices;
    const bool bNormals = (record.nVertexFlags & PackedLiveMesh::VertexNormals) != 0;
    const bool bColors = (record.nVertexFlags & PackedLiveMesh::VertexColors) != 0;
    const bool bUVs = (record.nVertexFlags & PackedLiveMesh::VertexUVs) != 0;

    std::vector<unsigned> vVertexIDs(n);
    for (uint32_t k = 0; k < n; ++k) {
        const float* p = &record.pVertices[3 * size_t(k)];
        Wm4::Vector3f vPosition(p[0], p[1], p[2]);
        if (pTransform != nullptr) {
            vPosition = ToFloat(pTransform->TransformPoint(ToDouble(vPosition)));
        }
        vVertexIDs[k] = mesh.AppendVertex(vPosition);
    }
    if (bNormals) {
        for (uint32_t k = 0; k < n; ++k) {
            const float* p = &record.pNormals[3 * size_t(k)];
            Wm4::Vector3f vNormal(p[0], p[1], p[2]);
            if (pTransform != nullptr) {
                vNormal = ToFloat(pTransform->TransformNormal(ToDouble(vNormal)));
            }
            mesh.SetNormal(vVertexIDs[k], vNormal);
        }
    }
    if (bColors) {
        for (uint32_t k = 0; k < n; ++k) {
            const float* p = &record.pColors[3 * size_t(k)];
            mesh.SetVertexColor(vVertexIDs[k], Wm4::Vector4f(p[0], p[1], p[2], 1.0f));
        }
    }
    if (bUVs) {
        // An existing set 0 is reused, so appending to a mesh that has texture coordinates adds no
        // further set.
        if (!mesh.HasUVSet(0)) {
            mesh.AppendUVSet();
        }
        for (uint32_t k = 0; k < n; ++k) {
            const float* p = &record.pUVs[2 * size_t(k)];
            mesh.SetUVAndGrow(vVertexIDs[k], 0, Wm4::Vector2f(p[0], p[1]));
        }
    }

    const bool bGroups = (record.nTriangleFlags & PackedLiveMesh::TriangleGroups) != 0;
    for (uint32_t k = 0; k < record.nTriangles; ++k) {
        const uint32_t* pTri = &record.pTriangles[3 * size_t(k)];
        const unsigned tID = mesh.AppendTriangle(vVertexIDs[pTri[0]], vVertexIDs[pTri[1]], vVertexIDs[pTri[2]]);
        if (bGroups) {
            // The cast turns -1 into the largest unsigned value, undoing the signed cast made in
            // PackLiveMesh.
            mesh.SetTriangleGroup(tID, static_cast<unsigned>(record.pGroups[k]));
        }
    }

    // This must wait for the triangles, from which the normals are computed. Only the new ids are
    // passed, not those of vertices the mesh already had.
    if (!bNormals) {
        MeshUtils::EstimateNormals(mesh, vVertexIDs, kAreaWeightedNormals, false);
    }
    return true;
}

// The order of the writes mirrors the reads in ReadLayout, so a change to one needs the same
// change in the other.
bool WritePackedLiveMesh(std::ostream& out, const PackedLiveMesh& record)
{
    std::string sError;
    // CheckRecord accepts a record with no vertices and no arrays, so the null test refuses it
    // here; sError is then empty and the log uses the fallback text.
    if (record.pVertices == nullptr || !CheckRecord(record, &sError)) {
        xgm::DebugPrintf("[WritePackedLiveMesh] record not written: %s\n",
                         sError.empty() ? "no vertex positions" : sError.c_str());
        return false;
    }
    const uint64_t n = record.nVertices;
    const uint64_t t = record.nTriangles;
    WriteValue(out, record.nVersion);
    WriteValue(out, record.nVertices);
    WriteValue(out, record.nVertexFlags);
    WriteArray(out, record.pVertices.get(), 3 * n);
    if (record.nVertexFlags & PackedLiveMesh::VertexNormals) {
        WriteArray(out, record.pNormals.get(), 3 * n);
    }
    if (record.nVertexFlags & PackedLiveMesh::VertexColors) {
        WriteArray(out, record.pColors.get(), 3 * n);
    }
    if (record.nVertexFlags & PackedLiveMesh::VertexUVs) {
        WriteArray(out, record.pUVs.get(), 2 * n);
    }
    WriteValue(out, record.nTriangles);
    WriteValue(out, record.nTriangleFlags);
    // With no triangles the arrays may be null, so they are not touched.
    if (t > 0) {
        WriteArray(out, record.pTriangles.get(), 3 * t);
    }
    if ((record.nTriangleFlags & PackedLiveMesh::TriangleGroups) && t > 0) {
        WriteArray(out, record.pGroups.get(), t);
    }
    // Flushing first lets an error still hidden in the buffer show up in the result.
    out.flush();
    return out.good();
}

bool WritePackedLiveMeshFile(const char* pFileName, const PackedLiveMesh& record)
{
    if (pFileName == nullptr || *pFileName == '\0') {
        return false;
    }
    // mkstemp replaces the six X characters. The name stays in the target's folder because rename
    // can replace a file in one step only within one file system.
    std::string sTemporary = std::string(pFileName) + ".XXXXXX";
    const int fd = mkstemp(sTemporary.data());
    if (fd < 0) {
        return false;
    }
    // Only the newly created, unique file is wanted from mkstemp; the stream below opens it again
    // by name.
    close(fd);
    bool bWritten = false;
    {
        std::ofstream out(sTemporary, std::ios::binary | std::ios::trunc);
        bWritten = out.is_open() && WritePackedLiveMesh(out, record);
        // Closed before the verdict, because writing out the last bytes can still fail and the
        // rename must see a finished file.
        out.close();
        bWritten = bWritten && !out.fail();
    }
    if (!bWritten || std::rename(sTemporary.c_str(), pFileName) != 0) {
        std::remove(sTemporary.c_str());
        return false;
    }
    return true;
}

bool ReadPackedLiveMesh(std::istream& in, PackedLiveMesh& record, std::string* pError)
{
    // Freed first, so that the failure paths below leave no arrays of an earlier read behind.
    record.FreeArrays();
    uint64_t nRemaining = 0;
    if (!RemainingBytes(in, nRemaining)) {
        // A stream that cannot seek is read into memory, in proportion to its bytes.
        std::ostringstream copy;
        copy << in.rdbuf();
        std::istringstream buffered(copy.str());
        // The copy can seek, so the recursion goes only one level deep; an empty source is
        // reported there as an empty file.
        return ReadPackedLiveMesh(buffered, record, pError);
    }
    if (nRemaining == 0) {
        return Fail(pError, "the file is empty");
    }
    PackedReader reader(in, nRemaining);
    if (!ReadLayout(reader, record, pError) || !CheckRecord(record, pError)) {
        record.FreeArrays();
        return false;
    }
    xgm::DebugPrintf("[ReadPackedLiveMesh] have %u vertices, %u triangles\n", record.nVertices, record.nTriangles);
    return true;
}

// When the file cannot be opened the record keeps its earlier arrays, since they are freed only in
// ReadPackedLiveMesh; callers must go by the result.
bool ReadPackedLiveMeshFile(const char* pFileName, PackedLiveMesh& record, std::string* pError)
{
    std::ifstream in(pFileName != nullptr ? pFileName : "", std::ios::binary);
    if (!in.is_open()) {
        return Fail(pError, std::string("cannot open ") + (pFileName != nullptr ? pFileName : "(no name)"));
    }
    return ReadPackedLiveMesh(in, record, pError);
}

}  // namespace fc

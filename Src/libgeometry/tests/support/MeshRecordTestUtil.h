/*
 * Turns a mesh, or element lists a test fills in by hand, into record bytes, and tells whether two
 * meshes hold the same data. RecordFromMesh copies the live elements of a mesh into a
 * RecordContents, which a test may edit before RecordBytes or WriteRecord encodes it for the
 * chosen version. StoredBytes gives the library's own bytes for a mesh, and SameMesh compares two
 * meshes slot by slot. The writer does not validate: ids, bounds and chunk sizes go out as given,
 * so malformed records can be built too. RecordVertex and RecordTriangle are also the byte layout
 * of version 4 elements.
 */
#pragma once
// Support of the mesh record tests: a writer of hand-built records in any of
// the four versions (the library writes only the newest), and a field-by-field
// comparison of two meshes that includes free slots.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "base/BinarySerializer.h"
#include "mesh/core/VFTriangleMesh.h"
#include "VFTriangleMeshTestUtil.h"

namespace meshtest {

// A mesh whose whole vertex records (auxiliary values and flags included) the
// tests can read and write.
class RecordMesh : public InspectableMesh
{
};

// The field order is the byte order of the record. All members are four bytes wide, so there is no
// padding, and the 4 + 12 + 12 + 8 + 16 + 4 = 56 bytes can be copied whole into a version 4 block.
// Adding or moving a field changes those records.
struct RecordVertex
{
    uint32_t nID;
    float vPosition[3];
    float vNormal[3];
    float vAux[2];
    float vColor[4];
    uint32_t nFlags;
};

// Also free of padding: 4 + 12 + 4 + 4 = 24 bytes. Version 4 holds both groups, version 3 only
// nGroupID, versions 1 and 2 neither.
struct RecordTriangle
{
    uint32_t nID;
    uint32_t nVertices[3];
    int32_t nGroupID;
    int32_t nGroupID2;
};

// Elements are written in list order without checks, so ids may repeat, be unsorted or lie beyond
// a bound.
struct RecordContents
{
    int nVersion = 4;  // 1 to 4 for "VFMesh 1.0" to "VFMesh 1.3"
    uint32_t nVertexBound = 0;
    uint32_t nTriangleBound = 0;
    std::vector<RecordVertex> vVertices;
    std::vector<RecordTriangle> vTriangles;
    // Version 4 only: the chunk sizes in the header and the block lengths;
    // bytes beyond the 56 / 24 of the chunks are filled with 0xEE.
    uint32_t nVertexChunkSize = 56;
    uint32_t nTriangleChunkSize = 24;
};

// The number is not range checked: 5 gives "VFMesh 1.4", and WriteRecord then writes colors but
// neither chunk sizes nor groups.
inline std::string RecordTag(int nVersion)
{
    return "VFMesh 1." + std::to_string(nVersion - 1);
}

// The bounds default to one past the largest id when left 0.
inline void WriteRecord(const RecordContents& rec, xgm::BinarySerializer& s)
{
    // A bound set by the caller is written unchanged, even when an id lies beyond it; only a 0 is
    // replaced. Ids 2 and 5 give a bound of 6, and an empty list leaves 0.
    uint32_t nVertexBound = rec.nVertexBound;
    uint32_t nTriangleBound = rec.nTriangleBound;
    for (const RecordVertex& v : rec.vVertices) {
        if (rec.nVertexBound == 0 && v.nID + 1 > nVertexBound) {
            nVertexBound = v.nID + 1;
        }
    }
    for (const RecordTriangle& t : rec.vTriangles) {
        if (rec.nTriangleBound == 0 && t.nID + 1 > nTriangleBound) {
            nTriangleBound = t.nID + 1;
        }
    }
    s.WriteString(RecordTag(rec.nVersion));
    s.WriteUInt(nVertexBound);
    s.WriteUInt(static_cast<uint32_t>(rec.vVertices.size()));
    s.WriteUInt(nTriangleBound);
    s.WriteUInt(static_cast<uint32_t>(rec.vTriangles.size()));
    if (rec.nVersion == 4) {
        s.WriteUInt(rec.nVertexChunkSize);
        s.WriteUInt(rec.nTriangleChunkSize);
    }
    for (const RecordVertex& v : rec.vVertices) {
        if (rec.nVersion == 4) {
            // The block length follows the size in the header, not the struct. A size of 64 gives
            // the 56 struct bytes and eight of 0xEE; a size of 40 cuts off the last three color
            // values and the flags. The minimum keeps the copy inside both buffers.
            std::vector<unsigned char> block(rec.nVertexChunkSize, 0xEE);
            std::memcpy(block.data(), &v, std::min<size_t>(sizeof(v), block.size()));
            s.WriteBytes(block.data(), block.size());
            continue;
        }
        s.WriteUInt(v.nID);
        for (float f : v.vPosition) {
            s.WriteFloat(f);
        }
        for (float f : v.vNormal) {
            s.WriteFloat(f);
        }
        s.WriteFloat(v.vAux[0]);
        s.WriteFloat(v.vAux[1]);
        // In version 1 the flags follow the auxiliary values directly.
        if (rec.nVersion >= 2) {
            for (float f : v.vColor) {
                s.WriteFloat(f);
            }
        }
        s.WriteUInt(v.nFlags);
    }
    for (const RecordTriangle& t : rec.vTriangles) {
        if (rec.nVersion == 4) {
            std::vector<unsigned char> block(rec.nTriangleChunkSize, 0xEE);
            std::memcpy(block.data(), &t, std::min<size_t>(sizeof(t), block.size()));
            s.WriteBytes(block.data(), block.size());
            continue;
        }
        s.WriteUInt(t.nID);
        for (uint32_t v : t.nVertices) {
            s.WriteUInt(v);
        }
        // Version 4 triangles have already left through the continue above, and versions 1 and 2
        // end after the corners. The secondary group is not written here.
        if (rec.nVersion == 3) {
            s.WriteInt(t.nGroupID);
        }
    }
}

// The record fields of a mesh, to be written in any version.
inline RecordContents RecordFromMesh(const RecordMesh& mesh, int nVersion)
{
    RecordContents rec;
    // The version only picks the later encoding. All fields are copied regardless, and WriteRecord
    // leaves out what the version cannot hold.
    rec.nVersion = nVersion;
    // Taken from the mesh and not from the ids, so that free slots at the end are kept: with a
    // bound of 8 and 5 as the last live id, 8 is written, where WriteRecord's default would be 6.
    rec.nVertexBound = mesh.GetMaxVertexID();
    rec.nTriangleBound = mesh.GetMaxTriangleID();
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        const RecordMesh::Vertex v = mesh.VertexRecord(vID);
        RecordVertex r{};
        r.nID = vID;
        for (int k = 0; k < 3; ++k) {
            r.vPosition[k] = v.vPosition[k];
            r.vNormal[k] = v.vNormal[k];
        }
        r.vAux[0] = v.vAux[0];
        r.vAux[1] = v.vAux[1];
        for (int k = 0; k < 4; ++k) {
            r.vColor[k] = v.vColor[k];
        }
        r.nFlags = v.nFlags;
        rec.vVertices.push_back(r);
    }
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            const unsigned* t = mesh.GetTriangle(tID);
            rec.vTriangles.push_back(RecordTriangle{tID, {t[0], t[1], t[2]},
                                                     static_cast<int32_t>(mesh.GetTriangleGroup(tID)),
                                                     static_cast<int32_t>(mesh.GetTriangleSecondaryGroup(tID))});
        }
    }
    return rec;
}

inline std::vector<unsigned char> RecordBytes(const RecordContents& rec)
{
    xgm::BinarySerializer s;
    WriteRecord(rec, s);
    return s.GetBuffer();
}

inline std::vector<unsigned char> StoredBytes(const xgm::VFTriangleMesh& mesh)
{
    xgm::BinarySerializer s;
    // A failed Store marks the test as failed but does not end it; the caller still gets the bytes
    // in the buffer.
    EXPECT_TRUE(mesh.Store(s));
    return s.GetBuffer();
}

// Same slot bounds, same live ids, and the same stored data of every element.
// Floats are compared bit for bit (NaN included).
inline ::testing::AssertionResult SameMesh(const RecordMesh& a, const RecordMesh& b)
{
    // Equal bounds are needed before the loops, which use the ids of a to ask b. The message
    // prints only the bounds, so equal numbers in it mean that the live counts differ.
    if (a.GetMaxVertexID() != b.GetMaxVertexID() || a.GetMaxTriangleID() != b.GetMaxTriangleID() ||
        a.GetVertexCount() != b.GetVertexCount() || a.GetTriangleCount() != b.GetTriangleCount()) {
        return ::testing::AssertionFailure() << "bounds or counts differ: " << a.GetMaxVertexID() << "/"
                                             << b.GetMaxVertexID() << " vertex slots, " << a.GetMaxTriangleID()
                                             << "/" << b.GetMaxTriangleID() << " triangle slots";
    }
    for (unsigned vID = 0; vID < a.GetMaxVertexID(); ++vID) {
        if (a.IsVertex(vID) != b.IsVertex(vID)) {
            return ::testing::AssertionFailure() << "vertex " << vID << " live in one mesh only";
        }
        if (!a.IsVertex(vID)) {
            continue;
        }
        const RecordMesh::Vertex va = a.VertexRecord(vID);
        const RecordMesh::Vertex vb = b.VertexRecord(vID);
        // Comparing bytes makes a NaN equal to itself when its bits match, and makes 0.0 differ
        // from -0.0.
        const bool bSame = std::memcmp(&va.vPosition, &vb.vPosition, sizeof(va.vPosition)) == 0 &&
                           std::memcmp(&va.vNormal, &vb.vNormal, sizeof(va.vNormal)) == 0 &&
                           std::memcmp(&va.vAux, &vb.vAux, sizeof(va.vAux)) == 0 &&
                           std::memcmp(&va.vColor, &vb.vColor, sizeof(va.vColor)) == 0 && va.nFlags == vb.nFlags;
        if (!bSame) {
            return ::testing::AssertionFailure() << "vertex " << vID << " data differ";
        }
    }
    for (unsigned tID = 0; tID < a.GetMaxTriangleID(); ++tID) {
        if (a.IsTriangle(tID) != b.IsTriangle(tID)) {
            return ::testing::AssertionFailure() << "triangle " << tID << " live in one mesh only";
        }
        if (!a.IsTriangle(tID)) {
            continue;
        }
        const unsigned* ta = a.GetTriangle(tID);
        const unsigned* tb = b.GetTriangle(tID);
        // Corner order counts: (0, 1, 2) and (1, 2, 0) differ although they are the same face.
        if (ta[0] != tb[0] || ta[1] != tb[1] || ta[2] != tb[2] ||
            a.GetTriangleGroup(tID) != b.GetTriangleGroup(tID) ||
            a.GetTriangleSecondaryGroup(tID) != b.GetTriangleSecondaryGroup(tID)) {
            return ::testing::AssertionFailure() << "triangle " << tID << " differs";
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace meshtest

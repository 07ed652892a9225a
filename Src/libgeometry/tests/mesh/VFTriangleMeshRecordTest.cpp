// The mesh record: exact bytes of what Store writes, restores of all four
// versions, exact ids across a round trip, and refusal of damaged records
// without harm to the mesh in either break mode.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "CorpusCheck.h"
#include "MeshRecordTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::RecordMesh;
using meshtest::RecordContents;
using meshtest::RecordTriangle;
using meshtest::RecordVertex;
using xgm::BinarySerializer;
using xgm::IMesh;

// Copies the bytes because the fields sit at unaligned offsets such as 15, where reading through a
// cast pointer would be undefined. The caller must make sure that four bytes exist at nAt.
uint32_t LoadUInt(const std::vector<unsigned char>& v, size_t nAt)
{
    uint32_t n;
    std::memcpy(&n, v.data() + nAt, 4);
    return n;
}

float LoadFloat(const std::vector<unsigned char>& v, size_t nAt)
{
    float f;
    std::memcpy(&f, v.data() + nAt, 4);
    return f;
}

// Aux, colour and flags get values unlike what a restore fills in for missing fields (colour 1,
// for example), so a test can tell a field that was read from one that was defaulted.
RecordVertex MakeVertex(uint32_t nID, float x, float y, float z)
{
    RecordVertex v{};
    v.nID = nID;
    v.vPosition[0] = x;
    v.vPosition[1] = y;
    v.vPosition[2] = z;
    v.vNormal[2] = 1.0f;
    v.vAux[0] = 0.25f;
    v.vAux[1] = -0.5f;
    for (float& c : v.vColor) {
        c = 0.5f;
    }
    v.nFlags = 0x40;
    return v;
}

// The secondary group defaults to -1, which lands in the record as 0xFFFFFFFF and reads back as
// InvalidID.
RecordTriangle MakeTriangle(uint32_t nID, uint32_t a, uint32_t b, uint32_t c, int32_t nGroup = 0, int32_t nGroup2 = -1)
{
    return RecordTriangle{nID, {a, b, c}, nGroup, nGroup2};
}

// Two triangles (ids 0 and 2) over vertices 0, 1, 2, 4 with slot 3 free.
RecordContents TwoTriangleRecord(int nVersion)
{
    // The triangles share edge 1-2 and carry groups 3 and 7. The gaps at vertex 3 and triangle 1
    // make any renumbering visible. Offsets and expected values throughout these tests depend on
    // this exact content, so a change here reaches far.
    RecordContents rec;
    rec.nVersion = nVersion;
    rec.vVertices = {MakeVertex(0, 0, 0, 0), MakeVertex(1, 1, 0, 0), MakeVertex(2, 0, 1, 0), MakeVertex(4, 1, 1, 0)};
    rec.vTriangles = {MakeTriangle(0, 0, 1, 2, 3), MakeTriangle(2, 1, 4, 2, 7)};
    return rec;
}

// Returns what Restore returns. The serializer is gone afterwards, so tests that check how far the
// cursor moved set up their own.
bool RestoreBytes(RecordMesh& mesh, const std::vector<unsigned char>& bytes)
{
    BinarySerializer s;
    EXPECT_TRUE(s.SetBuffer(bytes));
    return mesh.Restore(s);
}

// Every test leaves the break mode as it found it.
class VFTriangleMeshRecordTest : public ::testing::Test
{
protected:
    // The break mode is global to the process. TearDown also runs after a failed ASSERT has left
    // the test body early, so the saved value is put back in that case too.
    void SetUp() override { m_nBreakMode = lgGetBreakMode(); }
    void TearDown() override { lgSetBreakMode(m_nBreakMode); }

private:
    int m_nBreakMode = 0;
};

// A mesh with free vertex and triangle slots inside and at the end of the id
// ranges, a non-manifold edge, an isolated vertex, groups, colours, auxiliary
// values and flags.
void BuildRichMesh(RecordMesh& mesh)
{
    // Creates vertices 0 to 19 and triangles 0 to 23. The additions below follow on from these
    // ids.
    meshtest::AddGrid(mesh, 4, 3);
    const unsigned nFin = mesh.AppendVertex(Wm4::Vector3f(0.5f, 0.5f, 1.0f));
    // Three more triangles on the grid's boundary edge 0-1 make it non-manifold.
    mesh.AppendTriangle(0, 1, nFin);
    // Winds against the two other added triangles, so the crowded edge holds triangles of both
    // directions.
    mesh.AppendTriangle(1, 0, mesh.AppendVertex(Wm4::Vector3f(0.5f, -0.5f, -1.0f)));
    mesh.AppendTriangle(0, 1, mesh.AppendVertex(Wm4::Vector3f(0.5f, 0.0f, 2.0f)));
    mesh.AppendVertex(Wm4::Vector3f(9.0f, 9.0f, 9.0f));  // isolated
    // Removals come after all appends; otherwise the freed slots would be filled again by the next
    // append.
    mesh.RemoveTriangle(5);
    mesh.RemoveTriangle(11);
    mesh.RemoveVertex(7);
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            // Groups cycle through 0 to 3, and each triangle id divisible by 3 gets no secondary
            // group, so both a real value and InvalidID pass through the record.
            mesh.SetTriangleGroup(tID, tID % 4);
            mesh.SetTriangleSecondaryGroup(tID, tID % 3 == 0 ? IMesh::InvalidID : tID);
        }
    }
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (mesh.IsVertex(vID)) {
            // VertexRecord is copied into a local, changed and written back. Aux and flags depend
            // on the id, so data landing on the wrong vertex shows up.
            RecordMesh::Vertex v = mesh.VertexRecord(vID);
            v.vAux = Wm4::Vector2f(0.5f * vID, -1.0f * vID);
            v.vColor = Wm4::Vector4f(0.1f * (vID % 10), 0.2f, 0.3f, 1.0f);
            // Of unit length (0.36 + 0.64 = 1), so versions that normalise on reading have nothing
            // to change.
            v.vNormal = Wm4::Vector3f(0.0f, 0.6f, 0.8f);
            v.nFlags = 0x100u * vID;
            mesh.SetVertexRecord(vID, v);
        }
    }
    // Free slots at the end of both ranges as well.
    const unsigned nLastTri = mesh.GetMaxTriangleID() - 1;
    // Frees the highest triangle id. The record cannot bring such a trailing slot back, which is
    // why this mesh is marked with bTrailingFreeSlots.
    mesh.RemoveTriangle(nLastTri);
}

// ---- Store --------------------------------------------------------------------------

TEST_F(VFTriangleMeshRecordTest, EmptyMeshStoresThirtyNineBytes)
{
    RecordMesh mesh;
    const std::vector<unsigned char> bytes = meshtest::StoredBytes(mesh);
    // Read in order: the tag length 11 (ten characters and a NUL), the tag, four zero words for
    // bounds and counts, then the chunk sizes 56 and 24. That makes 4 + 11 + 16 + 8 = 39 bytes.
    const unsigned char expected[39] = {11, 0, 0, 0, 'V', 'F', 'M', 'e', 's', 'h', ' ', '1', '.', '3', 0,
                                        0,  0, 0, 0, 0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,
                                        0,  56, 0, 0, 0, 24, 0, 0, 0};
    ASSERT_EQ(bytes.size(), 39u);
    EXPECT_EQ(0, std::memcmp(bytes.data(), expected, 39));

    RecordMesh restored;
    // Gives the target something to lose: restoring an empty record must clear the mesh, not leave
    // it alone.
    restored.AppendVertex(Wm4::Vector3f(1, 2, 3));
    EXPECT_TRUE(RestoreBytes(restored, bytes));
    EXPECT_EQ(restored.GetVertexCount(), 0u);
    EXPECT_EQ(restored.GetMaxVertexID(), 0u);
    // Even with no triangles the next group id is 1, since 0 is the default group.
    EXPECT_EQ(restored.GetNextGroupID(), 1u);
}

TEST_F(VFTriangleMeshRecordTest, StoreWritesChunksAtTheirOffsets)
{
    RecordMesh mesh;
    ASSERT_TRUE(RestoreBytes(mesh, meshtest::RecordBytes(TwoTriangleRecord(4))));
    // Sets bit 9, which is 0x200. Together with the 0x40 from the record the flags become 0x240,
    // so the bits already there must be kept.
    mesh.SetVertexFlag(4, 9);
    const std::vector<unsigned char> bytes = meshtest::StoredBytes(mesh);
    // Each element is a 4-byte length followed by its chunk: 60 bytes per vertex and 28 per
    // triangle, 335 bytes in all.
    ASSERT_EQ(bytes.size(), 39u + 4 * 60 + 2 * 28);
    // Header: bounds and counts, chunk sizes.
    EXPECT_EQ(LoadUInt(bytes, 15), 5u);
    // The header gives bound before count for each kind: vertex bound 5 with 4 vertices, then
    // triangle bound 3 with 2 triangles. The bound is the highest id plus one.
    EXPECT_EQ(LoadUInt(bytes, 19), 4u);
    EXPECT_EQ(LoadUInt(bytes, 23), 3u);
    EXPECT_EQ(LoadUInt(bytes, 27), 2u);
    EXPECT_EQ(LoadUInt(bytes, 31), 56u);
    EXPECT_EQ(LoadUInt(bytes, 35), 24u);
    // Fourth vertex block: id 4 at (1, 1, 0).
    const size_t v3 = 39 + 3 * 60;
    // Offsets within a vertex block: length 0, id 4, position 8, normal 20, aux 32, colour 40,
    // flags 56.
    EXPECT_EQ(LoadUInt(bytes, v3), 56u);
    EXPECT_EQ(LoadUInt(bytes, v3 + 4), 4u);
    EXPECT_EQ(LoadFloat(bytes, v3 + 8), 1.0f);
    EXPECT_EQ(LoadFloat(bytes, v3 + 12), 1.0f);
    EXPECT_EQ(LoadFloat(bytes, v3 + 28), 1.0f);    // normal z
    EXPECT_EQ(LoadFloat(bytes, v3 + 32), 0.25f);   // aux
    EXPECT_EQ(LoadFloat(bytes, v3 + 36), -0.5f);
    EXPECT_EQ(LoadFloat(bytes, v3 + 40), 0.5f);    // colour red
    EXPECT_EQ(LoadUInt(bytes, v3 + 56), 0x240u);   // flags: 0x40 from the record, then bit 9
    // Second triangle block: id 2, vertices 1 4 2, groups 7 and -1.
    const size_t t1 = 39 + 4 * 60 + 28;
    // Offsets within a triangle block: length 0, id 4, corners 8 to 19, group 20, secondary group
    // 24.
    EXPECT_EQ(LoadUInt(bytes, t1), 24u);
    EXPECT_EQ(LoadUInt(bytes, t1 + 4), 2u);
    EXPECT_EQ(LoadUInt(bytes, t1 + 8), 1u);
    EXPECT_EQ(LoadUInt(bytes, t1 + 12), 4u);
    EXPECT_EQ(LoadUInt(bytes, t1 + 16), 2u);
    EXPECT_EQ(LoadUInt(bytes, t1 + 20), 7u);
    EXPECT_EQ(LoadUInt(bytes, t1 + 24), 0xFFFFFFFFu);
}

// ---- Round trips ----------------------------------------------------------------------

struct RoundTripCase
{
    const char* pName;
    // Fills an empty mesh and runs inside the test, so every run starts from a newly built one.
    std::function<void(RecordMesh&)> build;
    bool bTrailingFreeSlots;  // the restored bounds are then the highest id + 1
};

class MeshRecordRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
};

TEST_P(MeshRecordRoundTrip, KeepsIdsDataAndAdjacency)
{
    RecordMesh mesh;
    GetParam().build(mesh);
    // Checks the input first, so a broken builder is not mistaken for a fault of the record.
    ASSERT_TRUE(CheckMeshConsistency(mesh));
    const std::vector<unsigned char> bytes = meshtest::StoredBytes(mesh);

    RecordMesh restored;
    meshtest::AddGrid(restored, 2, 2);  // replaced by the restore
    BinarySerializer s;
    s.SetBuffer(bytes);
    ASSERT_TRUE(restored.Restore(s));
    // The restore must use up exactly the bytes that were stored; a remainder would shift whatever
    // follows in a shared buffer.
    EXPECT_EQ(s.GetCursor(), s.GetSize());
    EXPECT_TRUE(CheckMeshConsistency(restored));

    // Runs to the restored bound, which may be lower than that of the source when the source ends
    // in free slots.
    for (unsigned vID = 0; vID < restored.GetMaxVertexID(); ++vID) {
        EXPECT_EQ(restored.IsVertex(vID), mesh.IsVertex(vID)) << vID;
    }
    for (unsigned tID = 0; tID < restored.GetMaxTriangleID(); ++tID) {
        EXPECT_EQ(restored.IsTriangle(tID), mesh.IsTriangle(tID)) << tID;
    }
    // With trailing free slots the bounds differ by design, so neither the whole-mesh nor the byte
    // comparison can hold. The other cases must match exactly.
    if (!GetParam().bTrailingFreeSlots) {
        EXPECT_TRUE(meshtest::SameMesh(mesh, restored));
        EXPECT_EQ(meshtest::StoredBytes(restored), bytes);
    }
    // The expected counter is the largest group in use plus one, and 1 for a mesh without
    // triangles.
    unsigned nMaxGroup = 0;
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (mesh.IsTriangle(tID)) {
            nMaxGroup = std::max(nMaxGroup, mesh.GetTriangleGroup(tID));
        }
    }
    EXPECT_EQ(restored.GetNextGroupID(), nMaxGroup + 1);

    // The hand-built writer of the tests agrees with Store, and the older
    // versions of the same mesh restore the same elements.
    EXPECT_EQ(meshtest::RecordBytes(meshtest::RecordFromMesh(mesh, 4)), bytes);
    // The older layouts are compared with the restored mesh and not with the source, because all
    // of these come out of a record and so have the same bounds.
    for (int nVersion = 1; nVersion <= 3; ++nVersion) {
        RecordMesh old;
        ASSERT_TRUE(RestoreBytes(old, meshtest::RecordBytes(meshtest::RecordFromMesh(mesh, nVersion))));
        EXPECT_TRUE(CheckMeshConsistency(old));
        ASSERT_EQ(old.GetMaxVertexID(), restored.GetMaxVertexID());
        ASSERT_EQ(old.GetMaxTriangleID(), restored.GetMaxTriangleID());
        for (unsigned tID = 0; tID < old.GetMaxTriangleID(); ++tID) {
            ASSERT_EQ(old.IsTriangle(tID), restored.IsTriangle(tID));
            if (old.IsTriangle(tID)) {
                EXPECT_EQ(old.GetTriangle(tID)[2], restored.GetTriangle(tID)[2]);
                // Versions 1 and 2 carry no group, so each triangle falls back to group 0.
                EXPECT_EQ(old.GetTriangleGroup(tID), nVersion == 3 ? restored.GetTriangleGroup(tID) : 0u);
            }
        }
    }

    // A second round trip gives the same mesh, and both append at the same
    // ids: the free slots lowest first, then the end.
    RecordMesh again;
    ASSERT_TRUE(RestoreBytes(again, meshtest::StoredBytes(restored)));
    EXPECT_TRUE(meshtest::SameMesh(restored, again));
    // Lists the ids that the next appends must return. For the case with isolated vertices 0, 1, 3
    // and 4 this is 2, then 5, then 6.
    std::vector<unsigned> vFree;
    for (unsigned vID = 0; vID < restored.GetMaxVertexID(); ++vID) {
        if (!restored.IsVertex(vID)) {
            vFree.push_back(vID);
        }
    }
    vFree.push_back(restored.GetMaxVertexID());
    vFree.push_back(restored.GetMaxVertexID() + 1);
    for (unsigned nExpected : vFree) {
        // Appending to both meshes in step shows that their free lists agree in order, which
        // comparing the elements alone does not reveal.
        EXPECT_EQ(restored.AppendVertex(Wm4::Vector3f(0, 0, 0)), nExpected);
        EXPECT_EQ(again.AppendVertex(Wm4::Vector3f(0, 0, 0)), nExpected);
    }
}

const RoundTripCase RoundTripCases[] = {
    {"Empty", [](RecordMesh&) {}, false},
    {"SingleTriangle", [](RecordMesh& m) { meshtest::AddFan(m, 1, false); }, false},
    {"GridWithHoles",
     [](RecordMesh& m) {
         // A grid of 36 vertices and 50 triangles. Vertex 0 is a corner at the very start of the
         // range and vertex 14 lies inside, so the holes differ in how many triangles go with
         // them.
         meshtest::AddGrid(m, 5, 5);
         m.RemoveVertex(0);
         m.RemoveVertex(14);
         m.RemoveTriangle(20);
     },
     false},
    {"RichMesh", BuildRichMesh, true},
    {"IsolatedVerticesOnly",
     [](RecordMesh& m) {
         // Vertices without any triangle must still be written and keep their ids around the gap
         // at 2.
         for (int i = 0; i < 5; ++i) {
             m.AppendVertex(Wm4::Vector3f(float(i), 0, 0));
         }
         m.RemoveVertex(2);
     },
     false},
    {"ClosedFans",
     [](RecordMesh& m) {
         meshtest::AddFan(m, 9, true);
         // The second fan shares nothing with the first, so adjacency has to come back for two
         // separate parts.
         meshtest::AddFan(m, 3, true, nullptr, Wm4::Vector3f(5, 0, 0));
         m.SetTriangleGroup(4, 12);
     },
     false},
};

// GoogleTest accepts just letters, digits and underscores in these names and requires them to be
// unique, so pName must have no spaces here, unlike the tables that use it for a trace.
INSTANTIATE_TEST_SUITE_P(VFTriangleMeshRecord, MeshRecordRoundTrip, ::testing::ValuesIn(RoundTripCases),
                         [](const ::testing::TestParamInfo<RoundTripCase>& info) { return info.param.pName; });

// A mesh holding two triangles on the same three vertices (the reader
// refuses such a record) is not written: nothing is appended, so a scene
// cannot be saved in a form that reopens without the object.
TEST_F(VFTriangleMeshRecordTest, StoreRefusesTwinTrianglesAndAppendsNothing)
{
    // The first pass inserts the twin with two corners swapped, the second with the same order.
    // Either way the vertex set repeats, and that alone must be refused.
    for (bool bSameWinding : {false, true}) {
        SCOPED_TRACE(bSameWinding ? "same winding" : "back to back");
        RecordMesh mesh;
        meshtest::AddGrid(mesh, 3, 2);
        const unsigned* t = mesh.GetTriangle(2);
        // The corner ids are copied first, because inserting a triangle may move the storage that
        // t points into.
        const unsigned a = t[0], b = t[1], c = t[2];
        ASSERT_TRUE(bSameWinding ? mesh.InsertTriangleAllowingTwins(mesh.GetMaxTriangleID(), a, b, c)
                                 : mesh.InsertTriangleAllowingTwins(mesh.GetMaxTriangleID(), a, c, b));
        BinarySerializer s;
        // A value already in the buffer makes the size check meaningful: a refusal must neither
        // add to nor cut what the caller has written.
        ASSERT_TRUE(s.WriteUInt(7));
        const size_t nBefore = s.GetSize();
        {
            xgm::DebugOutputCapture quiet;
            EXPECT_FALSE(mesh.Store(s));
        }
        EXPECT_EQ(s.GetSize(), nBefore);
        // The twin was inserted at the end of the range, so it has the highest id. With it gone
        // the same serializer accepts the mesh, which shows that the refusal came from the twin.
        mesh.RemoveTriangle(mesh.GetMaxTriangleID() - 1);
        EXPECT_TRUE(mesh.Store(s)) << "the same mesh without the twin";
    }
}

TEST_F(VFTriangleMeshRecordTest, RemovedFirstVertexStaysFree)
{
    RecordMesh mesh;
    mesh.AppendVertex(Wm4::Vector3f(5, 5, 5));
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
    const unsigned tID = mesh.AppendTriangle(a, b, c);
    // Frees id 0, the very first slot. The remaining vertices must keep ids 1 to 3 and not move
    // down to 0 to 2, or the triangle would point at the wrong corners.
    mesh.RemoveVertex(0);
    const std::vector<unsigned char> bytes = meshtest::StoredBytes(mesh);
    // The count is 3 while the highest id is also 3, so a reader that took the count for the bound
    // would lose the last vertex.
    ASSERT_EQ(LoadUInt(bytes, 19), 3u);
    EXPECT_EQ(LoadUInt(bytes, 39 + 4), 1u);
    EXPECT_EQ(LoadUInt(bytes, 39 + 60 + 4), 2u);
    EXPECT_EQ(LoadUInt(bytes, 39 + 120 + 4), 3u);

    RecordMesh restored;
    ASSERT_TRUE(RestoreBytes(restored, bytes));
    EXPECT_FALSE(restored.IsVertex(0));
    EXPECT_EQ(restored.GetMaxVertexID(), 4u);
    ASSERT_TRUE(restored.IsTriangle(tID));
    EXPECT_EQ(restored.GetTriangle(tID)[0], a);
    EXPECT_EQ(restored.GetTriangle(tID)[1], b);
    EXPECT_EQ(restored.GetTriangle(tID)[2], c);
}

// What is left of a large mesh after cutting away all but a small region
// keeps its ids in the millions, and reads back.
TEST_F(VFTriangleMeshRecordTest, SmallRegionOfALargeMeshReadsBack)
{
    RecordMesh mesh;
    const unsigned nFirstVertex = 1500000;
    const unsigned nFirstTriangle = 3000000;
    for (unsigned k = 0; k < 4; ++k) {
        // Vertex ids are spaced by 7, at +0, +7, +14 and +21, for the corners of a unit square.
        // The gaps are free slots that must come back as free.
        ASSERT_TRUE(mesh.InsertVertex(nFirstVertex + 7 * k, Wm4::Vector3f(float(k % 2), float(k / 2), 0.0f),
                                      Wm4::Vector3f(0, 0, 1)));
    }
    ASSERT_TRUE(mesh.InsertTriangle(nFirstTriangle, nFirstVertex, nFirstVertex + 7, nFirstVertex + 14));
    ASSERT_TRUE(mesh.InsertTriangle(nFirstTriangle + 5, nFirstVertex + 7, nFirstVertex + 21, nFirstVertex + 14));

    RecordMesh restored;
    // By the formula tested further down, the slot tables for these ids take about 276 MB for just
    // six elements, and this must stay within the default ceiling.
    ASSERT_TRUE(RestoreBytes(restored, meshtest::StoredBytes(mesh)));
    EXPECT_TRUE(meshtest::SameMesh(restored, mesh));
    // Highest vertex offset 21 plus one, and highest triangle offset 5 plus one.
    EXPECT_EQ(restored.GetMaxVertexID(), nFirstVertex + 22);
    EXPECT_EQ(restored.GetMaxTriangleID(), nFirstTriangle + 6);
    EXPECT_TRUE(CheckMeshConsistency(restored));
}

// A region of a few thousand triangles cut from a mesh whose triangle ids run
// past 2^24 and vertex ids past 2^23 (as in a mesh of 17 million triangles):
// the record restores, and stores again to the same bytes. (The record is
// made by the tests' writer, which agrees with Store byte for byte.)
TEST_F(VFTriangleMeshRecordTest, RegionOfAMeshWithIdsPast2To24RoundTripsByteExactly)
{
    const unsigned nSide = 40;  // 40 x 40 vertices, 3042 triangles
    const unsigned nTopVertex = (1u << 23) + 1000;
    const unsigned nTopTriangle = (1u << 24) + 2000;
    const unsigned nTriangles = 2 * (nSide - 1) * (nSide - 1);
    // The region's ids are scattered as a cut leaves them: every 7th vertex
    // id and every 3rd triangle id up to the top ones.
    auto vertexID = [&](unsigned i, unsigned j) {
        // The last corner (39, 39) gets nTopVertex, and each step back in row order lowers the id
        // by 7; (0, 0) gets 8378415, just below 2^23. Ids therefore straddle that power of two and
        // rise in the order in which the vertices are pushed, which the byte comparison at the end
        // needs.
        return nTopVertex - 7 * ((nSide - 1 - j) * nSide + (nSide - 1 - i));
    };
    RecordContents rec;
    for (unsigned j = 0; j < nSide; ++j) {
        for (unsigned i = 0; i < nSide; ++i) {
            rec.vVertices.push_back(MakeVertex(vertexID(i, j), float(i), float(j), 0.1f * float(i % 3)));
        }
    }
    // Starts 3 * 3041 = 9123 below the top, at 16770093, which is still under 2^24. Each cell uses
    // tID and tID + 3 and moves on by 6, so the last triangle lands exactly on nTopTriangle.
    unsigned tID = nTopTriangle - 3 * (nTriangles - 1);
    for (unsigned j = 0; j + 1 < nSide; ++j) {
        for (unsigned i = 0; i + 1 < nSide; ++i) {
            rec.vTriangles.push_back(
                MakeTriangle(tID, vertexID(i, j), vertexID(i + 1, j), vertexID(i + 1, j + 1), int32_t(i / 10)));
            rec.vTriangles.push_back(
                MakeTriangle(tID + 3, vertexID(i, j), vertexID(i + 1, j + 1), vertexID(i, j + 1), int32_t(j / 10)));
            tID += 6;
        }
    }
    const std::vector<unsigned char> bytes = meshtest::RecordBytes(rec);

    RecordMesh restored;
    BinarySerializer s;
    s.SetBuffer(bytes);
    // The slot tables come to roughly 1.54 GB, so the default memory ceiling must not drop below
    // that if this region is to open.
    ASSERT_TRUE(restored.Restore(s));
    EXPECT_EQ(s.GetCursor(), s.GetSize());
    EXPECT_EQ(restored.GetVertexCount(), nSide * nSide);
    EXPECT_EQ(restored.GetTriangleCount(), nTriangles);
    EXPECT_EQ(restored.GetMaxVertexID(), nTopVertex + 1);
    EXPECT_EQ(restored.GetMaxTriangleID(), nTopTriangle + 1);
    // Each side of the 40 x 40 grid has 39 open edges, 156 in all. More would mean that
    // neighbouring triangles were not joined across their shared edges.
    EXPECT_EQ(restored.CountOpenEdges(), 4 * (nSide - 1));
    // Cell indices run to 38, so i / 10 and j / 10 reach at most 3.
    EXPECT_EQ(restored.GetNextGroupID(), 4u);
    EXPECT_TRUE(meshtest::StoredBytes(restored) == bytes);
}

TEST_F(VFTriangleMeshRecordTest, RecordsFollowEachOtherInOneBuffer)
{
    RecordMesh first;
    meshtest::AddGrid(first, 2, 1);
    RecordMesh second;
    meshtest::AddFan(second, 5, true);
    BinarySerializer s;
    ASSERT_TRUE(first.Store(s));
    ASSERT_TRUE(second.Store(s));
    // A value behind the two records shows whether the second restore stops at its own end.
    s.WriteUInt(0xABCD);

    RecordMesh a, b;
    // Writing has moved the end of the buffer, not the read position, so the first restore begins
    // with the first record.
    ASSERT_TRUE(a.Restore(s));
    ASSERT_TRUE(b.Restore(s));
    uint32_t nTail = 0;
    ASSERT_TRUE(s.ReadUInt(nTail));
    EXPECT_EQ(nTail, 0xABCDu);
    EXPECT_TRUE(meshtest::SameMesh(a, first));
    EXPECT_TRUE(meshtest::SameMesh(b, second));
}

TEST_F(VFTriangleMeshRecordTest, NextGroupIdFollowsTheLargestStoredGroup)
{
    RecordContents rec;
    rec.vVertices = {MakeVertex(0, 0, 0, 0), MakeVertex(1, 1, 0, 0), MakeVertex(2, 0, 1, 0), MakeVertex(3, 1, 1, 0),
                      MakeVertex(4, 2, 1, 0)};
    rec.vTriangles = {MakeTriangle(0, 0, 1, 2, 0), MakeTriangle(1, 1, 3, 2, 3), MakeTriangle(2, 1, 4, 3, 7)};
    RecordMesh mesh;
    ASSERT_TRUE(RestoreBytes(mesh, meshtest::RecordBytes(rec)));
    EXPECT_EQ(mesh.GetNextGroupID(), 8u);
    // Allocation hands out the current value and moves the counter on.
    EXPECT_EQ(mesh.AllocateGroupID(), 8u);

    // A group id of -1 (InvalidID) does not wrap the counter to 0.
    rec.vTriangles[2].nGroupID = -1;
    // Restores into the same mesh, whose counter has already gone past 8. It must be set anew from
    // the record: the largest valid group is now 3, so the next is 4.
    ASSERT_TRUE(RestoreBytes(mesh, meshtest::RecordBytes(rec)));
    EXPECT_EQ(mesh.GetNextGroupID(), 4u);
    EXPECT_EQ(mesh.GetTriangleGroup(2), IMesh::InvalidID);
}

// ---- Versions -------------------------------------------------------------------------

struct VersionCase
{
    int nVersion;
    // Zero for versions 1 to 3, whose header has no chunk sizes; version 4 states them.
    uint32_t nVertexChunkSize;
    uint32_t nTriangleChunkSize;
    bool bStoresColour;
    bool bStoresGroup;
    bool bStoresGroup2;
};

class MeshRecordVersions : public ::testing::TestWithParam<VersionCase>
{
};

TEST_P(MeshRecordVersions, RestoreWithDefaultsForMissingFields)
{
    const VersionCase& vc = GetParam();
    RecordContents rec = TwoTriangleRecord(vc.nVersion);
    rec.nVertexChunkSize = vc.nVertexChunkSize;
    rec.nTriangleChunkSize = vc.nTriangleChunkSize;
    // One vertex gets a normal of length 2 and another a zero normal. Together they tell
    // normalising apart from copying, and show that a zero normal is not divided by its length.
    rec.vVertices[1].vNormal[2] = 2.0f;  // not unit
    rec.vVertices[2].vNormal[2] = 0.0f;
    rec.vVertices[2].vPosition[1] = std::numeric_limits<float>::quiet_NaN();
    // Covers a NaN with the sign bit set, as a check for a single bit pattern would miss it.
    rec.vVertices[3].vPosition[0] = -std::numeric_limits<float>::quiet_NaN();
    rec.vVertices[0].vPosition[2] = std::numeric_limits<float>::infinity();
    rec.vVertices[1].vPosition[1] = -std::numeric_limits<float>::infinity();
    rec.nVertexBound = 9;  // bounds above the highest id are fine
    rec.nTriangleBound = 4;

    RecordMesh mesh;
    BinarySerializer s;
    meshtest::WriteRecord(rec, s);
    ASSERT_TRUE(mesh.Restore(s));
    EXPECT_EQ(s.GetCursor(), s.GetSize());
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    // The result is the highest id plus one, not the 9 claimed by the record, so an oversized
    // bound leaves no trailing slots.
    EXPECT_EQ(mesh.GetMaxVertexID(), 5u);
    EXPECT_FALSE(mesh.IsVertex(3));
    EXPECT_EQ(mesh.GetMaxTriangleID(), 3u);
    EXPECT_FALSE(mesh.IsTriangle(1));

    const RecordMesh::Vertex v1 = mesh.VertexRecord(1);
    // Older versions normalise the normal; the newest stores it as it was.
    EXPECT_EQ(v1.vNormal[2], vc.nVersion == 4 ? 2.0f : 1.0f);
    // Stays zero in all versions; dividing by its length would have produced NaN.
    EXPECT_EQ(mesh.VertexRecord(2).vNormal[2], 0.0f);
    EXPECT_EQ(mesh.GetVertexRef(2)[1], 0.0f);  // NaN and infinite positions become 0
    EXPECT_EQ(mesh.GetVertexRef(0)[2], 0.0f);
    EXPECT_EQ(mesh.GetVertexRef(1)[1], 0.0f);
    // Only the bad component is replaced. Vertex 1 keeps x = 1 although its y was infinite, and
    // vertex 4 keeps y = 1.
    EXPECT_EQ(mesh.GetVertexRef(1)[0], 1.0f);
    EXPECT_EQ(mesh.GetVertexRef(4)[0], 0.0f);
    EXPECT_EQ(mesh.GetVertexRef(4)[1], 1.0f);
    EXPECT_EQ(v1.vAux[0], 0.25f);
    EXPECT_EQ(v1.vAux[1], -0.5f);
    EXPECT_EQ(v1.nFlags, 0x40u);
    // Version 1 has no colour and falls back to 1 in each channel; the first and the last one are
    // checked here.
    EXPECT_EQ(v1.vColor[0], vc.bStoresColour ? 0.5f : 1.0f);
    EXPECT_EQ(v1.vColor[3], vc.bStoresColour ? 0.5f : 1.0f);

    EXPECT_EQ(mesh.GetTriangle(2)[1], 4u);
    EXPECT_EQ(mesh.GetTriangleGroup(0), vc.bStoresGroup ? 3u : 0u);
    EXPECT_EQ(mesh.GetTriangleGroup(2), vc.bStoresGroup ? 7u : 0u);
    EXPECT_EQ(mesh.GetTriangleSecondaryGroup(2), vc.bStoresGroup2 ? 0xFFFFFFFFu : IMesh::InvalidID);
    // Without stored groups the largest is 0, so counting starts at 1.
    EXPECT_EQ(mesh.GetNextGroupID(), vc.bStoresGroup ? 8u : 1u);
}

const VersionCase VersionCases[] = {
    {1, 0, 0, false, false, false},
    {2, 0, 0, true, false, false},
    {3, 0, 0, true, true, false},
    {4, 56, 24, true, true, true},
    {4, 60, 32, true, true, true},  // longer chunks: only their first 56 / 24 bytes count
};

INSTANTIATE_TEST_SUITE_P(VFTriangleMeshRecord, MeshRecordVersions, ::testing::ValuesIn(VersionCases),
                         [](const ::testing::TestParamInfo<VersionCase>& info) {
                             // The chunk size is part of the name because version 4 appears twice
                             // and the names must differ: Version4Chunk56 and Version4Chunk60.
                             return "Version" + std::to_string(info.param.nVersion) + "Chunk" +
                                    std::to_string(info.param.nVertexChunkSize);
                         });

TEST_F(VFTriangleMeshRecordTest, VersionOneRecordSizes)
{
    // "VFMesh 1.0": 15-byte tag, 16-byte header, 40 bytes per vertex, 16 per triangle.
    EXPECT_EQ(meshtest::RecordBytes(TwoTriangleRecord(1)).size(), 15u + 16 + 4 * 40 + 2 * 16);
    EXPECT_EQ(meshtest::RecordBytes(TwoTriangleRecord(2)).size(), 15u + 16 + 4 * 56 + 2 * 16);
    EXPECT_EQ(meshtest::RecordBytes(TwoTriangleRecord(3)).size(), 15u + 16 + 4 * 56 + 2 * 20);
}

// ---- Refusals ---------------------------------------------------------------------------

// The mesh a refused restore must leave untouched.
void BuildBystander(RecordMesh& mesh)
{
    // The hole and the group make this mesh different from both an empty mesh and a plain grid, so
    // a partial overwrite or a reset would be noticed.
    meshtest::AddGrid(mesh, 3, 2);
    mesh.RemoveTriangle(4);
    mesh.SetTriangleGroup(0, 5);
}

struct DamageCase
{
    const char* pName;
    // A function instead of finished bytes, so each record is built when its test runs and not
    // while the static table is set up.
    std::function<std::vector<unsigned char>()> bytes;
};

// Changes the contents before they are written, so the layout around the damage stays well formed
// and the reader has to notice the content itself.
std::vector<unsigned char> Damaged(const std::function<void(RecordContents&)>& damage)
{
    RecordContents rec = TwoTriangleRecord(4);
    damage(rec);
    return meshtest::RecordBytes(rec);
}

// Overwrites four bytes of a finished record and so can make counts and lengths contradict the
// data behind them. nAt + 4 must stay within the 335 bytes.
std::vector<unsigned char> Patched(size_t nAt, uint32_t nValue)
{
    std::vector<unsigned char> bytes = meshtest::RecordBytes(TwoTriangleRecord(4));
    std::memcpy(bytes.data() + nAt, &nValue, 4);
    return bytes;
}

// Offsets used with Patched: 0 tag length, 19 vertex count, 27 triangle count, 31 and 35 chunk
// sizes, 99 the length word of the second vertex block, 307 that of the second triangle block. An
// id has to be below its bound, so setting the vertex bound to 4 condemns vertex 4.
const DamageCase DamageCases[] = {
    {"UnknownMinorVersion",
     [] {
         // Byte 13 is the last character of the tag, after the 4-byte length and nine characters,
         // so the tag becomes "VFMesh 1.4".
         std::vector<unsigned char> b = meshtest::RecordBytes(TwoTriangleRecord(4));
         b[13] = '4';
         return b;
     }},
    {"TagWithoutNul", [] { return Patched(0, 10); }},
    {"NotATag", [] { return std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF, 'V'}; }},
    {"VertexCountBeyondBytes", [] { return Patched(19, 5); }},
    {"HugeVertexCount", [] { return Patched(19, 0xFFFFFFFF); }},
    {"HugeTriangleCount", [] { return Patched(27, 0x40000000); }},
    {"VertexChunkTooSmall", [] { return Patched(31, 52); }},
    {"TriangleChunkTooSmall", [] { return Patched(35, 0); }},
    {"VertexBlockLength", [] { return Patched(39 + 60, 57); }},
    {"TriangleBlockLength", [] { return Patched(39 + 4 * 60 + 28, 23); }},
    {"VertexIdAtBound", [] { return Damaged([](RecordContents& r) { r.nVertexBound = 4; }); }},
    {"TriangleIdAtBound", [] { return Damaged([](RecordContents& r) { r.nTriangleBound = 2; }); }},
    {"VertexIdInvalid", [] { return Damaged([](RecordContents& r) { r.vVertices[3].nID = 0xFFFFFFFF; }); }},
    {"HugeSparseVertexRange",
     [] {
         return Damaged([](RecordContents& r) {
             // The triangle corner is changed along with the vertex id, so the reference stays
             // valid and the huge range is the one thing left to object to.
             r.vVertices[3].nID = 0x7FFFFFF0;
             r.vTriangles[1].nVertices[1] = 0x7FFFFFF0;
         });
     }},
    {"HugeSparseTriangleRange", [] { return Damaged([](RecordContents& r) { r.vTriangles[1].nID = 0x10000000; }); }},
    {"DuplicateVertexId", [] { return Damaged([](RecordContents& r) { r.vVertices[3].nID = 2; }); }},
    {"DuplicateTriangleId", [] { return Damaged([](RecordContents& r) { r.vTriangles[1].nID = 0; }); }},
    {"TriangleOnMissingVertex", [] { return Damaged([](RecordContents& r) { r.vTriangles[1].nVertices[1] = 3; }); }},
    {"TriangleBeyondVertexRange", [] { return Damaged([](RecordContents& r) { r.vTriangles[1].nVertices[1] = 9; }); }},
    {"TriangleRepeatsVertex", [] { return Damaged([](RecordContents& r) { r.vTriangles[1].nVertices[1] = 1; }); }},
    {"SameVerticesTwice",
     [] { return Damaged([](RecordContents& r) { r.vTriangles[1] = MakeTriangle(2, 2, 0, 1); }); }},
    {"SameVerticesTwiceFarApart",
     [] {
         return Damaged([](RecordContents& r) {
             r.vVertices.push_back(MakeVertex(5, 2, 2, 0));
             r.vTriangles.push_back(MakeTriangle(3, 1, 5, 4));
             // (4, 1, 0) and (0, 4, 1) are the same triangle begun at another corner, so comparing
             // corners position by position would not find the pair.
             r.vTriangles.push_back(MakeTriangle(4, 4, 1, 0));
             r.vTriangles.push_back(MakeTriangle(5, 0, 4, 1));
         });
     }},
    // A fan of forty triangles around vertex 4 (a pole as a scan has), the
    // last one the first one's vertices wound the other way.
    {"SameVerticesTwiceInAFan",
     [] {
         return Damaged([](RecordContents& r) {
             // Adds vertices 10 to 49. The 39 triangles of the next loop and the closing one all
             // meet at vertex 4, so the repeated pair has to be found among many candidates at one
             // vertex.
             for (uint32_t k = 0; k < 40; ++k) {
                 r.vVertices.push_back(MakeVertex(10 + k, 2 + 0.1f * k, 2, 0));
             }
             for (uint32_t k = 0; k + 1 < 40; ++k) {
                 r.vTriangles.push_back(MakeTriangle(10 + k, 4, 10 + k, 11 + k));
             }
             // The first fan triangle is (4, 10, 11); this one holds the same three in reverse
             // order, under an id far from it.
             r.vTriangles.push_back(MakeTriangle(60, 11, 10, 4));
         });
     }},
    {"SparseVerticesBeyondTheSlotBound",
     [] {
         return Damaged([](RecordContents& r) {
             // The id is one below the stated bound and thus formally valid. What rules it out is
             // memory: 2^24 vertex slots at 136 bytes come to about 2.28 GB.
             r.nVertexBound = 0x01000000;
             r.vVertices[3].nID = 0x00FFFFFF;
             r.vTriangles[1].nVertices[1] = 0x00FFFFFF;
         });
     }},
};

class MeshRecordDamage : public ::testing::TestWithParam<DamageCase>
{
};

TEST_P(MeshRecordDamage, IsRefusedInBothBreakModes)
{
    // This fixture does not derive from the one that saves the break mode, so the test does it
    // itself. There is no ASSERT in the body that could skip the reset at the end.
    const int nOldMode = lgGetBreakMode();
    const std::vector<unsigned char> bytes = GetParam().bytes();
    for (int nMode : {0, 1}) {
        lgSetBreakMode(nMode);
        RecordMesh mesh, before;
        BuildBystander(mesh);
        // A second mesh built the same way serves as the picture of the state before the attempt.
        BuildBystander(before);
        BinarySerializer s;
        s.SetBuffer(bytes);
        // Starts as true so that an exception, which would skip the assignment, also fails the
        // next check.
        bool bRestored = true;
        EXPECT_NO_THROW(bRestored = mesh.Restore(s)) << "break mode " << nMode;
        EXPECT_FALSE(bRestored) << "break mode " << nMode;
        // A refusal puts the cursor back to the start of the record, so the caller can try
        // something else with the same bytes.
        EXPECT_EQ(s.GetCursor(), 0u);
        EXPECT_TRUE(CheckMeshConsistency(mesh));
        EXPECT_TRUE(meshtest::SameMesh(mesh, before)) << "break mode " << nMode;
        EXPECT_EQ(mesh.GetNextGroupID(), before.GetNextGroupID());
        // The mesh stays usable.
        const unsigned v0 = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
        // Appending relies on the free lists and the adjacency, so damage that the comparison
        // above does not see could surface here.
        const unsigned v1 = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
        const unsigned v2 = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0));
        EXPECT_NE(mesh.AppendTriangle(v0, v1, v2), IMesh::InvalidID);
        EXPECT_TRUE(CheckMeshConsistency(mesh));
    }
    lgSetBreakMode(nOldMode);
}

INSTANTIATE_TEST_SUITE_P(VFTriangleMeshRecord, MeshRecordDamage, ::testing::ValuesIn(DamageCases),
                         [](const ::testing::TestParamInfo<DamageCase>& info) { return info.param.pName; });

// Claimed ids are judged by the memory their slot tables would take, against
// the restore memory ceiling, whatever the number of stored elements.
TEST_F(VFTriangleMeshRecordTest, ClaimedIdsAreJudgedByTheirMemory)
{
    // The ceiling is static and shared by all meshes, so it has to be put back however the test
    // ends; the destructor also does that when an ASSERT returns early.
    struct CeilingGuard
    {
        uint64_t nOld = RecordMesh::GetRestoreMemoryCeiling();
        ~CeilingGuard() { RecordMesh::SetRestoreMemoryCeiling(nOld); }
    } guard;
    // Per vertex id a 56-byte slot, an 80-byte adjacency record and a bit;
    // per triangle id a 24-byte slot.
    EXPECT_EQ(RecordMesh::RestoreSlotBytes(8, 0), 8u * 136 + 1);
    // The ninth vertex id starts a second byte of bits: 1224 + 2 + 240 = 1466 bytes.
    EXPECT_EQ(RecordMesh::RestoreSlotBytes(9, 10), 9u * 136 + 2 + 10 * 24);
    EXPECT_EQ(RecordMesh::GetRestoreMemoryCeiling(), RecordMesh::DefaultRestoreMemoryCeiling);

    // Two triangles on four vertices whose highest ids are nTopVertex and nTopTriangle.
    auto record = [](uint32_t nTopVertex, uint32_t nTopTriangle) {
        RecordContents rec = TwoTriangleRecord(4);
        // Moves the last vertex and the second triangle to the wanted ids and keeps the corner in
        // step, so the ids are the single thing that varies between cases.
        rec.vVertices[3].nID = nTopVertex;
        rec.vTriangles[1] = MakeTriangle(nTopTriangle, 1, nTopVertex, 2, 7);
        return meshtest::RecordBytes(rec);
    };
    const uint64_t kDefault = RecordMesh::DefaultRestoreMemoryCeiling;
    struct Case
    {
        const char* pName;
        uint32_t nTopVertex;
        uint32_t nTopTriangle;
        uint64_t nCeiling;
        bool bRestores;
    };
    // The first case needs 13600000 + 12500 + 4800000 = 18412500 bytes, exactly the ceiling, which
    // is still allowed. One more triangle id adds 24 bytes and is refused. The last case needs
    // about 2.28 GB and so caps the default ceiling from above, as the restorable region past 2^24
    // triangle ids does from below.
    const Case cases[] = {
        {"at the ceiling", 99999, 199999, RecordMesh::RestoreSlotBytes(100000, 200000), true},
        {"one vertex id past it", 100000, 199999, RecordMesh::RestoreSlotBytes(100000, 200000), false},
        {"one triangle id past it", 99999, 200000, RecordMesh::RestoreSlotBytes(100000, 200000), false},
        {"vertex ids near 2^31", 0x7FFFFF00, 2, kDefault, false},
        {"triangle ids near 2^31", 4, 0x7FFFFF00, kDefault, false},
        {"vertex ids past 2^24", (1u << 24) + 5, 2, kDefault, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // Must be set before the restore, since the ceiling belongs to the class and not to the
        // mesh.
        RecordMesh::SetRestoreMemoryCeiling(c.nCeiling);
        RecordMesh mesh, before;
        BuildBystander(mesh);
        BuildBystander(before);
        const bool bRestored = RestoreBytes(mesh, record(c.nTopVertex, c.nTopTriangle));
        EXPECT_EQ(bRestored, c.bRestores);
        if (bRestored) {
            // Success also means that the tables really reach up to the claimed ids.
            EXPECT_EQ(mesh.GetMaxVertexID(), c.nTopVertex + 1);
            EXPECT_EQ(mesh.GetMaxTriangleID(), c.nTopTriangle + 1);
            EXPECT_TRUE(mesh.IsTriangle(c.nTopTriangle));
        } else {
            EXPECT_TRUE(meshtest::SameMesh(mesh, before));
        }
    }
}

TEST_F(VFTriangleMeshRecordTest, EveryTruncationIsRefused)
{
    RecordMesh source;
    BuildRichMesh(source);
    for (int nVersion = 1; nVersion <= 4; ++nVersion) {
        RecordContents rec = TwoTriangleRecord(nVersion);
        // Version 4 uses the rich mesh, so cuts fall in many kinds of blocks; the older versions
        // use the small hand-made record.
        const std::vector<unsigned char> full = nVersion == 4 ? meshtest::StoredBytes(source)
                                                              : meshtest::RecordBytes(rec);
        for (int nMode : {0, 1}) {
            lgSetBreakMode(nMode);
            // Covers each length from nothing to one byte short. The full length is left out
            // because it would restore.
            for (size_t n = 0; n < full.size(); ++n) {
                RecordMesh mesh, before;
                BuildBystander(mesh);
                BuildBystander(before);
                BinarySerializer s;
                s.SetBuffer(full.data(), n);
                bool bRestored = true;
                EXPECT_NO_THROW(bRestored = mesh.Restore(s));
                EXPECT_FALSE(bRestored) << "version " << nVersion << ", " << n << " bytes";
                EXPECT_TRUE(meshtest::SameMesh(mesh, before)) << "version " << nVersion << ", " << n << " bytes";
            }
        }
    }
}

TEST_F(VFTriangleMeshRecordTest, RefusesRestoreInsideAnInsertBracket)
{
    RecordMesh mesh;
    // Between Begin and End the mesh is in the middle of an insert, and replacing its contents
    // then is refused. The same bytes restore once the bracket is closed, so the refusal is not
    // about the record.
    mesh.BeginMultipleVertexInsert();
    EXPECT_FALSE(RestoreBytes(mesh, meshtest::RecordBytes(TwoTriangleRecord(4))));
    mesh.EndMultipleVertexInsert();
    EXPECT_TRUE(RestoreBytes(mesh, meshtest::RecordBytes(TwoTriangleRecord(4))));
}

// ---- Seed corpus of the fuzz target ------------------------------------------------------

// Records of every version, each under 2 KB. Names starting with "valid_"
// restore; the others are refused.
std::vector<std::pair<std::string, std::vector<unsigned char>>> SeedRecords()
{
    std::vector<std::pair<std::string, std::vector<unsigned char>>> seeds;
    for (int nVersion = 1; nVersion <= 4; ++nVersion) {
        seeds.emplace_back("valid_two_triangles_v" + std::to_string(nVersion),
                           meshtest::RecordBytes(TwoTriangleRecord(nVersion)));
    }
    RecordMesh grid;
    meshtest::AddGrid(grid, 3, 2);
    // Vertex 5 is an inner vertex of the 4 x 3 layout, so its removal also takes the triangles
    // around it and leaves holes in both id ranges.
    grid.RemoveVertex(5);
    seeds.emplace_back("valid_grid_with_hole_v4", meshtest::StoredBytes(grid));
    for (int nVersion = 1; nVersion <= 3; ++nVersion) {
        seeds.emplace_back("valid_grid_with_hole_v" + std::to_string(nVersion),
                           meshtest::RecordBytes(meshtest::RecordFromMesh(grid, nVersion)));
    }
    RecordMesh fan;
    meshtest::AddFan(fan, 6, true);
    fan.AppendTriangle(0, 1, fan.AppendVertex(Wm4::Vector3f(0, 0, 1)));  // a non-manifold edge
    seeds.emplace_back("valid_nonmanifold_fan_v4", meshtest::StoredBytes(fan));
    seeds.emplace_back("valid_empty_v4", meshtest::StoredBytes(RecordMesh()));
    RecordContents wide = TwoTriangleRecord(4);
    // Longer than the 56 and 24 bytes the reader needs; the surplus at the end of each chunk has
    // to be skipped.
    wide.nVertexChunkSize = 64;
    wide.nTriangleChunkSize = 28;
    seeds.emplace_back("valid_long_chunks_v4", meshtest::RecordBytes(wide));
    // Few elements whose ids lie far above their number, as in a region cut
    // from a larger mesh (within the fuzz drivers' memory ceiling).
    RecordContents sparse = TwoTriangleRecord(4);
    sparse.vVertices[3].nID = 30011;
    // Keeps the corner in step with the moved vertex. The slot tables for these ids take about 5.5
    // MB, though the record holds just six elements.
    sparse.vTriangles[1] = MakeTriangle(60013, 1, 30011, 2, 7);
    seeds.emplace_back("valid_sparse_high_ids_v4", meshtest::RecordBytes(sparse));
    RecordContents twice = TwoTriangleRecord(3);
    // A rotation of the first triangle (0, 1, 2), in an older layout, so the check for repeated
    // vertex sets is not tied to version 4.
    twice.vTriangles[1] = MakeTriangle(2, 2, 0, 1);
    seeds.emplace_back("same_vertices_twice_v3", meshtest::RecordBytes(twice));
    std::vector<unsigned char> cut = meshtest::RecordBytes(TwoTriangleRecord(2));
    // Ends the record inside its last triangle, which takes 16 bytes in version 2. The counts in
    // the header still promise the whole of it.
    cut.resize(cut.size() - 7);
    seeds.emplace_back("truncated_v2", cut);
    return seeds;
}

// The folder comes from the build through a macro. Without it the result is empty and the corpus
// test skips itself instead of failing.
std::string CorpusDir()
{
#ifdef MESH_RECORD_CORPUS_DIR
    return MESH_RECORD_CORPUS_DIR;
#else
    return std::string();
#endif
}

// With FENNIC_WRITE_MESH_RECORD_CORPUS=1 the seeds are (re)written into the
// fuzz target's corpus folder.
TEST_F(VFTriangleMeshRecordTest, SeedCorpusMatchesTheGenerator)
{
    const std::string dir = CorpusDir();
    if (dir.empty()) {
        GTEST_SKIP() << "no corpus folder configured";
    }
    for (const auto& seed : SeedRecords()) {
        // Keeps the seeds small; the limit is strict, so 2047 bytes is the largest allowed.
        ASSERT_LT(seed.second.size(), 2048u) << seed.first;
        std::vector<unsigned char> stored;
        // Also hands back the bytes held in the corpus file. The restore below uses these, so the
        // file itself is tested and not just the generator.
        ASSERT_TRUE(testsupport::SeedFileMatches(dir, "FENNIC_WRITE_MESH_RECORD_CORPUS", seed, &stored));
        RecordMesh mesh;
        // rfind with position 0 tests for the prefix alone. The name of a seed thereby decides the
        // expected result, so a new seed must be named to match.
        EXPECT_EQ(RestoreBytes(mesh, stored), seed.first.rfind("valid_", 0) == 0) << seed.first;
        // Holds for refused seeds as well, where the mesh has to remain empty and sound.
        EXPECT_TRUE(CheckMeshConsistency(mesh));
    }
}

}  // namespace

// The packed live-mesh file: layout and size, dense packing, transforms, and
// refusal of files and records that do not hold a sound mesh.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>

#include "FennicTestUtil.h"
#include "core/PackedLiveMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"
#include "mesh_processing/MeshGenerators.h"

using fc::PackedLiveMesh;
using Wm4::Vector3f;
using Wm4::Vector4f;

namespace {

// One triangle with unit normals, colours and face group 5.
xgm::VFTriangleMesh OneTriangle()
{
    xgm::VFTriangleMesh mesh;
    const Vector3f n(0, 0, 1);
    const Vector3f p[3] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)};
    // Red is 0, 0.1 and 0.2 for the three vertices, so a colour read from the wrong place is
    // noticed.
    for (int i = 0; i < 3; ++i) {
        const unsigned vID = mesh.AppendVertex(p[i], &n);
        mesh.SetVertexColor(vID, Vector4f(0.1f * i, 0.5f, 0.9f, 1.0f));
    }
    mesh.SetTriangleGroup(mesh.AppendTriangle(0, 1, 2), 5);
    return mesh;
}

// A failed write is reported as a test failure, but the bytes written so far are still returned.
std::string Bytes(const PackedLiveMesh& record)
{
    std::ostringstream out;
    EXPECT_TRUE(fc::WritePackedLiveMesh(out, record));
    return out.str();
}

bool Read(const std::string& sBytes, PackedLiveMesh& record, std::string* pError = nullptr)
{
    std::istringstream in(sBytes);
    return fc::ReadPackedLiveMesh(in, record, pError);
}

// Overwrites bytes in place and never lengthens the string, so nOffset + sizeof(T) must lie within
// it. memcpy allows any alignment. Callers name T to fix the width, as a bare 0 would be an int.
template <class T>
void Put(std::string& sBytes, size_t nOffset, T value)
{
    std::memcpy(&sBytes[nOffset], &value, sizeof(T));
}

QString TempFile(const char* pName)
{
    return fc::test::TemporaryRoot() + QStringLiteral("/root/") + QLatin1String(pName);
}

}  // namespace

TEST(PackedLiveMeshTest, OneTriangleIsAFileOf144Bytes)
{
    PackedLiveMesh record;
    fc::PackLiveMesh(OneTriangle(), record, nullptr);
    EXPECT_EQ(record.nVersion, 1);
    EXPECT_EQ(record.nVertexFlags, 0x0Cu);
    EXPECT_EQ(record.nTriangleFlags, 0x04u);
    EXPECT_EQ(record.pUVs, nullptr);

    const std::string sBytes = Bytes(record);
    // Header 12, positions, normals and colours 36 each (three vertices of three floats), triangle
    // count and flags 8, indices 12, group 4: 144 in all. A colour takes three floats, so alpha is
    // not stored.
    ASSERT_EQ(sBytes.size(), 144u);
    int32_t nVersion;
    uint32_t nVertices, nTriangles;
    float fColorR;
    int32_t nGroup;
    std::memcpy(&nVersion, &sBytes[0], 4);
    std::memcpy(&nVertices, &sBytes[4], 4);
    // Skips header, positions, normals and the colour of vertex 0, which makes offset 96.
    std::memcpy(&fColorR, &sBytes[12 + 36 + 36 + 12], 4);  // colour of vertex 1
    std::memcpy(&nTriangles, &sBytes[120], 4);
    std::memcpy(&nGroup, &sBytes[140], 4);
    EXPECT_EQ(nVersion, 1);
    EXPECT_EQ(nVertices, 3u);
    EXPECT_FLOAT_EQ(fColorR, 0.1f);
    EXPECT_EQ(nTriangles, 1u);
    EXPECT_EQ(nGroup, 5);
}

TEST(PackedLiveMeshTest, AMeshCrossesThroughAFileUnchanged)
{
    const xgm::VFTriangleMesh original = OneTriangle();
    PackedLiveMesh written;
    fc::PackLiveMesh(original, written, nullptr);
    const QString sPath = TempFile("live_mesh_1");
    ASSERT_TRUE(fc::WritePackedLiveMeshFile(sPath.toUtf8().constData(), written));

    PackedLiveMesh read;
    std::string sError;
    ASSERT_TRUE(fc::ReadPackedLiveMeshFile(sPath.toUtf8().constData(), read, &sError)) << sError;
    xgm::VFTriangleMesh mesh;
    ASSERT_TRUE(fc::UnpackLiveMesh(read, mesh, nullptr));
    ASSERT_EQ(mesh.GetVertexCount(), 3u);
    ASSERT_EQ(mesh.GetTriangleCount(), 1u);
    for (unsigned vID = 0; vID < 3; ++vID) {
        Vector3f p, n, q, m;
        original.GetVertex(vID, p, &n);
        mesh.GetVertex(vID, q, &m);
        // Exact equality is right here: with no transform the floats pass through the file
        // unchanged.
        EXPECT_EQ(p, q);
        EXPECT_EQ(n, m);
        Vector4f c, d;
        original.GetVertexColor(vID, c);
        mesh.GetVertexColor(vID, d);
        // The file has no alpha. The colours still agree in full because the original's alpha is
        // 1, and that is what an unpacked vertex gets.
        EXPECT_EQ(c, d);
    }
    unsigned tri[3];
    mesh.GetTriangle(0, tri);
    // Puts the three corners into one number, 0 + 10 + 200 = 210, so a changed order such as 0, 2,
    // 1 (120) is caught as well.
    EXPECT_EQ(tri[0] + 10 * tri[1] + 100 * tri[2], 0u + 10 + 200);
    EXPECT_EQ(mesh.GetTriangleGroup(0), 5u);
    // The next free group lies one above the highest group read, so a group made later does not
    // merge with face group 5.
    EXPECT_EQ(mesh.GetNextGroupID(), 6u);
}

TEST(PackedLiveMeshTest, IdsWithHolesArePackedDensely)
{
    xgm::SphereGenerator sphere;
    sphere.m_nStacks = 6;
    sphere.m_nSlices = 8;
    xgm::VFTriangleMesh mesh;
    sphere.Generate(mesh);
    // Removing a vertex takes its triangles along, which leaves gaps in both ID ranges. The two
    // assertions below make sure of that, since without gaps the test would show nothing.
    for (unsigned vID : {3u, 11u, 20u}) {
        mesh.RemoveVertex(vID);
    }
    ASSERT_LT(mesh.GetVertexCount(), mesh.GetMaxVertexID());
    ASSERT_LT(mesh.GetTriangleCount(), mesh.GetMaxTriangleID());
    const xgm::VFTriangleMesh before = mesh;

    PackedLiveMesh record;
    fc::PackLiveMesh(mesh, record, nullptr);
    EXPECT_EQ(record.nVertices, mesh.GetVertexCount());
    EXPECT_EQ(record.nTriangles, mesh.GetTriangleCount());
    EXPECT_EQ(mesh.GetMaxVertexID(), before.GetMaxVertexID());  // the caller's mesh is untouched

    xgm::VFTriangleMesh unpacked;
    ASSERT_TRUE(fc::UnpackLiveMesh(record, unpacked, nullptr));
    EXPECT_TRUE(MeshDebug::CheckMeshTopology(unpacked, false));
    EXPECT_EQ(unpacked.GetTriangleCount(), mesh.GetTriangleCount());
    // Each packed triangle has the positions of a live triangle of the mesh, in order.
    unsigned k = 0;
    // tID runs over all IDs including the gaps, k only over live triangles. If triangle 1 were
    // missing, triangle 2 of the mesh would be compared with packed triangle 1. Positions are
    // compared because vertex IDs may differ after packing.
    for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
        if (!mesh.IsTriangle(tID)) {
            continue;
        }
        Vector3f a[3], b[3];
        mesh.GetTriVertices(tID, a);
        unpacked.GetTriVertices(k++, b);
        for (int j = 0; j < 3; ++j) {
            EXPECT_EQ(a[j], b[j]);
        }
    }
}

TEST(PackedLiveMeshTest, AScaledTransformKeepsNormalsOfUnitLength)
{
    xgm::SphereGenerator sphere;
    sphere.m_nStacks = 5;
    sphere.m_nSlices = 7;
    xgm::VFTriangleMesh mesh;
    sphere.Generate(mesh);
    // Scales by 2 about the origin, without rotation or translation.
    const xgm::XForm3d doubled(Wm4::Vector3d(0, 0, 0), 2.0, Wm4::Matrix3d::IDENTITY, Wm4::Vector3d(0, 0, 0));

    PackedLiveMesh record;
    fc::PackLiveMesh(mesh, record, &doubled);
    // i serves as the mesh's vertex ID and as the place in the record. That works only because a
    // freshly generated sphere has no gaps in its IDs.
    for (unsigned i = 0; i < record.nVertices; ++i) {
        Vector3f p, n;
        mesh.GetVertex(i, p, &n);
        for (int j = 0; j < 3; ++j) {
            EXPECT_FLOAT_EQ(record.pVertices[3 * i + j], 2.0f * p[j]);
        }
        const float* pn = &record.pNormals[3 * i];
        // Multiplying the normal by the scale as well would give a length of 2.
        EXPECT_NEAR(std::sqrt(pn[0] * pn[0] + pn[1] * pn[1] + pn[2] * pn[2]), 1.0f, 1e-5f);
    }

    xgm::VFTriangleMesh unpacked;
    ASSERT_TRUE(fc::UnpackLiveMesh(record, unpacked, &doubled));
    Vector3f p, n;
    unpacked.GetVertex(0, p, &n);
    EXPECT_NEAR(n.Length(), 1.0f, 1e-5f);
}

TEST(PackedLiveMeshTest, WithoutNormalsTheUnpackedMeshComputesThem)
{
    PackedLiveMesh record;
    fc::PackLiveMesh(OneTriangle(), record, nullptr);
    // Flags and arrays must agree, since a flagged array that is missing makes the record unsound;
    // the flags are therefore changed together with the arrays below.
    record.nVertexFlags = PackedLiveMesh::VertexUVs;  // no normals, no colours
    record.pNormals.reset();
    record.pColors.reset();
    // Two floats per vertex: (0, 0), (1, 0) and (0, 1). The last pair is looked up again for
    // vertex 2 below.
    record.pUVs.reset(new float[6]{0, 0, 1, 0, 0, 1});
    // The group array stays in the record, but with the flag cleared it is not written, so the
    // record read back has none.
    record.nTriangleFlags = 0;

    PackedLiveMesh read;
    ASSERT_TRUE(Read(Bytes(record), read));
    EXPECT_EQ(read.pNormals, nullptr);
    EXPECT_EQ(read.pGroups, nullptr);
    xgm::VFTriangleMesh mesh;
    ASSERT_TRUE(fc::UnpackLiveMesh(read, mesh, nullptr));
    for (unsigned vID = 0; vID < 3; ++vID) {
        Vector3f n;
        mesh.GetNormal(vID, n);
        // The corners run counter-clockwise in the XY plane, and (1, 0, 0) x (0, 1, 0) = (0, 0, 1)
        // is the normal of the triangle and so of each of its vertices.
        EXPECT_NEAR(n.Z(), 1.0f, 1e-6f) << vID;
    }
    Wm4::Vector2f uv;
    ASSERT_TRUE(mesh.HasUVSet(0));
    ASSERT_TRUE(mesh.GetUV(2, 0, uv));
    EXPECT_EQ(uv, Wm4::Vector2f(0, 1));
    EXPECT_EQ(mesh.GetTriangleGroup(0), 0u);
}

// Files that do not hold a sound mesh, made by changing or cutting the bytes
// of the one-triangle file (offsets: header 0-11, positions 12, normals 48,
// colours 84, triangle count 120, triangle flags 124, indices 128, group 140).
struct BadFileCase
{
    const char* pWhat;
    // Changes the bytes of the sound file in place, by overwriting a field or cutting the end off.
    std::function<void(std::string&)> damage;
    const char* pError;  // a part of the error text
};

class PackedLiveMeshRefusalTest : public ::testing::TestWithParam<BadFileCase>
{
};

TEST_P(PackedLiveMeshRefusalTest, IsRefusedWithAClearErrorBeforeAnyMeshChanges)
{
    PackedLiveMesh good;
    fc::PackLiveMesh(OneTriangle(), good, nullptr);
    std::string sBytes = Bytes(good);
    GetParam().damage(sBytes);

    PackedLiveMesh record;
    std::string sError;
    EXPECT_FALSE(Read(sBytes, record, &sError)) << GetParam().pWhat;
    EXPECT_NE(sError.find(GetParam().pError), std::string::npos) << GetParam().pWhat << ": " << sError;
    // Some cases fail late: "ends in groups" is cut after complete positions and indices. Even
    // then the record must not keep the parts already read.
    EXPECT_EQ(record.pVertices, nullptr);
    EXPECT_EQ(record.pTriangles, nullptr);
}

// The large counts also try the arithmetic: 0x40000000 triangles of 12 bytes need 3 * 2^32 bytes,
// which is 0 in 32 bits and would seem to fit. The texture coordinate case sets one more flag and
// cuts at 120, where the colours end and the new block would begin. At 132 lies the second corner
// of the triangle: 3 is the first index out of range for three vertices, and 0 repeats the first
// corner. Group -1 itself is not among the refused values.
INSTANTIATE_TEST_SUITE_P(
    Files, PackedLiveMeshRefusalTest,
    ::testing::Values(
        BadFileCase{"empty", [](std::string& s) { s.clear(); }, "empty"},
        BadFileCase{"short header", [](std::string& s) { s.resize(6); }, "header"},
        BadFileCase{"version 2", [](std::string& s) { Put<int32_t>(s, 0, 2); }, "version 2"},
        BadFileCase{"version -1", [](std::string& s) { Put<int32_t>(s, 0, -1); }, "version -1"},
        BadFileCase{"no vertices", [](std::string& s) { Put<uint32_t>(s, 4, 0); }, "no vertices"},
        BadFileCase{"vertex count beyond the file", [](std::string& s) { Put<uint32_t>(s, 4, 0xFFFFFFFFu); },
                    "vertex positions"},
        BadFileCase{"triangle count beyond the file", [](std::string& s) { Put<uint32_t>(s, 120, 0x40000000u); },
                    "triangles"},
        BadFileCase{"ends in positions", [](std::string& s) { s.resize(40); }, "positions"},
        BadFileCase{"ends in normals", [](std::string& s) { s.resize(60); }, "normals"},
        BadFileCase{"ends in colours", [](std::string& s) { s.resize(100); }, "colours"},
        BadFileCase{"ends in texture coordinates",
                    [](std::string& s) { Put<uint32_t>(s, 8, 0x1C); s.resize(100 + 20); },
                    "texture coordinates"},
        BadFileCase{"ends before triangles", [](std::string& s) { s.resize(122); }, "triangle header"},
        BadFileCase{"ends in triangles", [](std::string& s) { s.resize(136); }, "triangles"},
        BadFileCase{"ends in groups", [](std::string& s) { s.resize(142); }, "face groups"},
        BadFileCase{"index equal to the vertex count", [](std::string& s) { Put<uint32_t>(s, 132, 3); },
                    "beyond the 3 vertices"},
        BadFileCase{"huge index", [](std::string& s) { Put<uint32_t>(s, 136, 0xFFFFFFFFu); }, "beyond"},
        BadFileCase{"repeated vertex", [](std::string& s) { Put<uint32_t>(s, 132, 0); }, "twice"},
        BadFileCase{"group below -1", [](std::string& s) { Put<int32_t>(s, 140, -7); }, "face group -7"}));

TEST(PackedLiveMeshTest, AnUnsoundRecordChangesNoMesh)
{
    xgm::VFTriangleMesh mesh = OneTriangle();
    PackedLiveMesh record;
    fc::PackLiveMesh(OneTriangle(), record, nullptr);
    // Only indices 0 to 2 exist in a record of three vertices.
    record.pTriangles[1] = 9;
    std::string sError;
    EXPECT_FALSE(fc::UnpackLiveMesh(record, mesh, nullptr, &sError));
    EXPECT_FALSE(sError.empty());
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);

    // The index is put right again, so the missing colours are the only fault left for the next
    // two refusals.
    record.pTriangles[1] = 1;
    record.pColors.reset();  // flagged, but missing
    EXPECT_FALSE(fc::UnpackLiveMesh(record, mesh, nullptr));
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    std::ostringstream out;
    EXPECT_FALSE(fc::WritePackedLiveMesh(out, record));
    // The record is checked before the first byte goes out; not even a header may reach the
    // stream.
    EXPECT_TRUE(out.str().empty());
}

TEST(PackedLiveMeshTest, AFailedWriteLeavesTheOldFileWhole)
{
    const QString sPath = TempFile("live_mesh_2");
    PackedLiveMesh good;
    fc::PackLiveMesh(OneTriangle(), good, nullptr);
    ASSERT_TRUE(fc::WritePackedLiveMeshFile(sPath.toUtf8().constData(), good));
    const std::string sBefore = fc::test::ReadTextFile(sPath);

    PackedLiveMesh bad;
    fc::PackLiveMesh(OneTriangle(), bad, nullptr);
    // The triangle flags still announce groups, so the write must be refused, although the path is
    // the one that just worked.
    bad.pGroups.reset();
    EXPECT_FALSE(fc::WritePackedLiveMeshFile(sPath.toUtf8().constData(), bad));
    EXPECT_EQ(fc::test::ReadTextFile(sPath), sBefore);
    // The pattern also matches names that continue after live_mesh_2, so a temporary file left
    // beside the target under such a name would raise the count to 2.
    EXPECT_EQ(QDir(fc::test::TemporaryRoot() + QStringLiteral("/root")).entryList({QStringLiteral("live_mesh_2*")},
                                                                                  QDir::Files).size(),
              1);
    // The sound record is used here, which leaves the missing folder as the only reason to fail.
    EXPECT_FALSE(fc::WritePackedLiveMeshFile((fc::test::TemporaryRoot() + "/no/such/live_mesh").toUtf8().constData(),
                                             good));
    PackedLiveMesh missing;
    EXPECT_FALSE(fc::ReadPackedLiveMeshFile((fc::test::TemporaryRoot() + "/no/such/file").toUtf8().constData(),
                                            missing));
}

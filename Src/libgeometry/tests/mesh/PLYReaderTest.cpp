// Reading PLY files: ASCII and binary bodies laid out by their headers,
// colours and normals, faces and polygon records, header errors and damaged
// bodies.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "MeshIOTestUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"

namespace {

using xgm::MeshFileReader;

// The state of one read, copied out of the reader. pSurface is tested for null before use because
// a failed read leaves no surface, so tests must check bOK before they follow the pointer.
struct PLYRead
{
    bool bOK = false;
    std::string sError;
    std::vector<std::string> vWarnings;
    unsigned nResults = 0;
    std::shared_ptr<xgm::GSurface> pSurface;
};

// Writes the bytes to a scratch file, reads it and collects everything the tests compare. The
// monitor must be set before Read to see any progress, and it has to outlive this call. Surface 0
// is asked for even after a failed read.
PLYRead ReadPLY(const std::string& sName, const std::string& sBytes, xgm::ProgressMonitor* pProgress = nullptr)
{
    const std::string sPath = meshiotest::ScratchPath(sName);
    meshiotest::WriteBytes(sPath, sBytes);
    MeshFileReader reader(meshiotest::Wide(sPath));
    reader.SetProgressMonitor(pProgress);
    PLYRead out;
    out.bOK = reader.Read();
    out.sError = reader.GetError();
    out.vWarnings = reader.GetWarnings();
    out.nResults = reader.GetMeshCount();
    out.pSurface = reader.GetMesh(0);
    if (out.pSurface) {
        EXPECT_TRUE(MeshDebug::CheckMeshTopology(*out.pSurface->GetMesh(), false)) << sName;
    }
    return out;
}

// Writes the eight bytes of d with the lowest first, whatever the byte order of the machine.
// memcpy takes over the bit pattern unchanged, and the shifts then work on the integer's value:
// 1.0 is 0x3FF0000000000000 and comes out as six zero bytes, F0 and 3F.
void AppendDouble(std::string& s, double d)
{
    uint64_t n;
    std::memcpy(&n, &d, sizeof(n));
    for (int i = 0; i < 8; ++i) {
        s.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    }
}

void AppendUInt16(std::string& s, uint16_t n)
{
    s.push_back(static_cast<char>(n & 0xFF));
    s.push_back(static_cast<char>(n >> 8));
}

// Only the low eight bits are written, so a caller may pass a wider value and gets its lowest
// byte.
void AppendByte(std::string& s, unsigned n)
{
    s.push_back(static_cast<char>(n & 0xFF));
}

// The default face layout. A binary body that uses it must write one byte for the count and four
// bytes for each index; any other width would shift all that follows. It stands before Header
// because it is a default argument there.
const char* const kFaceList = "property list uchar int vertex_indices\n";

// Builds a complete header up to and including the line end after end_header, so a binary body can
// be appended directly. Each property text must bring its own line ends. The counts are signed so
// that tests can declare -1 vertices or -5 faces. LongLines relies on the text starting with the
// line ply.
std::string Header(const std::string& sFormat, int nVertices, const std::string& sVertexProps, int nFaces,
                   const std::string& sFaceProps = kFaceList)
{
    return "ply\nformat " + sFormat + " 1.0\ncomment made by a test\nelement vertex " + std::to_string(nVertices) +
           "\n" + sVertexProps + "element face " + std::to_string(nFaces) + "\n" + sFaceProps + "end_header\n";
}

const std::string kXYZ = "property float x\nproperty float y\nproperty float z\n";

TEST(PLYReaderTest, BinaryVertexWithNormalAndRGBA)
{
    const std::string sProps = kXYZ +
                               "property float nx\nproperty float ny\nproperty float nz\n"
                               "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty uchar alpha\n";
    std::string s = Header("binary_little_endian", 3, sProps, 1);
    const size_t nHeader = s.size();
    const float p[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    for (const auto& v : p) {
        for (float f : v) {
            meshiotest::AppendFloat(s, f);
        }
        for (float f : {0.0f, 0.0f, 1.0f}) {
            meshiotest::AppendFloat(s, f);
        }
        for (unsigned b : {255u, 0u, 0u, 128u}) {
            AppendByte(s, b);
        }
    }
    // A record has six floats of 4 bytes and four colour bytes, 28 in all. This checks the test's
    // own writer: a slip there would shift every later record and look like a failure of the
    // reader.
    EXPECT_EQ(s.size() - nHeader, 3u * 28u);
    AppendByte(s, 3);
    for (uint32_t i : {0u, 1u, 2u}) {
        meshiotest::AppendUInt32(s, i);
    }
    const PLYRead r = ReadPLY("rgba.ply", s);
    ASSERT_TRUE(r.bOK) << r.sError;
    const xgm::VFTriangleMesh& mesh = *r.pSurface->GetMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
    Wm4::Vector3f vPos, vNormal;
    mesh.GetVertex(2, vPos, &vNormal);
    EXPECT_EQ(vPos, Wm4::Vector3f(0, 2, 0));
    EXPECT_EQ(vNormal, Wm4::Vector3f(0, 0, 1));
    Wm4::Vector4f vColour;
    mesh.GetVertexColor(1, vColour);
    // Bytes are expected as fractions of 255, so the alpha byte 128 becomes about 0.502. The
    // comparison is exact, so the expected value is written as the same float division.
    EXPECT_EQ(vColour, Wm4::Vector4f(1, 0, 0, 128.0f / 255.0f));
}

// The binary record follows the header: any order, unused properties of any
// scalar type, double positions.
TEST(PLYReaderTest, BinaryLayoutFollowsHeader)
{
    // The write member is a plain function pointer, which works because the lambdas in the table
    // capture nothing. Each lambda must append its fields in the order and width that sProps
    // declares, as nothing else ties the two together.
    struct Case
    {
        const char* pName;
        std::string sProps;
        // Writes vertex (x, y, z) with normal (0, 1, 0) and colour (0, 255, 51).
        void (*write)(std::string&, float, float, float);
    };
    // The reordered record takes 41 bytes: three colours at 0 to 2, confidence at 3, flags at 7, z
    // at 9, the normal at 13 to 24, y at 25, quality at 29 and x at 37. Several floats therefore
    // start at odd offsets, and a reader that skips confidence, flags or quality by the wrong
    // width picks up wrong values after it.
    const Case cases[] = {
        {"double.ply", "property double x\nproperty double y\nproperty double z\n",
         [](std::string& s, float x, float y, float z) {
             AppendDouble(s, x);
             AppendDouble(s, y);
             AppendDouble(s, z);
         }},
        {"reordered.ply",
         "property uchar red\nproperty uchar green\nproperty uchar blue\nproperty float confidence\n"
         "property short flags\nproperty float z\nproperty float nx\nproperty float ny\nproperty float nz\n"
         "property float y\nproperty double quality\nproperty float x\n",
         [](std::string& s, float x, float y, float z) {
             AppendByte(s, 0);
             AppendByte(s, 255);
             AppendByte(s, 51);
             meshiotest::AppendFloat(s, 0.5f);
             AppendUInt16(s, 7);
             meshiotest::AppendFloat(s, z);
             meshiotest::AppendFloat(s, 0.0f);
             meshiotest::AppendFloat(s, 1.0f);
             meshiotest::AppendFloat(s, 0.0f);
             meshiotest::AppendFloat(s, y);
             AppendDouble(s, 99.0);
             meshiotest::AppendFloat(s, x);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        std::string s = Header("binary_little_endian", 3, c.sProps, 1);
        c.write(s, 0, 0, 0);
        c.write(s, 1, 0, 0);
        // The three coordinates of the last vertex all differ, so a mix-up of x, y and z shows.
        // With zeros in two places a swap could pass unnoticed.
        c.write(s, 0.25f, 3, -1);
        AppendByte(s, 3);
        for (uint32_t i : {0u, 1u, 2u}) {
            meshiotest::AppendUInt32(s, i);
        }
        const PLYRead r = ReadPLY(c.pName, s);
        ASSERT_TRUE(r.bOK) << r.sError;
        const xgm::VFTriangleMesh& mesh = *r.pSurface->GetMesh();
        ASSERT_EQ(mesh.GetVertexCount(), 3u);
        EXPECT_EQ(mesh.GetTriangleCount(), 1u);
        Wm4::Vector3f vPos;
        mesh.GetVertex(2, vPos);
        EXPECT_EQ(vPos, Wm4::Vector3f(0.25f, 3, -1));
    }
    // The colour and normal of the reordered record.
    std::string s = Header("binary_little_endian", 3, cases[1].sProps, 0);
    // This file declares no faces, so the normal checked below cannot have been estimated from a
    // triangle. It also shows that a file with vertices alone reads successfully.
    for (int i = 0; i < 3; ++i) {
        cases[1].write(s, static_cast<float>(i), 0, 0);
    }
    const PLYRead r = ReadPLY("reordered-attributes.ply", s);
    ASSERT_TRUE(r.bOK) << r.sError;
    Wm4::Vector3f vPos, vNormal;
    r.pSurface->GetMesh()->GetVertex(1, vPos, &vNormal);
    EXPECT_EQ(vPos, Wm4::Vector3f(1, 0, 0));
    EXPECT_EQ(vNormal, Wm4::Vector3f(0, 1, 0));
    Wm4::Vector4f vColour;
    r.pSurface->GetMesh()->GetVertexColor(1, vColour);
    // The byte 51 stands for 51 / 255 = 0.2. The record has no alpha property, and the colour is
    // expected to be opaque.
    EXPECT_EQ(vColour, Wm4::Vector4f(0, 1, 0.2f, 1));
}

TEST(PLYReaderTest, AsciiColumnsFollowHeader)
{
    const std::string sProps = kXYZ +
                               "property float confidence\n"
                               "property float nx\nproperty float ny\nproperty float nz\n"
                               "property uchar red\nproperty uchar green\nproperty uchar blue\n";
    // The columns are x y z, confidence, the normal and the colour. A reader that took the fourth
    // column for nx would get 0.5 instead of 1 in the first row. The third row has a decimal
    // comma, so 1,5 must read as 1.5 and not split into two values.
    const std::string sBody = "0 0 0 0.5 1 0 0 255 0 0\n"
                              "  1\t0 0   0.5 0 1 0 0 255 0\r\n"  // runs of blanks and a CR LF line end
                              "0 1,5 0 0.5 0 0 1 0 0 256\n"
                              "3 0 1 2\n";
    const PLYRead r = ReadPLY("columns.ply", Header("ascii", 3, sProps, 1) + sBody);
    ASSERT_TRUE(r.bOK) << r.sError;
    const xgm::VFTriangleMesh& mesh = *r.pSurface->GetMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
    const Wm4::Vector3f positions[3] = {Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 1.5f, 0)};
    const Wm4::Vector3f normals[3] = {Wm4::Vector3f(1, 0, 0), Wm4::Vector3f(0, 1, 0), Wm4::Vector3f(0, 0, 1)};
    // ASCII colours have no alpha; a value of 256 wraps to 0.
    const Wm4::Vector4f colours[3] = {Wm4::Vector4f(1, 0, 0, 1), Wm4::Vector4f(0, 1, 0, 1), Wm4::Vector4f(0, 0, 0, 1)};
    for (unsigned v = 0; v < 3; ++v) {
        Wm4::Vector3f vPos, vNormal;
        mesh.GetVertex(v, vPos, &vNormal);
        EXPECT_EQ(vPos, positions[v]) << v;
        EXPECT_EQ(vNormal, normals[v]) << v;
        Wm4::Vector4f vColour;
        mesh.GetVertexColor(v, vColour);
        EXPECT_EQ(vColour, colours[v]) << v;
    }
}

// Type names come in two spellings, and colours may be bytes or floats.
TEST(PLYReaderTest, SizedTypeNamesAndFloatColours)
{
    const std::string sAsciiProps =
        "property float32 x\nproperty float32 y\nproperty float32 z\n"
        "property float32 red\nproperty float32 green\nproperty float32 blue\n";
    // Float colours are taken as they stand, without division by 255: the blue 0.5 of vertex 0 is
    // expected back as 0.5.
    const std::string sAscii =
        Header("ascii", 3, sAsciiProps, 1, "property list uint8 uint32 vertex_indices\n") +
        "0 0 0 1 0 0.5\n1 0 0 0 1 0\n0 1 0 0 0 1\n3 0 1 2\n";
    const std::string sBinaryProps =
        "property float64 x\nproperty float64 y\nproperty float64 z\n"
        "property double nx\nproperty double ny\nproperty double nz\n"
        "property uint8 red\nproperty uint8 green\nproperty uint8 blue\nproperty float32 alpha\n";
    // A vertex record here takes 55 bytes: six doubles, three colour bytes and a float alpha.
    // Colour components of one record thus differ in type, and each must be scaled by its own: the
    // byte 51 gives 0.2, while the float 0.5 stays 0.5. The list uses a one-byte count and
    // two-byte indices.
    std::string sBinary = Header("binary_little_endian", 3, sBinaryProps, 1, "property list int8 int16 vertex_indices\n");
    const double positions[3][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const auto& v : positions) {
        for (double d : v) {
            AppendDouble(sBinary, d);
        }
        for (double d : {0.0, 1.0, 0.0}) {
            AppendDouble(sBinary, d);
        }
        for (unsigned b : {255u, 0u, 51u}) {
            AppendByte(sBinary, b);
        }
        meshiotest::AppendFloat(sBinary, 0.5f);
    }
    AppendByte(sBinary, 3);
    for (uint16_t i : {0, 1, 2}) {
        AppendUInt16(sBinary, i);
    }
    struct Case
    {
        const char* pName;
        std::string sBytes;
        Wm4::Vector3f vNormal;
        Wm4::Vector4f vColour;  // of vertex 0
    };
    // sized.ply gives no normals, so the expected (0, 0, 1) comes from the triangle, which runs
    // counter-clockwise in the plane z = 0. sized_binary.ply states (0, 1, 0), which differs from
    // the triangle's own normal, so a pass shows that the value from the file is used.
    const Case cases[] = {
        {"sized.ply", sAscii, Wm4::Vector3f(0, 0, 1), Wm4::Vector4f(1, 0, 0.5f, 1)},
        {"sized_binary.ply", sBinary, Wm4::Vector3f(0, 1, 0), Wm4::Vector4f(1, 0, 0.2f, 0.5f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const PLYRead r = ReadPLY(c.pName, c.sBytes);
        ASSERT_TRUE(r.bOK) << r.sError;
        const xgm::VFTriangleMesh& mesh = *r.pSurface->GetMesh();
        ASSERT_EQ(mesh.GetVertexCount(), 3u);
        EXPECT_EQ(mesh.GetTriangleCount(), 1u);
        Wm4::Vector3f vPos, vNormal;
        mesh.GetVertex(1, vPos, &vNormal);
        EXPECT_EQ(vPos, Wm4::Vector3f(1, 0, 0));
        EXPECT_EQ(vNormal, c.vNormal);
        Wm4::Vector4f vColour;
        mesh.GetVertexColor(0, vColour);
        EXPECT_EQ(vColour, c.vColour);
    }
}

// A closed cube of 12 triangles, each face property written the way common
// exporters write it.
const char* const kCubePly =
    "ply\n"
    "format ascii 1.0\n"
    "comment a unit cube, outward triangles\n"
    "element vertex 8\n"
    "property float32 x\n"
    "property float32 y\n"
    "property float32 z\n"
    "element face 12\n"
    "property list uint8 int32 vertex_index\n"
    "end_header\n"
    "0 0 0\n1 0 0\n0 1 0\n1 1 0\n0 0 1\n1 0 1\n0 1 1\n1 1 1\n"
    "3 0 2 3\n3 0 3 1\n3 4 5 7\n3 4 7 6\n3 0 1 5\n3 0 5 4\n"
    "3 2 6 7\n3 2 7 3\n3 0 4 6\n3 0 6 2\n3 1 3 7\n3 1 7 5\n";

// The cube's triangles, vertex v at (v & 1, (v >> 1) & 1, (v >> 2) & 1).
const unsigned kCubeTriangles[12][3] = {{0, 2, 3}, {0, 3, 1}, {4, 5, 7}, {4, 7, 6}, {0, 1, 5}, {0, 5, 4},
                                        {2, 6, 7}, {2, 7, 3}, {0, 4, 6}, {0, 6, 2}, {1, 3, 7}, {1, 7, 5}};

// The ASSERT lines return from this helper only, not from the test that called it. A caller that
// goes on to use the surface must therefore check bOK again, as EveryTypeWordInEveryPlace does.
void ExpectClosedCube(const PLYRead& r)
{
    ASSERT_TRUE(r.bOK) << r.sError;
    const xgm::VFTriangleMesh& mesh = *r.pSurface->GetMesh();
    ASSERT_EQ(mesh.GetVertexCount(), 8u);
    EXPECT_EQ(mesh.GetTriangleCount(), 12u);
    // In a closed cube each edge belongs to two triangles. A triangle lost or attached to the
    // wrong vertex would leave open edges, which the count of triangles alone might not reveal.
    EXPECT_EQ(mesh.CountOpenEdges(), 0u);
    Wm4::Vector3f vPos;
    mesh.GetVertex(6, vPos);
    EXPECT_EQ(vPos, Wm4::Vector3f(0, 1, 1));
}

TEST(PLYReaderTest, CubeWithByteCountsAndIntIndices)
{
    // This header calls its list vertex_index, where kFaceList says vertex_indices; both names
    // have to be accepted.
    ExpectClosedCube(ReadPLY("cube.ply", kCubePly));
}

// Every scalar type word of the format, in both spellings.
struct TypeWord
{
    const char* pName;
    bool bFloat;
    bool bSigned;
    unsigned nSize;
    double dFull;  // the value of a full colour component
};
// For integers dFull is the largest value the type holds, which must read as a colour component of
// 1; for floating-point types it is 1 itself. Both spellings of a type carry the same data.
const TypeWord kTypeWords[] = {
    {"char", false, true, 1, 127.0},          {"int8", false, true, 1, 127.0},
    {"uchar", false, false, 1, 255.0},        {"uint8", false, false, 1, 255.0},
    {"short", false, true, 2, 32767.0},       {"int16", false, true, 2, 32767.0},
    {"ushort", false, false, 2, 65535.0},     {"uint16", false, false, 2, 65535.0},
    {"int", false, true, 4, 2147483647.0},    {"int32", false, true, 4, 2147483647.0},
    {"uint", false, false, 4, 4294967295.0},  {"uint32", false, false, 4, 4294967295.0},
    {"float", true, true, 4, 1.0},            {"float32", true, true, 4, 1.0},
    {"double", true, true, 8, 1.0},           {"float64", true, true, 8, 1.0},
};

// A value of the type, little-endian (integers in two's complement).
void AppendValue(std::string& s, const TypeWord& t, double d)
{
    if (t.bFloat) {
        if (t.nSize == 4) {
            meshiotest::AppendFloat(s, static_cast<float>(d));
        } else {
            AppendDouble(s, d);
        }
        return;
    }
    // Converting a negative double straight to an unsigned type is undefined in C++, so it goes
    // through int64_t first. For -1 that gives 64 set bits, and the loop below writes the lowest
    // nSize bytes, FF for a char or FF FF for a short. Values up to 4294967295 fit without loss.
    const uint64_t n = d < 0 ? static_cast<uint64_t>(static_cast<int64_t>(d)) : static_cast<uint64_t>(d);
    for (unsigned b = 0; b < t.nSize; ++b) {
        AppendByte(s, static_cast<unsigned>((n >> (8 * b)) & 0xFF));
    }
}

std::string TextValue(double d)
{
    char buffer[32];
    // Whole numbers come out without a decimal point, so 3 is written as 3 and can serve as a
    // count or index, where std::to_string would give 3.000000. Seventeen digits keep even
    // 4294967295 exact, and the longest result fits the buffer.
    std::snprintf(buffer, sizeof(buffer), "%.17g", d);
    return buffer;
}

// The cube with every type word in each place a type stands: the vertex
// properties (positions, normals and colours), the list count and the list
// index, in ASCII and in binary. A floating-point count or index has no
// meaning and is refused.
TEST(PLYReaderTest, EveryTypeWordInEveryPlace)
{
    // These stand in the two places that are not under test, so a failure points at the type word
    // being tried. kInt is used for indices alone, so its full colour value is never read.
    const TypeWord kFloat = {"float", true, true, 4, 1.0};
    const TypeWord kUChar = {"uchar", false, false, 1, 255.0};
    const TypeWord kInt = {"int", false, true, 4, 0.0};
    // The values index kPlaceNames, so both lists must keep the same order.
    enum Place
    {
        Property,
        Count,
        Index
    };
    const char* const kPlaceNames[] = {"property", "list count", "list index"};
    // Sixteen words in three places and two encodings make 96 files, so the trace has to name all
    // three choices.
    for (const TypeWord& t : kTypeWords) {
        for (Place ePlace : {Property, Count, Index}) {
            for (bool bBinary : {false, true}) {
                SCOPED_TRACE(std::string(t.pName) + " as " + kPlaceNames[ePlace] + (bBinary ? ", binary" : ", ascii"));
                const TypeWord& vertexType = ePlace == Property ? t : kFloat;
                const TypeWord& countType = ePlace == Count ? t : kUChar;
                const TypeWord& indexType = ePlace == Index ? t : kInt;
                std::string sProps;
                for (const char* pName : {"x", "y", "z", "nx", "ny", "nz", "red", "green", "blue"}) {
                    sProps += std::string("property ") + vertexType.pName + " " + pName + "\n";
                }
                std::string s = Header(bBinary ? "binary_little_endian" : "ascii", 8, sProps, 12,
                                       std::string("property list ") + countType.pName + " " + indexType.pName +
                                           " vertex_index\n");
                // Appends one value in the encoding of the current round. bLast matters in ASCII
                // only, where it ends the line; a binary record has no separator, and its width
                // comes from the type alone.
                auto value = [&](const TypeWord& type, double d, bool bLast) {
                    if (bBinary) {
                        AppendValue(s, type, d);
                    } else {
                        s += TextValue(d) + (bLast ? "\n" : " ");
                    }
                };
                for (unsigned v = 0; v < 8; ++v) {
                    // Coordinates and normals use just 0 and 1, which every type in the table can
                    // hold, even the unsigned ones. The colour is full, none, full, so with uchar
                    // it is written as 255 0 255 and with short as 32767 0 32767, and both must
                    // read as (1, 0, 1).
                    const double record[9] = {double(v & 1), double((v >> 1) & 1), double((v >> 2) & 1),
                                              0.0, 1.0, 0.0, vertexType.dFull, 0.0, vertexType.dFull};
                    for (int k = 0; k < 9; ++k) {
                        value(vertexType, record[k], k == 8);
                    }
                }
                for (const auto& tri : kCubeTriangles) {
                    value(countType, 3, false);
                    for (int k = 0; k < 3; ++k) {
                        value(indexType, tri[k], k == 2);
                    }
                }
                const PLYRead r = ReadPLY("types.ply", s);
                // Even in ASCII, where the count is written as a plain 3, a declared float type is
                // enough for refusal.
                if (ePlace != Property && t.bFloat) {
                    EXPECT_FALSE(r.bOK);
                    EXPECT_EQ(r.sError, "face property has unknown type");
                    continue;
                }
                ExpectClosedCube(r);
                // ExpectClosedCube has already reported the failure. Skipping the rest avoids
                // following a null surface and lets the other combinations run.
                if (!r.bOK) {
                    continue;
                }
                Wm4::Vector3f vPos, vNormal;
                r.pSurface->GetMesh()->GetVertex(7, vPos, &vNormal);
                EXPECT_EQ(vPos, Wm4::Vector3f(1, 1, 1));
                EXPECT_EQ(vNormal, Wm4::Vector3f(0, 1, 0));
                Wm4::Vector4f vColour;
                r.pSurface->GetMesh()->GetVertexColor(7, vColour);
                // The same colour is expected for every type, so each integer type must be divided
                // by its own maximum. Dividing a ushort by 255 would give 257 here.
                EXPECT_EQ(vColour, Wm4::Vector4f(1, 0, 1, 1));
            }
        }
    }
}

// Signed counts and indices keep their sign: a negative index names no vertex
// (it is not the vertex its bytes would name unsigned), and a negative count
// leaves the following records unplaceable, so the faces before it are kept.
TEST(PLYReaderTest, SignedListValuesKeepTheirSign)
{
    const TypeWord kChar = {"char", false, true, 1, 127.0};
    struct Case
    {
        const char* pName;
        const char* pFaceList;
        std::vector<std::vector<double>> faces;  // the count first
        unsigned nTriangles;
        std::vector<std::string> vWarnings;
    };
    // In negindex.ply the index -1 is stored as FF. Read unsigned it would name vertex 255, which
    // exists, and the file would give two triangles without a warning. In negcount.ply the count
    // -3 is stored as FD, or 253 unsigned. Records are numbered from 0 in the warning, so record 1
    // is the second face; the third is sound but cannot be located and is not read.
    const Case cases[] = {
        // The face naming vertex -1 is left out, and the warning says so.
        {"negindex.ply", "property list uchar char vertex_indices\n", {{3, 0, 1, -1}, {3, 0, 1, 2}}, 1,
         {"Left out 1 of 2 PLY faces that have fewer than three corners, repeat a corner or name a vertex the file"
          " does not have"}},
        {"negcount.ply",
         "property list char uchar vertex_indices\n",
         {{3, 0, 1, 2}, {-3, 0, 2, 3}, {3, 1, 2, 3}},
         1,
         {"PLY face record 1 has a negative list count: read 1 of 3 faces"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        // 256 vertices, so that index byte 0xFF read unsigned would name one.
        std::string s = Header("binary_little_endian", 256, kXYZ, static_cast<int>(c.faces.size()), c.pFaceList);
        for (int v = 0; v < 256; ++v) {
            for (float f : {float(v % 16), float(v / 16), 0.0f}) {
                meshiotest::AppendFloat(s, f);
            }
        }
        for (const auto& face : c.faces) {
            // The two cases swap the signed type between count and index, and this picks the
            // matching writer for the indices.
            const bool bCountSigned = std::strstr(c.pFaceList, "list char") != nullptr;
            // The cast goes through int because converting a negative double to unsigned is
            // undefined. A count of -3 becomes 0xFFFFFFFD, whose low byte is FD, the same byte a
            // signed char of -3 has.
            AppendByte(s, static_cast<unsigned>(static_cast<int>(face[0])) & 0xFF);
            for (size_t k = 1; k < face.size(); ++k) {
                if (bCountSigned) {
                    AppendByte(s, static_cast<unsigned>(face[k]));
                } else {
                    AppendValue(s, kChar, face[k]);
                }
            }
        }
        const PLYRead r = ReadPLY(c.pName, s);
        ASSERT_TRUE(r.bOK) << r.sError;
        EXPECT_EQ(r.pSurface->GetMesh()->GetTriangleCount(), c.nTriangles);
        EXPECT_EQ(r.vWarnings, c.vWarnings);
    }
}

// The types of one record may differ from property to property.
TEST(PLYReaderTest, MixedPositionTypes)
{
    const std::string sProps = "property float x\nproperty double y\nproperty short z\n";
    std::string sBinary = Header("binary_little_endian", 3, sProps, 1);
    for (int v = 0; v < 3; ++v) {
        meshiotest::AppendFloat(sBinary, v == 1 ? 1.0f : 0.0f);
        AppendDouble(sBinary, v == 2 ? 1.0 : 0.0);
        // For vertices 1 and 2 this stores FFFF and FFFE, the two's complement forms of -1 and -2.
        // The header declares z as short, so the reader must restore the sign; read unsigned, z
        // would be 65535 and 65534.
        AppendUInt16(sBinary, static_cast<uint16_t>(-v));
    }
    AppendByte(sBinary, 3);
    for (uint32_t i : {0u, 1u, 2u}) {
        meshiotest::AppendUInt32(sBinary, i);
    }
    const std::string sAscii = Header("ascii", 3, sProps, 1) + "0 0 0\n1 0 -1\n0 1 -2\n3 0 1 2\n";
    for (const auto& c : {std::make_pair("mixed.ply", sBinary), std::make_pair("mixed_ascii.ply", sAscii)}) {
        SCOPED_TRACE(c.first);
        const PLYRead r = ReadPLY(c.first, c.second);
        ASSERT_TRUE(r.bOK) << r.sError;
        EXPECT_EQ(r.pSurface->GetMesh()->GetTriangleCount(), 1u);
        Wm4::Vector3f vPos;
        r.pSurface->GetMesh()->GetVertex(2, vPos);
        EXPECT_EQ(vPos, Wm4::Vector3f(0, 1, -2));
    }
}

TEST(PLYReaderTest, FacesAndPolygons)
{
    struct Case
    {
        const char* pName;
        bool bBinary;
        std::vector<std::vector<uint32_t>> faces;
        unsigned nTriangles;
        unsigned nPolygons;
    };
    // Only the ASCII quad is expected to leave a polygon record; the binary quad gives its two
    // triangles alone. Index 4 is one past the last of four vertices. 0xFFFFFFFF has the bytes of
    // -1 in binary, while ASCII writes it as 4294967295, which does not fit the declared int; in
    // both forms the face must be left out.
    const Case cases[] = {
        {"quad-ascii.ply", false, {{0, 1, 2, 3}}, 2, 1},
        {"quad-binary.ply", true, {{0, 1, 2, 3}}, 2, 0},
        {"repeat-ascii.ply", false, {{0, 0, 1}, {0, 1, 2}}, 1, 0},
        {"repeat-binary.ply", true, {{0, 0, 1}, {0, 1, 2}}, 1, 0},
        {"short-ascii.ply", false, {{0, 1}, {1, 2, 3}}, 1, 0},
        {"short-binary.ply", true, {{0, 1}, {1, 2, 3}}, 1, 0},
        {"outside-ascii.ply", false, {{0, 1, 4}, {0, 1, 0xFFFFFFFFu}, {1, 2, 3}}, 1, 0},
        {"outside-binary.ply", true, {{0, 1, 4}, {0, 1, 0xFFFFFFFFu}, {1, 2, 3}}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        std::string s = Header(c.bBinary ? "binary_little_endian" : "ascii", 4, kXYZ,
                               static_cast<int>(c.faces.size()));
        const float p[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
        for (const auto& v : p) {
            if (c.bBinary) {
                for (float f : v) {
                    meshiotest::AppendFloat(s, f);
                }
            } else {
                s += std::to_string(v[0]) + " " + std::to_string(v[1]) + " " + std::to_string(v[2]) + "\n";
            }
        }
        for (const auto& face : c.faces) {
            if (c.bBinary) {
                AppendByte(s, static_cast<unsigned>(face.size()));
                for (uint32_t i : face) {
                    meshiotest::AppendUInt32(s, i);
                }
            } else {
                s += std::to_string(face.size());
                for (uint32_t i : face) {
                    s += " " + std::to_string(i);
                }
                s += "\n";
            }
        }
        // Each capture has to be closed by GetCapturedStderr before the next one starts. The text
        // is fetched ahead of the ASSERT so that an early return does not leave a capture open.
        testing::internal::CaptureStderr();
        const PLYRead r = ReadPLY(c.pName, s);
        const std::string sStderr = testing::internal::GetCapturedStderr();
        ASSERT_TRUE(r.bOK) << r.sError;
        EXPECT_EQ(r.pSurface->GetMesh()->GetTriangleCount(), c.nTriangles);
        EXPECT_EQ(r.pSurface->GetPolygons()->GetPolygonCount(), c.nPolygons);
        // Looking at the first face is enough because the two cases with a short face put it
        // first. The comparison works both ways: the message must appear for those and must be
        // absent elsewhere.
        const bool bShort = c.faces[0].size() < 3;
        EXPECT_EQ(sStderr.find("face has less than 3 vertices\n") != std::string::npos, bShort) << sStderr;
        if (c.nPolygons == 1) {
            std::vector<int> vIDs;
            r.pSurface->GetPolygons()->GetPolygonIDs(vIDs);
            EXPECT_EQ(r.pSurface->GetPolygons()->GetPolygonVertices(vIDs[0]),
                      (std::vector<unsigned>{0, 1, 2, 3}));
            EXPECT_EQ(r.pSurface->GetPolygons()->GetPolygonTriangles(vIDs[0]).size(), 2u);
        }
    }
}

// Wide counts (a 300-corner face with a ushort or int count) and texture
// coordinates, which are read past; a face whose texture count is not twice
// its corner count is skipped.
TEST(PLYReaderTest, BinaryFaceListTypes)
{
    struct Case
    {
        const char* pCountType;
        unsigned nCountSize;
        const char* pIndexType;
        unsigned nIndexSize;
        unsigned nCorners;
        bool bTexCoords;
    };
    // 300 corners do not fit in one byte, so a reader that took only the low byte of the count
    // would see 44. The third case keeps a one-byte count and tests the extra list instead.
    const Case cases[] = {{"ushort", 2, "ushort", 2, 300, false},
                          {"int", 4, "uint", 4, 300, false},
                          {"uchar", 1, "int", 4, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pCountType);
        const unsigned n = c.nCorners;
        std::string sFaceProps =
            std::string("property list ") + c.pCountType + " " + c.pIndexType + " vertex_indices\n";
        if (c.bTexCoords) {
            sFaceProps += "property list uchar float texcoord\n";
        }
        std::string s = Header("binary_little_endian", static_cast<int>(n), kXYZ, 2, sFaceProps);
        for (unsigned i = 0; i < n; ++i) {
            const double a = 6.283185307179586 * i / n;
            meshiotest::AppendFloat(s, static_cast<float>(std::cos(a)));
            meshiotest::AppendFloat(s, static_cast<float>(std::sin(a)));
            meshiotest::AppendFloat(s, 0.0f);
        }
        auto appendValue = [&s](uint32_t v, unsigned nSize) {
            for (unsigned b = 0; b < nSize; ++b) {
                AppendByte(s, (v >> (8 * b)) & 0xFF);
            }
        };
        // bReverse: the corners nFirst + nCount - 1 down to nFirst.
        auto appendFace = [&](unsigned nFirst, unsigned nCount, unsigned nTexValues, bool bReverse) {
            appendValue(nCount, c.nCountSize);
            for (uint32_t i = 0; i < nCount; ++i) {
                appendValue(bReverse ? nFirst + nCount - 1 - i : nFirst + i, c.nIndexSize);
            }
            // The texture list follows the indices inside the same face record. Its values are
            // written even when their number is wrong, so the reader has to pass over exactly
            // nTexValues floats to find the next face.
            if (c.bTexCoords) {
                AppendByte(s, nTexValues);
                for (unsigned i = 0; i < nTexValues; ++i) {
                    meshiotest::AppendFloat(s, 0.5f);
                }
            }
        };
        // The first face is sound, with two texture values per corner where the list exists: 10
        // for five corners. The next face names 3, 2, 1 because the fan already runs along 1 to 2
        // and 2 to 3, and a neighbour must run along a shared edge the other way. With texture it
        // has 4 values instead of 6. The totals are 298 + 1 = 299 without texture and 3 with it.
        appendFace(0, n, 2 * n, false);
        // (3, 2, 1) fits against the fan's orientation.
        appendFace(1, 3, c.bTexCoords ? 4 : 0, true);
        testing::internal::CaptureStderr();
        const PLYRead r = ReadPLY("wide.ply", s);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(r.bOK) << r.sError;
        // The fan of the polygon, plus the triangle unless its texture count is wrong.
        EXPECT_EQ(r.pSurface->GetMesh()->GetTriangleCount(), n - 2 + (c.bTexCoords ? 0u : 1u));
    }
}

TEST(PLYReaderTest, HeaderErrors)
{
    const std::string sCube = "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n";
    struct Case
    {
        const char* pName;
        std::string sBytes;
        const char* pError;
    };
    // Each case breaks one thing. Some have no body, so the header alone must cause the refusal.
    // points.ply declares no face element and fails with the face type error. The 10 zero bytes of
    // truncated.ply are less than the 12 that one vertex of three floats needs. 1e39 is finite as
    // a double but overflows a float, so it counts as not finite.
    const Case cases[] = {
        {"noend.ply", "ply\nformat ascii 1.0\nelement vertex 3\n" + kXYZ, "header did not terminate"},
        {"bigendian.ply", Header("binary_big_endian", 3, kXYZ, 1) + sCube,
         "unknown PLY format (not ascii 1.0 or binary_little_endian 1.0)"},
        {"points.ply", "ply\nformat ascii 1.0\nelement vertex 3\n" + kXYZ + "end_header\n0 0 0\n1 0 0\n0 1 0\n",
         "face property has unknown type"},
        {"facetype.ply", Header("ascii", 3, kXYZ, 1, "property list uchar float vertex_indices\n") + sCube,
         "face property has unknown type"},
        // Type words the format does not define.
        {"positiontype.ply", Header("ascii", 3, "property float x\nproperty int64 y\nproperty float z\n", 1) + sCube,
         "position property has unknown type"},
        {"normals.ply", Header("ascii", 3, kXYZ + "property float16 nx\nproperty float ny\nproperty float nz\n", 1),
         "normal property has unknown type"},
        {"colours.ply", Header("ascii", 3, kXYZ + "property uint64 red\n", 1), "color property has unknown type"},
        {"counttype.ply", Header("ascii", 3, kXYZ, 1, "property list float32 int vertex_indices\n") + sCube,
         "face property has unknown type"},
        {"noz.ply", Header("ascii", 3, "property float x\nproperty float y\n", 1), "no vertex position properties"},
        {"negative.ply", Header("ascii", -1, kXYZ, 1) + sCube, "invalid element count"},
        {"negfaces.ply", Header("binary_little_endian", 0, kXYZ, -5), "invalid element count"},
        {"order.ply",
         "ply\nformat ascii 1.0\nelement material 1\nproperty uchar red\nelement vertex 3\n" + kXYZ +
             "element face 1\n" + kFaceList + "end_header\n255\n" + sCube,
         "unsupported PLY element order (vertex and face elements must come first)"},
        {"vertexlist.ply", Header("binary_little_endian", 3, kXYZ + "property list uchar int extra\n", 1),
         "vertex property has unknown type"},
        {"shortvertex.ply", Header("ascii", 3, kXYZ, 1) + "0 0 0\n1 0\n0 1 0\n3 0 1 2\n", "invalid vertex record"},
        {"nan.ply", Header("ascii", 3, kXYZ, 1) + "0 0 0\nnan 0 0\n0 1 0\n3 0 1 2\n",
         "PLY file holds a coordinate that is not a finite number"},
        // Not one whole vertex record: nothing to keep.
        {"truncated.ply", Header("binary_little_endian", 3, kXYZ, 1) + std::string(10, '\0'),
         "PLY file is truncated: read 0 of 3 vertices, and none of its 1 faces"},
        {"novertexline.ply", Header("ascii", 3, kXYZ, 1) + "\n\n",
         "PLY file is truncated: read 0 of 3 vertices, and none of its 1 faces"},
        {"beyondfloat.ply", Header("ascii", 3, kXYZ, 1) + "0 0 0\n1e39 0 0\n0 1 0\n3 0 1 2\n",
         "PLY file holds a coordinate that is not a finite number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const PLYRead r = ReadPLY(c.pName, c.sBytes);
        EXPECT_FALSE(r.bOK);
        EXPECT_EQ(r.sError, c.pError);
        // A failed read leaves no surface.
        EXPECT_EQ(r.nResults, 0u);
    }
    // A separate reader is needed because ReadPLY would create the file before reading it.
    MeshFileReader none(meshiotest::Wide(meshiotest::ScratchPath("does-not-exist.ply")));
    EXPECT_FALSE(none.Read());
    EXPECT_EQ(none.GetError(), "Cannot open file");
    EXPECT_EQ(none.GetMeshCount(), 0u);
}

// Header and body lines of any length are read.
TEST(PLYReaderTest, LongLines)
{
    // The face line grows to more than a thousand characters. Its count of 300 is more than the
    // declared uchar can hold, but in ASCII the number is read from the text and must not be cut
    // to a byte.
    std::string sFace = "300";
    std::string sVertices;
    for (int i = 0; i < 300; ++i) {
        sVertices += std::to_string(std::cos(i * 0.02)) + " " + std::to_string(std::sin(i * 0.02)) + " 0\n";
        sFace += " " + std::to_string(i);
    }
    // substr(4) drops the line ply from the generated header, so that the long comment can stand
    // between that line and the format line. The result has one signature and two comments.
    const std::string sText = "ply\ncomment " + std::string(2000, 'c') + "\n" +
                              Header("ascii", 300, kXYZ, 1).substr(4) + sVertices + sFace + "\n";
    const PLYRead r = ReadPLY("longlines.ply", sText);
    ASSERT_TRUE(r.bOK) << r.sError;
    EXPECT_EQ(r.pSurface->GetMesh()->GetTriangleCount(), 298u);
    EXPECT_TRUE(r.vWarnings.empty());
}

// A file with fewer vertex or face records than its header declares keeps
// the records it holds, with a warning naming the element and both counts.
TEST(PLYReaderTest, ShortBodiesKeepWhatWasRead)
{
    const float kTriangle[9] = {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f};
    // Two faces are declared, but just the first is written in full. The second announces 255
    // indices and brings one, so a reader that trusts the count would run past the end of the
    // file.
    std::string sBinaryFaces = Header("binary_little_endian", 3, kXYZ, 2);
    for (float f : kTriangle) {
        meshiotest::AppendFloat(sBinaryFaces, f);
    }
    AppendByte(sBinaryFaces, 3);
    for (uint32_t i : {0u, 1u, 2u}) {
        meshiotest::AppendUInt32(sBinaryFaces, i);
    }
    // The second face claims 255 indices that the file does not hold.
    AppendByte(sBinaryFaces, 255);
    meshiotest::AppendUInt32(sBinaryFaces, 0);

    struct Case
    {
        const char* pName;
        std::string sBytes;
        unsigned nVertices;
        unsigned nTriangles;
        std::vector<std::string> vWarnings;
    };
    // The ASCII cases separate missing records from blank lines. In blanktail_ascii.ply the lines
    // after the first face hold nothing but blanks and line ends, so one face of five was read,
    // not more.
    const Case cases[] = {
        {"shortfaces.ply", sBinaryFaces, 3, 1, {"PLY file is truncated: read 1 of 2 faces"}},
        {"shortfaces_ascii.ply", Header("ascii", 3, kXYZ, 3) + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n", 3, 1,
         {"PLY file is truncated: read 1 of 3 faces"}},
        // Blank lines at the end are no face records.
        {"blanktail_ascii.ply", Header("ascii", 3, kXYZ, 5) + "0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n\n  \n\r\n\n", 3, 1,
         {"PLY file is truncated: read 1 of 5 faces"}},
        // Blank lines between records are skipped; the counts hold.
        {"blanklines_ascii.ply", Header("ascii", 3, kXYZ, 1) + "0 0 0\n\n1 0 0\n0 1 0\n\n3 0 1 2\n", 3, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const PLYRead r = ReadPLY(c.pName, c.sBytes);
        // A short face list is not a failure: the read succeeds, and the loss shows up in the
        // warnings alone.
        ASSERT_TRUE(r.bOK) << r.sError;
        EXPECT_EQ(r.pSurface->GetMesh()->GetVertexCount(), c.nVertices);
        EXPECT_EQ(r.pSurface->GetMesh()->GetTriangleCount(), c.nTriangles);
        EXPECT_EQ(r.vWarnings, c.vWarnings);
    }
}

// Faces follow the vertices: a file whose vertex records end early holds no
// face, and a header declaring more records than the file's bytes could hold
// at their smallest is not believed. Both are refused with the counts, rather
// than read as an object without triangles (or with face records taken for
// vertices).
TEST(PLYReaderTest, ClaimsBeyondTheFileAreRefusedWithTheCounts)
{
    // Unlike Header, this takes the counts as text, because 2147483648 and 4294967295 do not fit
    // in an int.
    auto header = [](const std::string& sFormat, const std::string& sVertices, const std::string& sFaces) {
        return "ply\nformat " + sFormat + " 1.0\nelement vertex " + sVertices + "\n" + kXYZ + "element face " +
               sFaces + "\n" + kFaceList + "end_header\n";
    };
    const std::string sOctahedron = "1 0 0\n-1 0 0\n0 1 0\n0 -1 0\n0 0 1\n0 0 -1\n"
                                    "3 0 2 4\n3 2 1 4\n3 1 3 4\n3 3 0 4\n3 2 0 5\n3 1 2 5\n3 3 1 5\n3 0 3 5\n";
    const float kTriangle[9] = {0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.f};
    // Three vertices of 12 bytes and a face of 1 + 12 bytes make 49, the number that the expected
    // messages quote.
    std::string sBinaryTriangle;
    for (float f : kTriangle) {
        meshiotest::AppendFloat(sBinaryTriangle, f);
    }
    sBinaryTriangle.push_back(3);
    for (uint32_t i : {0u, 1u, 2u}) {
        meshiotest::AppendUInt32(sBinaryTriangle, i);
    }
    // Three whole vertex records of the two thousand million declared, and
    // half a fourth.
    const std::string sBinaryVertices =
        header("binary_little_endian", "2000000000", "1") + sBinaryTriangle.substr(0, 36) + std::string(6, '\0');
    // Taken from the body itself, so the expected texts stay right if the octahedron is edited.
    const std::string sOctahedronBytes = std::to_string(sOctahedron.size());

    struct Case
    {
        const char* pName;
        std::string sBytes;
        std::string sError;
    };
    // Two refusals are told apart. If the body holds at least one vertex but the declared counts
    // need more bytes than there are, the claim is refused: four vertices of the shortest form, 0
    // 0 0 and a line end, take 24 bytes, and shortvertices_ascii.ply has 19. If not even one
    // vertex is there, the file counts as truncated instead; 11 bytes are one short of a binary
    // record. The rows of cut_in_vertices_ascii.ply are 27 bytes long, so its claim fits and the
    // loss is found only by reading.
    const Case cases[] = {
        {"huge_vertices_ascii.ply", header("ascii", "2147483648", "8") + sOctahedron,
         "PLY header declares 2147483648 vertices and 8 faces, more than the " + sOctahedronBytes +
             " bytes after it can hold"},
        {"huge_vertices.ply", header("binary_little_endian", "2147483648", "1") + sBinaryTriangle,
         "PLY header declares 2147483648 vertices and 1 faces, more than the 49 bytes after it can hold"},
        {"huge_faces_ascii.ply", header("ascii", "6", "4294967295") + sOctahedron,
         "PLY header declares 6 vertices and 4294967295 faces, more than the " + sOctahedronBytes +
             " bytes after it can hold"},
        {"huge_faces.ply", header("binary_little_endian", "3", "1000000") + sBinaryTriangle,
         "PLY header declares 3 vertices and 1000000 faces, more than the 49 bytes after it can hold"},
        {"shortvertices.ply", sBinaryVertices,
         "PLY header declares 2000000000 vertices and 1 faces, more than the 42 bytes after it can hold"},
        {"shortvertices_ascii.ply", header("ascii", "4", "1") + "0 0 0\n1 0 0\n\n0 1 0\n",
         "PLY header declares 4 vertices and 1 faces, more than the 19 bytes after it can hold"},
        // Long vertex lines: the claim fits the bytes, but the fourth vertex
        // and so every face is missing.
        // Not one whole vertex record after the header: what was read and
        // what was declared, of both elements.
        {"huge_vertices_no_body_ascii.ply", header("ascii", "2147483648", "8"),
         "PLY file is truncated: read 0 of 2147483648 vertices, and none of its 8 faces"},
        {"huge_vertices_no_body.ply", header("binary_little_endian", "2147483648", "8"),
         "PLY file is truncated: read 0 of 2147483648 vertices, and none of its 8 faces"},
        {"huge_vertices_part_record.ply", header("binary_little_endian", "2147483648", "8") + std::string(11, '\0'),
         "PLY file is truncated: read 0 of 2147483648 vertices, and none of its 8 faces"},
        {"huge_vertices_blank_lines_ascii.ply", header("ascii", "2147483648", "4294967295") + "\n\n",
         "PLY file is truncated: read 0 of 2147483648 vertices, and none of its 4294967295 faces"},
        {"cut_in_vertices_ascii.ply",
         header("ascii", "4", "2") + "0.000000 0.000000 0.000000\n1.000000 0.000000 0.000000\n"
                                     "0.000000 1.000000 0.000000\n",
         "PLY file is truncated: read 3 of 4 vertices, and none of its 2 faces"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const PLYRead r = ReadPLY(c.pName, c.sBytes);
        // If a read succeeds against expectation, its warnings are printed to show what the reader
        // made of the file.
        EXPECT_FALSE(r.bOK) << ::testing::PrintToString(r.vWarnings);
        EXPECT_EQ(r.sError, c.sError);
        EXPECT_EQ(r.nResults, 0u);
    }
    // The sound octahedron next to them reads whole.
    const PLYRead r = ReadPLY("octahedron.ply", header("ascii", "6", "8") + sOctahedron);
    ASSERT_TRUE(r.bOK) << r.sError;
    EXPECT_EQ(r.pSurface->GetMesh()->GetTriangleCount(), 8u);
}

TEST(PLYReaderTest, AsciiProgress)
{
    // 1500 vertices are enough for one report at 1000 and too few for a second at 2000. All points
    // lie on one line, which does not matter here as just the progress is checked.
    std::string s = Header("ascii", 1500, kXYZ, 1);
    for (int i = 0; i < 1500; ++i) {
        s += std::to_string(i) + " 0 0\n";
    }
    s += "3 0 1 2\n";
    meshiotest::RecordingMonitor monitor;
    const PLYRead r = ReadPLY("progress.ply", s, &monitor);
    ASSERT_TRUE(r.bOK);
    // Progress is measured in bytes, and the maximum is the size of the whole file, header
    // included.
    EXPECT_EQ(monitor.nMaximum, s.size());
    EXPECT_EQ(monitor.vTexts,
              (std::vector<std::string>{"Parsing PLY", "Parsing ascii PLY (%1 vertices, %2 faces)"}));
    // The text keeps its placeholders %1 and %2, and the numbers travel separately. They are the
    // counts read so far, not the totals: 1000 vertices and 0 faces. The last 500 vertices and the
    // face bring no further report.
    EXPECT_EQ(monitor.vArguments, (std::vector<std::string>{"1000", "0"}));
}

}  // namespace

/*
 * Checks what xgm::MeshFileWriter leaves on disk as STL, OBJ with its material library, and PLY,
 * and how it reports failure. A typical test builds a small mesh, gives a writer its path, options
 * and objects, calls Write, and then compares the bytes or lines of the result with literal
 * values. Helpers at the top read files back, decode binary fields and build meshes whose ids and
 * coordinates are easy to recognise. Some tests also load the result through MeshFileReader, so
 * the two classes are held to the same conventions. Paths from ScratchPath are shared by the tests
 * of the program, so a test that expects a file to be absent needs a name nobody else writes, or
 * must unlink it first.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "FileSizeLimit.h"
#include "MeshIOTestUtil.h"
#include "OutsideMeshTools.h"
#include "ScratchFolder.h"
#include "geometry/XForm3.h"
#include "image/Image.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh/io/MeshFileReader.h"
#include "mesh/io/MeshFileWriter.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"
#include "wm4/Wm4Matrix3.h"

namespace {

using meshiotest::ScratchPath;
using meshiotest::Wide;
using xgm::MeshFileWriter;
using xgm::VFTriangleMesh;
using xgm::XForm3d;

// Doubles as the group id of a triangle without a group; the group test below expects it to sort
// last and to print as -1.
const unsigned kInvalidID = xgm::IMesh::InvalidID;

// Binary mode keeps CR LF pairs as they are, which ReadLines and the byte offsets of the STL tests
// depend on. A file that cannot be opened gives an empty string and no error, so an empty result
// alone does not tell a missing file from an empty one.
std::string ReadFile(const std::string& sPath)
{
    std::ifstream in(sPath, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Any failure of stat counts as "not there". Directories count as existing, and a symbolic link is
// followed to its target.
bool FileExists(const std::string& sPath)
{
    struct stat st;
    return ::stat(sPath.c_str(), &st) == 0;
}

// The lines of a text file; every line must end with CR LF (checked).
std::vector<std::string> ReadLines(const std::string& sPath)
{
    // The expectations below do not stop the function, so a badly ended file still returns lines
    // and the caller's comparison can add its own message.
    const std::string sText = ReadFile(sPath);
    std::vector<std::string> vLines;
    size_t nStart = 0;
    while (nStart < sText.size()) {
        const size_t nEnd = sText.find('\n', nStart);
        EXPECT_NE(nEnd, std::string::npos) << "last line without line end in " << sPath;
        if (nEnd == std::string::npos) {
            // An unterminated tail is kept as a line, so that the caller's output shows what the
            // file ended with.
            vLines.push_back(sText.substr(nStart));
            break;
        }
        EXPECT_TRUE(nEnd > nStart && sText[nEnd - 1] == '\r') << "line without CR in " << sPath;
        // Drops the CR before the LF: for "ab\r\n" nStart is 0 and nEnd is 3, giving length 3 - 0
        // - 1 = 2. The condition covers a bare LF at the start of a line, where the length is 0
        // and subtracting 1 would wrap round to a huge size_t.
        vLines.push_back(sText.substr(nStart, nEnd - nStart - (nEnd > nStart ? 1 : 0)));
        nStart = nEnd + 1;
    }
    return vLines;
}

// Keeps file order and duplicates. Callers pass the trailing space as part of the prefix, because
// "v" alone would also match "vn" and "vt" lines. A line shorter than the prefix compares unequal
// and is left out.
std::vector<std::string> LinesStartingWith(const std::vector<std::string>& vLines, const std::string& sPrefix)
{
    std::vector<std::string> vOut;
    for (const std::string& s : vLines) {
        if (s.compare(0, sPrefix.size(), sPrefix) == 0) {
            vOut.push_back(s);
        }
    }
    return vOut;
}

// Reads four bytes with the least significant first, whatever the byte order of the machine: 03 00
// 00 00 gives 3. The index is not checked, so callers assert the size of the file first.
uint32_t UInt32At(const std::string& s, size_t n)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        // The cast to unsigned char matters where char is signed: a byte such as 0xFF would
        // otherwise extend to 0xFFFFFFFF and overwrite the bytes already gathered.
        v = (v << 8) | static_cast<unsigned char>(s[n + i]);
    }
    return v;
}

// Copies the bit pattern instead of converting the number, so a stored float comes back exactly
// and can be compared with EXPECT_EQ.
float FloatAt(const std::string& s, size_t n)
{
    const uint32_t v = UInt32At(s, n);
    float f;
    std::memcpy(&f, &v, sizeof(f));
    return f;
}

// Low byte first, as in UInt32At, with the same need for a size check by the caller.
uint16_t UInt16At(const std::string& s, size_t n)
{
    return static_cast<uint16_t>(static_cast<unsigned char>(s[n]) | (static_cast<unsigned char>(s[n + 1]) << 8));
}

// The triangle (0,0,0), (1,0,0), (0,1,0) with white vertices and +Z normals.
void AddUnitTriangle(VFTriangleMesh& mesh, const Wm4::Vector3f& vOffset = Wm4::Vector3f(0, 0, 0))
{
    const Wm4::Vector3f n(0, 0, 1);
    // New vertices are appended on every call, so triangles from repeated calls share no corners.
    // On an empty mesh the first call uses ids 0 to 2 and the second 3 to 5, which is why the
    // expected OBJ faces run 1-2-3, 4-5-6 and so on.
    const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0) + vOffset, &n);
    const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0) + vOffset, &n);
    const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0, 1, 0) + vOffset, &n);
    mesh.AppendTriangle(a, b, c);
}

// Vertices at exactly the given ids (others free), positions (id, 0, 0) and
// (id, 1, 0) alternating, white; one triangle per consecutive triple of ids.
void BuildMeshWithIDs(VFTriangleMesh& mesh, const std::vector<unsigned>& vIDs)
{
    for (size_t i = 0; i < vIDs.size(); ++i) {
        // The x coordinate equals the vertex id, so a test can tell from a written line which
        // vertex it came from. A failing ASSERT_TRUE here leaves this helper but not the calling
        // test.
        ASSERT_TRUE(mesh.InsertVertex(vIDs[i], Wm4::Vector3f(float(vIDs[i]), float(i % 2), 0.0f),
                                      Wm4::Vector3f(0, 0, 1)));
        mesh.SetVertexColor(vIDs[i], Wm4::Vector4f(1, 1, 1, 1));
    }
    // Written as i + 2 < size and not i < size - 2, since the unsigned subtraction would wrap for
    // a list of fewer than two ids. Leftover ids that do not fill a triple get no triangle.
    for (size_t i = 0; i + 2 < vIDs.size(); i += 3) {
        mesh.AppendTriangle(vIDs[i], vIDs[i + 1], vIDs[i + 2]);
    }
}

// A quarter turn about X: (0,1,0) goes to (0,0,1) and (0,0,1) goes to (0,-1,0). Half of M_PI is
// not exactly a right angle, so results are compared with a tolerance.
XForm3d RotationX90()
{
    XForm3d t;
    t.SetRotation(Wm4::Matrix3d(Wm4::Vector3d(1, 0, 0), M_PI / 2.0));
    return t;
}

// ---- Construction, dispatch and shared conventions -----------------------------------

TEST(MeshFileWriter, FormatsWithoutWriterFailAndCreateNoFile)
{
    // Covers unsupported extensions, a name without a dot and a name that ends in a dot. The mesh
    // holds a valid triangle, so the format is the sole reason for the failure.
    for (const char* pName : {"none.off", "none.asc", "none.xyz", "none", "none."}) {
        const std::string sPath = ScratchPath(pName);
        VFTriangleMesh mesh;
        AddUnitTriangle(mesh);
        MeshFileWriter writer(Wide(sPath));
        writer.AddMesh(&mesh);
        EXPECT_FALSE(writer.Write()) << pName;
        EXPECT_EQ(writer.GetError(), "Unrecognized format") << pName;
        EXPECT_FALSE(FileExists(sPath)) << pName;
    }
}

// The path is never written here; the test looks at the state of the writer between construction
// and Write.
TEST(MeshFileWriter, ObjectNamesAndTransformList)
{
    VFTriangleMesh mesh;
    xgm::GSurface surface;
    MeshFileWriter writer(Wide(ScratchPath("names.stl")));
    // These are the defaults that the later tests start from when they set no option: text output,
    // no texture coordinates, millimetres.
    EXPECT_EQ(writer.m_eOBJUVMode, MeshFileWriter::None);
    EXPECT_EQ(writer.m_bWriteAlpha, 1);
    EXPECT_EQ(writer.GetBinary(), 0);
    EXPECT_EQ(writer.GetUnits(), xgm::MeshUnits::Millimeter);
    writer.AddObject(&surface);
    writer.AddMesh(&mesh);
    const std::string sGiven = "my part";
    writer.AddObject(&surface, &sGiven);
    writer.AddMesh(&mesh);
    ASSERT_EQ(writer.NumObjects(), 4u);
    // A generated name takes the position in the whole list, counted from 1, and named objects use
    // up a number too. The third object is "my part", so the fourth is "Object4" and not
    // "Object3".
    EXPECT_EQ(writer.GetObject(0).name, "Object1");
    EXPECT_EQ(writer.GetObject(0).surface, &surface);
    // Adding a surface also records the mesh it holds, whereas an object added as a bare mesh has
    // a null surface. That null is what leaves the surface-based UV modes without data further
    // down.
    EXPECT_EQ(writer.GetObject(0).mesh, surface.GetMesh());
    EXPECT_EQ(writer.GetObject(1).name, "Object2");
    EXPECT_EQ(writer.GetObject(1).surface, nullptr);
    EXPECT_EQ(writer.GetObject(1).mesh, &mesh);
    EXPECT_EQ(writer.GetObject(2).name, "my part");
    EXPECT_EQ(writer.GetObject(3).name, "Object4");

    XForm3d shift;
    shift.SetTranslation(Wm4::Vector3d(5, 0, 0));
    writer.AddTransform(shift);
    writer.AddTransform(shift);
    // SetTransform replaces the list, while AddTransform extends it. The two shifts are gone
    // afterwards, so (0,1,0) is merely rotated to (0,0,1); with them still in place X would be 10.
    writer.SetTransform(RotationX90());
    ASSERT_EQ(writer.GetTransforms().size(), 1u);
    const Wm4::Vector3f p = writer.ApplyExportTransforms(Wm4::Vector3f(0, 1, 0));
    EXPECT_NEAR(p.X(), 0.0f, 1e-6f);
    EXPECT_NEAR(p.Z(), 1.0f, 1e-6f);
}

TEST(MeshFileWriter, TransformsApplyInListOrder)
{
    MeshFileWriter writer(Wide(ScratchPath("order.obj")));
    XForm3d shift;
    shift.SetTranslation(Wm4::Vector3d(0, 1, 0));
    writer.AddTransform(shift);
    writer.AddTransform(RotationX90());
    // (0,0,0) -> (0,1,0) -> (0,0,1); the other order would give (0,1,0).
    const Wm4::Vector3f p = writer.ApplyExportTransforms(Wm4::Vector3f(0, 0, 0));
    EXPECT_NEAR(p.Y(), 0.0f, 1e-6f);
    EXPECT_NEAR(p.Z(), 1.0f, 1e-6f);
    // Normals are rotated, not translated.
    const Wm4::Vector3f n = writer.ApplyExportNormalTransforms(Wm4::Vector3f(0, 0, 1));
    EXPECT_NEAR(n.X(), 0.0f, 1e-6f);
    EXPECT_NEAR(n.Y(), -1.0f, 1e-6f);
    // The Z check is the one that would catch a translated normal: (0,0,1) shifted to (0,1,1) and
    // then rotated would give (0,-1,1).
    EXPECT_NEAR(n.Z(), 0.0f, 1e-6f);
}

// The value is a double so that a case can hold a float widened without rounding, which makes the
// float's own error visible at higher precision.
struct FloatCase
{
    double fValue;
    int nPrecision;
    const char* pText;
};

// Precision counts significant digits, and trailing zeros are dropped. The float nearest 0.1 is
// about 0.10000000149012, so 6 digits give "0.1", 10 give "0.1000000015" and 12 give
// "0.10000000149". The sign of negative zero is kept.
TEST(MeshFileWriter, FloatsPrintLikeG)
{
    const FloatCase cases[] = {
        {double(0.1f), 10, "0.1000000015"}, {double(0.1f), 6, "0.1"},   {double(0.1f), 12, "0.10000000149"},
        {1.0, 10, "1"},                     {-2.5, 10, "-2.5"},         {0.0, 12, "0"},
        {1e-20, 10, "1e-20"},               {123456789.0, 6, "1.23457e+08"}, {-0.0, 6, "-0"},
    };
    for (const FloatCase& c : cases) {
        EXPECT_EQ(MeshFileWriter::FormatFloat(c.fValue, c.nPrecision), c.pText) << c.fValue << " " << c.nPrecision;
    }
    // A process locale with a decimal comma does not reach the files.
    const std::string sOld = std::setlocale(LC_NUMERIC, nullptr);
    // Stops at the first locale that is installed, since one with a decimal comma is enough. On a
    // machine that has none of them the loop checks nothing and the test still passes.
    for (const char* pLocale : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (std::setlocale(LC_NUMERIC, pLocale) != nullptr) {
            EXPECT_EQ(MeshFileWriter::FormatFloat(2.5, 10), "2.5") << pLocale;
            break;
        }
    }
    // Restores from a copied string, because the buffer that setlocale returns may be overwritten
    // by later calls. Without the restore, the comma locale would leak into tests that run
    // afterwards and parse numbers with sscanf.
    std::setlocale(LC_NUMERIC, sOld.c_str());
}

struct UnwritableCase
{
    const char* pName;  // inside the scratch folder
    int32_t bBinary;
};

TEST(MeshFileWriter, UnwritablePathIsAnError)
{
    // A directory in the place of the target file. mkdir also fails when the name already exists,
    // so these asserts need a scratch folder that does not hold them yet.
    ASSERT_EQ(::mkdir(ScratchPath("folder.stl").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(ScratchPath("folder.obj").c_str(), 0700), 0);
    const UnwritableCase cases[] = {
        {"missing/part.stl", 0}, {"missing/part.stl", 1}, {"missing/part.obj", 0}, {"missing/part.ply", 0},
        {"folder.stl", 0},       {"folder.stl", 1},       {"folder.obj", 0},
    };
    // Two different causes, a missing parent folder and a directory at the path, must end in the
    // same message, for text and binary output alike.
    for (const UnwritableCase& c : cases) {
        VFTriangleMesh mesh;
        AddUnitTriangle(mesh);
        MeshFileWriter writer(Wide(ScratchPath(c.pName)));
        writer.SetBinary(c.bBinary);
        writer.AddMesh(&mesh);
        EXPECT_FALSE(writer.Write()) << c.pName;
        EXPECT_EQ(writer.GetError(), "Cannot open file") << c.pName;
    }
}

// Bytes lost on the way to the disk fail the write, and the file that was
// there before stays as it was; nothing is left beside it.
TEST(MeshFileWriter, LostWritesAreAnErrorAndKeepTheOldFile)
{
    // A folder of its own, so that the count at the end sees nothing but what this test wrote.
    const testsupport::ScratchFolder folder("xgm_lostwrites");
    for (const char* pName : {"full.stl", "full_binary.stl", "full.obj", "full.ply"}) {
        SCOPED_TRACE(pName);
        const std::string sPath = folder.File(pName);
        meshiotest::WriteBytes(sPath, "the old model");
        VFTriangleMesh mesh;
        AddUnitTriangle(mesh);
        MeshFileWriter writer(Wide(sPath));
        writer.SetBinary(std::string(pName) == "full_binary.stl" ? 1 : 0);
        writer.AddMesh(&mesh);
        {
            // The limit has to be smaller than the smallest output. The OBJ is the shortest: three
            // vertex blocks of 19 bytes and a face line of 19 bytes make 76, above 64. The inner
            // block ends the life of the limit before the checks and before the next old model is
            // written.
            const testsupport::FileSizeLimit limit(64);
            EXPECT_FALSE(writer.Write());
        }
        // The system says why: a file may not grow past the limit.
        EXPECT_EQ(writer.GetError(), "Error writing file: File too large");
        EXPECT_EQ(ReadFile(sPath), "the old model");
    }
    // One old model for each of the four names. A temporary file left behind by a failed write
    // would raise the count above 4.
    size_t nFiles = 0;
    for (auto it = std::filesystem::directory_iterator(folder.Path()); it != std::filesystem::directory_iterator(); ++it) {
        ++nFiles;
    }
    EXPECT_EQ(nFiles, 4u);
}

// A pipe or device at the path is not a file to replace.
TEST(MeshFileWriter, SpecialFilesAreNotWritten)
{
    const testsupport::ScratchFolder folder("xgm_specialtargets");
    // Opening a pipe for writing normally blocks until someone reads it, so a writer that simply
    // opened the path could hang here instead of failing.
    ASSERT_EQ(::mkfifo(folder.File("pipe.stl").c_str(), 0600), 0);
    // The path is a symbolic link to a device, so the kind of the link's target has to decide, not
    // the link itself.
    ASSERT_EQ(::symlink("/dev/null", folder.File("null.obj").c_str()), 0);
    for (const std::string& sPath : {folder.File("pipe.stl"), folder.File("null.obj")}) {
        VFTriangleMesh mesh;
        AddUnitTriangle(mesh);
        MeshFileWriter writer(Wide(sPath));
        writer.AddMesh(&mesh);
        EXPECT_FALSE(writer.Write()) << sPath;
        EXPECT_EQ(writer.GetError(), "Cannot open file") << sPath;
    }
}

// The formats differ on an empty list: OBJ and PLY refuse and create nothing, while STL succeeds.
// The ASCII file then has no solid line at all, and the binary one is a header of 80 bytes plus a
// count of zero, 84 bytes together.
TEST(MeshFileWriter, EmptyObjectList)
{
    for (const char* pName : {"no_objects.obj", "no_objects.ply"}) {
        // Other tests of this program may have left a file of that name.
        ::unlink(ScratchPath(pName).c_str());
        MeshFileWriter writer(Wide(ScratchPath(pName)));
        EXPECT_FALSE(writer.Write()) << pName;
        EXPECT_FALSE(writer.GetError().empty()) << pName;
        EXPECT_FALSE(FileExists(ScratchPath(pName))) << pName;
    }
    MeshFileWriter ascii(Wide(ScratchPath("empty_ascii.stl")));
    EXPECT_TRUE(ascii.Write());
    EXPECT_EQ(ascii.GetError(), "no error");
    EXPECT_EQ(ReadFile(ScratchPath("empty_ascii.stl")), "");
    MeshFileWriter binary(Wide(ScratchPath("empty_binary.stl")));
    binary.SetBinary(1);
    EXPECT_TRUE(binary.Write());
    const std::string sBytes = ReadFile(ScratchPath("empty_binary.stl"));
    ASSERT_EQ(sBytes.size(), 84u);
    EXPECT_EQ(UInt32At(sBytes, 80), 0u);
}

// ---- STL -----------------------------------------------------------------------------

TEST(STLWriter, BinaryGoldenSingleTriangle)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    const std::string sPath = ScratchPath("single.STL");  // extension case does not matter
    MeshFileWriter writer(Wide(sPath));
    writer.SetBinary(1);
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    EXPECT_EQ(writer.GetError(), "no error");
    const std::string s = ReadFile(sPath);
    // 80 bytes of header, 4 of facet count, and one facet of 50: twelve floats (48 bytes) and a
    // two-byte attribute. That gives 80 + 4 + 50 = 134, and every offset below follows from this
    // layout.
    ASSERT_EQ(s.size(), 134u);
    // The marker text is 24 characters long, so 55 dashes bring it to 79 and the terminating zero
    // fills byte 79, the last of the header.
    EXPECT_EQ(s.substr(0, 79), "FENNIC-STL-BINARY-FORMAT" + std::string(55, '-'));
    EXPECT_EQ(s[79], '\0');
    EXPECT_EQ(UInt32At(s, 80), 1u);
    // Normal first, then the three corners. These values are exact in a float, so no tolerance is
    // needed.
    const float expected[12] = {0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0};
    for (int i = 0; i < 12; ++i) {
        EXPECT_EQ(FloatAt(s, 84 + 4 * i), expected[i]) << i;
    }
    // The attribute sits behind the twelve floats, at 84 + 48 = 132. White vertices give 0xFFFF.
    EXPECT_EQ(UInt16At(s, 132), 0xFFFF);
}

// One colour per corner and the attribute expected for the facet as a whole.
struct ColourCase
{
    Wm4::Vector4f vColors[3];
    uint16_t nAttribute;
};

// The attribute has the top bit set and then five bits each for red, green and blue, taken from
// the average of the corners. In the second case each channel averages 1/3, and 31/3 = 10.33 is
// cut to 10, so the bits are 1 01010 01010 01010, or 0xA94A. Alpha has no influence: black with
// alpha 0 still gives 0x8000.
TEST(STLWriter, BinaryFacetColour)
{
    const ColourCase cases[] = {
        {{{1, 1, 1, 1}, {1, 1, 1, 1}, {1, 1, 1, 1}}, 0xFFFF},
        {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}}, 0xA94A},
        {{{0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 0x8000},
        // Clamped: red 2 -> 31, green -1 -> 0; blue 0.5 * 31 = 15.5 -> 15.
        {{{2, -1, 0.5f, 1}, {2, -1, 0.5f, 1}, {2, -1, 0.5f, 1}}, uint16_t(0x8000 | (31 << 10) | 15)},
    };
    for (const ColourCase& c : cases) {
        VFTriangleMesh mesh;
        AddUnitTriangle(mesh);
        // The mesh was empty before its triangle was added, so the corners have ids 0, 1 and 2.
        for (unsigned v = 0; v < 3; ++v) {
            mesh.SetVertexColor(v, c.vColors[v]);
        }
        const std::string sPath = ScratchPath("colour.stl");
        MeshFileWriter writer(Wide(sPath));
        writer.SetBinary(1);
        writer.AddMesh(&mesh);
        ASSERT_TRUE(writer.Write());
        const std::string s = ReadFile(sPath);
        ASSERT_EQ(s.size(), 134u);
        EXPECT_EQ(UInt16At(s, 132), c.nAttribute) << std::hex << c.nAttribute;
    }
}

// Binary STL has no place for separate objects, so the count in the header must be the sum over
// the meshes, here 1 + 2 = 3.
TEST(STLWriter, BinaryObjectsShareOneFacetList)
{
    VFTriangleMesh a, b;
    AddUnitTriangle(a);
    AddUnitTriangle(b, Wm4::Vector3f(5, 0, 0));
    AddUnitTriangle(b, Wm4::Vector3f(7, 0, 0));
    const std::string sPath = ScratchPath("two.stl");
    MeshFileWriter writer(Wide(sPath));
    writer.SetBinary(1);
    writer.AddMesh(&a);
    writer.AddMesh(&b);
    ASSERT_TRUE(writer.Write());
    const std::string s = ReadFile(sPath);
    ASSERT_EQ(s.size(), 84u + 3 * 50u);
    EXPECT_EQ(UInt32At(s, 80), 3u);
    // First corner x of each facet: object order, then triangle id order.
    EXPECT_EQ(FloatAt(s, 84 + 12), 0.0f);
    // Facets are 50 bytes apart and the first corner follows the 12-byte normal, so the x of the
    // second facet lies at 84 + 50 + 12 = 146.
    EXPECT_EQ(FloatAt(s, 84 + 50 + 12), 5.0f);
    EXPECT_EQ(FloatAt(s, 84 + 100 + 12), 7.0f);
}

TEST(STLWriter, AsciiObjectsShareOneSolid)
{
    // Two objects written as ASCII make one solid: a second "solid" line is
    // something slicers and repair tools refuse.
    VFTriangleMesh a, b;
    AddUnitTriangle(a, Wm4::Vector3f(0.1f, 0, 0));
    AddUnitTriangle(b, Wm4::Vector3f(5, 0, 0));
    const std::string sPath = ScratchPath("part.stl");
    MeshFileWriter writer(Wide(sPath));
    // An object name does not reach an ASCII STL; the solid is named after the file without its
    // extension, here "part".
    const std::string sName = "ignored";
    writer.AddMesh(&a, &sName);
    writer.AddMesh(&b);
    ASSERT_TRUE(writer.Write());
    EXPECT_EQ(writer.GetError(), "no error");
    const std::vector<std::string> vLines = ReadLines(sPath);
    // One solid line and one endsolid line, plus seven lines for each of the two facets: 16 in
    // all.
    ASSERT_EQ(vLines.size(), 2u + 2u * 7u);
    const std::vector<std::string> vFirst = {
        "solid \"part\"",
        "  facet normal 0 0 1",
        "    outer loop",
        "      vertex 0.10000000149 0 0",
        "      vertex 1.10000002384 0 0",
        "      vertex 0.10000000149 1 0",
        "    endloop",
        "  endfacet",
        "  facet normal 0 0 1",
    };
    for (size_t i = 0; i < vFirst.size(); ++i) {
        EXPECT_EQ(vLines[i], vFirst[i]) << i;
    }
    EXPECT_EQ(vLines[11], "      vertex 6 0 0");
    EXPECT_EQ(vLines.back(), "endsolid \"part\"");
    // Counting the line shows that the second object did not open a solid of its own, which the
    // first lines alone would not reveal.
    EXPECT_EQ(std::count(vLines.begin(), vLines.end(), "solid \"part\""), 1);
}

// Two closed cubes written as ASCII: one solid, read whole by our reader and
// by admesh (where installed) as 24 facets in two parts.
TEST(STLWriter, AsciiObjectsAreReadAsOneSolidBySlicerTools)
{
    // The second cube starts at x = 3, clear of the first. Were they to touch, welding would join
    // their corners and the vertex count and the number of parts would change.
    VFTriangleMesh cubes[2];
    for (int k = 0; k < 2; ++k) {
        for (const meshiotest::Facet& f : meshiotest::CubeFacets(Wm4::Vector3f(3.0f * k, 0, 0))) {
            unsigned v[3];
            for (int j = 0; j < 3; ++j) {
                // Every facet gets its own three vertices. The corners are not shared in these
                // meshes, and it is the reader's welding that has to bring them back together.
                v[j] = cubes[k].AppendVertex(f.v[j]);
            }
            cubes[k].AppendTriangle(v[0], v[1], v[2]);
        }
    }
    const std::string sPath = ScratchPath("two_cubes.stl");
    MeshFileWriter writer(Wide(sPath));
    writer.AddMesh(&cubes[0]);
    writer.AddMesh(&cubes[1]);
    ASSERT_TRUE(writer.Write());

    xgm::MeshFileReader reader(Wide(sPath));
    reader.SetSTLWeldStrategy(xgm::MeshFileReader::MergeVertices);
    ASSERT_TRUE(reader.Read()) << reader.GetError();
    ASSERT_EQ(reader.GetMeshCount(), 1u);
    // Twelve triangles per cube make 24, and eight welded corners per cube make 16.
    EXPECT_EQ(reader.GetMesh(0)->GetMesh()->GetTriangleCount(), 24u);
    EXPECT_EQ(reader.GetMesh(0)->GetMesh()->GetVertexCount(), 16u);
    const outsidetools::AdmeshReport admesh = outsidetools::RunAdmesh(sPath);
    // The outside tool is optional: when it could not be started, its checks are skipped and the
    // reader's result stands alone.
    if (admesh.run.bStarted) {
        EXPECT_TRUE(admesh.bRead) << admesh.run.sOutput;
        EXPECT_EQ(admesh.nFacets, 24);
        EXPECT_EQ(admesh.nParts, 2);
    }
}

TEST(STLWriter, AsciiSolidNameIsQuoted)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    // Both characters are legal in a POSIX file name, and the quoted solid name has to carry them.
    const std::string sPath = ScratchPath("a\"b&c.stl");
    MeshFileWriter writer(Wide(sPath));
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    const std::vector<std::string> vLines = ReadLines(sPath);
    ASSERT_FALSE(vLines.empty());
    // An ampersand is the escape sign inside the quotes, so a quote becomes &\" and an ampersand
    // is doubled. Without the doubling, a literal & followed by a quote could not be told from an
    // escaped quote.
    EXPECT_EQ(vLines.front(), "solid \"a&\"b&&c\"");
    EXPECT_EQ(vLines.back(), "endsolid \"a&\"b&&c\"");
}

// The three points lie on one line, so the cross product of the edges is zero and has no
// direction. Dividing it by its own length would be 0/0, and the files must hold plain zeros
// instead of NaN, in text as in binary.
TEST(STLWriter, DegenerateTriangleHasZeroNormal)
{
    for (int32_t bBinary : {0, 1}) {
        VFTriangleMesh mesh;
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
        const unsigned c = mesh.AppendVertex(Wm4::Vector3f(2, 0, 0));
        mesh.AppendTriangle(a, b, c);
        const std::string sPath = ScratchPath("flat.stl");
        MeshFileWriter writer(Wide(sPath));
        writer.SetBinary(bBinary);
        writer.AddMesh(&mesh);
        ASSERT_TRUE(writer.Write());
        if (bBinary != 0) {
            const std::string s = ReadFile(sPath);
            ASSERT_EQ(s.size(), 134u);
            for (int j = 0; j < 3; ++j) {
                // Compares equal for negative zero too, so the sign of a zero component is left
                // open in binary output.
                EXPECT_EQ(FloatAt(s, 84 + 4 * j), 0.0f);
            }
        } else {
            EXPECT_EQ(ReadLines(sPath).at(1), "  facet normal 0 0 0");
        }
    }
}

TEST(STLWriter, ExportTransformRotatesPositionsAndNormal)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    const std::string sPath = ScratchPath("rotated.stl");
    MeshFileWriter writer(Wide(sPath));
    writer.SetBinary(1);
    writer.SetTransform(RotationX90());
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    const std::string s = ReadFile(sPath);
    ASSERT_EQ(s.size(), 134u);
    // The normal (0,0,1) turns into (0,-1,0), and the third corner moves from (0,1,0) to (0,0,1).
    // The first two corners lie on the rotation axis and stay in place.
    const float expected[12] = {0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 12; ++i) {
        EXPECT_NEAR(FloatAt(s, 84 + 4 * i), expected[i], 1e-6f) << i;
    }
}

TEST(STLWriter, RoundTripThroughReader)
{
    // The unit cube as a closed mesh with coloured vertices.
    VFTriangleMesh cube;
    std::vector<meshiotest::Facet> vFacets = meshiotest::CubeFacets(Wm4::Vector3f(0.25f, -3.5f, 10.0f));
    std::vector<Wm4::Vector3f> vCorners;
    std::vector<unsigned> vIDs;
    // Gives equal positions the same vertex id, so the cube gets 8 shared vertices instead of 36.
    // vCorners and vIDs run in parallel: the id at an index belongs to the position at that index.
    // Exact comparison works because CubeFacets repeats the same corner values.
    auto idOf = [&](const Wm4::Vector3f& p) {
        for (size_t i = 0; i < vCorners.size(); ++i) {
            if (vCorners[i] == p) {
                return vIDs[i];
            }
        }
        vCorners.push_back(p);
        vIDs.push_back(cube.AppendVertex(p));
        return vIDs.back();
    };
    for (const meshiotest::Facet& f : vFacets) {
        // C++ does not fix the order in which the three calls run, so the numbering of new
        // vertices may vary between compilers. The triangle is right in either case, as each
        // argument is the id of its own corner.
        cube.AppendTriangle(idOf(f.v[0]), idOf(f.v[1]), idOf(f.v[2]));
    }
    ASSERT_EQ(cube.GetVertexCount(), 8u);
    for (int32_t bBinary : {0, 1}) {
        const std::string sPath = ScratchPath(bBinary ? "cube_binary.stl" : "cube_ascii.stl");
        MeshFileWriter writer(Wide(sPath));
        writer.SetBinary(bBinary);
        writer.AddMesh(&cube);
        ASSERT_TRUE(writer.Write());

        xgm::MeshFileReader reader(Wide(sPath));
        // STL repeats the corners for each facet, 12 * 3 = 36 of them. Merging is needed to get
        // back to the 8 vertices that the checks below expect.
        reader.SetSTLWeldStrategy(xgm::MeshFileReader::MergeVertices);
        ASSERT_TRUE(reader.Read()) << reader.GetError();
        EXPECT_EQ(reader.GetBinary(), bBinary);
        ASSERT_EQ(reader.GetMeshCount(), 1u);
        const VFTriangleMesh& read = *reader.GetMesh(0)->GetMesh();
        EXPECT_EQ(read.GetVertexCount(), 8u);
        EXPECT_EQ(read.GetTriangleCount(), 12u);
        // Sets of coordinates make the comparison independent of the ids and the order the reader
        // assigns. Equality is exact, so the text form must carry enough digits to restore the
        // same floats.
        std::set<std::vector<float>> original, back;
        for (const Wm4::Vector3f& p : vCorners) {
            original.insert({p.X(), p.Y(), p.Z()});
        }
        for (auto it = read.VerticesBegin(); it != read.VerticesEnd(); ++it) {
            const Wm4::Vector3f& p = read.GetVertexRef(*it);
            back.insert({p.X(), p.Y(), p.Z()});
        }
        EXPECT_EQ(original, back) << sPath;
    }
}

// ---- OBJ -----------------------------------------------------------------------------

TEST(OBJWriter, GoldenSingleTriangle)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh, Wm4::Vector3f(0.1f, 0, 0));
    const std::string sPath = ScratchPath("single.obj");
    MeshFileWriter writer(Wide(sPath));
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    EXPECT_EQ(writer.GetError(), "no error");
    // OBJ numbers print with 10 significant digits where ASCII STL has 12. Indices start at 1, the
    // normal uses the same index as its vertex, and the empty middle field means no texture
    // coordinate. The blank after the last corner is part of the format these tests fix.
    const std::string sExpected =
        "v 0.1000000015 0 0\r\nvn 0 0 1\r\n"
        "v 1.100000024 0 0\r\nvn 0 0 1\r\n"
        "v 0.1000000015 1 0\r\nvn 0 0 1\r\n"
        "f 1//1 2//2 3//3 \r\n";
    EXPECT_EQ(ReadFile(sPath), sExpected);
    // Without a surface there are no materials, so no library may appear next to the model.
    EXPECT_FALSE(FileExists(ScratchPath("single.mtl")));
}

TEST(OBJWriter, VertexColoursAndTranslation)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    // Vertex 1 alone gets a colour, and its alpha of 0 must not show up: a coloured line holds
    // three coordinates and then red, green and blue. The other two vertices keep the default
    // white.
    mesh.SetVertexColor(1, Wm4::Vector4f(0.5f, 0.25f, 1.0f, 0.0f));
    const std::string sPath = ScratchPath("coloured.obj");
    MeshFileWriter writer(Wide(sPath));
    writer.m_bWriteVertexColors = true;
    XForm3d shift;
    shift.SetTranslation(Wm4::Vector3d(1, 0, 0));
    writer.SetTransform(shift);
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    const std::vector<std::string> vLines = ReadLines(sPath);
    EXPECT_EQ(LinesStartingWith(vLines, "v "),
              (std::vector<std::string>{"v 1 0 0 1 1 1", "v 2 0 0 0.5 0.25 1", "v 1 1 0 1 1 1"}));
    // The shift moves the positions by 1 in x but leaves the normals as they were.
    EXPECT_EQ(LinesStartingWith(vLines, "vn "), (std::vector<std::string>(3, "vn 0 0 1")));
}

TEST(OBJWriter, NormalsFollowRotation)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    const std::string sPath = ScratchPath("rotated.obj");
    MeshFileWriter writer(Wide(sPath));
    writer.SetTransform(RotationX90());
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    for (const std::string& s : LinesStartingWith(ReadLines(sPath), "vn ")) {
        // Starting values of 9 lie outside the range of a unit normal, so a number that was not
        // parsed cannot pass for a result.
        float x = 9, y = 9, z = 9;
        ASSERT_EQ(std::sscanf(s.c_str(), "vn %f %f %f", &x, &y, &z), 3) << s;
        EXPECT_NEAR(x, 0.0f, 1e-6f);
        EXPECT_NEAR(y, -1.0f, 1e-6f);
        EXPECT_NEAR(z, 0.0f, 1e-6f);
    }
}

// One set of vertex ids, with the v lines and the face line it should produce.
struct KeepIDsCase
{
    std::vector<unsigned> vIDs;           // valid vertex ids (one triangle on the first three)
    std::vector<unsigned> vLineVertex;    // vertex id on each v line
    const char* pFace;
};

// With ids kept, line id + 1 must be the vertex with that id, and a free id repeats the next valid
// vertex. For {0, 2, 5} id 1 is filled with vertex 2, and ids 3 and 4 with vertex 5, so the lines
// show 0, 2, 2, 5, 5, 5 and the face is 1, 3, 6. Dropping the filler lines would make each later
// index point at the wrong vertex.
TEST(OBJWriter, KeepVertexIDsFillsGaps)
{
    const KeepIDsCase cases[] = {
        {{0, 1, 2}, {0, 1, 2}, "f 1//1 2//2 3//3 "},
        {{0, 2, 5}, {0, 2, 2, 5, 5, 5}, "f 1//1 3//3 6//6 "},
        {{2, 3, 4}, {2, 2, 2, 3, 4}, "f 3//3 4//4 5//5 "},
    };
    for (const KeepIDsCase& c : cases) {
        VFTriangleMesh mesh;
        BuildMeshWithIDs(mesh, c.vIDs);
        const std::string sPath = ScratchPath("keep.obj");
        MeshFileWriter writer(Wide(sPath));
        writer.m_bKeepVertexIDs = true;
        writer.AddMesh(&mesh);
        ASSERT_TRUE(writer.Write());
        const std::vector<std::string> vLines = ReadLines(sPath);
        const std::vector<std::string> vVertexLines = LinesStartingWith(vLines, "v ");
        ASSERT_EQ(vVertexLines.size(), c.vLineVertex.size());
        // A filler position needs a filler normal as well, because faces use one index for both.
        EXPECT_EQ(LinesStartingWith(vLines, "vn ").size(), c.vLineVertex.size());
        for (size_t i = 0; i < vVertexLines.size(); ++i) {
            float x = -1;
            ASSERT_EQ(std::sscanf(vVertexLines[i].c_str(), "v %f", &x), 1);
            // BuildMeshWithIDs puts the id into x, so the first number on the line names the
            // vertex.
            EXPECT_EQ(x, float(c.vLineVertex[i])) << "line " << i + 1;
        }
        EXPECT_EQ(LinesStartingWith(vLines, "f "), std::vector<std::string>{c.pFace});
    }
}

// The counterpart of the gap-filling test: by default the ids 4, 7 and 9 are renumbered 1, 2 and
// 3, and no filler lines are written.
TEST(OBJWriter, DenseIndicesWithoutKeepingIDs)
{
    VFTriangleMesh mesh;
    BuildMeshWithIDs(mesh, {4, 7, 9});
    const std::string sPath = ScratchPath("dense.obj");
    MeshFileWriter writer(Wide(sPath));
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    const std::vector<std::string> vLines = ReadLines(sPath);
    EXPECT_EQ(LinesStartingWith(vLines, "v ").size(), 3u);
    EXPECT_EQ(LinesStartingWith(vLines, "f "), std::vector<std::string>{"f 1//1 2//2 3//3 "});
}

TEST(OBJWriter, TextureCoordinatesFromMeshAndVertices)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    mesh.AppendUVSet();
    mesh.SetUV(0, 0, Wm4::Vector2f(0.25f, 0.5f));
    // Vertex 1 is left without a UV on purpose. The writer must still put out a line for it, \"vt
    // -5 -5\", so that texture indices stay in step with vertex indices.
    mesh.SetUV(2, 0, Wm4::Vector2f(1.0f, 0.0f));
    for (unsigned v = 0; v < 3; ++v) {
        // A second, different source of coordinates, (v, 2v), so that the expected lines show
        // which of the two sources a mode has used.
        mesh.SetVertexAux(v, Wm4::Vector2f(float(v), 2.0f * float(v)));
    }
    struct UVCase
    {
        int32_t eMode;
        std::vector<std::string> vTexture;
        const char* pFace;
    };
    const UVCase cases[] = {
        {MeshFileWriter::MeshUVSet, {"vt 0.25 0.5", "vt -5 -5", "vt 1 0"}, "f 1/1/1 2/2/2 3/3/3 "},
        {MeshFileWriter::VertexUV, {"vt 0 0", "vt 1 2", "vt 2 4"}, "f 1/1/1 2/2/2 3/3/3 "},
        {MeshFileWriter::None, {}, "f 1//1 2//2 3//3 "},
        // No surface: nothing to take UVs from.
        {MeshFileWriter::UVLayer, {}, "f 1//1 2//2 3//3 "},
        {MeshFileWriter::SurfaceUVList, {}, "f 1//1 2//2 3//3 "},
    };
    for (const UVCase& c : cases) {
        const std::string sPath = ScratchPath("uv.obj");
        MeshFileWriter writer(Wide(sPath));
        writer.m_eOBJUVMode = c.eMode;
        writer.AddMesh(&mesh);
        ASSERT_TRUE(writer.Write());
        const std::vector<std::string> vLines = ReadLines(sPath);
        // Where a mode has no data, the export still succeeds and falls back to faces without a
        // texture index.
        EXPECT_EQ(LinesStartingWith(vLines, "vt "), c.vTexture) << c.eMode;
        EXPECT_EQ(LinesStartingWith(vLines, "f "), std::vector<std::string>{c.pFace}) << c.eMode;
        if (!c.vTexture.empty()) {
            // Each vertex block: v, vn, vt.
            EXPECT_EQ(vLines.at(2).compare(0, 3, "vt "), 0);
        }
    }
}

// The list holds two entries for three vertices, so it cannot be matched to them one to one. The
// entries are written in list order, and the faces keep the empty middle field.
TEST(OBJWriter, SurfaceUVListIsWrittenButNotReferenced)
{
    xgm::GSurface surface;
    AddUnitTriangle(*surface.GetMesh());
    surface.GetUVList().push_back(Wm4::Vector2f(0.5f, 0.75f));
    surface.GetUVList().push_back(Wm4::Vector2f(1.0f, 0.0f));
    const std::string sPath = ScratchPath("uvlist.obj");
    MeshFileWriter writer(Wide(sPath));
    writer.m_eOBJUVMode = MeshFileWriter::SurfaceUVList;
    writer.AddObject(&surface);
    ASSERT_TRUE(writer.Write());
    const std::vector<std::string> vLines = ReadLines(sPath);
    EXPECT_EQ(LinesStartingWith(vLines, "vt "), (std::vector<std::string>{"vt 0.5 0.75", "vt 1 0"}));
    EXPECT_EQ(LinesStartingWith(vLines, "f "), std::vector<std::string>{"f 1//1 2//2 3//3 "});
}

// Groups come out in ascending order, and triangles within a group keep their id order. Triangles
// 0 to 3 have groups 7, 3, none and 7, so they are written as 1, then 0 and 3, then 2. Compared as
// unsigned, the invalid id is the largest and comes last, although it prints as -1. With tags and
// names both off the faces stay in id order.
TEST(OBJWriter, FacesSortedByGroupWithTagsAndNames)
{
    struct GroupCase
    {
        bool bTags, bNames;
        std::vector<std::string> vExpected;  // group and face lines
    };
    const GroupCase cases[] = {
        {true, true,
         {"# fc_gid 3", "g fcGroup3", "f 4//4 5//5 6//6 ", "# fc_gid 7", "g fcGroup7", "f 1//1 2//2 3//3 ",
          "f 10//10 11//11 12//12 ", "# fc_gid -1", "g fcGroup-1", "f 7//7 8//8 9//9 "}},
        {true, false,
         {"# fc_gid 3", "f 4//4 5//5 6//6 ", "# fc_gid 7", "f 1//1 2//2 3//3 ", "f 10//10 11//11 12//12 ",
          "# fc_gid -1", "f 7//7 8//8 9//9 "}},
        {false, false, {"f 1//1 2//2 3//3 ", "f 4//4 5//5 6//6 ", "f 7//7 8//8 9//9 ", "f 10//10 11//11 12//12 "}},
    };
    VFTriangleMesh mesh;
    for (int i = 0; i < 4; ++i) {
        // Triangle i owns the OBJ indices 3i + 1 to 3i + 3, so a face line shows directly which
        // triangle it is.
        AddUnitTriangle(mesh, Wm4::Vector3f(float(3 * i), 0, 0));
    }
    mesh.SetTriangleGroup(0, 7);
    mesh.SetTriangleGroup(1, 3);
    mesh.SetTriangleGroup(2, kInvalidID);
    mesh.SetTriangleGroup(3, 7);
    for (const GroupCase& c : cases) {
        const std::string sPath = ScratchPath("groups.obj");
        MeshFileWriter writer(Wide(sPath));
        writer.m_bWriteGroupTags = c.bTags;
        writer.m_bWriteGroupNames = c.bNames;
        writer.AddMesh(&mesh);
        ASSERT_TRUE(writer.Write());
        std::vector<std::string> vLines;
        for (const std::string& s : ReadLines(sPath)) {
            // Indexing an empty line is well defined for std::string and gives the null character,
            // which matches none of the three.
            if (s[0] == '#' || s[0] == 'g' || s[0] == 'f') {
                vLines.push_back(s);
            }
        }
        EXPECT_EQ(vLines, c.vExpected) << c.bTags << c.bNames;
    }
}

TEST(OBJWriter, GroupTagsSurviveReading)
{
    VFTriangleMesh mesh;
    for (int i = 0; i < 3; ++i) {
        // The first corners lie at x = 0, 3 and 6. These positions identify the triangles later,
        // since writing by group puts group 2 ahead of group 5 and may change the ids after
        // reading.
        AddUnitTriangle(mesh, Wm4::Vector3f(float(3 * i), 0, 0));
    }
    mesh.SetTriangleGroup(0, 5);
    mesh.SetTriangleGroup(1, 2);
    mesh.SetTriangleGroup(2, 5);
    const std::string sPath = ScratchPath("tagged.obj");
    MeshFileWriter writer(Wide(sPath));
    writer.m_bWriteGroupTags = true;
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());

    xgm::MeshFileReader reader(Wide(sPath));
    reader.SetReadGroupsAsFaceGroups(true);
    ASSERT_TRUE(reader.Read()) << reader.GetError();
    ASSERT_EQ(reader.GetMeshCount(), 1u);
    const VFTriangleMesh& read = *reader.GetMesh(0)->GetMesh();
    ASSERT_EQ(read.GetTriangleCount(), 3u);
    // Each written triangle is found again, by its first corner, in its group.
    for (auto it = read.TrianglesBegin(); it != read.TrianglesEnd(); ++it) {
        Wm4::Vector3f vTri[3];
        read.GetTriVertices(*it, vTri);
        const unsigned nGroup = read.GetTriangleGroup(*it);
        // The triangle at x = 3 was the one put into group 2; the other two were in group 5.
        EXPECT_EQ(nGroup, vTri[0].X() == 3.0f ? 2u : 5u) << vTri[0].X();
    }
}

// A surface with one triangle, a UV layer on it and a material set.
struct MaterialFixture : public ::testing::Test
{
    MaterialFixture()
    {
        // The layer built below uses the same triangle ids as this mesh, 0 and 1. That shared id
        // is how a face finds its texture corners.
        AddUnitTriangle(*surface.GetMesh());
        AddUnitTriangle(*surface.GetMesh(), Wm4::Vector3f(2, 0, 0));
        xgm::UVLayerMesh& layer = *surface.GetUVLayer(0, true);
        for (int i = 0; i < 4; ++i) {
            // Four UVs with u = 0, 0.25, 0.5 and 0.75, so each vt line can be recognised by its
            // first number.
            layer.AppendVertex(Wm4::Vector3f(0.25f * float(i), 0.5f, 0.0f));
        }
        layer.InsertTriangle(0, 0, 1, 2);
        // Corners 1, 3, 2 differ in number and order from the mesh corners 3, 4, 5. A writer that
        // confused vertex indices with texture indices would therefore show in the face lines.
        layer.InsertTriangle(1, 1, 3, 2);
        pMaterials = surface.GetMaterialSet(true);
    }

    // Exports the surface in UV layer mode, the mode that brings in materials here, and returns
    // the OBJ lines; the library is left next to it for the test to read. The checks are EXPECT
    // and not ASSERT because ASSERT cannot be used in a function that returns a value.
    std::vector<std::string> Write(const std::string& sName)
    {
        MeshFileWriter writer(Wide(ScratchPath(sName)));
        writer.m_eOBJUVMode = MeshFileWriter::UVLayer;
        writer.AddObject(&surface);
        EXPECT_TRUE(writer.Write());
        EXPECT_EQ(writer.GetError(), "no error");
        return ReadLines(ScratchPath(sName));
    }

    // GoogleTest builds a new fixture for each test, so changes to the surface or its materials do
    // not carry over to the next one.
    xgm::GSurface surface;
    std::shared_ptr<xgm::MaterialSet> pMaterials;
};

// The library ends with a red fallback material, NO_MATERIAL, for faces whose material id is not
// known. A blank line separates the two entries, and none follows the last.
TEST_F(MaterialFixture, MaterialWithoutMapGivesSixLinesAndFallback)
{
    pMaterials->CreateMaterial("Wood");
    Write("wood.obj");
    const std::string sExpected =
        "newmtl Wood\r\nKa 1.000000 1.000000 1.000000\r\nKs 0.000000 0.000000 0.000000\r\nd 1\r\nNs 0.00000\r\n"
        "illum 1\r\n\r\n"
        "newmtl NO_MATERIAL\r\nKa 1.000000 0.000000 0.000000\r\nKs 0.000000 0.000000 0.000000\r\nd 1\r\n"
        "Ns 0.00000\r\nillum 1\r\n";
    EXPECT_EQ(ReadFile(ScratchPath("wood.mtl")), sExpected);
}

TEST_F(MaterialFixture, UVLayerFacesAndMaterials)
{
    const int32_t nWood = pMaterials->CreateMaterial("Wood")->GetID();
    // The group of a layer triangle holds the id of its material. Triangle 0 refers to a material
    // that exists, while 999 belongs to none and must lead to the fallback.
    surface.GetUVLayer(0, false)->SetTriangleGroup(0, static_cast<unsigned>(nWood));
    surface.GetUVLayer(0, false)->SetTriangleGroup(1, 999);
    const std::vector<std::string> vLines = Write("layer.obj");
    ASSERT_FALSE(vLines.empty());
    EXPECT_EQ(vLines.front(), "mtllib layer.mtl");
    EXPECT_EQ(LinesStartingWith(vLines, "vt "),
              (std::vector<std::string>{"vt 0 0.5", "vt 0.25 0.5", "vt 0.5 0.5", "vt 0.75 0.5"}));
    std::vector<std::string> vFaces;
    for (const std::string& s : vLines) {
        if (s[0] == 'u' || s[0] == 'f') {
            vFaces.push_back(s);
        }
    }
    // The second face has mesh vertices 3, 4, 5 and layer corners 1, 3, 2. Counted from 1 these
    // become 4/2/4, 5/4/5 and 6/3/6.
    EXPECT_EQ(vFaces, (std::vector<std::string>{"usemtl Wood", "f 1/1/1 2/2/2 3/3/3 ", "usemtl NO_MATERIAL",
                                                "f 4/2/4 5/4/5 6/3/6 "}));
}

TEST_F(MaterialFixture, FaceMissingFromLayerHasNoTextureIndex)
{
    // Triangle 1 stays in the mesh but no longer exists in the layer, so its face must be written
    // without a texture index and not left out.
    surface.GetUVLayer(0, false)->RemoveTriangle(1);
    const std::vector<std::string> vLines = Write("partial.obj");
    EXPECT_EQ(LinesStartingWith(vLines, "f "), (std::vector<std::string>{"f 1/1/1 2/2/2 3/3/3 ", "f 4//4 5//5 6//6 "}));
}

// Spaces are handled in two ways: in a material name they become underscores, and the library file
// name is kept and put in quotes. The name has to be changed alike in usemtl and newmtl, or the
// faces would refer to a material that is not defined.
TEST_F(MaterialFixture, NamesWithSpacesSurviveReading)
{
    const int32_t nID = pMaterials->CreateMaterial("dark wood")->GetID();
    surface.GetUVLayer(0, false)->SetTriangleGroup(0, static_cast<unsigned>(nID));
    surface.GetUVLayer(0, false)->SetTriangleGroup(1, static_cast<unsigned>(nID));
    const std::vector<std::string> vLines = Write("my part & co.obj");
    ASSERT_FALSE(vLines.empty());
    EXPECT_EQ(vLines.front(), "mtllib \"my part & co.mtl\"");
    EXPECT_EQ(LinesStartingWith(vLines, "usemtl "), std::vector<std::string>{"usemtl dark_wood"});
    EXPECT_EQ(ReadLines(ScratchPath("my part & co.mtl")).at(0), "newmtl dark_wood");

    xgm::MeshFileReader reader(Wide(ScratchPath("my part & co.obj")));
    ASSERT_TRUE(reader.Read()) << reader.GetError();
    ASSERT_TRUE(reader.GetMaterials() != nullptr);
    // Finding the material shows that the reader resolved the quoted library name and opened that
    // file.
    EXPECT_TRUE(reader.GetMaterials()->FindMaterial("dark_wood") != nullptr);
}

TEST_F(MaterialFixture, LineBreaksInNamesCannotAddLines)
{
    // Copied unchanged, the line break would end the newmtl line and turn the rest of the name
    // into a map_Kd statement of its own.
    pMaterials->CreateMaterial("evil\r\nmap_Kd /etc/passwd");
    Write("evil.obj");
    for (const std::string& s : ReadLines(ScratchPath("evil.mtl"))) {
        EXPECT_NE(s.compare(0, 6, "map_Kd"), 0) << s;
    }
}

TEST_F(MaterialFixture, TexturePathIsQuotedWhenItHoldsASpace)
{
    std::shared_ptr<xgm::Material> pMaterial = pMaterials->CreateMaterial("Painted");
    // The image is default-constructed, with no pixels set here; the name on the map_Kd line comes
    // from the texture path and not from the image.
    auto pImage = std::make_shared<xgm::Image>();
    pMaterial->SetDiffuseMap(pImage);
    pMaterial->SetTexturePath("with space.png");
    std::vector<std::string> vLines;
    Write("textured.obj");
    vLines = ReadLines(ScratchPath("textured.mtl"));
    EXPECT_EQ(LinesStartingWith(vLines, "map_Kd "), std::vector<std::string>{"map_Kd \"with space.png\""});
    pMaterial->SetTexturePath("plain.png");
    // Exports to the same names again, so the second check also shows that the earlier library was
    // replaced.
    Write("textured.obj");
    vLines = ReadLines(ScratchPath("textured.mtl"));
    EXPECT_EQ(LinesStartingWith(vLines, "map_Kd "), std::vector<std::string>{"map_Kd plain.png"});
}

// An export whose material library cannot be written fails whole: the old
// OBJ stays as it was, and a new one is not made.
TEST_F(MaterialFixture, UnwritableLibraryFailsTheExport)
{
    pMaterials->CreateMaterial("Wood");
    // Directories at the library paths block those files while the OBJ paths stay writable, so the
    // failure can come from the library alone.
    ASSERT_EQ(::mkdir(ScratchPath("blocked.mtl").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(ScratchPath("blocked_new.mtl").c_str(), 0700), 0);
    meshiotest::WriteBytes(ScratchPath("blocked.obj"), "the old model");
    xgm::DebugOutputCapture capture;
    for (const char* pName : {"blocked", "blocked_new"}) {
        SCOPED_TRACE(pName);
        MeshFileWriter writer(Wide(ScratchPath(std::string(pName) + ".obj")));
        writer.m_eOBJUVMode = MeshFileWriter::UVLayer;
        writer.AddObject(&surface);
        EXPECT_FALSE(writer.Write());
        EXPECT_EQ(writer.GetError(), "Cannot open or write to file " + ScratchPath(std::string(pName) + ".mtl"));
        // The debug text carries the bare file name, whereas GetError carries the full path. The
        // capture spans both passes, but \"blocked.mtl\" is not part of \"blocked_new.mtl\", so
        // the message of one pass cannot satisfy the check of the other.
        EXPECT_NE(capture.Text().find("Error writing material file " + std::string(pName) + ".mtl\n"),
                  std::string::npos);
    }
    EXPECT_EQ(ReadFile(ScratchPath("blocked.obj")), "the old model");
    EXPECT_FALSE(FileExists(ScratchPath("blocked_new.obj")));
}

TEST(OBJWriter, ProgressReports)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    // Declared before the writer, which is given its address, so it is destroyed after the writer.
    meshiotest::RecordingMonitor monitor;
    MeshFileWriter writer(Wide(ScratchPath("progress.obj")));
    writer.SetProgressMonitor(&monitor);
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    // Three vertices and one triangle add up to the maximum of 4.
    EXPECT_EQ(monitor.nMaximum, 4u);
    // The monitor gets the template with %1 still in it and the argument separately, so the two
    // are compared in lists of their own.
    EXPECT_EQ(monitor.vTexts, (std::vector<std::string>{"Writing %1 vertices...", "Writing %1 faces..."}));
    EXPECT_EQ(monitor.vArguments, (std::vector<std::string>{"1", "0"}));
}

// ---- PLY -----------------------------------------------------------------------------

TEST(PLYWriter, GoldenFile)
{
    VFTriangleMesh mesh;
    BuildMeshWithIDs(mesh, {4, 7, 9});
    // Colours are clamped to 0..1, scaled by 255 and cut off, not rounded: 0.5 gives 127.5 and so
    // 127, and 0.999 gives 254.745 and so 254. At vertex 7, 1.5 and the alpha of 2 become 255 and
    // -0.25 becomes 0.
    mesh.SetVertexColor(4, Wm4::Vector4f(1, 0.5f, 0, 1));
    mesh.SetVertexColor(7, Wm4::Vector4f(1.5f, -0.25f, 0.999f, 2));
    const std::string sPath = ScratchPath("golden.ply");
    MeshFileWriter writer(Wide(sPath));
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    EXPECT_EQ(writer.GetError(), "no error");
    // The face indices start at 0 and follow the order of the vertex lines, so ids 4, 7 and 9
    // appear as 0, 1 and 2 behind the corner count of 3. As in OBJ, a face line ends with a blank.
    const std::vector<std::string> vExpected = {
        "ply",
        "format ascii 1.0",
        "comment fennic generated",
        "element vertex 3",
        "property float x",
        "property float y",
        "property float z",
        "property float nx",
        "property float ny",
        "property float nz",
        "property uchar red",
        "property uchar green",
        "property uchar blue",
        "property uchar alpha",
        "element face 1",
        "property list uchar int vertex_indices",
        "end_header",
        "4 0 0 0 0 1 255 127 0 255",
        "7 1 0 0 0 1 255 0 254 255",
        "9 0 0 0 0 1 255 255 255 255",
        "3 0 1 2 ",
    };
    EXPECT_EQ(ReadLines(sPath), vExpected);
}

// A mesh without content is a valid object and gives a complete header with zero counts, unlike an
// empty object list, which PLY refuses.
TEST(PLYWriter, EmptyMeshHasHeaderOnly)
{
    VFTriangleMesh mesh;
    const std::string sPath = ScratchPath("empty_mesh.ply");
    MeshFileWriter writer(Wide(sPath));
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    const std::vector<std::string> vLines = ReadLines(sPath);
    ASSERT_EQ(vLines.size(), 17u);
    EXPECT_EQ(vLines[3], "element vertex 0");
    EXPECT_EQ(vLines[14], "element face 0");
    EXPECT_EQ(vLines[16], "end_header");
}

TEST(PLYWriter, TransformMovesPositionsAndRotatesNormals)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh);
    const std::string sPath = ScratchPath("moved.ply");
    MeshFileWriter writer(Wide(sPath));
    XForm3d shift;
    shift.SetTranslation(Wm4::Vector3d(1, 0, 0));
    writer.AddTransform(RotationX90());
    writer.AddTransform(shift);
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    const std::vector<std::string> vLines = ReadLines(sPath);
    // 17 header lines, three vertices and one face.
    ASSERT_EQ(vLines.size(), 21u);
    float p[6];
    ASSERT_EQ(std::sscanf(vLines[19].c_str(), "%f %f %f %f %f %f", &p[0], &p[1], &p[2], &p[3], &p[4], &p[5]), 6);
    const float expected[6] = {1, 0, 1, 0, -1, 0};  // (0,1,0) rotated to (0,0,1), then moved; normal (0,-1,0)
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(p[i], expected[i], 1e-6f) << i;
    }
}

TEST(PLYWriter, RoundTripThroughReader)
{
    VFTriangleMesh mesh;
    AddUnitTriangle(mesh, Wm4::Vector3f(0.1f, 0.2f, 0.3f));
    mesh.SetVertexColor(0, Wm4::Vector4f(1, 0, 0, 1));
    const std::string sPath = ScratchPath("back.ply");
    MeshFileWriter writer(Wide(sPath));
    writer.AddMesh(&mesh);
    ASSERT_TRUE(writer.Write());
    xgm::MeshFileReader reader(Wide(sPath));
    ASSERT_TRUE(reader.Read()) << reader.GetError();
    ASSERT_EQ(reader.GetMeshCount(), 1u);
    const VFTriangleMesh& read = *reader.GetMesh(0)->GetMesh();
    ASSERT_EQ(read.GetVertexCount(), 3u);
    ASSERT_EQ(read.GetTriangleCount(), 1u);
    for (unsigned v = 0; v < 3; ++v) {
        // Exact equality for 0.1, 0.2 and 0.3, which no float holds exactly, means the text must
        // keep enough digits to restore the same float. It also requires the reader to number the
        // vertices in file order.
        EXPECT_EQ(read.GetVertexRef(v), mesh.GetVertexRef(v)) << v;
    }
}

}  // namespace

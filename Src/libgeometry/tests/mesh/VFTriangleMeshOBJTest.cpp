// The mesh's minimal OBJ text reader and writer.

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshDebug.h"

namespace {

using Wm4::Vector2f;
using Wm4::Vector3f;

// Collects what is written to std::cerr while it lives.
class CerrCapture
{
public:
    // rdbuf(p) installs p and returns the buffer that was in use, so one call both redirects
    // std::cerr and saves what the destructor must put back.
    CerrCapture() : m_pPrevious(std::cerr.rdbuf(m_Text.rdbuf())) {}
    // Runs before the members are destroyed. Without this, std::cerr would keep pointing into the
    // dead m_Text and the next write to it would be undefined.
    ~CerrCapture() { std::cerr.rdbuf(m_pPrevious); }
    std::string Text() const { return m_Text.str(); }

private:
    // Must stay declared before m_pPrevious: members are initialised in declaration order, and the
    // initialiser of m_pPrevious already uses this stream's buffer.
    std::ostringstream m_Text;
    std::streambuf* m_pPrevious;
};

// With the default null pError the caller only learns success or failure; the pointer is handed to
// ReadOBJ as it is.
bool ReadText(meshtest::InspectableMesh& mesh, const std::string& sText, std::string* pError = nullptr)
{
    std::istringstream in(sText);
    return mesh.ReadOBJ(in, pError);
}

// The mesh is taken by non-const reference because writing can change it: vertices lacking a UV in
// an existing set receive one. The checks are EXPECTs, so the text is returned even after a
// failure and the caller's comparison still shows it.
std::string WriteText(xgm::VFTriangleMesh& mesh)
{
    std::ostringstream out;
    std::string sError;
    EXPECT_TRUE(mesh.WriteOBJ(out, sError));
    EXPECT_EQ(sError, "no error");
    return out.str();
}

// Compares with a tolerance because normalising rounds: (0, 3, 4) divided by its length 5 need not
// give exactly 0.6f and 0.8f.
void ExpectNear(const Vector3f& actual, const Vector3f& expected)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], 1e-6) << "component " << k;
    }
}

const char* const kThreeVertices = "v 0 0 0\nv 1 0 0\nv 0 1 0\n";

TEST(VFTriangleMeshOBJ, ReadsOneTriangle)
{
    meshtest::InspectableMesh mesh;
    ASSERT_TRUE(ReadText(mesh, std::string(kThreeVertices) + "f 1 2 3\n"));
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    ASSERT_EQ(mesh.GetTriangleCount(), 1u);
    unsigned t[3];
    mesh.GetTriangle(0, t);
    // Face indices in the text start at 1, mesh ids at 0, so "f 1 2 3" becomes (0, 1, 2).
    EXPECT_EQ(t[0], 0u);
    EXPECT_EQ(t[1], 1u);
    EXPECT_EQ(t[2], 2u);
    EXPECT_EQ(mesh.GetVertexRef(1), Vector3f(1, 0, 0));
    EXPECT_FALSE(mesh.HasUVSet(0));
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
}

TEST(VFTriangleMeshOBJ, FaceFormsCarryNormalsAndCoordinates)
{
    // The normals have lengths 2 and 3, so a reader that stored them unnormalised would fail the
    // checks below.
    const std::string sLists = std::string(kThreeVertices) + "vn 0 0 2\nvn 3 0 0\nvt 0.25 0.5\nvt 0.75 1\n";
    struct Case
    {
        const char* pFace;
        bool bUVs, bNormals;
    };
    // Corners name list entries in a different order from the vertices, which exposes a reader
    // that ignores the indices. In "1/2/2" vertex 0 takes the second entries: UV (0.75, 1) and
    // normal (3, 0, 0), stored as (1, 0, 0).
    const Case cases[] = {
        {"f 1 2 3", false, false},
        {"f 1/2 2/1 3/2", true, false},
        {"f 1//2 2//1 3//2", false, true},
        {"f 1/2/2 2/1/1 3/2/2", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pFace);
        meshtest::InspectableMesh mesh;
        std::string sError;
        ASSERT_TRUE(ReadText(mesh, sLists + c.pFace + "\n", &sError)) << sError;
        ASSERT_EQ(mesh.GetTriangleCount(), 1u);
        EXPECT_EQ(mesh.HasUVSet(0), c.bUVs);
        if (c.bUVs) {
            Vector2f uv;
            ASSERT_TRUE(mesh.GetUV(0, 0, uv));
            EXPECT_EQ(uv, Vector2f(0.75f, 1.0f));
            ASSERT_TRUE(mesh.GetUV(1, 0, uv));
            EXPECT_EQ(uv, Vector2f(0.25f, 0.5f));
        }
        Vector3f n;
        mesh.GetNormal(0, n);
        // Normals are normalised; without named normals vertices keep the default.
        ExpectNear(n, c.bNormals ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1));
        mesh.GetNormal(1, n);
        // The same in all four cases: vertex 1 names the first normal, (0, 0, 2), which normalises
        // to the default.
        ExpectNear(n, Vector3f(0, 0, 1));
    }
}

TEST(VFTriangleMeshOBJ, LaterFaceOverwritesAVertexNormal)
{
    meshtest::InspectableMesh mesh;
    // The faces share the vertices with ids 1 and 2 but name different normals. Id 0 occurs only
    // in the first face and keeps (0, 0, 1); id 2 ends with the second face's (0, 3, 4) / 5.
    ASSERT_TRUE(ReadText(mesh, std::string(kThreeVertices) +
                                   "v 1 1 0\nvn 0 0 1\nvn 0 3 4\nf 1//1 2//1 3//1\nf 2//2 4//2 3//2\n"));
    Vector3f n;
    mesh.GetNormal(0, n);
    ExpectNear(n, Vector3f(0, 0, 1));
    mesh.GetNormal(2, n);
    ExpectNear(n, Vector3f(0, 0.6f, 0.8f));
}

TEST(VFTriangleMeshOBJ, PointCloudTakesPerVertexLists)
{
    meshtest::InspectableMesh mesh;
    // With no faces to name indices, the i-th normal and the i-th UV go to the i-th vertex, since
    // both lists are as long as the vertex list. Interleaving the v and vn lines makes no
    // difference.
    ASSERT_TRUE(ReadText(mesh, "v 0 0 0\nvn 1 0 0\nv 1 0 0\nvn 0 2 0\nvt 0.5 0.5\nvt 1 1\n"));
    EXPECT_EQ(mesh.GetVertexCount(), 2u);
    EXPECT_EQ(mesh.GetTriangleCount(), 0u);
    Vector3f n;
    mesh.GetNormal(1, n);
    ExpectNear(n, Vector3f(0, 1, 0));
    Vector2f uv;
    ASSERT_TRUE(mesh.HasUVSet(0));
    ASSERT_TRUE(mesh.GetUV(1, 0, uv));
    EXPECT_EQ(uv, Vector2f(1, 1));

    // Lists of another length are not assigned.
    meshtest::InspectableMesh partial;
    ASSERT_TRUE(ReadText(partial, "v 0 0 0\nv 1 0 0\nvn 1 0 0\n"));
    partial.GetNormal(0, n);
    ExpectNear(n, Vector3f(0, 0, 1));
    EXPECT_FALSE(partial.HasUVSet(0));
}

TEST(VFTriangleMeshOBJ, UnknownKeywords)
{
    meshtest::InspectableMesh mesh;
    CerrCapture cerr;
    // Mixes keywords that are skipped silently (comment, g, usemtl, s) with one that is reported,
    // and ends the last lines in \r\n to show that the carriage return does not spoil the face's
    // last index.
    ASSERT_TRUE(ReadText(mesh, std::string("# a comment\ng group\nvp 0.5 0.5\nusemtl stone\n") + kThreeVertices +
                                   "s off\r\nf 1 2 3\r\n"));
    EXPECT_EQ(cerr.Text(), "Got unknown OBJ command vp\n");
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);
}

TEST(VFTriangleMeshOBJ, FaultyTextIsRefused)
{
    struct Case
    {
        const char* pName;
        std::string sText;
        const char* pError;
    };
    const std::string sBase = std::string(kThreeVertices) + "vn 0 0 1\nvt 0 0\n";
    const Case cases[] = {
        {"vertex index 0", sBase + "f 0 1 2\n", "line 6: vertex index 0 out of range"},
        {"vertex index past the end", sBase + "f 1 2 4\n", "line 6: vertex index 4 out of range"},
        {"vertex defined after the face", sBase + "f 1 2 4\nv 1 1 1\n", "line 6: vertex index 4 out of range"},
        {"relative index", sBase + "f -3 -2 -1\n", "line 6: malformed face corner '-3'"},
        {"huge index", sBase + "f 1 2 99999999999999999999\n", "line 6: malformed face corner"},
        {"texture index past the end", sBase + "f 1/1 2/2 3/1\n", "line 6: texture coordinate index 2 out of range"},
        {"normal index past the end", sBase + "f 1//1 2//1 3//5\n", "line 6: normal index 5 out of range"},
        {"normal index without normals", std::string(kThreeVertices) + "f 1//1 2//1 3//1\n",
         "line 4: normal index 1 out of range"},
        {"quad", sBase + "v 1 1 0\nf 1 2 4 3\n", "line 7: a face needs exactly three corners, found 4"},
        {"two corners", sBase + "f 1 2\n", "line 6: a face needs exactly three corners, found 2"},
        {"repeated corner", sBase + "f 1 1 2\n", "line 6: face repeats a vertex"},
        {"mixed corner forms", sBase + "f 1 2/1 3\n", "line 6: face corners mix index forms"},
        {"dangling separator", sBase + "f 1/ 2/ 3/\n", "line 6: malformed face corner '1/'"},
        {"too many separators", sBase + "f 1/1/1/1 2 3\n", "line 6: malformed face corner"},
        {"malformed coordinate", "v 0 0 0\nv 1 x 0\n", "line 2: malformed vertex position"},
        {"missing coordinate", "v 0 0\n", "line 1: malformed vertex position"},
        {"overflowing coordinate", "v 0 0 1e999\n", "line 1: malformed vertex position"},
        {"malformed normal", "vn 0 nan 1\n", "line 1: malformed normal"},
        {"malformed texture coordinate", "vt 0.5\n", "line 1: malformed texture coordinate"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        meshtest::InspectableMesh mesh;
        std::string sError;
        EXPECT_FALSE(ReadText(mesh, c.sText, &sError));
        // rfind with position 0 can match only at the start, making this a prefix test. Entries
        // may therefore leave out the tail of a message, such as the quoted corner.
        EXPECT_EQ(sError.rfind(c.pError, 0), 0u) << sError;
        // Vertices parsed before the faulty line must not remain: a failed read leaves an empty
        // mesh, not a partial one.
        EXPECT_EQ(mesh.GetVertexCount(), 0u);
        EXPECT_EQ(mesh.GetTriangleCount(), 0u);
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    }
}

TEST(VFTriangleMeshOBJ, ReadingReplacesTheMesh)
{
    meshtest::InspectableMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);
    ASSERT_TRUE(ReadText(mesh, std::string(kThreeVertices) + "f 1 2 3\n"));
    EXPECT_EQ(mesh.GetVertexCount(), 3u);
    EXPECT_EQ(mesh.GetTriangleCount(), 1u);

    // A stream that has already failed: false, and the mesh is emptied.
    std::istringstream failed("v 0 0 0\n");
    // The text itself is valid, so only the stream state can cause the refusal. The mesh still
    // holds three vertices here, which makes the final zero count meaningful.
    failed.setstate(std::ios::failbit);
    std::string sError;
    EXPECT_FALSE(mesh.ReadOBJ(failed, &sError));
    EXPECT_EQ(sError, "the input stream is in a failed state");
    EXPECT_EQ(mesh.GetVertexCount(), 0u);
}

TEST(VFTriangleMeshOBJ, WritesFaceLinesWithAndWithoutUVs)
{
    meshtest::InspectableMesh mesh;
    mesh.AppendVertex(Vector3f(0, 0, 0));
    mesh.AppendVertex(Vector3f(1.5f, 0, 0));
    mesh.AppendVertex(Vector3f(0, 1, -2));
    mesh.AppendTriangle(0, 1, 2);
    EXPECT_EQ(WriteText(mesh),
              "v 0 0 0\nvn 0 0 1\n"
              "v 1.5 0 0\nvn 0 0 1\n"
              "v 0 1 -2\nvn 0 0 1\n"
              "f 1//1 2//2 3//3\n");

    mesh.AppendUVSet();
    mesh.InitializeUVSet(0);
    // Vertex 1 is deliberately left without a UV, to exercise the value the writer fills in.
    mesh.SetUV(0, 0, Vector2f(0.25f, 0.5f));
    mesh.SetUV(2, 0, Vector2f(1, 0));
    EXPECT_EQ(WriteText(mesh),
              "v 0 0 0\nvn 0 0 1\nvt 0.25 0.5\n"
              "v 1.5 0 0\nvn 0 0 1\nvt 10 10\n"
              "v 0 1 -2\nvn 0 0 1\nvt 1 0\n"
              "f 1/1/1 2/2/2 3/3/3\n");
    // The vertex without a UV was given (10, 10) in the mesh itself.
    Vector2f uv;
    ASSERT_TRUE(mesh.GetUV(1, 0, uv));
    EXPECT_EQ(uv, Vector2f(10, 10));
}

TEST(VFTriangleMeshOBJ, OutputIndicesAreDense)
{
    meshtest::InspectableMesh mesh;
    // Id 0, the (9, 9, 9) vertex, is used by the first triangle only, so removing that triangle
    // leaves a gap at the start of the id range.
    for (const Vector3f& v : {Vector3f(9, 9, 9), Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0)}) {
        mesh.AppendVertex(v);
    }
    mesh.AppendTriangle(0, 1, 2);
    mesh.AppendTriangle(1, 2, 3);
    mesh.RemoveTriangle(0);  // takes vertex 0 with it
    ASSERT_FALSE(mesh.IsVertex(0));
    // Indices follow output order, not ids: the live ids 1, 2, 3 are written as 1, 2, 3, where id
    // + 1 would give 2, 3, 4 and point past the three written vertices.
    EXPECT_EQ(WriteText(mesh), "v 0 0 0\nvn 0 0 1\nv 1 0 0\nvn 0 0 1\nv 0 1 0\nvn 0 0 1\nf 1//1 2//2 3//3\n");
}

TEST(VFTriangleMeshOBJ, WrittenTextReadsBackToTheSameMesh)
{
    meshtest::InspectableMesh mesh;
    meshtest::AddGrid(mesh, 3, 2);
    mesh.AppendUVSet();
    mesh.InitializeUVSet(0);
    for (auto it = mesh.BeginVertices(); it != mesh.EndVertices(); ++it) {
        const Vector3f& p = mesh.GetVertexRef(*it);
        mesh.SetUV(*it, 0, Vector2f(p.X() * 0.25f, p.Y() * 0.5f));
    }
    const std::string sText = WriteText(mesh);

    meshtest::InspectableMesh copy;
    std::string sError;
    ASSERT_TRUE(ReadText(copy, sText, &sError)) << sError;
    EXPECT_TRUE(MeshDebug::MeshesEqual(mesh, copy, false));
    EXPECT_TRUE(meshtest::CheckMeshConsistency(copy));
    Vector2f uv;
    ASSERT_TRUE(copy.GetUV(5, 0, uv));
    // Vertex 5 lies at x = 1, y = 1, giving (1 * 0.25, 1 * 0.5). These values are exact in binary
    // and in the printed text, so no tolerance is needed.
    EXPECT_EQ(uv, Vector2f(0.25f, 0.5f));
}

TEST(VFTriangleMeshOBJ, FailedOutputStreamIsReported)
{
    meshtest::InspectableMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    // Starts as something other than the success text, so the last check fails only if WriteOBJ
    // itself reports "no error".
    std::string sError = "untouched";
    EXPECT_FALSE(mesh.WriteOBJ(out, sError));
    EXPECT_NE(sError, "no error");
}

}  // namespace

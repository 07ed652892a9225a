// Reading mesh files into a quill::TriMesh (plain and tolerant) and writing
// them: which reader a name takes, the defects the tolerant reader lists,
// the repair of refused faces, failures, and what the writer passes on.

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Core/System/omstream.hh>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <clocale>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "GeomTestUtil.h"
#include "MeshIoTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/io/mesh_io.h"
#include "fab/io/stl.h"
#include "quill/TriMesh.h"

namespace {

using geomtest::Vec3;
using quillfab::mesh_error_list;
using quillfab::nonmanifold_edge_error_t;
using quillfab::nonmanifold_vertex_error_t;
using quillfab::triangle_t;

class MeshIo : public iotest::ScratchDir
{
};

/// OBJ text of a soup whose equal corners share one vertex.
std::string obj_text(const std::vector<triangle_t<3>>& soup)
{
    // Corners are matched by exact coordinates, without a tolerance, so two corners share a vertex
    // only if their doubles compare equal.
    std::map<std::vector<double>, int> ids;
    std::ostringstream v, f;
    for (const triangle_t<3>& t : soup) {
        f << "f";
        for (const Vec3& p : {t.p0, t.p1, t.p2}) {
            // The size is read before the insertion, so the first corner gets 1, the base of OBJ
            // indices, and the next new one gets 2. A corner seen before keeps its old number, as
            // emplace never overwrites.
            auto inserted = ids.emplace(std::vector<double>{p[0], p[1], p[2]}, int(ids.size()) + 1);
            // Vertex lines are written only for new corners, in the order of their numbers. They
            // go to a stream of their own because faces and vertices are found interleaved, while
            // the text lists all vertices first.
            if (inserted.second) v << "v " << p[0] << " " << p[1] << " " << p[2] << "\n";
            f << " " << inserted.first->second;
        }
        f << "\n";
    }
    return v.str() + f.str();
}

std::vector<triangle_t<3>> cubes_touching_at_a_corner()
{
    // The second cube starts at (1, 1, 1), where the first one ends, so the two have just that
    // point in common and no edge. Each cube gives 12 triangles, hence the 24 faces the tests
    // expect.
    std::vector<triangle_t<3>> soup = geomtest::cube_soup(1, Vec3(0, 0, 0), 1);
    const std::vector<triangle_t<3>> second = geomtest::cube_soup(1, Vec3(1, 1, 1), 1);
    soup.insert(soup.end(), second.begin(), second.end());
    return soup;
}

struct ErrorCount
{
    int edges = 0;
    int vertices = 0;
};

// Sorts the listed defects by their dynamic type. Another kind of error fails the running test but
// does not stop the count, so the numbers returned cover the two known kinds only.
ErrorCount count(const mesh_error_list& errors)
{
    ErrorCount c;
    for (const auto& e : errors) {
        if (dynamic_cast<const nonmanifold_edge_error_t*>(e.get())) ++c.edges;
        else if (dynamic_cast<const nonmanifold_vertex_error_t*>(e.get())) ++c.vertices;
        else ADD_FAILURE() << "unexpected error kind " << e->str();
    }
    return c;
}

void ExpectManifold(const quill::TriMesh& mesh)
{
    for (auto v : mesh.vertices()) EXPECT_TRUE(mesh.is_manifold(v)) << "vertex " << v.idx();
}

// Fixes all the other arguments, so that results in the tests below differ only through the file
// and what the mesh held before.
mesh_error_list safe_read(quill::TriMesh& mesh, const std::string& file)
{
    return quillfab::safe_read_mesh(mesh, file, 1e-8, 1e-8, false, true, OpenMesh::IO::Options());
}

TEST_F(MeshIo, TolerantReadingListsDefectsAndGivesAManifoldMesh)
{
    // All three triangles use the edge from (0, 0, 0) to (1, 0, 0). The first runs it forwards and
    // the other two backwards, so one of those can pair with the first and the other is left over.
    const std::vector<triangle_t<3>> fin = {{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)},
                                            {Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(0, -1, 0)},
                                            {Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(0, 0, 1)}};
    struct Case
    {
        const char* label;
        std::string file;
        int edges, vertices;
        size_t faces;
    };
    const std::string fin_stl = path("fin.stl"), cubes_stl = path("cubes.stl");
    quillfab::write_stl(fin_stl, fin, false);
    quillfab::write_stl(cubes_stl, cubes_touching_at_a_corner(), true);
    const Case cases[] = {
        // The edge's ends carry a fan per face as well.
        {"three faces on one edge, STL", fin_stl, 1, 2, 3},
        {"cubes touching at a corner, STL", cubes_stl, 0, 1, 24},
        // The OBJ reader's importer splits the shared corner already, and only
        // boundary vertices are welded afterwards.
        {"cubes touching at a corner, OBJ", put("cubes.obj", obj_text(cubes_touching_at_a_corner())), 0, 0, 24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        quill::TriMesh mesh;
        const ErrorCount errors = count(safe_read(mesh, c.file));
        EXPECT_EQ(c.edges, errors.edges);
        EXPECT_EQ(c.vertices, errors.vertices);
        // The face count equals the number of triangles written, 3 or 24: the repair has to
        // separate faces at a defect and may not drop any.
        EXPECT_EQ(c.faces, mesh.n_faces());
        ExpectManifold(mesh);
    }
}

TEST_F(MeshIo, OnlyExactStlExtensionsTakeTheOwnReader)
{
    // The own reader welds every corner, so the cubes' shared corner is found;
    // OpenMesh's reader (for any other spelling) leaves it split.
    const struct
    {
        const char* extension;
        int vertex_errors;
    } cases[] = {{"stl", 1}, {"STL", 1}, {"stla", 1}, {"stlb", 1}, {"Stl", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension);
        const std::string file = path(std::string("cubes.") + c.extension);
        // Every round writes the same soup, so the extension in the name is all that can change
        // the number of errors.
        quillfab::write_stl(file, cubes_touching_at_a_corner(), false);
        quill::TriMesh mesh;
        EXPECT_EQ(c.vertex_errors, count(safe_read(mesh, file)).vertices);
        EXPECT_EQ(24u, mesh.n_faces());
    }
}

TEST_F(MeshIo, ReadingAppendsToWhatTheMeshHolds)
{
    // The cube lies around x = 5, well away from the vertex at (-1, -2, -3), so no weld can merge
    // the two.
    const std::string file = put("cube.obj", obj_text(geomtest::cube_soup(1, Vec3(5, 0, 0))));
    for (bool tolerant : {false, true}) {
        SCOPED_TRACE(tolerant ? "safe_read_mesh" : "read_mesh");
        quill::TriMesh mesh;
        const quill::TriMesh::VertexHandle first = mesh.add_vertex(quill::TriMesh::Point(-1, -2, -3));
        if (tolerant) safe_read(mesh, file);
        else EXPECT_TRUE(quillfab::read_mesh(mesh, file, OpenMesh::IO::Options()));
        // One vertex from before plus the cube's 8 corners. A reader that cleared the mesh first
        // would leave 8.
        EXPECT_EQ(9u, mesh.n_vertices());
        EXPECT_EQ(12u, mesh.n_faces());
        // The old handle must still lead to the old point, so existing vertices are neither
        // renumbered nor moved.
        EXPECT_EQ(-2, mesh.point(first)[1]);
    }
}

TEST_F(MeshIo, FailedTolerantReadsThrowAndRestoreOpenMeshStreams)
{
    struct Case
    {
        const char* label;
        std::string file;
        const char* message;
        // Cases without a reason keep the empty string, which find locates at position 0 of any
        // text, so the check on the reason then passes by itself.
        const char* reason = "";  // what the message goes on to say
    };
    ::mkfifo(path("pipe.obj").c_str(), 0644);
    ::mkdir(path("folder.ply").c_str(), 0755);
    // Opening a named pipe for reading waits until someone opens it for writing. A reader that did
    // not look at the kind of file first would therefore hang here and not merely fail the case.
    const Case cases[] = {
        {"no reader for the extension", put("cube.xyz", "v 0 0 0\n"), "error reading file ",
         ": files named .xyz are not read here (STL, OBJ, OFF, PLY and OM files are)"},
        {"a named pipe", path("pipe.obj"), "error reading file ", ": it is a named pipe, not a file"},
        {"a folder", path("folder.ply"), "error reading file ", ": it is a folder, not a file"},
        {"missing OBJ", path("missing.obj"), "error reading file "},
        {"missing STL", path("missing.stl"), "cannot open \""},
        // OpenMesh's PLY reader would fail on this header and size arrays
        // after the claimed counts.
        {"PLY property before any element",
         put("p.ply", "ply\nformat ascii 1.0\nproperty float x\nelement vertex 1\nend_header\n0\n"),
         "error reading file ", ": a PLY property line comes before any element or names no type"},
        // A version that is no number leaves OpenMesh's header loop on a
        // failed stream forever.
        {"PLY version that is no number",
         put("v.ply", "ply\nformat ascii (.0\nelement vertex 1\nproperty float x\nend_header\n0\n"),
         "error reading file ", ": its PLY format line names no known format and version"},
        {"PLY count beyond the file",
         put("c.ply", "ply\nformat ascii 1.0\nelement vertex 4000000000\nproperty float x\nend_header\n"),
         "error reading file ", ": a PLY element count is more than the file can hold"},
        {"OFF count beyond the file", put("c.off", "OFF\n3000000000 1 0\n0 0 0\n"), "error reading file ",
         ": an OFF count is missing, is no count or is more than the file can hold"},
        // OpenMesh reads a face's corner count unsigned and collects corners
        // until memory runs out.
        {"OFF face with a negative corner count",
         put("n.off", "OFF\n3 2 0\n0 0 0\n1 0 0\n0 1 0\n3 0 1 2\n-4 0 1 2\n"), "error reading file "},
        {"OFF face with a huge corner count",
         put("h.off", "OFF\n3 1 0\n0 0 0\n1 0 0\n0 1 0\n99999999999999999999999 0 1 2\n"), "error reading file "},
        {"OBJ material outside its folder", put("m.obj", "mtllib ../../../../dev/zero\nv 0 0 0\n"),
         "error reading file "},
        // OpenMesh's OBJ reader stops the process on a face whose corners
        // name no vertex.
        {"OBJ face corner without a vertex", put("f.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf /2 1 3\n"),
         "error reading file "},
        {"OBJ face without corners", put("e.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf\r\n"), "error reading file "},
        {"OBJ face corner that is no number", put("x.obj", "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 \x01\n"),
         "error reading file "},
    };
    for (const Case& c : cases) {
        // Runs with the log stream both on and off, because a reader that simply enabled every
        // stream at the end would pass with the log on. Only the second round shows that the
        // earlier state comes back.
        for (bool log_on : {true, false}) {
            SCOPED_TRACE(std::string(c.label) + (log_on ? ", log on" : ", log off"));
            omerr().enable();
            omout().enable();
            if (log_on) omlog().enable();
            else omlog().disable();
            quill::TriMesh mesh;
            quill::TriMesh::Point p(1, 2, 3);
            // This vertex shows that a failed read leaves the mesh as it was: the counts below
            // must still be one vertex and no face.
            mesh.add_vertex(p);
            try {
                safe_read(mesh, c.file);
                ADD_FAILURE() << "no exception";
            } catch (const std::runtime_error& e) {
                // Position 0 means that the text starts with the message, while the reason below
                // may stand anywhere in it.
                EXPECT_EQ(0u, std::string(e.what()).find(c.message)) << e.what();
                EXPECT_NE(std::string::npos, std::string(e.what()).find(c.reason)) << e.what();
            }
            EXPECT_EQ(1u, mesh.n_vertices());
            EXPECT_EQ(0u, mesh.n_faces());
            EXPECT_TRUE(omerr().is_enabled());
            EXPECT_TRUE(omout().is_enabled());
            EXPECT_EQ(log_on, omlog().is_enabled());
        }
    }
    // OpenMesh's streams are shared by the whole process and the last round switched the log off,
    // so it is switched on again for the tests that follow.
    omlog().enable();
}

TEST_F(MeshIo, PlainReadingOpensNoMaterialOutsideTheFolder)
{
    const std::string tri = "v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
    const struct
    {
        // What counts is where the path ends up, not whether it contains "..": "sub/../../m.mtl"
        // goes down one folder and up two, and so leaves the folder of the OBJ file. The test
        // writes no material file, so the accepted cases also show that a missing library does not
        // fail the read.
        const char* library;
        bool read;
    } cases[] = {{"m.mtl", true}, {"sub/m.mtl", true}, {"../m.mtl", false}, {"/etc/m.mtl", false},
                 {"sub/../../m.mtl", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        quill::TriMesh mesh;
        // Keeps the readers' messages out of the test output; the text is dropped, as only the
        // result matters here.
        testing::internal::CaptureStderr();
        const bool read =
            quillfab::read_mesh(mesh, put("m.obj", "mtllib " + std::string(c.library) + "\n" + tri), OpenMesh::IO::Options());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.read, read);
        // A refused file must leave the mesh without faces, even though its one triangle is valid.
        EXPECT_EQ(c.read ? 1u : 0u, mesh.n_faces());
    }
}

TEST_F(MeshIo, FaceLinesWhoseCornersNameNoVertexAreRefused)
{
    const std::string verts = "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\n";
    const struct
    {
        // The vertex text holds three positions, one texture coordinate and one normal, so each
        // index in the accepted lines exists. Negative indices count back from the last vertex:
        // with three of them, -3 -2 -1 means 1 2 3. The refused lines include an empty vertex
        // field, a fourth field in a corner and a face continued on the next line.
        const char* face;
        bool read;
    } cases[] = {{"f 1 2 3\n", true},          {"f 1/1 2/1 3/1\n", true}, {"f 1//1 2//1 3//1\n", true},
                 {"f 1/1/1 2/1/1 3/1/1\r\n", true}, {"f -3 -2 -1\n", true}, {"f 1 2 \\\n 3\n", false},
                 {"f /1 2 3\n", false},        {"f\n", false},            {"f 1 2 x\n", false},
                 {"f 1 2 3/1/1/1\n", false},   {"f 1 - 3\n", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.face);
        quill::TriMesh mesh;
        testing::internal::CaptureStderr();
        const bool read = quillfab::read_mesh(mesh, put("f.obj", verts + c.face), OpenMesh::IO::Options());
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(c.read, read);
        EXPECT_EQ(c.read ? 1u : 0u, mesh.n_faces());
    }
}

TEST_F(MeshIo, TolerantReadingFromAStream)
{
    // A stream has no name to take an extension from, so the format is passed as "obj". No defects
    // are expected, as for the OBJ file of the same cubes above.
    std::istringstream in(obj_text(cubes_touching_at_a_corner()));
    quill::TriMesh mesh;
    const mesh_error_list errors =
        quillfab::safe_read_mesh(mesh, in, "obj", 1e-8, 1e-8, false, true, OpenMesh::IO::Options());
    EXPECT_EQ(0u, errors.size());
    EXPECT_EQ(24u, mesh.n_faces());
    ExpectManifold(mesh);
}

/// The lines of text that are not OpenMesh's own messages.
std::string without_openmesh_lines(const std::string& text)
{
    std::istringstream in(text);
    std::string line, kept;
    // With position 0, rfind matches only at the start of a line, so the prefix further along does
    // not remove it. Each kept line gets a newline, which is also how the expected text is put
    // together.
    while (std::getline(in, line))
        if (line.rfind("PolyMeshT::", 0) != 0) kept += line + "\n";
    return kept;
}

// A program that has taken the user's locale (the window program does) reads
// a decimal point in OFF and PLY files as written: the checks before the
// reader once read numbers in the locale's way and refused "0.5" under a
// comma locale.
TEST_F(MeshIo, DecimalPointsAreReadWhateverTheNumberLocale)
{
    // The destructor sets the old locale again however the test ends, including the early returns
    // of the skip and of ASSERT_EQ. The name is copied into a string because a later setlocale
    // call may overwrite the text it returned.
    struct Restore
    {
        std::string name;
        ~Restore() { std::setlocale(LC_NUMERIC, name.c_str()); }
    } restore{std::setlocale(LC_NUMERIC, nullptr) != nullptr ? std::setlocale(LC_NUMERIC, nullptr) : "C"};
    // The same locale goes by either spelling depending on the system. A failed setlocale returns
    // null and changes nothing, so the second attempt starts from the same state.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr && std::setlocale(LC_NUMERIC, "de_DE.utf8") == nullptr)
        GTEST_SKIP() << "no German locale (scripts/setup.sh generates it)";
    struct Case
    {
        const char* name;
        std::string text;
    };
    // The OFF text also covers a leading plus sign, an exponent and a number without a digit
    // before the point.
    const Case cases[] = {
        {"a.off", "OFF\n3 1 0\n0.5 0 0\n1.25 0 -0.5\n+0.5 1e-1 .75\n3 0 1 2\n"},
        {"a.ply", "ply\nformat ascii 1.0\nelement vertex 3\nproperty float x\nproperty float y\nproperty float z\n"
                  "element face 1\nproperty list uchar int vertex_indices\nend_header\n"
                  "0.5 0 0\n1.25 0 -0.5\n0.5 0.1 0.75\n3 0 1 2\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        quill::TriMesh mesh;
        EXPECT_NO_THROW(safe_read(mesh, put(c.name, c.text)));
        // Has to stop the test on a failed read, since the next line would otherwise ask an empty
        // mesh for vertex 1.
        ASSERT_EQ(mesh.n_faces(), 1u);
        // Number parsing that follows a comma locale stops at the point and would give 1 here
        // instead of 1.25.
        EXPECT_FLOAT_EQ(mesh.point(quill::TriMesh::VertexHandle(1))[0], 1.25f);
    }
}

TEST_F(MeshIo, PlainReadingRepairsRefusedFaces)
{
    struct Case
    {
        const char* label;
        std::string name, text;
        std::vector<std::vector<int>> faces;  ///< expected vertex cycles
        std::vector<std::string> lines;       ///< expected on standard error
    };
    const std::string quad = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";
    const std::string off_quad = "OFF\n4 2 0\n0 0 0\n1 0 0\n0 1 0\n1 1 0\n3 0 1 2\n";
    // Expected indices count from 0. In the first case both faces run the edge 0 to 1 the same
    // way, so the second, 0 1 3, goes in as 0 3 1. In the OFF case with a repeated corner,
    // vertices 0 to 3 exist and the separate face gets the new ones 4, 5 and 6. In the last case 0
    // to 6 exist, so the copy of the centre vertex is 7 and the face 0 5 6 becomes 7 5 6.
    const Case cases[] = {
        {"same direction on a shared edge: added reversed", "m.obj", quad + "f 1 2 3\nf 1 2 4\n",
         {{0, 1, 2}, {0, 3, 1}}, {"naive insertion of 1 faces failed.", "could not fix 0 faces."}},
        // OpenMesh's OBJ reader drops a repeated corner itself; its OFF reader
        // passes the face on as it stands.
        {"a vertex named twice: a separate component", "m.off", off_quad + "3 0 0 3\n", {{0, 1, 2}, {4, 5, 6}},
         {"TriMeshImporter: Face has equal vertices", "naive insertion of 1 faces failed.",
          "could not fix face [0, 0, 3], adding as separate component.", "could not fix 1 faces."}},
        {"a vertex index out of range", "m.off", off_quad + "3 0 1 7\n", {{0, 1, 2}},
         {"TriMeshImporter: Face contains invalid vertex index"}},
        {"interior vertex taken by a third face: duplicated", "m.obj",
         // Around vertex 1 a closed fan of four triangles, then a triangle
         // through it that fits nowhere.
         "v 0 0 0\nv 1 0 0\nv 0 1 0\nv -1 0 0\nv 0 -1 0\nv 0 0 1\nv 0 0 2\n"
         "f 1 2 3\nf 1 3 4\nf 1 4 5\nf 1 5 2\nf 1 6 7\n",
         {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 1}, {7, 5, 6}},
         {"naive insertion of 1 faces failed.", "could not fix 0 faces."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = put(c.name, c.text);
        quill::TriMesh mesh;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(quillfab::read_mesh(mesh, file, OpenMesh::IO::Options()));
        // Lines starting with "PolyMeshT::" are filtered out, so the comparison below covers the
        // remaining messages in full: their wording, their order and that there are no others.
        const std::string err = without_openmesh_lines(testing::internal::GetCapturedStderr());
        std::string expected;
        for (const std::string& line : c.lines) expected += line + "\n";
        EXPECT_EQ(expected, err);
        // Stops here on a wrong count, because the loop below builds face handles from the
        // expected number of faces.
        ASSERT_EQ(c.faces.size(), mesh.n_faces());
        for (size_t i = 0; i < c.faces.size(); ++i) {
            std::vector<int> cycle;
            for (auto v : mesh.fv_range(quill::TriMesh::FaceHandle(int(i)))) cycle.push_back(v.idx());
            std::vector<int> want = c.faces[i];
            // A face's vertices may be listed from any of its corners, so both cycles are turned
            // to begin with their smallest index. Turning keeps the direction: 3 1 0 becomes 0 3 1
            // and still differs from 0 1 3, so a face with the wrong orientation is caught.
            std::rotate(cycle.begin(), std::min_element(cycle.begin(), cycle.end()), cycle.end());
            std::rotate(want.begin(), std::min_element(want.begin(), want.end()), want.end());
            EXPECT_EQ(want, cycle) << "face " << i;
        }
        for (auto v : mesh.vertices()) EXPECT_TRUE(mesh.is_manifold(v)) << "vertex " << v.idx();
    }
}

TEST_F(MeshIo, WritingPassesColoursOnlyWhenPresentAndReportsFailure)
{
    quill::TriMesh plain;
    quill::TriMesh coloured;
    // The colour property must exist before set_color can store into it. The two meshes are
    // otherwise built alike, so it is the only difference the writer can react to.
    coloured.request_vertex_colors();
    for (quill::TriMesh* mesh : {&plain, &coloured}) {
        std::vector<quill::TriMesh::VertexHandle> v;
        for (const Vec3& p : {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)})
            v.push_back(mesh->add_vertex(quill::TriMesh::Point(p[0], p[1], p[2])));
        mesh->add_face(v);
    }
    for (auto v : coloured.vertices()) coloured.set_color(v, quill::TriMesh::Color(200, 10, 20, 255));

    quillfab::write_mesh(path("plain.ply"), plain);
    quillfab::write_mesh(path("coloured.ply"), coloured);
    // A PLY header names its properties in plain text, so the word "red" shows whether colours
    // were declared.
    EXPECT_EQ(std::string::npos, slurp(path("plain.ply")).find("red"));
    EXPECT_NE(std::string::npos, slurp(path("coloured.ply")).find("red"));

    quill::TriMesh back;
    // Reading the colourless file back shows that it is a complete mesh and not just a header
    // without colours.
    ASSERT_TRUE(quillfab::read_mesh(back, path("plain.ply"), OpenMesh::IO::Options()));
    EXPECT_EQ(3u, back.n_vertices());
    EXPECT_EQ(1u, back.n_faces());

    // Two ways to fail: an extension that no writer takes, and a folder that does not exist.
    for (const std::string& name : {path("m.unknown"), path("no/such/folder/m.obj")}) {
        SCOPED_TRACE(name);
        try {
            quillfab::write_mesh(name, plain);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            // Compares the whole message, so the full path as passed in has to be part of it.
            EXPECT_EQ("write_mesh: failed to write mesh to file '" + name + "'", std::string(e.what()));
        }
    }
}

// The OBJ text for a stream is the text of the OBJ file: the style driver
// writes its jointed solids that way through a checked file.
TEST_F(MeshIo, AnObjForAStreamIsTheTextOfTheFile)
{
    quill::TriMesh mesh;
    // The coordinates mix many digits, a very small value and a large one, so a difference in
    // precision or notation between the two ways of writing would show in the text.
    geomtest::add_cad_box(mesh, Vec3(0.123456789, -2, 1e-7), Vec3(12345.678, 3.5, 40));
    quillfab::write_mesh(path("box.obj"), mesh);
    std::ostringstream text;
    // Sets a format beforehand that the writer must neither follow nor lose: the text still has to
    // equal the file's, and the flag has to be set afterwards.
    text << std::scientific;
    quillfab::write_obj(text, mesh);
    EXPECT_EQ(slurp(path("box.obj")), text.str());
    EXPECT_TRUE(text.flags() & std::ios::scientific) << "the stream's number format is left as it was";
}

}  // namespace

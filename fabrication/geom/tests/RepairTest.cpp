// The repair pipeline: a clean mesh passes with only its closing line, an
// inside-out one is turned around, a small cavity goes, and a generated corpus
// of defective meshes comes back closed, outward, without edge-face
// intersections and without degenerate contacts.

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "MeshTestUtil.h"
#include "fab/intersections/degenerate_intersections.h"
#include "fab/io/mesh_io.h"
#include "fab/io/stl.h"
#include "fab/intersections/edge_face_search.h"
#include "fab/narrow_band/levelset.h"
#include "fab/mesh/detail/repair_steps.h"
#include "fab/mesh/mesh_utils.h"
#include "fab/mesh/repair.h"

namespace {

using geomtest::Vec3;
using quill::TriMesh;
using VH = OpenMesh::VertexHandle;

// Runs the repair with the settings most tests here share, the last argument being 0, and returns
// what it printed. Captured output is sent to stderr before an exception is passed on, so a
// failing run still shows how far it got.
std::string repair(TriMesh& mesh)
{
    // Google Test allows one stdout capture at a time, so a caller must not have its own capture
    // open when it calls this.
    testing::internal::CaptureStdout();
    try {
        quillfab::repair_mesh(mesh, 1e-6, 179, 1e-5, 0);
    } catch (...) {
        // Reading the captured text also ends the capture. Without it the next test's
        // CaptureStdout would abort the whole program.
        std::cerr << testing::internal::GetCapturedStdout();
        throw;
    }
    return testing::internal::GetCapturedStdout();
}

// Counts occurrences by restarting one character after each match, so overlapping matches count
// too: "aa" is found twice in "aaa".
size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

// What every repaired mesh must be: closed, outward, free of edge-face
// intersections and of degenerate contacts at 0.02 u.
void expect_printable(TriMesh& mesh)
{
    // A failed ASSERT leaves only this helper; the calling test goes on. It stops here because an
    // empty mesh has no meaningful box or volume for the checks below.
    ASSERT_GT(mesh.n_faces(), 0u);
    EXPECT_FALSE(mesh.has_boundary());
    // The volume is signed by the winding of the faces, so a positive value is what shows that the
    // mesh as a whole faces outward.
    EXPECT_GT(mesh.volume(), 0);
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    const quill::Box<Vec3> box = mesh.bounding_box();
    // The unit scales with the model: it is a millionth of the bounding box diagonal. A sphere of
    // radius 1 has a diagonal of about 3.46, so u is about 3.5e-6 and the contact tolerance about
    // 7e-8.
    const double u = 1e-6 * (box.max - box.min).length();
    EXPECT_FALSE(quillfab::has_degenerate_intersections(mesh, 0.02 * u));
    EXPECT_TRUE(quillfab::find_edge_face_intersections(mesh, true).empty());
}

TEST(RepairMesh, CleanSpherePrintsOnlyItsClosingLine)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    const double volume = mesh.volume();
    const std::string out = repair(mesh);
    EXPECT_EQ(1u, count(out, "repair done.\n")) << out;
    // The closing line is 13 characters long with its newline, so finding it at size - 13 means
    // nothing was printed after it.
    EXPECT_EQ(out.size() - 13, out.rfind("repair done.\n")) << out;
    EXPECT_EQ(0u, count(out, "mesh still has")) << out;
    EXPECT_NEAR(volume, mesh.volume(), 1e-3 * volume);
    expect_printable(mesh);
}

TEST(RepairMesh, InsideOutSphereComesBackOutward)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    const double volume = mesh.volume();
    quillfab::flip_mesh(mesh);
    // Confirms that the flip really made the input inside out; otherwise the test would pass
    // without repairing anything.
    ASSERT_LT(mesh.volume(), 0);
    repair(mesh);
    EXPECT_NEAR(volume, mesh.volume(), 1e-3 * volume);
    expect_printable(mesh);
}

/// The mesh that the tolerant reader makes of a file under the test data
/// folder, or of a soup written to a scratch file.
TriMesh read_tolerantly(const std::string& file, bool zip)
{
    // Only the zip switch varies between callers; both tolerances stay at 1e-8.
    TriMesh mesh;
    quillfab::safe_read_mesh(mesh, file, 1e-8, 1e-8, zip, true, OpenMesh::IO::Options());
    return mesh;
}

std::string data_file(const std::string& name)
{
    return std::string(FENNIC_FAB_TEST_DATA_DIR) + "/" + name;
}

// A folder of the test's own in the temporary folder, removed with what it
// holds when the test ends.
struct ScratchFolder
{
    // mkdtemp needs the six X characters at the very end of the string and overwrites them in
    // place, so path holds the real folder name afterwards.
    std::string path = testing::TempDir() + "/repair-XXXXXX";
    ScratchFolder()
    {
        // An empty path marks failure. The test asserts on it before use, and the destructor then
        // has nothing to remove.
        if (::mkdtemp(&path[0]) == nullptr) path.clear();
    }
    // The error_code overload keeps remove_all from reporting a failure by exception, which must
    // not leave a destructor. Pass the folder by reference: a copy would delete it as soon as the
    // copy went out of scope.
    ~ScratchFolder()
    {
        std::error_code ignored;
        if (!path.empty()) std::filesystem::remove_all(path, ignored);
    }
};

std::string scratch_stl(const ScratchFolder& folder, const std::vector<quillfab::triangle_t<3>>& soup,
                        const std::string& name)
{
    const std::string file = folder.path + "/" + name + ".stl";
    quillfab::write_stl(file, soup, true);
    return file;
}

// Joins the triangles of two cubes into one list without welding anything, so it is left to the
// reader to decide which coincident corners belong together.
std::vector<quillfab::triangle_t<3>> two_cubes(int n, const Vec3& second)
{
    std::vector<quillfab::triangle_t<3>> soup = geomtest::cube_soup(n);
    const std::vector<quillfab::triangle_t<3>> other = geomtest::cube_soup(n, second);
    soup.insert(soup.end(), other.begin(), other.end());
    return soup;
}

TEST(RepairMesh, CubesTouchingAlongAnEdgeOrFaceStayTwoOutwardSolids)
{
    // Zipping pairs the sheets at the shared edges; each cube is closed, so
    // neither may be turned inside out to make a pairing fit.
    struct Case
    {
        const char* name;
        std::string file;
    };
    // Must outlive the loop below, since the cases hold only paths and the files vanish with the
    // folder.
    const ScratchFolder folder;
    ASSERT_FALSE(folder.path.empty()) << "no scratch folder in " << testing::TempDir();
    // An offset of (1, 1, 0) leaves the unit cubes sharing just one vertical edge. With (1, 0.25,
    // 0) they share part of the plane x = 1, and with two segments the grid lines at 0.25 and 0.75
    // miss those at 0, 0.5 and 1, so the vertices there do not pair up.
    const Case cases[] = {
        {"edge of 1 segment", scratch_stl(folder, two_cubes(1, Vec3(1, 1, 0)), "edge1")},
        {"edge of 2 segments", scratch_stl(folder, two_cubes(2, Vec3(1, 1, 0)), "edge2")},
        {"edge of 5 segments", scratch_stl(folder, two_cubes(5, Vec3(1, 1, 0)), "edge5")},
        {"face patch", scratch_stl(folder, two_cubes(2, Vec3(1, 0.25, 0)), "patch")},
        {"zip_cubes_edge_n2.stl", data_file("zip_cubes_edge_n2.stl")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TriMesh mesh = read_tolerantly(c.file, true);
        EXPECT_FALSE(mesh.has_boundary());
        for (const auto& component : quillfab::get_connected_components(mesh))
            EXPECT_GT(quillfab::measure_volume(mesh, component), 0);
        // Reading should not move the surface, hence the tight bound. After the repair a relative
        // change of 1e-3 is accepted, as in the sphere tests.
        EXPECT_NEAR(mesh.volume(), 2.0, 1e-9);
        repair(mesh);
        EXPECT_NEAR(mesh.volume(), 2.0, 2e-3);
        expect_printable(mesh);
    }
}

TEST(RepairMesh, NothingSolidToRepairIsAnErrorNotDone)
{
    TriMesh triangle;
    triangle.add_face(triangle.add_vertex(TriMesh::Point(0, 0, 0)), triangle.add_vertex(TriMesh::Point(1, 0, 0)),
                      triangle.add_vertex(TriMesh::Point(0, 1, 0)));
    TriMesh points;
    points.add_vertex(TriMesh::Point(0, 0, 0));
    struct Case
    {
        const char* name;
        TriMesh mesh;
        const char* why;
    };
    const Case cases[] = {
        {"empty mesh", TriMesh(), "has no triangles"},
        {"isolated vertex", points, "has no triangles"},
        {"single triangle", triangle, "encloses no volume"},
        {"open sheet", read_tolerantly(data_file("open_sheet.stl"), false), "encloses no volume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases are const and the repair changes its mesh, so each run works on a copy.
        TriMesh mesh = c.mesh;
        // Captures by hand rather than through repair(), which would copy the output to stderr for
        // an error that is expected here.
        testing::internal::CaptureStdout();
        // Stays in place if nothing is thrown, and then both searches for the message fail and
        // print it.
        std::string what = "no error";
        try {
            quillfab::repair_mesh(mesh, 1e-6, 179, 1e-5, 0);
        } catch (const quillfab::repair_error& e) {
            what = e.what();
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(what.find("repair_mesh: "), std::string::npos) << what;
        EXPECT_NE(what.find(c.why), std::string::npos) << what;
        EXPECT_EQ(out.find("repair done."), std::string::npos) << out;
    }
}

TEST(RepairMesh, SmallInteriorBubbleIsRemoved)
{
    TriMesh mesh, bubble;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    const size_t faces = mesh.n_faces();
    // The centre lies about 0.37 from the origin, so the bubble is well inside the unit sphere and
    // touches no wall.
    geomtest::add_sphere(bubble, 6, 8, 0.005, Vec3(0.2, 0.1, 0.3));
    quillfab::flip_mesh(bubble);  // a cavity faces inward
    mesh.add_mesh(bubble);
    repair(mesh);
    EXPECT_EQ(1u, quillfab::get_connected_components(mesh).size());
    // The outer sphere must keep exactly its faces: removing the bubble may not remesh the part
    // that was fine.
    EXPECT_EQ(faces, mesh.n_faces());
    expect_printable(mesh);
}

}  // namespace

namespace {

// == The defect corpus =========================================================

using rng = std::mt19937;

// Three independent normal values have no preferred direction, so the scaled vector is uniform
// over the sphere. Uniform coordinates would favour the corners of a cube.
Vec3 random_unit(rng& random)
{
    std::normal_distribution<double> normal;
    return Vec3(normal(random), normal(random), normal(random)).unit_vector();
}

// Turns every vertex about a random axis through the origin and moves it.
void move_rigidly(TriMesh& mesh, rng& random, const Vec3& shift)
{
    const Vec3 axis = random_unit(random);
    const double angle = std::uniform_real_distribution<double>(0, 2 * M_PI)(random);
    const double c = std::cos(angle), s = std::sin(angle);
    for (auto v : mesh.vertices()) {
        const Vec3 p = quill::to_vector(mesh.point(v));
        // Rodrigues' rotation formula, which needs a unit axis. With the axis along z and a
        // quarter turn, c = 0 and s = 1, so (1, 0, 0) goes to (0, 1, 0). The shift comes after the
        // turn and is not rotated.
        const Vec3 turned = p * c + axis.cross(p) * s + axis * (axis.dot(p) * (1 - c));
        mesh.set_point(v, quill::to_ovec(turned + shift));
    }
}

// Builds a cube with shared vertices by looking corners up by their exact coordinates. Corners
// that differ in the last bit would become separate vertices and leave a crack.
void add_welded_cube(TriMesh& mesh, int n, const Vec3& origin, double size)
{
    std::map<std::vector<double>, VH> index;
    auto vertex = [&](const Vec3& p) {
        const std::vector<double> key{p[0], p[1], p[2]};
        auto it = index.find(key);
        if (it == index.end()) it = index.emplace(key, mesh.add_vertex(quill::to_ovec(p))).first;
        return it->second;
    };
    for (const auto& t : geomtest::cube_soup(n, origin, size)) mesh.add_face(vertex(t.p0), vertex(t.p1), vertex(t.p2));
}

// Scan-like holes: patches of faces around random seeds removed.
void punch_holes(TriMesh& mesh, rng& random, int holes, double radius)
{
    // The mesh must have vertices, because the seed is a remainder by their count. Holes may
    // overlap: a later seed can be a vertex that an earlier hole already removed, whose position
    // is still readable until the collection below.
    for (int i = 0; i < holes; ++i) {
        const Vec3 centre = quill::to_vector(mesh.point(VH(int(random() % mesh.n_vertices()))));
        for (auto f : mesh.faces()) {
            const auto tri = quillfab::face_triangle(mesh, f);
            // A face goes when its centroid is within the radius. Deletion only marks it, so the
            // loop can continue and handles stay valid; the flag also drops vertices left without
            // faces.
            if (((tri.p0 + tri.p1 + tri.p2) / 3 - centre).length() < radius) mesh.delete_face(f, true);
        }
    }
    mesh.garbage_collection();
}

// Vertices moved along the normal direction of a sphere by up to `amount`.
void roughen(TriMesh& mesh, rng& random, double amount)
{
    // Each coordinate gets its own shift, so a vertex can move in any direction, by up to about
    // 1.73 times the amount.
    std::uniform_real_distribution<double> shift(-amount, amount);
    for (auto v : mesh.vertices()) mesh.set_point(v, mesh.point(v) + quill::to_ovec(Vec3(shift(random), shift(random), shift(random))));
}

// Two half spheres meeting at the equator with different vertex counts: the
// seam is a crack with T-junctions along it.
void add_seamed_sphere(TriMesh& mesh, int segments_top, int segments_bottom)
{
    // Builds one half from an apex and three rings, with pole being 1 or -1. Each segment adds one
    // triangle at the apex and four below it, so 8 segments make 40 faces.
    auto add_half = [&](int segments, double pole) {
        const VH apex = mesh.add_vertex({0, 0, pole});
        std::vector<VH> rings[3];
        for (int r = 0; r < 3; ++r)
            for (int s = 0; s < segments; ++s) {
                // The rings lie 30, 60 and 90 degrees from the pole, so the last one is the
                // equator.
                const double theta = M_PI / 2 * (r + 1) / 3, phi = 2 * M_PI * s / segments;
                const double z = pole * std::cos(theta);
                rings[r].push_back(mesh.add_vertex({std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), z}));
            }
        // Mirroring in z reverses the winding, so the lower half swaps two corners to face outward
        // as well.
        auto face = [&](VH a, VH b, VH c) {
            if (pole > 0)
                mesh.add_face(a, b, c);
            else
                mesh.add_face(a, c, b);
        };
        for (int s = 0; s < segments; ++s) {
            const int t = (s + 1) % segments;
            face(apex, rings[0][s], rings[0][t]);
            for (int r = 0; r < 2; ++r) {
                face(rings[r][s], rings[r + 1][s], rings[r + 1][t]);
                face(rings[r][s], rings[r + 1][t], rings[r][t]);
            }
        }
    };
    // The halves share no vertex, not even where positions coincide, so both equators are
    // boundaries.
    add_half(segments_top, 1);
    add_half(segments_bottom, -1);
}

// The name becomes part of the test name, so it must be unique and use only letters, digits and
// underscores.
struct corpus_case
{
    std::string name;
    std::function<void(TriMesh&)> build;
};

// Gives 52 cases: six kinds of defect for each of eight seeds, and four seams. The builders run
// later, inside the tests, so they capture the seed by value. Each creates its own generator,
// which makes a case independent of which others run.
std::vector<corpus_case> defect_corpus()
{
    std::vector<corpus_case> cases;
    for (int seed = 0; seed < 8; ++seed) {
        cases.push_back({"holes_" + std::to_string(seed), [seed](TriMesh& mesh) {
                             rng random(seed);
                             geomtest::add_sphere(mesh, 10 + seed, 16 + 2 * seed, 1.0 + 0.1 * seed);
                             punch_holes(mesh, random, 1 + seed % 3, 0.2 + 0.05 * seed);
                         }});
        cases.push_back({"flipped_shell_" + std::to_string(seed), [seed](TriMesh& mesh) {
                             rng random(100 + seed);
                             TriMesh other;
                             add_welded_cube(mesh, 2, Vec3(0, 0, 0), 1);
                             geomtest::add_sphere(other, 8, 12, 0.4, Vec3(3, 0, 0));
                             // The shells never touch: the sphere's centre ends at least 3 - 0.7
                             // from the origin, so its surface stays 1.9 away, beyond the cube's
                             // far corner at about 1.73. Only the orientation is wrong.
                             move_rigidly(other, random, Vec3(0, 0.1 * seed, 0));
                             if (seed % 2) quillfab::flip_mesh(other);
                             else quillfab::flip_mesh(mesh);
                             mesh.add_mesh(other);
                         }});
        cases.push_back({"overlap_" + std::to_string(seed), [seed](TriMesh& mesh) {
                             rng random(200 + seed);
                             TriMesh other;
                             geomtest::add_sphere(mesh, 10, 16, 1.0);
                             if (seed % 2)
                                 add_welded_cube(other, 2, Vec3(-0.5, -0.5, -0.5), 1.2);
                             else
                                 geomtest::add_sphere(other, 9, 14, 0.8);
                             // The argument is evaluated before the call, so the shift direction
                             // is drawn ahead of the rotation axis. Centres 0.6 apart make the
                             // spheres of radius 1 and 0.8 cross.
                             move_rigidly(other, random, 0.6 * random_unit(random));
                             mesh.add_mesh(other);
                         }});
        cases.push_back({"duplicate_shell_" + std::to_string(seed), [seed](TriMesh& mesh) {
                             rng random(300 + seed);
                             geomtest::add_sphere(mesh, 8 + seed, 12, 1.0);
                             move_rigidly(mesh, random, Vec3());
                             TriMesh copy = mesh;
                             // exact copies, or copies off by a hair (near-duplicate faces)
                             if (seed % 2) move_rigidly(copy, random, Vec3(1e-9, 0, 0)), move_rigidly(copy, random, Vec3());
                             // Seeds 0 and 2 keep an exact copy, while 4 and 6 get only this
                             // noise. Odd seeds have already been turned by random angles, so
                             // their facets cross those of the original instead of lying on them.
                             if (seed >= 4) {
                                 std::uniform_real_distribution<double> hair(-1e-9, 1e-9);
                                 for (auto v : copy.vertices())
                                     copy.set_point(v, copy.point(v) + TriMesh::Point(hair(random), hair(random), hair(random)));
                             }
                             mesh.add_mesh(copy);
                         }});
        cases.push_back({"slivers_" + std::to_string(seed), [seed](TriMesh& mesh) {
                             rng random(400 + seed);
                             geomtest::add_sphere(mesh, 6 + seed, 40, 1.0);  // needles at the poles
                             roughen(mesh, random, 0.002 * (seed + 1));
                         }});
        cases.push_back({"fold_" + std::to_string(seed), [seed](TriMesh& mesh) {
                             add_welded_cube(mesh, 4, Vec3(0, 0, 0), 1);
                             // An inner vertex of the top face pushed in its plane across neighbours.
                             const double to = 0.5 + 0.05 * seed;
                             for (auto v : mesh.vertices()) {
                                 const TriMesh::Point p = mesh.point(v);
                                 // Exact comparison works because multiples of 0.25 have exact
                                 // binary values. Seed 0 moves the vertex onto its neighbour at x
                                 // = 0.5, and higher seeds push it past.
                                 if (p[2] == 1 && p[0] == 0.25 && p[1] == 0.5) mesh.set_point(v, TriMesh::Point(to, 0.5, 1));
                             }
                         }});
    }
    for (int i = 0; i < 4; ++i)
        cases.push_back({"seam_" + std::to_string(i), [i](TriMesh& mesh) { add_seamed_sphere(mesh, 8 + 2 * i, 11 + 3 * i); }});
    return cases;
}

class RepairCorpus : public testing::TestWithParam<corpus_case>
{};

TEST_P(RepairCorpus, EndsClosedOutwardAndFreeOfContacts)
{
    TriMesh mesh;
    GetParam().build(mesh);
    // Guards against a builder that produced nothing, which would say nothing about the repair.
    ASSERT_GT(mesh.n_faces(), 0u);
    const std::string out = repair(mesh);
    EXPECT_NE(std::string::npos, out.find("repair done.\n"));
    expect_printable(mesh);
}

INSTANTIATE_TEST_SUITE_P(Defects, RepairCorpus, testing::ValuesIn(defect_corpus()),
                         [](const testing::TestParamInfo<corpus_case>& info) { return info.param.name; });

}  // namespace

namespace {

// Two overlapping spheres: edges of each pass through faces of the other.
void add_overlapping_spheres(TriMesh& mesh)
{
    // The centres are about 0.73 apart, between the difference 0.2 and the sum 1.8 of the radii,
    // so the surfaces must cross.
    TriMesh other;
    geomtest::add_sphere(mesh, 10, 16, 1.0);
    geomtest::add_sphere(other, 9, 14, 0.8, Vec3(0.7, 0.2, 0.1));
    mesh.add_mesh(other);
}

TEST(RepairFinalFix, RunningOutOfRoundsIsAnErrorNotDone)
{
    TriMesh mesh;
    add_overlapping_spheres(mesh);
    const double u = 1e-6 * (mesh.bounding_box().max - mesh.bounding_box().min).length();
    testing::internal::CaptureStdout();
    try {
        quillfab::detail::final_fix(mesh, 1e-5, u, 0);
        // FAIL returns from the test at once, so the capture has to be closed first. The expected
        // path closes it after the catch block.
        testing::internal::GetCapturedStdout();
        FAIL() << "no error";
    } catch (const quillfab::repair_error& error) {
        EXPECT_EQ("mesh still has degeneracies or intersections after 0 rounds of fixing.", std::string(error.what()));
    }
    testing::internal::GetCapturedStdout();
}

TEST(RepairFinalFix, FixesWithinItsRounds)
{
    TriMesh mesh;
    add_overlapping_spheres(mesh);
    const double u = 1e-6 * (mesh.bounding_box().max - mesh.bounding_box().min).length();
    testing::internal::CaptureStdout();
    quillfab::detail::final_fix(mesh, 1e-5, u, quillfab::repair_final_rounds);
    const std::string out = testing::internal::GetCapturedStdout();
    // At least one round must have been reported, which shows that the input really needed fixing.
    EXPECT_LE(1u, count(out, "mesh still has degeneracies or intersections. Trying to fix...\n")) << out;
    expect_printable(mesh);
}

TEST(RepairMesh, OffsetOutAndBackKeepsASphere)
{
    TriMesh mesh;
    geomtest::add_sphere(mesh, 12, 24, 1.0);
    const double volume = mesh.volume();
    testing::internal::CaptureStdout();
    // Calls the repair directly because the helper passes 0 for the last argument. The volume
    // bound is 5 percent here, against 0.1 percent without the offset.
    quillfab::repair_mesh(mesh, 1e-6, 179, 1e-5, 0.01);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("repair done.\n")) << out;
    EXPECT_NEAR(volume, mesh.volume(), 0.05 * volume);
    expect_printable(mesh);
}

}  // namespace

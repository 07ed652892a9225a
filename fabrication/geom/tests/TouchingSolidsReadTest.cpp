// STL files of closed solids that touch, as CAD tools export them: boxes
// stacked, side by side, meeting along an edge. Read tolerantly (the call
// fabstyle and the print back end make), every facet of the file is kept
// and each solid comes out closed with its own volume; a box with a hole
// stays open.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "MeshIoTestUtil.h"
#include "fab/io/mesh_io.h"
#include "fab/io/stl.h"
#include "fab/styles/style_driver.h"
#include "quill/TriMesh.h"

namespace {

using Vec3 = quill::Vector<double, 3>;
using quillfab::triangle_t;
using Soup = std::vector<triangle_t<3>>;

class TouchingSolids : public iotest::ScratchDir
{
};

/// The 12 triangles of the box lo - hi, facing outward: per side the
/// corners a, b, c, d counter-clockwise seen from outside, cut into (a, b, c)
/// and (a, c, d). The sides in order: bottom, top, front (low y), back, left
/// (low x), right. Two boxes stacked cut the faces that touch along the same
/// diagonal, so those triangles reverse each other.
Soup box_soup(const Vec3& lo, const Vec3& hi)
{
    struct Side
    {
        Vec3 o, u, v;  // in the unit cube; u x v points out
    };
    static const Side sides[6] = {
        {Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(1, 0, 0)}, {Vec3(0, 0, 1), Vec3(1, 0, 0), Vec3(0, 1, 0)},
        {Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1)}, {Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(1, 0, 0)},
        {Vec3(0, 0, 0), Vec3(0, 0, 1), Vec3(0, 1, 0)}, {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)},
    };
    auto at = [&](const Side& s, int i, int j) {
        Vec3 p;
        for (int c = 0; c < 3; ++c) p[c] = s.o[c] + i * s.u[c] + j * s.v[c] == 0 ? lo[c] : hi[c];
        return p;
    };
    Soup soup;
    for (const Side& s : sides) {
        const Vec3 a = at(s, 0, 0), b = at(s, 1, 0), c = at(s, 1, 1), d = at(s, 0, 1);
        soup.push_back({a, b, c});
        soup.push_back({a, c, d});
    }
    return soup;
}

/// The box with side `side` cut along its other diagonal: (a, b, d), (b, c, d).
Soup cut_other_way(Soup box, int side)
{
    triangle_t<3>& t0 = box[size_t(2 * side)];
    triangle_t<3>& t1 = box[size_t(2 * side + 1)];
    const Vec3 a = t0.p0, b = t0.p1, c = t0.p2, d = t1.p2;
    t0 = {a, b, d};
    t1 = {b, c, d};
    return box;
}

Soup without(Soup soup, int triangle)
{
    soup.erase(soup.begin() + triangle);
    return soup;
}

Soup operator+(Soup a, const Soup& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Vec3 point_of(const quill::TriMesh& mesh, quill::TriMesh::VertexHandle v)
{
    const auto p = mesh.point(v);
    return Vec3(p[0], p[1], p[2]);
}

/// The mesh's shells (faces joined through shared vertices): the volumes of
/// the closed ones, sorted, and the number of open ones (with a boundary).
struct Shells
{
    std::vector<double> closed_volumes;
    size_t open = 0;
};

Shells shells_of(const quill::TriMesh& mesh)
{
    std::vector<int> parent(mesh.n_vertices());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int x) {
        while (parent[size_t(x)] != x) x = parent[size_t(x)] = parent[size_t(parent[size_t(x)])];
        return x;
    };
    for (auto f : mesh.faces()) {
        int first = -1;
        for (auto v : mesh.fv_range(f)) {
            if (first < 0) first = root(v.idx());
            else parent[size_t(root(v.idx()))] = first;
        }
    }
    std::map<int, double> volume;
    std::map<int, bool> open;
    for (auto f : mesh.faces()) {
        std::vector<Vec3> p;
        int corner = -1;
        for (auto v : mesh.fv_range(f)) {
            p.push_back(point_of(mesh, v));
            if (corner < 0) corner = v.idx();
        }
        const int shell = root(corner);
        volume[shell] += p[0].dot(p[1].cross(p[2])) / 6;
        open.emplace(shell, false);
    }
    for (auto e : mesh.edges())
        if (mesh.is_boundary(e)) open[root(mesh.to_vertex_handle(mesh.halfedge_handle(e, 0)).idx())] = true;
    Shells shells;
    for (const auto& s : volume) {
        if (open[s.first]) ++shells.open;
        else shells.closed_volumes.push_back(s.second);
    }
    std::sort(shells.closed_volumes.begin(), shells.closed_volumes.end());
    return shells;
}

quillfab::mesh_error_list read_tolerantly(quill::TriMesh& mesh, const std::string& file)
{
    return quillfab::safe_read_mesh(mesh, file, 1e-8, 1e-8, false, true, OpenMesh::IO::Options());
}

void ExpectVolumes(const std::vector<double>& expected, const std::vector<double>& actual, double relative)
{
    ASSERT_EQ(expected.size(), actual.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(expected[i], actual[i], relative * std::fabs(expected[i])) << "shell " << i;
}

const Vec3 kOrigin(0, 0, 0);
const Vec3 kTen(10, 10, 10);
const Vec3 kUp(0, 0, 10);

TEST_F(TouchingSolids, EveryFacetIsKeptAndEachSolidIsClosed)
{
    struct Case
    {
        const char* label;
        Soup soup;
        bool binary;
        size_t vertices;
        std::vector<double> closed_volumes;  ///< sorted
        size_t open_shells;
    };
    const Soup box = box_soup(kOrigin, kTen);
    const Soup on_top = box_soup(kUp, kTen + kUp);
    const Case cases[] = {
        {"two stacked boxes, ASCII", box + on_top, false, 16, {1000, 1000}, 0},
        {"two stacked boxes, binary", box + on_top, true, 16, {1000, 1000}, 0},
        {"two stacked boxes, the lower top cut along the other diagonal", cut_other_way(box, 1) + on_top, false,
         16, {1000, 1000}, 0},
        {"a box beside a box, sharing a face part-way (offset 5 mm)",
         box + box_soup(Vec3(10, 5, 0), Vec3(20, 15, 10)), true, 16, {1000, 1000}, 0},
        {"three boxes in an L, two of them meeting along an edge",
         box + box_soup(Vec3(10, 0, 0), Vec3(20, 10, 10)) + box_soup(Vec3(0, 10, 0), Vec3(10, 20, 10)), false, 24,
         {1000, 1000, 1000}, 0},
        {"two boxes meeting along an edge only", box + box_soup(kTen - kUp, Vec3(20, 20, 10)), false, 16,
         {1000, 1000}, 0},
        {"a single 12-triangle box", box, false, 8, {1000}, 0},
        {"a box with a hole", without(box, 3), false, 8, {}, 1},
        {"a closed box under a box with a hole", box + without(on_top, 3), true, 16, {1000}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string file = path("solids.stl");
        quillfab::write_stl(file, c.soup, c.binary);
        quill::TriMesh mesh;
        const quillfab::mesh_error_list errors = read_tolerantly(mesh, file);
        EXPECT_EQ(c.soup.size(), mesh.n_faces());
        EXPECT_EQ(c.vertices, mesh.n_vertices());
        EXPECT_TRUE(errors.empty()) << errors.size() << " defects, the first " << errors.front()->str();
        for (auto v : mesh.vertices()) EXPECT_TRUE(mesh.is_manifold(v)) << "vertex " << v.idx();
        const Shells shells = shells_of(mesh);
        EXPECT_EQ(c.open_shells, shells.open);
        ExpectVolumes(c.closed_volumes, shells.closed_volumes, 1e-12);
        const double total = std::accumulate(shells.closed_volumes.begin(), shells.closed_volumes.end(), 0.0);
        EXPECT_NEAR(std::accumulate(c.closed_volumes.begin(), c.closed_volumes.end(), 0.0), total, 1e-9);
    }
}

TEST_F(TouchingSolids, FabstyleTakesStackedBoxesAsClosedSolids)
{
    ASSERT_EQ(0, ::mkdir(path("out").c_str(), 0755));
    const Soup box = box_soup(kOrigin, kTen);
    const Soup on_top = box_soup(kUp, kTen + kUp);
    quillfab::write_stl(path("tall.stl"), box_soup(kOrigin, Vec3(10, 10, 20)), false);
    // The lattice's nodes kept off the boxes' faces and diagonals.
    const std::vector<std::string> settings = {"size=3", "base_plane_point=0.7,0.3,0.5", "format=none"};
    auto run = [&](const std::string& file, std::string& errors) {
        std::vector<std::string> args = {"crystal", path(file), path("out")};
        args.insert(args.end(), settings.begin(), settings.end());
        std::ostringstream err;
        testing::internal::CaptureStdout();
        const int status = quillfab::run_style_driver(args, err);
        const std::string output = testing::internal::GetCapturedStdout();
        errors = err.str();
        EXPECT_EQ(0, status) << output << errors;
        return output;
    };
    std::string errors;
    const std::string tall = run("tall.stl", errors);
    ASSERT_EQ(0u, tall.find("crystal: ")) << tall;

    const struct
    {
        const char* label;
        Soup soup;
        bool binary;
        bool like_tall;  ///< the same nodes as the one tall box
    } cases[] = {
        {"two stacked boxes, ASCII", box + on_top, false, true},
        {"two stacked boxes, binary", box + on_top, true, true},
        {"three boxes in an L", box + box_soup(Vec3(10, 0, 0), Vec3(20, 10, 10)) +
                                    box_soup(Vec3(0, 10, 0), Vec3(10, 20, 10)),
         false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        quillfab::write_stl(path("solids.stl"), c.soup, c.binary);
        const std::string output = run("solids.stl", errors);
        EXPECT_EQ(std::string::npos, errors.find("the mesh is open")) << errors;
        EXPECT_EQ(std::string::npos, errors.find("inside out")) << errors;
        EXPECT_EQ(std::string::npos, output.find("non-manifold")) << output;
        if (c.like_tall) EXPECT_EQ(tall, output);
        else EXPECT_EQ(0u, output.find("crystal: ")) << output;
    }
}

/// Boxes of 5, 10 or 15 mm a side touching at faces in a stack or a row
/// (each overlapping the one before across some of its face), some of them
/// turned as a whole by a random rotation. Turned ones are written as ASCII
/// (17 digits), the others as binary or ASCII.
struct Assembly
{
    Soup soup;
    std::vector<double> volumes;  ///< sorted
    bool binary = false;
    std::string text;             ///< the boxes, for messages
};

Assembly random_assembly(unsigned seed)
{
    std::mt19937 random(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
    const double mm = 5;
    const int count = pick(2, 5);
    const int axis = pick(0, 2);
    Assembly a;
    std::ostringstream text;
    std::array<int, 3> lo{0, 0, 0}, size{0, 0, 0};
    for (int i = 0; i < count; ++i) {
        std::array<int, 3> s;
        for (int& k : s) k = pick(1, 3);
        // Across the stack a box lines up with the one before (half of the
        // time, so that faces and edges are shared) or is offset from it.
        if (i > 0)
            for (size_t k = 0; k < 3; ++k) {
                if (int(k) == axis) lo[k] += size[k];
                else if (pick(0, 1) == 0) s[k] = size[k];
                else lo[k] += pick(1 - s[k], size[k] - 1);
            }
        size = s;
        const Vec3 low(lo[0] * mm, lo[1] * mm, lo[2] * mm);
        const Vec3 high((lo[0] + s[0]) * mm, (lo[1] + s[1]) * mm, (lo[2] + s[2]) * mm);
        a.soup = a.soup + box_soup(low, high);
        a.volumes.push_back(s[0] * s[1] * s[2] * mm * mm * mm);
        text << "[" << low << " - " << high << "] ";
    }
    std::sort(a.volumes.begin(), a.volumes.end());
    if (pick(0, 2) == 0) {
        std::normal_distribution<double> normal;
        double q[4];
        for (double& x : q) x = normal(random);
        const double n = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
        const double w = q[0] / n, x = q[1] / n, y = q[2] / n, z = q[3] / n;
        const double r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                                {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                                {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
        for (triangle_t<3>& t : a.soup)
            for (Vec3* p : {&t.p0, &t.p1, &t.p2}) {
                const Vec3 o = *p;
                for (int i = 0; i < 3; ++i) (*p)[i] = r[i][0] * o[0] + r[i][1] * o[1] + r[i][2] * o[2];
            }
        text << "turned by (" << w << ", " << x << ", " << y << ", " << z << ")";
    } else {
        a.binary = pick(0, 1) == 1;
    }
    a.text = text.str();
    return a;
}

TEST_F(TouchingSolids, RandomTouchingBoxesComeBackClosedWithTheirVolumes)
{
    // Seeds that once failed stay here, checked before the others.
    std::vector<unsigned> seeds = {};
    for (unsigned seed = 1; seed <= 300; ++seed) seeds.push_back(seed);
    for (unsigned seed : seeds) {
        const Assembly a = random_assembly(seed);
        SCOPED_TRACE("seed " + std::to_string(seed) + ": " + a.text + (a.binary ? " binary" : " ASCII"));
        const std::string file = path("random.stl");
        quillfab::write_stl(file, a.soup, a.binary);
        quill::TriMesh mesh;
        read_tolerantly(mesh, file);
        EXPECT_EQ(a.soup.size(), mesh.n_faces());
        EXPECT_EQ(8 * a.volumes.size(), mesh.n_vertices());
        const Shells shells = shells_of(mesh);
        EXPECT_EQ(0u, shells.open);
        ExpectVolumes(a.volumes, shells.closed_volumes, 1e-6);
        const double expected = std::accumulate(a.volumes.begin(), a.volumes.end(), 0.0);
        const double total = std::accumulate(shells.closed_volumes.begin(), shells.closed_volumes.end(), 0.0);
        EXPECT_NEAR(expected, total, 1e-6 * expected);
        if (HasFailure()) break;
    }
}

}  // namespace

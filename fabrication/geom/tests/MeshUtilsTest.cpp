// The mesh utilities: orientation, components, volume, cube, mirror, jitter,
// face extraction, fans, corner circumradius, Catmull-Rom sampling, printing.

#include <gtest/gtest.h>

#include <boost/random/mersenne_twister.hpp>

#include <cmath>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "MeshTestUtil.h"
#include "fab/basics/bounding_box.h"
#include "fab/mesh/mesh_utils.h"

namespace {

using namespace quillfab;
using geomtest::Vec3;
using quill::TriMesh;
using FH = OpenMesh::FaceHandle;
using VH = OpenMesh::VertexHandle;
using HH = OpenMesh::HalfedgeHandle;
using Vec2 = quill::Vector<double, 2>;

TEST(MeshUtils, UnitCubeHasVolumeOneAndAreaSix)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    EXPECT_EQ(8u, mesh.n_vertices());
    EXPECT_EQ(12u, mesh.n_faces());
    // Starts at an impossible area, so a call that never writes it fails the check.
    double area = -1;
    EXPECT_NEAR(1.0, measure_volume(mesh, &area), 1e-12);
    EXPECT_NEAR(6.0, area, 1e-12);
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    EXPECT_FALSE(mesh.has_boundary());
}

TEST(MeshUtils, CubeCornersFollowTheirIndexBitsAndTakeTheColour)
{
    TriMesh mesh;
    // The mesh stores vertex colours only once they are requested, so this has to come before the
    // cube is made and its colours are read.
    mesh.request_vertex_colors();
    const quill::OVec<unsigned char, 4> color(1, 2, 3, 4);
    make_cube(mesh, Vec3(1, 2, 3), Vec3(2, 4, 6), color);
    // Centre (1, 2, 3) with edges (2, 4, 6) spans 0 to 2, 0 to 4 and 0 to 6. Vertex 5 has bits 0
    // and 2 set and so lies at (2, 0, 6).
    for (int k = 0; k < 8; ++k) {
        const auto p = mesh.point(VH(k));
        EXPECT_EQ((k & 1) ? 2.0 : 0.0, p[0]) << k;
        EXPECT_EQ((k & 2) ? 4.0 : 0.0, p[1]) << k;
        EXPECT_EQ((k & 4) ? 6.0 : 0.0, p[2]) << k;
        EXPECT_TRUE(color == mesh.color(VH(k)));
    }
    EXPECT_NEAR(48.0, measure_volume(mesh), 1e-12);
}

TEST(MeshUtils, EmptyMeshHasNoVolumeAndNoComponents)
{
    TriMesh mesh;
    // A nonzero start shows that the area is really set to zero for an empty mesh.
    double area = 5;
    EXPECT_EQ(0.0, measure_volume(mesh, &area));
    EXPECT_EQ(0.0, area);
    EXPECT_TRUE(get_connected_components(mesh).empty());
    EXPECT_EQ(0.0, measure_volume(mesh, FaceList{}, nullptr));
}

TEST(MeshUtils, VolumeDoesNotDependOnWhereTheShellLies)
{
    TriMesh mesh;
    // Doubles near 3e6 are about 5e-10 apart, so the tolerance is looser than the 1e-12 used near
    // the origin.
    geomtest::add_cube(mesh, Vec3(1e6, -2e6, 3e6), 2);
    EXPECT_NEAR(8.0, measure_volume(mesh), 1e-6);
}

TEST(MeshUtils, FlippingNegatesVolumeAndTwiceRestoresEveryLink)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    // The link list compares next, prev, vertex and face of each halfedge, which is stricter than
    // comparing volumes: two flips have to give back the same handles, not just an equivalent
    // mesh.
    const auto before = geomtest::links(mesh);
    flip_mesh(mesh);
    EXPECT_NEAR(-1.0, measure_volume(mesh), 1e-12);
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    // Guards against a flip that leaves the links alone, which would pass the final comparison
    // trivially.
    EXPECT_NE(before, geomtest::links(mesh));
    flip_mesh(mesh);
    EXPECT_EQ(before, geomtest::links(mesh));
}

TEST(MeshUtils, FlippingAnOpenMeshKeepsItsBoundaryConsistent)
{
    TriMesh mesh;
    geomtest::add_open_grid(mesh, 3);
    const auto before = geomtest::links(mesh);
    flip_mesh(mesh);
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    // An open grid encloses no volume, so the normals show the flip: they pointed to +z when the
    // grid was built.
    for (FH f : mesh.faces()) EXPECT_NEAR(-1.0, mesh.calc_face_normal(f)[2], 1e-12) << f.idx();
    EXPECT_EQ(mesh.n_vertices(), 16u);
    flip_mesh(mesh);
    EXPECT_EQ(before, geomtest::links(mesh));
}

TEST(MeshUtils, FlippingAFaceSetTurnsOnlyThatComponent)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    geomtest::add_cube(mesh, Vec3(5, 0, 0), 2);
    // Components come in order of their lowest face, so index 1 is the second cube, with edge 2
    // and volume 8.
    auto components = get_connected_components(mesh);
    ASSERT_EQ(2u, components.size());
    flip_mesh(mesh, components[1]);
    // The faces of the other cube keep their winding, so the whole mesh has to stay consistent
    // with one component turned and one not.
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
    EXPECT_NEAR(1.0, measure_volume(mesh, components[0]), 1e-12);
    EXPECT_NEAR(-8.0, measure_volume(mesh, components[1]), 1e-12);
    flip_mesh(mesh, components[1]);
    EXPECT_NEAR(8.0, measure_volume(mesh, components[1]), 1e-12);
}

TEST(MeshUtils, MirroringKeepsTheVolumeAndReflectsPositions)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(1, 0, 0), 1);
    mirror(mesh, plane_t{Vec3(0, 0, 0), Vec3(1, 0, 0)});
    // Reflecting the points alone would turn the cube inside out and give -1. A positive volume
    // shows that mirror also reverses the faces.
    EXPECT_NEAR(1.0, measure_volume(mesh), 1e-12);
    const auto box = bounding_box(mesh);
    // The cube spans 1 to 2 in x, which the plane x = 0 maps to -2 to -1.
    EXPECT_EQ(-2.0, box.min[0]);
    EXPECT_EQ(-1.0, box.max[0]);
    EXPECT_EQ("", geomtest::connectivity_fault(mesh));
}

TEST(MeshUtils, ComponentsComeInOrderOfTheirLowestFace)
{
    // Two tetrahedra whose faces are added alternately, the second one's first.
    TriMesh mesh;
    geomtest::add_interleaved_tetrahedra(mesh);
    const auto components = get_connected_components(mesh);
    ASSERT_EQ(2u, components.size());
    // Comparing whole lists also fixes the order inside a component: ascending face handles,
    // although the two shells alternate in the mesh.
    EXPECT_EQ((FaceList{FH(0), FH(2), FH(4), FH(6)}), components[0]);
    EXPECT_EQ((FaceList{FH(1), FH(3), FH(5), FH(7)}), components[1]);
}

TEST(MeshUtils, DeletedFacesAreLabelledButNotListed)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    geomtest::add_cube(mesh, Vec3(5, 0, 0), 1);
    // Deletion only marks the face, so later handles stay put and the second cube still begins at
    // face 12. The false keeps vertices that would be left isolated.
    mesh.delete_face(FH(3), false);
    // Its neighbours no longer reach the deleted face, which makes a component
    // of its own, listed empty.
    const auto components = get_connected_components(mesh);
    // The lowest faces of the three components are 0, 3 and 12, which puts the empty one in the
    // middle.
    ASSERT_EQ(3u, components.size());
    EXPECT_EQ(11u, components[0].size());
    EXPECT_TRUE(components[1].empty());
    EXPECT_EQ(12u, components[2].size());
    EXPECT_EQ(FH(12), components[2].front());
}

TEST(MeshUtils, ExtractedFacesKeepOrientationAndNumberVerticesByFirstUse)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    // Deliberately not in ascending order, so the test can tell the order of the request from the
    // order in the mesh.
    const FaceList faces{FH(7), FH(2), FH(3)};
    TriMesh::VertexMap map;
    // A cube has no vertex 100, so a leftover entry would make the map one too large below.
    map.emplace(VH(100), VH(100));  // cleared first
    quill::Ref<TriMesh> part = mesh.extract_faces(faces, map);
    ASSERT_EQ(3u, part->n_faces());

    std::vector<VH> first_use;
    // Rebuilds the expected numbering by walking each requested face from its own halfedge and
    // noting a vertex the first time it is reached.
    for (FH f : faces) {
        HH h = mesh.halfedge_handle(f);
        for (int i = 0; i < 3; ++i, h = mesh.next_halfedge_handle(h)) {
            VH v = mesh.to_vertex_handle(h);
            if (std::find(first_use.begin(), first_use.end(), v) == first_use.end()) first_use.push_back(v);
        }
    }
    ASSERT_EQ(first_use.size(), part->n_vertices());
    ASSERT_EQ(first_use.size(), map.size());
    for (size_t i = 0; i < first_use.size(); ++i) {
        EXPECT_EQ(VH(static_cast<int>(i)), map.at(first_use[i]));
        EXPECT_EQ(mesh.point(first_use[i]), part->point(VH(static_cast<int>(i))));
    }
    for (size_t i = 0; i < faces.size(); ++i) {
        // Face i of the part has to match faces[i]. The normals have unit length, so a dot product
        // of 1 means the same direction and -1 would mean reversed winding.
        const auto n0 = mesh.calc_face_normal(faces[i]);
        const auto n1 = part->calc_face_normal(FH(static_cast<int>(i)));
        EXPECT_NEAR(1.0, OpenMesh::dot(n0, n1), 1e-12) << i;
    }
    // The overload without a map. Extracting all of a closed component has to give a closed,
    // outward-facing cube again.
    quill::Ref<TriMesh> whole = mesh.extract_faces(get_connected_components(mesh)[0]);
    EXPECT_NEAR(1.0, measure_volume(*whole), 1e-12);
}

TEST(MeshUtils, VertexFansGroupFacesBetweenBoundaryGaps)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    const VH isolated = mesh.add_vertex(TriMesh::Point(9, 9, 9));
    EXPECT_TRUE(vertex_fans(mesh, isolated).empty());

    const auto interior = vertex_fans(mesh, VH(0));
    ASSERT_EQ(1u, interior.size());
    // On a closed surface a vertex has as many faces as edges, so the single fan has to hold
    // valence faces.
    EXPECT_EQ(mesh.valence(VH(0)), interior[0].size());

    // Two fans of two faces each meeting at vertex 0 (a bow tie).
    TriMesh bowtie;
    geomtest::add_bowtie(bowtie);
    // The gaps on either side of vertex 0 separate its four faces into two pairs.
    const auto fans = vertex_fans(bowtie, VH(0));
    ASSERT_EQ(2u, fans.size());
    EXPECT_EQ(2u, fans[0].size());
    EXPECT_EQ(2u, fans[1].size());
}

TEST(MeshUtils, VertexFansWithCutsSplitAtCutEdgesAndJoinAcrossTheStart)
{
    TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    const VH v(0);
    std::vector<int> edges;
    for (HH h : mesh.voh_range(v)) edges.push_back(mesh.edge_handle(h).idx());
    // The cases below use edge positions up to 3, so fewer than four edges would index past the
    // end.
    ASSERT_GE(edges.size(), 4u);
    const size_t valence = mesh.valence(v);

    struct Case
    {
        std::vector<int> cut_positions;
        size_t groups;
    };
    // Around a closed vertex one cut still leaves a single group, since its faces connect the
    // other way round; from two cuts on there are as many groups as cuts. With cuts at 1 and 3 the
    // walk starts inside a group, whose two ends have to be joined, or three groups would come
    // out.
    for (const Case& c : std::vector<Case>{{{}, 1}, {{0}, 1}, {{1}, 1}, {{0, 2}, 2}, {{1, 3}, 2}, {{0, 1, 2}, 3}}) {
        boost::unordered_set<int> cuts;
        for (int i : c.cut_positions) cuts.insert(edges[i]);
        const auto fans = vertex_fans_cut(mesh, v, cuts);
        ASSERT_EQ(c.groups, fans.size()) << c.cut_positions.size();
        size_t total = 0;
        for (const auto& fan : fans) {
            EXPECT_FALSE(fan.empty());
            total += fan.size();
        }
        // Together with the group count this shows that no face is lost or counted twice when the
        // ends are joined.
        EXPECT_EQ(valence, total);
    }
}

TEST(MeshUtils, AddFanCountsTrianglesOrWarnsOnANonManifoldFace)
{
    struct Case
    {
        bool closed;
        int expected;
    };
    // An open fan over 5 points has 4 triangles; closing it adds the one from the last point back
    // to the first.
    for (const Case& c : {Case{false, 4}, Case{true, 5}}) {
        TriMesh mesh;
        std::vector<VH> polygon;
        for (int i = 0; i < 5; ++i) {
            const double a = 2 * M_PI * i / 5;
            polygon.push_back(mesh.add_vertex(TriMesh::Point(std::cos(a), std::sin(a), 0)));
        }
        const VH centre = mesh.add_vertex(TriMesh::Point(0, 0, 0));
        EXPECT_EQ(c.expected, add_fan(mesh, polygon, centre, c.closed));
        EXPECT_EQ(static_cast<size_t>(c.expected), mesh.n_faces());
        // Each triangle has two sides of length 1 at 72 degrees, so its area is sin(72 degrees) /
        // 2, about 0.476: 1.902 for four and 2.378 for five.
        EXPECT_NEAR(c.closed ? 5 * std::sin(2 * M_PI / 5) / 2 : 4 * std::sin(2 * M_PI / 5) / 2, mesh.area(), 1e-12);
    }

    TriMesh mesh;
    std::vector<VH> polygon;
    for (int i = 0; i < 3; ++i) polygon.push_back(mesh.add_vertex(TriMesh::Point(i, i * i, 0)));
    const VH centre = mesh.add_vertex(TriMesh::Point(0, 1, 0));
    ASSERT_EQ(2, add_fan(mesh, polygon, centre, false));
    // The same fan again would double every edge: the first triangle fails.
    testing::internal::CaptureStderr();
    // The capture has to start before this call and is ended by GetCapturedStderr, so that the
    // warning can be read.
    EXPECT_EQ(-1, add_fan(mesh, polygon, centre, false));
    const std::string err = testing::internal::GetCapturedStderr();
    // The indices are the centre, 3, followed by the first two polygon vertices. A search rather
    // than an equality lets other output surround the warning.
    EXPECT_NE(std::string::npos, err.find("WARNING: tried inserting a non-manifold face: 3, 0, 1\n")) << err;
    // The rejected fan leaves the face count as it was.
    EXPECT_EQ(2u, mesh.n_faces());
}

TEST(MeshUtils, CornerCircumradius)
{
    double angle = 0;
    // Right angle at a: the circumradius is half the hypotenuse b-c.
    EXPECT_NEAR(std::sqrt(2.0) / 2, corner_circumradius(Vec3(0, 1, 0), Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), angle),
                1e-12);
    // The angle is signed about the normal: going from the first point to the last around the
    // corner is clockwise seen from +z, hence negative. Swapping the two points below changes the
    // sign.
    EXPECT_NEAR(-M_PI / 2, angle, 1e-12);
    corner_circumradius(Vec3(1, 0, 0), Vec3(0, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), angle);
    EXPECT_NEAR(M_PI / 2, angle, 1e-12);
    // Equilateral triangle of side 1: R = 1/sqrt(3).
    EXPECT_NEAR(1 / std::sqrt(3.0),
                corner_circumradius(Vec3(0.5, std::sqrt(3.0) / 2, 0), Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 0, 1), angle),
                1e-12);
    // A straight corner.
    EXPECT_EQ(1e10, corner_circumradius(Vec3(-1, 0, 0), Vec3(0, 0, 0), Vec3(2, 0, 0), Vec3(0, 0, 1), angle));
    // The sine vanishes at a straight corner, where the radius has no finite value; the function
    // reports 1e10 and an angle of exactly pi.
    EXPECT_EQ(M_PI, angle);
}

TEST(MeshUtils, CatmullRomSamplingRunsFromTheSecondToTheThirdPoint)
{
    const std::vector<Vec2> points{Vec2(0, 0), Vec2(1, 0), Vec2(2, 1), Vec2(3, 3)};
    // At t = 0.5 the weights are (-1, 9, 9, -1) / 16, so x = (9 + 18 - 3) / 16 = 1.5 and y = (9 -
    // 3) / 16 = 0.375.
    const Vec2 mid = catmull_rom_point(points[0], points[1], points[2], points[3], 0.5);
    EXPECT_NEAR(1.5, mid[0], 1e-12);
    EXPECT_NEAR(0.375, mid[1], 1e-12);

    struct Case
    {
        int count;
        size_t size;
    };
    // The count is the number of samples between the two end points, so 3 gives 5. Negative counts
    // leave only the start point, however far below zero they are.
    for (const Case& c : {Case{-3, 1}, Case{-1, 1}, Case{0, 2}, Case{3, 5}}) {
        const auto samples = sample_catmull_rom(points, c.count, 0, 1, 2, 3);
        ASSERT_EQ(c.size, samples.size()) << c.count;
        EXPECT_EQ(points[1], samples.front());
        // The last sample is compared with a tolerance, while the first has to equal its point
        // exactly.
        if (c.size > 1) geomtest::ExpectNear(points[2], samples.back());
    }
    // With four points the valid indices are 0 to 3. Each case puts one bad index in a different
    // place: just past the end, negative, and far past the end.
    for (const auto& bad : std::vector<std::vector<int>>{{4, 1, 2, 3}, {0, -1, 2, 3}, {0, 1, 2, 7}}) {
        try {
            sample_catmull_rom(points, 2, bad[0], bad[1], bad[2], bad[3]);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ("invalid vector<T> subscript", e.what());
        }
    }
}

TEST(MeshUtils, ListsOfDoublesPrintInBrackets)
{
    struct Case
    {
        std::vector<double> values;
        const char* text;
    };
    // Covers the separator between values, an empty list, and a single value without a separator.
    // Whole numbers print without a decimal point.
    for (const Case& c : {Case{{0.5, 1, 2}, "[0.5, 1, 2]"}, Case{{}, "[]"}, Case{{-3.25}, "[-3.25]"}}) {
        std::ostringstream out;
        out << c.values;
        EXPECT_EQ(c.text, out.str());
    }
}

TEST(MeshUtils, JitterDrawsOneOutputPerComponentWithinTheRadius)
{
    boost::random::mt19937 random;  // seed 5489
    // A second generator with the same default seed replays the raw outputs, so the test can
    // predict each jitter.
    boost::random::mt19937 raw;
    const double r = 0.25;
    for (int round = 0; round < 200; ++round) {
        const Vec3 p(1, 2, 3);
        const Vec3 q = jitter_position<3>(p, r, random);
        EXPECT_LE((q - p).length(), r);
        // The accepted offset is the last draw of three outputs u -> u 2^-32 2r - r.
        Vec3 d;
        // Draws outside the ball are thrown away and all three components drawn again. For r =
        // 0.25 an output of 2^31 maps to 0.5 * 0.5 - 0.25 = 0. Both generators carry on across
        // rounds, so a single extra or missing draw in jitter_position would upset every later
        // round.
        do {
            for (int i = 0; i < 3; ++i) d[i] = raw() * std::ldexp(1.0, -32) * 2 * r - r;
        } while (d.length() > r);
        geomtest::ExpectNear(p + d, q, 1e-15);
    }
    const quill::Vector<double, 2> p2(5, 5);
    // The other dimensions are checked only against the radius, since raw is not advanced for
    // them.
    EXPECT_LE((jitter_position<2>(p2, 1, random) - p2).length(), 1);
    const quill::Vector<double, 4> p4(1, 1, 1, 1);
    EXPECT_LE((jitter_position<4>(p4, 1e-3, random) - p4).length(), 1e-3);
}

TEST(MeshUtils, JitterWithoutAPositiveRadiusLeavesThePositionAndDrawsNothing)
{
    // NaN and infinity are included because neither is caught by a plain test for r <= 0, and
    // scaling draws by them gives no usable offset.
    for (double r : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        boost::random::mt19937 random;
        const boost::random::mt19937 untouched;
        EXPECT_EQ(Vec3(1, 2, 3), jitter_position<3>(Vec3(1, 2, 3), r, random)) << r;
        // Equal generator states mean that no number was drawn, so a disabled jitter does not
        // shift the random sequence of later code.
        EXPECT_TRUE(random == untouched) << r;
    }
}

}  // namespace

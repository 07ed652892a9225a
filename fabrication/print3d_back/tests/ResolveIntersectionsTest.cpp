// Separating overlapping bodies: coarse CAD cubes side by side and
// overlapping, a cube with a stray speck, spheres of a few thousand faces
// overlapping, and a cube sunk into a sphere. The pieces must not overlap,
// must fill the union, and must carry their source's material.

#include "quill/TriMesh.h"
#include "quill/Debug.h"
#include "quill/bridge/MeshProcessing.h"
#include "quill/model/Print3dObject.h"
#include "quill/repair/ResolveIntersections.h"
#include "quill/Shapes.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <exception>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace {

using print3dtest::add_box;
using quill::make_ref;
using quill::Print3dObject;
using quill::Ref;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;
using Meshes = std::vector<Ref<const TriMesh>>;

Ref<TriMesh> box(const V3& lo, const V3& hi)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    add_box(*mesh, lo, hi);
    return mesh;
}

/// A closed washer on the plane z = c[2]: radii r_in and r_out, height h,
/// `segments` around, as a CAD program exports a turned part (long thin
/// triangles on the walls).
Ref<TriMesh> washer(const V3& c, double r_in, double r_out, double h, int segments)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    std::vector<std::array<TriMesh::VertexHandle, 4>> ring(static_cast<size_t>(segments));
    for (size_t j = 0; j < ring.size(); ++j) {
        const double a = 2 * M_PI * static_cast<double>(j) / segments;
        const double x = std::cos(a), y = std::sin(a);
        ring[j][0] = mesh->add_vertex(TriMesh::Point(c[0] + r_out * x, c[1] + r_out * y, c[2]));
        ring[j][1] = mesh->add_vertex(TriMesh::Point(c[0] + r_out * x, c[1] + r_out * y, c[2] + h));
        ring[j][2] = mesh->add_vertex(TriMesh::Point(c[0] + r_in * x, c[1] + r_in * y, c[2] + h));
        ring[j][3] = mesh->add_vertex(TriMesh::Point(c[0] + r_in * x, c[1] + r_in * y, c[2]));
    }
    for (size_t j = 0; j < ring.size(); ++j) {
        const size_t k = (j + 1) % ring.size();
        for (size_t q = 0; q < 4; ++q) {
            const size_t r = (q + 1) % 4;
            mesh->add_face(ring[j][q], ring[k][q], ring[k][r]);
            mesh->add_face(ring[j][q], ring[k][r], ring[j][r]);
        }
    }
    return mesh;
}

/// Winding number of the closed mesh around p: 1 inside, 0 outside.
double winding(const TriMesh& mesh, const V3& p)
{
    double total = 0;
    for (const auto& t : mesh.elements()) {
        const V3 a = mesh.X()[t[0]] - p, b = mesh.X()[t[1]] - p, c = mesh.X()[t[2]] - p;
        const double la = a.length(), lb = b.length(), lc = c.length();
        const double det = a.dot(b.cross(c));
        const double den = la * lb * lc + a.dot(b) * lc + b.dot(c) * la + c.dot(a) * lb;
        total += 2 * std::atan2(det, den);
    }
    return total / (4 * M_PI);
}

bool inside(const TriMesh& mesh, const V3& p) { return winding(mesh, p) > 0.5; }

/// Keeps what the code under test writes to standard output while it lives.
struct QuietStdout
{
    QuietStdout() { testing::internal::CaptureStdout(); }
    /// Left by an exception: what was written goes to standard error.
    ~QuietStdout()
    {
        const std::string written = text();
        if (std::uncaught_exceptions() > 0) std::cerr << written;
    }
    std::string text()
    {
        if (!m_open) return m_text;
        m_open = false;
        return m_text = testing::internal::GetCapturedStdout();
    }

private:
    bool m_open = true;
    std::string m_text;
};

/// The pieces, with the standard output they wrote.
std::vector<Ref<TriMesh>> resolve(const Meshes& meshes, double spacing, double fraction, std::string* out = nullptr)
{
    const Ref<TriMesh> outer = quill::csg_union(meshes);
    QuietStdout quiet;
    const auto pieces = quill::resolve_intersections(outer, meshes, 0.0, spacing, 1e-3, fraction);
    if (out) *out = quiet.text();
    return pieces;
}

TEST(ResolveIntersections, DisjointCubesKeepTheirShapesAndComeBackLastFirst)
{
    const Meshes cubes = {box(V3(0, 0, 0), V3(2, 2, 2)), box(V3(4, 0, 0), V3(5, 1, 3))};
    std::string out;
    const auto pieces = resolve(cubes, 0.2, 1e-6, &out);
    ASSERT_EQ(pieces.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        const auto want = cubes[1 - k]->bounding_box(), got = pieces[k]->bounding_box();
        EXPECT_LT((want.min - got.min).length(), 1e-9) << k;
        EXPECT_LT((want.max - got.max).length(), 1e-9) << k;
        EXPECT_NEAR(pieces[k]->volume(), cubes[1 - k]->volume(), 1e-9) << k;
        EXPECT_FALSE(pieces[k]->has_boundary()) << k;
    }
    EXPECT_NEAR((pieces[0]->volume() + pieces[1]->volume()) / 11.0, 1.0, 1e-4);
    EXPECT_EQ(out, "made new volume, total volume now 3\nmade new volume, total volume now 11\n");
}

TEST(ResolveIntersections, EqualCubesSplitHalfwayAndTheFirstKeepsTies)
{
    // The overlap [1, 2] x [0, 2]^2: the second cube takes the points past
    // x = 1.5 that lie deeper in it than in the first, that is those farther
    // from the shared sides than from x = 2: 4 (1 - 0.125) / 3 of it.
    const Meshes cubes = {box(V3(0, 0, 0), V3(2, 2, 2)), box(V3(1, 0, 0), V3(3, 2, 2))};
    // The bands (2.3 + 2 cells) reach the middle of the overlap.
    const auto pieces = resolve(cubes, 0.2, 1e-6);
    ASSERT_EQ(pieces.size(), 2u);
    const TriMesh& second = *pieces[0];
    const TriMesh& first = *pieces[1];
    EXPECT_NEAR(second.bounding_box().max[0], 3, 1e-9);
    EXPECT_NEAR(first.bounding_box().min[0], 0, 1e-9);
    // Within about a cell along the parting surface.
    EXPECT_NEAR(second.volume(), 4 + 3.5 / 3, 0.3);
    EXPECT_NEAR(first.volume(), 8 - 3.5 / 3, 0.3);
    EXPECT_NEAR(second.volume() + first.volume(), 12, 12e-4);
    // Either side of the mid-plane, away from the other sides, and in the
    // middle of the first cube, deeper in it than its band reaches.
    EXPECT_TRUE(inside(first, V3(1.35, 1, 1)));
    EXPECT_TRUE(inside(second, V3(1.65, 1, 1)));
    EXPECT_FALSE(inside(second, V3(1.35, 1, 1)));
    EXPECT_TRUE(inside(first, V3(1.1, 1, 1)));
    EXPECT_FALSE(inside(second, V3(1.1, 1, 1)));
    // Past the mid-plane but as deep in both cubes (nearest a shared side).
    EXPECT_TRUE(inside(first, V3(1.8, 1, 0.1)));
    EXPECT_FALSE(inside(second, V3(1.8, 1, 0.1)));
}

TEST(ResolveIntersections, ASpacingThatIsNotPositiveFails)
{
    const Meshes cubes = {box(V3(0, 0, 0), V3(2, 2, 2)), box(V3(1, 0, 0), V3(3, 2, 2))};
    for (const double spacing : {0.0, -0.1, std::numeric_limits<double>::quiet_NaN()}) {
        try {
            resolve(cubes, spacing, 1e-6);
            ADD_FAILURE() << spacing;
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ(e.condition(), "spacing > 0");
            EXPECT_EQ(e.function(), "quill::resolve_intersections");
        }
    }
}

TEST(ResolveIntersections, FewerThanTwoGiveTheUnionBackAndObjectsUnchanged)
{
    const Ref<TriMesh> cube = box(V3(0, 0, 0), V3(1, 1, 1));
    const auto one = quill::resolve_intersections(cube, {cube}, 0, 0, 1e-3, 1e-6);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_NE(one[0].get(), cube.get());
    EXPECT_EQ(one[0]->n_faces(), 12u);
    EXPECT_EQ(quill::resolve_intersections(cube, {}, 0, 0.1, 1e-3, 1e-6).size(), 1u);

    const auto object = make_ref<Print3dObject>(Ref<const TriMesh>(cube), false);
    const auto objects = quill::resolve_intersections({object}, 0, 1e-3, 1e-6);
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0].get(), object.get());
}

TEST(ResolveIntersections, SmallIslandsAndPiecesAreDropped)
{
    // The second body carries a speck of 1e-3 beside it; the third is a speck
    // of its own. At a fraction of 2e-3 / 9.002 both go, the rest stays.
    const Ref<TriMesh> speckled = box(V3(4, 0, 0), V3(5, 1, 1));
    add_box(*speckled, V3(7, 0, 0), V3(7.1, 1, 0.01));
    const Meshes meshes = {box(V3(0, 0, 0), V3(2, 2, 2)), speckled, box(V3(0, 4, 0), V3(0.1, 4.1, 0.1))};
    const auto pieces = resolve(meshes, 0.1, 2e-3 / 9.002);
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_NEAR(pieces[0]->volume(), 1, 1e-9);
    EXPECT_EQ(pieces[0]->n_faces(), 12u);
    EXPECT_NEAR(pieces[1]->volume(), 8, 1e-9);

    // With no fraction everything is kept.
    EXPECT_EQ(resolve(meshes, 0.1, 0).size(), 3u);
}

TEST(ResolveIntersections, ObjectsKeepTheirMaterialThroughTheirPieces)
{
    const auto a = make_ref<Print3dObject>(Ref<const TriMesh>(box(V3(0, 0, 0), V3(2, 2, 2))), false);
    const auto b = make_ref<Print3dObject>(Ref<const TriMesh>(box(V3(1, 0, 0), V3(3, 2, 2))), false);
    a->get_print_info().coating_material = "first";
    b->get_print_info().coating_material = "second";
    const auto objects = [&] {
        QuietStdout quiet;
        return quill::resolve_intersections({a, b}, 0.2, 1e-3, 1e-6);
    }();
    ASSERT_EQ(objects.size(), 2u);
    EXPECT_EQ(objects[0]->get_print_info().coating_material, "second");
    EXPECT_EQ(objects[1]->get_print_info().coating_material, "first");
    EXPECT_NEAR(objects[0]->mesh->get()->bounding_box().max[0], 3, 1e-9);
}

TEST(ResolveIntersections, DecimatingTheRemainderIsNoLostRegion)
{
    // Washers of 200 segments, 1.8 degrees apart: decimating what remains at
    // the tolerance 1e-3 merges segments and cuts their chords inward by about
    // 3e-4 of the volume. The pieces still fill the union up to what
    // decimation may take, and the run is not failed for a region lost.
    const Meshes washers = {washer(V3(0, 0, 0), 0.6, 1, 0.4, 200), washer(V3(0.5, 0.1, 0.05), 0.6, 1, 0.4, 200)};
    const Ref<TriMesh> outer = quill::csg_union(washers);
    const double union_volume = outer->volume();
    const auto pieces = [&] {
        QuietStdout quiet;
        return quill::resolve_intersections(outer, washers, 0.0, 0.2, 1e-3, 1e-6);
    }();
    ASSERT_EQ(pieces.size(), 2u);
    const double sum = pieces[0]->volume() + pieces[1]->volume();
    EXPECT_LT(sum, union_volume);
    EXPECT_NEAR(sum / union_volume, 1, 1e-3);
}

struct Overlapping
{
    const char* name;
    Meshes meshes;
    double spacing;
};

TEST(ResolveIntersections, OverlapsGiveDisjointPiecesThatFillTheUnion)
{
    const Ref<TriMesh> big_sphere = quill::sphere_mesh(3, V3(0, 0, 0), 2);
    const std::vector<Overlapping> cases = {
        {"three cubes",
         {box(V3(0, 0, 0), V3(2, 2, 2)), box(V3(1, 0.5, 0.5), V3(3, 2.5, 2.5)), box(V3(0.5, 1, -1), V3(1.5, 3, 1))},
         0.2},
        {"two spheres", {quill::sphere_mesh(3, V3(0, 0, 0), 1), quill::sphere_mesh(3, V3(1.2, 0.3, 0), 1)}, 0.25},
        {"cube in a sphere", {box(V3(-0.7, -0.7, -0.7), V3(0.7, 0.7, 0.7)), big_sphere}, 0.3},
        {"sphere around a poking cube", {big_sphere, box(V3(1, -0.5, -0.5), V3(3, 0.5, 0.5))}, 0.3},
    };
    for (const Overlapping& c : cases) {
        SCOPED_TRACE(c.name);
        const Ref<TriMesh> outer = quill::csg_union(c.meshes);
        const double union_volume = outer->volume();
        const auto pieces = resolve(c.meshes, c.spacing, 1e-6);
        ASSERT_GE(pieces.size(), 1u);
        double sum = 0;
        Meshes parts;
        for (const auto& piece : pieces) {
            sum += piece->volume();
            parts.push_back(piece);
            EXPECT_FALSE(piece->has_boundary());
        }
        EXPECT_NEAR(sum / union_volume, 1, 1e-4);
        EXPECT_NEAR(quill::csg_union(parts)->volume() / union_volume, 1, 1e-4);
        for (size_t i = 0; i < pieces.size(); ++i)
            for (size_t j = i + 1; j < pieces.size(); ++j)
                EXPECT_LT(quill::csg_intersection(*pieces[i], *pieces[j])->volume(), 1e-4 * union_volume)
                    << i << " " << j;
    }
}

}  // namespace

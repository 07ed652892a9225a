// The support lower hull on coarse CAD boxes, a sphere and meshes pinched at
// a vertex, and the sampled shadow volume.

#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/TriangleMesh.h"
#include "quill/Debug.h"
#include "quill/orient/LowerHull.h"
#include "quill/orient/MinLowerHull.h"
#include "quill/Shapes.h"

#include "TestBoxes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace {

using print3dtest::add_box;
using quill::make_ref;
using quill::Ref;
using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

TriMesh box(const V3& lo, const V3& hi)
{
    TriMesh m;
    add_box(m, lo, hi);
    return m;
}

std::string written(TriMesh& out, const TriMesh& mesh, double overhang, double offset)
{
    testing::internal::CaptureStdout();
    out = *quill::lower_hull(mesh, V3(0, 0, 1), overhang, offset);
    return testing::internal::GetCapturedStdout();
}

TEST(LowerHull, ACoarseBoxTable)
{
    const TriMesh cube = box(V3(0, 0, 0), V3(10, 10, 10));
    const double jitter = 1e-7 * 10 * std::sqrt(2.0) * 100 * 10;  // top moved sideways, generously
    TriMesh hull;
    EXPECT_EQ(written(hull, cube, 0, 0), "");
    EXPECT_NEAR(hull.volume(), 1000, jitter);
    EXPECT_FALSE(hull.has_boundary());

    // 45 degrees: only the bottom; at offset 0 a flat piece, at offset 1 a
    // slab below the box whose faces point into it.
    written(hull, cube, 45, 0);
    EXPECT_NEAR(hull.volume(), 0, 1e-6);
    written(hull, cube, 45, 1);
    EXPECT_NEAR(hull.volume(), -100, 1e-3);
    EXPECT_FALSE(hull.has_boundary());

    for (const double bad : {90.0, -1.0, std::nan("")}) {
        try {
            quill::lower_hull(cube, V3(0, 0, 1), bad, 0);
            FAIL() << bad;
        } catch (const quill::debug::assertion_error& e) {
            EXPECT_EQ(e.condition(), "0<=overhang && overhang<90");
        }
    }
    TriMesh far = box(V3(0, 0, 0), V3(1e30, 1, 1));
    EXPECT_THROW(quill::lower_hull(far, V3(0, 0, 1), 0, 0), quill::debug::assertion_error);
    EXPECT_EQ(quill::lower_hull(TriMesh(), V3(0, 0, 1), 0, 0)->n_faces(), 0u);
}

TEST(LowerHull, ASphereHoldsItsUpperHalfAndTheCylinderBelow)
{
    const Ref<TriMesh> sphere = quill::sphere_mesh(4, V3(0, 0, 0), 10);
    const Ref<TriMesh> hull = quill::lower_hull(*sphere, V3(0, 0, 1), 0, 0);
    EXPECT_FALSE(hull->has_boundary());
    EXPECT_NEAR(hull->volume(), 5.0 / 3 * M_PI * 1000, 0.03 * 5.0 / 3 * M_PI * 1000);
    EXPECT_GE(hull->volume(), sphere->volume() * 0.999);
}

TEST(LowerHull, SeparateShellsGiveSeparatePiecesAndEqualInputsGiveEqualResults)
{
    TriMesh pair = box(V3(0, 0, 0), V3(1, 1, 1));
    pair.add_mesh(box(V3(1, 1, 0), V3(2, 2, 1)));  // standing corner to corner
    TriMesh hull;
    written(hull, pair, 0, 0);
    EXPECT_EQ(hull.component_meshes().size(), 2u);
    EXPECT_NEAR(hull.volume(), 2, 1e-4);
    const Ref<TriMesh> again = quill::lower_hull(pair, V3(0, 0, 1), 0, 0);
    ASSERT_EQ(again->n_vertices(), hull.n_vertices());
    for (const auto v : hull.vertices()) EXPECT_EQ(hull.point(v), again->point(v));
}

TEST(LowerHull, AThinPlateOfLongTrianglesHoldsItsVolume)
{
    // A 100 x 100 x 0.5 plate: two long, thin triangles a side, as CAD exports it.
    const TriMesh plate = box(V3(0, 0, 0), V3(100, 100, 0.5));
    const auto hull = quill::lower_hull(plate, V3(0, 0, 1), 0, 0);
    EXPECT_NEAR(hull->volume(), 5000, 0.01);
    EXPECT_FALSE(hull->has_boundary());
}

TEST(SampledShadowVolume, ABoxAlongAnAxisWithinOnePercent)
{
    const TriMesh b = box(V3(0, 0, 0), V3(4, 6, 3));
    quill::Array<V3> X(int(b.n_vertices()));
    std::copy(b.X().begin(), b.X().end(), X.begin());
    const auto tree = make_ref<quill::TriangleTree>(
        Ref<const quill::TriangleMesh>(make_ref<quill::TriangleMesh>(b.elements())), X, 8);
    EXPECT_NEAR(quill::sampled_shadow_volume(*tree, quill::Rotation(), 1000), 72, 0.72);
    // Seen along x: the same box, footprint 6 x 3, height 4.
    const quill::Rotation along_x(std::sqrt(0.5), 0, std::sqrt(0.5), 0);
    EXPECT_NEAR(quill::sampled_shadow_volume(*tree, along_x, 1000), 72, 0.72);
}

TEST(MinLowerHull, ABoxNeedsNoSupportStandingOnAFace)
{
    Ref<TriMesh> mesh = make_ref<TriMesh>();
    add_box(*mesh, V3(0, 0, 0), V3(4, 6, 3));
    testing::internal::CaptureStdout();
    const auto [up, volume] = quill::min_lower_hull(Ref<const TriMesh>(mesh), 1e-8, 0.01, 0, 3, false);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(volume, 72, 1e-3);
    double best_axis = 0;
    for (int i = 0; i < 3; ++i) best_axis = std::max(best_axis, std::fabs(up[i]));
    EXPECT_NEAR(best_axis, 1, 1e-3);
    // Quiet: the one summary line (a small box's hull may print its own
    // small-loop notes before it).
    EXPECT_NE(out.find("min lower hull evaluations = "), std::string::npos);
    EXPECT_EQ(out.find("count "), std::string::npos);

    // Estimated by rays: near the same, and the verbose lines counted once per
    // new direction.
    testing::internal::CaptureStdout();
    const auto [fast_up, fast_volume] = quill::min_lower_hull(Ref<const TriMesh>(mesh), 1e-6, 0.01, 1000, 1, true);
    const std::string talk = testing::internal::GetCapturedStdout();
    EXPECT_NEAR(fast_volume, 72, 2);
    EXPECT_NE(talk.find("count 168, up "), std::string::npos);  // the 162 sphere vertices and 6 axes
    EXPECT_NE(talk.find("final starting point: up "), std::string::npos);
    (void)fast_up;
}

TEST(PolygonLowerHull, SquaresAndTheirShadowsDownToTheBottomLine)
{
    using V2 = quill::Vector<double, 2>;
    const auto area = [](const quill::Nested<V2>& rings) {
        double a = 0;
        for (int i = 0; i < rings.size(); ++i) {
            for (int k = 0; k < rings[i].size(); ++k) {
                const V2& p = rings[i][k];
                const V2& q = rings[i][(k + 1) % rings[i].size()];
                a += 0.5 * (p[0] * q[1] - p[1] * q[0]);
            }
        }
        return a;
    };
    const auto square = [](double y) {
        return quill::Nested<V2>::from_lists(
            std::vector<std::vector<V2>>{{V2(0, y), V2(1, y), V2(1, y + 1), V2(0, y + 1)}});
    };
    const auto unit = quill::polygon_lower_hull(square(0), V2(0, 1));
    ASSERT_EQ(unit.size(), 1);
    EXPECT_NEAR(area(unit), 1, 1e-6);
    const auto raised = quill::polygon_lower_hull(square(5), V2(0, 1));
    EXPECT_NEAR(area(raised), 6, 1e-6);  // down to y = 0, not 5
    const auto below = quill::polygon_lower_hull(square(-3), V2(0, 1));
    EXPECT_NEAR(area(below), 1, 1e-6);  // its shadow ends at its own lowest point
    EXPECT_EQ(quill::polygon_lower_hull(quill::Nested<V2>(), V2(0, 1)).size(), 0);
    const auto line = quill::Nested<V2>::from_lists(std::vector<std::vector<V2>>{{V2(0, 0), V2(0, 1), V2(0, 2)}});
    EXPECT_EQ(quill::polygon_lower_hull(line, V2(0, 1)).size(), 0);
}

}  // namespace

// == Partition against the lower hull =========================================

namespace {

// The unit normal of a live face, NaN for a degenerate one.
V3 face_normal(const TriMesh& mesh, TriMesh::FaceHandle f)
{
    const auto t = mesh.triangle(f);
    const V3 n = (t.x1 - t.x0).cross(t.x2 - t.x0);
    return n / n.length();
}

TEST(PartitionAgainstLowerHull, TheFirstPieceFacesUpAndMovedFacesKeepTheirCorners)
{
    struct Row
    {
        const char* name;
        Ref<TriMesh> mesh;
        V3 up;
    };
    std::vector<Row> rows;
    rows.push_back({"coarse box", make_ref<TriMesh>(box(V3(0, 0, 0), V3(10, 10, 10))), V3(0, 0, 1)});
    rows.push_back({"box, up along -x", make_ref<TriMesh>(box(V3(0, 0, 0), V3(10, 4, 2))), V3(-2, 0, 0)});
    rows.push_back({"sphere", quill::sphere_mesh(3, V3(0, 0, 0), 5), V3(0, 0, 1)});
    // A thin plate of long triangles, up tilted.
    rows.push_back({"tilted plate", make_ref<TriMesh>(box(V3(0, 0, 0), V3(10, 10, 1))), V3(0.3, 0.2, 1)});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        const auto before = r.mesh->copy();
        const auto pieces = quill::partition_against_lower_hull(*r.mesh, r.up);
        const TriMesh& first = *std::get<0>(pieces);
        const TriMesh& second = *std::get<1>(pieces);
        const V3 up = r.up.unit_vector();
        int first_faces = 0;
        for (const auto f : first.faces()) {
            if (first.status(f).deleted()) continue;
            ++first_faces;
            const V3 n = face_normal(first, f);
            if (std::isnan(n[0])) continue;
            EXPECT_GE(n.dot(up), 0.01) << "face " << f.idx();
        }
        EXPECT_GT(first_faces, 0);
        EXPECT_GT(second.n_faces(), 0u);
        // The two pieces together are the surface; nothing moved.
        EXPECT_NEAR(first.area() + second.area(), before->area(), 1e-6 * before->area());
        const auto tree = quill::triangle_tree(*before, 4);
        for (const auto v : second.vertices()) {
            int face = -1;
            const V3 p = quill::to_vector(second.point(v));
            EXPECT_LT((tree->closest_point(p, face) - p).length(), 1e-9);
        }
        // The input is unchanged.
        ASSERT_EQ(r.mesh->n_vertices(), before->n_vertices());
        for (const auto v : r.mesh->vertices()) EXPECT_EQ(r.mesh->point(v), before->point(v));
    }
}

TEST(LowerHull, RegionsTouchingAtAVertexAreSplitThere)
{
    // Two downward squares at z = 1 that share one corner, as an open mesh:
    // one group of overhanging faces pinched at that vertex.
    TriMesh pair;
    auto at = [&](double x, double y) { return pair.add_vertex(TriMesh::Point(x, y, 1)); };
    const auto a0 = at(0, 0), a1 = at(1, 0), shared = at(1, 1), a3 = at(0, 1);
    const auto b1 = at(2, 1), b2 = at(2, 2), b3 = at(1, 2);
    // Clockwise seen from above: facing down.
    pair.add_face(a0, shared, a1);
    pair.add_face(a0, a3, shared);
    pair.add_face(shared, b2, b1);
    pair.add_face(shared, b3, b2);
    ASSERT_EQ(pair.n_faces(), 4u);
    TriMesh hull;
    const std::string out = written(hull, pair, 45, 1);
    EXPECT_NE(out.find("splitting nmverts..."), std::string::npos) << out;
    EXPECT_FALSE(hull.has_boundary());
    EXPECT_EQ(hull.component_meshes().size(), 2u);
    // Two slabs of thickness 1 under the squares, facing into themselves.
    EXPECT_NEAR(hull.volume(), -2, 1e-4);
}

TEST(LowerHull, ATinyIslandInAnOverhangJoinsIt)
{
    // A downward unit square at z = 1 with a pinprick in its middle: a steep
    // spike 1e-5 wide whose sides do not overhang. The ring of overhanging
    // faces around it encloses almost no area seen from below, so the spike's
    // faces join the overhang and its slab has no hole.
    TriMesh pricked;
    auto at = [&](double x, double y, double z) { return pricked.add_vertex(TriMesh::Point(x, y, z)); };
    const double h = 5e-6;
    const TriMesh::VertexHandle outer[4] = {at(0, 0, 1), at(1, 0, 1), at(1, 1, 1), at(0, 1, 1)};
    const TriMesh::VertexHandle inner[4] = {at(0.5 - h, 0.5 - h, 1), at(0.5 + h, 0.5 - h, 1),
                                            at(0.5 + h, 0.5 + h, 1), at(0.5 - h, 0.5 + h, 1)};
    const auto apex = at(0.5, 0.5, 1 + 1e-3);
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        // Clockwise seen from above: facing down.
        pricked.add_face(outer[k], inner[k], inner[n]);
        pricked.add_face(outer[k], inner[n], outer[n]);
        pricked.add_face(inner[n], inner[k], apex);
    }
    ASSERT_EQ(pricked.n_faces(), 12u);
    ASSERT_EQ(pricked.boundary_loops().size(), 1u);
    TriMesh hull;
    const std::string out = written(hull, pricked, 45, 1);
    EXPECT_NE(out.find("removing small boundary component, size "), std::string::npos) << out;
    EXPECT_FALSE(hull.has_boundary());
    EXPECT_EQ(hull.component_meshes().size(), 1u);
    // One slab of thickness 1 under the square, facing into itself.
    EXPECT_NEAR(hull.volume(), -1, 1e-4);
}

}  // namespace

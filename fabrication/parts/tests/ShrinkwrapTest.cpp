// Shrink-wrapping in 3-D and 2-D on coarse CAD boxes, shells with gaps, nested
// shells, a dense sphere and line drawings.

#include "MeshTestSupport.h"

#include "quill/Levelset.h"
#include "quill/SimplexTree.h"
#include "quill/TriMesh.h"
#include "quill/TriangleMesh.h"
#include "quill/Debug.h"
#include "quill/bridge/Shrinkwrap.h"
#include "quill/Shapes.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

using partstest::add_box;
using partstest::box;
using partstest::closed_manifold;
using partstest::V3;
using quill::Nested;
using quill::Ref;
using quill::TriMesh;
using V2 = quill::Vector<double, 2>;

// Every vertex of `inner` (every stride-th one) lies inside the closed
// surface `outer`.
void expect_contains(const TriMesh& outer, const TriMesh& inner, int stride = 1)
{
    // Misses are counted and checked once, so a bad wrap gives one failure instead of one for each
    // vertex. Only vertices are tested, not the faces between them.
    const auto tree = quill::triangle_tree(outer, 4);
    int outside = 0;
    for (int i = 0; i < static_cast<int>(inner.n_vertices()); i += stride) {
        if (!tree->inside(quill::to_vector(inner.point(TriMesh::VertexHandle(i))))) ++outside;
    }
    EXPECT_EQ(outside, 0);
}

// The largest distance from a vertex of `from` to the surface `to`.
double farthest(const TriMesh& from, const TriMesh& to)
{
    // One-sided: it measures from the vertices of `from` only, so parts of `to` that `from` does
    // not come near go unnoticed. The face index is an output of the query that is not needed
    // here.
    const auto tree = quill::triangle_tree(to, 4);
    double worst = 0;
    for (auto v : from.vertices()) {
        int face = -1;
        const V3 p = quill::to_vector(from.point(v));
        worst = std::max(worst, (tree->closest_point(p, face) - p).length());
    }
    return worst;
}

// The smallest such distance, or infinity when `from` has no vertices. It is unsigned, so a
// positive result shows that the vertices are off the surface but not on which side;
// expect_contains settles that.
double nearest(const TriMesh& from, const TriMesh& to)
{
    const auto tree = quill::triangle_tree(to, 4);
    double best = std::numeric_limits<double>::infinity();
    for (auto v : from.vertices()) {
        int face = -1;
        const V3 p = quill::to_vector(from.point(v));
        best = std::min(best, (tree->closest_point(p, face) - p).length());
    }
    return best;
}

TEST(Shrinkwrap, TheCellSizeIsHalfTheDistanceClampedToTheLimits)
{
    struct Row
    {
        double d, lo, hi, dx;
    };
    // d / 2 is capped at hi first and then raised to lo: 0.3 gives 0.15, 1 is capped to 0.2, and
    // 0.1 is raised from 0.05 to 0.1. When lo exceeds hi, lo wins, as the last two rows show.
    for (const Row& r : {Row{1, 0.1, 0.2, 0.2}, Row{0.3, 0.1, 0.2, 0.15}, Row{0.1, 0.1, 0.2, 0.1},
                         Row{1, 0.05, 0.05, 0.05}, Row{0.001, 0.05, 0.05, 0.05}, Row{1, 0.3, 0.2, 0.3},
                         Row{0.2, 0.3, 0.2, 0.3}}) {
        EXPECT_DOUBLE_EQ(quill::shrinkwrap_spacing(r.d, r.lo, r.hi), r.dx) << r.d << " " << r.lo << " " << r.hi;
    }
}

TEST(Shrinkwrap, ACoarseBoxIsWrappedClosedAroundEveryVertexAtAboutHalfTheBand)
{
    const Ref<TriMesh> cube = box(V3(0, 0, 0), V3(1, 1, 1));
    const double dx = 0.1;
    // Passing dx as both limits pins the cell size, so the tolerances below can be given in cells.
    const Ref<TriMesh> w = quill::shrinkwrap(*cube, 0.2, dx, dx, 1e-3, 1e-3);
    ASSERT_GT(w->n_faces(), 0u);
    EXPECT_TRUE(closed_manifold(*w));
    EXPECT_EQ(w->component_meshes().size(), 1u);
    // The signed volume must exceed the cube's own, which needs outward-facing triangles as well
    // as a surface outside the cube.
    EXPECT_GT(w->volume(), 1);
    expect_contains(*w, *cube);
    // Where no gap was closed the surface lies about g/2 outside.
    const double g = quill::band_margin(dx);
    EXPECT_NEAR(farthest(*w, *cube), g / 2, 1.5 * dx);
    EXPECT_GT(nearest(*w, *cube), 0);
}

TEST(Shrinkwrap, ShellsCloserThanTheDistanceBecomeOneSurfaceAndFartherOnesStayTwo)
{
    struct Row
    {
        double gap;
        size_t shells;
    };
    const double d = 0.3;
    // The gaps lie on either side of d = 0.3: 0.1 has to be bridged, 1.0 has to stay open.
    for (const Row& r : {Row{0.1, 1}, Row{1.0, 2}}) {
        SCOPED_TRACE(r.gap);
        auto m = box(V3(0, 0, 0), V3(1, 1, 1));
        add_box(*m, V3(1 + r.gap, 0, 0), V3(2 + r.gap, 1, 1));
        const Ref<TriMesh> w = quill::shrinkwrap(*m, d, 0.1, 0.1, 1e-3, 1e-3);
        EXPECT_TRUE(closed_manifold(*w));
        EXPECT_EQ(w->component_meshes().size(), r.shells);
        expect_contains(*w, *m);
    }
}

TEST(Shrinkwrap, NestedShellsGiveOneSurfaceAroundTheOuterOne)
{
    // A hollow box (the cavity faces inward) and a box floating in it.
    auto m = box(V3(0, 0, 0), V3(2, 2, 2));
    auto cavity = box(V3(0.4, 0.4, 0.4), V3(1.6, 1.6, 1.6));
    // Inverting makes the cavity's triangles face into the hollow, as the inner wall of a solid
    // does.
    cavity->invert();
    m->add_mesh(*cavity);
    add_box(*m, V3(0.8, 0.8, 0.8), V3(1.2, 1.2, 1.2));
    const Ref<TriMesh> w = quill::shrinkwrap(*m, 0.2, 0.1, 0.1, 1e-3, 1e-3);
    EXPECT_TRUE(closed_manifold(*w));
    // A single component means that neither the cavity wall nor the floating box left a surface of
    // its own.
    EXPECT_EQ(w->component_meshes().size(), 1u);
    // About g/2 outside the outer box; a kept cavity would take 1.7 off.
    const double side = 2 + quill::band_margin(0.1);
    // Each side grows by g/2 at both ends, so by g in all. The cavity's volume is 1.2^3, about
    // 1.73, so a tolerance of 0.6 still tells a filled box from a hollow one.
    EXPECT_NEAR(w->volume(), side * side * side, 0.6);
    expect_contains(*w, *m);
}

TEST(Shrinkwrap, AnOpenMeshWithLongThinTrianglesIsWrappedClosed)
{
    // A bar without its top whose long sides are slivers 20 times longer
    // than wide.
    auto m = box(V3(0, 0, 0), V3(2, 0.1, 0.1), 1);
    // The bar is only two cells thick at this spacing, and its open top has to be covered too.
    const Ref<TriMesh> w = quill::shrinkwrap(*m, 0.1, 0.05, 0.05, 1e-4, 1e-4);
    EXPECT_TRUE(closed_manifold(*w));
    EXPECT_EQ(w->component_meshes().size(), 1u);
    expect_contains(*w, *m);
}

TEST(Shrinkwrap, ADenseScanIsWrappedAtACoarseSpacing)
{
    const Ref<TriMesh> sphere = quill::sphere_mesh(8, V3(0, 0, 0), 10);  // 1.3M triangles
    ASSERT_GT(sphere->n_faces(), 1000000u);
    const Ref<TriMesh> w = quill::shrinkwrap(*sphere, 2, 1, 1, 0.01, 0.01);
    EXPECT_TRUE(closed_manifold(*w));
    EXPECT_EQ(w->component_meshes().size(), 1u);
    EXPECT_LT(w->n_faces(), sphere->n_faces());
    // Measured from the coarse wrap to the sphere, so the number of queries follows the small
    // mesh. The tolerance is one and a half cells.
    EXPECT_NEAR(farthest(*w, *sphere), quill::band_margin(1) / 2, 1.5);
    // A stride of 997 leaves several hundred of the sphere's vertices to test, spread over its
    // whole index range.
    expect_contains(*w, *sphere, 997);
}

TEST(Shrinkwrap, AShortPointArrayStopsBeforeAnyWork)
{
    // The triangle refers to vertex 2, so it needs three points and gets two.
    auto topology = quill::make_ref<quill::TriangleMesh>(quill::Array<quill::Vector<int, 3>>{quill::Vector<int, 3>(0, 1, 2)});
    quill::Array<V3> two{V3(0, 0, 0), V3(1, 0, 0)};
    try {
        quill::shrinkwrap(*topology, two, 0.1, 0.05, 0.05, 1e-3, 1e-3);
        ADD_FAILURE() << "no assertion";
    } catch (const quill::debug::assertion_error& e) {
        // The condition is compared as text, so even a change of spacing in the asserted
        // expression breaks this test.
        EXPECT_EQ(e.condition(), "mesh.nodes()<=X.size()");
        EXPECT_EQ(e.function(), "quill::shrinkwrap");
    }
    // Vertex 1 is not used by any segment. The check still has to fail, so nodes() must follow the
    // highest index (2, hence 3 nodes) and not the number of vertices in use.
    auto segments = quill::make_ref<quill::SegmentMesh>(quill::Array<quill::Vector<int, 2>>{quill::Vector<int, 2>(0, 2)});
    quill::Array<V2> flat{V2(0, 0), V2(1, 0)};
    try {
        quill::shrinkwrap(*segments, flat, 0.1, 0.05, 0.05);
        ADD_FAILURE() << "no assertion";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ(e.condition(), "mesh.nodes()<=X.size()");
    }
}

TEST(Shrinkwrap, AGridThatCannotFitFailsEarlyWithBadAlloc)
{
    // A 1 m box at a hundredth of a micrometre: about 1e16 cells.
    const Ref<TriMesh> cube = box(V3(0, 0, 0), V3(1000, 1000, 1000));
    // 1000 / 1e-5 is 1e8 cells along an edge, so one face alone meets 1e16 of them.
    EXPECT_THROW(quill::shrinkwrap(*cube, 1e-5, 1e-5, 1e-5, 1e-3, 1e-3), std::bad_alloc);
    const auto topology = quill::make_ref<quill::TriangleMesh>(cube->elements());
    // The estimate for such a grid is not a finite number, so it cannot pass as a small one in a
    // comparison with the budget.
    EXPECT_FALSE(std::isfinite(quill::shrinkwrap_memory_estimate(*topology, cube->X(), 1e-5, 1e-5)));
    // A feasible wrap is estimated within the budget.
    EXPECT_LT(quill::shrinkwrap_memory_estimate(*topology, cube->X(), 100, 50), quill::shrinkwrap_memory_budget());
}

TEST(Shrinkwrap, TheFallbackRetriesWithCoarserSpacingAtMostEightTimes)
{
    const Ref<TriMesh> cube = box(V3(0, 0, 0), V3(1000, 1000, 1000));
    ::testing::internal::CaptureStdout();
    // When the last retry fails too, the bad_alloc reaches the caller. The printed lines are the
    // only trace of the attempts, which is why stdout is captured.
    EXPECT_THROW(quill::shrinkwrap_with_coarser_retries(*cube, 1e-7, 1e-7, 1e-3, 1e-3), std::bad_alloc);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // The pattern stops before the spacing, so it matches whatever value each retry prints.
    const std::regex retry("out of memory in shrinkwrap\\. Trying with increased spacing ");
    const auto lines = std::distance(std::sregex_iterator(out.begin(), out.end(), retry), std::sregex_iterator());
    EXPECT_EQ(lines, 8) << out;
    // rfind at position 0 is a prefix test: the line with the requested values has to come before
    // any retry message.
    EXPECT_EQ(out.rfind("Shrinkwrap 1e-07, 1e-07, 0.001, 0.001\n", 0), 0u) << out;
    // A spacing that fits needs no retry.
    const Ref<TriMesh> small = box(V3(0, 0, 0), V3(1, 1, 1));
    ::testing::internal::CaptureStdout();
    const Ref<TriMesh> w = quill::shrinkwrap_with_coarser_retries(*small, 0.001, 0.1, 0.001, 0.001);
    EXPECT_EQ(::testing::internal::GetCapturedStdout().find("out of memory"), std::string::npos);
    EXPECT_TRUE(closed_manifold(*w));
}

// == 2-D ======================================================================

double ring_area(quill::RawArray<V2> ring)
{
    // The shoelace sum: positive for counter-clockwise rings, negative for clockwise ones. The
    // modulo joins the last point to the first, and an empty ring gives 0.
    double a = 0;
    for (int i = 0; i < ring.size(); ++i) {
        const V2& p = ring[i];
        const V2& q = ring[(i + 1) % ring.size()];
        a += p[0] * q[1] - q[0] * p[1];
    }
    return a / 2;
}

double distance_to_square(const V2& p)
{
    // The boundary of [0, 1]^2, from outside.
    const double dx = std::max({0.0 - p[0], 0.0, p[0] - 1});
    const double dy = std::max({0.0 - p[1], 0.0, p[1] - 1});
    return std::sqrt(dx * dx + dy * dy);
}

TEST(Shrinkwrap2d, ASquareGivesOneCounterClockwiseContourAtTheDilation)
{
    const Nested<V2> square = Nested<V2>::from_lists(std::vector<std::vector<V2>>{{V2(0, 0), V2(1, 0), V2(1, 1), V2(0, 1)}});
    struct Row
    {
        double d, dx;
    };
    for (const Row& r : {Row{0.2, 0.01}, Row{0.01, 0.01}, Row{0.5, 0.02}}) {
        SCOPED_TRACE(r.d);
        const Nested<V2> out = quill::shrinkwrap(square, r.d, r.dx, r.dx);
        ASSERT_EQ(out.size(), 1);
        // The dilation is d / 2 but at least about 1.72 cells. The rows give 0.1, then 0.0172
        // because 0.005 is too small, then 0.25. Since x is larger than the tolerance of one cell,
        // a contour point inside the square, at distance 0, fails.
        const double x = std::max(r.d / 2, 1.01 * (1 + std::sqrt(0.5)) * r.dx);
        EXPECT_GT(ring_area(out[0]), 0);
        for (const V2& p : out[0]) EXPECT_NEAR(distance_to_square(p), x, r.dx);
    }
}

TEST(Shrinkwrap2d, LineDrawingsCloseGapsBelowTheDistance)
{
    // Two strokes, 0.1 apart, then 1 apart: one piece, then two.
    for (const double gap : {0.1, 1.0}) {
        SCOPED_TRACE(gap);
        auto segments = quill::make_ref<quill::SegmentMesh>(
            quill::Array<quill::Vector<int, 2>>{quill::Vector<int, 2>(0, 1), quill::Vector<int, 2>(2, 3)});
        quill::Array<V2> X{V2(0, 0), V2(2, 0), V2(0, gap), V2(2, gap)};
        // With d = 0.3 the first gap is below the distance and the second above it. One contour
        // for the first also means that no hole is left between the strokes.
        const Nested<V2> out = quill::shrinkwrap(*segments, X, 0.3, 0.01, 0.01);
        EXPECT_EQ(out.size(), gap < 0.3 ? 1 : 2);
    }
}

TEST(Shrinkwrap2d, AnEmptyContourStops)
{
    // With no segments the point count is sufficient, so the call gets past the check on nodes and
    // stops at a later assertion, when there is no contour to work on.
    auto none = quill::make_ref<quill::SegmentMesh>(quill::Array<quill::Vector<int, 2>>());
    quill::Array<V2> X{V2(0, 0)};
    try {
        quill::shrinkwrap(*none, X, 0.1, 0.01, 0.01);
        ADD_FAILURE() << "no assertion";
    } catch (const quill::debug::assertion_error& e) {
        EXPECT_EQ(e.condition(), "oriented.size()");
        EXPECT_EQ(e.function(), "quill::shrinkwrap");
    }
}

}  // namespace

// Edits of polymesh_t: collapsing short edges (a short roof ridge, a chipped
// cube corner, a tiny hole) and dissolving edges between parallel faces (a
// cube side split in two, in four, normals at exactly the tolerance).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "fab/plate/polymesh.h"

using quillfab::pm_edge_t;
using quillfab::pm_face_t;
using quillfab::polymesh_t;
using V3 = quill::Vector<double, 3>;
using Faces = std::vector<std::vector<std::vector<int>>>;

namespace {

/// A hip roof on a 2 x 2 base: the ridge runs from (1 - r, 1, 1) to
/// (1 + r, 1, 1); the front and back are trapezoids, the ends triangles.
polymesh_t hip_roof(double r)
{
    std::vector<V3> p = {V3(0, 0, 0), V3(2, 0, 0), V3(2, 2, 0), V3(0, 2, 0), V3(1 - r, 1, 1), V3(1 + r, 1, 1)};
    return polymesh_t(p, {{{0, 3, 2, 1}}, {{0, 1, 5, 4}}, {{2, 3, 4, 5}}, {{1, 2, 5}}, {{3, 0, 4}}});
}

/// The unit cube with its corner (1, 1, 1) cut off by a small triangle
/// whose corners lie e from it along the three edges.
polymesh_t chipped_cube(double e)
{
    std::vector<V3> p = {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0), V3(0, 0, 1), V3(1, 0, 1),
                         V3(0, 1, 1), V3(1 - e, 1, 1), V3(1, 1 - e, 1), V3(1, 1, 1 - e)};
    Faces f = {{{0, 3, 2, 1}},           // z = 0
               {{4, 5, 8, 7, 6}},        // z = 1
               {{0, 1, 5, 4}},           // y = 0
               {{1, 2, 9, 8, 5}},        // x = 1
               {{2, 3, 6, 7, 9}},        // y = 1
               {{3, 0, 4, 6}},           // x = 0
               {{7, 8, 9}}};             // the chip
    return polymesh_t(p, f);
}

/// The unit cube whose top is split along x = s into two quads.
polymesh_t split_top_cube(double s, double tilt = 0)
{
    std::vector<V3> p = {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0), V3(0, 0, 1),
                         V3(1, 0, 1 + tilt), V3(1, 1, 1 + tilt), V3(0, 1, 1), V3(s, 0, 1), V3(s, 1, 1)};
    Faces f = {{{0, 3, 2, 1}},        {{4, 8, 9, 7}},      {{8, 5, 6, 9}},       {{0, 1, 5, 8, 4}},
               {{1, 2, 6, 5}},        {{2, 3, 7, 9, 6}},   {{3, 0, 4, 7}}};
    return polymesh_t(p, f);
}

/// The unit cube whose top is split into four quads about its centre.
polymesh_t quartered_top_cube()
{
    std::vector<V3> p = {V3(0, 0, 0), V3(1, 0, 0), V3(1, 1, 0), V3(0, 1, 0), V3(0, 0, 1), V3(1, 0, 1),
                         V3(1, 1, 1), V3(0, 1, 1), V3(0.5, 0, 1), V3(1, 0.5, 1), V3(0.5, 1, 1), V3(0, 0.5, 1),
                         V3(0.5, 0.5, 1)};
    Faces f = {{{0, 3, 2, 1}},          {{4, 8, 12, 11}},       {{8, 5, 9, 12}},      {{12, 9, 6, 10}},
               {{11, 12, 10, 7}},       {{0, 1, 5, 8, 4}},      {{1, 2, 6, 9, 5}},    {{2, 3, 7, 10, 6}},
               {{3, 0, 4, 11, 7}}};
    return polymesh_t(p, f);
}

/// A 3 x 3 x 1 slab with a small triangular hole through it.
polymesh_t slab_with_triangle_hole(double e)
{
    std::vector<V3> p = {V3(0, 0, 0), V3(3, 0, 0), V3(3, 3, 0), V3(0, 3, 0), V3(1.5, 1.5, 0),
                         V3(1.5 + e, 1.5, 0), V3(1.5, 1.5 + e, 0)};
    const int n = static_cast<int>(p.size());
    for (int i = 0; i < n; ++i) p.push_back(p[i] + V3(0, 0, 1));
    Faces f = {{{0, 3, 2, 1}, {4, 5, 6}}, {{7, 8, 9, 10}, {13, 12, 11}}};
    for (int i = 0; i < 4; ++i) f.push_back({{i, (i + 1) % 4, 7 + (i + 1) % 4, 7 + i}});
    for (int i = 0; i < 3; ++i) {
        const int a = 4 + i, b = 4 + (i + 1) % 3;
        f.push_back({{b, a, 7 + a, 7 + b}});
    }
    return polymesh_t(p, f);
}

bool near(const V3& a, const V3& b, double tol) { return (a - b).length() <= tol; }

std::string text(const polymesh_t& m)
{
    polymesh_t copy(m);
    std::ostringstream os;
    os << copy;
    return os.str();
}

}  // namespace

TEST(PolymeshEditTest, ShortRidgeCollapsesToOneApex)
{
    polymesh_t roof = hip_roof(1e-3);
    ASSERT_EQ(roof.invariant_fault(), "");
    EXPECT_EQ(roof.compute_points().size(), 6u);
    EXPECT_EQ(roof.collapse_short_edges(0.01), 1);
    EXPECT_EQ(roof.invariant_fault(), "");
    EXPECT_TRUE(roof.deleted.empty());
    EXPECT_EQ(roof.faces.size(), 5u);
    EXPECT_EQ(roof.edges.size(), 16u);
    const auto& pts = roof.compute_points();
    EXPECT_EQ(pts.size(), 5u);
    const auto apex = roof.high_degree_points();
    ASSERT_EQ(apex.size(), 1u);
    EXPECT_TRUE(near(apex[0], V3(1, 1, 1), 1e-2));
}

TEST(PolymeshEditTest, LengthBelowEveryEdgeChangesNothing)
{
    for (double len : {0.0, 1e-4}) {
        polymesh_t roof = hip_roof(1e-3);
        const std::string before = text(roof);
        EXPECT_EQ(roof.collapse_short_edges(len), 0);
        EXPECT_TRUE(roof.points.empty());
        EXPECT_EQ(roof.invariant_fault(), "");
        EXPECT_EQ(text(roof), before);
    }
}

TEST(PolymeshEditTest, ChippedCornerCollapsesBackToTheCube)
{
    polymesh_t m = chipped_cube(1e-4);
    ASSERT_EQ(m.invariant_fault(), "");
    EXPECT_EQ(m.faces.size(), 7u);
    EXPECT_GE(m.collapse_short_edges(1e-3), 2);
    EXPECT_EQ(m.invariant_fault(), "");
    // The chip's triangle became a two-gon and went; its two other edges
    // became one edge, collapsed in turn.
    EXPECT_EQ(m.faces.size(), 6u);
    EXPECT_EQ(m.edges.size(), 24u);
    EXPECT_EQ(m.compute_points().size(), 8u);
    EXPECT_NEAR(m.volume(), 1.0, 1e-12);
    EXPECT_TRUE(near(m.box().max, V3(1, 1, 1), 1e-12));
}

TEST(PolymeshEditTest, CollapsingAHoleIsRefused)
{
    polymesh_t m = slab_with_triangle_hole(1e-3);
    ASSERT_EQ(m.invariant_fault(), "");
    try {
        m.collapse_short_edges(0.01);
        FAIL() << "a hole was collapsed";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "polymesh_t: Trying to collapse a face with holes");
    }
}

TEST(PolymeshEditTest, SplitFlatSideMergesBackIntoOneFace)
{
    // The dissolved edge ends at two vertices shared with one side each:
    // they are left between two planes and must go with it.
    for (double s : {0.5, 0.01, 0.999}) {
        polymesh_t m = split_top_cube(s);
        ASSERT_EQ(m.invariant_fault(), "");
        EXPECT_EQ(m.merge_adjacent_parallel_faces(1e-6), 1) << s;
        EXPECT_EQ(m.invariant_fault(), "") << s;
        EXPECT_EQ(m.faces.size(), 6u) << s;
        EXPECT_EQ(m.edges.size(), 24u) << s;
        EXPECT_EQ(m.compute_points().size(), 8u) << s;
        EXPECT_NEAR(m.volume(), 1.0, 1e-12) << s;
        std::ostringstream os;
        os << m;
        EXPECT_EQ(os.str().rfind("# polymesh: 6 faces, 24 edges\n", 0), 0u);
    }
}

TEST(PolymeshEditTest, QuarteredSideMergesIntoOneFace)
{
    polymesh_t m = quartered_top_cube();
    ASSERT_EQ(m.invariant_fault(), "");
    EXPECT_GE(m.merge_adjacent_parallel_faces(1e-6), 3);
    EXPECT_EQ(m.invariant_fault(), "");
    EXPECT_EQ(m.faces.size(), 6u);
    EXPECT_EQ(m.edges.size(), 24u);
    EXPECT_NEAR(m.volume(), 1.0, 1e-12);
}

TEST(PolymeshEditTest, NoParallelNeighboursChangesNothing)
{
    polymesh_t m = hip_roof(0.5);
    const auto before = m.compute_points();
    const std::size_t edges = m.edges.size();
    EXPECT_EQ(m.merge_adjacent_parallel_faces(1e-6), 0);
    EXPECT_TRUE(m.points.empty());
    EXPECT_EQ(m.invariant_fault(), "");
    EXPECT_EQ(m.faces.size(), 5u);
    EXPECT_EQ(m.edges.size(), edges);
    const auto& after = m.compute_points();
    ASSERT_EQ(after.size(), before.size());
    for (const auto& p : before) EXPECT_TRUE(near(after.at(p.first), p.second, 1e-12));
}

TEST(PolymeshEditTest, NormalsExactlyTheToleranceApartStay)
{
    polymesh_t probe = split_top_cube(0.5, 1e-3);
    V3 n[2];
    int k = 0;
    for (const pm_face_t* f : probe.faces)
        if (f->plane.n[2] > 0.9) n[k++] = f->plane.n.unit_vector();
    ASSERT_EQ(k, 2);
    // The test is strict on the squared difference: the largest tolerance
    // whose square does not pass it merges nothing, the next double does.
    const double s = (n[1] - n[0]).squared_length();
    double tol = std::sqrt(s);
    while (tol * tol > s) tol = std::nextafter(tol, 0.0);
    while (std::nextafter(tol, 1.0) * std::nextafter(tol, 1.0) <= s) tol = std::nextafter(tol, 1.0);
    polymesh_t m = split_top_cube(0.5, 1e-3);
    EXPECT_EQ(m.merge_adjacent_parallel_faces(tol), 0);
    EXPECT_EQ(m.faces.size(), 7u);
    EXPECT_EQ(m.invariant_fault(), "");
    polymesh_t w = split_top_cube(0.5, 1e-3);
    EXPECT_EQ(w.merge_adjacent_parallel_faces(std::nextafter(tol, 1.0)), 1);
    EXPECT_EQ(w.faces.size(), 6u);
    EXPECT_EQ(w.invariant_fault(), "");
}

TEST(PolymeshEditTest, SurvivorFollowsIdsNotAddresses)
{
    // Copies sit elsewhere in memory; the merge must not care.
    polymesh_t base = split_top_cube(0.3);
    std::string first;
    std::vector<std::unique_ptr<polymesh_t>> keep;
    for (int i = 0; i < 8; ++i) {
        keep.emplace_back(new polymesh_t(base));
        polymesh_t& m = *keep.back();
        ASSERT_EQ(m.merge_adjacent_parallel_faces(1e-6), 1);
        std::ostringstream os;
        std::vector<int> ids;
        for (const pm_face_t* f : m.faces) ids.push_back(f->id);
        std::sort(ids.begin(), ids.end());
        for (int id : ids) os << id << ",";
        os << text(m);
        if (i == 0)
            first = os.str();
        else
            EXPECT_EQ(os.str(), first);
    }
    // The top half-edge of smaller id lies in face 1 (built before face 2).
    bool has1 = false, has2 = false;
    for (const pm_face_t* f : keep[0]->faces) {
        has1 |= f->id == 1;
        has2 |= f->id == 2;
    }
    EXPECT_TRUE(has1);
    EXPECT_FALSE(has2);
}

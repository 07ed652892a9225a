// Snapping face planes: a box whose faces are tilted by half a degree, boxes
// already square, a triangular prism with leaf sides only, a box tilted too
// far, the least-squares step against an independent decomposition, and the
// coplanar and axis-aligned snaps.

#include <gtest/gtest.h>

#include <Eigen/Dense>

#include <cmath>
#include <random>
#include <string>

#include "fab/plate/least_squares.h"
#include "fab/plate/polymesh.h"

using quillfab::pm_edge_t;
using quillfab::pm_face_t;
using quillfab::polymesh_t;
using V3 = quill::Vector<double, 3>;
using Faces = std::vector<std::vector<std::vector<int>>>;

namespace {

// Radians per degree.
const double kDegree = std::acos(-1.0) / 180;

polymesh_t box_mesh(double x, double y, double z)
{
    // Points 0 to 3 go round the bottom and 4 to 7 lie directly above them, so i + 4 is above i.
    const std::vector<V3> p = {V3(0, 0, 0), V3(x, 0, 0), V3(x, y, 0), V3(0, y, 0),
                               V3(0, 0, z), V3(x, 0, z), V3(x, y, z), V3(0, y, z)};
    // Nesting is face, loop, point index. Loops run counterclockwise seen from outside, so normals
    // point outwards: the bottom is 0, 3, 2, 1 and faces -z.
    const Faces f = {{{0, 3, 2, 1}}, {{4, 5, 6, 7}}, {{0, 1, 5, 4}}, {{1, 2, 6, 5}}, {{2, 3, 7, 6}}, {{3, 0, 4, 7}}};
    return polymesh_t(p, f);
}

/// A prism over the triangle (0, 0), (4, 0), (1, 3), 2 high.
polymesh_t triangular_prism()
{
    // No two sides of this triangle meet at a right angle, so the upright edges cannot pass for
    // orthogonal ones.
    const std::vector<V3> p = {V3(0, 0, 0), V3(4, 0, 0), V3(1, 3, 0), V3(0, 0, 2), V3(4, 0, 2), V3(1, 3, 2)};
    return polymesh_t(p, {{{0, 2, 1}}, {{3, 4, 5}}, {{0, 1, 4, 3}}, {{1, 2, 5, 4}}, {{2, 0, 3, 5}}});
}

/// v turned by angle about the unit axis a (Rodrigues).
V3 rotated(const V3& v, const V3& a, double angle)
{
    // The axis must have unit length, or the result is scaled as well as turned. For example, (1,
    // 0, 0) turned by 90 degrees about (0, 0, 1) gives (0, 1, 0).
    return v * std::cos(angle) + a.cross(v) * std::sin(angle) + a * (a.dot(v) * (1 - std::cos(angle)));
}

/// Every face normal turned by angle about its own random axis in the face.
void tilt_faces(polymesh_t& mesh, double angle, unsigned seed)
{
    // The fixed seed makes a failing tilt repeatable.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> turn(0, 2 * std::acos(-1.0));
    for (pm_face_t* f : mesh.faces) {
        const V3 n = f->plane.n;
        const V3 u = quillfab::perpendicular(n).unit_vector();
        // Turning u about n keeps it in the face, so the axis is perpendicular to n and the normal
        // moves by exactly the given angle, not less.
        const V3 axis = rotated(u, n, turn(random));
        f->plane.n = rotated(n, axis, angle).unit_vector();
    }
    // The stored points belong to the old planes, so they are dropped as soon as the normals
    // change.
    mesh.points.clear();
}

// Edges whose dot product exceeds the tolerance are taken as not meant to be orthogonal and are
// ignored. A result of 0 can therefore also mean that no edge qualified.
double worst_orthogonal_dot(const polymesh_t& mesh, double tolerance)
{
    double worst = 0;
    for (const pm_edge_t* e : mesh.edges) {
        const double d = std::abs(e->face->plane.n.dot(e->reverse->face->plane.n));
        if (d <= tolerance) worst = std::max(worst, d);
    }
    return worst;
}

bool has_line(const std::string& out, const std::string& line)
{
    // Requiring the line break stops "error = 0" from matching "error = 0.5". The start of the
    // line is not checked.
    return out.find(line + "\n") != std::string::npos;
}

}  // namespace

TEST(PlateSnap, TiltedBoxBecomesOrthogonal)
{
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(::testing::Message() << "seed " << seed);
        polymesh_t mesh = box_mesh(3, 2, 1);
        // Half a degree is about 0.0087 radians, so two tilted neighbours differ from a right
        // angle by at most about 0.0175, well inside the 0.05 tolerance used below.
        tilt_faces(mesh, 0.5 * kDegree, seed);
        // Confirms that the tilt left something to correct; otherwise the checks after the snap
        // would prove nothing.
        ASSERT_GT(worst_orthogonal_dot(mesh, 0.05), 1e-3);
        ::testing::internal::CaptureStdout();
        // A parallel tolerance below the tilt: opposite faces are grouped by
        // facing each other across the box's edges.
        const bool done = mesh.snap_to_orthogonal(0.05, 1e-6, 1e-12, 10);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_TRUE(done) << out;
        EXPECT_LE(worst_orthogonal_dot(mesh, 0.05), 1e-12);
        EXPECT_NE(out.find("snapping to orthogonal faces:\n  12 out of 12 edges are nearly orthogonal\n"),
                  std::string::npos)
            << out;
        // The three groups are the pairs of opposite faces. Each group borders both others, so
        // there are no leaves and the three group pairs survive pruning.
        EXPECT_TRUE(has_line(out, "  faces 6, mobile faces 6, groups 3, leaves 0")) << out;
        EXPECT_TRUE(has_line(out, "  unique neighbors 3, pruned neighbors 3")) << out;
        EXPECT_NE(out.find("  iteration 1 error = "), std::string::npos) << out;
        EXPECT_EQ(out.find("  iteration 5 error"), std::string::npos) << "a few iterations suffice:\n" << out;
        EXPECT_EQ(mesh.invariant_fault(), "");
    }
}

TEST(PlateSnap, FirstIterationNeverEndsTheLoop)
{
    polymesh_t mesh = box_mesh(1, 1, 1);
    ::testing::internal::CaptureStdout();
    // The cube is exact from the start, yet iteration 1 must still run, because meeting the target
    // error in iteration 0 does not end the loop.
    EXPECT_TRUE(mesh.snap_to_orthogonal(0.05, 1e-6, 1e-12, 10));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(has_line(out, "  initial error = 0")) << out;
    EXPECT_TRUE(has_line(out, "  iteration 0 error = 0")) << out;
    EXPECT_TRUE(has_line(out, "  iteration 1 error = 0")) << out;
    EXPECT_EQ(out.find("  iteration 2"), std::string::npos) << out;

    polymesh_t once = box_mesh(1, 1, 1);
    ::testing::internal::CaptureStdout();
    // The last argument caps the iterations. With a cap of 1 just iteration 0 runs, so even an
    // exact cube reports failure, and a cap of 0 does the same.
    EXPECT_FALSE(once.snap_to_orthogonal(0.05, 1e-6, 1e-12, 1));
    ::testing::internal::GetCapturedStdout();
    polymesh_t never = box_mesh(1, 1, 1);
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(never.snap_to_orthogonal(0.05, 1e-6, 1e-12, 0));
    ::testing::internal::GetCapturedStdout();
}

TEST(PlateSnap, LargeNormalChangeGivesUp)
{
    polymesh_t mesh = box_mesh(2, 2, 2);
    // Two faces tilted by 12 degrees can be off square by up to 24 degrees, a dot product of about
    // 0.41. The tolerance of 0.6 still accepts such edges, so the refusal comes from the size of
    // the correction.
    tilt_faces(mesh, 12 * kDegree, 7);
    std::vector<V3> before;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(mesh.snap_to_orthogonal(0.6, 1e-6, 1e-12, 10));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("  normal delta norm = "), std::string::npos) << out;
    EXPECT_EQ(out.find("  iteration 0 error"), std::string::npos) << "no step is taken:\n" << out;
}

TEST(PlateSnap, PrismWithOnlyLeafSidesSnapsWithoutSolving)
{
    // Top and bottom are one group; each side is a leaf, so no pair of
    // groups is left to solve. The sides are still turned square.
    polymesh_t mesh = triangular_prism();
    // The sides are picked by their nearly horizontal normals. Turning about z x n, a horizontal
    // axis in the face, tips each side towards the caps by about 0.005 without changing its
    // compass direction.
    for (pm_face_t* f : mesh.faces)
        if (std::abs(f->plane.n[2]) < 0.5) f->plane.n = rotated(f->plane.n, V3(0, 0, 1).cross(f->plane.n), 0.3 * kDegree);
    mesh.points.clear();
    ::testing::internal::CaptureStdout();
    // Declared outside the macro because the assignment happens inside its statement and the value
    // is read later.
    bool done = false;
    EXPECT_NO_THROW(done = mesh.snap_to_orthogonal(0.05, 1e-6, 1e-12, 10));
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(done) << out;
    // The six edges round the caps qualify. The three upright ones have dot products of about
    // 0.71, 0.45 and 0.32, far over 0.05.
    EXPECT_TRUE(has_line(out, "  6 out of 9 edges are nearly orthogonal")) << out;
    EXPECT_TRUE(has_line(out, "  faces 5, mobile faces 5, groups 4, leaves 3")) << out;
    // Each side pairs with the cap group, giving three pairs, and pruning the leaves removes them
    // all.
    EXPECT_TRUE(has_line(out, "  unique neighbors 3, pruned neighbors 0")) << out;
    EXPECT_LE(worst_orthogonal_dot(mesh, 0.05), 1e-12);
    EXPECT_EQ(mesh.invariant_fault(), "");

    // A regular tetrahedron has no orthogonal edge at all.
    const std::vector<V3> corners = {V3(1, 1, 1), V3(1, -1, -1), V3(-1, 1, -1), V3(-1, -1, 1)};
    Faces sides;
    for (int k = 0; k < 4; ++k) {
        std::vector<int> f;
        for (int i = 0; i < 4; ++i)
            if (i != k) f.push_back(i);
        // The face opposite corner k must face away from k. A normal pointing towards k means the
        // winding is inward, and swapping two indices reverses it.
        const V3 n = (corners[f[1]] - corners[f[0]]).cross(corners[f[2]] - corners[f[0]]);
        if (n.dot(corners[f[0]] - corners[k]) < 0) std::swap(f[1], f[2]);
        sides.push_back({f});
    }
    polymesh_t tet(corners, sides);
    ASSERT_EQ(tet.invariant_fault(), "");
    ::testing::internal::CaptureStdout();
    // Neighbouring faces have normals with a dot product of -1/3, so nothing qualifies. The call
    // must cope with an empty problem; its return value is not checked.
    EXPECT_NO_THROW(tet.snap_to_orthogonal(0.01, 1e-6, 1e-12, 10));
    EXPECT_TRUE(has_line(::testing::internal::GetCapturedStdout(), "  0 out of 6 edges are nearly orthogonal"));
}

TEST(PlateSnap, StepAgreesWithJacobiSvd)
{
    std::mt19937 random(11);
    std::normal_distribution<double> normal;
    struct Case
    {
        const char* name;
        int rows, cols;
        int copies;  ///< columns repeated to lose rank
    };
    const Case cases[] = {{"box system", 3, 6, 0}, {"tall", 12, 6, 0}, {"wide", 4, 10, 0},
                          {"rank deficient", 9, 8, 3}, {"one row", 1, 4, 0}, {"scaled columns", 7, 7, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Eigen::MatrixXd A(c.rows, c.cols);
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.cols; ++j) A(i, j) = normal(random);
        // Overwrites the last columns with doubled copies of the first. With 8 columns and 3
        // copies, columns 7, 6 and 5 become twice columns 0, 1 and 2, leaving rank 5.
        for (int k = 0; k < c.copies; ++k) A.col(c.cols - 1 - k) = A.col(k) * 2.0;
        // Shrinking one column pushes a singular value below 1e-4 of the largest, so both solvers
        // must treat that direction as rank lost instead of dividing by it.
        if (std::string(c.name) == "scaled columns") A.col(3) *= 1e-6;
        Eigen::VectorXd b(c.rows);
        for (int i = 0; i < c.rows; ++i) b(i) = normal(random);

        std::vector<double> a, bb(b.data(), b.data() + c.rows);
        // The matrix is flattened row by row, so entry (i, j) sits at i * cols + j.
        for (int i = 0; i < c.rows; ++i)
            for (int j = 0; j < c.cols; ++j) a.push_back(A(i, j));
        const std::vector<double> x = quillfab::min_norm_least_squares(a, c.rows, c.cols, bb, 1e-4);

        Eigen::JacobiSVD<Eigen::MatrixXd> svd(A, Eigen::ComputeThinU | Eigen::ComputeThinV);
        // Eigen's threshold is relative to the largest singular value. It has to equal the cutoff
        // passed above, or the two could settle on different ranks.
        svd.setThreshold(1e-4);
        const Eigen::VectorXd y = svd.solve(b);
        ASSERT_EQ(x.size(), std::size_t(c.cols));
        // Components can be compared directly because the shortest least-squares solution is
        // unique, even for the wide and rank-deficient systems. The tolerance grows with the size
        // of the solution.
        for (int j = 0; j < c.cols; ++j) EXPECT_NEAR(x[j], y(j), 1e-9 * (1 + y.norm())) << "component " << j;
    }
    // With no equations the shortest solution is zero in each of the three unknowns.
    EXPECT_EQ(quillfab::min_norm_least_squares({}, 0, 3, {}, 1e-4), std::vector<double>(3, 0.0));
}

TEST(PlateSnap, AxisAlignedSnapsOnlyWithinTolerance)
{
    polymesh_t mesh = box_mesh(2, 1, 1);
    tilt_faces(mesh, 0.2 * kDegree, 5);
    const struct
    {
        double tolerance;
        const char* last_line;
        bool aligned;
    } cases[] = {{0, "  skipped error = ", false}, {1e-2, "  nothing skipped\n", true}};
    for (const auto& c : cases) {
        // Each tolerance starts again from the tilted mesh, so the cases do not depend on their
        // order.
        polymesh_t m(mesh);
        ::testing::internal::CaptureStdout();
        m.snap_to_axis_aligned(c.tolerance);
        const std::string out = ::testing::internal::GetCapturedStdout();
        EXPECT_NE(out.find(c.last_line), std::string::npos) << out;
        for (const pm_face_t* f : m.faces) {
            // Exact equality is intended: a snapped normal has a component of exactly 1 or -1,
            // while a tilt of 0.2 degrees leaves the largest at about 0.999994.
            const double big = std::max({std::abs(f->plane.n[0]), std::abs(f->plane.n[1]), std::abs(f->plane.n[2])});
            EXPECT_EQ(big == 1.0, c.aligned);
        }
        EXPECT_TRUE(m.points.empty());
    }
}

TEST(PlateSnap, CoplanarFacesShareTheAreaWeightedPlanePoint)
{
    // Two boxes side by side whose tops differ by a hair: split top faces of
    // one flat surface, as clustering of a scanned slab leaves them.
    polymesh_t a = box_mesh(1, 1, 1), b = box_mesh(1, 1, 1.0001);
    // Moving the plane points shifts the whole box by 3 in x without touching any normal or the
    // height of the top. The stored points are then out of date and are cleared before the merge.
    for (pm_face_t* f : b.faces) f->plane.x0 += V3(3, 0, 0);
    b.points.clear();
    a.merge(b);
    ::testing::internal::CaptureStdout();
    a.snap_to_coplanar(false, 1e-3, 1e-6);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("snap_to_coplanar:\n  change normals = 0\n"), std::string::npos) << out;
    int tops = 0;
    for (const pm_face_t* f : a.faces)
        if (f->plane.n[2] > 0.5) {
            // Both tops have area 1, so the weighted height is the plain mean of 1 and 1.0001.
            // With areas 1 and 3 it would be 1.000075.
            EXPECT_NEAR(f->plane.x0[2], 1.00005, 1e-12);
            ++tops;
        }
    // The two tops stay separate faces on a shared plane, and the count also shows that the loop
    // really checked them.
    EXPECT_EQ(tops, 2);
    EXPECT_NE(out.find("  normal error = 0\n"), std::string::npos) << out;
}

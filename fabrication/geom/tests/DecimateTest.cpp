// Quadric decimation under the normal and face-quality vetoes.

#include <gtest/gtest.h>

#include "quill/OpenMeshPrelude.h"
#include <OpenMesh/Tools/Decimater/DecimaterT.hh>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "GeomTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/mesh/decimate.h"
#include "fab/mesh/face_quality_module.h"

namespace {

using namespace geomtest;
using quill::TriMesh;
using VH = OpenMesh::VertexHandle;

// As the error bound this rejects no collapse, leaving the collapse count, the normal bound and
// the quality veto to stop the decimation.
const double no_bound = std::numeric_limits<double>::infinity();

Vec3 position(const TriMesh& mesh, VH v) { return quill::to_vector(mesh.point(v)); }

// Starts from 1, the quality of an equilateral triangle and the highest there is, so a mesh
// without faces also gives 1.
double min_quality(const TriMesh& mesh)
{
    double q = 1;
    for (auto f : mesh.faces()) {
        auto t = mesh.triangle(f);
        q = std::min(q, quillfab::triangle_quality(quillfab::triangle_t<3>{t.x0, t.x1, t.x2}));
    }
    return q;
}

TEST(TriangleQuality, IsOneForEquilateralAndZeroWithoutArea)
{
    const double h = std::sqrt(3.0) / 2;
    struct Case
    {
        quillfab::triangle_t<3> tri;
        double quality;
    };
    // The second triangle is equilateral with edges of 1000 and away from the origin, which checks
    // that quality depends on neither size nor position. The two zero cases differ: one has three
    // distinct points on a line, the other a repeated corner. The last comes to about 0.866.
    const Case cases[] = {
        {{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0.5, h, 0)}, 1.0},
        {{Vec3(5, 5, 5), Vec3(5, 5, 1005), Vec3(5, 1000 * h + 5, 505)}, 1.0},
        {{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(2, 0, 0)}, 0.0},
        {{Vec3(1, 2, 3), Vec3(1, 2, 3), Vec3(0, 0, 1)}, 0.0},
        // Right isosceles: 4/sqrt(3) * 1/2 / ((1 + 1 + 2) / 3).
        {{Vec3(0, 0, 0), Vec3(1, 0, 0), Vec3(0, 1, 0)}, 4 / std::sqrt(3.0) * 0.5 / (4.0 / 3)},
    };
    for (const Case& c : cases) EXPECT_NEAR(c.quality, quillfab::triangle_quality(c.tri), 1e-12);
}

// A flat hexagonal fan around vertex 0 whose second rim vertex lies `offset`
// outside the chord between its neighbours; collapsing the centre into the
// first rim vertex makes that rim triangle a sliver.
struct FanCase
{
    double offset;
    // What the module should return for the collapse: OpenMesh uses -1 for an illegal collapse and
    // 0 for a legal one.
    float verdict;
};

class FaceQualityVeto : public testing::TestWithParam<FanCase>
{
};

// Asks the module about a single collapse without carrying it out. Moving the centre into rim[0]
// removes the two faces on that edge and leaves four, of which the one that becomes rim[0],
// rim[1], rim[2] decides the verdict.
TEST_P(FaceQualityVeto, JudgesTheSurvivingFaces)
{
    TriMesh mesh;
    mesh.request_face_normals();
    const VH centre = mesh.add_vertex(TriMesh::Point(0, 0, 0));
    std::vector<VH> rim;
    for (int i = 0; i < 6; ++i) {
        const double a = M_PI / 3 * i;
        rim.push_back(mesh.add_vertex(TriMesh::Point(std::cos(a), std::sin(a), 0)));
    }
    // The chord from rim[0] to rim[2] is sqrt(3) long and its midpoint lies 0.5 from the centre,
    // so the unit vector points straight outward. The triangle on it has area sqrt(3) / 2 times
    // the offset and a mean squared edge of about 1.5, hence the factor 1.33. An offset of 5e-6
    // gives 6.7e-6, under the bound, and 1e-5 gives 1.33e-5, over it.
    const Vec3 chord_mid = (position(mesh, rim[0]) + position(mesh, rim[2])) / 2;
    mesh.set_point(rim[1], quill::to_ovec(chord_mid + GetParam().offset * chord_mid.unit_vector()));
    for (int i = 0; i < 6; ++i) mesh.add_face(centre, rim[i], rim[(i + 1) % 6]);
    mesh.update_face_normals();

    OpenMesh::Decimater::DecimaterT<TriMesh> decimater(mesh);
    quillfab::FaceQualityModule<TriMesh>::Handle handle;
    decimater.add(handle);
    auto& module = decimater.module(handle);
    EXPECT_EQ("FaceQuality", module.name());
    // A binary module only allows or forbids a collapse. OpenMesh accepts just one non-binary
    // module per decimater, so this one must stay binary to work beside a module that ranks
    // collapses by error.
    EXPECT_TRUE(module.is_binary());
    // The halfedge direction matters: its start vertex, the centre, is the one removed, and its
    // end, rim[0], is the one that stays.
    const OpenMesh::Decimater::CollapseInfoT<TriMesh> ci(mesh, mesh.find_halfedge(centre, rim[0]));
    EXPECT_EQ(GetParam().verdict, module.collapse_priority(ci));
}

// The rim triangle's quality is about 1.33 times the offset; the bound is 1e-5.
INSTANTIATE_TEST_SUITE_P(Offsets, FaceQualityVeto,
                         testing::Values(FanCase{0.0, -1.0f}, FanCase{1e-7, -1.0f}, FanCase{5e-6, -1.0f},
                                         FanCase{1e-5, 0.0f}, FanCase{0.3, 0.0f}));

TriMesh sphere(int rings, int segments)
{
    TriMesh mesh;
    add_sphere(mesh, rings, segments, 1.0);
    return mesh;
}

// Each vertex of the sphere sits on a curved surface, so removing one costs some error and a bound
// of 0 forbids it. What remains visible is the compaction.
TEST(Decimate, ZeroErrorBoundOnlyCompacts)
{
    TriMesh mesh = sphere(12, 24);
    std::vector<Vec3> before;
    for (auto v : mesh.vertices()) before.push_back(position(mesh, v));
    const std::size_t faces = mesh.n_faces();
    // A dead vertex among the live ones is dropped by the compaction.
    mesh.delete_vertex(mesh.add_vertex(TriMesh::Point(9, 9, 9)));
    quillfab::decimate(mesh, 0, 90, 0.0);
    ASSERT_EQ(before.size(), mesh.n_vertices());
    EXPECT_EQ(faces, mesh.n_faces());
    // Comparing by index works because the dead vertex was added last: dropping it leaves no gap
    // among the others for compaction to fill.
    for (std::size_t i = 0; i < before.size(); ++i) EXPECT_EQ(before[i], position(mesh, VH(int(i))));
    // The mesh came without face normals, so any that decimation needs for its own checks must be
    // released again.
    EXPECT_FALSE(mesh.has_face_normals());
}

TEST(Decimate, CollapseBoundCountsVertices)
{
    for (int bound : {1, 7}) {
        TriMesh mesh = sphere(12, 24);
        const std::size_t vertices = mesh.n_vertices();
        quillfab::decimate(mesh, bound, 90, no_bound);
        // Each collapse removes one vertex, so with this many candidates the bound is reached
        // exactly.
        EXPECT_EQ(vertices - bound, mesh.n_vertices()) << bound;
        // A closed triangle mesh of sphere type has V - E + F = 2 and 3F = 2E, so F = 2V - 4. The
        // 266 vertices less 7 give 259, and 514 faces.
        EXPECT_EQ(2 * mesh.n_vertices() - 4, mesh.n_faces()) << bound;
    }
}

struct SphereCase
{
    bool face_normals;
    bool vertex_normals;
};

class DecimateSphere : public testing::TestWithParam<SphereCase>
{
};

TEST_P(DecimateSphere, StaysClosedWellShapedAndKeepsItsNormalsCurrent)
{
    TriMesh mesh = sphere(50, 100);  // 9,800 faces
    ASSERT_EQ(9800u, mesh.n_faces());
    if (GetParam().face_normals) {
        mesh.request_face_normals();
        mesh.update_face_normals();
    }
    if (GetParam().vertex_normals) {
        mesh.request_vertex_normals();
        // Vertex normals are averaged from the stored face normals, so those must exist and be
        // current first.
        if (mesh.has_face_normals()) mesh.update_vertex_normals();
    }
    const std::size_t vertices = mesh.n_vertices();
    quillfab::decimate(mesh, 1000, 30, no_bound);
    EXPECT_EQ(vertices - 1000, mesh.n_vertices());
    EXPECT_EQ("", connectivity_fault(mesh));
    EXPECT_FALSE(mesh.has_boundary());
    EXPECT_GE(min_quality(mesh), 1e-5);
    // No face has turned past the bound from the surface it came from.
    for (auto f : mesh.faces()) {
        const auto t = mesh.triangle(f);
        const Vec3 radial = ((t.x0 + t.x1 + t.x2) / 3).unit_vector();
        // On a unit sphere about the origin, the direction to a face's centroid stands in for the
        // original surface normal there. The limit is the cosine of the 30 degrees passed to
        // decimate, about 0.866.
        ASSERT_GT(quill::to_vector(mesh.calc_face_normal(f)).dot(radial), std::cos(M_PI / 6)) << f.idx();
    }
    EXPECT_EQ(GetParam().face_normals, mesh.has_face_normals());
    // Normals the caller had requested must match the decimated geometry, not the faces as they
    // were before the collapses.
    if (mesh.has_face_normals()) {
        for (auto f : mesh.faces()) {
            const Vec3 stored = quill::to_vector(mesh.normal(f));
            ASSERT_LT((stored - quill::to_vector(mesh.calc_face_normal(f))).length(), 1e-12) << f.idx();
        }
    }
    if (GetParam().vertex_normals && GetParam().face_normals) {
        for (auto v : mesh.vertices()) {
            Vec3 sum;
            // The expected vertex normal is the plain sum of the surrounding face normals, scaled
            // to unit length, without weighting by area or angle. It therefore needs the stored
            // face normals just checked.
            for (auto f : mesh.vf_range(v)) sum += quill::to_vector(mesh.normal(f));
            ASSERT_LT((quill::to_vector(mesh.normal(v)) - sum.unit_vector()).length(), 1e-9) << v.idx();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Normals, DecimateSphere,
                         testing::Values(SphereCase{false, false}, SphereCase{true, true}));

// A jittered sheet folded along the x axis: flat for y <= 0, rising at the
// given angle for y >= 0. Every face lies in one of the two planes.
TriMesh folded_sheet(int n, double angle)
{
    TriMesh mesh;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<VH> grid;
    for (int j = -n; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool rim = i == 0 || i == n || j == -n || j == n;
            const double x = i + (rim ? 0 : jitter(random));
            // Row j = 0 keeps y at exactly 0, so the fold stays straight while its vertices still
            // shift along x. Rows -1 and 1 stay at least 0.7 away from it, so no face has corners
            // on both sides.
            const double y = j + (rim || j == 0 ? 0 : jitter(random));
            grid.push_back(mesh.add_vertex(TriMesh::Point(x, y, std::max(0.0, y) * std::tan(angle))));
        }
    for (int j = 0; j < 2 * n; ++j)
        for (int i = 0; i < n; ++i) {
            // Rows hold n + 1 vertices, so adding n + 1 to an index moves one step in y. Going a,
            // b, c and a, c, d makes the faces counterclockwise from above, with normals towards
            // positive z.
            const VH a = grid[j * (n + 1) + i], b = grid[j * (n + 1) + i + 1];
            const VH c = grid[(j + 1) * (n + 1) + i + 1], d = grid[(j + 1) * (n + 1) + i];
            mesh.add_face(a, b, c);
            mesh.add_face(a, c, d);
        }
    return mesh;
}

TEST(Decimate, NormalBoundKeepsFacesInTheirPlanes)
{
    // Collapses within either plane cost nothing; moving a fold vertex off the
    // fold turns faces by the fold angle, 20 degrees, and costs error.
    const double fold = 20 * M_PI / 180;
    const Vec3 flat(0, 0, 1), rising(0, -std::sin(fold), std::cos(fold));
    for (double bound : {10.0, 30.0}) {
        TriMesh mesh = folded_sheet(10, fold);
        // A count of 0 sets no limit on the collapses, so only the vetoes end the run.
        quillfab::decimate(mesh, 0, bound, no_bound);
        int turned = 0;
        for (auto f : mesh.faces()) {
            const Vec3 normal = quill::to_vector(mesh.calc_face_normal(f));
            // A face counts as turned when its normal matches neither plane, which happens once it
            // spans the fold.
            if ((normal - flat).length() > 1e-9 && (normal - rising).length() > 1e-9) ++turned;
        }
        // The fold angle of 20 degrees lies between the two bounds. The run at 30 shows that such
        // collapses are really on offer, so the zero at 10 is the work of the normal bound.
        if (bound < 20)
            EXPECT_EQ(0, turned);
        else
            EXPECT_GT(turned, 0);
    }
}

TEST(Decimate, FlatSheetNeverFoldsNorDegenerates)
{
    // Every collapse in a plane has quadric error 0: only the vetoes keep the
    // sheet from folding over itself or collapsing into slivers.
    TriMesh mesh;
    const int n = 24;
    std::mt19937 random(3);
    std::uniform_real_distribution<double> jitter(-0.3, 0.3);
    std::vector<VH> grid;
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i) {
            const bool rim = i == 0 || j == 0 || i == n || j == n;
            grid.push_back(mesh.add_vertex(
                TriMesh::Point(i + (rim ? 0 : jitter(random)), j + (rim ? 0 : jitter(random)), 0)));
        }
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const VH a = grid[j * (n + 1) + i], b = grid[j * (n + 1) + i + 1];
            const VH c = grid[(j + 1) * (n + 1) + i + 1], d = grid[(j + 1) * (n + 1) + i];
            mesh.add_face(a, b, c);
            mesh.add_face(a, c, d);
        }
    const std::size_t faces = mesh.n_faces();
    quillfab::decimate(mesh, 0, 45, no_bound);
    // The sheet starts with 2 * 24 * 24 = 1152 faces, so fewer than 288 may remain. Without this,
    // vetoes that blocked everything would pass the checks below.
    EXPECT_LT(mesh.n_faces(), faces / 4);
    EXPECT_EQ("", connectivity_fault(mesh));
    EXPECT_GE(min_quality(mesh), 1e-5);
    for (auto f : mesh.faces()) {
        const Vec3 normal = quill::to_vector(mesh.calc_face_normal(f));
        // In a flat sheet a face's normal is either +z or -z, so a face folded over gives -1 and
        // fails.
        ASSERT_GT(normal.z(), std::cos(M_PI / 4)) << f.idx();
    }
}

}  // namespace

namespace {

TEST(Decimate, TheCountingFormKeepsLockedVerticesAndSaysHowManyWent)
{
    TriMesh mesh = sphere(16, 32);
    const std::size_t vertices = mesh.n_vertices();
    // Lock the upper half: only lower vertices may go.
    std::vector<Vec3> locked;
    for (const VH v : mesh.vertices()) {
        if (mesh.point(v)[2] > 0) {
            // The lock is part of the vertex status, which has to travel with the vertex through
            // compaction for the count below to find it again.
            mesh.status(v).set_locked(true);
            locked.push_back(position(mesh, v));
        }
    }
    // The limit is far above the vertex count, so it never ends the run; the locks and the other
    // bounds do.
    const int removed = quill::decimate(mesh, 1000000, 90, 1.0, 0.0);
    EXPECT_GT(removed, 0);
    EXPECT_EQ(vertices - removed, mesh.n_vertices());
    std::size_t still_there = 0;
    for (const VH v : mesh.vertices()) {
        if (mesh.status(v).locked()) {
            ++still_there;
            EXPECT_GT(mesh.point(v)[2], 0);
        }
    }
    // Handles may be renumbered by compaction, so survivors are counted by their lock flag instead
    // of looked up by their old index.
    EXPECT_EQ(still_there, locked.size());
    EXPECT_EQ(quill::decimate(mesh, 0, 90, 1.0, 0.0), 0);
}

}  // namespace

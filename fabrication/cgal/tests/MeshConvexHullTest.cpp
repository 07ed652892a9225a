// The convex hull of meshes as users bring them: a coarse CAD box, an L
// whose notch the hull closes, two shells, an inside-out box, long thin
// triangles and a dense sphere; flat and tiny inputs give no faces.

#include "fab/triangulation/mesh_convex_hull.h"

#include "quill/TriMesh.h"
#include "quill/Shapes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

namespace {

using quill::TriMesh;
using V3 = quill::Vector<double, 3>;

void add_box(TriMesh& mesh, const V3& lo, const V3& hi, bool inward = false)
{
    TriMesh::VertexHandle v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.add_vertex(TriMesh::Point(i & 1 ? hi[0] : lo[0], i & 2 ? hi[1] : lo[1], i & 4 ? hi[2] : lo[2]));
    }
    const int quads[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& c : quads) {
        if (inward) {
            mesh.add_face(v[c[0]], v[c[2]], v[c[1]]);
            mesh.add_face(v[c[0]], v[c[3]], v[c[2]]);
        } else {
            mesh.add_face(v[c[0]], v[c[1]], v[c[2]]);
            mesh.add_face(v[c[0]], v[c[2]], v[c[3]]);
        }
    }
}

/// An L profile in x-z, 10 deep in y: the foot 30 x 5, the upright 5 x 30.
void add_l(TriMesh& mesh)
{
    add_box(mesh, V3(0, 0, 0), V3(30, 10, 5));
    add_box(mesh, V3(0, 0, 5), V3(5, 10, 30));
}

struct Case
{
    std::string name;
    std::function<void(TriMesh&)> build;
    double volume;  // of the hull
    int faces;      // -1: any closed count
};

TEST(MeshConvexHull, ClosedOutwardHullsOfTheMeshesUsersBring)
{
    const Case cases[] = {
        {"coarse CAD box", [](TriMesh& m) { add_box(m, V3(-1, 2, 3), V3(4, 8, 5)); }, 5 * 6 * 2, 12},
        {"inside-out box", [](TriMesh& m) { add_box(m, V3(0, 0, 0), V3(2, 3, 4), true); }, 24, 12},
        // The notch is filled: the prism over the triangle-cut square.
        {"L profile", add_l, 10 * (30.0 * 30.0 - 0.5 * 25 * 25), -1},
        {"two shells far apart",
         [](TriMesh& m) {
             add_box(m, V3(0, 0, 0), V3(1, 1, 1));
             add_box(m, V3(9, 0, 0), V3(10, 1, 1));
         },
         10, 12},
        {"long thin sliver box", [](TriMesh& m) { add_box(m, V3(0, 0, 0), V3(1000, 0.01, 0.02)); }, 1000 * 0.01 * 0.02,
         12},
    };
    for (const Case& c : cases) {
        TriMesh mesh;
        c.build(mesh);
        const auto hull = quill::mesh_convex_hull(mesh);
        EXPECT_FALSE(hull->has_boundary()) << c.name;
        EXPECT_NEAR(hull->volume(), c.volume, 1e-9 * std::fabs(c.volume) + 1e-12) << c.name;
        if (c.faces >= 0) EXPECT_EQ(static_cast<int>(hull->n_faces()), c.faces) << c.name;
        // Every hull corner is an input point.
        for (const auto v : hull->vertices()) {
            bool found = false;
            for (const auto w : mesh.vertices()) found = found || hull->point(v) == mesh.point(w);
            EXPECT_TRUE(found) << c.name;
        }
    }
}

TEST(MeshConvexHull, ADenseSphereGivesAClosedHullJustInsideIt)
{
    const auto sphere = quill::sphere_mesh(6, V3(1, 2, 3), 5.0);
    const auto hull = quill::mesh_convex_hull(*sphere);
    EXPECT_FALSE(hull->has_boundary());
    EXPECT_GT(hull->n_faces(), sphere->n_faces() / 2);
    EXPECT_LE(hull->volume(), 4.0 / 3 * M_PI * 125);
    EXPECT_NEAR(hull->volume(), sphere->volume(), 1e-6 * sphere->volume());
}

TEST(MeshConvexHull, InputsThatSpanNoVolumeGiveNoFaces)
{
    TriMesh empty;
    EXPECT_EQ(quill::mesh_convex_hull(empty)->n_faces(), 0u);

    TriMesh flat;  // a square of two triangles
    const auto a = flat.add_vertex(TriMesh::Point(0, 0, 1)), b = flat.add_vertex(TriMesh::Point(1, 0, 1));
    const auto c = flat.add_vertex(TriMesh::Point(1, 1, 1)), d = flat.add_vertex(TriMesh::Point(0, 1, 1));
    flat.add_face(a, b, c);
    flat.add_face(a, c, d);
    EXPECT_EQ(quill::mesh_convex_hull(flat)->n_faces(), 0u);

    // A broken download with a lost coordinate: the point is left out.
    TriMesh box;
    add_box(box, V3(0, 0, 0), V3(1, 1, 1));
    box.add_vertex(TriMesh::Point(std::numeric_limits<double>::quiet_NaN(), 0, 0));
    EXPECT_NEAR(quill::mesh_convex_hull(box)->volume(), 1, 1e-12);
}

}  // namespace

// The fine mesh of the one-strip paneling (every triangle split in six round
// its centroid) and the walk that threads one band through it past a tour's
// cut edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "GeomTestUtil.h"
#include "MeshTestUtil.h"
#include "PanelTestUtil.h"
#include "fab/panel/panel_set.h"
#include "fab/panel/six_strip.h"
#include "quill/shapes.h"

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using OpenMesh::VertexHandle;
using quill::TriMesh;

double LengthCost(const quillfab::panel_set_t::panel_ptr& panel) { return panel->length(); }

/// The ends of a fine edge as points.
std::set<std::vector<double>> ends(const TriMesh& mesh, EdgeHandle e)
{
    std::set<std::vector<double>> out;
    const auto v = mesh.vertex_handles(e);
    for (int i = 0; i < 2; ++i) {
        const auto p = mesh.point(v[i]);
        out.insert({p[0], p[1], p[2]});
    }
    return out;
}

}  // namespace

TEST(PanelStripTest, SixSubdivideSplitsEveryTriangleRoundItsCentroid)
{
    // One long thin triangle, a 12-triangle CAD box and an 80-face icosphere:
    // V + E + F vertices, 6F triangles, and each input edge's list holds its
    // two halves (once per face beside it).
    TriMesh sliver;
    sliver.add_face(sliver.add_vertex(TriMesh::Point(0, 0, 0)), sliver.add_vertex(TriMesh::Point(100, 0, 0)),
                    sliver.add_vertex(TriMesh::Point(50, 0.01, 0)));
    TriMesh box;
    geomtest::add_cube(box, geomtest::Vec3(0, 0, 0), 2);
    const auto sphere = quill::sphere_mesh(1, geomtest::Vec3(), 1.0);
    for (const TriMesh* mesh : {&sliver, &box, sphere.get()}) {
        SCOPED_TRACE(testing::Message() << mesh->n_faces() << " faces");
        quillfab::sub_edge_map edges;
        const auto sub = quillfab::six_subdivide(*mesh, edges);
        EXPECT_EQ(sub->n_vertices(), mesh->n_vertices() + mesh->n_edges() + mesh->n_faces());
        EXPECT_EQ(sub->n_faces(), 6 * mesh->n_faces());
        EXPECT_EQ("", geomtest::connectivity_fault(*sub));
        EXPECT_NEAR(sub->area(), mesh->area(), 1e-12 * mesh->area());
        for (VertexHandle v : mesh->vertices()) EXPECT_EQ(sub->point(v), mesh->point(v));
        ASSERT_EQ(edges.size(), mesh->n_edges());
        for (EdgeHandle e : mesh->edges()) {
            const auto& list = edges.at(e);
            EXPECT_EQ(list.size(), mesh->is_boundary(e) ? 2u : 4u);
            const auto v = mesh->vertex_handles(e);
            const auto a = mesh->point(v[0]), b = mesh->point(v[1]), m = (a + b) * 0.5;
            const std::set<std::set<std::vector<double>>> halves = {
                {{a[0], a[1], a[2]}, {m[0], m[1], m[2]}}, {{m[0], m[1], m[2]}, {b[0], b[1], b[2]}}};
            std::set<std::set<std::vector<double>>> got;
            for (EdgeHandle s : list) got.insert(ends(*sub, s));
            EXPECT_EQ(got, halves);
        }
    }
}

TEST(PanelStripTest, TheWalkCrossesNoCutAndLeavesEveryOtherEdgeCut)
{
    // The icosphere merged into one tour: the band covers the tour, never
    // crosses a fine edge on the tour's cuts, and every fine edge it did not
    // cross is cut.
    const paneltest::Mesh sphere = quill::sphere_mesh(1, geomtest::Vec3(), 1.0);
    quillfab::panel_set_t set(paneltest::MeshPtr(sphere), &LengthCost, 5);
    while (set.tours.size() > 1 && set.step_merge_tours()) {
    }
    ASSERT_EQ(set.tours.size(), 1u);
    const auto& tour = *set.tours.begin();
    quillfab::sub_edge_map edges;
    const quill::Ptr<const TriMesh> sub(quillfab::six_subdivide(*sphere, edges));
    std::vector<FaceHandle> faces;
    std::unordered_set<EdgeHandle> cuts;
    const FaceHandle root = quillfab::six_panel_info(sub, tour->boundary, edges, faces, cuts);
    ASSERT_FALSE(faces.empty());
    EXPECT_EQ(faces.front(), root);
    std::unordered_set<EdgeHandle> tour_cuts;
    for (EdgeHandle e : tour->boundary) tour_cuts.insert(edges.at(e).begin(), edges.at(e).end());
    for (EdgeHandle e : tour_cuts) EXPECT_TRUE(cuts.count(e));
    bool root_on_cut = false;
    for (EdgeHandle e : sub->fe_range(root)) root_on_cut = root_on_cut || tour_cuts.count(e);
    EXPECT_TRUE(root_on_cut);
    const std::unordered_set<FaceHandle> band(faces.begin(), faces.end());
    size_t crossed = 0;
    for (EdgeHandle e : sub->edges()) {
        if (cuts.count(e)) continue;
        ++crossed;
        for (int i = 0; i < 2; ++i) EXPECT_TRUE(band.count(sub->face_handle(sub->halfedge_handle(e, i))));
    }
    // The band is joined through its crossed edges only, as a chain of faces.
    EXPECT_EQ(crossed + 1, band.size());
    EXPECT_GT(band.size(), 1u);
}

TEST(PanelStripTest, ATourWithoutCutsGivesNoStrip)
{
    quillfab::sub_edge_map edges;
    const auto sphere = quill::sphere_mesh(0, geomtest::Vec3(), 1.0);
    const quill::Ptr<const TriMesh> sub(quillfab::six_subdivide(*sphere, edges));
    std::vector<FaceHandle> faces;
    std::unordered_set<EdgeHandle> cuts;
    try {
        quillfab::six_panel_info(sub, {}, edges, faces, cuts);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "six_panel_info: the tour has no cut edge to start the strip from");
    }
    EXPECT_TRUE(faces.empty());
}

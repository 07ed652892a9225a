// The fine mesh of the one-strip paneling (every triangle split in six round
// its centroid) and the walk that threads one band through it past a tour's
// cut edges.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
#include "quill/Shapes.h"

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

namespace {

/// Checks a cut-open panel against its source: it covers its new mesh, is
/// flat and exact with the source's area, its cuts are the new mesh's
/// borders, and every entry pairs the two sides of one opened cut.
void expect_split(const quillfab::panel_t& source, const quillfab::panel_t& split,
                  const quillfab::panel_t::halfedge_map& opposite, size_t opened)
{
    const TriMesh& mesh = *split.mesh;
    EXPECT_NE(split.mesh.get(), source.mesh.get());
    EXPECT_EQ(mesh.n_faces(), source.mesh->n_faces());
    EXPECT_EQ(split.tris.size(), mesh.n_faces());
    EXPECT_EQ("", paneltest::panel_fault(split));
    EXPECT_NEAR(split.area(), source.area(), 1e-12 * source.area());
    size_t borders = 0;
    for (EdgeHandle e : mesh.edges()) {
        borders += mesh.is_boundary(e);
        EXPECT_EQ(mesh.is_boundary(e), split.boundary.count(e) == 1);
    }
    EXPECT_EQ(split.boundary.size(), borders);
    EXPECT_EQ(opposite.size(), 2 * opened);
    for (const auto& [h, k] : opposite) {
        ASSERT_TRUE(opposite.count(k));
        EXPECT_EQ(opposite.at(k), h);
        EXPECT_NE(mesh.edge_handle(h), mesh.edge_handle(k));
        EXPECT_TRUE(mesh.face_handle(h).is_valid() && mesh.face_handle(k).is_valid());
        EXPECT_TRUE(mesh.is_boundary(mesh.edge_handle(h)) && mesh.is_boundary(mesh.edge_handle(k)));
        EXPECT_EQ(mesh.point(mesh.from_vertex_handle(h)), mesh.point(mesh.to_vertex_handle(k)));
        EXPECT_EQ(mesh.point(mesh.to_vertex_handle(h)), mesh.point(mesh.from_vertex_handle(k)));
    }
}

}  // namespace

TEST(PanelStripTest, SplitAtBoundariesOpensTheCutsOfAWholeMeshTour)
{
    // An icosphere merged into one tour: its cuts form a tree through every
    // vertex and all of them open. A fan round one vertex with one spoke cut
    // (to the rim): the spoke opens, the rim gives no entries.
    const paneltest::Mesh sphere = quill::sphere_mesh(1, geomtest::Vec3(), 1.0);
    quillfab::panel_set_t set(paneltest::MeshPtr(sphere), &LengthCost, 5);
    while (set.tours.size() > 1 && set.step_merge_tours()) {
    }
    ASSERT_EQ(set.tours.size(), 1u);
    const auto& tour = *set.tours.begin();
    EXPECT_EQ(tour->boundary.size(), sphere->n_vertices() - 1);
    quillfab::panel_t::halfedge_map opposite;
    const auto split = tour->split_at_boundaries(opposite);
    expect_split(*tour, *split, opposite, tour->boundary.size());
    EXPECT_EQ(split->boundary.size(), 2 * tour->boundary.size());

    const paneltest::Mesh cone = paneltest::fan(6);
    quillfab::panel_t::face_set all;
    quillfab::panel_t::edge_set cuts;
    for (FaceHandle f : cone->faces()) all.insert(f);
    for (EdgeHandle e : cone->edges())
        if (cone->is_boundary(e)) cuts.insert(e);
    cuts.insert(*cone->ve_range(OpenMesh::VertexHandle(0)).begin());
    const quillfab::panel_t fan(paneltest::MeshPtr(cone), FaceHandle(0), all, cuts);
    ASSERT_EQ(fan.boundary.size(), 7u);  // the rim and one spoke
    quillfab::panel_t::halfedge_map fan_opposite;
    const auto fan_split = fan.split_at_boundaries(fan_opposite);
    expect_split(fan, *fan_split, fan_opposite, 1);
    EXPECT_EQ(fan_split->boundary.size(), 8u);
}

namespace {

/// A flat zig-zag strip of 12 triangles between the rails y = 0 and y = 1,
/// bent in its plane by `bend` radians about its vertex (3, 0, 0); its last
/// triangle leaves by its rail first, so only the bend can turn it.
paneltest::Mesh bent_strip(double bend)
{
    paneltest::Mesh mesh = quill::make_ref<TriMesh>();
    std::vector<VertexHandle> v;
    const double c = std::cos(bend), s = std::sin(bend);
    for (int i = 0; i <= 13; ++i) {
        double x = 0.5 * i, y = i % 2;
        if (i > 6) {
            const double dx = x - 3, dy = y;
            x = 3 + c * dx - s * dy;
            y = s * dx + c * dy;
        }
        v.push_back(mesh->add_vertex(TriMesh::Point(x, y, 0)));
    }
    for (int i = 0; i + 2 <= 13; ++i) {
        if (i % 2 == 0)
            mesh->add_face(v[i], v[i + 1], v[i + 2]);
        else
            mesh->add_face(v[i], v[i + 2], v[i + 1]);
    }
    return mesh;
}

double length3(const TriMesh& mesh, OpenMesh::HalfedgeHandle h)
{
    return (mesh.point(mesh.to_vertex_handle(h)) - mesh.point(mesh.from_vertex_handle(h))).length();
}

}  // namespace

TEST(PanelStripTest, StraightenTurnsTheBandBackWithAWedgePairWhereItsSideTurnsPast30Degrees)
{
    struct case_t
    {
        double degrees;
        bool wedges;
    };
    for (const case_t& c : {case_t{0, false}, case_t{29, false}, case_t{31, true}, case_t{-40, true}}) {
        SCOPED_TRACE(testing::Message() << "bend " << c.degrees);
        const paneltest::Mesh strip = bent_strip(c.degrees * M_PI / 180);
        std::vector<FaceHandle> chain;
        for (FaceHandle f : strip->faces()) chain.push_back(f);
        const quillfab::panel_t band(paneltest::MeshPtr(strip), chain);
        ASSERT_EQ("", paneltest::panel_fault(band));
        quillfab::panel_t::halfedge_map correspondence, wedge_pairs;
        const auto straight = band.straighten(correspondence, wedge_pairs);
        const TriMesh& mesh = *straight->mesh;
        EXPECT_EQ("", paneltest::panel_fault(*straight));
        EXPECT_EQ(straight->border.size(), straight->tris.size() + 2);
        EXPECT_EQ(mesh.n_faces(), strip->n_faces() + (c.wedges ? 2 : 0));
        EXPECT_EQ(wedge_pairs.size(), c.wedges ? 2u : 0u);
        for (const auto& [h, k] : wedge_pairs) {
            EXPECT_EQ(wedge_pairs.at(k), h);
            EXPECT_TRUE(mesh.is_boundary(mesh.opposite_halfedge_handle(h)));
            EXPECT_NEAR(length3(mesh, h), length3(mesh, k), 1e-12);
        }
        // Every cut of the strip is found again on the new mesh's border.
        size_t borders = 0;
        for (EdgeHandle e : strip->edges()) borders += strip->is_boundary(e);
        EXPECT_EQ(correspondence.size(), borders);
        for (const auto& [h, k] : correspondence) {
            EXPECT_TRUE(strip->face_handle(h).is_valid() && strip->is_boundary(strip->edge_handle(h)));
            EXPECT_TRUE(mesh.face_handle(k).is_valid() && mesh.is_boundary(mesh.edge_handle(k)));
            EXPECT_EQ(strip->point(strip->from_vertex_handle(h)), mesh.point(mesh.from_vertex_handle(k)));
            EXPECT_EQ(strip->point(strip->to_vertex_handle(h)), mesh.point(mesh.to_vertex_handle(k)));
        }
        // The root's rail, from (0, 0, 0) to (1, 0, 0), runs along +x.
        const auto at = [](const TriMesh& m, const quillfab::flat_tri_t& tri, const TriMesh::Point& p) {
            for (int i = 0; i < 3; ++i)
                if (m.point(tri.v[i]) == p) return tri.p[i];
            ADD_FAILURE() << "no corner at " << p;
            return quillfab::flat_vec2(0, 0);
        };
        const auto& root = straight->flat_tri(straight->root);
        const quillfab::flat_vec2 rail = at(mesh, root, TriMesh::Point(1, 0, 0)) - at(mesh, root, TriMesh::Point(0, 0, 0));
        EXPECT_NEAR(rail[1], 0, 1e-12);
        EXPECT_NEAR(rail[0], 1, 1e-12);
        if (!c.wedges) {
            // Without a turn the layout is the band's own, turned.
            const auto& old_root = band.flat_tri(band.root);
            const quillfab::flat_vec2 d =
                at(*strip, old_root, TriMesh::Point(1, 0, 0)) - at(*strip, old_root, TriMesh::Point(0, 0, 0));
            const double phi = std::atan2(d[1], d[0]);
            for (const auto& [f, tri] : straight->tris) {
                const auto& source = band.flat_tri(FaceHandle(f.idx()));
                for (int i = 0; i < 3; ++i) {
                    const quillfab::flat_vec2 p = at(*strip, source, mesh.point(tri.v[i]));
                    EXPECT_NEAR(tri.p[i][0], std::cos(-phi) * p[0] - std::sin(-phi) * p[1], 1e-9);
                    EXPECT_NEAR(tri.p[i][1], std::sin(-phi) * p[0] + std::cos(-phi) * p[1], 1e-9);
                }
            }
        } else {
            // Past the turn the band runs along +x again: its last stretch
            // of rail (the copies of strip vertices 10 and 12) lies level.
            const auto flat_at = [&](VertexHandle v) {
                for (const auto& [f, tri] : straight->tris)
                    for (int i = 0; i < 3; ++i)
                        if (mesh.point(tri.v[i]) == strip->point(v)) return tri.p[i];
                ADD_FAILURE() << "no copy of vertex " << v.idx();
                return quillfab::flat_vec2(0, 0);
            };
            const quillfab::flat_vec2 last = flat_at(VertexHandle(12)) - flat_at(VertexHandle(10));
            EXPECT_NEAR(last[1], 0, 1e-9);
            EXPECT_NEAR(last[0], 1, 1e-9);
        }
    }
}

TEST(PanelStripTest, OneStripOfAnIcosphereIsOneValidBandWithMatchingPairs)
{
    // The icosphere merged into one tour becomes one long band on its
    // six-split mesh: a flat exact panel whose contour has two more entries
    // than it has triangles, and whose paired half-edges (the two sides of a
    // cut, the two free sides of a wedge) are equally long in 3-D.
    const paneltest::Mesh sphere = quill::sphere_mesh(1, geomtest::Vec3(), 1.0);
    quillfab::panel_set_t set(paneltest::MeshPtr(sphere), &LengthCost, 5);
    while (set.tours.size() > 1 && set.step_merge_tours()) {
    }
    const auto strip = quillfab::one_strip(paneltest::MeshPtr(sphere), set, &LengthCost, 11);
    ASSERT_EQ(strip->tours.size(), 1u);
    const auto& band = *strip->tours.begin();
    EXPECT_EQ("", paneltest::panel_fault(*band));
    EXPECT_EQ(band->border.size(), band->tris.size() + 2);
    EXPECT_GE(band->tris.size(), 6 * sphere->n_faces());
    EXPECT_EQ(strip->seed, 11);
    const TriMesh& mesh = *strip->mesh;
    size_t pairs = 0;
    for (const auto& [h, k] : strip->opp_halfedges) {
        if (!h.is_valid() || !k.is_valid()) continue;
        ++pairs;
        EXPECT_NEAR(length3(mesh, h), length3(mesh, k), 1e-12);
    }
    EXPECT_GT(pairs, 0u);
}

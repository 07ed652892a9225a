// Flattened panels: the unfolding keeps lengths and orientation on coarse and
// dense meshes and on random face trees; the measures of simple shapes; face
// sets that form no tree are refused instead of hanging; darts and contours
// that touch themselves.

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "MeshTestUtil.h"
#include "PanelTestUtil.h"
#include "fab/panel/panel.h"
#include "quill/Shapes.h"

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using paneltest::MeshPtr;
using quillfab::panel_t;

TEST(PanelTest, OneTriangleStartsOnTheXAxisWithItsThirdCornerAbove)
{
    const paneltest::Mesh mesh = paneltest::unit_square();
    const panel_t panel(MeshPtr(mesh), FaceHandle(0));
    ASSERT_EQ(panel.border.size(), 3u);
    EXPECT_EQ(panel.boundary.size(), 3u);
    EXPECT_EQ(panel.id, 0);
    const auto h = mesh->halfedge_handle(FaceHandle(0));
    const double l = (mesh->X()[mesh->to_vertex_handle(h).idx()] - mesh->X()[mesh->from_vertex_handle(h).idx()]).length();
    EXPECT_EQ(panel.border[0].pos, quillfab::flat_vec2(0, 0));
    EXPECT_NEAR(panel.border[1].pos.x(), l, 1e-15);
    EXPECT_EQ(panel.border[1].pos.y(), 0.0);
    EXPECT_GT(panel.border[2].pos.y(), 0.0);
    EXPECT_NEAR(panel.convexity(), M_PI, 1e-12);
    EXPECT_FALSE(panel.has_darts());
    EXPECT_FALSE(panel.touches_self());
    EXPECT_EQ(paneltest::panel_fault(panel), "");
}

TEST(PanelTest, TheUnitSquareUnfoldsToItself)
{
    const paneltest::Mesh mesh = paneltest::unit_square();
    const panel_t panel(MeshPtr(mesh), std::vector<FaceHandle>{FaceHandle(0), FaceHandle(1)});
    EXPECT_NEAR(panel.area(), 1.0, 1e-15);
    EXPECT_NEAR(panel.length(), 4.0, 1e-14);
    EXPECT_NEAR(panel.compactness(), 12.566370614359172 / 16, 1e-14);
    EXPECT_EQ(panel.border.size(), 4u);
    EXPECT_NEAR(panel.bounds.max[0] - panel.bounds.min[0], std::sqrt(2.0), 1e-12);  // laid along the diagonal
    EXPECT_FALSE(panel.is_intersect_self());
    EXPECT_EQ(paneltest::panel_fault(panel), "");
}

// Whole meshes cut along random spanning trees of their faces: closed ones
// (a 12-triangle box, an icosphere, a latitude-longitude sphere with its
// slivers at the poles) and open ones (a strip of 100-long, 0.01-wide
// slivers).
TEST(PanelTest, RandomFaceTreesOfCoarseAndDenseMeshesUnfoldExactly)
{
    struct Case
    {
        const char* pName;
        paneltest::Mesh mesh;
    };
    paneltest::Mesh box = quill::make_ref<quill::TriMesh>();
    geomtest::add_cube(*box, geomtest::Vec3(-1, -2, -3), 2.5);
    paneltest::Mesh latlong = quill::make_ref<quill::TriMesh>();
    geomtest::add_sphere(*latlong, 40, 60, 3.0);
    const Case vCases[] = {
        {"box", box},
        {"icosphere", quill::sphere_mesh(3, geomtest::Vec3(), 10.0)},
        {"latitude-longitude sphere", latlong},
        {"bent sliver strip", paneltest::bent_sliver_strip(60)},
    };
    boost::random::mt19937 rng(11);
    for (const Case& c : vCases) {
        for (int trial = 0; trial < 5; ++trial) {
            const paneltest::face_tree tree = paneltest::random_face_tree(*c.mesh, rng);
            ASSERT_EQ(tree.faces.size(), c.mesh->n_faces()) << c.pName;
            const panel_t panel(MeshPtr(c.mesh), FaceHandle(0), tree.faces, tree.cut);
            EXPECT_EQ(paneltest::panel_fault(panel), "") << c.pName << " trial " << trial;
            EXPECT_EQ(panel.border_edges().size(), panel.border.size());
        }
    }
}

TEST(PanelTest, FaceSetsThatFormNoTreeAreRefused)
{
    const paneltest::Mesh ring = paneltest::fan(6);
    // Unchecked sets: the closed ring of faces with nothing cut but the rim.
    panel_t::face_set all;
    panel_t::edge_set rim;
    for (FaceHandle f : ring->faces()) all.insert(f);
    for (EdgeHandle e : ring->edges())
        if (ring->is_boundary(e)) rim.insert(e);
    EXPECT_THROW(panel_t(MeshPtr(ring), FaceHandle(0), all, rim), std::runtime_error);
    try {
        panel_t(MeshPtr(ring), FaceHandle(0), all, rim);
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "panel_t: triangle set does not form a tree");
    }

    // A ring of faces plus one stray face passes the count of cut edges.
    paneltest::Mesh ringAndStray = paneltest::fan(6);
    const auto a = ringAndStray->add_vertex(quill::TriMesh::Point(5, 0, 0));
    const auto b = ringAndStray->add_vertex(quill::TriMesh::Point(6, 0, 0));
    const auto c = ringAndStray->add_vertex(quill::TriMesh::Point(5, 1, 0));
    ringAndStray->add_face(a, b, c);
    std::vector<FaceHandle> vRingAndStray;
    for (FaceHandle f : ringAndStray->faces()) vRingAndStray.push_back(f);
    EXPECT_THROW(panel_t(MeshPtr(ringAndStray), vRingAndStray), std::runtime_error);

    // Three faces of the fan that share only its centre.
    const paneltest::Mesh star = paneltest::fan(6);
    EXPECT_THROW(panel_t(MeshPtr(star), std::vector<FaceHandle>{FaceHandle(0), FaceHandle(2), FaceHandle(4)}),
                 std::runtime_error);
    EXPECT_THROW(panel_t(MeshPtr(star), std::vector<FaceHandle>{}), std::out_of_range);
}

TEST(PanelTest, ASlitFanHasADartAndTouchesItself)
{
    // Every face round the tip of a closed cone, cut along its rim and one
    // spoke: the contour runs up the spoke and straight back.
    paneltest::Mesh cone = paneltest::fan(8);
    panel_t::face_set all;
    panel_t::edge_set cut;
    for (FaceHandle f : cone->faces()) all.insert(f);
    for (EdgeHandle e : cone->edges())
        if (cone->is_boundary(e)) cut.insert(e);
    const EdgeHandle spoke = cone->edge_handle(OpenMesh::VertexHandle(0), OpenMesh::VertexHandle(1));
    cut.insert(spoke);
    const panel_t panel(MeshPtr(cone), FaceHandle(0), all, cut);
    EXPECT_TRUE(panel.has_darts());
    EXPECT_TRUE(panel.touches_self());
    EXPECT_EQ(paneltest::panel_fault(panel), "");
    EXPECT_ANY_THROW(panel.internal_edge(spoke));  // a cut edge has no hinge
    const EdgeHandle hinge = cone->edge_handle(OpenMesh::VertexHandle(0), OpenMesh::VertexHandle(3));
    const quillfab::flat_edge_t flat = panel.internal_edge(hinge);
    EXPECT_NEAR((flat.to.pos - flat.from.pos).length(), (cone->X()[0] - cone->X()[3]).length(), 1e-12);

    // Cut only along the rim the cone is no tree.
    cut.erase(spoke);
    EXPECT_THROW(panel_t(MeshPtr(cone), FaceHandle(0), all, cut), std::runtime_error);
}

TEST(PanelTest, AChainRoundTheTipWithOneFaceLeftOutNeitherHasADartNorTouchesItself)
{
    const paneltest::Mesh cone = paneltest::fan(8);
    std::vector<FaceHandle> vChain;
    for (int i = 0; i < 7; ++i) vChain.push_back(FaceHandle(i));
    const panel_t panel(MeshPtr(cone), vChain);
    EXPECT_EQ(panel.border.size(), 9u);
    EXPECT_FALSE(panel.has_darts());
    EXPECT_FALSE(panel.touches_self());
    EXPECT_FALSE(panel.is_intersect_self());
    EXPECT_EQ(paneltest::panel_fault(panel), "");
    EXPECT_LT(panel.convexity(), M_PI);  // the notch where the eighth face was
}

}  // namespace

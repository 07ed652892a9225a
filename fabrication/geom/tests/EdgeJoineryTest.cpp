// The edge mesh, the joinery settings, the shared joint machinery and the
// ball and balloon joints, on coarse boxes, regular solids and small frames
// built by hand (collinear edges, split graphs, no vertices at all).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <set>
#include <map>
#include <random>
#include <thread>
#include <tuple>

#include "JoineryTestUtil.h"
#include "MeshTestUtil.h"
#include "fab/basics/graph.h"
#include "fab/joinery/ball_joinery.h"
#include "fab/joinery/balloon_joinery.h"
#include "fab/joinery/axis_error.h"
#include "fab/joinery/small_angle_error.h"
#include "fab/joinery/sphere_search.h"

namespace {

using quillfab::edge_mesh_t;
using quillfab::prop_manager;
using namespace quillfab::edge_joinery;
using joinerytest::Vec3;

// A final newline adds no empty entry, so "a\nb\n" gives two lines and an empty text none. The
// tests count printed lines this way.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// An edge is listed at both of its ends, so this is twice the number of edges, with doubled edges
// counted again.
size_t list_entries(const edge_mesh_t& edges)
{
    size_t n = 0;
    for (const auto& list : edges.neighbors) n += list.size();
    return n;
}

// ---- edge mesh --------------------------------------------------------------

TEST(EdgeMeshTest, CoarseBoxHasEdgesAndFaceDiagonals)
{
    // A box of 12 triangles has 18 edges: 12 sides of length 1 and 6 face diagonals of length
    // sqrt(2). That makes 36 list entries and a mean length of 20.485 / 18, about 1.138. The inner
    // loop asks that each neighbour lists the vertex back exactly once, which rules out one-sided
    // and repeated entries.
    quill::TriMesh cube;
    geomtest::add_cube(cube, Vec3(2, -1, 5), 1);
    ASSERT_EQ(12u, cube.n_faces());
    const edge_mesh_t edges(cube, {});
    EXPECT_EQ(8, edges.n_vertices());
    EXPECT_EQ(36u, list_entries(edges));
    EXPECT_DOUBLE_EQ((12 + 6 * std::sqrt(2.0)) / 18, edges.mean_length());
    for (int v = 0; v < 8; ++v)
        for (const int w : edges.neighbors[v])
            EXPECT_EQ(1, std::count(edges.neighbors[w].begin(), edges.neighbors[w].end(), v)) << v << "-" << w;
}

TEST(EdgeMeshTest, DeletedElementsOfAnUncollectedMeshAreLeftOut)
{
    // A box with one corner deleted but not yet collected: the corner stays
    // as an isolated joint, nobody lists it, and the lists stay symmetric.
    quill::TriMesh cube;
    geomtest::add_cube(cube, Vec3(0, 0, 0), 1);
    // The call marks the vertex and the faces around it but renumbers nothing, so the mesh still
    // counts 8 vertices. Keeping an empty list in place 3 leaves the index of every other joint
    // the same in the mesh and in the edge mesh.
    cube.delete_vertex(quill::TriMesh::VertexHandle(3), true);
    const edge_mesh_t edges(cube, {});
    ASSERT_EQ(8, edges.n_vertices());
    ASSERT_EQ(8u, edges.neighbors.size());
    EXPECT_TRUE(edges.neighbors[3].empty());
    for (int v = 0; v < 8; ++v)
        for (const int w : edges.neighbors[v]) {
            EXPECT_NE(3, w);
            EXPECT_EQ(1, std::count(edges.neighbors[w].begin(), edges.neighbors[w].end(), v)) << v << "-" << w;
        }
    EXPECT_EQ(8u, edges.vertex_order().size());
}

TEST(EdgeMeshTest, SkippingOneEdgeRemovesItsTwoEntries)
{
    quill::TriMesh cube;
    geomtest::add_cube(cube, Vec3(0, 0, 0), 1);
    const edge_mesh_t all(cube, {});
    for (const int e : {0, 7, 17}) {
        SCOPED_TRACE(e);
        // Either halfedge of an edge names both of its ends, which are the two lists that must
        // each lose one entry: 36 entries become 34.
        const auto h = cube.halfedge_handle(cube.edge_handle(e), 0);
        const int a = cube.from_vertex_handle(h).idx(), b = cube.to_vertex_handle(h).idx();
        // A repeated index and one naming no edge change nothing more.
        const edge_mesh_t skipped(cube, {e, 1000, e, -3});
        EXPECT_EQ(list_entries(all) - 2, list_entries(skipped));
        for (int v = 0; v < 8; ++v) {
            // The expected list loses the other end and keeps the rest in its old order, so the
            // comparison also shows that skipping an edge does not reshuffle the neighbours that
            // remain.
            std::vector<int> expected = all.neighbors[v];
            if (v == a) expected.erase(std::find(expected.begin(), expected.end(), b));
            if (v == b) expected.erase(std::find(expected.begin(), expected.end(), a));
            EXPECT_EQ(expected, skipped.neighbors[v]) << v;
        }
    }
}

TEST(EdgeMeshTest, SkippingEveryEdgeLeavesIsolatedJointsOrderedByHeight)
{
    quill::TriMesh mesh;
    // Vertex 0 is not the lowest; 2 and 3 share a height.
    for (const double z : {4.0, 1.0, 0.0, 0.0, -2.0, 3.0})
        mesh.add_vertex(quill::TriMesh::Point(z, -z, z));
    auto v = [&](int i) { return quill::TriMesh::VertexHandle(i); };
    mesh.add_face(v(0), v(1), v(2));
    mesh.add_face(v(0), v(2), v(3));
    mesh.add_face(v(3), v(4), v(5));
    // With each edge skipped, every joint is a component of its own. The mean length must then be
    // 0 and not a division by zero edges.
    std::vector<int> every;
    for (int e = 0; e < static_cast<int>(mesh.n_edges()); ++e) every.push_back(e);
    const edge_mesh_t edges(mesh, every);
    EXPECT_EQ(0u, list_entries(edges));
    EXPECT_EQ(0.0, edges.mean_length());
    // Vertex 0 leads although it is the highest. The rest follow by height: 4 at -2, then 2 and 3
    // at 0 in the order of their indices, 1 at 1 and 5 at 3.
    EXPECT_EQ((std::vector<int>{0, 4, 2, 3, 1, 5}), edges.vertex_order());
}

TEST(EdgeMeshTest, OrderIsBreadthFirstFromVertexZeroThenLowestComponents)
{
    // A path 0-1-2 with 0 on top, and two separate edges whose lowest
    // vertices (4 and 5) share a height: the smaller index starts first.
    const auto edges = joinerytest::edges_of(
        {Vec3(0, 0, 9), Vec3(0, 0, 1), Vec3(0, 0, 0), Vec3(1, 0, 3), Vec3(1, 0, -1), Vec3(2, 0, -1), Vec3(2, 0, 5)},
        {{0, 1}, {1, 2}, {6, 5}, {3, 4}});
    // The path from vertex 0 comes first and is finished before anything else. Of the vertices
    // left, 4 and 5 are lowest at -1; 4 starts and brings its neighbour 3, although 3 lies higher
    // than 5, and only then come 5 and 6.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 4, 3, 5, 6}), edges->vertex_order());
    const auto empty = boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(quill::TriMesh(), {}));
    EXPECT_EQ(0, empty->n_vertices());
    EXPECT_EQ(0.0, empty->mean_length());
    EXPECT_TRUE(empty->vertex_order().empty());
}

TEST(EdgeMeshTest, ReorderedListsAscendAndCarryNormals)
{
    quill::TriMesh cube;
    geomtest::add_cube(cube, Vec3(0, 0, 0), 2);
    const edge_mesh_t plain(cube, {});
    const std::vector<int> order = plain.vertex_order();
    const auto renumbered = plain.reordered();
    EXPECT_TRUE(renumbered->normals.empty());
    EXPECT_EQ(0, order[0]);

    const auto with_normals = quillfab::edge_mesh_with_normals(cube, {});
    ASSERT_EQ(8u, with_normals->normals.size());
    // order[k] is the old index of new vertex k, and rank is its inverse, from old index to new.
    // Positions are looked up through order, while neighbours, which are themselves old indices,
    // have to be translated through rank and then sorted.
    std::vector<int> rank(8);
    for (int k = 0; k < 8; ++k) rank[order[k]] = k;
    for (int k = 0; k < 8; ++k) {
        const std::vector<int>& list = with_normals->neighbors[k];
        EXPECT_TRUE(std::is_sorted(list.begin(), list.end())) << k;
        EXPECT_EQ(plain.positions[order[k]], with_normals->positions[k]);
        std::vector<int> expected;
        for (const int w : plain.neighbors[order[k]]) expected.push_back(rank[w]);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(expected, list);
        // Each corner's normal points out of the box, away from its centre.
        const Vec3 n = with_normals->normals[k];
        EXPECT_NEAR(1.0, n.length(), 1e-12);
        // A corner lies at (±1, ±1, ±1) from the centre of this box of side 2, a distance of about
        // 1.73, so a normal pointing inward would give a negative product.
        EXPECT_GT(n.dot(with_normals->positions[k] - Vec3(1, 1, 1)), 0.5) << k;
    }
    // Normals move with their vertices.
    const auto twice = with_normals->reordered();
    // The order has to be asked of the mesh that was reordered the second time, since its
    // numbering is already not the one of the cube.
    const std::vector<int> again = with_normals->vertex_order();
    for (int k = 0; k < 8; ++k) EXPECT_EQ(with_normals->normals[again[k]], twice->normals[k]);
}

// ---- settings ---------------------------------------------------------------

struct SettingRow
{
    // One expected setting. The type letter chooses how the stored value is read back, and value
    // holds numbers, integers and flags alike as a double; for a vector setting it is ignored and
    // the vector must be empty. The code is compared with the setting's level and mark with its
    // marked flag.
    const char* name;
    char type;  // d double, i int, b bool, v vector of int
    double value;
    const char* unit;
    int code;
    bool mark;
};

TEST(JoinerySettingsTest, AddPropsInstallsTheTabledSettings)
{
    const SettingRow rows[] = {
        {"board_width", 'd', 2.0, "in", 2, false},
        {"board_height", 'd', 1.0, "in", 2, false},
        {"board_shrink", 'd', 0.0, "in", 2, true},
        {"verbose", 'b', 1, "", 1, false},
        {"skip_edges", 'v', 0, "", 2, true},
        {"spider_length", 'd', 4.0, "in", 2, false},
        {"spider_width", 'd', 1.0, "in", 2, false},
        {"spider_diameter_over_width", 'd', 2.0, "", 2, false},
        {"spider_hinge_fraction", 'd', 0.0, "", 2, false},
        {"spider_angle", 'd', 45.0, "", 2, false},
        {"spider_outside", 'b', 1, "", 2, false},
        {"ball_diameter", 'd', 8.0, "in", 2, false},
        {"edge_diameter", 'd', 2.0, "in", 2, false},
        {"hole_depth", 'd', 1.0, "in", 2, false},
        {"inner_diameter", 'd', 1.8, "in", 2, false},
        {"flat_length", 'd', 3.0, "in", 2, false},
        {"flat_length_growth", 'd', 3.0, "", 2, false},
        {"flat_shrinkage", 'd', 0.0, "in", 2, false},
        {"extra_length", 'd', 0.5, "", 2, false},
        {"hole_fraction", 'd', 0.2, "", 2, false},
        {"angle_at_crimp", 'd', 30.0, "", 2, true},
        {"max_iterations", 'i', 100, "", 2, true},
        {"page_width", 'd', 8.5, "in", 4, false},
        {"page_height", 'd', 11.0, "in", 4, false},
        {"page_margins", 'd', 1.0, "in", 4, false},
        {"label_font_size", 'd', 22.0 / 72, "in", 4, false},
        {"small_font_size", 'd', 11.0 / 72, "in", 4, false},
        {"max_board_print_width", 'd', 0.5, "in", 4, false},
        {"print_gap", 'd', 0.25, "in", 4, false},
        {"length_digits", 'i', 2, "", 4, false},
        {"length_indicator_height", 'd', 1.0 / 12, "in", 4, false},
        {"stock_width", 'd', 32.0, "in", 4, false},
        {"stock_height", 'd', 24.0, "in", 4, false},
        {"stock_depth", 'd', 0.1, "in", 4, false},
        {"part_offset", 'd', 0.0625, "in", 4, false},
        {"spider_hole_diameter_over_width", 'd', 0.5, "", 4, false},
        {"flexure_fraction", 'd', 1.0 / 3, "", 4, false},
        {"flexure_width_over_depth", 'd', 1.0, "", 4, true},
        {"page_offset", 'd', 0.5, "in", 4, true},
        {"ball_helper_diameter_over_ball_diameter", 'd', 0.2, "", 4, true},
        {"ball_helper_tip_hole_diameter_fraction", 'd', 1.0 / 3, "", 4, true},
    };
    prop_manager props;
    testing::internal::CaptureStdout();
    joinery_t::add_props(props);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // The table and the registry must both hold 41 entries. With every row found by name below,
    // this also shows that no setting is installed that the table lacks.
    EXPECT_EQ(41u, sizeof rows / sizeof rows[0]);
    EXPECT_EQ(41u, props.props.size());
    for (const SettingRow& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(props.has_prop(row.name));
        const quillfab::base_prop& prop = *props.props.at(row.name);
        EXPECT_EQ(row.unit, prop.unit);
        EXPECT_EQ(row.code, prop.level);
        EXPECT_EQ(row.mark, prop.marked);
        EXPECT_FALSE(prop.help.empty());
        switch (row.type) {
        // The values are compared exactly. Fractions such as 22.0 / 72 are therefore written as
        // quotients and not as rounded decimals.
        case 'd': EXPECT_EQ(row.value, props.get_value_of<double>(row.name)); break;
        case 'i': EXPECT_EQ(static_cast<int>(row.value), props.get_value_of<int>(row.name)); break;
        case 'b': EXPECT_EQ(row.value != 0, props.get_value_of<bool>(row.name)); break;
        default: EXPECT_TRUE(props.get_value_of<std::vector<int>>(row.name).empty()); break;
        }
    }
    EXPECT_EQ("ball joinery: diameter of connector balls", props.props.at("ball_diameter")->help);
    EXPECT_EQ("number of digits of precision to use for length numbers", props.props.at("length_digits")->help);
}

TEST(JoinerySettingsTest, MaxIterationsIsAtLeastOne)
{
    prop_manager props;
    joinery_t::add_props(props);
    for (const int value : {0, -7, 1, 5}) {
        // Setting a value too small is not refused but raised: 0 and -7 read back as 1, while 1
        // and 5 stay as they are.
        props.set_prop<int>("max_iterations", value);
        EXPECT_EQ(std::max(1, value), props.get_value_of<int>("max_iterations")) << value;
    }
}

TEST(JoinerySettingsTest, StyleBeforeAddPropsReportsEachLookupAndReadsZero)
{
    const boost::shared_ptr<prop_manager> props(new prop_manager);
    const auto edges = joinerytest::edges_of({Vec3(0, 0, 0), Vec3(10, 0, 0)}, {{0, 1}});
    testing::internal::CaptureStdout();
    // The registry is still empty, so each setting the constructor looks up prints one line and
    // gives a zero value. The order of the names above is the order of those lookups, and a
    // setting looked up twice or newly added would change the count of 8.
    ball_joinery_t ball(edges, props);
    const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
    const char* names[] = {"board_width", "board_height", "board_shrink", "skip_edges",
                           "verbose",     "ball_diameter", "edge_diameter", "hole_depth"};
    ASSERT_EQ(8u, lines.size());
    for (size_t k = 0; k < lines.size(); ++k)
        EXPECT_EQ(0u, lines[k].find(std::string("Exception caught in prop_manager::get_value_of(") + names[k] + ")"))
            << lines[k];
    // Adding the settings later does not reach the style: it keeps the zeros.
    joinery_t::add_props(*props);
    // The values are read through the style's own handles, which were bound when it was built, so
    // settings installed afterwards under the same names do not show up here.
    EXPECT_EQ(0.0, *ball.ball_diameter);
    EXPECT_EQ(0.0, *ball.board_width);
    EXPECT_FALSE(*ball.verbose);
    EXPECT_TRUE(ball.skip_edges->empty());
}

TEST(JoinerySettingsTest, StyleValuesStayLiveWhenMoreSettingsArrive)
{
    const auto props = joinerytest::joinery_props();
    const auto edges = joinerytest::edges_of({Vec3(0, 0, 0), Vec3(10, 0, 0)}, {{0, 1}});
    ball_joinery_t ball(edges, props);
    // Adding 200 settings makes the registry grow well beyond its first size. The handles taken by
    // the style must survive that growth and still see the two values set afterwards, without the
    // style being built again.
    for (int k = 0; k < 200; ++k) props->add_prop<double>(("extra_" + std::to_string(k)).c_str(), k, true);
    props->set_prop<double>("ball_diameter", 6.0);
    props->set_prop<double>("board_height", 0.75);
    EXPECT_EQ(6.0, *ball.ball_diameter);
    EXPECT_EQ(0.75, *ball.board_height);
    ball.compute();
    ASSERT_EQ(1u, ball.cylinders.size());
    // The rod spans the 10 between the joints, less one radius of 3 at each end, plus the hole
    // depth of 1 at each end: 10 - 6 + 2 = 6. Using the old diameter of 8 would give 4.
    EXPECT_DOUBLE_EQ(10 - 6 + 2, ball.cylinders[0].length);
}

// ---- shared machinery -------------------------------------------------------

TEST(JointMachineryTest, SweptTakesTheFirstVerticesAlongTheDirection)
{
    // Along +z the heights are 3, 1, 1, -2 and 0, so the sweep meets vertex 3 first, then 4, then
    // the tied pair 1 and 2, and 0 last. A count beyond the five takes all of them, and a count of
    // 0 or less takes none.
    const std::vector<Vec3> positions = {Vec3(0, 0, 3), Vec3(0, 0, 1), Vec3(5, 0, 1), Vec3(0, 0, -2), Vec3(1, 1, 0)};
    struct Case
    {
        Vec3 direction;
        int count;
        std::vector<int> expected;
    } cases[] = {
        {Vec3(0, 0, 1), 10, {0, 1, 2, 3, 4}},
        {Vec3(0, 0, 1), 5, {0, 1, 2, 3, 4}},
        {Vec3(0, 0, 1), 0, {}},
        {Vec3(0, 0, 1), -1, {}},
        {Vec3(0, 0, 1), 1, {3}},
        {Vec3(0, 0, 1), 3, {1, 3, 4}},  // 1 and 2 tie at height 1: the smaller index
        {Vec3(0, 0, 7), 3, {1, 3, 4}},  // the direction need not be unit
        {Vec3(0, 0, -1), 2, {0, 1}},
        {Vec3(-1, 0, 0), 1, {2}},
    };
    const auto edges = joinerytest::edges_of(positions, {});
    const auto props = joinerytest::joinery_props();
    ball_joinery_t ball(edges, props);
    balloon_joinery_t balloon(edges, props);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        const auto set = swept_positions(positions, c.direction, c.count);
        // The result is a set whose order carries no meaning, so it is sorted before the
        // comparison.
        std::vector<int> got(set.begin(), set.end());
        std::sort(got.begin(), got.end());
        EXPECT_EQ(c.expected, got) << c.direction;
        // The styles sweep their renumbered copies.
        EXPECT_EQ(c.expected.size(), ball.swept(c.direction, c.count).size());
        EXPECT_EQ(c.expected.size(), balloon.swept(c.direction, c.count).size());
    }
}

TEST(JointMachineryTest, PatternSearchFindsTheBestDirectionAndStopsAtItsTolerance)
{
    // The target has length 1, since 1 + 4 + 4 = 9, so the product with a unit vector is greatest,
    // and equal to 1, at the target itself. The start (0, 0, 1) gives -2/3, far from the best
    // value.
    const Vec3 target = Vec3(1, 2, -2) / 3.0;
    const auto towards = [&target](const Vec3& n) { return n.dot(target); };
    for (const double tol : {0.2, 0.5}) {
        Vec3 n(0, 0, 1);
        int calls = 0;
        // At these coarse tolerances the search must stop after rating the start: one call, the
        // direction unchanged, and the start's own value returned.
        const double value = sphere_pattern_search([&](const Vec3& c) { ++calls; return towards(c); }, n, tol);
        EXPECT_EQ(Vec3(0, 0, 1), n);
        EXPECT_EQ(towards(Vec3(0, 0, 1)), value);
        EXPECT_EQ(1, calls);
    }
    // Near the best direction the product falls only with half the square of the angle, so being
    // 1e-5 off costs about 5e-11. That is why the value is held to a tighter bound than the
    // direction.
    Vec3 n(0, 0, 1);
    const double value = sphere_pattern_search(towards, n, 1e-8);
    EXPECT_NEAR(1.0, value, 1e-10);
    EXPECT_NEAR(0.0, (n - target).length(), 1e-5);
    EXPECT_NEAR(1.0, n.length(), 1e-12);
}

TEST(JointMachineryTest, PatternSearchesOnSeveralThreadsAgree)
{
    // The five directions are a constant table: nothing is built on first
    // use, so concurrent first searches cannot race.
    const auto search = [](const Vec3& target) {
        Vec3 n(1, 0, 0);
        // The search looks for the greatest value, so the distance to the target goes in with a
        // minus sign and its best value is 0.
        sphere_pattern_search([&target](const Vec3& c) { return -(c - target).squared_length(); }, n, 1e-6);
        return n;
    };
    const Vec3 targets[4] = {Vec3(0, 1, 0), Vec3(0, 0, -1), Vec3(0.6, 0.8, 0), Vec3(0, -0.8, 0.6)};
    Vec3 results[4];
    std::vector<std::thread> threads;
    // Each thread gets its own copy of k, because the loop variable changes while the threads run,
    // and writes only its own place in results. The results are read after all threads have been
    // joined.
    for (int k = 0; k < 4; ++k) threads.emplace_back([&, k] { results[k] = search(targets[k]); });
    for (std::thread& t : threads) t.join();
    for (int k = 0; k < 4; ++k) {
        // The same search is run again on one thread and must give the very same numbers, not just
        // close ones.
        EXPECT_EQ(search(targets[k]), results[k]);
        EXPECT_NEAR(0.0, (results[k] - targets[k]).length(), 1e-4);
    }
}

TEST(JointMachineryTest, RefinedNormalsLieAcrossTheEdgesAndKeepTheirSide)
{
    // A flat fan around vertex 0: the best normal is the fan's axis, on the
    // side the vertex normal started.
    auto edges = joinerytest::edges_of({Vec3(0, 0, 0), Vec3(1, 0, 0.1), Vec3(-1, 1, 0.1), Vec3(-1, -1, 0.1)},
                                       {{0, 1}, {0, 2}, {0, 3}});
    // The normal of vertex 0 starts on the lower side, so it must end near -z although +z lies
    // across the edges just as well. The three edges all rise by 0.1 and span space, so no
    // direction is square to all of them and the returned worst value stays above 0.
    edges->normals = {Vec3(0.3, 0, -1).unit_vector(), Vec3(0, 0, 1), Vec3(0, 0, 1), Vec3(0, 0, 1)};
    const double worst = refine_normals(*edges);
    EXPECT_LT(edges->normals[0][2], -0.99);
    EXPECT_NEAR(1.0, edges->normals[0].length(), 1e-9);
    EXPECT_GT(worst, 0.0);
    EXPECT_LE(worst, 1.0);
    // Without any vertices there is no worst case to report, and the result is 0.
    edge_mesh_t none(std::vector<Vec3>{}, {}, {});
    EXPECT_EQ(0.0, refine_normals(none));
}

TEST(JointMachineryTest, ErrorRecordsSayWhatFailed)
{
    const int pair[2] = {3, 7};
    EXPECT_EQ("axis computation for the cylinder between vertices 3 and 7 failed to converge: error 0.25",
              axis_error_t(pair, 0.25).str());
    EXPECT_EQ("small angle 0.5 between edges 2-4 and 2-9", small_angle_error_t(2, 4, 9, 0.5).str());
}

// ---- ball -------------------------------------------------------------------

TEST(BallJoineryTest, RodLengthsFollowBallAndHoleDepth)
{
    // The expected length is the distance of 10 less the ball's diameter plus twice the hole
    // depth: 4, 9 and 8 for the rows that can be built. In the row with hole 5 the depth exceeds
    // the radius of 4, so compute throws and its expected length is not looked at.
    struct Case
    {
        double ball, edge, hole, expected;
    } cases[] = {
        {8, 2, 1, 10 - 8 + 2},
        {8, 0.5, 3.5, 10 - 8 + 7},
        {8, 0.5, 5, 10 - 8 + 8 - 0},  // deeper than the radius: the radius
        {2, 0.5, 0, 10 - 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hole);
        const auto props = joinerytest::joinery_props();
        props->set_prop<double>("ball_diameter", c.ball);
        props->set_prop<double>("edge_diameter", c.edge);
        props->set_prop<double>("hole_depth", c.hole);
        ball_joinery_t ball(joinerytest::edges_of({Vec3(1, 1, 1), Vec3(1, 1, 11)}, {{0, 1}}), props);
        if (c.hole >= c.ball / 2) {
            // A hole as deep as the radius leaves no core for the rod.
            EXPECT_THROW(ball.compute(), std::runtime_error);
            EXPECT_TRUE(ball.cylinders.empty());
            continue;
        }
        ball.compute();
        ASSERT_EQ(1, ball.edge_count());
        const auto& rod = ball.cylinders[0];
        EXPECT_EQ(0, rod.vertex0);
        EXPECT_EQ(1, rod.vertex1);
        // The centre is the midpoint of the two joints, (1 + 11) / 2 = 6 in z, and the axis is a
        // unit vector pointing from vertex0 to vertex1.
        EXPECT_EQ(Vec3(1, 1, 6), rod.center);
        EXPECT_EQ(Vec3(0, 0, 1), rod.axis);
        EXPECT_DOUBLE_EQ(c.expected, rod.length);
        EXPECT_DOUBLE_EQ(c.expected, ball.total_length());
        EXPECT_EQ(2, ball.vertex_count());
        EXPECT_TRUE(ball.errors.empty());
    }
}

TEST(BallJoineryTest, EdgesLeavingTheSameWayGiveASmallAngleOfZero)
{
    const auto props = joinerytest::joinery_props();
    ball_joinery_t ball(
        joinerytest::edges_of({Vec3(0, 0, 0), Vec3(30, 0, 0), Vec3(60, 0, 0), Vec3(0, 40, 0)}, {{0, 1}, {0, 2}, {0, 3}}),
        props);
    ball.compute();
    // Only the pair along x is reported. The edge to vertex 3 leaves at 90 degrees, and the other
    // joints have one edge each and so no pair. The order from vertex 0 is 0, 1, 2, 3, so the
    // numbers in the error are also those of the input.
    ASSERT_EQ(1u, ball.errors.size());
    const auto* error = dynamic_cast<const small_angle_error_t*>(ball.errors[0].get());
    ASSERT_NE(nullptr, error);
    EXPECT_EQ(0, error->vertex);
    EXPECT_EQ(1, error->first_end);
    EXPECT_EQ(2, error->second_end);
    EXPECT_EQ(0.0, error->angle);
    EXPECT_EQ("small angle 0 between edges 0-1 and 0-2", error->str());
}

TEST(BallJoineryTest, CloseHolesAreReportedAndWideOnesAreNot)
{
    // The styles read the registry while they live.
    const auto props = joinerytest::joinery_props();
    // The holes of rods 2 thick in an 8 ball drilled 1 deep touch below
    // 2 asin(2 / 6) = 38.9 degrees.
    for (const double degrees : {10.0, 38.0, 40.0, 90.0}) {
        SCOPED_TRACE(degrees);
        const double a = degrees * M_PI / 180;
        ball_joinery_t ball(joinerytest::edges_of({Vec3(0, 0, 0), Vec3(20, 0, 0), Vec3(20 * std::cos(a), 20 * std::sin(a), 0)},
                                                  {{0, 1}, {0, 2}}),
                            props);
        ball.compute();
        // The bottoms of the holes lie 4 - 1 = 3 from the ball's centre and a rod's radius is 1,
        // so each rod takes up asin(1/3), about 19.47 degrees, on either side of its axis. Two
        // rods meet below twice that, which puts 38 degrees on one side of the limit and 40 on the
        // other.
        const bool close = degrees < 2 * std::asin(1.0 / 3) * 180 / M_PI;
        ASSERT_EQ(close ? 1u : 0u, ball.errors.size());
        if (close)
            EXPECT_NEAR(a, dynamic_cast<const small_angle_error_t&>(*ball.errors[0]).angle, 1e-12);
    }
}

TEST(BallJoineryTest, RodsTooThickForTheBallsAreASettingsError)
{
    // The core left between opposite holes is ball - 2 * hole, and the rod must be thinner than
    // that. In the first row the core is 8 - 2 = 6 and the rod is 6, so equality is refused as
    // well; this also covers the row of zeros, where both are 0.
    struct Case
    {
        double ball, edge, hole;
    } cases[] = {
        {8, 6, 1},     // exactly the core left by the holes
        {8, 7, 1},
        {8, 2, 4},     // holes to the centre
        {8, 2, 9},     // deeper than the radius
        {0, 0, 0},     // the registry's zeros
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edge);
        const auto props = joinerytest::joinery_props();
        props->set_prop<double>("ball_diameter", c.ball);
        props->set_prop<double>("edge_diameter", c.edge);
        props->set_prop<double>("hole_depth", c.hole);
        quill::TriMesh tetra;
        joinerytest::add_tetrahedron(tetra, 10);
        ball_joinery_t ball(boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(tetra, {})), props);
        try {
            ball.compute();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string::npos, std::string(e.what()).find("ball joinery: edge diameter")) << e.what();
        }
        // The settings are refused before anything is stored, so a caller who catches the
        // exception finds neither cylinders nor errors in the style.
        EXPECT_TRUE(ball.cylinders.empty());
        EXPECT_TRUE(ball.errors.empty());
    }
}

TEST(BallJoineryTest, KeepsARenumberedCopyAndEmptyMeshesGiveNothing)
{
    // The styles read the registry while they live.
    const auto props = joinerytest::joinery_props();
    const auto edges = joinerytest::edges_of({Vec3(0, 0, 5), Vec3(0, 0, 0), Vec3(9, 0, -1)}, {{2, 0}, {0, 1}});
    const auto before = edges->neighbors;
    ball_joinery_t ball(edges, props);
    EXPECT_EQ(before, edges->neighbors);
    // The walk from vertex 0 meets old vertex 2 before old vertex 1, because the edge {2, 0} was
    // given first. Old 2 therefore becomes 1 and old 1 becomes 2, while the lists of the mesh
    // handed in stay as they were.
    EXPECT_EQ((std::vector<std::vector<int>>{{1, 2}, {0}, {0}}), ball.edge_mesh->neighbors);
    EXPECT_EQ(Vec3(9, 0, -1), ball.edge_mesh->positions[1]);

    ball_joinery_t empty(joinerytest::edges_of({}, {}), props);
    testing::internal::CaptureStdout();
    empty.compute();
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    // An empty frame is not an error for this style: nothing is printed or thrown and the count is
    // 0, unlike the balloon style, whose count without a path is -1.
    EXPECT_EQ(0, empty.edge_count());
    EXPECT_TRUE(empty.errors.empty());
}

// ---- balloon ----------------------------------------------------------------

// Every edge of the graph is run once and every doubled edge once more: the
// path's runs, as a multiset of vertex pairs, are the lists' entries.
void expect_path_covers(const std::vector<std::vector<int>>& lists, const std::vector<int>& path)
{
    // Multisets are needed because a doubled edge is run twice and must be counted twice. A run is
    // stored with its smaller vertex first, so its direction does not matter, and the lists are
    // read only where v < w, so that an edge listed at both ends is counted once.
    std::multiset<std::pair<int, int>> runs, entries;
    for (size_t k = 1; k < path.size(); ++k)
        runs.insert(std::minmax(path[k - 1], path[k]));
    for (int v = 0; v < static_cast<int>(lists.size()); ++v)
        for (const int w : lists[v])
            if (v < w) entries.insert(std::make_pair(v, w));
    EXPECT_EQ(entries, runs);
}

TEST(BalloonJoineryTest, PathsRunEveryEdge)
{
    // The styles read the registry while they live.
    const auto props = joinerytest::joinery_props();
    quill::TriMesh tetra, octa, cube;
    joinerytest::add_tetrahedron(tetra, 5);
    joinerytest::add_octahedron(octa, 5);
    geomtest::add_cube(cube, Vec3(0, 0, 0), 3);
    // An open path can leave two vertices of odd degree, so odd vertices are joined in pairs until
    // at most two are left, and each run added lengthens the path. The tetrahedron has 6 edges and
    // 4 odd corners, one edge apart: 6 + 1 = 7. The star has 4 edges and 4 odd tips, two edges
    // apart: 4 + 2 = 6. With two odd vertices or none, nothing is added.
    struct Case
    {
        const char* name;
        boost::shared_ptr<edge_mesh_t> edges;
        int runs;
        int odd;  // vertices of odd degree in the edge mesh
    } cases[] = {
        {"tetrahedron", boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(tetra, {})), 7, 4},
        {"octahedron", boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(octa, {})), 12, 0},
        // Four corners of the box meet five edges, the other four, four; one
        // pair of the odd ones is one edge apart.
        {"coarse box", boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(cube, {})), 19, 4},
        {"single edge", joinerytest::edges_of({Vec3(0, 0, 0), Vec3(1, 0, 0)}, {{0, 1}}), 1, 2},
        {"star", joinerytest::edges_of({Vec3(), Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1), Vec3(-1, 0, 0)},
                                       {{0, 1}, {0, 2}, {0, 3}, {0, 4}}),
         6, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        balloon_joinery_t balloon(c.edges, props);
        EXPECT_EQ(-1, balloon.edge_count());
        testing::internal::CaptureStdout();
        balloon.compute();
        const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
        ASSERT_EQ(2u, lines.size());
        EXPECT_EQ("odd degree vertices = " + std::to_string(c.odd), lines[0]);
        EXPECT_EQ("vertices = " + std::to_string(c.edges->n_vertices()) + ", path length = " + std::to_string(c.runs),
                  lines[1]);
        EXPECT_EQ(c.runs, balloon.edge_count());
        ASSERT_EQ(static_cast<size_t>(c.runs + 1), balloon.path.size());
        expect_path_covers(balloon.neighbors, balloon.path);
        // The added runs repeat edges of the frame.
        for (size_t k = 1; k < balloon.path.size(); ++k) {
            // This looks into the original frame's lists, not into balloon.neighbors, which also
            // hold the doubled runs. It shows that an added run follows an existing edge and does
            // not cut across the frame.
            const auto& list = balloon.edge_mesh->neighbors[balloon.path[k - 1]];
            EXPECT_NE(list.end(), std::find(list.begin(), list.end(), balloon.path[k]));
        }
        int odd_left = 0;
        for (const auto& list : balloon.neighbors) odd_left += list.size() & 1;
        // Without odd vertices the path is a closed round and starts at vertex 0. Otherwise
        // exactly two odd vertices remain in the doubled lists, and the path has to start at one
        // of them, or it could not use up every edge.
        if (c.odd == 0) {
            EXPECT_EQ(0, balloon.path.front());
            EXPECT_EQ(0, odd_left);
        } else {
            EXPECT_EQ(2, odd_left);
            EXPECT_EQ(1u, balloon.neighbors[balloon.path.front()].size() & 1);
        }
        double length = 0;
        for (size_t k = 1; k < balloon.path.size(); ++k)
            length += (balloon.edge_mesh->positions[balloon.path[k]] - balloon.edge_mesh->positions[balloon.path[k - 1]])
                          .length();
        EXPECT_DOUBLE_EQ(length, balloon.total_length());
        // A second compute gives the same path.
        const std::vector<int> first = balloon.path;
        testing::internal::CaptureStdout();
        // The doubled lists must be built anew from the frame. If the second call added to those
        // of the first, the doubled edges would pile up and the path would change.
        balloon.compute();
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(first, balloon.path);
    }
}

// The pairing as a heap of every pair of odd vertices keyed (-hops, u, w),
// built once from the hop distances of the frame, popped until two odd
// vertices remain.
std::vector<std::vector<int>> paired_by_heap(const std::vector<std::vector<int>>& graph, int& start)
{
    std::set<int> odds;
    std::map<int, std::vector<int>> hops;
    for (int v = 0; v < static_cast<int>(graph.size()); ++v)
        if (graph[v].size() & 1) {
            odds.insert(v);
            // The distances are taken once from the undoubled frame and stay right throughout,
            // since doubling an edge that is already there makes no route shorter.
            hops[v] = quillfab::hop_distances(graph, v);
        }
    std::vector<std::tuple<int, int, int>> heap;
    for (const int u : odds)
        for (const int w : odds)
            if (u < w) heap.emplace_back(-hops[u][w], u, w);
    // The heap gives the greatest key first, so the hops go in negated to bring up the closest
    // pair. Ties then fall to the larger u and next to the larger w: of (-1, 0, 3), (-1, 2, 5) and
    // (-2, 4, 6), the pair 2 and 5 is popped first.
    std::make_heap(heap.begin(), heap.end());
    std::vector<std::vector<int>> lists = graph;
    while (odds.size() > 2) {
        std::pop_heap(heap.begin(), heap.end());
        const auto [d, u, w] = heap.back();
        heap.pop_back();
        // Pairs are never taken out of the heap when one of their ends is matched elsewhere. Such
        // an end has gained a run and has even degree by now, so the stale pair is recognised here
        // and dropped.
        if (!(lists[u].size() & 1) || !(lists[w].size() & 1)) continue;
        const std::vector<int> p = quillfab::shortest_path_between(lists, u, hops[u], w);
        // Doubling the path adds one entry at each of its ends and two at each vertex between
        // them. On a path u-x-w, u and w become even and x keeps its parity, so no new odd vertex
        // appears.
        for (size_t j = 1; j < p.size(); ++j) {
            lists[p[j - 1]].push_back(p[j]);
            lists[p[j]].push_back(p[j - 1]);
        }
        odds.erase(u);
        odds.erase(w);
    }
    // The number of odd vertices in a graph is even, so the loop ends with two or none. The path
    // starts at the smaller of the two, or at vertex 0 for a closed round.
    start = odds.empty() ? 0 : *odds.begin();
    return lists;
}

TEST(BalloonJoineryTest, PairsOddVerticesAsAHeapOfAllPairsWould)
{
    // Irregular frames with many odd vertices far apart and many ties: long
    // thin strips, random extra chords, pendant vertices.
    std::mt19937 random(7);
    for (int trial = 0; trial < 60; ++trial) {
        SCOPED_TRACE(trial);
        const int n = 4 + static_cast<int>(random() % 60);
        std::vector<Vec3> positions;
        std::vector<std::pair<int, int>> edges;
        for (int v = 0; v < n; ++v) {
            positions.push_back(Vec3(random() % 7, random() % 5, random() % 3));
            // Joining each vertex to a random earlier one keeps the frame connected, which the
            // balloon style requires. Vertex 0 has no earlier vertex and is left out, which also
            // avoids a remainder by zero.
            if (v) edges.emplace_back(static_cast<int>(random() % v), v);  // a random tree
        }
        const int chords = static_cast<int>(random() % (n / 2 + 1));
        for (int k = 0; k < chords; ++k) {
            const int a = static_cast<int>(random() % n), b = static_cast<int>(random() % n);
            // A chord from a vertex to itself is dropped. Chords are added on top of the tree, so
            // they can only change degrees and distances and never split the frame.
            if (a != b) edges.emplace_back(a, b);
        }
        const auto props = joinerytest::joinery_props();
        balloon_joinery_t balloon(joinerytest::edges_of(positions, edges), props);
        testing::internal::CaptureStdout();
        balloon.compute();
        testing::internal::GetCapturedStdout();
        int start = -1;
        // The heap is run on the style's renumbered frame and not on the input, because ties are
        // broken by index and both sides must use the same numbers. This call also sets start,
        // which the next line needs.
        EXPECT_EQ(paired_by_heap(balloon.edge_mesh->neighbors, start), balloon.neighbors);
        EXPECT_EQ(quillfab::eulerian_path(balloon.neighbors, start), balloon.path);
    }
}

TEST(BalloonJoineryTest, SplitGraphsAreRefusedAndEmptyOnesGiveAnEmptyPath)
{
    // The styles read the registry while they live.
    const auto props = joinerytest::joinery_props();
    quill::TriMesh two;
    joinerytest::add_tetrahedron(two, 1);
    quill::TriMesh other;
    joinerytest::add_tetrahedron(other, 1);
    for (auto v : other.vertices()) other.set_point(v, other.point(v) + quill::TriMesh::Point(5, 0, 0));
    two.add_mesh(other);
    // Two ways to be split: two separate solids, and a single edge with a third vertex that no
    // edge reaches. A vertex by itself is enough for the frame to be refused.
    for (const auto& edges :
         {boost::shared_ptr<edge_mesh_t>(new edge_mesh_t(two, {})),
          joinerytest::edges_of({Vec3(), Vec3(1, 0, 0), Vec3(2, 0, 0)}, {{0, 1}})}) {
        balloon_joinery_t balloon(edges, props);
        testing::internal::CaptureStdout();
        try {
            balloon.compute();
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ("edge graph is not connected", e.what());
        }
        // The refusal comes before either of the two report lines is printed and leaves no path
        // behind, so the count still reads -1 as it did before compute.
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
        EXPECT_EQ(-1, balloon.edge_count());
    }
    balloon_joinery_t empty(joinerytest::edges_of({}, {}), props);
    empty.compute();
    EXPECT_TRUE(empty.path.empty());
    // The count is one less than the number of vertices on the path, so an empty path gives -1
    // even after a compute that succeeded. It cannot be used alone to tell whether compute has
    // run.
    EXPECT_EQ(-1, empty.edge_count());
    EXPECT_EQ(0.0, empty.total_length());
    EXPECT_EQ(0, empty.vertex_count());
}

}  // namespace

// The surface-plus-internal lattice: a mesh's edge graph with struts to
// lattice nodes inside it, on coarse boxes and a concave U, checked against
// the lattice's own nodes and an analytic inside test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "MeshTestUtil.h"
#include "fab/common/prop_manager.h"
#include "fab/crystal/cubic_crystal.h"
#include "fab/basics/soup.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/surface_plus_internal.h"
#include "quill/TriMesh.h"

namespace {

using Vec3 = quill::Vector<double, 3>;
using quillfab::edge_mesh_t;
using quillfab::internal_lattice_stats_t;
using quillfab::prop_manager;

// Declares the lattice settings with their defaults and then overrides all four. The caller owns
// the registry and must keep it alive for as long as the call that reads it.
std::unique_ptr<prop_manager> settings(const std::string& lattice, int count, double ratio = 0.5,
                                       double min_angle = 45)
{
    std::unique_ptr<prop_manager> props(new prop_manager);
    quillfab::add_surface_plus_internal_props(*props);
    props->set_prop<std::string>("internal_lattice", lattice);
    props->set_prop<int>("internal_count", count);
    props->set_prop<double>("internal_close_ratio", ratio);
    props->set_prop<double>("internal_min_angle", min_angle);
    return props;
}

// Stretches a unit cube so that 0 maps to lo and 1 to hi: with lo = -1.5 and hi = 2.5, a
// coordinate of 1 becomes -1.5 + 1 x 4 = 2.5. Each hi must exceed its lo, or the mesh is flattened
// or turned inside out.
quill::TriMesh box(const Vec3& lo, const Vec3& hi)
{
    quill::TriMesh mesh;
    geomtest::add_cube(mesh, Vec3(0, 0, 0), 1);
    for (auto v : mesh.vertices()) {
        const Vec3 p = quill::to_vector(mesh.point(v));
        mesh.set_point(v, quill::to_ovec(Vec3(lo[0] + p[0] * (hi[0] - lo[0]), lo[1] + p[1] * (hi[1] - lo[1]),
                                              lo[2] + p[2] * (hi[2] - lo[2]))));
    }
    return mesh;
}

// A U standing in x-z, 2 deep along y: a block 6 wide and 4 high with a slot
// 0.4 wide from the top down to z = 1.5 between x = 2.8 and x = 3.2.
const double kSlotLow = 2.8, kSlotHigh = 3.2, kSlotFloor = 1.5;

// Extrudes an eight-corner outline from y = 0 to y = 2, giving 16 vertices and 28 triangles: 6 on
// each cap and 16 round the sides. The slot constants are shared with inside_u, so mesh and
// analytic test describe the same solid.
quill::TriMesh u_shape()
{
    // Corners are given as x and z, counter-clockwise with z up. The cap table below refers to
    // them by position, so the order must not change.
    const double outline[8][2] = {{0, 0}, {6, 0}, {6, 4}, {kSlotHigh, 4}, {kSlotHigh, kSlotFloor},
                                  {kSlotLow, kSlotFloor}, {kSlotLow, 4}, {0, 4}};
    quill::TriMesh mesh;
    std::vector<quill::TriMesh::VertexHandle> front, back;
    for (const auto& p : outline) {
        front.push_back(mesh.add_vertex(quill::TriMesh::Point(p[0], 0, p[1])));
        back.push_back(mesh.add_vertex(quill::TriMesh::Point(p[0], 2, p[1])));
    }
    // Two triangles each for the right arm, the base and the left arm. None of them spans the
    // slot.
    const int cap[6][3] = {{1, 2, 3}, {1, 3, 4}, {0, 1, 4}, {0, 4, 5}, {0, 5, 6}, {0, 6, 7}};
    for (const auto& t : cap) {
        mesh.add_face(front[t[0]], front[t[1]], front[t[2]]);
        // The back cap swaps two corners so that it faces away from the front one and both point
        // out of the solid.
        mesh.add_face(back[t[0]], back[t[2]], back[t[1]]);
    }
    for (int k = 0; k < 8; ++k) {
        // The last outline edge joins corner 7 back to corner 0 and closes the wall.
        const int l = (k + 1) % 8;
        mesh.add_face(front[k], back[k], back[l]);
        mesh.add_face(front[k], back[l], front[l]);
    }
    return mesh;
}

// The tolerance widens the block and narrows the slot, so points on the surface count as inside.
// At x = 3, z = 2 lies in the slot and is outside, while z = 1 is below its floor and inside.
bool inside_u(const Vec3& p)
{
    const double e = 1e-9;
    const bool block = p[0] > -e && p[0] < 6 + e && p[1] > -e && p[1] < 2 + e && p[2] > -e && p[2] < 4 + e;
    const bool slot = p[0] > kSlotLow + e && p[0] < kSlotHigh - e && p[2] > kSlotFloor + e;
    return block && !slot;
}

// Every strut listed at both ends as often; the first n vertices and their
// first lists are the surface's; the rest are internal.
void expect_surface_first(const edge_mesh_t& surface, const edge_mesh_t& result)
{
    // A failed ASSERT leaves only this helper; the calling test carries on.
    const int n = surface.n_vertices();
    ASSERT_GE(result.n_vertices(), n);
    ASSERT_EQ(result.positions.size(), result.neighbors.size());
    EXPECT_TRUE(result.normals.empty());
    std::map<std::pair<int, int>, int> ends;
    for (int i = 0; i < result.n_vertices(); ++i) {
        if (i < n) {
            EXPECT_EQ(surface.positions[i], result.positions[i]);
            // The length is checked first because std::equal reads as many entries from the second
            // list as the first one has.
            ASSERT_GE(result.neighbors[i].size(), surface.neighbors[i].size());
            EXPECT_TRUE(std::equal(surface.neighbors[i].begin(), surface.neighbors[i].end(),
                                   result.neighbors[i].begin()));
            // Anything past the original list must lead to an internal node, so no new strut joins
            // two surface vertices.
            for (size_t k = surface.neighbors[i].size(); k < result.neighbors[i].size(); ++k)
                EXPECT_GE(result.neighbors[i][k], n) << "a new strut at surface vertex " << i;
        }
        for (const int j : result.neighbors[i]) {
            ASSERT_GE(j, 0);
            ASSERT_LT(j, result.n_vertices());
            // Counts each directed pair, so a strut listed twice at one end must be listed twice
            // at the other.
            ++ends[{i, j}];
        }
    }
    for (const auto& e : ends) {
        // Looking up a missing pair inserts it with a count of 0, so a one-sided strut shows up as
        // 1 against 0. Inserting into a std::map leaves the running iteration valid.
        const std::pair<int, int> back(e.first.second, e.first.first);
        EXPECT_EQ(e.second, ends[back]) << e.first.first;
    }
}

TEST(SurfacePlusInternalTest, NoCountGivesThePlainSurfaceWhateverTheLatticeName)
{
    const quill::TriMesh mesh = box(Vec3(-1, -1, -1), Vec3(2, 1, 3));
    const edge_mesh_t surface(mesh, {});
    prop_manager props;
    quillfab::add_surface_plus_internal_props(props);
    EXPECT_EQ("HCP", props.get_value_of<std::string>("internal_lattice"));
    EXPECT_EQ(0, props.get_value_of<int>("internal_count"));
    EXPECT_EQ(0.5, props.get_value_of<double>("internal_close_ratio"));
    EXPECT_EQ(45.0, props.get_value_of<double>("internal_min_angle"));

    // A registry where the name is free text: "Cubic" is not a lattice.
    prop_manager loose;
    loose.add_prop<std::string>("internal_lattice", "Cubic", true);
    loose.add_prop<int>("internal_count", 0, true);
    loose.add_prop<double>("internal_close_ratio", 0.5, true);
    loose.add_prop<double>("internal_min_angle", 45.0, true);
    // With a count of 0 both registries must give exactly the surface, and the unknown name in the
    // loose one must raise no error.
    for (const prop_manager* p : {&props, &loose}) {
        const auto result = quillfab::surface_plus_internal(mesh, *p);
        EXPECT_EQ(surface.positions, result->positions);
        EXPECT_EQ(surface.neighbors, result->neighbors);
        EXPECT_TRUE(result->normals.empty());
    }

    // Once nodes are asked for the name matters, and the same registry must now fail.
    loose.set_prop<int>("internal_count", 4);
    try {
        quillfab::surface_plus_internal(mesh, loose);
        // Reached only when nothing was thrown.
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("unknown crystal lattice type 'Cubic'", e.what());
    }
    loose.set_prop<std::string>("internal_lattice", "cubic");
    internal_lattice_stats_t stats;
    const auto cubic = quillfab::surface_plus_internal(mesh, loose, &stats);
    EXPECT_GT(stats.nodes, 0);
    // The reported node count is exactly the number of vertices added after the surface's own.
    EXPECT_EQ(surface.n_vertices() + stats.nodes, cubic->n_vertices());
}

TEST(SurfacePlusInternalTest, LatticeNodesFollowTheMeshVerticesWithStrutsAtBothEnds)
{
    struct Case
    {
        const char* label;
        quill::TriMesh mesh;
        std::string lattice;
        // A target, not a promise: the test asks for at least one node and for 1 to 15 passes, not
        // for this number.
        int count;
    };
    const Case cases[] = {
        {"a coarse box, close-packed", box(Vec3(-1.5, -1, -2), Vec3(2.5, 3, 1)), "HCP", 10},
        {"a coarse box, body-centred", box(Vec3(-1.5, -1, -2), Vec3(2.5, 3, 1)), "BCC", 25},
        {"a long thin box, face-centred", box(Vec3(0, 0, 0), Vec3(12, 1, 1)), "FCC", 6},
        {"a concave U, cubic", u_shape(), "cubic", 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const edge_mesh_t surface(c.mesh, {});
        const auto props = settings(c.lattice, c.count);
        internal_lattice_stats_t stats;
        const auto result = quillfab::surface_plus_internal(c.mesh, *props, &stats);
        EXPECT_GE(stats.passes, 1);
        EXPECT_LE(stats.passes, 15);
        EXPECT_GT(stats.nodes, 0);
        expect_surface_first(surface, *result);

        // At an internal node no two struts to the surface lie within the
        // minimum angle of each other or of a lattice strut listed before.
        const double cosmin = std::cos(45 * M_PI / 180);
        const int n = surface.n_vertices();
        for (int k = n; k < result->n_vertices(); ++k) {
            const std::vector<int>& list = result->neighbors[k];
            const Vec3 p = result->positions[k];
            for (size_t a = 0; a < list.size(); ++a) {
                // Only struts to the surface are tested, each against all entries listed before
                // it, lattice struts included. Two lattice struts are never compared with each
                // other.
                if (list[a] >= n) continue;
                const Vec3 u = (result->positions[list[a]] - p).unit_vector();
                EXPECT_LT((result->positions[list[a]] - p).length(), 2 * stats.min_distance);
                for (size_t b = 0; b < a; ++b) {
                    const Vec3 w = result->positions[list[b]] - p;
                    // With u of unit length, u.w is |w| times the cosine of the angle between
                    // them, so being below |w| cos 45 means more than 45 degrees apart. For |w| =
                    // 2 at 60 degrees, 1 is below 1.41.
                    EXPECT_LT(u.dot(w), w.length() * cosmin) << "node " << k;
                }
            }
        }
    }
}

TEST(SurfacePlusInternalTest, AConcaveUKeepsStrutsInside)
{
    const quill::TriMesh mesh = u_shape();
    // A small minimum angle leaves the struts across the slot to the sight
    // rule alone.
    const auto props = settings("cubic", 40, 0.5, 5);
    internal_lattice_stats_t stats;
    const auto result = quillfab::surface_plus_internal(mesh, *props, &stats);
    const int n = int(mesh.n_vertices());
    // Both counters must end above zero; otherwise the loops could pass without having tested a
    // strut or a blocked line.
    int across_slot = 0, struts = 0;
    for (int k = n; k < result->n_vertices(); ++k) {
        const Vec3 p = result->positions[k];
        EXPECT_TRUE(inside_u(p)) << p;
        for (const int j : result->neighbors[k]) {
            if (j >= n) continue;
            ++struts;
            // Samples 19 points between the ends. No strut in a 6 x 2 x 4 block is longer than
            // about 7.5, so the steps stay below 0.38 and cannot jump over the 0.4 wide slot.
            for (int s = 1; s < 20; ++s) {
                const Vec3 q = p + (s / 20.0) * (result->positions[j] - p);
                EXPECT_TRUE(inside_u(q)) << "the strut from " << p << " to " << result->positions[j] << " leaves at "
                                         << q;
            }
        }
        // Surface vertices on the other side of the slot within reach.
        for (int j = 0; j < n; ++j) {
            const Vec3 q = result->positions[j];
            // The same reach that limits struts in the test above, so the pairs counted here are
            // near enough to be joined and fail only because the line leaves the U.
            if ((q - p).length() >= 2 * stats.min_distance) continue;
            for (int s = 1; s < 20; ++s) {
                if (!inside_u(p + (s / 20.0) * (q - p))) {
                    ++across_slot;
                    // One outside sample is enough; each pair counts once.
                    break;
                }
            }
        }
    }
    EXPECT_GT(struts, 0);
    EXPECT_GT(across_slot, 0) << "no node sees the far side of the slot";
}

TEST(SurfacePlusInternalTest, CloseRatioZeroDropsOnlyNodesOnTheSurface)
{
    // The top face lies in z = 0, where every lattice has a layer of nodes.
    const quill::TriMesh mesh = box(Vec3(-2.3, -2.1, -3), Vec3(2.7, 2.9, 0));
    const auto props = settings("cubic", 30, 0.0);
    internal_lattice_stats_t stats;
    const auto result = quillfab::surface_plus_internal(mesh, *props, &stats);
    const int n = int(mesh.n_vertices());

    const std::vector<quillfab::triangle_t<3>> tris = quillfab::triangles(mesh);
    // Rebuilds the lattice from the reported spacing about the origin, so that the expected nodes
    // can be worked out separately from the result.
    const quillfab::cubic_crystal_t lattice(stats.min_distance, Vec3(0, 0, 0));
    std::vector<Vec3> kept, expected;
    int on_surface = 0, near_surface = 0;
    for (const quillfab::cell_t& c : lattice.rasterize(tris)) {
        const Vec3 p = lattice.position(c);
        double d = INFINITY;
        for (const auto& t : tris) d = std::min(d, quillfab::dist_point_triangle(p, t));
        // Nodes in the layer z = 0 lie in the top face, at a distance of exactly 0, and are the
        // ones to be dropped.
        if (d > 0)
            expected.push_back(p);
        else
            ++on_surface;
        // Nodes off the surface but within half a spacing of it; a ratio of 0 must keep these too.
        if (d > 0 && d < 0.5 * stats.min_distance) ++near_surface;
    }
    for (int k = n; k < result->n_vertices(); ++k) kept.push_back(result->positions[k]);
    // Orders points by x, then y, then z, so that the two lists can be compared whatever order the
    // nodes were produced in.
    const auto order = [](const Vec3& a, const Vec3& b) {
        return std::lexicographical_compare(a.data(), a.data() + 3, b.data(), b.data() + 3);
    };
    std::sort(kept.begin(), kept.end(), order);
    std::sort(expected.begin(), expected.end(), order);
    // Coordinates are compared without tolerance, so both sides must come from the same spacing
    // and origin.
    EXPECT_EQ(expected, kept);
    // Without nodes of both kinds the comparison would not show where the limit lies.
    EXPECT_GT(on_surface, 0);
    EXPECT_GT(near_surface, 0);
}

TEST(SurfacePlusInternalTest, AnUnreachableCountStopsAfterFifteenPasses)
{
    // Nodes of a cubic lattice about the centre of a cube come one, then 27
    // or more: two is never met.
    const quill::TriMesh mesh = box(Vec3(-5, -5, -5), Vec3(5, 5, 5));
    internal_lattice_stats_t stats;
    // The temporary registry lives until the end of this full expression, which covers the call.
    const auto result = quillfab::surface_plus_internal(mesh, *settings("cubic", 2), &stats);
    EXPECT_EQ(15, stats.passes);
    EXPECT_NE(2, stats.nodes);
    // A missed target is not an error: the result still holds the surface and the nodes that were
    // reported.
    EXPECT_EQ(int(mesh.n_vertices()) + stats.nodes, result->n_vertices());
}

}  // namespace

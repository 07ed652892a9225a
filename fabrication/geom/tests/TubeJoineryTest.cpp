// The tube styles: fuller flats stacked on a bolt per vertex and octopus
// spiders solved with their tube axes, on regular solids, a dense icosphere,
// thin CAD-like wedges and frames with edges skipped down to one or two per
// vertex.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "JoineryTestUtil.h"
#include "fab/joinery/axis_error.h"
#include "fab/joinery/detail/octopus_steps.h"
#include "fab/joinery/edge_mesh.h"
#include "fab/joinery/fuller_joinery.h"
#include "fab/joinery/octopus_joinery.h"
#include "fab/joinery/small_angle_error.h"
#include "fab/joinery/spider_error.h"
#include "quill/Debug.h"

namespace {

using quillfab::prop_manager;
using namespace quillfab::edge_joinery;
using joinerytest::Vec3;
using Vec2 = quill::Vector<double, 2>;
using cylinder_t = octopus_joinery_t::cylinder_t;

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool starts_with(const std::string& line, const std::string& prefix)
{
    return line.compare(0, prefix.size(), prefix) == 0;
}

int count_starting(const std::vector<std::string>& lines, const std::string& prefix)
{
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return starts_with(l, prefix); }));
}

// Runs compute and returns its console lines.
template <class Style>
std::vector<std::string> computed(Style& style)
{
    testing::internal::CaptureStdout();
    style.compute();
    return lines_of(testing::internal::GetCapturedStdout());
}

void add_points(quill::TriMesh& mesh, const std::vector<Vec3>& corners, const std::vector<std::array<int, 3>>& faces)
{
    std::vector<quill::TriMesh::VertexHandle> v;
    for (const Vec3& p : corners) v.push_back(mesh.add_vertex(quill::TriMesh::Point(p[0], p[1], p[2])));
    for (const auto& f : faces) mesh.add_face(v[f[0]], v[f[1]], v[f[2]]);
}

// A thin wedge as CAD tools export one: a long tetrahedron whose apex at the
// origin has its three edges within a few degrees of each other.
void add_wedge(quill::TriMesh& mesh)
{
    add_points(mesh, {Vec3(0, 0, 0), Vec3(40, 0, 0), Vec3(40, 3, 0), Vec3(40, 1.5, 3)},
               {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// A 2 x 1 x 1 box exported with a ring of vertices at its middle, so each of
// them has two edges in line along x; 16 triangles.
void add_long_box(quill::TriMesh& mesh)
{
    std::vector<Vec3> corners;
    for (int x = 0; x < 3; ++x)
        for (int c = 0; c < 4; ++c) corners.push_back(Vec3(4.0 * x, c & 1 ? 4 : 0, c & 2 ? 4 : 0));
    // Vertex 4 x + (y bit) + 2 (z bit).
    std::vector<std::array<int, 3>> faces = {{0, 2, 3}, {0, 3, 1}, {8, 9, 11}, {8, 11, 10}};
    for (int x = 0; x < 2; ++x) {
        const int a = 4 * x, b = 4 * x + 4;
        // The four sides of the slab between x and x + 1, outward.
        faces.push_back({a + 0, a + 1, b + 1});
        faces.push_back({a + 0, b + 1, b + 0});
        faces.push_back({a + 1, a + 3, b + 3});
        faces.push_back({a + 1, b + 3, b + 1});
        faces.push_back({a + 3, a + 2, b + 2});
        faces.push_back({a + 3, b + 2, b + 3});
        faces.push_back({a + 2, a + 0, b + 0});
        faces.push_back({a + 2, b + 0, b + 2});
    }
    add_points(mesh, corners, faces);
}

// The index of the mesh edge between the two vertices.
int edge_between(const quill::TriMesh& mesh, int a, int b)
{
    for (const auto e : mesh.edges()) {
        const auto h = mesh.halfedge_handle(e, 0);
        const int u = mesh.from_vertex_handle(h).idx(), v = mesh.to_vertex_handle(h).idx();
        if ((u == a && v == b) || (u == b && v == a)) return e.idx();
    }
    return -1;
}

// ---- fuller -----------------------------------------------------------------

TEST(FullerJoineryTest, EdgeDiameterBelowTheInnerOneIsRefused)
{
    const auto props = joinerytest::joinery_props();
    props->set_prop<double>("edge_diameter", 1.5);
    quill::TriMesh tetra;
    joinerytest::add_tetrahedron(tetra, 5);
    fuller_joinery_t fuller(tetra, props);
    testing::internal::CaptureStdout();
    try {
        fuller.compute();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ("fuller joinery: edge diameter 1.5 < inner diameter 1.8", e.what());
    }
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_TRUE(fuller.tubes.empty());
    EXPECT_TRUE(fuller.errors.empty());
}

TEST(FullerJoineryTest, ConsoleLinesFollowThePasses)
{
    const auto props = joinerytest::joinery_props();
    quill::TriMesh octa;
    joinerytest::add_octahedron(octa, 10);
    fuller_joinery_t fuller(octa, props);
    const std::vector<std::string> lines = computed(fuller);
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ("", lines[0]);
    EXPECT_EQ("fuller joinery:", lines[1]);
    // The octahedron's edges leave each corner 45 degrees below its tangent plane.
    EXPECT_EQ("approximate max angle = 45", lines[2]);
    EXPECT_TRUE(starts_with(lines[3], "worst cylinder axis error = ")) << lines[3];
    EXPECT_EQ("found 0 bad angles", lines[4]);
    EXPECT_EQ("worst angle = 180 degrees", lines[5]);
    EXPECT_EQ(6u, lines.size());
    EXPECT_EQ(12, fuller.edge_count());
    EXPECT_EQ(6, fuller.vertex_count());
    EXPECT_TRUE(fuller.errors.empty());
    double total = 0;
    for (const auto& t : fuller.tubes) {
        total += t.length;
        EXPECT_EQ(&t.flats[0], fuller.flats.at(std::make_pair(t.vertex0, t.vertex1)));
        EXPECT_EQ(&t.flats[1], fuller.flats.at(std::make_pair(t.vertex1, t.vertex0)));
        EXPECT_FALSE(t.dirty);
        for (const auto& f : t.flats) {
            EXPECT_EQ(&t, f.tube);
            EXPECT_NEAR(0.0, f.direction.dot(f.normal), 1e-12);
            EXPECT_NEAR(1.0, f.direction.length(), 1e-12);
        }
        // The round part runs straight from bend to bend.
        EXPECT_NEAR(0.0, ((t.flats[1].bend - t.flats[0].bend).unit_vector() - t.axis).length(), 1e-7);
    }
    EXPECT_DOUBLE_EQ(total, fuller.total_length());
}

TEST(FullerJoineryTest, FlatsStackAlongTheNormalLowestEdgeFirst)
{
    const auto props = joinerytest::joinery_props();
    quill::TriMesh wedge;
    add_wedge(wedge);
    fuller_joinery_t fuller(wedge, props);
    computed(fuller);
    const auto& mesh = *fuller.edge_mesh;
    const double step = 2 * (2.0 - 1.8) / 2;
    for (int v = 0; v < mesh.n_vertices(); ++v) {
        const Vec3& n = mesh.normals[v];
        const std::vector<int>& stack = mesh.neighbors[v];
        ASSERT_EQ(3u, stack.size());
        for (size_t a = 0; a < stack.size(); ++a) {
            const auto& f = *fuller.flats.at(std::make_pair(v, stack[a]));
            EXPECT_EQ(n, f.normal);
            // Centred on the vertex, one flat thickness apart.
            EXPECT_NEAR((static_cast<double>(a) - 1) * step, (f.hole - mesh.positions[v]).dot(n), 1e-12);
            if (a) {
                const Vec3 below = (mesh.positions[stack[a - 1]] - mesh.positions[v]).unit_vector();
                const Vec3 here = (mesh.positions[stack[a]] - mesh.positions[v]).unit_vector();
                EXPECT_LE(n.dot(below), n.dot(here));
            }
        }
    }
}

TEST(FullerJoineryTest, FlatsGrowUntilTheyClearOrReachTheirLimit)
{
    struct Case
    {
        double growth;
        bool retried;
    } cases[] = {{1.0, false}, {3.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.growth);
        const auto props = joinerytest::joinery_props();
        props->set_prop<double>("flat_length_growth", c.growth);
        quill::TriMesh wedge;
        add_wedge(wedge);
        fuller_joinery_t fuller(wedge, props);
        const std::vector<std::string> lines = computed(fuller);
        const int passes = count_starting(lines, "found ");
        EXPECT_EQ(passes, count_starting(lines, "worst cylinder axis error = "));
        const int retries = static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find(" (retrying)") != std::string::npos;
        }));
        // Every pass but the last grew a flat.
        EXPECT_EQ(passes - 1, retries);
        if (c.retried)
            EXPECT_GT(passes, 1);
        else
            EXPECT_EQ(1, passes);
        ASSERT_FALSE(fuller.errors.empty());
        double smallest = M_PI;
        for (const auto& e : fuller.errors) {
            const auto* small = dynamic_cast<const small_angle_error_t*>(e.get());
            ASSERT_NE(nullptr, small) << e->str();
            smallest = std::min(smallest, small->angle);
            // The flats of both edges are as long as they may get.
            for (const int w : {small->first_end, small->second_end})
                EXPECT_EQ(c.growth * 3.0, fuller.flats.at(std::make_pair(small->vertex, w))->length);
        }
        std::ostringstream expected;
        expected << "worst angle = " << smallest * 180 / M_PI << " degrees";
        EXPECT_EQ(expected.str(), lines.back());
        // The apex's three edges meet at a few degrees: every pair collides.
        EXPECT_LT(smallest, 6 * M_PI / 180);
    }
}

TEST(FullerJoineryTest, OneCollisionIsOneBadAngle)
{
    // An octahedron whose top corner leans over toward one side: only the
    // edges to that side's corner come too close.
    const auto props = joinerytest::joinery_props();
    props->set_prop<double>("flat_length_growth", 1.0);
    quill::TriMesh mesh;
    add_points(mesh, {Vec3(10, 0, 0), Vec3(-10, 0, 0), Vec3(0, 10, 0), Vec3(0, -10, 0), Vec3(4, 0, 5), Vec3(0, 0, -10)},
               {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
    fuller_joinery_t fuller(mesh, props);
    const std::vector<std::string> lines = computed(fuller);
    EXPECT_EQ(1, count_starting(lines, "found "));
    EXPECT_EQ(1, count_starting(lines, "found 1 bad angle"));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "found 1 bad angle"));
    ASSERT_EQ(1u, fuller.errors.size());
    const auto& error = dynamic_cast<const small_angle_error_t&>(*fuller.errors[0]);
    std::ostringstream worst;
    worst << "worst angle = " << error.angle * 180 / M_PI << " degrees";
    EXPECT_EQ(worst.str(), lines.back());
}

// ---- octopus ----------------------------------------------------------------

TEST(OctopusJoineryTest, BadWidthsAreRefusedAndThickTubesWarned)
{
    struct Case
    {
        double edge, spider;
        const char* error;    // "" when compute goes on
        const char* warning;  // the first console line, when compute goes on
    } cases[] = {
        {1.5, 1.0, "octopus joinery: edge diameter 1.5 < inner diameter 1.8", ""},
        {2.0, 0.0, "octopus joinery: spider width 0 is not positive", ""},
        {2.0, 1.0, "", "octopus joinery warning: edge diameter 2 > spider width 1"},
        {2.0, 2.0, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        const auto props = joinerytest::joinery_props();
        props->set_prop<double>("edge_diameter", c.edge);
        props->set_prop<double>("spider_width", c.spider);
        quill::TriMesh tetra;
        joinerytest::add_tetrahedron(tetra, 5);
        octopus_joinery_t octopus(tetra, props);
        testing::internal::CaptureStdout();
        try {
            octopus.compute();
            const std::vector<std::string> lines = lines_of(testing::internal::GetCapturedStdout());
            EXPECT_STREQ("", c.error);
            ASSERT_FALSE(lines.empty());
            EXPECT_EQ(c.warning, lines[0]);
            EXPECT_EQ(6, octopus.edge_count());
        } catch (const std::runtime_error& e) {
            EXPECT_EQ("", testing::internal::GetCapturedStdout());
            EXPECT_STREQ(c.error, e.what());
            EXPECT_TRUE(octopus.cylinders.empty());
        }
    }
}

TEST(OctopusJoineryTest, ThreeArmsMakeAnEquilateralCoreAroundTheVertex)
{
    const auto props = joinerytest::joinery_props();
    props->set_prop<double>("spider_width", 3.0);
    quill::TriMesh tetra;
    joinerytest::add_tetrahedron(tetra, 5);
    octopus_joinery_t octopus(tetra, props);
    computed(octopus);
    ASSERT_EQ(4u, octopus.spiders.size());
    for (const auto& s : octopus.spiders) {
        ASSERT_EQ(3u, s.arms.size());
        ASSERT_EQ(4u, s.core.size());
        EXPECT_LT(s.extra.length(), 1e-9);
        Vec2 sum;
        for (size_t k = 0; k < 4; ++k) {
            const double side = (s.core[(k + 1) % 4] - s.core[k]).length();
            // Three sides of the spider width and the extra one of none.
            if (side > 1e-9) EXPECT_NEAR(3.0, side, 1e-9);
            sum += s.core[k];
        }
        for (const Vec2& c : s.core) EXPECT_NEAR(std::sqrt(3.0), c.length(), 1e-9);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_NEAR(3.0 / (2 * std::sqrt(3.0)), s.arms[k].position.length(), 1e-9);
            EXPECT_NEAR(-0.5, s.arms[k].direction.dot(s.arms[(k + 1) % 3].direction), 1e-9);
        }
    }
    // Every tube starts at its arm: its ends sit in the spiders' planes, at
    // the arms' positions.
    for (const auto& c : octopus.cylinders)
        for (int j = 0; j < 2; ++j) {
            const auto& s = octopus.spiders[j ? c.vertex1 : c.vertex0];
            EXPECT_NEAR(0.0, (c.ends[j] - s.center).dot(s.normal), 1e-9);
            EXPECT_NEAR(3.0 / (2 * std::sqrt(3.0)), (c.ends[j] - s.center).length(), 1e-9);
        }
}

TEST(OctopusJoineryTest, CylinderAxesPointAwayFromTheirFirstVertex)
{
    const auto props = joinerytest::joinery_props();
    props->set_prop<double>("spider_width", 3.0);
    quill::TriMesh ico;
    joinerytest::add_icosahedron(ico, 10);
    octopus_joinery_t octopus(ico, props);
    computed(octopus);
    ASSERT_EQ(30u, octopus.cylinders.size());
    for (const auto& c : octopus.cylinders) {
        EXPECT_EQ(c.axis, octopus.cylinder_axis(c.vertex0, c.vertex1));
        EXPECT_EQ(-octopus.cylinder_axis(c.vertex0, c.vertex1), octopus.cylinder_axis(c.vertex1, c.vertex0));
    }
    EXPECT_THROW(octopus.cylinder_axis(0, 0), quill::debug::assertion_error);
}

TEST(OctopusJoineryTest, DenseIcosphereSettlesWithinTheIterations)
{
    const auto props = joinerytest::joinery_props();
    props->set_prop<double>("spider_width", 2.5);
    quill::TriMesh sphere;
    joinerytest::add_icosphere(sphere, 3, 60);
    ASSERT_EQ(642u, sphere.n_vertices());
    octopus_joinery_t octopus(sphere, props);
    const std::vector<std::string> lines = computed(octopus);
    const int iterations = count_starting(lines, "axis error = ");
    EXPECT_LT(iterations, 100);
    std::string last;
    for (const std::string& l : lines)
        if (starts_with(l, "axis error = ")) last = l;
    double axis = 1, centre = 1;
    ASSERT_EQ(2, std::sscanf(last.c_str(), "axis error = %lf, relative center error = %lf", &axis, &centre)) << last;
    EXPECT_LT(axis, 1e-6);
    EXPECT_LT(centre, 1e-6);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_TRUE(starts_with(lines[lines.size() - 2], "convergence errors = 0, intersection errors = "))
        << lines[lines.size() - 2];
    EXPECT_EQ("", lines.back());
    for (const auto& e : octopus.errors) EXPECT_EQ(nullptr, dynamic_cast<const axis_error_t*>(e.get())) << e->str();
}

TEST(OctopusJoineryTest, TooFewEdgesOrAFlatCoreAreRecordedNotAborted)
{
    // Frames the user thinned with skip_edges: a tetrahedron corner left with
    // one edge, one left with none, and the middle of a long box left with
    // its two edges in line.
    quill::TriMesh tetra, box;
    joinerytest::add_tetrahedron(tetra, 5);
    add_long_box(box);
    std::vector<int> box_skips;
    for (int w = 0; w < 12; ++w) {
        const int e = w == 0 || w == 8 ? -1 : edge_between(box, 4, w);
        if (e >= 0) box_skips.push_back(e);
    }
    struct Case
    {
        const char* name;
        const quill::TriMesh* mesh;
        std::vector<int> skip;
        const char* reason;
        int degree;
        double width;  // small beside the box's edges, so that it settles
    } cases[] = {
        {"one edge", &tetra, {edge_between(tetra, 0, 1), edge_between(tetra, 0, 2)}, "fewer than two edges", 1, 2},
        {"no edge", &tetra, {edge_between(tetra, 3, 0), edge_between(tetra, 3, 1), edge_between(tetra, 3, 2)},
         "fewer than two edges", 0, 2},
        {"edges in line", &box, box_skips, "its core has no area", 2, 0.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto props = joinerytest::joinery_props();
        props->set_prop<std::vector<int>>("skip_edges", c.skip);
        props->set_prop<double>("spider_width", c.width);
        props->set_prop<double>("edge_diameter", 0.4);
        props->set_prop<double>("inner_diameter", 0.3);
        octopus_joinery_t octopus(*c.mesh, props);
        ASSERT_NO_THROW(computed(octopus));
        int recorded = 0;
        for (const auto& e : octopus.errors) {
            const auto* spider = dynamic_cast<const spider_error_t*>(e.get());
            if (!spider) continue;
            ++recorded;
            EXPECT_EQ(c.reason, spider->reason);
            EXPECT_EQ(c.degree, static_cast<int>(octopus.edge_mesh->neighbors[spider->vertex].size()));
            EXPECT_EQ("spider at vertex " + std::to_string(spider->vertex) + ": " + c.reason, e->str());
        }
        EXPECT_EQ(1, recorded);

        for (const auto& s : octopus.spiders)
            for (const Vec2& corner : s.core) EXPECT_TRUE(std::isfinite(corner[0]) && std::isfinite(corner[1]));
        for (const auto& cyl : octopus.cylinders) EXPECT_TRUE(std::isfinite(cyl.length));
    }
}

TEST(OctopusStepsTest, AReversedMoveTakesBackHalfTheLastOne)
{
    cylinder_t c;
    c.ends[0] = Vec3(0, 0, 0);
    update_end(c, 0, Vec3(4, 0, 0));
    EXPECT_EQ(Vec3(4, 0, 0), c.ends[0]);
    // Straight back to the start would undo it all: half of it is taken back.
    update_end(c, 0, Vec3(-1, 1, 0));
    EXPECT_NEAR(-0.5 * 16, c.steps[0].dot(Vec3(4, 0, 0)), 1e-12);
    EXPECT_NEAR(2.0, c.ends[0][0], 1e-12);
    // A move that goes on, or turns less than back, is taken whole.
    update_end(c, 0, Vec3(2, 3, 0));
    EXPECT_NEAR(0.0, (c.ends[0] - Vec3(2, 3, 0)).length(), 1e-12);
}

TEST(OctopusStepsTest, MonotonicAnglesAreRaisedFromTheWidestGap)
{
    struct Case
    {
        std::vector<double> angles;
        double raised;
        std::vector<double> expected;  // up to 2 pi
    } cases[] = {
        {{}, 0, {}},
        {{1.0}, 0, {1.0}},
        {{0.0, 1.0, 2.0}, 0, {0.0, 1.0, 2.0}},
        {{0.0, 2.0, 1.5, 3.0}, 0.5, {0.0, 2.0, 2.0, 3.0}},
        // Across the wrap at pi: -3.1 comes back behind -3.0.
        {{3.0, -3.0, -3.1, 2.0}, 0.1, {3.0, -3.0, -3.0, 2.0}},
        // Already in order once round, from any start.
        {{3.0, -3.0, -2.5, 2.0}, 0, {3.0, -3.0, -2.5, 2.0}},
    };
    for (const Case& c : cases) {
        std::vector<double> a = c.angles;
        const double raised = make_monotonic(a);
        EXPECT_NEAR(c.raised, raised, 1e-12);
        ASSERT_EQ(c.expected.size(), a.size());
        for (size_t k = 0; k < a.size(); ++k)
            EXPECT_NEAR(0.0, std::remainder(a[k] - c.expected[k], 2 * M_PI), 1e-12) << k;
    }
}

cylinder_t cylinder_from(const Vec3& start, const Vec3& end)
{
    cylinder_t c;
    c.ends[0] = start;
    c.ends[1] = end;
    c.center = (start + end) / 2.0;
    c.axis = (end - start).unit_vector();
    c.length = (end - start).length();
    return c;
}

// The distance from the point to the solid capped cylinder of radius r.
double distance_to(const cylinder_t& c, double r, const Vec3& x)
{
    const double t = (x - c.center).dot(c.axis);
    const double radial = (x - c.center - c.axis * t).length();
    const double dt = std::max(0.0, std::fabs(t) - c.length / 2), dr = std::max(0.0, radial - r);
    return std::sqrt(dt * dt + dr * dr);
}

// The smallest distance from points spaced about h over a's surface (side
// and both caps) to b.
double sampled_distance(const cylinder_t& a, const cylinder_t& b, double r, double h)
{
    const Vec3 p = a.axis.cross(std::fabs(a.axis[0]) < 0.9 ? Vec3(1, 0, 0) : Vec3(0, 1, 0)).unit_vector();
    const Vec3 q = a.axis.cross(p);
    const int around = static_cast<int>(std::ceil(2 * M_PI * r / h));
    const int along = static_cast<int>(std::ceil(a.length / h));
    const int rings = static_cast<int>(std::ceil(r / h));
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < around; ++i) {
        const double phi = 2 * M_PI * i / around;
        const Vec3 out = p * std::cos(phi) + q * std::sin(phi);
        for (int k = 0; k <= along; ++k)
            best = std::min(best, distance_to(b, r, a.center + a.axis * (a.length * (k / double(along) - 0.5)) + out * r));
        for (int k = 0; k <= rings; ++k)
            for (const double f : {-0.5, 0.5})
                best = std::min(best, distance_to(b, r, a.center + a.axis * (f * a.length) + out * (r * k / rings)));
    }
    return best;
}

TEST(OctopusStepsTest, OverlapAgreesWithDenseSamplingOnRandomPairs)
{
    // Pairs of tubes leaving points near one spider in random directions, as
    // at a vertex: those that sampling finds apart by more than the spacing
    // are apart, those with a sample inside the other overlap.
    std::mt19937 random(28108);
    std::uniform_real_distribution<double> uniform(-1, 1);
    const auto direction = [&] {
        for (;;) {
            const Vec3 d(uniform(random), uniform(random), uniform(random));
            if (d.length() > 0.1 && d.length() <= 1) return d.unit_vector();
        }
    };
    const double r = 1, h = 0.1;
    int apart = 0, touching = 0;
    for (int trial = 0; trial < 200; ++trial) {
        SCOPED_TRACE(trial);
        const Vec3 s0 = Vec3(uniform(random), uniform(random), uniform(random)) * 3.0;
        const Vec3 s1 = Vec3(uniform(random), uniform(random), uniform(random)) * 3.0;
        const cylinder_t a = cylinder_from(s0, s0 + direction() * (2 + 4 * (uniform(random) + 1)));
        const cylinder_t b = cylinder_from(s1, s1 + direction() * (2 + 4 * (uniform(random) + 1)));
        const double d = std::min(sampled_distance(a, b, r, h), sampled_distance(b, a, r, h));
        const bool overlap = cylinders_overlap(r, a, b);
        EXPECT_EQ(overlap, cylinders_overlap(r, b, a));
        if (d == 0) {
            ++touching;
            EXPECT_TRUE(overlap) << d;
        } else if (d > h) {
            ++apart;
            EXPECT_FALSE(overlap) << d;
        }
    }
    // Both kinds occur.
    EXPECT_GT(apart, 0);
    EXPECT_GT(touching, 0);
}

TEST(OctopusStepsTest, ParallelOrMeetingDiscsLeaveTheTestToTheOtherDirections)
{
    const double r = 1;
    struct Case
    {
        const char* name;
        cylinder_t a, b;
        bool overlap;
    } cases[] = {
        // Parallel side by side, one diameter and a half apart and touching.
        {"parallel apart", cylinder_from(Vec3(0, 0, 0), Vec3(0, 0, 5)), cylinder_from(Vec3(0, 3, 0), Vec3(0, 3, 5)), false},
        {"parallel touching", cylinder_from(Vec3(0, 0, 0), Vec3(0, 0, 5)), cylinder_from(Vec3(0, 1.5, 1), Vec3(0, 1.5, 6)), true},
        // In line, end to end across a gap and overlapping.
        {"in line apart", cylinder_from(Vec3(0, 0, 0), Vec3(0, 0, 5)), cylinder_from(Vec3(0, 0, 6), Vec3(0, 0, 9)), false},
        {"in line overlapping", cylinder_from(Vec3(0, 0, 0), Vec3(0, 0, 5)), cylinder_from(Vec3(0, 0, 4), Vec3(0, 0, 9)), true},
        // Two tubes from one end point (their end discs share a centre).
        {"shared end", cylinder_from(Vec3(0, 0, 0), Vec3(6, 0, 0)), cylinder_from(Vec3(0, 0, 0), Vec3(0, 6, 0)), true},
        // Opposite from one spider, leaving its core between them.
        {"opposite", cylinder_from(Vec3(1, 0, 0), Vec3(6, 0, 0)), cylinder_from(Vec3(-1, 0, 0), Vec3(-6, 0, 0)), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool overlap = !c.overlap;
        ASSERT_NO_THROW(overlap = cylinders_overlap(r, c.a, c.b));
        EXPECT_EQ(c.overlap, overlap);
    }
}

// ---- symmetry ---------------------------------------------------------------

// Groups the records by kind and expects every record's measures to equal
// the first one's of its kind.
void expect_equal_by_kind(const std::map<std::vector<int>, std::vector<std::vector<double>>>& kinds, const char* what,
                          double tolerance = 1e-9)
{
    for (const auto& kind : kinds) {
        const std::vector<double>& first = kind.second.front();
        for (const std::vector<double>& other : kind.second) {
            ASSERT_EQ(first.size(), other.size()) << what;
            for (size_t k = 0; k < first.size(); ++k) EXPECT_NEAR(first[k], other[k], tolerance) << what << " measure " << k;
        }
    }
}

std::vector<double> sorted(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v;
}

double angle_between(const Vec3& a, const Vec3& b)
{
    return std::acos(std::max(-1.0, std::min(1.0, a.dot(b))));
}

struct Solid
{
    const char* name;
    std::function<void(quill::TriMesh&)> add;
};

const Solid kSolids[] = {
    {"tetrahedron", [](quill::TriMesh& m) { joinerytest::add_tetrahedron(m, 5); }},
    {"cube", [](quill::TriMesh& m) { joinerytest::add_tetrahedral_cube(m, 5); }},
    {"octahedron", [](quill::TriMesh& m) { joinerytest::add_octahedron(m, 8); }},
    {"icosahedron", [](quill::TriMesh& m) { joinerytest::add_icosahedron(m, 10); }},
};

TEST(TubeSymmetryTest, FullerTubesOfOneKindAreEqualOnRegularSolids)
{
    // Walls of no thickness: every flat of a vertex sits on its vertex, so
    // the stacking order (ties go by vertex index) breaks no symmetry; and
    // tubes thin enough for no flat to collide, since growth decides on
    // clearances that symmetric pairs only share up to rounding.
    for (const Solid& solid : kSolids) {
        SCOPED_TRACE(solid.name);
        const auto props = joinerytest::joinery_props();
        props->set_prop<double>("edge_diameter", 0.5);
        props->set_prop<double>("inner_diameter", 0.5);
        quill::TriMesh mesh;
        solid.add(mesh);
        fuller_joinery_t fuller(mesh, props);
        computed(fuller);
        const auto& lists = fuller.edge_mesh->neighbors;
        std::map<std::vector<int>, std::vector<std::vector<double>>> tubes, vertices;
        for (const auto& t : fuller.tubes) {
            const int d0 = static_cast<int>(lists[t.vertex0].size()), d1 = static_cast<int>(lists[t.vertex1].size());
            std::vector<double> m = {t.length, t.crimp_length, angle_between(t.flats[0].direction, t.flats[1].direction)};
            for (const double x : sorted({t.flats[0].length, t.flats[1].length})) m.push_back(x);
            for (const double x : sorted({angle_between(-t.flats[0].direction, t.axis), angle_between(t.flats[1].direction, t.axis)}))
                m.push_back(x);
            tubes[{std::min(d0, d1), std::max(d0, d1)}].push_back(m);
        }
        for (int v = 0; v < fuller.vertex_count(); ++v) {
            std::vector<double> angles;
            for (const int a : lists[v])
                for (const int b : lists[v])
                    if (a < b)
                        angles.push_back(angle_between(fuller.flats.at(std::make_pair(v, a))->direction,
                                                       fuller.flats.at(std::make_pair(v, b))->direction));
            vertices[{static_cast<int>(lists[v].size())}].push_back(sorted(angles));
        }
        EXPECT_EQ(std::string(solid.name) == "cube" ? 2u : 1u, tubes.size());
        for (const auto& t : fuller.tubes) EXPECT_EQ(3.0, t.flats[0].length);
        // A tube whose ends differ (the cube's edges, from a corner of six
        // edges to one of three) has its axis only to the search's last step,
        // 1e-8; on the others the chord is exact from the start.
        const double tolerance = std::string(solid.name) == "cube" ? 2e-8 : 1e-9;
        expect_equal_by_kind(tubes, "tube", tolerance);
        expect_equal_by_kind(vertices, "stack", tolerance);
    }
}

TEST(TubeSymmetryTest, OctopusTubesAndSpidersOfOneKindAreEqualOnRegularSolids)
{
    for (const Solid& solid : kSolids) {
        SCOPED_TRACE(solid.name);
        const auto props = joinerytest::joinery_props();
        props->set_prop<double>("spider_width", 2.5);
        quill::TriMesh mesh;
        solid.add(mesh);
        octopus_joinery_t octopus(mesh, props);
        computed(octopus);
        const auto& lists = octopus.edge_mesh->neighbors;
        std::map<std::vector<int>, std::vector<std::vector<double>>> tubes, spiders;
        for (const auto& c : octopus.cylinders) {
            const int d0 = static_cast<int>(lists[c.vertex0].size()), d1 = static_cast<int>(lists[c.vertex1].size());
            const auto& s0 = octopus.spiders[c.vertex0];
            const auto& s1 = octopus.spiders[c.vertex1];
            std::vector<double> m = {c.length};
            for (const double x : sorted({angle_between(c.axis, s0.normal), angle_between(-c.axis, s1.normal)})) m.push_back(x);
            for (const double x : sorted({(c.ends[0] - s0.center).length(), (c.ends[1] - s1.center).length()}))
                m.push_back(x);
            tubes[{std::min(d0, d1), std::max(d0, d1)}].push_back(m);
        }
        for (const auto& s : octopus.spiders) {
            std::vector<double> m = {s.extra.length()};
            std::vector<double> corners, arms;
            for (const Vec2& c : s.core) corners.push_back(c.length());
            for (const auto& a : s.arms) arms.push_back(a.position.length());
            for (const double x : sorted(corners)) m.push_back(x);
            for (const double x : sorted(arms)) m.push_back(x);
            spiders[{static_cast<int>(s.arms.size())}].push_back(m);
        }
        EXPECT_EQ(std::string(solid.name) == "cube" ? 2u : 1u, spiders.size());
        expect_equal_by_kind(tubes, "tube");
        expect_equal_by_kind(spiders, "spider");
    }
}

}  // namespace

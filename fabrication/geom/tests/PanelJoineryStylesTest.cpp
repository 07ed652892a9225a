// The panel joinery: parts made of a cube's tours (names, colours, labels,
// perforation, error texts), joint sizing, seam sampling, lace holes, the fit
// across shared edges of gear teeth, ticks and notches, also where a tour
// borders itself, and the gendered styles: male and female sides, their
// shapes on a square's diagonal and their fit across a cube's seams.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "MeshTestUtil.h"
#include "PanelTestUtil.h"
#include "PrintTestUtil.h"
#include "fab/basics/colors.h"
#include "fab/cutting/kdtree_layout.h"
#include "fab/cutting/page_printer.h"
#include "fab/polygon/polygon.h"
#include "fab/common/prop_manager.h"
#include "fab/panel/diamond_joinery.h"
#include "fab/panel/gear_joinery.h"
#include "fab/panel/laced_joinery.h"
#include "fab/panel/multitab_joinery.h"
#include "fab/panel/panel_joinery_errors.h"
#include "fab/panel/panel_joinery_properties.h"
#include "fab/panel/panel_set.h"
#include "fab/panel/puzzle_joinery.h"
#include "fab/panel/rivet_joinery.h"
#include "fab/panel/ticked_joinery.h"
#include "fab/panel/tongue_joinery.h"
#include "fab/cutting/part.h"
#include "quill/Debug.h"

namespace {

using OpenMesh::EdgeHandle;
using OpenMesh::FaceHandle;
using OpenMesh::HalfedgeHandle;
using paneltest::MeshPtr;
using quillfab::panel_set_t;
using quillfab::panel_t;
using quillfab::part_t;
using namespace quillfab::panel_joinery;
using Point = quill::TriMesh::Point;

// The cost handed to every panel set built here, so the seeded merges in CubeTours weigh tours by
// their length() alone.
double LengthCost(const panel_set_t::panel_ptr& panel)
{
    return panel->length();
}

// Builds a new manager on each call, so a property one test sets can't reach another. The kerf of
// 0 leaves contours at their nominal points, which is why many shapes below can be compared to
// within 1e-12. The stock_depth of 0.125 comes back as a bare number in expected widths, such as
// the fold's rectangle and the tab's slot.
boost::shared_ptr<quillfab::prop_manager> Settings()
{
    boost::shared_ptr<quillfab::prop_manager> props(new quillfab::prop_manager);
    install_properties(*props);
    props->add_prop<double>("kerf", 0.0, true);
    props->add_prop<double>("stock_depth", 0.125, true);
    return props;
}

// A new mesh on each call, with edges of length 1 and face diagonals of √2. The hand-worked
// lengths of the printed diamond page rest on that size.
paneltest::Mesh Cube()
{
    paneltest::Mesh box = quill::make_ref<quill::TriMesh>();
    geomtest::add_cube(*box, geomtest::Vec3(), 1.0);
    return box;
}

// The cube's 12 faces merged at random (seeded) down to n tours.
boost::shared_ptr<panel_set_t> CubeTours(const paneltest::Mesh& box, int n, int seed)
{
    boost::shared_ptr<panel_set_t> set(new panel_set_t(MeshPtr(box), &LengthCost, seed));
    // The size is tested first, so no merge is tried once n tours are left. The loop also ends
    // when no further merge is possible, which leaves more than n tours; a caller that depends on
    // the exact number has to check it.
    while (static_cast<int>(set->tours.size()) > n && set->step_merge_tours()) {
    }
    return set;
}

// Two triangles hinged along the x axis from (0,0,0) to (1,0,0): the first
// in z = 0 on the side y > 0, the second turned up by angle from the flat
// position on the side y < 0.
paneltest::Mesh Hinge(double angle)
{
    // The order of the calls fixes the handles that the tests use: the fold runs between vertices
    // 0 and 1, and the flat triangle is face 0. The two faces name the fold's ends in opposite
    // order, as neighbours in a halfedge mesh must. At angle 0 the last corner is (0.3, -1, 0),
    // and at a quarter turn it stands at (0.3, 0, 1).
    paneltest::Mesh mesh = quill::make_ref<quill::TriMesh>();
    const auto a = mesh->add_vertex(Point(0, 0, 0));
    const auto b = mesh->add_vertex(Point(1, 0, 0));
    // The third corners off the plane through the fold's middle, so the fold
    // angle's cut through it meets each face in a segment.
    const auto c = mesh->add_vertex(Point(0.6, 1, 0));
    const auto d = mesh->add_vertex(Point(0.3, -std::cos(angle), std::sin(angle)));
    mesh->add_face(a, b, c);
    mesh->add_face(b, a, d);
    return mesh;
}

// Asks the set and not the mesh. In the cut-open square below, the two copies of the diagonal are
// boundary edges of the mesh, yet they count as joined once the set has paired them.
bool IsJoined(const panel_set_t& set, const quillfab::flat_edge_t& e)
{
    return !set.is_open_edge(set.mesh->edge_handle(e.edge));
}

// A trivial joinery that keeps the edges it is asked to label.
class RecordingTrivial : public trivial_joinery_t
{
public:
    using trivial_joinery_t::trivial_joinery_t;
    // Notes the request and then returns the base class's circle unchanged, so the part comes out
    // as with the plain trivial joinery.
    label_circle_t edge_label_circle(const panel_ptr& panel, const quillfab::flat_edge_t& edge) override
    {
        asked.push_back(edge.edge);
        return trivial_joinery_t::edge_label_circle(panel, edge);
    }
    // Halfedges in the order in which labels were asked for. Nothing empties the list by itself,
    // so the test clears it before each make_part.
    std::vector<HalfedgeHandle> asked;
};

TEST(PanelJoineryPartTest, ACubeSplitIntoOneToSixToursGivesNamedBluePartsWithNeighbourLabels)
{
    const paneltest::Mesh box = Cube();
    for (int n = 1; n <= 6; ++n) {
        for (const bool perforate : {false, true}) {
            SCOPED_TRACE("tours " + std::to_string(n) + (perforate ? ", perforated" : ""));
            const auto props = Settings();
            props->set_prop<bool>("perforate", perforate);
            RecordingTrivial joinery(MeshPtr(box), props);
            const auto set = CubeTours(box, n, 5 + n);
            // CubeTours may stop early with too many tours, and the checks below, above all the
            // case of a single tour, need exactly n.
            ASSERT_EQ(static_cast<int>(set->tours.size()), n);
            joinery.set_panel_set(set, false);
            // Counts along the set's own order of tours, so a part's name has to be its tour's
            // place in that order.
            int number = 0;
            for (const panel_set_t::panel_ptr& tour : set->tours) {
                joinery.asked.clear();
                const auto part = joinery.make_part(set, tour);
                EXPECT_EQ(part->name, std::to_string(number++));
                ASSERT_FALSE(part->polygons.empty());
                // The outline is blue when it is to be cut as it stands, and (1, 0, 1) when
                // perforating.
                EXPECT_EQ(part->colors[0], perforate ? part_t::color_t(1, 0, 1) : part_t::color_t(0, 0, 1));
                if (!perforate) {
                    // The trivial contour is the border as it is.
                    ASSERT_EQ(part->polygons[0].size(), tour->border.size());
                    for (size_t i = 0; i < tour->border.size(); ++i)
                        EXPECT_EQ(part->polygons[0][i], tour->border[i].pos);
                }
                std::vector<HalfedgeHandle> joined;
                // Collects the joined halfedges in border order. The later comparison with the
                // recorded ones is therefore strict about order and about repeats, not only about
                // which edges were labelled.
                for (const auto& e : tour->border_edges())
                    if (set->neighbour_tour_of_halfedge(tour, e.edge)) joined.push_back(e.edge);
                // With a single tour the seams join the tour to itself, and no neighbour label may
                // be asked for. An unperforated part then has no labels at all, while a perforated
                // one is allowed some.
                if (n == 1) {
                    EXPECT_TRUE(joinery.asked.empty());
                    EXPECT_TRUE(perforate || part->labels.empty());
                } else {
                    // One neighbour label per joined border edge, the part's
                    // number among the labels too.
                    EXPECT_EQ(joinery.asked, joined);
                    EXPECT_FALSE(part->labels.empty());
                }
            }
        }
    }
}

TEST(PanelJoineryPartTest, FoldAnglesAreLabelledInWholeDegreesWithTheirSense)
{
    // The label is 180 less the size of the fold angle, rounded to whole degrees, with M before it
    // for a positive angle and V for a negative one. So 89.6 gives 90.4 and "M90", and -45.2 gives
    // 134.8 and "V135". The letter is dropped when the rounded number is 180 or 0: 0.4 gives 179.6
    // and plain "180", 179.7 gives 0.3 and plain "0".
    struct Row
    {
        double dDegrees;
        const char* pText;
    };
    const Row vRows[] = {{0, "180"},  {0.4, "180"}, {90, "M90"}, {-90, "V90"}, {180, "0"},
                         {-180, "0"}, {89.6, "M90"}, {-45.2, "V135"}, {179.7, "0"}};
    for (const Row& row : vRows) EXPECT_EQ(fold_angle_text(row.dDegrees * M_PI / 180), row.pText) << row.dDegrees;

    // The hinge turned up by a quarter turn folds concave seen from its
    // normals: its fold is labelled "V90" beside the fold, inside the panel.
    const paneltest::Mesh hinge = Hinge(M_PI / 2);
    const auto props = Settings();
    props->set_prop<bool>("perforate", true);
    props->set_prop<bool>("is_label_angles", true);
    trivial_joinery_t joinery(MeshPtr(hinge), props);
    // Both faces go into one panel, so the edge between them is a fold inside it and not part of
    // its border.
    const panel_set_t::panel_ptr both(new panel_t(MeshPtr(hinge), std::vector<FaceHandle>{FaceHandle(0), FaceHandle(1)}));
    const boost::shared_ptr<panel_set_t> set(new panel_set_t(MeshPtr(hinge), both, &LengthCost, 0));
    joinery.set_panel_set(set, false);
    const EdgeHandle fold = hinge->edge_handle(OpenMesh::VertexHandle(0), OpenMesh::VertexHandle(1));
    // Ties the mesh to the table above: a hinge turned up by a quarter turn has a negative fold
    // angle, hence the V.
    EXPECT_EQ(fold_angle_text(set->dihedral_angle(hinge->halfedge_handle(fold, 0))), "V90");
    const auto part = joinery.make_part(set, both);
    ASSERT_FALSE(part->labels.empty());  // a single tour: only the angle label
    part_t expected(0, 0);
    const quillfab::flat_edge_t e = both->internal_edge(fold);
    // The label's place worked out apart from the joinery: from the fold's middle, 0.7 * 2.5 *
    // 0.125 = 0.21875 to the right of the fold's direction, with the text running against that
    // direction. The label lines are then compared without a tolerance, so even a harmless
    // reordering of this arithmetic could make the test fail by a rounding.
    const point2 d = unit_direction(e.from.pos, e.to.pos);
    const point2 at = (e.from.pos + e.to.pos) / 2.0 - 0.7 * 2.5 * 0.125 * point2(-d.y(), d.x());
    expected.do_label_at("V90", at, 0.125, -d);
    EXPECT_EQ(part->labels, expected.labels);
}

TEST(PanelJoineryPartTest, AFullPerforationCutsARightAngleFoldStockDepthWideAndAFlatFoldNotAtAll)
{
    struct Row
    {
        double dAngle;
        size_t nHoles;
    };
    // The same settings for both rows, so the fold angle alone decides whether there is a hole.
    for (const Row& row : {Row{M_PI / 2, 1}, Row{0, 0}}) {
        const paneltest::Mesh hinge = Hinge(row.dAngle);
        const auto props = Settings();
        props->set_prop<bool>("full_perforate", true);
        props->set_prop<double>("min_perforate_angle", 0.0);
        trivial_joinery_t joinery(MeshPtr(hinge), props);
        const panel_set_t::panel_ptr both(
            new panel_t(MeshPtr(hinge), std::vector<FaceHandle>{FaceHandle(0), FaceHandle(1)}));
        const boost::shared_ptr<panel_set_t> set(new panel_set_t(MeshPtr(hinge), both, &LengthCost, 0));
        joinery.set_panel_set(set, false);
        const auto part = joinery.make_part(set, both);
        // Perforates into a list of its own, so the holes can be counted and measured before any
        // of them is merged into a part.
        hole_list list;
        joinery.perforate(both, part, list);
        ASSERT_EQ(list.size(), row.nHoles) << row.dAngle;
        // The flat fold has no rectangle, so the indexing below must not be reached.
        if (row.nHoles == 0) continue;
        // A rectangle along the whole fold, stock_depth wide.
        const std::pair<point2, point2> ends = both->internal_edge_ends(
            hinge->edge_handle(OpenMesh::VertexHandle(0), OpenMesh::VertexHandle(1)));
        const polygon2& rect = list[0];
        ASSERT_EQ(rect.size(), 4u);
        // Corners 0 and 3 form the short side at the fold's first end, corners 1 and 2 the one at
        // its second end. The middles of both short sides must lie on the fold's ends, which shows
        // that the cut is centred on the fold and runs its full length.
        EXPECT_NEAR((rect[0] - rect[3]).length(), 0.125, 1e-12);
        EXPECT_NEAR(((rect[0] + rect[3]) / 2.0 - ends.first).length(), 0, 1e-12);
        EXPECT_NEAR(((rect[1] + rect[2]) / 2.0 - ends.second).length(), 0, 1e-12);
    }
}

TEST(PanelJoineryPartTest, ErrorRecordsKeepTheirTexts)
{
    // These strings are compared whole, so a change of wording, spacing or number format in the
    // records shows here.
    EXPECT_EQ(couldnt_place_label_error_t().str(), "No valid label position found");
    EXPECT_EQ(border_self_intersects_error_t().str(), "The part border intersects itself");
    EXPECT_EQ(hole_intersects_something_error_t({}).str(), "A joinery hole intersects something it shouldn't");
    quillfab::flat_edge_t edge;
    edge.from.pos = point2(0, 0);
    edge.to.pos = point2(1, 2.5);
    EXPECT_EQ(joinery_didnt_fit_error_t(edge).str(), "edge [[0,0],[1,2.5]] too small for joinery");
    // Numbers are written with six significant digits: 0.123456789 becomes 0.123457, -1234567.8
    // becomes -1.23457e+06 and 2/3 becomes 0.666667.
    edge.from.pos = point2(0.123456789, -1234567.8);
    edge.to.pos = point2(1e-7, 2.0 / 3);
    EXPECT_EQ(joinery_didnt_fit_error_t(edge).str(),
              "edge [[0.123457,-1.23457e+06],[1e-07,0.666667]] too small for joinery");
}

// One triangle with the given side lengths, all its edges open.
struct OpenTriangle
{
    // Puts side a on the x axis and finds the third corner by the law of cosines, so that it lies
    // c from the first corner and b from the second. For sides 0.6, 1 and 0.6, x is (0.36 + 0.36 -
    // 1) / 1.2 = -0.2333 and y is 0.5528. The three sides must satisfy the triangle inequality.
    explicit OpenTriangle(double a, double b, double c)
    {
        // Sides a, b, c round the triangle, the border starting with a.
        const double x = (a * a + c * c - b * b) / (2 * a);
        // The max keeps the root real when rounding pushes c * c - x * x just below zero in a
        // nearly flat triangle.
        const Point corners[3] = {Point(0, 0, 0), Point(a, 0, 0), Point(x, std::sqrt(std::max(0.0, c * c - x * x)), 0)};
        // Where a panel's border starts depends on how the face was entered in the mesh. The face
        // is therefore built with each of its corners first in turn until the border begins at
        // corner 0, and so with side a. The sampling rows need this, since their positions are
        // measured from there. Each try needs a new mesh, as the old one already holds a face.
        for (int first = 0; first < 3; ++first) {
            mesh = quill::make_ref<quill::TriMesh>();
            OpenMesh::VertexHandle v[3];
            for (int i = 0; i < 3; ++i) v[i] = mesh->add_vertex(corners[i]);
            mesh->add_face(v[first], v[(first + 1) % 3], v[(first + 2) % 3]);
            panel.reset(new panel_t(MeshPtr(mesh), FaceHandle(0)));
            if (panel->border[0].vertex == v[0]) break;
        }
        set.reset(new panel_set_t(MeshPtr(mesh), panel, &LengthCost, 0));
    }
    paneltest::Mesh mesh = quill::make_ref<quill::TriMesh>();
    panel_set_t::panel_ptr panel;
    boost::shared_ptr<panel_set_t> set;
};

// The sampled positions as distances along their chain.
std::vector<double> Positions(const chain_samples_t& chain)
{
    // A chain holds an entry of offset 0 for each corner and one of positive offset for each
    // sampled position, on the edge where it falls. t is the distance at which the current edge
    // begins.
    std::vector<double> along;
    double t = 0;
    for (size_t i = 0; i < chain.size(); ++i) {
        const auto& s = chain[i];
        if (s.offset > 0) along.push_back(t + s.offset);
        // Moves on by an edge's length only at its last entry, when the next entry is a corner or
        // there is none. For sides 0.5, 0.9 and 0.8: the first corner moves t to 0.5, the sample
        // 0.1 along the second edge gives 0.6, t moves to 1.4, and the sample 0.2 along the third
        // edge gives 1.6.
        if (i + 1 == chain.size() || chain[i + 1].offset == 0) t += (s.edge.to.pos - s.edge.from.pos).length();
    }
    return along;
}

TEST(PanelJoinerySamplingTest, PositionsAreSpacedAndCentredOnTheSeam)
{
    // Spacing is 1 throughout. In these rows the number of positions is the border's length
    // rounded to a whole number, and what is left over is split between the two ends. Length 2.7
    // gives three positions spanning 2, so they start at 0.7 / 2 = 0.35. Length 0.9 gives one, in
    // the middle at 0.45.
    struct Row
    {
        double a, b, c;
        std::vector<double> vPositions;
        double dTolerance;
    };
    const Row vRows[] = {
        {0.5, 0.9, 0.8, {0.6, 1.6}, 1e-12},          // length 2.2: 0.6 from either end
        {0.9, 0.9, 0.9, {0.35, 1.35, 2.35}, 1e-12},  // length 2.7
        {0.6, 1.0, 0.6, {0.6, 1.6}, 1.1e-5},         // positions on corners: 1e-5 into the later edge
        {0.3, 0.3, 0.3, {0.45}, 1e-12},
    };
    for (const Row& row : vRows) {
        OpenTriangle tri(row.a, row.b, row.c);
        sampled_joinery_t joinery(MeshPtr(tri.mesh), Settings());
        joinery.set_panel_set(tri.set, false);
        const auto chains = joinery.sample_seams(tri.set, tri.panel, tri.panel->border_edges(), 1.0);
        ASSERT_EQ(chains.size(), 1u);  // the open border is one seam
        // The three corners stay in the chain beside the samples, since a contour drawn from it
        // must still turn at them.
        EXPECT_EQ(chains[0].size(), 3 + row.vPositions.size());
        const std::vector<double> along = Positions(chains[0]);
        ASSERT_EQ(along.size(), row.vPositions.size()) << row.a;
        for (size_t i = 0; i < along.size(); ++i) EXPECT_NEAR(along[i], row.vPositions[i], row.dTolerance) << row.a;
    }
    {
        OpenTriangle tri(0.6, 1.0, 0.6);
        sampled_joinery_t joinery(MeshPtr(tri.mesh), Settings());
        joinery.set_panel_set(tri.set, false);
        const auto chain = joinery.sample_seams(tri.set, tri.panel, tri.panel->border_edges(), 1.0)[0];
        // The corner after the first edge: offset 1e-5 on the second edge.
        ASSERT_EQ(chain.size(), 5u);
        // Entries 1 and 3 are the corners at 0.6 and 1.6, and each is followed by the sample that
        // fell on it. The shift of 1e-5 keeps such a sample apart from a corner entry, which is
        // known by its offset of 0; Positions relies on that too.
        for (const size_t i : {1u, 3u}) {
            EXPECT_EQ(chain[i].offset, 0.0);
            EXPECT_EQ(chain[i + 1].offset, 1e-5);
            EXPECT_EQ(chain[i + 1].edge.edge, chain[i].edge.edge);
        }
    }
    // "OFF" only where a position falls on an edge shorter than 1e-5.
    for (const double tiny : {5e-6, 2e-5}) {
        // The border is about 1.2 long, so its one position is the middle of the tiny second side.
        // With a side of 5e-6 that is 2.5e-6 along it, raised to 1e-5 and so beyond the side's
        // end, which is reported. With 2e-5 the position is 1e-5 along a side twice as long, and
        // nothing is printed.
        OpenTriangle tri(0.6, tiny, std::sqrt(0.36 + tiny * tiny));
        sampled_joinery_t joinery(MeshPtr(tri.mesh), Settings());
        joinery.set_panel_set(tri.set, false);
        testing::internal::CaptureStdout();
        joinery.sample_seams(tri.set, tri.panel, tri.panel->border_edges(), 1.0);
        const std::string out = testing::internal::GetCapturedStdout();
        if (tiny < 1e-5) {
            // rfind from position 0 finds the text only at the very start, so this checks the
            // first line and leaves what may follow open.
            EXPECT_EQ(out.rfind("OFF 0.000010 > LEN 0.000005\n", 0), 0u) << out;
        } else {
            EXPECT_EQ(out, "");
        }
    }
}

// Two tours of a 4 x 4 square cut along its diagonal, joined there.
struct SquarePair
{
    // No tours are merged, so each triangle is a tour of its own. The diagonal, 4√2 or about 5.66
    // long, is the one joined edge; the four outer sides are open.
    SquarePair()
    {
        const auto a = mesh->add_vertex(Point(0, 0, 0));
        const auto b = mesh->add_vertex(Point(4, 0, 0));
        const auto c = mesh->add_vertex(Point(4, 4, 0));
        const auto d = mesh->add_vertex(Point(0, 4, 0));
        mesh->add_face(a, b, c);
        mesh->add_face(a, c, d);
        set.reset(new panel_set_t(MeshPtr(mesh), &LengthCost, 0));
        first = set->tour_of(FaceHandle(0));
        // Takes the diagonal as the first tour's border lists it, so its direction is that tour's
        // own and its left side is the inside.
        for (const auto& e : first->border_edges())
            if (IsJoined(*set, e)) diagonal = e;
    }
    paneltest::Mesh mesh = quill::make_ref<quill::TriMesh>();
    boost::shared_ptr<panel_set_t> set;
    panel_set_t::panel_ptr first;
    quillfab::flat_edge_t diagonal;
};

// The mean of the corners. For the evenly spaced rings and the rectangles measured here that is
// the true centre. An empty ring would divide by zero.
point2 Centre(const polygon2& ring)
{
    point2 sum(0, 0);
    for (const point2& p : ring) sum += p;
    return sum / static_cast<double>(ring.size());
}

TEST(PanelJoineryLacedTest, HolesSitInARowAtTheJointsHeightSymmetricAboutTheEdgeMiddle)
{
    // A tick_radius of 1 makes the joint 2 long, from -1 to 1 about the edge's middle. Spacing 0.5
    // fits four times and gives five holes. Spacing 0.8 fits twice and leaves 0.2 at either end.
    // Spacing 3 is longer than the joint, and still two holes are made, one at each end.
    struct Row
    {
        double dSpacing;
        std::vector<double> vAlong;  // from the midpoint, against the edge's direction
    };
    const Row vRows[] = {{0.5, {-1, -0.5, 0, 0.5, 1}}, {3.0, {-1, 1}}, {0.8, {-0.8, 0, 0.8}}};
    for (const Row& row : vRows) {
        SquarePair pair;
        const auto props = Settings();
        props->set_prop<bool>("is_use_tick_radius", true);
        props->set_prop<double>("tick_radius", 1.0);
        props->set_prop<double>("joint_spacing", row.dSpacing);
        laced_joinery_t joinery(MeshPtr(pair.mesh), props);
        joinery.set_panel_set(pair.set, false);
        hole_list list;
        joinery.holes(pair.first, list);
        ASSERT_EQ(list.size(), row.vAlong.size()) << row.dSpacing;
        const point2 d = unit_direction(pair.diagonal.from.pos, pair.diagonal.to.pos);
        const point2 m = (pair.diagonal.from.pos + pair.diagonal.to.pos) / 2.0;
        for (size_t i = 0; i < list.size(); ++i) {
            EXPECT_EQ(list[i].size(), 16u);
            const point2 c = Centre(list[i]) - m;
            // Measured against the edge's direction because the holes are listed from the edge's
            // far end to its start. The table is in that order, so the order is tested as well.
            EXPECT_NEAR(-c.dot(d), row.vAlong[i], 1e-12) << row.dSpacing;
            EXPECT_NEAR(c.dot(point2(-d.y(), d.x())), 1.0, 1e-12);  // the joint's height, inside
        }
    }
    // An edge too short for the joint: no holes, the error on the panel and
    // the neighbour's number on the edge's middle.
    SquarePair pair;
    const auto props = Settings();
    props->set_prop<bool>("is_use_tick_radius", true);
    props->set_prop<double>("tick_radius", 2.0);
    laced_joinery_t joinery(MeshPtr(pair.mesh), props);
    joinery.set_panel_set(pair.set, false);
    // The hole request has already met the edge that has no room when the label is asked for, and
    // the panel still ends with one record.
    hole_list list;
    joinery.holes(pair.first, list);
    EXPECT_TRUE(list.empty());
    const label_circle_t circle = joinery.edge_label_circle(pair.first, pair.diagonal);
    EXPECT_EQ(circle.centre, (pair.diagonal.from.pos + pair.diagonal.to.pos) / 2.0);
    // The circle's size is twice the tick_radius of 2.
    EXPECT_EQ(circle.size, 4.0);
    ASSERT_EQ(pair.first->errors.size(), 1u);
    EXPECT_EQ(pair.first->errors[0]->str().find("edge [["), 0u);
}

TEST(PanelJoineryLacedTest, HolesAreCutFromThePartAndThoseCrossingItsBorderAreReportedTogether)
{
    struct Row
    {
        double dHoleRadius;
        size_t nOffending;  // 0: no error, the holes cut from the part
    };
    // The hole centres lie 1 inside the diagonal. Radius 0.1 keeps them clear of the border, while
    // radius 1.2 makes all five cross it.
    for (const Row& row : {Row{0.1, 0}, Row{1.2, 5}}) {
        SquarePair pair;
        const auto props = Settings();
        props->set_prop<bool>("is_use_tick_radius", true);
        props->set_prop<double>("tick_radius", 1.0);
        props->set_prop<double>("joint_spacing", 0.5);
        props->set_prop<double>("hole_radius", row.dHoleRadius);
        laced_joinery_t joinery(MeshPtr(pair.mesh), props);
        joinery.set_panel_set(pair.set, false);
        const auto part = joinery.make_part(pair.set, pair.first);
        std::vector<const hole_intersects_something_error_t*> errors;
        // A part may carry errors of other kinds, so the ones about holes are picked out by type.
        for (const auto& error : part->errors)
            if (auto hole_error = dynamic_cast<const hole_intersects_something_error_t*>(error.get()))
                errors.push_back(hole_error);
        if (row.nOffending == 0) {
            EXPECT_TRUE(errors.empty());
            // The outer ring and one hole ring (clockwise) per lace hole.
            ASSERT_EQ(part->polygons.size(), 6u);
            for (size_t i = 1; i < part->polygons.size(); ++i) {
                // A negative signed area means that the ring runs clockwise, opposite to the
                // outline, which marks it as a hole.
                EXPECT_LT(quillfab::signed_poly_area(part->polygons[i]), 0);
                // The area of the regular octagon drawn around a circle of radius 0.1: 8 * 0.01 *
                // tan(22.5°) = 0.0331, a little more than the circle's own 0.0314.
                EXPECT_NEAR(quillfab::poly_area(part->polygons[i]), 8 * 0.01 * std::tan(M_PI / 8), 1e-7);  // octagons
            }
        } else {
            // The crossing holes are gathered into one record that lists them, and not reported
            // one by one.
            ASSERT_EQ(errors.size(), 1u);
            EXPECT_EQ(errors[0]->holes.size(), row.nOffending);
        }
    }
}

TEST(PanelJoineryRoomTest, FixedTicksAndTheBisectionOnAnEquilateralTriangle)
{
    // The height of an equilateral triangle of side 1. By symmetry its three edges have equal
    // room, so testing one edge is enough.
    const double h = std::sqrt(3.0) / 2;
    paneltest::Mesh mesh = quill::make_ref<quill::TriMesh>();
    mesh->add_face(mesh->add_vertex(Point(0, 0, 0)), mesh->add_vertex(Point(1, 0, 0)),
                   mesh->add_vertex(Point(0.5, h, 0)));
    const panel_set_t::panel_ptr panel(new panel_t(MeshPtr(mesh), FaceHandle(0)));
    const auto props = Settings();
    trivial_joinery_t joinery(MeshPtr(mesh), props);
    const quillfab::flat_edge_t edge = panel->border_edges()[0];

    props->set_prop<bool>("is_use_tick_radius", true);
    props->set_prop<double>("tick_radius", 0.07);
    // With is_use_tick_radius the size is the given one on each edge, whatever the room. It has to
    // be switched off again before the search for room can be tested.
    for (const auto& e : panel->border_edges())
        EXPECT_EQ(joinery.tick_size(panel, e), std::make_pair(0.07, 0.07));
    props->set_prop<bool>("is_use_tick_radius", false);

    // The widest half-width of a joint depth c: against the triangle's sides
    // with margins 2 pad when the corners are free, against the bisectors
    // with margins pad when they are not. Six bisection steps land on the
    // largest multiple of o/32 below it.
    struct Row
    {
        bool bFree;
        double dDepth, dPad, dGap;
    };
    const Row vRows[] = {{true, 0.1, 0.02, 0.9}, {true, 0.05, 0.05, 0.6}, {true, 0.2, 0.01, 0.8},
                         {false, 0.05, 0.01, 0.9}, {false, 0.03, 0.02, 0.6}, {false, 0.08, 0.0, 0.9}};
    for (const Row& row : vRows) {
        props->set_prop<double>("min_gap_pad", row.dPad);
        // The half-width can't exceed half the gap, so o is both the cap and the start of the
        // bisection, whose finest step is o / 32.
        const double o = row.dGap / 2;
        // At height y above the edge, the triangle's sides, at 60°, have come in by y / √3 from
        // either end, and the bisectors, at 30°, by √3 * y. What is left of the half edge 0.5 is
        // the widest joint. Depth 0.1, pad 0.02 and free corners give 0.5 - 0.14 / √3 = 0.4192.
        const double widest = row.bFree ? 0.5 - (row.dDepth + 2 * row.dPad) / std::sqrt(3.0)
                                        : 0.5 - std::sqrt(3.0) * (row.dDepth + row.dPad);
        const double u = joinery.max_stretched_ctr_tri_dist(panel, row.bFree, edge, row.dGap, row.dDepth);
        // For that row o is 0.45 and a step is 0.0140625. The limit 0.4192 holds 29.8 steps, so
        // the search ends at 29 of them, 0.4078. In the second row the limit 0.4134 is above o =
        // 0.3, and o itself is the result.
        const double expected = std::min(o, std::floor(widest / (o / 32)) * (o / 32));
        EXPECT_NEAR(u, expected, 1e-12) << row.dDepth;
        // The result may fall short of the limit but never pass it, as a joint that is too wide
        // would run into its neighbours. The next check bounds the shortfall to less than one
        // step, which makes sense only where o isn't the cap.
        EXPECT_LE(u, widest);
        if (widest < o) EXPECT_GT(u, widest - o / 32);
    }
    // Too short an edge for any probe depth gives no joint.
    props->set_prop<double>("min_gap_pad", 0.1);
    props->set_prop<double>("tick_radius", 1.0);
    // A pair of zeros means no joint. It is the same radius of 0 that the rivet test below uses
    // for a joint that doesn't fit.
    EXPECT_EQ(joinery.tick_size(panel, edge), std::make_pair(0.0, 0.0));
}

// The rigid map of the other side's layout across the cut edge onto this
// panel's plane: the partner's end points onto this edge's.
struct Across
{
    // Takes the partner from the set, so it also works where the set alone pairs the two sides.
    // The tour found may be the one that e belongs to, when a tour borders itself.
    Across(const panel_set_t& set, const quillfab::flat_edge_t& e)
    {
        const quill::TriMesh& tm = *set.mesh;
        const HalfedgeHandle p = set.opp_flat_edge(e).edge;
        other = set.tour_of(tm.face_handle(p));
        const quillfab::flat_tri_t& tri = other->flat_tri(tm.face_handle(p));
        // The partner halfedge runs the other way round, so its end lies on this edge's start.
        // Swapping a and b would turn the neighbour's layout by half a turn.
        const point2 a = tri.point(tm.to_vertex_handle(p)).pos;    // lies on e.from
        const point2 b = tri.point(tm.from_vertex_handle(p)).pos;  // lies on e.to
        const point2 u = (b - a).unit_vector();
        const point2 v = (e.to.pos - e.from.pos).unit_vector();
        // Cosine and sine of the turn from the partner's direction to this edge's. Only the
        // directions and one end point are used, so nothing is stretched: a difference in length
        // between the two layouts stays visible to the tests.
        c = u.dot(v);
        s = u.x() * v.y() - u.y() * v.x();
        from = a;
        to = e.from.pos;
    }
    point2 operator()(const point2& q) const
    {
        const point2 r = q - from;
        return to + point2(c * r.x() - s * r.y(), s * r.x() + c * r.y());
    }
    panel_set_t::panel_ptr other;
    point2 from, to;
    double c = 1, s = 0;
};

// The points within depth of the edge's middle 70 % (clear of what the
// neighbouring seams put near the corners).
std::vector<point2> NearEdge(const std::vector<point2>& points, const quillfab::flat_edge_t& e, double depth)
{
    // t is the fraction of the edge at which the point's foot lies, and off is its distance from
    // the edge's line, on either side. With t between 0.15 and 0.85 the edge's own corners, at 0
    // and 1, are left out, so a straight edge yields no points.
    const point2 d = e.to.pos - e.from.pos;
    const double l = d.length();
    std::vector<point2> near;
    for (const point2& q : points) {
        const double t = (q - e.from.pos).dot(d) / (l * l);
        const double off = std::fabs((q - e.from.pos).x() * d.y() - (q - e.from.pos).y() * d.x()) / l;
        if (t >= 0.15 && t <= 0.85 && off <= depth) near.push_back(q);
    }
    return near;
}

// "" when every point of a has one of b within tolerance and back.
std::string Unmatched(const std::vector<point2>& a, const std::vector<point2>& b, double tolerance)
{
    // The second pass swaps the lists, since a point that only b has would go unseen in the first.
    // Several points may match the same one, so repeats don't count as a difference. Two empty
    // lists match, which is why the callers also count what was compared.
    for (int pass = 0; pass < 2; ++pass) {
        const auto& x = pass == 0 ? a : b;
        const auto& y = pass == 0 ? b : a;
        for (const point2& p : x) {
            bool found = false;
            for (const point2& q : y) found = found || (p - q).length() <= tolerance;
            if (!found)
                return std::string(pass == 0 ? "this side's " : "other side's ") + "point [" + std::to_string(p.x()) +
                       "," + std::to_string(p.y()) + "] unmatched";
        }
    }
    return "";
}

using Segment = std::pair<point2, point2>;

// The sides of a closed contour with both ends near the edge (as NearEdge).
std::vector<Segment> NearSides(const std::vector<point2>& ring, const quillfab::flat_edge_t& e, double depth)
{
    std::vector<Segment> sides;
    for (size_t i = 0; i < ring.size(); ++i) {
        // The index wraps round, so the side from the last point back to the first is included.
        // The ring must not repeat its first point at the end.
        const Segment side(ring[i], ring[(i + 1) % ring.size()]);
        if (NearEdge({side.first, side.second}, e, depth).size() == 2) sides.push_back(side);
    }
    return sides;
}

// "" when every side of a has one of b with the same ends within tolerance
// (either way round) and back: the two contours run together there, tooth
// into notch.
std::string UnmatchedSides(const std::vector<Segment>& a, const std::vector<Segment>& b, double tolerance)
{
    // Points alone can't tell a tooth from a notch. Where the contour changes level it has a point
    // on either level, so two contours that run high and low in opposite places can have the same
    // points there. Their sides differ, however. Either direction is accepted because two
    // neighbours run along their common edge in opposite directions.
    auto same = [&](const Segment& x, const Segment& y) {
        return ((x.first - y.first).length() <= tolerance && (x.second - y.second).length() <= tolerance) ||
               ((x.first - y.second).length() <= tolerance && (x.second - y.first).length() <= tolerance);
    };
    for (int pass = 0; pass < 2; ++pass) {
        const auto& x = pass == 0 ? a : b;
        const auto& y = pass == 0 ? b : a;
        for (const Segment& side : x) {
            bool found = false;
            for (const Segment& other : y) found = found || same(side, other);
            if (!found)
                return std::string(pass == 0 ? "this side's " : "other side's ") + "side [" +
                       std::to_string(side.first.x()) + "," + std::to_string(side.first.y()) + "]-[" +
                       std::to_string(side.second.x()) + "," + std::to_string(side.second.y()) + "] unmatched";
        }
    }
    return "";
}

// Tick bases (two-point marks standing out of the border) and the end points
// of notches (three-point marks) of a part.
std::vector<point2> MarkPoints(const part_t& part, size_t points, double r)
{
    std::vector<point2> marks;
    for (const auto& line : part.labels) {
        // The labels hold text strokes as well as marks, so a mark is known by its shape: two
        // points r apart, or three points with the outer ones 2r apart and the middle one r from
        // the point halfway between them. r must be the size the marks were drawn with, as any
        // other size gives an empty list.
        if (line.size() != points) continue;
        // Only the first point, the tick's foot on the border, is kept. The other end stands off
        // the edge and wouldn't coincide with the neighbour's, whose tick points the opposite way.
        if (points == 2 && std::fabs((line[1] - line[0]).length() - r) < 1e-12) marks.push_back(line[0]);
        if (points == 3 && std::fabs((line[2] - line[0]).length() - 2 * r) < 1e-12 &&
            std::fabs((line[1] - (line[0] + line[2]) / 2.0).length() - r) < 1e-12) {
            marks.push_back(line[0]);
            marks.push_back(line[2]);
        }
    }
    return marks;
}

// Checks that across every joined border edge of every tour the other side's
// gear contour, ticks and notches, mapped across the edge, meet this side's;
// counts the teeth compared and the edges whose two sides are one tour.
void CheckFit(const paneltest::Mesh& mesh, const boost::shared_ptr<panel_set_t>& set, double Q, double spacing,
              int& nTeeth, int& nSelf)
{
    // The three joineries share one set and one manager, so their results belong to the same tours
    // and the same spacing. Each has to be given the set before it is asked for contours or parts.
    const auto props = Settings();
    props->set_prop<double>("seam_tooth_radius", Q);
    props->set_prop<double>("seam_tick_spacing", spacing);
    gear_joinery_t gear(MeshPtr(mesh), props);
    ticked_joinery_t ticked(MeshPtr(mesh), props);
    seam_joinery_t seam(MeshPtr(mesh), props);
    gear.set_panel_set(set, false);
    ticked.set_panel_set(set, false);
    seam.set_panel_set(set, false);
    // Keyed by the tour's address, which stays valid because the caller's set holds the tours. All
    // contours and marks are made first, since an edge needs those of its neighbour as well.
    std::map<const panel_t*, polygon2> contours, ticks, notches;
    for (const auto& tour : set->tours) {
        contours[tour.get()] = gear.contour(tour);
        ticks[tour.get()] = MarkPoints(*ticked.make_part(set, tour), 2, 0.1);
        notches[tour.get()] = MarkPoints(*seam.make_part(set, tour), 3, 0.1);
    }
    for (const auto& tour : set->tours) {
        for (const auto& e : tour->border_edges()) {
            if (!IsJoined(*set, e)) continue;
            const Across across(*set, e);
            // An edge where a tour meets itself appears twice in that tour's border, so nSelf
            // grows by two for each such seam.
            if (across.other == tour) ++nSelf;
            auto mapped = [&](const std::vector<point2>& points) {
                std::vector<point2> out;
                for (const point2& p : points) out.push_back(across(p));
                return out;
            };
            // A little more than the tooth height Q, so that the tips aren't lost to rounding. The
            // neighbour's points are first mapped and then filtered by this same edge, so both
            // lists are cut off at the same places.
            const auto mine = NearEdge(contours[tour.get()], e, 1.01 * Q);
            const auto theirs = NearEdge(mapped(contours[across.other.get()]), e, 1.01 * Q);
            // Positions on a corner sit 1e-5 along the later edge, which on
            // the two sides are different edges.
            EXPECT_EQ(Unmatched(mine, theirs, 3e-5), "") << "gear, edge " << e.edge.idx();
            EXPECT_EQ(UnmatchedSides(NearSides(contours[tour.get()], e, 1.01 * Q),
                                     NearSides(mapped(contours[across.other.get()]), e, 1.01 * Q), 3e-5),
                      "")
                << "gear sides, edge " << e.edge.idx();
            const point2 d = e.to.pos - e.from.pos;
            // Counts contour points more than half a tooth off the edge, on either side of it. One
            // tooth thus adds several, and a seam is counted from both of its sides. The
            // comparison is multiplied by the edge's length to save the division.
            for (const point2& p : mine)
                if (std::fabs((p - e.from.pos).x() * d.y() - (p - e.from.pos).y() * d.x()) > Q / 2 * d.length())
                    ++nTeeth;
            // A depth of 1e-9 keeps the marks that lie on this edge's line and drops those on the
            // tour's other edges. Ticks are allowed the same 3e-5 as the gear points, while
            // notches must agree to 1e-9.
            EXPECT_EQ(Unmatched(NearEdge(ticks[tour.get()], e, 1e-9),
                                NearEdge(mapped(ticks[across.other.get()]), e, 1e-9), 3e-5),
                      "")
                << "ticks, edge " << e.edge.idx();
            EXPECT_EQ(Unmatched(NearEdge(notches[tour.get()], e, 1e-9),
                                NearEdge(mapped(notches[across.other.get()]), e, 1e-9), 1e-9),
                      "")
                << "notches, edge " << e.edge.idx();
        }
    }
}

TEST(PanelJoineryFitTest, GearTeethTicksAndNotchesMeetAcrossEverySharedEdgeOfACube)
{
    const paneltest::Mesh box = Cube();
    int nTeeth = 0;
    int nSelf = 0;
    for (int n = 1; n <= 6; ++n) {
        for (const int seed : {1, 2, 3}) {
            SCOPED_TRACE("tours " + std::to_string(n) + ", seed " + std::to_string(seed));
            CheckFit(box, CubeTours(box, n, seed), 0.05, 0.2, nTeeth, nSelf);
        }
    }
    // CheckFit finds no fault when there is nothing to compare, so the counts must show that teeth
    // were met.
    EXPECT_GT(nTeeth, 100);
    EXPECT_GT(nSelf, 0);  // tours that border themselves were met, and fit too
}

TEST(PanelJoineryFitTest, TeethMeetAcrossACutOpenMeshWhoseSidesArePairedByTheSet)
{
    // The unit square cut open along its diagonal: two separate triangles
    // whose diagonal copies the set pairs, as a cut-open strip's are. Across
    // such a cut the mesh itself names no neighbour.
    paneltest::Mesh mesh = quill::make_ref<quill::TriMesh>();
    // The diagonal's end points are entered twice at the same places. Sharing the vertices would
    // make the two triangles neighbours in the mesh and leave nothing for the set to pair.
    const auto a = mesh->add_vertex(Point(0, 0, 0));
    const auto b = mesh->add_vertex(Point(1, 0, 0));
    const auto c = mesh->add_vertex(Point(1, 1, 0));
    const auto a2 = mesh->add_vertex(Point(0, 0, 0));
    const auto c2 = mesh->add_vertex(Point(1, 1, 0));
    const auto d = mesh->add_vertex(Point(0, 1, 0));
    mesh->add_face(a, b, c);
    mesh->add_face(a2, c2, d);
    const boost::shared_ptr<panel_set_t> set(new panel_set_t(MeshPtr(mesh), &LengthCost, 0));
    // The first triangle runs along the diagonal from (1,1) to (0,0) and the second from (0,0) to
    // (1,1): opposite directions, as Across expects of partners.
    const HalfedgeHandle first = mesh->find_halfedge(c, a);
    const HalfedgeHandle second = mesh->find_halfedge(a2, c2);
    // Given both ways, because CheckFit looks for the partner from either side.
    set->set_opp_halfedges({{first, second}, {second, first}});
    EXPECT_FALSE(set->neighbour_tour_of_halfedge(set->tour_of(FaceHandle(0)), first));
    int nTeeth = 0;
    int nSelf = 0;
    // Spacing 0.25 gives the diagonal six positions: an odd number of teeth.
    CheckFit(mesh, set, 0.05, 0.25, nTeeth, nSelf);
    EXPECT_GT(nTeeth, 8);
    EXPECT_EQ(nSelf, 0);
}

TEST(PanelJoineryGearTest, RepeatedPointsAreReportedWithTheirTags)
{
    const paneltest::Mesh box = Cube();
    const auto set = CubeTours(box, 2, 1);
    // The first height is an ordinary tooth and the second a tooth of no height, whose two levels
    // coincide.
    for (const double Q : {0.05, 0.0}) {
        const auto props = Settings();
        props->set_prop<double>("seam_tooth_radius", Q);
        gear_joinery_t gear(MeshPtr(box), props);
        gear.set_panel_set(set, false);
        // Opened after the joinery is set up and closed right after the contour, so the text
        // caught belongs to the contour.
        testing::internal::CaptureStdout();
        const polygon2 contour = gear.contour(*set->tours.begin());
        const std::string out = testing::internal::GetCapturedStdout();
        if (Q > 0) {
            EXPECT_EQ(out, "");
        } else {
            // Flat teeth: every change of level repeats its point.
            EXPECT_NE(out.find("DUP POINT PARITY\n"), std::string::npos) << out;
            EXPECT_NE(out.find("DUP POINT FINAL\n"), std::string::npos) << out;
            EXPECT_NE(out.find("DUP POINT ["), std::string::npos) << out;
        }
        // Holds at height 0 too: the contour has points along its seams besides the border's
        // corners.
        EXPECT_GT(contour.size(), (*set->tours.begin())->border.size());
    }
}

TEST(PanelJoineryPartTest, FacesGivenLaidOutThatFormNoTreeAreRefusedWithAnError)
{
    // Six faces round a vertex with their rim cut: a ring, no tree.
    const paneltest::Mesh ring = paneltest::fan(6);
    // Each face is laid out by itself and only the outer edges are given as cut. The six spokes
    // stay uncut, so six faces have six connections, one more than a tree of six faces has.
    panel_t::tri_map tris;
    panel_t::edge_set rim;
    for (FaceHandle f : ring->faces()) {
        tris.emplace(f, quillfab::flat_tri_t(*ring, f));
        for (auto h : ring->fh_range(f))
            if (ring->is_boundary(ring->edge_handle(h))) rim.insert(ring->edge_handle(h));
    }
    try {
        panel_t panel(MeshPtr(ring), FaceHandle(0), tris, rim);
        ADD_FAILURE() << "no error";
    } catch (const quill::debug::assertion_error& error) {
        // This handler stands first so that a failed assertion is reported as such, even if it is
        // also a runtime_error that the next handler would accept.
        ADD_FAILURE() << "an assertion: " << error.what();
    } catch (const std::runtime_error& error) {
        // Only the beginning of the message is fixed, and what follows the words "its contour has"
        // may vary.
        EXPECT_EQ(std::string(error.what()).rfind("panel_t: triangle set does not form a tree: its contour has ", 0),
                  0u)
            << error.what();
    }
}

// ---- Gendered styles ------------------------------------------------------

// The joined border edges of every tour.
std::vector<std::pair<panel_set_t::panel_ptr, quillfab::flat_edge_t>> JoinedEdges(const panel_set_t& set)
{
    // Each seam appears twice, once from each side, also when both sides belong to one tour. The
    // order is that of the tours and of their borders, and the edges are copies.
    std::vector<std::pair<panel_set_t::panel_ptr, quillfab::flat_edge_t>> edges;
    for (const auto& tour : set.tours)
        for (const auto& e : tour->border_edges())
            if (IsJoined(set, e)) edges.emplace_back(tour, e);
    return edges;
}

TEST(PanelJoineryGenderTest, EveryJoinedEdgeHasOneMaleAndOneFemaleSideOfOneSizeAndProvisionallyAllAreMale)
{
    const paneltest::Mesh box = Cube();
    for (int n = 2; n <= 6; ++n) {
        for (const int seed : {1, 4}) {
            for (const bool fixed : {false, true}) {
                SCOPED_TRACE("tours " + std::to_string(n) + ", seed " + std::to_string(seed) +
                             (fixed ? ", fixed ticks" : ""));
                const auto props = Settings();
                props->set_prop<bool>("is_use_tick_radius", fixed);
                rivet_joinery_t joinery(MeshPtr(box), props);
                const auto set = CubeTours(box, n, seed);
                joinery.set_panel_set(set, false);
                size_t sides = 0;
                for (const auto& joined : JoinedEdges(*set)) {
                    const quillfab::flat_edge_t& e = joined.second;
                    const quillfab::flat_edge_t back = set->opp_flat_edge(e);
                    // The table is searched with an edge obtained from the set, not with the one
                    // that was stored, so an edge must be found by its value.
                    ASSERT_EQ(joinery.genders.count(e), 1u);
                    ASSERT_EQ(joinery.genders.count(back), 1u);
                    const gender_t& g = joinery.genders.at(e);
                    const gender_t& h = joinery.genders.at(back);
                    // Opposite genders but one size: a joint is a single shape that both sides
                    // have to agree on.
                    EXPECT_NE(g.male, h.male) << "edge " << e.edge.idx();
                    EXPECT_EQ(g.radius, h.radius);
                    EXPECT_EQ(g.height, h.height);
                    if (fixed) {
                        // Every room is the tick: a tie on every edge, won
                        // by the larger tour number.
                        EXPECT_EQ(g.radius, 0.0625);
                        EXPECT_EQ(g.height, 0.0625);
                        const auto& other = set->tour_of(set->opp_face(e.edge));
                        // Where a tour borders itself there is no larger number to compare. The
                        // two sides must still differ in gender, which was checked above.
                        if (other != joined.first)
                            EXPECT_EQ(g.male, set->tour_ids.at(joined.first.get()) > set->tour_ids.at(other.get()));
                    }
                    ++sides;
                }
                // Open edges get nothing: the entries are the joined sides.
                EXPECT_EQ(joinery.genders.size(), sides);

                // The same joinery is set up anew, this time provisionally. The number of entries
                // stays the same, so the old ones are replaced and not added to.
                joinery.set_panel_set(set, true);
                EXPECT_EQ(joinery.genders.size(), sides);
                for (const auto& joined : JoinedEdges(*set)) {
                    // A side's provisional size is the room found on the other side of the seam.
                    // The entry is therefore looked up for the partner and compared with the room
                    // of this tour. As the loop visits both sides, each entry is tested.
                    const gender_t& g = joinery.genders.at(set->opp_flat_edge(joined.second));
                    EXPECT_TRUE(g.male);
                    const std::pair<double, double> room = joinery.tick_size(joined.first, true, joined.second);
                    EXPECT_EQ(g.radius, room.first);
                    EXPECT_EQ(g.height, room.second);
                }
            }
        }
    }
}

// Copies of the tours with new ids, in a set of their own.
boost::shared_ptr<panel_set_t> Renumbered(const paneltest::Mesh& mesh, const panel_set_t& set,
                                          const std::vector<int>& ids)
{
    // The tours are copied before they get new ids, so the given set keeps its own numbers. The
    // ids are taken in the order of that set's tours, and there must be at least as many ids as
    // tours.
    std::vector<panel_set_t::panel_ptr> tours;
    size_t i = 0;
    for (const auto& tour : set.tours) {
        tours.emplace_back(new panel_t(*tour));
        tours.back()->id = ids[i++];
    }
    return boost::shared_ptr<panel_set_t>(new panel_set_t(MeshPtr(mesh), tours, &LengthCost, 0));
}

TEST(PanelJoineryGenderTest, TheFirstEdgeVisitedIsSizedByTheSmallerRoomAndSwappingTwoTourIdsChangesSizes)
{
    const paneltest::Mesh box = Cube();
    const auto props = Settings();
    int changed = 0;
    for (const int seed : {1, 2, 3, 4, 5}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const auto base = CubeTours(box, 3, seed);
        // One table for each numbering, keyed by the end vertices of each side. The vertices don't
        // depend on the tour ids, so the same side can be found again in the other table.
        std::map<std::pair<int, int>, double> sizes[2];
        for (int pass = 0; pass < 2; ++pass) {
            const auto set = Renumbered(box, *base, pass == 0 ? std::vector<int>{0, 1, 2} : std::vector<int>{1, 0, 2});
            diamond_joinery_t joinery(MeshPtr(box), props);
            joinery.set_panel_set(set, false);
            // The first edge visited: the first joined border edge of tour 0,
            // while nothing was assigned, so every cut corner counts female.
            const auto& first = *set->tours.begin();
            quillfab::flat_edge_t e;
            for (const auto& edge : first->border_edges())
                if (IsJoined(*set, edge)) {
                    e = edge;
                    break;
                }
            diamond_joinery_t fresh(MeshPtr(box), props);
            fresh.set_panel_set(set, false);
            // Brings the table back to its state at the first visit. gendered_tick_size depends on
            // the genders already assigned round an edge, so with the finished table it could give
            // another room.
            fresh.genders.clear();
            const auto& other = set->tour_of(set->opp_face(e.edge));
            const auto rA = fresh.gendered_tick_size(first, e);
            const auto rB = fresh.gendered_tick_size(other, set->opp_flat_edge(e));
            // Rooms are compared by area, radius times height. The side with the larger room
            // becomes female and gives the joint its size. With areas 0.01 here and 0.02 opposite,
            // this side is male and takes the opposite side's room. Areas within 0.01 % of each
            // other count as a tie, and then the larger tour number is male.
            const double aA = rA.first * rA.second, aB = rB.first * rB.second;
            const bool male = aB > 1.0001 * aA || (aB > 0.9999 * aA && set->tour_ids.at(first.get()) >
                                                                            set->tour_ids.at(other.get()));
            const gender_t& g = joinery.genders.at(e);
            EXPECT_EQ(g.male, male);
            EXPECT_EQ(g.radius, male ? rB.first : rA.first);
            EXPECT_EQ(g.height, male ? rB.second : rA.second);
            for (const auto& joined : JoinedEdges(*set))
                sizes[pass][{joined.second.from.vertex.idx(), joined.second.to.vertex.idx()}] =
                    joinery.genders.at(joined.second).radius * joinery.genders.at(joined.second).height;
        }
        // Both passes have the same seams, so each key of the first table must be in the second;
        // at() would throw otherwise.
        for (const auto& entry : sizes[0])
            if (std::fabs(entry.second - sizes[1].at(entry.first)) > 1e-12) ++changed;
    }
    // A neighbour assigned later counts female for the edges before it, so
    // the visiting order shows in the sizes.
    EXPECT_GT(changed, 0);
}

// The unit square's two triangles as two tours joined along the diagonal
// from (0,0) to (1,1) (the second tour's side male on a tie), set up for the
// joinery with the joint given on both sides of the diagonal.
struct Diagonal
{
    // The set is built from the mesh, and members are initialised in the order of their
    // declaration, so the mesh has to stay declared before the set.
    Diagonal() : mesh(paneltest::unit_square()), set(new panel_set_t(MeshPtr(mesh), &LengthCost, 0)) {}

    template <class Joinery>
    void setup(Joinery& joinery, double r, double h, bool provisional = false)
    {
        // The genders are assigned first and then both sides get the given radius and height. The
        // shapes can thus be written down from chosen numbers, whatever room the triangles have.
        // The gender of each side is left as assigned.
        joinery.set_panel_set(set, provisional);
        for (const auto& joined : JoinedEdges(*set)) {
            gender_t& g = joinery.genders.at(joined.second);
            g.radius = r;
            g.height = h;
        }
    }
    // The tour and its side of the diagonal.
    std::pair<panel_set_t::panel_ptr, quillfab::flat_edge_t> side(bool male, const gender_joinery_t& joinery) const
    {
        // The diagonal is the only joined edge, so there is one side of each gender. After a
        // provisional setup both are male, and asking for the female side gives a null tour.
        for (const auto& joined : JoinedEdges(*set))
            if (joinery.genders.at(joined.second).male == male) return joined;
        return {};
    }
    paneltest::Mesh mesh;
    boost::shared_ptr<panel_set_t> set;
};

// A point in the frame of a border edge: along it from its start, and out of
// the panel (negative inside).
point2 Local(const quillfab::flat_edge_t& e, const point2& p)
{
    // The second coordinate is positive to the right of the edge's direction. Borders run
    // counterclockwise, so the right is the outside: for an edge from (0,0) to (1,0), the point
    // (0.5, 0.2) inside becomes (0.5, -0.2).
    const point2 u = unit_direction(e.from.pos, e.to.pos);
    const point2 q = p - e.from.pos;
    return point2(q.dot(u), q.x() * u.y() - q.y() * u.x());
}

std::vector<point2> Local(const quillfab::flat_edge_t& e, const std::vector<point2>& points)
{
    std::vector<point2> out;
    for (const point2& p : points) out.push_back(Local(e, p));
    return out;
}

// The points of the contour after the edge's start, up to the next border
// corner, in the edge's frame.
std::vector<point2> JointPoints(const polygon2& contour, const quillfab::flat_edge_t& e)
{
    // Finds the edge's start in the contour and collects the points up to the edge's end. For the
    // contour's last edge the collecting ends with the contour, as the closing corner isn't
    // repeated. An empty result means a straight edge, but also that the start wasn't found.
    std::vector<point2> out;
    size_t i = 0;
    while (i < contour.size() && (contour[i] - e.from.pos).length() > 1e-12) ++i;
    for (++i; i < contour.size() && (contour[i] - e.to.pos).length() > 1e-12; ++i) out.push_back(Local(e, contour[i]));
    return out;
}

std::string Differs(const std::vector<point2>& got, const std::vector<point2>& want, double tolerance = 1e-12)
{
    // Unlike Unmatched this compares point by point, so the order, the direction and the number of
    // points all matter.
    if (got.size() != want.size())
        return "got " + std::to_string(got.size()) + " points, want " + std::to_string(want.size());
    for (size_t i = 0; i < got.size(); ++i)
        if ((got[i] - want[i]).length() > tolerance)
            return "point " + std::to_string(i) + " is (" + std::to_string(got[i].x()) + "," +
                   std::to_string(got[i].y()) + "), want (" + std::to_string(want[i].x()) + "," +
                   std::to_string(want[i].y()) + ")";
    return "";
}

// The unit square's diagonal, about 1.414, and its middle, about 0.707, where the joints in the
// shape tests are centred.
const double kDiagonal = std::sqrt(2.0);
const double kMid = kDiagonal / 2;

TEST(PanelJoineryGenderTest, EqualRoomsOnTheDiagonalMakeTheLargerTourNumberMaleAndSwappedIdsSwapIt)
{
    Diagonal square;
    const auto props = Settings();
    // Fixed ticks give both sides the same room, so the tour number is left to decide.
    props->set_prop<bool>("is_use_tick_radius", true);
    FaceHandle male[2];
    for (const int swapped : {0, 1}) {
        const auto set = Renumbered(square.mesh, *square.set, swapped ? std::vector<int>{1, 0} : std::vector<int>{0, 1});
        tongue_joinery_t joinery(MeshPtr(square.mesh), props);
        joinery.set_panel_set(set, false);
        const auto sides = JoinedEdges(*set);
        ASSERT_EQ(sides.size(), 2u);
        for (const auto& joined : sides) {
            EXPECT_EQ(joinery.genders.at(joined.second).male, set->tour_ids.at(joined.first.get()) == 1)
                << "face " << joined.first->root.idx();
            // Notes the male tour by its root face, which stays the same when the ids are
            // exchanged. The two runs must therefore name different faces.
            if (joinery.genders.at(joined.second).male) male[swapped] = joined.first->root;
        }
    }
    EXPECT_NE(male[0], male[1]);
}

TEST(PanelJoineryShapeTest, DiamondPointsAndPuzzleKnobsOnTheDiagonal)
{
    // With these numbers the diamond runs through (0.507, 0), (0.707, 0.1) and (0.907, 0) in the
    // edge's frame.
    const double r = 0.2, h = 0.1, c = kMid;
    const auto props = Settings();
    Diagonal square;
    diamond_joinery_t diamond(MeshPtr(square.mesh), props);
    square.setup(diamond, r, h);
    for (const bool male : {true, false}) {
        const auto side = square.side(male, diamond);
        // A, the point T = M + height no, B: outside the panel on both sides.
        EXPECT_EQ(Differs(JointPoints(diamond.contour(side.first), side.second),
                          {point2(c - r, 0), point2(c, h), point2(c + r, 0)}),
                  "")
            << (male ? "male" : "female");
        const label_circle_t label = diamond.edge_label_circle(side.first, side.second);
        EXPECT_EQ(Differs({Local(side.second, label.centre)}, {point2(c, 0)}), "");
        EXPECT_GT(label.size, 0);
    }

    struct Row
    {
        double dKerf;
        bool bMale;
    };
    for (const Row& row : {Row{0, true}, Row{0, false}, Row{0.02, true}, Row{0.02, false}}) {
        SCOPED_TRACE(std::string(row.bMale ? "male" : "female") + ", kerf " + std::to_string(row.dKerf));
        props->set_prop<double>("kerf", row.dKerf);
        puzzle_joinery_t puzzle(MeshPtr(square.mesh), props);
        square.setup(puzzle, r, h);
        const auto side = square.side(row.bMale, puzzle);
        // Changing the sign of y turns the knob into its socket, so one list serves both sides.
        // With h = 0.1 the neck ends at 0.05, the knob is widest at 0.1, 0.025 beyond the joint on
        // either side, and its flat top is at 0.15.
        const double y = row.bMale ? h : -h;  // the socket reaches into the panel
        const std::vector<point2> nominal = {point2(c - r, 0),
                                             point2(c - r, 0.5 * y),
                                             point2(c - r - 0.25 * h, y),
                                             point2(c - r, 1.5 * y),
                                             point2(c + r, 1.5 * y),
                                             point2(c + r + 0.25 * h, y),
                                             point2(c + r, 0.5 * y),
                                             point2(c + r, 0)};
        const std::vector<point2> got = JointPoints(puzzle.contour(side.first), side.second);
        if (row.dKerf == 0 || !row.bMale) {
            EXPECT_EQ(Differs(got, nominal), "");
        } else {
            // Only the knob's six points move, outward by at least half the
            // kerf; A and B stay.
            ASSERT_EQ(got.size(), nominal.size());
            // The ends on the edge must stay exactly, or the contour would no longer join up with
            // the straight border.
            EXPECT_EQ(Differs({got.front(), got.back()}, {nominal.front(), nominal.back()}), "");
            for (size_t i = 1; i + 1 < got.size(); ++i) {
                // Moving the sides out by half the kerf, 0.01, moves a corner by that divided by
                // the sine of half its angle, so by at least 0.01. The upper bound of 0.03 guards
                // against a corner that shoots out.
                const double moved = (got[i] - nominal[i]).length();
                EXPECT_GE(moved, 0.01 - 1e-12) << i;
                EXPECT_LE(moved, 0.01 * 3) << i;
            }
            // The lengths don't tell the direction of the move, so the top must be higher than
            // nominal and the left ear further left.
            EXPECT_GT(got[3].y(), 1.5 * h);
            EXPECT_LT(got[2].x(), c - r - 0.25 * h);
        }
        // Labels: one height in beside a fitting male joint, else 2.5.
        const label_circle_t label = puzzle.edge_label_circle(side.first, side.second);
        EXPECT_EQ(Differs({Local(side.second, label.centre)}, {point2(c + 0.5 * r, row.bMale ? -h : -2.5 * h)}), "");
        EXPECT_EQ(label.size, h);
        EXPECT_TRUE(puzzle.holes_are_separate());
    }
}

TEST(PanelJoineryShapeTest, TabsFlapsAndSlotsOnTheDiagonal)
{
    // A stock_depth of 0.05 keeps the tab's shoulder below its tip at 0.1. The default of 0.125
    // would put the shoulder above the tip.
    const double r = 0.2, h = 0.1, c = kMid, sd = 0.05;
    const auto props = Settings();
    props->set_prop<double>("stock_depth", sd);
    Diagonal square;
    tab_joinery_t tab(MeshPtr(square.mesh), props);
    square.setup(tab, r, h);
    const auto male = square.side(true, tab);
    const auto female = square.side(false, tab);
    // The neck is as high as the sheet is thick and as wide as the slot. Above it the shoulders
    // stand out by 0.15 radii, here 0.03 on either side, and the tab then narrows to 0.85 radii at
    // the tip.
    EXPECT_EQ(Differs(JointPoints(tab.contour(male.first), male.second),
                      {point2(c - r, 0), point2(c - r, sd), point2(c - 1.15 * r, sd), point2(c - 0.85 * r, h),
                       point2(c + 0.85 * r, h), point2(c + 1.15 * r, sd), point2(c + r, sd), point2(c + r, 0)}),
              "");
    // The flap is 4 radii wide.
    const std::vector<point2> flap = {point2(c - 2 * r, 0), point2(c - 2 * r, h), point2(c + 2 * r, h),
                                      point2(c + 2 * r, 0)};
    EXPECT_EQ(Differs(JointPoints(tab.contour(female.first), female.second), flap), "");
    hole_list slots;
    // The male side must leave the list empty, so the single slot found next comes from the female
    // side.
    tab.holes(male.first, slots);
    EXPECT_TRUE(slots.empty());
    tab.holes(female.first, slots);
    ASSERT_EQ(slots.size(), 1u);
    // The slot is as long as the tab's neck is wide and reaches half a stock_depth to either side
    // of the edge line.
    EXPECT_EQ(Differs(Local(female.second, slots[0]),
                      {point2(c + r, -sd / 2), point2(c - r, -sd / 2), point2(c - r, sd / 2), point2(c + r, sd / 2)}),
              "");
    // Labels: at the root of a fitting male tab, else 1.5 heights inside.
    EXPECT_EQ(Differs({Local(male.second, tab.edge_label_circle(male.first, male.second).centre)}, {point2(c, 0)}), "");
    EXPECT_EQ(Differs({Local(female.second, tab.edge_label_circle(female.first, female.second).centre)},
                      {point2(c, -1.5 * h)}),
              "");

    // Set up provisionally every side draws a flap and nothing is slotted.
    square.setup(tab, r, h, true);
    EXPECT_TRUE(tab.provisional);
    for (const auto& joined : JoinedEdges(*square.set)) {
        EXPECT_EQ(Differs(JointPoints(tab.contour(joined.first), joined.second), flap), "");
        hole_list none;
        tab.holes(joined.first, none);
        EXPECT_TRUE(none.empty());
    }
}

TEST(PanelJoineryShapeTest, MultitabRowsAreCountedFromTheSpacingAndCentredOnTheJoint)
{
    struct Row
    {
        double dRadius;
        int nTabs;
        double dMargin;  // in spacings
    };
    // The table's tab numbers are the joint's width in whole spacings, and its margins are half of
    // what is left. Radius 0.35 gives 0.7 / 0.2 = 3.5, so three tabs and a margin of 0.25
    // spacings. Radius 0.4 gives exactly four and no margin.
    const double p = 0.2, f = 0.5, h = 0.1, c = kMid;
    for (const Row& row : {Row{0.15, 1, 0.25}, Row{0.35, 3, 0.25}, Row{0.4, 4, 0}}) {
        SCOPED_TRACE("radius " + std::to_string(row.dRadius));
        const auto props = Settings();
        props->set_prop<double>("joint_spacing", p);
        props->set_prop<double>("multitab_fraction", f);
        Diagonal square;
        multitab_joinery_t multitab(MeshPtr(square.mesh), props);
        square.setup(multitab, row.dRadius, h);
        const auto male = square.side(true, multitab);
        const std::vector<point2> got = JointPoints(multitab.contour(male.first), male.second);
        ASSERT_EQ(got.size(), 8u * row.nTabs);
        const double start = c - row.dRadius + row.dMargin * p;
        for (int i = 0; i < row.nTabs; ++i) {
            // A tab takes the middle half of its spacing, as multitab_fraction is 0.5, hence the
            // 0.25 and 0.75. With radius 0.15 the row starts at 0.607, and its one tab runs from
            // 0.657 to 0.757, centred on the diagonal's middle at 0.707. A tab has eight points: 0
            // and 7 lie on the edge, 1 ends the neck and 3 is at the tip.
            EXPECT_NEAR(got[8 * i].x(), start + (i + 0.25) * p, 1e-12) << i;
            EXPECT_NEAR(got[8 * i + 7].x(), start + (i + 0.75) * p, 1e-12) << i;
            EXPECT_NEAR(got[8 * i + 3].y(), h, 1e-12) << i;
            EXPECT_NEAR(got[8 * i + 1].y(), 0.0625 / 2, 1e-12) << i;  // the neck is half the tick
        }
        // The female edge stays straight; its slot straddles the border, so
        // its part reports the slot as a hole crossing it.
        const auto female = square.side(false, multitab);
        EXPECT_TRUE(JointPoints(multitab.contour(female.first), female.second).empty());
        const auto part = multitab.make_part(square.set, female.first);
        bool crossing = false;
        for (const auto& error : part->errors)
            crossing = crossing || dynamic_cast<const quillfab::panel_joinery::hole_intersects_something_error_t*>(
                                       error.get()) != nullptr;
        EXPECT_TRUE(crossing);
    }
}

TEST(PanelJoineryShapeTest, TongueSlitsAndRivetFlapsHolesAndLabelsOnTheDiagonal)
{
    const double r = 0.2, h = 0.1, c = kMid, R = 0.02;
    const auto props = Settings();
    Diagonal square;
    tongue_joinery_t tongue(MeshPtr(square.mesh), props);
    square.setup(tongue, r, h);
    const auto male = square.side(true, tongue);
    const auto female = square.side(false, tongue);
    // The tongue is a plain rectangle, half as high again as the joint's height.
    EXPECT_EQ(Differs(JointPoints(tongue.contour(male.first), male.second),
                      {point2(c - r, 0), point2(c - r, 1.5 * h), point2(c + r, 1.5 * h), point2(c + r, 0)}),
              "");
    EXPECT_TRUE(JointPoints(tongue.contour(female.first), female.second).empty());
    hole_list slits;
    tongue.holes(male.first, slits);
    EXPECT_TRUE(slits.empty());
    tongue.holes(female.first, slits);
    ASSERT_EQ(slits.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        // The slits are 0.1 heights wide and centred half a height and one height inside the edge:
        // from 0.045 to 0.055 and from 0.095 to 0.105. The tongue, 0.15 long, reaches past both.
        const double near = i == 0 ? 0.45 * h : 0.95 * h, far = near + 0.1 * h;
        // Each side of the slit contributes both its ends, so the four corners come as eight
        // points, neighbours in pairs.
        EXPECT_EQ(Differs(Local(female.second, slits[i]),
                          {point2(c + r, -near), point2(c - r, -near), point2(c - r, -near), point2(c - r, -far),
                           point2(c - r, -far), point2(c + r, -far), point2(c + r, -far), point2(c + r, -near)},
                          1e-12),
                  "")
            << "slit " << i;
    }
    EXPECT_EQ(Differs({Local(female.second, tongue.edge_label_circle(female.first, female.second).centre)},
                      {point2(c, 0)}),
              "");

    props->set_prop<double>("hole_radius", R);
    props->set_prop<double>("joint_spacing", 0.15);
    struct Row
    {
        bool bPerforate;
        double dFoot;       // where the flap's foot starts and ends, beyond A and B
        double dMaleLabel;  // depth of the male label, in heights inside
    };
    // Perforating moves the flap's foot from R beyond the joint's ends to R within them, so it
    // starts at 0.527 instead of 0.487. It also moves the male label from the edge to one height
    // inside.
    for (const Row& row : {Row{false, R, 0}, Row{true, -R, 1}}) {
        SCOPED_TRACE(row.bPerforate ? "perforated" : "not perforated");
        props->set_prop<bool>("perforate", row.bPerforate);
        rivet_joinery_t rivet(MeshPtr(square.mesh), props);
        square.setup(rivet, r, h);
        const auto m = square.side(true, rivet);
        const auto w = square.side(false, rivet);
        // The flap is twice the joint's height, so the holes lie halfway up it. Its outer corners
        // are cut off by the hole radius R.
        EXPECT_EQ(Differs(JointPoints(rivet.contour(m.first), m.second),
                          {point2(c - r - row.dFoot, 0), point2(c - r, R), point2(c - r, 2 * h - R),
                           point2(c - r + R, 2 * h), point2(c + r - R, 2 * h), point2(c + r, 2 * h - R),
                           point2(c + r, h), point2(c + r + row.dFoot, 0)}),
                  "");
        EXPECT_TRUE(JointPoints(rivet.contour(w.first), w.second).empty());
        // 2r / spacing = 2.67: two holes, 0.05 from the joint's ends, one
        // height out on the flap and one height into the female panel.
        for (const bool isMale : {true, false}) {
            const auto& s = isMale ? m : w;
            hole_list holes;
            rivet.holes(s.first, holes);
            ASSERT_EQ(holes.size(), 2u);
            std::vector<point2> centres;
            for (const polygon2& hole : holes) {
                EXPECT_EQ(hole.size(), 16u);
                point2 sum(0, 0);
                for (const point2& q : hole) sum += q;
                centres.push_back(Local(s.second, sum / double(hole.size())));
            }
            const double y = isMale ? h : -h;
            // The centres lie half the spacing of 0.15 to either side of the joint's middle,
            // listed from the edge's far end. Both sides use the same places along the edge, so
            // the holes meet when the flap is laid over.
            EXPECT_EQ(Differs(centres, {point2(c + 0.075, y), point2(c - 0.075, y)}, 1e-12), "");
        }
        EXPECT_EQ(Differs({Local(m.second, rivet.edge_label_circle(m.first, m.second).centre)},
                          {point2(c, -row.dMaleLabel * h)}),
                  "");
        EXPECT_EQ(Differs({Local(w.second, rivet.edge_label_circle(w.first, w.second).centre)}, {point2(c, -2 * h)}),
                  "");
        EXPECT_EQ(rivet.edge_label_circle(w.first, w.second).size, 2 * 0.0625);
        // A joint that does not fit (radius 0): the edge stays straight, the
        // panel records it, no holes, the label on the edge.
        square.setup(rivet, 0, h);
        const auto s = square.side(true, rivet);
        // Errors are kept on the panel and not on the joinery, so records from earlier calls have
        // to be dropped before the one from this contour can be counted. The later clear keeps
        // this record from reaching the next row.
        m.first->errors.clear();
        EXPECT_TRUE(JointPoints(rivet.contour(s.first), s.second).empty());
        ASSERT_EQ(s.first->errors.size(), 1u);
        EXPECT_NE(dynamic_cast<const joinery_didnt_fit_error_t*>(s.first->errors[0].get()), nullptr);
        s.first->errors.clear();
        hole_list none;
        rivet.holes(s.first, none);
        EXPECT_TRUE(none.empty());
        EXPECT_EQ(Differs({Local(s.second, rivet.edge_label_circle(s.first, s.second).centre)}, {point2(c, 0)}), "");
    }
}

TEST(PanelJoineryShapeTest, PuzzlePerforationDashesTheMaleJointAndReliefsBothSidesAsWideAsTheFoldNeeds)
{
    struct Row
    {
        double dAngle;  // how far the hinge is turned up
        size_t nReliefs;
        double dWidth;  // of each relief
    };
    const double r = 0.1, h = 0.05, sd = 0.125;
    for (const Row& row : {Row{M_PI / 2, 2, sd}, Row{0, 0, 0}}) {
        SCOPED_TRACE("angle " + std::to_string(row.dAngle));
        const paneltest::Mesh hinge = Hinge(row.dAngle);
        const auto props = Settings();
        props->set_prop<bool>("perforate", true);
        props->set_prop<bool>("is_label_angles", true);
        puzzle_joinery_t puzzle(MeshPtr(hinge), props);
        // No tours are merged, so the hinge's fold is a seam between two tours and not a fold
        // within one.
        const boost::shared_ptr<panel_set_t> set(new panel_set_t(MeshPtr(hinge), &LengthCost, 0));
        puzzle.set_panel_set(set, false);
        const auto sides = JoinedEdges(*set);
        ASSERT_EQ(sides.size(), 2u);
        for (const auto& joined : sides) {
            // The joint is fixed by hand on both sides. On the fold of length 1 it takes the part
            // from 0.4 to 0.6 and leaves 0 to 0.4 and 0.6 to 1 for the reliefs.
            gender_t& g = puzzle.genders.at(joined.second);
            g.radius = r;
            g.height = h;
        }
        for (const auto& joined : sides) {
            const quillfab::flat_edge_t& e = joined.second;
            const bool male = puzzle.genders.at(e).male;
            SCOPED_TRACE(male ? "male" : "female");
            const joint_frame_t f(e, puzzle.genders.at(e));
            // The number of dashes comes from the library's own function over the joint from A to
            // B, so the test fixes where dashes go and not how many there are. Only the male side
            // has them, which keeps the joint from being perforated twice.
            const size_t dashes =
                male ? perforation_dashes(f.A, f.B, 0.5, 0.45, sd, true).size() : 0;  // the settings' defaults
            const auto part = boost::make_shared<part_t>(0, 0);
            hole_list list;
            puzzle.perforate_border_edge(joined.first, part, e, list);
            ASSERT_EQ(list.size(), dashes + row.nReliefs);
            // Starts after the dashes: the reliefs must follow them in the list, or the widths and
            // spans would be read from dashes.
            for (size_t i = dashes; i < list.size(); ++i) {
                const std::vector<point2> local = Local(e, list[i]);
                // Corners 0 and 2 are opposite, so the difference of their heights is the relief's
                // width, whichever way the rectangle runs.
                EXPECT_NEAR(std::fabs(local[2].y() - local[0].y()), row.dWidth, 1e-9) << "relief " << i;
                // The reliefs cover the edge outside the joint.
                const double from = std::min(local[0].x(), local[1].x()), to = std::max(local[0].x(), local[1].x());
                // Corners 0 and 1 give the span along the edge. Either stretch beside the joint is
                // accepted, as the order of the two reliefs isn't fixed.
                EXPECT_TRUE((std::fabs(from) < 1e-12 && std::fabs(to - (f.L / 2 - r)) < 1e-12) ||
                            (std::fabs(from - (f.L / 2 + r)) < 1e-12 && std::fabs(to - f.L) < 1e-12))
                    << from << " to " << to;
            }
            // The angle label goes on the male side only.
            EXPECT_EQ(part->labels.empty(), !male);
        }
        // The holes go into the part as green polygons of their own (a flat
        // fold's female side has none).
        for (const auto& joined : sides) {
            // make_part works its holes out anew, so this checks the whole path and not the lists
            // above. The first polygon is the outline, and each one after it must be green.
            const auto part = puzzle.make_part(set, joined.first);
            size_t green = 0;
            for (size_t i = 1; i < part->colors.size(); ++i) green += part->colors[i] == part_t::color_t(0, 1, 0);
            EXPECT_EQ(green, part->polygons.size() - 1);
            EXPECT_EQ(green > 0, puzzle.genders.at(joined.second).male || row.nReliefs > 0);
        }
    }
}

// The reflection of the points across the edge's line.
std::vector<point2> Mirrored(const std::vector<point2>& points, const quillfab::flat_edge_t& e)
{
    const point2 u = unit_direction(e.from.pos, e.to.pos);
    std::vector<point2> out;
    for (const point2& p : points) {
        const point2 q = p - e.from.pos;
        // Keeps the part along the edge and turns the part across it round. With the edge on the x
        // axis, (0.3, 0.2) becomes (0.6, 0) - (0.3, 0.2) = (0.3, -0.2).
        out.push_back(e.from.pos + 2 * q.dot(u) * u - q);
    }
    return out;
}

TEST(PanelJoineryFitTest, GenderedJointsMeetTheirNeighboursAcrossEverySharedEdgeOfACube)
{
    const paneltest::Mesh box = Cube();
    int nDiamond = 0, nKnobs = 0, nSlots = 0, nRivets = 0;
    for (int n = 2; n <= 6; ++n) {
        for (const int seed : {1, 2, 3}) {
            SCOPED_TRACE("tours " + std::to_string(n) + ", seed " + std::to_string(seed));
            const auto set = CubeTours(box, n, seed);
            const auto props = Settings();
            diamond_joinery_t diamond(MeshPtr(box), props);
            puzzle_joinery_t puzzle(MeshPtr(box), props);
            tab_joinery_t tab(MeshPtr(box), props);
            rivet_joinery_t rivet(MeshPtr(box), props);
            // The four styles are set up from the same tours and the same settings, so that they
            // can be compared edge by edge.
            diamond.set_panel_set(set, false);
            puzzle.set_panel_set(set, false);
            tab.set_panel_set(set, false);
            rivet.set_panel_set(set, false);
            std::map<const panel_t*, polygon2> diamonds, puzzles, tabs, rivets;
            std::map<const panel_t*, hole_list> slots, holes;
            for (const auto& tour : set->tours) {
                diamonds[tour.get()] = diamond.contour(tour);
                puzzles[tour.get()] = puzzle.contour(tour);
                tabs[tour.get()] = tab.contour(tour);
                tab.holes(tour, slots[tour.get()]);
                rivet.holes(tour, holes[tour.get()]);
            }
            for (const auto& joined : JoinedEdges(*set)) {
                const auto& tour = joined.first;
                const quillfab::flat_edge_t& e = joined.second;
                // The diamond's joint serves for the checks of all four styles. They hold only as
                // long as each style gives an edge the same gender and size.
                const gender_t& g = diamond.genders.at(e);
                // A joint without room leaves the edge straight, so there is nothing to compare.
                // The totals at the end make sure that enough joints were left.
                if (!joint_frame_t(e, g).fits) continue;
                const Across across(*set, e);
                auto mapped = [&](const std::vector<point2>& points) {
                    std::vector<point2> out;
                    for (const point2& p : points) out.push_back(across(p));
                    return out;
                };
                // Just above 1.5 heights, where the puzzle knob has its top, so the whole knob is
                // included.
                const double depth = 1.6 * g.height;
                // Diamond: the neighbour's point is this one's mirrored.
                EXPECT_EQ(Unmatched(NearEdge(diamonds[tour.get()], e, depth),
                                    Mirrored(NearEdge(mapped(diamonds[across.other.get()]), e, depth), e), 1e-9),
                          "")
                    << "diamond, edge " << e.edge.idx();
                ++nDiamond;
                // From here on the female side looks at its male partner. The male side would
                // repeat the same comparison the other way round.
                if (g.male) continue;
                // Puzzle at kerf 0: the male knob fills this socket.
                EXPECT_EQ(Unmatched(NearEdge(puzzles[tour.get()], e, depth),
                                    NearEdge(mapped(puzzles[across.other.get()]), e, depth), 1e-9),
                          "")
                    << "puzzle, edge " << e.edge.idx();
                ++nKnobs;
                // Tab: the slot is stock_depth wide and as long as the male
                // tab is wide at its root.
                const joint_frame_t f(e, g);
                const polygon2* slot = nullptr;
                // A tour has a slot for each female edge that fits, and this edge's is known by
                // its centre at the joint's middle M.
                for (const polygon2& hole : slots[tour.get()])
                    if ((Centre(hole) - f.M).length() < 1e-9) slot = &hole;
                ASSERT_NE(slot, nullptr) << "no slot on edge " << e.edge.idx();
                const std::vector<point2> local = Local(e, *slot);
                EXPECT_NEAR(local[2].y() - local[0].y(), 0.125, 1e-12);  // straddling the edge line
                EXPECT_NEAR(local[2].y() + local[0].y(), 0.0, 1e-12);
                // At a depth of 1e-9 only the tab's two feet remain. The edge's corners are
                // already outside the middle 70 % that NearEdge keeps.
                const std::vector<point2> roots = NearEdge(mapped(tabs[across.other.get()]), e, 1e-9);
                EXPECT_EQ(Unmatched(roots, {f.A, f.B}, 1e-9), "") << "tab, edge " << e.edge.idx();
                ++nSlots;
                // Rivet: the flap's holes, laid across, are this panel's.
                std::vector<point2> mine, theirs;
                for (const polygon2& hole : holes[tour.get()]) mine.push_back(Centre(hole));
                for (const polygon2& hole : holes[across.other.get()]) theirs.push_back(across(Centre(hole)));
                // Keeps the centres that lie one height inside this edge and within the joint's
                // length, so that holes belonging to the tour's other edges don't count.
                const auto near = [&](const std::vector<point2>& points) {
                    std::vector<point2> out;
                    for (const point2& p : points) {
                        const point2 l = Local(e, p);
                        if (std::fabs(l.y() + g.height) < 1e-9 && l.x() > f.L / 2 - g.radius - 1e-9 &&
                            l.x() < f.L / 2 + g.radius + 1e-9)
                            out.push_back(p);
                    }
                    return out;
                };
                // Two empty lists would match, so this panel must first be shown to have holes
                // here.
                EXPECT_FALSE(near(mine).empty());
                EXPECT_EQ(Unmatched(near(mine), near(theirs), 1e-9), "") << "rivet, edge " << e.edge.idx();
                ++nRivets;
            }
        }
    }
    EXPECT_GT(nDiamond, 50);
    EXPECT_GT(nKnobs, 25);
    // The counters are raised one after another for the same joint. A difference would mean that a
    // check was left out along the way.
    EXPECT_EQ(nSlots, nKnobs);
    EXPECT_EQ(nRivets, nKnobs);
}

// The standard error of a program started with the arguments (no shell).
std::string ErrorOutput(const std::vector<std::string>& argv) { return printtest::program_output(argv, 2); }

// Four numbers after the tag in the text; false when it is missing.
bool Box(const std::string& text, const std::string& tag, double box[4])
{
    const size_t at = text.find(tag);
    if (at == std::string::npos) return false;
    std::istringstream in(text.substr(at + tag.size()));
    // The classic locale fixes the decimal point, so the numbers are read the same way whatever
    // the global locale is.
    in.imbue(std::locale::classic());
    // The stream turns false if one of the four numbers is missing or can't be read, and the box
    // must then not be used.
    return static_cast<bool>(in >> box[0] >> box[1] >> box[2] >> box[3]);
}

class PanelJoineryPage : public printtest::TempFolderTest
{
};

TEST_F(PanelJoineryPage, ACubesToursInSeamAndGearPrintAsTheGoldenPageAndRenderInsideItsBox)
{
    const paneltest::Mesh box = Cube();
    const auto set = CubeTours(box, 3, 2);
    quillfab::part_list_t parts;
    {
        // The joineries and their settings end with this block, before anything is laid out, so
        // the parts have to stand on their own.
        const auto props = Settings();
        seam_joinery_t seam(MeshPtr(box), props);
        gear_joinery_t gear(MeshPtr(box), props);
        seam.set_panel_set(set, false);
        gear.set_panel_set(set, false);
        for (const auto& tour : set->tours) parts.push_back(seam.make_part(set, tour));
        for (const auto& tour : set->tours) parts.push_back(gear.make_part(set, tour));
    }
    // The message is built only when the check fails, so the first error is never read from an
    // empty list.
    for (const auto& part : parts) EXPECT_TRUE(part->errors.empty()) << part->errors[0]->str();
    const quillfab::layout_t layout = quillfab::layout_parts_kdtree(parts, point2(8, 8), 0.25);
    ASSERT_EQ(layout.size(), 1u);
    testing::internal::CaptureStderr();
    // Writes numbered pages after the given base name. The one page expected here is cube-0.eps.
    // Standard error is captured meanwhile to keep it out of the test's output.
    quillfab::print(layout, point2(8, 8), point2(8, 8), path("cube"), quillfab::all_colors, false, false, false, 0.25,
                    "eps", 0, true, 36, quillfab::page_callback_t());
    testing::internal::GetCapturedStderr();
    const std::string page = printtest::read_file(path("cube-0.eps"));
    const std::string golden_path = std::string(FENNIC_FAB_TEST_DATA_DIR) + "/panel_cube_seam_gear.eps";
    // With the variable set, the golden file is rewritten first and the comparison then holds by
    // itself. The new page has to be looked at by eye before it is kept.
    if (std::getenv("FENNIC_UPDATE_GOLDEN")) printtest::write_file(golden_path, page);
    // Compared as a truth value, so a difference doesn't print two whole pages.
    EXPECT_TRUE(page == printtest::read_file(golden_path)) << "the page differs from " << golden_path;

    double declared[4];
    ASSERT_TRUE(Box(page, "%%BoundingBox:", declared)) << page.substr(0, 300);
    // The bbox device reports the inked area when a page is shown. The closing command takes
    // showpage straight from systemdict and runs it, so it works even if the file has put its own
    // definition in front of that name.
    const std::string bbox = ErrorOutput({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox",
                                          path("cube-0.eps"), "-c", "systemdict /showpage get exec"});
    // The comparison with the golden page is already done here, so without Ghostscript only the
    // check of the drawn area is skipped.
    if (bbox.empty()) GTEST_SKIP() << "Ghostscript is not installed";
    double drawn[4];
    ASSERT_TRUE(Box(bbox, "%%HiResBoundingBox:", drawn)) << bbox;
    EXPECT_GT(drawn[2] - drawn[0], 36) << bbox;  // ink over more than an inch
    EXPECT_GE(drawn[0], declared[0]) << bbox;
    EXPECT_GE(drawn[1], declared[1]) << bbox;
    EXPECT_LE(drawn[2], declared[2]) << bbox;
    EXPECT_LE(drawn[3], declared[3]) << bbox;
}

// The diamond page of a cube's three tours, checked against what the
// diamond rule gives by hand. With is_use_tick_radius every joint is
// tick_radius (0.1) wide each way and high; every border edge of a tour
// is joined, and its contour runs P0, A, T, B: A and B 0.1 either side of
// the edge's middle, T 0.1 out from it. On a unit cube the edges are 1 or
// the face diagonal, so P0 to A is 0.4 or 0.607 and A to T 0.141, at
// 36 points a unit.
TEST_F(PanelJoineryPage, ACubesDiamondPointsAreWhereTheRuleWorkedByHandPutsThem)
{
    const paneltest::Mesh box = Cube();
    const auto set = CubeTours(box, 3, 2);
    ASSERT_EQ(set->tours.size(), 3u);
    const auto props = Settings();
    props->set_prop<bool>("is_use_tick_radius", true);
    props->set_prop<double>("tick_radius", 0.1);
    quillfab::part_list_t parts;
    size_t nBorderEdges = 0;
    {
        diamond_joinery_t diamond(MeshPtr(box), props);
        diamond.set_panel_set(set, false);
        for (const auto& tour : set->tours) {
            parts.push_back(diamond.make_part(set, tour));
            // Counts both sides of each seam, since each side draws a diamond of its own.
            nBorderEdges += tour->border_edges().size();
        }
    }
    for (const auto& part : parts) EXPECT_TRUE(part->errors.empty()) << part->errors[0]->str();
    const quillfab::layout_t layout = quillfab::layout_parts_kdtree(parts, point2(8, 8), 0.25);
    ASSERT_EQ(layout.size(), 1u);
    testing::internal::CaptureStderr();
    quillfab::print(layout, point2(8, 8), point2(8, 8), path("cube"), quillfab::all_colors, false, false, false, 0.25,
                    "eps", 0, true, 36, quillfab::page_callback_t());
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(printtest::file_exists(path("cube-1.eps")));
    const std::string page = printtest::read_file(path("cube-0.eps"));
    EXPECT_NE(page.find("%%Pages: 1\n"), std::string::npos);
    // 8 units and a 0.25 margin on each side.
    EXPECT_NE(page.find("%%BoundingBox: 0 0 306 306\n"), std::string::npos);
    const std::vector<printtest::PagePart> drawn = printtest::page_parts(page);
    ASSERT_EQ(drawn.size(), 3u);
    // The largest part goes first into the page's corner, 0.25 in.
    EXPECT_NEAR(drawn[0].at[0], 9, 1e-6);
    EXPECT_NEAR(drawn[0].at[1], 9, 1e-6);

    // In points, the radius is 3.6, a cube edge 36 and a face diagonal about 50.9.
    const double r = 36 * 0.1, edge = 36, diagonal = 36 * std::sqrt(2.0);
    const auto length = [](const point2& a, const point2& b) { return std::hypot(a[0] - b[0], a[1] - b[1]); };
    const auto cross = [](const point2& a, const point2& b, const point2& c) {
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    size_t nPoints = 0, nDiamonds = 0;
    for (const printtest::PagePart& part : drawn) {
        ASSERT_GE(part.outline.size(), 2u);
        EXPECT_LT(length(part.outline.front(), part.outline.back()), 1e-6) << "a closed ring";
        // Drops the repeated closing point. The wrapped indices below would otherwise meet the
        // same point twice in a row.
        const std::vector<point2> ring(part.outline.begin(), part.outline.end() - 1);
        const size_t n = ring.size();
        nPoints += n;
        double area = 0;
        // Twice the signed area. Only its sign is used, to tell which way round the ring was
        // drawn.
        for (size_t i = 0; i < n; ++i) area += cross(point2(0, 0), ring[i], ring[(i + 1) % n]);
        for (size_t i = 0; i < n; ++i) {
            const point2& a = ring[i];
            const point2& t = ring[(i + 1) % n];
            const point2& b = ring[(i + 2) % n];
            // Finds A by the point two further on being 7.2 away, which is the distance from A to
            // B. Starting from P0 it is T instead, at least 18.3 away, so the other points of an
            // edge aren't taken for A.
            if (std::abs(length(a, b) - 2 * r) > 0.01) continue;
            ++nDiamonds;
            EXPECT_NEAR(length(a, t), r * std::sqrt(2.0), 0.01);
            EXPECT_NEAR(length(b, t), r * std::sqrt(2.0), 0.01);
            // The turn from A over B to T has the opposite sign to the ring's area exactly when T
            // lies outside, whichever way the ring runs.
            EXPECT_LT(cross(a, b, t) * area, 0) << "the point lies outside the part";
            // P0 before A and P1 after B on the edge's line, each half the
            // edge less the radius away.
            const point2& p0 = ring[(i + n - 1) % n];
            const point2& p1 = ring[(i + 3) % n];
            const double half = length(p0, a);
            // Half an edge less the radius: 18 - 3.6 = 14.4 for a cube edge, 25.46 - 3.6 = 21.86
            // for a face diagonal.
            EXPECT_TRUE(std::abs(half - (edge / 2 - r)) < 0.01 || std::abs(half - (diagonal / 2 - r)) < 0.01) << half;
            EXPECT_NEAR(length(b, p1), half, 0.01);
            // Twice the area of the triangle P0, A, B, which vanishes when they lie on one line.
            // The same test for P1 shows that the joint's feet haven't left the edge.
            EXPECT_NEAR(cross(p0, a, b), 0, 0.05);
            EXPECT_NEAR(cross(a, b, p1), 0, 0.05);
        }
    }
    // Together with the count of points this leaves no room for stray points: each border edge
    // gives its start and one diamond, and nothing else.
    EXPECT_EQ(nDiamonds, nBorderEdges) << "one point on every joined edge of every part";
    EXPECT_EQ(nPoints, 4 * nBorderEdges) << "P0, A, T and B of every edge";
}

// Each gendered style's parts of a cube's three tours print as its golden page,
// which Ghostscript draws inside its BoundingBox.
TEST_F(PanelJoineryPage, ACubesToursInEachGenderedStylePrintAsItsGoldenPageAndRenderInsideItsBox)
{
    using Make = joinery_t* (*)(MeshPtr, joinery_t::props_ptr);
    struct Row
    {
        const char* pName;
        // A plain function pointer, to which a lambda without captures converts. The object it
        // returns belongs to the caller.
        Make make;
    };
    const Row vRows[] = {
        {"diamond", [](MeshPtr m, joinery_t::props_ptr p) -> joinery_t* { return new diamond_joinery_t(m, p); }},
        {"puzzle", [](MeshPtr m, joinery_t::props_ptr p) -> joinery_t* { return new puzzle_joinery_t(m, p); }},
        {"tab", [](MeshPtr m, joinery_t::props_ptr p) -> joinery_t* { return new tab_joinery_t(m, p); }},
        {"multitab", [](MeshPtr m, joinery_t::props_ptr p) -> joinery_t* { return new multitab_joinery_t(m, p); }},
        {"tongue", [](MeshPtr m, joinery_t::props_ptr p) -> joinery_t* { return new tongue_joinery_t(m, p); }},
        {"rivet", [](MeshPtr m, joinery_t::props_ptr p) -> joinery_t* { return new rivet_joinery_t(m, p); }},
    };
    const paneltest::Mesh box = Cube();
    // One set serves all the styles, so the pages differ by style and not by how the cube was
    // split.
    const auto set = CubeTours(box, 3, 2);
    for (const Row& row : vRows) {
        SCOPED_TRACE(row.pName);
        quillfab::part_list_t parts;
        bool crossing = false;
        {
            // Takes over the new joinery and destroys it at the end of the block. Each style gets
            // settings of its own.
            const std::unique_ptr<joinery_t> joinery(row.make(MeshPtr(box), Settings()));
            joinery->set_panel_set(set, false);
            for (const auto& tour : set->tours) parts.push_back(joinery->make_part(set, tour));
        }
        for (const auto& part : parts)
            for (const auto& error : part->errors)
                crossing = crossing || dynamic_cast<const hole_intersects_something_error_t*>(error.get()) != nullptr;
        // Multitab's slots straddle the border of every part with a female
        // edge.
        if (std::string(row.pName) == "multitab") EXPECT_TRUE(crossing);
        const quillfab::layout_t layout = quillfab::layout_parts_kdtree(parts, point2(8, 8), 0.25);
        ASSERT_EQ(layout.size(), 1u);
        // The style's name goes into the page and the golden file alike, for example
        // cube_tab-0.eps and panel_cube_tab.eps, so the styles don't overwrite one another.
        const std::string base = std::string("cube_") + row.pName;
        testing::internal::CaptureStderr();
        quillfab::print(layout, point2(8, 8), point2(8, 8), path(base), quillfab::all_colors, false, false, false,
                        0.25, "eps", 0, true, 36, quillfab::page_callback_t());
        testing::internal::GetCapturedStderr();
        const std::string page = printtest::read_file(path(base + "-0.eps"));
        const std::string golden_path = std::string(FENNIC_FAB_TEST_DATA_DIR) + "/panel_" + base + ".eps";
        if (std::getenv("FENNIC_UPDATE_GOLDEN")) printtest::write_file(golden_path, page);
        EXPECT_TRUE(page == printtest::read_file(golden_path)) << "the page differs from " << golden_path;

        double declared[4];
        ASSERT_TRUE(Box(page, "%%BoundingBox:", declared)) << page.substr(0, 300);
        const std::string bbox = ErrorOutput({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=bbox",
                                              path(base + "-0.eps"), "-c", "systemdict /showpage get exec"});
        if (bbox.empty()) GTEST_SKIP() << "Ghostscript is not installed";
        double drawn[4];
        ASSERT_TRUE(Box(bbox, "%%HiResBoundingBox:", drawn)) << bbox;
        EXPECT_GT(drawn[2] - drawn[0], 36) << bbox;
        // The drawn box must lie within the declared one on all four sides, or a program that
        // places the page by its BoundingBox would cut off ink.
        EXPECT_GE(drawn[0], declared[0]) << bbox;
        EXPECT_GE(drawn[1], declared[1]) << bbox;
        EXPECT_LE(drawn[2], declared[2]) << bbox;
        EXPECT_LE(drawn[3], declared[3]) << bbox;
    }
}

}  // namespace

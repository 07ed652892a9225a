// Where connectors go on one interface between two pieces of a split part.

#include "SplitFixtures.h"

#include "quill/split/JoinPlacement.h"
#include "quill/split/SplitInterfaces.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace print3dtest;
using namespace quill::split;

namespace {

/// Two pieces meeting on the plane z = `height`, mesh_a below.
struct Pair
{
    // Only patch 0 of each mesh is kept, so a fixture has to meet the plane in one connected area
    // for its whole interface to be tested.
    Pair(const Ref<TriMesh>& a, const Ref<TriMesh>& b, double height) : a(a), b(b)
    {
        const CutPlane plane{V3(0, 0, 1), V3(0, 0, height)};
        faces_a = plane_patches(*a, plane, 1e-6).at(0).faces;
        faces_b = plane_patches(*b, plane, 1e-6).at(0).faces;
    }

    // The direction handed over is the cut plane's own normal, +z, which points from mesh_a
    // towards mesh_b. Swapping the pieces without turning it would reverse what the tests read
    // from male and from the axis.
    std::vector<JoinPoint> joins(const JoineryContext& context) const
    {
        return find_join_point(*a, *b, faces_a, faces_b, V3(0, 0, 1), context);
    }

    Ref<TriMesh> a, b;
    std::vector<int> faces_a, faces_b;
};

// Turns the frame's local z into world space. In these tests it comes out as +z when the male
// connector is mesh_a's and -z when it is mesh_b's.
V3 axis(const JoinPoint& j)
{
    return j.frame.r * V3(0, 0, 1);
}

}  // namespace

TEST(JoinPlacement, DiscTakesOneJoinNearestTheCentroid)
{
    const Ref<TriMesh> a = quill::make_ref<TriMesh>(), b = quill::make_ref<TriMesh>();
    // The cylinders share a cross-section and differ in height, 10 against 20, so the upper one
    // has twice the volume and the choice of socket is not a tie.
    a->add_cylinder(V3(0, 0, 0), V3(0, 0, 10), 20, 20, 32, true);
    b->add_cylinder(V3(0, 0, 10), V3(0, 0, 30), 20, 20, 32, true);
    const auto context = box_joinery(bed, 1);
    const std::vector<JoinPoint> joins = Pair(a, b, 10).joins(context);
    ASSERT_EQ(joins.size(), 1u);
    // The larger piece above takes the socket: the male connector is mesh_a's.
    EXPECT_TRUE(joins[0].male);
    EXPECT_EQ(joins[0].weight, 1.0);
    EXPECT_NEAR((axis(joins[0]) - V3(0, 0, 1)).length(), 0, 1e-12);
    // The frame's origin lies on the cylinder axis but below the interface at z = 10, sunk by the
    // tolerance into mesh_a.
    EXPECT_NEAR((joins[0].frame.t - V3(0, 0, 10 - context.tolerance)).length(), 0, 1e-9);
}

TEST(JoinPlacement, EqualVolumesTryMeshAFirst)
{
    // Both boxes hold 20 x 20 x 10 = 4000, so size cannot decide. Mesh_a then gets the socket,
    // which makes male false and turns the axis down into it.
    const Pair pair(box_mesh(V3(0, 0, 0), V3(20, 20, 10)), box_mesh(V3(0, 0, 10), V3(20, 20, 20)), 10);
    const std::vector<JoinPoint> joins = pair.joins(box_joinery(bed, 1));
    ASSERT_EQ(joins.size(), 1u);
    EXPECT_FALSE(joins[0].male);
    EXPECT_NEAR((axis(joins[0]) - V3(0, 0, -1)).length(), 0, 1e-12);
    EXPECT_NEAR(joins[0].frame.t.x(), 10, 1e-9);
    EXPECT_NEAR(joins[0].frame.t.y(), 10, 1e-9);
}

TEST(JoinPlacement, NothingPlacedWhereItCannotGo)
{
    struct Case
    {
        const char* what;
        Pair pair;
        int n_joins;
        const char* message;
    };
    const char* const thin =
        "could not find joins given current parameters due to no viable polygon interface after "
        "offset...maybe try decreasing joinery_edge_offset?\n";
    // Only the strip, 2 wide, leaves no polygon after the offset and so prints the message. The
    // other two must stay silent: one asks for nothing, and the other has a wide enough interface
    // but pieces only 5 deep.
    const Case cases[] = {
        {"a strip narrower than the connector with its edge offset",
         Pair(box_mesh(V3(0, 0, 0), V3(100, 2, 10)), box_mesh(V3(0, 0, 10), V3(100, 2, 20)), 10), 1, thin},
        {"no join asked for", Pair(box_mesh(V3(0, 0, 0), V3(20, 20, 10)), box_mesh(V3(0, 0, 10), V3(20, 20, 20)), 10),
         0, ""},
        {"pieces too shallow for the socket",
         Pair(box_mesh(V3(0, 0, 5), V3(20, 20, 10)), box_mesh(V3(0, 0, 10), V3(20, 20, 15)), 10), 1, ""},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        const std::vector<JoinPoint> joins = c.pair.joins(box_joinery(bed, c.n_joins, 5));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.message) << c.what;
        EXPECT_TRUE(joins.empty()) << c.what;
    }
}

TEST(JoinPlacement, SeveralJoinsKeepTheirDistance)
{
    // Caps of 200 triangles with inner vertices for the distance field.
    const Pair pair(grid_box(V3(0, 0, 0), V3(100, 100, 20), 10), grid_box(V3(0, 0, 20), V3(100, 100, 50), 10), 20);
    const auto context = box_joinery(bed, 3, 20);
    const std::vector<JoinPoint> joins = pair.joins(context);
    ASSERT_EQ(joins.size(), 3u);
    const double inset = context.join_radius + context.edge_offset;
    for (size_t i = 0; i < joins.size(); ++i) {
        const V3 t = joins[i].frame.t;
        EXPECT_TRUE(joins[i].male);
        EXPECT_NEAR(t.z(), 20 - context.tolerance, 1e-9);
        // On the inset contour, within the offset's grid cell.
        EXPECT_GT(std::min({t.x(), t.y(), 100 - t.x(), 100 - t.y()}), inset - 2);
        // Each pair is compared once. A distance above two radii means that circles of join_radius
        // around the two points do not overlap.
        for (size_t k = 0; k < i; ++k) {
            EXPECT_GT((t - joins[k].frame.t).length(), 2 * context.join_radius);
        }
    }
}

TEST(JoinPlacement, ConnectorFitsWhenItAddsNoIntersection)
{
    const Ref<TriMesh> rest = box_mesh(V3(0, 0, 0), V3(20, 20, 20));
    struct Case
    {
        const char* what;
        std::vector<std::pair<V3, V3>> boxes;
        bool fits;
    };
    // The outside case fits as well: the question is whether surfaces cross, not whether the
    // connector lies within the piece.
    const Case cases[] = {
        {"inside", {{V3(5, 5, 5), V3(15, 15, 15)}}, true},
        {"through the wall", {{V3(15, 5, 5), V3(25, 15, 15)}}, false},
        {"outside", {{V3(30, 5, 5), V3(40, 15, 15)}}, true},
        {"crossing itself, inside", {{V3(5, 5, 5), V3(12, 12, 12)}, {V3(8, 8, 8), V3(15, 15, 15)}}, true},
    };
    for (const Case& c : cases) {
        // All boxes go into one mesh, so the overlap from 8 to 12 in the last case is the
        // connector crossing itself, which must not count against it.
        const Ref<TriMesh> connector = quill::make_ref<TriMesh>();
        for (const auto& b : c.boxes)
            add_box(*connector, b.first, b.second);
        EXPECT_EQ(connector_fits(*rest, *connector), c.fits) << c.what;
    }
}

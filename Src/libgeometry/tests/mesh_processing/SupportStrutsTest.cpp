// Strut, slab and post meshes and the branch-placement tests.

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>
#include <vector>

#include "MeasuresTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshUtils.h"
#include "mesh_processing/SupportStruts.h"

namespace {

using measuretest::Pi;
using measuretest::SignedVolume;
using measuretest::VectorsNear;
using Wm4::Vector3f;

// Angles passed to the functions tested here are in radians.
const float Deg45 = static_cast<float>(Pi / 4.0);

// Turns the out-parameter form of GetBounds into a return value, so a test can keep the box const.
Wm4::AxisAlignedBox3f Bounds(const xgm::VFTriangleMesh& mesh)
{
    Wm4::AxisAlignedBox3f box;
    mesh.GetBounds(box);
    return box;
}

// Asking for 16 slices gives two rings of 6 vertices and two triangles per side, 12 of each, so
// the slice count is capped at six. A request below the cap is used as given: 4 slices give 2 x 4
// = 8 vertices. The ends stay open, so the mesh is not closed.
TEST(AppendStrutTube, SixSlicesAtMostAndNoCaps)
{
    xgm::VFTriangleMesh mesh;
    xgm::AppendStrutTube(Vector3f(0, 0, 0), Vector3f(0, 0, 5), xgm::Frame3f(), 2, 1.0f, 1.0f, 0.0f, 0.0f, 16, mesh);
    EXPECT_EQ(12u, mesh.GetVertexCount());
    EXPECT_EQ(12u, mesh.GetTriangleCount());
    EXPECT_FALSE(MeshUtils::IsClosed(mesh));

    xgm::VFTriangleMesh small;
    xgm::AppendStrutTube(Vector3f(0, 0, 0), Vector3f(0, 0, 5), xgm::Frame3f(), 2, 1.0f, 1.0f, 0.0f, 0.0f, 4, small);
    EXPECT_EQ(8u, small.GetVertexCount());
}

TEST(AppendStrutTube, KindDecidesWhichEndsAreExtended)
{
    // Expected height range for a strut from z = 0 to z = 10 with an extension of 1. Kind 1 grows
    // at both ends, kinds 2 and 6 only at P0, kind 5 only at P1, and kinds 3 and 4 keep their
    // length.
    struct Case
    {
        int nKind;
        float fLowZ, fHighZ;
    } cases[] = {{1, -1, 11}, {2, -1, 10}, {3, 0, 10}, {4, 0, 10}, {5, 0, 11}, {6, -1, 10}};
    for (const Case& tc : cases) {
        xgm::VFTriangleMesh mesh;
        // Radii: 0.5 + margin 0.25 at P1, 1.5 + 0.25 at P0.
        xgm::AppendStrutTube(Vector3f(0, 0, 0), Vector3f(0, 0, 10), xgm::Frame3f(), tc.nKind, 0.5f, 1.5f, 1.0f, 0.25f,
                             6, mesh);
        const Wm4::AxisAlignedBox3f box = Bounds(mesh);
        EXPECT_FLOAT_EQ(tc.fLowZ, box.Min[2]) << "kind " << tc.nKind;
        EXPECT_FLOAT_EQ(tc.fHighZ, box.Max[2]) << "kind " << tc.nKind;
        // The wider end is at P0, and with six slices one ring vertex lies on the X axis, so the
        // box reaches the full 1.5 + 0.25. Swapped radii would still give this maximum; it checks
        // the size and the margin, not the end.
        EXPECT_FLOAT_EQ(1.75f, box.Max[0]) << "kind " << tc.nKind;
    }
}

TEST(AppendCapsuleSlab, ProfileSizeFromTheSegmentCount)
{
    // The profile has two points more than the segment count and never fewer than 8 in these
    // cases, which include a negative count.
    struct Case
    {
        int nSegments;
        unsigned nProfile;
    } cases[] = {{8, 10}, {4, 8}, {1, 8}, {-3, 8}, {12, 14}};
    for (const Case& tc : cases) {
        xgm::VFTriangleMesh mesh;
        ASSERT_TRUE(xgm::AppendCapsuleSlab(Vector3f(0, 0, 0), Vector3f(3, 0, 0), 1.0f, 0.5f, 0.2f, tc.nSegments, mesh));
        // Two copies of the profile plus one centre vertex for each flat face. The rim takes two
        // triangles per profile point and the two faces one each, hence four. For 8 segments that
        // is 22 vertices and 40 triangles.
        EXPECT_EQ(2 * tc.nProfile + 2, mesh.GetVertexCount()) << tc.nSegments;
        EXPECT_EQ(4 * tc.nProfile, mesh.GetTriangleCount()) << tc.nSegments;
        EXPECT_TRUE(MeshUtils::IsClosed(mesh)) << tc.nSegments;
    }
}

TEST(AppendCapsuleSlab, SlabShapeAndOrientation)
{
    xgm::VFTriangleMesh mesh;
    ASSERT_TRUE(xgm::AppendCapsuleSlab(Vector3f(1, 2, 3), Vector3f(1, 2, 7), 1.0f, 1.0f, 0.5f, 64, mesh));
    // Extruded along world Y, centred on P0's height; d = +z, W = d x Y = -x.
    const Wm4::AxisAlignedBox3f box = Bounds(mesh);
    EXPECT_NEAR(1.75f, box.Min[1], 1e-6f);
    EXPECT_NEAR(2.25f, box.Max[1], 1e-6f);
    // The round ends reach one radius past each end point: 3 - 1 = 2 and 7 + 1 = 8.
    EXPECT_NEAR(2.0f, box.Min[2], 1e-5f);
    EXPECT_NEAR(8.0f, box.Max[2], 1e-5f);
    EXPECT_NEAR(0.0f, box.Min[0], 1e-5f);
    EXPECT_NEAR(2.0f, box.Max[0], 1e-5f);
    // Faces outwards: positive volume close to thickness x (stadium area).
    const double dStadium = 4.0 * 2.0 + Pi;
    // The stadium is a 4 x 2 rectangle plus two half circles of radius 1. With 64 segments the
    // arcs are chords, which takes about 0.0025 off the volume, so the tolerance has to allow for
    // that.
    EXPECT_NEAR(0.5 * dStadium, SignedVolume(mesh), 0.01);

    xgm::VFTriangleMesh untouched;
    // Coincident end points give no direction to extrude along, so the call reports failure and
    // must leave the mesh as it was.
    EXPECT_FALSE(xgm::AppendCapsuleSlab(Vector3f(1, 1, 1), Vector3f(1, 1, 1), 1.0f, 1.0f, 1.0f, 8, untouched));
    EXPECT_EQ(0u, untouched.GetVertexCount());
}

TEST(AppendNodeTube, PostThroughNodes)
{
    std::vector<xgm::StrutPathNode> vNodes(3);
    for (int i = 0; i < 3; ++i) {
        vNodes[i].Frame.SetOrigin(Vector3f(0, 0, static_cast<float>(i)));
        vNodes[i].fRadius = 0.5f;
    }
    xgm::VFTriangleMesh mesh;
    EXPECT_TRUE(xgm::AppendNodeTube(vNodes, 4, mesh));
    // Three rings of 4 vertices and one centre for each cap make 14. The two bands between rings
    // take 8 triangles each and the caps 4 each, 24 in all.
    EXPECT_EQ(4u * 3 + 2, mesh.GetVertexCount());
    EXPECT_EQ(2u * 4 * 2 + 2 * 4, mesh.GetTriangleCount());
    EXPECT_TRUE(MeshUtils::IsClosed(mesh));
    EXPECT_GT(SignedVolume(mesh), 0.0);
    // Four slices are turned by half a step: the square's sides lie along X and Y.
    const Wm4::AxisAlignedBox3f box = Bounds(mesh);
    // Each corner sits at 45 degrees, so its X is the radius times sqrt(0.5), about 0.354, instead
    // of the full 0.5.
    EXPECT_NEAR(0.5f * std::sqrt(0.5f), box.Max[0], 1e-6f);

    xgm::VFTriangleMesh empty;
    // One node spans no length. That counts as success with nothing appended, unlike the
    // coincident slab, which returns false.
    vNodes.resize(1);
    EXPECT_TRUE(xgm::AppendNodeTube(vNodes, 6, empty));
    EXPECT_EQ(0u, empty.GetVertexCount());
}

TEST(TestStrutCollision, AgainstASurfaceOctree)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    measuretest::AddBox(*pSurface->GetMesh(), Vector3f(-1, -1, 4), Vector3f(2, 2, 2));
    const xgm::Frame3f frame;
    // The strut runs up the Z axis straight through the box.
    EXPECT_TRUE(xgm::TestStrutCollision(pSurface, frame, Vector3f(0, 0, 0), 0.2f, Vector3f(0, 0, 10), 0.2f, 0.0f));
    EXPECT_FALSE(xgm::TestStrutCollision(pSurface, frame, Vector3f(5, 0, 0), 0.2f, Vector3f(5, 0, 10), 0.2f, 0.0f));
    // The margin widens the strut until it reaches the box.
    EXPECT_TRUE(xgm::TestStrutCollision(pSurface, frame, Vector3f(2, 0, 0), 0.2f, Vector3f(2, 0, 10), 0.2f, 1.0f));
    // Without a surface there is nothing to hit, so the answer is false and not an error.
    EXPECT_FALSE(xgm::TestStrutCollision(nullptr, frame, Vector3f(0, 0, 0), 0.2f, Vector3f(0, 0, 10), 0.2f, 0.0f));
    // The collision test may share the surface while it runs but must not hold on to it
    // afterwards.
    EXPECT_EQ(1, pSurface.use_count());
}

TEST(SupportGeometry, IsInCone)
{
    const Vector3f apex(0, 0, 0), axis(0, 0, 1);
    // Each rejected point off the apex breaks one limit only. For example, (0, 0, 6) is on the
    // axis and within distance 10 but above height 5. The apex has no direction of its own and
    // behaves as if at 90 degrees to the axis, so only the half-space accepts it.
    struct Case
    {
        const char* name;
        Vector3f q;
        float fHalfAngle, fMaxHeight, fMaxDistance;
        bool bExpected;
    } cases[] = {
        {"inside", {0.5f, 0, 2}, Deg45, 5, 5, true},
        {"outside the angle", {3, 0, 2}, Deg45, 5, 5, false},
        {"behind the apex, close", {0, 0, -0.5f}, Deg45, 5, 5, false},
        {"above the height", {0, 0, 6}, Deg45, 5, 10, false},
        {"beyond the distance", {0, 0, 4}, Deg45, 5, 3, false},
        {"apex, narrow cone", {0, 0, 0}, Deg45, 5, 5, false},
        {"apex, half-space", {0, 0, 0}, static_cast<float>(Pi / 2), 5, 5, true},
    };
    for (const Case& tc : cases) {
        EXPECT_EQ(tc.bExpected, xgm::IsInCone(apex, axis, tc.fHalfAngle, tc.q, tc.fMaxHeight, tc.fMaxDistance))
            << tc.name;
    }
}

TEST(SupportGeometry, ConeDirection)
{
    // The axes are a cyclic permutation of the world axes, so a mix-up of frame and world
    // directions shows in the result.
    xgm::Frame3f frame(Vector3f(0, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 0));
    Vector3f vOut;
    // The cone opens about the frame's Z axis, here world X. At zero tilt the turn angle of 1 has
    // no effect.
    EXPECT_TRUE(VectorsNear(Vector3f(1, 0, 0), xgm::ConeDirection(vOut, frame, 0.0f, 1.0f), 1e-6f));
    const float h = std::sqrt(0.5f);
    xgm::ConeDirection(vOut, frame, Deg45, static_cast<float>(Pi / 2));  // towards the frame's Y
    EXPECT_TRUE(VectorsNear(Vector3f(h, 0, h), vOut, 1e-6f));
}

TEST(SupportGeometry, NodeDistancesAndAngles)
{
    const Vector3f p(0, 0, 0), down(0, 0, -1);
    const std::vector<Vector3f> none;
    // With no nodes the results are the starting values of a minimum or maximum search. A caller
    // must expect FLT_MAX from MinNodeAngle, which is no real angle.
    EXPECT_EQ(0.0f, xgm::MaxNodeDistance(p, none));
    EXPECT_EQ(FLT_MAX, xgm::MinNodeAngle(p, down, none));
    EXPECT_EQ(0.0f, xgm::MaxNodeAngle(p, down, none));
    EXPECT_EQ(1.0f, xgm::MinPerpendicularAlignment(p, down, Vector3f(1, 0, 0), none));

    // Distances from p are 2, sqrt(18) and 4; angles to the downward axis are 0, 45 and 90
    // degrees.
    const std::vector<Vector3f> nodes = {{0, 0, -2}, {3, 0, -3}, {0, 4, 0}};
    EXPECT_FLOAT_EQ(std::sqrt(18.0f), xgm::MaxNodeDistance(p, nodes));
    EXPECT_NEAR(0.0f, xgm::MinNodeAngle(p, down, nodes), 1e-6f);
    EXPECT_NEAR(static_cast<float>(Pi / 2), xgm::MaxNodeAngle(p, down, nodes), 1e-6f);
    // Across the vertical: (3, 0) is aligned with V = x, (0, 4) perpendicular;
    // the node straight below has no horizontal part (zero vector).
    EXPECT_NEAR(0.0f, xgm::MinPerpendicularAlignment(p, down, Vector3f(1, 0, 5), nodes), 1e-6f);
    // The second node points against V and still counts as fully aligned, so the sign of the
    // direction is ignored.
    const std::vector<Vector3f> aligned = {{3, 0, -3}, {-1, 0, 0}};
    EXPECT_NEAR(1.0f, xgm::MinPerpendicularAlignment(p, down, Vector3f(1, 0, 5), aligned), 1e-6f);
}

TEST(SupportGeometry, FindBranchJunction)
{
    const Vector3f up(0, 1, 0);
    // The junction is where 45 degree struts going down from both points meet. For (0, 0) and (2,
    // 1) the drops must add up to 2 and differ by 1, so they are 0.5 and 1.5, which gives (0.5,
    // -0.5). With a height difference of 5 over a width of 2 no such pair of drops exists.
    struct Case
    {
        const char* name;
        Vector3f p0, p1;
        bool bExpected;
        Vector3f junction;
    } cases[] = {
        {"level points", {0, 0, 0}, {2, 0, 0}, true, {1, -1, 0}},
        {"level points, reversed", {2, 0, 0}, {0, 0, 0}, true, {1, -1, 0}},
        {"different heights", {0, 0, 0}, {2, 1, 0}, true, {0.5f, -0.5f, 0}},
        {"depth direction", {0, 0, 0}, {0, 0, 2}, true, {0, -1, 1}},
        {"too steep to meet", {0, 0, 0}, {2, 5, 0}, false, {}},
        {"coincident", {1, 2, 3}, {1, 2, 3}, true, {1, 2, 3}},
        {"straight above", {0, 0, 0}, {0, 3, 0}, false, {}},
    };
    for (const Case& tc : cases) {
        // Starts from a value no case expects, so a call that returns true without writing the
        // point is noticed. After a false result the point is not checked.
        Vector3f vOut(-7, -7, -7);
        EXPECT_EQ(tc.bExpected, xgm::FindBranchJunction(tc.p0, tc.p1, up, Deg45, vOut)) << tc.name;
        if (tc.bExpected) {
            EXPECT_TRUE(VectorsNear(tc.junction, vOut, 1e-5f)) << tc.name;
        }
    }
}

TEST(SupportGeometry, ProjectJunctionBelow)
{
    const Vector3f up(0, 1, 0);
    Vector3f vOut;
    // The junction lies midway in plan and one unit, half the horizontal distance, below the lower
    // point. The lower strut is then at exactly 45 degrees and the one from (2, 2) is steeper.
    EXPECT_TRUE(VectorsNear(Vector3f(1, -1, 0),
                            xgm::ProjectJunctionBelow(vOut, Vector3f(0, 0, 0), Vector3f(2, 2, 0), up, Deg45), 1e-6f));
    // Level points: the midpoint drops by half their distance for 45 degrees.
    xgm::ProjectJunctionBelow(vOut, Vector3f(0, 1, 0), Vector3f(4, 1, 0), up, Deg45);
    EXPECT_TRUE(VectorsNear(Vector3f(2, -1, 0), vOut, 1e-6f));
}

}  // namespace

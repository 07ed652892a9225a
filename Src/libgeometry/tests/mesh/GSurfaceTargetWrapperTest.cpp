/*
 * Checks the spatial query object that a GSurface hands out, using a unit cube whose faces lie at
 * plus and minus 0.5, so expected points and normals can be worked out by hand. The fixture fills
 * the mesh first and then makes the query; the queries work through the surface's octree, which is
 * built on demand. Failed queries have to return false and leave the caller's outputs alone.
 */
#include <gtest/gtest.h>

#include <memory>

#include "VFTriangleMeshEditTestUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/GSurfaceTargetWrapper.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using xgm::GSurface;
using xgm::ISpatialTargetQuery;

// The unit cube centred at the origin, behind its target query.
class GSurfaceTargetWrapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edittest::AddCube(*surface.GetMesh());
        pQuery = surface.MakeTargetQuery();
    }

    // Declared before pQuery, so the fixture releases its query pointer first and destroys the
    // surface afterwards.
    GSurface surface;
    std::shared_ptr<ISpatialTargetQuery> pQuery;
};

TEST_F(GSurfaceTargetWrapperTest, AnswersEveryCapabilityButTheReservedOnes)
{
    EXPECT_TRUE(pQuery->HasNormals());
    EXPECT_TRUE(pQuery->HasInsideTest());
    EXPECT_TRUE(pQuery->HasRayIntersection());
    EXPECT_FALSE(pQuery->HasSignedDistance());
    EXPECT_FALSE(pQuery->HasWindingNumber());
    // The interface can be instantiated on its own; its defaults report no capability and find
    // nothing.
    ISpatialTargetQuery base;
    EXPECT_FALSE(base.HasNormals());
    Wm4::Vector3f v;
    EXPECT_FALSE(base.FindNearestPoint(Wm4::Vector3f(0, 0, 0), v, nullptr, 0.0f));
}

TEST_F(GSurfaceTargetWrapperTest, PrepareBuildsTheOctreeOnce)
{
    // Making the query does not build the octree, and neither does asking for it with GetOctree;
    // Prepare does.
    EXPECT_TRUE(surface.GetOctree().IsEmpty());
    pQuery->Prepare();
    EXPECT_FALSE(surface.GetOctree().IsEmpty());
}

TEST_F(GSurfaceTargetWrapperTest, NearestPointGivesTheTriangleNormalWhenAsked)
{
    // The first query after a rebinding rebuilds the octree.
    surface.UpdateSpatialStructures(false, false, false);
    // The normal starts at (7, 7, 7), so a query that forgot to write it would fail both the Z and
    // the length check.
    Wm4::Vector3f vNearest, vNormal(7, 7, 7);
    // The point lies above the top face, so the nearest point is straight below it at (0.1, 0.2,
    // 0.5), and the normal is that of the top, +Z.
    ASSERT_TRUE(pQuery->FindNearestPoint(Wm4::Vector3f(0.1f, 0.2f, 3.0f), vNearest, &vNormal, 0.0f));
    EXPECT_NEAR(vNearest.Z(), 0.5f, 1e-6f);
    EXPECT_NEAR(vNearest.X(), 0.1f, 1e-6f);
    EXPECT_NEAR(vNormal.Z(), 1.0f, 1e-6f);
    EXPECT_NEAR(vNormal.Length(), 1.0f, 1e-6f);

    Wm4::Vector3f vOnly;
    // A null normal pointer is allowed when only the point is wanted.
    ASSERT_TRUE(pQuery->FindNearestPoint(Wm4::Vector3f(3.0f, 0.1f, 0.2f), vOnly, nullptr, 0.0f));
    EXPECT_NEAR(vOnly.X(), 0.5f, 1e-6f);
}

TEST_F(GSurfaceTargetWrapperTest, RayIntersectionHitsOrLeavesOutputsUntouched)
{
    Wm4::Vector3f vHit, vNormal;
    // The ray enters through the bottom at Z = -0.5 and would leave at 0.5. The nearer hit is
    // expected, with the outward normal, which points against the ray.
    ASSERT_TRUE(pQuery->FindRayIntersection(Wm4::Vector3f(0.1f, 0.1f, -5.0f), Wm4::Vector3f(0, 0, 1), vHit, &vNormal));
    EXPECT_NEAR(vHit.Z(), -0.5f, 1e-6f);
    EXPECT_NEAR(vNormal.Z(), -1.0f, 1e-6f);

    const Wm4::Vector3f vSentinel(9, 9, 9);
    vHit = vSentinel;
    vNormal = vSentinel;
    // At X = Y = 3 the ray runs parallel to Z well outside the cube and meets nothing.
    EXPECT_FALSE(pQuery->FindRayIntersection(Wm4::Vector3f(3, 3, -5), Wm4::Vector3f(0, 0, 1), vHit, &vNormal));
    EXPECT_EQ(vHit, vSentinel);
    EXPECT_EQ(vNormal, vSentinel);
}

TEST_F(GSurfaceTargetWrapperTest, InsideTestVotesWithFourRays)
{
    EXPECT_TRUE(pQuery->IsInside(Wm4::Vector3f(0.1f, -0.05f, 0.2f)));
    EXPECT_FALSE(pQuery->IsInside(Wm4::Vector3f(2.0f, 0.0f, 0.0f)));
}

TEST(GSurfaceTargetWrapperEmptyTest, EmptySurfaceFindsNothing)
{
    GSurface surface;
    std::shared_ptr<ISpatialTargetQuery> pQuery = surface.MakeTargetQuery();
    // A recognisable start value, to show that a failed search does not write to it.
    Wm4::Vector3f vNearest(1, 2, 3);
    EXPECT_FALSE(pQuery->FindNearestPoint(Wm4::Vector3f(0, 0, 0), vNearest, nullptr, 0.0f));
    EXPECT_EQ(vNearest, Wm4::Vector3f(1, 2, 3));
    EXPECT_FALSE(pQuery->IsInside(Wm4::Vector3f(0, 0, 0)));
}

}  // namespace

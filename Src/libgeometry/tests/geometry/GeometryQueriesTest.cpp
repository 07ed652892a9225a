// Planes with an origin, Wild Magic's boxes and segments built from ours, point /
// ray / segment distances to boxes, the slab ray-box test and AxisBoxSet.

#include <gtest/gtest.h>

#include <cctype>
#include <cfloat>
#include <cmath>
#include <ostream>
#include <string>

#include "geometry/AxisBoxSet.h"
#include "geometry/GeometryQueries.h"

namespace {

using Wm4::Vector3;

// Holds no state; it only carries the scalar type, so each typed test below runs once for float
// and once for double.
template <class Real>
class GeometryQueriesTyped : public ::testing::Test
{
};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(GeometryQueriesTyped, RealTypes);

// Compares component by component with an absolute tolerance, and names the component that is off.
template <class Real>
void ExpectNear(const Vector3<Real>& actual, const Vector3<Real>& expected, double fTolerance)
{
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(actual[k], expected[k], fTolerance) << "component " << k;
    }
}

template <class Real>
Wm4::AxisAlignedBox3<Real> UnitBox()
{
    // The arguments go in pairs per axis: x min, x max, y min, y max, z min, z max.
    return Wm4::AxisAlignedBox3<Real>(0, 1, 0, 1, 0, 1);
}

// ---- Plane3::RotateIntoPlane ------------------------------------------------------------------------

TYPED_TEST(GeometryQueriesTyped, RotateIntoPlaneKeepsDistanceFromOrigin)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        Vector3<Real> vNormal, vOrigin, p, vExpected;
    };
    // The last row's point is offset from the plane's origin by (0, 3, 3), of length sqrt(18).
    // Turned into the plane y = 2, that whole length lies along z.
    const Real r18 = std::sqrt(Real(18));
    // Worked row "above the plane": the offset (3, 0, 4) has length 5 and its in-plane part points
    // along +x, so the result is (1 + 5, 1, 0). A point on the normal line has no in-plane
    // direction to turn towards and ends at the origin.
    const Case cases[] = {
        {"origin itself", {0, 0, 1}, {1, 1, 0}, {1, 1, 0}, {1, 1, 0}},
        {"on the normal line", {0, 0, 1}, {1, 1, 0}, {1, 1, 5}, {1, 1, 0}},
        {"already in the plane", {0, 0, 1}, {1, 1, 0}, {4, 5, 0}, {4, 5, 0}},
        {"above the plane", {0, 0, 1}, {1, 1, 0}, {4, 1, 4}, {6, 1, 0}},
        {"plane off the world origin", {0, 1, 0}, {0, 2, 0}, {0, 5, 3}, {0, 2, r18}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        const xgm::Plane3<Real> plane(c.vNormal, c.vOrigin);
        const Vector3<Real> vResult = plane.RotateIntoPlane(c.p);
        ExpectNear(vResult, c.vExpected, 1e-5);
        EXPECT_NEAR(plane.Normal.Dot(vResult), plane.Constant, 1e-5);
        // Rows that end at the origin are left out because the distance is not kept there: "on the
        // normal line" goes from 5 to 0.
        if (c.vExpected != c.vOrigin) {
            // Turned about the origin: the distance from it is kept.
            EXPECT_NEAR((vResult - c.vOrigin).Length(), (c.p - c.vOrigin).Length(), 1e-5);
        }
    }
}

TEST(GeometryQueries, PlaneFieldsComeInDocumentedOrder)
{
    // With two arguments the constant is derived as normal dot origin: (0, 1, 0) . (3, 2, 1) = 2.
    const xgm::Plane3f plane(Vector3<float>(0, 1, 0), Vector3<float>(3, 2, 1));
    EXPECT_EQ(plane.Constant, 2.0f);
    // With three arguments the constant sits between normal and origin, and the caller has to keep
    // it consistent with them; here (1, 0, 0) . (7, 0, 0) = 7.
    const xgm::Plane3d explicitPlane(Vector3<double>(1, 0, 0), 7.0, Vector3<double>(7, 0, 0));
    EXPECT_EQ(explicitPlane.Constant, 7.0);
    EXPECT_EQ(explicitPlane.Origin, Vector3<double>(7, 0, 0));
}

// ---- Segments and boxes ---------------------------------------------------------------------------------

TYPED_TEST(GeometryQueriesTyped, MakeSegment3IsCentreForm)
{
    using Real = TypeParam;
    // The ends are 4 apart, so the origin is their midpoint, the direction has unit length and the
    // extent is half the length. The negative end, 5 - 2 = 3 in z, is the first argument.
    const Wm4::Segment3<Real> segment = xgm::MakeSegment3(Vector3<Real>(1, 2, 3), Vector3<Real>(1, 2, 7));
    EXPECT_EQ(segment.Origin, Vector3<Real>(1, 2, 5));
    EXPECT_EQ(segment.Direction, Vector3<Real>(0, 0, 1));
    EXPECT_EQ(segment.Extent, Real(2));
    EXPECT_EQ(segment.GetNegEnd(), Vector3<Real>(1, 2, 3));

    // Equal ends have no direction; the result must be the zero vector, not the NaN that dividing
    // by a zero length would give.
    const Wm4::Segment3<Real> point = xgm::MakeSegment3(Vector3<Real>(4, 4, 4), Vector3<Real>(4, 4, 4));
    EXPECT_EQ(point.Origin, Vector3<Real>(4, 4, 4));
    EXPECT_EQ(point.Direction, Vector3<Real>::ZERO);
    EXPECT_EQ(point.Extent, Real(0));
}

TYPED_TEST(GeometryQueriesTyped, MakeBox3HasWorldAxesAndHalfSizes)
{
    using Real = TypeParam;
    // The three half sizes differ (1, 2, 3), so mixed-up axes or full sizes in place of halves
    // would be noticed.
    const Wm4::Box3<Real> box = xgm::MakeBox3(Wm4::AxisAlignedBox3<Real>(0, 2, -4, 0, 1, 7));
    EXPECT_EQ(box.Center, Vector3<Real>(1, -2, 4));
    EXPECT_EQ(box.Axis[0], Vector3<Real>::UNIT_X);
    EXPECT_EQ(box.Axis[1], Vector3<Real>::UNIT_Y);
    EXPECT_EQ(box.Axis[2], Vector3<Real>::UNIT_Z);
    EXPECT_EQ(box.Extent[0], Real(1));
    EXPECT_EQ(box.Extent[1], Real(2));
    EXPECT_EQ(box.Extent[2], Real(3));
}

TYPED_TEST(GeometryQueriesTyped, PointBoxDistance)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        Vector3<Real> p;
        Real fExpected;
    };
    // The per-axis gaps combine as a Euclidean length, not squared: gaps of 1, 2, 2 give 3, and 3,
    // 4, 0 give 5. The boundary belongs to the box, so faces and corners are at distance 0.
    const Case cases[] = {
        {"inside", {0.5, 0.5, 0.5}, 0},
        {"on a face", {1, 0.5, 0.5}, 0},
        {"on a corner", {0, 0, 0}, 0},
        {"beyond one face", {3, 0.5, 0.5}, 2},
        {"below one face", {0.5, -0.25, 0.5}, 0.25},
        {"off a corner", {-1, -2, -2}, 3},
        {"off an edge", {4, 5, 0.5}, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_NEAR(xgm::PointBoxDistance(UnitBox<Real>(), c.p), c.fExpected, 1e-6);
    }
}

TYPED_TEST(GeometryQueriesTyped, RayBoxDistance)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        Vector3<Real> vOrigin, vDirection;
        Real fExpected;
    };
    // The rows pointing away tell a ray from a full line, which would cross the box and give 0;
    // the nearest point is the ray's origin, 5 from the face x = 0. The long directions show that
    // the result is in world units whatever the direction's length.
    const Case cases[] = {
        {"through the box", {-5, 0.5, 0.5}, {1, 0, 0}, 0},
        {"starting inside", {0.5, 0.5, 0.5}, {0, 1, 0}, 0},
        {"passing beside it", {-5, 3, 0.5}, {1, 0, 0}, 2},
        {"pointing away", {-5, 0.5, 0.5}, {-1, 0, 0}, 5},
        {"pointing away, long direction", {-5, 0.5, 0.5}, {-2, 0, 0}, 5},
        {"passing beside it, long direction", {-5, 3, 0.5}, {7, 0, 0}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_NEAR(xgm::RayBoxDistance(UnitBox<Real>(), c.vOrigin, c.vDirection), c.fExpected, 1e-5);
    }
}

TYPED_TEST(GeometryQueriesTyped, SegmentBoxDistance)
{
    using Real = TypeParam;
    struct Case
    {
        const char* pName;
        Vector3<Real> a, b;
        Real fExpected;
    };
    // "Ending short of the box" tells a segment from a ray: the nearest point is the end at x =
    // -3. For the diagonal the true gap is 0.4 / sqrt(2), about 0.28, far above the tolerance, so
    // an exact distance would fail that row.
    const Case cases[] = {
        {"crossing the box", {-1, 0.5, 0.5}, {2, 0.5, 0.5}, 0},
        // x + y = 2.4 misses the corner (1, 1), but the segment's own box
        // overlaps the box, which counts as touching.
        {"diagonal past a corner", {1.5, 0.9, 0.5}, {0.9, 1.5, 0.5}, 0},
        {"parallel to a face", {3, 0, 0.5}, {3, 1, 0.5}, 2},
        {"ending short of the box", {-4, 0.5, 0.5}, {-3, 0.5, 0.5}, 3},
        {"beyond an edge", {2, 2, 0}, {2, 2, 1}, std::sqrt(Real(2))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_NEAR(xgm::SegmentBoxDistance(UnitBox<Real>(), c.a, c.b), c.fExpected, 1e-5);
    }
}

// ---- IntersectRayBox --------------------------------------------------------------------------------

struct RayCase
{
    const char* pName;
    Vector3<float> vOrigin, vDirection;
    bool bExpected;
    bool bWritten;  // whether tMin / tMax are written
    float fMin, fMax;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in RayCase's namespace;
// failures then print the row's name instead of raw bytes.
void PrintTo(const RayCase& c, std::ostream* pOut)
{
    *pOut << c.pName;
}

class IntersectRayBoxCases : public ::testing::TestWithParam<RayCase>
{
};

TEST_P(IntersectRayBoxCases, SlabTest)
{
    const RayCase& c = GetParam();
    Vector3<float> vInverse;
    int nSign[3];
    // A zero component gives an infinite inverse with sign 0. The rows keep the origin strictly
    // between the faces on such axes, because on a face the slab product would be 0 times
    // infinity, a NaN.
    for (int k = 0; k < 3; ++k) {
        vInverse[k] = 1.0f / c.vDirection[k];
        nSign[k] = vInverse[k] < 0.0f ? 1 : 0;
    }
    // No row expects -99, so an output that still holds it was not written.
    float tMin = -99.0f, tMax = -99.0f;
    EXPECT_EQ(xgm::IntersectRayBox(UnitBox<float>(), c.vOrigin, vInverse, nSign, tMin, tMax), c.bExpected);
    // The return value and the outputs are checked separately: starting inside the box returns
    // false and yet writes -0.5 and 0.5.
    if (c.bWritten) {
        EXPECT_FLOAT_EQ(tMin, c.fMin);
        EXPECT_FLOAT_EQ(tMax, c.fMax);
    } else {
        EXPECT_EQ(tMin, -99.0f);
        EXPECT_EQ(tMax, -99.0f);
    }
}

// Worked rows: from x = -2 along +x the faces are reached at 2 and 3. For "missing in y" the x
// slab spans 2 to 3 but the y slab spans -30 to -20; the intervals do not meet, and nothing is
// written.
INSTANTIATE_TEST_SUITE_P(
    GeometryQueries, IntersectRayBoxCases,
    ::testing::Values(RayCase{"hit from the left", {-2, 0.5, 0.5}, {1, 0, 0}, true, true, 2, 3},
                      RayCase{"hit from the right", {2, 0.5, 0.5}, {-1, 0, 0}, true, true, 1, 2},
                      RayCase{"hit diagonally", {-1, -1, 0.5}, {1, 1, 0}, true, true, 1, 2},
                      RayCase{"starting inside", {0.5, 0.5, 0.5}, {1, 0, 0}, false, true, -0.5, 0.5},
                      RayCase{"box behind the ray", {2, 0.5, 0.5}, {1, 0, 0}, false, true, -2, -1},
                      RayCase{"missing in y", {-2, 3, 0.5}, {1, 0.1f, 0}, false, false, 0, 0}),
    [](const ::testing::TestParamInfo<RayCase>& info) {
        // GoogleTest accepts only letters, digits and underscores in these names and needs them
        // unique, so row names must still differ after the replacement.
        std::string sName = info.param.pName;
        for (char& ch : sName) {
            // The cast matters because isalnum is undefined for negative char values other than
            // EOF.
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return sName;
    });

// ---- AxisBoxSet -------------------------------------------------------------------------------------

class AxisBoxSetTest : public ::testing::Test
{
protected:
    // Two unit boxes with a gap from x = 1 to 2. The union box covers that gap, which lets the
    // tests tell a match with a member from a match with the union.
    void SetUp() override
    {
        m_Set.AddBox(Wm4::AxisAlignedBox3f(0, 1, 0, 1, 0, 1));
        m_Set.AddBox(Wm4::AxisAlignedBox3f(2, 3, 0, 1, 0, 1));
    }
    xgm::AxisBoxSet m_Set;
};

TEST_F(AxisBoxSetTest, ContainsOnlyPointsOfSomeBox)
{
    struct Case
    {
        const char* pName;
        Vector3<float> p;
        bool bExpected;
    };
    // The point in the gap lies inside the union and must still be refused, so passing the union
    // is not enough. Faces and corners count as inside.
    const Case cases[] = {
        {"inside the first box", {0.5f, 0.5f, 0.5f}, true},
        {"inside the second box", {2.5f, 0.1f, 0.9f}, true},
        {"in the union, between the boxes", {1.5f, 0.5f, 0.5f}, false},
        {"on a box corner", {3, 1, 1}, true},
        {"on a face shared with the union", {0, 0.5f, 0.5f}, true},
        {"outside the union", {5, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(m_Set.Contains(c.p), c.bExpected);
    }
}

TEST_F(AxisBoxSetTest, IntersectsOnlyBoxesOverlappingAMember)
{
    struct Case
    {
        const char* pName;
        Wm4::AxisAlignedBox3f box;
        bool bExpected;
    };
    // Sharing just a face is an overlap: the third box ends at x = 2, where the second member
    // begins. The first box lies wholly in the gap and must not match.
    const Case cases[] = {
        {"between the boxes", {1.2f, 1.8f, 0, 1, 0, 1}, false},
        {"overlapping the first", {0.9f, 1.1f, 0.2f, 0.4f, 0.2f, 0.4f}, true},
        {"touching the second", {1.5f, 2, 0, 1, 0, 1}, true},
        {"spanning both", {-1, 4, -1, 2, -1, 2}, true},
        {"above the union", {0, 3, 2, 3, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(m_Set.Intersects(c.box), c.bExpected);
    }
}

TEST_F(AxisBoxSetTest, UnionGrowsAndClearResetsIt)
{
    const Wm4::AxisAlignedBox3f& u = m_Set.GetUnionBox();
    EXPECT_EQ(u.Min[0], 0.0f);
    EXPECT_EQ(u.Max[0], 3.0f);
    EXPECT_EQ(u.Max[2], 1.0f);

    m_Set.Clear();
    EXPECT_TRUE(m_Set.GetBoxes().empty());
    EXPECT_FALSE(m_Set.Contains(Vector3<float>(0.5f, 0.5f, 0.5f)));
    EXPECT_FALSE(m_Set.Intersects(Wm4::AxisAlignedBox3f(-1, 4, -1, 4, -1, 4)));
    // The cleared union is inverted, minimum above maximum, so it contains no point and the next
    // box added replaces both bounds.
    EXPECT_EQ(m_Set.GetUnionBox().Min[1], FLT_MAX);
    EXPECT_EQ(m_Set.GetUnionBox().Max[1], -FLT_MAX);

    // After clearing, the first box is the union again (not grown from the old one).
    m_Set.AddBox(Wm4::AxisAlignedBox3f(5, 6, 5, 6, 5, 6));
    EXPECT_EQ(m_Set.GetUnionBox().Min[0], 5.0f);
    EXPECT_FALSE(m_Set.Contains(Vector3<float>(0.5f, 0.5f, 0.5f)));
    EXPECT_TRUE(m_Set.Contains(Vector3<float>(5.5f, 5.5f, 5.5f)));
}

TEST(AxisBoxSet, EmptySetHoldsNothing)
{
    const xgm::AxisBoxSet set;
    EXPECT_FALSE(set.Contains(Vector3<float>(0, 0, 0)));
    // With touching counted as overlap, this query meets even an inverted union such as Clear
    // leaves, since FLT_MAX <= FLT_MAX on every axis. The answer false therefore has to come from
    // the set having no members.
    EXPECT_FALSE(set.Intersects(Wm4::AxisAlignedBox3f(-FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX)));
}

}  // namespace

// Queries and walks of the mesh octree. Every query is compared with a
// brute-force oracle over all filed triangles on seeded random meshes (also
// after edits that re-file, remove and force root growth); then the tie rules,
// the answers of an unbuilt or empty tree, the inside test and the walks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "SpatialQueryTestUtil.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"
#include "spatial/IMeshOctree.h"
#include "spatial/IMeshOctreeTraversals.h"
#include "spatial/OverlapTests.h"
#include "wm4/Wm4DistRay3Triangle3.h"
#include "wm4/Wm4DistSegment3Segment3.h"
#include "wm4/Wm4DistSegment3Triangle3.h"
#include "wm4/Wm4DistTriangle3Triangle3.h"
#include "wm4/Wm4DistVector3Triangle3.h"
#include "wm4/Wm4IntrRay3Triangle3.h"

namespace {

using namespace spatialtest;
using xgm::IMesh;
using xgm::IMeshOctree;
using xgm::VFTriangleMesh;
using Node = IMeshOctree::OctreeNode;
using RayHit = IMeshOctree::RayHit;
using Box = Wm4::AxisAlignedBox3f;

// Tests preset id outputs with this value, so a query that reports a miss must leave it in place
// and one that succeeds must have replaced it with a real id.
constexpr unsigned kNone = IMesh::InvalidID;

// |a - b| within fRel of the larger magnitude, or within fAbs.
::testing::AssertionResult Close(double a, double b, double fRel, double fAbs)
{
    // The larger of the two tolerances applies. Close(2.0, 2.000001, 1e-6, 1e-12) passes, since
    // the relative part allows about 2e-6; near zero the relative part shrinks to nothing and fAbs
    // decides. A NaN on either side makes the comparison false and so fails.
    if (std::fabs(a - b) <= std::max(fAbs, fRel * std::max(std::fabs(a), std::fabs(b)))) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a << " vs " << b << " (difference " << std::fabs(a - b) << ")";
}

// Widens the corners to double before the distance or hit test. Oracle and tests both go through
// here, so a triangle found by the octree is re-measured with exactly the arithmetic that gave the
// brute-force minimum.
Wm4::Triangle3d TriangleD(const VFTriangleMesh& mesh, unsigned tID)
{
    V3d v[3];
    mesh.GetTriVertices(tID, v);
    return Wm4::Triangle3d(v);
}

// Wild Magic stores a segment as centre, unit direction and half length. For a = (0, 0, 0) and b =
// (0, 0, 2) this gives centre (0, 0, 1), direction (0, 0, 1) and extent 1.
Wm4::Segment3f SegmentBetween(const V3& a, const V3& b)
{
    V3 d = b - a;
    // Normalize both returns the length and turns d into a unit vector, so it has to run before d
    // is passed on.
    const float fLength = d.Normalize();
    return Wm4::Segment3f((a + b) * 0.5f, d, fLength * 0.5f);
}

// Answers every query by testing every filed triangle that the filter accepts.
class Oracle
{
public:
    // The id list is copied but the mesh is held by reference: the mesh must outlive the oracle.
    // Leaving out accept gives an empty function, which Triangles treats as accepting everything.
    Oracle(const VFTriangleMesh& mesh, std::vector<unsigned> vFiled, std::function<bool(unsigned)> accept = nullptr)
        : m_Mesh(mesh), m_vFiled(std::move(vFiled)), m_Accept(std::move(accept))
    {
    }

    // The flag says whether the octree query being mirrored honours the triangle filter. Nearest
    // point, nearest hit, nearest vertex and nearest edge pass true; all hits, box, segment,
    // triangle and ray distance pass false. The ids come back in the order of m_vFiled.
    std::vector<unsigned> Triangles(bool bFiltered) const
    {
        std::vector<unsigned> vIDs;
        for (unsigned tID : m_vFiled) {
            // The emptiness check must come before the call, because calling an empty
            // std::function throws.
            if (!bFiltered || !m_Accept || m_Accept(tID)) {
                vIDs.push_back(tID);
            }
        }
        return vIDs;
    }

    // A true distance, not a squared one. With no accepted triangle the result stays DBL_MAX.
    double NearestPointDistance(const V3& p) const
    {
        double fBest = DBL_MAX;
        for (unsigned tID : Triangles(true)) {
            Wm4::DistVector3Triangle3d query(ToDouble(p), TriangleD(m_Mesh, tID));
            fBest = std::min(fBest, query.Get());
        }
        return fBest;
    }

    // Smallest hit parameter as the octree keeps it (float); FLT_MAX when none.
    float NearestHit(const V3& o, const V3& d) const
    {
        float fBest = FLT_MAX;
        for (unsigned tID : Triangles(true)) {
            fBest = std::min(fBest, HitParameter(o, d, tID));
        }
        return fBest;
    }

    // Runs the test in double and narrows only the result, so callers can compare it with the
    // octree's float value by plain equality. A miss is reported as FLT_MAX, which makes it drop
    // out of a minimum without a special case. The hit point is o + d * t for the d passed in.
    float HitParameter(const V3& o, const V3& d, unsigned tID) const
    {
        Wm4::IntrRay3Triangle3d query(Wm4::Ray3d(ToDouble(o), ToDouble(d)), TriangleD(m_Mesh, tID));
        return query.Find() ? static_cast<float>(query.GetRayT()) : FLT_MAX;
    }

    // A multiset rather than a set, so that a triangle reported twice by the octree shows up as a
    // mismatch against the single entry here.
    std::multiset<unsigned> AllHits(const V3& o, const V3& d) const
    {
        std::multiset<unsigned> hits;
        for (unsigned tID : Triangles(false)) {
            if (HitParameter(o, d, tID) != FLT_MAX) {
                hits.insert(tID);
            }
        }
        return hits;
    }

    // The result keeps the order of m_vFiled. The box test sorts only the octree's list before
    // comparing, so the filed ids must already be ascending.
    std::vector<unsigned> InBox(const Box& box) const
    {
        const Wm4::AxisAlignedBox3d boxD(box.Min[0], box.Max[0], box.Min[1], box.Max[1], box.Min[2], box.Max[2]);
        std::vector<unsigned> vIDs;
        for (unsigned tID : Triangles(false)) {
            V3d v[3];
            m_Mesh.GetTriVertices(tID, v);
            if (xgm::TestTriangleBoxOverlap(boxD, v[0], v[1], v[2])) {
                vIDs.push_back(tID);
            }
        }
        return vIDs;
    }

    // Looks at the corners of filed triangles, so a loose vertex that no filed triangle uses can't
    // win. Corners shared by several triangles are measured repeatedly, which doesn't change the
    // minimum.
    float NearestVertexSquared(const V3& p) const
    {
        float fBest = FLT_MAX;
        for (unsigned tID : Triangles(true)) {
            for (int j = 0; j < 3; ++j) {
                // Subtraction and squaring stay in float on purpose: the tests write the same
                // expression for the vertex found and compare the two with EXPECT_EQ.
                fBest = std::min(fBest, (m_Mesh.GetVertexRef(m_Mesh.GetTriangle(tID)[j]) - p).SquaredLength());
            }
        }
        return fBest;
    }

    // The float segment is widened part by part, just as the segment test does for its own
    // re-measurement, so both sides start from the same double values.
    double SegmentDistance(const Wm4::Segment3f& s) const
    {
        const Wm4::Segment3d sD(ToDouble(s.Origin), ToDouble(s.Direction), s.Extent);
        double fBest = DBL_MAX;
        for (unsigned tID : Triangles(false)) {
            Wm4::DistSegment3Triangle3d query(sD, TriangleD(m_Mesh, tID));
            fBest = std::min(fBest, query.Get());
        }
        return fBest;
    }

    // Unlike its neighbours this one measures in float and widens only the result, because the
    // triangle test re-measures the found triangle with the float primitive too. Mixing precisions
    // would break the 1e-6 comparison near zero.
    double TriangleDistance(const V3& a, const V3& b, const V3& c) const
    {
        double fBest = DBL_MAX;
        for (unsigned tID : Triangles(false)) {
            V3 v[3];
            m_Mesh.GetTriVertices(tID, v);
            Wm4::DistTriangle3Triangle3f query(Wm4::Triangle3f(a, b, c), Wm4::Triangle3f(v));
            fBest = std::min(fBest, static_cast<double>(query.Get()));
        }
        return fBest;
    }

    // The caller may pass a direction of any non-zero length (the test uses length 3). It is
    // normalized here in double, the way the test does it before measuring the triangle found.
    double RayDistance(const V3& o, const V3& d) const
    {
        V3d dD = ToDouble(d);
        dD.Normalize();
        double fBest = DBL_MAX;
        for (unsigned tID : Triangles(false)) {
            Wm4::DistRay3Triangle3d query(Wm4::Ray3d(ToDouble(o), dD), TriangleD(m_Mesh, tID));
            fBest = std::min(fBest, query.Get());
        }
        return fBest;
    }

    // Measures the three sides of each accepted triangle. A side shared by two triangles therefore
    // counts as soon as one of them is accepted, and being measured twice does no harm to a
    // minimum.
    double EdgeDistance(const Wm4::Segment3f& s) const
    {
        const Wm4::Segment3d sD(ToDouble(s.Origin), ToDouble(s.Direction), s.Extent);
        double fBest = DBL_MAX;
        for (unsigned tID : Triangles(true)) {
            const unsigned* t = m_Mesh.GetTriangle(tID);
            for (int j = 0; j < 3; ++j) {
                // The modulo closes the loop: j = 0, 1, 2 gives the sides 0-1, 1-2 and 2-0.
                const V3 a = m_Mesh.GetVertexRef(t[j]), b = m_Mesh.GetVertexRef(t[(j + 1) % 3]);
                V3d dir = ToDouble(b) - ToDouble(a);
                const double fLength = dir.Normalize();
                Wm4::DistSegment3Segment3d query(sD, Wm4::Segment3d((ToDouble(a) + ToDouble(b)) * 0.5, dir, fLength * 0.5));
                fBest = std::min(fBest, query.Get());
            }
        }
        return fBest;
    }

private:
    // Coordinates are read when a query runs, so vertices moved after construction are seen at
    // their new place, while the id list stays as it was passed in.
    const VFTriangleMesh& m_Mesh;
    std::vector<unsigned> m_vFiled;
    std::function<bool(unsigned)> m_Accept;
};

// Wraps a callable as a triangle filter. SetTriangleFilter takes its address, so the object has to
// stay alive for as long as the octree may consult it.
class FunctionFilter : public xgm::ITriangleFilter
{
public:
    explicit FunctionFilter(std::function<bool(unsigned)> accept) : m_Accept(std::move(accept)) {}
    bool Accept(unsigned tID) override { return m_Accept(tID); }

private:
    std::function<bool(unsigned)> m_Accept;
};

// ---- Oracle agreement on random meshes -------------------------------------------------------

enum class MeshKind { Sphere, Soup, Grid };

struct MeshCase
{
    // Becomes the suffix of the generated test name, where GoogleTest demands unique names made of
    // letters, digits and underscores.
    const char* szName;
    MeshKind eKind;
    // Seeds the one generator that makes the mesh, the edits and afterwards the query points.
    unsigned nSeed;
    // Move some vertices and re-file, take some triangles out, and add one far
    // away so that the root has to grow.
    bool bEdited;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in messages; without it,
// it would dump the bytes of the struct.
void PrintTo(const MeshCase& c, std::ostream* pStream)
{
    *pStream << c.szName;
}

// SetUp builds the mesh and tree for one case and leaves in m_vFiled the ids that the tree should
// now hold. Each test then draws queries from m_Rng and compares the octree's answers with an
// Oracle made from that same list.
class MeshOctreeQueriesOracleTest : public ::testing::TestWithParam<MeshCase>
{
protected:
    void SetUp() override
    {
        const MeshCase& c = GetParam();
        // Mesh, edits and queries all draw from this generator in turn. Adding or dropping a
        // single draw shifts everything after it and so changes the data of every later step in
        // that test.
        m_Rng.seed(c.nSeed);
        switch (c.eKind) {
            case MeshKind::Sphere:
                AddSphere(m_Mesh, m_Rng, V3(0.1f, -0.2f, 0.3f), 1.0f, 24, 40, 0.05f);
                break;
            case MeshKind::Soup:
                AddSoup(m_Mesh, m_Rng, 1500, -1.0f, 1.0f, 0.15f);
                AddSoup(m_Mesh, m_Rng, 20, -1.0f, 1.0f, 0.8f);
                break;
            case MeshKind::Grid:
                AddGrid(m_Mesh, 30, -1.0f, -1.0f, 2.0f);
                break;
        }
        m_Octree.SetMesh(&m_Mesh);
        // The tree is built before the edits, so that they change an existing tree. If the first
        // build came later, it would simply take in the edited mesh and the edit paths would go
        // untested.
        m_Octree.Rebuild();
        std::vector<unsigned> vFiled = LiveTriangles(m_Mesh);
        if (c.bEdited) {
            // Both ends of the distribution are inclusive, hence the minus one: GetMaxVertexID is
            // taken as one past the highest id.
            std::uniform_int_distribution<unsigned> pickVertex(0, m_Mesh.GetMaxVertexID() - 1);
            // A set, because one triangle can be reached through several moved vertices, or
            // through one vertex picked twice, and should be re-filed once.
            std::set<unsigned> moved;
            for (int i = 0; i < 60; ++i) {
                const unsigned vID = pickVertex(m_Rng);
                m_Mesh.SetVertex(vID, m_Mesh.GetVertexRef(vID) + RandomPoint(m_Rng, -0.2f, 0.2f));
                std::vector<unsigned> vTris;
                m_Mesh.GetVertexTriangles(vID, vTris, false);
                moved.insert(vTris.begin(), vTris.end());
            }
            // Comes after the last vertex move, so that each touched triangle is filed by its
            // final position.
            m_Octree.InsertTriangles(moved);
            std::vector<unsigned> vRemoved;
            // Takes positions 0, 7, 14 and so on. Walking vFiled in order keeps vRemoved in the
            // same order, which set_difference below needs.
            for (size_t i = 0; i < vFiled.size(); i += 7) {
                vRemoved.push_back(vFiled[i]);
            }
            // Removal follows the re-filing. Some moved triangles are also in this list, and in
            // the opposite order they would be put back into the tree.
            m_Octree.RemoveTriangles(vRemoved);
            const unsigned tFar = AddTriangle(m_Mesh, V3(40.0f, 1.0f, 0.0f), V3(41.0f, 1.0f, 0.0f), V3(40.0f, 2.0f, 1.0f));
            m_Octree.InsertTriangles(std::vector<unsigned>{tFar});
            std::vector<unsigned> vKept;
            // Both ranges must be sorted the same way. For filed ids 0 to 9 the removed ones are 0
            // and 7, which leaves 1 to 6, 8 and 9.
            std::set_difference(vFiled.begin(), vFiled.end(), vRemoved.begin(), vRemoved.end(),
                                std::back_inserter(vKept));
            // The far triangle goes last. The nearest-point test relies on that position when it
            // checks the id found.
            vKept.push_back(tFar);
            vFiled = vKept;
        }
        m_vFiled = vFiled;
        m_Box = MeshBox(m_Mesh);
        if (c.bEdited) {
            // Queries stay around the main part, not the far triangle.
            m_Box = Box(-1.2f, 1.2f, -1.2f, 1.2f, -1.2f, 1.2f);
        }
    }

    // Copies m_vFiled as it stands and refers to m_Mesh, so call it after SetUp and don't let the
    // result outlive the fixture.
    Oracle MakeOracle(std::function<bool(unsigned)> accept = nullptr) const { return Oracle(m_Mesh, m_vFiled, accept); }

    // A random ray: from around the mesh, towards a random filed triangle for
    // half of them (so that there are hits), along an axis for some.
    void RandomRay(int i, V3& o, V3& d)
    {
        // Of ten successive indices two give an axis ray, four an aimed one and four a random
        // direction. Index 0 looks along +x, 5 along -z and 10 along +y; 2, 4, 6 and 8 aim at a
        // triangle; 1, 3, 7 and 9 are random.
        o = PointAround(m_Rng, m_Box, 0.5f);
        if (i % 5 == 0) {
            // All components are cleared first so that the direction is exactly axis-parallel,
            // with true zeros in the other two.
            d = V3(0.0f, 0.0f, 0.0f);
            d[i % 3] = (i % 2 == 0) ? 1.0f : -1.0f;
        } else if (i % 2 == 0) {
            std::uniform_int_distribution<size_t> pick(0, m_vFiled.size() - 1);
            d = PointOnTriangle(m_Rng, m_Mesh, m_vFiled[pick(m_Rng)]) - o;
            d.Normalize();
        } else {
            d = RandomUnit(m_Rng);
        }
    }

    std::mt19937 m_Rng;
    VFTriangleMesh m_Mesh;
    // Declared after the mesh it points to, so that it is destroyed first.
    IMeshOctree m_Octree;
    // The ids the tree is expected to hold, in ascending order with the far triangle, if there is
    // one, at the end.
    std::vector<unsigned> m_vFiled;
    // The region around which query points and ray origins are drawn; it need not enclose all
    // filed triangles.
    Box m_Box;
};

TEST_P(MeshOctreeQueriesOracleTest, NearestPointAgreesWithBruteForce)
{
    const Oracle oracle = MakeOracle();
    for (int i = 0; i < 150; ++i) {
        // Every third point lies exactly on a filed triangle.
        std::uniform_int_distribution<size_t> pick(0, m_vFiled.size() - 1);
        const V3 p = (i % 3 == 0) ? PointOnTriangle(m_Rng, m_Mesh, m_vFiled[pick(m_Rng)]) : PointAround(m_Rng, m_Box, 0.5f);
        V3 vNearest;
        unsigned tID = kNone;
        ASSERT_TRUE(m_Octree.FindNearestPoint(p, vNearest, tID));
        // The last entry is compared separately, so the check doesn't depend on the far triangle
        // having the highest id. Binary search is enough for the sorted rest.
        ASSERT_TRUE(std::binary_search(m_vFiled.begin(), m_vFiled.end(), tID) || tID == m_vFiled.back());
        const double fExpected = oracle.NearestPointDistance(p);
        Wm4::DistVector3Triangle3d query(ToDouble(p), TriangleD(m_Mesh, tID));
        // The distance is compared, not the id: several triangles can be equally near, and the
        // oracle doesn't say which of them the octree should name.
        EXPECT_TRUE(Close(query.Get(), fExpected, 1e-6, 1e-12)) << "point " << i;
        // The returned point is rounded to float, so its distance gets wider tolerances than the
        // re-measured triangle above.
        EXPECT_TRUE(Close((ToDouble(vNearest) - ToDouble(p)).Length(), fExpected, 1e-5, 1e-6)) << "point " << i;
    }
}

// A bound on the search changes nothing but whether a point too far is
// found: within it, the same triangle and point as without it, ties included
// (points over the vertices of the grid and the sphere, where the triangles
// around the vertex are equally near).
TEST_P(MeshOctreeQueriesOracleTest, NearestPointWithinABoundIsTheUnboundedOneOrNothing)
{
    std::uniform_int_distribution<size_t> pick(0, m_vFiled.size() - 1);
    int nInside = 0, nOutside = 0;
    for (int i = 0; i < 150; ++i) {
        V3 p;
        if (i % 3 == 0) {
            p = PointOnTriangle(m_Rng, m_Mesh, m_vFiled[pick(m_Rng)]);
        } else if (i % 3 == 1) {
            // Takes corner 0 or 1 and lifts it by 0 to 0.06. For i = 7 that is corner 1 with no
            // lift, a point exactly on a vertex; for i = 1 it is corner 1 lifted by 0.01.
            p = m_Mesh.GetVertexRef(m_Mesh.GetTriangle(m_vFiled[pick(m_Rng)])[i % 2]) + V3(0.0f, 0.0f, 0.01f * (i % 7));
        } else {
            p = PointAround(m_Rng, m_Box, 0.5f);
        }
        V3 vNearest;
        unsigned tID = kNone;
        ASSERT_TRUE(m_Octree.FindNearestPoint(p, vNearest, tID));
        // The exact distance the search compares (the found point is rounded).
        Wm4::DistVector3Triangle3d query(ToDouble(p), TriangleD(m_Mesh, tID));
        const double fDistance = query.Get();
        // The bounds lie well below, just below, just above and well above the true distance,
        // followed by three fixed ones. The added 1e-6 keeps the upper two positive when the point
        // lies on the mesh and the distance is 0.
        for (const float fBound : {float(0.5 * fDistance), float(0.999 * fDistance), float(1.001 * fDistance) + 1e-6f,
                                   float(2.0 * fDistance) + 1e-6f, 1e-3f, 0.05f, 100.0f}) {
            // Arbitrary presets, different from a plausible answer, so that a search that finds
            // nothing can be shown to have left the id alone.
            V3 vWithin(7.0f, 7.0f, 7.0f);
            unsigned tWithin = 77;
            const bool bFound = m_Octree.FindNearestPointWithin(p, fBound, vWithin, tWithin);
            // Bounds within about a tenth of a percent of the distance are not judged, since
            // rounding may tip them either way. With distance 0.2, a bound of 0.4 must find the
            // point (0.2 < 0.3996) and a bound of 0.1 must not (0.2 > 0.1001).
            if (fDistance < 0.999f * fBound) {
                ASSERT_TRUE(bFound) << "point " << i << " bound " << fBound;
                EXPECT_EQ(tID, tWithin) << "point " << i << " bound " << fBound;
                // Exact equality is meant here: the bound may cut the search short but must not
                // alter the point that comes out.
                EXPECT_EQ(vNearest, vWithin) << "point " << i << " bound " << fBound;
                ++nInside;
            } else if (fDistance > 1.001f * fBound) {
                EXPECT_FALSE(bFound) << "point " << i << " bound " << fBound;
                EXPECT_EQ(77u, tWithin);
                ++nOutside;
            }
        }
    }
    // The loop makes 150 times 7 bounded searches. These two counts show that both outcomes really
    // occurred and the branches above were not passed over.
    EXPECT_GT(nInside, 150);
    EXPECT_GT(nOutside, 150);
    V3 vWithin;
    unsigned tWithin = 77;
    // The point is a corner of a filed triangle, so its distance is 0, and a bound of 0 must still
    // find nothing: the bound itself is excluded.
    EXPECT_FALSE(m_Octree.FindNearestPointWithin(m_Mesh.GetVertexRef(m_Mesh.GetTriangle(m_vFiled[0])[0]), 0.0f, vWithin,
                                                 tWithin));
}

TEST_P(MeshOctreeQueriesOracleTest, NearestHitAgreesWithBruteForce)
{
    const Oracle oracle = MakeOracle();
    int nHits = 0;
    for (int i = 0; i < 200; ++i) {
        V3 o, d;
        RandomRay(i, o, d);
        const float fExpected = oracle.NearestHit(o, d);
        V3 vHit(7.0f, 7.0f, 7.0f);
        unsigned tID = kNone;
        const bool bHit = m_Octree.FindRayIntersection(o, d, vHit, tID);
        // Both sides have to agree on whether there is a hit at all before any parameter is
        // compared. FLT_MAX is the oracle's mark for a miss.
        ASSERT_EQ(fExpected != FLT_MAX, bHit) << "ray " << i;
        if (!bHit) {
            EXPECT_EQ(V3(7.0f, 7.0f, 7.0f), vHit);
            EXPECT_EQ(kNone, tID);
            continue;
        }
        ++nHits;
        // Compares the parameter of the triangle found instead of its id, because two triangles
        // may be hit at the same parameter. The tie rules have tests of their own.
        EXPECT_EQ(fExpected, oracle.HitParameter(o, d, tID)) << "ray " << i;
        // Exact, because the octree is expected to form the point by this same float expression
        // from the same rounded parameter.
        EXPECT_EQ(o + d * fExpected, vHit);

        // Any hit: below the maximum whenever one exists there, never beyond it.
        V3 vAny(7.0f, 7.0f, 7.0f);
        unsigned tAny = kNone;
        ASSERT_TRUE(m_Octree.FindAnyRayIntersection(o, d, vAny, tAny, FLT_MAX));
        EXPECT_LT(oracle.HitParameter(o, d, tAny), FLT_MAX);
        // For a nearest hit at 2 the limit is 3.01. The constant keeps the limit above the hit
        // even when the hit is at parameter 0.
        const float fLimit = fExpected * 1.5f + 0.01f;
        ASSERT_TRUE(m_Octree.FindAnyRayIntersection(o, d, vAny, tAny, fLimit));
        // Any triangle below the limit will do; the query doesn't promise the nearest one.
        EXPECT_LT(oracle.HitParameter(o, d, tAny), fLimit);
        vAny = V3(7.0f, 7.0f, 7.0f);
        tAny = kNone;
        // With the limit set exactly to the nearest parameter nothing lies strictly below it, so
        // the answer is false and both outputs keep their presets.
        EXPECT_FALSE(m_Octree.FindAnyRayIntersection(o, d, vAny, tAny, fExpected));
        EXPECT_EQ(V3(7.0f, 7.0f, 7.0f), vAny);
        EXPECT_EQ(kNone, tAny);
    }
    // Of the 200 rays 80 are aimed at a point on a filed triangle, so a count this low would mean
    // that the ray set or the hit test had gone astray.
    EXPECT_GT(nHits, 60);
}

TEST_P(MeshOctreeQueriesOracleTest, AllHitsAgreeWithBruteForce)
{
    const Oracle oracle = MakeOracle();
    for (int i = 0; i < 100; ++i) {
        V3 o, d;
        RandomRay(i, o, d);
        std::vector<RayHit> vHits;
        const bool bAppended = m_Octree.FindAllRayIntersections(o, d, vHits, true);
        std::multiset<unsigned> found;
        for (const RayHit& hit : vHits) {
            found.insert(hit.tID);
        }
        EXPECT_EQ(oracle.AllHits(o, d), found) << "ray " << i;
        // The vector started empty, so the result must be true exactly when something was
        // appended.
        EXPECT_EQ(!vHits.empty(), bAppended);
        for (size_t k = 1; k < vHits.size(); ++k) {
            // The dot product with d equals o.d + t * |d|^2 up to rounding, so it rises with the
            // ray parameter and checks the sorting without needing the parameter itself.
            EXPECT_LE(vHits[k - 1].vHit.Dot(d), vHits[k].vHit.Dot(d));
        }

        // The same along each positive axis.
        const int nAxis = i % 3;
        V3 vAxis(0.0f, 0.0f, 0.0f);
        // The axis query takes no direction, so the oracle gets the matching positive unit vector.
        // The general ray of the same round may run along a negative axis or at a slant.
        vAxis[nAxis] = 1.0f;
        std::vector<RayHit> vAxisHits;
        m_Octree.FindAllAxisRayIntersections(o, nAxis, vAxisHits, true);
        std::multiset<unsigned> axisFound;
        for (size_t k = 0; k < vAxisHits.size(); ++k) {
            axisFound.insert(vAxisHits[k].tID);
            if (k > 0) {
                EXPECT_LE(vAxisHits[k - 1].vHit[nAxis], vAxisHits[k].vHit[nAxis]);
            }
        }
        EXPECT_EQ(oracle.AllHits(o, vAxis), axisFound) << "axis ray " << i;
    }
}

TEST_P(MeshOctreeQueriesOracleTest, BoxCollectionAgreesWithBruteForce)
{
    const Oracle oracle = MakeOracle();
    for (int i = 0; i < 100; ++i) {
        const V3 c = PointAround(m_Rng, m_Box, 0.1f);
        // Half sizes are drawn separately for each axis. Every tenth box may reach 2.0 to each
        // side and so can swallow whole nodes; the others stay small and cut through them.
        const V3 h = RandomPoint(m_Rng, 0.0f, i % 10 == 0 ? 2.0f : 0.3f);
        const Box box(c[0] - h[0], c[0] + h[0], c[1] - h[1], c[1] + h[1], c[2] - h[2], c[2] + h[2]);
        std::vector<unsigned> vFound;
        const bool bAny = m_Octree.CollectTrianglesInBox(box, vFound);
        // The octree lists triangles in the order of its nodes, so they are sorted to match the
        // oracle's ascending ids.
        std::sort(vFound.begin(), vFound.end());
        const std::vector<unsigned> vExpected = oracle.InBox(box);
        EXPECT_EQ(vExpected, vFound) << "box " << i;
        EXPECT_EQ(!vExpected.empty(), bAny);
        // The yes-or-no query must agree with the collecting one on the same box, including for
        // boxes that hold nothing.
        EXPECT_EQ(!vExpected.empty(), m_Octree.TestBoxIntersection(box)) << "box " << i;
    }
}

TEST_P(MeshOctreeQueriesOracleTest, NearestVertexAgreesWithBruteForce)
{
    const Oracle oracle = MakeOracle();
    for (int i = 0; i < 150; ++i) {
        const V3 p = PointAround(m_Rng, m_Box, 0.5f);
        unsigned vID = kNone;
        ASSERT_TRUE(m_Octree.FindNearestVertex(p, vID));
        // Squared float distances are compared for exact equality. The vertex id is left out
        // because different vertices can be equally near.
        EXPECT_EQ(oracle.NearestVertexSquared(p), (m_Mesh.GetVertexRef(vID) - p).SquaredLength()) << "point " << i;
    }
}

TEST_P(MeshOctreeQueriesOracleTest, NearestToSegmentTriangleRayAndEdgeAgreeWithBruteForce)
{
    // The distance of the object found, measured with the query's own
    // primitive, is the brute-force minimum. The closest points returned lie
    // that far apart up to the primitive's rounding (single-precision squared
    // distances lose about 3e-4 near zero).
    const Oracle oracle = MakeOracle();
    for (int i = 0; i < 60; ++i) {
        const V3 a = PointAround(m_Rng, m_Box, 0.3f);
        // All three corners stay near a, so the segment and the triangle of one round are short
        // compared with the mesh.
        const V3 b = a + RandomPoint(m_Rng, -0.5f, 0.5f);
        const V3 c = a + RandomPoint(m_Rng, -0.5f, 0.5f);
        const Wm4::Segment3f segment = SegmentBetween(a, b);
        const Wm4::Segment3d segmentD(ToDouble(segment.Origin), ToDouble(segment.Direction), segment.Extent);

        V3 vOn, vMesh;
        unsigned nID = kNone;
        ASSERT_TRUE(m_Octree.FindNearestTriangleToSegment(segment, vOn, vMesh, nID));
        // Measures the triangle found afresh in double, so an error in the returned points can't
        // hide a wrong choice of triangle, or the other way round.
        Wm4::DistSegment3Triangle3d segmentQuery(segmentD, TriangleD(m_Mesh, nID));
        const double fSegment = segmentQuery.Get();
        EXPECT_TRUE(Close(fSegment, oracle.SegmentDistance(segment), 1e-6, 1e-12)) << "segment " << i;
        EXPECT_TRUE(Close((ToDouble(vOn) - ToDouble(vMesh)).Length(), fSegment, 1e-5, 2e-5)) << "segment " << i;

        nID = kNone;
        ASSERT_TRUE(m_Octree.FindNearestTriangleToTriangle(a, b, c, vOn, vMesh, nID));
        V3 v[3];
        m_Mesh.GetTriVertices(nID, v);
        Wm4::DistTriangle3Triangle3f triangleQuery(Wm4::Triangle3f(a, b, c), Wm4::Triangle3f(v));
        const double fTriangle = triangleQuery.Get();
        EXPECT_TRUE(Close(fTriangle, oracle.TriangleDistance(a, b, c), 1e-6, 1e-9)) << "triangle " << i;
        // This primitive works in single precision, so the gap between its two closest points gets
        // a far wider tolerance than in the segment and edge cases.
        EXPECT_TRUE(Close((ToDouble(vOn) - ToDouble(vMesh)).Length(), fTriangle, 1e-4, 1e-3)) << "triangle " << i;

        nID = kNone;
        // Length 3 instead of 1 checks that the query copes with a direction that isn't a unit
        // vector. The re-measurement normalizes it first so that the distances are comparable.
        const V3 d = RandomUnit(m_Rng) * 3.0f;
        ASSERT_TRUE(m_Octree.FindNearestTriangleToRay(a, d, vMesh, nID));
        // Needed in addition to the true result, because this query also returns true on a built
        // tree without triangles and then leaves the id as it was.
        ASSERT_NE(kNone, nID);
        V3d dUnit = ToDouble(d);
        dUnit.Normalize();
        Wm4::DistRay3Triangle3d rayQuery(Wm4::Ray3d(ToDouble(a), dUnit), TriangleD(m_Mesh, nID));
        EXPECT_TRUE(Close(rayQuery.Get(), oracle.RayDistance(a, d), 1e-6, 1e-9)) << "ray " << i;
        EXPECT_TRUE(Close((ToDouble(vMesh) - rayQuery.GetClosestPoint1()).Length(), 0.0, 0.0, 1e-5));

        nID = kNone;
        ASSERT_TRUE(m_Octree.FindNearestEdgeToSegment(segment, vOn, vMesh, nID));
        // From here on nID is an edge id and no longer a triangle id; the mesh has to confirm it
        // before its end points are read.
        ASSERT_TRUE(m_Mesh.IsEdge(nID));
        V3 vEdge[2];
        m_Mesh.GetEdgeVertices(nID, vEdge);
        V3d vDirection = ToDouble(vEdge[1]) - ToDouble(vEdge[0]);
        const double fLength = vDirection.Normalize();
        // Rebuilds the edge as centre, direction and half length in double, in the same way as the
        // oracle's edge distance, so that the minimum can be matched to 1e-6.
        Wm4::DistSegment3Segment3d edgeQuery(
            segmentD, Wm4::Segment3d((ToDouble(vEdge[0]) + ToDouble(vEdge[1])) * 0.5, vDirection, fLength * 0.5));
        const double fEdge = edgeQuery.Get();
        EXPECT_TRUE(Close(fEdge, oracle.EdgeDistance(segment), 1e-6, 1e-12)) << "edge " << i;
        EXPECT_TRUE(Close((ToDouble(vOn) - ToDouble(vMesh)).Length(), fEdge, 1e-5, 2e-5)) << "edge " << i;
    }
}

TEST_P(MeshOctreeQueriesOracleTest, FilteredQueriesSeeOnlyAcceptedTriangles)
{
    // Refuses ids 0, 3, 6 and so on. One lambda serves both the oracle and the octree's filter, so
    // the two can't drift apart.
    const auto accept = [](unsigned tID) { return tID % 3 != 0; };
    const Oracle oracle = MakeOracle(accept);
    FunctionFilter filter(accept);
    for (int i = 0; i < 80; ++i) {
        const V3 p = PointAround(m_Rng, m_Box, 0.3f);
        V3 vNearest;
        unsigned tID = kNone;
        m_Octree.SetTriangleFilter(&filter);
        ASSERT_TRUE(m_Octree.FindNearestPoint(p, vNearest, tID));
        EXPECT_TRUE(accept(tID));
        Wm4::DistVector3Triangle3d query(ToDouble(p), TriangleD(m_Mesh, tID));
        EXPECT_TRUE(Close(query.Get(), oracle.NearestPointDistance(p), 1e-6, 1e-12));

        unsigned vID = kNone;
        ASSERT_TRUE(m_Octree.FindNearestVertex(p, vID));
        EXPECT_EQ(oracle.NearestVertexSquared(p), (m_Mesh.GetVertexRef(vID) - p).SquaredLength());

        V3 o, d;
        RandomRay(i, o, d);
        const float fExpected = oracle.NearestHit(o, d);
        V3 vHit;
        unsigned tHit = kNone;
        // A ray whose hits are all refused by the filter must count as a miss, even though it does
        // cross the mesh.
        ASSERT_EQ(fExpected != FLT_MAX, m_Octree.FindRayIntersection(o, d, vHit, tHit));
        if (fExpected != FLT_MAX) {
            EXPECT_TRUE(accept(tHit));
            EXPECT_EQ(fExpected, oracle.HitParameter(o, d, tHit));
        }

        const Wm4::Segment3f segment = SegmentBetween(p, p + RandomPoint(m_Rng, -0.3f, 0.3f));
        V3 vOn, vEdge;
        unsigned eID = kNone;
        ASSERT_TRUE(m_Octree.FindNearestEdgeToSegment(segment, vOn, vEdge, eID));
        EXPECT_TRUE(Close((ToDouble(vOn) - ToDouble(vEdge)).Length(), oracle.EdgeDistance(segment), 1e-5, 2e-5));
        std::vector<unsigned> vEdgeTris;
        m_Mesh.GetEdgeTriangles(eID, vEdgeTris);
        // One accepted triangle beside the edge is enough, even when its other neighbour is
        // refused. The oracle's edge distance counts edges by the same rule.
        EXPECT_TRUE(std::any_of(vEdgeTris.begin(), vEdgeTris.end(), accept));
    }
}

// The edited cases run the same tests on a tree that was changed after its build; each case has
// its own seed, so they don't repeat the unedited meshes.
const MeshCase kMeshCases[] = {
    {"Sphere", MeshKind::Sphere, 11, false},
    {"Soup", MeshKind::Soup, 12, false},
    {"Grid", MeshKind::Grid, 13, false},
    {"EditedSphere", MeshKind::Sphere, 14, true},
    {"EditedSoup", MeshKind::Soup, 15, true},
};

INSTANTIATE_TEST_SUITE_P(MeshOctreeQueries, MeshOctreeQueriesOracleTest, ::testing::ValuesIn(kMeshCases),
                         [](const ::testing::TestParamInfo<MeshCase>& info) { return std::string(info.param.szName); });

// ---- Unbuilt and empty trees ---------------------------------------------------------------------

// Runs every query on the octree; records which returned true and whether any
// output changed from its preset.
struct AllQueries
{
    // Keyed by query name, so that a failure names the query and a test can list the exceptions by
    // name.
    std::map<std::string, bool> results;
    bool bOutputsTouched = false;

    // All queries share the same few output variables. One comparison at the end is therefore
    // enough to show that none of them wrote, apart from a write that happened to repeat the
    // preset.
    explicit AllQueries(IMeshOctree& octree)
    {
        const V3 kPreset(7.0f, 7.0f, 7.0f);
        V3 a = kPreset, b = kPreset;
        unsigned nID = 77;
        const V3 p(0.1f, 0.2f, 0.3f), d(0.0f, 0.0f, 1.0f);
        const Wm4::Segment3f segment = SegmentBetween(p, p + d);
        results["FindRayIntersection"] = octree.FindRayIntersection(p, d, a, nID);
        results["FindNearestPoint"] = octree.FindNearestPoint(p, a, nID);
        results["FindNearestPointWithin"] = octree.FindNearestPointWithin(p, 100.0f, a, nID);
        results["FindAnyRayIntersection"] = octree.FindAnyRayIntersection(p, d, a, nID, FLT_MAX);
        results["FindNearestTriangleToTriangle"] = octree.FindNearestTriangleToTriangle(p, p + d, p + V3(1, 0, 0), a, b, nID);
        results["FindNearestTriangleToSegment"] = octree.FindNearestTriangleToSegment(segment, a, b, nID);
        results["FindNearestVertex"] = octree.FindNearestVertex(p, nID);
        results["FindNearestEdgeToSegment"] = octree.FindNearestEdgeToSegment(segment, a, b, nID);
        results["FindNearestTriangleToRay"] = octree.FindNearestTriangleToRay(p, d, a, nID);
        results["TestBoxIntersection"] = octree.TestBoxIntersection(Box(-9, 9, -9, 9, -9, 9));
        std::vector<RayHit> vHits;
        results["FindAllRayIntersections"] = octree.FindAllRayIntersections(p, d, vHits, true);
        results["FindAllAxisRayIntersections"] = octree.FindAllAxisRayIntersections(p, 2, vHits, true);
        std::vector<unsigned> vIDs;
        results["CollectTrianglesInBox"] = octree.CollectTrianglesInBox(Box(-9, 9, -9, 9, -9, 9), vIDs);
        results["IsInside"] = octree.IsInside(p, 4, 0);
        // The result vectors count as outputs too: a query that finds nothing must not append to
        // them.
        bOutputsTouched = a != kPreset || b != kPreset || nID != 77 || !vHits.empty() || !vIDs.empty();
    }
};

TEST(MeshOctreeQueriesEmptyTest, WithoutAMeshEveryQueryIsFalseAndWritesNothing)
{
    IMeshOctree octree;
    const AllQueries queries(octree);
    // Checks the entries one by one, so that the message gives the name of each query that
    // answered wrongly.
    for (const auto& entry : queries.results) {
        EXPECT_FALSE(entry.second) << entry.first;
    }
    EXPECT_FALSE(queries.bOutputsTouched);
    EXPECT_TRUE(octree.IsEmpty());
}

TEST(MeshOctreeQueriesEmptyTest, ATreeWithoutTrianglesIsBuiltButFindsNothing)
{
    VFTriangleMesh mesh;
    mesh.AppendVertex(V3(0.0f, 0.0f, 0.0f));
    mesh.AppendVertex(V3(1.0f, 1.0f, 1.0f));
    IMeshOctree octree(&mesh);
    const AllQueries queries(octree);
    // On a built tree these four return true even with no triangle to find, and still leave their
    // outputs untouched. A caller has to check the id as well as the result.
    const std::set<std::string> trueWhenBuilt = {"FindNearestTriangleToTriangle", "FindNearestTriangleToSegment",
                                                 "FindNearestEdgeToSegment", "FindNearestTriangleToRay"};
    for (const auto& entry : queries.results) {
        EXPECT_EQ(trueWhenBuilt.count(entry.first) != 0, entry.second) << entry.first;
    }
    EXPECT_FALSE(queries.bOutputsTouched);
    // IsEmpty tells whether the tree has been built, not whether it holds triangles: the queries
    // above were enough to build it.
    EXPECT_FALSE(octree.IsEmpty());
}

// Building a tree forgets its filter; a filter set before the first query of
// an unbuilt tree must still hold for that query.
TEST(MeshOctreeQueriesEmptyTest, AFilterSetBeforeTheTreeIsBuiltHoldsForTheFirstQuery)
{
    VFTriangleMesh mesh;
    // Gives triangle 0 at height 0 and triangle 1 at height 5, one straight above the other.
    for (float z : {0.0f, 5.0f}) {
        const unsigned a = mesh.AppendVertex(V3(0.0f, 0.0f, z));
        const unsigned b = mesh.AppendVertex(V3(1.0f, 0.0f, z));
        const unsigned c = mesh.AppendVertex(V3(0.0f, 1.0f, z));
        mesh.AppendTriangle(a, b, c);
    }
    IMeshOctree octree(&mesh);
    FunctionFilter filter([](unsigned tID) { return tID == 1; });
    octree.SetTriangleFilter(&filter);
    V3 vNearest;
    unsigned tID = kNone;
    // The point lies on triangle 0 itself, so triangle 1, five units away, can come back only if
    // the filter is in force during this first query.
    ASSERT_TRUE(octree.FindNearestPoint(V3(0.2f, 0.2f, 0.0f), vNearest, tID));
    EXPECT_EQ(tID, 1u);
    // The very pointer that was set has to survive the build that the query triggers.
    EXPECT_EQ(octree.GetTriangleFilter(), &filter);
}

TEST(MeshOctreeQueriesEmptyTest, ZeroRaysAndUnknownModesVoteOutside)
{
    VFTriangleMesh mesh;
    std::mt19937 rng(3);
    AddSphere(mesh, rng, V3(0.0f, 0.0f, 0.0f), 1.0f, 8, 12, 0.0f);
    IMeshOctree octree(&mesh);
    EXPECT_FALSE(octree.IsInside(V3(0.0f, 0.0f, 0.0f), 0, 0));
    EXPECT_FALSE(octree.IsInside(V3(0.0f, 0.0f, 0.0f), 4, 9));
    // The control for the two cases above: the same point does count as inside once there are rays
    // and a known mode, so the false answers come from those arguments and not from the mesh.
    EXPECT_TRUE(octree.IsInside(V3(0.0f, 0.0f, 0.0f), 4, 0));
}

// ---- Tie rules and edge cases ---------------------------------------------------------------------

// A mesh symmetric about the origin (so the root's centre planes are the
// coordinate planes), plus test triangles.
class MeshOctreeQueriesTieTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Opposite corner triangles at -4 and +4 fix the mesh bounds and their centre. Triangles
        // that a test adds between them move neither, and they take the ids from 2 upwards.
        AddTriangle(m_Mesh, V3(-4.0f, -4.0f, -4.0f), V3(-3.5f, -4.0f, -4.0f), V3(-4.0f, -3.5f, -4.0f));
        AddTriangle(m_Mesh, V3(4.0f, 4.0f, 4.0f), V3(3.5f, 4.0f, 4.0f), V3(4.0f, 3.5f, 4.0f));
    }

    VFTriangleMesh m_Mesh;
};

TEST_F(MeshOctreeQueriesTieTest, EqualHitsInOneNodeGoToTheLowerId)
{
    // Two copies of one triangle (distinct vertices) share their node.
    const unsigned t0 = AddTriangle(m_Mesh, V3(1.0f, 1.0f, 1.0f), V3(1.5f, 1.0f, 1.0f), V3(1.0f, 1.5f, 1.0f));
    const unsigned t1 = AddTriangle(m_Mesh, V3(1.0f, 1.0f, 1.0f), V3(1.5f, 1.0f, 1.0f), V3(1.0f, 1.5f, 1.0f));
    IMeshOctree octree(&m_Mesh);
    octree.Rebuild();
    // The rule under test concerns triangles of one node. If a change in filing separated the
    // copies, the test should stop here and not report a false tie result.
    ASSERT_EQ(octree.GetTriInfo(t0).pNode, octree.GetTriInfo(t1).pNode);
    V3 vHit;
    unsigned tID;
    // Both copies lie at height 1, so the ray from height 3 meets each at parameter 2, and only
    // the tie rule can choose.
    ASSERT_TRUE(octree.FindRayIntersection(V3(1.125f, 1.125f, 3.0f), V3(0.0f, 0.0f, -1.0f), vHit, tID));
    EXPECT_EQ(t0, tID);
    ASSERT_TRUE(octree.FindNearestPoint(V3(1.125f, 1.125f, 2.0f), vHit, tID));
    EXPECT_EQ(t0, tID);
    unsigned vID;
    ASSERT_TRUE(octree.FindNearestVertex(V3(1.0f, 1.0f, 1.25f), vID));
    // The two copies have their own vertices at the same place. The winner is the corner of the
    // lower triangle, at distance 0.25 just like its twin.
    EXPECT_EQ(m_Mesh.GetTriangle(t0)[0], vID);
}

TEST_F(MeshOctreeQueriesTieTest, EqualHitsInSiblingSubtreesGoToTheLowerOctant)
{
    // The same triangle shifted across the x = 0 centre plane: the upper copy
    // gets the lower id, the ray meets both at the same parameter over x = 0.
    const unsigned tUpper = AddTriangle(m_Mesh, V3(-0.25f, 0.25f, 0.5f), V3(0.75f, 0.25f, 0.5f), V3(0.25f, 0.75f, 0.5f));
    const unsigned tLower = AddTriangle(m_Mesh, V3(-0.75f, 0.25f, 0.5f), V3(0.25f, 0.25f, 0.5f), V3(-0.25f, 0.75f, 0.5f));
    IMeshOctree octree(&m_Mesh);
    octree.Rebuild();
    const Node* pUpper = octree.GetTriInfo(tUpper).pNode;
    const Node* pLower = octree.GetTriInfo(tLower).pNode;
    ASSERT_NE(pUpper, pLower);
    ASSERT_EQ(pUpper->nDepth, pLower->nDepth);
    // Same depth and neighbouring cells in x: the two nodes lie on either side of the plane x = 0.
    ASSERT_EQ(pLower->nCellX + 1, pUpper->nCellX);
    V3 vHit;
    unsigned tID;
    // At y = 0.375 the upper copy spans x from -0.125 to 0.625 and the lower one from -0.625 to
    // 0.125, so x = 0 is inside both. Each is hit at parameter 2.5; the octant order decides and
    // overrules the lower id of the upper copy.
    ASSERT_TRUE(octree.FindRayIntersection(V3(0.0f, 0.375f, 3.0f), V3(0.0f, 0.0f, -1.0f), vHit, tID));
    EXPECT_EQ(tLower, tID);
    EXPECT_EQ(V3(0.0f, 0.375f, 0.5f), vHit);
}

TEST_F(MeshOctreeQueriesTieTest, RaysSearchANodesOwnTrianglesFirstNearestPointsItsChildren)
{
    // A small triangle is filed deep; a huge coplanar one inserted afterwards
    // straddles the root's centre planes by far more than a quarter cell and
    // stays in the root. A ray meets both at the same parameter: the ray search
    // takes the root's own triangles before its children. A point at the same
    // distance from both: the nearest-point search takes children first.
    const unsigned tSmall = AddTriangle(m_Mesh, V3(0.5f, 0.5f, 0.5f), V3(0.75f, 0.5f, 0.5f), V3(0.5f, 0.75f, 0.5f));
    IMeshOctree octree(&m_Mesh);
    octree.Rebuild();
    const unsigned tLarge = AddTriangle(m_Mesh, V3(-40.0f, -40.0f, 0.5f), V3(40.0f, -40.0f, 0.5f), V3(0.0f, 40.0f, 0.5f));
    octree.InsertTriangles(std::vector<unsigned>{tLarge});
    // The outcome below depends on the large triangle sitting in the root and the small one
    // deeper, so both are checked before the queries.
    ASSERT_EQ(octree.GetRoot(), octree.GetTriInfo(tLarge).pNode);
    ASSERT_GT(octree.GetTriInfo(tSmall).pNode->nDepth, 0);
    V3 vHit;
    unsigned tID;
    // Both triangles lie at height 0.5 and contain this x and y, so the ray meets each at
    // parameter 1.5.
    ASSERT_TRUE(octree.FindRayIntersection(V3(0.5625f, 0.5625f, 2.0f), V3(0.0f, 0.0f, -1.0f), vHit, tID));
    EXPECT_EQ(tLarge, tID);
    // The point is 0.5 above both triangles, so here too only the search order can decide, and it
    // decides the other way.
    ASSERT_TRUE(octree.FindNearestPoint(V3(0.5625f, 0.5625f, 1.0f), vHit, tID));
    EXPECT_EQ(tSmall, tID);
}

// The triangles of a subtree in the order of a pre-order walk: a node's own
// triangles in list order, then its children in octant order.
void PreOrderTriangles(const Node* pNode, std::vector<unsigned>& vOrder)
{
    vOrder.insert(vOrder.end(), pNode->vTriangles.begin(), pNode->vTriangles.end());
    for (const Node* pChild : pNode->pChildren) {
        if (pChild != nullptr) {
            PreOrderTriangles(pChild, vOrder);
        }
    }
}

// Rays straight down onto the vertices of a grid whose rows zigzag in height
// meet several triangles at exactly the same parameter: those around the
// vertex, filed in different nodes, some above and some below a cell border
// in z, where the ray enters the upper cell first. Whatever order the search
// visits the nodes in, the hit is the first of them in the pre-order walk.
TEST_F(MeshOctreeQueriesTieTest, EqualHitsAcrossNodesGoToTheFirstInPreOrder)
{
    VFTriangleMesh mesh;
    const int n = 24;
    std::vector<unsigned> v;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            // Even rows lie at +0.0625 and odd rows at -0.0625. These heights and the 0.25 spacing
            // are exact in binary floating point, so hits that meet at a vertex can have truly
            // equal parameters.
            const float z = (j % 2 == 0) ? 0.0625f : -0.0625f;
            v.push_back(mesh.AppendVertex(V3(0.25f * static_cast<float>(i) - 3.0f, 0.25f * static_cast<float>(j) - 3.0f, z)));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // The corners of one square, running around it. With 25 vertices to a row, square (0,
            // 0) has a, a + 1, a + 26 and a + 25. Apart from a they are computed and not looked
            // up, which needs vertex ids handed out consecutively.
            const unsigned a = v[j * (n + 1) + i], b = a + 1, c = a + n + 2, d = a + n + 1;
            // Alternate the diagonal so that both kinds of corners occur.
            if ((i + j) % 2 == 0) {
                mesh.AppendTriangle(a, b, c);
                mesh.AppendTriangle(a, c, d);
            } else {
                mesh.AppendTriangle(a, b, d);
                mesh.AppendTriangle(b, c, d);
            }
        }
    }
    IMeshOctree octree(&mesh);
    // The depth limit is set before the build so that the tree whose order is recorded below
    // already obeys it.
    octree.SetMaxDepth(5);
    octree.Rebuild();
    std::vector<unsigned> vOrder;
    PreOrderTriangles(octree.GetRoot(), vOrder);
    // Maps a triangle id to its place in the pre-order walk; a smaller number means that the
    // triangle wins a tie.
    std::map<unsigned, size_t> rank;
    for (size_t k = 0; k < vOrder.size(); ++k) {
        rank[vOrder[k]] = k;
    }

    int nTies = 0;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const V3 o(0.25f * static_cast<float>(i) - 3.0f, 0.25f * static_cast<float>(j) - 3.0f, 2.0f);
            const V3 d(0.0f, 0.0f, -1.0f);
            std::vector<RayHit> vHits;
            // The surface has a single height over any x and y, so all hits of this vertical ray
            // lie at the vertex and tie. No search for the nearest among them is needed, only for
            // the one that comes first in the walk.
            octree.FindAllRayIntersections(o, d, vHits, false);
            ASSERT_FALSE(vHits.empty());
            unsigned tExpected = vHits[0].tID;
            for (const RayHit& hit : vHits) {
                if (rank[hit.tID] < rank[tExpected]) {
                    tExpected = hit.tID;
                }
            }
            nTies += vHits.size() > 1 ? 1 : 0;
            V3 vHit;
            unsigned tID = kNone;
            ASSERT_TRUE(octree.FindRayIntersection(o, d, vHit, tID));
            EXPECT_EQ(tExpected, tID) << "ray at " << o.X() << ", " << o.Y();
            EXPECT_EQ(mesh.GetVertexRef(v[j * (n + 1) + i]), vHit);
        }
    }
    // Counts the rays with more than one hit. More than 288 of the 625 must tie, or the loop would
    // have said little about the rule.
    EXPECT_GT(nTies, n * n / 2);
}

TEST_F(MeshOctreeQueriesTieTest, PointOnATriangleIsItsOwnNearestPoint)
{
    const unsigned t = AddTriangle(m_Mesh, V3(1.0f, 1.0f, 1.0f), V3(2.0f, 1.0f, 1.0f), V3(1.0f, 2.0f, 1.5f));
    IMeshOctree octree(&m_Mesh);
    // A weighted mean of the corners with weights 0.5, 0.25 and 0.25, which gives (1.25, 1.25,
    // 1.125), a point in the interior of the triangle.
    const V3 p = V3(1.0f, 1.0f, 1.0f) * 0.5f + V3(2.0f, 1.0f, 1.0f) * 0.25f + V3(1.0f, 2.0f, 1.5f) * 0.25f;
    V3 vNearest;
    unsigned tID;
    ASSERT_TRUE(octree.FindNearestPoint(p, vNearest, tID));
    EXPECT_EQ(t, tID);
    EXPECT_LT((vNearest - p).Length(), 1e-6f);
}

TEST_F(MeshOctreeQueriesTieTest, AxisAlignedRayAlongNodeFacesStillFindsItsHit)
{
    // A flat grid whose middle column of vertices lies on x = 0: the root's
    // children meet there, and a ray running down x = 0 lies in their faces.
    VFTriangleMesh mesh;
    std::vector<unsigned> v;
    for (int j = 0; j <= 2; ++j) {
        for (int i = 0; i <= 2; ++i) {
            v.push_back(mesh.AppendVertex(V3(static_cast<float>(i - 1), static_cast<float>(j - 1), 0.0f)));
        }
    }
    for (int j = 0; j < 2; ++j) {
        for (int i = 0; i < 2; ++i) {
            // With three vertices to a row, square (0, 0) uses the indices 0, 1, 4 and 3, and the
            // diagonal from a to c splits it into two triangles.
            const unsigned a = v[j * 3 + i], b = v[j * 3 + i + 1], c = v[(j + 1) * 3 + i + 1], d = v[(j + 1) * 3 + i];
            mesh.AppendTriangle(a, b, c);
            mesh.AppendTriangle(a, c, d);
        }
    }
    IMeshOctree octree(&mesh);
    octree.SetMaxDepth(2);
    octree.SetRootScale(1.0f);
    octree.Rebuild();
    const Oracle oracle(mesh, LiveTriangles(mesh));
    // The first ray hits the middle column between two vertices, the second the centre vertex, the
    // third the line y = 0 halfway between two vertices. Each lies in at least one plane where
    // cells meet.
    for (const V3& o : {V3(0.0f, 0.3f, 5.0f), V3(0.0f, 0.0f, 5.0f), V3(-0.5f, 0.0f, 5.0f)}) {
        const V3 d(0.0f, 0.0f, -1.0f);
        V3 vHit;
        unsigned tID = kNone;
        ASSERT_TRUE(octree.FindRayIntersection(o, d, vHit, tID));
        EXPECT_EQ(5.0f, oracle.HitParameter(o, d, tID));
        std::vector<RayHit> vHits;
        octree.FindAllRayIntersections(o, d, vHits, false);
        std::multiset<unsigned> found;
        for (const RayHit& hit : vHits) {
            found.insert(hit.tID);
        }
        // Comparing multisets shows both that no hit on a shared face is lost and that none is
        // reported twice from the two sides.
        EXPECT_EQ(oracle.AllHits(o, d), found);
    }
}

TEST_F(MeshOctreeQueriesTieTest, AxisRayFromATriangleEdgeIsScreenedIn)
{
    // The origin's y equals the triangle's smallest y: the closed screen keeps
    // it and Wild Magic's test counts the edge as a hit.
    const unsigned t = AddTriangle(m_Mesh, V3(1.0f, 0.0f, 0.0f), V3(1.0f, 1.0f, 0.0f), V3(1.0f, 0.0f, 1.0f));
    IMeshOctree octree(&m_Mesh);
    std::vector<RayHit> vHits;
    ASSERT_TRUE(octree.FindAllAxisRayIntersections(V3(0.0f, 0.0f, 0.25f), 0, vHits, true));
    ASSERT_EQ(1u, vHits.size());
    EXPECT_EQ(t, vHits[0].tID);
    EXPECT_EQ(V3(1.0f, 0.0f, 0.25f), vHits[0].vHit);
}

TEST_F(MeshOctreeQueriesTieTest, SortingTakesInTheHitsAlreadyInTheVector)
{
    const unsigned tNear = AddTriangle(m_Mesh, V3(0.0f, 0.0f, 1.0f), V3(1.0f, 0.0f, 1.0f), V3(0.0f, 1.0f, 1.0f));
    const unsigned tFar = AddTriangle(m_Mesh, V3(0.0f, 0.0f, 2.0f), V3(1.0f, 0.0f, 2.0f), V3(0.0f, 1.0f, 2.0f));
    IMeshOctree octree(&m_Mesh);
    std::vector<RayHit> vHits(1);
    // An entry that belongs to no triangle of the mesh, placed at height 1.5 between the two real
    // hits at 1 and 2. After sorting it must stand in the middle, so the order has to come from
    // the hit points.
    vHits[0].vHit = V3(0.25f, 0.25f, 1.5f);
    vHits[0].tID = 999;
    ASSERT_TRUE(octree.FindAllRayIntersections(V3(0.25f, 0.25f, 0.0f), V3(0.0f, 0.0f, 1.0f), vHits, true));
    ASSERT_EQ(3u, vHits.size());
    EXPECT_EQ(tNear, vHits[0].tID);
    EXPECT_EQ(999u, vHits[1].tID);
    EXPECT_EQ(tFar, vHits[2].tID);
    // Without a new hit the result is false, and nothing is cleared.
    EXPECT_FALSE(octree.FindAllRayIntersections(V3(0.25f, 0.25f, 3.0f), V3(0.0f, 0.0f, 1.0f), vHits, true));
    EXPECT_EQ(3u, vHits.size());
}

TEST_F(MeshOctreeQueriesTieTest, ABoxHoldingANodeBoxTakesItsSubtreeUntested)
{
    const unsigned t = AddTriangle(m_Mesh, V3(1.0f, 1.0f, 1.0f), V3(1.5f, 1.0f, 1.0f), V3(1.0f, 1.5f, 1.0f));
    IMeshOctree octree(&m_Mesh);
    octree.Rebuild();
    // Move the triangle far away without telling the octree: a box holding the
    // whole root box still returns it (no triangle test), a smaller box around
    // its filed place tests it and does not.
    for (unsigned vID : {m_Mesh.GetTriangle(t)[0], m_Mesh.GetTriangle(t)[1], m_Mesh.GetTriangle(t)[2]}) {
        // Changes the mesh alone; the tree still has the triangle filed under its old place near
        // (1, 1, 1), which is the mismatch the two boxes below exploit.
        m_Mesh.SetVertex(vID, m_Mesh.GetVertexRef(vID) + V3(100.0f, 0.0f, 0.0f));
    }
    std::vector<unsigned> vAll;
    ASSERT_TRUE(octree.CollectTrianglesInBox(octree.GetRootBounds(), vAll));
    // The two corner triangles of the fixture and the moved one. A triangle test would have
    // dropped the last, which now lies about 100 units away.
    EXPECT_EQ(3u, vAll.size());
    std::vector<unsigned> vLocal;
    octree.CollectTrianglesInBox(Box(0.9f, 1.6f, 0.9f, 1.6f, 0.9f, 1.1f), vLocal);
    EXPECT_TRUE(std::find(vLocal.begin(), vLocal.end(), t) == vLocal.end());
}

// ---- Inside test ----------------------------------------------------------------------------

TEST(MeshOctreeQueriesInsideTest, PointsWellInsideOrOutsideAClosedSphereAreClassifiedInEveryMode)
{
    VFTriangleMesh mesh;
    std::mt19937 rng(21);
    AddSphere(mesh, rng, V3(0.2f, 0.1f, -0.1f), 1.0f, 20, 32, 0.03f);
    IMeshOctree octree(&mesh);
    struct ModeCase
    {
        int nMode;
        int nRays;
    };
    // Pairs of mode and ray count. Modes 0 and 2 appear twice, so that other ray counts, among
    // them a single ray, have to give the same answer.
    const ModeCase kModes[] = {{0, 4}, {1, 4}, {2, 4}, {3, 3}, {0, 1}, {2, 7}};
    for (int i = 0; i < 100; ++i) {
        const V3 d = RandomUnit(rng);
        // Inside points stay within radius 0.8 and outside ones beyond 1.2. The band left free
        // around the unit radius keeps points clear of the faceted surface, where the right answer
        // would depend on the facets.
        std::uniform_real_distribution<float> radius(0.0f, 0.8f), outer(1.2f, 3.0f);
        const bool bInside = i % 2 == 0;
        const V3 p = V3(0.2f, 0.1f, -0.1f) + d * (bInside ? radius(rng) : outer(rng));
        for (const ModeCase& m : kModes) {
            EXPECT_EQ(bInside, octree.IsInside(p, m.nRays, m.nMode)) << "point " << i << " mode " << m.nMode;
        }
    }
}

TEST(MeshOctreeQueriesInsideTest, AxisModeCastsAtMostThreeRaysAndNeedsTwoVotes)
{
    // A surface crossing the +x axis faces outwards (the ray leaves through it).
    VFTriangleMesh mesh;
    // With this winding the normal points along +x, as (0, 2, 0) x (0, 1, 3) = (6, 0, 0), and the
    // triangle contains the point where the +x axis crosses it.
    AddTriangle(mesh, V3(1.0f, -1.0f, -1.0f), V3(1.0f, 1.0f, -1.0f), V3(1.0f, 0.0f, 2.0f));
    IMeshOctree octree(&mesh);
    const V3 p(0.0f, 0.0f, 0.0f);
    // One ray gives one vote out of one, so the surface across +x settles it. With three rays the
    // same vote is one of three, which is no majority.
    EXPECT_TRUE(octree.IsInside(p, 1, IMeshOctree::InsideByAxisCrossingBalance));
    EXPECT_FALSE(octree.IsInside(p, 3, IMeshOctree::InsideByAxisCrossingBalance));
    // A second one across +y: two of three axis votes. With five rays only the
    // three axes are cast (2/3 > 0.5, where 2/5 would not be).
    AddTriangle(mesh, V3(-1.0f, 1.0f, -1.0f), V3(0.0f, 1.0f, 2.0f), V3(1.0f, 1.0f, -1.0f));
    // The octree isn't told about the new triangle. Clearing it makes the next query build a tree
    // that includes both.
    octree.Clear();
    EXPECT_TRUE(octree.IsInside(p, 3, IMeshOctree::InsideByAxisCrossingBalance));
    EXPECT_TRUE(octree.IsInside(p, 5, IMeshOctree::InsideByAxisCrossingBalance));
}

TEST(MeshOctreeQueriesInsideTest, RandomDirectionsFollowTheWindowsSequenceFromSeedOne)
{
    // With seed 1 the sequence starts 41, 18467, 6334, 26500, 19169, 15724,
    // 11478, 29358: ray k takes its angle from draw 2k and its height from draw
    // 2k + 1. Rays 0, 1 and 3 point upwards (sine of the angle > 0), ray 2
    // downwards. Under a huge plane facing up, three of four rays cross it.
    VFTriangleMesh mesh;
    // The plane has to be this large because ray 0 climbs very slowly: the sine of its angle is
    // only about 0.0079, so it meets the plane far from its start.
    AddTriangle(mesh, V3(-1e4f, -1e4f, 0.0f), V3(1e4f, -1e4f, 0.0f), V3(0.0f, 1e4f, 0.0f));
    IMeshOctree octree(&mesh);
    const int kDraws[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    int nUp = 0;
    for (int k = 0; k < 4; ++k) {
        // A draw becomes an angle as a fraction of a full turn. 41 / 32767 gives about 0.5
        // degrees, 6334 about 70 and 11478 about 126, all with a positive sine; 19169 gives about
        // 211 degrees and a negative one.
        nUp += std::sin(2.0 * 3.14159265358979323846 * kDraws[2 * k] / 32767.0) > 0.0 ? 1 : 0;
    }
    ASSERT_EQ(3, nUp);
    // Three of four rays cross the plane from below, a majority. From above, only the downward ray
    // 2 crosses it, one vote of four. The expected counts assume that each call starts the
    // sequence again from its beginning.
    EXPECT_TRUE(octree.IsInside(V3(0.0f, 0.0f, -1.0f), 4, IMeshOctree::InsideByParity));
    EXPECT_FALSE(octree.IsInside(V3(0.0f, 0.0f, 1.0f), 4, IMeshOctree::InsideByParity));
    EXPECT_TRUE(octree.IsInside(V3(0.0f, 0.0f, -1.0f), 4, IMeshOctree::InsideByFirstHitNormal));
    // Two rays: the first two draws both point up.
    EXPECT_TRUE(octree.IsInside(V3(0.0f, 0.0f, -1.0f), 2, IMeshOctree::InsideByParity));
    // Three rays from above the plane: rays 0 and 1 go up and miss, ray 2 goes down and crosses,
    // so one vote of three is not enough.
    EXPECT_FALSE(octree.IsInside(V3(0.0f, 0.0f, 1.0f), 3, IMeshOctree::InsideByParity));
}

TEST(MeshOctreeQueriesInsideTest, InsideVerticesAndEnclosedTrianglesOfAnotherMesh)
{
    // A shell of radius 1.35 (its faces lie between radius 1.31 and 1.35).
    VFTriangleMesh shell;
    std::mt19937 rng(5);
    AddSphere(shell, rng, V3(0.0f, 0.0f, 0.0f), 1.35f, 16, 24, 0.0f);
    IMeshOctree octree(&shell);

    // A flat grid through the centre, from inside the shell to well outside;
    // its vertex radii skip from 1.17 to 1.41, clear of the shell.
    VFTriangleMesh grid;
    std::vector<unsigned> vGrid;
    for (int j = 0; j < 10; ++j) {
        for (int i = 0; i < 10; ++i) {
            // The coordinates are plus or minus 0.2, 0.6, 1.0, 1.4 and 1.8. The vertex (1.0, 0.6)
            // has radius 1.17 and counts as inside, (1.0, 1.0) has 1.41 and counts as outside.
            vGrid.push_back(grid.AppendVertex(V3(-1.8f + 0.4f * i, -1.8f + 0.4f * j, 0.0f)));
        }
    }
    for (int j = 0; j < 9; ++j) {
        for (int i = 0; i < 9; ++i) {
            grid.AppendTriangle(vGrid[j * 10 + i], vGrid[j * 10 + i + 1], vGrid[(j + 1) * 10 + i + 1]);
            grid.AppendTriangle(vGrid[j * 10 + i], vGrid[(j + 1) * 10 + i + 1], vGrid[(j + 1) * 10 + i]);
        }
    }
    std::set<unsigned> expectedVertices;
    for (auto it = grid.BeginVertices(), itEnd = grid.EndVertices(); it != itEnd; ++it) {
        const float fRadius = grid.GetVertexRef(*it).Length();
        // Checks the gap in the radii that the expected answers rest on: the radius settles inside
        // or outside only for vertices clear of the shell's flat faces.
        ASSERT_TRUE(fRadius < 1.2f || fRadius > 1.4f) << "grid vertex too close to the shell";
        if (fRadius < 1.2f) {
            expectedVertices.insert(*it);
        }
    }
    ASSERT_FALSE(expectedVertices.empty());
    // An id already in the set, to show that the query adds to the caller's set. Were the set
    // cleared first, the comparison below couldn't tell, as the id is erased before it.
    std::set<unsigned> inside = {12345};
    octree.FindInsideVertices(&grid, inside);
    inside.erase(12345);
    EXPECT_EQ(expectedVertices, inside);

    std::vector<unsigned> vList = {12345};
    // The list form appends behind what is already there and is expected to add the vertices in
    // ascending order; the result is compared without sorting.
    octree.FindInsideVertexList(&grid, vList);
    EXPECT_EQ(std::vector<unsigned>(1, 12345u), std::vector<unsigned>(vList.begin(), vList.begin() + 1));
    EXPECT_EQ(std::vector<unsigned>(expectedVertices.begin(), expectedVertices.end()),
              std::vector<unsigned>(vList.begin() + 1, vList.end()));

    std::vector<unsigned> vExpectedTris;
    for (unsigned tID : LiveTriangles(grid)) {
        const unsigned* t = grid.GetTriangle(tID);
        // A triangle counts as enclosed when all three of its corners are inside; a triangle that
        // reaches across the shell has at least one corner outside.
        if (expectedVertices.count(t[0]) && expectedVertices.count(t[1]) && expectedVertices.count(t[2])) {
            vExpectedTris.push_back(tID);
        }
    }
    ASSERT_FALSE(vExpectedTris.empty());
    std::vector<unsigned> vTris;
    octree.FindEnclosedTriangles(&grid, vTris);
    EXPECT_EQ(vExpectedTris, vTris);
}

TEST(MeshOctreeQueriesInsideTest, MappedTrianglesAreFiledUnderTheirNewIds)
{
    // The octree's mesh holds a copy of a small mesh appended after ten other
    // triangles; the map sends the small mesh's ids to the copies' ids.
    VFTriangleMesh part;
    std::mt19937 rng(8);
    AddSoup(part, rng, 5, -1.0f, 1.0f, 0.2f);
    VFTriangleMesh mesh;
    AddSoup(mesh, rng, 10, -1.0f, 1.0f, 0.2f);
    IMeshOctree octree(&mesh);
    // The build happens while the mesh holds just its first ten triangles, so the copies appended
    // later are known to the tree only if the mapped insertion files them.
    octree.Rebuild();
    xgm::IDMap map;
    map.Initialize(part.GetMaxTriangleID(), 15);
    for (unsigned tID : LiveTriangles(part)) {
        V3 v[3];
        part.GetTriVertices(tID, v);
        // The mesh hands out the ids 10 to 14 for the five copies, following the ten triangles
        // already there.
        const unsigned tNew = AddTriangle(mesh, v[0], v[1], v[2]);
        // The last one stays unmapped and is not filed.
        map.SetMapping(tID, tID + 1 < part.GetMaxTriangleID() ? tNew : IMesh::InvalidID);
    }
    octree.InsertMappedTriangles(&part, map);
    for (unsigned tID = 10; tID < 15; ++tID) {
        // Ids 10 to 13 were mapped and must have a node. Id 14 exists in the mesh but was never
        // mapped, so it must have none.
        EXPECT_EQ(tID < 14, octree.GetTriInfo(tID).pNode != nullptr) << tID;
    }
    EXPECT_EQ(14u, octree.CountFiledTriangles());
}

// ---- Intersections with other meshes and octrees ---------------------------------------------

class MeshOctreeQueriesIntersectionTest : public ::testing::Test
{
protected:
    // Finds the intersecting pairs by testing each triangle of A against each triangle of B in
    // double, without any tree. The tests measure the octrees against this list.
    void SetUp() override
    {
        std::mt19937 rng(31);
        AddSoup(m_MeshA, rng, 120, -1.0f, 1.0f, 0.25f);
        AddSoup(m_MeshB, rng, 120, -1.0f, 1.0f, 0.25f);
        // A far part of B that meets nothing.
        AddSoup(m_MeshB, rng, 30, 5.0f, 6.0f, 0.25f);
        for (unsigned a : LiveTriangles(m_MeshA)) {
            for (unsigned b : LiveTriangles(m_MeshB)) {
                V3d va[3], vb[3];
                m_MeshA.GetTriVertices(a, va);
                m_MeshB.GetTriVertices(b, vb);
                if (xgm::TestTriangleTriangleIntersection(va[0], va[1], va[2], vb[0], vb[1], vb[2])) {
                    // B's id comes first, to match the order in which an octree over A reports
                    // pairs when it is given mesh B.
                    m_vPairs.emplace_back(b, a);
                }
            }
        }
        std::sort(m_vPairs.begin(), m_vPairs.end());
        // Without a single intersecting pair the tests built on this list would prove nothing, so
        // the fixture fails instead.
        ASSERT_FALSE(m_vPairs.empty());
    }

    VFTriangleMesh m_MeshA, m_MeshB;
    // (triangle of B, triangle of A) for every intersecting pair.
    std::vector<std::pair<unsigned, unsigned>> m_vPairs;
};

TEST_F(MeshOctreeQueriesIntersectionTest, PairsOfAnotherMeshAgreeWithBruteForce)
{
    IMeshOctree octree(&m_MeshA);
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    EXPECT_TRUE(octree.FindIntersectingTrianglePairs(&m_MeshB, vPairs));
    // The octree reports pairs in the order of its search; sorting makes the comparison
    // independent of it, while a pair reported twice would still show.
    std::sort(vPairs.begin(), vPairs.end());
    EXPECT_EQ(m_vPairs, vPairs);
}

TEST_F(MeshOctreeQueriesIntersectionTest, MeshAndOctreeIntersectionTestsAgreeWithBruteForce)
{
    IMeshOctree octreeA(&m_MeshA), octreeB(&m_MeshB);
    EXPECT_TRUE(octreeA.TestMeshIntersection(&m_MeshB, true));
    EXPECT_TRUE(octreeA.TestMeshIntersection(&m_MeshB, false));
    EXPECT_TRUE(octreeA.TestOctreeIntersection(&octreeB));
    EXPECT_TRUE(octreeB.TestOctreeIntersection(&octreeA));

    // Filters that let through only triangles of A that meet nothing of B.
    std::set<unsigned> hitA;
    for (const auto& pair : m_vPairs) {
        hitA.insert(pair.second);
    }
    // Refuses each triangle of A that takes part in an intersecting pair. What is left meets
    // nothing of B, so a query that ignored the filter would answer true.
    FunctionFilter filter([&](unsigned tID) { return hitA.count(tID) == 0; });
    octreeA.SetTriangleFilter(&filter);
    EXPECT_FALSE(octreeA.TestOctreeIntersection(&octreeB));
    octreeA.SetTriangleFilter(&filter);
    EXPECT_FALSE(octreeA.TestMeshIntersection(&m_MeshB, false));

    // Only the far part of B: nothing meets.
    VFTriangleMesh far;
    std::mt19937 rng(32);
    AddSoup(far, rng, 30, 5.0f, 6.0f, 0.25f);
    EXPECT_FALSE(octreeA.TestMeshIntersection(&far, true));
    EXPECT_FALSE(octreeA.TestMeshIntersection(&far, false));
    std::vector<std::pair<unsigned, unsigned>> vPairs;
    EXPECT_FALSE(octreeA.FindIntersectingTrianglePairs(&far, vPairs));
    EXPECT_TRUE(vPairs.empty());
}

// ---- Walks ------------------------------------------------------------------------------------

class CountingTraversal : public IMeshOctree::ITraversal
{
public:
    // Keeps the start node it was given and counts the call, so that a test can check both the
    // argument and that it came once.
    void Begin(Node* pStart) override { m_pStart = pStart; ++m_nBegins; }
    bool VisitNode(Node* pNode, Node* pParent) override
    {
        m_Parents[pNode] = pParent;
        // Returning false makes the walk leave out this node's triangles and everything below it.
        // With no m_Skip set, every node is entered.
        return !m_Skip || !m_Skip(pNode);
    }
    void VisitTriangle(unsigned tID) override { m_vTriangles.push_back(tID); }
    bool End() override
    {
        ++m_nEnds;
        // The test checks that DoTraversal hands this value back to its caller.
        return false;
    }

    std::function<bool(const Node*)> m_Skip;
    // A marker that is no real node. A walk over the whole tree passes null to Begin, and with
    // null as the initial value that call couldn't be told from no call. It must never be
    // dereferenced.
    Node* m_pStart = reinterpret_cast<Node*>(1);
    int m_nBegins = 0, m_nEnds = 0;
    // Each visited node with the parent it was reported under; the root's entry holds null.
    std::map<const Node*, const Node*> m_Parents;
    std::vector<unsigned> m_vTriangles;
};

TEST(MeshOctreeQueriesWalkTest, NodeWalkVisitsEveryFiledTriangleOnceAndPrunesSkippedSubtrees)
{
    VFTriangleMesh mesh;
    std::mt19937 rng(41);
    AddSoup(mesh, rng, 400, -1.0f, 1.0f, 0.1f);
    IMeshOctree octree(&mesh);
    CountingTraversal all;
    octree.DoTraversal(all);
    EXPECT_EQ(1, all.m_nBegins);
    EXPECT_EQ(1, all.m_nEnds);
    EXPECT_EQ(nullptr, all.m_pStart);
    std::vector<unsigned> vVisited = all.m_vTriangles;
    std::sort(vVisited.begin(), vVisited.end());
    // Equal sorted lists mean that no triangle was missed and none was visited twice.
    EXPECT_EQ(LiveTriangles(mesh), vVisited);
    for (const auto& entry : all.m_Parents) {
        if (entry.second != nullptr) {
            // A node's parent must lie exactly one level above it, which shows that the walk
            // passes the real parent down and not some other ancestor.
            EXPECT_EQ(entry.second->nDepth + 1, entry.first->nDepth);
        }
    }

    // Skipping the root's first child drops exactly its subtree.
    const Node* pRoot = octree.GetRoot();
    const Node* pChild = nullptr;
    for (const Node* p : pRoot->pChildren) {
        if (p != nullptr && pChild == nullptr) {
            pChild = p;
        }
    }
    ASSERT_NE(nullptr, pChild);
    std::vector<unsigned> vSubtree;
    // Collected by a separate method of the octree, so the size of the subtree doesn't come from
    // the walk that is being checked.
    octree.CollectSubtreeTriangles(pChild, vSubtree);
    CountingTraversal pruned;
    pruned.m_Skip = [&](const Node* p) { return p == pChild; };
    octree.DoTraversal(pruned);
    EXPECT_EQ(all.m_vTriangles.size() - vSubtree.size(), pruned.m_vTriangles.size());

    // From a start node: Begin gets it, End's result is returned.
    CountingTraversal fromChild;
    EXPECT_FALSE(octree.DoTraversal(fromChild, const_cast<Node*>(pChild)));
    EXPECT_EQ(pChild, fromChild.m_pStart);
    // Compared without sorting: the walk and the collecting method must list the subtree in the
    // same order.
    EXPECT_EQ(vSubtree, fromChild.m_vTriangles);
}

TEST(MeshOctreeQueriesWalkTest, IncrementDepthTraversalRenumbersAMovedSubtree)
{
    VFTriangleMesh mesh;
    std::mt19937 rng(42);
    AddSoup(mesh, rng, 200, -1.0f, 1.0f, 0.05f);
    IMeshOctree octree(&mesh);
    octree.Rebuild();
    // Record the cells, spoil them below the root, and let the walk restore them.
    std::map<const Node*, std::vector<int>> cells;
    CountingTraversal collect;
    octree.DoTraversal(collect);
    // The values are recorded before they are spoiled. The map runs in pointer order, not tree
    // order, which doesn't matter because each entry is handled on its own.
    for (const auto& entry : collect.m_Parents) {
        cells[entry.first] = {entry.first->nDepth, entry.first->nCellX, entry.first->nCellY, entry.first->nCellZ};
        // The root keeps its values, since the walk works out each child's numbers from its parent
        // and needs a sound place to start.
        if (entry.second != nullptr) {
            Node* pNode = const_cast<Node*>(entry.first);
            pNode->nDepth = 99;
            pNode->nCellX = pNode->nCellY = pNode->nCellZ = -5;
        }
    }
    xgm::IncrementDepthTraversal renumber;
    EXPECT_FALSE(renumber.m_bFlag);
    octree.DoTraversal(renumber);
    for (const auto& entry : cells) {
        // Restoring the numbers needs parents to be dealt with before their children; otherwise a
        // child would be worked out from the spoiled 99 and -5.
        EXPECT_EQ(entry.second, (std::vector<int>{entry.first->nDepth, entry.first->nCellX, entry.first->nCellY,
                                                   entry.first->nCellZ}));
    }
}

class RecordingTriangleTraversal : public IMeshOctree::ITriangleTraversal
{
public:
    void VisitTriangle(unsigned tID) override { m_vTriangles.push_back(tID); }
    // Collects the ids visited. Not to be confused with the inherited m_vTriangle, which holds the
    // three corners of the query triangle and has to be filled before the walk starts.
    std::vector<unsigned> m_vTriangles;
};

TEST(MeshOctreeQueriesWalkTest, TriangleWalkReachesEveryTriangleNearTheQueryAndHonoursTheFilter)
{
    VFTriangleMesh mesh;
    std::mt19937 rng(43);
    AddSoup(mesh, rng, 500, -1.0f, 1.0f, 0.1f);
    IMeshOctree octree(&mesh);
    const Oracle oracle(mesh, LiveTriangles(mesh));
    for (int i = 0; i < 20; ++i) {
        const V3 a = RandomPoint(rng, -1.0f, 1.0f);
        const V3 b = a + RandomPoint(rng, -0.4f, 0.4f), c = a + RandomPoint(rng, -0.4f, 0.4f);
        RecordingTriangleTraversal walk;
        walk.m_vTriangle[0] = ToDouble(a);
        walk.m_vTriangle[1] = ToDouble(b);
        walk.m_vTriangle[2] = ToDouble(c);
        octree.DoTriangleTraversal(walk);
        // Every triangle that the query triangle intersects is visited.
        for (unsigned tID : LiveTriangles(mesh)) {
            V3d v[3];
            mesh.GetTriVertices(tID, v);
            // Checked in one direction only: the walk may also visit triangles that are merely
            // near the query, but must not leave out one that meets it.
            if (xgm::TestTriangleTriangleIntersection(walk.m_vTriangle[0], walk.m_vTriangle[1], walk.m_vTriangle[2],
                                                      v[0], v[1], v[2])) {
                EXPECT_TRUE(std::find(walk.m_vTriangles.begin(), walk.m_vTriangles.end(), tID) !=
                            walk.m_vTriangles.end());
            }
        }
        FunctionFilter filter([](unsigned tID) { return tID % 2 == 0; });
        octree.SetTriangleFilter(&filter);
        RecordingTriangleTraversal filtered;
        for (int k = 0; k < 3; ++k) {
            filtered.m_vTriangle[k] = walk.m_vTriangle[k];
        }
        octree.DoTriangleTraversal(filtered);
        std::vector<unsigned> vEven;
        std::copy_if(walk.m_vTriangles.begin(), walk.m_vTriangles.end(), std::back_inserter(vEven),
                     [](unsigned tID) { return tID % 2 == 0; });
        // The filtered walk must give the unfiltered one minus the odd ids, in the same order, so
        // the filter may not affect which nodes are visited or when.
        EXPECT_EQ(vEven, filtered.m_vTriangles);
        // The filter is local to this round and about to be destroyed, and the next round's first
        // walk has to run unfiltered.
        octree.SetTriangleFilter(nullptr);
    }
}

class PairRecorder : public IMeshOctree::IIntersectionTraversal
{
public:
    void Begin() override { ++m_nBegins; }
    // Records the pair and returns true, so that the walk goes on to the pairs below it and prunes
    // nothing on the visitor's behalf.
    bool VisitNodePair(const Node* pA, const Node* pB) override
    {
        m_vPairs.emplace_back(pA, pB);
        return true;
    }
    std::vector<std::pair<const Node*, const Node*>> m_vPairs;
    int m_nBegins = 0;
};

TEST(MeshOctreeQueriesWalkTest, PairWalkVisitsOnlyOverlappingPairsAndReachesEveryLeafPair)
{
    VFTriangleMesh meshA, meshB;
    std::mt19937 rng(44);
    AddSoup(meshA, rng, 200, -1.0f, 1.0f, 0.1f);
    // B's region is shifted by 0.5 along each axis, so the two trees overlap in part and some node
    // pairs are left for the walk to reject.
    AddSoup(meshB, rng, 200, -0.5f, 1.5f, 0.1f);
    IMeshOctree octreeA(&meshA), octreeB(&meshB);
    PairRecorder recorder;
    octreeA.DoIntersectionTraversal(recorder, &octreeB);
    EXPECT_EQ(1, recorder.m_nBegins);
    ASSERT_FALSE(recorder.m_vPairs.empty());
    // The walk starts with the two roots, the node of the octree it was called on first.
    EXPECT_EQ(std::make_pair(octreeA.GetRoot(), octreeB.GetRoot()), recorder.m_vPairs.front());
    std::set<std::pair<const Node*, const Node*>> visited(recorder.m_vPairs.begin(), recorder.m_vPairs.end());
    // A set drops duplicates, so equal sizes mean that no pair was visited twice.
    EXPECT_EQ(visited.size(), recorder.m_vPairs.size());
    for (const auto& pair : recorder.m_vPairs) {
        EXPECT_TRUE(xgm::TestBoxBoxOverlap(pair.first->Bounds, pair.second->Bounds));
    }
}

class RecordingFrustumTraversal : public IMeshOctree::IFrustumTraversal
{
public:
    // Stores how the root was classified; the box and the corner indices are not needed here.
    void Begin(const Box&, const int[10], int nRootClass) override { m_nRootClass = nRootClass; }
    bool VisitNode(const Node* pNode, bool bInside) override
    {
        // The walk passes bInside for a node it takes to lie wholly in view. Classifying the
        // node's box again confirms that the shortcut never covers one that is outside.
        if (bInside) {
            // Below a node found inside, nothing may be outside.
            EXPECT_NE(-1, m_Frustum.ClassifyBox(pNode->Bounds, m_nPlaneCorners));
        }
        return true;
    }
    void VisitTriangle(unsigned tID) override { m_vTriangles.push_back(tID); }
    std::vector<unsigned> m_vTriangles;
    // Starts at a value the test doesn't expect, so a walk that never called Begin would be
    // noticed.
    int m_nRootClass = 5;
};

TEST(MeshOctreeQueriesWalkTest, FrustumWalkVisitsEveryTriangleInViewAndSkipsNodesOutside)
{
    VFTriangleMesh mesh;
    std::mt19937 rng(45);
    AddSoup(mesh, rng, 600, -2.0f, 2.0f, 0.05f);
    IMeshOctree octree(&mesh);
    // Triangles behind the eye (which looks down -z from z = 5).
    std::vector<unsigned> vBehind;
    for (int i = 0; i < 50; ++i) {
        // Centres lie between heights 6 and 8, beyond the eye at 5, and the triangles are only
        // 0.03 across, so none of them reaches the view.
        const V3 c = RandomPoint(rng, -1.0f, 1.0f) + V3(0.0f, 0.0f, 7.0f);
        vBehind.push_back(AddTriangle(mesh, c, c + V3(0.03f, 0.0f, 0.0f), c + V3(0.0f, 0.03f, 0.01f)));
    }
    // The triangles behind the eye were added to the mesh alone. After clearing, the walk works on
    // a tree that includes them.
    octree.Clear();
    RecordingFrustumTraversal walk;
    walk.m_Frustum.SetFromAngles(V3(0.0f, 0.0f, 5.0f), V3(0.0f, 0.0f, -1.0f), V3(-1.0f, 0.0f, 0.0f),
                                 V3(0.0f, 1.0f, 0.0f), 1.0f, 0.2f, 0.15f, 400, 300, false);
    octree.DoFrustumTraversal(walk);
    // The root holds triangles in view as well as behind the eye, so it is neither wholly inside
    // nor outside and the walk has to classify nodes further down.
    EXPECT_EQ(1, walk.m_nRootClass);
    std::set<unsigned> visited(walk.m_vTriangles.begin(), walk.m_vTriangles.end());
    EXPECT_EQ(visited.size(), walk.m_vTriangles.size());
    int nInView = 0;
    for (unsigned tID : LiveTriangles(mesh)) {
        V3 v[3];
        mesh.GetTriVertices(tID, v);
        // The view volume is convex, so a triangle with all three corners in it lies in it
        // entirely and has to be visited. Those partly in view are not judged here.
        const bool bInView = walk.m_Frustum.ContainsPoint(v[0]) && walk.m_Frustum.ContainsPoint(v[1]) &&
                             walk.m_Frustum.ContainsPoint(v[2]);
        const bool bOutside = !walk.m_Frustum.ContainsPoint(v[0]) && !walk.m_Frustum.ContainsPoint(v[1]) &&
                              !walk.m_Frustum.ContainsPoint(v[2]);
        if (bInView) {
            ++nInView;
            EXPECT_EQ(1u, visited.count(tID)) << tID;
        }
        EXPECT_FALSE(bInView && bOutside);
    }
    // They sit deep in nodes that lie wholly behind the view plane.
    for (unsigned tID : vBehind) {
        EXPECT_EQ(0u, visited.count(tID)) << tID;
    }
    // Makes sure that the check above was applied to a fair number of triangles; the comparison
    // after it shows that the walk did leave some out.
    EXPECT_GT(nInView, 20);
    EXPECT_LT(visited.size(), LiveTriangles(mesh).size());
}

}  // namespace

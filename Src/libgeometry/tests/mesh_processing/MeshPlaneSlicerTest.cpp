// The plane slicer: loops and paths, the kept side with its groups, winding
// and UVs, snapping that leaves the input untouched, and capped halves.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

#include "SamplingTestUtil.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "geometry/XForm3.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshPlaneSlicer.h"
#include "mesh_processing/MeshUtilsMeasures.h"
#include "platform/DebugOutput.h"

namespace {

using xgm::Frame3f;
using xgm::IMesh;
using xgm::MeshPlaneSlicer;
using xgm::VFTriangleMesh;
using V3f = Wm4::Vector3f;

// A right-handed plane frame whose Z axis is the normalised normal (so that
// opposite normals give exactly opposite axes).
Frame3f Plane(const V3f& vOrigin, V3f vNormal)
{
    vNormal.Normalize();
    // The helper axis switches to Y once the normal is within about 26 degrees of X, since
    // projecting out a nearly parallel axis would leave almost nothing to normalise. Only the size
    // of the X component is tested, so a normal and its opposite pick the same helper.
    const V3f vA = std::fabs(vNormal[0]) < 0.9f ? V3f(1, 0, 0) : V3f(0, 1, 0);
    // The normal enters this projection twice, so its sign cancels: opposite normals get the same
    // X axis, and only Y and Z flip. The test that compares crossings bit for bit between two
    // opposite planes relies on this.
    V3f vX = vA - vNormal * vA.Dot(vNormal);
    vX.Normalize();
    const V3f vY = vNormal.Cross(vX);
    return Frame3f(vOrigin, vX, vY, vNormal);
}

// Every byte of every vertex (position, normal) and triangle of the mesh.
std::vector<unsigned char> Snapshot(const VFTriangleMesh& mesh)
{
    std::vector<unsigned char> vBytes;
    // Vertex ids may have gaps, so the walk runs up to the maximum id and skips ids not in use.
    // The ids themselves are not recorded, only the order of the vertices and the indices held by
    // the triangles.
    for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
        if (!mesh.IsVertex(vID)) {
            continue;
        }
        V3f p, n;
        mesh.GetVertex(vID, p, &n);
        // Raw bytes are compared rather than floats, so a change in the last bit shows up, and so
        // does a zero that changes sign.
        const unsigned char* pP = reinterpret_cast<const unsigned char*>(&p);
        const unsigned char* pN = reinterpret_cast<const unsigned char*>(&n);
        vBytes.insert(vBytes.end(), pP, pP + sizeof(p));
        vBytes.insert(vBytes.end(), pN, pN + sizeof(n));
    }
    for (const auto& t : edittest::TriangleList(mesh)) {
        const unsigned char* pT = reinterpret_cast<const unsigned char*>(t.data());
        vBytes.insert(vBytes.end(), pT, pT + sizeof(unsigned) * 3);
    }
    return vBytes;
}

// The volume is signed by the winding, so a closed mesh facing outwards gives a positive value.
// The centre and inertia are filled in only because the call requires them.
double Volume(const VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    Wm4::Vector3d vCenter;
    Wm4::Matrix3d mInertia;
    MeshUtils::ComputeMassProperties(mesh, xgm::XForm3d(), dVolume, vCenter, mInertia);
    return dVolume;
}

// A closed torus about the Z axis, facing outwards. Its rings sit half a step
// off the equators, so with an even ring count it is mirror-symmetric about
// z = 0 with no vertex near it.
void AddTorus(VFTriangleMesh& mesh, float R, float r, int nU, int nV)
{
    const float fPi = 3.14159265358979f;
    std::vector<unsigned> vIDs;
    for (int i = 0; i < nU; ++i) {
        const float u = 2.0f * fPi * float(i) / float(nU);
        for (int j = 0; j < nV; ++j) {
            // With r = 0.75 and nV = 16 the first ring is at v = pi/16, so the vertices nearest to
            // z = 0 are at a height of about 0.146. A cut at z = 0 therefore crosses edges and
            // never meets a vertex.
            const float v = 2.0f * fPi * (float(j) + 0.5f) / float(nV);
            const V3f p((R + r * std::cos(v)) * std::cos(u), (R + r * std::cos(v)) * std::sin(u), r * std::sin(v));
            const V3f n(std::cos(v) * std::cos(u), std::cos(v) * std::sin(u), std::sin(v));
            vIDs.push_back(mesh.AppendVertex(p, &n));
        }
    }
    // Both indices wrap, so the last column joins the first: with nU = 40, Id(40, j) is Id(0, j).
    // The seam shares its vertices, which is what makes the torus closed.
    auto Id = [&](int i, int j) { return vIDs[(i % nU) * nV + (j % nV)]; };
    for (int i = 0; i < nU; ++i) {
        for (int j = 0; j < nV; ++j) {
            // The first edge runs along u and the next along v, and their cross product points out
            // of the tube. Reversing the order would turn the volume negative.
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
}

// A height field over an n x n grid of unit cells with integer heights
// -1, 0, 1, so that many vertices lie on z = 0 and on other lattice planes.
void AddTerraces(VFTriangleMesh& mesh, int n)
{
    std::vector<unsigned> vIDs;
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            // Heights repeat every three steps: (0,0), (0,1), (0,2) give -1, 0, 1. A step along
            // the cell diagonal adds 3 to 2i + j, so both ends of a diagonal have equal height and
            // some diagonals lie wholly in z = 0, the hardest case for a cut there.
            const float h = float(((2 * i + j) % 3) - 1);
            vIDs.push_back(mesh.AppendVertex(V3f(float(i), float(j), h)));
        }
    }
    // A row holds n + 1 vertices, one more than its cells, hence the stride.
    auto Id = [&](int i, int j) { return vIDs[i * (n + 1) + j]; };
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j), Id(i + 1, j + 1));
            mesh.AppendTriangle(Id(i, j), Id(i + 1, j + 1), Id(i, j + 1));
        }
    }
}

// The result vertices made for crossings, from the loops and paths.
std::set<unsigned> CrossingVertices(const MeshPlaneSlicer& slicer)
{
    std::set<unsigned> vIDs;
    for (const auto& entry : slicer.GetEdgeCrossings()) {
        // A crossing can be recorded without a vertex in the result, and InvalidID must not enter
        // the set as though it were a real id.
        if (entry.second.nVertexID != IMesh::InvalidID) {
            vIDs.insert(entry.second.nVertexID);
        }
    }
    return vIDs;
}

// Positive on the side the normal points to, so the kept side is negative. The arithmetic is in
// double, which lets lattice points cancel to exactly zero: for origin (3,2,0) and normal
// (1,0,-1), the terrace vertex (4,0,1) gives n - n = 0.
double SignedDistance(const Frame3f& plane, const V3f& p)
{
    const V3f o = plane.GetOrigin(), n = plane.GetZAxis();
    return (double(p[0]) - o[0]) * n[0] + (double(p[1]) - o[1]) * n[1] + (double(p[2]) - o[2]) * n[2];
}

TEST(MeshPlaneSlicer, ClosedSphereGivesOneLoopAndKeepsOnlyTheNegativeSide)
{
    VFTriangleMesh sphere;
    samplingtest::AddSphere(sphere, V3f(0, 0, 0), 1.0f, 15, 24);
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&sphere, nullptr);
    slicer.SetPlane(Plane(V3f(0, 0, 0), V3f(0, 0, 1)));
    ASSERT_TRUE(slicer.Compute());

    std::vector<std::vector<int>> vLoops, vPaths;
    slicer.GetLoops(vLoops);
    slicer.GetPaths(vPaths);
    ASSERT_EQ(vLoops.size(), 1u);
    EXPECT_TRUE(vPaths.empty());
    // The sphere has 24 cells around, and each one the plane passes through contributes two
    // crossings: 2 * 24 = 48.
    EXPECT_EQ(vLoops[0].size(), 48u);  // a vertical and a diagonal edge per cell

    const VFTriangleMesh& side = slicer.GetSideMesh();
    const std::set<unsigned> vCrossings = CrossingVertices(slicer);
    // Set equality works both ways: the loop visits each crossing vertex, and it holds no vertex
    // of any other kind.
    EXPECT_EQ(std::set<unsigned>(vLoops[0].begin(), vLoops[0].end()), vCrossings);
    for (auto it = side.VerticesBegin(); it != side.VerticesEnd(); ++it) {
        V3f p;
        side.GetVertex(*it, p);
        // Crossing vertices are excused by id rather than by a tolerance on z, because rounding
        // may put them slightly above zero. A kept original vertex has to be strictly below.
        EXPECT_TRUE(p[2] < 0.0f || vCrossings.count(*it) == 1) << "vertex " << *it << " at z " << p[2];
    }
    // The cut surface is an open oriented manifold whose only boundary is the loop.
    EXPECT_TRUE(edittest::IsOrientedManifold(edittest::TriangleList(side), false));
    for (int vID : vLoops[0]) {
        EXPECT_TRUE(side.IsBoundaryVertex(static_cast<unsigned>(vID)));
    }
}

TEST(MeshPlaneSlicer, OpenSheetGivesPathsOnly)
{
    VFTriangleMesh sheet;
    samplingtest::AddPlane(sheet, 1.0f, 8);
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&sheet, nullptr);
    // The cut is the line x + 0.2y = 0.13. At y = 1 and y = -1 it has x = -0.07 and x = 0.33, well
    // inside the sheet, so it leaves through the two y borders and not through the x ones.
    slicer.SetPlane(Plane(V3f(0.13f, 0, 0), V3f(1, 0.2f, 0)));
    ASSERT_TRUE(slicer.Compute());
    std::vector<std::vector<int>> vLoops, vPaths;
    slicer.GetLoops(vLoops);
    slicer.GetPaths(vPaths);
    EXPECT_TRUE(vLoops.empty());
    ASSERT_EQ(vPaths.size(), 1u);
    // Both ends lie on the sheet's border.
    const VFTriangleMesh& side = slicer.GetSideMesh();
    for (int vID : {vPaths[0].front(), vPaths[0].back()}) {
        V3f p;
        side.GetVertex(static_cast<unsigned>(vID), p);
        // The absolute value is used because the test does not fix which end of the path comes
        // first.
        EXPECT_NEAR(std::fabs(p[1]), 1.0f, 1e-5f);
    }
}

TEST(MeshPlaneSlicer, PlaneMissingTheMeshKeepsThePreviousOutput)
{
    VFTriangleMesh sphere;
    samplingtest::AddSphere(sphere, V3f(0, 0, 0), 1.0f, 9, 12);
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&sphere, nullptr);
    VFTriangleMesh output;
    xgm::UVLayerMesh outputUV;
    // This first cut succeeds and fills the output and the vertex map, so the failing calls below
    // have earlier results that they could damage.
    slicer.SetPlane(Plane(V3f(0, 0, 0.25f), V3f(0, 0, 1)));
    ASSERT_TRUE(slicer.Compute(&output, &outputUV));
    const std::vector<unsigned char> vBefore = Snapshot(output);
    const std::vector<unsigned> vMapBefore = slicer.GetVertexMap();

    std::vector<xgm::PolyLine3f> vPolylines;
    // At z = 2 the whole sphere is on the kept side, at z = -3 none of it is. Both count as a
    // miss: Compute returns false rather than copying the whole mesh or returning an empty one.
    for (float z : {2.0f, -3.0f}) {
        slicer.SetPlane(Plane(V3f(0, 0, z), V3f(0, 0, 1)));
        EXPECT_FALSE(slicer.Compute(&output, &outputUV)) << z;
        EXPECT_FALSE(slicer.ComputePolylines(vPolylines)) << z;
        EXPECT_EQ(Snapshot(output), vBefore);
        EXPECT_EQ(slicer.GetVertexMap(), vMapBefore);
        std::vector<std::vector<int>> vLoops;
        slicer.GetLoops(vLoops);
        // Unlike the output and the vertex map, the loops do not survive a miss; they are emptied.
        EXPECT_TRUE(vLoops.empty());
    }
    EXPECT_TRUE(vPolylines.empty());
}

// The input is passed as its own output. Compute has to return false before it writes anything,
// which the byte comparison confirms.
TEST(MeshPlaneSlicer, OutputThatIsTheInputIsRefused)
{
    VFTriangleMesh sphere;
    samplingtest::AddSphere(sphere, V3f(0, 0, 0), 1.0f, 9, 12);
    const std::vector<unsigned char> vBefore = Snapshot(sphere);
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&sphere, nullptr);
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(slicer.Compute(&sphere));
    EXPECT_EQ(Snapshot(sphere), vBefore);
}

// Planes through lattice vertices of the terraces: with snapping, the on-plane
// vertices are left out, every triangle is crossed on 0 or 2 edges, and the
// input comes back bit-identical.
struct LatticePlane
{
    V3f vOrigin;
    // Need not have unit length, since Plane normalises it.
    V3f vNormal;
};

class MeshPlaneSlicerLattice : public ::testing::TestWithParam<LatticePlane>
{
};

TEST_P(MeshPlaneSlicerLattice, SnappingKeepsTheCutManifoldAndTheInputUntouched)
{
    VFTriangleMesh terraces;
    AddTerraces(terraces, 9);
    const std::vector<unsigned char> vBefore = Snapshot(terraces);
    const Frame3f plane = Plane(GetParam().vOrigin, GetParam().vNormal);
    std::vector<unsigned> vOnPlane;
    for (auto it = terraces.VerticesBegin(); it != terraces.VerticesEnd(); ++it) {
        V3f p;
        terraces.GetVertex(*it, p);
        // An exact comparison is intended: only vertices that lie precisely on the plane are
        // collected, and the lattice coordinates make that exact zero reachable.
        if (SignedDistance(plane, p) == 0.0) {
            vOnPlane.push_back(*it);
        }
    }
    // Guards the test itself, as a plane that touched no vertex would never exercise the snapping.
    ASSERT_FALSE(vOnPlane.empty());

    MeshPlaneSlicer slicer;
    slicer.SetMesh(&terraces, nullptr);
    slicer.SetPlane(plane);
    xgm::DebugOutputCapture capture;
    ASSERT_TRUE(slicer.Compute());
    EXPECT_EQ(Snapshot(terraces), vBefore);
    // The test without snapping expects a message starting with these words for on-plane vertices,
    // so their absence here shows that snapping left no such case.
    EXPECT_EQ(capture.Text().find("Count is"), std::string::npos) << capture.Text();
    EXPECT_EQ(capture.Text().find("lgASSERT"), std::string::npos) << capture.Text();

    for (unsigned vID : vOnPlane) {
        // An on-plane vertex counts as being on the dropped side, so it has no counterpart in the
        // result; new crossing vertices stand in its place.
        EXPECT_EQ(slicer.GetVertexMap()[vID], IMesh::InvalidID);
    }
    for (auto it = terraces.TrianglesBegin(); it != terraces.TrianglesEnd(); ++it) {
        const unsigned* t = terraces.GetTriangle(*it);
        int nCrossed = 0;
        for (int i = 0; i < 3; ++i) {
            // Once each vertex is on one side or the other, a triangle is split two to one or not
            // at all. For z = 0, the triangle (0,1), (1,1), (1,2) has heights 0, -1, 0; the zeros
            // count as above, so the two edges at (1,1) are crossed and the flat diagonal is not.
            nCrossed += slicer.GetEdgeCrossings().count(terraces.FindEdge(t[i], t[(i + 1) % 3])) != 0 ? 1 : 0;
        }
        EXPECT_TRUE(nCrossed == 0 || nCrossed == 2) << "triangle " << *it << " has " << nCrossed;
    }
    const VFTriangleMesh& side = slicer.GetSideMesh();
    EXPECT_TRUE(edittest::IsOrientedManifold(edittest::TriangleList(side), false));
    const std::set<unsigned> vCrossings = CrossingVertices(slicer);
    for (auto it = side.VerticesBegin(); it != side.VerticesEnd(); ++it) {
        V3f p;
        side.GetVertex(*it, p);
        EXPECT_TRUE(SignedDistance(plane, p) < 0.0 || vCrossings.count(*it) == 1);
    }

    // The same with the polylines only.
    std::vector<xgm::PolyLine3f> vPolylines;
    slicer.SetPlane(plane);
    EXPECT_TRUE(slicer.ComputePolylines(vPolylines));
    EXPECT_FALSE(vPolylines.empty());
    EXPECT_EQ(Snapshot(terraces), vBefore);
}

// The second plane is an extreme case: with the normal pointing down from z = -1, the heights -1,
// 0, 1 have distances 0, -1, -2. No vertex lies strictly on the dropped side, so there is a cut
// only because on-plane vertices count as dropped.
INSTANTIATE_TEST_SUITE_P(Planes, MeshPlaneSlicerLattice,
                         ::testing::Values(LatticePlane{V3f(0, 0, 0), V3f(0, 0, 1)},
                                           LatticePlane{V3f(0, 0, -1), V3f(0, 0, -1)},
                                           LatticePlane{V3f(4, 0, 0), V3f(1, 0, 0)},
                                           LatticePlane{V3f(3, 2, 0), V3f(1, 0, -1)},
                                           LatticePlane{V3f(2, 2, 0), V3f(1, -1, 0)}));

TEST(MeshPlaneSlicer, WithoutSnappingOnPlaneVerticesAreReportedAndNothingBreaks)
{
    VFTriangleMesh terraces;
    AddTerraces(terraces, 6);
    const std::vector<unsigned char> vBefore = Snapshot(terraces);
    MeshPlaneSlicer slicer;
    slicer.SetSnapOnPlaneVertices(false);
    slicer.SetMesh(&terraces, nullptr);
    slicer.SetPlane(Plane(V3f(0, 0, 0), V3f(0, 0, 1)));
    xgm::DebugOutputCapture capture;
    EXPECT_TRUE(slicer.Compute());
    EXPECT_EQ(Snapshot(terraces), vBefore);
    // The text is matched literally, including the three spaces, the six decimals and the line
    // end, so a change to the message format breaks this test.
    EXPECT_NE(capture.Text().find("Count is 3   origin is 0.000000 0.000000 0.000000\n"), std::string::npos);
    // A vertex on the plane is not kept; its crossings sit on it.
    for (auto it = terraces.VerticesBegin(); it != terraces.VerticesEnd(); ++it) {
        V3f p;
        terraces.GetVertex(*it, p);
        // The comparison is strict and holds in both directions: each vertex below zero has a
        // counterpart in the result, and those at exactly zero have none, just as with snapping.
        EXPECT_EQ(slicer.GetVertexMap()[*it] != IMesh::InvalidID, p[2] < 0.0f);
    }
}

// Makes output vertices until the budget runs out, then throws.
class ThrowingMesh : public VFTriangleMesh
{
public:
    unsigned AppendVertex(const V3f& vPosition, const V3f* pNormal = nullptr) override
    {
        // The old value is tested before the decrement, so a budget of 20 allows 20 vertices and
        // the 21st call throws. The counter is then negative, and later calls succeed.
        if (m_nBudget-- == 0) {
            throw std::runtime_error("out of room");
        }
        return VFTriangleMesh::AppendVertex(vPosition, pNormal);
    }
    using VFTriangleMesh::AppendVertex;
    int m_nBudget = 20;
};

TEST(MeshPlaneSlicer, ExceptionMidCutStillRestoresSnappedVertices)
{
    VFTriangleMesh terraces;
    AddTerraces(terraces, 6);
    const std::vector<unsigned char> vBefore = Snapshot(terraces);
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&terraces, nullptr);
    slicer.SetPlane(Plane(V3f(0, 0, 0), V3f(0, 0, 1)));
    // Of the 49 terrace vertices 17 have height -1 and are kept. Together with the crossings that
    // exceeds the budget of 20, so the exception strikes while the cut is under way.
    ThrowingMesh output;
    EXPECT_THROW(slicer.Compute(&output), std::runtime_error);
    // Snapping acts on vertices of the input mesh itself, so they must be put back when an
    // exception leaves Compute as well as on a normal return.
    EXPECT_EQ(Snapshot(terraces), vBefore);
}

TEST(MeshPlaneSlicer, OppositeNormalsGiveCoincidentCrossingsAndCoverTheInput)
{
    VFTriangleMesh sphere;
    samplingtest::AddSphere(sphere, V3f(0.1f, -0.2f, 0.05f), 1.3f, 14, 20);
    const V3f vOrigin(0.03f, 0.11f, -0.07f);
    const V3f vNormal(0.3f, -0.2f, 1.0f);
    MeshPlaneSlicer below, above;
    below.SetMesh(&sphere, nullptr);
    above.SetMesh(&sphere, nullptr);
    below.SetPlane(Plane(vOrigin, vNormal));
    above.SetPlane(Plane(vOrigin, -vNormal));
    ASSERT_TRUE(below.Compute());
    ASSERT_TRUE(above.Compute());

    const auto& crossingsBelow = below.GetEdgeCrossings();
    const auto& crossingsAbove = above.GetEdgeCrossings();
    ASSERT_EQ(crossingsBelow.size(), crossingsAbove.size());
    for (const auto& entry : crossingsBelow) {
        const auto found = crossingsAbove.find(entry.first);
        ASSERT_NE(found, crossingsAbove.end());
        V3f a, b;
        // The two results number their vertices independently, so a crossing is matched through
        // the edge id of the shared input and then looked up in each side mesh.
        below.GetSideMesh().GetVertex(entry.second.nVertexID, a);
        above.GetSideMesh().GetVertex(found->second.nVertexID, b);
        // Bitwise equality, with no tolerance, means the two halves can be joined along the cut
        // without a gap. It requires the crossing to come out the same whichever side is kept.
        EXPECT_EQ(std::memcmp(&a, &b, sizeof(a)), 0) << "edge " << entry.first;
    }
    const double fArea = MeshUtils::ComputeArea(sphere);
    // Each piece of the sphere must end up in exactly one half, so the areas add up to the whole;
    // an overlap would push the sum above it and a hole would pull it below.
    EXPECT_NEAR(MeshUtils::ComputeArea(below.GetSideMesh()) + MeshUtils::ComputeArea(above.GetSideMesh()), fArea,
                1e-5 * fArea);
}

// Quadrant of a point about the Z axis; the sphere's meridians run along the
// quadrant borders, so every triangle and every piece of one lies in one.
unsigned Quadrant(const V3f& p)
{
    // Gives 1 to 4, for example 1 for (-,-) and 4 for (+,+). A coordinate of exactly zero counts
    // as negative.
    return 1 + (p[0] > 0 ? 1 : 0) + (p[1] > 0 ? 2 : 0);
}

TEST(MeshPlaneSlicer, FaceGroupsAndWindingAreKept)
{
    VFTriangleMesh sphere;
    samplingtest::AddSphere(sphere, V3f(0, 0, 0), 1.0f, 12, 16);
    for (auto it = sphere.TrianglesBegin(); it != sphere.TrianglesEnd(); ++it) {
        sphere.SetTriangleGroup(*it, Quadrant(sphere.GetTriCentroid(*it)) + 10);
    }
    // The third normal points down, so the upper part of the sphere is kept and both orientations
    // of the plane are tried.
    for (const V3f& vNormal : {V3f(0, 0, 1), V3f(0.2f, 0.1f, 1.0f), V3f(-0.3f, 0.1f, -1.0f)}) {
        MeshPlaneSlicer slicer;
        slicer.SetMesh(&sphere, nullptr);
        slicer.SetPlane(Plane(V3f(0, 0, 0.137f), vNormal));
        ASSERT_TRUE(slicer.Compute());
        const VFTriangleMesh& side = slicer.GetSideMesh();
        ASSERT_GT(side.GetTriangleCount(), 0u);
        // The groups are 11 to 14, so the next free id is 15. The result has to carry this counter
        // over along with the groups.
        EXPECT_EQ(side.GetNextGroupID(), 15u);
        for (auto it = side.TrianglesBegin(); it != side.TrianglesEnd(); ++it) {
            const V3f vCentroid = side.GetTriCentroid(*it);
            EXPECT_EQ(side.GetTriangleGroup(*it), Quadrant(vCentroid) + 10) << "triangle " << *it;
            // On a sphere about the origin the centroid points outwards, so a negative product
            // would mean a flipped triangle. Zero is let through.
            EXPECT_GE(side.GetTriNormal(*it).Dot(vCentroid), 0.0f) << "triangle " << *it;
        }
    }
}

TEST(MeshPlaneSlicer, CarriedUVsInterpolateAlongTheCutEdges)
{
    VFTriangleMesh sphere;
    samplingtest::AddSphere(sphere, V3f(0, 0, 0), 1.0f, 10, 14);
    // UVs linear in the position, so a crossing's UV must be that of its position.
    auto UVOf = [](const V3f& p) { return Wm4::Vector2f(0.5f + 0.4f * p[0] + 0.1f * p[2], 0.5f + 0.3f * p[1]); };
    // Sized by the maximum id, not the vertex count, because it is indexed by vertex id.
    std::vector<Wm4::Vector2f> vUVs(sphere.GetMaxVertexID());
    for (auto it = sphere.VerticesBegin(); it != sphere.VerticesEnd(); ++it) {
        V3f p;
        sphere.GetVertex(*it, p);
        vUVs[*it] = UVOf(p);
    }
    xgm::UVLayerMesh layer;
    // The 3 is the group given to the layer's triangles, and it is expected again on the triangles
    // of the cut layer.
    layer.BuildFromUVArray(sphere, vUVs, 3);

    MeshPlaneSlicer slicer;
    slicer.SetMesh(&sphere, &layer);
    slicer.SetPlane(Plane(V3f(0, 0, 0.21f), V3f(0.1f, 0.2f, 1.0f)));
    VFTriangleMesh output;
    xgm::UVLayerMesh outputUV;
    ASSERT_TRUE(slicer.Compute(&output, &outputUV));
    EXPECT_EQ(outputUV.GetBaseMesh(), &output);
    EXPECT_EQ(outputUV.GetTriangleCount(), output.GetTriangleCount());
    const std::set<unsigned> vCrossings = CrossingVertices(slicer);
    size_t nCutCorners = 0;
    for (auto it = output.TrianglesBegin(); it != output.TrianglesEnd(); ++it) {
        // The layer shares triangle ids with its base mesh but has vertex ids of its own, so
        // corner k of one corresponds to corner k of the other, while the vertex ids must not be
        // mixed.
        ASSERT_TRUE(outputUV.IsTriangle(*it));
        EXPECT_EQ(outputUV.GetTriangleGroup(*it), 3u);
        const unsigned* t = output.GetTriangle(*it);
        const unsigned* uv = outputUV.GetTriangle(*it);
        for (int k = 0; k < 3; ++k) {
            V3f p, q;
            output.GetVertex(t[k], p);
            outputUV.GetVertex(uv[k], q);
            const Wm4::Vector2f vExpected = UVOf(p);
            EXPECT_NEAR(q[0], vExpected[0], 2e-6f);
            EXPECT_NEAR(q[1], vExpected[1], 2e-6f);
            nCutCorners += vCrossings.count(t[k]);
        }
    }
    // Makes sure that interpolated corners were among those checked, not just corners copied from
    // the input.
    EXPECT_GT(nCutCorners, 0u);

    // A UV layer on one side only carries nothing.
    slicer.SetMesh(&sphere, nullptr);
    slicer.SetPlane(Plane(V3f(0, 0, 0.21f), V3f(0.1f, 0.2f, 1.0f)));
    ASSERT_TRUE(slicer.Compute(&output, &outputUV));
    // The layer still held the triangles of the earlier cut, so a count of zero shows that Compute
    // clears it when the input has no UVs.
    EXPECT_EQ(outputUV.GetTriangleCount(), 0u);
    slicer.SetMesh(&sphere, &layer);
    slicer.SetPlane(Plane(V3f(0, 0, 0.21f), V3f(0.1f, 0.2f, 1.0f)));
    ASSERT_TRUE(slicer.Compute(&output, nullptr));
    EXPECT_EQ(outputUV.GetTriangleCount(), 0u);
}

TEST(MeshPlaneSlicer, LoopsDoNotRepeatTheirStartButTheirPolylinesDo)
{
    // Two spheres; the one with the smaller triangle ids lies at +x.
    VFTriangleMesh mesh;
    samplingtest::AddSphere(mesh, V3f(5, 0, 0), 1.0f, 11, 13);
    samplingtest::AddSphere(mesh, V3f(-5, 0, 0), 1.0f, 11, 13);
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&mesh, nullptr);
    slicer.SetPlane(Plane(V3f(0, 0, 0.3f), V3f(0, 0, 1)));
    ASSERT_TRUE(slicer.Compute());
    std::vector<std::vector<int>> vLoops;
    slicer.GetLoops(vLoops);
    ASSERT_EQ(vLoops.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(std::set<int>(vLoops[i].begin(), vLoops[i].end()).size(), vLoops[i].size());
        V3f p;
        slicer.GetSideMesh().GetVertex(static_cast<unsigned>(vLoops[i][0]), p);
        // Loops come in the order of the triangle ids they start from, so the sphere added first
        // gives loop 0.
        EXPECT_EQ(p[0] > 0.0f, i == 0) << "loop " << i;
    }

    std::vector<xgm::PolyLine3f> vPolylines(1);
    slicer.SetPlane(Plane(V3f(0, 0, 0.3f), V3f(0, 0, 1)));
    ASSERT_TRUE(slicer.ComputePolylines(vPolylines));
    ASSERT_EQ(vPolylines.size(), 3u);  // appended after the entry already there
    for (size_t i = 0; i < 2; ++i) {
        const auto& vPoints = vPolylines[i + 1].GetVertices();
        // A polyline has no closed flag in this comparison: the loop's first point is added again
        // at the end, hence one point more than the loop has ids.
        ASSERT_EQ(vPoints.size(), vLoops[i].size() + 1);
        EXPECT_EQ(vPoints.front(), vPoints.back());
        EXPECT_EQ(vPoints.front()[0] > 0.0f, i == 0);
    }
}

TEST(MeshPlaneSlicer, SecondComputeWithoutNewPlaneBuildsAFreshResult)
{
    VFTriangleMesh sphere;
    samplingtest::AddSphere(sphere, V3f(0, 0, 0), 1.0f, 9, 12);
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&sphere, nullptr);
    slicer.SetPlane(Plane(V3f(0, 0, 0.2f), V3f(0, 0, 1)));
    VFTriangleMesh first;
    ASSERT_TRUE(slicer.Compute(&first));
    ASSERT_TRUE(slicer.Compute());
    // The first result went to an outside mesh and the second to the slicer's own. Equal bytes
    // show that the second run neither appended to nor reused leftovers of the first.
    EXPECT_EQ(Snapshot(slicer.GetSideMesh()), Snapshot(first));
    std::vector<std::vector<int>> vLoops;
    slicer.GetLoops(vLoops);
    ASSERT_EQ(vLoops.size(), 1u);
    for (int vID : vLoops[0]) {
        // The loop ids belong to the latest result, so they must be valid in the side mesh now.
        EXPECT_TRUE(slicer.GetSideMesh().IsVertex(static_cast<unsigned>(vID)));
    }
}

// Capping: the kept half of a closed solid becomes a closed oriented manifold
// with half its volume; nested loops (a torus through its centre) make an
// annulus, not two overlapping discs.
struct CapCase
{
    // Becomes the suffix of the test name, so it has to be unique and limited to letters, digits
    // and underscores.
    const char* pName;
    bool bTorus;
    // One circle for the sphere; for the torus two, an outer one with a radius of about 2.74 and
    // an inner one of about 1.26.
    size_t nLoops;
};

class MeshPlaneSlicerCaps : public ::testing::TestWithParam<CapCase>
{
};

TEST_P(MeshPlaneSlicerCaps, FilledHalfIsClosedWithHalfTheVolume)
{
    VFTriangleMesh solid;
    if (GetParam().bTorus) {
        AddTorus(solid, 2.0f, 0.75f, 40, 16);
    } else {
        samplingtest::AddSphere(solid, V3f(0, 0, 0), 1.0f, 25, 32);
    }
    const double fVolume = Volume(solid);
    // Confirms that the solid is closed and faces outwards before half of its volume is used as a
    // reference.
    ASSERT_GT(fVolume, 0.0);
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&solid, nullptr);
    slicer.SetPlane(Plane(V3f(0, 0, 0), V3f(0, 0, 1)));
    ASSERT_TRUE(slicer.Compute());
    std::vector<std::vector<int>> vLoops;
    slicer.GetLoops(vLoops);
    ASSERT_EQ(vLoops.size(), GetParam().nLoops);
    EXPECT_FALSE(MeshUtils::IsClosed(slicer.GetSideMesh()));

    // Works in place on the side mesh left by Compute, so the open check above has to come before
    // this call.
    ASSERT_TRUE(slicer.FillLoops());
    const VFTriangleMesh& half = slicer.GetSideMesh();
    EXPECT_TRUE(MeshUtils::IsClosed(half));
    EXPECT_TRUE(edittest::IsOrientedManifold(edittest::TriangleList(half), true));
    // The tolerance is one percent of the expected half. The solids are symmetric about z = 0,
    // which is why the half can be stated without computing it another way.
    EXPECT_NEAR(Volume(half), 0.5 * fVolume, 0.01 * 0.5 * fVolume);
}

INSTANTIATE_TEST_SUITE_P(Solids, MeshPlaneSlicerCaps,
                         ::testing::Values(CapCase{"sphere", false, 1}, CapCase{"torus", true, 2}),
                         [](const ::testing::TestParamInfo<CapCase>& info) { return info.param.pName; });

TEST(MeshPlaneSlicer, FillLoopsNeedsTheSideMesh)
{
    VFTriangleMesh sphere;
    samplingtest::AddSphere(sphere, V3f(0, 0, 0), 1.0f, 9, 12);
    MeshPlaneSlicer slicer;
    slicer.SetMesh(&sphere, nullptr);
    slicer.SetPlane(Plane(V3f(0, 0, 0.1f), V3f(0, 0, 1)));
    VFTriangleMesh output;
    ASSERT_TRUE(slicer.Compute(&output));
    const std::vector<unsigned char> vBefore = Snapshot(slicer.GetSideMesh());
    // Compute wrote to an outside mesh, so the slicer has no side mesh of its own to cap. The call
    // must return false and must not touch either what GetSideMesh returns.
    EXPECT_FALSE(slicer.FillLoops());
    EXPECT_EQ(Snapshot(slicer.GetSideMesh()), vBefore);
}

}  // namespace

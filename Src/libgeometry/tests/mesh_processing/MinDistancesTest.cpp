/*
 * Checks the nearest distances from the vertices, edges and triangles of a source surface to a
 * target surface, on shapes simple enough to work out by hand. A test wraps heap meshes as
 * surfaces, calls SetSurfaces and then the Compute calls it needs, which fill one array per kind
 * of element. The minimum and maximum queries read those arrays, and the Accumulate calls fold
 * vertex or edge results into the triangle array, so the matching Compute call must come first. An
 * entry without a result has FLT_MAX as its distance.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

#include "SamplingTestUtil.h"
#include "mesh/surface/GSurface.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MinDistances.h"

namespace {

using xgm::GSurface;
using xgm::MinDistances;
using Wm4::Vector3f;

// The mesh is passed on as a raw pointer. Callers create it with new and never delete it
// themselves, so do not pass a mesh that lives on the stack.
std::shared_ptr<GSurface> MakeSurface(xgm::VFTriangleMesh* pMesh)
{
    return std::make_shared<GSurface>(pMesh, nullptr, true);
}

// The stack and slice counts set how closely the flat triangles follow the round sphere, and with
// that how tight a tolerance a test can use.
std::shared_ptr<GSurface> MakeSphere(const Vector3f& c, float r, int nStacks = 16, int nSlices = 24)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    samplingtest::AddSphere(*pMesh, c, r, nStacks, nSlices);
    return MakeSurface(pMesh);
}

// One triangle, in the plane z = fZ.
std::shared_ptr<GSurface> MakeTriangle(float fZ, float fScale = 1.0f)
{
    auto* pMesh = new xgm::VFTriangleMesh();
    const unsigned a = pMesh->AppendVertex(Vector3f(0.0f, 0.0f, fZ));
    const unsigned b = pMesh->AppendVertex(Vector3f(fScale, 0.0f, fZ));
    const unsigned c = pMesh->AppendVertex(Vector3f(0.0f, fScale, fZ));
    pMesh->AppendTriangle(a, b, c);
    return MakeSurface(pMesh);
}

// For round spheres the gap is 3 - 1 - 1 = 1. The farthest source point is (-1, 0, 0), whose
// nearest target point (2, 0, 0) is 3 away. The tolerance of 0.03 allows for the flat triangles.
TEST(MinDistances, TwoSpheresThreeApartAreOneApartWithinTessellation)
{
    auto pA = MakeSphere(Vector3f(0.0f, 0.0f, 0.0f), 1.0f);
    auto pB = MakeSphere(Vector3f(3.0f, 0.0f, 0.0f), 1.0f);
    MinDistances d;
    d.SetSurfaces(pA, pB);
    d.ComputeVertexDistances(nullptr);
    d.ComputeEdgeDistances(nullptr);
    d.ComputeTriangleDistances(nullptr);
    int nKind = 0;
    // A start value that is no plausible index, so that the check below can tell whether the query
    // wrote to it.
    unsigned nIndex = 12345;
    const float fMin = d.GetMinimumDistance(&nIndex, &nKind);
    EXPECT_NEAR(fMin, 1.0f, 0.03f);
    EXPECT_NE(nKind, MinDistances::NoKind);
    EXPECT_NE(nIndex, 12345u);
    // The largest distance is from the far side of the source: 3 to the
    // nearest point of the target.
    EXPECT_NEAR(d.GetMaximumDistance(), 3.0f, 0.03f);
    for (const auto& v : d.vDistancesV) {
        ASSERT_NE(v.nTriangle, xgm::IMesh::InvalidID);
    }
}

// Distances are compared exactly, and the nearest triangle must agree too. Work must therefore
// give the same result however it is split, including which triangle wins when several are equally
// near.
TEST(MinDistances, ResultsDoNotDependOnTheNumberOfThreads)
{
    auto pA = MakeSphere(Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 20, 30);
    auto pB = MakeSphere(Vector3f(2.5f, 0.4f, 0.1f), 1.2f, 14, 18);
    MinDistances one, four;
    one.SetSurfaces(pA, pB);
    four.SetSurfaces(pA, pB);
    xgm::TrivialParallelJobManager trivial;
    samplingtest::ThreadedJobManager threaded(4);
    one.ComputeVertexDistances(&trivial);
    one.ComputeEdgeDistances(&trivial);
    one.ComputeTriangleDistances(&trivial);
    four.ComputeVertexDistances(&threaded);
    four.ComputeEdgeDistances(&threaded);
    four.ComputeTriangleDistances(&threaded);
    // The sizes must match first, because the loops index both results with the bounds of one.
    ASSERT_EQ(one.vDistancesV.size(), four.vDistancesV.size());
    ASSERT_EQ(one.vDistancesE.size(), four.vDistancesE.size());
    ASSERT_EQ(one.vDistancesT.size(), four.vDistancesT.size());
    for (size_t i = 0; i < one.vDistancesV.size(); ++i) {
        EXPECT_EQ(one.vDistancesV[i].fDistance, four.vDistancesV[i].fDistance);
        EXPECT_EQ(one.vDistancesV[i].nTriangle, four.vDistancesV[i].nTriangle);
    }
    for (size_t i = 0; i < one.vDistancesE.size(); ++i) {
        EXPECT_EQ(one.vDistancesE[i].fDistance, four.vDistancesE[i].fDistance);
        EXPECT_EQ(one.vDistancesE[i].nTriangle, four.vDistancesE[i].nTriangle);
    }
    for (size_t i = 0; i < one.vDistancesT.size(); ++i) {
        EXPECT_EQ(one.vDistancesT[i].fDistance, four.vDistancesT[i].fDistance);
        EXPECT_EQ(one.vDistancesT[i].nTriangle, four.vDistancesT[i].nTriangle);
    }
}

TEST(MinDistances, FreeSourceVertexGivesInvalidEntry)
{
    auto pSource = MakeSphere(Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 6, 8);
    xgm::VFTriangleMesh& mesh = *pSource->GetMesh();
    // Remove the triangles of the north pole vertex (the last one); the
    // vertex goes with them and its id stays below the id bound.
    const unsigned vPole = mesh.GetMaxVertexID() - 2;
    // The ids are collected before anything is removed, since removing a triangle changes the very
    // adjacency being listed.
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(vPole, vTris, false);
    for (unsigned t : vTris) {
        mesh.RemoveTriangle(t);
    }
    // The test depends on the vertex disappearing with its last triangle, so this is confirmed
    // before distances are computed.
    ASSERT_FALSE(mesh.IsVertex(vPole));
    MinDistances d;
    d.SetSurfaces(pSource, MakeSphere(Vector3f(4.0f, 0.0f, 0.0f), 1.0f, 6, 8));
    d.ComputeVertexDistances(nullptr);
    // Results are indexed by vertex id, so the array needs a slot for unused ids as well, and this
    // one must exist before it is read.
    ASSERT_GT(d.vDistancesV.size(), vPole);
    EXPECT_EQ(d.vDistancesV[vPole].fDistance, FLT_MAX);
    EXPECT_EQ(d.vDistancesV[vPole].nTriangle, xgm::IMesh::InvalidID);
}

// The threaded manager is used so that the case without any target triangle is also met inside the
// parallel jobs.
TEST(MinDistances, EmptyTargetGivesInvalidEntriesEverywhere)
{
    auto pSource = MakeSphere(Vector3f(0.0f, 0.0f, 0.0f), 1.0f, 6, 8);
    auto pTarget = MakeSurface(new xgm::VFTriangleMesh());
    MinDistances d;
    d.SetSurfaces(pSource, pTarget);
    samplingtest::ThreadedJobManager threaded(4);
    d.ComputeVertexDistances(&threaded);
    d.ComputeEdgeDistances(&threaded);
    d.ComputeTriangleDistances(&threaded);
    // Without entries the loop below would pass without checking anything.
    ASSERT_FALSE(d.vDistancesV.empty());
    for (const auto& v : d.vDistancesV) {
        EXPECT_EQ(v.fDistance, FLT_MAX);
        EXPECT_EQ(v.nTriangle, xgm::IMesh::InvalidID);
    }
    for (const auto& e : d.vDistancesE) {
        EXPECT_EQ(e.fDistance, FLT_MAX);
    }
    for (const auto& t : d.vDistancesT) {
        EXPECT_EQ(t.fDistance, FLT_MAX);
    }
    int nKind = 0;
    unsigned nIndex = 77;
    // With no valid entry the minimum stays FLT_MAX, the kind becomes -1 and the index keeps the
    // caller's 77, so a caller must look at the kind before using the index.
    EXPECT_EQ(d.GetMinimumDistance(&nIndex, &nKind), FLT_MAX);
    EXPECT_EQ(nKind, -1);
    EXPECT_EQ(nIndex, 77u);
    // Invalid entries must not take part in the maximum; if they did, the result would be FLT_MAX
    // instead of 0. The index pointer may be null.
    EXPECT_EQ(d.GetMaximumDistance(nullptr, &nKind), 0.0f);
    EXPECT_EQ(nKind, -1);
}

// The target rises from z = 0 away from its corner at the origin, so the origin is the only common
// point. It is source vertex 0 and also an end of two source edges, so both arrays contain a zero
// and the vertex array has to win. Triangle distances are never computed, which the query must
// tolerate.
TEST(MinDistances, TouchingSurfacesReportZeroInTheFirstArrayThatHasIt)
{
    // The target triangle's corner touches the source triangle's corner.
    auto pSource = MakeTriangle(0.0f);
    auto* pMesh = new xgm::VFTriangleMesh();
    const unsigned a = pMesh->AppendVertex(Vector3f(0.0f, 0.0f, 0.0f));
    const unsigned b = pMesh->AppendVertex(Vector3f(-1.0f, 0.0f, 1.0f));
    const unsigned c = pMesh->AppendVertex(Vector3f(0.0f, -1.0f, 1.0f));
    pMesh->AppendTriangle(a, b, c);
    MinDistances d;
    d.SetSurfaces(pSource, MakeSurface(pMesh));
    d.ComputeVertexDistances(nullptr);
    d.ComputeEdgeDistances(nullptr);
    int nKind = 0;
    unsigned nIndex = 99;
    EXPECT_EQ(d.GetMinimumDistance(&nIndex, &nKind), 0.0f);
    EXPECT_EQ(nKind, MinDistances::VertexKind);
    EXPECT_EQ(nIndex, 0u);
}

// One way of folding distances into a triangle: bKeepMinimum selects the smallest or the largest
// value, bEdges adds the edge distances to the corner distances, and sName labels a failure.
struct AccumulateCase
{
    const char* sName;
    bool bKeepMinimum;
    bool bEdges;
    float fExpected;
};

class MinDistancesAccumulate : public ::testing::TestWithParam<AccumulateCase>
{
};

// A source triangle tilted over the target plane z = 0: corners at heights
// 1, 2 and 3, so corner distances are 1, 2, 3 and edge distances 1, 1, 2.
TEST_P(MinDistancesAccumulate, CombinesCornersAndEdges)
{
    const AccumulateCase& c = GetParam();
    auto* pMesh = new xgm::VFTriangleMesh();
    const unsigned a = pMesh->AppendVertex(Vector3f(0.0f, 0.0f, 1.0f));
    const unsigned b = pMesh->AppendVertex(Vector3f(1.0f, 0.0f, 2.0f));
    const unsigned d0 = pMesh->AppendVertex(Vector3f(0.0f, 1.0f, 3.0f));
    pMesh->AppendTriangle(a, b, d0);
    auto pSource = MakeSurface(pMesh);
    auto pTarget = MakeTriangle(0.0f, 20.0f);
    // Move the big target triangle so that it lies under the whole source.
    for (unsigned v = 0; v < 3; ++v) {
        // Scaled by 20 and shifted by -5, the target has corners (-5, -5), (15, -5) and (-5, 15).
        // The source corners lie above its inside, so each distance is simply the height.
        Vector3f p;
        pTarget->GetMesh()->GetVertex(v, p);
        pTarget->GetMesh()->SetVertex(v, p - Vector3f(5.0f, 5.0f, 0.0f));
    }
    MinDistances d;
    d.SetSurfaces(pSource, pTarget);
    d.ComputeVertexDistances(nullptr);
    d.ComputeEdgeDistances(nullptr);
    // The Accumulate calls below do not reset, so the array must be prepared here. Its start value
    // must not count in either mode: a large one would spoil the maximum and a small one the
    // minimum.
    d.InitializeTriangleDistances();
    d.AccumulateVertexDistances(false, c.bKeepMinimum);
    if (c.bEdges) {
        d.AccumulateEdgeDistances(false, c.bKeepMinimum);
    }
    ASSERT_EQ(d.vDistancesT.size(), 1u);
    EXPECT_NEAR(d.vDistancesT[0].fDistance, c.fExpected, 1e-5f) << c.sName;
    // Corner a is itself 1 away from the target. Expecting 3 in the keep-maximum cases shows that
    // this value comes from the accumulated triangle result and not from the corner.
    EXPECT_NEAR(d.GetVertexDistance(a, 2), c.fExpected, 1e-5f);
}

// The last case tells combining from overwriting: the largest edge distance is 2, so the result
// stays 3 only if the corner result survives the edge step.
INSTANTIATE_TEST_SUITE_P(Modes, MinDistancesAccumulate,
                         ::testing::Values(AccumulateCase{"corners, keep minimum", true, false, 1.0f},
                                           AccumulateCase{"corners, keep maximum", false, false, 3.0f},
                                           AccumulateCase{"corners and edges, keep minimum", true, true, 1.0f},
                                           AccumulateCase{"corners and edges, keep maximum", false, true, 3.0f}));

// The source has one triangle but the array is given five entries. Without a reset the call must
// leave such an array alone instead of writing to entries that do not match the mesh.
TEST(MinDistances, AccumulateWithoutResetOnWrongSizeChangesNothing)
{
    MinDistances d;
    d.SetSurfaces(MakeTriangle(1.0f), MakeTriangle(0.0f));
    d.ComputeVertexDistances(nullptr);
    // The true distance is 1, so a 7 that is still there proves that the entry was not touched.
    d.vDistancesT.assign(5, MinDistances::SimplexDistance{7.0f, Vector3f(), Vector3f(), 3u});
    d.AccumulateVertexDistances(false, true);
    ASSERT_EQ(d.vDistancesT.size(), 5u);
    for (const auto& t : d.vDistancesT) {
        EXPECT_EQ(t.fDistance, 7.0f);
    }
    // With reset the array is rebuilt at the right size.
    d.AccumulateVertexDistances(true, true);
    ASSERT_EQ(d.vDistancesT.size(), 1u);
    EXPECT_NEAR(d.vDistancesT[0].fDistance, 1.0f, 1e-6f);
}

TEST(MinDistances, ReverseAccumulationUsesTheOtherDirection)
{
    // Source: a big triangle at z = 0; target: a small one at z = 2. Forward
    // vertex distances are large (the source corners are far away), the
    // reverse ones land on the source triangle at distance 2.
    auto pSource = MakeTriangle(0.0f, 10.0f);
    auto pTarget = MakeTriangle(2.0f, 0.5f);
    for (unsigned v = 0; v < 3; ++v) {
        Vector3f p;
        pTarget->GetMesh()->GetVertex(v, p);
        // The target corners move to (3, 3), (3.5, 3) and (3, 3.5), all above the inside of the
        // source triangle, which makes the reverse distances exactly 2.
        pTarget->GetMesh()->SetVertex(v, p + Vector3f(3.0f, 3.0f, 0.0f));
    }
    MinDistances forward, reverse;
    forward.SetSurfaces(pSource, pTarget);
    // Accumulating in reverse needs a second object with the two surfaces swapped and its own
    // vertex distances computed.
    reverse.SetSurfaces(pTarget, pSource);
    forward.ComputeVertexDistances(nullptr);
    reverse.ComputeVertexDistances(nullptr);
    forward.AccumulateVertexDistances(true, true);
    // The nearest source corner is (0, 0, 0), at sqrt(9 + 9 + 4), about 4.69, from (3, 3, 2).
    EXPECT_GT(forward.vDistancesT[0].fDistance, 2.0f);
    // No reset, so the reverse value 2 competes with the forward 4.69 and wins as the minimum.
    forward.AccumulateReverseVertexDistances(reverse, false, true);
    EXPECT_NEAR(forward.vDistancesT[0].fDistance, 2.0f, 1e-5f);
    EXPECT_EQ(forward.vDistancesT[0].nTriangle, 0u);
    // Height 2 is the target as the forward object sees it. In the reverse object the target point
    // lies at z = 0, so the two end points must be exchanged when the entry is taken over.
    EXPECT_NEAR(forward.vDistancesT[0].vTarget[2], 2.0f, 1e-6f);
}

// The plane is z = 2, and the result is the ray parameter: a multiple of the direction, not a
// length.
TEST(MinDistances, RayPlaneIntersection)
{
    const xgm::Plane3f plane(Vector3f(0.0f, 0.0f, 1.0f), Vector3f(0.0f, 0.0f, 2.0f));
    // A ray parallel to the plane never meets it, which is reported as FLT_MAX.
    EXPECT_EQ(xgm::IntersectRayPlane(plane, Vector3f(0.0f, 0.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)), FLT_MAX);
    // Climbing 2 in steps of 0.5 gives 4, although the distance travelled is 2.
    EXPECT_FLOAT_EQ(xgm::IntersectRayPlane(plane, Vector3f(1.0f, 1.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.5f)), 4.0f);
    // From z = 3 going up, the plane lies behind the start: (2 - 3) / 1 = -1. Callers who want
    // only hits ahead must check the sign.
    EXPECT_FLOAT_EQ(xgm::IntersectRayPlane(plane, Vector3f(0.0f, 0.0f, 3.0f), Vector3f(0.0f, 0.0f, 1.0f)), -1.0f);
    const Vector3f p = plane.ProjectPoint(Vector3f(3.0f, -1.0f, 7.0f));
    EXPECT_FLOAT_EQ(p[0], 3.0f);
    EXPECT_FLOAT_EQ(p[1], -1.0f);
    EXPECT_FLOAT_EQ(p[2], 2.0f);
}

}  // namespace

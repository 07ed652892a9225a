// Per-vertex block jobs: projection of vertices and point lists, normals and
// colour transfer, on the calling thread and on real worker threads.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "MeasuresTestUtil.h"
#include "SamplingTestUtil.h"
#include "image/Image.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh/surface/ISpatialTargetQuery.h"
#include "mesh/surface/MaterialSet.h"
#include "mesh_processing/MeshUtilsNormals.h"
#include "mesh_processing/ParallelUtils.h"
#include "platform/DebugOutput.h"
#include "spatial/IMeshOctree.h"

namespace {

using V3 = Wm4::Vector3f;
using V3d = Wm4::Vector3d;
using V4 = Wm4::Vector4f;
using samplingtest::ThreadedJobManager;

// A sphere of radius 1 whose vertices are moved radially by up to +-5 %.
void AddNoisySphere(xgm::VFTriangleMesh& mesh)
{
    samplingtest::AddSphere(mesh, V3(0, 0, 0), 1.0f, 12, 24);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        // The offset depends on the vertex id alone, so repeated calls build the same mesh and
        // runs can be compared bit for bit. The sine lies in [-1, 1], which gives factors from
        // 0.95 to 1.05; vertex 0 gets 1 + 0.05 * sin(1), about 1.042.
        const float fScale = 1.0f + 0.05f * std::sin(12.9898f * static_cast<float>(v) + 1.0f);
        mesh.SetVertex(v, mesh.GetVertexRef(v) * fScale);
    }
}

// One entry per id up to the id bound, so index and vertex id agree. A freed id yields the marker
// (-7, -7, -7) instead of whatever its slot still holds, which keeps two lists comparable with ==.
std::vector<V3> Positions(const xgm::VFTriangleMesh& mesh)
{
    std::vector<V3> v;
    for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
        v.push_back(mesh.IsVertex(i) ? mesh.GetVertexRef(i) : V3(-7, -7, -7));
    }
    return v;
}

// Hands jobs on to another manager after checking that the octree was built
// beforehand, and counts the blocks run.
class CheckingManager : public xgm::IParallelJobManager
{
public:
    // Neither pointer is owned; both objects must outlive the manager. A null pOctree turns the
    // tree check off.
    CheckingManager(xgm::IParallelJobManager* pInner, const xgm::IMeshOctree* pOctree)
        : m_pInner(pInner), m_pOctree(pOctree)
    {
    }
    // Counts first and forwards afterwards, so the tree check sees the state before the inner
    // manager starts a block. The inner result is passed on unchanged.
    bool RunJob(xgm::ISimpleBlockJob* pJob, const xgm::JobProgressFunction* pProgress) override
    {
        ++nRuns;
        nBlocks += pJob->NumBlocks();
        // A null root means the blocks are about to query an octree that has not been built.
        // Worker threads share the tree, so building must be finished by this point.
        if (m_pOctree != nullptr && m_pOctree->GetRoot() == nullptr) {
            ++nRunsWithoutTree;
        }
        return m_pInner->RunJob(pJob, pProgress);
    }
    int nRuns = 0;
    int nRunsWithoutTree = 0;
    // Summed over all runs; a job of zero blocks raises nRuns but not this.
    unsigned nBlocks = 0;

private:
    xgm::IParallelJobManager* m_pInner;
    const xgm::IMeshOctree* m_pOctree;
};

// Runs the same projection and normal estimate once on the trivial manager and once on four
// threads, checks each result by itself, then compares the two.
TEST(ParallelUtilsTest, ANoisySphereLandsOnTheTargetSphereAlikeOnEveryManager)
{
    xgm::VFTriangleMesh target;
    samplingtest::AddSphere(target, V3(0, 0, 0), 1.0f, 30, 60);

    std::vector<std::vector<V3>> vResults;
    for (int nThreads : {0, 4}) {
        SCOPED_TRACE(nThreads);
        // Made anew in each pass: an octree kept from the first pass would already have its root,
        // and the tree check would prove nothing in the second.
        xgm::IMeshOctree octree(&target);  // not built yet
        xgm::TrivialParallelJobManager trivial;
        // Constructed in both passes but used only when nThreads is 4; the max keeps the count at
        // 1 or more in the pass with 0.
        ThreadedJobManager threaded(static_cast<unsigned>(std::max(nThreads, 1)));
        // The cast gives the conditional a common type, since its two arms point to different
        // manager classes.
        CheckingManager manager(nThreads == 0 ? static_cast<xgm::IParallelJobManager*>(&trivial) : &threaded,
                                &octree);
        xgm::VFTriangleMesh mesh;
        AddNoisySphere(mesh);
        ParallelUtils::ProjectVertices(&mesh, &octree, &manager);
        EXPECT_EQ(manager.nRunsWithoutTree, 0);
        for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
            V3 q;
            unsigned tID;
            // Querying again from the projected position measures how far it still is from the
            // target's surface; only rounding may remain.
            ASSERT_TRUE(octree.FindNearestPoint(mesh.GetVertexRef(v), q, tID));
            EXPECT_LE((q - mesh.GetVertexRef(v)).Length(), 1e-5f) << v;
        }
        // Must follow the projection, because the normals are compared with ones computed from the
        // moved vertices.
        ParallelUtils::EstimateNormals(&mesh, &manager);
        std::vector<V3> v = Positions(mesh);
        for (unsigned i = 0; i < mesh.GetMaxVertexID(); ++i) {
            V3 n;
            mesh.GetNormal(i, n);
            EXPECT_EQ(n, MeshUtils::EstimateNormal(mesh, i, 1)) << i;
            // Normals go behind the positions in the same list, so the one comparison after the
            // loop covers both.
            v.push_back(n);
        }
        vResults.push_back(v);
    }
    // Bit for bit, whatever thread ran a block.
    EXPECT_EQ(vResults[0], vResults[1]);
}

TEST(ParallelUtilsTest, WholeMeshFormsSkipFreedVerticesAndListFormsUseEveryIdGiven)
{
    xgm::VFTriangleMesh target;
    samplingtest::AddPlane(target, 2.0f, 4);
    xgm::IMeshOctree octree(&target);
    xgm::VFTriangleMesh mesh;
    samplingtest::AddPlane(mesh, 1.0f, 3);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        // Lifts the mesh off the target plane at z = 0, so a projected vertex is recognised by a z
        // of exactly 0.
        mesh.SetVertex(v, mesh.GetVertexRef(v) + V3(0, 0, 0.5f));
    }
    mesh.RemoveVertex(0);  // a corner: a freed id below the id bound
    ASSERT_FALSE(mesh.IsVertex(0));
    ASSERT_TRUE(mesh.IsVertex(1));
    // The freed slot's stored record, which no job may write.
    const V3 vFreedSlot = mesh.GetVertexRef(0);

    // Catches what the three whole-mesh calls report. Touching the freed id 0 through a checked
    // accessor would show up as an assertion text.
    xgm::DebugOutputCapture capture;
    ParallelUtils::ProjectVertices(&mesh, &octree, nullptr);
    ParallelUtils::EstimateNormals(&mesh, nullptr);
    ParallelUtils::SampleVertexColors(&mesh, &target, &octree, nullptr);
    EXPECT_EQ(capture.Text().find("lgASSERT"), std::string::npos) << capture.Text();
    EXPECT_EQ(mesh.GetVertexRef(0), vFreedSlot);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        if (mesh.IsVertex(v)) {
            EXPECT_EQ(mesh.GetVertexRef(v)[2], 0.0f) << v;
        }
    }

    // Ids in any order, repeated, each answered at its own index.
    const std::vector<unsigned> vIDs = {15, 1, 15, 3};
    // Starts empty, so the call itself has to grow it to one entry per given id, four here, with
    // 15 answered twice.
    std::vector<V3> vOut;
    ASSERT_TRUE(ParallelUtils::ProjectVertexList(&mesh, vIDs, &octree, nullptr, vOut));
    ASSERT_EQ(vOut.size(), vIDs.size());
    for (size_t i = 0; i < vIDs.size(); ++i) {
        // The vertices already lie on the target from the projection above, so projecting them
        // again must give back their own positions.
        EXPECT_EQ(vOut[i], mesh.GetVertexRef(vIDs[i])) << i;
    }

    // An id beyond the id bound is never read or written.
    std::vector<V3> vBeyond(2, V3(7, 7, 7));
    // The bad id does not make the call fail: entry 0 keeps its marker value 7, and entry 1 is
    // still answered at its own index.
    EXPECT_TRUE(ParallelUtils::ProjectVertexList(&mesh, {1000000, 1}, &octree, nullptr, vBeyond));
    EXPECT_EQ(vBeyond[0], V3(7, 7, 7));
    EXPECT_EQ(vBeyond[1], mesh.GetVertexRef(1));
    // Nothing to compare here; the call only has to get past the id that is out of range.
    ParallelUtils::EstimateNormals(&mesh, {1000000, 1}, nullptr);
}

TEST(ParallelUtilsTest, OutputListsAreSizedAsEachFormPromises)
{
    xgm::VFTriangleMesh target;
    samplingtest::AddPlane(target, 2.0f, 2);
    xgm::IMeshOctree octree(&target);
    xgm::VFTriangleMesh mesh;
    samplingtest::AddPlane(mesh, 1.0f, 1);

    // A longer list keeps its tail; a shorter one is grown.
    std::vector<V3> vLong(6, V3(9, 9, 9));
    // Two ids against six entries: 0 and 1 are overwritten, 2 to 5 keep their 9s.
    ASSERT_TRUE(ParallelUtils::ProjectVertexList(&mesh, {0, 1}, &octree, nullptr, vLong));
    ASSERT_EQ(vLong.size(), 6u);
    EXPECT_EQ(vLong[1], mesh.GetVertexRef(1));
    EXPECT_EQ(vLong[2], V3(9, 9, 9));

    // The target lies in z = 0, so only z changes. The coordinates are exact in binary, which
    // allows the comparison with == below.
    const std::vector<V3d> vPointsD = {V3d(0.5, 0.25, 3.0), V3d(-1.0, 1.0, -2.0)};
    std::vector<V3d> vOutD;
    ASSERT_TRUE(ParallelUtils::ProjectPoints(vPointsD, &octree, nullptr, vOutD));
    ASSERT_EQ(vOutD.size(), 2u);
    EXPECT_EQ(vOutD[0], V3d(0.5, 0.25, 0.0));
    EXPECT_EQ(vOutD[1], V3d(-1.0, 1.0, 0.0));

    // The float forms never resize; a list too short for the points is refused
    // and left as it was.
    const std::vector<V3> vPoints = {V3(0.5f, 0.25f, 3.0f), V3(1, 1, 1)};
    // One entry for two points, filled with a marker so that a partial write before the refusal
    // would be seen.
    std::vector<V3> vShort(1, V3(9, 9, 9));
    xgm::DebugOutputCapture capture;
    EXPECT_FALSE(ParallelUtils::ProjectPoints(vPoints, &octree, nullptr, vShort));
    EXPECT_EQ(vShort, std::vector<V3>(1, V3(9, 9, 9)));
    // Sized by the caller beforehand, as the float form requires.
    std::vector<V3> vExact(2);
    ASSERT_TRUE(ParallelUtils::ProjectPoints(vPoints, &octree, nullptr, vExact));
    EXPECT_EQ(vExact[1], V3(1, 1, 0));
}

// Checks the block count rather than the run count, so a function may either skip the manager or
// hand it a job of zero blocks.
TEST(ParallelUtilsTest, EmptyInputsRunNoBlockAndTheListFormsAnswerTrue)
{
    xgm::VFTriangleMesh target;
    samplingtest::AddPlane(target, 1.0f, 1);
    xgm::IMeshOctree octree(&target);
    xgm::VFTriangleMesh empty;
    xgm::TrivialParallelJobManager trivial;
    // No octree is given, so only the counting is in use here.
    CheckingManager manager(&trivial, nullptr);
    xgm::ISpatialTargetQuery none;

    ParallelUtils::ProjectVertices(&empty, &octree, &manager);
    ParallelUtils::EstimateNormals(&empty, &manager);
    ParallelUtils::EstimateNormals(&empty, std::vector<unsigned>(), &manager);
    ParallelUtils::SampleVertexColors(&empty, &target, &octree, &manager);
    std::vector<V3> vOut;
    std::vector<V3d> vOutD;
    EXPECT_TRUE(ParallelUtils::ProjectVertexList(&empty, {}, &octree, &manager, vOut));
    EXPECT_TRUE(ParallelUtils::ProjectPoints(std::vector<V3>(), &octree, &manager, vOut));
    EXPECT_TRUE(ParallelUtils::ProjectPoints(std::vector<V3d>(), &octree, &manager, vOutD));
    EXPECT_TRUE(ParallelUtils::ProjectPointsToTarget(std::vector<V3>(), &none, &manager, vOut));
    EXPECT_TRUE(ParallelUtils::ProjectPointsToTarget(std::vector<V3d>(), &none, &manager, vOutD));
    EXPECT_EQ(manager.nBlocks, 0u);
    // All float calls share vOut and all double calls share vOutD, so one check after the last
    // call covers every one of them.
    EXPECT_TRUE(vOut.empty());
    EXPECT_TRUE(vOutD.empty());
}

// Points around a target: a lattice through and beyond its box, so that many
// lie on the planes where two or three sides are equally near.
xgm::VFTriangleMesh PointsAround(const xgm::VFTriangleMesh& target, int nSteps)
{
    const Wm4::AxisAlignedBox3f box = target.GetBounds();
    xgm::VFTriangleMesh points;
    for (int i = 0; i <= nSteps; ++i) {
        for (int j = 0; j <= nSteps; ++j) {
            for (int k = 0; k <= nSteps; ++k) {
                V3 p;
                const int n[3] = {i, j, k};
                for (int a = 0; a < 3; ++a) {
                    const float fSpan = box.Max[a] - box.Min[a];
                    // Runs from half a span below the box to half a span above it. For Min = 0,
                    // span = 10 and nSteps = 8 that is -5 to 15 in steps of 2.5, with n = 2 and n
                    // = 6 exactly on the box faces.
                    p[a] = box.Min[a] - 0.5f * fSpan + 2.0f * fSpan * static_cast<float>(n[a]) / nSteps;
                }
                points.AppendVertex(p);
            }
        }
    }
    return points;
}

// "Cold" is the projection without last triangles, "warm" the form that takes and updates them.
// Whatever the list holds on entry, positions and final triangle ids must equal the cold ones
// exactly, ties included.
TEST(ParallelUtilsTest, ProjectionFromTheLastTrianglesLandsWhereTheColdOneDoes)
{
    // A coarse CAD box (ties between sides on its diagonal planes) and a
    // strip of long thin triangles (1000:1), each with points all around.
    xgm::VFTriangleMesh box;
    measuretest::AddBox(box, V3(-1, -2, -0.5f), V3(2, 4, 1));
    xgm::VFTriangleMesh strip;
    // Nine rungs: vertex 2i sits at x = 0 and 2i + 1 at x = 10. Every second left vertex is raised
    // by 0.002, so neighbouring triangles are not coplanar.
    for (int i = 0; i <= 8; ++i) {
        strip.AppendVertex(V3(0.0f, 0.01f * i, 0.002f * (i % 2)));
        strip.AppendVertex(V3(10.0f, 0.01f * i, 0.0f));
    }
    for (unsigned i = 0; i < 8; ++i) {
        // Each pair of rungs gives two triangles sharing the diagonal from 2i to 2i + 3 and
        // winding the same way; i = 0 gives (0, 1, 3) and (0, 3, 2), and eight pairs give 16
        // triangles.
        strip.AppendTriangle(2 * i, 2 * i + 1, 2 * i + 3);
        strip.AppendTriangle(2 * i, 2 * i + 3, 2 * i + 2);
    }
    for (const xgm::VFTriangleMesh* pTarget : {&box, &strip}) {
        SCOPED_TRACE(pTarget == &box ? "box" : "strip");
        xgm::IMeshOctree octree(pTarget);
        const xgm::VFTriangleMesh points = PointsAround(*pTarget, 8);
        xgm::VFTriangleMesh cold = points;
        ParallelUtils::ProjectVertices(&cold, &octree, nullptr);
        std::vector<unsigned> vColdTriangles;
        for (unsigned v = 0; v < points.GetMaxVertexID(); ++v) {
            V3 q;
            unsigned tID = xgm::IMesh::InvalidID;
            // The expected ids come from a plain query at the unprojected points, the same
            // positions from which the warm runs start.
            ASSERT_TRUE(octree.FindNearestPoint(points.GetVertexRef(v), q, tID));
            vColdTriangles.push_back(tID);
        }
        const unsigned nTriangles = pTarget->GetMaxTriangleID();
        // Last triangles: none, the nearest, a far one, one per vertex in turn
        // and ids the target does not hold (a short list grows).
        const struct
        {
            const char* szName;
            // Lists may be shorter than the vertex count: the last case has 729 / 2 = 364 entries
            // for 729 vertices, and the call must leave 729.
            std::vector<unsigned> vLast;
        } cases[] = {
            {"none", {}},
            {"nearest", vColdTriangles},
            {"far", std::vector<unsigned>(points.GetMaxVertexID(), nTriangles - 1)},
            {"each in turn", [&]() {
                 std::vector<unsigned> v;
                 for (unsigned i = 0; i < points.GetMaxVertexID(); ++i) {
                     // Mostly unrelated starts: on the 16 triangles of the strip, vertex 17 begins
                     // at triangle 1.
                     v.push_back(i % nTriangles);
                 }
                 return v;
             }()},
            {"not in the target", std::vector<unsigned>(points.GetMaxVertexID() / 2, nTriangles + 5)},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.szName);
            for (int nThreads : {0, 4}) {
                ThreadedJobManager threaded(4);
                // Mesh and list are copied for each run because the call overwrites both.
                xgm::VFTriangleMesh warm = points;
                std::vector<unsigned> vLast = c.vLast;
                ParallelUtils::ProjectVertices(&warm, &octree, nThreads == 0 ? nullptr : &threaded, vLast);
                EXPECT_EQ(Positions(warm), Positions(cold)) << nThreads;
                EXPECT_EQ(vLast, vColdTriangles) << nThreads;
            }
        }
        // Again after the vertices moved a little: the last triangles start
        // the search, the result is still the cold one's.
        xgm::VFTriangleMesh moved = cold;
        for (unsigned v = 0; v < moved.GetMaxVertexID(); ++v) {
            // Shifts by 0 to 4 times the step, so every fifth vertex stays put. The largest shift
            // is (0.012, -0.008, 0.016); on the strip, whose rungs are 0.01 apart, that can bring
            // another triangle nearest and make the remembered one stale.
            moved.SetVertex(v, moved.GetVertexRef(v) + V3(0.003f, -0.002f, 0.004f) * static_cast<float>(v % 5));
        }
        // Copied before either projection, so both start from the same moved positions.
        xgm::VFTriangleMesh movedCold = moved;
        ParallelUtils::ProjectVertices(&movedCold, &octree, nullptr);
        std::vector<unsigned> vLast = vColdTriangles;
        ParallelUtils::ProjectVertices(&moved, &octree, nullptr, vLast);
        EXPECT_EQ(Positions(moved), Positions(movedCold));
    }
}

// Every output is filled with 7s beforehand, so an entry written despite a failed query would be
// noticed.
TEST(ParallelUtilsTest, AFailedNearestQueryLeavesVerticesAndEntriesUnchanged)
{
    xgm::VFTriangleMesh nothing;  // an index without triangles finds nothing
    xgm::IMeshOctree octree(&nothing);
    xgm::ISpatialTargetQuery none;  // answers every query with false
    xgm::VFTriangleMesh mesh;
    samplingtest::AddPlane(mesh, 1.0f, 2);
    const std::vector<V3> vBefore = Positions(mesh);
    ParallelUtils::ProjectVertices(&mesh, &octree, nullptr);
    EXPECT_EQ(Positions(mesh), vBefore);

    const std::vector<V3> vPoints = {V3(1, 2, 3), V3(4, 5, 6)};
    const std::vector<V3d> vPointsD = {V3d(1, 2, 3), V3d(4, 5, 6)};
    // One list per call, so a stray write can be traced to the form that made it.
    std::vector<V3> vOut(2, V3(7, 7, 7)), vOut2(2, V3(7, 7, 7)), vList(2, V3(7, 7, 7));
    std::vector<V3d> vOutD(2, V3d(7, 7, 7)), vOutD2(2, V3d(7, 7, 7));
    // True says that the list was accepted, not that a nearest point was found.
    EXPECT_TRUE(ParallelUtils::ProjectPoints(vPoints, &octree, nullptr, vOut));
    EXPECT_TRUE(ParallelUtils::ProjectPoints(vPointsD, &octree, nullptr, vOutD));
    EXPECT_TRUE(ParallelUtils::ProjectPointsToTarget(vPoints, &none, nullptr, vOut2));
    EXPECT_TRUE(ParallelUtils::ProjectPointsToTarget(vPointsD, &none, nullptr, vOutD2));
    EXPECT_TRUE(ParallelUtils::ProjectVertexList(&mesh, {0, 1}, &octree, nullptr, vList));
    EXPECT_EQ(vOut, std::vector<V3>(2, V3(7, 7, 7)));
    EXPECT_EQ(vOut2, std::vector<V3>(2, V3(7, 7, 7)));
    EXPECT_EQ(vList, std::vector<V3>(2, V3(7, 7, 7)));
    EXPECT_EQ(vOutD, std::vector<V3d>(2, V3d(7, 7, 7)));
    EXPECT_EQ(vOutD2, std::vector<V3d>(2, V3d(7, 7, 7)));

    // A target vertex without a nearest source point keeps its colour.
    mesh.SetVertexColor(0, V4(0.1f, 0.2f, 0.3f, 0.4f));
    // The source has no triangles, so no vertex finds a point to take a colour from.
    ParallelUtils::SampleVertexColors(&mesh, &nothing, &octree, nullptr);
    V4 c;
    mesh.GetVertexColor(0, c);
    EXPECT_EQ(c, V4(0.1f, 0.2f, 0.3f, 0.4f));
}

// The source triangle (0,0,0) (2,0,0) (0,2,0) with colours outside [0, 1].
struct ColorFixture : public ::testing::Test
{
    // The source mesh starts empty, so the three corners get ids 0, 1 and 2, which the triangle
    // relies on.
    ColorFixture()
    {
        const V3 p[3] = {V3(0, 0, 0), V3(2, 0, 0), V3(0, 2, 0)};
        for (int k = 0; k < 3; ++k) {
            source.SetVertexColor(source.AppendVertex(p[k]), colors[k]);
        }
        source.AppendTriangle(0, 1, 2);
    }
    // Clamped mix at the nearest point of the triangle to (x, y, z), whose
    // barycentric coordinates the case gives.
    V4 Expected(float b1, float b2) const
    {
        const float b0 = 1.0f - b1 - b2;
        V4 c;
        for (int k = 0; k < 4; ++k) {
            // Clamps after mixing, not corner by corner. With b1 = b2 = 0.25, channel 0 is 0.5 *
            // 1.5 + 0 + 0.25 * 0.3 = 0.825; clamping the corners first would give 0.575.
            c[k] = std::min(1.0f, std::max(0.0f, (b0 * colors[0][k] + b1 * colors[1][k]) + b2 * colors[2][k]));
        }
        return c;
    }

    // Values above 1 and below 0 make both clamps act: at b1 = b2 = 0 channel 0 is 1.5 and becomes
    // 1, and at b1 = 0.9, b2 = 0.05 channel 2 is -0.425 and becomes 0.
    const V4 colors[3] = {V4(1.5f, 0.0f, 0.2f, 1.0f), V4(0.0f, 1.0f, -0.5f, 1.0f), V4(0.3f, 0.3f, 0.3f, 0.5f)};
    xgm::VFTriangleMesh source;
};

struct ColorCase
{
    V3 point;
    float b1, b2;  // barycentric coordinates of its nearest source point
};

TEST_F(ColorFixture, TransferEqualsClampedBarycentricMixOnEveryManager)
{
    // Over the triangle b1 = x / 2 and b2 = y / 2, and z plays no part. (3, 3, 0) lies beyond the
    // long side; its nearest point is (1, 1, 0), hence 0.5 and 0.5.
    const ColorCase cases[] = {
        {V3(0.5f, 0.5f, 0.7f), 0.25f, 0.25f}, {V3(0.2f, 1.0f, -0.3f), 0.1f, 0.5f}, {V3(0, 0, 1), 0.0f, 0.0f},
        {V3(3.0f, 3.0f, 0.0f), 0.5f, 0.5f},   {V3(1.8f, 0.1f, 2.0f), 0.9f, 0.05f},
    };
    std::vector<std::vector<V4>> vRuns;
    for (unsigned nThreads : {0u, 3u}) {
        xgm::VFTriangleMesh target;
        for (const ColorCase& c : cases) {
            // Appended in order to an empty mesh, so vertex id v is also the index into cases.
            target.AppendVertex(c.point);
        }
        xgm::IMeshOctree octree(&source);
        ThreadedJobManager threaded(3);
        ParallelUtils::SampleVertexColors(&target, &source, &octree, nThreads == 0 ? nullptr : &threaded);
        std::vector<V4> vColors;
        for (unsigned v = 0; v < target.GetMaxVertexID(); ++v) {
            V4 c;
            target.GetVertexColor(v, c);
            const V4 e = Expected(cases[v].b1, cases[v].b2);
            for (int k = 0; k < 4; ++k) {
                EXPECT_NEAR(c[k], e[k], 1e-6f) << "case " << v << " channel " << k;
            }
            vColors.push_back(c);
        }
        vRuns.push_back(vColors);
    }
    // The expected colours allow rounding, but the two runs must agree exactly.
    EXPECT_EQ(vRuns[0], vRuns[1]);
}

TEST_F(ColorFixture, MaterialTransferReadsTheTexelAndNeedsALayerAndMaterials)
{
    xgm::GSurface surface;
    surface.GetMesh()->Copy(source, false);
    xgm::VFTriangleMesh target;
    const unsigned v0 = target.AppendVertex(V3(0.3f, 0.2f, 1.0f));  // UV (0.15, 0.1): texel (0, 0)
    const unsigned v1 = target.AppendVertex(V3(1.6f, 0.2f, 1.0f));  // UV (0.8, 0.1): texel (1, 0)
    target.SetVertexColor(v0, V4(0.5f, 0.5f, 0.5f, 0.5f));

    // Without a UV layer and materials: reported, nothing coloured.
    {
        xgm::DebugOutputCapture capture;
        ParallelUtils::SampleVertexColorsFromMaterials(&target, &surface, nullptr);
        // Looks for the text of the failed condition, so rewording that condition breaks the test.
        EXPECT_NE(capture.Text().find("pSource->UVLayers().size() >= 1"), std::string::npos);
        V4 c;
        target.GetVertexColor(v0, c);
        EXPECT_EQ(c, V4(0.5f, 0.5f, 0.5f, 0.5f));
    }

    // Comes after the block above, which needs a surface that has no UV layer yet.
    xgm::UVLayerMesh* pLayer = surface.GetUVLayer(0, true);
    for (unsigned v = 0; v < 3; ++v) {
        const V3 p = source.GetVertexRef(v);
        // UV is half the position, mapping the corners to (0, 0), (1, 0) and (0, 1). Appending in
        // source order lets UV triangle 0 match mesh triangle 0 corner by corner.
        pLayer->AppendVertex(V3(p[0] * 0.5f, p[1] * 0.5f, 0));
    }
    pLayer->AppendTriangle(0, 1, 2);
    auto pMaterial = surface.GetMaterialSet(true)->CreateMaterial("paint");
    auto pImage = std::make_shared<xgm::Image>(2u, 2u, 4u);
    for (uint32_t y = 0; y < 2; ++y) {
        for (uint32_t x = 0; x < 2; ++x) {
            for (uint32_t k = 0; k < 4; ++k) {
                // Every texel and channel gets its own value: texel 0 holds 0 to 30, texel 1 holds
                // 50 to 80, and the largest is 50 * 3 + 30 = 180, which fits a byte. A wrong texel
                // or swapped channel therefore shows.
                pImage->GetPixel(x, y)[k] = static_cast<unsigned char>(50 * (x + 2 * y) + 10 * k);
            }
        }
    }
    pMaterial->SetDiffuseMap(pImage);
    // The group of the UV triangle carries the material id and so ties the triangle to the painted
    // image.
    pLayer->SetTriangleGroup(0, static_cast<unsigned>(pMaterial->GetID()));

    ThreadedJobManager threaded(2);
    ParallelUtils::SampleVertexColorsFromMaterials(&target, &surface, &threaded);
    // No octree is passed in, so the surface's own one must have a root after the call.
    EXPECT_NE(surface.GetOctree().GetRoot(), nullptr);
    // Indexed by vertex id, 0 and 1 for v0 and v1; the values are x + 2 * y of the texel.
    const unsigned nTexel[2] = {0, 1};
    for (unsigned v : {v0, v1}) {
        V4 c;
        target.GetVertexColor(v, c);
        for (int k = 0; k < 4; ++k) {
            // Bytes become floats by dividing by 255: v1 in channel 2 reads 50 + 20 = 70, about
            // 0.2745.
            EXPECT_FLOAT_EQ(c[k], static_cast<float>(50 * nTexel[v] + 10 * k) / 255.0f) << v << " " << k;
        }
    }
}

}  // namespace

// The boundary attach: boundary pulled onto a plane with the band remeshed,
// the span tracker's edits, and the plane target.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "mesh/core/UVLayerMesh.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/PlaneSpatialTarget.h"
#include "mesh_processing/AttachBoundarySpanTracker.h"
#include "mesh_processing/MeshBoundaryAttach.h"
#include "platform/DebugOutput.h"

namespace {

using V3 = Wm4::Vector3f;
const double kPi = 3.14159265358979323846;

// Collects debug output for its own lifetime by swapping the process's handler and putting the
// previous one back at the end. Nested captures therefore have to end in reverse order, which
// scoping gives.
class OutputCapture
{
public:
    // The handler holds this object's address, so the capture has to stay where it was built until
    // its destructor runs.
    OutputCapture() { m_Old = xgm::SetDebugOutputHandler([this](const char* p) { m_Text += p; }); }
    ~OutputCapture() { xgm::SetDebugOutputHandler(m_Old); }
    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
    xgm::DebugOutputHandler m_Old;
};

// A cylinder of radius 1 cut raggedly near z = 0: rings from z = -2 up to a
// top ring at z = fAmp sin(3a); returns the top ring (the open boundary).
std::vector<unsigned> AddCutCylinder(xgm::VFTriangleMesh& mesh, int N, int nRings, float fAmp)
{
    // On an empty mesh the vertex id is r * N + i. The UV test depends on this when it takes v % N
    // as the place around the ring.
    std::vector<std::vector<unsigned>> vRings(nRings + 1);
    for (int r = 0; r <= nRings; ++r) {
        for (int i = 0; i < N; ++i) {
            double a = 2.0 * kPi * i / N;
            float zTop = fAmp * (float)std::sin(3.0 * a);
            // Rings are spread evenly between the flat bottom and the wavy top. With nRings = 12
            // and zTop = 0.05, ring 6 lies at -2 + 2.05 * 0.5 = -0.975.
            float z = -2.0f + (zTop + 2.0f) * (float)r / (float)nRings;
            vRings[r].push_back(mesh.AppendVertex(V3((float)std::cos(a), (float)std::sin(a), z)));
        }
    }
    for (int r = 0; r < nRings; ++r) {
        for (int i = 0; i < N; ++i) {
            int j = (i + 1) % N;
            // Both triangles of a side are wound to face outward, away from the axis.
            mesh.AppendTriangle(vRings[r][i], vRings[r][j], vRings[r + 1][j]);
            mesh.AppendTriangle(vRings[r][i], vRings[r + 1][j], vRings[r + 1][i]);
        }
    }
    return vRings[nRings];
}

// Consecutive vertices, including the last and the first, must be joined by an open edge. Repeated
// ids are not looked for, and fewer than three vertices do not count as a loop.
bool IsBoundaryLoop(const xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vLoop)
{
    if (vLoop.size() < 3) {
        return false;
    }
    for (size_t i = 0; i < vLoop.size(); ++i) {
        // IsVertex comes first, so the edge lookup is skipped when vLoop[i] is dead.
        if (!mesh.IsVertex(vLoop[i]) || !mesh.IsBoundaryEdge(vLoop[i], vLoop[(i + 1) % vLoop.size()])) {
            return false;
        }
    }
    return true;
}

TEST(PlaneSpatialTargetTest, ProjectsOrthogonally)
{
    // The arguments are a point and a normal, here of length 2. The expected unit normal and z = 1
    // hold only if it is normalized: used raw, the offset would be 6 * 2 * 2 = 24 and the point
    // would land at z = -17.
    xgm::PlaneSpatialTarget plane(V3(0, 0, 1), V3(0, 0, 2));
    V3 q, n;
    EXPECT_TRUE(plane.FindNearestPoint(V3(3, 4, 7), q, &n, 0.0f));
    EXPECT_EQ(q, V3(3, 4, 1));
    EXPECT_EQ(n, V3(0, 0, 1));
}

TEST(MeshBoundaryAttachTest, CutCylinderBoundaryReachesThePlane)
{
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vLoop = AddCutCylinder(mesh, 48, 12, 0.05f);
    xgm::PlaneSpatialTarget plane(V3(0, 0, 0), V3(0, 0, 1));
    xgm::MeshBoundaryAttach attach;
    // Turns on the trackers' own checks; the search for the assertion text at the end of the test
    // is what makes a failure count.
    attach.m_bCheckTrackers = true;
    attach.Initialize(&mesh, {}, &plane, nullptr);
    attach.AddLoop(vLoop);
    OutputCapture capture;
    // Full steps, then tuning steps without smoothing.
    for (int i = 0; i < 5; ++i) {
        attach.SetStepParameters(1, 1.0f, 0.5f, 0.1f);
        attach.Compute(1.0f);
    }
    for (int i = 0; i < 5; ++i) {
        attach.SetStepParameters(1, 1.0f, 0.5f, 0.0f);
        attach.Compute(1.0f);
    }
    std::vector<std::vector<unsigned>> vLoops;
    // The loop is read back because remeshing may have replaced its vertices; the ids in vLoop can
    // be stale by now.
    EXPECT_EQ(attach.GetResultLoops(vLoops), 1u);
    // A failed loop comes back empty, so the test has to stop here before looking at its vertices.
    ASSERT_FALSE(attach.IsLoopFailed(0));
    EXPECT_TRUE(IsBoundaryLoop(mesh, vLoops[0]));
    for (unsigned v : vLoops[0]) {
        V3 p;
        mesh.GetVertex(v, p);
        EXPECT_LT(std::fabs(p[2]), 1e-4f);
    }
    EXPECT_EQ(capture.Text().find("lgASSERT FAILED"), std::string::npos) << capture.Text();
}

TEST(MeshBoundaryAttachTest, VerticesOnThePlaneDoNotMoveAndStepIsTheDistance)
{
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vLoop = AddCutCylinder(mesh, 24, 4, 0.0f);
    // One vertex 5e-7 off the plane: below the tolerance, it stays.
    V3 p0;
    mesh.GetVertex(vLoop[0], p0);
    // With zero amplitude the top ring lies on the plane, so these two vertices are the ones off
    // it: one by less than the tolerance, one by 0.2.
    mesh.SetVertex(vLoop[0], V3(p0[0], p0[1], 5e-7f));
    mesh.GetVertex(vLoop[1], p0);
    mesh.SetVertex(vLoop[1], V3(p0[0], p0[1], 0.2f));
    xgm::PlaneSpatialTarget plane(V3(0, 0, 0), V3(0, 0, 1));
    xgm::MeshBoundaryAttach attach;
    attach.Initialize(&mesh, {}, &plane, nullptr);
    attach.AddLoop(vLoop);
    // The huge edge length and the zeros keep remeshing from altering the positions, so the values
    // below are those of the pull alone.
    attach.SetStepParameters(0, 1e30f, 0.0f, 0.0f);
    attach.Compute(0.8f);
    V3 p;
    mesh.GetVertex(vLoop[0], p);
    EXPECT_EQ(p[2], 5e-7f);
    mesh.GetVertex(vLoop[1], p);
    // A vertex covers half the step factor of its distance: 0.8 / 2 * 0.2 = 0.08, which leaves
    // 0.12.
    EXPECT_NEAR(p[2], 0.2f * 0.6f, 1e-6);
    // The reported step is the whole distance to the plane, 0.2, and not the 0.08 that was moved.
    EXPECT_NEAR(attach.GetMaxStep(), 0.2, 1e-6);
}

// A sheet whose top border is a path to the plane y = 0: the path's ends lie
// on the sheet's side borders, and with the sheet's own border kept they
// stay there (the corner triangle, a fin, is not peeled).
TEST(MeshBoundaryAttachTest, KeptOpenBordersHoldAPathsEnds)
{
    xgm::VFTriangleMesh mesh;
    const int n = 12;
    for (int j = 0; j <= n; ++j) {
        for (int i = 0; i <= n; ++i) {
            const float x = 2.0f * i / n;
            // The rows spread from a straight bottom at y = -1 to a top edge at 0.05 sin(3x), so
            // the path starts slightly off the plane y = 0.
            const float y = -1.0f + (1.0f + 0.05f * (float)std::sin(3.0 * x)) * (float)j / n;
            mesh.AppendVertex(V3(x, y, 0.0f));
        }
    }
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < n; ++i) {
            // Vertices are numbered row by row, n + 1 to a row: a and b are neighbours in row j, c
            // and d lie above them.
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
    std::vector<unsigned> vPath;
    for (int i = 0; i <= n; ++i) {
        // The top row starts at 12 * 13 = 156, so the path is 156 to 168, from x = 0 to x = 2.
        vPath.push_back(n * (n + 1) + i);
    }
    xgm::PlaneSpatialTarget plane(V3(0, 0, 0), V3(0, 1, 0));
    xgm::MeshBoundaryAttach attach;
    attach.Initialize(&mesh, {}, &plane, nullptr);
    attach.AddPath(vPath);
    // Must be set before the first Compute, since the ends could leave the side borders in any
    // step.
    attach.SetKeepOpenBoundaries(true);
    for (int k = 0; k < 4; ++k) {
        attach.SetStepParameters(0, 0.25f, 0.4f, 0.1f);
        attach.Compute(0.8f);
    }
    std::vector<std::vector<unsigned>> vResult;
    ASSERT_EQ(attach.GetResultLoops(vResult), 1u);
    ASSERT_FALSE(attach.IsLoopFailed(0));
    ASSERT_GE(vResult[0].size(), 2u);
    V3 p, q;
    mesh.GetVertex(vResult[0].front(), p);
    mesh.GetVertex(vResult[0].back(), q);
    // The result may run in either direction, so the smaller x of the two ends is compared with
    // the left border and the larger with the right.
    EXPECT_NEAR(std::min(p[0], q[0]), 0.0f, 1e-5f) << "an end on the left border";
    EXPECT_NEAR(std::max(p[0], q[0]), 2.0f, 1e-5f) << "an end on the right border";
}

TEST(MeshBoundaryAttachTest, MovedLoopVertexTakesTheUVAtItsNewPosition)
{
    const int N = 24;
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vLoop = AddCutCylinder(mesh, N, 4, 0.0f);
    V3 p0;
    mesh.GetVertex(vLoop[5], p0);
    // The vertex is raised before the UVs are built, so its own UV starts at (5/24, 0.2).
    // Compute(1) takes it halfway to the plane, to z = 0.1, and the UV must follow.
    mesh.SetVertex(vLoop[5], V3(p0[0], p0[1], 0.2f));
    // UV = (ring index / N, z): linear on every triangle of the side.
    std::vector<Wm4::Vector2f> vUVs(mesh.GetMaxVertexID());
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        V3 p;
        mesh.GetVertex(v, p);
        // The u value jumps from 23/24 back to 0 where the ring closes; vertex 5 is well away from
        // that jump.
        vUVs[v] = Wm4::Vector2f((float)(v % N) / (float)N, p[2]);
    }
    xgm::UVLayerMesh layer;
    layer.SetBaseMesh(&mesh);
    layer.BuildFromUVArray(mesh, vUVs, 0);
    xgm::PlaneSpatialTarget plane(V3(0, 0, 0), V3(0, 0, 1));
    xgm::MeshBoundaryAttach attach;
    attach.Initialize(&mesh, {&layer}, &plane, nullptr);
    attach.AddLoop(vLoop);
    attach.SetStepParameters(0, 1e30f, 0.0f, 0.0f);
    attach.Compute(1.0f);
    unsigned t[3], e[3];
    std::vector<unsigned> vTris;
    mesh.GetVertexTriangles(vLoop[5], vTris, false);
    ASSERT_FALSE(vTris.empty());
    mesh.GetTriangle(vTris[0], t);
    // The layer's triangle has the same id and corner order as the mesh's, so corner k of one
    // gives the UV element for corner k of the other.
    layer.GetTriangle(vTris[0], e);
    for (int k = 0; k < 3; ++k) {
        if (t[k] == vLoop[5]) {
            V3 uv;
            layer.GetVertex(e[k], uv);
            EXPECT_NEAR(uv[0], 5.0f / N, 1e-5);
            EXPECT_NEAR(uv[1], 0.1f, 1e-5);
            // The UV is stored as a 3D vertex, and its unused third component must stay zero.
            EXPECT_EQ(uv[2], 0.0f);
        }
    }
}

TEST(MeshBoundaryAttachTest, AddBeforeInitializeAddsNothing)
{
    xgm::MeshBoundaryAttach attach;
    // Without a mesh the loop is dropped, not kept for a later Initialize, so the result count is
    // zero.
    attach.AddLoop({1, 2, 3});
    std::vector<std::vector<unsigned>> vLoops;
    EXPECT_EQ(attach.GetResultLoops(vLoops), 0u);
}

// ---- The span tracker's edits -------------------------------------------------------------

struct TrackerCase
{
    std::vector<unsigned> vStart;
    bool bClosed;
    unsigned a, b;
    std::vector<unsigned> vAfterSplit;  // after a split of (a, b) into new vertex 99
};

class SpanTrackerSplitTest : public ::testing::TestWithParam<TrackerCase>
{
};

TEST_P(SpanTrackerSplitTest, SplitInsertsBetweenNeighbours)
{
    // The mesh stays empty: a split edits the id sequence alone and does not need the vertices to
    // exist.
    xgm::VFTriangleMesh mesh;
    xgm::AttachBoundarySpanTracker tracker;
    tracker.Initialize(&mesh, GetParam().vStart, GetParam().bClosed);
    tracker.OnSplit(GetParam().a, GetParam().b, 99);
    std::vector<unsigned> vSeq(tracker.Sequence().begin(), tracker.Sequence().end());
    EXPECT_EQ(vSeq, GetParam().vAfterSplit);
}

TEST(SpanTrackerTest, EarClipOfAnApexRemovesItAndCollapsesDropTheRemovedNeighbour)
{
    xgm::VFTriangleMesh mesh;
    for (int i = 0; i < 4; ++i) {
        mesh.AppendVertex(V3((float)i, (float)(i % 2), 0));
    }
    // The two triangles share the edge 0-2, so vertex 1 belongs to the first one alone and goes
    // when that is removed.
    unsigned t0 = mesh.AppendTriangle(0, 1, 2);
    mesh.AppendTriangle(0, 2, 3);
    xgm::AttachBoundarySpanTracker tracker;
    tracker.Initialize(&mesh, {0, 1, 2, 3}, true);
    mesh.RemoveTriangle(t0);
    ASSERT_FALSE(mesh.IsVertex(1));
    // The middle argument is the clipped apex. By now it is dead, so the tracker has to work from
    // the ids it is given.
    tracker.OnEarClip(0, 1, 2);
    EXPECT_EQ(std::vector<unsigned>(tracker.Sequence().begin(), tracker.Sequence().end()),
              (std::vector<unsigned>{0, 2, 3}));
    // The first id survives and the second is removed, so 0 leaves the sequence although it stands
    // at the front and 3 at the back.
    tracker.OnCollapse(3, 0);  // neighbours across the wrap
    EXPECT_EQ(std::vector<unsigned>(tracker.Sequence().begin(), tracker.Sequence().end()),
              (std::vector<unsigned>{2, 3}));
    EXPECT_FALSE(tracker.Failed());
    // Vertex 7 is not in the sequence, so the run through 2 is lost and the tracker gives up.
    tracker.OnCollapse(7, 2);  // a sequence vertex merged into a stranger
    EXPECT_TRUE(tracker.Failed());
    // The output starts non-empty to show that a failed tracker clears it.
    std::vector<unsigned> vOut{5};
    tracker.GetSequence(vOut);
    EXPECT_TRUE(vOut.empty());
}

// Splitting the closing edge 4-1 puts the new vertex at the end, in either direction. In an open
// sequence 4-1 is no edge, and 1-3 are not neighbours, so both leave the list as it was.
INSTANTIATE_TEST_SUITE_P(
    Edits, SpanTrackerSplitTest,
    ::testing::Values(TrackerCase{{1, 2, 3, 4}, true, 2, 3, {1, 2, 99, 3, 4}},
                      TrackerCase{{1, 2, 3, 4}, true, 3, 2, {1, 2, 99, 3, 4}},
                      TrackerCase{{1, 2, 3, 4}, true, 4, 1, {1, 2, 3, 4, 99}},
                      TrackerCase{{1, 2, 3, 4}, true, 1, 4, {1, 2, 3, 4, 99}},
                      TrackerCase{{1, 2, 3, 4}, false, 4, 1, {1, 2, 3, 4}},
                      TrackerCase{{1, 2, 3, 4}, true, 1, 3, {1, 2, 3, 4}}));

}  // namespace

namespace {

// Randomly jittered cuts: the remesher's edits come in different orders, and
// every loop handed back must be a live boundary loop, or empty and flagged.
class AttachJitterTest : public ::testing::TestWithParam<unsigned>
{
};

// Two outcomes are accepted after each step: a failed loop with an empty list, or a list whose ids
// are live and on the border. A loop with stale ids that is not flagged is the error.
TEST_P(AttachJitterTest, ResultLoopsHoldOnlyLiveBoundaryVertices)
{
    // Seeding from the parameter makes a failing case repeatable.
    std::srand(GetParam());
    // Gives a value from -f/2 to f/2, so jitter(0.1f) moves a coordinate by at most 0.05.
    auto jitter = [](float f) { return f * ((float)std::rand() / (float)RAND_MAX - 0.5f); };
    xgm::VFTriangleMesh mesh;
    std::vector<unsigned> vLoop = AddCutCylinder(mesh, 40, 8, 0.08f);
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        V3 p;
        mesh.GetVertex(v, p);
        mesh.SetVertex(v, p + V3(jitter(0.05f), jitter(0.05f), jitter(0.1f)));
    }
    xgm::PlaneSpatialTarget plane(V3(0, 0, 0), V3(0, 0, 1));
    xgm::MeshBoundaryAttach attach;
    attach.Initialize(&mesh, {}, &plane, nullptr);
    attach.AddLoop(vLoop);
    for (int i = 0; i < 6; ++i) {
        // The edge length varies between 0.5 and 1.1 from step to step, which changes what the
        // remesher splits and collapses.
        attach.SetStepParameters(1, 0.5f + jitter(0.6f) + 0.3f, 0.5f, 0.1f);
        attach.Compute(1.0f);
        std::vector<std::vector<unsigned>> vLoops;
        attach.GetResultLoops(vLoops);
        if (attach.IsLoopFailed(0)) {
            EXPECT_TRUE(vLoops[0].empty());
        } else {
            for (unsigned v : vLoops[0]) {
                ASSERT_TRUE(mesh.IsVertex(v));
                ASSERT_TRUE(mesh.IsBoundaryVertex(v));
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, AttachJitterTest, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace

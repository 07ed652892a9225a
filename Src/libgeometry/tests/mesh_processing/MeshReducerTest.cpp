// Tests of the edge-collapse reducer: whole reductions checked for a sound
// result (count, manifold, orientation, kept boundaries and seams), and the
// individual collapse rules checked on small meshes one collapse at a time.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/ProgressMonitor.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh_processing/MeshGenerators.h"
#include "mesh_processing/MeshReducer.h"
#include "mesh_processing/RefinementConstraint.h"
#include "platform/DebugOutput.h"
#include "UVLayerTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using meshtest::CheckMeshConsistency;
using meshtest::InspectableMesh;
using xgm::IMesh;
using xgm::MeshReducer;
using xgm::VFTriangleMesh;

// The reducer with its collapse steps and containers opened for the tests.
class TestReducer : public MeshReducer
{
public:
    using MeshReducer::BoundaryTrianglesDegrade;
    using MeshReducer::MarkBoundaryVertices;
    using MeshReducer::TryCollapseEdge;

    // Tries the collapse of the edge a-b as the queue would hand it over.
    int TryEdge(VFTriangleMesh& mesh, unsigned a, unsigned b, CollapseRequest* pRequest = nullptr)
    {
        // TryCollapseEdge takes its whole input from this request and writes vKept and vRemoved
        // back into it, so a test reads the outcome from the request and the verdict from the
        // return value.
        CollapseRequest request;
        request.eID = mesh.FindEdge(a, b);
        // ASSERT_NE cannot be used in a function that returns a value, so a missing edge is only
        // recorded here and the code goes on. Callers must therefore pass the two ends of an
        // existing edge.
        EXPECT_NE(IMesh::InvalidID, request.eID) << a << "-" << b << " is no edge";
        unsigned nEdgeV[2];
        unsigned nEdgeT[2];
        mesh.GetEdge(request.eID, nEdgeV, nEdgeT);
        request.vA = nEdgeV[0];
        request.vB = nEdgeV[1];
        // The triangles go in by ascending id, whatever order the mesh stores them in.
        request.tA = std::min(nEdgeT[0], nEdgeT[1]);
        request.tB = std::max(nEdgeT[0], nEdgeT[1]);
        const int nResult = TryCollapseEdge(request);
        // Copied out only after the attempt, because vKept and vRemoved mean nothing before it.
        if (pRequest != nullptr) {
            *pRequest = request;
        }
        return nResult;
    }

    std::vector<CollapseCandidate> Queue() const { return QueuedCandidates(); }
    // The number of distinct vertex pairs among the queued candidates.
    size_t PairMapSize() const
    {
        // The set swallows repeated pairs, so comparing its size with that of the queue shows
        // whether some vertex pair is queued twice.
        std::set<std::pair<unsigned, unsigned>> pairs;
        for (const CollapseCandidate& candidate : QueuedCandidates()) {
            pairs.emplace(candidate.vMin, candidate.vMax);
        }
        return pairs.size();
    }
    // Zero means that no quadrics have been set up, which the tests use to tell whether a run got
    // as far as its preparation.
    size_t QuadricCount() const { return m_vQuadrics.size(); }
};

// Records everything a reduction reports; may be cancelled up front.
class RecordingMonitor : public xgm::ProgressMonitor
{
public:
    // Each kind of report goes into its own list. The order within one list is kept, but not the
    // order between, say, a text and a step value.
    void SetStepCount(unsigned nMaximum) override { vMaxima.push_back(nMaximum); }
    void SetCurrentStep(unsigned nValue) override { vValues.push_back(nValue); }
    // The overload taking strings is dropped; only the numeric pairs below are recorded for the
    // tests.
    void SetTextArgs(const std::vector<std::string>&) override {}
    void SetTextArgs(unsigned nFirst, unsigned nSecond) override { vArguments.emplace_back(nFirst, nSecond); }
    void SetText(const std::string& sText) override { vTexts.push_back(sText); }

    std::vector<unsigned> vMaxima;
    std::vector<unsigned> vValues;
    std::vector<std::pair<unsigned, unsigned>> vArguments;
    std::vector<std::string> vTexts;
};

// A fixed pseudo-random sequence in [0, 1) for noise.
class Noise
{
public:
    // The same seed gives the same sequence on every run, so a test that uses noise stays
    // repeatable.
    explicit Noise(uint32_t nSeed) : m_nState(nSeed) {}
    float Next()
    {
        // The unsigned arithmetic wraps modulo 2^32, which is well defined and part of the
        // generator.
        m_nState = m_nState * 1664525u + 1013904223u;
        // Only the upper 24 bits are used. A float holds 24 bits exactly, so the largest value,
        // 16777215 / 16777216, is not rounded up to 1. A state of 0x80000000 gives 8388608 /
        // 16777216 = 0.5.
        return static_cast<float>(m_nState >> 8) / 16777216.0f;
    }

private:
    uint32_t m_nState;
};

// A height field over the grid xs x ys, two triangles per cell, facing +z.
// Vertex (i, j) has id j * xs.size() + i on an empty mesh.
void AddHeightGrid(VFTriangleMesh& mesh, const std::vector<float>& xs, const std::vector<float>& ys,
                   const std::function<float(float, float)>& height)
{
    // Ids are counted from here so that a second grid can be added to a mesh that already has one.
    // This relies on the appended vertices getting consecutive ids.
    const unsigned nFirst = mesh.GetMaxVertexID();
    const unsigned nx = static_cast<unsigned>(xs.size());
    // y runs in the outer loop and x in the inner one; the id formula j * nx + i used for the
    // triangles depends on this order.
    for (float y : ys) {
        for (float x : xs) {
            mesh.AppendVertex(Wm4::Vector3f(x, y, height(x, y)));
        }
    }
    // Writing j + 1 < size rather than j < size - 1 keeps the unsigned arithmetic from wrapping
    // when a list is empty. A single row or column then simply gives no cells.
    for (unsigned j = 0; j + 1 < ys.size(); ++j) {
        for (unsigned i = 0; i + 1 < nx; ++i) {
            const unsigned a = nFirst + j * nx + i;
            const unsigned b = a + 1;
            const unsigned c = a + nx;
            const unsigned d = c + 1;
            // Both triangles run counterclockwise seen from +z as long as xs and ys ascend. With
            // nx = 6 the first cell has a = 0, b = 1, c = 6, d = 7 and gives (0, 1, 7) and (0, 7,
            // 6), sharing the diagonal 0-7.
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
}

// Gives nCount grid lines, hence nCount - 1 cells: Steps(0, 0.05, 21) runs from 0 to about 1 and
// spans 20 cells.
std::vector<float> Steps(float fFrom, float fStep, unsigned nCount)
{
    std::vector<float> v;
    for (unsigned k = 0; k < nCount; ++k) {
        // Each value is computed from the start instead of being added up, so rounding errors do
        // not pile up along the grid.
        v.push_back(fFrom + fStep * static_cast<float>(k));
    }
    return v;
}

// A wavy open sheet over the unit square, n x n cells.
void AddWavySheet(VFTriangleMesh& mesh, unsigned n)
{
    // n cells need n + 1 grid lines. For n = 30 that makes 961 vertices and 1800 triangles.
    const float h = 1.0f / static_cast<float>(n);
    AddHeightGrid(mesh, Steps(0.0f, h, n + 1), Steps(0.0f, h, n + 1),
                  [](float x, float y) { return 0.15f * std::sin(5.0f * x) * std::cos(4.0f * y); });
}

// A closed latitude/longitude sphere of radius about 1 with smooth bumps of
// the given height (no per-vertex noise: the slivers at the poles would turn
// over under it).
float BumpyRadius(const Wm4::Vector3f& vDirection, float fBump)
{
    // The direction must have unit length. The product of the three waves stays within -1 and 1,
    // so a bump of 0.05 keeps the radius between 0.95 and 1.05.
    const Wm4::Vector3f& d = vDirection;
    return 1.0f + fBump * std::sin(5.0f * d.X()) * std::sin(4.0f * d.Y() + 1.0f) * std::cos(3.0f * d.Z());
}

// Expects an empty mesh: the loop scales every vertex it finds, not just those of the new sphere.
void AddBumpySphere(VFTriangleMesh& mesh, int nStacks, int nSlices, float fBump)
{
    xgm::SphereGenerator sphere;
    sphere.m_nStacks = nStacks;
    sphere.m_nSlices = nSlices;
    sphere.Generate(mesh);
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        const Wm4::Vector3f p = mesh.GetVertexRef(*it);
        // The generated vertex serves as its own direction from the origin, so it moves only along
        // its ray and the surface stays star-shaped around the origin.
        mesh.SetVertex(*it, p * BumpyRadius(p, fBump));
    }
}

// Triangles that face away from the origin (a star-shaped closed surface
// around it) and interior edges whose two triangles fold onto each other.
::testing::AssertionResult FacesOutwardWithoutFolds(const VFTriangleMesh& mesh)
{
    // The normal is expected to have unit length, so a squared length below 0.5 marks a triangle
    // without a usable normal. For the rest, the centroid stands in for the outward direction,
    // which holds only for a surface that surrounds the origin.
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const Wm4::Vector3f n = mesh.GetTriNormal(*it);
        if (n.SquaredLength() < 0.5f || n.Dot(mesh.GetTriCentroid(*it)) <= 0.0f) {
            Wm4::Vector3f p[3];
            mesh.GetTriVertices(*it, p);
            return ::testing::AssertionFailure() << "triangle " << *it << " is degenerate or turned over: n^2 "
                                                 << n.SquaredLength() << " dot " << n.Dot(mesh.GetTriCentroid(*it))
                                                 << " p0 " << p[0].X() << "," << p[0].Y() << "," << p[0].Z()
                                                 << " p1 " << p[1].X() << "," << p[1].Y() << "," << p[1].Z()
                                                 << " p2 " << p[2].X() << "," << p[2].Y() << "," << p[2].Z();
        }
    }
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned nEdgeV[2];
        unsigned nEdgeT[2];
        mesh.GetEdge(*it, nEdgeV, nEdgeT);
        // The test for a second triangle must come first, because a boundary edge has no second
        // normal to ask for. A negative dot product means the two normals are more than 90 degrees
        // apart.
        if (nEdgeT[1] != IMesh::InvalidID && mesh.GetTriNormal(nEdgeT[0]).Dot(mesh.GetTriNormal(nEdgeT[1])) < 0.0f) {
            return ::testing::AssertionFailure() << "edge " << *it << " is folded";
        }
    }
    return ::testing::AssertionSuccess();
}

// ---- Whole reductions --------------------------------------------------------------

TEST(MeshReducerCount, ClosedSphereToATenthStaysManifoldAndOriented)
{
    InspectableMesh mesh;
    // About 100k triangles.
    AddBumpySphere(mesh, 160, 320, 0.05f);
    // The input has to pass the same check as the result; otherwise a flaw of the generated sphere
    // would be blamed on the reducer.
    ASSERT_TRUE(FacesOutwardWithoutFolds(mesh));
    const unsigned nStart = mesh.GetTriangleCount();
    ASSERT_GT(nStart, 100000u);
    const unsigned nTarget = nStart / 10;

    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.ReduceToTriangleCount(nTarget, nullptr);

    EXPECT_LE(mesh.GetTriangleCount(), nTarget);
    // Collapses inside a closed surface take two triangles each, so the last one may step just
    // past the target. The slack is added to the left side because subtracting from the unsigned
    // target could wrap for a tiny one.
    EXPECT_GE(mesh.GetTriangleCount() + 2, nTarget);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(mesh.NonManifoldEdges().empty());
    // The sphere started closed, so a single open edge would mean that a collapse tore a hole.
    EXPECT_EQ(0u, mesh.CountOpenEdges());
    EXPECT_TRUE(FacesOutwardWithoutFolds(mesh));
    // The quadric error keeps the vertices on the surface.
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        Wm4::Vector3f d = mesh.GetVertexRef(*it);
        // Normalize returns the old length and leaves d as a unit vector, which yields both the
        // measured radius and the direction in which to evaluate the ideal one.
        const float r = d.Normalize();
        // The bump height must be the one the sphere was built with, or the comparison is made
        // against another surface.
        EXPECT_NEAR(BumpyRadius(d, 0.05f), r, 0.01f) << "vertex " << *it;
    }
}

// Relies on boundaries being preserved without any option set. The target leaves room for that:
// the sheet has 120 boundary vertices and 841 interior ones, 2 * 841 + 120 - 2 = 1800 triangles.
// At the target of 450, 166 interior vertices are still left.
TEST(MeshReducerCount, PreservedBoundaryKeepsItsVerticesAndEdges)
{
    InspectableMesh mesh;
    AddWavySheet(mesh, 30);
    // Positions and edge ends are copied before the reduction, since the mesh is changed in place.
    std::map<unsigned, Wm4::Vector3f> boundary;
    std::vector<std::pair<unsigned, unsigned>> boundaryEdges;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        if (mesh.IsBoundaryVertex(*it)) {
            boundary[*it] = mesh.GetVertexRef(*it);
        }
    }
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        if (mesh.IsBoundaryEdge(*it)) {
            unsigned v[2];
            mesh.GetEdgeV(*it, v);
            boundaryEdges.emplace_back(v[0], v[1]);
        }
    }
    const unsigned nTarget = mesh.GetTriangleCount() / 4;

    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.ReduceToTriangleCount(nTarget, nullptr);

    EXPECT_LE(mesh.GetTriangleCount(), nTarget);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    for (const auto& entry : boundary) {
        ASSERT_TRUE(mesh.IsVertex(entry.first)) << "boundary vertex " << entry.first << " removed";
        const Wm4::Vector3f& p = mesh.GetVertexRef(entry.first);
        // The comparison is exact on purpose: a preserved vertex must not be written back even
        // with a rounding difference.
        EXPECT_TRUE(p.X() == entry.second.X() && p.Y() == entry.second.Y() && p.Z() == entry.second.Z())
            << "boundary vertex " << entry.first << " moved";
    }
    for (const auto& e : boundaryEdges) {
        // Edges are looked up by their end vertices. Checking the vertices alone would not be
        // enough, since both ends could survive while the edge between them is lost.
        const unsigned eID = mesh.FindEdge(e.first, e.second);
        ASSERT_NE(IMesh::InvalidID, eID) << "boundary edge " << e.first << "-" << e.second << " collapsed";
        EXPECT_TRUE(mesh.IsBoundaryEdge(eID));
    }
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        // The sheet was built facing +z, so a normal with a z of zero or less means that a
        // triangle has folded over or stands upright.
        EXPECT_GT(mesh.GetTriNormal(*it).Z(), 0.0f) << "triangle " << *it << " turned over";
    }
}

// Checks that seam edges and vertices act as fixed during a reduction, and that the UV layer loses
// its triangles in step with the mesh.
TEST(MeshReducerCount, UVSeamsSurviveAndTheLayerFollows)
{
    InspectableMesh mesh;
    AddWavySheet(mesh, 20);
    // Four charts, split at x = 0.5 and y = 0.5: the borders are seams.
    std::vector<int> vCharts(mesh.GetMaxTriangleID(), -1);
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const Wm4::Vector3f c = mesh.GetTriCentroid(*it);
        // Charts are numbered 0 to 3: a centroid at (0.7, 0.3) gives 1 + 0 = 1, one at (0.7, 0.7)
        // gives 1 + 2 = 3. With 20 cells a side the split runs along grid lines, so no triangle
        // straddles it.
        vCharts[*it] = (c.X() < 0.5f ? 0 : 1) + (c.Y() < 0.5f ? 0 : 2);
    }
    uvtest::TestLayer layer;
    uvtest::BuildChartLayer(mesh, layer, vCharts);
    ASSERT_TRUE(layer.CheckConsistency());

    std::vector<std::pair<unsigned, unsigned>> seamEdges;
    std::map<unsigned, Wm4::Vector3f> seamVertices;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned v[2];
        unsigned t[2];
        mesh.GetEdge(*it, v, t);
        // Boundary edges are left out first, as they have no second triangle whose chart could be
        // looked up. Seams have to be collected before the reduction, while the triangle ids still
        // match vCharts.
        if (t[1] != IMesh::InvalidID && vCharts[t[0]] != vCharts[t[1]]) {
            seamEdges.emplace_back(v[0], v[1]);
            seamVertices[v[0]] = mesh.GetVertexRef(v[0]);
            seamVertices[v[1]] = mesh.GetVertexRef(v[1]);
        }
    }
    // With an empty list the loops at the end would pass without checking anything.
    ASSERT_FALSE(seamEdges.empty());

    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.AddUVLayer(&layer);
    const unsigned nStart = mesh.GetTriangleCount();
    reducer.ReduceToTriangleCount(nStart / 4, nullptr);

    // The bound is looser than the target of 200 because much of the sheet is fixed. With 37
    // interior seam vertices and 80 boundary vertices the count cannot go below 2 * 37 + 80 - 2 =
    // 152, so the test only asks for fewer than 400 of the 800 triangles.
    EXPECT_LT(mesh.GetTriangleCount(), nStart / 2);
    EXPECT_TRUE(CheckMeshConsistency(mesh));
    EXPECT_TRUE(uvtest::CheckLayerStructure(layer));
    EXPECT_TRUE(layer.CheckConsistency());
    EXPECT_TRUE(uvtest::UVVerticesKeepTheirBaseVertex(mesh, layer));
    // Each mesh triangle has its counterpart in the layer, so a collapse that reached only one of
    // the two would show up here.
    EXPECT_EQ(mesh.GetTriangleCount(), layer.GetTriangleCount());
    for (const auto& e : seamEdges) {
        EXPECT_NE(IMesh::InvalidID, mesh.FindEdge(e.first, e.second)) << "seam edge " << e.first << "-" << e.second;
    }
    for (const auto& entry : seamVertices) {
        // This has to be fatal, because the next line reads the position of the vertex.
        ASSERT_TRUE(mesh.IsVertex(entry.first));
        EXPECT_TRUE(mesh.GetVertexRef(entry.first) == entry.second) << "seam vertex " << entry.first << " moved";
    }
}

// ---- Queue order ---------------------------------------------------------------------------

MeshReducer::CollapseCandidate Candidate(float fCost, float fLength, unsigned nStamp, unsigned vMin, unsigned vMax)
{
    // The parameters stand in the order in which the keys are compared, so a case below can be
    // read from left to right.
    MeshReducer::CollapseCandidate c;
    c.fCost = fCost;
    c.fLength = fLength;
    c.nStamp = nStamp;
    c.vMin = vMin;
    c.vMax = vMax;
    return c;
}

TEST(MeshReducerQueue, CandidatesOrderByCostLengthStampAndVertexIDs)
{
    struct Case
    {
        const char* pName;
        MeshReducer::CollapseCandidate first, second;  // first must come before second
    };
    // In the first five cases the keys after the deciding one favour the second candidate, so a
    // comparison that skips or swaps a key fails. In the last case 0x80000000 would be negative as
    // a signed number and would wrongly sort before 5.
    const Case cases[] = {
        {"cost decides over everything", Candidate(0.1f, 9.0f, 9, 9, 9), Candidate(0.2f, 1.0f, 0, 0, 1)},
        {"equal cost: shorter first", Candidate(0.1f, 1.0f, 9, 9, 9), Candidate(0.1f, 2.0f, 0, 0, 1)},
        {"equal cost and length: lower stamp first", Candidate(0.0f, 1.0f, 3, 9, 10), Candidate(0.0f, 1.0f, 4, 0, 1)},
        {"then smaller vMin", Candidate(0.0f, 1.0f, 3, 4, 10), Candidate(0.0f, 1.0f, 3, 5, 6)},
        {"then smaller vMax", Candidate(0.0f, 1.0f, 3, 4, 6), Candidate(0.0f, 1.0f, 3, 4, 7)},
        {"stamps compare unsigned", Candidate(0.0f, 1.0f, 5, 0, 1), Candidate(0.0f, 1.0f, 0x80000000u, 0, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.first < c.second) << c.pName;
        EXPECT_FALSE(c.second < c.first) << c.pName;
    }
    const MeshReducer::CollapseCandidate same = Candidate(0.5f, 1.0f, 2, 3, 4);
    // A candidate must not come before itself; standard ordered containers and sorting algorithms
    // need such a strict order.
    EXPECT_FALSE(same < same);
}

// Two identical flat sheets: every edge of one has an exact twin of equal
// cost and length in the other, so the first collapse happens in the sheet
// whose vertex ids are lower, wherever it lies.
TEST(MeshReducerQueue, EqualCostAndLengthCollapseLowerVertexIDsFirst)
{
    // The sheet added first has the lower ids and is placed once at y = 0 and once at y = 10. If
    // position decided instead of id, one of the two rounds would fail.
    for (float fLowSheetY : {0.0f, 10.0f}) {
        VFTriangleMesh mesh;
        const std::vector<float> xs = Steps(0.0f, 1.0f, 6);
        AddHeightGrid(mesh, xs, Steps(fLowSheetY, 1.0f, 6), [](float, float) { return 0.0f; });
        const unsigned nPerSheet = mesh.GetMaxVertexID();
        // The second sheet goes to the other place: 10 - 0 = 10 or 10 - 10 = 0. Each sheet is 5
        // units deep, so the two do not touch.
        AddHeightGrid(mesh, xs, Steps(10.0f - fLowSheetY, 1.0f, 6), [](float, float) { return 0.0f; });

        std::vector<std::pair<unsigned, unsigned>> collapses;
        MeshReducer reducer;
        reducer.SetMesh(&mesh);
        reducer.SetEmitCollapseSignal(true);
        // Declared after the reducer and the list it writes to, so the connection is cut before
        // either of them is destroyed.
        xgm::ScopedSignalConnection connection = reducer.VertexCollapsedSignal.Connect(
            [&](unsigned vKept, unsigned vRemoved) { collapses.emplace_back(vKept, vRemoved); });
        // An interior collapse removes two triangles, so this target is met by exactly one
        // collapse.
        reducer.ReduceToTriangleCount(mesh.GetTriangleCount() - 2, nullptr);

        ASSERT_EQ(1u, collapses.size()) << "low sheet at y = " << fLowSheetY;
        EXPECT_LT(collapses[0].first, nPerSheet);
        EXPECT_LT(collapses[0].second, nPerSheet);
    }
}

// The left part is flat but for noise far below the flat-cost threshold,
// with narrow columns in its middle; the right part is curved. The first
// collapses stay in the flat part, and the very first takes one of the
// shortest edges.
TEST(MeshReducerQueue, FlatRegionsFirstShortestFirst)
{
    VFTriangleMesh mesh;
    std::vector<float> xs = {0.0f, 0.05f, 0.1f, 0.15f, 0.2f, 0.22f, 0.24f, 0.26f, 0.28f, 0.3f, 0.35f, 0.4f, 0.45f};
    // The limit lies slightly above 1 so that rounding in the repeated addition does not lose the
    // last column.
    for (float x = 0.5f; x < 1.001f; x += 0.05f) {
        xs.push_back(x);
    }
    Noise noise(3);
    AddHeightGrid(mesh, xs, Steps(0.0f, 0.05f, 21), [&](float x, float) {
        // The parabola starts at x = 0.5 with height and slope zero and rises to 4 * 0.25 = 1 at x
        // = 1, so the two parts meet without a step or a crease.
        return x <= 0.5f ? 1e-5f * noise.Next() : 4.0f * (x - 0.5f) * (x - 0.5f);
    });
    std::vector<Wm4::Vector3f> positions;
    // The test keeps its own table of positions because the removed vertex is already gone from
    // the mesh when the signal arrives.
    for (unsigned v = 0; v < mesh.GetMaxVertexID(); ++v) {
        positions.push_back(mesh.GetVertexRef(v));
    }

    struct Collapse
    {
        Wm4::Vector3f vKept, vRemoved;
    };
    std::vector<Collapse> collapses;
    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.SetEmitCollapseSignal(true);
    xgm::ScopedSignalConnection connection =
        reducer.VertexCollapsedSignal.Connect([&](unsigned vKept, unsigned vRemoved) {
            // Both positions are taken from before the collapse. Only then is the table updated,
            // since the kept vertex may have moved and can take part in a later collapse.
            collapses.push_back({positions[vKept], positions[vRemoved]});
            positions[vKept] = mesh.GetVertexRef(vKept);
        });
    // With the boundary left alone each collapse takes two triangles, so 40 triangles make the 20
    // collapses expected below.
    reducer.ReduceToTriangleCount(mesh.GetTriangleCount() - 40, nullptr);

    ASSERT_EQ(20u, collapses.size());
    // The narrow columns are 0.02 apart, against 0.05 elsewhere. The tolerance of 0.001 covers the
    // tiny height noise but no other edge length of the grid.
    EXPECT_NEAR(0.02f, (collapses[0].vKept - collapses[0].vRemoved).Length(), 1e-3f);
    for (const Collapse& c : collapses) {
        EXPECT_LT(c.vKept.X(), 0.5f);
        EXPECT_LT(c.vRemoved.X(), 0.5f);
    }
}

// ---- Cost modes ------------------------------------------------------------------------------

TEST(MeshReducerModes, EdgeLengthModeUsesNoQuadricsOrStamps)
{
    struct Case
    {
        int nMode;
        bool bQuadrics;  // quadrics are computed
        bool bStamped;   // some queued candidate carries an age stamp after many collapses
    };
    // Mode 0 works with quadrics and stamps; mode 1 goes by edge length and must leave both
    // untouched.
    const Case cases[] = {{0, true, true}, {1, false, false}};
    for (const Case& c : cases) {
        VFTriangleMesh mesh;
        AddBumpySphere(mesh, 20, 30, 0.05f);
        const unsigned nTarget = mesh.GetTriangleCount() / 3;
        TestReducer reducer;
        reducer.SetMesh(&mesh);
        reducer.SetCostMode(c.nMode);
        reducer.ReduceToTriangleCount(nTarget, nullptr);

        EXPECT_LE(mesh.GetTriangleCount(), nTarget) << "mode " << c.nMode;
        EXPECT_EQ(c.bQuadrics, reducer.QuadricCount() > 0) << "mode " << c.nMode;
        bool bStamped = false;
        // The candidates still queued after the run are inspected. One non-zero stamp is enough
        // for mode 0, while mode 1 must not show any.
        for (const MeshReducer::CollapseCandidate& candidate : reducer.Queue()) {
            bStamped = bStamped || candidate.nStamp != 0;
        }
        EXPECT_EQ(c.bStamped, bStamped) << "mode " << c.nMode;
        // Requeuing an edge after its neighbourhood changed must replace the old candidate, so no
        // vertex pair may appear twice.
        EXPECT_EQ(reducer.Queue().size(), reducer.PairMapSize());
    }
}

// Uses a bound so large that practically any collapse would be allowed. An unchanged mesh
// therefore shows that the mode, not the bound, stopped the call, and the surviving flag shows
// that it returned before marking boundaries.
TEST(MeshReducerModes, MaxErrorDoesNothingInEdgeLengthMode)
{
    VFTriangleMesh mesh;
    AddBumpySphere(mesh, 10, 12, 0.05f);
    // A mark that any entry point would clear: the vertex is not on a boundary.
    mesh.SetVertexFlag(0, 1);
    const std::vector<unsigned char> before = uvtest::StoredBytes(mesh);

    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.SetCostMode(1);
    reducer.ReduceToMaxError(1e9f, nullptr);

    EXPECT_EQ(before, uvtest::StoredBytes(mesh));
    EXPECT_TRUE(mesh.IsVertexFlagSet(0, 1));
}

// Runs the same zero bound on a flat and on a curved mesh, because either one alone could pass
// with a reducer that collapses everything or nothing.
TEST(MeshReducerModes, MaxErrorStopsAtTheErrorBound)
{
    VFTriangleMesh flat;
    AddHeightGrid(flat, Steps(0.0f, 1.0f, 8), Steps(0.0f, 1.0f, 8), [](float, float) { return 0.0f; });
    VFTriangleMesh curved;
    AddBumpySphere(curved, 12, 16, 0.0f);

    // A flat sheet costs nothing: it reduces with a zero error bound. A
    // coarse sphere has no collapse that cheap.
    for (VFTriangleMesh* pMesh : {&flat, &curved}) {
        const unsigned nStart = pMesh->GetTriangleCount();
        MeshReducer reducer;
        reducer.SetMesh(pMesh);
        reducer.ReduceToMaxError(0.0f, nullptr);
        // One comparison serves both meshes: the sphere must keep its count, while the flat sheet
        // must have lost triangles.
        EXPECT_EQ(pMesh == &curved, pMesh->GetTriangleCount() == nStart);
    }
}

// ---- Entry-point edge cases --------------------------------------------------------------------

TEST(MeshReducerCount, TargetAtOrAboveTheCountReturnsAtOnce)
{
    // Covers the target equal to the current count and a target above it.
    for (unsigned nExtra : {0u, 5u}) {
        VFTriangleMesh mesh;
        AddBumpySphere(mesh, 8, 10, 0.05f);
        mesh.SetVertexFlag(0, 1);  // not a boundary vertex: marking would clear it
        const std::vector<unsigned char> before = uvtest::StoredBytes(mesh);
        TestReducer reducer;
        reducer.SetMesh(&mesh);
        reducer.ReduceToTriangleCount(mesh.GetTriangleCount() + nExtra, nullptr);
        EXPECT_EQ(before, uvtest::StoredBytes(mesh)) << "extra " << nExtra;
        EXPECT_TRUE(mesh.IsVertexFlagSet(0, 1)) << "extra " << nExtra;
        // No quadrics and an empty queue show that the call returned before its preparations,
        // rather than preparing and then finding nothing to do.
        EXPECT_EQ(0u, reducer.QuadricCount());
        EXPECT_TRUE(reducer.Queue().empty());
    }
}

// Checks the reports rather than the mesh: step values stay within 1000 and do not go back, and
// the triangle count given with the text does not fall below the target.
TEST(MeshReducerCount, ReportsProgressOutOfAThousand)
{
    VFTriangleMesh mesh;
    AddBumpySphere(mesh, 30, 40, 0.05f);
    const unsigned nTarget = mesh.GetTriangleCount() / 4;
    RecordingMonitor monitor;
    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.ReduceToTriangleCount(nTarget, &monitor);

    // Without at least one value the loop over the values would pass unnoticed.
    ASSERT_FALSE(monitor.vValues.empty());
    unsigned nPrevious = 0;
    for (unsigned nValue : monitor.vValues) {
        EXPECT_LE(nValue, 1000u);
        EXPECT_GE(nValue, nPrevious);
        nPrevious = nValue;
    }
    for (unsigned nMaximum : monitor.vMaxima) {
        EXPECT_EQ(1000u, nMaximum);
    }
    for (const std::string& sText : monitor.vTexts) {
        EXPECT_EQ("%1 tris", sText);
    }
    for (const auto& arguments : monitor.vArguments) {
        EXPECT_GE(arguments.first, nTarget);
        // The text has a single placeholder, so the second argument is just filled with zero.
        EXPECT_EQ(0u, arguments.second);
    }
}

// Collapses remove two triangles, or one on an open boundary; a cancelled
// monitor must be heard once about a hundred triangles are gone, even when
// the count steps over the multiple of 100.
TEST(MeshReducerCancel, TriangleCountStopsAfterAboutAHundredRemoved)
{
    struct Case
    {
        const char* pName;
        bool bOpen;
    };
    const Case cases[] = {{"closed sphere", false}, {"open sheet with boundary collapses", true}};
    for (const Case& c : cases) {
        VFTriangleMesh mesh;
        if (c.bOpen) {
            // A flat sheet of 1800 triangles. Its collapses cost nothing, and those on the rim
            // remove a single triangle.
            AddHeightGrid(mesh, Steps(0.0f, 1.0f, 31), Steps(0.0f, 1.0f, 31), [](float, float) { return 0.0f; });
        } else {
            AddBumpySphere(mesh, 30, 40, 0.05f);
        }
        const unsigned nStart = mesh.GetTriangleCount();
        unsigned nOddSteps = 0;
        unsigned nLast = nStart;
        MeshReducer reducer;
        reducer.SetMesh(&mesh);
        // Only the open sheet frees its boundary, since boundary collapses are what makes the
        // removed count odd.
        reducer.SetPreserveBoundaries(!c.bOpen);
        reducer.SetEmitCollapseSignal(true);
        xgm::ScopedSignalConnection connection = reducer.VertexCollapsedSignal.Connect([&](unsigned, unsigned) {
            // nLast still holds the count before this collapse, so the difference is what it
            // removed: 1800 to 1799 adds 1, 1799 to 1797 adds 0. nLast must be updated afterwards,
            // not before.
            nOddSteps += (nLast - mesh.GetTriangleCount()) % 2;
            nLast = mesh.GetTriangleCount();
        });
        RecordingMonitor monitor;
        // Cancelled before the run starts, so the reducer stops at the first point where it asks.
        monitor.Cancel();
        reducer.ReduceToTriangleCount(nStart / 10, &monitor);

        const unsigned nRemoved = nStart - mesh.GetTriangleCount();
        EXPECT_GE(nRemoved, 100u) << c.pName;
        // 101 arises when 99 triangles are gone and the next collapse takes two. A check for exact
        // multiples of 100 would miss that and run on.
        EXPECT_LE(nRemoved, 101u) << c.pName;
        // The cancel has to be noticed before a step value is reported.
        EXPECT_TRUE(monitor.vValues.empty()) << c.pName;
        if (c.bOpen) {
            // If no collapse removed an odd number, the open case would test nothing beyond the
            // closed one.
            EXPECT_GT(nOddSteps, 0u) << "the sheet should have collapsed boundary edges";
        }
    }
}

// Unlike the reduction to a triangle count, which runs for about a hundred triangles first, this
// entry point must stop after at most one collapse.
TEST(MeshReducerCancel, MaxErrorStopsAtItsFirstProgressPoint)
{
    VFTriangleMesh mesh;
    AddBumpySphere(mesh, 30, 40, 0.05f);
    const unsigned nStart = mesh.GetTriangleCount();

    // A copy is reduced without a monitor to show that the bound allows well over 100 triangles to
    // go. Only then does a loss of at most two prove that the cancel was heard.
    VFTriangleMesh uncancelled(mesh);
    MeshReducer free;
    free.SetMesh(&uncancelled);
    free.ReduceToMaxError(1e9f, nullptr);
    ASSERT_LT(uncancelled.GetTriangleCount() + 100, nStart);

    RecordingMonitor monitor;
    monitor.Cancel();
    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.ReduceToMaxError(1e9f, &monitor);
    EXPECT_LE(nStart - mesh.GetTriangleCount(), 2u);
}

// Every edge of this sheet is shorter than the limit of 1, so without the cancel the very first
// edge would be up for collapse.
TEST(MeshReducerCancel, MinEdgeLengthStopsAtTheFirstLiveEdge)
{
    VFTriangleMesh mesh;
    AddWavySheet(mesh, 10);
    mesh.UpdateBoundaryFlags();  // the marks the reducer sets before its first edge
    const std::vector<unsigned char> before = uvtest::StoredBytes(mesh);
    RecordingMonitor monitor;
    monitor.Cancel();
    // The capture has to exist before the reduction runs, as it collects the debug output that is
    // searched below.
    xgm::DebugOutputCapture capture;
    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.ReduceToMinEdgeLength(1.0f, &monitor);
    EXPECT_EQ(before, uvtest::StoredBytes(mesh));
    // A cancelled run must end without the line that sums up a round.
    EXPECT_EQ(std::string::npos, capture.Text().find("Round"));
}

// ---- ReduceToMinEdgeLength ------------------------------------------------------------------

TEST(MeshReducerMinEdgeLength, WithoutShortEdgesOneRoundIsReported)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 10, 10);
    xgm::DebugOutputCapture capture;
    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    // The edges of a unit grid have length 1 or about 1.41, so none falls below 0.5. The first
    // round still runs and is reported, and as it removes nothing no second one follows.
    reducer.ReduceToMinEdgeLength(0.5f, nullptr);
    EXPECT_EQ("Round 0 - reduced from 200 to 200\n", capture.Text());
}

// The cells are 1/24, about 0.042 wide, well below the limit of 0.1, so the first round has work
// to do. The test rebuilds the sequence of rounds from the debug output and checks that they link
// up.
TEST(MeshReducerMinEdgeLength, RoundsRunUntilOneRemovesNothing)
{
    VFTriangleMesh mesh;
    AddWavySheet(mesh, 24);
    const unsigned nStart = mesh.GetTriangleCount();
    RecordingMonitor monitor;
    xgm::DebugOutputCapture capture;
    MeshReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.ReduceToMinEdgeLength(0.1f, &monitor);

    std::vector<std::pair<int, int>> rounds;
    const std::string sText = capture.Text();
    size_t nPos = 0;
    int r = 0, nFrom = 0, nTo = 0, nUsed = 0;
    // %n stores how many characters were read and does not count in the return value, so 3 means
    // that all three numbers were found. At the end of the text sscanf returns something else and
    // the loop ends.
    while (std::sscanf(sText.c_str() + nPos, "Round %d - reduced from %d to %d\n%n", &r, &nFrom, &nTo, &nUsed) == 3) {
        EXPECT_EQ(static_cast<int>(rounds.size()), r);
        rounds.emplace_back(nFrom, nTo);
        // Moves on by the length of the line just read, so the next pass starts at the following
        // round.
        nPos += static_cast<size_t>(nUsed);
    }
    // Reaching the end of the text proves that nothing but round lines was written.
    EXPECT_EQ(sText.size(), nPos) << "unexpected output: " << sText;
    // At least one round that removes something and the closing one that does not.
    ASSERT_GE(rounds.size(), 2u);
    EXPECT_EQ(static_cast<int>(nStart), rounds.front().first);
    // Each round but the last must shrink the mesh and hand its final count to the next as the
    // starting count.
    for (size_t k = 0; k + 1 < rounds.size(); ++k) {
        EXPECT_GT(rounds[k].first, rounds[k].second);
        EXPECT_EQ(rounds[k].second, rounds[k + 1].first);
    }
    EXPECT_EQ(rounds.back().first, rounds.back().second);
    EXPECT_EQ(static_cast<int>(mesh.GetTriangleCount()), rounds.back().second);

    ASSERT_FALSE(monitor.vArguments.empty());
    // The first report carries the count 1 in its text arguments but the step value 2, so the two
    // run one apart and must not be swapped. The maximum is the triangle count at the start, not
    // 1000 as in the reduction to a count.
    EXPECT_EQ(std::make_pair(1u, nStart), monitor.vArguments.front());
    EXPECT_EQ(2u, monitor.vValues.front());
    EXPECT_EQ(nStart, monitor.vMaxima.front());
    EXPECT_EQ("Collapsed %1 of %2", monitor.vTexts.front());
}

// Both options are switched on one at a time. The message must appear, and the round line after it
// shows that the call did not give up.
TEST(MeshReducerMinEdgeLength, PreserveOptionsAreReportedAndTheWorkGoesOn)
{
    struct Case
    {
        bool bGroups, bSharp;
        const char* pReported;
    };
    const Case cases[] = {{true, false, "! m_bPreserveGroupBoundaries"}, {false, true, "! m_bPreserveSharpEdges"}};
    for (const Case& c : cases) {
        VFTriangleMesh mesh;
        meshtest::AddGrid(mesh, 4, 4);
        xgm::DebugOutputCapture capture;
        MeshReducer reducer;
        reducer.SetMesh(&mesh);
        reducer.SetPreserveGroupBoundaries(c.bGroups);
        reducer.SetPreserveSharpEdges(c.bSharp);
        reducer.ReduceToMinEdgeLength(0.5f, nullptr);
        EXPECT_NE(std::string::npos, capture.Text().find(c.pReported)) << c.pReported;
        // The grid has 4 * 4 * 2 = 32 triangles and no edge below 0.5, so an unchanged count is
        // expected here whatever the option.
        EXPECT_NE(std::string::npos, capture.Text().find("Round 0 - reduced from 32 to 32\n")) << c.pReported;
    }
}

// A fin triangle on an interior edge of a sheet makes that edge non-manifold;
// no entry point collapses it, however attractive it is.
TEST(MeshReducerNonManifold, NoEntryPointCollapsesANonManifoldEdge)
{
    enum Entry { Count, MaxError, MinLength };
    for (Entry entry : {Count, MaxError, MinLength}) {
        InspectableMesh mesh;
        AddWavySheet(mesh, 12);
        // The sheet has 13 vertices per row, so this is column 6 of row 6, id 84, in the middle of
        // the sheet and away from its boundary.
        const unsigned a = 6 * 13 + 6;
        const unsigned b = a + 1;
        // The tip sits only 0.02 above the middle of an edge about 0.083 long, which makes the fin
        // small and its edges short.
        const Wm4::Vector3f vTip = (mesh.GetVertexRef(a) + mesh.GetVertexRef(b)) * 0.5f + Wm4::Vector3f(0, 0, 0.02f);
        const unsigned c = mesh.AppendVertex(vTip);
        const unsigned tFin = mesh.AppendTriangle(a, b, c);
        // Exactly one edge has three triangles; the two other edges of the fin are open.
        ASSERT_EQ(1u, mesh.NonManifoldEdges().size());

        xgm::DebugOutputCapture capture;
        MeshReducer reducer;
        reducer.SetMesh(&mesh);
        if (entry == Count) {
            reducer.ReduceToTriangleCount(mesh.GetTriangleCount() / 4, nullptr);
        } else if (entry == MaxError) {
            reducer.ReduceToMaxError(1e9f, nullptr);
        } else {
            // The limit is well above the cell size, so the shared edge is short enough to be
            // considered and has to be skipped explicitly.
            reducer.ReduceToMinEdgeLength(0.3f, nullptr);
            EXPECT_NE(std::string::npos,
                      capture.Text().find("[MeshReducer::ReduceToMinEdgeLength] Skipping non-manifold edge\n"));
        }
        // The mesh starts with 288 + 1 triangles. Falling below 200 shows that the rest was
        // reduced and that the fin did not survive merely because nothing happened.
        EXPECT_LT(mesh.GetTriangleCount(), 200u) << "entry " << entry;
        EXPECT_TRUE(mesh.IsVertex(c)) << "entry " << entry;
        EXPECT_TRUE(mesh.IsTriangle(tFin)) << "entry " << entry;
        EXPECT_EQ(1u, mesh.NonManifoldEdges().size()) << "entry " << entry;
        EXPECT_TRUE(CheckMeshConsistency(mesh)) << "entry " << entry;
    }
}

// ---- Single collapses ----------------------------------------------------------------------------

// A 4 x 4 unit grid: vertex (i, j) is 5 j + i; the bottom row 0..4 is boundary.
TEST(MeshReducerCollapse, OpenBoundaryRules)
{
    struct Case
    {
        const char* pName;
        bool bPreserveBoundaries;
        unsigned a, b;
        bool bDone;
        unsigned vKept;           // when done
        Wm4::Vector3f vPosition;  // of the kept vertex, when done
    };
    // Vertices 1 and 2 lie at (1, 0) and (2, 0), so their midpoint is (1.5, 0). Vertex 6 lies
    // inside at (1, 1) and must move onto vertex 1. InvalidID as the kept vertex means that either
    // end will do.
    const Case cases[] = {
        {"boundary edge, boundaries preserved", true, 1, 2, false, 0, Wm4::Vector3f::ZERO},
        {"boundary edge, boundaries free: midpoint", false, 1, 2, true, IMesh::InvalidID,
         Wm4::Vector3f(1.5f, 0.0f, 0.0f)},
        {"one boundary end: onto that end", true, 1, 6, true, 1, Wm4::Vector3f(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases) {
        InspectableMesh mesh;
        meshtest::AddGrid(mesh, 4, 4);
        TestReducer reducer;
        reducer.SetMesh(&mesh);
        reducer.SetPreserveBoundaries(c.bPreserveBoundaries);
        // TryEdge bypasses the entry points, so the boundary marks have to be set by hand. They
        // come before the snapshot so that they do not count as a change made by the collapse.
        reducer.MarkBoundaryVertices();
        const std::vector<unsigned char> before = uvtest::StoredBytes(mesh);
        MeshReducer::CollapseRequest request;
        const int nResult = reducer.TryEdge(mesh, c.a, c.b, &request);
        if (!c.bDone) {
            // The test does not fix which refusal is given, only that the collapse is refused and
            // leaves the stored mesh as it was.
            EXPECT_NE(MeshReducer::CollapseDone, nResult) << c.pName;
            EXPECT_EQ(before, uvtest::StoredBytes(mesh)) << c.pName;
            continue;
        }
        ASSERT_EQ(MeshReducer::CollapseDone, nResult) << c.pName;
        if (c.vKept != IMesh::InvalidID) {
            EXPECT_EQ(c.vKept, request.vKept) << c.pName;
        }
        EXPECT_FALSE(mesh.IsVertex(request.vRemoved)) << c.pName;
        EXPECT_TRUE(mesh.GetVertexRef(request.vKept) == c.vPosition) << c.pName;
        EXPECT_TRUE(CheckMeshConsistency(mesh)) << c.pName;
    }
}

// Two triangles (0, 1, 2) and (2, 1, 3); all four vertices are boundary
// vertices. Moving vertex 2 (with 3 where it is a corner) to p spoils the
// boundary triangle (0, 1, 2) when it gets much thinner or tilts by more than
// 45 degrees; the triangle holding both ends is not looked at.
TEST(MeshReducerCollapse, BoundaryTrianglesDegrade)
{
    struct Case
    {
        const char* pName;
        Wm4::Vector3f p;
        bool bDegrades;
    };
    // The base of triangle (0, 1, 2) lies on the x axis, so its tilt follows from y and z of p:
    // atan(0.3 / 0.8) is about 21 degrees, atan(0.9 / 0.5) about 61. The thin case keeps the plane
    // but cuts the height from 1 to 0.1.
    const Case cases[] = {
        {"unmoved", Wm4::Vector3f(1.0f, 1.0f, 0.0f), false},
        {"mild tilt", Wm4::Vector3f(1.0f, 0.8f, 0.3f), false},
        {"much thinner", Wm4::Vector3f(1.0f, 0.1f, 0.0f), true},
        {"tilted by 60 degrees", Wm4::Vector3f(1.0f, 0.5f, 0.9f), true},
    };
    VFTriangleMesh mesh;
    mesh.AppendVertex(Wm4::Vector3f(0.0f, 0.0f, 0.0f));
    mesh.AppendVertex(Wm4::Vector3f(2.0f, 0.0f, 0.0f));
    mesh.AppendVertex(Wm4::Vector3f(1.0f, 1.0f, 0.0f));
    mesh.AppendVertex(Wm4::Vector3f(2.0f, 1.2f, 0.0f));
    mesh.AppendTriangle(0, 1, 2);
    mesh.AppendTriangle(2, 1, 3);
    // A hexagonal fan beside it: its centre is no boundary vertex.
    const unsigned nCentre = meshtest::AddFan(mesh, 6, true, nullptr, Wm4::Vector3f(10.0f, 0.0f, 0.0f));

    TestReducer reducer;
    reducer.SetMesh(&mesh);
    for (const Case& c : cases) {
        EXPECT_EQ(c.bDegrades, reducer.BoundaryTrianglesDegrade(2, 3, c.p)) << c.pName;
        // Nothing degrades when the second vertex is no boundary vertex.
        EXPECT_FALSE(reducer.BoundaryTrianglesDegrade(2, nCentre, c.p)) << c.pName;
    }
}

// A closed hexagonal fan: centre 0 (interior), rim 1..6 (boundary). The
// centre lies on a face-group border, rim vertex 1 does not.
TEST(MeshReducerCollapse, GroupBorderAgainstOpenBoundary)
{
    struct Case
    {
        bool bGroups, bBoundaries;
        int nResult;
        unsigned vKept;
    };
    // The kept id and the final position are separate matters. In the third case the group rule
    // keeps the centre, id 0, yet it moves to the place of rim vertex 1.
    const Case cases[] = {
        {true, true, MeshReducer::CollapseRefusedRule, 0},  // each end forced by a different rule
        {false, true, MeshReducer::CollapseDone, 1},
        {true, false, MeshReducer::CollapseDone, 0},
        {false, false, MeshReducer::CollapseDone, 1},  // the mesh keeps the boundary end
    };
    for (const Case& c : cases) {
        InspectableMesh mesh;
        const unsigned nCentre = meshtest::AddFan(mesh, 6, true);
        ASSERT_EQ(0u, nCentre);
        // Triangles (0, k + 1, k + 2): the two across from vertex 1 in group 1.
        mesh.SetTriangleGroup(2, 1);
        // Triangles 2 and 3 are (0, 3, 4) and (0, 4, 5). They touch the centre but not vertex 1,
        // whose triangles (0, 1, 2) and (0, 6, 1) share one group.
        mesh.SetTriangleGroup(3, 1);

        TestReducer reducer;
        reducer.SetMesh(&mesh);
        reducer.SetPreserveGroupBoundaries(c.bGroups);
        reducer.SetPreserveBoundaries(c.bBoundaries);
        reducer.MarkBoundaryVertices();
        const std::vector<unsigned char> before = uvtest::StoredBytes(mesh);
        MeshReducer::CollapseRequest request;
        const int nResult = reducer.TryEdge(mesh, 0, 1, &request);
        const std::string sName = std::string("groups ") + (c.bGroups ? "on" : "off") + ", boundaries " +
                                  (c.bBoundaries ? "on" : "off");
        EXPECT_EQ(c.nResult, nResult) << sName;
        if (nResult == MeshReducer::CollapseDone) {
            EXPECT_EQ(c.vKept, request.vKept) << sName;
            // Vertex 1 is marked as boundary: the merged vertex takes its place.
            EXPECT_TRUE(mesh.GetVertexRef(request.vKept) == meshtest::CirclePoint(0, 6)) << sName;
            EXPECT_TRUE(CheckMeshConsistency(mesh)) << sName;
        } else {
            // A refusal must come before the first change to the mesh.
            EXPECT_EQ(before, uvtest::StoredBytes(mesh)) << sName;
        }
    }
}

// The change tracker hears of a collapse's triangles before the face-group
// and boundary rules are applied: a collapse refused by them still leaves
// every triangle around both ends saved (harmless for the undo record).
TEST(MeshReducerCollapse, TrackerMarksPrecedeRuleRefusals)
{
    InspectableMesh mesh;
    meshtest::AddFan(mesh, 6, true);
    mesh.SetTriangleGroup(2, 1);
    mesh.SetTriangleGroup(3, 1);
    xgm::MeshChangeTracker tracker;
    tracker.Initialize(&mesh);
    // Tracking has to run before the collapse is tried, or there would be nothing to record it.
    tracker.BeginTracking(false);

    TestReducer reducer;
    reducer.SetMesh(&mesh);
    reducer.SetChangeTracker(&tracker);
    reducer.SetPreserveGroupBoundaries(true);
    reducer.MarkBoundaryVertices();
    ASSERT_EQ(MeshReducer::CollapseRefusedRule, reducer.TryEdge(mesh, 0, 1));
    EXPECT_EQ(6u, mesh.GetTriangleCount());
    // The centre belongs to all six triangles and vertex 1 to two of them. Six rather than eight
    // shows that triangles shared by both ends are saved once.
    EXPECT_EQ(6u, tracker.GetSavedTriangles().size());
}

// A 4 x 4 grid; the interior edge 12-13 is collapsed with a constrained
// chain through one end, through the other, or through both.
TEST(MeshReducerCollapse, ConstrainedEndSurvives)
{
    using EdgeList = std::vector<xgm::RefinementConstraint::EdgePair>;
    struct Case
    {
        const char* pName;
        EdgeList chain;
        unsigned vKept;  // InvalidID: whatever the mesh picks without a forced end
    };
    // Vertices 7, 12 and 17 form the column x = 2, and 8, 13 and 18 the column x = 3. The edge
    // 12-13 links the two columns, so each chain runs through one end without containing the edge.
    const Case cases[] = {
        {"chain through 12", {{7, 12}, {12, 17}}, 12},
        {"chain through 13", {{8, 13}, {13, 18}}, 13},
        {"chains through both", {{7, 12}, {12, 17}, {8, 13}, {13, 18}}, IMesh::InvalidID},
    };
    for (const Case& c : cases) {
        InspectableMesh mesh;
        meshtest::AddGrid(mesh, 4, 4);
        const unsigned eID = mesh.FindEdge(12, 13);
        VFTriangleMesh::EdgeCollapseInfo info;
        mesh.FillCollapseInfo(eID, info, false);
        // The mesh's own choice must be read before the collapse, since it is found through a
        // triangle that the collapse removes. keepInT0 is the corner of that triangle that stays.
        const unsigned vMeshChoice = mesh.GetTriangle(info.vIncidentTriangles[0])[info.keepInT0];
        auto pConstraint = std::make_shared<xgm::RefinementConstraint>(c.chain, false);

        TestReducer reducer;
        reducer.SetMesh(&mesh);
        // The constraint is shared with the reducer, so the test can inspect it after the
        // collapse.
        reducer.AddConstraint(pConstraint);
        reducer.MarkBoundaryVertices();
        MeshReducer::CollapseRequest request;
        ASSERT_EQ(MeshReducer::CollapseDone, reducer.TryEdge(mesh, 12, 13, &request)) << c.pName;
        EXPECT_EQ(c.vKept != IMesh::InvalidID ? c.vKept : vMeshChoice, request.vKept) << c.pName;
        // The chain follows the merge.
        for (const auto& e : c.chain) {
            // The removed id is replaced in each expected edge: if 12 is kept and 13 removed, 8-13
            // must now be found as 8-12.
            const unsigned a = e.first == request.vRemoved ? request.vKept : e.first;
            const unsigned b = e.second == request.vRemoved ? request.vKept : e.second;
            EXPECT_TRUE(pConstraint->HasEdge(a, b)) << c.pName << ": " << a << "-" << b;
        }
        // A constraint that still names the removed vertex would refer to an id the mesh no longer
        // holds.
        EXPECT_FALSE(pConstraint->IsConstrainedVertex(request.vRemoved)) << c.pName;
    }
}

// A 4 x 4 grid with UV layers of different seams; the edge 12-13 lies
// between triangles 13 (below) and 20 (above).
TEST(MeshReducerCollapse, UVLayerRules)
{
    enum Charts { OneChart, OneChartRegrouped, SeamAlongEdge, SeamThroughOneEnd, SeamsThroughBothEnds };
    struct Case
    {
        const char* pName;
        Charts charts;
        bool bDone;
    };
    const Case cases[] = {
        {"seamless layer", OneChart, true},
        {"triangles in different UV groups", OneChartRegrouped, false},
        {"edge on a seam", SeamAlongEdge, false},
        {"one end on a seam", SeamThroughOneEnd, false},
        {"both ends on seams, edge inside a chart", SeamsThroughBothEnds, false},
    };
    for (const Case& c : cases) {
        InspectableMesh mesh;
        meshtest::AddGrid(mesh, 4, 4);
        ASSERT_NE(IMesh::InvalidID, mesh.FindEdge(12, 13));
        std::vector<int> vCharts(mesh.GetMaxTriangleID(), 0);
        for (unsigned tID = 0; tID < mesh.GetMaxTriangleID(); ++tID) {
            const Wm4::Vector3f m = mesh.GetTriCentroid(tID);
            // The edge 12-13 lies on y = 2, so splitting there puts its two triangles into
            // different charts.
            if (c.charts == SeamAlongEdge) {
                vCharts[tID] = m.Y() < 2.0f ? 0 : 1;
            } else if (c.charts == SeamThroughOneEnd) {
                // The split at x = 2 passes through vertex 12 and crosses no part of the edge
                // beyond that end.
                vCharts[tID] = m.X() < 2.0f ? 0 : 1;
            } else if (c.charts == SeamsThroughBothEnds) {
                // Seams at x = 2 and x = 3 pass through both ends, while both triangles of the
                // edge lie in the middle chart. A test of the edge alone would let this collapse
                // through.
                vCharts[tID] = m.X() < 2.0f ? 0 : (m.X() < 3.0f ? 1 : 2);
            }
        }
        uvtest::TestLayer layer;
        uvtest::BuildChartLayer(mesh, layer, vCharts);
        // Only the group of triangle 20 in the layer changes, while the UV vertices stay joined.
        // This separates the group rule from the seam rule.
        if (c.charts == OneChartRegrouped) {
            layer.SetTriangleGroup(20, 5);
        }
        const unsigned nBefore = mesh.GetTriangleCount();

        TestReducer reducer;
        reducer.SetMesh(&mesh);
        reducer.AddUVLayer(&layer);
        reducer.MarkBoundaryVertices();
        const int nResult = reducer.TryEdge(mesh, 12, 13);
        // The refusal has to come from a rule; a refusal for another reason would not count as a
        // pass.
        EXPECT_EQ(c.bDone ? MeshReducer::CollapseDone : MeshReducer::CollapseRefusedRule, nResult) << c.pName;
        EXPECT_EQ(c.bDone ? nBefore - 2 : nBefore, mesh.GetTriangleCount()) << c.pName;
        // Mesh and layer must match after a refusal as well, so these checks run in every case.
        EXPECT_TRUE(layer.CheckConsistency()) << c.pName;
        EXPECT_TRUE(uvtest::UVVerticesKeepTheirBaseVertex(mesh, layer)) << c.pName;
    }
}

// Also fixes when the signal is sent: after the collapse, with the removed vertex already gone and
// the kept one valid.
TEST(MeshReducerCollapse, SignalReportsKeptThenRemoved)
{
    for (bool bEmit : {true, false}) {
        VFTriangleMesh mesh;
        AddWavySheet(mesh, 10);
        const unsigned nStart = mesh.GetTriangleCount();
        unsigned nCalls = 0;
        MeshReducer reducer;
        reducer.SetMesh(&mesh);
        reducer.SetEmitCollapseSignal(bEmit);
        xgm::ScopedSignalConnection connection =
            reducer.VertexCollapsedSignal.Connect([&](unsigned vKept, unsigned vRemoved) {
                ++nCalls;
                EXPECT_TRUE(mesh.IsVertex(vKept));
                EXPECT_FALSE(mesh.IsVertex(vRemoved));
            });
        // 20 triangles at two per interior collapse make 10 collapses, hence the 10 calls expected
        // below.
        reducer.ReduceToTriangleCount(nStart - 20, nullptr);
        EXPECT_EQ(nStart - 20, mesh.GetTriangleCount());
        // With the signal off the handler stays connected and the same triangles go, but no call
        // may arrive.
        EXPECT_EQ(bEmit ? 10u : 0u, nCalls);
    }
}

}  // namespace

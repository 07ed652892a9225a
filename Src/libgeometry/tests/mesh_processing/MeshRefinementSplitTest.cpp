// The remesher's split pass, run through SetROI and RefineStep with the other
// passes switched off: which edges are split and in what order, where the new
// vertex goes, and how the region, the boundary, UV layers, constraints, the
// displacement record and the change tracker follow.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "mesh/surface/GSurface.h"
#include "mesh/changes/MeshChange.h"
#include "mesh/core/MeshChangeTracker.h"
#include "mesh/core/MeshDisplacement.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/UVLayerMesh.h"
#include "mesh_processing/MeshRefinement.h"
#include "mesh_processing/RefinementConstraint.h"
#include "platform/DebugOutput.h"
#include "RefinementTestUtil.h"
#include "UVLayerTestUtil.h"
#include "VFTriangleMeshTestUtil.h"

namespace {

using refinetest::EdgeKey;
using xgm::IMesh;
using xgm::MeshRefinement;
using Wm4::Vector3f;

using SplitRecord = std::tuple<unsigned, unsigned, unsigned>;  // a, b, vNew

// Records every EdgeSplitSignal of a remesher.
struct SplitLog
{
    explicit SplitLog(MeshRefinement& refine)
        : connection(refine.EdgeSplitSignal.Connect(
              [this](unsigned a, unsigned b, unsigned vNew) { splits.emplace_back(a, b, vNew); }))
    {
    }
    std::vector<SplitRecord> splits;
    xgm::ScopedSignalConnection connection;
};

std::vector<std::pair<unsigned, unsigned>> SplitPairs(const SplitLog& log)
{
    std::vector<std::pair<unsigned, unsigned>> pairs;
    for (const auto& s : log.splits) {
        pairs.emplace_back(std::get<0>(s), std::get<1>(s));
    }
    return pairs;
}

unsigned CountBoundaryEdges(const xgm::VFTriangleMesh& mesh)
{
    unsigned n = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        n += mesh.IsBoundaryEdge(*it) ? 1 : 0;
    }
    return n;
}

// A 2 x 1 sheet (vertices 0 1 2 along y = 0, 3 4 5 along y = 1; triangles
// (0 1 4) (0 4 3) (1 2 5) (1 5 4)) whose whole region may be split anywhere:
// unit sides and two diagonals of squared length 2.
struct StripFixture
{
    StripFixture()
    {
        refinetest::AddSheet(mesh, 2, 1);
        refine.Initialize(&mesh, nullptr);
        refine.SetBoundaryMode(0);
        refine.SetPreserveROIBoundary(false);
        refine.SetEmitEditSignals(true);
    }
    void Start(float fMax)
    {
        refinetest::SplitOnly(refine, fMax);
        refine.SetROI(refinetest::AllTriangles(mesh), false);
    }
    meshtest::InspectableMesh mesh;
    MeshRefinement refine;
};

// ---- Which edges, in what order ------------------------------------------------------------

TEST(MeshRefinementSplitTest, LongestEdgesFirstTiesByDescendingVerticesEachEdgeOnce)
{
    StripFixture f;
    SplitLog log(f.refine);
    f.Start(0.5f);
    f.refine.RefineStep(nullptr);

    // Diagonals (key 2) first, then the unit sides (key 1); equal keys by
    // descending first, then second vertex. The shared side 1-4 appears once.
    const std::vector<std::pair<unsigned, unsigned>> expected = {{1, 5}, {0, 4}, {4, 5}, {3, 4}, {2, 5},
                                                                 {1, 4}, {1, 2}, {0, 3}, {0, 1}};
    EXPECT_EQ(expected, SplitPairs(log));

    // The signal names the new vertex, which sits on the edge between both ends.
    unsigned vExpected = 6;
    for (const auto& s : log.splits) {
        const unsigned a = std::get<0>(s);
        const unsigned b = std::get<1>(s);
        const unsigned vNew = std::get<2>(s);
        EXPECT_EQ(vExpected++, vNew);
        ASSERT_TRUE(f.mesh.IsVertex(vNew));
        EXPECT_EQ(IMesh::InvalidID, f.mesh.FindEdge(a, b));
        EXPECT_NE(IMesh::InvalidID, f.mesh.FindEdge(a, vNew));
        EXPECT_NE(IMesh::InvalidID, f.mesh.FindEdge(vNew, b));
        const Vector3f vMid = (f.mesh.GetVertexRef(a) + f.mesh.GetVertexRef(b)) * 0.5f;
        EXPECT_EQ(vMid, f.mesh.GetVertexRef(vNew));
        EXPECT_TRUE(f.refine.GetROIVertexSet().count(vNew) != 0);
    }
    // Three interior edges add two triangles each, six boundary edges one.
    EXPECT_EQ(4u + 3u * 2u + 6u, f.mesh.GetTriangleCount());
    EXPECT_TRUE(meshtest::CheckMeshConsistency(f.mesh));
}

TEST(MeshRefinementSplitTest, NoSignalWithoutEmitEditSignals)
{
    StripFixture f;
    f.refine.SetEmitEditSignals(false);
    SplitLog log(f.refine);
    f.Start(0.5f);
    f.refine.RefineStep(nullptr);
    EXPECT_TRUE(log.splits.empty());
    EXPECT_EQ(6u + 9u, f.mesh.GetVertexCount());
}

// Only edges strictly longer than the maximum are split.
TEST(MeshRefinementSplitTest, AnEdgeExactlyAsLongAsTheMaximumStays)
{
    const struct
    {
        float fMax;
        size_t nSplits;
    } cases[] = {{1.5f, 0}, {1.0f, 2}, {0.999f, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fMax);
        StripFixture f;
        SplitLog log(f.refine);
        f.Start(c.fMax);
        f.refine.RefineStep(nullptr);
        EXPECT_EQ(c.nSplits, log.splits.size());
    }
}

// The queue key is scaled by sqrt of the ends' mean edge scale (here vertex
// alpha), the split itself wants the plain length: with scale 4 a unit side is
// queued (key 2 > 1.2^2) but then left alone (1 < 1.2^2).
TEST(MeshRefinementSplitTest, EdgeScaleChangesTheQueueButNotTheSplitTest)
{
    const struct
    {
        float fAlpha;
        bool bSideQueued;
        size_t nSplits;  // the diagonals, when they are queued at all
    } cases[] = {{1.0f, false, 2}, {4.0f, true, 2}, {0.25f, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fAlpha);
        StripFixture f;
        for (auto it = f.mesh.VerticesBegin(); it != f.mesh.VerticesEnd(); ++it) {
            f.mesh.SetVertexColor(*it, Wm4::Vector4f(1, 1, 1, c.fAlpha));
        }
        f.refine.SetEdgeScaleFromVertexAlpha(true);
        SplitLog log(f.refine);
        f.Start(1.2f);

        MeshRefinement::SplitCandidate candidate;
        EXPECT_EQ(c.bSideQueued, f.refine.ShouldSplit(1, 0, candidate));
        if (c.bSideQueued) {
            EXPECT_EQ(0u, candidate.a);
            EXPECT_EQ(1u, candidate.b);
            EXPECT_FLOAT_EQ(2.0f, candidate.fKey);
            EXPECT_EQ(1, f.refine.SplitEdge(candidate));
            EXPECT_EQ(6u, f.mesh.GetVertexCount());
        }
        f.refine.RefineStep(nullptr);
        EXPECT_EQ(c.nSplits, log.splits.size());
        for (const auto& pair : SplitPairs(log)) {
            EXPECT_TRUE(pair == std::make_pair(1u, 5u) || pair == std::make_pair(0u, 4u));
        }
    }
}

TEST(MeshRefinementSplitTest, SplitEdgeResultCodes)
{
    const struct
    {
        const char* szName;
        unsigned a, b;
        float fMax;
        int nBoundaryMode;
        int nResult;
    } cases[] = {
        {"not an edge", 0, 5, 0.5f, 0, 0},
        {"short enough", 0, 1, 1.5f, 0, 1},
        {"the mesh refuses a boundary edge", 0, 1, 0.5f, 1, 2},
        {"boundary edge allowed", 0, 1, 0.5f, 0, 3},
        {"interior edge", 1, 4, 0.5f, 1, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        StripFixture f;
        f.refine.SetBoundaryMode(c.nBoundaryMode);
        f.Start(c.fMax);
        const auto before = refinetest::TriangleSnapshot(f.mesh, refinetest::AllTriangles(f.mesh));
        MeshRefinement::SplitCandidate candidate;
        candidate.a = c.a;
        candidate.b = c.b;
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(c.nResult, f.refine.SplitEdge(candidate));
        EXPECT_EQ(c.nResult == 3, before != refinetest::TriangleSnapshot(f.mesh, refinetest::AllTriangles(f.mesh)));
        EXPECT_EQ(c.nResult == 2 ? std::string("[EDGE SPLIT FAILED! - was boundary 1\n") : std::string(),
                  capture.Text());
    }
}

// A caller's external set receives the halves of the triangles it holds and
// nothing else. It holds triangle 0 of the strip, the lower right half of the
// first unit square (x > y); after two steps it must hold exactly the live
// triangles that lie there.
TEST(MeshRefinementSplitTest, AnExternalSetFollowsItsTriangles)
{
    StripFixture f;
    std::set<unsigned> external = {0};
    f.refine.SetExternalROISet(&external);
    f.Start(0.3f);
    f.refine.RefineStep(nullptr);
    f.refine.RefineStep(nullptr);

    std::set<unsigned> expected;
    for (unsigned tID : refinetest::AllTriangles(f.mesh)) {
        const Vector3f c = f.mesh.GetTriCentroid(tID);
        if (c.X() < 1.0f && c.Y() < c.X()) {
            expected.insert(tID);
        }
    }
    EXPECT_GT(expected.size(), 4u);
    EXPECT_EQ(expected, external);
}

// Mesh-boundary edges of a 3 x 3 sheet (12 of them) are split with modes 0
// and 2 and never with mode 1.
TEST(MeshRefinementSplitTest, BoundaryModeOneKeepsTheMeshBoundary)
{
    const struct
    {
        int nMode;
        unsigned nBoundaryEdges;
    } cases[] = {{0, 24}, {1, 12}, {2, 24}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nMode);
        meshtest::InspectableMesh mesh;
        refinetest::AddSheet(mesh, 3, 3);
        std::set<unsigned> boundaryBefore;
        for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
            if (mesh.IsBoundaryVertex(*it)) {
                boundaryBefore.insert(*it);
            }
        }
        MeshRefinement refine;
        refine.Initialize(&mesh, nullptr);
        refine.SetBoundaryMode(c.nMode);
        refine.SetPreserveROIBoundary(false);
        refinetest::SplitOnly(refine, 0.6f);
        refine.SetROI(refinetest::AllTriangles(mesh), false);
        refine.RefineStep(nullptr);

        EXPECT_GT(mesh.GetVertexCount(), 16u);
        EXPECT_EQ(c.nBoundaryEdges, CountBoundaryEdges(mesh));
        if (c.nMode == 1) {
            std::set<unsigned> boundaryAfter;
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                if (mesh.IsBoundaryVertex(*it)) {
                    boundaryAfter.insert(*it);
                }
            }
            EXPECT_EQ(boundaryBefore, boundaryAfter);
        }
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    }
}

// ---- The region -----------------------------------------------------------------------------

// A sphere cap refined with the ROI border preserved: after a few steps no
// edge inside the cap is longer than the maximum, while everything outside it
// and every border vertex and edge is exactly as it was. (The border edges,
// which stay, are shorter than the maximum: next to a border edge twice as
// long as the maximum no triangle could get all its other edges short enough.)
TEST(MeshRefinementSplitTest, SphereCapIsRefinedBelowTheMaximumInsideAPreservedBorder)
{
    const float kMax = 0.15f;
    meshtest::InspectableMesh mesh;
    const std::vector<unsigned> vCap = refinetest::SphereCap(mesh, 48);
    const std::set<unsigned> capSet(vCap.begin(), vCap.end());
    std::vector<unsigned> vOutside;
    for (unsigned tID : refinetest::AllTriangles(mesh)) {
        if (capSet.count(tID) == 0) {
            vOutside.push_back(tID);
        }
    }
    ASSERT_FALSE(vOutside.empty());
    ASSERT_GT(refinetest::LongestInteriorEdge(mesh, capSet), 2.0f * kMax);
    const auto outsideBefore = refinetest::TriangleSnapshot(mesh, vOutside);
    std::vector<std::pair<unsigned, unsigned>> borderEdges;
    std::vector<unsigned> vTris;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        mesh.GetEdgeTriangles(*it, vTris);
        if ((capSet.count(vTris[0]) != 0) != (capSet.count(vTris[1]) != 0)) {
            unsigned v[2];
            mesh.GetEdgeV(*it, v);
            borderEdges.emplace_back(v[0], v[1]);
        }
    }

    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refinetest::SplitOnly(refine, kMax);
    refine.SetROI(vCap, false);
    std::map<unsigned, Vector3f> borderBefore;
    for (unsigned v : refine.GetROIBoundaryVertexSet()) {
        borderBefore[v] = mesh.GetVertexRef(v);
    }
    ASSERT_EQ(48u, borderBefore.size());

    for (int nStep = 0; nStep < 8; ++nStep) {
        refine.RefineStep(nullptr);
        // During a step with a preserved border the work list and the ROI
        // hold the same triangles: the split's border test relies on it.
        const std::vector<unsigned>& vWork = refine.GetWorkList();
        EXPECT_EQ(refine.GetROITriangleSet(), std::set<unsigned>(vWork.begin(), vWork.end()));
        EXPECT_EQ(vWork.size(), refine.GetROITriangleSet().size());
    }

    const std::vector<unsigned>& vROI = refine.GetROI();
    EXPECT_LE(refinetest::LongestInteriorEdge(mesh, std::set<unsigned>(vROI.begin(), vROI.end())), kMax);
    EXPECT_GT(vROI.size(), 4 * vCap.size());
    EXPECT_TRUE(outsideBefore == refinetest::TriangleSnapshot(mesh, vOutside));
    for (const auto& entry : borderBefore) {
        EXPECT_EQ(entry.second, mesh.GetVertexRef(entry.first)) << entry.first;
    }
    for (const auto& e : borderEdges) {
        EXPECT_NE(IMesh::InvalidID, mesh.FindEdge(e.first, e.second)) << e.first << "-" << e.second;
    }
    // The region is every triangle that is not outside, and its vertices are theirs.
    std::set<unsigned> inside;
    std::set<unsigned> insideVertices;
    for (unsigned tID : refinetest::AllTriangles(mesh)) {
        if (outsideBefore.count(tID) == 0) {
            inside.insert(tID);
            const unsigned* pTri = mesh.GetTriangle(tID);
            insideVertices.insert(pTri, pTri + 3);
        }
    }
    EXPECT_EQ(std::vector<unsigned>(inside.begin(), inside.end()), vROI);
    EXPECT_EQ(insideVertices, refine.GetROIVertexSet());
    // The cubic rule keeps the new vertices close to the sphere.
    for (unsigned v : refine.GetROIVertexSet()) {
        EXPECT_NEAR(1.0f, mesh.GetVertexRef(v).Length(), 0.02f) << v;
    }
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
}

// ---- Constraints ------------------------------------------------------------------------------

// The border between two face groups of a 4 x 4 sheet (the line x = 2) is
// split like any edge; the constraint follows, so it stays a single chain
// between the same two ends that covers exactly the group border.
TEST(MeshRefinementSplitTest, SplitsKeepTheConstraintChain)
{
    meshtest::InspectableMesh mesh;
    refinetest::AddSheet(mesh, 4, 4);
    refinetest::SetHalfGroups(mesh, 4);
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refinetest::SplitOnly(refine, 0.4f);
    refine.SetROI(refinetest::AllTriangles(mesh), false);
    refine.ConstrainBoundaryEdges(false);
    for (int nStep = 0; nStep < 3; ++nStep) {
        refine.RefineStep(nullptr);
    }

    const xgm::RefinementConstraint& constraint = *refine.GetConstraints().at(0);
    std::set<std::pair<unsigned, unsigned>> edges;
    std::map<unsigned, unsigned> pairsAt;
    for (const auto& pair : constraint.GetPairs()) {
        edges.insert(EdgeKey(pair.first, pair.second));
        ++pairsAt[pair.first];
    }
    EXPECT_EQ(refinetest::GroupBorderEdges(mesh), edges);
    EXPECT_GE(edges.size(), 16u);
    const unsigned vBottom = 2;   // (2, 0)
    const unsigned vTop = 22;     // (2, 4)
    for (const auto& entry : pairsAt) {
        EXPECT_FLOAT_EQ(2.0f, mesh.GetVertexRef(entry.first).X()) << entry.first;
        const bool bEnd = entry.first == vBottom || entry.first == vTop;
        EXPECT_EQ(bEnd ? 1u : 2u, entry.second) << entry.first;
    }
    EXPECT_EQ(edges.size() + 1, pairsAt.size());
}

// An edge of the remesher's own constrained list is never split.
TEST(MeshRefinementSplitTest, AConstrainedEdgeOfTheListIsNotSplit)
{
    meshtest::InspectableMesh mesh;
    refinetest::AddSheet(mesh, 4, 4);
    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refinetest::SplitOnly(refine, 0.6f);
    refine.SetROI(refinetest::AllTriangles(mesh), false);
    // Diagonals of the cells (1, 1) and (2, 2).
    refine.AddConstrainedEdge(12, 6);
    refine.RefineStep(nullptr);
    EXPECT_NE(IMesh::InvalidID, mesh.FindEdge(6, 12));
    EXPECT_EQ(IMesh::InvalidID, mesh.FindEdge(12, 18));
}

// ---- Where the new vertex goes -----------------------------------------------------------------

struct ExpectedVertex
{
    Vector3f vPosition;
    Vector3f vNormal;
};

// The closed forms at the middle of the edge.
ExpectedVertex LinearMiddle(const Vector3f& pA, const Vector3f& nA, const Vector3f& pB, const Vector3f& nB)
{
    Vector3f n = nA + nB;
    n.Normalize();
    return {(pA + pB) * 0.5f, n};
}

ExpectedVertex CubicMiddle(const Vector3f& pA, const Vector3f& nA, const Vector3f& pB, const Vector3f& nB)
{
    const float v = nA.Dot(pB - pA);
    const float w = nB.Dot(pA - pB);
    const Vector3f d = pB - pA;
    const Vector3f s = nA + nB;
    Vector3f h = s - d * (2.0f * s.Dot(d) / d.Dot(d));
    h.Normalize();
    Vector3f n = (nA + nB + h) * 0.25f;
    n.Normalize();
    return {(pA + pB) * 0.5f - (nA * v + nB * w) * 0.125f, n};
}

// A 3 x 3 sheet, bent: vertex (i, j) has id 4 j + i; 5 and 6 are interior,
// 0 and 1 on the boundary. Both pairs get tilted normals and heights so that
// the two rules give different points.
struct BentSheet
{
    BentSheet()
    {
        refinetest::AddSheet(mesh, 3, 3);
        const std::pair<unsigned, Vector3f> tilts[] = {{5, Vector3f(-0.3f, 0.1f, 1.0f)},
                                                      {6, Vector3f(0.4f, -0.2f, 1.0f)},
                                                      {0, Vector3f(-0.2f, -0.3f, 1.0f)},
                                                      {1, Vector3f(0.3f, 0.2f, 1.0f)}};
        float fHeight = 0.1f;
        for (const auto& tilt : tilts) {
            Vector3f n = tilt.second;
            n.Normalize();
            mesh.SetVertex(tilt.first, mesh.GetVertexRef(tilt.first) + Vector3f(0, 0, fHeight), &n);
            fHeight -= 0.15f;
        }
    }
    ExpectedVertex Expected(unsigned a, unsigned b, bool bCubic) const
    {
        Vector3f pA, pB, nA, nB;
        mesh.GetVertex(a, pA, &nA);
        mesh.GetVertex(b, pB, &nB);
        return bCubic ? CubicMiddle(pA, nA, pB, nB) : LinearMiddle(pA, nA, pB, nB);
    }
    meshtest::InspectableMesh mesh;
};

TEST(MeshRefinementSplitTest, InterpolationRuleFollowsTheSettings)
{
    enum Constraint { None, NoSmoothSplit, SmoothSplit };
    const struct
    {
        const char* szName;
        unsigned a, b;
        int nInterpolation;
        bool bSmoothAtBoundaries;
        bool bGroups;
        Constraint constraint;
        bool bCubic;
    } cases[] = {
        {"interior pair", 5, 6, 1, true, false, None, true},
        {"linear setting", 5, 6, 0, true, false, None, false},
        {"boundary pair, smooth at boundaries", 0, 1, 1, true, false, None, true},
        {"boundary pair, not smooth at boundaries", 0, 1, 1, false, false, None, false},
        {"interior pair, not smooth at boundaries", 5, 6, 1, false, false, None, true},
        {"group border, not smooth at boundaries", 5, 6, 1, false, true, None, false},
        {"group border, smooth at boundaries", 5, 6, 1, true, true, None, true},
        {"claimed without smooth split", 5, 6, 1, true, false, NoSmoothSplit, false},
        {"claimed with smooth split", 5, 6, 1, true, false, SmoothSplit, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.szName);
        BentSheet sheet;
        if (c.bGroups) {
            refinetest::SetHalfGroups(sheet.mesh, 3);  // the cells i = 0 against the rest: 5 is on the border
        }
        MeshRefinement refine;
        refine.Initialize(&sheet.mesh, nullptr);
        refine.SetSplitInterpolation(c.nInterpolation);
        refine.SetSmoothSplitAtBoundaries(c.bSmoothAtBoundaries);
        if (c.constraint != None) {
            const std::vector<xgm::RefinementConstraint::EdgePair> chain = {{1, 5}, {5, 9}};
            refine.AddConstraint(std::make_shared<xgm::RefinementConstraint>(chain, c.constraint == SmoothSplit));
        }
        MeshRefinement::EdgeVertexData data[2];
        refine.InterpolateEdgeVertex(c.a, c.b, data);
        const ExpectedVertex expected = sheet.Expected(c.a, c.b, c.bCubic);
        const ExpectedVertex other = sheet.Expected(c.a, c.b, !c.bCubic);
        ASSERT_GT((expected.vPosition - other.vPosition).Length(), 1e-3f);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(expected.vPosition[k], data[0].vPosition[k], 1e-5f) << k;
            EXPECT_NEAR(expected.vNormal[k], data[0].vNormal[k], 1e-5f) << k;
        }
        EXPECT_NEAR(1.0f, data[0].vNormal.Length(), 1e-6f);
    }
}

// With a displacement record, lengths are measured and the second vertex
// record computed at the displaced positions; the mesh gets the vertex from
// its own positions. Vertex 6 of a flat 3 x 3 sheet is displaced by +1 in x,
// so the unit edge 5-6 is 2 long for the remesher.
TEST(MeshRefinementSplitTest, DisplacedPositionsDecideAndPlaceTheSplit)
{
    meshtest::InspectableMesh mesh;
    refinetest::AddSheet(mesh, 3, 3);
    xgm::MeshDisplacement displace(&mesh);
    mesh.AddVertexAttribute(&displace);
    displace.InitVertex(6, mesh.GetVertexRef(6) + Vector3f(1, 0, 0), Vector3f(0, 0, 1));
    {
        MeshRefinement refine;
        refine.Initialize(&mesh, &displace);
        refinetest::SplitOnly(refine, 1.5f);
        refine.SetSplitInterpolation(0);
        refine.SetROI(refinetest::AllTriangles(mesh), false);
        MeshRefinement::SplitCandidate candidate;
        ASSERT_TRUE(refine.ShouldSplit(5, 6, candidate));
        EXPECT_FLOAT_EQ(4.0f, candidate.fKey);
        ASSERT_EQ(3, refine.SplitEdge(candidate));
        const unsigned vNew = mesh.GetMaxVertexID() - 1;
        EXPECT_EQ(Vector3f(1.5f, 1.0f, 0.0f), mesh.GetVertexRef(vNew));
        ASSERT_TRUE(displace.IsCurrent(vNew));
        EXPECT_EQ(Vector3f(2.0f, 1.0f, 0.0f), displace.GetDisplacement(vNew).vDisplacedPos);
        EXPECT_EQ(Vector3f(0.0f, 0.0f, 1.0f), displace.GetDisplacement(vNew).vNormal);
        // The mesh alone would not split the unit edge 9-10.
        EXPECT_FALSE(refine.ShouldSplit(9, 10, candidate));
    }
    mesh.RemoveVertexAttribute(&displace);
}

// ---- UV layers ---------------------------------------------------------------------------------

// The base length of the edges that are seams of the layer.
float SeamLength(const xgm::VFTriangleMesh& mesh, const xgm::UVLayerMesh& layer, unsigned* pCount)
{
    float fLength = 0.0f;
    *pCount = 0;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned v[2];
        unsigned t[2];
        mesh.GetEdge(*it, v, t);
        unsigned uvEdges[2];
        if (layer.GetUVEdges(t[0], t[1], v[0], v[1], uvEdges) == 2) {
            fLength += (mesh.GetVertexRef(v[0]) - mesh.GetVertexRef(v[1])).Length();
            ++*pCount;
        }
    }
    return fLength;
}

// A 4 x 4 sheet with two layers: one cut into a left and a right chart (a
// seam along x = 2) and one without seams that lacks two triangles.
TEST(MeshRefinementSplitTest, UVLayersFollowEverySplitAndSeamsStaySeams)
{
    meshtest::InspectableMesh mesh;
    refinetest::AddSheet(mesh, 4, 4);
    uvtest::TestLayer seamLayer;
    uvtest::BuildChartLayer(mesh, seamLayer, refinetest::HalfCharts(mesh, 4));
    uvtest::TestLayer partLayer;
    std::vector<int> vOneChart(mesh.GetMaxTriangleID(), 0);
    vOneChart[0] = vOneChart[9] = -1;
    uvtest::BuildChartLayer(mesh, partLayer, vOneChart);
    unsigned nSeamEdges = 0;
    ASSERT_FLOAT_EQ(4.0f, SeamLength(mesh, seamLayer, &nSeamEdges));
    ASSERT_EQ(4u, nSeamEdges);

    MeshRefinement refine;
    refine.Initialize(&mesh, nullptr);
    refine.AddUVLayers({&seamLayer, &partLayer});
    refinetest::SplitOnly(refine, 0.4f);
    refine.SetROI(refinetest::AllTriangles(mesh), false);
    xgm::DebugOutputCapture capture;
    for (int nStep = 0; nStep < 3; ++nStep) {
        refine.RefineStep(nullptr);
    }
    EXPECT_EQ(std::string::npos, capture.Text().find("lgASSERT")) << capture.Text();

    for (const uvtest::TestLayer* pLayer : {&seamLayer, &partLayer}) {
        EXPECT_TRUE(pLayer->CheckConsistency());
        EXPECT_TRUE(uvtest::CheckLayerStructure(*pLayer));
        EXPECT_TRUE(uvtest::UVVerticesKeepTheirBaseVertex(mesh, *pLayer));
        for (auto it = pLayer->TrianglesBegin(); it != pLayer->TrianglesEnd(); ++it) {
            EXPECT_TRUE(mesh.IsTriangle(*it)) << *it;
        }
    }
    EXPECT_EQ(mesh.GetTriangleCount(), seamLayer.GetTriangleCount());
    EXPECT_GT(partLayer.GetTriangleCount(), 32u);
    EXPECT_LT(partLayer.GetTriangleCount(), mesh.GetTriangleCount());

    // The seam was split along with its neighbours and is still one seam of
    // the same length between two charts.
    EXPECT_FLOAT_EQ(4.0f, SeamLength(mesh, seamLayer, &nSeamEdges));
    EXPECT_GE(nSeamEdges, 16u);
    std::set<int> seamPieces, partPieces;
    for (const auto& entry : uvtest::LayerPieces(seamLayer)) {
        seamPieces.insert(entry.second);
    }
    for (const auto& entry : uvtest::LayerPieces(partLayer)) {
        partPieces.insert(entry.second);
    }
    EXPECT_EQ(2u, seamPieces.size());
    EXPECT_EQ(1u, partPieces.size());
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
}

// ---- Undo ----------------------------------------------------------------------------------------

// Everything of a surface that an undo must bring back: live triangles with
// their corners, live vertices with position and normal, and each layer's
// triangles with their UV corners.
struct SurfaceState
{
    std::map<unsigned, std::array<unsigned, 3>> triangles;
    std::map<unsigned, std::pair<Vector3f, Vector3f>> vertices;
    std::vector<std::map<unsigned, std::array<Vector3f, 3>>> layers;
    bool operator==(const SurfaceState& o) const
    {
        return triangles == o.triangles && vertices == o.vertices && layers == o.layers;
    }
};

SurfaceState ReadState(xgm::GSurface& surface)
{
    SurfaceState state;
    const xgm::VFTriangleMesh& mesh = *surface.GetMesh();
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        mesh.GetTriangle(*it, state.triangles[*it].data());
    }
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        mesh.GetVertex(*it, state.vertices[*it].first, &state.vertices[*it].second);
    }
    for (unsigned k = 0; k < surface.GetUVLayerCount(); ++k) {
        const xgm::UVLayerMesh& layer = *surface.GetUVLayer(k, false);
        state.layers.emplace_back();
        for (auto it = layer.TrianglesBegin(); it != layer.TrianglesEnd(); ++it) {
            const unsigned* pUV = layer.GetTriangle(*it);
            for (int j = 0; j < 3; ++j) {
                state.layers.back()[*it][j] = layer.GetVertexRef(pUV[j]);
            }
        }
    }
    return state;
}

TEST(MeshRefinementSplitTest, TheTrackersChangeUndoesTheSplitsExactly)
{
    auto* pMesh = new meshtest::InspectableMesh();
    xgm::GSurface surface(pMesh, new xgm::MeshPolygons(), true);
    refinetest::AddSheet(*pMesh, 3, 3);
    auto* pLayer = new uvtest::TestLayer();
    uvtest::BuildChartLayer(*pMesh, *pLayer, refinetest::HalfCharts(*pMesh, 3));
    surface.AddUVLayer(pLayer);

    xgm::MeshChangeTracker tracker;
    tracker.AddUVLayer(pLayer);
    tracker.SetCheckChanges(true);
    tracker.Initialize(pMesh);
    const SurfaceState before = ReadState(surface);

    MeshRefinement refine;
    refine.Initialize(pMesh, nullptr);
    refine.AddUVLayer(pLayer);
    refine.SetChangeTracker(&tracker);
    refine.SetBoundaryMode(0);
    refine.SetPreserveROIBoundary(false);
    refinetest::SplitOnly(refine, 0.6f);
    refine.SetROI({4, 5, 8, 9}, true);
    for (int nStep = 0; nStep < 2; ++nStep) {
        refine.RefineStep(nullptr);
    }
    const SurfaceState after = ReadState(surface);
    ASSERT_GT(after.triangles.size(), before.triangles.size());

    xgm::MeshChange change;
    xgm::DebugOutputCapture capture;
    EXPECT_TRUE(tracker.AccumulateChange(change, true)) << capture.Text();
    change.Apply(surface, false, false, true);
    EXPECT_TRUE(before == ReadState(surface));
    EXPECT_TRUE(meshtest::CheckMeshConsistency(*pMesh));
    EXPECT_TRUE(pLayer->CheckConsistency());
    change.Apply(surface, true, false, true);
    EXPECT_TRUE(after == ReadState(surface));
}

// A coarse box without its top: a region on the bottom grows by its splits
// onto the walls and up to the open rim, whose vertices the remesher marks
// as boundary vertices (flag bit 1) as they join the region, before the
// triangles that bring them are reported. The tracker's change must give the
// rim back its flag words as they were, not as the marks left them.
TEST(MeshRefinementSplitTest, TheTrackersChangeGivesBackTheFlagWordsOfVerticesTheRegionGrewOnto)
{
    auto* pMesh = new meshtest::InspectableMesh();
    xgm::GSurface surface(pMesh, new xgm::MeshPolygons(), true);
    refinetest::AddCube(*pMesh);
    pMesh->RemoveTriangle(2);  // the top face, z = 1
    pMesh->RemoveTriangle(3);
    const unsigned kBoundaryBit = 1;
    // Every vertex's flag word, bit by bit.
    auto readFlags = [pMesh] {
        std::map<unsigned, std::array<bool, 32>> flags;
        for (auto it = pMesh->VerticesBegin(); it != pMesh->VerticesEnd(); ++it) {
            for (unsigned nBit = 0; nBit < 32; ++nBit) {
                flags[*it][nBit] = pMesh->IsVertexFlagSet(*it, nBit);
            }
        }
        return flags;
    };
    const auto flagsBefore = readFlags();

    xgm::MeshChangeTracker tracker;
    tracker.Initialize(pMesh);
    MeshRefinement refine;
    refine.Initialize(pMesh, nullptr);
    refine.SetChangeTracker(&tracker);
    refine.SetBoundaryMode(0);
    refine.SetPreserveROIBoundary(false);
    refinetest::SplitOnly(refine, 0.6f);
    refine.SetROI({0, 1}, true);
    for (int nStep = 0; nStep < 3; ++nStep) {
        refine.RefineStep(nullptr);
    }
    unsigned nMarkedRim = 0;
    for (unsigned vID = 4; vID < 8; ++vID) {
        nMarkedRim += pMesh->IsVertexFlagSet(vID, kBoundaryBit) ? 1 : 0;
    }
    ASSERT_GT(nMarkedRim, 0u) << "the region did not reach the rim";
    const auto flagsAfter = readFlags();

    xgm::MeshChange change;
    ASSERT_TRUE(tracker.AccumulateChange(change, false));
    change.Apply(surface, false, false, true);
    EXPECT_TRUE(flagsBefore == readFlags());
    EXPECT_TRUE(meshtest::CheckMeshConsistency(*pMesh));
    change.Apply(surface, true, false, true);
    EXPECT_TRUE(flagsAfter == readFlags());
}

}  // namespace

/*
 * Checks the mesh edits that bridge gaps, split vertices and split the edges leaving a loop. Small
 * grids and discs with known vertex ids are built by the shared mesh helpers, edited once, and
 * then compared with counts worked out by hand. TwoStrips supplies an open gap between two spans
 * and TwoDiscs a closed one between two rims. After most successful edits the mesh must still pass
 * the consistency check, and the bridging tests that look at topology also require a consistently
 * oriented manifold. Refused edits must return false and leave the element counts alone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "VFTriangleMeshEditTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/MeshEdits.h"

namespace {

using meshtest::InspectableMesh;
using xgm::IMesh;
using xgm::MeshEdits;

// Two 3 x 1 strips, y in [0, 1] and [2, 3]: span A is the first strip's top
// row (4, 5, 6, 7), span B the second strip's bottom row (8, 9, 10, 11).
struct TwoStrips
{
    // AddGrid fills ids 0 to 7 first, so the vertices appended here become 8 to 11 at y = 2 and 12
    // to 15 at y = 3. The hard-coded ids in the triangles and in both spans depend on that order.
    TwoStrips()
    {
        meshtest::AddGrid(mesh, 3, 1);
        for (unsigned j = 0; j < 2; ++j) {
            for (unsigned i = 0; i < 4; ++i) {
                mesh.AppendVertex(Wm4::Vector3f(static_cast<float>(i), 2.0f + j, 0.0f));
            }
        }
        // Both triangles of a cell run counter-clockwise seen from +z. For i = 0 they are (8, 9,
        // 13) and (8, 13, 12). The bridge has to match this winding along span B to pass the
        // orientation check.
        for (unsigned i = 0; i < 3; ++i) {
            mesh.AppendTriangle(8 + i, 9 + i, 13 + i);
            mesh.AppendTriangle(8 + i, 13 + i, 12 + i);
        }
        // Entries pair up by index: 4 with 8, 5 with 9 and so on, each pair sharing an x and lying
        // one unit apart in y.
        A = {4, 5, 6, 7};
        B = {8, 9, 10, 11};
    }

    // The returned parameters hold raw pointers to this object's mesh, spans and output lists, so
    // they are valid only while this TwoStrips lives. Each call starts from fresh settings, which
    // lets a test drop earlier changes by calling it again.
    MeshEdits::BridgeSpansParams Params()
    {
        MeshEdits::BridgeSpansParams params;
        params.m_pMesh = &mesh;
        params.m_pSpanA = &A;
        params.m_pSpanB = &B;
        params.SetOutputs(&vNewVertices, &vNewTriangles);
        return params;
    }

    InspectableMesh mesh;
    std::vector<uint32_t> A;
    std::vector<uint32_t> B;
    std::vector<uint32_t> vNewVertices;
    std::vector<uint32_t> vNewTriangles;
};

TEST(MeshEditsTest, BridgeCountsFollowTheRingParameters)
{
    struct Case
    {
        int nSteps;
        float fOffset;
        size_t nVertices;
        size_t nTriangles;
    };
    // A bridge has nSteps - 1 inner rings, plus two more when the offset is not zero. Each ring
    // adds 4 vertices, and each band between neighbouring rows adds 3 quads, or 6 triangles. For
    // {2, 0.2} that is 1 + 2 = 3 rings with 12 vertices, and 4 bands with 24 triangles.
    const Case cases[] = {{1, 0.0f, 0, 6}, {3, 0.0f, 8, 18}, {1, 0.2f, 8, 18}, {2, 0.2f, 12, 24}};
    for (const Case& c : cases) {
        TwoStrips strips;
        MeshEdits::BridgeSpansParams params = strips.Params();
        params.SetSteps(c.nSteps, c.fOffset);
        ASSERT_TRUE(MeshEdits::BridgeSpans(params));
        EXPECT_EQ(strips.vNewVertices.size(), c.nVertices) << c.nSteps << " " << c.fOffset;
        EXPECT_EQ(strips.vNewTriangles.size(), c.nTriangles) << c.nSteps << " " << c.fOffset;
        EXPECT_TRUE(meshtest::CheckMeshConsistency(strips.mesh));
        // The strips keep open borders after bridging, so the closed-surface flag is false here,
        // unlike in the disc tests.
        EXPECT_TRUE(edittest::IsOrientedManifold(edittest::TriangleList(strips.mesh), false));
        // No groups were set, so the new triangles are expected in group 0.
        EXPECT_EQ(strips.mesh.GetTriangleGroup(strips.vNewTriangles[0]), 0u);
    }
}

TEST(MeshEditsTest, RingPositionsAndColours)
{
    const Wm4::Vector4f red(1, 0, 0, 1), blue(0, 0, 1, 1);
    struct Case
    {
        int nSteps;
        float fOffset;
        std::vector<float> vRingY;  // y of each ring
        std::vector<Wm4::Vector4f> vColours;
    };
    // Span A lies at y = 1 and span B at y = 2. Two steps without offset give one ring halfway, at
    // 1.5, with the mean of red and blue. One step with offset 0.25 gives a ring 0.25 from each
    // span, at 1.25 and 1.75, and these carry the unmixed colour of the nearer span.
    const Case cases[] = {{2, 0.0f, {1.5f}, {Wm4::Vector4f(0.5f, 0, 0.5f, 1)}},
                          {1, 0.25f, {1.25f, 1.75f}, {red, blue}}};
    for (const Case& c : cases) {
        TwoStrips strips;
        for (unsigned i = 0; i < 4; ++i) {
            strips.mesh.SetVertexColor(strips.A[i], red);
            strips.mesh.SetVertexColor(strips.B[i], blue);
        }
        MeshEdits::BridgeSpansParams params = strips.Params();
        params.SetSteps(c.nSteps, c.fOffset);
        ASSERT_TRUE(MeshEdits::BridgeSpans(params));
        // This must stop the test on a mismatch, because the loops below index vNewVertices by
        // ring and column.
        ASSERT_EQ(strips.vNewVertices.size(), 4 * c.vRingY.size());
        for (size_t r = 0; r < c.vRingY.size(); ++r) {
            for (unsigned i = 0; i < 4; ++i) {
                // New vertices are listed ring by ring from A towards B, and in span order within
                // a ring. Ring 1, column 2 is entry 4 * 1 + 2 = 6.
                const unsigned v = strips.vNewVertices[4 * r + i];
                EXPECT_FLOAT_EQ(strips.mesh.GetVertexRef(v).Y(), c.vRingY[r]);
                EXPECT_FLOAT_EQ(strips.mesh.GetVertexRef(v).X(), static_cast<float>(i));
                Wm4::Vector4f colour;
                strips.mesh.GetVertexColor(v, colour);
                EXPECT_EQ(colour, c.vColours[r]);
            }
        }
    }
}

TEST(MeshEditsTest, OffsetRingsOnCoincidentPairsStayOnA)
{
    TwoStrips strips;
    // Moving vertex 8 onto vertex 4 gives the first pair zero length, so there is no direction
    // along which to offset its ring vertices.
    strips.mesh.SetVertex(8, strips.mesh.GetVertexRef(4));
    MeshEdits::BridgeSpansParams params = strips.Params();
    params.SetSteps(1, 0.3f);
    ASSERT_TRUE(MeshEdits::BridgeSpans(params));
    // Entries 0 and 4 are the first pair's vertices in the two offset rings. Both must land
    // exactly on the shared position, which also rules out NaN from normalising a zero vector.
    EXPECT_EQ(strips.mesh.GetVertexRef(strips.vNewVertices[0]), strips.mesh.GetVertexRef(4));
    EXPECT_EQ(strips.mesh.GetVertexRef(strips.vNewVertices[4]), strips.mesh.GetVertexRef(4));
}

TEST(MeshEditsTest, BridgeRefusals)
{
    TwoStrips strips;
    const unsigned nTris = strips.mesh.GetTriangleCount();
    const unsigned nVerts = strips.mesh.GetVertexCount();
    // Spans are paired by index, so three vertices against four cannot be bridged.
    std::vector<uint32_t> shortB({8, 9, 10});
    MeshEdits::BridgeSpansParams params = strips.Params();
    params.m_pSpanB = &shortB;
    EXPECT_FALSE(MeshEdits::BridgeSpans(params));
    // Rebuilding the parameters restores the full span B, so the zero step count is the sole
    // reason for the second refusal.
    params = strips.Params();
    params.SetSteps(0, 0.0f);
    EXPECT_FALSE(MeshEdits::BridgeSpans(params));
    // The counts are compared after both refusals, so neither may have left vertices or triangles
    // behind.
    EXPECT_EQ(strips.mesh.GetTriangleCount(), nTris);
    EXPECT_EQ(strips.mesh.GetVertexCount(), nVerts);
}

TEST(MeshEditsTest, BridgeGroups)
{
    {
        TwoStrips strips;
        MeshEdits::BridgeSpansParams params = strips.Params();
        params.SetGroups(7, nullptr);
        ASSERT_TRUE(MeshEdits::BridgeSpans(params));
        for (unsigned t : strips.vNewTriangles) {
            EXPECT_EQ(strips.mesh.GetTriangleGroup(t), 7u);
        }
        // The mesh's group counter has to move past the explicitly chosen 7, or a group allocated
        // later could collide with the bridge.
        EXPECT_GE(strips.mesh.GetNextGroupID(), 8u);
    }
    {
        TwoStrips strips;
        // One (primary, secondary) pair for each of the three span edges. Where this list is given
        // it wins over the single group 7 passed with it.
        const MeshEdits::EdgeGroupList groups({{3, 30}, {4, 40}, {5, 50}});
        MeshEdits::BridgeSpansParams params = strips.Params();
        params.SetGroups(7, &groups);
        ASSERT_TRUE(MeshEdits::BridgeSpans(params));
        ASSERT_EQ(strips.vNewTriangles.size(), 6u);
        // With one step each span edge yields two consecutive triangles, so k / 2 is the edge
        // index. Triangle 4 belongs to edge 2 and gets groups 5 and 50.
        for (size_t k = 0; k < 6; ++k) {
            EXPECT_EQ(strips.mesh.GetTriangleGroup(strips.vNewTriangles[k]), static_cast<unsigned>(3 + k / 2));
            EXPECT_EQ(strips.mesh.GetTriangleSecondaryGroup(strips.vNewTriangles[k]),
                      static_cast<unsigned>(30 + 10 * (k / 2)));
        }
    }
}

TEST(MeshEditsTest, OpenSpanUVStripMirrorsTheBand)
{
    TwoStrips strips;
    xgm::VFTriangleMesh uv;
    std::vector<std::vector<uint32_t>> vStrips;
    MeshEdits::BridgeSpansParams params = strips.Params();
    params.SetSteps(2, 0.0f);
    params.SetUVMesh(&uv, 0.5f, &vStrips);
    ASSERT_TRUE(MeshEdits::BridgeSpans(params));
    // The two lists hold the UV vertices of the outer rows, along A and along B. The middle ring
    // is present in the UV mesh but not in these lists.
    ASSERT_EQ(vStrips.size(), 2u);
    EXPECT_EQ(vStrips[0].size(), 4u);
    EXPECT_EQ(vStrips[1].size(), 4u);
    // Arc length 3 scaled by 0.5; height 0.5 x mean |B - A| = 0.5.
    EXPECT_EQ(uv.GetVertexRef(vStrips[0][3]), Wm4::Vector3f(1.5f, 0.0f, 0.0f));
    EXPECT_EQ(uv.GetVertexRef(vStrips[1][3]), Wm4::Vector3f(1.5f, 0.5f, 0.0f));
    // Two outer rows of 4 plus one inner ring of 4.
    EXPECT_EQ(uv.GetVertexCount(), 8u + 4u);
    // UV triangles share their ids with the bridge triangles in the 3D mesh, so one id addresses
    // both.
    for (unsigned t : strips.vNewTriangles) {
        EXPECT_TRUE(uv.IsTriangle(t)) << t;
    }
    EXPECT_EQ(uv.GetTriangleCount(), strips.vNewTriangles.size());
}

// Two discs of n triangles whose rims run opposite ways: bridged, a closed surface.
struct TwoDiscs
{
    // The second fan's triangles take ids n to 2n - 1, and reversing just those flips its rim
    // direction while both rim lists keep the same vertex order. Without the flip the bridge could
    // not be wound consistently against both discs.
    explicit TwoDiscs(unsigned n)
    {
        meshtest::AddFan(mesh, n, true, &rimA);
        meshtest::AddFan(mesh, n, true, &rimB, Wm4::Vector3f(0, 0, 1));
        for (unsigned t = n; t < 2 * n; ++t) {
            mesh.ReverseTriOrientation(t);
        }
    }
    InspectableMesh mesh;
    std::vector<unsigned> rimA;
    std::vector<unsigned> rimB;
};

TEST(MeshEditsTest, BridgeLoopsClosesTheSurface)
{
    TwoDiscs discs(5);
    std::vector<uint32_t> vNewVertices, vNewTriangles;
    xgm::VFTriangleMesh uv;
    std::vector<std::vector<uint32_t>> vStrips;
    // Five rim edges in two steps give one inner ring of 5 vertices and 5 x 2 x 2 = 20 triangles.
    ASSERT_TRUE(MeshEdits::BridgeLoops(discs.mesh, discs.rimA, discs.rimB, 2, 0.0f, &vNewVertices, &vNewTriangles,
                                       -1, &uv, 1.0f, &vStrips, nullptr));
    EXPECT_EQ(vNewVertices.size(), 5u);
    EXPECT_EQ(vNewTriangles.size(), 20u);
    EXPECT_TRUE(meshtest::CheckMeshConsistency(discs.mesh));
    EXPECT_TRUE(edittest::IsOrientedManifold(edittest::TriangleList(discs.mesh), true));
    ASSERT_EQ(vStrips.size(), 2u);
    // The loop is cut open to lie flat, so the first rim vertex appears twice in a UV row: at the
    // start and again as entry 5.
    EXPECT_EQ(vStrips[0].size(), 6u);  // the last pair at the full perimeter
    EXPECT_GT(uv.GetVertexRef(vStrips[0][5]).X(), uv.GetVertexRef(vStrips[0][4]).X());
    EXPECT_EQ(uv.GetTriangleCount(), 20u);
}

TEST(MeshEditsTest, BridgeEdgeLoopWithoutUVFillsListZero)
{
    TwoDiscs discs(4);
    std::vector<uint32_t> vEdges;
    // Edge i joins rim vertices i and i + 1, and the modulo closes the loop from 3 back to 0. The
    // ids are looked up before bridging, while these are still border edges.
    for (unsigned i = 0; i < 4; ++i) {
        vEdges.push_back(discs.mesh.FindEdge(discs.rimA[i], discs.rimA[(i + 1) % 4]));
    }
    std::vector<uint32_t> vAll, vList0, vList1;
    const MeshEdits::EdgeGroupList groups(4, std::make_pair(5, 6));
    // Four edges in three steps give 4 x 3 x 2 = 24 triangles. With a null UV mesh they are not
    // divided between the two lists: the first receives them all and the second stays empty.
    ASSERT_TRUE(MeshEdits::BridgeEdgeLoop(discs.mesh, discs.rimA, discs.rimB, vEdges, {{discs.rimA[0], discs.rimA[1]},
                                          {discs.rimA[2], discs.rimA[3]}},
                                          {{discs.rimB[0], discs.rimB[1]}, {discs.rimB[2], discs.rimB[3]}}, 3, 0.0f,
                                          &vAll, {&vList0, &vList1}, nullptr, {}, groups));
    EXPECT_EQ(vAll.size(), 24u);
    EXPECT_EQ(vList0, vAll);
    EXPECT_TRUE(vList1.empty());
    for (unsigned t : vAll) {
        EXPECT_EQ(discs.mesh.GetTriangleGroup(t), 5u);
        EXPECT_EQ(discs.mesh.GetTriangleSecondaryGroup(t), 6u);
    }
    EXPECT_TRUE(meshtest::CheckMeshConsistency(discs.mesh));
    EXPECT_TRUE(edittest::IsOrientedManifold(edittest::TriangleList(discs.mesh), true));
}

TEST(MeshEditsTest, SplitVerticesCutsAlongTheVertices)
{
    // 2 x 1 grid; the middle column (1, 4) is split between the two cells.
    {
        InspectableMesh mesh;
        meshtest::AddGrid(mesh, 2, 1);
        std::vector<uint32_t> vNew;
        // Triangles 2 and 3 form the right-hand cell and move to the copies of 1 and 4, while the
        // left-hand cell keeps the originals. Vertex 1 had three triangles: two go to its copy and
        // one stays. The copies come back in the order of the input vertices.
        ASSERT_TRUE(MeshEdits::SplitVertices(mesh, {1, 4}, {2, 3}, vNew));
        ASSERT_EQ(vNew.size(), 2u);
        EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
        EXPECT_EQ(mesh.GetTriangleCount(vNew[0]), 2u);
        EXPECT_EQ(mesh.GetTriangleCount(1), 1u);
        EXPECT_EQ(mesh.GetTriangleCount(vNew[1]), 1u);
        // The former interior edge 1-4 now exists twice, once on each side of the cut, and each
        // side is a border.
        EXPECT_TRUE(mesh.IsBoundaryEdge(1, 4));
        EXPECT_TRUE(mesh.IsBoundaryEdge(vNew[0], vNew[1]));
        // Flag 1 has to be set on the originals as well as on their copies.
        for (unsigned v : {1u, 4u, vNew[0], vNew[1]}) {
            EXPECT_TRUE(mesh.IsVertexFlagSet(v, 1)) << v;
        }
        EXPECT_EQ(mesh.GetVertexRef(vNew[1]), mesh.GetVertexRef(4));
    }
    {
        InspectableMesh mesh;
        meshtest::AddGrid(mesh, 2, 1);
        // The list starts with five stale entries, so the size of 2 below shows that the output is
        // replaced and not appended to.
        std::vector<uint32_t> vNew(5, 0);
        // With no triangles to move, the copies are still made but stay isolated, and vertex 1
        // keeps its three triangles. The flag is set all the same.
        ASSERT_TRUE(MeshEdits::SplitVertices(mesh, {1, 4}, {}, vNew));
        ASSERT_EQ(vNew.size(), 2u);
        EXPECT_TRUE(mesh.IsIsolatedVertex(vNew[0]));
        EXPECT_TRUE(mesh.IsIsolatedVertex(vNew[1]));
        EXPECT_EQ(mesh.GetTriangleCount(1), 3u);
        EXPECT_TRUE(mesh.IsVertexFlagSet(vNew[0], 1));
        EXPECT_TRUE(mesh.IsVertexFlagSet(1, 1));
    }
}

TEST(MeshEditsTest, SplitLoopSpokesSplitsEverySpokeOnce)
{
    // The loop around the centre 2 x 2 cells of a 4 x 4 grid. Two of the
    // spokes are chords between loop vertices (7-13 and 11-17).
    InspectableMesh mesh;
    meshtest::AddGrid(mesh, 4, 4);
    const std::vector<uint32_t> vLoop({6, 7, 8, 13, 18, 17, 16, 11});
    std::set<std::pair<unsigned, unsigned>> spokes;
    // Collects the expected spokes: edges from a loop vertex to anything but its two loop
    // neighbours, where (i + 7) % 8 is the previous index. Ordered pairs in a set count a chord
    // once although both its ends find it. Eight vertices with 4 such edges each give 32, less the
    // 2 chords seen twice, so 30.
    for (size_t i = 0; i < vLoop.size(); ++i) {
        std::vector<unsigned> vRing;
        mesh.GetVertexOneRing(vLoop[i], vRing, false);
        for (unsigned w : vRing) {
            if (w != vLoop[(i + 1) % 8] && w != vLoop[(i + 7) % 8]) {
                spokes.insert(meshtest::Ordered(vLoop[i], w));
            }
        }
    }
    ASSERT_TRUE(spokes.count(meshtest::Ordered(7, 13)) == 1);
    const float fDelta = 0.25f;
    std::vector<uint32_t> vNewVertices, vNewTriangles;
    ASSERT_TRUE(MeshEdits::SplitLoopSpokes(mesh, vLoop, fDelta, &vNewVertices, &vNewTriangles));
    // Each spoke is an interior edge, so splitting it adds one vertex and cuts its two triangles
    // in half, a gain of two triangles.
    EXPECT_EQ(vNewVertices.size(), spokes.size());
    EXPECT_EQ(vNewTriangles.size(), 2 * spokes.size());
    EXPECT_TRUE(meshtest::CheckMeshConsistency(mesh));
    // A chord has a loop vertex at both ends and may be split near either one, so the distance is
    // measured to the closest loop vertex.
    for (unsigned v : vNewVertices) {
        float fNearest = 1e9f;
        for (unsigned c : vLoop) {
            fNearest = std::min(fNearest, (mesh.GetVertexRef(v) - mesh.GetVertexRef(c)).Length());
        }
        EXPECT_NEAR(fNearest, fDelta, 1e-5f);
    }

    // A loop along the mesh boundary is refused before any change.
    InspectableMesh open;
    meshtest::AddGrid(open, 2, 2);
    const unsigned nVerts = open.GetVertexCount();
    EXPECT_FALSE(MeshEdits::SplitLoopSpokes(open, {0, 1, 4, 3}, 0.1f, nullptr, nullptr));
    EXPECT_EQ(open.GetVertexCount(), nVerts);
}

TEST(MeshEditsTest, TriangleTriples)
{
    const uint32_t tri[3] = {10, 20, 30};
    struct Case
    {
        uint32_t a, b, other;
        bool bOriented;
    };
    // The triangle runs 10, 20, 30, so 30 to 10 is an oriented edge through the wrap-around and 10
    // to 30 is not. For an id outside the triangle the argument order matters: (10, 99) still
    // yields 20, while (99, 10) yields InvalidID.
    const Case cases[] = {{10, 20, 30, true},  {20, 10, 30, false}, {20, 30, 10, true}, {30, 20, 10, false},
                          {30, 10, 20, true},  {10, 30, 20, false}, {10, 99, 20, false},
                          {99, 10, IMesh::InvalidID, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(MeshEdits::GetOtherTriangleVertex(tri, c.a, c.b), c.other) << c.a << " " << c.b;
        EXPECT_EQ(MeshEdits::IsOrientedTriangleEdge(tri, c.a, c.b), c.bOriented) << c.a << " " << c.b;
    }
}

}  // namespace

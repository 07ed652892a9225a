// The two-region join operators: the bridge's spans, span choice, band and
// validation, and its tube between two patches of closed models; the handle's tube on a torus; the shared parameters, group
// reservation and the commit that refuses unless both regions were joined.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>
#include <random>
#include <string>

#include "BackToBackTestUtil.h"
#include "ChangeTestUtil.h"
#include "MultiRegionTestUtil.h"
#include "Operators/BoundaryBridge.h"
#include "Operators/RegionHandle.h"
#include "mesh/changes/SurfaceChange.h"

namespace {

using namespace mrtest;
using xgm::BoundaryBridge;
using xgm::RegionHandle;

// Every edge with two triangles is run in opposite directions by them.
::testing::AssertionResult ConsistentlyOriented(const xgm::VFTriangleMesh& mesh)
{
    std::map<std::pair<unsigned, unsigned>, int> directed;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const unsigned* t = mesh.GetTriangle(*it);
        for (int j = 0; j < 3; ++j) {
            if (++directed[{t[j], t[(j + 1) % 3]}] > 1) {
                return ::testing::AssertionFailure() << "edge " << t[j] << "-" << t[(j + 1) % 3] << " run twice";
            }
        }
    }
    return ::testing::AssertionSuccess();
}

int EulerCharacteristic(const xgm::VFTriangleMesh& mesh)
{
    return static_cast<int>(mesh.GetVertexCount()) - static_cast<int>(mesh.GetEdgeCount()) +
           static_cast<int>(mesh.GetTriangleCount());
}

// ---- Bridge: spans ------------------------------------------------------------------------

// The two-triangle square (0,0) (1,0) (1,1) (0,1); triangle 0 is a, b, d.
struct Square
{
    xgm::VFTriangleMesh mesh;
    Square() { AddGrid(mesh, 1, 0.0f); }
};

struct SpanCase
{
    const char* pName;
    unsigned n;                                     // grid size
    std::vector<std::pair<unsigned, unsigned>> vLoop;  // grid vertices (i, j)
    std::vector<std::vector<std::pair<unsigned, unsigned>>> vSpans;
};

const SpanCase kSpanCases[] = {
    // Triangle a, b, d of one square: its only interior edge (the diagonal) is
    // the loop's last edge; the walk still starts there.
    {"only_interior_edge_last", 1, {{0, 0}, {1, 0}, {1, 1}}, {{{0, 0}, {1, 0}, {1, 1}}}},
    {"only_interior_edge_first", 1, {{1, 1}, {0, 0}, {1, 0}}, {{{0, 0}, {1, 0}, {1, 1}}}},
    // Cells (1..2, 3) of a 4 x 4 grid: one stretch along y = 4.
    {"one_stretch", 4, {{1, 3}, {3, 3}, {3, 4}, {2, 4}, {1, 4}}, {{{3, 4}, {2, 4}, {1, 4}}}},
    // The whole row j = 1: one open edge on each side, two spans.
    {"two_stretches",
     4,
     {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {4, 2}, {3, 2}, {2, 2}, {1, 2}, {0, 2}},
     {{{4, 1}, {4, 2}}, {{0, 2}, {0, 1}}}},
    // The whole sheet: every loop edge open, no span.
    {"every_edge_open", 1, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {}},
    // An interior square: no open edge, no span.
    {"no_edge_open", 4, {{1, 1}, {2, 1}, {2, 2}, {1, 2}}, {}},
};

class SpanTable : public ::testing::TestWithParam<SpanCase>
{
};

TEST_P(SpanTable, FindsEachRunOfOpenEdges)
{
    const SpanCase& c = GetParam();
    xgm::VFTriangleMesh mesh;
    AddGrid(mesh, c.n, 0.0f);
    std::vector<unsigned> vLoop;
    for (const auto& ij : c.vLoop) {
        vLoop.push_back(GridVertex(c.n, ij.first, ij.second));
    }
    std::vector<BoundaryBridge::Span> vSpans;
    EXPECT_EQ(BoundaryBridge::FindBoundarySpans(mesh, vLoop, vSpans), !c.vSpans.empty());
    std::vector<BoundaryBridge::Span> vExpected;
    for (const auto& span : c.vSpans) {
        vExpected.emplace_back();
        for (const auto& ij : span) {
            vExpected.back().push_back(GridVertex(c.n, ij.first, ij.second));
        }
    }
    EXPECT_EQ(vSpans, vExpected);
}

INSTANTIATE_TEST_SUITE_P(Loops, SpanTable, ::testing::ValuesIn(kSpanCases),
                         [](const ::testing::TestParamInfo<SpanCase>& info) { return info.param.pName; });

TEST(BoundaryBridgeSpans, SpanDistanceTakesTheCheaperEndPairingAndInteriorNearest)
{
    xgm::VFTriangleMesh mesh;
    AddGrid(mesh, 4, 0.0f);
    auto V = [](unsigned i, unsigned j) { return GridVertex(4, i, j); };
    // Parallel: ends 1 + 1, no interior, two edges.
    EXPECT_FLOAT_EQ(BoundaryBridge::SpanDistance(mesh, {V(0, 0), V(1, 0)}, {V(0, 1), V(1, 1)}), 1.0f);
    // The same reversed: the crossed pairing is the cheaper one.
    EXPECT_FLOAT_EQ(BoundaryBridge::SpanDistance(mesh, {V(0, 0), V(1, 0)}, {V(1, 1), V(0, 1)}), 1.0f);
    // Interior vertices: (1,0) nearest (1,2) at 2, (1,2) nearest (1,0) at 2;
    // ends 2 + 2; four edges.
    EXPECT_FLOAT_EQ(BoundaryBridge::SpanDistance(mesh, {V(0, 0), V(1, 0), V(2, 0)}, {V(0, 2), V(1, 2), V(2, 2)}),
                    8.0f / 4.0f);
    EXPECT_EQ(BoundaryBridge::FindNearestVertex(mesh, {}, Wm4::Vector3f(0, 0, 0)), -1);
    // Equal distances: the first.
    EXPECT_EQ(BoundaryBridge::FindNearestVertex(mesh, {V(2, 0), V(0, 0), V(1, 1)}, Wm4::Vector3f(1, 0, 0)), 0);
}

TEST(BoundaryBridgeSpans, ClosestPairWinsAndTiesKeepTheEarlier)
{
    xgm::VFTriangleMesh mesh;
    AddGrid(mesh, 4, 0.0f);
    auto V = [](unsigned i, unsigned j) { return GridVertex(4, i, j); };
    const BoundaryBridge::Span near1 = {V(0, 0), V(1, 0)};
    const BoundaryBridge::Span far1 = {V(0, 4), V(1, 4)};
    const BoundaryBridge::Span target = {V(0, 1), V(1, 1)};
    int i = -2, j = -2;
    BoundaryBridge::SelectClosestSpanPair(mesh, {far1, near1}, {target}, i, j);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(j, 0);
    // One span each: chosen without measuring (even if degenerate).
    BoundaryBridge::SelectClosestSpanPair(mesh, {far1}, {{V(3, 3)}}, i, j);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 0);
    // Equal mean distances (mirror images about y = 2): the first.
    const BoundaryBridge::Span middle = {V(0, 2), V(1, 2)};
    BoundaryBridge::SelectClosestSpanPair(mesh, {middle}, {{V(1, 4), V(0, 4)}, {V(0, 0), V(1, 0)}}, i, j);
    EXPECT_EQ(i, 0);
    EXPECT_EQ(j, 0);
}

TEST(BoundaryBridgeBand, BReversedExactlyWhenTheCrossedPairingIsCheaper)
{
    for (bool bReversedInput : {false, true}) {
        xgm::VFTriangleMesh mesh;
        AddFacingSheets(mesh);
        // Sheet 1's top edge and sheet 2's bottom edge, both from x = 1 to 3.
        std::vector<unsigned> vA = {4 * 5 + 1, 4 * 5 + 2, 4 * 5 + 3};
        std::vector<unsigned> vB = {25 + 3, 25 + 2, 25 + 1};
        if (bReversedInput) {
            std::reverse(vB.begin(), vB.end());
        }
        std::vector<unsigned> vBand;
        ASSERT_TRUE(BoundaryBridge::BuildBridgeFaces(mesh, vA, vB, 0.0f, &vBand, 7));
        ASSERT_FALSE(vBand.empty());
        // Whatever the input direction, the band closes x = 1 with x = 1 and
        // x = 3 with x = 3: the gap edges are vertical.
        EXPECT_NE(mesh.FindEdge(4 * 5 + 1, 25 + 1), xgm::IMesh::InvalidID);
        EXPECT_NE(mesh.FindEdge(4 * 5 + 3, 25 + 3), xgm::IMesh::InvalidID);
        for (unsigned t : vBand) {
            EXPECT_EQ(mesh.GetTriangleGroup(t), 7u);
        }
        EXPECT_TRUE(ConsistentlyOriented(mesh));
        EXPECT_EQ(CountEdges(mesh).nNonManifoldEdges, 0);
    }
}

TEST(BoundaryBridgeBand, AnUnfilledPolygonFailsTheBand)
{
    xgm::VFTriangleMesh mesh;
    AddFacingSheets(mesh);
    const unsigned nTriangles = mesh.GetTriangleCount();
    // Span A runs along interior edges of sheet 1 (row y = 3): the filler
    // refuses the polygon, and the band is not reported as made.
    std::vector<unsigned> vBand = {99};
    EXPECT_FALSE(BoundaryBridge::BuildBridgeFaces(mesh, {3 * 5 + 1, 3 * 5 + 2, 3 * 5 + 3}, {25 + 3, 25 + 2, 25 + 1},
                                                  0.5f, &vBand, 7));
    EXPECT_EQ(mesh.GetTriangleCount(), nTriangles);
    EXPECT_EQ(vBand, std::vector<unsigned>{99});
}

// ---- Bridge: the operator --------------------------------------------------------------

struct BridgeRun
{
    xgm::GSurface surface;
    BoundaryBridge bridge;
    std::vector<unsigned char> before;
    changetest::Snapshot snapshot;

    explicit BridgeRun(const std::set<unsigned>& sel)
    {
        AddFacingSheets(*surface.GetMesh());
        AddRoom(*surface.GetMesh());
        before = StoredBytes(surface);
        snapshot = changetest::TakeSnapshot(surface);
        bridge.Initialize(&surface);
        bridge.SetEditTriangles(sel);
    }
};

// Row 3 of sheet 1 and row 0 of sheet 2, columns 1 and 2: each reaches its
// sheet's facing edge in one stretch.
std::set<unsigned> FacingRows()
{
    return Union(SheetBlock(0, 1, 2, 3, 3), SheetBlock(1, 1, 2, 0, 0));
}

TEST(BoundaryBridgeOperator, BandsTheFacingStretchesInRegionOnesGroup)
{
    for (float fRefine : {0.0f, 0.5f, 1.0f}) {
        BridgeRun run(FacingRows());
        xgm::VFTriangleMesh& mesh = *run.surface.GetMesh();
        const int nBoundaryBefore = CountEdges(mesh).nBoundaryEdges;
        const unsigned nTriangles = mesh.GetTriangleCount();
        run.bridge.SetRefine(fRefine);
        ASSERT_TRUE(run.bridge.Validate(false));
        const int nGroup = run.bridge.GetExtendedROIs()[1].nGroupID;
        xgm::SurfaceChange change;
        ASSERT_TRUE(run.bridge.ComputeSurfaceChange(change)) << fRefine;
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(ConsistentlyOriented(mesh));
        const MeshCounts counts = CountEdges(mesh);
        EXPECT_EQ(counts.nNonManifoldEdges, 0);
        // The two stretches (2 edges each) are closed; the gap edges open.
        EXPECT_EQ(counts.nBoundaryEdges, nBoundaryBefore - 4 + 2);
        const std::set<unsigned>& sBand = run.bridge.GetOutputTriangles();
        ASSERT_FALSE(sBand.empty());
        EXPECT_EQ(mesh.GetTriangleCount(), nTriangles + sBand.size());
        for (unsigned t : sBand) {
            ASSERT_TRUE(mesh.IsTriangle(t));
            EXPECT_EQ(mesh.GetTriangleGroup(t), static_cast<unsigned>(nGroup));
            Wm4::Vector3f v[3];
            mesh.GetTriVertices(t, v);
            for (const auto& p : v) {
                EXPECT_GE(p.Y(), 4.0f - 1e-4f);
                EXPECT_LE(p.Y(), 5.0f + 1e-4f);
            }
        }
        if (fRefine == 0.0f) {
            // The filler's triangles: no vertex but the spans'.
            EXPECT_EQ(mesh.GetVertexCount(), 50u);
        }
        change.Apply(run.surface, false, true);
        EXPECT_TRUE(changetest::TakeSnapshot(run.surface) == run.snapshot);
    }
}

TEST(BoundaryBridgeOperator, OfTwoStretchesTheOneFacingTheOtherRegionIsBridged)
{
    // Region 0 reaches the top edge (x 1..3) and, apart from it, the right
    // side (y 2..3); the top faces region 1.
    BridgeRun run(Union(Union(SheetBlock(0, 1, 2, 3, 3), SheetBlock(0, 2, 3, 2, 2)), SheetBlock(1, 1, 2, 0, 0)));
    xgm::SurfaceChange change;
    ASSERT_TRUE(run.bridge.ComputeSurfaceChange(change));
    const xgm::VFTriangleMesh& mesh = *run.surface.GetMesh();
    ASSERT_FALSE(run.bridge.GetOutputTriangles().empty());
    for (unsigned t : run.bridge.GetOutputTriangles()) {
        Wm4::Vector3f v[3];
        mesh.GetTriVertices(t, v);
        for (const auto& p : v) {
            EXPECT_GE(p.Y(), 4.0f - 1e-4f);
            EXPECT_LE(p.X(), 3.0f + 1e-4f);
        }
    }
}

TEST(BoundaryBridgeOperator, ApplyToSurfaceMakesTheSameJoin)
{
    BridgeRun recorded(FacingRows());
    xgm::SurfaceChange change;
    ASSERT_TRUE(recorded.bridge.ComputeSurfaceChange(change));
    BridgeRun direct(FacingRows());
    ASSERT_TRUE(direct.bridge.ApplyToSurface(direct.surface));
    EXPECT_EQ(GeometryOf(*direct.surface.GetMesh()), GeometryOf(*recorded.surface.GetMesh()));
}

TEST(BoundaryBridgeOperator, FlipChangesNothingButRecomputes)
{
    BridgeRun run(FacingRows());
    ASSERT_TRUE(run.bridge.Validate(false));
    const auto band = GeometryOf(run.bridge.GetEditedROIs()[1].EditMesh);
    run.bridge.SetFlip(true);
    EXPECT_FALSE(run.bridge.IsEditComputed());
    ASSERT_TRUE(run.bridge.Validate(false));
    EXPECT_EQ(GeometryOf(run.bridge.GetEditedROIs()[1].EditMesh), band);
}

// A whole sheet has no run of open edges that ends: the run of its border
// facing the other region's stretch (within 1.5 times their shortest
// distance) is bridged to it, edge for edge, and undo gives the surface back.
TEST(BoundaryBridgeOperator, AWholeSheetIsBridgedAlongTheSideFacingTheOtherRegion)
{
    BridgeRun run(Union(SheetBlock(0, 0, 3, 0, 3), SheetBlock(1, 1, 2, 0, 0)));
    ASSERT_TRUE(run.bridge.IsROIValid());
    const int nOpen = CountEdges(*run.surface.GetMesh()).nBoundaryEdges;
    ASSERT_TRUE(run.bridge.Validate(false));
    EXPECT_TRUE(run.bridge.GetEditedROIs()[1].bEdited);
    xgm::SurfaceChange change;
    ASSERT_TRUE(run.bridge.ComputeSurfaceChange(change));
    const xgm::VFTriangleMesh& mesh = *run.surface.GetMesh();
    EXPECT_TRUE(MeshIsSound(mesh));
    // Sheet 0's top side (its corners lie within 1.5 times the gap of the
    // stretch) and sheet 1's bottom stretch closed, the band's two gap sides
    // open.
    EXPECT_EQ(CountEdges(mesh).nBoundaryEdges, nOpen - 4 - 2 + 2);
    EXPECT_EQ(CountEdges(mesh).nNonManifoldEdges, 0);
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f}) {
        const unsigned eID = mesh.FindEdge(GridVertex(4, static_cast<unsigned>(x), 4),
                                           GridVertex(4, static_cast<unsigned>(x) + 1, 4));
        ASSERT_NE(eID, xgm::IMesh::InvalidID);
        EXPECT_FALSE(mesh.IsBoundaryEdge(eID)) << x;
    }
    change.Apply(run.surface, false, true);
    EXPECT_EQ(StoredBytes(run.surface), run.before);
}

TEST(BoundaryBridgeOperator, TexturedRegionsKeepTheirUVsWithoutANewSeam)
{
    xgm::GSurface surface;
    AddFacingSheets(*surface.GetMesh());
    AddTexture(surface);
    const unsigned char red[4] = {255, 0, 0, 255};
    PaintMaps(surface, red);
    AddRoom(*surface.GetMesh());
    const xgm::UVLayerMesh& layer = *surface.GetUVLayer(0, false);
    const unsigned nUVVertices = layer.GetVertexCount();
    const unsigned nUVTriangles = layer.GetTriangleCount();
    BoundaryBridge bridge;
    bridge.Initialize(&surface);
    ASSERT_TRUE(bridge.SetEditTriangles(FacingRows()));
    xgm::SurfaceChange change;
    ASSERT_TRUE(bridge.ComputeSurfaceChange(change));
    EXPECT_TRUE(changetest::SurfaceIsConsistent(surface));
    // Both regions' UV triangles are back, on the UV vertices the rest of
    // the sheets use; the band has a UV patch of its own (new UV vertices
    // only) showing the texture around it.
    std::set<unsigned> sBandUVs;
    for (unsigned t : bridge.GetOutputTriangles()) {
        ASSERT_TRUE(layer.IsTriangle(t));
        const unsigned* q = layer.GetTriangle(t);
        sBandUVs.insert(q, q + 3);
        const Wm4::Vector4f c = TexelAtCentroid(surface, t);
        EXPECT_GT(c[0], 0.9f) << t;
        EXPECT_LT(c[1], 0.1f) << t;
    }
    EXPECT_EQ(layer.GetTriangleCount(), nUVTriangles + bridge.GetOutputTriangles().size());
    EXPECT_EQ(layer.GetVertexCount(), nUVVertices + sBandUVs.size());
}

struct MessageCase
{
    const char* pName;
    std::function<std::set<unsigned>()> Select;
    const char* pMessage;
};

const MessageCase kBridgeMessages[] = {
    {"one_region", [] { return SheetBlock(0, 1, 2, 3, 3); }, "You must select two separate regions to create a bridge"},
    {"three_regions", [] { return Union(FacingRows(), SheetBlock(0, 0, 0, 0, 0)); },
     "You must select two separate regions to create a bridge"},
    // The first region is a ring (two loops), the second touches no open
    // edge: the loop count of region 0 is reported first.
    {"first_two_loops_second_interior",
     [] {
         std::set<unsigned> ring = SheetBlock(0, 0, 2, 0, 2);
         ring.erase(2 * (4 * 1 + 1));
         ring.erase(2 * (4 * 1 + 1) + 1);
         return Union(ring, SheetBlock(1, 1, 2, 1, 2));
     },
     "The input regions to a bridge may not have multiple boundary loops"},
    {"second_interior", [] { return Union(SheetBlock(0, 1, 2, 3, 3), SheetBlock(1, 1, 2, 1, 2)); },
     "The input regions to a bridge must contain boundary edges"},
};

class BridgeMessages : public ::testing::TestWithParam<MessageCase>
{
};

TEST_P(BridgeMessages, RefusesInOrder)
{
    BridgeRun run(GetParam().Select());
    EXPECT_FALSE(run.bridge.IsROIValid());
    EXPECT_EQ(run.bridge.GetError(), GetParam().pMessage);
    EXPECT_TRUE(run.bridge.GetROIs().empty());
}

INSTANTIATE_TEST_SUITE_P(Selections, BridgeMessages, ::testing::ValuesIn(kBridgeMessages),
                         [](const ::testing::TestParamInfo<MessageCase>& info) { return info.param.pName; });

// ---- Bridge: two patches inside a closed surface ------------------------------------------

// A latitude-longitude sphere of nRings x nSegments about c, its poles single
// vertices, outward (as the tool fuzzer's closed and dense models).
void AddClosedSphere(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& c, float r, int nRings, int nSegments)
{
    std::vector<unsigned> v;
    const unsigned nTop = mesh.AppendVertex(c + Wm4::Vector3f(0, 0, r));
    for (int i = 1; i < nRings; ++i) {
        const double t = M_PI * i / nRings;
        for (int j = 0; j < nSegments; ++j) {
            const double p = 2 * M_PI * j / nSegments;
            v.push_back(mesh.AppendVertex(c + Wm4::Vector3f(static_cast<float>(r * std::sin(t) * std::cos(p)),
                                                            static_cast<float>(r * std::sin(t) * std::sin(p)),
                                                            static_cast<float>(r * std::cos(t)))));
        }
    }
    const unsigned nBottom = mesh.AppendVertex(c + Wm4::Vector3f(0, 0, -r));
    auto at = [&](int i, int j) { return v[static_cast<size_t>((i - 1) * nSegments + (j % nSegments))]; };
    for (int j = 0; j < nSegments; ++j) {
        mesh.AppendTriangle(nTop, at(1, j), at(1, j + 1));
    }
    for (int i = 1; i + 1 < nRings; ++i) {
        for (int j = 0; j < nSegments; ++j) {
            mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
            mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
        }
    }
    for (int j = 0; j < nSegments; ++j) {
        mesh.AppendTriangle(nBottom, at(nRings - 1, j + 1), at(nRings - 1, j));
    }
}

// A 12-triangle box from a to b, outward.
void AddCoarseBox(xgm::VFTriangleMesh& mesh, const Wm4::Vector3f& a, const Wm4::Vector3f& b)
{
    unsigned v[8];
    for (int i = 0; i < 8; ++i) {
        v[i] = mesh.AppendVertex(
            Wm4::Vector3f((i & 1) ? b[0] : a[0], (i & 2) ? b[1] : a[1], (i & 4) ? b[2] : a[2]));
    }
    const unsigned q[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : q) {
        mesh.AppendTriangle(v[f[0]], v[f[1]], v[f[2]]);
        mesh.AppendTriangle(v[f[0]], v[f[2]], v[f[3]]);
    }
}

// A patch grown breadth first from a triangle up to nSize triangles.
std::set<unsigned> GrowPatch(const xgm::VFTriangleMesh& mesh, unsigned tSeed, size_t nSize,
                             const std::set<unsigned>& sAvoid)
{
    std::set<unsigned> s{tSeed};
    std::vector<unsigned> vFront{tSeed};
    for (size_t k = 0; k < vFront.size() && s.size() < nSize; ++k) {
        unsigned nbrs[3];
        mesh.GetTriNeighbourTris(vFront[k], nbrs);
        for (unsigned n : nbrs) {
            if (n != xgm::IMesh::InvalidID && sAvoid.count(n) == 0 && s.size() < nSize && s.insert(n).second) {
                vFront.push_back(n);
            }
        }
    }
    return s;
}

// The vertices whose triangles do not make one fan.
int CountSplitFans(const xgm::VFTriangleMesh& mesh)
{
    int nSplit = 0;
    std::vector<unsigned> vTris;
    for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
        vTris.clear();
        mesh.GetVertexTriangles(*it, vTris, false);
        // The far sides of the triangles at the vertex, walked from one.
        std::vector<std::pair<unsigned, unsigned>> vLinks;
        for (unsigned t : vTris) {
            const unsigned* c = mesh.GetTriangle(t);
            for (int j = 0; j < 3; ++j) {
                if (c[j] == *it) {
                    vLinks.emplace_back(c[(j + 1) % 3], c[(j + 2) % 3]);
                }
            }
        }
        if (vLinks.empty()) {
            continue;
        }
        std::set<unsigned> sReached{vLinks[0].first};
        for (bool bGrew = true; bGrew;) {
            bGrew = false;
            for (const auto& link : vLinks) {
                const bool bA = sReached.count(link.first) != 0, bB = sReached.count(link.second) != 0;
                if (bA != bB) {
                    sReached.insert(bA ? link.second : link.first);
                    bGrew = true;
                }
            }
        }
        nSplit += sReached.size() != vLinks.size() ? 1 : 0;
    }
    return nSplit;
}

// Two patches painted on a closed model, as a user paints them or the tool
// fuzzer grows them (a large one and a small one, far apart or near each
// other, on a coarse box, a 12 x 16 sphere and a 100 x 100 sphere): the
// bridge opens both and joins their borders with a tube. The result is
// closed and manifold (every edge on two triangles running it both ways, one
// fan at every vertex), no two triangles lie back to back, and it has one
// handle more (its Euler characteristic 2 less); undo gives the model back.
// Patches that touch are refused with a message, and so are patches whose
// tube would lie on the faces left around them (the coarse box; on the 12 x
// 16 sphere, whose quads are flat, patches one triangle apart). Seeded: the
// failing draws are kept as the seed and case number.
TEST(BoundaryBridgeOperator, TwoPatchesOfAClosedModelAreJoinedByAClosedManifoldTube)
{
    std::mt19937 random(20261230u);
    int nBridged = 0, nRefused = 0, nOnSurface = 0;
    for (int k = 0; k < 120; ++k) {
        xgm::GSurface surface;
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        const int nModel = k % 3;
        if (nModel == 0) {
            AddCoarseBox(mesh, Wm4::Vector3f(0, 0, 0), Wm4::Vector3f(2.0f, 1.0f, 0.5f));
        } else {
            AddClosedSphere(mesh, Wm4::Vector3f(0.6f, 0, 0), 1.0f, nModel == 1 ? 12 : 100, nModel == 1 ? 16 : 100);
        }
        MeshUtils::EstimateNormals(mesh, 1, false);
        std::vector<unsigned> vTris;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            vTris.push_back(*it);
        }
        const size_t nFirstSize = 1 + random() % std::min<size_t>(400, vTris.size() / 3);
        const std::set<unsigned> sFirst = GrowPatch(mesh, vTris[random() % vTris.size()], nFirstSize, {});
        // The second patch stays off the first (a patch grown into the first
        // would make one region); two in three draws keep it off the first's
        // corners too, the others may touch it there.
        const bool bApart = k % 3 != 2;
        std::set<unsigned> sAvoid = sFirst;
        for (unsigned t : sFirst) {
            const unsigned* c = mesh.GetTriangle(t);
            for (int j = 0; j < 3; ++j) {
                std::vector<unsigned> vRing;
                mesh.GetVertexTriangles(c[j], vRing, false);
                for (unsigned r : vRing) {
                    unsigned nbrs[3];
                    mesh.GetTriNeighbourTris(t, nbrs);
                    if (bApart || std::find(nbrs, nbrs + 3, r) != nbrs + 3) {
                        sAvoid.insert(r);
                    }
                }
            }
        }
        unsigned tSecond = vTris[random() % vTris.size()];
        for (int nTry = 0; nTry < 100 && sAvoid.count(tSecond) != 0; ++nTry) {
            tSecond = vTris[random() % vTris.size()];
        }
        if (!bApart) {
            // Grown from a triangle meeting the first patch at a corner only.
            for (unsigned t : sFirst) {
                const unsigned* c = mesh.GetTriangle(t);
                for (int j = 0; j < 3; ++j) {
                    std::vector<unsigned> vRing;
                    mesh.GetVertexTriangles(c[j], vRing, false);
                    for (unsigned r : vRing) {
                        if (sAvoid.count(r) == 0) {
                            tSecond = r;
                        }
                    }
                }
            }
        }
        if (sAvoid.count(tSecond) != 0) {
            continue;
        }
        const std::set<unsigned> sSecond = GrowPatch(mesh, tSecond, 1 + random() % 40, sAvoid);
        SCOPED_TRACE("case " + std::to_string(k) + ": model " + std::to_string(nModel) + ", patches of " +
                     std::to_string(sFirst.size()) + " and " + std::to_string(sSecond.size()) + " triangles");
        const int nEulerBefore = EulerCharacteristic(mesh);
        const changetest::Snapshot snapshot = changetest::TakeSnapshot(surface);
        BoundaryBridge bridge;
        bridge.Initialize(&surface);
        bridge.SetEditTriangles(Union(sFirst, sSecond));
        if (!bridge.IsROIValid()) {
            // Patches that touch at a corner: refused, with the reason.
            EXPECT_FALSE(bApart) << bridge.GetError();
            EXPECT_EQ(bridge.GetError(), "The two regions of a bridge must not touch: leave a gap between them");
            ++nRefused;
            continue;
        }
        xgm::SurfaceChange change;
        if (!bridge.Validate(false) || !bridge.ComputeSurfaceChange(change)) {
            if (!bridge.GetTubeRefusal().empty()) {
                // Patches whose tube would lie on the faces left between or
                // beside them (a coarse model, or patches one triangle
                // apart): refused with the reason, nothing changed.
                EXPECT_NE(bridge.GetTubeRefusal().find("would lie on the model's own surface"), std::string::npos);
                EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapshot) << "a refused bridge changes nothing";
                ++nOnSurface;
                continue;
            }
            ADD_FAILURE() << "two patches apart were not joined";
            EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapshot) << "a failed bridge changes nothing";
            ++nRefused;
            continue;
        }
        ++nBridged;
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(ConsistentlyOriented(mesh));
        const MeshCounts counts = CountEdges(mesh);
        EXPECT_EQ(counts.nBoundaryEdges, 0);
        EXPECT_EQ(counts.nNonManifoldEdges, 0);
        EXPECT_EQ(CountSplitFans(mesh), 0);
        EXPECT_EQ(backtoback::CountBackToBackPairs(mesh), 0) << "the tube lies on the surface";
        EXPECT_EQ(EulerCharacteristic(mesh), nEulerBefore - 2) << "one handle more";
        change.Apply(surface, false, true);
        EXPECT_TRUE(changetest::TakeSnapshot(surface) == snapshot) << "undo gives the model back";
    }
    EXPECT_GE(nBridged, 20) << nRefused << " refused, " << nOnSurface << " on the surface";
    EXPECT_GT(nRefused, 0) << "no draw touched";
}

// ---- Shared parameters and records ------------------------------------------------------

TEST(TwoRegionParameters, RefineClampsAndInvalidatesResetDoesNot)
{
    BridgeRun run(FacingRows());
    ASSERT_TRUE(run.bridge.Validate(false));
    run.bridge.SetRefine(-1.0f);
    EXPECT_EQ(run.bridge.GetRefine(), 0.0f);
    EXPECT_FALSE(run.bridge.IsEditComputed());
    ASSERT_TRUE(run.bridge.Validate(false));
    run.bridge.SetRefine(2.0f);
    EXPECT_EQ(run.bridge.GetRefine(), 1.0f);
    EXPECT_FALSE(run.bridge.IsEditComputed());
    run.bridge.SetRefine(0.9f);
    run.bridge.SetFlip(true);
    ASSERT_TRUE(run.bridge.Validate(false));
    run.bridge.ResetParameters();
    EXPECT_EQ(run.bridge.GetRefine(), 0.5f);
    EXPECT_FALSE(run.bridge.GetFlip());
    EXPECT_TRUE(run.bridge.IsEditComputed());
}

TEST(TwoRegionParameters, EveryRecomputationReservesOneGroupPerValidRegion)
{
    BridgeRun run(FacingRows());
    xgm::VFTriangleMesh& mesh = *run.surface.GetMesh();
    const unsigned nNext = mesh.GetNextGroupID();
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(run.bridge.RecomputeROI());
    }
    EXPECT_EQ(mesh.GetNextGroupID(), nNext + 6);
    const auto& recs = run.bridge.GetExtendedROIs();
    ASSERT_EQ(recs.size(), 2u);
    EXPECT_EQ(recs[0].nGroupID + 1, recs[1].nGroupID);
    // The record holds the component in EditMesh ids.
    EXPECT_EQ(recs[0].vTriangles.size(), 4u);
    EXPECT_EQ(recs[0].vTriangles.count(xgm::IMesh::InvalidID), 0u);

    // The handle: a region touching the open boundary is invalid and takes none.
    xgm::GSurface surface;
    AddGrid(*surface.GetMesh(), 8, 0.0f);
    RegionHandle handle;
    handle.Initialize(&surface);
    const unsigned nHandleNext = surface.GetMesh()->GetNextGroupID();
    ASSERT_TRUE(handle.SetEditTriangles(Union(Block(8, 0, 1, 3, 4), Block(8, 5, 6, 3, 4))));
    EXPECT_FALSE(handle.GetROIs()[0].bValid);
    EXPECT_TRUE(handle.GetROIs()[1].bValid);
    EXPECT_EQ(surface.GetMesh()->GetNextGroupID(), nHandleNext + 1);
}

// ---- Handle -----------------------------------------------------------------------------------

struct HandleRun
{
    xgm::GSurface surface;
    RegionHandle handle;
    std::vector<unsigned char> before;
    changetest::Snapshot snapshot;

    HandleRun()
    {
        AddTorus(*surface.GetMesh());
        AddRoom(*surface.GetMesh());
        before = StoredBytes(surface);
        snapshot = changetest::TakeSnapshot(surface);
        handle.Initialize(&surface);
    }
};

TEST(RegionHandleOperator, TubeJoinsTheRimsOfTheRemovedDisks)
{
    for (float fRefine : {0.0f, 0.04f, 0.5f, 1.0f}) {
        HandleRun run;
        xgm::VFTriangleMesh& mesh = *run.surface.GetMesh();
        const std::set<unsigned> sel = TorusInnerDisks();
        const std::vector<Wm4::Vector3f> vCentres = {mesh.GetVertexRef(6 * 24 + 1), mesh.GetVertexRef(6 * 24 + 13)};
        ASSERT_TRUE(run.handle.SetEditTriangles(sel));
        ASSERT_EQ(run.handle.GetROIs().size(), 2u);
        run.handle.SetRefine(fRefine);
        ASSERT_TRUE(run.handle.Validate(false));
        const auto& recs = run.handle.GetExtendedROIs();
        const size_t nRims = recs[0].vLoops[0].vLoop.size() + recs[1].vLoops[0].vLoop.size();
        const unsigned nVertices = mesh.GetVertexCount();
        const int nGroup = recs[1].nGroupID;
        xgm::SurfaceChange change;
        ASSERT_TRUE(run.handle.ComputeSurfaceChange(change)) << fRefine;
        EXPECT_TRUE(MeshIsSound(mesh));
        EXPECT_TRUE(ConsistentlyOriented(mesh));
        const MeshCounts counts = CountEdges(mesh);
        EXPECT_EQ(counts.nBoundaryEdges, 0);
        EXPECT_EQ(counts.nNonManifoldEdges, 0);
        // A torus with a handle: genus 2.
        EXPECT_EQ(EulerCharacteristic(mesh), -2);
        // Nothing is left at either disk's centre vertex (cell corners (1, 6)
        // and (13, 6)).
        for (const Wm4::Vector3f& p : vCentres) {
            for (auto it = mesh.VerticesBegin(); it != mesh.VerticesEnd(); ++it) {
                EXPECT_GT((mesh.GetVertexRef(*it) - p).Length(), 1e-3f);
            }
        }
        const std::set<unsigned>& sTube = run.handle.GetOutputTriangles();
        for (unsigned t : sTube) {
            ASSERT_TRUE(mesh.IsTriangle(t));
            EXPECT_EQ(mesh.GetTriangleGroup(t), static_cast<unsigned>(nGroup));
        }
        unsigned nInGroup = 0;
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            nInGroup += mesh.GetTriangleGroup(*it) == static_cast<unsigned>(nGroup) ? 1 : 0;
        }
        EXPECT_EQ(nInGroup, sTube.size());
        if (fRefine < 0.05f) {
            // No refinement pass: the stitcher's strip on the rim vertices.
            EXPECT_EQ(sTube.size(), nRims) << fRefine;
            EXPECT_LT(mesh.GetVertexCount(), nVertices);
        } else {
            EXPECT_GT(sTube.size(), nRims) << fRefine;
        }
        change.Apply(run.surface, false, true);
        EXPECT_TRUE(changetest::TakeSnapshot(run.surface) == run.snapshot);
    }
}

TEST(RegionHandleOperator, FlipPairsTheHalvesTheOtherWay)
{
    HandleRun run;
    ASSERT_TRUE(run.handle.SetEditTriangles(TorusInnerDisks()));
    run.handle.SetRefine(0.0f);
    ASSERT_TRUE(run.handle.Validate(false));
    const auto tube = GeometryOf(run.handle.GetEditedROIs()[1].EditMesh);
    run.handle.SetFlip(true);
    EXPECT_FALSE(run.handle.IsEditComputed());
    ASSERT_TRUE(run.handle.Validate(false));
    EXPECT_NE(GeometryOf(run.handle.GetEditedROIs()[1].EditMesh), tube);
}

TEST(RegionHandleOperator, RefusesOtherThanTwoSingleLoopRegions)
{
    HandleRun run;
    EXPECT_FALSE(run.handle.SetEditTriangles(TorusCells(0, 1, 5, 6)));
    EXPECT_EQ(run.handle.GetError(), "You must select two separate regions to create a handle");
    // A band around the tube (a ring of faces) has two loops: it would leave
    // a hole the tube does not close.
    EXPECT_FALSE(run.handle.SetEditTriangles(Union(TorusCells(6, 6, 0, 11), TorusCells(12, 13, 5, 6))));
    EXPECT_EQ(run.handle.GetError(), "The input regions to a handle may not have multiple boundary loops");
    EXPECT_EQ(StoredBytes(run.surface), run.before);
}

TEST(RegionHandleOperator, InvalidRegionNeverReachesTheSurface)
{
    // Overlapping one-rings: region 1 is invalid.
    HandleRun run;
    const std::set<unsigned> sel = Union(TorusCells(0, 1, 5, 6), TorusCells(3, 4, 5, 6));
    ASSERT_TRUE(run.handle.SetEditTriangles(sel));
    ASSERT_EQ(run.handle.GetROIs().size(), 2u);
    EXPECT_FALSE(run.handle.GetROIs()[1].bValid);
    run.handle.Validate(false);
    xgm::SurfaceChange change;
    EXPECT_FALSE(run.handle.ComputeSurfaceChange(change));
    EXPECT_TRUE(change.GetChanges().empty());
    EXPECT_TRUE(run.handle.GetOutputTriangles().empty());
    EXPECT_EQ(StoredBytes(run.surface), run.before);
}

}  // namespace

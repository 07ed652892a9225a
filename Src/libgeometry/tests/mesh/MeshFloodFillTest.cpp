// Flood fills and element marking: connected triangles, edges and vertices
// under filters, the shared triangle flood (its orders, its neighbours, a bit
// set or a borrowed flag bit as its marks), restricting a region to its seeded
// part, complements, vertex paths, and the flag bits the passes borrow.

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "MeshIndexUtilTestUtil.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "base/BitSet.h"
#include "mesh/core/BorrowedFlagBit.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "platform/DebugOutput.h"

namespace {

using indextest::LambdaFilter;
using indextest::LambdaPairFilter;
using xgm::IMesh;
using xgm::VFTriangleMesh;
using IDs = std::vector<unsigned>;
using Set = std::set<unsigned>;

// The fills tested here borrow this triangle or vertex flag bit. Tests take it before a call to
// provoke a report, and check after a call that it is free again.
constexpr unsigned VisitedBit = 8;
// RestrictToConnected needs this second triangle bit for membership of the region. Its marks can
// outlive the pass, which a later test relies on.
constexpr unsigned InRegionBit = 9;

// Drops order and repeats, so a comparison through it says nothing about either. Tests that care
// about repeats pair it with HasNoDuplicates.
Set AsSet(const IDs& v)
{
    return Set(v.begin(), v.end());
}

IDs Sorted(const IDs& v)
{
    const Set s = AsSet(v);
    return IDs(s.begin(), s.end());
}

// A set keeps one copy of each id, so a repeated id makes it shorter than the list: {3, 1, 3}
// gives 2 against 3. An empty list passes.
bool HasNoDuplicates(const IDs& v)
{
    return AsSet(v).size() == v.size();
}

// A 6 x 1 strip: its twelve triangles form one chain across edges,
// 1 - 0 - 3 - 2 - 5 - 4 - 7 - 6 - 9 - 8 - 11 - 10.
void AddStrip(VFTriangleMesh& mesh)
{
    // Cell k holds triangles 2k and 2k + 1, which meet on the diagonal, while 2k also meets 2k + 3
    // of the next cell. So 0 touches 1 and 3, and 2 touches 3 and 5, which gives the zigzag order
    // of the chain. Most expected lists on the strip follow from this.
    meshtest::AddGrid(mesh, 6, 1);
}

// ---- FindConnectedTriangles -----------------------------------------------------------------

TEST(MeshFloodFill, ConnectedTrianglesOfAnIsolatedTriangleIsTheSeed)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 1, false);
    IDs vOut;
    MeshIndexUtil::FindConnectedTriangles(mesh, 0, vOut);
    EXPECT_EQ(IDs{0}, vOut);
    EXPECT_TRUE(indextest::TriangleBitIsFree(mesh, VisitedBit));
}

TEST(MeshFloodFill, ConnectedTrianglesCoverTheSeedsComponentOnce)
{
    VFTriangleMesh mesh;
    edittest::AddIcosphere(mesh, 1);  // triangles 0 .. 79
    meshtest::AddGrid(mesh, 3, 2);    // triangles 80 .. 91
    struct Case
    {
        unsigned nSeed;
        unsigned nFirst, nEnd;
    };
    for (const Case& c : {Case{17, 0, 80}, Case{85, 80, 92}}) {
        // The value already in the list must survive in front, which shows that results are
        // appended and the caller's list is not cleared. The seed is therefore expected at index
        // 1.
        IDs vOut = {5000};
        MeshIndexUtil::FindConnectedTriangles(mesh, c.nSeed, vOut);
        // Fatal on failure, because the next lines read index 1 and build a range from it.
        ASSERT_GE(vOut.size(), 2u);
        EXPECT_EQ(5000u, vOut[0]);
        EXPECT_EQ(c.nSeed, vOut[1]);
        const IDs vFound(vOut.begin() + 1, vOut.end());
        EXPECT_TRUE(HasNoDuplicates(vFound));
        Set expected;
        for (unsigned t = c.nFirst; t < c.nEnd; ++t) {
            expected.insert(t);
        }
        EXPECT_EQ(expected, AsSet(vFound));
    }
}

TEST(MeshFloodFill, ConnectedTrianglesStopAtARefusedStep)
{
    // Open fan 0 - 1 - 2: triangle 2 is reachable only from 1.
    VFTriangleMesh fan;
    meshtest::AddFan(fan, 3, false);
    // Refuses one direction of one pair. Triangle 2 has no other way in on the open fan, so this
    // single refusal cuts it off.
    LambdaPairFilter notOneToTwo([](unsigned a, unsigned b) { return !(a == 1 && b == 2); });
    IDs vOut;
    MeshIndexUtil::FindConnectedTriangles(fan, 0, vOut, &notOneToTwo);
    EXPECT_EQ((IDs{0, 1}), vOut);
    // The filter records each pair it was asked. Since 2 was not entered, no question may start
    // from it.
    for (const auto& asked : notOneToTwo.m_vAsked) {
        EXPECT_TRUE(asked.first == 0 || asked.first == 1) << "asked from " << asked.first;
    }

    // Closed fan of six: triangle k touches k - 1 and k + 1. Refusing 0 -> 1
    // marks 1, so it stays out even though 2 reaches it later.
    VFTriangleMesh ring;
    meshtest::AddFan(ring, 6, true);
    LambdaPairFilter notZeroToOne([](unsigned a, unsigned b) { return !(a == 0 && b == 1); });
    vOut.clear();
    MeshIndexUtil::FindConnectedTriangles(ring, 0, vOut, &notZeroToOne);
    // From 0 the step to 1 is refused but marks it, and 5 is entered. The flood then runs 5, 4, 3,
    // 2, and at 2 the neighbour 1 already counts as visited. If a refusal left no mark, 1 would
    // end the list.
    EXPECT_EQ((IDs{0, 5, 4, 3, 2}), vOut);
}

TEST(MeshFloodFill, ConnectedTrianglesOfADeadSeedIsEmpty)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    mesh.RemoveTriangle(1);
    IDs vOut;
    // Two kinds of dead seed share one output list: an id whose triangle was removed and an id far
    // beyond the range. Because output is appended, one emptiness check covers both calls.
    MeshIndexUtil::FindConnectedTriangles(mesh, 1, vOut);
    MeshIndexUtil::FindConnectedTriangles(mesh, 12345, vOut);
    EXPECT_TRUE(vOut.empty());
    EXPECT_TRUE(indextest::TriangleBitIsFree(mesh, VisitedBit));
}

// ---- Flag bits ------------------------------------------------------------------------------

TEST(MeshFloodFill, AMarkingPassReportsABitAlreadyHeldAndStillWorks)
{
    // One marking pass, the bit to take away from it beforehand, and the assertion text it must
    // then print. The expected result is the same with and without the conflict.
    struct Case
    {
        const char* pName;
        bool bVertexBit;
        unsigned nHeldBit;
        const char* pAssertion;
        std::function<IDs(VFTriangleMesh&)> run;
        IDs expected;
    };
    // The 2 x 1 grid has triangles 0 to 3 and vertices 0 to 5, all in one piece. Flood results are
    // sorted because their order is not the subject here.
    const std::vector<Case> vCases = {
        {"FindConnectedTriangles", false, VisitedBit, "bAllocatedBit",
         [](VFTriangleMesh& m) {
             IDs v;
             MeshIndexUtil::FindConnectedTriangles(m, 0, v);
             return Sorted(v);
         },
         {0, 1, 2, 3}},
        {"GetComplementTriangles", false, VisitedBit, "bAllocatedBit",
         [](VFTriangleMesh& m) {
             // Returned unsorted on purpose: the complement has to come out ascending by itself,
             // so {0, 3} also checks the order.
             IDs v;
             MeshIndexUtil::GetComplementTriangles(m, IDs{1, 2}, v);
             return v;
         },
         {0, 3}},
        {"FindConnectedVertices", true, VisitedBit, "bAllocatedBit1",
         [](VFTriangleMesh& m) {
             IDs v;
             MeshIndexUtil::FindConnectedVertices(m, 0, v);
             return Sorted(v);
         },
         {0, 1, 2, 3, 4, 5}},
        {"RestrictToConnected", false, InRegionBit, "bAllocatedBit1 && bAllocatedBit2",
         [](VFTriangleMesh& m) {
             IDs v = {0, 1, 2, 3};
             MeshIndexUtil::RestrictToConnected(m, v, 0u);
             return Sorted(v);
         },
         {0, 1, 2, 3}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        meshtest::AddGrid(mesh, 2, 1);

        // Normal use: nothing reported, the bits are free afterwards.
        {
            // The inner scope ends this capture before the second run starts its own, so the two
            // outputs stay apart.
            xgm::DebugOutputCapture capture;
            EXPECT_EQ(c.expected, c.run(mesh));
            EXPECT_EQ("", capture.Text());
        }
        // All three bits are checked whichever pass ran, so a pass that kept a bit other than the
        // one in its table row is noticed too.
        EXPECT_TRUE(indextest::TriangleBitIsFree(mesh, VisitedBit));
        EXPECT_TRUE(indextest::TriangleBitIsFree(mesh, InRegionBit));
        EXPECT_TRUE(indextest::VertexBitIsFree(mesh, VisitedBit));

        // A caller holding the bit: the pass says so, names its source, runs
        // anyway and gives the bit back at the end.
        ASSERT_TRUE(c.bVertexBit ? mesh.AcquireVertexFlagBit(c.nHeldBit) : mesh.AcquireFlagBit(c.nHeldBit));
        xgm::DebugOutputCapture capture;
        EXPECT_EQ(c.expected, c.run(mesh));
        const std::string sText = capture.Text();
        // The prefix and the newline pin the whole assertion text. Without the newline, a search
        // for bAllocatedBit would also be satisfied by bAllocatedBit1.
        EXPECT_NE(std::string::npos, sText.find(std::string("] - ") + c.pAssertion + "\n")) << sText;
        EXPECT_NE(std::string::npos, sText.find("MeshIndexUtil")) << sText;
        // The pass gives the bit back even though the caller had taken it first. After such a
        // conflict the caller no longer holds the bit and must not go on relying on it.
        EXPECT_TRUE(c.bVertexBit ? indextest::VertexBitIsFree(mesh, c.nHeldBit)
                                 : indextest::TriangleBitIsFree(mesh, c.nHeldBit));
    }
}

TEST(MeshFloodFill, BitsAreReturnedWhenAFilterThrows)
{
    VFTriangleMesh mesh;
    AddStrip(mesh);
    // The return type has to be written out: a lambda body that only throws would be deduced to
    // return void, not bool.
    LambdaPairFilter throwingPair([](unsigned, unsigned) -> bool { throw std::runtime_error("filter"); });
    LambdaFilter throwing([](unsigned) -> bool { throw std::runtime_error("filter"); });
    IDs vOut;
    EXPECT_THROW(MeshIndexUtil::FindConnectedTriangles(mesh, 0, vOut, &throwingPair), std::runtime_error);
    EXPECT_THROW(MeshIndexUtil::FindConnectedVertices(mesh, 0, vOut, &throwingPair), std::runtime_error);
    // Needs more than one triangle, since a one-triangle region comes back unchanged in the table
    // further down. With three, the flood gets as far as asking the filter.
    IDs vRegion = {0, 1, 2};
    EXPECT_THROW(MeshIndexUtil::RestrictToConnected(mesh, vRegion, 0u, &throwing), std::runtime_error);
    // Checked after all three throws, so the bits must be returned during unwinding as well as on
    // a normal return.
    EXPECT_TRUE(indextest::TriangleBitIsFree(mesh, VisitedBit));
    EXPECT_TRUE(indextest::TriangleBitIsFree(mesh, InRegionBit));
    EXPECT_TRUE(indextest::VertexBitIsFree(mesh, VisitedBit));
}

// ---- FindConnectedEdges ---------------------------------------------------------------------

TEST(MeshFloodFill, ConnectedEdgesFollowTheFilter)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 2);     // 16 edges, 8 of them on the boundary loop
    meshtest::AddFan(mesh, 1, false);  // a separate triangle
    // The bottom left edge of the grid. It lies on the boundary loop, so the boundary filter
    // accepts the seed's own kind and the flood can walk round the loop.
    const unsigned eSeed = mesh.FindEdge(0, 1);
    Set boundary, component;
    for (auto it = mesh.EdgesBegin(); it != mesh.EdgesEnd(); ++it) {
        unsigned v[2];
        mesh.GetEdgeV(*it, v);
        // The grid owns vertices 0 to 8 and the separate triangle 9 to 11. Both ends of an edge
        // belong to the same piece, so testing one end is enough.
        if (v[0] < 9) {
            component.insert(*it);
            if (mesh.IsBoundaryEdge(*it)) {
                boundary.insert(*it);
            }
        }
    }
    // Guards the hand-counted geometry: 6 horizontal, 6 vertical and 4 diagonal edges make 16. If
    // the grid helper changed, the test would stop here and not blame the flood.
    ASSERT_EQ(16u, component.size());
    ASSERT_EQ(8u, boundary.size());

    LambdaFilter onBoundary([&mesh](unsigned e) { return mesh.IsBoundaryEdge(e); });
    IDs vOut;
    MeshIndexUtil::FindConnectedEdges(mesh, eSeed, vOut, &onBoundary);
    ASSERT_FALSE(vOut.empty());
    EXPECT_EQ(eSeed, vOut[0]);
    EXPECT_TRUE(HasNoDuplicates(vOut));
    // Every boundary vertex joins two boundary edges, so the loop can be followed without crossing
    // an inner edge. All 8 edges are reached from the one seed.
    EXPECT_EQ(boundary, AsSet(vOut));

    vOut.clear();
    MeshIndexUtil::FindConnectedEdges(mesh, eSeed, vOut);
    EXPECT_EQ(eSeed, vOut[0]);
    EXPECT_TRUE(HasNoDuplicates(vOut));
    EXPECT_EQ(component, AsSet(vOut));

    // The pair form is asked (expanded edge, candidate); refusing everything
    // leaves the seed, and every candidate is asked about once.
    LambdaPairFilter none([](unsigned, unsigned) { return false; });
    vOut.clear();
    MeshIndexUtil::FindConnectedEdges(mesh, eSeed, vOut, &none);
    EXPECT_EQ(IDs{eSeed}, vOut);
    Set candidates;
    for (const auto& asked : none.m_vAsked) {
        EXPECT_EQ(eSeed, asked.first);
        // The insert reports false for an id already in the set, so a candidate asked about twice
        // fails here.
        EXPECT_TRUE(candidates.insert(asked.second).second);
    }
    // Edges are adjacent when they share a vertex. Vertex 0 also carries the edges to 3 and 4, and
    // vertex 1 those to 2, 4 and 5, where 0 - 4 and 1 - 5 are cell diagonals.
    EXPECT_EQ((Set{mesh.FindEdge(0, 3), mesh.FindEdge(0, 4), mesh.FindEdge(1, 2), mesh.FindEdge(1, 4),
                   mesh.FindEdge(1, 5)}),
              candidates);

    vOut.clear();
    // An id that names no edge yields an empty list instead of an error.
    MeshIndexUtil::FindConnectedEdges(mesh, 9999, vOut);
    EXPECT_TRUE(vOut.empty());
}

// ---- FindConnectedVertices ------------------------------------------------------------------

TEST(MeshFloodFill, ConnectedVerticesCoverTheSeedsComponent)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 3, 1);     // vertices 0 .. 7
    meshtest::AddFan(mesh, 2, false);  // vertices 8 .. 11
    // As with triangles, the value already present has to stay in front of the appended result.
    IDs vOut = {77};
    MeshIndexUtil::FindConnectedVertices(mesh, 5, vOut);
    ASSERT_GE(vOut.size(), 2u);
    EXPECT_EQ(5u, vOut[1]);
    const IDs vFound(vOut.begin() + 1, vOut.end());
    EXPECT_TRUE(HasNoDuplicates(vFound));
    EXPECT_EQ((Set{0, 1, 2, 3, 4, 5, 6, 7}), AsSet(vFound));

    // Refusing to step onto 2 from anywhere: the strip's right end, 3 and 7,
    // is still reached through 6.
    LambdaPairFilter notTwo([](unsigned, unsigned b) { return b != 2; });
    // The filter looks at the candidate alone, so it closes 2 from every side. The way round is 0
    // - 1 - 6 - 7 - 3, where 1 - 6 is a diagonal and 3 hangs on 7.
    vOut.clear();
    MeshIndexUtil::FindConnectedVertices(mesh, 0, vOut, &notTwo);
    EXPECT_EQ((Set{0, 1, 3, 4, 5, 6, 7}), AsSet(vOut));
    EXPECT_TRUE(indextest::VertexBitIsFree(mesh, VisitedBit));
}

// ---- FloodFillTriangles ---------------------------------------------------------------------

TEST(MeshFloodFill, FloodFillReportsTheSeedOnlyWhenANeighbourLeadsBack)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);     // triangles 0 and 1
    meshtest::AddFan(mesh, 1, false);  // isolated triangle 2
    LambdaPairFilter all([](unsigned, unsigned) { return true; });

    // The caller owns the marks and sizes them to the highest triangle id. Whether the seed is
    // marked beforehand is also the caller's choice, and it changes what is reported.
    xgm::BitSet marks(mesh.GetMaxTriangleID());
    IDs vReported;
    auto Report = [&vReported](unsigned t) { vReported.push_back(t); };
    MeshIndexUtil::FloodFillTriangles(0, mesh, marks, all, Report);
    // The seed starts unmarked, so 0 reports 1, then 1 finds 0 unmarked and reports it. Taking 0 a
    // second time finds 1 marked and the flood ends. That second visit explains the third question
    // in the list below.
    EXPECT_EQ((IDs{1, 0}), vReported);
    // The filter comes before the visited test: 0 -> 1 is asked again although 1 is marked.
    EXPECT_EQ((std::vector<std::pair<unsigned, unsigned>>{{0, 1}, {1, 0}, {0, 1}}), all.m_vAsked);

    // Resizing to the same length also empties the set. The end of this test depends on it: three
    // bits are set before the last resize and just one is counted after the flood.
    marks.Resize(mesh.GetMaxTriangleID());
    marks.Set(0);
    vReported.clear();
    MeshIndexUtil::FloodFillTriangles(0, mesh, marks, all, Report);
    EXPECT_EQ(IDs{1}, vReported);

    // An isolated seed: nothing reported, the seed marked. Marks accumulate.
    vReported.clear();
    MeshIndexUtil::FloodFillTriangles(2, mesh, marks, all, Report);
    EXPECT_TRUE(vReported.empty());
    // The marks of the previous flood, 0 and 1, are still there, and the isolated seed 2 adds the
    // third.
    EXPECT_EQ(3u, marks.CountSet());

    // A refusing filter reports nothing but still marks the seed.
    LambdaPairFilter none([](unsigned, unsigned) { return false; });
    marks.Resize(mesh.GetMaxTriangleID());
    MeshIndexUtil::FloodFillTriangles(1, mesh, marks, none, Report);
    EXPECT_TRUE(vReported.empty());
    EXPECT_TRUE(marks.Get(1));
    EXPECT_EQ(1u, marks.CountSet());
}

TEST(MeshFloodFill, FloodFillIsBreadthFirstAndSkipsWhatItCannotMark)
{
    VFTriangleMesh mesh;
    AddStrip(mesh);
    LambdaPairFilter all([](unsigned, unsigned) { return true; });
    xgm::BitSet marks(mesh.GetMaxTriangleID());
    marks.Set(2);
    IDs vReported;
    MeshIndexUtil::FloodFillTriangles(2, mesh, marks, all, [&vReported](unsigned t) { vReported.push_back(t); });
    // Triangle 2 reports 5 then 3. Those two branches alternate, 5 giving 4 and 3 giving 0, then 4
    // giving 7 and 0 giving 1. The left branch ends at 1 and the rest is the right end of the
    // chain.
    EXPECT_EQ((IDs{5, 3, 4, 0, 7, 1, 6, 9, 8, 11, 10}), vReported);

    // A bit set too small for the mesh: reported, and the ids it cannot hold
    // are not entered.
    xgm::BitSet small(6);
    vReported.clear();
    xgm::DebugOutputCapture capture;
    MeshIndexUtil::FloodFillTriangles(0, mesh, small, all, [&vReported](unsigned t) { vReported.push_back(t); });
    EXPECT_NE(std::string::npos, capture.Text().find("marks.size() >= mesh.GetMaxTriangleID()"));
    // The unmarked seed 0 is reported when 3 leads back to it. At 4 the next step would be 7,
    // which has no place in the set, so the flood stops there and 6 to 11 are not reported.
    EXPECT_EQ((IDs{3, 1, 2, 0, 5, 4}), vReported);
}

TEST(MeshFloodFill, FloodFillWithoutCallbackThrowsAtTheFirstReport)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 1, 1);
    LambdaPairFilter all([](unsigned, unsigned) { return true; });
    xgm::BitSet marks(mesh.GetMaxTriangleID());
    // Calling an empty std::function throws. The flood does not screen the callback beforehand,
    // and the exception appears here because seed 0 has a neighbour to report.
    EXPECT_THROW(MeshIndexUtil::FloodFillTriangles(0, mesh, marks, all, std::function<void(unsigned)>()),
                 std::bad_function_call);
}

TEST(MeshFloodFill, FloodOrdersDecideWhenATriangleIsReported)
{
    // A 2 x 2 grid: the cycle 0 - 3 - 6 - 7 - 4 - 1 - 0 with the tails 3 - 2
    // and 4 - 5. Each triangle's neighbours come in side order: 0: 3, 1;
    // 1: 0, 4; 3: 2, 6, 0; 4: 1, 7, 5; 6: 3, 7; 7: 6, 4.
    using MeshIndexUtil::FloodOrder;
    // Each case floods from triangle 0 with everything allowed, so the order and the seed's mark
    // are all that differ.
    struct Case
    {
        const char* pName;
        FloodOrder order;
        bool bSeedMarked;
        IDs expected;
    };
    // In the last-in case 0 reports 3 and 1, then 1 is taken and reports 4, which reports 7 and 5.
    // In the depth-first cases 6 pushes 3 again above the old entry, so 3 is reported there and
    // the old entry is dropped. With an unmarked seed, 3 pushes 2 and then 0, which puts 0 just
    // before 2.
    const std::vector<Case> vCases = {
        {"breadth first", FloodOrder::BreadthFirst, true, {3, 1, 2, 6, 4, 7, 5}},
        // Reported when reached: 3 is reported before 1 is expanded, though expanded last.
        {"last in, first out", FloodOrder::LastInFirstOut, true, {3, 1, 4, 7, 5, 6, 2}},
        // Reported when taken: 3 waits twice on the stack and counts once.
        {"depth first", FloodOrder::DepthFirst, true, {1, 4, 5, 7, 6, 3, 2}},
        // 1 leads back to the unmarked seed, which is then taken like any other triangle.
        {"depth first, seed unmarked", FloodOrder::DepthFirst, false, {1, 4, 5, 7, 6, 3, 0, 2}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        meshtest::AddGrid(mesh, 2, 2);
        xgm::BitSet marks(mesh.GetMaxTriangleID());
        // Passing false leaves the bit clear, so a single line serves both kinds of case.
        marks.Set(0, c.bSeedMarked);
        IDs vReported;
        MeshIndexUtil::FloodFillTriangles(
            0, mesh, marks, [](unsigned, unsigned) { return true; }, [&](unsigned t) { vReported.push_back(t); },
            MeshIndexUtil::FloodOptions{c.order});
        EXPECT_EQ(c.expected, vReported);
        // All eight triangles end up marked, including a seed that was not marked beforehand.
        EXPECT_EQ(8u, marks.CountSet());
    }
}

TEST(MeshFloodFill, FloodNeighboursDecideWhatIsAdjacent)
{
    using MeshIndexUtil::FloodNeighbours;
    // Four triangles on one edge: the edge keeps t0 and t3 in its two slots,
    // t1 and t2 as extras.
    auto FourOnAnEdge = [](VFTriangleMesh& mesh) {
        const unsigned a = mesh.AppendVertex(Wm4::Vector3f(0, 0, 0));
        const unsigned b = mesh.AppendVertex(Wm4::Vector3f(1, 0, 0));
        for (int k = 0; k < 4; ++k) {
            const unsigned c = mesh.AppendVertex(Wm4::Vector3f(0.5f, float(k), float(k % 2)));
            // Alternate triangles run along the shared edge in opposite directions, as neighbours
            // with matching orientation do.
            k % 2 == 0 ? mesh.AppendTriangle(a, b, c) : mesh.AppendTriangle(b, a, c);
        }
    };
    // Triangles 0 and 1 share an edge; 2 touches 1 at a corner only.
    auto BowTie = [](VFTriangleMesh& mesh) {
        meshtest::AddGrid(mesh, 1, 1);
        const unsigned c = mesh.AppendVertex(Wm4::Vector3f(-1, 2, 0));
        const unsigned d = mesh.AppendVertex(Wm4::Vector3f(-1, 1, 0));
        // Vertex 2 belongs to triangle 1 but not to triangle 0. The new triangle is therefore two
        // steps from the seed, and the second step has to go through a corner.
        mesh.AppendTriangle(2, c, d);
    };
    struct Case
    {
        const char* pName;
        std::function<void(VFTriangleMesh&)> build;
        FloodNeighbours neighbours;
        Set expected;  // reported from seed 0, pre-marked
    };
    const std::vector<Case> vCases = {
        {"one per edge skips the extras", FourOnAnEdge, FloodNeighbours::OnePerEdge, {3}},
        {"all across edges takes the extras", FourOnAnEdge, FloodNeighbours::AllAcrossEdges, {1, 2, 3}},
        {"edges stop at a corner", BowTie, FloodNeighbours::OnePerEdge, {1}},
        {"corners join", BowTie, FloodNeighbours::EdgesThenCorners, {1, 2}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        c.build(mesh);
        xgm::BitSet marks(mesh.GetMaxTriangleID());
        marks.Set(0);
        IDs vReported;
        MeshIndexUtil::FloodFillTriangles(
            0, mesh, marks, [](unsigned, unsigned) { return true; }, [&](unsigned t) { vReported.push_back(t); },
            MeshIndexUtil::FloodOptions{MeshIndexUtil::FloodOrder::BreadthFirst, c.neighbours});
        // The comparison as sets ignores order and would hide a triangle reported twice, so
        // repeats are checked separately.
        EXPECT_TRUE(HasNoDuplicates(vReported));
        EXPECT_EQ(c.expected, AsSet(vReported));
    }
}

TEST(MeshFloodFill, FloodIntoAFlagBitMarksTheMeshAndGivesTheBitBack)
{
    VFTriangleMesh mesh;
    AddStrip(mesh);
    {
        // The guard stands in for the bit set and already knows its mesh, so the flood below takes
        // no mesh argument. The bit goes back when the enclosing scope ends.
        xgm::BorrowedTriangleBit marks(mesh, VisitedBit);
        ASSERT_TRUE(marks.Acquired());
        // A flag bit can still carry marks from its last holder. Left in place, they would make
        // triangles look visited and block the flood.
        marks.ClearAll();
        // Marking the seed keeps it out of the report, since 2 would otherwise lead back to 3.
        marks.Set(3);
        IDs vReported;
        // The rule keeps the flood on 3 - 2 - 5 - 4.
        MeshIndexUtil::FloodFillTriangles(
            3, marks, [](unsigned, unsigned t) { return t >= 2 && t <= 5; },
            [&](unsigned t) { vReported.push_back(t); });
        EXPECT_EQ((IDs{2, 5, 4}), vReported);
        for (unsigned t = 0; t < mesh.GetMaxTriangleID(); ++t) {
            // The marks live in the mesh, so its own flag query sees them while the guard is
            // alive. Triangles 0 and 7 were asked about and refused, and must be unmarked.
            EXPECT_EQ(t >= 2 && t <= 5, mesh.IsTriangleFlagSet(t, VisitedBit)) << t;
        }
    }
    EXPECT_TRUE(indextest::TriangleBitIsFree(mesh, VisitedBit));

    // A rule that throws: the guard still gives the bit back.
    EXPECT_THROW(
        {
            xgm::BorrowedTriangleBit marks(mesh, VisitedBit);
            MeshIndexUtil::FloodFillTriangles(
                0, marks, [](unsigned, unsigned) -> bool { throw std::runtime_error("rule"); }, [](unsigned) {});
        },
        std::runtime_error);
    // Unwinding destroys the guard before the macro catches the exception, so the bit is already
    // free here.
    EXPECT_TRUE(indextest::TriangleBitIsFree(mesh, VisitedBit));
}

// The guard's last argument matters when the bit was already taken at construction: it decides
// whether the destructor frees a bit the guard did not get.
TEST(MeshFloodFill, ABorrowedBitHeldByAnotherPassIsGivenBackOnlyWhenAsked)
{
    struct Case
    {
        const char* pName;
        bool bVertexBit;
        xgm::HeldBitAtEnd atEnd;
        bool bFreeAfter;
    };
    const std::vector<Case> vCases = {
        {"triangles, release", false, xgm::HeldBitAtEnd::Release, true},
        {"triangles, leave held", false, xgm::HeldBitAtEnd::LeaveHeld, false},
        {"vertices, release", true, xgm::HeldBitAtEnd::Release, true},
        {"vertices, leave held", true, xgm::HeldBitAtEnd::LeaveHeld, false},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        AddStrip(mesh);
        auto IsFree = [&]() {
            return c.bVertexBit ? indextest::VertexBitIsFree(mesh, VisitedBit)
                                : indextest::TriangleBitIsFree(mesh, VisitedBit);
        };
        // Borrows the case's bit for one scope; whether the guard got it.
        auto BorrowOnce = [&]() {
            if (c.bVertexBit) {
                // The guard is a temporary. It lives until the answer has been read and is
                // destroyed before the lambda returns, so the caller sees the state after the bit
                // was given back.
                return xgm::BorrowedVertexBit(mesh, VisitedBit, c.atEnd).Acquired();
            }
            return xgm::BorrowedTriangleBit(mesh, VisitedBit, c.atEnd).Acquired();
        };
        // A free bit always goes back.
        EXPECT_TRUE(BorrowOnce());
        EXPECT_TRUE(IsFree());

        // Plays the other pass that holds the bit. The guard must now fail to acquire it and
        // report the conflict.
        ASSERT_TRUE(c.bVertexBit ? mesh.AcquireVertexFlagBit(VisitedBit) : mesh.AcquireFlagBit(VisitedBit));
        xgm::DebugOutputCapture capture;
        EXPECT_FALSE(BorrowOnce());
        EXPECT_NE(std::string::npos, capture.Text().find("!bSet"));
        // With Release the other holder loses its bit, while with LeaveHeld the bit is still
        // taken.
        EXPECT_EQ(c.bFreeAfter, IsFree());
    }
}

// ---- RestrictToConnected --------------------------------------------------------------------

TEST(MeshFloodFill, RestrictToConnectedKeepsTheSeededPiece)
{
    struct Case
    {
        const char* pName;
        IDs vRegion;
        IDs vSeeds;
        std::function<bool(unsigned)> filter;  // empty: none
        // Order matters because the pass uses a stack. Seeds {0, 9} are pushed in turn, so 9 is
        // popped first and its piece 9, 6, 7 is finished before 0 is taken.
        IDs expected;                          // in pop order
    };
    // No seeds leaves the region alone, but a seed list with only a dead id empties it. A live
    // seed outside the region is added to the result. A triangle refused by the filter is left out
    // but still crossed: on 1 - 0 - 3 - 2 - 5, dropping 3 keeps 2 and 5.
    const std::vector<Case> vCases = {
        {"one-triangle region, seed elsewhere", {4}, {9}, nullptr, {4}},
        {"no seeds", {1, 0, 3}, {}, nullptr, {1, 0, 3}},
        {"two pieces, seed in the first", {1, 0, 3, 7, 6, 9}, {0}, nullptr, {0, 1, 3}},
        {"two pieces, seed in the second", {1, 0, 3, 7, 6, 9}, {9}, nullptr, {9, 6, 7}},
        {"seeds in both pieces", {1, 0, 3, 7, 6, 9}, {0, 9}, nullptr, {9, 6, 7, 0, 1, 3}},
        {"filtered triangle dropped, piece beyond kept", {1, 0, 3, 2, 5}, {1},
         [](unsigned t) { return t != 3; }, {1, 0, 2, 5}},
        {"seed outside, next to the region", {3, 2, 5}, {0}, nullptr, {0, 3, 2, 5}},
        {"dead seed", {1, 0}, {12345}, nullptr, {}},
    };
    for (const Case& c : vCases) {
        SCOPED_TRACE(c.pName);
        VFTriangleMesh mesh;
        AddStrip(mesh);
        // Built for every case so that it outlives the call, but handed over only if the case has
        // a filter. Otherwise the pass gets a null pointer and runs unfiltered.
        LambdaFilter filter(c.filter ? c.filter : [](unsigned) { return true; });
        IDs vRegion = c.vRegion;
        MeshIndexUtil::RestrictToConnected(mesh, vRegion, c.vSeeds, c.filter ? &filter : nullptr);
        EXPECT_EQ(c.expected, vRegion);
    }

    VFTriangleMesh mesh;
    AddStrip(mesh);
    IDs vRegion = {1, 0, 3, 7};
    // In the single-seed form an invalid id means no seed, so the region is left as it was.
    MeshIndexUtil::RestrictToConnected(mesh, vRegion, IMesh::InvalidID);
    EXPECT_EQ((IDs{1, 0, 3, 7}), vRegion);
    MeshIndexUtil::RestrictToConnected(mesh, vRegion, 7u);
    // Triangle 7 touches 4 and 6, neither of them in the region, so it remains alone.
    EXPECT_EQ(IDs{7}, vRegion);
}

TEST(MeshFloodFill, RestrictToConnectedIgnoresMarksOfEarlierPasses)
{
    // The first pass leaves its region marks on the unreached piece {7, 6}.
    // A later seed next to that piece must not take it for region.
    VFTriangleMesh mesh;
    AddStrip(mesh);
    IDs vRegion = {1, 0, 7, 6};
    MeshIndexUtil::RestrictToConnected(mesh, vRegion, 1u);
    EXPECT_EQ((IDs{1, 0}), vRegion);
    // Makes sure the leftover mark really is there. Without it the second half would pass even if
    // stale marks were honoured.
    ASSERT_TRUE(mesh.IsTriangleFlagSet(6, InRegionBit));

    vRegion = {1, 0};
    MeshIndexUtil::RestrictToConnected(mesh, vRegion, 9u);
    // Triangle 9 touches 6. Taking the old marks for region would give 9, 6, 7, while a correct
    // pass keeps just the seed.
    EXPECT_EQ(IDs{9}, vRegion);
}

// ---- GetComplementTriangles -----------------------------------------------------------------

TEST(MeshFloodFill, ComplementListsTheOtherLiveTrianglesAscending)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 3, 1);
    mesh.RemoveTriangle(2);
    const IDs vAll = indextest::LiveTriangles(mesh);
    struct Case
    {
        IDs vListed;
        IDs expected;
    };
    // The extremes are nothing listed and everything listed. The mixed list has a repeated 5, the
    // removed 2 and the unknown 999: all three are tolerated, and 2 does not reappear in the
    // result.
    for (const Case& c : {Case{{}, vAll}, Case{vAll, {}}, Case{{5, 0, 5, 2, 999}, {1, 3, 4}}}) {
        IDs vOut = {100};
        MeshIndexUtil::GetComplementTriangles(mesh, c.vListed, vOut);
        IDs vExpected = {100};
        vExpected.insert(vExpected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(vExpected, vOut);
    }
    EXPECT_TRUE(indextest::TriangleBitIsFree(mesh, VisitedBit));
}

// ---- FindVertexPath -------------------------------------------------------------------------

TEST(MeshFloodFill, VertexPathRunsFromTargetBackToStartWithFewestEdges)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 4, 3);     // vertex (i, j) = 5 j + i, diagonals (i, j) - (i + 1, j + 1)
    meshtest::AddFan(mesh, 2, false);  // vertices 20 .. 23, a separate piece
    struct Case
    {
        unsigned vStart, vTarget;
        size_t nLength;  // vertices on the path, 0 for none
    };
    // Diagonals shorten a path in one direction only. From 0 to 18 three diagonals suffice, giving
    // 4 vertices, but 3 to 15 runs against them and needs 6 edges, so 7 vertices. The last three
    // have no path: another piece, start equal to target, and an unknown start.
    const std::vector<Case> vCases = {
        {0, 1, 2}, {6, 12, 2}, {0, 18, 4}, {0, 4, 5}, {19, 0, 5}, {3, 15, 7}, {0, 21, 0}, {7, 7, 0}, {999, 1, 0},
    };
    for (const Case& c : vCases) {
        IDs vPath = {555};
        MeshIndexUtil::FindVertexPath(mesh, c.vStart, c.vTarget, vPath);
        SCOPED_TRACE(::testing::Message() << c.vStart << " -> " << c.vTarget);
        // The extra one is the value put in beforehand. With no path it must be the sole entry
        // left.
        ASSERT_EQ(c.nLength + 1, vPath.size());
        if (c.nLength == 0) {
            continue;
        }
        EXPECT_EQ(c.vTarget, vPath[1]);
        EXPECT_EQ(c.vStart, vPath.back());
        // Starts after the leading value. Each neighbouring pair must be a real edge, which
        // together with the exact length proves the path is a shortest one.
        for (size_t k = 1; k + 1 < vPath.size(); ++k) {
            EXPECT_NE(IMesh::InvalidID, mesh.FindEdge(vPath[k], vPath[k + 1]));
        }
    }
    IDs vPath;
    MeshIndexUtil::FindVertexPath(mesh, 0, 1, vPath);
    EXPECT_EQ((IDs{1, 0}), vPath);
}

}  // namespace

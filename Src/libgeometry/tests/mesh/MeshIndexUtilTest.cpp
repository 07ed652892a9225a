// Index utilities: conversions between vertex, edge and triangle id
// collections, listing and filtering ids, growing and shrinking triangle
// regions by one ring, and edge paths as vertex paths.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "MeshIndexUtilTestUtil.h"
#include "VFTriangleMeshEditTestUtil.h"
#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/MeshIndexUtil.h"
#include "mesh/core/VFTriangleMesh.h"

namespace {

using indextest::LambdaFilter;
using xgm::IMesh;
using xgm::VFTriangleMesh;
using IDs = std::vector<unsigned>;

constexpr unsigned Beyond = 100000;  // far past every table

// A 4 x 3 grid (vertex (i, j) = 5 j + i, cell (i, j) = triangles 2 (4 j + i)
// and 2 (4 j + i) + 1) with triangle 6 removed, which frees corner vertex 4,
// and triangle 13 removed: both leave dead ids inside the tables.
class MeshIndexUtilGrid : public ::testing::Test
{
protected:
    void SetUp() override
    {
        meshtest::AddGrid(m_mesh, 4, 3);
        m_mesh.RemoveTriangle(6);
        m_mesh.RemoveTriangle(13);
        // Vertex 4 is the grid's corner (4, 0) and belonged to triangle 6 alone, so it goes with
        // that triangle. The tests below rely on these dead ids, so the fixture stops here if the
        // removal left them alive.
        ASSERT_FALSE(m_mesh.IsVertex(4));
        ASSERT_FALSE(m_mesh.IsTriangle(13));
    }
    // Finds the edge between two vertices in either argument order the tests use. The check is an
    // EXPECT because ASSERT returns without a value and does not compile in a function that
    // returns one; a missing edge is reported and InvalidID is handed on.
    unsigned Edge(unsigned a, unsigned b) const
    {
        const unsigned eID = m_mesh.FindEdge(a, b);
        EXPECT_NE(IMesh::InvalidID, eID);
        return eID;
    }

    VFTriangleMesh m_mesh;
};

// One conversion into an id vector: the call, and the expected ids found by
// brute force from the triangle list.
struct Conversion
{
    const char* pName;
    // Takes the mesh because edge ids are not known in advance and have to be looked up by their
    // end vertices.
    std::function<IDs(const VFTriangleMesh&)> input;
    // (mesh, input as vector or set, output, scratch)
    std::function<void(const VFTriangleMesh&, const IDs&, IDs&, IDs*)> fromVector;
    std::function<void(const VFTriangleMesh&, const std::set<unsigned>&, IDs&, IDs*)> fromSet;
    // Returns a set, so the expected ids are sorted and distinct without further work.
    std::function<std::set<unsigned>(const VFTriangleMesh&, const IDs&)> oracle;
};

std::set<unsigned> OracleEdgeVertices(const VFTriangleMesh& mesh, const IDs& vEdges)
{
    std::set<unsigned> result;
    for (unsigned eID : vEdges) {
        // Dead and out-of-range ids are skipped without an error, and the other oracles treat
        // their input the same way. The conversions must do so too, since their inputs contain
        // such ids on purpose.
        if (mesh.IsEdge(eID)) {
            unsigned v[2];
            mesh.GetEdgeV(eID, v);
            result.insert(v, v + 2);
        }
    }
    return result;
}

std::set<unsigned> OracleTriangleEdges(const VFTriangleMesh& mesh, const IDs& vTris)
{
    std::set<unsigned> result;
    for (unsigned tID : vTris) {
        if (mesh.IsTriangle(tID)) {
            const IDs c = indextest::Corners(mesh, tID);
            for (int j = 0; j < 3; ++j) {
                // The modulo closes the loop of sides: (0, 1), (1, 2), then (2, 0). The result of
                // FindEdge goes in unchecked, so this oracle fits meshes where each side has its
                // edge record; with a dropped record it would insert InvalidID.
                result.insert(mesh.FindEdge(c[j], c[(j + 1) % 3]));
            }
        }
    }
    return result;
}

std::set<unsigned> OracleTriangleVertices(const VFTriangleMesh& mesh, const IDs& vTris)
{
    std::set<unsigned> result;
    for (unsigned tID : vTris) {
        if (mesh.IsTriangle(tID)) {
            const IDs c = indextest::Corners(mesh, tID);
            result.insert(c.begin(), c.end());
        }
    }
    return result;
}

std::set<unsigned> OracleVertexTriangles(const VFTriangleMesh& mesh, const IDs& vVertices)
{
    std::set<unsigned> result;
    for (unsigned vID : vVertices) {
        if (mesh.IsVertex(vID)) {
            // Neighbouring vertices share triangles, so the same id can come from several vertices
            // here; the set merges them.
            const std::set<unsigned> around = indextest::TrianglesOfVertex(mesh, vID);
            result.insert(around.begin(), around.end());
        }
    }
    return result;
}

const std::vector<Conversion>& Conversions()
{
    using MeshIndexUtil::EdgesToVertices;
    using MeshIndexUtil::TrianglesToEdges;
    using MeshIndexUtil::TrianglesToVertices;
    using MeshIndexUtil::VerticesToTriangles;
    // The lambdas pick one overload each by their parameter types, since an overloaded name cannot
    // be stored in a std::function directly. The inputs are unsorted and mix repeats, dead ids
    // (triangles 6 and 13, vertex 4) and an id past the tables, so a conversion passes only if it
    // sorts, removes duplicates and skips what is not alive.
    static const std::vector<Conversion> s_vCases = {
        {"EdgesToVertices",
         [](const VFTriangleMesh& m) {
             return IDs{m.FindEdge(5, 6), m.FindEdge(12, 13), m.FindEdge(5, 6), m.FindEdge(0, 1), Beyond};
         },
         [](const VFTriangleMesh& m, const IDs& in, IDs& out, IDs* s) { EdgesToVertices(m, in, out, s); },
         [](const VFTriangleMesh& m, const std::set<unsigned>& in, IDs& out, IDs* s) {
             EdgesToVertices(m, in, out, s);
         },
         OracleEdgeVertices},
        {"TrianglesToEdges", [](const VFTriangleMesh&) { return IDs{13, 3, 3, 0, 17, 6, Beyond, 2}; },
         [](const VFTriangleMesh& m, const IDs& in, IDs& out, IDs* s) { TrianglesToEdges(m, in, out, s); },
         [](const VFTriangleMesh& m, const std::set<unsigned>& in, IDs& out, IDs* s) {
             TrianglesToEdges(m, in, out, s);
         },
         OracleTriangleEdges},
        {"TrianglesToVertices", [](const VFTriangleMesh&) { return IDs{13, 3, 3, 0, 17, 6, Beyond, 2}; },
         [](const VFTriangleMesh& m, const IDs& in, IDs& out, IDs* s) { TrianglesToVertices(m, in, out, s); },
         [](const VFTriangleMesh& m, const std::set<unsigned>& in, IDs& out, IDs* s) {
             TrianglesToVertices(m, in, out, s);
         },
         OracleTriangleVertices},
        {"VerticesToTriangles", [](const VFTriangleMesh&) { return IDs{4, 5, 5, 11, 0, Beyond, 19}; },
         [](const VFTriangleMesh& m, const IDs& in, IDs& out, IDs* s) { VerticesToTriangles(m, in, out, s); },
         [](const VFTriangleMesh& m, const std::set<unsigned>& in, IDs& out, IDs* s) {
             VerticesToTriangles(m, in, out, s);
         },
         OracleVertexTriangles},
    };
    return s_vCases;
}

TEST_F(MeshIndexUtilGrid, ConversionsAppendTheSortedDistinctResultAfterTheOldContent)
{
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.pName);
        const IDs vInput = c.input(m_mesh);
        const std::set<unsigned> expectedSet = c.oracle(m_mesh, vInput);
        // Guards against a vacuous test, and the dereference of begin() below needs at least one
        // element.
        ASSERT_FALSE(expectedSet.empty());
        // Old content is kept in front, even where it repeats or is out of
        // order with the appended part.
        IDs vExpected = {777, *expectedSet.begin()};
        vExpected.insert(vExpected.end(), expectedSet.begin(), expectedSet.end());

        for (bool bScratch : {false, true}) {
            // The scratch starts with foreign values, so a conversion that used its old content
            // would put 42 into the result or lose ids.
            IDs vScratch(5, 42);
            IDs* pScratch = bScratch ? &vScratch : nullptr;
            IDs vOut = {777, *expectedSet.begin()};
            c.fromVector(m_mesh, vInput, vOut, pScratch);
            EXPECT_EQ(vExpected, vOut);

            vOut = {777, *expectedSet.begin()};
            // The set has already dropped the repeats of the vector input, yet the same ids must
            // come out.
            c.fromSet(m_mesh, std::set<unsigned>(vInput.begin(), vInput.end()), vOut, pScratch);
            EXPECT_EQ(vExpected, vOut);
        }
    }
}

TEST_F(MeshIndexUtilGrid, EmptyInputAppendsNothingButClearsTheScratch)
{
    for (const Conversion& c : Conversions()) {
        SCOPED_TRACE(c.pName);
        IDs vScratch = {3, 2, 1};
        IDs vOut = {9};
        // An early return for empty input still has to clear the scratch first; otherwise the
        // caller would be left with 3, 2, 1 from an earlier use.
        c.fromVector(m_mesh, IDs(), vOut, &vScratch);
        EXPECT_EQ(IDs{9}, vOut);
        EXPECT_TRUE(vScratch.empty());

        vScratch = {3, 2, 1};
        c.fromSet(m_mesh, std::set<unsigned>(), vOut, &vScratch);
        EXPECT_EQ(IDs{9}, vOut);
        EXPECT_TRUE(vScratch.empty());
    }
}

TEST_F(MeshIndexUtilGrid, FiltersOfTriangleConversionsAreAskedOncePerDistinctResult)
{
    // Vertices: triangles 0 and 1 (cell (0, 0)) share two of their four vertices.
    LambdaFilter evenVertices([](unsigned v) { return v % 2 == 0; });
    IDs vOut;
    MeshIndexUtil::TrianglesToVertices(m_mesh, IDs{0, 1, 1}, vOut, nullptr, &evenVertices);
    EXPECT_EQ((IDs{0, 6}), vOut);
    // The list of questions shows that duplicates are removed before the filter runs: three input
    // triangles have nine corners, but the filter sees 0, 1, 5 and 6 once, in ascending order, and
    // lets 0 and 6 through.
    EXPECT_EQ((IDs{0, 1, 5, 6}), evenVertices.m_vAsked);

    const std::set<unsigned> edges = OracleTriangleEdges(m_mesh, IDs{0, 1});
    // Two triangles have six sides; the shared diagonal counts once, which leaves five edges.
    ASSERT_EQ(5u, edges.size());
    LambdaFilter rejectAll([](unsigned) { return false; });
    vOut.clear();
    MeshIndexUtil::TrianglesToEdges(m_mesh, std::set<unsigned>{0, 1}, vOut, nullptr, &rejectAll);
    EXPECT_TRUE(vOut.empty());
    EXPECT_EQ(IDs(edges.begin(), edges.end()), rejectAll.m_vAsked);
}

TEST_F(MeshIndexUtilGrid, VerticesToTrianglesAsksTheFilterPerIncidence)
{
    // Vertex 6 has six triangles, vertex 7 five (triangle 13 is gone); they share two.
    const std::set<unsigned> around6 = indextest::TrianglesOfVertex(m_mesh, 6);
    const std::set<unsigned> around7 = indextest::TrianglesOfVertex(m_mesh, 7);
    std::set<unsigned> expected;
    for (unsigned t : around6) {
        if (t % 2 == 1) {
            expected.insert(t);
        }
    }
    for (unsigned t : around7) {
        if (t % 2 == 1) {
            expected.insert(t);
        }
    }

    LambdaFilter oddTriangles([](unsigned t) { return t % 2 == 1; });
    IDs vOut;
    MeshIndexUtil::VerticesToTriangles(m_mesh, IDs{6, 7}, vOut, nullptr, &oddTriangles);
    EXPECT_EQ(IDs(expected.begin(), expected.end()), vOut);
    // Here the filter runs before duplicates are removed. With six triangles around vertex 6 and
    // five around vertex 7 it is asked 11 times for 9 distinct triangles, so a filter that counts
    // or keeps state sees the two shared ones twice.
    EXPECT_EQ(around6.size() + around7.size(), oddTriangles.m_vAsked.size());

    // The set forms insert the same triangles.
    for (int nForm = 0; nForm < 2; ++nForm) {
        // Id 500 is even and the filter would refuse it. It stays because the filter judges what
        // is being inserted and not what the set already holds.
        std::set<unsigned> out = {500};
        LambdaFilter filter([](unsigned t) { return t % 2 == 1; });
        if (nForm == 0) {
            MeshIndexUtil::VerticesToTriangles(m_mesh, std::set<unsigned>{6, 7, 4}, out, &filter);
        } else {
            MeshIndexUtil::VerticesToTriangles(m_mesh, IDs{7, 6, 6, Beyond}, out, &filter);
        }
        std::set<unsigned> want = expected;
        want.insert(500);
        EXPECT_EQ(want, out);
    }
}

// A triangle whose side lost its edge record (only reachable through the
// mesh's protected adjacency upkeep).
class MeshWithDroppedEdge : public VFTriangleMesh
{
public:
    // Removes the triangle from the record of side (a, b) while the triangle keeps its three
    // corners. If it was the last user of that edge, FindEdge no longer finds the edge although
    // the triangle is still alive.
    void DropEdge(unsigned tID, unsigned a, unsigned b) { ASSERT_TRUE(RemoveTriangleFromEdge(tID, a, b)); }
};

// Whichever way the ids are sorted (a bit per id when they are dense in
// their range, comparisons otherwise), the result is std::sort's and
// std::unique's.
TEST(MeshIndexUtil, SortUniqueIDsGivesTheSortedDistinctIds)
{
    // One generator with a fixed seed serves the cases in turn, so inserting or reordering a case
    // changes the ids drawn for those after it.
    std::mt19937 rng(7);
    struct Case
    {
        const char* szName;
        size_t nCount;
        unsigned nRange;   // ids drawn from [nOffset, nOffset + nRange)
        bool bInvalid;     // an InvalidID among them
        unsigned nOffset;
    };
    // In this order: each sort through bits must leave nothing behind for
    // the next one, whatever range that one spans.
    const Case kCases[] = {
        {"empty", 0, 1, false, 0},
        {"short", 40, 1000, false, 0},
        {"dense, many repeats", 20000, 3000, false, 0},
        {"dense, at a word's end", 5000, 64 * 5000, false, 0},
        {"sparse", 5000, 64 * 5000 + 1, false, 0},
        {"eight words an id", 5000, 8 * 64 * 5000, false, 0},
        {"nine words an id", 5000, 9 * 64 * 5000, false, 0},
        {"a brush region's triangles in a 2M-id mesh", 20000, 2000000, false, 0},
        {"a band far from zero", 3000, 64 * 3000, false, 3000000001u},
        {"a band starting inside a word", 3000, 5000, false, 1000037},
        {"the same band again", 3000, 5000, false, 1000037},
        {"wide range", 3000, 4000000000u, false, 0},
        {"with an invalid id", 3000, 3000, true, 0},
        {"a range wider than the kept table", 300000, 70000000, false, 0},
        {"dense after the wide ones", 20000, 3000, false, 0},
    };
    for (const Case& c : kCases) {
        // The distribution's bounds are inclusive, hence the minus one. Adding it last keeps the
        // sum in 32 bits: the band far from zero ends at 3000000001 + 191999 = 3000192000.
        std::uniform_int_distribution<unsigned> pick(c.nOffset, c.nOffset + (c.nRange - 1));
        std::vector<unsigned> vIDs;
        for (size_t i = 0; i < c.nCount; ++i) {
            vIDs.push_back(pick(rng));
        }
        // The invalid id is an ordinary value to the sort and must survive, once, at the end. It
        // stretches the span from about 3000 to nearly the whole 32-bit range, where a span
        // computed as last minus first plus one would wrap to 0 if id 0 were present.
        if (c.bInvalid) {
            vIDs.push_back(0xFFFFFFFFu);
            vIDs.push_back(0xFFFFFFFFu);
        }
        // Pushing the top value makes sure the range's end is really reached. For a range of 64 *
        // 5000 that is 319999, the last bit of a 64-bit word; the range one larger ends at 320000,
        // the first bit of the next word. The empty case has to stay empty, so it is left out.
        if (!vIDs.empty()) {
            vIDs.push_back(c.nOffset + (c.nRange - 1));
        }
        std::vector<unsigned> vExpected = vIDs;
        std::sort(vExpected.begin(), vExpected.end());
        vExpected.erase(std::unique(vExpected.begin(), vExpected.end()), vExpected.end());
        MeshIndexUtil::SortUniqueIDs(vIDs);
        EXPECT_EQ(vExpected, vIDs) << c.szName;
    }
}

TEST(MeshIndexUtil, TrianglesToEdgesSkipsASideWithoutEdgeRecord)
{
    MeshWithDroppedEdge mesh;
    meshtest::AddFan(mesh, 1, false);  // one triangle (0, 1, 2)
    const unsigned e12 = mesh.FindEdge(1, 2);
    const unsigned e20 = mesh.FindEdge(2, 0);
    mesh.DropEdge(0, 0, 1);
    ASSERT_EQ(IMesh::InvalidID, mesh.FindEdge(0, 1));

    IDs vEdges;
    MeshIndexUtil::TrianglesToEdges(mesh, IDs{0}, vEdges);
    // Which of the two edges has the lower id is up to the mesh, so the expected order is built
    // with min and max. The side without a record must leave no InvalidID in the output.
    EXPECT_EQ((IDs{std::min(e12, e20), std::max(e12, e20)}), vEdges);
}

TEST(MeshIndexUtil, EnclosedTrianglesNeedAllThreeVerticesInTheSet)
{
    VFTriangleMesh mesh;
    meshtest::AddFan(mesh, 1, false);  // isolated triangle 0 on vertices 0, 1, 2
    meshtest::AddGrid(mesh, 2, 2);     // vertices 3 .. 11, triangles 1 .. 8
    struct Case
    {
        std::set<unsigned> vertices;
        IDs expected;
    };
    // Grid vertex (i, j) is 3 + 3 j + i here, after the three of the fan. The last case holds the
    // fan and the two lower grid rows, vertices 0 to 8. It encloses triangles 0 to 4, while 5 to 8
    // each need a vertex from the top row, 9 to 11.
    const std::vector<Case> vCases = {
        {{0, 1, 2}, {0}},
        {{0, 1}, {}},
        {{}, {}},
        // Cell (0, 0) of the grid: its four vertices enclose both its triangles.
        {{3, 4, 6, 7}, {1, 2}},
        // With vertex 8 (grid (2, 1)) triangle 4 (4, 8, 7) joins; triangle 3
        // (4, 5, 8) still misses vertex 5.
        {{3, 4, 6, 7, 8}, {1, 2, 4}},
        {{3, 4, 5, 6, 7, 8, 0, 1, 2}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : vCases) {
        IDs vOut = {99};
        // An enclosed triangle can be reached from each of its three vertices but must be appended
        // once, behind the old content.
        MeshIndexUtil::VerticesToEnclosedTriangles(mesh, c.vertices, vOut);
        IDs vExpected = {99};
        vExpected.insert(vExpected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(vExpected, vOut) << "set of " << c.vertices.size() << " vertices";
    }
}

TEST_F(MeshIndexUtilGrid, GetAllListsLiveIdsAscendingThroughTheFilter)
{
    const IDs vTris = indextest::LiveTriangles(m_mesh);
    const IDs vVerts = indextest::LiveVertices(m_mesh);
    // The full grid has 24 triangles and 20 vertices; the fixture removed two triangles and, with
    // them, one vertex.
    ASSERT_EQ(22u, vTris.size());
    ASSERT_EQ(19u, vVerts.size());

    IDs vOut = {1000};
    MeshIndexUtil::GetAllTriangles(m_mesh, vOut);
    IDs vExpected = {1000};
    vExpected.insert(vExpected.end(), vTris.begin(), vTris.end());
    EXPECT_EQ(vExpected, vOut);

    LambdaFilter below10([](unsigned n) { return n < 10; });
    std::set<unsigned> out;
    MeshIndexUtil::GetAllTriangles(m_mesh, out, &below10);
    // Id 6 is below 10 but dead, so it is missing; in the vertex list below, id 4 is missing for
    // the same reason.
    EXPECT_EQ((std::set<unsigned>{0, 1, 2, 3, 4, 5, 7, 8, 9}), out);

    vOut.clear();
    MeshIndexUtil::GetAllVertices(m_mesh, vOut);
    EXPECT_EQ(vVerts, vOut);
    out.clear();
    LambdaFilter below6([](unsigned n) { return n < 6; });
    MeshIndexUtil::GetAllVertices(m_mesh, out, &below6);
    EXPECT_EQ((std::set<unsigned>{0, 1, 2, 3, 5}), out);
}

TEST(MeshIndexUtil, FilterInPlaceKeepsAcceptedIdsInOrder)
{
    IDs v = {9, 2, 7, 2, 4, 9, 1};
    LambdaFilter notSeven([](unsigned n) { return n != 7 && n != 1; });
    MeshIndexUtil::FilterInPlace(v, notSeven);
    // Unlike the conversions, this neither sorts nor removes duplicates: both 9s and both 2s stay
    // where they were, and just 7 and 1 drop out.
    EXPECT_EQ((IDs{9, 2, 2, 4, 9}), v);
    LambdaFilter none([](unsigned) { return false; });
    MeshIndexUtil::FilterInPlace(v, none);
    EXPECT_TRUE(v.empty());
}

TEST(MeshIndexUtil, IsOutsideTriangleAcceptsExactlyTrianglesWithoutBackGroup)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 2, 1);
    mesh.SetTriangleSecondaryGroup(1, 5);
    // Group 0 is a real back group, so a triangle that has it is not outside. Code that tested the
    // group for zero to mean "none" would fail here.
    mesh.SetTriangleSecondaryGroup(2, 0);
    mesh.SetTriangleGroup(3, 7);  // the front group does not matter
    xgm::IsOutsideTriangle filter(&mesh);
    EXPECT_TRUE(filter.IsValid(0));
    EXPECT_FALSE(filter.IsValid(1));
    EXPECT_FALSE(filter.IsValid(2));
    EXPECT_TRUE(filter.IsValid(3));
    EXPECT_FALSE(filter.IsValid(Beyond));
}

// ---- Growing ------------------------------------------------------------------------------

// The triangles sharing a vertex with any triangle of the list (the list included).
std::set<unsigned> OracleOneRing(const VFTriangleMesh& mesh, const IDs& vTris)
{
    // Starts from the list itself, stale ids included, because growing keeps what it was given; a
    // stale id merely contributes no neighbours.
    std::set<unsigned> result(vTris.begin(), vTris.end());
    const std::set<unsigned> corners = OracleTriangleVertices(mesh, vTris);
    const std::set<unsigned> around = OracleVertexTriangles(mesh, IDs(corners.begin(), corners.end()));
    result.insert(around.begin(), around.end());
    return result;
}

TEST_F(MeshIndexUtilGrid, ExpandSetByOneRingExpandsOnlyLiveIdsPresentAtTheStart)
{
    std::set<unsigned> triangles = {0, 13};  // 13 is stale
    IDs vAdded = {4242};                     // not cleared
    // Triangles found during the call must not be expanded in their turn, or the region would grow
    // by more than one ring.
    MeshIndexUtil::ExpandByOneRings(m_mesh, triangles, &vAdded);
    const std::set<unsigned> expected = OracleOneRing(m_mesh, IDs{0, 13});
    EXPECT_EQ(expected, triangles);

    // Each new triangle once, in discovery order: around the corners of
    // triangle 0 (0, 1, 6) in corner order.
    IDs vDiscovered = {4242};
    // Both starting ids count as seen, so the list of added triangles holds new ones and not the
    // input.
    std::set<unsigned> seen = {0, 13};
    for (unsigned v : indextest::Corners(m_mesh, 0)) {
        IMesh::VtxNbrIterator it;
        it.vID = v;
        m_mesh.BeginVtxTriangles(it);
        // The iteration needs vID set and BeginVtxTriangles called first, and ends at InvalidID.
        // The expected order is taken from this same walk because the order around a vertex is the
        // mesh's own and need not be ascending.
        for (unsigned t = m_mesh.GetNextVtxTriangle(it); t != IMesh::InvalidID; t = m_mesh.GetNextVtxTriangle(it)) {
            if (seen.insert(t).second) {
                vDiscovered.push_back(t);
            }
        }
    }
    EXPECT_EQ(vDiscovered, vAdded);

    // A second call grows one more ring; the filtered form keeps rejected ids out.
    LambdaFilter odd([](unsigned t) { return t % 2 == 1; });
    std::set<unsigned> filtered = {0};
    MeshIndexUtil::ExpandByOneRings(m_mesh, filtered, &odd);
    // Triangle 0 is even and fails the filter, yet it stays: the filter decides about new
    // triangles, not about the starting region.
    std::set<unsigned> expectedOdd = {0};
    for (unsigned t : OracleOneRing(m_mesh, IDs{0})) {
        if (t % 2 == 1) {
            expectedOdd.insert(t);
        }
    }
    EXPECT_EQ(expectedOdd, filtered);
}

TEST_F(MeshIndexUtilGrid, ExpandVectorByOneRingReplacesItSortedAndUnique)
{
    IDs v = {10, 0, 10};
    IDs vScratch = {1, 2, 3};
    MeshIndexUtil::ExpandByOneRings(m_mesh, v, &vScratch);
    const std::set<unsigned> expected = OracleOneRing(m_mesh, IDs{10, 0});
    EXPECT_EQ(IDs(expected.begin(), expected.end()), v);

    // A filter that rejects everything leaves the input, sorted and de-duplicated.
    LambdaFilter none([](unsigned) { return false; });
    v = {17, 3, 17, 13, 3};
    MeshIndexUtil::ExpandByOneRings(m_mesh, v, &none);
    // Triangle 13 is dead and still stays in the list, so callers that need live ids must filter
    // them themselves.
    EXPECT_EQ((IDs{3, 13, 17}), v);
}

TEST_F(MeshIndexUtilGrid, ExpandVerticesByOneRingAddsAcceptedNeighbours)
{
    // Vertex 0: neighbours 1, 5 and 6 (the cell diagonal); vertex 18: 13, 17, 19, 12.
    IDs v = {18, 0, 0};
    MeshIndexUtil::ExpandVerticesByOneRings(m_mesh, v);
    EXPECT_EQ((IDs{0, 1, 5, 6, 12, 13, 17, 18, 19}), v);

    LambdaFilter odd([](unsigned n) { return n % 2 == 1; });
    v = {18, 0};
    MeshIndexUtil::ExpandVerticesByOneRings(m_mesh, v, &odd);
    // The even neighbours 6 and 12 are refused, while the even starting vertices 0 and 18 stay.
    EXPECT_EQ((IDs{0, 1, 5, 13, 17, 18, 19}), v);
}

// ---- Contraction --------------------------------------------------------------------------

// The triangles of the region that touch a vertex of a side whose edge has
// exactly one triangle outside the region, from the triangle list alone.
std::set<unsigned> OracleContraction(const VFTriangleMesh& mesh, const std::set<unsigned>& region)
{
    std::map<std::pair<unsigned, unsigned>, std::vector<unsigned>> sides;
    for (unsigned t : indextest::LiveTriangles(mesh)) {
        const IDs c = indextest::Corners(mesh, t);
        for (int j = 0; j < 3; ++j) {
            // The ordered pair makes both walking directions of a side one key, so the triangles
            // on it are collected together, three of them on a non-manifold edge.
            sides[meshtest::Ordered(c[j], c[(j + 1) % 3])].push_back(t);
        }
    }
    std::set<unsigned> border;
    for (const auto& side : sides) {
        const bool bTouchesRegion =
            std::any_of(side.second.begin(), side.second.end(), [&](unsigned t) { return region.count(t) != 0; });
        const long nOutside =
            std::count_if(side.second.begin(), side.second.end(), [&](unsigned t) { return region.count(t) == 0; });
        // Both conditions matter. A boundary side of the mesh outside the region also has one
        // outside triangle, but does not touch the region. A region side on the mesh boundary has
        // none outside and is no border. On an edge with three triangles, two inside and one
        // outside make a border; one inside and two outside do not.
        if (bTouchesRegion && nOutside == 1) {
            border.insert(side.first.first);
            border.insert(side.first.second);
        }
    }
    std::set<unsigned> removed;
    for (unsigned t : region) {
        const IDs c = indextest::Corners(mesh, t);
        // One border vertex is enough, so a triangle that meets the border just at a corner goes
        // as well, even if none of its own sides lies on it.
        if (border.count(c[0]) || border.count(c[1]) || border.count(c[2])) {
            removed.insert(t);
        }
    }
    return removed;
}

TEST(MeshIndexUtil, ContractingAWholeMeshRemovesNothing)
{
    VFTriangleMesh closed, open;
    edittest::AddIcosphere(closed, 1);
    meshtest::AddGrid(open, 3, 3);
    // The open grid is the telling case: its outer sides have no triangle beyond them, so they are
    // not a border of the region and nothing is peeled off there.
    for (const VFTriangleMesh* pMesh : {&closed, &open}) {
        const IDs vAll = indextest::LiveTriangles(*pMesh);
        std::set<unsigned> region(vAll.begin(), vAll.end());
        IDs vRemoved = {1, 2, 3};
        MeshIndexUtil::ContractByOneRings(*pMesh, region, &vRemoved);
        EXPECT_EQ(std::set<unsigned>(vAll.begin(), vAll.end()), region);
        EXPECT_TRUE(vRemoved.empty());  // replaced, not appended to
    }
}

TEST(MeshIndexUtil, ContractingASingleInteriorTriangleRemovesIt)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 4, 4);
    // Works out to triangle 10. Its three sides are interior to the grid, so each has exactly one
    // triangle outside the one-triangle region.
    const unsigned t = 2 * (4 * 1 + 1);  // cell (1, 1)
    std::set<unsigned> region = {t};
    IDs vRemoved = {7};
    MeshIndexUtil::ContractByOneRings(mesh, region, &vRemoved);
    EXPECT_TRUE(region.empty());
    EXPECT_EQ(IDs{t}, vRemoved);
}

TEST(MeshIndexUtil, ContractionMatchesBruteForceOnRandomRegions)
{
    VFTriangleMesh mesh;
    meshtest::AddGrid(mesh, 6, 5);
    // A fin: a third triangle on an interior edge makes it non-manifold.
    const unsigned vFin = mesh.AppendVertex(Wm4::Vector3f(2.5f, 2.5f, 1.0f));
    // The two grid vertices are 16 at (2, 2) and 24 at (3, 3), the diagonal of cell (2, 2). That
    // edge already has the cell's two triangles, and the fin becomes the third.
    mesh.AppendTriangle(2 * 7 + 2, 3 * 7 + 3, vFin);
    std::mt19937 random(7);
    const IDs vAll = indextest::LiveTriangles(mesh);
    for (int nTrial = 0; nTrial < 50; ++nTrial) {
        std::set<unsigned> region;
        for (unsigned t : vAll) {
            // Keeps about two thirds of the triangles, which gives ragged regions with holes and
            // still some interior.
            if (random() % 3 != 0) {
                region.insert(t);
            }
        }
        const std::set<unsigned> expectedRemoved = OracleContraction(mesh, region);
        std::set<unsigned> remaining = region;
        IDs vRemoved;
        MeshIndexUtil::ContractByOneRings(mesh, remaining, &vRemoved);
        EXPECT_EQ(expectedRemoved, std::set<unsigned>(vRemoved.begin(), vRemoved.end()));
        // The set comparison above would hide a triangle reported twice; comparing the sizes
        // catches it.
        EXPECT_EQ(expectedRemoved.size(), vRemoved.size());
        for (unsigned t : region) {
            // A triangle of the region must end up either in the removed list or in the remaining
            // set, not in both and not in neither.
            EXPECT_EQ(expectedRemoved.count(t) == 0, remaining.count(t) != 0);
        }
    }
}

// ---- Edge paths ---------------------------------------------------------------------------

TEST_F(MeshIndexUtilGrid, EdgePathsBecomeVertexPathsInWalkingOrder)
{
    struct Case
    {
        const char* pName;
        IDs vVertexPath;  // the path to turn into edges
        bool bClosed;
        IDs expected;
    };
    const std::vector<Case> vCases = {
        {"single edge", {5, 6}, false, {5, 6}},
        {"open path", {0, 1, 2, 3}, false, {0, 1, 2, 3}},
        {"open path against id order", {3, 2, 1, 0}, false, {3, 2, 1, 0}},
        {"bent open path", {10, 5, 6, 11, 16}, false, {10, 5, 6, 11, 16}},
        {"closed triangle loop", {0, 1, 6}, true, {0, 1, 6}},
        {"closed loop against id order", {12, 7, 6, 11}, true, {12, 7, 6, 11}},
    };
    for (const Case& c : vCases) {
        IDs vEdges;
        const size_t n = c.vVertexPath.size();
        // Written as k + 1 < n because n - 1 on an unsigned size would wrap for an empty path.
        for (size_t k = 0; k + 1 < n; ++k) {
            vEdges.push_back(Edge(c.vVertexPath[k], c.vVertexPath[k + 1]));
        }
        if (c.bClosed) {
            vEdges.push_back(Edge(c.vVertexPath[n - 1], c.vVertexPath[0]));
        }
        IDs vOut = {99, 98};
        MeshIndexUtil::EdgePathToVertices(m_mesh, vEdges, vOut);
        // The walking direction has to come from the vertex that neighbouring edges share. For the
        // path 3, 2, 1, 0 the first two edges share 2, so the walk starts at 3 although 2 is the
        // lower id. The output's old content, 99 and 98, must be gone.
        EXPECT_EQ(c.expected, vOut) << c.pName;
        // An open path has one vertex more than edges: 10, 5, 6, 11, 16 is five vertices on four
        // edges. A closed loop has as many vertices as edges, since the start is not repeated at
        // the end.
        EXPECT_EQ(c.bClosed ? vEdges.size() : vEdges.size() + 1, vOut.size()) << c.pName;
    }

    IDs vOut = {1, 2};
    MeshIndexUtil::EdgePathToVertices(m_mesh, IDs(), vOut);
    // An empty path also replaces the output, in contrast to the conversions, which leave old
    // content in place.
    EXPECT_TRUE(vOut.empty());
}

}  // namespace

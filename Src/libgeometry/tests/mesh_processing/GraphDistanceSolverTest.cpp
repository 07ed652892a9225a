// GraphDistanceSolver: exact distances and freezing order on small graphs,
// the limit and target rules, and extension in steps against one solve.

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <set>
#include <vector>

#include "VFTriangleMeshTestUtil.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh_processing/GraphDistanceSolver.h"

namespace {

// A graph given by explicit positions and undirected edges.
class TestGraph : public xgm::INeighbourSource, public xgm::IPositionSource
{
public:
    // Ids are handed out as consecutive indices into both vectors, which therefore grow together.
    // The tests rely on the first node being 0.
    unsigned AddNode(float x, float y = 0.0f, float z = 0.0f)
    {
        m_vPositions.emplace_back(x, y, z);
        m_vNeighbours.emplace_back();
        return static_cast<unsigned>(m_vPositions.size() - 1);
    }
    // The edge goes into both lists, at the end, so the order of Join calls is the order in which
    // neighbours are reported.
    void Join(unsigned a, unsigned b)
    {
        m_vNeighbours[a].push_back(b);
        m_vNeighbours[b].push_back(a);
    }

    void GetNeighbours(unsigned nID, std::vector<unsigned>& v) const override
    {
        // Appends without clearing, so the caller decides whether v starts empty. The mesh graph
        // below behaves the same way.
        v.insert(v.end(), m_vNeighbours[nID].begin(), m_vNeighbours[nID].end());
    }
    // The unnamed pointer parameter is ignored, so nothing is ever written through it.
    void GetPosition(unsigned nID, Wm4::Vector3f& p, Wm4::Vector3f*) const override { p = m_vPositions[nID]; }
    unsigned GetMaxID() const override { return static_cast<unsigned>(m_vPositions.size()); }

private:
    std::vector<Wm4::Vector3f> m_vPositions;
    std::vector<std::vector<unsigned>> m_vNeighbours;
};

// Vertices of a mesh joined along its edges (free ids have no neighbours).
class MeshVertexGraph : public xgm::INeighbourSource, public xgm::IPositionSource
{
public:
    explicit MeshVertexGraph(const xgm::VFTriangleMesh& mesh) : m_mesh(mesh) {}
    void GetNeighbours(unsigned nID, std::vector<unsigned>& v) const override
    {
        // GetMaxID covers the whole id range including gaps, so a free id can be asked for and
        // must not start an edge walk.
        if (!m_mesh.IsVertex(nID)) {
            return;
        }
        xgm::IMesh::VtxNbrIterator it;
        it.vID = nID;
        m_mesh.BeginVtxEdges(it);
        for (unsigned n = m_mesh.GetNextVtxNeighbour(it); n != xgm::IMesh::InvalidID;
             n = m_mesh.GetNextVtxNeighbour(it)) {
            v.push_back(n);
        }
    }
    void GetPosition(unsigned nID, Wm4::Vector3f& p, Wm4::Vector3f*) const override { p = m_mesh.GetVertexRef(nID); }
    unsigned GetMaxID() const override { return m_mesh.GetMaxVertexID(); }

private:
    // Only a reference is held: the mesh has to outlive the graph, and position changes are
    // visible at once.
    const xgm::VFTriangleMesh& m_mesh;
};

// Node i sits at x = i and is joined to i - 1. Each edge has length 1, so the distances are small
// whole numbers that floats hold exactly, and the tests can compare them with ==.
TestGraph Chain(unsigned n)
{
    TestGraph graph;
    for (unsigned i = 0; i < n; ++i) {
        graph.AddNode(float(i));
        if (i > 0) {
            graph.Join(i - 1, i);
        }
    }
    return graph;
}

// One object serves as both sources, converted to a different base for each pointer. The solver
// does not own it, so the graph must stay alive while the solver is used.
template<class Graph>
void Bind(GraphDistanceSolver& solver, const Graph& graph)
{
    solver.m_pNeighbours = &graph;
    solver.m_pPositions = &graph;
}

// Lists frozen nodes by their position in the solver's node array, not by the time they were
// frozen; GetOrder gives the latter.
std::vector<unsigned> FrozenNodes(const GraphDistanceSolver& solver)
{
    std::vector<unsigned> v;
    for (const GraphDistanceSolver::GraphNode& node : solver.m_vNodes) {
        if (node.bFrozen) {
            v.push_back(node.nID);
        }
    }
    return v;
}

TEST(GraphDistanceSolver, UnsetDistanceIsHalfTheLargestFloat)
{
    GraphDistanceSolver solver;
    // Copying the bits avoids an aliasing violation. Halving the largest float, 0x7f7fffff, lowers
    // its exponent by one and keeps the mantissa, which gives 0x7effffff.
    uint32_t nBits;
    std::memcpy(&nBits, &solver.m_fUnsetDistance, 4);
    EXPECT_EQ(nBits, 0x7effffffu);
    EXPECT_FLOAT_EQ(solver.m_fUnsetDistance, 1.7014117e38f);
    EXPECT_EQ(solver.m_fMaxDistance, 0.0f);
    EXPECT_EQ(solver.GetLastDistance(), FLT_MAX);
}

TEST(GraphDistanceSolver, ChainFromOneEnd)
{
    const TestGraph graph = Chain(6);
    GraphDistanceSolver solver;
    Bind(solver, graph);
    // The distance limit is still at its default of 0 here, and the whole chain is solved: 0 means
    // no limit.
    solver.AddSeed(0, 0.0f);
    solver.Compute();
    EXPECT_EQ(solver.GetOrder(), std::vector<unsigned>({0, 1, 2, 3, 4, 5}));
    for (unsigned i = 0; i < 6; ++i) {
        EXPECT_EQ(solver.m_vNodes[i].fDistance, float(i));
        EXPECT_TRUE(solver.m_vNodes[i].bFrozen);
    }
    EXPECT_EQ(solver.GetLastDistance(), 5.0f);
}

TEST(GraphDistanceSolver, SeedsKeepTheirStartDistance)
{
    for (bool bLowFirst : {true, false}) {
        const TestGraph graph = Chain(4);
        GraphDistanceSolver solver;
        Bind(solver, graph);
        if (bLowFirst) {
            // A path from node 1 would reach node 2 at distance 1, but a seed's distance is fixed,
            // so node 2 keeps 5 and passes 5 + 1 = 6 on to node 3. Freezing by distance gives 1
            // (0), 0 (1), 2 (5), 3 (6), whichever seed is added first.
            solver.AddSeed(1, 0.0f);
            solver.AddSeed(2, 5.0f);
        } else {
            solver.AddSeed(2, 5.0f);
            solver.AddSeed(1, 0.0f);
        }
        solver.Compute();
        EXPECT_EQ(solver.m_vNodes[2].fDistance, 5.0f) << bLowFirst;
        EXPECT_EQ(solver.m_vNodes[3].fDistance, 6.0f) << bLowFirst;  // through the seed, not around it
        EXPECT_EQ(solver.m_vNodes[0].fDistance, 1.0f);
        EXPECT_EQ(solver.GetOrder(), std::vector<unsigned>({1, 0, 2, 3}));
    }
}

TEST(GraphDistanceSolver, LimitThenExtend)
{
    const TestGraph graph = Chain(8);
    GraphDistanceSolver solver;
    Bind(solver, graph);
    solver.m_fMaxDistance = 2.5f;
    solver.AddSeed(0, 0.0f);
    solver.Compute();
    EXPECT_EQ(FrozenNodes(solver), std::vector<unsigned>({0, 1, 2}));
    EXPECT_EQ(solver.m_vNodes[3].fDistance, 3.0f);  // reached, queued, not final
    EXPECT_FALSE(solver.m_vNodes[3].bFrozen);
    EXPECT_EQ(solver.GetLastDistance(), 2.0f);

    // The 99 shows that ExtendTo appends only the newly frozen nodes. With the limit at 4.5 these
    // are nodes 3 and 4.
    std::vector<unsigned> vNew = {99};
    solver.ExtendTo(4.5f, &vNew);
    EXPECT_EQ(vNew, std::vector<unsigned>({99, 3, 4}));
    EXPECT_EQ(solver.GetActiveMaxDistance(), 4.5f);

    // Not beyond the limit in force: nothing happens.
    vNew.clear();
    solver.ExtendTo(4.5f, &vNew);
    solver.ExtendTo(3.0f, &vNew);
    EXPECT_TRUE(vNew.empty());
    EXPECT_EQ(solver.GetActiveMaxDistance(), 4.5f);
    // The refused call still stores the requested 3.0 in m_fMaxDistance; the limit in force is
    // kept apart and stays at 4.5.
    EXPECT_EQ(solver.m_fMaxDistance, 3.0f);

    // An extension that crosses no node freezes nothing.
    solver.ExtendTo(4.9f, &vNew);
    EXPECT_TRUE(vNew.empty());
    solver.ExtendTo(100.0f, &vNew);
    EXPECT_EQ(vNew, std::vector<unsigned>({5, 6, 7}));
}

TEST(GraphDistanceSolver, AllowedSetBlocksThePath)
{
    const TestGraph graph = Chain(6);
    GraphDistanceSolver solver;
    Bind(solver, graph);
    // Node 2 is left out, which cuts the chain. Nodes 3 to 5 are allowed but can only be reached
    // through it, so they keep the unset distance.
    solver.m_AllowedNodes = {0, 1, 3, 4, 5};
    solver.AddSeed(0, 0.0f);
    solver.Compute();
    EXPECT_EQ(solver.GetOrder(), std::vector<unsigned>({0, 1}));
    for (unsigned i : {3u, 4u, 5u}) {
        EXPECT_EQ(solver.m_vNodes[i].fDistance, solver.m_fUnsetDistance);
        EXPECT_FALSE(solver.m_vNodes[i].bFrozen);
    }
}

TEST(GraphDistanceSolver, EqualDistancesFreezeLowerIdFirst)
{
    TestGraph graph;
    const unsigned c = graph.AddNode(0.0f);
    const unsigned a = graph.AddNode(0.0f, 1.0f);
    const unsigned b = graph.AddNode(0.0f, -1.0f);
    const unsigned d = graph.AddNode(1.0f);
    // All three neighbours lie at distance 1. The neighbour lists name d, b, a, while the ids are
    // a = 1, b = 2 and d = 3; the freezing order has to follow the ids.
    graph.Join(c, d);  // listed first, yet frozen last among the three
    graph.Join(c, b);
    graph.Join(c, a);
    GraphDistanceSolver solver;
    Bind(solver, graph);
    solver.AddSeed(c, 0.0f);
    solver.Compute();
    EXPECT_EQ(solver.GetOrder(), std::vector<unsigned>({c, a, b, d}));
}

TEST(GraphDistanceSolver, TargetsWithoutLimitRunUntilReached)
{
    const TestGraph graph = Chain(10);
    GraphDistanceSolver solver;
    Bind(solver, graph);
    // Reaching the first target is not enough: the solve goes on past node 4 and ends when node 7,
    // the last one, is frozen.
    solver.m_TargetNodes = {4, 7};
    solver.AddSeed(0, 0.0f);
    solver.Compute();
    EXPECT_EQ(solver.GetOrder().back(), 7u);
    EXPECT_TRUE(solver.m_vNodes[7].bFrozen);
    EXPECT_EQ(solver.m_vNodes[7].fDistance, 7.0f);
    EXPECT_FALSE(solver.m_vNodes[8].bFrozen);
    // The last target stays queued, unrelaxed: its neighbour was not reached.
    EXPECT_EQ(solver.m_vNodes[8].fDistance, solver.m_fUnsetDistance);
}

TEST(GraphDistanceSolver, LimitStopsBeforeTargets)
{
    const TestGraph graph = Chain(10);
    GraphDistanceSolver solver;
    Bind(solver, graph);
    solver.m_TargetNodes = {8};
    // Target 8 lies beyond the limit, and the limit wins: nodes 0 to 3 freeze and the target stays
    // open.
    solver.m_fMaxDistance = 3.5f;
    solver.AddSeed(0, 0.0f);
    solver.Compute();
    EXPECT_EQ(FrozenNodes(solver), std::vector<unsigned>({0, 1, 2, 3}));
}

TEST(GraphDistanceSolver, NoSeedLeavesEverythingUnset)
{
    const TestGraph graph = Chain(3);
    GraphDistanceSolver solver;
    Bind(solver, graph);
    // The 42 is a marker. A solve without seeds has to leave the order list alone, so the marker
    // must survive.
    solver.m_vOrder = {42};
    solver.Compute();
    EXPECT_EQ(solver.GetOrder(), std::vector<unsigned>({42}));
    for (const GraphDistanceSolver::GraphNode& node : solver.m_vNodes) {
        EXPECT_EQ(node.fDistance, solver.m_fUnsetDistance);
        EXPECT_FALSE(node.bFrozen);
    }
}

TEST(GraphDistanceSolver, SeedsBeyondTheGraphAreIgnored)
{
    const TestGraph graph = Chain(3);
    GraphDistanceSolver solver;
    Bind(solver, graph);
    // Id 7 is outside the three nodes and is dropped, while 2 from the same list is kept. The seed
    // with a NaN distance is dropped as well, so node 0 is reached from node 2 over node 1 and
    // freezes last.
    solver.AddSeeds(std::vector<unsigned>{7, 2}, 0.0f);
    solver.AddSeed(0, std::nanf(""));
    solver.Compute();
    EXPECT_EQ(solver.GetOrder(), std::vector<unsigned>({2, 1, 0}));
}

TEST(GraphDistanceSolver, SetMaxDistanceKeepsNonPositiveValues)
{
    GraphDistanceSolver solver;
    solver.SetMaxDistance(2.0f);
    solver.SetMaxDistance(0.0f);
    solver.SetMaxDistance(-1.0f);
    EXPECT_EQ(solver.m_fMaxDistance, 2.0f);
    // A set is iterated in ascending order, so the seeds arrive as 1, 3, 5 however the set was
    // written.
    solver.AddSeeds(std::set<unsigned>{5, 1, 3}, 0.5f);
    ASSERT_EQ(solver.m_vSeeds.size(), 3u);
    EXPECT_EQ(solver.m_vSeeds[0].first, 1u);
    EXPECT_EQ(solver.m_vSeeds[2].first, 5u);
}

// Reference: relax every edge until nothing changes (Bellman-Ford), with the
// solver's own single-precision edge lengths.
std::vector<float> ReferenceDistances(const xgm::VFTriangleMesh& mesh, const MeshVertexGraph& graph,
                                      const std::vector<std::pair<unsigned, float>>& seeds, float fUnset)
{
    // Unreached vertices hold fUnset, the solver's own marker, so the results can be compared
    // without translating them.
    std::vector<float> d(mesh.GetMaxVertexID(), fUnset);
    std::vector<bool> bSeed(d.size(), false);
    for (const auto& seed : seeds) {
        d[seed.first] = seed.second;
        bSeed[seed.first] = true;
    }
    for (bool bChanged = true; bChanged;) {
        bChanged = false;
        for (unsigned u = 0; u < d.size(); ++u) {
            if (d[u] == fUnset) {
                continue;
            }
            std::vector<unsigned> vNbrs;
            graph.GetNeighbours(u, vNbrs);
            for (unsigned v : vNbrs) {
                const Wm4::Vector3f pu = mesh.GetVertexRef(u);
                const Wm4::Vector3f pv = mesh.GetVertexRef(v);
                // This has to repeat the solver's arithmetic step by step: squares summed in
                // float, the root taken in double, then rounded to float and added. A different
                // rounding would break the exact comparison in the test below.
                const float dx = pv[0] - pu[0], dy = pv[1] - pu[1], dz = pv[2] - pu[2];
                const float c = static_cast<float>(std::sqrt(double(dx * dx + dy * dy + dz * dz))) + d[u];
                // Seeds are never lowered, which matches the solver's rule that a seed keeps its
                // start distance. Other values only fall, so the outer loop ends.
                if (!bSeed[v] && c < d[v]) {
                    d[v] = c;
                    bChanged = true;
                }
            }
        }
    }
    return d;
}

TEST(GraphDistanceSolver, ExtendingInStepsMatchesOneSolve)
{
    // The fixed seed repeats the same meshes and limits on each run, so a failing trial number can
    // be reproduced.
    std::mt19937 rng(20240611);
    std::uniform_real_distribution<float> jitter(-0.3f, 0.3f);
    for (int nTrial = 0; nTrial < 12; ++nTrial) {
        xgm::VFTriangleMesh mesh;
        meshtest::AddGrid(mesh, 9, 7);
        for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
            Wm4::Vector3f& p = mesh.GetVertexRef(vID);
            p = Wm4::Vector3f(p[0] + jitter(rng), p[1] + jitter(rng), jitter(rng));
        }
        for (int k = 0; k < 15; ++k) {
            mesh.RemoveTriangle(rng() % mesh.GetMaxTriangleID());
        }
        // Trials 0, 3, 6 and 9 replace the jittered positions. A grid of 9 x 7 cells has 10
        // vertices per row, so id 23 goes to (3, 2). Many distances then tie and the lower-id rule
        // decides the order.
        if (nTrial % 3 == 0) {
            // Exact ties: integer positions on an axis-aligned grid.
            for (unsigned vID = 0; vID < mesh.GetMaxVertexID(); ++vID) {
                Wm4::Vector3f& p = mesh.GetVertexRef(vID);
                p = Wm4::Vector3f(float(vID % 10), float(vID / 10), 0.0f);
            }
        }
        std::vector<unsigned> vLive(mesh.VerticesBegin(), mesh.VerticesEnd());
        const MeshVertexGraph graph(mesh);
        std::vector<std::pair<unsigned, float>> seeds;
        // One to three seeds, with start distances 0, 0.7 and 1.4, taken from live vertices only.
        for (int s = 0; s < 1 + nTrial % 3; ++s) {
            seeds.emplace_back(vLive[rng() % vLive.size()], float(s) * 0.7f);
        }
        const float fFinal = 2.0f + float(rng() % 60) * 0.1f;

        GraphDistanceSolver once;
        Bind(once, graph);
        once.m_fMaxDistance = fFinal;
        once.m_vSeeds = seeds;
        once.Compute();

        GraphDistanceSolver steps;
        Bind(steps, graph);
        // The first limit is between 0.3 and 1.2 and the final one is at least 2, so at least one
        // extension always follows.
        steps.SetMaxDistance(0.3f + float(rng() % 10) * 0.1f);
        steps.m_vSeeds = seeds;
        steps.Compute();
        // Starts with the order of the first solve; the extensions append to it. The result equals
        // the full order only if each node is reported once and in sequence.
        std::vector<unsigned> vReported(steps.GetOrder());
        for (float f = steps.m_fMaxDistance; f < fFinal;) {
            // Steps vary from 0.05 to 1.95, so some cross no vertex and some cross many. The min
            // makes the last step end exactly on fFinal, the limit of the single solve.
            f = std::min(fFinal, f + 0.05f + float(rng() % 20) * 0.1f);
            steps.ExtendTo(f, &vReported);
        }
        ASSERT_EQ(steps.GetOrder(), once.GetOrder()) << "trial " << nTrial;
        EXPECT_EQ(vReported, once.GetOrder());
        ASSERT_EQ(steps.m_vNodes.size(), once.m_vNodes.size());
        for (size_t i = 0; i < once.m_vNodes.size(); ++i) {
            EXPECT_EQ(steps.m_vNodes[i].bFrozen, once.m_vNodes[i].bFrozen) << i;
            // Distances of open nodes are provisional, so only frozen ones are compared.
            if (once.m_vNodes[i].bFrozen) {
                EXPECT_EQ(steps.m_vNodes[i].fDistance, once.m_vNodes[i].fDistance) << i;
            }
        }

        // The frozen distances are the shortest paths, and the order is by
        // distance, then id; nothing within the limit is left unfrozen.
        GraphDistanceSolver full;
        Bind(full, graph);
        full.m_vSeeds = seeds;
        full.Compute();
        const std::vector<float> vRef = ReferenceDistances(mesh, graph, seeds, full.m_fUnsetDistance);
        for (unsigned vID = 0; vID < vRef.size(); ++vID) {
            EXPECT_EQ(full.m_vNodes[vID].fDistance, vRef[vID]) << vID;
            // The limit is inclusive: a vertex at exactly fFinal has to be frozen. Unreached
            // vertices hold a huge value and stay open.
            EXPECT_EQ(once.m_vNodes[vID].bFrozen, vRef[vID] <= fFinal) << vID;
        }
        const std::vector<unsigned>& vOrder = once.GetOrder();
        for (size_t k = 1; k < vOrder.size(); ++k) {
            const float a = once.m_vNodes[vOrder[k - 1]].fDistance;
            const float b = once.m_vNodes[vOrder[k]].fDistance;
            EXPECT_TRUE(a < b || (a == b && vOrder[k - 1] < vOrder[k])) << k;
        }
    }
}

}  // namespace

// The face variational move on a transition zone of about 20k vertices (a
// bumpy grid whose centre patch is moved, the zone reaching the whole grid):
//
//   First   the first edit after the regions are made: classification,
//           solver binding and factorisation (ARAP: the set-up solve), solve
//   Drag    each later edit of one drag: new targets, the kept factor
//
// for the Laplacian (type 0), as-rigid-as-possible (type 1, rotations fitted
// on 8 threads) and smooth (type 2) transitions, beside Eigen's SimplicialLDLT
// factorising and solving the same cotangent system as the Laplacian
// transition (L D L + W, with the same constraints), and solving it alone with
// the factor kept.
//
// FENNIC_VARMOVE_BENCH_SIDE sets the grid side in cells (default 141, 20164
// vertices).
//
// WholeTorus   the Laplacian transition's first edit with every face of a
//              closed bumpy 200k-triangle torus selected (every vertex is
//              constrained; FENNIC_VARMOVE_BENCH_TORUS_TRIANGLES), one run

#include <benchmark/benchmark.h>

#include <Eigen/Core>
#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <vector>

#include "BenchEnv.h"
#include "Core/ToolManParallelJobManager2.h"
#include "Operators/MeshFacesVariationalMove.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/LaplacianDeformer.h"

namespace {

// Scene reads this twice, once for the grid and once for the patch, and both must get the same n
// because the patch's triangle ids are computed from it.
unsigned Side()
{
    return static_cast<unsigned>(benchenv::EnvSize("FENNIC_VARMOVE_BENCH_SIDE", 141));
}

// Vertices go in row by row, so on an empty mesh vertex (i, j) has id j * (n + 1) + i, and cell
// (i, j) owns triangles 2 * (j * n + i) and the one after it. CentrePatch computes ids from that
// order, so changing either loop or the two triangles per cell means changing it as well.
void MakeGrid(xgm::VFTriangleMesh& mesh, unsigned n)
{
    const float fScale = 1.0f / static_cast<float>(n);
    for (unsigned j = 0; j <= n; ++j) {
        for (unsigned i = 0; i <= n; ++i) {
            const float x = i * fScale, y = j * fScale;
            mesh.AppendVertex(Wm4::Vector3f(x, y, 0.02f * std::sin(25.0f * x) * std::cos(19.0f * y)));
        }
    }
    for (unsigned j = 0; j < n; ++j) {
        for (unsigned i = 0; i < n; ++i) {
            // With n = 141, cell (0, 1) has corners a = 142, b = 143, c = 284, d = 285. Both
            // triangles share the diagonal a-d and wind the same way, so the grid is consistently
            // oriented.
            const unsigned a = j * (n + 1) + i, b = a + 1, c = a + n + 1, d = c + 1;
            mesh.AppendTriangle(a, b, d);
            mesh.AppendTriangle(a, d, c);
        }
    }
}

// The centre tenth of the grid's cells.
std::set<unsigned> CentrePatch(unsigned n)
{
    std::set<unsigned> sel;
    // Both ends are included and the divisions are integer: n = 141 gives 70 - 7 = 63 to 70 + 7 =
    // 77, which is 15 cells a side and 450 triangles. Below 20 cells n / 20 is 0 and the patch is
    // one cell.
    const unsigned i0 = n / 2 - n / 20, i1 = n / 2 + n / 20;
    for (unsigned j = i0; j <= i1; ++j) {
        for (unsigned i = i0; i <= i1; ++i) {
            sel.insert(2 * (j * n + i));
            sel.insert(2 * (j * n + i) + 1);
        }
    }
    return sel;
}

// Operators from Start are given plain pointers to the surface and the job manager in here, so a
// scene has to outlive them.
struct Scene
{
    xgm::GSurface surface;
    std::set<unsigned> selection;
    fc::ToolManParallelJobManager2 jobs{8};

    Scene()
    {
        MakeGrid(*surface.GetMesh(), Side());
        selection = CentrePatch(Side());
    }

    // The operator with its regions made, its first edit not yet computed.
    std::unique_ptr<xgm::MeshFacesVariationalMove> Start(int nType)
    {
        auto pOp = std::make_unique<xgm::MeshFacesVariationalMove>();
        pOp->SetParallelJobManager(&jobs);
        pOp->Initialize(&surface);
        pOp->SetEditTriangles(selection);
        pOp->InitializeParameters();
        pOp->SetFalloffDistance(xgm::MeshFacesVariationalMove::MaxFalloffDistance);
        pOp->SetTransitionType(nType);
        // The zone reaches the grid's open border, which holds it.
        pOp->SetHoldBoundary(true);
        // The same selection is given again now that the falloff, type and hold settings are in,
        // so this call runs with those values in place. Keep it after them.
        pOp->SetEditTriangles(selection);
        // Nothing is computed here: the caller's first Validate does that, inside the timing in
        // FirstEdit and ahead of it in DragUpdate and EigenSystem.
        pOp->SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 0.1f));
        return pOp;
    }
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Each iteration takes a fresh operator, since one that had already validated would keep its
// factor and measure a drag step instead.
void FirstEdit(benchmark::State& state, int nType)
{
    Scene& scene = TheScene();
    size_t nVertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<xgm::MeshFacesVariationalMove> pOp = scene.Start(nType);
        state.ResumeTiming();
        pOp->Validate(false);
        benchmark::DoNotOptimize(pOp->GetEditedROIs()[0].EditMesh.GetVertexRef(0));
        state.PauseTiming();
        nVertices = pOp->GetEditedROIs()[0].EditMesh.GetVertexCount();
        // The operator is destroyed while the clock is stopped, so freeing its solver is not
        // counted. The clock has to run again before the iteration ends, because the benchmark
        // loop stops it itself after the last one.
        pOp.reset();
        state.ResumeTiming();
    }
    state.counters["vertices"] = static_cast<double>(nVertices);
}

void DragUpdate(benchmark::State& state, int nType)
{
    Scene& scene = TheScene();
    std::unique_ptr<xgm::MeshFacesVariationalMove> pOp = scene.Start(nType);
    // This untimed first edit pays for the set-up and factorisation, leaving only later edits in
    // the loop.
    pOp->Validate(false);
    int k = 0;
    for (auto _ : state) {
        ++k;
        // The target differs from the previous one on every pass, so no edit repeats the last. k =
        // 1 gives (0.001, 0, 0.102), k = 49 gives (0.049, 0, 0.198), and k = 50 returns to the
        // start (0, 0, 0.1).
        pOp->SetTranslation(Wm4::Vector3f(0.001f * (k % 50), 0.0f, 0.1f + 0.002f * (k % 50)));
        pOp->Validate(false);
        benchmark::DoNotOptimize(pOp->GetEditedROIs()[0].EditMesh.GetVertexRef(0));
    }
    state.counters["vertices"] = static_cast<double>(pOp->GetEditedROIs()[0].EditMesh.GetVertexCount());
    state.counters["solver_sets"] = static_cast<double>(pOp->GetDeformerSetCount());
}

// The tool-sequence fuzzer's bumpy torus, every face selected.
struct WholeTorusScene
{
    xgm::GSurface surface;
    std::set<unsigned> selection;
    fc::ToolManParallelJobManager2 jobs{8};

    WholeTorusScene()
    {
        const size_t nTriangles = benchenv::EnvSize("FENNIC_VARMOVE_BENCH_TORUS_TRIANGLES", 200000);
        // m counts vertices around the tube and n around the ring, about 2.5 times as many. 200000
        // triangles give m = 200 and n = 500, exactly 2 * 500 * 200. Other sizes round: 100000
        // gives 141 and 354, so 99828 triangles. The floor of 8 keeps tiny requests a proper
        // torus.
        const int m = std::max(8, static_cast<int>(std::lround(std::sqrt(nTriangles / 5.0))));
        const int n = std::max(8, static_cast<int>(nTriangles / (2 * static_cast<size_t>(m))));
        xgm::VFTriangleMesh& mesh = *surface.GetMesh();
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < m; ++j) {
                const double a = 2 * M_PI * i / n, b = 2 * M_PI * j / m;
                // The tube radius stays between 0.33 and 0.37, well under the ring radius of 1, so
                // the bumps never close the hole.
                const double r = 0.35 + 0.02 * std::sin(7 * a) * std::cos(5 * b);
                mesh.AppendVertex(Wm4::Vector3f(static_cast<float>((1 + r * std::cos(b)) * std::cos(a)),
                                                static_cast<float>((1 + r * std::cos(b)) * std::sin(a)),
                                                static_cast<float>(r * std::sin(b))));
            }
        }
        // Wrapping both indices joins the last row and column to the first, which leaves no
        // border: with n = 500 and m = 200, at(499, 200) is 99800, the first vertex of the last
        // row.
        auto at = [&](int i, int j) { return static_cast<unsigned>((i % n) * m + (j % m)); };
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < m; ++j) {
                mesh.AppendTriangle(at(i, j), at(i + 1, j), at(i + 1, j + 1));
                mesh.AppendTriangle(at(i, j), at(i + 1, j + 1), at(i, j + 1));
            }
        }
        for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
            // The end hint makes each insertion cheap when ids come in ascending order; the set is
            // the same in any order.
            selection.insert(selection.end(), *it);
        }
    }
};

void BM_Laplacian_FirstWholeTorus(benchmark::State& state)
{
    // Built on the first run of this benchmark and before its loop, so a filtered run that leaves
    // it out never makes the torus.
    static WholeTorusScene scene;
    size_t nVertices = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto pOp = std::make_unique<xgm::MeshFacesVariationalMove>();
        pOp->SetParallelJobManager(&scene.jobs);
        pOp->Initialize(&scene.surface);
        pOp->SetEditTriangles(scene.selection);
        pOp->InitializeParameters();
        pOp->SetTransitionType(0);
        pOp->SetTranslation(Wm4::Vector3f(0.0f, 0.0f, 0.1f));
        state.ResumeTiming();
        pOp->Validate(false);
        state.PauseTiming();
        // An edit that yields no region reports 0 vertices instead of indexing an empty list.
        nVertices = pOp->GetEditedROIs().empty() ? 0 : pOp->GetEditedROIs()[0].EditMesh.GetVertexCount();
        pOp.reset();
        state.ResumeTiming();
    }
    state.counters["vertices"] = static_cast<double>(nVertices);
}

void BM_Laplacian_First(benchmark::State& state) { FirstEdit(state, 0); }
void BM_Laplacian_Drag(benchmark::State& state) { DragUpdate(state, 0); }
void BM_ARAP_First_8Threads(benchmark::State& state) { FirstEdit(state, 1); }
void BM_ARAP_Drag_8Threads(benchmark::State& state) { DragUpdate(state, 1); }
void BM_Smooth_First(benchmark::State& state) { FirstEdit(state, 2); }
void BM_Smooth_Drag(benchmark::State& state) { DragUpdate(state, 2); }

// The Laplacian transition's system, assembled from the same records and
// constraints: (L D L + W) X = L O + W T.
struct EigenSystem
{
    // A is n by n over the deformer's vertices; B has one row per vertex and a column each for x,
    // y and z.
    Eigen::SparseMatrix<double> A;
    Eigen::MatrixXd B;

    EigenSystem()
    {
        Scene& scene = TheScene();
        std::unique_ptr<xgm::MeshFacesVariationalMove> pOp = scene.Start(0);
        // The records and constraints are read only after this edit. They belong to the operator,
        // which dies with the constructor, so A and B must hold their own values.
        pOp->Validate(false);
        const auto& troi = pOp->GetTransformROIs()[0];
        const xgm::LaplacianDeformer& deformer = troi.pDeformers->Laplacian;
        const std::vector<xgm::LaplacianDeformer::VertexInfo>& info = deformer.GetVertexInfo();
        const int n = static_cast<int>(info.size());
        std::vector<Eigen::Triplet<double>> triplets;
        Eigen::VectorXd D(n);
        Eigen::MatrixXd O(n, 3);
        for (int i = 0; i < n; ++i) {
            double dSum = 0.0;
            for (size_t k = 0; k < info[i].vNeighbours.size(); ++k) {
                triplets.emplace_back(i, static_cast<int>(info[i].vNeighbours[k]), info[i].vWeights[k]);
                dSum += info[i].vWeights[k];
            }
            // Each row of L sums to zero: weights 1, 2 and 3 put -6 on the diagonal. L therefore
            // sends a constant shift to zero, and without the constraint weights in W the system
            // would have no unique solution.
            triplets.emplace_back(i, i, -dSum);
            D[i] = 1.0 / info[i].fArea;
            O.row(i) << info[i].vOffset.X(), info[i].vOffset.Y(), info[i].vOffset.Z();
        }
        Eigen::SparseMatrix<double> L(n, n);
        L.setFromTriplets(triplets.begin(), triplets.end());
        // Multiplying by the diagonal on the right scales column j by D[j], so the next product is
        // L D L. It is symmetric when the weights are, which matters because SimplicialLDLT reads
        // only one triangle of A.
        const Eigen::SparseMatrix<double> LD = L * D.asDiagonal();
        A = LD * L;
        B = L * O;
        std::vector<Eigen::Triplet<double>> diagonal;
        for (const xgm::PositionConstraint& c : deformer.GetConstraints()) {
            // Weights enter squared, as in least squares: a weight of 10 adds 100 to the diagonal
            // and 100 times the target to B. Several constraints on one vertex add up on both
            // sides, since setFromTriplets sums duplicates, and pull towards their weighted mean.
            const double w2 = static_cast<double>(c.fWeight) * c.fWeight;
            diagonal.emplace_back(c.nVertex, c.nVertex, w2);
            B.row(c.nVertex) += w2 * Eigen::RowVector3d(c.vTarget.X(), c.vTarget.Y(), c.vTarget.Z());
        }
        Eigen::SparseMatrix<double> W(n, n);
        W.setFromTriplets(diagonal.begin(), diagonal.end());
        A += W;
    }
};

EigenSystem& TheSystem()
{
    static EigenSystem system;
    return system;
}

// The constructor orders, analyses and factorises A on each pass, then one solve handles the three
// coordinate columns together.
void BM_EigenLDLT_FactorAndSolve(benchmark::State& state)
{
    EigenSystem& s = TheSystem();
    for (auto _ : state) {
        Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(s.A);
        Eigen::MatrixXd X = ldlt.solve(s.B);
        benchmark::DoNotOptimize(X.data());
    }
    state.counters["vertices"] = static_cast<double>(s.A.rows());
}

// The factor is made before the loop, so only the triangular solves and the allocation of X are
// timed.
void BM_EigenLDLT_SolveOnly(benchmark::State& state)
{
    EigenSystem& s = TheSystem();
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> ldlt(s.A);
    for (auto _ : state) {
        Eigen::MatrixXd X = ldlt.solve(s.B);
        benchmark::DoNotOptimize(X.data());
    }
    state.counters["vertices"] = static_cast<double>(s.A.rows());
}

}  // namespace

// Wall time is what counts here: the default CPU time covers the benchmark's own thread and would
// miss work done on the job manager's threads.
BENCHMARK(BM_Laplacian_First)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Laplacian_Drag)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ARAP_First_8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ARAP_Drag_8Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Smooth_First)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Smooth_Drag)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EigenLDLT_FactorAndSolve)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_EigenLDLT_SolveOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Laplacian_FirstWholeTorus)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

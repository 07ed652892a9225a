// The geometry library's sparse Cholesky solver beside Eigen's SimplicialLLT
// and CHOLMOD called directly, on one matrix: the thin-plate (bi-Laplacian)
// system of a 100k-vertex grid, L L + C, with L the uniform graph Laplacian of
// the grid's triangles and C the constraint diagonal of three boundary rings
// (weights 50, 25 and 12.5, squared).
//
//   Factorize    a fresh factorisation of the matrix (ordering included)
//   Refactorize  ours only: new values on the same pattern (the ordering is kept)
//   Solve3       one solve of three right-hand-side columns with a held factor
//
// CHOLMOD runs simplicial (/0) and, when an optimised BLAS is loaded or
// FENNIC_SOLVER_BENCH_SUPERNODAL is set, with its own choice (/1, supernodal
// here), as our solver does with such a BLAS.
// FENNIC_SOLVER_BENCH_SIDE sets the grid side in vertices (default 317).

#include <benchmark/benchmark.h>

#include <cholmod.h>

#include <Eigen/SparseCholesky>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "BenchEnv.h"
#include "solvers/TaucsSymmetricSolver.h"

namespace {

typedef xgm::TaucsSymmetricSolver::SparseMatrix SparseMatrix;
typedef xgm::TaucsSymmetricSolver::DenseMatrix DenseMatrix;

int Side() { return static_cast<int>(benchenv::EnvSize("FENNIC_SOLVER_BENCH_SIDE", 317)); }

SparseMatrix BuildSystem(int nSide)
{
    const int n = nSide * nSide;
    auto id = [nSide](int i, int j) { return j * nSide + i; };
    std::vector<Eigen::Triplet<double>> triplets;
    auto edge = [&triplets](int a, int b) {
        triplets.emplace_back(a, b, 1.0);
        triplets.emplace_back(b, a, 1.0);
        triplets.emplace_back(a, a, -1.0);
        triplets.emplace_back(b, b, -1.0);
    };
    for (int j = 0; j < nSide; ++j) {
        for (int i = 0; i < nSide; ++i) {
            if (i + 1 < nSide) edge(id(i, j), id(i + 1, j));
            if (j + 1 < nSide) edge(id(i, j), id(i, j + 1));
            if (i + 1 < nSide && j + 1 < nSide) edge(id(i, j), id(i + 1, j + 1));
        }
    }
    SparseMatrix L(n, n);
    L.setFromTriplets(triplets.begin(), triplets.end());
    SparseMatrix S = L * L;
    for (int j = 0; j < nSide; ++j) {
        for (int i = 0; i < nSide; ++i) {
            const int nRing = std::min(std::min(i, j), std::min(nSide - 1 - i, nSide - 1 - j));
            if (nRing < 3) {
                const double w = 50.0 / (1 << nRing);
                S.coeffRef(id(i, j), id(i, j)) += w * w;
            }
        }
    }
    S.makeCompressed();
    return S;
}

const SparseMatrix& System()
{
    static const SparseMatrix S = BuildSystem(Side());
    return S;
}

DenseMatrix RightHandSide(int n)
{
    DenseMatrix B(n, 3);
    for (int r = 0; r < n; ++r) {
        B(r, 0) = (r % 17) * 0.1;
        B(r, 1) = (r % 29) * -0.05;
        B(r, 2) = 1.0;
    }
    return B;
}

void SetCounters(benchmark::State& state)
{
    state.counters["vertices"] = static_cast<double>(System().rows());
    state.counters["nonzeros"] = static_cast<double>(System().nonZeros());
}

// ---- ours -------------------------------------------------------------------

void BM_Ours_Factorize(benchmark::State& state)
{
    const SparseMatrix& S = System();
    bool bSupernodal = false;
    for (auto _ : state) {
        xgm::TaucsSymmetricSolver solver;
        solver.SetMatrix(S);
        if (!solver.Factorize()) state.SkipWithError("factorisation failed");
        bSupernodal = solver.IsSupernodal();
    }
    SetCounters(state);
    state.counters["supernodal"] = bSupernodal ? 1 : 0;
}

void BM_Ours_Refactorize(benchmark::State& state)
{
    SparseMatrix S = System();
    xgm::TaucsSymmetricSolver solver;
    solver.SetMatrix(S);
    solver.Factorize();
    double dScale = 1.0;
    for (auto _ : state) {
        dScale = dScale == 1.0 ? 1.5 : 1.0;
        S.diagonal() *= dScale;
        solver.SetMatrix(S);
        if (!solver.Factorize()) state.SkipWithError("factorisation failed");
    }
    SetCounters(state);
}

void BM_Ours_Solve3(benchmark::State& state)
{
    const SparseMatrix& S = System();
    xgm::TaucsSymmetricSolver solver;
    solver.SetMatrix(S);
    solver.Factorize();
    const DenseMatrix B = RightHandSide(static_cast<int>(S.rows()));
    DenseMatrix X(B.rows(), 3);
    for (auto _ : state) {
        if (!solver.Solve(B, X)) state.SkipWithError("solve failed");
        benchmark::DoNotOptimize(X.data());
    }
    SetCounters(state);
}

// ---- Eigen's SimplicialLLT -----------------------------------------------------

void BM_EigenLLT_Factorize(benchmark::State& state)
{
    const SparseMatrix& S = System();
    for (auto _ : state) {
        Eigen::SimplicialLLT<SparseMatrix> llt;
        llt.compute(S);
        if (llt.info() != Eigen::Success) state.SkipWithError("factorisation failed");
    }
    SetCounters(state);
}

void BM_EigenLLT_Solve3(benchmark::State& state)
{
    const SparseMatrix& S = System();
    Eigen::SimplicialLLT<SparseMatrix> llt;
    llt.compute(S);
    const DenseMatrix B = RightHandSide(static_cast<int>(S.rows()));
    DenseMatrix X(B.rows(), 3);
    for (auto _ : state) {
        X = llt.solve(B);
        benchmark::DoNotOptimize(X.data());
    }
    SetCounters(state);
}

// ---- CHOLMOD directly --------------------------------------------------------------
// Simplicial L L^T, or CHOLMOD's own choice (supernodal on this system), with
// its default choice of ordering, so the difference is the wrapper's cost.
// The supernodal factorisation is only as fast as the BLAS: with the
// reference BLAS it is two orders of magnitude slower, so it runs only with an
// optimised BLAS or when FENNIC_SOLVER_BENCH_SUPERNODAL is set (then use a
// small FENNIC_SOLVER_BENCH_SIDE).

struct Cholmod
{
    cholmod_common common;
    SparseMatrix lower;
    cholmod_sparse A;

    explicit Cholmod(bool bSupernodal = false)
    {
        cholmod_start(&common);
        common.final_ll = 1;
        common.supernodal = bSupernodal ? CHOLMOD_AUTO : CHOLMOD_SIMPLICIAL;
        lower = System().triangularView<Eigen::Lower>();
        lower.makeCompressed();
        A = cholmod_sparse();
        A.nrow = A.ncol = static_cast<size_t>(lower.rows());
        A.nzmax = static_cast<size_t>(lower.nonZeros());
        A.p = lower.outerIndexPtr();
        A.i = lower.innerIndexPtr();
        A.x = lower.valuePtr();
        A.stype = -1;
        A.itype = CHOLMOD_INT;
        A.xtype = CHOLMOD_REAL;
        A.dtype = CHOLMOD_DOUBLE;
        A.sorted = 1;
        A.packed = 1;
    }
    ~Cholmod() { cholmod_finish(&common); }
};

void BM_Cholmod_Factorize(benchmark::State& state)
{
    Cholmod c(state.range(0) != 0);
    for (auto _ : state) {
        cholmod_factor* L = cholmod_analyze(&c.A, &c.common);
        cholmod_factorize(&c.A, L, &c.common);
        if (c.common.status != CHOLMOD_OK) state.SkipWithError("factorisation failed");
        cholmod_free_factor(&L, &c.common);
    }
    SetCounters(state);
}

void BM_Cholmod_Solve3(benchmark::State& state)
{
    Cholmod c;
    cholmod_factor* L = cholmod_analyze(&c.A, &c.common);
    cholmod_factorize(&c.A, L, &c.common);
    DenseMatrix B = RightHandSide(static_cast<int>(c.lower.rows()));
    cholmod_dense Bd = cholmod_dense();
    Bd.nrow = static_cast<size_t>(B.rows());
    Bd.ncol = 3;
    Bd.nzmax = Bd.d = Bd.nrow;
    Bd.nzmax *= 3;
    Bd.x = B.data();
    Bd.xtype = CHOLMOD_REAL;
    Bd.dtype = CHOLMOD_DOUBLE;
    for (auto _ : state) {
        cholmod_dense* X = cholmod_solve(CHOLMOD_A, L, &Bd, &c.common);
        benchmark::DoNotOptimize(X);
        cholmod_free_dense(&X, &c.common);
    }
    cholmod_free_factor(&L, &c.common);
    SetCounters(state);
}

}  // namespace

BENCHMARK(BM_Ours_Factorize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenLLT_Factorize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cholmod_Factorize)->Arg(0)->Unit(benchmark::kMillisecond);
static const bool g_bSupernodal = [] {
    if (xgm::TaucsSymmetricSolver::HasOptimizedBlas() || std::getenv("FENNIC_SOLVER_BENCH_SUPERNODAL") != nullptr) {
        benchmark::RegisterBenchmark("BM_Cholmod_Factorize_Supernodal", BM_Cholmod_Factorize)
            ->Arg(1)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();
BENCHMARK(BM_Ours_Refactorize)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ours_Solve3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EigenLLT_Solve3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cholmod_Solve3)->Unit(benchmark::kMillisecond);

#include "solvers/TaucsSymmetricSolver.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>

#include <gtest/gtest.h>

namespace {

using xgm::TaucsSymmetricSolver;
typedef TaucsSymmetricSolver::SparseMatrix SparseMatrix;
typedef TaucsSymmetricSolver::DenseMatrix DenseMatrix;
typedef Eigen::Triplet<double> Triplet;

SparseMatrix FromTriplets(int n, const std::vector<Triplet>& triplets, int nCols = -1)
{
    SparseMatrix A(n, nCols < 0 ? n : nCols);
    A.setFromTriplets(triplets.begin(), triplets.end());
    return A;
}

// A random sparse symmetric positive definite matrix (both triangles stored):
// random symmetric off-diagonal entries, diagonal above the row's absolute sum.
SparseMatrix RandomSPD(int n, int nPerRow, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    std::uniform_int_distribution<int> pick(0, n - 1);
    std::uniform_real_distribution<double> value(-1.0, 1.0);
    std::vector<Triplet> triplets;
    std::vector<double> rowSum(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < nPerRow; ++k) {
            const int j = pick(rng);
            if (j == i) {
                continue;
            }
            const double v = value(rng);
            triplets.emplace_back(i, j, v);
            triplets.emplace_back(j, i, v);
            rowSum[static_cast<size_t>(i)] += std::fabs(v);
            rowSum[static_cast<size_t>(j)] += std::fabs(v);
        }
    }
    for (int i = 0; i < n; ++i) {
        triplets.emplace_back(i, i, rowSum[static_cast<size_t>(i)] + 0.5 + 0.001 * i);
    }
    return FromTriplets(n, triplets);
}

DenseMatrix RandomDense(int nRows, int nCols, unsigned nSeed)
{
    std::mt19937 rng(nSeed);
    std::uniform_real_distribution<double> value(-10.0, 10.0);
    DenseMatrix B(nRows, nCols);
    for (int c = 0; c < nCols; ++c) {
        for (int r = 0; r < nRows; ++r) {
            B(r, c) = value(rng);
        }
    }
    return B;
}

// The graph Laplacian of a path: every row sums to zero, so it is singular.
SparseMatrix PathLaplacian(int n)
{
    std::vector<Triplet> triplets;
    for (int i = 0; i + 1 < n; ++i) {
        triplets.emplace_back(i, i + 1, -0.3);
        triplets.emplace_back(i + 1, i, -0.3);
        triplets.emplace_back(i, i, 0.3);
        triplets.emplace_back(i + 1, i + 1, 0.3);
    }
    return FromTriplets(n, triplets);
}

// The squared graph Laplacian of a side x side grid (a two-ring stencil, as
// the deformers' bi-Laplacians of a surface), plus shift on the diagonal:
// singular for shift 0, positive definite above it.
SparseMatrix GridBiLaplacian(int side, double shift)
{
    const int n = side * side;
    std::vector<Triplet> triplets;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const int i = y * side + x;
            const int neighbours[4][2] = {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}};
            for (const auto& q : neighbours) {
                if (q[0] >= 0 && q[0] < side && q[1] >= 0 && q[1] < side) {
                    triplets.emplace_back(i, q[1] * side + q[0], -1.0);
                    triplets.emplace_back(i, i, 1.0);
                }
            }
        }
    }
    const SparseMatrix L = FromTriplets(n, triplets);
    SparseMatrix A = L * L;
    for (int i = 0; i < n; ++i) {
        A.coeffRef(i, i) += shift;
    }
    A.makeCompressed();
    return A;
}

struct RandomCase
{
    int n;
    int nPerRow;
    int nColumns;
};

class SolverRandomTest : public ::testing::TestWithParam<RandomCase>
{};

TEST_P(SolverRandomTest, SolvesWithSmallResidualAndColumnsMatchSingleSolves)
{
    const RandomCase& c = GetParam();
    const SparseMatrix A = RandomSPD(c.n, c.nPerRow, 17u + static_cast<unsigned>(c.n));
    const DenseMatrix B = RandomDense(c.n, c.nColumns, 5u);
    TaucsSymmetricSolver solver;
    solver.SetMatrix(A);
    DenseMatrix X = DenseMatrix::Zero(c.n, c.nColumns);
    ASSERT_TRUE(solver.Solve(B, X));
    const double dResidual = (A * X - B).norm() / B.norm();
    EXPECT_LT(dResidual, 1e-10);

    for (int k = 0; k < c.nColumns; ++k) {
        TaucsSymmetricSolver::DenseVector x;
        ASSERT_TRUE(solver.Solve(TaucsSymmetricSolver::DenseVector(B.col(k)), x));
        ASSERT_EQ(x.rows(), c.n);
        EXPECT_LT((x - X.col(k)).norm(), 1e-12 * (1.0 + X.col(k).norm())) << "column " << k;
    }
    EXPECT_EQ(solver.GetFactorizationCount(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SolverRandomTest,
                         ::testing::Values(RandomCase{1, 0, 1}, RandomCase{7, 2, 3}, RandomCase{200, 3, 1},
                                           RandomCase{800, 3, 3}, RandomCase{1500, 2, 4}));

// The test log names the BLAS and its kernel: results of an optimised BLAS
// differ in their last bits from one processor to another.
TEST(TaucsSymmetricSolver, NamesTheBlasItRunsOn)
{
    const std::string blas = TaucsSymmetricSolver::DescribeBlas();
    std::printf("blas: %s\n", blas.c_str());
    EXPECT_FALSE(blas.empty());
    EXPECT_EQ(TaucsSymmetricSolver::HasOptimizedBlas(), blas != "reference BLAS");
}

// OpenBLAS's pthread build starts threads of its own as it is loaded, which
// poll for work before they sleep; the solver holds it to the calling thread
// and the library stops that pool as it is loaded. The counts are taken as
// this program's static objects are made: after every library's start-up,
// before any test has solved anything (CHOLMOD's OpenMP threads come with the
// first factor).
size_t ThreadsOfThisProcess()
{
    size_t nThreads = 0;
    if (DIR* pDir = opendir("/proc/self/task")) {
        while (const dirent* pEntry = readdir(pDir)) {
            nThreads += pEntry->d_name[0] != '.' ? 1 : 0;
        }
        closedir(pDir);
    }
    return nThreads;
}

// OpenBLAS's thread count, 1 for another BLAS.
int BlasThreadCount()
{
    using GetThreads = int (*)();
    auto pGet = reinterpret_cast<GetThreads>(dlsym(RTLD_DEFAULT, "openblas_get_num_threads"));
    return pGet != nullptr ? pGet() : 1;
}

// ThreadSanitizer's runtime runs a thread of its own beside the program's.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define XGM_TEST_RUNTIME_THREADS 1
#endif
#endif
#ifndef XGM_TEST_RUNTIME_THREADS
#define XGM_TEST_RUNTIME_THREADS 0
#endif

const size_t g_nThreadsAtStart = ThreadsOfThisProcess() - XGM_TEST_RUNTIME_THREADS;
const int g_nBlasThreadsAtStart = BlasThreadCount();

TEST(TaucsSymmetricSolver, StartsWithoutBlasThreads)
{
    EXPECT_EQ(g_nThreadsAtStart, 1u);
    EXPECT_EQ(g_nBlasThreadsAtStart, 1);
    const SparseMatrix A = RandomSPD(1500, 6, 5u);
    const DenseMatrix B = RandomDense(1500, 3, 6u);
    TaucsSymmetricSolver solver;
    solver.SetMatrix(A);
    DenseMatrix X = DenseMatrix::Zero(1500, 3);
    ASSERT_TRUE(solver.Solve(B, X));
    EXPECT_LT((A * X - B).norm(), 1e-10 * B.norm());
    EXPECT_EQ(BlasThreadCount(), 1);
}

TEST(TaucsSymmetricSolver, ReadsOnlyTheLowerTriangle)
{
    const SparseMatrix A = RandomSPD(300, 4, 3u);
    const SparseMatrix lower = A.triangularView<Eigen::Lower>();
    // The upper triangle is garbage: it must not enter the solve.
    SparseMatrix skewed = lower;
    skewed += SparseMatrix(A.triangularView<Eigen::StrictlyUpper>()) * 7.0;
    const DenseMatrix B = RandomDense(300, 2, 9u);
    TaucsSymmetricSolver full, lowerOnly, garbage;
    full.SetMatrix(A);
    lowerOnly.SetMatrix(lower);
    garbage.SetMatrix(skewed);
    DenseMatrix X1(300, 2), X2(300, 2), X3(300, 2);
    ASSERT_TRUE(full.Solve(B, X1));
    ASSERT_TRUE(lowerOnly.Solve(B, X2));
    ASSERT_TRUE(garbage.Solve(B, X3));
    EXPECT_LT((X1 - X2).norm(), 1e-12 * X1.norm());
    EXPECT_LT((X1 - X3).norm(), 1e-12 * X1.norm());
    EXPECT_EQ(full.GetMatrix().nonZeros(), lower.nonZeros());
}

TEST(TaucsSymmetricSolver, FactorisesOncePerMatrix)
{
    const SparseMatrix A = RandomSPD(500, 4, 11u);
    TaucsSymmetricSolver solver;
    EXPECT_FALSE(solver.IsFactored());
    solver.SetMatrix(A);
    EXPECT_FALSE(solver.IsFactored());
    DenseMatrix X(500, 3);
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(solver.Solve(RandomDense(500, 3, static_cast<unsigned>(k)), X));
    }
    EXPECT_TRUE(solver.IsFactored());
    EXPECT_TRUE(solver.Factorize());
    EXPECT_EQ(solver.GetFactorizationCount(), 1u);

    // New values on the same pattern: one more factorisation, and the new matrix is solved.
    SparseMatrix A2 = A;
    A2.diagonal() *= 2.0;
    solver.SetMatrix(A2);
    EXPECT_FALSE(solver.IsFactored());
    const DenseMatrix B = RandomDense(500, 3, 99u);
    ASSERT_TRUE(solver.Solve(B, X));
    ASSERT_TRUE(solver.Solve(B, X));
    EXPECT_EQ(solver.GetFactorizationCount(), 2u);
    EXPECT_LT((A2 * X - B).norm() / B.norm(), 1e-10);

    // A matrix of another pattern and size.
    const SparseMatrix A3 = RandomSPD(80, 2, 4u);
    solver.SetMatrix(A3);
    DenseMatrix X3(80, 3);
    const DenseMatrix B3 = RandomDense(80, 3, 1u);
    ASSERT_TRUE(solver.Solve(B3, X3));
    EXPECT_EQ(solver.GetFactorizationCount(), 3u);
    EXPECT_LT((A3 * X3 - B3).norm() / B3.norm(), 1e-10);
}

// All columns go through one solve. An optimised BLAS may run the columns of
// a block through different kernels (AVX2 on AMD and Intel differ in the last
// bits), so equal columns agree to the solver's accuracy, not bit for bit.
// Both a small system (simplicial) and a zone-sized one (supernodal where an
// optimised BLAS is loaded) are checked.
TEST(TaucsSymmetricSolver, ThreeEqualColumnsGiveThreeEqualSolutions)
{
    struct Case {
        const char* pName;
        SparseMatrix A;
    };
    const Case cases[] = {
        {"random 400", RandomSPD(400, 3, 21u)},
        {"grid bi-Laplacian 60x60", GridBiLaplacian(60, 1e-3)},
    };
    for (const Case& c : cases) {
        const int n = static_cast<int>(c.A.rows());
        const DenseMatrix b = RandomDense(n, 1, 2u);
        DenseMatrix B(n, 3);
        B << b, b, b;
        TaucsSymmetricSolver solver;
        solver.SetMatrix(c.A);
        DenseMatrix X(n, 3);
        ASSERT_TRUE(solver.Solve(B, X)) << c.pName;
        for (int k = 0; k < 3; ++k) {
            EXPECT_LT((c.A * X.col(k) - b).norm() / b.norm(), 1e-10) << c.pName << ", column " << k;
        }
        const double scale = X.col(0).norm();
        EXPECT_LE((X.col(1) - X.col(0)).norm(), 1e-12 * scale) << c.pName;
        EXPECT_LE((X.col(2) - X.col(0)).norm(), 1e-12 * scale) << c.pName;
    }
}

// A system the size of a deformer's zone: with an optimised BLAS it is
// factorised supernodally, and the solutions are as good as the simplicial
// factor's.
TEST(TaucsSymmetricSolver, AZoneSizedBiLaplacianSolvesWithTheFactorTheBlasAllows)
{
    const SparseMatrix A = GridBiLaplacian(70, 1e-3);
    const int n = static_cast<int>(A.rows());
    const DenseMatrix B = RandomDense(n, 3, 9u);
    TaucsSymmetricSolver solver;
    solver.SetMatrix(A);
    DenseMatrix X(n, 3);
    ASSERT_TRUE(solver.Solve(B, X));
    EXPECT_EQ(solver.IsSupernodal(), TaucsSymmetricSolver::HasOptimizedBlas());
    EXPECT_LT((A * X - B).norm() / B.norm(), 1e-10);
    for (int k = 0; k < 3; ++k) {
        TaucsSymmetricSolver::DenseVector x;
        ASSERT_TRUE(solver.Solve(TaucsSymmetricSolver::DenseVector(B.col(k)), x));
        EXPECT_LT((x - X.col(k)).norm(), 1e-12 * (1.0 + X.col(k).norm())) << "column " << k;
    }
    // New weights on the same pattern: the ordering is kept, the factor made again.
    solver.SetMatrix(GridBiLaplacian(70, 2e-3));
    ASSERT_TRUE(solver.Solve(B, X));
    EXPECT_LT((GridBiLaplacian(70, 2e-3) * X - B).norm() / B.norm(), 1e-10);
    EXPECT_EQ(solver.GetFactorizationCount(), 2u);

    // Barely definite (a weakly held zone): still solved, whichever factor
    // gives the verdict.
    const SparseMatrix weak = GridBiLaplacian(70, 1e-8);
    solver.SetMatrix(weak);
    ASSERT_TRUE(solver.Solve(B, X));
    EXPECT_LT((weak * X - B).norm() / B.norm(), 1e-6);
}

struct BadMatrixCase
{
    const char* pName;
    SparseMatrix A;
};

std::vector<BadMatrixCase> BadMatrices()
{
    std::vector<BadMatrixCase> cases;
    cases.push_back({"exactly singular", FromTriplets(2, {{0, 0, 1.0}, {1, 0, 1.0}, {0, 1, 1.0}, {1, 1, 1.0}})});
    cases.push_back({"indefinite", FromTriplets(3, {{0, 0, 2.0}, {1, 1, -1.0}, {2, 2, 3.0}})});
    cases.push_back({"zero row", FromTriplets(3, {{0, 0, 2.0}, {2, 2, 3.0}})});
    cases.push_back({"singular path Laplacian", PathLaplacian(50)});
    SparseMatrix nan = RandomSPD(20, 2, 1u);
    nan.coeffRef(3, 3) = std::numeric_limits<double>::quiet_NaN();
    cases.push_back({"non-finite entry", nan});
    // Large enough for the supernodal factor where the BLAS allows it.
    cases.push_back({"singular grid bi-Laplacian", GridBiLaplacian(50, 0.0)});
    SparseMatrix indefinite = GridBiLaplacian(50, 1e-3);
    indefinite.coeffRef(1234, 1234) = -50.0;
    cases.push_back({"indefinite grid bi-Laplacian", indefinite});
    return cases;
}

TEST(TaucsSymmetricSolver, BadMatrixFailsEverySolveUntilTheNextSetMatrix)
{
    for (const BadMatrixCase& c : BadMatrices()) {
        SCOPED_TRACE(c.pName);
        const int n = static_cast<int>(c.A.rows());
        TaucsSymmetricSolver solver;
        solver.SetMatrix(c.A);
        EXPECT_FALSE(solver.Factorize());
        EXPECT_FALSE(solver.IsFactored());
        const DenseMatrix B = RandomDense(n, 3, 4u);
        DenseMatrix X = DenseMatrix::Constant(n, 3, 42.0);
        EXPECT_FALSE(solver.Solve(B, X));
        EXPECT_FALSE(solver.Solve(B, X));
        EXPECT_FALSE(solver.Factorize());
        EXPECT_EQ(X, DenseMatrix::Constant(n, 3, 42.0)) << "a failed solve wrote its output";
        TaucsSymmetricSolver::DenseVector x = TaucsSymmetricSolver::DenseVector::Constant(n, 7.0);
        EXPECT_FALSE(solver.Solve(TaucsSymmetricSolver::DenseVector(B.col(0)), x));
        EXPECT_EQ(x, TaucsSymmetricSolver::DenseVector::Constant(n, 7.0));
        EXPECT_EQ(solver.GetFactorizationCount(), 1u) << "the failure is remembered, not retried";

        // The next matrix is solved normally.
        const SparseMatrix good = RandomSPD(n, 2, 8u);
        solver.SetMatrix(good);
        ASSERT_TRUE(solver.Solve(B, X));
        EXPECT_LT((good * X - B).norm() / B.norm(), 1e-10);
    }
}

TEST(TaucsSymmetricSolver, FailedFactorKeepsNoStateIntoTheNextMatrixOfTheSamePattern)
{
    // A Laplacian made indefinite in its middle, then the same pattern made definite.
    SparseMatrix A = PathLaplacian(40);
    A.coeffRef(20, 20) = -5.0;
    TaucsSymmetricSolver solver;
    solver.SetMatrix(A);
    EXPECT_FALSE(solver.Factorize());
    A.coeffRef(20, 20) = 0.6;
    A.diagonal().array() += 1.0;
    solver.SetMatrix(A);
    const DenseMatrix B = RandomDense(40, 3, 6u);
    DenseMatrix X(40, 3);
    ASSERT_TRUE(solver.Solve(B, X));
    EXPECT_LT((A * X - B).norm() / B.norm(), 1e-10);
    EXPECT_EQ(solver.GetFactorizationCount(), 2u);
}

TEST(TaucsSymmetricSolver, ShapeMismatchFailsWithoutWriting)
{
    TaucsSymmetricSolver solver;
    solver.SetMatrix(RandomSPD(10, 2, 2u));
    const struct
    {
        int nBRows, nBCols, nXRows, nXCols;
    } cases[] = {{9, 3, 9, 3}, {10, 3, 10, 2}, {10, 3, 11, 3}, {11, 1, 11, 1}};
    for (const auto& c : cases) {
        DenseMatrix X = DenseMatrix::Constant(c.nXRows, c.nXCols, 3.0);
        EXPECT_FALSE(solver.Solve(RandomDense(c.nBRows, c.nBCols, 1u), X));
        EXPECT_EQ(X, DenseMatrix::Constant(c.nXRows, c.nXCols, 3.0));
    }
    // A matrix that is not square is never factorised.
    TaucsSymmetricSolver rect;
    rect.SetMatrix(FromTriplets(3, {{0, 0, 1.0}, {1, 1, 1.0}, {2, 2, 1.0}}, 4));
    EXPECT_FALSE(rect.Factorize());
}

TEST(TaucsSymmetricSolver, EmptyMatrixSolvesTrivially)
{
    TaucsSymmetricSolver solver;
    DenseMatrix X(0, 3);
    EXPECT_TRUE(solver.Solve(DenseMatrix(0, 3), X));
    EXPECT_EQ(solver.GetSize(), 0);
}

}  // namespace

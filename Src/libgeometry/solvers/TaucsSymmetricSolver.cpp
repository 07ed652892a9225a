#include "solvers/TaucsSymmetricSolver.h"

#include <cmath>
#include <cstring>
#include <mutex>

#include <cholmod.h>
#include <dlfcn.h>

#include "base/DebugAssert.h"

namespace xgm {

namespace {

// Smallest accepted ratio of the smallest to the largest pivot of the factor.
// An exactly singular matrix (a Laplacian with a part nothing holds) leaves a
// last pivot of rounding size, about 1e-16 of the largest.
constexpr double MinPivotRatio = 1e-14;
// The supernodal factor of an exactly singular matrix can end on a small
// positive pivot where the simplicial one meets zero or a negative one (at
// 100k unknowns a ratio of 2e-12, against 3e-6 for a deformer's system of
// that size with its border held, and 3e-7 at a million).
constexpr double SupernodalCheckRatio = 1e-9;

bool SamePattern(const TaucsSymmetricSolver::SparseMatrix& a, const TaucsSymmetricSolver::SparseMatrix& b)
{
    if (a.rows() != b.rows() || a.cols() != b.cols() || a.nonZeros() != b.nonZeros()) {
        return false;
    }
    const size_t nOuter = static_cast<size_t>(a.outerSize() + 1);
    const size_t nInner = static_cast<size_t>(a.nonZeros());
    return std::memcmp(a.outerIndexPtr(), b.outerIndexPtr(), nOuter * sizeof(int)) == 0 &&
           std::memcmp(a.innerIndexPtr(), b.innerIndexPtr(), nInner * sizeof(int)) == 0;
}

// OpenBLAS is held to the calling thread: the tools spread their own work
// over workers, and one thread gives the same factor from run to run. Its
// pthread build starts a pool of threads (one per core but one) as it is
// loaded, before main, and each polls for work in sched_yield for its idle
// time-out (about 0.1 s) before it sleeps: some 1.2 core-seconds at every
// start of the program and of every test program on 13 cores, which no BLAS
// call of ours would use. So the pool is stopped too; OpenBLAS stops it the
// same way before every fork and starts it again for a call that wants more
// than one thread.
void HoldBlasToCallingThread()
{
    using SetThreads = void (*)(int);
    if (auto pSet = reinterpret_cast<SetThreads>(dlsym(RTLD_DEFAULT, "openblas_set_num_threads"))) {
        pSet(1);
    }
    using StopPool = int (*)();
    if (auto pStop = reinterpret_cast<StopPool>(dlsym(RTLD_DEFAULT, "blas_thread_shutdown_"))) {
        pStop();
    }
}

// As this library is loaded: after the libraries it stands on (CHOLMOD and the
// BLAS behind it), so that OpenBLAS's pool is already there to stop, and, linked
// into a program, before the program's own static objects are made.
__attribute__((constructor(101))) void HoldBlasAtLoad() { HoldBlasToCallingThread(); }

// Whether the BLAS behind CHOLMOD is an optimised one (OpenBLAS, BLIS or
// MKL, found by a function only it exports). The supernodal factorisation
// does its work in dense BLAS and LAPACK blocks: with an optimised BLAS it is
// several times faster than the simplicial one on the deformers' systems
// (0.7 s against 5.6 s for a 100k-vertex bi-Laplacian), with the reference
// BLAS it is far slower (14 s against 0.15 s at 10k vertices).
bool OptimizedBlasLoaded()
{
    static std::once_flag once;
    static bool bOptimized = false;
    std::call_once(once, [] {
        for (const char* pName : {"openblas_get_config", "bli_info_get_version_str", "mkl_get_version"}) {
            bOptimized = bOptimized || dlsym(RTLD_DEFAULT, pName) != nullptr;
        }
        HoldBlasToCallingThread();
    });
    return bOptimized;
}

}  // namespace

struct TaucsSymmetricSolver::Impl
{
    SparseMatrix lower;          // compressed lower triangle
    cholmod_common common;
    cholmod_factor* pFactor = nullptr;
    bool bAnalysed = false;      // pFactor holds the ordering of lower's pattern
    bool bFactored = false;
    bool bFailed = false;        // factorisation failed since the last SetMatrix
    bool bUsable = true;         // square and finite
    unsigned nFactorizations = 0;
    cholmod_dense* pX = nullptr;  // solve workspaces, reused between solves
    cholmod_dense* pY = nullptr;
    cholmod_dense* pE = nullptr;

    Impl()
    {
        cholmod_start(&common);
        common.print = 0;     // failures are reported through the results
        common.final_ll = 1;  // L L^T throughout, so a pivot <= 0 fails as not positive definite
        // CHOLMOD's own choice between the supernodal and the simplicial
        // factorisation (by the work per entry of the factor) where the BLAS
        // is fast; the simplicial one throughout where it is not.
        common.supernodal = OptimizedBlasLoaded() ? CHOLMOD_AUTO : CHOLMOD_SIMPLICIAL;
    }

    ~Impl()
    {
        FreeWorkspace();
        if (pFactor != nullptr) {
            cholmod_free_factor(&pFactor, &common);
        }
        cholmod_finish(&common);
    }

    // Factorises A into pFactor; the ratio of the smallest to the largest
    // pivot (squared), 0 when the matrix is not positive definite.
    double FactorRatio(cholmod_sparse& A)
    {
        const int nOK = cholmod_factorize(&A, pFactor, &common);
        if (nOK == 0 || common.status != CHOLMOD_OK || pFactor->minor < pFactor->n) {
            return 0.0;
        }
        return cholmod_rcond(pFactor, &common);
    }

    void FreeWorkspace()
    {
        cholmod_free_dense(&pX, &common);
        cholmod_free_dense(&pY, &common);
        cholmod_free_dense(&pE, &common);
    }

    cholmod_sparse View()
    {
        cholmod_sparse A;
        std::memset(&A, 0, sizeof(A));
        A.nrow = static_cast<size_t>(lower.rows());
        A.ncol = static_cast<size_t>(lower.cols());
        A.nzmax = static_cast<size_t>(lower.nonZeros());
        A.p = lower.outerIndexPtr();
        A.i = lower.innerIndexPtr();
        A.x = lower.valuePtr();
        A.stype = -1;  // symmetric, lower triangle stored
        A.itype = CHOLMOD_INT;
        A.xtype = CHOLMOD_REAL;
        A.dtype = CHOLMOD_DOUBLE;
        A.sorted = 1;
        A.packed = 1;
        return A;
    }
};

TaucsSymmetricSolver::TaucsSymmetricSolver() : m_pImpl(new Impl()) {}

TaucsSymmetricSolver::~TaucsSymmetricSolver() = default;

void TaucsSymmetricSolver::SetMatrix(const SparseMatrix& A)
{
    Impl& s = *m_pImpl;
    s.bUsable = true;
    if (A.rows() != A.cols()) {
        lgDebugBreak();
        s.bUsable = false;
    }
    SparseMatrix lower = A.triangularView<Eigen::Lower>();
    lower.makeCompressed();
    for (Eigen::Index k = 0; k < lower.nonZeros(); ++k) {
        if (!std::isfinite(lower.valuePtr()[k])) {
            s.bUsable = false;
            break;
        }
    }
    // The ordering depends on the pattern only: a matrix with the pattern of
    // the previous one (new weights) keeps it.
    const bool bKeepOrdering = s.bAnalysed && s.bUsable && SamePattern(lower, s.lower);
    s.lower.swap(lower);
    if (!bKeepOrdering && s.pFactor != nullptr) {
        cholmod_free_factor(&s.pFactor, &s.common);
        s.bAnalysed = false;
    }
    s.bFactored = false;
    s.bFailed = false;
}

bool TaucsSymmetricSolver::Factorize()
{
    Impl& s = *m_pImpl;
    if (s.bFactored) {
        return true;
    }
    if (s.bFailed) {
        return false;
    }
    ++s.nFactorizations;
    s.bFailed = true;
    if (!s.bUsable) {
        return false;
    }
    if (s.lower.rows() == 0) {
        s.bFailed = false;
        s.bFactored = true;
        return true;
    }
    cholmod_sparse A = s.View();
    if (!s.bAnalysed) {
        s.pFactor = cholmod_analyze(&A, &s.common);
        if (s.pFactor == nullptr) {
            return false;
        }
        s.bAnalysed = true;
    }
    double dRatio = s.FactorRatio(A);
    if (s.pFactor->is_super != 0 && dRatio > 0.0 && dRatio < SupernodalCheckRatio) {
        // A supernodal factor this close to singular is made again
        // simplicially, and that verdict holds.
        cholmod_free_factor(&s.pFactor, &s.common);
        s.bAnalysed = false;
        const int nChoice = s.common.supernodal;
        s.common.supernodal = CHOLMOD_SIMPLICIAL;
        s.pFactor = cholmod_analyze(&A, &s.common);
        s.common.supernodal = nChoice;
        if (s.pFactor == nullptr) {
            return false;
        }
        s.bAnalysed = true;
        dRatio = s.FactorRatio(A);
    }
    if (!(dRatio >= MinPivotRatio)) {
        return false;
    }
    s.bFailed = false;
    s.bFactored = true;
    return true;
}

bool TaucsSymmetricSolver::Solve(const DenseVector& b, DenseVector& x)
{
    DenseMatrix B = b;
    DenseMatrix X(b.rows(), 1);
    if (!Solve(B, X)) {
        return false;
    }
    x = X.col(0);
    return true;
}

bool TaucsSymmetricSolver::Solve(const DenseMatrix& B, DenseMatrix& X)
{
    Impl& s = *m_pImpl;
    if (B.cols() != X.cols() || B.rows() != X.rows() || B.rows() != s.lower.rows()) {
        lgDebugBreak();
        return false;
    }
    if (!Factorize()) {
        return false;
    }
    if (B.rows() == 0 || B.cols() == 0) {
        return true;
    }
    cholmod_dense Bd;
    std::memset(&Bd, 0, sizeof(Bd));
    Bd.nrow = static_cast<size_t>(B.rows());
    Bd.ncol = static_cast<size_t>(B.cols());
    Bd.nzmax = Bd.nrow * Bd.ncol;
    Bd.d = Bd.nrow;
    Bd.x = const_cast<double*>(B.data());
    Bd.xtype = CHOLMOD_REAL;
    Bd.dtype = CHOLMOD_DOUBLE;
    if (cholmod_solve2(CHOLMOD_A, s.pFactor, &Bd, nullptr, &s.pX, nullptr, &s.pY, &s.pE, &s.common) == 0 ||
        s.pX == nullptr) {
        return false;
    }
    const double* pSolution = static_cast<const double*>(s.pX->x);
    for (Eigen::Index c = 0; c < X.cols(); ++c) {
        std::memcpy(X.col(c).data(), pSolution + static_cast<size_t>(c) * s.pX->d,
                    static_cast<size_t>(X.rows()) * sizeof(double));
    }
    return true;
}

bool TaucsSymmetricSolver::IsFactored() const { return m_pImpl->bFactored; }

int TaucsSymmetricSolver::GetSize() const { return static_cast<int>(m_pImpl->lower.rows()); }

const TaucsSymmetricSolver::SparseMatrix& TaucsSymmetricSolver::GetMatrix() const { return m_pImpl->lower; }

unsigned TaucsSymmetricSolver::GetFactorizationCount() const { return m_pImpl->nFactorizations; }

bool TaucsSymmetricSolver::IsSupernodal() const
{
    return m_pImpl->pFactor != nullptr && m_pImpl->pFactor->is_super != 0;
}

bool TaucsSymmetricSolver::HasOptimizedBlas() { return OptimizedBlasLoaded(); }

std::string TaucsSymmetricSolver::DescribeBlas()
{
    using Text = char* (*)();
    if (auto pConfig = reinterpret_cast<Text>(dlsym(RTLD_DEFAULT, "openblas_get_config"))) {
        // Its configuration starts with its name and version ("OpenBLAS 0.3.21 ...").
        std::string text = pConfig();
        if (text.rfind("OpenBLAS", 0) != 0) {
            text = "OpenBLAS " + text;
        }
        if (auto pCore = reinterpret_cast<Text>(dlsym(RTLD_DEFAULT, "openblas_get_corename"))) {
            text += std::string(", kernel ") + pCore();
        }
        return text;
    }
    using ConstText = const char* (*)();
    if (auto pBlis = reinterpret_cast<ConstText>(dlsym(RTLD_DEFAULT, "bli_info_get_version_str"))) {
        return std::string("BLIS ") + pBlis();
    }
    if (dlsym(RTLD_DEFAULT, "mkl_get_version") != nullptr) {
        return "MKL";
    }
    return "reference BLAS";
}

}  // namespace xgm

#pragma once
// Solver of one sparse symmetric positive definite system A X = B: the matrix
// is factorised once (sparse Cholesky, L L^T) and the factor is reused for
// every right-hand side until the next SetMatrix. The deformers and the planar
// parameterization keep one across many solves.
//
// Only the lower triangle of A (entries with row >= column) is kept and read.
// A matrix that is not positive definite (singular, indefinite or with a
// non-finite entry) makes Factorize fail; that failure sticks, so Factorize and
// every Solve return false, without touching the solution, until the next
// SetMatrix. Numerically singular counts as singular: a factor whose smallest
// pivot is below 1e-14 times its largest is refused.
//
// The factorisation backend stays behind this header.

#include <memory>
#include <string>

#include <Eigen/Core>
#include <Eigen/SparseCore>

namespace xgm {

class TaucsSymmetricSolver
{
public:
    typedef Eigen::SparseMatrix<double, Eigen::ColMajor, int> SparseMatrix;
    typedef Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::ColMajor> DenseMatrix;
    typedef Eigen::VectorXd DenseVector;

    // Empty 0 x 0 matrix, not factorised.
    TaucsSymmetricSolver();
    ~TaucsSymmetricSolver();
    TaucsSymmetricSolver(const TaucsSymmetricSolver&) = delete;
    TaucsSymmetricSolver& operator=(const TaucsSymmetricSolver&) = delete;

    // Keeps a copy of the lower triangle of A and drops any factor. A matrix
    // that is not square is reported through lgDebugBreak; it can never be
    // factorised.
    void SetMatrix(const SparseMatrix& A);

    // True at once when a factor is held; otherwise factorises the matrix.
    bool Factorize();

    // One right-hand side: x is resized to n and overwritten on success.
    // Factorises first when needed.
    bool Solve(const DenseVector& b, DenseVector& x);

    // Every column of B at once, in one pass over the factor. X must have B's
    // shape and B as many rows as the matrix: a mismatch is reported through
    // lgDebugBreak and gives false with X untouched. Factorises first when
    // needed; false (X untouched) when the matrix cannot be factorised.
    bool Solve(const DenseMatrix& B, DenseMatrix& X);
    // The same operation under its older name.
    bool SolveMany(const DenseMatrix& B, DenseMatrix& X) { return Solve(B, X); }

    bool IsFactored() const;
    // The number of rows of the matrix last given to SetMatrix.
    int GetSize() const;
    // The stored lower triangle.
    const SparseMatrix& GetMatrix() const;
    // Numeric factorisations run by this object so far (each SetMatrix allows
    // one more); lets callers check that solves reuse the factor.
    unsigned GetFactorizationCount() const;
    // Whether the held factor is supernodal: CHOLMOD's choice for a system
    // with much work per factor entry, made only with an optimised BLAS.
    bool IsSupernodal() const;
    // Whether an optimised BLAS (OpenBLAS, BLIS, MKL) is loaded.
    static bool HasOptimizedBlas();
    // The BLAS the factorisations run on, as its library reports itself
    // (OpenBLAS: its configuration and the kernel chosen for this processor),
    // or "reference BLAS": results differ in their last bits between kernels.
    static std::string DescribeBlas();

private:
    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
};

}  // namespace xgm

/*
 * Solves the system through the eigenvectors of the normal matrix, summing the contributions of
 * those with a large enough eigenvalue.
 */
#include "fab/plate/least_squares.h"

#include <Eigen/Dense>

namespace quillfab {

std::vector<double> min_norm_least_squares(const std::vector<double>& a, int rows, int cols,
                                           const std::vector<double>& b, double relative_tolerance)
{
    std::vector<double> x(cols, 0.0);
    if (rows <= 0 || cols <= 0) return x;
    const Eigen::Map<const Eigen::Matrix<double, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>> A(a.data(), rows,
                                                                                                    cols);
    const Eigen::Map<const Eigen::VectorXd> B(b.data(), rows);
    // The eigenvectors of A^T A are the right singular vectors of A, its
    // eigenvalues the squared singular values.
    const Eigen::MatrixXd normal = A.transpose() * A;
    const Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd> eigen(normal);
    const Eigen::VectorXd& lambda = eigen.eigenvalues();  // ascending
    const double largest = lambda(cols - 1);
    // Written as a negation so that a NaN eigenvalue also returns zeros.
    if (!(largest > 0)) return x;
    // The tolerance applies to singular values, hence its square for eigenvalues.
    const double floor = relative_tolerance * relative_tolerance * largest;
    const Eigen::VectorXd atb = A.transpose() * B;
    Eigen::VectorXd X = Eigen::VectorXd::Zero(cols);
    for (int i = 0; i < cols; ++i) {
        if (!(lambda(i) > floor)) continue;
        const Eigen::VectorXd v = eigen.eigenvectors().col(i);
        // For A = [1 1] and b = 2, the eigenvalue 2 with v = (1, 1)/sqrt(2) contributes (1, 1);
        // the zero eigenvalue is skipped, which keeps x shortest.
        X += v * (v.dot(atb) / lambda(i));
    }
    for (int i = 0; i < cols; ++i) x[i] = X(i);
    return x;
}

}  // namespace quillfab

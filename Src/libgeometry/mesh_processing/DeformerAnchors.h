#pragma once
// Whether a soft-constrained least-squares system has a unique solution: every
// connected part of the mesh graph must hold at least one constrained vertex,
// or the part can float freely and the system matrix is singular. The graph is
// read from a symmetric Laplacian's non-zero off-diagonal entries.

#include <vector>

#include <Eigen/SparseCore>

namespace xgm {

// True when every connected part of L's graph (i and j joined when L(i, j) is
// non-zero) holds an index whose bHeld entry is set. L is n x n, bHeld n long.
bool EveryPartHeld(const Eigen::SparseMatrix<double, Eigen::ColMajor, int>& L, const std::vector<bool>& bHeld);

}  // namespace xgm

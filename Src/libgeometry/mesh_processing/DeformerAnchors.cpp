/*
 * Flood-fills the graph of a sparse matrix column by column and answers false at the first
 * connected part without a held index.
 */
#include "mesh_processing/DeformerAnchors.h"

namespace xgm {

bool EveryPartHeld(const Eigen::SparseMatrix<double, Eigen::ColMajor, int>& L, const std::vector<bool>& bHeld)
{
    typedef Eigen::SparseMatrix<double, Eigen::ColMajor, int> SparseMatrix;
    const int n = static_cast<int>(L.cols());
    // A size mismatch counts as not held; an empty 0 x 0 system passes, since it has no part to
    // fail.
    if (static_cast<int>(bHeld.size()) != n || L.rows() != n) {
        return false;
    }
    std::vector<char> bSeen(static_cast<size_t>(n), 0);
    std::vector<int> stack;
    for (int nStart = 0; nStart < n; ++nStart) {
        if (bSeen[static_cast<size_t>(nStart)] != 0) {
            continue;
        }
        bool bPartHeld = false;
        bSeen[static_cast<size_t>(nStart)] = 1;
        stack.push_back(nStart);
        while (!stack.empty()) {
            const int j = stack.back();
            stack.pop_back();
            bPartHeld = bPartHeld || bHeld[static_cast<size_t>(j)];
            for (SparseMatrix::InnerIterator it(L, j); it; ++it) {
                const int i = static_cast<int>(it.row());
                // Explicitly stored zeros join nothing, so they are skipped like the diagonal.
                // Marking on push, not on pop, puts an index on the stack only once.
                if (i != j && it.value() != 0.0 && bSeen[static_cast<size_t>(i)] == 0) {
                    bSeen[static_cast<size_t>(i)] = 1;
                    stack.push_back(i);
                }
            }
        }
        if (!bPartHeld) {
            return false;
        }
    }
    return true;
}

}  // namespace xgm

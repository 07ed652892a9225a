#include "wm4/Wm4Delaunay3.h"

#include "Wm5Delaunay3.h"

namespace Wm4 {

template <class Real>
Delaunay3<Real>::Delaunay3(const std::vector<Vector3<Real>>& vPoints, Real fEpsilon)
{
    if (vPoints.size() < 4) {
        return;
    }
    // Wild Magic builds the tetrahedra by inserting one point after another
    // and aborts the process when plain floating point tests disagree about
    // points that lie (nearly) on one sphere, as the corners of a box do. So
    // the points go in as doubles with filtered tests, which fall back to
    // exact arithmetic where floating point cannot decide.
    std::vector<Wm5::Vector3d> vInput;
    vInput.reserve(vPoints.size());
    for (const Vector3<Real>& p : vPoints) {
        vInput.emplace_back(double(p[0]), double(p[1]), double(p[2]));
    }
    // Not the owner: the tetrahedralisation reads the points while it is built.
    Wm5::Delaunay3<double> kDelaunay(int(vInput.size()), vInput.data(), double(fEpsilon), false,
                                     Wm5::Query::QT_FILTERED);
    m_iDimension = kDelaunay.GetDimension();
    if (m_iDimension != 3) {
        return;
    }
    const int iCount = kDelaunay.GetNumSimplices();
    const int* piIndices = kDelaunay.GetIndices();
    const int* piAdjacent = kDelaunay.GetAdjacencies();
    if (iCount <= 0 || piIndices == nullptr || piAdjacent == nullptr) {
        return;
    }
    m_vIndices.assign(piIndices, piIndices + 4 * iCount);
    m_vAdjacencies.assign(piAdjacent, piAdjacent + 4 * iCount);
}

template class Delaunay3<float>;
template class Delaunay3<double>;

}  // namespace Wm4

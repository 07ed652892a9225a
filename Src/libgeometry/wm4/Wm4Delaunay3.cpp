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
    // The epsilon decides whether the points span a volume. Wild Magic would
    // also take it as the filter's uncertainty, and with 1e-4 nearly every
    // test on the points of a scan would go to exact arithmetic (many times
    // slower): so the dimension is found first, and the tetrahedra are built
    // with an uncertainty well above double rounding but far below 1e-4.
    Wm5::Vector3<double>::Information info;
    Wm5::Vector3<double>::GetInformation(int(vInput.size()), vInput.data(), double(fEpsilon), info);
    m_iDimension = info.mDimension;
    if (m_iDimension != 3) {
        return;
    }
    const double kFilterUncertainty = 1e-9;
    // Not the owner: the tetrahedralisation reads the points while it is built.
    Wm5::Delaunay3<double> kDelaunay(int(vInput.size()), vInput.data(), kFilterUncertainty, false,
                                     Wm5::Query::QT_FILTERED);
    if (kDelaunay.GetDimension() != 3) {
        m_iDimension = kDelaunay.GetDimension();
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

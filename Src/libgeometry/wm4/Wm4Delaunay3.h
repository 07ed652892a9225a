#pragma once
// Delaunay tetrahedralisation of a 3-D point set, computed once at
// construction: in double precision with exact predicates, the points
// inserted in a spatial order, so that points on one sphere (a box's
// corners, a scan's regular rings) give a valid result and a scan's half a
// million points take seconds; the epsilon decides when the points span less
// than a volume.

#include <functional>
#include <vector>

#include "wm4/Wm4Vector3.h"

namespace Wm4 {

template <class Real>
class Delaunay3
{
public:
    // isCancelled, when given, is asked now and then while the points go in
    // (from the constructing thread); once it answers true the construction
    // stops and the result has no tetrahedra.
    Delaunay3(const std::vector<Vector3<Real>>& vPoints, Real fEpsilon,
              const std::function<bool()>& isCancelled = std::function<bool()>());

    // 3 when the points span a volume; 0, 1 or 2 for coincident, collinear
    // or coplanar points, which give no tetrahedra.
    int GetDimension() const { return m_iDimension; }
    int GetNumTetrahedra() const { return int(m_vIndices.size() / 4); }
    // Four point indices per tetrahedron.
    const std::vector<int>& GetIndices() const { return m_vIndices; }
    // Four entries per tetrahedron: the tetrahedra across its faces, -1
    // for a face on the hull.
    const std::vector<int>& GetAdjacencies() const { return m_vAdjacencies; }
    // Whether isCancelled stopped the construction.
    bool IsCancelled() const { return m_bCancelled; }

private:
    int m_iDimension = 0;
    bool m_bCancelled = false;
    std::vector<int> m_vIndices;
    std::vector<int> m_vAdjacencies;
};

extern template class Delaunay3<float>;
extern template class Delaunay3<double>;

}  // namespace Wm4

#pragma once
// The triangles of a cylinder as CAD writes it, between its two rims of
// corners: each side a quad of two long thin triangles, each end a fan from
// its first rim corner. Wound outwards when the rims run anticlockwise about
// the axis seen from the top rim.

#include <vector>

#include "mesh/core/VFTriangleMesh.h"

namespace benchboolean {

inline void AppendCadCylinderTriangles(xgm::VFTriangleMesh& mesh, const std::vector<unsigned>& vBottom,
                                       const std::vector<unsigned>& vTop)
{
    const int nSides = static_cast<int>(vBottom.size());
    for (int k = 0; k < nSides; ++k) {
        const int n = (k + 1) % nSides;
        mesh.AppendTriangle(vBottom[k], vBottom[n], vTop[n]);
        mesh.AppendTriangle(vBottom[k], vTop[n], vTop[k]);
    }
    for (int k = 1; k + 1 < nSides; ++k) {
        mesh.AppendTriangle(vTop[0], vTop[k], vTop[k + 1]);
        mesh.AppendTriangle(vBottom[0], vBottom[k + 1], vBottom[k]);
    }
}

}  // namespace benchboolean

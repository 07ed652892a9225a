#pragma once

// The pieces a plane cut leaves, for the cut's volume tests: the enclosed
// volume of each edge-connected piece of a mesh and the side of the plane
// its vertex mean lies on.

#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace xgm {
namespace cuttest {

inline double Det(const Wm4::Vector3d& a, const Wm4::Vector3d& b, const Wm4::Vector3d& c)
{
    return a.Dot(b.Cross(c));
}

// The polygon p[0..n) clipped to the side of the plane (point o, unit normal
// nrm) the normal points to, its corners taken relative to o.
inline std::vector<Wm4::Vector3d> ClipToSide(const Wm4::Vector3d* p, size_t n, const Wm4::Vector3d& o,
                                             const Wm4::Vector3d& nrm)
{
    std::vector<Wm4::Vector3d> vClipped;
    for (size_t j = 0; j < n; ++j) {
        const Wm4::Vector3d a = p[j] - o, b = p[(j + 1) % n] - o;
        const double da = nrm.Dot(a), db = nrm.Dot(b);
        if (da >= 0.0) {
            vClipped.push_back(a);
        }
        if ((da > 0.0 && db < 0.0) || (da < 0.0 && db > 0.0)) {
            vClipped.push_back(a + (da / (da - db)) * (b - a));
        }
    }
    return vClipped;
}

struct Piece
{
    double dVolume = 0.0;
    double dSide = 0.0;  // the signed distance of the piece's vertex mean from the plane
};

inline std::vector<Piece> Pieces(const VFTriangleMesh& mesh, const Wm4::Vector3d& o, const Wm4::Vector3d& nrm)
{
    std::vector<int> vComponent(mesh.GetMaxTriangleID(), -1);
    std::vector<Piece> vPieces;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        if (vComponent[*it] >= 0) {
            continue;
        }
        const int nPiece = static_cast<int>(vPieces.size());
        vPieces.emplace_back();
        Piece& piece = vPieces.back();
        double dWeight = 0.0;
        std::vector<unsigned> vStack{*it};
        vComponent[*it] = nPiece;
        while (!vStack.empty()) {
            const unsigned t = vStack.back();
            vStack.pop_back();
            Wm4::Vector3d p[3];
            mesh.GetTriVertices(t, p);
            piece.dVolume += Det(p[0], p[1], p[2]) / 6.0;
            for (const Wm4::Vector3d& q : p) {
                piece.dSide += nrm.Dot(q - o);
                dWeight += 1.0;
            }
            unsigned nbrs[3];
            mesh.GetTriNeighbourTris(t, nbrs);
            for (unsigned u : nbrs) {
                if (u != IMesh::InvalidID && vComponent[u] < 0) {
                    vComponent[u] = nPiece;
                    vStack.push_back(u);
                }
            }
        }
        piece.dSide /= dWeight;
    }
    return vPieces;
}

}  // namespace cuttest
}  // namespace xgm

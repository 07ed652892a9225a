#pragma once
// Counts the pairs of triangles of a mesh that lie back to back on each
// other: facing opposite ways in one plane and overlapping with an area (a
// surface that encloses nothing there), whatever their vertex ids. Sampled:
// a pair counts when a point well inside one lies well inside the other.

#include <algorithm>
#include <cmath>
#include <vector>

#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace backtoback {

struct Tri
{
    Wm4::Vector3d p[3];
    Wm4::Vector3d n;  // unit normal
    double lo[3], hi[3];
};

// Whether q, in the plane of t, lies inside t by more than fMargin.
inline bool InsideBy(const Tri& t, const Wm4::Vector3d& q, double fMargin)
{
    for (int k = 0; k < 3; ++k) {
        const Wm4::Vector3d e = t.p[(k + 1) % 3] - t.p[k];
        const Wm4::Vector3d inward = t.n.Cross(e);
        const double fLen = inward.Length();
        if (fLen <= 0.0 || inward.Dot(q - t.p[k]) / fLen <= fMargin) {
            return false;
        }
    }
    return true;
}

inline int CountBackToBackPairs(const xgm::VFTriangleMesh& mesh)
{
    std::vector<Tri> vTris;
    double fSize = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Tri t;
        mesh.GetTriVertices(*it, t.p);
        t.n = (t.p[1] - t.p[0]).Cross(t.p[2] - t.p[0]);
        const double fLen = t.n.Length();
        if (fLen <= 0.0) {
            continue;
        }
        t.n /= fLen;
        for (int k = 0; k < 3; ++k) {
            t.lo[k] = std::min({t.p[0][k], t.p[1][k], t.p[2][k]});
            t.hi[k] = std::max({t.p[0][k], t.p[1][k], t.p[2][k]});
            fSize = std::max(fSize, t.hi[k] - t.lo[k]);
        }
        vTris.push_back(t);
    }
    const double fTol = 1e-5 * fSize;
    std::sort(vTris.begin(), vTris.end(), [](const Tri& a, const Tri& b) { return a.lo[0] < b.lo[0]; });
    int nPairs = 0;
    for (size_t i = 0; i < vTris.size(); ++i) {
        const Tri& a = vTris[i];
        for (size_t j = i + 1; j < vTris.size() && vTris[j].lo[0] <= a.hi[0] + fTol; ++j) {
            const Tri& b = vTris[j];
            if (a.n.Dot(b.n) > -0.9999 || b.lo[1] > a.hi[1] + fTol || b.hi[1] < a.lo[1] - fTol ||
                b.lo[2] > a.hi[2] + fTol || b.hi[2] < a.lo[2] - fTol) {
                continue;
            }
            bool bPlane = true;
            for (int k = 0; k < 3; ++k) {
                bPlane = bPlane && std::fabs(a.n.Dot(b.p[k] - a.p[0])) < fTol;
            }
            if (!bPlane) {
                continue;
            }
            // Points spread over each triangle, well inside it.
            bool bOverlap = false;
            for (const Tri* pFrom : {&a, &b}) {
                const Tri& from = *pFrom;
                const Tri& to = pFrom == &a ? b : a;
                for (int u = 1; u < 8 && !bOverlap; ++u) {
                    for (int v = 1; u + v < 8 && !bOverlap; ++v) {
                        const double fu = u / 8.0, fv = v / 8.0;
                        const Wm4::Vector3d q =
                            from.p[0] + (from.p[1] - from.p[0]) * fu + (from.p[2] - from.p[0]) * fv;
                        bOverlap = InsideBy(to, q, 10.0 * fTol);
                    }
                }
            }
            nPairs += bOverlap ? 1 : 0;
        }
    }
    return nPairs;
}

}  // namespace backtoback

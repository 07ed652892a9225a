#pragma once
// Exact volumes the cut and mirror tests check their results against, summed
// in double precision: the volume a closed mesh encloses, and the volume of
// its part on the side of a plane that the plane's normal points to.

#include <vector>

#include "geometry/Frame3.h"
#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace volumetest {

inline double Det(const Wm4::Vector3d& a, const Wm4::Vector3d& b, const Wm4::Vector3d& c) { return a.Dot(b.Cross(c)); }

// Signed: positive for a closed, outward-wound mesh.
inline double EnclosedVolume(const xgm::VFTriangleMesh& mesh)
{
    double dVolume = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        dVolume += Det(p[0], p[1], p[2]) / 6.0;
    }
    return dVolume;
}

// Each triangle clipped to the side the normal points to, its cone to a point
// of the plane summed (the cap the plane cuts lies in the plane and adds
// nothing).
inline double VolumeAbove(const xgm::VFTriangleMesh& mesh, const xgm::Frame3f& plane)
{
    const Wm4::Vector3d n(plane.GetZAxis().X(), plane.GetZAxis().Y(), plane.GetZAxis().Z());
    const Wm4::Vector3d o(plane.GetOrigin().X(), plane.GetOrigin().Y(), plane.GetOrigin().Z());
    double dVolume = 0.0;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        Wm4::Vector3d p[3];
        mesh.GetTriVertices(*it, p);
        std::vector<Wm4::Vector3d> poly;
        for (int j = 0; j < 3; ++j) {
            const Wm4::Vector3d a = p[j] - o, b = p[(j + 1) % 3] - o;
            const double da = n.Dot(a), db = n.Dot(b);
            if (da >= 0.0) {
                poly.push_back(a);
            }
            if ((da > 0.0 && db < 0.0) || (da < 0.0 && db > 0.0)) {
                poly.push_back(a + (da / (da - db)) * (b - a));
            }
        }
        for (size_t k = 1; k + 1 < poly.size(); ++k) {
            dVolume += Det(poly[0], poly[k], poly[k + 1]) / 6.0;
        }
    }
    return dVolume;
}

}  // namespace volumetest

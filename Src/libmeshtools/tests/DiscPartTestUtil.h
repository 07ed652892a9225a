#pragma once
// An open disc part for the paste and drop tests: a flat disc in z = 0
// facing +Z, a centre vertex and nRings rings of nSectors, with its rim as
// the part boundary (UVs in the disc's own plane).

#include <cmath>

#include "Parts/PartBoundary.h"
#include "mesh/core/MeshPolygons.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"

namespace parttest {

inline void MakeDisc(xgm::GSurface& part, xgm::PartBoundary& boundary, float fRadius = 0.2f, unsigned nRings = 4,
                     unsigned nSectors = 24)
{
    using Wm4::Vector3f;
    xgm::VFTriangleMesh& mesh = *part.GetMesh();
    const Vector3f up(0.0f, 0.0f, 1.0f);
    mesh.AppendVertex(Vector3f::ZERO, &up);
    for (unsigned r = 1; r <= nRings; ++r) {
        for (unsigned s = 0; s < nSectors; ++s) {
            const float a = 2.0f * 3.14159265f * static_cast<float>(s) / static_cast<float>(nSectors);
            const float d = fRadius * static_cast<float>(r) / static_cast<float>(nRings);
            mesh.AppendVertex(Vector3f(d * std::cos(a), d * std::sin(a), 0.0f), &up);
        }
    }
    auto V = [&](unsigned r, unsigned s) { return r == 0 ? 0u : 1 + (r - 1) * nSectors + (s % nSectors); };
    for (unsigned s = 0; s < nSectors; ++s) {
        mesh.AppendTriangle(V(0, 0), V(1, s), V(1, s + 1));
    }
    for (unsigned r = 1; r < nRings; ++r) {
        for (unsigned s = 0; s < nSectors; ++s) {
            mesh.AppendTriangle(V(r, s), V(r + 1, s), V(r + 1, s + 1));
            mesh.AppendTriangle(V(r, s), V(r + 1, s + 1), V(r, s + 1));
        }
    }
    *part.GetPolygons() = xgm::MeshPolygons(mesh);
    boundary = xgm::PartBoundary();
    boundary.SetFirstLoop(mesh);
    for (uint32_t vID : boundary.m_vLoop) {
        const Vector3f p = mesh.GetVertexRef(vID);
        boundary.m_vUVs.emplace_back(p.X(), p.Y());
        boundary.m_vNormals.push_back(up);
    }
    boundary.m_nType = xgm::PartBoundary::Smooth;
}

}  // namespace parttest

#pragma once
// Painted closed meshes for the interior-surface and exterior tools: a sphere
// whose latitude bands carry face groups, so that the borders between the
// groups are closed loops.

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "SceneGraph/MeshSO.h"
#include "mesh/core/VFTriangleMesh.h"
#include "mesh/surface/GSurface.h"
#include "mesh_processing/MeshGenerators.h"

namespace fc {
namespace test {

/// A unit sphere of 8 latitude bands (12 slices), each triangle painted with
/// the group of its band: vBandGroups[0] is the top band.
inline std::shared_ptr<xgm::GSurface> BandedSphere(const std::vector<unsigned>& vBandGroups)
{
    auto pSurface = std::make_shared<xgm::GSurface>();
    xgm::VFTriangleMesh& mesh = *pSurface->GetMesh();
    xgm::SphereGenerator sphere;
    sphere.m_fRadius = 1.0f;
    sphere.m_nStacks = 8;
    sphere.m_nSlices = 12;
    sphere.Generate(mesh);
    const float fPi = 3.14159265f;
    for (auto it = mesh.TrianglesBegin(); it != mesh.TrianglesEnd(); ++it) {
        const Wm4::Vector3f c = mesh.GetTriCentroid(*it);
        const float fPolar = std::acos(std::max(-1.0f, std::min(1.0f, c.Z() / c.Length())));
        const int nBand = std::min(7, static_cast<int>(fPolar / (fPi / 8.0f)));
        mesh.SetTriangleGroup(*it, vBandGroups[static_cast<size_t>(nBand)]);
    }
    pSurface->UpdateSpatialStructures(false, false, false);
    return pSurface;
}

/// Two groups (1 on top, 2 below): one border.
inline std::shared_ptr<xgm::GSurface> TwoGroupSphere() { return BandedSphere({1, 1, 1, 1, 2, 2, 2, 2}); }
/// Three groups (3, 2, 1 from the top): the borders (1, 2) and (2, 3).
inline std::shared_ptr<xgm::GSurface> ThreeGroupSphere() { return BandedSphere({3, 3, 2, 2, 2, 2, 1, 1}); }

/// A mesh object holding the surface.
inline std::shared_ptr<MeshSO> MeshObjectOf(const std::shared_ptr<xgm::GSurface>& pSurface)
{
    auto pObject = std::make_shared<MeshSO>();
    pObject->SetSurface(pSurface);
    return pObject;
}

}  // namespace test
}  // namespace fc

#pragma once
// Exact signed distances to a closed triangle mesh, computed by CGAL (AABB
// tree distance, side-of-mesh test), as a reference for the rasterizer's band.
// CGAL stays in the .cpp.

#include <memory>

#include "mesh/core/VFTriangleMesh.h"
#include "wm4/Wm4Vector3.h"

namespace voxeltest {

class ExactDistanceReference
{
public:
    explicit ExactDistanceReference(const xgm::VFTriangleMesh& mesh);
    ~ExactDistanceReference();

    // Unsigned distance from the point to the mesh.
    double Distance(const Wm4::Vector3f& p) const;
    // Strictly inside the closed mesh.
    bool IsInside(const Wm4::Vector3f& p) const;

private:
    struct Data;
    std::unique_ptr<Data> m_pData;
};

}  // namespace voxeltest

#pragma once
// One painted strip of the UV layout tool: the resampled stroke, the band of
// surface triangles around it and a copy of those triangles whose vertex UVs
// (the vertices' aux pairs) hold the strip's own parameterisation, u along the stroke from 0 to
// the length and v across it.

#include <cstdint>
#include <vector>

#include "geometry/Frame3.h"
#include "mesh/core/IDMap.h"
#include "mesh/core/VFTriangleMesh.h"

namespace fc {

struct UVStrip
{
    std::vector<xgm::Frame3f> vCurveFrames;
    std::vector<uint32_t> vCurveTriangles;
    float fRadius = 0.0f;
    float fLength = 0.0f;
    // Surface triangle ids of the strip.
    std::vector<uint32_t> vTriangles;
    // Copying a strip copies the mesh without its vertex UVs (see UVComplex).
    xgm::VFTriangleMesh StripMesh;
    // Surface id -> strip-mesh id.
    xgm::IDMap VertexMap{xgm::IDMap::Sparse};
    xgm::IDMap TriangleMap{xgm::IDMap::Sparse};
};

}  // namespace fc

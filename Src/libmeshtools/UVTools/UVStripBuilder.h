#pragma once
// Turns the frames of one painted stroke into a UV strip: resamples the stroke
// by arc length on the surface, smooths it ten times, turns each frame's X
// axis along the stroke, runs the exponential map along it out to the radius
// and copies the triangles it encloses into the strip mesh with the map's UVs.
// A stroke with fewer than two frames or no length (a click without a drag)
// gives no strip.

#include <memory>
#include <vector>

#include "geometry/Frame3.h"

namespace xgm {
class GSurface;
class MeshCurveExpMap;
}  // namespace xgm

namespace fc {

struct UVStrip;

class UVStripBuilder
{
public:
    // Strokes shorter than this (in world units) build no strip.
    static constexpr float MinStrokeLength = 1e-5f;

    // curveMap must be bound to the surface's mesh. Null when no strip is
    // built.
    static std::shared_ptr<UVStrip> Build(xgm::GSurface& surface, xgm::MeshCurveExpMap& curveMap,
                                          const std::vector<xgm::Frame3f>& vStrokeFrames, float fRadius);

    // The nearest surface point with a frame whose Z axis is the surface
    // normal there (interpolated from the vertex normals) and its triangle.
    static bool ProjectToSurface(xgm::GSurface& surface, const Wm4::Vector3f& vPoint, xgm::Frame3f& frame,
                                 unsigned& tID);
};

}  // namespace fc

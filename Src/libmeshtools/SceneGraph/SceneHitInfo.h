#pragma once
// One ray hit on a scene object: what the objects' FindRayIntersection fills
// and the scene's ray queries hand out.

#include <cstdint>
#include <memory>

#include "geometry/Frame3.h"

namespace fc {

class SceneObject;

struct SceneHitInfo
{
    /// The element hit: the triangle ID for mesh objects.
    int32_t nHitElement = -1;
    /// Origin at the hit point, Z axis along the surface normal.
    xgm::Frame3f HitFrame;
    /// The object hit; set by the scene.
    std::weak_ptr<SceneObject> pObject;
};

}  // namespace fc

/*
 * Gives scene objects without geometry of their own their defaults: an empty box and no ray hits.
 */
#include "SceneGraph/CustomSO.h"

#include <cfloat>

namespace fc {

CustomSO::CustomSO() = default;

CustomSO::CustomSO(std::shared_ptr<void> pUnused) { pUnused.reset(); }

CustomSO::~CustomSO() = default;

std::string CustomSO::GetTypeName() const { return "GenericCustomSO"; }

Wm4::AxisAlignedBox3f CustomSO::GetBounds(bool)
{
    // Each minimum lies above its maximum, so the box is empty.
    return Wm4::AxisAlignedBox3f(FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX);
}

bool CustomSO::FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&) { return false; }

}  // namespace fc

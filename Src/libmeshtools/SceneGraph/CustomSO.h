#pragma once
// The base of scene objects that live in the scene but are never stored with
// it (the scene's Store skips them): no bounds, nothing to hit.

#include <memory>

#include "SceneGraph/SceneObject.h"

namespace fc {

class CustomSO : public SceneObject
{
public:
    CustomSO();
    /// Takes a pointer it does not use and releases at once.
    explicit CustomSO(std::shared_ptr<void> pUnused);
    ~CustomSO() override;

    /// "GenericCustomSO".
    std::string GetTypeName() const override;
    /// The empty box.
    Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached) override;
    bool FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit) override;
    bool IsExcludedFromStore() const override { return true; }
};

}  // namespace fc

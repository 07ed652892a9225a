#pragma once
// A decal: a circular patch placed on the surface of a mesh object, given by
// a frame (origin on the surface, Z axis along the surface normal) and a
// radius.
//
// So far the object holds what its renderer draws: the display frame and the
// radius (-1 until first set, never below 0.0001 once set). Placing it on a
// target, its rotation and the UV coordinates it computes around itself come
// with the decal tool. A decal is never stored with the scene. UI thread only.

#include <memory>
#include <string>

#include "SceneGraph/SceneObject.h"
#include "geometry/Frame3.h"

namespace fc {

class DecalSO : public SceneObject
{
public:
    /// Frame at the origin with identity axes, radius -1 (not yet set).
    DecalSO();
    ~DecalSO() override;

    /// "DecalSO".
    std::string GetTypeName() const override;
    /// Not supported: reported, and the answer is a new decal.
    std::shared_ptr<SceneObject> Clone() override;
    /// The empty box.
    Wm4::AxisAlignedBox3f GetBounds(bool bAllowCached) override;
    /// False: a decal is not hit.
    bool FindRayIntersection(const Wm4::Ray3f& ray, SceneHitInfo& hit) override;

    const xgm::Frame3f& GetFrame() const { return m_DisplayFrame; }
    /// Takes the frame and notifies the change.
    void SetFrame(const xgm::Frame3f& frame);
    float GetRadius() const { return m_fRadius; }
    /// Takes the radius (at least 0.0001) and notifies the change; nothing
    /// when it is the current one.
    void SetRadius(float fRadius);

    /// The change flag decal changes are notified with.
    static constexpr SOChangedFlagSet DecalChanged = 0x10000;

private:
    xgm::Frame3f m_DisplayFrame;
    float m_fRadius = -1.0f;
};

}  // namespace fc

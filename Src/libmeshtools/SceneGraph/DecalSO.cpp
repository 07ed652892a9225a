#include "SceneGraph/DecalSO.h"

#include <algorithm>

#include "Core/MeshToolsAssert.h"

namespace fc {

namespace {

// The smallest radius a decal takes.
constexpr float MinimumRadius = 0.0001f;

}  // namespace

DecalSO::DecalSO() = default;

DecalSO::~DecalSO() = default;

std::string DecalSO::GetTypeName() const { return "DecalSO"; }

std::shared_ptr<SceneObject> DecalSO::Clone()
{
    fcASSERT(false);
    return std::make_shared<DecalSO>();
}

Wm4::AxisAlignedBox3f DecalSO::GetBounds(bool) { return Wm4::AxisAlignedBox3f(0, 0, 0, 0, 0, 0); }

bool DecalSO::FindRayIntersection(const Wm4::Ray3f&, SceneHitInfo&) { return false; }

void DecalSO::SetFrame(const xgm::Frame3f& frame)
{
    m_DisplayFrame = frame;
    NotifyChanged(DecalChanged);
}

void DecalSO::SetRadius(float fRadius)
{
    const float fNew = std::max(fRadius, MinimumRadius);
    if (fNew == m_fRadius) {
        return;
    }
    m_fRadius = fNew;
    NotifyChanged(DecalChanged);
}

}  // namespace fc

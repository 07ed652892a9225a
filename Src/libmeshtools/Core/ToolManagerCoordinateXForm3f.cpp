/*
 * Converts float points and vectors into scene coordinates and back by the scene transform,
 * computing in double. The transform is fetched from the scene on each call and not cached here,
 * so there is no order of calls to keep.
 */
#include "Core/ToolManagerCoordinateXForm3f.h"

#include <utility>

#include "SceneGraph/Scene.h"
#include "geometry/XForm3.h"

namespace fc {

namespace {

Wm4::Vector3d ToDouble(const Wm4::Vector3f& v) { return Wm4::Vector3d(v.X(), v.Y(), v.Z()); }

// Rounds to float only after the transform has run in double.
Wm4::Vector3f ToFloat(const Wm4::Vector3d& v)
{
    return Wm4::Vector3f(static_cast<float>(v.X()), static_cast<float>(v.Y()), static_cast<float>(v.Z()));
}

}  // namespace

// Shares ownership of the scene; a null one turns all four mappings into pass-throughs.
ToolManagerCoordinateXForm3f::ToolManagerCoordinateXForm3f(std::shared_ptr<Scene> pScene)
    : m_pScene(std::move(pScene))
{
}

ToolManagerCoordinateXForm3f::~ToolManagerCoordinateXForm3f() = default;

Wm4::Vector3f ToolManagerCoordinateXForm3f::MapPoint(const Wm4::Vector3f& vPoint)
{
    return m_pScene ? ToFloat(m_pScene->GetSceneTransform().TransformPoint(ToDouble(vPoint))) : vPoint;
}

Wm4::Vector3f ToolManagerCoordinateXForm3f::UnmapPoint(const Wm4::Vector3f& vPoint)
{
    // The inverse is requested again for each point, which counts in long loops.
    return m_pScene ? ToFloat(m_pScene->GetSceneTransform().GetInverse().TransformPoint(ToDouble(vPoint))) : vPoint;
}

Wm4::Vector3f ToolManagerCoordinateXForm3f::MapVector(const Wm4::Vector3f& vVector)
{
    return m_pScene ? ToFloat(m_pScene->GetSceneTransform().TransformVector(ToDouble(vVector))) : vVector;
}

Wm4::Vector3f ToolManagerCoordinateXForm3f::UnmapVector(const Wm4::Vector3f& vVector)
{
    return m_pScene ? ToFloat(m_pScene->GetSceneTransform().GetInverse().TransformVector(ToDouble(vVector)))
                    : vVector;
}

}  // namespace fc

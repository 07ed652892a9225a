#pragma once
// World and scene coordinates of one scene as a coordinate mapping: the
// mapped space is the scene's, reached through the scene transform
// (ToolManager::CreateCoordinateXForm). Without a scene it maps nothing.

#include <memory>

#include "geometry/ICoordinateXForm3.h"

namespace fc {

class Scene;

class ToolManagerCoordinateXForm3f : public xgm::ICoordinateXForm3<float>
{
public:
    explicit ToolManagerCoordinateXForm3f(std::shared_ptr<Scene> pScene);
    ~ToolManagerCoordinateXForm3f() override;

    /// World to scene.
    Wm4::Vector3f MapPoint(const Wm4::Vector3f& vPoint) override;
    /// Scene to world.
    Wm4::Vector3f UnmapPoint(const Wm4::Vector3f& vPoint) override;
    Wm4::Vector3f MapVector(const Wm4::Vector3f& vVector) override;
    Wm4::Vector3f UnmapVector(const Wm4::Vector3f& vVector) override;

private:
    std::shared_ptr<Scene> m_pScene;
};

}  // namespace fc

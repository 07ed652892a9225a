#pragma once
// A mesh-object renderer for the tool-renderer tests: it draws nothing and
// logs the drawn object's name instead, with " (scene)" when the scene pass
// drew it, so that a test sees who drew which object.

#include <memory>
#include <string>
#include <vector>

#include "SceneGraph/MeshSO.h"
#include "libgui/renderers/MeshSORenderer.h"

namespace fc {
namespace test {

class NamingMeshSORenderer : public MeshSORenderer
{
public:
    NamingMeshSORenderer(const std::shared_ptr<MeshSO>& pObject, std::vector<std::string>* pLog)
        : MeshSORenderer(pObject), m_pLog(pLog)
    {
    }
    std::shared_ptr<SORenderer> CloneFor(const std::shared_ptr<SceneObject>& pObject) override
    {
        return std::make_shared<NamingMeshSORenderer>(std::dynamic_pointer_cast<MeshSO>(pObject), m_pLog);
    }
    void Render(Renderer*, const SORenderFlags* pFlags) override
    {
        const std::wstring sName = GetSceneObject()->GetName();
        m_pLog->push_back(std::string(sName.begin(), sName.end()) + (pFlags->bScenePass ? " (scene)" : ""));
    }

private:
    std::vector<std::string>* m_pLog;
};

}  // namespace test
}  // namespace fc

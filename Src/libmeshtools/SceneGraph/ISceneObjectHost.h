#pragma once
// What scene objects and the semantic database ask of the scene that holds
// them. The scene implements it; an object keeps a weak reference to it.

#include <cstdint>
#include <memory>
#include <string>

namespace fc {

class SceneObject;

class ISceneObjectHost
{
public:
    virtual ~ISceneObjectHost() = default;

    /// The first object of the scene with that ID, or empty.
    virtual std::shared_ptr<SceneObject> FindObjectByID(int32_t nID) = 0;
    /// The first object of the scene with that UUID, or empty.
    virtual std::shared_ptr<SceneObject> FindObjectByUUID(const std::string& sUUID) const = 0;
    /// Whether the object is in the scene's selection (compared by identity).
    virtual bool IsObjectSelected(const std::shared_ptr<SceneObject>& pObject) = 0;
    /// Whether the context's action history is undoing or redoing.
    virtual bool IsInUndoRedo() = 0;
    /// The object's stored name changed (a rename, its default name, a read
    /// record). Objects the host does not list are ignored.
    virtual void OnObjectNameChanged(SceneObject& /*object*/) {}
};

}  // namespace fc

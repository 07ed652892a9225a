#pragma once
// Makes scene objects by their class name when a stored scene is read. The
// scene owns one.
//
//   "MeshSO"             a new MeshSO
//   "PivotSO"            a new PivotSO
//   "NonManifoldMeshSO"  a new NonManifoldMeshSO
//
// Names are compared exactly. Objects of any other class (decals, live
// meshes, reference meshes, custom objects) are never read back.

#include <memory>
#include <string>

namespace fc {

class SceneObject;

class SOFactory
{
public:
    /// A new object of the class, or empty for a name not in the table above
    /// (written to the debug output as "[SOFactory::Make] unknown class name
    /// NAME", with a developer break).
    std::shared_ptr<SceneObject> Make(const std::string& sClassName);
};

}  // namespace fc

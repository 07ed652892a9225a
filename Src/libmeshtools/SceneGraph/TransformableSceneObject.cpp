/*
 * Construction and destruction are defaulted here, and both scaling queries permit scaling unless
 * a subclass overrides them.
 */
#include "SceneGraph/TransformableSceneObject.h"

namespace fc {

TransformableSceneObject::TransformableSceneObject() = default;

TransformableSceneObject::~TransformableSceneObject() = default;

bool TransformableSceneObject::AllowsUniformScale() const { return true; }

bool TransformableSceneObject::AllowsAxisScale() const { return true; }

}  // namespace fc

#pragma once
// A scene object with a frame (position and axes) that tools can move.
// Subclasses emit the transformed signal (object, transform, flag) when they
// apply a transform.

#include <memory>

#include "SceneGraph/SceneObject.h"
#include "geometry/Frame3.h"

namespace xgm {
class MeshTransform;
}

namespace fc {

class TransformableSceneObject : public SceneObject
{
public:
    typedef xgm::Signal<std::shared_ptr<TransformableSceneObject>, std::shared_ptr<xgm::MeshTransform>, bool>
        TransformedSignal;

    TransformableSceneObject();
    ~TransformableSceneObject() override;

    /// Whether the transform tool may scale the object uniformly. True.
    virtual bool AllowsUniformScale() const;
    /// Whether it may scale the object along single axes. True.
    virtual bool AllowsAxisScale() const;
    virtual xgm::Frame3f GetFrame() = 0;
    /// With bKeepOrigin the object keeps its origin and takes the frame's axes.
    virtual void SetFrame(const xgm::Frame3f& frame, bool bKeepOrigin) = 0;
    virtual void ApplyTransform(const std::shared_ptr<xgm::MeshTransform>& pTransform) = 0;

    TransformedSignal& GetTransformedSignal() { return m_TransformedSignal; }

private:
    TransformedSignal m_TransformedSignal;
};

}  // namespace fc

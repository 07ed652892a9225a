#pragma once
// Keeps the support post graph of a mesh object in the scene's semantic
// database while the overhang tool is not active, so that supports stay
// editable across saving and reading a scene. The overhang tool stores one for
// its target under the key "SUPPORT_GRAPH_SEMANTICDB_TAG"; every database
// registers a prototype as the maker of the type "SupportPostGraphElement".
// While bound to its object, the element moves the graph with every transform
// of the object, so the graph stays aligned with the support geometry.
//
// Stored form: one byte, 1 when a graph follows and 0 when not, then the
// graph's own record (SupportPostGraph::Store).

#include <memory>
#include <string>

#include "SceneGraph/IStorableElement.h"
#include "base/Signal.h"

namespace xgm {
class MeshTransform;
class SupportPostGraph;
}  // namespace xgm

namespace fc {

class MeshSO;
class TransformableSceneObject;

class SupportPostGraphElement : public IStorableElement
{
public:
    /// No graph and no target (the registered prototype).
    SupportPostGraphElement();
    /// Shares the graph (which may be null); no target yet.
    explicit SupportPostGraphElement(std::shared_ptr<xgm::SupportPostGraph> pGraph);
    /// Stops following the target, then lets go of the target and the graph.
    ~SupportPostGraphElement() override;

    SupportPostGraphElement(const SupportPostGraphElement&) = delete;
    SupportPostGraphElement& operator=(const SupportPostGraphElement&) = delete;

    /// "SupportPostGraphElement".
    std::string TypeName() const override;
    /// A new element sharing this element's graph pointer, without a target.
    std::unique_ptr<IStorableElement> Clone() const override;
    bool IsStorable() const override { return true; }
    /// The presence byte, then the graph's record when there is a graph.
    void Store(xgm::BinarySerializer& serializer) const override;
    /// Reads the presence byte: 0 leaves the element without a graph (true);
    /// otherwise the graph's record is read into a new graph when the element
    /// has none. False when the bytes end early or the record is refused.
    bool Restore(xgm::BinarySerializer& serializer) override;
    /// Binds the element to a mesh object and follows its transforms from now
    /// on. Anything but a mesh object is reported and leaves it unbound.
    void SetTargetObject(const std::shared_ptr<SceneObject>& pObject) override;

    const std::shared_ptr<xgm::SupportPostGraph>& GetGraph() const { return m_pGraph; }
    const std::shared_ptr<MeshSO>& GetTargetObject() const { return m_pTargetObject; }

private:
    void OnTargetTransformed(const std::shared_ptr<TransformableSceneObject>& pObject,
                             const std::shared_ptr<xgm::MeshTransform>& pTransform, bool bForward);

    std::shared_ptr<xgm::SupportPostGraph> m_pGraph;
    std::shared_ptr<MeshSO> m_pTargetObject;
    xgm::ScopedSignalConnection m_TargetTransformed;
};

}  // namespace fc

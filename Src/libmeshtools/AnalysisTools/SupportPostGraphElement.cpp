/*
 * Holds a shared support post graph, stores it behind a presence flag and moves it along with the
 * mesh object it is bound to. SetTargetObject subscribes to the object's transform signal, and
 * each notice goes through OnTargetTransformed to the graph. Clones share the graph, so a move or
 * a restore made through one element shows in the others.
 */
#include "AnalysisTools/SupportPostGraphElement.h"

#include <utility>

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/MeshSO.h"
#include "base/BinarySerializer.h"
#include "base/DebugAssert.h"
#include "fabrication/SupportPostGraph.h"
#include "mesh/changes/MeshTransform.h"

namespace fc {

SupportPostGraphElement::SupportPostGraphElement() = default;

SupportPostGraphElement::SupportPostGraphElement(std::shared_ptr<xgm::SupportPostGraph> pGraph)
    : m_pGraph(std::move(pGraph))
{
}

SupportPostGraphElement::~SupportPostGraphElement()
{
    // Disconnected first: the slot captures this, and no notice may arrive while the members are
    // being released.
    m_TargetTransformed.Disconnect();
    m_pTargetObject.reset();
    m_pGraph.reset();
}

std::string SupportPostGraphElement::TypeName() const { return "SupportPostGraphElement"; }

std::unique_ptr<IStorableElement> SupportPostGraphElement::Clone() const
{
    return std::make_unique<SupportPostGraphElement>(m_pGraph);
}

void SupportPostGraphElement::Store(xgm::BinarySerializer& serializer) const
{
    serializer.WriteBool(m_pGraph != nullptr);
    if (m_pGraph) {
        m_pGraph->Store(serializer);
    }
}

bool SupportPostGraphElement::Restore(xgm::BinarySerializer& serializer)
{
    bool bHasGraph = false;
    try {
        if (!serializer.ReadBool(bHasGraph)) {
            return false;
        }
    } catch (const xgm::BreakToDebugger&) {
        // No byte left: the serializer's strict bounds assertion.
        return false;
    }
    if (!bHasGraph) {
        m_pGraph.reset();
        return true;
    }
    // A graph already present is refilled in place, so other holders of the pointer see the
    // restored content too.
    if (!m_pGraph) {
        m_pGraph = std::make_shared<xgm::SupportPostGraph>();
    }
    return m_pGraph->Restore(serializer);
}

void SupportPostGraphElement::SetTargetObject(const std::shared_ptr<SceneObject>& pObject)
{
    // The old connection goes before the cast, so after a failed cast no earlier object can still
    // move the graph.
    m_TargetTransformed.Disconnect();
    m_pTargetObject = std::dynamic_pointer_cast<MeshSO>(pObject);
    fcASSERT(m_pTargetObject);
    if (!m_pTargetObject) {
        return;
    }
    // The element disconnects in its destructor, so the slot never outlives it.
    m_TargetTransformed = m_pTargetObject->GetTransformedSignal().Connect(
        [this](std::shared_ptr<TransformableSceneObject> pTransformed, std::shared_ptr<xgm::MeshTransform> pTransform,
               bool bForward) { OnTargetTransformed(pTransformed, pTransform, bForward); });
}

void SupportPostGraphElement::OnTargetTransformed(const std::shared_ptr<TransformableSceneObject>&,
                                                  const std::shared_ptr<xgm::MeshTransform>& pTransform,
                                                  bool bForward)
{
    if (m_pGraph && pTransform) {
        // The direction is passed inverted: a forward notice gives false, a backward one true.
        m_pGraph->ApplyTransform(*pTransform, !bForward);
    }
}

}  // namespace fc

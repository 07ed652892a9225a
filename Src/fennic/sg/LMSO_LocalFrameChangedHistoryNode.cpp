/*
 * Undo record for a change of an object's local frame. The constructor stores copies of the frames
 * before and after the change, and Apply writes one of them back through the object it is given.
 * As whole frames are kept and not a difference, applying the same direction twice ends in the
 * same frame.
 */
#include "sg/LMSO_LocalFrameChangedHistoryNode.h"

#include "Core/MeshToolsAssert.h"
#include "SceneGraph/TransformableSceneObject.h"

namespace fc {

namespace {

// What the history counts for one frame node.
const uint64_t kFrameNodeBytes = 192;

}  // namespace

LMSO_LocalFrameChangedHistoryNode::LMSO_LocalFrameChangedHistoryNode(int32_t nSceneObjectID,
                                                                     const xgm::Frame3f& oldFrame,
                                                                     const xgm::Frame3f& newFrame)
    : SOHistoryNode(nSceneObjectID), m_Old(oldFrame), m_New(newFrame)
{
}

LMSO_LocalFrameChangedHistoryNode::~LMSO_LocalFrameChangedHistoryNode() = default;

int32_t LMSO_LocalFrameChangedHistoryNode::GetType() const { return ApplicationState; }

std::string LMSO_LocalFrameChangedHistoryNode::Describe() const { return "[TransformableSO - LocalFrame Changed]"; }

uint64_t LMSO_LocalFrameChangedHistoryNode::GetSizeBytes() const { return kFrameNodeBytes; }

void LMSO_LocalFrameChangedHistoryNode::Apply(const std::shared_ptr<SceneObject>& pObject, bool bRedo)
{
    // A null object fails the cast just like one of another type, so the test after the assertion
    // covers both.
    TransformableSceneObject* pTransformableSO = dynamic_cast<TransformableSceneObject*>(pObject.get());
    fcASSERT(pTransformableSO);
    if (pTransformableSO != nullptr) {
        pTransformableSO->SetFrame(bRedo ? m_New : m_Old, false);
    }
}

}  // namespace fc

#pragma once
// A live mesh object's local frame changed: application state, 192 bytes.
// Applied to a transformable object it sets the new frame on redo and the old
// one on undo (keep origin off); any other object is reported
// ("pTransformableSO") and left alone.

#include <cstdint>
#include <memory>
#include <string>

#include "Core/HistoryNode.h"
#include "geometry/Frame3.h"

namespace fc {

class LMSO_LocalFrameChangedHistoryNode : public SOHistoryNode
{
public:
    LMSO_LocalFrameChangedHistoryNode(int32_t nSceneObjectID, const xgm::Frame3f& oldFrame,
                                      const xgm::Frame3f& newFrame);
    ~LMSO_LocalFrameChangedHistoryNode() override;

    int32_t GetType() const override;
    /// "[TransformableSO - LocalFrame Changed]".
    std::string Describe() const override;
    uint64_t GetSizeBytes() const override;
    void Apply(const std::shared_ptr<SceneObject>& pObject, bool bRedo) override;

    const xgm::Frame3f& GetOldFrame() const { return m_Old; }
    const xgm::Frame3f& GetNewFrame() const { return m_New; }

private:
    xgm::Frame3f m_Old;
    xgm::Frame3f m_New;
};

}  // namespace fc

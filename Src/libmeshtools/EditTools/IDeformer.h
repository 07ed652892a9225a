#pragma once
// The settings interface of Warp (DeformTool). It holds no value today: the
// getter answers 0 and the setter only reports a change (deformer-changed
// signal, listeners, and an undo checkpoint at the next checkpoint call).

#include <string>

#include "base/Signal.h"

namespace fc {

class IDeformer
{
public:
    static std::string InterfaceName() { return "IDeformer"; }

    virtual ~IDeformer() = default;

    virtual bool IsDeformerAvailable() = 0;
    virtual bool HasDeformerSettings() = 0;
    virtual int GetDeformerValue() = 0;
    virtual void SetDeformerValue(int nValue) = 0;
    virtual void OnDeformerCheckpoint() {}
    virtual void ResetDeformerToDefaults() {}

    /// Emitted whenever what the deformer shows may have changed.
    xgm::Signal<> m_DeformerChangedSignal;
};

}  // namespace fc

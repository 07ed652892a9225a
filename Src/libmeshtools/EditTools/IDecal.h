#pragma once
// The settings interface of decal-placing tools (the drop tool takes the
// decal tool's implementation), reached by a dynamic cast of the active
// tool. The drop-part panel edits the part's size through it.
//
// A setter given a value equal to the stored one does nothing; otherwise the
// tool changes the decal and emits the change signal, synchronously.
// OnInteractionCompleted ends an edit: the tool records it as one undo step.

#include "base/Signal.h"

namespace fc {

class IDecal
{
public:
    /// Emitted after every change of a decal setting.
    typedef xgm::Signal<> DecalChangedSignal;

    virtual ~IDecal() = default;

    virtual bool IsEnabled() { return true; }

    virtual bool SupportsSize() { return false; }
    virtual float GetSize() { return 0.0f; }
    virtual void SetSize(float /*fSize*/) {}

    virtual void OnInteractionCompleted() {}

    DecalChangedSignal& GetDecalChangedSignal() { return m_DecalChangedSignal; }

protected:
    DecalChangedSignal m_DecalChangedSignal;
};

}  // namespace fc

#pragma once
// The settings interface of the extrude tool, which pushes the selected area
// out of the surface, reached by a dynamic cast of the active tool: the
// offset (scene units), harden, density, the direction and end type (codes
// as for IExtract) and whether face groups are preserved.
//
// A setter given a value equal to the stored one does nothing; otherwise the
// tool applies it and emits the change signal, synchronously.
// OnInteractionCompleted ends an edit: the tool records it as one undo step.

#include "base/Signal.h"

namespace fc {

class IExtrude
{
public:
    /// Emitted after every change of an extrude setting.
    typedef xgm::Signal<> ExtrudeChangedSignal;

    virtual ~IExtrude() = default;

    /// The key of the direction kind (0 normal, 1 constant, ...).
    static constexpr const char* kDirectionType = "directionType";
    /// The group's other parameter keys.
    static constexpr const char* kOffset = "offset";
    static constexpr const char* kHarden = "harden";
    static constexpr const char* kDensity = "density";
    static constexpr const char* kEndType = "endType";
    static constexpr const char* kPreserveGroups = "preserveGroups";

    virtual bool IsEnabled() { return true; }

    virtual bool SupportsOffset() { return false; }
    virtual float GetOffset() { return 0.0f; }
    virtual void SetOffset(float /*fOffset*/) {}
    virtual bool SupportsHarden() { return false; }
    virtual float GetHarden() { return 0.0f; }
    virtual void SetHarden(float /*fHarden*/) {}
    virtual bool SupportsDensity() { return false; }
    virtual float GetDensity() { return 0.0f; }
    virtual void SetDensity(float /*fDensity*/) {}
    virtual bool SupportsDirection() { return false; }
    virtual int GetDirection() { return 0; }
    virtual void SetDirection(int /*nDirection*/) {}
    virtual bool SupportsEndType() { return false; }
    virtual int GetEndType() { return 0; }
    virtual void SetEndType(int /*nType*/) {}
    virtual bool SupportsPreserveGroups() { return false; }
    virtual bool GetPreserveGroups() { return false; }
    virtual void SetPreserveGroups(bool /*bPreserve*/) {}

    virtual void OnInteractionCompleted() {}

    ExtrudeChangedSignal& GetExtrudeChangedSignal() { return m_ExtrudeChangedSignal; }

protected:
    ExtrudeChangedSignal m_ExtrudeChangedSignal;
};

}  // namespace fc

#pragma once
// The settings interface of the volume (sculpting) brush tool, reached by a
// dynamic cast of the active tool, with the setting operations of IBrush. A
// tool answers Supports... for the settings it has; Get and Set of an
// unsupported setting are not called.
// OnInteractionCompleted ends an interactive change (a slider drag): tools
// that commit their change then override it.

namespace fc {

class IVolBrush
{
public:
    virtual ~IVolBrush() = default;

    virtual bool SupportsStrength() { return false; }
    virtual float GetStrength() { return 0.0f; }
    virtual void SetStrength(float /*fStrength*/) {}
    virtual bool SupportsSize() { return false; }
    virtual float GetSize() { return 0.0f; }
    virtual void SetSize(float /*fSize*/) {}
    virtual void OnInteractionCompleted() {}
};

}  // namespace fc

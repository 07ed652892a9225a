#pragma once
// The settings interface of the extract tool, which turns the selected area
// into a new shell, reached by a dynamic cast of the active tool: the offset
// (scene units), the direction and the end type.
//
// A setter given a value equal to the stored one does nothing; otherwise the
// tool applies it and emits the change signal, synchronously.
// OnInteractionCompleted ends an edit: the tool records it as one undo step.

#include "base/Signal.h"

namespace fc {

class IExtract
{
public:
    /// Emitted after every change of an extract setting.
    typedef xgm::Signal<> ExtractChangedSignal;

    /// Direction codes of SetDirection.
    enum Direction
    {
        AlongNormal = 0,
        Constant = 1,
        XAxis = 2,
        YAxis = 3,
        ZAxis = 4
    };
    /// End-type codes of SetEndType.
    enum EndType
    {
        OffsetEnd = 0,
        FlatEnd = 1
    };

    virtual ~IExtract() = default;

    /// The key of the direction kind (0 normal, 1 constant, ...).
    static constexpr const char* kDirectionType = "directionType";
    /// The group's other parameter keys.
    static constexpr const char* kOffset = "offset";
    static constexpr const char* kEndType = "endType";

    virtual bool IsEnabled() { return true; }

    virtual bool SupportsOffset() { return false; }
    virtual float GetOffset() { return 0.0f; }
    virtual void SetOffset(float /*fOffset*/) {}
    virtual bool SupportsDirection() { return false; }
    virtual int GetDirection() { return 0; }
    virtual void SetDirection(int /*nDirection*/) {}
    virtual bool SupportsEndType() { return false; }
    virtual int GetEndType() { return 0; }
    virtual void SetEndType(int /*nType*/) {}

    virtual void OnInteractionCompleted() {}

    ExtractChangedSignal& GetExtractChangedSignal() { return m_ExtractChangedSignal; }

protected:
    ExtractChangedSignal m_ExtractChangedSignal;
};

}  // namespace fc

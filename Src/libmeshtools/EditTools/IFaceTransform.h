#pragma once
// The parameter interface of the face transform tool. The options themselves
// (harden, shared frame, fixed boundary) are operations of the tool; the
// signal is emitted after every change of them. The parameter set's group
// "IFaceTransform" calls the last two operations.

#include "base/Signal.h"

namespace fc {

class IFaceTransform
{
public:
    typedef xgm::Signal<> FaceTransformChangedSignal;

    /// "IFaceTransform": the parameter group of the interface.
    static const char* InterfaceName() { return "IFaceTransform"; }
    /// The keys of the options.
    static constexpr const char* kHarden = "harden";
    static constexpr const char* kSharedFrame = "sharedFrame";
    static constexpr const char* kFixBoundary = "fixBoundary";

    virtual ~IFaceTransform() = default;

    virtual bool IsFaceTransformAvailable() { return true; }
    virtual void NotifyPotentialStateCheckpoint() {}
    virtual void ResetToDefaults() {}

    FaceTransformChangedSignal& GetFaceTransformChangedSignal() { return m_FaceTransformChangedSignal; }

protected:
    FaceTransformChangedSignal m_FaceTransformChangedSignal;
};

}  // namespace fc

#pragma once
// The handles a tool keeps in a handle widget set: transform targets with an
// id, told when the set lets go of them; point handles also have a position.

#include <cstdint>

#include "libgui/widgets/TransformTarget.h"

namespace xgm {

/// A handle a tool keeps in a handle widget set.
class IHandleWidget : public TransformTarget
{
public:
    ~IHandleWidget() override = default;
    virtual int32_t GetID() = 0;
    /// Called once when the handle widget set removes the handle.
    virtual void OnRemoved() = 0;
};

/// A handle that stands at one point.
class IPointHandleWidget : public IHandleWidget
{
public:
    ~IPointHandleWidget() override = default;
    virtual Wm4::Vector3f GetPosition() = 0;
};

}  // namespace xgm

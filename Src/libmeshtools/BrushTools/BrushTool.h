#pragma once
// The base of the sculpting brush tools (the volume brush and the surface
// brush): a tool that edits one mesh object, with a primary and a secondary
// brush (an operation and a falloff stamp each), and a signal that tells the
// brush bar and panels when the brush configuration changes while the tool is
// active.
//
// The base only owns the signal; the concrete tools supply every operation
// and emit the signal with their own change kinds. Destroying the tool
// disconnects every slot still connected to it.

#include <memory>

#include "Core/IMeshManipulationTool.h"
#include "Core/Tool.h"
#include "base/Signal.h"
#include "wm4/Wm4Vector4.h"

namespace xgm {
class BrushOperation;
class Stamp;
}  // namespace xgm

namespace fc {

class MeshSO;

class BrushTool : public Tool, public IMeshManipulationTool
{
public:
    /// What changed; fired by the concrete tools.
    enum DynamicChangeType : int
    {
        /// The active side switched between the primary and the secondary brush.
        ActiveBrushSwitched = 0,
        /// The paint colour changed.
        BrushColorChanged = 1
    };

    typedef xgm::Signal<std::shared_ptr<BrushTool>, DynamicChangeType> DynamicChangeSignal;

    BrushTool();
    ~BrushTool() override;

    DynamicChangeSignal m_DynamicChangeSignal;

    /// The primary brush's operation; a tool ignores operations of a kind it
    /// cannot apply.
    virtual void SetPrimaryBrush(std::shared_ptr<xgm::BrushOperation> pOperation) = 0;
    virtual std::shared_ptr<xgm::BrushOperation> GetPrimaryBrush() = 0;
    /// The primary brush's falloff; a tool ignores stamps of a kind it cannot use.
    virtual void SetPrimaryStamp(std::shared_ptr<xgm::Stamp> pStamp) = 0;
    virtual std::shared_ptr<xgm::Stamp> GetPrimaryStamp() = 0;
    virtual void SetSecondaryBrush(std::shared_ptr<xgm::BrushOperation> pOperation) = 0;
    virtual std::shared_ptr<xgm::BrushOperation> GetSecondaryBrush() = 0;
    virtual void SetSecondaryStamp(std::shared_ptr<xgm::Stamp> pStamp) = 0;
    virtual std::shared_ptr<xgm::Stamp> GetSecondaryStamp() = 0;
    /// Stamps are mirrored across the symmetry plane.
    virtual bool IsSymmetric() = 0;
    /// The secondary brush is the one in use.
    virtual bool IsSecondaryBrushActive() = 0;
    /// The paint colour, red, green, blue and alpha in [0, 1].
    virtual void SetBrushColor(const Wm4::Vector4f& vColor) = 0;
    virtual Wm4::Vector4f GetBrushColor() = 0;
    /// The mesh object the strokes edit.
    virtual void SetTarget(std::shared_ptr<MeshSO> pTarget) = 0;
};

}  // namespace fc

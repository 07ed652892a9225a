#pragma once
// The interface of the tool that drops a solid part onto a mesh, as the
// solid-part drop gizmo and the drop-solid panel use it: the gizmo places
// the part through the same tool's fc::IDecal and tells it here when each
// handle drag has ended, so that the tool can run its pending update; the
// panel edits what accept does with the part (0 append to the mesh, 1 a new
// object, 2 boolean union, 3 boolean subtract), the flip and the offset.

#include "base/Signal.h"
#include "wm4/Wm4Vector3.h"

namespace fc {

class IDragDropSolid
{
public:
    /// Emitted after every change of a drop setting.
    typedef xgm::Signal<> DragDropSolidChangedSignal;

    virtual ~IDragDropSolid() = default;

    /// "IDragDropSolid": the parameter group of the drop settings.
    static const char* GetParameterGroupName() { return "IDragDropSolid"; }
    /// Their keys: what accept does with the part, the flip, the offset in
    /// scene and in world units, and the X axis of the part's first frame.
    static constexpr const char* kOperationType = "operationType";
    static constexpr const char* kFlip = "flip";
    static constexpr const char* kOffset = "offset";
    static constexpr const char* kOffsetWorld = "offsetWorld";
    static constexpr const char* kInitialFrameX = "initialFrameX";

    /// Once after each handle drag (never after a click on the mode button).
    virtual void EndEdit() {}

    virtual bool IsEnabled() { return true; }
    virtual bool SupportsOperationType() { return false; }
    virtual int GetOperationType() { return 0; }
    virtual void SetOperationType(int /*nType*/) {}
    virtual bool SupportsFlip() { return false; }
    virtual bool GetFlip() { return false; }
    virtual void SetFlip(bool /*bFlip*/) {}
    virtual bool SupportsOffset() { return false; }
    virtual float GetOffset() { return 0.0f; }
    virtual void SetOffset(float /*fOffset*/) {}
    virtual Wm4::Vector3f GetInitialFrameX() { return Wm4::Vector3f(1.0f, 0.0f, 0.0f); }
    virtual void SetInitialFrameX(const Wm4::Vector3f& /*vX*/) {}
    /// The checkpoint of the group "IDragDropSolid".
    virtual void OnDragDropSolidCheckpoint() {}

    DragDropSolidChangedSignal& GetDragDropSolidChangedSignal() { return m_DragDropSolidChangedSignal; }

protected:
    DragDropSolidChangedSignal m_DragDropSolidChangedSignal;
};

}  // namespace fc

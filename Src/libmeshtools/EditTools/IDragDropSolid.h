#pragma once
// The interface of the tool that drops a solid part onto a mesh, as the
// solid-part drop gizmo uses it: the gizmo places the part through the same
// tool's fc::IDecal and tells it here when each handle drag has ended, so
// that the tool can run its pending update.

namespace fc {

class IDragDropSolid
{
public:
    virtual ~IDragDropSolid() = default;

    /// Once after each handle drag (never after a click on the mode button).
    virtual void EndEdit() {}
};

}  // namespace fc

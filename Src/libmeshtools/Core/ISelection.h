#pragma once
// What a tool that holds a selection (the face selection tool, for one)
// tells the tool manager: builders of tools that edit a selection ask for it
// through the selection summary.

namespace fc {

class ISelection
{
public:
    virtual ~ISelection() = default;
    /// Whether the selection holds anything.
    virtual bool HasSelection() = 0;
};

}  // namespace fc

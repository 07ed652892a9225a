#pragma once
// The base of the tool user interfaces: the object that takes the 3D view's
// input while its tool is active and owns the tool's widgets.
//
// Start-up registers one default-constructed prototype per tool type id with
// each context's input handler; whenever the tool stack changes, the handler
// makes a copy of the prototype for each active tool (Clone). So far only
// what registration needs is here; the tool UI framework extends this class
// in place (input handling, binding to a tool, shutdown, widgets).

#include <memory>

namespace fc {

class ToolUI
{
public:
    ToolUI() = default;
    virtual ~ToolUI() = default;
    ToolUI(const ToolUI&) = delete;
    ToolUI& operator=(const ToolUI&) = delete;

    /// A new default-constructed UI of the same class.
    virtual std::shared_ptr<ToolUI> Clone() = 0;
};

}  // namespace fc

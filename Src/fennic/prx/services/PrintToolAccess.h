#pragma once
// Where the print services find the print tool: the tool manager of the
// scene the print tool runs in. The main window sets the source at start-up
// (tests set their own context's); the print tool is that manager's active
// tool while it runs. UI thread only.

#include <functional>
#include <memory>

namespace fc {
class ToolManager;
}

namespace prx {

class PRXTool;

void SetPrintToolManagerSource(std::function<std::shared_ptr<fc::ToolManager>()> source);
/// Null when no source is set or the source has none.
std::shared_ptr<fc::ToolManager> GetPrintToolManager();
/// The manager's active tool when it is the print tool, else null.
std::shared_ptr<PRXTool> GetActivePrintTool();

}  // namespace prx

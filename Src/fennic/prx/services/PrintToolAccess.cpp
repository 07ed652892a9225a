#include "prx/services/PrintToolAccess.h"

#include <utility>

#include "Core/ToolManager.h"
#include "prx/model/PRXTool.h"

namespace prx {

namespace {

std::function<std::shared_ptr<fc::ToolManager>()>& Source()
{
    static std::function<std::shared_ptr<fc::ToolManager>()> s_Source;
    return s_Source;
}

}  // namespace

void SetPrintToolManagerSource(std::function<std::shared_ptr<fc::ToolManager>()> source)
{
    Source() = std::move(source);
}

std::shared_ptr<fc::ToolManager> GetPrintToolManager()
{
    return Source() ? Source()() : nullptr;
}

std::shared_ptr<PRXTool> GetActivePrintTool()
{
    const std::shared_ptr<fc::ToolManager> pManager = GetPrintToolManager();
    return pManager != nullptr ? std::dynamic_pointer_cast<PRXTool>(pManager->GetActiveTool()) : nullptr;
}

}  // namespace prx

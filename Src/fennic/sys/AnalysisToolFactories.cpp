#include "sys/AnalysisToolFactories.h"

#include <memory>

#include "AnalysisTools/OverhangTool.h"
#include "libgui/renderers/OverhangToolRenderer.h"
#include "libgui/toolui/OverhangToolUI.h"
#include "sys/ToolFactoryTable.h"

namespace fc {

void AddAnalysisToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(OverhangTool::TypeID, [] { return std::make_shared<OverhangToolBuilder>(); });
    factories.SetUIFactory(OverhangTool::TypeID, [] { return std::make_shared<OverhangToolUI>(); });
    factories.SetRendererFactories(
        OverhangTool::TypeID, [] { return std::make_shared<OverhangTool>(); },
        [] { return std::make_shared<OverhangToolRenderer>(nullptr, nullptr); });
}

}  // namespace fc

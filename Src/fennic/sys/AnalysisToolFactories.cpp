#include "sys/AnalysisToolFactories.h"

#include <memory>

#include "AnalysisTools/OverhangTool.h"
#include "EditTools/InspectorTool.h"
#include "libgui/renderers/InspectorToolRenderer.h"
#include "libgui/renderers/OverhangToolRenderer.h"
#include "libgui/toolui/InspectorToolUI.h"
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
    factories.SetBuilderFactory(InspectorTool::TypeID, [] { return std::make_shared<InspectorToolBuilder>(); });
    factories.SetUIFactory(InspectorTool::TypeID, [] { return std::make_shared<InspectorToolUI>(); });
    factories.SetRendererFactories(
        InspectorTool::TypeID, [] { return std::make_shared<InspectorTool>(); },
        [] { return std::make_shared<InspectorToolRenderer>(); });
}

}  // namespace fc

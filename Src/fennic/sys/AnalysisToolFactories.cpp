#include "sys/AnalysisToolFactories.h"

#include <memory>

#include "AnalysisTools/OrientationTool.h"
#include "AnalysisTools/OverhangTool.h"
#include "AnalysisTools/PrintBedLayoutTool.h"
#include "EditTools/InspectorTool.h"
#include "libgui/renderers/InspectorToolRenderer.h"
#include "libgui/renderers/OrientationToolRenderer.h"
#include "libgui/renderers/OverhangToolRenderer.h"
#include "libgui/renderers/PrintBedLayoutToolRenderer.h"
#include "libgui/toolui/InspectorToolUI.h"
#include "libgui/toolui/OrientationToolUI.h"
#include "libgui/toolui/OverhangToolUI.h"
#include "libgui/toolui/PrintBedLayoutToolUI.h"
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

    // The print-preparation tools' UIs and renderers; their builders come with the tools.
    factories.SetUIFactory(OrientationTool::TypeID, [] { return std::make_shared<OrientationToolUI>(); });
    factories.SetRendererFactories(
        OrientationTool::TypeID, [] { return std::make_shared<OrientationTool>(); },
        [] { return std::make_shared<OrientationToolRenderer>(); });
    factories.SetUIFactory(PrintBedLayoutTool::TypeID, [] { return std::make_shared<PrintBedLayoutToolUI>(); });
    factories.SetRendererFactories(
        PrintBedLayoutTool::TypeID, [] { return std::make_shared<PrintBedLayoutTool>(); },
        [] { return std::make_shared<PrintBedLayoutToolRenderer>(); });
}

}  // namespace fc

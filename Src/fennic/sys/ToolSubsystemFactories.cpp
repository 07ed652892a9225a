#include "sys/ToolSubsystemFactories.h"

#include <memory>

#include "EditTools/AlignSOTool.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/DiscardTool.h"
#include "EditTools/FlipNormalsTool.h"
#include "libgui/renderers/AlignSOToolRenderer.h"
#include "libgui/renderers/BooleanToolRenderer.h"
#include "libgui/toolui/AlignSOToolUI.h"
#include "sys/ToolFactoryTable.h"

namespace fc {

void AddEditToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(BooleanTool::TypeID, [] { return std::make_shared<BooleanToolBuilder>(); });
    factories.SetRendererFactories(
        BooleanTool::TypeID, [] { return std::make_shared<BooleanTool>(); },
        [] { return std::make_shared<BooleanToolRenderer>(); });
    factories.SetBuilderFactory(AlignSOTool::TypeID, [] { return std::make_shared<AlignSOToolBuilder>(); });
    factories.SetUIFactory(AlignSOTool::TypeID, [] { return std::make_shared<AlignSOToolUI>(); });
    factories.SetRendererFactories(
        AlignSOTool::TypeID, [] { return std::make_shared<AlignSOTool>(); },
        [] { return std::make_shared<AlignSOToolRenderer>(); });
}

void AddObjectToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(DiscardTool::TypeID, [] { return std::make_shared<DiscardToolBuilder>(); });
    factories.SetBuilderFactory(FlipNormalsTool::TypeID, [] { return std::make_shared<FlipNormalsToolBuilder>(); });
}

void AddPartToolFactories(ToolFactoryTable&)
{
    // None of these tools is built yet.
}

}  // namespace fc

#include "sys/ToolSubsystemFactories.h"

#include <memory>

#include "EditTools/BooleanTool.h"
#include "EditTools/DiscardTool.h"
#include "EditTools/FlipNormalsTool.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/FaceSelectionToolBuilder.h"
#include "libgui/renderers/BooleanToolRenderer.h"
#include "libgui/renderers/FaceSelectionToolRenderer.h"
#include "libgui/toolui/FaceSelectionToolUI.h"
#include "sys/ToolFactoryTable.h"

namespace fc {

void AddSelectionToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(FaceSelectionTool::TypeID, [] { return std::make_shared<FaceSelectionToolBuilder>(); });
    factories.SetUIFactory(FaceSelectionTool::TypeID, [] { return std::make_shared<FaceSelectionToolUI>(); });
    factories.SetRendererFactories(
        FaceSelectionTool::TypeID, [] { return std::make_shared<FaceSelectionTool>(); },
        [] { return std::make_shared<FaceSelectionToolRenderer>(); });
}

void AddEditToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(BooleanTool::TypeID, [] { return std::make_shared<BooleanToolBuilder>(); });
    factories.SetRendererFactories(
        BooleanTool::TypeID, [] { return std::make_shared<BooleanTool>(); },
        [] { return std::make_shared<BooleanToolRenderer>(); });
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

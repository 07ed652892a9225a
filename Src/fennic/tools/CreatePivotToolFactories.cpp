/*
 * Registers the pivot tool's factories under its type id, each making a new object per call.
 */
#include "tools/CreatePivotToolFactories.h"

#include <memory>

#include "libgui/renderers/CreatePivotToolRenderer.h"
#include "libgui/toolui/CreatePivotToolUI.h"
#include "sys/ToolFactoryTable.h"
#include "tools/CreatePivotTool.h"

namespace fc {

void AddCreatePivotToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(CreatePivotTool::TypeID, [] { return std::make_shared<CreatePivotToolBuilder>(); });
    factories.SetUIFactory(CreatePivotTool::TypeID, [] { return std::make_shared<CreatePivotToolUI>(); });
    // The renderer entry takes a tool factory as well; the tool it makes is default-constructed
    // and has no targets bound here.
    factories.SetRendererFactories(
        CreatePivotTool::TypeID, [] { return std::make_shared<CreatePivotTool>(); },
        [] { return std::make_shared<CreatePivotToolRenderer>(); });
}

}  // namespace fc

#include "sys/ToolSubsystemFactories.h"

#include <memory>

#include "EditTools/BooleanTool.h"
#include "EditTools/DiscardTool.h"
#include "EditTools/FlipNormalsTool.h"
#include "sys/ToolFactoryTable.h"

namespace fc {

void AddEditToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(BooleanTool::TypeID, [] { return std::make_shared<BooleanToolBuilder>(); });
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

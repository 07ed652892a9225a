#include "sys/ToolSubsystemFactories.h"

#include <memory>

#include "EditTools/BooleanTool.h"
#include "EditTools/DiscardTool.h"
#include "EditTools/FlipNormalsTool.h"
#include "libgui/renderers/BooleanToolRenderer.h"
#include "sys/ToolFactoryTable.h"
#include "tools/UnitsTool.h"
#include "tools/UnitsToolRenderer.h"
#include "tools/UnitsToolUI.h"

namespace fc {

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
    factories.SetBuilderFactory(UnitsTool::TypeID, [] { return std::make_shared<UnitsToolBuilder>(); });
    factories.SetUIFactory(UnitsTool::TypeID, [] { return std::make_shared<UnitsToolUI>(); });
    factories.SetRendererFactories(
        UnitsTool::TypeID, [] { return std::make_shared<UnitsTool>(); },
        [] { return std::make_shared<UnitsToolRenderer>(nullptr); });
}

void AddPartToolFactories(ToolFactoryTable&)
{
    // None of these tools is built yet.
}

}  // namespace fc

#include "sys/AnalysisToolFactories.h"

#include <memory>

#include "AnalysisTools/OverhangTool.h"
#include "sys/ToolFactoryTable.h"

namespace fc {

void AddAnalysisToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(OverhangTool::TypeID, [] { return std::make_shared<OverhangToolBuilder>(); });
}

}  // namespace fc

#include "tools/BrushToolFactories.h"

#include "sys/ToolFactoryTable.h"
#include "tools/SurfaceBrushToolBuilder.h"
#include "tools/SurfaceBrushToolUI.h"

namespace fc {

namespace {
// The surface brush's tool type id.
constexpr unsigned int kSurfaceBrush = 32;
}  // namespace

void AddBrushToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(kSurfaceBrush, [] { return std::make_shared<SurfaceBrushToolBuilder>(); });
    factories.SetUIFactory(kSurfaceBrush, [] { return std::make_shared<SurfaceBrushToolUI>(); });
}

}  // namespace fc

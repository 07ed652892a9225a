#include "tools/BrushToolFactories.h"

#include "BrushTools/VolumeBrushTool.h"
#include "BrushTools/VolumeBrushToolBuilder.h"
#include "sys/ToolFactoryTable.h"
#include "tools/SurfaceBrushToolBuilder.h"
#include "tools/SurfaceBrushToolUI.h"
#include "tools/VolumeBrushToolRenderer.h"
#include "tools/VolumeBrushToolUI.h"

namespace fc {

namespace {
// The brush tools' type ids.
constexpr unsigned int kSurfaceBrush = 32;
constexpr unsigned int kVolumeBrush = 34;
}  // namespace

void AddBrushToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(kSurfaceBrush, [] { return std::make_shared<SurfaceBrushToolBuilder>(); });
    factories.SetUIFactory(kSurfaceBrush, [] { return std::make_shared<SurfaceBrushToolUI>(); });
    factories.SetBuilderFactory(kVolumeBrush, [] { return std::make_shared<VolumeBrushToolBuilder>(); });
    factories.SetUIFactory(kVolumeBrush, [] { return std::make_shared<VolumeBrushToolUI>(); });
    factories.SetRendererFactories(
        kVolumeBrush, [] { return std::make_shared<VolumeBrushTool>(); },
        [] { return std::make_shared<VolumeBrushToolRenderer>(nullptr, nullptr); });
}

}  // namespace fc

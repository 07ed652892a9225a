/*
 * Fills the table with small functions, keyed by tool type id, that create a brush tool's parts on
 * demand. Registering builds no tool, UI or renderer: the functions capture nothing and return a
 * new shared object at each call. All four ids get a builder, three a UI and two a renderer.
 */
#include "tools/BrushToolFactories.h"

#include "BrushTools/VolumeBrushTool.h"
#include "BrushTools/VolumeBrushToolBuilder.h"
#include "sys/ToolFactoryTable.h"
#include "tools/SingleMeshToolBuilder.h"
#include "tools/SmoothBrushTool.h"
#include "tools/StampTool.h"
#include "tools/StampToolRenderer.h"
#include "tools/StampToolUI.h"
#include "tools/SurfaceBrushToolBuilder.h"
#include "tools/SurfaceBrushToolUI.h"
#include "tools/VolumeBrushToolRenderer.h"
#include "tools/VolumeBrushToolUI.h"

namespace fc {

namespace {
// The brush tools' type ids.
constexpr unsigned int kSurfaceBrush = 32;
constexpr unsigned int kSmoothBrush = 33;
constexpr unsigned int kVolumeBrush = 34;
constexpr unsigned int kStamp = 35;
}  // namespace

void AddBrushToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(kSurfaceBrush, [] { return std::make_shared<SurfaceBrushToolBuilder>(); });
    factories.SetUIFactory(kSurfaceBrush, [] { return std::make_shared<SurfaceBrushToolUI>(); });
    // The smoothing brush draws itself and takes its input through the default UI.
    factories.SetBuilderFactory(kSmoothBrush, [] { return std::make_shared<SingleMeshToolBuilder<SmoothBrushTool>>(); });
    factories.SetBuilderFactory(kVolumeBrush, [] { return std::make_shared<VolumeBrushToolBuilder>(); });
    factories.SetUIFactory(kVolumeBrush, [] { return std::make_shared<VolumeBrushToolUI>(); });
    // Two functions go in together: one makes a default-constructed tool, the other a renderer
    // with null for both arguments, so neither is bound to a live object when made.
    factories.SetRendererFactories(
        kVolumeBrush, [] { return std::make_shared<VolumeBrushTool>(); },
        [] { return std::make_shared<VolumeBrushToolRenderer>(nullptr, nullptr); });
    // The builder is a template over the tool type, shared with the smoothing brush.
    factories.SetBuilderFactory(kStamp, [] { return std::make_shared<SingleMeshToolBuilder<StampTool>>(); });
    factories.SetUIFactory(kStamp, [] { return std::make_shared<StampToolUI>(); });
    factories.SetRendererFactories(
        kStamp, [] { return std::make_shared<StampTool>(); },
        [] { return std::make_shared<StampToolRenderer>(nullptr, nullptr); });
}

}  // namespace fc

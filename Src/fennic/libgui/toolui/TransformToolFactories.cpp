/*
 * Fills a factory table with small lambdas for three tool types, keyed by type number. A call of a
 * lambda makes a new object, so nothing is shared between two calls.
 */
#include "libgui/toolui/TransformToolFactories.h"

#include <memory>

#include "EditTools/MirrorTool.h"
#include "EditTools/SimpleCutSOTool.h"
#include "EditTools/TransformSOTool.h"
#include "EditTools/TransformSOToolBuilder.h"
#include "libgui/renderers/MirrorToolRenderer.h"
#include "libgui/renderers/SimpleCutSOToolRenderer.h"
#include "libgui/renderers/TransformSOToolRenderer.h"
#include "libgui/toolui/MirrorToolUI.h"
#include "libgui/toolui/SimpleCutSOToolUI.h"
#include "libgui/toolui/TransformSOToolUI.h"
#include "sys/ToolFactoryTable.h"

namespace fc {

namespace {

// One constant serves the three calls below, so builder, UI and renderer land under the same key.
// It must match the type number the transform tool is known by elsewhere.
constexpr unsigned int kTransformSOTool = 43;

}  // namespace

void AddTransformToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(kTransformSOTool, [] { return std::make_shared<TransformSOToolBuilder>(); });
    factories.SetUIFactory(kTransformSOTool, [] { return std::make_shared<TransformSOToolUI>(); });
    // Renderer registration takes two makers: the tool's first, then that of the renderer
    // belonging to it.
    factories.SetRendererFactories(
        kTransformSOTool, [] { return std::make_shared<TransformSOTool>(); },
        [] { return std::make_shared<TransformSOToolRenderer>(); });
    // This tool and the mirror tool take their key from the tool class itself.
    factories.SetBuilderFactory(SimpleCutSOTool::TypeID, [] { return std::make_shared<SimpleCutSOToolBuilder>(); });
    factories.SetUIFactory(SimpleCutSOTool::TypeID, [] { return std::make_shared<SimpleCutSOToolUI>(); });
    factories.SetRendererFactories(
        SimpleCutSOTool::TypeID, [] { return std::make_shared<SimpleCutSOTool>(); },
        [] { return std::make_shared<SimpleCutSOToolRenderer>(); });
    factories.SetBuilderFactory(MirrorTool::TypeID, [] { return std::make_shared<MirrorToolBuilder>(); });
    factories.SetUIFactory(MirrorTool::TypeID, [] { return std::make_shared<MirrorToolUI>(); });
    factories.SetRendererFactories(
        MirrorTool::TypeID, [] { return std::make_shared<MirrorTool>(); },
        [] { return std::make_shared<MirrorToolRenderer>(); });
}

}  // namespace fc

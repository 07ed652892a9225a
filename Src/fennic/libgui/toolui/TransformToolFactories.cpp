#include "libgui/toolui/TransformToolFactories.h"

#include <memory>

#include "EditTools/TransformSOTool.h"
#include "EditTools/TransformSOToolBuilder.h"
#include "libgui/renderers/TransformSOToolRenderer.h"
#include "libgui/toolui/TransformSOToolUI.h"
#include "sys/ToolFactoryTable.h"

namespace fc {

namespace {

constexpr unsigned int kTransformSOTool = 43;

}  // namespace

void AddTransformToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(kTransformSOTool, [] { return std::make_shared<TransformSOToolBuilder>(); });
    factories.SetUIFactory(kTransformSOTool, [] { return std::make_shared<TransformSOToolUI>(); });
    factories.SetRendererFactories(
        kTransformSOTool, [] { return std::make_shared<TransformSOTool>(); },
        [] { return std::make_shared<TransformSOToolRenderer>(); });
}

}  // namespace fc

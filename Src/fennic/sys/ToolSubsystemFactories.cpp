#include "sys/ToolSubsystemFactories.h"

#include <memory>

#include "EditTools/AlignSOTool.h"
#include "EditTools/AlignToTargetTool.h"
#include "EditTools/BooleanTool.h"
#include "EditTools/CombineTool.h"
#include "EditTools/DiscardTool.h"
#include "EditTools/DuplicateSOTool.h"
#include "EditTools/FlipNormalsTool.h"
#include "EditTools/SeparateShellsTool.h"
#include "EditTools/SeparateTool.h"
#include "EditTools/WeldCracksTool.h"
#include "SelectionTools/FaceSelectionTool.h"
#include "SelectionTools/FaceSelectionToolBuilder.h"
#include "libgui/renderers/AlignSOToolRenderer.h"
#include "libgui/renderers/AlignToTargetToolRenderer.h"
#include "libgui/renderers/BooleanToolRenderer.h"
#include "libgui/renderers/FaceSelectionToolRenderer.h"
#include "libgui/renderers/SeparateShellsToolRenderer.h"
#include "libgui/toolui/AlignSOToolUI.h"
#include "libgui/toolui/AlignToTargetToolUI.h"
#include "libgui/toolui/FaceSelectionToolUI.h"
#include "libgui/toolui/SeparateShellsToolUI.h"
#include "sys/ToolFactoryTable.h"
#include "tools/UnitsTool.h"
#include "tools/UnitsToolRenderer.h"
#include "tools/UnitsToolUI.h"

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
    factories.SetBuilderFactory(AlignSOTool::TypeID, [] { return std::make_shared<AlignSOToolBuilder>(); });
    factories.SetUIFactory(AlignSOTool::TypeID, [] { return std::make_shared<AlignSOToolUI>(); });
    factories.SetRendererFactories(
        AlignSOTool::TypeID, [] { return std::make_shared<AlignSOTool>(); },
        [] { return std::make_shared<AlignSOToolRenderer>(); });
    factories.SetBuilderFactory(AlignToTargetTool::TypeID, [] { return std::make_shared<AlignToTargetToolBuilder>(); });
    factories.SetUIFactory(AlignToTargetTool::TypeID, [] { return std::make_shared<AlignToTargetToolUI>(); });
    factories.SetRendererFactories(
        AlignToTargetTool::TypeID, [] { return std::make_shared<AlignToTargetTool>(); },
        [] { return std::make_shared<AlignToTargetToolRenderer>(); });
}

void AddObjectToolFactories(ToolFactoryTable& factories)
{
    factories.SetBuilderFactory(DiscardTool::TypeID, [] { return std::make_shared<DiscardToolBuilder>(); });
    factories.SetBuilderFactory(FlipNormalsTool::TypeID, [] { return std::make_shared<FlipNormalsToolBuilder>(); });
    factories.SetBuilderFactory(CombineTool::TypeID, [] { return std::make_shared<CombineToolBuilder>(); });
    factories.SetBuilderFactory(SeparateTool::TypeID, [] { return std::make_shared<SeparateToolBuilder>(); });
    factories.SetBuilderFactory(DuplicateSOTool::TypeID, [] { return std::make_shared<DuplicateSOToolBuilder>(); });
    factories.SetBuilderFactory(WeldCracksTool::TypeID, [] { return std::make_shared<WeldCracksToolBuilder>(); });
    factories.SetBuilderFactory(SeparateShellsTool::TypeID,
                                [] { return std::make_shared<SeparateShellsToolBuilder>(); });
    factories.SetUIFactory(SeparateShellsTool::TypeID, [] { return std::make_shared<SeparateShellsToolUI>(); });
    factories.SetRendererFactories(
        SeparateShellsTool::TypeID, [] { return std::make_shared<SeparateShellsTool>(); },
        [] { return std::make_shared<SeparateShellsToolRenderer>(); });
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

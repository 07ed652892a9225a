// Tool utility commands (tool parameter kinds 20 to 26): a named action of
// the tool that is active now, chosen by the tool's type and the action's
// name (exact text), run through the tool, a window command or the UI
// manager. They write no result: a client sees their effect through later
// queries.
#include <memory>
#include <string>

#include "AnalysisTools/OrientationTool.h"
#include "AnalysisTools/OverhangTool.h"
#include "AnalysisTools/PrintBedLayoutTool.h"
#include "BrushTools/BrushOpNameTable.h"
#include "Core/Tool.h"
#include "Core/ToolManager.h"
#include "Core/ToolTypeIds.h"
#include "EditTools/HollowTool.h"
#include "EditTools/MakePatternTool.h"
#include "EditTools/MakeSolidTool.h"
#include "Operators/MakePattern.h"
#include "platform/DebugOutput.h"
#include "sg/StoredCommandsExecutor.h"
#include "sg/StoredCommandsValues.h"

namespace fc {
namespace {

using SC = StoredCommands;
using StoredCommandsValues::ArgumentText;
using StoredCommandsValues::NameText;

// The pointer is borrowed from the shared pointer and must not outlive it. It is null when the
// object is not a TTool, so a type id that disagrees with the class does nothing.
template <class TTool>
TTool* As(const std::shared_ptr<Tool>& pTool)
{
    return dynamic_cast<TTool*>(pTool.get());
}

// "update" of the tools that compute a result from their settings.
void UpdateTool(const std::shared_ptr<Tool>& pTool)
{
    switch (pTool->GetType()) {
        case ToolTypeId::MakeSolid:
            if (MakeSolidTool* p = As<MakeSolidTool>(pTool)) {
                // Settings go in before the result is fetched, otherwise the fetch would work from
                // the old ones. The returned result is not used here; the call is made for its
                // effect.
                p->ApplySettings();
                p->GetResult();
            }
            break;
        case ToolTypeId::MakePattern:
            // The settings, the memory question, and the pattern when confirmed.
            if (MakePatternTool* p = As<MakePatternTool>(pTool)) {
                p->UpdatePattern();
            }
            break;
        case ToolTypeId::Hollow:
            if (HollowTool* p = As<HollowTool>(pTool)) {
                // Same order as for MakeSolid: the operator must have the new settings before its
                // result is asked for.
                p->PushSettingsToOperator();
                p->GetResult();
            }
            break;
        case ToolTypeId::PrintBedLayout:
            // The settings go to the packer, which packs again (the panel's Update).
            if (PrintBedLayoutTool* p = As<PrintBedLayoutTool>(pTool)) {
                p->ComputeLayout();
            }
            break;
        case ToolTypeId::Orientation:
            // The settings go to the optimiser, which searches when it has not.
            if (OrientationTool* p = As<OrientationTool>(pTool)) {
                p->ComputeOrientations();
            }
            break;
        default: break;
    }
}

// Edits the segment list of the tool's pattern operator. Other action names, and a tool that has
// no pattern yet, leave everything unchanged.
void RunMakePatternAction(MakePatternTool& tool, const std::string& sAction, const SC::ToolParamArgs& a)
{
    const std::shared_ptr<xgm::MakePattern> pPattern = tool.GetPattern();
    if (pPattern == nullptr)
        return;
    if (sAction == "clearSegments") {
        pPattern->ClearSegments();
    } else if (sAction == "addSegment") {
        // Eight floats make one segment: two vectors followed by two scalars. For example 0, 0, 0,
        // 0, 0, 10, 1, 2 passes the vectors (0, 0, 0) and (0, 0, 10), then 1 and 2.
        const float* m = a.mValue;
        pPattern->AddSegment(Wm4::Vector3f(m[0], m[1], m[2]), Wm4::Vector3f(m[3], m[4], m[5]), m[6], m[7]);
    }
}

// Both brush slots share this path: the text argument is logged, turned into a brush operation by
// the name table, and given to the context together with the slot flag.
void SelectBrush(StoredCommandsContext& context, bool bSecondary, const SC::ToolParamArgs& a)
{
    const std::string sValue = ArgumentText(a.sValue);
    xgm::DebugPrintf(bSecondary ? "[StoredCommands::Execute_Tool_Utility] setting secondary volume brush to [%s]\n"
                                : "[StoredCommands::Execute_Tool_Utility] setting primary volume brush to [%s]\n",
                     sValue.c_str());
    context.SelectVolumeBrush(bSecondary, BrushOpNameTable::GetInstance().Lookup(sValue));
}

}  // namespace

namespace StoredCommandsExecutor {

// False means that the index is out of range, the command is of another kind, or no tool is
// active. Once a tool is found the answer is true, even if the action's name is unknown to it or
// its value has the wrong kind.
bool ExecuteToolUtility(StoredCommands& commands, StoredCommandsContext& context, unsigned int nIndex)
{
    if (nIndex >= commands.Count() || commands.At(nIndex).eType != SC::ToolParameterCommand)
        return false;
    const std::shared_ptr<ToolManager> pManager = context.GetToolManager();
    const std::shared_ptr<Tool> pTool = pManager != nullptr ? pManager->GetActiveTool() : nullptr;
    if (pTool == nullptr)
        return false;
    const SC::ToolParamArgs& a = commands.At(nIndex).c.toolParam;
    // NameText stops at 31 characters, which bounds how long an action name can be. The longest
    // one compared below, generateFlattenedSVGFromGroups, has 30.
    const std::string sAction = NameText(a.sName);
    switch (pTool->GetType()) {
        case ToolTypeId::MakeSolid:
        case ToolTypeId::PrintBedLayout:
        case ToolTypeId::Orientation:
            if (sAction == "update")
                UpdateTool(pTool);
            break;
        case ToolTypeId::MakePattern:
            // Only "update" is common to several tools; other names go on to the pattern's own
            // actions.
            if (sAction == "update") {
                UpdateTool(pTool);
            } else if (MakePatternTool* p = As<MakePatternTool>(pTool)) {
                RunMakePatternAction(*p, sAction, a);
            }
            break;
        case ToolTypeId::Hollow:
            if (sAction == "update")
                UpdateTool(pTool);
            else if (sAction == "generateHoles")
                context.InvokeMainWindowSlot("OnHollowGenerateHoles");
            else if (sAction == "removeHoles")
                context.InvokeMainWindowSlot("OnHollowRemoveHoles");
            break;
        case ToolTypeId::Inspector:
            if (sAction == "repairAll")
                context.InvokeMainWindowSlot("OnInspectorRepairAll");
            break;
        case ToolTypeId::Overhang:
            // The tracker is fetched before the slot runs so that supports are generated from a
            // current analysis. The slot is invoked even if the cast yields null.
            if (sAction == "generateSupport") {
                if (OverhangTool* p = As<OverhangTool>(pTool))
                    p->GetOverhangTracker();  // brings the analysis up to date
                context.InvokeMainWindowSlot("OnOverhangsSupportAll");
            } else if (sAction == "removeSupport") {
                context.InvokeMainWindowSlot("OnOverhangsRemoveAllSupport");
            } else if (sAction == "convertToSolid" && a.eType == SC::UtilityInt) {
                // The integer is inverted on its way in: 0 passes true, and any other value, such
                // as 1, passes false.
                if (OverhangTool* p = As<OverhangTool>(pTool))
                    p->ConvertToSolid(a.nValue == 0);
            }
            break;
        case ToolTypeId::VolumeBrush:
            // Both brush actions read the text argument, so a command carrying another kind of
            // value is ignored before its name is looked at.
            if (a.eType != SC::UtilityString)
                break;
            if (sAction == "setPrimary")
                SelectBrush(context, false, a);
            else if (sAction == "setSecondary")
                SelectBrush(context, true, a);
            break;
        // Reached only by tools without a case above. While one of those is active, the SVG action
        // is not recognised, although the command still returns true.
        default:
            if (sAction == "generateFlattenedSVGFromGroups" && a.eType == SC::UtilityString) {
                const std::string sFolder = ArgumentText(a.sValue);
                xgm::DebugPrintf("[StoredCommands::Execute_Tool_Utility] writing flattened group SVGs to [%s]\n",
                                 sFolder.c_str());
                context.WriteFlattenedGroupSVGs(sFolder);
            }
            break;
    }
    return true;
}

}  // namespace StoredCommandsExecutor

}  // namespace fc

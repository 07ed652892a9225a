/*
 * Fills one scene context with its tools: builders into the tool registry, tool UIs into the input
 * handler, renderers into the scene renderer and help pages into the help database. The context's
 * name picks the set, and the tool factories come from one standard table.
 */
#include "libgui/contexts/SceneUIContextRegistrations.h"

#include "Core/ToolManager.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "sys/ToolFactoryTable.h"
#include "sys/fcSetup.h"

namespace fc {

void RunSceneUIContextRegistrations(SceneUIContext& context)
{
    const ToolFactoryTable& factories = GetStandardToolFactories();
    // The local shared pointers keep the context's parts alive until the registrations are done.
    const std::shared_ptr<ToolManager> pManager = context.GetToolManager();
    const std::shared_ptr<SceneRenderer> pSceneRenderer = context.GetSceneRenderer();
    const std::shared_ptr<ToolManagerInputHandler> pInputHandler = context.GetToolManagerInputHandler();
    const std::shared_ptr<HelpDatabase> pHelpDatabase = context.GetHelpDatabase();
    if (pManager == nullptr || pSceneRenderer == nullptr || pInputHandler == nullptr || pHelpDatabase == nullptr) {
        return;  // not initialized, or shut down
    }
    ToolRegistry& registry = *pManager->GetToolRegistry();
    // Captures a local by reference, so the callee must not keep this function beyond the call.
    const ToolUIRegistrar registerUI = [&pInputHandler](unsigned int nType, const std::shared_ptr<ToolUI>& pUI) {
        pInputHandler->RegisterToolUI(nType, pUI);
    };

    if (context.GetName() == SceneUIContextCollection::MainContextName) {
        RegisterToolBuilders(registry, factories);
        RegisterToolUIs(registerUI, factories);
        RegisterSORenderers(*pSceneRenderer);
        RegisterToolRenderers(*pSceneRenderer, factories);
        RegisterToolHelpPages(*pHelpDatabase);
    } else if (context.GetName() == SceneUIContextCollection::PrintContextName) {
        RegisterPrxToolBuilders(registry, factories);
        RegisterPrxToolUIs(registerUI, factories);
        RegisterPrxToolRenderers(*pSceneRenderer, factories);
        RegisterPrxSORenderers(*pSceneRenderer);
    } else {
        // A context of any other name gets these renderers and no tool builders, UIs or help
        // pages.
        RegisterSORenderers(*pSceneRenderer);
    }
}

}  // namespace fc

/*
 * Fills a scene context's registries with tool builders, tool UIs, renderers and help pages,
 * choosing the set by the context's name. The context supplies the objects that are filled, and
 * the shared factory table supplies most of what goes into them. For the main context it also
 * hands UIManager callbacks that find the make tool by a cast at call time, so the panel code
 * needs no knowledge of that type.
 */
#include "libgui/contexts/SceneUIContextRegistrations.h"

#include "Core/ToolManager.h"
#include "libgui/toolui/HelpDatabase.h"
#include "libgui/renderers/SceneRenderer.h"
#include "libgui/contexts/SceneUIContext.h"
#include "qtui/view/SceneUIContextCollection.h"
#include "libgui/toolui/ToolManagerInputHandler.h"
#include "sys/ToolFactoryTable.h"
#include "sys/startup/fcSetup.h"
#include "libgui/toolui/parts/MakeToolUI.h"
#include "qtui/UIManager.h"
#include "tools/MakeTool.h"

namespace fc {

namespace {

// The make panel reaches the make tool only through these: its values, its
// "Compute" and its offset slider (which moves the tool UI's drawing only).
void InstallMakePanelHooks(const std::shared_ptr<ToolManagerInputHandler>& pInputHandler)
{
    UIManager* pUI = UIManager::GetInstance();
    pUI->SetMakeValuesReceiver([](Tool& tool, int nMethod, int nDirection, double dThickness) {
        // The panel passes a plain Tool, so the cast decides; false means that no value was set.
        auto* pMake = dynamic_cast<MakeTool*>(&tool);
        if (pMake == nullptr) {
            return false;
        }
        pMake->SetMethod(nMethod);
        pMake->SetDirection(nDirection);
        pMake->SetThickness(dThickness);
        return true;
    });
    pUI->SetMakePreviewRunner([](Tool& tool) {
        auto* pMake = dynamic_cast<MakeTool*>(&tool);
        // -1 marks a tool of another type; otherwise the caller gets GenerateSlices' own result.
        return pMake != nullptr ? pMake->GenerateSlices(true) : -1;
    });
    // Held weakly so that the callback does not keep the handler alive after its context has let
    // it go.
    const std::weak_ptr<ToolManagerInputHandler> pWeakHandler = pInputHandler;
    pUI->SetMakeVisualOffsetReceiver([pWeakHandler](Tool& tool, double dOffset) {
        const std::shared_ptr<ToolManagerInputHandler> pHandler = pWeakHandler.lock();
        if (pHandler == nullptr || dynamic_cast<MakeTool*>(&tool) == nullptr) {
            return false;
        }
        // shared_from_this needs a tool already owned by a shared_ptr. The result is null both
        // when no UI is active for the tool and when that UI is of another type.
        const auto pMakeUI = std::dynamic_pointer_cast<MakeToolUI>(pHandler->FindActiveToolUI(tool.shared_from_this()));
        if (pMakeUI == nullptr) {
            return false;
        }
        pMakeUI->SetSlicesVisualOffset(dOffset);
        return true;
    });
}

}  // namespace

void RunSceneUIContextRegistrations(SceneUIContext& context)
{
    const ToolFactoryTable& factories = GetStandardToolFactories();
    const std::shared_ptr<ToolManager> pManager = context.GetToolManager();
    const std::shared_ptr<SceneRenderer> pSceneRenderer = context.GetSceneRenderer();
    const std::shared_ptr<ToolManagerInputHandler> pInputHandler = context.GetToolManagerInputHandler();
    const std::shared_ptr<HelpDatabase> pHelpDatabase = context.GetHelpDatabase();
    // All four are required, even for a context that uses only the renderer, so an early return
    // leaves nothing half registered.
    if (pManager == nullptr || pSceneRenderer == nullptr || pInputHandler == nullptr || pHelpDatabase == nullptr) {
        return;  // not initialized, or shut down
    }
    ToolRegistry& registry = *pManager->GetToolRegistry();
    // Captures a local by reference, so it must not be kept beyond this call.
    const ToolUIRegistrar registerUI = [&pInputHandler](unsigned int nType, const std::shared_ptr<ToolUI>& pUI) {
        pInputHandler->RegisterToolUI(nType, pUI);
    };

    if (context.GetName() == SceneUIContextCollection::MainContextName) {
        RegisterToolBuilders(registry, factories);
        RegisterToolUIs(registerUI, factories);
        RegisterSORenderers(*pSceneRenderer);
        RegisterToolRenderers(*pSceneRenderer, factories);
        RegisterToolHelpPages(*pHelpDatabase);
        InstallMakePanelHooks(pInputHandler);
    } else if (context.GetName() == SceneUIContextCollection::PrintContextName) {
        RegisterPrxToolBuilders(registry, factories);
        RegisterPrxToolUIs(registerUI, factories);
        RegisterPrxToolRenderers(*pSceneRenderer, factories);
        RegisterPrxSORenderers(*pSceneRenderer);
    } else {
        // Any other context can draw objects but gets no tools, tool UIs or help pages.
        RegisterSORenderers(*pSceneRenderer);
    }
}

}  // namespace fc

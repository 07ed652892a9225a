#pragma once
// Start-up registration: what each scene UI context knows of the tools.
//
// When the 3D view is set up it fills the modelling context "Fennic" and then
// the print-preparation context "PRX", each step in this order:
//
//   "Fennic": RegisterToolBuilders, RegisterToolUIs, RegisterSORenderers,
//             RegisterToolRenderers, RegisterToolHelpPages
//   "PRX":    RegisterPrxToolBuilders, RegisterPrxToolUIs,
//             RegisterPrxToolRenderers, RegisterPrxSORenderers
//
// The steps take the context's pieces (its tool registry, the registration
// function of its input handler's UI registry, its scene renderer, its help
// database). Which ids each step registers, and as what, comes from the table
// of tool types (Core/ToolTypeTable.h); each step walks its ids in a fixed
// order and registers every one whose factory the factory table holds, so
// tools that are not built yet are left out. No step depends on a setting
// except the help pages' language. UI thread only.

#include <cstddef>
#include <functional>
#include <memory>

namespace fc {

class HelpDatabase;
class SceneRenderer;
class ToolFactoryTable;
class ToolRegistry;
class ToolUI;

/// Files a tool-UI prototype under a tool type id (the input handler's
/// RegisterToolUI).
using ToolUIRegistrar = std::function<void(unsigned int, const std::shared_ptr<ToolUI>&)>;

/// Adds the factories of every row of the tool registration table
/// (sys/startup/ToolSubsystemFactories.h).
void AddStandardToolFactories(ToolFactoryTable& factories);
/// The program's factory table, which the 3D view's registration uses: filled
/// by AddStandardToolFactories on first use.
ToolFactoryTable& GetStandardToolFactories();

/// The fixed orders the steps walk their ids in.
enum class ToolRegistrationOrder
{
    FennicBuilders,       ///< RegisterToolBuilders
    FennicUIs,            ///< RegisterToolUIs
    FennicToolRenderers,  ///< RegisterToolRenderers
    HelpPages,            ///< RegisterToolHelpPages
    Prx                   ///< every step of the print-preparation context
};
/// The ids of the order, and their number.
const unsigned int* GetToolRegistrationOrder(ToolRegistrationOrder eOrder, size_t& nCount);

/// The builders of the modelling context: every id the table registers in
/// "Fennic", in the order of its start-up list. An id reserved already is
/// reported ("bIDOK") and its builder replaced.
void RegisterToolBuilders(ToolRegistry& registry, const ToolFactoryTable& factories);
/// The builders of the print-preparation context: 504, then 59.
void RegisterPrxToolBuilders(ToolRegistry& registry, const ToolFactoryTable& factories);

/// The tool-UI prototypes of the modelling context, in registration order.
void RegisterToolUIs(const ToolUIRegistrar& registerUI, const ToolFactoryTable& factories);
/// The tool-UI prototypes of the print-preparation context: 504, then 59.
void RegisterPrxToolUIs(const ToolUIRegistrar& registerUI, const ToolFactoryTable& factories);

/// The scene-object renderer prototypes every context has, each context its
/// own instances.
void RegisterSORenderers(SceneRenderer& sceneRenderer);
/// The same for the print-preparation context.
void RegisterPrxSORenderers(SceneRenderer& sceneRenderer);

/// The tool-renderer prototypes of the modelling context, each filed under its
/// tool's type name.
void RegisterToolRenderers(SceneRenderer& sceneRenderer, const ToolFactoryTable& factories);
/// The tool-renderer prototypes of the print-preparation context: 504, then 59.
void RegisterPrxToolRenderers(SceneRenderer& sceneRenderer, const ToolFactoryTable& factories);

/// The help pages of the modelling context, in the configured locale's
/// language: "ja_JP" and "zh_CN" (exactly) read "tool_help/<page>_<locale>"
/// files, every other locale the English "tool_help/<page>" files, through the
/// resource root. A page that cannot be read leaves its tool on the database's
/// placeholders; there is no fallback to English.
void RegisterToolHelpPages(HelpDatabase& helpDatabase);

}  // namespace fc

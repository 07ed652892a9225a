#pragma once
// The tool descriptors: one row per tool type id, saying everything the
// application binds to the tool in one place.
//
//   builder rule   whether its builder judges the selection by the type's
//                  row of the builder rules (Core/ToolBuilderRules.h)
//   builder, UI,   the classes start-up makes for it (the registration table,
//   renderer       sys/startup/ToolSubsystemFactories.cpp); none where the
//                  type has no builder, takes the default UI or the default
//                  renderer
//   panel sections how many sections the properties bar stacks for a tool of
//                  the type: the panel builders registered for it
//                  (qtui/panels/fcPropertiesBarBuilder*.cpp); 0 for none
//   panel mode     the UI manager's panel while a tool of the type runs
//   least visible  the least number of visible selected objects its palette
//                  buttons need (two for Combine and the booleans, one for
//                  Measure); 0 when the tool manager's answer suffices
//   starts         the ways the user starts it: a window command (a slot of
//                  the main window), its key, a palette button with its place
//                  in the palette, and the one-key hot key that runs the
//                  command too
//   remote names   the names by which a scripted begin-tool command starts it
//
// Derived from these rows: the table of tools the palettes, the panel switch
// and the window's keys read (tools/ToolRows.h) and the remote command names
// (sg/ToolCommandNames.h). The tool type table and the builder rules live in
// the tool library below the application, and the registrations and
// start-up's orders need the tools' own headers: those keep their tables,
// and ToolIdentityTest holds each of them to these rows. Plain data, kept free
// of heavy includes so that every layer may read it.

#include <cstddef>
#include <initializer_list>

#include "sys/PanelModes.h"

namespace fc {

/// The palette a start's button sits in.
enum class ToolPalette
{
    None,
    Edit,     ///< the action bar's Edit palette
    Analysis  ///< the action bar's Analysis palette
};

/// One way the user starts a tool.
struct ToolStart
{
    /// The window command that starts the tool (a slot of the main window).
    const char* pCommand;
    /// The command's key in portable text ("Shift+R"), window-wide unless the
    /// window binds the command to the view alone (Separate's Y); null when
    /// it has none.
    const char* pKey = nullptr;
    ToolPalette ePalette = ToolPalette::None;
    /// The button's place in its palette, from 0.
    unsigned int nPlace = 0;
    /// The palette button's label; translated in the UI manager's context
    /// when bTranslated.
    const char* pLabel = nullptr;
    bool bTranslated = false;
    /// The palette button's icon (a resource name).
    const char* pIcon = nullptr;
    /// The UI manager's slot the palette button runs (it reports the use and
    /// calls pCommand); null outside the palettes.
    const char* pPaletteSlot = nullptr;
    /// The one-key hot key ("I") whose window command (OnHotKey_I) runs
    /// pCommand too, in face selection or outside it as the hot key decides
    /// (qtui/mainwindow/MainWindowHotKeys.cpp); null when none does.
    const char* pHotKey = nullptr;
};

/// A name by which a scripted begin-tool command starts the tool.
struct ToolRemoteName
{
    const char* sName;  ///< the name a client sends
    const char* sSlot;  ///< the parameterless main-window slot it runs
    /// The operation the tool starts with; -1 when the tool has no choice of one.
    int nOperation = -1;
    /// The tool started when this one cannot be activated; -1 when none.
    int nFallbackToolID = -1;
    /// Started with the clear-group initializer.
    bool bClearGroupStart = false;
};

struct ToolDescriptor
{
    unsigned int nType;
    bool bBuilderRule = false;
    /// Classes of the builder, the tool-UI prototype and the tool-renderer
    /// prototype, fully qualified ("fc::BooleanToolBuilder"); null for none.
    const char* pBuilder = nullptr;
    const char* pUI = nullptr;
    const char* pRenderer = nullptr;
    /// The number of sections the properties bar stacks for a fresh tool of
    /// the type.
    unsigned int nPanelSections = 0;
    PanelMode ePanelMode = PanelMode::None;
    unsigned int nLeastVisible = 0;
    std::initializer_list<ToolStart> starts = {};
    std::initializer_list<ToolRemoteName> remoteNames = {};
};

/// Every row, ascending by type id.
const ToolDescriptor* GetToolDescriptors(size_t& nCount);

/// The row of the id; null when there is none.
const ToolDescriptor* FindToolDescriptor(unsigned int nType);

}  // namespace fc

#pragma once
// The application's table of tools as the user meets them: for each way a
// tool is started (a window command, its key, a palette button) and for each
// tool type that has a panel of its own, one row. The UI manager builds its
// palettes and its panel switch from these rows, the window's action table
// takes the keys of its tool commands from them, and the start-up
// registration (sys/startup/ToolSubsystemFactories.h) makes the builder, UI and
// renderer of each type under the same type id. The type's names and
// contexts are those of the tool type table (Core/ToolTypeTable.h).
//
// The rows are made from the tool descriptors (sys/ToolDescriptors.h): one
// for each start of a tool, and one for a tool that has a panel mode but no
// start of its own. A type may have several rows (the three booleans, the
// palette's Transform and the window's T); its rows agree on the panel mode.
// Plain data: no Qt, nothing above this layer.

#include <cstddef>

#include "sys/PanelModes.h"
#include "sys/ToolDescriptors.h"

namespace fc {

struct ToolRow
{
    unsigned int nType;
    /// The window command that starts the tool (a slot of the main window);
    /// null when no command of the window does.
    const char* pCommand;
    /// The command's window-wide key in portable text ("Shift+R"); null when
    /// it has none here.
    const char* pKey;
    ToolPalette ePalette;
    /// The palette button's label; translated in the UI manager's context
    /// when bTranslated.
    const char* pLabel;
    bool bTranslated;
    /// The palette button's icon (a resource name).
    const char* pIcon;
    /// The least number of visible objects the selection must hold for the
    /// palette to show the button, beside the tool manager's own test (two
    /// for Combine and the booleans, one for Measure); 0 when the tool
    /// manager's answer suffices.
    unsigned int nLeastVisible;
    /// The UI manager's slot the palette button runs (it reports the use and
    /// calls pCommand); null outside the palettes.
    const char* pPaletteSlot;
    /// The panel mode the UI manager's panel switch takes while a tool of
    /// the type runs; None when the type has no panel of its own.
    PanelMode ePanelMode;
};

/// Every row, the edit palette's in its order, then the analysis palette's,
/// then the rest.
const ToolRow* GetToolRows(size_t& nCount);

/// The first row whose command or palette slot is the name ("OnBeginReduce",
/// without arguments); null when none is.
const ToolRow* FindToolRowByCommand(const char* pName);

/// The panel mode of the type's rows; None when none names one.
PanelMode ToolPanelMode(unsigned int nType);

/// The least number of visible selected objects the type's rows need; 0 when
/// none needs any.
unsigned int ToolLeastVisibleObjects(unsigned int nType);

}  // namespace fc

#pragma once
// The UI manager's tables of tools, for the code that builds from them and
// for the checks that they agree with the tool type table: the rows of the
// edit and analysis palettes, and the panel mode each tool type's panel
// switch takes.

#include <cstddef>

#include "qtui/UIManager.h"

namespace fc {

// One palette button: its test (a tool id the tool manager can start, or
// the stricter selection test), its label, icon and slot.
struct UIManager::PaletteRow
{
    unsigned int nTool;
    bool bSelectionTest;
    const char* pLabel;
    bool bTranslated;
    const char* pIcon;
    void (UIManager::*slot)();
    // The window command the slot runs: a row whose command this build
    // lacks is disabled.
    const char* pWindowSlot;
};

namespace UIManagerTables {

/// The edit and analysis palettes' rows, in their order.
const UIManager::PaletteRow* EditPaletteRows(size_t& nCount);
const UIManager::PaletteRow* AnalysisPaletteRows(size_t& nCount);

/// A tool type and the panel mode the panel switch takes for it.
struct ToolMode
{
    int nTool;
    int nMode;
};
/// The panel switch's rows, in the order they are tested.
const ToolMode* ToolPanelModes(size_t& nCount);

}  // namespace UIManagerTables
}  // namespace fc

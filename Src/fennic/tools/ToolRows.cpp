/*
 * Flattens the tool descriptors into one table of rows, built on first use and kept until the
 * program ends. The rows serve listing and the search by command name, while the two queries by
 * type id read the descriptor directly.
 */
#include "tools/ToolRows.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace fc {

namespace {

ToolRow MakeRow(const ToolDescriptor& tool, const ToolStart& start)
{
    const bool bPalette = start.ePalette != ToolPalette::None;
    // The row takes over the descriptor's text pointers, not copies, so that text must live as
    // long as the table. A start outside the palettes has no button to show, hence its least count
    // is 0.
    return ToolRow{tool.nType,         start.pCommand,    start.pKey,  start.ePalette,
                   start.pLabel,       start.bTranslated, start.pIcon, bPalette ? tool.nLeastVisible : 0u,
                   start.pPaletteSlot, tool.ePanelMode};
}

// The palettes' rows in their places, then the other starts and the panels of
// the tools started otherwise, ascending by type id.
std::vector<ToolRow> MakeRows()
{
    size_t nTools = 0;
    const ToolDescriptor* pTools = GetToolDescriptors(nTools);
    std::vector<ToolRow> vRows;
    for (const ToolPalette ePalette : {ToolPalette::Edit, ToolPalette::Analysis}) {
        std::vector<std::pair<unsigned int, ToolRow>> vPlaced;
        for (size_t k = 0; k < nTools; ++k) {
            for (const ToolStart& start : pTools[k].starts) {
                if (start.ePalette == ePalette) {
                    vPlaced.emplace_back(start.nPlace, MakeRow(pTools[k], start));
                }
            }
        }
        // Starts with equal places keep the descriptors' order: places 3, 1, 3 give the 1, then
        // the two 3s as found.
        std::stable_sort(vPlaced.begin(), vPlaced.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& placed : vPlaced) {
            vRows.push_back(placed.second);
        }
    }
    for (size_t k = 0; k < nTools; ++k) {
        const ToolDescriptor& tool = pTools[k];
        for (const ToolStart& start : tool.starts) {
            if (start.ePalette == ToolPalette::None) {
                vRows.push_back(MakeRow(tool, start));
            }
        }
        if (tool.starts.size() == 0 && tool.ePanelMode != PanelMode::None) {
            vRows.push_back(MakeRow(tool, ToolStart{nullptr}));
        }
    }
    return vRows;
}

const std::vector<ToolRow>& Rows()
{
    // Never changed once built, so row pointers handed out stay valid.
    static const std::vector<ToolRow> s_vRows = MakeRows();
    return s_vRows;
}

// Null matches nothing, not even null, so rows without a command or slot are passed over.
bool Same(const char* pA, const char* pB)
{
    return pA != nullptr && pB != nullptr && std::strcmp(pA, pB) == 0;
}

}  // namespace

const ToolRow* GetToolRows(size_t& nCount)
{
    nCount = Rows().size();
    return Rows().data();
}

const ToolRow* FindToolRowByCommand(const char* pName)
{
    // Palette rows come first, so they win over a later row with the same command.
    for (const ToolRow& row : Rows()) {
        if (Same(row.pCommand, pName) || Same(row.pPaletteSlot, pName)) {
            return &row;
        }
    }
    return nullptr;
}

PanelMode ToolPanelMode(unsigned int nType)
{
    const ToolDescriptor* pTool = FindToolDescriptor(nType);
    return pTool != nullptr ? pTool->ePanelMode : PanelMode::None;
}

unsigned int ToolLeastVisibleObjects(unsigned int nType)
{
    const ToolDescriptor* pTool = FindToolDescriptor(nType);
    return pTool != nullptr ? pTool->nLeastVisible : 0u;
}

}  // namespace fc

#pragma once
// What the extract tool offers its properties panel: its settings and, as a
// selected-area tool, the object it extracts from. The tool itself derives
// from this class.

#include "Core/ISelectedAreaManipulationTool.h"
#include "SelectionTools/IExtract.h"

namespace fc {

class ExtractTool : public IExtract, public ISelectedAreaManipulationTool
{
public:
    ~ExtractTool() override = default;
};

}  // namespace fc

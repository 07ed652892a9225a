#pragma once
// What the extrude tool offers its properties panel: its settings and, as a
// selected-area tool, the object it extrudes. The tool itself derives from
// this class.

#include "Core/ISelectedAreaManipulationTool.h"
#include "EditTools/IExtrude.h"

namespace fc {

class ExtrudeTool : public IExtrude, public ISelectedAreaManipulationTool
{
public:
    ~ExtrudeTool() override = default;
};

}  // namespace fc

#pragma once
// Makes the volume brush for the one selected mesh object.

#include "BrushTools/BrushToolBuilder.h"

namespace fc {

class VolumeBrushToolBuilder : public BrushToolBuilder
{
protected:
    std::shared_ptr<BrushTool> MakeBrushTool() override;
};

}  // namespace fc

#pragma once
// Makes the surface brush for the one selected mesh object.

#include "BrushTools/BrushToolBuilder.h"

namespace fc {

class SurfaceBrushToolBuilder : public BrushToolBuilder
{
protected:
    std::shared_ptr<BrushTool> MakeBrushTool() override;
};

}  // namespace fc

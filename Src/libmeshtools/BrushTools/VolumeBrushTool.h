#pragma once
// The volume (sculpting) brush tool: a brush tool with the volume brush
// settings. This first version holds what its property panels ask of it:
// whether it can brush onto, and attract to, the scene's projection target.
// The brush operations, stamps and strokes come with the tool itself.

#include "BrushTools/BrushTool.h"
#include "BrushTools/IBrushFilterProp.h"
#include "BrushTools/IMeshRefinement.h"
#include "BrushTools/IVolBrush.h"

namespace fc {

class VolumeBrushTool : public BrushTool, public IVolBrush, public IMeshRefinement, public IBrushFilterProp
{
public:
    VolumeBrushTool();
    ~VolumeBrushTool() override;

    /// True when the tool's manager has a projection target.
    virtual bool CanBrushOnTarget();
    /// The same test as CanBrushOnTarget.
    virtual bool CanAttractToTarget();

    /// True.
    bool SupportsAdaptiveRefinement() override;
};

}  // namespace fc

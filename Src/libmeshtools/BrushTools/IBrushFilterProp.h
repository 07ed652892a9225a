#pragma once
// Implemented by the surface and volume brush tools: their stroke filters are
// the parameters of the tool's "IBrushFilterProp" parameter group
// ("holdBoundary", "preserveGroups", "restrictToGroup", "restrictToExterior",
// and for the volume brush "brushOnTarget" and "attractStrength").

namespace fc {

class IBrushFilterProp
{
public:
    virtual ~IBrushFilterProp() = default;
};

}  // namespace fc

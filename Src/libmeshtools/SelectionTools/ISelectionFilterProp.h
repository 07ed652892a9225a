#pragma once
// Implemented by the face selection tool: its selection filters are the
// parameters of the tool's "ISelectionFilterProp" parameter group
// ("expandMode", "allowBackFaces", "restrictToExterior",
// "creaseAngleThreshold").

namespace fc {

class ISelectionFilterProp
{
public:
    virtual ~ISelectionFilterProp() = default;
};

}  // namespace fc

#pragma once
// Implemented by the tools that refine the mesh while they paint (the
// surface and volume brush tools). Their refinement settings are the
// parameters of the tool's "IMeshRefinement" parameter group
// ("enableRefinement", "refine", "reduce", "refineSmooth" and, when adaptive
// refinement is supported, "refineAdaptive").

namespace fc {

class IMeshRefinement
{
public:
    virtual ~IMeshRefinement() = default;

    /// Whether the tool offers the "refineAdaptive" setting.
    virtual bool SupportsAdaptiveRefinement() { return false; }
};

}  // namespace fc

#pragma once
// The interior-surface tool: builds the surface between a chosen pair of
// face groups, either filling the gap (mode 1) or offsetting (modes 2 and
// 3). This first version holds what its property panel asks of it: the
// selected pair and the mode stored per pair, and the two fill options the
// panel's reset restores ("remesh" on, "projectToFlat" off) under the
// parameter group "GenerateComplex". The surface computation and its other
// parameters come with the tool itself.

#include <map>
#include <utility>

#include "Core/Tool.h"

namespace fc {

class CreateInteriorSurfaceTool : public Tool
{
public:
    static constexpr const char* ParameterGroup = "GenerateComplex";
    /// A pair that names no face groups.
    static constexpr std::pair<int, int> InvalidPair{-1, -1};

    CreateInteriorSurfaceTool();
    ~CreateInteriorSurfaceTool() override;

    /// 71 (CREATE_INTERIOR_SURFACE_TOOL).
    int GetType() const override;

    /// Whether the current pair of face groups is set (not InvalidPair).
    virtual bool HasValidSelectedPair() const;
    /// 0 when the tool is inactive or no valid pair is selected; else the
    /// mode stored for the pair (1 fill, 2 and 3 offset; 0 when none is).
    virtual int GetSelectedPairMode() const;

    void SetSelectedPair(std::pair<int, int> groups) { m_SelectedPair = groups; }
    /// Stores the mode of the current pair; nothing without a valid pair.
    void SetSelectedPairMode(int nMode);

    /// "remesh" true and "projectToFlat" false; the group's reset handler
    /// calls it and announces the group's change.
    void ResetFillOptions();

private:
    std::pair<int, int> m_SelectedPair = InvalidPair;
    std::map<std::pair<int, int>, int> m_PairModes;
    bool m_bRemesh = true;
    bool m_bProjectToFlat = false;
};

}  // namespace fc

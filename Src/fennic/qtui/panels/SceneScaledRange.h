#pragma once
// Slider bounds for a length that follows the scene's size and units.

#include <memory>
#include <string>

namespace fc {
class Tool;
}

/// For a length in world units, the bounds of a slider in scene units and the
/// units' abbreviation, both from the scene of the tool's manager (millimetres
/// and scale 1 without one): with k the scene-to-world factor, low is
/// length x 0.01 x k to 2 decimals and high is length x k to whole units. A
/// positive bound that these roundings would make 0 (a small k) is kept to 2
/// significant digits instead, so that a slider never gets an empty range.
void ComputeSceneScaledRange(std::shared_ptr<fc::Tool> pTool, std::string& sUnits, float& fLow, float& fHigh,
                             float fLength);

#pragma once
// The parameters of a stability analysis (group "IStabilityAnalysis"); the
// stability tool is the tool that has it. The property panel is chosen by it.

namespace fc {

class IStabilityAnalysis
{
public:
    virtual ~IStabilityAnalysis() = default;
};

}  // namespace fc

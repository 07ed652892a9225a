#pragma once
// The parameters of an overhang analysis (group "IOverhangAnalysis"); the
// overhang and support tool is the tool that has it. The property panels are
// chosen by it.

namespace fc {

class IOverhangAnalysis
{
public:
    virtual ~IOverhangAnalysis() = default;
};

}  // namespace fc

#pragma once
// The slice analysis tool (tool type 62), first form: its kind only, which
// its property panel checks. The analysis comes with the tool's work.

#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class SliceAnalysisTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::SliceAnalysis;

    int GetType() const override { return TypeID; }
};

}  // namespace fc

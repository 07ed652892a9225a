#pragma once
// The strength analysis tool (tool type 61), first form: its kind only, which
// its property panel checks. The analysis comes with the tool's work.

#include "Core/Tool.h"
#include "Core/ToolTypeIds.h"

namespace fc {

class StrengthTool : public Tool
{
public:
    static constexpr int TypeID = ToolTypeId::Strength;

    int GetType() const override { return TypeID; }
};

}  // namespace fc

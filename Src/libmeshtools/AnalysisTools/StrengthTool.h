#pragma once
// The strength analysis tool (tool type 61), first form: its kind only, which
// its property panel checks. The analysis comes with the tool's work.

#include "Core/Tool.h"

namespace fc {

class StrengthTool : public Tool
{
public:
    int GetType() const override { return 61; }
};

}  // namespace fc

#pragma once
// The slice analysis tool (tool type 62), first form: its kind only, which
// its property panel checks. The analysis comes with the tool's work.

#include "Core/Tool.h"

namespace fc {

class SliceAnalysisTool : public Tool
{
public:
    int GetType() const override { return 62; }
};

}  // namespace fc

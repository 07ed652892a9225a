#pragma once
// The print orientation tool (tool type 64), first form: its kind only, which
// its property panel checks. The orientation search comes with the tool's
// work.

#include "Core/Tool.h"

namespace fc {

class OrientationTool : public Tool
{
public:
    int GetType() const override { return 64; }
};

}  // namespace fc

#pragma once
// The print-bed layout and packing tool (tool type 65), first form: its kind
// only, which its property panel checks. The packing comes with the tool's
// work.

#include "Core/Tool.h"

namespace fc {

class PrintBedLayoutTool : public Tool
{
public:
    int GetType() const override { return 65; }
};

}  // namespace fc

#pragma once
// The activation node of the print orientation and print-bed layout tools:
// "[PrintBedLayoutTool - ActivationChanged (Activated)]" or "(Deactivated)",
// state type 1; undo and redo change nothing. Both tools share this class.

#include "Core/ActivationChangedHistoryNode.h"

namespace fc {

class OrientationActivationChangedHistoryNode : public ActivationChangedHistoryNode
{
public:
    explicit OrientationActivationChangedHistoryNode(bool bActivated);
};

}  // namespace fc

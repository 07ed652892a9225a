/*
 * Passes the fixed name "PrintBedLayoutTool" and the flag to the base node.
 */
#include "AnalysisTools/OrientationActivationChangedHistoryNode.h"

namespace fc {

OrientationActivationChangedHistoryNode::OrientationActivationChangedHistoryNode(bool bActivated)
    : ActivationChangedHistoryNode("PrintBedLayoutTool", bActivated)
{
}

}  // namespace fc

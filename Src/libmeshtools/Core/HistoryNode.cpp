/*
 * Supplies the base node's defaults and the guard marker's fixed answers.
 */
#include "Core/HistoryNode.h"

namespace fc {

HistoryNode::~HistoryNode() = default;

// A node that holds memory must override this to count towards the budget.
uint64_t HistoryNode::GetSizeBytes() const { return 0; }

int32_t InteractionGuardHistoryNode::GetType() const { return InteractionState; }

std::string InteractionGuardHistoryNode::Describe() const { return "[InteractionGuard]"; }

ActionHistoryNode::~ActionHistoryNode() = default;

}  // namespace fc

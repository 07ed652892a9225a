#include "EditTools/DuplicateSOTool.h"

namespace fc {

int DuplicateSOTool::GetType() const { return 42; }

bool DuplicateSOTool::IsInteractive() const { return false; }

}  // namespace fc

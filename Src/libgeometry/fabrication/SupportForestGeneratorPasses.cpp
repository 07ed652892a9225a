// The tidying passes of a generation run. Until they are built, each leaves
// the grown forest as it is: pruning reports no change.
#include "fabrication/SupportForestGenerator.h"

namespace xgm {

bool SupportForestGenerator::PruneBranches(const std::string&) { return false; }

void SupportForestGenerator::OptimizateSupportGraph2() {}

void SupportForestGenerator::GenerateStruts() {}

void SupportForestGenerator::GenerateBracing() {}

}  // namespace xgm

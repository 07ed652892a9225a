#pragma once
// Laying the current assembly out on its printer's tray, as read-back and
// saving both need it.

#include "quill/model/AssemblyFrame.h"

#include <vector>

namespace Bwx {

class WrapperState;

/// The trays of the current assembly on its printer: no rotation, overlap
/// 0.01, offset 3.0, no stacking, the state's copy offsets. No trays for an
/// assembly without objects; std::logic_error without a current assembly.
std::vector<quill::Tray> nest_current_assembly(const WrapperState& state);

}  // namespace Bwx

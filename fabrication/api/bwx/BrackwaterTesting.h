#pragma once
// For the library's own tests only: what a fresh process would see, without
// starting one.

#include "bwx/BrackwaterAPI.h"

namespace Bwx {
namespace testing {

/// Destroys the process-wide state with everything it owns; the next call
/// creates it again (reading the printers file anew).
BWX_EXPORT void DropState();

}  // namespace testing
}  // namespace Bwx

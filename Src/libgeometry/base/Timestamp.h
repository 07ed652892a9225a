#pragma once
// The process-wide change-stamp counter: buffers and caches take a new stamp
// whenever their contents change, so a consumer can tell a rebuilt object from
// the one it saw before. Not thread-safe.

#include <cstdint>

namespace xgm {

// Increments the counter and returns its new value.
uint32_t GetNextTimestamp();

}  // namespace xgm

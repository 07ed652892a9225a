/*
 * Pre-increments one static counter, so the first stamp returned is 1.
 */
#include "base/Timestamp.h"

namespace xgm {

namespace {
uint32_t s_nTimestamp = 0;
}

uint32_t GetNextTimestamp()
{
    return ++s_nTimestamp;
}

}  // namespace xgm

/*
 * Defines the policy interface's virtual destructor out of line, as defaulted.
 */
#include "fabrication/SupportGenPolicy.h"

namespace xgm {

SupportGenPolicy::~SupportGenPolicy() = default;

}  // namespace xgm

#include "fab/basics/error.h"

namespace quillfab {

error_t::~error_t() = default;

}  // namespace quillfab

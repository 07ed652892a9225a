/*
 * Passes each message unchanged to the base class, so what() returns it; a KeyError travels
 * through LookupError's constructor.
 */
#include "quill/Error.h"

namespace quill {

IOError::IOError(const std::string& message) : std::runtime_error(message) {}

LookupError::LookupError(const std::string& message) : std::runtime_error(message) {}

KeyError::KeyError(const std::string& message) : LookupError(message) {}

ValueError::ValueError(const std::string& message) : std::runtime_error(message) {}

}  // namespace quill

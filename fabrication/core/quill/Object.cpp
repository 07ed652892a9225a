/*
 * Defines the counted classes' virtual destructor and the allocation error's fixed text.
 */
#include "quill/Object.h"

namespace quill {

Object::~Object() = default;

const char* allocation_error::what() const noexcept
{
    return "bad allocation";
}

}  // namespace quill

/*
 * Copies the exception's text at construction, so the error stays readable after the caught
 * exception is gone.
 */
#include "fab/basics/exceptional_error.h"

namespace quillfab {

exceptional_error_t::exceptional_error_t(const std::string& context, const std::exception& e)
    : m_message(context + ": " + e.what())
{
}

exceptional_error_t::~exceptional_error_t() = default;

std::string exceptional_error_t::str() const
{
    return m_message;
}

}  // namespace quillfab

#pragma once
// Small helpers shared by the manager's source files. Internal to quillfab_base.

#include <iostream>
#include <stdexcept>
#include <string>

#include "quill/Format.h"

namespace quillfab {
namespace detail {

/// The manager's diagnostics go to standard output, one flushed line at a time.
inline void write_out(const std::string& text)
{
    std::cout << text << std::flush;
}

/// Property names must not be null: this reports a null name as a clear error
/// instead of reading through it.
inline const char* checked_name(const char* name, const char* operation)
{
    if (!name) throw std::invalid_argument(quill::format_helper("prop_manager::%s: null property name", operation));
    return name;
}

}  // namespace detail
}  // namespace quillfab

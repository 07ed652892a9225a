#pragma once
// quillfab::paneler::too_many_pages_t: thrown by the panel drivers when the
// flattened panels cover more area than the allowed pages hold.

#include <exception>

#include "fab/panel/paneler.h"

namespace quillfab {

class paneler::too_many_pages_t : public std::exception
{
public:
    const char* what() const noexcept override;
};

}  // namespace quillfab

#pragma once
// The frame around every exported function's body: no exception leaves the
// library; one that reaches the frame becomes the function's failure code.

#include "bwx/BrackwaterAPI.h"

namespace Bwx {

/// body() under a try block: its result, or `failure` for any exception.
template <class Body>
API_RESULT guarded(Body&& body, API_RESULT failure = API_FAILED) noexcept
{
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

}  // namespace Bwx

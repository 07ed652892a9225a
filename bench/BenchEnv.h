#pragma once
// Sizes of benchmark inputs that can be shrunk (or grown) from the
// environment, so a quick run does not need a rebuild.

#include <cstddef>
#include <cstdlib>

namespace benchenv {

// The positive integer in the variable szName, or nDefault when it is unset,
// empty or not a positive number.
inline size_t EnvSize(const char* szName, size_t nDefault)
{
    const char* szValue = std::getenv(szName);
    if (szValue == nullptr || *szValue == '\0') {
        return nDefault;
    }
    const long long nValue = std::atoll(szValue);
    return nValue > 0 ? static_cast<size_t>(nValue) : nDefault;
}

}  // namespace benchenv
